#pragma once
// The small sound objects of the main state that connect other parts of the audio to the mixer:
// SFXObj_Speech gives the game-speech module its mixer presence (whether speech or a cell call
// plays) and the 3-D position of the speaking cop, following one cop car at a time while the
// module flags a positioned line; SFXObj_FEHUD publishes the game-flow sound state words for the
// front-end and common sound players; SFXObj_Ambience only occupies its mixer slot (ambience
// playback is the mix maps' and the music's business). Each lives as long as its state and
// registers itself with the sound manager while it lives. Main thread only.
#include "base/bvector.h"
#include "sfx/carsfx.h"

class JVX_CarState;
class SFXCTL_3DObjPos;

class SFXObj_Ambience : public CARSFX
{
    SND_DECLARE_TYPE_INFO()
  public:
    // Registers as kind 2, which the sound manager hands to nobody.
    void InitSFX() override;
};

class SFXObj_Speech : public CARSFX
{
    SND_DECLARE_TYPE_INFO()
  public:
    // The output words; word 2 is written by the game-speech module, 32767 while its line pans.
    enum
    {
        eTRG_SPEECH_PLAYING = 0,
        eTRG_SPEECH_PANNING = 2,
        eTRG_CELL_CALL = 4,
    };

    ~SFXObj_Speech() override;
    int GetController(int n) override;
    void AttachController(SFXCTL *c) override;
    // Connects the mixer, points the position controller at fPosition and registers as the
    // speech object of the game-speech module.
    void InitSFX() override;
    void UpdateParams(float dt) override;

    SFXCTL_3DObjPos *m_pActorPos = nullptr;
    bVector3 fPosition = {0.0f, 0.0f, 0.0f}; // render axes: where the speaking cop is
    bool bFresh = false;                     // a cop car is being followed
    JVX_CarState *m_pClosestCar = nullptr;   // only compared and read while still the closest

  private:
    void FollowClosestCop();
};

class SFXObj_FEHUD : public CARSFX
{
    SND_DECLARE_TYPE_INFO()
  public:
    ~SFXObj_FEHUD() override;
    // Registers as the HUD object of the front-end and common sound players.
    void InitSFX() override;
    // Output words 0 to 14: a copy of GameFlowSndState.
    void UpdateMixerOutputs() override;
};
