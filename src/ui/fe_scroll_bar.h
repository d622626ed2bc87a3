#pragma once
// A scroll bar made of a package's objects, named prefix + "_Backing", "_Handle", "_Arrow_1",
// "_Arrow_2", "_Backing_End_1" and "_Backing_End_2"; any may be missing. Update hides the bar
// when everything fits, else sizes and places the handle along the backing and dims the arrow
// of an end reached. Owns nothing; usually a member of its screen. Main thread only.
#include "base/bvector.h"
#include "main/timer.h"

struct FEObject;

class FEScrollBar
{
  public:
    FEScrollBar() = default;
    FEScrollBar(const char *package, const char *prefix, bool vertical, bool resizeHandle, bool arrowsOnly);

    // visible rows of total, the 1-based position of the first shown; arrowIndex -1 means the
    // position.
    void Update(int visible, int total, int position, int arrowIndex);
    void SetPosResized(int visible, int total, int position);
    void SetGroupVisible(bool visible);
    void SetVisible(FEObject *object);
    void SetInvisible(FEObject *object);
    // 1 the first arrow, 2 the second; other values do nothing.
    void SetArrowVisibility(int which, bool visible);
    void SetArrow1Dim(bool dim);
    void SetArrow2Dim(bool dim);
    void SetArrow1Visibility(bool visible) { SetArrowVisibility(1, visible); }
    void SetArrow2Visibility(bool visible) { SetArrowVisibility(2, visible); }
    bool IsVisible() const { return bVisible; }

    bool bVertical = false;
    bool bResizeHandle = false;
    bool bHandleGrabbed = false;
    bool bArrowsOnly = false;
    bool bVisible = false;
    bVector2 vGrabbedPos{0.0f, 0.0f};
    bVector2 vCurPos{0.0f, 0.0f};
    bVector2 vGrabOffset{0.0f, 0.0f};
    bVector2 vBackingPos{0.0f, 0.0f};
    bVector2 vBackingSize{0.0f, 0.0f};
    bVector2 vHandleMinSize{0.0f, 0.0f};
    float fSegSize = 0.0f;
    Timer ScrollTime;
    FEObject *pBacking = nullptr;
    FEObject *pHandle = nullptr;
    FEObject *pFirstArrow = nullptr;
    FEObject *pSecondArrow = nullptr;
    FEObject *pFirstBackingEnd = nullptr;
    FEObject *pSecondBackingEnd = nullptr;
};
