#pragma once
// SteeringWheelDevice: the force-feedback wheel that may sit on a controller port in place of a
// pad, owned by the pad device of that port and living as long as it. It reads the wheel into the
// 16 wheel scalars and, once per simulation task of the local player, sets the wheel's forces from
// the player's car: centring spring, road-feel damper, skid pull, airborne slack, collision jolts
// and surface vibration. All ports share one wheel-library instance, made by InitWheelSupport;
// before it exists no wheel is connected. Without a wheel every call is a no-op and the scalars
// read 0. Main thread only.
#include "input/isteering_wheel.h"

class ISuspension;
class LGWheels;

// WheelSurfaceEffect of a surface: the wave of its vibration.
enum SurfaceEffectType
{
    kSine = 0,
    kSquare = 1,
    kTriangle = 2,
};

class SteeringWheelDevice : public UTL::COM::Object, public ISteeringWheel
{
  public:
    static constexpr int kNumWheelScalars = 16;
    static constexpr int kNumPorts = 4;

    explicit SteeringWheelDevice(int port);
    ~SteeringWheelDevice() override;

    // Once per program: the wheel library, and a centring spring on every wheel already there.
    static void InitWheelSupport();
    static void PollWheels();
    static bool WheelConnected(int port);
    // Every force magnitude is scaled by 0.85.
    static float ScaledForceParam(float x) { return 0.85f * x; }
    // The wheel's rotation as -1..1, gentle near the centre and full at the stops.
    static float ConvertWheelRotation(int port);
    // The shared wheel library, or null before InitWheelSupport.
    static LGWheels *GetWheels() { return mWheels; }

    void UpdateForces(IPlayer *player) override;
    void ReadInput(float *values) override;
    bool IsConnected() const override;
    SteeringType GetSteeringType() const override;
    // Stops this port's effects and leaves the plain centring spring.
    void StopAllForces();

    bool IsActivated() const { return isActivated; }
    void Deactivated() { isActivated = false; }
    bool IsManualTransmission() const { return mManualTransmission; }

  private:
    struct CarState;
    bool ReadCar(IPlayer *player, CarState *car);
    void PlaySpring(const CarState &car, bool dragRace);
    void PlaySkidPull(const CarState &car, bool dragRace);
    void PlayAirborne(const CarState &car);
    void PlayJolt(float speed);
    // In a unit of its own: the surface attributes and the vehicle interface do not share one.
    void PlaySurface(const ISuspension *suspension, float k);

    int mDeviceIndex;
    bool mManualTransmission;
    bool isActivated;

    static LGWheels *mWheels;
    static float mPrevSpeed[kNumPorts];         // m/s, at the port's last force update
    static float mLastCollisionTime[kNumPorts]; // world seconds of the port's last jolt
};

// Stops the forces of the wheels on ports 0 and 1 (front end, pad pause and reset).
void SteeringWheels_StopAllForces();
