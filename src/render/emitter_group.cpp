#include "render/emitter_group.h"

#include "render/render_startup.h"

EmitterGroup::~EmitterGroup()
{
    if (mCallback != nullptr)
        mCallback(mSubscriber, this);
}

// TODO: the emitter work fills the group with the emitters of the loaded library entry (and makes
// none while particles are switched off); until then a group holds only its key and state.
EmitterGroup *EmitterSystem::CreateEmitterGroup(uint32_t key, unsigned int flags)
{
    EmitterGroup *group = new EmitterGroup(key);
    group->SetFlags(flags);
    return group;
}

// TODO: the emitter work updates and draws the groups it holds.
void EmitterSystem::AddEmitterGroup(EmitterGroup *) {}
