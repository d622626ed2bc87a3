/*
 * Checks contact between oriented boxes and spheres, using positions whose results can be worked
 * out by hand. Two helpers build the shapes, and each contact test runs one shape against another,
 * then reads depth, normal and point from the shape the call was made on. A later call overwrites
 * those results, so they are read straight after the call they belong to. Depth is zero or
 * negative on contact, and where the centres differ the normal points from the calling shape
 * towards the other.
 */
#include "sim/obb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using UMath::Matrix4;
using UMath::Vector3;
using UMath::Vector4;

namespace
{
// Sizes are half-dimensions: {1, 1, 1} gives a cube two units wide. Reset takes the orientation
// first, unlike this helper.
std::unique_ptr<OBB> Box(const Vector3 &position, const Vector3 &half, const Matrix4 &orientation = Matrix4::kIdentity)
{
    std::unique_ptr<OBB> b(new OBB);
    b->Reset(orientation, position, half);
    return b;
}

// The tag is set after Box returns because Reset marks the shape as a box.
std::unique_ptr<OBB> Sphere(const Vector3 &position, float radius)
{
    std::unique_ptr<OBB> s = Box(position, {radius, radius, radius});
    s->shape = OBB::SPHERE;
    return s;
}

// Compares x, y and z only; w is left unchecked.
void ExpectVec(const Vector4 &v, float x, float y, float z, float eps = 1e-5f)
{
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}
} // namespace

TEST(OBB, ResetBuildsAxesAndExtents)
{
    Matrix4 m = Matrix4::kIdentity;
    m.v0 = {0, 0, -1, 0};
    m.v2 = {1, 0, 0, 0};
    auto b = Box({1, 2, 3}, {4, 5, 6}, m);
    EXPECT_EQ(b->GetShape(), OBB::BOX);
    ExpectVec(b->GetPosition(), 1, 2, 3);
    // Each extent is an axis scaled by its half-dimension: v0 (0, 0, -1) times 4 gives (0, 0, -4),
    // and v2 (1, 0, 0) times 6 gives (6, 0, 0).
    ExpectVec(b->extent[0], 0, 0, -4);
    ExpectVec(b->extent[2], 6, 0, 0);
    EXPECT_EQ(b->GetPenetrationDepth(), -100000.0f);
    EXPECT_EQ(b->GetCollisionNormal().w, 0.0f);
}

// Depth along an axis is the centre distance minus both half-dimensions, and the axis nearest to
// zero wins. In the y case x gives 0.5 - 2 = -1.5, y gives 2.8 - 3 = -0.2 and z gives -2, so y is
// recorded. A depth of exactly 0 still counts as overlap.
TEST(OBB, BoxDepthTable)
{
    struct Case
    {
        const char *name;
        Vector3 bPos, aHalf, bHalf;
        bool overlap;
        float depth;
        float nx, ny, nz;
    };
    const Case cases[] = {
        {"coincident, smallest half-dimension wins", {0, 0, 0}, {1, 2, 3}, {1, 2, 3}, true, -2, -1, 0, 0},
        {"coincident equal cubes record x first", {0, 0, 0}, {1, 1, 1}, {1, 1, 1}, true, -2, -1, 0, 0},
        {"touching faces", {2, 0, 0}, {1, 1, 1}, {1, 1, 1}, true, 0, 1, 0, 0},
        {"shallow along y", {0.5f, -2.8f, 0}, {1, 1, 1}, {1, 2, 1}, true, -0.2f, 0, -1, 0},
        {"separated", {2.1f, 0, 0}, {1, 1, 1}, {1, 1, 1}, false, 0, 0, 0, 0},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        auto a = Box({0, 0, 0}, c.aHalf);
        auto b = Box(c.bPos, c.bHalf);
        EXPECT_EQ(a->CheckOBBOverlap(b.get()), c.overlap);
        EXPECT_EQ(a->CheckOBBOverlapAndFindIntersection(b.get()), c.overlap);
        // On a miss there is no contact to compare, so the zeros in that row are only fillers.
        if (!c.overlap)
            continue;
        EXPECT_NEAR(a->GetPenetrationDepth(), c.depth, 1e-5f);
        ExpectVec(a->GetCollisionNormal(), c.nx, c.ny, c.nz);
    }
}

TEST(OBB, ContactPointIsNearestCornerOfTheOtherBox)
{
    auto a = Box({0, 0, 0}, {1, 1, 1});
    auto b = Box({1.8f, 0.5f, 0.25f}, {1, 1, 1});
    ASSERT_TRUE(a->CheckOBBOverlapAndFindIntersection(b.get()));
    EXPECT_NEAR(a->GetPenetrationDepth(), -0.2f, 1e-5f);
    ExpectVec(a->GetCollisionNormal(), 1, 0, 0);
    // b's corner furthest towards a along x (the extents' signs are 0, so y and z stay at b's centre).
    ExpectVec(a->GetCollisionPoint(), 0.8f, 0.5f, 0.25f);

    // Rotated by 45 degrees about y, the cube reaches sqrt(2) along x: only the face axes count.
    const float h = std::sqrt(0.5f);
    Matrix4 rot = Matrix4::kIdentity;
    rot.v0 = {h, 0, -h, 0};
    rot.v2 = {h, 0, h, 0};
    // Along x the two reach 1 + 1.414 = 2.414, so centres 2.3 apart overlap and the 2.5 of the
    // next box do not.
    auto r = Box({2.3f, 0, 0}, {1, 1, 1}, rot);
    EXPECT_TRUE(a->CheckOBBOverlap(r.get()));
    EXPECT_TRUE(a->CheckOBBOverlapAndFindIntersection(r.get()));
    EXPECT_LE(a->GetPenetrationDepth(), 0.0f);
    auto far = Box({2.5f, 0, 0}, {1, 1, 1}, rot);
    EXPECT_FALSE(a->CheckOBBOverlap(far.get()));
}

TEST(OBB, SphereInsideBoxLeavesThroughNearestFace)
{
    auto box = Box({0, 0, 0}, {2, 1, 3});
    auto s = Sphere({1.5f, 0, 0}, 0.5f);
    ASSERT_TRUE(s->CheckOBBOverlapAndFindIntersection(box.get()));
    // The centre is 0.5 inside the +x face and the radius adds 0.5, giving -1.0; leaving through y
    // would take 1.5 and through z 3.5.
    EXPECT_NEAR(s->GetPenetrationDepth(), -1.0f, 1e-6f);
    ExpectVec(s->GetCollisionNormal(), -1, 0, 0); // from the sphere towards the box
    ExpectVec(s->GetCollisionPoint(), 2, 0, 0);   // moved out onto the +x face
    ASSERT_TRUE(box->CheckOBBOverlapAndFindIntersection(s.get()));
    ExpectVec(box->GetCollisionNormal(), 1, 0, 0); // from the box towards the sphere
    EXPECT_NEAR(box->GetPenetrationDepth(), -1.0f, 1e-6f);

    // At the centre of a cube every face is as near: the first axis wins.
    auto cube = Box({0, 0, 0}, {1, 1, 1});
    auto centre = Sphere({0, 0, 0}, 0.5f);
    ASSERT_TRUE(centre->CheckOBBOverlapAndFindIntersection(cube.get()));
    ExpectVec(centre->GetCollisionNormal(), 1, 0, 0);
    // Half-dimension 1 plus radius 0.5.
    EXPECT_EQ(centre->GetPenetrationDepth(), -1.5f);
}

TEST(OBB, SphereOutsideBoxTouchesCornerOrMisses)
{
    auto box = Box({0, 0, 0}, {1, 1, 1});
    auto corner = Sphere({1.5f, 1.5f, 1.5f}, 1.0f);
    ASSERT_TRUE(box->CheckOBBOverlapAndFindIntersection(corner.get()));
    ExpectVec(box->GetCollisionPoint(), 1, 1, 1);
    const float k = 1.0f / std::sqrt(3.0f);
    ExpectVec(box->GetCollisionNormal(), k, k, k);
    // The centre is 0.5 past the corner on each axis, a distance of sqrt(0.75), or about 0.866,
    // which leaves a depth of about -0.134.
    EXPECT_NEAR(box->GetPenetrationDepth(), std::sqrt(0.75f) - 1.0f, 1e-5f);

    // Inside the slab of every face but beyond the radius from the corner.
    auto nearCorner = Sphere({1.8f, 1.8f, 0}, 1.0f);
    // Each axis alone is only 0.8 past the box, but the edge at (1, 1, 0) is about 1.13 away, more
    // than the radius.
    EXPECT_FALSE(box->CheckOBBOverlap(nearCorner.get()));
    auto beyond = Sphere({2.0f, 0, 0}, 1.0f);
    // The centre is exactly one radius from the +x face, and this counts as a miss, whereas the
    // edge case below counts as contact.
    EXPECT_FALSE(box->CheckOBBOverlapAndFindIntersection(beyond.get()));

    // Exactly its radius from an edge: touching, at depth 0.
    auto touching = Sphere({4.0f, 5.0f, 0}, 5.0f);
    ASSERT_TRUE(box->CheckOBBOverlapAndFindIntersection(touching.get()));
    EXPECT_EQ(box->GetPenetrationDepth(), 0.0f);
    ExpectVec(box->GetCollisionPoint(), 1, 1, 0);
}

TEST(OBB, SpheresAgainstSpheres)
{
    auto a = Sphere({0, 0, 0}, 1.0f);
    auto b = Sphere({2, 0, 0}, 2.0f);
    ASSERT_TRUE(a->CheckOBBOverlapAndFindIntersection(b.get()));
    // Distance 2 minus radii 1 + 2. The contact point lies on a's own surface, towards b.
    EXPECT_NEAR(a->GetPenetrationDepth(), -1.0f, 1e-6f);
    ExpectVec(a->GetCollisionNormal(), 1, 0, 0);
    ExpectVec(a->GetCollisionPoint(), 1, 0, 0);

    auto same = Sphere({0, 0, 0}, 3.0f);
    ASSERT_TRUE(a->CheckOBBOverlapAndFindIntersection(same.get()));
    // Concentric spheres have no direction between them, so the normal falls back to +y. The
    // expected depth is then -1, not the -4 that distance minus radii would give.
    ExpectVec(a->GetCollisionNormal(), 0, 1, 0);
    ExpectVec(a->GetCollisionPoint(), 0, 1, 0);
    EXPECT_EQ(a->GetPenetrationDepth(), -1.0f);

    auto apart = Sphere({3, 0, 0}, 2.0f);
    // Distance 3 equals the sum of the radii, so spheres that just touch do not overlap.
    EXPECT_FALSE(a->CheckOBBOverlap(apart.get()));

    // A copy, so a keeps its own tag. The same geometry did overlap b above; with shape 0 it must
    // report no contact.
    OBB odd = *a;
    odd.shape = 0;
    EXPECT_FALSE(odd.CheckOBBOverlapAndFindIntersection(b.get()));
}
