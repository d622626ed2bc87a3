#pragma once
// The console's disc library over a host folder, the disc (option --disc DIR). Paths are relative
// to the disc's root whatever separators ('/' or '\\') they use, a leading separator included,
// and match the folder's names without regard to case; a path with a ".." part, or one that
// leads out of the folder through a link, names no entry. Every file reads as padded with zeros
// to a multiple of 32 bytes, as the disc's sectors let a read of the last bytes round its length up.
//
// Reads are asynchronous, one at a time, on the host disc thread: the waiting request of the
// smallest priority (0 to 3) goes first, in order of request within a priority. The callback runs
// on the disc thread holding the interrupt lock, with the bytes read or a negative DVD_RESULT_.
// A file info has at most one request in flight. The drive state is scriptable for tests
// (HostDVDSetDriveStatus): any state other than DVD_STATE_END holds the transfers, as a disc error
// or a long seek holds the console's drive, and is what DVDGetDriveStatus reports.
#include "host/os_types.h"

constexpr s32 DVD_STATE_FATAL_ERROR = -1;
constexpr s32 DVD_STATE_END = 0; // idle: the drive is ready and the last request is done
constexpr s32 DVD_STATE_BUSY = 1;
constexpr s32 DVD_STATE_WAITING = 2;
constexpr s32 DVD_STATE_COVER_CLOSED = 3;
constexpr s32 DVD_STATE_NO_DISK = 4;
constexpr s32 DVD_STATE_COVER_OPEN = 5;
constexpr s32 DVD_STATE_WRONG_DISK = 6;
constexpr s32 DVD_STATE_MOTOR_STOPPED = 7;
constexpr s32 DVD_STATE_PAUSING = 8;
constexpr s32 DVD_STATE_IGNORED = 9;
constexpr s32 DVD_STATE_CANCELED = 10;
constexpr s32 DVD_STATE_RETRY = 11;

constexpr s32 DVD_RESULT_GOOD = 0;
constexpr s32 DVD_RESULT_FATAL_ERROR = -1;
constexpr s32 DVD_RESULT_IGNORED = -2;
constexpr s32 DVD_RESULT_CANCELED = -3;

constexpr s32 DVD_PRIO_COUNT = 4;
constexpr s32 DVD_PRIO_DEFAULT = 2;
constexpr u32 DVD_MIN_TRANSFER_SIZE = 32;

// The disc's identity, as in the disc header.
struct DVDDiskID
{
    char gameName[4];
    char company[2];
    u8 diskNumber;
    u8 gameVersion;
    u8 streaming;
    u8 streamingBufSize;
    u8 padding[22];
};
static_assert(sizeof(DVDDiskID) == 32, "DVDDiskID is the disc header's 32 bytes");

struct DVDFileInfo;
typedef void (*DVDCallback)(s32 result, DVDFileInfo *fileInfo);

struct DVDCommandBlock
{
    DVDCommandBlock *next; // links of the waiting queue of its priority
    DVDCommandBlock *prev;
    s32 state;
    s32 prio;
    u32 offset;
    u32 length;
    void *addr;
    u32 transferredSize;
    void *userData; // the caller's
};

struct DVDFileInfo
{
    DVDCommandBlock cb; // first, so that a block leads back to its file
    u32 startAddr;      // the file's place on the disc: 0 on the host
    u32 length;         // the file's size in bytes
    DVDCallback callback;
    s32 hostFd;    // -1 while closed
    s32 hostEntry; // the entry number it was opened from
};

// Reads the disc folder from the options, and the disc identity from the setting
// CITYDRIVE_DISK_ID (six characters: game code and maker code; default kHostDefaultDiskID).
// May be called again, for another folder; entry numbers of the old folder are then void.
void DVDInit();
// The entry number of a file or folder, or -1 when there is none (or the path is refused).
s32 DVDConvertPathToEntrynum(const char *path);
BOOL DVDFastOpen(s32 entrynum, DVDFileInfo *fileInfo);
BOOL DVDOpen(const char *path, DVDFileInfo *fileInfo);
// Waits for a transfer of the file in progress, cancels its waiting request (the callback gets
// DVD_RESULT_CANCELED on this thread), and closes it.
BOOL DVDClose(DVDFileInfo *fileInfo);
// Queues a read of length bytes at offset into addr. The range must start inside the file (an
// empty read may start at its end) and end within the file's length rounded up to 32; a range
// beyond that completes with DVD_RESULT_FATAL_ERROR. False, with no callback, when the file is
// not open, already has a request in flight, or an argument is out of range.
BOOL DVDReadAsyncPrio(DVDFileInfo *fileInfo, void *addr, s32 length, s32 offset, DVDCallback callback, s32 prio);
// The same, waiting: the bytes read, or a negative DVD_RESULT_. Not from a disc callback.
s32 DVDReadPrio(DVDFileInfo *fileInfo, void *addr, s32 length, s32 offset, s32 prio);
inline BOOL DVDReadAsync(DVDFileInfo *fileInfo, void *addr, s32 length, s32 offset, DVDCallback callback)
{
    return DVDReadAsyncPrio(fileInfo, addr, length, offset, callback, DVD_PRIO_DEFAULT);
}
inline s32 DVDRead(DVDFileInfo *fileInfo, void *addr, s32 length, s32 offset)
{
    return DVDReadPrio(fileInfo, addr, length, offset, DVD_PRIO_DEFAULT);
}

// DVD_STATE_END (idle), DVD_STATE_BUSY, or the drive's error state.
s32 DVDGetDriveStatus();
// DVD_STATE_WAITING, DVD_STATE_BUSY, DVD_STATE_END when done, DVD_STATE_CANCELED, or
// DVD_STATE_FATAL_ERROR when the read failed; while the drive is in an error state, a request
// not yet done reports that state.
s32 DVDGetCommandBlockStatus(const DVDCommandBlock *block);
DVDDiskID *DVDGetCurrentDiskID();
// Whether a readable disc is in the drive.
BOOL DVDCheckDisk();

constexpr const char *kHostDefaultDiskID = "HOST00";

// Host only: scripts the drive state (DVD_STATE_END for a working drive, DVD_STATE_BUSY, or one
// of the error states NO_DISK, COVER_OPEN, WRONG_DISK, RETRY, FATAL_ERROR). Others are refused.
void HostDVDSetDriveStatus(s32 state);
