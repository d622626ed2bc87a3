/*
 * Turns the driving values that the setters have stored into changes on screen through the FEng
 * calls. Each constructor looks up its objects in the HUD package by hashed name, and the gauges
 * that resize a bar also measure it there, because later widths are scaled from that first size.
 * Some setters compare the new value with the old one to derive a direction or a changed flag,
 * which Update then consumes. The two tachometers share the helpers in the first anonymous
 * namespace, so a change to the bar, the rpm fraction or the launch colour affects both.
 */
#include "hud/hud_gauges.h"

#include "gameplay/g_race_status.h"
#include "hud/fe_eng_hud.h"
#include "profile/fe_database_entry.h"
#include "sim/sim.h"
#include "ui/fe_hash.h"
#include "ui/fe_memory.h"
#include "ui/fe_object.h"
#include "ui/fe_string.h"
#include "ui/feng.h"
#include "ui/language.h"

#include <cmath>
#include <cstring>

namespace
{
using namespace HudScripts;

bool SplitScreen()
{
    return Sim::GetUserMode() == Sim::USER_SPLIT_SCREEN;
}

// The rpm's fraction of the car's tachometer scale, 0..1.
float RpmFraction(float rpm, float maxRpm)
{
    // The divisor is the number chosen for maxRpm, not maxRpm itself. If the chosen number is
    // 8000, an rpm of 6000 gives 0.75 even when the car's own maximum is 7600.
    const float f = rpm / FEngHud::ChooseMaxRpmTextureNumber(maxRpm);
    // The clamp keeps both dial angle functions inside their sweep, so an rpm beyond the scale
    // parks the needle at its end.
    return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
}

// The needle drawn as a bar rpm / maxRpm of its width long, its left edge kept at left.
void SizeNeedleBar(FEObject *needle, float rpm, float maxRpm, float width, float left)
{
    float w = 0.0f, h = 0.0f, x = 0.0f, y = 0.0f;
    // Size and position are read back so that the height and the top edge survive; the width and x
    // that are read here are not used.
    FEngGetSize(needle, w, h);
    FEngGetTopLeft(needle, x, y);
    // Before SetRevLimiter has been called maxRpm is 0, and the test then draws an empty bar
    // instead of dividing by zero. Unlike the dial, the bar uses maxRpm itself: 4000 of 8000 with
    // a width of 120 is 60 wide.
    FEngSetSize(needle, maxRpm > 0.0f ? rpm / maxRpm * width : 0.0f, h);
    // Positioned after the resize, so the left edge ends at left whatever the resize did to it.
    FEngSetTopLeft(needle, left, y);
}

// Complements the colour's RGB, alpha full.
void InvertColour(FEObject *object)
{
    const unsigned int colour = static_cast<uint32_t>(FEngGetObjectColor(object));
    // 0x2040FF becomes 0xDFBF00, and complementing that gives 0x2040FF back. The function is thus
    // its own undo for the RGB, while the alpha ends at FF either way.
    FEngSetColor(object, (~colour & 0x00FFFFFFu) | 0xFF000000u);
}

// The perfect-launch needle: inverted while the launch rpm is right.
void PerfectLaunchColour(FEObject *needle, bool inRange, bool &inverted)
{
    // Inverting twice restores the colour, so it must happen once per change of range and not once
    // per frame, or the needle would flicker. The flag belongs to the calling gauge and remembers
    // between frames which colour the needle has.
    if (inRange != inverted)
    {
        InvertColour(needle);
        inverted = inRange;
    }
}

// A null package name counts as not being the drag HUD.
bool IsDragPackage(const char *package)
{
    return package != nullptr && FEngStrICmp(package, "HUD_Drag.fng") == 0;
}

// Without a database the speed is shown in mph. Profile 0 decides for every speedometer, whichever
// player it belongs to.
bool MetricSpeedo()
{
    return FEDatabase != nullptr &&
           FEDatabase->CurrentUserProfiles[0].TheOptionsSettings.TheGameplaySettings.SpeedoUnits == SPEEDO_KPH;
}
} // namespace

// An rpm of 0 gives 66 degrees, half the scale gives 66 + 114 = 180, and the full scale gives 294.
float CalcAngleForRPM(float rpm, float maxRpm)
{
    float angle = 66.0f + 228.0f * RpmFraction(rpm, maxRpm);
    if (angle > 360.0f)
        angle -= 360.0f;
    else if (angle < 0.0f)
        angle = 360.0f - angle; // kept as the system has it; unreachable within 66..294
    return angle;
}

// ---- Speedometer ----

namespace
{
// Each digit has a string of its own; a speed of 1000 would put the two characters "10" into the
// hundreds string.
constexpr float kMaxShownSpeed = 999.0f;
} // namespace

Speedometer::Speedometer(UTL::COM::Object *owner, const char *package, int)
    : HudElement(package, kMask), ISpeedometer(owner)
{
    RegisterGroup(FEHashUpper("SpeedometerGroup"));
    mpSpeedDigit1 = FindString(FEHashUpper("SPEED_DIGIT_1"));
    mpSpeedDigit2 = FindString(FEHashUpper("SPEED_DIGIT_2"));
    mpSpeedDigit3 = FindString(FEHashUpper("SPEED_DIGIT_3"));
    SpeedUnits = FindString(FEHashUpper("3rdPersonSpeedUnits"));
}

void Speedometer::Update(IPlayer *)
{
    // The sign is dropped, so reversing shows a positive speed.
    float v = std::fabs(mSpeed);
    const bool metric = MetricSpeedo();
    // Metres per second to km/h or mph: 27 m/s shows as 97 (97.2) or as 60 (60.4).
    v *= metric ? 3.6f : 2.23699f;
    // A speed that is not a number shows 0; the three digits show at most 999.
    if (!(v >= 0.0f))
        v = 0.0f;
    else if (v > kMaxShownSpeed)
        v = kMaxShownSpeed;
    // Written on each call, and chosen by the same flag as the factor above, so the unit and the
    // number agree as soon as the option is switched.
    if (SpeedUnits != nullptr)
        FEPrintf(SpeedUnits, "%s", GetLocalizedString(metric ? 0x8569A25F : 0x8569AB44));
    // The digits are cut off, not rounded: 187.6 gives hundreds 1, remainder 87.6, tens 8, and
    // ones 7 out of 7.6.
    const int hundreds = static_cast<int>(v * 0.01f);
    const float r = v - static_cast<float>(hundreds) * 100.0f;
    const int tens = static_cast<int>(r * 0.1f);
    const int ones = static_cast<int>(r - static_cast<float>(tens) * 10.0f);
    FEPrintf(mpSpeedDigit3, "%d", hundreds);
    FEPrintf(mpSpeedDigit2, "%d", tens);
    FEPrintf(mpSpeedDigit1, "%d", ones);
    // Leading zeros are blank.
    if (hundreds > 0)
        FEngSetVisible(mpSpeedDigit3);
    else
        FEngSetInvisible(mpSpeedDigit3);
    // A zero in the tens stays visible once there are hundreds: 105 shows all three digits, while
    // 7 shows one.
    if (hundreds > 0 || tens > 0)
        FEngSetVisible(mpSpeedDigit2);
    else
        FEngSetInvisible(mpSpeedDigit2);
    // The ones are shown even at 0, so a standing car reads 0 and not blank.
    FEngSetVisible(mpSpeedDigit1);
}

// ---- Tachometer ----

Tachometer::Tachometer(UTL::COM::Object *owner, const char *package, int)
    : HudElement(package, kMask), ITachometer(owner)
{
    TachNeedle = FindObject(FEHashUpper("3rdPersonNeedle"));
    pRPM_bar = FindObject(FEHashUpper("TAC_Lines_7500"));
    pGearString = FindString(FEHashUpper("3rdPersonGear"));
    pShiftIndicator = FindObject(FEHashUpper("Shift_light"));
    pRedline = FindObject(FEHashUpper("RPM_REDLINE"));
    RegisterGroup(FEHashUpper("GaugeCluster"));
    RegisterGroup(0x045E9562);
    float h = 0.0f, y = 0.0f;
    // Measured once, before any Update can resize the needle. SizeNeedleBar scales from this
    // width, so measuring it later would take an already shortened bar as the full one.
    FEngGetSize(TachNeedle, mOriginalNeedleWidth, h);
    FEngGetTopLeft(TachNeedle, mOriginalNeedleLeftX, y);
}

// The rating belongs to the gear it was given for, so a change of gear clears it and the potential
// passed in that same call is ignored. Going from second to third with a good rating stores none;
// the next call with third and that rating stores it.
void Tachometer::SetGear(GearID gear, ShiftPotential potential, bool usePotential)
{
    if (gear != mGear)
    {
        mGear = gear;
        mShiftPotential = SHIFT_POTENTIAL_NONE;
    }
    else
        mShiftPotential = usePotential ? potential : SHIFT_POTENTIAL_NONE;
}

char Tachometer::GetLetterForGear(GearID gear)
{
    if (gear == G_REVERSE)
        return 'R';
    // Relies on the forward gears being consecutive in GearID: third is '1' + 2 = '3'. Neutral and
    // values outside the range fall through to 'N'.
    if (gear >= G_FIRST && gear <= G_EIGHTH)
        return static_cast<char>('1' + (gear - G_FIRST));
    return 'N';
}

// Split screen draws the needle as a bar that grows, full screen as a dial that turns. The redline
// script is started in the bar form alone.
void Tachometer::Update(IPlayer *)
{
    const bool split = SplitScreen();
    if (split)
    {
        SizeNeedleBar(TachNeedle, mRpm, mMaxRpm, mOriginalNeedleWidth, mOriginalNeedleLeftX);
        FEngSetScript(TachNeedle, mRpm >= mRedline ? REDLINE : INIT, true);
    }
    else
        FEngSetRotationZ(TachNeedle, CalcAngleForRPM(mRpm, mMaxRpm));
    if (pGearString != nullptr)
    {
        FEPrintf(pGearString, "%c", GetLetterForGear(mGear));
        // Black in both cases; the alpha alone drops from FF to 88 during a shift, so the letter
        // fades while the gear is changing. In split screen the colour is left as it is.
        if (!split)
            FEngSetColor(pGearString, mIsShifting ? 0x88000000u : 0xFF000000u);
    }
    // Depends on the order of the ShiftPotential values: whatever ranks above SHIFT_POTENTIAL_DOWN
    // turns the light green.
    HudEnsureScript(pShiftIndicator, mShiftPotential > SHIFT_POTENTIAL_DOWN ? GREEN : INIT);
    PerfectLaunchColour(TachNeedle, mInPerfectLaunchRange, mNeedleColourSetToPerfectLaunch);
}

// ---- DragTachometer ----

DragTachometer::DragTachometer(UTL::COM::Object *owner, const char *package, int)
    : HudElement(package, kMask), ITachometer(owner), ITachometerDrag(owner)
{
    RegisterImage(FEHashUpper("RPM_fill"));
    RegisterImage(FEHashUpper("Drag_Turbo_Backing"));
    RegisterImage(FEHashUpper("Drag_Turbo_Lines"));
    RegisterImage(FEHashUpper("3rdPersonSpeedUnits"));
    RegisterImage(FEHashUpper("SPEED_BACKING"));
    RegisterGroup(FEHashUpper("RPM"));
    pTachLines = RegisterImage(FEHashUpper("TAC_Lines_7500"));
    pRedline = RegisterMultiImage(FEHashUpper("RPM_Redline"));
    TachNeedle = RegisterImage(FEHashUpper("3rdPersonNeedle"));
    pGearString = RegisterString(FEHashUpper("3rdPersonGear"));
    float h = 0.0f, y = 0.0f;
    // Taken before the first resize, for the same reason as in Tachometer.
    FEngGetSize(TachNeedle, mOriginalNeedleWidth, h);
    FEngGetTopLeft(TachNeedle, mOriginalNeedleLeftX, y);
}

// The needle sweeps from -43 degrees at 0 rpm through 0.75 at half the scale to 44.5 at the full
// scale.
float DragTachometer::CalcAngleForRPMDrag(float rpm, float maxRpm)
{
    return -43.0f + 87.5f * RpmFraction(rpm, maxRpm);
}

// Follows Tachometer::Update but has no shift light, which ShiftUpdater handles.
void DragTachometer::Update(IPlayer *)
{
    if (SplitScreen())
    {
        SizeNeedleBar(TachNeedle, mRpm, mMaxRpm, mOriginalNeedleWidth, mOriginalNeedleLeftX);
        FEngSetScript(TachNeedle, mRpm >= mRedline ? REDLINE : INIT, true);
    }
    else
        FEngSetRotationZ(TachNeedle, CalcAngleForRPMDrag(mRpm, mMaxRpm));
    if (pGearString != nullptr)
    {
        FEPrintf(pGearString, "%c", Tachometer::GetLetterForGear(mGear));
        // White here, and dimmed during a shift in split screen as well.
        FEngSetColor(pGearString, mGearShifting ? 0x88FFFFFFu : 0xFFFFFFFFu);
    }
    PerfectLaunchColour(TachNeedle, mInPerfectLaunchRange, mNeedleColourSetToPerfectLaunch);
}

// ---- ShiftUpdater ----

ShiftUpdater::ShiftUpdater(UTL::COM::Object *owner, const char *package, int)
    : HudElement(package, kMask), IShiftUpdater(owner)
{
    pShiftIndicator = RegisterImage(FEHashUpper("Shift_light"));
    pShiftIndicatorOverheatGroup = RegisterGroup(FEHashUpper("ENGINE_HEAT_SHIFTLIGHT_GROUP"));
    pShiftMsgGroup = RegisterGroup(FEHashUpper("SHIFT_GROUP"));
    pShiftMsg = FindString(FEHashUpper("ShiftMessage"));
    pShiftMsgShadow = FindString(FEHashUpper("ShiftMessage_Shadow"));
}

// A change of gear stores its direction and outcome for the next Update to announce, and clears
// the rating. A call with the same gear refreshes just the rating. Going from second to third with
// a good status stores +1 and that status. When notStaging is false, a change is recorded as
// normal and a rating as none. A second change before Update replaces the first.
void ShiftUpdater::SetGear(GearID gear, ShiftStatus status, ShiftPotential potential, bool notStaging)
{
    if (gear != mGear)
    {
        mGearChanged = gear > mGear ? 1 : -1;
        mGear = gear;
        mShiftPotential = SHIFT_POTENTIAL_NONE;
        mLastShiftStatus = notStaging ? status : SHIFT_STATUS_NORMAL;
    }
    else
        mShiftPotential = notStaging ? potential : SHIFT_POTENTIAL_NONE;
}

void ShiftUpdater::Update(IPlayer *)
{
    // Stays true while the plain shift light should be the visible one; the branches that hide it
    // or swap in the overheat group clear it.
    bool lit = true;
    // Ratings up to SHIFT_POTENTIAL_UP in the enum's order light nothing, and a blown engine hides
    // both lights whatever the rating.
    if (mShiftPotential <= SHIFT_POTENTIAL_UP || mIsEngineBlown)
    {
        FEngSetInvisible(pShiftIndicator);
        FEngSetInvisible(pShiftIndicatorOverheatGroup);
        lit = false;
    }
    else if (mShiftPotential == SHIFT_POTENTIAL_GOOD)
        HudEnsureScript(pShiftIndicator, FEHashUpper("PulseBlue"));
    else if (mShiftPotential == SHIFT_POTENTIAL_PERFECT)
        HudEnsureScript(pShiftIndicator, FEHashUpper("PulseGreen"));
    else if (mShiftPotential == SHIFT_POTENTIAL_MISS)
    {
        // An overdue shift pulses red up to and including a heat of 0.5. Above that, the overheat
        // group takes the light's place, so the two are not visible together.
        if (mEngineTemp <= warningPulseMinRpm)
            HudEnsureScript(pShiftIndicator, FEHashUpper("PulseRed"));
        else
        {
            HudEnsureScript(pShiftIndicatorOverheatGroup, FEHashUpper("OVERHEAT_PULSE"));
            FEngSetInvisible(pShiftIndicator);
            FEngSetVisible(pShiftIndicatorOverheatGroup);
            lit = false;
        }
    }
    if (lit)
    {
        FEngSetVisible(pShiftIndicator);
        FEngSetInvisible(pShiftIndicatorOverheatGroup);
    }
    // A message needs an upshift into second or higher, a recorded outcome and a working engine. A
    // downshift leaves -1 behind, which stays unannounced until the next change of gear overwrites
    // it.
    if (mGear <= G_FIRST || mGearChanged <= 0 || mLastShiftStatus <= SHIFT_STATUS_NONE || mIsEngineBlown)
        return;
    struct ShiftMessage
    {
        ShiftStatus status;
        unsigned int label;
        const char *script;
    };
    // Ties each outcome to its text and its animation. An outcome without a row would set no text,
    // yet would still be consumed below.
    static const ShiftMessage kMessages[] = {{SHIFT_STATUS_NORMAL, 0x2202B5B9, "EARLY"},
                                             {SHIFT_STATUS_GOOD, 0x27D2DD45, "GOOD"},
                                             {SHIFT_STATUS_PERFECT, 0x0598B065, "PERFECT"},
                                             {SHIFT_STATUS_MISSED, 0xDF61B3E5, "OVERREV"}};
    for (const ShiftMessage &m : kMessages)
    {
        if (m.status != mLastShiftStatus)
            continue;
        FEngSetLanguageHash(pShiftMsg, m.label);
        // The shadow is a separate string and needs the same label, or it would show the previous
        // message behind the new one.
        FEngSetLanguageHash(pShiftMsgShadow, m.label);
        HudSetScript(pShiftMsgGroup, FEHashUpper(m.script));
    }
    // Overrides the visibility set earlier in this call, so the message starts without the light
    // beside it.
    FEngSetInvisible(pShiftIndicator);
    // Marks the shift as announced; otherwise the message script would be started again on every
    // frame.
    mGearChanged = 0;
}

// ---- TurboMeter ----

TurboMeter::TurboMeter(UTL::COM::Object *owner, const char *package, int)
    : HudElement(package, kMask), ITurbometer(owner)
{
    RegisterGroup(FEHashUpper("TURBO_GROUP"));
    pTurboDialLines = FindObject(FEHashUpper("TURBO_LINES"));
    pTurboNeedle = FindObject(FEHashUpper("3rdperson_TurboDial"));
}

// An unchanged pressure requests no redraw.
void TurboMeter::SetInductionPsi(float psi)
{
    if (psi == mInductionPsi)
        return;
    mInductionPsi = psi;
    mUpdated = true;
}

// The factor 0.025 is 1 / 40, the width of the span in psi. With -45 and 45, a pressure of -20
// gives 45 degrees, 0 gives 0 and 20 gives -45; with 200 and 270, 0 psi gives -235.
float TurboMeter::CalcNeedleAngle(float psi, float minAngle, float maxAngle)
{
    return -(minAngle + (maxAngle - minAngle) * (psi + 20.0f) * 0.025f);
}

void TurboMeter::Update(IPlayer *)
{
    if (!mUpdated)
        return;
    mUpdated = false;
    // The order of the tests matters: the race status must exist and have race parameters before
    // it is asked for the kind of race. Without them the ordinary dial range is used.
    const bool drag = GRaceStatus::Exists() && GRaceStatus::Get()->GetRaceParameters() != nullptr &&
                      GRaceStatus::Get()->IsDragRace();
    FEngSetRotationZ(pTurboNeedle, drag ? CalcNeedleAngle(mInductionPsi, 200.0f, 270.0f)
                                        : CalcNeedleAngle(mInductionPsi, -45.0f, 45.0f));
}

// ---- NitrousGauge ----

NitrousGauge::NitrousGauge(UTL::COM::Object *owner, const char *package, int)
    : HudElement(package, kMask), INos(owner)
{
    mpDataNosMeterIcon = FindObject(0x27DDF583);
    mpNosMeterBar = RegisterMultiImage(0xEDFB6D37);
    RegisterGroup(0x87C38E97);
}

void NitrousGauge::SetNos(float nos)
{
    // Empty only at 0, which the engine's bottle reaches exactly: its last hundredth, still in use,
    // is less than a pixel of the arc (and drains a quarter as fast in the speed breaker).
    if (nos <= 0.0f)
        HudEnsureScript(mpDataNosMeterIcon, INIT);
    else if (nos < mNos)
        HudEnsureScript(mpDataNosMeterIcon, PULSE);
    else
        HudEnsureScript(mpDataNosMeterIcon, ACTIVATE);
    // Must come after the comparisons above, which need the old value.
    mNos = nos;
}

// A full bottle is a rotation of 0 and an empty one the full angle: 0.5 on the ordinary HUD is
// 87.5 degrees. The drag HUD turns the other way, and split screen overrides both angles, so its
// test comes last.
void NitrousGauge::Update(IPlayer *)
{
    float full = IsDragPackage(pPackageName) ? -48.0f : 175.0f;
    if (SplitScreen())
        full = 180.0f;
    FEngSetMultiImageRot(mpNosMeterBar, full * (1.0f - mNos));
}

// ---- SpeedBreakerMeter ----

SpeedBreakerMeter::SpeedBreakerMeter(UTL::COM::Object *owner, const char *package, int)
    : HudElement(package, kMask), ISpeedBreakerMeter(owner)
{
    mpSpeedBreakerMeterIcon = FindObject(FEHashUpper("SPEEDBREAKER_METER_ICON_GROUP"));
    mpSpeedBreakerMeterBar = RegisterMultiImage(FEHashUpper("Speedbreaker_Meter_Multi_Image"));
    mpSpeedBreakerGroup = RegisterGroup(0x82D60021);
    mpSpeedBreakerBar = FindObject(0x1FDAF669);
    float h = 0.0f;
    FEngGetSize(mpSpeedBreakerBar, mSpeedBreakerBarOriginalWidth, h);
    RegisterGroup(FEHashUpper("Speedbreaker_Meter_Group"));
}

void SpeedBreakerMeter::SetPursuitLevel(float level)
{
    if (level == mPursuitLevel)
        return;
    mPursuitLevel = level;
    mPursuitLevelChanged = true;
}

void SpeedBreakerMeter::Update(IPlayer *)
{
    if (!mPursuitLevelChanged)
        return;
    mPursuitLevelChanged = false;
    // Both the arc and the straight bar must have been found before either is touched.
    if (mpSpeedBreakerMeterBar != nullptr && mpSpeedBreakerBar != nullptr)
    {
        const float full = IsDragPackage(pPackageName) ? -48.0f : 175.0f;
        FEngSetMultiImageRot(mpSpeedBreakerMeterBar, full * (1.0f - mPursuitLevel));
        // The straight bar is redrawn just while its group is in the FADEIN script.
        if (FEngIsScriptSet(mpSpeedBreakerGroup, FADEIN))
        {
            float w = 0.0f, h = 0.0f, x = 0.0f, y = 0.0f;
            FEngGetSize(mpSpeedBreakerBar, w, h);
            FEngGetTopLeft(mpSpeedBreakerBar, x, y);
            // Scaled from the width measured at construction: level 0.5 of 200 is 100. Scaling the
            // current width would shrink the bar further with every change. The position read
            // above is then put back.
            FEngSetSize(mpSpeedBreakerBar, mSpeedBreakerBarOriginalWidth * mPursuitLevel, h);
            FEngSetTopLeft(mpSpeedBreakerBar, x, y);
            // The bar alerts from 0.3 downwards, 0.3 included.
            HudEnsureScript(mpSpeedBreakerBar, mPursuitLevel <= 0.3f ? ALERT : REGULAR);
        }
    }
    FEngSetScript(mpSpeedBreakerMeterIcon, mPursuitLevel > 0.0f ? ACTIVATE : INIT, true);
}

// ---- EngineTempGauge ----

EngineTempGauge::EngineTempGauge(UTL::COM::Object *owner, const char *package, int)
    : HudElement(package, kMask), IEngineTempGauge(owner)
{
    mpWarningLight = FindObject(FEHashUpper("ENGINE_HEAT_ICON_GROUP"));
    mpEngineTempGaugeBar = RegisterMultiImage(FEHashUpper("ENGINE_METER"));
    RegisterGroup(FEHashUpper("Engine_Heat_Meter_Group"));
}

void EngineTempGauge::SetEngineTemp(float heat)
{
    if (heat == mEngineTemp)
        return;
    mEngineTemp = heat;
    mEngineTempChanged = true;
}

void EngineTempGauge::Update(IPlayer *)
{
    if (!mEngineTempChanged)
        return;
    mEngineTempChanged = false;
    const unsigned int overheat = FEHashUpper("OVERHEAT_PULSE");
    // A heat of 0 turns the bar to -26.5 degrees, 0.5 to -13.25 and 1 to 0.
    FEngSetMultiImageRot(mpEngineTempGaugeBar, 26.5f * mEngineTemp - 26.5f);
    HudEnsureScript(mpEngineTempGaugeBar, mEngineTemp <= warningPulseMinRpm ? INIT : overheat);
    // The light has three stages: pulsing above 0.5, steadily on above 0.1 and at rest otherwise.
    // Exactly 0.5 does not warn yet, in step with the bar above and with ShiftUpdater.
    if (mEngineTemp > warningPulseMinRpm)
        HudEnsureScript(mpWarningLight, overheat);
    else if (mEngineTemp > 0.1f)
        HudEnsureScript(mpWarningLight, ACTIVATE);
    else
        HudEnsureScript(mpWarningLight, INIT);
}
