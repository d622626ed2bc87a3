/*
 * Flies the police helicopter by turning player 1's position and motion into a flight command that
 * HeliLinks::Fly hands over on each Update. The pursuit picks a mode, then runs that mode's
 * routine. mSkidKnockTimer ties the routines together: StraightLinePursuit starts it,
 * SkidHitPursuit and OnCollision cut it short, and its run below zero holds back the next attack.
 * The exit goes through three phases in one direction, and IsFinished reads the last. Its
 * BeginAction has to come before Update, since it sets the first point to fly to.
 */
#include "police/ai_action_heli.h"

#include "ai/ai_target.h"
#include "ai/ai_vehicle.h"
#include "ai/iperpetrator.h"
#include "ai/ivehicle_ai.h"
#include "attrib/attrib_classes.h"
#include "base/bmath.h"
#include "base/sim_random.h"
#include "gameplay/iplayer.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "police/ai_vehicle_helicopter.h"
#include "police/iai_helicopter.h"
#include "police/ipursuit.h"
#include "police/ipursuit_ai.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "sim/sim_collision.h"
#include "speech/jvx_air_support.h"
#include "speech/sound_ai.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr unsigned int DF_ALL = AIVehicle::kDriveSteering | AIVehicle::kDriveGasBrake | AIVehicle::kDriveReverse;
constexpr float kTwoPi = 6.28318530718f;
const UMath::Vector3 kZero = {0.0f, 0.0f, 0.0f};

float Dot(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

UMath::Vector3 Add(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

UMath::Vector3 Sub(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

UMath::Vector3 Scaled(const UMath::Vector3 &v, float s)
{
    return {v.x * s, v.y * s, v.z * s};
}

float Length(const UMath::Vector3 &v)
{
    return std::sqrt(Dot(v, v));
}

// A zero vector comes back as zero instead of being divided by its length, so a standing car
// yields no direction and dot products built on it are 0.
UMath::Vector3 Unit(const UMath::Vector3 &v)
{
    const float l = Length(v);
    return l > 0.0f ? Scaled(v, 1.0f / l) : kZero;
}

float DistanceXZ(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// Null when player 1, its simable or its body is absent. The actions ask again on each Update, so
// they don't hold on to a body that has gone.
IRigidBody *PlayerOneBody()
{
    const IPlayer *player = IPlayer::First(PLAYER_LOCAL);
    ISimable *simable = player != nullptr ? player->GetSimable() : nullptr;
    return simable != nullptr ? simable->GetRigidBody() : nullptr;
}

JVXAirSupport *HeliVoice()
{
    SoundAI *speech = SoundAI::Get();
    return speech != nullptr ? speech->mHeli : nullptr;
}
} // namespace

// The pointers are looked up once, when the action is built, and may be null. CanFly tests the
// three that the flight routines dereference.
HeliLinks::HeliLinks(const AIAction &action)
    : mIVehicleAI(action.GetAI()), mIVehicle(action.GetVehicle()),
      mIRigidBody(action.GetOwner() != nullptr ? action.GetOwner()->GetRigidBody() : nullptr),
      mIAIHelicopter(OwnerInterface<IAIHelicopter>(action)), mIPursuitAI(OwnerInterface<IPursuitAI>(action))
{
}

// Needs CanFly to have returned true, as nothing is tested here. DoDriving comes last because it
// acts on the speed and target set before it.
void HeliLinks::Fly(const UMath::Vector3 &target, float speed, const UMath::Vector3 &velocity,
                    const UMath::Vector3 &lookAt) const
{
    mIVehicleAI->SetDriveSpeed(speed);
    mIAIHelicopter->SetDestinationVelocity(velocity);
    mIVehicleAI->SetDriveTarget(target);
    mIAIHelicopter->SetLookAtPosition(lookAt);
    mIVehicleAI->DoDriving(DF_ALL);
}

// ---- AIActionHeliPursuit ----

AIActionHeliPursuit::AIActionHeliPursuit(AIActionParams *params)
    : AIAction(params, 0.0f), mLinks(*this), mPursuitTime(0.0f), mSkidKnockTimer(0.0f), mPathTime(0.0f),
      mBuildingPath(false), mSearchPatternAngle(0.0f), mSearchDestPoint(kZero), mPlayerRigidBody(nullptr),
      mPlayerPosition(kZero), mSkidHitOffset(kZero), mCollisionAbort(0), mPlayerSpeed(0.0f),
      mPursuitMode(kStraight_Line)
{
    if (GetOwner() != nullptr)
        Sim::Collision::AddListener(this, GetOwner(), "AIActionHeliPursuit");
}

AIActionHeliPursuit::~AIActionHeliPursuit()
{
    // Must mirror the constructor's registration, or a later collision would call into a destroyed
    // object.
    if (GetOwner() != nullptr)
        Sim::Collision::RemoveListener(this, GetOwner());
}

// The goal keeps a finished action current (it never asks ShouldRestartWhenFinished), so the
// path is requested once each time the goal begins this action.
void AIActionHeliPursuit::BeginAction(float)
{
    IRigidBody *player = PlayerOneBody();
    if (player == nullptr || mLinks.mIAIHelicopter == nullptr)
        return;
    UMath::Vector3 goal = player->GetPosition();
    mLinks.mIAIHelicopter->StartPathToPoint(goal);
    mBuildingPath = true;
    mPathTime = mPursuitTime;
}

void AIActionHeliPursuit::Update(float dT)
{
    mPursuitTime += dT;
    // Runs on below zero without a floor. A skid hit that starts at 8 and simply runs out reaches
    // the cool-down limit of -5 about 13 s after it began.
    mSkidKnockTimer -= dT;
    // One point fades per Update, whatever dT is, so contacts end a skid hit only when they come
    // in quick succession.
    if (mCollisionAbort != 0)
        --mCollisionAbort;
    mPlayerRigidBody = PlayerOneBody();
    if (mPlayerRigidBody == nullptr || !mLinks.CanFly())
        return;
    mPlayerPosition = mPlayerRigidBody->GetPosition();
    mPlayerSpeed = mPlayerRigidBody->GetSpeed();
    ChooseMode();
    // Cleared before the switch so that the straight line and the search fly with it at 0. A skid
    // hit begun by StraightLinePursuit in this pass sets it from the next Update on.
    bIgnoreHeliSheet = 0;
    switch (mPursuitMode)
    {
        case kStraight_Line:
            StraightLinePursuit();
            break;
        case kSearch_Pattern:
            SearchForPerp();
            break;
        case kSkid_Hit_Approach:
        case kSkid_Hit_Strike:
            if (!NeverIgnoreHeliSheet)
                bIgnoreHeliSheet = 1;
            SkidHitPursuit();
            break;
    }
}

void AIActionHeliPursuit::ChooseMode()
{
    const IPursuit *pursuit = Pursuit();
    // Loss of sight overrides a running skid hit as well. The point is picked here only on
    // entering the search, since a new one on each pass would move the goal before it is reached.
    if (pursuit != nullptr && !pursuit->IsPerpInSight())
    {
        if (mPursuitMode != kSearch_Pattern)
        {
            mPursuitMode = kSearch_Pattern;
            SetNextPerpSearchDest();
        }
    }
    else if (mPursuitMode == kSearch_Pattern)
        mPursuitMode = kStraight_Line;
}

IPursuit *AIActionHeliPursuit::Pursuit() const
{
    return mLinks.mIVehicleAI->GetPursuit();
}

bool AIActionHeliPursuit::SkidHitEnabled() const
{
    const IPursuit *pursuit = Pursuit();
    // The timer starts at 0, so a fresh action also waits 5 s before its first attack.
    return pursuit != nullptr && pursuit->SkidHitEnabled() && mSkidKnockTimer < kSkidHitCoolDown;
}

void AIActionHeliPursuit::StraightLinePursuit()
{
    const UMath::Vector3 heli = mLinks.mIRigidBody->GetPosition();
    const UMath::Vector3 Q = mPlayerRigidBody->GetLinearVelocity();
    UMath::Vector3 A = Sub(heli, mPlayerPosition);
    const float d = Length(A);
    UMath::Vector3 E = Unit(Q);
    const float heightDifference = A.y;
    A.y = 0.0f;
    E.y = 0.0f;
    // True when the helicopter is ahead of the car's motion within about 45 degrees. A is
    // flattened but d is not, so height counts against it: 20 m ahead and 6 m up gives 20 / 20.9 =
    // 0.96 and passes, 10 m ahead and 12 m up gives 0.64 and fails. Testing d > 5 first also keeps
    // the division away from zero.
    if (d > 5.0f && d < 35.0f && Dot(A, E) / d > 0.707f && SkidHitEnabled() && heightDifference < 13.0f)
    {
        mPursuitMode = kSkid_Hit_Approach;
        // SkidHitEnabled is false from here on, so the rest of this pass already uses the full
        // lead and the low 2 m height.
        mSkidKnockTimer = kSkidHitTime;
        mSkidHitOffset = kZero;
        if (JVXAirSupport *voice = HeliVoice())
            voice->SelfStrategy(bRandom(2) == 0 ? ram : heli_roadblock);
    }

    // At 20 m/s the lead is 38 m, or 28.5 m once an attack is allowed; the cap of 45 m is reached
    // at 37.5 m/s.
    float lead = std::min(mPlayerSpeed * 0.4f + 30.0f, 45.0f);
    if (SkidHitEnabled())
        lead *= 0.75f;
    UMath::Vector3 forward;
    mPlayerRigidBody->GetForwardVector(forward);
    UMath::Vector3 G = Add(mPlayerPosition, Scaled(forward, lead));
    if (mSkidKnockTimer > 0.0f)
        G.y += 2.0f;
    else if (d > 55.0f || mSkidKnockTimer > kSkidHitCoolDown)
        G.y += 12.0f;
    else
        G.y += 6.0f;

    UMath::Vector3 H = Sub(G, heli);
    H.y = 0.0f;
    const float dh = Length(H);
    H = Unit(H);
    // The speed is the car's own speed along the way to G plus a base. With G 100 m off and the
    // car moving away at 40 m/s that is 40 + 30 = 70; with the car coming closer at 40 it is -20 +
    // 30 = 10.
    float closing = Dot(H, Q);
    if (closing < 0.0f)
        closing *= 0.5f;
    // Inside 3 m the base equals the distance, so it fades to 0 and the helicopter settles on G
    // instead of overshooting.
    const float base = dh > 300.0f ? 50.0f : dh > 15.0f ? 30.0f : dh > 3.0f ? 20.0f : dh;
    const UMath::Vector3 lookAt = dh < 5.0f && mPlayerSpeed < 15.0f ? mPlayerPosition : G;
    mLinks.Fly(G, closing + base, Q, lookAt);
}

void AIActionHeliPursuit::SkidHitPursuit()
{
    const UMath::Vector3 heli = mLinks.mIRigidBody->GetPosition();
    const UMath::Vector3 A = Sub(heli, mPlayerPosition);
    UMath::Vector3 F, Rv;
    mPlayerRigidBody->GetForwardVector(F);
    mPlayerRigidBody->GetRightVector(Rv);
    const UMath::Vector3 Q = mPlayerRigidBody->GetLinearVelocity();
    const float f = Dot(F, A);
    const float d2 = Dot(A, A);
    const float r = Dot(A, Rv);

    UMath::Vector3 O;
    if (mPursuitMode == kSkid_Hit_Approach)
    {
        // The side is taken anew on each approach pass and stays fixed once the strike begins. An
        // offset of 6 m to the right gives a strike point 3 m to the left, because the strike
        // subtracts half of it.
        mSkidHitOffset = Scaled(Rv, r >= 0.0f ? 6.0f : -6.0f);
        O = Add(Scaled(Q, 0.23f), mSkidHitOffset);
        O.y += 1.8f;
        // Less than 2 m above the car, the aim rises from 1.8 to 4.8 m to regain height first.
        if (A.y < 2.0f)
            O.y += 3.0f;
    }
    else
    {
        // The strike cuts across the player's path from the side the approach came from.
        O = Sub(Scaled(Q, 0.092f), Scaled(mSkidHitOffset, 0.5f));
        O.y += 0.4f;
    }
    const UMath::Vector3 G = Add(mPlayerPosition, O);
    // The strike waits until the helicopter is near its side point and clearly off the car's
    // centre line. G is still the approach point in this pass; the strike point is flown from the
    // next Update.
    if (mPursuitMode == kSkid_Hit_Approach && DistanceXZ(heli, G) < 4.0f && std::fabs(r) > 1.9f)
    {
        mPursuitMode = kSkid_Hit_Strike;
        // An approach that used up most of its 8 s still leaves the strike 2 s; a longer remainder
        // is kept.
        mSkidKnockTimer = std::max(mSkidKnockTimer, kStrikeTime);
        if (JVXAirSupport *voice = HeliVoice())
            voice->IntentToRam();
    }
    mLinks.Fly(G, kSkidHitSpeed, Q, Add(mPlayerPosition, Q));

    // Ahead of the car the attack holds out to 40 m unless the helicopter drops below it; behind
    // the car it is given up beyond 12 m. Both limits are squared. Zeroing the timer also starts
    // the cool-down.
    if (f > 0.0f)
    {
        if (d2 > 1600.0f || heli.y < mPlayerPosition.y)
            mSkidKnockTimer = 0.0f;
    }
    else if (d2 > 144.0f)
        mSkidKnockTimer = 0.0f;
    if (mSkidKnockTimer <= 0.0f)
        mPursuitMode = kStraight_Line;
}

void AIActionHeliPursuit::SetNextPerpSearchDest()
{
    const IPursuit *pursuit = Pursuit();
    const AITarget *target = mLinks.mIVehicleAI->GetTarget();
    IPerpetrator *iperp = nullptr;
    if (target != nullptr && target->GetSimable() != nullptr)
        target->GetSimable()->QueryInterface(&iperp);
    const Attrib::Gen::pursuitlevels *level = iperp != nullptr ? iperp->GetPursuitLevelAttrib() : nullptr;
    // Leaves the previous point in place, and SearchForPerp tries again on later passes once it is
    // near that point.
    if (pursuit == nullptr || level == nullptr)
        return;
    const UMath::Vector3 &centre = pursuit->GetLastKnownLocation();
    const float radius = level->SearchModeRoadblockRadius();
    const float n = static_cast<float>(Sim::GetRandom().SimRandom_Generate());
    // A share of 0.2 keeps points off the centre. With a radius of 200 m and n at 32768 the
    // distance is 40 + 70 = 110 m.
    const float w = 0.2f * radius + 0.7f * radius * n / 65536.0f;
    // An eighth of a turn, 45 degrees, per point; the wrap keeps the angle below one turn.
    mSearchPatternAngle += kSearchStep;
    if (mSearchPatternAngle >= 1.0f)
        mSearchPatternAngle -= 1.0f;
    const float theta = kTwoPi * mSearchPatternAngle;
    mSearchDestPoint = {centre.x + w * std::cos(theta), centre.y, centre.z + w * std::sin(theta)};
    mLinks.mIAIHelicopter->FilterHeliAltitude(mSearchDestPoint);
    // Added after the filter, so the lift counts from the height the filter leaves.
    mSearchDestPoint.y += kSearchLift;
}

void AIActionHeliPursuit::SearchForPerp()
{
    if (DistanceXZ(mLinks.mIRigidBody->GetPosition(), mSearchDestPoint) < kSearchNextPoint)
        SetNextPerpSearchDest();
    mLinks.Fly(mSearchDestPoint, kSearchSpeed, mLinks.mIRigidBody->GetLinearVelocity(), mSearchDestPoint);
}

void AIActionHeliPursuit::OnCollision(const Sim::Collision::Info &info)
{
    // Contacts outside a skid hit earn no points.
    if (mSkidKnockTimer <= 0.0f)
        return;
    if (info.Type() == Sim::Collision::Info::GROUND)
        mCollisionAbort += kGroundAbortPoints;
    else if (info.Type() == Sim::Collision::Info::OBJECT)
    {
        const ISimable *a = ISimable::FindInstance(info.objA);
        const ISimable *b = ISimable::FindInstance(info.objB);
        if ((a != nullptr && a->IsPlayer()) || (b != nullptr && b->IsPlayer()))
            mCollisionAbort += kPlayerAbortPoints;
    }
    // The limit must be exceeded: four player contacts within one Update make 20 and go on, a
    // fifth makes 25 and stops the attack.
    if (mCollisionAbort > kCollisionAbortLimit)
        mSkidKnockTimer = 0.0f;
}

// ---- AIActionHeliExit ----

AIActionHeliExit::AIActionHeliExit(AIActionParams *params)
    : AIAction(params, 0.0f), mLinks(*this), mExitTime(0.0f), mBuildingPath(false), mSeekPosition(kZero),
      mExitMode(kSeekUp)
{
}

void AIActionHeliExit::BeginAction(float)
{
    // Set before the test, so a restarted exit begins with the climb even if it can't fly yet.
    mExitMode = kSeekUp;
    if (!mLinks.CanFly())
        return;
    mSeekPosition = mLinks.mIRigidBody->GetPosition();
    mLinks.mIAIHelicopter->RestrictPointToRoadNet(mSeekPosition);
    mSeekPosition.y += Exit_Height;
}

void AIActionHeliExit::Update(float dT)
{
    mExitTime += dT;
    const IRigidBody *player = PlayerOneBody();
    if (player == nullptr || !mLinks.CanFly())
        return;
    const UMath::Vector3 P = player->GetPosition();
    UMath::Vector3 F, Rv;
    player->GetForwardVector(F);
    player->GetRightVector(Rv);
    const UMath::Vector3 heli = mLinks.mIRigidBody->GetPosition();
    const UMath::Vector3 &velocity = mLinks.mIRigidBody->GetLinearVelocity();
    if (mExitMode == kSeekUp)
    {
        if (heli.y - P.y > kClimbAbovePlayer)
        {
            // Fixed at the moment of the switch; the point doesn't follow the car afterwards.
            mSeekPosition = Add(P, Scaled(F, kPassAhead));
            mSeekPosition.y += Exit_Height;
            mExitMode = kSeekCar;
        }
    }
    else if (mExitMode == kSeekCar)
    {
        const UMath::Vector3 toSeek = Sub(mSeekPosition, heli);
        if (Dot(toSeek, toSeek) < kSeekReached)
        {
            // Carries on to the side the helicopter is already drifting to. Moving right, -9 puts
            // the point 200 m behind and 1800 m to the right; otherwise 3 puts it 600 m to the
            // left.
            const float side = Dot(Rv, velocity) >= 0.0f ? -9.0f : 3.0f;
            mSeekPosition = Sub(P, Scaled(Add(F, Scaled(Rv, side)), kFlyOutDistance));
            // The extra 5 m let the helicopter rise past Exit_Height, which IsFinished requires.
            mSeekPosition.y = P.y + Exit_Height + 5.0f;
            mExitMode = kFlyOut;
        }
    }
    mLinks.Fly(mSeekPosition, kExitSpeed, velocity, mSeekPosition);
}

bool AIActionHeliExit::IsFinished()
{
    const IRigidBody *player = PlayerOneBody();
    if (mExitMode != kFlyOut || player == nullptr || !mLinks.CanFly())
        return false;
    const UMath::Vector3 P = player->GetPosition();
    UMath::Vector3 F;
    player->GetForwardVector(F);
    const UMath::Vector3 away = Sub(mLinks.mIRigidBody->GetPosition(), P);
    // Done when it is high enough, behind the car's present facing and more than 150 m away.
    return away.y > Exit_Height && Dot(away, F) < 0.0f && Dot(away, away) > kFinishedDistance;
}

namespace
{
AIAction::Prototype gAIActionHeliPursuitPrototype(UCrc32("AIActionHeliPursuit"), &AIActionHeliPursuit::Construct);
AIAction::Prototype gAIActionHeliExitPrototype(UCrc32("AIActionHeliExit"), &AIActionHeliExit::Construct);
} // namespace
