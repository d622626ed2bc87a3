#include "audio/sound_control.h"

#include <cstdint>

JVXSound *g_pJVXSound = nullptr;
int GameFlowSndState[NUM_GAMEFLOW_SND_STATES] = {};

namespace
{
// A reason or state number (-1 to 31) as a bit of a 33-bit set.
uint64_t Bit(int value)
{
    return value >= -1 && value < 32 ? uint64_t(1) << (value + 1) : 0;
}

uint64_t gPauseReasons = 0;
uint64_t gControlStates = 0;

void Set(uint64_t *bits, int value, bool on)
{
    *bits = on ? (*bits | Bit(value)) : (*bits & ~Bit(value));
}
} // namespace

void SoundPause(bool pause, eSNDPAUSE_REASON reason)
{
    Set(&gPauseReasons, reason, pause);
}

bool IsSoundPaused(eSNDPAUSE_REASON reason)
{
    return (gPauseReasons & Bit(reason)) != 0;
}

void SetSoundControlState(bool on, eSNDCTLSTATE state, const char *)
{
    Set(&gControlStates, state, on);
}

bool IsSoundControlStateOn(eSNDCTLSTATE state)
{
    return (gControlStates & Bit(state)) != 0;
}

void JVXSound::Update(float) {}
// TODO: the game audio framework loads the requested sound banks here.
void JVXSound::CommitAssets() {}

void FESoundControl(bool, const char *) {}
