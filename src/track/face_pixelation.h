#pragma once
// The face pixelation of a player view: the squares drawn over faces during cut-scenes.
// TODO: the face-pixelation work completes this (the face list, its screen squares and drawing);
// until then it only knows its view and the place a cut-scene's face is at.
#include "base/bvector.h"

class eView;

class FacePixelation
{
  public:
    explicit FacePixelation(eView *view) : mView(view) {}
    eView *GetView() const { return mView; }
    // The world position (render axes) the effect covers this frame.
    void SetLocation(const bVector3 &location) { mLocation = location; }
    const bVector3 &GetLocation() const { return mLocation; }

  private:
    eView *mView;
    bVector3 mLocation = bVector3(0.0f, 0.0f, 0.0f);
};
