#pragma once
// Racers in a loaded world, for the suspension tests and benchmarks. RacerWorld is a running
// simulation with the cars, their bounds and car information, road surfaces with grip, and the
// racer scenery: flat "asphalt" over x and z -40..40 at y 0, and a 10 % "asphalt" slope beyond it
// (x -10..10, z 40..120, rising from y 0 at z 40). The test prototypes "RacerTestInput" (the
// controls a test sets) and "RacerTestDrive" (a gearbox giving a scripted drive torque) stand in
// for the driver and the engine. Racers are created as traffic-class vehicles, so that every
// mechanic comes from the car's attributes; RacerWorld destroys every vehicle it leaves.
//
//   racertest::RacerWorld world({racertest::TestRacer("racer")});
//   PVehicle *car = world.Create("racer", {0.0f, 1.2f, 0.0f});
//   racertest::Input(car)->controls.fBrake = 1.0f;
//   world.Step(120);
#include "physics/behavior.h"
#include "physics/pvehicle.h"
#include "physics/rigid_body_world_fixture.h"
#include "physics/vehicle_fixture.h"
#include "support/car_writer.h"
#include "vehicle/iinput.h"
#include "vehicle/input_controls.h"
#include "vehicle/itransmission.h"
#include "vehicle/suspension_racer.h"

#include <memory>
#include <string>
#include <vector>

class IRigidBody;

namespace racertest
{
// Holds the controls; a test writes them directly.
class TestInput : public Behavior, public IInput
{
  public:
    explicit TestInput(const BehaviorParams &params);
    void Reset() override {}

    void ClearInput() override { controls = InputControls{}; }
    const InputControls &GetControls() const override { return controls; }
    bool GetControlHandBrake() const override { return controls.fHandBrake > 0.0f; }
    bool GetControlActionButton() const override { return controls.fActionButton; }
    void SetControlSteering(float steering) override { controls.fSteering = steering; }
    void SetControlGas(float gas) override { controls.fGas = gas; }
    void SetControlBrake(float brake) override { controls.fBrake = brake; }
    void SetControlNOS(bool nos) override { controls.fNOS = nos; }
    void SetControlHandBrake(float handBrake) override { controls.fHandBrake = handBrake; }
    void SetControlActionButton(bool pressed) override { controls.fActionButton = pressed; }
    void SetControlSteeringVertical(float steering) override { controls.fSteeringVertical = steering; }
    void SetControlBanking(float banking) override { controls.fBanking = banking; }
    float GetControlBanking() const override { return controls.fBanking; }
    bool IsLookBackButtonPressed() const override { return false; }
    bool IsPullBackButtonPressed() const override { return false; }
    bool IsAutomaticShift() const override { return true; }

    InputControls controls{};
};

// A gearbox whose drive torque and gear the test sets.
class TestDrive : public Behavior, public ITransmission
{
  public:
    explicit TestDrive(const BehaviorParams &params);
    void Reset() override {}

    GearID GetGear() const override { return gear; }
    GearID GetTopGear() const override { return G_SIXTH; }
    bool Shift(GearID to) override
    {
        gear = to;
        return true;
    }
    bool IsGearChanging() const override { return false; }
    bool IsReversing() const override { return gear == G_REVERSE; }
    float GetSpeedometer() const override { return 0.0f; }
    float GetMaxSpeedometer() const override { return 70.0f; }
    float GetDriveTorque() const override { return torque; }
    float GetShiftPoint(GearID, GearID) const override { return 0.0f; }
    ShiftStatus GetShiftStatus() const override { return SHIFT_STATUS_NONE; }
    ShiftPotential GetShiftPotential() const override { return SHIFT_POTENTIAL_NONE; }

    float torque = 0.0f; // N m at the driven wheels
    GearID gear = G_FIRST;
};

// Road surfaces that grip fully ("null", "unknown" and "asphalt": every grip and friction 1, no
// stick), as an extra for a vault.
testsupport::SimHarness::Extra Surfaces();

// RacerCar with RIGIDBODY "RigidBody", INPUT "RacerTestInput", ENGINE "RacerTestDrive",
// SUSPENSION "SuspensionRacer" and no other behaviour.
testsupport::CarDesc TestRacer(const std::string &name);

// The vehicle's behaviours (null when it has none of that kind).
SuspensionRacer *Suspension(const PVehicle *vehicle);
TestInput *Input(const PVehicle *vehicle);
TestDrive *Drive(const PVehicle *vehicle);
IRigidBody *Body(const PVehicle *vehicle);

class RacerWorld
{
  public:
    // more: further collections beside the cars and surfaces.
    explicit RacerWorld(const std::vector<testsupport::CarDesc> &cars, const testsupport::SimHarness::Extra &more = {});
    ~RacerWorld();
    RacerWorld(const RacerWorld &) = delete;
    RacerWorld &operator=(const RacerWorld &) = delete;

    bool IsReady() const { return mVehicles.IsReady() && mScenery->IsLoaded(); }
    // A traffic-class vehicle at position facing forward; null when refused.
    PVehicle *Create(const char *car, const UMath::Vector3 &position,
                     const UMath::Vector3 &forward = UMath::Vector3{0.0f, 0.0f, 1.0f});
    void Step(int steps = 1) { mVehicles.Sim().Step(steps); }
    void Clear() { mVehicles.Clear(); }

  private:
    vehtest::VehicleWorld mVehicles;
    std::unique_ptr<rbtest::LoadedWorld> mScenery;
};
} // namespace racertest
