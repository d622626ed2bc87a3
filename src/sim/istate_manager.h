#pragma once
#include "base/utl_com.h"

namespace Sim
{
// The simulation's state; there is no value 2.
enum State
{
    STATE_NONE = 0,
    STATE_INITIALIZING = 1,
    STATE_ACTIVE = 3,
    STATE_IDLE = 4,
};
} // namespace Sim

namespace Sim
{

// Looked up in the kernel activity every step: decides the simulation's state.
class IStateManager : public UTL::COM::IUnknown
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit IStateManager(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}
    ~IStateManager() override {}

    virtual Sim::State OnManageState(Sim::State current) = 0;
    virtual bool ShouldPauseInput() = 0;
};

} // namespace Sim
