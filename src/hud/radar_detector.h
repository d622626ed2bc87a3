#pragma once
// RadarDetector: the HUD element of the radar detector (mask 0x200000). It beeps faster as the
// nearest police car or speed trap comes closer (a period of max(range, 0.1) x 1.5 s, each beep a
// MMiscSound on "Snd"), fills its two light bars, points its arrow at the target and sits beside
// the rear-view mirror when that shows. In an active pursuit (not cooling down) it leaves.
// SetTarget also keeps the range in mStaticRange, which the sound's radar hiss reads: 0 nothing
// detected, else the target's range as a fraction of the detector's. Main thread only.
#include "hud/hud_element.h"
#include "hud/hud_elements.h"

class RadarDetector : public HudElement, public IRadarDetector
{
  public:
    static constexpr unsigned long long kMask = 0x200000;
    static constexpr float TWK_RadarDetectorMinThreshold = 0.1f;
    static constexpr float kBeepSecondsPerRange = 1.5f;
    static constexpr float kLedStart = 0.3f;
    static constexpr float kLedStep = 0.1f;
    static inline float mStaticRange = 0.0f;

    RadarDetector(UTL::COM::Object *owner, const char *package, int player);

    void SetTarget(RadarTarget target, float range, float direction) override;
    void SetInPursuit(bool inPursuit) override { mInPursuit = inPursuit; }
    void SetIsCoolingDown(bool coolingDown) override { mIsCoolingDown = coolingDown; }
    void Update(IPlayer *player) override;

    // Seconds between beeps for a target at that range.
    static float BeepPeriod(float range);
    float GetLedAmount() const { return mCurrLedAmountShowing; }
    bool IsCycleRunning() const { return HudTimeValid(mTimeCycleStarted); }

  private:
    bool InActivePursuit() const { return mInPursuit && !mIsCoolingDown; }
    void UpdateBackings();
    void UpdateDetecting();
    void UpdateClear();

    float mRange = 0.0f;
    float mDirection = 0.0f; // radians
    RadarTarget mTargetType = kTargetNone;
    float mCurrLedAmountShowing = kLedStart;
    bool mInPursuit = false;
    bool mIsCoolingDown = false;
    Timer mTimeCycleStarted;
    FEGroup *mGroup;
    FEObject *mBacking;
    FEObject *mMirrorBacking;
    FEMultiImage *mLedLeft;
    FEMultiImage *mLedRight;
    FEObject *mArrow;
    FEObject *mIcon;
};
