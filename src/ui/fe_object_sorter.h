#pragma once
// The per-package list of objects to draw with their depth keys, sorted ascending by a
// least-significant-digit radix sort (stable 8-bit counting passes from the lowest byte). Room
// for Capacity entries is taken once; a screen with more objects grows both lists instead of
// losing objects, so every visible object is drawn. Main thread only.
#include "ui/fe_game_interface.h"

#include <algorithm>
#include <cstdint>
#include <vector>

template <uint32_t Capacity>
class FEObjectSorter
{
  public:
    FEObjectSorter()
    {
        mastFinalList.reserve(Capacity);
        mastScratchList.reserve(Capacity);
    }

    void Reset() { mulNumObjects = 0; }
    void AddObject(FEObject *pObj, uint32_t uSortKey)
    {
        if (mulNumObjects == mastFinalList.size())
            mastFinalList.push_back({pObj, uSortKey});
        else
            mastFinalList[mulNumObjects] = {pObj, uSortKey};
        ++mulNumObjects;
    }
    // Ascending by key; equal keys keep the order they were added in. The four byte counts are
    // taken in one walk, and a byte that every key shares needs no pass.
    void SortObjects()
    {
        if (mastScratchList.size() < mulNumObjects)
            mastScratchList.resize(mulNumObjects);
        uint32_t counts[4][256] = {};
        for (uint32_t i = 0; i < mulNumObjects; ++i)
        {
            const uint32_t key = mastFinalList[i].uSortKey;
            for (uint32_t pass = 0; pass < 4; ++pass)
                ++counts[pass][(key >> (pass * 8)) & 0xFF];
        }
        FEObjectListEntry *from = mastFinalList.data();
        FEObjectListEntry *to = mastScratchList.data();
        for (uint32_t pass = 0; pass < 4; ++pass)
        {
            const uint32_t shift = pass * 8;
            uint32_t *count = counts[pass];
            if (mulNumObjects == 0 || count[(from[0].uSortKey >> shift) & 0xFF] == mulNumObjects)
                continue;
            uint32_t total = 0;
            for (uint32_t b = 0; b < 256; ++b)
            {
                const uint32_t n = count[b];
                count[b] = total;
                total += n;
            }
            for (uint32_t i = 0; i < mulNumObjects; ++i)
                to[count[(from[i].uSortKey >> shift) & 0xFF]++] = from[i];
            FEObjectListEntry *swap = from;
            from = to;
            to = swap;
        }
        if (from != mastFinalList.data())
            std::copy(from, from + mulNumObjects, mastFinalList.data());
    }
    uint32_t GetNumObjects() const { return mulNumObjects; }
    FEObjectListEntry *GetList() { return mastFinalList.data(); }
    const FEObjectListEntry &GetEntry(uint32_t i) const { return mastFinalList[i]; }

  private:
    uint32_t mulNumObjects = 0;
    std::vector<FEObjectListEntry> mastFinalList;
    std::vector<FEObjectListEntry> mastScratchList;
};
