#pragma once
// Sim::Attachments: the attachment list of one object (its owner): the IAttachable interfaces of
// the objects linked to it, in attachment order. Links are symmetric: attaching B to A's list puts
// A in B's list too, and both sides hear of it (OnAttached, B first); detaching undoes both sides.
// Interfaces compare by their component object. List nodes come from the small-object allocator.
// Main thread only.
#include "base/utl_com.h"

class IAttachable;

namespace Sim
{
class Attachments
{
  public:
    explicit Attachments(IAttachable *owner);
    // Detaches everything first.
    virtual ~Attachments();
    Attachments(const Attachments &) = delete;
    Attachments &operator=(const Attachments &) = delete;

    static void *operator new(std::size_t size);
    static void operator delete(void *attachments, std::size_t size);

    // False for the owner itself, an object without IAttachable, or one already attached.
    bool Attach(UTL::COM::IUnknown *other);
    // False when other is not attached.
    bool Detach(UTL::COM::IUnknown *other);
    bool IsAttached(const UTL::COM::IUnknown *other) const;
    void DetachAll();

    unsigned int Count() const;
    // The attached interface at position index in attachment order, or null.
    IAttachable *At(unsigned int index) const;
    IAttachable *GetOwner() const { return mOwner; }

  private:
    struct Node
    {
        Node *mNext;
        Node *mPrev;
        IAttachable *mElement;
    };

    Node *Find(const UTL::COM::IUnknown *other) const;
    void Append(IAttachable *element);
    void Unlink(Node *node);

    Node *mList; // sentinel of the circular list
    IAttachable *mOwner;
};
} // namespace Sim
