/*
 * Runs the per-frame camera step and ties each mover's life to its view. UpdateCameraMovers
 * updates the head mover of each view, then serves the host link, then hands the player views'
 * camera motion to TheTrackStreamer. A mover joins its view's list through Enable, called by the
 * constructor, and leaves through Disable, called by the destructor. gHostLink carries the host
 * check and send time between frames, and DisablePrecullerCounter is kept balanced by constructor
 * and destructor.
 */
#include "camera/camera_mover.h"

#include "base/bmath.h"
#include "base/bprintf.h"
#include "base/fastmem.h"
#include "camera/camera.h"
#include "camera/camera_ai.h"
#include "camera/camera_axes.h"
#include "track/track_streamer.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gmanager.h"
#include "gameplay/inis.h"
#include "main/timer.h"
#include "render/eview.h"
#include "world/wcollider.h"

namespace
{
constexpr uint32_t kMoverColliderTypeMask = 28;
constexpr float kMoverFarZ = 12000.0f;
constexpr float kMoverNearZ = 0.5f;
constexpr int kHostSendFrames = 16; // real-time frames of 1/60 s between sends
const char *const kHostService = "MZ2Server";

// The camera host link: whether the host service was looked for since the last restart, whether
// it answered, and when the camera was last sent.
struct HostLink
{
    bool Checked = false;
    bool Exists = false;
    int LastSendFrame = 0;
};
HostLink gHostLink;

void UpdateHostLink()
{
    if (!gHostLink.Checked)
    {
        gHostLink.Checked = true;
        // With HostLinkEnabled false the service is not looked for at all. Either result is kept
        // until CameraMoverRestartRace clears Checked, so the lookup does not run each frame.
        gHostLink.Exists = Camera::HostLinkEnabled && bTaborDoesServerExist(kHostService);
    }
    Camera *camera = eGetView(EVIEW_PLAYER1)->pCamera;
    // The test is <=, so a send at frame 100 is followed by the next at frame 117 at the earliest.
    if (!gHostLink.Exists || camera == nullptr || RealTimeFrames - gHostLink.LastSendFrame <= kHostSendFrames)
        return;
    gHostLink.LastSendFrame = RealTimeFrames;
    camera->CommunicateWithMarzipo("VellCam");
}

bool StreamingPredictionPaused()
{
    if (GManager::Exists() && GManager::Get()->GetIsWarping())
        return true;
    return GRaceStatus::Exists() && GRaceStatus::Get()->mScriptWaitingForLoad;
}

void PredictFromView(int slot, CameraMover *mover)
{
    Camera *camera = mover->pCamera;
    bVector3 position = camera->CurrentKey.Position;
    bVector3 velocity = camera->VelocityKey.Position;
    bVector3 direction = camera->CurrentKey.Direction;
    if (bStreamingPositionFromICE && INIS::Exists())
    {
        // The cut-scene's opening camera: where it stands, with no horizontal motion.
        const UMath::Matrix4 &start = INIS::Get()->GetStartCameraLocation();
        position = SimToWorldSpace(start.v3);
        // Only the vertical parts still come from the player camera; position is replaced
        // completely, after conversion from simulation space.
        velocity = bVector3(0.0f, 0.0f, velocity.z);
        direction = bVector3(0.0f, 0.0f, direction.z);
    }
    TheTrackStreamer.PredictStreamingPosition(slot, &position, &velocity, &direction, mover->GetType() == CM_DRIVE_CUBIC);
}

void PredictStreamingPositions()
{
    // Returning before the clear leaves the streamer's last predictions in place while paused.
    if (StreamingPredictionPaused())
        return;
    const int views[MAX_STREAMING_POSITIONS] = {EVIEW_PLAYER1, EVIEW_PLAYER2};
    bool cleared = false;
    for (int slot = 0; slot < MAX_STREAMING_POSITIONS; ++slot)
    {
        eView *view = eGetView(views[slot]);
        CameraMover *mover = view->GetCameraMover();
        if (!view->Active || mover == nullptr || mover->pCamera == nullptr)
            continue;
        // Cleared once, just before the first usable view is written. Clearing per slot would wipe
        // slot 0 when slot 1 is written, and with no usable view the old positions stay.
        if (!cleared)
        {
            TheTrackStreamer.ClearStreamingPositions();
            cleared = true;
        }
        PredictFromView(slot, mover);
    }
}
} // namespace

bool DoesCameraTypeDisablePreculler(CameraMoverTypes type)
{
    return type == CM_DEBUG_WORLD || type == CM_TRACK_CAR;
}

void *CameraMover::operator new(std::size_t size) noexcept
{
    // Being noexcept, a null result makes the new expression skip the constructor and yield null,
    // so creators must allow for a null mover.
    return gFastMem.Alloc(static_cast<unsigned>(size), "CameraMover");
}

void CameraMover::operator delete(void *mover, std::size_t size)
{
    gFastMem.Free(mover, static_cast<unsigned>(size), "CameraMover");
}

CameraMover::CameraMover(int viewID, CameraMoverTypes type)
    : Type(type), ViewID(viewID), Enabled(0), pView(nullptr), pCamera(nullptr), RenderDash(0),
      mCollider(WCollider::Create(0, WCollider::kColliderShape_Sphere, kMoverColliderTypeMask, 0)),
      mWPos(WWorldPos::kDefaultTolerance), fAccumulatedClearance(0.0f), fAccumulatedAdjust(0.0f), fSavedAdjust(0.0f),
      vSavedForward(0.0f, 0.0f, 0.0f)
{
    // Counted before the view check, so a mover without a view also counts and matches the
    // decrement in the destructor.
    if (DoesCameraTypeDisablePreculler(type))
        ++DisablePrecullerCounter;
    // pView stays null and Enabled 0, which turns later Enable and Disable calls into no-ops.
    if (viewID < EVIEW_FIRST || viewID > EVIEW_LAST)
        return;
    pView = eGetView(viewID);
    pCamera = pView->pCamera;
    if (pCamera != nullptr)
    {
        pCamera->SetFarZ(kMoverFarZ);
        // Read before Enable, which writes RenderDash back to the camera; otherwise the camera
        // would get the initial 0.
        RenderDash = pCamera->RenderDash;
    }
    // Inside a constructor the virtual call runs this class's Enable, not a derived override; the
    // same holds for Disable in the destructor.
    Enable();
}

CameraMover::~CameraMover()
{
    WCollider::Destroy(mCollider);
    mCollider = nullptr;
    // Type must still be the value given at construction, or the counter no longer balances.
    if (DoesCameraTypeDisablePreculler(Type))
        --DisablePrecullerCounter;
    Disable();
}

void CameraMover::Enable()
{
    // A second Enable returns here, so the mover is not attached to the list twice.
    if (Enabled != 0 || pView == nullptr)
        return;
    Enabled = 1;
    if (pCamera != nullptr && Camera::StopUpdating == 0)
        pCamera->RenderDash = RenderDash;
    pView->AttachCameraMover(this);
    if (pCamera != nullptr)
        pCamera->SetNearZ(kMoverNearZ);
}

void CameraMover::Disable()
{
    if (Enabled == 0)
        return;
    Enabled = 0;
    // Saved so that the next Enable can restore the camera's value as this mover left it.
    if (pCamera != nullptr)
        RenderDash = pCamera->RenderDash;
    pView->UnattachCameraMover(this);
}

bVector3 *CameraMover::GetTarget()
{
    return pCamera ? pCamera->GetTarget() : nullptr;
}

bVector3 *CameraMover::GetPosition()
{
    return pCamera ? pCamera->GetPosition() : nullptr;
}

bVector3 *CameraMover::GetDirection()
{
    return pCamera ? pCamera->GetDirection() : nullptr;
}

float CameraMover::GetDistanceTo(const bVector3 *point)
{
    // Without a camera the result is 0, which a caller cannot tell from a camera standing exactly
    // at the point.
    return pCamera ? bDistBetween(pCamera->GetPosition(), point) : 0.0f;
}

void UpdateCameraMovers(float dt)
{
    for (int i = EVIEW_FIRST; i <= EVIEW_LAST; ++i)
        if (CameraMover *mover = eGetView(i)->GetCameraMover())
            mover->Update(dt);
    UpdateHostLink();
    PredictStreamingPositions();
}

void RenderCameraMovers(eView *view)
{
    if (CameraMover *mover = view->GetCameraMover())
        mover->Render(view);
}

void CameraMoverRestartRace()
{
    // Makes the next UpdateHostLink look for the service again; LastSendFrame is kept, so the send
    // spacing carries over the restart.
    gHostLink.Checked = false;
    CameraAI::Reset();
    const int views[] = {EVIEW_PLAYER1, EVIEW_PLAYER2, EVIEW_PLAYER1_RVM};
    for (int view : views)
        if (CameraMover *mover = eGetView(view)->GetCameraMover())
            mover->ResetState();
}
