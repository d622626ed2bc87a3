#include "camera/cinematic_moment_camera.h"

#include "render/eview.h"

int gCinematicMomementCamera = 0;

int FirstPlayerCameraMoverType()
{
    const eView *view = eGetView(EVIEW_PLAYER1);
    if (view->GetCameraMover() == nullptr)
        return 0;
    // TODO: the camera mover work gives each mover its own type; until then every mover drives.
    return kCameraMoverDriveCubic;
}

namespace CameraAI
{
// TODO: the camera director work resets every director here; until then there is none to reset.
void Reset() {}
} // namespace CameraAI
