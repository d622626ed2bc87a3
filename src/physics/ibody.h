#pragma once
#include "base/utl_com.h"

namespace Attrib
{
class Instance;
}

namespace UMath
{
struct Matrix4;
struct Vector3;
} // namespace UMath

// A body's place and motion in the world, as the presented side reads it.
class IBody : public UTL::COM::IUnknown
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit IBody(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}
    ~IBody() override {}

    virtual void GetTransform(UMath::Matrix4 &transform) const = 0;
    virtual void GetLinearVelocity(UMath::Vector3 &velocity) const = 0;
    virtual void GetAngularVelocity(UMath::Vector3 &velocity) const = 0;
    virtual void GetDimension(UMath::Vector3 &dimension) const = 0;
    virtual const Attrib::Instance &GetAttributes() const = 0;
    virtual unsigned int GetWorldID() const = 0;
};
