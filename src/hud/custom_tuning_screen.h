#pragma once
// The custom tuning screen of the pause menu ("Pause_Performance_Tuning.fng"): seven two-way
// sliders, one per tuning path, over one of the car's three stored tuning settings, which the
// triggers flip between. A path needs its part upgraded (aerodynamics a spoiler or body kit other
// than the car's stock one); a slider that cannot be tuned is greyed and does not move. The
// sliders edit a copy of the car's customisation record; accepting stores it and tunes the car,
// backing out with changes asks first. A help text for the current slider scrolls on request.
// Main thread only.
#include "profile/fe_customization_record.h"
#include "ui/fe_widget.h"
#include "ui/scroll_dir.h"
#include "ui/widget_menu.h"
#include "vehicle/tunings.h"

class CTextScroller;
class FEPlayerCarDB;
struct FECarRecord;

// One path's slider: the left bar grows leftwards from the neutral middle for values below it, the
// right bar rightwards for values above it; the value string shows 0.0 .. 10.0 (5.0 neutral).
class TuningSlider : public FEToggleWidget
{
  public:
    static constexpr float kBarLength = 82.0f;

    TuningSlider(Physics::Tunings::Path path, unsigned int title, unsigned int help, bool active);

    void SetSliderValues(float min, float max, float increment, float current);
    // The bars' objects: cSlider's objects of "LEFT_" + name and "RIGHT_" + name.
    void InitSliderObjects(const char *package, const char *name);
    void SetSliderGroup(const char *package, unsigned int hash);

    // PAD_LEFT / PAD_RIGHT step the value by the increment while the path can be tuned.
    void Act(const char *package, unsigned int message) override;
    void CheckMouse(const char *, float, float) override {}
    void Draw() override;
    // The rows keep the package's layout.
    void Position() override {}
    void SetFocus(const char *package) override;
    void UnsetFocus() override;

    // The number shown for the value: 10 x its place between Min and Max.
    float DisplayValue() const;
    float GetCurrent() const { return Current; }
    bool IsActive() const { return bActive; }
    Physics::Tunings::Path GetPath() const { return TuningPath; }
    unsigned int GetHelpBlurb() const { return HelpBlurb; }

    FEObject *pSliderGroup = nullptr;
    cSlider Negative;
    cSlider Positive;
    unsigned int Title;
    unsigned int HelpBlurb;
    float Min = 0.0f;
    float Max = 0.0f;
    float Current = 0.0f;
    float Increment = 0.0f;
    bool bActive;
    Physics::Tunings::Path TuningPath;

  private:
    void PlayStateScripts();
    void SetBarValues();
};

class CustomTuningScreen : public UIWidgetMenu
{
  public:
    static constexpr const char *kPackage = "Pause_Performance_Tuning.fng";
    static constexpr uint32_t kDialogYes = 0x775DBA97; // the confirm dialog's first button
    static constexpr uint32_t kShowHelp = 0x89D332A9;
    static constexpr uint32_t kHideHelp = 0x950AD1C2;

    explicit CustomTuningScreen(ScreenConstructorData *sd);
    ~CustomTuningScreen() override;

    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    void Setup() override;

    // The car the tunings apply to: the career's current car in career mode, else the quick race's
    // selected car; null without the front-end database or a record for it.
    static FECarRecord *CarInUse(FEPlayerCarDB *&stable);
    // False without the car's customisation record.
    static bool IsTuningAvailable(FEPlayerCarDB *stable, const FECarRecord *car, Physics::Tunings::Path path);
    // The labels of a path's name and help; turbo picks the induction labels of a turbocharged car.
    static unsigned int GetNameForPath(Physics::Tunings::Path path, bool turbo);
    static unsigned int GetHelpForPath(Physics::Tunings::Path path, bool active, bool turbo);
    // Whether the car's induction upgrade is a turbocharger (else a supercharger).
    static bool IsTurbo(const FECarRecord *car);

    void AddTuningSlider(FEPlayerCarDB *stable, FECarRecord *car, Physics::Tunings::Path path, bool turbo);
    void SetSlidersForType();
    void ScrollTypes(eScrollDir dir);
    void DrawSettingName(unsigned int type);
    void ShowHelpBlurb();
    void HideHelpBlurb();
    // The edited settings into the car's record, and the active one onto the player's car.
    void StoreSettings();
    bool SettingsDidNotChange() const;

    TuningSlider *CurrentSlider() const { return static_cast<TuningSlider *>(GetCurrentOption()); }

    CTextScroller *HelpTextScroller = nullptr;
    FEScrollBar *HelpScrollBar = nullptr;
    FECustomizationRecord *TuningRecord = nullptr;
    FECustomizationRecord TempTuningRecord;
    int CurrentTuningType = CTT_SETTING_1;
    bool HelpVisible = false;
    bool ExitWithStart = false;

  private:
    void Leave();
};
