#include "sim/sim_activity.h"

#include "sim/sim_attachments.h"

namespace Sim
{
Activity::Activity(unsigned int extraInterfaces)
    : Sim::Object(extraInterfaces + 2), UTL::Collections::GarbageNode<Sim::Activity, UTL::Limits::kActivities>(this),
      IActivity(this), IAttachable(this), mAttachments(nullptr)
{
    mAttachments = new Sim::Attachments(this);
}

Activity::~Activity()
{
    // The list is destroyed while this activity still carries IAttachable, so that each attached
    // object is detached from it and hears of it.
    DetachAll();
}

void Activity::Release()
{
    ReleaseGC();
}

void Activity::DetachAll()
{
    if (mAttachments == nullptr)
        return;
    delete mAttachments;
    mAttachments = nullptr;
}

bool Activity::Attach(UTL::COM::IUnknown *object)
{
    return mAttachments != nullptr && mAttachments->Attach(object);
}

bool Activity::Detach(UTL::COM::IUnknown *object)
{
    return mAttachments != nullptr && mAttachments->Detach(object);
}

bool Activity::IsAttached(const UTL::COM::IUnknown *object) const
{
    return mAttachments != nullptr && mAttachments->IsAttached(object);
}

void Activity::OnAttached(IAttachable *) {}

void Activity::OnDetached(IAttachable *) {}
} // namespace Sim
