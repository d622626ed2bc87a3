/*
 * Chooses which camera action runs in a player's view and for how long a moment camera holds it.
 * Each update counts the moment timers down, lets timers, road blocks and cut scenes in turn
 * overwrite the desired mode, and creates a new action when the running one has another name.
 * Events from outside only set timers or the desired mode, or switch at once through SetAction.
 * Jumps are judged ahead of time: the car's flight is stepped over the road, and a high and long
 * enough result starts the tracking camera.
 */
#include "camera/camera_director.h"

#include "anim/anim_scene.h"
#include "audio/snd_camera.h"
#include "base/fastmem.h"
#include "camera/camera_axes.h"
#include "camera/camera_mover.h"
#include "camera/ice_manager.h"
#include "gameplay/gmessages.h"
#include "gameplay/inis.h"
#include "gameplay/iplayer.h"
#include "input/action_queue.h"
#include "main/game_flow.h"
#include "physics/icollision_body.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "sim/isimable.h"
#include "speech/sound_ai.h"
#include "speech/speech_observer.h"
#include "track/path_zone.h"
#include "track/track_path.h"
#include "ui/fe_manager.h"
#include "vehicle/isuspension.h"
#include "vehicle/performance_info.h"
#include "world/wcollision_mgr.h"
#include "world/world_pos.h"

#include <algorithm>
#include <cmath>

int gGameBreakerCamera = 0;

namespace
{
const char kDriveName[] = "CDActionDrive";
const char kTrackCarName[] = "CDActionTrackCar";
const char kTrackCopName[] = "CDActionTrackCop";
const char kIceName[] = "CDActionIce";

// Built at the first call and shared by the later ones.
const Attrib::StringKey &DriveKey()
{
    static const Attrib::StringKey key(kDriveName);
    return key;
}

// A missing action matches no name, so callers need no null check.
bool IsNamed(const CameraAI::Action *action, const char *name)
{
    return action != nullptr && action->GetName() == Attrib::StringKey(name);
}

// Moments go out at once, without waiting for handlers.
void DeliverMoment(unsigned int attribKey)
{
    const UMath::Vector4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
    MGamePlayMoment moment(zero, zero, zero, 0u, attribKey);
    moment.SetPort(UCrc32("MomentStrm"));
    moment.Deliver();
}

// A result that is not null also has a scene, which SelectCinematic relies on when it uses
// GetScene() directly.
INIS *PlayingCutScene()
{
    INIS *nis = INIS::Get();
    return nis != nullptr && nis->IsPlaying() && nis->GetScene() != nullptr ? nis : nullptr;
}
} // namespace

namespace CameraAI
{
// Being noexcept matters: the new expression then tests for null and skips the constructor instead
// of building on a null address.
void *Action::operator new(std::size_t size) noexcept
{
    return gFastMem.Alloc(static_cast<unsigned>(size), "CameraAI::Action");
}

// The virtual destructor makes size that of the derived action, so it matches the size given to
// Alloc.
void Action::operator delete(void *action, std::size_t size)
{
    gFastMem.Free(action, static_cast<unsigned>(size), "CameraAI::Action");
}

void *Director::operator new(std::size_t size) noexcept
{
    return gFastMem.Alloc(static_cast<unsigned>(size), "CameraAI::Director");
}

void Director::operator delete(void *director, std::size_t size)
{
    gFastMem.Free(director, static_cast<unsigned>(size), "CameraAI::Director");
}

// No action is created here. The desired mode is only a name until Reset, SetAction or an update
// builds it.
Director::Director(EVIEW_ID viewID)
    : Registry(this), mViewID(viewID), mDesiredMode(kDriveName), mAction(nullptr),
      mInputQ(1, ActionQueueConfig::kDebug, "CameraAI", false), mPrepareToEnableIce(false), mPursuitStartTime(0.0f),
      mJumpTime(0.0f), mIsCinematicMomement(false), mCinematicSlowdownSeconds(0.0f)
{
}

Director::~Director()
{
    ReleaseAction();
}

void Director::ReleaseAction()
{
    delete mAction;
    mAction = nullptr;
}

CameraMover *Director::GetMover()
{
    return mAction != nullptr ? mAction->GetMover() : nullptr;
}

bool Director::SwitchToDesired()
{
    if (mDesiredMode.IsEmpty())
        return false;
    // The new action is built while the old one still exists, and the old one is deleted only
    // after success. A failure leaves the view with its running camera, and the unchanged desired
    // mode makes the next SelectAction try again.
    Action *created = Action::CreateInstance(UCrc32(mDesiredMode.GetHash32()), this);
    if (created == nullptr)
        return false;
    delete mAction;
    mAction = created;
    SetNewSndCamAction(mDesiredMode, mViewID);
    return true;
}

void Director::SetAction(const Attrib::StringKey &name)
{
    mDesiredMode = name;
    if (mAction != nullptr)
    {
        // The running action's own wish beats the requested name.
        const Attrib::StringKey next = mAction->GetNext();
        if (!next.IsEmpty())
            mDesiredMode = next;
        if (mAction->GetName() == mDesiredMode)
            return;
    }
    SwitchToDesired();
}

void Director::Reset()
{
    mPursuitStartTime = 0.0f;
    mJumpTime = 0.0f;
    mIsCinematicMomement = false;
    mCinematicSlowdownSeconds = 0.0f;
    // The action may be kept if the driving camera already runs, so it is reset explicitly
    // afterwards, whether new or old.
    SetAction(DriveKey());
    if (mAction != nullptr)
        mAction->Reset();
}

void Director::TotaledStart()
{
    mDesiredMode = Attrib::StringKey(kTrackCarName);
    // Wrecks, road blocks and jumps share this timer. While it is above 0 MaybeDoJumpCam starts
    // nothing, and its end brings the driving camera back.
    mJumpTime = kMomentSeconds;
    SetAction(mDesiredMode);
}

void Director::JumpStart(float airTime)
{
    mJumpTime = airTime * kJumpCameraPerAirSecond;
}

void Director::EndJumping()
{
    // With a second or more left the jump camera plays on.
    if (mJumpTime < 1.0f)
        mJumpTime = -1.0f;
}

// Does nothing while a pursuit start is still playing. The 2.5 s begin with 0.5 s in which this
// timer asks for no change of camera, then the cop view is asked for during the last 2 s.
void Director::PursuitStart()
{
    if (mPursuitStartTime > 0.0f)
        return;
    DeliverMoment(kMomentPursuitStart);
    MMiscSound sound(1);
    sound.SetPort(UCrc32("Snd"));
    sound.Deliver();
    mPursuitStartTime = kPursuitMomentSeconds;
    // Update hands this to the driving action; the next successful switch in SelectAction clears
    // it.
    mCinematicSlowdownSeconds = kPursuitSlowdownSeconds;
}

void Director::EndPursuitStart()
{
    // Before the cop view has begun the moment plays on. The end mark is -1 because
    // SelectMomentTimers reacts to values below 0, while 0 means idle.
    if (mPursuitStartTime < kPursuitCopViewStart)
        mPursuitStartTime = -1.0f;
}

void Director::Update(float dt)
{
    // The two timers stop under different conditions: this one with the game flow's pause, the
    // pursuit one when the front end asks for the simulation to pause.
    if (!TheGameFlowManager.IsPaused() && mJumpTime > 0.0f)
        mJumpTime -= dt;
    if (!FEManager::Get()->ShouldPauseSimulation(true) && mPursuitStartTime > 0.0f)
        mPursuitStartTime -= dt;
    // Selection comes after the countdown, so a timer that ran out is seen in the same update, and
    // before the action's update, so a new action gets its first update at once.
    SelectAction();
    if (IsNamed(mAction, kDriveName))
        mAction->SetSpecial(mCinematicSlowdownSeconds);
    if (mAction != nullptr)
        mAction->Update(dt);
}

void Director::SelectMomentTimers()
{
    // Above 0 a moment runs, 0 is idle, below 0 it has just ended. With 0.01 s left and a step of
    // 0.016 s the timer reaches -0.006; it is set back to 0 here, so the return to driving is
    // asked for once.
    if (mJumpTime < 0.0f)
    {
        mJumpTime = 0.0f;
        mDesiredMode = DriveKey();
        // Set for the constructor of the driving action that takes over; SelectAction clears it
        // after the switch.
        mIsCinematicMomement = true;
    }
    if (mPursuitStartTime < 0.0f)
    {
        mPursuitStartTime = 0.0f;
        mDesiredMode = DriveKey();
        mIsCinematicMomement = true;
    }
    if (mPursuitStartTime > 0.0f && mPursuitStartTime < kPursuitCopViewStart)
        mDesiredMode = Attrib::StringKey(kTrackCopName);
}

void Director::SelectRoadBlockMoment()
{
    if (gGameBreakerCamera != 0)
        return;
    CameraMover *mover = eGetView(mViewID)->GetCameraMover();
    // Road blocks interrupt only the driving camera's mover, which supplies the anchor read below.
    if (mover == nullptr || mover->GetType() != CM_DRIVE_CUBIC)
        return;
    const CameraAnchor *anchor = mover->GetAnchor();
    if (anchor == nullptr || !AreMomentCamerasEnabled())
        return;
    const float speed = anchor->GetVelocityMagnitude();
    // Above 20 m/s the car may be in the air; between 10 and 20 m/s it must touch the ground. At
    // 15 m/s in mid-air nothing starts.
    const bool fast =
        speed > kRoadBlockMomentSpeed || (speed > kRoadBlockMomentGroundSpeed && anchor->IsTouchingGround());
    if (!fast || !anchor->IsCloseToRoadBlock())
        return;
    mDesiredMode = Attrib::StringKey(kTrackCarName);
    mJumpTime = kMomentSeconds;
    DeliverMoment(kMomentRoadBlock);
}

void Director::SelectCinematic()
{
    bool sceneControlsCamera = false;
    if (INIS *nis = PlayingCutScene())
    {
        // Taken from any playing scene, even one that leaves the camera alone.
        mIsCinematicMomement = nis->IsWorldMomement();
        sceneControlsCamera = nis->GetScene()->IsControllingCamera();
    }
    if (sceneControlsCamera || TheICEManager.IsGenericCameraPlaying())
    {
        mDesiredMode = Attrib::StringKey(kIceName);
        // Clearing both timers keeps a moment from ending, and asking for the driving camera,
        // during the scene.
        mPursuitStartTime = 0.0f;
        mJumpTime = 0.0f;
        return;
    }
    // Nothing holds the camera any more but the cinematic action still runs: go back to driving
    // and tell the scene and the gameplay listeners.
    if (IsNamed(mAction, kIceName))
    {
        TheICEManager.SetUseRealTime(false);
        mDesiredMode = DriveKey();
        if (INIS *nis = INIS::Get())
            nis->FireEventTag("ICEEnd");
        MICECameraFinished().Post(UCrc32("Gameplay"));
    }
}

void Director::SelectAction()
{
    if (!TheICEManager.IsEditorOn())
    {
        // The order is the priority: each step may overwrite the desired mode of the one before,
        // so a cut scene wins over a road block and that over the timers. With the editor on none
        // of them run.
        SelectMomentTimers();
        SelectRoadBlockMoment();
        SelectCinematic();
    }
    if (mAction != nullptr)
    {
        // Asked last, so the action's own choice of successor overrides the selection above.
        const Attrib::StringKey next = mAction->GetNext();
        if (!next.IsEmpty())
            mDesiredMode = next;
        if (mAction->GetName() == mDesiredMode)
            return;
    }
    // The new action's constructor reads the moment flag; cleared once it is built.
    if (SwitchToDesired())
    {
        mIsCinematicMomement = false;
        mCinematicSlowdownSeconds = 0.0f;
    }
}
} // namespace CameraAI

namespace
{
// Flight prediction needs these parts of a car.
struct FlyingCar
{
    IRigidBody *body = nullptr;
    ICollisionBody *collision = nullptr;
    ISuspension *suspension = nullptr;
    IVehicle *vehicle = nullptr;
};

// On true all four parts are there; on false car may be partly filled and must not be used.
bool GetFlyingCar(ISimable *simable, FlyingCar &car)
{
    if (simable == nullptr)
        return false;
    car.body = simable->GetRigidBody();
    return car.body != nullptr && simable->QueryInterface(&car.collision) && simable->QueryInterface(&car.suspension) &&
           simable->QueryInterface(&car.vehicle);
}

// The mean tyre contact point (simulation space); the weights stay 0.25 whatever the wheel count.
UMath::Vector3 MeanContactPoint(const FlyingCar &car)
{
    constexpr float kWheelWeight = 0.25f;
    const UMath::Vector3 &up = car.collision->GetUpVector();
    UMath::Vector3 c = {0.0f, 0.0f, 0.0f};
    for (unsigned int i = 0; i < car.suspension->GetNumWheels(); ++i)
    {
        // The contact point lies one radius below the hub along the car's own up: a hub at height
        // 1.0 with radius 0.35 on a level car gives 0.65.
        const UMath::Vector3 w = car.suspension->GetWheelCenterPos(i); // the hub
        const float r = car.suspension->GetWheelRadius(i);
        c.x += kWheelWeight * (w.x - up.x * r);
        c.y += kWheelWeight * (w.y - up.y * r);
        c.z += kWheelWeight * (w.z - up.z * r);
    }
    return c;
}

// A wall or a ramp face within half a second of travel: not a jump.
bool IsTakeOffBlocked(const UMath::Vector3 &c, const UMath::Vector3 &vel)
{
    constexpr float kLookAhead = 0.5f; // s
    // A straight line that leaves gravity out; at 20 m/s it reaches 10 m ahead.
    UMath::Vector4 segment[2] = {{c.x, c.y, c.z, 1.0f},
                                 {c.x + vel.x * kLookAhead, c.y + vel.y * kLookAhead, c.z + vel.z * kLookAhead, 1.0f}};
    WCollisionMgr mgr(0, 3);
    WCollisionMgr::WorldCollisionInfo info;
    mgr.CheckHitWorld(segment, info, WCollisionMgr::kHit_Barriers);
    return info.HitSomething();
}

// The road's height under p through the probe; false without a road face flat enough to land on.
bool LandingHeight(WWorldPos &probe, const UMath::Vector3 &p, float &height)
{
    // The y of the face normal: 0.5 is a slope of 60 degrees.
    constexpr float kMinRoadUp = 0.5f;
    UMath::Vector4 normal;
    // The probe is carried from step to step by the caller, so each update continues from the
    // place of the last one.
    probe.Update(p, normal, true, nullptr, true);
    if (!probe.OnValidFace() || normal.y < kMinRoadUp)
        return false;
    height = probe.HeightAtPoint(p);
    return true;
}
} // namespace

namespace CameraAI
{
// Steps a ballistic path from the mean tyre contact point and samples its clearance over the road
// until it lands or the horizon ends.
float AverageAir(ISimable *simable, float horizon, float *highest, float *airTime)
{
    FlyingCar car;
    if (!GetFlyingCar(simable, car))
        return 0.0f;
    const float s = car.body->GetSpeed();
    if (s < kJumpCameraMinSpeed)
        return 0.0f;
    // One step per 3 m of travel; a NaN or a count past the cap must not reach the int cast.
    constexpr float kMaxAirSteps = 1024.0f;
    // At 20 m/s and a 3 s horizon this is 60 / 3 = 20 steps of 0.15 s each.
    const float steps = s * horizon / 3.0f;
    if (!(steps >= 1.0f))
        return 0.0f;
    const int n = static_cast<int>(std::min(steps, kMaxAirSteps));

    const UMath::Vector3 c = MeanContactPoint(car);
    constexpr float kProbeRaise = 4.0f; // m
    // A local copy, so the larger tolerance and the updates below leave the car's own position
    // alone.
    WWorldPos probe = simable->GetWPos();
    probe.SetTolerance(kProbeRaise);
    UMath::Vector4 normal;
    probe.Update(c, normal, true, nullptr, true);
    // A contact point below the road counts as height 0, that is, as standing on it.
    const float a0 = std::max(c.y - probe.HeightAtPoint(c), 0.0f);

    const float dt = horizon / static_cast<float>(n);
    const float shift = a0 > 0.0f ? dt : 0.0f; // already airborne: the flight started a step ago
    const Attrib::Gen::chassis chassis(car.vehicle->GetVehicleAttributes().chassis(0));
    // Downforce adds to the fall: gravity of -9.8 with a downforce of 3000 N on 1500 kg gives
    // -11.8 m/s2. It is taken at the present speed and held for the whole flight.
    const float ay =
        car.collision->GetGravity() - Physics::Info::AerodynamicDownforce(chassis, s) / car.body->GetMass();
    const UMath::Vector3 &vel = car.body->GetLinearVelocity();
    // Returns before highest and airTime are written, so the caller should give them starting
    // values.
    if (IsTakeOffBlocked(c, vel))
        return 0.0f;

    // The height now is sample 0, which is why the loop starts at 1 and the sum is divided by k.
    float top = a0;
    float sum = a0;
    float t = shift;
    int k = 1;
    for (; k < n; ++k)
    {
        t = dt * static_cast<float>(k) + shift;
        const UMath::Vector3 p = {c.x + vel.x * t, c.y + vel.y * t + 0.5f * ay * t * t, c.z + vel.z * t};
        float road = 0.0f;
        if (!LandingHeight(probe, p, road))
            continue;
        const float clearance = p.y - road;
        // Landed: t stays at this step's time and becomes the air time. From the ground with 0.15
        // s steps, landing at k = 6 gives 0.9 s and a mean over samples 0 to 5. Without a landing
        // t is the last step's time.
        if (clearance <= 0.0f)
            break;
        top = std::max(top, clearance);
        sum += clearance;
    }
    if (highest != nullptr)
        *highest = top;
    if (airTime != nullptr)
        *airTime = t;
    return sum / static_cast<float>(k);
}

namespace
{
constexpr float kJumpMaxHeight = 20.1f;               // m, average and highest
constexpr float kJumpMaxAirTime = 3.1f;               // s
constexpr float kJumpMinAverage = 1.0f;               // m
constexpr float kJumpMinHighest[2] = {2.5f, 1.8f};    // m, outside / inside a jump-camera zone
constexpr float kJumpMinDistance[2] = {25.0f, 15.0f}; // m

bool IsDragCar(ISimable *simable)
{
    IVehicle *vehicle = nullptr;
    return simable->QueryInterface(&vehicle) && vehicle->GetDriverStyle() == STYLE_DRAG;
}

// The result, 0 or 1, is the index into the two-entry limits above.
int InJumpCameraZone(const UMath::Vector3 &simPosition)
{
    const bVector3 world = SimToWorldSpace(simPosition);
    const bVector2 point(world.x, world.y);
    return TheTrackPathManager.FindZone(&point, TRACK_PATH_ZONE_JUMP_CAM, nullptr) != nullptr ? 1 : 0;
}

// Does nothing when speech or its observer is absent.
void TellSpeechOfJump(float highest, float airTime)
{
    SoundAI *ai = SoundAI::Get();
    if (ai != nullptr && ai->mObserver != nullptr)
        ai->mObserver->NotifyAirborne(highest, airTime);
}
} // namespace

void MaybeDoJumpCam(ISimable *simable)
{
    if (simable == nullptr || TheICEManager.IsEditorOn() || !AreMomentCamerasEnabled() || INIS::Exists() ||
        IsDragCar(simable))
        return;
    Director *director = FindDirector(simable->GetWorldID());
    // A jump, road-block or wreck moment still running is not restarted, nor is the game-breaker
    // zoom disturbed.
    if (director == nullptr || director->GetJumpTime() > 0.0f || gGameBreakerCamera != 0)
        return;
    UMath::Vector3 velocity;
    simable->GetLinearVelocity(velocity);
    const float v = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z);
    if (v < kJumpCameraMinSpeed)
        return;
    const int zone = InJumpCameraZone(simable->GetPosition());
    float h = 0.0f;
    float t = 0.0f;
    const float a = AverageAir(simable, kJumpCameraHorizon, &h, &t);
    // Written as one negated test so that a NaN in the prediction also ends here. The upper limits
    // drop implausibly high or long flights.
    if (!(a < kJumpMaxHeight && h < kJumpMaxHeight && t < kJumpMaxAirTime && a > kJumpMinAverage))
        return;
    // t * v is the distance flown: 0.9 s at 30 m/s is 27 m, enough outside a zone, where a highest
    // point above 2.5 m is needed too.
    if (h > kJumpMinHighest[zone] && t * v > kJumpMinDistance[zone])
    {
        SetAction(director->GetViewID(), "CDActionTrackCar");
        // JumpStart scales by 4/3 again, so the camera holds between 1.33 and 5.33 s; a predicted
        // 0.9 s gives 1.8, then 2.4 s.
        director->JumpStart(std::clamp(2.0f * t, 1.0f, 4.0f));
        DeliverMoment(kMomentJump);
    }
    // Speech also hears of jumps that passed the general limits but were too low or short for the
    // camera.
    TellSpeechOfJump(h, t);
}
} // namespace CameraAI
