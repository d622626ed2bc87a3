#pragma once
// The players and special sound objects the sound manager reaches by name: the common and
// front-end interface sound players, the stitched-sample player, the cut-scene rev manager, and
// the cut-scene stream and music objects. Main thread only.
#include "audio/jvx_sound.h"
#include "audio/nis_rev_manager.h"
#include "audio/snd_base.h"
#include "audio/sound_utils.h"
#include "audio/stitch_playback.h"
#include "sfx/carsfx.h"
#include "sfx/sfxobj_nisstream.h"
#include "sfx/sfxobj_wlmelvix.h"

#include <cstdint>

class Camera;
class MMiscSound;
struct bVector3;

// The one-shot interface sounds, played as instances of the sound banks' interface classes (an
// instance record from the PLEXO allocator per sound, released at once unless it may be stopped
// or watched) at the levels the HUD object (SFXObj_FEHUD) takes from the mixer. Nothing plays
// without that object or while sound is off. The sound manager owns both players, routes
// PlayUISoundFX to them and updates them each frame. Main thread only.

// Member data of PlayCommonSample, PlayFrontEndSample and PlayFrontEndSample_RS.
struct PlaySampleData
{
    int32_t id;
    int32_t volume; // Q15
    int32_t pitch;  // 4096 unchanged
    int32_t azimuth;
};
// Member data of FX_Radar.
struct FX_RadarData
{
    int32_t iD;
    int32_t volume;
    int32_t pitch_Offset;
    int32_t intensity;
    int32_t stop;
};
// What Play(void *) is given; the first word is not read.
struct PlaySampleParams
{
    void *instance;
    int32_t id;
    int32_t volume; // Q15 scale of the mixer's level
    int32_t pitch;
    int32_t azimuth;
};

// Debug switch: the common sounds stay silent.
inline bool Debug_Common_FE_OFF = false;

// The common interface sounds (menu navigation, selection, errors, trigger entry) and the radar
// detector's alert, in the front end and in game. Listens for MMiscSound on "Snd" while it lives.
class JVXCommon
{
  public:
    static constexpr int kMaxSampleID = 2000;
    static constexpr int kMaxPitch = 8191;

    JVXCommon();
    virtual ~JVXCommon();
    virtual void Initialize() {}
    virtual void Play(eMenuSoundTriggers trigger);
    virtual void Stop(eMenuSoundTriggers) {}
    // One sound of the record's id, volume scale, pitch and azimuth; -1.
    virtual int Play(void *params);
    // Reclaims a finished radar sound and ends the trigger-entry duck.
    virtual void Update(void *);
    virtual int GetEventPointer(int) { return 0; }
    void AttachSFXOBJ(SFX_Base *psb, int type)
    {
        if (type == SFXOBJ_FEHUD)
            m_pSFXOBJ_FEHUD = psb;
    }
    // Sound id 0 starts the radar alert; the others are not this player's.
    void MsgPlayMiscSound(const MMiscSound &message);

    PlexoInstance<PlaySampleData> *m_pPlayCommonSampleHandle = nullptr; // null between plays
    PlexoInstance<FX_RadarData> *m_pRadar = nullptr;                    // while the radar sound plays
    SFX_Base *m_pSFXOBJ_FEHUD = nullptr;
    Vexil::_h_HHANDLER__ *mMsgMiscSound = nullptr;
};

// The front end's own interface sounds (screen transitions, rap sheet, customisation); exists
// only in the front end. A rap-sheet sound is held until the next one or its Stop.
class RUDAvaziDev
{
  public:
    static constexpr int kMaxSampleID = 2000;
    static constexpr int kMaxRapSheetID = 500;
    // Front-end ids (trigger - 23) of the rap-sheet sounds, of which the move-bar pair is not held.
    static constexpr int kFirstRapSheet = 80;
    static constexpr int kLastRapSheet = 95;
    static constexpr int kRapSheetMoveBarUp = 87;
    static constexpr int kRapSheetMoveBarDown = 88;

    RUDAvaziDev();
    virtual ~RUDAvaziDev();
    virtual void Initialize() {}
    // id: the trigger less UISND_FIRST_FE.
    virtual void Play(eMenuSoundTriggers id);
    virtual void Stop(eMenuSoundTriggers id);
    virtual int Play(void *params);
    virtual void Update(void *) { UpdateDriveOn(); }
    virtual int GetEventPointer(int) { return 0; }
    void AttachSFXOBJ(SFX_Base *psb, int type)
    {
        if (type == SFXOBJ_FEHUD)
            m_pSFXOBJ_FEHUD = psb;
    }
    // The front-end car's driving sounds and the hydraulics have no sounds in this game: these
    // are empty on purpose, and the screens that call them rely on nothing.
    void SetFEDrivingCarState(const bVector3 *, const bVector3 *, const Camera *, int) {}
    void DestroyAllDriveOnSnds() {}
    void UpdateDriveOn() {}

    void *m_hydraulicsControls = nullptr;
    void *m_hydraulicsBounce = nullptr;
    PlexoInstance<PlaySampleData> *m_pPlayFrontEndSampleHandle = nullptr; // null between plays
    PlexoInstance<PlaySampleData> *m_pPlayRapSheet = nullptr;             // the held rap-sheet sound
    void *m_pDriveOnOffSampleHandle = nullptr;
    cInterpLine DriveOnFadeOut[2][3];
    bool IsEnding[2][3] = {};
    int DriveONCarState[2] = {-1, -1};
    SFX_Base *m_pSFXOBJ_FEHUD = nullptr;
};

