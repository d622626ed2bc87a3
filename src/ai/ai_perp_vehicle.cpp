/*
 * Runs the driver that police can chase: its racing skill, its heat, its hiding places and the
 * damage it is blamed for. Each think runs the base driving update, then works out the catch-up
 * skill, and then either follows the running pursuit or looks for a zone that starts one, before
 * judging whether the car is hidden. Heat picks the pursuit tuning collections, which are reloaded
 * only when the whole level or the kind of table changes. Collisions and explosions arrive
 * separately through the causality callbacks, which pass a start time from object to object so
 * that late consequences are no longer charged. Costs and infractions count only while mPursuit is
 * set.
 */
#include "ai/ai_perp_vehicle.h"

#include "ai/ai_tables.h"
#include "ai/ai_target.h"
#include "ai/itraffic_ai.h"
#include "attrib/attrib_classes.h"
#include "attrib/attrib_key.h"
#include "base/bmath.h"
#include "base/string_hash.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gcharacter.h"
#include "gameplay/ginfraction_manager.h"
#include "gameplay/gmanager.h"
#include "gameplay/gmessages.h"
#include "gameplay/iplayer.h"
#include "main/average.h"
#include "main/table.h"
#include "physics/iexplosion.h"
#include "physics/physics_object.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "physics/simable_type.h"
#include "police/icop_mgr.h"
#include "police/ipursuit.h"
#include "police/ipursuit_ai.h"
#include "sim/imodel.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "sim/sim_collision.h"
#include "track/track_path.h"
#include "vehicle/iinput.h"
#include "vehicle/performance_info.h"
#include "world/road_network.h"

#include <algorithm>
#include <cmath>

namespace
{
// Base skill of a quick race by difficulty, with and without the catch-up of the race.
const float Tweak_QuickRaceSkills[] = {0.15f, 0.4f, 1.0f};
// Differs from the table above only at the hardest setting, 0.8 against 1.0. Both need three
// entries, because ComputeSkill clamps the difficulty to 0..2 and indexes either one.
const float Tweak_QuickRaceSkillsNoGlue[] = {0.15f, 0.4f, 0.8f};

constexpr int kGlueTimeSamples = 10;
constexpr int kGlueDerivativeSamples = 5;
constexpr float kGlueFrequency = 1.0f;
constexpr float kNoHidingThreshold = 999.0f; // a latch time above it means hiding is off for this visit
constexpr int kHeatLevelLimit = 1000;        // heat levels beyond it all read the default tuning

float Clamp01(float x)
{
    return std::min(std::max(x, 0.0f), 1.0f);
}

float Dot(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The integer part of a heat. Heat can come from a script's message, so the conversion saturates
// instead of overflowing; every level that far out reads the default tuning anyway.
int HeatLevel(float heat)
{
    // Tested first because NaN passes through the min and max below unchanged, and converting it
    // to int is undefined.
    if (std::isnan(heat))
        return 0;
    const float limit = static_cast<float>(kHeatLevelLimit);
    // The cast drops the fraction towards zero: 2.9 is level 2, and -0.5 is level 0.
    return static_cast<int>(std::min(std::max(heat, -limit), limit));
}

// The collection entry `index` of a table names, or the class's "default" collection when the
// index lies outside the table or the entry names nothing that exists.
const Attrib::Collection *TableEntry(uint32_t classKey, unsigned int count, const Attrib::RefSpec &(*read)(
                                         const Attrib::Gen::pursuitescalation &, unsigned int),
                                     const Attrib::Gen::pursuitescalation &escalation, int index)
{
    uint32_t key = 0;
    // A heat of 0.5 is level 0 and arrives as index -1: nothing is read, the key stays 0 and the
    // lookup falls back to the default collection.
    if (index >= 0 && static_cast<unsigned int>(index) < count)
        key = read(escalation, static_cast<unsigned int>(index)).GetCollectionKey();
    return Attrib::FindCollectionWithDefault(classKey, key);
}

// This reader and the three after it share one signature, so TableEntry can do its range check
// once for four different tables.
const Attrib::RefSpec &HeatTable(const Attrib::Gen::pursuitescalation &e, unsigned int i)
{
    return e.heattable(i);
}
const Attrib::RefSpec &RaceTable(const Attrib::Gen::pursuitescalation &e, unsigned int i)
{
    return e.racetable(i);
}
const Attrib::RefSpec &SupportTable(const Attrib::Gen::pursuitescalation &e, unsigned int i)
{
    return e.supporttable(i);
}
const Attrib::RefSpec &SupportRaceTable(const Attrib::Gen::pursuitescalation &e, unsigned int i)
{
    return e.supportracetable(i);
}

// A null simable gives null, so callers can test the result alone.
template <typename T>
T *Interface(ISimable *simable)
{
    T *found = nullptr;
    if (simable != nullptr)
        simable->QueryInterface(&found);
    return found;
}

bool IsRaceType(const GRaceStatus *race, GRace::Type type)
{
    // No race and a race without parameters both match no type at all.
    const GRaceParameters *params = race != nullptr ? race->GetRaceParameters() : nullptr;
    return params != nullptr && params->GetRaceType() == type;
}

// A prop knocked loose by an earlier hit: its side of the collision is flagged detached.
bool IsKnockedLoose(const Sim::Collision::Info &cinfo, const ISimable *prop)
{
    HSIMABLE__ *handle = prop->GetInstanceHandle();
    return (cinfo.objA == handle && (cinfo.flags & Sim::Collision::Info::kObjADetached) != 0) ||
           (cinfo.objB == handle && (cinfo.flags & Sim::Collision::Info::kObjBDetached) != 0);
}

// The cost of a vehicle hit, in whole steps of kCostStep and at least one step, by closing speed.
float ScaledHitCost(float cost, float closingSpeed)
{
    const float scale = Clamp01((closingSpeed - AIPerpVehicle::kMinDamageSpeed) / AIPerpVehicle::kFullDamageSpeedRange);
    // Truncation keeps the cost on whole steps: a cost worth five steps at scale 0.5 gives 2.5, so
    // two steps are charged. At or below kMinDamageSpeed the scale is 0, and the minimum of one
    // step applies.
    const float steps = std::trunc((cost / AIPerpVehicle::kCostStep) * scale);
    return std::max(AIPerpVehicle::kCostStep, AIPerpVehicle::kCostStep * steps);
}
} // namespace

float AIPerpVehicle::sStagger = 0.0f;

// Hands out 0, then one kStaggerStep more per car, and starts again at 0 once the sum passes 1.
// The counter is shared by all drivers, so cars built one after another get different offsets for
// their thinks.
float AIPerpVehicle::NextStagger()
{
    const float stagger = sStagger;
    sStagger += kStaggerStep;
    if (sStagger > 1.0f)
        sStagger = 0.0f;
    return stagger;
}

// fGlueTimer starts at a random value so that racers created together do not all take their
// catch-up samples in the same think.
AIPerpVehicle::AIPerpVehicle(const BehaviorParams &params)
    : AIVehiclePid(params, kThinkRate, NextStagger(), Sim::TASK_FRAME_FIXED), IPerpetrator(params.fowner),
      ICause(params.fowner), ICheater(params.fowner), mHeat(1.0f), mCostToState(0), mPendingRepPointsNormal(0),
      mPendingRepPointsFromCopDestruction(0), mHiddenFromCars(false), mHiddenFromHelicopters(false),
      mWasInRaceEventLastHeatUpdate(false), mHiddenZoneTimer(0.0f), mHiddenZoneLatchTime(kHiddenZoneLatchTime),
      mWasInZoneLastUpdate(false), mPursuitZoneCheck(0), mPursuitLevelAttrib(nullptr),
      mPursuitSupportAttrib(nullptr), mPursuitEscalationAttrib(nullptr), pRacerInfo(nullptr), fBaseSkill(0.5f),
      fGlueSkill(0.0f), pGlueError(new PidError(kGlueTimeSamples, kGlueDerivativeSamples, kGlueFrequency)),
      fGlueTimer(bRandom(1.0f)), fGlueOutput(0.0f), LastTrafficHitTime(-1.0f), m911CallTimer(0.0f)
{
    // Has to exist before SetHeat, which reads its tables through this pointer without a test.
    mPursuitEscalationAttrib = new Attrib::Gen::pursuitescalation(Attrib::StringToKey("default"));
    // mHeat already holds 1, so the level does not change here. It is the null mPursuitLevelAttrib
    // that makes this call load the first tuning.
    SetHeat(1.0f);
    // The car starts as its own cause, but at time 0, so the start does not count as a recent hit.
    if (mIOwner != nullptr)
        mIOwner->SetCausality(ICause::GetInstanceHandle(), 0.0f);
}

AIPerpVehicle::~AIPerpVehicle()
{
    // The driver owns the three attribute objects and the error history. pRacerInfo is only
    // borrowed and is left alone.
    delete mPursuitLevelAttrib;
    delete mPursuitSupportAttrib;
    delete mPursuitEscalationAttrib;
    delete pGlueError;
}

// ---- Skill ----

void AIPerpVehicle::SetRacerInfo(GRacerInfo *info)
{
    // Stored before the computation, which reads the character's skill level through it. Passing
    // null leaves a career driver with base skill 0.
    pRacerInfo = info;
    ComputeSkill();
}

void AIPerpVehicle::ComputeSkill()
{
    // Cleared first, so each early return, such as no race or a player's car, leaves the driver
    // without base skill.
    fBaseSkill = 0.0f;
    const GRaceStatus *race = GRaceStatus::Get();
    if (race == nullptr || (mIOwner != nullptr && mIOwner->IsPlayer()))
        return;
    if (race->GetRaceContext() == GRace::kRaceContext_QuickRace)
    {
        // A quick race without race parameters never happens in the game; it gets no skill
        // rather than a read through nothing.
        const GRaceParameters *params = race->GetRaceParameters();
        if (params == nullptr)
            return;
        const int difficulty = std::min(std::max(static_cast<int>(params->GetDifficulty()), 0), 2);
        fBaseSkill = params->GetCatchUp() ? Tweak_QuickRaceSkills[difficulty] : Tweak_QuickRaceSkillsNoGlue[difficulty];
    }
    else if (race->GetRaceContext() == GRace::kRaceContext_Career && pRacerInfo != nullptr &&
             pRacerInfo->mGameCharacter != nullptr)
    {
        const float s = Clamp01(static_cast<float>(pRacerInfo->mGameCharacter->SkillLevel()) * 0.01f);
        const float d = race->GetAdaptiveDifficutly();
        // The sign of d picks the table and also the direction of the change. Skill level 60 gives
        // s = 0.6; with d = -0.5 and a table value of 0.2 the result is 0.6 - 0.1 = 0.5. At d = 0
        // the table has no effect.
        const Table &table = d > 0.0f ? AdaptiveSkillUpTable : AdaptiveSkillDownTable;
        fBaseSkill = Clamp01(s + d * table.GetValue(s));
    }
}

float AIPerpVehicle::GetSkill() const
{
    return Clamp01(fBaseSkill + fGlueSkill);
}

float AIPerpVehicle::GetShortcutSkill() const
{
    // Uses fGlueOutput, which ScaleGlueSkill does not touch, whereas GetSkill adds the scaled
    // fGlueSkill.
    return Clamp01(fBaseSkill + fGlueOutput);
}

float AIPerpVehicle::GetCatchupCheat() const
{
    // Only the part of the skill that GetSkill cuts off above 1 counts. A base of 0.8 with a glue
    // of 0.5 sums to 1.3, so GetSkill returns 1 and the cheat is 0.3 times the table's value for
    // 0.8.
    return Clamp01(fBaseSkill + fGlueSkill - 1.0f) * CatchupCheatTable.GetValue(fBaseSkill);
}

float AIPerpVehicle::GetPercentRaceComplete() const
{
    return pRacerInfo != nullptr ? pRacerInfo->mPctRaceComplete : 0.0f;
}

// ---- The think ----

void AIPerpVehicle::Update(float dT)
{
    // Runs on below zero without a clamp; Set911CallTime copes by taking the larger value.
    m911CallTimer -= dT;
    AIVehiclePid::Update(dT);
    if (mDriveToNav != nullptr)
        mDriveToNav->SetRaceFilter(IsRacing() && WRoadNetwork::IsRaceFilterValid());
    // Cleared on each think because UpdateGlue returns early for a driver that is not racing,
    // which would otherwise keep the last catch-up.
    fGlueSkill = 0.0f;
    fGlueOutput = 0.0f;
    UpdateGlue(dT);

    const IRigidBody *body = Body();
    if (body == nullptr)
        return;
    const UMath::Vector3 &p = body->GetPosition();
    // Both flags are rebuilt from nothing in each think, and only UpdateHiding sets them again.
    // Without a pursuit canHide stays true.
    mHiddenFromCars = false;
    mHiddenFromHelicopters = false;
    bool canHide = true;
    if (mPursuit != nullptr)
        UpdatePursuitState(canHide);
    else
        UpdatePursuitStartZone(p);
    UpdateHiding(dT, canHide, p);
}

// Catch-up towards the players, for an AI racer that is racing.
void AIPerpVehicle::UpdateGlue(float dT)
{
    if (!IsRacing() || pRacerInfo == nullptr || (mVehicle != nullptr && mVehicle->IsStaging()) ||
        (mIOwner != nullptr && mIOwner->IsPlayer()))
        return;
    fGlueTimer += dT;
    // The player test also protects RecordGlueError, which dereferences the first player vehicle.
    // Without a player the timer simply keeps growing.
    if (fGlueTimer > kGlueSampleTime && IVehicle::First(VEHICLE_PLAYERS) != nullptr)
        RecordGlueError();
    const bool emulated = IsSimplePhysicsActive();
    // Cannot be null here, since IsRacing has already required a race status. RecordGlueError
    // relies on the same check.
    const GRaceStatus *race = GRaceStatus::Get();
    if (!race->ComputeCatchUpSkill(pRacerInfo, pGlueError, &fGlueOutput, &fGlueSkill, emulated))
    {
        // Both outputs are cleared on failure, so a partly filled result cannot reach the skill
        // getters.
        fGlueOutput = 0.0f;
        fGlueSkill = 0.0f;
        return;
    }
    if (!emulated)
        ScaleGlueSkill();
}

// Once a second: how far (m) the players are ahead of this racer.
void AIPerpVehicle::RecordGlueError()
{
    GRaceStatus *race = GRaceStatus::Get();
    float total = 0.0f;
    int count = 0;
    for (IVehicle *vehicle : IVehicle::GetList(VEHICLE_PLAYERS))
    {
        for (unsigned int i = 0; i < race->GetRacerCount(); ++i)
        {
            const GRacerInfo *racer = race->GetRacerInfo(i);
            // A player vehicle that matches no racer adds neither progress nor count, so it does
            // not pull the average down.
            if (racer->GetSimable() == vehicle->GetSimable())
            {
                total += racer->mPctRaceComplete;
                ++count;
                break;
            }
        }
    }
    const float average = count > 0 ? total / static_cast<float>(count) : 0.0f;
    // Positive when the players are ahead. With players at 50 percent, this racer at 45 and a race
    // of 4000 m, the error is 5 * 0.01 * 4000 = 200 m.
    float error = (average - pRacerInfo->mPctRaceComplete) * 0.01f * race->fRaceLength;
    Physics::Info::Performance performance;
    // Only the first player's car is consulted, whatever the number of players. The lower its
    // TopSpeed figure is below 1, the more the error is enlarged.
    if (IVehicle::First(VEHICLE_PLAYERS)->GetPerformance(performance))
        error *= 1.0f + kSlowCarGlueBoost * (1.0f - performance.TopSpeed);
    pGlueError->Record(error, fGlueTimer, false, false);
    // Subtracting the period rather than clearing the timer carries the remainder over, so the
    // average sampling rate holds. Record above needs the full elapsed time, hence the order.
    fGlueTimer -= kGlueSampleTime;
}

void AIPerpVehicle::ScaleGlueSkill()
{
    const bool speedTrap = IsRaceType(GRaceStatus::Get(), GRace::kRaceType_SpeedTrap);
    // Catching up and slowing down have separate tables, both read by base skill, while a speed
    // trap race uses one scale for both directions.
    if (fGlueSkill > 0.0f)
        fGlueSkill *= speedTrap ? kSpeedTrapGlueScale : CatchupGlueTable.GetValue(fBaseSkill);
    else if (fGlueSkill < 0.0f)
        fGlueSkill *= speedTrap ? kSpeedTrapGlueScale : SlowDownGlueTable.GetValue(fBaseSkill);
}

// A pursuit that has all but lost the driver lets it hide; a busted driver's input is frozen.
void AIPerpVehicle::UpdatePursuitState(bool &canHide)
{
    canHide = mPursuit->GetEvadeLevel() >= kMinEvadeLevelToHide;
    if (!mPursuit->IsPerpBusted() || mIInput == nullptr)
        return;
    // The base update has already run in this think, so these values replace whatever it asked of
    // the controls. They are written again on each think while the driver stays busted.
    mIInput->SetControlGas(0.0f);
    mIInput->SetControlBrake(1.0f);
    mIInput->SetControlSteering(0.0f);
    mIInput->SetControlSteeringVertical(0.0f);
    mIInput->SetControlHandBrake(1.0f);
    mIInput->SetControlNOS(false);
}

// Every eleventh think without a pursuit: a free-roaming driver in a pursuit-start zone starts one.
void AIPerpVehicle::UpdatePursuitStartZone(const UMath::Vector3 &position)
{
    // The counter starts at 0, so the first call goes through. It is then refilled before the
    // other tests, so a check that fails on any of them also waits a full interval.
    if (--mPursuitZoneCheck >= 0)
        return;
    mPursuitZoneCheck = kPursuitZoneCheckInterval;
    ICopMgr *cops = ICopMgr::Get();
    if (cops == nullptr || !cops->VehicleSpawningEnabled(false))
        return;
    const GRaceStatus *race = GRaceStatus::Get();
    // Having no race status at all counts as roaming.
    if (race != nullptr && race->mPlayMode != GRaceStatus::kPlayMode_Roaming)
        return;
    // The forced pursuit chases the first local player: only that player's own car starts it, never
    // a rival left roaming after its race or any other driver passing through the zone.
    const IPlayer *player = IPlayer::First(PLAYER_LOCAL);
    if (player == nullptr || mIOwner == nullptr || !UTL::COM::ComparePtr(player->GetSimable(), mIOwner))
        return;
    // Track zones use map axes, where map x is world z and map y is negated world x: world x 10, z
    // 20 becomes (20, -10).
    const bVector2 mapPosition(position.z, -position.x);
    if (TheTrackPathManager.FindZone(&mapPosition, TRACK_PATH_ZONE_PURSUIT_START, nullptr) == nullptr)
        return;
    // The lockout is lifted before the request goes out. The message carries the whole level only,
    // so a heat of 2.7 is sent as 2.
    cops->LockoutCops(false);
    MForcePursuitStart(HeatLevel(GetHeat())).Post(UCrc32("AICopManager"));
}

void AIPerpVehicle::UpdateHiding(float dT, bool canHide, const UMath::Vector3 &position)
{
    const bVector2 mapPosition(position.z, -position.x);
    const float height = position.y - Body()->GetDimension().y;
    bool inside = false;
    // Zones may overlap, so each result is passed back in to find the next one, until none is
    // left.
    for (const TrackPathZone *zone = TheTrackPathManager.FindZone(&mapPosition, TRACK_PATH_ZONE_HIDDEN, nullptr);
         zone != nullptr;
         zone = TheTrackPathManager.FindZone(&mapPosition, TRACK_PATH_ZONE_HIDDEN, const_cast<TrackPathZone *>(zone)))
    {
        // An elevation of 0 accepts any height. Otherwise the zone counts only near its own
        // height, which keeps a car on a bridge out of a zone beneath it.
        if (zone->Elevation != 0.0f && std::fabs(zone->Elevation - height) >= kZoneElevationTolerance)
            continue;
        // The latch time is fixed on entry and kept for the whole visit. A driver who comes in
        // while closely chased stays unable to hide there even if the pursuit later falls back,
        // until it leaves and enters again.
        if (!mWasInZoneLastUpdate)
        {
            mWasInZoneLastUpdate = true;
            mHiddenZoneLatchTime = canHide ? kHiddenZoneLatchTime : kNoHidingLatchTime;
        }
        // The inside flag lets the timer advance once per think, however many zones overlap. With
        // hiding off the timer is held at 0 and so never passes the latch.
        if (!inside)
            mHiddenZoneTimer = mHiddenZoneLatchTime > kNoHidingThreshold ? 0.0f : mHiddenZoneTimer + dT;
        inside = true;
        if (mHiddenZoneTimer <= mHiddenZoneLatchTime)
            continue;
        // The zone's first data word is the hash of whom it hides from; a value that is neither of
        // the two hides from both.
        const unsigned int from = static_cast<unsigned int>(zone->Data[0]);
        if (from == bStringHash("Car"))
            mHiddenFromCars = true;
        else if (from == bStringHash("Heli"))
            mHiddenFromHelicopters = true;
        else
            mHiddenFromCars = mHiddenFromHelicopters = true;
    }
    // Leaving the last zone clears the timer and arms a new latch decision for the next entry.
    if (!inside)
    {
        mWasInZoneLastUpdate = false;
        mHiddenZoneTimer = 0.0f;
    }
}

bool AIPerpVehicle::IsPartiallyHidden(float &howHidden) const
{
    if (mHiddenZoneTimer > kPartiallyHiddenTime)
    {
        // Grows with the time spent in the zone: half the latch time gives 0.5, and it is capped
        // at 1 once the car is fully hidden.
        howHidden = std::min(mHiddenZoneTimer / mHiddenZoneLatchTime, 1.0f);
        return true;
    }
    howHidden = 0.0f;
    return false;
}

// ---- Heat ----

void AIPerpVehicle::SetHeat(float heat)
{
    const GRaceStatus *race = GRaceStatus::Get();
    const GRaceParameters *params = race != nullptr ? race->GetRaceParameters() : nullptr;
    // Race tuning applies while racing, unless the parameters mark a pursuit race. Missing
    // parameters count as an ordinary race.
    const bool useRaceHeatNow = race != nullptr && race->mPlayMode == GRaceStatus::kPlayMode_Racing &&
                                (params == nullptr || !params->GetIsPursuitRace());
    const bool raceEventStatusChanged = useRaceHeatNow != mWasInRaceEventLastHeatUpdate;
    mWasInRaceEventLastHeatUpdate = useRaceHeatNow;
    const int level = HeatLevel(heat);
    // Compares whole levels: going from 2.1 to 2.9 keeps the loaded tuning, while 2.9 to 3.0
    // replaces it. Entering or leaving a race event replaces it even at the same heat, since the
    // other tables then apply. The old objects are deleted, so a pointer to them must not be kept
    // across this call.
    if (level != HeatLevel(mHeat) || raceEventStatusChanged)
    {
        delete mPursuitLevelAttrib;
        delete mPursuitSupportAttrib;
        mPursuitLevelAttrib = nullptr;
        mPursuitSupportAttrib = nullptr;
    }
    if (mPursuitLevelAttrib == nullptr)
    {
        // Below level 1, or beyond the tables, the tuning is the "default" collections.
        const Attrib::Gen::pursuitescalation &e = *mPursuitEscalationAttrib;
        // Levels count from 1 and tables from 0, so level 1 reads the first entry.
        const int index = level - 1;
        const uint32_t levels = Attrib::Gen::pursuitlevels::ClassKey();
        const uint32_t support = Attrib::Gen::pursuitsupport::ClassKey();
        mPursuitLevelAttrib = new Attrib::Gen::pursuitlevels(
            useRaceHeatNow ? TableEntry(levels, e.Num_racetable(), &RaceTable, e, index)
                           : TableEntry(levels, e.Num_heattable(), &HeatTable, e, index));
        mPursuitSupportAttrib = new Attrib::Gen::pursuitsupport(
            useRaceHeatNow ? TableEntry(support, e.Num_supportracetable(), &SupportRaceTable, e, index)
                           : TableEntry(support, e.Num_supporttable(), &SupportTable, e, index));
    }
    // Stored last, because the comparison above needs the previous heat. The value keeps its
    // fraction and is not clamped.
    mHeat = heat;
}

// ---- Pursuit bookkeeping ----

void AIPerpVehicle::AddCostToState(int cost)
{
    const GRaceStatus *race = GRaceStatus::Get();
    if (race == nullptr || mPursuit == nullptr)
        return;
    // Outside career and challenge races the cost is dropped entirely, from the driver's total and
    // from the pursuit's.
    if (race->GetRaceContext() != GRace::kRaceContext_Career && !IsRaceType(race, GRace::kRaceType_Challenge))
        return;
    mCostToState += cost;
    mPursuit->NotifyPropertyDamaged(cost);
}

void AIPerpVehicle::AddToPendingRepPointsNormal(int amount)
{
    const GRaceStatus *race = GRaceStatus::Get();
    // Points are earned only while roaming or in a challenge race; in other cases the amount is
    // lost, not deferred.
    if (race != nullptr &&
        (race->mPlayMode == GRaceStatus::kPlayMode_Roaming || IsRaceType(race, GRace::kRaceType_Challenge)))
        mPendingRepPointsNormal += amount;
}

void AIPerpVehicle::AddToPendingRepPointsFromCopDestruction(int amount)
{
    const GRaceStatus *race = GRaceStatus::Get();
    if (race != nullptr &&
        (race->mPlayMode == GRaceStatus::kPlayMode_Roaming || IsRaceType(race, GRace::kRaceType_Challenge)))
        mPendingRepPointsFromCopDestruction += amount;
}

void AIPerpVehicle::ClearPendingRepPoints()
{
    mPendingRepPointsNormal = 0;
    mPendingRepPointsFromCopDestruction = 0;
}

void AIPerpVehicle::Set911CallTime(float time)
{
    // A shorter request never cuts a running one: 5 s asked for with 8 s left keeps 8.
    m911CallTimer = std::max(time, m911CallTimer);
}

bool AIPerpVehicle::IsRacing() const
{
    const GRaceStatus *race = GRaceStatus::Get();
    // Callers use pRacerInfo and the race status without further tests once this is true, so both
    // conditions have to stay.
    return pRacerInfo != nullptr && race != nullptr && race->mPlayMode == GRaceStatus::kPlayMode_Racing &&
           mTarget != nullptr && mTarget->IsValid();
}

bool AIPerpVehicle::IsBeingPursued() const
{
    // Searches the targets of all pursuits instead of reading mPursuit, so it depends only on who
    // is being chased.
    for (IPursuit *pursuit : IPursuit::GetList())
    {
        const AITarget *target = pursuit->GetTarget();
        if (target != nullptr && target->GetSimable() == mIOwner)
            return true;
    }
    return false;
}

// ---- Causality ----

void AIPerpVehicle::OnCausedExplosion(IExplosion *explosion, ISimable *to)
{
    if (explosion == nullptr || to == nullptr)
        return;
    // The start time of the chain that led to the explosion, not the moment it went off, so a late
    // blast can be too old to charge.
    const float causeTime = explosion->GetCausalityTime();
    if (Sim::GetTime() - causeTime <= kChainTime)
    {
        float cost = 0.0f;
        if (to->GetSimableType() == SIMABLE_SMACKABLE)
        {
            const IModel *model = to->GetModel();
            if (model != nullptr && model->IsRootModel())
                cost = static_cast<float>(Attrib::Gen::smackable(to->GetAttributes()).COST_TO_STATE());
        }
        else if (IVehicle *vehicle = Interface<IVehicle>(to))
        {
            // Only a vehicle with a pursuit AI that is not yet destroyed costs anything, so a
            // wreck caught in another blast is not charged again.
            if (!vehicle->IsDestroyed() && Interface<IPursuitAI>(to) != nullptr)
                cost = kCopExplosionCost;
        }
        if (cost != 0.0f && mPursuit != nullptr)
            AddCostToState(static_cast<int>(cost));
    }
    // Hands on the original time, even when it is too old to charge. Using the current time would
    // renew the chain at each link and it would never expire.
    to->SetCausality(ICause::GetInstanceHandle(), causeTime);
}

void AIPerpVehicle::OnCausedCollision(const Sim::Collision::Info &cinfo, ISimable *from, ISimable *to)
{
    if (from == nullptr || to == nullptr)
        return;
    const float now = Sim::GetTime();
    const bool directHit = from == mIOwner;
    // A direct hit opens a new chain, and later links inherit its start. If the driver hits a prop
    // at 10 s and the prop strikes another at 12 s, the second also carries 10.
    const float chainStartTime = directHit ? now : from->GetCausalityTime();
    const SimableType type = to->GetSimableType();
    // Returns before causality is set, so a prop that is already loose keeps the cause and time it
    // had.
    if (type == SIMABLE_SMACKABLE && IsKnockedLoose(cinfo, to))
        return;
    bool breakChain = false;
    float cost = 0.0f;
    if (now - chainStartTime <= kChainTime)
    {
        if (type == SIMABLE_SMACKABLE)
        {
            cost = static_cast<float>(Attrib::Gen::smackable(to->GetAttributes()).COST_TO_STATE());
            const IModel *model = to->GetModel();
            // The cost applies to props anywhere in the chain, but the infraction only to one the
            // driver struck directly.
            if (directHit && model != nullptr && model->IsRootModel())
                ReportWitnessedInfraction(GInfractionManager::kInfraction_Damage);
        }
        else if (type == SIMABLE_VEHICLE)
        {
            bool intentionalHit = false;
            cost = VehicleHitCost(cinfo, from, to, directHit, intentionalHit);
            // An indirect hit never counts as intentional, so a vehicle struck by something else
            // may still be charged, but the chain stops with it. Only a direct, intentional hit
            // carries on through a vehicle.
            breakChain = !intentionalHit;
        }
    }
    if (cost != 0.0f && mPursuit != nullptr)
        AddCostToState(static_cast<int>(cost));
    // A chain broken here restarts at time 0, which lies far in the past: nothing it sets in motion
    // is blamed on the driver.
    to->SetCausality(ICause::GetInstanceHandle(), breakChain ? 0.0f : chainStartTime);
}

float AIPerpVehicle::VehicleHitCost(const Sim::Collision::Info &cinfo, ISimable *from, ISimable *to, bool directHit,
                                    bool &intentionalHit)
{
    const float closingSpeed = std::sqrt(Dot(cinfo.closingVel, cinfo.closingVel));
    intentionalHit = false;
    if (directHit)
    {
        // Object A and B are named by the simables' own handles.
        const bool iAmA = from->GetInstanceHandle() == cinfo.objA;
        // Gives both speeds the same sense, positive towards the other car. As object A with
        // normal (1, 0, 0), my velocity of (-20, 0, 0) closes at 20 and the other's (5, 0, 0) at
        // 5, so the hit is mine. Equal speeds are not intentional.
        const float normalDir = iAmA ? 1.0f : -1.0f;
        const UMath::Vector3 &myVel = iAmA ? cinfo.objAVel : cinfo.objBVel;
        const UMath::Vector3 &hisVel = iAmA ? cinfo.objBVel : cinfo.objAVel;
        const float hisClosingSpeed = normalDir * Dot(hisVel, cinfo.normal);
        const float myClosingSpeed = -normalDir * Dot(myVel, cinfo.normal);
        intentionalHit = myClosingSpeed > hisClosingSpeed;
    }
    IVehicle *vehicle = Interface<IVehicle>(to);
    float cost = 0.0f;
    if (IPursuitAI *cop = Interface<IPursuitAI>(to))
    {
        // The damaged flag is set on the first hard enough direct hit, so the pursuit hears of
        // each cop once while the flag stays set. The cost below does not depend on it.
        if (!cop->GetDamagedByPerp() && directHit && closingSpeed > kMinDamageSpeed)
        {
            cop->SetDamagedByPerp(true);
            if (mPursuit != nullptr)
            {
                mPursuit->NotifyCopDamaged(vehicle);
                if (mPursuit->IsPlayerPursuit() && intentionalHit)
                    ReportWitnessedInfraction(GInfractionManager::kInfraction_Assault);
            }
        }
        if (vehicle != nullptr && !vehicle->IsDestroyed())
        {
            // A ram pays kCopRamCost, a cop hit through the chain pays kCopChainCost, and a direct
            // hit in which the cop was closing at least as fast pays nothing.
            const float base = directHit ? (intentionalHit ? kCopRamCost : 0.0f) : kCopChainCost;
            if (base != 0.0f)
                cost = ScaledHitCost(base, closingSpeed);
        }
        // A rammed cop that is not in a pursuit takes the driver as its target, but only when its
        // present target is invalid. AI drivers qualify only if the cop manager allows racers to
        // be pursued.
        if (directHit && intentionalHit && !cop->GetInPursuit())
        {
            IVehicleAI *ai = Interface<IVehicleAI>(to);
            AITarget *target = ai != nullptr ? ai->GetTarget() : nullptr;
            const DriverClass driver = mVehicle != nullptr ? mVehicle->GetDriverClass() : DRIVER_NONE;
            ICopMgr *cops = ICopMgr::Get();
            if (target != nullptr && !target->IsValid() &&
                (driver == DRIVER_HUMAN || driver == DRIVER_REMOTE || (cops != nullptr && cops->CanPursueRacers())))
                target->Aquire(from);
        }
    }
    else if (Interface<ITrafficAI>(to) != nullptr && directHit && intentionalHit && closingSpeed > kMinDamageSpeed)
    {
        // Traffic hits update counters and may report an infraction, but leave the cost at 0, so
        // they add nothing to the state's bill.
        LastTrafficHitTime = Sim::GetTime();
        if (GManager *manager = GManager::Get())
            manager->IncValue("insurance_claims");
        if (mPursuit != nullptr)
            mPursuit->NotifyTrafficCarHit();
        if (pRacerInfo != nullptr)
            ++pRacerInfo->mNumTrafficCarsHit;
        ReportWitnessedInfraction(GInfractionManager::kInfraction_HitAndRun);
    }
    return cost;
}

// An infraction counts when a cop of the player's pursuit sees it from close by.
void AIPerpVehicle::ReportWitnessedInfraction(unsigned int infraction) const
{
    // The distance is the pursuit's minimum to its target and must be strictly below the limit.
    // Without a pursuit nothing is reported, whoever is nearby.
    if (mPursuit == nullptr || !mPursuit->IsPerpInSight() || !mPursuit->IsPlayerPursuit() ||
        mPursuit->GetMinDistanceToTarget() >= GInfractionManager::kInfractionCopDistance)
        return;
    if (GInfractionManager *infractions = GInfractionManager::Get())
        infractions->ReportInfraction(static_cast<GInfractionManager::InfractionType>(infraction));
}
