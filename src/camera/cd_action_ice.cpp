/*
 * Plays ICE camera tracks around the player's car. Each Update drains the action queue, matches
 * the held car to the player's, copies the car's placement, motion and engine and wheel state into
 * the anchor, and then runs the shared ICE manager. The mover is built on that anchor, so the
 * anchor has to outlive it. Car and player pointers are cleared through OnDetached when either
 * goes away.
 */
#include "camera/cd_action_ice.h"

#include "camera/camera_axes.h"
#include "camera/ice_manager.h"
#include "camera/ice_mover.h"
#include "camera/ice_replay.h"
#include "gameplay/iplayer.h"
#include "physics/icollision_body.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "sim/isimable.h"
#include "sim/sim_attachments.h"
#include "vehicle/iengine.h"
#include "vehicle/isuspension.h"
#include "vehicle/itransmission.h"

int Tweak_EnableICEAuthoring = 0;

namespace
{
CameraAI::Action::Prototype _CDActionIce("CDActionIce", &CDActionIce::Construct);

constexpr unsigned int kActionInterfaces = 1; // IAttachable

template <typename T>
T *PartOf(ISimable *simable)
{
    T *out = nullptr;
    if (simable != nullptr)
        simable->QueryInterface(&out);
    return out;
}
} // namespace

CameraAI::Action *CDActionIce::Construct(CameraAI::Director *director)
{
    IPlayer *player = CameraAI::FindPlayer(director->GetViewID());
    if (player == nullptr || player->GetSettings() == nullptr || player->GetSimable() == nullptr ||
        player->GetSimable()->GetWorldID() == 0)
        return nullptr;
    // The track choice is tested first, so it runs even when a replay is forced; the forcing
    // switch only lets the action start without a track.
    if (!TheICEManager.ChooseCameraPlaybackTrack() && Tweak_ForceICEReplay == 0)
        return nullptr;
    return new CDActionIce(director, player);
}

CDActionIce::CDActionIce(CameraAI::Director *director, IPlayer *player)
    : CameraAI::Action(kActionInterfaces), IAttachable(this),
      mActionQ(1, ActionQueueConfig::kDebug, "CDActionIce", false), mPrev(), mAnchor(nullptr), mMover(nullptr),
      mTarget(0), mPlayer(player), mAttachments(nullptr), mVehicle(nullptr), mTrack(nullptr), mDone(false)
{
    mAttachments = new Sim::Attachments(this);
    mAttachments->Attach(mPlayer);
    // The director's running action is noted by name; with none running, mPrev stays empty.
    if (CameraAI::Action *running = director->GetAction())
        mPrev = running->GetName();
    mAnchor = new ICEAnchor();
    AquireCar();
    // CarGeometry fills the matrix only for a locked target, so the lock is tested before the
    // matrix is used. The zero-time update places the anchor before the mover is built on it.
    if (mTarget.IsLocked())
    {
        bMatrix4 m;
        CarGeometry(&m);
        mAnchor->Update(0.0f, m, ICE::FromB(*mTarget.GetVelocity()), ICE::FromB(*mTarget.GetAcceleration()));
    }
    mMover = new ICEMover(director->GetViewID(), mAnchor);
}

CDActionIce::~CDActionIce()
{
    // A later cinematic moment starts from no request.
    TheICEManager.SetGenericCameraToPlay("", "");
    if (mPlayer != nullptr)
        mAttachments->Detach(mPlayer);
    // Both detaches need the attachment list, so it is deleted last.
    ReleaseCar(true);
    delete mMover;
    delete mAnchor;
    delete mAttachments;
}

Attrib::StringKey CDActionIce::GetName() const
{
    return Attrib::StringKey("CDActionIce");
}

CameraMover *CDActionIce::GetMover()
{
    return mMover;
}

bool CDActionIce::Attach(UTL::COM::IUnknown *object)
{
    return mAttachments->Attach(object);
}

bool CDActionIce::Detach(UTL::COM::IUnknown *object)
{
    return mAttachments->Detach(object);
}

bool CDActionIce::IsAttached(const UTL::COM::IUnknown *object) const
{
    return mAttachments->IsAttached(object);
}

void CDActionIce::OnDetached(IAttachable *other)
{
    if (UTL::COM::ComparePtr(other, mPlayer))
        mPlayer = nullptr;
    else if (UTL::COM::ComparePtr(other, mVehicle))
        ReleaseCar(false);
}

void CDActionIce::ReleaseCar(bool detach)
{
    if (mVehicle != nullptr)
    {
        // Detaching can come back through OnDetached, which calls this method with false. That
        // inner call skips the detach, so the nesting ends there, and clearing the pointer again
        // does no harm.
        if (detach)
            mAttachments->Detach(mVehicle);
        mVehicle = nullptr;
    }
    // Done even without a car, since AquireCar can lock the target on an object that turns out to
    // be no vehicle.
    mTarget.Set(0);
}

void CDActionIce::AquireCar()
{
    if (mPlayer == nullptr)
        return;
    ISimable *simable = mPlayer->GetSimable();
    // The old car is released when the player has no object or another one; a new one is then
    // taken in the same call.
    if (mVehicle != nullptr && (simable == nullptr || !UTL::COM::ComparePtr(mVehicle, simable)))
        ReleaseCar(true);
    if (mVehicle != nullptr || simable == nullptr)
        return;
    mTarget.Set(simable->GetWorldID());
    if (!mTarget.IsLocked() || !simable->QueryInterface(&mVehicle))
        return;
    mAttachments->Attach(mVehicle);
    if (ITransmission *transmission = PartOf<ITransmission>(simable))
        mAnchor->mTopSpeed = transmission->GetMaxSpeedometer();
    if (ISuspension *suspension = PartOf<ISuspension>(simable))
        mAnchor->mNumWheels = suspension->GetNumWheels() != 0;
}

bool CDActionIce::CarGeometry(bMatrix4 *m) const
{
    if (!mTarget.IsLocked())
        return false;
    *m = *mTarget.GetMatrix();
    ISimable *simable = mVehicle != nullptr ? mVehicle->GetSimable() : nullptr;
    IRigidBody *body = simable != nullptr ? simable->GetRigidBody() : nullptr;
    ICollisionBody *collision = PartOf<ICollisionBody>(simable);
    // Without a body the target's own matrix stands as it is, and that still counts as success.
    if (body == nullptr || collision == nullptr)
        return true;
    // Unlike the driving camera, the sideways part of the offset is kept.
    UMath::Vector3 offset = collision->GetCenterOfGravity();
    // Only turns the offset into world axes; the body's position is added below, before the change
    // to render axes.
    body->ConvertLocalToWorld(offset, false);
    const UMath::Vector3 &p = body->GetPosition();
    const bVector3 cog = SimToWorldSpace(UMath::Vector3{p.x + offset.x, p.y + offset.y, p.z + offset.z});
    (*m)[3] = bVector4(cog.x, cog.y, cog.z, 1.0f);
    return true;
}

void CDActionIce::UpdateCarState()
{
    ISimable *simable = mVehicle != nullptr ? mVehicle->GetSimable() : nullptr;
    mAnchor->mSlipAngle = mVehicle != nullptr ? mVehicle->GetSlipAngle() : 0.0f;
    // Cleared first, so a car without an engine does not keep the values of the one before it.
    mAnchor->mRPM = 0.0f;
    mAnchor->mIsNosEngaged = false;
    mAnchor->mNosPercentageLeft = 0.0f;
    if (IEngine *engine = PartOf<IEngine>(simable))
    {
        mAnchor->mRPM = engine->GetRPM();
        mAnchor->mIsNosEngaged = engine->IsNOSEngaged();
        mAnchor->mNosPercentageLeft = engine->GetNOSCapacity();
    }
    // Only wheels that slip forward add.
    float slip = 0.0f;
    if (ISuspension *suspension = PartOf<ISuspension>(simable))
        for (unsigned int i = 0; i < suspension->GetNumWheels(); ++i)
            if (suspension->GetWheelSlip(i) > 0.0f)
                slip += suspension->GetWheelSlip(i);
    // Slips of 0.3, -0.2 and 0.1 add up to 0.4; no suspension gives 0.
    mAnchor->mForwardSlip = slip;
}

void CDActionIce::Update(float dt)
{
    // The queue is emptied even without a player, so old presses do not wait for a later frame.
    // Clearing the switch makes a second debug press in the same pass do nothing.
    while (!mActionQ.IsEmpty())
    {
        if (mActionQ.GetAction().ID() == CAMERAACTION_DEBUG && Tweak_EnableICEAuthoring != 0)
        {
            Tweak_EnableICEAuthoring = 0;
            mDone = true;
        }
        mActionQ.PopAction();
    }
    if (mPlayer == nullptr)
    {
        ReleaseCar(true);
        // The manager is not run for a frame without a player.
        return;
    }
    AquireCar();
    if (mTarget.IsLocked())
    {
        bMatrix4 m;
        CarGeometry(&m);
        UpdateCarState();
        mAnchor->Update(dt, m, ICE::FromB(*mTarget.GetVelocity()), ICE::FromB(*mTarget.GetAcceleration()));
        if (!TheICEManager.IsEditorOn() && Tweak_ForceICEReplay != 0)
            TheICEManager.ChooseReplayCamera();
    }
    // Runs last, after the anchor has taken this frame's car; without a locked target the anchor
    // keeps its earlier state.
    TheICEManager.Update();
}
