// The library heap: first fit inside one block, the 8-byte records of the live blocks at the
// block's top growing down, sorted by offset; no headers inside the allocation area.
#include "sound/snd_sys.h"
#include "sound/snd_util.h"

#include <cstring>

namespace
{
const int kStateSize = 24;
const int kRecordSize = 8;

int LiveBlocks(const SNDMEMSTATE *mm)
{
    return -mm->nummallocs;
}

// Record k (0 at the top, then -1, -2, ... below it).
SNDMEMREC &Rec(SNDMEMSTATE *mm, int k)
{
    return mm->r.Get()[k];
}

uint32_t EndOf(const SNDMEMREC &rec)
{
    return rec.addr + static_cast<uint32_t>(rec.size);
}

// Stores {offset, size} at index k, moving the records at k and below down by one.
void *Place(SNDMEMSTATE *mm, int k, uint32_t offset, int size)
{
    int lowest = -(LiveBlocks(mm) - 1);
    for (int j = lowest; j <= k; ++j)
        Rec(mm, j - 1) = Rec(mm, j);
    Rec(mm, k) = {offset, size};
    mm->nummallocs -= 1;
    mm->endaddr -= kRecordSize;
    int left = static_cast<int>(mm->endaddr) - static_cast<int>(offset + static_cast<uint32_t>(size));
    if (left < mm->lowmark)
        mm->lowmark = left;
    char *p = mm->pheap.Get() + offset;
    // Every block comes back zeroed: the mixer and unpacker states rely on it.
    memset(p, 0, static_cast<size_t>(size));
    return p;
}

bool Fits(uint32_t start, uint32_t end, int size)
{
    if (end < start)
        return false;
    int32_t gap = static_cast<int32_t>(end - start);
    SNDMEMI_constrain(&start, &gap);
    return gap >= size;
}
} // namespace

void SNDMEMI_init(void *heap, int size)
{
    if (heap == nullptr || size < 64)
    {
        sndgs.mm = nullptr;
        return;
    }
    auto *mm = static_cast<SNDMEMSTATE *>(heap);
    char *base = static_cast<char *>(heap);
    mm->r = reinterpret_cast<SNDMEMREC *>(base + size - kRecordSize);
    mm->pheap = reinterpret_cast<char *>((reinterpret_cast<uintptr_t>(base) + kStateSize + 15) & ~uintptr_t(15));
    mm->heapsize = size;
    mm->endaddr = static_cast<uint32_t>(size - 47);
    mm->lowmark = size - 15;
    mm->nummallocs = 0;
    sndgs.mm = mm;
}

void SNDMEMI_constrain(uint32_t *offset, int32_t *size)
{
    SNDMEMSTATE *mm = sndgs.mm;
    if (*offset >= mm->endaddr)
        *size = 0;
    else if (*offset + static_cast<uint32_t>(*size) > mm->endaddr)
        *size = static_cast<int32_t>(mm->endaddr - *offset);
}

void *SNDMEMI_allocz(int size)
{
    SNDMEMSTATE *mm = sndgs.mm;
    if (mm == nullptr || size <= 0 || size > mm->heapsize)
        return nullptr;
    size = (size + 15) & ~15;
    int n = LiveBlocks(mm);
    if (n == 0)
        return Fits(0, mm->endaddr, size) ? Place(mm, 0, 0, size) : nullptr;
    for (int k = 0; k > -n; --k)
    {
        uint32_t start = k == 0 ? 0 : EndOf(Rec(mm, k + 1));
        if (Fits(start, Rec(mm, k).addr, size))
            return Place(mm, k, start, size);
    }
    uint32_t top = EndOf(Rec(mm, -(n - 1)));
    if (Fits(top, mm->endaddr, size))
        return Place(mm, -n, top, size);
    return nullptr;
}

void SNDMEMI_free(void *p)
{
    SNDMEMSTATE *mm = sndgs.mm;
    if (mm == nullptr || p == nullptr)
        return;
    uintptr_t at = reinterpret_cast<uintptr_t>(p);
    uintptr_t base = reinterpret_cast<uintptr_t>(mm->pheap.Get());
    if (at < base)
        return;
    uint32_t offset = static_cast<uint32_t>(at - base);
    int n = LiveBlocks(mm);
    for (int k = 0; k > -n; --k)
    {
        if (Rec(mm, k).addr != offset)
            continue;
        for (int j = k; j > -(n - 1); --j)
            Rec(mm, j) = Rec(mm, j - 1);
        mm->nummallocs += 1;
        mm->endaddr += kRecordSize;
        return;
    }
}

int SNDMEMI_restore()
{
    return SNDMEM_gethighwater();
}
