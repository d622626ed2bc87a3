// The trailer suspension: unhitched it rolls free with its centre of gravity at the origin;
// hitched it brakes; the cornering curve, the hand brake's two regimes, the friction limit and
// wheels without compression.
#include "vehicle/suspension_trailer.h"

#include "physics/articulation.h"
#include "physics/icollision_body.h"
#include "physics/idynamics_entity.h"
#include "physics/irigidbody.h"
#include "vehicle/racer_fixture.h"
#include "vehicle/simple_fixture.h"
#include "vehicle/vehicle_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace suspension_trailer_test
{
using racertest::Body;
using racertest::Input;
using testsupport::RacerSpec;

constexpr float kDT = 1.0f / 60.0f;
constexpr float kInch = 0.0254f;
constexpr float kLbFt = 1.3558f;
constexpr float kPi = 3.14159265f;
constexpr float kGrippy = 3.0f; // static grip of "trailer": the cornering curve is never limited

// Grip is stored per axle, so a single number has to be written as a front and rear pair.
testsupport::AttribValue BothAxles(float value)
{
    return testsupport::AttribValue::Of(AxlePair{value, value});
}

// The two trailers differ only in static grip: the first is raised to 3.0, the second keeps the
// default and so can reach its friction limit. The tractor is there only to be hitched to.
std::vector<testsupport::CarDesc> Cars()
{
    using testsupport::TrailerCar;
    return {
        simpletest::TestCar(TrailerCar("trailer").Set("tires", "STATIC_GRIP", BothAxles(kGrippy)), "SuspensionTrailer"),
        simpletest::TestCar(TrailerCar("slippery"), "SuspensionTrailer"),
        simpletest::TestCar(testsupport::RacerCar("tractor"), "SuspensionRacer"),
    };
}

class SuspensionTrailerTest : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_TRUE(world.IsReady()); }
    // Runs while the world member still exists, since members are destroyed after TearDown; the
    // joints are thus released before the bodies they join.
    void TearDown() override
    {
        for (PVehicle *car : hitched)
            Dynamics::Articulation::Release(Entity(car));
    }

    // Gives the interface type that the articulation calls take, or null for a vehicle without a
    // dynamics entity.
    static Dynamics::IEntity *Entity(PVehicle *car)
    {
        IDynamicsEntity *entity = car->Find<IDynamicsEntity>();
        return entity != nullptr ? static_cast<Dynamics::IEntity *>(entity) : nullptr;
    }

    // Returns the trailer mechanic and, on request, its vehicle. The vehicle pointer is written
    // even when it is null, and all four wheels must be on the ground so that tests start from a
    // loaded suspension.
    SuspensionTrailer *Settled(const char *name, PVehicle **vehicle = nullptr, float x = 0.0f)
    {
        PVehicle *car = world.Settled(name, x);
        if (vehicle != nullptr)
            *vehicle = car;
        SuspensionTrailer *trailer = car != nullptr ? simpletest::Mechanic<SuspensionTrailer>(car) : nullptr;
        EXPECT_NE(trailer, nullptr) << name;
        if (trailer != nullptr)
        {
            EXPECT_EQ(trailer->GetNumWheelsOnGround(), 4) << name;
        }
        return trailer;
    }

    // Joins the trailer to a tractor standing ahead of it (no step is taken while joined).
    void Hitch(PVehicle *trailer)
    {
        PVehicle *tractor = world.Create("tractor", {Body(trailer)->GetPosition().x, 1.0f, 6.0f});
        // This leaves only the helper, not the test that called it, so the caller checks the hitch
        // itself afterwards.
        ASSERT_NE(tractor, nullptr);
        Dynamics::Articulation::Create(Entity(tractor), {0.0f, 0.0f, -3.0f}, Entity(trailer), {0.0f, 0.0f, 3.0f},
                                       Dynamics::Articulation::JF_NONE);
        // Recorded only once the joint exists, because TearDown releases one joint for each entry.
        hitched.push_back(trailer);
    }

    // Computes the state without stepping the world, so a test sees the effect of inputs or a
    // hitch at once, with the car still where it was.
    static Chassis::State StateOf(const SuspensionTrailer &trailer)
    {
        Chassis::State state;
        trailer.ComputeState(kDT, state);
        return state;
    }

    simpletest::SimpleWorld world{Cars()};
    std::vector<PVehicle *> hitched;
};

TEST_F(SuspensionTrailerTest, UnhitchedItIgnoresItsBrakesWithTheCentreOfGravityAtTheOrigin)
{
    PVehicle *car = nullptr;
    SuspensionTrailer *trailer = Settled("trailer", &car);
    ASSERT_NE(trailer, nullptr);
    // Both brakes are fully applied from the start, so the zero inputs below come from the missing
    // hitch and not from idle controls.
    Input(car)->controls.fBrake = 1.0f;
    Input(car)->controls.fHandBrake = 1.0f;
    ICollisionBody *body = car->Find<ICollisionBody>();
    ASSERT_NE(body, nullptr);

    ASSERT_FALSE(trailer->IsHitched());
    Chassis::State state = StateOf(*trailer);
    EXPECT_EQ(state.brake_input, 0.0f);
    EXPECT_EQ(state.ebrake_input, 0.0f);
    for (const UMath::Vector3 &cog : {state.cog, body->GetCenterOfGravity()})
    {
        EXPECT_EQ(cog.x, 0.0f);
        EXPECT_EQ(cog.y, 0.0f);
        EXPECT_EQ(cog.z, 0.0f);
    }
    // It rolls on: a second later only drag has slowed it.
    Body(car)->SetLinearVelocity(UMath::Vector3{0.0f, 0.0f, 5.0f});
    // The wheels are matched to the body's new speed; otherwise the tyres would have to be spun up
    // by the road and slow the trailer.
    trailer->MatchSpeed(5.0f);
    world.Step(60);
    EXPECT_GT(Body(car)->GetLinearVelocity().z, 4.8f);
    for (unsigned int i = 0; i < 4; ++i)
        EXPECT_EQ(trailer->GetWheelTraction(i), 1.0f) << i;

    Hitch(car);
    ASSERT_TRUE(trailer->IsHitched());
    state = StateOf(*trailer);
    EXPECT_EQ(state.brake_input, 1.0f);
    EXPECT_EQ(state.ebrake_input, 1.0f);
    // The roll centre is given as a height above the ground and is turned into an offset from the
    // body's origin. 20 in is 0.508 m, so the centre lies 0.192 m plus the ride height below the
    // origin.
    const float y = 20.0f * kInch - (0.7f + RacerSpec::kRideHeight * kInch); // ROLL_CENTER 20 in
    EXPECT_NEAR(state.cog.y, y, 1e-5f);
    // No step has run since the hitch, so the body must carry the new centre of gravity without
    // one.
    EXPECT_NEAR(body->GetCenterOfGravity().y, y, 1e-5f);
    EXPECT_EQ(state.cog.z, 0.0f);
}

TEST_F(SuspensionTrailerTest, BrakesActAgainstTheRoadSpeed)
{
    SuspensionTrailer *trailer = Settled("trailer");
    ASSERT_NE(trailer, nullptr);
    // Foot brake 1000 x 1.3558 x 4 = 5423.2 N m and hand brake 1500 x 1.3558 x 10 = 20337 N m. The
    // two add up to 25760.2 N m, negative when rolling forwards and positive when rolling
    // backwards.
    const float foot = 1000.0f * kLbFt * 4.0f; // BRAKES front, foot-pounds
    const float hand = 1500.0f * kLbFt * 10.0f;
    SuspensionTrailer::Tire &tire = trailer->GetWheel(0);
    for (float road : {10.0f, -10.0f})
    {
        SCOPED_TRACE(road);
        tire.BeginFrame();
        tire.SetBrake(1.0f);
        tire.SetEBrake(1.0f);
        tire.UpdateLoaded(0.0f, road, 3000.0f, kDT);
        EXPECT_NEAR(tire.GetAppliedTorque(), (road > 0.0f ? -1.0f : 1.0f) * (foot + hand), 0.1f);
        EXPECT_EQ(tire.GetAngularVelocity(), 0.0f);
        // Slip is the wheel's surface speed minus the road speed, and a held wheel has none: 0 -
        // 10 = -10.
        EXPECT_EQ(tire.GetCurrentSlip(), -road);
    }
}

// A slip angle and the curve's value there, as a multiple of load times grip scale.
struct CorneringCase
{
    float degrees;
    float factor;
};

TEST_F(SuspensionTrailerTest, FrontTyresCornerOnTheFixedCurve)
{
    SuspensionTrailer *trailer = Settled("trailer");
    ASSERT_NE(trailer, nullptr);
    SuspensionTrailer::Tire &tire = trailer->GetWheel(0);
    const float load = 3000.0f, road = 10.0f;
    // The curve rises to 1.75 at 10 degrees, falls to 1.65 at 12 and has the same value at 30, so
    // the points cover the climb, the peak and the flat end.
    for (const CorneringCase &c : {CorneringCase{0.0f, 0.0f}, CorneringCase{5.0f, 1.0f}, CorneringCase{10.0f, 1.75f},
                                   CorneringCase{12.0f, 1.65f}, CorneringCase{30.0f, 1.65f}})
    {
        SCOPED_TRACE(c.degrees);
        // Both directions are tried because the curve is read by magnitude and the force must
        // oppose the side speed.
        for (float side : {1.0f, -1.0f})
        {
            tire.BeginFrame();
            tire.SetBrake(0.0f);
            tire.SetEBrake(0.0f);
            // The side speed is chosen to produce the wanted angle: at 5 degrees and 10 m/s it is
            // about 0.875 m/s.
            tire.UpdateLoaded(side * road * std::tan(c.degrees * kPi / 180.0f), road, load, kDT);
            // Within the arctangent's approximation.
            EXPECT_NEAR(tire.GetLateralForce(), -side * load * RacerSpec::kGripScale * c.factor, 0.002f * load);
            // The slip angle is in turns, so 10 degrees reads as about 0.0278.
            EXPECT_NEAR(tire.GetSlipAngle(), side * c.degrees / 360.0f, 5e-5f);
        }
    }
}

struct HandBrakeCase
{
    unsigned int wheel;
    float ebrake;
    float scale; // of the curve's lateral force
};

TEST_F(SuspensionTrailerTest, ALightHandBrakeLocksTheWheelsYetRaisesTheRearGrip)
{
    SuspensionTrailer *trailer = Settled("trailer");
    ASSERT_NE(trailer, nullptr);
    // Heavily loaded, so that the hand brake's torque stays inside the friction limit.
    const float load = 30000.0f, road = 10.0f;
    const float lateral = road * std::tan(5.0f * kPi / 180.0f); // the curve gives 1.0 at 5 degrees
    for (const HandBrakeCase &c :
         {HandBrakeCase{2, 0.0f, 1.5f}, HandBrakeCase{2, 0.3f, 1.5f}, HandBrakeCase{2, 0.5f, 1.5f},
          HandBrakeCase{2, 0.7f, 0.75f}, HandBrakeCase{0, 0.3f, 1.0f}, HandBrakeCase{0, 0.7f, 1.0f}})
    {
        SCOPED_TRACE(std::to_string(c.wheel) + " at " + std::to_string(c.ebrake));
        SuspensionTrailer::Tire &tire = trailer->GetWheel(c.wheel);
        tire.BeginFrame();
        tire.SetBrake(0.0f);
        tire.SetEBrake(c.ebrake);
        tire.UpdateLoaded(lateral, road, load, kDT);
        // Looked up at the angle the tyre itself worked out, so the arctangent's error cancels and
        // the force can be checked to half a newton.
        const float curve = TrailerCorneringForce.GetValue(std::fabs(tire.GetSlipAngle()));
        EXPECT_NEAR(curve, 1.0f, 0.002f);
        EXPECT_NEAR(tire.GetLateralForce(), -load * c.scale * curve, 0.5f);
        if (c.ebrake > 0.0f)
        {
            EXPECT_EQ(tire.GetAngularVelocity(), 0.0f);
            EXPECT_EQ(tire.GetCurrentSlip(), -road);
            // Traction reads 0 for any applied hand brake here, even where the lateral grip is
            // raised.
            EXPECT_EQ(trailer->GetWheelTraction(c.wheel), 0.0f);
        }
        else
            EXPECT_NEAR(tire.GetAngularVelocity(), road / tire.GetRadius(), 1e-4f);
    }
}

TEST_F(SuspensionTrailerTest, PastTheStaticGripTheTyreSlidesAtTheDynamicGrip)
{
    SuspensionTrailer *trailer = Settled("slippery");
    ASSERT_NE(trailer, nullptr);
    SuspensionTrailer::Tire &tire = trailer->GetWheel(0);
    const float load = 3000.0f;
    tire.BeginFrame();
    tire.SetBrake(0.0f);
    tire.SetEBrake(0.0f);
    // 10 degrees: the curve's 1.75 is above the static grip of 1.2.
    tire.UpdateLoaded(10.0f * std::tan(10.0f * kPi / 180.0f), 10.0f, load, kDT);
    const float longitudinal = tire.GetLongitudeForce();
    const float lateral = tire.GetLateralForce();
    // The cornering term comes after the limit: take it back out.
    const float s = std::sin(10.0f * kPi / 180.0f);
    // The cornering term took sin(10 degrees) x lateral / 2 off the longitudinal force, so adding
    // it back gives the value that the limit produced.
    const float limited = longitudinal + s * lateral * 0.5f;
    // Both components are scaled together, so their combined length, not each one, equals load
    // times dynamic grip.
    EXPECT_NEAR(std::sqrt(lateral * lateral + limited * limited), load * RacerSpec::kDynamicGrip, 1.0f);
}

TEST_F(SuspensionTrailerTest, AWheelWithoutCompressionCarriesNoLoad)
{
    PVehicle *car = nullptr;
    SuspensionTrailer *trailer = Settled("trailer", &car);
    ASSERT_NE(trailer, nullptr);
    // Shows that the wheels carried load before the lift, so the zeroes below are a change.
    for (unsigned int i = 0; i < 4; ++i)
        ASSERT_GT(trailer->GetWheelLoad(i), 0.0f) << i;
    // Lifts the body a metre clear of the ground. No step follows, so the frame start and the
    // wheel forces are called by hand, in that order, on the lifted pose.
    Body(car)->ModifyYPos(1.0f);
    Chassis::State state = StateOf(*trailer);
    for (unsigned int i = 0; i < 4; ++i)
        trailer->GetWheel(i).BeginFrame();
    trailer->DoWheelForces(state);
    EXPECT_EQ(trailer->GetNumWheelsOnGround(), 0);
    for (unsigned int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(trailer->GetCompression(i), 0.0f);
        EXPECT_FALSE(trailer->IsWheelOnGround(i));
        EXPECT_EQ(trailer->GetWheelLoad(i), 0.0f);
        EXPECT_EQ(trailer->GetWheel(i).GetForce().y, 0.0f);
    }
}
} // namespace suspension_trailer_test
