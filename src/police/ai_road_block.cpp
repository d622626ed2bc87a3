/*
 * Keeps the cars and props of one road block, measures how near its cops are to the pursued target
 * and decides whether that target is loitering. Cars come and go by attachment: AddVehicle and
 * RemoveVehicle request it, while OnAttached and OnDetached edit the list. The target is reached
 * through the pursuit given to SetPursuit. GetMinDistanceToTarget drives the rest, since it also
 * marks near cops as engaged and, given a positive dT, runs the loiter clock behind
 * IsPerpCheating. PickRoadblockSetup stands apart and uses just the layout tables.
 */
#include "police/ai_road_block.h"

#include "ai/ai_target.h"
#include "ai/roadblock_layouts.h"
#include "base/fastmem.h"
#include "base/string_hash.h"
#include "physics/iplaceable_scenery.h"
#include "physics/ivehicle.h"
#include "police/ipursuit.h"
#include "police/ipursuit_ai.h"
#include "sim/iattachable.h"
#include "sim/isimable.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
Sim::IActivity::Prototype gAIRoadBlockPrototype(UCrc32("AIRoadBlock"), &AIRoadBlock::Construct);

float Distance(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return VU0_sqrt(VU0_v3distancesquare(a, b));
}

float DistanceXZ(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return VU0_sqrt(VU0_v3distancesquarexz(a, b));
}

// The layouts of one table until its end record.
template <typename Visit>
void ForEachSetup(bool spikes, Visit visit)
{
    const RoadblockSetup *table = spikes ? SPIKES_RoadblockCandidateList : RoadblockCandidateList;
    const int count = spikes ? kNumSpikesRoadblockSetups : kNumRoadblockSetups;
    // Stops at the end record or at the count, whichever comes first.
    for (int i = 0; i < count && table[i].mMinimumWidthRequired > kRoadblockEndWidth; ++i)
        visit(table[i]);
}
} // namespace

const RoadblockSetup *PickRoadblockSetup(float widthToCover, int numCarsAvailable, bool bSpikeStrips)
{
    const RoadblockSetup *best = nullptr;
    float bestDifference = 0.0f;
    ForEachSetup(bSpikeStrips,
                 [&](const RoadblockSetup &setup)
                 {
                     const float difference = widthToCover - setup.mMinimumWidthRequired;
                     // A layout exactly as wide as the road is refused, and the negated test also
                     // refuses a NaN width. For a road of 20 m, layouts of 12, 18 and 22 m differ
                     // by 8, 2 and -2, so the 18 m one wins.
                     if (!(difference > 0.0f) || numCarsAvailable < setup.mRequiredVehicles)
                         return;
                     if (best == nullptr || difference < bestDifference)
                     {
                         best = &setup;
                         bestDifference = difference;
                     }
                 });
    return best;
}

Sim::IActivity *AIRoadBlock::Construct(Sim::Param params)
{
    return new AIRoadBlock(params);
}

void *AIRoadBlock::operator new(std::size_t size)
{
    return gFastMem.Alloc(static_cast<unsigned>(size), "AIRoadBlock");
}

void AIRoadBlock::operator delete(void *ptr, std::size_t size)
{
    // Size and tag match those given in operator new.
    gFastMem.Free(ptr, static_cast<unsigned>(size), "AIRoadBlock");
}

AIRoadBlock::AIRoadBlock(Sim::Param)
    : Sim::Activity(1), IRoadBlock(this), mPursuit(nullptr), mDodged(false), mNumCopsDamaged(0), mNumCopsDestroyed(0),
      mNumSpikeStrips(0), mRoadBlockCentre{0.0f, 0.0f, 0.0f}, mRoadBlockDir{0.0f, 0.0f, 0.0f}, mPerpCheatPoint{0.0f,
                                                                                                               0.0f,
                                                                                                               0.0f},
      mPerpCheatTime(0.0f), mPerpCheating(false)
{
}

AIRoadBlock::~AIRoadBlock()
{
    // Detaching must happen here, while the lists still exist and OnDetached still resolves to
    // this class. In a base destructor the override would no longer be reached.
    DetachAll();
    mVehicleList.clear();
    mRoadblockSmackableList.clear();
}

// Membership.

void AIRoadBlock::AddVehicle(IVehicle *vehicle)
{
    if (vehicle == nullptr)
        return;
    // The list is filled by OnAttached, not here.
    Attach(vehicle);
    IPursuitAI *pursuitAI = nullptr;
    if (vehicle->QueryInterface(&pursuitAI))
        pursuitAI->StartRoadBlock();
}

void AIRoadBlock::RemoveVehicle(IVehicle *vehicle)
{
    if (vehicle != nullptr)
        Detach(vehicle);
}

void AIRoadBlock::AddSmackable(IPlaceableScenery *smackable, bool isSpikeStrip)
{
    if (smackable == nullptr)
        return;
    mRoadblockSmackableList.push_back(smackable);
    if (isSpikeStrip)
        ++mNumSpikeStrips;
}

void AIRoadBlock::ReleaseAllSmackables()
{
    // Destroys the props and then forgets them, so no pointer to a destroyed prop stays in the
    // list.
    for (IPlaceableScenery *smackable : mRoadblockSmackableList)
        smackable->Destroy();
    mRoadblockSmackableList.clear();
    mNumSpikeStrips = 0;
}

void AIRoadBlock::SetPursuit(IPursuit *pursuit)
{
    if (pursuit == mPursuit)
        return;
    if (mPursuit != nullptr)
        Detach(mPursuit);
    if (pursuit != nullptr)
        Attach(pursuit);
    // Assigned last, because OnDetached recognises the old pursuit by this member and clears it.
    mPursuit = pursuit;
}

void AIRoadBlock::SetRoadBlockCentre(const UMath::Vector3 &centre, const UMath::Vector3 &direction)
{
    mRoadBlockCentre = centre;
    mRoadBlockDir = direction;
}

IVehicle *AIRoadBlock::IsComprisedOf(HSIMABLE__ *object)
{
    for (IVehicle *vehicle : mVehicleList)
    {
        const ISimable *simable = vehicle->GetSimable();
        if (simable != nullptr && simable->GetOwnerHandle() == object)
            return vehicle;
    }
    return nullptr;
}

void AIRoadBlock::OnAttached(IAttachable *other)
{
    IVehicle *vehicle = nullptr;
    // The search keeps a car attached twice from being listed twice. A pursuit that attaches has
    // no vehicle interface and falls through.
    if (other->QueryInterface(&vehicle) &&
        std::find(mVehicleList.begin(), mVehicleList.end(), vehicle) == mVehicleList.end())
        mVehicleList.push_back(vehicle);
}

void AIRoadBlock::OnDetached(IAttachable *other)
{
    // Clears the pointer when the pursuit detaches of its own accord, so TargetPosition cannot
    // follow a pursuit that has left.
    if (mPursuit != nullptr && UTL::COM::ComparePtr(other, mPursuit))
    {
        mPursuit = nullptr;
        return;
    }
    IVehicle *vehicle = nullptr;
    if (other->QueryInterface(&vehicle))
        mVehicleList.erase(std::remove(mVehicleList.begin(), mVehicleList.end(), vehicle), mVehicleList.end());
}

// Distance and loitering.

bool AIRoadBlock::TargetPosition(UMath::Vector3 &position) const
{
    const AITarget *target = mPursuit != nullptr ? mPursuit->GetTarget() : nullptr;
    if (target == nullptr || !target->IsValid())
        return false;
    position = target->GetPosition();
    return true;
}

float AIRoadBlock::GetMinDistanceToTarget(float dT, float &distanceXZ, IVehicle **nearest)
{
    // Null first: with no live cop the caller's pointer would keep a cop that may be gone.
    if (nearest != nullptr)
        *nearest = nullptr;
    UMath::Vector3 target;
    if (!TargetPosition(target))
        return kNoPursuitDistance;
    float minDistance = FLT_MAX;
    distanceXZ = FLT_MAX;
    for (IVehicle *vehicle : mVehicleList)
    {
        const ISimable *simable = vehicle->GetSimable();
        if (!vehicle->IsActive() || vehicle->IsDestroyed() || simable == nullptr)
            continue;
        const UMath::Vector3 &at = simable->GetPosition();
        const float distance = Distance(at, target);
        if (distance < minDistance)
        {
            minDistance = distance;
            if (nearest != nullptr)
                *nearest = vehicle;
        }
        if (std::fabs(at.y - target.y) < kLevelHeight)
            distanceXZ = std::min(distanceXZ, DistanceXZ(at, target));
        IPursuitAI *pursuitAI = nullptr;
        if (distance < kEngageRadius && vehicle->QueryInterface(&pursuitAI))
            pursuitAI->SetWithinEngagementRadius();
    }
    // A dT of 0 measures without touching the loiter state.
    if (dT > 0.0f)
        UpdateLoitering(dT, distanceXZ, target);
    return minDistance;
}

void AIRoadBlock::UpdateLoitering(float dT, float distanceXZ, const UMath::Vector3 &target)
{
    mPerpCheating = false;
    // With no level cop within 500 m the clock pauses but keeps its time; an FLT_MAX distance ends
    // here too.
    if (!(distanceXZ < kEngageRadius + kCheatCopRange))
        return;
    // Being 300 m or more from the block's centre restarts the clock and records the place, so
    // loitering is timed from the last point outside that circle.
    if (Distance(target, mRoadBlockCentre) >= kEngageRadius)
    {
        mPerpCheatPoint = target;
        mPerpCheatTime = 0.0f;
        return;
    }
    mPerpCheatTime += dT;
    // True after more than 20 s near the block, or at once during cool-down. The pursuit cannot be
    // null here, since the caller got the target's position through it.
    mPerpCheating = mPerpCheatTime > kPerpCheatTime || mPursuit->GetPursuitStatus() == PS_COOL_DOWN;
}
