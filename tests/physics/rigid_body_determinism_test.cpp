// Free bodies under gravity, drag and applied torques, stepped by the simulation's own tasks:
// the same scenario run twice in one process, with the simulation and its rigid-body sub-system
// shut down and started again between the runs, gives the same state blocks bit for bit.
#include "physics/rigid_body.h"
#include "physics/rigid_body_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace rigid_body_determinism_test
{

using rbtest::BodyStart;

namespace
{
constexpr int kBodies = 6;
constexpr int kSteps = 240;

class RigidBodyDeterminismTest : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        if (world.sim.IsLoaded())
            world.sim.Shutdown();
        EXPECT_EQ(RigidBody::mCount, 0u);
    }

    // The state blocks of every body after the scenario, field by field.
    std::vector<std::vector<unsigned char>> Run()
    {
        world.sim.Init();
        std::vector<RigidBody *> bodies;
        for (int i = 0; i < kBodies; ++i)
        {
            BodyStart start;
            start.position = {3.0f * static_cast<float>(i), 20.0f + static_cast<float>(i), -2.0f};
            start.velocity = {1.5f - 0.5f * static_cast<float>(i), 4.0f, 0.25f * static_cast<float>(i)};
            start.angularVelocity = {0.1f * static_cast<float>(i), -0.3f, 0.7f};
            start.mass = 50.0f + 25.0f * static_cast<float>(i);
            start.moment = {10.0f + static_cast<float>(i), 20.0f, 5.0f + 2.0f * static_cast<float>(i)};
            start.dimension = {0.5f + 0.1f * static_cast<float>(i), 0.4f, 1.2f};
            RigidBody *body = world.Make(i % 2 == 0 ? "air" : "offcg", start);
            EXPECT_NE(body, nullptr);
            bodies.push_back(body);
            auto *owner = static_cast<testsupport::TestPhysicsObject *>(body->Behavior::GetOwner());
            int step = 0;
            owner->OnStep = [body, i, step](float) mutable
            {
                const float t = static_cast<float>(step++) * 0.05f;
                body->ResolveTorque({30.0f * static_cast<float>(i + 1), -12.0f + t, 8.0f - t});
                body->ResolveForce({0.0f, 40.0f, 5.0f * static_cast<float>(i)}, {t, 1.0f, 0.5f});
            };
        }
        world.sim.Step(kSteps);
        std::vector<std::vector<unsigned char>> blocks;
        for (RigidBody *body : bodies)
            blocks.push_back(rbtest::StateBytes(body->GetState()));
        // The scenario went somewhere: the first body fell, turned and kept moving.
        const RigidBody::Volatile &s = bodies[0]->GetState();
        EXPECT_LT(s.position.y, 0.0f);
        EXPECT_NE(s.orientation.w, 1.0f);
        EXPECT_EQ(s.state, RigidBody::Awake);
        world.sim.Shutdown();
        return blocks;
    }

    rbtest::RigidBodyWorld world{
        {
            rbtest::Specs("air").Gravity(-9.81f).Drag({0.3f, 0.5f, 0.2f, 0.0f}, {0.8f, 0.4f, 0.6f, 0.0f}),
            rbtest::Specs("offcg")
                .Gravity(-9.81f)
                .Drag({0.3f, 0.5f, 0.2f, 0.0f}, {0.8f, 0.4f, 0.6f, 0.0f})
                .CG({0.2f, -0.1f, 0.4f, 0.0f}),
        },
        {{"air", "air"}, {"offcg", "offcg"}},
    };
};
} // namespace

TEST_F(RigidBodyDeterminismTest, TwoRunsGiveBitIdenticalStateBlocks)
{
    ASSERT_TRUE(world.sim.IsLoaded());
    std::vector<std::vector<unsigned char>> first = Run();
    EXPECT_EQ(RigidBody::mCount, 0u);
    std::vector<std::vector<unsigned char>> second = Run();
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i], second[i]) << "body " << i;
}

} // namespace rigid_body_determinism_test
