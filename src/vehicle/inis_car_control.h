/*
 * Abstract interface through which a cut-scene takes over a car: it sets burnout, brake locks,
 * steering, placement and animated body motion, reads burnout and that motion back, and has
 * RestoreState to call.
 */
#pragma once
#include "base/utl_com.h"

namespace UMath
{
// A declaration is enough because SetNISPosition takes the matrix by reference; implementers need
// the full definition.
struct Matrix4;
}

// Control of a car by a cut-scene: burnout, brakes, steering, its path and animated pitch, roll and
// shake.
class INISCarControl : public UTL::COM::IUnknown
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit INISCarControl(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}
    ~INISCarControl() override {}

    virtual float GetBurnout() const = 0;
    virtual void SetBurnout(float speed) = 0;
    virtual void SetBrakeLock(bool front, bool rear) = 0;
    virtual void SetConstraintAngle(float degrees) = 0;
    virtual void SetSteering(float turns, float blendWeight) = 0;
    virtual bool SetNISPosition(const UMath::Matrix4 &transform, bool teleport, float dT) = 0;
    virtual void RestoreState() = 0;
    virtual void SetAnimPitch(float height, float length) = 0;
    virtual void SetAnimRoll(float height, float length) = 0;
    virtual void SetAnimShake(float height, float cycleRate, float ramp, float length) = 0;
    virtual float GetAnimPitch() const = 0;
    virtual float GetAnimRoll() const = 0;
    virtual float GetAnimShake() const = 0;
};
