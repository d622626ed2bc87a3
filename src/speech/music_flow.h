#pragma once
// Speech::MusicFlow: the state machine that steers the interactive pursuit music. From the pursuit
// and the player it derives a mood (neutral, lose, win, elude) and an intensity (0..1); it asks the
// music for a mood by a music event on "Event", then waits until the music reports the new part,
// and sends the intensity every update as the control value on "Control". Idle (state -1) until the
// music object's "Init". Owned by the sound AI, which updates it every "Speech" task. Main thread
// only; the music messages arrive synchronously.
#include "main/timer.h"
#include "speech/pursuit_flow.h"

class MNotifyMusicFlow;

// Silences the interactive music flow while set. Nothing in the game sets it yet.
extern bool gXMP_DOWNSTATE;

namespace Speech
{
class MusicFlow : public SpeechFlow
{
  public:
    enum State
    {
        kTransition = -1, // idle
        kNeutral = 0,
        kLose = 1,
        kWin = 2,
        kElude = 3,
        kWaiting = 333, // a mood was asked for; the music has not reported the new part yet
        kTerminal = 999,
    };
    // Control levels of the music.
    enum Intensity
    {
        kLow = 0,
        kMedium = 35,
        kHigh = 127,
    };

    // Listens on "PartUpdate", "Init", "Terminate", "InteractiveDone" and "UserTunes".
    MusicFlow();
    ~MusicFlow() override;
    MusicFlow(const MusicFlow &) = delete;
    MusicFlow &operator=(const MusicFlow &) = delete;

    void Update() override;
    bool IsTransitionable() override { return false; }
    // Asks the music for the mood of state s (its music event, unless that part already plays) and
    // waits in kWaiting for the music's answer; nothing when s is the current state.
    void ChangeStateTo(int s) override;
    // Back to idle with the averages, intensity and restraint cleared.
    void Reset() override;
    // A lost pursuit picked up again.
    void Reacquire();
    // mIntensity moves 1% of the way to target, kept in 0..1.
    void UpdateIntensity(float target);

    // Message handlers.
    void MessageNewPart(const MNotifyMusicFlow &message);
    void MessageInitFlow(const MNotifyMusicFlow &message);
    void MessageTerminate(const MNotifyMusicFlow &message);
    void MessageDone(const MNotifyMusicFlow &message);
    void MessageUserTunes(const MNotifyMusicFlow &message);

    // The state the tests script and read.
    bool mStartDelay = false; // the start-of-piece event is still to be sent
    int mStartEvent = 0;      // the path event the music object started the flow with
    Timer mTimer;             // start of the current state request
    Timer mBoostTimer;        // last intensity boost while winning
    Timer mT_currPiece;       // start of the current piece
    float mElapsed = 0.0f;    // s since mTimer
    float mIntensity = 0.0f;  // 0..1
    float mAvgNumCopsInForm = 0.0f;
    float mAvgNumCopsLOS = 0.0f;
    float mAvgPlayerSpeed = 0.0f; // mph
    float mAvgPursuitDist = 0.0f; // m
    int mCurrentPart = -1;        // the part the music last reported
    bool mRestrained = true;      // intensity capped at 0.5 until the pursuit gets going
    float mTopSpeed = 0.0f;       // mph, the player car's
    float mTimeInPiece = 0.0f;    // s since mT_currPiece
    bool mRequestedSwap = false;
    bool mUserTunes = false; // the player's own music is on
    Vexil::_h_HHANDLER__ *mMsgNewPart = nullptr;
    Vexil::_h_HHANDLER__ *mMsgInitFlow = nullptr;
    Vexil::_h_HHANDLER__ *mMsgTerminate = nullptr;
    Vexil::_h_HHANDLER__ *mMsgDone = nullptr;
    Vexil::_h_HHANDLER__ *mMsgUserTunes = nullptr;

  private:
    // The states' steps.
    void Waiting();
    void Neutral();
    void Lose();
    void Win();
    void Elude();
    void Terminal();
    // The smoothed pursuit measures of Update.
    void UpdateAverages();
    // Asks for state s and sets the intensity the new mood starts at.
    void RequestMood(int s, float intensity);
    // Moves the intensity toward level once for a recent crash and once for a recent hit on a cop.
    void UpdateForRecentHits(float level);
};
} // namespace Speech
