/*
 * Declares an abstract interface that gives other code per-wheel readings and a few whole-chassis
 * ones, along with calls that act on the chassis: entry forces, wheel spin and speed matching.
 * Almost all readings are const and take a wheel number, so callers loop over the wheels
 * themselves. The constructor passes the owner and this interface's handle to the COM base.
 */
#pragma once
#include "base/utl_com.h"

// Declarations are enough here because these types appear only in signatures; a caller that uses
// the returned values needs the full definitions.
class SimSurface;

namespace UMath
{
struct Vector3;
struct Vector4;
} // namespace UMath

// The chassis of a vehicle as others read it: per-wheel contact, load, slip and steering, and the
// ride height. Wheels are numbered 0 to 3; units are metres, radians and seconds.
class ISuspension : public UTL::COM::IUnknown
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit ISuspension(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}
    ~ISuspension() override {}

    virtual float GetWheelTraction(unsigned int wheel) const = 0;
    virtual unsigned int GetNumWheels() const = 0;
    // The reference points to storage held elsewhere, so copy the vector if it must outlive that
    // storage or stay unchanged.
    virtual const UMath::Vector3 &GetWheelPos(unsigned int wheel) const = 0;
    virtual const UMath::Vector3 &GetWheelLocalPos(unsigned int wheel) const = 0;
    // Returned by value, unlike the two positions above, so the caller owns the result.
    virtual UMath::Vector3 GetWheelCenterPos(unsigned int wheel) const = 0;
    virtual float GetWheelLoad(unsigned int wheel) const = 0;
    virtual void ApplyVehicleEntryForces(bool enteringCar, const UMath::Vector3 &position, bool callDoTorque) = 0;
    virtual float GetWheelRoadHeight(unsigned int wheel) const = 0;
    virtual bool IsWheelOnGround(unsigned int wheel) const = 0;
    virtual float GetCompression(unsigned int wheel) const = 0;
    virtual float GuessCompression(unsigned int wheel, float downForce) const = 0;
    virtual float GetWheelSlip(unsigned int wheel) const = 0;
    virtual float GetToleratedSlip(unsigned int wheel) const = 0;
    virtual float GetWheelSkid(unsigned int wheel) const = 0;
    virtual float GetWheelSlipAngle(unsigned int wheel) const = 0;
    virtual const UMath::Vector4 &GetWheelRoadNormal(unsigned int wheel) const = 0;
    virtual const SimSurface &GetWheelRoadSurface(unsigned int wheel) const = 0;
    virtual const UMath::Vector3 &GetWheelVelocity(unsigned int wheel) const = 0;
    virtual int GetNumWheelsOnGround() const = 0;
    // The wheel number is signed here and in the setter below, but unsigned in the other calls.
    virtual float GetWheelAngularVelocity(int wheel) const = 0;
    virtual void SetWheelAngularVelocity(int wheel, float velocity) = 0;
    virtual float GetWheelSteer(unsigned int wheel) const = 0;
    virtual float CalculateUndersteerFactor() const = 0;
    virtual float CalculateOversteerFactor() const = 0;
    virtual float GetRideHeight(unsigned int wheel) const = 0;
    virtual float GetWheelRadius(unsigned int wheel) const = 0;
    virtual float GetMaxSteering() const = 0;
    virtual void MatchSpeed(float speed) = 0;
    virtual float GetRenderMotion() const = 0;
};
