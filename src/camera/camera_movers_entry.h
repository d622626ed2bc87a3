#pragma once
// The camera movers' drawing into a view: the view's current mover draws, when it has one.
// TODO: the camera work completes the movers' own drawing; until then every mover draws nothing.
#include "render/eview.h"

inline void RenderCameraMovers(eView *view)
{
    if (CameraMover *mover = view->GetCameraMover())
        mover->Render(view);
}
