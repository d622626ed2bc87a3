/*
 * Checks the math layer with small inputs whose results can be worked out by hand: scalar roots
 * and arctangent, vector forms, matrices, quaternions, axis conversion and the video mode lookup.
 * Angles are in turns, so 0.25 is a quarter circle, except for BuildRotate, which takes degrees.
 * Points are row vectors multiplied from the left, with the translation in the fourth row. Several
 * tests compare two routes to the same rotation, so a sign or order slip in either one shows up.
 * The video mode test changes host settings and puts them back at its end.
 */
#include "base/bmath.h"
#include "base/conversion_util.h"
#include "base/foundation_video_mode.h"
#include "base/umath.h"
#include "host/os_settings.h"
#include "host/vi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using UMath::Matrix4;
using UMath::Vector3;
using UMath::Vector4;

namespace
{
void ExpectNear(const Vector3 &a, const Vector3 &b, float eps)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Plain row-by-column product, kept independent of the library so it can act as the reference.
// With row vectors, a is applied first and b second.
Matrix4 Product(const Matrix4 &a, const Matrix4 &b)
{
    Matrix4 c;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            c[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + a[i][3] * b[3][j];
    return c;
}
} // namespace

TEST(VU0Atan2, TurnsWithHalfTurnAtTheNegativeEnd)
{
    struct Case
    {
        float y, x, turns;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A half turn comes out as -0.5 even for a tiny positive y, where the standard atan2 would
    // give the positive end. The origin and a NaN in either argument give 0.
    const Case cases[] = {{0, -1, -0.5f},     {-1, 0, -0.25f}, {1, 0, 0.25f},  {0, 1, 0.0f},  {1, 1, 0.125f},
                          {1e-7f, -1, -0.5f}, {0, 0, 0.0f},    {nan, 1, 0.0f}, {1, nan, 0.0f}};
    for (const Case &c : cases)
        EXPECT_FLOAT_EQ(VU0_Atan2(c.y, c.x), c.turns) << c.y << "," << c.x;
}

TEST(VU0Sqrt, ZeroGuardsAndPrecision)
{
    EXPECT_EQ(VU0_sqrt(0.0f), 0.0f);
    EXPECT_EQ(VU0_rsqrt(0.0f), 0.0f);
    for (float x = 1e-4f; x < 1e6f; x *= 3.1f)
    {
        // Comparing ratios with 1 makes the tolerance relative, so one bound fits roots from about
        // 0.01 up to nearly 1000.
        EXPECT_NEAR(VU0_sqrt(x) / std::sqrt(x), 1.0f, 1e-6f) << x;
        EXPECT_NEAR(VU0_rsqrt(x) * std::sqrt(x), 1.0f, 1e-6f) << x;
    }
    EXPECT_NEAR(rsqrt(16.0f), 4.0f, 1e-6f); // the older rsqrt is a square root
    // The true root would be 1e-6, but an exact zero is expected: inputs this small are flushed to
    // 0.
    EXPECT_EQ(rsqrt(1e-12f), 0.0f);

    Vector3 zero = {0, 0, 0};
    // The nines prove that the zero vector is really written to the output, not just left there.
    Vector3 out = {9, 9, 9};
    VU0_v3unit(zero, out);
    ExpectNear(out, zero, 0.0f);
    Vector3 v = {0, 3, 4};
    // Input and output are the same vector, so the function must tolerate aliasing. The length is
    // 5, giving 3/5 and 4/5.
    VU0_v3unit(v, v);
    ExpectNear(v, {0, 0.6f, 0.8f}, 1e-6f);
    EXPECT_NEAR(v3length({3, 4, 12}), 13.0f, 1e-5f);
}

TEST(VU0Vectors, ArithmeticKeepsWOfXyzForms)
{
    Vector4 a = {1, 2, 3, 4}, b = {5, 6, 7, 8};
    Vector4 out = {0, 0, 0, 42};
    VU0_v4addxyz(a, b, out);
    EXPECT_EQ(out.x, 6.0f);
    EXPECT_EQ(out.w, 42.0f);
    // z is 3 * 2 + 7 = 13, while w keeps the 42 it was seeded with.
    VU0_v4scaleaddxyz(a, 2.0f, b, out);
    EXPECT_EQ(out.z, 13.0f);
    EXPECT_EQ(out.w, 42.0f);
    // This form has no xyz suffix and does write w: 4 + 8 * 0.5 = 6.
    VU0_v4addscale(a, b, 0.5f, out);
    EXPECT_EQ(out.w, 6.0f);
    // 5 + 12 + 21 + 32 = 70; the xyz form drops the last product and gives 38.
    EXPECT_EQ(VU0_v4dotprod(a, b), 70.0f);
    EXPECT_EQ(VU0_v4dotprodxyz(a, b), 38.0f);
    Vector3 p = {1, 5, 1}, q = {4, -3, 5};
    // Only x and z count: 3 * 3 + 4 * 4 = 25. The y difference of 8 is there to be ignored.
    EXPECT_EQ(VU0_v3distancesquarexz(p, q), 25.0f);
    Vector3 c;
    VU0_v3crossprod({1, 0, 0}, {0, 1, 0}, c);
    ExpectNear(c, {0, 0, 1}, 0.0f);
}

TEST(VU0Matrix, RotationsAgree)
{
    Matrix4 m;
    VU0_MATRIX4setyrot(m, 0.25f);
    Vector3 out;
    VU0_MATRIX3x4_vect3mult({1, 0, 0}, m, out);
    // A positive quarter turn about y takes +x to -z. The x and z rotations below take +y to +z
    // and +x to +y.
    ExpectNear(out, {0, 0, -1}, 1e-6f);

    // MATRIX4_multyrot(in) = in * setyrot.
    Matrix4 in = {{1, 2, 3, 0}, {0, 1, 0, 0}, {4, 0, 1, 0}, {7, 8, 9, 1}};
    Matrix4 rot;
    VU0_MATRIX4setyrot(rot, 0.1f);
    Matrix4 expected = Product(in, rot);
    Matrix4 got;
    MATRIX4_multyrot(in, got, 0.1f);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(got[i][j], expected[i][j], 1e-5f);

    Matrix4 x;
    MATRIX4_multxrot(Matrix4::kIdentity, x, 0.25f);
    VU0_MATRIX3x4_vect3mult({0, 1, 0}, x, out);
    ExpectNear(out, {0, 0, 1}, 1e-6f);
    Matrix4 z;
    MATRIX4_multzrot(Matrix4::kIdentity, z, 0.25f);
    VU0_MATRIX3x4_vect3mult({1, 0, 0}, z, out);
    ExpectNear(out, {0, 1, 0}, 1e-6f);

    // BuildRotate about y matches setyrot; 0 degrees is the identity even for a zero axis.
    Matrix4 b;
    // 36 degrees is 0.1 turn, the angle already in rot. The axis has length 2, so this also shows
    // that it is normalised.
    BuildRotate(b, 36.0f, 0, 2, 0);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(b[i][j], rot[i][j], 1e-6f);
    BuildRotate(b, 0.0f, 0, 0, 0);
    EXPECT_EQ(std::memcmp(&b, &Matrix4::kIdentity, sizeof(b)), 0);
    EXPECT_EQ(std::memcmp(&UTransform::fgIdentityTransform, &Matrix4::kIdentity, sizeof(b)), 0);
}

TEST(VU0Matrix, PointTransformsAndOrthoInverse)
{
    Matrix4 m;
    BuildRotate(m, 90.0f, 0, 0, 1);
    m.v3 = {10, 20, 30, 1};
    Vector3 p;
    VU0_MATRIX4_vect3mult({1, 0, 0}, m, p);
    // The rotation takes +x to +y, then the fourth row is added: (0, 1, 0) + (10, 20, 30).
    ExpectNear(p, {10, 21, 30}, 1e-5f);
    // w decides whether the translation applies: with 1 the y result is 21, with 0 it stays 1.
    Vector4 in[2] = {{1, 0, 0, 1}, {1, 0, 0, 0}}, out[2];
    VU0_MATRIX4_vect4mult(in, m, out, 2);
    EXPECT_NEAR(out[0].y, 21.0f, 1e-5f);
    EXPECT_NEAR(out[1].y, 1.0f, 1e-6f);
    EXPECT_EQ(out[1].w, 0.0f);

    Matrix4 inv = m;
    OrthoInverse(inv);
    Vector3 back;
    VU0_MATRIX4_vect3mult(p, inv, back);
    ExpectNear(back, {1, 0, 0}, 1e-5f);
}

TEST(VU0Quaternion, RotationMatchesMatrixAndEuler)
{
    Matrix4 m;
    BuildRotate(m, 70.0f, 1, 2, 3);
    Vector4 q;
    VU0_m4toquat(m, q);
    const Vector3 v = {0.3f, -1.0f, 2.0f};
    Vector3 byMatrix, byQuat;
    VU0_MATRIX3x4_vect3mult(v, m, byMatrix);
    VU0_v3quatrotate(q, v, byQuat);
    ExpectNear(byQuat, byMatrix, 1e-5f);
    Vector3 moved;
    VU0_v3quatrotate_xlate(q, v, {1, 1, 1}, moved);
    ExpectNear(moved, {byMatrix.x + 1, byMatrix.y + 1, byMatrix.z + 1}, 1e-5f);

    // A rotation with a non-positive trace goes through the largest diagonal.
    BuildRotate(m, 180.0f, 1, 0, 0);
    VU0_m4toquat(m, q);
    // The trace here is 1 - 1 - 1 = -1. The absolute value is taken because q and -q stand for the
    // same rotation.
    EXPECT_NEAR(std::fabs(q.x), 1.0f, 1e-5f);

    Matrix4 yrot;
    VU0_MATRIX4setyrot(yrot, 0.1f);
    Vector3 euler;
    VU0_Matrix4ToEuler(yrot, euler);
    EXPECT_NEAR(euler.x, 0.0f, 1e-4f);
    EXPECT_NEAR(euler.y, 0.1f, 1e-4f);
    EXPECT_NEAR(euler.z, 0.0f, 1e-4f);
    VU0_MATRIX4setyrot(yrot, 0.25f); // gimbal: the middle angle at a quarter turn
    VU0_Matrix4ToEuler(yrot, euler);
    EXPECT_NEAR(euler.y, 0.25f, 1e-4f);
    // At a quarter turn the outer two angles are no longer independent, so the third is expected
    // to be exactly 0.
    EXPECT_EQ(euler.z, 0.0f);
}

TEST(UMathHelpers, CeilModAndVideoMode)
{
    EXPECT_EQ(UMath::Ceil(1.2f), 2.0f);
    EXPECT_EQ(UMath::Ceil(2.0f), 2.0f);
    EXPECT_EQ(UMath::Ceil(-1.5f), -1.0f);
    // The result takes the sign of the divisor, unlike std::fmod, which would give -1.
    EXPECT_NEAR(UMath::Mod(-1.0f, 3.0f), 2.0f, 1e-6f);
    EXPECT_TRUE(UMath::IsNaN(NAN));
    EXPECT_FALSE(UMath::IsNaN(1.0f));
    EXPECT_NEAR(rasin(1.0f), 0.25f, 1e-6f);
    float turns = 0.125f, s, c;
    rsincos(&turns, &s, &c);
    EXPECT_NEAR(s, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(c, std::sqrt(0.5f), 1e-6f);
}

TEST(UMathHelpers, FoundationVideoModeFollowsTheConsolesFormatAndSixtyHertzChoice)
{
    struct Case
    {
        u32 format;
        u32 euRgb60;
        FoundationVideoMode mode;
    };
    const Case cases[] = {
        {VI_NTSC, 0, kFoundationVideoMode_NTSC}, {VI_NTSC, 1, kFoundationVideoMode_NTSC},
        {VI_MPAL, 0, kFoundationVideoMode_NTSC}, {VI_PAL, 0, kFoundationVideoMode_PAL},
        {VI_PAL, 1, kFoundationVideoMode_PAL60}, {VI_EURGB60, 0, kFoundationVideoMode_PAL60},
    };
    // This holds only while nothing earlier in the process has changed the format or the 60 Hz
    // choice.
    EXPECT_EQ(GetFoundationVideoMode(), kFoundationVideoMode_NTSC); // as the host starts
    for (const Case &c : cases)
    {
        HostVISetTvFormat(c.format);
        OSSetEuRgb60Mode(c.euRgb60);
        EXPECT_EQ(GetFoundationVideoMode(), c.mode) << "format " << c.format << ", 60 Hz " << c.euRgb60;
    }
    // Put the starting state back, so that later tests and repeated runs meet the NTSC default.
    HostVISetTvFormat(VI_NTSC);
    OSSetEuRgb60Mode(0);
}

TEST(ConversionUtil, RightToLeftAxes)
{
    const Vector3 in = {1, 2, 3};
    Vector3 out;
    ConversionUtil::RightToLeftVector3(in, out);
    // The mapping is (x, y, z) to (-y, z, x), so each input component is recognisable in the
    // output.
    ExpectNear(out, {-2, 3, 1}, 0.0f);
    bVector3 b;
    ConversionUtil::RightToLeftVector3(in, b);
    EXPECT_EQ(b.x, -2.0f);
    EXPECT_EQ(b.z, 1.0f);
    Vector4 v4 = {1, 2, 3, 4};
    bVector4 b4;
    ConversionUtil::RightToLeftVector4(v4, b4);
    EXPECT_EQ(b4.x, -2.0f);
    EXPECT_EQ(b4.w, 4.0f);

    // The matrix form is the same mapping as bConvertToTamsk.
    Matrix4 m;
    bMatrix4 bm;
    // The sixteen values run from -7 to 38 without repeats or a zero, so a misplaced element or a
    // missed negation changes the bytes compared below.
    for (int i = 0; i < 16; ++i)
        (&m.v0.x)[i] = (&bm.v0.x)[i] = static_cast<float>(i * 3 - 7);
    bMatrix4 viaUtil, viaTamsk;
    ConversionUtil::RightToLeftMatrix4(m, viaUtil);
    bConvertToTamsk(viaTamsk, bm);
    EXPECT_EQ(std::memcmp(&viaUtil, &viaTamsk, sizeof(bMatrix4)), 0);

    Vector3 s;
    ConversionUtil::Scale3(in, 2.0f, s);
    ExpectNear(s, {2, 4, 6}, 0.0f);
}
