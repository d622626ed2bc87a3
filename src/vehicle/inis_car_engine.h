/*
 * Abstract interface through which a cut-scene switches an engine's neutral revving and its nitro
 * on or off, with RestoreState to call.
 */
#pragma once
#include "base/utl_com.h"

// Control of a car's engine by a cut-scene.
class INISCarEngine : public UTL::COM::IUnknown
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit INISCarEngine(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}
    ~INISCarEngine() override {}

    virtual void SetNeutralRev(bool on, float rpm, float speed) = 0;
    virtual void RestoreState() = 0;
    virtual void SetNitro(bool on) = 0;
};
