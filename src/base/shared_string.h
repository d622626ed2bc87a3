#pragma once
// bSharedStringPool: one table of reference-counted texts, so that equal file and object names
// are stored once. Entries are whole 8-byte units; a per-bucket cache (bucket = bStringHash & 0x7FF)
// skips the full table walk for a repeated text or a text whose bucket is empty. Allocate and
// Free take the pool's mutex and may be called from any thread. Empty (refusing) until Init.
#include "base/bmutex.h"

#include <cstddef>
#include <cstdint>

// One entry: header and text; Size and Prev count 8-byte units, Count 0 marks a free entry.
struct bSharedString
{
    uint16_t Size;
    uint16_t Prev;
    uint16_t Count;
    char String[2]; // the text runs on into the following units
};
static_assert(sizeof(bSharedString) == 8, "shared-string units are 8 bytes");

class bSharedStringPool
{
  public:
    static constexpr int NUM_BUCKETS = 2048;
    static constexpr int MAX_TABLE_UNITS = 0xFFFF; // Size is 16 bits wide

    // Takes bytes (rounded down to 8, at most MAX_TABLE_UNITS units) from pool 0.
    void Init(int bytes);
    // Gives the table back; only for a pool whose texts nobody holds any more.
    void Close();
    const char *Allocate(const char *text);
    void Free(const char *pooled);
    // Walks the table and checks its links and counters.
    bool Validate();
    void Dump();

    int StringTableSize = 0;      // units
    int StringTableSizeBytes = 0; // bytes
    bSharedString *StringTable = nullptr;
    bMutex Mutex;
    int NumBytesAllocated = 0;
    int MostBytesAllocated = 0;
    int NumStringsAllocated = 0;
    int MostStringsAllocated = 0;
    bSharedString *FastLookupTable[NUM_BUCKETS] = {};
    // Live entries per bucket; wider than a byte so that many texts in one bucket do not wrap.
    uint32_t FastLookupTableCount[NUM_BUCKETS] = {};
    bSharedString *LargestFreeString = nullptr;

  private:
    bSharedString *NextEntry(bSharedString *entry) const;
    bSharedString *FindEntryOfText(const char *pooled) const;
    bSharedString *FindHeldText(const char *text, unsigned int bucket);
    bSharedString *FindFreeEntry(size_t units);
    void SplitFree(bSharedString *entry, int units);
    bSharedString *MergeFree(bSharedString *entry);
};

extern bSharedStringPool gSharedStringPool;

void bInitSharedStringPool(int bytes);
// A pooled copy shared with every holder of an equal text; null for null, before Init, or when full.
const char *bAllocateSharedString(const char *text);
// Drops one reference. A pointer outside the pool is ignored; a pointer inside it that is not a
// held entry's text is refused with a report.
void bFreeSharedString(const char *pooled);
