#include "physics/collision_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

using Dynamics::Collision::Geometry;
using UMath::Matrix4;
using UMath::Vector3;
using UMath::Vector4;

namespace
{
const Vector3 kStill = {0, 0, 0};

Geometry Sphere(const Vector3 &position, float radius, const Vector3 &delta = kStill)
{
    return Geometry(Matrix4::kIdentity, position, {radius, radius, radius}, Geometry::SPHERE, delta);
}

Geometry Box(const Vector3 &position, const Vector3 &half, const Vector3 &delta = kStill,
             const Matrix4 &orientation = Matrix4::kIdentity)
{
    return Geometry(orientation, position, half, Geometry::BOX, delta);
}

void ExpectXyz(const Vector4 &v, const Vector3 &e, float eps = 1e-5f)
{
    EXPECT_NEAR(v.x, e.x, eps);
    EXPECT_NEAR(v.y, e.y, eps);
    EXPECT_NEAR(v.z, e.z, eps);
}

// Which primitive receives the contact.
enum Receiver
{
    kFirst,
    kSecond,
};

struct ContactCase
{
    const char *name;
    Geometry a;
    Geometry b;
    Receiver receiver;
    bool touches;
    Vector3 normal;
    Vector3 point;
    float overlap;
    unsigned short penetrates;
};

void Check(const ContactCase &c)
{
    SCOPED_TRACE(c.name);
    Geometry a = c.a;
    Geometry b = c.b;
    Geometry *result = c.receiver == kFirst ? &a : &b;
    ASSERT_EQ(Geometry::FindIntersection(&a, &b, result), c.touches);
    if (!c.touches)
    {
        EXPECT_EQ(result->GetOverlap(), Geometry::kNoContact);
        return;
    }
    ExpectXyz(result->GetCollisionNormal(), c.normal);
    ExpectXyz(result->GetCollisionPoint(), c.point);
    EXPECT_NEAR(result->GetOverlap(), c.overlap, 1e-5f);
    EXPECT_EQ(result->PenetratesOther(), c.penetrates);
}

Matrix4 Rotation(float degrees, float x, float y, float z)
{
    Matrix4 m;
    BuildRotate(m, degrees, x, y, z);
    return m;
}
} // namespace

TEST(CollisionGeometry, SetResetsTheResultAndTakesTheLargestRadius)
{
    Geometry g = Box({1, 2, 3}, {0.5f, 1, 2}, {0.1f, 0, 0}, Rotation(90, 0, 1, 0));
    EXPECT_EQ(g.GetShape(), Geometry::BOX);
    EXPECT_EQ(g.GetOverlap(), -100000.0f);
    EXPECT_EQ(g.PenetratesOther(), 0);
    // Extents are the axes scaled by the half sizes.
    ExpectXyz(g.mExtent[2], {2 * g.mNormal[2].x, 2 * g.mNormal[2].y, 2 * g.mNormal[2].z});
    ExpectXyz(g.mNormal[0], {0, 0, -1});

    Geometry s = Sphere({0, 0, 0}, 1);
    s.Set(Matrix4::kIdentity, {4, 5, 6}, {0.2f, 0.7f, 0.3f}, Geometry::SPHERE, kStill);
    EXPECT_EQ(s.GetDimension().x, 0.7f);
    EXPECT_EQ(s.GetDimension().z, 0.7f);
    EXPECT_EQ(s.GetPosition().w, 1.0f);
    ExpectXyz(s.mNormal[1], {0, 0, 0});

    s.Set(Matrix4::kIdentity, {0, 0, 0}, {1, 1, 1}, static_cast<Geometry::Shape>(7), kStill);
    EXPECT_EQ(s.GetShape(), Geometry::UNKNOWN);
    EXPECT_EQ(s.GetOverlap(), -100000.0f);
}

TEST(CollisionGeometry, MoveCountsAsMotionOfTheStep)
{
    Geometry g = Sphere({0, 0, 0}, 1, {0, -1, 0});
    g.Move({0, 0.5f, 2});
    ExpectXyz(g.GetPosition(), {0, 0.5f, 2});
    EXPECT_FLOAT_EQ(g.mDelta.y, -0.5f);
    EXPECT_FLOAT_EQ(g.mDelta.z, 2.0f);
}

TEST(CollisionGeometry, UnknownShapesNeverTouch)
{
    Geometry unknown;
    Geometry box = Box({0, 0, 0}, {1, 1, 1});
    Geometry sphere = Sphere({0, 0, 0}, 1);
    box.mOverlap = 3.0f;
    EXPECT_FALSE(Geometry::FindIntersection(&box, &unknown, &box));
    EXPECT_EQ(box.GetOverlap(), -100000.0f); // reset even when no test runs
    EXPECT_FALSE(Geometry::FindIntersection(&unknown, &sphere, &sphere));
    EXPECT_FALSE(Geometry::FindIntersection(&unknown, &unknown, &unknown));
}

TEST(CollisionGeometry, SphereContacts)
{
    const ContactCase cases[] = {
        {"1.5 apart overlap by 0.5",
         Sphere({1.5f, 0, 0}, 1),
         Sphere({0, 0, 0}, 1),
         kFirst,
         true,
         {1, 0, 0},
         {0.5f, 0, 0},
         -0.5f,
         1},
        {"normal towards the receiver",
         Sphere({1.5f, 0, 0}, 1),
         Sphere({0, 0, 0}, 1),
         kSecond,
         true,
         {-1, 0, 0},
         {0.5f, 0, 0},
         -0.5f,
         0},
        {"exactly the sum of radii apart", Sphere({2, 0, 0}, 1), Sphere({0, 0, 0}, 1), kFirst, false, {}, {}, 0, 0},
        {"same centres go down",
         Sphere({1, 2, 3}, 0.5f),
         Sphere({1, 2, 3}, 2),
         kFirst,
         true,
         {0, -1, 0},
         {1, 2.5f, 3},
         -0.5f,
         1},
        {"same centres, second receives",
         Sphere({1, 2, 3}, 0.5f),
         Sphere({1, 2, 3}, 2),
         kSecond,
         true,
         {0, 1, 0},
         {1, 2.5f, 3},
         -0.5f,
         0},
    };
    for (const ContactCase &c : cases)
        Check(c);
}

TEST(CollisionGeometry, SphereAgainstBox)
{
    const ContactCase cases[] = {
        {"resting on the top face",
         Sphere({0, 1.4f, 0}, 0.5f),
         Box({0, 0, 0}, {1, 1, 1}),
         kFirst,
         true,
         {0, 1, 0},
         {0, 1, 0},
         -0.1f,
         0},
        {"the box receives",
         Sphere({0, 1.4f, 0}, 0.5f),
         Box({0, 0, 0}, {1, 1, 1}),
         kSecond,
         true,
         {0, -1, 0},
         {0, 1, 0},
         -0.1f,
         1},
        {"separated on y", Sphere({0, 1.6f, 0}, 0.5f), Box({0, 0, 0}, {1, 1, 1}), kFirst, false, {}, {}, 0, 0},
        {"off the edge, not the face",
         Sphere({1.4f, 1.4f, 0}, 0.5f),
         Box({0, 0, 0}, {1, 1, 1}),
         kFirst,
         false,
         {},
         {},
         0,
         0},
        // Through a thin plate in one step: out of the top, where it came from, though the
        // bottom face is nearer now.
        {"through a thin face",
         Sphere({0.2f, -0.05f, 0}, 0.05f, {0, -0.35f, 0}),
         Box({0, 0, 0}, {1, 0.1f, 1}),
         kFirst,
         true,
         {0, 1, 0},
         {0.2f, 0.15f, 0},
         -0.2f,
         0},
        // Wholly inside: the face of least penetration before the step (+x, entered from there).
        {"wholly inside",
         Sphere({0.45f, 0, 0}, 0.1f, {-0.13f, 0, 0}),
         Box({0, 0, 0}, {0.5f, 0.2f, 2}),
         kFirst,
         true,
         {1, 0, 0},
         {0.6f, 0, 0},
         -0.15f,
         0},
        // The same inside a flat plate: the x and z faces have no area, so the y face is taken.
        {"wholly inside a flat plate",
         Sphere({0.45f, 0, 0}, 0.1f, {-0.13f, 0, 0}),
         Box({0, 0, 0}, {0.5f, 0, 2}),
         kFirst,
         true,
         {0, -1, 0},
         {0.45f, -0.1f, 0},
         -0.1f,
         0},
        // Fast onto the edge: the normal is taken at the moment of first touch.
        {"swept onto an edge",
         Sphere({1.3f, 0.9f, 0}, 0.5f, {0, -2.1f, 0}),
         Box({0, 0, 0}, {1, 1, 1}),
         kFirst,
         true,
         {0.6f, 0.8f, 0},
         {1, 1, 0},
         -0.2f,
         0},
    };
    for (const ContactCase &c : cases)
        Check(c);
}

TEST(CollisionGeometry, BoxAgainstSphereIsSphereAgainstBox)
{
    Geometry box = Box({0, 0, 0}, {1, 1, 1});
    Geometry sphere = Sphere({0, 1.4f, 0}, 0.5f);
    ASSERT_TRUE(Geometry::FindIntersection(&box, &sphere, &box));
    ExpectXyz(box.GetCollisionNormal(), {0, -1, 0});
    EXPECT_EQ(box.PenetratesOther(), 1);
    ASSERT_TRUE(Geometry::FindIntersection(&box, &sphere, &sphere));
    ExpectXyz(sphere.GetCollisionNormal(), {0, 1, 0});
    EXPECT_EQ(sphere.PenetratesOther(), 0);
}

TEST(CollisionGeometry, BoxPairs)
{
    const Vector3 unit = {1, 1, 1};
    const ContactCase cases[] = {
        // Ties go to the first axis in the order a0, a2, a1, b0, b2, b1: a's x face beats b's.
        {"tie between a0 and b0",
         Box({0, 0, 0}, unit),
         Box({1.5f, 0, 0}, unit),
         kFirst,
         true,
         {-1, 0, 0},
         {0.5f, 0, 0},
         -0.5f,
         0},
        {"tie between a2 and a1",
         Box({0, 0, 0}, unit),
         Box({0, 1, 1}, {0.25f, 0.25f, 0.25f}),
         kFirst,
         true,
         {0, 0, -1},
         {0, 1, 0.75f},
         -0.25f,
         0},
        // Aligned boxes where the middle of b's face lies beyond a's face: b's corner on a's side
        // is taken instead.
        {"aligned, the face middle beyond the face",
         Box({0, 0, 0}, {0.5f, 0.5f, 0.5f}),
         Box({1.4f, -1, 0}, unit),
         kFirst,
         true,
         {-1, 0, 0},
         {0.4f, 0, 0},
         -0.1f,
         0},
        {"the other box receives",
         Box({0, 0, 0}, unit),
         Box({1.5f, 0, 0}, unit),
         kSecond,
         true,
         {1, 0, 0},
         {0.5f, 0, 0},
         -0.5f,
         1},
        // The face is chosen by the separation before the step: b came down from above, so the y
        // face wins although the x penetration is the smaller now.
        {"the face it came through",
         Box({0, 0, 0}, unit),
         Box({1, 0.9f, 0}, unit, {0, -1.6f, 0}),
         kFirst,
         true,
         {0, -1, 0},
         {1, -0.1f, 0},
         -1.1f,
         0},
    };
    for (const ContactCase &c : cases)
        Check(c);
}

TEST(CollisionGeometry, BoxPairsStopAtTheFirstSeparatingAxis)
{
    const Vector3 unit = {1, 1, 1};
    struct Case
    {
        const char *name;
        Geometry b;
        float overlapLeft; // what the axes tested before the separating one wrote
    };
    const Case cases[] = {
        {"a0", Box({2.5f, 0.5f, 0.5f}, unit), -100000.0f},
        // a0 is recorded first; a1 would have won with -0.1 had it been examined.
        {"a2", Box({1.5f, 1.9f, 2.5f}, unit), -0.5f},
        {"a1", Box({1.5f, 2.5f, 0.5f}, unit), -0.5f},
        // b turned 45 degrees about y: only its own z axis (the diagonal) separates.
        {"b2", Box({2.2f, 0, 2.2f}, unit, kStill, Rotation(45, 0, 1, 0)), 2.2f - 1.0f - 2 * 0.70710677f},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        Geometry a = Box({0, 0, 0}, unit);
        Geometry b = c.b;
        EXPECT_FALSE(Geometry::FindIntersection(&a, &b, &a));
        EXPECT_NEAR(a.GetOverlap(), c.overlapLeft, 1e-3f);
    }
}

TEST(CollisionGeometry, BoxPairsSeparatedOnlyOnTheSecondBoxsAxes)
{
    // b turned 45 degrees and moved out along one of its own face axes: a's three axes and b's
    // other two overlap, so only that axis of b separates, after all of a's were recorded.
    const Vector3 unit = {1, 1, 1};
    const float distance = 3.2f; // 1 + 2 cos 45 = 2.414 along b's axis would still touch
    const float cos45 = 0.70710677f;
    struct Case
    {
        const char *name;
        Matrix4 turn;
        int axis;
    };
    const Case cases[] = {
        {"b0", Rotation(45, 0, 1, 0), 0},
        {"b1", Rotation(45, 0, 0, 1), 1},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        const Vector4 &axis = c.turn[c.axis];
        Geometry a = Box({0, 0, 0}, unit);
        Geometry b = Box({axis.x * distance, axis.y * distance, axis.z * distance}, unit, kStill, c.turn);
        EXPECT_FALSE(Geometry::FindIntersection(&a, &b, &a));
        // Left by a's first turned axis: the centres are distance cos 45 apart along it.
        EXPECT_NEAR(a.GetOverlap(), distance * cos45 - 1.0f - 2 * cos45, 1e-3f);
    }
}

TEST(CollisionGeometry, BoxEdgeCrossingUnderTheFace)
{
    // b's lowest corner lies beyond a's +x side; one of its edges crosses that side plane under
    // a's top face, and that crossing is the contact.
    Geometry a = Box({0, 0, 0}, {1, 1, 1});
    Geometry b = Box({1.4f, 1.4f, 0.1f}, {0.5f, 0.5f, 0.5f}, kStill, Rotation(20, 0.3f, 1, 0.3f));
    float cornerX = b.GetPosition().x;
    for (const Vector4 &e : b.mExtent)
        cornerX += e.y < 0 ? e.x : -e.x;
    ASSERT_GT(cornerX, 1.0f);
    ASSERT_TRUE(Geometry::FindIntersection(&a, &b, &a));
    const Vector4 &p = a.GetCollisionPoint();
    EXPECT_NEAR(p.x, 1.0f, 1e-5f);
    ExpectXyz(a.GetCollisionNormal(), {0, -1, 0});
    // The overlap is the point's depth under the top face.
    EXPECT_NEAR(a.GetOverlap(), p.y - 1.0f, 1e-5f);
    EXPECT_LT(a.GetOverlap(), 0.0f);
    EXPECT_LE(std::fabs(p.z), 1.0f);
}
