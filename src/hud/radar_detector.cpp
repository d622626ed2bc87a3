/*
 * Each Update first settles which backing shows, then draws either the detecting or the clear
 * state from the values the setters left behind. SetTarget only stores, so a new target is seen
 * and heard at the next Update. Beeps are timed on WorldTimer from mTimeCycleStarted, while the
 * light bars grow by a fixed step per Update. A range of zero or an active pursuit leads to the
 * clear state, which zeroes that start time and so ends the cycle.
 */
#include "hud/radar_detector.h"

#include "gameplay/gmessages.h"
#include "profile/fe_database_entry.h"
#include "render/render_target.h"
#include "ui/fe_hash.h"
#include "ui/fe_object.h"
#include "ui/feng.h"

#include <initializer_list>

namespace
{
using namespace HudScripts;
constexpr unsigned int SPEEDTRAP = 0xFA44E387;
constexpr float kRadiansToDegrees = 57.29578f;

bool MirrorShown()
{
    return eGetCurrentViewMode() == EVIEWMODE_ONE_RVM && FEDatabase != nullptr &&
           FEDatabase->CurrentUserProfiles[0].TheOptionsSettings.TheGameplaySettings.RearviewOn;
}

void SetLights(FEMultiImage *left, FEMultiImage *right, float amount)
{
    FEVector2 uv(amount, 1.0f);
    FEngSetMultiImageBottomRightUVs(left, uv, 0);
    FEngSetMultiImageBottomRightUVs(right, uv, 0);
}
} // namespace

RadarDetector::RadarDetector(UTL::COM::Object *owner, const char *package, int)
    : HudElement(package, kMask), IRadarDetector(owner)
{
    mGroup = RegisterGroup(0x062743F5);           // "RADAR_GROUP"
    mBacking = RegisterObject(0x839E7D77);        // "RADAR_BACKING"
    mMirrorBacking = RegisterObject(0x9EE06631);  // "MIRROR_RADAR_BACKING"
    mLedLeft = FindMultiImage(0x69AA01E7);        // "RADAR_LED_LEFT"
    mLedRight = FindMultiImage(0x9F59065A);       // "RADAR_LED_RIGHT"
    mArrow = FindObject(FEHashUpper("Radar_DirectionArrow"));
    mIcon = FindObject(FEHashUpper("Radar_Icon"));
}

void RadarDetector::SetTarget(RadarTarget target, float range, float direction)
{
    mTargetType = target;
    mRange = range;
    mDirection = direction;
    mStaticRange = range;
}

// Ranges below the minimum count as the minimum, so the period cannot shrink to zero: 0.5 gives
// 0.75 s, while 0.02 is raised to 0.1 and gives 0.15 s.
float RadarDetector::BeepPeriod(float range)
{
    const float r = range > TWK_RadarDetectorMinThreshold ? range : TWK_RadarDetectorMinThreshold;
    return r * kBeepSecondsPerRange;
}

void RadarDetector::UpdateBackings()
{
    const bool active = InActivePursuit();
    if (MirrorShown())
    {
        HudEnsureScript(mBacking, HIDE);
        HudEnsureScript(mGroup, active ? HIDE : INIT);
        HudEnsureScript(mMirrorBacking, APPEAR);
        return;
    }
    HudEnsureScript(mMirrorBacking, HIDE);
    if (!active)
    {
        HudEnsureScript(mBacking, APPEAR);
        HudEnsureScript(mGroup, APPEAR);
        return;
    }
    // A backing still in INIT is hidden at once and a shown one plays LEAVE; one already in LEAVE
    // or HIDE is left alone.
    if (FEngIsScriptSet(mBacking, INIT))
        HudEnsureScript(mBacking, HIDE);
    else if (!FEngIsScriptSet(mBacking, LEAVE) && !FEngIsScriptSet(mBacking, HIDE))
        HudEnsureScript(mBacking, LEAVE);
    if (FEngIsScriptSet(mGroup, INIT))
        HudEnsureScript(mGroup, HIDE);
    else if (!FEngIsScriptSet(mGroup, LEAVE) && !FEngIsScriptSet(mBacking, HIDE))
        HudEnsureScript(mGroup, LEAVE);
}

void RadarDetector::UpdateDetecting()
{
    // Starting a cycle makes no sound: the first beep comes one full period later.
    if (!HudTimeValid(mTimeCycleStarted))
        mTimeCycleStarted = WorldTimer;
    mCurrLedAmountShowing += kLedStep;
    if (mCurrLedAmountShowing > 1.0f)
        mCurrLedAmountShowing = 1.0f;
    // The reset follows the step above, so a beep draws the bars at 0.3. They then need about
    // seven Updates to fill, and a short period restarts them sooner.
    if (HudSecondsSince(mTimeCycleStarted) > BeepPeriod(mRange))
    {
        mTimeCycleStarted = WorldTimer;
        mCurrLedAmountShowing = kLedStart;
        MMiscSound beep(0);
        beep.SetPort(UCrc32("Snd"));
        beep.Deliver();
    }
    SetLights(mLedLeft, mLedRight, mCurrLedAmountShowing);
    FEngSetRotationZ(mArrow, mDirection * kRadiansToDegrees);
    const unsigned int script = mTargetType == kTargetSpeedTrap ? SPEEDTRAP : INIT;
    for (FEObject *object : {mArrow, mIcon, static_cast<FEObject *>(mLedLeft), static_cast<FEObject *>(mLedRight)})
        HudEnsureScript(object, script);
}

void RadarDetector::UpdateClear()
{
    mTimeCycleStarted = Timer(0);
    SetLights(mLedLeft, mLedRight, 0.0f);
    HudEnsureScript(mArrow, HIDE);
    HudEnsureScript(mIcon, INIT);
}

void RadarDetector::Update(IPlayer *)
{
    UpdateBackings();
    if (mRange > 0.0f && !InActivePursuit())
        UpdateDetecting();
    else
        UpdateClear();
}
