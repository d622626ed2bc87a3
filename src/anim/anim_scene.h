#pragma once
// CAnimScene: a loaded cut-scene as the cameras see it.
// TODO: the animation scene work completes this (the scene's characters, props and cars, its
// clock, play status and camera tracks); until then a scene only tells whether its own camera
// track drives the view, as its loader sets it. Main thread only.

class CAnimScene
{
  public:
    bool IsControllingCamera() const { return mControllingCamera; }
    void SetControllingCamera(bool controlling) { mControllingCamera = controlling; }

  private:
    bool mControllingCamera = false;
};
