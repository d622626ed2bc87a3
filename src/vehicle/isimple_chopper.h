/*
 * Declares an abstract interface through which a caller sets the wanted velocity and facing and
 * reads them back. The getters fill a vector that the caller supplies, and Vector3 is only forward
 * declared, so callers must include its definition.
 */
#pragma once
#include "base/utl_com.h"

namespace UMath
{
struct Vector3;
}

// The flight of a helicopter: desired velocity (m/s) and facing.
class ISimpleChopper : public UTL::COM::IUnknown
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit ISimpleChopper(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}
    ~ISimpleChopper() override {}

    virtual void SetDesiredVelocity(const UMath::Vector3 &velocity) = 0;
    virtual void GetDesiredVelocity(UMath::Vector3 &velocity) const = 0;
    virtual void MaxDeceleration(bool enable) = 0;
    virtual void SetDesiredFacingVector(const UMath::Vector3 &facing) = 0;
    virtual void GetDesiredFacingVector(UMath::Vector3 &facing) const = 0;
};
