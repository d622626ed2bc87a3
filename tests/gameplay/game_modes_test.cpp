/*
 * Steps a QuickGame by hand, frame by frame, and checks the time scales, loading states and
 * simulation states it answers with. The fixture builds a new game mode per test and ties fake
 * makers to the names that loading asks for, so the players and activities made land in static
 * lists the tests read. LoadUntil pushes the game through loading, while the time tests skip
 * loading and get a player from Player(). Those lists and several engine globals outlive a test,
 * so set-up and tear-down put them back. One test leaves the game mode aside and follows a
 * GameplayActivity from construction to collection.
 */
#include "gameplay/game_modes.h"

#include "gameplay/g_race_status.h"
#include "gameplay/gameplay_activity.h"
#include "gameplay/lua_attrib.h"
#include "gameplay/lua_bindery.h"
#include "gameplay/lua_post_office.h"
#include "gameplay/lua_runtime.h"

#include "camera/camera.h"
#include "camera/track_cop_camera_mover_entry.h"
#include "menus/in_game_screens_entry.h"
#include "gameplay/gmanager.h"
#include "gameplay/iplayer.h"
#include "main/config_item.h"
#include "menus/loading_tips_entry.h"
#include "police/icop_mgr.h"
#include "render/eview.h"
#include "sim/ientity.h"
#include "sim/sim_system.h"
#include "gameplay/gameplay_fixture.h"
#include "support/cop_mgr_fake.h"
#include "support/player_fake.h"
#include "ui/fe_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// A local player made by the entity factory under "LocalPlayer": it records what the game mode sets.
class FakePlayer : public UTL::COM::Object, public Sim::IEntity, public testsupport::NeutralPlayer
{
  public:
    FakePlayer() : UTL::COM::Object(2), Sim::IEntity(this), testsupport::NeutralPlayer(this, nullptr) {}

    // Keeps the new player in sMade, which is how a test reaches a player that the game mode made
    // and how tear-down later deletes it. The factory's parameter is ignored.
    static Sim::IEntity *Construct(Sim::Param)
    {
        sMade.push_back(new FakePlayer());
        return sMade.back();
    }

    // Sim::IEntity
    bool AttachPhysics(ISimable *) override { return false; }
    void DetachPhysics() override {}
    void Kill() override {}
    bool Attach(UTL::COM::IUnknown *) override { return false; }
    bool Detach(UTL::COM::IUnknown *) override { return false; }
    Sim::Attachments *GetAttachments() const override { return nullptr; }
    // Both the entity and the player answer these.
    ISimable *GetSimable() const override { return nullptr; }
    const UMath::Vector3 &GetPosition() const override { return mPosition; }
    bool SetPosition(const UMath::Vector3 &) override { return false; }
    // IPlayer: what the game mode sets
    void SetSettings(int index) override { mSettings = index; }
    int GetSettingsIndex() const override { return mSettings; }
    void SetRenderPort(int port) override { mRenderPort = port; }
    int GetRenderPort() const override { return mRenderPort; }
    void SetControllerPort(int port) override { mControllerPort = port; }
    int GetControllerPort() const override { return mControllerPort; }
    bool InGameBreaker() const override { return mBreaker; }
    // Flips the flag and returns the new value, so a first call on a fresh player gives true and a
    // second gives false. No other method of this class writes mBreaker; tests set it directly.
    bool ToggleGameBreaker() override { return mBreaker = !mBreaker; }

    static inline std::vector<FakePlayer *> sMade;
    bool mBreaker = false;
    // The ports and the settings index start at values the loading test does not expect (it wants
    // 0, 1 and 0), so a setter that is never called shows up as a failure.
    int mSettings = -1;
    int mRenderPort = -1;
    int mControllerPort = -2;
    UMath::Vector3 mPosition = {0.0f, 0.0f, 0.0f};
};

// The activities the activities step creates, each logging its name when made.
class FakeActivity : public Sim::Activity
{
  public:
    FakeActivity() : Sim::Activity(0) { sMade.push_back(this); }
    bool OnTask(HSIMTASK__ *, float) override { return false; }
    // Releases each recorded activity once and empties the list, so a repeated call does nothing.
    // The names in sLog stay until SetUp clears them. Callers run the activity collection
    // afterwards.
    static void ReleaseAll()
    {
        for (FakeActivity *activity : sMade)
            activity->Release();
        sMade.clear();
    }
    static inline std::vector<std::string> sLog;
    static inline std::vector<FakeActivity *> sMade;
};

template <int N>
Sim::IActivity *MakeLogged(Sim::Param);

// Used twice: MakeLogged picks its name here by index, and the loading test expects the log to
// equal this whole list. The order of the entries is therefore the order of creation being tested.
const char *const kActivityNames[] = {"AvoidableManager", "AICopManager",     "AITrafficManager",
                                      "AIParkedCarSpawner", "PathFinder",     "GameplayActivity",
                                      "Gps",              "NISListenerActivity"};

// The prototype takes a bare function pointer, which cannot carry a name, so the index is a
// template argument: MakeLogged<2> logs "AITrafficManager".
template <int N>
Sim::IActivity *MakeLogged(Sim::Param)
{
    FakeActivity::sLog.push_back(kActivityNames[N]);
    return new FakeActivity();
}

// A cop manager whose pursuit gains a cop when the test says so.
using FakeCopMgr = testsupport::CopMgrFake;

constexpr float kStep = 1.0f / 60.0f;

class GameModesTest : public testsupport::GameplayTest
{
  protected:
    void SetUp() override
    {
        GameplayTest::SetUp();
        FakePlayer::sMade.clear();
        FakeActivity::sLog.clear();
        // The first view's camera can set the time scale, so it is taken away before the game mode
        // is built and handed back in TearDown.
        mSavedCamera = eGetView(EVIEW_PLAYER1)->pCamera;
        eGetView(EVIEW_PLAYER1)->pCamera = nullptr;
        mGame = static_cast<QuickGame *>(QuickGame::Construct(Sim::Param()));
    }
    void TearDown() override
    {
        // The game mode and the activities are released before the collection and the players
        // deleted after it. The base tear-down comes last because it shuts down the gameplay
        // manager.
        mGame->Release();
        FakeActivity::ReleaseAll();
        Sim::Activity::GetGC().Collect();
        for (FakePlayer *player : FakePlayer::sMade)
            delete player;
        FakePlayer::sMade.clear();
        eGetView(EVIEW_PLAYER1)->pCamera = mSavedCamera;
        Tweak_GameSpeed = 1.0f;
        Sim::Internal::mUserMode = Sim::USER_SINGLE;
        LoadingTips::mDoneLoading = false;
        // With this flag true, loading passes the wait for user input by itself; a test that wants
        // to see the wait must clear it.
        LoadingTips::mDoneShowingLoadingTips = true;
        // A test that stops between its pause and unpause requests would otherwise leave a request
        // behind for the next one.
        FEManager::Get()->mPauseRequests = 0;
        GameplayTest::TearDown();
    }

    // The player the loading steps made, or one made here.
    FakePlayer &Player()
    {
        // Makes a player only when none is recorded. After loading this is the game mode's own
        // player, and repeated calls return the same object.
        if (FakePlayer::sMade.empty())
            FakePlayer::Construct(Sim::Param());
        return *FakePlayer::sMade.front();
    }

    // Loading frames until the game mode reaches state (false after limit frames).
    bool LoadUntil(QuickGame::eState state, int limit = 2000)
    {
        // The comparison relies on the eState values rising in loading order. If the state is
        // already reached, no frame is run and the result is true.
        for (int i = 0; i < limit && mGame->GetState() < state; ++i)
        {
            mGame->OnManageTime(kStep, 1.0f);
            EXPECT_EQ(mGame->OnManageState(Sim::STATE_INITIALIZING), Sim::STATE_INITIALIZING);
            // Recorded after the frame has run, so the state held before the first frame is
            // missing and a state that lasts several frames appears several times.
            mVisited.push_back(mGame->GetState());
        }
        return mGame->GetState() >= state;
    }

    // Members rather than locals, so the makers are in place before SetUp builds the game mode and
    // stay until the fixture object is destroyed.
    Sim::IEntity::Prototype mPlayerPrototype{UCrc32("LocalPlayer"), &FakePlayer::Construct};
    Sim::IActivity::Prototype mActivities[8] = {
        {UCrc32(kActivityNames[0]), &MakeLogged<0>}, {UCrc32(kActivityNames[1]), &MakeLogged<1>},
        {UCrc32(kActivityNames[2]), &MakeLogged<2>}, {UCrc32(kActivityNames[3]), &MakeLogged<3>},
        {UCrc32(kActivityNames[4]), &MakeLogged<4>}, {UCrc32(kActivityNames[5]), &MakeLogged<5>},
        {UCrc32(kActivityNames[6]), &MakeLogged<6>}, {UCrc32(kActivityNames[7]), &MakeLogged<7>}};
    QuickGame *mGame = nullptr;
    Camera *mSavedCamera = nullptr;
    std::vector<int> mVisited;
};

// The way between 1 and 0.25 is 0.75. Going down, each step takes off 1/30, so 22.5 steps are
// needed and the 23rd is cut short at 0.25. Coming back, each step adds 1/120, which makes 90
// steps.
TEST_F(GameModesTest, SpeedBreakerSlowsToAQuarterIn23StepsAndComesBackIn90)
{
    Player().mBreaker = true;
    float scale = 1.0f;
    std::vector<float> scales;
    for (int i = 0; i < 23; ++i)
        scales.push_back(scale = mGame->OnManageTime(kStep, scale));
    EXPECT_NEAR(scales[0], 0.9667f, 1e-4f);
    EXPECT_NEAR(scales[1], 0.9333f, 1e-4f);
    // After 22 steps the scale is 1 - 22/30, about 0.267, so the floor is not reached yet.
    EXPECT_GT(scales[21], 0.25f);
    EXPECT_EQ(scales[22], 0.25f);
    EXPECT_TRUE(mGame->InGameBreaker());
    EXPECT_EQ(mGame->OnManageTime(kStep, scale), 0.25f) << "held at a quarter";

    Player().mBreaker = false;
    std::vector<float> back;
    // One step more than the 90 that the rate needs, so a last step left short by rounding is
    // still followed by one that lands on exactly 1.
    for (int i = 0; i < 91; ++i)
    {
        back.push_back(scale = mGame->OnManageTime(kStep, scale));
        if (scale < 1.0f)
        {
            EXPECT_TRUE(mGame->InGameBreaker()) << "still returning at step " << i + 1;
        }
    }
    EXPECT_LT(back[88], 0.995f);
    // 90 steps of the rate cover the way; the float sum may leave the last step a rounding short.
    EXPECT_NEAR(back[89], 1.0f, 1e-5f);
    EXPECT_EQ(scale, 1.0f);
    EXPECT_EQ(mGame->OnManageTime(kStep, scale), 1.0f);
    EXPECT_FALSE(mGame->InGameBreaker());
}

// The rows pin down which influence wins: a tweak other than 1 beats split screen and the breaker,
// split screen beats the camera and the breaker, and the camera beats the breaker. Camera scales
// apply in one frame: with the breaker on, 0.3 comes back at once instead of the breaker's first
// step of 0.9667.
TEST_F(GameModesTest, TimeScaleChoices)
{
    Camera camera;
    struct Case
    {
        const char *what;
        float camera; // 0: no camera
        bool breaker;
        bool split;
        float tweak;
        // The scale handed in as the previous frame's result. Starting at 0.3 with a camera at 1.0
        // must give 1.0 directly, where a breaker's return would have given about 0.308.
        float scale;
        float expected;
    } cases[] = {
        {"camera slow motion is floored", 0.005f, false, false, 1.0f, 1.0f, 0.01f},
        {"camera slow motion at once", 0.3f, true, false, 1.0f, 1.0f, 0.3f},
        {"released camera jumps back", 1.0f, false, false, 1.0f, 0.3f, 1.0f},
        {"split screen ignores the breaker", 0.0f, true, true, 1.0f, 1.0f, 1.0f},
        {"split screen ignores the camera", 0.2f, false, true, 1.0f, 1.0f, 1.0f},
        {"the tweak overrides split screen", 0.0f, true, true, 0.5f, 1.0f, 0.5f},
        {"the tweak overrides the breaker", 0.0f, true, false, 2.0f, 1.0f, 2.0f},
    };
    for (const Case &c : cases)
    {
        // The view points at a local object here. The last row has no camera, so the pointer is
        // null again when the test returns.
        eGetView(EVIEW_PLAYER1)->pCamera = c.camera > 0.0f ? &camera : nullptr;
        camera.SetSimTimeMultiplier(c.camera);
        Player().mBreaker = c.breaker;
        Sim::Internal::mUserMode = c.split ? Sim::USER_SPLIT_SCREEN : Sim::USER_SINGLE;
        Tweak_GameSpeed = c.tweak;
        EXPECT_FLOAT_EQ(mGame->OnManageTime(kStep, c.scale), c.expected) << c.what;
    }
}

TEST_F(GameModesTest, RaceResetEndsTheBreaker)
{
    Player().mBreaker = true;
    mGame->OnManageTime(kStep, 1.0f);
    // Asserted first, since the checks after the reset would mean nothing if the breaker had never
    // started.
    ASSERT_TRUE(mGame->InGameBreaker());
    mGame->RaceReset();
    EXPECT_FALSE(Player().mBreaker);
    EXPECT_FALSE(mGame->InGameBreaker());
}

TEST_F(GameModesTest, LoadingRunsTheElevenStepsInOrderThenFollowsCanSimulate)
{
    LoadingTips::mDoneShowingLoadingTips = false;
    // The 50 frames are meant to run out: loading gets as far as the wait for user input and stays
    // there while the tips are still showing.
    EXPECT_FALSE(LoadUntil(QuickGame::RACESTATE_LOADING_NIS, 50)) << "waits for the tips";
    EXPECT_EQ(mGame->GetState(), QuickGame::RACESTATE_LOADING_WAIT_FOR_USER_INPUT);
    EXPECT_TRUE(LoadingTips::mDoneLoading) << "the tips screen hears that loading is done";
    LoadingTips::mDoneShowingLoadingTips = true;
    ASSERT_TRUE(LoadUntil(QuickGame::RACESTATE_READY));
    // Only neighbouring duplicates are dropped, so the long wait shrinks to one entry while a
    // return to an earlier state would still show in the list.
    mVisited.erase(std::unique(mVisited.begin(), mVisited.end()), mVisited.end());
    EXPECT_EQ(mVisited, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));

    EXPECT_EQ(FakeActivity::sLog, std::vector<std::string>(std::begin(kActivityNames), std::end(kActivityNames)));
    ASSERT_EQ(FakePlayer::sMade.size(), 1u) << "one player outside split screen";
    EXPECT_EQ(Player().mSettings, 0);
    EXPECT_EQ(Player().mRenderPort, 1);
    EXPECT_EQ(Player().mControllerPort, 0);

    // The frame that reached RACESTATE_READY still answered STATE_INITIALIZING inside LoadUntil;
    // the call after it is the first to answer STATE_ACTIVE.
    EXPECT_EQ(mGame->OnManageState(Sim::STATE_INITIALIZING), Sim::STATE_ACTIVE);
    FEManager::Get()->RequestPauseSimulation("test");
    EXPECT_EQ(mGame->OnManageState(Sim::STATE_ACTIVE), Sim::STATE_IDLE);
    FEManager::Get()->RequestUnPauseSimulation("test");
    EXPECT_EQ(mGame->OnManageState(Sim::STATE_IDLE), Sim::STATE_ACTIVE);
}

// Both outcomes must end alike: cops let in, heat passed on as a whole number (2.7 becomes 2) and
// the queued request cleared. Only the time spent in the opponent-models step differs.
TEST_F(GameModesTest, QueuedPursuitWaitsForACopAndGivesUpAfterTheTimeOut)
{
    testsupport::GameplayPackWriter pack;
    pack.Collection("gpcore", "world/auto", "activity");
    PutPack(pack);
    StartUp();
    struct Case
    {
        bool copJoins;
        int expectedFrames; // frames spent in the opponent-models step
    } cases[] = {
        {true, 1},
        {false, static_cast<int>(QuickGame::kQueuedPursuitCopTimeout / kStep) + 1},
    };
    for (const Case &c : cases)
    {
        FakeCopMgr cops;
        cops.hasCop = c.copJoins;
        GManager::Get()->QueueFreeRoamPursuit(2.7f);
        mVisited.clear();
        ASSERT_TRUE(LoadUntil(QuickGame::RACESTATE_LOADING_WAIT_FOR_USER_INPUT, 2000)) << c.copJoins;
        int frames = 0;
        // Every visited entry stands for one frame, so counting the entries for this state gives
        // the frames it lasted. The comparison allows one frame either way for rounding in the
        // summed steps.
        for (int state : mVisited)
            frames += state == QuickGame::RACESTATE_LOADING_OPPONENT_MODELS;
        EXPECT_NEAR(frames, c.expectedFrames, 1) << c.copJoins;
        ASSERT_FALSE(cops.lockouts.empty());
        EXPECT_FALSE(cops.lockouts.back()) << "cops let in";
        EXPECT_EQ(cops.heats.back(), 2) << "heat truncated";
        EXPECT_FALSE(GManager::Get()->GetStartFreeRoamPursuit());
        EXPECT_EQ(GManager::Get()->GetQueuedPursuitHeat(), 0.0f);
        // Repeats the tear-down order by hand, so the next row loads with no players or activities
        // left from this one. The new game mode ends up in mGame, where TearDown releases it.
        FakeActivity::ReleaseAll();
        // A fresh game mode for the next case.
        mGame->Release();
        Sim::Activity::GetGC().Collect();
        for (FakePlayer *player : FakePlayer::sMade)
            delete player;
        FakePlayer::sMade.clear();
        mGame = static_cast<QuickGame *>(QuickGame::Construct(Sim::Param()));
    }
}

// Release followed by the collection is what ends the activity, so the second half mirrors the
// first only after both calls.
TEST_F(GameModesTest, GameplayActivityBracketsTheScriptRuntimeAndGameplay)
{
    testsupport::GameplayPackWriter pack;
    pack.Collection("gpcore", "world/auto", "activity");
    PutPack(pack);
    StartUp();
    Sim::IActivity *activity = GameplayActivity::Construct(Sim::Param());
    ASSERT_NE(activity, nullptr);
    EXPECT_TRUE(GRaceStatus::Exists());
    ASSERT_TRUE(LuaRuntime::Exists());
    EXPECT_TRUE(LuaPostOffice::Exists());
    EXPECT_TRUE(LuaBindery::Exists());
    EXPECT_TRUE(LuaAttributes::Exists());
    EXPECT_TRUE(LuaRuntime::Get()->HasSnapshot()) << "the heap's reset point holds the bindings";
    EXPECT_TRUE(GManager::Get()->GetInGameplay());

    activity->Release();
    Sim::Activity::GetGC().Collect();
    EXPECT_FALSE(GManager::Get()->GetInGameplay());
    EXPECT_FALSE(LuaRuntime::Exists());
    EXPECT_FALSE(LuaPostOffice::Exists());
    EXPECT_FALSE(LuaBindery::Exists());
    EXPECT_FALSE(LuaAttributes::Exists());
    EXPECT_FALSE(GRaceStatus::Exists());
}

TEST_F(GameModesTest, AReadyGameIdlesWhileACameraMovieOrTheFrontEndHoldsIt)
{
    struct Case
    {
        const char *what;
        // A plain function pointer is enough because the lambdas capture nothing and write
        // globals.
        void (*set)(bool on);
    } cases[] = {
        {"the cop camera idles the simulation", [](bool on) { TrackCopCameraMover::sIdleSim = on; }},
        {"an in-game movie plays", [](bool on) { gInGameMoviePlaying = on; }},
    };
    ASSERT_TRUE(LoadUntil(QuickGame::RACESTATE_READY));
    ASSERT_EQ(mGame->OnManageState(Sim::STATE_INITIALIZING), Sim::STATE_ACTIVE);
    for (const Case &c : cases)
    {
        c.set(true);
        EXPECT_EQ(mGame->OnManageState(Sim::STATE_ACTIVE), Sim::STATE_IDLE) << c.what;
        // Switched off within the same row, which both checks the way back to STATE_ACTIVE and
        // keeps one row's hold from hiding the next.
        c.set(false);
        EXPECT_EQ(mGame->OnManageState(Sim::STATE_IDLE), Sim::STATE_ACTIVE) << c.what;
    }
    EXPECT_TRUE(mGame->ShouldPauseInput()) << "no simulation is active";
}
} // namespace
