#pragma once
// GcDvdFileDeviceDriver ("dvd:"): files of the disc, read only. Disc transfers start at file
// offsets that are multiples of 32, have lengths that are multiples of 32 and land directly only
// on 32-byte-aligned memory; misaligned heads, tails and whole misaligned destinations go through
// a 32768-byte bounce buffer in pieces of at most 16384 bytes. One read at a time per driver
// (the device has one thread); transfer completions only post to the driver's message queue and
// all copying happens on the reading thread. After a read the driver waits in 100-ms steps while
// the drive reports an error, so a disc error holds every operation of the device until the drive
// recovers. Handle records (MaxOpenFiles of them) come from the file system's allocator at Init.
#include "core/file_driver.h"
#include "host/dvd.h"
#include "host/os_message.h"

struct DvdFileHandle
{
    DvdFileHandle *next; // free-list link
    DVDFileInfo fileInfo;
    u32 offset; // current read position
    u32 size;   // the file's length
    bool inUse;
};

enum FileReadStateEnum
{
    START = 0,
    SMALL_FILE = 1,
    ALIGN_THE_START = 2,
    ALIGN_READ = 3,
    NONALIGN_READ = 4,
    DONE = 5
};

constexpr u32 kDvdBounceSize = 32768;
constexpr u32 kDvdBouncePiece = 16384;
constexpr int kDvdDrivePollMs = 100;

// The read in progress. Addresses are the destination's, offsets the file's.
struct ReadStatus
{
    FileReadStateEnum CurState;
    uintptr_t MemBase;           // next destination address
    u32 FileBase;                // next file offset
    u32 Size;                    // bytes requested
    uintptr_t MBS, MSA, ME, MEA; // destination start rounded down / up to 32, end, end rounded down
    u32 FBS, FSA, FE, FEA;       // the same for the file range
    u32 SD;                      // file start minus FBS (0 to 31)
    u32 TA;                      // 32 minus SD
    s32 ret;                     // sum of the transfer results
    alignas(32) u8 Data[kDvdBounceSize];
};

class GcDvdFileDeviceDriver : public TernFile::DeviceDriver
{
  public:
    explicit GcDvdFileDeviceDriver(const char *name) : DeviceDriver(name) {}
    int Init() override;
    void Restore() override;
    // "dvd:" (any case) and one separator after it, or a leading separator, are skipped; '\\'
    // reads as '/'. flags are not read: every disc file opens for reading.
    int Open(const char *path, int flags, int *parent) override;
    void Close(int handle) override;
    int Read(int handle, void *buffer, unsigned bytes, DeviceDriver *parentDriver, int parentHandle) override;
    uint64_t Seek(int handle, uint64_t offset, int whence, DeviceDriver *parentDriver, int parentHandle) override;
    uint64_t Getsize(int handle) override;

  protected:
    // The driver's calls to the disc library and the OS, one place each (tests observe them).
    // A transfer's completion must reach TransferDone.
    virtual BOOL StartTransfer(DVDFileInfo *fileInfo, void *addr, s32 length, s32 offset);
    virtual s32 DriveStatus();
    virtual void WaitForDrive(int ms);
    virtual void InvalidateCache(void *addr, u32 bytes);
    static void TransferDone(s32 result, DVDFileInfo *fileInfo);

  private:
    DvdFileHandle *HandleOf(int handle);
    void StartNonAlignedAyncRead(DVDFileInfo *fileInfo, void *buffer, u32 offset, u32 bytes);
    u32 AyncDVDRead(DVDFileInfo *fileInfo);
    void Transfer(DVDFileInfo *fileInfo, FileReadStateEnum state, void *addr, u32 length, u32 offset);
    void QEndOp();

    DvdFileHandle *mFileHandleMemory = nullptr;
    int mNumHandles = 0;
    DvdFileHandle *mFreeHandleQueue = nullptr;
    OSMessageQueue ReadFileThreadMsgQ{};
    OSMessage mMessages[32] = {};
    ReadStatus mCurRead{}; // one read at a time: only the device's thread reads
};

extern GcDvdFileDeviceDriver GcDvd_fdd;
