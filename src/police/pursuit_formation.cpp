/*
 * Builds the slot tables that place cops around a chased car and, for three formations, moves
 * those slots as the chase goes on. Constructors fill the table and set the cop limits; the box-in
 * and rolling block then save a copy of it, from which their updates work out a shrinking distance
 * to the target. The herd formation instead reads the road under the target and shifts its column
 * sideways. The remaining formations keep fixed offsets, so their update does nothing.
 */
#include "police/pursuit_formation.h"

#include "ai/ai_target.h"
#include "ai/iperpetrator.h"
#include "ai/ivehicle_ai.h"
#include "attrib/attrib_classes.h"
#include "physics/irigidbody.h"
#include "police/ipursuit.h"
#include "sim/isimable.h"
#include "world/road_nav.h"
#include "world/road_network.h"

#include <algorithm>
#include <cmath>

namespace
{
const UMath::Vector3 kNoOffset = {0.0f, 0.0f, 0.0f};

// Box-in and rolling-block tuning when the target is no perpetrator.
constexpr float kDefaultTightness = 0.5f;
constexpr float kDefaultFinisherTime = 2.0f; // s

float Dot(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

UMath::Vector3 Sub(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// A zero-length vector comes back unchanged, which avoids dividing by zero.
UMath::Vector3 Normalized(const UMath::Vector3 &v)
{
    const float length = std::sqrt(Dot(v, v));
    return length > 0.0f ? UMath::Vector3{v.x / length, v.y / length, v.z / length} : v;
}

// Returns null for a missing pursuit or target, so callers need a single check.
ISimable *TargetSimable(IPursuit *pursuit)
{
    if (pursuit == nullptr || pursuit->GetTarget() == nullptr)
        return nullptr;
    return pursuit->GetTarget()->GetSimable();
}

// The largest offset (m) of the traffic lanes that run the target's way, at least 0; false when the
// profile has no lanes. Lanes fMiddleZone.. run along the profile, the ones before it against.
bool KerbTrafficLaneOffset(const WRoadProfile &profile, bool alongSegment, float &offset)
{
    // The counts come from the road data: never read past the profile's lane array.
    const int zones = std::min<int>(profile.fNumZones, WRoadProfile::kMaxLanes);
    if (zones == 0)
        return false;
    // Clamped as well, so a middle beyond the lane count yields an empty range rather than a read
    // past the array.
    const int middle = std::min<int>(profile.fMiddleZone, zones);
    // With 6 zones and the middle at 3, travel along the segment scans lanes 5 to 3, and travel
    // against it scans 2 to 0.
    const int first = alongSegment ? middle : 0;
    const int end = alongSegment ? zones : middle;
    // Starting at 0 means that a side without traffic lanes still succeeds with offset 0, and
    // negative lane offsets are ignored.
    offset = 0.0f;
    for (int i = end - 1; i >= first; --i)
        if (profile.mLanes[i].IsTrafficLane())
            offset = std::max(offset, profile.mLanes[i].GetOffset());
    return true;
}

// Null when the target is missing or is no perpetrator; the constructors then keep their default
// tuning.
const Attrib::Gen::pursuitlevels *PerpLevels(IPursuit *pursuit)
{
    ISimable *simable = TargetSimable(pursuit);
    IPerpetrator *perp = nullptr;
    if (simable == nullptr || !simable->QueryInterface(&perp))
        return nullptr;
    return perp->GetPursuitLevelAttrib();
}

std::vector<UMath::Vector3> BasePositions(const std::vector<PursuitFormation::TargetOffset> &slots)
{
    std::vector<UMath::Vector3> base;
    base.reserve(slots.size());
    for (const PursuitFormation::TargetOffset &slot : slots)
        base.push_back(slot.mOffset);
    return base;
}

// Every slot's offset becomes its base position scaled toward the target: scale 1 when the build-up
// starts, 1 - f when the finisher is due.
void ScaleSlots(PursuitFormation &formation, const std::vector<UMath::Vector3> &base, float f, IPursuit *pursuit)
{
    float ratio = pursuit->TimeToFinisherAttempt() / formation.GetTimeToFinisher();
    // With f = 0.3, a ratio of 1 gives 1.0, 0.5 gives 0.85 and 0 gives 0.7, so a slot 14 m ahead
    // moves in to 9.8 m.
    float scale = ratio * f + (1.0f - f);
    std::vector<PursuitFormation::TargetOffset> &slots = formation.GetTargetOffsets();
    // Scales from the saved table, not from the current offsets; otherwise the shrinkage would
    // compound with each update. The double bound also copes with a table that was cleared or
    // extended after the copy. In-position offsets are left alone.
    for (size_t i = 0; i < slots.size() && i < base.size(); ++i)
        slots[i].mOffset = {base[i].x * scale, base[i].y * scale, base[i].z * scale};
}
} // namespace

// A cap of 0 cops is only a starting value: each formation below sets its own.
PursuitFormation::PursuitFormation() : mMaxCops(0), mMinFinisherCops(1), mHasFinisher(false) {}

PursuitFormation::~PursuitFormation() {}

void PursuitFormation::Update(float, IPursuit *) {}

float PursuitFormation::GetFinisherTolerance() const
{
    return 1.0f;
}

float PursuitFormation::GetFinisherTime() const
{
    return 2.0f;
}

float PursuitFormation::GetTimeToFinisher() const
{
    return 4.0f;
}

void PursuitFormation::AddTargetOffset(const UMath::Vector3 &offset, int minTargets, UCrc32 goal,
                                       const UMath::Vector3 &inPositionOffset)
{
    // The initialiser follows the member order of TargetOffset, which differs from the parameter
    // order above; reordering the struct's fields means changing this line too.
    mTargetOffsets.push_back({offset, inPositionOffset, minTargets, goal});
}

void PursuitFormation::Reset()
{
    mTargetOffsets.clear();
}

SqueezeFormation::SqueezeFormation(float t, float time) : tightness(t), finishertime(time) {}

// Must run after the last AddTargetOffset, because it copies the table as it stands; a slot added
// later would never be scaled.
void SqueezeFormation::FinishTable()
{
    mBasePositions = BasePositions(mTargetOffsets);
    SetMaxCops(4);
    SetHasFinisher(true);
    SetMinFinisherCops(2);
}

BoxInFormation::BoxInFormation(int, IPursuit *pursuit) : SqueezeFormation(kDefaultTightness, kDefaultFinisherTime)
{
    // Tuning has to be read before the table is built, since the in-position offsets are computed
    // from it.
    if (const Attrib::Gen::pursuitlevels *levels = PerpLevels(pursuit))
    {
        tightness = levels->BoxinTightness(0);
        finishertime = levels->BoxinDuration(0);
    }
    const float t = tightness;
    // Share of the side and rear distance kept when the finisher runs: at t = 0.5 it is 0.45, so a
    // side car goes from 3.5 m to 1.575 m and the rear car from 7.5 m to 3.375 m.
    const float s = 0.7f - 0.5f * t;
    const UCrc32 ram("AIGoalRam");
    // The front car's finishing point slides back as tightness grows: 2 m ahead at t = 0, 0.5 m
    // behind the target's origin at 0.5, and 3 m behind it at 1.
    AddTargetOffset({0.0f, 0.0f, 14.0f}, 1, ram, {0.0f, 0.0f, 2.0f - 5.0f * t});
    AddTargetOffset({-3.5f, 0.0f, 0.0f}, 2, ram, {-3.5f * s, 0.0f, 0.0f});
    AddTargetOffset({3.5f, 0.0f, 0.0f}, 2, ram, {3.5f * s, 0.0f, 0.0f});
    // The highest minTargets in the table, so the rear slot is the last to be filled.
    AddTargetOffset({0.0f, 0.0f, -7.5f}, 4, ram, {0.0f, 0.0f, -7.5f * s});
    FinishTable();
}

void BoxInFormation::Update(float, IPursuit *pursuit)
{
    // Even at zero tightness the slots close to 0.8 of their distance; at tightness 1 they reach
    // 0.6.
    ScaleSlots(*this, mBasePositions, 0.2f * tightness + 0.2f, pursuit);
}

RollingBlockFormation::RollingBlockFormation(int, IPursuit *pursuit)
    : SqueezeFormation(kDefaultTightness, kDefaultFinisherTime)
{
    if (const Attrib::Gen::pursuitlevels *levels = PerpLevels(pursuit))
    {
        tightness = levels->RollingBlockTightness(0);
        finishertime = levels->RollingBlockDuration(0);
    }
    const float t = tightness;
    // Sideways squeeze at the finisher: t = 0.5 gives 0.6, bringing the cars at 5 m in to 3 m and
    // those at 2.5 m in to 1.5 m.
    const float q = 1.0f - 0.8f * t;
    const UCrc32 ram("AIGoalRam");
    // Ordered from the centre outwards, with equal minTargets for each left and right pair, so the
    // middle of the road is covered first.
    const struct
    {
        float x;
        int minTargets;
    } row[] = {{0.0f, 1}, {-2.5f, 2}, {2.5f, 2}, {-5.0f, 3}, {5.0f, 3}};
    for (const auto &slot : row)
        AddTargetOffset({slot.x, 0.0f, 14.0f}, slot.minTargets, ram, {slot.x * q, 0.0f, 2.0f - 5.0f * t});
    FinishTable();
}

void RollingBlockFormation::Update(float, IPursuit *pursuit)
{
    // Unlike the box-in, zero tightness leaves the slots where they are. At 0.5 the factor ends at
    // 0.8, so the row closes from 14 m to 11.2 m.
    ScaleSlots(*this, mBasePositions, 0.4f * tightness, pursuit);
}

FollowFormation::FollowFormation(int)
{
    // A default key stands for no in-position goal; this formation has no finisher, so its slots
    // need neither goal nor second offset.
    const UCrc32 none;
    AddTargetOffset({0.0f, 0.0f, -13.0f}, 1, none, kNoOffset);
    AddTargetOffset({3.5f, 0.0f, -13.0f}, 2, none, kNoOffset);
    AddTargetOffset({-3.5f, 0.0f, -13.0f}, 2, none, kNoOffset);
    AddTargetOffset({0.0f, 0.0f, -17.0f}, 3, none, kNoOffset);
    AddTargetOffset({3.5f, 0.0f, -17.0f}, 4, none, kNoOffset);
    AddTargetOffset({-3.5f, 0.0f, -17.0f}, 4, none, kNoOffset);
    SetMaxCops(6);
}

StaggerFollowFormation::StaggerFollowFormation(int)
{
    // Equal minTargets pair one slot behind with one ahead, so the group grows at both ends
    // together.
    const UCrc32 none;
    AddTargetOffset({0.0f, 0.0f, -13.0f}, 1, none, kNoOffset);
    AddTargetOffset({0.0f, 0.0f, 13.0f}, 1, none, kNoOffset);
    AddTargetOffset({3.5f, 0.0f, -13.0f}, 2, none, kNoOffset);
    AddTargetOffset({-3.5f, 0.0f, 13.0f}, 2, none, kNoOffset);
    AddTargetOffset({-3.5f, 0.0f, -13.0f}, 3, none, kNoOffset);
    AddTargetOffset({3.5f, 0.0f, 13.0f}, 3, none, kNoOffset);
    SetMaxCops(6);
}

PitFormation::PitFormation(int)
{
    const UCrc32 pit("AIGoalPit");
    // The in-position point lies on the other side of the target, from +4 m to -10 m at the same
    // z, so the goal's path leads across the car's rear. The second slot mirrors it, and with a
    // cap of one cop only one side is used.
    AddTargetOffset({4.0f, 0.0f, -2.7f}, 1, pit, {-10.0f, 0.0f, -2.7f});
    AddTargetOffset({-4.0f, 0.0f, -2.7f}, 1, pit, {10.0f, 0.0f, -2.7f});
    SetMaxCops(1);
    SetHasFinisher(true);
    SetMinFinisherCops(1);
}

HerdFormation::HerdFormation(int)
{
    const UCrc32 none;
    AddTargetOffset({-3.0f, 0.0f, 0.0f}, 1, none, kNoOffset);
    AddTargetOffset({-3.0f, 0.0f, 5.0f}, 2, none, kNoOffset);
    AddTargetOffset({-3.0f, 0.0f, -5.0f}, 3, none, kNoOffset);
    SetMaxCops(3);
}

// Every early return leaves the slots at their last offset, or at the constructor's 3 m if no
// update has got through yet.
void HerdFormation::Update(float, IPursuit *pursuit)
{
    ISimable *simable = TargetSimable(pursuit);
    IVehicleAI *ai = nullptr;
    if (simable == nullptr || !simable->QueryInterface(&ai) || ai->GetDriveToNav() == nullptr)
        return;
    IRigidBody *body = simable->GetRigidBody();
    // The network has to be checked here, before the lookups below use it.
    if (body == nullptr || !WRoadNetwork::Exists())
        return;
    UMath::Vector3 heading;
    body->GetForwardVector(heading);
    WRoadNav nav;
    nav.SetNavType(WRoadNav::kTypeDirection);
    nav.InitAtPoint(body->GetPosition(), heading, true, 1.0f);
    // The unsigned cast makes a negative index huge, so this one comparison rejects both ends of
    // the range before GetSegment is called.
    if (!nav.IsValid() || static_cast<unsigned int>(nav.GetSegmentInd()) >= WRoadNetwork::GetNumSegments())
        return;
    const UMath::Vector3 n = Normalized(nav.GetForwardVector());
    // The across-road axis, positive on the same side as x in the slot table, so d below is the
    // target's signed sideways distance from the nav position.
    const UMath::Vector3 p = {n.z, n.y, -n.x};
    const float d = Dot(Sub(body->GetPosition(), nav.GetPosition()), p);
    const WRoadNetwork &roads = WRoadNetwork::Get();
    const WRoadSegment &segment = roads.GetSegment(static_cast<unsigned int>(nav.GetSegmentInd()));
    UMath::Vector3 segmentForward;
    roads.GetSegmentForwardVector(segment, segmentForward);
    float m = 0.0f;
    // The sign of the dot product tells whether the target drives along the segment or against it,
    // which selects the half of the lanes to scan.
    if (!KerbTrafficLaneOffset(roads.GetSegmentProfile(segment, 0), Dot(heading, segmentForward) > 0.0f, m))
        return;
    // With the outermost lane at m = 5, a target at d = 2 gives the 1 m minimum, d = 4.5 gives 1.5
    // m, and d = 6 or more gives 3 m. The cops thus press close while the target is well inside
    // and stand off as it nears the edge.
    const float x = std::clamp(d - m + 2.0f, 1.0f, 3.0f);
    // Only x changes, so the 5 m spacing along the column is kept; the minus sign keeps the cops
    // on the side away from the edge.
    for (TargetOffset &slot : mTargetOffsets)
        slot.mOffset.x = -x;
}
