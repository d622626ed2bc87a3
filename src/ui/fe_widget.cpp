/*
 * Places the objects of an option row, shows or hides them, and plays scripts on them for focus
 * and enabling. Setting a position mostly stores coordinates, and Position then moves the objects;
 * stat rows also move their backing at once. Toggle rows add two arrows to the stat row, and
 * slider rows put a slider where the value string would be. Null objects are skipped, so a row may
 * go without a title, value, arrow or backing.
 */
#include "ui/fe_widget.h"

#include "ui/fe_joy_pad.h"
#include "ui/fe_object.h"
#include "ui/fe_screen_hashes.h"
#include "ui/fe_string.h"
#include "ui/feng.h"

void FEWidget::PositionBacking()
{
    // The offset is subtracted, so a negative one moves the backing right and down: with the
    // default (-276, -10) a row at (300, 100) has its backing at (576, 110).
    if (pBacking)
        FEngSetTopLeft(pBacking, vTopLeft.x - vBackingOffset.x, vTopLeft.y - vBackingOffset.y);
}

void FEWidget::PlayScript(FEObject *object, unsigned int script)
{
    if (object)
        FEngSetScript(object, script, true);
}

void FEWidget::SetShown(FEObject *object, bool shown)
{
    if (!object)
        return;
    if (shown)
        FEngSetVisible(object);
    else
        FEngSetInvisible(object);
}

// ---- button ----

namespace
{
// The title's centre on the row's line: its left end, its middle or its right end by its
// justification.
void PlaceTitle(FEString *title, const bVector2 &topLeft, const bVector2 &maxTitle)
{
    if (!title)
        return;
    // A row at y = 100 with a title height of 20 has its line at 110.
    const float cy = topLeft.y + maxTitle.y * 0.5f;
    float x = topLeft.x + maxTitle.x * 0.5f;
    if (title->IsHCentred())
        x = topLeft.x;
    else if (title->IsRightAligned())
        x = topLeft.x + maxTitle.x;
    FEngSetCenter(title, x, cy);
}
} // namespace

void FEButtonWidget::CheckMouse(const char *package, float x, float y)
{
    // Only the title is tested, not the backing, and bEnabled is not consulted here: an Act that
    // must ignore a disabled row has to check it.
    if (pTitle && FEngTestForIntersection(x, y, pTitle))
        Act(package, FE_MSG_BUTTON_PRESSED);
}

void FEButtonWidget::Position()
{
    PlaceTitle(pTitle, vTopLeft, vMaxTitleSize);
    PositionBacking();
}

void FEButtonWidget::Show()
{
    SetShown(pTitle, true);
    SetShown(pBacking, true);
}

void FEButtonWidget::Hide()
{
    SetShown(pTitle, false);
    SetShown(pBacking, false);
}

void FEButtonWidget::SetFocus(const char *package)
{
    // The package's current button is the title, named by its hash; a row without a title still
    // highlights its backing.
    if (pTitle)
        FEngSetCurrentButton(package, pTitle->NameHash);
    PlayScript(pTitle, FE_SCRIPT_HIGHLIGHT);
    PlayScript(pBacking, FE_SCRIPT_HIGHLIGHT);
}

void FEButtonWidget::UnsetFocus()
{
    PlayScript(pTitle, FE_SCRIPT_UNHIGHLIGHT);
    PlayScript(pBacking, FE_SCRIPT_UNHIGHLIGHT);
}

void FEButtonWidget::SetPos(bVector2 &v)
{
    // This only stores the corner; title and backing stay where they are until Position runs.
    SetPosX(v.x);
    SetPosY(v.y);
}

// ---- stat ----

void FEStatWidget::PositionTitle()
{
    PlaceTitle(pTitle, vTopLeft, vMaxTitleSize);
}

void FEStatWidget::PositionData()
{
    if (!pData)
        return;
    // The title's height is used, not the data's, so that value and title share one centre line.
    const float cy = vTopLeft.y + vMaxTitleSize.y * 0.5f;
    if (pData->IsHCentred())
        FEngSetCenter(pData, vDataPos.x + vMaxDataSize.x * 0.5f, cy);
    else if (pData->IsRightAligned())
    {
        // The string's position is its right end: it anchors at the data column's right end.
        float x = 0.0f, y = 0.0f;
        // The current x is read only to be handed back, so this centring changes the height alone;
        // the right end is set afterwards through the position, with y and z kept.
        FEngGetCenter(pData, x, y);
        FEngSetCenter(pData, x, cy);
        if (FEObjData *data = pData->GetObjData())
            pData->SetPosition(FEVector3(vDataPos.x + vMaxDataSize.x, data->Pos.y, data->Pos.z), false);
    }
    else
        FEngSetCenter(pData, vDataPos.x, cy);
}

void FEStatWidget::Position()
{
    PositionTitle();
    PositionData();
    PositionBacking();
}

void FEStatWidget::Show()
{
    SetShown(pTitle, true);
    SetShown(pData, true);
    SetShown(pBacking, true);
}

void FEStatWidget::Hide()
{
    SetShown(pTitle, false);
    SetShown(pData, false);
    SetShown(pBacking, false);
}

void FEStatWidget::SetPos(bVector2 &v)
{
    SetPosX(v.x);
    SetPosY(v.y);
}

void FEStatWidget::SetPosAxis(int axis, float value)
{
    // The data column must move first, while vTopLeft still holds the old corner: corner 100, data
    // 250 and value 120 give 250 - 100 + 120 = 270.
    vDataPos[axis] = value + (vDataPos[axis] - vTopLeft[axis]);
    vTopLeft[axis] = value;
    if (!pBacking)
        return;
    float x = 0.0f, y = 0.0f;
    // Both coordinates are read because only one is replaced; the backing keeps its place on the
    // other axis.
    FEngGetTopLeft(pBacking, x, y);
    if (axis == 0)
        x = value - vBackingOffset.x;
    else
        y = value - vBackingOffset.y;
    FEngSetTopLeft(pBacking, x, y);
}

void FEStatWidget::SetPosX(float x)
{
    SetPosAxis(0, x);
}

void FEStatWidget::SetPosY(float y)
{
    SetPosAxis(1, y);
}

// ---- toggle ----

void FEToggleWidget::PositionArrows()
{
    // The height starts from vDataPos.y, whereas title and value start from vTopLeft.y, so the
    // arrows follow the data column.
    const float y = vDataPos.y + vMaxTitleSize.y * 0.5f;
    if (pLeftImage)
        FEngSetCenter(pLeftImage, vDataPos.x, y);
    if (pRightImage)
        FEngSetCenter(pRightImage, vDataPos.x + vMaxDataSize.x, y);
}

void FEToggleWidget::Position()
{
    FEStatWidget::Position();
    PositionArrows();
}

void FEToggleWidget::Show()
{
    FEStatWidget::Show();
    SetShown(pLeftImage, true);
    SetShown(pRightImage, true);
}

void FEToggleWidget::Hide()
{
    FEStatWidget::Hide();
    SetShown(pLeftImage, false);
    SetShown(pRightImage, false);
}

void FEToggleWidget::SetScript(unsigned int hash)
{
    PlayScript(pTitle, hash);
    PlayScript(pData, hash);
    PlayScript(pLeftImage, hash);
    PlayScript(pRightImage, hash);
    PlayScript(pBacking, hash);
}

void FEToggleWidget::Enable()
{
    // DisableScript is only recorded here, for GetDisableScript; the script played is
    // EnableScript, which by default is the unhighlighted look, so enabling a row does not focus
    // it.
    DisableScript = FE_SCRIPT_NORMAL;
    bEnabled = true;
    SetScript(EnableScript);
}

void FEToggleWidget::Disable()
{
    DisableScript = FE_SCRIPT_GREY;
    bEnabled = false;
    SetScript(FE_SCRIPT_GREY);
}

void FEToggleWidget::SetFocus(const char *package)
{
    if (pTitle)
        FEngSetCurrentButton(package, pTitle->NameHash);
    SetScript(FE_SCRIPT_HIGHLIGHT);
}

void FEToggleWidget::UnsetFocus()
{
    SetScript(FE_SCRIPT_UNHIGHLIGHT);
}

// ---- slider ----

void FESliderWidget::Position()
{
    PositionTitle();
    // The slider is centred in the data column: column at 200, width 100 and slider width 60 give
    // x = 200 + 50 - 30 = 220.
    const float w = Slider.GetBaseWidth();
    Slider.SetPos(vDataPos.x + vMaxDataSize.x * 0.5f - w * 0.5f, vDataPos.y + fVertOffset);
    Slider.Draw();
    PositionArrows();
    PositionBacking();
}

// pData is left alone here and in Hide, since the slider stands in for the value string.
void FESliderWidget::Show()
{
    SetShown(pTitle, true);
    SetShown(pLeftImage, true);
    SetShown(pRightImage, true);
    Slider.ToggleVisible(true);
    SetShown(pBacking, true);
}

void FESliderWidget::Hide()
{
    SetShown(pTitle, false);
    SetShown(pLeftImage, false);
    SetShown(pRightImage, false);
    Slider.ToggleVisible(false);
    SetShown(pBacking, false);
}

void FESliderWidget::SetFocus(const char *package)
{
    if (pTitle)
        FEngSetCurrentButton(package, pTitle->NameHash);
    // Unlike a toggle row, the arrows get no script on a change of focus; BlinkArrows is their
    // only reaction here.
    PlayScript(pTitle, FE_SCRIPT_HIGHLIGHT);
    PlayScript(pBacking, FE_SCRIPT_HIGHLIGHT);
    Slider.Highlight();
}

void FESliderWidget::UnsetFocus()
{
    PlayScript(pTitle, FE_SCRIPT_UNHIGHLIGHT);
    PlayScript(pBacking, FE_SCRIPT_UNHIGHLIGHT);
    Slider.UnHighlight();
}

void FESliderWidget::UpdateSlider(unsigned int message)
{
    // The result is stored on each call, so MovedLastUpdate speaks of the latest message only, and
    // a message that leaves the value where it was blinks nothing.
    bMovedLastUpdate = Slider.Update(message);
    if (bMovedLastUpdate)
        BlinkArrows(message);
}
