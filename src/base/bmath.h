#pragma once
// The base library's maths: byte-order swaps, the general pseudo-random generator, trigonometry
// on 16-bit angles (65536 units to a turn, 0x4000 = 90 degrees), 16.16 fixed-point division and
// arctangents, vector helpers, bounding boxes, point-in-polygon, matrices and quaternions, the
// Hermite basis, the axis-convention change, a bit table and block memory operations.
// Everything is re-entrant except the functions on bDefaultSeed (main thread only).
// Matrix products, transposition and inversion go through the renderer's helpers.
#include "base/bvector.h"

#include <bit>
#include <cmath>
#include <cstdint>

// Angle conversions: units per radian and radians per unit.
constexpr float bRADIANS_TO_ANGLE = 10430.378f;
constexpr float bANGLE_TO_RADIANS = 9.58738e-5f;

struct bQuaternion
{
    float x, y, z, w;

    bQuaternion() = default;
    constexpr bQuaternion(float px, float py, float pz, float pw) : x(px), y(py), z(pz), w(pw) {}
    // Rotation matrix for row vectors.
    void GetMatrix(bMatrix4 &m) const;
    // Spherical interpolation from this quaternion to `to` at t in [0, 1]; not renormalised.
    void Slerp(bQuaternion &out, const bQuaternion &to, float t) const;
};

struct bBitTable
{
    int NumBits;
    unsigned char *Bits;

    void Init(unsigned char *bits, int numBits)
    {
        Bits = bits;
        NumBits = numBits;
    }
    void Set(int bit) { Bits[bit >> 3] |= static_cast<unsigned char>(1u << (bit & 7)); }
    void Clear(int bit) { Bits[bit >> 3] &= static_cast<unsigned char>(~(1u << (bit & 7))); }
    bool IsSet(int bit) const { return (Bits[bit >> 3] >> (bit & 7)) & 1u; }
    // Zeroes NumBits / 8 bytes.
    void ClearTable();
};

struct bASinEntry
{
    unsigned short Angle;
    unsigned short Reserved;
    float Slope; // turns per unit of input, to the next entry
};

extern const unsigned short bFastATanTable[258];
extern const short bFixATanTableLow[129];
extern const short bFixATanTableHigh[129];
extern const bASinEntry bASinTable[209];

extern bQuaternion bIdentityQuaternion; // (0, 0, 0, 1)
extern bVector3 bUnitVector3;           // (1, 0, 0)
extern bVector4 bUnitVector4;           // (1, 0, 0, 0)
extern bVector3 bVector3FLT_MAX;        // every component the largest float

// Byte order. Data on disc is little-endian; loaders convert it to the processor's order with
// these, which reverse bytes only on a big-endian processor and so do nothing on this
// little-endian host. bReverseBytes* always reverse.
void bReverseBytes16(void *p);
void bReverseBytes32(void *p);
void bReverseBytes64(void *p);
void bEndianSwap16(void *p);
void bEndianSwap32(void *p);
void bEndianSwap64(void *p);
void bPlatEndianSwap(bVector2 *v);
void bPlatEndianSwap(bVector3 *v); // x, y, z
void bPlatEndianSwap(bVector4 *v);
void bPlatEndianSwap(bMatrix4 *m);
void bPlatEndianSwap(short *v);
void bPlatEndianSwap(unsigned short *v);
void bPlatEndianSwap(int *v);
void bPlatEndianSwap(unsigned int *v);
void bPlatEndianSwap(float *v);

// The general generator: speech coin tosses, traffic and road navigators share it; SimRandom is the simulation's.
extern unsigned int bDefaultSeed; // 0x12345678 until start-up seeds it
// 0 when range is 0 (seed untouched); else seed mod range, then the seed advances one step.
int bRandom(int range, unsigned int *seed);
float bRandom(float range, unsigned int *seed); // range * [0, 1)
int bRandom(int range);
float bRandom(float range);
void bSetRandomSeed(unsigned int value, unsigned int *seed);

// The deterministic stand-in for the hardware reciprocal-square-root estimate: 1 / sqrt(x)
// to 12 significant bits, the same on every machine. +inf for 0, 0 for +inf, NaN below 0.
// Its definition is bRSqrtEstimateDouble: 1 / sqrt(x) in correctly rounded double arithmetic,
// rounded to float and cut to 12 significant bits. Inline, because every vector length and
// normal of the solvers goes through it: the float quotient is never more than one unit in the
// last place from the double one (checked for every float), so unless it lies within one unit of
// a 12-bit step both cut to the same bits, and only those few inputs take the double form.
float bRSqrtEstimateDouble(float x); // x > 0
inline float bRSqrtEstimate(float x)
{
    if (x > 0.0f)
    {
        std::uint32_t bits = std::bit_cast<std::uint32_t>(1.0f / std::sqrt(x));
        std::uint32_t below = bits & 0x7FFu; // the bits that the cut drops
        if (below - 1u < 2046u)
            return std::bit_cast<float>(bits & 0xFFFFF800u);
        return bRSqrtEstimateDouble(x);
    }
    return x == 0.0f ? INFINITY : NAN; // NaN and x < 0 give NaN
}
// sqrt(x) from the estimate refined by two Newton steps; 0 when x <= 5e-11.
float bSqrt(float x);

// Trigonometry on angles.
float bSin(unsigned short angle);
float bCos(unsigned short angle);
float bSin(float radians);
float bCos(float radians);
void bSinCos(float *sin, float *cos, unsigned short angle);
unsigned short bASin(float x);
unsigned short bATan(float x, float y); // the angle of the point (x, y): atan2(y, x)
int bFixATan(int ratio);                // ratio in 16.16 fixed point
int bFixATan(int x, int y);
int bDiv(int a, int b);        // a / b in 16.16 fixed point; b = 0 saturates
float bFMod(float a, float b); // floored remainder in [0, |b|)
// Truncated to whole units and wrapped to a turn; NaN and infinities give 0.
unsigned short bRadiansToAngle(float radians);
inline float bAngleToRadians(unsigned short angle)
{
    return angle * bANGLE_TO_RADIANS;
}
inline float bAngleToDegrees(unsigned short angle)
{
    return angle * (360.0f / 65536.0f);
}
inline unsigned short bDegreesToAngle(float degrees)
{
    return static_cast<unsigned short>(static_cast<int>(degrees * (65536.0f / 360.0f)) & 0xFFFF);
}

// Vectors; out may alias an input.
float bLength(const bVector2 *v);
float bLength(const bVector3 *v);
float bDistBetween(const bVector3 *a, const bVector3 *b);
// Near-zero vectors (squared length <= 5e-11) give the x axis.
void bNormalize(bVector2 *out, const bVector2 *v);
void bNormalize(bVector3 *out, const bVector3 *v);
void bNormalize(bVector3 *out, const bVector3 *v, float length);
void bNormalize(bVector4 *out, const bVector4 *v); // length over xyzw; w of out is not written
void bScaleAdd(bVector2 *out, const bVector2 *a, const bVector2 *b, float s);
void bScaleAdd(bVector3 *out, const bVector3 *a, const bVector3 *b, float s);
void bScaleAdd(bVector4 *out, const bVector4 *a, const bVector4 *b, float s);
bool bEqual(const bVector2 *a, const bVector2 *b, float eps);
void bCross(bVector3 *out, const bVector3 *a, const bVector3 *b);
float bDistToLine(const bVector2 *p, const bVector2 *a, const bVector2 *b); // to the segment a-b

// Bounding boxes (min and max corners).
void bInitializeBoundingBox(bVector2 *min, bVector2 *max);
void bInitializeBoundingBox(bVector3 *min, bVector3 *max);
void bInitializeBoundingBox(bVector3 *min, bVector3 *max, const bVector3 *p);
void bExpandBoundingBox(bVector2 *min, bVector2 *max, const bVector2 *p);
void bExpandBoundingBox(bVector3 *min, bVector3 *max, const bVector3 *p);
void bExpandBoundingBox(bVector3 *min, bVector3 *max, const bVector3 *p, float r);
void bExpandBoundingBox(bVector3 *min, bVector3 *max, const bVector3 *pmin, const bVector3 *pmax);
bool bBoundingBoxIsInside(const bVector2 *min, const bVector2 *max, const bVector2 *p, float eps);
bool bBoundingBoxIsInside(const bVector3 *min, const bVector3 *max, const bVector3 *p, float eps);
bool bBoundingBoxOverlapping(const bVector2 *aMin, const bVector2 *aMax, const bVector2 *bMin, const bVector2 *bMax);

// Even-odd test; the lower end of an edge counts, the upper end does not.
bool bIsPointInPoly(const bVector2 *p, const bVector2 *poly, int n);
bool bIsPointInPoly(const bVector2 *p, const bVector3 *poly, int n); // x and y of the points

// Matrices and quaternions.
void bIdentity(bMatrix4 *m);
// out = b * a as arrays: a row vector goes through b, then a.
void bMulMatrix(bMatrix4 *out, const bMatrix4 *a, const bMatrix4 *b);
void bMulMatrix(bVector4 *out, const bMatrix4 *m, const bVector4 *v); // v * m
void bMulMatrix(bVector3 *out, const bMatrix4 *m, const bVector3 *v); // point (w = 1)
void bTransposeMatrix(bMatrix4 *out, const bMatrix4 *in);
void bInvertMatrix(bMatrix4 *out, const bMatrix4 *in);
float fDeterminant(bMatrix4 *m);
// Cofactors over the determinant; a singular matrix yields infinities (no test is made).
void fInvertMatrix(bMatrix4 *out, bMatrix4 *in);
// Basis whose hermite_parameter rows pass through the four rows of geometry at t0 .. t3.
void hermite_basis(bMatrix4 *out, bMatrix4 *geometry, float t0, float t1, float t2, float t3);
void hermite_parameter(bVector4 *out, const bMatrix4 *basis, float t); // (t^3, t^2, t, 1) * basis
void bMatrixToQuaternion(bQuaternion &q, const bMatrix4 &m);
// The quaternion (x, y, z, w) of the rotation in the upper 3x3 of a matrix given as 16 floats row
// by row: the trace method, or the largest diagonal element when the trace is not positive. Each
// maths library passes its own square root, so each keeps its own rounding.
void bRotationToQuaternion(const float *rows, float (*squareRoot)(float), float *xyzw);
// Change to and from the second axis convention: rows v1 (x, y, z negated), v2, v0, v3, each
// mapped (x, y, z, w) -> (-y, z, x, w).
void bConvertToTamsk(bMatrix4 &out, const bMatrix4 &in);
void bConvertFromTamsk(bMatrix4 &out, const bMatrix4 &in);

// Block memory.
void bMemCpy(void *dst, const void *src, int n); // the ranges must not overlap
void bOverlappedMemCpy(void *dst, const void *src, int n);
void bMemSet(void *dst, int value, unsigned int n);
// 0 for n = 0; else the unsigned difference at the first differing byte (or at byte n - 1).
int bMemCmp(const void *a, const void *b, int n);
