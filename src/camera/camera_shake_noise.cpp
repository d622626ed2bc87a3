/*
 * Chooses how strongly and how fast the camera shakes for handheld, helicopter and driving views.
 * Each method loads frequencies and amplitudes into the camera and then calls ApplyNoise, which
 * reads them back, so the setters must come first. The driving shake puts speed in layer 1 and
 * terrain in layer 2; the other two write layer 1 only.
 */
#include "base/bmath.h"
#include "camera/camera.h"
#include "camera/camera_axes.h"
#include "camera/camera_mover.h"
#include "main/table.h"
#include "main/timer.h"
#include "physics/ivehicle.h"
#include "physics/vehicle_class.h"

#include <cmath>

bVector4 CameraNoiseHandheldFrequency(0.213f, 0.175f, 0.153f, 0.192f);
bVector4 CameraNoiseHandheldAmplitude(0.01f, 0.01f, 0.03f, 0.03f);
bVector4 CameraNoiseChopperFrequency(3.141f, 2.971f, 0.84234f, 0.92345f);
bVector4 CameraNoiseChopperAmplitude(0.01f, 0.05f, 1.1f, 2.7f);
bVector4 CameraNoiseSpeedFrequency(1.8f, 2.0f, 2.125f, 2.0f);
bVector4 CameraNoiseSpeedAmplitude(0.03f, 0.025f, 0.68f, 0.28f);
bVector4 CameraNoiseTerrainFrequency(3.0f, 5.0f, 7.0f, 5.5f);
bVector4 CameraNoiseTerrainAmplitude(0.007f, 0.01f, 0.3f, 0.4f);
const bVector4 CameraNoiseSpeedData[5] = {
    bVector4(0.0f, 0.0f, 0.6f, 1.0f),  bVector4(0.005f, 0.5f, 1.1f, 1.1f), bVector4(0.03f, 0.8f, 1.2f, 1.2f),
    bVector4(0.07f, 1.0f, 1.3f, 1.3f), bVector4(0.02f, 1.0f, 1.0f, 1.4f),
};

namespace
{
constexpr float kChopperNoiseRange = 40.0f; // metres, horizontal
constexpr float kNoiseSpeedMin = 5.0f;      // m/s before acceleration, nitrous and brakes shake

float Seconds(bool worldTime)
{
    return (worldTime ? WorldTimer : RealTimer).GetSeconds();
}

float Clamp(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

bool IsHelicopter(const IVehicle *vehicle)
{
    return vehicle->IsActive() && vehicle->GetVehicleClass() == VehicleClass::CHOPPER;
}

struct SpeedShake
{
    float Amplitude;
    float Frequency;
};

// The speed layer's scales, the later rules winning.
SpeedShake SpeedLayer(const CameraAnchor &car, const bVector4 &e, float speedScale)
{
    // Row 2 of the table (40 m/s) with speedScale 1 starts at amplitude 0.03 and frequency 1.2.
    SpeedShake s = {speedScale * e.x, e.z};
    const float speed = car.mVelMag;
    if (car.mIsDragRace)
        s.Amplitude *= 1.5f;
    if (speed > kNoiseSpeedMin)
    {
        // Forward acceleration of 0 to 20 m/s² maps to k of 0 to 1, and slowing down clamps to 0.
        // At 10 m/s², k is 0.5, so 0.03 and 1.2 become amplitude 0.105 and frequency 0.85.
        const float k = Clamp(bDot(&car.mAccel, car.GetForwardVector()), 0.0f, 20.0f) * 0.05f;
        s.Frequency += (0.5f - s.Frequency) * k;
        s.Amplitude += 0.15f * k;
    }
    // Has no speed condition, so a standing car that over-revs shakes as well.
    if (car.mIsOverRev)
    {
        s.Amplitude += 0.15f;
        s.Frequency *= 0.7f;
    }
    // Assigns instead of adding, so speedScale, the drag race factor and the steps above are
    // dropped. The brake rule below does the same and wins when both are on.
    if (car.mIsNosEngaged && speed > kNoiseSpeedMin)
    {
        s.Amplitude = 0.3f;
        s.Frequency = 2.0f;
    }
    if (car.mIsBrakeEngaged && speed > kNoiseSpeedMin)
    {
        s.Frequency = 5.0f;
        s.Amplitude = 0.3f;
    }
    return s;
}
} // namespace

void CameraMover::HandheldNoise(bMatrix4 *m, float intensity, bool worldTime)
{
    if (intensity <= 0.0f || pCamera == nullptr)
        return;
    pCamera->SetNoiseFrequency1(CameraNoiseHandheldFrequency);
    pCamera->SetNoiseAmplitude1(CameraNoiseHandheldAmplitude * intensity);
    // Layer 2 is not written here, yet ApplyNoise still adds whatever the camera holds in it.
    pCamera->ApplyNoise(m, Seconds(worldTime), 1.0f);
}

void CameraMover::ChopperNoise(bMatrix4 *m, float intensity, bool worldTime)
{
    if (intensity <= 0.0f || pCamera == nullptr)
        return;
    const bVector3 eye = *pCamera->GetPosition();
    for (IVehicle *vehicle : IVehicle::GetList(VEHICLE_AICOPS))
    {
        if (!IsHelicopter(vehicle))
            continue;
        const bVector3 p = SimToWorldSpace(vehicle->GetPosition());
        const float dx = p.x - eye.x;
        const float dy = p.y - eye.y;
        // Height is left out, so a helicopter high overhead counts as close.
        const float d = std::sqrt(dx * dx + dy * dy);
        if (d >= kChopperNoiseRange)
            continue;
        // Every near helicopter shakes once more.
        pCamera->SetNoiseFrequency1(CameraNoiseChopperFrequency);
        // The factor 0.025 is 1 / kChopperNoiseRange and must change with it, so that the shake
        // fades to 0 at the edge: 10 m gives 0.75 of intensity, 40 m gives 0.
        pCamera->SetNoiseAmplitude1(CameraNoiseChopperAmplitude * (intensity * (1.0f - d * 0.025f)));
        // The matrix is turned in place with the same clock and frequencies for each helicopter,
        // so their shakes add up instead of cancelling.
        pCamera->ApplyNoise(m, Seconds(worldTime), 1.0f);
    }
}

void CameraMover::TerrainVelocityNoise(bMatrix4 *m, CameraAnchor *anchor, float speedScale, float terrainScale)
{
    if (anchor == nullptr || pCamera == nullptr)
        return;
    // The count 5 and the limit 80 describe CameraNoiseSpeedData; adding rows there means changing
    // them here.
    const tTable<bVector4> speedTable(CameraNoiseSpeedData, 5, 0.0f, 80.0f);
    bVector4 e;
    speedTable.GetValue(anchor->mVelMag, &e);
    SpeedShake s = SpeedLayer(*anchor, e, speedScale);
    const SimSurface &surface = anchor->mSurface;
    // The surface scales terrain amplitude with its first noise value and terrain frequency with
    // its second; a first value of 0 silences the terrain layer.
    float t = terrainScale * e.y * surface.CAMERA_NOISE(0);
    const float g = e.w * surface.CAMERA_NOISE(1);
    // Applied after SpeedLayer so that its fixed values shrink too: the nitrous amplitude 0.3
    // becomes 0.075. Frequencies are left alone.
    if (!OutsidePOV())
    {
        t *= 0.25f;
        s.Amplitude *= 0.25f;
    }
    pCamera->SetNoiseFrequency1(CameraNoiseSpeedFrequency * s.Frequency);
    pCamera->SetNoiseAmplitude1(CameraNoiseSpeedAmplitude * s.Amplitude);
    pCamera->SetNoiseFrequency2(CameraNoiseTerrainFrequency * g);
    pCamera->SetNoiseAmplitude2(CameraNoiseTerrainAmplitude * t);
    pCamera->ApplyNoise(m, Seconds(true), 1.0f);
}
