#pragma once
// The pursuit tests' world: the junction scenario with a perpetrator's car whose perpetrator the
// test steers ("PursuitTestPerp" in its damage slot), cop cars whose pursuit AI records what the
// pursuit tells it ("PursuitTestCop"), an optional local player in the perpetrator's car, the
// pursuit made by the activity factory, and the messages the pursuit sends. The pursuit's tasks
// are driven by hand (Tick, BustedSteps) on still cars placed by the test, or by Step. Main
// thread only; nothing outlives the fixture.
#include "ai/ai_vehicle.h"
#include "ai/iperpetrator.h"
#include "attrib/attrib_classes.h"
#include "base/string_hash.h"
#include "physics/behavior.h"
#include "physics/pvehicle.h"
#include "police/ai_pursuit.h"
#include "police/ipursuit_ai.h"
#include "support/ai_scenario.h"
#include "support/pursuit_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Vexil
{
struct _h_HHANDLER__;
}

namespace pursuittest
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

// The chased driver: heat and hiding as the test sets them; reputation points as they come.
class TestPerp : public Behavior, public IPerpetrator
{
  public:
    explicit TestPerp(const BehaviorParams &params) : Behavior(params, 1), IPerpetrator(params.fowner) {}
    void Reset() override {}
    float GetHeat() const override { return heat; }
    void SetHeat(float h) override { heat = h; }
    const Attrib::Gen::pursuitescalation *GetPursuitEscalationAttrib() const override { return nullptr; }
    const Attrib::Gen::pursuitlevels *GetPursuitLevelAttrib() const override { return level; }
    const Attrib::Gen::pursuitsupport *GetPursuitSupportAttrib() const override { return support; }
    void AddCostToState(int) override {}
    int GetCostToState() const override { return 0; }
    void SetCostToState(int) override {}
    bool IsRacing() const override { return false; }
    bool IsBeingPursued() const override { return false; }
    bool IsHiddenFromCars() const override { return hidden; }
    bool IsHiddenFromHelicopters() const override { return hiddenFromHelicopters; }
    bool IsPartiallyHidden(float &) const override { return false; }
    void AddToPendingRepPointsFromCopDestruction(int amount) override { destructionPoints.push_back(amount); }
    void AddToPendingRepPointsNormal(int amount) override { normalPoints.push_back(amount); }
    int GetPendingRepPointsNormal() const override { return 0; }
    int GetPendingRepPointsFromCopDestruction() const override { return 0; }
    void ClearPendingRepPoints() override { ++clears; }
    void SetRacerInfo(GRacerInfo *) override {}
    GRacerInfo *GetRacerInfo() const override { return nullptr; }
    float GetLastTrafficHitTime() const override { return 0.0f; }
    void Set911CallTime(float) override {}
    float Get911CallTime() const override { return 0.0f; }

    float heat = 0.0f;
    bool hidden = false; // from cars
    bool hiddenFromHelicopters = false;
    int clears = 0;
    std::vector<int> normalPoints;
    std::vector<int> destructionPoints;
    const Attrib::Gen::pursuitlevels *level = nullptr;
    const Attrib::Gen::pursuitsupport *support = nullptr;
};

// A cop's pursuit AI that records the commands it gets; its sight of the target is set by the test.
class TestCop : public AIVehicle, public IPursuitAI
{
  public:
    explicit TestCop(const BehaviorParams &params);

    UCrc32 GetGoalName() const override { return goal; }

    void StartPatrol() override {}
    void StartRoadBlock() override {}
    void StartFlee() override;
    void SetInPursuit(bool inPursuit) override { mInPursuit = inPursuit; }
    bool GetInPursuit() const override { return mInPursuit; }
    void StartPursuit(AITarget *target, ISimable *targetSimable) override;
    void DoInPositionGoal() override { ++inPositionGoals; }
    void EndPursuit() override;
    AITarget *GetPursuitTarget() const override { return chased; }
    bool StartSupportGoal() override
    {
        ++supportGoals;
        return true;
    }
    AITarget *PursuitRequest() override { return nullptr; }
    void SetInFormation(bool v) override { mInFormation = v; }
    bool GetInFormation() const override { return mInFormation; }
    void SetInPosition(bool v) override { mInPosition = v; }
    bool GetInPosition() const override { return mInPosition; }
    void SetPursuitOffset(const UMath::Vector3 &offset) override { mOffset = offset; }
    const UMath::Vector3 &GetPursuitOffset() const override { return mOffset; }
    void SetInPositionGoal(const UCrc32 &g) override { inPositionGoal = g; }
    const UCrc32 &GetInPositionGoal() const override { return inPositionGoal; }
    void SetInPositionOffset(const UMath::Vector3 &offset) override { mInPositionOffset = offset; }
    const UMath::Vector3 &GetInPositionOffset() const override { return mInPositionOffset; }
    void SetBreaker(bool) override {}
    bool GetBreaker() const override { return false; }
    void SetChicken(bool) override {}
    bool GetChicken() const override { return false; }
    void SetDamagedByPerp(bool) override {}
    bool GetDamagedByPerp() const override { return false; }
    SirenState GetSirenState() const override { return SIREN_OFF; }
    float GetTimeSinceTargetSeen() const override { return unseen; }
    void ZeroTimeSinceTargetSeen() override { unseen = 0.0f; }
    bool CanSeeTarget(AITarget *) override { return unseen <= 0.0f; }
    const UCrc32 &GetSupportGoal() const override { return supportGoal; }
    void SetSupportGoal(UCrc32 g) override { supportGoal = g; }
    void SetWithinEngagementRadius() override { engaged = true; }
    bool WasWithinEngagementRadius() const override { return engaged; }

    float unseen = 0.0f; // s since this cop saw the target; 0 or less: it sees now
    bool engaged = false;
    int flees = 0, pursuits = 0, ends = 0, supportGoals = 0, inPositionGoals = 0;
    UCrc32 goal;
    UCrc32 supportGoal;
    UCrc32 inPositionGoal;
    AITarget *chased = nullptr;

  private:
    bool mInPursuit = false, mInFormation = false, mInPosition = false;
    UMath::Vector3 mOffset{0, 0, 0}, mInPositionOffset{0, 0, 0};
};
#pragma GCC diagnostic pop

// The perpetrator's car, the cops' car names and the heat level the tests use.
constexpr const char *kPerpCar = "perpcar";
constexpr const char *kCopCar = "copmidsize";
constexpr const char *kLevel = "pursuittest";
constexpr const char *kSupport = "pursuittestsupport";
constexpr float kStep = 1.0f / 60.0f;  // s, one simulation step
constexpr float kTick = 4.0f / 60.0f;  // s, the main task's time between runs

// The level "pursuittest": no spawn spacing, no escalation, a wave of three; the rest as the test
// sets it before Start.
testsupport::PursuitLevelsDesc TestLevel();

class PursuitTest : public ::testing::Test
{
  protected:
    // Extra car names the test adds cops of (each a scenario car; "copheli" is a helicopter).
    void Start(const testsupport::PursuitLevelsDesc &level = TestLevel(),
               const std::vector<std::string> &copCars = {kCopCar},
               const testsupport::PursuitSupportDesc &support = {kSupport, 0.0f});
    void TearDown() override;

    // The perpetrator's car at position; a local player drives it when player.
    int AddPerp(const UMath::Vector3 &at, bool player = true);
    int AddCop(const UMath::Vector3 &at, const char *car = kCopCar);
    // The pursuit from the activity factory, with the perpetrator attached.
    void OpenPursuit(int perp);
    void Join(int cop) { pursuit->AddVehicle(scenario->Vehicle(cop)); }
    void Leave(int cop) { pursuit->RemoveVehicle(scenario->Vehicle(cop)); }

    // Moves a still car (its targets refreshed); y is the body's height.
    void Place(int i, const UMath::Vector3 &at);
    // One run of the main task, then the busted timer for the four steps until the next.
    void Tick(float dT = kTick);
    void Ticks(int n);
    // Seconds of ticks.
    void RunFor(float seconds);

    TestPerp *Perp() const;
    TestCop *Cop(int i) const;
    IVehicle *Vehicle(int i) const;

  public:
    // What the pursuit sent: MPerpBusted by port, MNotifyPursuitLength's lengths.
    static std::vector<std::string> sBusted;
    static std::vector<float> sLengths;

  protected:
    // More of the vault, written after the pursuit classes; set before Start.
    testsupport::SimHarness::Extra moreVault;
    std::unique_ptr<testsupport::AIScenario> scenario;
    std::unique_ptr<Attrib::Gen::pursuitlevels> level;
    std::unique_ptr<Attrib::Gen::pursuitsupport> support;
    AIPursuit *pursuit = nullptr;
    int perp = -1;

  private:
    class Player;
    Player *mPlayer = nullptr; // an entity: Kill releases it
    std::vector<Vexil::_h_HHANDLER__ *> mHandlers;
};
} // namespace pursuittest
