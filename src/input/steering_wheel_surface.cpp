#include "host/lg_wheels.h"
#include "input/steering_wheel_device.h"
#include "sim/sim_surface.h"
#include "vehicle/isuspension.h"

namespace
{
// The library's effect type of a surface's wave; a wave the data does not name reads as a sine.
int SurfaceEffectOf(int wave)
{
    switch (wave)
    {
        case kSquare:
            return 3;
        case kTriangle:
            return 4;
        default:
            return 2;
    }
}
} // namespace

// The road surface under the front wheels vibrates the wheel, more with speed (k 0 to 1).
void SteeringWheelDevice::PlaySurface(const ISuspension *suspension, float k)
{
    const SimSurface &s0 = suspension->IsWheelOnGround(0) ? suspension->GetWheelRoadSurface(0) : SimSurface::kNull;
    const SimSurface &s1 = suspension->IsWheelOnGround(1) ? suspension->GetWheelRoadSurface(1) : SimSurface::kNull;
    int type = SurfaceEffectOf(s0.WheelSurfaceEffect());
    u16 period = static_cast<u16>((s0.WheelEffectFrequency() + s1.WheelEffectFrequency()) / 2);
    float intensity = (s0.WheelEffectIntensity() + s1.WheelEffectIntensity()) * 0.5f;
    u8 magnitude = static_cast<u8>(static_cast<int>(ScaledForceParam(intensity) * k));
    mWheels->PlaySurfaceEffect(mDeviceIndex, type, magnitude, period);
}
