/*
 * Steps a single vehicle through its simulation, effects and placement calls and checks what it
 * reports, with test classes in place of its suspension, engine and body. Prototypes tie these
 * classes to names, StepCar puts the names in the car's description, and the world builds the car
 * from that. A test then finds a test class through its interface, writes its plain fields, calls
 * a step such as OnTaskSimulate and reads the car's getters or the queued events. Two fixtures
 * share this setup: VehicleStepTest has ground from the start, while PlacementRetryTest begins
 * without it and loads it during the test. Field values take effect at the next step, so the order
 * of writes and steps matters.
 */
#include "physics/pvehicle.h"

#include "attrib/attrib_key.h"
#include "base/message.h"
#include "base/message_system.h"
#include "camera/camera_ai.h"
#include "gameplay/gmessages.h"
#include "main/event_queue.h"
#include "physics/iarticulated_vehicle.h"
#include "physics/irigidbody.h"
#include "physics/rigid_body_world_fixture.h"
#include "physics/vehicle_fixture.h"
#include "sim/sim_fakes.h"
#include "sim/sim_surface.h"
#include "sim/sim_test_objects.h"
#include "vehicle/iengine.h"
#include "vehicle/iinput.h"
#include "vehicle/irace_engine.h"
#include "vehicle/isuspension.h"
#include "vehicle/itransmission.h"
#include "vehicle/racer_fixture.h"
#include "support/event_queue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace
{
// Several tests count steps as time, so their numbers depend on this: 270 steps are 4.5 s and 120
// steps are 2 s.
constexpr float kDT = 1.0f / 60.0f;

// Four wheels whose contact, surfaces and geometry the test sets.
class StepSuspension : public Behavior, public ISuspension
{
  public:
    explicit StepSuspension(const BehaviorParams &params) : Behavior(params, 1), ISuspension(params.fowner)
    {
        // Starts the wheels on a real surface, so a car counts as off the world only after a test
        // puts the null surface under some of them.
        for (SimSurface &s : surfaces)
            s = SimSurface(Attrib::StringToKey("asphalt"));
    }
    // Only counted, so that the placement test can tell that putting the car down resets its
    // suspension.
    void Reset() override { ++resets; }

    float GetWheelTraction(unsigned int) const override { return 1.0f; }
    unsigned int GetNumWheels() const override { return 4; }
    // The wheel position, local position and centre getters return the same body-relative offset.
    // No world transform is applied, so moving the body does not change these values.
    const UMath::Vector3 &GetWheelPos(unsigned int i) const override { return local[i]; }
    const UMath::Vector3 &GetWheelLocalPos(unsigned int i) const override { return local[i]; }
    UMath::Vector3 GetWheelCenterPos(unsigned int i) const override { return local[i]; }
    float GetWheelLoad(unsigned int) const override { return 0.0f; }
    void ApplyVehicleEntryForces(bool, const UMath::Vector3 &, bool) override {}
    float GetWheelRoadHeight(unsigned int) const override { return 0.0f; }
    // Wheels touch in index order, which keeps this in step with GetNumWheelsOnGround: with
    // onGround at 2, wheels 0 and 1 touch and wheels 2 and 3 do not.
    bool IsWheelOnGround(unsigned int i) const override { return static_cast<int>(i) < onGround; }
    float GetCompression(unsigned int) const override { return 0.0f; }
    // Gives compression only for a negative force. The 0.85 height expected of a placed car
    // includes this 0.05, so it also checks the sign of the force the car passes in.
    float GuessCompression(unsigned int, float downForce) const override { return downForce < 0.0f ? 0.05f : 0.0f; }
    float GetWheelSlip(unsigned int) const override { return 0.0f; }
    float GetToleratedSlip(unsigned int) const override { return 0.0f; }
    float GetWheelSkid(unsigned int) const override { return 0.0f; }
    float GetWheelSlipAngle(unsigned int) const override { return 0.0f; }
    const UMath::Vector4 &GetWheelRoadNormal(unsigned int) const override { return kUp; }
    const SimSurface &GetWheelRoadSurface(unsigned int i) const override { return surfaces[i]; }
    const UMath::Vector3 &GetWheelVelocity(unsigned int i) const override { return local[i]; }
    int GetNumWheelsOnGround() const override { return onGround; }
    float GetWheelAngularVelocity(int) const override { return 0.0f; }
    void SetWheelAngularVelocity(int, float) override {}
    float GetWheelSteer(unsigned int) const override { return 0.0f; }
    float CalculateUndersteerFactor() const override { return 0.0f; }
    float CalculateOversteerFactor() const override { return 0.0f; }
    float GetRideHeight(unsigned int) const override { return 0.2f; }
    float GetWheelRadius(unsigned int) const override { return 0.3f; }
    float GetMaxSteering() const override { return 0.0f; }
    void MatchSpeed(float speed) override { matched = speed; }
    float GetRenderMotion() const override { return 0.0f; }

    int onGround = 4;
    SimSurface surfaces[4];
    // The first two wheels are at z 1.3 and the last two at z -1.3, with x alternating in sign.
    // Indexes 1 and 3 are thus both on the positive x side, which the off-world test uses when it
    // moves them past an edge.
    UMath::Vector3 local[4] = {{-0.8f, -0.3f, 1.3f}, {0.8f, -0.3f, 1.3f}, {-0.8f, -0.3f, -1.3f}, {0.8f, -0.3f, -1.3f}};
    float matched = -1.0f;
    int resets = 0;
    // Static, so the reference returned by GetWheelRoadNormal stays valid whatever happens to the
    // suspension object.
    static constexpr UMath::Vector4 kUp = {0.0f, 1.0f, 0.0f, 0.0f};
};

// An engine with a perfect-launch window of 3000 to 4000 rpm and a gearbox the test drives.
class StepEngine : public Behavior, public IEngine, public ITransmission, public IRaceEngine
{
  public:
    // One object answers for the engine, the transmission and the race engine, so a field set
    // through Engine() is seen through each of these interfaces. The 3 matches the number of
    // interfaces, as the 1 does in StepSuspension.
    explicit StepEngine(const BehaviorParams &params)
        : Behavior(params, 3), IEngine(params.fowner), ITransmission(params.fowner), IRaceEngine(params.fowner)
    {
    }
    void Reset() override {}

    float GetRPM() const override { return rpm; }
    float GetRedline() const override { return 7000.0f; }
    float GetMaxRPM() const override { return 7500.0f; }
    float GetMinRPM() const override { return 1000.0f; }
    float GetPeakTorqueRPM() const override { return 4500.0f; }
    void MatchSpeed(float) override {}
    float GetNOSCapacity() const override { return 0.0f; }
    bool IsNOSEngaged() const override { return false; }
    float GetNOSFlowRate() const override { return 0.0f; }
    float GetNOSBoost() const override { return 1.0f; }
    bool HasNOS() const override { return false; }
    void ChargeNOS(float) override {}
    float GetMaxHorsePower() const override { return 0.0f; }
    float GetMinHorsePower() const override { return 0.0f; }
    float GetHorsePower() const override { return 0.0f; }

    // The gear never moves from first. A gear change is shown to the car only through the changing
    // flag.
    GearID GetGear() const override { return G_FIRST; }
    GearID GetTopGear() const override { return G_SIXTH; }
    bool Shift(GearID) override { return true; }
    bool IsGearChanging() const override { return changing; }
    bool IsReversing() const override { return reversing; }
    float GetSpeedometer() const override { return speedometer; }
    float GetMaxSpeedometer() const override { return 70.0f; }
    float GetDriveTorque() const override { return 0.0f; }
    float GetShiftPoint(GearID, GearID) const override { return 0.0f; }
    ShiftStatus GetShiftStatus() const override { return SHIFT_STATUS_NONE; }
    ShiftPotential GetShiftPotential() const override { return SHIFT_POTENTIAL_NONE; }

    // The window comes back in two parts: the return value is its bottom and range receives its
    // width, so 3000 and 1000 describe 3000 to 4000 rpm.
    float GetPerfectLaunchRange(float &range) override
    {
        range = 1000.0f;
        return 3000.0f;
    }

    float rpm = 0.0f;
    float speedometer = 0.0f;
    bool changing = false;
    bool reversing = false;
};

// The test body with a hitch to a trailer the test names.
class HitchBody : public vehtest::VTBody, public IArticulatedVehicle
{
  public:
    // Adding IArticulatedVehicle to the body is what lets the fixtures find this object by
    // interface and then write the position, velocity and sleep fields of its base.
    explicit HitchBody(const BehaviorParams &params) : vehtest::VTBody(params), IArticulatedVehicle(params.fowner) {}
    IVehicle *GetTrailer() const override { return trailer; }
    void SetHitch(bool) override {}
    void Pose() override { ++poses; }
    bool IsHitched() const override { return trailer != nullptr; }

    // Not owned. Null means no trailer, and IsHitched follows from it, so the two cannot disagree.
    IVehicle *trailer = nullptr;
    int poses = 0;
};

// Gives each test class a plain function that a prototype can hold. T must derive from Behavior
// for the returned pointer to convert.
template <typename T>
Behavior *Make(const BehaviorParams &params)
{
    return new T(params);
}
// These are namespace-scope objects, so the names are bound before a test asks for a car. The
// strings must match those in StepCar exactly, because they are compared as hashes.
Behavior::Prototype gSuspension(UCrc32("StepTestSuspension"), &Make<StepSuspension>);
Behavior::Prototype gEngine(UCrc32("StepTestEngine"), &Make<StepEngine>);
Behavior::Prototype gHitch(UCrc32("StepTestHitch"), &Make<HitchBody>);

class TestPlayer : public simtest::TestEntity, public simtest::FakeIPlayer
{
  public:
    // TestEntity comes first in the base list because bases are built in that order, and
    // FakeIPlayer's constructor is handed this object.
    TestPlayer() : simtest::TestEntity(1), FakeIPlayer(this) {}
};

// Starts from the shared test car and replaces only what these tests need. The input mechanic is
// not one of the test classes, so brake control is given through IInput instead of a field.
testsupport::CarDesc StepCar(const char *name)
{
    testsupport::CarDesc car = vehtest::TestCar(name);
    // Not a CAR, so that a drag style keeps the test engine.
    car.Set("pvehicle", "CLASS", testsupport::AttribValue::Key("TRUCK"));
    car.Mechanic("BEHAVIOR_MECHANIC_RIGIDBODY", "StepTestHitch");
    car.Mechanic("BEHAVIOR_MECHANIC_INPUT", "PInput");
    car.Mechanic("BEHAVIOR_MECHANIC_SUSPENSION", "StepTestSuspension");
    car.Mechanic("BEHAVIOR_MECHANIC_ENGINE", "StepTestEngine");
    return car;
}

// Counts what is queued at the moment of the call. Nothing here empties the queue between calls,
// so counts within a test add up until EventManager::Init runs.
int Queued(const char *name) { return testsupport::CountQueuedEvents(name); }

// Global because the handler is a plain function with no object to write to. It outlives a test,
// so the test that uses it sets it to zero first.
int gJumpCuts = 0;
void OnJumpCut(const MJumpCut &)
{
    ++gJumpCuts;
}

class VehicleStepTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.IsReady());
        EventManager::Init();
        car = Create();
        ASSERT_NE(car, nullptr);
    }
    // Also runs when an assertion in SetUp or in the test has failed, so it relies only on player
    // being set or null.
    void TearDown() override
    {
        if (player != nullptr)
        {
            // The car lets go of the player while both still exist. Killing the player first would
            // leave the car attached to a dead entity during the clean-up that follows.
            car->AttachEntity(nullptr);
            player->Kill();
        }
        world.Clear();
        EventManager::Init();
    }

    // A successful call empties the event queue, so creating a second vehicle in the middle of a
    // test also drops the events counted so far. A failed call returns null and leaves the queue
    // alone.
    PVehicle *Create(const UMath::Vector3 &at = {0.0f, 1.0f, 0.0f})
    {
        PVehicle *vehicle = world.Create("stepper", at);
        if (vehicle != nullptr)
            EventManager::Init(); // only the events of the test
        return vehicle;
    }
    // Yields null if the car's suspension is some other class, so the result also shows which
    // mechanic is fitted. Ask again after changing the driver class instead of keeping the old
    // pointer.
    StepSuspension *Suspension(const PVehicle *v) const
    {
        return dynamic_cast<StepSuspension *>(v->Find<ISuspension>());
    }
    StepEngine *Engine(const PVehicle *v) const { return dynamic_cast<StepEngine *>(v->Find<IEngine>()); }
    HitchBody *Body(const PVehicle *v) const { return dynamic_cast<HitchBody *>(v->Find<IArticulatedVehicle>()); }

    // A human's launch judged at this engine speed, then given.
    float LaunchAt(float rpm)
    {
        // The order matters: the step taken while staging is where the engine speed is judged, and
        // Launch gives out the result once staging is off. Setting rpm after that step would have
        // no effect on the launch.
        car->SetStaging(true);
        Engine(car)->rpm = rpm;
        car->OnTaskSimulate(kDT);
        EXPECT_FLOAT_EQ(car->GetPerfectLaunch(), 0.0f); // nothing while staging
        car->SetStaging(false);
        car->Launch();
        return car->GetPerfectLaunch();
    }

    // Google Test makes a new fixture object for each test, so every test gets its own world and
    // car.
    racertest::RacerWorld world{{StepCar("stepper")}};
    PVehicle *car = nullptr;
    TestPlayer *player = nullptr;
};

TEST_F(VehicleStepTest, OffWorldTakesTwoWheelsOverTheNullSurface)
{
    const SimSurface asphalt(Attrib::StringToKey("asphalt"));
    // If both names led to the same surface data, the checks below could not tell a wheel on
    // asphalt from one on nothing.
    ASSERT_NE(asphalt.GetConstCollection(), SimSurface::kNull.GetConstCollection());
    StepSuspension *suspension = Suspension(car);
    car->OnTaskSimulate(kDT);
    EXPECT_FALSE(car->IsOffWorld());
    suspension->surfaces[1] = SimSurface::kNull;
    car->OnTaskSimulate(kDT);
    EXPECT_FALSE(car->IsOffWorld());
    suspension->surfaces[3] = SimSurface::kNull;
    car->OnTaskSimulate(kDT);
    EXPECT_TRUE(car->IsOffWorld());

    // Without a running suspension the world's ground decides (the step resumes a suspension
    // that is not wrecked, so it is paused again before each).
    const UCrc32 suspensionMechanic = MechanicKey(BEHAVIOR_MECHANIC_SUSPENSION);
    // Two wheels still report the null surface here, yet the car is expected on the world. That
    // shows a paused suspension's wheel surfaces are not consulted.
    car->PauseBehavior(suspensionMechanic, true);
    car->OnTaskSimulate(kDT);
    EXPECT_FALSE(car->IsOffWorld());
    EXPECT_FALSE(car->FindBehavior(suspensionMechanic)->IsPaused());
    // Now the reverse case: the wheels all report asphalt while the body is far beyond the ground,
    // and the position must win.
    for (SimSurface &surface : suspension->surfaces)
        surface = asphalt;
    Body(car)->mPosition = UMath::Vector3{300.0f, 1.0f, 300.0f};
    car->PauseBehavior(suspensionMechanic, true);
    car->OnTaskSimulate(kDT);
    EXPECT_TRUE(car->IsOffWorld());

    // With the centre over the ground at the flat's east edge (x 40), the wheels' points decide
    // as the wheels do: one beyond the edge keeps the car on the world, two put it off.
    Body(car)->mPosition = UMath::Vector3{36.0f, 1.0f, 0.0f};
    // Wheel 1 is now at x 36 + 5 = 41, past the edge at 40, while the others stay at 36.8 or less.
    suspension->local[1].x = 5.0f;
    car->PauseBehavior(suspensionMechanic, true);
    car->OnTaskSimulate(kDT);
    EXPECT_FALSE(car->IsOffWorld());
    suspension->local[3].x = 5.0f;
    car->PauseBehavior(suspensionMechanic, true);
    car->OnTaskSimulate(kDT);
    EXPECT_TRUE(car->IsOffWorld());
}

TEST_F(VehicleStepTest, AirborneIsPostedOnceForAHuman)
{
    StepSuspension *suspension = Suspension(car);
    // The default driver is not human, so leaving the ground must post nothing.
    suspension->onGround = 0;
    car->OnTaskSimulate(kDT);
    EXPECT_EQ(Queued("EPlayerAirborne"), 0); // traffic

    suspension->onGround = 4;
    car->OnTaskSimulate(kDT);
    car->SetDriverClass(DRIVER_HUMAN);
    // Looked up again because the driver class has changed and the earlier pointer may no longer
    // be the fitted suspension.
    suspension = Suspension(car);
    ASSERT_NE(suspension, nullptr);
    suspension->onGround = 4;
    // This step on the ground gives the car a grounded state to leave. The event belongs to the
    // change from ground to air, so the second airborne step below adds none.
    car->OnTaskSimulate(kDT);
    suspension->onGround = 0;
    car->OnTaskSimulate(kDT);
    car->OnTaskSimulate(kDT);
    EXPECT_EQ(Queued("EPlayerAirborne"), 1);
    // Two wheels down are enough to count as landed, which arms the event again. The count of 2
    // below includes the first jump.
    suspension->onGround = 2;
    car->OnTaskSimulate(kDT);
    suspension->onGround = 0;
    car->OnTaskSimulate(kDT);
    EXPECT_EQ(Queued("EPlayerAirborne"), 2);
}

TEST_F(VehicleStepTest, LaunchAmountFollowsTheWindow)
{
    car->SetDriverClass(DRIVER_HUMAN);
    EXPECT_FLOAT_EQ(LaunchAt(3000.0f), 0.0f); // the bottom
    EXPECT_FLOAT_EQ(LaunchAt(4000.0f), 0.0f); // the top
    // A launch worth nothing posts no event, so both edges of the window leave the queue empty.
    EXPECT_EQ(Queued("EPerfectLaunch"), 0);
    EXPECT_FLOAT_EQ(LaunchAt(3500.0f), 0.75f);
    EXPECT_EQ(Queued("EPerfectLaunch"), 1);
    // A running launch is not given again.
    car->Launch();
    EXPECT_EQ(Queued("EPerfectLaunch"), 1);

    // It ends by time, and above 60 mph.
    for (int i = 0; i < 269; ++i)
        car->OnTaskSimulate(kDT);
    EXPECT_FLOAT_EQ(car->GetPerfectLaunch(), 0.75f);
    car->OnTaskSimulate(kDT);
    car->OnTaskSimulate(kDT);
    EXPECT_FLOAT_EQ(car->GetPerfectLaunch(), 0.0f);
    EXPECT_FLOAT_EQ(LaunchAt(3500.0f), 0.75f);
    // 27 m/s is about 60.4 mph, just over the limit, so a single step ends a launch that has
    // nearly all its time left.
    Body(car)->mVelocity = UMath::Vector3{0.0f, 0.0f, 27.0f};
    car->OnTaskSimulate(kDT);
    EXPECT_FLOAT_EQ(car->GetPerfectLaunch(), 0.0f);
}

TEST_F(VehicleStepTest, AnAiLaunchIsAlwaysCleared)
{
    car->SetDriverClass(DRIVER_HUMAN);
    car->SetStaging(true);
    // The same engine speed gives a human 0.75, so the zero below comes from the driver class and
    // not from a missed window.
    Engine(car)->rpm = 3500.0f;
    car->OnTaskSimulate(kDT);
    car->SetStaging(false);
    car->SetDriverClass(DRIVER_RACER);
    car->Launch();
    EXPECT_FLOAT_EQ(car->GetPerfectLaunch(), 0.0f);
    EXPECT_EQ(Queued("EPerfectLaunch"), 0);
}

TEST_F(VehicleStepTest, GearChangeEndsADragLaunchOnly)
{
    for (DriverStyle style : {STYLE_RACING, STYLE_DRAG})
    {
        SCOPED_TRACE(style == STYLE_DRAG ? "drag" : "racing");
        car->SetDriverClass(DRIVER_HUMAN);
        car->SetDriverStyle(style);
        // Null if the style change had fitted another engine, in which case the changing flag
        // could not be set.
        ASSERT_NE(Engine(car), nullptr);
        // The pass before leaves this flag set, and a launch in drag style would be ended by it.
        Engine(car)->changing = false;
        ASSERT_FLOAT_EQ(LaunchAt(3500.0f), 0.75f);
        Engine(car)->changing = true;
        car->OnTaskSimulate(kDT);
        EXPECT_FLOAT_EQ(car->GetPerfectLaunch(), style == STYLE_DRAG ? 0.0f : 0.75f);
        // The racing pass still holds 0.75 here. It has to go before the next pass, since LaunchAt
        // expects zero while staging.
        car->SetSpeed(0.0f); // clears the launch
        EXPECT_FLOAT_EQ(car->GetPerfectLaunch(), 0.0f);
    }
}

TEST_F(VehicleStepTest, SpeedometerHoldsDuringAGearChange)
{
    StepEngine *engine = Engine(car);
    engine->speedometer = 10.0f;
    car->OnTaskSimulate(kDT);
    EXPECT_FLOAT_EQ(car->GetSpeedometer(), 10.0f);
    engine->changing = true;
    // The new reading must be ignored while the gear changes, so the car keeps the 10 from the
    // step before.
    engine->speedometer = 12.0f;
    car->OnTaskSimulate(kDT);
    EXPECT_FLOAT_EQ(car->GetSpeedometer(), 10.0f);
}

TEST_F(VehicleStepTest, AWreckAtRestPausesItsSuspension)
{
    const UCrc32 suspension = MechanicKey(BEHAVIOR_MECHANIC_SUSPENSION);
    auto *damage = dynamic_cast<vehtest::VTDamage *>(car->Find<IDamageable>());
    ASSERT_NE(damage, nullptr);
    // Sleep and destruction are set one after the other to show that the pause needs both. The
    // step decides afresh each time, so a wreck that wakes gets its suspension back.
    Body(car)->mSleeping = true;
    car->OnTaskSimulate(kDT);
    EXPECT_FALSE(car->FindBehavior(suspension)->IsPaused()); // asleep but whole
    damage->mDestroyed = true;
    car->OnTaskSimulate(kDT);
    EXPECT_TRUE(car->FindBehavior(suspension)->IsPaused());
    Body(car)->mSleeping = false;
    car->OnTaskSimulate(kDT);
    EXPECT_FALSE(car->FindBehavior(suspension)->IsPaused());
}

TEST_F(VehicleStepTest, LocalVelocityAndSlipAngle)
{
    // The car faces +z without rotation, so local and world velocity are equal. The speed is the
    // square root of 9 + 9, about 4.24, and is negative because the z part points backwards. The
    // slip angle is 45 / 360 = 0.125 of a turn.
    Body(car)->mVelocity = UMath::Vector3{3.0f, 0.0f, -3.0f};
    car->OnTaskSimulate(kDT);
    EXPECT_FLOAT_EQ(car->GetLocalVelocity().x, 3.0f);
    EXPECT_FLOAT_EQ(car->GetLocalVelocity().z, -3.0f);
    EXPECT_NEAR(car->GetSlipAngle(), 0.125f, 1e-6f);        // 45 degrees, in turns
    EXPECT_NEAR(car->GetSpeed(), -std::sqrt(18.0f), 1e-5f); // against the forward vector
    EXPECT_NEAR(car->GetAbsoluteSpeed(), std::sqrt(18.0f), 1e-5f);
}

TEST_F(VehicleStepTest, BrakeLightsWaitHalfASecondForNonPlayers)
{
    IInput *input = car->Find<IInput>();
    ASSERT_NE(input, nullptr);
    input->SetControlBrake(1.0f);
    // Two calls add up to 0.4 s, short of the half second, and the third makes 0.6 s. The wait
    // applies to glare 0x38; glare 7 is already on by then.
    car->OnTaskFX(0.2f);
    car->OnTaskFX(0.2f);
    EXPECT_FALSE(car->IsGlareOn(static_cast<VehicleFX::ID>(0x38)));
    EXPECT_TRUE(car->IsGlareOn(static_cast<VehicleFX::ID>(7)));
    car->OnTaskFX(0.2f);
    EXPECT_TRUE(car->IsGlareOn(static_cast<VehicleFX::ID>(0x38)));
    input->SetControlBrake(0.0f);
    // Releasing the brake has no such wait: the next effects call turns the glare off.
    car->OnTaskFX(0.2f);
    EXPECT_FALSE(car->IsGlareOn(static_cast<VehicleFX::ID>(0x38)));

    // Kept in the fixture's field, because TearDown must detach and kill it even if a check below
    // stops the test.
    player = new TestPlayer();
    car->AttachEntity(player);
    ASSERT_TRUE(car->IsPlayer());
    input->SetControlBrake(1.0f);
    // For a player's car 0.01 s is enough, far below the half second.
    car->OnTaskFX(0.01f);
    EXPECT_TRUE(car->IsGlareOn(static_cast<VehicleFX::ID>(0x38)));

    EXPECT_FALSE(car->IsGlareOn(static_cast<VehicleFX::ID>(192)));
    Engine(car)->reversing = true;
    car->OnTaskFX(0.01f);
    EXPECT_TRUE(car->IsGlareOn(static_cast<VehicleFX::ID>(192)));
}

TEST_F(VehicleStepTest, ModesRunTheirHooksOnChangeAndAlwaysReachTheTrailer)
{
    PVehicle *trailer = Create({10.0f, 1.0f, 0.0f});
    ASSERT_NE(trailer, nullptr);
    Body(car)->trailer = trailer;
    HitchBody *body = Body(car);

    // Set by hand as a marker. The hook for simulated mode turns modelling on, so a value still
    // false after the call proves that the hook did not run.
    body->mModeling = false;
    // The trailer starts in the other mode, so its change shows that the call is passed on even
    // when the car's own mode stays the same.
    trailer->SetPhysicsMode(PHYSICS_MODE_EMULATED);
    car->SetPhysicsMode(PHYSICS_MODE_SIMULATED); // already simulated: no hook
    EXPECT_FALSE(body->mModeling);
    EXPECT_EQ(trailer->GetPhysicsMode(), PHYSICS_MODE_SIMULATED);
    body->mModeling = true;

    car->SetPhysicsMode(PHYSICS_MODE_EMULATED);
    EXPECT_FALSE(body->mModeling);
    EXPECT_FALSE(CameraAI::IsAvoidable(car));
    EXPECT_TRUE(car->FindBehavior(MechanicKey(BEHAVIOR_MECHANIC_SUSPENSION))->IsPaused());
    EXPECT_FALSE(car->FindBehavior(MechanicKey(BEHAVIOR_MECHANIC_INPUT))->IsPaused());
    // In emulated mode the speedometer follows the body's speed: the test engine's own reading is
    // still 0 here.
    body->mVelocity = UMath::Vector3{0.0f, 0.0f, 5.0f};
    car->OnTaskSimulate(kDT);
    EXPECT_FLOAT_EQ(car->GetSpeedometer(), 5.0f);
    EXPECT_EQ(trailer->GetPhysicsMode(), PHYSICS_MODE_EMULATED);

    car->Deactivate();
    EXPECT_FALSE(car->IsActive());
    EXPECT_EQ(IVehicle::Count(VEHICLE_INACTIVE), 2u); // the trailer too
    car->OnTaskSimulate(kDT);
    EXPECT_FLOAT_EQ(car->GetSpeedometer(), 0.0f);
    // Activating leads to simulated mode, although the car was in emulated mode before it was
    // deactivated.
    car->Activate();
    EXPECT_EQ(car->GetPhysicsMode(), PHYSICS_MODE_SIMULATED);
    EXPECT_TRUE(body->mModeling);
    EXPECT_TRUE(CameraAI::IsAvoidable(car));
    EXPECT_EQ(IVehicle::Count(VEHICLE_INACTIVE), 0u);
    // Unhitched before clean-up, so the car cannot reach for a trailer that the world has already
    // removed.
    Body(car)->trailer = nullptr;
}

TEST_F(VehicleStepTest, HeadingBlendsFacingAndTravelBelowOneMetrePerSecond)
{
    UMath::Vector3 heading;
    // No step is needed in this test, since the heading is worked out from the body at the time of
    // the call. At rest it is simply the facing.
    car->ComputeHeading(&heading);
    EXPECT_FLOAT_EQ(heading.z, 1.0f);
    Body(car)->mVelocity = UMath::Vector3{0.5f, 0.0f, 0.0f};
    car->ComputeHeading(&heading);
    // At 0.5 m/s facing and travel count equally: half of +z and half of +x give (0.5, 0, 0.5),
    // which scaled to length one is 0.707 on each axis. At 3 m/s only travel is left.
    EXPECT_NEAR(heading.x, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(heading.z, std::sqrt(0.5f), 1e-5f);
    Body(car)->mVelocity = UMath::Vector3{3.0f, 0.0f, 0.0f};
    car->ComputeHeading(&heading);
    EXPECT_NEAR(heading.x, 1.0f, 1e-6f);
}

TEST_F(VehicleStepTest, PlacingOnTheGroundFitsTheWheels)
{
    Vexil::System::Init(); // the post office lives for the program once made
    const auto key = Vexil::Handler(&OnJumpCut)._AddToPort(UCrc32("CameraMessagePort"));
    gJumpCuts = 0;
    // Gives the car a speed to lose, since a successful placement must leave it at rest.
    Body(car)->mVelocity = UMath::Vector3{0.0f, 0.0f, 9.0f};
    const UMath::Vector3 forward = {0.0f, 0.0f, 1.0f};
    ASSERT_TRUE(car->SetVehicleOnGround(UMath::Vector3{5.0f, 3.0f, 6.0f}, forward));
    // Read straight after the call with nothing dispatched in between, so the message has to reach
    // the handler during SetVehicleOnGround itself.
    EXPECT_EQ(gJumpCuts, 1);
    // Half height 0.7 over the ground, plus ride height 0.2 less the guessed compression 0.05.
    EXPECT_NEAR(Body(car)->mPosition.x, 5.0f, 1e-5f);
    EXPECT_NEAR(Body(car)->mPosition.y, 0.85f, 1e-4f);
    EXPECT_NEAR(Body(car)->mPosition.z, 6.0f, 1e-5f);
    EXPECT_NEAR(Body(car)->mForward.z, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(Body(car)->mVelocity.z, 0.0f);
    EXPECT_FALSE(car->IsOffWorld());
    EXPECT_GE(Suspension(car)->resets, 1);

    // Up the 10 % slope the front wheels stand higher: the body follows the road.
    ASSERT_TRUE(car->SetVehicleOnGround(UMath::Vector3{0.0f, 6.0f, 80.0f}, forward));
    // The front wheels are 1.3 m ahead of the centre and the rear ones 1.3 m behind, so on this
    // slope they differ by 0.26 over 2.6, which is 0.1. The road at z 80 is 4.85 - 0.85 = 4.0
    // high.
    EXPECT_NEAR(Body(car)->mForward.y / Body(car)->mForward.z, 0.1f, 1e-3f);
    EXPECT_NEAR(Body(car)->mPosition.y, 4.85f, 1e-3f); // the wheels at the road plus 0.85
    EXPECT_FALSE(car->IsOffWorld());

    // Beyond the ground: put where asked, facing as asked, and off the world.
    const UMath::Vector3 nowhere = {300.0f, 3.0f, 300.0f};
    const UMath::Vector3 side = {1.0f, 0.0f, 0.0f};
    // False means that no ground was found, not that nothing happened: the car is moved and turned
    // all the same, and a third jump cut is sent.
    EXPECT_FALSE(car->SetVehicleOnGround(nowhere, side));
    EXPECT_EQ(gJumpCuts, 3);
    EXPECT_FLOAT_EQ(Body(car)->mPosition.x, 300.0f);
    EXPECT_FLOAT_EQ(Body(car)->mPosition.y, 3.0f);
    EXPECT_NEAR(Body(car)->mForward.x, 1.0f, 1e-5f);
    EXPECT_TRUE(car->IsOffWorld());
    // The post office outlives the test, so the handler has to be taken off its port here or it
    // would go on counting in later tests.
    Vexil::Handler::Destroy(key);
}
} // namespace

namespace
{
// A car put down where no ground is loaded yet (the world's sections not streamed in) is put down
// again, at rest on its wheels, the first step the ground is there; only while the car still hangs
// where it was put and only for the retry's time.
class PlacementRetryTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.IsReady());
        EventManager::Init();
        car = world.Create("stepper");
        ASSERT_NE(car, nullptr);
        EventManager::Init();
    }
    // Takes things down in the reverse order of their making: the ground patch, loaded last, goes
    // before the world with its car.
    void TearDown() override
    {
        ground.reset();
        world.Clear();
        EventManager::Init();
    }
    // Body reads the state through the general interface, while Hitch gives the test body whose
    // fields can be written.
    IRigidBody *Body() const { return car->Find<IRigidBody>(); }
    HitchBody *Hitch() const { return dynamic_cast<HitchBody *>(car->Find<IArticulatedVehicle>()); }
    // Places the car before any ground is loaded, loads the ground patch after steps steps and
    // steps once more; the body's height after it.
    float PlaceThenStream(int steps)
    {
        EXPECT_FALSE(car->SetVehicleOnGround(kAsked, kForward));
        EXPECT_TRUE(car->IsOffWorld());
        for (int i = 0; i < steps; ++i)
            car->OnTaskSimulate(kDT);
        const rbtest::Scenery scenery = rbtest::GroundPatch();
        ground = std::make_unique<rbtest::LoadedWorld>(scenery.world, scenery.pack);
        EXPECT_TRUE(ground->IsLoaded());
        // The ground is loaded between steps, so this is the first step that can find it, and the
        // returned height shows whether the retry took place.
        car->OnTaskSimulate(kDT);
        return Body()->GetPosition().y;
    }

    // The height of 3 is well above the 0.85 of a car on its wheels, so the height alone tells a
    // car left hanging from one put down.
    static constexpr UMath::Vector3 kAsked = {5.0f, 3.0f, 6.0f};
    static constexpr UMath::Vector3 kForward = {0.0f, 0.0f, 1.0f};
    // Built with surfaces but no ground, which is why the first placement in each of these tests
    // fails.
    vehtest::VehicleWorld world{{StepCar("stepper")}, racertest::Surfaces()};
    std::unique_ptr<rbtest::LoadedWorld> ground;
    PVehicle *car = nullptr;
};

TEST_F(PlacementRetryTest, GroundStreamedInPutsTheCarDownAtRest)
{
    // As a placement that found the ground: half height 0.7 plus ride height 0.2 less 0.05.
    EXPECT_NEAR(PlaceThenStream(3), 0.85f, 1e-4f);
    EXPECT_FALSE(car->IsOffWorld());
    EXPECT_NEAR(Body()->GetPosition().x, kAsked.x, 1e-5f);
    EXPECT_NEAR(Body()->GetPosition().z, kAsked.z, 1e-5f);
    EXPECT_FLOAT_EQ(Body()->GetLinearVelocity().y, 0.0f);
}

TEST_F(PlacementRetryTest, NoRetryOnceMovedAwayOrPastItsTime)
{
    // Driven or pushed more than a metre from where it was put: its own way.
    EXPECT_FALSE(car->SetVehicleOnGround(kAsked, kForward));
    // 1.5 m is past the limit of one metre, and the step that follows must drop the retry for
    // good.
    Hitch()->mPosition = UMath::Vector3{kAsked.x + 1.5f, kAsked.y, kAsked.z};
    car->OnTaskSimulate(kDT);
    const rbtest::Scenery scenery = rbtest::GroundPatch();
    ground = std::make_unique<rbtest::LoadedWorld>(scenery.world, scenery.pack);
    // Put back before the next step, so the distance is zero again. The car can stay up only
    // because the retry was already dropped, not because it is too far away now.
    Hitch()->mPosition = kAsked;
    car->OnTaskSimulate(kDT);
    EXPECT_FLOAT_EQ(Body()->GetPosition().y, kAsked.y);
}

TEST_F(PlacementRetryTest, NoRetryForACarGivenASpeed)
{
    // A rolling start: the car was put there moving and keeps its speed.
    EXPECT_FALSE(car->SetVehicleOnGround(kAsked, kForward));
    // The speed is set after the placement, while the position stays as asked. Speed is therefore
    // the only thing that can call off the retry here.
    Hitch()->mVelocity = UMath::Vector3{0.0f, 0.0f, 9.0f};
    const rbtest::Scenery scenery = rbtest::GroundPatch();
    ground = std::make_unique<rbtest::LoadedWorld>(scenery.world, scenery.pack);
    car->OnTaskSimulate(kDT);
    EXPECT_FLOAT_EQ(Body()->GetPosition().y, kAsked.y);
    EXPECT_FLOAT_EQ(Body()->GetLinearVelocity().z, 9.0f);
}

TEST_F(PlacementRetryTest, GroundTooLateLeavesTheCarWhereItIs)
{
    // Two seconds of steps and one more: the retry has run out.
    EXPECT_FLOAT_EQ(PlaceThenStream(121), kAsked.y);
}
} // namespace
