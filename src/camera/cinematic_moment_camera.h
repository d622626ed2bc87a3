#pragma once
// What the cameras tell the simulation: whether a cinematic moment camera runs and which kind of
// mover drives the first player's view.
// TODO: the camera director work completes gCinematicMomementCamera (it sets and clears it while
// a moment's slow motion runs); until then no moment camera runs. Main thread only.
#include "camera/camera_mover.h"

// Not 0 while a cinematic moment camera runs.
extern int gCinematicMomementCamera;

// The mover type of the driving (chase) camera.
constexpr int kCameraMoverDriveCubic = CM_DRIVE_CUBIC;

// The type of the current (head) mover of the first player view; 0 when the view has none.
int FirstPlayerCameraMoverType();
