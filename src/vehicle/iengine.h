/*
 * Abstract interface that lets other code read a vehicle's engine speed, power and nitrous, and
 * match its speed, whatever engine class stands behind it; EngineTraffic is one such class.
 */
#pragma once
#include "base/utl_com.h"

// The engine of a vehicle: engine speed (rpm), nitrous (capacity 0 to 1) and power (horsepower).
class IEngine : public UTL::COM::IUnknown
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit IEngine(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}
    ~IEngine() override {}

    virtual float GetRPM() const = 0;
    virtual float GetRedline() const = 0;
    virtual float GetMaxRPM() const = 0;
    virtual float GetMinRPM() const = 0;
    virtual float GetPeakTorqueRPM() const = 0;
    virtual void MatchSpeed(float speed) = 0;
    virtual float GetNOSCapacity() const = 0;
    virtual bool IsNOSEngaged() const = 0;
    virtual float GetNOSFlowRate() const = 0;
    // The neutral value is 1, not 0: EngineTraffic, which has no nitrous, returns 1 here and 0 for
    // capacity and flow rate.
    virtual float GetNOSBoost() const = 0;
    virtual bool HasNOS() const = 0;
    virtual void ChargeNOS(float amount) = 0;
    virtual float GetMaxHorsePower() const = 0;
    virtual float GetMinHorsePower() const = 0;
    virtual float GetHorsePower() const = 0;
};
