// Kernel services the program and the wrapper are written against: handles, events,
// waits, threads, device objects and overlapped I/O. One shared library holds the one
// handle table, so a handle made by the wrapper is valid in the program and back.
#pragma once

#include <cstddef>
#include <cstdint>

#include "devlink/completion_status.h"

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using ULONG_PTR = std::uintptr_t;
using HANDLE = void *;
using LPVOID = void *;
using LPCVOID = const void *;
using LPDWORD = DWORD *;
using LPCSTR = const char *;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// All bits set, as the program compares handles against it.
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(~std::uintptr_t{0});

constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;

// Error numbers kept by GetLastError and in OVERLAPPED::Internal of a completed request.
constexpr DWORD ERROR_SUCCESS = qarn::devlink::kStatusSuccess;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INVALID_DATA = 13;
// These four, and ERROR_DATA_OVERRUN, are also statuses a completion carries on the link.
constexpr DWORD ERROR_GEN_FAILURE = qarn::devlink::kStatusGenFailure;
constexpr DWORD ERROR_NOT_SUPPORTED = qarn::devlink::kStatusNotSupported;
constexpr DWORD ERROR_INVALID_PARAMETER = qarn::devlink::kStatusInvalidParameter;
constexpr DWORD ERROR_SEM_TIMEOUT = 121;
constexpr DWORD ERROR_BAD_PATHNAME = 161;
constexpr DWORD ERROR_OPERATION_ABORTED = qarn::devlink::kStatusOperationAborted;
constexpr DWORD ERROR_IO_INCOMPLETE = 996;
constexpr DWORD ERROR_IO_PENDING = 997;
// A read that found samples lost before it; it carries their count.
constexpr DWORD ERROR_DATA_OVERRUN = qarn::devlink::kStatusDataOverrun;
constexpr DWORD ERROR_DEVICE_NOT_CONNECTED = 1167;

// OVERLAPPED::Internal while the request is in flight.
constexpr ULONG_PTR STATUS_PENDING = qarn::devlink::kStatusPending;

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD FILE_FLAG_OVERLAPPED = 0x40000000u;

// The record of one asynchronous request. Internal holds the status (STATUS_PENDING,
// then an error number, 0 for success), InternalHigh the bytes transferred; hEvent is
// signalled when the request completes. Native field widths: 32 bytes on this system.
struct OVERLAPPED {
    ULONG_PTR Internal;
    ULONG_PTR InternalHigh;
    DWORD Offset;
    DWORD OffsetHigh;
    HANDLE hEvent;
};
using LPOVERLAPPED = OVERLAPPED *;

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID);

// Per-thread error number of the last failed call.
DWORD GetLastError();
void SetLastError(DWORD error);

// Events. The name and the security attributes are ignored.
HANDLE CreateEventA(LPVOID securityAttributes, BOOL manualReset, BOOL initialState, LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// Waits for an event or for a thread's end. WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED.
DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);

// Starts a thread at once (flags must be 0). The stack size is a lower bound.
HANDLE CreateThread(LPVOID securityAttributes, std::size_t stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD flags, LPDWORD threadId);

void Sleep(DWORD milliseconds);

// Closes any handle. Closing a device handle fails everything still pending on it.
BOOL CloseHandle(HANDLE object);

// Opens device object NAME for the path "\\.\NAME" (the socket NAME in the device
// directory, see device_link.h). Any other path fails with ERROR_FILE_NOT_FOUND.
HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode, LPVOID securityAttributes,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);

// Requests on a device handle. With an OVERLAPPED they return FALSE with
// ERROR_IO_PENDING and complete later by signalling its event; without one they wait
// for the completion and return its result.
BOOL DeviceIoControl(HANDLE device, DWORD controlCode, LPVOID inBuffer, DWORD inSize, LPVOID outBuffer,
                     DWORD outSize, LPDWORD bytesReturned, LPOVERLAPPED overlapped);
BOOL ReadFile(HANDLE device, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead,
              LPOVERLAPPED overlapped);
BOOL WriteFile(HANDLE device, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten,
               LPOVERLAPPED overlapped);

// Result of a request: FALSE with ERROR_IO_INCOMPLETE while pending and wait is FALSE;
// with wait TRUE it waits for the completion.
BOOL GetOverlappedResult(HANDLE device, LPOVERLAPPED overlapped, LPDWORD bytesTransferred, BOOL wait);

// Completes everything pending on the handle as ERROR_OPERATION_ABORTED before it
// returns; buffers and events of those requests are not touched afterwards.
BOOL CancelIo(HANDLE device);
