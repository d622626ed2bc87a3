#pragma once
// Fixtures of the vehicle-body, tractor and explosion tests. While the process runs, the
// prototypes "BTSuspension", "BTInput" and "BTDraw" create behaviours whose wheels on the ground,
// controls and model handle a test sets. BodyCar is a vehicle-fixture test car with a chosen
// rigid-body prototype and these three; PlayerDriver makes a car the player's.
#include "physics/behavior.h"
#include "physics/pvehicle.h"
#include "physics/vehicle_fixture.h"
#include "sim/sim_fakes.h"
#include "sim/sim_surface.h"
#include "sim/sim_test_objects.h"
#include "vehicle/iinput.h"
#include "vehicle/input_controls.h"
#include "vehicle/irenderable.h"
#include "vehicle/isuspension.h"

#include <cstdlib>

namespace bodytest
{
class BTSuspension : public Behavior, public ISuspension
{
  public:
    explicit BTSuspension(const BehaviorParams &params) : Behavior(params, 0), ISuspension(params.fowner) {}
    void Reset() override {}

    unsigned int GetNumWheels() const override { return mWheels; }
    int GetNumWheelsOnGround() const override { return mOnGround; }
    bool IsWheelOnGround(unsigned int wheel) const override { return static_cast<int>(wheel) < mOnGround; }

    float GetWheelTraction(unsigned int) const override { std::abort(); }
    const UMath::Vector3 &GetWheelPos(unsigned int) const override { std::abort(); }
    const UMath::Vector3 &GetWheelLocalPos(unsigned int) const override { std::abort(); }
    UMath::Vector3 GetWheelCenterPos(unsigned int) const override { std::abort(); }
    float GetWheelLoad(unsigned int) const override { std::abort(); }
    void ApplyVehicleEntryForces(bool, const UMath::Vector3 &, bool) override { std::abort(); }
    float GetWheelRoadHeight(unsigned int) const override { std::abort(); }
    float GetCompression(unsigned int) const override { std::abort(); }
    float GuessCompression(unsigned int, float) const override { std::abort(); }
    float GetWheelSlip(unsigned int) const override { std::abort(); }
    float GetToleratedSlip(unsigned int) const override { std::abort(); }
    float GetWheelSkid(unsigned int) const override { std::abort(); }
    float GetWheelSlipAngle(unsigned int) const override { std::abort(); }
    const UMath::Vector4 &GetWheelRoadNormal(unsigned int) const override { std::abort(); }
    // Off the collision data, as a body test's world has no road surfaces.
    const SimSurface &GetWheelRoadSurface(unsigned int) const override { return SimSurface::kNull; }
    const UMath::Vector3 &GetWheelVelocity(unsigned int) const override { std::abort(); }
    float GetWheelAngularVelocity(int) const override { std::abort(); }
    void SetWheelAngularVelocity(int, float) override { std::abort(); }
    float GetWheelSteer(unsigned int) const override { std::abort(); }
    float CalculateUndersteerFactor() const override { std::abort(); }
    float CalculateOversteerFactor() const override { std::abort(); }
    float GetRideHeight(unsigned int) const override { std::abort(); }
    float GetWheelRadius(unsigned int) const override { std::abort(); }
    float GetMaxSteering() const override { std::abort(); }
    void MatchSpeed(float) override {}
    float GetRenderMotion() const override { std::abort(); }

    unsigned int mWheels = 4;
    int mOnGround = 4;
};

class BTInput : public Behavior, public simtest::FakeIInput
{
  public:
    explicit BTInput(const BehaviorParams &params) : Behavior(params, 0), simtest::FakeIInput(params.fowner) {}
    void Reset() override {}
    void ClearInput() override { mControls = InputControls{}; }
    const InputControls &GetControls() const override { return mControls; }
    bool GetControlHandBrake() const override { return mControls.fHandBrake > 0.0f; }
    void SetControlBrake(float brake) override { mControls.fBrake = brake; }
    void SetControlHandBrake(float handBrake) override { mControls.fHandBrake = handBrake; }

    InputControls mControls{};
};

class BTDraw : public Behavior, public IRenderable
{
  public:
    explicit BTDraw(const BehaviorParams &params) : Behavior(params, 0), IRenderable(params.fowner) {}
    void Reset() override {}
    bool InView() const override { return true; }
    bool IsRenderable() const override { return true; }
    HMODEL__ *GetModelHandle() const override { return mModel; }
    IModel *GetModel() override { return nullptr; }
    const IModel *GetModel() const override { return nullptr; }
    float DistanceToView() const override { return 0.0f; }

    HMODEL__ *mModel = nullptr;
};

// The vehicle-fixture test car with this rigid body, BTSuspension, BTInput and BTDraw, no gravity
// and a mass in kg.
testsupport::CarDesc BodyCar(const std::string &name, const char *rigidBody, float mass = 1400.0f);

// An entity that makes the car it drives the player's; Kill it when done.
class PlayerDriver : public simtest::TestEntity, public simtest::FakeIPlayer
{
  public:
    PlayerDriver() : simtest::TestEntity(1), simtest::FakeIPlayer(this) {}
};

template <typename T>
T *Mechanic(const PVehicle *vehicle, const Attrib::StringKey &mechanic)
{
    return dynamic_cast<T *>(vehicle->FindBehavior(MechanicKey(mechanic)));
}
} // namespace bodytest
