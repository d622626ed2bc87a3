#pragma once
// AIVehiclePursuit: the police layer of a pursuing vehicle's AI (cop car or helicopter). It adds the
// IPursuitAI commands (patrol, road block, chase, formation, support, flee), each a goal change,
// runs the siren and, while chasing, asks CanSeeTarget every 0.25 s. Think tasks of successive
// pursuers start 0.125 of a period apart, so every eighth one shares a phase. Not created by name:
// AIVehicleCopCar and the helicopter AI derive from it. Allocates nothing of its own. Main thread only.
#include "ai/ai_vehicle_pid.h"
#include "main/timer.h"
#include "police/ipursuit_ai.h"

class IRoadBlock;

class AIVehiclePursuit : public AIVehiclePid, public IPursuitAI
{
  public:
    static constexpr float kThinkRate = 0.125f;         // of the simulation steps: every eighth
    static constexpr float kVisibilityInterval = 0.25f; // s between sight tests while chasing
    static constexpr float kSirenInitTime = 6.0f;       // s of the opening wail after the lights go on
    static constexpr float kSirenInitScreamTime = 3.0f; // s of that opening that scream with high heat
    static constexpr float kSirenChirpTime = 0.5f;      // s a pursuit-opening chirp lasts
    static constexpr float kOpeningDuration = 5.0f;     // s of pursuit during which the siren chirps
    static constexpr int kFocusPursuitOpening = 1;      // speech focus values the siren reacts to
    static constexpr int kFocusSilence = 666;

    explicit AIVehiclePursuit(const BehaviorParams &params);
    ~AIVehiclePursuit() override;

    // AIVehicle
    void Update(float dT) override;
    void ResetInternals() override;
    // The siren for this update; see ai_vehicle_pursuit.cpp for the order of its rules.
    virtual void UpdateSiren(float dT);

    // IPursuitAI
    void StartPatrol() override;
    void StartRoadBlock() override;
    void StartFlee() override;
    void SetInPursuit(bool inPursuit) override { mInPursuit = inPursuit; }
    bool GetInPursuit() const override { return mInPursuit; }
    void StartPursuit(AITarget *target, ISimable *targetSimable) override;
    void DoInPositionGoal() override;
    void EndPursuit() override;
    AITarget *GetPursuitTarget() const override;
    bool StartSupportGoal() override;
    AITarget *PursuitRequest() override;
    void SetInFormation(bool inFormation) override { mInFormation = inFormation; }
    bool GetInFormation() const override { return mInFormation; }
    void SetInPosition(bool inPosition) override { mInPosition = inPosition; }
    bool GetInPosition() const override { return mInPosition; }
    void SetPursuitOffset(const UMath::Vector3 &offset) override { mPursuitOffset = offset; }
    const UMath::Vector3 &GetPursuitOffset() const override { return mPursuitOffset; }
    void SetInPositionGoal(const UCrc32 &goal) override { mInPositionGoal = goal; }
    const UCrc32 &GetInPositionGoal() const override { return mInPositionGoal; }
    void SetInPositionOffset(const UMath::Vector3 &offset) override { mInPositionOffset = offset; }
    const UMath::Vector3 &GetInPositionOffset() const override { return mInPositionOffset; }
    void SetBreaker(bool breaker) override { mBreaker = breaker; }
    bool GetBreaker() const override { return mBreaker; }
    void SetChicken(bool chicken) override { mChicken = chicken; }
    bool GetChicken() const override { return mChicken; }
    void SetDamagedByPerp(bool damaged) override { mDamagedByPerp = damaged; }
    bool GetDamagedByPerp() const override { return mDamagedByPerp; }
    SirenState GetSirenState() const override { return mSirenState; }
    float GetTimeSinceTargetSeen() const override { return mTimeSinceTargetSeen; }
    void ZeroTimeSinceTargetSeen() override { mTimeSinceTargetSeen = 0.0f; }
    const UCrc32 &GetSupportGoal() const override { return mSupportGoal; }
    void SetSupportGoal(UCrc32 goal) override { mSupportGoal = goal; }
    void SetWithinEngagementRadius() override { mWithinEngagementRadius = true; }
    bool WasWithinEngagementRadius() const override { return mWithinEngagementRadius; }

    // The start phase the next pursuer's think task gets.
    static float GetStagger() { return mStagger; }
    // The turn starts again: the next pursuer thinks at phase 0, as the first of a run does.
    static void ResetStagger() { mStagger = 0.0f; }

  protected:
    bool IsChopper() const;
    void CopLights(bool on);
    // Whether some live road block is made up of this vehicle among others.
    bool IsInRoadBlock() const;
    // Seconds of world time since mT_siren[i] was restarted.
    float SirenAge(int i) const;
    void RestartSiren(int i);
    // The pursuit-opening chirp; true when it (or the speech's silence) takes the siren over.
    bool UpdateOpeningChirp();
    void UpdateOwnSiren();

    bool mInPursuit;
    bool mBreaker;
    bool mChicken;
    bool mDamagedByPerp;
    SirenState mSirenState;
    bool mSirenInit;
    Timer mT_siren[3]; // world time: [0] siren phase start, [1] last wail/yelp switch, [2] last scream switch
    bool mInFormation;
    bool mInPosition;
    bool mWithinEngagementRadius;
    UMath::Vector3 mPursuitOffset;    // m, in the target's frame
    UMath::Vector3 mInPositionOffset; // m, in the target's frame
    UCrc32 mInPositionGoal;
    float mTimeSinceTargetSeen; // s; -0.25 right after a successful sight test
    float mVisibiltyTestTimer;  // s accumulated towards the next sight test
    UCrc32 mSupportGoal;

    static float mStagger;
};
