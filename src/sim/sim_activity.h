#pragma once
// Sim::Activity: a simulation object that runs a piece of the game without a body in the world
// (game modes, AI and police managers, gameplay). It carries Sim::IActivity (with its instance
// handle, at most 40 live) and IAttachable, owns its attachment list, and is never deleted
// directly: Release puts it into the activities' collector, and the simulation destroys it at the
// start of the next step. Created by name through the activity factory. Main thread only.
#include "base/utl_limits.h"
#include "base/utl_listable.h"
#include "sim/iactivity.h"
#include "sim/iattachable.h"
#include "sim/sim_object.h"

namespace Sim
{
class Attachments;

class Activity : public Sim::Object,
                 public UTL::Collections::GarbageNode<Sim::Activity, UTL::Limits::kActivities>,
                 public IActivity,
                 public IAttachable
{
  public:
    // Room for extraInterfaces besides the ones every activity carries.
    explicit Activity(unsigned int extraInterfaces);
    ~Activity() override;

    // Released once; the activity stays valid until the next collection.
    void Release() override;
    // Detaches everything and drops the list: later attaches fail.
    void DetachAll();

    bool Attach(UTL::COM::IUnknown *object) override;
    bool Detach(UTL::COM::IUnknown *object) override;
    bool IsAttached(const UTL::COM::IUnknown *object) const override;
    void OnAttached(IAttachable *other) override;
    void OnDetached(IAttachable *other) override;
    Sim::Attachments *GetAttachments() const override { return mAttachments; }

  private:
    Sim::Attachments *mAttachments;
};
} // namespace Sim
