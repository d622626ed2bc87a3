#pragma once
// For tests of game code that calls the sound manager: interface sound players that record the
// triggers they are given (install with new; the sound manager deletes its players), and a main
// sound state holding the cut-scene stream object (id 0x40000050) with sound and streaming on,
// so that a button-through shows what it queued. The hook puts back the manager slot, the
// switches and the cut-scene globals it found.
#include "audio/jvx_sound.h"
#include "audio/sound_framework.h"
#include "audio/sound_players.h"
#include "audio/sound_switches.h"
#include "speech/speech_manager.h"

#include <vector>

namespace testsupport
{
struct RecordingCommonPlayer : JVXCommon
{
    void Play(eMenuSoundTriggers trigger) override { played.push_back(trigger); }
    void Stop(eMenuSoundTriggers trigger) override { stopped.push_back(trigger); }
    std::vector<int> played, stopped;
};

struct RecordingFrontEndPlayer : RUDAvaziDev
{
    void Play(eMenuSoundTriggers trigger) override { played.push_back(trigger); }
    void Stop(eMenuSoundTriggers trigger) override { stopped.push_back(trigger); }
    std::vector<int> played, stopped;
};

class NISStreamHook
{
  public:
    explicit NISStreamHook(JVXSound &sound)
        : mNIS(*new ("test: cut-scene stream") SFXObj_NISStream), mSound(sound), mSaved(sound.m_pStateMgr[eMM_MAIN]),
          mSoundOn(IsSoundEnabled), mStreamingOn(IsAudioStreamingEnabled), mLastStart(g_laststartanimid),
          mWasStart(g_bWasLastNISaStart)
    {
        IsSoundEnabled = 1;
        IsAudioStreamingEnabled = 1;
        mManager.Initialize(eMM_MAIN);
        CSTATE_Base *state = new ("test: main state") CSTATE_Base;
        mManager.AppendState(state);
        // The state owns the object from here on.
        mNIS.objectID = SndID::Make(eMM_MAIN, 0, SFXOBJ_NISPROJ_STRMS);
        state->m_pHeadSFXObj = &mNIS;
        state->m_NumLoadedSFXObj = 1;
        sound.m_pStateMgr[eMM_MAIN] = &mManager;
        mClears = Speech::Manager::mNumPlaybackClears;
    }
    ~NISStreamHook()
    {
        mManager.ExitWorld();
        mSound.m_pStateMgr[eMM_MAIN] = mSaved;
        IsSoundEnabled = mSoundOn;
        IsAudioStreamingEnabled = mStreamingOn;
        g_laststartanimid = mLastStart;
        g_bWasLastNISaStart = mWasStart;
    }
    NISStreamHook(const NISStreamHook &) = delete;
    NISStreamHook &operator=(const NISStreamHook &) = delete;

    // Every button-through clears the scheduled speech once.
    int ButtonThroughs() const { return Speech::Manager::mNumPlaybackClears - mClears; }
    void Reset()
    {
        mClears = Speech::Manager::mNumPlaybackClears;
        mNIS.m_animid = 0;
        SFXObj_NISStream::m_bIsButtonThrough = false;
    }

    SFXObj_NISStream &mNIS;

  private:
    JVXSound &mSound;
    CSTATEMGR_Base *mSaved;
    CSTATEMGR_Main mManager;
    int mSoundOn, mStreamingOn;
    unsigned mLastStart;
    bool mWasStart;
    int mClears = 0;
};
} // namespace testsupport
