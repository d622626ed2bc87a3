// The work of EChangeState: the one way scripts and data move an activity to another state.
#include "events/event_catalogue.h"

void EChangeState::ActAtDrain()
{
    // TODO: the activities, states and message handlers work finds the activity of fActivityKey
    // and its state of fStateKey and enters it; an unknown key does nothing.
}
