/*
 * Collects moved address ranges through Add and then lets Fix shift a pointer that lies in one of
 * them, with Init needed before each new compaction.
 */
#include "render/defrag_fixer.h"

#include "base/bprintf.h"

DefragFixer gDefragFixer;

void DefragFixer::Init()
{
    MemLow = 0;
    MemHigh = 0;
    NumRanges = 0;
}

bool DefragFixer::Add(void *address, int size, int movement_offset)
{
    uintptr_t low = reinterpret_cast<uintptr_t>(address);
    uintptr_t high = low + static_cast<intptr_t>(size);
    // A merge needs no free slot, so it still works with a full table: blocks 100 to 150 and 150
    // to 180 with one offset become 100 to 180.
    bool merge = NumRanges > 0 && RangeTable[NumRanges - 1].MovementOffset == movement_offset;
    if (!merge && NumRanges == kMaxRanges)
    {
        bReleasePrintf("DefragFixer: more than %d moved ranges in one compaction; compaction aborted\n", kMaxRanges);
        return false;
    }
    if (NumRanges == 0)
    {
        MemLow = low;
        MemHigh = high;
    }
    else
    {
        if (low < MemLow)
            MemLow = low;
        if (high > MemHigh)
            MemHigh = high;
    }
    if (merge)
        RangeTable[NumRanges - 1].MemHigh = high;
    else
        RangeTable[NumRanges++] = Range{low, high, movement_offset};
    return true;
}

void *DefragFixer::Fix(void *pointer) const
{
    uintptr_t p = reinterpret_cast<uintptr_t>(pointer);
    // With no ranges both bounds are 0, so every pointer comes back unchanged.
    if (p < MemLow || p >= MemHigh)
        return pointer;
    for (int i = 0; i < NumRanges; ++i)
        if (p >= RangeTable[i].MemLow && p < RangeTable[i].MemHigh)
            return reinterpret_cast<void *>(p + RangeTable[i].MovementOffset);
    return pointer;
}
