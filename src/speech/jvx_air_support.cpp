/*
 * Gives the helicopter its own radio lines on top of the cop voice. Each speech method fills a
 * payload and schedules it with this voice as the actor. The update runs the cop update first,
 * then looks at the fuel and may announce the intent to bail. That announcement and the bail-out
 * itself take their reason from one shared function, which reads the health kept by the cop update
 * and the weather known to the observer.
 */
#include "speech/jvx_air_support.h"

#include "police/iai_helicopter.h"
#include "sim/isimable.h"
#include "speech/misc_speech.h"
#include "speech/sound_ai.h"
#include "speech/speech_manager.h"
#include "speech/speech_observer.h"

// One NAME yields the payload struct, the event id and the handle, so the three cannot be mixed
// up. It fits payloads that need nothing but the speaker id, and it uses this, so it works in
// member functions of a voice.
#define HELI_SCHEDULE_SPEAKER(NAME)                                                                                    \
    do                                                                                                                 \
    {                                                                                                                  \
        Plexo::NAME##Struct data{mSpeakerID};                                                                          \
        JVX_SCHEDULE(NAME, data);                                                                                      \
    } while (0)

namespace
{
// Below this much flight time (s) the helicopter says it has to leave.
constexpr float kFuelTimeForBail = 8.0f;
} // namespace

JVXAirSupport::JVXAirSupport(int speakerID, HSIMABLE__ *handle, int callsign, int unitNumber)
    : JVXCop(speakerID, handle, callsign, unitNumber)
{
}

// The cop destructor detaches the voice from the queued speech.
JVXAirSupport::~JVXAirSupport() = default;

void JVXAirSupport::Update()
{
    // Has to run first: it can clear the handle and the activity that the tests below read.
    JVXCop::Update();
    const SoundAI *ai = SoundAI::Get();
    if (ai == nullptr || ai->GetFocus() == SoundAI::kPursuitFlow || !IsActive())
        return;
    ISimable *simable = mHandle != nullptr ? ISimable::FindInstance(mHandle) : nullptr;
    IAIHelicopter *heli = nullptr;
    // The limit itself is excluded: 7.9 s speaks, 8.0 s does not. The line is scheduled again on
    // each update that passes these tests.
    if (simable != nullptr && simable->QueryInterface(&heli) && heli->GetFuelTimeRemaining() < kFuelTimeForBail)
        IntentToBail();
}

Type_heli_bailout_type JVXAirSupport::GetCauseOfBailout() const
{
    // Full health is 1, so even slight damage such as 0.99 comes before weather and fuel.
    if (mHealth < 1.0f)
        return Type_heli_bailout_type_damage_sustained;
    const SoundAI *ai = SoundAI::Get();
    const Speech::Observer *observer = ai != nullptr ? ai->GetObserver() : nullptr;
    if (observer != nullptr && observer->WeatherExists())
        return Type_heli_bailout_type_flight_conditions;
    // Also the answer when there is no sound AI or no observer to ask about the weather.
    return Type_heli_bailout_type_fuel_low;
}

// Replaces the cop version completely: no test of the pursuit state and no random choice, the
// number goes into the payload unchanged.
void JVXAirSupport::SelfStrategy(int type)
{
    Plexo::HeliSpecific_HeliSelfStrategyStruct data{};
    data.speaker_id = mSpeakerID;
    data.heli_self_strategy_type = static_cast<Type_heli_self_strategy_type>(type);
    JVX_SCHEDULE(HeliSpecific_HeliSelfStrategy, data);
}

void JVXAirSupport::JoinRB()
{
    SelfStrategy(heli_roadblock);
}

void JVXAirSupport::LostVisual()
{
    const SoundAI *ai = SoundAI::Get();
    const Speech::Observer *observer = ai != nullptr ? ai->GetObserver() : nullptr;
    Plexo::HeliSpecific_HeliLostVisualStruct data{};
    data.speaker_id = mSpeakerID;
    // Without an observer the tunnel cannot be known, so the generic word is used.
    data.heli_lost_visual = observer != nullptr && observer->PlayerInTunnel() ? Type_heli_lost_visual_In_tunnel
                                                                              : Type_heli_lost_visual_Generic;
    JVX_SCHEDULE(HeliSpecific_HeliLostVisual, data);
}

void JVXAirSupport::IntentToBail()
{
    Plexo::HeliSpecific_HeliIntentToBailStruct data{};
    data.speaker_id = mSpeakerID;
    data.heli_bailout_type = GetCauseOfBailout();
    JVX_SCHEDULE(HeliSpecific_HeliIntentToBail, data);
}

// Does not pass through the cop's SayBailout, so the minimum pursuit duration for bail-out lines
// does not hold back this one.
void JVXAirSupport::Bailout()
{
    Plexo::HeliSpecific_HeliBailoutStruct data{};
    data.speaker_id = mSpeakerID;
    data.heli_bailout_type = GetCauseOfBailout();
    JVX_SCHEDULE(HeliSpecific_HeliBailout, data);
}

void JVXAirSupport::Swarming()
{
    HELI_SCHEDULE_SPEAKER(HeliSpecific_HeliSwarming);
}

void JVXAirSupport::Spotter()
{
    HELI_SCHEDULE_SPEAKER(HeliSpecific_HeliSpotter);
}

void JVXAirSupport::Quadrant()
{
    HELI_SCHEDULE_SPEAKER(HeliSpecific_HeliQuadrent);
}

void JVXAirSupport::QuadrantMoving()
{
    HELI_SCHEDULE_SPEAKER(HeliSpecific_HeliQuadrentMoving);
}

void JVXAirSupport::HazardAlert(Type_heli_hazard_alert_type type)
{
    Plexo::HeliSpecific_HeliHazardAlertStruct data{};
    data.speaker_id = mSpeakerID;
    data.heli_hazard_alert_type = type;
    JVX_SCHEDULE(HeliSpecific_HeliHazardAlert, data);
}

void JVXAirSupport::BullhornArrest()
{
    if (!MiscSpeech::IsVehicleTypeOK())
        return;
    HELI_SCHEDULE_SPEAKER(HeliSpecific_HeliBullhornArrest);
}
