#include "vehicle/suspension_racer.h"

#include "physics/icollision_body.h"
#include "physics/irigidbody.h"
#include "sim/sim.h"
#include "vehicle/racer_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
using racertest::Body;
using racertest::Drive;
using racertest::Input;
using racertest::Suspension;
using testsupport::RacerSpec;

constexpr float kG = 9.81f;

// Static compression of one corner of the racer: a quarter of its weight over the spring rate.
float RestCompression()
{
    return RacerSpec::kMass * kG * 0.25f / (RacerSpec::kSpring * 175.1268f);
}

class SuspensionRacerTest : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_TRUE(world.IsReady()); }

    PVehicle *Drop(const char *name, const UMath::Vector3 &position)
    {
        PVehicle *car = world.Create(name, position);
        EXPECT_NE(car, nullptr);
        return car;
    }

    static std::vector<testsupport::CarDesc> Cars()
    {
        using testsupport::AttribValue;
        using testsupport::CarDesc;
        std::vector<CarDesc> cars = {racertest::TestRacer("racer"), racertest::TestRacer("awd"),
                                     racertest::TestRacer("lsd"),   racertest::TestRacer("blowout"),
                                     racertest::TestRacer("short"), racertest::TestRacer("wide"),
                                     racertest::TestRacer("midblow")};
        cars[1].Set("transmission", "TORQUE_SPLIT", 0.3f).SetArray("transmission", "DIFFERENTIAL", {0.0f, 0.0f});
        cars[2].SetArray("transmission", "DIFFERENTIAL", {0.0f, 1.0f});
        cars[3].Set("chassis", "SHOCK_BLOWOUT", 0.001f);
        cars[4].Set("chassis", "TRAVEL", AttribValue::Of(AxlePair{1.0f, 1.0f}));
        // Wheels outside the body's sides, so that a rolled car touches down on them first.
        cars[5].Set("chassis", "TRACK_WIDTH", AttribValue::Of(AxlePair{2.4f, 2.4f}));
        cars[6].Set("chassis", "SHOCK_BLOWOUT", 0.1f);
        return cars;
    }

    // Dropped and settled on its springs with the brake held, then the brake released.
    PVehicle *AtRest(const char *name)
    {
        PVehicle *car = Drop(name, {0.0f, 1.2f, 0.0f});
        if (car == nullptr)
            return nullptr;
        Input(car)->controls.fBrake = 1.0f;
        world.Step(240);
        Input(car)->controls.fBrake = 0.0f;
        return car;
    }

    // Mount points this high above flat ground: the ride height plus gap.
    static UMath::Vector3 Above(float gap, float z = 0.0f)
    {
        return {0.0f, 0.7f + RacerSpec::kRideHeight * 0.0254f + gap, z};
    }

    racertest::RacerWorld world{Cars()};
};

TEST_F(SuspensionRacerTest, RacersChooseIt)
{
    PVehicle *car = Drop("racer", {0.0f, 1.2f, 0.0f});
    ASSERT_NE(car, nullptr);
    SuspensionRacer *racer = Suspension(car);
    ASSERT_NE(racer, nullptr);
    EXPECT_EQ(car->Find<ISuspension>(), static_cast<ISuspension *>(racer));
    EXPECT_EQ(racer->GetNumWheels(), 4u);
}

TEST_F(SuspensionRacerTest, SettlesToRideHeightAndSleepsWithTheBrakeHeld)
{
    PVehicle *car = Drop("racer", {0.0f, 1.2f, 0.0f});
    ASSERT_NE(car, nullptr);
    SuspensionRacer *racer = Suspension(car);
    // Dropped with the brake off: a held brake puts the car to sleep wherever its bounce is.
    world.Step(240);

    ASSERT_EQ(racer->GetNumWheelsOnGround(), 4);
    for (unsigned int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(racer->GetCompression(i), RestCompression(), 0.001f);
        EXPECT_NEAR(racer->GetWheelLoad(i), RacerSpec::kMass * kG * 0.25f, RacerSpec::kMass * kG * 0.005f);
    }
    // The mount points hang at the ride height less the static compression.
    const float mount = Body(car)->GetPosition().y - Body(car)->GetDimension().y;
    EXPECT_NEAR(mount, RacerSpec::kRideHeight * 0.0254f - RestCompression(), 0.001f);
    EXPECT_LT(Body(car)->GetSpeed(), 0.01f);
    Chassis::State state;
    racer->ComputeState(1.0f / 60.0f, state);
    EXPECT_EQ(racer->DoSleep(state), Chassis::SS_LATERAL); // no brake: only the sideways terms sleep

    Input(car)->controls.fBrake = 1.0f;
    world.Step(30);
    racer->ComputeState(1.0f / 60.0f, state);
    EXPECT_EQ(racer->DoSleep(state), Chassis::SS_ALL);
    EXPECT_LT(Body(car)->GetSpeed(), 0.001f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(racer->GetWheelAngularVelocity(i), 0.0f) << i;
    EXPECT_NEAR(Body(car)->GetPosition().y - Body(car)->GetDimension().y,
                RacerSpec::kRideHeight * 0.0254f - RestCompression(), 0.001f);
}

struct SplitCase
{
    const char *name;
    float bias0, factor, w0, w1;
    bool traction0, traction1, locked;
    float split0, split1;
};

TEST(SuspensionRacerDifferential, SplitsTorque)
{
    const SplitCase cases[] = {
        {"open", 0.5f, 0.0f, 20.0f, 10.0f, true, true, false, 0.5f, 0.5f},
        {"limited, faster side 0 gets a third", 0.5f, 1.0f, 20.0f, 10.0f, true, true, false, 1.0f / 3.0f, 2.0f / 3.0f},
        {"limited, faster side 1 gets a third", 0.5f, 1.0f, 10.0f, 20.0f, true, true, false, 2.0f / 3.0f, 1.0f / 3.0f},
        {"half limited", 0.5f, 0.5f, 20.0f, 10.0f, true, true, false, 0.25f + 1.0f / 6.0f, 0.25f + 1.0f / 3.0f},
        {"locked keeps the bias", 0.3f, 1.0f, 20.0f, 10.0f, true, true, true, 0.3f, 0.7f},
        {"a side in the air keeps the bias", 0.5f, 1.0f, 20.0f, 10.0f, true, false, false, 0.5f, 0.5f},
        {"no spin keeps the bias", 0.3f, 1.0f, 0.0f, 0.0f, true, true, false, 0.3f, 0.7f},
        {"centre with a front bias", 0.3f, 0.0f, 40.0f, 20.0f, true, true, false, 0.3f, 0.7f},
    };
    for (const SplitCase &c : cases)
    {
        SCOPED_TRACE(c.name);
        SuspensionRacer::Differential d;
        d.angular_vel[0] = c.w0;
        d.angular_vel[1] = c.w1;
        d.has_traction[0] = c.traction0;
        d.has_traction[1] = c.traction1;
        d.bias0 = c.bias0;
        d.factor = c.factor;
        d.CalcSplit(c.locked);
        EXPECT_NEAR(d.torque_split[0], c.split0, 1e-6f);
        EXPECT_NEAR(d.torque_split[1], c.split1, 1e-6f);
    }
}

TEST(SuspensionRacerSlope, TheLoadShareFallsWithTheSlopeAlongTheHeadingDownToAFloor)
{
    const struct
    {
        float along; // ground normal . heading
        float share;
    } cases[] = {
        {0.0f, 1.0f},             // flat
        {-0.1f, 0.96f},           // a 10 % slope either way
        {0.4f, 0.36f},            // just above the floor
        {0.45f, 0.3f},            // 0.19 held at the floor
        {1.0f, 0.3f},             // a wall: -3 held at the floor
    };
    for (const auto &c : cases)
        EXPECT_NEAR(SuspensionRacer::SlopeLoadFactor(c.along), c.share, 1e-5f) << c.along;
}

TEST_F(SuspensionRacerTest, OpenCentreSplitsByTorqueSplitAndLimitedSlipFavoursTheSlowerWheel)
{
    PVehicle *awd = world.Create("awd", Above(0.0f, -20.0f));
    PVehicle *lsd = world.Create("lsd", Above(0.0f, 20.0f));
    ASSERT_NE(awd, nullptr);
    ASSERT_NE(lsd, nullptr);
    world.Step(120);
    const float torque = 1200.0f;
    Drive(awd)->torque = torque;
    Drive(lsd)->torque = torque;
    // The limited-slip car's left rear wheel spins at twice its right one.
    Suspension(lsd)->SetWheelAngularVelocity(2, 20.0f);
    Suspension(lsd)->SetWheelAngularVelocity(3, 10.0f);
    world.Step(1);

    const SuspensionRacer &a = *Suspension(awd);
    EXPECT_FLOAT_EQ(a.GetWheel(0).GetDriveTorque(), torque * 0.3f * 0.5f);
    EXPECT_FLOAT_EQ(a.GetWheel(1).GetDriveTorque(), torque * 0.3f * 0.5f);
    EXPECT_FLOAT_EQ(a.GetWheel(2).GetDriveTorque(), torque * 0.7f * 0.5f);
    EXPECT_FLOAT_EQ(a.GetWheel(3).GetDriveTorque(), torque * 0.7f * 0.5f);

    const SuspensionRacer &l = *Suspension(lsd);
    EXPECT_EQ(l.GetWheel(0).GetDriveTorque(), 0.0f); // rear drive
    EXPECT_NEAR(l.GetWheel(2).GetDriveTorque(), torque / 3.0f, 0.01f);
    EXPECT_NEAR(l.GetWheel(3).GetDriveTorque(), torque * 2.0f / 3.0f, 0.01f);
}

TEST_F(SuspensionRacerTest, BottomingOutClampsStampsAndLiftsTheBody)
{
    // One inch of travel holds less than the car's weight: it rides on its bump stops.
    PVehicle *car = world.Create("short", Above(0.05f));
    ASSERT_NE(car, nullptr);
    SuspensionRacer *racer = Suspension(car);
    float lifted = 0.0f;
    for (int i = 0; i < 120; ++i)
    {
        world.Step(1);
        lifted = std::max(lifted, racer->GetBottomOutLift());
    }
    const float travel = 0.0254f;
    for (unsigned int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(racer->GetCompression(i), travel);
        EXPECT_EQ(racer->GetWheel(i).GetBottomOutTime(), Sim::GetTime());
    }
    EXPECT_GT(lifted, 0.0f);
    EXPECT_GT(racer->GetBottomOutLift(), 0.0f);
    // Each step's lift puts the mount points back at the ride height less the travel.
    const float mount = Body(car)->GetPosition().y - Body(car)->GetDimension().y;
    EXPECT_NEAR(mount, RacerSpec::kRideHeight * 0.0254f - travel, 0.002f);

    // A car with the usual travel never bottoms out at rest.
    PVehicle *normal = world.Create("racer", Above(0.0f, 20.0f));
    world.Step(120);
    EXPECT_EQ(Suspension(normal)->GetWheel(0).GetBottomOutTime(), 0.0f);
}

TEST_F(SuspensionRacerTest, DamperForceAboveTheBlowoutIsDropped)
{
    // Both dropped from 10 cm: the car whose shocks blow out at 0.1 % of its weight carries only
    // its springs; the other's dampers add to the load while the springs move. A third, whose shocks
    // blow out at 10 % of the weight, keeps the bump forces below that and drops the rest.
    PVehicle *blown = world.Create("blowout", Above(0.1f, -20.0f));
    PVehicle *damped = world.Create("racer", Above(0.1f, 20.0f));
    PVehicle *mid = world.Create("midblow", Above(0.1f, 0.0f));
    ASSERT_NE(blown, nullptr);
    ASSERT_NE(damped, nullptr);
    ASSERT_NE(mid, nullptr);
    const float k = RacerSpec::kSpring * 175.1268f;
    const float limit = 0.1f * RacerSpec::kMass * kG;
    float largestDamping = 0.0f, largestKept = 0.0f;
    int loadedSteps = 0;
    for (int step = 0; step < 60; ++step)
    {
        world.Step(1);
        const SuspensionRacer &b = *Suspension(blown);
        for (unsigned int i = 0; i < 4; ++i)
            if (b.IsWheelOnGround(i))
            {
                ++loadedSteps;
                EXPECT_NEAR(b.GetWheelLoad(i), b.GetCompression(i) * k, 0.5f) << "step " << step << " wheel " << i;
            }
        const SuspensionRacer &d = *Suspension(damped);
        if (d.IsWheelOnGround(0))
            largestDamping = std::max(largestDamping, std::fabs(d.GetWheelLoad(0) - d.GetCompression(0) * k));
        const SuspensionRacer &m = *Suspension(mid);
        for (unsigned int i = 0; i < 4; ++i)
            if (m.IsWheelOnGround(i))
                largestKept = std::max(largestKept, m.GetWheelLoad(i) - m.GetCompression(i) * k);
    }
    EXPECT_GT(loadedSteps, 100);
    EXPECT_GT(largestDamping, 500.0f);
    EXPECT_LE(largestKept, limit + 0.5f);
    EXPECT_GT(largestKept, limit * 0.25f);
}

// Rolling at 1.5 m/s with a 5 cm/s sideways drift, each tyre's sideways force would be thousands
// of newtons; it is held to what stops a quarter of the car's mass sideways in one step.
TEST_F(SuspensionRacerTest, ASmallSidewaysDriftIsStoppedByAtMostAQuarterOfTheMassPerWheel)
{
    PVehicle *car = AtRest("racer");
    ASSERT_NE(car, nullptr);
    Body(car)->SetLinearVelocity({0.05f, 0.0f, 1.5f});
    Body(car)->SetAngularVelocity({0.0f, 0.0f, 0.0f});
    world.Step(1);
    const SuspensionRacer &racer = *Suspension(car);
    ASSERT_EQ(racer.GetNumWheelsOnGround(), 4);
    const float cap = 0.05f * 60.0f * 0.25f * Body(car)->GetMass();
    for (unsigned int i = 0; i < 4; ++i)
    {
        const UMath::Vector3 &f = racer.GetWheel(i).GetForce();
        EXPECT_LT(f.x, 0.0f) << i; // against the drift
        EXPECT_NEAR(std::fabs(f.x), cap, cap * 0.01f) << i;
    }
}

// Yawing slowly while rolling, every tyre's sideways force is at its cap whatever the grip, so the
// yaw torque of a drag car is 1.6 times that of the same car racing.
TEST_F(SuspensionRacerTest, ADragCarTakesMoreYawTorqueFromItsTyres)
{
    PVehicle *car = AtRest("racer");
    ASSERT_NE(car, nullptr);
    SuspensionRacer *racer = Suspension(car);
    ICollisionBody *collision = car->Find<ICollisionBody>();
    ASSERT_NE(collision, nullptr);
    const UMath::Vector3 position = Body(car)->GetPosition();
    auto yawTorque = [&](DriverStyle style)
    {
        car->SetDriverStyle(style);
        Body(car)->SetPosition(position);
        Body(car)->SetLinearVelocity({0.0f, 0.0f, 1.5f});
        Body(car)->SetAngularVelocity({0.0f, 0.05f, 0.0f});
        racer->MatchSpeed(1.5f);
        collision->SetForce({0.0f, 0.0f, 0.0f});
        collision->SetTorque({0.0f, 0.0f, 0.0f});
        racer->OnTaskSimulate(1.0f / 60.0f);
        return collision->GetTorque().y;
    };
    const float racing = yawTorque(STYLE_RACING);
    const float drag = yawTorque(STYLE_DRAG);
    ASSERT_EQ(racer->GetNumWheelsOnGround(), 4);
    ASSERT_LT(racing, -1.0f); // against the yaw
    EXPECT_NEAR(drag / racing, 1.6f, 0.03f);
}

struct LandingCase
{
    const char *axis;
    UMath::Vector3 spin;   // rad/s, body frame (the car starts level, facing +z)
    UMath::Vector3 landed; // after the landing step
};

TEST_F(SuspensionRacerTest, LandingHalvesYawAndRoll)
{
    const LandingCase cases[] = {
        {"yaw", {0.0f, 1.0f, 0.0f}, {0.0f, 0.5f, 0.0f}},
        {"roll", {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.5f}},
        {"pitch", {1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
    };
    for (const LandingCase &c : cases)
    {
        SCOPED_TRACE(c.axis);
        // Just above the ground at rest: the jump help has no speed to act on before it lands.
        PVehicle *car = world.Create("racer", Above(0.001f));
        ASSERT_NE(car, nullptr);
        SuspensionRacer *racer = Suspension(car);
        ASSERT_EQ(racer->GetNumWheelsOnGround(), 0);
        Body(car)->SetAngularVelocity(c.spin);
        int steps = 0;
        while (racer->GetNumWheelsOnGround() == 0 && steps < 10)
        {
            world.Step(1);
            ++steps;
        }
        ASSERT_GT(racer->GetNumWheelsOnGround(), 0);
        const UMath::Vector3 &w = Body(car)->GetAngularVelocity();
        EXPECT_NEAR(w.x, c.landed.x, 1e-4f);
        EXPECT_NEAR(w.y, c.landed.y, 1e-4f);
        EXPECT_NEAR(w.z, c.landed.z, 1e-4f);
        world.Clear();
    }
}

TEST_F(SuspensionRacerTest, SteepGroundUnderAWheelGivesNoForce)
{
    // A wide-track car rolled about its forward axis with its low front mount point 1 cm into the
    // ground: at 80 degrees the body's up . ground normal is 0.17 and no wheel takes force; at 76
    // (0.24) and 70 degrees (0.34) the two low wheels carry load.
    const struct
    {
        float degrees;
        bool loaded;
    } cases[] = {{80.0f, false}, {76.0f, true}, {70.0f, true}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.degrees);
        PVehicle *car = world.Create("wide", {0.0f, 3.0f, 0.0f});
        ASSERT_NE(car, nullptr);
        SuspensionRacer *racer = Suspension(car);
        const UMath::Vector3 &arm = racer->GetWheelLocalPos(0);
        const float a = c.degrees * 3.14159265f / 180.0f;
        const float height = -(arm.x * std::sin(a) + arm.y * std::cos(a)) - 0.01f;
        UMath::Matrix4 m = UMath::Matrix4::kIdentity;
        m.v0 = {std::cos(a), std::sin(a), 0.0f, 0.0f};
        m.v1 = {-std::sin(a), std::cos(a), 0.0f, 0.0f};
        Body(car)->PlaceObject(m, UMath::Vector3{0.0f, height, 0.0f});
        racer->Reset();
        world.Step(1);
        float load = 0.0f;
        for (unsigned int i = 0; i < 4; ++i)
        {
            load += racer->GetWheelLoad(i);
            if (!c.loaded)
            {
                const UMath::Vector3 &f = racer->GetWheel(i).GetForce();
                EXPECT_EQ(f.x * f.x + f.y * f.y + f.z * f.z, 0.0f) << i;
            }
        }
        if (c.loaded)
            EXPECT_GT(load, 0.0f);
        else
            EXPECT_EQ(load, 0.0f);
        EXPECT_EQ(racer->GetNumWheelsOnGround(), c.loaded ? 2 : 0);
        world.Clear();
    }
}

TEST_F(SuspensionRacerTest, MatchSpeedRollsEveryWheelAndLockedWheelsReportNoSpin)
{
    PVehicle *car = world.Create("racer", Above(0.0f));
    ASSERT_NE(car, nullptr);
    SuspensionRacer *racer = Suspension(car);
    racer->MatchSpeed(20.0f);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(racer->GetWheel(i).GetAngularVelocity(), 20.0f / racer->GetWheelRadius(i)) << i;
        EXPECT_EQ(racer->GetWheelTraction(i), 1.0f) << i;
    }
    // Rolling on the ground with full traction, the spin reported is the road speed's.
    world.Step(60);
    Body(car)->SetLinearVelocity(UMath::Vector3{0.0f, 0.0f, 5.0f});
    racer->MatchSpeed(5.0f);
    world.Step(1);
    for (int i = 0; i < 4; ++i)
    {
        if (racer->GetWheelTraction(i) >= 1.0f)
        {
            EXPECT_FLOAT_EQ(racer->GetWheelAngularVelocity(i),
                            racer->GetWheel(i).GetRoadSpeed() / racer->GetWheelRadius(i))
                << i;
        }
    }
    // A hard brake at walking pace locks the wheels; a locked wheel reports no spin.
    Input(car)->controls.fBrake = 1.0f;
    world.Step(20);
    bool anyLocked = false;
    for (int i = 0; i < 4; ++i)
        if (racer->GetWheel(i).IsBrakeLocked())
        {
            anyLocked = true;
            EXPECT_EQ(racer->GetWheelAngularVelocity(i), 0.0f) << i;
        }
    EXPECT_TRUE(anyLocked);
}

// Every wheel's state and the body's, as bytes.
std::vector<unsigned char> Snapshot(PVehicle *car)
{
    std::vector<float> v;
    const SuspensionRacer &r = *Suspension(car);
    for (unsigned int i = 0; i < 4; ++i)
    {
        const SuspensionRacer::Tire &t = r.GetWheel(i);
        for (const UMath::Vector3 &x : {t.GetPosition(), t.GetVelocity(), t.GetForce()})
            v.insert(v.end(), {x.x, x.y, x.z});
        v.insert(v.end(), {t.GetCompression(), t.GetAngularVelocity(), t.GetLoad(), t.GetCurrentSlip(),
                           t.GetLateralForce(), t.GetLongitudeForce(), t.GetTraction(), t.GetSlipAngle()});
    }
    for (const UMath::Vector3 &x :
         {Body(car)->GetPosition(), Body(car)->GetLinearVelocity(), Body(car)->GetAngularVelocity()})
        v.insert(v.end(), {x.x, x.y, x.z});
    std::vector<unsigned char> bytes(v.size() * sizeof(float));
    std::memcpy(bytes.data(), v.data(), bytes.size());
    return bytes;
}

// Dropped onto the ground, driven by a scripted torque up the 10 % slope and braked to rest.
std::vector<unsigned char> DriveUpTheSlope(float *highest, float *endSpeed)
{
    racertest::RacerWorld world({racertest::TestRacer("racer")});
    EXPECT_TRUE(world.IsReady());
    PVehicle *car = world.Create("racer", {0.0f, 1.2f, 20.0f});
    EXPECT_NE(car, nullptr);
    if (car == nullptr)
        return {};
    *highest = 0.0f;
    for (int step = 0; step < 600; ++step)
    {
        // Half a second to land, a torque rising to 2000 N m for five seconds, then the brake.
        const float t = static_cast<float>(step) / 60.0f;
        Drive(car)->torque = step < 30 || step >= 330 ? 0.0f : std::min(2000.0f, 400.0f * (t - 0.5f) + 500.0f);
        Input(car)->controls.fBrake = step >= 330 ? 1.0f : 0.0f;
        world.Step(1);
        *highest = std::max(*highest, Body(car)->GetPosition().y);
    }
    *endSpeed = Body(car)->GetSpeed();
    return Snapshot(car);
}

TEST(SuspensionRacerDeterminism, TwiceRunDriveUpTheSlopeMatchesByteForByte)
{
    float highest[2], endSpeed[2];
    const std::vector<unsigned char> first = DriveUpTheSlope(&highest[0], &endSpeed[0]);
    const std::vector<unsigned char> second = DriveUpTheSlope(&highest[1], &endSpeed[1]);
    ASSERT_FALSE(first.empty());
    EXPECT_GT(highest[0], 2.0f); // climbed well up the slope
    EXPECT_LT(endSpeed[0], 0.05f);
    EXPECT_EQ(first, second);
}
} // namespace
