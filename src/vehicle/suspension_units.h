#pragma once
// Units and small helpers the car suspensions share. Tunings give springs in lb/in, lengths in
// inches and torques in lb-ft; the simulation works in N/m, m and N m.
#include "attrib/attrib_class_schema.h"
#include "base/umath.h"

namespace SuspensionUnits
{
constexpr float kLbPerInToNPerM = 175.1268f;
constexpr float kInchToMetre = 0.0254f;
constexpr float kLbFtToNm = 1.3558f;
constexpr float kGravity = 9.81f; // m/s^2
constexpr float kPi = 3.14159265358979f;

inline float Clamp(float x, float lo, float hi)
{
    return x < lo ? lo : (x > hi ? hi : x);
}

// The front (axle 0) or rear value of a per-axle tuning.
inline float AxleOf(const AxlePair &pair, unsigned int axle)
{
    return axle == 0 ? pair.Front : pair.Rear;
}

inline float Dot(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return VU0_v3dotprod(a, b);
}
} // namespace SuspensionUnits
