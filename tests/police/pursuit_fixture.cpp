/*
 * Builds and drives the world the pursuit tests run in. Start writes the level and support rows,
 * creates the scenario and hooks up the message handlers; AddPerp and AddCop then place cars, and
 * OpenPursuit ties a factory-made pursuit to one of them. From there a test steps the pursuit with
 * Tick and reads results from the test behaviours' counters and from two static lists that the
 * handlers fill. TearDown takes it all down in a fixed order, since pursuit, player and car refer
 * to one another.
 */
#include "police/pursuit_fixture.h"

#include "ai/ai_target.h"
#include "attrib/attrib_key.h"
#include "base/message.h"
#include "base/message_system.h"
#include "gameplay/gmessages.h"
#include "main/event_queue.h"
#include "physics/irigidbody.h"
#include "physics/pvehicle.h"
#include "sim/isimable.h"
#include "sim/sim_fakes.h"
#include "sim/sim_test_objects.h"

namespace pursuittest
{
namespace
{
Behavior *MakePerp(const BehaviorParams &params)
{
    return new TestPerp(params);
}
Behavior *MakeCop(const BehaviorParams &params)
{
    return new TestCop(params);
}
// Constructed during static initialisation, before a test runs. The strings must match those given
// to Mechanic in Start and to AddVehicle in AddCop, because a behaviour is identified by the hash
// of its name.
Behavior::Prototype gTestPerp(UCrc32("PursuitTestPerp"), &MakePerp);
Behavior::Prototype gTestCop(UCrc32("PursuitTestCop"), &MakeCop);

const UMath::Vector3 kNorth = {0.0f, 0.0f, 1.0f};

void OnBusted(const MPerpBusted &message)
{
    // The same function is hooked to three ports, so only the port tells where a message arrived.
    // A port that is not in the list records nothing.
    const UCrc32 port = message.GetPort();
    const char *names[] = {"Gameplay", "NIS", "AIRacerBusted"};
    for (const char *name : names)
        if (port == UCrc32(name))
            PursuitTest::sBusted.push_back(name);
}

void OnLength(const MNotifyPursuitLength &message)
{
    PursuitTest::sLengths.push_back(message.GetPursuitLength());
}
} // namespace

std::vector<std::string> PursuitTest::sBusted;
std::vector<float> PursuitTest::sLengths;

// The first local player, in the perpetrator's car.
class PursuitTest::Player : public simtest::TestEntity, public simtest::FakeIPlayer
{
  public:
    explicit Player(ISimable *simable) : simtest::TestEntity(1), FakeIPlayer(this), mCar(simable)
    {
        IPlayer::AddToList(PLAYER_ALL);
        IPlayer::AddToList(PLAYER_LOCAL);
    }
    ~Player() override { IPlayer::UnList(); }
    ISimable *GetSimable() const override { return mCar; }
    bool IsLocal() const override { return true; }
    PlayerSettings *GetSettings() const override { return nullptr; } // no controller
    bool InGameBreaker() const override { return false; }
    bool CanRechargeNOS() const override { return false; }
    IHud *GetHud() const override { return nullptr; } // infractions are reported to no HUD

  private:
    ISimable *mCar;
};

TestCop::TestCop(const BehaviorParams &params)
    : AIVehicle(params, 0.125f, 0.0f, Sim::TASK_FRAME_FIXED), IPursuitAI(params.fowner)
{
}

void TestCop::StartFlee()
{
    // Only the count and the goal change; chased and the in-pursuit flag keep their values.
    ++flees;
    goal = UCrc32("AIGoalFleePursuit");
}

void TestCop::StartPursuit(AITarget *target, ISimable *)
{
    ++pursuits;
    chased = target;
    mInPursuit = true;
}

void TestCop::EndPursuit()
{
    // The counters are not reset, so a test can tell a pursuit that ended (pursuits 1, ends 1)
    // from one that never began (0, 0).
    ++ends;
    chased = nullptr;
    mInPursuit = false;
}

testsupport::PursuitLevelsDesc TestLevel()
{
    testsupport::PursuitLevelsDesc level;
    level.name = kLevel;
    level.cops = {{kCopCar, 3, 0}};
    level.TimeBetweenFirstFourSpawn = 0.0f;
    level.TimeBetweenCopSpawn = 0.0f;
    level.FullEngagementCopCount = 3;
    level.NumCopsToTriggerBackup = 0;
    level.evadetimeout = 20.0f;
    level.FullEngagementRadius = 100.0f;
    level.BustSpeed = 20.0f;
    level.HiddenZoneTimeMultiplier = 3.0f;
    level.frontLOSdistance = 120.0f;
    return level;
}

// Call it once per test: a second call would add the handlers again and record messages twice. A
// failed ASSERT returns from this function alone, and the test body carries on unless it checks
// for fatal failures.
void PursuitTest::Start(const testsupport::PursuitLevelsDesc &levelDesc, const std::vector<std::string> &copCars,
                        const testsupport::PursuitSupportDesc &supportDesc)
{
    testsupport::PursuitFixture f = testsupport::StandardPursuitFixture();
    f.levels.push_back(levelDesc);
    f.support.push_back(supportDesc);
    // The perpetrator's car is present whatever copCars holds, and its damage slot carries the
    // behaviour that Perp later finds.
    std::vector<testsupport::CarDesc> cars = {
        testsupport::ScenarioCar(kPerpCar).Mechanic("BEHAVIOR_MECHANIC_DAMAGE", "PursuitTestPerp")};
    for (const std::string &name : copCars)
    {
        cars.push_back(testsupport::ScenarioCar(name));
        if (name == "copheli")
            cars.back().Set("pvehicle", "CLASS", testsupport::AttribValue::Key("CHOPPER"));
    }
    scenario = std::make_unique<testsupport::AIScenario>(testsupport::JunctionMap(), cars,
                                                         testsupport::PursuitExtra(f, moreVault));
    ASSERT_TRUE(scenario->IsReady());
    // These keys hash the same names as the rows pushed into f above, so the objects read the
    // values the test passed in.
    level = std::make_unique<Attrib::Gen::pursuitlevels>(Attrib::StringToKey(levelDesc.name.c_str()));
    support = std::make_unique<Attrib::Gen::pursuitsupport>(Attrib::StringToKey(supportDesc.name.c_str()));
    ASSERT_TRUE(level->IsValid());
    // Being static, the lists outlive the fixture object and would still hold the previous test's
    // messages.
    sBusted.clear();
    sLengths.clear();
    Vexil::System::Init(); // the post office lives for the program once made
    mHandlers.push_back(Vexil::Handler(&OnBusted)._AddToPort(UCrc32("Gameplay")));
    mHandlers.push_back(Vexil::Handler(&OnBusted)._AddToPort(UCrc32("NIS")));
    mHandlers.push_back(Vexil::Handler(&OnBusted)._AddToPort(UCrc32("AIRacerBusted")));
    mHandlers.push_back(Vexil::Handler(&OnLength)._AddToPort(UCrc32("Gameplay")));
}

void PursuitTest::TearDown()
{
    // With the handlers gone first, whatever the steps below send is no longer recorded.
    for (Vexil::_h_HHANDLER__ *handler : mHandlers)
        Vexil::Handler::Destroy(handler);
    mHandlers.clear();
    if (pursuit != nullptr)
        pursuit->Release();
    pursuit = nullptr;
    // The car must let go of the player before Kill, or it would keep a pointer to a dead entity.
    if (mPlayer != nullptr && scenario != nullptr && scenario->Vehicle(perp) != nullptr)
        scenario->Vehicle(perp)->AttachEntity(nullptr);
    if (mPlayer != nullptr)
        mPlayer->Kill();
    mPlayer = nullptr;
    // The level and support objects are still alive here, so the perpetrator's raw pointers to
    // them stay valid until its car is gone.
    scenario.reset();
    EventManager::Init();
}

int PursuitTest::AddPerp(const UMath::Vector3 &at, bool player)
{
    perp = scenario->AddVehicle("AIVehicleEmpty", at, kNorth, player ? DRIVER_HUMAN : DRIVER_RACER, kPerpCar);
    if (perp < 0)
        return perp;
    // Borrowed pointers: the fixture keeps ownership, and Start must have filled both beforehand.
    Perp()->level = level.get();
    Perp()->support = support.get();
    if (player)
    {
        mPlayer = new Player(scenario->Vehicle(perp));
        scenario->Vehicle(perp)->AttachEntity(mPlayer);
    }
    return perp;
}

int PursuitTest::AddCop(const UMath::Vector3 &at, const char *car)
{
    return scenario->AddVehicle("PursuitTestCop", at, kNorth, DRIVER_COP, car);
}

void PursuitTest::OpenPursuit(int target)
{
    Sim::IActivity *activity = Sim::IActivity::CreateInstance(UCrc32("AIPursuit"), Sim::Param());
    ASSERT_NE(activity, nullptr);
    pursuit = dynamic_cast<AIPursuit *>(activity);
    ASSERT_NE(pursuit, nullptr);
    ISimable *simable = scenario->Vehicle(target);
    // The link is made from both sides: the car learns of the activity, and the pursuit learns of
    // its target car.
    simable->Attach(activity);
    pursuit->Attach(simable);
}

void PursuitTest::Place(int i, const UMath::Vector3 &at)
{
    IRigidBody *body = scenario->Vehicle(i)->GetRigidBody();
    body->SetPosition(at);
    body->SetLinearVelocity({0.0f, 0.0f, 0.0f});
    // Targets hold tracked data, so without this a pursuit run straight after the move could work
    // from the old position.
    AITarget::TrackAll();
}

void PursuitTest::Tick(float dT)
{
    pursuit->OnTask(pursuit->GetSimulateTask(), dT);
    // The half-step margin absorbs float rounding in t. With dT = 4/60 the timer runs at t = 0,
    // 1/60, 2/60 and 3/60; at 4/60 the test fails, giving exactly four runs.
    for (float t = 0.0f; t + 0.5f * kStep < dT; t += kStep)
        pursuit->OnTask(pursuit->GetBustedTimerTask(), kStep);
    EventManager::RunEvents();
}

void PursuitTest::Ticks(int n)
{
    for (int i = 0; i < n; ++i)
        Tick();
}

void PursuitTest::RunFor(float seconds)
{
    // Rounds to the nearest whole tick: 1 s / (4/60 s) is 15 ticks, even if the division lands
    // slightly below 15.
    Ticks(static_cast<int>(seconds / kTick + 0.5f));
}

TestPerp *PursuitTest::Perp() const
{
    // The unchecked cast holds because the perpetrator's car was given TestPerp in Start; call it
    // only after AddPerp has succeeded.
    return static_cast<TestPerp *>(scenario->Vehicle(perp)->Find<IPerpetrator>());
}

TestCop *PursuitTest::Cop(int i) const
{
    // Null when the car's AI is not a TestCop, as for the perpetrator's own car.
    return dynamic_cast<TestCop *>(scenario->AI(i));
}

IVehicle *PursuitTest::Vehicle(int i) const
{
    return scenario->Vehicle(i);
}
} // namespace pursuittest
