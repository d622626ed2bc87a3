/*
 * Delivers arrest messages to the cut-scene listener and checks what follows: a cut-scene on the
 * road, a quit to the front end, a pause during a race, or nothing. While gFakeSceneOn is set, the
 * activity factory hands out FakeNIS, which writes its set-up into the global gScene for the tests
 * to read. Loading a road or leaving it out decides whether the arrest finds a spot. Events are
 * inspected in the queue without being run. SetUp has to register the prototype and list the
 * player's car before a message goes out.
 */
#include "anim/nis_listener.h"

#include "anim/anim_arrest.h"
#include "base/message_system.h"
#include "events/event_catalogue.h"
#include "gameplay/gmessages.h"
#include "gameplay/inis.h"
#include "main/event_queue.h"
#include "menus/qr_car_select_busted_manager.h"
#include "world/road_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace roadtest;

namespace
{
// What the arrest asked of the cut-scene it made.
struct SceneLog
{
    int made = 0;
    unsigned int carKey = 0;
    IVehicle *car = nullptr;
    UMath::Vector3 position = {0, 0, 0};
    float heading = 0.0f;
    std::string scene;
    unsigned int type = 99;
    bool playNow = false;
};
// Global because the factory creates the fake and gives the test no way to hand it a log. SetUp
// resets it, as it outlives each test.
SceneLog gScene;
bool gFakeSceneOn = false;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
// A cut-scene activity that only records its set-up.
class FakeNIS : public Sim::Activity, public INIS
{
  public:
    FakeNIS() : Sim::Activity(1), INIS(this) { ++gScene.made; }
    void AddCar(UCrc32 channel, IVehicle *vehicle) override
    {
        gScene.carKey = channel.GetValue();
        gScene.car = vehicle;
    }
    IVehicle *GetCar(UCrc32) override { return nullptr; }
    void StartLocation(const UMath::Vector3 &position, float direction) override
    {
        gScene.position = position;
        gScene.heading = direction;
    }
    void StartLocationInRenderCoords(const bVector3 &, unsigned short) override {}
    const UMath::Matrix4 &GetStartLocation() const override { return UMath::Matrix4::kIdentity; }
    const UMath::Matrix4 &GetStartCameraLocation() const override { return UMath::Matrix4::kIdentity; }
    void SetPreMovie(const char *) override {}
    void SetPostMovie(const char *) override {}
    unsigned int GetType() const override { return gScene.type; }
    void Load(unsigned int type, const char *name, int, bool playNow) override
    {
        gScene.scene = name;
        gScene.type = type;
        gScene.playNow = playNow;
    }
    bool SkipOverNIS() override { return false; }
    void Pause() override {}
    void UnPause() override {}
    // The fake never reports itself loaded or playing, so dropping a second arrest cannot rest on
    // these answers being true.
    bool IsLoaded() const override { return false; }
    bool IsPlaying() const override { return false; }
    bool InMovie() const override { return false; }
    void ServiceLoads() override {}
    ICEScene *GetScene() override { return nullptr; }
    CAnimScene *GetAnimScene() override { return nullptr; }
    void Release() override { Sim::Activity::Release(); }
    void StartEvents() override {}
    void FireEventTag(const char *) override {}
    void ResetEvents(float) override {}
    void StartPlayingNow() override {}
    bool IsWorldMomement() const override { return false; }
};
#pragma GCC diagnostic pop

// While a test turns it on, the cut-scene activity is the fake; otherwise the factory's own.
Sim::IActivity *MakeScene(Sim::Param param);
// Building the static registers the prototype, once for the whole program. SetUp calls this for
// that effect and ignores the result.
Sim::IActivity::Prototype &ScenePrototype()
{
    // Made at the first use, after every static prototype, so it answers first.
    static Sim::IActivity::Prototype prototype(UCrc32("NISActivity"), &MakeScene);
    return prototype;
}
Sim::IActivity *MakeScene(Sim::Param param)
{
    if (gFakeSceneOn)
        return new FakeNIS;
    const UCrc32 key("NISActivity");
    // The search starts after this prototype; starting at the head would find it again and recurse
    // without end. Two keys are equal when neither is less than the other, and without a match the
    // result is null.
    for (Sim::IActivity::Prototype *p = ScenePrototype().GetNext(); p != nullptr; p = p->GetNext())
        if (!(p->GetSignature() < key) && !(key < p->GetSignature()))
            return p->GetConstructor()(param);
    return nullptr;
}

class NISListener : public RoadTest
{
  protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        vault.Init();
        EventManager::Init();
        Vexil::System::Init(); // the post office lives for the program once made
        ScenePrototype();
        gScene = SceneLog();
        gFakeSceneOn = true;
        QRCarSelectBustedManager::bPlayerJustGotBusted = false;
        car.AddVehicle();
        car.Vehicle()->AddToList(VEHICLE_PLAYERS);
        Sim::IActivity *made = Sim::IActivity::CreateInstance(UCrc32("NISListenerActivity"), Sim::Param());
        ASSERT_NE(made, nullptr);
        ASSERT_TRUE(made->QueryInterface(&listener));
    }
    void TearDown() override
    {
        EventManager::Reset();
        // The prototype stays registered after the test, so the flag has to go off for later users
        // to get the factory's own activity.
        gFakeSceneOn = false;
        QRCarSelectBustedManager::bPlayerJustGotBusted = false;
        car.Vehicle()->UnList();
        vault.Shutdown();
        RoadTest::TearDown();
    }
    void LoadRoad()
    {
        RoadNetworkDesc roads;
        int p = roads.Profile(testsupport::TwoLaneProfile());
        // One straight segment of 60 units along z. A car at (2, 0, 30) is two units off its
        // middle, which explains the expected spot (0, 0, 30).
        roads.Segment(roads.Node(V(0, 0, 0), p), roads.Node(V(0, 0, 60), p));
        ASSERT_TRUE(Load(roads));
    }
    static void Busted()
    {
        MPerpBusted message(nullptr);
        // The message is addressed to the "NIS" port. The tests look at the outcome straight after
        // Deliver, with no simulation step between.
        message.SetPort(UCrc32("NIS"));
        message.Deliver();
    }
    // The name of the one event queued, or "" without one.
    static std::string QueuedEvent()
    {
        if (!EventManager::EventsQueued())
            return "";
        // The deletion point is read as an event only once the queue is known to hold one, and it
        // stands for the whole queue only while there is a single event.
        return reinterpret_cast<Event *>(EventManager::gDeletionPoint)->GetEventName();
    }

    aitest::TestCar car;
    INISLISTENER *listener = nullptr;
};

TEST_F(NISListener, ArrestOnARoadStartsTheCutSceneBesideThePlayer)
{
    LoadRoad();
    car.position = V(2.0f, 0.0f, 30.0f);
    Busted();
    ASSERT_EQ(gScene.made, 1);
    EXPECT_EQ(gScene.carKey, UCrc32("car1").GetValue());
    EXPECT_EQ(gScene.car, car.Vehicle());
    // The middle of the road, facing along the car's first axis (east: a quarter turn from north).
    EXPECT_NEAR(gScene.position.x, 0.0f, 1e-4f);
    EXPECT_NEAR(gScene.position.z, 30.0f, 1e-3f);
    EXPECT_NEAR(gScene.heading, 1.0f, 1e-6f);
    EXPECT_EQ(gScene.type, static_cast<unsigned int>(CAnimChooser::Arrest));
    EXPECT_TRUE(gScene.playNow);
    bool known = false;
    // The scene name can be one of several for arrest level 0, so a match with one of the eight
    // choices is enough.
    for (int r = 0; r < 8; ++r)
        known = known || gScene.scene == ArrestSceneName(0, r);
    EXPECT_TRUE(known) << gScene.scene;
    EXPECT_TRUE(QRCarSelectBustedManager::bPlayerJustGotBusted);
    EXPECT_EQ(QueuedEvent(), "");
    EXPECT_EQ(listener->ArrestLevel(), 0);
    // A second arrest while that cut-scene lives is dropped.
    QRCarSelectBustedManager::bPlayerJustGotBusted = false;
    // The flag was cleared just before, so it would show if the dropped arrest had still gone part
    // of the way.
    Busted();
    EXPECT_EQ(gScene.made, 1);
    EXPECT_FALSE(QRCarSelectBustedManager::bPlayerJustGotBusted);
    // A cut-scene left alive would make the listener drop arrests in later tests.
    INIS::Get()->Release();
}

TEST_F(NISListener, NoRoadSpotSendsThePlayerToTheSafeHouseOutsideARace)
{
    Busted();
    EXPECT_EQ(gScene.made, 0);
    EXPECT_TRUE(QRCarSelectBustedManager::bPlayerJustGotBusted);
    // The name has to match before the cast below, which would otherwise read another event's
    // memory as an EQuitToFE.
    ASSERT_EQ(QueuedEvent(), "EQuitToFE");
    const auto *quit = reinterpret_cast<EQuitToFE *>(EventManager::gDeletionPoint);
    EXPECT_EQ(quit->fGarageType, 2);
    EXPECT_STREQ(quit->fFirstScreenName, "Infractions.fng");
}

TEST_F(NISListener, NoRoadSpotPausesTheGameInARace)
{
    // The race is the one difference from the test before: the busted flag now stays false and a
    // pause is queued instead of the quit.
    StartRace(std::make_unique<GRaceParameters>(GRace::kRaceType_Circuit));
    Busted();
    EXPECT_EQ(gScene.made, 0);
    EXPECT_FALSE(QRCarSelectBustedManager::bPlayerJustGotBusted);
    ASSERT_EQ(QueuedEvent(), "EPause");
    const auto *pause = reinterpret_cast<EPause *>(EventManager::gDeletionPoint);
    EXPECT_EQ(pause->fPlayerIndex, 0);
    EXPECT_EQ(pause->fCalledFromPostRace, 1);
    EXPECT_EQ(pause->fShowFlatPause, 0);
}

TEST_F(NISListener, WithoutAPlayerCarThereIsNoSpot)
{
    LoadRoad();
    car.Vehicle()->UnList();
    UMath::Vector3 position = {1, 2, 3};
    float heading = 5.0f;
    EXPECT_FALSE(ChooseArrestLocation(position, heading));
    // On failure the caller's position and heading keep their old values, here 1 and 5.
    EXPECT_EQ(position.x, 1.0f);
    EXPECT_EQ(heading, 5.0f);
    car.Vehicle()->AddToList(VEHICLE_PLAYERS);
    car.position = V(2.0f, 0.0f, 30.0f);
    EXPECT_TRUE(ChooseArrestLocation(position, heading));
}

TEST_F(NISListener, AReleasedListenerHearsNothing)
{
    static_cast<NISListenerActivity *>(listener)->Release();
    vault.Step(1);
    Busted();
    // No road is loaded, so a listener that still heard the message would set this flag and queue
    // EQuitToFE; both checks can really fail.
    EXPECT_FALSE(QRCarSelectBustedManager::bPlayerJustGotBusted);
    EXPECT_EQ(QueuedEvent(), "");
}
} // namespace
