/*
 * Picks a support option by weighted roll from attribute arrays and keeps it as the current
 * request until its time runs out. The Choose functions store a pointer to the winning option and
 * call Pend, Update counts the duration down, and Reset drops the request and releases its
 * vehicles. The option pointers refer to elements of the attribute data, not to copies.
 */
#include "police/ground_support_request.h"

#include "ai/ivehicle_ai.h"
#include "attrib/attrib_classes.h"
#include "base/string_hash.h"
#include "physics/ivehicle.h"
#include "police/ipursuit.h"
#include "police/ipursuit_ai.h"

namespace
{
constexpr uint32_t kKeyHeavySupportOptions = Attrib::Gen::Hash32("HeavySupportOptions");
constexpr uint32_t kKeyLeaderSupportOptions = Attrib::Gen::Hash32("LeaderSupportOptions");
constexpr uint32_t kKeyAirSupportOptions = Attrib::Gen::Hash32("AirSupportOptions");

// The index must be below the matching Num...Options count, and T must match the stored element,
// as the result is cast and dereferenced unchecked.
template <typename T>
const T &Element(const Attrib::Instance &support, uint32_t key, unsigned int index)
{
    return *static_cast<const T *>(Attrib::Gen::ReadAttribute(support, key, index, sizeof(T)));
}
} // namespace

unsigned int NumHeavySupportOptions(const Attrib::Instance &support)
{
    return support.Get(kKeyHeavySupportOptions).GetLength();
}

const HeavySupport &HeavySupportOptions(const Attrib::Instance &support, unsigned int index)
{
    return Element<HeavySupport>(support, kKeyHeavySupportOptions, index);
}

unsigned int NumLeaderSupportOptions(const Attrib::Instance &support)
{
    return support.Get(kKeyLeaderSupportOptions).GetLength();
}

const LeaderSupport &LeaderSupportOptions(const Attrib::Instance &support, unsigned int index)
{
    return Element<LeaderSupport>(support, kKeyLeaderSupportOptions, index);
}

unsigned int NumAirSupportOptions(const Attrib::Instance &support)
{
    return support.Get(kKeyAirSupportOptions).GetLength();
}

const AirSupport &AirSupportOptions(const Attrib::Instance &support, unsigned int index)
{
    return Element<AirSupport>(support, kKeyAirSupportOptions, index);
}

void GroundSupportRequest::Update(float dT)
{
    if (mSupportRequestStatus == NOT_ACTIVE)
        return;
    // Pending and active requests both count down. Only a value below zero ends the request, so
    // one that lands exactly on 0 lasts until the next update.
    mSupportTimer -= dT;
    if (mSupportTimer < 0.0f)
        Reset();
}

void GroundSupportRequest::Reset()
{
    // Must be worked out before the status and mHeavySupport are cleared below. Vehicles of an
    // active heavy road block keep their support goal and are not moved to the contingent; they
    // are merely dropped from the list.
    const bool keep = mSupportRequestStatus == ACTIVE && mHeavySupport != nullptr &&
                      mHeavySupport->HeavyStrategy == HEAVY_ROADBLOCK;
    mLeaderSupport = nullptr;
    mSupportTimer = 0.0f;
    mSupportRequestStatus = NOT_ACTIVE;
    mHeavySupport = nullptr;
    mSupportAttrib = Attrib::Instance();
    if (!keep)
        for (IVehicle *vehicle : mIVehicleList)
        {
            IPursuitAI *pursuitAI = nullptr;
            if (!vehicle->QueryInterface(&pursuitAI))
                continue;
            pursuitAI->SetSupportGoal(UCrc32()); // the hash of no name: no support goal
            IVehicleAI *ai = vehicle->GetAIVehiclePtr();
            // The support goal is cleared even for an inactive vehicle, but only an active one
            // whose AI has a pursuit joins that pursuit's contingent.
            if (vehicle->IsActive() && ai != nullptr && ai->GetPursuit() != nullptr)
                ai->GetPursuit()->AddVehicleToContingent(vehicle);
        }
    mIVehicleList.clear();
}

// Replaces status, timer and attributes without a Reset, so the vehicle list stays as it was.
void GroundSupportRequest::Pend(const Attrib::Instance &support, float duration)
{
    mSupportAttrib = support;
    mSupportRequestStatus = PENDING;
    mSupportTimer = duration;
}

// The roll is compared afresh with each option whose PriorityTime has passed, not reduced from one
// to the next. priorityCheckDone becomes true even when the roll fails and is not set to false
// here, so the caller must initialise it.
bool GroundSupportRequest::ChoosePriorityLeader(const Attrib::Instance &support, int roll, float pursuitTime,
                                                bool &priorityCheckDone)
{
    const unsigned int count = NumLeaderSupportOptions(support);
    for (unsigned int i = 0; i < count; ++i)
    {
        const LeaderSupport &leader = LeaderSupportOptions(support, i);
        if (leader.PriorityTime >= pursuitTime)
            continue;
        priorityCheckDone = true;
        if (roll < static_cast<long long>(leader.PriorityChance))
        {
            mLeaderSupport = &leader;
            Pend(support, leader.Duration);
            return true;
        }
    }
    return false;
}

// Each chance takes its share off the roll, and the option that brings it below zero wins: with
// chances 30 and 20, a roll of 45 goes to 15, then -5, choosing the second. A negative result
// means chosen; otherwise the remainder is returned, 5 for a roll of 55.
long long GroundSupportRequest::ChooseHeavy(const Attrib::Instance &support, long long roll)
{
    const unsigned int count = NumHeavySupportOptions(support);
    for (unsigned int i = 0; i < count; ++i)
    {
        const HeavySupport &heavy = HeavySupportOptions(support, i);
        roll -= heavy.Chance;
        if (roll < 0)
        {
            mHeavySupport = &heavy;
            Pend(support, heavy.Duration);
            return roll;
        }
    }
    return roll;
}

// Same scheme as ChooseHeavy, so a remainder from there can carry on here: 5 left against a chance
// of 10 gives -5 and picks that leader. A roll already negative would take the first option with
// no real draw.
long long GroundSupportRequest::ChooseLeader(const Attrib::Instance &support, long long roll)
{
    const unsigned int count = NumLeaderSupportOptions(support);
    for (unsigned int i = 0; i < count; ++i)
    {
        const LeaderSupport &leader = LeaderSupportOptions(support, i);
        roll -= leader.Chance;
        if (roll < 0)
        {
            mLeaderSupport = &leader;
            Pend(support, leader.Duration);
            return roll;
        }
    }
    return roll;
}
