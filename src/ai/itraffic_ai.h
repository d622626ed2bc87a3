/*
 * Lets a caller holding any object query for a traffic driver and start it at a given speed.
 */
#pragma once
#include "base/utl_com.h"

// The AI of a traffic car.
class ITrafficAI : public UTL::COM::IUnknown
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit ITrafficAI(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}
    ~ITrafficAI() override {}

    virtual void StartDriving(float speed) = 0;
};
