#include "ai/ai_avoidable.h"

#include "base/umath.h"

#include <algorithm>

AvoidableList AIAvoidable::mAll;

namespace
{
typedef SAP::Node<AIAvoidable> AvoidNode;

// [a0, a1] and [b0, b1] overlap; touching ends count.
bool Overlaps(float a0, float a1, float b0, float b1)
{
    return (a0 <= b0 && b0 <= a1) || (a0 <= b1 && b1 <= a1) || (b0 < a0 && b1 > a1);
}
} // namespace

AIAvoidable::AIAvoidable(UTL::COM::IUnknown *owner) : mGridNode(nullptr), mUnk(owner)
{
    mAll.push_back(this);
}

AIAvoidable::~AIAvoidable()
{
    for (AIAvoidable *other : mNeighbors)
        other->RemoveNeighbor(this);
    mNeighbors.clear();
    mAll.remove(this);
    delete mGridNode;
    mGridNode = nullptr;
}

void AIAvoidable::RemoveNeighbor(AIAvoidable *other)
{
    mNeighbors.remove(other);
}

void AIAvoidable::OnOverLap(AIAvoidable &a, AIAvoidable &b, float)
{
    a.mNeighbors.push_back(&b);
    b.mNeighbors.push_back(&a);
}

void AIAvoidable::Place(int &overlapX, int &overlapZ)
{
    UMath::Vector3 position = {0.0f, 0.0f, 0.0f};
    float sweep = 0.0f;
    bool takesPart = OnUpdateAvoidable(position, sweep);
    if (takesPart && mGridNode == nullptr)
    {
        mGridNode = new Grid(*this, position.x, position.z, sweep);
    }
    else if (takesPart)
    {
        mGridNode->Move(position.x, position.z, sweep);
        // Judged by the list order of the previous update.
        if (mGridNode->mX.ContainsNodes())
            ++overlapX;
        if (mGridNode->mZ.ContainsNodes())
            ++overlapZ;
    }
    else if (mGridNode != nullptr)
    {
        delete mGridNode;
        mGridNode = nullptr;
    }
    // Neighbours are found again from scratch; the other ends of these links are emptied in the
    // same pass, so no list keeps a one-sided entry.
    mNeighbors.clear();
}

void AIAvoidable::Sweep(AvoidNode *root, bool testOnX, float dT)
{
    for (AvoidNode *node = root; node != nullptr; node = node->GetTail())
    {
        if (!node->IsMin())
            continue;
        Grid &first = node->GetAxis().GetGrid();
        const SAP::Axis<AIAvoidable> &a = testOnX ? first.mX : first.mZ;
        const AvoidNode *end = &node->GetAxis().mMax;
        for (AvoidNode *n = node->GetTail(); n != nullptr && n != end; n = n->GetTail())
        {
            if (!n->IsMin())
                continue;
            Grid &second = n->GetAxis().GetGrid();
            const SAP::Axis<AIAvoidable> &b = testOnX ? second.mX : second.mZ;
            if (Overlaps(a.mMin.GetPosition(), a.mMax.GetPosition(), b.mMin.GetPosition(), b.mMax.GetPosition()))
                OnOverLap(first.GetOwner(), second.GetOwner(), dT);
        }
    }
}

void AIAvoidable::UpdateAllAvoidables(float dT)
{
    int overlapX = 0;
    int overlapZ = 0;
    for (AIAvoidable *avoidable : mAll)
        avoidable->Place(overlapX, overlapZ);
    AvoidNode::Sort(Grid::mRootX);
    AvoidNode::Sort(Grid::mRootZ);
    // Sweep along the axis on which fewer intervals held other ends; ties sweep z.
    if (overlapX < overlapZ)
        Sweep(Grid::mRootX, false, dT);
    else
        Sweep(Grid::mRootZ, true, dT);
}
