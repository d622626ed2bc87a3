#pragma once
// SAP::Grid<T>: one object's square in the sweep-and-prune lists. Each grid entry owns two axis
// intervals (world x and world z); each interval owns its two end nodes, which are linked into
// the class-wide sorted list of their axis (mRootX, mRootZ: the smallest node, or null). An entry
// comes from FastMem and links its nodes in when it is created and out when it is destroyed.
// The lists are re-sorted incrementally by Sort after the ends have been moved. Main thread only.
#include "base/fastmem.h"

#include <cstddef>

namespace SAP
{
template <typename T>
class Axis;
template <typename T>
class Grid;

// One end of an interval. Ends are ordered by coordinate, and at equal coordinates minimum ends
// come before maximum ends, so that intervals that only touch still contain each other's ends.
template <typename T>
class Node
{
  public:
    Node(Axis<T> &axis, Node *&root, float position)
        : mHead(nullptr), mTail(nullptr), mPosition(position), mSort(position), mAxis(axis), mRoot(root)
    {
    }
    Node(const Node &) = delete;
    Node &operator=(const Node &) = delete;

    bool IsMin() const { return &mAxis.mMin == this; }
    Node *GetHead() const { return mHead; }
    Node *GetTail() const { return mTail; }
    float GetPosition() const { return mPosition; }
    void SetPosition(float position) { mPosition = position; }
    Axis<T> &GetAxis() const { return mAxis; }

    // Whether a placed at sort key sa lies before b placed at its sort key.
    static bool Before(const Node *a, float sa, const Node *b, float sb)
    {
        return sa < sb || (sa == sb && a->IsMin() && !b->IsMin());
    }

    // Links the node in before the first node that does not lie before it (at the end if none).
    void Insert()
    {
        Node *prev = nullptr;
        Node *next = mRoot;
        while (next != nullptr && Before(next, next->mPosition, this, mPosition))
        {
            prev = next;
            next = next->mTail;
        }
        LinkBetween(prev, next);
    }

    // Unlinks the node; a list head hands the head to its next node.
    void Unlink()
    {
        if (mHead != nullptr)
            mHead->mTail = mTail;
        else if (mRoot == this)
            mRoot = mTail;
        if (mTail != nullptr)
            mTail->mHead = mHead;
        mHead = nullptr;
        mTail = nullptr;
    }

    // Insertion sort of the list whose head is root, each node taking mPosition as its new sort
    // key. Nodes not yet visited keep their old key, so a nearly sorted list costs little.
    static void Sort(Node *&root)
    {
        Node *node = root;
        while (node != nullptr)
        {
            Node *next = node->mTail;
            node->mSort = node->mPosition;
            node->Resort();
            node = next;
        }
    }

  private:
    void LinkBetween(Node *prev, Node *next)
    {
        mHead = prev;
        mTail = next;
        if (prev != nullptr)
            prev->mTail = this;
        else
            mRoot = this;
        if (next != nullptr)
            next->mHead = this;
    }

    void Resort()
    {
        // Backwards: the run of preceding nodes that lie after this one.
        Node *first = nullptr;
        for (Node *p = mHead; p != nullptr && Before(this, mSort, p, p->mSort); p = p->mHead)
            first = p;
        if (first != nullptr)
        {
            Unlink();
            LinkBetween(first->mHead, first);
            return;
        }
        // Forwards: the run of following nodes that lie before this one.
        Node *last = nullptr;
        for (Node *n = mTail; n != nullptr && Before(n, n->mSort, this, mSort); n = n->mTail)
            last = n;
        if (last != nullptr)
        {
            Unlink();
            LinkBetween(last, last->mTail);
        }
    }

    Node *mHead; // previous node (smaller), null at the front
    Node *mTail; // next node (larger), null at the end
    float mPosition;
    float mSort; // the key by which the node is placed now
    Axis<T> &mAxis;
    Node *&mRoot;
};

// An interval along one world axis: [mMin, mMax].
template <typename T>
class Axis
{
  public:
    Axis(Grid<T> &grid, Node<T> *&root, float min, float max)
        : mMin(*this, root, min), mMax(*this, root, max), mGrid(grid)
    {
    }
    Axis(const Axis &) = delete;
    Axis &operator=(const Axis &) = delete;

    void Insert()
    {
        mMin.Insert();
        mMax.Insert();
    }
    void Unlink()
    {
        mMin.Unlink();
        mMax.Unlink();
    }
    // Whether, in the list order of the last sort, any node lies between the two ends.
    bool ContainsNodes() const { return mMin.GetTail() != nullptr && mMin.GetTail() != &mMax; }
    Grid<T> &GetGrid() const { return mGrid; }

    Node<T> mMin;
    Node<T> mMax;

  private:
    Grid<T> &mGrid;
};

template <typename T>
class Grid
{
  public:
    // The square of half-width sweep around (x, z), linked into both lists.
    Grid(T &owner, float x, float z, float sweep)
        : mX(*this, mRootX, x - sweep, x + sweep), mZ(*this, mRootZ, z - sweep, z + sweep), mOwner(owner)
    {
        mX.Insert();
        mZ.Insert();
    }
    ~Grid()
    {
        mX.Unlink();
        mZ.Unlink();
    }
    Grid(const Grid &) = delete;
    Grid &operator=(const Grid &) = delete;

    static void *operator new(std::size_t size) { return gFastMem.Alloc(static_cast<unsigned>(size), "SAP::Grid"); }
    static void operator delete(void *ptr, std::size_t size)
    {
        gFastMem.Free(ptr, static_cast<unsigned>(size), "SAP::Grid");
    }

    // Moves the four ends; the lists are re-sorted later.
    void Move(float x, float z, float sweep)
    {
        mX.mMin.SetPosition(x - sweep);
        mX.mMax.SetPosition(x + sweep);
        mZ.mMin.SetPosition(z - sweep);
        mZ.mMax.SetPosition(z + sweep);
    }

    T &GetOwner() const { return mOwner; }

    Axis<T> mX;
    Axis<T> mZ;
    static Node<T> *mRootX;
    static Node<T> *mRootZ;

  private:
    T &mOwner;
};

template <typename T>
Node<T> *Grid<T>::mRootX = nullptr;
template <typename T>
Node<T> *Grid<T>::mRootZ = nullptr;
} // namespace SAP
