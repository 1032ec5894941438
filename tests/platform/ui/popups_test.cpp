// Message boxes, file dialogs and installed popups.
#include <fstream>
#include <string>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QPushButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include "tests/platform/ui/ui_fixture.h"

namespace uitest {
namespace {

using PopupsTest = UiTest;

// Asks for a save with new folders allowed. With restrict at 1 the name is held to the ".dat"
// extension, with 0 it is left as given. The path buffer must hold MAX_PATHNAME_LEN bytes.
int SaveDialog(const char *directory, char *path, int restrict = 1) {
    return FileSelectPopup(directory, "*.dat", "", "Выберите имя файла", VAL_SAVE_BUTTON, 0,
                           restrict, 1, 1, path);
}

// Asks for a load, with the extension enforced and no new folders.
int LoadDialog(const char *directory, char *path) {
    return FileSelectPopup(directory, "*.dat", "", "Выберите файл", VAL_LOAD_BUTTON, 0, 1, 1, 0,
                           path);
}

// TakeMessages hands over what was recorded and empties the record, so a second call finds
// nothing.
TEST_F(PopupsTest, MessagesAreRecordedInOrder) {
    ASSERT_EQ(MessagePopup("ОШИБКА", "Нечего сохранять"), 0);
    ASSERT_EQ(MessagePopup("СТАТУС", "Отсутствует файл qarn_test.exe."), 0);
    const auto messages = qarn::ui::testing::TakeMessages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].title, "ОШИБКА");
    EXPECT_EQ(messages[0].text, "Нечего сохранять");
    EXPECT_EQ(messages[1].title, "СТАТУС");
    EXPECT_TRUE(qarn::ui::testing::TakeMessages().empty());
    EXPECT_EQ(MessagePopup(nullptr, "x"), UIE_BAD_VALUE_KIND);
}

// With nothing queued a dialog counts as cancelled. Queued entries are used up one per dialog, in
// order, so the cancel goes to the save dialog and the answer stays for the one after it.
TEST_F(PopupsTest, AFileDialogRecordsWhatItWasAskedAndCancelsWithoutAnAnswer) {
    // Filled beforehand to show that a cancelled dialog clears the caller's path.
    char path[MAX_PATHNAME_LEN] = "left over";
    EXPECT_EQ(LoadDialog("", path), VAL_NO_FILE_SELECTED);
    EXPECT_STREQ(path, "");
    qarn::ui::testing::QueueFileCancel();
    qarn::ui::testing::QueueFileAnswer("/tmp/after-cancel.dat");
    EXPECT_EQ(SaveDialog("/tmp", path), VAL_NO_FILE_SELECTED);

    // Requests are recorded in the order of the calls, also when the dialog ended without a file.
    const auto dialogs = qarn::ui::testing::TakeFileDialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].title, "Выберите файл");
    EXPECT_EQ(dialogs[0].directory, "");
    EXPECT_EQ(dialogs[0].fileSpec, "*.dat");
    EXPECT_EQ(dialogs[0].buttonLabel, VAL_LOAD_BUTTON);
    EXPECT_EQ(dialogs[0].restrictExtension, 1);
    EXPECT_EQ(dialogs[0].allowMakeDirectory, 0);
    EXPECT_EQ(dialogs[1].directory, "/tmp");
    EXPECT_EQ(dialogs[1].allowMakeDirectory, 1);
    // The answer queued after the cancel waits for the next dialog.
    EXPECT_EQ(SaveDialog("/tmp", path), VAL_NEW_FILE_SELECTED);
    EXPECT_STREQ(path, "/tmp/after-cancel.dat");
}

// One answer to a dialog, with the result code and the path that must come of it.
struct AnswerCase {
    const char *what;
    bool save;
    std::string answer;  // relative to the temporary directory
    int result;
    std::string path;  // relative to it; empty: no path
};

// When saving, a missing ".dat" is added before the file is looked for: "old" becomes "old.dat",
// which exists, so the result is an existing file. "run1.txt" becomes "run1.txt.dat", and
// "RUN.DAT" stays as it is because case does not count. When loading nothing is added: "notes.txt"
// exists but is refused for its extension.
TEST_F(PopupsTest, AnswersFollowTheExtensionAndExistenceRules) {
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    // The file need only exist; the unnamed stream creates and closes it within this line.
    std::ofstream(root + "/old.dat") << "x";
    std::ofstream(root + "/notes.txt") << "x";
    const AnswerCase cases[] = {
        {"save, new name gets the extension", true, "run1", VAL_NEW_FILE_SELECTED, "run1.dat"},
        {"save, other extension kept and extended", true, "run1.txt", VAL_NEW_FILE_SELECTED,
         "run1.txt.dat"},
        {"save, extension in capitals", true, "RUN.DAT", VAL_NEW_FILE_SELECTED, "RUN.DAT"},
        {"save over an existing file", true, "old", VAL_EXISTING_FILE_SELECTED, "old.dat"},
        {"load an existing file", false, "old.dat", VAL_EXISTING_FILE_SELECTED, "old.dat"},
        {"load another extension", false, "notes.txt", VAL_NO_FILE_SELECTED, ""},
    };
    for (const AnswerCase &c : cases) {
        qarn::ui::testing::QueueFileAnswer(c.answer);  // relative: taken in the dialog's directory
        char path[MAX_PATHNAME_LEN];
        const int result = c.save ? SaveDialog(root.c_str(), path) : LoadDialog(root.c_str(), path);
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(path, c.path.empty() ? "" : root + "/" + c.path) << c.what;
    }
    // Even the refused load is silent, unlike the refusals for a bad encoding or a long path.
    EXPECT_TRUE(qarn::ui::testing::TakeMessages().empty());
}

// Restriction is off here, so "here" gets no extension and the path can be compared directly with
// the one Qt builds from the current directory.
TEST_F(PopupsTest, AnEmptyDirectoryMeansTheCurrentOne) {
    qarn::ui::testing::QueueFileAnswer("here");
    char path[MAX_PATHNAME_LEN];
    ASSERT_EQ(SaveDialog("", path, 0), VAL_NEW_FILE_SELECTED);
    EXPECT_EQ(path, QDir::current().absoluteFilePath("here").toStdString());
}

TEST_F(PopupsTest, ANameThatIsNotUtf8IsRefusedWithAMessage) {
    // Read as text it would come back as other bytes: the file saved would be another.
    char path[MAX_PATHNAME_LEN];
    // In the first answer the bad byte is in the file name: E9 opens a three-byte sequence in
    // UTF-8, but a full stop follows. In the second it is in a folder name, with FF and FE, which
    // never occur in UTF-8.
    for (const std::string &answer :
         {std::string("caf\xE9.dat"), std::string("/tmp/\xFF\xFE/a.dat")}) {
        qarn::ui::testing::QueueFileAnswer(answer);
        EXPECT_EQ(SaveDialog("/tmp", path), VAL_NO_FILE_SELECTED);
        EXPECT_STREQ(path, "");
        const auto messages = qarn::ui::testing::TakeMessages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, "Имя файла или папки не в кодировке UTF-8; выберите другое");
    }
    // Cyrillic in UTF-8 is a name like any other.
    qarn::ui::testing::QueueFileAnswer("/tmp/запись.dat");
    EXPECT_EQ(SaveDialog("/tmp", path), VAL_NEW_FILE_SELECTED);
    EXPECT_STREQ(path, "/tmp/запись.dat");
    EXPECT_TRUE(qarn::ui::testing::TakeMessages().empty());
}

// Tries the longest path that fits, one that is a byte longer, and one that becomes too long only
// when the extension is added.
TEST_F(PopupsTest, APathTooLongForTheBufferIsRefusedWithAMessage) {
    // The 5 stands for "/tmp/", the 4 for ".dat" and the 1 for the closing zero, so this path
    // fills the buffer to its last byte. The next one leaves out the 1 and has no room for the
    // zero.
    const std::string fits = "/tmp/" + std::string(MAX_PATHNAME_LEN - 1 - 5 - 4, 'a') + ".dat";
    const std::string longer = "/tmp/" + std::string(MAX_PATHNAME_LEN - 5 - 4, 'a') + ".dat";
    // "Ж" takes two bytes in UTF-8: 5 + 300 + 2 + 201 makes 508 bytes, and 512 with ".dat". In
    // characters that is only 511, so the length has to be measured in bytes.
    const std::string wide =
        "/tmp/" + std::string(300, 'a') + std::string("Ж") + std::string(201, 'b');
    char path[MAX_PATHNAME_LEN];

    qarn::ui::testing::QueueFileAnswer(fits);
    EXPECT_EQ(SaveDialog("/tmp", path), VAL_NEW_FILE_SELECTED);
    EXPECT_EQ(std::string(path), fits);
    EXPECT_TRUE(qarn::ui::testing::TakeMessages().empty());

    for (const std::string &tooLong : {longer, wide}) {  // "wide" fits only before ".dat"
        qarn::ui::testing::QueueFileAnswer(tooLong);
        EXPECT_EQ(SaveDialog("/tmp", path), VAL_NO_FILE_SELECTED);
        EXPECT_STREQ(path, "");
        const auto messages = qarn::ui::testing::TakeMessages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].title, "ОШИБКА");
        EXPECT_EQ(messages[0].text, "Слишком длинный путь к файлу");
    }
}

// Turns testing off to get the real dialog, answers it from a timer and checks afterwards how it
// was set up. It also checks that no timer control ticks while the dialog is open.
TEST_F(PopupsTest, APersonGetsANonNativeDialogSetUpAsAsked) {
    qarn::ui::testing::EnableTesting(false);
    QTemporaryDir dir;
    const int panel = panel_;
    QFileDialog::Options options;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QStringList filters;
    QString directory;
    int tick = -1;
    // Has to be armed before FileSelectPopup, which does not return until the dialog is closed;
    // the lambda runs in the dialog's own event loop. It only copies values into the locals, and
    // the checks follow once the dialog has been answered.
    QTimer::singleShot(100, [&] {
        // A tick asked for by hand now reports 0 but must not reach the callback.
        tick = qarn::ui::testing::Tick(panel, T_TIMER);
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QFileDialog *>(w);
            // Other top-level widgets give null from the cast, and a file dialog that is not
            // showing is not the one to answer.
            if (dialog == nullptr || !dialog->isVisible()) continue;
            options = dialog->options();
            mode = dialog->acceptMode();
            filters = dialog->nameFilters();
            directory = dialog->directory().absolutePath();
            // As typed: selectFile leaves alone a name field that has the focus.
            if (auto *name = dialog->findChild<QLineEdit *>("fileNameEdit"))
                name->setText("capture");
            // QFileDialog declares accept as protected, while in QDialog it is public. The call is
            // virtual, so the file dialog's own version still runs.
            static_cast<QDialog *>(dialog)->accept();  // as the accept button does
        }
    });
    // Cleared right before the call, so that ticks from before the dialog are not counted.
    gTicks.clear();
    char path[MAX_PATHNAME_LEN];
    const int result = FileSelectPopup(dir.path().toLocal8Bit().constData(), "*.dat", "", "Файл",
                                       VAL_SAVE_BUTTON, 0, 1, 1, 0, path);
    qarn::ui::testing::EnableTesting(true);

    EXPECT_TRUE(options.testFlag(QFileDialog::DontUseNativeDialog));
    // ReadOnly follows from the 0 passed for making directories.
    EXPECT_TRUE(options.testFlag(QFileDialog::ReadOnly)) << "no new folders";
    EXPECT_EQ(mode, QFileDialog::AcceptSave);
    EXPECT_EQ(filters, QStringList{"*.dat"});
    EXPECT_EQ(directory, dir.path());
    EXPECT_EQ(result, VAL_NEW_FILE_SELECTED);
    // "capture" was typed without an extension, so the restriction adds ".dat" in the real dialog
    // as well.
    EXPECT_EQ(std::string(path), dir.filePath("capture.dat").toStdString());
    EXPECT_EQ(tick, 0);
    EXPECT_TRUE(gTicks.empty()) << "a tick came while the dialog was open";
}

// An argument of 0 takes off the top popup and 1 takes off all of them; with none left the answer
// is UIE_NO_POPUP. Panels that were removed can be installed again.
TEST_F(PopupsTest, PopupsComeOffTheTopOneByOneOrAllAtOnce) {
    EXPECT_EQ(RemovePopup(0), UIE_NO_POPUP);
    const int second = LoadPanel(0, PanelFile(), kSecondPanel);
    ASSERT_EQ(InstallPopup(panel_), 0);
    ASSERT_EQ(InstallPopup(second), 0);
    EXPECT_EQ(RemovePopup(0), 0);
    EXPECT_EQ(RemovePopup(0), 0);
    EXPECT_EQ(RemovePopup(0), UIE_NO_POPUP);
    InstallPopup(panel_);
    InstallPopup(second);
    EXPECT_EQ(RemovePopup(1), 0);
    EXPECT_EQ(RemovePopup(0), UIE_NO_POPUP);
    EXPECT_EQ(InstallPopup(9999), UIE_BAD_PANEL);
    DiscardPanel(second);
}

// InstallPopup returns while the popup is up, and timer controls keep ticking under it. This
// differs from message boxes and file dialogs, which hold ticks back.
TEST_F(PopupsTest, AnInstalledPopupIsShownModalAndTheEventLoopGoesOn) {
    qarn::ui::testing::EnableTesting(false);
    const int second = LoadPanel(0, PanelFile(), kSecondPanel);
    // The window is reached through one of its controls. The pointer is used again after
    // RemovePopup, which hides the window but does not discard the panel, so DiscardPanel has to
    // come last.
    QWidget *window = qarn::ui::testing::Widget(second, S_VALUE)->window();
    ASSERT_EQ(InstallPopup(second), 0);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(RunUntil([] { return !gTicks.empty(); })) << "the timer stopped under the popup";

    ASSERT_EQ(RemovePopup(0), 0);
    EXPECT_FALSE(window->isVisible());
    qarn::ui::testing::EnableTesting(true);
    DiscardPanel(second);
}

// If the discarded panel stayed on the stack, RemovePopup would find a popup here and return 0.
TEST_F(PopupsTest, DiscardingAPopupTakesItOffTheStack) {
    const int second = LoadPanel(0, PanelFile(), kSecondPanel);
    InstallPopup(second);
    ASSERT_EQ(DiscardPanel(second), 0);
    EXPECT_EQ(RemovePopup(0), UIE_NO_POPUP);
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

// Every text of the program is Russian: so are the buttons of Qt's own dialogs, whatever
// the system's language (Debian's qt6-translations-l10n).
TEST_F(UiTest, QtsOwnButtonsAndDialogsSpeakRussian) {
    // The label may carry an "&" that marks its shortcut letter, so that is removed before
    // comparing. The line after asks for a text by its context and source; translate returns the
    // English source when no translation is loaded.
    QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Save);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Отмена"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Перейти к:"));
}

}  // namespace
}  // namespace uitest
