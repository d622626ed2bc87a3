/*
 * Abstract interface for blowing, sabotaging and repairing a vehicle's engine, and for asking
 * whether it is blown or sabotaged.
 */
#pragma once
#include "base/utl_com.h"

// A blown or sabotaged engine.
class IEngineDamage : public UTL::COM::IUnknown
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit IEngineDamage(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}
    ~IEngineDamage() override {}

    virtual bool IsBlown() const = 0;
    virtual void Blow() = 0;
    virtual void Sabotage(float time) = 0;
    virtual bool IsSabotaged() const = 0;
    virtual void Repair() = 0;
};
