#pragma once
// The per-package list of objects to draw with their depth keys, sorted ascending by a
// least-significant-digit radix sort (four stable 8-bit counting passes). Room for Capacity
// entries is taken once; a screen with more objects grows both lists instead of losing objects,
// so every visible object is drawn. Main thread only.
#include "ui/fe_game_interface.h"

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
    // Ascending by key; equal keys keep the order they were added in.
    void SortObjects()
    {
        if (mastScratchList.size() < mulNumObjects)
            mastScratchList.resize(mulNumObjects);
        FEObjectListEntry *from = mastFinalList.data();
        FEObjectListEntry *to = mastScratchList.data();
        for (uint32_t shift = 0; shift < 32; shift += 8)
        {
            uint32_t counts[256] = {};
            for (uint32_t i = 0; i < mulNumObjects; ++i)
                ++counts[(from[i].uSortKey >> shift) & 0xFF];
            uint32_t total = 0;
            for (uint32_t &count : counts)
            {
                const uint32_t n = count;
                count = total;
                total += n;
            }
            for (uint32_t i = 0; i < mulNumObjects; ++i)
                to[counts[(from[i].uSortKey >> shift) & 0xFF]++] = from[i];
            FEObjectListEntry *swap = from;
            from = to;
            to = swap;
        }
        // An even number of passes: the result is back in the final list.
    }
    uint32_t GetNumObjects() const { return mulNumObjects; }
    FEObjectListEntry *GetList() { return mastFinalList.data(); }
    const FEObjectListEntry &GetEntry(uint32_t i) const { return mastFinalList[i]; }

  private:
    uint32_t mulNumObjects = 0;
    std::vector<FEObjectListEntry> mastFinalList;
    std::vector<FEObjectListEntry> mastScratchList;
};
