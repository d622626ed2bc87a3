#pragma once
// RBGrid: the rigid bodies' sweep-and-prune broad phase. Every entry puts the two endpoints of
// its body's x interval and of its z interval into two class-wide lists kept in ascending order;
// each step repairs the order by insertion (cheap while bodies move little) and sweeps one axis,
// testing the intervals on the other. Entries come from a static pool of 64, one per body slot;
// nothing is allocated. Main simulation thread only.
#include "base/umath.h"

#include <cstdint>

class RigidBody;

namespace SAP
{
template <typename T> struct Grid
{
    struct Axis;

    struct Node
    {
        Node *mHead;     // neighbour towards lower positions
        Node *mTail;     // neighbour towards higher positions
        float mPosition; // the endpoint's coordinate
        float mSort;     // the key of the last sort
        Axis *mAxis;
        Node **mRoot; // the head of this node's list

        bool IsMin() const { return this == &mAxis->mMin; }
        void Link();
        void Unlink();
        void InsertBefore(Node *other);
        void InsertAfter(Node *other);
    };

    struct Axis
    {
        Node mMin;
        Node mMax;
        Grid *mGrid;
    };

    Axis mX;
    Axis mZ;
    T *mOwner;

    void Set(const UMath::Vector3 &position, float radius)
    {
        mX.mMin.mPosition = position.x - radius;
        mX.mMax.mPosition = position.x + radius;
        mZ.mMin.mPosition = position.z - radius;
        mZ.mMax.mPosition = position.z + radius;
    }

    // Insertion repair of one list; see Resort in the source.
    static void Resort(Node **root);

    static inline Node *mRootX = nullptr;
    static inline Node *mRootZ = nullptr;
};
} // namespace SAP

struct RBGrid : public SAP::Grid<RigidBody>
{
    static constexpr unsigned int kPoolSize = 64;

    // Builds the slot's entry and links its four endpoints; null for a slot above 63.
    static RBGrid *Add(unsigned int slot, RigidBody &body, const UMath::Vector3 &position, float radius);
    static void Remove(RBGrid *grid);
    // Re-sorts both lists (x first).
    static void Resort();
    // Calls overlap(a, b) for every pair whose intervals overlap on both axes, sweeping z unless
    // more bodies straddled on z than on x.
    template <typename F> static void Sweep(int sweepX, int sweepZ, F &&overlap);
    // Whether the list holds no entry.
    static bool IsEmpty() { return mRootX == nullptr; }

    static RBGrid *Entry(const Axis *axis) { return static_cast<RBGrid *>(axis->mGrid); }
};

template <typename F> void RBGrid::Sweep(int sweepX, int sweepZ, F &&overlap)
{
    const bool alongZ = sweepZ <= sweepX;
    Node *root = alongZ ? mRootZ : mRootX;
    for (Node *a = root; a != nullptr; a = a->mTail)
    {
        if (!a->IsMin())
            continue;
        const Axis &testA = alongZ ? a->mAxis->mGrid->mX : a->mAxis->mGrid->mZ;
        const float a0 = testA.mMin.mPosition;
        const float a1 = testA.mMax.mPosition;
        for (Node *b = a->mTail; b != nullptr && b != &a->mAxis->mMax; b = b->mTail)
        {
            if (!b->IsMin())
                continue;
            const Axis &testB = alongZ ? b->mAxis->mGrid->mX : b->mAxis->mGrid->mZ;
            const float b0 = testB.mMin.mPosition;
            const float b1 = testB.mMax.mPosition;
            if ((a0 <= b0 && b0 <= a1) || (a0 <= b1 && b1 <= a1) || (b0 < a0 && a1 < b1))
                overlap(*a->mAxis->mGrid->mOwner, *b->mAxis->mGrid->mOwner);
        }
    }
}
