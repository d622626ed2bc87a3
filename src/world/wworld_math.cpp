/*
 * Geometry helpers for lines, segments, circles and planes, most of them working in the x-z ground
 * plane. The nearest-point functions share NearestParameter, and MakeSegSpaceMatrix builds its
 * axes with Cross and Unit. Functions returning bool use false for a degenerate case or a miss,
 * and their outputs may then be unset or lie outside the segment.
 */
#include "world/wworld_math.h"

#include "base/umath.h"

#include <cmath>

namespace
{
// Squared lengths at or below this count as no line at all.
const float kMinLineLengthSq = 0.000001f;

// Parameter of the point of line a-b nearest to p, in x-z; not clamped to the segment.
float NearestParameter(float px, float pz, float ax, float az, float bx, float bz)
{
    float dx = bx - ax;
    float dz = bz - az;
    float lengthSq = dx * dx + dz * dz;
    // Avoids dividing by almost zero; parameter 0 makes the callers return the first point.
    if (lengthSq <= kMinLineLengthSq)
        return 0.0f;
    // Projection of p - a onto the line. With a (0, 0), b (10, 0) and p (4, 3) it is 40 / 100 =
    // 0.4; p.x = -5 would give -0.5, before a.
    return ((px - ax) * dx + (pz - az) * dz) / lengthSq;
}

void Cross(const UMath::Vector3 &a, const UMath::Vector3 &b, UMath::Vector3 &out)
{
    out = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Zero stays zero.
void Unit(const UMath::Vector3 &a, UMath::Vector3 &out)
{
    float length = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    out = length > 0.0f ? UMath::Vector3{a.x / length, a.y / length, a.z / length} : UMath::Vector3{0.0f, 0.0f, 0.0f};
}
} // namespace

namespace WWorldMath
{
void NearestPointLine2D(const UMath::Vector4 &point, const UMath::Vector4 *line, UMath::Vector4 &out)
{
    const UMath::Vector4 &a = line[0];
    const UMath::Vector4 &b = line[1];
    float t = NearestParameter(point.x, point.z, a.x, a.z, b.x, b.z);
    out.x = a.x + t * (b.x - a.x);
    out.y = 0.0f;
    out.z = a.z + t * (b.z - a.z);
    // w is interpolated like a coordinate, so a value stored per end point comes out blended at
    // the nearest point.
    out.w = a.w + t * (b.w - a.w);
}

void NearestPointLine2D3(const UMath::Vector3 &point, const UMath::Vector3 &start, const UMath::Vector3 &end,
                         UMath::Vector3 &out)
{
    float t = NearestParameter(point.x, point.z, start.x, start.z, end.x, end.z);
    out.x = start.x + t * (end.x - start.x);
    out.y = 0.0f;
    out.z = start.z + t * (end.z - start.z);
}

float GetPlaneY(const UMath::Vector3 &n, const UMath::Vector3 &p0, const UMath::Vector3 &p)
{
    // A vertical plane has no single height at p, so the reference point's height is returned.
    // Otherwise n need not be unit length: n (1, 1, 0), p0.y = 5 and p 2 m further along x give 5
    // - 2 / 1 = 3.
    if (n.y == 0.0f)
        return p0.y;
    return p0.y - (n.x * (p.x - p0.x) + n.z * (p.z - p0.z)) / n.y;
}

bool MakeSegSpaceMatrix(const UMath::Vector3 &a, const UMath::Vector3 &b, UMath::Matrix4 &m)
{
    const float kSameEnd = 0.0001f;
    if (std::fabs(a.x - b.x) < kSameEnd && std::fabs(a.y - b.y) < kSameEnd && std::fabs(a.z - b.z) < kSameEnd)
        return false;
    UMath::Vector3 row1, row0, row2, cross;
    // Local Y points from b back to a, and a is the origin, so b lies at minus the segment's
    // length on that axis.
    UMath::Vector3 back = {a.x - b.x, a.y - b.y, a.z - b.z};
    Unit(back, row1);
    // row0 first holds a helper axis: world up, or world X once the segment is steeper than about
    // 45 degrees. A helper nearly parallel to row1 would make the cross product vanish. The real
    // row0 is computed last.
    row0 = std::fabs(row1.y) <= 0.707f ? UMath::Vector3{0.0f, 1.0f, 0.0f} : UMath::Vector3{1.0f, 0.0f, 0.0f};
    Cross(row0, row1, cross);
    Unit(cross, row2);
    Cross(row1, row2, row0);
    m.v0 = {row0.x, row0.y, row0.z, 0.0f};
    m.v1 = {row1.x, row1.y, row1.z, 0.0f};
    m.v2 = {row2.x, row2.y, row2.z, 0.0f};
    m.v3 = {a.x, a.y, a.z, 1.0f};
    return true;
}

bool SegmentIntersect(const UMath::Vector4 *a, const UMath::Vector4 *b, UMath::Vector4 *out)
{
    const float kSlack = 0.0001f;
    float gax = a[1].x - a[0].x, gaz = a[1].z - a[0].z;
    float gbx = b[1].x - b[0].x, gbz = b[1].z - b[0].z;
    float den = gbz * gax - gbx * gaz;
    // Parallel segments never intersect here, even if they overlap on one line.
    if (den == 0.0f)
        return false;
    float dx = a[0].x - b[0].x, dz = a[0].z - b[0].z;
    // Numerators of the two parameters, compared with den instead of divided. For a (0, 0) to (10,
    // 0) and b (5, -5) to (5, 5), den is 100 and both are 50, so they cross at t = 0.5. The height
    // of out comes from segment a.
    float ua = gbx * dz - gbz * dx;
    float ub = gax * dz - gaz * dx;
    // The slack lies on the numerators' zero side only: before each segment's first point.
    if (den > 0.0f)
    {
        if (ua < -kSlack || ua > den || ub < -kSlack || ub > den)
            return false;
    }
    else if (ua > kSlack || ua < den || ub > kSlack || ub < den)
        return false;
    if (out != nullptr)
    {
        float t = ua / den;
        out->x = a[0].x + t * (a[1].x - a[0].x);
        out->y = a[0].y + t * (a[1].y - a[0].y);
        out->z = a[0].z + t * (a[1].z - a[0].z);
        out->w = 1.0f;
    }
    return true;
}

bool IntersectCircle(float x1, float z1, float x2, float z2, float cx, float cz, float r, float &t1, float &t2)
{
    float r2 = r * r;
    float f1 = (x1 - cx) * (x1 - cx) + (z1 - cz) * (z1 - cz);
    float f2 = (x2 - cx) * (x2 - cx) + (z2 - cz) * (z2 - cz);
    // A segment wholly inside has no crossing, yet counts as a hit with both parameters 0.
    if (f1 < r2 && f2 < r2)
    {
        t1 = t2 = 0.0f;
        return true;
    }
    float dx = x2 - x1, dz = z2 - z1;
    float fx = x1 - cx, fz = z1 - cz;
    float a = dx * dx + dz * dz;
    if (a == 0.0f)
    {
        // A point meets the circle only where it lies on or in it.
        t1 = t2 = 0.0f;
        return f1 <= r2;
    }
    float b = 2.0f * (dx * fx + dz * fz);
    float c = f1 - r2;
    float disc = b * b - 4.0f * a * c;
    if (disc < 0.0f)
        return false;
    float root = std::sqrt(disc);
    t1 = (-b - root) / (2.0f * a);
    t2 = (-b + root) / (2.0f * a);
    // One crossing on the segment is enough, so the other parameter may lie outside 0 to 1. From
    // the centre to (10, 0) with r = 2, t1 is -0.2 and t2 is 0.2.
    return (t1 >= 0.0f && t1 <= 1.0f) || (t2 >= 0.0f && t2 <= 1.0f);
}

bool IntersectSegPlane(const UMath::Vector4 &a, const UMath::Vector4 &b, const UMath::Vector3 &p,
                       const UMath::Vector3 &n, UMath::Vector4 &out, float &t)
{
    float den = n.x * (b.x - a.x) + n.y * (b.y - a.y) + n.z * (b.z - a.z);
    if (den == 0.0f)
        return false;
    // t and out are written even when the plane is met beyond the segment's ends; the return value
    // tells the two cases apart.
    t = (n.x * (p.x - a.x) + n.y * (p.y - a.y) + n.z * (p.z - a.z)) / den;
    out.x = a.x + t * (b.x - a.x);
    out.y = a.y + t * (b.y - a.y);
    out.z = a.z + t * (b.z - a.z);
    out.w = 1.0f;
    return t >= 0.0f && t <= 1.0f;
}
} // namespace WWorldMath
