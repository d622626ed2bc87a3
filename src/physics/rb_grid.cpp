/*
 * Keeps interval endpoints in two doubly linked lists, one per axis, and repairs their order in
 * place. Add builds an entry in its slot's storage, sets the four positions and links the
 * endpoints; Resort restores the order once positions have changed, and Remove takes the endpoints
 * out again. A node reaches the head of its own list through mRoot, so linking and unlinking need
 * not know the axis.
 */
#include "physics/rb_grid.h"

#include <initializer_list>
#include <new>

namespace
{
// Raw storage: an entry exists only between the placement new in Add and the destructor call in
// Remove, and its memory is never freed.
alignas(RBGrid) unsigned char gPool[RBGrid::kPoolSize * sizeof(RBGrid)];
} // namespace

// The node must be in a list: without an mHead it is taken for the first node, and the list's head
// is overwritten with its mTail.
template <typename T> void SAP::Grid<T>::Node::Unlink()
{
    if (mHead != nullptr)
        mHead->mTail = mTail;
    else
        *mRoot = mTail;
    if (mTail != nullptr)
        mTail->mHead = mHead;
    mHead = nullptr;
    mTail = nullptr;
}

template <typename T> void SAP::Grid<T>::Node::InsertBefore(Node *other)
{
    mTail = other;
    mHead = other->mHead;
    if (mHead != nullptr)
        mHead->mTail = this;
    else
        *mRoot = this;
    other->mHead = this;
}

template <typename T> void SAP::Grid<T>::Node::InsertAfter(Node *other)
{
    mHead = other;
    mTail = other->mTail;
    if (mTail != nullptr)
        mTail->mHead = this;
    other->mTail = this;
}

// After the last node of smaller position, or at the head: a new node goes before equal ones.
template <typename T> void SAP::Grid<T>::Node::Link()
{
    Node *last = nullptr;
    for (Node *n = *mRoot; n != nullptr && n->mPosition < mPosition; n = n->mTail)
        last = n;
    if (last != nullptr)
        InsertAfter(last);
    else
    {
        mHead = nullptr;
        mTail = *mRoot;
        if (mTail != nullptr)
            mTail->mHead = this;
        *mRoot = this;
    }
}

// Each node, visited in list order, moves before the farthest run of neighbours whose last key is
// greater than its position, else after the farthest run whose key is smaller. Equal keys stay.
template <typename T> void SAP::Grid<T>::Resort(Node **root)
{
    Node *next = nullptr;
    for (Node *n = *root; n != nullptr; n = next)
    {
        // Read before any move, because relinking n changes its mTail.
        next = n->mTail;
        n->mSort = n->mPosition;
        Node *farthest = nullptr;
        // Nodes on this side were already visited, so their keys are current. With positions 1, 5,
        // 3 the 3 passes the 5, stops at the 1 and is linked before the 5.
        for (Node *h = n->mHead; h != nullptr && h->mSort > n->mPosition; h = h->mHead)
            farthest = h;
        if (farthest != nullptr)
        {
            n->Unlink();
            n->InsertBefore(farthest);
            continue;
        }
        for (Node *t = n->mTail; t != nullptr && t->mSort < n->mPosition; t = t->mTail)
            farthest = t;
        if (farthest != nullptr)
        {
            n->Unlink();
            n->InsertAfter(farthest);
        }
    }
}

template struct SAP::Grid<RigidBody>;

RBGrid *RBGrid::Add(unsigned int slot, RigidBody &body, const UMath::Vector3 &position, float radius)
{
    if (slot >= kPoolSize)
        return nullptr;
    RBGrid *grid = new (gPool + slot * sizeof(RBGrid)) RBGrid;
    grid->mOwner = &body;
    Axis *axes[2] = {&grid->mX, &grid->mZ};
    Node **roots[2] = {&mRootX, &mRootZ};
    for (int i = 0; i < 2; ++i)
    {
        axes[i]->mGrid = grid;
        for (Node *n : {&axes[i]->mMin, &axes[i]->mMax})
        {
            n->mHead = nullptr;
            n->mTail = nullptr;
            n->mAxis = axes[i];
            n->mRoot = roots[i];
        }
    }
    grid->Set(position, radius);
    for (Node *n : {&grid->mX.mMin, &grid->mX.mMax, &grid->mZ.mMin, &grid->mZ.mMax})
    {
        // Gives Resort a valid key to compare; the positions must be set by now, since Link orders
        // by them.
        n->mSort = n->mPosition;
        n->Link();
    }
    return grid;
}

void RBGrid::Remove(RBGrid *grid)
{
    if (grid == nullptr)
        return;
    grid->mX.mMin.Unlink();
    grid->mX.mMax.Unlink();
    grid->mZ.mMin.Unlink();
    grid->mZ.mMax.Unlink();
    grid->~RBGrid();
}

void RBGrid::Resort()
{
    SAP::Grid<RigidBody>::Resort(&mRootX);
    SAP::Grid<RigidBody>::Resort(&mRootZ);
}
