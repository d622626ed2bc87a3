#pragma once
// RearViewMirrorCameraMover: the rear-view mirror's camera. It follows the chase camera's anchor
// and looks back out of the car from a point 0.5 m above its centre, with a wide lens and short
// clip planes. Shown only while the first local profile has the rear-view mirror switched on.
// Does not own the anchor. Main thread only. Render (world) space, z up.
#include "base/bvector.h"
#include "camera/camera_mover.h"

// Eye offset in camera space from the car's centre, metres.
extern bVector3 RVMOffsetInCar;
// Mirror clip planes, metres.
extern float RVMnearz;
extern float RVMfarz;

class RearViewMirrorCameraMover : public CameraMover
{
  public:
    RearViewMirrorCameraMover(int view, CameraAnchor *car);

    // Nothing while the rear-view setting is off.
    void Update(float dt) override;
    CameraAnchor *GetAnchor() override { return pCar; }

    CameraAnchor *pCar; // not owned
};
