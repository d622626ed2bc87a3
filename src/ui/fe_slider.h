#pragma once
// A slider drawn with images its package already holds: a base, a fill bar that grows from the
// left (its texture cut, not stretched), a handle, two end caps and an optional value string.
// cSlider keeps the range and the value and moves the images; PAD_LEFT and PAD_RIGHT step the
// value. TwoStageSlider adds a preview bar for a proposed value, which the handle then marks.
// Neither owns its images. Main thread only.
#include "ui/fe_screen_hashes.h"

#include <cstdint>

struct FEImage;
struct FEString;

class cSlider
{
  public:
    cSlider() = default;
    virtual ~cSlider() = default;

    // Steps the value for PAD_LEFT / PAD_RIGHT, always redraws; true when the value moved.
    virtual bool Update(unsigned long message);
    virtual void Init(const char *package, const char *name, float min, float max, float increment, float value,
                      float range);
    // The images "BASE_name", "FILLBAR_name", "HANDLE_name", "LEFT_CAP_name", "RIGHT_CAP_name"
    // and the string "VALUE_name"; nothing for a null package or name.
    virtual void InitObjects(const char *package, const char *name);
    // The value is clamped to [min, max] (raised to min first, then lowered to max).
    virtual void InitValues(float min, float max, float increment, float value, float range);
    // Base, fill bar, value string and handle; the caps are left as they are.
    virtual void ToggleVisible(bool visible);
    virtual void Highlight();
    virtual void UnHighlight();
    // The top-left corners of the base and the fill bar; the rest follows at the next Draw.
    virtual void SetPos(float x, float y);
    virtual void Draw();

    // fPrevValue takes the current value, which becomes v clamped to the range.
    void SetValue(float v);
    void Increment() { SetValue(fCurValue + fIncrement); }
    void Decrement() { SetValue(fCurValue - fIncrement); }
    float GetMax() const { return fMaxValue; }
    float GetMin() const { return fMinValue; }
    float GetValue() const { return fCurValue; }
    float GetPrevValue() const { return fPrevValue; }
    float GetBaseWidth() const;
    float GetBaseHeight() const;

  protected:
    // A range of zero width becomes [0, 1]; returns the fill length of a value.
    float FillLength(float value);
    static void SetBar(FEImage *bar, float width);

  public:
    FEImage *pBase = nullptr;
    FEImage *pFillBar = nullptr;
    FEImage *pHandle = nullptr;
    FEImage *pLeftCap = nullptr;
    FEImage *pRightCap = nullptr;
    FEString *pValue = nullptr;
    float fMaxValue = 0.0f;
    float fMinValue = 0.0f;
    float fPrevValue = 0.0f;
    float fCurValue = 0.0f;
    float fDesiredValue = 0.0f;
    float fIncrement = 0.0f;
    float fRange = 0.0f; // the full bar's length in the fill bar's size units (and its right U)
    float fInnerOffset = 0.0f;
};

class TwoStageSlider : public cSlider
{
  public:
    using cSlider::Init;
    using cSlider::InitValues;
    void Init(const char *package, const char *name, float min, float max, float increment, float value,
              float preview, float range);
    // Also "PREVIEWBAR_name".
    void InitObjects(const char *package, const char *name) override;
    void InitValues(float min, float max, float increment, float value, float preview, float range);
    void ToggleVisible(bool visible) override;
    void Draw() override;

    float GetPreviewValue() const { return fPreviewValue; }
    void SetPreviewValue(float v);

    FEImage *pPreviewBar = nullptr;
    float fPreviewValue = 0.0f;
};
