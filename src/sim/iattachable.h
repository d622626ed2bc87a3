#pragma once
#include "base/utl_com.h"

namespace Sim
{
class Attachments;
}

// Two-way attachment between simulation objects: attaching A to B tells both, detaching undoes it.
class IAttachable : public UTL::COM::IUnknown
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit IAttachable(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}
    ~IAttachable() override {}

    virtual bool Attach(UTL::COM::IUnknown *object) = 0;
    virtual bool Detach(UTL::COM::IUnknown *object) = 0;
    virtual bool IsAttached(const UTL::COM::IUnknown *object) const = 0;
    virtual void OnAttached(IAttachable *other) = 0;
    virtual void OnDetached(IAttachable *other) = 0;
    virtual Sim::Attachments *GetAttachments() const = 0;
};
