#pragma once
#include "base/utl_com.h"
#include "input/shift_potential.h"

// Any int is a gear value: callers pass out-of-range gears (-1, past the top) to be refused.
enum GearID : int
{
    G_REVERSE = 0,
    G_NEUTRAL = 1,
    G_FIRST = 2,
    G_SECOND = 3,
    G_THIRD = 4,
    G_FOURTH = 5,
    G_FIFTH = 6,
    G_SIXTH = 7,
    G_SEVENTH = 8,
    G_EIGHTH = 9,
};

enum ShiftStatus
{
    SHIFT_STATUS_NONE = 0,
    SHIFT_STATUS_NORMAL = 1,
    SHIFT_STATUS_GOOD = 2,
    SHIFT_STATUS_PERFECT = 3,
    SHIFT_STATUS_MISSED = 4,
};


// The gearbox of a vehicle: gear, shifting, speedometer (m/s) and the torque delivered to the
// driven wheels (N m).
class ITransmission : public UTL::COM::IUnknown
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit ITransmission(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}
    ~ITransmission() override {}

    virtual GearID GetGear() const = 0;
    virtual GearID GetTopGear() const = 0;
    virtual bool Shift(GearID gear) = 0;
    virtual bool IsGearChanging() const = 0;
    virtual bool IsReversing() const = 0;
    virtual float GetSpeedometer() const = 0;
    virtual float GetMaxSpeedometer() const = 0;
    virtual float GetDriveTorque() const = 0;
    virtual float GetShiftPoint(GearID from, GearID to) const = 0;
    virtual ShiftStatus GetShiftStatus() const = 0;
    virtual ShiftPotential GetShiftPotential() const = 0;
};
