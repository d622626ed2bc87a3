/*
 * Provides two debug camera actions, built through their registered Construct functions.
 * CDActionDebug starts a free camera where the running action's camera stands and runs until its
 * button is pressed. CDActionDebugWatchCar follows a vehicle picked by the globals mToggleCar and
 * mToggleCarList, feeding its motion into an anchor each frame. Both own their mover and report
 * their position and velocity in simulation space as the traffic basis.
 */
#include "camera/cd_action_debug.h"

#include "base/bmath.h"
#include "base/conversion_util.h"
#include "base/string_hash.h"
#include "camera/camera.h"
#include "camera/camera_anchor.h"
#include "camera/camera_axes.h"
#include "camera/camera_mover.h"
#include "camera/cd_action_ice.h"
#include "camera/cubic_camera_mover.h"
#include "camera/debug_world_camera_mover.h"
#include "physics/ivehicle.h"
#include "sim/isimable.h"

int CameraDebugWatchCar = 0;
int mToggleCar = 0;
int mToggleCarList = 0;

namespace
{
CameraAI::Action::Prototype _CDActionDebug("CDActionDebug", &CDActionDebug::Construct);
CameraAI::Action::Prototype _CDActionDebugWatchCar("CDActionDebugWatchCar", &CDActionDebugWatchCar::Construct);

constexpr float kDebugLookAhead = 20.0f; // units along the previous camera's view
constexpr unsigned int kWatchInterfaces = 1; // IDebugWatchCar

void ToSimSpace(const bMatrix4 &placement, const bVector3 &velocity, UMath::Matrix4 &basis, UMath::Vector3 &out)
{
    // The cast reinterprets the matrix in place, so it relies on bMatrix4 and UMath::Matrix4
    // sharing one layout.
    const UMath::Matrix4 &render = reinterpret_cast<const UMath::Matrix4 &>(placement);
    ConversionUtil::RightToLeftMatrix4(render, basis);
    out = WorldToSimSpace(velocity);
}
} // namespace

CameraAI::Action *CDActionDebug::Construct(CameraAI::Director *director)
{
    return new CDActionDebug(director);
}

CDActionDebug::CDActionDebug(CameraAI::Director *director)
    : CameraAI::Action(0), ITrafficCenter(), mActionQ(1, ActionQueueConfig::kDebug, "CDActionDebug", false),
      mMover(nullptr), mPrev(), mDone(false)
{
    bVector3 eye(0.0f, 0.0f, 1.0f);
    bVector3 look(0.0f, 0.0f, 1.0f);
    if (CameraAI::Action *running = director->GetAction())
    {
        mPrev = running->GetName();
        CameraMover *mover = running->GetMover();
        if (mover != nullptr && mover->GetCamera() != nullptr)
        {
            eye = *mover->GetCamera()->GetPosition();
            // The look point sits 20 units ahead: an eye at (1, 2, 3) facing (1, 0, 0) looks at
            // (21, 2, 3).
            look = eye + *mover->GetCamera()->GetDirection() * kDebugLookAhead;
        }
    }
    mMover = new DebugWorldCameraMover(director->GetViewID(), &eye, &look, JOYSTICK_PORT2);
}

CDActionDebug::~CDActionDebug()
{
    delete mMover;
}

Attrib::StringKey CDActionDebug::GetName() const
{
    return Attrib::StringKey("CDActionDebug");
}

void CDActionDebug::Update(float)
{
    // With authoring on, the same button belongs to the cinematic action.
    while (!mActionQ.IsEmpty())
    {
        if (mActionQ.GetAction().ID() == CAMERAACTION_DEBUG && Tweak_EnableICEAuthoring == 0)
            mDone = true;
        // Pops ignored actions as well. Otherwise the loop would not end, and a press made while
        // authoring is on could not be discarded.
        mActionQ.PopAction();
    }
}

bool CDActionDebug::GetTrafficBasis(UMath::Matrix4 &basis, UMath::Vector3 &velocity)
{
    Camera *camera = mMover != nullptr ? mMover->GetCamera() : nullptr;
    // The mover is null if its allocation failed, and its camera is null if it has no view. Both
    // cases report an identity basis at rest and still return true.
    if (camera == nullptr)
    {
        basis = UMath::Matrix4::kIdentity;
        velocity = UMath::Vector3{0.0f, 0.0f, 0.0f};
        return true;
    }
    bMatrix4 placement;
    // Inverting the camera matrix gives the camera's placement in the world, the same kind of
    // matrix a watched car supplies.
    bInvertMatrix(&placement, camera->GetCameraMatrix());
    ToSimSpace(placement, *camera->GetVelocityPosition(), basis, velocity);
    return true;
}

CameraAI::Action *CDActionDebugWatchCar::Construct(CameraAI::Director *director)
{
    CameraAI::Action *running = director->GetAction();
    // The constructor reads the previous action's name without a null test, so nothing is built
    // when no action is running.
    return running != nullptr ? new CDActionDebugWatchCar(director, running) : nullptr;
}

CDActionDebugWatchCar::CDActionDebugWatchCar(CameraAI::Director *director, CameraAI::Action *previous)
    : CameraAI::Action(kWatchInterfaces), IDebugWatchCar(this), ITrafficCenter(), mMover(nullptr), mAnchor(nullptr),
      mTarget(0), mPrev(previous->GetName()), mhSimable(nullptr)
{
    // Created before the mover, which is given the pointer; the destructor deletes them in the
    // opposite order.
    mAnchor = new CameraAnchor(0);
    mMover = new CubicCameraMover(director->GetViewID(), mAnchor, POV_OUTSIDE_FAR, false, false, false, true);
}

CDActionDebugWatchCar::~CDActionDebugWatchCar()
{
    ReleaseTarget();
    delete mMover;
    delete mAnchor;
}

Attrib::StringKey CDActionDebugWatchCar::GetName() const
{
    return Attrib::StringKey("CDActionDebugWatchCar");
}

void CDActionDebugWatchCar::ReleaseTarget()
{
    if (!mTarget.IsLocked())
        return;
    mhSimable = nullptr;
    mTarget.Set(0);
}

void CDActionDebugWatchCar::AquireTarget()
{
    // A handle is kept and looked up each time, because a stored pointer would dangle once the
    // vehicle is gone.
    if (mhSimable != nullptr && ISimable::FindInstance(mhSimable) == nullptr)
    {
        // The watched car left the world.
        ReleaseTarget();
        // ReleaseTarget returns early when the target is not locked and then leaves the handle
        // set, so it is cleared here too.
        mhSimable = nullptr;
    }
    // An out-of-range choice, like an empty list below, keeps the current target.
    if (mToggleCar < 0 || mToggleCarList < 0 || mToggleCarList >= VEHICLE_MAX)
        return;
    const eVehicleList list = static_cast<eVehicleList>(mToggleCarList);
    const unsigned int n = IVehicle::Count(list);
    if (n == 0)
        return;
    // The index wraps: mToggleCar 7 picks entry 1 of 3 vehicles but entry 3 of 4, so the watched
    // car can change when the list grows or shrinks.
    IVehicle *v = IVehicle::GetList(list)[static_cast<unsigned int>(mToggleCar) % n];
    ISimable *simable = v->GetSimable();
    // An unchanged handle stops here, so the model and target are not set again each frame. World
    // id 0 is refused because it is the value that clears the target.
    if (simable == nullptr || simable->GetInstanceHandle() == mhSimable || simable->GetWorldID() == 0)
        return;
    ReleaseTarget();
    const char *name = v->GetVehicleName();
    mAnchor->SetModel(static_cast<int>(bStringHash(name != nullptr ? name : "")));
    mTarget.Set(simable->GetWorldID());
    // Stored last, since ReleaseTarget above resets the handle.
    mhSimable = simable->GetInstanceHandle();
}

void CDActionDebugWatchCar::Update(float dt)
{
    AquireTarget();
    // Without a lock the anchor keeps its last state. The mover is not stepped here;
    // UpdateCameraMovers does that while it heads its view's list.
    if (!mTarget.IsLocked())
        return;
    mAnchor->mWorldID = mTarget.GetWorldID();
    mAnchor->Update(dt, *mTarget.GetMatrix(), *mTarget.GetVelocity(), *mTarget.GetAcceleration());
}

bool CDActionDebugWatchCar::GetTrafficBasis(UMath::Matrix4 &basis, UMath::Vector3 &velocity)
{
    // Unlike the free camera, this action reports no basis when it has nothing to follow, and
    // leaves both outputs untouched.
    if (!mTarget.IsLocked())
        return false;
    ToSimSpace(*mTarget.GetMatrix(), *mTarget.GetVelocity(), basis, velocity);
    return true;
}

ISimable *CDActionDebugWatchCar::GetSimable()
{
    // Null once the vehicle has left the world, even before the next AquireTarget drops the
    // handle.
    return mhSimable != nullptr ? ISimable::FindInstance(mhSimable) : nullptr;
}
