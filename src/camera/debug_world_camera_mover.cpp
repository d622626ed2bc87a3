/*
 * Drives a camera from two class-wide points, the eye and the look point, which Update moves a
 * little each frame. Update first takes any one-shot placement request from the globals, then
 * JoyHandler drains the action queue into rates, and those rates times dt turn, climb, travel and
 * strafe the two points. The rates outlive the frame, so a held stick keeps moving the camera
 * without new actions. The finished pair becomes a look-at matrix that is handed to the camera
 * last.
 */
#include "camera/debug_world_camera_mover.h"

#include "base/bmath.h"
#include "base/bprintf.h"
#include "camera/camera.h"
#include "camera/camera_axes.h"
#include "gameplay/iplayer.h"
#include "input/action_id.h"
#include "input/action_queue.h"
#include "physics/irigidbody.h"
#include "render/render_maths.h"
#include "sim/isimable.h"
#include "world/wcollision_mgr.h"

namespace
{
// Flattens the low end for fine control: a stick at 0.6 gives 0.15, so MOVE_UP climbs at 1.5 m/s
// instead of 6.
const GraphData<float> fDebugCameraInputData[] = {
    {0.0f, 0.0f}, {0.3f, 0.03f}, {0.6f, 0.15f}, {0.9f, 0.4f}, {1.0f, 1.0f},
};
constexpr unsigned short kDebugCameraFov = 13020; // about 71.5 degrees
constexpr float kLookDistance = 20.0f;            // metres from the eye
constexpr float kJumpDistance = 10.0f;            // metres back from a jump point
constexpr float kDropHeight = 3.0f;               // metres above the ground
// Angles are 16-bit, 65536 to the turn: straight up is 16384 and straight down 49152, so both
// limits stop 10 units short.
constexpr int kPitchUpLimit = 16374;              // just short of straight up
constexpr int kPitchDownLimit = 49162;            // just short of straight down

static_assert(DEBUGACTION_MOVE_UP == 53 && DEBUGACTION_DROPCAR == 73, "the debug action ids");

// Turns a length into 16.16 fixed point for bFixATan: 1.5 becomes 98304. The result fits an int
// only while v is below 32768 in size.
int ToFixed(float v)
{
    return TruncateToInt(v * 65536.0f);
}

// Keeps the view within about 89.95 degrees of level.
int LimitPitch(int pitch)
{
    // Expects a pitch already masked to 0..65535, where 0 is level and values near 65535 look
    // slightly down. A pitch of 16000 raised by 600 gives 16600 and comes back as 16374; 49300
    // lowered by 200 gives 49100 and comes back as 49162. Looking exactly along the vertical would
    // leave the look-at matrix without a defined roll.
    if (pitch >= 16375 && pitch <= 32767)
        return kPitchUpLimit;
    if (pitch >= 32768 && pitch <= 49161)
        return kPitchDownLimit;
    return pitch;
}
} // namespace

// The count must match the number of points in the table above.
const tGraph<float> gDebugCameraInputGraph(fDebugCameraInputData, 5);
bVector3 JumpToPosition(0.0f, 0.0f, 0.0f);
int gDebugCameraSetEye = 0;
int gDebugCameraSetLook = 0;
UMath::Vector3 gDebugCameraTweakableEye = {0.0f, 0.0f, 0.0f};
UMath::Vector3 gDebugCameraTweakableLook = {0.0f, 0.0f, 0.0f};
float DebugCameraNearPlane = 0.5f;

// The constructor overwrites both with its arguments, so carrying on from the last position
// depends on the caller passing these values back in.
bVector3 DebugWorldCameraMover::Eye(20.0f, 20.0f, 100.0f);
bVector3 DebugWorldCameraMover::Look(0.0f, 0.0f, 0.0f);
float DebugWorldCameraMover::TurboSpeed = 3.06f;
float DebugWorldCameraMover::SuperTurboSpeed = 7.16f;
int DebugWorldCameraMover::TurboOn = 0;
int DebugWorldCameraMover::SuperTurboOn = 0;

DebugWorldCameraMover::DebugWorldCameraMover(int view, const bVector3 *eye, const bVector3 *look, JoystickPort port)
    : CameraMover(view, CM_DEBUG_WORLD), HeightInc(0.0f), ForwardInc(0.0f), ForwardAnalogInc(0.0f), StrafeInc(0.0f),
      TurnHInc(0), TurnVInc(0), RoadNetworkXInc(0.0f), RoadNetworkYInc(0.0f), JoyPort(port), PrevNearZ(0.0f),
      mActionQ(nullptr)
{
    // The turbo flags are class-wide, so a button still held when an earlier mover went away would
    // otherwise leave this one running fast.
    TurboOn = 0;
    SuperTurboOn = 0;
    Eye = *eye;
    Look = *look;
    if (pCamera != nullptr)
    {
        // Saved before it is replaced, because the destructor puts this value back.
        PrevNearZ = pCamera->GetNearZ();
        pCamera->SetNearZ(DebugCameraNearPlane);
    }
    mActionQ = new ActionQueue(JoyPort, ActionQueueConfig::kDebug, "DebugWorld", false);
}

DebugWorldCameraMover::~DebugWorldCameraMover()
{
    if (mActionQ == nullptr)
        return;
    if (pCamera != nullptr)
        pCamera->SetNearZ(PrevNearZ);
    delete mActionQ;
}

// Each rate holds the last value received for its direction pair, so movement stops only when an
// action with value 0 arrives.
void DebugWorldCameraMover::JoyHandler()
{
    if (mActionQ == nullptr)
        return;
    while (!mActionQ->IsEmpty())
    {
        const ActionRef action = mActionQ->GetAction();
        float v;
        // The curve maps 0 to 0 and 1 to 1, so a button reporting just those values passes through
        // unchanged.
        gDebugCameraInputGraph.GetValue(&v, action.Data());
        switch (action.ID())
        {
            case DEBUGACTION_MOVE_UP:
                HeightInc = 10.0f * v;
                break;
            case DEBUGACTION_MOVE_DOWN:
                HeightInc = -10.0f * v;
                break;
            case DEBUGACTION_MOVE_LEFT:
            case DEBUGACTION_MOVE_D_LEFT:
                StrafeInc = 20.0f * v;
                break;
            case DEBUGACTION_MOVE_RIGHT:
            case DEBUGACTION_MOVE_D_RIGHT:
                StrafeInc = -20.0f * v;
                break;
            case DEBUGACTION_MOVE_FORWARD:
                ForwardAnalogInc = 20.0f * v;
                break;
            case DEBUGACTION_MOVE_BACK:
                ForwardAnalogInc = -20.0f * v;
                break;
            // The digital pair runs opposite to the analog one, as mapped.
            case DEBUGACTION_MOVE_D_FORWARD:
                ForwardInc = -20.0f * v;
                break;
            case DEBUGACTION_MOVE_D_BACK:
                ForwardInc = 20.0f * v;
                break;
            case DEBUGACTION_LOOK_UP:
            case DEBUGACTION_LOOK_D_UP:
                // Full deflection is 20000 units a second, about 110 degrees, which still fits a
                // short.
                TurnVInc = static_cast<short>(TruncateToInt(-20000.0f * v));
                break;
            case DEBUGACTION_LOOK_DOWN:
            case DEBUGACTION_LOOK_D_DOWN:
                TurnVInc = static_cast<short>(TruncateToInt(20000.0f * v));
                break;
            case DEBUGACTION_LOOK_LEFT:
            case DEBUGACTION_LOOK_D_LEFT:
                TurnHInc = static_cast<short>(TruncateToInt(20000.0f * v));
                break;
            case DEBUGACTION_LOOK_RIGHT:
            case DEBUGACTION_LOOK_D_RIGHT:
                TurnHInc = static_cast<short>(TruncateToInt(-20000.0f * v));
                break;
            case DEBUGACTION_TURBO:
                TurboOn = v != 0.0f;
                break;
            case DEBUGACTION_SUPER_TURBO:
                SuperTurboOn = v != 0.0f;
                break;
            case DEBUGACTION_DROPCAR:
                DropCar();
                break;
            default:
                break;
        }
        // Popped after the switch for unknown actions too; otherwise one of them would stay at the
        // head and the loop would never end.
        mActionQ->PopAction();
    }
}

// Keeps the camera's horizontal position and replaces only the height, y being up in simulation
// space: ground at 12 m puts the car at 15 m. It runs while the queue is drained, so it uses the
// camera position from before this frame's movement.
void DebugWorldCameraMover::DropCar()
{
    if (pCamera == nullptr)
        return;
    IPlayer *player = IPlayer::First(PLAYER_LOCAL);
    ISimable *simable = player != nullptr ? player->GetSimable() : nullptr;
    if (simable == nullptr)
        return;
    UMath::Vector3 point = pCamera->GetPositionSimSpace();
    float height = 0.0f;
    WCollisionMgr collisions;
    // No ground under the camera: nowhere to drop the car.
    if (!collisions.GetWorldHeightAtPoint(point, height, nullptr))
        return;
    point.y = height + kDropHeight;
    IRigidBody *body = simable->GetRigidBody();
    if (body != nullptr)
        body->SetPosition(point);
}

float DebugWorldCameraMover::TurboFactor() const
{
    // Super turbo wins when both are held: 20 m/s becomes about 143 m/s. Turning is not scaled by
    // this factor.
    if (SuperTurboOn != 0)
        return SuperTurboSpeed;
    if (TurboOn != 0)
        return TurboSpeed;
    return 1.0f;
}

void DebugWorldCameraMover::Update(float dt)
{
    if (JumpToPosition.y != 0.0f)
    {
        JumpToPosition.z += 3.0f;
        // Taken before Eye and Look are overwritten, so the jump keeps the old viewing direction.
        // With Eye - Look at (0, -20, 0), a jump to (100, 50, 5) gives Look (100, 50, 8) and Eye
        // (100, 40, 8).
        bVector3 back = Eye - Look;
        bNormalize(&back, &back, kJumpDistance);
        Eye = JumpToPosition + back;
        Look = JumpToPosition;
        JumpToPosition = bVector3(0.0f, 0.0f, 0.0f);
        bRefreshTweaker();
    }
    // Handled after the jump, so an explicit eye or look point overrides it in the same frame.
    if (gDebugCameraSetEye != 0)
    {
        Eye = SimToWorldSpace(gDebugCameraTweakableEye);
        gDebugCameraSetEye = 0;
    }
    if (gDebugCameraSetLook != 0)
    {
        Look = SimToWorldSpace(gDebugCameraTweakableLook);
        gDebugCameraSetLook = 0;
    }
    JoyHandler();
    const float f = TurboFactor();

    const bVector3 d = Look - Eye;
    int yaw = bFixATan(ToFixed(d.x), ToFixed(d.y));
    // Climbing counts as well, because it moves only the eye and the look point must be rebuilt to
    // keep the pitch. With none of the three active, Look keeps whatever distance it was given.
    if (TurnHInc != 0 || TurnVInc != 0 || HeightInc != 0.0f)
    {
        // The mask wraps both ways: 65000 + 1000 gives 464, and 100 - 400 gives 65236.
        yaw = (yaw + TruncateToInt(static_cast<float>(TurnHInc) * dt)) & 0xFFFF;
        const float flat2 = d.x * d.x + d.y * d.y;
        const float flat = flat2 > 5e-11f ? bSqrt(flat2) : 0.0f;
        int pitch = bFixATan(ToFixed(flat), ToFixed(d.z));
        pitch = LimitPitch((pitch + TruncateToInt(static_cast<float>(TurnVInc) * dt)) & 0xFFFF);
        Eye.z += HeightInc * f * dt;
        float sy, cy, sp, cp;
        bSinCos(&sy, &cy, static_cast<unsigned short>(yaw));
        bSinCos(&sp, &cp, static_cast<unsigned short>(pitch));
        Look = Eye + bVector3(cp * cy, cp * sy, sp) * kLookDistance;
    }
    if (pCamera != nullptr)
    {
        // The direction comes from the camera, which has not yet received this frame's new aim.
        const bVector3 *dir = pCamera->GetDirection();
        if (ForwardInc != 0.0f)
        {
            // Level travel drops the vertical part without rescaling, so a view pitched 60 degrees
            // moves at half speed. It takes precedence over the analog rate, which follows the
            // full direction and can climb.
            const float s = ForwardInc * f * dt;
            const bVector3 w(dir->x * s, dir->y * s, 0.0f);
            Eye += w;
            Look += w;
        }
        else if (ForwardAnalogInc != 0.0f)
        {
            const bVector3 w = *dir * (ForwardAnalogInc * f * dt);
            Eye += w;
            Look += w;
        }
    }
    if (StrafeInc != 0.0f)
    {
        const float s = StrafeInc * f * dt;
        float sy, cy;
        // A quarter turn from the yaw points left, so a positive rate strafes left; the cast wraps
        // 60000 + 16384 to 10848.
        bSinCos(&sy, &cy, static_cast<unsigned short>(yaw + 16384));
        const bVector3 w(cy * s, sy * s, 0.0f);
        Eye += w;
        Look += w;
    }
    bVector3 up;
    ComputeBankedUpVector(&up, &Eye, &Look, 0);
    bMatrix4 m;
    eCreateLookAtMatrix(&m, Eye, Look, up);
    // Without a camera, Eye and Look have still been advanced.
    if (pCamera == nullptr)
        return;
    if (Camera::StopUpdating == 0)
        pCamera->SetFieldOfView(kDebugCameraFov);
    pCamera->SetCameraMatrix(m, dt);
}
