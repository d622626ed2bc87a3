/*
 * Turns what happens around the player's car during a pursuit into lines for the cop voices.
 * Update reaches Process through CullCheck while the sound AI's pursuit state is kActive; Process
 * hands out the collisions stored by Observe, then runs the Assess methods, which judge the car's
 * motion over several passes and ask a JVXCop to speak. What is under way between passes lives in
 * the mTracking bits, with timers and start values beside them. The message handlers feed the same
 * state: a finished speech event can set Outcome, CarRam or Lost, which a later pass resolves.
 */
#include "speech/speech_observer.h"

#include "ai/ivehicle_ai.h"
#include "audio/snd_base.h"
#include "base/bmath.h"
#include "base/message.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gmessages.h"
#include "gameplay/iplayer.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "police/ipursuit.h"
#include "police/iroad_block.h"
#include "sim/icause.h"
#include "sim/isimable.h"
#include "speech/jvx_air_support.h"
#include "speech/jvx_cop.h"
#include "speech/jvx_dispatch.h"
#include "speech/misc_speech.h"
#include "speech/roadblock_flow.h"
#include "speech/sound_ai.h"
#include "speech/speech_manager.h"
#include "speech/speech_module.h"
#include "speech/speech_types.h"
#include "vehicle/iinput.h"
#include "vehicle/input_controls.h"
#include "world/road_nav.h"

#include <algorithm>
#include <cstdint>

namespace Speech
{
namespace
{
// Returned when there is no heading to compare. It lies far below the -1..1 range of a dot product
// of unit vectors, so a test for d >= kHeadingAlong fails on it.
constexpr float kNoHeading = -666.6f;
// For unit vectors 0.7 is an angle of about 45 degrees; the negated value, used for a car facing
// back along its road, is about 135 degrees.
constexpr float kHeadingAlong = 0.7f;         // dot product of a car heading along its road
constexpr float kBustedArrest = 0.8f;         // busted meter from which the bullhorn arrests
constexpr float kBullhornHeliRange = 100.0f;  // m: a nearer helicopter says the arrest
constexpr int kBustedMeterWord = 5;           // speech sound object's output word of the busted meter
constexpr float kBrakeMinSpeed = 60.0f;       // mph
constexpr float kBrakeQuiet = 5.0f;           // s since the last crash or ram
constexpr float kOutrunSightTime = 2.0f;      // s of sight before outrunning or off-road is judged
constexpr float kOutrunClosingTime = 8.0f;    // s every sighted cop has not closed in
constexpr float kGasStationAftermath = 15.0f; // s
constexpr float kGasStationRange = 50.0f;     // m
constexpr float kBlowPastMargin = 50.0f;      // mph faster than the cop car

float Dot(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

float DistanceSq(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    const UMath::Vector3 d = {a.x - b.x, a.y - b.y, a.z - b.z};
    return Dot(d, d);
}

ISimable *PlayerCar()
{
    const IPlayer *player = IPlayer::First(PLAYER_LOCAL);
    return player != nullptr ? player->GetSimable() : nullptr;
}

// Looks up another interface of the same object through its COM object; a null simable gives null,
// so callers can pass PlayerCar() without a test.
template <typename T>
T *Find(ISimable *simable)
{
    return simable != nullptr ? simable->GetCOMObject()->Find<T>() : nullptr;
}

bool QueuedOrPlaying(SPCHType_1_EventID id)
{
    return Manager::IsQueued(id, MAX_SPCHEVT_TYPES) || Manager::IsCopSpeechPlaying(id);
}

// The value is used as a meter that rises towards the arrest, whatever the name of the call
// suggests: above 0.8 the bullhorn is called for, and from 1.0 on no outcome is judged. Without a
// pursuit it is 0.
float BustedMeter(const SoundAI &ai)
{
    return ai.GetPursuit() != nullptr ? ai.GetPursuit()->TimeUntilBusted() : 0.0f;
}

// The first voice (in the sound AI's order) that is active, sees the player and, with primary,
// may lead.
JVXCop *FirstActiveWithSight(const SoundAI &ai, bool primary)
{
    for (const copPair &pair : ai.GetActors())
        if (pair.cop->IsActive() && pair.cop->HasLOS() && (!primary || pair.cop->IsPrimary()))
            return pair.cop;
    return nullptr;
}

// Helicopters are left out, and the result is null when no active car may lead. A single candidate
// is returned without drawing a random number.
JVXCop *RandomActivePrimaryCar(const SoundAI &ai)
{
    copList candidates;
    for (const copPair &pair : ai.GetActors())
        if (pair.cop->IsActive() && pair.cop->IsPrimary() && !pair.cop->IsHeli())
            candidates.push_back(pair.cop);
    if (candidates.empty())
        return nullptr;
    return candidates.size() == 1 ? candidates[0] : candidates[bRandom(static_cast<int>(candidates.size()))];
}

// The payload's 32-bit word i; false when the event carries none.
bool Word(const ScheduledSpeechEvent &ev, unsigned i, int32_t &out)
{
    unsigned size = 0;
    const void *data = const_cast<ScheduledSpeechEvent &>(ev).GetData(&size);
    // The size is in bytes, so word 1 needs a payload of at least 8. On false, out keeps the
    // caller's value, which is why callers test the result before using it.
    if (data == nullptr || size < (i + 1) * 4)
        return false;
    out = static_cast<const int32_t *>(data)[i];
    return true;
}

// Follows the object's causality handle to its cause and compares that with each player vehicle.
// ComparePtr is used because two interface pointers to one object need not be equal as addresses.
// An object without causality, or whose cause is not found, counts as not caused by the player.
bool CausedByPlayer(ISimable *simable)
{
    ICause *cause = simable != nullptr && simable->GetCausality() != nullptr
                        ? ICause::FindInstance(simable->GetCausality())
                        : nullptr;
    if (cause == nullptr)
        return false;
    for (IVehicle *vehicle : IVehicle::GetList(VEHICLE_PLAYERS))
        if (UTL::COM::ComparePtr(cause, vehicle))
            return true;
    return false;
}
} // namespace

Observer::Observer()
{
    // Started at the current time, so the first SecondsSince measures from construction and not
    // from a zero timer.
    mT_bullhorn = WorldTimer;
    mT_unstable = WorldTimer;
    mT_airborne = WorldTimer;
    mT_flipped = WorldTimer;
    mT_trackingOutcome = WorldTimer;
    mT_gasstationexpl = WorldTimer;
    // Each handler is bound to this observer, so the destructor has to destroy all four; one left
    // on its port would be called with a dead object.
    mMsgBlewPastCop = Vexil::Handler(this, &Observer::MessageBlewPastCop)._AddToPort(UCrc32("BlewByCop"));
    mMsgGamePlayMoment = Vexil::Handler(this, &Observer::MessageGamePlayMoment)._AddToPort(UCrc32("MomentStrm"));
    mMsgEventComplete = Vexil::Handler(this, &Observer::MessageEventComplete)._AddToPort(UCrc32("Gameplay"));
    mMsgTunnelUpdate = Vexil::Handler(this, &Observer::MessageTunnelUpdate)._AddToPort(UCrc32("TunnelUpdate"));
}

Observer::~Observer()
{
    mObservations.clear();
    Vexil::Handler::Destroy(mMsgBlewPastCop);
    Vexil::Handler::Destroy(mMsgGamePlayMoment);
    Vexil::Handler::Destroy(mMsgEventComplete);
    Vexil::Handler::Destroy(mMsgTunnelUpdate);
}

// A pass that finds another state only asks for kCullCheck and assesses nothing, so after a Reset
// the judging starts on a later Update.
void Observer::Update()
{
    if (mState == kCullCheck)
        CullCheck();
    else
        ChangeStateTo(kCullCheck);
}

void Observer::CullCheck()
{
    const SoundAI *ai = SoundAI::Get();
    if (ai != nullptr && ai->GetPursuitState() == SoundAI::kActive)
        Process();
}

// Drops the tracking bits, the ram voice and the off-road history together, so that a
// half-finished U-turn, ram or outcome cannot be resolved in the next pursuit.
void Observer::Reset()
{
    ChangeStateTo(kTransition);
    mPrevPursuitState = 2;
    mRamCop = nullptr;
    mBusy = 0;
    mNumCopsWithLOS = 0;
    mT_bullhorn = Timer();
    mT_unstable = Timer();
    mT_airborne = Timer();
    mT_flipped = Timer();
    mT_trackingOutcome = Timer();
    mTracking = 0;
    mOffroadHistory = 0;
    mT_gasstationexpl = Timer();
    mGasStationExploded = false;
    mWeather = false;
    mTunnel = false;
    mAirborneHeight = 0.0f;
    mAirborneLength = 0.0f;
    mDotTrack = 0.0f;
    mGasStationPos = {};
    mFwPlayer = {};
    mFwRoad = {};
}

// mRamCop is a plain pointer kept between passes and used by AssessOutcome, so it must be let go
// when its voice is removed.
void Observer::OnCopRemoved(JVXCop *cop)
{
    if (cop == mRamCop)
        DetachRamCop();
}

// Stores a collision for the next Process. There is one entry per kind of observation: a repeat
// refreshes the time and speaker but keeps the greatest force, so forces 0.3, 0.8 and 0.5 of one
// kind end as a single entry of 0.8 with the last speaker. Without a pursuit, or while the focus
// is kPursuitFlow or kTerminal, the observation is dropped.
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

// Both the height and the hang time must reach their tuning limits, and a cop must have sight of
// the player. The player's speed then chooses between normal and high intensity.
void Observer::NotifyAirborne(float height, float time)
{
    SoundAI *ai = SoundAI::Get();
    if (ai == nullptr || ai->NumCopsWithLOS() <= 0)
        return;
    const Attrib::Gen::speechtune &tune = ai->GetTune();
    if (height < tune.MinHeightAirborne() || time < tune.HangTimeForCommentary())
        return;
    if (JVXCop *cop = ai->FindClosestCop(true, true))
        cop->SuspectAirborne(ai->GetPlayerSpeed() < tune.SpeedThreshFlyFlipIntensity() ? Type_intensity_Normal
                                                                                       : Type_intensity_High);
}

// Besides returning the dot product, this refreshes mFwPlayer and mFwRoad, which Assess180 reads
// afterwards. When the car, its driver's road navigation or its body is absent, both vectors keep
// their old values and kNoHeading is returned.
float Observer::CalcFWVec_Road_Car()
{
    ISimable *car = PlayerCar();
    IVehicleAI *driver = Find<IVehicleAI>(car);
    WRoadNav *nav = driver != nullptr ? driver->GetDriveToNav() : nullptr;
    const IRigidBody *body = car != nullptr ? car->GetRigidBody() : nullptr;
    if (nav == nullptr || body == nullptr)
        return kNoHeading;
    body->GetForwardVector(mFwPlayer);
    mFwRoad = nav->GetForwardVector();
    return Dot(mFwPlayer, mFwRoad);
}

// The assessments use SoundAI::Get() without testing it, relying on the checks made here, so they
// should be called from this method alone.
void Observer::Process()
{
    SoundAI *ai = SoundAI::Get();
    if (ai == nullptr || ai->GetPursuit() == nullptr || ai->GetFocus() == SoundAI::kTerminal)
        return;
    // While the pursuit flow has the focus, nothing is assessed until the busted meter reaches
    // 0.5; stored observations stay in the list until then.
    if (ai->GetFocus() == SoundAI::kPursuitFlow && ai->GetPursuit()->TimeUntilBusted() < 0.5f)
        return;
    while (!mObservations.empty())
    {
        // Copied and removed before the voice is called, so the entry stays valid whatever the
        // call does to the list. An observation whose speaker has no voice any more is discarded.
        const SpeechObservation o = mObservations.front();
        mObservations.erase(mObservations.begin());
        if (JVXCop *cop = ai->GetCop(o.speakerID))
            cop->Collision(o.observation, o.force, ai->GetRandomCop(0));
    }
    // Refreshed here as well, so that the heading is current even when CalcFWVec_Road_Car gives up
    // early.
    ISimable *car = PlayerCar();
    if (const IRigidBody *body = car != nullptr ? car->GetRigidBody() : nullptr)
        body->GetForwardVector(mFwPlayer);

    AssessArrest();
    // AssessArrest may have set Arrest just now; the other assessments are then skipped, so they
    // do not add lines on top of the arrest.
    if ((mTracking & Arrest) == 0)
    {
        AssessLOS();
        AssessFlippage();
        Assess180();
        AssessOutcome();
        AssessBraking();
        AssessOutrun();
        AssessOffroad();
        GasStationAftermath();
    }
    mNumCopsWithLOS = ai->NumCopsWithLOS();
}

// ---- assessments ----

void Observer::AssessArrest()
{
    SoundAI *ai = SoundAI::Get();
    const float v = BustedMeter(*ai);
    const bool arrestSaid =
        QueuedOrPlaying(kSPCH1_EventID_HeliBullhornArrest) || QueuedOrPlaying(kSPCH1_EventID_BullhornArrest);
    const GRaceStatus *race = GRaceStatus::Get();
    // In the final epic pursuit a queued or playing cell call holds the arrest back. With the
    // meter above 0.8 neither branch below then runs, and the Arrest bit keeps its value.
    const bool epicCall = race != nullptr && race->IsFinalEpicPursuit() && QueuedOrPlaying(kSPCH1_EventID_CellCall);
    Module *module = Manager::GetSpeechModule(COPSPEECH_MODULE);
    if (v > kBustedArrest && !arrestSaid && !epicCall)
    {
        mTracking |= Arrest;
        if (JVXCop *cop = ai->GetRandomActiveCop(0, true))
        {
            // The current line and the pending playback are cleared before the arrest is
            // requested, so the bullhorn does not wait behind older speech.
            if (module != nullptr)
                module->ReleaseResource();
            Manager::ClearPlayback();
            JVXAirSupport *heli = ai->GetHeli();
            if (heli != nullptr && heli->GetDistance() < kBullhornHeliRange && heli->IsActive())
                heli->BullhornArrest();
            else
                cop->BullhornArrest();
        }
    }
    else if (v <= kBustedArrest || arrestSaid) // kept on purpose: the others run while the arrest is queued
        mTracking &= ~static_cast<uint32_t>(Arrest);
    // Written on every pass, whether or not an arrest is due. The meter is scaled to 0..32767 and
    // clamped: 0.9 becomes 29490, and 1.2 becomes 32767.
    if (module != nullptr && module->m_pSFXOBJ_Speech != nullptr)
        module->m_pSFXOBJ_Speech->SetOutputValue(kBustedMeterWord,
                                                 static_cast<int>(std::clamp(v * 32767.0f, 0.0f, 32767.0f)));
}

// Resolves the Lost bit set when a lost-visual line has finished. If the focus has moved to
// kPursuitFlow or kLost, the bit is dropped without a line; otherwise the first active voice with
// sight reports the regained visual. The bit is cleared even when no such voice is found.
void Observer::AssessLOS()
{
    SoundAI *ai = SoundAI::Get();
    if (ai->GetFocus() == SoundAI::kPursuitFlow || ai->GetFocus() == SoundAI::kLost)
        mTracking &= ~static_cast<uint32_t>(Lost);
    if ((mTracking & Lost) == 0 || SecondsSince(ai->mT_LOS) <= 0.0f)
        return;
    if (JVXCop *cop = FirstActiveWithSight(*ai, false))
        cop->RegainVisual();
    mTracking &= ~static_cast<uint32_t>(Lost);
}

void Observer::AssessFlippage()
{
    SoundAI *ai = SoundAI::Get();
    if (ai->NumCopsWithLOS() <= 0)
        return;
    ISimable *car = PlayerCar();
    const IRigidBody *body = car != nullptr ? car->GetRigidBody() : nullptr;
    // Without a body the up vector stays upright, so a missing car never counts as flipped.
    UMath::Vector3 up = {0.0f, 1.0f, 0.0f};
    if (body != nullptr)
        body->GetUpVector(up);
    if (up.y >= 0.0f)
    {
        // Restarted on each upright pass, so the timer measures one unbroken spell upside down; a
        // short roll that rights itself starts the count again.
        mT_flipped = WorldTimer;
        return;
    }
    const Attrib::Gen::speechtune &tune = ai->GetTune();
    if (SecondsSince(mT_flipped) < tune.FlipTimeForCommentary())
        return;
    if (JVXCop *cop = ai->FindClosestCop(true, true))
        cop->SuspectRollover(ai->GetPlayerSpeed() <= tune.SpeedThreshFlyFlipIntensity() ? Type_intensity_Normal
                                                                                        : Type_intensity_High);
}

void Observer::AbandonUTurn()
{
    mTracking &= ~static_cast<uint32_t>(UTurn);
    mT_unstable = WorldTimer;
    mUTurnSamples = 0;
    mUTurnStartPos = {};
}

// A U-turn is followed in two stages. UTurn means the car is swinging away from the road
// direction; UTurnResult means it has come to face back and must hold that heading for
// MaxTimeFor180 seconds before a cop remarks on it. Losing the sight of every cop cancels both
// stages.
void Observer::Assess180()
{
    SoundAI *ai = SoundAI::Get();
    if (ai->NumCopsWithLOS() <= 0)
    {
        mTracking &= ~static_cast<uint32_t>(UTurn | UTurnResult);
        mT_unstable = WorldTimer;
        return;
    }
    const Attrib::Gen::speechtune &tune = ai->GetTune();
    const float d = CalcFWVec_Road_Car();
    const bool result = (mTracking & UTurnResult) != 0;
    if (d >= kHeadingAlong && !result)
        mT_unstable = WorldTimer;
    if (d < kHeadingAlong && (mTracking & (UTurn | UTurnResult)) == 0)
    {
        mDotTrack = d;
        // The road direction at the start is kept because mFwRoad is rewritten on each pass; the
        // second stage compares the car with this fixed direction, not with the road's present
        // one.
        mUTurnRoadFw = mFwRoad;
        mUTurnStartPos = ai->GetPlayerPos();
        mUTurnSamples = 0;
        mTracking |= UTurn;
    }
    if ((mTracking & UTurn) != 0 && (mTracking & UTurnResult) == 0)
    {
        if (d > -kHeadingAlong)
        {
            // The dot product must not rise from one pass to the next. Readings of 0.5, 0.1 and
            // -0.4 count three samples, the starting pass included, and -0.8 then goes on to the
            // sample check; 0.5, 0.1 and 0.3 abandon the turn at the third.
            if (d > mDotTrack)
                AbandonUTurn(); // turning back
            else
            {
                mDotTrack = d;
                ++mUTurnSamples;
            }
        }
        else if (mUTurnSamples >= tune.MinContigFramesFor180())
        {
            // The turn has to end near where it began, or it is a bend in the road and not a
            // U-turn. Distances are compared squared, which spares the square root.
            const float range = tune.MaxRangeFor180();
            if (DistanceSq(ai->GetPlayerPos(), mUTurnStartPos) > range * range)
                AbandonUTurn();
            else
            {
                mTracking |= UTurnResult;
                // From here the timer measures how long the car has faced back. The restart near
                // the top of the method is held off while UTurnResult is set, so it cannot disturb
                // this count.
                mT_unstable = WorldTimer;
            }
        }
    }
    if ((mTracking & UTurnResult) == 0)
        return;
    if (Dot(mFwPlayer, mUTurnRoadFw) > -kHeadingAlong)
    {
        mTracking &= ~static_cast<uint32_t>(UTurn | UTurnResult);
        mT_unstable = WorldTimer;
        mUTurnSamples = 0;
    }
    else if (SecondsSince(mT_unstable) > tune.MaxTimeFor180())
    {
        if (JVXCop *cop = ai->FindClosestCop(true, true))
            cop->SuspectUTurn();
        // Cleared whether or not a cop was found, so a turn that nobody could remark on is not
        // kept for later.
        mTracking &= ~static_cast<uint32_t>(UTurn | UTurnResult);
    }
}

// Has two independent parts: a hopeful line while an arrest is building up, and a verdict on an
// announced action once OutcomeTrackTime has passed since its line finished.
void Observer::AssessOutcome()
{
    SoundAI *ai = SoundAI::Get();
    if (ai->GetFocus() != SoundAI::kStrategyFlow || ai->GetPursuitState() != SoundAI::kActive)
        return;
    const float v = BustedMeter(*ai);
    const IPursuit *pursuit = ai->GetPursuit();
    // A meter strictly between 0 and 1 means the arrest is in progress but not complete. The queue
    // check keeps these lines from piling up, since this runs on each pass.
    if ((v > 0.0f && v < 1.0f) || (pursuit != nullptr && pursuit->IsCollapseActive()))
        if (JVXCop *cop = RandomActivePrimaryCar(*ai))
            if (!Manager::IsQueued(kSPCH1_EventID_AnticipateSuccess, MAX_SPCHEVT_TYPES))
                cop->AnticipateSuccess();
    const Attrib::Gen::speechtune &tune = ai->GetTune();
    if ((mTracking & Outcome) == 0 || v >= 1.0f || SecondsSince(mT_trackingOutcome) < tune.OutcomeTrackTime())
        return;
    JVXCop *first = FirstActiveWithSight(*ai, true);
    // Outcome stays set here, so the verdict is tried again on the next pass, when a leading voice
    // may have sight.
    if (first == nullptr)
        return;
    if ((mTracking & CarRam) != 0 && mRamCop != nullptr)
    {
        // Asks whether the ram came after tracking began. With 6 s of tracking, a last ram 9 s ago
        // is an older one and the attempt failed; one 2 s ago belongs to this attempt and counts
        // as a success.
        if (mRamCop->GetTimeLastRammed() > SecondsSince(mT_trackingOutcome))
            mRamCop->AnticipateFail();
        else
            mRamCop->AnticipateSuccess();
        mTracking &= ~static_cast<uint32_t>(CarRam);
        // Ends the immunity granted when the ram was announced in MessageEventComplete.
        ai->ClearImmunity();
    }
    else if (ai->GetPlayerSpeed() >= tune.OutcomeFailSpeed())
        first->OutcomeFail(-1);
    else if (!first->IsHeli())
        first->AnticipateSuccess();
    mTracking &= ~static_cast<uint32_t>(Outcome);
}

// Works in two passes or more: hard braking from speed is noted with its starting speed, and a cop
// remarks on it once enough speed is gone. Starting takes a fully applied brake, but continuing
// takes only half, so easing off a little does not end it.
void Observer::AssessBraking()
{
    SoundAI *ai = SoundAI::Get();
    const IInput *input = Find<IInput>(PlayerCar());
    if (ai->NumCopsWithLOS() <= 0 || input == nullptr)
        return;
    const float d = CalcFWVec_Road_Car();
    const InputControls &controls = input->GetControls();
    const float brake = std::clamp(controls.fBrake, 0.0f, 1.0f);
    const float handBrake = std::clamp(controls.fHandBrake, 0.0f, 1.0f);
    // The time since the more recent of the two events, so that speed lost in a crash or a ram is
    // not taken for braking.
    const float quiet = std::min(SecondsSince(ai->mT_lastCrashed), ai->GetTimeLastNailedCop());
    const float speed = ai->GetPlayerSpeed();
    if ((mTracking & Braking) == 0)
    {
        if (d >= kHeadingAlong && (brake == 1.0f || handBrake == 1.0f) && speed > kBrakeMinSpeed && quiet > kBrakeQuiet)
        {
            mTracking |= Braking;
            mBrakeStartSpeed = speed;
        }
        return;
    }
    if (d < kHeadingAlong || (brake < 0.5f && handBrake < 0.5f) || quiet < kBrakeQuiet)
    {
        mTracking &= ~static_cast<uint32_t>(Braking);
        return;
    }
    // The tuning value is used as a fraction: with 0.4 and a start at 100 mph, the line comes
    // below 60 mph. If no cop is found, the bit stays set and later passes try again.
    if (speed < (1.0f - ai->GetTune().CrashSlowdownPct()) * mBrakeStartSpeed)
        if (JVXCop *cop = ai->FindClosestCop(true, true))
        {
            cop->SuspectBrake();
            mTracking &= ~static_cast<uint32_t>(Braking);
        }
}

void Observer::AssessOutrun()
{
    SoundAI *ai = SoundAI::Get();
    if (ai->NumCopsWithLOS() <= 0 || SecondsSince(ai->mT_LOS) < kOutrunSightTime)
        return;
    bool anyInSight = false;
    for (const copPair &pair : ai->GetActors())
    {
        if (!pair.cop->IsActive() || !pair.cop->HasLOS())
            continue;
        anyInSight = true;
        // One sighted cop that was closing in within the last 8 s is enough to rule out an outrun.
        if (pair.cop->GetTimeLastClosing() <= kOutrunClosingTime)
            return;
    }
    if (!anyInSight || ai->AreCopsAhead())
        return;
    if (JVXCop *cop = ai->GetRandomActiveCop(0, false))
        cop->SuspectOutrun();
}

void Observer::AssessOffroad()
{
    SoundAI *ai = SoundAI::Get();
    if (ai->NumCopsWithLOS() <= 0 || SecondsSince(ai->mT_LOS) < kOutrunSightTime)
        return;
    const int id = ai->GetPlayerOffroadID();
    if (id == mCurrOffroadID)
        return;
    JVXCop *cop = ai->FindClosestCop(true, true);
    if (cop == nullptr)
        return;
    // Stored only once a cop is at hand, so a change of surface that nobody could report is taken
    // up again on a later pass.
    mCurrOffroadID = id;
    Type_offroad_moment_id moment;
    // The moment's value serves as a bit mask in mOffroadHistory, and the second argument tells
    // the voice whether such a moment has been mentioned before. The history is written when the
    // line has finished, in MessageEventComplete, not when it is requested here.
    if (MiscSpeech::GetSPAMLocation(id, moment))
        cop->Offroad(moment, (mOffroadHistory & static_cast<uint32_t>(moment)) != 0);
}

void Observer::GasStationAftermath()
{
    // Only after an explosion: the timer alone would also run for 15 s after construction.
    if (!mGasStationExploded || SecondsSince(mT_gasstationexpl) >= kGasStationAftermath)
        return;
    SoundAI *ai = SoundAI::Get();
    for (const copPair &pair : ai->GetActors())
        if (DistanceSq(pair.cop->GetPosition(), mGasStationPos) < kGasStationRange * kGasStationRange)
            pair.cop->CallforEV(Type_ev_type_gas_station_fire);
}

// ---- message handlers ----

void Observer::StartOutcomeTracking()
{
    mTracking |= Outcome;
    mT_trackingOutcome = WorldTimer;
}

// Reacts to a speech event that has been spoken, so outcome tracking starts at the end of an
// announcement and not when it was queued. The payload words are read up front; a case uses one
// only if its flag says it was present.
void Observer::MessageEventComplete(const MNotifySpeechStatus &message)
{
    SoundAI *ai = SoundAI::Get();
    const ScheduledSpeechEvent *ev = message.GetEvent();
    mOutcomeIntensity = Type_intensity_High;
    if (ai == nullptr || ev == nullptr)
        return;
    int32_t first = 0;
    int32_t second = 0;
    const bool hasFirst = Word(*ev, 0, first);
    const bool hasSecond = Word(*ev, 1, second);
    switch (ev->ID)
    {
        case kSPCH1_EventID_IntentToRam:
            if (!hasFirst)
                break;
            // The value 2 cancels the ram and starts no outcome tracking; other values are used as
            // the id of the voice that will ram.
            if (first == 2)
            {
                mTracking &= ~static_cast<uint32_t>(CarRam);
                break;
            }
            mTracking |= CarRam;
            // May be null when the id has no voice. CarRam is set all the same, and AssessOutcome
            // then judges by the player's speed instead.
            mRamCop = ai->GetCop(first);
            if (mRamCop != nullptr)
                ai->MakeCopsImmune();
            if (hasSecond)
                mOutcomeIntensity = static_cast<Type_intensity>(second);
            StartOutcomeTracking();
            break;
        case kSPCH1_EventID_CollisionWorld:
            StartOutcomeTracking();
            if (hasSecond && second == 64)
                mOutcomeIntensity = Type_intensity_Normal;
            break;
        case kSPCH1_EventID_StrategyExecute:
        case kSPCH1_EventID_Arrest:
        case kSPCH1_EventID_CollWorld_Flip:
        case kSPCH1_EventID_BullhornArrest:
            if (hasSecond)
                mOutcomeIntensity = static_cast<Type_intensity>(second);
            StartOutcomeTracking();
            break;
        case kSPCH1_EventID_RBEngage:
        case kSPCH1_EventID_ExtraRBEngage:
        case kSPCH1_EventID_HeliBullhornArrest:
            // Once the roadblock's spikes have hit, the result is already known and there is no
            // outcome to wait for.
            if (ai->GetRBFlow() == nullptr || !ai->GetRBFlow()->HasNailedSpikes())
                StartOutcomeTracking();
            break;
        case kSPCH1_EventID_LostVisual:
        case kSPCH1_EventID_LostSuspect:
        case kSPCH1_EventID_HeliLostVisual:
            mTracking |= Lost;
            break;
        case kSPCH1_EventID_ReInitPursuit:
            mTracking &= ~static_cast<uint32_t>(Lost);
            // A regained-visual line still waiting is withdrawn, because the restarted pursuit has
            // made it pointless.
            Manager::RecallSpeechEvent(kSPCH1_EventID_RegainVisual);
            break;
        case kSPCH1_EventID_OffroadMoment:
            if (hasSecond)
                mOffroadHistory |= static_cast<uint32_t>(second);
            break;
        case kSPCH1_EventID_Disp911Report:
            // Kept for the MoreDetails event, whose case lets this same speaker reply after the
            // dispatcher; 0 or less means no reply.
            m911Speaker = MiscSpeech::MoreDetails(0);
            ai->Force911State();
            break;
        case kSPCH1_EventID_MoreDetails:
            if (ai->GetPursuitState() == SoundAI::kActive)
                break;
            if (JVXDispatch *dispatch = ai->GetDispatch())
            {
                // The full description needs a known car colour and a suitable vehicle type, and
                // even then is chosen only about half the time.
                if (ai->GetPlayerCarColor() != 0 && MiscSpeech::IsVehicleTypeOK() && bRandom(1.0f) > 0.5f)
                    dispatch->VehicleDescription();
                else
                    dispatch->NoVehicleDescription();
            }
            if (m911Speaker > 0)
                MiscSpeech::Unit911Reply(m911Speaker);
            break;
        default:
            break;
    }
}

void Observer::MessageBlewPastCop(const MGamePlayMoment &message)
{
    SoundAI *ai = SoundAI::Get();
    // Applies with at most one cop having sight, since a player already seen by several does not
    // need spotting.
    if (ai == nullptr || ai->GetFocus() != SoundAI::kStrategyFlow || ai->NumCopsWithLOS() > 1 || !ai->IsPursuitOn())
        return;
    IRoadBlock *roadblock = ai->GetRoadblock();
    for (const copPair &pair : ai->GetActors())
    {
        JVXCop *cop = pair.cop;
        const ISimable *car = ISimable::FindInstance(cop->GetHandle());
        if (car == nullptr || car->GetWorldID() != message.GethSimable())
            continue;
        const bool inBlock = roadblock != nullptr && roadblock->IsComprisedOf(cop->GetHandle()) != nullptr;
        // The margin is over the cop car's own speed: past one doing 40 mph the player must exceed
        // 90. Cars that form part of the roadblock are left out.
        if (ai->GetPlayerSpeed() > cop->GetSpeed() + kBlowPastMargin && !inBlock)
            cop->Spotted();
    }
}

void Observer::MessageTunnelUpdate(const MMiscSound &message)
{
    // A positive sound id means the player is in a tunnel and anything else means out of it; the
    // helicopter's warning comes only on the way in.
    mTunnel = message.GetSoundID() > 0;
    if (!mTunnel)
        return;
    const SoundAI *ai = SoundAI::Get();
    JVXAirSupport *heli = ai != nullptr ? ai->GetHeli() : nullptr;
    if (heli != nullptr && heli->IsActive() && heli->HasLOS())
        heli->HazardAlert(Type_heli_hazard_alert_type_approaching_tunnel);
}

void Observer::MessageGamePlayMoment(const MGamePlayMoment &message)
{
    SoundAI *ai = SoundAI::Get();
    if (ai == nullptr || message.GetAttribKey() != kGasStationMoment || ai->GetFocus() != SoundAI::kStrategyFlow)
        return;
    ISimable *object =
        ISimable::FindInstance(reinterpret_cast<HSIMABLE__ *>(static_cast<uintptr_t>(message.GethSimable())));
    // An explosion the player did not cause leaves the gas-station state untouched, so no
    // aftermath calls follow it.
    if (!CausedByPlayer(object))
        return;
    JVXCop *cop = ai->FindClosestCop(false, true);
    // Told directly and not through Observe, so it does not wait for the next pass. The position
    // and time below are stored even if no cop saw it, as cops who come near within 15 s still
    // call for help.
    if (cop != nullptr && cop->HasLOS())
        cop->Collision(Collision_Suspect_GasStation, 1.0f, cop);
    const UMath::Vector4 &p = message.GetPosition();
    mT_gasstationexpl = WorldTimer;
    mGasStationPos = {p.x, p.y, p.z};
    mGasStationExploded = true;
}
} // namespace Speech
