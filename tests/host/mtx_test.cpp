/*
 * Checks the matrix library numerically by building matrices, pushing known points through them
 * and comparing the results with values worked out by hand. Affine 3 x 4 results go through a
 * plain multiply, while 4 x 4 projections also need the divide by w before they can be compared.
 * Several cases pass the same matrix as input and output, so the library must not overwrite
 * elements it has yet to read. The tests share no state, so they can run in any order.
 */
#include "host/mtx.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float kPi = 3.14159265358979f;

// m x (x, y, z, 1), m 3 x 4.
Vec Apply(const Mtx m, Vec p)
{
    return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
            m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
            m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
}

// Clip coordinates of a view-space point through a 4 x 4 projection, divided by w.
void Project(const Mtx44 p, Vec v, float out[3])
{
    float c[4];
    for (int r = 0; r < 4; ++r)
        c[r] = p[r][0] * v.x + p[r][1] * v.y + p[r][2] * v.z + p[r][3];
    for (int i = 0; i < 3; ++i)
        out[i] = c[i] / c[3];
}

void ExpectVec(Vec a, Vec b, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(Mtx, ConcatAppliesTheRightOperandFirstAndMayWriteAnOperand)
{
    Mtx rot, trans, scale, ab;
    PSMTXRotRad(rot, 'z', kPi / 2);
    PSMTXTrans(trans, 10, 0, 0);
    PSMTXScale(scale, 2, 3, 4);
    PSMTXConcat(trans, rot, ab); // rotate, then translate
    ExpectVec(Apply(ab, {1, 0, 0}), {10, 1, 0});
    // From here rot holds the combined matrix, no longer the plain rotation. (1, 0, 0) moves to
    // (11, 0, 0), then the quarter turn takes it to (0, 11, 0).
    PSMTXConcat(rot, trans, rot); // translate, then rotate; result over an operand
    ExpectVec(Apply(rot, {1, 0, 0}), {0, 11, 0});
    ExpectVec(Apply(scale, {1, 1, 1}), {2, 3, 4});

    Mtx moved;
    // The translation is added after the matrix and is not scaled by it: (1, 1, 1) scales to (2,
    // 3, 4), and adding (1, 2, 3) gives (3, 5, 7).
    PSMTXTransApply(scale, moved, 1, 2, 3);
    ExpectVec(Apply(moved, {1, 1, 1}), {3, 5, 7});
    PSMTXTransApply(moved, moved, -1, -2, -3);
    ExpectVec(Apply(moved, {1, 1, 1}), {2, 3, 4});

    Mtx id;
    PSMTXIdentity(id);
    PSMTXConcat(id, ab, id);
    ExpectVec(Apply(id, {1, 0, 0}), {10, 1, 0});
}

TEST(Mtx, RotationsTurnCounterClockwiseAboutEachAxis)
{
    struct Case
    {
        char axis;
        Vec in;
        Vec out;
    };
    // Both letter cases of an axis must be accepted, and a letter that names no axis must leave
    // the point where it was.
    const Case cases[] = {
        {'x', {0, 1, 0}, {0, 0, 1}}, {'X', {0, 0, 1}, {0, -1, 0}}, {'y', {0, 0, 1}, {1, 0, 0}},
        {'Y', {1, 0, 0}, {0, 0, -1}}, {'z', {1, 0, 0}, {0, 1, 0}}, {'q', {1, 2, 3}, {1, 2, 3}},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.axis);
        Mtx m;
        PSMTXRotRad(m, c.axis, kPi / 2);
        ExpectVec(Apply(m, c.in), c.out);
    }
}

TEST(Mtx, InversesUndoTheirMatrixAndRefuseSingularOnes)
{
    // The determinant is -8, so an inverse exists, but the zero at [1][1] means that elimination
    // has to exchange rows to find a usable pivot.
    Mtx44 m = {{2, 0, 0, 1}, {0, 0, 3, 2}, {0, 4, 0, 3}, {0, 0, 1, 1}};
    Mtx44 inv, product;
    ASSERT_EQ(C_MTX44Inverse(m, inv), 1u);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            product[r][c] = 0;
            for (int k = 0; k < 4; ++k)
                product[r][c] += m[r][k] * inv[k][c];
            EXPECT_NEAR(product[r][c], r == c ? 1.0f : 0.0f, 1e-5) << r << "," << c;
        }
    // The second row is twice the first, so the determinant is 0.
    Mtx44 singular = {{1, 2, 3, 4}, {2, 4, 6, 8}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    Mtx44 untouched;
    // Gives the output known contents, so that a refused inversion which still wrote to [0][1]
    // could show.
    PSMTX44Identity(untouched);
    EXPECT_EQ(C_MTX44Inverse(singular, untouched), 0u);
    EXPECT_EQ(untouched[0][1], 0.0f);
    Mtx44 copy;
    PSMTX44Copy(m, copy);
    EXPECT_EQ(copy[2][1], 4.0f);

    // The normal matrix of a non-uniform scale divides where the scale multiplies.
    Mtx scale, nrm;
    PSMTXScale(scale, 2, 4, 8);
    // A translation must not leak into the normal matrix, whose last column is expected to stay 0.
    scale[0][3] = 5;
    ASSERT_EQ(PSMTXInvXpose(scale, nrm), 1u);
    EXPECT_FLOAT_EQ(nrm[0][0], 0.5f);
    EXPECT_FLOAT_EQ(nrm[1][1], 0.25f);
    EXPECT_FLOAT_EQ(nrm[2][2], 0.125f);
    EXPECT_EQ(nrm[0][3], 0.0f);
    Mtx rot;
    PSMTXRotRad(rot, 'y', 0.7f);
    ASSERT_EQ(PSMTXInvXpose(rot, nrm), 1u);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(nrm[r][c], rot[r][c], 1e-6) << "a rotation is its own normal matrix";
    Mtx flat;
    PSMTXScale(flat, 1, 0, 1);
    EXPECT_EQ(PSMTXInvXpose(flat, nrm), 0u);
}

TEST(Mtx, ProjectionsMapNearToMinusOneAndFarToZero)
{
    Mtx44 p;
    C_MTXPerspective(p, 90, 2, 1, 101);
    float c[3];
    Project(p, {0, 0, -1}, c);
    EXPECT_NEAR(c[2], -1, 1e-5);
    Project(p, {0, 0, -101}, c);
    EXPECT_NEAR(c[2], 0, 1e-5);
    // At depth 1 the half height is 1 and the half width is 2 x 1 = 2, so this point is the top
    // right corner.
    Project(p, {2, 1, -1}, c); // tan 45 = 1: the top edge; x over the aspect
    EXPECT_NEAR(c[0], 1, 1e-5);
    EXPECT_NEAR(c[1], 1, 1e-5);

    // The bounds go top, bottom, left, right, near, far. With top 0 and bottom 480, y grows
    // downwards as on a screen.
    C_MTXOrtho(p, 0, 480, 0, 640, 0, 100);
    Project(p, {0, 0, 0}, c);
    EXPECT_NEAR(c[0], -1, 1e-6);
    EXPECT_NEAR(c[1], 1, 1e-6) << "top maps to +1";
    EXPECT_NEAR(c[2], -1, 1e-6);
    Project(p, {640, 480, -100}, c);
    EXPECT_NEAR(c[0], 1, 1e-6);
    EXPECT_NEAR(c[1], -1, 1e-6);
    EXPECT_NEAR(c[2], 0, 1e-6);
}

TEST(Mtx, LightProjectionsMapTheFrustumToTextureCoordinates)
{
    // Points on the frustum's edges, divided by their depth, land on 0 and 1.
    Mtx m;
    // The scales and offsets turn -1..1 into 0..1. At the corner s is 0.5 x 1 + 0.5 = 1 and t is
    // -0.5 x 1 + 0.5 = 0, the negative scale making t run downwards.
    C_MTXLightPerspective(m, 90, 1, 0.5f, -0.5f, 0.5f, 0.5f);
    Vec corner = Apply(m, {1, 1, -1});
    EXPECT_NEAR(corner.x / corner.z, 1, 1e-5);
    EXPECT_NEAR(corner.y / corner.z, 0, 1e-5);
    Vec centre = Apply(m, {0, 0, -3});
    EXPECT_NEAR(centre.x / centre.z, 0.5f, 1e-5);

    // Here both scales are positive, and the flip comes from passing -1.07 as the top and 1.07 as
    // the bottom.
    C_MTXLightFrustum(m, -1.07f, 1.07f, -1.07f, 1.07f, 1, 0.5f, 0.5f, 0.5f, 0.5f);
    Vec edge = Apply(m, {1.07f, 1.07f, -1});
    EXPECT_NEAR(edge.x / edge.z, 1, 1e-5);
    EXPECT_NEAR(edge.y / edge.z, 0, 1e-5) << "top and bottom swapped: t flips";
}

TEST(Mtx, LookAtPutsTheTargetDownMinusZ)
{
    Point3d eye = {0, 0, 6}, target = {0, 0, 0};
    Vec up = {0, 1, 0};
    Mtx m;
    C_MTXLookAt(m, &eye, &up, &target);
    // The target lies 6 units from the eye, so it lands at -6 on the view's z axis with no
    // sideways offset.
    ExpectVec(Apply(m, target), {0, 0, -6});
    ExpectVec(Apply(m, {1, 2, 6}), {1, 2, 0});

    Point3d side = {5, 0, 0};
    C_MTXLookAt(m, &side, &up, &target);
    ExpectVec(Apply(m, {0, 0, 0}), {0, 0, -5});
    ExpectVec(Apply(m, {5, 0, -1}), {1, 0, 0}); // looking down -x, the world's -z is to the right
}
} // namespace
