#pragma once
// The main state's two global controllers, read by the mix maps to duck and mute whole groups of
// sounds. SFXCTL_MasterVol (type 0) turns the player's audio settings into attenuations (Q15: 0
// at full volume, 32767 silenced) and publishes pause, movie, pursuit breaker, jump camera and
// radar static as Q15 words; it posts the pursuit breaker's start and stop. SFXCTL_GameState
// (type 1) mirrors the first fourteen SFX control states. Neither needs other controllers. Made
// and owned by the main state; main thread only.
#include "sfx/sfxctl.h"

struct AudioSettings;

// The output words of the master-volume controller.
enum eCTLOUT_MASTER_VOLUME
{
    eCTLOUT_FE_MUSIC_VOL = 0,
    eCTLOUT_GAME_MUSIC_VOL = 1,
    eCTLOUT_SPEECH_MOVIE_VOL = 2,
    eCTLOUT_SFX_VOL = 3,
    eCTLOUT_TIRE_VOL = 4,
    eCTLOUT_ENGINE_VOL = 5,
    eCTLOUT_PAUSE = 6,
    eCTLOUT_MOVIE_TRIG = 7,
    eCTLOUT_PURSUIT_BREAKER = 8,
    eCTLOUT_JUMPCAM_TRIGGER = 9,
    eCTLOUT_RADAR_INTENSITY = 10,
    eCTLOUT_NUM_MASTER_VOLUME = 11,
};

class SFXCTL_MasterVol : public SFXCTL
{
    SND_DECLARE_TYPE_INFO()
  public:
    static constexpr int kNumVolumeWords = 6; // words 0 to 5, one per setting

    // Clears the game-flow sound states.
    SFXCTL_MasterVol();
    void InitSFX() override {}
    void UpdateParams(float dt) override;

    // The attenuation of a setting (0 … 1) under the master volume: 0 at full, 32767 silenced.
    static int Attenuation(const AudioSettings &s, float setting);

  private:
    void UpdateVolumes();
    void UpdatePursuitBreaker();
};

class SFXCTL_GameState : public SFXCTL
{
    SND_DECLARE_TYPE_INFO()
  public:
    static constexpr int kNumStateWords = 14; // SFX control states 0 to 13

    void UpdateMixerOutputs() override;
};
