/*
 * Keeps one racer's record through a race: which car it is bound to, its name, clocks, progress,
 * statistics and how its race ended. The car is held by handle and looked up on each use, while
 * the race, its route and the other racers come from the single GRaceStatus, whose absence the
 * helpers at the top turn into null or a "none" type. Starting a race starts its first lap, which
 * starts its checkpoint clock; each tick then adds to the totals and works out the percentages
 * from the route's lengths. Dropping out or finishing stops the race clock, and the end-of-race
 * step projects a finish for a racer still on the road. Zero in a time slot means "not recorded
 * yet", so ClearAll has to run before a record is used again.
 */
#include "gameplay/g_racer_info.h"

#include "ai/iperpetrator.h"
#include "ai/iracer.h"
#include "ai/ivehicle_ai.h"
#include "attrib/attrib_classes.h"
#include "attrib/attrib_key.h"
#include "base/bmath.h"
#include "base/bprintf.h"
#include "base/string_hash.h"
#include "cars/car_info.h"
#include "cars/fe_preset_cars.h"
#include "cars/ride_info.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gcharacter.h"
#include "gameplay/gmanager.h"
#include "gameplay/iplayer.h"
#include "gameplay/race_database_entry.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "physics/pvehicle.h"
#include "profile/fe_customization_record.h"
#include "sim/isimable.h"
#include "ui/language.h"
#include "vehicle/iengine.h"
#include "vehicle/performance_info.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

// Metres, since distances are summed from m/s: about 402.3 m here, and about 26.8 m/s for the
// speed below.
const float GRacerInfo::kQuarterMile = 0.25f * 1609.34f;
const float GRacerInfo::kSixtyMilesPerHour = 60.0f * 0.44703f;

namespace
{
// N is deduced from the array itself, so the bound follows the table's real size. An index outside
// it, negative ones included, gives the caller's "none" value instead of reading past the end.
template <typename T, int N>
T TableEntry(const T (&table)[N], int i, T none)
{
    return i >= 0 && i < N ? table[i] : none;
}

const uint32_t kCarTypeKey = Attrib::StringToKey("CarType");
const uint32_t kPresetRideKey = Attrib::StringToKey("PresetRide");
// Fractions of the whole race. UpdateSplits scales them to percent to compare with progress;
// FinalizeAiStats multiplies a finish time by them.
const float kSplitFractions[GRacerInfo::kNumSplits] = {0.2f, 0.4f, 0.6f, 0.8f};

float Length(const UMath::Vector3 &v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

float Clamp01(float x)
{
    return std::clamp(x, 0.0f, 1.0f);
}

GRaceStatus *Status()
{
    return GRaceStatus::Get();
}

// Null both without a race status and with a status that has no race chosen, so one test covers
// both.
const GRaceParameters *Race()
{
    return Status() != nullptr ? Status()->GetRaceParameters() : nullptr;
}

GRace::Type RaceType()
{
    return Race() != nullptr ? Race()->GetRaceType() : GRace::kRaceType_None;
}

bool InCareer()
{
    return Status() != nullptr && Status()->GetRaceContext() == GRace::kRaceContext_Career;
}

// Accepts a null simable, so a lookup such as GetSimable() can be passed straight in; a missing
// object and a missing interface both come back as null.
template <typename T>
T *Query(ISimable *simable)
{
    T *out = nullptr;
    if (simable == nullptr || !simable->QueryInterface(&out))
        return nullptr;
    return out;
}

// Turns an empty text into null as well, so CreateVehicle has one test for "the character names no
// car" and falls through to its next choice.
const char *CharacterText(const GCharacter &character, uint32_t key)
{
    const char *text = GManager::Exists() ? GManager::Get()->ReadVaultText(character, key) : nullptr;
    return text != nullptr && *text != '\0' ? text : nullptr;
}
} // namespace

// ---- Life and binding ----

void GRacerInfo::ClearAll()
{
    mhSimable = nullptr;
    mGameCharacter = nullptr;
    mName = nullptr;
    mIndex = -1;
    mRanking = 0;
    mAiRanking = 0;
    mPctRaceComplete = 0.0f;
    mKnockedOut = mTotalled = mEngineBlown = mBusted = mOutOfTime = false;
    mChallengeComplete = mFinishedRacing = mCameraDetached = false;
    mPctLapComplete = 0.0f;
    mLapsCompleted = mCheckpointsHitThisLap = mTollboothsCrossed = 0;
    std::fill(std::begin(mTimeRemainingToBooth), std::end(mTimeRemainingToBooth), 0.0f);
    mSpeedTrapsCrossed = 0;
    std::fill(std::begin(mSpeedTrapSpeed), std::end(mSpeedTrapSpeed), 0.0f);
    // -1 rather than 0 marks a trap not crossed; GetSpeedTrapPosition gives the same value for an
    // index outside the table.
    std::fill(std::begin(mSpeedTrapPosition), std::end(mSpeedTrapPosition), -1);
    mDistToNextCheckpoint = mDistanceDriven = mTopSpeed = mFinishingSpeed = 0.0f;
    mPoundsNOSUsed = mTimeCrossedLastCheck = mTotalUpdateTime = 0.0f;
    mNumPerfectShifts = mNumTrafficCarsHit = 0;
    // The two zeroed times here, like the splits below, also act as flags: Update and UpdateSplits
    // write a slot only while it is exactly 0, so a value left over from an earlier race would
    // block the new one.
    mSpeedBreakerTime = mPointTotal = mZeroToSixtyTime = mQuarterMileTime = 0.0f;
    std::fill(std::begin(mSplitTimes), std::end(mSplitTimes), 0.0f);
    std::fill(std::begin(mSplitRankings), std::end(mSplitRankings), 0);
    for (GTimer *timer : {&mRaceTimer, &mLapTimer, &mCheckTimer})
    {
        timer->Stop();
        timer->Reset(0.0f);
    }
    mSavedPosition = mSavedDirection = UMath::Vector3{0.0f, 0.0f, 0.0f};
    mSavedHeatLevel = mSavedSpeed = 0.0f;
    mDNF = false;
    mFinishProjected = false;
}

// Stores the instance handle, not the pointer, so the record never holds a direct reference to the
// car. Passing null unbinds the racer.
void GRacerInfo::SetSimable(ISimable *simable)
{
    mhSimable = simable != nullptr ? simable->GetInstanceHandle() : nullptr;
}

// Looked up afresh on each call. The result can be null, and callers here test for that before
// using it.
ISimable *GRacerInfo::GetSimable() const
{
    return ISimable::FindInstance(mhSimable);
}

IVehicle *GRacerInfo::GetVehicle() const
{
    ISimable *simable = GetSimable();
    IVehicle *vehicle = nullptr;
    if (simable == nullptr || !simable->QueryInterface(&vehicle))
        return nullptr;
    return vehicle;
}

// ---- Names ----

bool GRacerInfo::ChooseBossName()
{
    // Applies only to a career boss race with a current bin. The label takes the bin number in two
    // digits, so bin 5 looks up BLACKLIST_RIVAL_05_LEADERBOARD. On false mName is untouched and
    // the caller can try another source.
    const GRaceParameters *race = Race();
    const GRaceBin *bin = Status() != nullptr ? Status()->GetCurrentBin() : nullptr;
    if (!InCareer() || race == nullptr || !race->GetIsBossRace() || bin == nullptr)
        return false;
    char label[64];
    bSNPrintf(label, sizeof(label), "BLACKLIST_RIVAL_%02d_LEADERBOARD", bin->GetBinNumber());
    // A language without the rival's board name would leave her row blank: the other names follow.
    if (!DoesStringExist(bStringHash(label)))
        return false;
    mName = GetLocalizedString(bStringHash(label));
    return true;
}

bool GRacerInfo::ChooseRacerName()
{
    if (!InCareer() || mGameCharacter == nullptr || mGameCharacter->GetName() == 0)
        return false;
    mName = GetLocalizedString(mGameCharacter->GetName());
    return true;
}

// The first name's presence stands for the whole set: without RACERNAME_000 the racer becomes
// "UNKNOWN" and nothing is drawn. A draw of 7 looks up RACERNAME_007.
void GRacerInfo::ChooseRandomName()
{
    if (!DoesStringExist(bStringHash("RACERNAME_000")))
    {
        mName = "UNKNOWN";
        return;
    }
    // Draws a bounded number of times: a language whose names are all alike keeps the last one.
    for (int draw = 0; draw < kNumRandomNames; ++draw)
    {
        char label[32];
        bSNPrintf(label, sizeof(label), "RACERNAME_%03d", bRandom(kNumRandomNames));
        mName = GetLocalizedString(bStringHash(label));
        if (!NameTaken(mName))
            return;
    }
}

// Compares the text, not the pointers, because two labels may carry the same name. This racer is
// skipped since ChooseRandomName has already put the candidate into its own mName and would
// otherwise find itself. A null name or no race status counts as not taken.
bool GRacerInfo::NameTaken(const char *name) const
{
    GRaceStatus *status = Status();
    for (unsigned int i = 0; name != nullptr && status != nullptr && i < status->GetRacerCount(); ++i)
    {
        const GRacerInfo *other = status->GetRacerInfo(i);
        if (other != this && other->mName != nullptr && std::strcmp(other->mName, name) == 0)
            return true;
    }
    return false;
}

// ---- The AI racer's car ----

IVehicle *GRacerInfo::CreateVehicle(unsigned int defaultKey)
{
    // Chooses the car in order: the character's preset ride if such a preset exists, then its car
    // type, then defaultKey. A preset name that isn't found falls through to the car type.
    if (mGameCharacter == nullptr)
        return nullptr;
    const char *carType = CharacterText(*mGameCharacter, kCarTypeKey);
    const char *presetName = CharacterText(*mGameCharacter, kPresetRideKey);
    FECustomizationRecord record;
    record.Default();
    const PresetCar *preset = presetName != nullptr ? FindFEPresetCar(bStringHashUpper(presetName)) : nullptr;
    unsigned int key = defaultKey;
    if (preset != nullptr)
    {
        record.BecomePreset(preset);
        key = static_cast<unsigned int>(preset->VehicleKey);
    }
    else if (carType != nullptr)
        key = Attrib::StringHash32(carType);

    // Checked before anything is made, so an unknown key returns null and leaves any earlier car
    // binding as it was.
    const Attrib::Gen::pvehicle attributes(key);
    if (!attributes.IsValid())
        return nullptr;
    // A preset has already filled the record with its own looks; only the other two choices need
    // parts drawn for the key's model.
    if (preset == nullptr)
    {
        const char *model = attributes.MODEL().GetString();
        RideInfo ride;
        ride.Init(CarPartDB.GetCarType(bStringHash(model != nullptr ? model : "")), CarRenderUsage_AIRacer, 0, 0);
        // Deliberate: a racer without a preset ride draws its looks (vinyl included) afresh each time its car is made.
        ride.SetRandomParts();
        record.WriteRideIntoRecord(&ride);
    }
    const UMath::Vector3 forward = {0.0f, 0.0f, 1.0f};
    const UMath::Vector3 zero = {0.0f, 0.0f, 0.0f};
    Physics::Info::Performance matched;
    matched.TopSpeed = matched.Handling = matched.Acceleration = 1.0f;
    // The record and the performance figures are locals passed by address, so they must stay alive
    // until CreateInstance below has returned.
    VehicleParams params(DRIVER_RACER, key, forward, zero, &record, Status(), &matched,
                         VPF_SPOOL_RESOURCES | VPF_COMPUTE_PERFORMANCE);
    IVehicle *vehicle = Query<IVehicle>(ISimable::CreateInstance(UCrc32("PVehicle"), params));
    if (vehicle == nullptr)
        return nullptr;
    // Binds the racer to its new car. GetSimable, and with it Update and the start position calls,
    // finds the car only through this handle.
    SetSimable(vehicle->GetSimable());
    return vehicle;
}

// ---- Start ----

void GRacerInfo::SaveStartPosition()
{
    // Cleared first, so a racer without a car or a rigid body keeps zeros rather than the values
    // of an earlier start.
    mSavedPosition = mSavedDirection = UMath::Vector3{0.0f, 0.0f, 0.0f};
    mSavedSpeed = mSavedHeatLevel = 0.0f;
    ISimable *simable = GetSimable();
    if (simable == nullptr)
        return;
    if (const IRigidBody *body = simable->GetRigidBody())
    {
        mSavedPosition = body->GetPosition();
        mSavedSpeed = body->GetSpeed();
        body->GetForwardVector(mSavedDirection);
    }
    // A car standing still at the save gets the race's own initial speed, so the restore can still
    // give a rolling start. A car already moving keeps its measured speed.
    if (mSavedSpeed == 0.0f && Race() != nullptr)
        mSavedSpeed = Race()->GetInitialPlayerSpeed();
    if (const IPerpetrator *perp = Query<IPerpetrator>(simable))
        mSavedHeatLevel = perp->GetHeat();
}

// Hands the saved start to the car's IRacer side, with damage reset. Does nothing when the car is
// gone or has no such interface; the saved values stay and can be used again.
void GRacerInfo::RestoreStartPosition()
{
    IRacer *racer = Query<IRacer>(GetSimable());
    if (racer == nullptr)
        return;
    RacePreparationInfo info;
    info.Position = mSavedPosition;
    info.Speed = mSavedSpeed;
    info.Direction = mSavedDirection;
    info.HeatLevel = mSavedHeatLevel;
    info.Flags = RacePreparationInfo::RESET_DAMAGE;
    racer->PrepareForRace(info);
}

// Replaces only the place and heading. Speed and heat stay as last saved, and the car itself
// doesn't move until RestoreStartPosition. SaveStartPosition called later overwrites both.
void GRacerInfo::ForceStartPosition(const UMath::Vector3 &position, const UMath::Vector3 &direction)
{
    mSavedPosition = position;
    mSavedDirection = direction;
}

// ---- Progress ----

void GRacerInfo::StartRace()
{
    // The race clock must be set before StartLap, because StartCheckpoint copies its time into
    // mTimeCrossedLastCheck. It may start above zero when the race has a start time.
    mRaceTimer.Reset(Race() != nullptr ? Race()->GetStartTime() : 0.0f);
    mRaceTimer.Start();
    StartLap(1);
}

// lap counts from 1, mLapsCompleted from 0: starting lap 3 stores 2 completed laps. The checkpoint
// count restarts with every lap.
void GRacerInfo::StartLap(int lap)
{
    mLapsCompleted = lap - 1;
    mCheckpointsHitThisLap = 0;
    mLapTimer.Reset(0.0f);
    mLapTimer.Start();
    StartCheckpoint(0);
}

// The count moves only by one step in order: after 2 hits, checkpoint 3 counts, while 2 again or 4
// leaves it at 2. The clock restarts in each case. Checkpoint 0, passed by StartLap, never counts
// and serves just to restart the clock.
void GRacerInfo::StartCheckpoint(int checkpoint)
{
    if (checkpoint == mCheckpointsHitThisLap + 1)
        mCheckpointsHitThisLap = checkpoint;
    mCheckTimer.Reset(0.0f);
    mCheckTimer.Start();
    // Zero means "distance not known yet": UpdateProgress then keeps the old percentages until
    // Update reads a new distance from the car's AI.
    mDistToNextCheckpoint = 0.0f;
    mTimeCrossedLastCheck = mRaceTimer.GetTime();
}

// Slots fill in the order this racer crosses the traps, so slot 0 is its first trap, whichever one
// that is. The position stored is the ranking at that moment; SetSpeedTrapPosition can replace it
// later.
void GRacerInfo::NotifySpeedTrapTriggered(float speed)
{
    if (mSpeedTrapsCrossed >= kMaxSpeedTraps)
    {
        bReleasePrintf("GRacerInfo: racer %d crossed a speed trap past the %d recorded; ignored\n", mIndex,
                       kMaxSpeedTraps);
        return;
    }
    mSpeedTrapSpeed[mSpeedTrapsCrossed] = speed;
    mSpeedTrapPosition[mSpeedTrapsCrossed] = mRanking;
    ++mSpeedTrapsCrossed;
}

void GRacerInfo::NotifyTollboothCrossed(float timeRemaining)
{
    if (mTollboothsCrossed >= kMaxTollbooths)
    {
        bReleasePrintf("GRacerInfo: racer %d crossed a toll booth past the %d recorded; ignored\n", mIndex,
                       kMaxTollbooths);
        return;
    }
    mTimeRemainingToBooth[mTollboothsCrossed++] = timeRemaining;
}

// The total never falls below zero: 50 points with 80 taken off leaves 0, not -30.
void GRacerInfo::AddToPointTotal(float points)
{
    mPointTotal = std::max(0.0f, mPointTotal + points);
}

// ---- End ----

void GRacerInfo::DropOut(bool &reason)
{
    // A finish is final: being knocked out, wrecked or busted after the line changes nothing. The
    // reason parameter is a reference to one of this racer's own flags, set before the rankings
    // are recalculated so that they already count it.
    if (mFinishedRacing)
        return;
    reason = true;
    mRaceTimer.Stop();
    mLapTimer.Stop();
    mCheckTimer.Stop();
    if (GRaceStatus *status = Status())
        status->CalculateRankings();
}

void GRacerInfo::KnockOut()
{
    DropOut(mKnockedOut);
}

void GRacerInfo::TotalVehicle()
{
    DropOut(mTotalled);
}

void GRacerInfo::BlowEngine()
{
    DropOut(mEngineBlown);
}

void GRacerInfo::Busted()
{
    DropOut(mBusted);
}

// The car is stopped even when DropOut returned early because the racer had already finished.
void GRacerInfo::RunOutOfTime()
{
    DropOut(mOutOfTime);
    ForceStop();
}

void GRacerInfo::ForceStop()
{
    if (IVehicle *vehicle = GetVehicle())
        vehicle->ForceStopOn(static_cast<char>(1));
}

// The finishing speed is the car's speed at the moment of the call; without a car it keeps its
// earlier value.
void GRacerInfo::FinishRace()
{
    mRaceTimer.Stop();
    mFinishedRacing = true;
    if (ISimable *simable = GetSimable())
    {
        UMath::Vector3 velocity;
        simable->GetLinearVelocity(velocity);
        mFinishingSpeed = Length(velocity);
    }
}

void GRacerInfo::FinalizeRaceStats()
{
    // A knocked-out racer's race ended at the knock-out: projecting its pace to the finish would
    // give it a time past the winner's, a lap it never drove and a finish it never made.
    if (mFinishedRacing || mKnockedOut)
        return;
    // Stopped by the clock: projecting its pace would give it a finish it never made.
    if (mOutOfTime)
    {
        mDNF = true;
        return;
    }
    const GRace::Type type = RaceType();
    // A challenge has no line to project a finish to: one not met (escaped or busted before its
    // goal) was lost, not finished.
    if (type == GRace::kRaceType_Challenge && !mChallengeComplete)
    {
        mDNF = true;
        return;
    }
    // The time really raced is kept apart from the projected one, since the speed-trap penalty is
    // charged on the difference.
    const float raced = mRaceTimer.GetTime();
    float t = raced;
    // Assumes the average pace so far holds to the end: 90 s at 75 percent gives 90 / 0.75 = 120
    // s. At 0.1 percent or less the time is left alone, as dividing by almost nothing would give a
    // meaningless figure.
    if (mPctRaceComplete > 0.1f)
        t = t / (mPctRaceComplete / 100.0f);
    // Below 0.4 percent, not 40: a drag racer that barely left the line did not finish.
    if (type == GRace::kRaceType_Drag && (mTotalled || mEngineBlown || mPctRaceComplete < 0.4f))
    {
        mDNF = true;
        t = 0.0f;
    }
    // Lap and split times are filled in only for AI racers; a human's tables keep just what was
    // driven.
    if (!GetIsHuman())
        FinalizeAiStats(type == GRace::kRaceType_SpeedTrap, raced, t);
    if (!mDNF)
    {
        mRaceTimer.SetTime(t);
        FinishRace();
        // Set after FinishRace to tell this worked-out finish from one really driven, as
        // mFinishedRacing is now true for both.
        mFinishProjected = true;
    }
}

void GRacerInfo::FinalizeAiStats(bool speedTrap, float raced, float t)
{
    const GRaceParameters *race = Race();
    // Off the points in km/h: a rival far from the line at the end can keep few of its traps' points.
    if (speedTrap && t > raced)
        AddToPointTotal(-(t - raced) * race->GetOvertimePenaltyPerSec());
    GRaceStatus *status = Status();
    if (race != nullptr && race->GetIsLoopingRace() && status != nullptr && mIndex >= 0)
    {
        const unsigned int racer = static_cast<unsigned int>(mIndex);
        float sum = 0.0f;
        int lap = 0;
        // Adds up the laps driven and stops at the first without a time. That open lap gets the
        // rest of the projected time: with 120 s in all and laps of 40 s and 42 s, the third is
        // given 38 s, so the laps add up to the total.
        for (; lap < race->GetNumLaps(); ++lap)
        {
            const float time = status->GetLapTime(static_cast<unsigned int>(lap), racer, false);
            if (!(time > 0.0f))
                break;
            sum += time;
        }
        const int open = lap < race->GetNumLaps() ? lap : mLapsCompleted;
        status->SetLapTime(static_cast<unsigned int>(std::max(open, 0)), racer, t - sum);
    }
    // Fills only the splits not reached: a 120 s finish gives 24, 48, 72 and 96 s. Splits recorded
    // on the road stay as they are, and missing rankings take the current one.
    for (int i = 0; i < kNumSplits; ++i)
    {
        if (mSplitTimes[i] == 0.0f)
            mSplitTimes[i] = t * kSplitFractions[i];
        if (mSplitRankings[i] == 0)
            mSplitRankings[i] = mRanking;
    }
}

// ---- Per tick ----

void GRacerInfo::Update(float dt)
{
    // The record freezes once the racer has finished or dropped out by one of these flags, so its
    // statistics stay as they were at that moment.
    ISimable *simable = GetSimable();
    if (mFinishedRacing || mEngineBlown || mTotalled || mKnockedOut || mOutOfTime || simable == nullptr)
        return;
    if (const IEngine *engine = Query<IEngine>(simable))
    {
        if (engine->IsNOSEngaged())
            mPoundsNOSUsed += dt * engine->GetNOSFlowRate();
    }
    if (const IPlayer *player = simable->GetPlayer())
    {
        if (player->InGameBreaker())
            mSpeedBreakerTime += dt;
    }
    UMath::Vector3 velocity;
    simable->GetLinearVelocity(velocity);
    const float speed = Length(velocity);
    mTopSpeed = std::max(mTopSpeed, speed);
    mDistanceDriven += speed * dt;
    mTotalUpdateTime += dt;
    // Recorded once, on the first tick past the mark, so the time is exact only to one tick. The
    // sprint time below tests the top speed so far, not the current speed.
    if (mQuarterMileTime == 0.0f && mDistanceDriven >= kQuarterMile)
        mQuarterMileTime = mRaceTimer.GetTime();
    if (mZeroToSixtyTime == 0.0f && mTopSpeed >= kSixtyMilesPerHour)
        mZeroToSixtyTime = mRaceTimer.GetTime();
    const IVehicle *vehicle = Query<IVehicle>(simable);
    IVehicleAI *ai = vehicle != nullptr ? vehicle->GetAIVehiclePtr() : nullptr;
    // Must come before UpdateProgress, which subtracts this remaining distance. Without an AI on
    // the vehicle it is 0 and the percentages hold.
    mDistToNextCheckpoint = ai != nullptr ? ai->GetPathDistanceRemaining() : 0.0f;
    UpdateProgress();
}

void GRacerInfo::UpdateProgress()
{
    const GRaceStatus *status = Status();
    if (status == nullptr || !(status->GetRaceLength() > 0.0f))
        return;
    const int laps = mLapsCompleted;
    // Length of the laps already completed; the first lap can differ from the rest. Two laps done,
    // with 5000 m for the first and 4800 m after, give 9800 m.
    const float done =
        laps >= 1 ? status->GetFirstLapLength() + static_cast<float>(laps - 1) * status->GetSubsequentLapLength() : 0.0f;
    const unsigned int hits = static_cast<unsigned int>(std::max(mCheckpointsHitThisLap, 0));
    float lapDistance = 0.0f;
    // Stretches past the route's table measure nothing.
    for (unsigned int i = 0; i < std::min(hits, GRaceStatus::kMaxSegments); ++i)
        lapDistance += status->GetSegmentLength(i, laps);
    // Adds the part driven of the current stretch. After two checkpoints at 1000 and 1500 m, with
    // 400 m left of a 1200 m stretch, the lap stands at 3300 m: 68.75 percent of a 4800 m lap.
    lapDistance += status->GetSegmentLength(hits, laps) - mDistToNextCheckpoint;
    // Off the route the distance is the drive navigator's, held on the nearest route road: the
    // figure then holds or jumps to that road's point, as the navigator re-seats.
    if (mDistToNextCheckpoint == 0.0f)
        return;
    const float lapLength = laps == 0 ? status->GetFirstLapLength() : status->GetSubsequentLapLength();
    mPctLapComplete = lapLength > 0.0f ? Clamp01(lapDistance / lapLength) * 100.0f : 100.0f;
    // Clamped because the remaining distance can exceed the stretch, which would make progress
    // negative. In the same example, 9800 + 3300 m of a 14600 m race is about 89.7 percent.
    mPctRaceComplete = Clamp01((done + lapDistance) / status->GetRaceLength()) * 100.0f;
}

// Looks from the last mark down and records at most one split per call, with the ranking held
// then. At 45 percent with no splits yet, the 40 percent mark is the first one filled.
void GRacerInfo::UpdateSplits()
{
    for (int split = kNumSplits - 1; split >= 0; --split)
    {
        if (mPctRaceComplete >= kSplitFractions[split] * 100.0f && mSplitTimes[split] == 0.0f)
        {
            mSplitTimes[split] = mRaceTimer.GetTime();
            mSplitRankings[split] = mRanking;
            return;
        }
    }
}

// ---- Queries ----

bool GRacerInfo::IsBehind(const GRacerInfo &other) const
{
    // Rules run from strongest to weakest, so their order matters: finishers come first, ordered
    // by race time, before any way of dropping out is looked at. Equal times give false both ways.
    if (mFinishedRacing)
        return other.mFinishedRacing && GetRaceTime() > other.GetRaceTime();
    if (other.mFinishedRacing)
        return true;
    // For two racers out for the same reason, the one with the shorter race time went out earlier
    // and is placed behind.
    if ((mKnockedOut && other.mKnockedOut) || (mEngineBlown && other.mEngineBlown) || (mTotalled && other.mTotalled))
        return GetRaceTime() < other.GetRaceTime();
    // Kept as the game has it: of two racers that did not finish, the one further on is placed after.
    if (mDNF && other.mDNF)
        return mPctRaceComplete > other.mPctRaceComplete;
    if (mKnockedOut || mTotalled || mEngineBlown)
        return true;
    if (other.mKnockedOut || other.mTotalled || other.mEngineBlown)
        return false;
    // Whole laps decide first and the race percentage only between racers on the same lap.
    if (mLapsCompleted == other.mLapsCompleted)
        return mPctRaceComplete < other.mPctRaceComplete;
    return mLapsCompleted < other.mLapsCompleted;
}

// Squeezes the driven progress into what is left after the race's starting share, which is used as
// a fraction from 0 to 1. A start of 0.25 with 40 percent driven shows 25 + 40 * 0.75 = 55
// percent.
float GRacerInfo::GetHudPctRaceComplete() const
{
    const float start = Race() != nullptr ? Clamp01(Race()->GetStartPercent()) : 0.0f;
    return 100.0f * start + mPctRaceComplete * (1.0f - start);
}

// Holds stats back only in an online race for a racer still running; outside the online context
// the answer is true at once.
bool GRacerInfo::AreStatsReady() const
{
    const bool online = Status() != nullptr && Status()->GetRaceContext() == GRace::kRaceContext_Online;
    const bool running = !mFinishedRacing && !mEngineBlown && !mTotalled;
    return !(online && running);
}

// In m/s. A racer whose race time is still zero gets 0 instead of a division by zero.
float GRacerInfo::CalcAverageSpeed() const
{
    const float time = GetRaceTime();
    return time > 0.0f ? mDistanceDriven / time : 0.0f;
}

// 0 stands both for a split not reached yet and for an index outside the table, so a caller can't
// tell the two apart.
float GRacerInfo::GetSplitTime(int split) const
{
    return TableEntry(mSplitTimes, split, 0.0f);
}

int GRacerInfo::GetSplitRanking(int split) const
{
    return TableEntry(mSplitRankings, split, 0);
}

float GRacerInfo::GetTimeRemainingToBooth(int booth) const
{
    return TableEntry(mTimeRemainingToBooth, booth, 0.0f);
}

float GRacerInfo::GetSpeedTrapSpeed(int trap) const
{
    return TableEntry(mSpeedTrapSpeed, trap, 0.0f);
}

int GRacerInfo::GetSpeedTrapPosition(int trap) const
{
    return TableEntry(mSpeedTrapPosition, trap, -1);
}

// An index outside the table is ignored silently. mSpeedTrapsCrossed isn't changed, so setting a
// position doesn't count as crossing a trap.
void GRacerInfo::SetSpeedTrapPosition(int trap, int position)
{
    if (trap >= 0 && trap < kMaxSpeedTraps)
        mSpeedTrapPosition[trap] = position;
}
