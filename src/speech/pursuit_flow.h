#pragma once
// Speech::SpeechFlow: the base of the sound AI's speech flows, small state machines that say a
// scripted exchange of radio lines one step per update. Speech::PursuitFlow: the flow in focus
// when a pursuit begins; it says the opening exchange and then hands focus to the strategy flow.
// Owned by the sound AI. Main thread only.
#include "audio/audio_memory.h"

#include <cstdint>

class JVXCop;
class MNotifySpeechStatus;
namespace Vexil
{
struct _h_HHANDLER__;
}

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

    // Listens for finished lines on "Gameplay".
    PursuitFlow();
    ~PursuitFlow() override;
    PursuitFlow(const PursuitFlow &) = delete;
    PursuitFlow &operator=(const PursuitFlow &) = delete;

    void Update() override;
    bool IsTransitionable() override { return mState == kTransition; }
    void Reset() override;
    void OnCopRemoved(JVXCop *cop) override;
    // A lost pursuit picked up again re-enters the primary branch (not after a 911 report).
    void Reacquire();
    // Asked when a cop is rammed during the opening: true when the attempt to stop must be said
    // again (the flow's step restarts); false once a line about the rammed unit was said.
    bool RequiresRestart();
    PursuitCause GetPursuitCause() const { return mCauseofPursuit; }
    void SetPursuitCause(PursuitCause cause) { mCauseofPursuit = cause; }

    // Message handlers.
    void MessageEventComplete(const MNotifySpeechStatus &message);

    PursuitCause mCauseofPursuit = kUnknown;
    JVXCop *mFirstOnScene = nullptr;
    bool mReqRestart = false;
    bool mAVSUnitRammedSaid = false; // an attempt to stop about a rammed unit was said
    int16_t mSpeaker = 0;            // speaker id of the cop who said the attempt to stop
    Vexil::_h_HHANDLER__ *mMsgNotifyEventCompletion = nullptr;

  private:
    // The states' steps.
    void CullCheck();
    void CloseInCheck();
    void PrimaryBranch();
    void SpotterBranch();
    void ScriptedBranch();
    void SpotterWait();
    void LostWhileSpotterWait();
    void PlayerStopped();
    void Bailout();
    void ChangeTarget();
    void Terminal();
    // A pursuit gone or chasing another target ends the opening; true when it did.
    bool LeftPursuit();
    // A player stopped long enough (unless a cop was assaulted) diverts the opening; true when it did.
    bool StoppedExit();
    // Once the state has spoken and the radio is quiet, moves on to next.
    void FinishTo(int next);
};
} // namespace Speech
