#pragma once
// Speech::MusicFlow: the state machine that steers the interactive pursuit music by music events.
// Idle (state -1) until the music starts it. Owned by the sound AI, which updates it every "Speech"
// task. Main thread only.
#include "speech/pursuit_flow.h"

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
        kWaiting = 333,
        kTerminal = 999,
    };

    MusicFlow() { mState = kTransition; }

    void Update() override;
    bool IsTransitionable() override { return false; }
    void Reset() override;
    // A lost pursuit picked up again.
    void Reacquire();
};
} // namespace Speech
