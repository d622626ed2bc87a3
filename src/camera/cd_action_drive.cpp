/*
 * Feeds a player's chase camera from the car that player drives. Update runs the collision timers
 * down, matches the held car to the player's current one, then lets the road block, button, pulse,
 * slow-motion, game-breaker and point-of-view steps set the state that UpdateAnchor folds into the
 * anchor, on which both movers are built. OnCollision only raises timers, so a hit shows at the
 * next anchor update. A held car is tied to the attachment list, the collision listeners and the
 * world reference, and these must be taken and released together.
 */
#include "camera/cd_action_drive.h"

#include "ai/ivehicle_ai.h"
#include "base/string_hash.h"
#include "camera/camera.h"
#include "camera/camera_anchor.h"
#include "camera/camera_axes.h"
#include "camera/cinematic_moment_camera.h"
#include "camera/cubic_camera_mover.h"
#include "camera/ice_manager.h"
#include "camera/rearview_mirror_camera_mover.h"
#include "gameplay/g_race_status.h"
#include "gameplay/g_racer_info.h"
#include "gameplay/gmessages.h"
#include "gameplay/iplayer.h"
#include "main/camera_shake.h"
#include "physics/icollision_body.h"
#include "physics/iexplosion.h"
#include "physics/ivehicle.h"
#include "physics/vehicle_class.h"
#include "police/ipursuit.h"
#include "profile/player_settings.h"
#include "sim/isimable.h"
#include "sim/sim_attachments.h"
#include "sim/sim_collision.h"
#include "track/visual_treatment.h"
#include "ui/fe_manager.h"
#include "vehicle/iengine.h"
#include "vehicle/iinput.h"
#include "vehicle/input_controls.h"
#include "vehicle/isuspension.h"
#include "vehicle/itransmission.h"

#include <algorithm>
#include <cmath>

// Shared by every instance. UpdateSlowMotion divides by it, so it must stay above zero; the
// constructor and SetSpecial both keep to that.
float kCinematicMomementSeconds = 2.0f;
// Raised by UpdateRoadBlock and left up there; the anchor's own flag is the one renewed each
// frame.
int gCamCloseToRoadBlock = 0;

namespace
{
CameraAI::Action::Prototype _CDActionDrive("CDActionDrive", &CDActionDrive::Construct);

// The point of view the player had when the pull-back button went down; -1 when none.
int gPullBackSavedPov = -1;

constexpr float kMomentZoom = 0.4f;       // zoom 1 - 0.4 at full slow motion or game breaker
constexpr float kMomentPulseDelay = 0.3f; // s after a moment camera
constexpr float kPulseLength = 0.2f;      // s
constexpr float kPulseWindow = 0.05f;     // s
constexpr float kSlowMotionEpsilon = 0.001f;
constexpr float kSlowestSimSpeed = 0.25f;
constexpr float kRoadBlockMinDistance = 3.0f; // m
constexpr float kRoadBlockLookAhead = 0.25f;  // s of travel
constexpr float kRoadBlockCosine = 0.7f;      // about 45 degrees off the heading
constexpr float kRoadBlockHalfWidth = 2.75f;  // m
constexpr float kOverRevMargin = 500.0f;      // rpm below the maximum
constexpr float kExplosionShakeMargin = 2.0f; // m beyond the explosion's largest radius

template <typename T>
T *PartOf(const ISimable *simable)
{
    // A null object and a missing part both end as null, so callers test only the result.
    T *out = nullptr;
    if (simable != nullptr)
        simable->QueryInterface(&out);
    return out;
}

float Clamp01(float x)
{
    return std::clamp(x, 0.0f, 1.0f);
}

// Collision shake time: above the threshold, the excess speed scaled up to the whole time.
void RaiseShake(float &time, float speed, float threshold, float scale, float maxTime)
{
    // The larger time wins, so a weak hit never cuts short a shake already running. With threshold
    // 5, scale 0.025 and a 2 s maximum, a speed of 25 gives 20 * 0.025 = 0.5 and so 1 s; from 45
    // up it is the full 2 s.
    if (speed > threshold)
        time = std::max(time, std::min((speed - threshold) * scale, 1.0f) * maxTime);
}

// The body's centre of gravity in world space (render axes); sideways zeroed when asked.
bVector3 CentreOfGravity(const ICollisionBody &body, bool centred)
{
    UMath::Vector3 cog = body.GetCenterOfGravity();
    if (centred)
        cog.x = 0.0f;
    const UMath::Matrix4 &m = body.GetMatrix4();
    const UMath::Vector3 &p = body.GetPosition();
    // The offset is in the body's own axes, so it is turned by the three rows before the position
    // is added. The change to render axes comes last because both parts are still in simulation
    // axes.
    const UMath::Vector3 w = {p.x + m.v0.x * cog.x + m.v1.x * cog.y + m.v2.x * cog.z,
                              p.y + m.v0.y * cog.x + m.v1.y * cog.y + m.v2.y * cog.z,
                              p.z + m.v0.z * cog.x + m.v1.z * cog.y + m.v2.z * cog.z};
    return SimToWorldSpace(w);
}

void SetTranslation(bMatrix4 &m, const bVector3 &t)
{
    m[3].x = t.x;
    m[3].y = t.y;
    m[3].z = t.z;
}
} // namespace

CameraAI::Action *CDActionDrive::Construct(CameraAI::Director *director)
{
    IPlayer *player = CameraAI::FindPlayer(director->GetViewID());
    // The constructor reads the settings without a check of its own, so a player that lacks them
    // must be turned away here.
    if (player == nullptr || player->GetSettings() == nullptr || player->GetSimable() == nullptr ||
        player->GetSimable()->GetWorldID() == 0)
        return nullptr;
    return new CDActionDrive(director, player);
}

CDActionDrive::CDActionDrive(CameraAI::Director *director, IPlayer *player)
    : CameraAI::Action(2), IAttachable(this), ITrafficCenter(), mMover(nullptr), mRearViewMirrorMover(nullptr),
      mAnchor(nullptr), mTarget(0), mPlayer(player), mAttachments(nullptr), mVehicle(nullptr), mGameBreakerScale(0.0f),
      mViewID(director->GetViewID()), mDampCollisionTime(0.0f), mGroundCollisionTime(0.0f), mObjectCollisionTime(0.0f),
      mMaxCollisionTime(2.0f), mPulseTimer(0.0f), mCinematicMomementTimer(0.0f), mCinematicMomementTimerInc(false),
      mGear(0), mMsgJumpCut(nullptr)
{
    gCinematicMomementCamera = 0;
    gGameBreakerCamera = 0;
    if (director->IsCinematicMomement())
    {
        // A moment camera starts at full slow motion with the rising flag down, so the amount
        // falls at once: after 1 s of the 2 s it is 0.5. The global length is set back here
        // because an earlier SetSpecial may have changed it.
        gCinematicMomementCamera = 1;
        mCinematicMomementTimer = 1.0f;
        kCinematicMomementSeconds = 2.0f;
        mPulseTimer = kMomentPulseDelay;
    }
    // The attachment list and the anchor must both exist before AquireCar, which attaches the car
    // to the one and writes its model, size and top speed into the other.
    mAttachments = new Sim::Attachments(this);
    mMsgJumpCut = Vexil::Handler(this, &CDActionDrive::MessageJumpCut)._AddToPort(UCrc32("CameraMessagePort"));
    if (mAttachments != nullptr)
        mAttachments->Attach(mPlayer);

    const CameraMover *previous = director->GetMover();
    // Blending from the old view is asked for only when an ICE camera was showing and its manager
    // wants a smooth exit.
    const bool blend = previous != nullptr && previous->GetType() == CM_ICE && TheICEManager.bSmoothExit;
    mAnchor = new CameraAnchor(0);
    if (mCinematicMomementTimer > 0.0f)
        mAnchor->SetZoom(1.0f - kMomentZoom * mCinematicMomementTimer);
    AquireCar();
    ICollisionBody *body = PartOf<ICollisionBody>(mVehicle != nullptr ? mVehicle->GetSimable() : nullptr);
    // This zero-time update puts the anchor on the car before the movers are built on it. It needs
    // only a locked target: without a collision body the target's own matrix is used unchanged.
    if (mTarget.IsLocked())
    {
        bMatrix4 m = *mTarget.GetMatrix();
        if (body != nullptr)
            SetTranslation(m, CentreOfGravity(*body, false));
        mAnchor->Update(0.0f, m, *mTarget.GetVelocity(), *mTarget.GetAcceleration());
    }
    const int pov = GetPOVTypeFromPlayerCamera(mPlayer->GetSettings()->CurCam);
    mMover = new CubicCameraMover(mViewID, mAnchor, pov, blend, false, false, true);
    mRearViewMirrorMover = new RearViewMirrorCameraMover(EVIEW_PLAYER1_RVM, mAnchor);
}

CDActionDrive::~CDActionDrive()
{
    // The order matters. The speed is restored through the mover's camera, so that comes before
    // the mover goes. The message handler and the attachments go next, since MessageJumpCut and
    // OnDetached still use the anchor or the mover.
    RestoreSimSpeed();
    Vexil::Handler::Destroy(mMsgJumpCut);
    if (mAttachments != nullptr)
        mAttachments->DetachAll();
    Sim::Collision::RemoveListener(this);
    delete mMover;
    delete mRearViewMirrorMover;
    delete mAnchor;
    delete mAttachments;
}

Attrib::StringKey CDActionDrive::GetName() const
{
    return Attrib::StringKey("CDActionDrive");
}

void CDActionDrive::Reset()
{
    // Clearing the amount alone would leave the camera slowed until the next UpdateSlowMotion, so
    // the speed is put back at once.
    RestoreSimSpeed();
    mGear = 0;
    mCinematicMomementTimer = 0.0f;
    mCinematicMomementTimerInc = false;
    mGameBreakerScale = 0.0f;
    mDampCollisionTime = 0.0f;
    mGroundCollisionTime = 0.0f;
    mObjectCollisionTime = 0.0f;
    mPulseTimer = 0.0f;
}

void CDActionDrive::SetSpecial(float seconds)
{
    if (seconds > 0.0f)
    {
        kCinematicMomementSeconds = seconds;
        // Only Reset lowers this flag again, so the amount climbs to 1 and holds there instead of
        // falling back.
        mCinematicMomementTimerInc = true;
    }
}

bool CDActionDrive::Attach(UTL::COM::IUnknown *object)
{
    return mAttachments != nullptr && mAttachments->Attach(object);
}

bool CDActionDrive::Detach(UTL::COM::IUnknown *object)
{
    return mAttachments != nullptr && mAttachments->Detach(object);
}

bool CDActionDrive::IsAttached(const UTL::COM::IUnknown *object) const
{
    return mAttachments != nullptr && mAttachments->IsAttached(object);
}

void CDActionDrive::OnDetached(IAttachable *other)
{
    // Only the pointer is cleared for a lost player; the car stays held until the next Update sees
    // the null player and drops it.
    if (mPlayer != nullptr && UTL::COM::ComparePtr(other, mPlayer))
        mPlayer = nullptr;
    if (mVehicle != nullptr && UTL::COM::ComparePtr(other, mVehicle))
        ForgetCar();
}

void CDActionDrive::ForgetCar()
{
    // Removing the listener needs the car's pointer, so mVehicle is cleared last. Clearing the
    // anchor's world id keeps jump cuts meant for the old car from matching.
    Sim::Collision::RemoveListener(this, mVehicle);
    mTarget.Set(0);
    mAnchor->mWorldID = 0;
    mVehicle = nullptr;
}

void CDActionDrive::DropCar()
{
    // Detaching tells OnDetached, which forgets the car; a car that never attached is forgotten here.
    if (mVehicle != nullptr)
        Detach(mVehicle);
    if (mVehicle != nullptr)
        ForgetCar();
}

void CDActionDrive::AquireCar()
{
    if (mPlayer == nullptr)
        return;
    ISimable *simable = mPlayer->GetSimable();
    // When the player has moved to another object, the old car is dropped and the new one is taken
    // within the same call.
    if (mVehicle != nullptr && mVehicle->GetSimable() != simable)
        DropCar();
    if (mVehicle != nullptr || simable == nullptr)
        return;
    mTarget.Set(simable->GetWorldID());
    // Each early return from here leaves mVehicle null, so the next Update tries again. The target
    // may already be locked by then, which is why Update tests both the target and the car.
    if (!mTarget.IsLocked())
        return;
    mVehicle = PartOf<IVehicle>(simable);
    if (mVehicle == nullptr)
        return;
    Attach(mVehicle);
    Sim::Collision::AddListener(this, mVehicle, "CDActionDrive");
    const char *name = mVehicle->GetVehicleName();
    mAnchor->SetModel(static_cast<int>(bStringHash(name != nullptr ? name : "")));
    mAnchor->mWorldID = mTarget.GetWorldID();
    if (ICollisionBody *body = PartOf<ICollisionBody>(simable))
    {
        const UMath::Vector3 d = body->GetDimension();
        // The axes are reordered for the anchor: the body's z extent goes first, then x, then y.
        mAnchor->SetDimension(bVector3(d.z, d.x, d.y));
    }
    if (ITransmission *transmission = PartOf<ITransmission>(simable))
    {
        mAnchor->SetTopSpeed(transmission->GetMaxSpeedometer());
        // Starting from the current gear keeps the first anchor update from reporting a gear
        // change.
        mGear = transmission->GetGear();
    }
}

void CDActionDrive::OnCollision(const Sim::Collision::Info &info)
{
    const UMath::Vector3 &c = info.closingVel;
    // The length of the closing velocity counts, whatever its direction. Ground hits shake from
    // the lowest speed, above 3 and in full at 23; world hits start above 5; object hits start
    // above 20 and are full only at 120.
    const float v = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
    switch (info.Type())
    {
        case Sim::Collision::Info::WORLD:
            RaiseShake(mDampCollisionTime, v, 5.0f, 0.025f, mMaxCollisionTime);
            break;
        case Sim::Collision::Info::GROUND:
            RaiseShake(mGroundCollisionTime, v, 3.0f, 0.05f, mMaxCollisionTime);
            break;
        case Sim::Collision::Info::OBJECT:
            RaiseShake(mObjectCollisionTime, v, 20.0f, 0.01f, mMaxCollisionTime);
            break;
        default:
            break;
    }
}

bool CDActionDrive::GetTrafficBasis(UMath::Matrix4 &basis, UMath::Vector3 &velocity)
{
    ICollisionBody *body = PartOf<ICollisionBody>(mVehicle != nullptr ? mVehicle->GetSimable() : nullptr);
    if (body == nullptr)
        return false;
    basis = body->GetMatrix4();
    // The last row is replaced by the body's position, so the basis carries the placement as well
    // as the rotation.
    basis.v3 = UMath::Vector4{body->GetPosition().x, body->GetPosition().y, body->GetPosition().z, 1.0f};
    velocity = body->GetLinearVelocity();
    return true;
}

void CDActionDrive::MessageJumpCut(const MJumpCut &message)
{
    // The type test must come before the cast, since SetSnapNext belongs to the cubic mover. Cuts
    // for another car's anchor are ignored.
    if (mMover != nullptr && mMover->GetType() == CM_DRIVE_CUBIC && message.GetAnchorWorldID() == mAnchor->mWorldID)
        static_cast<CubicCameraMover *>(mMover)->SetSnapNext();
}

bool CDActionDrive::IsFrozen() const
{
    GRaceStatus *race = GRaceStatus::Get();
    if (race == nullptr || mPlayer == nullptr)
        return false;
    const GRacerInfo *racer = race->GetRacerInfo(mPlayer->GetSimable());
    if (racer == nullptr)
        return false;
    // A detached racer camera freezes any point of view. Running out of time freezes only an
    // outside view, and only while the racer has not finished.
    if (racer->GetCameraDetached())
        return true;
    const bool outside = mMover != nullptr && mMover->OutsidePOV();
    return outside && race->GetIsTimeLimited() && race->GetRaceTimeRemaining() <= 0.0f && !racer->IsFinishedRacing();
}

void CDActionDrive::UpdateRoadBlock()
{
    // Cleared first, so each early return below leaves the flag down.
    mAnchor->SetCloseToRoadBlock(false);
    IVehicleAI *ai = mVehicle->GetAIVehiclePtr();
    IPursuit *pursuit = ai != nullptr ? ai->GetPursuit() : nullptr;
    const float speed = mAnchor->GetVelocityMagnitude();
    // The reach must exceed the 3 m minimum for anything to pass, which takes a speed above 12. At
    // 40 it is 10 m. Speed, heading and position are those of the last anchor update, as this step
    // runs before UpdateAnchor.
    const float reach = kRoadBlockLookAhead * speed;
    float nearest = 0.0f;
    if (pursuit == nullptr || pursuit->GetNearestCopInRoadblock(&nearest) == nullptr ||
        !(nearest > kRoadBlockMinDistance) || !(nearest < reach))
        return;
    const bVector3 &forward = *mAnchor->GetForwardVector();
    for (IVehicle *cop : IVehicle::GetList(VEHICLE_AICOPS))
    {
        if (!cop->IsActive() || cop->GetVehicleClass() != VehicleClass::CAR)
            continue;
        const bVector3 p = SimToWorldSpace(cop->GetPosition());
        const bVector3 r(p.x - mAnchor->mGeomPos.x, p.y - mAnchor->mGeomPos.y, p.z - mAnchor->mGeomPos.z);
        const float d = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
        if (!(d > kRoadBlockMinDistance) || !(d < reach))
            continue;
        const float cosine = (r.x * forward.x + r.y * forward.y + r.z * forward.z) / d;
        // Horizontal distance times the sine approximates how far the cop lies to the side of the
        // heading. On level ground, a cop 8 m away at cosine 0.96 has sine 0.28 and lies 2.24 m
        // aside, so it counts; at cosine 0.9 it lies about 3.5 m aside and does not.
        const float sine = std::sqrt(std::max(0.0f, 1.0f - cosine * cosine));
        if (cosine > kRoadBlockCosine && std::sqrt(r.x * r.x + r.y * r.y) * sine < kRoadBlockHalfWidth)
        {
            mAnchor->SetCloseToRoadBlock(true);
            gCamCloseToRoadBlock = 1;
            return;
        }
    }
}

void CDActionDrive::UpdateButtons()
{
    const IInput *input = PartOf<IInput>(mVehicle->GetSimable());
    if (input == nullptr || mMover == nullptr)
        return;
    // Cleared every frame, so the look-back lasts only while the test below holds.
    mMover->SetLookBack(false);
    // A press that opens a screen over the street (the pad's down, the rap sheet in free roam, is
    // also the look-back) would leave the camera looking back behind the screen, as it stands
    // while the screen holds the game: the street stays as driven.
    if (input->IsLookBackButtonPressed() && !mVehicle->IsStaging() && !FEManager::ShouldPauseSimulation(true))
        mMover->SetLookBack(true);
    const InputControls &controls = input->GetControls();
    mAnchor->SetBrakeEngaged(controls.fHandBrake > 0.0f || controls.fBrake > 0.0f);
}

void CDActionDrive::UpdatePulse(float dt)
{
    if (mPulseTimer <= 0.0f)
        return;
    mPulseTimer -= dt;
    if (mPulseTimer > 0.0f && mPulseTimer < kPulseWindow)
    {
        // Zeroing the timer makes the pulse fire once; only the constructor arms it.
        mPulseTimer = 0.0f;
        if (IVisualTreatment *treatment = IVisualTreatment::Get())
            treatment->TriggerPulse(kPulseLength);
    }
}

void CDActionDrive::UpdateSlowMotion(float dt)
{
    float &amount = mCinematicMomementTimer;
    // The rise is four times as fast as the fall. With a length of 2 s and dt 0.05, the amount
    // gains 0.1 a frame but loses only 0.025.
    if (mCinematicMomementTimerInc)
        amount = std::min(amount + 4.0f * dt / kCinematicMomementSeconds, 1.0f);
    else if (amount > 0.0f)
        amount = std::max(amount - dt / kCinematicMomementSeconds, 0.0f);
    if (amount <= kSlowMotionEpsilon)
    {
        RestoreSimSpeed();
        return;
    }
    gCinematicMomementCamera = 1;
    // Maps amount 0 to full speed and 1 to a quarter: 0.5 gives 0.625. Speeds above 0.9 snap to 1,
    // so at amount 0.1 the 0.925 becomes normal speed and the tail of the fall no longer slows the
    // game.
    float speed = (1.0f - amount) * (1.0f - kSlowestSimSpeed) + kSlowestSimSpeed;
    if (speed > 0.9f)
        speed = 1.0f;
    if (mMover != nullptr && mMover->GetCamera() != nullptr)
    {
        mMover->GetCamera()->SetSimTimeMultiplier(speed);
        // Recorded only when the camera was really slowed, so RestoreSimSpeed does not overwrite a
        // multiplier this action has no hold on.
        mSlowedSim = speed < 1.0f;
    }
}

// The view's camera outlives the action (and the world): a slow motion still on when the action
// ends or resets, as when a photo finish leaves for the front end, would slow the next world's
// simulation for good.
void CDActionDrive::RestoreSimSpeed()
{
    if (!mSlowedSim)
        return;
    mSlowedSim = false;
    if (mMover != nullptr && mMover->GetCamera() != nullptr)
        mMover->GetCamera()->SetSimTimeMultiplier(1.0f);
}

void CDActionDrive::UpdateGameBreaker(float dt)
{
    // Full zoom is reached in a quarter of a second and let go over a whole one. The player must
    // not be null here; Update returns earlier in that case.
    if (mPlayer->InGameBreaker())
        mGameBreakerScale = std::min(mGameBreakerScale + 4.0f * dt, 1.0f);
    else
        mGameBreakerScale = std::max(mGameBreakerScale - dt, 0.0f);
    if (mGameBreakerScale > kSlowMotionEpsilon)
        gGameBreakerCamera = 1;
}

void CDActionDrive::UpdatePov()
{
    const PlayerSettings *settings = mPlayer->GetSettings();
    if (settings == nullptr || mMover == nullptr)
        return;
    const int pov = GetPOVTypeFromPlayerCamera(settings->CurCam);
    const IInput *input = mVehicle != nullptr ? PartOf<IInput>(mVehicle->GetSimable()) : nullptr;
    if (input == nullptr)
    {
        mMover->SetPovType(pov);
        return;
    }
    if (input->IsPullBackButtonPressed())
    {
        // Saved again on each held frame, so a setting changed while the button is down is the one
        // restored on release.
        gPullBackSavedPov = pov;
        mMover->SetPovType(POV_PURSUIT);
    }
    else if (gPullBackSavedPov != -1)
    {
        mMover->SetPovType(gPullBackSavedPov);
        // Back to -1, so the saved view is used for one update and the player's setting rules from
        // the next.
        gPullBackSavedPov = -1;
    }
    else
        mMover->SetPovType(pov);
}

void CDActionDrive::UpdateAnchor(float dt)
{
    ISimable *simable = mVehicle->GetSimable();
    mAnchor->SetDragRace(mVehicle->GetDriverStyle() == STYLE_DRAG);
    bMatrix4 m = *mTarget.GetMatrix();
    // The sideways offset is zeroed here, so a centre of gravity off the middle line does not push
    // the chase camera to one side.
    if (const ICollisionBody *body = PartOf<ICollisionBody>(simable))
        SetTranslation(m, CentreOfGravity(*body, true));

    mAnchor->SetSurface(SimSurface());
    mAnchor->SetTouchingGround(false);
    if (const ISuspension *suspension = PartOf<ISuspension>(simable))
    {
        const int onGround = suspension->GetNumWheelsOnGround();
        // The surface under the car is used only with every wheel down; with even one in the air
        // the default surface set above stays.
        if (onGround > 0 && static_cast<unsigned int>(onGround) == suspension->GetNumWheels())
            mAnchor->SetSurface(SimSurface(simable->GetWPos().GetSurface()));
        mAnchor->SetTouchingGround(onGround > 0);
    }
    if (const IEngine *engine = PartOf<IEngine>(simable))
    {
        mAnchor->SetNosEngaged(engine->IsNOSEngaged());
        mAnchor->SetOverRev(engine->GetRPM() > engine->GetMaxRPM() - kOverRevMargin);
    }
    const float speed = mVehicle->GetAbsoluteSpeed();
    // A slip of 0.25 or more gives full drift, and speed fades it in between 10 and 20. Slip 0.125
    // at speed 15 gives 0.5 * 0.5 = 0.25. Off the ground there is none.
    mAnchor->mDrift = mAnchor->IsTouchingGround() ? Clamp01(std::fabs(mVehicle->GetSlipAngle()) * 360.0f / 90.0f) *
                                                        Clamp01((speed - 10.0f) / 10.0f)
                                                  : 0.0f;
    if (const ITransmission *transmission = PartOf<ITransmission>(simable))
    {
        const int gear = transmission->GetGear();
        // The flag is up for one update per change, because the stored gear catches up straight
        // after.
        mAnchor->SetGearChanging(gear != mGear);
        mGear = gear;
    }
    // The timers never exceed the maximum, so these shares stay within 0 to 1: 1 s left of 2 s
    // gives 0.5.
    mAnchor->mCollisionDamping = mDampCollisionTime / mMaxCollisionTime;
    mAnchor->mGroundCollision = mGroundCollisionTime / mMaxCollisionTime;
    mAnchor->mObjectCollision = mObjectCollisionTime / mMaxCollisionTime;
    // The stronger of the two effects sets the zoom; they do not add up. At 0.5 and 0.2 it is 1 -
    // 0.4 * 0.5 = 0.8.
    mAnchor->SetZoom(1.0f - kMomentZoom * std::max(mGameBreakerScale, mCinematicMomementTimer));
    mAnchor->Update(dt, m, *mTarget.GetVelocity(), *mTarget.GetAcceleration());
}

void CDActionDrive::UpdateShakes(float dt)
{
    if (mViewID != EVIEW_PLAYER1 && mViewID != EVIEW_PLAYER2)
        return;
    const int shaker = mViewID - EVIEW_PLAYER1;
    MaybeCameraShake(shaker, &mAnchor->mAccel);
    // A still frame (dt 0) has no expansion rate to feel.
    if (mMover == nullptr || mMover->GetCamera() == nullptr || !(dt > 0.0f))
        return;
    const bVector3 &eye = *mMover->GetCamera()->GetPosition();
    for (IExplosion *explosion : IExplosion::GetList())
    {
        const bVector3 o = SimToWorldSpace(explosion->GetOrigin());
        bVector3 r(o.x - eye.x, o.y - eye.y, o.z - eye.z);
        const float e = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
        // The test for a distance above zero also guards the division by it below.
        if (!(e > 0.0f) || !(e < explosion->GetMaximumRadius() + kExplosionShakeMargin))
            continue;
        // Dividing by the distance leaves only the direction, and the minus sign turns it away
        // from the blast. An expansion speed of 10 with dt 0.05 gives a shake of 200, however far
        // off the eye is within range.
        const float scale = -explosion->GetExpansionSpeed() / dt / e;
        bVector3 shake(r.x * scale, r.y * scale, r.z * scale);
        MaybeCameraShake(shaker, &shake);
    }
}

void CDActionDrive::Update(float dt)
{
    mDampCollisionTime = std::max(mDampCollisionTime - dt, 0.0f);
    mGroundCollisionTime = std::max(mGroundCollisionTime - dt, 0.0f);
    mObjectCollisionTime = std::max(mObjectCollisionTime - dt, 0.0f);
    // Lowered every frame and raised again by the slow-motion and game-breaker steps, so they stay
    // down while the camera is frozen or has no player.
    gCinematicMomementCamera = 0;
    gGameBreakerCamera = 0;
    if (mPlayer == nullptr)
    {
        DropCar();
        return;
    }
    // Asked every frame, since the player's object can change; it must run before the steps that
    // use mVehicle.
    AquireCar();
    mAnchor->SetVehicleDestroyed(mVehicle != nullptr && mVehicle->IsDestroyed());
    if (IsFrozen())
        return;
    if (mVehicle != nullptr)
    {
        UpdateRoadBlock();
        UpdateButtons();
    }
    UpdatePulse(dt);
    // The slow-motion and game-breaker amounts must be settled before UpdateAnchor, which turns
    // them into this frame's zoom.
    UpdateSlowMotion(dt);
    UpdateGameBreaker(dt);
    UpdatePov();
    if (mTarget.IsLocked() && mVehicle != nullptr)
    {
        UpdateAnchor(dt);
        // Runs after UpdateAnchor so that the shake is fed this frame's acceleration.
        UpdateShakes(dt);
    }
}
