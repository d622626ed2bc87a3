// The pursuit's formations: choosing the kind, handing out slots, the out-of-formation grid, the
// finisher build-up and the collapse onto a slowed perpetrator.
#include "police/ai_pursuit.h"

#include "ai/ai_goal.h"
#include "ai/ai_target.h"
#include "ai/ivehicle_ai.h"
#include "attrib/attrib_classes.h"
#include "base/sim_random.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "physics/vehicle_class.h"
#include "police/ipursuit_ai.h"
#include "police/iroad_block.h"
#include "police/pursuit_formation.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "world/road_nav.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kKphToMps = 0.277777791f;
constexpr float kJerkCollapseSpeed = 34.72f;    // m/s (125 km/h) while the perpetrator circles
constexpr float kInPositionRange = 4.0f;        // m, horizontal miss that still counts as in position
constexpr float kGatherReach = 60.0f;           // m beyond the target's own road point
constexpr float kCollapseRange = 60.0f;         // m from the target
constexpr float kCollapseHeadingSpeed = 1.389f; // m/s (5 km/h): below it the heading gives the way ahead
constexpr float kMinCollapseInnerRadius = 3.0f; // m
constexpr float kAlongWeight = 0.25f;           // ahead or behind counts a quarter as much as beside
// Works as a marker because real slot distances are square roots and so never negative. It closes
// a slot's column in the distance table and marks a cop's maximum once that cop is placed.
constexpr float kTaken = -1.0f;                 // a distance or maximum no longer in play
constexpr float kFarAway = 100000.0f;           // m, no cop is nearer a slot than this
constexpr float kFinisherWait = 0.01f;          // s below the threshold while too few cops are in place
constexpr float kTwoPi = 6.28318530718f;
constexpr float kGridSpacing = 3.5f;    // m across
constexpr float kGridAhead = 25.0f;     // m
constexpr float kGridRowSpacing = 5.0f; // m along, per row of six

const UCrc32 kFleeGoal("AIGoalFleePursuit");
const UCrc32 kHeliExitGoal("AIGoalHeliExit");
const UCrc32 kHeliPursuitGoal("AIGoalHeliPursuit");

float Dot(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

UMath::Vector3 Sub(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

float Length(const UMath::Vector3 &v)
{
    return std::sqrt(Dot(v, v));
}

UMath::Vector3 Normalized(const UMath::Vector3 &v)
{
    const float length = Length(v);
    // A zero vector comes back unchanged instead of being divided by its zero length.
    return length > 0.0f ? UMath::Vector3{v.x / length, v.y / length, v.z / length} : v;
}

// Null when the vehicle does not offer the interface, so callers test the result before using it.
// The vehicle itself must not be null.
IPursuitAI *PursuitAIOf(IVehicle *vehicle)
{
    IPursuitAI *pursuitAI = nullptr;
    return vehicle->QueryInterface(&pursuitAI) ? pursuitAI : nullptr;
}

IVehicleAI *VehicleAIOf(const IPursuitAI *pursuitAI)
{
    IVehicleAI *ai = nullptr;
    return pursuitAI->QueryInterface(&ai) ? ai : nullptr;
}

bool IsChopper(const IVehicle *vehicle)
{
    return vehicle->GetVehicleClass() == VehicleClass::CHOPPER;
}

// Horizontal distance with the along-heading components weighted down.
float SlotDistance(const UMath::Vector3 &position, const UMath::Vector3 &offset)
{
    // Height is ignored. A cop 4 m to the side and 12 m behind its slot scores sqrt(4² + 3²) = 5,
    // because the 12 m count as 3.
    const float dx = position.x - offset.x;
    const float dz = (position.z - offset.z) * kAlongWeight;
    return std::sqrt(dx * dx + dz * dz);
}

// Returns 0 when every slot in the row is taken, which MostStrandedCop reads as nothing left to
// hand to this cop.
float OpenMaximum(const std::vector<float> &row)
{
    float m = 0.0f;
    for (float d : row)
        if (d != kTaken)
            m = std::max(m, d);
    return m;
}

// The unassigned cop farthest from its farthest open slot; -1 when every cop is placed or at 0.
int MostStrandedCop(const std::vector<float> &maxima)
{
    int best = -1;
    // The strict comparison lets the earlier cop win a tie.
    for (size_t i = 0; i < maxima.size(); ++i)
        if (maxima[i] != kTaken && maxima[i] > 0.0f && (best < 0 || maxima[i] > maxima[best]))
            best = static_cast<int>(i);
    return best;
}

int FarthestOpenSlot(const std::vector<float> &row, float maximum)
{
    // Exact float equality works here because the maximum was copied unchanged out of this same
    // row by OpenMaximum. Any rounding or scaling in between would make the search miss.
    for (size_t j = 0; j < row.size(); ++j)
        if (row[j] != kTaken && row[j] == maximum)
            return static_cast<int>(j);
    return -1;
}

int NearestUnassignedCop(const std::vector<std::vector<float>> &d, const std::vector<float> &maxima, int slot)
{
    int best = -1;
    float bestDistance = kFarAway;
    // Placed cops are skipped through their maximum and closed slots through the table. The result
    // stays -1 when no cop is left within kFarAway.
    for (size_t k = 0; k < d.size(); ++k)
        if (maxima[k] != kTaken && d[k][slot] != kTaken && d[k][slot] < bestDistance)
        {
            best = static_cast<int>(k);
            bestDistance = d[k][slot];
        }
    return best;
}

// Only stores the slot's data on the cop. The goal is not run here; BuildUpFinisher runs it later,
// once the formation has held long enough.
void AssignCopOffset(IPursuitAI *cop, const AIPursuit::FormationTarget &target, bool inFormation)
{
    cop->SetInPositionOffset(target.InPositionOffset);
    cop->SetPursuitOffset(target.Offset);
    cop->SetInFormation(inFormation);
    cop->SetInPositionGoal(target.Goal);
}

// The n cops around the target, the one most nearly ahead straight ahead, the rest in angle order.
void AssignCopsInCircle(std::vector<AIPursuit::CollapseCandidate> &cops, float radius)
{
    if (cops.empty())
        return;
    // Sorting by angle keeps neighbours next to each other on the circle, so cops take the places
    // in the order they already stand around the target.
    std::sort(cops.begin(), cops.end(),
              [](const AIPursuit::CollapseCandidate &a, const AIPursuit::CollapseCandidate &b)
              { return a.mAngle < b.mAngle; });
    size_t start = 0;
    for (size_t i = 1; i < cops.size(); ++i)
        if (std::fabs(cops[i].mAngle) < std::fabs(cops[start].mAngle))
            start = i;
    const size_t n = cops.size();
    for (size_t i = 0; i < n; ++i)
    {
        // Even spacing, starting straight ahead and turning towards +x, the direction in which
        // CollapseAngle grows. With four cops and a radius of 3 the places are (0, 3), (3, 0), (0,
        // -3) and (-3, 0) in x and z.
        const float phi = static_cast<float>(i) * kTwoPi / static_cast<float>(n);
        IPursuitAI *cop = cops[(start + i) % n].mCop;
        // Offset and goal are stored before the goal is started, and unlike a formation slot the
        // goal starts at once.
        cop->SetInPositionOffset({std::sin(phi) * radius, 0.0f, std::cos(phi) * radius});
        cop->SetInPositionGoal(kPullOverGoal);
        cop->DoInPositionGoal();
    }
}

// A road block that still stands, whole, keeps the cops following behind.
bool RoadBlockHolds(const IRoadBlock *roadBlock)
{
    return roadBlock != nullptr && !roadBlock->GetDodged() && roadBlock->GetNumCopsDamaged() == 0 &&
           roadBlock->GetNumCopsDestroyed() == 0;
}

// The weighted pick over the level's records; kind and duration stay when no record is reached.
void PickFormation(const Attrib::Gen::pursuitlevels &levels, FormationType &kind, float &duration)
{
    const unsigned int count = levels.Num_CopFormations();
    float total = 0.0f;
    for (unsigned int i = 0; i < count; ++i)
        total += levels.CopFormations(i).Frequency;
    // Scales the random number to the sum of the frequencies; the loop then subtracts each
    // record's share until nothing is left. With frequencies 2 and 3 and r = 2.5, the first record
    // leaves 0.5 and the second brings it to -2.5, so the second is picked.
    float r = (Sim::GetRandom().SimRandom_Generate() / 65536.0f) * total;
    for (unsigned int i = 0; i < count; ++i)
    {
        const CopFormationRecord &record = levels.CopFormations(i);
        r -= record.Frequency;
        if (r > 0.0f)
            continue;
        // The kind comes from the level data: one that names no formation keeps the default.
        if (record.Formation >= PIT && record.Formation <= STAGGER_FOLLOW)
        {
            // Kind and duration are taken from the record together, so a rejected record leaves
            // both defaults in place.
            kind = static_cast<FormationType>(record.Formation);
            duration = record.Duration;
        }
        return;
    }
}
} // namespace

// ---- Kinds and choice ----

void AIPursuit::InitFormation(int copCount)
{
    // The pursuit owns the formation object. Any pointer or reference to the old one, including
    // its slot list, is dead after this line.
    delete mFormation;
    // Builds from mActiveFormation, so the caller must set the kind first, as ChooseFormation
    // does.
    switch (mActiveFormation)
    {
        case PIT:
            mFormation = new PitFormation(copCount);
            break;
        case BOX_IN:
            mFormation = new BoxInFormation(copCount, this);
            break;
        case ROLLING_BLOCK:
            mFormation = new RollingBlockFormation(copCount, this);
            break;
        case FOLLOW:
        // The helicopter kind has no class of its own here and shares the follow formation.
        case HELI_PURSUIT:
            mFormation = new FollowFormation(copCount);
            break;
        case HERD:
            mFormation = new HerdFormation(copCount);
            break;
        case STAGGER_FOLLOW:
        default:
            mFormation = new StaggerFollowFormation(copCount);
            break;
    }
}

// Without level data or formation records nothing changes: the kind, the remaining time and the
// attempt count all stay as they were.
void AIPursuit::ChooseFormation()
{
    const Attrib::Gen::pursuitlevels *levels = GetPursuitLevelAttrib();
    if (levels == nullptr || levels->Num_CopFormations() == 0)
        return;
    FormationType kind = STAGGER_FOLLOW;
    float duration = levels->StaggerFormationTime();
    // A standing road block overrides the choice. Otherwise even attempts use the staggered
    // default and odd ones draw from the level's records, so a drawn formation alternates with a
    // stagger.
    if (RoadBlockHolds(mRoadBlock))
        kind = FOLLOW;
    else if (mFormationAttemptCount % 2 != 0)
        PickFormation(*levels, kind, duration);
    // Counts road block choices too, so the alternation moves on while a block stands.
    ++mFormationAttemptCount;
    // The object is rebuilt only when the kind changes. Choosing the same kind again keeps the
    // present object with its state and only renews the time.
    if (kind != mActiveFormation)
    {
        mActiveFormation = kind;
        InitFormation(GetNumCops());
    }
    // The random part spreads the changes of formation; a raw value of 32768 adds 1.5 s.
    mActiveFormationTime = duration + 3.0f * (Sim::GetRandom().SimRandom_Generate() / 65536.0f);
}

void AIPursuit::EndCurrentFormation()
{
    mActiveFormationTime = 0.0f;
    // -1 marks the finisher as not running. The formation object and the build-up timer are left
    // alone.
    mBreakerTimer = -1.0f;
}

bool AIPursuit::IsFinisherActive() const
{
    // Zero already counts as running, since BuildUpFinisher starts the finisher by setting the
    // timer to 0.
    return mBreakerTimer >= 0.0f;
}

float AIPursuit::TimeToFinisherAttempt() const
{
    // Drops below zero once the build-up has passed the threshold. Without a formation the
    // threshold counts as 0.
    return (mFormation != nullptr ? mFormation->GetTimeToFinisher() : 0.0f) - mInFormationTimer;
}

// ---- Slots ----

void AIPursuit::EvenOutOffsets(const PursuitFormation &formation, const std::vector<UMath::Vector3> &positions,
                               std::vector<FormationTarget> &targets)
{
    const std::vector<PursuitFormation::TargetOffset> &slots = formation.GetTargetOffsets();
    std::vector<bool> taken(slots.size(), false);
    while (positions.size() > targets.size() && targets.size() < formation.GetMaxCops())
    {
        int candidate = -1;
        float candidateSum = 0.0f;
        for (size_t j = 0; j < slots.size(); ++j)
        {
            if (taken[j])
                continue;
            float sum = 0.0f;
            // The sum runs over all cops, so a slot is judged by how near it lies to the whole
            // group and not to a single car.
            for (const UMath::Vector3 &p : positions)
                sum += Length(Sub(slots[j].mOffset, p));
            // A later slot wins ties.
            if (candidate < 0 || (slots[j].mMinTargets <= slots[candidate].mMinTargets && sum <= candidateSum))
            {
                candidate = static_cast<int>(j);
                candidateSum = sum;
            }
        }
        if (candidate < 0)
            return;
        const PursuitFormation::TargetOffset &slot = slots[candidate];
        targets.push_back({slot.mOffset, slot.mInPositionOffset, slot.mInPositionGoal});
        taken[candidate] = true;
    }
}

// Hands out slots by need: each pass finds the cop with the longest possible trip, takes the slot
// that would cost it that trip, and gives the slot to the nearest cop still free. Positions and
// cops are parallel lists, and positions must be in the same frame as the target offsets.
void AIPursuit::AssignClosestOffsets(const std::vector<UMath::Vector3> &positions,
                                     const std::vector<IPursuitAI *> &cops, const std::vector<FormationTarget> &targets,
                                     bool inFormation)
{
    const size_t n = std::min(positions.size(), cops.size());
    std::vector<std::vector<float>> d(n, std::vector<float>(targets.size()));
    std::vector<float> maxima(n);
    for (size_t i = 0; i < n; ++i)
    {
        for (size_t j = 0; j < targets.size(); ++j)
            d[i][j] = SlotDistance(positions[i], targets[j].Offset);
        maxima[i] = OpenMaximum(d[i]);
    }
    for (size_t pass = 0; pass < targets.size(); ++pass)
    {
        // Kept as the system has it: a cop exactly on every open slot (maximum 0) gets none this tick.
        const int stranded = MostStrandedCop(maxima);
        // Each lookup passes -1 on to the next, so a pass without a match changes nothing.
        const int slot = stranded < 0 ? -1 : FarthestOpenSlot(d[stranded], maxima[stranded]);
        const int k = slot < 0 ? -1 : NearestUnassignedCop(d, maxima, slot);
        if (k < 0)
            continue;
        AssignCopOffset(cops[k], targets[slot], inFormation);
        // The cop leaves the draw and then the slot is closed for everyone, so no cop gets two
        // slots and no slot two cops.
        maxima[k] = kTaken;
        for (size_t i = 0; i < n; ++i)
            d[i][slot] = kTaken;
        // A cop's farthest slot may be the one just closed, so the maxima are worked out again
        // before the next pass.
        for (size_t i = 0; i < n; ++i)
            if (maxima[i] != kTaken)
                maxima[i] = OpenMaximum(d[i]);
    }
}

// The cops that found no slot: a loose grid alternately ahead of and behind the target.
void AIPursuit::UpdateOutOfFormationOffsets()
{
    ISimable *target = mTarget != nullptr ? mTarget->GetSimable() : nullptr;
    IRigidBody *body = target != nullptr ? target->GetRigidBody() : nullptr;
    std::vector<UMath::Vector3> positions;
    std::vector<IPursuitAI *> cops;
    for (IVehicle *vehicle : mIVehicleList)
    {
        IPursuitAI *cop = PursuitAIOf(vehicle);
        // Relies on the in-formation flag, so this must run after the formation slots have been
        // handed out in the same tick.
        if (IsChopper(vehicle) || cop == nullptr || cop->GetInFormation() || IsSupportVehicle(vehicle))
            continue;
        UMath::Vector3 rel = Sub(vehicle->GetPosition(), mTarget->GetPosition());
        // Without a rigid body the offset stays along the world axes.
        if (body != nullptr)
            body->ConvertWorldToLocal(rel, false);
        cop->SetInPosition(false);
        positions.push_back(rel);
        cops.push_back(cop);
    }
    std::vector<FormationTarget> places;
    // These places carry an empty goal, so the cop has no finisher move to run.
    for (size_t i = 0; i < cops.size(); ++i)
        places.push_back({OutOfFormationOffset(static_cast<int>(i)), {0.0f, 0.0f, 0.0f}, UCrc32()});
    AssignClosestOffsets(positions, cops, places, false);
}

// Place i: ahead for even i, behind for odd; across 0, 3.5, -3.5 m by pairs; a row of six per 5 m.
UMath::Vector3 AIPursuit::OutOfFormationOffset(int i)
{
    // For example i = 9 is in pair 4, giving x = 3.5; 9 / 6 puts it in the second row at 30 m, and
    // being odd it goes behind: (3.5, 0, -30).
    const float x = kGridSpacing * static_cast<float>((i / 2 + 1) % 3 - 1);
    const float z = kGridAhead + kGridRowSpacing * static_cast<float>(i / 6);
    return {x, 0.0f, i % 2 == 0 ? z : -z};
}

void AIPursuit::AssignChopperGoal(IPursuitAI *ai)
{
    IVehicleAI *heli = VehicleAIOf(ai);
    // With any road block present, or once the helicopter is leaving, it gets no goal here and
    // stays out of formation, because GatherFormationCops has just cleared its flag.
    if (mRoadBlock != nullptr || (heli != nullptr && heli->IsCurrentGoal(kHeliExitGoal)))
        return;
    ai->SetInPositionGoal(kHeliPursuitGoal);
    ai->SetInFormation(true);
    // Runs every tick, so the goal is started only when it is not already the current one.
    if (heli == nullptr || !heli->IsCurrentGoal(ai->GetInPositionGoal()))
        ai->DoInPositionGoal();
}

// ---- Collapse ----

float AIPursuit::CollapseAngle(float a, float c)
{
    if (a > 0.0f)
    {
        if (c > 0.0f)
            return a > c ? c / a : 2.0f - a / c;
        return a > -c ? c / a : -2.0f - a / c;
    }
    if (c > 0.0f)
        return -a <= c ? 2.0f - a / c : c / a + 4.0f;
    return -a <= -c ? -2.0f - a / c : c / a - 4.0f;
}

void AIPursuit::PlaceCollapse(std::vector<CollapseCandidate> &candidates, int maxCollapsing, int innerRadius,
                              float outerRadius)
{
    // The radii are kept apart whatever the level data says: an inner radius of 2 with an outer of
    // 3.5 becomes 3 and 4.
    const float inner = std::max(static_cast<float>(innerRadius), kMinCollapseInnerRadius);
    const float outer = std::max(outerRadius, inner + 1.0f);
    // A negative limit counts as 0, which puts every cop on the outer ring.
    const size_t inside = static_cast<size_t>(std::max(maxCollapsing, 0));
    if (candidates.size() <= inside)
    {
        AssignCopsInCircle(candidates, inner);
        return;
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const CollapseCandidate &a, const CollapseCandidate &b) { return a.mDistance < b.mDistance; });
    // The nearest ones hold the outer ring while the farthest close in.
    std::vector<CollapseCandidate> ring(candidates.begin(), candidates.end() - static_cast<long>(inside));
    std::vector<CollapseCandidate> core(candidates.end() - static_cast<long>(inside), candidates.end());
    AssignCopsInCircle(ring, outer);
    AssignCopsInCircle(core, inner);
}

// Returns false, with no cop given a new goal, when the target has no rigid body or no cop
// qualifies. StartCollapse keeps the result as mCollapseActive.
bool AIPursuit::SetupCollapse(const std::vector<IPursuitAI *> &cops, int maxCollapsing, int innerRadius,
                              float outerRadius)
{
    ISimable *target = mTarget->GetSimable();
    IRigidBody *body = target != nullptr ? target->GetRigidBody() : nullptr;
    if (body == nullptr)
        return false;
    UMath::Vector3 fwd;
    // Near standstill the velocity hardly has a direction, so the car's own heading is used
    // instead.
    if (body->GetSpeed() < kCollapseHeadingSpeed)
        body->GetForwardVector(fwd);
    else
        fwd = body->GetLinearVelocity();
    fwd = Normalized(fwd);
    // Level and at right angles to the way ahead: heading along +z gives +x, matching the circle's
    // offsets.
    const UMath::Vector3 side = Normalized({fwd.z, 0.0f, -fwd.x});
    std::vector<CollapseCandidate> candidates;
    for (IPursuitAI *cop : cops)
    {
        IVehicleAI *ai = VehicleAIOf(cop);
        IVehicle *vehicle = ai != nullptr ? ai->GetVehicle() : nullptr;
        // Leaves out helicopters, cops without a clear drive to the target, those on a support
        // goal and those already fleeing, so the collapse does not pull them off what they are
        // doing.
        if (vehicle == nullptr || IsChopper(vehicle) || !ai->GetDrivableToTargetPos() ||
            cop->GetSupportGoal() != UCrc32() || ai->GetGoalName() == kFleeGoal)
            continue;
        const UMath::Vector3 rel = Sub(vehicle->GetPosition(), mTarget->GetPosition());
        const float distance = Length(rel);
        if (distance > kCollapseRange)
            continue;
        candidates.push_back({cop, CollapseAngle(Dot(fwd, rel), Dot(side, rel)), distance});
    }
    if (candidates.empty())
        return false;
    PlaceCollapse(candidates, maxCollapsing, innerRadius, outerRadius);
    return true;
}

// ---- The per-tick update ----

void AIPursuit::UpdateFormation(float dT)
{
    ISimable *target = mTarget != nullptr && mTarget->IsValid() ? mTarget->GetSimable() : nullptr;
    IVehicleAI *tai = nullptr;
    // With no valid target, target AI, rigid body or formation the tick is skipped, and flags and
    // timers keep their last values.
    if (target == nullptr || !target->QueryInterface(&tai) || target->GetRigidBody() == nullptr ||
        mFormation == nullptr)
        return;
    // Comes before the slots are read below, so any change the formation makes to them counts in
    // this tick.
    mFormation->Update(dT, this);

    std::vector<UMath::Vector3> positions;
    std::vector<IPursuitAI *> gathered;
    GatherFormationCops(*tai, positions, gathered);
    std::vector<FormationTarget> targets;
    EvenOutOffsets(*mFormation, positions, targets);
    if (!gathered.empty() && !targets.empty())
        AssignClosestOffsets(positions, gathered, targets, true);
    UpdateOutOfFormationOffsets();

    int inForm = 0, inPos = 0;
    float sum = 0.0f;
    // Gathered cops and positions share an index, and the positions were taken before any slot was
    // assigned.
    for (size_t i = 0; i < gathered.size(); ++i)
    {
        IPursuitAI *cop = gathered[i];
        bool holding = false;
        if (cop->GetInFormation())
        {
            ++inForm;
            const UMath::Vector3 &offset = cop->GetPursuitOffset();
            // The plain horizontal distance, without the weighting used to choose slots: being 5 m
            // too far back is out of position.
            const float dx = offset.x - positions[i].x, dz = offset.z - positions[i].z;
            const float miss = std::sqrt(dx * dx + dz * dz);
            if (miss < kInPositionRange)
            {
                holding = true;
                ++inPos;
                sum += miss;
            }
        }
        cop->SetInPosition(holding);
    }
    UpdateFinisher(dT, target->GetRigidBody()->GetSpeed(), gathered, inForm, inPos, sum);
}

// Who takes part: cars (not support) that can drive straight to the target and are near its road.
void AIPursuit::GatherFormationCops(IVehicleAI &tai, std::vector<UMath::Vector3> &positions,
                                    std::vector<IPursuitAI *> &gathered)
{
    const IRigidBody &trb = *mTarget->GetSimable()->GetRigidBody();
    const UMath::Vector3 &targetPosition = mTarget->GetPosition();
    const WRoadNav *road = tai.GetCurrentRoad();
    // The reach grows with the target's distance from its road point, so a target 20 m off it
    // still gathers cops within 80 m. Without a road the reach is 60 m.
    const float reach = (road != nullptr ? Length(Sub(targetPosition, road->GetPosition())) : 0.0f) + kGatherReach;
    for (IVehicle *vehicle : mIVehicleList)
    {
        IPursuitAI *cop = PursuitAIOf(vehicle);
        if (cop == nullptr || IsSupportVehicle(vehicle))
            continue;
        UMath::Vector3 rel = Sub(vehicle->GetPosition(), targetPosition);
        // Cleared before the filters below, so a cop that falls out of reach also loses its place
        // in formation.
        cop->SetInFormation(false);
        if (IsChopper(vehicle))
        {
            if (!mIsPerpBusted && !mIsPursuitBailed)
                AssignChopperGoal(cop);
            // A helicopter may get its goal here but never enters the lists, so it takes no slot
            // and does not count towards the finisher.
            continue;
        }
        IVehicleAI *ai = vehicle->GetAIVehiclePtr();
        if (ai == nullptr || !ai->GetDrivableToTargetPos() || Length(rel) > reach)
            continue;
        // The slot offsets are relative to the target, so the cop's position is turned into the
        // target's axes before the two are compared.
        trb.ConvertWorldToLocal(rel, false);
        positions.push_back(rel);
        gathered.push_back(cop);
    }
}

// The finisher running, the collapse, the way back to pursuit, or the build-up to the finisher.
void AIPursuit::UpdateFinisher(float dT, float targetSpeed, const std::vector<IPursuitAI *> &gathered, int inForm,
                               int inPos, float sum)
{
    const bool stopped = mIsPerpBusted || mIsPursuitBailed;
    // While the finisher runs, slots are still updated but no collapse or build-up starts. A bust
    // or a bail ends this branch early.
    if (mBreakerTimer >= 0.0f && mBreakerTimer < mFormation->GetFinisherTime() && !stopped)
    {
        mBreakerTimer += dT;
        return;
    }
    const Attrib::Gen::pursuitlevels *levels = GetPursuitLevelAttrib();
    // The level speed is in km/h, so 36 becomes 10 m/s.
    const float collapseSpeed =
        mIsAJerk ? kJerkCollapseSpeed : (levels != nullptr ? levels->CollapseSpeed() : 0.0f) * kKphToMps;
    bool buildUp = false;
    // A collapse needs at least one cop holding a formation slot, as well as a slow target. It is
    // set up again on every tick these conditions hold, so the circle follows the cops' current
    // positions.
    if (levels != nullptr && targetSpeed < collapseSpeed && inForm > 0)
    {
        if (mIsPerpBusted)
            buildUp = true;
        else if (mIsPerpInSight && !mIsPursuitBailed)
        {
            StartCollapse(*levels, gathered);
            return;
        }
    }
    // Reached when the finisher's time has run out, the pursuit was bailed, or the conditions for
    // a collapse no longer hold. Without this step the cops would keep their finisher or pull-over
    // goals.
    if (!buildUp && !mIsPerpBusted && (mBreakerTimer >= 0.0f || mCollapseActive))
    {
        BackToPursuit(gathered);
        return;
    }
    BuildUpFinisher(dT, gathered, inPos, sum);
}

void AIPursuit::StartCollapse(const Attrib::Gen::pursuitlevels &levels, const std::vector<IPursuitAI *> &gathered)
{
    mCollapseActive =
        SetupCollapse(gathered, levels.MaxCopsCollapsing(), levels.CollapseInnerRadius(), levels.CollapseOuterRadius());
    // Support vehicles are sent away only when the collapse really took hold and heavy support is
    // active.
    if (!mCollapseActive || mGroundSupportRequest.mSupportRequestStatus != GroundSupportRequest::ACTIVE ||
        mGroundSupportRequest.mHeavySupport == nullptr)
        return;
    for (IVehicle *vehicle : mIVehicleList)
        if (IPursuitAI *cop = PursuitAIOf(vehicle); cop != nullptr && IsSupportVehicle(vehicle))
            cop->StartFlee();
    mGroundSupportRequest.Reset();
}

void AIPursuit::BackToPursuit(const std::vector<IPursuitAI *> &gathered)
{
    mCollapseActive = false;
    mInFormationTimer = 0.0f;
    mBreakerTimer = -1.0f;
    for (IPursuitAI *cop : gathered)
    {
        // The goal is cleared before the pursuit restarts, so the finisher move is not left stored
        // on the cop.
        cop->SetInPositionGoal(UCrc32());
        cop->StartPursuit(mTarget, nullptr);
    }
    // Catches cops that were not gathered this tick, such as those now out of reach, but are still
    // on an in-position or pull-over goal.
    for (IVehicle *vehicle : mIVehicleList)
    {
        IPursuitAI *cop = PursuitAIOf(vehicle);
        IVehicleAI *ai = vehicle->GetAIVehiclePtr();
        if (cop == nullptr || ai == nullptr)
            continue;
        if (ai->IsCurrentGoal(cop->GetInPositionGoal()) || ai->IsCurrentGoal(kPullOverGoal))
        {
            cop->SetInPositionGoal(UCrc32());
            cop->StartPursuit(mTarget, nullptr);
        }
    }
}

void AIPursuit::BuildUpFinisher(float dT, const std::vector<IPursuitAI *> &gathered, int inPos, float sum)
{
    // Losing the last cop in position throws away the whole build-up. The check on inPos also
    // protects the division in BuildUpTimer.
    if (!mFormation->GetHasFinisher() || inPos <= 0 || mCollapseActive || mIsPerpBusted || mIsPursuitBailed)
    {
        mInFormationTimer = 0.0f;
        return;
    }
    bool start = false;
    mInFormationTimer = BuildUpTimer(*mFormation, mInFormationTimer, dT, inPos, sum, start);
    if (!start)
        return;
    // Marks the finisher as running; from the next tick UpdateFinisher counts this timer up to the
    // formation's finisher time.
    mBreakerTimer = 0.0f;
    for (IPursuitAI *cop : gathered)
        if (cop->GetInFormation() && cop->GetInPositionGoal() != UCrc32())
            cop->DoInPositionGoal();
}

float AIPursuit::BuildUpTimer(const PursuitFormation &formation, float timer, float dT, int inPos, float sum,
                              bool &start)
{
    start = false;
    const float avg = sum / static_cast<float>(inPos);
    const float tol = kInPositionRange * formation.GetFinisherTolerance();
    // The timer runs at full speed while the average miss is within the tolerance, slows to a stop
    // at twice that and runs backwards beyond. With a finisher tolerance of 0.5, tol is 2 m: an
    // average of 1 m counts at full rate, 3 m at half rate.
    const float f = std::clamp((2.0f * tol - avg) / tol, -1.0f, 1.0f);
    timer = std::max(timer + f * dT, 0.0f);
    if (timer < formation.GetTimeToFinisher())
        return timer;
    // Too few cops in place: wait at the threshold until enough arrive.
    if (static_cast<unsigned int>(inPos) < formation.GetMinFinisherCops())
        return formation.GetTimeToFinisher() - kFinisherWait;
    start = true;
    return timer;
}
