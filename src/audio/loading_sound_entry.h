#pragma once
// The game audio framework as the loading chains reach it: the sound manager, the sound banks of
// the front end and the game, the sound connections, pauses and control states.
// Each bank load completes through its callback (at once while sound is off); the unloads wait
// for pending loads on the main thread. DisableSoundUpdate (audio/jvx_sound.h) holds the frame
// update off.
#include "audio/audio_startup.h"
#include "audio/jvx_sound.h"
#include "audio/sound_control.h"

using SorqLoadCallback = void (*)(int param);

void InitializeSoundLoad();
void LoadSorqFrontEnd(SorqLoadCallback callback, int param);
void LoadSorqInGame(SorqLoadCallback callback, int param);
void UnloadSorqFrontEnd();
void UnloadSorqInGame();
void CloseSound();
