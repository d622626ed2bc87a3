#include "input/steering_wheel_device.h"

SteeringWheelDevice::SteeringWheelDevice(int port)
    : UTL::COM::Object(1), ISteeringWheel(this), mDeviceIndex(port), isActivated(true)
{
}

SteeringWheelDevice::~SteeringWheelDevice() {}

// TODO: the steering-wheel work creates the wheel library here and centres connected wheels.
void SteeringWheelDevice::InitWheelSupport() {}

// TODO: the steering-wheel work re-reads every wheel here.
void SteeringWheelDevice::PollWheels() {}

// TODO: the steering-wheel work asks the wheel library.
bool SteeringWheelDevice::WheelConnected(int)
{
    return false;
}

// TODO: the steering-wheel work computes the wheel's forces from the player's car.
void SteeringWheelDevice::UpdateForces(IPlayer *) {}

void SteeringWheelDevice::ReadInput(float *values)
{
    // No wheel: every wheel scalar reads 0.
    for (int i = 0; i < kNumWheelScalars; ++i)
        values[i] = 0.0f;
}

bool SteeringWheelDevice::IsConnected() const
{
    return WheelConnected(mDeviceIndex);
}

ISteeringWheel::SteeringType SteeringWheelDevice::GetSteeringType() const
{
    return IsConnected() ? kWheelSpeedSensitive : kGamePad;
}

// TODO: the steering-wheel work stops this port's forces and plays the centring spring.
void SteeringWheelDevice::StopAllForces() {}

// TODO: the steering-wheel work stops the forces of connected wheels on ports 0 and 1.
void SteeringWheels_StopAllForces() {}
