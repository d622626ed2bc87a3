#include "sfx/sfxctl_accel.h"

// TODO: the acceleration-transition and hybrid motor controllers complete this file.
int SFXCTL_AccelTrans::GetController(int)
{
    return -1;
}
void SFXCTL_AccelTrans::AttachController(SFXCTL *) {}
void SFXCTL_AccelTrans::SetupSFX(CSTATE_Base *pStateBase)
{
    SFXCTL::SetupSFX(pStateBase);
}
void SFXCTL_AccelTrans::InitSFX() {}
void SFXCTL_AccelTrans::UpdateParams(float) {}
int SFXCTL_HybridMotor::GetController(int)
{
    return -1;
}
void SFXCTL_HybridMotor::AttachController(SFXCTL *) {}
void SFXCTL_HybridMotor::SetupSFX(CSTATE_Base *pStateBase)
{
    SFXCTL::SetupSFX(pStateBase);
}
void SFXCTL_HybridMotor::InitSFX() {}
void SFXCTL_HybridMotor::UpdateParams(float) {}
void SFXCTL_HybridMotor::UpdateMixerOutputs() {}
