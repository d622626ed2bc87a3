#pragma once
#include "base/utl_com.h"
#include "base/utl_limits.h"
#include "base/utl_listable.h"

struct HCAUSE__;
struct HSIMABLE__;

namespace UMath
{
struct Vector3;
}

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
    virtual float GetExpansionSpeed() const = 0;
    virtual float GetMaximumRadius() const = 0;
    virtual float GetRadius() const = 0;
    virtual HCAUSE__ *GetCausality() const = 0;
    virtual float GetCausalityTime() const = 0;
    virtual bool HasDamage() const = 0;
    virtual unsigned int GetTargets() const = 0;
    virtual HSIMABLE__ *GetSource() const = 0;
};
