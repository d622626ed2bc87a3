/*
 * Turns what a police car does and sees into radio lines. Update copies the state of the simulated
 * car into the voice and restarts its timers; the time getters measure from those timers. A change
 * of activity goes through SetActive, which picks a sighting, backup or bail-out line from that
 * copied state. The other speech methods fill a payload from the voice and the sound AI and
 * schedule it, and many stay silent when the data they need is absent. They return nothing, so a
 * caller does not learn whether a line was scheduled.
 */
#include "speech/jvx_cop.h"

#include "ai/ivehicle_ai.h"
#include "base/bmath.h"
#include "gameplay/ginfraction_manager.h"
#include "physics/ivehicle.h"
#include "police/ipursuit.h"
#include "police/ipursuit_ai.h"
#include "police/iroad_block.h"
#include "profile/fe_database_entry.h"
#include "sim/isimable.h"
#include "speech/sound_ai.h"
#include "speech/speech_module.h"
#include "speech/speech_observer.h"
#include "vehicle/idamageable.h"
#include "vehicle/isuspension.h"
#include "world/road_nav.h"

#include <cmath>
#include <iterator>
#include <utility>

namespace
{
constexpr float kMphToKph = 1.60931f;
// Player speeds (mph or km/h, as the speedo shows) from which the report names a speed band.
constexpr float kSpeedBands[] = {100.0f, 120.0f, 140.0f, 160.0f, 180.0f, 200.0f,
                                 220.0f, 240.0f, 260.0f, 280.0f, 300.0f};
// Also keeps a voice whose activity flickers from flushing its queued speech again, see SetActive.
constexpr float kBailoutSpacing = 2.0f; // s between two bail-out lines of one voice

// MAX_ROADNAMES stands for "no road" here and in the callers, so it must be tested before the
// result is used as a name.
RoadNames DriveToRoad(IVehicleAI *ai)
{
    WRoadNav *nav = ai != nullptr ? ai->GetDriveToNav() : nullptr;
    if (nav == nullptr)
        return MAX_ROADNAMES;
    const unsigned int id = nav->GetRoadSpeechId();
    // An id past the named roads (bad road data) counts as no road.
    return id < static_cast<unsigned int>(MAX_ROADNAMES) ? static_cast<RoadNames>(id) : MAX_ROADNAMES;
}

// The car's interface of class T, or null.
template <typename T>
T *Find(ISimable *simable)
{
    // Accepts null, so the result of FindInstance can be passed straight in and a missing object
    // simply gives no interface.
    return simable != nullptr ? simable->GetCOMObject()->Find<T>() : nullptr;
}

// Bail-out lines belong to a pursuit that has lasted a while.
bool BailoutsAllowed(const SoundAI *ai)
{
    // A pursuit exactly as long as the tuned minimum already qualifies. Without a sound AI the
    // answer is no.
    return ai != nullptr && ai->GetPursuitDuration() >= ai->GetTune().MinPursuitDurationForBailouts();
}

// Possible_Wanted once the suspect was reported or tried to be stopped before, else a speeder.
Type_pursuit_type HistoryPursuitType()
{
    // The history is asked by event and not by speaker, so it does not tell which voice said the
    // line.
    const bool known = Speech::Manager::HasBeenSaid(kSPCH1_EventID_AttmptVehStp) ||
                       Speech::Manager::HasBeenSaid(kSPCH1_EventID_Spotter) ||
                       Speech::Manager::HasBeenSaid(kSPCH1_EventID_HeliSpotter);
    return known ? Type_pursuit_type_Possible_Wanted : Type_pursuit_type_Generic_Speeder;
}

// Why the cop tries to stop the player: a recent ram, else the last infraction, else a guess.
Type_pursuit_type AttemptPursuitType(const SoundAI &ai)
{
    // A ram less than 5 s ago outranks the last infraction, whatever that was.
    if (ai.GetTimeLastNailedCop() < 5.0f)
        return Type_pursuit_type_Unit_Rammed;
    switch (ai.GetLastInfraction())
    {
        case GInfractionManager::kInfraction_Speeding:
        case GInfractionManager::kInfraction_Racing:
            // The same infraction gets a different word as the chase heats up: a speeder at normal
            // intensity, a possibly wanted suspect at high intensity.
            return ai.IsHighIntensity() ? Type_pursuit_type_Possible_Wanted : Type_pursuit_type_Generic_Speeder;
        case GInfractionManager::kInfraction_Reckless:
        case GInfractionManager::kInfraction_OffRoad:
            return Type_pursuit_type_Reckless;
        case GInfractionManager::kInfraction_Assault:
            return Type_pursuit_type_Unit_Rammed;
        case GInfractionManager::kInfraction_HitAndRun:
        case GInfractionManager::kInfraction_Damage:
            return Type_pursuit_type_Hit_and_Run;
        case GInfractionManager::kInfraction_Resist:
            return Type_pursuit_type_Possible_Wanted;
        default:
            // None reported (or a value that is no single infraction): judged as no infraction.
            break;
    }
    if (ai.IsHighIntensity())
        return Type_pursuit_type_Possible_Wanted;
    // With no infraction to go by, a draw up to 0.5 settles for the history. A higher draw looks
    // for evidence first: traffic hits, then the 911 figure, then the history after all. With one
    // traffic hit, a draw of 0.3 gives the history word and a draw of 0.8 gives hit and run.
    if (bRandom(1.0f) <= 0.5f)
        return HistoryPursuitType();
    if (ai.NumTrafficHits() > 0)
        return Type_pursuit_type_Hit_and_Run;
    if (ai.mCTS911 > 1000)
        return Type_pursuit_type_Reckless;
    return HistoryPursuitType();
}

bool MetricSpeedo()
{
    // Reads the profile database without testing it, so the caller must have made sure that
    // FEDatabase is not null. VehicleReport does so first.
    return FEDatabase->GetUserProfile(0)->TheOptionsSettings.TheGameplaySettings.SpeedoUnits == 1;
}
} // namespace

// A handle without an object, an object without a driver AI and a driver without a road path all
// end in MAX_ROADNAMES.
RoadNames Speech::GetCarRoad(HSIMABLE__ *handle)
{
    return DriveToRoad(Find<IVehicleAI>(ISimable::FindInstance(handle)));
}

// Expects exactly one of the listed values. A combination matches no case: 8 gives air support and
// 16 the Rhino unit, but 24 gives 0, the same as an unknown number.
Type_backup_type GetBackupTypeFromDispatch(int t)
{
    switch (t)
    {
        case 1:
        case 2:
        case 4:
        case 32:
        case 64:
            return Type_backup_type_all_available_units;
        case 8:
            return Type_backup_type_Air_support;
        case 16:
            return Type_backup_type_Rhino_Unit;
        default:
            return static_cast<Type_backup_type>(0);
    }
}

// The airborne and out-of-sight timers start at the current time, so a new voice does not begin
// with a long time in the air or without sight.
JVXCop::JVXCop(int speakerID, HSIMABLE__ *handle, int callsign, int unitNumber)
    : JVXCharacter(speakerID, handle, callsign, unitNumber), mTimeAirborne(WorldTimer), mTimeNoLOS(WorldTimer)
{
    // Taken once, at creation; Update follows the later roads in mCurrRoad and leaves this one
    // alone.
    mOrigin = Speech::GetCarRoad(handle);
}

JVXCop::~JVXCop()
{
    // Queued speech refers to the voice as its actor, so it has to be dropped before the memory of
    // the voice goes back to the pool.
    Speech::Manager::FlushSpeechForActor(this);
}

void JVXCop::Update()
{
    // The closing test compares with the distance before this update refreshes it.
    const float lastDistance = mDistance;
    JVXCharacter::Update();
    // The base update has just cleared the handle if the car is gone. A voice that had no handle
    // to begin with ends here too.
    if (mHandle == nullptr)
    {
        mInFormation = false;
        mInPosition = false;
        mPctTractiveTires = 1.0f;
        mTimeAirborne = WorldTimer;
        // The base version is named on purpose: the virtual one would also wipe the ram and
        // traffic hit counts and the remaining timers of the cop voice.
        JVXCharacter::Reset();
        return;
    }
    // While the player is in sight the timer restarts on each update, so GetTimeLastSeen counts
    // from the last update with sight.
    if (mSuspectLOS)
        mTimeNoLOS = WorldTimer;
    ISimable *simable = ISimable::FindInstance(mHandle);
    if (simable == nullptr)
        SetActive(false);
    IVehicle *vehicle = Find<IVehicle>(simable);
    IDamageable *damage = Find<IDamageable>(simable);
    IPursuitAI *pursuit = Find<IPursuitAI>(simable);
    ISuspension *suspension = Find<ISuspension>(simable);
    IVehicleAI *driver = Find<IVehicleAI>(simable);

    // The flags and the offset are taken over from the pursuit AI while the car is active.
    // SetActive reads the flags when the car drops out, so what counts there is their value from
    // the latest update.
    if (mActive && pursuit != nullptr)
    {
        SetInFormation(pursuit->GetInFormation());
        SetInPosition(pursuit->GetInPosition());
        SetTgtOffset(pursuit->GetPursuitOffset());
    }
    else
    {
        // An inactive car holds no place in the chase. This clearing comes with an update after
        // the deactivation, when SetActive has already used the flags.
        SetInFormation(false);
        SetInPosition(false);
        SetTgtOffset(UMath::Vector3{});
    }

    const unsigned int wheels = mActive && suspension != nullptr ? suspension->GetNumWheels() : 0;
    // Share of wheels on the ground. A car without wheel data counts as fully grounded, which also
    // avoids a division by zero.
    mPctTractiveTires = wheels > 0 ? static_cast<float>(suspension->GetNumWheelsOnGround()) / wheels : 1.0f;
    // The timer runs on while a quarter of the wheels or fewer touch the ground. With four wheels,
    // one on the ground gives 0.25 and counts as airborne, two give 0.5 and restart the timer.
    if (wheels == 0 || mPctTractiveTires > 0.25f)
        mTimeAirborne = WorldTimer;

    // Unlike the blocks around it, this one does not ask for activity: damage to an inactive car
    // is still recorded.
    if (damage != nullptr)
    {
        mDestroyed = damage->IsDestroyed();
        mHealth = damage->GetHealth();
    }

    if (mActive && driver != nullptr)
    {
        const RoadNames road = DriveToRoad(driver);
        // On a stretch without a usable road name the last known road is kept. It is forgotten
        // when the car turns inactive or has no driver AI.
        if (road != MAX_ROADNAMES)
            mCurrRoad = road;
    }
    else
        mCurrRoad = MAX_ROADNAMES;

    // Closing in (or holding the gap) on the player while seeing him. Compared with the distance of
    // the previous update: against the distance just refreshed the stamp would come every time,
    // and a cop could never be outrun.
    if (mActive && mSuspectLOS && vehicle != nullptr && SoundAI::Exists() && mDistance <= lastDistance)
        mT_closingDist = WorldTimer;
}

// Reacts to changes alone; setting the same state again does nothing. The new state is stored
// before the sound AI is looked up, so it is right even when no line can be said.
void JVXCop::SetActive(bool on)
{
    if (mActive == on)
        return;
    mActive = on;
    SoundAI *ai = SoundAI::Get();
    if (ai == nullptr)
        return;
    if (on)
    {
        const int focus = ai->GetFocus();
        // Arrival and sighting lines belong to the time when the player is lost or a strategy is
        // running. With another focus the car joins silently.
        if (focus != SoundAI::kLost && focus != SoundAI::kStrategyFlow)
            return;
        // A car that already sees the player reports the sighting, and the return below keeps it
        // from announcing itself as backup as well.
        if (mSuspectLOS)
        {
            if (bRandom(1.0f) <= 0.5f)
                RegainVisual();
            else
                Spotted();
            return;
        }
        // The backup lines need a strategy in a pursuit that has not ended, so a car joining while
        // the player is lost and out of its sight says nothing.
        if (focus != SoundAI::kStrategyFlow || ai->GetPursuitState() == SoundAI::kInactive)
            return;
        IRoadBlock *roadblock = ai->GetRoadblock();
        // The backup lines are tied to an existing roadblock, and a car that is itself part of
        // that roadblock does not speak them.
        if (roadblock == nullptr || roadblock->IsComprisedOf(GetHandle()) != nullptr)
            return;
        if (bRandom(1.0f) <= 0.5f)
            BackupArrives();
        else
            UnitBackupReply();
        return;
    }
    // Returns before the flush, so a bail-out line that is still queued survives. A car that drops
    // out at 10.0 s, rejoins and drops out again at 11.5 s ends here; at 12.0 s it would go on.
    if (Speech::SecondsSince(mT_lastactivity) < kBailoutSpacing)
        return;
    // What the car still had to say is outdated once it has left. The flush has to come before
    // BailoutLine, or it would remove the new line as well.
    Speech::Manager::FlushSpeechForActor(this);
    // A car without a place in the formation leaves without a word. Either flag is enough to go
    // on.
    if (!mInFormation && !mInPosition)
        return;
    // Stamped only when a bail-out line is attempted, so a silent departure does not start the
    // spacing.
    mT_lastactivity = WorldTimer;
    BailoutLine();
}

// Picks one reason, and the order of the tests is the priority: traffic first, even for a
// helicopter or a wreck, then the helicopter's own line, then destruction, then health. The sound
// AI is used without a test, so the caller must have checked that it exists, as SetActive does.
void JVXCop::BailoutLine()
{
    SoundAI *ai = SoundAI::Get();
    if (mTrafficHitCount > 1)
    {
        BailoutTraffic();
        // Starts the count afresh, so the same hits do not explain a second bail-out.
        mTrafficHitCount = 0;
        DenyBailoutOf(*ai);
    }
    else if (IsHeli())
        Bailout();
    else if (mDestroyed)
    {
        // A wreck is preferably reported by another unit that sees the player. Without such a unit
        // the wrecked car speaks for itself.
        JVXCop *witness = ClosestWitness(*ai);
        // Whether the line says "self" or "other" follows from the speaker ids and not from the
        // objects, so a witness with the same speaker id reports the loss as its own.
        if (witness != nullptr)
            witness->UnitDisabled(witness->GetSpeakerID() != GetSpeakerID());
        else
            UnitDisabled(false);
    }
    else if (mHealth >= ai->GetTune().MinHealthForCommentary())
    {
        // At or above the tuned health the car gives up in a calm tone and a colleague may object.
        // Below it the high-intensity line is used and no denial follows.
        LoBailout();
        DenyBailoutOf(*ai);
    }
    else
        HiBailout();
}

// Returns null when no other unit qualifies. Distances are those of each voice's latest active
// update, and of two equally distant units the first in the actor list wins.
JVXCop *JVXCop::ClosestWitness(const SoundAI &ai) const
{
    // Only another unit still in the pursuit can report this one down; the destroyed car itself
    // may still count as seeing the player.
    JVXCop *closest = nullptr;
    for (const Speech::copPair &pair : ai.GetActors())
    {
        JVXCop *cop = pair.cop;
        if (cop != this && cop->IsActive() && cop->HasLOS() &&
            (closest == nullptr || cop->GetDistance() < closest->GetDistance()))
            closest = cop;
    }
    return closest;
}

void JVXCop::DenyBailoutOf(SoundAI &ai)
{
    // A denial answers a bail-out line: none when the pursuit was too short for one.
    if (ai.IsPursuitOn() && BailoutsAllowed(&ai))
        ai.RandomBailoutDeny(this);
}

// Clears the state of the chase but keeps the handle, speaker id, call sign, rank and roads. The
// base part switches the activity off directly, so no bail-out line comes from a reset.
void JVXCop::Reset()
{
    mT_closingDist = Timer();
    mPctTractiveTires = 1.0f;
    mInFormation = false;
    mInPosition = false;
    mTimeAirborne = Timer();
    mTrafficHitCount = 0;
    mTimeNoLOS = Timer();
    mNumRammed = 0;
    mLastRammedTime = Timer();
    mT_lastactivity = Timer();
    JVXCharacter::Reset();
}

void JVXCop::AttemptVehicleStop()
{
    const SoundAI *ai = SoundAI::Get();
    if (ai == nullptr)
        return;
    // The casts work because the call sign is stored as the payload's own battalion and call-sign
    // values, so no lookup is needed.
    Plexo::Setup_AttmptVehStpStruct data{mSpeakerID, AttemptPursuitType(*ai), Speech::Suspects(),
                                         static_cast<Type_speaker_battalion>(GetCallsign()),
                                         static_cast<Type_speaker_call_sign_id>(GetUnitNumber())};
    JVX_SCHEDULE(Setup_AttmptVehStp, data);
}

void JVXCop::VehicleReport()
{
    const SoundAI *ai = SoundAI::Get();
    // A colour of 0 means there is nothing to describe. The database test has to stand before
    // MetricSpeedo, which relies on it.
    if (ai == nullptr || FEDatabase == nullptr || ai->GetPlayerCarColor() == 0 || !MiscSpeech::IsVehicleTypeOK())
        return;
    const bool metric = MetricSpeedo();
    // The player's speed comes in mph and is converted for a metric speedo, so that the bands are
    // compared with the number the player reads.
    const float speed = metric ? ai->GetPlayerSpeed() * kMphToKph : ai->GetPlayerSpeed();
    int band = 0;
    // Counts the bands reached, each limit included. 130 mph passes 100 and 120 and gives 2; on a
    // metric speedo 100 mph is about 160.9 km/h and gives 4. Above the last limit the count stops
    // at 11.
    while (band < static_cast<int>(std::size(kSpeedBands)) && speed >= kSpeedBands[band])
        ++band;
    // The speed and unit set here hold when no band was reached: merely over the limit, with no
    // unit named.
    Plexo::Setup_VehicleReportStruct data{mSpeakerID, static_cast<Type_car_color>(ai->GetPlayerCarColor()),
                                          static_cast<Type_car_type>(ai->mPVehicle.VerbalType()),
                                          Type_speed_over_speed_limit, Type_measurement_generic};
    if (band > 0)
    {
        // Each speed word is a bit of its own, beginning with 2 for the first band. Band 2 gives 2
        // << 1 = 4 and band 4 gives 2 << 3 = 16. Band 0 must stay out, since it would shift by -1.
        data.speed = static_cast<Type_speed>(2 << (band - 1));
        data.measurement = metric ? Type_measurement_metric_only : Type_measurement_imperial_only;
        // On a higher draw the unit is left out, which varies the wording for the same speed.
        if (bRandom(1.0f) > 0.5f)
            data.measurement = Type_measurement_generic;
    }
    JVX_SCHEDULE(Setup_VehicleReport, data);
}

void JVXCop::InitiatePursuit()
{
    // Suspects() would answer "one suspect" without a sound AI; this test keeps the line from
    // being scheduled on that fallback.
    if (!SoundAI::Exists())
        return;
    Plexo::Setup_InitPursuitStruct data{mSpeakerID, Speech::Suspects()};
    JVX_SCHEDULE(Setup_InitPursuit, data);
}

void JVXCop::LocationReport()
{
    const SoundAI *ai = SoundAI::Get();
    Type_location_region region{};
    Type_location location{};
    // GetLocation fills region and location and is asked last, after the sound AI it needs the
    // road from is known to exist. If it fails, nothing is reported instead of an empty place.
    if (ai == nullptr || !ai->IsHeadingValid() || !MiscSpeech::GetLocation(ai->GetPlayerRoadID(), region, location))
        return;
    // The count is taken before this report is scheduled: with 0 or 1 earlier reports it is a
    // first encounter, from 2 on a subsequent one.
    const Type_encounter encounter = Speech::Manager::mGlobalHistory.GetCount(kSPCH1_EventID_LocationReport) < 2
                                         ? Type_encounter_first_encounter
                                         : Type_encounter_subsequent_encounter;
    Plexo::Setup_LocationReportStruct data{
        mSpeakerID, Speech::Suspects(), static_cast<Type_direction>(ai->GetPlayerDirection()), encounter, region,
        location};
    JVX_SCHEDULE(Setup_LocationReport, data);
}

// Speaks of the unit's own move, and only in an active pursuit. Several numbers share a set of
// words and the draw picks one, whereas InitiateStrategy gives each number a fixed word.
void JVXCop::SelfStrategy(int type)
{
    const SoundAI *ai = SoundAI::Get();
    if (ai == nullptr || ai->GetPursuitState() != SoundAI::kActive)
        return;
    Type_self_strategy_type strategy;
    switch (type)
    {
        case 1:
        {
            static constexpr Type_self_strategy_type kRams[] = {
                Type_self_strategy_type_Pit, Type_self_strategy_type_Self_Pit, Type_self_strategy_type_Side_Ram,
                Type_self_strategy_type_Ram};
            // The draw is used as an index, so its bound must stay equal to the number of entries
            // in kRams.
            strategy = kRams[bRandom(4)];
            break;
        }
        case 2:
        case 3:
        case 6:
            strategy =
                bRandom(1.0f) <= 0.5f ? Type_self_strategy_type_Herding : Type_self_strategy_type_Rolling_Roadblock;
            break;
        default:
            return;
    }
    Plexo::Setup_SelfStrategyStruct data{mSpeakerID, GetRandomizedCode(), strategy};
    JVX_SCHEDULE(Setup_SelfStrategy, data);
}

void JVXCop::InitialCallForBackup()
{
    const SoundAI *ai = SoundAI::Get();
    if (ai == nullptr)
        return;
    // Several suspects have an event of their own, whose payload has no field for a radio code.
    if (ai->AreRacersNearby())
    {
        Plexo::Setup_InitialCallForBU_MSStruct data{mSpeakerID};
        JVX_SCHEDULE(Setup_InitialCallForBU_MS, data);
        return;
    }
    Plexo::Setup_InitialCallForBUStruct data{mSpeakerID, GetRandomizedCode()};
    JVX_SCHEDULE(Setup_InitialCallForBU, data);
}

void JVXCop::CallForBackup(int t)
{
    Plexo::Backup_CallForBUStruct data{mSpeakerID, GetRandomizedCode(), GetBackupTypeFromDispatch(t)};
    JVX_SCHEDULE(Backup_CallForBU, data);
}

void JVXCop::UnitBackupReply()
{
    Plexo::Backup_UnitBUReplyStruct data{mSpeakerID};
    JVX_SCHEDULE(Backup_UnitBUReply, data);
}

// The numbers mean the same as in SelfStrategy, but here each has one fixed word and the pursuit
// state is not tested. A number outside the list says nothing.
void JVXCop::InitiateStrategy(int type)
{
    Type_rolling_strategy_type strategy;
    switch (type)
    {
        case 1:
            strategy = Type_rolling_strategy_type_Pit;
            break;
        case 2:
            strategy = Type_rolling_strategy_type_Box;
            break;
        case 3:
            strategy = Type_rolling_strategy_type_Rolling_Roadblock;
            break;
        case 6:
            strategy = Type_rolling_strategy_type_Herding;
            break;
        default:
            return;
    }
    Plexo::RollingStrategy_InitStrategyStruct data{mSpeakerID, GetRandomizedCode(), strategy};
    JVX_SCHEDULE(RollingStrategy_InitStrategy, data);
}

// The cop passed in supplies the battalion and unit number to be called, nothing else.
void JVXCop::CallToPosition(JVXCop *cop)
{
    if (cop == nullptr)
        return;
    // The place comes from this (the calling) voice's own formation offset: kept on purpose.
    const UMath::Vector3 &offset = mTgtOffset;
    Type_position position;
    // The axis with the larger offset decides, and z wins a tie. An offset of x = -3, z = 2 gives
    // the left side, x = 1, z = -4 gives behind, and a zero offset gives behind.
    if (std::fabs(offset.z) >= std::fabs(offset.x))
        position = offset.z <= 0.0f ? Type_position_Behind : Type_position_Ahead;
    else
        position = offset.x <= 0.0f ? Type_position_Left_Side : Type_position_Right_Side;
    Plexo::RollingStrategy_CallToPositionStruct data{mSpeakerID, Speech::HighIntensity(), position,
                                                     static_cast<Type_subject_battalion>(cop->GetCallsign()),
                                                     static_cast<Type_subject_call_sign_id>(cop->GetUnitNumber())};
    JVX_SCHEDULE(RollingStrategy_CallToPosition, data);
}

void JVXCop::CallToPositionReminder()
{
    Plexo::RollingStrategy_CallToPositionRemStruct data{mSpeakerID, Speech::HighIntensity()};
    JVX_SCHEDULE(RollingStrategy_CallToPositionRem, data);
}

void JVXCop::StrategyExecute()
{
    Plexo::RollingStrategy_StrategyExecuteStruct data{mSpeakerID, Speech::HighIntensity()};
    JVX_SCHEDULE(RollingStrategy_StrategyExecute, data);
}

// Routes an observed event to its line. The third argument is ignored, and an observation without
// a case stays silent.
void JVXCop::Collision(int observation, float intensity, JVXCop *)
{
    // 0.75 itself is still normal. The word reaches traffic hits, spins, jumps and rollovers; the
    // other impact lines take no intensity.
    const Type_intensity word = intensity <= 0.75f ? Type_intensity_Normal : Type_intensity_High;
    switch (observation)
    {
        case Speech::Collision_Suspect_World:
            Impact_Suspect_World();
            break;
        case Speech::Collision_Suspect_Traffic:
            Impact_Suspect_Traffic(word);
            break;
        case Speech::Collision_Suspect_Guardrail:
            Impact_Suspect_Guardrail();
            break;
        case Speech::Collision_Suspect_Train:
            Impact_Suspect_Train();
            break;
        case Speech::Collision_Suspect_Semi:
            Impact_Suspect_Semi();
            break;
        case Speech::Collision_Suspect_GasStation:
            Impact_Suspect_GasStation();
            break;
        case Speech::Collision_Suspect_Spikebelt:
            Impact_Suspect_Spikebelt();
            break;
        case Speech::Behavior_Suspect_Spunout:
            SuspectSpunout(word);
            break;
        case Speech::Behavior_Suspect_Airborne:
            SuspectAirborne(word);
            break;
        case Speech::Behavior_Suspect_Rollover:
            SuspectRollover(word);
            break;
        default:
            break;
    }
}

void JVXCop::AnticipateSuccess()
{
    Plexo::Outcome_AnticipateSuccessStruct data{mSpeakerID};
    JVX_SCHEDULE(Outcome_AnticipateSuccess, data);
}

void JVXCop::AnticipateFail()
{
    Plexo::Outcome_AnticipateFailStruct data{mSpeakerID};
    JVX_SCHEDULE(Outcome_AnticipateFail, data);
}

// A negative value asks for the current intensity of the sound AI. Any other value is taken as a
// Type_intensity itself, so it must be a valid one.
void JVXCop::OutcomeFail(short i)
{
    Plexo::Outcome_OutcomeFailStruct data{mSpeakerID, i < 0 ? Speech::HighIntensity() : static_cast<Type_intensity>(i)};
    JVX_SCHEDULE(Outcome_OutcomeFail, data);
}

void JVXCop::StrategyReset(bool isNew)
{
    Plexo::Outcome_StrategyResetStruct data{mSpeakerID, isNew ? Type_same_new_new : Type_same_new_same,
                                            Speech::HighIntensity()};
    JVX_SCHEDULE(Outcome_StrategyReset, data);
}

void JVXCop::SuspectBehavior()
{
    if (!SoundAI::Exists())
        return;
    Plexo::AnytimeEvents_SuspectBehaviourStruct data{mSpeakerID, Speech::Suspects()};
    JVX_SCHEDULE(AnytimeEvents_SuspectBehaviour, data);
}

void JVXCop::SuspectOutrun()
{
    Plexo::AnytimeEvents_SuspectOutrunStruct data{mSpeakerID, Speech::HighIntensity()};
    JVX_SCHEDULE(AnytimeEvents_SuspectOutrun, data);
}

void JVXCop::SuspectUTurn()
{
    Plexo::AnytimeEvents_SuspectUTurnStruct data{mSpeakerID, Speech::HighIntensity()};
    JVX_SCHEDULE(AnytimeEvents_SuspectUTurn, data);
}

void JVXCop::LostSuspect()
{
    Plexo::AnytimeEvents_LostSuspectStruct data{mSpeakerID, Speech::HighIntensity()};
    JVX_SCHEDULE(AnytimeEvents_LostSuspect, data);
}

void JVXCop::LostVisual()
{
    Plexo::AnytimeEvents_LostVisualStruct data{mSpeakerID, Speech::HighIntensity()};
    JVX_SCHEDULE(AnytimeEvents_LostVisual, data);
}

void JVXCop::RegainVisual()
{
    Plexo::AnytimeEvents_RegainVisualStruct data{mSpeakerID, Speech::HighIntensity()};
    JVX_SCHEDULE(AnytimeEvents_RegainVisual, data);
}

void JVXCop::SwarmingReply()
{
    // The payload has no speaker field to fill; the voice is known to the event as its actor.
    Plexo::ExtraCops_SwarmingReplyStruct data{};
    JVX_SCHEDULE(ExtraCops_SwarmingReply, data);
}

void JVXCop::Arrest()
{
    Plexo::Arrest_ArrestStruct data{mSpeakerID, Speech::HighIntensity()};
    JVX_SCHEDULE(Arrest_Arrest, data);
}

void JVXCop::PursuitUpdateReply()
{
    Plexo::AnytimeEvents_PursuitUpdateRepStruct data{mSpeakerID};
    JVX_SCHEDULE(AnytimeEvents_PursuitUpdateRep, data);
}

// Chooses between a sighting and a restart of the chase by how long the player was gone. A short
// loss is treated as the same chase going on, so no new pursuit is declared.
void JVXCop::ReinitiatePursuit()
{
    const SoundAI *ai = SoundAI::Get();
    if (ai == nullptr)
        return;
    const float lost = ai->GetTimeSinceLastChase();
    if (lost < ai->GetTune().TimeConsideredLostNoLOS())
    {
        if (IsAhead() == 0.0f)
            RegainVisual();
        else
            Spotted();
        return;
    }
    // The loss has reached the tuned limit here. From 30 s on it is called a long one, so 29.9 s
    // still counts as recent, provided the limit lies below that.
    Plexo::Setup_ReInitPursuitStruct data{
        mSpeakerID, lost >= 30.0f ? Type_time_since_lost_lost_for_X_time : Type_time_since_lost_lost_recently,
        Speech::Suspects()};
    JVX_SCHEDULE(Setup_ReInitPursuit, data);
}

void JVXCop::NegativeBackupReply()
{
    // The act names only its speaker; the rest says "no" about this unit itself.
    Plexo::Backup_NegativeBUReplyStruct data{mSpeakerID, Type_yes_no_No,
                                             static_cast<Type_subject_battalion>(GetCallsign()),
                                             static_cast<Type_subject_call_sign_id>(GetUnitNumber())};
    JVX_SCHEDULE(Backup_NegativeBUReply, data);
}

void JVXCop::BackupReminder(int t)
{
    Plexo::Backup_BUReminderStruct data{mSpeakerID, GetRandomizedCode(), GetBackupTypeFromDispatch(t)};
    JVX_SCHEDULE(Backup_BUReminder, data);
}

void JVXCop::BackupArrives()
{
    Plexo::Backup_BUArrivesStruct data{mSpeakerID, static_cast<Type_speaker_battalion>(GetCallsign()),
                                       static_cast<Type_speaker_call_sign_id>(GetUnitNumber())};
    JVX_SCHEDULE(Backup_BUArrives, data);
}

void JVXCop::IntentToRam()
{
    Plexo::AnytimeEvents_IntentToRamStruct data{mSpeakerID, Speech::HighIntensity()};
    JVX_SCHEDULE(AnytimeEvents_IntentToRam, data);
}

// A t of 0 lets the voice find the reason itself; any other value is used as the Type_ev_type.
// Nothing is said outside an active pursuit or during the pursuit flow.
void JVXCop::CallforEV(int t)
{
    const SoundAI *ai = SoundAI::Get();
    if (ai == nullptr || ai->GetPursuitState() != SoundAI::kActive || ai->GetFocus() == SoundAI::kPursuitFlow)
        return;
    Type_ev_type ev = static_cast<Type_ev_type>(t);
    if (t == 0)
    {
        const IPursuit *pursuit = ai->GetPursuit();
        if (IsHeli())
            ev = Type_ev_type_heli_down;
        else if (pursuit != nullptr && pursuit->GetNumCopsDestroyed() > 1)
            ev = Type_ev_type_multiple_units_down;
        else
            return;
    }
    Plexo::AnytimeEvents_CallForEVStruct data{mSpeakerID, ev};
    JVX_SCHEDULE(AnytimeEvents_CallForEV, data);
}

// The speaker in the payload is the voice this is called on. With other set it reports a
// colleague's car, which is how BailoutLine uses a witness.
void JVXCop::UnitDisabled(bool other)
{
    Plexo::AnytimeEvents_UnitDisabledStruct data{mSpeakerID, Speech::HighIntensity(),
                                                 other ? Type_self_other_other : Type_self_other_self};
    JVX_SCHEDULE(AnytimeEvents_UnitDisabled, data);
}

// The cop's bail-out reasons all pass through here, so the minimum pursuit duration is enforced in
// one place. It also refuses without a sound AI.
void JVXCop::SayBailout(Type_bailout_type type)
{
    if (!BailoutsAllowed(SoundAI::Get()))
        return;
    Plexo::AnytimeEvents_BailoutStruct data{mSpeakerID, type};
    JVX_SCHEDULE(AnytimeEvents_Bailout, data);
}

void JVXCop::Bailout()
{
    SayBailout(Type_bailout_type_Damage_Sustained);
}

void JVXCop::LoBailout()
{
    SayBailout(Type_bailout_type_Generic_low_intensity);
}

void JVXCop::HiBailout()
{
    SayBailout(Type_bailout_type_Generic_high_intensity);
}

void JVXCop::BailoutTraffic()
{
    SayBailout(Type_bailout_type_Heavy_traffic);
}

void JVXCop::BailoutBadRoad()
{
    SayBailout(Type_bailout_type_Road_conditions);
}

void JVXCop::Spotter()
{
    if (!SoundAI::Exists())
        return;
    Plexo::Setup_SpotterStruct data{mSpeakerID, Speech::Suspects()};
    JVX_SCHEDULE(Setup_Spotter, data);
}

void JVXCop::SpotterReply()
{
    if (!SoundAI::Exists())
        return;
    Plexo::Setup_SpotterReplyStruct data{mSpeakerID, Speech::Suspects()};
    JVX_SCHEDULE(Setup_SpotterReply, data);
}

void JVXCop::Reply911()
{
    Plexo::AnytimeEvents_Unit911ReplyStruct data{mSpeakerID};
    JVX_SCHEDULE(AnytimeEvents_Unit911Reply, data);
}

void JVXCop::DenyBailout()
{
    Plexo::AnytimeEvents_BailoutDenyStruct data{mSpeakerID};
    JVX_SCHEDULE(AnytimeEvents_BailoutDeny, data);
}

void JVXCop::PrimaryEngage()
{
    Plexo::Setup_PrimaryEngageStruct data{mSpeakerID, static_cast<Type_speaker_battalion>(GetCallsign()),
                                          static_cast<Type_speaker_call_sign_id>(GetUnitNumber())};
    JVX_SCHEDULE(Setup_PrimaryEngage, data);
}

void JVXCop::Bullhorn()
{
    // The prefix line in PreBullhorn has no such test, so it can be scheduled even when this line
    // is refused.
    if (!MiscSpeech::IsVehicleTypeOK())
        return;
    Plexo::Setup_BullhornStruct data{mSpeakerID};
    JVX_SCHEDULE(Setup_Bullhorn, data);
}

void JVXCop::PreBullhorn()
{
    Plexo::Setup_BullhornPrefixStruct data{mSpeakerID};
    JVX_SCHEDULE(Setup_BullhornPrefix, data);
}

void JVXCop::BullhornArrest()
{
    // The vehicle-type check also refuses without a sound AI.
    if (!MiscSpeech::IsVehicleTypeOK())
        return;
    Plexo::Arrest_BullhornArrestStruct data{mSpeakerID, Speech::HighIntensity()};
    JVX_SCHEDULE(Arrest_BullhornArrest, data);
}

void JVXCop::SuspectConfirmed()
{
    if (!SoundAI::Exists())
        return;
    Plexo::Setup_SuspectConfirmedStruct data{mSpeakerID, Speech::Suspects()};
    JVX_SCHEDULE(Setup_SuspectConfirmed, data);
}

void JVXCop::FocusChange()
{
    Plexo::AnytimeEvents_FocusChangeStruct data{mSpeakerID, Speech::HighIntensity()};
    JVX_SCHEDULE(AnytimeEvents_FocusChange, data);
}

// The intensity follows the speed of this car and not the sound AI as in most sighting lines: 80
// mph is still normal, anything above is high.
void JVXCop::Spotted()
{
    Plexo::AnytimeEvents_SpottedStruct data{mSpeakerID, mSpeed <= 80.0f ? Type_intensity_Normal : Type_intensity_High};
    JVX_SCHEDULE(AnytimeEvents_Spotted, data);
}

void JVXCop::DirectionChange()
{
    const SoundAI *ai = SoundAI::Get();
    // A direction of 0 names no heading, so there is no change to report.
    if (ai == nullptr || ai->GetPlayerDirection() == 0)
        return;
    Plexo::AnytimeEvents_DirectionHighStruct data{mSpeakerID, static_cast<Type_direction>(ai->GetPlayerDirection())};
    JVX_SCHEDULE(AnytimeEvents_DirectionHigh, data);
}

void JVXCop::CallForSwarming()
{
    Plexo::Backup_CallForSwarmingStruct data{mSpeakerID};
    JVX_SCHEDULE(Backup_CallForSwarming, data);
}

void JVXCop::SpotterWanted()
{
    Plexo::Setup_SpotterWantedStruct data{mSpeakerID};
    JVX_SCHEDULE(Setup_SpotterWanted, data);
}

void JVXCop::Offroad(Type_offroad_moment_id id, bool again)
{
    Plexo::AnytimeEvents_OffroadMomentStruct data{
        mSpeakerID, id, again ? Type_first_subsequent_subsequent : Type_first_subsequent_first};
    JVX_SCHEDULE(AnytimeEvents_OffroadMoment, data);
}

void JVXCop::WeatherReport()
{
    Plexo::AnytimeEvents_WeatherReportStruct data{mSpeakerID};
    JVX_SCHEDULE(AnytimeEvents_WeatherReport, data);
}

void JVXCop::CallForRB()
{
    const SoundAI *ai = SoundAI::Get();
    if (ai == nullptr)
        return;
    // Asks for spikes if they are enabled at all. RBApproach instead counts the strips of the
    // roadblock that really stands there, so the two lines may name different types.
    Plexo::StaticRoadblock_CallForRBStruct data{mSpeakerID, GetRandomizedCode(),
                                                ai->SpikesEnabled() ? Type_roadblock_type_Spikes
                                                                    : Type_roadblock_type_Roadblock_Generic_};
    JVX_SCHEDULE(StaticRoadblock_CallForRB, data);
}

void JVXCop::RBReminder()
{
    Plexo::StaticRoadblock_RBReminderStruct data{mSpeakerID, GetRandomizedCode()};
    JVX_SCHEDULE(StaticRoadblock_RBReminder, data);
}

void JVXCop::NegRBReply()
{
    // The helicopter inherits this reply but stays silent.
    if (IsHeli())
        return;
    Plexo::StaticRoadblock_NegativeRBReplyStruct data{mSpeakerID};
    JVX_SCHEDULE(StaticRoadblock_NegativeRBReply, data);
}

void JVXCop::RBApproach()
{
    const SoundAI *ai = SoundAI::Get();
    const IRoadBlock *roadblock = ai != nullptr ? ai->GetRoadblock() : nullptr;
    if (roadblock == nullptr)
        return;
    Plexo::StaticRoadblock_RBApproachStruct data{mSpeakerID, roadblock->GetNumSpikeStrips() == 0
                                                                 ? Type_roadblock_type_Roadblock_Generic_
                                                                 : Type_roadblock_type_Spikes};
    JVX_SCHEDULE(StaticRoadblock_RBApproach, data);
}

void JVXCop::RBEngage(bool spikes)
{
    const SoundAI *ai = SoundAI::Get();
    // The roadblock must still exist, although the kind of engagement comes from the caller and is
    // not read from it.
    if (ai == nullptr || ai->GetRoadblock() == nullptr)
        return;
    Plexo::StaticRoadblock_RBEngageStruct data{mSpeakerID, spikes ? Type_roadblock_engage_type_spikes
                                                                  : Type_roadblock_engage_type_roadblock};
    JVX_SCHEDULE(StaticRoadblock_RBEngage, data);
}

void JVXCop::PursuitApproaching()
{
    if (!SoundAI::Exists())
        return;
    Plexo::StaticRoadblock_PursuitApproachingStruct data{mSpeakerID, Speech::Suspects()};
    JVX_SCHEDULE(StaticRoadblock_PursuitApproaching, data);
}

void JVXCop::RBAverted()
{
    Plexo::StaticRoadblock_RBAvertedStruct data{mSpeakerID};
    JVX_SCHEDULE(StaticRoadblock_RBAverted, data);
}

void JVXCop::CallForSubRB()
{
    if (!SoundAI::Exists())
        return;
    Plexo::StaticRoadblock_CallForRB_subStruct data{mSpeakerID};
    JVX_SCHEDULE(StaticRoadblock_CallForRB_sub, data);
}

// The ram interrupts from here to TBoned differ just in the event they schedule. The caller judges
// the intensity; the sound AI is not asked.
void JVXCop::RearEnded(Type_intensity intensity)
{
    Plexo::Interrupts_InterruptRam_REStruct data{mSpeakerID, intensity};
    JVX_SCHEDULE(Interrupts_InterruptRam_RE, data);
}

void JVXCop::HeadOn(Type_intensity intensity)
{
    Plexo::Interrupts_InterruptRam_HOStruct data{mSpeakerID, intensity};
    JVX_SCHEDULE(Interrupts_InterruptRam_HO, data);
}

void JVXCop::SideSwiped(Type_intensity intensity)
{
    Plexo::Interrupts_InterruptRam_SSStruct data{mSpeakerID, intensity};
    JVX_SCHEDULE(Interrupts_InterruptRam_SS, data);
}

void JVXCop::TBoned(Type_intensity intensity)
{
    Plexo::Interrupts_InterruptRam_TBStruct data{mSpeakerID, intensity};
    JVX_SCHEDULE(Interrupts_InterruptRam_TB, data);
}

void JVXCop::SuspectRollover(Type_intensity intensity)
{
    Plexo::AnytimeEvents_CollWorld_FlipStruct data{mSpeakerID, intensity};
    JVX_SCHEDULE(AnytimeEvents_CollWorld_Flip, data);
}

void JVXCop::SuspectAirborne(Type_intensity intensity)
{
    Plexo::AnytimeEvents_CollWorld_AirStruct data{mSpeakerID, intensity};
    JVX_SCHEDULE(AnytimeEvents_CollWorld_Air, data);
}

void JVXCop::SuspectSpunout(Type_intensity intensity)
{
    Plexo::AnytimeEvents_CollWorld_SpinStruct data{mSpeakerID, intensity};
    JVX_SCHEDULE(AnytimeEvents_CollWorld_Spin, data);
}

void JVXCop::SuspectBrake()
{
    Plexo::AnytimeEvents_SuspectBrakeStruct data{mSpeakerID};
    JVX_SCHEDULE(AnytimeEvents_SuspectBrake, data);
}

// Exchanges who speaks, not what is driven: speaker id and call sign change places, while handle,
// rank, timers and damage stay with each voice.
void JVXCop::SwapVoices(JVXCop *other)
{
    if (other == nullptr)
        return;
    std::swap(mSpeakerID, other->mSpeakerID);
    std::swap(mCallsign, other->mCallsign);
}

bool JVXCop::IsPrimary() const
{
    // A range test on the ids, so it depends on their numeric order: a new id placed between Heli
    // and Primary3 would count as primary.
    return (mSpeakerID >= Heli && mSpeakerID <= Primary3) || mSpeakerID == Cross;
}

// Returns true when the unit moves up to rank 0 from a rank above it. Going from 2 to 0 speaks,
// resets and returns true; 2 to 1 or 0 to 0 just stores the rank.
bool JVXCop::SetRank(int r)
{
    // Must be worked out before mRank is overwritten below.
    const bool handsOver = r == 0 && mRank > 0;
    if (handsOver)
    {
        PrimaryEngage();
        // Leaves the voice inactive with its counts cleared. Speaker id and call sign are kept, so
        // the engage line and later ones name the same unit.
        Reset();
    }
    mRank = r;
    return handsOver;
}

void JVXCop::WasRammed()
{
    ++mNumRammed;
    mLastRammedTime = WorldTimer;
}

float JVXCop::GetTimeLastSeen() const
{
    return Speech::SecondsSince(mTimeNoLOS);
}

// Counts from the last update that found the car grounded, inactive or without wheel data, so it
// stays small in normal driving.
float JVXCop::GetTimeAirborne() const
{
    return Speech::SecondsSince(mTimeAirborne);
}

float JVXCop::GetTimeLastRammed() const
{
    return Speech::SecondsSince(mLastRammedTime);
}

// Grows while the player pulls away or is out of sight, because Update stamps the timer when the
// seen distance shrinks or holds.
float JVXCop::GetTimeLastClosing() const
{
    return Speech::SecondsSince(mT_closingDist);
}

void JVXCop::SayCollisionWorld(Type_world_object_type type, bool alwaysOneUnit)
{
    const SoundAI *ai = SoundAI::Get();
    // Several units are named when a pursuit exists and more than one cop sees the player. The
    // flag overrides this and forces the singular.
    const bool several = !alwaysOneUnit && ai != nullptr && ai->GetPursuit() != nullptr && ai->NumCopsWithLOS() > 1;
    Plexo::AnytimeEvents_CollisionWorldStruct data{
        mSpeakerID, type, several ? Type_num_units_multiple_units_in_pursuit : Type_num_units_one_unit_in_pursuit};
    JVX_SCHEDULE(AnytimeEvents_CollisionWorld, data);
}

void JVXCop::Impact_Suspect_World()
{
    const SoundAI *ai = SoundAI::Get();
    // The low-heat wording is kept for the first such collision at normal intensity. Once the
    // event has been said, or at high intensity, the generic word is used.
    const bool generic =
        Speech::Manager::HasBeenSaid(kSPCH1_EventID_CollisionWorld) || (ai != nullptr && ai->IsHighIntensity());
    SayCollisionWorld(generic ? Type_world_object_type_generic : Type_world_object_type_low_heat_collision, false);
}

void JVXCop::Impact_Suspect_Semi()
{
    SayCollisionWorld(Type_world_object_type_semi, false);
}

void JVXCop::Impact_Suspect_Train()
{
    SayCollisionWorld(Type_world_object_type_train, false);
}

void JVXCop::Impact_Suspect_Guardrail()
{
    SayCollisionWorld(Type_world_object_type_guardrail, false);
}

void JVXCop::Impact_Suspect_GasStation()
{
    const SoundAI *ai = SoundAI::Get();
    if (ai == nullptr || ai->GetPursuitState() != SoundAI::kActive)
        return;
    // Unlike the other impacts, this line speaks for one unit however many see the player, and it
    // needs an active pursuit.
    SayCollisionWorld(Type_world_object_type_gas_station, true);
}

void JVXCop::Impact_Suspect_Spikebelt()
{
    // The spike belt cuts into whatever the radio is saying.
    if (Speech::GameSpeech *copSpeech = Speech::CopSpeech())
        copSpeech->ReleaseResource();
    // Done before the new line is scheduled, so that the clearing cannot touch that line.
    Speech::Manager::ClearPlayback();
    SayCollisionWorld(Type_world_object_type_spike_belt, false);
}

void JVXCop::Impact_Suspect_Traffic(Type_intensity intensity)
{
    // Traffic hits bypass SayCollisionWorld because their event carries an intensity instead of an
    // object type and a number of units.
    Plexo::AnytimeEvents_CollWorld_CiviStruct data{mSpeakerID, intensity};
    JVX_SCHEDULE(AnytimeEvents_CollWorld_Civi, data);
}
