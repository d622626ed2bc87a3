#include "render/emitter_group.h"

#include "render/render_startup.h"

EmitterGroup::~EmitterGroup()
{
    if (mCallback != nullptr)
        mCallback(mSubscriber, this);
}

// TODO: the emitter work makes groups from the loaded emitter library (and none while particles
// are switched off); until then no group is made and callers keep an empty slot.
EmitterGroup *EmitterSystem::CreateEmitterGroup(uint32_t, unsigned int)
{
    return nullptr;
}

// TODO: the emitter work updates and draws the groups it holds.
void EmitterSystem::AddEmitterGroup(EmitterGroup *) {}
