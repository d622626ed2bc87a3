/*
 * Abstract interface between whoever drives a vehicle and the behaviours that obey: drivers write
 * through the setters, and readers take the whole record from GetControls.
 */
#pragma once
#include "base/utl_com.h"

struct InputControls;

// The controls of a vehicle as its driver (player, AI or cut-scene) sets them; axes 0 to 1,
// steering -1 to 1.
class IInput : public UTL::COM::IUnknown
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit IInput(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}
    ~IInput() override {}

    virtual void ClearInput() = 0;
    // PInput returns its own record by reference, so a reference kept by a reader shows later
    // writes.
    virtual const InputControls &GetControls() const = 0;
    virtual bool GetControlHandBrake() const = 0;
    virtual bool GetControlActionButton() const = 0;
    // PInput stores these values unclamped, so the caller must keep each axis in range.
    virtual void SetControlSteering(float steering) = 0;
    virtual void SetControlGas(float gas) = 0;
    virtual void SetControlBrake(float brake) = 0;
    virtual void SetControlNOS(bool nos) = 0;
    virtual void SetControlHandBrake(float handBrake) = 0;
    virtual void SetControlActionButton(bool pressed) = 0;
    virtual void SetControlSteeringVertical(float steering) = 0;
    virtual void SetControlBanking(float banking) = 0;
    virtual float GetControlBanking() const = 0;
    virtual bool IsLookBackButtonPressed() const = 0;
    virtual bool IsPullBackButtonPressed() const = 0;
    virtual bool IsAutomaticShift() const = 0;
};
