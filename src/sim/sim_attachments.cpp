/*
 * Keeps one side of each symmetric link in a circular list with a sentinel, and asks the other
 * object to keep its side. Attach and Detach change their own list first and then call the
 * partner, whose own call back finds the work done, so the mutual calls end. When the partner
 * refuses, the local change is undone and the owner is not told.
 */
#include "sim/sim_attachments.h"

#include "base/fastmem.h"
#include "sim/iattachable.h"

#include <new>

namespace Sim
{
namespace
{
// The interfaces' component objects: IAttachable and IUnknown share theirs.
const UTL::COM::IUnknown *AsUnknown(const IAttachable *attachable)
{
    return attachable;
}
} // namespace

void *Attachments::operator new(std::size_t size)
{
    return gFastMem.Alloc(static_cast<unsigned>(size), "Sim::Attachments");
}

void Attachments::operator delete(void *attachments, std::size_t size)
{
    gFastMem.Free(attachments, static_cast<unsigned>(size), "Sim::Attachments");
}

Attachments::Attachments(IAttachable *owner) : mList(nullptr), mOwner(owner)
{
    // The sentinel carries no element and links to itself when the list is empty, so Append and
    // Unlink need no case for an empty list or for either end.
    mList = new (gFastMem.Alloc(sizeof(Node), "Sim::Attachments")) Node{nullptr, nullptr, nullptr};
    mList->mNext = mList;
    mList->mPrev = mList;
}

Attachments::~Attachments()
{
    DetachAll();
    // A side that refused to detach leaves its node behind; it is freed with the list all the same.
    while (mList->mNext != mList)
        Unlink(mList->mNext);
    gFastMem.Free(mList, sizeof(Node), "Sim::Attachments");
}

Attachments::Node *Attachments::Find(const UTL::COM::IUnknown *other) const
{
    for (Node *node = mList->mNext; node != mList; node = node->mNext)
        if (UTL::COM::ComparePtr(AsUnknown(node->mElement), other))
            return node;
    return nullptr;
}

void Attachments::Append(IAttachable *element)
{
    // Linking just before the sentinel is linking at the end, which keeps attachment order.
    Node *node = new (gFastMem.Alloc(sizeof(Node), "Sim::Attachments")) Node{mList, mList->mPrev, element};
    mList->mPrev->mNext = node;
    mList->mPrev = node;
}

void Attachments::Unlink(Node *node)
{
    node->mPrev->mNext = node->mNext;
    node->mNext->mPrev = node->mPrev;
    gFastMem.Free(node, sizeof(Node), "Sim::Attachments");
}

bool Attachments::Attach(UTL::COM::IUnknown *other)
{
    if (other == nullptr || UTL::COM::ComparePtr(other, mOwner))
        return false;
    IAttachable *attachable = nullptr;
    if (!other->QueryInterface(&attachable) || Find(attachable) != nullptr)
        return false;
    // Must precede the call to the partner. With A attaching B, B.Attach(A) asks whether A already
    // has B; finding it, B does not call A again.
    Append(attachable);
    if (!attachable->IsAttached(mOwner) && !attachable->Attach(mOwner))
    {
        Unlink(Find(attachable));
        return false;
    }
    mOwner->OnAttached(attachable);
    return true;
}

bool Attachments::Detach(UTL::COM::IUnknown *other)
{
    if (other == nullptr)
        return false;
    IAttachable *attachable = nullptr;
    if (!other->QueryInterface(&attachable))
        return false;
    Node *node = Find(attachable);
    if (node == nullptr)
        return false;
    Unlink(node);
    if (attachable->IsAttached(mOwner) && !attachable->Detach(mOwner))
    {
        // The element returns at the end, not at its old place: A, B, C becomes B, C, A when A
        // refuses.
        Append(attachable);
        return false;
    }
    mOwner->OnDetached(attachable);
    return true;
}

bool Attachments::IsAttached(const UTL::COM::IUnknown *other) const
{
    return Find(other) != nullptr;
}

void Attachments::DetachAll()
{
    // A detach the other side refuses puts the element back at the end; one pass over what was
    // there keeps that from looping for ever.
    unsigned int remaining = Count();
    // The second test matters when a callback detaches further elements: the count may then
    // outlast the list, and the sentinel has no element to detach.
    while (remaining-- != 0 && mList->mNext != mList)
        Detach(mList->mNext->mElement);
}

unsigned int Attachments::Count() const
{
    unsigned int count = 0;
    for (Node *node = mList->mNext; node != mList; node = node->mNext)
        ++count;
    return count;
}

IAttachable *Attachments::At(unsigned int index) const
{
    for (Node *node = mList->mNext; node != mList; node = node->mNext)
        if (index-- == 0)
            return node->mElement;
    return nullptr;
}
} // namespace Sim
