// The simple suspension: hand-brake lock and slide, creeping brakes, blown dampers and digressive
// valving, bottom-out lift, drive torque on loaded wheels, drift assist, downforce and steering of
// drag-style cars, landing, wall steer and sleep.
#include "vehicle/suspension_simple.h"

#include "ai/icheater.h"
#include "physics/icollision_body.h"
#include "physics/irigidbody.h"
#include "physics/uvector3.h"
#include "sim/sim_collision.h"
#include "vehicle/racer_fixture.h"
#include "vehicle/simple_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace suspension_simple_test
{
using racertest::Body;
using racertest::Drive;
using racertest::Input;
using testsupport::RacerSpec;
using testsupport::SimpleSpec;

constexpr float kDT = 1.0f / 60.0f;
constexpr float kCatchUp = 0.4f;
constexpr float kPi = 3.14159265f;
// Newtons per metre in one pound per inch. Together with kInch, metres per inch, it converts the
// car records' spring, damper and length figures to the SI units the suspension reports.
constexpr float kLbPerIn = 175.1268f;
constexpr float kInch = 0.0254f;

// An AI behaviour whose only part is the driver's catch-up value.
class TestCheater : public Behavior, public ICheater
{
  public:
    // The ICheater part is built on the vehicle that owns the behaviour, so that vehicle can be
    // asked for the interface and the suspension can pick up the catch-up value.
    explicit TestCheater(const BehaviorParams &params) : Behavior(params, 1), ICheater(params.fowner) {}
    void Reset() override {}
    float GetCatchupCheat() const override { return kCatchUp; }
};

Behavior *MakeCheater(const BehaviorParams &params)
{
    return new TestCheater(params);
}

// Constructing this global makes the factory known under the hash of its name before any test
// runs. The catch-up test requests the behaviour by hashing the same string, so the two strings
// must stay identical.
Behavior::Prototype gCheater(UCrc32("SimpleTestCheater"), &MakeCheater);

// The records the test world is built from. Tests ask for a car by the name given here, and all
// four carry SuspensionSimple, so each variant differs from "simple" just in the attributes set on
// it.
std::vector<testsupport::CarDesc> Cars()
{
    using testsupport::SimpleCar;
    return {
        simpletest::TestCar(SimpleCar("simple"), "SuspensionSimple"),
        simpletest::TestCar(SimpleCar("fwd").Set("transmission", "TORQUE_SPLIT", 1.0f), "SuspensionSimple"),
        // Linear dampers that blow off above half the car's weight.
        simpletest::TestCar(SimpleCar("fragile")
                                .Set("chassis", "SHOCK_VALVING", testsupport::AttribValue::Of(AxlePair{0.0f, 0.0f}))
                                .Set("chassis", "SHOCK_BLOWOUT", 0.5f),
                            "SuspensionSimple"),
        simpletest::TestCar(SimpleCar("half").Set("tires", "STEERING", 0.5f), "SuspensionSimple"),
    };
}

// GoogleTest builds a new fixture for each test, so the world and the cars created in one test do
// not carry over to the next.
class SuspensionSimpleTest : public ::testing::Test
{
  protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs against a world
    // that did not come up.
    void SetUp() override { ASSERT_TRUE(world.IsReady()); }

    // A settled car's suspension; fails the test when there is none.
    SuspensionSimple *Settled(const char *name, PVehicle **vehicle = nullptr, float x = 0.0f)
    {
        // The vehicle pointer is handed out even when it is null, and a null car gives a null
        // suspension without a lookup.
        PVehicle *car = world.Settled(name, x);
        if (vehicle != nullptr)
            *vehicle = car;
        SuspensionSimple *simple = car != nullptr ? simpletest::Mechanic<SuspensionSimple>(car) : nullptr;
        // EXPECT is used because the ASSERT macros return void and do not compile in a function
        // that returns a value. The test therefore goes on after a failure, and callers must check
        // the returned pointer themselves before using it.
        EXPECT_NE(simple, nullptr) << name;
        if (simple != nullptr)
        {
            EXPECT_EQ(simple->GetNumWheelsOnGround(), 4) << name;
        }
        return simple;
    }

    // Returns a private snapshot computed from the car as it is now. Take it after setting the
    // body's position or velocity; overriding its fields afterwards affects just the calls it is
    // passed to.
    static Chassis::State StateOf(const SuspensionSimple &simple)
    {
        Chassis::State state;
        simple.ComputeState(kDT, state);
        return state;
    }

    simpletest::SimpleWorld world{Cars()};
};

TEST_F(SuspensionSimpleTest, IsTheSuspensionOfTheCarsItsRecordNames)
{
    PVehicle *car = nullptr;
    SuspensionSimple *simple = Settled("simple", &car);
    ASSERT_NE(simple, nullptr);
    // The cast matters: the interface pointer found through the vehicle has to be compared with
    // the ISuspension part of the object, which need not start at the object's own address.
    EXPECT_EQ(car->Find<ISuspension>(), static_cast<ISuspension *>(simple));
    // Wall steer is set from OnCollision, so the suspension has to be registered as a listener for
    // its own car's collisions.
    EXPECT_TRUE(Sim::Collision::IsListening(simple, car->GetInstanceHandle()));
    // Resting: the springs carry the car's weight.
    float load = 0.0f;
    for (unsigned int i = 0; i < 4; ++i)
        load += simple->GetWheelLoad(i);
    // The 5% tolerance leaves room for the small remaining bounce of a settled car.
    EXPECT_NEAR(load, RacerSpec::kMass * 9.81f, RacerSpec::kMass * 9.81f * 0.05f);
}

TEST_F(SuspensionSimpleTest, HandBrakeLocksOnlyTheRearWheels)
{
    PVehicle *car = nullptr;
    SuspensionSimple *simple = Settled("simple", &car);
    ASSERT_NE(simple, nullptr);
    Body(car)->SetLinearVelocity(UMath::Vector3{0.0f, 0.0f, 10.0f});
    // The wheels are spun up to the body's speed first, so the rear ones have real rotation to
    // lose and the front ones start without slip.
    simple->MatchSpeed(10.0f);
    Input(car)->controls.fHandBrake = 1.0f;
    world.Step(1);
    for (unsigned int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const SuspensionSimple::Tire &tire = simple->GetWheel(i);
        // Wheels 0 and 1 are the front pair, 2 and 3 the rear. Any hand-brake on a front wheel
        // fails here.
        EXPECT_EQ(tire.IsBrakeLocked(), i >= 2);
        EXPECT_EQ(tire.GetEBrake(), i >= 2 ? 1.0f : 0.0f);
        if (i >= 2)
            EXPECT_EQ(simple->GetWheelAngularVelocity(static_cast<int>(i)), 0.0f);
        else
            EXPECT_NEAR(simple->GetWheelAngularVelocity(static_cast<int>(i)), tire.GetRoadSpeed() / tire.GetRadius(),
                        1e-4f);
    }
}

// One rear tyre's forces for a given slide, straight from the tyre model (k 0: no cornering term).
struct SlideCase
{
    const char *name;
    // The amount of hand brake. The second case uses 0.01 to show that even a trace of it locks
    // the wheel, while the force stays as small as the torque.
    float ebrake;
    float wheelSpeed; // m/s at the tread
    float lateralSpeed, roadSpeed;
    // Whether the combined slip exceeds 1 m/s, which selects the sliding formula over the ordinary
    // tyre forces.
    bool sliding;
};

TEST_F(SuspensionSimpleTest, LockedSlideAboveOneMetrePerSecondPushesAlongTheSlide)
{
    SuspensionSimple *simple = Settled("simple");
    ASSERT_NE(simple, nullptr);
    const float load = 3000.0f;
    // In the first case slip is 0 - 4 = -4 m/s and lateral speed 3, so the combined slip is 5. In
    // the second, slip is 3.5 - 4 = -0.5 and lateral speed 0.3, which combine to about 0.58, below
    // the threshold.
    for (const SlideCase &c : {SlideCase{"locked slide", 1.0f, 0.0f, 3.0f, 4.0f, true},
                               SlideCase{"locked, combined slip below 1 m/s", 0.01f, 3.5f, 0.3f, 4.0f, false}})
    {
        SCOPED_TRACE(c.name);
        SuspensionSimple::Tire &tire = simple->GetWheel(2);
        // The first argument is the tolerated slip in m/s and the third the traction boost. It is
        // called before the brakes and torque are set, as in the other direct tyre tests, because
        // it starts the tyre's inputs afresh for the step.
        tire.BeginFrame(0.5f, 1.0f, 1.0f);
        tire.SetEBrake(c.ebrake);
        tire.SetAngularVelocity(c.wheelSpeed / tire.GetRadius());
        const float lateral = tire.UpdateLoaded(c.lateralSpeed, c.roadSpeed, c.roadSpeed, load, kDT, 0.0f);
        ASSERT_TRUE(tire.IsBrakeLocked());
        // The slip is taken from the spin before the update. The lock zeroes the spin during the
        // same call, so reading it afterwards would give a different figure.
        const float slip = c.wheelSpeed - c.roadSpeed;
        EXPECT_NEAR(tire.GetCurrentSlip(), slip, 1e-4f);
        const float s = std::sqrt(slip * slip + c.lateralSpeed * c.lateralSpeed);
        if (c.sliding)
        {
            // The slide force opposes the motion but is weighted 1.5 towards the side. With slip
            // -4, lateral 3 and s = 5, an even split would give 2400 and 1800 times the grip; the
            // weighting makes that 1600 lengthwise and 2700 sideways.
            EXPECT_NEAR(tire.GetLongitudeForce(), slip * load * RacerSpec::kDynamicGrip / (s * 1.5f), 0.5f);
            EXPECT_NEAR(lateral, -c.lateralSpeed * load * RacerSpec::kDynamicGrip * 1.5f / s, 0.5f);
        }
        else
        {
            // The brake torque alone, the lateral force from the slip angle.
            EXPECT_NEAR(tire.GetLongitudeForce(), tire.GetAppliedTorque() / tire.GetRadius(), 0.5f);
            EXPECT_LT(lateral, 0.0f);
        }
        EXPECT_EQ(tire.GetAngularVelocity(), 0.0f);
    }
}

TEST_F(SuspensionSimpleTest, CreepingBrakesActInProportionToTheRoadSpeed)
{
    SuspensionSimple *simple = Settled("simple");
    ASSERT_NE(simple, nullptr);
    SuspensionSimple::Tire &tire = simple->GetWheel(0);
    const float load = 3000.0f;
    // All three speeds are below 1 m/s in size, and the negative one checks that the brake also
    // opposes rolling backwards.
    for (float road : {0.3f, -0.3f, 0.9f})
    {
        SCOPED_TRACE(road);
        tire.BeginFrame(0.5f, 1.0f, 1.0f);
        tire.SetBrake(0.2f);
        tire.UpdateLoaded(0.0f, road, road, load, kDT, 0.5f);
        const float r = tire.GetRadius();
        // For road = 0.3 the torque is -0.2 * 3000 * 0.3 / r = -180 / r, and for -0.3 it is +180 /
        // r. It fades to zero with the speed, so the brake cannot push a stopped car the other
        // way.
        EXPECT_NEAR(tire.GetAppliedTorque(), -0.2f * load * road / r, 0.01f);
        EXPECT_NEAR(tire.GetLongitudeForce(), -0.2f * load * road / (r * r), 0.1f);
    }
    // At speed the brakes give their rated torque, against the spin.
    tire.BeginFrame(0.5f, 1.0f, 1.0f);
    tire.SetBrake(0.5f);
    // The rated torque acts against the wheel's spin, so the wheel needs a rotation for the sign
    // to be defined. It is set to match the road at 10 m/s, leaving no slip.
    tire.SetAngularVelocity(10.0f / tire.GetRadius());
    tire.UpdateLoaded(0.0f, 10.0f, 10.0f, load, kDT, 0.5f);
    EXPECT_NEAR(tire.GetAppliedTorque(), -kSimpleBrakeTorqueScale * 0.5f * 1000.0f, 0.1f);
}

// The brake torque at speed is far above any tyre's grip, so the friction limit sets the braking
// force: the static grip, raised by the AI's brake assist to 1 + 2.5 times the pedal.
TEST_F(SuspensionSimpleTest, TheFootBrakeRaisesTheGripLimitWithThePedal)
{
    SuspensionSimple *simple = Settled("simple");
    ASSERT_NE(simple, nullptr);
    SuspensionSimple::Tire &tire = simple->GetWheel(0);
    const float load = 3000.0f, speed = 20.0f, boost = 1.1f;
    for (float brake : {0.2f, 0.5f, 1.0f})
    {
        SCOPED_TRACE(brake);
        tire.BeginFrame(0.5f, 1.0f, boost);
        tire.SetBrake(brake);
        tire.SetAngularVelocity(speed / tire.GetRadius());
        // Lateral speed and the cornering term are both zero, so the whole friction limit is
        // available lengthwise.
        tire.UpdateLoaded(0.0f, speed, speed, load, kDT, 0.0f);
        // The pedal factor is 1.5 at 0.2, 2.25 at 0.5 and 3.5 at full brake, on top of the 1.1
        // boost. At half pedal the limit is 3000 * 1.1 * 2.25 = 7425 N times the static grip.
        const float limit = load * RacerSpec::kStaticGrip * boost * (1.0f + 2.5f * brake);
        // Guards the case itself: if the brakes asked for less than the limit, the force below
        // would show the brake torque and say nothing about grip.
        ASSERT_GT(-tire.GetAppliedTorque() / tire.GetRadius(), limit);
        EXPECT_NEAR(tire.GetLongitudeForce(), -limit, 1.0f);
    }
}

// Runs the proportional low-speed braking through whole world steps. Because the force shrinks
// with the speed, the car should approach zero from above and not jump past it and back.
TEST_F(SuspensionSimpleTest, BrakingBelowOneMetrePerSecondStopsWithoutOscillating)
{
    PVehicle *car = nullptr;
    SuspensionSimple *simple = Settled("simple", &car);
    ASSERT_NE(simple, nullptr);
    Body(car)->SetLinearVelocity(UMath::Vector3{0.0f, 0.0f, 0.9f});
    simple->MatchSpeed(0.9f);
    Input(car)->controls.fBrake = 1.0f;
    float previous = 0.9f;
    for (int step = 0; step < 60; ++step)
    {
        world.Step(1);
        const float v = Body(car)->GetLinearVelocity().z;
        EXPECT_GT(v, -0.01f) << step; // never rolls back
        // The speed may not rise from one step to the next by more than the 0.001 m/s allowed for
        // noise.
        EXPECT_LE(v, previous + 0.001f) << step;
        previous = v;
    }
    EXPECT_LT(std::fabs(previous), 0.01f);
}

struct DamperCase
{
    const char *car;
    float speed; // m/s of compression into this step
    // In N s/m, for the part of the stroke where the damper is still linear.
    float damperRate;
    // When set, the damper contributes nothing and the wheel load is expected to be the spring's
    // force alone.
    bool blown;
};

TEST_F(SuspensionSimpleTest, DampersDigressPastTheValveAndBlowOffAboveTheLimit)
{
    // The bump rate becomes N s/m and the valve speed m/s, so both can be used directly with the
    // compression speed computed below.
    const float bump = RacerSpec::kBump * kLbPerIn;
    const float valve = SimpleSpec::kValving * kInch;
    float x = -20.0f;
    for (const DamperCase &c : {DamperCase{"fragile", 0.05f, bump, false}, DamperCase{"fragile", 2.0f, bump, true},
                                DamperCase{"simple", 0.05f, bump, false}, DamperCase{"simple", 1.0f, bump, false}})
    {
        SCOPED_TRACE(std::string(c.car) + " at " + std::to_string(c.speed));
        PVehicle *car = nullptr;
        SuspensionSimple *simple = Settled(c.car, &car, x);
        x += 10.0f;
        ASSERT_NE(simple, nullptr);
        Chassis::State state = StateOf(*simple);
        // The same compression on all four wheels: no anti-roll force.
        const float c0 = simple->GetCompression(0);
        // The suspension derives compression speed from the change since the last step. Lowering
        // the stored value by speed * kDT, about 0.033 m at 2 m/s, makes this step see that speed
        // without moving the car.
        for (unsigned int i = 0; i < 4; ++i)
            simple->GetWheel(i).SetCompression(c0 - c.speed * kDT);
        simple->BeginTires(state);
        simple->DoWheelForces(state);
        const float c1 = simple->GetCompression(0);
        // The speed is worked out again from the compression the step actually produced, since
        // that need not equal the settled value exactly.
        const float w = (c1 - (c0 - c.speed * kDT)) / kDT;
        float damped = w;
        // Past the valve speed the force grows with a power below one: valve * (w / valve)^(1 -
        // digression). At w = valve both formulas agree, so there is no jump. "fragile" has zero
        // valving and stays linear at any speed.
        if (std::string(c.car) == "simple" && std::fabs(w) > valve)
            damped = valve * std::pow(std::fabs(w) / valve, 1.0f - SimpleSpec::kDigression);
        const float spring = c1 * RacerSpec::kSpring * kLbPerIn;
        const float expected = spring + (c.blown ? 0.0f : damped * c.damperRate);
        EXPECT_NEAR(simple->GetWheelLoad(0), expected, expected * 0.002f);
        Body(car)->SetPosition(UMath::Vector3{x, 5.0f, 30.0f}); // out of the next car's way
    }
}

TEST_F(SuspensionSimpleTest, CompressionBeyondTravelLiftsTheCarInTheSameStep)
{
    PVehicle *car = nullptr;
    SuspensionSimple *simple = Settled("simple", &car);
    ASSERT_NE(simple, nullptr);
    // Sinks the car 0.2 m so that the springs run out of travel. The height is read after this, so
    // the difference measured later is the lift alone.
    Body(car)->ModifyYPos(-0.2f);
    const float before = Body(car)->GetPosition().y;
    Chassis::State state = StateOf(*simple);
    simple->BeginTires(state);
    simple->DoWheelForces(state);

    const float travel = RacerSpec::kTravel * kInch;
    float excess = 0.0f;
    for (unsigned int i = 0; i < 4; ++i)
    {
        // The stored compression is clamped to the travel. The part beyond it is turned into lift,
        // not into more spring force.
        EXPECT_FLOAT_EQ(simple->GetCompression(i), travel) << i;
        // Rebuilds the compression as it was before clamping from the ride height and the road
        // under the wheel.
        const float c =
            RacerSpec::kRideHeight * kInch * simple->GetWheelRoadNormal(i).y + simple->GetWheelRoadHeight(i);
        // The deepest wheel decides the lift. Using the sum or the average would raise the car too
        // far or leave that wheel beyond its travel.
        excess = std::fmax(excess, c - travel);
    }
    ASSERT_GT(excess, 0.05f);
    // GetBottomOutLift reports the amount, and the next check shows that the body was really moved
    // by it inside DoWheelForces, with no world step in between.
    EXPECT_NEAR(simple->GetBottomOutLift(), excess, 1e-4f);
    EXPECT_NEAR(Body(car)->GetPosition().y - before, excess, 1e-4f);
}

TEST_F(SuspensionSimpleTest, DriveTorqueReachesOnlyLoadedWheels)
{
    PVehicle *car = nullptr;
    SuspensionSimple *simple = Settled("fwd", &car);
    ASSERT_NE(simple, nullptr);
    Drive(car)->torque = 400.0f;
    Drive(car)->gear = G_FIRST;
    Input(car)->controls.fGas = 1.0f;
    // This must come before the state is taken and the drive forces run, because they look at the
    // compression to decide which wheels are loaded.
    simple->GetWheel(1).SetCompression(0.0f); // the front-right wheel in the air
    const Chassis::State state = StateOf(*simple);
    simple->BeginTires(state);
    // Read between BeginTires, which sets the frame's base boost, and DoDriveForces, which
    // multiplies nitrous and shift boost onto it.
    const float boost = simple->GetWheel(0).GetTractionBoost();
    simple->DoDriveForces(state);
    // All torque goes to the front axle and is split evenly, 400 / 2 = 200 each. The share of the
    // lifted wheel is dropped, not passed to the other one, so 200 reaches the road in total.
    const float expected[4] = {200.0f, 0.0f, 0.0f, 0.0f};
    for (unsigned int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(simple->GetWheel(i).GetAppliedTorque(), expected[i]);
        // First gear at full throttle may spin the driven wheel that is down.
        EXPECT_EQ(simple->GetWheel(i).IsSlipAllowed(), i == 0);
    }
    EXPECT_FLOAT_EQ(simple->GetWheel(0).GetTractionBoost(), boost * state.nos_boost * state.shift_boost);

    // Third gear: no slip permission.
    Drive(car)->gear = G_THIRD;
    const Chassis::State third = StateOf(*simple);
    simple->BeginTires(third);
    simple->DoDriveForces(third);
    EXPECT_FALSE(simple->GetWheel(0).IsSlipAllowed());
}

TEST_F(SuspensionSimpleTest, ATyresSideForceStopsAtMostAQuarterOfTheCarInOneStep)
{
    // Just over 1 m/s ahead and 5 cm/s sideways: the slip angle's grip is above the force that
    // stops a quarter of the mass sideways in one step, so every loaded tyre gives that.
    PVehicle *car = nullptr;
    SuspensionSimple *simple = Settled("simple", &car);
    ASSERT_NE(simple, nullptr);
    Body(car)->SetLinearVelocity({0.05f, 0.0f, 1.02f});
    // Without rotation all four tyres see the same sideways speed, so a single expectation fits
    // them all.
    Body(car)->SetAngularVelocity({0.0f, 0.0f, 0.0f});
    Chassis::State state = StateOf(*simple);
    simple->BeginTires(state);
    simple->DoWheelForces(state);
    for (unsigned int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const SuspensionSimple::Tire &tire = simple->GetWheel(i);
        ASSERT_GT(tire.GetLoad(), 0.0f);
        // The force that would cancel the sideways speed of a quarter of the mass in one step. Per
        // 1000 kg at 0.05 m/s it is 0.05 * 250 * 60 = 750 N. A larger force would reverse the
        // slide and make the car jitter.
        const float cap = std::fabs(tire.GetLateralSpeed() * state.mass * 0.25f / kDT);
        ASSERT_GT(cap, 100.0f);
        EXPECT_NEAR(std::fabs(tire.GetLateralForce()), cap, cap * 1e-4f);
    }
}

TEST_F(SuspensionSimpleTest, ASpinningWheelIsPulledTowardsTheRoadBySlipAndLimitFactor)
{
    // A rear tyre rolling at 5 m/s, spun 2 m/s faster with 2000 N m on it: slip-limited with
    // f = 0.5 / 2. Its spin integrates the smoothed torque and is drawn towards the road's pace
    // (no road acceleration here) by f.
    SuspensionSimple *simple = Settled("simple");
    ASSERT_NE(simple, nullptr);
    SuspensionSimple::Tire &tire = simple->GetWheel(2);
    // Also sets the road speed remembered from the last step to 5 m/s, so the update below sees no
    // road acceleration.
    tire.MatchSpeed(5.0f);
    tire.BeginFrame(0.5f, 1.0f, 1.0f);
    tire.AllowSlip(true);
    tire.ApplyTorque(2000.0f);
    const float r = tire.GetRadius();
    const float w0 = (5.0f + 2.0f) / r;
    tire.SetAngularVelocity(w0);
    tire.UpdateLoaded(0.0f, 5.0f, 5.0f, 3000.0f, kDT, 0.5f);
    const float f = 0.25f;
    // Traction is the tolerated slip over the actual one, 0.5 / 2. A friction limit would lower it
    // further and invalidate the figures below.
    ASSERT_FLOAT_EQ(tire.GetTraction(), f); // no friction limit on top
    // Smoothing averages the net torque with the previous one, which is zero after MatchSpeed, so
    // half of it counts in this step.
    const float torque = 0.5f * (2000.0f - tire.GetLongitudeForce() * r);
    // Takes off 1.5 times the spin as resistance, scales by 0.1 for the wheel's inertia, then
    // pulls the slip back by f: 0.25 * 2 * 60 = 30 m/s² at the tread, divided by r.
    const float a0 = (torque - 1.5f * w0) * 0.1f - f * 2.0f / (r * kDT);
    // Blending towards a road acceleration of zero by f leaves three quarters of a0.
    const float acc = a0 + (0.0f - a0) * f;
    EXPECT_NEAR(tire.GetAngularAcc(), acc, std::fabs(acc) * 1e-4f);
    EXPECT_NEAR(tire.GetAngularVelocity(), w0 + acc * kDT, 1e-3f);

    // Within its limit (0.2 m/s of slip against 0.5) the same tyre couples its spin to the road
    // instead: (the last angular acceleration x radius - the road's) x 10 / radius on its force.
    const float lastAcc = tire.GetAngularAcc();
    tire.BeginFrame(0.5f, 1.0f, 1.0f);
    tire.AllowSlip(true);
    // The expected force below counts just these 300 N m, so the 2000 applied earlier must have
    // been cleared by BeginFrame.
    tire.ApplyTorque(300.0f);
    tire.SetAngularVelocity((5.3f + 0.2f) / r);
    tire.UpdateLoaded(0.0f, 5.3f, 5.3f, 3000.0f, kDT, 0.5f);
    ASSERT_FLOAT_EQ(tire.GetTraction(), 1.0f); // neither slip- nor friction-limited
    // The road went from 5.0 to 5.3 m/s in one step, which is 18 m/s².
    const float roadAcc = 0.3f / kDT;
    const float coupled = 300.0f / r + (lastAcc * r - roadAcc) * 10.0f / r;
    // The surface's drive grip scales the force because this is an unbraked rear tyre; a front
    // tyre would not take it.
    EXPECT_NEAR(tire.GetLongitudeForce(), coupled * tire.GetSurface().DRIVE_GRIP(), 0.5f);
}

struct DriftCase
{
    const char *name;
    float slipAngle; // turns
    float yawRate;   // rad/s
    float speed;     // m/s
    int16_t driverClass;
    float expected;
};

TEST_F(SuspensionSimpleTest, DriftAssistBoostsTheRearExceptForRemoteCars)
{
    SuspensionSimple *simple = Settled("simple");
    ASSERT_NE(simple, nullptr);
    // 17.5 degrees out of the 35 at which the angle's effect is full, that is 0.5.
    const float half = (17.5f / 360.0f) / (35.0f / 360.0f);
    // At most 15% is added, scaled by angle and speed. 17.5 degrees gives 1.075; 72 degrees counts
    // as full, but 10 m/s halves it to 1.075 as well. In the third case a quarter second of yaw at
    // a quarter turn per second is 0.0625 turns, exactly the slip angle, so nothing is added.
    for (const DriftCase &c : {
             DriftCase{"half the angle at speed", 17.5f / 360.0f, 0.0f, 30.0f, DRIVER_TRAFFIC, 1.0f + 0.15f * half},
             DriftCase{"beyond the angle, half speed", 0.2f, 0.0f, 10.0f, DRIVER_RACER, 1.0f + 0.15f * 0.5f},
             DriftCase{"yaw cancels the slip", 0.25f / 4.0f, 0.5f * kPi, 30.0f, DRIVER_TRAFFIC, 1.0f},
             DriftCase{"remote", 0.2f, 0.0f, 30.0f, DRIVER_REMOTE, 1.0f},
         })
    {
        SCOPED_TRACE(c.name);
        Chassis::State state = StateOf(*simple);
        state.slipangle = c.slipAngle;
        state.angular_vel = {0.0f, c.yawRate, 0.0f};
        state.speed = c.speed;
        state.driver_class = c.driverClass;
        EXPECT_NEAR(simple->DriftAssistBoost(state), c.expected, 1e-5f);
        // Resets the boosts to their base, so one case's drift boost does not multiply into the
        // next.
        simple->BeginTires(state);
        const float front = simple->GetWheel(0).GetTractionBoost();
        simple->DoDriftAssist(state);
        EXPECT_EQ(simple->GetWheel(0).GetTractionBoost(), front);
        EXPECT_NEAR(simple->GetWheel(2).GetTractionBoost(), c.expected, 1e-5f);
        EXPECT_NEAR(simple->GetWheel(3).GetTractionBoost(), c.expected, 1e-5f);
    }
}

TEST_F(SuspensionSimpleTest, DragStyleGetsMoreDownforceAndUnscaledSteering)
{
    PVehicle *car = nullptr;
    SuspensionSimple *simple = Settled("half", &car);
    ASSERT_NE(simple, nullptr);
    Body(car)->SetLinearVelocity(UMath::Vector3{0.0f, 0.0f, 30.0f});
    ICollisionBody *body = car->Find<ICollisionBody>();
    ASSERT_NE(body, nullptr);

    float down[2];
    float steer[2];
    for (int drag = 0; drag < 2; ++drag)
    {
        Chassis::State state = StateOf(*simple);
        state.driver_style = static_cast<int16_t>(drag != 0 ? STYLE_DRAG : STYLE_RACING);
        // Full throttle keeps the lock at 45 degrees; coasting would widen it and change the
        // expected angles.
        state.gas_input = 1.0f;
        state.steer_input = 1.0f;
        // The body accumulates forces and no step runs in between, so the downforce is the
        // difference around the call. That way the second pass is not disturbed by the first.
        const float before = body->GetForce().y;
        simple->DoAero(state);
        down[drag] = before - body->GetForce().y;
        UMath::Vector3 left, right;
        simple->DoSteering(state, left, right);
        steer[drag] = simple->GetWheelSteer(1);
        EXPECT_EQ(simple->GetWheelSteer(2), 0.0f);
        // The lock itself does not depend on the style. The STEERING factor is applied after it,
        // to the wheel angle.
        EXPECT_FLOAT_EQ(simple->GetMaxSteering(), 45.0f / 360.0f);
    }
    ASSERT_GT(down[0], 0.0f);
    EXPECT_NEAR(down[1] / down[0], 1.5f, 1e-3f);
    // The inner (right) wheel takes the whole angle: 45 degrees of lock, halved by STEERING unless drag.
    EXPECT_NEAR(steer[0], 22.5f / 360.0f, 1e-5f);
    EXPECT_NEAR(steer[1], 45.0f / 360.0f, 1e-5f);
}

struct LockCase
{
    float gas, brake, ebrake;
    float degrees;
};

TEST_F(SuspensionSimpleTest, SteeringLockGrowsWhenCoastingOrBraking)
{
    SuspensionSimple *simple = Settled("simple");
    ASSERT_NE(simple, nullptr);
    // Closing the throttle or braking adds up to 15 degrees to the base 45. Half brake adds 7.5.
    // In the last case a fifth of missing throttle and a full hand brake still add 15 and not 18,
    // so the contributions do not simply sum.
    for (const LockCase &c : {LockCase{1.0f, 0.0f, 0.0f, 45.0f}, LockCase{0.0f, 0.0f, 0.0f, 60.0f},
                              LockCase{1.0f, 0.5f, 0.0f, 52.5f}, LockCase{0.8f, 0.0f, 1.0f, 60.0f}})
    {
        Chassis::State state = StateOf(*simple);
        state.gas_input = c.gas;
        state.brake_input = c.brake;
        state.ebrake_input = c.ebrake;
        UMath::Vector3 left, right;
        simple->DoSteering(state, left, right);
        EXPECT_FLOAT_EQ(simple->GetMaxSteering(), c.degrees / 360.0f) << c.gas << " " << c.brake << " " << c.ebrake;
    }
}

struct CorneringCase
{
    int16_t driverClass;
    int16_t style;
    float expected;
};

TEST_F(SuspensionSimpleTest, RacersCornerWithLessDragThanOtherCars)
{
    SuspensionSimple *simple = Settled("simple");
    ASSERT_NE(simple, nullptr);
    // The low factor needs both a racer and a style other than drag. Changing either one brings
    // back 0.5.
    for (const CorneringCase &c :
         {CorneringCase{DRIVER_RACER, STYLE_RACING, 0.23f}, CorneringCase{DRIVER_RACER, STYLE_DRAG, 0.5f},
          CorneringCase{DRIVER_TRAFFIC, STYLE_RACING, 0.5f}})
    {
        Chassis::State state = StateOf(*simple);
        state.driver_class = c.driverClass;
        state.driver_style = c.style;
        EXPECT_FLOAT_EQ(simple->CorneringFactor(state), c.expected) << c.driverClass << " " << c.style;
    }
}

TEST_F(SuspensionSimpleTest, LandingHalvesTheYawRate)
{
    PVehicle *car = world.Create("simple", {0.0f, 4.0f, 0.0f});
    ASSERT_NE(car, nullptr);
    SuspensionSimple *simple = simpletest::Mechanic<SuspensionSimple>(car);
    ASSERT_NE(simple, nullptr);
    world.Step(1);
    // The halving is tied to the change from no wheels down to wheels down, so the car must have
    // gone through an airborne step first.
    ASSERT_EQ(simple->GetNumWheelsOnGround(), 0);

    // Put it down on its wheels, spinning.
    Body(car)->SetPosition(UMath::Vector3{0.0f, 0.7f + RacerSpec::kRideHeight * kInch - 0.05f, 0.0f});
    Body(car)->SetLinearVelocity(UMath::Vector3{0.0f, 0.0f, 0.0f});
    Body(car)->SetAngularVelocity(UMath::Vector3{0.0f, 2.0f, 0.0f});
    Chassis::State state = StateOf(*simple);
    simple->BeginTires(state);
    simple->DoWheelForces(state);
    ASSERT_EQ(simple->GetNumWheelsOnGround(), 4);
    // 2 rad/s becomes 1 in the step that finds the wheels on the ground.
    EXPECT_NEAR(Body(car)->GetAngularVelocity().y, 1.0f, 1e-4f);

    // Already down: no further halving.
    Chassis::State next = StateOf(*simple);
    simple->BeginTires(next);
    simple->DoWheelForces(next);
    EXPECT_NEAR(Body(car)->GetAngularVelocity().y, 1.0f, 1e-4f);
}

struct WallCase
{
    const char *name;
    Sim::Collision::Info::CollisionType type;
    UMath::Vector3 normal;
    float along;   // contact point ahead of the body's position, m
    float closing; // m/s
    float expected;
};

// Offsets the contact along world z, which is ahead of the body because the cars in these tests
// face +z. The remaining fields stay zero-initialised.
Sim::Collision::Info Contact(const WallCase &c, const UMath::Vector3 &position)
{
    Sim::Collision::Info info{};
    info.SetType(c.type);
    info.normal = c.normal;
    info.position = {position.x, position.y, position.z + c.along};
    info.closingVel = {0.0f, 0.0f, c.closing};
    return info;
}

TEST_F(SuspensionSimpleTest, OnlyASlowFrontalWallContactSetsWallSteer)
{
    PVehicle *car = nullptr;
    SuspensionSimple *simple = Settled("simple", &car);
    ASSERT_NE(simple, nullptr);
    const UMath::Vector3 position = Body(car)->GetPosition();
    // A contact counts as frontal when it is more than three quarters of the half length ahead:
    // 1.65 m. The cases use 1.75 and 1.55, just either side.
    const float nose = 0.75f * 2.2f; // the bounds' half length is 2.2 m
    const float s = 0.6f, c = -0.8f;
    // The rejected cases each change one condition of the first: closing speed, slope of the
    // normal, its direction, contact point or object type. For accepted ones the size is one minus
    // the normal's sideways part, 1 - 0.6 = 0.4, with the sign of its x.
    for (const WallCase &w : {
             WallCase{"nose into a wall on the right",
                      Sim::Collision::Info::WORLD,
                      {s, 0.0f, c},
                      nose + 0.1f,
                      3.0f,
                      1.0f - s},
             WallCase{"nose into a wall on the left",
                      Sim::Collision::Info::WORLD,
                      {-s, 0.0f, c},
                      nose + 0.1f,
                      3.0f,
                      -1.0f + s},
             WallCase{"too fast", Sim::Collision::Info::WORLD, {s, 0.0f, c}, nose + 0.1f, 7.5f, 0.0f},
             WallCase{"sloped", Sim::Collision::Info::WORLD, {s, 0.1f, c}, nose + 0.1f, 3.0f, 0.0f},
             WallCase{"from behind", Sim::Collision::Info::WORLD, {s, 0.0f, -c}, nose + 0.1f, 3.0f, 0.0f},
             WallCase{"at the side", Sim::Collision::Info::WORLD, {s, 0.0f, c}, nose - 0.1f, 3.0f, 0.0f},
             WallCase{"another car", Sim::Collision::Info::OBJECT, {s, 0.0f, c}, nose + 0.1f, 3.0f, 0.0f},
         })
    {
        SCOPED_TRACE(w.name);
        simple->OnCollision(Contact(w, position));
        EXPECT_NEAR(simple->GetAgainstWall(), w.expected, 1e-5f);
        // The first qualifying contact holds until the step consumes it.
        simple->OnCollision(
            Contact(WallCase{"", Sim::Collision::Info::WORLD, {-s, 0.0f, c}, nose + 0.1f, 1.0f, 0.0f}, position));
        // Checked just for accepted cases. After a rejected one the slot is still empty, so the
        // second contact, which qualifies, is free to fill it.
        if (w.expected != 0.0f)
        {
            EXPECT_NEAR(simple->GetAgainstWall(), w.expected, 1e-5f);
        }
        // The step consumes the value, so the next case starts from zero.
        world.Step(1);
        EXPECT_EQ(simple->GetAgainstWall(), 0.0f);
    }
}

TEST_F(SuspensionSimpleTest, WallSteerTurnsTheCarOutOnlyWhenSteeringThatWay)
{
    PVehicle *car = nullptr;
    SuspensionSimple *simple = Settled("simple", &car);
    ASSERT_NE(simple, nullptr);
    const UMath::Vector3 position = Body(car)->GetPosition();
    const WallCase wall{"", Sim::Collision::Info::WORLD, {0.6f, 0.0f, -0.8f}, 2.0f, 3.0f, 0.4f};
    for (float steer : {1.0f, -1.0f})
    {
        SCOPED_TRACE(steer);
        simple->OnCollision(Contact(wall, position));
        // The last step's turn moved the car a little.
        ASSERT_NEAR(simple->GetAgainstWall(), 0.4f, 1e-3f);
        // Clears the yaw left over from earlier steps, so the rate read below comes from
        // DoSteering alone.
        Body(car)->SetAngularVelocity(UMath::Vector3{0.0f, 0.0f, 0.0f});
        Chassis::State state = StateOf(*simple);
        state.gas_input = 1.0f;
        state.steer_input = steer;
        UMath::Vector3 left, right;
        simple->DoSteering(state, left, right);
        // With about 0.4 stored, steering the same way adds 0.125 * 0.4 = 0.05 rad/s at once.
        // Steering the other way adds nothing.
        const float expected = steer > 0.0f ? 0.125f * simple->GetAgainstWall() : 0.0f;
        EXPECT_NEAR(Body(car)->GetAngularVelocity().y, expected, 1e-5f);
        // Uses up the stored value. Otherwise the second pass would keep the first pass's contact,
        // since a new one does not replace it.
        world.Step(1);
    }
}

TEST_F(SuspensionSimpleTest, RearTyresWithoutBrakesTakeTheSurfaceGrip)
{
    SuspensionSimple *simple = Settled("simple");
    ASSERT_NE(simple, nullptr);
    const SimSurface gravel(Attrib::StringToKey(simpletest::Gravel().name.c_str()));
    // Makes sure the key really found the gravel record. With another surface the comparison would
    // be against the wrong grips.
    ASSERT_FLOAT_EQ(gravel.DRIVE_GRIP(), simpletest::Gravel().driveGrip);
    for (unsigned int i : {0u, 2u})
    {
        SCOPED_TRACE(i);
        SuspensionSimple::Tire &tire = simple->GetWheel(i);
        // The first index is the surface, asphalt then gravel; the second is the force, sideways
        // then lengthwise.
        float forces[2][2];
        for (int onGravel = 0; onGravel < 2; ++onGravel)
        {
            tire.SetSurface(onGravel != 0 ? gravel : SimSurface(Attrib::StringToKey("asphalt")));
            tire.BeginFrame(0.5f, 1.0f, 1.0f);
            tire.ApplyTorque(300.0f);
            forces[onGravel][0] = tire.UpdateLoaded(1.0f, 10.0f, 10.0f, 3000.0f, kDT, 0.5f);
            forces[onGravel][1] = tire.GetLongitudeForce();
        }
        const bool rear = i >= 2;
        // Sideways force scales with the surface's lateral grip and lengthwise force with its
        // drive grip. The front wheel's factor is 1, so gravel must make no difference there.
        EXPECT_NEAR(forces[1][0], forces[0][0] * (rear ? simpletest::Gravel().lateralGrip : 1.0f), 0.01f);
        EXPECT_NEAR(forces[1][1], forces[0][1] * (rear ? simpletest::Gravel().driveGrip : 1.0f), 0.01f);
    }
}

TEST_F(SuspensionSimpleTest, ACarAsleepForMoreThanThreeSecondsSkipsItsStep)
{
    PVehicle *car = nullptr;
    SuspensionSimple *simple = Settled("simple", &car);
    ASSERT_NE(simple, nullptr);
    Input(car)->controls.fBrake = 1.0f;
    int steps = 0;
    // The step limit ends the loop if the car does not fall asleep; the assertion after it then
    // reports the failure.
    while (simple->GetSleepTime() <= 3.0f && steps < 400)
    {
        world.Step(1);
        ++steps;
        // From the first counted moment, well before the three seconds are over, the tyres must
        // already be at rest with no slip left.
        if (simple->GetSleepTime() > 0.0f)
            for (unsigned int i = 0; i < 4; ++i)
            {
                const SuspensionSimple::Tire &tire = simple->GetWheel(i);
                ASSERT_EQ(tire.GetAngularVelocity(), 0.0f) << steps;
                ASSERT_EQ(tire.GetRoadSpeed(), 0.0f) << steps;
                ASSERT_EQ(tire.GetSlipAngle(), 0.0f) << steps;
                ASSERT_EQ(tire.GetCurrentSlip(), 0.0f) << steps;
            }
    }
    ASSERT_GT(simple->GetSleepTime(), 3.0f);
    // Three seconds are 180 steps of kDT, so about 70 remain for the car to come to rest.
    EXPECT_LT(steps, 250);

    // Past 3 s the step ends at the sleep test: nothing more is counted or computed.
    const float asleep = simple->GetSleepTime();
    // A marker value: any step that still computed tyre forces would overwrite it, so finding it
    // unchanged after ten steps shows they were skipped.
    simple->GetWheel(0).SetLateralForce(123.0f);
    world.Step(10);
    EXPECT_EQ(simple->GetSleepTime(), asleep);
    EXPECT_EQ(simple->GetWheel(0).GetLateralForce(), 123.0f);

    // Throttle wakes it.
    Input(car)->controls.fBrake = 0.0f;
    Input(car)->controls.fGas = 1.0f;
    world.Step(1);
    // One step with throttle is enough, and the timer goes back to zero instead of pausing, so the
    // full wait applies again.
    EXPECT_EQ(simple->GetSleepTime(), 0.0f);
}

TEST_F(SuspensionSimpleTest, ResetPutsTheTyresBackOnTheGroundAtRest)
{
    PVehicle *car = nullptr;
    SuspensionSimple *simple = Settled("simple", &car);
    ASSERT_NE(simple, nullptr);
    // Gives the wheels spin first, so the zero check after Reset has something to prove.
    simple->MatchSpeed(10.0f);
    simple->Reset();
    EXPECT_EQ(simple->GetNumWheelsOnGround(), 4);
    EXPECT_EQ(simple->GetSleepTime(), 0.0f);
    for (unsigned int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const SuspensionSimple::Tire &tire = simple->GetWheel(i);
        EXPECT_EQ(tire.GetAngularVelocity(), 0.0f);
        EXPECT_EQ(tire.GetTraction(), 1.0f);
        EXPECT_EQ(tire.GetToleratedSlip(), 0.5f);
        // The compression comes straight from the ground height and ride height, with no step
        // needed to find the road.
        EXPECT_NEAR(tire.GetCompression(), tire.GetNormal().w + RacerSpec::kRideHeight * kInch, 1e-5f);
    }
}
TEST_F(SuspensionSimpleTest, CatchUpCutsDragAndAddsDownforceAndCorneringDrag)
{
    PVehicle *car = nullptr;
    SuspensionSimple *simple = Settled("simple", &car);
    ASSERT_NE(simple, nullptr);
    Body(car)->SetLinearVelocity(UMath::Vector3{0.0f, 0.0f, 30.0f});
    ICollisionBody *body = car->Find<ICollisionBody>();
    ASSERT_NE(body, nullptr);

    float drag[2], down[2];
    // The plain car must be measured first: the override stays in place once committed, so the
    // second pass cannot be undone for a baseline.
    for (int cheat = 0; cheat < 2; ++cheat)
    {
        if (cheat != 0)
        {
            // The AI arrives: the suspension finds the catch-up value on the behaviour change.
            car->SetBehaviorOverride(MechanicKey(BEHAVIOR_MECHANIC_AI), UCrc32("SimpleTestCheater"));
            car->CommitBehaviorOverrides();
            // The suspension must be the same object after the change. Otherwise the pointer used
            // in the rest of the loop would be stale.
            ASSERT_EQ(simpletest::Mechanic<SuspensionSimple>(car), simple);
        }
        EXPECT_FLOAT_EQ(simple->GetCatchUp(), cheat != 0 ? kCatchUp : 0.0f);
        Chassis::State state = StateOf(*simple);
        state.gas_input = 1.0f;
        const UMath::Vector3 before = body->GetForce();
        simple->DoAero(state);
        drag[cheat] = before.z - body->GetForce().z;
        down[cheat] = before.y - body->GetForce().y;
        state.driver_class = DRIVER_RACER;
        // The factor moves from 0.23 towards 0.5, the value other cars have, as catch-up rises:
        // 0.23 + 0.27 * 0.4 = 0.338 here.
        EXPECT_FLOAT_EQ(simple->CorneringFactor(state), 0.23f + 0.27f * (cheat != 0 ? kCatchUp : 0.0f));
    }
    ASSERT_GT(drag[0], 0.0f);
    ASSERT_GT(down[0], 0.0f);
    // With a catch-up of 0.4 the drag falls to 0.6 of its value, while downforce in the next check
    // rises by half of that share, to 1.2.
    EXPECT_NEAR(drag[1] / drag[0], 1.0f - kCatchUp, 1e-3f);
    EXPECT_NEAR(down[1] / down[0], 1.0f + 0.5f * kCatchUp, 1e-3f);
}
TEST_F(SuspensionSimpleTest, ParkedOnTheSlopeTheBrakesHoldAndWithoutThemTheCarRollsDown)
{
    const float z = 70.0f;
    // The height follows the slope, 30 m past the point where this formula gives zero, plus 1.3 m
    // so the car drops onto its wheels.
    PVehicle *braked = world.Create("simple", {-5.0f, (z - 40.0f) * simpletest::kSlopeGrade + 1.3f, z});
    PVehicle *free = world.Create("fwd", {5.0f, (z - 40.0f) * simpletest::kSlopeGrade + 1.3f, z});
    ASSERT_NE(braked, nullptr);
    ASSERT_NE(free, nullptr);
    Input(braked)->controls.fBrake = 1.0f;
    // One second to land and settle. Positions are recorded after it, so the drop does not count
    // as rolling.
    world.Step(60);
    ASSERT_EQ(simpletest::Mechanic<SuspensionSimple>(braked)->GetNumWheelsOnGround(), 4);
    ASSERT_EQ(simpletest::Mechanic<SuspensionSimple>(free)->GetNumWheelsOnGround(), 4);
    const float heldAt = Body(braked)->GetPosition().z;
    const float freeAt = Body(free)->GetPosition().z;
    world.Step(120);
    EXPECT_LT(std::fabs(Body(braked)->GetPosition().z - heldAt), 0.05f);
    // Downhill is -z: about half the slope's share of gravity, less the tyres' cornering drag.
    EXPECT_LT(Body(free)->GetPosition().z - freeAt, -1.0f);
}

TEST_F(SuspensionSimpleTest, ANoseIntoARealWallSetsWallSteerOnlyWhenSlow)
{
    const UMath::Vector3 east = {1.0f, 0.0f, 0.0f};
    for (float speed : {3.0f, 12.0f})
    {
        SCOPED_TRACE(speed);
        PVehicle *car = nullptr;
        // The two runs use different lanes, z = -5 and 5, so the second car is not blocked by the
        // first one still standing at the wall.
        car = world.Settled(speed < 5.0f ? "simple" : "fwd", simpletest::kWallX - 5.0f, speed < 5.0f ? -5.0f : 5.0f,
                            east);
        ASSERT_NE(car, nullptr);
        SuspensionSimple *simple = simpletest::Mechanic<SuspensionSimple>(car);
        Body(car)->SetLinearVelocity(UVector3(east) * speed);
        simple->MatchSpeed(speed);
        bool set = false, hit = false;
        float previous = speed;
        // The car starts 5 m short with its nose about 2.2 m ahead, leaving 2.8 m. At 3 m/s that
        // takes about 56 steps, so 90 are enough for both speeds.
        for (int step = 0; step < 90; ++step)
        {
            world.Step(1);
            const float v = Body(car)->GetLinearVelocity().x;
            // Losing more than 2 m/s in one step is taken as hitting the wall; rolling resistance
            // is far smaller. The slow car can still reach this because stopping costs it 3 m/s.
            const bool impact = previous - v > 2.0f;
            hit = hit || impact;
            // The fast run ends at the first blow because the car is slower afterwards, and a
            // later contact below 7.5 m/s could rightly set wall steer.
            if (impact && speed > 7.5f)
            {
                // The first blow comes at the full closing speed.
                EXPECT_EQ(simple->GetAgainstWall(), 0.0f) << step;
                break;
            }
            set = set || simple->GetAgainstWall() != 0.0f;
            previous = v;
        }
        EXPECT_TRUE(hit);
        if (speed < 7.5f)
        {
            EXPECT_TRUE(set);
        }
        else
        {
            EXPECT_FALSE(set);
        }
    }
}
TEST_F(SuspensionSimpleTest, AFixedDriveTorqueAcceleratesTheCarAndSteeringTurnsItRight)
{
    PVehicle *car = nullptr;
    SuspensionSimple *simple = Settled("simple", &car, 0.0f);
    ASSERT_NE(simple, nullptr);
    // Moves the car back for a run-up but keeps its settled height, so it does not start with a
    // drop or a bottomed-out spring.
    Body(car)->SetPosition(UMath::Vector3{0.0f, Body(car)->GetPosition().y, -35.0f});
    Drive(car)->torque = 2000.0f; // N m at the rear wheels
    Drive(car)->gear = G_FIRST;
    Input(car)->controls.fGas = 1.0f;
    world.Step(120);
    const UMath::Vector3 v = Body(car)->GetLinearVelocity();
    EXPECT_GT(v.z, 5.0f);
    // Steering is still zero, so even drive on both rear wheels must leave the car running
    // straight.
    EXPECT_LT(std::fabs(v.x), 0.05f);
    // Full throttle in first gear lets the driven wheels spin, within the tolerated slip.
    EXPECT_TRUE(simple->GetWheel(2).IsSlipAllowed());
    EXPECT_FALSE(simple->GetWheel(0).IsSlipAllowed());
    EXPECT_LE(std::fabs(simple->GetWheelSlip(2)), simple->GetToleratedSlip(2));

    Input(car)->controls.fSteering = 0.5f;
    world.Step(30);
    // Positive steering must give a positive yaw rate and a velocity towards +x, which together
    // fix the sign convention for a right turn.
    EXPECT_GT(Body(car)->GetAngularVelocity().y, 0.1f);
    EXPECT_GT(Body(car)->GetLinearVelocity().x, 0.5f);
    EXPECT_EQ(simple->GetNumWheelsOnGround(), 4);
}
} // namespace suspension_simple_test
