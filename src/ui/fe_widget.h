#pragma once
// Option widgets: game-side objects that bind one row of a package's objects (title, value
// string, arrows, backing, slider), place them, play their highlight scripts and react to pad
// messages. The concrete options derive from these and supply Act (the reaction) and Draw (the
// value text). A widget owns no UI object (they belong to the package); a widget menu chains its
// widgets through the list node and deletes them. Main thread only.
#include "base/blist.h"
#include "base/bvector.h"
#include "ui/fe_slider.h"

#include <cstdint>

struct FEObject;
struct FEImage;
struct FEString;

class FEWidget : public bTNode<FEWidget>
{
  public:
    explicit FEWidget(bool enabled) : bEnabled(enabled) {}
    virtual ~FEWidget() = default;
    FEWidget(const FEWidget &) = delete;
    FEWidget &operator=(const FEWidget &) = delete;

    // package: the owning screen's package name; message: the message's name hash.
    virtual void Act(const char *package, unsigned int message) = 0;
    virtual void CheckMouse(const char *package, float x, float y) = 0;
    virtual void Draw() = 0;
    virtual void Position() = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void Enable() { bEnabled = true; }
    virtual void Disable() { bEnabled = false; }
    virtual void SetFocus(const char *package) = 0;
    virtual void UnsetFocus() = 0;
    virtual void SetPos(bVector2 &v) { SetTopLeft(v); }
    virtual void SetPosX(float x) { SetTopLeftX(x); }
    virtual void SetPosY(float y) { SetTopLeftY(y); }

    void SetTopLeft(bVector2 &v) { vTopLeft = v; }
    void SetTopLeftX(float x) { vTopLeft.x = x; }
    void SetTopLeftY(float y) { vTopLeft.y = y; }
    const bVector2 &GetTopLeft() const { return vTopLeft; }
    const bVector2 &GetSize() const { return vSize; }
    float GetWidth() const { return vSize.x; }
    float GetHeight() const { return vSize.y; }
    void SetSize(const bVector2 &v) { vSize = v; }
    void SetWidth(float w) { vSize.x = w; }
    void SetHeight(float h) { vSize.y = h; }
    void SetBacking(FEObject *backing) { pBacking = backing; }
    FEObject *GetBacking() const { return pBacking; }
    void SetBackingOffset(const bVector2 &v) { vBackingOffset = v; }
    const bVector2 &GetBackingOffset() const { return vBackingOffset; }
    bool IsEnabled() const { return bEnabled; }
    bool IsHidden() const { return bHidden; }
    bool MovedLastUpdate() const { return bMovedLastUpdate; }

  protected:
    // The backing's top-left at the row's top-left less the backing offset.
    void PositionBacking();
    // Plays the script on the object, from its start; a null object is skipped.
    static void PlayScript(FEObject *object, unsigned int script);
    static void SetShown(FEObject *object, bool shown);

  public:
    bVector2 vTopLeft{0.0f, 0.0f};
    bVector2 vSize{0.0f, 0.0f};
    bVector2 vBackingOffset{-276.0f, -10.0f};
    FEObject *pBacking = nullptr;
    bool bEnabled;
    bool bHidden = false;
    bool bMovedLastUpdate = false;
};

class FEButtonWidget : public FEWidget
{
  public:
    using FEWidget::FEWidget;
    // A press on the title acts as BUTTON_PRESSED.
    void CheckMouse(const char *package, float x, float y) override;
    void Position() override;
    void Show() override;
    void Hide() override;
    void SetFocus(const char *package) override;
    void UnsetFocus() override;
    void SetPos(bVector2 &v) override;

    void SetTitleObject(FEString *title) { pTitle = title; }
    FEString *GetTitleObject() const { return pTitle; }
    void SetMaxTitleSize(const bVector2 &v) { vMaxTitleSize = v; }

    FEString *pTitle = nullptr;
    bVector2 vMaxTitleSize{0.0f, 0.0f};
};

class FEStatWidget : public FEWidget
{
  public:
    using FEWidget::FEWidget;
    void Act(const char *, unsigned int) override {}
    void CheckMouse(const char *, float, float) override {}
    void Position() override;
    void Show() override;
    void Hide() override;
    void SetFocus(const char *) override {}
    void UnsetFocus() override {}
    void SetPos(bVector2 &v) override;
    // The data column keeps its distance to the row's corner; the backing follows now, the other
    // objects at the next Position.
    void SetPosX(float x) override;
    void SetPosY(float y) override;

    void SetTitleObject(FEString *title) { pTitle = title; }
    FEString *GetTitleObject() const { return pTitle; }
    void SetDataObject(FEString *data) { pData = data; }
    FEString *GetDataObject() const { return pData; }
    void SetMaxTitleSize(const bVector2 &v) { vMaxTitleSize = v; }
    void SetMaxDataSize(const bVector2 &v) { vMaxDataSize = v; }
    void SetDataPos(const bVector2 &v) { vDataPos = v; }
    const bVector2 &GetDataPos() const { return vDataPos; }

  protected:
    void PositionTitle();
    void PositionData();
    void SetPosAxis(int axis, float value);

  public:
    FEString *pTitle = nullptr;
    FEString *pData = nullptr;
    bVector2 vMaxTitleSize{0.0f, 0.0f};
    bVector2 vMaxDataSize{0.0f, 0.0f};
    bVector2 vDataPos{0.0f, 0.0f};
};

class FEToggleWidget : public FEStatWidget
{
  public:
    using FEStatWidget::FEStatWidget;
    void Act(const char *package, unsigned int message) override = 0;
    void Position() override;
    void Show() override;
    void Hide() override;
    void Enable() override;
    void Disable() override;
    void SetFocus(const char *package) override;
    void UnsetFocus() override;
    virtual void BlinkArrows(unsigned int) {}

    // Plays the script on the title, the data string, both arrows and the backing.
    void SetScript(unsigned int hash);
    void SetLeftImage(FEImage *image) { pLeftImage = image; }
    void SetRightImage(FEImage *image) { pRightImage = image; }
    FEImage *GetLeftImage() const { return pLeftImage; }
    FEImage *GetRightImage() const { return pRightImage; }
    void SetEnableScript(unsigned int hash) { EnableScript = hash; }
    unsigned int GetEnableScript() const { return EnableScript; }
    unsigned int GetDisableScript() const { return DisableScript; }

  protected:
    void PositionArrows();

  public:
    FEImage *pLeftImage = nullptr;
    FEImage *pRightImage = nullptr;
    unsigned int EnableScript = 0x7AB5521A; // "UNHIGHLIGHT"
    unsigned int DisableScript = 0x36819D93; // "DISABLE"
};

class FESliderWidget : public FEToggleWidget
{
  public:
    using FEToggleWidget::FEToggleWidget;
    void Position() override;
    void Show() override;
    void Hide() override;
    void Enable() override { bEnabled = true; }
    void SetFocus(const char *package) override;
    void UnsetFocus() override;
    // The derived option's range and value (cSlider::Init on its slider).
    virtual void SetInitialValues() = 0;

    // cSlider::Update; bMovedLastUpdate says whether the value moved (the arrows blink then).
    void UpdateSlider(unsigned int message);
    void InitSliderObjects(const char *package, const char *name) { Slider.InitObjects(package, name); }
    void SetSliderValues(float min, float max, float increment, float value, float range)
    {
        Slider.InitValues(min, max, increment, value, range);
    }
    float GetValue() const { return Slider.GetValue(); }
    void SetValue(float v) { Slider.SetValue(v); }
    void Increment() { Slider.Increment(); }
    void Decrement() { Slider.Decrement(); }
    void DrawSlider() { Slider.Draw(); }
    void ToggleSlider(bool visible) { Slider.ToggleVisible(visible); }
    float GetVertOffset() const { return fVertOffset; }
    void SetVertOffset(float v) { fVertOffset = v; }

    cSlider Slider;
    float fVertOffset = 9.5f;
};

// A row that opens a text entry; the widget menu drives it.
class FEInputWidget : public FEStatWidget
{
  public:
    static constexpr int kTextSize = 156;
    using FEStatWidget::FEStatWidget;

    char InputText[kTextSize] = {};
    char Title[kTextSize] = {};
    unsigned int MaxInputLength = 0;
    unsigned int EditMode = 0;
};
