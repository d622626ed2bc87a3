/*
 * Declares the callback through which a simulated object is handed an explosion's normal, point,
 * time step and source, and registers it on the owner for lookup by handle.
 */
#pragma once
#include "base/utl_com.h"

class IExplosion;

namespace UMath
{
struct Vector3;
}

// An object that reacts when an explosion reaches it.
class IExplodeable : public UTL::COM::IUnknown
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit IExplodeable(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}
    ~IExplodeable() override {}

    virtual bool OnExplosion(const UMath::Vector3 &normal, const UMath::Vector3 &point, float dT,
                             IExplosion *explosion) = 0;
};
