#pragma once
// JVXAirSupport: the police helicopter's radio voice, held by the police-speech activity
// (SoundAI::mHeli) while a helicopter flies. The helicopter AI asks it for its self-strategy
// announcement and its intent to ram. Main thread only.
// TODO: the speech work schedules the phrases through the speech manager; until then the voice
// keeps what it was last asked to say.

// What the helicopter announces it is about to do.
enum Type_heli_self_strategy_type : int
{
    offset_folloe = 1,
    heli_roadblock = 2,
    ram = 4,
    smokescreen = 8,
    rolling_spikes = 16,
};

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
