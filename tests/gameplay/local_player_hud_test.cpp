/*
 * Runs the local player's HUD task frame by frame against a faked car, pursuit and police cars,
 * and compares the calls that reach recording HUD elements with expected text lines. HudRig brings
 * up a simulation, creates the player with its HUD, hangs the recorders on that HUD and attaches
 * the car; the fixtures build on it with a race status, map zones or a gameplay pack. A test
 * changes plain members of the fakes, calls Tick and reads the log, which holds that one frame.
 * The race status, front-end database, post-race pursuit record, string table and simulation time
 * are global, so setup and teardown follow a fixed order and put back what they replace.
 */
#include "gameplay/local_player.h"

#include "ai/ihuman_ai.h"
#include "ai/iperpetrator.h"
#include "ai/ivehicle_ai.h"
#include "attrib/attrib_key.h"
#include "base/string_hash.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gameplay_fixture.h"
#include "gameplay/ginfraction_manager.h"
#include "gameplay/gmanager.h"
#include "gameplay/gtrigger.h"
#include "hud/fe_eng_hud.h"
#include "hud/post_race_pursuit_screen.h"
#include "main/event_queue.h"
#include "physics/vehicle_class.h"
#include "profile/fe_database_entry.h"
#include "sim/sim_activity.h"
#include "sim/sim_attachments.h"
#include "sim/sim_system.h"
#include "support/ai_fixture.h"
#include "support/event_queue.h"
#include "support/hud_fake.h"
#include "support/pursuit_fake.h"
#include "support/race_writer.h"
#include "support/sim_fixture.h"
#include "support/suspension_fake.h"
#include "support/track_writer.h"
#include "support/vehicle_ai_fake.h"
#include "track/track_path.h"
#include "ui/language.h"
#include "vehicle/icar_audio.h"
#include "vehicle/iengine.h"
#include "vehicle/irace_engine.h"
#include "vehicle/isuspension.h"
#include "vehicle/itransmission.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace local_player_hud_test
{

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace
{
using testsupport::HudLog;
using testsupport::RecordingHud;

// One object answers for both the engine and the transmission of the car. The getters that return
// numbers feed the tachometer, shift and NOS elements. The other overrides abort, so a HUD update
// that begins to read a further figure ends the test program at that call instead of passing on a
// made-up value.
class Engine final : public IEngine, public ITransmission
{
  public:
    explicit Engine(UTL::COM::Object *owner) : IEngine(owner), ITransmission(owner) {}
    float GetRPM() const override { return rpm; }
    float GetRedline() const override { return 7000.0f; }
    float GetMaxRPM() const override { return 8000.0f; }
    float GetNOSCapacity() const override { return 0.5f; }
    GearID GetGear() const override { return G_THIRD; }
    bool IsGearChanging() const override { return false; }
    ShiftPotential GetShiftPotential() const override { return SHIFT_POTENTIAL_UP; }
    ShiftStatus GetShiftStatus() const override { return SHIFT_STATUS_GOOD; }
    // Tests write this directly. It reaches the tachometer while the car has no CarAudio, and also
    // while it is staging for a drag race.
    float rpm = 3000.0f;

    float GetMinRPM() const override { std::abort(); }
    float GetPeakTorqueRPM() const override { std::abort(); }
    void MatchSpeed(float speed) override { std::abort(); }
    bool IsNOSEngaged() const override { std::abort(); }
    float GetNOSFlowRate() const override { std::abort(); }
    float GetNOSBoost() const override { std::abort(); }
    bool HasNOS() const override { std::abort(); }
    void ChargeNOS(float amount) override { std::abort(); }
    float GetMaxHorsePower() const override { std::abort(); }
    float GetMinHorsePower() const override { std::abort(); }
    float GetHorsePower() const override { std::abort(); }
    GearID GetTopGear() const override { std::abort(); }
    bool Shift(GearID gear) override { std::abort(); }
    bool IsReversing() const override { std::abort(); }
    float GetSpeedometer() const override { std::abort(); }
    float GetMaxSpeedometer() const override { std::abort(); }
    float GetDriveTorque() const override { std::abort(); }
    float GetShiftPoint(GearID from, GearID to) const override { std::abort(); }
};

// Supplies the perfect launch window in two parts: the lower end as the result and the width
// through the reference. With the defaults the window runs from 5000 to 5000 + 500 = 5500 rpm.
class RaceEngine final : public IRaceEngine
{
  public:
    explicit RaceEngine(UTL::COM::Object *owner) : IRaceEngine(owner) {}
    float GetPerfectLaunchRange(float &range) override
    {
        range = width;
        return start;
    }
    float start = 5000.0f; // rpm
    float width = 500.0f;  // rpm
};

// Reports 6100 rpm against the engine's default of 3000, so the number on the tachometer tells
// which of the two was read. A car has no such part until a test makes one.
class CarAudio final : public ICarAudio
{
  public:
    explicit CarAudio(UTL::COM::Object *owner) : ICarAudio(owner) {}
    float GetRPM() const override { return 6100.0f; }
};

// The player's side of the car's AI. Its presence matters as much as its one answer: with this
// part taken off the car, the HUD task sends nothing to the elements.
class HumanAI final : public IHumanAI
{
  public:
    explicit HumanAI(UTL::COM::Object *owner) : IHumanAI(owner) {}
    bool IsFacingWrongWay() const override { return wrongWay; }
    bool wrongWay = false;
    bool GetAiControl() const override { std::abort(); }
    bool ChangeDragLanes(bool left) override { std::abort(); }
    bool IsPlayerSteering() override { std::abort(); }
    void SetAiControl(bool aiControl) override { std::abort(); }
    void SetWorldMoment(const UMath::Vector3 &position, float radius) override { std::abort(); }
    const UMath::Vector3 &GetWorldMomentPosition() const override { std::abort(); }
    float GetWorldMomentRadius() const override { std::abort(); }
    void ClearWorldMoment() override { std::abort(); }
};

// The car's AI: only its pursuit is read.
class VehicleAI final : public testsupport::AbortingVehicleAI
{
  public:
    explicit VehicleAI(UTL::COM::Object *owner) : AbortingVehicleAI(owner) {}
    IPursuit *GetPursuit() override { return pursuit; }
    // A borrowed pointer. HudRig::Chase sets it and HudRig::Stop releases the object; a test may
    // set it back to null to end the chase without destroying the pursuit.
    IPursuit *pursuit = nullptr;

    bool GetWorldAvoidanceInfo(float dT, UMath::Vector3 &leftNormal, UMath::Vector3 &rightNormal) const override
    {
        std::abort();
    }
};

// Gives the hiding and reputation figures of the pursuit board. The two pending sums are shown as
// one, 300 + 40 = 340, but the post-race record keeps them apart. Returning true with 2.5 shows up
// as SetIsHiding 1 and SetTimeUntilHidden 2.5.
class Perpetrator final : public IPerpetrator
{
  public:
    explicit Perpetrator(UTL::COM::Object *owner) : IPerpetrator(owner) {}
    float GetHeat() const override { return 1.5f; }
    bool IsPartiallyHidden(float &howHidden) const override
    {
        howHidden = 2.5f;
        return true;
    }
    int GetPendingRepPointsNormal() const override { return 300; }
    int GetPendingRepPointsFromCopDestruction() const override { return 40; }
    GRacerInfo *GetRacerInfo() const override { return racer; }
    // Null until a test hands over the racer info that the race status made for this car, as the
    // speed trap test does before it ticks.
    GRacerInfo *racer = nullptr;

    void SetHeat(float heat) override { std::abort(); }
    const Attrib::Gen::pursuitescalation *GetPursuitEscalationAttrib() const override { std::abort(); }
    const Attrib::Gen::pursuitlevels *GetPursuitLevelAttrib() const override { std::abort(); }
    const Attrib::Gen::pursuitsupport *GetPursuitSupportAttrib() const override { std::abort(); }
    void AddCostToState(int cost) override { std::abort(); }
    int GetCostToState() const override { std::abort(); }
    void SetCostToState(int cost) override { std::abort(); }
    bool IsRacing() const override { std::abort(); }
    bool IsBeingPursued() const override { std::abort(); }
    bool IsHiddenFromCars() const override { std::abort(); }
    bool IsHiddenFromHelicopters() const override { std::abort(); }
    void AddToPendingRepPointsFromCopDestruction(int amount) override { std::abort(); }
    void AddToPendingRepPointsNormal(int amount) override { std::abort(); }
    void ClearPendingRepPoints() override { std::abort(); }
    void SetRacerInfo(GRacerInfo *info) override { std::abort(); }
    float GetLastTrafficHitTime() const override { std::abort(); }
    void Set911CallTime(float time) override { std::abort(); }
    float Get911CallTime() const override { std::abort(); }
};

// A pursuit activity with the figures the HUD shows.
class Pursuit final : public Sim::Activity, public testsupport::PursuitFake
{
  public:
    // Made with new and ended with Release, not delete, since its lifetime follows the reference
    // count.
    Pursuit() : Sim::Activity(1), testsupport::PursuitFake(this) {}
    bool IsPursuitBailed() const override { return bailed; }
    bool IsPerpInSight() const override { return true; }
    float GetPursuitDuration() const override { return 42.0f; }
    float GetCoolDownTimeRemaining() const override { return 3.0f; }
    float GetCoolDownTimeRequired() const override { return 8.0f; }
    int GetNumCopsRemainingInWave() const override { return 4; }
    int GetNumCopsDestroyed() const override { return 2; }
    UCrc32 GetMostRecentCopDestroyedType() const override { return UCrc32(0x1234u); }
    float GetCopDestroyedBonusMultiplier() const override { return 3.0f; }
    int GetMostRecentCopDestroyedRepPoints() const override { return 250; }
    int GetNumCopsDamaged() const override { return 5; }
    int GetTotalNumCopsInvolved() const override { return 9; }
    bool IsHeliInPursuit() const override { return true; }
    float TimeUntilBusted() const override { return 0.25f; }
    bool IsPerpBusted() const override { return false; }
    float GetTimeToBackupSpawned() const override { return 12.0f; }
    int GetNumSpikeStripsDodged() const override { return 1; }
    int GetNumRoadblocksDodged() const override { return 6; }
    int CalcTotalCostToState() const override { return 5000; }
    ePursuitStatus GetPursuitStatus() const override { return status; }
    float GetMinDistanceToTarget() const override { return nearestCop; }

    // Turns the in-pursuit flags off while the car's AI still points at the pursuit, so the
    // figures above go on being read.
    bool bailed = false;
    ePursuitStatus status = PS_INITIAL_CHASE;
    // Decides whether an infraction is witnessed: at 24.9 m speeding is noted, at 25 m it is not.
    // The default of 10 m is well inside.
    float nearestCop = 10.0f; // m
};

// The vehicle side of the car, with speed, staging and driver style open to the tests. It refers
// to the VehicleAI that the car holds, so both must live in the same Car.
class CarVehicle final : public aitest::TestVehicle
{
  public:
    CarVehicle(aitest::TestCar &car, VehicleAI &ai) : aitest::TestVehicle(car), mAI(ai) {}
    float GetSpeed() const override { return speed; }
    bool IsStaging() const override { return staging; }
    DriverStyle GetDriverStyle() const override { return style; }
    // Constness stops at the reference member, so this const method can still give out a pointer
    // through which the AI may be changed.
    IVehicleAI *GetAIVehiclePtr() const override { return &mAI; }
    float speed = 20.0f; // m/s
    bool staging = false;
    DriverStyle style = STYLE_RACING;

  private:
    VehicleAI &mAI;
};

// The player's car, attachable, facing +z with +x to its right.
class Car final : public aitest::TestCar, public IAttachable
{
  public:
    // The parts receive this car as their owner, which is how code holding the car finds its
    // interfaces. Members are initialised in the order of their declaration, so ai comes before
    // the vehicle that refers to it.
    Car()
        : IAttachable(this), ai(this), vehicle(*this, ai), suspension(this), engine(this),
          human(std::make_unique<HumanAI>(this)), perpetrator(std::make_unique<Perpetrator>(this))
    {
        // Created in the body, when the bases and the other parts already exist, because it is
        // given the whole car.
        mAttachments = new Sim::Attachments(this);
    }
    // The destructor body runs before members and bases are destroyed, so the attachments go while
    // the car's interfaces are still there.
    ~Car() override { delete mAttachments; }

    bool Attach(UTL::COM::IUnknown *object) override { return mAttachments->Attach(object); }
    bool Detach(UTL::COM::IUnknown *object) override { return mAttachments->Detach(object); }
    bool IsAttached(const UTL::COM::IUnknown *object) const override { return mAttachments->IsAttached(object); }
    void OnAttached(IAttachable *) override {}
    void OnDetached(IAttachable *) override {}
    Sim::Attachments *GetAttachments() const override { return mAttachments; }

    VehicleAI ai;
    CarVehicle vehicle;
    testsupport::AbortingSuspension suspension;
    Engine engine;
    // Held by pointer so that a test can take a part off the running car with reset or put a new
    // one on. The human AI and the perpetrator are there from the start; audio and raceEngine stay
    // null until a test makes them.
    std::unique_ptr<HumanAI> human;
    std::unique_ptr<Perpetrator> perpetrator;
    std::unique_ptr<CarAudio> audio;
    std::unique_ptr<RaceEngine> raceEngine;

  private:
    Sim::Attachments *mAttachments = nullptr;
};

// A police car in the cop list at a place.
class Cop final : public aitest::TestVehicle
{
  public:
    Cop(aitest::TestCar &car, UCrc32 vehicleClass) : aitest::TestVehicle(car), mClass(vehicleClass)
    {
        // Joining this list is what brings the car before the radar; the class given to the
        // constructor then decides whether it counts, as a helicopter is passed over.
        AddToList(VEHICLE_AICOPS);
    }
    const UCrc32 &GetVehicleClass() const override { return mClass; }

  private:
    UCrc32 mClass;
};

// A running simulation with a local player driving the car, its HUD carrying the recorders.
struct HudRig
{
    // The extra function can add classes and collections to the simulation's attribute vault. It
    // has to be given at construction because the harness takes it there; by default nothing is
    // added.
    explicit HudRig(const testsupport::SimHarness::Extra &extra = {})
        : sim(testsupport::SimTaskOrder(), testsupport::SimSubSystemNames(), extra)
    {
    }
    // The order matters: the simulation and the event manager come first, then the database
    // pointer, then the player, whose HUD must exist before the recorders can be hung on it. The
    // car is attached last.
    void Start()
    {
        ASSERT_TRUE(sim.IsLoaded());
        sim.Init();
        EventManager::Init();
        FEDatabase = &database;
        // The player comes from the entity factory by its registered name, so the result has to be
        // cast down to the concrete class before its HUD methods can be used.
        player = static_cast<LocalPlayer *>(Sim::IEntity::CreateInstance(UCrc32("LocalPlayer"), Sim::Param()));
        ASSERT_NE(player, nullptr);
        player->SetSettings(0);
        player->SetHud(PHT_STANDARD);
        ASSERT_NE(player->GetHud(), nullptr);
        // The recorders attach to the HUD's COM object, so this works only after SetHud has made a
        // HUD, which the check above makes sure of.
        hud = std::make_unique<RecordingHud>(player->GetHud()->GetCOMObject());
        // The cast picks the interface under which the car is handed over, as Car carries more
        // than one.
        player->Attach(static_cast<ISimable *>(&car));
    }
    // Undoes Start from the outside in. The recorders sit on the player's HUD and so go before the
    // player, and the simulation is shut down last, when nothing here needs it any more.
    void Stop()
    {
        hud.reset();
        delete player;
        player = nullptr;
        // Null in tests that never called Chase. Release gives back the reference the rig has held
        // since the pursuit was created.
        if (pursuit != nullptr)
            pursuit->Release();
        pursuit = nullptr;
        FEDatabase = nullptr;
        // The record is a static member and would outlast the rig. A fixture that wants an earlier
        // content back must therefore restore it after Stop, not before.
        PostRacePursuitScreen::mPursuitData.ClearData();
        PostRacePursuitScreen::mPursuitData.mExitToSafehouse = 0;
        // Events queued by the last ticks run here, while the simulation still exists, so none are
        // left for the next test.
        EventManager::RunEvents();
        sim.Shutdown();
    }
    // Clears the log first, so it holds the calls of one frame. The player's HUD task is called
    // directly with a step of 1/60 s and the simulation itself is not advanced: positions and
    // times change only where a test sets them.
    void Tick()
    {
        hud->log.clear();
        ASSERT_TRUE(player->OnTask(player->GetHudTask(), 1.0f / 60.0f));
    }
    // Starts a chase by pointing the car's AI at a new pursuit. Call it once per rig, as there is
    // room for one pointer and Stop releases just that one.
    Pursuit &Chase()
    {
        pursuit = new Pursuit();
        car.ai.pursuit = pursuit;
        return *pursuit;
    }

    // Declared first and so destroyed last: the car and the database below go while the harness
    // object still exists.
    testsupport::SimHarness sim;
    cFrontendDatabase database;
    Car car;
    LocalPlayer *player = nullptr;
    std::unique_ptr<RecordingHud> hud;
    Pursuit *pursuit = nullptr; // released by Stop
};

// The general fixture: a player in free roam with no pursuit and no police. Tests add a race, a
// chase or cops as they need them. The infraction manager is not created here; a test that wants
// it calls Init, and teardown shuts it down if it exists.
class LocalPlayerHudTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The post-pursuit screen's record is the game's for good: each case starts on a clear one.
        mSavedPursuitData = PostRacePursuitScreen::mPursuitData;
        // Done after the old record has been saved and before the rig starts, so the first tick
        // already writes into an empty record.
        PostRacePursuitScreen::mPursuitData = PursuitData();
        rig.Start();
        RaceOf(nullptr); // roaming
    }
    // The race status and the cops go while the simulation is still running. Each Cop refers to
    // its TestCar, so the cops are cleared before the cars.
    void TearDown() override
    {
        race.reset();
        cops.clear();
        copCars.clear();
        if (GInfractionManager::Exists())
            GInfractionManager::Shutdown();
        rig.Stop();
        // This has to follow rig.Stop, which clears the record and would wipe out the restored
        // values.
        PostRacePursuitScreen::mPursuitData = mSavedPursuitData;
    }

    void Tick() { rig.Tick(); }
    // The one race status, over the race (roaming, or racing once set so).
    void RaceOf(GRaceParameters *parms)
    {
        // Assigning straight from make_unique would build the new status while the old one still
        // lived. With the reset first there is never more than one at a time.
        race.reset(); // the instance goes with the old one
        race = std::make_unique<GRaceStatus>(parms);
    }
    Pursuit &Chase() { return rig.Chase(); }
    // Puts a police car at x metres to the right of the player's car and z metres ahead, as that
    // car stands at the origin facing +z. The cars are held by pointer, so the reference inside
    // each Cop stays good when the vector grows.
    void AddCop(float x, float z, UCrc32 vehicleClass = VehicleClass::CAR)
    {
        copCars.push_back(std::make_unique<aitest::TestCar>());
        copCars.back()->position = {x, 0.0f, z};
        cops.push_back(std::make_unique<Cop>(*copCars.back(), vehicleClass));
    }

    HudRig rig;
    // These three are other names for the rig's own members, so rig must stay declared above them.
    // The pursuit alias is null until Chase is called.
    Car &car = rig.car;
    std::unique_ptr<RecordingHud> &hud = rig.hud;
    Pursuit *&pursuit = rig.pursuit;
    std::unique_ptr<GRaceStatus> race;
    std::vector<std::unique_ptr<aitest::TestCar>> copCars;
    std::vector<std::unique_ptr<Cop>> cops;
    PursuitData mSavedPursuitData;
};

// A pursuit record an earlier case left (a chase of 42 s) is not the next case's, and is put back.
TEST(LocalPlayerHudOrder, ACaseStartsOnAClearPursuitRecordWhateverAnEarlierCaseLeft)
{
    // A fixture class derived on the spot, so that a plain TEST can run SetUp and TearDown by
    // hand. TestBody is pure virtual in the base and needs a definition, though it is never
    // called.
    struct Case : LocalPlayerHudTest
    {
        void Starts()
        {
            SetUp();
            EXPECT_EQ(PostRacePursuitScreen::mPursuitData.mPursuitLength, 0.0f);
            TearDown();
        }
        void TestBody() override {}
    };
    const PursuitData saved = PostRacePursuitScreen::mPursuitData;
    // The leftover of an earlier case is planted by hand. Inside the case the length must read 0;
    // after its TearDown the 42 must be back, which shows both the clearing and the restoring.
    PostRacePursuitScreen::mPursuitData.mPursuitLength = 42.0f;
    Case().Starts();
    EXPECT_EQ(PostRacePursuitScreen::mPursuitData.mPursuitLength, 42.0f);
    PostRacePursuitScreen::mPursuitData = saved;
}

TEST_F(LocalPlayerHudTest, ACarWithoutAHumanAIGetsNoHudUpdateAtAll)
{
    Chase();
    // Taking the part away leaves the pursuit in place. The zero length below therefore comes from
    // the update being skipped as a whole, not from the lack of a chase of 42 s.
    car.human.reset();
    Tick();
    EXPECT_TRUE(hud->log.empty());
    EXPECT_EQ(PostRacePursuitScreen::mPursuitData.mPursuitLength, 0.0f) << "not even the pursuit data";

    // The constructor takes the car as owner, which makes the new part known to it again, so the
    // next tick writes the elements and the pursuit record.
    car.human = std::make_unique<HumanAI>(&car);
    Tick();
    EXPECT_FALSE(hud->log.empty());
    EXPECT_EQ(PostRacePursuitScreen::mPursuitData.mPursuitLength, 42.0f);
}

TEST_F(LocalPlayerHudTest, FreeRoamWithoutAPursuitFeedsEveryElementInOrder)
{
    car.human->wrongWay = true;
    Tick();
    // The log keeps the order of the calls, so comparing the whole list checks the order in which
    // the elements are fed as well as their values. A new call in the HUD task has to be added
    // here at its place.
    const HudLog expected = {
        "speedo.SetSpeed 20",        "tach.SetRpm 3000",        "tach.SetRevLimiter 7000 8000",
        "tach.SetGear 4 2 1",        "tach.SetShifting 0",      "tach.SetInPerfectLaunchRange 0",
        "shift.SetGear 4 2 2 1",     "nos.SetNos 0.5",          "breaker.SetPursuitLevel 1",
        "pursuit.SetInPursuit 0", // nothing more without a pursuit
        "milestones.SetInPursuit 0", "busted.SetInPursuit 0",   "cost.SetInPursuit 0",
        "wrongway.SetWrongWay 1",    "heat.SetVehicleHeat 1.5", "radar.SetInPursuit 0",
        "radar.SetIsCoolingDown 0",  "radar.SetTarget 0 0 0",
    };
    EXPECT_EQ(hud->log, expected);

    // A missing element is skipped; the rest are fed as before.
    hud->Drop<testsupport::TachometerFake>();
    Tick();
    EXPECT_TRUE(hud->Of("tach").empty());
    // The tachometer accounts for five of the 18 lines: rpm, rev limiter, gear, shifting and
    // launch range. Dropping it leaves 13.
    EXPECT_EQ(hud->log.size(), expected.size() - 5);
}

TEST_F(LocalPlayerHudTest, ABailedPursuitFillsTheNumbersWithEveryInPursuitFlagOff)
{
    Pursuit &chase = Chase();
    // A bailed pursuit is still attached to the AI. That differs from having none, where the board
    // gets its in-pursuit flag and nothing else.
    chase.bailed = true;
    chase.status = PS_COOL_DOWN;
    car.vehicle.speed = 95.0f; // over every limit, a cop 10 m away
    // Without the manager there would be no counters to look at. With it, speed and distance would
    // both allow an infraction, so the bailed flag is what holds it back.
    GInfractionManager::Init();
    Tick();
    // The figures come from both fakes: hiding and reputation from the perpetrator, the rest from
    // the pursuit. The line for destroyed cops carries the count, the type hash as eight hex
    // digits, the bonus multiplier and the points.
    const HudLog board = {
        "pursuit.SetInPursuit 0",
        "pursuit.SetIsInView 1",
        "pursuit.SetPursuitDuration 42",
        "pursuit.SetCooldownTimeRemaining 3",
        "pursuit.SetCooldownTimeRequired 8",
        "pursuit.SetNumCopsInPursuit 4",
        "pursuit.SetNumCopsDestroyed 2 00001234 3 250",
        "pursuit.SetNumCopsDamaged 5",
        "pursuit.SetTotalNumCopsInvolved 9",
        "pursuit.SetHeliInvolvedInPursuit 1",
        "pursuit.SetTimeUntilBusted 0.25 0",
        "pursuit.SetTimeUntilBackup 12",
        "pursuit.SetIsHiding 1",
        "pursuit.SetTimeUntilHidden 2.5",
        "pursuit.SetPursuitRep 340",
    };
    EXPECT_EQ(hud->Of("pursuit"), board);
    EXPECT_EQ(hud->Of("busted"), (HudLog{"busted.SetInPursuit 0", "busted.SetTimeUntilBusted 0.25",
                                         "busted.SetIsBusted 0", "busted.SetIsHiding 1"}));
    EXPECT_EQ(hud->Of("milestones"), HudLog{"milestones.SetInPursuit 0"});
    EXPECT_EQ(hud->Of("cost"), HudLog{"cost.SetInPursuit 0"});
    EXPECT_EQ(hud->Of("radar")[0], "radar.SetInPursuit 0");
    // The cooling-down flag follows the pursuit's status and is sent as 1 even though the
    // in-pursuit flag before it is 0.
    EXPECT_EQ(hud->Of("radar")[1], "radar.SetIsCoolingDown 1");
    EXPECT_EQ(GInfractionManager::Get()->mInfractions, 0u) << "no infraction in a bailed pursuit";
    EXPECT_EQ(testsupport::CountQueuedEvents("EReportInfraction"), 0);

    // The results record follows the pursuit, inactive once bailed.
    const PursuitData &data = PostRacePursuitScreen::mPursuitData;
    EXPECT_FALSE(data.mPursuitIsActive);
    EXPECT_EQ(data.mPursuitLength, 42.0f);
    EXPECT_EQ(data.mNumCopsDamaged, 5);
    EXPECT_EQ(data.mNumCopsDestroyed, 2);
    EXPECT_EQ(data.mNumSpikeStripsDodged, 1);
    EXPECT_EQ(data.mNumRoadblocksDodged, 6);
    EXPECT_EQ(data.mCostToStateAchieved, 5000);
    EXPECT_EQ(data.mRepAchievedNormal, 300);
    EXPECT_EQ(data.mRepAchievedCopDestruction, 40);
    EXPECT_EQ(data.mExitToSafehouse, 0);
}

TEST_F(LocalPlayerHudTest, ANewPursuitRestartsTheCostToStateFromZero)
{
    Chase();
    Tick();
    // The first frame of a pursuit sends 0 before the current sum, so the display starts afresh.
    // The next frame sends 5000 alone.
    EXPECT_EQ(hud->Of("cost"), (HudLog{"cost.SetInPursuit 1", "cost.SetCostToState 0", "cost.SetCostToState 5000"}));
    EXPECT_TRUE(PostRacePursuitScreen::mPursuitData.mPursuitIsActive);
    Tick();
    EXPECT_EQ(hud->Of("cost"), (HudLog{"cost.SetInPursuit 1", "cost.SetCostToState 5000"}));

    // The pursuit ends: the figures of the last one stay for the results screens.
    car.ai.pursuit = nullptr;
    Tick();
    EXPECT_EQ(hud->Of("cost"), HudLog{"cost.SetInPursuit 0"});
    EXPECT_FALSE(PostRacePursuitScreen::mPursuitData.mPursuitIsActive);
    EXPECT_EQ(PostRacePursuitScreen::mPursuitData.mCostToStateAchieved, 5000);
}

TEST_F(LocalPlayerHudTest, TheRadarFindsTheNearestCopInTheConeAhead)
{
    // Each row is one cop on its own. The range is 300 m including the end: a cop at (180, 240) is
    // exactly 300 m away at atan(180/240) = 36.87 degrees and is found, one at 300.1 m is not. The
    // edge of the cone lies between 40 and 46 degrees off the nose. A radar without a target
    // reports distance 0 and angle 0.
    struct Case
    {
        const char *what;
        float x, z;
        RadarTarget target;
        float distance; // fraction of the range
        float degrees;  // off the nose, positive to the right
    } cases[] = {
        {"300 m at 36.87 degrees", 180.0f, 240.0f, kTargetCop, 1.0f, 36.8699f},
        {"300.1 m straight ahead", 0.0f, 300.1f, kTargetNone, 0.0f, 0.0f},
        {"40 degrees right", 100.0f * std::sin(0.6981317f), 100.0f * std::cos(0.6981317f), kTargetCop, 1.0f / 3.0f,
         40.0f},
        {"46 degrees right", 100.0f * std::sin(0.8028515f), 100.0f * std::cos(0.8028515f), kTargetNone, 0.0f, 0.0f},
        {"left of the nose", -60.0f, 80.0f, kTargetCop, 1.0f / 3.0f, -36.8699f},
        {"behind", 0.0f, -50.0f, kTargetNone, 0.0f, 0.0f},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each row starts with an empty list, and again the cops go before the cars they refer to.
        cops.clear();
        copCars.clear();
        AddCop(c.x, c.z);
        Tick();
        // Fetched again in each round and read from the fake itself, because the numbers are
        // compared with a tolerance, which the text log does not allow.
        const testsupport::RadarDetectorFake &radar = *hud->Get<testsupport::RadarDetectorFake>();
        EXPECT_EQ(radar.target, c.target);
        EXPECT_NEAR(radar.distance, c.distance, 1e-5f);
        // The radar angle is in radians; the factor is 180/pi and turns it into the degrees of the
        // table.
        EXPECT_NEAR(radar.angle * 57.2957795f, c.degrees, 1e-3f);
    }

    // The nearest of several wins; helicopters and inactive or destroyed cars are not seen.
    cops.clear();
    copCars.clear();
    AddCop(0.0f, 150.0f);
    AddCop(0.0f, 30.0f, VehicleClass::CHOPPER);
    AddCop(10.0f, 90.0f);
    Tick();
    EXPECT_EQ(hud->Get<testsupport::RadarDetectorFake>()->target, kTargetCop);
    // The cop at (10, 90) is sqrt(100 + 8100) = 90.55 m away, about 0.302 of the range. It beats
    // the one at 150 m, and the helicopter at 30 m does not count although it is the closest.
    EXPECT_NEAR(hud->Get<testsupport::RadarDetectorFake>()->distance, std::sqrt(8200.0f) / 300.0f, 1e-5f);

    // Without a perpetrator the detector keeps its last target.
    car.perpetrator.reset();
    cops.clear();
    copCars.clear();
    Tick();
    // The two flags are still sent but no SetTarget follows, even though the cops are gone by now.
    EXPECT_EQ(hud->Of("radar"), (HudLog{"radar.SetInPursuit 0", "radar.SetIsCoolingDown 0"}));
}

TEST_F(LocalPlayerHudTest, ASpeedTrapKeepsTheRadarOverACopAtTheSameDistance)
{
    GRaceParameters parms(GRace::kRaceType_SpeedTrap);
    RaceOf(&parms);
    // A new status has to be put into racing mode by hand; the traps stored in the race below are
    // looked at in this mode.
    race->mPlayMode = GRaceStatus::kPlayMode_Racing;
    GRacerInfo *own = race->AddSimablePlayer(&car);
    ASSERT_NE(own, nullptr);
    // The link from the car to its racer info is made by hand, as the fake perpetrator aborts if
    // SetRacerInfo is called on it.
    car.perpetrator->racer = own;
    // Made on the heap: its event list holds 32-bit pointers.
    auto trap = std::make_unique<GTrigger>(Attrib::StringToKey("radar_test_trap"));
    // The four numbers are x, y, z and radius, so the trap lies 50 m straight ahead. The cop at
    // (30, 40) is sqrt(900 + 1600) = 50 m away as well.
    trap->GetWorldTrigger().fPosRadius = {0.0f, 0.0f, 50.0f, 5.0f};
    trap->Enable(true);
    race->aSpeedTraps[0] = trap.get();
    race->nSpeedTraps = 1;
    AddCop(30.0f, 40.0f); // 50 m too

    Tick();
    EXPECT_EQ(hud->Get<testsupport::RadarDetectorFake>()->target, kTargetSpeedTrap);
    // The angle confirms the choice: the trap is dead ahead at 0, while the cop stands about 36.87
    // degrees to the right.
    EXPECT_NEAR(hud->Get<testsupport::RadarDetectorFake>()->angle, 0.0f, 1e-6f);

    // A switched-off trap is not seen; the cop is.
    trap->Enable(false);
    Tick();
    EXPECT_EQ(hud->Get<testsupport::RadarDetectorFake>()->target, kTargetCop);
    // The trap is destroyed at the end of this body, but the race status lives on until TearDown,
    // so its pointer to the trap is removed first.
    race->nSpeedTraps = 0;
    race->aSpeedTraps[0] = nullptr;
}

TEST_F(LocalPlayerHudTest, TheRacingInfractionIsReportedOncePerRiseAboveItsLimit)
{
    GInfractionManager::Init();
    Chase();
    // Each rise is one report; only the first of the kind is announced.
    struct Step
    {
        // The steps build on each other and their order counts. 66.9 is below the limit and 67.5
        // above it, giving a count of 1 and an event. 80 is still the same rise. 67.0 does not
        // exceed the limit and ends it, so 70 is a second rise: the count becomes 2, but no event
        // follows as this kind has been announced.
        float speed;        // m/s
        unsigned int count; // reports counted so far
        int events;         // EReportInfraction events made by this tick
    } steps[] = {{66.9f, 0, 0}, {67.5f, 1, 1}, {80.0f, 1, 0}, {67.0f, 1, 0}, {70.0f, 2, 0}};
    for (const Step &s : steps)
    {
        SCOPED_TRACE(s.speed);
        // Empties the queue before the tick, so the count afterwards covers the events of this
        // step alone.
        EventManager::RunEvents();
        car.vehicle.speed = s.speed;
        Tick();
        EXPECT_EQ(GInfractionManager::Get()->mNumThisPursuit, s.count);
        EXPECT_EQ(testsupport::CountQueuedEvents("EReportInfraction"), s.events);
    }
    const GInfractionManager &manager = *GInfractionManager::Get();
    EXPECT_EQ(manager.mInfractions, unsigned(GInfractionManager::kInfraction_Racing));
    EXPECT_EQ(manager.mNumThisPursuit, 2u);
    EXPECT_TRUE(manager.mRacing);
    EXPECT_FALSE(manager.mSpeeding);

    // Above 80.5 (m/s, as the limits stand) speeding joins; a cop 25 m away sees nothing.
    car.vehicle.speed = 85.0f;
    // The speed of 85 is already over the speeding limit, so the distance alone decides. At
    // exactly 25 m nothing is noted and just under it the flag is set.
    pursuit->nearestCop = 25.0f;
    Tick();
    EXPECT_FALSE(manager.mSpeeding);
    pursuit->nearestCop = 24.9f;
    Tick();
    EXPECT_TRUE(manager.mSpeeding);
    // The kinds are bits in one mask. Speeding is added to the racing bit noted earlier and does
    // not replace it.
    EXPECT_EQ(manager.mInfractions,
              unsigned(GInfractionManager::kInfraction_Racing | GInfractionManager::kInfraction_Speeding));
}

TEST_F(LocalPlayerHudTest, TheDragStagingTachometerShowsTheEngineAndThePerfectLaunchRange)
{
    // Once the car has an audio part its rpm wins over the engine's 3000 in ordinary driving. The
    // loop below shows that staging turns back to the engine, with the audio part still there.
    car.audio = std::make_unique<CarAudio>(&car);
    Tick();
    EXPECT_EQ(hud->Of("tach")[0], "tach.SetRpm 6100") << "the engine sound's rpm while driving";

    car.raceEngine = std::make_unique<RaceEngine>(&car);
    car.vehicle.staging = true;
    car.vehicle.style = STYLE_DRAG;
    struct Case
    {
        // Both ends belong to the window of 5000 to 5500: 5000 and 5500 light it, 4999 and 5501 do
        // not.
        float rpm;
        bool lit;
    } cases[] = {{4999.0f, false}, {5000.0f, true}, {5500.0f, true}, {5501.0f, false}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.rpm);
        car.engine.rpm = c.rpm;
        Tick();
        const HudLog tach = hud->Of("tach");
        ASSERT_GE(tach.size(), 5u);
        // Arg formats the number for the expected line, so the test does not have to spell out the
        // recorder's float format.
        EXPECT_EQ(tach[0], "tach.SetRpm " + testsupport::hudfake::Arg(c.rpm));
        EXPECT_EQ(tach[4], "tach.SetInPerfectLaunchRange 0");
        // Every staging frame first switches the light off, in the fifth line. Only an rpm inside
        // the window adds a sixth line that switches it on.
        EXPECT_EQ(tach.size(), c.lit ? 6u : 5u);
        if (c.lit)
        {
            EXPECT_EQ(tach[5], "tach.SetInPerfectLaunchRange 1");
        }
        EXPECT_EQ(hud->Of("shift"), HudLog{"shift.SetGear 4 2 2 0"}) << "no gear shown while staging";
    }

    // A range of no width lights nothing.
    car.raceEngine->width = 0.0f;
    car.engine.rpm = 5000.0f;
    Tick();
    EXPECT_EQ(hud->Of("tach").size(), 5u);
}

TEST_F(LocalPlayerHudTest, WhileRacingTheLeaderBoardShowsTheFirstFourPlaces)
{
    GRaceParameters parms(GRace::kRaceType_Circuit);
    RaceOf(&parms);
    race->mPlayMode = GRaceStatus::kPlayMode_Racing;
    aitest::TestCar others[4];
    GRacerInfo *own = race->AddSimablePlayer(&car);
    // The player takes second place, between ACE and BOB, and is added to the race before them.
    // The board must therefore go by ranking, not by the order of adding.
    own->SetName("ME");
    own->SetRanking(2);
    own->SetPctRaceComplete(40.0f);
    // Places 1, 3, 3 (the later one is not shown) and 5; nobody is fourth.
    const struct
    {
        const char *name;
        int ranking;
    } rivals[] = {{"ACE", 1}, {"BOB", 3}, {"CAL", 3}, {"DAN", 5}};
    for (int i = 0; i < 4; ++i)
    {
        GRacerInfo *racer = race->AddSimablePlayer(&others[i]);
        racer->SetName(rivals[i].name);
        racer->SetRanking(rivals[i].ranking);
    }

    Tick();
    // Five racers are the player and the four rivals. The player's own figures come from the racer
    // info filled in above.
    const HudLog info = {
        "race.SetNumRacers 5",
        "race.SetNumLaps 0",
        "race.SetPlayerPosition 2",
        "race.SetPlayerLapNumber 1",
        "race.SetPlayerPercentComplete 40",
        "race.SetPlayerLapTime 0",
        "race.SetSuddenDeathMode 0",
    };
    EXPECT_EQ(hud->Of("race"), info);
    HudLog names, rows;
    for (const std::string &line : hud->Of("leaders"))
    {
        // Sorts the leader board's lines into two lists. The name is whatever follows the last
        // space, so names in this test must not contain one. Other leader board lines are left out
        // of the comparison.
        if (line.rfind("leaders.SetRacerName", 0) == 0)
            names.push_back(line.substr(line.rfind(' ') + 1));
        if (line.rfind("leaders.SetPlayerIndex", 0) == 0 || line.rfind("leaders.SetRacerHasHeadset", 0) == 0)
            rows.push_back(line);
    }
    EXPECT_EQ(names, (HudLog{"ACE", "ME", "BOB"}));
    // Rows count from 0, so second place is index 1. The fourth row has no name because nobody is
    // ranked fourth, yet it still gets its headset line. DAN in fifth place falls outside the
    // board.
    EXPECT_EQ(rows,
              (HudLog{"leaders.SetRacerHasHeadset 0 0", "leaders.SetRacerHasHeadset 1 0", "leaders.SetPlayerIndex 1",
                      "leaders.SetRacerHasHeadset 2 0", "leaders.SetRacerHasHeadset 3 0"}));
    EXPECT_TRUE(hud->Of("extension").empty()) << "only in a toll-booth race";
    EXPECT_TRUE(hud->Of("pursuit").empty()) << "no pursuit board in an ordinary race";

    // A checkpoint race without a time limit shows the distance rather than dividing by zero.
    GRaceParameters checkpoints(GRace::kRaceType_Checkpoint);
    RaceOf(&checkpoints);
    race->mPlayMode = GRaceStatus::kPlayMode_Racing;
    race->AddSimablePlayer(&car)->SetPctRaceComplete(40.0f);
    Tick();
    // Index 4 is the progress line, at the same place as in the list above.
    EXPECT_EQ(hud->Of("race")[4], "race.SetPlayerPercentComplete 40");
}

// Adds a small map and string table to the general fixture, so that driving into a zone leads to a
// readable message. The zone carries the hash of its name, and the same hash finds the text in the
// table.
class LocalPlayerNeighbourhoodTest : public LocalPlayerHudTest
{
  protected:
    void SetUp() override
    {
        LocalPlayerHudTest::SetUp();
        // The string table is a pair of globals, pointer and count. Both are kept here and must be
        // put back together.
        mSavedRecords = RecordTable;
        mSavedCount = NumStringRecords;
        // Two neighbourhoods side by side on the map: x 0..100 and 100..200, y 0..100.
        for (int i = 0; i < 2; ++i)
        {
            std::vector<uint8_t> zone =
                testsupport::PredictionZone(bVector2(100.0f * i, 0.0f), bVector2(100.0f * (i + 1), 100.0f), {});
            TrackPathZone *z = reinterpret_cast<TrackPathZone *>(zone.data());
            z->Type = TRACK_PATH_ZONE_NEIGHBOURHOOD;
            // The link between a zone and its message: the records below are made with the same
            // hash of the same name.
            z->Data[0] = static_cast<int>(bStringHash(kNames[i]));
            mZones.insert(mZones.end(), zone.begin(), zone.end());
        }
        // Called only when both zones have been added, since growing the vector may move its bytes
        // and leave an earlier pointer behind.
        ASSERT_TRUE(TheTrackPathManager.SetZones(reinterpret_cast<TrackPathZone *>(mZones.data()),
                                                 static_cast<int>(mZones.size())));
        for (const char *name : kNames)
        {
            // The records point into these strings. A deque does not move its elements when one is
            // added at the end, so the earlier c_str pointers stay valid; a vector could move
            // them.
            mTexts.push_back(std::string("text of ") + name);
            mRecords.push_back({bStringHash(name), mTexts.back().c_str()});
        }
        // The table is handed over in ascending order of hash, which need not be the order of
        // kNames.
        std::sort(mRecords.begin(), mRecords.end(),
                  [](const StringRecord &a, const StringRecord &b) { return a.Hash < b.Hash; });
        // Set after the last insertion and the sort, because the global points straight into the
        // vector.
        RecordTable = mRecords.data();
        NumStringRecords = static_cast<int>(mRecords.size());
    }
    void TearDown() override
    {
        // The zone manager and the string table let go of the fixture's buffers here, before the
        // members that hold them are destroyed.
        TheTrackPathManager.Clear();
        RecordTable = mSavedRecords;
        NumStringRecords = mSavedCount;
        LocalPlayerHudTest::TearDown();
    }
    // Drives to the map point (x, y): simulation (-y, 0, x).
    HudLog DriveTo(float x, float y)
    {
        // The map's x is the simulation's z and the map's y is its negative x: the map point (150,
        // 50) becomes (-50, 0, 150).
        car.position = {-y, 0.0f, x};
        Tick();
        return hud->Of("message");
    }
    // Builds the whole expected log line, with the text from the table and the script number taken
    // from LocalPlayer itself, so a change of that constant does not break the test.
    static std::string Shown(const char *name)
    {
        return std::string("message.RequestGenericMessage text of ") + name + " 0 " +
               std::to_string(LocalPlayer::kNeighbourhoodMessageScript) + " 0 0 1";
    }

    static constexpr const char *kNames[2] = {"NEIGHBOURHOOD_WEST", "NEIGHBOURHOOD_EAST"};
    std::vector<uint8_t> mZones;
    std::deque<std::string> mTexts;
    std::vector<StringRecord> mRecords;
    StringRecord *mSavedRecords = nullptr;
    int mSavedCount = 0;
};

TEST_F(LocalPlayerNeighbourhoodTest, EnteringANeighbourhoodShowsItsNameEachTime)
{
    // The drive goes from the first zone (x up to 100) to the second (up to 200), then outside
    // both at 250 and back. A message comes on a change into a zone, not on each frame inside it.
    EXPECT_EQ(DriveTo(50.0f, 50.0f), HudLog{Shown(kNames[0])});
    EXPECT_TRUE(DriveTo(60.0f, 50.0f).empty()) << "still inside";
    EXPECT_EQ(DriveTo(150.0f, 50.0f), HudLog{Shown(kNames[1])}) << "straight into the next one";
    EXPECT_TRUE(DriveTo(250.0f, 50.0f).empty()) << "leaving shows nothing";
    EXPECT_EQ(DriveTo(150.0f, 50.0f), HudLog{Shown(kNames[1])}) << "coming back shows it again";

    // Only while roaming.
    race->mPlayMode = GRaceStatus::kPlayMode_Racing;
    // Going from the second zone back to the first would show a message in free roam, so the
    // silence is due to the racing mode.
    EXPECT_TRUE(DriveTo(50.0f, 50.0f).empty());
}

// A pursuit race with a challenge goal, in the simulation's own vault. Its challenge type is a text
// that only the gameplay manager reads, so here the race has none.
void AddChaseRace(testsupport::VaultSchema &schema, testsupport::VaultDesc &db)
{
    // The fields are declared with their types before the collection below sets them. The
    // threshold of 12 and the tag of 7 come back in the test as the milestone's goal and header
    // hash.
    schema.Class("gameplay")
        .Field("PursuitRace", "bool")
        .Field("ThreshholdValue", "float")
        .Field("LocalizationTag", "int");
    db.ExportClass("gameplay");
    db.Collection("gameplay", "race_chase")
        .Set("PursuitRace", 1)
        .Set("ThreshholdValue", 12.0f)
        .Set("LocalizationTag", 7);
}

// Stands apart from the general fixture because its rig needs the extra vault content when it is
// constructed, and the rig there is built without any.
class LocalPlayerChallengeTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        rig.Start();
        // The race looks up its attributes by key, so it can be made only after rig.Start has
        // loaded the vault that holds race_chase.
        parms = std::make_unique<GRaceParameters>(Attrib::StringToKey("race_chase"), nullptr);
        race = std::make_unique<GRaceStatus>(parms.get());
        race->mPlayMode = GRaceStatus::kPlayMode_Racing;
    }
    void TearDown() override
    {
        // The status was built over the parameters and goes before them, and both go before the
        // simulation is stopped.
        race.reset();
        parms.reset();
        rig.Stop();
    }

    HudRig rig{&AddChaseRace};
    std::unique_ptr<GRaceParameters> parms;
    std::unique_ptr<GRaceStatus> race;
};

TEST_F(LocalPlayerChallengeTest, APursuitRaceShowsItsChallengeAsTheOneMilestone)
{
    rig.Chase();
    rig.Tick();
    // In a challenge the count and the series flag come first and the single row after them. In
    // the career list they come after the rows.
    const HudLog expected = {
        "milestones.SetNumberOfMilestones 1",
        "milestones.SetChallengeSeries 1",
        "milestones.SetMilestoneIconHash 0 0",
        "milestones.SetMilestoneType 0 0",
        "milestones.SetMilestoneGoal 0 12",
        "milestones.SetMilestoneCurrValue 0 -1", // nothing tracked here
        "milestones.SetMilestoneHeaderHash 0 7",
        "milestones.SetMilestoneComplete 0 0",
        "milestones.SetInPursuit 1",
    };
    EXPECT_EQ(rig.hud->Of("milestones"), expected);
    // A pursuit race has the pursuit board, and the race boards while racing.
    EXPECT_EQ(rig.hud->Of("pursuit")[0], "pursuit.SetInPursuit 1");
    EXPECT_FALSE(rig.hud->Of("race").empty());
}

// A gameplay pack on the disc, with the player driving: the pack's classes go into the
// simulation's own vault, the one attribute database of the test. Each fixture fills the pack.
class LocalPlayerPackTest : public testsupport::GameplayTest
{
  protected:
    // Called from SetUp once the race fields are declared and before the pack is written to its
    // files, so whatever a fixture adds here is in the files when the game reads them.
    virtual void Fill(testsupport::GameplayPackWriter &pack) = 0;
    void SetUp() override
    {
        GameplayTest::SetUp();
        testsupport::GameplayPackWriter pack;
        testsupport::DeclareRaceFields(pack);
        Fill(pack);
        // The files have to be in place before StartUp below reads the pack.
        PutFiles(pack.Pack(), pack.Lzc());
        const testsupport::VaultSchema schema = pack.Schema();
        rig = std::make_unique<HudRig>(
            [schema](testsupport::VaultSchema &into, testsupport::VaultDesc &db)
            {
                // This assignment replaces the whole schema, so the system class has to be added
                // after it or it would be lost.
                into = schema;
                testsupport::AddSystemClass(into);
                db.ExportClass("gameplay").ExportClass("milestonetypes");
            });
        rig->Start();
        StartUp();
    }
    void TearDown() override
    {
        // Some tests never begin gameplay, and one that failed early may have no manager at all,
        // so both are asked before ending it.
        if (GManager::Exists() && GManager::Get()->GetInGameplay())
            GManager::Get()->EndGameplay();
        race.reset();
        // Null if SetUp stopped before making the rig; TearDown runs in that case too.
        if (rig)
            rig->Stop();
        // The rig's attribute vault goes before the fixture checks that nothing stays registered.
        GRaceDatabase::Shutdown();
        GManager::Shutdown();
        rig.reset();
        GameplayTest::TearDown();
    }

    std::unique_ptr<HudRig> rig;
    std::unique_ptr<GRaceStatus> race;
};

// Career milestones and a speed trap.
class LocalPlayerCareerTest : public LocalPlayerPackTest
{
  protected:
    void Fill(testsupport::GameplayPackWriter &pack) override
    {
        testsupport::ClassDesc &cls = pack.Schema().Class("gameplay");
        // The race fields declared earlier may already include this one, so it is added only if
        // absent. The trap fields below are handled the same way.
        if (cls.Find("GoalEasy") == nullptr)
            cls.Field("GoalEasy", "float");
        // The tag set here turns up as the header hash of this milestone. The evasion type gets
        // none and shows 0.
        pack.MilestoneType("pursuit_length", 3, true).Set("LocalizationTag", 0x1234u);
        pack.MilestoneType("pursuit_evasion_time", 2);
        pack.Template("milestone");
        // Belongs to bin 1 while the tests work with bin 3, so it must not appear on the board
        // although its type is the same as that of ms_length.
        Milestone(pack, "ms_other_bin", "pursuit_length", 1, 10.0f);
        Milestone(pack, "ms_evade", "pursuit_evasion_time", 3, 30.0f);
        Milestone(pack, "ms_length", "pursuit_length", 3, 60.0f);
        // A speed trap of bin 3, 50 m ahead of the car (stored axes: runtime (0, 0, 50)).
        pack.Schema().Type("UMath::Vector3", 12);
        for (const auto &[name, type] :
             std::vector<std::pair<const char *, const char *>>{{"Position", "UMath::Vector3"},
                                                                {"Radius", "float"},
                                                                {"ThreshholdSpeed", "float"},
                                                                {"CameraModelMarker", "GCollectionKey"}})
        {
            if (cls.Find(name) == nullptr)
                cls.Field(name, type);
        }
        pack.Template("speedtrap", "trigger");
        pack.Collection("gpcore", "trap_ahead", "speedtrap")
            .Set("BinIndex", 3)
            .Set("ThreshholdSpeed", 100.0f)
            .Set("Radius", 5.0f)
            .Set("Position", testsupport::AttribValue::Of(UMath::Vector3{50.0f, 0.0f, 0.0f}));
        // The two parent collections name their children by key. A trap or milestone added above
        // must be entered in the matching list too.
        pack.Collection("gpcore", "speedtraps")
            .SetArray("Children", std::vector<testsupport::AttribValue>{testsupport::CollectionKey("trap_ahead")});
        pack.Collection("gpcore", "milestones")
            .SetArray("Children", std::vector<testsupport::AttribValue>{testsupport::CollectionKey("ms_other_bin"),
                                                                        testsupport::CollectionKey("ms_evade"),
                                                                        testsupport::CollectionKey("ms_length")});
    }
    void SetUp() override
    {
        LocalPlayerPackTest::SetUp();
        race = std::make_unique<GRaceStatus>(nullptr);
    }
    void TearDown() override
    {
        // The cop leaves before the base class stops the simulation. Its TestCar is declared ahead
        // of it and so outlives it.
        cop.reset();
        LocalPlayerPackTest::TearDown();
    }
    // Writes one milestone as a child of the milestone template. The goal goes into GoalEasy,
    // which is the number the board later shows.
    static void Milestone(testsupport::GameplayPackWriter &pack, const char *name, const char *type, int bin,
                          float goal)
    {
        pack.Collection("gpcore", name, "milestone")
            .Set("MilestoneName", testsupport::AttribValue::String(type))
            .Set("BinIndex", bin)
            .Set("GoalEasy", goal);
    }

    aitest::TestCar copCar;
    std::unique_ptr<Cop> cop;
};

TEST_F(LocalPlayerCareerTest, InFreeRoamAnActiveSpeedTrapKeepsTheRadarOverACopAtTheSameDistance)
{
    copCar.position = {30.0f, 0.0f, 40.0f}; // 50 m too, off to the right
    cop = std::make_unique<Cop>(copCar, VehicleClass::CAR);
    // The trap's runtime object is looked up after this call, and its type is checked before the
    // cast to GTrigger.
    GManager::Get()->BeginGameplay();
    GRuntimeInstance *instance = GManager::Get()->FindInstance(Attrib::StringToKey("trap_ahead"));
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(instance->GetType(), GTrigger::kType);
    // The trigger alone is not enough. The trap must also be made active through its bin, so the
    // first tick still finds the cop at the same 50 m.
    static_cast<GTrigger *>(instance)->Enable(true);
    const testsupport::RadarDetectorFake &radar = *rig->hud->Get<testsupport::RadarDetectorFake>();

    rig->Tick();
    EXPECT_EQ(radar.target, kTargetCop) << "a trap not yet active is not seen";
    GManager::Get()->EnableBinSpeedTraps(3);
    rig->Tick();
    EXPECT_EQ(radar.target, kTargetSpeedTrap);
    EXPECT_NEAR(radar.distance, 50.0f / 300.0f, 1e-6f);
    EXPECT_NEAR(radar.angle, 0.0f, 1e-6f);

    static_cast<GTrigger *>(instance)->Enable(false);
    rig->Tick();
    EXPECT_EQ(radar.target, kTargetCop) << "nor is one whose trigger is off";
}

TEST_F(LocalPlayerCareerTest, InAPursuitTheBoardListsTheMilestonesOfTheCurrentBin)
{
    // The profile's current bin selects the rows, and the milestones of that bin are enabled
    // separately in the manager. Both must name bin 3.
    rig->database.CurrentUserProfiles[0].TheCareerSettings.CurrentBin = 3;
    GManager::Get()->EnableBinMilestones(3);
    GManager::Get()->TrackValue("pursuit_length", 70.0f); // meets the 60 of ms_length
    rig->Tick();
    EXPECT_EQ(rig->hud->Of("milestones"), HudLog{"milestones.SetInPursuit 0"}) << "nothing listed outside a pursuit";

    rig->Chase();
    rig->Tick();
    // Two rows are left after the one of bin 1 is dropped. Nothing was tracked for evasion, so it
    // shows -1 and is not complete. The length of 70 is over its goal of 60 and is complete. The
    // count of 2 follows the rows.
    const HudLog expected = {
        "milestones.SetMilestoneIconHash 0 " + std::to_string(0x831B7EBEu),
        "milestones.SetMilestoneType 0 " + std::to_string(Attrib::StringToKey("pursuit_evasion_time")),
        "milestones.SetMilestoneGoal 0 30",
        "milestones.SetMilestoneCurrValue 0 -1",
        "milestones.SetMilestoneHeaderHash 0 0",
        "milestones.SetMilestoneComplete 0 0",
        "milestones.SetMilestoneIconHash 1 " + std::to_string(0x950FCEBCu),
        "milestones.SetMilestoneType 1 " + std::to_string(Attrib::StringToKey("pursuit_length")),
        "milestones.SetMilestoneGoal 1 60",
        "milestones.SetMilestoneCurrValue 1 70",
        "milestones.SetMilestoneHeaderHash 1 " + std::to_string(0x1234u),
        "milestones.SetMilestoneComplete 1 1",
        "milestones.SetNumberOfMilestones 2",
        "milestones.SetChallengeSeries 0",
        "milestones.SetInPursuit 1",
    };
    EXPECT_EQ(rig->hud->Of("milestones"), expected);
}

// The career pack with a pursuit race whose challenge is 60 s of pursuit.
class LocalPlayerChallengeGoalTest : public LocalPlayerCareerTest
{
  protected:
    void Fill(testsupport::GameplayPackWriter &pack) override
    {
        // The base pack comes first because the race below names the pursuit_length milestone type
        // defined there.
        LocalPlayerCareerTest::Fill(pack);
        // The second argument is the name under which the test finds the race, by its hash.
        testsupport::RaceDesc chase("race_chase_goal", "9.1.0");
        chase.pursuit = true;
        chase.milestone = "pursuit_length";
        chase.threshold = 60.0f;
        testsupport::RaceBinDesc bin;
        bin.name = "bin_9";
        bin.vault = "bin9";
        bin.binIndex = 9;
        bin.races = {chase};
        testsupport::AddRaceBin(pack, bin);
    }
};

TEST_F(LocalPlayerChallengeGoalTest, AChallengeAtItsGoalIsComplete)
{
    GRaceParameters *parms = GRaceDatabase::mObj->GetRaceFromHash(Attrib::StringHash32("9.1.0"));
    ASSERT_NE(parms, nullptr);
    race.reset(); // the status of free roam goes first
    race = std::make_unique<GRaceStatus>(parms);
    race->mPlayMode = GRaceStatus::kPlayMode_Racing;
    rig->Chase();
    // Runs the same frame just below the goal and exactly on it: 59 of 60 is not complete, 60 is.
    // Reaching the goal is enough; it need not be passed.
    for (const auto &[value, complete] : {std::pair{59.0f, "0"}, std::pair{60.0f, "1"}})
    {
        GManager::Get()->TrackValue("pursuit_length", value);
        rig->Tick();
        // Kept in a variable so that begin and end belong to the same list.
        const HudLog log = rig->hud->Of("milestones");
        EXPECT_NE(std::find(log.begin(), log.end(), std::string("milestones.SetMilestoneComplete 0 ") + complete),
                  log.end())
            << value << " s of the 60";
    }
}

// Races of 100 s by kind, 25 s in, the player 40 percent of the way and past two toll booths.
class LocalPlayerTimedRaceTest : public LocalPlayerPackTest
{
  protected:
    void Fill(testsupport::GameplayPackWriter &pack) override
    {
        testsupport::RaceBinDesc bin;
        bin.name = "bin_1";
        bin.vault = "bin1";
        bin.binIndex = 1;
        for (const char *kind : kKinds)
        {
            // The kind serves as race type and as lookup name, so Race below can find a race by
            // its kind alone.
            testsupport::RaceDesc desc((std::string("race_") + kind).c_str(), kind);
            desc.type = kind;
            desc.timeLimit = 100.0f;
            bin.races.push_back(desc);
        }
        testsupport::AddRaceBin(pack, bin);
    }
    void SetUp() override
    {
        // Saved before anything starts and restored after the base has torn everything down, since
        // Race moves this global clock by hand.
        mSavedTime = Sim::Internal::mTime;
        LocalPlayerPackTest::SetUp();
    }
    void TearDown() override
    {
        LocalPlayerPackTest::TearDown();
        Sim::Internal::mTime = mSavedTime;
    }
    // Sets up a running race of the kind. The timer starts at 10 s and the clock is then moved to
    // 35 s, so 25 of the 100 s are used and 75 remain. The caller may change the returned racer
    // info further, but it goes with the race at the next call.
    GRacerInfo &Race(const char *kind)
    {
        race.reset();
        GRaceParameters *parms = GRaceDatabase::mObj->GetRaceFromHash(Attrib::StringHash32(kind));
        EXPECT_NE(parms, nullptr) << kind;
        race = std::make_unique<GRaceStatus>(parms);
        race->mPlayMode = GRaceStatus::kPlayMode_Racing;
        GRacerInfo &racer = *race->AddSimablePlayer(&rig->car);
        racer.SetPctRaceComplete(40.0f);
        racer.mTollboothsCrossed = 2;
        Sim::Internal::mTime = 10.0f;
        race->StartMasterTimer();
        Sim::Internal::mTime = 35.0f;
        return racer;
    }
    // The first line of the element's log that begins with the operation, or "".
    std::string Line(const char *element, const std::string &op) const
    {
        // The space after the operation keeps a longer operation name with the same beginning from
        // matching.
        for (const std::string &line : rig->hud->Of(element))
            if (line.rfind(std::string(element) + "." + op + " ", 0) == 0)
                return line;
        return "";
    }

    static constexpr const char *kKinds[] = {"checkpointrace", "cashgrab", "tollbooth", "circuit"};
    float mSavedTime = 0.0f;
};

// Checkpoint and cash-grab races show the share of their time limit used, the others the share
// of the way driven; a toll-booth race counts its booths with the finish line as the last.
TEST_F(LocalPlayerTimedRaceTest, ProgressIsTheTimeUsedInCheckpointAndCashGrabRacesAndTollBoothsCountTheLine)
{
    const struct
    {
        // With 25 of 100 s used, the two timed kinds show 25, while the others show the 40 percent
        // driven. An empty expected string further down means that the line must not be sent at
        // all.
        const char *kind;
        const char *percent;
        bool booths, collects;
    } rows[] = {
        {"checkpointrace", "25", false, true},
        {"cashgrab", "25", false, true},
        {"tollbooth", "40", true, false},
        {"circuit", "40", false, false},
    };
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.kind);
        GRacerInfo &racer = Race(row.kind);
        // Checks that the pack gave the race its intended type and time before the HUD is judged
        // by them.
        ASSERT_EQ(race->GetRaceParameters()->GetRaceType() == GRace::kRaceType_Tollbooth, row.booths);
        ASSERT_FLOAT_EQ(race->GetRaceTimeRemaining(), 75.0f);
        racer.mPointTotal = 300.0f;
        rig->Tick();
        EXPECT_EQ(Line("race", "SetPlayerPercentComplete"), std::string("race.SetPlayerPercentComplete ") + row.percent);
        EXPECT_EQ(Line("race", "SetPlayerPointTotal"), row.collects ? "race.SetPlayerPointTotal 300" : "")
            << "the points or cash collected";
        EXPECT_EQ(Line("race", "SetPlayerLapTime"), "race.SetPlayerLapTime 75");
        EXPECT_EQ(Line("race", "SetPlayerTollboothsCrossed"), row.booths ? "race.SetPlayerTollboothsCrossed 2" : "");
        // The race was given no booths, so the 1 is the finish line alone. The 2 crossed booths
        // were written into the racer info by hand.
        EXPECT_EQ(Line("race", "SetNumTollbooths"), row.booths ? "race.SetNumTollbooths 1" : "");
        EXPECT_EQ(rig->hud->Of("extension"), row.booths ? HudLog{"extension.SetPlayerLapTime 75"} : HudLog{});
        // Finishing counts as crossing the line: the 2 booths become 3 in the next frame.
        racer.FinishRace();
        rig->Tick();
        EXPECT_EQ(Line("race", "SetPlayerTollboothsCrossed"), row.booths ? "race.SetPlayerTollboothsCrossed 3" : "");
    }
}

TEST(LocalPlayerHudIcons, MilestoneTypesHaveTheirIcons)
{
    // The second argument chooses between two icons of the same type. A type without an icon, like
    // drift_score, and the key 0 both give 0.
    EXPECT_EQ(cFrontendDatabase::GetMilestoneIconHash(0x033FA23Au, false), 0x8C76CD0Fu); // "pursuit_length"
    EXPECT_EQ(cFrontendDatabase::GetMilestoneIconHash(0x033FA23Au, true), 0x950FCEBCu);
    EXPECT_EQ(cFrontendDatabase::GetMilestoneIconHash(Attrib::StringHash32("cops_destroyed_in_pursuit"), true),
              0x0FE608E6u);
    EXPECT_EQ(cFrontendDatabase::GetMilestoneIconHash(Attrib::StringHash32("drift_score"), true), 0u);
    EXPECT_EQ(cFrontendDatabase::GetMilestoneIconHash(0u, true), 0u);
}
} // namespace

#pragma GCC diagnostic pop

} // namespace local_player_hud_test
