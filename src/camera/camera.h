#pragma once
// A camera as the renderer reads and writes it: the current key (world-to-camera matrix, eye,
// view direction, clip distances, field of view, letterbox), the previous key and the velocity
// key. SetCameraMatrix turns the current key over and derives the eye and direction from the new
// matrix. Camera axes: x right, y down, z forward (the look-at matrices of the render maths).
// TODO: the camera work completes this (the camera's own update from its movers, the target
// distance and focal effects, the key's remaining fields); until then a camera is its keys and
// SetCameraMatrix. Main thread only.
#include "base/bvector.h"

struct CameraParams
{
    bMatrix4 Matrix;      // world to camera, row vectors
    bVector3 Position;    // the eye, render axes
    bVector3 Direction;   // unit view direction
    bVector3 Target;      // Position + Direction x TargetDistance
    float TargetDistance; // metres in front of the eye
    float FocalDistance;
    float NearZ;                // metres
    float FarZ;                 // metres
    unsigned short FieldOfView; // 65536 to a turn
    float LB_height;            // letterbox bar height, a fraction of the view's height
};

class Camera
{
  public:
    Camera();

    static void UpdateAll(float seconds);
    // Nothing while StopUpdating is set; otherwise the current key becomes the previous one and m
    // the current matrix, with the eye, direction, target and velocity derived from it.
    void SetCameraMatrix(const bMatrix4 &m, float elapsed);

    // Set while the cameras are frozen for debugging.
    static int StopUpdating;

    CameraParams CurrentKey;
    CameraParams PreviousKey;
    CameraParams VelocityKey; // its Position is the eye's velocity, metres a second
    int RenderDash = 0;
};
