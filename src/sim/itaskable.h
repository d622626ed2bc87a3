#pragma once
#include "base/utl_com.h"

struct HSIMTASK__;

namespace Sim
{

// Carried by every simulation object: runs the simulation tasks it has added.
class ITaskable : public UTL::COM::IUnknown
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit ITaskable(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}
    ~ITaskable() override {}

    virtual bool OnTask(HSIMTASK__ *task, float dT) = 0;
};

} // namespace Sim
