/*
 * Packs each module command into a DeviceRequest and sends it through OrvDeviceIoControl, which
 * waits for it and checks the byte count. Small values travel in the request itself, longer data
 * in the buffer beside it. The shared TimeOut limits each of these waits.
 */
#include "driver/commands.h"

#include <cstring>

#include "devlink/module_commands.h"
#include "display/answering_wait.h"
#include "driver/driver_channel.h"
#include "platform/ui/ui.h"
#include "state/shared_state.h"

using qarn::DeviceRequest;

namespace {

constexpr DWORD kStopPauseMs = 100;
constexpr DWORD kSoftParmBlockSize = 20;
constexpr DWORD kSoftParmWorkSize = 32;
constexpr DWORD kMaxSoftParmChannels = 8;

// The request is copied because the control call takes a non-const pointer. A transfer of any
// other length than dataSize counts as a failure.
int SendRequest(const DeviceRequest &request, void *dataStage, DWORD dataSize) {
    DeviceRequest record = request;
    return OrvDeviceIoControl(qarn::CTL_DEVICE_REQUEST, &record, sizeof record, dataStage, dataSize,
                              static_cast<DWORD>(TimeOut));
}

WORD Low16(int value) {
    return static_cast<WORD>(value & 0xFFFF);
}

}  // namespace

int GetArray(BYTE *Buffer, WORD Size, WORD Address) {
    if (Buffer == nullptr || Size == 0) return 1;
    return SendRequest({qarn::kToHost, qarn::kCmdGetArray, Address, 0}, Buffer, Size);
}

int SetStartStop(int Start) {
    BYTE none[1] = {0};
    if (SendRequest({qarn::kToHost, qarn::kCmdStartStop, Low16(Start), 0}, none, 0)) return 1;
    if (Start != 0) return 0;
    AnsweringPause(kStopPauseMs);
    // The caller gets the result of this reset, so a 1 can also mean that the stop itself went
    // through.
    return OrvDeviceIoControl(qarn::CTL_PIPE_RESET, nullptr, 0, nullptr, 0,
                              static_cast<DWORD>(TimeOut));
}

int SetSoftParm(DWORD Count, const BYTE *Gains, const BYTE *Channels, DWORD rate) {
    // More entries than channels would not fit the block (and would overrun the work buffer).
    if (Count > kMaxSoftParmChannels) return 1;
    // Zeroed because 20 bytes go out whatever Count is: 4 of header and room for 8 gains and 8
    // channels. With a Count of 2, bytes 8 to 19 stay zero.
    BYTE block[kSoftParmWorkSize] = {};
    block[0] = qarn::kBlockMarker;
    block[1] = static_cast<BYTE>(Count);
    // Low byte first, 16 bits in all: a rate of 1000 (0x03E8) goes out as 0xE8, 0x03.
    block[2] = static_cast<BYTE>(rate & 0xFF);
    block[3] = static_cast<BYTE>((rate >> 8) & 0xFF);
    if (Count > 0) {
        std::memcpy(block + 4, Gains, Count);
        // The channels follow the last gain directly, so their offset moves with Count.
        std::memcpy(block + 4 + Count, Channels, Count);
    }
    return SendRequest({qarn::kToModule, qarn::kCmdSoftParm, 0, 0}, block, kSoftParmBlockSize);
}

int GetAdchan(std::int16_t *sample, int Low, int High) {
    BYTE reply[2] = {0, 0};
    const WORD value = static_cast<WORD>((Low & 0xFF) | ((High & 0xFF) << 8));
    // On failure *sample keeps its old value.
    if (SendRequest({qarn::kToHost, qarn::kCmdAdchan, value, 0}, reply, sizeof reply)) return 1;
    *sample = static_cast<std::int16_t>(static_cast<WORD>(reply[0] | (reply[1] << 8)));
    return 0;
}

int QarnAdchan(int First, int Second, std::int16_t *sample) {
    // The arguments cross over: First lands in the high byte, so QarnAdchan(1, 2, ...) sends
    // 0x0102.
    return GetAdchan(sample, Second, First);
}

int QarnTtlIn(int *Lines) {
    BYTE reply[1] = {0};
    if (SendRequest({qarn::kToHost, qarn::kCmdTtl, 0, 0}, reply, sizeof reply)) return 1;
    *Lines = reply[0];
    return 0;
}

int QarnTtlOut(int Lines) {
    BYTE nothing[1] = {0};
    return SendRequest({qarn::kToModule, qarn::kCmdTtl, Low16(Lines), 0}, nothing, sizeof nothing);
}

int QarnSetDac(int Code) {
    BYTE nothing[1] = {0};
    return SendRequest({qarn::kToModule, qarn::kCmdDac, Low16(Code), 0}, nothing, sizeof nothing);
}
