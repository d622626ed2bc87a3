#pragma once
#include "base/utl_com.h"
#include "base/utl_limits.h"
#include "base/utl_listable.h"

struct SimCollisionMap;

// A simple rigid body (props, spike strips, debris): flags that choose what it collides with, and
// its row of the contact map; at most 96 at once.
class ISimpleBody : public UTL::COM::IUnknown,
                    public UTL::Collections::Listable<ISimpleBody, UTL::Limits::kSimpleBodies>
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit ISimpleBody(UTL::COM::Object *owner)
        : UTL::COM::IUnknown(owner, _IHandle()), UTL::Collections::Listable<ISimpleBody, UTL::Limits::kSimpleBodies>(
                                                     this)
    {
    }
    ~ISimpleBody() override {}

    virtual void ModifyFlags(unsigned int clear, unsigned int set) = 0;
    virtual bool CanCollideWithSRB() const = 0;
    virtual bool CanCollideWithRB() const = 0;
    virtual bool CanHitTrigger() const = 0;
    virtual const SimCollisionMap *GetCollisionMap() const = 0;
    virtual SimCollisionMap *GetCollisionMap() = 0;
};
