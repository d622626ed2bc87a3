#pragma once
// The list nodes the quick-race screens build their car and race lists from: a car of the
// player's stable by handle, and a race of the race database with the career bin it was found in.
// A screen owns its nodes and deletes them with its list.
#include "base/blist.h"

#include <cstdint>

class GRaceParameters;

struct SelectableCar : public bTNode<SelectableCar>
{
    SelectableCar(uint32_t handle, bool locked) : mHandle(handle), bLocked(locked) {}
    uint32_t mHandle;
    bool bLocked;
};

struct SelectableTrack : public bTNode<SelectableTrack>
{
    SelectableTrack(GRaceParameters *race, bool locked, int binNumber) : pRaceParams(race), bLocked(locked), bin(binNumber)
    {
    }
    GRaceParameters *pRaceParams;
    bool bLocked;
    int bin; // the career bin the race was listed from
};

// Deletes every node of the list.
template <typename T> void DeleteSelectables(bTList<T> &list)
{
    while (!list.IsEmpty())
        delete list.GetHead()->Remove();
}
