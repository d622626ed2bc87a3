// The wheel queries as the racer, traffic, simple and trailer suspensions answer them: the answers
// all share, then the ones that differ, as one table over the suspensions.
#include "physics/articulation.h"
#include "physics/icollision_body.h"
#include "physics/idynamics_entity.h"
#include "physics/irigidbody.h"
#include "support/death_test_style.h"
#include "vehicle/racer_fixture.h"
#include "vehicle/simple_fixture.h"
#include "vehicle/suspension_racer.h"
#include "vehicle/suspension_simple.h"
#include "vehicle/suspension_traffic.h"
#include "vehicle/suspension_trailer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wheel_queries_test
{
using racertest::Input;
using testsupport::RacerSpec;

constexpr float kDT = 1.0f / 60.0f;
// Written to each chassis in Cars() and expected back from GetRenderMotion.
constexpr float kRenderMotion = 0.25f;

// The values index kColumns, cars and suspensions alike, so their order must stay that of the
// table's rows.
enum Kind
{
    RACER,
    TRAFFIC,
    SIMPLE,
    TRAILER,
};

struct Column
{
    Kind kind;
    const char *car;
    const char *suspension;
};

// SetUp pushes one car per row in this order. A row moved without its Kind would make
// cars[TRAILER] or suspensions[SIMPLE] pick the wrong vehicle.
const Column kColumns[] = {
    {RACER, "racer", "SuspensionRacer"},
    {TRAFFIC, "traffic", "SuspensionTraffic"},
    {SIMPLE, "simple", "SuspensionSimple"},
    {TRAILER, "trailer", "SuspensionTrailer"},
};

std::vector<testsupport::CarDesc> Cars()
{
    std::vector<testsupport::CarDesc> cars;
    for (const Column &c : kColumns)
    {
        testsupport::CarDesc car = c.kind == TRAILER ? testsupport::TrailerCar(c.car) : testsupport::RacerCar(c.car);
        car.Set("chassis", "RENDER_MOTION", kRenderMotion);
        cars.push_back(simpletest::TestCar(car, c.suspension));
    }
    // SetUp does not create this one, since it has no row in the table; HitchTrailer does when a
    // test needs it.
    cars.push_back(simpletest::TestCar(testsupport::RacerCar("tractor"), "SuspensionRacer"));
    return cars;
}

// The tyre of wheel i as its Wheel, whichever suspension owns it.
const Wheel &WheelOf(const Chassis *chassis, unsigned int i)
{
    // The chassis must be one of these four suspensions. The last cast is dereferenced without a
    // null check, so a further type needs its own branch before it.
    if (const auto *s = dynamic_cast<const SuspensionSimple *>(chassis))
        return s->GetWheel(i);
    if (const auto *s = dynamic_cast<const SuspensionTrailer *>(chassis))
        return s->GetWheel(i);
    if (const auto *s = dynamic_cast<const SuspensionTraffic *>(chassis))
        return s->GetWheel(i);
    return dynamic_cast<const SuspensionRacer *>(chassis)->GetWheel(i);
}

// Lets a test write to a wheel, for instance to force its compression. The const is removed only
// from a wheel reached through a non-const chassis.
Wheel &WheelOf(Chassis *chassis, unsigned int i)
{
    return const_cast<Wheel &>(WheelOf(static_cast<const Chassis *>(chassis), i));
}

// The tyre's own spin, rad/s.
float TireSpin(const Chassis *chassis, unsigned int i)
{
    // Reads the wheel itself, not the chassis query GetWheelAngularVelocity, so a test can see
    // what a setter really stored.
    if (const auto *s = dynamic_cast<const SuspensionSimple *>(chassis))
        return s->GetWheel(i).GetAngularVelocity();
    if (const auto *s = dynamic_cast<const SuspensionTrailer *>(chassis))
        return s->GetWheel(i).GetAngularVelocity();
    if (const auto *s = dynamic_cast<const SuspensionTraffic *>(chassis))
        return s->GetWheel(i).GetAngularVelocity();
    return dynamic_cast<const SuspensionRacer *>(chassis)->GetWheel(i).GetAngularVelocity();
}

class WheelQueriesTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.IsReady());
        // The cars stand 12 m apart in x, at -24, -12, 0 and 12.
        float x = -24.0f;
        for (const Column &c : kColumns)
        {
            PVehicle *car = world.Settled(c.car, x);
            ASSERT_NE(car, nullptr) << c.car;
            Chassis *chassis = simpletest::Mechanic<Chassis>(car);
            ASSERT_NE(chassis, nullptr) << c.car;
            // The tests start from settled cars with all four wheels down; the shared queries
            // below expect that count again.
            ASSERT_EQ(chassis->GetNumWheelsOnGround(), 4) << c.car;
            cars.push_back(car);
            suspensions.push_back(chassis);
            x += 12.0f;
        }
    }
    void TearDown() override
    {
        // Only a test that called HitchTrailer has a joint to release. This runs before the world
        // member is destroyed, while the tractor still exists.
        if (tractor != nullptr)
            Dynamics::Articulation::Release(Entity(tractor));
    }

    static Dynamics::IEntity *Entity(PVehicle *car)
    {
        return static_cast<Dynamics::IEntity *>(car->Find<IDynamicsEntity>());
    }

    // The trailer joined to a tractor ahead of it, so that its brakes act; no world step follows.
    void HitchTrailer()
    {
        PVehicle *trailer = cars[TRAILER];
        const UMath::Vector3 &at = racertest::Body(trailer)->GetPosition();
        // The tractor stands 6 m ahead in z. With the joint 3 m behind its centre and 3 m ahead of
        // the trailer's, both ends meet at at.z + 3.
        tractor = world.Create("tractor", {at.x, 1.0f, at.z + 6.0f});
        ASSERT_NE(tractor, nullptr);
        Dynamics::Articulation::Create(Entity(tractor), {0.0f, 0.0f, -3.0f}, Entity(trailer), {0.0f, 0.0f, 3.0f},
                                       Dynamics::Articulation::JF_NONE);
    }

    simpletest::SimpleWorld world{Cars()};
    std::vector<PVehicle *> cars;
    std::vector<Chassis *> suspensions;
    PVehicle *tractor = nullptr;
};

TEST_F(WheelQueriesTest, EverySuspensionAnswersTheSharedQueriesFromItsWheels)
{
    for (const Column &c : kColumns)
    {
        SCOPED_TRACE(c.car);
        Chassis *s = suspensions[c.kind];
        const UMath::Vector3 &up = cars[c.kind]->Find<ICollisionBody>()->GetUpVector();
        EXPECT_EQ(s->GetNumWheels(), 4u);
        EXPECT_EQ(s->GetNumWheelsOnGround(), 4);
        EXPECT_FLOAT_EQ(s->GetRenderMotion(), kRenderMotion);
        for (unsigned int i = 0; i < 4; ++i)
        {
            SCOPED_TRACE(i);
            Wheel &wheel = WheelOf(s, i);
            // Comparing addresses proves that the query returns a reference to the wheel's own
            // member and not to a copy with equal values.
            EXPECT_EQ(&s->GetWheelPos(i), &wheel.GetPosition());
            EXPECT_EQ(&s->GetWheelLocalPos(i), &wheel.GetLocalArm());
            EXPECT_EQ(&s->GetWheelRoadNormal(i), &wheel.GetNormal());
            EXPECT_EQ(&s->GetWheelRoadSurface(i), &wheel.GetSurface());
            EXPECT_EQ(&s->GetWheelVelocity(i), &wheel.GetVelocity());
            // The road plane is kept as a four-vector: x, y and z hold the normal and w the
            // height.
            EXPECT_EQ(s->GetWheelRoadHeight(i), wheel.GetNormal().w);
            EXPECT_EQ(s->GetCompression(i), wheel.GetCompression());
            // The wheel's position is its lower end; the centre lies one radius further along the
            // body's up vector, not along world y.
            const UMath::Vector3 centre = s->GetWheelCenterPos(i);
            const float r = s->GetWheelRadius(i);
            EXPECT_FLOAT_EQ(centre.x, wheel.GetPosition().x + up.x * r);
            EXPECT_FLOAT_EQ(centre.y, wheel.GetPosition().y + up.y * r);
            EXPECT_FLOAT_EQ(centre.z, wheel.GetPosition().z + up.z * r);
            EXPECT_FLOAT_EQ(s->GetRideHeight(i), RacerSpec::kRideHeight * 0.0254f);
            // A height of 10 leaves the spring unloaded. At -1000 the expected result does not
            // contain the height at all: it is a limit that depends only on the spring rate.
            EXPECT_EQ(s->GuessCompression(i, 10.0f), 0.0f);
            EXPECT_FLOAT_EQ(s->GuessCompression(i, -1000.0f), 250.0f / (RacerSpec::kSpring * 175.1268f));

            // On the ground means a compression above 0: exactly 0 is not.
            const float compression = wheel.GetCompression();
            wheel.SetCompression(0.0f);
            EXPECT_FALSE(s->IsWheelOnGround(i));
            wheel.SetCompression(1e-7f);
            EXPECT_TRUE(s->IsWheelOnGround(i));
            // Puts back the settled value, so the forced ones do not outlive this wheel's checks.
            wheel.SetCompression(compression);
        }
    }
}

TEST_F(WheelQueriesTest, EachSuspensionAnswersItsOwnSteeringTractionSlipAndSpin)
{
    // Must come before the simulate calls, because the trailer's brakes act only while it is
    // hitched.
    HitchTrailer();
    for (PVehicle *car : cars)
    {
        Input(car)->controls.fSteering = 0.5f;
        Input(car)->controls.fGas = 1.0f;
        Input(car)->controls.fHandBrake = 1.0f;
    }
    // Runs each suspension's task once by hand, so the controls set above reach the steering and
    // the wheels without the world moving the cars.
    for (Chassis *s : suspensions)
        s->OnTaskSimulate(kDT);

    for (const Column &c : kColumns)
    {
        SCOPED_TRACE(c.car);
        Chassis *s = suspensions[c.kind];
        // Each cast is null for the other kinds, so a pointer may be used only under its own case
        // label.
        const auto *racer = dynamic_cast<const SuspensionRacer *>(s);
        const auto *simple = dynamic_cast<const SuspensionSimple *>(s);
        const auto *traffic = dynamic_cast<const SuspensionTraffic *>(s);
        switch (c.kind)
        {
            case RACER:
                // Steering is answered in turns, not degrees: traffic's 45 degrees come out as 45
                // / 360 = 0.125.
                EXPECT_FLOAT_EQ(s->GetMaxSteering(), racer->GetSteering().Maximum / 360.0f);
                break;
            case TRAFFIC:
                EXPECT_FLOAT_EQ(s->GetMaxSteering(), 45.0f / 360.0f);
                break;
            case SIMPLE:
                EXPECT_FLOAT_EQ(s->GetMaxSteering(), 60.0f / 360.0f);
                break; // the hand brake is on
            case TRAILER:
                EXPECT_EQ(s->GetMaxSteering(), 0.0f);
                break;
        }
        for (unsigned int i = 0; i < 4; ++i)
        {
            SCOPED_TRACE(i);
            // Wheels 0 and 1 are the front pair, 2 and 3 the rear.
            const bool front = i < 2;
            switch (c.kind)
            {
                case RACER:
                    EXPECT_EQ(s->GetWheelTraction(i), racer->GetWheel(i).GetTraction());
                    EXPECT_EQ(s->GetToleratedSlip(i), racer->GetWheel(i).GetToleratedSlip());
                    EXPECT_EQ(s->GetWheelSlipAngle(i), racer->GetWheel(i).GetSlipAngle());
                    // The racer keeps its wheel angles in radians, so dividing by two pi gives
                    // turns; the rear wheels do not steer.
                    if (front)
                        EXPECT_FLOAT_EQ(s->GetWheelSteer(i), racer->GetSteering().Wheels[i] / (2.0f * 3.14159265f));
                    else
                        EXPECT_EQ(s->GetWheelSteer(i), 0.0f);
                    break;
                case TRAFFIC:
                    // Traffic gives a fixed traction per axle here, while the racer and simple
                    // suspensions pass on each wheel's own.
                    EXPECT_EQ(s->GetWheelTraction(i), front ? 1.0f : 0.0f);
                    EXPECT_EQ(s->GetToleratedSlip(i), 1.0f);
                    EXPECT_EQ(s->GetWheelSlipAngle(i), traffic->GetWheel(i).GetSlipAngle());
                    // Half steering gives 0.5 * 45 / 360 = 0.0625 turns, and traffic reports it
                    // for the rear wheels too.
                    EXPECT_FLOAT_EQ(s->GetWheelSteer(i), 0.5f * 45.0f / 360.0f);
                    break;
                case SIMPLE:
                    EXPECT_EQ(s->GetWheelTraction(i), simple->GetWheel(i).GetTraction());
                    EXPECT_EQ(s->GetToleratedSlip(i), simple->GetWheel(i).GetToleratedSlip());
                    EXPECT_EQ(s->GetWheelSlipAngle(i), simple->GetWheel(i).GetSlipAngle());
                    // Only the sign is checked for the simple suspension's front wheels, not the
                    // exact angle.
                    if (front)
                        EXPECT_GT(s->GetWheelSteer(i), 0.0f);
                    else
                        EXPECT_EQ(s->GetWheelSteer(i), 0.0f);
                    break;
                case TRAILER:
                    EXPECT_EQ(s->GetWheelTraction(i), 0.0f);
                    EXPECT_EQ(s->GetToleratedSlip(i), 1.0f);
                    // The trailer has no slip angle per wheel to offer and answers with that of
                    // the whole vehicle.
                    EXPECT_EQ(s->GetWheelSlipAngle(i), cars[TRAILER]->GetSlipAngle());
                    EXPECT_EQ(s->GetWheelSteer(i), 0.0f);
                    break;
            }
        }
    }
}

TEST_F(WheelQueriesTest, OnlyTheSimpleAndRacerSuspensionsTakeAWheelSpin)
{
    for (const Column &c : kColumns)
    {
        SCOPED_TRACE(c.car);
        Chassis *s = suspensions[c.kind];
        const float before = s->GetWheelAngularVelocity(3);
        // Adding 7 to the current spin makes a stored value differ from an ignored one. Traffic
        // and trailer must still report the old spin.
        s->SetWheelAngularVelocity(3, before + 7.0f);
        if (c.kind == SIMPLE)
            EXPECT_FLOAT_EQ(s->GetWheelAngularVelocity(3), before + 7.0f);
        else if (c.kind == RACER)
            EXPECT_FLOAT_EQ(TireSpin(s, 3), before + 7.0f);
        else
            EXPECT_EQ(s->GetWheelAngularVelocity(3), before);
    }
}

TEST_F(WheelQueriesTest, MatchSpeedRollsEveryWheelAtTheSpeed)
{
    for (const Column &c : kColumns)
    {
        SCOPED_TRACE(c.car);
        Chassis *s = suspensions[c.kind];
        // Rolling without slip means spin = speed / radius, so at 12 m/s a wheel of 0.4 m would
        // turn at 30 rad/s.
        s->MatchSpeed(12.0f);
        for (unsigned int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(TireSpin(s, i), 12.0f / s->GetWheelRadius(i)) << i;
    }
}

using WheelQueriesDeathTest = WheelQueriesTest;

TEST_F(WheelQueriesDeathTest, AWheelOutsideZeroToThreeIsCaught)
{
    // The program starts its threads in the child only.
    testsupport::ChooseDeathTestStyle();
    for (const Column &c : kColumns)
    {
        SCOPED_TRACE(c.car);
        const Chassis *s = suspensions[c.kind];
        // 4 is the first index past the last wheel. Each EXPECT_DEATH runs its statement in a
        // child process, so the loop goes on to the next suspension, and the message must contain
        // "wheel index".
        EXPECT_DEATH(s->GetWheelLoad(4), "wheel index");
    }
    // The lower bound is tried on the simple suspension alone, through a query that takes a signed
    // index.
    EXPECT_DEATH(suspensions[SIMPLE]->GetWheelAngularVelocity(-1), "wheel index");
}
} // namespace wheel_queries_test
