#pragma once
#include "base/utl_com.h"
#include "base/utl_limits.h"
#include "base/utl_listable.h"
#include "sim/sim_param.h"

class UCrc32;
struct HACTIVITY__;

namespace Sim
{
class Attachments;
}

namespace Sim
{

// The activity interface: a long-lived simulation object (managers, game modes, cut-scenes) that
// others attach to. Created by name through its factory; every live activity has a handle (at most
// 40 at once).
class IActivity : public UTL::COM::IUnknown,
                  public UTL::Collections::Instanceable<HACTIVITY__ *, Sim::IActivity, UTL::Limits::kActivities>,
                  public UTL::COM::Factory<Sim::Param, Sim::IActivity, UCrc32>
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit IActivity(UTL::COM::Object *owner)
        : UTL::COM::IUnknown(owner, _IHandle()),
          UTL::Collections::Instanceable<HACTIVITY__ *, Sim::IActivity, UTL::Limits::kActivities>(this)
    {
    }
    ~IActivity() override {}

    virtual void Release() = 0;
    virtual bool Attach(UTL::COM::IUnknown *object) = 0;
    virtual bool Detach(UTL::COM::IUnknown *object) = 0;
    virtual Sim::Attachments *GetAttachments() const = 0;
};

} // namespace Sim
