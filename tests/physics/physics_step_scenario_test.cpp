// The whole physics step on a loaded world: 40 boxes and spheres dropped onto the ramp and the
// ground patch, sliding into the walls and into each other, with simple bodies flying among them,
// stepped by the simulation's own tasks for 600 steps. Run twice in one process, with the
// simulation shut down and started again between, the state of every body and the order of the
// collision records are the same bit for bit.
#include "main/event_queue.h"
#include "physics/rigid_body.h"
#include "physics/rigid_body_fixture.h"
#include "physics/rigid_body_world_fixture.h"
#include "physics/simple_rigid_body.h"
#include "sim/sim_surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

namespace physics_step_scenario_test
{

using rbtest::BodyStart;
using Record = Sim::Collision::Info;

namespace
{
constexpr int kBodies = 40;
constexpr int kSimpleBodies = 8;
constexpr int kSteps = 600;

UMath::Matrix4 Turned(float yaw, float tilt)
{
    // About y by yaw, then about x by tilt; rows are the body's axes.
    const float cy = std::cos(yaw), sy = std::sin(yaw), ct = std::cos(tilt), st = std::sin(tilt);
    UMath::Matrix4 m = UMath::Matrix4::kIdentity;
    m.v0 = {cy, 0.0f, -sy, 0.0f};
    m.v1 = {sy * st, ct, cy * st, 0.0f};
    m.v2 = {sy * ct, -st, cy * ct, 0.0f};
    return m;
}

// Where body i starts: a third over the ramp heading down it, a third heading for the two-sided
// wall, a third for the one-sided one.
BodyStart Start(int i)
{
    BodyStart start;
    const float f = static_cast<float>(i);
    if (i < 13)
    {
        start.position = {-17.0f + static_cast<float>(i % 4) * 1.8f, 4.0f + static_cast<float>(i % 3) * 0.7f,
                          -3.0f + static_cast<float>(i / 4) * 2.0f};
        start.velocity = {1.5f, 0.0f, 0.0f};
    }
    else if (i < 27)
    {
        const int k = i - 13;
        start.position = {4.0f + static_cast<float>(k % 4) * 1.6f, 1.5f + static_cast<float>(k % 2) * 1.2f,
                          -6.0f + static_cast<float>(k / 4) * 3.0f};
        start.velocity = {6.0f, 0.0f, 0.3f * static_cast<float>(k % 3 - 1)};
    }
    else
    {
        const int k = i - 27;
        start.position = {-8.0f + static_cast<float>(k % 6) * 2.6f, 1.0f + static_cast<float>(k % 3) * 0.8f,
                          -6.0f - static_cast<float>(k / 6) * 2.0f};
        start.velocity = {0.2f * static_cast<float>(k % 3), 0.0f, -5.0f};
    }
    start.angularVelocity = {0.1f * static_cast<float>(i % 5), 0.2f, -0.1f * static_cast<float>(i % 3)};
    start.matrix = Turned(0.3f * f, 0.05f * static_cast<float>(i % 4));
    start.mass = 20.0f + f;
    const bool ball = i % 3 == 2;
    start.dimension = ball ? UMath::Vector3{0.3f, 0.3f, 0.3f}
                           : UMath::Vector3{0.4f + 0.05f * static_cast<float>(i % 3), 0.3f, 0.5f};
    const UMath::Vector3 &d = start.dimension;
    start.moment = {start.mass / 3.0f * (d.y * d.y + d.z * d.z), start.mass / 3.0f * (d.x * d.x + d.z * d.z),
                    start.mass / 3.0f * (d.x * d.x + d.y * d.y)};
    return start;
}

rbtest::Specs Tuned(const char *name)
{
    return rbtest::Specs(name)
        .Gravity(-9.81f)
        .Drag({0.2f, 0.3f, 0.2f, 0.0f}, {0.5f, 0.5f, 0.5f, 0.0f})
        .Friction({1.0f, 0.7f}, {0.6f, 0.4f}, {0.8f, 0.5f})
        .Elasticity({0.1f, 0.1f, 0.1f, 0.0f}, {0.3f, 0.3f, 0.3f, 0.0f}, {0.2f, 0.2f, 0.2f, 0.0f})
        .MomentScale({1.0f, 1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f});
}

// Folds a record into a running FNV-1a hash, with the two handles turned into body numbers of the
// run (the records of 600 steps take megabytes; their hashes per step say the same).
void HashRecord(uint64_t &hash, const Record &r, const std::map<HSIMABLE__ *, int> &number)
{
    auto put = [&hash](const void *p, size_t n)
    {
        const unsigned char *b = static_cast<const unsigned char *>(p);
        for (size_t i = 0; i < n; ++i)
            hash = (hash ^ b[i]) * 1099511628211ull;
    };
    const auto body = [&number](HSIMABLE__ *h)
    {
        const auto found = number.find(h);
        return found != number.end() ? found->second : -1;
    };
    const int a = body(r.objA), b = body(r.objB);
    put(&a, sizeof(a));
    put(&b, sizeof(b));
    put(&r.position, sizeof(r.position));
    put(&r.objAsurface, sizeof(r.objAsurface));
    put(&r.normal, sizeof(r.normal));
    put(&r.flags, sizeof(r.flags));
    put(&r.closingVel, sizeof(r.closingVel));
    put(&r.force, sizeof(r.force));
    put(&r.armA, sizeof(r.armA));
    put(&r.armB, sizeof(r.armB));
    put(&r.objAVel, sizeof(r.objAVel));
    put(&r.impulseA, sizeof(r.impulseA));
    put(&r.objBVel, sizeof(r.objBVel));
    put(&r.impulseB, sizeof(r.impulseB));
    put(&r.slidingVel, sizeof(r.slidingVel));
    put(&r.objBsurface, sizeof(r.objBsurface));
}

struct Outcome
{
    std::vector<std::vector<unsigned char>> bodies; // rigid, then simple (with their contact rows)
    std::vector<uint64_t> records; // per step: the hash of its records in dispatch order
    size_t recordCount = 0;
    int counts[4] = {0, 0, 0, 0}; // records by type
    size_t mostQueued = 0;        // event-buffer bytes of the busiest step
};

class PhysicsStepScenarioTest : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        if (world.sim.IsLoaded())
            world.sim.Shutdown();
        EXPECT_EQ(RigidBody::mCount, 0u);
        EXPECT_EQ(SimpleRigidBody::mCount, 0u);
    }

    Outcome Run()
    {
        Outcome out;
        world.sim.Init();
        EventManager::Init();
        rbtest::Scenery patch = rbtest::GroundPatch();
        rbtest::LoadedWorld scenery(patch.world, patch.pack);
        EXPECT_TRUE(scenery.IsLoaded());
        rbtest::RecordLog log;
        std::map<HSIMABLE__ *, int> number;
        std::vector<RigidBody *> bodies;
        for (int i = 0; i < kBodies; ++i)
        {
            // Balls roll on a small ground box inside their sphere; every fifth crate meets the
            // ground as solid faces.
            const bool ball = i % 3 == 2;
            RigidBody *body = world.Make(ball ? "ball" : (i % 5 == 4 ? "solid" : "crate"), Start(i));
            EXPECT_NE(body, nullptr);
            if (body == nullptr)
                return out;
            if (ball)
                body->AddCollisionSphere(0.4f, {0.0f, 0.0f, 0.0f}, SimSurface::kNull,
                                         RigidBody::kPrim_VsWorld | RigidBody::kPrim_VsObjects, UCrc32("ball"));
            body->ResolveForce({0.0f, 0.0f, 0.0f}); // thrown: disturbed from the start
            log.Listen(body);
            number[body->Behavior::GetOwner()->GetInstanceHandle()] = i;
            bodies.push_back(body);
        }
        std::vector<SimpleRigidBody *> simple;
        for (int i = 0; i < kSimpleBodies; ++i)
        {
            const float f = static_cast<float>(i);
            auto *owner = new testsupport::TestPhysicsObject(testsupport::PhysicsInstance("pvehicle", "crate"), 0,
                                                             i % 4 == 0 ? SIMABLE_EXPLOSION : SIMABLE_SMACKABLE);
            // The record holds references: its vectors live beside it.
            const UMath::Vector3 position = {-10.0f + 3.0f * f, 1.0f, 2.0f - f};
            const UMath::Vector3 velocity = {2.0f - 0.5f * f, 0.0f, 1.0f};
            const UMath::Vector3 spin = {0.0f, 1.0f + f, 0.0f};
            RBSimpleParams params(position, velocity, spin, UMath::Matrix4::kIdentity, 0.3f + 0.1f * f, 5.0f);
            auto *body = static_cast<SimpleRigidBody *>(
                owner->LoadBehavior(rbtest::RigidBodyMechanic(), UCrc32("SimpleRigidBody"), params));
            EXPECT_NE(body, nullptr);
            if (body == nullptr)
                return out;
            unsigned int flags = SimpleRigidBody::LinearMotion | SimpleRigidBody::ApplyBasicPhysics |
                                 SimpleRigidBody::AngularMotion | SimpleRigidBody::OBBCollideWith_SRB;
            flags |= i % 2 == 0 ? SimpleRigidBody::OBBCollideWith_RB : SimpleRigidBody::SOBBCollideWith_RB;
            body->ModifyFlags(0, flags);
            simple.push_back(body);
        }

        for (int step = 0; step < kSteps; ++step)
        {
            world.sim.Step(1);
            // The step's events, drained as the scheduler drains them after every step.
            const size_t queued = static_cast<size_t>(EventManager::gCreationPoint - EventManager::gDeletionPoint);
            if (queued > out.mostQueued)
                out.mostQueued = queued;
            rbtest::RecordLog::Drain();
            uint64_t hash = 14695981039346656037ull;
            for (const Record &r : log.records)
            {
                HashRecord(hash, r, number);
                ++out.counts[r.Type() & 3];
            }
            out.records.push_back(hash);
            out.recordCount += log.records.size();
            log.records.clear();
        }
        for (RigidBody *body : bodies)
            out.bodies.push_back(rbtest::StateBytes(body->GetState()));
        for (SimpleRigidBody *body : simple)
        {
            std::vector<unsigned char> bytes(sizeof(SimpleRigidBody::Volatile) + sizeof(SimCollisionMap));
            const SimpleRigidBody::Volatile &s = body->GetState();
            std::memcpy(bytes.data(), &s, sizeof(s));
            std::memcpy(bytes.data() + sizeof(s), body->GetCollisionMap(), sizeof(SimCollisionMap));
            out.bodies.push_back(bytes);
        }

        // The scenario went where it was meant to: the ramp's bodies came down it, the bodies
        // thrown at the walls did not pass them, and everything ended on the ground.
        for (int i = 0; i < kBodies; ++i)
        {
            SCOPED_TRACE(i);
            const UMath::Vector3 &p = bodies[static_cast<size_t>(i)]->GetPosition();
            EXPECT_GT(p.y, 0.0f);
            EXPECT_LT(p.y, 3.5f);
            if (i < 13)
                EXPECT_GT(p.x, Start(i).position.x);
            else if (i < 27)
                EXPECT_LT(p.x, 12.0f);
            else
                EXPECT_GT(p.z, -12.0f);
        }
        world.sim.Shutdown();
        return out;
    }

    rbtest::RigidBodyWorld world{{rbtest::Specs("default"), Tuned("crate"), Tuned("ball"), Tuned("solid").Instance3d()},
                                 {{"crate", "crate"}, {"ball", "ball"}, {"solid", "solid"}}};
};
} // namespace

TEST_F(PhysicsStepScenarioTest, TwoRunsGiveTheSameBodiesAndRecords)
{
    ASSERT_TRUE(world.sim.IsLoaded());
    const Outcome first = Run();
    const Outcome second = Run();
    ASSERT_EQ(first.bodies.size(), static_cast<size_t>(kBodies + kSimpleBodies));
    ASSERT_EQ(first.bodies.size(), second.bodies.size());
    for (size_t i = 0; i < first.bodies.size(); ++i)
        EXPECT_EQ(first.bodies[i], second.bodies[i]) << "body " << i;
    EXPECT_EQ(first.recordCount, second.recordCount);
    ASSERT_EQ(first.records.size(), second.records.size());
    for (size_t i = 0; i < first.records.size(); ++i)
        ASSERT_EQ(first.records[i], second.records[i]) << "records of step " << i;
    // Every kind of contact took part, and the busiest step left room in the event buffer.
    EXPECT_GT(first.counts[Record::GROUND], 0);
    EXPECT_GT(first.counts[Record::WORLD], 0);
    EXPECT_GT(first.counts[Record::OBJECT], 0);
    EXPECT_LT(first.mostQueued, static_cast<size_t>(EventManager::kBufferSize));
    std::printf("records %zu (ground %d, world %d, object %d); busiest step %zu of %d event bytes\n",
                first.recordCount, first.counts[Record::GROUND], first.counts[Record::WORLD],
                first.counts[Record::OBJECT], first.mostQueued, EventManager::kBufferSize);
}

} // namespace physics_step_scenario_test
