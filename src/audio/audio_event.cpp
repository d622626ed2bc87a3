/*
 * Answers two questions about the player views by walking from each view to its camera mover. A
 * view without a mover, camera or anchor is skipped, so views not in use do not affect the result.
 */
#include "audio/audio_event.h"

#include "base/bmath.h"
#include "camera/camera.h"
#include "camera/camera_anchor.h"
#include "camera/camera_mover.h"
#include "render/eview.h"

namespace Sound
{
namespace
{
// Within this squared distance a point is at the camera.
constexpr float kAtCamera = 5.0e-11f;
const int kPlayerViews[] = {EVIEW_PLAYER1, EVIEW_PLAYER2};
} // namespace

float DistanceToView(const bVector3 *position)
{
    // Also the upper limit of the result: a camera farther away than this does not replace it.
    float nearest = kNoListenerDistance;
    for (int id : kPlayerViews)
    {
        CameraMover *mover = eGetView(id)->GetCameraMover();
        Camera *camera = mover != nullptr ? mover->GetCamera() : nullptr;
        if (camera == nullptr)
            continue;
        const bVector3 *p = camera->GetPosition();
        const float dx = p->x - position->x, dy = p->y - position->y, dz = p->z - position->z;
        const float squared = dx * dx + dy * dy + dz * dz;
        // The threshold is on the square, so it amounts to about 0.000007 m; nearer points report
        // exactly 0 without a square root.
        const float d = squared <= kAtCamera ? 0.0f : bSqrt(squared);
        if (d < nearest)
            nearest = d;
    }
    return nearest;
}

bool IsPrimaryTarget(unsigned int worldId)
{
    for (int id : kPlayerViews)
    {
        CameraMover *mover = eGetView(id)->GetCameraMover();
        CameraAnchor *anchor = mover != nullptr ? mover->GetAnchor() : nullptr;
        if (anchor != nullptr && anchor->GetWorldID() == worldId)
            return true;
    }
    return false;
}
} // namespace Sound
