/*
 * Declares an abstract interface for setting, testing and clearing a reset position and for asking
 * for the reset itself. Vector3 is only forward declared, so code that builds or reads one needs
 * its full definition.
 */
#pragma once
#include "base/utl_com.h"

namespace UMath
{
struct Vector3;
}

// Puts a car back on the road.
class IResetable : public UTL::COM::IUnknown
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit IResetable(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}
    ~IResetable() override {}

    virtual bool HasResetPosition() = 0;
    virtual bool ResetVehicle(bool manual) = 0;
    virtual void SetResetPosition(const UMath::Vector3 &position, const UMath::Vector3 &direction) = 0;
    virtual void ClearResetPosition() = 0;
};
