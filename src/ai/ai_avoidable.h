#pragma once
// AIAvoidable: the entry of an object that AI drivers steer around. Every live avoidable is in
// mAll (construction order); while its owner takes part it has a square in the sweep-and-prune
// grid, and each update rebuilds its neighbour list: the avoidables whose squares overlap its own
// (touching counts). Neighbour lists are symmetric and hold no duplicates; their nodes come from
// FastMem. A destroyed avoidable leaves every list at once. Main thread only.
#include "ai/sap_grid.h"
#include "base/utl_com.h"
#include "physics/fastmem_allocator.h"

#include <list>

class AIAvoidable;

namespace UMath
{
struct Vector3;
}

// A list of avoidables (neighbours, or every avoidable).
class AvoidableList : public std::list<AIAvoidable *, FastMemAllocator<AIAvoidable *>>
{
};

class AIAvoidable
{
  public:
    typedef SAP::Grid<AIAvoidable> Grid;

    // owner: the object whose interfaces the avoidable answers for.
    explicit AIAvoidable(UTL::COM::IUnknown *owner);
    virtual ~AIAvoidable();
    AIAvoidable(const AIAvoidable &) = delete;
    AIAvoidable &operator=(const AIAvoidable &) = delete;

    // Given position (zero) and sweep (0): fills the world position and the half-width of the
    // square (metres) and returns true to take part, false to leave the grid.
    virtual bool OnUpdateAvoidable(UMath::Vector3 &position, float &sweep) = 0;

    // Makes each of the two the other's neighbour; the elapsed time is not used.
    static void OnOverLap(AIAvoidable &a, AIAvoidable &b, float dT);
    // Places every avoidable, re-sorts both axis lists and rebuilds every neighbour list.
    static void UpdateAllAvoidables(float dT);
    // Debug drawing; nothing to draw.
    static void DrawAll() {}

    const AvoidableList &GetAvoidableNeighbors() const { return mNeighbors; }
    bool IsInGrid() const { return mGridNode != nullptr; }
    UTL::COM::IUnknown *GetAvoidableObject() const { return mUnk; }
    void SetAvoidableObject(UTL::COM::IUnknown *owner) { mUnk = owner; }
    // The object the avoidance follows (a body or simable): the same owner as above.
    void SetRefrence(UTL::COM::IUnknown *owner) { SetAvoidableObject(owner); }

    // The owner's interface of class T, or null; tells whether there was one.
    template <typename T>
    bool QueryInterface(T **out) const
    {
        if (mUnk == nullptr)
        {
            *out = nullptr;
            return false;
        }
        return mUnk->QueryInterface(out);
    }

    static AvoidableList mAll;

  private:
    // One avoidable's part of the update; counts the axes whose interval held other ends.
    void Place(int &overlapX, int &overlapZ);
    void RemoveNeighbor(AIAvoidable *other);
    static void Sweep(SAP::Node<AIAvoidable> *root, bool testOnX, float dT);

    Grid *mGridNode;
    AvoidableList mNeighbors;
    UTL::COM::IUnknown *mUnk;
};
