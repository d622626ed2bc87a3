#pragma once
// The pixelated square over a character's face during a cut-scene. One object, owned by the
// player-1 view, keeps the square's screen position; the switch, the square's size and the world
// point to hide belong to the class, so the cut-scene events and the character animation set them
// before or without any object. Main thread only; allocates nothing.
#include "base/bvector.h"

class eView;

class FacePixelation
{
  public:
    explicit FacePixelation(eView *view);

    // Copies x, y and z into the class-wide point (render axes); its fourth float is kept.
    static void SetLocation(const bVector3 &pos);
    static const bVector3 &GetLocation() { return mWorldPos; }

    // While racing and switched on, projects the point through MyView into the screen position;
    // otherwise the last position stays.
    void Render();
    // Centre and size of the square, screen pixels of a 640 x 480 frame.
    void GetData(float *x, float *y, float *w, float *h) const;

    static void Enable() { mPixelationOn = 1; }
    static void Disable() { mPixelationOn = 0; }
    static void SetDimensions(float w, float h)
    {
        mWidth = w;
        mHeight = h;
    }
    static int IsEnabled() { return mPixelationOn; }

    eView *MyView;
    float mScreenX; // screen pixels
    float mScreenY;

    static int mPixelationOn;
    static float mWidth; // screen pixels, 16 until a cut-scene gives a size
    static float mHeight;
    static bVector3 mWorldPos;
};
