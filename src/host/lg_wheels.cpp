/*
 * Keeps a status record and a force record for every port. ReadAll refills the status bytes from
 * the pad layer, and the connection and button queries look only at those bytes, so their answers
 * are as old as the last ReadAll. A force call gets its port's record through Wheel, changes it
 * and hands it on through Apply. Where ReadAll last saw no wheel, Wheel gives null and the call
 * does nothing.
 */
#include "host/lg_wheels.h"

#include "host/pad.h"

#include <cstring>

namespace
{
constexpr u8 kCalibrationSpring = 180;
// GetStatus hands this out for a bad port, so its result can be read without a null test.
const u8 kNoStatus[LGWheels::kStatusSize] = {};

bool ValidPort(int port)
{
    return port >= 0 && port < LGWheels::kNumPorts;
}
} // namespace

void LGWheels::ReadAll()
{
    for (int port = 0; port < kNumPorts; ++port)
    {
        u8 *s = mStatus[port];
        HostWheelState wheel;
        u16 buttons = 0;
        if (!HostPadReadWheel(port, &wheel, &buttons))
        {
            // The zero flags byte makes IsConnected false. Resetting the forces too means that a
            // wheel plugged in later starts with nothing playing and its counters at 0.
            std::memset(s, 0, kStatusSize);
            mForces[port] = LGWheelForces{};
            continue;
        }
        // High byte first: 0x0120 is stored as 0x01, 0x20, and ButtonIsPressed joins them in the
        // same order.
        s[0] = static_cast<u8>(buttons >> 8);
        s[1] = static_cast<u8>(buttons);
        s[2] = static_cast<u8>(kStatusConnected | (wheel.separatePedals ? kStatusSeparatePedals : 0));
        s[3] = static_cast<u8>(wheel.rotation);
        s[4] = wheel.pedal[0];
        s[5] = wheel.pedal[1];
        // Half the pedal difference around 128. With pedals from 0 to 255 the result stays within
        // a byte: 255 and 0 give 128 - 127 = 1, 0 and 255 give 255.
        s[6] = static_cast<u8>(128 + (wheel.pedal[1] - wheel.pedal[0]) / 2);
        s[7] = wheel.paddle[0];
        s[8] = wheel.paddle[1];
        s[9] = 0;
    }
}

bool LGWheels::IsConnected(int port) const
{
    return ValidPort(port) && (mStatus[port][2] & kStatusConnected);
}

bool LGWheels::PedalsConnected(int port) const
{
    return IsConnected(port) && (mStatus[port][2] & kStatusSeparatePedals);
}

// One held bit of mask is enough for true; a mask of 0 gives false.
bool LGWheels::ButtonIsPressed(int port, u16 mask) const
{
    if (!IsConnected(port))
        return false;
    u16 buttons = static_cast<u16>(mStatus[port][0] << 8 | mStatus[port][1]);
    return (buttons & mask) != 0;
}

const u8 *LGWheels::GetStatus(int port) const
{
    // For a good port this points into the live record, so the next ReadAll changes what the
    // caller sees.
    return ValidPort(port) ? mStatus[port] : kNoStatus;
}

bool LGWheels::IsPlaying(int port, int forceType) const
{
    if (!IsConnected(port))
        return false;
    const LGWheelForces &f = mForces[port];
    switch (forceType)
    {
        case LG_TYPE_SPRING:
            return f.springPlaying;
        case LG_TYPE_CONSTANT:
            return f.constantPlaying;
        case LG_TYPE_DAMPER:
            return f.damperPlaying;
        case LG_TYPE_SURFACE_EFFECT:
            return f.surfacePlaying;
        case LG_TYPE_CAR_AIRBORNE:
            return f.airbornePlaying;
        default:
            return false; // a jolt is over as soon as it is played
    }
}

LGWheelForces *LGWheels::Wheel(int port)
{
    return IsConnected(port) ? &mForces[port] : nullptr;
}

void LGWheels::Apply(int port)
{
    // The whole record goes out with every change, so effects set earlier stay in it.
    HostPadWheelForces(port, mForces[port]);
}

void LGWheels::PlaySpringForce(int port, s8 offset, u8 saturation, s16 coefficient)
{
    if (LGWheelForces *f = Wheel(port))
    {
        f->springPlaying = true;
        f->springOffset = offset;
        f->springSaturation = saturation;
        f->springCoefficient = coefficient;
        Apply(port);
    }
}

void LGWheels::StopSpringForce(int port)
{
    if (LGWheelForces *f = Wheel(port))
    {
        // Only the flag is cleared; the last offset, saturation and coefficient stay readable
        // through GetForces.
        f->springPlaying = false;
        Apply(port);
    }
}

void LGWheels::PlayConstantForce(int port, s16 magnitude, u16 direction)
{
    if (LGWheelForces *f = Wheel(port))
    {
        f->constantPlaying = true;
        f->constantMagnitude = magnitude;
        f->constantDirection = direction;
        Apply(port);
    }
}

void LGWheels::StopConstantForce(int port)
{
    if (LGWheelForces *f = Wheel(port))
    {
        f->constantPlaying = false;
        Apply(port);
    }
}

void LGWheels::PlayDamperForce(int port, s16 coefficient)
{
    if (LGWheelForces *f = Wheel(port))
    {
        f->damperPlaying = true;
        f->damperCoefficient = coefficient;
        Apply(port);
    }
}

void LGWheels::StopDamperForce(int port)
{
    if (LGWheelForces *f = Wheel(port))
    {
        f->damperPlaying = false;
        Apply(port);
    }
}

void LGWheels::PlayFrontalCollisionForce(int port, u8 magnitude)
{
    if (LGWheelForces *f = Wheel(port))
    {
        // A jolt has no playing flag, so the rising count is what tells two equal jolts apart.
        ++f->frontalCollisions;
        f->lastFrontalMagnitude = magnitude;
        Apply(port);
    }
}

void LGWheels::PlaySurfaceEffect(int port, int type, u8 magnitude, u16 period)
{
    if (LGWheelForces *f = Wheel(port))
    {
        f->surfacePlaying = true;
        f->surfaceType = type;
        f->surfaceMagnitude = magnitude;
        f->surfacePeriod = period;
        Apply(port);
    }
}

void LGWheels::StopSurfaceEffect(int port)
{
    if (LGWheelForces *f = Wheel(port))
    {
        f->surfacePlaying = false;
        Apply(port);
    }
}

void LGWheels::PlayCarAirborne(int port)
{
    if (LGWheelForces *f = Wheel(port))
    {
        f->airbornePlaying = true;
        Apply(port);
    }
}

void LGWheels::StopCarAirborne(int port)
{
    if (LGWheelForces *f = Wheel(port))
    {
        f->airbornePlaying = false;
        Apply(port);
    }
}

void LGWheels::StopSlipperyRoadEffect(int port)
{
    if (LGWheelForces *f = Wheel(port))
    {
        ++f->slipperyRoadStops;
        Apply(port);
    }
}

void LGWheels::PlayAutoCalibAndSpringForce(int port)
{
    LGWheelForces *f = Wheel(port);
    if (!f)
        return;
    // Counted before the spring is set, so the single Apply in PlaySpringForce carries both
    // changes.
    ++f->calibrations;
    PlaySpringForce(port, 0, kCalibrationSpring, kCalibrationSpring); // hands the forces on
}

// Returns a copy, which later force calls do not alter.
LGWheelForces LGWheels::GetForces(int port) const
{
    return ValidPort(port) ? mForces[port] : LGWheelForces{};
}
