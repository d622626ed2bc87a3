#include "ai/ai_action_race.h"

#include "ai/ai_action_traffic.h"
#include "ai/ai_tables.h"
#include "ai/ai_target.h"
#include "ai/ai_vehicle.h"
#include "ai/icheater.h"
#include "ai/iperpetrator.h"
#include "ai/ivehicle_ai.h"
#include "attrib/attrib_classes.h"
#include "base/umath.h"
#include "gameplay/g_race_status.h"
#include "gameplay/g_racer_info.h"
#include "gameplay/gcharacter.h"
#include "gameplay/gtrigger.h"
#include "gameplay/iplayer.h"
#include "main/scheduler.h"
#include "physics/behavior.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "physics/rigid_body_specs.h"
#include "police/ipursuit.h"
#include "police/ipursuit_ai.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "vehicle/chassis.h"
#include "vehicle/iengine.h"
#include "vehicle/iinput.h"
#include "vehicle/input_controls.h"
#include "world/road_nav.h"
#include "world/road_network.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kGravity = 9.8f;                // m/s^2 of the cornering laws
constexpr float kKmh = 0.2777778f;              // m/s per km/h
constexpr float kMph = 0.44703f;                // m/s per mph
constexpr float kMinPursuitFollow = 2.7777779f; // m/s (10 km/h)
constexpr float kMinPursuitAhead = 11.111111f;  // m/s (40 km/h)
constexpr float kTurnAroundSpeed = 11.111111f;  // m/s (40 km/h)
constexpr float kMinNOSSpeed = 10.0f;           // m/s
constexpr float kFleeNearChaser = 50.0f;        // m
constexpr float kFleeDistance = 500.0f;         // m behind the chaser
constexpr float kFleeMoved = 60.0f;             // m
constexpr float kFleeChaserReached = 450.0f;    // m
constexpr float kMinOutOfBounds = 2.0f;         // m off its band before the off-path check looks
constexpr float kFinishedEase = 3.0f;           // m/s^2 a finished racer eases off by
// m/s a finished racer drives on at, the speed ordinary traffic keeps.
constexpr float kFinishedCruise = AIActionTraffic::kDefaultSpeedMph * AIActionTraffic::kMphToMps;
const UMath::Vector3 kZero = {0.0f, 0.0f, 0.0f};
// The gameplay character's float that holds the racer's skill for the performance bias.
constexpr uint32_t kCharacterSkillKey = 0xB1ECE070u;

float Dot(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

UMath::Vector3 Sub(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

UMath::Vector3 Unit(const UMath::Vector3 &v)
{
    const float l = std::sqrt(Dot(v, v));
    return l > 0.0f ? UMath::Vector3{v.x / l, v.y / l, v.z / l} : kZero;
}

UMath::Vector3 Ground(const UMath::Vector3 &v)
{
    return {v.x, 0.0f, v.z};
}

float Clamp01(float x)
{
    return std::clamp(x, 0.0f, 1.0f);
}

bool IsMechanic(const UCrc32 &mechanic, const Attrib::StringKey &key)
{
    return mechanic == MechanicKey(key);
}

GRaceStatus *RaceStatus()
{
    return GRaceStatus::Get();
}

// The cornering grips of one car: g0 at rest, g1 with its downforce at its AI top speed.
struct CarGrip
{
    float g0;
    float g1;
};

CarGrip GripOf(const Attrib::Gen::pvehicle &vehicle, float topSpeed)
{
    const BehaviorSpecsPtr<Attrib::Gen::tires> tires(vehicle);
    const BehaviorSpecsPtr<Attrib::Gen::chassis> chassis(vehicle);
    RigidBodySpecs specs;
    specs = RigidBodySpecs::Resolve(vehicle);
    const AxlePair &grip = tires.STATIC_GRIP();
    const float g0 = std::min(grip.Front, grip.Rear);
    const float gravity = specs.GRAVITY();
    const float mass = vehicle.MASS();
    // A record without gravity or mass gives no downforce term rather than a division by zero.
    if (gravity == 0.0f || !(mass > 0.0f))
        return {g0, g0};
    const float downforce = Physics::Info::AerodynamicDownforce(chassis, topSpeed);
    return {g0, g0 * (gravity - downforce / mass) / gravity};
}

// Boost above 1 and bottle seconds of one car.
struct CarNos
{
    float boost;
    float capacity;
};

CarNos NosOf(const IVehicle &vehicle)
{
    const BehaviorSpecsPtr<Attrib::Gen::nos> nos(vehicle.GetVehicleAttributes());
    const Physics::Tunings *tunings = vehicle.GetTunings();
    return {std::max(Physics::Info::NosBoost(nos, tunings) - 1.0f, 0.0f), Physics::Info::NosCapacity(nos, tunings)};
}

float Blend(float least, float own, float bias)
{
    return least + (own - least) * bias;
}
} // namespace

float GetSpeedLimitForCurvature(float grip, float curvature, float maxSpeed)
{
    const float a = kGravity * grip;
    const float c = std::max(std::fabs(curvature), a / (maxSpeed * maxSpeed));
    const float square = c > 0.0f ? a / c : 0.0f;
    return square > 5e-11f ? std::sqrt(square) : 0.0f;
}

float GetSpeedLimit(float curvature, float grip, float gripPerSpeed, float maxSpeed)
{
    const float cap = std::max(maxSpeed, 0.1f);
    const float k = std::fabs(curvature);
    if (k == 0.0f)
        return cap;
    const float A = kGravity * gripPerSpeed;
    const float square = A * A + 4.0f * kGravity * k * grip;
    const float S = square > 5e-11f ? std::sqrt(square) : 0.0f;
    return std::min(cap, (A + S) / (2.0f * k));
}

AIActionRace::AIActionRace(AIActionParams *params)
    : AIAction(params, 0.0f), mIRigidBody(nullptr), mIEngine(nullptr), mIInput(nullptr), mCheater(nullptr),
      mPerpetrator(nullptr), fSpeedLimit(0.0f), fPotentialSpeed(0.0f), bIsPursuitMode(false), bDontSeekAhead(false),
      bIsFleeMode(false), mTurnAroundActive(false), mLastFindPosition{0.0f, -1e8f, 0.0f}, mLastSpeed(0.0f),
      mNosCapability(0.0f), mUsableNOS(1.0f), mBottleTime(0.0f), mStartGrip(0.0f), mEndGrip(0.0f), mTopSpeed(0.0f),
      mNOSTimer(0.0f), mResetTask(nullptr)
{
    mPerformanceBias.Default();
    FetchInterfaces();
    mCheater = OwnerInterface<ICheater>(*this);
    mPerpetrator = OwnerInterface<IPerpetrator>(*this);
    ComputePotentials();
}

AIActionRace::~AIActionRace()
{
    RemoveResetTask();
}

void AIActionRace::FetchInterfaces()
{
    mIRigidBody = GetOwner() != nullptr ? GetOwner()->GetRigidBody() : nullptr;
    mIEngine = OwnerInterface<IEngine>(*this);
    mIInput = OwnerInterface<IInput>(*this);
}

void AIActionRace::RemoveResetTask()
{
    if (mResetTask == nullptr)
        return;
    RemoveTask(mResetTask);
    mResetTask = nullptr;
}

void AIActionRace::OnBehaviorChange(const UCrc32 &mechanic)
{
    if (IsMechanic(mechanic, BEHAVIOR_MECHANIC_INPUT))
        mIInput = OwnerInterface<IInput>(*this);
    else if (IsMechanic(mechanic, BEHAVIOR_MECHANIC_RIGIDBODY))
        mIRigidBody = GetOwner() != nullptr ? GetOwner()->GetRigidBody() : nullptr;
    else if (IsMechanic(mechanic, BEHAVIOR_MECHANIC_ENGINE))
        mIEngine = OwnerInterface<IEngine>(*this);
}

// ---- Potentials ----

void AIActionRace::ComputePotentials()
{
    const GRaceStatus *status = RaceStatus();
    if (status != nullptr && status->GetRaceContext() == GRace::kRaceContext_Career &&
        status->GetRaceParameters() != nullptr)
        ComputePerformanceBias();
    else
        mPerformanceBias.Default();
    // Without an engine the car cannot take the action (CanBeAttempted), so there is nothing to
    // measure yet; BeginAction measures again.
    if (mVehicle == nullptr || mAI == nullptr || mIEngine == nullptr)
        return;
    ComputeGrips();
    ComputeNos();
    ComputeTopSpeed();
}

void AIActionRace::ComputePerformanceBias()
{
    float skill = 0.0f;
    const GRacerInfo *racer = mPerpetrator != nullptr ? mPerpetrator->GetRacerInfo() : nullptr;
    if (racer != nullptr && racer->mGameCharacter != nullptr)
        skill = *static_cast<const float *>(
            Attrib::Gen::ReadAttribute(*racer->mGameCharacter, kCharacterSkillKey, 0, sizeof(float)));
    Physics::Info::Performance best;
    bool rated = false;
    for (IVehicle *player : IVehicle::GetList(VEHICLE_PLAYERS))
    {
        Physics::Info::Performance p;
        if (!player->GetPerformance(p))
            continue;
        if (rated)
            best.Maximize(p);
        else
            best = p;
        rated = true;
    }
    if (!rated)
        return;
    auto bias = [skill](float rating)
    {
        const float room = 1.0f - rating;
        return room <= 1e-6f ? 0.0f : Clamp01((skill - rating) / room);
    };
    mPerformanceBias.Set(bias(best.TopSpeed), bias(best.Handling), bias(best.Acceleration));
}

void AIActionRace::ComputeGrips()
{
    const CarGrip own = GripOf(mVehicle->GetVehicleAttributes(), mAI->GetTopSpeed());
    CarGrip least = own;
    for (IVehicle *player : IVehicle::GetList(VEHICLE_PLAYERS))
    {
        const IVehicleAI *ai = player->GetAIVehiclePtr();
        if (ai == nullptr)
            continue;
        const CarGrip g = GripOf(player->GetVehicleAttributes(), ai->GetTopSpeed());
        least.g0 = std::min(least.g0, g.g0);
        least.g1 = std::min(least.g1, g.g1);
    }
    mStartGrip = Blend(least.g0, own.g0, mPerformanceBias.Handling);
    mEndGrip = Blend(least.g1, own.g1, mPerformanceBias.Handling);
}

void AIActionRace::ComputeNos()
{
    const CarNos own = NosOf(*mVehicle);
    CarNos least = own;
    for (IVehicle *player : IVehicle::GetList(VEHICLE_PLAYERS))
    {
        const CarNos n = NosOf(*player);
        least.boost = std::min(least.boost, n.boost);
        least.capacity = std::min(least.capacity, n.capacity);
    }
    mNosCapability = Blend(least.boost, own.boost, mPerformanceBias.Acceleration);
    if (bIsPursuitMode)
    {
        mUsableNOS = 1.0f;
        mBottleTime = own.capacity;
    }
    else if (own.capacity <= 1e-6f || mNosCapability <= 0.0f)
    {
        mUsableNOS = 0.0f;
        mBottleTime = 0.0f;
    }
    else
    {
        mUsableNOS = (least.capacity / own.capacity) * (mNosCapability / own.boost);
        mBottleTime = own.capacity;
    }
}

void AIActionRace::ComputeTopSpeed()
{
    const float own = mAI->GetTopSpeed();
    float least = own;
    for (IVehicle *player : IVehicle::GetList(VEHICLE_PLAYERS))
    {
        const IVehicleAI *ai = player->GetAIVehiclePtr();
        if (ai != nullptr && ai->GetTopSpeed() > 0.0f)
            least = std::min(least, ai->GetTopSpeed());
    }
    mTopSpeed = Blend(least, own, mPerformanceBias.TopSpeed);
}

bool AIActionRace::IsActivelyRacing() const
{
    const GRaceStatus *status = RaceStatus();
    return status != nullptr && status->mActivelyRacing;
}

bool AIActionRace::IsJerkPursuit() const
{
    IPursuit *pursuit = mAI != nullptr ? mAI->GetPursuit() : nullptr;
    return pursuit != nullptr && pursuit->GetIsAJerk();
}

// A multiplier's extra factor: racingFactor in pursuit mode while actively racing, else
// jerkFactor in a jerk pursuit, else 1.
float AIActionRace::PursuitFactor(float racingFactor, float jerkFactor) const
{
    if (bIsPursuitMode && IsActivelyRacing())
        return racingFactor;
    return IsJerkPursuit() ? jerkFactor : 1.0f;
}

float AIActionRace::GetSpeedCap() const
{
    const float cap = mAI->GetAttributes().MAXIMUM_AI_SPEED() * kKmh;
    return IsJerkPursuit() ? cap * 1.1f : cap;
}

// The speed that keeps the car on its pursuit target: near the target it follows its speed, far
// away it drives up to the cap.
float AIActionRace::GetPursuitSpeed(float cap) const
{
    const AITarget *target = mAI->GetTarget();
    const UMath::Vector3 &own = GetOwner()->GetPosition();
    const UMath::Vector3 targetPos = target != nullptr ? target->GetPosition() : own;
    const float targetSpeed = target != nullptr ? target->GetSpeed() : 0.0f;
    const UMath::Vector3 u = Unit(Sub(mLastFindPosition, targetPos));
    const UMath::Vector3 offset = Sub(own, targetPos);
    const float lead = Dot(offset, u);

    // A cap under the floors (MAXIMUM_AI_SPEED under 40 km/h, or missing) lowers them to the cap.
    const float follow = std::clamp(targetSpeed - lead * (lead > 0.0f ? 0.2777778f : 0.5555556f),
                                    std::min(kMinPursuitFollow, cap), cap);
    const float ahead =
        std::clamp(lead > 0.0f ? 0.1388889f * lead - targetSpeed : cap, std::min(kMinPursuitAhead, cap), cap);
    UMath::Vector3 forward = kZero;
    if (mIRigidBody != nullptr)
        mIRigidBody->GetForwardVector(forward);
    const float w1 = Clamp01(Dot(forward, u) + 0.5f);
    const float mix = ahead + w1 * (follow - ahead);

    const UMath::Vector3 across = Sub(offset, {u.x * lead, u.y * lead, u.z * lead});
    const float a = lead > 0.0f ? 0.5f * lead : lead;
    const float lateral = 2.5f * std::sqrt(Dot(across, across));
    const float d = std::sqrt(a * a + lateral * lateral);
    const float w2 = Clamp01(1.0f - (d - 150.0f) / 150.0f);
    float w3 = 1.0f;
    const WRoadNav *nav = mAI->GetDriveToNav();
    IVehicleAI *targetAI = nullptr;
    if (target != nullptr && target->GetSimable() != nullptr)
        target->GetSimable()->QueryInterface(&targetAI);
    if (nav != nullptr && targetAI != nullptr && targetAI->GetDriveToNav() != nullptr)
    {
        const UMath::Vector3 p = Unit(Sub(nav->GetPosition(), own));
        const UMath::Vector3 q = Unit(Sub(targetAI->GetDriveToNav()->GetPosition(), targetPos));
        w3 = Clamp01(std::fabs(Dot(p, q)) + 0.2f);
    }
    const float w = w2 * w3;
    return std::clamp((1.0f - w) * cap + w * mix, 0.0f, cap);
}

float AIActionRace::GetPotentialSpeed(float curvature, float skill, bool drag)
{
    if (mTopSpeed <= 0.0f || mAI == nullptr)
        return 0.0f;
    const WRoadNav *nav = mAI->GetDriveToNav();
    const bool deadEnd = nav != nullptr && nav->IsDeadEnd();
    bool capped = false;
    float finalCap = 0.0f;
    float potential;
    if (drag)
        potential = mTopSpeed;
    else if (!bIsPursuitMode || bIsFleeMode)
    {
        const float perSpeed = (mEndGrip - mStartGrip) * AICorneringScaleTable.GetValue(skill) / mTopSpeed;
        potential = deadEnd ? 0.0f : ::GetSpeedLimit(curvature, mStartGrip, perSpeed, mTopSpeed);
    }
    else
    {
        const float pursuit = GetPursuitSpeed(GetSpeedCap());
        const float perSpeed = (mEndGrip - mStartGrip) / mTopSpeed;
        const float corner = deadEnd ? 0.0f : ::GetSpeedLimit(curvature, mStartGrip, perSpeed, mTopSpeed);
        potential = std::min(pursuit, corner);
        capped = true;
        finalCap = pursuit;
    }
    const float m = mAI->GetAttributes().TopSpeedMultiplier() * PursuitFactor(2.0f, 1.2f);
    const Table &scale = drag ? AiSpeedScaleTableDrag : AiSpeedScaleTable;
    potential *= m * scale.GetValue(skill);
    return capped ? std::min(potential, finalCap) : potential;
}

float AIActionRace::GetPotentialAcceleration(float speed, float skill, bool nos, bool drag) const
{
    if (mAI == nullptr)
        return 0.0f;
    const float own = mAI->GetAcceleration(speed);
    float least = own;
    for (IVehicle *player : IVehicle::GetList(VEHICLE_PLAYERS))
        if (const IVehicleAI *ai = player->GetAIVehiclePtr())
            least = std::min(least, ai->GetAcceleration(speed));
    const float a = Blend(least, own, mPerformanceBias.Acceleration);
    const float m = mAI->GetAttributes().AccelerationMultiplier() * PursuitFactor(2.0f, 1.5f);
    const float k = (drag ? AiAccelScaleTableDrag : AiAccelScaleTable).GetValue(skill);
    const float n = nos ? 1.0f + mNosCapability : 1.0f;
    const float c = mCheater != nullptr ? AiCatchupAcceleration.GetValue(mCheater->GetCatchupCheat()) : 1.0f;
    float slope = 0.0f;
    if (mVehicle != nullptr && mIRigidBody != nullptr && mVehicle->GetPhysicsMode() == PHYSICS_MODE_SIMULATED)
    {
        UMath::Vector3 forward;
        mIRigidBody->GetForwardVector(forward);
        slope = forward.y * -9.81f;
    }
    return std::max(a * m * n * k * c + slope, 0.0f);
}

float AIActionRace::GetPotentialNOS(float speed, bool nosOn, float skill) const
{
    if (speed < kMinNOSSpeed || speed >= fSpeedLimit || mNosCapability <= 0.0f || mUsableNOS <= 0.0f ||
        mIEngine == nullptr)
        return 0.0f;
    const float usable = mUsableNOS * (0.33f + 0.67f * skill);
    const float threshold = nosOn ? 1.0f - usable : usable * (0.5f - 0.2f * skill);
    const float capacity = mIEngine->GetNOSCapacity();
    return capacity <= threshold ? 0.0f : (capacity - threshold) * mBottleTime;
}

bool AIActionRace::CheckSpeedTraps(float speed, float skill, float nosTime, bool nosOn) const
{
    const GRaceStatus *status = RaceStatus();
    if (mPerpetrator == nullptr || mPerpetrator->GetRacerInfo() == nullptr || status == nullptr ||
        !status->mActivelyRacing || status->GetRaceParameters() == nullptr ||
        status->GetRaceParameters()->GetRaceType() != GRace::kRaceType_SpeedTrap || speed < kMinNOSSpeed)
        return false;
    if (!nosOn && speed > fSpeedLimit - 5.0f)
        return false;
    UMath::Vector3 forward = kZero;
    if (mIRigidBody != nullptr)
        mIRigidBody->GetForwardVector(forward);
    const UMath::Vector3 &own = GetOwner()->GetPosition();
    const unsigned int count = std::min(status->nSpeedTraps, GRaceStatus::kMaxSpeedTraps);
    for (unsigned int i = 0; i < count; ++i)
    {
        const GTrigger *trap = status->aSpeedTraps[i];
        if (trap == nullptr || !trap->IsRegistered())
            continue;
        UMath::Vector3 at;
        trap->GetPosition(at);
        const UMath::Vector3 to = Sub(at, own);
        const float distance = std::sqrt(Dot(to, to));
        if (distance >= speed * (1.0f + 2.0f * skill))
            continue;
        if ((distance / speed < nosTime || nosOn) && Dot(forward, Unit(to)) > 0.5f)
            return true;
    }
    return false;
}

// ---- Navigation ----

float AIActionRace::UpdateNavPos(float lookAhead, const UMath::Vector3 &seek)
{
    WRoadNav *nav = mAI != nullptr ? mAI->GetDriveToNav() : nullptr;
    if (nav == nullptr || nav->IsDeadEnd())
        return 0.0f;
    const UMath::Vector3 d = Ground(Sub(nav->GetPosition(), GetOwner()->GetPosition()));
    const UMath::Vector3 f = Unit(Ground(nav->GetForwardVector()));
    const float a = Dot(f, f);
    const float b = 2.0f * Dot(d, f);
    const float c = Dot(d, d) - lookAhead * lookAhead;
    const float discriminant = b * b - 4.0f * a * c;
    if (discriminant >= 0.0f && 2.0f * a > 1e-5f)
    {
        const float s = (-b + std::sqrt(discriminant)) / (2.0f * a);
        if (s > 0.0f)
            nav->IncNavPosition(s, seek, lookAhead);
    }
    nav->UpdateOccludedPosition(true);
    return std::sqrt(Dot(d, d));
}

void AIActionRace::FindFleePath()
{
    UMath::Vector3 chaser;
    UMath::Vector3 direction;
    const IPlayer *player = IPlayer::First(PLAYER_LOCAL);
    const ISimable *simable = player != nullptr ? player->GetSimable() : nullptr;
    if (simable != nullptr)
    {
        chaser = simable->GetPosition();
        const IRigidBody *body = simable->GetRigidBody();
        direction = kZero;
        if (body != nullptr)
        {
            const UMath::Vector3 &v = body->GetLinearVelocity();
            if (std::sqrt(Dot(v, v)) < 1e-5f)
                body->GetForwardVector(direction);
            else
                direction = Unit(v);
        }
    }
    else if (const AITarget *target = mAI->GetTarget())
    {
        chaser = target->GetPosition();
        direction = target->GetDirection();
    }
    else
        return;
    const UMath::Vector3 &own = GetOwner()->GetPosition();
    if (VU0_v3distancesquare(chaser, own) > kFleeNearChaser * kFleeNearChaser)
        direction = Unit(Sub(chaser, own));
    const UMath::Vector3 flee = {chaser.x - kFleeDistance * direction.x, chaser.y - kFleeDistance * direction.y,
                                 chaser.z - kFleeDistance * direction.z};
    if (VU0_v3distancesquare(flee, mLastFindPosition) >= kFleeMoved * kFleeMoved ||
        VU0_v3distancesquare(chaser, mLastFindPosition) < kFleeChaserReached * kFleeChaserReached)
        mLastFindPosition = flee;
    mAI->GetDriveToNav()->FindPath(mLastFindPosition, nullptr, nullptr);
}

void AIActionRace::FindPursuitPath()
{
    const AITarget *target = mAI->GetTarget();
    if (target == nullptr)
        return;
    // A target that has no AI has no seek-ahead position: it is chased where it is, as with
    // bDontSeekAhead, instead of being read through a null AI.
    IVehicleAI *targetAI = nullptr;
    if (target->GetSimable() != nullptr)
        target->GetSimable()->QueryInterface(&targetAI);
    mLastFindPosition =
        bDontSeekAhead || targetAI == nullptr ? target->GetPosition() : targetAI->GetSeekAheadPosition();
    mAI->GetDriveToNav()->FindPath(mLastFindPosition, nullptr, nullptr);
}

void AIActionRace::FindRacePath(bool &stop)
{
    const GRaceStatus *status = RaceStatus();
    if (status == nullptr || status->mPlayMode != GRaceStatus::kPlayMode_Racing ||
        status->GetRaceParameters() == nullptr || !status->GetRaceParameters()->HasFinishLine())
        return;
    const AITarget *target = mAI->GetTarget();
    if (target == nullptr || !target->IsValid() || status->bRaceRouteError)
    {
        stop = true;
        return;
    }
    WRoadNav *nav = mAI->GetDriveToNav();
    // While a route is being found the navigator runs on ahead of the car, and past a junction it
    // may take another branch than the route that then arrives: a navigator on none of its route's
    // roads goes back onto the route, nearest the car, instead of leading the car along no route.
    if (nav->GetNavType() == WRoadNav::kTypePath && !nav->FindingPath() &&
        !nav->IsSegmentInPath(static_cast<unsigned int>(nav->GetSegmentInd())))
        nav->InitAtPath(GetOwner()->GetPosition(), false);
    if (nav->FindingPath())
        return;
    // A new goal is routed at once, also while the navigator still runs along the route to the
    // old one: that route ends at the old goal's road, and a navigator let run off its end takes
    // the junction beyond it straight on before the new route is even asked for.
    const bool moved = VU0_v3distancesquare(target->GetPosition(), mLastFindPosition) >= 1.0f;
    if (nav->GetNavType() == WRoadNav::kTypePath && !moved)
        return;
    if (moved || !nav->IsSegmentInCookieTrail(nav->GetPathGoalSegment(), true))
    {
        // A route starts on the navigator's segment, and one that starts inside a junction can
        // take none of its turns: a navigator that has run on into a junction ahead of the car
        // (the start's lead, a look-ahead) is put back where the car is first.
        if (nav->IsValid() &&
            WRoadNetwork::GetSegment(static_cast<unsigned int>(nav->GetSegmentInd())).IsDecision())
            mAI->ResetDriveToNav(SELECT_VALID_LANE);
        nav->FindPath(target->GetPosition(), &target->GetDirection(), nullptr);
        mLastFindPosition = target->GetPosition();
    }
}

// ---- Speed limit, turn-around and nitrous ----

// Over the line itself, or knocked out: either way its race is over, and a knocked-out car left in
// the world (a player's its AI drives; a rival's is deactivated) races nobody. A racer still on its way
// when the race ended has its finish projected, and it stops where the race left it.
bool AIActionRace::HasFinishedRace() const
{
    const GRacerInfo *racer = mPerpetrator != nullptr ? mPerpetrator->GetRacerInfo() : nullptr;
    const GRaceStatus *status = RaceStatus();
    return racer != nullptr && (racer->IsFinishedRacing() || racer->GetIsKnockedOut()) &&
           !racer->GetIsFinishProjected() && status != nullptr && !status->bRaceRouteError;
}

// A racer past its line does not stand on its brakes there: it would stop dead in the racing line
// a few metres on, where the racers behind it still arrive at full speed and pile into it. It eases
// off to the speed traffic keeps and drives on along the road, slowing for the bends and for a
// car in its way as traffic does.
void AIActionRace::EaseOffAfterFinish(float v, float dT)
{
    const float eased = std::max(fSpeedLimit - kFinishedEase * dT, kFinishedCruise);
    fSpeedLimit = std::min(eased, std::max(fPotentialSpeed, 0.0f));
    fSpeedLimit = AIActionTraffic::SpeedBehindOccluder(*mAI->GetDriveToNav(), *mIRigidBody, v, fSpeedLimit, false);
}

void AIActionRace::UpdateSpeedLimit(float v, float A, float measured, float skill, float dT)
{
    if (measured < 0.0f && v < fSpeedLimit && fSpeedLimit < fPotentialSpeed)
        fSpeedLimit += std::max(A + measured, 0.0f) * dT;
    if (fSpeedLimit < fPotentialSpeed)
    {
        const float r = fPotentialSpeed > 1e-6f ? Clamp01(fSpeedLimit / fPotentialSpeed) : 0.0f;
        fSpeedLimit += std::clamp(A - measured * std::pow(r, 1.5f + 0.5f * skill), 0.0f, A) * dT;
    }
    fSpeedLimit = std::clamp(fSpeedLimit, 0.0f, std::max(fPotentialSpeed, 0.0f));
}

bool AIActionRace::CheckTurnAround(UMath::Vector3 &driveTarget, float &driveSpeed)
{
    if (!bIsPursuitMode || mIRigidBody == nullptr)
        return false;
    const float speed = mIRigidBody->GetSpeed();
    if (!(speed > kTurnAroundSpeed))
        return false;
    const UMath::Vector3 to = Sub(driveTarget, GetOwner()->GetPosition());
    const float distance = std::sqrt(Dot(to, to));
    if (!(Dot(mIRigidBody->GetLinearVelocity(), to) < -0.3f * speed * distance))
        return false;
    const WRoadNav *future = mAI->GetFutureRoad();
    if (future != nullptr)
        driveTarget = future->GetPosition();
    driveSpeed = 0.0f;
    return true;
}

bool AIActionRace::DecideNOS(float v, float A, float measured, float skill, bool nitrousOn, bool blocked)
{
    const float nosTime = GetPotentialNOS(v, nitrousOn, skill);
    if (blocked || !(nosTime > 0.0f) || GetOwner()->IsPlayer())
        return false;
    const float k = AiNosScaleTable.GetValue(skill) + (CheckSpeedTraps(v, skill, nosTime, nitrousOn) ? 1.0f : 0.0f);
    const float gapV = k * (fPotentialSpeed - v);
    const float gapA = k * (A - measured);
    if (!nitrousOn)
    {
        const WRoadNav *nav = mAI->GetDriveToNav();
        const bool clear = nav != nullptr && nav->IsOccludedByRoad() == 0 && nav->IsOccludedByAvoidable() == 0;
        return mNOSTimer < 16.0f * skill - 20.0f && clear && gapV > 15.0f && gapA > 0.5f * A;
    }
    if (mNOSTimer < 2.0f + 2.0f * skill)
        return true;
    return gapV >= 5.0f && gapA >= 0.15f * A;
}

void AIActionRace::UpdateNOSTimer(bool on, float dT)
{
    if (on)
    {
        mNOSTimer = std::max(mNOSTimer + dT, 0.0f);
        return;
    }
    const float t = mNOSTimer - dT;
    mNOSTimer = t >= 0.0f ? 0.0f : t;
}

// ---- The action ----

bool AIActionRace::CanBeAttempted(float)
{
    if (mIRigidBody == nullptr || mAI == nullptr || mVehicle == nullptr || mIEngine == nullptr || mIInput == nullptr)
        return false;
    UMath::Vector3 forward;
    mIRigidBody->GetForwardVector(forward);
    WRoadNav nav;
    nav.SetNavType(WRoadNav::kTypeDirection);
    nav.InitAtPoint(mIRigidBody->GetPosition(), forward, true, 1.0f);
    return nav.IsValid();
}

void AIActionRace::BeginAction(float)
{
    if (mAI == nullptr || mVehicle == nullptr)
        return;
    if (WRoadNav *nav = mAI->GetDriveToNav())
    {
        nav->SetNavType(WRoadNav::kTypeDirection);
        nav->SetLaneType(WRoadNav::kLaneRacing);
        nav->SetCookieTrail(true);
        nav->ClearCookieTrail();
    }
    mAI->ResetDriveToNav(SELECT_VALID_LANE);

    bIsFleeMode = mAI->GetGoalName() == UCrc32("AIGoalFleePursuit");
    bIsPursuitMode = bIsFleeMode;
    if (IPursuit *pursuit = mAI->GetPursuit())
    {
        const AITarget *theirs = pursuit->GetTarget();
        const AITarget *ours = mAI->GetTarget();
        const ISimable *a = theirs != nullptr ? theirs->GetSimable() : nullptr;
        const ISimable *b = ours != nullptr ? ours->GetSimable() : nullptr;
        bIsPursuitMode = bIsPursuitMode || a == b;
    }
    const IPursuitAI *pursuitAI = OwnerInterface<IPursuitAI>(*this);
    bDontSeekAhead = bIsPursuitMode && pursuitAI != nullptr && pursuitAI->GetSupportGoal() == UCrc32("AIGoalHeadOnRam");

    ComputePotentials();
    mLastSpeed = mVehicle->GetSpeed();
    fSpeedLimit = std::max(mLastSpeed, 0.0f);
    mNOSTimer = 0.0f;
    if (bIsFleeMode && mAI->GetDriveToNav() != nullptr)
        mAI->GetDriveToNav()->SetRaceFilter(false);
    if (mResetTask == nullptr)
    {
        // The period and the start are seconds: a share of the simulation steps and a phase in
        // whole periods, so every 15th step from the 60th. Half a step less phase keeps the
        // rounding of the summed rate from putting a run one step late.
        const float step = Scheduler::fgScheduler != nullptr ? Scheduler::fgScheduler->GetTimeStep() : 0.0f;
        const float rate = step / kOffPathPeriod;
        mResetTask = AddTask(UCrc32("Physics"), rate, kOffPathStart / kOffPathPeriod - 1.0f - 0.5f * rate,
                             Sim::TASK_FRAME_FIXED);
    }
}

void AIActionRace::FinishAction(float)
{
    if (mAI != nullptr && mAI->GetDriveToNav() != nullptr)
        mAI->GetDriveToNav()->SetLaneType(WRoadNav::kLaneRacing);
    RemoveResetTask();
}

void AIActionRace::Update(float dT)
{
    WRoadNav *nav = mAI != nullptr ? mAI->GetDriveToNav() : nullptr;
    if (nav == nullptr || mVehicle == nullptr || mIRigidBody == nullptr)
        return;
    bool stop = mVehicle->IsDestroyed();
    const bool drag = mVehicle->GetDriverStyle() == STYLE_DRAG;
    const bool staging = mVehicle->IsStaging();
    const UMath::Vector3 &own = GetOwner()->GetPosition();
    UMath::Vector3 seek = kZero;
    if (bIsPursuitMode)
    {
        nav->SetLaneType(WRoadNav::kLaneRacing);
        if (!nav->FindingPath())
        {
            if (bIsFleeMode)
                FindFleePath();
            else
                FindPursuitPath();
        }
        seek = Sub(mLastFindPosition, own);
    }
    else
    {
        nav->SetLaneType(drag ? WRoadNav::kLaneDrag : WRoadNav::kLaneRacing);
        FindRacePath(stop);
    }
    // Over its line (or knocked out) a racer eases off whether it has a goal still (the race's
    // script may send it on round its route) or none.
    const bool finished = !mVehicle->IsDestroyed() && !bIsPursuitMode && HasFinishedRace();

    const float lookAhead = (drag ? AiDragNavLookAheadTable : AiNavLookAheadTable).GetValue(fSpeedLimit);
    UpdateNavPos(lookAhead, seek);
    mAI->SetAvoidableRadius(lookAhead);
    // A racer over an edge of its band sees that edge at its own wheels end the look at once: the
    // bend ahead goes unseen and the edge beside the car reads as a sharp bend even on a
    // straight. It looks along the band from just inside it instead, for its speed and its
    // steering alike.
    const bool fromBand = !bIsPursuitMode && nav->IsOverBandEdge();
    if (fromBand)
        nav->UpdateOccludedPosition(true, true);

    const float skill = mAI->GetSkill();
    const UMath::Vector3 velocity = mIRigidBody->GetLinearVelocity();
    float curvature = nav->CookieTrailCurvature(own, velocity);
    if (nav->IsOccludedByAvoidable() != 0)
    {
        // The car ahead ends the look along the band before the bend behind it, and a car moving
        // as fast as this one asks for no slowing: the road's own bend still sets the speed.
        nav->UpdateOccludedPosition(false, fromBand);
        curvature = std::max(curvature, nav->CookieTrailCurvature(own, velocity));
        nav->UpdateOccludedPosition(true, fromBand);
    }
    // A bend's steering point, out across the band from its apex, takes no account of the cuts
    // before it: a racer passing a car that stands just short of a bend swings back into it.
    UMath::Vector3 driveTarget = nav->IsOccluded() ? nav->GetOccludedPosition() : nav->GetPosition();
    fPotentialSpeed = GetPotentialSpeed(curvature, skill, drag);
    const float v = mVehicle->GetSpeed();
    const bool nitrousOn =
        mIInput != nullptr && mIInput->GetControls().fNOS && mIEngine != nullptr && mIEngine->GetNOSCapacity() > 0.0f;
    const float A = GetPotentialAcceleration(std::min(v, fSpeedLimit), skill, nitrousOn, drag);
    // A think without time measures no acceleration rather than dividing by zero.
    const float measured = dT > 0.0f ? (v - mLastSpeed) / dT : 0.0f;
    mLastSpeed = v;
    if (finished)
        EaseOffAfterFinish(v, dT);
    else
        UpdateSpeedLimit(v, A, measured, skill, dT);
    if (staging)
    {
        fSpeedLimit = (2.5f + 0.5f * skill) * kMph;
        driveTarget = nav->GetPosition();
    }

    float driveSpeed = stop && !finished ? 0.0f : fSpeedLimit;
    mTurnAroundActive = CheckTurnAround(driveTarget, driveSpeed);
    mAI->SetDriveTarget(driveTarget);
    mAI->SetDriveSpeed(driveSpeed);

    const bool nos = DecideNOS(v, A, measured, skill, nitrousOn, mTurnAroundActive || stop || staging);
    UpdateNOSTimer(nos, dT);
    if (mIInput != nullptr)
        mIInput->SetControlNOS(nos);
    mAI->DoDriving(AIVehicle::kDriveSteering | AIVehicle::kDriveGasBrake | AIVehicle::kDriveReverse);
}

// ---- The off-path check ----

bool AIActionRace::OnTask(HSIMTASK__ *task, float dT)
{
    if (task != mResetTask || task == nullptr)
        return Sim::Object::OnTask(task, dT);
    CheckOffPath();
    return true;
}

void AIActionRace::CheckOffPath()
{
    WRoadNav *nav = mAI != nullptr ? mAI->GetDriveToNav() : nullptr;
    if (bIsPursuitMode || nav == nullptr || mVehicle == nullptr || mIRigidBody == nullptr ||
        !(nav->GetOutOfBounds() > kMinOutOfBounds))
        return;
    UMath::Vector3 heading;
    mVehicle->ComputeHeading(&heading);
    WRoadNav probe;
    probe.SetCookieTrail(true);
    probe.SetVehicle(mAI);
    probe.SetNavType(WRoadNav::kTypeDirection);
    probe.SetPathType(nav->GetPathType());
    probe.SetLaneType(nav->GetLaneType());
    probe.SetTrafficFilter(nav->GetTrafficFilter());
    probe.SetDecisionFilter(nav->GetDecisionFilter());
    probe.SetRaceFilter(nav->GetRaceFilter() && WRoadNetwork::IsRaceFilterValid());
    probe.InitAtPoint(GetOwner()->GetPosition(), heading, false, 1.0f);
    if (!probe.IsValid())
        return;
    const int segment = probe.GetSegmentInd();
    if ((WRoadNetwork::GetSegment(static_cast<unsigned int>(segment)).fFlags & WRoadSegment::kDecision) != 0 ||
        nav->IsSegmentInCookieTrail(segment, true) || nav->IsSegmentInPath(static_cast<unsigned int>(segment)))
        return;
    probe.UpdateOccludedPosition(true);
    if (!(probe.GetOutOfBounds() < nav->GetOutOfBounds()))
        return;
    mAI->ResetDriveToNav(SELECT_VALID_LANE);
    nav->SetNavType(WRoadNav::kTypeDirection);
    nav->IncNavPosition(AiNavLookAheadTable.GetValue(mIRigidBody->GetSpeed()), heading, 0.0f);
    nav->UpdateOccludedPosition(true);
}

namespace
{
AIAction *ConstructAIActionRace(AIActionParams *params)
{
    return new AIActionRace(params);
}
} // namespace

AIAction::Prototype gAIActionRacePrototype(UCrc32("AIActionRace"), &ConstructAIActionRace);
