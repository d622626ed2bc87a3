// The wheel's ground probe on a loaded world: its mount point and velocity, the probe tolerance,
// the face and plane found on flat ground, a 10 % slope and a banked turn, and the surface that
// sticks to the wheel for the surface's STICK seconds.
#include "physics/physics_object.h"
#include "physics/rigid_body_world_fixture.h"
#include "sim/sim_fakes.h"
#include "sim/sim_surface.h"
#include "support/sim_fixture.h"
#include "support/world_writer.h"
#include "vehicle/wheel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace testsupport;

namespace wheel_test
{
constexpr float kStep = 1.0f / 60.0f;
const UMath::Vector3 kZero = {0.0f, 0.0f, 0.0f};

// Asphalt sticks for 2 s, grass and gravel not at all.
void Surfaces(VaultSchema &schema, VaultDesc &db)
{
    schema.Class("simsurface").Field("STICK", "float");
    db.ExportClass("simsurface");
    db.Collection("simsurface", "null");
    db.Collection("simsurface", "unknown");
    db.Collection("simsurface", "asphalt").Set("STICK", 2.0f);
    db.Collection("simsurface", "grass").Set("STICK", 0.0f);
    db.Collection("simsurface", "gravel").Set("STICK", 0.0f);
}

// Section 1, 10 m cells over 100 m x 100 m: flat ground over x and z -20..20, asphalt for x < 0
// and grass beyond; a 10 % slope of gravel rising along +z over x 31..39, z -10..10 (0 m at
// z -10); a quarter of a banked turn around (-45, 0, -45), radii 8 to 14, banked 15 degrees.
rbtest::Scenery Tracks()
{
    rbtest::Scenery scenery;
    ArticleDesc ground;
    ground.strips = {GroundStrip(-20, -20, 20, 20, 0.0f, 8)};
    ground.strips[0].faces = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1};
    ground.surfaces = {"asphalt", "grass"};
    ArticleDesc slope;
    slope.strips = {SlopeStrip(-4, -10, 4, 10, 0.0f, 0.1f, 4)};
    slope.surfaces = {"gravel"};
    ArticleDesc bank;
    bank.strips = {BankedTurnStrip({0, 0, 0}, 8.0f, 14.0f, 0.0f, 0.25f, 15.0f, 8)};
    bank.surfaces = {"asphalt"};

    InstanceDesc at;
    at.article = scenery.pack.Article(ground);
    scenery.pack.Instance(at);
    at.article = scenery.pack.Article(slope);
    at.position = {35.0f, 0.0f, 0.0f};
    scenery.pack.Instance(at);
    at.article = scenery.pack.Article(bank);
    at.position = {-45.0f, 0.0f, -45.0f};
    scenery.pack.Instance(at);
    scenery.world.FileInstances(scenery.pack);
    return scenery;
}

UMath::Matrix4 At(const UMath::Vector3 &position, float yawTurns = 0.0f)
{
    UMath::Matrix4 m;
    VU0_MATRIX4setyrot(m, yawTurns);
    m.v3 = {position.x, position.y, position.z, 1.0f};
    return m;
}

const Attrib::Collection *Surface(const char *name)
{
    return SimSurface::Lookup(UCrc32(Attrib::StringToKey(name)));
}

class WheelTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(vault.IsLoaded());
        SimSurface::InitSystem();
        rbtest::Scenery tracks = Tracks();
        world = std::make_unique<rbtest::LoadedWorld>(tracks.world, tracks.pack);
        ASSERT_TRUE(world->IsLoaded());
    }
    void TearDown() override
    {
        world.reset();
        SimSurface::ShutdownSystem();
    }

    // One step of a wheel on a body at position moving at velocity, without rotation.
    static bool Probe(Wheel &wheel, const UMath::Vector3 &position, const UMath::Vector3 &velocity = kZero)
    {
        return wheel.UpdatePosition(kZero, velocity, At(position), kZero, kStep, 0.0f, true, nullptr, 1.4f);
    }

    SimHarness vault{SimTaskOrder(), SimSubSystemNames(), &Surfaces};
    std::unique_ptr<rbtest::LoadedWorld> world;
};

TEST_F(WheelTest, ANewWheelIsClearAndKeepsItsFlags)
{
    Wheel wheel(0x5);
    EXPECT_EQ(wheel.GetFlags(), 0x5u);
    EXPECT_EQ(wheel.GetSurface(), SimSurface::kNull);
    EXPECT_EQ(wheel.GetSurfaceStick(), 0.0f);
    EXPECT_EQ(wheel.GetWorld().GetTolerance(), 0.025f);
    EXPECT_FALSE(wheel.GetWorld().OnValidFace());
    EXPECT_FALSE(wheel.IsOnGround());
}

TEST_F(WheelTest, TheMountPointMovesWithTheBodyAndItsSpin)
{
    Wheel wheel(0);
    wheel.SetLocalArm({0.8f, -0.3f, 1.3f});
    // A quarter turn about y: the body's right axis is world -z, its forward world +x.
    const UMath::Matrix4 m = At({5.0f, 0.5f, 2.0f}, 0.25f);
    const UMath::Vector3 spin = {0.0f, 2.0f, 0.0f};
    const UMath::Vector3 cog = {0.0f, -0.2f, 0.0f};
    wheel.UpdatePosition(spin, {1.0f, 0.0f, 0.0f}, m, cog, kStep, 0.0f, false, nullptr, 1.4f);

    const UMath::Vector3 &arm = wheel.GetWorldArm();
    EXPECT_NEAR(arm.x, 1.3f, 1e-5f);
    EXPECT_NEAR(arm.y, -0.3f, 1e-5f);
    EXPECT_NEAR(arm.z, -0.8f, 1e-5f);
    EXPECT_NEAR(wheel.GetPosition().x, 6.3f, 1e-5f);
    EXPECT_NEAR(wheel.GetPosition().y, 0.2f, 1e-5f);
    EXPECT_NEAR(wheel.GetPosition().z, 1.2f, 1e-5f);
    // spin × (arm - cog) + linear: (0, 2, 0) × (1.3, -0.1, -0.8) = (-1.6, 0, -2.6).
    EXPECT_NEAR(wheel.GetVelocity().x, -0.6f, 1e-5f);
    EXPECT_NEAR(wheel.GetVelocity().y, 0.0f, 1e-5f);
    EXPECT_NEAR(wheel.GetVelocity().z, -2.6f, 1e-5f);
}

TEST_F(WheelTest, TheProbeToleranceIsTheReachOfTheStepCappedAtHalfTheBody)
{
    struct Case
    {
        const char *name;
        UMath::Vector3 velocity;
        float extra, bodyHeight, tolerance;
    } cases[] = {
        {"at rest", {0, 0, 0}, 0.02f, 1.4f, 0.02f},
        {"rolling", {3, 0, 4}, 0.02f, 1.4f, 5.0f * kStep + 0.02f},
        {"falling", {0, -6, 0}, 0.0f, 1.4f, 6.0f * kStep},
        {"rising reaches nothing more", {0, 6, 0}, 0.02f, 1.4f, 0.02f},
        {"capped at half the body", {30, -30, 40}, 0.02f, 1.4f, 0.7f},
    };
    for (const Case &c : cases)
    {
        Wheel wheel(0);
        wheel.UpdatePosition(kZero, c.velocity, At({-5, 0.3f, 0}), kZero, kStep, c.extra, false, nullptr, c.bodyHeight);
        EXPECT_NEAR(wheel.GetWorld().GetTolerance(), c.tolerance, 1e-6f) << c.name;
    }
}

TEST_F(WheelTest, TheProbeFindsTheGroundPlaneOnFlatGroundASlopeAndABankedTurn)
{
    const float bank = 15.0f * 3.14159265f / 180.0f;
    const float kMid = 3.5f * 11.25f * 3.14159265f / 180.0f; // the middle of the bank's fourth piece
    struct Case
    {
        const char *name;
        UMath::Vector3 point;
        UMath::Vector3 normal;
        float height; // of the ground under the point
        const char *surface;
    } cases[] = {
        {"flat asphalt", {-5, 0.3f, 3}, {0, 1, 0}, 0.0f, "asphalt"},
        {"flat grass", {5, 0.3f, 3}, {0, 1, 0}, 0.0f, "grass"},
        {"10 % slope", {35, 1.8f, 5}, {0, 1.0f / std::sqrt(1.01f), -0.1f / std::sqrt(1.01f)}, 1.5f, "gravel"},
        // Mid-way along a piece of the bank, 11 m out: the road leans in towards the centre.
        {"banked turn",
         {-45 + 11 * std::cos(kMid), 3.0f, -45 + 11 * std::sin(kMid)},
         {-std::sin(bank) * std::cos(kMid), std::cos(bank), -std::sin(bank) * std::sin(kMid)},
         3.0f * std::tan(bank),
         "asphalt"},
    };
    for (const Case &c : cases)
    {
        Wheel wheel(0);
        ASSERT_TRUE(Probe(wheel, c.point)) << c.name;
        const UMath::Vector4 &n = wheel.GetNormal();
        EXPECT_NEAR(n.x, c.normal.x, 2e-3f) << c.name;
        EXPECT_NEAR(n.y, c.normal.y, 2e-3f) << c.name;
        EXPECT_NEAR(n.z, c.normal.z, 2e-3f) << c.name;
        EXPECT_NEAR(wheel.GetWorld().HeightAtPoint(c.point), c.height, 0.02f) << c.name;
        EXPECT_EQ(wheel.GetSurface().GetConstCollection(), Surface(c.surface)) << c.name;
    }

    Wheel off(0);
    EXPECT_FALSE(Probe(off, {25, 0.3f, 25})) << "off the data";
    EXPECT_EQ(off.GetSurface(), SimSurface::kNull);
}

TEST_F(WheelTest, ASurfaceWithAStickOfTwoIsKeptForTwoSecondsAfterTheWheelLeavesIt)
{
    Wheel wheel(0);
    const UMath::Vector3 velocity = {2.0f, 0.0f, 0.0f};
    UMath::Vector3 position = {-12.0f, 0.3f, 3.0f};
    float onAsphalt = 0.0f;
    // Ten seconds on asphalt, renewed every step.
    for (; onAsphalt < 10.0f; onAsphalt += kStep)
    {
        Probe(wheel, position);
        wheel.UpdateTime(kStep);
        ASSERT_EQ(wheel.GetSurface().GetConstCollection(), Surface("asphalt"));
    }
    EXPECT_NEAR(wheel.GetSurfaceStick(), 2.0f - kStep, 1e-5f);

    // Then onto the grass at x 0: asphalt for 2 s more, grass after.
    position.x = -0.5f;
    float onGrass = -1.0f;
    for (int step = 0; step < 240; ++step)
    {
        Probe(wheel, position, velocity);
        wheel.UpdateTime(kStep);
        position.x += velocity.x * kStep;
        if (onGrass < 0.0f && position.x > 0.0f)
            onGrass = 0.0f;
        else if (onGrass >= 0.0f)
            onGrass += kStep;
        if (onGrass >= 0.0f && onGrass < 1.95f)
        {
            ASSERT_EQ(wheel.GetSurface().GetConstCollection(), Surface("asphalt")) << onGrass << " s on the grass";
        }
        if (onGrass > 2.05f)
        {
            ASSERT_EQ(wheel.GetSurface().GetConstCollection(), Surface("grass")) << onGrass << " s on the grass";
        }
    }
    EXPECT_GT(onGrass, 2.05f);
    EXPECT_EQ(wheel.GetSurfaceStick(), 0.0f) << "grass does not stick";
}

TEST_F(WheelTest, TheStickTimerRunsDown)
{
    struct Case
    {
        float stick, dT, left;
    } cases[] = {{2.0f, 0.5f, 1.5f}, {0.5f, 0.5f, 0.0f}, {0.25f, 0.5f, 0.0f}, {0.0f, 0.1f, 0.0f}, {-1.0f, 0.1f, 0.0f}};
    for (const Case &c : cases)
    {
        Wheel wheel(0);
        SimSurface sticky(Surface("asphalt"));
        wheel.UpdateSurface(sticky);
        wheel.UpdateTime(2.0f - c.stick); // leaves c.stick (or 0 below it)
        if (c.stick <= 0.0f)
            wheel.UpdateTime(2.0f);
        wheel.UpdateTime(c.dT);
        EXPECT_NEAR(wheel.GetSurfaceStick(), c.left, 1e-6f) << c.stick << " less " << c.dT;
    }
}

TEST_F(WheelTest, ResetClearsTheStepButKeepsFlagsArmsAndPosition)
{
    Wheel wheel(0x3);
    wheel.SetLocalArm({0.8f, -0.3f, 1.3f});
    Probe(wheel, {-5.0f, 0.3f, 3.0f}, {1.0f, -1.0f, 0.0f});
    wheel.SetCompression(0.1f);
    wheel.SetForce({1.0f, 2.0f, 3.0f});
    wheel.SetAirTime(0.5f);
    ASSERT_TRUE(wheel.GetWorld().OnValidFace());
    const UMath::Vector3 position = wheel.GetPosition();
    const UMath::Vector3 worldArm = wheel.GetWorldArm();

    wheel.Reset();
    EXPECT_EQ(wheel.GetFlags(), 0x3u);
    EXPECT_EQ(wheel.GetLocalArm().z, 1.3f);
    EXPECT_EQ(wheel.GetWorldArm().x, worldArm.x);
    EXPECT_EQ(wheel.GetPosition().x, position.x);
    EXPECT_EQ(wheel.GetCompression(), 0.0f);
    EXPECT_EQ(wheel.GetForce().z, 0.0f);
    EXPECT_EQ(wheel.GetAirTime(), 0.0f);
    EXPECT_EQ(wheel.GetVelocity().x, 0.0f);
    EXPECT_EQ(wheel.GetNormal().y, 0.0f);
    EXPECT_EQ(wheel.GetSurface(), SimSurface::kNull);
    EXPECT_EQ(wheel.GetSurfaceStick(), 0.0f);
    EXPECT_FALSE(wheel.GetWorld().OnValidFace());
    EXPECT_EQ(wheel.GetWorld().GetTolerance(), 0.025f);
}

// A body standing still over the asphalt, turned a quarter, 0.7 m half height.
class StillBody : public simtest::FakeIRigidBody
{
  public:
    explicit StillBody(UTL::COM::Object *owner) : simtest::FakeIRigidBody(owner) {}
    using simtest::FakeIRigidBody::GetDimension;
    const UMath::Vector3 &GetPosition() const override { return mPosition; }
    const UMath::Vector3 &GetLinearVelocity() const override { return mVelocity; }
    const UMath::Vector3 &GetAngularVelocity() const override { return kZero; }
    void GetMatrix4(UMath::Matrix4 &matrix) const override { matrix = At({99.0f, 99.0f, 99.0f}, 0.25f); }
    UMath::Vector3 GetDimension() const override { return {0.9f, 0.7f, 2.2f}; }
    const WCollider *GetWCollider() const override { return nullptr; }

    UMath::Vector3 mPosition = {-5.0f, 0.5f, 3.0f};
    UMath::Vector3 mVelocity = {0.0f, -60.0f, 0.0f};
};

struct Owner : UTL::COM::Object
{
    Owner() : UTL::COM::Object(1) {}
};

TEST_F(WheelTest, InitPositionPlacesTheWheelFromTheBodysPositionWithoutTheStep)
{
    Owner owner;
    StillBody body(&owner);
    Wheel wheel(0);
    wheel.SetLocalArm({0.0f, -0.4f, 1.0f});
    wheel.InitPosition(body, 0.1f);
    // Row 3 of the matrix is replaced by the body's position; no step, so only the extra
    // tolerance, however fast the body falls.
    EXPECT_NEAR(wheel.GetPosition().x, -4.0f, 1e-5f);
    EXPECT_NEAR(wheel.GetPosition().y, 0.1f, 1e-5f);
    EXPECT_NEAR(wheel.GetPosition().z, 3.0f, 1e-5f);
    EXPECT_NEAR(wheel.GetWorld().GetTolerance(), 0.1f, 1e-6f);
    EXPECT_TRUE(wheel.GetWorld().OnValidFace());
    EXPECT_EQ(wheel.GetSurface().GetConstCollection(), Surface("asphalt"));
}
} // namespace wheel_test
