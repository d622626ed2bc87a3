/*
 * Steers police cars in a chase through three actions: holding a slot near the target, ramming it,
 * and ramming it head-on. The first two build a desired velocity in m/s from a seek force and
 * pushes; its length gives the drive speed, subject to a limit in the ram, and its tip, laid off
 * from the car's position, is the drive target. The head-on ram takes its direction from one force
 * and drives at a fixed speed. CanBeAttempted tests the cached interfaces before a start, Update
 * tests again those it dereferences, and OnBehaviorChange renews pointers when a mechanic changes.
 * BeginAction seeds the speed limiters that later Updates advance.
 */
#include "police/ai_action_pursuit.h"

#include "ai/ai_goal.h"
#include "ai/ai_steer.h"
#include "ai/ai_target.h"
#include "ai/ai_vehicle.h"
#include "ai/iperpetrator.h"
#include "ai/ivehicle_ai.h"
#include "attrib/attrib_classes.h"
#include "physics/behavior.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "police/ipursuit.h"
#include "police/ipursuit_ai.h"
#include "sim/isimable.h"
#include "vehicle/iengine.h"
#include "vehicle/iinput.h"
#include "vehicle/input_controls.h"
#include "vehicle/itransmission.h"
#include "world/road_nav.h"
#include "world/road_network.h"
#include "world/wcollision_mgr.h"
#include "world/wworld_math.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
using Vec = UMath::Vector3;

constexpr float kKmh = 0.2777778f;
constexpr float kYieldGain = 35.0f * kKmh;   // m/s of opposing push up to which the seek stays whole
constexpr float kYieldRange = 25.0f * kKmh;  // m/s over which it fades out
// CapTurn keeps the desired speed between these two, less the sharper the turn.
constexpr float kTurnCapMin = 40.0f * kKmh;  // m/s
constexpr float kTurnCapMax = 450.0f * kKmh; // m/s
constexpr float kTurnCapSlope = 950.0f * kKmh;
constexpr float kWallMinSpeed = 2.0f;         // m/s
constexpr float kWallLookAhead = 10.0f;       // m beyond a second of travel
constexpr float kWallMaxProbe = 80.0f;        // m
constexpr float kWallPush = 10.0f * kKmh;     // m/s
constexpr float kWallMinTime = 1e-3f;         // s; a car touching the wall gets a large push, not an infinite one
constexpr float kEdgeMargin = 1.0f;           // m
constexpr float kEdgeMinDistance = 0.1f;      // m
constexpr float kEdgeMaxPush = 100.0f * kKmh; // m/s
constexpr float kSlowSlot = 20.0f * kKmh;     // m/s a slot far behind is approached at, at least
// A slot ahead is aimed at as if it were 1.8 times as far along the road, which makes the car
// close the gap faster.
constexpr float kSlotOverAim = 1.8f;
constexpr float kLaneStep = 5.0f;      // m the navigator is walked per step towards the seek point
constexpr float kLaneSnapLimit = 4.0f; // m a seek point may lie off a selectable lane
constexpr float kRecklessHeat = 3.0f;
constexpr float kTiny = 1e-5f;
constexpr float kGravity = 9.81f;
constexpr float kTargetNOSFactor = 0.2f; // of the acceleration while the target burns nitrous
// The hashed names are the keys under which ReadFloat and LevelFloat look the values up.
constexpr uint32_t kTetherWeightKey = Attrib::Gen::Hash32("TETHER_WEIGHT");
constexpr uint32_t kSpeedReactionTimeKey = Attrib::Gen::Hash32("SpeedReactionTime");

constexpr float kRamHeadingSpeed = 5.0f * kKmh; // m/s below which the target's facing gives its heading
constexpr float kRamLead = 0.7f;                // of the time the target needs to cover the distance
constexpr float kPullOverYield = 55.0f * kKmh;  // m/s
constexpr float kStopBase = 0.5f;               // m/s (x 0.2777778 gives the stop distance in m)
constexpr float kStopGentle = 0.2f;             // m/s added at no aggression
constexpr float kDetourClearance = 0.2f;        // m inside the smaller of the two lengths
constexpr float kDetourMinRadius = 0.1f;        // m
constexpr float kDetourSwing = 2.1f;            // of the slot's distance from the target
constexpr uint32_t kCollapseAggressionKey = Attrib::Gen::Hash32("CollapseAggression");

AIAction::Prototype gAIActionPursuitOffRoadPrototype(UCrc32("AIActionPursuitOffRoad"),
                                                     &AIActionPursuitOffRoad::Construct);
AIAction::Prototype gAIActionRamPrototype(UCrc32("AIActionRam"), &AIActionRam::Construct);
AIAction::Prototype gAIActionHeadOnRamPrototype(UCrc32("AIActionHeadOnRam"), &AIActionHeadOnRam::Construct);

// Each class counts its constructions; the lowest bit alternates the brake-side flag.
unsigned int sOffRoadConstructed = 0;
unsigned int sRamConstructed = 0;
unsigned int sHeadOnRamConstructed = 0;

constexpr unsigned int kDriveAll = AIVehicle::kDriveSteering | AIVehicle::kDriveGasBrake | AIVehicle::kDriveReverse;

Vec Add(const Vec &a, const Vec &b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec Sub(const Vec &a, const Vec &b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec Scale(const Vec &a, float s)
{
    return {a.x * s, a.y * s, a.z * s};
}
float Dot(const Vec &a, const Vec &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
float Length(const Vec &a)
{
    return std::sqrt(Dot(a, a));
}
// Gives zero for a zero vector rather than dividing by its length.
Vec Unit(const Vec &a)
{
    const float l = Length(a);
    return l > 0.0f ? Scale(a, 1.0f / l) : Vec{0.0f, 0.0f, 0.0f};
}
// a at length l; short vectors are left as they are.
Vec Rescale(const Vec &a, float l)
{
    const float len = Length(a);
    return len > kTiny ? Scale(a, l / len) : a;
}
bool IsMechanic(const UCrc32 &mechanic, const Attrib::StringKey &key)
{
    return mechanic == MechanicKey(key);
}
// The key must name an attribute that holds a float. The bytes are copied because reading them
// through a cast pointer would break the aliasing rules.
float ReadFloat(const Attrib::Instance &instance, uint32_t key)
{
    float value;
    std::memcpy(&value, Attrib::Gen::ReadAttribute(instance, key, 0, sizeof(value)), sizeof(value));
    return value;
}
// A float of the target's heat level; 0 without a perpetrator or level.
float LevelFloat(const IPerpetrator *perp, uint32_t key)
{
    const Attrib::Gen::pursuitlevels *level = perp != nullptr ? perp->GetPursuitLevelAttrib() : nullptr;
    return level != nullptr ? ReadFloat(*level, key) : 0.0f;
}
float LengthXZ(const Vec &a)
{
    return std::sqrt(a.x * a.x + a.z * a.z);
}
// a scaled so that its length in the ground plane is l; short vectors are left as they are.
Vec RescaleXZ(const Vec &a, float l)
{
    const float len = LengthXZ(a);
    return len > kTiny ? Scale(a, l / len) : a;
}
// The target's heading for the rams: its motion, or its facing when nearly still.
Vec RamHeading(const AITarget &target)
{
    // Below 5 km/h the direction of motion is too unsteady to place a slot by.
    return Unit(target.GetSpeed() >= kRamHeadingSpeed ? target.GetLinearVelocity() : target.GetDirection());
}
// False without a pursuit, so callers need no null test of their own.
bool IsJerk(IVehicleAI &ai)
{
    const IPursuit *pursuit = ai.GetPursuit();
    return pursuit != nullptr && pursuit->GetIsAJerk();
}
} // namespace

// ---- Shared helpers ----

namespace PursuitSteer
{
// Any of the pointers may be null afterwards, so callers test the one they need. The nitrous flag
// is read only when the target has an engine interface.
TargetInterfaces FindTarget(ISimable *target)
{
    TargetInterfaces found;
    if (target == nullptr)
        return found;
    target->QueryInterface(&found.ai);
    target->QueryInterface(&found.perp);
    target->QueryInterface(&found.input);
    IEngine *engine = nullptr;
    found.nosEngaged = target->QueryInterface(&engine) && engine->IsNOSEngaged();
    return found;
}

// The level unit vector square to r: r = (0, 0, 1) gives (1, 0, 0). A positive x in a pursuit
// offset points this way. Height is dropped, so a vertical r gives zero.
Vec Side(const Vec &r)
{
    return Unit(Vec{r.z, 0.0f, -r.x});
}

// Weakens the seek where a push opposes it, so that the two don't cancel into a standstill or a
// jitter. Only the part of the seek along the push shrinks; the part across it stays, which lets a
// car slide along a wall it is pushed from.
void Yield(Vec &seek, const Vec &push, float gain, float range)
{
    const float seekLength = Length(seek);
    if (seekLength <= 0.0f)
        return;
    const float opp = -Dot(push, seek) / seekLength;
    // Leaves the seek alone when the push helps it or is square to it; the negated test also stops
    // on NaN.
    if (!(opp > 1e-4f))
        return;
    // The share is 1 up to gain - range and 0 from gain on. With 35 and 25 km/h the seek is whole
    // up to 10, halved at 22.5 and gone at 35 km/h of opposing push.
    const float f = std::clamp((gain - opp) / range, 0.0f, 1.0f);
    const Vec p = Unit(push);
    const Vec along = Scale(p, Dot(seek, p));
    seek = Add(Scale(along, f), Sub(seek, along));
}
} // namespace PursuitSteer

// ---- Off-road pursuit ----

AIAction *AIActionPursuitOffRoad::Construct(AIActionParams *params)
{
    return new AIActionPursuitOffRoad(params);
}

AIActionPursuitOffRoad::AIActionPursuitOffRoad(AIActionParams *params)
    : AIAction(params, kScore), mIVehicleAI(nullptr), mIRigidBody(nullptr), mIVehicle(nullptr), mIPursuitAI(nullptr),
      mITransmission(nullptr), mIInput(nullptr), mSpeedDelay(), mLimiter{0.0f}, mBrakeLeft(false), mNOSCountDown(-1.0f),
      mUserNOSLastTime(false)
{
    mIVehicleAI = OwnerInterface<IVehicleAI>(*this);
    mIRigidBody = GetOwner() != nullptr ? GetOwner()->GetRigidBody() : nullptr;
    mIVehicle = OwnerInterface<IVehicle>(*this);
    mIPursuitAI = OwnerInterface<IPursuitAI>(*this);
    mITransmission = OwnerInterface<ITransmission>(*this);
    mIInput = OwnerInterface<IInput>(*this);
    mBrakeLeft = (++sOffRoadConstructed & 1u) != 0; // kept though nothing reads it
}

AIActionPursuitOffRoad::~AIActionPursuitOffRoad() {}

// The cached pointers would go stale when the vehicle swaps the mechanic behind them, so they are
// fetched again.
void AIActionPursuitOffRoad::OnBehaviorChange(const UCrc32 &mechanic)
{
    if (IsMechanic(mechanic, BEHAVIOR_MECHANIC_RIGIDBODY))
        mIRigidBody = GetOwner() != nullptr ? GetOwner()->GetRigidBody() : nullptr;
    else if (IsMechanic(mechanic, BEHAVIOR_MECHANIC_ENGINE))
        mITransmission = OwnerInterface<ITransmission>(*this);
}

// CanBeAttempted and IsFinished share this test, so the action ends as soon as the conditions it
// started under fail.
bool AIActionPursuitOffRoad::ShouldDoIt()
{
    const AITarget *target = mIVehicleAI != nullptr ? mIVehicleAI->GetTarget() : nullptr;
    if (target == nullptr || mIRigidBody == nullptr)
        return false;
    float range = kRange;
    const PursuitSteer::TargetInterfaces t = PursuitSteer::FindTarget(target->GetSimable());
    // A target far off its own road widens the range by that distance, so the chase isn't dropped
    // just because the target left the road.
    if (t.ai != nullptr && t.ai->GetCurrentRoad() != nullptr)
        range += Length(Sub(target->GetPosition(), t.ai->GetCurrentRoad()->GetPosition()));
    if (Length(Sub(target->GetPosition(), mIRigidBody->GetPosition())) > range)
        return false;
    // This is the difference of the velocity vectors, not of the speeds: two cars at 30 m/s
    // heading towards one another differ by 60.
    if (Length(Sub(target->GetLinearVelocity(), mIRigidBody->GetLinearVelocity())) > kMaxClosing)
        return false;
    return mIVehicleAI->GetDrivableToTargetPos() && mIVehicleAI->GetDrivableToDriveToNav();
}

bool AIActionPursuitOffRoad::CanBeAttempted(float)
{
    if (mIVehicleAI == nullptr || mIPursuitAI == nullptr || mITransmission == nullptr || mIRigidBody == nullptr)
        return false;
    // The chicken flag bars a start but doesn't end a running action, as IsFinished doesn't read
    // it.
    return !mIPursuitAI->GetChicken() && ShouldDoIt();
}

bool AIActionPursuitOffRoad::IsFinished()
{
    const AITarget *target = mIVehicleAI != nullptr ? mIVehicleAI->GetTarget() : nullptr;
    return target == nullptr || !target->IsValid() || !ShouldDoIt();
}

// The navigator's settings are in place before ResetDriveToNav runs. The trail is cleared as well
// because RoadAffinity takes the road's edges from it, and old cookies would describe another
// stretch.
void AIActionPursuitOffRoad::ResetNav(int selection)
{
    WRoadNav *nav = mIVehicleAI->GetDriveToNav();
    if (nav != nullptr)
    {
        nav->SetNavType(WRoadNav::kTypeDirection);
        nav->SetLaneType(WRoadNav::kLaneCop);
        nav->SetCookieTrail(true);
        nav->ResetCookieTrail();
    }
    mIVehicleAI->ResetDriveToNav(static_cast<eLaneSelection>(selection));
}

void AIActionPursuitOffRoad::BeginAction(float)
{
    if (mIVehicleAI == nullptr)
        return;
    if (mIVehicleAI->GetLastSpawnTime() <= 0.0f && mIVehicle != nullptr)
        mIVehicle->SetSpeed(PursuitSteer::kSpawnSpeed);
    ResetNav(SELECT_CURRENT_LANE);
    const AITarget *target = mIVehicleAI->GetTarget();
    // Seeded with the target's present speed, so that delayed samples don't begin at zero and make
    // the car brake.
    mSpeedDelay.reset(target != nullptr ? target->GetSpeed() : 0.0f);
    // Comes after the spawn speed is set, so that the limiter starts from it and not from
    // standstill.
    mLimiter.init(mIVehicle != nullptr ? mIVehicle->GetSpeed() : 0.0f);
}

float AIActionPursuitOffRoad::ReactionDelay(const PursuitSteer::TargetInterfaces &target) const
{
    // A target without a perpetrator (or without its level) has no reaction time: the cop follows
    // its present speed.
    return LevelFloat(target.perp, kSpeedReactionTimeKey);
}

// The lower of the car's own maximum and the target's scaled top speed, approached no faster than
// the limiter allows. The limiter keeps state between calls, so this must run once per Update with
// that step's dT. Without the target's vehicle AI the plain maximum is returned and the limiter
// isn't advanced.
float AIActionPursuitOffRoad::SpeedCeiling(float dT, const PursuitSteer::TargetInterfaces &target)
{
    const Attrib::Gen::aivehicle &attributes = mIVehicleAI->GetAttributes();
    float maxSpeed = attributes.MAXIMUM_AI_SPEED() * kKmh;
    if (target.ai == nullptr)
        return maxSpeed;
    float topMul = attributes.TopSpeedMultiplier();
    float accMul = attributes.AccelerationMultiplier();
    if (IsJerk(*mIVehicleAI))
    {
        topMul *= 1.2f;
        accMul *= 1.5f;
        maxSpeed *= 1.1f;
    }
    const float mySpeed = mIVehicle != nullptr ? mIVehicle->GetSpeed() : 0.0f;
    maxSpeed = std::min(maxSpeed, target.ai->GetTopSpeed() * topMul);
    Vec forward;
    mIRigidBody->GetForwardVector(forward);
    // The acceleration the target would have at this car's speed, corrected for slope: a nose
    // raised so that forward.y is 0.1 costs 0.98 m/s^2, and the same slope downhill adds it.
    float acc = target.ai->GetAcceleration(mySpeed) * accMul + forward.y * -kGravity;
    if (target.nosEngaged)
        acc *= kTargetNOSFactor;
    mLimiter.update(mySpeed, maxSpeed, acc, dT);
    return mLimiter.speed_limit;
}

void AIActionPursuitOffRoad::Update(float dT)
{
    if (mIVehicleAI == nullptr || mIRigidBody == nullptr || mIPursuitAI == nullptr ||
        mIVehicleAI->GetTarget() == nullptr)
        return;
    const AITarget &target = *mIVehicleAI->GetTarget();
    const PursuitSteer::TargetInterfaces t = PursuitSteer::FindTarget(target.GetSimable());
    // The sample has to go in before UpdateSeek reads the delayed speed from the same buffer.
    mSpeedDelay.add_sample(target.GetSpeed(), dT);
    // Saved before the overwrite, since UpdateNOS compares the two to find the moment the target's
    // nitrous goes on. Without an input interface both stay equal and no such moment is seen.
    const bool previous = mUserNOSLastTime;
    if (t.input != nullptr)
        mUserNOSLastTime = t.input->GetControls().fNOS;

    Vec walls{0.0f, 0.0f, 0.0f}, seek{0.0f, 0.0f, 0.0f};
    UpdateAvoidWalls(walls);
    UpdateSeek(seek);
    // Kept at 0 or more because Rescale with a negative length would turn the seek round. The
    // ceiling binds the seek alone; the pushes are added later and can take the sum above it.
    const float ceiling = std::max(SpeedCeiling(dT, t), 0.0f);
    if (Length(seek) > ceiling)
        seek = Rescale(seek, ceiling);

    Vec sep{0.0f, 0.0f, 0.0f}, road{0.0f, 0.0f, 0.0f};
    UpdateSeparation(sep);
    UpdateRoadAffinity(road);
    const Vec push = Add(Add(walls, sep), road);
    // Must come before the sum, while the seek and the push are still apart.
    PursuitSteer::Yield(seek, push, kYieldGain, kYieldRange);
    Vec desired = Add(push, seek);
    CapTurn(mIRigidBody->GetLinearVelocity(), desired);

    mIVehicleAI->SetDriveSpeed(Length(desired));
    // The point the car would reach in one second at the desired velocity.
    mIVehicleAI->SetDriveTarget(Add(mIRigidBody->GetPosition(), desired));
    mIVehicleAI->DoDriving(kDriveAll);
    UpdateNOS(dT, previous);
}

// Holds the car's nitrous back for kNOSPause after the target fires its own, which gives the
// target a short lead. While the pause runs, the control is switched off on each pass.
void AIActionPursuitOffRoad::UpdateNOS(float dT, bool previous)
{
    if (mNOSCountDown > 0.0f)
    {
        mNOSCountDown -= dT;
        if (mIInput != nullptr)
            mIInput->SetControlNOS(false);
        return;
    }
    const bool ownNOS = mIInput != nullptr && mIInput->GetControls().fNOS;
    // Starts the pause on the change from off to on, so a button held down doesn't renew it. A car
    // already burning nitrous isn't interrupted.
    if (!ownNOS && mUserNOSLastTime && !previous)
    {
        mNOSCountDown = kNOSPause; // the target has just fired its nitrous
        return;
    }
    mIVehicleAI->DoNOS();
}

// Lowers the speed for a sharp turn and keeps its direction. With v equal to d, going straight
// allows 450 km/h, 45 degrees allows 450 - 0.293 * 950 = about 172, and a right angle falls to the
// floor of 40.
void AIActionPursuitOffRoad::CapTurn(const Vec &velocity, Vec &desired)
{
    const float v = Length(velocity);
    const float d = Length(desired);
    // Near standstill the angle means nothing and the divisions below would blow up.
    if (!(v > 0.1f) || !(d > 0.1f))
        return;
    const float cos = Dot(velocity, desired) / (v * d);
    const float cap = std::max(kTurnCapMin, kTurnCapMax - (1.0f - cos) * (v / d) * kTurnCapSlope);
    if (d > cap)
        desired = Scale(desired, cap / d);
}

// ---- Forces ----

void AIActionPursuitOffRoad::UpdateSeek(Vec &force)
{
    // Works out where the car should be a second from now: the way to its slot, stretched or
    // shortened along the road, plus the delayed speed of the target. KeepLane then moves that
    // point onto a lane the car may use.
    const AITarget &target = *mIVehicleAI->GetTarget();
    const PursuitSteer::TargetInterfaces t = PursuitSteer::FindTarget(target.GetSimable());
    const Vec &P = mIRigidBody->GetPosition();
    const Vec &Tp = target.GetPosition();
    const Vec &Tv = target.GetLinearVelocity();
    const Vec h = target.GetSpeed() >= 1.0f ? Unit(Tv) : target.GetDirection();

    // The road frame: the target's current and future roads, or its own motion over a second.
    Vec base = Tp, ahead = Add(Tp, Tv), r = h;
    const WRoadNav *cur = t.ai != nullptr ? t.ai->GetCurrentRoad() : nullptr;
    const WRoadNav *fut = t.ai != nullptr ? t.ai->GetFutureRoad() : nullptr;
    if (cur != nullptr && fut != nullptr && cur->IsValid() && fut->IsValid())
    {
        // With both roads known the slot follows the road, so a target that weaves doesn't swing
        // it from side to side.
        base = cur->GetPosition();
        ahead = fut->GetPosition();
        r = Unit(Sub(ahead, base));
    }
    const Vec &o = mIPursuitAI->GetPursuitOffset();
    const Vec s = PursuitSteer::Side(r);
    // The offset's z runs along the road and its x to the side. The same slot is added to both
    // points, so B - A keeps the road's direction.
    const Vec slot = Add(Scale(r, o.z), Scale(s, o.x));
    const Vec A = Add(base, slot);
    const Vec B = Add(ahead, slot);

    const float vd = mSpeedDelay.get_sample(ReactionDelay(t));
    // Speeds come from the target's speed some time ago, so the car answers braking and
    // acceleration late.
    const Vec u = Rescale(Sub(B, A), vd);
    const Vec w = Rescale(Tv, vd);

    Vec rel = Sub(A, P);
    const float dist = Length(rel);
    if (dist > kTiny)
    {
        const float c = Dot(rel, r) / dist;
        // Tells how far the slot lies ahead: 1 in front, 0 behind, 0.5 abeam. The factor 10 makes
        // the change quick, complete about 6 degrees either side of abeam, yet without a jump.
        const float a = std::clamp(10.0f * c, -1.0f, 1.0f) * 0.5f + 0.5f;
        // For a slot behind, the distance is cut to at most 20 km/h or a fifth of the target's
        // speed. At 30 m/s and 60 m this gives 6 / 60 = 0.1, so the car drops back by 6 m/s rather
        // than 60.
        const float k = std::min(std::max(kSlowSlot, 0.2f * vd) / dist, 1.0f);
        const float stretch = a * kSlotOverAim + (1.0f - a) * k;
        if (Length(u) >= kTiny)
        {
            // Only the part along the road is stretched; scaling the sideways part too would make
            // the car overshoot its lane.
            const Vec un = Unit(u);
            const Vec along = Scale(un, Dot(rel, un));
            rel = Add(Scale(along, stretch), Sub(rel, along));
        }
    }
    // The attribute is a percentage: 0 follows the road's direction and 100 the target's own
    // motion.
    const float tether = ReadFloat(mIVehicleAI->GetAttributes(), kTetherWeightKey) * 0.01f;
    const Vec vel = Add(u, Scale(Sub(w, u), tether));
    Vec S = Add(Add(P, rel), vel);

    const bool kept = KeepLane(S, r, t);
    // When KeepLane fails it has left S untouched, so this step steers straight for the slot. The
    // navigator is reset afterwards, for the next step to start from a valid lane.
    force = Sub(S, P);
    if (!kept)
        ResetNav(SELECT_VALID_LANE);
}

// Walks the navigator along the road until it is level with S, snaps to a lane and turns the aim
// towards it. On false S is unchanged, though the navigator may have moved; on true S normally
// keeps its distance from the car, hence the speed, and changes only in direction.
bool AIActionPursuitOffRoad::KeepLane(Vec &S, const Vec &r, const PursuitSteer::TargetInterfaces &target)
{
    WRoadNav *N = mIVehicleAI->GetDriveToNav();
    if (N == nullptr)
        return false;
    N->SetRaceFilter(target.perp != nullptr && target.perp->IsRacing() && WRoadNetwork::IsRaceFilterValid());
    if (!N->IsValid())
        return false;
    const float heat = target.perp != nullptr ? target.perp->GetHeat() : 0.0f;
    // From heat 3 up the car may also use the lanes open to reckless driving.
    N->SetLaneType(heat >= kRecklessHeat ? WRoadNav::kLaneCopReckless : WRoadNav::kLaneCop);
    const Vec rn = Unit(r);
    float along = Dot(Sub(S, N->GetPosition()), Unit(N->GetForwardVector()));
    // The navigator has run more than 5 m past the point, and the walk below goes forwards only,
    // so the caller has to reset it.
    if (along < -kLaneStep)
        return false;
    // On a straight road an S 23 m ahead takes four steps, 18, 13, 8 and 3. The gap is measured
    // anew after each, since a bend changes both position and direction.
    while (along > kLaneStep)
    {
        N->IncNavPosition(kLaneStep, rn, 0.0f);
        const float next = Dot(Sub(S, N->GetPosition()), Unit(N->GetForwardVector()));
        // A navigator that no longer advances (a dead end) would hold the walk here for ever.
        const bool stuck = !(next < along - 1e-3f);
        along = next;
        if (stuck)
            break;
    }
    // At least 0.1 m, because what is left can be zero or slightly negative.
    const float stepLength = std::max(along, 0.1f);
    const Vec side = PursuitSteer::Side(N->GetForwardVector());
    // Measured from the navigator's own position; adding its lane offset turns this into the kind
    // of offset that SnapToSelectableLane takes.
    const float lat = Dot(Sub(S, N->GetPosition()), side) + N->GetLaneOffset();
    const float snapped = N->SnapToSelectableLane(lat);
    // Fails when the nearest lane is 4 m or more away; written negated so that NaN fails too.
    if (!(std::fabs(snapped - lat) < kLaneSnapLimit))
        return false;
    // The lane is changed before the last step, so that the position read below already lies on
    // the new lane.
    N->ChangeLanes(snapped, 0.0f);
    N->IncNavPosition(stepLength, rn, 0.0f);
    N->UpdateOccludedPosition(true);
    const Vec &P = mIRigidBody->GetPosition();
    const Vec aim = N->IsOccluded() ? N->GetOccludedPosition() : N->GetPosition();
    const Vec to = Sub(aim, P);
    // An aim on top of the car has no direction, so it is taken as it is and the seek comes out
    // near zero.
    S = Length(to) <= kTiny ? aim : Add(P, Scale(Unit(to), Length(Sub(S, P))));
    return true;
}

void AIActionPursuitOffRoad::UpdateAvoidWalls(Vec &force)
{
    const Vec &V = mIRigidBody->GetLinearVelocity();
    const float s = Length(V);
    if (s < kWallMinSpeed)
        return;
    const Vec &P = mIRigidBody->GetPosition();
    // The probe reaches one second of travel plus 10 m: 30 m at 20 m/s, and no more than 80 m from
    // 70 m/s up.
    const Vec end = Add(P, Scale(V, std::min(s + kWallLookAhead, kWallMaxProbe) / s));
    const UMath::Vector4 segment[2] = {{P.x, P.y, P.z, 1.0f}, {end.x, end.y, end.z, 1.0f}};
    WCollisionMgr world(0, 3);
    WCollisionMgr::WorldCollisionInfo info;
    if (!world.CheckHitWorld(segment, info, WCollisionMgr::kHit_Barriers))
        return;
    const Vec hit = {info.fCollidePt.x, info.fCollidePt.y, info.fCollidePt.z};
    const Vec normal = {info.fNormal.x, info.fNormal.y, info.fNormal.z};
    const float t = std::max(Length(Sub(hit, P)) / s, kWallMinTime);
    // -1 is head-on, and values near 0 are a graze. A normal that points along the motion is
    // skipped, since pushing along it would drive the car on.
    const float c = Dot(V, normal) / s;
    if (c < 0.0f)
        force = Scale(normal, c * c * kWallPush / (t * t));
}

void AIActionPursuitOffRoad::UpdateSeparation(Vec &force)
{
    // Without a vehicle interface the force stays at the zero the caller set.
    if (mIVehicle != nullptr)
        AISteer::VehicleSeperation(force, *mIVehicle, mIVehicleAI->GetAvoidableList(), 2.7f, 5.3f);
}

void AIActionPursuitOffRoad::UpdateRoadAffinity(Vec &force)
{
    const WRoadNav *nav = mIVehicleAI->GetDriveToNav();
    if (nav != nullptr)
        force = RoadAffinity(nav->GetCurrentCookie(), mIRigidBody->GetPosition(), mIRigidBody->GetLinearVelocity());
}

Vec AIActionPursuitOffRoad::RoadAffinity(const NavCookie &cookie, const Vec &P, const Vec &V)
{
    // Cookie points are (x, z) in the ground plane.
    const float nx = cookie.Forward.y, nz = -cookie.Forward.x;
    // Distance inside the left edge plus 1 m of margin, held at 0.1 m or more so that a car on or
    // over the edge gets a strong push and no division by zero. Forward has to be of unit length
    // for this to be metres.
    const float dL = std::max((P.x - cookie.Left.x) * nx + (P.z - cookie.Left.y) * nz + kEdgeMargin, kEdgeMinDistance);
    const float dR =
        std::max(kEdgeMargin - ((P.x - cookie.Right.x) * nx + (P.z - cookie.Right.y) * nz), kEdgeMinDistance);
    const float vn = V.x * nx + V.z * nz;
    // Only motion towards an edge counts; moving away from it adds nothing to that edge's push.
    const float inL = std::max(-vn, 0.0f) / dL, inR = std::max(vn, 0.0f) / dR;
    // One part depends on the distance, the other on how soon the edge is reached. With dL at 5 m
    // and 5 m/s towards it the push is 0.02 + 2 = 2.02 m/s, but 0.02 at rest.
    const float pushL = std::min(0.5f / (dL * dL) + 2.0f * inL * inL, kEdgeMaxPush);
    const float pushR = std::min(0.5f / (dR * dR) + 2.0f * inR * inR, kEdgeMaxPush);
    // The two sides cancel in the middle of the road.
    return {nx * (pushL - pushR), 0.0f, nz * (pushL - pushR)};
}

// ---- Ram ----

AIAction *AIActionRam::Construct(AIActionParams *params)
{
    return new AIActionRam(params);
}

AIActionRam::AIActionRam(AIActionParams *params)
    : AIAction(params, kScore), mIVehicleAI(nullptr), mIRigidBody(nullptr), mIVehicle(nullptr), mIPursuitAI(nullptr),
      mITransmission(nullptr), mIInput(nullptr), mBrakeLeft(false), mLimiter{0.0f}
{
    mIVehicleAI = OwnerInterface<IVehicleAI>(*this);
    mIRigidBody = GetOwner() != nullptr ? GetOwner()->GetRigidBody() : nullptr;
    mIVehicle = OwnerInterface<IVehicle>(*this);
    mIPursuitAI = OwnerInterface<IPursuitAI>(*this);
    mITransmission = OwnerInterface<ITransmission>(*this);
    mIInput = OwnerInterface<IInput>(*this);
    mBrakeLeft = (++sRamConstructed & 1u) != 0; // kept though nothing reads it
}

AIActionRam::~AIActionRam() {}

void AIActionRam::OnBehaviorChange(const UCrc32 &mechanic)
{
    // StopBeside and Update write to the controls directly, so the ram renews its input pointer as
    // well.
    if (IsMechanic(mechanic, BEHAVIOR_MECHANIC_INPUT))
        mIInput = OwnerInterface<IInput>(*this);
    if (IsMechanic(mechanic, BEHAVIOR_MECHANIC_RIGIDBODY))
        mIRigidBody = GetOwner() != nullptr ? GetOwner()->GetRigidBody() : nullptr;
    else if (IsMechanic(mechanic, BEHAVIOR_MECHANIC_ENGINE))
        mITransmission = OwnerInterface<ITransmission>(*this);
}

// Unlike the off-road chase there is no limit on range or closing speed; a drivable way is enough.
bool AIActionRam::ShouldDoIt()
{
    return mIVehicleAI != nullptr && mIVehicleAI->GetDrivableToTargetPos() && mIVehicleAI->GetDrivableToDriveToNav();
}

bool AIActionRam::CanBeAttempted(float)
{
    if (mIVehicleAI == nullptr || mIPursuitAI == nullptr || mITransmission == nullptr || mIRigidBody == nullptr)
        return false;
    return !mIPursuitAI->GetChicken() && ShouldDoIt();
}

bool AIActionRam::IsFinished()
{
    const AITarget *target = mIVehicleAI != nullptr ? mIVehicleAI->GetTarget() : nullptr;
    return target == nullptr || !target->IsValid() || !ShouldDoIt();
}

void AIActionRam::BeginAction(float)
{
    if (mIVehicleAI == nullptr)
        return;
    if (mIVehicleAI->GetLastSpawnTime() <= 0.0f && mIVehicle != nullptr)
        mIVehicle->SetSpeed(PursuitSteer::kSpawnSpeed);
    mLimiter.init(mIVehicle != nullptr ? mIVehicle->GetSpeed() : 0.0f);
}

void AIActionRam::GetSeekPosition(Vec &out, bool pullOver)
{
    const AITarget &target = *mIVehicleAI->GetTarget();
    const Vec &P = mIRigidBody->GetPosition();
    const Vec h = RamHeading(target);
    const Vec s = PursuitSteer::Side(h);
    const Vec &o = mIPursuitAI->GetInPositionOffset();
    const Vec off = Add(Scale(h, o.z), Scale(s, o.x));
    const Vec d = Sub(target.GetPosition(), P);
    // Shorter than both the car's and the slot's distance from the target, so that neither end of
    // the way lies inside the circle.
    const float r = std::min(LengthXZ(off), LengthXZ(d)) - kDetourClearance;
    float t1 = 0.0f, t2 = 0.0f;
    // Relative to the target: does the straight way from the car to the slot pass through it?
    if (pullOver && r > kDetourMinRadius &&
        WWorldMath::IntersectCircle(-d.x, -d.z, off.x, off.z, 0.0f, 0.0f, r, t1, t2))
    {
        // Square to the way to the target. From 10 m straight behind, with the slot 5 m in front,
        // q is 10.5 m long and the two candidates lie about 10.9 m to either side and 10.3 m
        // forward, as far off as the slot itself. The one nearer the slot wins, and a tie goes to
        // a.
        const Vec q = Rescale(Vec{-d.z, 0.0f, d.x}, kDetourSwing * LengthXZ(off));
        const Vec slot = Add(d, off);
        const float l = LengthXZ(slot);
        const Vec a = RescaleXZ(Add(d, q), l);
        const Vec b = RescaleXZ(Sub(d, q), l);
        const bool takeA = LengthXZ(Sub(a, slot)) <= LengthXZ(Sub(b, slot));
        out = Add(P, takeA ? a : b); // swing around the target's side
        return;
    }
    out = Add(target.GetPosition(), off);
}

void AIActionRam::UpdateSeek(Vec &out, Vec &seekPoint, bool)
{
    const AITarget &target = *mIVehicleAI->GetTarget();
    const Vec &P = mIRigidBody->GetPosition();
    Vec v = mIRigidBody->GetLinearVelocity();
    // A car below 1 m/s has no usable direction of motion, so its facing stands in.
    if (Length(v) < 1.0f)
        mIRigidBody->GetForwardVector(v);
    const Vec &Tv = target.GetLinearVelocity();
    const float tl = Length(Tv);
    Vec aim = seekPoint;
    if (tl > 0.01f)
    {
        // The lead is 0.7 of the time the target takes to cover the distance: a slot 40 m ahead of
        // the car at 20 m/s means 2 s, so the aim moves 1.4 s or 28 m further on. A slot behind
        // gives a negative lead.
        const float along = Dot(Sub(seekPoint, P), Tv) / tl;
        aim = Add(seekPoint, Scale(Tv, kRamLead * along / tl));
    }
    AISteer::Pursuit(out, P, v, aim, Tv);
}

// From 0, also used when the target has no level, to 1 for a jerk; higher values let the car come
// closer to others and stop nearer its slot.
float AIActionRam::Aggression(const PursuitSteer::TargetInterfaces &target) const
{
    if (IsJerk(*mIVehicleAI))
        return 1.0f;
    return LevelFloat(target.perp, kCollapseAggressionKey);
}

void AIActionRam::YieldToSeparation(Vec &desired, float aggression)
{
    if (mIVehicle == nullptr)
        return;
    Vec sep{0.0f, 0.0f, 0.0f};
    // Full aggression passes 0 and 1.5 to the separation, none passes 4 and 5.5.
    const float gain = (1.0f - aggression) * 4.0f;
    AISteer::VehicleSeperation(sep, *mIVehicle, mIVehicleAI->GetAvoidableList(), gain, gain + 1.5f);
    // With gain and range equal the seek begins to yield at once, is halved at 27.5 km/h of
    // opposing push and gone at 55.
    PursuitSteer::Yield(desired, sep, kPullOverYield, kPullOverYield);
    desired = Add(desired, sep);
}

// Limits the speed and leaves the direction to the caller. The limits come from the target of the
// pursuit, and without one the speed passes unchanged.
float AIActionRam::BoundSpeed(float speed, float dT)
{
    IPursuit *pursuit = mIVehicleAI->GetPursuit();
    const AITarget *chased = pursuit != nullptr ? pursuit->GetTarget() : nullptr;
    const PursuitSteer::TargetInterfaces t =
        PursuitSteer::FindTarget(chased != nullptr ? chased->GetSimable() : nullptr);
    if (t.ai == nullptr)
        return speed;
    const Attrib::Gen::aivehicle &attributes = mIVehicleAI->GetAttributes();
    float maxSpeed = attributes.MAXIMUM_AI_SPEED() * kKmh;
    float topMul = attributes.TopSpeedMultiplier();
    float accMul = attributes.AccelerationMultiplier();
    // The pursuit can't be null here, because t.ai is found only through its target.
    if (pursuit->GetIsAJerk())
    {
        topMul *= 1.2f;
        accMul *= 1.5f;
        maxSpeed *= 1.1f;
    }
    const float mySpeed = mIVehicle != nullptr ? mIVehicle->GetSpeed() : 0.0f;
    maxSpeed = std::min(maxSpeed, t.ai->GetTopSpeed() * topMul);
    mLimiter.update(mySpeed, maxSpeed, t.ai->GetAcceleration(mySpeed) * accMul, dT);
    return std::min(speed, mLimiter.speed_limit);
}

void AIActionRam::StopBeside()
{
    if (mIInput == nullptr)
        return;
    mIInput->SetControlGas(0.0f);
    mIInput->SetControlBrake(1.0f);
    mIInput->SetControlSteering(0.0f);
    mIInput->SetControlSteeringVertical(0.0f);
    mIInput->SetControlHandBrake(1.0f);
    mIInput->SetControlNOS(false);
}

void AIActionRam::Update(float dT)
{
    if (mIVehicleAI == nullptr || mIRigidBody == nullptr || mIPursuitAI == nullptr ||
        mIVehicleAI->GetTarget() == nullptr)
        return;
    const bool pullOver = mIVehicleAI->GetGoalName() == kPullOverGoal;
    Vec seekPoint, force;
    GetSeekPosition(seekPoint, pullOver);
    UpdateSeek(force, seekPoint, pullOver);
    // The plain seek is kept beside the adjusted one: the stop test below asks how near the slot
    // is, and separation from other cars would falsify that.
    Vec desired = force;
    float aggression = 0.0f;
    if (pullOver)
    {
        aggression = Aggression(PursuitSteer::FindTarget(mIVehicleAI->GetTarget()->GetSimable()));
        YieldToSeparation(desired, aggression);
    }
    // Runs before the stop test, so the limiter goes on tracking the car's speed while it stands
    // beside the target.
    const float speed = BoundSpeed(Length(desired), dT);
    // About 0.19 m at no aggression and 0.14 m at full.
    if (pullOver && Length(force) < kKmh * (kStopBase + kStopGentle * (1.0f - aggression)))
    {
        StopBeside(); // the control chain is left without flags
        return;
    }
    mIVehicleAI->SetDriveSpeed(speed);
    mIVehicleAI->SetDriveTarget(Add(mIRigidBody->GetPosition(), desired));
    mIVehicleAI->DoDriving(kDriveAll);
    if (mIInput != nullptr)
        mIInput->SetControlNOS(false); // the ram never uses nitrous
}

// ---- Head-on ram ----

AIAction *AIActionHeadOnRam::Construct(AIActionParams *params)
{
    return new AIActionHeadOnRam(params);
}

AIActionHeadOnRam::AIActionHeadOnRam(AIActionParams *params)
    : AIAction(params, kScore), mIVehicleAI(nullptr), mIRigidBody(nullptr), mIVehicle(nullptr), mIPursuitAI(nullptr),
      mITransmission(nullptr), mBrakeLeft(false)
{
    mIVehicleAI = OwnerInterface<IVehicleAI>(*this);
    mIRigidBody = GetOwner() != nullptr ? GetOwner()->GetRigidBody() : nullptr;
    mIVehicle = OwnerInterface<IVehicle>(*this);
    mIPursuitAI = OwnerInterface<IPursuitAI>(*this);
    mITransmission = OwnerInterface<ITransmission>(*this);
    mBrakeLeft = (++sHeadOnRamConstructed & 1u) != 0; // kept though nothing reads it
}

AIActionHeadOnRam::~AIActionHeadOnRam() {}

void AIActionHeadOnRam::OnBehaviorChange(const UCrc32 &mechanic)
{
    if (IsMechanic(mechanic, BEHAVIOR_MECHANIC_RIGIDBODY))
        mIRigidBody = GetOwner() != nullptr ? GetOwner()->GetRigidBody() : nullptr;
    else if (IsMechanic(mechanic, BEHAVIOR_MECHANIC_ENGINE))
        mITransmission = OwnerInterface<ITransmission>(*this);
}

bool AIActionHeadOnRam::CanBeAttempted(float)
{
    if (mIVehicleAI == nullptr || mIPursuitAI == nullptr || mITransmission == nullptr || mIRigidBody == nullptr)
        return false;
    // Checked at the start only; once under way the head-on ram goes on until the target is gone
    // or invalid.
    return mIVehicleAI->GetDrivableToTargetPos() && mIVehicleAI->GetDrivableToDriveToNav() &&
           !mIPursuitAI->GetChicken();
}

bool AIActionHeadOnRam::IsFinished()
{
    const AITarget *target = mIVehicleAI != nullptr ? mIVehicleAI->GetTarget() : nullptr;
    return target == nullptr || !target->IsValid();
}

// Serves the starting speed in BeginAction; Update aims at the target itself, not at this slot.
void AIActionHeadOnRam::GetSeekPosition(Vec &out)
{
    const AITarget &target = *mIVehicleAI->GetTarget();
    const Vec h = RamHeading(target);
    const Vec &o = mIPursuitAI->GetInPositionOffset();
    out = Add(target.GetPosition(), Add(Scale(h, o.z), Scale(PursuitSteer::Side(h), o.x)));
}

float AIActionHeadOnRam::GetDesiredSpeed(Vec &seekPoint)
{
    const AITarget &target = *mIVehicleAI->GetTarget();
    // Measured along the target's facing, so it is negative when the car is already past the slot
    // in that direction.
    const float ahead = Dot(Sub(seekPoint, mIRigidBody->GetPosition()), target.GetDirection());
    return AISteer::GetDesiredSpeedToTarget(ahead, target.GetSpeed());
}

void AIActionHeadOnRam::BeginAction(float)
{
    // A last spawn time above zero leaves the car at the speed it has.
    if (mIVehicleAI == nullptr || mIRigidBody == nullptr || mIPursuitAI == nullptr || mIVehicle == nullptr ||
        mIVehicleAI->GetTarget() == nullptr || mIVehicleAI->GetLastSpawnTime() > 0.0f)
        return;
    Vec seekPoint;
    GetSeekPosition(seekPoint);
    // The speed that suits the distance to the slot, but at most the spawn speed the other actions
    // use.
    mIVehicle->SetSpeed(std::min(GetDesiredSpeed(seekPoint), PursuitSteer::kSpawnSpeed));
}

void AIActionHeadOnRam::Update(float)
{
    if (mIVehicleAI == nullptr || mIRigidBody == nullptr || mIVehicleAI->GetTarget() == nullptr)
        return;
    const AITarget &target = *mIVehicleAI->GetTarget();
    const Vec &P = mIRigidBody->GetPosition();
    Vec force;
    AISteer::Ram(force, P, mIRigidBody->GetSpeed(), target.GetPosition(), target.GetLinearVelocity());
    // The force sets only where to steer; the speed stays the same however near the target is.
    mIVehicleAI->SetDriveSpeed(kRamSpeed);
    mIVehicleAI->SetDriveTarget(Add(P, force));
    mIVehicleAI->DoDriving(kDriveAll);
}
