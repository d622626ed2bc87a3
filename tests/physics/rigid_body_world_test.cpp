// Rigid bodies against the static world: ground contacts under box corners and mesh vertices,
// walls, instance faces as solid geometry and world box objects, with the collision records they
// queue.
#include "physics/rigid_body.h"
#include "physics/rigid_body_fixture.h"
#include "physics/rigid_body_world_fixture.h"
#include "sim/sim_surface.h"
#include "world/wcollision_assets.h"
#include "world/wcollider.h"
#include "world/wcollision_mgr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using rbtest::BodyStart;
using Record = Sim::Collision::Info;

namespace rigid_body_world_test
{
constexpr float kDt = 1.0f / 60.0f;
// A downward speed that sinks a body 1 cm in one step.
constexpr float kSink = -0.6f;
const UMath::Vector4 kOnes = {1.0f, 1.0f, 1.0f, 0.0f};
const UMath::Vector4 kNone = {0.0f, 0.0f, 0.0f, 0.0f};

rbtest::Specs Contact(const char *name)
{
    return rbtest::Specs(name)
        .Friction({1.0f, 0.5f}, {0.5f, 0.25f}, {0.5f, 0.25f})
        .Elasticity(kNone, kNone, kNone)
        .MomentScale(kOnes, kOnes, kOnes);
}

const Attrib::Collection *Surface(const char *name)
{
    return SimSurface::Lookup(UCrc32(Attrib::StringToKey(name)));
}

class RigidBodyWorldTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.sim.IsLoaded());
        world.sim.Init();
        EventManager::Init();
        scenery = std::make_unique<rbtest::LoadedWorld>(patch.world, patch.pack);
        ASSERT_TRUE(scenery->IsLoaded());
    }
    void TearDown() override
    {
        EventManager::RunEvents();
        world.sim.Shutdown();
        scenery.reset();
        EXPECT_EQ(RigidBody::mCount, 0u);
    }

    // A box body of half extents half (its default shape) whose records the log keeps.
    RigidBody *Box(const UMath::Vector3 &position, const UMath::Vector3 &velocity, const UMath::Vector3 &half,
                   const char *owner = "contact")
    {
        BodyStart start;
        start.position = position;
        start.velocity = velocity;
        start.dimension = half;
        RigidBody *body = world.Make(owner, start);
        EXPECT_NE(body, nullptr);
        if (body == nullptr)
            return nullptr;
        log.Listen(body);
        body->ResolveForce({0.0f, 0.0f, 0.0f}); // disturbed: props meet walls and boxes only then
        return body;
    }
    void Step()
    {
        RigidBody::Update(kDt);
        rbtest::RecordLog::Drain();
    }

    rbtest::RigidBodyWorld world{
        {rbtest::Specs("default"), Contact("contact"), Contact("slick").Friction({1.0f}, {0.5f}, {0.5f}),
         Contact("solid").Instance3d(), Contact("resting").Sleep(0.25f)},
        {{"contact", "contact"}, {"slick", "slick"}, {"solid", "solid"}, {"resting", "resting"}}};
    rbtest::Scenery patch = rbtest::GroundPatch();
    std::unique_ptr<rbtest::LoadedWorld> scenery;
    rbtest::RecordLog log;
};

TEST_F(RigidBodyWorldTest, ABoxOneCentimetreIntoTheGroundTakesOneImpulseAndIsPushedOut)
{
    // The lower corners end the step's integration 1 cm under the face.
    RigidBody *body = Box({2.0f, 0.5f, 3.0f}, {0.0f, kSink, 0.0f}, {1.0f, 0.5f, 1.0f});
    const float sunk = 0.5f + kSink * kDt;
    Step();
    const RigidBody::Volatile &s = body->GetState();
    EXPECT_EQ(s.leversInContact, 4);
    EXPECT_NEAR(s.position.y, sunk + 0.01f, 2e-4f); // out by the deepest depth
    EXPECT_GT(s.linearVel.y, kSink);                // the impulse stopped the fall
    EXPECT_FALSE(body->HasHadWorldCollision());     // ground contacts are not wall contacts

    ASSERT_EQ(log.records.size(), 1u); // one impulse a step, for the first lower corner
    const Record &r = log.records[0];
    EXPECT_EQ(r.Type(), Record::GROUND);
    EXPECT_EQ(r.flags & ~(7u << Record::kTypeShift) & ~Record::kSliding, 0u);
    EXPECT_NEAR(r.armA.x, -1.0f, 1e-6f);
    EXPECT_NEAR(r.armA.y, -0.5f, 1e-6f);
    EXPECT_NEAR(r.armA.z, 1.0f, 1e-6f);
    EXPECT_NEAR(r.position.x, 1.0f, 1e-5f); // the corner before the push
    EXPECT_NEAR(r.position.y, sunk - 0.5f, 1e-5f);
    EXPECT_NEAR(r.position.z, 4.0f, 1e-5f);
    EXPECT_NEAR(r.normal.y, 1.0f, 2e-4f);
    EXPECT_EQ(r.objA, body->Behavior::GetOwner()->GetInstanceHandle());
    EXPECT_EQ(r.objB, nullptr);
    EXPECT_EQ(r.objAsurface, body->GetPrimitives().GetHead()->mMaterial);
    EXPECT_EQ(r.objBsurface, Surface("asphalt"));
    EXPECT_FLOAT_EQ(r.objAVel.y, kSink);
    EXPECT_EQ(r.objBVel.y, 0.0f);
    EXPECT_NEAR(r.closingVel.y, kSink, 1e-4f);
    EXPECT_GT(r.force, 0.0f);
    EXPECT_FLOAT_EQ(r.impulseA, r.force / s.mass);
    EXPECT_EQ(r.impulseB, 0.0f);
}

TEST_F(RigidBodyWorldTest, AThinBoxAtRestProbesAQuarterMetreAboveEachCorner)
{
    // A box 10 cm thick at rest reaches only 5 cm up from its centre, so each corner's probe is
    // raised by the floor of 0.25 m, and the collider's search takes a face up to 1 m above that:
    // a corner sunk deeper than 1.25 m finds no ground.
    struct Case
    {
        float upperDepth; // m of its upper corners under the face; the lower ones 0.1 m deeper
        int levers;
    };
    float x = -6.0f;
    for (const Case &c : {Case{1.12f, 8}, Case{1.2f, 4}, Case{1.28f, 0}})
    {
        SCOPED_TRACE(c.upperDepth);
        RigidBody *body = Box({x, -c.upperDepth - 0.05f, 0.0f}, {0.0f, 0.0f, 0.0f}, {1.0f, 0.05f, 1.0f});
        x += 4.0f;
        ASSERT_NE(body, nullptr);
        Step();
        EXPECT_EQ(body->GetState().leversInContact, c.levers);
        world.Release(body);
    }
}

// The standard patch with a deck 2.5 m up beside it.
class RigidBodyUnderDeckTest : public RigidBodyWorldTest
{
  protected:
    RigidBodyUnderDeckTest() { patch = rbtest::GroundPatch(true); }
};

TEST_F(RigidBodyUnderDeckTest, ABoxDrivingUnderADeckIsNotLiftedOntoIt)
{
    // Beyond the ground, under the deck: the upper corners (y 1) probe no higher than the body's
    // top, so the deck's face 1.5 m above them stays out of reach even at 12 m/s.
    RigidBody *body = Box({24.0f, 0.5f, 0.0f}, {12.0f, 0.0f, 0.0f}, {1.0f, 0.5f, 1.0f});
    Step();
    const RigidBody::Volatile &s = body->GetState();
    EXPECT_EQ(s.leversInContact, 0);
    EXPECT_NEAR(s.position.y, 0.5f, 1e-3f);
}

TEST_F(RigidBodyWorldTest, ABodySlowerThanItsSleepSpeedOnMoreThanTwoCornersFallsAsleep)
{
    // A thin box sunk without falling takes no impulse, so it keeps the speed it is given; tilted
    // a tenth of a radian about z, only the two lower corners of one side are under the face.
    struct Case
    {
        float speed;
        float tilt;
        float y;
        int levers;
        bool sleeps;
    };
    float z = -15.0f;
    for (const Case &c : {Case{0.0f, 0.0f, 0.049f, 4, true}, Case{0.2f, 0.0f, 0.049f, 4, true},
                          Case{0.25f, 0.0f, 0.049f, 4, false}, Case{0.0f, 0.1f, 0.1f, 2, false}})
    {
        SCOPED_TRACE(testing::Message() << c.speed << " " << c.tilt);
        BodyStart start;
        start.position = {0.0f, c.y, z};
        start.velocity = {c.speed, 0.0f, 0.0f};
        start.dimension = {1.0f, 0.05f, 1.0f};
        const float cs = std::cos(c.tilt), sn = std::sin(c.tilt);
        start.matrix.v0 = {cs, sn, 0.0f, 0.0f};
        start.matrix.v1 = {-sn, cs, 0.0f, 0.0f};
        z += 6.0f;
        RigidBody *body = world.Make("resting", start);
        ASSERT_NE(body, nullptr);
        Step();
        EXPECT_EQ(body->GetState().leversInContact, c.levers);
        EXPECT_EQ(body->GetSpeed(), c.speed);
        EXPECT_EQ(body->IsSleeping(), c.sleeps);
        world.Release(body);
    }
}

TEST_F(RigidBodyWorldTest, TheCollidersReachIsAtLeastThreeMetres)
{
    // A box that reaches 0.35 m has its collider refreshed as for a reach of 3 m.
    RigidBody *body = Box({2.0f, 1.0f, 3.0f}, {0.0f, 0.0f, 0.0f}, {0.2f, 0.2f, 0.2f});
    ASSERT_LT(body->GetPrimitives().mRadius, 1.0f);
    Step();
    WCollider *probe = WCollider::Create(0, WCollider::kColliderShape_Cylinder, WCollider::kCheck_All, 0);
    probe->Refresh(body->GetPosition(), 3.0f, true);
    EXPECT_GT(probe->GetRadius(), 3.0f);
    EXPECT_EQ(body->GetWCollider()->GetRadius(), probe->GetRadius());
    WCollider::Destroy(probe);
}

TEST_F(RigidBodyWorldTest, GroundPacketsStopAtSixteenDeepestFirst)
{
    // Two ground boxes of eight corners each, all under the face, and a mesh under them: 20
    // candidates of which the first 16 in shape order are kept.
    RigidBody *body = Box({0.0f, -0.11f, 0.0f}, {0.0f, kSink, 0.0f}, {1.0f, 0.05f, 1.0f});
    body->AddCollisionBox({0.5f, 0.05f, 0.5f}, {0.0f, -0.05f, 0.0f}, SimSurface(Surface("ice")),
                          {0.0f, 0.0f, 0.0f, 1.0f}, RigidBody::kPrim_VsGround, UCrc32("lower"));
    static const UMath::Vector4 kVerts[4] = {
        {0, -0.05f, 0, 1}, {0.1f, -0.05f, 0, 1}, {0, -0.05f, 0.1f, 1}, {0, -0.05f, -0.1f, 1}};
    ASSERT_TRUE(body->AddCollisionMesh(UCrc32("keel"), kVerts, 4, SimSurface::kNull,
                                       CollisionGeometry::BoundFlags(0), true));
    Step();
    const RigidBody::Volatile &s = body->GetState();
    EXPECT_EQ(s.leversInContact, 16);
    // The deepest are the lower box's lower corners (the mesh was never probed): the first of
    // them in corner order takes the impulse, and the push is its depth.
    ASSERT_EQ(log.records.size(), 1u);
    EXPECT_NEAR(log.records[0].armA.x, -0.5f, 1e-6f);
    EXPECT_NEAR(log.records[0].armA.y, -0.1f, 1e-6f);
    EXPECT_NEAR(log.records[0].armA.z, 0.5f, 1e-6f);
    EXPECT_EQ(log.records[0].objAsurface, Surface("ice"));
    EXPECT_NEAR(s.position.y, -0.12f + 0.22f, 2e-4f);
}

TEST_F(RigidBodyWorldTest, GroundMeshesOfMoreThanSixteenVerticesTakeNoContact)
{
    struct Case
    {
        unsigned int vertices;
        int levers;
    } cases[] = {{16, 16}, {17, 0}};
    std::vector<UMath::Vector4> verts;
    for (int i = 0; i < 17; ++i)
    {
        const float a = 0.3f * static_cast<float>(i);
        verts.push_back({0.5f * std::cos(a), -1.01f, 0.5f * std::sin(a), 1.0f});
    }
    float x = -6.0f;
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.vertices);
        // The box is clear of the ground; only the mesh reaches under it.
        RigidBody *body = Box({x, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.2f, 0.2f, 0.2f});
        x += 4.0f;
        ASSERT_TRUE(body->AddCollisionMesh(UCrc32("mesh"), verts.data(), c.vertices, SimSurface::kNull,
                                           CollisionGeometry::BoundFlags(0), true));
        body->SetLinearVelocity({0.0f, -0.01f, 0.0f});
        Step();
        EXPECT_EQ(body->GetState().leversInContact, c.levers);
        world.Release(body);
    }
}

TEST_F(RigidBodyWorldTest, OneElementGroundFrictionSlidesWithoutKineticFriction)
{
    struct Case
    {
        const char *owner;
        bool keepsSpeed;
    } cases[] = {{"slick", true}, {"contact", false}};
    float z = -6.0f;
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.owner);
        log.records.clear();
        RigidBody *body = Box({0.0f, 0.5f, z}, {5.0f, kSink, 0.0f}, {1.0f, 0.5f, 1.0f}, c.owner);
        z += 6.0f;
        Step();
        ASSERT_EQ(log.records.size(), 1u);
        EXPECT_NE(log.records[0].flags & Record::kSliding, 0u);
        if (c.keepsSpeed)
            EXPECT_EQ(body->GetLinearVelocity().x, 5.0f);
        else
            EXPECT_LT(body->GetLinearVelocity().x, 4.99f);
        world.Release(body);
    }
}

TEST_F(RigidBodyWorldTest, WallsMeetBoxesFromTheirSides)
{
    // Boxes 0.6 m across, moving 2 m/s into the walls and a few cm into them after the integration.
    struct Case
    {
        const char *name;
        UMath::Vector3 position, velocity;
        bool contact;
        UMath::Vector3 normal;
        bool sphere; // a small sphere inside the box as well: the body's reach is tested first
    } cases[] = {
        {"two-sided, from behind", {11.75f, 1.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, true, {-1, 0, 0}, false},
        {"two-sided, from behind, two shapes", {11.75f, 1.0f, -5.0f}, {2.0f, 0.0f, 0.0f}, true, {-1, 0, 0}, true},
        {"two-sided, from its front", {12.25f, 1.0f, 5.0f}, {-2.0f, 0.0f, 0.0f}, true, {1, 0, 0}, false},
        {"one-sided, from its front", {0.0f, 1.0f, -11.75f}, {0.0f, 0.0f, -2.0f}, true, {0, 0, 1}, false},
        {"one-sided, from behind", {5.0f, 1.0f, -12.25f}, {0.0f, 0.0f, 2.0f}, false, {}, false},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        log.records.clear();
        RigidBody *body = Box(c.position, c.velocity, {0.3f, 0.3f, 0.3f});
        if (c.sphere)
            body->AddCollisionSphere(0.1f, {0.0f, 0.0f, 0.0f}, SimSurface::kNull, RigidBody::kPrim_VsObjects,
                                     UCrc32("core"));
        Step();
        EXPECT_EQ(body->HasHadWorldCollision(), c.contact);
        if (!c.contact)
        {
            EXPECT_TRUE(log.records.empty());
            EXPECT_FLOAT_EQ(body->GetLinearVelocity().z, 2.0f);
            world.Release(body);
            continue;
        }
        const std::vector<Record> walls = log.OfType(Record::WORLD);
        ASSERT_EQ(walls.size(), 1u);
        const Record &r = walls[0];
        EXPECT_NEAR(r.normal.x, c.normal.x, 1e-5f);
        EXPECT_NEAR(r.normal.z, c.normal.z, 1e-5f);
        EXPECT_EQ(r.objBsurface, Surface("asphalt"));
        EXPECT_EQ(r.objAVel.x, c.velocity.x);
        // Pushed out of the wall and no longer moving into it.
        const UMath::Vector3 &p = body->GetPosition();
        const float gap = c.normal.x != 0.0f ? (p.x - 12.0f) * c.normal.x : (p.z + 12.0f) * c.normal.z;
        EXPECT_GE(gap, 0.3f - 1e-4f);
        const UMath::Vector3 &v = body->GetLinearVelocity();
        EXPECT_GE(v.x * c.normal.x + v.z * c.normal.z, -1e-4f);
        // The arm is the contact point in body axes: on the box's face toward the wall.
        EXPECT_NEAR(r.armA.x * c.normal.x + r.armA.z * c.normal.z, -0.3f, 0.06f);
        world.Release(body);
    }
}

TEST_F(RigidBodyWorldTest, AWallContactPushesByItsPenetrationAndReactsWhenClosing)
{
    struct Case
    {
        const char *name;
        float penetration, vx;
        bool reacts;
    } cases[] = {
        {"touching, closing", 0.0f, 2.0f, true},
        {"5 cm in, closing", 0.05f, 2.0f, true},
        {"5 cm in, leaving", 0.05f, -2.0f, false},
    };
    float z = -8.0f;
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        log.records.clear();
        RigidBody *body = Box({30.0f, 30.0f, z}, {c.vx, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f});
        z += 4.0f;
        WCollisionMgr::WorldCollisionInfo info;
        info.fNormal = {-1.0f, 0.0f, 0.0f, c.penetration};
        info.fBle.fSurfaceRef = Surface("ice");
        info.fType = WCollisionMgr::WorldCollisionInfo::kBarrier;
        const UMath::Vector3 before = body->GetPosition();
        const UMath::Vector3 point = {before.x + 0.5f, before.y, before.z};
        EXPECT_TRUE(body->OnWCollide(info, point, body->GetPrimitives().GetHead()));
        rbtest::RecordLog::Drain();
        EXPECT_TRUE(body->HasHadWorldCollision());
        EXPECT_FLOAT_EQ(body->GetPosition().x, before.x - c.penetration);
        EXPECT_EQ(body->GetPosition().y, before.y);
        ASSERT_EQ(log.records.size(), c.reacts ? 1u : 0u);
        if (!c.reacts)
        {
            EXPECT_EQ(body->GetLinearVelocity().x, c.vx);
            continue;
        }
        EXPECT_NEAR(body->GetLinearVelocity().x, 0.0f, 1e-4f); // no elasticity
        const Record &r = log.records[0];
        EXPECT_EQ(r.Type(), Record::WORLD);
        EXPECT_EQ(r.objBsurface, Surface("ice"));
        EXPECT_EQ(r.objAsurface, body->GetPrimitives().GetHead()->mMaterial);
        EXPECT_EQ(r.position.x, point.x);
        EXPECT_NEAR(r.armA.x, 0.5f + c.penetration, 1e-5f); // from the pushed position
        EXPECT_FLOAT_EQ(r.impulseA, r.force / body->GetMass());
    }
}

TEST_F(RigidBodyWorldTest, WorldBoxesMarkObjectContactsAlwaysAndWorldContactsWhenReacted)
{
    UMath::Matrix4 m = UMath::Matrix4::kIdentity;
    m.v3 = {5.0f, 0.0f, 5.0f, 1.0f}; // x 4..6, y 0..2
    WCollisionAssets::Get().CreateObject({1.0f, 1.0f, 1.0f}, m, false);
    struct Case
    {
        const char *name;
        float vx;
        bool reacts;
    } cases[] = {{"closing", 1.0f, true}, {"leaving", -1.0f, false}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        log.records.clear();
        // 10 cm into the box's side, clear of the ground.
        RigidBody *body = Box({3.6f, 1.0f, 5.0f}, {c.vx, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f});
        const float x = 3.6f + c.vx * kDt;
        Step();
        EXPECT_TRUE(body->HasHadObjectCollision());
        EXPECT_EQ(body->HasHadWorldCollision(), c.reacts);
        EXPECT_NEAR(body->GetPosition().x, x - (x + 0.5f - 4.0f), 1e-4f); // pushed out either way
        ASSERT_EQ(log.records.size(), c.reacts ? 1u : 0u);
        if (c.reacts)
        {
            const Record &r = log.records[0];
            EXPECT_EQ(r.Type(), Record::WORLD);
            EXPECT_NEAR(r.normal.x, -1.0f, 1e-5f);
            EXPECT_EQ(r.objBsurface, SimSurface::kNull.GetConstCollection());
            EXPECT_EQ(r.objBVel.x, 0.0f);
            EXPECT_EQ(r.objAVel.x, c.vx);
            EXPECT_EQ(r.flags & (Record::kObjAImmobile | Record::kObjBImmobile), 0u);
            EXPECT_LE(body->GetLinearVelocity().x, 1e-4f);
        }
        world.Release(body);
    }
}

TEST_F(RigidBodyWorldTest, SolidInstanceFacesContactThroughTheWallPath)
{
    RigidBody *body = Box({2.0f, 0.5f, 3.0f}, {0.0f, kSink, 0.0f}, {1.0f, 0.5f, 1.0f}, "solid");
    Step();
    EXPECT_EQ(body->GetState().leversInContact, 0); // left alone
    EXPECT_TRUE(body->HasHadWorldCollision());
    EXPECT_TRUE(log.OfType(Record::GROUND).empty());
    ASSERT_FALSE(log.OfType(Record::WORLD).empty());
    for (const Record &r : log.records)
    {
        EXPECT_NEAR(r.normal.y, 1.0f, 2e-4f);
        // Face contacts carry no surface of their own; the default one stands in.
        EXPECT_EQ(r.objBsurface, SimSurface::kNull.GetConstCollection());
    }
    EXPECT_GT(body->GetPosition().y, 0.5f + kSink * kDt + 0.005f);
    EXPECT_GT(body->GetLinearVelocity().y, kSink);
}
} // namespace rigid_body_world_test
