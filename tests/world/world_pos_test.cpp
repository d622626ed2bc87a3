/*
 * Checks how the face under a point is found, and the height, normal and surface that follow from
 * it. One scene is queried in three ways: through WCollisionMgr, through a WWorldPos that searches
 * by itself, and through a WWorldPos that reads triangles gathered beforehand by a WCollider,
 * which can settle on another face where strips are stacked. The fixture loads world and pack for
 * each test. Normals of flat faces have their y clamped to 0.9999, which is why level ground does
 * not give 1. The normal and plane helpers are tested without a world.
 */
#include "world/wcollision_mgr.h"
#include "world/world_pos.h"
#include "world/wworld_math.h"
#include "world_fixture.h"

#include <cmath>

namespace world_pos_test
{

using namespace testsupport;
using worldtest::Surface;

namespace
{
// A face value joins a surface index with flags above it: kSkip | kGrass is 0x0801, surface 1 with
// flag 8.
const uint16_t kGrass = 1, kSkip = 0x0800, kOverlap = 0x0400;

InstanceDesc At(uint16_t article, UMath::Vector3 position)
{
    InstanceDesc inst;
    inst.article = article;
    inst.position = position;
    return inst;
}

// Section 1: a ground patch at the origin, an up-facing patch, stacked strips, a skipped face
// over a lower one, a tilted instance, a road deck with nothing beneath, and stacked strips whose
// lower faces overlap.
PackDesc Scenery()
{
    PackDesc pack(1);
    ArticleDesc ground;
    ground.strips = {GroundStrip(-8, -8, 8, 8, 0.0f, 2)};
    // The triangles alternate between asphalt (0) and grass (1), so picking a wrong neighbour
    // shows in the surface even though the height is the same.
    ground.strips[0].faces = {0, kGrass, 0, kGrass};
    ground.surfaces = {"asphalt", "grass"};
    ArticleDesc upFacing;
    upFacing.strips = {GroundStrip(-4, -4, 4, 4, 1.0f, 1, true)};
    upFacing.strips[0].faces = {0, kGrass};
    upFacing.surfaces = ground.surfaces;
    ArticleDesc stacked;
    stacked.strips = {GroundStrip(-4, -4, 4, 4, 0.0f), GroundStrip(-4, -4, 4, 4, 2.0f)};
    stacked.surfaces = ground.surfaces;
    ArticleDesc skipped = stacked;
    // Strip 1 is the upper one at y 2, so with its faces skipped the answer has to drop to the
    // strip at 0.
    skipped.strips[1].faces = {kSkip | kGrass, kSkip | kGrass};
    ArticleDesc flat;
    flat.strips = {GroundStrip(-8, -8, 8, 8, 0.0f)};
    flat.surfaces = {"asphalt"};

    pack.Instance(At(pack.Article(ground), {0, 0, 0}));
    pack.Instance(At(pack.Article(upFacing), {-30, 0, -30}));
    pack.Instance(At(pack.Article(stacked), {30, 0, 30}));
    pack.Instance(At(pack.Article(skipped), {0, 0, 30}));
    uint16_t flatArticle = pack.Article(flat);
    InstanceDesc tilted = At(flatArticle, {30, 1, -30});
    // The plane rises 0.6 for each 0.8 along x, so 2 m from the centre it is at 1 + 2 * 0.6 / 0.8
    // = 2.5.
    tilted.axisX = {0.8f, 0.6f, 0};
    tilted.axisY = {-0.6f, 0.8f, 0};
    tilted.flags = kCollisionInstanceFlag_YVecNotUp;
    pack.Instance(tilted);
    pack.Instance(At(flatArticle, {-30, 5, 30})); // the deck
    // Stacked strips whose lower faces are marked overlapping.
    ArticleDesc overlapping = stacked;
    overlapping.strips[0].faces = {kOverlap, kOverlap};
    pack.Instance(At(pack.Article(overlapping), {0, 0, -30}));
    return pack;
}

class WorldHeights : public worldtest::WorldTest
{
  protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        PackDesc pack = Scenery();
        WorldDesc desc(-50, -50, 10, 10, 10);
        desc.FileInstances(pack);
        ASSERT_EQ(LoadWorld(desc), 1);
        ASSERT_EQ(LoadPack(pack), 1);
    }
};
} // namespace

TEST_F(WorldHeights, TheFaceUnderAPointAndItsSurface)
{
    struct Case
    {
        const char *name;
        UMath::Vector3 point;
        bool found;
        float height;
        const char *surface;
    } cases[] = {
        {"ground", {3, 1, 5}, true, 0.0f, "grass"},
        {"a shared edge goes to the first triangle", {-4, 1, 0}, true, 0.0f, "asphalt"},
        {"the second triangle of an up-facing strip", {-28, 5, -32}, true, 1.0f, "grass"},
        {"the first triangle of an up-facing strip", {-32, 5, -28}, true, 1.0f, "asphalt"},
        {"the higher face below wins", {30, 5, 30}, true, 2.0f, "asphalt"},
        {"a face above is never returned", {30, 1, 30}, true, 0.0f, "asphalt"},
        {"a face with flag 8 is skipped", {0, 5, 30}, true, 0.0f, "asphalt"},
        {"0.02 below the face is still found", {3, -0.02f, 5}, true, 0.0f, "grass"},
        {"0.03 below the face is not", {3, -0.03f, 5}, false, 0.0f, nullptr},
        {"the tilted instance's plane", {32, 10, -30}, true, 2.5f, "asphalt"},
        {"off the data", {45, 1, 45}, false, 0.0f, nullptr},
        {"under the deck", {-30, 3, 30}, false, 0.0f, nullptr},
    };
    for (const Case &c : cases)
    {
        WCollisionMgr mgr;
        // No case expects this value, so a query that reports success without writing a height
        // fails.
        float height = -99.0f;
        UMath::Vector3 normal = {0, 0, 0};
        EXPECT_EQ(mgr.GetWorldHeightAtPoint(c.point, height, &normal), c.found) << c.name;
        WWorldPos probe;
        // The second way to the same face: it must agree with the manager on whether there is one
        // and on its height. The surface is read from this probe alone.
        probe.FindClosestFace(c.point, true);
        EXPECT_EQ(probe.OnValidFace(), c.found) << c.name;
        if (!c.found)
            continue;
        EXPECT_NEAR(height, c.height, 1e-5f) << c.name;
        EXPECT_NEAR(probe.HeightAtPoint(c.point), c.height, 1e-5f) << c.name;
        EXPECT_EQ(probe.GetSurface(), Surface(c.surface)) << c.name;
        // The normal has to point up whatever the strip's winding. The tilted instance has the
        // lowest y expected here, 0.8.
        EXPECT_GT(normal.y, 0.5f) << c.name;
    }
}

TEST_F(WorldHeights, TheRigorousQueryFindsTheDeckAboveThePoint)
{
    WCollisionMgr mgr;
    float height = 0;
    UMath::Vector3 normal;
    UMath::Vector3 below = {-30, 3, 30};
    // The plain query has to fail here, or the next line would not show that the rigorous one also
    // looks upward.
    ASSERT_FALSE(mgr.GetWorldHeightAtPoint(below, height, &normal));
    ASSERT_TRUE(mgr.GetWorldHeightAtPointRigorous(below, height, &normal));
    EXPECT_NEAR(height, 5.0f, 1e-4f);
    EXPECT_NEAR(normal.y, -0.9999f, 1e-6f); // the hit's normal faces the segment's start, below
    EXPECT_FALSE(mgr.GetWorldHeightAtPointRigorous({45, 1, 45}, height, &normal));
    // Where a face lies below, the plain answer stands.
    ASSERT_TRUE(mgr.GetWorldHeightAtPointRigorous({30, 1, 30}, height, &normal));
    // The point is 1 m from both strips, at 0 and at 2, and the lower one is the answer.
    EXPECT_NEAR(height, 0.0f, 1e-5f);
}

TEST_F(WorldHeights, AnUpFacingStripIsFoundOnlyWithItsAlternation)
{
    // Index 1 is the up-facing patch, the second instance that Scenery() places.
    const WCollisionInstance *inst = WCollisionAssets::Get().Instance(WCollisionAssets::MakeInstanceId(1, 1));
    ASSERT_NE(inst, nullptr);
    const WCollisionArticle *article = inst->fCollisionArticle;
    const WCollisionStripSphere &sphere = *article->GetStripSphere(0);
    // The loaded strip is edited in place, so the order of the checks below matters: each one sees
    // the facing last written to fVerts[1].w.
    WCollisionStrip &strip = *const_cast<WCollisionStrip *>(article->GetStrip(sphere));
    WCollisionMgr mgr;
    WCollisionTri tri;
    // The triangle that the height table reaches at (-28, -32), given as an offset from the
    // patch's centre at (-30, -30).
    const UMath::Vector3 secondTriangle = {2, 5, -2}; // article space
    ASSERT_TRUE(mgr.FindFaceInTriStrip(secondTriangle, sphere, strip, tri));
    EXPECT_EQ(tri.fSurface.fSurface, kGrass);
    strip.fVerts[1].w = 0; // the same triangles taken as not up-facing
    EXPECT_FALSE(mgr.FindFaceInTriStrip(secondTriangle, sphere, strip, tri));
    strip.fVerts[1].w = WCollisionStrip::kFacingUnknown; // any orientation
    ASSERT_TRUE(mgr.FindFaceInTriStrip(secondTriangle, sphere, strip, tri));
    EXPECT_EQ(tri.fSurface.fSurface, kGrass);
    EXPECT_FALSE(mgr.FindFaceInTriStrip({2, -1, -2}, sphere, strip, tri)); // more than 1 m above the point
    // The strip still carries kFacingUnknown from above, so excluding that flag rules out a strip
    // that was found for the same point.
    mgr.SetSurfaceExclusionMask(WCollisionStrip::kFacingUnknown);
    EXPECT_FALSE(mgr.FindFaceInTriStrip(secondTriangle, sphere, strip, tri)); // strip flags excluded
}

TEST_F(WorldHeights, UpdateKeepsALostFaceOnlyWhenAsked)
{
    WWorldPos probe;
    UMath::Vector4 normal;
    ASSERT_TRUE(probe.Update({3, 1, 5}, normal, true, nullptr, false));
    EXPECT_NEAR(normal.y, 0.9999f, 1e-6f);
    EXPECT_NEAR(normal.w, -0.9999f, 1e-5f); // the point is 1 m above the face
    EXPECT_EQ(probe.GetSurface(), Surface("grass"));

    // Copied while the face is valid, because the failing update further down clears it in probe.
    // The kept plane is y = 0, so a point at y 2 is about 2 away.
    WWorldPos kept = probe;
    ASSERT_TRUE(kept.Update({45, 2, 45}, normal, true, nullptr, true));
    EXPECT_TRUE(kept.OnValidFace());
    EXPECT_NEAR(normal.w, -2.0f * 0.9999f, 1e-4f); // distance to the old face's plane
    // Face and surface part here: the old plane still gives a distance, but the surface becomes
    // the null one.
    EXPECT_EQ(kept.GetSurface(), SimSurface::kNull.GetConstCollection());

    EXPECT_FALSE(probe.Update({45, 2, 45}, normal, true, nullptr, false));
    EXPECT_FLOAT_EQ(normal.w, -1.0f);
    EXPECT_FALSE(probe.OnValidFace());
    EXPECT_FLOAT_EQ(probe.HeightAtPoint({45, 2, 45}), 0.0f);

    // From a collider's triangles.
    WCollider *collider = WCollider::Create(0, WCollider::kColliderShape_Sphere, WCollider::kCheck_All, 0);
    // Refresh gathers the triangles that Update reads, so it has to come first. Radius 2 reaches
    // the ground 1 m below.
    collider->Refresh({3, 1, 5}, 2.0f, false);
    WWorldPos wheel;
    EXPECT_TRUE(wheel.Update({3, 1, 5}, normal, false, collider, false));
    EXPECT_EQ(wheel.GetSurface(), Surface("grass"));
    EXPECT_NEAR(normal.w, -0.9999f, 1e-5f);
    WCollider::Destroy(collider);
}

TEST_F(WorldHeights, AWheelsWalkGoesOnPastAnOverlappingFaceOnly)
{
    // The collider lists the lower strip first: the walk stops on a plain face, and goes on past
    // an overlapping one to the nearer face below the point.
    struct Case
    {
        const char *name;
        UMath::Vector3 point;
        float height;
    } cases[] = {
        {"stacked: the first face taken ends the walk", {30, 5, 30}, 0.0f},
        {"overlapping: the walk goes on to the upper face", {0, 5, -30}, 2.0f},
    };
    for (const Case &c : cases)
    {
        WCollider *collider = WCollider::Create(0, WCollider::kColliderShape_Sphere, WCollider::kCheck_All, 0);
        // Radius 6 from y 5 takes in both strips, 5 and 3 m down, so the outcome depends on the
        // walk and not on what was gathered. For (30, 5, 30) a WWorldPos searching by itself gives
        // 2 instead of 0.
        collider->Refresh(c.point, 6.0f, false);
        WWorldPos wheel;
        UMath::Vector4 normal;
        EXPECT_TRUE(wheel.Update(c.point, normal, false, collider, false)) << c.name;
        EXPECT_NEAR(wheel.HeightAtPoint(c.point), c.height, 1e-5f) << c.name;
        WCollider::Destroy(collider);
    }
}

TEST(FaceNormal, TheRuleTurnsFacesUpAndClampsFlatOnes)
{
    const float s = 0.01f; // a slope whose unit normal has y 0.99995
    struct Case
    {
        const char *name;
        UMath::Vector3 p0, p1, p2;
        UMath::Vector4 expected;
    } cases[] = {
        {"degenerate", {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 1, 0, 0}},
        {"wound downward", {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0.9999f, 0, 0}},
        {"wound upward", {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0.9999f, 0, 0}},
        {"nearly flat: y clamped, x kept", {0, 0, 0}, {0, 0, 1}, {1, s, 0}, {-s / std::sqrt(1 + s * s), 0.9999f, 0, 0}},
        {"steep", {0, 0, 0}, {0, 0, 1}, {1, 1, 0}, {-0.70710677f, 0.70710677f, 0, 0}},
    };
    for (const Case &c : cases)
    {
        UMath::Vector4 n;
        // In the nearly flat case y drops from 0.99995 to 0.9999 while x stays at about -0.01, so
        // the result is not brought back to unit length. The degenerate triangle gives a y of
        // exactly 1, without the clamp.
        CalcCollisionFaceNormal(c.p0, c.p1, c.p2, n);
        EXPECT_NEAR(n.x, c.expected.x, 1e-6f) << c.name;
        EXPECT_FLOAT_EQ(n.y, c.expected.y) << c.name;
        EXPECT_NEAR(n.z, c.expected.z, 1e-6f) << c.name;
    }
}

TEST(WorldMathPlanes, PlaneHeightAndSegmentSpace)
{
    EXPECT_FLOAT_EQ(WWorldMath::GetPlaneY({0, 1, 0}, {0, 3, 0}, {5, 9, 5}), 3.0f);
    EXPECT_FLOAT_EQ(WWorldMath::GetPlaneY({1, 0, 0}, {0, 3, 0}, {5, 9, 5}), 3.0f); // vertical: p0's height
    // From height 1 at x 0, 2 m along the slope's x: 1 + 0.6 * 2 / 0.8 = 2.5.
    EXPECT_NEAR(WWorldMath::GetPlaneY({-0.6f, 0.8f, 0}, {0, 1, 0}, {2, 0, 7}), 2.5f, 1e-6f);

    UMath::Matrix4 m;
    // Points 0.00005 apart are too close to give a direction, so no matrix is made.
    EXPECT_FALSE(WWorldMath::MakeSegSpaceMatrix({1, 2, 3}, {1.00005f, 2, 3}, m));
    ASSERT_TRUE(WWorldMath::MakeSegSpaceMatrix({1, 2, 3}, {1, 12, 3}, m)); // upward: row 0 starts as x
    // Row 3 holds the segment's start, and row 2 is row 0 cross row 1: x cross -y gives -z.
    EXPECT_FLOAT_EQ(m.v1.y, -1.0f);                                        // from the end to the start
    EXPECT_FLOAT_EQ(m.v0.x, 1.0f);
    EXPECT_FLOAT_EQ(m.v2.z, -1.0f);
    EXPECT_FLOAT_EQ(m.v3.y, 2.0f);
    // Row 0 needs a start axis that is not parallel to the segment: y would fail for the upward
    // one above, x for this one. Here y cross x gives -z again.
    ASSERT_TRUE(WWorldMath::MakeSegSpaceMatrix({0, 0, 0}, {-4, 0, 0}, m)); // level: row 0 starts as y
    EXPECT_FLOAT_EQ(m.v1.x, 1.0f);
    EXPECT_FLOAT_EQ(m.v2.z, -1.0f);
    EXPECT_FLOAT_EQ(m.v0.y, 1.0f);
}

} // namespace world_pos_test
