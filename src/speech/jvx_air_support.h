#pragma once
// JVXAirSupport: the police helicopter's radio voice, held by the police-speech activity
// (SoundAI::mHeli) while a helicopter flies. The helicopter AI asks it for its self-strategy
// announcement and its intent to ram. Main thread only.
// TODO: the speech work schedules the phrases through the speech manager; until then the voice
// keeps what it was last asked to say.
#include "speech/speech_interfaces.h"

class JVXAirSupport
{
  public:
    void SelfStrategy(int type)
    {
        mLastSelfStrategy = type;
        ++mSelfStrategyRequests;
    }
    void IntentToRam() { ++mIntentToRamRequests; }

    int mLastSelfStrategy = 0; // a Type_heli_self_strategy_type; 0 before the first
    int mSelfStrategyRequests = 0;
    int mIntentToRamRequests = 0;
};
