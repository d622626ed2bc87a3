/*
 * Fills in the suspension interface with calls to std::abort, which ends the whole process without
 * unwinding, so later tests in the same process do not run either.
 */
#pragma once
// A suspension whose every query stops the test: a test derives from it and overrides only what
// the code under test should read, so an unexpected read shows as an abort, not a made-up value.
#include "vehicle/isuspension.h"

#include <cstdlib>

namespace testsupport
{
class AbortingSuspension : public ISuspension
{
  public:
    explicit AbortingSuspension(UTL::COM::Object *owner) : ISuspension(owner) {}
    // A loop bounded by this count stops here before it reads a wheel, so a test of such code
    // overrides this as well as the wheel getters.
    unsigned int GetNumWheels() const override { std::abort(); }
    bool IsWheelOnGround(unsigned int) const override { std::abort(); }
    const SimSurface &GetWheelRoadSurface(unsigned int) const override { std::abort(); }
    float GetWheelSlip(unsigned int) const override { std::abort(); }
    float GetWheelSkid(unsigned int) const override { std::abort(); }
    float GetWheelTraction(unsigned int) const override { std::abort(); }
    // An override has to return a reference to something that outlives the call, such as a member
    // of the test's class.
    const UMath::Vector3 &GetWheelPos(unsigned int) const override { std::abort(); }
    const UMath::Vector3 &GetWheelLocalPos(unsigned int) const override { std::abort(); }
    UMath::Vector3 GetWheelCenterPos(unsigned int) const override { std::abort(); }
    float GetWheelLoad(unsigned int) const override { std::abort(); }
    // Calls that change the suspension abort too, so an unexpected write is noticed like an
    // unexpected read.
    void ApplyVehicleEntryForces(bool, const UMath::Vector3 &, bool) override { std::abort(); }
    float GetWheelRoadHeight(unsigned int) const override { std::abort(); }
    float GetCompression(unsigned int) const override { std::abort(); }
    float GuessCompression(unsigned int, float) const override { std::abort(); }
    float GetToleratedSlip(unsigned int) const override { std::abort(); }
    float GetWheelSlipAngle(unsigned int) const override { std::abort(); }
    const UMath::Vector4 &GetWheelRoadNormal(unsigned int) const override { std::abort(); }
    const UMath::Vector3 &GetWheelVelocity(unsigned int) const override { std::abort(); }
    int GetNumWheelsOnGround() const override { std::abort(); }
    // Takes int where the other wheel getters take unsigned int. A test's version with the wrong
    // type would only hide this one, and calls through ISuspension would still abort; writing
    // override there makes the compiler catch it.
    float GetWheelAngularVelocity(int) const override { std::abort(); }
    void SetWheelAngularVelocity(int, float) override { std::abort(); }
    float GetWheelSteer(unsigned int) const override { std::abort(); }
    float CalculateUndersteerFactor() const override { std::abort(); }
    float CalculateOversteerFactor() const override { std::abort(); }
    float GetRideHeight(unsigned int) const override { std::abort(); }
    float GetWheelRadius(unsigned int) const override { std::abort(); }
    float GetMaxSteering() const override { std::abort(); }
    void MatchSpeed(float) override { std::abort(); }
    float GetRenderMotion() const override { std::abort(); }
};
} // namespace testsupport
