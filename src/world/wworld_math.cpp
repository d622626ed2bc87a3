#include "world/wworld_math.h"

#include "base/umath.h"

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
    if (lengthSq <= kMinLineLengthSq)
        return 0.0f;
    return ((px - ax) * dx + (pz - az) * dz) / lengthSq;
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
} // namespace WWorldMath
