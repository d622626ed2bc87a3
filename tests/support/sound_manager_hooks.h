#pragma once
// For tests of game code that calls the sound manager: interface sound players that record the
// triggers they are given (install with new; the sound manager deletes its players), and a main
// sound state holding the cut-scene stream object (id 0x40000050) with sound and streaming on,
// so that a button-through shows what it queued, and a cop speech module that counts its
// releases. The hook puts back the manager slot, the cop speech module, the switches and the
// cut-scene globals it found.
#include "audio/jvx_sound.h"
#include "audio/sound_framework.h"
#include "audio/sound_players.h"
#include "audio/sound_switches.h"
#include "speech/speech_manager.h"
#include "speech/speech_module.h"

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

// A cop speech module that counts the releases of its speech and does nothing else.
struct CountingCopSpeech : Speech::Module
{
    void Init(int) override {}
    void LoadBanks() override {}
    int TestSentenceRuleCallback(int, int, int) override { return 0; }
    int SetSentenceRuleCallback(int, int, int) override { return 0; }
    int EventRuleCallback(int) override { return 1; }
    void Update() override {}
    int SampleRequestCallback(SPCHType_SampleRequestData *) override { return 0; }
    char *GetPLXptr() override { return nullptr; }
    unsigned int GetPLXSize() override { return 0; }
    int GetChannel() override { return 0; }
    char *GetEventDat() override { return nullptr; }
    unsigned int GetEventDatSize() override { return 0; }
    bool IsDataLoaded() override { return false; }
    void ReleaseResource() override { ++releases; }
    int releases = 0;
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
        Speech::Manager::m_SpeechModule[Speech::COPSPEECH_MODULE] = &mCop;
    }
    ~NISStreamHook()
    {
        mManager.ExitWorld();
        Speech::Manager::m_SpeechModule[Speech::COPSPEECH_MODULE] = mSavedCop;
        delete &mCop;
        mSound.m_pStateMgr[eMM_MAIN] = mSaved;
        IsSoundEnabled = mSoundOn;
        IsAudioStreamingEnabled = mStreamingOn;
        g_laststartanimid = mLastStart;
        g_bWasLastNISaStart = mWasStart;
    }
    NISStreamHook(const NISStreamHook &) = delete;
    NISStreamHook &operator=(const NISStreamHook &) = delete;

    // Every button-through clears the scheduled speech and releases the cop speech once.
    int ButtonThroughs() const { return mCop.releases - mClears; }
    void Reset()
    {
        mClears = mCop.releases;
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
    Speech::Module *mSavedCop = Speech::Manager::m_SpeechModule[Speech::COPSPEECH_MODULE];
    CountingCopSpeech &mCop = *new ("test: cop speech") CountingCopSpeech;
};
} // namespace testsupport
