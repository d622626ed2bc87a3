#pragma once
#include "base/utl_com.h"

namespace Sim
{

// Looked up in the kernel activity every step: returns the speed factor of the simulation.
class ITimeManager : public UTL::COM::IUnknown
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit ITimeManager(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}
    ~ITimeManager() override {}

    virtual float OnManageTime(float scheduleStep, float speed) = 0;
};

} // namespace Sim
