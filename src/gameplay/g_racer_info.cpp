#include "gameplay/g_racer_info.h"

#include "base/bprintf.h"
#include "physics/ivehicle.h"
#include "sim/isimable.h"

#include <algorithm>
#include <cstring>
#include <iterator>

const float GRacerInfo::kQuarterMile = 0.25f * 1609.34f;
const float GRacerInfo::kSixtyMilesPerHour = 60.0f * 0.44703f;

namespace
{
template <typename T, int N>
T TableEntry(const T (&table)[N], int i, T none)
{
    return i >= 0 && i < N ? table[i] : none;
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
    mKnockedOut = mTotalled = mEngineBlown = mBusted = false;
    mChallengeComplete = mFinishedRacing = mCameraDetached = false;
    mPctLapComplete = 0.0f;
    mLapsCompleted = mCheckpointsHitThisLap = mTollboothsCrossed = 0;
    std::fill(std::begin(mTimeRemainingToBooth), std::end(mTimeRemainingToBooth), 0.0f);
    mSpeedTrapsCrossed = 0;
    std::fill(std::begin(mSpeedTrapSpeed), std::end(mSpeedTrapSpeed), 0.0f);
    std::fill(std::begin(mSpeedTrapPosition), std::end(mSpeedTrapPosition), -1);
    mDistToNextCheckpoint = mDistanceDriven = mTopSpeed = mFinishingSpeed = 0.0f;
    mPoundsNOSUsed = mTimeCrossedLastCheck = mTotalUpdateTime = 0.0f;
    mNumPerfectShifts = mNumTrafficCarsHit = 0;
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
}

void GRacerInfo::SetSimable(ISimable *simable)
{
    mhSimable = simable != nullptr ? simable->GetInstanceHandle() : nullptr;
}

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

// ---- Progress ----

void GRacerInfo::AddToPointTotal(float points)
{
    mPointTotal = std::max(0.0f, mPointTotal + points);
}

// ---- Queries ----

float GRacerInfo::CalcAverageSpeed() const
{
    const float time = GetRaceTime();
    return time > 0.0f ? mDistanceDriven / time : 0.0f;
}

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

void GRacerInfo::SetSpeedTrapPosition(int trap, int position)
{
    if (trap >= 0 && trap < kMaxSpeedTraps)
        mSpeedTrapPosition[trap] = position;
}
