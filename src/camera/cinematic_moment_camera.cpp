/*
 * Holds the moment flag and reads the mover type of the first player's view.
 */
#include "camera/cinematic_moment_camera.h"

#include "render/eview.h"

int gCinematicMomementCamera = 0;

int FirstPlayerCameraMoverType()
{
    const eView *view = eGetView(EVIEW_PLAYER1);
    const CameraMover *mover = view->GetCameraMover();
    return mover ? static_cast<int>(mover->GetType()) : 0;
}
