/*
 * Drives police vehicles at road blocks by writing directly to the owner's IInput. One action
 * holds a vehicle still with the foot brake; the other accelerates an articulated vehicle straight
 * ahead, then swings it with full steering and the hand brake, and drops the trailer once it is
 * slow. CanBeAttempted does more than test for the jack-knife: it consumes a pending message
 * request or loads the acceleration timer that Update then counts down. Interface pointers are
 * cached at construction and looked up again in OnBehaviorChange, so the null tests before use
 * matter.
 */
#include "police/ai_action_roadblock.h"

#include "ai/ai_steer.h"
#include "base/message.h"
#include "events/event_catalogue.h"
#include "gameplay/gmessages.h"
#include "gameplay/iplayer.h"
#include "physics/behavior.h"
#include "physics/iarticulated_vehicle.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "sim/isimable.h"
#include "vehicle/iinput.h"
#include "vehicle/isuspension.h"

namespace
{
AIAction::Prototype gAIActionStaticRoadBlockPrototype(UCrc32("AIActionStaticRoadBlock"),
                                                      &AIActionStaticRoadBlock::Construct);
AIAction::Prototype gAIActionJackKnifePrototype(UCrc32("AIActionJackKnife"), &AIActionJackKnife::Construct);

bool IsMechanic(const UCrc32 &mechanic, const Attrib::StringKey &key)
{
    return mechanic == MechanicKey(key);
}

UMath::Vector4 Point(const UMath::Vector3 &v)
{
    // w = 1 marks a position; the velocity passed along with it in Update gets w = 0.
    return {v.x, v.y, v.z, 1.0f};
}
} // namespace

// The static road block.

AIAction *AIActionStaticRoadBlock::Construct(AIActionParams *params)
{
    return new AIActionStaticRoadBlock(params);
}

AIActionStaticRoadBlock::AIActionStaticRoadBlock(AIActionParams *params)
    : AIAction(params, kScore), mIInput(OwnerInterface<IInput>(*this))
{
}

bool AIActionStaticRoadBlock::CanBeAttempted(float)
{
    return mVehicle != nullptr && mIInput != nullptr;
}

void AIActionStaticRoadBlock::OnBehaviorChange(const UCrc32 &mechanic)
{
    if (IsMechanic(mechanic, BEHAVIOR_MECHANIC_INPUT))
        mIInput = OwnerInterface<IInput>(*this);
}

void AIActionStaticRoadBlock::Update(float)
{
    if (mIInput == nullptr)
        return;
    // Every control is written on each update, so no gas, steering or nitrous left by an earlier
    // action persists.
    mIInput->SetControlGas(0.0f);
    mIInput->SetControlBrake(1.0f);
    mIInput->SetControlSteering(0.0f);
    mIInput->SetControlSteeringVertical(0.0f);
    mIInput->SetControlHandBrake(0.0f);
    mIInput->SetControlNOS(false);
}

// The jack-knife.

AIAction *AIActionJackKnife::Construct(AIActionParams *params)
{
    return new AIActionJackKnife(params);
}

AIActionJackKnife::AIActionJackKnife(AIActionParams *params)
    : AIAction(params, kScore), mArticulation(OwnerInterface<IArticulatedVehicle>(*this)),
      mIInput(OwnerInterface<IInput>(*this)), mISuspension(OwnerInterface<ISuspension>(*this)), mMsgJackKnife(nullptr),
      mAccelTime(0.0f), mForceJackKnife(false), SentAudioMsg(false)
{
    // The handler is bound to this object and keyed by the owner's world ID, so it must be
    // destroyed with the action. Without an owner there is no handler, and only PlayerAhead can
    // start the manoeuvre.
    if (ISimable *owner = GetOwner())
        mMsgJackKnife = Vexil::Handler(this, &AIActionJackKnife::MessageJackKnife, owner->GetWorldID())
                            ._AddToPort(UCrc32("AIAction"));
}

AIActionJackKnife::~AIActionJackKnife()
{
    Vexil::Handler::Destroy(mMsgJackKnife);
    mMsgJackKnife = nullptr;
}

void AIActionJackKnife::MessageJackKnife(const MJackKnife &message)
{
    // Only latches the request; the next CanBeAttempted that finds the vehicle, input and trailer
    // acts on it.
    if (GetOwner() != nullptr && message.GetID() == GetOwner()->GetWorldID())
        mForceJackKnife = true;
}

void AIActionJackKnife::OnBehaviorChange(const UCrc32 &mechanic)
{
    if (IsMechanic(mechanic, BEHAVIOR_MECHANIC_INPUT))
        mIInput = OwnerInterface<IInput>(*this);
    if (IsMechanic(mechanic, BEHAVIOR_MECHANIC_SUSPENSION))
        mISuspension = OwnerInterface<ISuspension>(*this);
}

bool AIActionJackKnife::PlayerAhead() const
{
    IPlayer *player = IPlayer::First(PLAYER_LOCAL);
    ISimable *playerSimable = player != nullptr ? player->GetSimable() : nullptr;
    const IRigidBody *mine = GetOwner()->GetRigidBody();
    const IRigidBody *theirs = playerSimable != nullptr ? playerSimable->GetRigidBody() : nullptr;
    if (mine == nullptr || theirs == nullptr)
        return false;
    const float impact =
        AI::Math::TimeToImpactXZ(mine->GetPosition(), mine->GetLinearVelocity(), mine->GetRadius(),
                                 theirs->GetPosition(), theirs->GetLinearVelocity(), theirs->GetRadius());
    // The negated comparison also rejects a NaN time, which a plain impact <= 0 would let through.
    if (!(impact > 0.0f) || impact > kImpactTime)
        return false;
    UMath::Vector3 forward;
    mine->GetForwardVector(forward);
    return AI::Math::AngleTo(mine->GetPosition(), forward, theirs->GetPosition()) <= kPlayerAngle;
}

bool AIActionJackKnife::CanBeAttempted(float)
{
    if (mIInput == nullptr || mVehicle == nullptr || mArticulation == nullptr || mArticulation->GetTrailer() == nullptr)
        return false;
    // A request skips the speed and player tests and is used up by one success. It leaves
    // mAccelTime alone, so on a fresh action, where that is 0, the first Update swings at once.
    if (mForceJackKnife)
    {
        mForceJackKnife = false;
        return true;
    }
    if (mVehicle->GetAbsoluteSpeed() < kActionJackKnifeSpeed * kMphToMps || !PlayerAhead())
        return false;
    mAccelTime = kAccelTime;
    return true;
}

void AIActionJackKnife::Update(float dT)
{
    if (mIInput == nullptr)
        return;
    mIInput->SetControlGas(1.0f);
    mIInput->SetControlBrake(0.0f);
    // Clamped at zero: with 0.05 s left and a dT of 0.1 s the timer ends at 0 and the swing starts
    // in this same call.
    mAccelTime = mAccelTime - dT > 0.0f ? mAccelTime - dT : 0.0f;
    if (mAccelTime > 0.0f)
    {
        mIInput->SetControlSteering(0.0f);
        return;
    }
    // SentAudioMsg is never cleared here, so the moment is sent at most once in the life of the
    // action, however many updates the swing lasts.
    if (!SentAudioMsg && GetOwner() != nullptr)
    {
        SentAudioMsg = true;
        UMath::Vector3 velocity;
        GetOwner()->GetLinearVelocity(velocity);
        new EMomentStrm(Point(GetOwner()->GetPosition()), UMath::Vector4{0.0f, 0.0f, 0.0f, 0.0f},
                        UMath::Vector4{velocity.x, velocity.y, velocity.z, 0.0f}, 0u, nullptr, kMomentKey);
    }
    mIInput->SetControlHandBrake(1.0f);
    mIInput->SetControlSteering(-1.0f);
    // The trailer is released only during the swing, once speed falls below the entry threshold
    // scaled by kUnhitchSpeedScale; the IsHitched test keeps later updates from releasing it
    // again.
    if (mArticulation != nullptr && mArticulation->IsHitched() && mVehicle != nullptr &&
        mVehicle->GetAbsoluteSpeed() < kActionJackKnifeSpeed * kUnhitchSpeedScale * kMphToMps)
        mArticulation->SetHitch(false);
}
