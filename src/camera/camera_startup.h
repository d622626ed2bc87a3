#pragma once
// The cinematic camera manager, the camera director and the cameras as start-up and the frame
// loop call them.
#include "camera/camera.h"
#include "camera/ice_manager.h"

namespace CameraAI
{
void Update(float seconds);
}
