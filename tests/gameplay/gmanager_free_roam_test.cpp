/*
 * Drives the gameplay manager through free roam: what the player may engage, the values fed by a
 * pursuit, warps to a marker, the choice of respawn place, bounty markers, races started while
 * roaming and the icons shown in a pursuit. Most tests write their data into a pack, call Start on
 * it, set a mode with Race or Roam, and then run the manager's update and read back its state.
 * Markers are stored in world-data axes and checked in runtime axes, where (x, y, z) has become
 * (-y, z, x). Warps run over several frames of NotifyWorldService and are followed through the
 * queued fade events.
 */
#include "gameplay/gmanager.h"

#include "attrib/attrib_key.h"
#include "base/bvector.h"
#include "events/event_catalogue.h"
#include "free_roam_fixture.h"
#include "gameplay/gactivity.h"
#include "gameplay/race_database_entry.h"
#include "main/event_queue.h"
#include "main/timer.h"
#include "support/event_queue.h"
#include "support/report_log.h"
#include "track/track_info.h"
#include "track/track_streamer.h"
#include "track/world_start_location.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace gmanager_free_roam_test
{

namespace
{
using namespace freeroamtest;
using testsupport::CountQueuedEvents;

void ExpectNear(const UMath::Vector3 &v, float x, float y, float z)
{
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
}

// The fade-out script a finished warp queues, or -1 for no fade off queued.
int QueuedFadeOffScript()
{
    const std::vector<const Event *> fades = testsupport::QueuedEvents("EFadeScreenOff");
    // The last fade queued is the one reported. The cast relies on QueuedEvents having picked the
    // events by that class's name.
    return fades.empty() ? -1 : static_cast<const EFadeScreenOff *>(fades.back())->fDurationScript;
}

// The frame time is a global that the warp's time-out depends on. It is fixed at 1/60 s so that
// frames can be turned into seconds, and put back afterwards.
class WarpTest : public FreeRoamTest
{
  protected:
    void SetUp() override
    {
        FreeRoamTest::SetUp();
        mSavedFrameTime = RealTimeElapsed;
        RealTimeElapsed = 1.0f / 60.0f;
    }
    void TearDown() override
    {
        RealTimeElapsed = mSavedFrameTime;
        // One test disables the cops. Enabling them here covers that test even when it stops
        // early.
        ICopMgr::EnableCops();
        FreeRoamTest::TearDown();
    }
    // Frames of the world service until the warp ends (at most limit); the frames it took.
    int FramesUntilArrived(int limit)
    {
        // Counts from 1 and looks after each service call, so a result of 1 means that the first
        // call ended the warp and -1 that the limit was reached.
        for (int frame = 1; frame <= limit; ++frame)
        {
            Manager().NotifyWorldService();
            if (!Manager().GetIsWarping())
                return frame;
        }
        return -1;
    }
    float mSavedFrameTime = 0.0f;
};
} // namespace

TEST_F(FreeRoamTest, EngageRulesFollowThePursuitAndTheMode)
{
    Start(BasePack());
    Drive();
    Pursuit pursuit;
    struct Row
    {
        bool racing;
        bool chased;
        ePursuitStatus status;
        bool events, gates, safehouse;
    };
    // While roaming, everything is allowed without a pursuit and nothing during one, except the
    // safehouse once the pursuit cools down. Racing rules out all three, cool-down included. In
    // rows without a chase the status is not attached to the car and has no bearing.
    for (const Row &row : {
             Row{false, false, PS_INITIAL_CHASE, true, true, true},
             Row{false, true, PS_INITIAL_CHASE, false, false, false},
             Row{false, true, PS_BACKUP_REQUESTED, false, false, false},
             Row{false, true, PS_COOL_DOWN, false, false, true},
             Row{true, false, PS_INITIAL_CHASE, false, false, false},
             Row{true, true, PS_COOL_DOWN, false, false, false},
         })
    {
        row.racing ? Race() : Roam();
        mCar.AI().pursuit = row.chased ? &pursuit : nullptr;
        pursuit.status = row.status;
        // The answers are worked out in the update, so the mode and the pursuit must be set before
        // it.
        Tick();
        const std::string what = std::string(row.racing ? "racing" : "roaming") + (row.chased ? " chased" : "") +
                                 " status " + std::to_string(row.status);
        EXPECT_EQ(Manager().GetAllowEngageEvents(), row.events) << what;
        EXPECT_EQ(Manager().GetAllowMenuGates(), row.gates) << what;
        EXPECT_EQ(Manager().GetAllowEngageSafehouse(), row.safehouse) << what;
    }
    // With no race status at all the manager must still get through its update.
    mStatus.reset();
    Tick();
    EXPECT_FALSE(Manager().GetAllowEngageSafehouse()) << "without a race status nothing is engaged";
}

TEST_F(FreeRoamTest, ThePursuitFeedsItsTrackedValues)
{
    testsupport::GameplayPackWriter pack = BasePack();
    // The pack declares the three names the manager is to track, so this has to come before Start.
    for (const char *type : {"cost_to_state_in_pursuit", "cost_to_state", "bounty_in_pursuit"})
        pack.MilestoneType(type, 1);
    Start(pack);
    Drive();
    Pursuit pursuit;
    pursuit.cost = 300;
    Perp &perp = mCar.Suspect();
    perp.cost = 120;
    perp.pendingNormal = 40;
    perp.pendingCops = 60;
    Manager().UpdatePursuit();
    // The cost within a pursuit comes from the pursuit object, so it reads -1 until one is
    // attached and 300 after that. The other two come from the suspect and are there without a
    // pursuit; the bounty is the sum of both pending parts, 40 + 60 = 100.
    EXPECT_EQ(Manager().GetValue("cost_to_state_in_pursuit"), -1.0f) << "no pursuit: not tracked";
    EXPECT_EQ(Manager().GetValue("cost_to_state"), 120.0f);
    EXPECT_EQ(Manager().GetValue("bounty_in_pursuit"), 100.0f);
    mCar.AI().pursuit = &pursuit;
    Manager().UpdatePursuit();
    EXPECT_EQ(Manager().GetValue("cost_to_state_in_pursuit"), 300.0f);
}

TEST_F(WarpTest, RefusedOutsideFreeRoamTwiceOrWithoutAPlace)
{
    testsupport::GameplayPackWriter pack = BasePack();
    // This collection exists but is an activity, so the key is found and the warp must still be
    // refused.
    pack.Collection("gpcore", "world_act", "activity");
    Start(pack);
    Manager().BeginGameplay();
    Race();
    EXPECT_FALSE(Manager().WarpToMarker(Key("jump_a"), false)) << "racing";
    mStatus.reset();
    EXPECT_FALSE(Manager().WarpToMarker(Key("jump_a"), false)) << "no race status";
    Roam();
    EXPECT_FALSE(Manager().WarpToMarker(Key("nowhere"), false));
    EXPECT_FALSE(Manager().WarpToMarker(Key("world_act"), false)) << "an activity has no place";
    // None of the four refusals above may darken the screen, since no warp would follow to fade it
    // in again.
    EXPECT_EQ(CountQueuedEvents("EFadeScreenOn"), 0);
    EXPECT_TRUE(Manager().WarpToMarker(Key("jump_a"), false));
    // The running warp keeps its target, and the refused one queues no second fade.
    EXPECT_FALSE(Manager().WarpToMarker(Key("jump_b"), false)) << "a warp is running";
    EXPECT_EQ(CountQueuedEvents("EFadeScreenOn"), 1);
    Manager().EndGameplay();
}

TEST_F(WarpTest, TheCarIsParkedAtTheMarkerThenPutBackInPlay)
{
    Start(BasePack());
    Manager().BeginGameplay();
    Drive();
    // Switched off beforehand to show that starting a warp turns zone switching on again.
    TheTrackStreamer.DisableZoneSwitching();
    ASSERT_TRUE(Manager().WarpToMarker(Key("jump_a"), false));
    EXPECT_FALSE(TheTrackStreamer.ZoneSwitchingDisabled);
    EXPECT_EQ(CountQueuedEvents("EFadeScreenOn"), 1);
    ExpectNear(mCar.vehicle.ground, -20, 3, 10); // stored (10, 20, 3)
    // A marker that is not turned faces (0, 0, 1); a quarter turn makes that (-1, 0, 0).
    ExpectNear(mCar.vehicle.heading, -1, 0, 0);  // turned 90 degrees
    // The car is already at the marker but out of play until the warp ends.
    EXPECT_FALSE(mCar.vehicle.active);
    EXPECT_TRUE(Manager().GetIsWarping());
    EXPECT_EQ(FramesUntilArrived(1), 1);
    EXPECT_TRUE(mCar.vehicle.active);
    // The first placing happens when the warp is requested, the second on arrival.
    EXPECT_EQ(mCar.vehicle.placed, 2) << "set down again once streamed";
    EXPECT_EQ(QueuedFadeOffScript(), 0x0161A918);
    // Running the events empties the queue, so the count below sees only what a further service
    // call would add.
    EventManager::RunEvents();
    Manager().NotifyWorldService();
    EXPECT_EQ(CountQueuedEvents("EFadeScreenOff"), 0) << "nothing more once arrived";
    Manager().EndGameplay();
}

TEST_F(WarpTest, APursuitWarpStaysBlackUntilACopJoins)
{
    Start(BasePack());
    Manager().BeginGameplay();
    Drive();
    CopMgr cops;
    ASSERT_TRUE(Manager().WarpToMarker(Key("jump_b"), true));
    Manager().NotifyWorldService();
    // The order matters: the cop manager is reset and unlocked before a pursuit is asked for. By
    // the end of the first service frame the request has been made twice.
    EXPECT_EQ(cops.log, (std::vector<std::string>{"reset", "unlock", "pursue 1", "pursue 1"}));
    EXPECT_TRUE(mCar.vehicle.active);
    // A hundred frames are about 1.7 s, which has to stay within the pursuit time-out for the warp
    // to be still waiting here.
    for (int frame = 0; frame < 100; ++frame)
        Manager().NotifyWorldService();
    EXPECT_TRUE(Manager().GetIsWarping());
    EXPECT_EQ(QueuedFadeOffScript(), -1) << "still black";
    // A cop in the pursuit is all the warp was waiting for, so the next frame ends it and fades
    // in.
    cops.hasCop = true;
    EXPECT_EQ(FramesUntilArrived(1), 1);
    EXPECT_EQ(QueuedFadeOffScript(), 0x0161A918);
    Manager().EndGameplay();
}

// Mended: with no cop to come the warp would stay black for ever.
TEST_F(WarpTest, APursuitWarpEndsAfterTheTimeOutWhenNoCopComes)
{
    Start(BasePack());
    Manager().BeginGameplay();
    Drive();
    CopMgr cops;
    ICopMgr::DisableCops();
    ASSERT_TRUE(Manager().WarpToMarker(Key("jump_b"), true));
    // The limit of 2000 frames is about 33 s. Were the warp still running then, the result of -1
    // would fail the comparison below.
    const int frames = FramesUntilArrived(2000);
    // The time-out in frames, rounded up, plus one more: 10 s, for example, would give 601. The
    // check allows one frame either way because the time is added up from rounded steps of 1/60 s.
    const int expected = static_cast<int>(std::ceil(GManager::kWarpPursuitTimeOut * 60.0f)) + 1;
    EXPECT_NEAR(frames, expected, 1) << "about " << GManager::kWarpPursuitTimeOut << " s at 60 frames a second";
    EXPECT_EQ(QueuedFadeOffScript(), 0x0161A918) << "faded in without the pursuit";
    EXPECT_EQ(CountQueuedEvents("EFadeScreenOff"), 1);
    Manager().EndGameplay();
}

TEST_F(WarpTest, APursuitWarpWithoutCopManagerEndsAtOnce)
{
    Start(BasePack());
    Manager().BeginGameplay();
    // There is neither a car to place nor a cop manager to wait for, so the pursuit flag must not
    // hold the warp back.
    ASSERT_TRUE(Manager().WarpToMarker(Key("jump_b"), true)) << "no car: the warp still fades and streams";
    EXPECT_EQ(FramesUntilArrived(1), 1);
    EXPECT_EQ(QueuedFadeOffScript(), 0x0161A918);
    Manager().EndGameplay();
}

TEST_F(FreeRoamTest, RespawnMarkerFallsBackToTheRegionStart)
{
    testsupport::GameplayPackWriter pack = BasePack();
    pack.Collection("gpcore", "career_start_city", "marker").Set("Position", Vec(1, 2, 3));
    Start(pack);
    TrackInfo track{};
    // The name fills all eight characters, so whoever reads it has to stop at the field's length
    // and not look for a zero. It is also put in lower case to form the marker's name.
    std::memcpy(track.RegionName, "CityWide", 8); // eight letters, no terminator
    TrackInfo *saved = TrackInfo::LoadedTrackInfo;
    // The global now points to a local, so the checks down to where it is restored are EXPECTs: an
    // ASSERT would return early and leave it dangling.
    TrackInfo::LoadedTrackInfo = &track;
    GManager &m = Manager();

    m.SetFreeRoamStartMarker(Key("jump_a"));
    EXPECT_EQ(m.GetRespawnMarker(), Key("jump_a"));
    m.OverrideFreeRoamStartMarker(Key("jump_b"));
    EXPECT_EQ(m.GetRespawnMarker(), Key("jump_b")) << "the override wins";
    m.OverrideFreeRoamStartMarker(Key("gone"));
    EXPECT_EQ(m.GetRespawnMarker(), Key("jump_a")) << "an override without a collection is passed over";

    // Coming from a safehouse, that marker is the one asked for. Its key has no collection here,
    // so the choice falls through to the region's start marker.
    m.SetStartingFreeRoamFromSafeHouse(true);
    m.SetFreeRoamFromSafeHouseStartMarker(Key("no_safehouse"));
    const uint32_t regionStart = Attrib::StringToKey("career_start_citywide");
    EXPECT_EQ(m.GetRespawnMarker(), regionStart);
    EXPECT_EQ(m.GetFreeRoamStartMarker(), regionStart) << "stored as the free-roam marker";
    // Only the free-roam marker is overwritten by the fallback; the safehouse key keeps its value.
    EXPECT_EQ(m.GetFreeRoamFromSafeHouseStartMarker(), Key("no_safehouse"));

    // All eight bytes are copied so that nothing of the longer name is left behind.
    std::memcpy(track.RegionName, "City\0\0\0\0", 8);
    m.SetStartingFreeRoamFromSafeHouse(false);
    // Zero stands for no marker, which also leads to the region's start. Its stored (1, 2, 3)
    // comes out as (-2, 3, 1).
    m.SetFreeRoamStartMarker(0);
    UMath::Vector3 position{}, direction{};
    m.GetRespawnLocation(position, direction);
    EXPECT_EQ(m.GetFreeRoamStartMarker(), Key("career_start_city"));
    ExpectNear(position, -2, 3, 1);
    ExpectNear(direction, 0, 0, 1);

    // Without the region's start marker either, the origin it reads is reported.
    std::memcpy(track.RegionName, "Town\0\0\0\0", 8);
    m.SetFreeRoamStartMarker(0);
    {
        // Each log lives in its own block, so the second check cannot see the report that the
        // first one expects.
        testsupport::ReportLog log;
        m.GetRespawnLocation(position, direction);
        EXPECT_NE(log.Text().find("no start marker"), std::string::npos) << log.Text();
    }
    ExpectNear(position, 0, 0, 0);
    {
        testsupport::ReportLog log;
        m.SetFreeRoamStartMarker(Key("jump_a"));
        m.GetRespawnLocation(position, direction);
        EXPECT_EQ(log.Text().find("no start marker"), std::string::npos) << "a marker on the disc is no fault";
    }
    TrackInfo::LoadedTrackInfo = saved;
}

// A quick game with no startup race starts at the gameplay manager's respawn place, not at the
// debug table's start of the region.
TEST_F(FreeRoamTest, AQuickGameWithoutAStartupRaceStartsAtTheRespawnLocation)
{
    Start(BasePack());
    // A startup race would decide the starting place itself, so the test means something only
    // without one.
    ASSERT_TRUE(GRaceDatabase::mObj == nullptr || GRaceDatabase::mObj->GetStartupRace() == nullptr);
    Manager().SetFreeRoamStartMarker(Key("jump_a"));
    TrackInfo track{};
    // Only four letters are copied; the zeroed struct supplies the terminator.
    std::memcpy(track.RegionName, "L2RD", 4); // a region of the table: (16, 457, 43), 0.63 turns
    TrackInfo *saved = TrackInfo::LoadedTrackInfo;
    TrackInfo::LoadedTrackInfo = &track;
    // The position starts with other numbers so that a call which wrote nothing would be noticed.
    UMath::Vector3 position{5, 6, 7}, direction{};
    World_DEBUGStartLocation(position, direction);
    // Restored before the checks, so that nothing below can leave the global pointing to the
    // local.
    TrackInfo::LoadedTrackInfo = saved;
    ExpectNear(position, -20, 3, 10);
    ExpectNear(direction, -1, 0, 0);
}

TEST_F(FreeRoamTest, RespawnLocationAndMapHeadingFollowTheMarkerRotation)
{
    Start(BasePack());
    GManager &m = Manager();
    m.SetFreeRoamStartMarker(Key("jump_a"));
    UMath::Vector3 position{}, direction{};
    m.GetRespawnLocation(position, direction);
    ExpectNear(position, -20, 3, 10);
    ExpectNear(direction, -1, 0, 0);

    bVector2 map(7, 7);
    float heading = -1.0f;
    EXPECT_FALSE(m.CalcMapCoordsForMarker(Key("nowhere"), map, heading));
    // A failed lookup leaves the caller's heading alone.
    EXPECT_EQ(heading, -1.0f);
    ASSERT_TRUE(m.CalcMapCoordsForMarker(Key("jump_a"), map, heading));
    // The map heading is not the marker's own angle: jump_a, turned 90 degrees, reads as 0 on the
    // map.
    EXPECT_NEAR(heading, 0.0f, 0.01f);
    ASSERT_TRUE(m.CalcMapCoordsForMarker(Key("jump_b"), map, heading));
    EXPECT_NEAR(heading, 90.0f, 0.01f);
}

TEST_F(FreeRoamTest, TwentyBountySpawnMarkersAtMost)
{
    testsupport::GameplayPackWriter pack = BasePack();
    std::vector<AttribValue> children;
    // Of the 22 children, number 5 is no marker, which leaves 21 for 20 places. From index 5 on,
    // the list is therefore one behind the names: index 5 holds bounty_6 with tag 1006, index 19
    // holds bounty_20, and bounty_21 is dropped.
    for (int i = 0; i < 22; ++i)
    {
        const std::string name = "bounty_" + std::to_string(i);
        testsupport::CollectionDesc &c = pack.Collection("gpcore", name.c_str(), i == 5 ? nullptr : "marker");
        c.Set("LocalizationTag", 1000 + i);
        children.push_back(CollectionKey(name.c_str()));
    }
    pack.Collection("gpcore", "#3D48E303").SetArray("Children", children);
    Start(pack);
    GManager &m = Manager();
    ASSERT_EQ(m.GetNumBountySpawnMarkers(), 20u);
    EXPECT_EQ(m.GetBountySpawnMarker(0), Key("bounty_0"));
    EXPECT_EQ(m.GetBountySpawnMarker(5), Key("bounty_6")) << "a collection that is no marker is left out";
    EXPECT_EQ(m.GetBountySpawnMarker(19), Key("bounty_20"));
    // An index past the end gives 0 for the key, and likewise for the tag, instead of reading
    // beyond the list.
    EXPECT_EQ(m.GetBountySpawnMarker(20), 0u);
    EXPECT_EQ(m.GetBountySpawnMarkerTag(5), 1006u);
    EXPECT_EQ(m.GetBountySpawnMarkerTag(20), 0u);
}

TEST_F(FreeRoamTest, ARacePickedWhileRoamingRunsAndAnotherBinsRaceRefreshesTheBin)
{
    testsupport::GameplayPackWriter pack = BasePack();
    // Two bins with one race each: 3.1.0 in bin 3 and 4.1.0 in bin 4. Bin 3 will be the current
    // one, so the second race belongs to another bin.
    for (int n : {3, 4})
    {
        testsupport::RaceBinDesc bin;
        bin.name = "bin_" + std::to_string(n);
        bin.vault = "bin" + std::to_string(n);
        bin.binIndex = n;
        bin.races = {testsupport::RaceDesc(n == 3 ? "race_a" : "race_b", n == 3 ? "3.1.0" : "4.1.0")};
        testsupport::AddRaceBin(pack, bin);
    }
    Start(pack);
    Manager().BeginGameplay();
    GRaceDatabase *db = GRaceDatabase::mObj;
    GRaceParameters *own = db->GetRaceFromHash(Attrib::StringHash32("3.1.0"));
    GRaceParameters *other = db->GetRaceFromHash(Attrib::StringHash32("4.1.0"));
    ASSERT_NE(own, nullptr);
    ASSERT_NE(other, nullptr);
    // The current bin is set after each change of mode, because it is kept in the race status.
    const auto enter = [&](bool racing)
    {
        racing ? Race() : Roam();
        mStatus->SetCurrentBin(db->GetBinNumber(3));
    };

    enter(true);
    Manager().StartRaceFromInGame(Attrib::StringHash32("3.1.0"));
    EXPECT_FALSE(own->GetIsLoaded()) << "racing: nothing";
    enter(false);
    // An ID that the database does not know is passed over, and the valid one after it still
    // starts.
    Manager().StartRaceFromInGame(Attrib::StringHash32("9.9.9"));
    Manager().StartRaceFromInGame(Attrib::StringHash32("3.1.0"));
    ASSERT_TRUE(own->GetIsLoaded());
    ASSERT_NE(own->GetActivity(), nullptr);
    EXPECT_TRUE(own->GetActivity()->IsRunning());
    EXPECT_FALSE(mStatus->mRefreshBinAfterRace) << "the bin's own race";

    enter(false);
    // The race runs just as the bin's own does; the difference is the flag, set because its bin 4
    // is not the current bin 3.
    Manager().StartRaceFromInGame(Attrib::StringHash32("4.1.0"));
    ASSERT_NE(other->GetActivity(), nullptr);
    EXPECT_TRUE(other->GetActivity()->IsRunning());
    EXPECT_TRUE(mStatus->mRefreshBinAfterRace) << "another bin's race";
    Manager().EndGameplay();
}

TEST_F(FreeRoamTest, ChallengeRacesShowBreakersAndHidingSpotsEpicChasesOnlyBreakers)
{
    testsupport::GameplayPackWriter pack = BasePack();
    testsupport::RaceDesc challenge("race_challenge", "5.1.0"), epic("race_epic", "5.2.0"),
        plain("race_plain", "5.3.0");
    challenge.challengeSeries = true;
    epic.epicPursuit = true;
    testsupport::RaceBinDesc bin;
    bin.name = "bin_5";
    bin.vault = "bin5";
    bin.binIndex = 5;
    bin.races = {challenge, epic, plain};
    testsupport::AddRaceBin(pack, bin);
    Start(pack);
    Drive();
    Pursuit pursuit;
    mCar.AI().pursuit = &pursuit;
    struct Row
    {
        const char *eventID;
        ePursuitStatus status;
        bool hiding, breakers;
    };
    // Breakers show during the chase for challenge and epic races, and hiding spots only in the
    // cool-down of a challenge race. The plain race shows that neither appears without one of
    // these two marks.
    for (const Row &row : {Row{"5.1.0", PS_INITIAL_CHASE, false, true}, Row{"5.1.0", PS_COOL_DOWN, true, false},
                           Row{"5.2.0", PS_INITIAL_CHASE, false, true}, Row{"5.2.0", PS_COOL_DOWN, false, false},
                           Row{"5.3.0", PS_INITIAL_CHASE, false, false}})
    {
        // Reset first because a plain assignment would build the new status while the old one
        // still exists, and destroy the old one after it.
        mStatus.reset();
        mStatus =
            std::make_unique<GRaceStatus>(GRaceDatabase::mObj->GetRaceFromHash(Attrib::StringHash32(row.eventID)));
        mStatus->mPlayMode = GRaceStatus::kPlayMode_Racing;
        pursuit.status = row.status;
        // The shown flags are worked out here, from the race in the status and the state of the
        // pursuit, so both have to be set first.
        Manager().UpdatePursuit();
        EXPECT_EQ(Manager().GetHidingSpotIconsShown(), row.hiding) << row.eventID << " status " << row.status;
        EXPECT_EQ(Manager().GetPursuitBreakerIconsShown(), row.breakers) << row.eventID << " status " << row.status;
    }
}

} // namespace gmanager_free_roam_test
