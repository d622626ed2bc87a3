#pragma once
// Speech::SpeechFlow: the base of the sound AI's speech flows, small state machines that say a
// scripted exchange of radio lines one step per update. Speech::PursuitFlow: the flow in focus
// when a pursuit begins; it says the opening exchange and then hands focus to the strategy flow.
// Owned by the sound AI. Main thread only.
#include "audio/audio_memory.h"

class JVXCop;

namespace Speech
{
class SpeechFlow : public AudioMemBase
{
  public:
    SpeechFlow() = default;
    ~SpeechFlow() override = default;

    virtual void Update() = 0;
    virtual bool IsTransitionable() = 0;
    // The old state becomes mLastState when s differs.
    virtual void ChangeStateTo(int s);
    virtual int GetState() const { return mState; }
    virtual void Reset();
    virtual bool IsBusy() const { return mBusy != 0; }
    virtual void OnCopAdded(JVXCop *) {}
    virtual void OnCopRemoved(JVXCop *) {}

    int mState = 0;
    int mLastState = -1;
    int mBusy = 0; // steps said in the current state; 0: it has not spoken yet
};

class PursuitFlow : public SpeechFlow
{
  public:
    enum PursuitCause
    {
        k911Reported = 0,
        kCopAssaulted = 1,
        kSpotted = 2,
        kReacquired = 3,
        kScripted = 4,
        kCopAssaultedScripted = 5,
        kUnknown = 6,
        kMAX_CAUSE_OF_PURSUIT = 7,
    };
    enum State
    {
        kTransition = -1,
        kCullCheck = 0,
        kCloseInCheck = 1,
        kPrimaryBranch = 2,
        kSpotterBranch = 3,
        kScriptedBranch = 4,
        kWaitForSpotter = 5,
        kLostWhileSpotWait = 6,
        kPlayerStopped = 7,
        kBailout = 8,
        kChangeTarget = 9,
        kTerminal = 999,
    };

    void Update() override;
    bool IsTransitionable() override { return mState == kTransition; }
    void Reset() override;
    void OnCopRemoved(JVXCop *cop) override;
    // A lost pursuit picked up again re-enters the primary branch (not after a 911 report).
    void Reacquire();
    PursuitCause GetPursuitCause() const { return mCauseofPursuit; }
    void SetPursuitCause(PursuitCause cause) { mCauseofPursuit = cause; }

    PursuitCause mCauseofPursuit = kUnknown;
    JVXCop *mFirstOnScene = nullptr;
    bool mReqRestart = false;
};
} // namespace Speech
