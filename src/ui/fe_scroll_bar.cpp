/*
 * Drives a scroll bar built from separately named objects of a package. The constructor looks the
 * parts up and measures the backing once; later layout works from those stored numbers. Update
 * hides the bar when the whole list fits, otherwise shows it, sizes and places the handle, and
 * dims the arrow at an end of the list. Parts that were not found are skipped when showing, hiding
 * or dimming.
 */
#include "ui/fe_scroll_bar.h"

#include "ui/fe_hash.h"
#include "ui/fe_screen_hashes.h"
#include "ui/feng.h"

#include <algorithm>

namespace
{
FEObject *FindPart(const char *package, const char *prefix, const char *suffix)
{
    char name[32];
    // Prefix and suffix share 31 characters and a terminator; the longest suffix has 14, which
    // leaves 17 for the prefix.
    FEngSNPrintf(name, sizeof(name), "%s%s", prefix, suffix);
    return FEngFindObject(package, FEHashUpper(name));
}
} // namespace

FEScrollBar::FEScrollBar(const char *package, const char *prefix, bool vertical, bool resizeHandle, bool arrowsOnly)
    : bVertical(vertical), bResizeHandle(resizeHandle), bArrowsOnly(arrowsOnly)
{
    if (!prefix)
        return;
    pBacking = FindPart(package, prefix, "_Backing");
    pHandle = FindPart(package, prefix, "_Handle");
    pFirstArrow = FindPart(package, prefix, "_Arrow_1");
    pSecondArrow = FindPart(package, prefix, "_Arrow_2");
    pFirstBackingEnd = FindPart(package, prefix, "_Backing_End_1");
    pSecondBackingEnd = FindPart(package, prefix, "_Backing_End_2");
    FEngGetTopLeft(pBacking, vBackingPos.x, vBackingPos.y);
    FEngGetSize(pBacking, vBackingSize.x, vBackingSize.y);
    if (bResizeHandle)
    {
        const float t = bVertical ? vBackingSize.x : vBackingSize.y;
        vHandleMinSize = bVector2(t, t);
    }
    else
        FEngGetSize(pHandle, vHandleMinSize.x, vHandleMinSize.y);
}

void FEScrollBar::Update(int visible, int total, int position, int arrowIndex)
{
    // An arrowIndex of -1 lets the arrows follow the position.
    if (arrowIndex == -1)
        arrowIndex = position;
    // Returning here also keeps a total of 0 out of the division in SetPosResized.
    if (total <= visible || total == 0)
    {
        SetGroupVisible(false);
        return;
    }
    SetGroupVisible(true);
    SetPosResized(visible, total, position);
    // Comes after SetGroupVisible, whose SHOW script on both arrows would otherwise replace DIM.
    // Indices count from 1.
    if (arrowIndex == 1)
        SetArrow1Dim(true);
    else if (arrowIndex == total)
        SetArrow2Dim(true);
}

void FEScrollBar::SetPosResized(int visible, int total, int position)
{
    const int axis = bVertical ? 1 : 0;
    // With 5 of 20 entries visible and a backing of 200, the handle is 50 long.
    const float length = static_cast<float>(visible) / static_cast<float>(total) * vBackingSize[axis];
    if (pHandle)
    {
        float w = 0.0f, h = 0.0f;
        FEngGetSize(pHandle, w, h);
        if (axis == 1)
            FEngSetSize(pHandle, w, length);
        else
            FEngSetSize(pHandle, length, h);
    }
    // In that example a step is (200 - 50) / 15 = 10, so position 4 lies 30 along and position 16
    // ends flush at 150. The minimum of 1 keeps the divisor above zero.
    fSegSize = (vBackingSize[axis] - length) / static_cast<float>(std::max(total - visible, 1));
    vCurPos[axis] = vBackingPos[axis] + static_cast<float>(position - 1) * fSegSize;
    // A grabbed handle is resized but not moved, while fSegSize and vCurPos are already up to
    // date.
    if (bHandleGrabbed || !pHandle)
        return;
    float x = 0.0f, y = 0.0f;
    FEngGetTopLeft(pHandle, x, y);
    if (axis == 1)
        y = vCurPos.y;
    else
        x = vCurPos.x;
    FEngSetTopLeft(pHandle, x, y);
}

void FEScrollBar::SetGroupVisible(bool visible)
{
    bVisible = visible;
    if (visible)
    {
        for (FEObject *object : {pBacking, pHandle, pFirstArrow, pSecondArrow})
            SetVisible(object);
        return;
    }
    for (FEObject *object : {pBacking, pHandle, pFirstArrow, pSecondArrow, pFirstBackingEnd, pSecondBackingEnd})
        SetInvisible(object);
}

void FEScrollBar::SetVisible(FEObject *object)
{
    if (!object)
        return;
    FEngSetVisible(object);
    FEngSetScript(object, FE_SCRIPT_SHOW, true);
}

void FEScrollBar::SetInvisible(FEObject *object)
{
    if (!object)
        return;
    FEngSetInvisible(object);
    FEngSetScript(object, FE_SCRIPT_HIDE, true);
}

void FEScrollBar::SetArrowVisibility(int which, bool visible)
{
    // Numbers other than 1 and 2 select no arrow and do nothing.
    FEObject *arrow = which == 1 ? pFirstArrow : which == 2 ? pSecondArrow : nullptr;
    if (!arrow)
        return;
    if (visible)
        SetVisible(arrow);
    else
        SetInvisible(arrow);
}

void FEScrollBar::SetArrow1Dim(bool dim)
{
    if (pFirstArrow)
        FEngSetScript(pFirstArrow, dim ? FE_SCRIPT_DIM : FE_SCRIPT_NORMAL, true);
}

void FEScrollBar::SetArrow2Dim(bool dim)
{
    if (pSecondArrow)
        FEngSetScript(pSecondArrow, dim ? FE_SCRIPT_DIM : FE_SCRIPT_NORMAL, true);
}
