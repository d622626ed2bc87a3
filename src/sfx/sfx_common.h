#pragma once
// SFX_Common (type 4 of the main state): the miscellaneous sounds that MMiscSound messages on
// "Snd" ask for: the generic effect (id 1), the camera shot (2) and the pursuit-breaker start (3)
// and end (4) stings, each one PLEXO instance that lives while its sound plays. Every id of the
// output block (0 to 15) also raises its trigger word for one frame. A second camera shot or
// generic effect while one plays is ignored; a second sting replaces the playing one. Lives in
// the main state for as long as the game runs. Main thread only.
#include "sfx/carsfx.h"

namespace Vexil
{
struct _h_HHANDLER__;
}
class MMiscSound;

// Member data of the sound banks' FX_Camera class.
struct FX_CameraData
{
    int32_t iD;
    int32_t volume;
    int32_t width;
    int32_t pitch_Offset;
    int32_t cam_beep;
    int32_t cam_beep_Volume;
    int32_t cam_whine;
    int32_t cam_whine_Volume;
};

// Member data of the sound banks' FX_UVES class.
struct FX_UVESData
{
    int32_t iD;
    int32_t volume;
    int32_t width;
    int32_t pitch_Offset;
    int32_t intensity;
    int32_t stop;
};

class SFX_Common : public SFX_Base
{
    SND_DECLARE_TYPE_INFO()
  public:
    enum eMiscSoundID
    {
        kMiscGenericFX = 1,
        kMiscCameraShot = 2,
        kMiscPursuitBreakStart = 3,
        kMiscPursuitBreakEnd = 4,
    };
    static constexpr int kTriggerWords = 5; // output words 0 to 4, cleared after every update
    // FX_UVES ids of the stings.
    static constexpr int kUvesPursuitBreakStart = 2;
    static constexpr int kUvesPursuitBreakEnd = 1;

    // Registers MsgPlayMiscSound on "Snd"; the destructor removes it and ends every sound.
    SFX_Common();
    ~SFX_Common() override;

    void SetupLoadData() override;
    // Kept empty: the object needs no controller and reads its mixer inputs unmarked.
    void InitSFX() override {}
    // Reclaims the finished sounds, sends the mixer's volumes to the playing ones and clears the
    // trigger words.
    void ProcessUpdate() override;

    void MsgPlayMiscSound(const MMiscSound &msg);

    PlexoInstance<FX_CameraData> *m_pplexoCameraShot = nullptr;
    PlexoInstance<FX_UVESData> *m_pUves = nullptr;              // id 1
    PlexoInstance<FX_UVESData> *m_pPursuitBreakStart = nullptr; // id 3
    PlexoInstance<FX_UVESData> *m_pPursuitBreakEnd = nullptr;   // id 4
    Vexil::_h_HHANDLER__ *mMsgMiscSound = nullptr;

  private:
    // Mixer input n as a volume, 0 to 32767.
    int InputVolume(int n) const;
    void PlaySting(PlexoInstance<FX_UVESData> *&sting, int uvesID);
};
