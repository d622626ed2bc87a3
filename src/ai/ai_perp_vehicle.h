#pragma once
// AIPerpVehicle: the AI behaviour of every driver the police can chase and of every racer (the
// player's car and the AI racers derive from it; it is not created by name itself). Over the PID
// car it keeps the driver's heat and the pursuit tuning of its heat level, the cost to the state of
// the damage it causes, reputation waiting for its pursuit, hiding in hiding zones, pursuit-start
// zones, race skill with the catch-up ("glue") towards the players, and a 911-call timer. It owns
// its three attribute handles and the glue error record (FastMem), freed by the destructor, and is
// the cause blamed for everything its car sets in motion. Thinks on every second step. Main
// thread only.
#include "ai/ai_vehicle_pid.h"
#include "ai/icheater.h"
#include "ai/iperpetrator.h"
#include "sim/icause.h"

class IExplosion;
class ISimable;
class PidError;

class AIPerpVehicle : public AIVehiclePid, public IPerpetrator, public ICause, public ICheater
{
  public:
    static constexpr float kThinkRate = 0.5f;            // every second simulation step
    static constexpr float kStaggerStep = 0.5f;          // successive cars' think phases: 0, 0.5, 1, 0, ...
    static constexpr float kMinEvadeLevelToHide = 0.05f; // a pursuit below this evade level sees through hiding
    static constexpr float kHiddenZoneLatchTime = 0.05f; // s in a hiding zone before the driver counts as hidden
    static constexpr float kNoHidingLatchTime = 99999.0f; // s: hiding is not possible on this visit
    static constexpr float kPartiallyHiddenTime = 0.07f;  // s in a hiding zone before the driver is partly hidden
    static constexpr float kZoneElevationTolerance = 1.25f; // m between a zone's elevation and the driver
    static constexpr int kPursuitZoneCheckInterval = 10;  // thinks skipped between pursuit-start zone checks
    static constexpr float kChainTime = 2.0f;             // s a collision chain or explosion stays blamed
    static constexpr float kCopRamCost = 2000.0f;         // cost of ramming a police car directly
    static constexpr float kCopChainCost = 500.0f;        // cost of a police car hit in a chain
    static constexpr float kCopExplosionCost = 2000.0f;   // cost of blowing up a police car
    static constexpr float kCostStep = 50.0f;             // costs are whole multiples of it, at least one
    static constexpr float kMinDamageSpeed = 4.0f;        // m/s closing speed below which a hit counts for nothing
    static constexpr float kFullDamageSpeedRange = 26.0f; // m/s above kMinDamageSpeed for the full cost
    static constexpr float kGlueSampleTime = 1.0f;          // s between glue error samples
    static constexpr float kSlowCarGlueBoost = 0.5f;        // extra glue error for a player car of low top speed
    static constexpr float kSpeedTrapGlueScale = 0.5f;      // catch-up skill scale in a speed-trap race

    // Thinks every second step (TASK_FRAME_FIXED), successive cars' phases staggered 0, 0.5, 1, 0, ...
    explicit AIPerpVehicle(const BehaviorParams &params);
    // The think phase the next perpetrator's car starts at.
    static float GetStagger() { return sStagger; }
    // The turn starts again: the next perpetrator thinks at phase 0, as the first of a run does.
    static void ResetStagger() { sStagger = 0.0f; }
    ~AIPerpVehicle() override;

    // AIVehicle
    void Update(float dT) override;
    bool OnClearCausality(float) override { return false; } // the driver's own causality never expires
    float GetSkill() const override;
    float GetShortcutSkill() const override;
    float GetPercentRaceComplete() const override;

    // IPerpetrator
    float GetHeat() const override { return mHeat; }
    void SetHeat(float heat) override;
    const Attrib::Gen::pursuitescalation *GetPursuitEscalationAttrib() const override
    {
        return mPursuitEscalationAttrib;
    }
    const Attrib::Gen::pursuitlevels *GetPursuitLevelAttrib() const override { return mPursuitLevelAttrib; }
    const Attrib::Gen::pursuitsupport *GetPursuitSupportAttrib() const override { return mPursuitSupportAttrib; }
    void AddCostToState(int cost) override;
    int GetCostToState() const override { return mCostToState; }
    void SetCostToState(int cost) override { mCostToState = cost; }
    bool IsRacing() const override;
    bool IsBeingPursued() const override;
    bool IsHiddenFromCars() const override { return mHiddenFromCars; }
    bool IsHiddenFromHelicopters() const override { return mHiddenFromHelicopters; }
    bool IsPartiallyHidden(float &howHidden) const override;
    void AddToPendingRepPointsFromCopDestruction(int amount) override;
    void AddToPendingRepPointsNormal(int amount) override;
    int GetPendingRepPointsNormal() const override { return mPendingRepPointsNormal; }
    int GetPendingRepPointsFromCopDestruction() const override { return mPendingRepPointsFromCopDestruction; }
    void ClearPendingRepPoints() override;
    void SetRacerInfo(GRacerInfo *info) override;
    GRacerInfo *GetRacerInfo() const override { return pRacerInfo; }
    float GetLastTrafficHitTime() const override { return LastTrafficHitTime; }
    void Set911CallTime(float time) override;
    float Get911CallTime() const override { return m911CallTimer; }

    // ICause
    void OnCausedCollision(const Sim::Collision::Info &cinfo, ISimable *from, ISimable *to) override;
    void OnCausedExplosion(IExplosion *explosion, ISimable *to) override;

    // ICheater
    float GetCatchupCheat() const override;

    float GetBaseSkill() const { return fBaseSkill; }
    float GetGlueSkill() const { return fGlueSkill; }
    float GetGlueOutput() const { return fGlueOutput; }
    const PidError *GetGlueError() const { return pGlueError; }
    float GetHiddenZoneTimer() const { return mHiddenZoneTimer; }

  protected:
    void ComputeSkill();
    // The steps of the think.
    void UpdateGlue(float dT);
    void RecordGlueError();
    void ScaleGlueSkill();
    void UpdatePursuitState(bool &canHide);
    void UpdatePursuitStartZone(const UMath::Vector3 &position);
    void UpdateHiding(float dT, bool canHide, const UMath::Vector3 &position);
    // The collision steps: the cost of hitting a vehicle, and its side effects on the victim.
    float VehicleHitCost(const Sim::Collision::Info &cinfo, ISimable *from, ISimable *to, bool directHit,
                         bool &intentionalHit);
    // An offence counts when a cop of the player's pursuit sees it from close by.
    void ReportWitnessedInfraction(unsigned int infraction) const;

    float mHeat;
    int mCostToState;
    int mPendingRepPointsNormal;
    int mPendingRepPointsFromCopDestruction;
    bool mHiddenFromCars;
    bool mHiddenFromHelicopters;
    bool mWasInRaceEventLastHeatUpdate;
    float mHiddenZoneTimer;     // s
    float mHiddenZoneLatchTime; // s
    bool mWasInZoneLastUpdate;
    int mPursuitZoneCheck;
    Attrib::Gen::pursuitlevels *mPursuitLevelAttrib;           // owned; null until chosen
    Attrib::Gen::pursuitsupport *mPursuitSupportAttrib;        // owned; null until chosen
    Attrib::Gen::pursuitescalation *mPursuitEscalationAttrib; // owned: "default"
    GRacerInfo *pRacerInfo;
    float fBaseSkill; // 0 .. 1
    float fGlueSkill;
    PidError *pGlueError; // m: the players' lead over this racer
    float fGlueTimer;     // s
    float fGlueOutput;
    float LastTrafficHitTime; // s of simulation time; -1 before the first
    float m911CallTimer;      // s

  private:
    static float NextStagger();

    static float sStagger;
};
