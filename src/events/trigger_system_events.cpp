// The work of the trigger, event-list, scheduling, simulation and system events.
#include "events/event_catalogue.h"

void EDisableTrigger::ActAtDrain()
{
    // TODO: the gameplay triggers, event-list and system events work does what EDisableTrigger does at the drain.
}

void EEnableTrigger::ActAtDrain()
{
    // TODO: the gameplay triggers, event-list and system events work does what EEnableTrigger does at the drain.
}

void EEnableCollisionElement::ActAtDrain()
{
    // TODO: the gameplay triggers, event-list and system events work does what EEnableCollisionElement does at the drain.
}

void EFireEventList::ActAtOnce()
{
    // TODO: the gameplay triggers, event-list and system events work does what EFireEventList does at once.
}

void EFireEventList::ActAtDrain()
{
    // TODO: the gameplay triggers, event-list and system events work does what EFireEventList does at the drain.
}

void ERandomEventList::ActAtDrain()
{
    // TODO: the gameplay triggers, event-list and system events work does what ERandomEventList does at the drain.
}

void EFireRandomTrigger::ActAtDrain()
{
    // TODO: the gameplay triggers, event-list and system events work does what EFireRandomTrigger does at the drain.
}

void EFireTriggerSpeedCondition::ActAtDrain()
{
    // TODO: the gameplay triggers, event-list and system events work does what EFireTriggerSpeedCondition does at the drain.
}

void EGTriggerInternal::ActAtOnce()
{
    // TODO: the gameplay triggers, event-list and system events work does what EGTriggerInternal does at once.
}

void EEnterEngagableTrigger::ActAtDrain()
{
    // TODO: the gameplay triggers, event-list and system events work does what EEnterEngagableTrigger does at the drain.
}

void EExitEngagableTrigger::ActAtDrain()
{
    // TODO: the gameplay triggers, event-list and system events work does what EExitEngagableTrigger does at the drain.
}

void ESimulate::ActAtDrain()
{
    // TODO: the gameplay triggers, event-list and system events work does what ESimulate does at the drain.
}

void EScheduleEvent::ActAtDrain()
{
    // TODO: the gameplay triggers, event-list and system events work does what EScheduleEvent does at the drain.
}

void EScheduleEventUpdate::ActAtDrain()
{
    // TODO: the gameplay triggers, event-list and system events work does what EScheduleEventUpdate does at the drain.
}

void ECommitAudioAssets::ActAtDrain()
{
    // TODO: the gameplay triggers, event-list and system events work does what ECommitAudioAssets does at the drain.
}

void ECommitRenderAssets::ActAtDrain()
{
    // TODO: the gameplay triggers, event-list and system events work does what ECommitRenderAssets does at the drain.
}

void EAudioWorldTest::ActAtDrain()
{
    // TODO: the gameplay triggers, event-list and system events work does what EAudioWorldTest does at the drain.
}
