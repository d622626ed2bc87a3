#pragma once
#include "base/utl_com.h"
#include "base/utl_limits.h"
#include "base/utl_listable.h"

struct HCAUSE__;
struct HMODEL__;

namespace UMath
{
struct Vector3;
}

// What an explosion affects (bits of IExplosion::GetTargets).
enum ExplosionTargets : unsigned int
{
    EXPLOSION_TARGET_SMACKABLES = 1,
    EXPLOSION_TARGET_VEHICLES = 2,
    EXPLOSION_TARGET_PLAYERS = 4,
};

// An explosion: an expanding sphere that damages and pushes what it reaches; at most 96 at once.
class IExplosion : public UTL::COM::IUnknown, public UTL::Collections::Listable<IExplosion, UTL::Limits::kExplosions>
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit IExplosion(UTL::COM::Object *owner)
        : UTL::COM::IUnknown(owner, _IHandle()), UTL::Collections::Listable<IExplosion, UTL::Limits::kExplosions>(this)
    {
    }
    ~IExplosion() override {}

    virtual const UMath::Vector3 &GetOrigin() const = 0;
    virtual float GetExpansionSpeed() const = 0; // m/s
    virtual float GetMaximumRadius() const = 0;  // m
    virtual float GetRadius() const = 0;         // m, now
    virtual HCAUSE__ *GetCausality() const = 0;
    virtual float GetCausalityTime() const = 0;
    virtual bool HasDamage() const = 0;
    virtual unsigned int GetTargets() const = 0; // ExplosionTargets bits
    virtual HMODEL__ *GetSource() const = 0;     // the model that caused it, or null
};
