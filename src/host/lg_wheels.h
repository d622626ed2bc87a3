#pragma once
// The steering-wheel library on the host: one object serves the four controller ports. ReadAll
// takes each port's latest pad sample (pad.h); a port reads as a wheel when its pad source reports
// one (the scripted input's "plug wheel", or an SDL2 joystick that is a wheel). Force calls on a
// port with a wheel update that port's force record, which tests and headless runs inspect, and
// hand it to the pad source, which plays it on a force-feedback wheel (wheel_haptics.h); on a
// port without one they do nothing, and a wheel pulled out plays nothing more. Main thread only.
#include "host/os_types.h"

// Effect types of IsPlaying.
enum LGForceType
{
    LG_TYPE_SPRING = 0,
    LG_TYPE_CONSTANT = 1,
    LG_TYPE_DAMPER = 2,
    LG_TYPE_FRONTAL_COLLISION = 4,
    LG_TYPE_SURFACE_EFFECT = 8,
    LG_TYPE_CAR_AIRBORNE = 9,
};

// What a port's wheel is playing, as last set.
struct LGWheelForces
{
    bool springPlaying = false;
    s8 springOffset = 0;
    u8 springSaturation = 0;
    s16 springCoefficient = 0;
    bool constantPlaying = false;
    s16 constantMagnitude = 0;
    u16 constantDirection = 0;
    bool damperPlaying = false;
    s16 damperCoefficient = 0;
    bool surfacePlaying = false;
    int surfaceType = 0;
    u8 surfaceMagnitude = 0;
    u16 surfacePeriod = 0;
    bool airbornePlaying = false;
    u32 slipperyRoadStops = 0; // nothing plays the effect; its stops are counted
    u32 frontalCollisions = 0; // jolts played
    u8 lastFrontalMagnitude = 0;
    u32 calibrations = 0;
};

class LGWheels
{
  public:
    static constexpr int kNumPorts = 4;
    // The status record of a port: bytes 0-1 the button word (big-endian, the pad's button bits),
    // byte 2 flags, byte 3 the signed rotation, bytes 4 and 5 the separate accelerator and brake,
    // byte 6 both pedals on one axis (128 at rest), bytes 7 and 8 the analog paddles, byte 9 0.
    static constexpr int kStatusSize = 10;
    static constexpr u8 kStatusConnected = 0x01;
    static constexpr u8 kStatusSeparatePedals = 0x02;

    LGWheels() = default;

    void ReadAll();
    bool IsConnected(int port) const;
    bool PedalsConnected(int port) const;
    bool ButtonIsPressed(int port, u16 mask) const;
    // The port's status record (zero for a bad port or no wheel).
    const u8 *GetStatus(int port) const;
    bool IsPlaying(int port, int forceType) const;

    void PlaySpringForce(int port, s8 offset, u8 saturation, s16 coefficient);
    void StopSpringForce(int port);
    void PlayConstantForce(int port, s16 magnitude, u16 direction);
    void StopConstantForce(int port);
    void PlayDamperForce(int port, s16 coefficient);
    void StopDamperForce(int port);
    void PlayFrontalCollisionForce(int port, u8 magnitude);
    void PlaySurfaceEffect(int port, int type, u8 magnitude, u16 period);
    void StopSurfaceEffect(int port);
    void PlayCarAirborne(int port);
    void StopCarAirborne(int port);
    void StopSlipperyRoadEffect(int port);
    // Calibrates the wheel (it turns to both stops and back), then centres it with a spring.
    void PlayAutoCalibAndSpringForce(int port);

    // Host only: the force record of a port.
    LGWheelForces GetForces(int port) const;

  private:
    // The port's record when it has a wheel, else null.
    LGWheelForces *Wheel(int port);
    // Hands the port's forces to the pad source, which plays them on a force-feedback wheel.
    void Apply(int port);

    u8 mStatus[kNumPorts][kStatusSize] = {};
    LGWheelForces mForces[kNumPorts];
};
