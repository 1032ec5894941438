// The byte stream to and from the module on hDevice: overlapped and waited transfers,
// fixed-size command blocks with a reply, and the CRC-16 of the blocks.
#pragma once

#include "platform/kernel/kernel.h"

// Start a transfer: 1 when it began (or completed at once), 0 when it was refused.
// LastErrorNumber is 10000 on success.
int WriteData(const BYTE *Buffer, DWORD *NumberOfBytesToWrite, DWORD *NumberOfBytesWritten,
              OVERLAPPED *Overlapped);
int ReadData(BYTE *Buffer, DWORD *NumberOfBytesToRead, DWORD *NumberOfBytesRead,
             OVERLAPPED *Overlapped);

// Transfer and wait at most TimeOutMs (INFINITE: no limit). *NumberOfBytes holds the
// count asked for on entry and the count transferred on return. 1 success, 0 failure.
int SyncWriteData(const BYTE *Buffer, DWORD *NumberOfBytes, DWORD TimeOutMs);
int SyncReadData(BYTE *Buffer, DWORD *NumberOfBytes, DWORD TimeOutMs);

// Sends the block 0xA5, the command's low byte and 125 bytes of Data (Data must hold
// 126), then reads exactly ReplySize bytes of reply. 0 success, 1 failure.
int LsitBigCommand(int Command, DWORD ReplySize, const BYTE *Data, BYTE *Reply);

// CRC-16/XMODEM of Count bytes.
WORD CRC_Calc16(const BYTE *Data, BYTE Count);
