/*
 * Drives the sound state managers through world entry, frame updates and exit, and checks which
 * states, sound objects and controllers result. A manager is initialised with its kind, entered,
 * updated and exited before it is destroyed. The car tests place a connection's state on the x
 * axis, run UpdateParams and look the car up by pointer among the manager's states. The collision
 * tests instead offer an event to GetFreeState and attach it to the state that comes back. Many
 * inputs are globals, such as the user mode, world timer, camera count, front-end database and
 * slot table, so the order of setting them and entering the world matters.
 */
#include "attrib/attrib_classes.h"
#include "audio/collision_event.h"
#include "audio/sound_conn.h"
#include "audio/sound_players.h"
#include "events/event_dynamic_data.h"
#include "gameplay/g_race_status.h"
#include "gameplay/inis.h"
#include "profile/fe_database_entry.h"
#include "sound_framework_fixture.h"
#include "support/nis_car_fake.h"
#include "support/nis_fake.h"
#include "support/vault_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using sndfwtest::FrameworkTest;

// Follows the m_pNextSFX links, so the result keeps the list's order and comparisons check order
// as well as content. It serves both object and controller lists, and a null head gives an empty
// vector.
std::vector<std::string> Names(SndBase *head)
{
    std::vector<std::string> names;
    for (SndBase *o = head; o != nullptr; o = o->m_pNextSFX)
        names.push_back(o->GetTypeName());
    return names;
}

// The real managers of the sound manager's table over the boot load's registry.
class StateManagerTest : public FrameworkTest
{
  protected:
    // Stops after Initialize: the manager has no states until the caller enters the world, and the
    // caller must also exit it before the returned pointer destroys it.
    template <typename Manager>
    std::unique_ptr<Manager> Make(eMAINMAPSTATES kind)
    {
        std::unique_ptr<Manager> manager(new ("test: manager") Manager);
        manager->Initialize(kind);
        return manager;
    }
};

// The table gives the number of states each manager builds when no vehicles are listed. The AI row
// expects 0 because its states are made per racer, while the other rows have fixed counts here.
TEST_F(StateManagerTest, EachManagerEntersTheWorldWithItsStates)
{
    // The lambdas capture nothing, so they convert to plain function pointers. That lets one table
    // build different manager types through their common base.
    const struct
    {
        const char *what;
        CSTATEMGR_Base *(*make)();
        eMAINMAPSTATES kind;
        int states;
        const char *stateName;
    } rows[] = {
        {"main", []() -> CSTATEMGR_Base * { return new ("t") CSTATEMGR_Main; }, eMM_MAIN, 1, "CSTATE_Main"},
        {"music", []() -> CSTATEMGR_Base * { return new ("t") CSTATEMGR_Music; }, eMM_MUSIC, 1, "CSTATE_Music"},
        {"player", []() -> CSTATEMGR_Base * { return new ("t") CSTATEMGR_PlayerCar; }, eMM_PLAYERCAR, 1, "JVXTunerCar"},
        {"ai", []() -> CSTATEMGR_Base * { return new ("t") CSTATEMGR_AICar; }, eMM_AIRACECAR, 0, "JVXAITunerCar"},
        {"cop", []() -> CSTATEMGR_Base * { return new ("t") CSTATEMGR_CopCar; }, eMM_COPCAR, 4, "JVXCopCar"},
        {"traffic", []() -> CSTATEMGR_Base * { return new ("t") CSTATEMGR_TrafficCar; }, eMM_TRAFFIC, 6,
         "JVXTrafficCar"},
        {"environment", []() -> CSTATEMGR_Base * { return new ("t") CSTATEMGR_Enviro; }, eMM_ENVIRONMENT, 5,
         "CSTATE_WorldObject"},
        {"collision", []() -> CSTATEMGR_Base * { return new ("t") CSTATEMGR_Collision; }, eMM_COLLISION, 10,
         "CSTATE_Collision"},
        {"drive-by", []() -> CSTATEMGR_Base * { return new ("t") CSTATEMGR_DriveBy; }, eMM_DRIVEBY, 6,
         "CSTATE_DriveBy"},
        {"helicopter", []() -> CSTATEMGR_Base * { return new ("t") CSTATEMGR_Helicopter; }, eMM_HELICOPTER, 1,
         "CSTATE_Helicopter"},
        {"truck", []() -> CSTATEMGR_Base * { return new ("t") CSTATEMGR_Truck; }, eMM_TRUCK, 2, "JVXTruck"},
    };
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.what);
        std::unique_ptr<CSTATEMGR_Base> manager(row.make());
        manager->Initialize(row.kind);
        // The states are built by this call, so the count and the list are read only after it.
        manager->EnterWorld(SND_FREEROAM);
        EXPECT_TRUE(manager->bIsInitialized);
        EXPECT_EQ(manager->GetStateObjCount(), row.states);
        // Serves as the expected instance number and as a count taken from the links alone. For
        // the cop row it runs 0 to 3 and ends at 4, which must agree with GetStateObjCount.
        int instance = 0;
        for (CSTATE_Base *s = manager->m_pHeadStateObj; s != nullptr; s = s->m_pNextState, ++instance)
        {
            EXPECT_STREQ(s->GetStateName(), row.stateName);
            EXPECT_EQ(s->m_InstNum, instance);
            EXPECT_EQ(s->m_eStateType, row.kind);
            EXPECT_EQ(s->m_pStateMgr, manager.get());
        }
        EXPECT_EQ(instance, row.states);
        manager->ExitWorld();
    }
}

// Pins the exact make-up of one state per manager. Adding, removing or reordering an object or
// controller in these managers means changing the lists here too.
TEST_F(StateManagerTest, TheStatesHoldTheirObjectsAndControllers)
{
    auto main = Make<CSTATEMGR_Main>(eMM_MAIN);
    main->EnterWorld(SND_FRONTEND);
    CSTATE_Base *global = main->GetStateObj(0);
    ASSERT_NE(global, nullptr);
    EXPECT_TRUE(global->IsAttached()) << "the global sounds run at once";
    EXPECT_EQ(Names(global->GetHeadSFXOBJ()),
              (std::vector<std::string>{"SFXObj_Speech", "SFXObj_Ambience", "SFX_Common", "SFXObj_NISStream",
                                        "SFXObj_MomentStrm", "SFXObj_FEHUD"}));
    EXPECT_EQ(Names(global->GetHeadSFXCTL()), (std::vector<std::string>{"SFXCTL_3DMomentPos", "SFXCTL_3DVoiceActorPos",
                                                                        "SFXCTL_MasterVol", "SFXCTL_GameState"}))
        << "the objects' positions first, in type order";
    // OR-ing in the kind bits makes the comparison hold whether or not the stored id already
    // carries them.
    EXPECT_EQ(global->GetSFXObject(SFXOBJ_NISPROJ_STRMS)->objectID | SndID::kKindSFXObject,
              SFXObj_NISStream::kObjectID);

    auto music = Make<CSTATEMGR_Music>(eMM_MUSIC);
    music->EnterWorld(SND_FRONTEND);
    EXPECT_EQ(Names(music->GetStateObj(0)->GetHeadSFXOBJ()), (std::vector<std::string>{"SFXObj_WLMelvix"}));
    EXPECT_TRUE(music->GetStateObj(0)->IsAttached());

    auto trucks = Make<CSTATEMGR_Truck>(eMM_TRUCK);
    trucks->EnterWorld(SND_FREEROAM);
    EXPECT_EQ(
        Names(trucks->GetStateObj(1)->GetHeadSFXOBJ()),
        (std::vector<std::string>{"CARSFX_SORQEngine", "CARSFX_TruckWoosh", "SFXObj_TruckFX", "CARSFX_TruckHorn"}));

    auto cops = Make<CSTATEMGR_CopCar>(eMM_COPCAR);
    cops->EnterWorld(SND_FREEROAM);
    // Index 3 is the last of the four cop states. A nonzero instance lets the id check below prove
    // that the instance number goes into the object's id.
    CSTATE_Base *cop = cops->GetStateObj(3);
    EXPECT_EQ(Names(cop->GetHeadSFXOBJ()),
              (std::vector<std::string>{"CARSFX_SORQEngine", "CARSFX_Skids", "CARSFX_Siren"}));
    // The engine's and the skids' controllers and theirs in type order, then the tunnel no object
    // asks for.
    EXPECT_EQ(Names(cop->GetHeadSFXCTL()),
              (std::vector<std::string>{"SFXCTL_Physics", "SFXCTL_Wheel", "SFXCTL_Shifting", "SFXCTL_AccelTrans",
                                        "SFXCTL_Engine", "SFXCTL_3DCarPos", "SFXCTL_3DRightWheelPos",
                                        "SFXCTL_3DLeftWheelPos", "SFXCTL_Tunnel"}));
    // The id is put together from the manager's kind, the state's instance number and the object's
    // slot, here eMM_COPCAR, 3 and eCARSFX_SIREN.
    EXPECT_EQ(cop->GetSFXObject(eCARSFX_SIREN)->objectID, SndID::Make(eMM_COPCAR, 3, eCARSFX_SIREN));
    EXPECT_EQ(cop->GetSFXObject(eCARSFX_SIREN)->m_pJVXCar, cop) << "a car state";

    auto players = Make<CSTATEMGR_PlayerCar>(eMM_PLAYERCAR);
    players->EnterWorld(SND_FREEROAM);
    EXPECT_EQ(Names(players->GetStateObj(0)->GetHeadSFXOBJ()),
              (std::vector<std::string>{"CARSFX_SingleMandoloEng", "CARSFX_Shift", "CARSFX_Turbo", "CARSFX_Nitrous",
                                        "CARSFX_SparkChatter", "CARSFX_Skids", "CARSFX_RoadNoise", "CARSFX_WindNoise",
                                        "CARSFX_Rain", "CARSFX_WindWeather", "CARSFX_BottomOut", "SFXObj_Reverb",
                                        "CARSFX_PreColWoosh"}));
    EXPECT_EQ(Names(players->GetStateObj(0)->GetHeadSFXCTL()),
              (std::vector<std::string>{"SFXCTL_Physics", "SFXCTL_Wheel", "SFXCTL_Shifting", "SFXCTL_AccelTrans",
                                        "SFXCTL_Engine", "SFXCTL_HybridMotor", "SFXCTL_Tunnel", "SFXCTL_3DCarPos",
                                        "SFXCTL_3DRightWheelPos", "SFXCTL_3DLeftWheelPos", "SFXCTL_3DLeftWindPos",
                                        "SFXCTL_3DRightWindPos", "SFXCTL_3DRearPos"}));
    // The number of player states is settled on entering, so the world has to be left and entered
    // again for the split-screen mode to show: one state before, two after.
    players->ExitWorld();
    // Two players: two states.
    Sim::Internal::mUserMode = Sim::USER_SPLIT_SCREEN;
    players->EnterWorld(SND_FREEROAM);
    EXPECT_EQ(players->GetStateObjCount(), 2);

    // The element type is spelled out because the pointers have different manager types and a bare
    // braced list could not deduce a common one.
    for (CSTATEMGR_Base *m :
         std::initializer_list<CSTATEMGR_Base *>{main.get(), music.get(), trucks.get(), cops.get(), players.get()})
        m->ExitWorld();
}

// Racers in the remote list and in the AI list both count towards the states, up to a limit of
// four.
TEST_F(StateManagerTest, AIRacersGetAStateEachUpToFour)
{
    for (int racers : {2, 6})
    {
        SCOPED_TRACE(racers);
        // Declared outside the inner loop so that the vehicles stay listed for both engine
        // settings. The next racer count gets a fresh set, and its expected number depends on the
        // earlier fakes having left the lists.
        std::vector<std::unique_ptr<nistest::NISCarFake>> cars;
        for (int i = 0; i < racers; ++i)
        {
            cars.push_back(std::make_unique<nistest::NISCarFake>());
            cars.back()->Vehicle()->AddToList(i == 0 ? VEHICLE_REMOTE : VEHICLE_AIRACERS);
        }
        for (bool mandolo : {false, true})
        {
            // A static switch read while the states are built, so it is set before EnterWorld. It
            // decides which engine object stands first in the state's list.
            CSTATEMGR_AICar::bUsingMandolo = mandolo;
            auto ai = Make<CSTATEMGR_AICar>(eMM_AIRACECAR);
            ai->EnterWorld(SND_STREETRACE);
            // Two racers give 2 states; six give 4.
            EXPECT_EQ(ai->GetStateObjCount(), racers < 4 ? racers : 4);
            EXPECT_EQ(Names(ai->GetStateObj(0)->GetHeadSFXOBJ()).front(),
                      mandolo ? "CARSFX_SingleMandoloEng" : "CARSFX_SORQEngine");
            ai->ExitWorld();
        }
    }
}

// A second entry must build the list from nothing: instance numbers start at 0 again and no
// attachment is carried over.
TEST_F(StateManagerTest, ExitAndEnterRestartTheInstanceNumbers)
{
    auto collisions = Make<CSTATEMGR_Collision>(eMM_COLLISION);
    collisions->EnterWorld(SND_FREEROAM);
    // Puts one state in use, so that the exit has an attached state to clear and the attached
    // count of 0 after the second entry means something.
    collisions->GetStateObj(4)->Attach(nullptr);
    collisions->ExitWorld();
    EXPECT_FALSE(collisions->bIsInitialized);
    EXPECT_EQ(collisions->m_pHeadStateObj, nullptr);
    EXPECT_EQ(collisions->GetStateObjCount(), 0);
    collisions->EnterWorld(SND_FREEROAM);
    EXPECT_EQ(collisions->m_pHeadStateObj->m_InstNum, 0);
    // Ten states are numbered 0 to 9, so index 9 is the last one and index 10 yields null.
    EXPECT_EQ(collisions->GetStateObj(9)->m_InstNum, 9);
    EXPECT_EQ(collisions->GetStateObj(10), nullptr);
    EXPECT_EQ(collisions->GetAttachedStateCount(), 0);
    collisions->ExitWorld();
}

using PlayingScene = nistest::PlayingNISFake;

// A committed car connection with its audio state, placed by the test.
class TestCar
{
  public:
    // The packet is a member because the connection data carries a pointer to it. It therefore
    // stays valid for as long as the connection this object holds.
    explicit TestCar(Sound::Context context) : mOpen(nullptr, 0, context, false, nullptr)
    {
        Sim::ConnectionData data{nullptr, &mOpen, UCrc32(SoundConn::kSoundServer)};
        // Construct returns a base pointer and the cast is unchecked. It relies on this factory
        // making a CarSoundConn.
        mConn = static_cast<CarSoundConn *>(CarSoundConn::Construct(data));
        // Set by hand in place of a real commit. Managers pass over a connection without it, as
        // the last step of the connect-distance test shows.
        mConn->mConnected = true;
    }
    // Ends the connection with the C++ scope, so a car made inside a loop body or block is gone
    // before the next round.
    ~TestCar() { mConn->Close(); }
    // A copy would share mConn, and both destructors would then close the same connection.
    TestCar(const TestCar &) = delete;
    TestCar &operator=(const TestCar &) = delete;
    // x metres from the origin.
    void Place(float x) { State()->mMatrix.v3 = bVector4(x, 0.0f, 0.0f, 1.0f); }
    // The state belongs to the connection. Tests change its position and simulation flag through
    // this pointer and also use its address as the key for finding the manager's state.
    JVX_CarState *State() { return mConn->mState; }
    CarSoundConn *Conn() { return mConn; }

  private:
    SoundConn::Pkt_Car_Open mOpen;
    CarSoundConn *mConn;
};

// Whether some state of the manager is attached to the car.
bool Connected(CSTATEMGR_Base &manager, TestCar &car)
{
    // GetStateObj is also called with an index. The void pointer selects the lookup by attached
    // object instead.
    return manager.GetStateObj(static_cast<void *>(car.State())) != nullptr;
}

// The limit is exclusive. For traffic, 65.1 m gives no state, 64.9 m attaches one, and exactly
// 65.0 m takes it away again.
TEST_F(StateManagerTest, CarsConnectWithinTheConnectDistanceOfTheClosestCamera)
{
    const struct
    {
        const char *what;
        CSTATEMGR_Base *(*make)();
        eMAINMAPSTATES kind;
        Sound::Context context;
        float distance;
    } rows[] = {
        {"ai", []() -> CSTATEMGR_Base * { return new ("t") CSTATEMGR_AICar; }, eMM_AIRACECAR, Sound::CONTEXT_AIRACER,
         135.0f},
        {"cop", []() -> CSTATEMGR_Base * { return new ("t") CSTATEMGR_CopCar; }, eMM_COPCAR, Sound::CONTEXT_COP,
         135.0f},
        {"traffic", []() -> CSTATEMGR_Base * { return new ("t") CSTATEMGR_TrafficCar; }, eMM_TRAFFIC,
         Sound::CONTEXT_TRAFFIC, 65.0f},
        {"truck", []() -> CSTATEMGR_Base * { return new ("t") CSTATEMGR_Truck; }, eMM_TRUCK, Sound::CONTEXT_TRACTOR,
         135.0f},
    };
    // AI states exist only per listed racer, so without this fake the AI row would have no state
    // to attach.
    nistest::NISCarFake racer;
    racer.Vehicle()->AddToList(VEHICLE_AIRACERS); // one AI state
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.what);
        std::unique_ptr<CSTATEMGR_Base> manager(row.make());
        manager->Initialize(row.kind);
        manager->EnterWorld(SND_FREEROAM);
        // The second car stands at the origin, well inside each row's distance, so only its
        // context can keep it out. Both cars outlive the ExitWorld call at the end of the loop
        // body.
        TestCar car(row.context), other(Sound::CONTEXT_PLAYER);
        car.Place(row.distance + 0.1f);
        other.Place(0.0f);
        manager->UpdateParams(0.1f);
        EXPECT_FALSE(Connected(*manager, car));
        EXPECT_FALSE(Connected(*manager, other)) << "another context";
        car.Place(row.distance - 0.1f);
        manager->UpdateParams(0.1f);
        ASSERT_TRUE(Connected(*manager, car));
        // The attached state must also hand the car back as its physics car, not merely remember
        // it as an attachment.
        EXPECT_EQ(manager->GetStateObj(static_cast<void *>(car.State()))->GetPhysCar(), car.State());
        car.Place(row.distance);
        manager->UpdateParams(0.1f);
        EXPECT_FALSE(Connected(*manager, car)) << "detached at the distance itself";
        // An uncommitted connection gets nothing.
        car.Place(1.0f);
        // At 1 m the distance cannot be the reason for a refusal. The car already lost its state
        // in the step before, so this checks that none is given, not that one is taken away.
        car.Conn()->mConnected = false;
        manager->UpdateParams(0.1f);
        EXPECT_FALSE(Connected(*manager, car));
        manager->ExitWorld();
    }
}

// With two players the second camera counts when it is strictly closer.
TEST_F(StateManagerTest, TheSecondPlayersCameraCountsWhenItIsCloser)
{
    // The car at 200 m is beyond the 65 m traffic limit measured from the origin, but only 50 m
    // from the second camera at 150 m.
    auto traffic = Make<CSTATEMGR_TrafficCar>(eMM_TRAFFIC);
    traffic->EnterWorld(SND_FREEROAM);
    TestCar car(Sound::CONTEXT_TRAFFIC);
    car.Place(200.0f);
    SndCamera::NumPlayers = 2;
    SndCamera::m_CurCamPos[1] = bVector3(150.0f, 0.0f, 0.0f);
    traffic->UpdateParams(0.1f);
    EXPECT_TRUE(Connected(*traffic, car));
    // The second camera's position is left as it was; only the count changes. The car losing its
    // state shows that the count decides whether that position is looked at.
    SndCamera::NumPlayers = 1;
    traffic->UpdateParams(0.1f);
    EXPECT_FALSE(Connected(*traffic, car));
    traffic->ExitWorld();
}

// The AI manager keeps an unsimulated car attached while a cut-scene plays, but the traffic
// manager drops it even then.
TEST_F(StateManagerTest, ACarNotSimulatedLosesItsStateUnlessACutScenePlays)
{
    nistest::NISCarFake racer;
    racer.Vehicle()->AddToList(VEHICLE_AIRACERS);
    auto ai = Make<CSTATEMGR_AICar>(eMM_AIRACECAR);
    ai->EnterWorld(SND_STREETRACE);
    auto traffic = Make<CSTATEMGR_TrafficCar>(eMM_TRAFFIC);
    traffic->EnterWorld(SND_STREETRACE);
    TestCar car(Sound::CONTEXT_AIRACER), van(Sound::CONTEXT_TRAFFIC);
    car.Place(10.0f);
    van.Place(10.0f);
    ai->UpdateParams(0.1f);
    traffic->UpdateParams(0.1f);
    // Both cars need a state first, since the test is about keeping or losing one.
    ASSERT_TRUE(Connected(*ai, car));
    ASSERT_TRUE(Connected(*traffic, van));
    car.State()->mSimUpdating = false;
    van.State()->mSimUpdating = false;
    {
        // The scene plays for the lifetime of this object, so the inner block marks the frames in
        // which the AI car is held.
        PlayingScene scene;
        ai->UpdateParams(0.1f);
        traffic->UpdateParams(0.1f);
        EXPECT_TRUE(Connected(*ai, car)) << "held by the cut-scene";
        EXPECT_FALSE(Connected(*traffic, van)) << "traffic is not held";
    }
    ai->UpdateParams(0.1f);
    EXPECT_FALSE(Connected(*ai, car));
    // A second update, now with a free state and the car in range, shows that the state lost a
    // frame earlier is not simply given back.
    ai->UpdateParams(0.1f);
    EXPECT_FALSE(Connected(*ai, car)) << "and gets none while not simulated";
    ai->ExitWorld();
    traffic->ExitWorld();
}

// The states are built in single-player mode and the mode is changed afterwards, so the refusal
// comes from the update and not from a lack of states.
TEST_F(StateManagerTest, CopsNeverAttachInTwoPlayerGames)
{
    auto cops = Make<CSTATEMGR_CopCar>(eMM_COPCAR);
    cops->EnterWorld(SND_FREEROAM);
    TestCar cop(Sound::CONTEXT_COP);
    // Five metres is far inside the 135 m cop distance, which leaves the user mode as the only
    // thing that differs between the two updates.
    cop.Place(5.0f);
    Sim::Internal::mUserMode = Sim::USER_SPLIT_SCREEN;
    cops->UpdateParams(0.1f);
    EXPECT_FALSE(Connected(*cops, cop));
    EXPECT_EQ(cops->GetNumCloseCops(), 0);
    Sim::Internal::mUserMode = Sim::USER_SINGLE;
    cops->UpdateParams(0.1f);
    EXPECT_TRUE(Connected(*cops, cop));
    // The close-cop count follows the same rule: it stays 0 in split screen and becomes 1 once the
    // car is attached.
    EXPECT_EQ(cops->GetNumCloseCops(), 1);
    cops->ExitWorld();
}

// ---- collisions ----

class CollisionManagerTest : public StateManagerTest
{
  protected:
    void SetUp() override
    {
        // The base fixture goes first because the manager is built over what it sets up. The clock
        // is set before any event can be made.
        StateManagerTest::SetUp();
        mSavedTime = WorldTimer;
        // The clock runs at 4000 ticks a second, as the 1001 ticks for 0.25025 s below show, so
        // this is 10 s. A fixed start keeps the repeat test independent of earlier tests.
        WorldTimer = Timer(40000);
        mManager = Make<CSTATEMGR_Collision>(eMM_COLLISION);
        mManager->EnterWorld(SND_FREEROAM);
    }
    void TearDown() override
    {
        // The manager leaves the world while the base fixture is still up; tearing down the base
        // first would reverse the order of SetUp.
        mManager->ExitWorld();
        WorldTimer = mSavedTime;
        StateManagerTest::TearDown();
    }
    // An event between two objects, made now.
    static Sound::CollisionEvent *Event(unsigned int description, int intensity, unsigned int actor = 1,
                                        unsigned int actee = 2)
    {
        // Zeroed so that only the two objects differ between events. The defaults 1 and 2 make two
        // plain calls describe the same pair, which the repeat rule would notice.
        Sound::AudioEventParams params{};
        params.mObject = actor;
        params.mOtherObject = actee;
        auto *event = new Sound::CollisionEvent(params, true);
        event->Description = description;
        event->Intensity = intensity;
        return event;
    }
    // Asks for a state and attaches the event to it; false (and the event released) without one.
    bool Play(Sound::CollisionEvent *event)
    {
        // With all states taken, this may give back the state of the weakest event if the new one
        // ranks higher, so a successful Play can end another collision.
        CSTATE_Base *state = mManager->GetFreeState(event);
        if (state == nullptr)
        {
            // A refused event has no state to look after it, so it is released here. Callers must
            // not touch it afterwards unless they added a reference of their own.
            event->Release();
            return false;
        }
        state->Attach(event);
        return true;
    }

    Timer mSavedTime;
    std::unique_ptr<CSTATEMGR_Collision> mManager;
};

// The priority function is static and depends on the event alone, so no manager or fixture is
// needed.
TEST(CollisionPriority, TheTableRanksEventsPrimaryTargetsCarsAndWalls)
{
    // Pairs of rows pin the intensity step, which lies just above 100: 0x1 with 0x2 ranks 6 at 100
    // and 7 at 101, and 0x2 with 0x4 goes from 3 to 4. Not all rows depend on it: 0x10 alone is
    // still 4 at 127.
    const struct
    {
        unsigned int d;
        int intensity;
        int priority;
    } rows[] = {
        {0x400 | 0x1, 0, 10}, {0x1 | 0x4, 101, 9},  {0x1 | 0x8, 100, 8}, {0x1 | 0x2, 101, 7},  {0x1 | 0x2, 100, 6},
        {0x1, 0, 7},          {0x10 | 0x4, 101, 6}, {0x10 | 0x8, 5, 5},  {0x10 | 0x2, 101, 5}, {0x10 | 0x2, 100, 4},
        {0x10, 127, 4},       {0x2 | 0x4, 101, 4},  {0x2 | 0x4, 100, 3}, {0x2 | 0x8, 127, 3},  {0x0, 127, 3},
    };
    for (const auto &row : rows)
    {
        Sound::AudioEventParams params{};
        Sound::CollisionEvent event(params, true);
        event.Description = row.d;
        event.Intensity = row.intensity;
        EXPECT_EQ(CSTATEMGR_Collision::GetCollisionPriority(event), row.priority)
            << std::hex << row.d << std::dec << " at " << row.intensity;
    }
}

TEST_F(CollisionManagerTest, TheEleventhCollisionNeedsAStrictlyHigherPriority)
{
    // The only event of priority 4, which makes it the one to be replaced once the rest are 5.
    Sound::CollisionEvent *first = Event(0x10, 50, 10, 11); // 4
    // The extra reference keeps the event alive after its state lets go, so its count can still be
    // read: 2 while attached, 1 after it is replaced.
    first->AddRef();
    ASSERT_TRUE(Play(first));
    // Each round uses its own pair of objects, 21 and 41, then 22 and 42, so that no two events
    // describe the same contact and only priority is tested.
    for (unsigned int i = 1; i < 10; ++i)
        ASSERT_TRUE(Play(Event(0x10 | 0x4, 50, 20 + i, 40 + i))); // 5
    EXPECT_EQ(mManager->GetAttachedStateCount(), 10);
    EXPECT_FALSE(Play(Event(0x10, 120, 90, 91))) << "priority 4 does not beat 4";
    EXPECT_EQ(first->mRefCount, 2) << "the weakest keeps its event";
    ASSERT_TRUE(Play(Event(0x10 | 0x4, 50, 92, 93))); // 5 beats 4
    EXPECT_EQ(first->mRefCount, 1) << "the weakest state released its event";
    // The first event went into state 0, and that same state must now hold something else: the
    // state is reused, not added to.
    EXPECT_EQ(mManager->GetStateObj(0)->m_pAttachment != first, true);
    EXPECT_FALSE(Play(Event(0x10 | 0x4, 50, 94, 95))) << "all are 5 now";
    // Gives up the test's own reference, the last one by now.
    first->Release();
}

// A repeat needs the same two objects in either order, an earlier event under a quarter second
// old, and no crossing of intensity 70. Change any one of these and the event plays.
TEST_F(CollisionManagerTest, ASmokableRepeatWithinAQuarterSecondIsDropped)
{
    ASSERT_TRUE(Play(Event(0x2, 40, 1, 2)));
    EXPECT_FALSE(Play(Event(0x2, 60, 1, 2))) << "the same pair";
    EXPECT_FALSE(Play(Event(0x2, 60, 2, 1))) << "crossed";
    // The held event is at 40 and this one at 71, so they lie on either side of 70; the refused
    // ones at 60 stay on the held event's side.
    EXPECT_TRUE(Play(Event(0x2, 71, 2, 1))) << "crosses 70 while the held one is below";
    EXPECT_TRUE(Play(Event(0x2, 60, 1, 3))) << "another object";
    EXPECT_TRUE(Play(Event(0x10, 60, 1, 2))) << "not smokable";
    WorldTimer = WorldTimer + Timer(1001); // 0.25025 s later
    EXPECT_TRUE(Play(Event(0x2, 60, 1, 2))) << "the held events are too old";
    // A held scrape does not count.
    mManager->ExitWorld();
    // Leaving and entering again empties the states, so the next pair is compared only with the
    // scrape attached below.
    mManager->EnterWorld(SND_FREEROAM);
    // Pair, intensity and time all match the event that follows. The 0x200 flag on the held event
    // is therefore the only reason the second one plays.
    ASSERT_TRUE(Play(Event(0x2 | 0x200, 40, 5, 6)));
    EXPECT_TRUE(Play(Event(0x2, 40, 5, 6)));
}
} // namespace

namespace
{
// Without a race the AI engine slots are four; the Mandolo switch starts off.
TEST_F(StateManagerTest, AIEngineSlotsAreFourWithoutARace)
{
    // A reference into the shared static slot table, so the test's writes are real and the old
    // value has to be put back at the end.
    int &slots = JVXSorqManager::m_RequiredSlots[eBANK_SLOT_AI_SORQ_ENGINE];
    const int saved = slots;
    // Starting from 1 tells adding apart from overwriting: 1 + 4 gives 5, where an assignment
    // would leave 4.
    slots = 1;
    CSTATEMGR_AICar::bUsingMandolo = true;
    nistest::NISCarFake racer;
    // A single listed racer shows that the four slots do not come from counting racers when there
    // is no race.
    racer.Vehicle()->AddToList(VEHICLE_AIRACERS);
    ASSERT_EQ(JVXSound::CurrentRace(), nullptr);
    CSTATEMGR_AICar::QueueSlots();
    EXPECT_EQ(slots, 5) << "added to what was asked for";
    EXPECT_FALSE(CSTATEMGR_AICar::bUsingMandolo);
    slots = saved;
}

// In a race one engine slot per AI and remote racer, and one more outside a quick race (the cops'
// engine), at most four.
TEST_F(StateManagerTest, AIEngineSlotsInARaceCountTheRacersAndTheCopsOutsideAQuickRace)
{
    // Worked through: 2 racers plus 1 is 3, and the quick race drops the extra one to give 2. Five
    // racers plus 1 would be 6 and is cut to 4.
    struct Row
    {
        bool quickRace;
        int racers;
        int slots;
    } rows[] = {{false, 2, 3}, {true, 2, 2}, {false, 3, 4}, {true, 3, 3}, {false, 5, 4}};
    int &slots = JVXSorqManager::m_RequiredSlots[eBANK_SLOT_AI_SORQ_ENGINE];
    const int saved = slots;
    GRaceParameters race(GRace::kRaceType_Circuit);
    // Built on the race parameters, which are declared before it and so outlive it. The check
    // inside the loop makes sure that a current race really exists before the slots are counted.
    auto status = std::make_unique<GRaceStatus>(&race);
    cFrontendDatabase database;
    FEDatabase = &database;
    for (const Row &r : rows)
    {
        SCOPED_TRACE(testing::Message() << (r.quickRace ? "quick race, " : "race, ") << r.racers);
        database.FEGameMode = r.quickRace ? static_cast<unsigned int>(eFE_GAME_MODE_QUICK_RACE) : 0u;
        // Lives for one row only. The expected slots assume that the previous row's vehicles are
        // no longer listed.
        std::vector<std::unique_ptr<nistest::NISCarFake>> cars;
        for (int i = 0; i < r.racers; ++i)
        {
            cars.push_back(std::make_unique<nistest::NISCarFake>());
            cars.back()->Vehicle()->AddToList(i == 0 ? VEHICLE_REMOTE : VEHICLE_AIRACERS);
        }
        ASSERT_NE(JVXSound::CurrentRace(), nullptr);
        // QueueSlots adds to the entry, so each row has to start from 0 or the rows would pile up.
        slots = 0;
        CSTATEMGR_AICar::QueueSlots();
        EXPECT_EQ(slots, r.slots);
    }
    // The global points at a local database, so it is cleared before that object goes out of
    // scope.
    FEDatabase = nullptr;
    slots = saved;
}
} // namespace

namespace
{
// A player's car whose vehicle collection has the truck flag gives the player states the truck
// effects; a car without it, or a truck that is not a player's, does not.
TEST_F(StateManagerTest, APlayersTruckAddsTheTruckEffects)
{
    // Builds a vault with one class and one integer field. The two collections differ only in that
    // value, 1 for the rig and 0 for the coupe, so nothing else can explain the result.
    testsupport::VaultSchema schema;
    schema.AddCommonTypes();
    schema.Class("pvehicle").Field("#EACB7696", "int");
    testsupport::VaultDesc db("db");
    db.ExportDatabase().ExportClass("pvehicle");
    db.Collection("pvehicle", "rig").Set("#EACB7696", 1);
    db.Collection("pvehicle", "coupe").Set("#EACB7696", 0);
    testsupport::PackLoader loader(testsupport::BuildVaultPack(schema, {db}));
    ASSERT_NE(loader.Load("db"), nullptr);
    auto collection = [](const char *name)
    { return Attrib::FindCollection(Attrib::StringToKey("pvehicle"), Attrib::StringToKey(name)); };
    // Both conditions are tried one at a time before they meet: a player without the flag, the
    // flag without a player, then both together.
    const struct
    {
        const char *vehicle;
        Sound::Context context;
        bool truck;
    } rows[] = {{"coupe", Sound::CONTEXT_PLAYER, false},
                {"rig", Sound::CONTEXT_AIRACER, false},
                {"rig", Sound::CONTEXT_PLAYER, true}};
    for (const auto &row : rows)
    {
        SCOPED_TRACE(std::string(row.vehicle) + " " + std::to_string(row.context));
        {
            // The car state must exist and have its attributes before the player manager enters,
            // as the truck effects are settled there. The inner block removes it before the next
            // row, which then sees only its own car.
            JVX_CarState car(row.context);
            car.mAttributes = Attrib::Instance(collection(row.vehicle), 0, nullptr);
            auto players = Make<CSTATEMGR_PlayerCar>(eMM_PLAYERCAR);
            players->EnterWorld(SND_FREEROAM);
            EXPECT_EQ(CSTATEMGR_PlayerCar::IsTruck, row.truck);
            EXPECT_EQ(players->GetStateObj(0)->GetSFXObject(eCARSFX_TRUCKFX) != nullptr, row.truck);
            players->ExitWorld();
        }
    }
}
} // namespace
