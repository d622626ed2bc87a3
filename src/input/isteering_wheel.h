#pragma once
#include "base/utl_com.h"

class IPlayer;

// A force-feedback wheel on a controller port: its 16 wheel scalars and its forces, computed once
// per simulation task from the local player's car. Found on the pad device's GetSecondaryDevice().
class ISteeringWheel : public UTL::COM::IUnknown
{
  public:
    enum SteeringType
    {
        kGamePad = 0,
        kWheelSpeedSensitive = 1,
        kWheelSpeedInsensitive = 2,
    };

    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit ISteeringWheel(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}
    ~ISteeringWheel() override {}

    virtual void UpdateForces(IPlayer *player) = 0;
    // Writes the 16 wheel scalars, in the pad device's wheel-scalar order.
    virtual void ReadInput(float *values) = 0;
    virtual bool IsConnected() const = 0;
    virtual SteeringType GetSteeringType() const = 0;
};
