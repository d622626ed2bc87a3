/*
 * Supplies low-level maths: byte order, random numbers, roots, 16-bit angles with 65536 to a turn,
 * vectors, boxes, matrices, quaternions and raw memory blocks. Lengths and normalising rest on
 * bSqrt, which turns tiny, negative and NaN input into 0, so a vector too short to have a
 * direction falls back to the x axis. Float angles become 16-bit ones before the sine is taken,
 * and the inverse functions interpolate in the tables at the end. The bRandom overloads without a
 * seed argument share bDefaultSeed; the other functions work on their arguments and constants.
 */
#include "base/bmath.h"

#include "host/mtx.h"
#include "render/ematrix.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

bQuaternion bIdentityQuaternion(0.0f, 0.0f, 0.0f, 1.0f);
bVector3 bUnitVector3(1.0f, 0.0f, 0.0f);
bVector4 bUnitVector4(1.0f, 0.0f, 0.0f, 0.0f);
bVector3 bVector3FLT_MAX(FLT_MAX, FLT_MAX, FLT_MAX);

// An added or removed bRandom call that uses this seed shifts the results of those after it. Code
// that must replay a sequence keeps its own seed.
unsigned int bDefaultSeed = 0x12345678;

// ---- Byte order ----

namespace
{
void ReverseBytes(void *p, int n)
{
    unsigned char *b = static_cast<unsigned char *>(p);
    for (int i = 0, j = n - 1; i < j; ++i, --j)
    {
        unsigned char t = b[i];
        b[i] = b[j];
        b[j] = t;
    }
}

// Disc data is little-endian: only a big-endian processor has anything to convert.
constexpr bool kDiscOrderDiffers = std::endian::native == std::endian::big;

// Converts in place and leaves no mark. On a big-endian processor a second call turns the field
// back to disc order, so loaded data must pass through exactly once.
void PlatSwap(void *p, int n)
{
    if (kDiscOrderDiffers)
        ReverseBytes(p, n);
}
} // namespace

void bReverseBytes16(void *p)
{
    ReverseBytes(p, 2);
}
void bReverseBytes32(void *p)
{
    ReverseBytes(p, 4);
}
void bReverseBytes64(void *p)
{
    ReverseBytes(p, 8);
}
void bEndianSwap16(void *p)
{
    PlatSwap(p, 2);
}
void bEndianSwap32(void *p)
{
    PlatSwap(p, 4);
}
void bEndianSwap64(void *p)
{
    PlatSwap(p, 8);
}

void bPlatEndianSwap(bVector2 *v)
{
    PlatSwap(&v->x, 4);
    PlatSwap(&v->y, 4);
}

void bPlatEndianSwap(bVector3 *v)
{
    PlatSwap(&v->x, 4);
    PlatSwap(&v->y, 4);
    PlatSwap(&v->z, 4);
}

void bPlatEndianSwap(bVector4 *v)
{
    for (int i = 0; i < 4; ++i)
        PlatSwap(&(*v)[i], 4);
}

void bPlatEndianSwap(bMatrix4 *m)
{
    for (int i = 0; i < 4; ++i)
        bPlatEndianSwap(&(*m)[i]);
}

void bPlatEndianSwap(short *v)
{
    PlatSwap(v, 2);
}
void bPlatEndianSwap(unsigned short *v)
{
    PlatSwap(v, 2);
}
void bPlatEndianSwap(int *v)
{
    PlatSwap(v, 4);
}
void bPlatEndianSwap(unsigned int *v)
{
    PlatSwap(v, 4);
}
void bPlatEndianSwap(float *v)
{
    PlatSwap(v, 4);
}

// ---- Random numbers ----

namespace
{
// One-to-one on 32 bits: the low 27 bits of the result are c without its lowest five, and the top
// five are those lost bits XORed with bits 5 to 9 of c. Two different seeds therefore never step
// to the same one.
unsigned int RandomStep(unsigned int seed)
{
    unsigned int c = seed ^ 0x1D872B41u;
    return (c >> 5) ^ ((c ^ (c >> 5)) << 27);
}
} // namespace

// The number comes from the seed as it stood before the step: seed 10 with range 4 returns 2. A
// negative range is read as a large unsigned one. Range 0 returns early, which avoids a division
// by zero and leaves the seed unchanged.
int bRandom(int range, unsigned int *seed)
{
    if (range == 0)
        return 0;
    unsigned int result = *seed % static_cast<unsigned int>(range);
    *seed = RandomStep(*seed);
    return static_cast<int>(result);
}

// The integer draw runs from 0 to 0x7FFFFFFE and the factor is 1 / 2^31. The largest draws round
// up to 2^31 as floats, so the result can equal range itself.
float bRandom(float range, unsigned int *seed)
{
    return range * static_cast<float>(bRandom(0x7FFFFFFF, seed)) * 4.656613e-10f;
}

int bRandom(int range)
{
    return bRandom(range, &bDefaultSeed);
}
float bRandom(float range)
{
    return bRandom(range, &bDefaultSeed);
}

void bSetRandomSeed(unsigned int value, unsigned int *seed)
{
    *seed = RandomStep(value);
}

// ---- Square roots ----

float bRSqrtEstimateDouble(float x)
{
    // Correctly rounded double arithmetic, then cut to 12 significant bits like the hardware
    // estimate: every IEEE machine gets the same bits. +inf gives 1 / inf = 0.
    float r = static_cast<float>(1.0 / std::sqrt(static_cast<double>(x)));
    return std::bit_cast<float>(std::bit_cast<uint32_t>(r) & 0xFFFFF800u);
}

// Refines an estimate y of 1 / sqrt(x); x * y is then the root. Each pass roughly squares the
// relative error, so 1 in 4096 falls to about 1 in 11 million. The negated comparison sends NaN to
// the early exit along with negative input and anything up to 5e-11; lengths below about 7e-6
// therefore read as 0.
float bSqrt(float x)
{
    if (!(x > 5e-11f))
        return 0.0f;
    float y = bRSqrtEstimate(x);
    y = y + 0.5f * y * (1.0f - x * y * y);
    y = y + 0.5f * y * (1.0f - x * y * y);
    return x * y;
}

// ---- Trigonometry ----

namespace
{
// Folds the angle into r in [-pi/2, pi/2) with the sign that goes with it.
float FoldAngle(unsigned short angle, float *sign)
{
    float r = angle * bANGLE_TO_RADIANS;
    *sign = 1.0f;
    // Sine and cosine both change sign under a half turn, so one sign serves both. Angle 0x6000 is
    // 2.356 radians, becomes -0.785 with sign -1, and its sine is -1 * -0.707 = 0.707. The last
    // quarter drops a whole turn instead and keeps sign 1.
    if (r >= 4.712389f)
    {
        r -= 6.2831855f;
    }
    else if (r >= 1.5707964f)
    {
        r -= 3.1415927f;
        *sign = -1.0f;
    }
    return r;
}

// Taylor series up to r^9, accurate only because FoldAngle keeps r within a quarter turn of 0. The
// first term left out reaches about 3.6e-6 there, so a result can pass 1 in magnitude by that
// much.
float SinPoly(float r)
{
    float r2 = r * r;
    float r3 = r2 * r;
    float r5 = r3 * r2;
    float r7 = r5 * r2;
    float r9 = r7 * r2;
    return r - r3 / 6.0f + r5 / 120.0f - r7 / 5040.0f + r9 * 2.7557319e-6f;
}

float CosPoly(float r)
{
    float r2 = r * r;
    float r4 = r2 * r2;
    float r6 = r4 * r2;
    float r8 = r6 * r2;
    float r10 = r8 * r2;
    return 1.0f - r2 / 2.0f + r4 / 24.0f - r6 / 720.0f + r8 / 40320.0f - r10 * 2.755732e-7f;
}
} // namespace

float bSin(unsigned short angle)
{
    float s;
    float r = FoldAngle(angle, &s);
    return s * SinPoly(r);
}

float bCos(unsigned short angle)
{
    return bSin(static_cast<unsigned short>(angle + 0x4000));
}

namespace
{
// Angle units truncated to a whole number and wrapped to one turn; NaN and infinities give 0.
unsigned short WrapToAngle(float units)
{
    if (!std::isfinite(units))
        return 0;
    // Beyond the int range a float is a whole number, so wrapping first to one turn is exact and
    // gives the same angle as the plain truncation does inside the range.
    if (!(std::fabs(units) < 2147483648.0f))
        units = std::fmod(units, 65536.0f);
    // Truncation goes toward zero and the mask wraps negative values: -16384.7 becomes -16384 and
    // then 0xC000, three quarters of a turn.
    return static_cast<unsigned short>(static_cast<int>(units) & 0xFFFF);
}
} // namespace

unsigned short bRadiansToAngle(float radians)
{
    return WrapToAngle(radians * bRADIANS_TO_ANGLE);
}

float bSin(float radians)
{
    return bSin(bRadiansToAngle(radians));
}

float bCos(float radians)
{
    return bCos(bRadiansToAngle(radians));
}

void bSinCos(float *sin, float *cos, unsigned short angle)
{
    float s;
    float r = FoldAngle(angle, &s);
    *sin = s * SinPoly(r);
    *cos = s * CosPoly(r);
}

// The table's bands halve in width toward 1, where the arcsine gets steep. Input beyond 1 in size
// is held to a quarter turn. A negative x uses the odd symmetry, so -0.75 gives 65536 - 8845 =
// 56691.
unsigned short bASin(float x)
{
    // NaN has no angle: it reads as the first entry's.
    if (std::isnan(x))
        return 0;
    bool negative = x < 0.0f;
    if (negative)
        x = -x;
    int result;
    if (x >= 1.0f)
    {
        result = 0x4000;
    }
    else
    {
        // For x = 0.75, i is 0xC000 and the loop moves up two bands, with end going 0x8000,
        // 0xC000, 0xE000. Then start is 0xC000, shift 9, step 0, and entry 2 * 16 + 0 gives 8845
        // with nothing to interpolate.
        int i = static_cast<int>(x * 65536.0f);
        int width = 0x8000;
        int end = 0x8000;
        int band = 0;
        // The cap at band 11 keeps shift from going below 0. Values from 65520 up stay in that
        // band with steps 16 to 31, so the highest index used is 11 * 16 + 31 = 207.
        while (i >= end && band < 11)
        {
            width >>= 1;
            end += width;
            ++band;
        }
        int start = end - width;
        int shift = 11 - band;
        int step = (i - start) >> shift;
        const bASinEntry &e = bASinTable[band * 16 + step];
        float position = static_cast<float>(start + (step << shift)) * (1.0f / 65536.0f);
        result = e.Angle + static_cast<int>((x - position) * e.Slope * 65536.0f);
    }
    if (negative)
        result = -result;
    return static_cast<unsigned short>(result & 0xFFFF);
}

namespace
{
// t is a ratio in [0, 1]; anything else is held to the table's ends.
int FastATan(float t)
{
    if (!(t > 0.0f))
        t = 0.0f;
    else if (t > 1.0f)
        t = 1.0f;
    // The high bits of i pick the entry, the low eight the share of the way to the next: 1/512
    // gives i = 128, k = 0 and 40 * 128 >> 8 = 20. At t = 1, k is 256 and k + 1 reads the repeated
    // last value.
    int i = static_cast<int>(t * 65536.0f);
    int k = i >> 8;
    int a = bFastATanTable[k];
    int b = bFastATanTable[k + 1];
    return a + (((b - a) * (i & 0xFF)) >> 8);
}

// Places a first-octant-folded angle in the quadrant of (x, y).
int Quadrant(int angle, bool xNegative, bool yNegative)
{
    // A folded angle of 0x2000 stays as it is with both positive, and becomes 0x6000 with x
    // negative, 0xA000 with both negative and 0xE000 with y negative, where the mask wraps
    // -0x2000.
    if (xNegative)
        angle = yNegative ? angle + 0x8000 : 0x8000 - angle;
    else if (yNegative)
        angle = -angle;
    return angle & 0xFFFF;
}
} // namespace

unsigned short bATan(float x, float y)
{
    // A point with a NaN coordinate has no angle: 0, as for the origin.
    if (std::isnan(x) || std::isnan(y))
        return 0;
    bool xNegative = x < 0.0f;
    bool yNegative = y < 0.0f;
    x = std::fabs(x);
    y = std::fabs(y);
    int angle;
    // Dividing the smaller coordinate by the larger keeps the ratio within 0 to 1 and rules out a
    // zero divisor. Point (1, 2) looks up 0.5, finds 4836 and returns 16384 - 4836 = 11548. Equal
    // coordinates skip the division, so the origin gives 0 and a pair of infinities the exact
    // diagonal.
    if (x > y)
        angle = FastATan(y / x);
    else if (y > x)
        angle = 0x4000 - FastATan(x / y);
    else
        angle = x == 0.0f ? 0 : 0x2000;
    return static_cast<unsigned short>(Quadrant(angle, xNegative, yNegative));
}

// ratio is 16.16 fixed point: 65536 means 1 and finds entry 32, 8192. The sign is taken off in
// unsigned arithmetic, where even the lowest int has a defined magnitude, and returns as a wrapped
// angle, so -65536 gives 57344.
int bFixATan(int ratio)
{
    unsigned int m = ratio < 0 ? 0u - static_cast<unsigned int>(ratio) : static_cast<unsigned int>(ratio);
    int result;
    if (m > 0xFFFFFF)
    {
        result = 0x3FFF;
    }
    else
    {
        int a;
        int b;
        int f;
        // Below 4 the table steps are 1/32 and the 11 bits left over become a 16-bit fraction
        // through << 5; from 4 to 32 the steps are 1/4 and the 14 bits left need << 2. The index
        // stops at 127 in both, so + 1 reads at most the last entry, 128.
        if (m < 0x40000)
        {
            a = bFixATanTableLow[m >> 11];
            b = bFixATanTableLow[(m >> 11) + 1];
            f = static_cast<int>((m << 5) & 0xFFE0);
        }
        else if (m <= 0x1FFFFF)
        {
            a = bFixATanTableHigh[m >> 14];
            b = bFixATanTableHigh[(m >> 14) + 1];
            f = static_cast<int>((m << 2) & 0xFFFC);
        }
        else
        {
            a = 16058;
            b = 16343;
            f = static_cast<int>(m >> 8);
        }
        result = a + ((f * (b - a)) >> 16);
    }
    if (ratio < 0)
        result = -result & 0xFFFF;
    return result;
}

int bFixATan(int x, int y)
{
    unsigned int ax = x < 0 ? 0u - static_cast<unsigned int>(x) : static_cast<unsigned int>(x);
    unsigned int ay = y < 0 ? 0u - static_cast<unsigned int>(y) : static_cast<unsigned int>(y);
    int angle = 0x4000;
    // The quotient must fit in 16.16, so a point with y / x of about 16384 or more stays at the
    // quarter turn. This also keeps ax = 0 away from bDiv, and makes the origin give 0x4000 here,
    // where bATan gives 0.
    if ((ay >> 14) < ax)
        angle = bFixATan(bDiv(static_cast<int>(ay), static_cast<int>(ax)));
    return Quadrant(angle, x < 0, y < 0);
}

// Quotient a / b in 16.16, built from a truncated 31-bit reciprocal, so it can be slightly off: 1
// / 1 gives 0xFFFE, not 0x10000, and bFixATan(1, 1) yields 8191, not 8192. Division by zero gives
// the int limit on a's side, or 0 for 0 / 0.
int bDiv(int a, int b)
{
    if (b == 0)
    {
        if (a == 0)
            return 0;
        return a > 0 ? 0x7FFFFFFF : static_cast<int>(0x80000000u);
    }
    int64_t product = static_cast<int64_t>(a) * (0x7FFFFFFF / b);
    uint32_t q = static_cast<uint32_t>(product >> 16);
    return static_cast<int>(q * 2u);
}

float bFMod(float a, float b)
{
    float m = std::fabs(b);
    float q = a / m;
    float t = std::trunc(q);
    // Stepping down for a negative quotient turns trunc into a floor, so the result counts up from
    // 0 toward |b| where std::fmod would keep a's sign: bFMod(-1, 4) has q = -0.25, t = -1 and
    // returns 3. With b = 0 the result is NaN.
    if (t > q)
        t -= 1.0f;
    return (q - t) * m;
}

// ---- Vectors ----

float bLength(const bVector2 *v)
{
    return bSqrt(bDot(v, v));
}
float bLength(const bVector3 *v)
{
    return bSqrt(bDot(v, v));
}

float bDistBetween(const bVector3 *a, const bVector3 *b)
{
    bVector3 d = *a - *b;
    return bLength(&d);
}

void bNormalize(bVector2 *out, const bVector2 *v)
{
    float length = bLength(v);
    if (length == 0.0f)
    {
        *out = bVector2(1.0f, 0.0f);
        return;
    }
    float inv = 1.0f / length;
    *out = bVector2(v->x * inv, v->y * inv);
}

void bNormalize(bVector3 *out, const bVector3 *v)
{
    bNormalize(out, v, 1.0f);
}

// A vector too short for bSqrt becomes (length, 0, 0), which keeps the asked size and avoids a
// zero divisor. out may be v itself, since the scale is fixed before the first write.
void bNormalize(bVector3 *out, const bVector3 *v, float length)
{
    float current = bLength(v);
    if (current == 0.0f)
    {
        out->x = length;
        out->y = 0.0f;
        out->z = 0.0f;
        return;
    }
    float scale = length / current;
    out->x = v->x * scale;
    out->y = v->y * scale;
    out->z = v->z * scale;
}

void bNormalize(bVector4 *out, const bVector4 *v)
{
    float length = bSqrt(v->x * v->x + v->y * v->y + v->z * v->z + v->w * v->w);
    if (length == 0.0f)
    {
        out->x = 1.0f;
        out->y = 0.0f;
        out->z = 0.0f;
        return;
    }
    float inv = 1.0f / length;
    out->x = v->x * inv;
    out->y = v->y * inv;
    out->z = v->z * inv;
}

void bScaleAdd(bVector2 *out, const bVector2 *a, const bVector2 *b, float s)
{
    *out = bVector2(a->x + b->x * s, a->y + b->y * s);
}

void bScaleAdd(bVector3 *out, const bVector3 *a, const bVector3 *b, float s)
{
    out->x = a->x + b->x * s;
    out->y = a->y + b->y * s;
    out->z = a->z + b->z * s;
}

void bScaleAdd(bVector4 *out, const bVector4 *a, const bVector4 *b, float s)
{
    *out = bVector4(a->x + b->x * s, a->y + b->y * s, a->z + b->z * s, a->w + b->w * s);
}

bool bEqual(const bVector2 *a, const bVector2 *b, float eps)
{
    return std::fabs(a->x - b->x) <= eps && std::fabs(a->y - b->y) <= eps;
}

void bCross(bVector3 *out, const bVector3 *a, const bVector3 *b)
{
    float x = a->y * b->z - a->z * b->y;
    float y = a->z * b->x - a->x * b->z;
    float z = a->x * b->y - a->y * b->x;
    out->x = x;
    out->y = y;
    out->z = z;
}

// Distance to the segment from a to b, not to the endless line. t is how far along it p projects,
// and beyond either end that end counts: with a = (0, 0), b = (10, 0) and p = (13, 4), t is 13 and
// the answer is the distance to b, 5. When a and b coincide, both early returns give the distance
// to that point.
float bDistToLine(const bVector2 *p, const bVector2 *a, const bVector2 *b)
{
    bVector2 ab = *b - *a;
    float length = bLength(&ab);
    bVector2 u;
    bNormalize(&u, &ab);
    bVector2 ap = *p - *a;
    float t = bDot(&ap, &u);
    if (t <= 0.0f)
        return bLength(&ap);
    if (t >= length)
    {
        bVector2 bp = *p - *b;
        return bLength(&bp);
    }
    bVector2 perpendicular = ap - u * t;
    return bLength(&perpendicular);
}

// ---- Bounding boxes ----

void bInitializeBoundingBox(bVector2 *min, bVector2 *max)
{
    *min = bVector2(FLT_MAX, FLT_MAX);
    *max = bVector2(-FLT_MAX, -FLT_MAX);
}

// Leaves the box inside out, with min above max, so that the first finite point expanded into it
// becomes both corners.
void bInitializeBoundingBox(bVector3 *min, bVector3 *max)
{
    *min = bVector3(FLT_MAX, FLT_MAX, FLT_MAX);
    *max = bVector3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
}

void bInitializeBoundingBox(bVector3 *min, bVector3 *max, const bVector3 *p)
{
    *min = *p;
    *max = *p;
}

void bExpandBoundingBox(bVector2 *min, bVector2 *max, const bVector2 *p)
{
    for (int i = 0; i < 2; ++i)
    {
        (*min)[i] = std::fmin((*min)[i], (*p)[i]);
        (*max)[i] = std::fmax((*max)[i], (*p)[i]);
    }
}

void bExpandBoundingBox(bVector3 *min, bVector3 *max, const bVector3 *p)
{
    bExpandBoundingBox(min, max, p, p);
}

void bExpandBoundingBox(bVector3 *min, bVector3 *max, const bVector3 *p, float r)
{
    bVector3 lo(p->x - r, p->y - r, p->z - r);
    bVector3 hi(p->x + r, p->y + r, p->z + r);
    bExpandBoundingBox(min, max, &lo, &hi);
}

void bExpandBoundingBox(bVector3 *min, bVector3 *max, const bVector3 *pmin, const bVector3 *pmax)
{
    for (int i = 0; i < 3; ++i)
    {
        if ((*pmin)[i] < (*min)[i])
            (*min)[i] = (*pmin)[i];
        if ((*pmax)[i] > (*max)[i])
            (*max)[i] = (*pmax)[i];
    }
}

bool bBoundingBoxIsInside(const bVector2 *min, const bVector2 *max, const bVector2 *p, float eps)
{
    return p->x >= min->x - eps && p->x <= max->x + eps && p->y >= min->y - eps && p->y <= max->y + eps;
}

bool bBoundingBoxIsInside(const bVector3 *min, const bVector3 *max, const bVector3 *p, float eps)
{
    return p->x >= min->x - eps && p->x <= max->x + eps && p->y >= min->y - eps && p->y <= max->y + eps &&
           p->z >= min->z - eps && p->z <= max->z + eps;
}

bool bBoundingBoxOverlapping(const bVector2 *aMin, const bVector2 *aMax, const bVector2 *bMin, const bVector2 *bMax)
{
    // Boxes that only touch do not overlap: 0 to 1 and 1 to 2 on one axis give false.
    // bBoundingBoxIsInside, by contrast, counts a point on the edge as inside.
    return !(bMin->x >= aMax->x || bMax->x <= aMin->x || bMin->y >= aMax->y || bMax->y <= aMin->y);
}

// ---- Polygons ----

namespace
{
// Counts the edges crossed by a ray from p toward larger x; an odd number means inside, whichever
// way the polygon is wound. In the square from (0, 0) to (2, 2), point (1, 1) crosses only the
// right edge. The last point connects back to the first, so the list need not repeat it.
template <typename V>
bool PointInPoly(const bVector2 *p, const V *poly, int n)
{
    bool inside = false;
    for (int i = 0, j = n - 1; i < n; j = i++)
    {
        float yi = poly[i].y;
        float yj = poly[j].y;
        // An edge includes its lower end but not its upper, so a corner level with p is not
        // counted twice where the outline passes through. A horizontal edge never spans, which
        // keeps yj - yi from being 0 below.
        bool spans = (yi <= p->y && p->y < yj) || (yj <= p->y && p->y < yi);
        if (spans && p->x < poly[i].x + (p->y - yi) * (poly[j].x - poly[i].x) / (yj - yi))
            inside = !inside;
    }
    return inside;
}
} // namespace

bool bIsPointInPoly(const bVector2 *p, const bVector2 *poly, int n)
{
    return PointInPoly(p, poly, n);
}
bool bIsPointInPoly(const bVector2 *p, const bVector3 *poly, int n)
{
    return PointInPoly(p, poly, n);
}

// ---- Matrices and quaternions ----

namespace
{
// Relies on bMatrix4 being 16 floats, row after row with no gaps; Adjugate, which indexes from
// v0.x, needs the same layout.
float (*Rows(bMatrix4 *m))[4]
{
    return reinterpret_cast<float(*)[4]>(m);
}
const float (*Rows(const bMatrix4 *m))[4]
{
    return reinterpret_cast<const float(*)[4]>(m);
}
} // namespace

void bIdentity(bMatrix4 *m)
{
    PSMTX44Identity(Rows(m));
}

void bMulMatrix(bMatrix4 *out, const bMatrix4 *a, const bMatrix4 *b)
{
    // The operands change places because eMulMatrix takes them in the opposite order;
    // hermite_basis calls it directly and must follow that order.
    eMulMatrix(out, b, a);
}
void bMulMatrix(bVector4 *out, const bMatrix4 *m, const bVector4 *v)
{
    eMulVector(out, m, v);
}
void bMulMatrix(bVector3 *out, const bMatrix4 *m, const bVector3 *v)
{
    eMulVector(out, m, v);
}

void bTransposeMatrix(bMatrix4 *out, const bMatrix4 *in)
{
    PSMTX44Transpose(Rows(in), Rows(out));
}

void bInvertMatrix(bMatrix4 *out, const bMatrix4 *in)
{
    eInvertMatrix(out, in);
}

namespace
{
// The 16 cofactors (already transposed: the adjugate) and the determinant.
float Adjugate(const bMatrix4 &m, float adj[16])
{
    const float *a = &m.v0.x;
    adj[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    adj[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    adj[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    adj[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    adj[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    adj[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    adj[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    adj[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    adj[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    adj[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    adj[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    adj[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    adj[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    adj[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    adj[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    adj[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] -
              a[8] * a[2] * a[5];
    return a[0] * adj[0] + a[1] * adj[4] + a[2] * adj[8] + a[3] * adj[12];
}
} // namespace

float fDeterminant(bMatrix4 *m)
{
    float adj[16];
    return Adjugate(*m, adj);
}

void fInvertMatrix(bMatrix4 *out, bMatrix4 *in)
{
    float adj[16];
    // in needs a non-zero determinant, or out fills with infinities and NaN. adj is complete
    // before the first write, so out may be in.
    float inv = 1.0f / Adjugate(*in, adj);
    for (int i = 0; i < 4; ++i)
    {
        for (int j = 0; j < 4; ++j)
            (*out)[i][j] = adj[i * 4 + j] * inv;
    }
}

void hermite_basis(bMatrix4 *out, bMatrix4 *geometry, float t0, float t1, float t2, float t3)
{
    // H and Q are inverses of each other: H turns two end values and two end slopes into cubic
    // coefficients, Q turns coefficients into those values and slopes. Change one only together
    // with the other.
    static const bMatrix4 H = {{2, -2, 1, 1}, {-3, 3, -2, -1}, {0, 0, 1, 0}, {1, 0, 0, 0}};
    static const bMatrix4 Q = {{0, 0, 0, 1}, {1, 1, 1, 1}, {0, 0, 1, 0}, {3, 2, 1, 0}};
    const float t[4] = {t0, t1, t2, t3};
    bMatrix4 p;
    // Powers run from the cube down to 1, so t = 2 gives (8, 4, 2, 1); hermite_parameter must list
    // them in the same order. Two equal parameters make two equal rows, which have no inverse, so
    // t0 to t3 must all differ.
    for (int i = 0; i < 4; ++i)
        p[i] = bVector4(t[i] * t[i] * t[i], t[i] * t[i], t[i], 1.0f);
    bMatrix4 pInverse;
    fInvertMatrix(&pInverse, &p);
    bMatrix4 qp;
    eMulMatrix(&qp, &Q, &pInverse);
    bMatrix4 hqp;
    eMulMatrix(&hqp, &H, &qp);
    eMulMatrix(out, &hqp, geometry);
}

void hermite_parameter(bVector4 *out, const bMatrix4 *basis, float t)
{
    bVector4 powers(t * t * t, t * t, t, 1.0f);
    eMulVector(out, basis, &powers);
}

// Expects a unit quaternion; the length is not divided out. A quarter turn about z, (0, 0, 0.7071,
// 0.7071), gives first row (0, 1, 0, 0) and second (-1, 0, 0, 0). bRotationToQuaternion reads the
// same signs, so the two must change together.
void bQuaternion::GetMatrix(bMatrix4 &m) const
{
    m.v0 = bVector4(1.0f - 2.0f * y * y - 2.0f * z * z, 2.0f * x * y + 2.0f * w * z, 2.0f * x * z - 2.0f * w * y, 0.0f);
    m.v1 = bVector4(2.0f * x * y - 2.0f * w * z, 1.0f - 2.0f * x * x - 2.0f * z * z, 2.0f * y * z + 2.0f * w * x, 0.0f);
    m.v2 = bVector4(2.0f * x * z + 2.0f * w * y, 2.0f * y * z - 2.0f * w * x, 1.0f - 2.0f * x * x - 2.0f * y * y, 0.0f);
    m.v3 = bVector4(0.0f, 0.0f, 0.0f, 1.0f);
}

void bRotationToQuaternion(const float *rows, float (*squareRoot)(float), float *xyzw)
{
    auto m = [rows](int r, int c) { return rows[r * 4 + c]; };
    float trace = m(0, 0) + m(1, 1) + m(2, 2);
    if (trace > 0.0f)
    {
        // For a rotation, trace + 1 is 4 * w * w, so s is 2w; m(1, 2) - m(2, 1) is 4wx, which k
        // reduces to x.
        float s = squareRoot(trace + 1.0f);
        float k = 0.5f / s; // 1 / (4w)
        xyzw[0] = (m(1, 2) - m(2, 1)) * k;
        xyzw[1] = (m(2, 0) - m(0, 2)) * k;
        xyzw[2] = (m(0, 1) - m(1, 0)) * k;
        xyzw[3] = s * 0.5f;
        return;
    }
    // Here w may be near 0 and unfit as a divisor, so the largest diagonal element picks the
    // largest of x, y and z instead. A half turn about z has the diagonal (-1, -1, 1): i = 2, s =
    // sqrt(4) = 2, z = 1 and the rest 0. The sign of w depends on j and k following i in cyclic
    // order.
    int i = 0;
    if (m(1, 1) > m(0, 0))
        i = 1;
    if (m(2, 2) > m(i, i))
        i = 2;
    int j = (i + 1) % 3;
    int k = (j + 1) % 3;
    float s = squareRoot(m(i, i) - m(j, j) - m(k, k) + 1.0f);
    float f = s != 0.0f ? 0.5f / s : 0.0f;
    xyzw[i] = s * 0.5f;
    xyzw[j] = (m(i, j) + m(j, i)) * f;
    xyzw[k] = (m(i, k) + m(k, i)) * f;
    xyzw[3] = (m(j, k) - m(k, j)) * f;
}

void bMatrixToQuaternion(bQuaternion &q, const bMatrix4 &m)
{
    float xyzw[4];
    bRotationToQuaternion(reinterpret_cast<const float *>(&m), bSqrt, xyzw);
    q = bQuaternion(xyzw[0], xyzw[1], xyzw[2], xyzw[3]);
}

void bQuaternion::Slerp(bQuaternion &out, const bQuaternion &to, float t) const
{
    float d = x * to.x + y * to.y + z * to.z + w * to.w;
    float c = std::fabs(d);
    float a;
    float b;
    // Nearly parallel inputs get plain linear weights without normalising, so a blend of unit
    // quaternions can shrink to about 0.987. Past this test theta is at least about 18 degrees,
    // which keeps sinTheta well away from 0.
    if (1.0f - c <= 0.05f)
    {
        a = 1.0f - t;
        b = t;
    }
    else
    {
        // theta is the arccosine of c in angle units. For perpendicular quaternions and t = 0.5 it
        // is 0x4000, and both weights are bSin(0x2000) / bSin(0x4000), about 0.707.
        int theta = 0x4000 - bASin(c);
        float sinTheta = bSin(static_cast<unsigned short>(theta));
        a = bSin(WrapToAngle((1.0f - t) * theta)) / sinTheta;
        b = bSin(WrapToAngle(t * theta)) / sinTheta;
    }
    // q and -q are the same rotation, so flipping this one's weight on a negative dot product
    // takes the shorter way. At t = 0 the result is then this with all signs reversed.
    if (d < 0.0f)
        a = -a;
    bQuaternion r(x * a + to.x * b, y * a + to.y * b, z * a + to.z * b, w * a + to.w * b);
    out = r;
}

// Reorders the axes within each row and among the rows: c sends (x, y, z, w) to (-y, z, x, w), so
// a last row of (1, 2, 3, 1) becomes (-2, 3, 1, 1). The row built from v1 is negated as well,
// apart from its w. r holds the result until the end, so out may be in.
void bConvertToTamsk(bMatrix4 &out, const bMatrix4 &in)
{
    auto c = [](const bVector4 &v) { return bVector4(-v.y, v.z, v.x, v.w); };
    bMatrix4 r;
    r.v0 = c(in.v1);
    r.v0.x = -r.v0.x;
    r.v0.y = -r.v0.y;
    r.v0.z = -r.v0.z;
    r.v1 = c(in.v2);
    r.v2 = c(in.v0);
    r.v3 = c(in.v3);
    out = r;
}

// Exact inverse of bConvertToTamsk: the last row (-2, 3, 1, 1) comes back as (1, 2, 3, 1). A
// change of sign or order in one must be mirrored in the other.
void bConvertFromTamsk(bMatrix4 &out, const bMatrix4 &in)
{
    const float *a = &in.v0.x;
    bMatrix4 r;
    r.v0 = bVector4(a[10], -a[8], a[9], a[11]);
    r.v1 = bVector4(-a[2], a[0], -a[1], a[3]);
    r.v2 = bVector4(a[6], -a[4], a[5], a[7]);
    r.v3 = bVector4(a[14], -a[12], a[13], a[15]);
    out = r;
}

void bBitTable::ClearTable()
{
    bMemSet(Bits, 0, static_cast<unsigned int>(NumBits / 8));
}

// ---- Block memory ----

namespace
{
// Loads a whole run before storing it, so a forward copy between overlapping ranges stays sound.
template <int N>
void CopyRun(unsigned char *d, const unsigned char *s)
{
    unsigned char run[N];
    std::memcpy(run, s, N);
    std::memcpy(d, run, N);
}

bool Aligned(const void *p, uintptr_t alignment)
{
    return (reinterpret_cast<uintptr_t>(p) & (alignment - 1)) == 0;
}
} // namespace

// Uses 16-byte runs when both pointers are aligned to 8, 8-byte runs when aligned to 4, and single
// bytes for the rest: 30 bytes aligned to 8 go as 16 + 8 + 6. bOverlappedMemCpy depends on the
// ascending order when the destination lies below the source.
void bMemCpy(void *dst, const void *src, int n)
{
    unsigned char *d = static_cast<unsigned char *>(dst);
    const unsigned char *s = static_cast<const unsigned char *>(src);
    if (Aligned(d, 8) && Aligned(s, 8))
    {
        for (; n >= 16; n -= 16, d += 16, s += 16)
            CopyRun<16>(d, s);
    }
    if (Aligned(d, 4) && Aligned(s, 4))
    {
        for (; n >= 8; n -= 8, d += 8, s += 8)
            CopyRun<8>(d, s);
    }
    for (; n > 0; --n)
        *d++ = *s++;
}

void bOverlappedMemCpy(void *dst, const void *src, int n)
{
    unsigned char *d = static_cast<unsigned char *>(dst);
    const unsigned char *s = static_cast<const unsigned char *>(src);
    // A destination that starts inside the source is copied from the end in blocks as long as the
    // gap, so no block overwrites source bytes still to be read: with n = 10 and a gap of 4, bytes
    // 6 to 9 go first, then 2 to 5, then 0 and 1.
    if (d > s && d < s + n)
    {
        int step = static_cast<int>(d - s);
        int remaining = n;
        while (remaining > step)
        {
            remaining -= step;
            bMemCpy(d + remaining, s + remaining, step);
        }
        bMemCpy(d, s, remaining);
        return;
    }
    bMemCpy(dst, src, n);
}

void bMemSet(void *dst, int value, unsigned int n)
{
    unsigned char *d = static_cast<unsigned char *>(dst);
    unsigned char byte = static_cast<unsigned char>(value);
    // Single bytes lead up to a 16-byte boundary before the blocks start: 30 bytes from an address
    // ending in 0xC go as 4 + 16 + 8 + 2. Only the low byte of value counts, so 0x1FF fills with
    // 0xFF.
    for (; n > 0 && !Aligned(d, 16); --n)
        *d++ = byte;
    uint32_t word = byte * 0x01010101u;
    for (; n >= 16; n -= 16, d += 16)
    {
        for (int i = 0; i < 16; i += 4)
            std::memcpy(d + i, &word, 4);
    }
    for (; n >= 8; n -= 8, d += 8)
    {
        std::memcpy(d, &word, 4);
        std::memcpy(d + 4, &word, 4);
    }
    for (; n > 0; --n)
        *d++ = byte;
}

int bMemCmp(const void *a, const void *b, int n)
{
    if (n <= 0)
        return 0;
    const unsigned char *p = static_cast<const unsigned char *>(a);
    const unsigned char *q = static_cast<const unsigned char *>(b);
    int i = 0;
    // Stops one short of the end so that i still names a valid byte; the subtraction then compares
    // the last pair. Bytes are unsigned, and {1, 2, 3} against {1, 5, 3} returns 2 - 5 = -3.
    while (i < n - 1 && p[i] == q[i])
        ++i;
    return p[i] - q[i];
}

// ---- Tables (built from the rules: truncated angles, slopes to four decimals) ----

// Arctangent of i / 256 in angle units, truncated; entry 257 repeats 8192 for interpolation at 256.

extern const unsigned short bFastATanTable[258] = {
    0,    40,   81,   122,  162,  203,  244,  285,  325,  366,  407,  447,  488,  529,  569,  610,  651,  691,  732,
    772,  813,  853,  894,  934,  974,  1015, 1055, 1096, 1136, 1176, 1216, 1256, 1297, 1337, 1377, 1417, 1457, 1497,
    1537, 1576, 1616, 1656, 1696, 1735, 1775, 1814, 1854, 1893, 1933, 1972, 2011, 2051, 2090, 2129, 2168, 2207, 2246,
    2285, 2323, 2362, 2401, 2439, 2478, 2516, 2555, 2593, 2631, 2669, 2708, 2746, 2784, 2821, 2859, 2897, 2935, 2972,
    3010, 3047, 3084, 3122, 3159, 3196, 3233, 3270, 3307, 3343, 3380, 3416, 3453, 3489, 3526, 3562, 3598, 3634, 3670,
    3706, 3742, 3777, 3813, 3848, 3884, 3919, 3954, 3989, 4024, 4059, 4094, 4129, 4164, 4198, 4233, 4267, 4301, 4335,
    4369, 4403, 4437, 4471, 4505, 4538, 4572, 4605, 4638, 4671, 4704, 4737, 4770, 4803, 4836, 4868, 4901, 4933, 4965,
    4997, 5029, 5061, 5093, 5125, 5156, 5188, 5219, 5251, 5282, 5313, 5344, 5375, 5406, 5436, 5467, 5497, 5528, 5558,
    5588, 5618, 5648, 5678, 5708, 5738, 5767, 5797, 5826, 5855, 5884, 5913, 5942, 5971, 6000, 6028, 6057, 6085, 6114,
    6142, 6170, 6198, 6226, 6254, 6282, 6309, 6337, 6364, 6391, 6419, 6446, 6473, 6500, 6527, 6553, 6580, 6606, 6633,
    6659, 6685, 6711, 6737, 6763, 6789, 6815, 6841, 6866, 6892, 6917, 6942, 6967, 6992, 7017, 7042, 7067, 7092, 7116,
    7141, 7165, 7190, 7214, 7238, 7262, 7286, 7310, 7333, 7357, 7381, 7404, 7428, 7451, 7474, 7497, 7520, 7543, 7566,
    7589, 7611, 7634, 7657, 7679, 7701, 7724, 7746, 7768, 7790, 7812, 7833, 7855, 7877, 7898, 7920, 7941, 7963, 7984,
    8005, 8026, 8047, 8068, 8089, 8109, 8130, 8151, 8171, 8192, 8192,
};

// Arctangent of i / 32 (ratios 0-4).

extern const short bFixATanTableLow[129] = {
    0,     325,   651,   974,   1297,  1616,  1933,  2246,  2555,  2859,  3159,  3453,  3742,  4024,  4301,
    4572,  4836,  5093,  5344,  5588,  5826,  6057,  6282,  6500,  6711,  6917,  7116,  7310,  7497,  7679,
    7855,  8026,  8192,  8352,  8507,  8658,  8804,  8946,  9083,  9217,  9346,  9471,  9593,  9710,  9825,
    9936,  10044, 10149, 10250, 10349, 10445, 10539, 10630, 10718, 10804, 10887, 10969, 11048, 11125, 11200,
    11273, 11344, 11414, 11481, 11547, 11612, 11675, 11736, 11796, 11854, 11911, 11967, 12021, 12074, 12126,
    12177, 12227, 12275, 12323, 12369, 12415, 12459, 12503, 12545, 12587, 12628, 12668, 12707, 12746, 12783,
    12820, 12857, 12892, 12927, 12961, 12995, 13028, 13060, 13092, 13123, 13153, 13183, 13213, 13242, 13270,
    13298, 13325, 13352, 13379, 13405, 13431, 13456, 13481, 13505, 13529, 13553, 13576, 13599, 13621, 13644,
    13665, 13687, 13708, 13729, 13749, 13769, 13789, 13809, 13828,
};

// Arctangent of i / 4 (ratios 4-32).

extern const short bFixATanTableHigh[129] = {
    0,     2555,  4836,  6711,  8192,  9346,  10250, 10969, 11547, 12021, 12415, 12746, 13028, 13270, 13481,
    13665, 13828, 13973, 14103, 14219, 14325, 14420, 14508, 14587, 14661, 14729, 14791, 14849, 14903, 14954,
    15001, 15045, 15086, 15125, 15162, 15197, 15229, 15260, 15290, 15317, 15344, 15369, 15393, 15416, 15438,
    15459, 15479, 15498, 15516, 15534, 15551, 15567, 15583, 15598, 15612, 15626, 15640, 15653, 15665, 15677,
    15689, 15701, 15712, 15722, 15732, 15742, 15752, 15762, 15771, 15780, 15788, 15796, 15805, 15813, 15820,
    15828, 15835, 15842, 15849, 15856, 15862, 15869, 15875, 15881, 15887, 15893, 15899, 15904, 15910, 15915,
    15920, 15925, 15930, 15935, 15940, 15945, 15949, 15954, 15958, 15962, 15967, 15971, 15975, 15979, 15983,
    15986, 15990, 15994, 15997, 16001, 16004, 16008, 16011, 16014, 16018, 16021, 16024, 16027, 16030, 16033,
    16036, 16039, 16042, 16044, 16047, 16050, 16052, 16055, 16058,
};

// Arcsine at the band positions, with the slope to the next entry in turns per unit of input.

extern const bASinEntry bASinTable[209] = {
    {0, 0, 0.1592f},      {326, 0, 0.1593f},    {652, 0, 0.1596f},    {979, 0, 0.1601f},    {1307, 0, 0.1608f},
    {1636, 0, 0.1616f},   {1967, 0, 0.1626f},   {2300, 0, 0.1637f},   {2635, 0, 0.1651f},   {2973, 0, 0.1667f},
    {3315, 0, 0.1685f},   {3660, 0, 0.1706f},   {4009, 0, 0.1729f},   {4363, 0, 0.1756f},   {4723, 0, 0.1786f},
    {5088, 0, 0.1819f},   {5461, 0, 0.1848f},   {5650, 0, 0.1868f},   {5841, 0, 0.1890f},   {6035, 0, 0.1913f},
    {6231, 0, 0.1938f},   {6429, 0, 0.1964f},   {6630, 0, 0.1992f},   {6834, 0, 0.2023f},   {7041, 0, 0.2056f},
    {7252, 0, 0.2091f},   {7466, 0, 0.2129f},   {7684, 0, 0.2170f},   {7906, 0, 0.2215f},   {8133, 0, 0.2263f},
    {8365, 0, 0.2317f},   {8602, 0, 0.2375f},   {8845, 0, 0.2423f},   {8969, 0, 0.2457f},   {9095, 0, 0.2492f},
    {9223, 0, 0.2530f},   {9352, 0, 0.2570f},   {9484, 0, 0.2612f},   {9617, 0, 0.2657f},   {9753, 0, 0.2705f},
    {9892, 0, 0.2756f},   {10033, 0, 0.2811f},  {10177, 0, 0.2869f},  {10324, 0, 0.2932f},  {10474, 0, 0.3000f},
    {10628, 0, 0.3074f},  {10785, 0, 0.3154f},  {10946, 0, 0.3241f},  {11112, 0, 0.3312f},  {11197, 0, 0.3362f},
    {11283, 0, 0.3415f},  {11371, 0, 0.3471f},  {11460, 0, 0.3530f},  {11550, 0, 0.3592f},  {11642, 0, 0.3658f},
    {11736, 0, 0.3728f},  {11831, 0, 0.3803f},  {11928, 0, 0.3883f},  {12028, 0, 0.3968f},  {12129, 0, 0.4059f},
    {12233, 0, 0.4158f},  {12340, 0, 0.4265f},  {12449, 0, 0.4380f},  {12561, 0, 0.4507f},  {12676, 0, 0.4609f},
    {12735, 0, 0.4681f},  {12795, 0, 0.4758f},  {12856, 0, 0.4838f},  {12918, 0, 0.4923f},  {12981, 0, 0.5012f},
    {13045, 0, 0.5107f},  {13111, 0, 0.5208f},  {13177, 0, 0.5315f},  {13245, 0, 0.5429f},  {13315, 0, 0.5551f},
    {13386, 0, 0.5682f},  {13459, 0, 0.5823f},  {13533, 0, 0.5975f},  {13610, 0, 0.6141f},  {13688, 0, 0.6321f},
    {13769, 0, 0.6467f},  {13810, 0, 0.6570f},  {13853, 0, 0.6679f},  {13895, 0, 0.6793f},  {13939, 0, 0.6914f},
    {13983, 0, 0.7042f},  {14028, 0, 0.7177f},  {14074, 0, 0.7320f},  {14121, 0, 0.7472f},  {14169, 0, 0.7635f},
    {14218, 0, 0.7808f},  {14267, 0, 0.7995f},  {14319, 0, 0.8195f},  {14371, 0, 0.8412f},  {14425, 0, 0.8647f},
    {14480, 0, 0.8903f},  {14537, 0, 0.9110f},  {14566, 0, 0.9257f},  {14596, 0, 0.9411f},  {14626, 0, 0.9574f},
    {14657, 0, 0.9745f},  {14688, 0, 0.9926f},  {14720, 0, 1.0118f},  {14752, 0, 1.0321f},  {14785, 0, 1.0537f},
    {14819, 0, 1.0767f},  {14853, 0, 1.1013f},  {14889, 0, 1.1278f},  {14925, 0, 1.1562f},  {14962, 0, 1.1869f},
    {15000, 0, 1.2202f},  {15039, 0, 1.2565f},  {15079, 0, 1.2858f},  {15099, 0, 1.3067f},  {15120, 0, 1.3285f},
    {15142, 0, 1.3516f},  {15163, 0, 1.3758f},  {15185, 0, 1.4015f},  {15208, 0, 1.4286f},  {15231, 0, 1.4574f},
    {15254, 0, 1.4880f},  {15278, 0, 1.5206f},  {15302, 0, 1.5555f},  {15327, 0, 1.5929f},  {15352, 0, 1.6331f},
    {15378, 0, 1.6766f},  {15405, 0, 1.7238f},  {15433, 0, 1.7751f},  {15461, 0, 1.8167f},  {15476, 0, 1.8462f},
    {15491, 0, 1.8771f},  {15506, 0, 1.9097f},  {15521, 0, 1.9441f},  {15536, 0, 1.9804f},  {15552, 0, 2.0188f},
    {15568, 0, 2.0595f},  {15585, 0, 2.1028f},  {15602, 0, 2.1490f},  {15619, 0, 2.1983f},  {15636, 0, 2.2513f},
    {15655, 0, 2.3082f},  {15673, 0, 2.3697f},  {15692, 0, 2.4364f},  {15711, 0, 2.5092f},  {15731, 0, 2.5679f},
    {15742, 0, 2.6096f},  {15752, 0, 2.6535f},  {15763, 0, 2.6996f},  {15774, 0, 2.7482f},  {15785, 0, 2.7995f},
    {15796, 0, 2.8539f},  {15807, 0, 2.9115f},  {15819, 0, 2.9728f},  {15831, 0, 3.0381f},  {15843, 0, 3.1079f},
    {15855, 0, 3.1828f},  {15868, 0, 3.2633f},  {15881, 0, 3.3504f},  {15895, 0, 3.4447f},  {15908, 0, 3.5476f},
    {15923, 0, 3.6307f},  {15930, 0, 3.6897f},  {15937, 0, 3.7517f},  {15945, 0, 3.8170f},  {15952, 0, 3.8857f},
    {15960, 0, 3.9584f},  {15968, 0, 4.0352f},  {15976, 0, 4.1167f},  {15984, 0, 4.2034f},  {15993, 0, 4.2958f},
    {16001, 0, 4.3945f},  {16010, 0, 4.5004f},  {16019, 0, 4.6144f},  {16028, 0, 4.7375f},  {16038, 0, 4.8709f},
    {16048, 0, 5.0164f},  {16058, 0, 5.1340f},  {16063, 0, 5.2175f},  {16068, 0, 5.3052f},  {16073, 0, 5.3974f},
    {16079, 0, 5.4947f},  {16084, 0, 5.5974f},  {16090, 0, 5.7061f},  {16095, 0, 5.8214f},  {16101, 0, 5.9439f},
    {16107, 0, 6.0746f},  {16113, 0, 6.2143f},  {16119, 0, 6.3641f},  {16126, 0, 6.5252f},  {16132, 0, 6.6993f},
    {16139, 0, 6.8881f},  {16146, 0, 7.0938f},  {16153, 0, 7.3192f},  {16160, 0, 7.5675f},  {16168, 0, 7.8429f},
    {16176, 0, 8.1508f},  {16184, 0, 8.4980f},  {16192, 0, 8.8939f},  {16201, 0, 9.3508f},  {16211, 0, 9.8864f},
    {16221, 0, 10.5261f}, {16231, 0, 11.3089f}, {16242, 0, 12.2977f}, {16255, 0, 13.6025f}, {16268, 0, 15.4395f},
    {16284, 0, 18.3140f}, {16302, 0, 23.8672f}, {16326, 0, 57.6203f}, {16384, 0, 0.0000f},
};
