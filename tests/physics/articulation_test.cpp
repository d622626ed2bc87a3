#include "physics/articulation.h"

#include "physics/fake_entity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

using Dynamics::Articulation;
using physicstest::FakeEntity;
using UMath::Matrix4;
using UMath::Vector3;
using UMath::Vector4;

namespace
{
const Vector3 kZero = {0, 0, 0};
const double kPi = 3.14159265358979323846;

std::uintptr_t Number(HJOINT__ *handle)
{
    return reinterpret_cast<std::uintptr_t>(handle);
}

void ExpectVec(const Vector3 &v, const Vector3 &e, float eps = 1e-5f)
{
    EXPECT_NEAR(v.x, e.x, eps);
    EXPECT_NEAR(v.y, e.y, eps);
    EXPECT_NEAR(v.z, e.z, eps);
}

void ExpectSame(const Vector4 &q, const Vector4 &e)
{
    EXPECT_EQ(q.x, e.x);
    EXPECT_EQ(q.y, e.y);
    EXPECT_EQ(q.z, e.z);
    EXPECT_EQ(q.w, e.w);
}

UVector3 World(const FakeEntity &e, const Vector3 &local)
{
    UVector3 r;
    VU0_MATRIX4_vect3mult(local, e.rotation, r);
    return r + e.position;
}

// The angle about +Y from +Z towards +X of a world direction in an entity's frame, degrees.
double AngleIn(const FakeEntity &frame, const Vector3 &direction)
{
    const Matrix4 &r = frame.rotation; // world = local * R, so local component i = world . row i
    double x = VU0_v3dotprod(direction, {r.v0.x, r.v0.y, r.v0.z});
    double z = VU0_v3dotprod(direction, {r.v2.x, r.v2.y, r.v2.z});
    return std::atan2(x, z) * 180.0 / kPi;
}

double WorldAngle(const Vector3 &direction)
{
    return std::atan2(direction.x, direction.z) * 180.0 / kPi;
}

Vector3 PostAt(double degrees, float length = 2.0f)
{
    double r = degrees * kPi / 180.0;
    return {static_cast<float>(length * std::sin(r)), 0, static_cast<float>(length * std::cos(r))};
}

class ArticulationTest : public ::testing::Test
{
  protected:
    FakeEntity &Make(float mass, const Vector3 &position)
    {
        mEntities.push_back(std::make_unique<FakeEntity>(mass, position));
        return *mEntities.back();
    }
    // Every joint a test made goes with its entities.
    void TearDown() override
    {
        for (const std::unique_ptr<FakeEntity> &e : mEntities)
            Articulation::Release(e.get());
    }

    // A post on `male` limited to +-45 degrees about the +Z axis of `female`, both at the origin.
    HJOINT__ *Limit(FakeEntity &female, FakeEntity &male, const Vector3 &post, Articulation::eJointFlags flags,
                    Articulation::eConstraint type = Articulation::PRISMATIC)
    {
        HJOINT__ *h = Articulation::Create(&female, kZero, &male, kZero, flags);
        Articulation::Constrain(h, &female, Matrix4::kIdentity, 45, 45, post, type);
        return h;
    }

    std::vector<std::unique_ptr<FakeEntity>> mEntities;
};
} // namespace

TEST_F(ArticulationTest, HandlesGrowByFour)
{
    FakeEntity &a = Make(1, kZero);
    FakeEntity &b = Make(1, kZero);
    FakeEntity &c = Make(1, kZero);
    FakeEntity &d = Make(1, kZero);
    std::uintptr_t h1 = Number(Articulation::Create(&a, kZero, &b, kZero, Articulation::JF_NONE));
    std::uintptr_t h2 = Number(Articulation::Create(&c, kZero, &d, kZero, Articulation::JF_NONE));
    std::uintptr_t h3 = Number(Articulation::Create(&a, kZero, &c, kZero, Articulation::JF_NONE));
    EXPECT_EQ(h1 % 4, 1u); // 1, 5, 9, ... and never reused
    EXPECT_EQ(h2, h1 + 4);
    EXPECT_EQ(h3, h1 + 8);
}

TEST_F(ArticulationTest, CreateReleasesTheOldJoints)
{
    FakeEntity &a = Make(1, kZero);
    FakeEntity &b = Make(1, kZero);
    FakeEntity &c = Make(1, kZero);
    Articulation::Create(&a, kZero, &b, kZero, Articulation::JF_NONE);
    EXPECT_TRUE(Articulation::IsJoined(&a, &b));
    Articulation::Create(&a, kZero, &c, kZero, Articulation::JF_NONE);
    EXPECT_FALSE(Articulation::IsJoined(&a, &b));
    EXPECT_FALSE(Articulation::IsJoined(&b));
    EXPECT_TRUE(Articulation::IsJoined(&c, &a));
    Articulation::Release(&c);
    EXPECT_FALSE(Articulation::IsJoined(&a));
}

TEST_F(ArticulationTest, ImmobileMaleHoldsTheFulcrum)
{
    FakeEntity &female = Make(1, kZero);
    FakeEntity &male = Make(5, {3, 0, 0});
    female.linear = {0, 1, 0};
    male.linear = {0, 0, 5};
    const Vector4 maleTurn = {0, 0, 0.38268343f, 0.92387953f};
    male.SetOrientation(maleTurn);
    Articulation::Create(&female, {0, 0, 1}, &male, kZero, Articulation::JF_IMMOBILE_MALE);
    Articulation::Resolve();

    // The female is turned until its arm points at the male hook point, then moved onto it.
    ExpectVec(World(female, {0, 0, 1}), {3, 0, 0});
    ExpectVec(female.position, {2, 0, 0});
    // Its hook point no longer moves.
    UVector3 swing;
    VU0_v3crossprod(female.angular, UVector3(1, 0, 0), swing);
    ExpectVec(UVector3(female.linear) + swing, kZero, 1e-3f);
    // The male is left as it was.
    ExpectVec(male.position, {3, 0, 0});
    ExpectSame(male.orientation, maleTurn);
    ExpectVec(male.linear, {0, 0, 5});
}

TEST_F(ArticulationTest, FulcrumIsWeightedByMass)
{
    struct Case
    {
        float femaleMass;
        float maleMass;
        Articulation::eJointFlags flags;
        float fulcrumX;
    };
    const Case cases[] = {
        {1, 1, Articulation::JF_NONE, 1.5f},            // equal masses: the midpoint
        {3, 1, Articulation::JF_NONE, 1.25f},           // the heavier side moves less
        {1, 1, Articulation::JF_IMMOBILE_FEMALE, 1.0f}, // the female hook point
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.fulcrumX);
        FakeEntity &female = Make(c.femaleMass, kZero);
        FakeEntity &male = Make(c.maleMass, {3, 0, 0});
        Articulation::Create(&female, {1, 0, 0}, &male, {-1, 0, 0}, c.flags);
        Articulation::Resolve();
        ExpectVec(World(female, {1, 0, 0}), {c.fulcrumX, 0, 0});
        ExpectVec(World(male, {-1, 0, 0}), {c.fulcrumX, 0, 0});
        Articulation::Release(&female);
    }

    // Two fixed sides: the joint is skipped.
    FakeEntity &female = Make(1, kZero);
    FakeEntity &male = Make(1, {3, 0, 0});
    Articulation::Create(
        &female, {1, 0, 0}, &male, {-1, 0, 0},
        static_cast<Articulation::eJointFlags>(Articulation::JF_IMMOBILE_FEMALE | Articulation::JF_IMMOBILE_MALE));
    Articulation::Resolve();
    ExpectVec(female.position, kZero);
    ExpectVec(male.position, {3, 0, 0});
}

TEST_F(ArticulationTest, PrismaticLimitIsStrict)
{
    struct Case
    {
        const char *name;
        Vector3 post;
        bool corrected;
        double limit; // where a corrected post ends, degrees
    };
    const Case cases[] = {
        {"44 degrees", PostAt(44), false, 0},  {"exactly 45", {1, 0, 1}, false, 0},
        {"50 degrees", PostAt(50), true, 45},  {"-44 degrees", PostAt(-44), false, 0},
        {"exactly -45", {-1, 0, 1}, false, 0}, {"-50 degrees", PostAt(-50), true, -45},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both sides mobile and the male spinning outwards, so that a reaction at the limit would
        // show in the velocities as well as in the orientations.
        FakeEntity &female = Make(1, kZero);
        FakeEntity &male = Make(1, kZero);
        const Vector3 spin = {0, c.post.x > 0 ? 1.0f : -1.0f, 0};
        male.angular = spin;
        Limit(female, male, c.post, Articulation::JF_NONE);
        Articulation::Resolve();
        if (!c.corrected)
        {
            ExpectSame(female.orientation, {0, 0, 0, 1});
            ExpectSame(male.orientation, {0, 0, 0, 1});
            ExpectVec(male.angular, spin, 0);
            ExpectVec(female.angular, kZero, 0);
        }
        else
        {
            EXPECT_NEAR(AngleIn(female, World(male, c.post)), c.limit, 0.01);
            EXPECT_NE(female.angular.y, 0.0f); // the outward spin is shared through the limit
            ExpectVec(male.position, kZero);
        }
        Articulation::Release(&female);
    }
}

TEST_F(ArticulationTest, LimitStopsSpinOutwards)
{
    for (float spin : {1.0f, -1.0f})
    {
        SCOPED_TRACE(spin);
        FakeEntity &female = Make(1, kZero);
        FakeEntity &male = Make(1, kZero);
        male.angular = {0, spin, 0};
        Limit(female, male, PostAt(50), Articulation::JF_IMMOBILE_FEMALE);
        Articulation::Resolve();
        // Past the +45 limit, turning further positive about +Y is stopped; turning back is kept.
        EXPECT_NEAR(male.angular.y, spin > 0 ? 0.0f : spin, 1e-5f);
        Articulation::Release(&female);
    }
}

TEST_F(ArticulationTest, LimitTurnsTheMobileSides)
{
    // Both mobile, equal masses: each side takes half the correction.
    FakeEntity &female = Make(1, kZero);
    FakeEntity &male = Make(1, kZero);
    Limit(female, male, PostAt(50), Articulation::JF_NONE);
    Articulation::Resolve();
    EXPECT_NEAR(AngleIn(female, World(male, PostAt(50))), 45.0, 0.01);
    EXPECT_NEAR(WorldAngle({female.rotation.v2.x, 0, female.rotation.v2.z}), 2.5, 0.01);
    EXPECT_NEAR(WorldAngle(World(male, PostAt(50))), 47.5, 0.01);

    // Male fixed: the female turns the whole way towards the post.
    FakeEntity &f2 = Make(1, kZero);
    FakeEntity &m2 = Make(1, kZero);
    Limit(f2, m2, PostAt(50), Articulation::JF_IMMOBILE_MALE);
    Articulation::Resolve();
    ExpectSame(m2.orientation, {0, 0, 0, 1});
    EXPECT_NEAR(AngleIn(f2, World(m2, PostAt(50))), 45.0, 0.01);
}

TEST_F(ArticulationTest, LimitShapes)
{
    struct Case
    {
        const char *name;
        Articulation::eConstraint type;
        Vector3 post;
        bool corrected;
    };
    const Case cases[] = {
        // Leaning in y as well: the prism sees only the x-z angle (63 degrees), the hyperbolic
        // limit measures against the post's own tilted plane (42 degrees).
        {"prismatic, leaning", Articulation::PRISMATIC, {1, 1, 0.5f}, true},
        {"hyperbolic, leaning", Articulation::HYPERBOLIC, {1, 1, 0.5f}, false},
        // The prism ignores a post tilted only in y; the cone does not.
        {"prismatic, tilted in y", Articulation::PRISMATIC, {0, 1, 0.2f}, false},
        {"conical, tilted in y", Articulation::CONICAL, {0, 1, 0.2f}, true},
        {"conical, near the axis", Articulation::CONICAL, {0, 0.2f, 1}, false},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        FakeEntity &female = Make(1, kZero);
        FakeEntity &male = Make(1, kZero);
        Limit(female, male, c.post, Articulation::JF_IMMOBILE_FEMALE, c.type);
        Articulation::Resolve();
        bool turned = male.orientation.w != 1.0f;
        EXPECT_EQ(turned, c.corrected);
        Articulation::Release(&female);
    }
}

TEST_F(ArticulationTest, ConstrainWithAnUnknownHandleDoesNothing)
{
    FakeEntity &female = Make(1, kZero);
    FakeEntity &male = Make(1, kZero);
    HJOINT__ *h = Articulation::Create(&female, kZero, &male, kZero, Articulation::JF_IMMOBILE_FEMALE);
    HJOINT__ *unknown = reinterpret_cast<HJOINT__ *>(Number(h) + 2);
    Articulation::Constrain(unknown, &female, Matrix4::kIdentity, 45, 45, PostAt(50), Articulation::PRISMATIC);
    Articulation::Resolve();
    ExpectSame(male.orientation, {0, 0, 0, 1});
}
