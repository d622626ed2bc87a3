/*
 * Builds, inverts and converts row-vector matrices and projects points to the screen. Most
 * builders start from Identity, fill in their own cells in a local and write the result last,
 * which is what lets dest be an input. Composite matrices go through eMulMatrix with the step
 * applied first on the left. eConvertToGX34 is the bridge to the graphics processor's layout, used
 * by both eLoadPosMtxImm and eRotTransPers.
 */
#include "render/render_maths.h"

#include "base/bmath.h"

#include <cstring>

// Constant-initialised as well, so that static initialisers reading them see the values.
bMatrix4 eMathIdentityMatrix = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
bMatrix4 eMathZeroMatrix = {};
float mhL2V[3][4];

namespace
{
// The single-precision constants of the sine; 2 pi, pi and pi / 2 as the floats nearest to them.
constexpr float kTwoPi = 6.2831854820251465f;
constexpr float kPi = 3.1415927410125732f;
constexpr float kHalfPi = 1.5707963705062866f;
// Coefficients of x^3, x^5, x^7 and x^9. They lie near the Taylor values -1/6, 1/120, -1/5040 and
// 1/362880 but are not equal to them, so swapping in the exact fractions changes results.
constexpr float kSinC3 = -0.16666656732559204f;
constexpr float kSinC5 = 0.008333025500178337f;
constexpr float kSinC7 = -0.00019807413627859205f;
constexpr float kSinC9 = 2.601886990305502e-06f;
// 2 pi / 65536 and the degrees-to-radians factor, as floats.
constexpr float kAngleToRadians = 9.58738019107841e-05f;
constexpr float kDegreesToRadians = 0.01745329424738884f;

bMatrix4 Identity()
{
    bMatrix4 m;
    std::memset(&m, 0, sizeof(m));
    m[0][0] = m[1][1] = m[2][2] = m[3][3] = 1.0f;
    return m;
}

// Sine and cosine of a 16-bit angle through eSin; the cosine's quarter-turn offset is added in
// one fused step, as the console's multiply-add does.
void AngleSinCos(unsigned short angle, float *s, float *c)
{
    float r = static_cast<float>(angle) * kAngleToRadians;
    *s = eSin(r);
    *c = eSin(std::fma(90.0f, kDegreesToRadians, r));
}

void ClearRow3Column3(bMatrix4 *m, float corner)
{
    for (int i = 0; i < 3; ++i)
    {
        (*m)[3][i] = 0.0f;
        (*m)[i][3] = 0.0f;
    }
    (*m)[3][3] = corner;
}
} // namespace

// Restores both matrices to the values they already have from constant initialisation, so
// repeating the call is harmless.
void eMathInit()
{
    eMathIdentityMatrix = Identity();
    std::memset(&eMathZeroMatrix, 0, sizeof(eMathZeroMatrix));
}

void eCopyMatrix(bMatrix4 *dest, const bMatrix4 *src)
{
    *dest = *src;
}

float eSin(float a)
{
    // Whole turns are removed one at a time, so the cost grows with the size of a. AngleSinCos
    // passes at most about a turn and a quarter, which takes one step.
    float x = a;
    while (x > kTwoPi)
        x -= kTwoPi;
    while (x < 0.0f)
        x += kTwoPi;
    // Folds the angle into the first quarter turn, where the polynomial holds: sin(x + pi) =
    // -sin(x), then sin(pi - x) = sin(x). For a = 4.0, x becomes 0.8584 with sign -1, and the
    // result is about -0.7568.
    float sign = 1.0f;
    if (x >= kPi)
    {
        x -= kPi;
        sign = -1.0f;
    }
    if (x >= kHalfPi)
        x = kPi - x;
    const float x2 = x * x;
    float power = x * x2;
    float result = x;
    result += kSinC3 * power;
    power *= x2;
    result += kSinC5 * power;
    power *= x2;
    result += kSinC7 * power;
    power *= x2;
    result += kSinC9 * power;
    return sign * result;
}

void eCreateRotationZ(bMatrix4 *dest, unsigned short angle)
{
    float s, c;
    AngleSinCos(angle, &s, &c);
    // A quarter turn, angle 16384, makes row 0 about (0, 1, 0, 0), so the point (1, 0, 0) goes to
    // (0, 1, 0).
    bMatrix4 m = Identity();
    m[0][0] = c;
    m[0][1] = s;
    m[1][0] = -s;
    m[1][1] = c;
    *dest = m;
}

void eCreateAxisRotationMatrix(bMatrix4 *dest, const bVector3 &axis, unsigned short angle)
{
    const float c = bCos(angle);
    const float s = bSin(angle);
    const float t = 1.0f - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    // For axis (0, 0, 1) and angle 16384 row 0 is (0, -1, 0), where eCreateRotationZ gives (0, 1,
    // 0): the two functions turn opposite ways for the same angle. The axis must have unit length,
    // or the diagonal no longer yields a pure rotation.
    bMatrix4 m = Identity();
    m[0][0] = t * x * x + c;
    m[0][1] = t * x * y - s * z;
    m[0][2] = t * x * z + s * y;
    m[1][0] = t * x * y + s * z;
    m[1][1] = t * y * y + c;
    m[1][2] = t * y * z - s * x;
    m[2][0] = t * x * z - s * y;
    m[2][1] = t * y * z + s * x;
    m[2][2] = t * z * z + c;
    *dest = m;
}

void eCreateTranslationMatrix(bMatrix4 *dest, const bVector3 &tran)
{
    bMatrix4 m = Identity();
    m[3][0] = tran.x;
    m[3][1] = tran.y;
    m[3][2] = tran.z;
    *dest = m;
}

void eTranslate(bMatrix4 *dest, const bMatrix4 *a, const bVector3 *tran)
{
    bMatrix4 t;
    eCreateTranslationMatrix(&t, *tran);
    eMulMatrix(dest, a, &t);
}

void eCreateLookAtMatrix(bMatrix4 *mat, const bVector3 &eye, const bVector3 &center, const bVector3 &up)
{
    // A zero line of sight (eye on the centre) normalises to the base library's (1, 0, 0).
    bVector3 fwd = center - eye;
    bNormalize(&fwd, &fwd);
    // Starting from down makes view y point down the screen. With fwd (0, 1, 0) and up (0, 0, 1),
    // right is (1, 0, 0) and u is (0, 0, -1). An up vector parallel to fwd gives a zero cross
    // product, so the caller must avoid it.
    bVector3 down = -up;
    bVector3 right;
    bCross(&right, &down, &fwd);
    bNormalize(&right, &right);
    bVector3 u;
    bCross(&u, &fwd, &right);
    bNormalize(&u, &u);
    bMatrix4 r = Identity();
    for (int i = 0; i < 3; ++i)
    {
        r[i][0] = right[i];
        r[i][1] = u[i];
        r[i][2] = fwd[i];
    }
    // The eye is moved to the origin before the rotation, hence t on the left of the product.
    bVector3 back = -eye;
    bMatrix4 t;
    eCreateTranslationMatrix(&t, back);
    eMulMatrix(mat, &t, &r);
}

bMatrix4 *eInvertTransformationMatrix(bMatrix4 *dest, const bMatrix4 *tm)
{
    // The transpose inverts the 3 x 3 part only if it is a pure rotation; scale or shear would
    // give a wrong inverse.
    bMatrix4 rt = Identity();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            rt[i][j] = (*tm)[j][i];
    bMatrix4 t;
    eCreateTranslationMatrix(&t, bVector3(-(*tm)[3][0], -(*tm)[3][1], -(*tm)[3][2]));
    eMulMatrix(dest, &t, &rt);
    return dest;
}

bMatrix4 *eInvertRotationMatrix(bMatrix4 *dest, const bMatrix4 *src)
{
    bTransposeMatrix(dest, src);
    // The transpose moves the translation of src into column 3, so the clearing has to come after
    // it.
    ClearRow3Column3(dest, 0.0f);
    return dest;
}

void eConvertToGX34(float (&mGX)[3][4], const bMatrix4 &mBW)
{
    // Filled apart from mGX so that mGX may overlap mBW. The translation, row 3 of mBW, ends up in
    // column 3: mBW[3][0] becomes mGX[0][3].
    float out[3][4];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            out[r][c] = mBW[c][r];
    std::memcpy(mGX, out, sizeof(out));
}

float (*eLoadPosMtxImm(const bMatrix4 &mL2V, GXPosNrmMtx stage))[4]
{
    eConvertToGX34(mhL2V, mL2V);
    GXLoadPosMtxImm(mhL2V, stage);
    GXLoadNrmMtxImm(mhL2V, stage);
    GXSetCurrentMtx(stage);
    return mhL2V;
}

void eProject(float x, float y, float z, const float (*mtx)[4], const float *pm, const float *vp, float *sx, float *sy,
              float *sz)
{
    const float ex = mtx[0][0] * x + mtx[0][1] * y + mtx[0][2] * z + mtx[0][3];
    const float ey = mtx[1][0] * x + mtx[1][1] * y + mtx[1][2] * z + mtx[1][3];
    const float ez = mtx[2][0] * x + mtx[2][1] * y + mtx[2][2] * z + mtx[2][3];
    // The divisor below is -ez, so a point in the eye plane has no projection and gets the fixed
    // result.
    if (ez == 0.0f)
    {
        *sx = 0.0f;
        *sy = 0.0f;
        *sz = -2.0f;
        return;
    }
    // An exact division in place of the processor's reciprocal estimate (good to 1 part in 4096):
    // positions differ from the console's in the last bits only.
    const float wc = 1.0f / -ez;
    const float halfW = vp[2] * 0.5f;
    const float halfH = vp[3] * 0.5f;
    *sx = vp[0] + halfW + halfW * (pm[1] * ex + pm[2] * ez) * wc;
    *sy = vp[1] + halfH - halfH * (pm[3] * ey + pm[4] * ez) * wc;
    *sz = vp[5] + (vp[5] - vp[4]) * (pm[5] * ez + pm[6]) * wc;
}

void eRotTransPers(bVector3 *dest, const bVector3 *src, const bMatrix4 *wv, const bMatrix4 *vs, float xOrig,
                   float yOrig, float width, float height, float zNear, float zFar)
{
    const float pm[7] = {0.0f, (*vs)[0][0], (*vs)[0][2], (*vs)[1][1], (*vs)[1][2], (*vs)[2][2], (*vs)[2][3]};
    const float vp[6] = {xOrig, yOrig, width, height, zNear, zFar};
    float mtx[3][4];
    eConvertToGX34(mtx, *wv);
    const float x = src->x, y = src->y, z = src->z;
    eProject(x, y, z, mtx, pm, vp, &dest->x, &dest->y, &dest->z);
}
