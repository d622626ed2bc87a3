// The race drives the car the profile names: a preset car's handle is its name's hash, held in a
// stable record that is not at that index, and the quick race started from the game mode (without
// a SkipFE car) builds the player's car from that record.
#include "attrib/attrib_key.h"
#include "data/resource_file.h"
#include "gameplay/game_modes.h"
#include "gameplay/gameplay_fixture.h"
#include "gameplay/gmanager.h"
#include "gameplay/iplayer.h"
#include "gameplay/race_database_entry.h"
#include "hud/photo_finish_screen.h"
#include "main/config_item.h"
#include "physics/ivehicle.h"
#include "physics/pvehicle.h"
#include "profile/fe_database_entry.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "support/ai_scenario.h"
#include "support/feng_queue_rig.h"
#include "support/quick_race_pack.h"
#include "ui/fe_hash.h"
#include "ui/feng.h"
#include "vehicle/performance_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace
{
using testsupport::QuickRaceLayout;

// Runs the quick race against a front-end database owned by the fixture. SetUp overrides the
// SkipFE globals, builds the map, cars and vault data, starts the gameplay and points FEDatabase
// at mDatabase. The test then fills the profile and starts the simulation itself, and TearDown
// undoes it all and puts the globals back.
class PresetCarRaceTest : public testsupport::GameplayTest
{
  protected:
    void SetUp() override
    {
        GameplayTest::SetUp();
        // The order here is the index order TearDown reads back: mSaved[0] is SkipFE and mSaved[3]
        // is SkipFEDisableTraffic.
        mSaved = {SkipFE, SkipFENumAICars, SkipFEDisableCops, SkipFEDisableTraffic};
        mSavedRaceID = SkipFERaceID;
        mSavedPlayerCar = SkipFEPlayerCar;
        SkipFE = 1;
        std::strcpy(SkipFERaceID, QuickRaceLayout::kEventID);
        // An empty name means no SkipFE car is given, so the player's car has to come from the
        // profile's record.
        SkipFEPlayerCar[0] = '\0';
        SkipFENumAICars = QuickRaceLayout::kOpponents;
        SkipFEDisableCops = 1;
        SkipFEDisableTraffic = 1;
        // The callback fills mGameplay while the scenario is built, so PutFiles can only take its
        // pack and lzc afterwards.
        mScenario = std::make_unique<testsupport::AIScenario>(
            testsupport::WideRoadMap(), testsupport::QuickRaceCars(),
            [this](testsupport::VaultSchema &schema, testsupport::VaultDesc &db)
            {
                testsupport::RacerAttributes(schema, db);
                mGameplay = testsupport::AddQuickRace(schema, db);
            });
        ASSERT_TRUE(mScenario->IsReady());
        Physics::Info::Init();
        PutFiles(mGameplay.pack, mGameplay.lzc);
        StartUp();
        // The test calls Sim::Init in its own time, after the profile names its car.
        mScenario->Sim().Shutdown();
        FEDatabase = &mDatabase;
        mDatabase.Default();
    }
    void TearDown() override
    {
        // Deleting a vehicle must take it off the instance list, since the loop asks for the head
        // afresh each time and ends when there is none.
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
        // The global points into this fixture, so it must not outlive it.
        FEDatabase = nullptr;
        PhotoFinishScreen::mActive = 0;
        SkipFE = mSaved[0];
        SkipFENumAICars = mSaved[1];
        SkipFEDisableCops = mSaved[2];
        SkipFEDisableTraffic = mSaved[3];
        std::strcpy(SkipFERaceID, mSavedRaceID.c_str());
        std::strcpy(SkipFEPlayerCar, mSavedPlayerCar.c_str());
        GameplayTest::TearDown();
    }
    // The cast is unchecked and holds only while the current state is a QuickGame; a null state
    // stays null, which the wait loop tests for.
    static QuickGame *Game() { return static_cast<QuickGame *>(IGameState::Get()); }

    std::unique_ptr<testsupport::AIScenario> mScenario;
    testsupport::QuickRaceGameplay mGameplay;
    cFrontendDatabase mDatabase;
    testsupport::FEngQueueRig mFE; // the package queue the race's screens go through
    std::vector<int> mSaved;
    std::string mSavedRaceID, mSavedPlayerCar;
};

TEST_F(PresetCarRaceTest, TheCareersPresetCarByItsHandleDrivesTheRace)
{
    const unsigned int handle = FEHashUpper("QRPRESET");
    FEPlayerCarDB &stable = mDatabase.GetUserProfile(0)->PlayersCarStable;
    // Record 3 holds the preset: a look-up by index would find another record or none.
    stable.CarTable[3] = {handle,
                          0,
                          Attrib::StringHash32(QuickRaceLayout::kPlayerCar),
                          0xF0010u,
                          FECarRecord::kNoCustomization,
                          FECarRecord::kNoCareerHandle,
                          0};
    // CurrentCar takes the handle, not the table index 3.
    mDatabase.GetUserProfile(0)->TheCareerSettings.CurrentCar = handle;

    Sim::Init(UCrc32("QuickGame"), Sim::USER_SINGLE);
    bool ready = false;
    // At most 600 single steps are taken, so a race that never gets ready fails the assertion
    // below instead of hanging.
    for (int i = 0; i < 600 && !ready; ++i)
    {
        // The null test comes first because there may be no game state yet; both the race and the
        // simulation must have got there.
        ready = Game() != nullptr && Game()->GetState() == QuickGame::RACESTATE_READY &&
                Sim::GetState() == Sim::STATE_ACTIVE;
        if (!ready)
        {
            mScenario->Step(1);
            ServiceResourceLoading(); // as the frame's loading service does: the HUD's textures
        }
    }
    ASSERT_TRUE(ready);
    IPlayer *player = IPlayer::First(PLAYER_LOCAL);
    ISimable *car = player != nullptr ? player->GetSimable() : nullptr;
    IVehicle *vehicle = nullptr;
    // The null check guards the query, and the assertion stops the test before vehicle could be
    // used unset.
    ASSERT_TRUE(car != nullptr && car->QueryInterface(&vehicle));
    // The expected key is the hash stored in the record's third field, which is made from another
    // name than the handle.
    EXPECT_EQ(vehicle->GetVehicleKey(), Attrib::StringHash32(QuickRaceLayout::kPlayerCar));
}
} // namespace
