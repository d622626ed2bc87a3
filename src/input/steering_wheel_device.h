#pragma once
// SteeringWheelDevice: the force-feedback wheel that may sit on a controller port in place of a
// pad, owned by the pad device of that port and living as long as it.
// TODO: the steering-wheel work completes this over the wheel library (reading the wheel, its
// forces, calibration); until then no wheel is ever connected, its scalars read 0 and every force
// call does nothing.
#include "input/isteering_wheel.h"

class SteeringWheelDevice : public UTL::COM::Object, public ISteeringWheel
{
  public:
    static constexpr int kNumWheelScalars = 16;

    explicit SteeringWheelDevice(int port);
    ~SteeringWheelDevice() override;

    static void InitWheelSupport();
    static void PollWheels();
    static bool WheelConnected(int port);

    void UpdateForces(IPlayer *player) override;
    void ReadInput(float *values) override;
    bool IsConnected() const override;
    SteeringType GetSteeringType() const override;
    void StopAllForces();

    bool IsActivated() const { return isActivated; }
    void Deactivated() { isActivated = false; }

  private:
    int mDeviceIndex;
    bool isActivated;
};

// Stops the forces of the wheels on ports 0 and 1 (front end, pad pause and reset).
void SteeringWheels_StopAllForces();
