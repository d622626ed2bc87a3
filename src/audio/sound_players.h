#pragma once
// The players and special sound objects the sound manager reaches by name: the common and
// front-end interface sound players, the stitched-sample player, the cut-scene rev manager, and
// the cut-scene stream, music and reverb objects. Main thread only.
#include "audio/jvx_sound.h"
#include "audio/nis_rev_manager.h"
#include "audio/snd_base.h"
#include "audio/stitch_playback.h"

// The common interface sounds (menus, HUD), in the front end and in game.
// TODO: the front-end and common sounds complete this (the samples played through the sound
// interface classes at the HUD object's levels, the radar alert, the misc-sound messages);
// until then a player keeps the HUD object it is given and plays nothing.
class JVXCommon
{
  public:
    virtual ~JVXCommon() = default;
    virtual void Initialize() {}
    virtual void Play(eMenuSoundTriggers) {}
    virtual void Stop(eMenuSoundTriggers) {}
    virtual void Play(void *) {}
    virtual void Update(void *) {}
    virtual int GetEventPointer(int) { return 0; }
    void AttachSFXOBJ(SFX_Base *psb, int type)
    {
        if (type == SFXOBJ_FEHUD)
            m_pSFXOBJ_FEHUD = psb;
    }
    SFX_Base *m_pSFXOBJ_FEHUD = nullptr;
};

// The front-end-only interface sounds.
// TODO: the front-end and common sounds complete this (screen transitions, rap sheet,
// customisation, drive-on sounds).
class RUDAvaziDev
{
  public:
    virtual ~RUDAvaziDev() = default;
    virtual void Initialize() {}
    virtual void Play(eMenuSoundTriggers) {}
    virtual void Stop(eMenuSoundTriggers) {}
    virtual void Play(void *) {}
    virtual void Update(void *) {}
    virtual int GetEventPointer(int) { return 0; }
    void AttachSFXOBJ(SFX_Base *psb, int type)
    {
        if (type == SFXOBJ_FEHUD)
            m_pSFXOBJ_FEHUD = psb;
    }
    // TODO: the front-end sounds release the drive-on sounds (nothing in this build either).
    void DestroyAllDriveOnSnds() {}
    SFX_Base *m_pSFXOBJ_FEHUD = nullptr;
};

// The cut-scene stream object (index 5 of the main state).
// TODO: the cut-scene stream object completes this (the stream selection through the registry,
// the cut-scene speech module's queue, the control states and the clock callback); until then
// a queue request keeps what it was asked for.
class SFXObj_NISStream : public SFX_Base
{
    SND_DECLARE_TYPE_INFO()
  public:
    static constexpr int kObjectID = 0x40000050;
    void QueueNISStream(unsigned anim, int track, void (*cb)(unsigned, int), bool buttonThrough)
    {
        m_mselapsedtimecb = cb;
        m_mstimeelapsed = 0;
        m_animid = anim;
        (void)track;
        m_bIsButtonThrough = buttonThrough;
    }
    void StartNIS() {}
    void NISActivityDone() {}
    void Stop() { m_bNISAnimationReady = false; }

    bool m_bNISAnimationReady = false;
    unsigned m_animid = 0;
    void (*m_mselapsedtimecb)(unsigned, int) = nullptr;
    static inline bool m_bNISAudioStreamReady = false;
    static inline bool m_bIsButtonThrough = false;
    static inline int m_mstimeelapsed = -1;
};
// The last start or blacklist cut-scene queued, and whether the last one queued was one.
inline unsigned g_laststartanimid = 0;
inline bool g_bWasLastNISaStart = false;

// The interactive music objects (index 1 of the music state; index 0, the plain one, has a record
// but is never registered).
// TODO: the interactive music object completes this (the music paths, the race restart).
class SFXObj_Wayloom : public SFX_Base
{
    SND_DECLARE_TYPE_INFO()
};
class SFXObj_WLMelvix : public SFXObj_Wayloom
{
    SND_DECLARE_TYPE_INFO()
  public:
    static constexpr int kObjectID = 0x40010010;
    void RestartRace() {}
    unsigned m_Flags = 0; // bit 0: countdown started; bit 1: two-player mix
};

// The reverb object's edited presets.
// TODO: the reverb object completes this (the presets read through the bank loader, which owns
// their memory).
class SFXObj_Reverb : public SFX_Base
{
    SND_DECLARE_TYPE_INFO()
  public:
    static constexpr int kNumPresets = 12;
    static inline void *m_pFXEditPatch[kNumPresets] = {};
};
