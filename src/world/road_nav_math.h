/*
 * Gives the road code plain vector arithmetic over all three axes, height included. A caller that
 * wants a length or direction in the ground plane has to set y to zero first, as the line of sight
 * does.
 */
#pragma once
// Small by-value vector helpers shared by the road network and the navigator.
#include "base/umath.h"

#include <cmath>

namespace RoadMath
{
inline UMath::Vector3 Add(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline UMath::Vector3 Sub(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline UMath::Vector3 Scale(const UMath::Vector3 &a, float s)
{
    return {a.x * s, a.y * s, a.z * s};
}
inline float Dot(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline float Length(const UMath::Vector3 &a)
{
    return std::sqrt(Dot(a, a));
}
inline float Distance(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return Length(Sub(a, b));
}
// t is not clamped: 0 gives a, 1 gives b, and 1.5 runs on half a span past b.
inline UMath::Vector3 Lerp(const UMath::Vector3 &a, const UMath::Vector3 &b, float t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}
// A zero vector stays zero.
inline UMath::Vector3 Normalise(const UMath::Vector3 &a)
{
    float l = Length(a);
    return l > 0.0f ? Scale(a, 1.0f / l) : a;
}
} // namespace RoadMath
