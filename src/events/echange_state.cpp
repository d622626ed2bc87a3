// The work of EChangeState: the one way scripts and data move an activity to another state.
#include "events/event_catalogue.h"
#include "gameplay/gactivity.h"
#include "gameplay/gmanager.h"

void EChangeState::ActAtDrain()
{
    GManager *manager = GManager::Get();
    if (manager == nullptr)
        return;
    // One collection may be an instance of two templates: only an activity and a state will do.
    GRuntimeInstance *activity = manager->FindInstance(fActivityKey);
    GRuntimeInstance *state = manager->FindInstance(fStateKey);
    if (activity == nullptr || state == nullptr || activity->GetType() != kGameplayObjType_Activity ||
        state->GetType() != kGameplayObjType_State)
        return;
    static_cast<GActivity *>(activity)->EnterState(static_cast<GState *>(state));
}
