#pragma once
#include "base/utl_com.h"
#include "base/utl_limits.h"
#include "base/utl_listable.h"

namespace UMath
{
struct Matrix4;
}

// A prop that can be picked up and placed again (road-block props, spike strips); its instances are
// counted.
class IPlaceableScenery : public UTL::COM::IUnknown, public UTL::Collections::Countable<IPlaceableScenery>
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit IPlaceableScenery(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}
    ~IPlaceableScenery() override {}

    // A new prop of that name and "smackable" attribute collection, or null when none may be made.
    static IPlaceableScenery *CreateInstance(const char *name, unsigned int attributeKey);

    virtual void PickUp() = 0;
    virtual bool Place(const UMath::Matrix4 &transform, bool snapToGround) = 0;
    virtual void Destroy() = 0;
};
