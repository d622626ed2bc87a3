/*
 * Abstract interface through which other code shocks, destroys, resets and queries a vehicle's
 * damage without knowing the class that implements it.
 */
#pragma once
#include "base/utl_com.h"

namespace DamageZone
{
// Declared but not defined here: GetZoneDamage returns a reference, so code that reads the zones
// must include the definition.
struct Info;
}

// Damage of a vehicle: shock, health (0 to 1), destruction and damage per zone.
class IDamageable : public UTL::COM::IUnknown
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit IDamageable(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}
    ~IDamageable() override {}

    virtual void SetInShock(float amount) = 0;
    virtual void SetShockForce(float force) = 0;
    virtual float InShock() const = 0;
    virtual void ResetDamage() = 0;
    virtual float GetHealth() const = 0;
    virtual bool IsDestroyed() const = 0;
    virtual void Destroy() = 0;
    virtual const DamageZone::Info &GetZoneDamage() const = 0;
};
