/*
 * Turns a time value into a smooth, repeatable camera shake. Noise sums octaves of interpolated
 * hash values, Layers scales two such sums by the camera key, and ApplyNoise turns the matrix by
 * the result, corrected for field of view. No random state is kept, so equal times and keys give
 * equal shakes.
 */
#include "base/bmath.h"
#include "camera/camera.h"
#include "camera/camera_axes.h"
#include "main/timer.h"
#include "render/ematrix.h"

#include <cmath>
#include <cstdint>

float NoiseBase(int n)
{
    // Unsigned arithmetic makes the wrap-around well defined. The result lies in -1 to 1: n = 0
    // gives 1 - 1376312589 / 1073741824, about -0.28.
    const uint32_t u = static_cast<uint32_t>(n);
    const uint32_t m = (u << 13) ^ u;
    const uint32_t v = (m * (m * m * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
    return 1.0f - static_cast<float>(static_cast<int>(v)) / 1073741824.0f;
}

float NoiseInterpolated(float x)
{
    // Floor keeps t in 0 to 1 below zero too: x = -0.25 gives i = -1 and t = 0.75.
    const float floorX = std::floor(x);
    const int i = TruncateToInt(floorX);
    const float t = x - floorX;
    const float a = NoiseBase(i);
    const float b = NoiseBase(static_cast<int>(static_cast<uint32_t>(i) + 1u));
    return a + (b - a) * t;
}

float Noise(float x)
{
    float sum = 0.0f;
    float weight = 1.0f;
    float scale = 1.0f;
    for (int k = 0; k < 6; ++k)
    {
        // The weights add up to 1.96875, which bounds the sum. Noise(0) is about -0.55, so zero
        // frequency still gives a constant offset; only zero amplitude silences a layer.
        sum += weight * NoiseInterpolated(scale * x);
        weight *= 0.5f;
        scale *= 2.0f;
    }
    return sum;
}

namespace
{
float Layers(const CameraParams &key, int c, float time)
{
    return Noise(key.NoiseFrequency1[c] * time) * key.NoiseAmplitude1[c] +
           Noise(key.NoiseFrequency2[c] * time) * key.NoiseAmplitude2[c];
}
} // namespace

unsigned short Camera::FovRelativeAngle(unsigned short angle)
{
    // A field of view equal to the baseline leaves the angle as it is; a narrower one shrinks it,
    // so a zoomed view does not shake harder on screen.
    const float scaled = bSin(angle) * bSin(static_cast<unsigned short>(CurrentKey.FieldOfView >> 1)) /
                         bSin(static_cast<unsigned short>(aBaselineFovNoise >> 1));
    return bASin(scaled);
}

void Camera::ApplyNoise(bMatrix4 *matrix, float time, float scale)
{
    // Only z and w shake: x and y of the layers are carried but turn nothing.
    const unsigned short ax = CameraDegreesToAngle(Layers(CurrentKey, 2, time) * scale);
    const unsigned short ay = CameraDegreesToAngle(Layers(CurrentKey, 3, time) * scale);
    eRotateX(matrix, matrix, FovRelativeAngle(ax));
    eRotateY(matrix, matrix, FovRelativeAngle(ay));
}
