// A failed pass in words: every error number of a transfer, and the numbers in them.
#include <gtest/gtest.h>

#include <string>

#include "acquisition/read_thread.h"
#include "acquisition/run_failure.h"
#include "state/failure_text.h"
#include "state/shared_state.h"

namespace {

// Checks the functions that put a failed, stopped or refused pass into Russian, with no module
// involved. TransferFailure joins the error number, the system cause, the waiting time and the
// start condition into one sentence, but also reads the globals QarnInitOk and ReadSamplesLost, so
// tests set these before a call and reset them after it. The smaller functions supply the counts
// and seconds with the right word endings and rounding.
TEST(RunFailureTest, EveryTransferErrorSaysWhatFailedAndItsNumber) {
    struct Case {
        unsigned short error;
        DWORD cause;
        bool startCondition;
        const char *text;
    };
    const Case cases[] = {
        {1, ERROR_SEM_TIMEOUT, false,
         "Сбор прерван: модуль не остановил преобразование (ошибка 1); модуль не ответил за 1 с"},
        {2, ERROR_DEVICE_NOT_CONNECTED, false,
         "Сбор прерван: модуль не выдал блок данных (ошибка 2); связь с модулем потеряна; "
         "проверьте его и нажмите «Переподключить»"},
        {3, ERROR_SEM_TIMEOUT, false,
         "Сбор прерван: модуль не выдал блок за 2,07 с (ошибка 3); проверьте модуль и повторите"},
        {3, ERROR_SEM_TIMEOUT, true,
         "Сбор прерван: модуль не выдал блок за 2,07 с (ошибка 3); условие запуска не "
         "выполнилось: проверьте его и сигнал"},
        {6, ERROR_INVALID_PARAMETER, false,
         "Сбор прерван: модуль не запустил преобразование (ошибка 6); модуль отверг запрос или "
         "его параметры"},
        {7, ERROR_INVALID_HANDLE, false,
         "Сбор прерван: запросы к модулю не отменились (ошибка 7); модуль не открыт; нажмите "
         "«Переподключить»"},
        {4, ERROR_SUCCESS, false, "Сбор прерван: неизвестная причина (ошибка 4)"},
    };
    QarnInitOk = 1;
    for (const Case &c : cases)
        EXPECT_EQ(TransferFailure(c.error, c.cause, 2068, c.startCondition), c.text) << c.error;
    QarnInitOk = 0;
    EXPECT_EQ(TransferFailure(3, ERROR_SEM_TIMEOUT, 2068, false), kNoModuleText);
}

// The overrun cause replaces the usual text of error 2 with one that names the loss. The count
// comes from ReadSamplesLost and not from an argument, so it has to be set before each call.
TEST(RunFailureTest, SamplesLostToTheModulesBufferAreCounted) {
    const std::pair<std::uint32_t, const char *> counts[] = {
        {1, "1 отсчёт"}, {3, "3 отсчёта"}, {12, "12 отсчётов"}, {46607, "46607 отсчётов"}};
    QarnInitOk = 1;
    for (const auto &[lost, words] : counts) {
        ReadSamplesLost = lost;
        EXPECT_EQ(TransferFailure(2, ERROR_DATA_OVERRUN, 2068, false),
                  std::string("Сбор прерван: модуль потерял ") + words +
                      ": его буфер переполнился, пока чтение отставало (ошибка 2); уменьшите "
                      "частоту или число каналов и повторите");
    }
    QarnInitOk = 0;
    ReadSamplesLost = 0;
}

TEST(RunFailureTest, PointsAndSecondsAreSaidAsRussianSaysThem) {
    // The ending follows the last digit, except that 11 to 14 in the last two digits take the
    // plural: 21 goes with 1, but 111 goes with 11, and 1024 follows its 4.
    const std::pair<long long, const char *> points[] = {
        {0, "0 точек"},           {1, "1 точка"},   {2, "2 точки"},     {4, "4 точки"},
        {5, "5 точек"},           {11, "11 точек"}, {12, "12 точек"},   {14, "14 точек"},
        {21, "21 точка"},         {22, "22 точки"}, {111, "111 точек"}, {1024, "1024 точки"},
        {124927, "124927 точек"},
    };
    for (const auto &[n, text] : points) EXPECT_EQ(PointsText(n), text);
    EXPECT_EQ(StoppedText(2048), "Сбор остановлен: получено 2048 точек");
    // Milliseconds are rounded half up to hundredths, with a decimal comma: 2068 gives 2,07, 4
    // falls to 0,00 and 5 rises to 0,01.
    EXPECT_EQ(SecondsText(2068), "2,07");
    EXPECT_EQ(SecondsText(60008), "60,01");
    EXPECT_EQ(SecondsText(4), "0,00");
    EXPECT_EQ(SecondsText(5), "0,01");
}

TEST(RunFailureTest, APassThatWouldNotFitSaysHowMuchFits) {
    // Both limits are quoted whichever one was hit, and the words for points and channels each
    // agree with their own number.
    EXPECT_EQ(NoRoomText(125000, 8),
              "Сбор не начат: в буфер не помещается 125000 точек на 8 каналах (не более 200000 "
              "точек и 1000000 отсчётов); уменьшите число точек");
    EXPECT_EQ(NoRoomText(200001, 1),
              "Сбор не начат: в буфер не помещается 200001 точка на 1 канале (не более 200000 "
              "точек и 1000000 отсчётов); уменьшите число точек");
}

}  // namespace
