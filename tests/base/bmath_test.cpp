/*
 * Checks the math base: 16-bit angles, fixed-point division, random numbers, square roots,
 * vectors, boxes, matrices, quaternions, byte order and memory helpers. Sweeps compare results
 * with the standard library's within a tolerance, while edge cases such as NaN, zero and overflow
 * have exact expected values. A full turn is 65536 angle units, so conversion to unsigned short
 * wraps an angle, and angle errors near zero have to be measured with AngleDiff.
 */
#include "base/bmath.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
// About 10430.378 units to one radian.
constexpr double kUnitsPerRadian = 65536.0 / (2.0 * M_PI);

// Signed difference of two angles, wrapped to [-32768, 32767].
int AngleDiff(int a, int b)
{
    // For 65535 and 1 the plain difference is 65534, which becomes -2 as a short: the angles are
    // two units apart across zero.
    return static_cast<short>(static_cast<unsigned short>(a - b));
}

bMatrix4 Diagonal(float a, float b, float c, float d)
{
    bMatrix4 m = {{a, 0, 0, 0}, {0, b, 0, 0}, {0, 0, c, 0}, {0, 0, 0, d}};
    return m;
}

void ExpectMatrixNear(const bMatrix4 &a, const bMatrix4 &b, float eps)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(a[i][j], b[i][j], eps) << "element " << i << "," << j;
}
} // namespace

TEST(BaseTrig, SineEndsAndAccuracy)
{
    // The cast selects the overload that takes angle units; a float argument is taken as radians.
    EXPECT_NEAR(bSin(static_cast<unsigned short>(0x4000)), 1.0f, 1e-5f);
    EXPECT_NEAR(bCos(static_cast<unsigned short>(0)), 1.0f, 1e-5f);
    EXPECT_NEAR(bSin(static_cast<unsigned short>(0x8000)), 0.0f, 1e-6f);
    // The odd step shares no factor with 65536, so the sweep meets angles with varied low bits,
    // not just round ones.
    for (int a = 0; a < 65536; a += 97)
    {
        double r = a / kUnitsPerRadian;
        unsigned short angle = static_cast<unsigned short>(a);
        float s;
        float c;
        bSinCos(&s, &c, angle);
        ASSERT_NEAR(bSin(angle), std::sin(r), 2e-5) << a;
        ASSERT_NEAR(s, std::sin(r), 2e-5) << a;
        ASSERT_NEAR(c, std::cos(r), 2e-5) << a;
        ASSERT_NEAR(bCos(angle), std::cos(r), 2e-5) << a;
    }
    // Radians go through (int)(r * 10430.378) & 0xFFFF, so negative angles wrap.
    EXPECT_FLOAT_EQ(bSin(-1.0f), bSin(static_cast<unsigned short>(static_cast<int>(-10430.378f) & 0xFFFF)));
}

TEST(BaseTrig, ATanQuadrantsAndAccuracy)
{
    struct Case
    {
        float x, y;
        unsigned short angle;
    };
    // The arguments are x, then y, the reverse of std::atan2: (-1, 1) is 135 degrees, 0x6000. The
    // zero vector gives 0.
    const Case cases[] = {{0, 0, 0},        {1, 1, 0x2000},  {-1, 0, 0x8000}, {0, -1, 0xC000}, {0, 1, 0x4000},
                          {-1, -1, 0xA000}, {1, -1, 0xE000}, {-1, 1, 0x6000}, {2, 0, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(bATan(c.x, c.y), c.angle) << c.x << "," << c.y;
    for (int a = 0; a < 65536; a += 211)
    {
        double r = a / kUnitsPerRadian;
        // The factor 3 takes the vector off the unit circle, as its length must not affect the
        // angle.
        float x = static_cast<float>(std::cos(r) * 3.0);
        float y = static_cast<float>(std::sin(r) * 3.0);
        ASSERT_LE(std::abs(AngleDiff(bATan(x, y), a)), 2) << a;
    }
}

TEST(BaseTrig, ASinTableCasesAndAccuracy)
{
    EXPECT_EQ(bASin(1.0f), 0x4000);
    EXPECT_EQ(bASin(-1.0f), 0xC000);
    // Thirty degrees is 65536 / 12 = 5461.33 units, cut to 5461; the negative angle wraps to
    // 60075.
    EXPECT_EQ(bASin(0.5f), 5461);
    EXPECT_EQ(bASin(-0.5f), static_cast<unsigned short>(-5461));
    EXPECT_EQ(bASin(0.0f), 0);
    // Input beyond 1 is clamped to a quarter turn.
    EXPECT_EQ(bASin(2.0f), 0x4000);
    // Every band interpolates to within a few units; in the last step before 1 the arcsine is
    // too steep for a straight line and the table is coarser.
    struct Case
    {
        float x;
        int tolerance;
    };
    const Case cases[] = {{0.1f, 3},  {0.3f, 3},  {0.49f, 3},  {0.7f, 3},    {0.8f, 3},    {0.9f, 3},
                          {0.95f, 3}, {0.99f, 3}, {0.999f, 3}, {0.9995f, 3}, {0.9999f, 3}, {0.99999f, 10}};
    for (const Case &c : cases)
    {
        int expected = static_cast<int>(std::asin(static_cast<double>(c.x)) * kUnitsPerRadian);
        EXPECT_LE(std::abs(AngleDiff(bASin(c.x), expected)), c.tolerance) << c.x;
    }
}

TEST(BaseTrig, NaNAndHugeInputsGiveDefinedAngles)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct ASinCase
    {
        float x;
        unsigned short angle;
    };
    // NaN gives 0 whatever its sign bit, while infinite or huge values clamp to the nearer end of
    // the range.
    for (const ASinCase &c : {ASinCase{nan, 0}, {-nan, 0}, {1e30f, 0x4000}, {-inf, 0xC000}})
        EXPECT_EQ(bASin(c.x), c.angle) << c.x;
    struct ATanCase
    {
        float x, y;
        unsigned short angle;
    };
    // A NaN in either component gives 0. Two infinities count as equal in size, so (inf, -inf)
    // lies on the diagonal at 0xE000.
    const ATanCase atans[] = {{nan, 1, 0},        {1, nan, 0},         {nan, nan, 0},       {1e30f, 1, 0},
                              {1, 1e30f, 0x4000}, {-1e30f, 0, 0x8000}, {inf, -inf, 0xE000}, {1e-30f, 0, 0}};
    for (const ATanCase &c : atans)
        EXPECT_EQ(bATan(c.x, c.y), c.angle) << c.x << "," << c.y;

    // Radians wrap to one turn from the truncated units, also beyond the int range.
    EXPECT_EQ(bRadiansToAngle(-1.0f), static_cast<unsigned short>(-10430));
    // 250000 radians is about 2.6e9 units, too large for an int, and 1e30 would not fit a long
    // long either. So the expected value is reduced by fmod first, and the mask then turns a
    // negative remainder into the matching positive angle.
    for (float r : {250000.0f, -250000.0f, 1e30f})
    {
        long double units = static_cast<long double>(r * bRADIANS_TO_ANGLE);
        EXPECT_EQ(bRadiansToAngle(r),
                  static_cast<unsigned short>(static_cast<long long>(std::fmod(units, 65536.0L)) & 0xFFFF))
            << r;
    }
    EXPECT_EQ(bRadiansToAngle(nan), 0);
    EXPECT_EQ(bRadiansToAngle(-inf), 0);
    EXPECT_TRUE(std::isfinite(bSin(1e30f)));

    // A blend factor this far outside 0 to 1 has no meaningful rotation to compare with, so only a
    // finite result is required.
    bQuaternion far(0, 0, std::sqrt(0.5f), std::sqrt(0.5f)), out;
    bIdentityQuaternion.Slerp(out, far, 1e30f);
    EXPECT_TRUE(std::isfinite(out.z));
}

TEST(BaseTrig, FixedPointATanAndDivide)
{
    // Results are 16.16 fixed point, so 3 / 4 is 0xC000. Division by zero saturates by the sign of
    // the numerator, and 0 / 0 gives 0.
    EXPECT_EQ(bDiv(1, 0), 0x7FFFFFFF);
    EXPECT_EQ(bDiv(0, 0), 0);
    EXPECT_EQ(bDiv(-1, 0), static_cast<int>(0x80000000u));
    EXPECT_NEAR(bDiv(1, 2), 0x8000, 4);
    EXPECT_NEAR(bDiv(3, 4), 0xC000, 4);
    EXPECT_NEAR(bDiv(-6, 4), -0x18000, 4);
    // The two tables, then the tail to 256, which is one straight line from 16058 to 16343 over
    // the whole ratio (so coarse: within 60 units).
    struct Case
    {
        double ratio;
        int tolerance;
    };
    const Case cases[] = {{0.0, 0},  {0.25, 4}, {1.0, 4},   {3.9, 4},   {4.0, 4},
                          {10.0, 4}, {31.0, 4}, {40.0, 60}, {200.0, 60}};
    for (const Case &c : cases)
    {
        int fixed = static_cast<int>(c.ratio * 65536.0);
        int expected = static_cast<int>(std::atan(c.ratio) * kUnitsPerRadian);
        EXPECT_LE(std::abs(bFixATan(fixed) - expected), c.tolerance) << c.ratio;
        // A negative ratio gives the negated angle wrapped to 16 bits: about 0x2000 for 1 and
        // 0xE000 for -1.
        EXPECT_EQ(bFixATan(-fixed), (-bFixATan(fixed)) & 0xFFFF) << c.ratio;
    }
    // 0xFFFF00 is just under 256. The shift cuts 284.99 to 284, so the result is 16342, one short
    // of the line's end.
    EXPECT_EQ(bFixATan(0xFFFF00), 16058 + ((0xFFFF * (16343 - 16058)) >> 16)); // end of the tail
    // The largest ratio stays one unit below a quarter turn; the two-argument form below does
    // reach 0x4000, when x is 0.
    EXPECT_EQ(bFixATan(0x7FFFFFFF), 0x3FFF);
    EXPECT_NEAR(bFixATan(100, 100), 0x2000, 4);
    EXPECT_NEAR(bFixATan(-100, 100), 0x6000, 4);
    EXPECT_NEAR(bFixATan(-100, -100), 0xA000, 4);
    EXPECT_NEAR(bFixATan(100, -100), 0xE000, 4);
    EXPECT_EQ(bFixATan(0, 5), 0x4000);
    EXPECT_EQ(bFixATan(-5, 0), 0x8000);
}

TEST(BaseMath, FModIsFlooredAndPositive)
{
    // The result takes neither operand's sign: -6.5 by 2 is -6.5 + 8 = 1.5, where std::fmod would
    // give -0.5, and 7 by -3 gives 1.
    EXPECT_NEAR(bFMod(-1.0f, 3.0f), 2.0f, 1e-6f);
    EXPECT_NEAR(bFMod(7.0f, -3.0f), 1.0f, 1e-6f);
    EXPECT_NEAR(bFMod(6.5f, 2.0f), 0.5f, 1e-6f);
    EXPECT_NEAR(bFMod(-6.5f, 2.0f), 1.5f, 1e-6f);
}

TEST(BaseRandom, SeedSequence)
{
    unsigned int seed = 0x12345678;
    // A range of 0 returns 0 and leaves the seed alone. Otherwise the result comes from the seed
    // before it is stepped: 0x12345678 is 305419896, which gives 6 for a range of 10.
    EXPECT_EQ(bRandom(0, &seed), 0);
    EXPECT_EQ(seed, 0x12345678u);
    EXPECT_EQ(bRandom(10, &seed), 6);
    EXPECT_EQ(seed, 0x807D9BE9u);

    seed = 0x12345678;
    // 96 and 61 are the last two decimal digits of 305419896 and of the stepped seed, 2155715561.
    const int expected[] = {96, 61, 93, 78, 45};
    for (int e : expected)
        EXPECT_EQ(bRandom(100, &seed), e);

    unsigned int a;
    // The stored seed is already one step on from the value passed in, equal to the seed after one
    // bRandom call.
    bSetRandomSeed(0x12345678, &a);
    EXPECT_EQ(a, 0x807D9BE9u);

    seed = 0x12345678;
    float f = bRandom(2.0f, &seed);
    // The old seed is scaled by about 1 / 2^31 to a fraction below 1, here 0.142, giving about
    // 0.284.
    EXPECT_FLOAT_EQ(f, 2.0f * static_cast<float>(0x12345678 % 0x7FFFFFFF) * 4.656613e-10f);
    EXPECT_LT(f, 2.0f);
}

TEST(BaseMath, SquareRootsRepeatAndAreAccurate)
{
    EXPECT_EQ(bRSqrtEstimate(4.0f), 0.5f);
    EXPECT_TRUE(std::isinf(bRSqrtEstimate(0.0f)));
    EXPECT_EQ(bRSqrtEstimate(INFINITY), 0.0f);
    EXPECT_TRUE(std::isnan(bRSqrtEstimate(-1.0f)));
    EXPECT_EQ(bSqrt(0.0f), 0.0f);
    // The true root is about 6.3e-6, but input this small is treated as zero. The sweep below
    // starts at 1e-6, above that cut-off.
    EXPECT_EQ(bSqrt(4e-11f), 0.0f);
    // Multiplying instead of adding spreads the samples evenly over the magnitudes. The estimate
    // may be off by 1 part in 2048, while bSqrt must be accurate to about float precision.
    for (float x = 1e-6f; x < 1e8f; x *= 1.37f)
    {
        float e = bRSqrtEstimate(x);
        double exact = 1.0 / std::sqrt(static_cast<double>(x));
        ASSERT_LT(std::fabs(e - exact) / exact, 1.0 / 2048.0) << x;
        ASSERT_NEAR(bSqrt(x) / std::sqrt(static_cast<double>(x)), 1.0, 3e-7) << x;
    }
}

TEST(BaseMath, SquareRootEstimateMatchesItsDoubleDefinitionForEveryFloat)
{
    // Scaling x by 4 halves both results exactly, so every positive float, subnormals included,
    // behaves as one in [1, 4) does: checking that range covers them all, the inputs near a
    // 12-bit step (which take the double form) among them.
    int nearStep = 0;
    // Successive bit patterns of positive floats are successive values, so this visits all 2^24
    // floats of the range.
    for (std::uint32_t bits = std::bit_cast<std::uint32_t>(1.0f); bits < std::bit_cast<std::uint32_t>(4.0f); ++bits)
    {
        float x = std::bit_cast<float>(bits);
        std::uint32_t got = std::bit_cast<std::uint32_t>(bRSqrtEstimate(x));
        std::uint32_t want = std::bit_cast<std::uint32_t>(bRSqrtEstimateDouble(x));
        // Bits are compared rather than values, and FAIL leaves the test at the first mismatch
        // instead of reporting up to millions.
        if (got != want)
            FAIL() << "x = " << x << " (bits " << std::hex << bits << ")";
        // Keeping 12 of the 23 mantissa bits leaves 11 below. All zeros or all ones there means
        // the root lies right at a step.
        std::uint32_t below = std::bit_cast<std::uint32_t>(1.0f / std::sqrt(x)) & 0x7FFu;
        nearStep += below == 0 || below == 0x7FF;
    }
    // Proves that the scan did meet such inputs.
    EXPECT_GT(nearStep, 0);
    const float extremes[] = {std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(),
                              std::numeric_limits<float>::max()};
    for (float x : extremes)
        EXPECT_EQ(bRSqrtEstimate(x), bRSqrtEstimateDouble(x)) << x;
}

TEST(BaseVector, NormalizeFallbacksAndLengths)
{
    bVector3 zero(0, 0, 0);
    bVector3 out;
    // A zero vector has no direction, so the result is the x axis at the requested length: (5, 0,
    // 0) for length 5.
    bNormalize(&out, &zero);
    EXPECT_EQ(out.x, 1.0f);
    EXPECT_EQ(out.y, 0.0f);
    EXPECT_EQ(out.z, 0.0f);
    bNormalize(&out, &zero, 5.0f);
    EXPECT_EQ(out.x, 5.0f);
    EXPECT_EQ(out.y, 0.0f);

    bVector3 v(3, 0, 4);
    // The length is 5, so each component is doubled. With source and destination the same, the
    // length must be known before anything is written.
    bNormalize(&v, &v, 10.0f); // in place
    EXPECT_NEAR(v.x, 6.0f, 1e-5f);
    EXPECT_NEAR(v.z, 8.0f, 1e-5f);

    bVector2 z2(0, 0);
    bVector2 o2;
    bNormalize(&o2, &z2);
    EXPECT_EQ(o2.x, 1.0f);
    EXPECT_EQ(o2.y, 0.0f);

    bVector4 v4(0, 0, 3, 4);
    // The nines make an untouched w visible. It still counts in the length: z is 3 / 5 = 0.6.
    bVector4 o4(9, 9, 9, 9);
    bNormalize(&o4, &v4);
    EXPECT_NEAR(o4.z, 0.6f, 1e-6f);
    EXPECT_EQ(o4.w, 9.0f); // w is not written

    bVector3 a(1, 2, 3);
    // The nearest float to 3.00000001 is 3, so the points are equal and the distance must be
    // exactly 0, not NaN.
    bVector3 b(1, 2, 3.00000001f);
    EXPECT_EQ(bDistBetween(&a, &b), 0.0f);
    bVector3 c(4, 6, 3);
    EXPECT_NEAR(bDistBetween(&a, &c), 5.0f, 1e-5f);

    bVector3 x(1, 0, 0), y(0, 1, 0), cross;
    bCross(&cross, &x, &y);
    EXPECT_EQ(cross.z, 1.0f);
}

TEST(BaseVector, DistanceToSegmentRegions)
{
    bVector2 a(0, 0), b(10, 0);
    // The outer points project beyond the ends, so the distance is to the end itself, sqrt(9 + 16)
    // = 5; an endless line would give 4.
    bVector2 before(-3, 4), over(5, 2), after(13, -4);
    EXPECT_NEAR(bDistToLine(&before, &a, &b), 5.0f, 1e-5f);
    EXPECT_NEAR(bDistToLine(&over, &a, &b), 2.0f, 1e-5f);
    EXPECT_NEAR(bDistToLine(&after, &a, &b), 5.0f, 1e-5f);
}

TEST(BaseBoundingBox, ExpandInsideAndOverlap)
{
    bVector3 min, max;
    // The empty box is inside out, with the largest minimum and the lowest maximum, so the first
    // point sets both corners.
    bInitializeBoundingBox(&min, &max);
    EXPECT_EQ(min.x, bVector3FLT_MAX.x);
    EXPECT_EQ(max.y, -bVector3FLT_MAX.y);
    bVector3 p(1, 2, 3);
    bExpandBoundingBox(&min, &max, &p, 0.5f);
    EXPECT_EQ(min.x, 0.5f);
    EXPECT_EQ(max.z, 3.5f);
    bVector3 q(-1, 5, 3);
    bExpandBoundingBox(&min, &max, &q);
    EXPECT_EQ(min.x, -1.0f);
    EXPECT_EQ(max.y, 5.0f);
    // This point is 0.1 outside min.x, so a margin of 0.2 admits it and a margin of 0 does not.
    bVector3 edge(-1.1f, 5, 3);
    EXPECT_FALSE(bBoundingBoxIsInside(&min, &max, &edge, 0.0f));
    EXPECT_TRUE(bBoundingBoxIsInside(&min, &max, &edge, 0.2f));

    bVector2 aMin(0, 0), aMax(1, 1), bMin(1, 0), bMax(2, 1), cMin(0.5f, 0.5f), cMax(3, 3);
    EXPECT_FALSE(bBoundingBoxOverlapping(&aMin, &aMax, &bMin, &bMax)); // touching boxes do not overlap
    EXPECT_TRUE(bBoundingBoxOverlapping(&aMin, &aMax, &cMin, &cMax));
}

TEST(BasePolygon, EdgesCountOnlyAtTheirLowerEnd)
{
    const bVector2 square[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Counting one end only means that a point on the border between two stacked polygons belongs
    // to just one of them.
    const bVector2 lower(0.5f, 0.0f), upper(0.5f, 1.0f), inside(0.5f, 0.5f), outside(1.5f, 0.5f);
    EXPECT_TRUE(bIsPointInPoly(&lower, square, 4));
    EXPECT_FALSE(bIsPointInPoly(&upper, square, 4));
    EXPECT_TRUE(bIsPointInPoly(&inside, square, 4));
    EXPECT_FALSE(bIsPointInPoly(&outside, square, 4));
    // The test ignores z: these corners lie at height 9 and give the same answers.
    const bVector3 square3[] = {{0, 0, 9}, {1, 0, 9}, {1, 1, 9}, {0, 1, 9}};
    EXPECT_TRUE(bIsPointInPoly(&lower, square3, 4));
    EXPECT_FALSE(bIsPointInPoly(&upper, square3, 4));
}

TEST(BaseMatrix, ProductOrderAndPointTransform)
{
    bMatrix4 scale = Diagonal(2, 2, 2, 1);
    bMatrix4 translate;
    bIdentity(&translate);
    translate.v3 = bVector4(1, 0, 0, 1);
    // bMulMatrix(out, a, b) = b * a: a row vector goes through b first.
    bMatrix4 m;
    bMulMatrix(&m, &scale, &translate);
    bVector3 p(1, 1, 1);
    bVector3 r;
    bMulMatrix(&r, &m, &p);
    // Translation first gives (1 + 1) * 2 = 4; the opposite order would give 1 * 2 + 1 = 3.
    EXPECT_FLOAT_EQ(r.x, 4.0f);
    EXPECT_FLOAT_EQ(r.y, 2.0f);
    bVector4 v(1, 1, 1, 0);
    bVector4 rv;
    bMulMatrix(&rv, &m, &v);
    EXPECT_FLOAT_EQ(rv.x, 2.0f); // a direction ignores the translation

    bMatrix4 t;
    // The translation sits in the last row, where m.v3.x is 2, so transposing moves it to v0.w.
    bTransposeMatrix(&t, &m);
    EXPECT_FLOAT_EQ(t.v0.w, 2.0f);
}

TEST(BaseMatrix, InverseAndDeterminant)
{
    bMatrix4 m = {{2, 1, 0, 0}, {0, 3, 0, 0}, {1, 0, 4, 0}, {5, -2, 7, 1}};
    // The last column is (0, 0, 0, 1), so the bottom row adds nothing and the determinant is that
    // of the upper 3x3 part, 2 * 3 * 4 = 24.
    EXPECT_NEAR(fDeterminant(&m), 24.0f, 1e-4f);
    bMatrix4 inv;
    fInvertMatrix(&inv, &m);
    bMatrix4 id;
    bMulMatrix(&id, &inv, &m);
    bMatrix4 expected;
    bIdentity(&expected);
    ExpectMatrixNear(id, expected, 1e-5f);

    bMatrix4 inv2;
    bInvertMatrix(&inv2, &m);
    ExpectMatrixNear(inv2, inv, 1e-5f);
}

TEST(BaseMatrix, HermiteBasisPassesThroughItsRows)
{
    bMatrix4 g = {{1, 2, 3, 4}, {-1, 0, 5, 2}, {3, 3, -2, 0}, {0, 7, 1, 1}};
    // Row i of g is the point to be reached at ts[i]. The uneven spacing shows that the basis uses
    // the given parameters instead of assuming equal steps.
    const float ts[4] = {0.0f, 0.25f, 0.6f, 1.0f};
    bMatrix4 basis;
    hermite_basis(&basis, &g, ts[0], ts[1], ts[2], ts[3]);
    for (int i = 0; i < 4; ++i)
    {
        bVector4 out;
        hermite_parameter(&out, &basis, ts[i]);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(out[k], g[i][k], 1e-4f) << "row " << i;
    }
}

TEST(BaseQuaternion, MatrixRoundTripAndSlerp)
{
    const float h = std::sqrt(0.5f);
    // The last two are half turns with w = 0, where the conversion back cannot get x, y and z by
    // dividing by w.
    const bQuaternion qs[] = {{0, 0, h, h}, {h, 0, 0, -h}, {0.5f, 0.5f, 0.5f, 0.5f}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    for (const bQuaternion &q : qs)
    {
        bMatrix4 m;
        q.GetMatrix(m);
        bQuaternion back;
        bMatrixToQuaternion(back, m);
        // A quaternion and its negative stand for the same rotation, so the result is first
        // brought to the sign of q.
        float sign = back.w * q.w + back.x * q.x + back.y * q.y + back.z * q.z < 0 ? -1.0f : 1.0f;
        EXPECT_NEAR(back.x * sign, q.x, 1e-5f);
        EXPECT_NEAR(back.y * sign, q.y, 1e-5f);
        EXPECT_NEAR(back.z * sign, q.z, 1e-5f);
        EXPECT_NEAR(back.w * sign, q.w, 1e-5f);
    }
    // A quarter turn about z maps the row vector x to y.
    bMatrix4 m;
    qs[0].GetMatrix(m);
    bVector4 x(1, 0, 0, 0), r;
    bMulMatrix(&r, &m, &x);
    EXPECT_NEAR(r.y, 1.0f, 1e-6f);

    // Halfway from identity to a quarter turn about z: an eighth turn.
    bQuaternion half;
    bIdentityQuaternion.Slerp(half, qs[0], 0.5f);
    // Quaternions hold half the angle: an eighth turn is 45 degrees, hence the sine and cosine of
    // 22.5 degrees, pi / 8.
    EXPECT_NEAR(half.z, std::sin(M_PI / 8), 2e-4);
    EXPECT_NEAR(half.w, std::cos(M_PI / 8), 2e-4);
    // Close quaternions blend linearly; a negative dot product flips the start.
    bQuaternion nearly(0, 0, 0.01f, 1), lin;
    bIdentityQuaternion.Slerp(lin, nearly, 0.5f);
    // Half of 0.01, with no rescaling to unit length afterwards.
    EXPECT_FLOAT_EQ(lin.z, 0.005f);
    bQuaternion flipped(0, 0, 0, -1), back;
    bIdentityQuaternion.Slerp(back, flipped, 0.25f);
    // The start becomes w = -1, equal to the target, so every blend factor gives -1; without the
    // flip the blend would pass through zero.
    EXPECT_FLOAT_EQ(back.w, -1.0f);
}

TEST(BaseMatrix, TamskConversionRoundTrip)
{
    bMatrix4 in;
    // Sixteen different numbers make each element traceable after the conversion; in.v1 is (5, 6,
    // 7, 8).
    for (int i = 0; i < 16; ++i)
        (&in.v0.x)[i] = static_cast<float>(i + 1);
    bMatrix4 to;
    bConvertToTamsk(to, in);
    // out.v0 = c(in.v1) negated, with c(v) = (-y, z, x, w).
    EXPECT_EQ(to.v0.x, 6.0f);
    EXPECT_EQ(to.v0.y, -7.0f);
    EXPECT_EQ(to.v0.z, -5.0f);
    // The w keeps its sign, unlike the other three.
    EXPECT_EQ(to.v0.w, 8.0f);
    EXPECT_EQ(to.v2.x, -2.0f);
    bMatrix4 back;
    bConvertFromTamsk(back, to);
    // The comparison can be exact because moving elements and changing signs loses no bits.
    EXPECT_EQ(std::memcmp(&back, &in, sizeof(in)), 0);
}

TEST(BaseEndian, SwapsAreNoOpsOnThisHostAndReversalReverses)
{
    unsigned char b[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    bReverseBytes32(b);
    const unsigned char r32[8] = {4, 3, 2, 1, 5, 6, 7, 8};
    EXPECT_EQ(std::memcmp(b, r32, 8), 0);
    // Each reversal works on the result of the one before, so the 64-bit one starts from 4, 3, 2,
    // 1, 5, 6, 7, 8.
    bReverseBytes64(b);
    const unsigned char r64[8] = {8, 7, 6, 5, 1, 2, 3, 4};
    EXPECT_EQ(std::memcmp(b, r64, 8), 0);
    bReverseBytes16(b);
    EXPECT_EQ(b[0], 7);
    // Disc data is little-endian like this host: loaders' swaps leave it alone.
    unsigned char c[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    bEndianSwap32(c);
    bEndianSwap64(c);
    bMatrix4 m = Diagonal(1, 2, 3, 4);
    bPlatEndianSwap(&m);
    EXPECT_EQ(c[0], 1);
    EXPECT_EQ(m.v1.y, 2.0f);
}

TEST(BaseMemory, CopiesFillsAndCompares)
{
    alignas(16) unsigned char buf[64];
    for (int i = 0; i < 64; ++i)
        buf[i] = static_cast<unsigned char>(i);
    // The target starts inside the source, so a plain ascending byte copy would overwrite bytes
    // before reading them: buf[6] would end up 0 instead of 3.
    bOverlappedMemCpy(buf + 3, buf, 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(buf[3 + i], i);
    // Backwards overlap and the aligned fast paths.
    for (int i = 0; i < 64; ++i)
        buf[i] = static_cast<unsigned char>(i);
    bOverlappedMemCpy(buf, buf + 5, 40);
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(buf[i], i + 5);
    alignas(16) unsigned char src[45], dst[48];
    // The offset varies the target's alignment while the length shrinks with it, so every copy
    // ends just before dst[45], which must stay 0.
    for (int offset = 0; offset < 3; ++offset)
    {
        for (int i = 0; i < 45; ++i)
            src[i] = static_cast<unsigned char>(100 + i);
        std::memset(dst, 0, sizeof(dst));
        bMemCpy(dst + offset, src, 45 - offset);
        EXPECT_EQ(std::memcmp(dst + offset, src, 45 - offset), 0);
        EXPECT_EQ(dst[offset + 45 - offset], 0);
    }
    unsigned char fill[37];
    std::memset(fill, 0, sizeof(fill));
    // Only the low byte of the value is used, 0xAB. The bytes at both ends of the array lie
    // outside the fill and show any overrun.
    bMemSet(fill + 1, 0x1AB, 35);
    EXPECT_EQ(fill[0], 0);
    EXPECT_EQ(fill[36], 0);
    for (int i = 1; i < 36; ++i)
        ASSERT_EQ(fill[i], 0xAB);

    const unsigned char a[] = {1, 2, 200};
    const unsigned char b[] = {1, 2, 3};
    EXPECT_EQ(bMemCmp(a, b, 0), 0);
    EXPECT_EQ(bMemCmp(a, b, 2), 0);
    // The result is the difference of the first unequal bytes taken as unsigned, 200 - 3; as
    // signed chars it would be -59.
    EXPECT_EQ(bMemCmp(a, b, 3), 197);
    EXPECT_EQ(bMemCmp(b, a, 3), -197);

    unsigned char bits[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    bBitTable table;
    // 24 bits take three bytes, so clearing the table must leave bits[3] as it was.
    table.Init(bits, 24);
    table.ClearTable();
    EXPECT_EQ(bits[2], 0);
    EXPECT_EQ(bits[3], 0xFF);
    // Bit 9 lies in the second byte, which is why bits[1] is checked after it is cleared.
    table.Set(9);
    EXPECT_TRUE(table.IsSet(9));
    EXPECT_FALSE(table.IsSet(8));
    table.Clear(9);
    EXPECT_EQ(bits[1], 0);
}
