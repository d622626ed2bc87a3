/*
 * Turns a direction into a rotation matrix, and a car's mass and size into a box inertia.
 */
#include "sim/sim_util.h"

void Util_GenerateMatrix(UMath::Matrix4 &out, const UMath::Vector3 &forward, const UMath::Vector3 *up)
{
    const UMath::Vector3 u = up ? *up : UMath::Vector3{0.0f, 1.0f, 0.0f};
    UMath::Vector3 z;
    VU0_v3unit(forward, z);
    UMath::Vector3 x;
    // up must not be parallel to forward: the product would be zero and give x no direction.
    VU0_v3crossprod(u, z, x);
    VU0_v3unit(x, x);
    UMath::Vector3 y;
    // Already of unit length, as z and x are perpendicular unit vectors.
    VU0_v3crossprod(z, x, y);
    out.v0 = {x.x, x.y, x.z, 0.0f};
    out.v1 = {y.x, y.y, y.z, 0.0f};
    out.v2 = {z.x, z.y, z.z, 0.0f};
    out.v3 = {0.0f, 0.0f, 0.0f, 1.0f};
}

UMath::Vector3 Util_GenerateCarTensor(float mass, float halfWidth, float halfHeight, float halfLength,
                                      const UMath::Vector3 &scale)
{
    constexpr float kTwelfth = 0.083333336f;
    // 1200 kg with halves 1, 0.5 and 2 gives 1700, 2000 and 500 before scale.
    float w = 2.0f * halfWidth;
    float h = 2.0f * halfHeight;
    float l = 2.0f * halfLength;
    UMath::Vector3 tensor = {mass * (h * h + l * l) * kTwelfth, mass * (w * w + l * l) * kTwelfth,
                             mass * (w * w + h * h) * kTwelfth};
    VU0_v3scale(tensor, scale, tensor);
    return tensor;
}
