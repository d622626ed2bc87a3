#pragma once
// What the cameras tell the simulation: whether a cinematic moment camera runs, which kind of
// mover drives the first player's view, and the snap of every camera after a car reset.
// TODO: the camera director work completes these (it sets and clears gCinematicMomementCamera
// while a moment's slow motion runs, reads the head mover's own type, and resets every director);
// until then no moment camera runs, every mover counts as the driving camera and a reset snaps
// nothing. Main thread only.

// Not 0 while a cinematic moment camera runs.
extern int gCinematicMomementCamera;

// The mover type of the driving (chase) camera.
constexpr int kCameraMoverDriveCubic = 1;

// The type of the current (head) mover of the first player view; 0 when the view has none.
int FirstPlayerCameraMoverType();

namespace CameraAI
{
// Every camera snaps to its target (after a car reset).
void Reset();
} // namespace CameraAI
