/*
 * Checks the simplified driving that moves a car without simulating it: speed, pose, ride height
 * and the switch back to full simulation. The fixture settles a simulated racer, turns emulation
 * on and holds one drive order, which a test edits before Think runs a single update and reads
 * back the speed. Expected values follow from a flat 10 m/s2 table, a top speed of 40 m/s and
 * updates of 0.1 s. The slope test at the end builds its own map, because it needs ramps under the
 * car.
 */
#include "ai/emulated_driving.h"

#include "physics/irbvehicle.h"
#include "physics/irigidbody.h"
#include "physics/pvehicle.h"
#include "physics/rb_vehicle.h"
#include "support/ai_scenario.h"
#include "vehicle/racer_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

namespace
{
// Ten equal samples make the acceleration independent of speed, so the tests need no
// interpolation: 10 m/s2 over 0.1 s is 1 m/s.
constexpr float kAccel[AI::kAccelSamples] = {10, 10, 10, 10, 10, 10, 10, 10, 10, 10}; // m/s^2

float Dot(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A settled racer on the flat asphalt, switched to emulated physics, driving towards +z.
class EmulatedDrivingTest : public ::testing::Test
{
  protected:
    // The car settles under full simulation before emulation takes over. The body is fetched
    // before the switch and used after it, even once simulation is back, so the tests rely on the
    // car keeping one rigid body through both modes.
    void SetUp() override
    {
        world = std::make_unique<racertest::RacerWorld>(std::vector<testsupport::CarDesc>{
            racertest::TestRacer("racer").Mechanic("BEHAVIOR_MECHANIC_RIGIDBODY", "RBVehicle")});
        ASSERT_TRUE(world->IsReady());
        car = world->Create("racer", {0.0f, 1.2f, 0.0f});
        ASSERT_NE(car, nullptr);
        world->Step(120);
        body = racertest::Body(car);
        AI::EnableSimplePhysics(*car);
        ASSERT_TRUE(AI::IsSimplePhysicsActive(*car));
        // The drive speed (30) comes before the skill (0) here; swapping the two floats would
        // still compile. The last number is the top speed of 40.
        drive = AI::EmulatedDrive{{0.0f, 0.0f, 30.0f}, 30.0f, 0.0f, kAccel, 40.0f, nullptr};
    }

    void TearDown() override
    {
        world->Clear();
        world.reset();
    }

    // Projecting the velocity on its own direction gives its length, so the result is never
    // negative. A car reversing at 5.5 m/s would also read 5.5, which is why the reversing test
    // looks at the z component.
    float Think(float dT = 0.1f)
    {
        AI::UpdateSimplePhysics(*car, *car, drive, dT);
        return Dot(body->GetLinearVelocity(), Unit(body->GetLinearVelocity()));
    }

    void SetSpeed(float v) { body->SetLinearVelocity({0.0f, 0.0f, v}); }

    // A zero vector comes back unchanged instead of being divided by its zero length.
    static UMath::Vector3 Unit(const UMath::Vector3 &v)
    {
        const float l = std::sqrt(Dot(v, v));
        return l > 0.0f ? UMath::Vector3{v.x / l, v.y / l, v.z / l} : v;
    }

    std::unique_ptr<racertest::RacerWorld> world;
    PVehicle *car = nullptr;
    IRigidBody *body = nullptr;
    AI::EmulatedDrive drive{};
};
} // namespace

TEST(EmulatedDriving, AccelerationTableIsInterpolatedOverTheTopSpeed)
{
    // Ten samples span 0 to 45 m/s, so they lie 45 / 9 = 5 apart. Speed 7.5 is halfway between the
    // second sample (8) and the third (7), hence 7.5.
    const float table[AI::kAccelSamples] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    EXPECT_FLOAT_EQ(AI::AccelerationAt(table, 45.0f, 0.0f), 9.0f);
    EXPECT_FLOAT_EQ(AI::AccelerationAt(table, 45.0f, -7.5f), 7.5f); // |at|
    EXPECT_FLOAT_EQ(AI::AccelerationAt(table, 45.0f, 45.0f), 0.0f);
    EXPECT_FLOAT_EQ(AI::AccelerationAt(table, 45.0f, 90.0f), 0.0f);
    // With a top speed of 0 the samples have no spacing; the answer is 0, not the first sample.
    EXPECT_FLOAT_EQ(AI::AccelerationAt(table, 0.0f, 10.0f), 0.0f);
}

struct SpeedRow
{
    const char *name;
    float skill;
    float start;      // m/s
    float driveSpeed; // m/s
    float expected;   // m/s after 0.1 s
};

TEST_F(EmulatedDrivingTest, SpeedFollowsTheTableTheSkillAndTheDriveSpeed)
{
    // Slowing is limited to 30 x 0.1 = 3 m/s per update, but the skill's top speed is a hard cap.
    // At skill 0 it is 0.75 x 40 = 30, so 35 drops straight to 30 and not to 32; at skill 1, 45
    // becomes 40 and not 42.
    const SpeedRow rows[] = {
        {"skill 0 accelerates at half the table", 0.0f, 0.0f, 30.0f, 0.5f},
        {"skill 1 accelerates at the full table", 1.0f, 0.0f, 30.0f, 1.0f},
        {"never past the drive speed", 1.0f, 0.0f, 0.4f, 0.4f},
        {"slows at 30 m/s2", 0.0f, 20.0f, 10.0f, 17.0f},
        {"slows no lower than the drive speed", 0.0f, 20.0f, 19.0f, 19.0f},
        {"skill 0 tops out at 75 %", 0.0f, 35.0f, 50.0f, 30.0f},
        {"skill 1 tops out at the top speed", 1.0f, 45.0f, 50.0f, 40.0f},
    };
    for (const SpeedRow &row : rows)
    {
        SCOPED_TRACE(row.name);
        drive.skill = row.skill;
        drive.driveSpeed = row.driveSpeed;
        // Only the speed is reset between rows. The car creeps on by about 11 m over the whole
        // table, so the target 30 m ahead stays in front.
        SetSpeed(row.start);
        EXPECT_NEAR(Think(), row.expected, 0.001f);
    }
}

TEST_F(EmulatedDrivingTest, FlatGroundLevelsTheCarAtRideHeight)
{
    drive.dest = {0.0f, 20.0f, 30.0f}; // high above: the flat face still levels the car
    SetSpeed(10.0f);
    const UMath::Vector3 before = body->GetPosition();
    Think();
    UMath::Vector3 up;
    UMath::Vector3 forward;
    body->GetUpVector(up);
    body->GetForwardVector(forward);
    EXPECT_NEAR(up.y, 1.0f, 0.0001f);
    EXPECT_NEAR(forward.y, 0.0f, 0.0001f);
    EXPECT_GT(forward.z, 0.99f);
    EXPECT_GT(body->GetPosition().z, before.z);
    EXPECT_GT(body->GetPosition().y, body->GetDimension().y); // ground 0 + ride height + half height
    EXPECT_EQ(body->GetAngularVelocity().x, 0.0f);
    EXPECT_GT(body->GetLinearVelocity().y, 0.0f); // the velocity still points at the target
}

TEST_F(EmulatedDrivingTest, ReversingMovesBackAtHalfSpeedFacingTheTarget)
{
    // The gear alone selects reversing; the target stays ahead. The speed first grows from 10 to
    // 11 m/s and is then halved and turned round.
    racertest::Drive(car)->gear = G_REVERSE;
    drive.skill = 1.0f;
    SetSpeed(10.0f);
    const float z = body->GetPosition().z;
    Think();
    UMath::Vector3 forward;
    body->GetForwardVector(forward);
    EXPECT_GT(forward.z, 0.99f);
    EXPECT_NEAR(body->GetLinearVelocity().z, -5.5f, 0.01f); // -(10 + 1) / 2
    EXPECT_LT(body->GetPosition().z, z);
}

TEST_F(EmulatedDrivingTest, SwitchingBackKeepsTheSpeedWithASecondInvulnerable)
{
    SetSpeed(12.0f);
    Think();
    const float speed = car->GetSpeed();
    AI::DisableSimplePhysics(*car, *car);
    EXPECT_FALSE(AI::IsSimplePhysicsActive(*car));
    EXPECT_EQ(car->GetPhysicsMode(), PHYSICS_MODE_SIMULATED);
    EXPECT_NEAR(car->GetSpeed(), speed, 0.01f);
    IRBVehicle *rb = car->Find<IRBVehicle>();
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->GetInvulnerability(), INVULNERABLE_FROM_PHYSICS_SWITCH);
    world->Step(70); // past the second
    EXPECT_EQ(rb->GetInvulnerability(), INVULNERABLE_NONE);
    // Not emulated: an update moves nothing.
    const UMath::Vector3 p = body->GetPosition();
    // The order still asks for 30 m/s, so only the inactive emulation keeps the car in place.
    AI::UpdateSimplePhysics(*car, *car, drive, 0.1f);
    EXPECT_EQ(body->GetPosition().z, p.z);
}

TEST_F(EmulatedDrivingTest, OffTheWorldTheCarPitchesTowardsItsTargetAtItsHeight)
{
    body->SetPosition({200.0f, 5.0f, 200.0f}); // beyond the world's ground
    world->Step(1);
    ASSERT_TRUE(car->IsOffWorld());
    drive.dest = {200.0f, 20.0f, 230.0f};
    SetSpeed(10.0f);
    Think();
    UMath::Vector3 up;
    UMath::Vector3 forward;
    body->GetUpVector(up);
    body->GetForwardVector(forward);
    // The target is 15 m up and 30 m ahead, a climb of about 26.6 degrees, which puts forward.y
    // near 0.45 and up.y near 0.89. The bounds are loose around these values; the dot product is
    // the strict check.
    EXPECT_GT(forward.y, 0.3f); // pointing up at the target
    EXPECT_LT(up.y, 0.95f);
    EXPECT_NEAR(Dot(up, forward), 0.0f, 0.0001f);
    // Without a ground or a cookie trail the height is the target's, 1 m up.
    EXPECT_GT(body->GetPosition().y, 21.0f + body->GetDimension().y - 0.001f);
}

namespace
{
// The loop's ground with two ramps rising 4 m along +x inside the ring: 30 degrees at z 20..30 and
// 60 degrees at z 40..50, filed into the cells they cover.
constexpr float kRampX = -20.0f;
constexpr float kRampHeight = 4.0f; // m

// One instance holds both ramps and is filed into the cells around them. Rising 4 m, the 30 degree
// ramp runs 4 / tan 30 = 6.93 m and the 60 degree one 2.31 m, so the gentle run bounds both when
// cells are collected.
testsupport::ScenarioMap RampMap()
{
    testsupport::ScenarioMap map = testsupport::LoopMap();
    testsupport::ArticleDesc ramps;
    const float gentle = kRampHeight / std::tan(30.0f * 3.14159265f / 180.0f);
    const float steep = kRampHeight / std::tan(60.0f * 3.14159265f / 180.0f);
    ramps.strips = {testsupport::RampStrip(kRampX, 20.0f, kRampX + gentle, 30.0f, 0.0f, kRampHeight),
                    testsupport::RampStrip(kRampX, 40.0f, kRampX + steep, 50.0f, 0.0f, kRampHeight)};
    ramps.surfaces = {"asphalt"};
    testsupport::InstanceDesc at;
    at.article = map.pack.Article(ramps);
    const uint16_t instance = map.pack.Instance(at);
    // Samples 5 m apart can hit the same cell again; the set files the instance once per cell.
    std::set<uint32_t> cells;
    for (float x = kRampX; x <= kRampX + gentle + 10.0f; x += 5.0f)
        for (float z = 20.0f; z <= 50.0f; z += 5.0f)
            cells.insert(map.world.CellOf(x, z));
    for (uint32_t cell : cells)
        map.world.File(cell, 0, (static_cast<uint32_t>(map.pack.Section()) << 16) | instance);
    return map;
}
} // namespace

// Over a face up to 45 degrees the emulated car lies along it; over a steeper one it keeps
// (0, 1, 0) up and heads at its target as it is.
TEST(EmulatedDrivingSlope, AFaceSteeperThan45DegreesKeepsTheCarUpright)
{
    auto scenario = std::make_unique<testsupport::AIScenario>(RampMap());
    ASSERT_TRUE(scenario->IsReady());
    const int index = scenario->AddVehicle("AIVehicleNobodyRegistered", {-5.0f, 1.0f, 0.0f}, {0, 0, 1});
    ASSERT_GE(index, 0);
    // Settled on the flat first. The cases then move the body by hand with no simulation step in
    // between, so the emulated update alone decides the pose.
    scenario->Step(60);
    PVehicle *car = scenario->Vehicle(index);
    ASSERT_NE(car, nullptr);
    ASSERT_FALSE(car->IsOffWorld());
    IRigidBody *body = car->GetRigidBody();
    AI::EnableSimplePhysics(*car);
    ASSERT_TRUE(AI::IsSimplePhysicsActive(*car));

    struct Case
    {
        const char *name;
        float x, z; // over the ramp, where it stands 2 m high
        float upY;  // the up the car takes
    };
    const float gentleRun = kRampHeight / std::tan(30.0f * 3.14159265f / 180.0f);
    const float steepRun = kRampHeight / std::tan(60.0f * 3.14159265f / 180.0f);
    // Halfway along, the ramps are at x = -16.54 and x = -18.85. On the 30 degree face the up axis
    // is the face's normal: up.y = cos 30 = 0.866 and up.x = -sin 30 = -0.5.
    const Case cases[] = {
        {"30 degrees: along the face", kRampX + gentleRun * 0.5f, 25.0f, std::cos(30.0f * 3.14159265f / 180.0f)},
        {"60 degrees: upright", kRampX + steepRun * 0.5f, 45.0f, 1.0f},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        const float y = kRampHeight * 0.5f + 1.0f;
        body->SetPosition({c.x, y, c.z});
        body->SetLinearVelocity({0.0f, 0.0f, 5.0f});
        // The target level with the car, straight ahead.
        const AI::EmulatedDrive drive{{c.x, y - 1.0f, c.z + 30.0f}, 30.0f, 1.0f, kAccel, 40.0f, nullptr};
        AI::UpdateSimplePhysics(*car, *car, drive, 0.1f);
        UMath::Vector3 up;
        body->GetUpVector(up);
        EXPECT_NEAR(up.y, c.upY, 0.01f);
        // The upright row stores the literal 1.0f, so the exact comparison finds it. The exact
        // zeros then rule out a slight lean that the 0.01 tolerance would let through.
        if (c.upY == 1.0f)
        {
            EXPECT_EQ(up.x, 0.0f);
            EXPECT_EQ(up.z, 0.0f);
        }
        else
        {
            EXPECT_LT(up.x, -0.4f); // leaning back from the rise along +x
        }
    }
    AI::DisableSimplePhysics(*car, *car);
}
