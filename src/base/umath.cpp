/*
 * Supplies the out-of-line part of the simulation's vector maths: quaternion and axis rotations,
 * Euler extraction, rigid inversion, the shared constants and the video mode choice. The functions
 * that build or apply rotations by an angle all get their sine and cosine from rsincos, in turns;
 * BuildRotate takes degrees and converts first. Angles come back through VU0_Atan2 or rasin. The
 * older v3add, v3sub and v3crossprod forward to their VU0_ counterparts, while v3length and v3unit
 * take their root from rsqrt.
 */
#include "base/umath.h"

#include "base/bmath.h"
#include "base/foundation_video_mode.h"
#include "host/os_settings.h"
#include "host/vi.h"

#include <cmath>

using UMath::Matrix4;
using UMath::Vector3;
using UMath::Vector4;

const Matrix4 Matrix4::kIdentity = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
// Not const, so a write here changes the identity for every user. Static constructors in other
// source files must not count on it being filled yet.
UTransform UTransform::fgIdentityTransform = []
{
    UTransform t;
    static_cast<Matrix4 &>(t) = Matrix4::kIdentity;
    return t;
}();
const USphere USphere::fgNullSphere = {};

int gMasterVideoMode = 0;

int GetFoundationVideoMode()
{
    switch (VIGetTvFormat())
    {
        case VI_PAL:
            return OSGetEuRgb60Mode() != 0 ? kFoundationVideoMode_PAL60 : kFoundationVideoMode_PAL;
        case VI_EURGB60:
            return kFoundationVideoMode_PAL60;
        default:
            return kFoundationVideoMode_NTSC;
    }
}

float UMath::Ceil(float x)
{
    // trunc rounds towards zero, so only positive fractions need the step up: 1.2 gives 1, then 2,
    // while -1.5 gives -1 at once.
    float i = std::trunc(x);
    return x > i ? i + 1.0f : i;
}

float UMath::Mod(float a, float b)
{
    return bFMod(a, b);
}

bool UMath::IsNaN(float x)
{
    return std::isnan(x);
}

// ---- VU0_ family ----

void VU0_MATRIX4_vect4mult(const Vector4 *in, const Matrix4 &m, Vector4 *out, int count)
{
    for (int i = 0; i < count; ++i)
        VU0_MATRIX4_vect4mult(in[i], m, out[i]);
}

// Expands q v q* into vector steps, with t as the vector part of q v. The result is scaled by |q|
// squared, hence the need for a unit q.
void VU0_v3quatrotate(const Vector4 &q, const Vector3 &v, Vector3 &out)
{
    const Vector3 axis = {q.x, q.y, q.z};
    Vector3 c;
    VU0_v3crossprod(axis, v, c);
    Vector3 t;
    VU0_v3scaleadd(v, q.w, c, t); // w v + q x v
    Vector3 r;
    VU0_v3scale(t, q.w, r);
    Vector3 along;
    VU0_v3scaleadd(axis, VU0_v3dotprod(axis, v), r, along); // w t + q (q . v)
    VU0_v3crossprod(t, axis, c);
    VU0_v3sub(along, c, out); // - t x q
}

void VU0_v3quatrotate_xlate(const Vector4 &q, const Vector3 &v, const Vector3 &p, Vector3 &out)
{
    // Rotating into a local keeps p intact when p and out are the same vector.
    Vector3 r;
    VU0_v3quatrotate(q, v, r);
    VU0_v3add(r, p, out);
}

void VU0_MATRIX4setyrot(Matrix4 &m, float turns)
{
    float s;
    float c;
    rsincos(&turns, &s, &c);
    m.v0 = {c, 0.0f, -s, 0.0f};
    m.v1 = {0.0f, 1.0f, 0.0f, 0.0f};
    m.v2 = {s, 0.0f, c, 0.0f};
    m.v3 = {0.0f, 0.0f, 0.0f, 1.0f};
}

void VU0_m4toquat(const Matrix4 &m, Vector4 &q)
{
    float xyzw[4];
    bRotationToQuaternion(reinterpret_cast<const float *>(&m), VU0_sqrt, xyzw);
    q = {xyzw[0], xyzw[1], xyzw[2], xyzw[3]};
}

void VU0_Matrix4ToEuler(const Matrix4 &m, Vector3 &out)
{
    float s = m[0][2];
    if (s > 1.0f)
        s = 1.0f;
    if (s < -1.0f)
        s = -1.0f;
    float c = VU0_sqrt(1.0f - s * s);
    // The root loses the sign of c. A y rotation of 0.375 turns has m[0][0] = m[2][2] = -0.707;
    // making c negative too yields (0, 0.375, 0), not y = 0.125 with half turns in x and z.
    if (m[0][0] < 0.0f && m[2][2] < 0.0f)
        c = -c;
    if (std::fabs(c) > 0.001f)
    {
        out.x = VU0_Atan2(m[1][2] / c, m[2][2] / c);
        out.y = -VU0_Atan2(s, c);
        out.z = VU0_Atan2(m[0][1] / c, m[0][0] / c);
    }
    else
    {
        // With c near zero, x and z turn about the same line and cannot be told apart, so x takes
        // the whole angle and z is 0.
        out.x = VU0_Atan2(-m[2][1], m[1][1]);
        out.y = -rasin(s);
        out.z = 0.0f;
    }
}

float VU0_Atan2(float y, float x)
{
    if (std::fabs(y) <= 1e-6f)
        y = 0.0f;
    if (std::fabs(x) <= 1e-6f)
        x = 0.0f;
    // The cast to short wraps the upper half of the circle to negative: 0xC000 becomes -16384, or
    // -0.25 turns.
    return static_cast<short>(bATan(x, y)) / 65536.0f;
}

// ---- Older functions ----

void v3add(const Vector3 &a, const Vector3 &b, Vector3 &out)
{
    VU0_v3add(a, b, out);
}
void v3sub(const Vector3 &a, const Vector3 &b, Vector3 &out)
{
    VU0_v3sub(a, b, out);
}
void v3crossprod(const Vector3 &a, const Vector3 &b, Vector3 &out)
{
    VU0_v3crossprod(a, b, out);
}
float v3length(const Vector3 &a)
{
    return rsqrt(VU0_v3lengthsquare(a));
}

void v3unit(const Vector3 &a, Vector3 &out)
{
    // rsqrt returns exactly 0 for tiny squared lengths, so this test also catches near-zero
    // vectors.
    float length = v3length(a);
    VU0_v3scale(a, length == 0.0f ? 0.0f : 1.0f / length, out);
}

float rasin(float x)
{
    return std::asin(x) / 6.2831855f;
}

float rsqrt(float x)
{
    return bSqrt(x);
}

void rsincos(const float *turns, float *sin, float *cos)
{
    // In double and rounded once, so the float results repeat on every machine.
    double radians = static_cast<double>(*turns) * 6.283185307179586;
    *sin = static_cast<float>(std::sin(radians));
    *cos = static_cast<float>(std::cos(radians));
}

void MATRIX4_multxrot(const Matrix4 &in, Matrix4 &out, float turns)
{
    float s;
    float c;
    rsincos(&turns, &s, &c);
    for (int i = 0; i < 4; ++i)
    {
        // A copy, because out may be in and both y and z are needed after y is overwritten.
        // Rotating row 3 as well makes this in * R, so the translation turns too.
        Vector4 r = in[i];
        out[i] = {r.x, r.y * c - r.z * s, r.y * s + r.z * c, r.w};
    }
}

void MATRIX4_multyrot(const Matrix4 &in, Matrix4 &out, float turns)
{
    float s;
    float c;
    rsincos(&turns, &s, &c);
    for (int i = 0; i < 4; ++i)
    {
        Vector4 r = in[i];
        out[i] = {r.x * c + r.z * s, r.y, r.z * c - r.x * s, r.w};
    }
}

void MATRIX4_multzrot(const Matrix4 &in, Matrix4 &out, float turns)
{
    float s;
    float c;
    rsincos(&turns, &s, &c);
    for (int i = 0; i < 4; ++i)
    {
        Vector4 r = in[i];
        out[i] = {r.x * c - r.y * s, r.x * s + r.y * c, r.z, r.w};
    }
}

void BuildRotate(Matrix4 &m, float degrees, float x, float y, float z)
{
    float turns = degrees / 360.0f;
    if (turns == 0.0f)
    {
        m = Matrix4::kIdentity;
        return;
    }
    // Normalises the axis, which may have any length but zero. For 90 degrees about (0, 0, 2), k
    // is 0.5 and row 0 becomes (0, 1, 0, 0).
    float k = VU0_rsqrt(x * x + y * y + z * z);
    x *= k;
    y *= k;
    z *= k;
    float s;
    float c;
    rsincos(&turns, &s, &c);
    float t = 1.0f - c;
    m.v0 = {t * x * x + c, t * x * y + s * z, t * x * z - s * y, 0.0f};
    m.v1 = {t * x * y - s * z, t * y * y + c, t * y * z + s * x, 0.0f};
    m.v2 = {t * x * z + s * y, t * y * z - s * x, t * z * z + c, 0.0f};
    m.v3 = {0.0f, 0.0f, 0.0f, 1.0f};
}

// Valid only for unscaled, orthonormal rows, whose inverse is their transpose. The transpose must
// come first, since the new row 3 is the old translation, negated and multiplied by the transposed
// rows.
void OrthoInverse(Matrix4 &m)
{
    for (int i = 0; i < 3; ++i)
    {
        for (int j = i + 1; j < 3; ++j)
        {
            float t = m[i][j];
            m[i][j] = m[j][i];
            m[j][i] = t;
        }
    }
    const Vector3 t = {m.v3.x, m.v3.y, m.v3.z};
    for (int j = 0; j < 3; ++j)
        m.v3[j] = -(t.x * m.v0[j] + t.y * m.v1[j] + t.z * m.v2[j]);
}
