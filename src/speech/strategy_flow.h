#pragma once
// Speech::StrategyFlow: the flow in focus for the body of a pursuit (the leader's strategy, backup
// calls and their replies, outcomes, outrun and lost suspect). The sound AI gives it focus once
// the pursuit flow has said its opening. Owned by the sound AI. Main thread only.
#include "speech/pursuit_flow.h"

namespace Speech
{
class StrategyFlow : public SpeechFlow
{
  public:
    enum State
    {
        kTransition = -1,
        kCullCheck = 0,
        kSoloCheck = 1,
        kOutrun = 2,
        kLost = 3,
        kReqBackup = 4,
        kCallToPos = 5,
        kWaiting = 333,
        kTerminal = 999,
        kOutcome = 1000,
    };

    void Update() override;
    bool IsTransitionable() override { return mState == kTransition || mState == kWaiting; }
    void Reset() override;
};
} // namespace Speech
