#pragma once
// The face pixelation of a player view: the squares drawn over faces during cut-scenes.
// TODO: the face-pixelation work completes this (the face list, its screen squares and drawing);
// until then it only knows its view.
class eView;

class FacePixelation
{
  public:
    explicit FacePixelation(eView *view) : mView(view) {}
    eView *GetView() const { return mView; }

  private:
    eView *mView;
};
