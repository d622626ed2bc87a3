#include "speech/speech_observer.h"

#include "police/ipursuit.h"
#include "speech/sound_ai.h"

#include <algorithm>

namespace Speech
{
void Observer::Update()
{
    // TODO: the speech-flow work assesses the player's driving here and hands the queued
    // observations to the cops that saw them; until then they wait in the queue.
}

void Observer::Reset()
{
    ChangeStateTo(-1);
    mBusy = 0;
    mWeather = false;
    mTunnel = false;
}

void Observer::Observe(int observation, int speakerID, float force)
{
    const SoundAI *ai = SoundAI::Get();
    if (ai == nullptr || ai->GetPursuit() == nullptr || ai->GetFocus() == SoundAI::kPursuitFlow ||
        ai->GetFocus() == SoundAI::kTerminal)
        return;
    bool queued = false;
    for (SpeechObservation &o : mObservations)
        if (o.observation == observation)
        {
            o.time = WorldTimer;
            o.speakerID = speakerID;
            o.force = std::max(o.force, force);
            queued = true;
        }
    if (!queued)
        mObservations.push_back({static_cast<SpeechObservations>(observation), WorldTimer, force, speakerID});
    mLastEvent = static_cast<SpeechObservations>(observation);
}

void Observer::NotifyAirborne(float height, float time)
{
    ++mNumAirborne;
    mLastAirHeight = height;
    mLastAirTime = time;
}
} // namespace Speech
