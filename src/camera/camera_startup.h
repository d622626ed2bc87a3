#pragma once
// The cinematic camera manager, the camera director and the cameras as start-up and the frame
// loop call them.
// TODO: the cinematic camera manager and the camera director complete these; until then the
// manager's start-up and the directors' per-frame update do nothing (Camera::UpdateAll is built).
#include "camera/camera.h"

class ICEManager
{
  public:
    void Init();
    // Binds the loaded camera tracks to the world; the world's start runs it.
    // TODO: the cinematic camera manager completes this; until then there is nothing to bind.
    void Resolve();
};
extern ICEManager TheICEManager;

namespace CameraAI
{
void Update(float seconds);
}
