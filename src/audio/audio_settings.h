#pragma once
// A player's audio options as the profile keeps them: the volumes (0..1) and the output mode.
#include "audio/snd8_wrapper.h"

struct AudioSettings
{
    float MasterVol = 1.0f;
    float SpeechVol = 1.0f;
    float FEMusicVol = 0.8f;
    float IGMusicVol = 0.8f;
    float SoundEffectsVol = 1.0f;
    float EngineVol = 1.0f;
    float CarVol = 1.0f;
    float AmbientVol = 1.0f;
    float SpeedVol = 1.0f;
    // The console's default is applied when the library starts (the wrapper's mode in force).
    eSndAudioMode AudioMode = AUDIO_MODE_STEREO;
    int InteractiveMusicMode = 1;
    int MelvixMode = 1;
    int PlayState = 0;
};
