#pragma once
#include "base/utl_com.h"

namespace VehicleFX
{
// Light bits (LIGHT_LHEAD 1, ... LIGHT_COPS 0x7000); the vehicle effects define them.
enum ID : unsigned int;
} // namespace VehicleFX

// Damage to a vehicle's lights.
class IDamageableVehicle : public UTL::COM::IUnknown
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit IDamageableVehicle(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}
    ~IDamageableVehicle() override {}

    virtual bool IsLightDamaged(VehicleFX::ID light) const = 0;
    virtual void DamageLight(VehicleFX::ID light, bool damaged) = 0;
};
