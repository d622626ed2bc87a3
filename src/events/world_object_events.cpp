// The work of the world-object, sequencer, effect, explosion and fragment events (props: prop_events.cpp).
#include "events/event_catalogue.h"

void EHideObject::ActAtDrain()
{
    // TODO: the car, pursuit, world-object and effect events work does what EHideObject does at the drain.
}

void EKillObject::ActAtDrain()
{
    // TODO: the car, pursuit, world-object and effect events work does what EKillObject does at the drain.
}

void EWakeObject::ActAtDrain()
{
    // TODO: the car, pursuit, world-object and effect events work does what EWakeObject does at the drain.
}

void EShockObject::ActAtDrain()
{
    // TODO: the car, pursuit, world-object and effect events work does what EShockObject does at the drain.
}

void EStopObjectEffect::ActAtDrain()
{
    // TODO: the car, pursuit, world-object and effect events work does what EStopObjectEffect does at the drain.
}

void EStopObjectEffects::ActAtDrain()
{
    // TODO: the car, pursuit, world-object and effect events work does what EStopObjectEffects does at the drain.
}

void EProcessStimulus::ActAtDrain()
{
    // TODO: the car, pursuit, world-object and effect events work does what EProcessStimulus does at the drain.
}

void EProcessAreaStimulus::ActAtDrain()
{
    // TODO: the car, pursuit, world-object and effect events work does what EProcessAreaStimulus does at the drain.
}

void EResetSequencer::ActAtDrain()
{
    // TODO: the car, pursuit, world-object and effect events work does what EResetSequencer does at the drain.
}

void EResetSystem::ActAtDrain()
{
    // TODO: the car, pursuit, world-object and effect events work does what EResetSystem does at the drain.
}

void EResetProps::ActAtDrain()
{
    // TODO: the car, pursuit, world-object and effect events work does what EResetProps does at the drain.
}

void EDynamicRegion::ActAtDrain()
{
    // TODO: the car, pursuit, world-object and effect events work does what EDynamicRegion does at the drain.
}

void ELoadLost::ActAtDrain()
{
    // TODO: the car, pursuit, world-object and effect events work does what ELoadLost does at the drain.
}

void EPlayObjectEffect::ActAtDrain()
{
    // TODO: the car, pursuit, world-object and effect events work does what EPlayObjectEffect does at the drain.
}

void ESpawnFragment::ActAtDrain()
{
    // TODO: the car, pursuit, world-object and effect events work does what ESpawnFragment does at the drain.
}
