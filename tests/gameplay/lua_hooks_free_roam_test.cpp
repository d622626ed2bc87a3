/*
 * Checks the free roam hooks for cops, guidance, bounty, zones, cars, racers, triggers and timers.
 * Handlers on two message ports write what they receive as short strings into one list, and the
 * fakes for cops and zones keep logs of their own. Some hooks act at once and others only post a
 * message, so tests look before and after EventManager::RunEvents to tell these apart. Most hooks
 * are also called with their target absent, where they must do nothing.
 */
#include "gameplay/lua_hooks.h"

#include "ai/ai_target.h"
#include "ai/gps.h"
#include "base/message.h"
#include "events/event_catalogue.h"
#include "free_roam_fixture.h"
#include "gameplay/gicon.h"
#include "gameplay/gmessages.h"
#include "gameplay/gmilestone.h"
#include "gameplay/gtrigger.h"
#include "hud/world_map.h"
#include "main/event_queue.h"
#include "profile/fe_database_entry.h"
#include "support/event_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lua_hooks_free_roam_test
{

namespace
{
using namespace freeroamtest;
using testsupport::CountQueuedEvents;

// What reached the cop manager's port and "Gameplay".
std::vector<std::string> gHeard;

void OnCopsEnabled(const MSetCopsEnabled &m)
{
    gHeard.push_back(std::string("cops ") + (m.GetCopsEnabled() ? "on" : "off"));
}
void OnForcePursuit(const MForcePursuitStart &m)
{
    gHeard.push_back("pursuit at " + std::to_string(m.GetMinHeatLevel()));
}
// Kept apart from the text log because the racer handle is compared with the car's own handle.
HSIMABLE__ *gRepRacer = nullptr;
void OnPlayerRep(const MNotifyPlayerRep &m)
{
    gHeard.push_back("rep " + std::to_string(m.GetRepPoints()));
    gRepRacer = m.GetRacer();
}

class HooksTest : public FreeRoamTest
{
  protected:
    void SetUp() override
    {
        FreeRoamTest::SetUp();
        gHeard.clear();
        gRepRacer = nullptr;
        mHandlers.push_back(Vexil::Handler(&OnCopsEnabled)._AddToPort(UCrc32("AICopManager")));
        mHandlers.push_back(Vexil::Handler(&OnForcePursuit)._AddToPort(UCrc32("AICopManager")));
        mHandlers.push_back(Vexil::Handler(&OnPlayerRep)._AddToPort(UCrc32("Gameplay")));
    }
    void TearDown() override
    {
        // The route, the gameplay session and the database pointer are all global. They are put
        // back before the base fixture takes down the objects they refer to.
        WorldMap::ClearGPSing();
        if (GManager::Exists() && GManager::Get()->GetInGameplay())
            GManager::Get()->EndGameplay();
        // Handlers stay on their ports until destroyed, so one left behind would go on writing to
        // gHeard in later tests.
        for (Vexil::_h_HHANDLER__ *h : mHandlers)
            Vexil::Handler::Destroy(h);
        FEDatabase = mSavedDatabase;
        gHeard.clear();
        FreeRoamTest::TearDown();
    }
    // The base pack with a speed-trap trigger (it has an icon) and two menu gates.
    void StartWithGates()
    {
        testsupport::GameplayPackWriter pack = BasePack();
        pack.Template("speedtrap", "trigger");
        // Positions in the pack use other axes than the world: the racer goal test finds this
        // trigger at x = -40 and z = 30, that is, minus the second value and then the first.
        pack.Collection("gpcore", "trap", "speedtrap").Set("Position", Vec(30, 40, 5));
        pack.Collection("gpcore", "shop_gate", "trigger").Set("RespawnMarker", CollectionKey("jump_a"));
        pack.Collection("gpcore", "safe_gate", "trigger").Set("RespawnMarker", CollectionKey("jump_b"));
        Start(pack);
        Manager().BeginGameplay();
        // Start-up events are run and their entries dropped, so a test sees only what its own
        // hooks cause.
        EventManager::RunEvents();
        gHeard.clear();
    }
    GRuntimeInstance *Instance(const char *name) { return Manager().FindInstance(Key(name)); }
    // Installs the database on first use; tests that never call this keep the pointer they started
    // with. TearDown restores it from mSavedDatabase.
    cFrontendDatabase &Database()
    {
        FEDatabase = &mDatabase;
        return mDatabase;
    }

    std::vector<Vexil::_h_HHANDLER__ *> mHandlers;
    cFrontendDatabase mDatabase;
    // Read when the fixture is constructed, before SetUp or a test can change the global.
    cFrontendDatabase *mSavedDatabase = FEDatabase;
};
} // namespace

TEST_F(HooksTest, CopMessagesArePostedNotActedOn)
{
    Game_SetCopsEnabled(false);
    Game_ForcePursuitStart(3); // no cop manager: nothing
    EXPECT_TRUE(gHeard.empty()) << "posted, not delivered at once";
    EventManager::RunEvents();
    EXPECT_EQ(gHeard, (std::vector<std::string>{"cops off"}));
    gHeard.clear();
    // The hook finds the manager once this object exists. It unlocks the cops directly, while the
    // pursuit itself waits in the queue as a message.
    CopMgr cops;
    Game_ForcePursuitStart(3);
    EXPECT_EQ(cops.log, (std::vector<std::string>{"unlock"}));
    EXPECT_TRUE(gHeard.empty());
    EventManager::RunEvents();
    EXPECT_EQ(gHeard, (std::vector<std::string>{"pursuit at 3"}));
}

TEST_F(HooksTest, SpawnCopNeedsAManagerAPlaceAndAName)
{
    StartWithGates();
    GRuntimeInstance *marker = Instance("jump_a");
    ASSERT_NE(marker, nullptr);
    Game_SpawnCop(marker, "copmidsize", true, false); // no cop manager
    CopMgr cops;
    Game_SpawnCop(nullptr, "copmidsize", true, false);
    Game_SpawnCop(marker, nullptr, true, false);
    // With a manager present, a missing place or a missing name stops the hook before it even
    // unlocks the cops.
    EXPECT_TRUE(cops.log.empty());
    Game_SpawnCop(marker, "copmidsize", true, false);
    EXPECT_EQ(cops.log, (std::vector<std::string>{"unlock", "spawn copmidsize"}));
    EXPECT_FLOAT_EQ(cops.spawnedAt.x, -20.0f);
    EXPECT_FLOAT_EQ(cops.spawnedAt.z, 10.0f);
}

TEST_F(HooksTest, GuidanceStartsOnlyWithNavigateAndShowGPSFalseEndsIt)
{
    StartWithGates();
    auto *trap = static_cast<GTrigger *>(Instance("trap"));
    ASSERT_NE(trap, nullptr);
    ASSERT_NE(trap->GetIcon(), nullptr);
    Game_NavigatePlayerTo(nullptr, trap, 50.0f, true);
    EXPECT_EQ(WorldMap::GetGPSingIcon(), nullptr) << "nil goal: nothing";
    Game_NavigatePlayerTo(Instance("jump_a"), trap, 50.0f, false);
    // The route leads to the first argument, the marker, while the icon lit up belongs to the
    // second, the trigger.
    EXPECT_FLOAT_EQ(gGPSDestination.x, -20.0f);
    EXPECT_FLOAT_EQ(gGPSDestination.y, 3.0f);
    EXPECT_EQ(WorldMap::GetGPSingIcon(), trap->GetIcon());
    EXPECT_TRUE(trap->GetIcon()->GetIsGPSing());
    // Showing is not a toggle: true leaves a running route as it is, and only false ends it.
    Game_ShowGPS(true);
    EXPECT_EQ(WorldMap::GetGPSingIcon(), trap->GetIcon()) << "true changes nothing";
    EXPECT_TRUE(trap->GetIcon()->GetIsGPSing());
    Game_ShowGPS(false);
    EXPECT_EQ(WorldMap::GetGPSingIcon(), nullptr);
    EXPECT_FALSE(trap->GetIcon()->GetIsGPSing());
    // Freeing the routed icon forgets the route.
    Game_NavigatePlayerTo(Instance("jump_a"), trap, 50.0f, false);
    // The world map must not keep a pointer to an icon that has been freed, so freeing it has to
    // clear the route too.
    Manager().FreeIcon(trap->GetIcon());
    EXPECT_EQ(WorldMap::GetGPSingIcon(), nullptr);
}

TEST_F(HooksTest, BountyIsTheFirstPlayersWholeStable)
{
    cFrontendDatabase &db = Database();
    FEPlayerCarDB &stable = db.GetUserProfile(0)->PlayersCarStable;
    FEPlayerCarDB &second = db.GetUserProfile(1)->PlayersCarStable;
    // First index is the profile, second the career car. The comparison each == &second gives 0 or
    // 1 and serves as the first index.
    FECareerRecord *records[2][2] = {};
    for (FEPlayerCarDB *each : {&stable, &second})
    {
        const unsigned int stock = each->CreateNewCarRecord()->Handle;
        for (int i = 0; i < 2; ++i)
        {
            const FECarRecord *car = each->CreateNewCareerCar(stock);
            ASSERT_NE(car, nullptr);
            records[each == &second][i] = each->GetCareerRecordByHandle(car->CareerHandle);
        }
    }
    FECareerRecord &other = *records[0][0], &current = *records[0][1];
    other.Bounty = 100;
    current.Bounty = 250;
    // Slot 0 holds the stock record and slots 1 and 2 the two career cars, so this makes the
    // second one current.
    db.GetUserProfile(0)->TheCareerSettings.CurrentCar = stable.CarTable[2].Handle;
    EXPECT_EQ(Game_GetPlayerBounty(), 0) << "no player";
    Drive();
    // The sum over both career cars: 100 + 250 = 350.
    EXPECT_EQ(Game_GetPlayerBounty(), 350);
    // The award goes to the current car alone, 250 + 50 = 300, but the message reports the new
    // total of the stable, 100 + 300 = 400.
    Game_AwardPlayerBounty(50);
    EXPECT_EQ(current.Bounty, 300u) << "the current car's record";
    EXPECT_EQ(other.Bounty, 100u);
    EXPECT_EQ(records[1][1]->Bounty, 0u) << "the second profile is not touched";
    EventManager::RunEvents();
    EXPECT_EQ(gHeard, (std::vector<std::string>{"rep 400"}));
    EXPECT_EQ(gRepRacer, mCar.Handle());

    // Only profiles 0 and 1 exist for this purpose. With index 2 the bounty reads 0, the award
    // changes no record and no message is sent.
    Drive(2); // a settings index without a profile
    gHeard.clear();
    EXPECT_EQ(Game_GetPlayerBounty(), 0);
    Game_AwardPlayerBounty(50);
    EventManager::RunEvents();
    EXPECT_TRUE(gHeard.empty());
    EXPECT_EQ(current.Bounty, 300u);
}

TEST_F(HooksTest, AnEscapeWithAMilestoneAtStakePaysItsBountyToTheCurrentCar)
{
    testsupport::GameplayPackWriter pack = BasePack();
    // The field is added only if the base pack has not declared it already.
    if (pack.Schema().Class("gameplay").Find("Bounty") == nullptr)
        pack.Schema().Class("gameplay").Field("Bounty", "int");
    pack.Collection("gpcore", "ms_paid").Set("Bounty", 750);
    Start(pack);
    FEPlayerCarDB &stable = Database().GetUserProfile(0)->PlayersCarStable;
    const FECarRecord *car = stable.CreateNewCareerCar(stable.CreateNewCarRecord()->Handle);
    ASSERT_NE(car, nullptr);
    FECareerRecord *career = stable.GetCareerRecordByHandle(car->CareerHandle);
    ASSERT_NE(career, nullptr);
    career->Bounty = 100;
    Database().GetUserProfile(0)->TheCareerSettings.CurrentCar = car->Handle;
    Drive();
    GMilestone milestone;
    milestone.mChallengeKey = Key("ms_paid");
    // Goal met, but the award still hangs on the pursuit. Passing true below reports an escape.
    milestone.mState = GMilestone::kState_DonePendingEscape;
    milestone.NotifyPursuitOver(true);
    EXPECT_TRUE(milestone.GetIsAwarded());
    // The car's 100 plus the milestone's 750.
    EXPECT_EQ(career->Bounty, 850u);
}

TEST_F(HooksTest, ZoneMenuActionSetsTheSafeHouseMarkerOnlyAtTheSafeHouse)
{
    StartWithGates();
    GManager &m = Manager();
    // Without a local player the hook leaves the start marker at 0.
    Game_DoZoneMenuAction(Instance("shop_gate"));
    EXPECT_EQ(m.GetFreeRoamStartMarker(), 0u) << "no local player";
    Drive();
    Zone &zone = mPlayer->hud.zone;
    zone.type = "customshop";
    Game_DoZoneMenuAction(Instance("shop_gate"));
    // The gate's RespawnMarker becomes the start marker for free roam. At a shop the separate safe
    // house marker stays unset.
    EXPECT_EQ(m.GetFreeRoamStartMarker(), Key("jump_a"));
    EXPECT_EQ(m.GetFreeRoamFromSafeHouseStartMarker(), 0u);
    zone.type = "safehouse";
    Game_DoZoneMenuAction(Instance("safe_gate"));
    EXPECT_EQ(m.GetFreeRoamStartMarker(), Key("jump_b"));
    // At the safe house the same gate marker is stored in both places.
    EXPECT_EQ(m.GetFreeRoamFromSafeHouseStartMarker(), Key("jump_b"));
    EXPECT_EQ(zone.log, (std::vector<std::string>{"action", "action"}));

    zone.log.clear();
    Game_EnterGateZone(nullptr, "safehouse");
    Game_ExitGateZone(nullptr, "safehouse");
    EXPECT_EQ(zone.log, (std::vector<std::string>{"enter safehouse", "exit"}));
    // From here the HUD has no zone element. The log keeps its two entries, yet the start marker
    // still moves from jump_b back to jump_a.
    mPlayer->hud.hasZone = false;
    Game_EnterGateZone(nullptr, "safehouse");
    Game_DoZoneMenuAction(Instance("shop_gate"));
    EXPECT_EQ(zone.log.size(), 2u) << "no zone element: nothing shown";
    EXPECT_EQ(m.GetFreeRoamStartMarker(), Key("jump_a")) << "the marker is still taken";
}

TEST_F(HooksTest, CarHooksActOnlyOnWhatTheCarHas)
{
    Start(BasePack());
    Drive();
    // The engine part does not exist until EngineDamage() is first called below, so this and the
    // next two calls check the hooks on a car that lacks the parts.
    Game_SabotageEngine(&mCar, 4.0f); // no engine damage yet: nothing
    Game_BlowEngine(nullptr);
    Game_ForceAIControl(0); // no human AI yet
    Engine &engine = mCar.EngineDamage();
    Game_SabotageEngine(&mCar, 4.0f);
    EXPECT_EQ(engine.sabotage, 4.0f);
    Game_BlowEngine(&mCar);
    EXPECT_TRUE(engine.blown);

    HumanAI &human = mCar.Human();
    Game_ForceAIControl(0);
    Game_ForceAIControl(0);
    EXPECT_TRUE(human.aiControl);
    // The second call finds the AI already in control and does not switch again; the clear calls
    // below add one more change, making 2.
    EXPECT_EQ(human.changes, 1) << "already under AI control";
    Game_ClearAIControl(0);
    Game_ClearAIControl(0);
    EXPECT_FALSE(human.aiControl);
    EXPECT_EQ(human.changes, 2);

    Game_SetWorldHeat(3.0f); // no suspect record: nothing
    // Starts at 1 so that the heat of 3 can only come from the hook.
    mCar.Suspect().heat = 1.0f;
    Game_SetWorldHeat(3.0f);
    EXPECT_EQ(mCar.Suspect().heat, 3.0f);
}

TEST_F(HooksTest, RacerGoalGoesToThatRacerOnly)
{
    StartWithGates();
    Drive();
    AITarget target(&mCar);
    mCar.AI().target = &target;
    // The car becomes the only racer added here, and the hook counts racers from 1, so 0, 2 and -1
    // all fall outside.
    mStatus->AddSimablePlayer(&mCar);
    GRuntimeInstance *trap = Instance("trap");
    for (int outside : {0, 2, -1})
        Game_SetRacerGoal(outside, trap);
    Game_SetRacerGoal(1, nullptr);
    EXPECT_FALSE(target.IsValid()) << "no such racer, or no goal: nothing";
    Game_SetRacerGoal(1, Instance("jump_a")); // a marker is no trigger
    EXPECT_FALSE(target.IsValid());
    Game_SetRacerGoal(1, trap);
    // The target was invalid until this point, so the valid position comes from this last call
    // alone.
    ASSERT_TRUE(target.IsValid());
    EXPECT_FLOAT_EQ(target.GetPosition().x, -40.0f);
    EXPECT_FLOAT_EQ(target.GetPosition().z, 30.0f);
}

TEST_F(HooksTest, TriggerWorldAndTimerHooksReachTheirTargets)
{
    testsupport::GameplayPackWriter pack = BasePack();
    testsupport::RaceBinDesc bin;
    bin.name = "bin_3";
    bin.vault = "bin3";
    bin.binIndex = 3;
    bin.races = {testsupport::RaceDesc("race_a", "3.1.0")}; // a time of day of 0.5
    testsupport::AddRaceBin(pack, bin);
    Start(pack);
    ASSERT_TRUE(Load("bin3"));
    Manager().BeginGameplay();
    GRuntimeInstance *race = Instance("race_a");
    ASSERT_NE(race, nullptr);
    Game_EnterEngagableTrigger(race);
    Game_ExitEngagableTrigger(race);
    Game_ReloadWorld(nullptr);
    // Counted before RunEvents, since these hooks only queue their events.
    EXPECT_EQ(CountQueuedEvents("EEnterEngagableTrigger"), 1);
    EXPECT_EQ(CountQueuedEvents("EExitEngagableTrigger"), 1);
    EXPECT_EQ(CountQueuedEvents("EReloadGame"), 1);
    EventManager::RunEvents();
    Game_SetTimer("countdown", 3.0f);
    bool running = false;
    // The slot a timer gets is not fixed by the test, so all of them are searched by name. The &&
    // keeps the name of a stopped timer from being read.
    for (unsigned int i = 0; i < GManager::kNumTimers; ++i)
        running |= Manager().GetTimer(i).IsRunning() && std::string(Manager().GetTimer(i).GetName()) == "countdown";
    EXPECT_TRUE(running);
    Game_KillTimer("countdown");
    // Killing by name must leave no slot running, whichever one the timer had.
    for (unsigned int i = 0; i < GManager::kNumTimers; ++i)
        EXPECT_FALSE(Manager().GetTimer(i).IsRunning()) << i;
    EXPECT_FALSE(Game_SetTimeOfDay(race)) << "false also when the race sets the time";
    EXPECT_FALSE(Game_SetTimeOfDay(Instance("jump_a")));
}

} // namespace lua_hooks_free_roam_test
