// The work of the car events: control, reports, parts and damage (pursuit: pursuit_events.cpp).
#include "events/event_catalogue.h"

void EAccelerate::ActAtDrain()
{
    // TODO: the car, pursuit, world-object and effect events work does what EAccelerate does at the drain.
}

void EAIEngineRev::ActAtOnce()
{
    // TODO: the car, pursuit, world-object and effect events work does what EAIEngineRev does at once.
}

void EBecomeAiCar::ActAtDrain()
{
    // TODO: the car, pursuit, world-object and effect events work does what EBecomeAiCar does at the drain.
}

void EBecomePlayerCar::ActAtDrain()
{
    // TODO: the car, pursuit, world-object and effect events work does what EBecomePlayerCar does at the drain.
}

void EBecomePursuitCar::ActAtDrain()
{
    // TODO: the car, pursuit, world-object and effect events work does what EBecomePursuitCar does at the drain.
}

void EEnableAIPhysics::ActAtDrain()
{
    // TODO: the car, pursuit, world-object and effect events work does what EEnableAIPhysics does at the drain.
}

void EEnableModeling::ActAtDrain()
{
    // TODO: the car, pursuit, world-object and effect events work does what EEnableModeling does at the drain.
}

void EForceCarStop::ActAtDrain()
{
    // TODO: the car, pursuit, world-object and effect events work does what EForceCarStop does at the drain.
}

void EEndCarStop::ActAtDrain()
{
    // TODO: the car, pursuit, world-object and effect events work does what EEndCarStop does at the drain.
}

void EResetPlayerCar::ActAtDrain()
{
    // TODO: the car, pursuit, world-object and effect events work does what EResetPlayerCar does at the drain.
}

void ESetPlayerCarReset::ActAtDrain()
{
    // TODO: the car, pursuit, world-object and effect events work does what ESetPlayerCarReset does at the drain.
}

void ETuneVehicle::ActAtDrain()
{
    // TODO: the car, pursuit, world-object and effect events work does what ETuneVehicle does at the drain.
}

void EPlayerShift::ActAtDrain()
{
    // TODO: the car, pursuit, world-object and effect events work does what EPlayerShift does at the drain.
}

void EPerfectShift::ActAtDrain()
{
    // TODO: the car, pursuit, world-object and effect events work does what EPerfectShift does at the drain.
}

void EMissShift::ActAtDrain()
{
    // TODO: the car, pursuit, world-object and effect events work does what EMissShift does at the drain.
}

void EPerfectLaunch::ActAtDrain()
{
    // TODO: the car, pursuit, world-object and effect events work does what EPerfectLaunch does at the drain.
}

void EPlayerAirborne::ActAtDrain()
{
    // TODO: the car, pursuit, world-object and effect events work does what EPlayerAirborne does at the drain.
}

void EPlayerTriggeredNOS::ActAtDrain()
{
    // TODO: the car, pursuit, world-object and effect events work does what EPlayerTriggeredNOS does at the drain.
}

void EEngineBlown::ActAtDrain()
{
    // TODO: the car, pursuit, world-object and effect events work does what EEngineBlown does at the drain.
}

void EVehicleDestroyed::ActAtDrain()
{
    // TODO: the car, pursuit, world-object and effect events work does what EVehicleDestroyed does at the drain.
}

void EVehicleReset::ActAtDrain()
{
    // TODO: the car, pursuit, world-object and effect events work does what EVehicleReset does at the drain.
}

void ETireBlown::ActAtDrain()
{
    // TODO: the car, pursuit, world-object and effect events work does what ETireBlown does at the drain.
}

void ETirePunctured::ActAtDrain()
{
    // TODO: the car, pursuit, world-object and effect events work does what ETirePunctured does at the drain.
}

void EJointDetached::ActAtDrain()
{
    // TODO: the car, pursuit, world-object and effect events work does what EJointDetached does at the drain.
}

void EDamageLights::ActAtDrain()
{
    // TODO: the car, pursuit, world-object and effect events work does what EDamageLights does at the drain.
}

void EHidePart::ActAtDrain()
{
    // TODO: the car, pursuit, world-object and effect events work does what EHidePart does at the drain.
}

void EDestroyVehicle::ActAtDrain()
{
    // TODO: the car, pursuit, world-object and effect events work does what EDestroyVehicle does at the drain.
}

void EKillJoint::ActAtDrain()
{
    // TODO: the car, pursuit, world-object and effect events work does what EKillJoint does at the drain.
}
