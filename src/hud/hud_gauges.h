/*
 * Declares one class per driving gauge, each joining HudElement, which receives the package name
 * and a mask, with an interface through which values are fed in. The members are the latest
 * inputs, pointers to objects found in the package, and the little history a gauge needs, such as
 * the previous gear or whether the needle is inverted. The gauges that redraw after a change start
 * with their flag set, so the first Update places them even if no setter has been called.
 */
#pragma once
// The driving gauges of a HUD: the digital speedometer, the dial tachometer and its drag form,
// the drag HUD's shift-quality updater, the turbo dial, the nitrous gauge, the speed-breaker meter
// and the drag engine's temperature gauge. Setters store; Update (once a frame while switched on)
// turns the values into digits, needle angles (degrees), bar rotations, colours and scripts. The
// turbo, speed-breaker and engine-temperature gauges redraw only after a change. Main thread only.
#include "hud/hud_element.h"
#include "hud/hud_elements.h"

// The engine heat above which the overheat warnings start.
constexpr float warningPulseMinRpm = 0.5f;

// MetricSpeedo compares the profile's setting with SPEEDO_KPH, so any other value is treated as
// mph.
enum eSpeedoTypes
{
    SPEEDO_MPH = 0,
    SPEEDO_KPH = 1,
};

// 66 + 228 f degrees, f the rpm's fraction of the car's scale, clamped to 0..1.
float CalcAngleForRPM(float rpm, float maxRpm);

class Speedometer : public HudElement, public ISpeedometer
{
  public:
    static constexpr unsigned long long kMask = 0x8000000;
    Speedometer(UTL::COM::Object *owner, const char *package, int player);
    void SetSpeed(float speed) override { mSpeed = speed; }
    void Update(IPlayer *player) override;

  private:
    FEString *mpSpeedDigit1; // ones
    FEString *mpSpeedDigit2; // tens
    FEString *mpSpeedDigit3; // hundreds
    // May be null; Update checks it before writing the unit.
    FEString *SpeedUnits;
    // Keeps its sign here; Update takes the absolute value.
    float mSpeed = 0.0f; // m/s
};

class Tachometer : public HudElement, public ITachometer
{
  public:
    static constexpr unsigned long long kMask = 0x2;
    Tachometer(UTL::COM::Object *owner, const char *package, int player);
    void SetRpm(float rpm) override { mRpm = rpm; }
    // Both limits arrive together. The redline is compared directly with the rpm, while maxRpm
    // sets the scale of the dial and of the split-screen bar.
    void SetRevLimiter(float redline, float maxRpm) override
    {
        mRedline = redline;
        mMaxRpm = maxRpm;
    }
    void SetGear(GearID gear, ShiftPotential potential, bool usePotential) override;
    void SetShifting(bool shifting) override { mIsShifting = shifting; }
    void SetInPerfectLaunchRange(bool inRange) override { mInPerfectLaunchRange = inRange; }
    void Update(IPlayer *player) override;
    // Static so that DragTachometer can use the same letters without a Tachometer.
    static char GetLetterForGear(GearID gear);

  private:
    FEObject *TachNeedle;
    FEObject *pRPM_bar;
    FEString *pGearString;
    FEObject *pShiftIndicator;
    FEObject *pRedline;
    // All zero until the first setter call; SizeNeedleBar has a guard for a maximum of 0.
    float mRpm = 0.0f, mRedline = 0.0f, mMaxRpm = 0.0f;
    GearID mGear = G_NEUTRAL;
    bool mIsShifting = false;
    bool mInPerfectLaunchRange = false;
    // Written by SetGear alone, and back to none right after a change of gear.
    ShiftPotential mShiftPotential = SHIFT_POTENTIAL_NONE;
    // True while the needle's colour is inverted. It must change together with the colour, as
    // PerfectLaunchColour does; setting it alone would leave the two colours swapped from then on.
    bool mNeedleColourSetToPerfectLaunch = false;
    // The needle's width as the package defines it, which stands for maxRpm in split screen.
    float mOriginalNeedleWidth = 0.0f;
    float mOriginalNeedleLeftX = 0.0f;
};

class DragTachometer : public HudElement, public ITachometer, public ITachometerDrag
{
  public:
    // The same value as Tachometer::kMask, so the mask alone does not tell the two tachometers
    // apart.
    static constexpr unsigned long long kMask = 0x2;
    DragTachometer(UTL::COM::Object *owner, const char *package, int player);
    void SetRpm(float rpm) override { mRpm = rpm; }
    void SetRevLimiter(float redline, float maxRpm) override
    {
        mRedline = redline;
        mMaxRpm = maxRpm;
    }
    // The rating and its flag are dropped, since this gauge draws no shift light.
    void SetGear(GearID gear, ShiftPotential, bool) override
    {
        if (gear != mGear)
            mGear = gear;
    }
    void SetShifting(bool shifting) override { mGearShifting = shifting; }
    void SetInPerfectLaunchRange(bool inRange) override { mInPerfectLaunchRange = inRange; }
    void Update(IPlayer *player) override;
    // -43 + 87.5 f degrees.
    static float CalcAngleForRPMDrag(float rpm, float maxRpm);

  private:
    FEImage *pTachLines;
    FEMultiImage *pRedline;
    FEImage *TachNeedle;
    FEString *pGearString;
    float mRpm = 0.0f, mRedline = 0.0f, mMaxRpm = 0.0f;
    GearID mGear = G_NEUTRAL;
    bool mGearShifting = false;
    bool mInPerfectLaunchRange = false;
    // Follows the same rule as in Tachometer: it changes along with the needle's colour.
    bool mNeedleColourSetToPerfectLaunch = false;
    float mOriginalNeedleWidth = 0.0f;
    float mOriginalNeedleLeftX = 0.0f;
};

class ShiftUpdater : public HudElement, public IShiftUpdater
{
  public:
    static constexpr unsigned long long kMask = 0x20000000;
    ShiftUpdater(UTL::COM::Object *owner, const char *package, int player);
    // Takes both the outcome of a finished shift (status) and the rating for the next one
    // (potential); which of them is used depends on whether the gear differs from the stored one.
    void SetGear(GearID gear, ShiftStatus status, ShiftPotential potential, bool notStaging) override;
    void SetEngineBlown(bool blown) override { mIsEngineBlown = blown; }
    void SetEngineTemp(float heat) override { mEngineTemp = heat; }
    void Update(IPlayer *player) override;

  private:
    FEImage *pShiftIndicator;
    // Shown in place of pShiftIndicator when a shift is overdue and the engine is hot.
    FEGroup *pShiftIndicatorOverheatGroup;
    FEGroup *pShiftMsgGroup;
    FEString *pShiftMsg;
    FEString *pShiftMsgShadow;
    GearID mGear = G_NEUTRAL;
    ShiftPotential mShiftPotential = SHIFT_POTENTIAL_NONE;
    int mGearChanged = 0; // +1 after an upshift, -1 after a downshift, 0 once handled
    // Starts at none, which keeps Update from announcing anything before the first change of gear.
    ShiftStatus mLastShiftStatus = SHIFT_STATUS_NONE;
    bool mIsEngineBlown = false;
    // This gauge's own copy of the heat, fed by its own setter and compared with
    // warningPulseMinRpm.
    float mEngineTemp = 0.0f;
};

class TurboMeter : public HudElement, public ITurbometer
{
  public:
    static constexpr unsigned long long kMask = 0x80020000;
    TurboMeter(UTL::COM::Object *owner, const char *package, int player);
    void SetInductionPsi(float psi) override;
    void Update(IPlayer *player) override;
    // -(min + (max - min)(psi + 20) 0.025): the dial spans -20 to +20 psi, unclamped.
    static float CalcNeedleAngle(float psi, float minAngle, float maxAngle);

  private:
    // Starts true so that the needle is set for 0 psi on the first Update, although
    // SetInductionPsi(0) would not count as a change.
    bool mUpdated = true;
    float mInductionPsi = 0.0f;
    FEObject *pTurboDialLines;
    FEObject *pTurboNeedle;
};

class NitrousGauge : public HudElement, public INos
{
  public:
    static constexpr unsigned long long kMask = 0x80000800;
    NitrousGauge(UTL::COM::Object *owner, const char *package, int player);
    void SetNos(float nos) override;
    void Update(IPlayer *player) override;

  private:
    // The fraction left, where 1 is full. It is also the previous value SetNos compares with:
    // starting at 0 makes the first positive amount a rise and not a drain.
    float mNos = 0.0f;
    FEObject *mpDataNosMeterIcon;
    FEMultiImage *mpNosMeterBar;
};

class SpeedBreakerMeter : public HudElement, public ISpeedBreakerMeter
{
  public:
    static constexpr unsigned long long kMask = 0x40000;
    SpeedBreakerMeter(UTL::COM::Object *owner, const char *package, int player);
    void SetPursuitLevel(float level) override;
    void Update(IPlayer *player) override;

  private:
    // A fraction where 1 is a full meter; Update multiplies the bar's width by it and rotates the
    // arc by the part that is missing.
    float mPursuitLevel = 0.0f;
    bool mPursuitLevelChanged = true;
    FEObject *mpSpeedBreakerMeterIcon;
    FEMultiImage *mpSpeedBreakerMeterBar;
    FEGroup *mpSpeedBreakerGroup;
    FEObject *mpSpeedBreakerBar;
    // The bar's width at level 1, measured once in the constructor.
    float mSpeedBreakerBarOriginalWidth = 0.0f;
};

class EngineTempGauge : public HudElement, public IEngineTempGauge
{
  public:
    static constexpr unsigned long long kMask = 0x40;
    EngineTempGauge(UTL::COM::Object *owner, const char *package, int player);
    void SetEngineTemp(float heat) override;
    void Update(IPlayer *player) override;

  private:
    float mEngineTemp = 0.0f;
    // Starts true so that the cold state is drawn on the first Update.
    bool mEngineTempChanged = true;
    FEObject *mpWarningLight;
    FEMultiImage *mpEngineTempGaugeBar;
};
