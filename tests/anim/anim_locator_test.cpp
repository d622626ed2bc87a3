/*
 * Checks how the ground normal is worked out from a collision triangle, and how CAnimLocator turns
 * its stored origin into placement matrices for a scene.
 */
#include "anim/anim_locator.h"

#include "world/wcollision.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Points are in simulation axes, where y is up.
WCollisionTri Face(UMath::Vector3 a, UMath::Vector3 b, UMath::Vector3 c)
{
    WCollisionTri t{};
    t.fPt0 = a;
    t.fPt1 = b;
    t.fPt2 = c;
    return t;
}

TEST(AnimGroundNormal, FlatFaceIsLimitedBelowStraightUp)
{
    // Either winding gives the upward normal.
    for (const WCollisionTri &t : {Face({0, 0, 0}, {0, 0, 1}, {1, 0, 0}), Face({0, 0, 0}, {1, 0, 0}, {0, 0, 1})})
    {
        UMath::Vector3 n = ANIM_GroundFaceNormal(t, true);
        EXPECT_EQ(n.x, 0.0f);
        EXPECT_FLOAT_EQ(n.y, 0.9999f);
        EXPECT_EQ(n.z, 0.0f);
    }
    // Three equal points have no normal to scale; the result falls back to the limited upward one.
    UMath::Vector3 degenerate = ANIM_GroundFaceNormal(Face({1, 1, 1}, {1, 1, 1}, {1, 1, 1}), true);
    EXPECT_FLOAT_EQ(degenerate.y, 0.9999f);
    // This face has the cross product (0, 1, -1), so a z of 0 shows that passing false ignores the
    // face altogether.
    UMath::Vector3 invalid = ANIM_GroundFaceNormal(Face({0, 0, 0}, {0, 1, 1}, {1, 0, 0}), false);
    EXPECT_FLOAT_EQ(invalid.y, 0.9999f);
    EXPECT_EQ(invalid.z, 0.0f);
}

TEST(AnimGroundNormal, SlopeKeepsItsUnitDirection)
{
    // A slope rising along x at 45 degrees.
    UMath::Vector3 n = ANIM_GroundFaceNormal(Face({0, 0, 0}, {0, 0, 1}, {1, 1, 0}), true);
    EXPECT_NEAR(n.x, -std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(n.y, std::sqrt(0.5f), 1e-6f);
}

class AnimLocator : public ::testing::Test
{
  protected:
    // The origin is static and would otherwise carry over into later tests.
    void TearDown() override { CAnimLocator::SetAnimOriginPosition(bVector3(0, 0, 0), 0); }
};

TEST_F(AnimLocator, OriginAndMatrices)
{
    CAnimLocator::SetAnimOriginPosition(bVector3(10.0f, 20.0f, 3.0f), 0x4000);
    bVector3 p;
    // Starts at a value that neither call returns, so a skipped write would show.
    unsigned short angle = 1;
    EXPECT_TRUE(CAnimLocator::GetAnimOriginPosition(p, angle, true));
    EXPECT_EQ(p.x, 10.0f);
    EXPECT_EQ(angle, 0x4000);
    // With false the stored origin is ignored and zeros come back, yet the call still reports
    // success.
    EXPECT_TRUE(CAnimLocator::GetAnimOriginPosition(p, angle, false));
    EXPECT_EQ(p.y, 0.0f);
    EXPECT_EQ(angle, 0);
    // No world is loaded: the scene stays at the origin's own height; angle - 0x4000 = 0.
    bMatrix4 rotation, translation;
    EXPECT_TRUE(CAnimLocator::GetInitialAnimMatricies(rotation, translation, true));
    EXPECT_EQ(translation.v3.x, 10.0f);
    EXPECT_EQ(translation.v3.y, 20.0f);
    EXPECT_EQ(translation.v3.z, 3.0f);
    EXPECT_FLOAT_EQ(rotation.v0.x, 1.0f);
    EXPECT_NEAR(rotation.v0.y, 0.0f, 1e-6f);
    // 0x8000 - 0x4000 leaves a quarter turn, which moves the x axis onto y. Its sign is left open
    // by fabs.
    CAnimLocator::SetAnimOriginPosition(bVector3(10.0f, 20.0f, 3.0f), 0x8000);
    CAnimLocator::GetInitialAnimMatricies(rotation, translation, true);
    EXPECT_NEAR(std::fabs(rotation.v0.y), 1.0f, 1e-5f);
    EXPECT_NEAR(rotation.v0.x, 0.0f, 1e-5f);
    // The origin is still set, but false yields identity rotation and no offset.
    CAnimLocator::GetInitialAnimMatricies(rotation, translation, false);
    EXPECT_EQ(translation.v3.x, 0.0f);
    EXPECT_EQ(rotation.v0.x, 1.0f);
    EXPECT_EQ(rotation.v0.y, 0.0f);
}
} // namespace
