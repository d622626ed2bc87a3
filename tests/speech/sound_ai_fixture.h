#pragma once
// A sound AI over a scripted world, for the sound AI, voice and flow tests. The world is a running
// simulation (tasks "Speech" and "Comment" in the game's order) whose vault holds a "default"
// speechtune and pursuit levels, a local player whose car (a simable with a rigid body and a
// vehicle) the test moves, steers and heats, scripted pursuits and road blocks, and cop cars with
// positions, activity, line of sight (through a pursuit AI's time since the target was seen) and
// road-block membership. WorldTimer is stepped by the test; every scheduled line is logged.
//
//   soundaitest::SoundAIWorld world;                       // the tune of DefaultTune()
//   auto &pursuit = world.AddPursuit(true);                // a player pursuit, in sight
//   auto &cop = world.AddCop({0, 0, 20});                  // a cop car ("copsport") that sees the player
//   world.player.heat = 2.0f;
//   world.Run(5.0f);                                       // 5 s of "Speech" and "Comment" tasks
//   EXPECT_EQ(world.ai->GetPursuitState(), SoundAI::kActive);
//   world.log.Named("Setup_AttmptVehStp")...
#include "base/message_system.h"
#include "cars/car_part_names.h"
#include "events/car_event_fakes.h"
#include "police/ai_road_block.h"
#include "police/ipursuit.h"
#include "police/ipursuit_ai.h"
#include "police/iroad_block.h"
#include "sim/iattachable.h"
#include "sim/sim.h"
#include "sim/sim_attachments.h"
#include "speech/sound_ai.h"
#include "speech/speech_event_log.h"
#include "speech/speech_manager_reset.h"
#include "support/cop_mgr_fake.h"
#include "support/perpetrator_fake.h"
#include "support/player_fake.h"
#include "support/pursuit_fake.h"
#include "support/pursuit_writer.h"
#include "support/sim_fixture.h"
#include "support/speech_data_writer.h"
#include "support/vehicle_ai_fake.h"
#include "vehicle/irenderable.h"
#include "world/road_nav.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace soundaitest
{
// The speechtune values the world's "default" collection holds.
struct TuneDesc
{
    float TimeConsideredLostNoLOS = 2.0f;
    float PursuitInactivityTimer[3] = {4.0f, 20.0f, 0.0f}; // A = 6 s, B = 22 s of no sight
    float NoLOSCommentaryTime = 8.0f;
    float MinSpeedConsideredStopped = 5.0f; // mph
    float PursuitDurationHighIntensity = 600.0f;
    signed char HighIntensityMark = 4;
    float BlowbyInterval = 5.0f;
    float AIRacerProximity = 50.0f;
    float MinTimeConsideredStopped = 3.0f;
    float PursuitInitDelay = 1.0f;
    float MinHealthForCommentary = 0.5f;        // voices: at least this much health bails out calmly
    float MinPursuitDurationForBailouts = 3.0f; // s
    float SuspectOutrunRange = 100.0f;          // m
    float BURemindTime = 10.0f;                 // s
    float RBOutcomeTimer = 2.0f;                // s a road block's outcome waits
    float RBPostOutcomeResetTime = 4.0f;        // s before the next road block is followed
    // Collisions: the mph of summed impulse from intensity 0 to 1, the intensities of a counted
    // traffic hit and of a cop's bail-out, the share of the impact speed a crash loses.
    float PlayerSmashSpeedRange[2] = {0.0f, 100.0f};
    float MinIntensityTrafficSmash = 0.4f;
    float MinIntensityCopSmash = 0.4f;
    float CrashSlowdownPct = 0.5f;
    float RangeForSpotterBranch = 0.0f; // m; 0: no blow-by starts a pursuit as spotted
    float SpeedDiffForBlowby = 0.0f;    // mph
    int MinHavocForSuspectBehavior = 0;
};

// more: the test's own classes and collections, added after the world's.
inline testsupport::SimHarness::Extra TuneExtra(const TuneDesc &tune, const testsupport::PursuitFixture &pursuit,
                                                const testsupport::SimHarness::Extra &more = {})
{
    return [tune, pursuit, more](testsupport::VaultSchema &schema, testsupport::VaultDesc &vault)
    {
        testsupport::AddSpeechClasses(schema);
        vault.ExportClass("speechtune");
        testsupport::CollectionDesc &c = vault.Collection("speechtune", "default");
        c.Set("TimeConsideredLostNoLOS", tune.TimeConsideredLostNoLOS)
            .SetArray("PursuitInactivityTimer", {testsupport::AttribValue(tune.PursuitInactivityTimer[0]),
                                                 testsupport::AttribValue(tune.PursuitInactivityTimer[1]),
                                                 testsupport::AttribValue(tune.PursuitInactivityTimer[2])})
            .Set("NoLOSCommentaryTime", tune.NoLOSCommentaryTime)
            .Set("MinSpeedConsideredStopped", tune.MinSpeedConsideredStopped)
            .Set("PursuitDurationHighIntensity", tune.PursuitDurationHighIntensity)
            .Set("HighIntensityMark", testsupport::AttribValue::Of<signed char>(tune.HighIntensityMark))
            .Set("BlowbyInterval", tune.BlowbyInterval)
            .Set("AIRacerProximity", tune.AIRacerProximity)
            .Set("MinTimeConsideredStopped", tune.MinTimeConsideredStopped)
            .Set("PursuitInitDelay", tune.PursuitInitDelay)
            .Set("MinHealthForCommentary", tune.MinHealthForCommentary)
            .Set("MinPursuitDurationForBailouts", tune.MinPursuitDurationForBailouts)
            .Set("SuspectOutrunRange", tune.SuspectOutrunRange)
            .Set("BURemindTime", tune.BURemindTime)
            .Set("RBOutcomeTimer", tune.RBOutcomeTimer)
            .Set("RBPostOutcomeResetTime", tune.RBPostOutcomeResetTime)
            .SetArray("PlayerSmashSpeedRange", {testsupport::AttribValue(tune.PlayerSmashSpeedRange[0]),
                                                testsupport::AttribValue(tune.PlayerSmashSpeedRange[1])})
            .Set("MinIntensityTrafficSmash", tune.MinIntensityTrafficSmash)
            .Set("MinIntensityCopSmash", tune.MinIntensityCopSmash)
            .Set("CrashSlowdownPct", tune.CrashSlowdownPct)
            .Set("RangeForSpotterBranch", tune.RangeForSpotterBranch)
            .Set("SpeedDiffForBlowby", tune.SpeedDiffForBlowby)
            .Set("MinHavocForSuspectBehavior", tune.MinHavocForSuspectBehavior);
        testsupport::AddPursuitFixture(schema, vault, pursuit);
        if (more)
            more(schema, vault);
    };
}

// The player's perpetrator: heat, pursuit level and the 911 call time it was given.
class ScriptedPerp : public testsupport::PerpetratorFake
{
  public:
    explicit ScriptedPerp(cartest::TestCar &car) : testsupport::PerpetratorFake(&car) {}
};

// A cop's pursuit AI as the voices read it: in formation, in position, offset, time since seen.
class ScriptedPursuitAI : public cartest::AbortingPursuitAI
{
  public:
    explicit ScriptedPursuitAI(cartest::TestCar &car) : cartest::AbortingPursuitAI(&car) {}
    bool GetInFormation() const override { return inFormation; }
    bool GetInPosition() const override { return inPosition; }
    const UMath::Vector3 &GetPursuitOffset() const override { return offset; }
    float GetTimeSinceTargetSeen() const override { return sinceSeen; }

    bool inFormation = false;
    bool inPosition = false;
    UMath::Vector3 offset{};
    float sinceSeen = 0.0f; // s; below 0.05 the cop sees the player
};

// A scripted car: a simable with a rigid body (position, forward, velocity) and its vehicle.
class ScriptedCar : public cartest::AbortingVehicle
{
  public:
    ScriptedCar(cartest::TestCar &car, DriverClass driver, const char *vehicleClass, const char *key, eVehicleList list)
        : cartest::AbortingVehicle(&car), car(car), driver(driver), vclass(vehicleClass),
          key(key != nullptr ? UCrc32(key).GetValue() : 0)
    {
        IVehicle::AddToList(VEHICLE_ALL);
        IVehicle::AddToList(list);
    }
    ~ScriptedCar() override { IVehicle::UnList(); }

    ISimable *GetSimable() override { return &car; }
    const ISimable *GetSimable() const override { return &car; }
    const UMath::Vector3 &GetPosition() const override { return car.GetPosition(); }
    CarType GetModelType() const override { return modelType; }
    const UCrc32 &GetVehicleClass() const override { return vclass; }
    const Attrib::Gen::pvehicle &GetVehicleAttributes() const override { return attributes; }
    const char *GetVehicleName() const override { return "scripted"; }
    unsigned int GetVehicleKey() const override { return key; }
    DriverClass GetDriverClass() const override { return driver; }
    bool IsDestroyed() const override { return false; }
    bool IsActive() const override { return active; }
    float GetSpeed() const override { return speed; }
    float GetAbsoluteSpeed() const override { return speed; }
    float GetSpeedometer() const override { return speed; }
    IVehicleAI *GetAIVehiclePtr() const override { return nullptr; }
    const FECustomizationRecord *GetCustomizations() const override { return customizations; }
    bool IsGlareOn(VehicleFX::ID) const override { return false; }

    cartest::TestCar &car;
    DriverClass driver;
    UCrc32 vclass;
    unsigned int key;
    bool active = true;
    float speed = 0.0f; // m/s
    Attrib::Gen::pvehicle attributes;
    CarType modelType = NUM_CARTYPES;
    const FECustomizationRecord *customizations = nullptr; // none: the car is stock
};

// One car of the world with the simable, rigid body and vehicle in one object.
class WorldCar : public cartest::TestCar
{
  public:
    WorldCar(cartest::Log &log, unsigned int worldID) : cartest::TestCar(log, worldID) {}
    HSIMABLE__ *GetOwnerHandle() const override { return GetInstanceHandle(); }
    const UMath::Vector3 &GetLinearVelocity() const override { return velocity; }
    void GetLinearVelocity(UMath::Vector3 &v) const override { v = velocity; }
    float GetSpeed() const override { return vehicle != nullptr ? vehicle->speed : 0.0f; }
    void GetForwardVector(UMath::Vector3 &forward) const override
    {
        forward = {transform.v2.x, transform.v2.y, transform.v2.z};
    }

    void GetRightVector(UMath::Vector3 &right) const override
    {
        right = {transform.v0.x, transform.v0.y, transform.v0.z};
    }
    void GetDimension(UMath::Vector3 &half) const override { half = dimension; }
    UMath::Vector3 GetDimension() const override { return dimension; }
    IModel *GetModel() override { return model; }
    const IModel *GetModel() const override { return model; }

    void Place(const UMath::Vector3 &p) { transform.v3 = {p.x, p.y, p.z, 1.0f}; }
    // Heads the car along the unit direction d (y up) at speed m/s.
    void Drive(const UMath::Vector3 &d, float mps)
    {
        transform.v2 = {d.x, d.y, d.z, 0.0f};
        transform.v0 = {d.z, 0.0f, -d.x, 0.0f};
        velocity = {d.x * mps, d.y * mps, d.z * mps};
        if (vehicle != nullptr)
            vehicle->speed = mps;
    }

    ScriptedCar *vehicle = nullptr;
    ScriptedPursuitAI *pursuitAI = nullptr;
    UMath::Vector3 velocity{};
    UMath::Vector3 dimension = {1.0f, 0.7f, 2.4f}; // half extents: across, up, along
    IModel *model = nullptr;
};

// A scripted pursuit: player pursuit or not, sight, re-acquiring, status, cool-down, road block.
// Attachable like the game's pursuits, so that what follows it hears when it goes.
class ScriptedPursuit : public UTL::COM::Object, public testsupport::PursuitFake, public IAttachable
{
  public:
    explicit ScriptedPursuit(bool player)
        : UTL::COM::Object(2), testsupport::PursuitFake(this), IAttachable(this), player(player), mAttachments(this)
    {
    }
    ~ScriptedPursuit() override { mAttachments.DetachAll(); }

    bool Attach(UTL::COM::IUnknown *object) override { return mAttachments.Attach(object); }
    bool Detach(UTL::COM::IUnknown *object) override { return mAttachments.Detach(object); }
    bool IsAttached(const UTL::COM::IUnknown *object) const override { return mAttachments.IsAttached(object); }
    void OnAttached(IAttachable *) override {}
    void OnDetached(IAttachable *) override {}
    Sim::Attachments *GetAttachments() const override { return const_cast<Sim::Attachments *>(&mAttachments); }

    bool IsPlayerPursuit() const override { return player; }
    bool IsPerpInSight() const override { return inSight; }
    bool AttemptingToReAquire() const override { return reacquiring; }
    ePursuitStatus GetPursuitStatus() const override { return status; }
    float GetCoolDownTimeRemaining() const override { return coolDownLeft; }
    IRoadBlock *GetRoadBlock() const override { return roadBlock; }
    FormationType GetFormationType() const override { return formation; }
    float GetBackupETA() const override { return backupETA; }
    float TimeUntilBusted() const override { return untilBusted; }
    bool IsCollapseActive() const override { return collapse; }
    bool IsFinisherActive() const override { return finisher; }
    float GetEvadeLevel() const override { return evadeLevel; }

    bool player;
    bool inSight = true;
    bool reacquiring = false;
    ePursuitStatus status = PS_INITIAL_CHASE;
    float coolDownLeft = 0.0f;
    IRoadBlock *roadBlock = nullptr;
    FormationType formation = FOLLOW;
    float backupETA = 0.0f;
    float untilBusted = 0.0f;
    bool collapse = false;
    bool finisher = false;
    float evadeLevel = 0.0f;

  private:
    Sim::Attachments mAttachments;
};

// A car's drive-to navigator, off any road network: the untagged road 0.
class ScriptedDriver : public testsupport::AbortingVehicleAI
{
  public:
    explicit ScriptedDriver(cartest::TestCar &car) : testsupport::AbortingVehicleAI(&car) {}
    WRoadNav *GetDriveToNav() override { return &nav; }
    WRoadNav nav;
};

// How a car shows on screen: drawable, in view, distance to the view.
class ScriptedRenderable : public IRenderable
{
  public:
    explicit ScriptedRenderable(cartest::TestCar &car) : IRenderable(&car) {}
    bool InView() const override { return inView; }
    bool IsRenderable() const override { return renderable; }
    HMODEL__ *GetModelHandle() const override { std::abort(); }
    IModel *GetModel() override { std::abort(); }
    const IModel *GetModel() const override { std::abort(); }
    float DistanceToView() const override { return distance; }

    bool inView = true;
    bool renderable = true;
    float distance = 10.0f; // m
};

// A road block of the cars the test names, with or without spike strips, its centre and its
// damaged and destroyed cops; nothing else is read.
class ScriptedRoadBlock : public UTL::COM::Object, public IRoadBlock
{
  public:
    ScriptedRoadBlock() : UTL::COM::Object(1), IRoadBlock(this) {}
    int GetNumSpikeStrips() const override { return spikes; }
    IVehicle *IsComprisedOf(HSIMABLE__ *h) override
    {
        for (WorldCar *car : members)
            if (car->GetInstanceHandle() == h)
                return car->vehicle;
        return nullptr;
    }
    IPursuit *GetPursuit() const override { return pursuit; }

    // A car of the block, as its voice and its vehicle list see it.
    void Add(WorldCar &car)
    {
        members.push_back(&car);
        vehicles.push_back(car.vehicle);
    }

    std::vector<WorldCar *> members;
    int spikes = 0;
    IPursuit *pursuit = nullptr;
    VehicleList vehicles;
    SmackableList smackables; // the props the suspect may hit
    UMath::Vector3 centre{};
    int copsDamaged = 0;
    int copsDestroyed = 0;

    void AddVehicle(IVehicle *) override { std::abort(); }
    void AddSmackable(IPlaceableScenery *, bool) override { std::abort(); }
    void RemoveVehicle(IVehicle *) override { std::abort(); }
    void ReleaseAllSmackables() override { std::abort(); }
    int GetNumCops() const override { std::abort(); }
    void SetPursuit(IPursuit *) override { std::abort(); }
    void SetDodged(bool) override { std::abort(); }
    bool GetDodged() const override { std::abort(); }
    int GetNumCopsDamaged() const override { return copsDamaged; }
    int GetNumCopsDestroyed() const override { return copsDestroyed; }
    void IncNumCopsDamaged() override { std::abort(); }
    void IncNumCopsDestroyed() override { std::abort(); }
    const UMath::Vector3 &GetRoadBlockCentre() const override { return centre; }
    const UMath::Vector3 &GetRoadBlockDir() const override { std::abort(); }
    void SetRoadBlockCentre(const UMath::Vector3 &, const UMath::Vector3 &) override { std::abort(); }
    float GetMinDistanceToTarget(float, float &, IVehicle **) override { std::abort(); }
    bool IsPerpCheating() const override { std::abort(); }
    const VehicleList &GetVehicles() const override { return vehicles; }
    const SmackableList &GetSmackables() const override { return smackables; }
};

// The cop manager as the sound AI asks it: the lock-out left and the lock-outs it was told.
using ScriptedCopMgr = testsupport::CopMgrFake;

// The world: simulation, vault, player, cars, pursuits, the sound AI and the speech log.
class SoundAIWorld
{
  public:
    explicit SoundAIWorld(const TuneDesc &tune = TuneDesc(),
                          const testsupport::PursuitFixture &levels = testsupport::StandardPursuitFixture(),
                          const testsupport::SimHarness::Extra &more = {})
        : mSavedDisableCops(ICopMgr::mDisableCops), sim(testsupport::SimTaskOrder(), {}, TuneExtra(tune, levels, more))
    {
        speechtest::ResetSpeechManager();
        Vexil::System::Init(); // the post office lives for the program once made
        // A race started without cops leaves them disabled; the sound AI's cop lines need them.
        ICopMgr::mDisableCops = false;
        sim.Init();
        WorldTimer = Timer(4000);
        playerCar = &AddCar(DRIVER_HUMAN, "CAR", nullptr, VEHICLE_PLAYERS);
        player = &playerCar->Add<ScriptedPerp>();
        player->level = Attrib::Gen::pursuitlevels(Attrib::StringToKey("heat1"));
        localPlayer = std::make_unique<LocalPlayerObject>(playerCar);
        ai = new SoundAI();
    }
    ~SoundAIWorld()
    {
        delete ai;
        SoundAI::mRefCount = 0;
        localPlayer.reset();
        mPursuits.clear();
        mCars.clear();
        sim.Shutdown();
        speechtest::ResetSpeechManager();
        ICopMgr::mDisableCops = mSavedDisableCops;
    }

    WorldCar &AddCar(DriverClass driver, const char *vehicleClass, const char *key, eVehicleList list)
    {
        mCars.push_back(std::make_unique<WorldCar>(carLog, static_cast<unsigned int>(mCars.size() + 1)));
        WorldCar &car = *mCars.back();
        car.vehicle = &car.Add<ScriptedCar>(driver, vehicleClass, key, list);
        return car;
    }
    // A cop car at p that sees the player (sinceSeen 0) unless told otherwise. The default key
    // gives it a battalion (Super_Pursuit), so that it gets a voice on no named road.
    WorldCar &AddCop(const UMath::Vector3 &p, const char *key = "copsport", bool sees = true)
    {
        WorldCar &car = AddCar(DRIVER_COP, "CAR", key, VEHICLE_AICOPS);
        car.Place(p);
        car.pursuitAI = &car.Add<ScriptedPursuitAI>();
        car.pursuitAI->sinceSeen = sees ? 0.0f : 10.0f;
        return car;
    }
    WorldCar &AddHeli(const UMath::Vector3 &p)
    {
        WorldCar &car = AddCar(DRIVER_COP, "CHOPPER", "copheli", VEHICLE_AICOPS);
        car.Place(p);
        car.pursuitAI = &car.Add<ScriptedPursuitAI>();
        return car;
    }
    ScriptedPursuit &AddPursuit(bool playerPursuit)
    {
        mPursuits.push_back(std::make_unique<ScriptedPursuit>(playerPursuit));
        return *mPursuits.back();
    }
    void RemovePursuit(ScriptedPursuit &pursuit)
    {
        for (auto it = mPursuits.begin(); it != mPursuits.end(); ++it)
            if (it->get() == &pursuit)
            {
                mPursuits.erase(it);
                return;
            }
    }

    // One "Speech" task run (and a "Comment" run every fourth... as the tasks' rates give) at the
    // world time now; then the time moves on by dt.
    void Tick(float dt = 0.1f)
    {
        ai->OnTask(ai->mMainUpdate, dt);
        mComment += dt;
        if (mComment >= 0.25f - 1e-4f)
        {
            mComment = 0.0f;
            ai->OnTask(ai->mProcessObservations, 0.25f);
        }
        WorldTimer += Timer().SetTime(dt);
    }
    // seconds of ticks of 0.1 s.
    void Run(float seconds)
    {
        for (int i = 0, n = static_cast<int>(seconds * 10.0f + 0.5f); i < n; ++i)
            Tick();
    }

  private:
    bool mSavedDisableCops;

  public:
    testsupport::SimHarness sim;
    cartest::Log carLog;
    WorldCar *playerCar = nullptr;
    ScriptedPerp *player = nullptr;
    SoundAI *ai = nullptr;
    speechtest::SpeechEventLog log;

  private:
    class LocalPlayerObject : public UTL::COM::Object, public testsupport::NeutralPlayer
    {
      public:
        explicit LocalPlayerObject(ISimable *car) : UTL::COM::Object(1), testsupport::NeutralPlayer(this, car) {}
    };

    std::unique_ptr<LocalPlayerObject> localPlayer;
    std::vector<std::unique_ptr<WorldCar>> mCars;
    std::vector<std::unique_ptr<ScriptedPursuit>> mPursuits;
    float mComment = 0.0f;
};
} // namespace soundaitest

#pragma GCC diagnostic pop
