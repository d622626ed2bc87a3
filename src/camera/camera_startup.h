#pragma once
// The cinematic camera manager, the camera director and the cameras as start-up and the frame
// loop call them.
// TODO: the camera work completes these; until then no camera exists and they do nothing.
#include "base/bvector.h"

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

// What the renderer reads of a camera: its current key.
// TODO: the camera work completes the key (matrix, clip distances, field of view, letterbox).
struct CameraParams
{
    bVector3 Position;  // render axes
    bVector3 Direction; // unit view direction
};

class Camera
{
  public:
    static void UpdateAll(float seconds);

    CameraParams CurrentKey = {};
};
