#include "ai/ai_action_traffic.h"

#include "ai/ai_action_race.h"
#include "ai/ai_tables.h"
#include "ai/ai_target.h"
#include "ai/ai_vehicle.h"
#include "ai/ivehicle_ai.h"
#include "attrib/attrib_key.h"
#include "base/message.h"
#include "gameplay/gmessages.h"
#include "physics/behavior.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "physics/vehicle_class.h"
#include "police/ipursuit.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "sim/sim_collision.h"
#include "sim/sim_util.h"
#include "vehicle/iinput.h"
#include "world/road_nav.h"
#include "world/road_network.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kStopMassScale = 0.0005f;  // 1/kg: heavier than 2000 kg reads the table further on
constexpr float kTractorMassScale = 2.0f;  // a tractor stops as if twice its mass
constexpr float kWeightSpeed = 25.0f;      // m/s at which the look-ahead is longest
constexpr float kLookAheadBase = 10.0f;    // m
constexpr float kLookAheadRange = 20.0f;   // m added at full weight
constexpr float kMinForward = 1e-6f;

AIAction::Prototype gAIActionTrafficPrototype(UCrc32("AIActionTraffic"), &AIActionTraffic::Construct);

float Length(const UMath::Vector3 &v)
{
    return VU0_sqrt(VU0_v3lengthsquare(v));
}

void SetTranslation(UMath::Matrix4 &m, const UMath::Vector3 &p)
{
    m.v3 = UMath::Vector4{p.x, p.y, p.z, 1.0f};
}
} // namespace

AIAction *AIActionTraffic::Construct(AIActionParams *params)
{
    return new AIActionTraffic(params);
}

AIActionTraffic::AIActionTraffic(AIActionParams *params)
    : AIAction(params, kScore), mFixedSpeed(false), mTargetSpeedDefault(kDefaultSpeedMph * kMphToMps),
      mTargetSpeedHighway(kHighwaySpeedMph * kMphToMps), mIsTractor(false), mRigidBody(nullptr), mInput(nullptr),
      mSetSpeedHandler(nullptr),
      mDefaultPursuitLevelAttrib(Attrib::FindCollection(Attrib::Gen::pursuitlevels::ClassKey(),
                                                        Attrib::StringToKey("default"))),
      mNavMatrix(UMath::Matrix4::kIdentity), mAccident(ACCIDENT_NONE), mAccidentTimer(0.0f)
{
    mIsTractor = mVehicle != nullptr && mVehicle->GetVehicleClass() == VehicleClass::TRACTOR;
    mInput = OwnerInterface<IInput>(*this);
    if (ISimable *owner = GetOwner())
    {
        mRigidBody = owner->GetRigidBody();
        Sim::Collision::AddListener(this, owner, "AIActionTraffic");
        mSetSpeedHandler = Vexil::Handler(this, &AIActionTraffic::MessageSetSpeed, owner->GetWorldID())
                               ._AddToPort(UCrc32("AIAction"));
    }
}

AIActionTraffic::~AIActionTraffic()
{
    if (GetOwner() != nullptr)
        Sim::Collision::RemoveListener(this, GetOwner());
    Vexil::Handler::Destroy(mSetSpeedHandler);
    mSetSpeedHandler = nullptr;
}

void AIActionTraffic::MessageSetSpeed(const MSetTrafficSpeed &message)
{
    if (GetOwner() == nullptr || message.GetID() != GetOwner()->GetWorldID())
        return;
    mTargetSpeedDefault = message.GetSpeedDefault() * kMphToMps;
    mTargetSpeedHighway = message.GetSpeedHighway() * kMphToMps;
    mFixedSpeed = message.GetFixSpeed() != 0;
}

bool AIActionTraffic::IsCop() const
{
    return mVehicle != nullptr && mVehicle->GetDriverClass() == DRIVER_COP;
}

bool AIActionTraffic::InPursuit(bool &perpInSight) const
{
    IPursuit *pursuit = mAI != nullptr ? mAI->GetPursuit() : nullptr;
    perpInSight = pursuit != nullptr && pursuit->IsPerpInSight();
    return pursuit != nullptr;
}

// ---- Accidents ----

void AIActionTraffic::OnCollision(const Sim::Collision::Info &info)
{
    if (IsCop() || info.Type() != Sim::Collision::Info::OBJECT)
        return;
    OnAccident(info.objA, info.closingVel, info.position);
    OnAccident(info.objB, info.closingVel, info.position);
}

void AIActionTraffic::OnAccident(HSIMABLE__ *other, const UMath::Vector3 &, const UMath::Vector3 &position)
{
    if (GetOwner() == nullptr || other == GetOwner()->GetInstanceHandle())
        return;
    if (Sim::DistanceToCamera(position) > kAccidentCameraRange)
        return;
    ISimable *simable = ISimable::FindInstance(other);
    IVehicle *vehicle = nullptr;
    if (simable == nullptr || !simable->QueryInterface(&vehicle))
        return;
    if (vehicle->GetAbsoluteSpeed() < kSlowBumpSpeed && mAccident == ACCIDENT_OVER)
        return;
    const DriverClass driver = vehicle->GetDriverClass();
    if (driver != DRIVER_HUMAN && driver != DRIVER_COP && driver != DRIVER_RACER)
        return;
    mAccident = mIsTractor ? ACCIDENT_OVER : ACCIDENT_INPROGRESS;
    mAccidentTimer = mIsTractor ? 0.0f : kAccidentUpdates;
}

// ---- Speed ----

float AIActionTraffic::StoppingDistance(float speed, float mass, bool tractor)
{
    const float m = mass * (tractor ? kTractorMassScale : 1.0f);
    return aAIStoppingDistTable.GetValue(speed * std::max(m * kStopMassScale, 1.0f));
}

float AIActionTraffic::SpeedBehindOccluder(const WRoadNav &nav, const IRigidBody &body, float speed, float limit,
                                           bool tractor)
{
    if (!nav.HasCookieTrail() || nav.IsOccludedByAvoidable() == 0 || nav.IsOccludedFromBehind())
        return limit;
    const float apart = VU0_sqrt(VU0_v3distancesquare(nav.GetApexPosition(), body.GetPosition()));
    const float gap = std::max(apart - 2.0f * body.GetRadius(), 0.0f);
    const float stop = StoppingDistance(speed, body.GetMass(), tractor);
    if (!(gap < stop))
        return limit;
    return std::min({limit, std::max(nav.GetOccludingTrailSpeed() * gap / stop, 0.0f), speed});
}

float AIActionTraffic::ComputeSpeed(float speed, float dT)
{
    if (mAI == nullptr || mRigidBody == nullptr)
        return 0.0f;
    WRoadNav *nav = mAI->GetDriveToNav();
    if (nav->IsDeadEnd())
        return 0.0f;
    float posted = mTargetSpeedDefault;
    if (nav->IsValid() && WRoadNetwork::Exists() &&
        WRoadNetwork::Get().GetSegmentNumTrafficLanes(WRoadNetwork::GetSegment(nav->GetSegmentInd())) > kHighwayLanes)
        posted = mTargetSpeedHighway;
    float s = posted;
    if (!mFixedSpeed)
    {
        float curvature = nav->CookieTrailCurvature(mRigidBody->GetPosition(), mRigidBody->GetLinearVelocity());
        // Looking along the band from beside it, the car still has the arc back onto it to drive.
        // Well off it keeps the slow speed of the game's own look, cut at the car; kept on purpose.
        if (nav->IsOverBandEdge() && !nav->IsWellOffBand())
            curvature = std::max(std::fabs(curvature), CurvatureToDrivePoint());
        s = std::min(posted, GetSpeedLimitForCurvature(IsCop() ? kCopGrip : kTrafficGrip, curvature, posted));
        s = SpeedBehindOccluder(*nav, *mRigidBody, speed, s, mIsTractor);
    }
    // The gain ramps on from the last drive speed, kept within one think's gain above the car.
    // From the car's speed alone a traffic car (one think in ten) could never ask for the pedals'
    // 0.5 m/s from rest, and below 5 m/s the pedals brake whenever the car overtakes the drive
    // speed between thinks, so a slow car lost speed on every think until it stood for good.
    if (!IsCop())
    {
        const float gain = kMaxGain * dT;
        s = std::min(s, std::clamp(mAI->GetDriveSpeed(), speed, speed + gain) + gain);
    }
    return s;
}

// Twice the drive point's distance to the side over the square of its distance; a point behind
// the car asks for the tightest arc through it.
float AIActionTraffic::CurvatureToDrivePoint() const
{
    UMath::Vector3 forward;
    mRigidBody->GetForwardVector(forward);
    const UMath::Vector3 &p = mRigidBody->GetPosition();
    const float dx = mNavMatrix.v3.x - p.x, dz = mNavMatrix.v3.z - p.z;
    const float fl = VU0_sqrt(forward.x * forward.x + forward.z * forward.z);
    const float d2 = dx * dx + dz * dz;
    if (fl < kMinForward || d2 < 1.0f)
        return 0.0f;
    const float side = std::fabs(forward.z * dx - forward.x * dz) / fl;
    if (forward.x * dx + forward.z * dz < 0.0f)
        return 2.0f / VU0_sqrt(d2);
    return 2.0f * side / d2;
}

// ---- Navigation ----

void AIActionTraffic::UpdateNavPos(float lookAhead)
{
    if (mAI == nullptr || mRigidBody == nullptr)
        return;
    WRoadNav *nav = mAI->GetDriveToNav();
    const UMath::Vector3 &carPos = mRigidBody->GetPosition();
    bool fromBand = false;
    UMath::Vector3 bandPoint{0.0f, 0.0f, 0.0f};
    if (mAccident == ACCIDENT_NONE && !nav->IsDeadEnd())
    {
        UMath::Vector3 offset;
        VU0_v3sub(nav->GetPosition(), carPos, offset);
        const float forwardLength = Length(nav->GetForwardVector());
        const float ahead =
            forwardLength > 0.0f ? VU0_v3dotprod(nav->GetForwardVector(), offset) / forwardLength : 0.0f;
        if (ahead < lookAhead)
        {
            UMath::Vector3 dir{0.0f, 0.0f, 0.0f};
            const AITarget *target = mAI->GetTarget();
            if (target != nullptr && target->IsValid())
            {
                VU0_v3sub(target->GetPosition(), carPos, dir);
                VU0_v3unit(dir, dir);
            }
            nav->IncNavPosition(lookAhead - ahead, dir, lookAhead);
        }
        // A car off its lane's band (run wide at a crossing, out on the pavement) aims along the
        // band as seen from inside it: seen from beside the band, its edge at the car ends the
        // look at once and the drive point is that edge beside the car, about which it only
        // crawls. Just off the band its speed comes from that look too, so it does not crawl
        // while it steers back; well off it keeps its own slow look until it is nearly back, as
        // one run wide at speed would otherwise weave across the road and back.
        nav->UpdateOccludedPosition(true, true);
        if (nav->IsOverBandEdge())
        {
            bandPoint = nav->IsOccluded() ? nav->GetOccludedPosition() : nav->GetPosition();
            fromBand = true;
            if (nav->IsWellOffBand())
                nav->UpdateOccludedPosition(true);
        }
    }
    mNavMatrix = UMath::Matrix4::kIdentity;
    const UMath::Vector3 &forward = nav->GetForwardVector();
    if (Length(forward) > kMinForward)
    {
        Util_GenerateMatrix(mNavMatrix, forward, nullptr);
        const bool occluded = mAccident == ACCIDENT_NONE && nav->IsOccluded();
        SetTranslation(mNavMatrix, fromBand ? bandPoint : occluded ? nav->GetOccludedPosition() : nav->GetPosition());
    }
}

// ---- Action ----

void AIActionTraffic::Update(float dT)
{
    if (mAI == nullptr || mRigidBody == nullptr || mInput == nullptr)
        return;
    WRoadNav *nav = mAI->GetDriveToNav();
    const float v = mRigidBody->GetSpeed();
    float w = std::clamp(v / kWeightSpeed, 0.0f, 1.0f);
    if (nav->HasCookieTrail() && nav->IsOccludedByAvoidable() != 0)
        w = 1.0f;
    const float lookAhead = kLookAheadBase + kLookAheadRange * w + v * dT + mRigidBody->GetRadius();
    UpdateNavPos(lookAhead);
    mAI->SetAvoidableRadius(lookAhead);

    const float s = ComputeSpeed(v, dT);
    if (nav->IsValid())
    {
        mAI->SetDriveTarget(UMath::Vector3{mNavMatrix.v3.x, mNavMatrix.v3.y, mNavMatrix.v3.z});
        mAI->SetDriveSpeed(s);
    }
    else
    {
        mAI->SetDriveSpeed(0.0f);
    }
    ApplyAccidentControls();
}

void AIActionTraffic::ApplyAccidentControls()
{
    switch (mAccident)
    {
    case ACCIDENT_INPROGRESS:
        mAccidentTimer -= 1.0f;
        if (mAccidentTimer <= 0.0f)
        {
            mAccident = ACCIDENT_OVER;
            mAccidentTimer = 0.0f;
        }
        mInput->SetControlGas(0.0f);
        mInput->SetControlBrake(0.0f);
        mInput->SetControlHandBrake(0.0f);
        if (!mIsTractor)
            mInput->SetControlSteering(1.0f);
        break;
    case ACCIDENT_OVER:
        mInput->SetControlGas(0.0f);
        mInput->SetControlBrake(1.0f);
        if (!mIsTractor)
            mInput->SetControlSteering(1.0f);
        break;
    case ACCIDENT_NONE:
        mAI->DoDriving(AIVehicle::kDriveSteering | AIVehicle::kDriveGasBrake);
        break;
    }
}

void AIActionTraffic::BeginAction(float)
{
    if (mAI == nullptr || mRigidBody == nullptr)
        return;
    WRoadNav *nav = mAI->GetDriveToNav();
    nav->SetNavType(WRoadNav::kTypeTraffic);
    nav->SetLaneType(WRoadNav::kLaneTraffic);
    mAI->ResetDriveToNav(SELECT_VALID_LANE);
    mAccident = ACCIDENT_NONE;
    mAccidentTimer = 0.0f;
    UpdateNavPos(kBeginLookAhead);

    bool perpInSight = false;
    if (mAI->GetLastSpawnTime() > 0.0f && InPursuit(perpInSight) && !perpInSight)
    {
        mTargetSpeedDefault = mDefaultPursuitLevelAttrib.SearchModeCityMPH() * kMphToMps;
        mTargetSpeedHighway = mDefaultPursuitLevelAttrib.SearchModeHwyMPH() * kMphToMps;
    }
}

bool AIActionTraffic::CanBeAttempted(float)
{
    if (mRigidBody == nullptr || mAI == nullptr || mVehicle == nullptr || mInput == nullptr)
        return false;
    bool perpInSight = false;
    if (InPursuit(perpInSight))
        return !perpInSight;
    WRoadNav nav;
    nav.SetNavType(WRoadNav::kTypeTraffic);
    nav.SetLaneType(WRoadNav::kLaneTraffic);
    UMath::Vector3 forward;
    mRigidBody->GetForwardVector(forward);
    nav.InitAtPoint(mRigidBody->GetPosition(), forward, true, 1.0f);
    return nav.IsValid();
}

bool AIActionTraffic::IsFinished()
{
    bool perpInSight = false;
    return InPursuit(perpInSight) && perpInSight;
}

void AIActionTraffic::OnBehaviorChange(const UCrc32 &mechanic)
{
    if (mechanic == MechanicKey(BEHAVIOR_MECHANIC_RIGIDBODY))
        mRigidBody = GetOwner() != nullptr ? GetOwner()->GetRigidBody() : nullptr;
    else if (mechanic == MechanicKey(BEHAVIOR_MECHANIC_INPUT))
        mInput = OwnerInterface<IInput>(*this);
}
