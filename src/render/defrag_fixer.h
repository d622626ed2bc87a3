#pragma once
// DefragFixer: during one compaction of the car pool, the address ranges that moved and by how
// much, so that pointers into moved blocks that no loader rebuilds can be corrected afterwards.
// Blocks are added in ascending address order; consecutive blocks that moved by the same amount
// share one range. Holds at most 128 ranges: a compaction that needs more is aborted (Add answers
// false and reports) rather than written past the table. Main thread only.
#include <cstdint>

class DefragFixer
{
  public:
    static constexpr int kMaxRanges = 128;

    struct Range
    {
        uintptr_t MemLow;       // first moved address
        uintptr_t MemHigh;      // one past the last
        intptr_t MovementOffset; // new address minus old
    };

    void Init();
    // Records that [address, address + size) moved by movement_offset; false when the table is
    // full and nothing was recorded.
    bool Add(void *address, int size, int movement_offset);
    // The pointer moved by the first range holding it (start inclusive, end exclusive);
    // unchanged outside every range.
    void *Fix(void *pointer) const;

    uintptr_t MemLow = 0; // lowest start and highest end of all ranges
    uintptr_t MemHigh = 0;
    int NumRanges = 0;
    Range RangeTable[kMaxRanges] = {};
};

extern DefragFixer gDefragFixer;
