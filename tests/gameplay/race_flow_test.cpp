#include "ai/gps.h"
#include "ai/itraffic_mgr.h"
#include "attrib/attrib_key.h"
#include "base/message_system.h"
#include "data/resource_file.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gactivity.h"
#include "gameplay/gcharacter.h"
#include "gameplay/game_modes.h"
#include "gameplay/gameplay_fixture.h"
#include "gameplay/gmanager.h"
#include "gameplay/gmessages.h"
#include "gameplay/iplayer.h"
#include "gameplay/lua_hooks_race.h"
#include "gameplay/lua_runtime.h"
#include "gameplay/race_database_entry.h"
#include "gameplay/race_parameters.h"
#include "hud/fe_eng_hud.h"
#include "hud/hud_elements.h"
#include "hud/photo_finish_screen.h"
#include "hud/post_race_results_screen.h"
#include "main/event_queue.h"
#include "main/timer.h"
#include "main/config_item.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "physics/pvehicle.h"
#include "police/icop_mgr.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "sim/sim_system.h"
#include "support/ai_scenario.h"
#include "support/quick_race_pack.h"
#include "support/vault_writer.h"
#include "ui/fe_hash.h"
#include "ui/fe_package_manager.h"
#include "ui/feng.h"
#include "vehicle/performance_info.h"
#include "world/path_finder.h"

#include "support/feng_queue_rig.h"
#include "support/post_race_disc_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace race_flow_test
{
using testsupport::QuickRaceLayout;

class QuickRaceDiscTest : public testsupport::GameplayTest
{
  protected:
    void TearDown() override
    {
        GRaceDatabase::Shutdown();
        GManager::Shutdown();
        mAttributes.reset();
        GameplayTest::TearDown();
    }
    std::unique_ptr<testsupport::PackLoader> mAttributes;
};

// The disc's one database carries the gameplay classes its gameplay pack is compiled against: the
// race, its gates and its field come back from start-up as written.
TEST_F(QuickRaceDiscTest, StartUpFindsTheRaceWithItsGatesAndField)
{
    // A caller's own class rides in the same database (the front end's vault builds on it).
    const auto extra = [](testsupport::VaultSchema &schema, testsupport::VaultDesc &db)
    {
        schema.Class("disc_extra").Field("POWER", "float");
        db.ExportClass("disc_extra");
        db.Collection("disc_extra", "v10").Set("POWER", 500.0f);
    };
    for (const testsupport::DiscFile &file : testsupport::QuickRaceDiscFiles(extra))
    {
        if (file.first == "GLOBAL/ATTRIBUTES.BIN")
        {
            mAttributes = std::make_unique<testsupport::PackLoader>(file.second);
            ASSERT_NE(mAttributes->Load("db"), nullptr);
        }
        else
            mem.Put(file.first, file.second);
    }
    ASSERT_NE(mAttributes, nullptr);
    EXPECT_NE(Attrib::FindCollection(Attrib::StringToKey("disc_extra"), Attrib::StringToKey("v10")), nullptr);
    StartUp();
    GRaceParameters *race = GRaceDatabase::mObj->GetRaceFromHash(Attrib::StringHash32(QuickRaceLayout::kEventID));
    ASSERT_NE(race, nullptr);
    EXPECT_EQ(race->GetRaceType(), GRace::kRaceType_P2P);
    EXPECT_EQ(race->GetNumOpponents(), static_cast<unsigned int>(QuickRaceLayout::kOpponents));
    UMath::Vector3 start;
    race->GetStartPosition(start);
    EXPECT_FLOAT_EQ(start.z, QuickRaceLayout::kStartZ);
    EXPECT_FLOAT_EQ(start.x, 0.0f);
    ASSERT_EQ(race->GetNumCheckpoints(), static_cast<unsigned int>(QuickRaceLayout::kCheckpoints));
    for (unsigned int i = 0; i < race->GetNumCheckpoints(); ++i)
    {
        UMath::Vector3 gate;
        race->GetCheckpointPosition(i, gate);
        EXPECT_FLOAT_EQ(gate.z, QuickRaceLayout::kCheckpointZ[i]) << i;
    }
}

// The files written to a folder are the files described, path for path.
TEST(QuickRaceDisc, WrittenFilesAreTheDescribedOnes)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("citydrive_quick_race_" + std::to_string(getpid()));
    std::string error;
    ASSERT_TRUE(testsupport::WriteQuickRaceDisc(dir.string(), &error)) << error;
    for (const testsupport::DiscFile &file : testsupport::QuickRaceDiscFiles())
    {
        std::ifstream in(dir / file.first, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes, file.second) << file.first;
    }
    std::filesystem::remove_all(dir);
    EXPECT_FALSE(testsupport::WriteQuickRaceDisc("/proc/citydrive_no_such_disc", &error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
}

// What the race tells "Gameplay" that the scenario checks.
struct Heard
{
    std::vector<float> raceTimes; // TimeElapsed of every MNotifyRaceTime, s
};
Heard gHeard;

void HearRaceTime(const MNotifyRaceTime &m)
{
    gHeard.raceTimes.push_back(m.GetTimeElapsed());
}

// The race activity's current script state, "" when there is none.
std::string RaceState()
{
    GRaceCustom *startup = GRaceDatabase::mObj != nullptr ? GRaceDatabase::mObj->GetStartupRace() : nullptr;
    GActivity *race = startup != nullptr ? startup->GetRaceActivity() : nullptr;
    const GState *state = race != nullptr ? race->GetCurrentState() : nullptr;
    return state != nullptr && state->GetName() != nullptr ? state->GetName() : "";
}

UMath::Vector3 PositionOf(const GRacerInfo &racer)
{
    ISimable *car = racer.GetSimable();
    const IRigidBody *body = car != nullptr ? car->GetRigidBody() : nullptr;
    return body != nullptr ? body->GetPosition() : UMath::Vector3{0.0f, -1000.0f, 0.0f};
}

// The quick race run as the program runs it: the simulation started with "QuickGame" over a
// straight road, the race taken from the SkipFE switches, its scripts run from the gameplay pack.
class RaceFlowTest : public testsupport::GameplayTest
{
  protected:
    void SetUp() override
    {
        GameplayTest::SetUp();
        gHeard = Heard();
        SaveSwitches();
        SkipFE = 1;
        std::strcpy(SkipFERaceID, QuickRaceLayout::kEventID);
        std::strcpy(SkipFEPlayerCar, QuickRaceLayout::kPlayerCar);
        std::strcpy(SkipFEPlayer2Car, QuickRaceLayout::kPlayerCar);
        SkipFENumAICars = QuickRaceLayout::kOpponents;
        SkipFEDisableCops = 1;
        SkipFEDisableTraffic = 1;
        mSavedFEng = cFEng::mInstance;
        mSavedRealTimer = RealTimer;
        PhotoFinishScreen::mActive = 0;
        mFE.rig.makeScreens = true; // the end-of-race screens are the real ones
        mFE.rig.AddPackage("InGamePhotoMaster.fng", testsupport::PhotoFinishPackage().Write());
        mFE.rig.AddPackage("PostRace_Results.fng", testsupport::PostRaceResultsPackage().Write());
        mScenario = std::make_unique<testsupport::AIScenario>(
            testsupport::WideRoadMap(), testsupport::QuickRaceCars(),
            [this](testsupport::VaultSchema &schema, testsupport::VaultDesc &db)
            {
                testsupport::RacerAttributes(schema, db);
                mGameplay = testsupport::AddQuickRace(schema, db);
            });
        ASSERT_TRUE(mScenario->IsReady());
        // Start-up rates the cars, as the program's does once the attributes are in.
        Physics::Info::Init();
        PutFiles(mGameplay.pack, mGameplay.lzc);
        StartUp();
        // The harness started its own kernel; the race starts from the game mode.
        mScenario->Sim().Shutdown();
        mHandler = Vexil::Handler(&HearRaceTime)._AddToPort(UCrc32("Gameplay"));
    }
    void Start(Sim::eUserMode mode = Sim::USER_SINGLE) { Sim::Init(UCrc32("QuickGame"), mode); }
    void TearDown() override
    {
        if (mHandler != nullptr)
            Vexil::Handler::Destroy(mHandler);
        while (PVehicle::FirstInstance() != nullptr)
            delete PVehicle::FirstInstance();
        EventManager::RunEvents();
        if (mScenario)
            mScenario->Sim().Shutdown();
        EventManager::RunEvents();
        GRaceDatabase::Shutdown();
        GManager::Shutdown();
        Physics::Info::Shutdown();
        mScenario.reset();
        cFEng::mInstance = mSavedFEng;
        RealTimer = mSavedRealTimer;
        PhotoFinishScreen::mActive = 0;
        Sim::Internal::mUserMode = Sim::USER_SINGLE;
        RestoreSwitches();
        GameplayTest::TearDown();
    }

    void SaveSwitches()
    {
        mSaved = {SkipFE, SkipFENumAICars, SkipFEDisableCops, SkipFEDisableTraffic};
        mSavedRaceID = SkipFERaceID;
        mSavedPlayerCar = SkipFEPlayerCar;
        mSavedPlayer2Car = SkipFEPlayer2Car;
    }
    void RestoreSwitches()
    {
        SkipFE = mSaved[0];
        SkipFENumAICars = mSaved[1];
        SkipFEDisableCops = mSaved[2];
        SkipFEDisableTraffic = mSaved[3];
        std::strcpy(SkipFERaceID, mSavedRaceID.c_str());
        std::strcpy(SkipFEPlayerCar, mSavedPlayerCar.c_str());
        std::strcpy(SkipFEPlayer2Car, mSavedPlayer2Car.c_str());
    }

    static QuickGame *Game() { return static_cast<QuickGame *>(IGameState::Get()); }
    static IPlayer *Player() { return IPlayer::First(PLAYER_LOCAL); }
    static GRaceStatus *Race() { return GRaceStatus::Exists() ? GRaceStatus::Get() : nullptr; }

    // Frames until the game mode is ready and simulating (false after limit frames), with every
    // loading state it went through.
    bool Load(int limit = 600)
    {
        for (int i = 0; i < limit; ++i)
        {
            if (Game() != nullptr && (mStates.empty() || mStates.back() != Game()->GetState()))
                mStates.push_back(Game()->GetState());
            if (Game() != nullptr && Game()->GetState() == QuickGame::RACESTATE_READY &&
                Sim::GetState() == Sim::STATE_ACTIVE)
                return true;
            mScenario->Step(1);
            ServiceResourceLoading(); // as the frame's loading service does: the HUD's textures
        }
        return false;
    }

    // The player's car placed at z on the road's centre line, driving north at speed.
    static void PlacePlayer(float z, float speed, IPlayer *who = Player())
    {
        IVehicle *vehicle = nullptr;
        ISimable *car = who != nullptr ? who->GetSimable() : nullptr;
        if (car == nullptr || !car->QueryInterface(&vehicle))
            return;
        vehicle->SetVehicleOnGround({0.0f, 0.0f, z}, {0.0f, 0.0f, 1.0f});
        if (IRigidBody *body = car->GetRigidBody())
            body->SetLinearVelocity({0.0f, 0.0f, speed});
    }

    // Ends the countdown as the HUD's countdown does, then drives the player through the gates one
    // metre a step until the race is no longer racing; every step must tell the race time once,
    // and later than the step before.
    void CountDownAndDrive()
    {
        MCountdownDone().Post(UCrc32("Gameplay"));
        mScenario->Step(1);
        ASSERT_EQ(RaceState(), "racing");
        Drive(Player());
    }
    // Drives who from the start through the gates and over the line the same way.
    void Drive(IPlayer *who)
    {
        gHeard.raceTimes.clear();
        float lastTime = 0.0f;
        for (float z = QuickRaceLayout::kStartZ; z <= QuickRaceLayout::kFinishZ + 5.0f && RaceState() == "racing";
             z += kMetresPerStep)
        {
            PlacePlayer(z, kMetresPerStep / testsupport::SimHarness::StepTime(), who);
            const size_t heard = gHeard.raceTimes.size();
            mScenario->Step(1);
            ASSERT_EQ(gHeard.raceTimes.size(), heard + 1) << "one MNotifyRaceTime at z " << z;
            EXPECT_GT(gHeard.raceTimes.back(), lastTime) << z;
            lastTime = gHeard.raceTimes.back();
        }
    }
    static constexpr float kMetresPerStep = 1.0f;

    std::unique_ptr<testsupport::AIScenario> mScenario;
    testsupport::QuickRaceGameplay mGameplay;
    Vexil::_h_HHANDLER__ *mHandler = nullptr;
    testsupport::FEngQueueRig mFE;
    cFEng *mSavedFEng = nullptr;
    Timer mSavedRealTimer;
    std::vector<int> mStates;
    std::vector<int> mSaved;
    std::string mSavedRaceID, mSavedPlayerCar, mSavedPlayer2Car;
};

TEST_F(RaceFlowTest, QuickRaceRunsFromLoadingToThePhotoFinish)
{
    using L = QuickRaceLayout;
    // Loading: every state in order, the game mode's activities made on the way.
    Start();
    ASSERT_TRUE(Load());
    const std::vector<int> states = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(mStates, states);
    EXPECT_TRUE(ICopMgr::Exists()) << "AICopManager";
    EXPECT_FALSE(ITrafficMgr::Exists()) << "AITrafficManager: SkipFEDisableTraffic keeps the race without traffic";
    EXPECT_NE(PathFinder::Get(), nullptr) << "PathFinder";
    EXPECT_TRUE(Gps::Exists()) << "Gps";
    EXPECT_NE(LuaRuntime::Get(), nullptr) << "GameplayActivity";
    EXPECT_TRUE(GManager::Get()->GetInGameplay());

    // Set-up: the player and two opponents on the grid, the countdown on the player's HUD.
    GRaceStatus *race = Race();
    ASSERT_NE(race, nullptr);
    ASSERT_NE(Player(), nullptr);
    EXPECT_EQ(RaceState(), "countdown");
    ASSERT_EQ(race->GetRacerCount(), 1u + L::kOpponents);
    GRacerInfo *player = race->GetRacerInfo(Player()->GetSimable());
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->GetIsHuman());
    EXPECT_NEAR(PositionOf(*player).z, L::kStartZ, 0.5f);
    EXPECT_NEAR(PositionOf(*player).x, 0.0f, 0.5f);
    std::vector<UMath::Vector3> grid;
    for (unsigned int i = 0; i < race->GetRacerCount(); ++i)
        if (!race->GetRacerInfo(i)->GetIsHuman())
            grid.push_back(PositionOf(*race->GetRacerInfo(i)));
    ASSERT_EQ(grid.size(), static_cast<size_t>(L::kOpponents));
    for (size_t i = 0; i < grid.size(); ++i)
    {
        EXPECT_NEAR(grid[i].z, L::kStartZ - kGridSpacing * static_cast<float>(i + 1), 0.5f) << i;
        EXPECT_NEAR(std::fabs(grid[i].x), kGridSideOffset, 0.2f) << i;
    }
    EXPECT_LT(grid[0].x * grid[1].x, 0.0f) << "the grid alternates sides";
    auto *hud = static_cast<FEngHud *>(Player()->GetHud());
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->GetHudType(), PHT_STANDARD);
    const ICountdown *countdown = FindHudElement<ICountdown>(hud);
    ASSERT_NE(countdown, nullptr);
    EXPECT_TRUE(countdown->IsActive()) << "the race began the HUD's countdown";
    // Racing from the start, told every tick; the clock stands until the countdown ends.
    ASSERT_FALSE(gHeard.raceTimes.empty());
    for (float t : gHeard.raceTimes)
        EXPECT_EQ(t, 0.0f);

    // The countdown's end, then the drive through both gates and the finish line.
    CountDownAndDrive();

    // Both gates counted and timed (numbered from 1, as the count of gates hit follows them), the
    // finish ranked and timed, the photo finish opened for the winner.
    const unsigned int index = static_cast<unsigned int>(player - race->GetRacerInfo(0u));
    EXPECT_EQ(player->GetChecksHitThisLap(), L::kCheckpoints);
    for (int i = 1; i <= L::kCheckpoints; ++i)
        EXPECT_GT(race->GetCheckpointTime(0, static_cast<unsigned int>(i), index), 0.0f) << "checkpoint " << i;
    EXPECT_EQ(RaceState(), "finished");
    EXPECT_TRUE(player->IsFinishedRacing());
    EXPECT_EQ(player->GetRanking(), 1);
    const float step = testsupport::SimHarness::StepTime();
    const float expected = (L::kFinishZ - L::kStartZ) / kMetresPerStep * step;
    EXPECT_NEAR(player->GetRaceTime(), expected, 4.0f * step);
    mFE.Service(); // the front end's next update carries the queued push out
    EXPECT_TRUE(mFE.feng.IsPackagePushed("InGamePhotoMaster.fng"));
    EXPECT_EQ(PhotoFinishScreen::mActive, 1);
    EXPECT_FALSE(mFE.feng.IsPackagePushed("PostRace_Results.fng"));

    // The card: slow motion and the camera each 0.75 s of real time, then the summary of the
    // player's race; its results button opens the race's results over it.
    auto *card = static_cast<PhotoFinishScreen *>(FEngFindScreen("InGamePhotoMaster.fng"));
    ASSERT_NE(card, nullptr);
    const Timer opened = card->mSlowdownTimer;
    const auto tickAt = [&](float seconds)
    {
        RealTimer = opened + Timer().SetTime(seconds);
        card->NotificationMessage(0xC98356BA, nullptr, 0, 0);
    };
    tickAt(0.7f);
    EXPECT_EQ(card->mIceCamTimer.GetPackedTime(), 0);
    tickAt(0.75f);
    EXPECT_NE(card->mIceCamTimer.GetPackedTime(), 0) << "the camera from 0.75 s";
    tickAt(1.45f);
    EXPECT_TRUE(mFE.Text("InGamePhotoMaster.fng", 0xAB6AAFDD).empty()) << "no card before 1.5 s";
    tickAt(1.5f);
    EXPECT_EQ(card->mIceCamTimer.GetPackedTime(), 0);
    char raceTime[32];
    Timer().SetTime(player->GetRaceTime()).PrintToString(raceTime, 0);
    EXPECT_EQ(mFE.Text("InGamePhotoMaster.fng", 0xAB6AAFDD).rfind(raceTime, 0), 0u) << "the player's race time";
    card->NotificationMessage(0xC519BFC3, nullptr, 0, 0); // the results button
    EventManager::RunEvents();
    mFE.Service();
    ASSERT_TRUE(mFE.feng.IsPackagePushed("PostRace_Results.fng"));
    EXPECT_TRUE(mFE.feng.IsPackagePushed("InGamePhotoMaster.fng")) << "the results come up over the card";
    auto *results = static_cast<PostRaceResultsScreen *>(FEngFindScreen("PostRace_Results.fng"));
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->mIndexOfCurrentRacer, static_cast<int>(index));
    EXPECT_EQ(results->RaceResults.GetNumStats(), static_cast<int>(race->GetRacerCount()));
    EXPECT_EQ(mFE.Text("PostRace_Results.fng", FEHashUpper("COLUMN2_DATA1")), player->GetName()) << "the winner first";
    EXPECT_EQ(mFE.Text("PostRace_Results.fng", FEHashUpper("COLUMN3_DATA1")), raceTime);
}

// The field is the player and one racer per opponent asked for (SkipFENumAICars): fewer than the
// race names take its first characters, more go round its list again, and each has its car.
class RaceFieldTest : public RaceFlowTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(RaceFieldTest, OneRacerPerOpponentAskedFor)
{
    const int asked = GetParam();
    SkipFENumAICars = asked;
    Start();
    ASSERT_TRUE(Load());
    GRaceStatus *race = Race();
    ASSERT_NE(race, nullptr);
    ASSERT_EQ(race->GetRacerCount(), static_cast<unsigned int>(1 + asked));
    const char *const rivals[] = {"qr_rival_a", "qr_rival_b"};
    int next = 0;
    for (unsigned int i = 0; i < race->GetRacerCount(); ++i)
    {
        const GRacerInfo &racer = *race->GetRacerInfo(i);
        if (racer.GetIsHuman())
            continue;
        ASSERT_NE(racer.GetSimable(), nullptr) << "racer " << i << " has its car";
        EXPECT_EQ(racer.GetGameCharacter()->GetCollection(), Attrib::StringToKey(rivals[next++ % 2])) << i;
    }
    EXPECT_EQ(next, asked);
}

INSTANTIATE_TEST_SUITE_P(Asked, RaceFieldTest, ::testing::Values(0, 1, 3));

// Two players share the screen: a split HUD each, no AI field; the first over the line is stopped
// with its race-over message while the other races on, and the second's finish opens the results
// for both instead of the photo finish.
TEST_F(RaceFlowTest, SplitScreenRaceEndsOnTheResults)
{
    Start(Sim::USER_SPLIT_SCREEN);
    ASSERT_TRUE(Load());
    GRaceStatus *race = Race();
    ASSERT_NE(race, nullptr);
    EXPECT_EQ(RaceState(), "countdown");
    ASSERT_EQ(race->GetRacerCount(), 2u);
    std::vector<ePlayerHudType> huds;
    for (IPlayer *player : IPlayer::GetList(PLAYER_LOCAL))
    {
        auto *hud = static_cast<FEngHud *>(player->GetHud());
        ASSERT_NE(hud, nullptr);
        huds.push_back(hud->GetHudType());
        const ICountdown *countdown = FindHudElement<ICountdown>(hud);
        ASSERT_NE(countdown, nullptr);
        EXPECT_TRUE(countdown->IsActive()) << "the race began each HUD's countdown";
    }
    EXPECT_EQ(huds, (std::vector<ePlayerHudType>{PHT_SPLIT1, PHT_SPLIT2}));

    CountDownAndDrive();

    EXPECT_EQ(RaceState(), "racing") << "the second player is still on the road";
    GRacerInfo *player = race->GetRacerInfo(Player()->GetSimable());
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->IsFinishedRacing());
    EXPECT_EQ(player->GetRanking(), 1);
    const IRaceOverMessage *over = FindHudElement<IRaceOverMessage>(static_cast<FEngHud *>(Player()->GetHud()));
    ASSERT_NE(over, nullptr);
    EXPECT_TRUE(over->ShouldShowRaceOverMessage());
    mFE.Service();
    EXPECT_FALSE(mFE.feng.IsPackagePushed("PostRace_Results.fng"));

    IPlayer *second = IPlayer::GetList(PLAYER_LOCAL).back();
    ASSERT_NE(second, Player());
    Drive(second);
    EXPECT_EQ(RaceState(), "finished");
    const GRacerInfo *other = race->GetRacerInfo(second->GetSimable());
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->IsFinishedRacing());
    EXPECT_EQ(other->GetRanking(), 2);
    mFE.Service(); // the front end's next update carries the queued push out
    EXPECT_TRUE(mFE.feng.IsPackagePushed("PostRace_Results.fng"));
    EXPECT_FALSE(mFE.feng.IsPackagePushed("InGamePhotoMaster.fng"));
    EXPECT_EQ(PhotoFinishScreen::mActive, 0);
}
} // namespace race_flow_test
