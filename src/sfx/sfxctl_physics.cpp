#include "sfx/sfxctl_physics.h"

// TODO: the engine and RPM controllers complete this file.
SFXCTL_Physics::SFXCTL_Physics() = default;
SFXCTL_Physics::~SFXCTL_Physics() = default;
void SFXCTL_Physics::SetupSFX(CSTATE_Base *pStateBase)
{
    SFXCTL::SetupSFX(pStateBase);
}
void SFXCTL_Physics::InitSFX() {}
void SFXCTL_Physics::UpdateParams(float) {}
void SFXCTL_Physics::UpdateMixerOutputs() {}
void SFXCTL_Physics::UpdateNIS(float, float) {}
void SFXCTL_Physics::MsgRevEngine(const MAIEngineRev &) {}
void SFXCTL_Physics::MsgRevOff(const MAIEngineRev &) {}
void SFXCTL_Physics::PublishToCarState() {}
int SFXCTL_AIPhysics::GetController(int)
{
    return -1;
}
void SFXCTL_AIPhysics::AttachController(SFXCTL *) {}
void SFXCTL_AIPhysics::InitSFX() {}
void SFXCTL_AIPhysics::UpdateParams(float) {}
