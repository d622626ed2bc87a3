#include "audio/jvx_sound.h"

#include "audio/sound_control.h"

JVXSound *g_pJVXSound = nullptr;
int GameFlowSndState[NUM_GAMEFLOW_SND_STATES] = {};

void JVXSound::Update(float realSeconds)
{
    ++mNumUpdates;
    mLastUpdateSeconds = realSeconds;
}

// TODO: the game audio framework loads the requested sound banks here.
void JVXSound::CommitAssets() {}

void JVXSound::ReStartRace(bool countdown)
{
    SetSoundControlState(true, SNDSTATE_STOP_MUSIC, "ReStartRace");
    mRestartCountdown = countdown;
    ++mNumRaceRestarts;
}
