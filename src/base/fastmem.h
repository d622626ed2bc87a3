#pragma once
// FastMem: small zero-filled objects without a per-object header. 64 free lists, one per 16-byte
// size class from 16 to 1024 bytes; slots are carved one at a time from blocks of pool 0 (a first
// block, then expansion blocks chained behind it) and never go back to the pool. Larger requests
// pass through to pool 0. The caller gives the size again when freeing. Lock stops growth (start-up
// locks the global allocator for good). One thread only; Lock is not a mutex.

struct AllocDesc;

class FastMem
{
  public:
    static constexpr unsigned NUM_SIZE_CLASSES = 64;
    static constexpr unsigned SIZE_CLASS_BYTES = 16;
    static constexpr unsigned MAX_SLOT_BYTES = NUM_SIZE_CLASSES * SIZE_CLASS_BYTES; // 1024
    static constexpr unsigned BLOCK_HEADER_BYTES = 16;                              // only when the allocator may grow

    struct FreeBlock
    {
        FreeBlock *mNext;
    };

    // Base of the memory-profile recorders; DumpRecord feeds none.
    class DumpRecorder
    {
      public:
        virtual ~DumpRecorder() = default;
        virtual void Record(const char *label, unsigned bytes, unsigned count) = 0;
    };

    constexpr FastMem() = default;

    // First size bytes zeroed; null for size 0, or (after the report and halt) when out of memory.
    void *Alloc(unsigned size, const char *label);
    // size must fall in the class the memory was allocated with.
    void Free(void *ptr, unsigned size, const char *label);
    // Sets up with the application's settings (FastMemEmergencyInitialization, main/main_loop.h);
    // runs by itself.
    void Init();
    void Init(unsigned bytes, const char *name, unsigned expansionSize, unsigned trackMax);
    void *CoreAlloc(unsigned size, const char *label);
    void CoreFree(void *ptr);
    bool CreateBlock(unsigned sizeClass);
    bool AssignToFree(unsigned bytes);
    bool SplitOrExpand(unsigned bytes);
    void DumpRecord() {}

    void Lock() { ++mLocks; }
    void Unlock() { --mLocks; }
    unsigned GetUsed() const { return mUsed; }
    unsigned GetSize() const { return mBytes; }
    const void *GetBlock() const { return mBlock; }

  private:
    FreeBlock *mFreeLists[NUM_SIZE_CLASSES] = {};
    const char *mName = nullptr;
    unsigned mExpansionSize = 0;
    unsigned mLocks = 0;
    bool mInited = false;
    unsigned char *mBlock = nullptr;
    unsigned mBytes = 0;
    unsigned mUsed = 0;
    unsigned mAlloc[NUM_SIZE_CLASSES] = {};
    unsigned mAvail[NUM_SIZE_CLASSES] = {};
    unsigned mAllocOver = 0;
    AllocDesc *mTrack = nullptr;
    unsigned mTrackMax = 0;
    unsigned mTrackCount = 0;
};

extern FastMem gFastMem;

