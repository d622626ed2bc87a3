#pragma once
// ShowcaseCameraMover: a still shot of the player's car from beside it, framed like a photograph:
// the eye sits mDist from an aim point just ahead of the car, at mLatAng around it and mUpAng
// above it, in the car's heading frame with world up, kept out of walls and the road. Making it
// and ResetState cut the camera. Does not own the anchor. Main thread only. Render (world)
// space, z up; angles in degrees.
#include "base/bvector.h"
#include "camera/camera_mover.h"

// Aim point offset in the car's heading frame, metres: 2 m ahead.
extern bVector3 gPhoto_CarPosBias;

class ShowcaseCameraMover : public CameraMover
{
  public:
    // flip: the car's right side instead of its left.
    ShowcaseCameraMover(int view, CameraAnchor *car, bool flip);

    void SetFromTweakables();
    // Builds mCameraMatrix; raises mUpAng to at least 3 degrees.
    void BuildPhotoCameraMatrix();
    void Update(float dt) override;
    void ResetState() override;

    CameraAnchor *pCar; // not owned
    float mLatAng;      // degrees from the car's forward axis toward its left
    float mUpAng;       // degrees of elevation, at least 3
    float mDist;        // metres from the aim point
    bVector3 mCarPosBias;
    float mFOV; // degrees
    float mFd;  // focal distance handed to the camera
    float mDOF; // depth of field handed to the camera
    bMatrix4 mCameraMatrix;

  private:
    void MarkCut();
};
