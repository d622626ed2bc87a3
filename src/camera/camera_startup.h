#pragma once
// The cinematic camera manager, the camera director and the cameras as start-up and the frame
// loop call them.
// TODO: the camera work completes these; until then no camera exists and they do nothing.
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
