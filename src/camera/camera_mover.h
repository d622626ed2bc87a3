#pragma once
// A camera mover drives one view's camera and follows a car through its anchor. The renderer
// keeps each view's movers in its CameraMoverList (the head is the view's current mover) and
// derives the view mode from them; the simulation reads the first mover of each player view.
// TODO: the camera work completes this (the mover kinds, their per-frame update and drawing, the
// anchors' world references); until then a mover is a camera, an optional anchor and the point of
// view. Main thread only.
#include "base/blist.h"
#include "base/bvector.h"

class Camera;
class eView;

enum POV_TYPE
{
    POV_HOOD = 1, // the bonnet camera
};

struct POV
{
    int Type = 0; // a POV_TYPE
};

// What a mover knows of the car it follows (render axes).
class CameraAnchor
{
  public:
    bVector3 mGeomPos = bVector3(0.0f, 0.0f, 0.0f);
    bMatrix4 mGeomRot = {};
    unsigned int mWorldID = 0; // the followed vehicle, 0 for none
    POV mPOV;
};

class CameraMover : public bTNode<CameraMover>
{
  public:
    explicit CameraMover(Camera *camera = nullptr, CameraAnchor *anchor = nullptr, bool outside = true)
        : pCamera(camera), mAnchor(anchor), mOutside(outside)
    {
    }
    virtual ~CameraMover() = default;

    // The anchor of the followed car, or null.
    virtual CameraAnchor *GetAnchor() { return mAnchor; }
    // True for an outside chase camera, false for the bumper or hood camera.
    virtual bool OutsidePOV() const { return mOutside; }
    // True while the anchored car is still drawn from inside.
    virtual bool RenderCarPOV() const { return !mOutside && mAnchor && mAnchor->mPOV.Type == POV_HOOD; }
    unsigned int GetAnchorID() { return GetAnchor() ? GetAnchor()->mWorldID : 0; }
    // The mover's own drawing into the view it drives (debug shapes); the base mover draws nothing.
    virtual void Render(eView *) {}

    Camera *pCamera;

  private:
    CameraAnchor *mAnchor;
    bool mOutside;
};
