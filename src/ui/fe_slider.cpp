/*
 * Keeps a numeric value inside a range and turns it into widths and positions of package images.
 * Init finds the images and stores the range; Update and SetValue then change the value, and Draw
 * reads it back to lay the images out. SetValue, SetPos and InitValues do not draw, so their
 * effect is complete only after the next Draw, which Update runs for whatever message it gets. The
 * two-stage variant reuses the lookup, range and fill code and adds a second, separately clamped
 * value.
 */
#include "ui/fe_slider.h"

#include "ui/fe_hash.h"
#include "ui/fe_object.h"
#include "ui/fe_string.h"
#include "ui/feng.h"

#include <algorithm>

namespace
{
float Clamp(float v, float min, float max)
{
    return std::min(std::max(v, min), max);
}

void SetShown(FEObject *object, bool visible)
{
    if (!object)
        return;
    if (visible)
        FEngSetVisible(object);
    else
        FEngSetInvisible(object);
}

void PlayScript(FEObject *object, uint32_t script)
{
    if (object)
        FEngSetScript(object, script, true);
}
} // namespace

bool cSlider::Update(unsigned long message)
{
    bool moved = false;
    if (message == FE_MSG_PAD_LEFT || message == FE_MSG_PAD_RIGHT)
    {
        const bool left = message == FE_MSG_PAD_LEFT;
        const float limit = left ? fMinValue : fMaxValue;
        const float old = fCurValue;
        fPrevValue = fCurValue;
        // Only the side being stepped towards is clamped. With a range of 0 to 10, a step of 3 and
        // a value of 9, PAD_RIGHT gives 10 and returns true; a second press starts and ends at the
        // limit and returns false.
        fCurValue = left ? std::max(fMinValue, fCurValue - fIncrement) : std::min(fMaxValue, fCurValue + fIncrement);
        moved = !(fCurValue == limit && old == limit);
    }
    // Virtual, so a TwoStageSlider stepped through this method lays out its preview bar too.
    Draw();
    return moved;
}

void cSlider::Init(const char *package, const char *name, float min, float max, float increment, float value,
                   float range)
{
    InitObjects(package, name);
    InitValues(min, max, increment, value, range);
}

void cSlider::InitObjects(const char *package, const char *name)
{
    if (!package || !name)
        return;
    pBase = FEngFindImage(package, FEngHashString("BASE_%s", name));
    pFillBar = FEngFindImage(package, FEngHashString("FILLBAR_%s", name));
    pHandle = FEngFindImage(package, FEngHashString("HANDLE_%s", name));
    pLeftCap = FEngFindImage(package, FEngHashString("LEFT_CAP_%s", name));
    pRightCap = FEngFindImage(package, FEngHashString("RIGHT_CAP_%s", name));
    pValue = FEngFindString(package, FEngHashString("VALUE_%s", name));
}

void cSlider::InitValues(float min, float max, float increment, float value, float range)
{
    fMinValue = min;
    fMaxValue = max;
    fIncrement = increment;
    fRange = range;
    // fPrevValue is not set here; it first takes a value from Update or SetValue.
    fCurValue = std::min(std::max(value, min), max);
    fDesiredValue = fCurValue;
}

void cSlider::ToggleVisible(bool visible)
{
    SetShown(pBase, visible);
    SetShown(pFillBar, visible);
    SetShown(pValue, visible);
    SetShown(pHandle, visible);
}

void cSlider::Highlight()
{
    // The casts give images and the string one pointer type, which the braced list needs.
    // PlayScript skips the null ones.
    for (FEObject *object : {static_cast<FEObject *>(pBase), static_cast<FEObject *>(pFillBar),
                             static_cast<FEObject *>(pValue), static_cast<FEObject *>(pHandle)})
        PlayScript(object, FE_SCRIPT_HIGHLIGHT);
}

void cSlider::UnHighlight()
{
    for (FEObject *object : {static_cast<FEObject *>(pBase), static_cast<FEObject *>(pFillBar),
                             static_cast<FEObject *>(pValue), static_cast<FEObject *>(pHandle)})
        PlayScript(object, FE_SCRIPT_UNHIGHLIGHT);
}

void cSlider::SetPos(float x, float y)
{
    FEngSetTopLeft(pBase, x, y);
    FEngSetTopLeft(pFillBar, x, y);
}

void cSlider::SetValue(float v)
{
    fPrevValue = fCurValue;
    fCurValue = Clamp(v, fMinValue, fMaxValue);
}

float cSlider::GetBaseWidth() const
{
    float w = 0.0f, h = 0.0f;
    FEngGetSize(pBase, w, h);
    return w;
}

float cSlider::GetBaseHeight() const
{
    float w = 0.0f, h = 0.0f;
    FEngGetSize(pBase, w, h);
    return h;
}

float cSlider::FillLength(float value)
{
    // An empty range is replaced in the members themselves, which avoids a division by zero below;
    // GetMin and GetMax report 0 and 1 from then on.
    if (fMaxValue - fMinValue == 0.0f)
    {
        fMinValue = 0.0f;
        fMaxValue = 1.0f;
    }
    // With fRange 200 and a range of 10 to 20, the value 15 gives 200 * 5 / 10 = 100.
    return fRange * (value - fMinValue) / (fMaxValue - fMinValue);
}

void cSlider::SetBar(FEImage *bar, float width)
{
    if (!bar)
        return;
    // Height and bottom V are read first so that they can be written back unchanged. The width
    // serves as both size and right U, so the two grow together and the texture keeps its scale.
    float w = 0.0f, h = 0.0f;
    FEngGetSize(bar, w, h);
    FEngSetSize(bar, width, h);
    float u = 0.0f, v = 0.0f;
    FEngGetBottomRightUV(bar, u, v);
    FEngSetBottomRightUV(bar, width, v);
}

void cSlider::Draw()
{
    const float w = FillLength(fCurValue);
    SetBar(pFillBar, w);
    float x = 0.0f, y = 0.0f;
    FEngGetTopLeft(pBase, x, y);
    // The offsets are relative to the base's corner. For a base at (100, 50) and w = 80, the fill
    // bar goes to (102, 38), the left cap to (98.5, 38) and the right cap to (173, 38).
    FEngSetTopLeft(pFillBar, x + 2.0f, y - 12.0f);
    FEngSetTopLeft(pLeftCap, x - 1.5f, y - 12.0f);
    FEngSetTopLeft(pRightCap, x + w - 7.0f, y - 12.0f);
    // The cast drops the fraction, so 7.9 is shown as 7.
    if (pValue)
        FEPrintf(pValue, "%d", static_cast<int>(fCurValue));
}

void TwoStageSlider::Init(const char *package, const char *name, float min, float max, float increment, float value,
                          float preview, float range)
{
    InitObjects(package, name);
    InitValues(min, max, increment, value, preview, range);
}

void TwoStageSlider::InitObjects(const char *package, const char *name)
{
    cSlider::InitObjects(package, name);
    if (package && name)
        pPreviewBar = FEngFindImage(package, FEngHashString("PREVIEWBAR_%s", name));
}

void TwoStageSlider::InitValues(float min, float max, float increment, float value, float preview, float range)
{
    cSlider::InitValues(min, max, increment, value, range);
    fPreviewValue = std::min(std::max(preview, min), max);
}

void TwoStageSlider::SetPreviewValue(float v)
{
    fPreviewValue = Clamp(v, fMinValue, fMaxValue);
}

void TwoStageSlider::ToggleVisible(bool visible)
{
    cSlider::ToggleVisible(visible);
    SetShown(pPreviewBar, visible);
}

void TwoStageSlider::Draw()
{
    // FillLength has to run before the next line: it may replace an empty range, and p divides by
    // that range.
    const float w = FillLength(fCurValue);
    const float p = (fPreviewValue - fMinValue) / (fMaxValue - fMinValue);
    SetBar(pFillBar, w);
    float x = 0.0f, y = 0.0f;
    FEngGetTopLeft(pBase, x, y);
    FEngSetTopLeft(pFillBar, x, y);
    // The handle follows the preview, not the current value: with fRange 200, a range of 0 to 10
    // and a preview of 7, it stands 140 right of the base's left edge.
    FEngSetTopLeft(pHandle, x + fRange * p, y);
    if (pValue)
        FEPrintf(pValue, "%d", static_cast<int>(fCurValue));
    if (pPreviewBar)
    {
        SetBar(pPreviewBar, fRange * p);
        FEngSetTopLeft(pPreviewBar, x, y);
    }
}
