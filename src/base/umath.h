#pragma once
// The simulation side's vector maths: UMath vectors and matrices and the VU0_ functions over
// them. Vectors are rows multiplied from the left (v' = v * M) and a matrix's translation is
// row 3, as for bMatrix4. Angles are in turns (1.0 = a full revolution) unless a function says
// otherwise. The simulation's axes are right-handed; ConversionUtil (base/conversion_util.h)
// maps them to the world's and renderer's left-handed axes. Outputs may alias inputs; "xyz"
// variants work on the first three components and leave w of the result alone.
// Square roots use the reciprocal-square-root estimate (bRSqrtEstimate) with refinement, so
// results repeat on every machine. All functions are re-entrant.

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
void VU0_v3add(const UMath::Vector3 &a, const UMath::Vector3 &b, UMath::Vector3 &out);
void VU0_v4add(const UMath::Vector4 &a, const UMath::Vector4 &b, UMath::Vector4 &out);
void VU0_v4addxyz(const UMath::Vector4 &a, const UMath::Vector4 &b, UMath::Vector4 &out);
void VU0_v3sub(const UMath::Vector3 &a, const UMath::Vector3 &b, UMath::Vector3 &out);
void VU0_v4sub(const UMath::Vector4 &a, const UMath::Vector4 &b, UMath::Vector4 &out);
void VU0_v4subxyz(const UMath::Vector4 &a, const UMath::Vector4 &b, UMath::Vector4 &out);
void VU0_v3scale(const UMath::Vector3 &a, float s, UMath::Vector3 &out);
void VU0_v4scale(const UMath::Vector4 &a, float s, UMath::Vector4 &out);
void VU0_v4scalexyz(const UMath::Vector4 &a, float s, UMath::Vector4 &out);
void VU0_v3scale(const UMath::Vector3 &a, const UMath::Vector3 &b, UMath::Vector3 &out); // per component
void VU0_v4scalexyz(const UMath::Vector4 &a, const UMath::Vector4 &b, UMath::Vector4 &out);
// (a + b) * s
void VU0_v3addscale(const UMath::Vector3 &a, const UMath::Vector3 &b, float s, UMath::Vector3 &out);
void VU0_v4addscale(const UMath::Vector4 &a, const UMath::Vector4 &b, float s, UMath::Vector4 &out);
void VU0_v4addscalexyz(const UMath::Vector4 &a, const UMath::Vector4 &b, float s, UMath::Vector4 &out);
// a * s + b
void VU0_v3scaleadd(const UMath::Vector3 &a, float s, const UMath::Vector3 &b, UMath::Vector3 &out);
void VU0_v4scaleadd(const UMath::Vector4 &a, float s, const UMath::Vector4 &b, UMath::Vector4 &out);
void VU0_v4scaleaddxyz(const UMath::Vector4 &a, float s, const UMath::Vector4 &b, UMath::Vector4 &out);
float VU0_v3dotprod(const UMath::Vector3 &a, const UMath::Vector3 &b);
float VU0_v4dotprod(const UMath::Vector4 &a, const UMath::Vector4 &b);
float VU0_v4dotprodxyz(const UMath::Vector4 &a, const UMath::Vector4 &b);
void VU0_v3crossprod(const UMath::Vector3 &a, const UMath::Vector3 &b, UMath::Vector3 &out);
void VU0_v4crossprodxyz(const UMath::Vector4 &a, const UMath::Vector4 &b, UMath::Vector4 &out);
float VU0_v3lengthsquare(const UMath::Vector3 &a);
float VU0_v4lengthsquare(const UMath::Vector4 &a);
float VU0_v4lengthsquarexyz(const UMath::Vector4 &a);
float VU0_v3distancesquare(const UMath::Vector3 &a, const UMath::Vector3 &b);
float VU0_v4distancesquarexyz(const UMath::Vector4 &a, const UMath::Vector4 &b);
float VU0_v3distancesquarexz(const UMath::Vector3 &a, const UMath::Vector3 &b); // y ignored
// 0 for 0; else one refinement of the estimate y: (x y + 1 / y) / 2.
float VU0_sqrt(float x);
// 1 / VU0_sqrt(x), and 0 when that root is 0.
float VU0_rsqrt(float x);
// a scaled to unit length; the zero vector stays zero.
void VU0_v3unit(const UMath::Vector3 &a, UMath::Vector3 &out);
// Point transform: v * (upper 3x3 of m) + row 3.
void VU0_MATRIX4_vect3mult(const UMath::Vector3 &v, const UMath::Matrix4 &m, UMath::Vector3 &out);
void VU0_MATRIX4_vect4mult(const UMath::Vector4 &v, const UMath::Matrix4 &m, UMath::Vector4 &out);
void VU0_MATRIX4_vect4mult(const UMath::Vector4 *in, const UMath::Matrix4 &m, UMath::Vector4 *out, int count);
// Direction transform: v * (upper 3x3 of m); the 4-component form leaves w of out alone.
void VU0_MATRIX3x4_vect3mult(const UMath::Vector3 &v, const UMath::Matrix4 &m, UMath::Vector3 &out);
void VU0_MATRIX3x4_vect4mult(const UMath::Vector4 &v, const UMath::Matrix4 &m, UMath::Vector4 &out);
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
