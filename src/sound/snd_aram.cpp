// The auxiliary-RAM allocator: first fit over the gaps between the address-sorted records, in
// 32-byte blocks, every gap cut to the pool first.
#include "sound/snd_aram.h"

#include "sound/snd_sys.h"

#include <cstring>

// Hands out auxiliary-RAM addresses from a record table in the library heap, so no bookkeeping
// lies in the managed memory itself. SNDARAM_init makes the table and SNDARAM_setpool sets the
// bounds; allocation and the largest-run query then walk the same numallocs + 1 gaps. The
// SNDPLATFORM calls pass allocation and freeing to the program's hooks when set, but limits and
// the largest-run query work on this table regardless.
SNDARAMSTATE sndaram;

namespace
{
struct Gap
{
    uint32_t start; // in blocks
    int size;       // in blocks, after the cut to the pool
};

uint32_t EndOf(const SNDARAMREC &r)
{
    return r.addr + static_cast<uint32_t>(r.size);
}

// Gap k: before record k (k = numallocs is the space after the last record up to the pool's end).
Gap GapBefore(int k)
{
    uint32_t start = k == 0 ? sndaram.startaddr : EndOf(sndaram.pr[k - 1]);
    uint32_t end = k < sndaram.numallocs ? sndaram.pr[k].addr : sndaram.endaddr;
    // A record outside the current pool can put end below start; the unsigned difference would
    // wrap, so such a gap counts as empty.
    Gap g = {start, end > start ? static_cast<int>(end - start) : 0};
    SNDARAM_constrain(&g.start, &g.size);
    return g;
}
} // namespace

void SNDARAM_init(int n)
{
    SNDSYS_entercritical();
    sndaram.pr = n > 0 ? static_cast<SNDARAMREC *>(SNDMEMI_allocz(n * static_cast<int>(sizeof(SNDARAMREC)))) : nullptr;
    SNDSYS_leavecritical();
    // Without a table maxallocs is 0, and SNDARAM_alloc then returns 0.
    sndaram.maxallocs = static_cast<uint16_t>(sndaram.pr ? n : 0);
    sndaram.numallocs = 0;
}

void SNDARAM_restore()
{
    SNDSYS_entercritical();
    SNDMEMI_free(sndaram.pr);
    SNDSYS_leavecritical();
    // The pool bounds go too, so nothing fits until SNDARAM_setpool runs again.
    sndaram = SNDARAMSTATE{};
}

void SNDARAM_setpool(uint32_t addr, int size)
{
    // Block 0 is kept out because address 0 means failure. The start rounds up and the end down:
    // addr 40, size 100 gives blocks 2 and 3.
    uint32_t start = addr < SNDARAM_BLOCK ? SNDARAM_BLOCK : addr;
    sndaram.startaddr = (start + SNDARAM_BLOCK - 1) / SNDARAM_BLOCK;
    sndaram.endaddr = static_cast<uint32_t>((static_cast<uint64_t>(addr) + static_cast<uint32_t>(size)) / SNDARAM_BLOCK);
}

void SNDARAM_constrain(uint32_t *start, int *size)
{
    if (*start < sndaram.startaddr)
    {
        *size -= static_cast<int>(sndaram.startaddr - *start);
        *start = sndaram.startaddr;
    }
    if (*start + static_cast<uint32_t>(*size > 0 ? *size : 0) > sndaram.endaddr)
        *size = *start < sndaram.endaddr ? static_cast<int>(sndaram.endaddr - *start) : 0;
    // A run wholly below the pool ends negative: startaddr 10, start 8, size 1 gives -1.
    if (*size < 0)
        *size = 0;
}

uint32_t SNDARAM_alloc(int size)
{
    if (sndaram.pr == nullptr || sndaram.numallocs >= sndaram.maxallocs || size <= 0)
        return 0;
    int n = (size + SNDARAM_BLOCK - 1) / SNDARAM_BLOCK;
    for (int k = 0; k <= sndaram.numallocs; ++k)
    {
        Gap g = GapBefore(k);
        if (g.size < n)
            continue;
        // Gap k lies just before record k, so inserting there keeps the table sorted.
        memmove(&sndaram.pr[k + 1], &sndaram.pr[k], (sndaram.numallocs - k) * sizeof(SNDARAMREC));
        sndaram.pr[k] = {g.start, n};
        ++sndaram.numallocs;
        return g.start * SNDARAM_BLOCK;
    }
    return 0;
}

void SNDARAM_free(uint32_t addr)
{
    uint32_t block = addr / SNDARAM_BLOCK;
    for (int k = 0; k < sndaram.numallocs; ++k)
    {
        // Only a run's first block matches; an address further inside frees nothing.
        if (sndaram.pr[k].addr != block)
            continue;
        memmove(&sndaram.pr[k], &sndaram.pr[k + 1], (sndaram.numallocs - k - 1) * sizeof(SNDARAMREC));
        --sndaram.numallocs;
        sndaram.pr[sndaram.numallocs] = {0, 0};
        return;
    }
}

int SNDARAM_largestfree(uint32_t *addr)
{
    Gap best = {0, 0};
    for (int k = 0; k <= sndaram.numallocs; ++k)
    {
        Gap g = GapBefore(k);
        // Of equal gaps the lowest wins.
        if (g.size > best.size)
            best = g;
    }
    if (addr)
        *addr = best.start * SNDARAM_BLOCK;
    return best.size * SNDARAM_BLOCK;
}

uint32_t SNDPLATFORM_memalloc(int, int size)
{
    int rounded = (size + SNDARAM_BLOCK - 1) & ~(SNDARAM_BLOCK - 1);
    if (sndgs.sso.vec.aramalloc)
        return sndgs.sso.vec.aramalloc(rounded);
    return SNDARAM_alloc(rounded);
}

int SNDPLATFORM_memfree(int, uint32_t addr)
{
    if (sndgs.sso.vec.aramfree)
        sndgs.sso.vec.aramfree(addr);
    else
        SNDARAM_free(addr);
    return 0;
}

int SNDPLATFORM_memlimits(int start, int end)
{
    const SNDSYSSET &set = sndgs.sso.set;
    uint32_t s = start == -1 ? set.arampooladdr : static_cast<uint32_t>(start);
    uint32_t e = end == -1 ? set.arampooladdr + static_cast<uint32_t>(set.arampoolsize) : static_cast<uint32_t>(end);
    // An end at or below the start makes an empty pool; existing records stay.
    SNDARAM_setpool(s, e > s ? static_cast<int>(e - s) : 0);
    return 0;
}

int SNDPLATFORM_memlargestunused(int *out)
{
    uint32_t addr = 0;
    int size = SNDARAM_largestfree(&addr);
    if (out)
        *out = static_cast<int>(addr);
    return size;
}
