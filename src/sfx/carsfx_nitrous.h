#pragma once
// CARSFX_Nitrous: the player car's nitrous. A hiss (FX_NITROUS) starts when the engine reports
// nitrous engaged and is asked to stop when it disengages; a purge burst (FX_PURGE) plays when the
// car state raises its empty-bottle flag, which this object consumes. A pitch boost rises over
// 400 ms while engaged and falls over 1 s after. Two output words (nitrous on, purge on) trigger
// the mix map, held at 0 during a cut-scene. Only the player-car manager's objects react. Made
// with its car state. Main thread only.
#include "audio/sound_utils.h"
#include "sfx/carsfx.h"

class SFXCTL_3DCarPos;
class SFXCTL_Shifting;

// Member data of the sound banks' FX_NITROUS class.
struct FX_NITROUSData
{
    int32_t nIT_ID;
    int32_t nIT_volume;
    int32_t nIT_azimuth;
    int32_t nIT_STOP; // 1 asks the sound to stop
    int32_t pitch;    // 4096 unchanged
    int32_t filter_Effects_LoPass;
    int32_t filter_Effects_HiPass;
    int32_t filter_Effects_Dry_FX;
    int32_t filter_Effects_Wet_FX;
};

// Member data of the sound banks' FX_PURGE class.
struct FX_PURGEData
{
    int32_t pURGE_volume;
    int32_t pURGE_azimuth;
    int32_t pURGE_STOP;
    int32_t pURGE_pitch;
    int32_t filter_Effects_LoPass;
    int32_t filter_Effects_HiPass;
    int32_t filter_Effects_Dry_FX;
    int32_t filter_Effects_Wet_FX;
};

// The mixer inputs of the nitrous.
enum eVOL_NITROUS
{
    eAZI_NITROUS_AZ = 0,    // DMX_AZIM
    eVOL_NITROUS_MAIN = 1,  // DMX_VOL
    eVOL_NITROUS_PURGE = 2, // DMX_VOL
    ePCH_NITROUS_PCH = 3,   // DMX_PITCH
    eFLT_NITROUS_FLTR = 4,  // DMX_FREQ
};

enum eSFX_NITROUS
{
    SFX_NITROUS_NONE = 0,
    SFX_NITROUS_ON = 1,
};

class CARSFX_Nitrous : public CARSFX
{
    SND_DECLARE_TYPE_INFO()
  public:
    static constexpr int kNitrousOnWord = 1; // output words, 32767 or 0
    static constexpr int kPurgeOnWord = 2;
    static constexpr int kBoostRiseMs = 400;
    static constexpr int kBoostFallMs = 1000;

    ~CARSFX_Nitrous() override;

    int GetController(int i) override;
    void AttachController(SFXCTL *c) override;
    void SetupSFX(CSTATE_Base *pStateBase) override;
    void SetupLoadData() override;
    void InitSFX() override;
    void Destroy() override;
    void UpdateParams(float dt) override;
    void ProcessUpdate() override;

    void Play(int id, int, int);
    void Stop();
    void PlayPurge();
    // 0.0 to 1.0.
    float GetNOSPitchBoost() const { return m_NitrousPitchBoost.CurValue; }

    PlexoInstance<FX_NITROUSData> *m_NitrousControl = nullptr;
    PlexoInstance<FX_PURGEData> *m_NitrousPurge = nullptr;
    eSFX_NITROUS eNitrousState = SFX_NITROUS_NONE;
    SFXCTL_3DCarPos *m_p3DCarPosCtl = nullptr;
    SFXCTL_Shifting *m_pShiftCtl = nullptr;
    cInterpLine m_NitrousPitchBoost;

  private:
    // 32767 outside cut-scenes, 0 while one runs.
    static int TriggerLevel();
    void UpdateHiss();
    void UpdatePurge();
};
