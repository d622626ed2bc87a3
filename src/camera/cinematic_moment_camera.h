#pragma once
// What the cameras tell the simulation: whether a cinematic moment camera runs and which kind of
// mover drives the first player's view. The driving camera action sets gCinematicMomementCamera
// while a moment's slow motion runs and clears it otherwise. Main thread only.
#include "camera/camera_mover.h"

// Not 0 while a cinematic moment camera runs.
extern int gCinematicMomementCamera;

// The mover type of the driving (chase) camera.
constexpr int kCameraMoverDriveCubic = CM_DRIVE_CUBIC;

// The type of the current (head) mover of the first player view; 0 when the view has none.
int FirstPlayerCameraMoverType();
