/*
 * Checks the matrix, sine and projection helpers against results worked out by hand or by a second
 * route. Matrices here act on row vectors: a point is multiplied from the left and the translation
 * sits in row three, whereas the GX form is the transpose with translation in the last column.
 * Angles passed as integers count 0x10000 to a full turn. Several tests also pass the same object
 * as source and destination, which the helpers must allow.
 */
#include "render/render_maths.h"

#include "base/bmath.h"
#include "host/gx_state.h"
#include "host/mtx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
constexpr float kPi = 3.14159265358979f;

void ExpectMatrixNear(const bMatrix4 &a, const bMatrix4 &b, float tolerance)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(a[i][j], b[i][j], tolerance) << "[" << i << "][" << j << "]";
}

bMatrix4 Rigid()
{
    bMatrix4 m;
    // The axis has length 1 (0.36 + 0.64), as a pure rotation needs, and 0x1234 is about 25.6
    // degrees. A tilted axis fills the matrix with uneven values, so swapped rows and columns show
    // up.
    eCreateAxisRotationMatrix(&m, bVector3(0.0f, 0.6f, 0.8f), 0x1234);
    bVector3 t(3.0f, -4.0f, 5.0f);
    m[3][0] = t.x;
    m[3][1] = t.y;
    m[3][2] = t.z;
    return m;
}

bMatrix4 Identity()
{
    bMatrix4 m = {};
    m[0][0] = m[1][1] = m[2][2] = m[3][3] = 1.0f;
    return m;
}
} // namespace

TEST(RenderMaths, InitFillsIdentityAndZero)
{
    eMathInit();
    const bMatrix4 identity = Identity();
    // A byte comparison is stricter than ==: a -0 in place of 0 would fail it.
    EXPECT_EQ(std::memcmp(&eMathIdentityMatrix, &identity, sizeof(bMatrix4)), 0);
    const bMatrix4 zero = {};
    EXPECT_EQ(std::memcmp(&eMathZeroMatrix, &zero, sizeof(bMatrix4)), 0);
}

TEST(RenderMaths, SineAtQuarterTurnsAndAfterWholeTurns)
{
    struct Case
    {
        float radians;
        float expected;
    };
    const Case cases[] = {{0.0f, 0.0f},         {kPi / 2, 1.0f},        {kPi, 0.0f},
                          {3 * kPi / 2, -1.0f}, {0.5f, std::sin(0.5f)}, {2.0f, std::sin(2.0f)}};
    for (const Case &c : cases)
    {
        EXPECT_NEAR(eSin(c.radians), c.expected, 2e-6f) << c.radians;
        for (int turns : {-3, -1, 2, 5})
        {
            const float a = c.radians + static_cast<float>(turns) * 6.2831854820251465f;
            // The tolerance is wider than above because adding turns loses precision: near 33,
            // which is 2 plus five turns, neighbouring floats are about 4e-6 apart.
            EXPECT_NEAR(eSin(a), c.expected, 1e-5f) << c.radians << " + " << turns << " turns";
        }
    }
    // Pi lands in the negative half: the sign of the fold is kept, giving -0.
    EXPECT_TRUE(std::signbit(eSin(3.1415927410125732f)));
}

TEST(RenderMaths, RotationZQuarterTurnAndAliasedRotations)
{
    bMatrix4 r;
    eCreateRotationZ(&r, 0x4000);
    bMatrix4 expected = Identity();
    expected[0][0] = 0.0f;
    expected[0][1] = 1.0f;
    expected[1][0] = -1.0f;
    expected[1][1] = 0.0f;
    ExpectMatrixNear(r, expected, 1e-6f);

    // x turns towards y: the point (1, 0, 0) goes to (0, 1, 0).
    bVector3 p(1.0f, 0.0f, 0.0f), q;
    eMulVector(&q, &r, &p);
    EXPECT_NEAR(q.x, 0.0f, 1e-6f);
    EXPECT_NEAR(q.y, 1.0f, 1e-6f);

    bMatrix4 m = Rigid();
    bMatrix4 separate;
    eRotateX(&separate, &m, 0x2345);
    eRotateX(&m, &m, 0x2345);
    // In-place use must match the separate result bit for bit. Writing an element before its old
    // value had been read would change later ones.
    EXPECT_EQ(std::memcmp(&m, &separate, sizeof(m)), 0);

    bMatrix4 t;
    eCreateTranslationMatrix(&t, bVector3(1.0f, 2.0f, 3.0f));
    m = Rigid();
    eMulMatrix(&separate, &t, &m);
    eMulMatrix(&m, &t, &m);
    EXPECT_EQ(std::memcmp(&m, &separate, sizeof(m)), 0);
}

TEST(RenderMaths, AxisRotationTurnsAboutTheAxis)
{
    bMatrix4 r;
    const bVector3 axis(0.0f, 0.0f, 1.0f);
    // This turns the opposite way to eCreateRotationZ: for the same 0x4000 that one takes x to +y
    // and this one to -y, so the two cannot be swapped without negating the angle.
    eCreateAxisRotationMatrix(&r, axis, 0x4000);
    // Row-vector use of the table's rows: x goes to -y about +z.
    bVector3 p(1.0f, 0.0f, 0.0f), q;
    eMulVector(&q, &r, &p);
    EXPECT_NEAR(q.x, 0.0f, 1e-5f);
    EXPECT_NEAR(q.y, -1.0f, 1e-5f);
    // The axis itself stays.
    eMulVector(&q, &r, &axis);
    EXPECT_NEAR(q.z, 1.0f, 1e-6f);
}

TEST(RenderMaths, TranslateAndPointTransformAddRowThree)
{
    bMatrix4 m = Rigid();
    bMatrix4 moved;
    const bVector3 tran(10.0f, 20.0f, 30.0f);
    eTranslate(&moved, &m, &tran);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(moved[3][i], m[3][i] + tran[i]);
    // The origin cancels the rotation part, so what comes out is row three by itself.
    bVector3 origin(0.0f, 0.0f, 0.0f), out;
    eMulVector(&out, &moved, &origin);
    EXPECT_FLOAT_EQ(out.x, moved[3][0]);
    EXPECT_FLOAT_EQ(out.z, moved[3][2]);
}

TEST(RenderMaths, LookAtAxes)
{
    bMatrix4 m;
    const bVector3 eye(5.0f, 6.0f, 7.0f);
    eCreateLookAtMatrix(&m, eye, eye + bVector3(1.0f, 0.0f, 0.0f), bVector3(0.0f, 0.0f, 1.0f));
    // Columns are right = -y, u = -z, fwd = +x.
    const float right[3] = {m[0][0], m[1][0], m[2][0]};
    const float u[3] = {m[0][1], m[1][1], m[2][1]};
    const float fwd[3] = {m[0][2], m[1][2], m[2][2]};
    EXPECT_FLOAT_EQ(right[1], -1.0f);
    EXPECT_FLOAT_EQ(u[2], -1.0f);
    EXPECT_FLOAT_EQ(fwd[0], 1.0f);
    // A world point 3 ahead, 2 to the right and 1 up is at (2, -1, 3) in view space.
    bVector3 p = eye + bVector3(3.0f, -2.0f, 1.0f), v;
    // The offset from the eye is (3, -2, 1). Its dot products with right (0, -1, 0), u (0, 0, -1)
    // and fwd (1, 0, 0) are 2, -1 and 3.
    eMulVector(&v, &m, &p);
    EXPECT_NEAR(v.x, 2.0f, 1e-5f);
    EXPECT_NEAR(v.y, -1.0f, 1e-5f);
    EXPECT_NEAR(v.z, 3.0f, 1e-5f);
}

TEST(RenderMaths, RigidAndRotationInverses)
{
    const bMatrix4 m = Rigid();
    bMatrix4 inv, product;
    EXPECT_EQ(eInvertTransformationMatrix(&inv, &m), &inv);
    eMulMatrix(&product, &inv, &m);
    ExpectMatrixNear(product, Identity(), 1e-5f);
    bMatrix4 aliased = m;
    eInvertTransformationMatrix(&aliased, &aliased);
    // Tolerance 0 asks for equal values, so inverting in place may not differ even by rounding.
    ExpectMatrixNear(aliased, inv, 0.0f);

    bMatrix4 rot;
    EXPECT_EQ(eInvertRotationMatrix(&rot, &m), &rot);
    for (int i = 0; i < 3; ++i)
    {
        // The inverse of a rotation is its transpose, so no arithmetic is involved and exact
        // equality holds. The translation of m is dropped, not inverted.
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(rot[i][j], m[j][i]);
        EXPECT_EQ(rot[i][3], 0.0f);
        EXPECT_EQ(rot[3][i], 0.0f);
    }
    EXPECT_EQ(rot[3][3], 0.0f) << "the corner is cleared too";
}

TEST(RenderMaths, ConvertToColumnFormAgainstAHandWorkedMatrix)
{
    bMatrix4 m = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    float gx[3][4];
    eConvertToGX34(gx, m);
    // Element [r][c] comes from m[c][r], so the 13 at [0][3] is m[3][0]. The fourth column of m
    // (4, 8, 12, 16) has no place in the 3 x 4 form.
    const float expected[3][4] = {{1, 5, 9, 13}, {2, 6, 10, 14}, {3, 7, 11, 15}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(gx[r][c], expected[r][c]) << r << "," << c;
}

TEST(RenderMaths, LoadPosMtxImmLoadsPositionAndNormalAndMakesItCurrent)
{
    HostGXResetState();
    const bMatrix4 m = Rigid();
    float(*loaded)[4] = eLoadPosMtxImm(m, GX_PNMTX2);
    // The returned pointer is the shared mhL2V buffer, not a matrix of the caller's own.
    EXPECT_EQ(loaded, mhL2V);
    const GXState &state = HostGXState();
    EXPECT_EQ(state.matrices.currentPosMtx, u32(GX_PNMTX2));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(state.matrices.pos[2][r][c], m[c][r]);
    HostGXResetState();
}

TEST(RenderMaths, ProjectEyePlaneAndAKnownPoint)
{
    const float mtx[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    Mtx44 p;
    C_MTXPerspective(p, 90.0f, 4.0f / 3.0f, 1.0f, 100.0f);
    // The projection is packed as a leading type, 0 for perspective, and then the six entries that
    // a perspective matrix can vary. The viewport is left, top, width, height, near and far.
    const float pm[7] = {0, p[0][0], p[0][2], p[1][1], p[1][2], p[2][2], p[2][3]};
    const float vp[6] = {0, 0, 640, 480, 0, 1};
    float sx, sy, sz;
    eProject(5.0f, 5.0f, 0.0f, mtx, pm, vp, &sx, &sy, &sz);
    EXPECT_EQ(sx, 0.0f);
    EXPECT_EQ(sy, 0.0f);
    // At z = 0 the perspective divide would be by zero, so the point gets the fixed result (0, 0,
    // -2), whose depth lies outside the 0 to 1 viewport range.
    EXPECT_EQ(sz, -2.0f);
    // A point on the top-right corner of the near plane (fov 90: the half height equals the
    // distance) lands on the screen's top-right corner at depth 0.
    eProject(4.0f / 3.0f, 1.0f, -1.0f, mtx, pm, vp, &sx, &sy, &sz);
    EXPECT_NEAR(sx, 640.0f, 1e-3f);
    EXPECT_NEAR(sy, 0.0f, 1e-3f);
    EXPECT_NEAR(sz, 0.0f, 1e-5f);
    // The far plane's centre at depth 1.
    eProject(0.0f, 0.0f, -100.0f, mtx, pm, vp, &sx, &sy, &sz);
    EXPECT_NEAR(sx, 320.0f, 1e-3f);
    EXPECT_NEAR(sy, 240.0f, 1e-3f);
    EXPECT_NEAR(sz, 1.0f, 1e-5f);
}

TEST(RenderMaths, RotTransPersReadsTheViewToScreenMatrixAsStored)
{
    Mtx44 p;
    C_MTXPerspective(p, 60.0f, 1.0f, 0.5f, 50.0f);
    bMatrix4 vs;
    // Copied as it stands, without a transpose, unlike the world-to-view matrix, which keeps its
    // translation in row three. That is why -10 is at [3][2] in wv but in the last column of mtx.
    std::memcpy(&vs, p, sizeof(vs));
    bMatrix4 wv = Identity();
    wv[3][2] = -10.0f; // the world moved 10 away along -z
    bVector3 src(1.0f, 2.0f, 0.0f), dest;
    eRotTransPers(&dest, &src, &wv, &vs, 0, 0, 640, 480, 0, 1);
    const float mtx[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, -10.0f}};
    const float pm[7] = {0, p[0][0], p[0][2], p[1][1], p[1][2], p[2][2], p[2][3]};
    const float vp[6] = {0, 0, 640, 480, 0, 1};
    float sx, sy, sz;
    eProject(1.0f, 2.0f, 0.0f, mtx, pm, vp, &sx, &sy, &sz);
    // Exact equality, as both routes have to do the same arithmetic.
    EXPECT_EQ(dest.x, sx);
    EXPECT_EQ(dest.y, sy);
    EXPECT_EQ(dest.z, sz);
    // Aliasing: the source read before the result is written.
    eRotTransPers(&src, &src, &wv, &vs, 0, 0, 640, 480, 0, 1);
    EXPECT_EQ(src.x, sx);
}
