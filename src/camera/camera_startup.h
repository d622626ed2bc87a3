#pragma once
// The cinematic camera manager, the camera director and the cameras as start-up and the frame
// loop call them.
// TODO: the camera work completes these; until then the manager, the director and the cameras'
// per-frame update do nothing.
#include "camera/camera.h"

class ICEManager
{
  public:
    void Init();
};
extern ICEManager TheICEManager;

namespace CameraAI
{
void Update(float seconds);
}
