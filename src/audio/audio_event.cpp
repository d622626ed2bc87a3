#include "audio/audio_event.h"

#include "base/bmath.h"
#include "camera/camera.h"
#include "render/eview.h"

namespace Sound
{
// TODO: the game audio framework completes this (its listeners follow the sound cameras); until
// then the listeners are the cameras of the active player views.
float DistanceToView(const bVector3 *position)
{
    float nearest = kNoListenerDistance;
    for (int id : {static_cast<int>(EVIEW_PLAYER1), static_cast<int>(EVIEW_PLAYER2)})
    {
        eView *view = eGetView(id);
        if (view->Active == 0 || view->GetCamera() == nullptr)
            continue;
        const float d = bDistBetween(view->GetCamera()->GetPosition(), position);
        if (d < nearest)
            nearest = d;
    }
    return nearest;
}
} // namespace Sound
