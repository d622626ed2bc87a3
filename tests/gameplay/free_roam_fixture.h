#pragma once
// Free roam around the player's car: a gameplay pack with markers (and whatever a test adds), the
// manager started, a race status that roams or races, and the first local player in a car whose
// AI, suspect record, engine damage and human AI a test switches on. A cop manager and a cut-scene
// stand in when a test makes them. Whatever a test is not about aborts.
#include "ai/ihuman_ai.h"
#include "ai/iperpetrator.h"
#include "ai/ivehicle_ai.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gmanager.h"
#include "gameplay/inis.h"
#include "gameplay_fixture.h"
#include "hud/ihud.h"
#include "hud/imenu_zone_trigger.h"
#include "police/icop_mgr.h"
#include "support/ai_fixture.h"
#include "support/player_fake.h"
#include "support/pursuit_fake.h"
#include "support/race_writer.h"
#include "support/vehicle_ai_fake.h"
#include "vehicle/iengine_damage.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace freeroamtest
{
using testsupport::AttribValue;
using testsupport::CollectionKey;

// A pursuit whose status and cost a test sets.
class Pursuit : public UTL::COM::Object, public testsupport::PursuitFake
{
  public:
    // The COM object is the first base, so it is complete before the fake receives it as its
    // owner; Player, CopMgr and CutScene keep the same order.
    Pursuit() : UTL::COM::Object(1), testsupport::PursuitFake(this) {}
    ePursuitStatus GetPursuitStatus() const override { return status; }
    int CalcTotalCostToState() const override { return cost; }
    ePursuitStatus status = PS_INITIAL_CHASE;
    int cost = 0;
};

// The AI of the player's car: its pursuit, target and navigator.
class CarAI : public testsupport::AbortingVehicleAI
{
  public:
    explicit CarAI(UTL::COM::Object *owner) : testsupport::AbortingVehicleAI(owner) {}
    // The getters hand on whatever is set here, null included, so a car can have an AI yet no
    // pursuit, target or navigator. The pointers are borrowed: the test keeps what they point to
    // alive.
    IPursuit *pursuit = nullptr;
    AITarget *target = nullptr;
    WRoadNav *nav = nullptr;

    IPursuit *GetPursuit() override { return pursuit; }
    AITarget *GetTarget() const override { return target; }
    WRoadNav *GetDriveToNav() override { return nav; }
};

// The car's suspect side: heat, cost to the state and pending reputation.
class Perp : public IPerpetrator
{
  public:
    explicit Perp(UTL::COM::Object *owner) : IPerpetrator(owner) {}
    // A test writes these directly. The calls that would add to the cost or the pending points
    // abort, so code under test may read them but not change them; heat is the exception, through
    // SetHeat.
    float heat = 0.0f;
    int cost = 0, pendingNormal = 0, pendingCops = 0;
    float GetHeat() const override { return heat; }
    void SetHeat(float h) override { heat = h; }
    int GetCostToState() const override { return cost; }
    int GetPendingRepPointsNormal() const override { return pendingNormal; }
    int GetPendingRepPointsFromCopDestruction() const override { return pendingCops; }
    // The two racer-info calls are tolerated instead of aborting: the getter reports none and the
    // setter drops its argument, so a set never shows in a later get.
    GRacerInfo *GetRacerInfo() const override { return nullptr; }
    void SetRacerInfo(GRacerInfo *) override {}
    const Attrib::Gen::pursuitescalation *GetPursuitEscalationAttrib() const override { std::abort(); }
    const Attrib::Gen::pursuitlevels *GetPursuitLevelAttrib() const override { std::abort(); }
    const Attrib::Gen::pursuitsupport *GetPursuitSupportAttrib() const override { std::abort(); }
    void AddCostToState(int) override { std::abort(); }
    void SetCostToState(int) override { std::abort(); }
    bool IsRacing() const override { std::abort(); }
    bool IsBeingPursued() const override { std::abort(); }
    bool IsHiddenFromCars() const override { std::abort(); }
    bool IsHiddenFromHelicopters() const override { std::abort(); }
    bool IsPartiallyHidden(float &) const override { std::abort(); }
    void AddToPendingRepPointsFromCopDestruction(int) override { std::abort(); }
    void AddToPendingRepPointsNormal(int) override { std::abort(); }
    void ClearPendingRepPoints() override { std::abort(); }
    float GetLastTrafficHitTime() const override { std::abort(); }
    void Set911CallTime(float) override { std::abort(); }
    float Get911CallTime() const override { std::abort(); }
};

// Damage state of the car's engine, written by the code under test or by the test itself. Blown
// and sabotaged are independent: sabotage does not blow the engine until someone calls Blow.
class Engine : public IEngineDamage
{
  public:
    explicit Engine(UTL::COM::Object *owner) : IEngineDamage(owner) {}
    bool IsBlown() const override { return blown; }
    void Blow() override { blown = true; }
    void Sabotage(float time) override { sabotage = time; }
    // Follows from the stored time alone: Sabotage(5.0f) makes it true and Sabotage(0.0f) false
    // again. Nothing here counts the time down.
    bool IsSabotaged() const override { return sabotage > 0.0f; }
    void Repair() override { std::abort(); }
    bool blown = false;
    float sabotage = 0.0f;
};

// Holds the AI control switch of the player's car and counts how often it is set; the other calls
// abort.
class HumanAI : public IHumanAI
{
  public:
    explicit HumanAI(UTL::COM::Object *owner) : IHumanAI(owner) {}
    bool GetAiControl() const override { return aiControl; }
    void SetAiControl(bool on) override
    {
        aiControl = on;
        // Counts calls, not flips: switching on twice gives 2 although the second call changes
        // nothing. A test can tell a repeated order from a single one.
        ++changes;
    }
    bool aiControl = false;
    int changes = 0;
    bool ChangeDragLanes(bool) override { std::abort(); }
    bool IsPlayerSteering() override { std::abort(); }
    void SetWorldMoment(const UMath::Vector3 &, float) override { std::abort(); }
    const UMath::Vector3 &GetWorldMomentPosition() const override { std::abort(); }
    float GetWorldMomentRadius() const override { std::abort(); }
    void ClearWorldMoment() override { std::abort(); }
    bool IsFacingWrongWay() const override { std::abort(); }
};

// The player's vehicle: where it was put and whether it takes part in the simulation.
class PlacedVehicle : public aitest::TestVehicle
{
  public:
    explicit PlacedVehicle(aitest::TestCar &car) : aitest::TestVehicle(car) {}
    bool SetVehicleOnGround(const UMath::Vector3 &p, const UMath::Vector3 &d) override
    {
        // Only notes the request and reports success, without passing it to the base class. The
        // two vectors hold the last placement, while placed tells how many there were.
        ground = p;
        heading = d;
        ++placed;
        return true;
    }
    void Activate() override { active = true; }
    void Deactivate() override { active = false; }
    bool IsActive() const override { return active; }
    UMath::Vector3 ground{}, heading{};
    int placed = 0;
    // A car starts out active, so a test of activation has to deactivate it first.
    bool active = true;
};

// The player's car, a player's object; its interfaces beyond the vehicle come when asked for.
class PlayerCar : public aitest::TestCar
{
  public:
    PlayerCar() : vehicle(*this) {}
    // Both answers come from one pointer, which is null until a Player is built with this car;
    // until then the car does not count as a player's.
    IPlayer *GetPlayer() const override { return player; }
    bool IsPlayer() const override { return player != nullptr; }
    HSIMABLE__ *Handle() const { return GetInstanceHandle(); }
    CarAI &AI()
    {
        // Created on the first call with the car as owner and returned again after that, so the
        // reference stays good as long as the car lives. The three accessors below work the same
        // way, and a test that skips one leaves the car without that interface.
        if (!mAI)
            mAI = std::make_unique<CarAI>(this);
        return *mAI;
    }
    Perp &Suspect()
    {
        if (!mPerp)
            mPerp = std::make_unique<Perp>(this);
        return *mPerp;
    }
    Engine &EngineDamage()
    {
        if (!mEngine)
            mEngine = std::make_unique<Engine>(this);
        return *mEngine;
    }
    HumanAI &Human()
    {
        if (!mHuman)
            mHuman = std::make_unique<HumanAI>(this);
        return *mHuman;
    }

    PlacedVehicle vehicle;
    IPlayer *player = nullptr;

  private:
    // As members these are destroyed before the TestCar base, so the interfaces go while the
    // object they were given as owner still exists.
    std::unique_ptr<CarAI> mAI;
    std::unique_ptr<Perp> mPerp;
    std::unique_ptr<Engine> mEngine;
    std::unique_ptr<HumanAI> mHuman;
};

// The gate zone of the player's HUD: what it was told, and the type it claims.
class Zone : public IMenuZoneTrigger
{
  public:
    using IMenuZoneTrigger::EnterTrigger;
    // Logged as the bare word without looking at the instance, so a null one does no harm here.
    void EnterTrigger(GRuntimeInstance *) override { log.push_back("race"); }
    // The overloads and ExitTrigger share one log, so the order of entering and leaving can be
    // checked. The type is appended to a string and must not be null.
    void EnterTrigger(const char *type) override { log.push_back(std::string("enter ") + type); }
    void ExitTrigger() override { log.push_back("exit"); }
    // Compares the text and not the address, so t must point to a string. The claimed type is set
    // by the test and does not follow from what EnterTrigger was told.
    bool IsType(const char *t) const override { return type == t; }
    void RequestDoAction() override { log.push_back("action"); }
    std::string type;
    std::vector<std::string> log;
};

// A HUD whose one working part is the gate zone, owned by value so that its log can be read after
// the calls.
class Hud : public IHud
{
  public:
    void JoyEnable() override {}
    IMenuZoneTrigger *GetMenuZoneTrigger() override { return hasZone ? &zone : nullptr; }
    // False plays a HUD without a gate zone: the getter then returns null, though the zone and its
    // log stay in place.
    bool hasZone = true;
    Zone zone;
};

// A local player bound to a car and owning a HUD; the settings index is fixed at construction.
class Player : public UTL::COM::Object, public testsupport::NeutralPlayer
{
  public:
    Player(PlayerCar *car, int settingsIndex)
        : UTL::COM::Object(1), testsupport::NeutralPlayer(this, car), mSettingsIndex(settingsIndex)
    {
        // Links the car back to its player, which makes IsPlayer() true on the car. With a null
        // car there is nothing to link.
        if (car != nullptr)
            car->player = this;
    }
    // The getter is const but returns a HUD that callers may change; the cast lets the zone behind
    // it write its log.
    IHud *GetHud() const override { return const_cast<Hud *>(&hud); }
    int GetSettingsIndex() const override { return mSettingsIndex; }
    Hud hud;

  private:
    int mSettingsIndex;
};

// A cop manager that records what it is asked and whose pursuit gains a cop when the test says so.
class CopMgr : public UTL::COM::Object, public ICopMgr
{
  public:
    CopMgr() : UTL::COM::Object(1), ICopMgr(this) {}
    bool VehicleSpawningEnabled(bool) override { return true; }
    void ResetCopsForRestart(bool) override { log.push_back("reset"); }
    void SetAllBustedTimersToZero() override {}
    void PursuitIsEvaded(IPursuit *) override {}
    bool IsCopRequestPending() override { return false; }
    bool IsCopSpawnPending() const override { return false; }
    void SpawnCop(UMath::Vector3 &p, UMath::Vector3 &, const char *name, bool, bool) override
    {
        // Copied because p is the caller's variable. Only the last position is kept, while the log
        // gains an entry for each spawn.
        spawnedAt = p;
        log.push_back(std::string("spawn ") + name);
    }
    bool PlayerPursuitHasCop() const override { return hasCop; }
    bool CanPursueRacers() override { return false; }
    bool IsPlayerPursuitActive() override { return false; }
    // Lockouts share the log with resets, spawns and pursuits, so a test can check the order
    // between them. A pursuit at heat 3 is logged as "pursue 3".
    void LockoutCops(bool lockout) override { log.push_back(lockout ? "lock" : "unlock"); }
    void NoNewPursuitsOrCops() override {}
    void PursueAtHeatLevel(int heat) override { log.push_back("pursue " + std::to_string(heat)); }
    float GetLockoutTimeRemaining() const override { return 0.0f; }

    bool hasCop = false;
    UMath::Vector3 spawnedAt{};
    std::vector<std::string> log;
};

// A cut-scene that only has to exist.
class CutScene : public UTL::COM::Object, public INIS
{
  public:
    CutScene() : UTL::COM::Object(1), INIS(this) {}
    // From here on each call aborts, so a test that passes with a cut-scene present shows that the
    // code reached for none of its methods.
    void ServiceLoads() override { std::abort(); }
    void AddCar(UCrc32, IVehicle *) override { std::abort(); }
    IVehicle *GetCar(UCrc32) override { std::abort(); }
    void StartLocation(const UMath::Vector3 &, float) override { std::abort(); }
    void StartLocationInRenderCoords(const bVector3 &, unsigned short) override { std::abort(); }
    const UMath::Matrix4 &GetStartLocation() const override { std::abort(); }
    const UMath::Matrix4 &GetStartCameraLocation() const override { std::abort(); }
    void SetPreMovie(const char *) override { std::abort(); }
    void SetPostMovie(const char *) override { std::abort(); }
    unsigned int GetType() const override { std::abort(); }
    void Load(unsigned int, const char *, int, bool) override { std::abort(); }
    bool SkipOverNIS() override { std::abort(); }
    void Pause() override { std::abort(); }
    void UnPause() override { std::abort(); }
    bool IsLoaded() const override { std::abort(); }
    bool IsPlaying() const override { std::abort(); }
    bool InMovie() const override { std::abort(); }
    ICEScene *GetScene() override { std::abort(); }
    CAnimScene *GetAnimScene() override { std::abort(); }
    void Release() override { std::abort(); }
    void StartEvents() override { std::abort(); }
    void FireEventTag(const char *) override { std::abort(); }
    void ResetEvents(float) override { std::abort(); }
    void StartPlayingNow() override { std::abort(); }
    bool IsWorldMomement() const override { std::abort(); }
};

// Wraps three floats as the vector value that a marker's "Position" field takes.
inline AttribValue Vec(float x, float y, float z)
{
    return AttribValue::Of(UMath::Vector3{x, y, z});
}

// The usual order in a test is BasePack, its own additions, Start, Drive and then Tick; Race can
// follow Start to swap in a racing status.
class FreeRoamTest : public testsupport::GameplayTest
{
  protected:
    void TearDown() override
    {
        // Reset by hand because the members would otherwise live until the fixture's destructor,
        // which runs after GameplayTest::TearDown.
        mStatus.reset();
        mPlayer.reset();
        GameplayTest::TearDown();
    }

    // A pack with the fields free roam reads, two markers and what the test adds.
    static testsupport::GameplayPackWriter BasePack()
    {
        testsupport::GameplayPackWriter pack;
        testsupport::DeclareRaceFields(pack);
        testsupport::ClassDesc &cls = pack.Schema().Class("gameplay");
        const char *const fields[][2] = {
            {"Rotation", "float"},         {"LocalizationTag", "int"},          {"BinIndex", "int"},
            {"OpenWorldSpeedTrap", "int"}, {"RespawnMarker", "GCollectionKey"}, {"TargetActivity", "GCollectionKey"}};
        // A field that DeclareRaceFields has already declared is skipped, so none is declared
        // twice. cls refers into the pack, so the additions are part of what is returned.
        for (const auto &field : fields)
            if (cls.Find(field[0]) == nullptr)
                cls.Field(field[0], field[1]);
        pack.Collection("gpcore", "jump_a", "marker").Set("Position", Vec(10, 20, 3)).Set("Rotation", 90.0f);
        // Unlike jump_a, this marker sets no rotation of its own, so a test has both kinds at
        // hand.
        pack.Collection("gpcore", "jump_b", "marker").Set("Position", Vec(-5, 40, 1));
        return pack;
    }
    void Start(const testsupport::GameplayPackWriter &pack)
    {
        // The pack has to be in place before StartUp reads it; the status is made last, on top of
        // the started gameplay.
        PutPack(pack);
        StartUp();
        Roam();
    }
    void Roam()
    {
        // Dropped first because make_unique alone would construct the new status while the old one
        // still existed.
        mStatus.reset();
        mStatus = std::make_unique<GRaceStatus>(nullptr);
        mStatus->mPlayMode = GRaceStatus::kPlayMode_Roaming;
    }
    void Race()
    {
        // Starts from a fresh status without race parameters and changes only the mode, so
        // anything a test had set on the old status is gone.
        Roam();
        mStatus->mPlayMode = GRaceStatus::kPlayMode_Racing;
    }
    // The first local player in the car.
    void Drive(int settingsIndex = 0) { mPlayer = std::make_unique<Player>(&mCar, settingsIndex); }
    // The tick's free-roam steps in the manager's order.
    void Tick()
    {
        // Calls the steps directly and once each; no time passes here, so a test that needs
        // several ticks calls this several times.
        Manager().UpdatePursuit();
        Manager().UpdateTriggerAvailability();
        Manager().UpdateIconVisibility();
    }
    static uint32_t Key(const char *name) { return Attrib::StringToKey(name); }
    // Dereferences without a check, so a manager has to exist: use it after Start.
    GManager &Manager() { return *GManager::Get(); }

    // Declared before the player and the status so that it is destroyed last; the player holds a
    // pointer to it.
    PlayerCar mCar;
    std::unique_ptr<Player> mPlayer;
    std::unique_ptr<GRaceStatus> mStatus;
};
} // namespace freeroamtest

#pragma GCC diagnostic pop
