#include "sfx/sfxctl_engine.h"

// TODO: the engine and RPM controllers complete this file.
SFXCTL_Engine::SFXCTL_Engine() = default;
SFXCTL_Engine::~SFXCTL_Engine() = default;
int SFXCTL_Engine::GetController(int)
{
    return -1;
}
void SFXCTL_Engine::AttachController(SFXCTL *) {}
void SFXCTL_Engine::SetupSFX(CSTATE_Base *pStateBase)
{
    SFXCTL::SetupSFX(pStateBase);
}
void SFXCTL_Engine::InitSFX() {}
void SFXCTL_Engine::UpdateParams(float) {}
void SFXCTL_Engine::UpdateRPM(float) {}
void SFXCTL_Engine::UpdateTorque(float) {}
void SFXCTL_Engine::UpdateVolume(float) {}
void SFXCTL_Engine::UpdateRedlining(float) {}
void SFXCTL_Engine::UpdateEngineLFO_FX(float) {}
