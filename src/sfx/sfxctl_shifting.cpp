#include "sfx/sfxctl_shifting.h"

// TODO: the gear-shift controller completes this file.
SFXCTL_Shifting::SFXCTL_Shifting() = default;
int SFXCTL_Shifting::GetController(int)
{
    return -1;
}
void SFXCTL_Shifting::AttachController(SFXCTL *) {}
void SFXCTL_Shifting::SetupSFX(CSTATE_Base *pStateBase)
{
    SFXCTL::SetupSFX(pStateBase);
}
void SFXCTL_Shifting::InitSFX() {}
void SFXCTL_Shifting::UpdateParams(float) {}
void SFXCTL_Shifting::UpdateMixerOutputs() {}
