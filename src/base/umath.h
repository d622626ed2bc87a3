#pragma once
// The simulation side's vector maths: UMath vectors and matrices and the VU0_ functions over
// them. Vectors are rows multiplied from the left (v' = v * M) and a matrix's translation is
// row 3, as for bMatrix4. Angles are in turns (1.0 = a full revolution) unless a function says
// otherwise. The simulation's axes are right-handed; ConversionUtil (base/conversion_util.h)
// maps them to the world's and renderer's left-handed axes. Outputs may alias inputs; "xyz"
// variants work on the first three components and leave w of the result alone.
// Square roots use the reciprocal-square-root estimate (bRSqrtEstimate) with refinement, so
// results repeat on every machine. All functions are re-entrant. The small VU0_ functions are
// defined here so that the solvers' inner loops inline them.
#include "base/bmath.h"

namespace UMath
{
struct Vector3
{
    float x, y, z;

    float &operator[](int i) { return reinterpret_cast<float *>(this)[i]; }
    const float &operator[](int i) const { return reinterpret_cast<const float *>(this)[i]; }
};
static_assert(sizeof(Vector3) == 12, "UMath::Vector3 is 12 bytes");

struct Vector4
{
    float x, y, z, w;

    float &operator[](int i) { return reinterpret_cast<float *>(this)[i]; }
    const float &operator[](int i) const { return reinterpret_cast<const float *>(this)[i]; }
};
static_assert(sizeof(Vector4) == 16, "UMath::Vector4 is 16 bytes");

struct Matrix4
{
    Vector4 v0, v1, v2, v3;

    Vector4 &operator[](int i) { return reinterpret_cast<Vector4 *>(this)[i]; }
    const Vector4 &operator[](int i) const { return reinterpret_cast<const Vector4 *>(this)[i]; }

    static const Matrix4 kIdentity;
};
static_assert(sizeof(Matrix4) == 64, "UMath::Matrix4 is 64 bytes");

// The integer part, plus 1 when x exceeds it.
float Ceil(float x);
// a modulo |b|, floored, in [0, |b|) (bFMod).
float Mod(float a, float b);
bool IsNaN(float x);
} // namespace UMath

// A placement: rotation rows and translation row, as UMath::Matrix4.
struct UTransform : UMath::Matrix4
{
    static UTransform fgIdentityTransform; // a copy of kIdentity made at start-up
};

// A bounding sphere: centre in xyz, radius in w.
struct USphere : UMath::Vector4
{
    static const USphere fgNullSphere; // all zero
};

// The VU0_ family.
inline void VU0_v3add(const UMath::Vector3 &a, const UMath::Vector3 &b, UMath::Vector3 &out)
{
    out = {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline void VU0_v4add(const UMath::Vector4 &a, const UMath::Vector4 &b, UMath::Vector4 &out)
{
    out = {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
inline void VU0_v4addxyz(const UMath::Vector4 &a, const UMath::Vector4 &b, UMath::Vector4 &out)
{
    out = {a.x + b.x, a.y + b.y, a.z + b.z, out.w};
}
inline void VU0_v3sub(const UMath::Vector3 &a, const UMath::Vector3 &b, UMath::Vector3 &out)
{
    out = {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline void VU0_v4sub(const UMath::Vector4 &a, const UMath::Vector4 &b, UMath::Vector4 &out)
{
    out = {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
inline void VU0_v4subxyz(const UMath::Vector4 &a, const UMath::Vector4 &b, UMath::Vector4 &out)
{
    out = {a.x - b.x, a.y - b.y, a.z - b.z, out.w};
}
inline void VU0_v3scale(const UMath::Vector3 &a, float s, UMath::Vector3 &out)
{
    out = {a.x * s, a.y * s, a.z * s};
}
inline void VU0_v4scale(const UMath::Vector4 &a, float s, UMath::Vector4 &out)
{
    out = {a.x * s, a.y * s, a.z * s, a.w * s};
}
inline void VU0_v4scalexyz(const UMath::Vector4 &a, float s, UMath::Vector4 &out)
{
    out = {a.x * s, a.y * s, a.z * s, out.w};
}
// Per component.
inline void VU0_v3scale(const UMath::Vector3 &a, const UMath::Vector3 &b, UMath::Vector3 &out)
{
    out = {a.x * b.x, a.y * b.y, a.z * b.z};
}
inline void VU0_v4scalexyz(const UMath::Vector4 &a, const UMath::Vector4 &b, UMath::Vector4 &out)
{
    out = {a.x * b.x, a.y * b.y, a.z * b.z, out.w};
}
// (a + b) * s
inline void VU0_v3addscale(const UMath::Vector3 &a, const UMath::Vector3 &b, float s, UMath::Vector3 &out)
{
    out = {(a.x + b.x) * s, (a.y + b.y) * s, (a.z + b.z) * s};
}
inline void VU0_v4addscale(const UMath::Vector4 &a, const UMath::Vector4 &b, float s, UMath::Vector4 &out)
{
    out = {(a.x + b.x) * s, (a.y + b.y) * s, (a.z + b.z) * s, (a.w + b.w) * s};
}
inline void VU0_v4addscalexyz(const UMath::Vector4 &a, const UMath::Vector4 &b, float s, UMath::Vector4 &out)
{
    out = {(a.x + b.x) * s, (a.y + b.y) * s, (a.z + b.z) * s, out.w};
}
// a * s + b
inline void VU0_v3scaleadd(const UMath::Vector3 &a, float s, const UMath::Vector3 &b, UMath::Vector3 &out)
{
    out = {a.x * s + b.x, a.y * s + b.y, a.z * s + b.z};
}
inline void VU0_v4scaleadd(const UMath::Vector4 &a, float s, const UMath::Vector4 &b, UMath::Vector4 &out)
{
    out = {a.x * s + b.x, a.y * s + b.y, a.z * s + b.z, a.w * s + b.w};
}
inline void VU0_v4scaleaddxyz(const UMath::Vector4 &a, float s, const UMath::Vector4 &b, UMath::Vector4 &out)
{
    out = {a.x * s + b.x, a.y * s + b.y, a.z * s + b.z, out.w};
}
inline float VU0_v3dotprod(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline float VU0_v4dotprod(const UMath::Vector4 &a, const UMath::Vector4 &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
inline float VU0_v4dotprodxyz(const UMath::Vector4 &a, const UMath::Vector4 &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline void VU0_v3crossprod(const UMath::Vector3 &a, const UMath::Vector3 &b, UMath::Vector3 &out)
{
    out = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline void VU0_v4crossprodxyz(const UMath::Vector4 &a, const UMath::Vector4 &b, UMath::Vector4 &out)
{
    out = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, out.w};
}
inline float VU0_v3lengthsquare(const UMath::Vector3 &a)
{
    return VU0_v3dotprod(a, a);
}
inline float VU0_v4lengthsquare(const UMath::Vector4 &a)
{
    return VU0_v4dotprod(a, a);
}
inline float VU0_v4lengthsquarexyz(const UMath::Vector4 &a)
{
    return VU0_v4dotprodxyz(a, a);
}
inline float VU0_v3distancesquare(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    UMath::Vector3 d;
    VU0_v3sub(a, b, d);
    return VU0_v3lengthsquare(d);
}
inline float VU0_v4distancesquarexyz(const UMath::Vector4 &a, const UMath::Vector4 &b)
{
    float x = a.x - b.x;
    float y = a.y - b.y;
    float z = a.z - b.z;
    return x * x + y * y + z * z;
}
// y is ignored.
inline float VU0_v3distancesquarexz(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    float x = a.x - b.x;
    float z = a.z - b.z;
    return x * x + z * z;
}
// 0 for 0; else one refinement of the estimate y: (x y + 1 / y) / 2.
inline float VU0_sqrt(float x)
{
    if (x == 0.0f)
        return 0.0f;
    float y = bRSqrtEstimate(x);
    return (x * y + 1.0f / y) * 0.5f;
}
// 1 / VU0_sqrt(x), and 0 when that root is 0.
inline float VU0_rsqrt(float x)
{
    float root = VU0_sqrt(x);
    return root == 0.0f ? 0.0f : 1.0f / root;
}
// a scaled to unit length; the zero vector stays zero.
inline void VU0_v3unit(const UMath::Vector3 &a, UMath::Vector3 &out)
{
    VU0_v3scale(a, VU0_rsqrt(VU0_v3lengthsquare(a)), out);
}
// Point transform: v * (upper 3x3 of m) + row 3.
inline void VU0_MATRIX4_vect3mult(const UMath::Vector3 &v, const UMath::Matrix4 &m, UMath::Vector3 &out)
{
    out = {v.x * m.v0.x + v.y * m.v1.x + v.z * m.v2.x + m.v3.x, v.x * m.v0.y + v.y * m.v1.y + v.z * m.v2.y + m.v3.y,
           v.x * m.v0.z + v.y * m.v1.z + v.z * m.v2.z + m.v3.z};
}
inline void VU0_MATRIX4_vect4mult(const UMath::Vector4 &v, const UMath::Matrix4 &m, UMath::Vector4 &out)
{
    out = {v.x * m.v0.x + v.y * m.v1.x + v.z * m.v2.x + v.w * m.v3.x,
           v.x * m.v0.y + v.y * m.v1.y + v.z * m.v2.y + v.w * m.v3.y,
           v.x * m.v0.z + v.y * m.v1.z + v.z * m.v2.z + v.w * m.v3.z,
           v.x * m.v0.w + v.y * m.v1.w + v.z * m.v2.w + v.w * m.v3.w};
}
void VU0_MATRIX4_vect4mult(const UMath::Vector4 *in, const UMath::Matrix4 &m, UMath::Vector4 *out, int count);
// Direction transform: v * (upper 3x3 of m); the 4-component form leaves w of out alone.
inline void VU0_MATRIX3x4_vect3mult(const UMath::Vector3 &v, const UMath::Matrix4 &m, UMath::Vector3 &out)
{
    out = {v.x * m.v0.x + v.y * m.v1.x + v.z * m.v2.x, v.x * m.v0.y + v.y * m.v1.y + v.z * m.v2.y,
           v.x * m.v0.z + v.y * m.v1.z + v.z * m.v2.z};
}
inline void VU0_MATRIX3x4_vect4mult(const UMath::Vector4 &v, const UMath::Matrix4 &m, UMath::Vector4 &out)
{
    out = {v.x * m.v0.x + v.y * m.v1.x + v.z * m.v2.x, v.x * m.v0.y + v.y * m.v1.y + v.z * m.v2.y,
           v.x * m.v0.z + v.y * m.v1.z + v.z * m.v2.z, out.w};
}
// v rotated by the unit quaternion q = (x, y, z, w); the _xlate form then adds p.
void VU0_v3quatrotate(const UMath::Vector4 &q, const UMath::Vector3 &v, UMath::Vector3 &out);
void VU0_v3quatrotate_xlate(const UMath::Vector4 &q, const UMath::Vector3 &v, const UMath::Vector3 &p,
                            UMath::Vector3 &out);
// Rotation about y by turns: rows (c, 0, -s, 0), (0, 1, 0, 0), (s, 0, c, 0), (0, 0, 0, 1).
void VU0_MATRIX4setyrot(UMath::Matrix4 &m, float turns);
void VU0_m4toquat(const UMath::Matrix4 &m, UMath::Vector4 &q);
// Three angles in turns.
void VU0_Matrix4ToEuler(const UMath::Matrix4 &m, UMath::Vector3 &out);
// atan2(y, x) in turns, in [-0.5, 0.5).
float VU0_Atan2(float y, float x);

// Older free functions of the library.
void v3add(const UMath::Vector3 &a, const UMath::Vector3 &b, UMath::Vector3 &out);
void v3sub(const UMath::Vector3 &a, const UMath::Vector3 &b, UMath::Vector3 &out);
void v3crossprod(const UMath::Vector3 &a, const UMath::Vector3 &b, UMath::Vector3 &out);
float v3length(const UMath::Vector3 &a);
void v3unit(const UMath::Vector3 &a, UMath::Vector3 &out); // near-zero vectors stay zero
float rasin(float x);                                      // arcsine in turns
float rsqrt(float x); // the square root of x (not its reciprocal); 0 when x <= 5e-11
void rsincos(const float *turns, float *sin, float *cos);
// Every row (x, y, z, w) of in rotated into out by turns about the axis.
void MATRIX4_multxrot(const UMath::Matrix4 &in, UMath::Matrix4 &out, float turns);
void MATRIX4_multyrot(const UMath::Matrix4 &in, UMath::Matrix4 &out, float turns);
void MATRIX4_multzrot(const UMath::Matrix4 &in, UMath::Matrix4 &out, float turns);

// m = rotation by degrees about the axis (x, y, z), row 3 = (0, 0, 0, 1); 0 degrees gives the
// identity whatever the axis.
void BuildRotate(UMath::Matrix4 &m, float degrees, float x, float y, float z);
// In-place inverse of a rotation-plus-translation matrix.
void OrthoInverse(UMath::Matrix4 &m);

// 0, the PAL video mode (MODE_PAL of the game's video modes); nothing changes it.
extern int gMasterVideoMode;
int GetFoundationVideoMode();
