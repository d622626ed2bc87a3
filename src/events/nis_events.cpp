// The work of the cut-scene events: car pose, lights and look, world and effects, start and camera.
#include "events/event_catalogue.h"

void ENISCarPitch::ActAtOnce()
{
    // TODO: the in-game cut-scenes work does what ENISCarPitch does at once.
}

void ENISCarRoll::ActAtOnce()
{
    // TODO: the in-game cut-scenes work does what ENISCarRoll does at once.
}

void ENISCarShake::ActAtOnce()
{
    // TODO: the in-game cut-scenes work does what ENISCarShake does at once.
}

void ENISConstraint::ActAtOnce()
{
    // TODO: the in-game cut-scenes work does what ENISConstraint does at once.
}

void ENISSteering::ActAtOnce()
{
    // TODO: the in-game cut-scenes work does what ENISSteering does at once.
}

void ENISBurnout::ActAtOnce()
{
    // TODO: the in-game cut-scenes work does what ENISBurnout does at once.
}

void ENISBrakelock::ActAtOnce()
{
    // TODO: the in-game cut-scenes work does what ENISBrakelock does at once.
}

void ENISNeutralRev::ActAtOnce()
{
    // TODO: the in-game cut-scenes work does what ENISNeutralRev does at once.
}

void ENISNitro::ActAtOnce()
{
    // TODO: the in-game cut-scenes work does what ENISNitro does at once.
}

void ENISDetach::ActAtDrain()
{
    // TODO: the in-game cut-scenes work does what ENISDetach does at the drain.
}

void ENISReattach::ActAtDrain()
{
    // TODO: the in-game cut-scenes work does what ENISReattach does at the drain.
}

void ENISAeroDynamics::ActAtOnce()
{
    // TODO: the in-game cut-scenes work does what ENISAeroDynamics does at once.
}

void ENISCarDamageReset::ActAtOnce()
{
    // TODO: the in-game cut-scenes work does what ENISCarDamageReset does at once.
}

void ENISLights::ActAtOnce()
{
    // TODO: the in-game cut-scenes work does what ENISLights does at once.
}

void ENISCopLights::ActAtOnce()
{
    // TODO: the in-game cut-scenes work does what ENISCopLights does at once.
}

void ENISCopCarDoors::ActAtOnce()
{
    // TODO: the in-game cut-scenes work does what ENISCopCarDoors does at once.
}

void ENISPixelate::ActAtOnce()
{
    // TODO: the in-game cut-scenes work does what ENISPixelate does at once.
}

void ENISScreenFlash::ActAtOnce()
{
    // TODO: the in-game cut-scenes work does what ENISScreenFlash does at once.
}

void ENISVisualLook::ActAtOnce()
{
    // TODO: the in-game cut-scenes work does what ENISVisualLook does at once.
}

void ENISOverlayMessage::ActAtOnce()
{
    // TODO: the in-game cut-scenes work does what ENISOverlayMessage does at once.
}

void ENISRoadNoise::ActAtOnce()
{
    // TODO: the in-game cut-scenes work does what ENISRoadNoise does at once.
}

void ENISWolrdGeometry::ActAtOnce()
{
    // TODO: the in-game cut-scenes work does what ENISWolrdGeometry does at once.
}

void ENISWorldAnimTrigger::ActAtOnce()
{
    // TODO: the in-game cut-scenes work does what ENISWorldAnimTrigger does at once.
}

void ENISHideCharacter::ActAtOnce()
{
    // TODO: the in-game cut-scenes work does what ENISHideCharacter does at once.
}

void ENISFreeze::ActAtOnce()
{
    // TODO: the in-game cut-scenes work does what ENISFreeze does at once.
}

void ENISStopEffects::ActAtOnce()
{
    // TODO: the in-game cut-scenes work does what ENISStopEffects does at once.
}

void ENISNukeSmack::ActAtDrain()
{
    // TODO: the in-game cut-scenes work does what ENISNukeSmack does at the drain.
}

void ENISPlayEffect::ActAtDrain()
{
    // TODO: the in-game cut-scenes work does what ENISPlayEffect does at the drain.
}

void EPlayRaceNIS::ActAtOnce()
{
    // TODO: the in-game cut-scenes work does what EPlayRaceNIS does at once.
}

void EPlayEndNIS::ActAtDrain()
{
    // TODO: the in-game cut-scenes work does what EPlayEndNIS does at the drain.
}

void EPlayRaceMovie::ActAtOnce()
{
    // TODO: the in-game cut-scenes work does what EPlayRaceMovie does at once.
}

void ETriggerMomentNIS::ActAtDrain()
{
    // TODO: the in-game cut-scenes work does what ETriggerMomentNIS does at the drain.
}

void ECinematicMoment::ActAtDrain()
{
    // TODO: the in-game cut-scenes work does what ECinematicMoment does at the drain.
}

void ECameraPhotoFinish::ActAtDrain()
{
    // TODO: the in-game cut-scenes work does what ECameraPhotoFinish does at the drain.
}

void ECameraShake::ActAtDrain()
{
    // TODO: the in-game cut-scenes work does what ECameraShake does at the drain.
}

void EMomentStrm::ActAtDrain()
{
    // TODO: the in-game cut-scenes work does what EMomentStrm does at the drain.
}
