/*
 * Puts the global track streamer through its work over a small made-up region: choosing a zone
 * from positions, listing the needed sections, ranking them, reading them phase by phase and
 * giving them up again. A fixture registers boundaries and a prediction zone with the managers,
 * writes a stream file with matching tables into an in-memory disc, and hands the tables to the
 * chunk loaders before InitRegion names the file. Most cases then set or predict a position and
 * run frames until loading completes, while others fill the streamer's lists by hand to reach one
 * calculation alone. The streamer, the managers and the file queue are shared globals, so
 * tear-down restores them in a fixed order. Death tests check that damaged stream data ends the
 * program with a message naming the file.
 */
#include "track/track_streamer.h"

#include "base/chunk.h"
#include "base/memory_pool.h"
#include "base/umath.h"
#include "data/file_fixture.h"
#include "data/queued_file.h"
#include "data/resource_file.h"
#include "sim/sim.h"
#include "support/chunk_writer.h"
#include "support/death_test_style.h"
#include "support/eventually.h"
#include "support/param_map_writer.h"
#include "support/sim_fixture.h"
#include "support/track_writer.h"
#include "track/heli_sheet.h"
#include "track/path_zone.h"
#include "track/track_path.h"
#include "track/visible_section.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

namespace
{
using testsupport::TrackChunkEvent;
using testsupport::TrackChunkEvents;
using testsupport::TrackSectionSpec;

constexpr int kPoolSize = 256 * 1024;
const char kStreamFile[] = "STREAMT.BUN";

// A section number is the letter's place in the alphabet times 100 plus the number after it: A3 is
// 1 x 100 + 3 = 103, and X01 is 24 x 100 + 1 = 2401. GetCurrentZoneName and the failure messages
// print the letter form.
constexpr int A1 = 101, A2 = 102, A3 = 103, A4 = 104, A5 = 105;
// Y00, X00 and Z00 are needed whatever the zone, with W00 and U00 standing in for Y00 and X00 in
// split screen. X01 and Y01 are needed where a drivable section lists them, which here is A1
// alone.
constexpr int X00 = 2400, Y00 = 2500, Z00 = 2600, U00 = 2100, W00 = 2300, X01 = 2401, Y01 = 2501;

bVector3 At(float x, float y, float z = 0.0f)
{
    return bVector3(x, y, z);
}

// A region along the x axis: drivable sections A1 [-20, 20], A4 [20, 40], A2 [70, 80] and
// A3 [95, 105] (all 40 wide in y), a prediction zone around A1 listing A2 and A3, and the
// streaming data of the sections each drivable section sees. Tear-down unloads everything and
// puts the streamer, the managers and the queue back as they were.
class TrackStreamerTest : public testsupport::FileLayerTest
{
  protected:
    void SetUp() override
    {
        FileLayerTest::SetUp();
        InitQueuedFiles();
        InitResourceLoader();
        testsupport::ClearTrackChunkEvents();
        // Section memory comes from this pool, so it has to exist before anything is streamed or a
        // test takes a block from it by hand.
        TheTrackStreamer.InitMemoryPool(kPoolSize);
        // The gaps along x are 0 from A1 to A4, 30 from A4 to A2 and 15 from A2 to A3. The near
        // and far load tests depend on these distances, and the prediction tests on 75 falling in
        // A2 and 100 in A3.
        AddDrivable(A1, -20, 20, {A1, A4, Y01, X01});
        AddDrivable(A4, 20, 40, {A4, A1});
        AddDrivable(A2, 70, 80, {A2, A3});
        AddDrivable(A3, 95, 105, {A3, A2, A5});
        zones.push_back(testsupport::PredictionZone(bVector2(-20, -20), bVector2(20, 20), {A2, A3}));
        TheTrackPathManager.SetZones(reinterpret_cast<TrackPathZone *>(zones.back().data()),
                                     static_cast<int>(zones.back().size()));
    }
    void TearDown() override
    {
        mem.Ungate();
        // Sections go first, then the tables that describe them, then the pool their memory came
        // from. Another order would leave sections pointing at tables or memory already given up.
        TheTrackStreamer.UnloadEverything();
        // Tests that unload their own chunks clear the vector afterwards, so the same chunks are
        // not unloaded twice here.
        if (!trackChunks.empty())
            UnloadChunks(reinterpret_cast<bChunk *>(trackChunks.data()), static_cast<int>(trackChunks.size()), "track");
        TheTrackStreamer.CloseMemoryPool();
        // A read still running could reach the streamer while it is being rebuilt below.
        BlockWhileQueuedFileBusy();
        // Drops callbacks that were handed to the resource loader but not yet run, so that none of
        // them fires during a later test.
        NumDelayedResourceCallbacks = 0;
        // Most loading phases raise this minimum. A test that stops in the middle of one would
        // otherwise leave ordinary reads waiting in the next test.
        SetQueuedFileMinPriority(0);
        QueuedFileMinPriorityTimeoutCounter = 0;
        TheVisibleSectionManager.Clear();
        TheTrackPathManager.SetZones(nullptr, 0);
        // Rebuilding the object in place resets its fields, callback and lists included, while its
        // address stays the same for code that refers to the global. It has to follow the
        // unloading above, which still needs the old state.
        std::destroy_at(&TheTrackStreamer);
        std::construct_at(&TheTrackStreamer);
        testsupport::ClearTrackChunkEvents();
        FileLayerTest::TearDown();
    }

    // Registers a boundary spanning y from -20 to 20 and a drivable section that points at it. The
    // boundary comes first because the section's record is built around its address. Both managers
    // receive pointers into the bytes in records, so those vectors must not be resized while they
    // are registered.
    void AddDrivable(int number, float x0, float x1, const std::vector<short> &visible)
    {
        records.push_back(testsupport::SquareBoundary(number, bVector2(x0, -20), bVector2(x1, 20)));
        VisibleSectionBoundary *boundary = reinterpret_cast<VisibleSectionBoundary *>(records.back().data());
        TheVisibleSectionManager.AddBoundary(boundary);
        records.push_back(testsupport::DrivableSection(number, boundary, visible));
        TheVisibleSectionManager.AddDrivableSection(reinterpret_cast<DrivableScenerySection *>(records.back().data()));
    }

    static std::vector<TrackSectionSpec> DefaultSections()
    {
        // The order is relied on: tests index the result directly, with A1 at 0, A2 at 1, A3 at 2
        // and A4 at 3, and the offsets in files follow the same order. Extra sections are
        // therefore appended at the end. A5 has a section but no boundary.
        std::vector<TrackSectionSpec> s;
        for (int number : {A1, A2, A3, A4, A5, X00, Y00, Z00, X01, Y01})
            s.push_back(TrackSectionSpec{number});
        return s;
    }

    // Writes the stream file and loads the track chunks through the chunk loaders.
    void LoadRegion(const std::vector<TrackSectionSpec> &sections,
                    const std::vector<testsupport::TrackBundleSpec> &bundles = {},
                    const std::vector<bVector2> &barriers = {}, bool splitScreen = false)
    {
        files = testsupport::WriteTrackStream(sections, bundles, barriers);
        mem.Put(kStreamFile, files.streamFile);
        LoadTrackChunks(files.trackChunks);
        // Comes after the tables, since loading a table leaves the streamer without a stream file
        // until the next InitRegion, and no zone switches until then.
        TheTrackStreamer.InitRegion(kStreamFile, splitScreen);
    }
    void LoadTrackChunks(const std::vector<uint8_t> &chunks)
    {
        // The chunks are loaded from the fixture's own copy so that the bytes outlive this call
        // and the same buffer can be unloaded later. A caller that already has chunks loaded must
        // unload them first, because this assignment overwrites them.
        trackChunks = chunks;
        LoadChunks(reinterpret_cast<bChunk *>(trackChunks.data()), static_cast<int>(trackChunks.size()), "track");
    }

    TrackStreamingSection *Section(int number) { return TheTrackStreamer.FindSection(number); }

    // Runs frames until loading is complete; false after 10 seconds.
    bool LoadUntilComplete(std::vector<int> *phases = nullptr)
    {
        // Each pass is one frame: ServiceGameState picks the zones and updates the needed list,
        // then ServiceNonGameState moves the loading phases on.
        const bool done = testsupport::Eventually(
            [&]
            {
                TheTrackStreamer.ServiceGameState();
                TheTrackStreamer.ServiceNonGameState();
                // Records a phase when it differs from the last one noted, so a phase that lasts
                // many frames appears once.
                if (phases != nullptr && (phases->empty() || phases->back() != TheTrackStreamer.LoadingPhase))
                    phases->push_back(TheTrackStreamer.LoadingPhase);
                // Returns before the resource loader is serviced, so a completion callback queued
                // in this last frame has not run yet when the caller goes on.
                if (TheTrackStreamer.AreAllSectionsActivated())
                    return true;
                ServiceResourceLoading();
                return false;
            });
        // Reports where loading stuck, since the bare false seen by the caller would not tell a
        // stalled read from a phase that never advanced.
        if (!done)
            ADD_FAILURE() << "phase " << TheTrackStreamer.LoadingPhase << ", " << TheTrackStreamer.NumSectionsLoading
                          << " reading, " << TheTrackStreamer.NumSectionsActivated << " of "
                          << TheTrackStreamer.NumCurrentStreamingSections << " activated";
        return done;
    }

    std::vector<int> LoadedSections() const
    {
        // Keeps the order in which sections reached the chunk loaders and leaves unload events
        // out. A section loaded twice appears twice; tests that care about one stretch clear the
        // events first.
        std::vector<int> out;
        for (const TrackChunkEvent &e : TrackChunkEvents())
            if (e.kind == TrackChunkEvent::LOAD)
                out.push_back(e.sectionNumber);
        return out;
    }

    // Raw bytes of the boundaries, drivable sections and zones. The managers are handed pointers
    // into them, so they must outlive the registrations that TearDown clears.
    std::deque<std::vector<uint8_t>> records;
    std::deque<std::vector<uint8_t>> zones;
    // Kept after loading so that tests can damage the stream file at a known section and put it
    // back on the disc.
    testsupport::TrackStreamFiles files;
    std::vector<uint8_t> trackChunks;
};

// --- Prediction ---

struct PredictionCase
{
    const char *label;
    float speed; // along +x from the origin
    float elevation;
    // A positive value makes the zone count from that elevation upward, a negative one up to its
    // magnitude. With 10, a position at 10 counts and one at 5 does not; with -10, a position at
    // 10 counts and one at 11 does not.
    float zoneElevation;
    // The section number expected as the predicted zone; A1 means that the zone under the position
    // is kept.
    int zone;
};

// The position stays at the origin and the look-ahead is min(1.5 x speed, 100): 50 gives 75,
// inside A2, and 80 gives 100, inside A3. Without the cap 80 would give 120, where no drivable
// section lies, so the two outcomes cannot be confused.
TEST_F(TrackStreamerTest, PredictedZoneLooksOneAndAHalfSecondsAheadAtMostOneHundredUnits)
{
    LoadRegion(DefaultSections());
    const PredictionCase cases[] = {
        {"standing: the zone under the position", 0.0f, 0.0f, 0.0f, A1},
        {"50 units/s: 75 ahead", 50.0f, 0.0f, 0.0f, A2},
        {"80 units/s: 100 ahead, not 120", 80.0f, 0.0f, 0.0f, A3},
        {"170 units/s: still 100 ahead", 170.0f, 0.0f, 0.0f, A3},
        {"at 178.8109 exactly: still 100 ahead", 400.0f * 0.4470273f, 0.0f, 0.0f, A3},
        {"above 178.8109: no prediction", 179.0f, 0.0f, 0.0f, A1},
        {"below a raised zone's elevation", 50.0f, 5.0f, 10.0f, A1},
        {"at a raised zone's elevation", 50.0f, 10.0f, 10.0f, A2},
        {"above a lowered zone's depth", 50.0f, 11.0f, -10.0f, A1},
        {"within a lowered zone's depth", 50.0f, 9.0f, -10.0f, A2},
        {"at a lowered zone's depth", 50.0f, 10.0f, -10.0f, A2},
    };
    // Points into the same bytes the path manager was given, so a new Elevation takes effect
    // without registering the zone again. Each case sets it, which keeps one case from leaking
    // into the next.
    TrackPathZone *zone = reinterpret_cast<TrackPathZone *>(zones.back().data());
    for (const PredictionCase &c : cases)
    {
        SCOPED_TRACE(c.label);
        zone->Elevation = c.zoneElevation;
        const bVector3 position = At(0, 0, c.elevation);
        const bVector3 velocity = At(c.speed, 0);
        const bVector3 direction = At(1, 0);
        // The last argument tells the streamer that the position is following a car. The call
        // stores the motion in slot 0, and GetPredictedZone works the zone out from that entry.
        TheTrackStreamer.PredictStreamingPosition(0, &position, &velocity, &direction, true);
        EXPECT_EQ(TheTrackStreamer.GetPredictedZone(&TheTrackStreamer.StreamingPositionEntries[0]), c.zone);
    }
}

TEST_F(TrackStreamerTest, BarrierBetweenPositionAndPredictedPointKeepsTheCurrentZone)
{
    // The barrier runs across the road at x = 50, between the origin and the predicted point at x
    // = 75, so the line to A2 crosses it.
    LoadRegion(DefaultSections(), {}, {bVector2(50, -30), bVector2(50, 30)});
    ASSERT_EQ(TheTrackStreamer.NumBarriers, 1);
    const bVector3 position = At(0, 0), velocity = At(50, 0), direction = At(1, 0);
    TheTrackStreamer.PredictStreamingPosition(0, &position, &velocity, &direction, true);
    EXPECT_EQ(TheTrackStreamer.GetPredictedZone(&TheTrackStreamer.StreamingPositionEntries[0]), A1);
    // A barrier beyond the predicted point does not cross the line.
    TheTrackStreamer.pBarriers[0].Points[0] = bVector2(90, -30);
    TheTrackStreamer.pBarriers[0].Points[1] = bVector2(90, 30);
    // Only the barrier has moved since the last call. The zone is worked out afresh from the
    // stored entry, so no new prediction is needed to see the difference.
    EXPECT_EQ(TheTrackStreamer.GetPredictedZone(&TheTrackStreamer.StreamingPositionEntries[0]), A2);
}

// --- Zone switching and needed sections ---

TEST_F(TrackStreamerTest, JumpSwitchesAtOnceAndIsAFarLoadOnlyWhenBoundariesLieMoreThanThirtyApart)
{
    LoadRegion(DefaultSections());
    const bVector3 start = At(0, 0);
    // SetStreamingPosition is a jump, unlike PredictStreamingPosition, which reports ordinary
    // movement.
    TheTrackStreamer.SetStreamingPosition(0, &start);
    ASSERT_TRUE(LoadUntilComplete());
    EXPECT_FALSE(TheTrackStreamer.IsFarLoadingInProgress());
    EXPECT_STREQ(TheTrackStreamer.GetCurrentZoneName(), "A1");

    const bVector3 near = At(30, 0); // A4 touches A1
    TheTrackStreamer.SetStreamingPosition(0, &near);
    TheTrackStreamer.ServiceGameState();
    // The zone changes within a single ServiceGameState, without waiting for a prediction to stay
    // the same over several frames.
    EXPECT_EQ(TheTrackStreamer.StreamingPositionEntries[0].CurrentZone, A4);
    EXPECT_FALSE(TheTrackStreamer.IsFarLoadingInProgress());
    EXPECT_EQ(TheTrackStreamer.StreamingPositionEntries[0].PredictedZoneValidTime, 1000) << "a jump counts as stable";
    // The position has not changed, so the same zone is predicted again and the count grows by one
    // from the 1000 the jump gave it.
    TheTrackStreamer.ServiceGameState();
    EXPECT_EQ(TheTrackStreamer.StreamingPositionEntries[0].PredictedZoneValidTime, 1001);
    ASSERT_TRUE(LoadUntilComplete());

    const bVector3 far = At(100, 0); // A3 lies 55 beyond A4
    TheTrackStreamer.SetStreamingPosition(0, &far);
    TheTrackStreamer.ServiceGameState();
    EXPECT_EQ(TheTrackStreamer.StreamingPositionEntries[0].CurrentZone, A3);
    EXPECT_TRUE(TheTrackStreamer.IsFarLoadingInProgress());
    ASSERT_TRUE(LoadUntilComplete());
    // The far flag lasts as long as the load it describes and is down again once the needed
    // sections are activated.
    EXPECT_FALSE(TheTrackStreamer.IsFarLoadingInProgress());

    // Driving on (no jump) into another zone starts the prediction's count again at 1.
    const bVector3 back = At(30, 0), still = At(0, 0), d = At(1, 0);
    // With zero velocity the predicted point is the position itself, in A4, while the current zone
    // is still A3. The predicted zone is new, so the count starts at 1 rather than at a jump's
    // 1000.
    TheTrackStreamer.PredictStreamingPosition(0, &back, &still, &d, true);
    TheTrackStreamer.ServiceGameState();
    EXPECT_EQ(TheTrackStreamer.StreamingPositionEntries[0].PredictedZoneValidTime, 1);
}

// Measures the edge from both sides with the same pair of zones. A4 ends at x = 40 and A2 starts
// at 70, which is 30 and still near; moving A2 by one unit makes it 71 - 40 = 31, which is far.
TEST_F(TrackStreamerTest, ASwitchThirtyUnitsAcrossIsNearAndThirtyOneIsFar)
{
    LoadRegion(DefaultSections());
    const bVector3 inA4 = At(30, 0), inA2 = At(75, 0);
    TheTrackStreamer.SetStreamingPosition(0, &inA4);
    ASSERT_TRUE(LoadUntilComplete());
    TheTrackStreamer.SetStreamingPosition(0, &inA2); // A4 ends at 20..40, A2 starts at 70
    TheTrackStreamer.ServiceGameState();
    ASSERT_EQ(TheTrackStreamer.StreamingPositionEntries[0].CurrentZone, A2);
    EXPECT_FALSE(TheTrackStreamer.IsFarLoadingInProgress()) << "30 apart";
    ASSERT_TRUE(LoadUntilComplete());

    // The points and the bounding box move together so that the boundary still agrees with itself.
    // The drivable section refers to this same record, so it needs no change of its own.
    VisibleSectionBoundary *a2 = TheVisibleSectionManager.FindBoundary(A2);
    for (int i = 0; i < a2->NumPoints; ++i)
        a2->Points[i].x += 1.0f;
    a2->BBoxMin.x += 1.0f;
    a2->BBoxMax.x += 1.0f;
    // The second switch runs the other way, from A2 back to A4, because A2 is the current zone by
    // now. The gap is the same in both directions.
    TheTrackStreamer.SetStreamingPosition(0, &inA4);
    TheTrackStreamer.ServiceGameState();
    ASSERT_EQ(TheTrackStreamer.StreamingPositionEntries[0].CurrentZone, A4);
    EXPECT_TRUE(TheTrackStreamer.IsFarLoadingInProgress()) << "31 apart";
    ASSERT_TRUE(LoadUntilComplete());
}

TEST_F(TrackStreamerTest, SectionNeededByBothPositionsCountsOnceInTheListAndOnceForEach)
{
    LoadRegion(DefaultSections());
    const bVector3 p0 = At(0, 0), p1 = At(30, 0); // A1 sees A1, A4; A4 sees A4, A1
    TheTrackStreamer.SetStreamingPosition(0, &p0);
    TheTrackStreamer.SetStreamingPosition(1, &p1);
    TheTrackStreamer.ServiceGameState();
    int count = 0;
    // The comparison adds 1 for each entry that is A4, so a section listed once for each position
    // would give 2.
    for (int i = 0; i < TheTrackStreamer.NumCurrentStreamingSections; ++i)
        count += TheTrackStreamer.CurrentStreamingSections[i]->SectionNumber == A4;
    EXPECT_EQ(count, 1);
    // CurrentlyVisible holds one bit for each position: 1 for slot 0 and 2 for slot 1, together 3.
    // The section stays needed until both bits are gone.
    EXPECT_EQ(Section(A4)->CurrentlyVisible, 3);
    // Each position: its visible sections and the always-needed Y00, X00, Z00.
    EXPECT_EQ(TheTrackStreamer.StreamingPositionEntries[0].NumSectionsToLoad, 7);
    // A4 sees two sections, A4 and A1, and the three shared ones make 5. For A1 the sum is 4 + 3 =
    // 7. The totals are kept per position, so A1 and A4 count in both.
    EXPECT_EQ(TheTrackStreamer.StreamingPositionEntries[1].NumSectionsToLoad, 5);
    EXPECT_EQ(TheTrackStreamer.StreamingPositionEntries[1].AmountToLoad,
              Section(A1)->Size + Section(A4)->Size + Section(X00)->Size + Section(Y00)->Size + Section(Z00)->Size);
    EXPECT_STREQ(TheTrackStreamer.GetCurrentZoneName(), "A1 - A4");
    EXPECT_TRUE(TheTrackStreamer.IsSectionVisible(A4));
    EXPECT_FALSE(TheTrackStreamer.IsSectionVisible(A3));
}

TEST_F(TrackStreamerTest, SplitScreenNeedsTheSplitScreenTextureAndGeometrySections)
{
    std::vector<TrackSectionSpec> sections = DefaultSections();
    // The split-screen sections have to be in the table as well, or there would be nothing to put
    // in the place of Y00 and X00.
    sections.push_back(TrackSectionSpec{U00});
    sections.push_back(TrackSectionSpec{W00});
    LoadRegion(sections, {}, {}, true);
    const bVector3 p0 = At(0, 0);
    TheTrackStreamer.SetStreamingPosition(0, &p0);
    TheTrackStreamer.ServiceGameState();
    EXPECT_NE(Section(W00)->CurrentlyVisible, 0);
    EXPECT_NE(Section(U00)->CurrentlyVisible, 0);
    // Y00 and X00 exist in the table too, so their clear bits show that they were replaced and not
    // merely missing.
    EXPECT_EQ(Section(Y00)->CurrentlyVisible, 0);
    EXPECT_EQ(Section(X00)->CurrentlyVisible, 0);
    // The table of needed numbers keeps the numbers asked for.
    EXPECT_TRUE(TheTrackStreamer.IsSectionVisible(Y00));
    ASSERT_TRUE(LoadUntilComplete());
    EXPECT_EQ(Section(W00)->Status, ACTIVATED);
    EXPECT_EQ(Section(Y00)->Status, UNLOADED);
}

// --- Priorities ---

TEST_F(TrackStreamerTest, LoadingPriorityIsTheClassTimesOneHundredThousandPlusTheSectionPriority)
{
    std::vector<TrackSectionSpec> sections = DefaultSections();
    // Giving each section the same priority of 7 makes the low digits of the final key
    // predictable: class 2 must come out as 2 x 100000 + 7 = 200007.
    for (TrackSectionSpec &s : sections)
        s.priority = 7;
    // The centre is what the heading is compared with, while the distance is taken from the
    // boundary. A3 needs both for its class to mean anything.
    sections[2].centre = bVector2(100, 0); // A3, far ahead
    LoadRegion(sections);
    StreamingPositionEntry &entry = TheTrackStreamer.StreamingPositionEntries[0];
    const bVector3 p = At(0, 0), v = At(10, 0), d = At(1, 0);
    TheTrackStreamer.PredictStreamingPosition(0, &p, &v, &d, true);
    EXPECT_EQ(TheTrackStreamer.GetLoadingPriority(Section(A1), &entry, false), 0);
    // A3's boundary lies 85 beyond the point one second ahead, straight on: 85 x (1 - 0.67 x 1/6) / 75.
    EXPECT_EQ(TheTrackStreamer.GetLoadingPriority(Section(A3), &entry, false), 1);
    // Distance alone would give about 94.5 x 0.994 / 75 = 1.25, which is class 1. The 0 therefore
    // comes from the speed being below the floor.
    const bVector3 slow = At(0.5f, 0);
    TheTrackStreamer.PredictStreamingPosition(0, &p, &slow, &d, true);
    EXPECT_EQ(TheTrackStreamer.GetLoadingPriority(Section(A3), &entry, false), 0) << "below 1 unit/s";
    const bVector3 one = At(1, 0); // 94 x (1 - 0.67 / 60) / 75 = 1.24
    TheTrackStreamer.PredictStreamingPosition(0, &p, &one, &d, true);
    EXPECT_EQ(TheTrackStreamer.GetLoadingPriority(Section(A3), &entry, false), 1) << "at 1 unit/s";
    // Jettisoning reckons with 100 units/s along the facing: far sections sink to class 2.
    const bVector3 back = At(-1, 0);
    TheTrackStreamer.PredictStreamingPosition(0, &p, &slow, &back, true);
    EXPECT_EQ(TheTrackStreamer.GetLoadingPriority(Section(A3), &entry, true), 1);

    // A section without a boundary has no distance to measure and falls in class 0, so its key is
    // its own priority, 7.
    Section(A1)->pBoundary = nullptr; // class 0
    Section(A1)->CurrentlyVisible = 1;
    Section(A3)->CurrentlyVisible = 1;
    Section(A3)->pBoundary = TheVisibleSectionManager.FindBoundary(A3);
    // AssignLoadingPriority works through the current list, which is filled by hand here instead
    // of by a zone switch.
    TheTrackStreamer.CurrentStreamingSections[0] = Section(A1);
    TheTrackStreamer.CurrentStreamingSections[1] = Section(A3);
    TheTrackStreamer.NumCurrentStreamingSections = 2;
    // One second ahead the position is at x = -170, 265 from A3's edge, and A3 lies behind, so the
    // distance is not shortened. 265 / 75 is 3.5, yet the expected key holds class 2: the class
    // stops there.
    const bVector3 away = At(-170, 0);
    TheTrackStreamer.PredictStreamingPosition(0, &p, &away, &back, true);
    TheTrackStreamer.AssignLoadingPriority();
    EXPECT_EQ(Section(A1)->LoadingPriority, 7);
    EXPECT_EQ(Section(A3)->LoadingPriority, 2 * 100000 + 7);
    // Takes the hand-filled entries off the list again before tear-down.
    TheTrackStreamer.RemoveCurrentStreamingSections();
}

// Works backwards from the distance wanted. The point one second ahead is fixed first and the
// position is found by subtracting the velocity, so speed and heading can change without moving
// the point that the distance is measured from.
TEST_F(TrackStreamerTest, SpeedAndHeadingShortenTheDistanceThatSetsTheClass)
{
    // class = d (1 - 0.67 s a) / 75, s = min(speed / 60, 1), a = (90 - angle) / 70 with the angle
    // clamped to [20, 90]. Each distance puts the class within 3% of a whole number, so a changed
    // factor, scale or clamp moves it across.
    struct PriorityCase
    {
        float speed;
        float headingDegrees; // from the line toward the section's centre
        float distance;       // of the point one second ahead from A3's boundary
        int expected;
    };
    const PriorityCase cases[] = {
        {60, 0, 450, 1},   // 450 x 0.33 / 75 = 1.98
        {60, 0, 460, 2},   // 2.02
        {120, 0, 460, 2},  // s stops at 1
        {30, 0, 222, 1},   // s = 0.5: 222 x 0.665 / 75 = 1.97
        {30, 0, 229, 2},   // 2.03
        {60, 55, 222, 1},  // a = 0.5: 1.97
        {60, 55, 229, 2},  // 2.03
        {60, 10, 460, 2},  // below 20 degrees counts as 20
        {60, 150, 140, 1}, // behind counts as 90 degrees: a = 0, 140 / 75 = 1.87
    };
    std::vector<TrackSectionSpec> sections = DefaultSections();
    sections[2].centre = bVector2(100, 0); // A3, whose boundary starts at x = 95
    LoadRegion(sections);
    StreamingPositionEntry &entry = TheTrackStreamer.StreamingPositionEntries[0];
    for (const PriorityCase &c : cases)
    {
        const float r = c.headingDegrees * (3.14159265f / 180.0f);
        const bVector3 v = At(c.speed * std::cos(r), c.speed * std::sin(r));
        // The point lies on y = 0, as A3's centre does, so the heading given in the case is
        // exactly the angle toward the centre.
        const bVector3 ahead = At(95.0f - c.distance, 0);
        // For speed 60, heading 55 and distance 222 the point ahead is (-127, 0), the velocity
        // about (34.4, 49.1) and the position therefore (-161.4, -49.1).
        const bVector3 p = At(ahead.x - v.x, ahead.y - v.y);
        const bVector3 d = At(1, 0);
        TheTrackStreamer.PredictStreamingPosition(0, &p, &v, &d, true);
        EXPECT_EQ(TheTrackStreamer.GetLoadingPriority(Section(A3), &entry, false), c.expected)
            << "speed " << c.speed << ", heading " << c.headingDegrees << ", distance " << c.distance;
    }
}

TEST_F(TrackStreamerTest, DiscBundleMembersAreReadFirstInOneRequest)
{
    std::vector<TrackSectionSpec> sections = DefaultSections();
    // A1 gets a key of 7, far ahead of the 200000 given to the bundle's members below. If the keys
    // alone decided, A1 would be read first.
    sections[0].priority = 7;
    LoadRegion(sections, {{{A4, A5}}});
    DiscBundleSection *bundle = TheTrackStreamer.pDiscBundleSections;
    ASSERT_NE(bundle, nullptr);
    ASSERT_EQ(bundle->NumMembers, 2);
    // A1 alone with the most urgent key a lone section can have, then the bundle in one block.
    TrackStreamingSection *a1 = Section(A1);
    a1->pMemory = bMalloc(a1->Size, TRACK_STREAMER_MEMORY_POOL | 0x2000);
    a1->LoadingPriority = 7;
    // One block holds the whole bundle, because its members arrive in a single read laid out as
    // they are in the file.
    char *block = static_cast<char *>(bMalloc(bundle->FileSize, TRACK_STREAMER_MEMORY_POOL | 0x2000));
    ASSERT_TRUE(a1->pMemory != nullptr && block != nullptr);
    for (int i = 0; i < bundle->NumMembers; ++i)
    {
        TrackStreamingSection *member = bundle->Members[i].pSection;
        // Offsets in the bundle are stored in units, so they are scaled to bytes. Each member's
        // memory must lie at its own file offset within the block, or the shared read would put
        // its data in the wrong place.
        member->pMemory = block + bundle->Members[i].FileOffset * DISC_BUNDLE_FILE_OFFSET_UNIT;
        member->pDiscBundle = bundle;
        member->LoadingPriority = 2 * 100000;
    }
    for (TrackStreamingSection *s : {a1, Section(A4), Section(A5)})
    {
        s->Status = ALLOCATED;
        s->CurrentlyVisible = 1;
        TheTrackStreamer.CurrentStreamingSections[TheTrackStreamer.NumCurrentStreamingSections++] = s;
    }
    // LoadUntilComplete services the game state each frame. A zone switch there would replace the
    // list that was just filled by hand.
    TheTrackStreamer.DisableZoneSwitching();
    // The memory is already handed out, so the allocating phases are skipped and reading starts at
    // once.
    TheTrackStreamer.SetLoadingPhase(TrackStreamer::LOADING_REGULAR_SECTIONS);
    TheTrackStreamer.StartLoadingSections();
    // The count is of read requests, not of sections: one for A1 and one for the bundle, although
    // three sections are on their way.
    EXPECT_EQ(TheTrackStreamer.NumSectionsLoading, 2) << "the bundle counts once";
    EXPECT_EQ(Section(A5)->Status, LOADING);
    ASSERT_TRUE(LoadUntilComplete());
    EXPECT_EQ(LoadedSections(), (std::vector<int>{A4, A5, A1}));
    // The link to the bundle lasts until the read is finished; from then on the members are
    // ordinary sections.
    EXPECT_EQ(Section(A5)->pDiscBundle, nullptr);
    // A5 lies inside A4's block: only the block's start is freed.
    TrackStreamingSection *a5 = Section(A5);
    // A5 is taken out by hand: its chunks are unloaded, its pointer is dropped without freeing,
    // and the loaded count is lowered to match. Tear-down then finds A4, whose pointer is the
    // start of the block, and frees the memory once.
    TheTrackStreamer.UnactivateSection(a5);
    a5->Status = UNLOADED;
    a5->pMemory = nullptr;
    --TheTrackStreamer.NumSectionsLoaded;
}

// --- The loading machine ---

TEST_F(TrackStreamerTest, PhasesRunInOrderAndEndIdleWithEveryNeededSectionActivated)
{
    LoadRegion(DefaultSections());
    const bVector3 p = At(0, 0);
    TheTrackStreamer.SetStreamingPosition(0, &p);
    std::vector<int> phases;
    ASSERT_TRUE(LoadUntilComplete(&phases));
    ASSERT_FALSE(phases.empty());
    EXPECT_EQ(phases.back(), TrackStreamer::LOADING_IDLE);
    // The last entry is left out because it is LOADING_IDLE, which ends the run whatever its
    // value. The phases before it must strictly rise, so none is entered twice.
    for (size_t i = 1; i + 1 < phases.size(); ++i)
        EXPECT_GT(phases[i], phases[i - 1]) << "phase " << phases[i] << " after " << phases[i - 1];
    // Texture sections and the shared ones (phase 2), geometry (phase 4), then the rest (phase 6).
    EXPECT_EQ(LoadedSections(), (std::vector<int>{Y00, X00, Z00, Y01, X01, A1, A4}));
    for (int number : {A1, A4, Y00, X00, Z00, X01, Y01})
        EXPECT_EQ(Section(number)->Status, ACTIVATED) << number;
    EXPECT_EQ(Section(A2)->Status, UNLOADED);
    // A1 lists four sections, A1, A4, Y01 and X01, and the shared Y00, X00 and Z00 make seven.
    EXPECT_EQ(TheTrackStreamer.NumSectionsActivated, 7);
    EXPECT_EQ(TheTrackStreamer.NumSectionsLoading, 0);
    EXPECT_EQ(QueuedFileMinPriority, 0);
    EXPECT_FLOAT_EQ(TheTrackStreamer.GetLoadingBacklog(), 0.0f);
}

TEST_F(TrackStreamerTest, SectionsNoLongerNeededAreUnactivatedAndLoadingWaitsOneFrame)
{
    LoadRegion(DefaultSections());
    const bVector3 p = At(0, 0);
    TheTrackStreamer.SetStreamingPosition(0, &p);
    ASSERT_TRUE(LoadUntilComplete());
    // Drops the events of the first load so that the first entry checked below comes from the zone
    // switch.
    testsupport::ClearTrackChunkEvents();
    const bVector3 q = At(100, 0);
    TheTrackStreamer.SetStreamingPosition(0, &q);
    TheTrackStreamer.ServiceGameState();
    // The switch takes A1's chunks back from their loaders but leaves its memory in place, hence
    // LOADED and not UNLOADED. The memory goes later, during allocation.
    EXPECT_EQ(Section(A1)->Status, LOADED);
    EXPECT_EQ(Section(Y00)->Status, ACTIVATED) << "shared texture sections stay until their phase";
    ASSERT_FALSE(TrackChunkEvents().empty());
    EXPECT_EQ(TrackChunkEvents()[0].kind, TrackChunkEvent::UNLOAD);
    ASSERT_TRUE(TheTrackStreamer.SkipNextHandleLoad);
    const TrackStreamer::eLoadingPhase phase = TheTrackStreamer.LoadingPhase;
    // This call uses up the skip flag and returns with the phase unchanged; loading goes on from
    // the next one.
    TheTrackStreamer.ServiceNonGameState();
    EXPECT_FALSE(TheTrackStreamer.SkipNextHandleLoad);
    EXPECT_EQ(TheTrackStreamer.LoadingPhase, phase) << "the skipped frame does nothing";
    ASSERT_TRUE(LoadUntilComplete());
    EXPECT_EQ(Section(A3)->Status, ACTIVATED);
    EXPECT_EQ(Section(A1)->Status, UNLOADED) << "the allocation pass unloads what no position needs";
}

// SetLoadingPhase sets the queue's minimum priority, and reads below that minimum wait. The table
// pairs each phase with the minimum it should leave behind.
TEST_F(TrackStreamerTest, OtherReadsWaitInEveryPhaseButIdleAndTheRegularSectionsReads)
{
    const std::pair<TrackStreamer::eLoadingPhase, int> cases[] = {
        {TrackStreamer::ALLOCATING_TEXTURE_SECTIONS, QueuedFileDefaultPriority},
        {TrackStreamer::LOADING_TEXTURE_SECTIONS, QueuedFileDefaultPriority},
        {TrackStreamer::ALLOCATING_GEOMETRY_SECTIONS, QueuedFileDefaultPriority},
        {TrackStreamer::LOADING_GEOMETRY_SECTIONS, QueuedFileDefaultPriority},
        {TrackStreamer::ALLOCATING_REGULAR_SECTIONS, QueuedFileDefaultPriority},
        {TrackStreamer::LOADING_REGULAR_SECTIONS, 0},
        {TrackStreamer::LOADING_IDLE, 0},
    };
    // If the default were 0, the two kinds of phase would look alike and the table would prove
    // nothing.
    ASSERT_NE(QueuedFileDefaultPriority, 0);
    for (const auto &[phase, minPriority] : cases)
    {
        TheTrackStreamer.SetLoadingPhase(phase);
        EXPECT_EQ(QueuedFileMinPriority, minPriority) << "phase " << phase;
    }
}

TEST_F(TrackStreamerTest, UnneededTextureAndGeometrySectionsGoInTheirOwnAllocatingPhases)
{
    LoadRegion(DefaultSections());
    const bVector3 p = At(0, 0), q = At(100, 0); // A1 sees Y01 and X01, A3 neither
    TheTrackStreamer.SetStreamingPosition(0, &p);
    ASSERT_TRUE(LoadUntilComplete());
    TheTrackStreamer.SetStreamingPosition(0, &q);
    TheTrackStreamer.ServiceGameState();
    EXPECT_EQ(Section(Y01)->Status, ACTIVATED) << "the switch leaves shared sections to their phases";
    EXPECT_EQ(Section(X01)->Status, ACTIVATED);
    // A value of -1 means the section is still activated. Once it leaves that state the phase is
    // noted, and later frames do not overwrite it.
    int textureGoneIn = -1, geometryGoneIn = -1;
    const bool done = testsupport::Eventually(
        [&]
        {
            // The same frame as in LoadUntilComplete, written out here so that the sections can be
            // looked at between the services. The phase noted is the one the streamer stands in
            // after both services have run.
            TheTrackStreamer.ServiceGameState();
            TheTrackStreamer.ServiceNonGameState();
            for (auto [number, gone] : {std::pair<int, int *>{Y01, &textureGoneIn}, {X01, &geometryGoneIn}})
                if (*gone == -1 && Section(number)->Status != ACTIVATED)
                {
                    *gone = TheTrackStreamer.LoadingPhase;
                    EXPECT_TRUE(TheTrackStreamer.SkipNextHandleLoad) << number << ": one frame passes";
                }
            if (TheTrackStreamer.AreAllSectionsActivated())
                return true;
            ServiceResourceLoading();
            return false;
        });
    ASSERT_TRUE(done);
    EXPECT_EQ(textureGoneIn, TrackStreamer::ALLOCATING_GEOMETRY_SECTIONS);
    EXPECT_EQ(geometryGoneIn, TrackStreamer::ALLOCATING_REGULAR_SECTIONS);
}

TEST_F(TrackStreamerTest, UnloadSectionFreesOnlyLoadedSections)
{
    LoadRegion(DefaultSections());
    TrackStreamingSection *a2 = Section(A2);
    // The section has memory but no data, as it would between the allocating phase and its read.
    a2->pMemory = bMalloc(a2->Size, TRACK_STREAMER_MEMORY_POOL | 0x2000);
    ASSERT_NE(a2->pMemory, nullptr);
    a2->Status = ALLOCATED;
    // Has no effect on a section that is merely ALLOCATED, since none of its chunks have reached a
    // loader. FreeSectionMemory below is the call that gives such memory back.
    TheTrackStreamer.UnloadSection(a2);
    EXPECT_EQ(a2->Status, ALLOCATED);
    EXPECT_NE(a2->pMemory, nullptr);
    TheTrackStreamer.FreeSectionMemory();
    EXPECT_EQ(a2->Status, UNLOADED);
    EXPECT_EQ(a2->pMemory, nullptr);
}

// A section that cannot be read whole, or whose chunks run past it, is damaged disc data: the
// program stops naming the stream file and the section, before any of it reaches the loaders.
class TrackStreamerDeathTest : public TrackStreamerTest
{
  protected:
    // Streams round the origin until loading ends: the program must stop with exit 1 and say this.
    void ExpectStreamingAtTheOriginToStop(const char *message)
    {
        const bVector3 p = At(0, 0);
        // The fixture's disc runs its own thread by now.
        testsupport::ChooseDeathTestStyle();
        // The statement runs in a child process, so the streamer in this process never starts
        // loading. If the child gets through LoadUntilComplete without exiting, the death test
        // fails. The message is matched as a regular expression, which is why callers escape the
        // dot in the file name.
        EXPECT_EXIT(
            {
                TheTrackStreamer.SetStreamingPosition(0, &p);
                LoadUntilComplete();
            },
            ::testing::ExitedWithCode(1), message);
    }
};
TEST_F(TrackStreamerDeathTest, FailedSectionReadStopsTheProgramNamingTheFile)
{
    LoadRegion(DefaultSections());
    // Cut the file inside A4: its read, and those of the sections after it, run past the end.
    std::vector<uint8_t> cut(files.streamFile.begin(), files.streamFile.begin() + files.sectionOffsets[3] + 16);
    // Replaces the file after the tables are loaded, so the table still promises the full sizes
    // that the shortened file can no longer deliver.
    mem.Put(kStreamFile, cut);
    const int bundling = EnableQueuedFileBundle;
    // With the queue joining reads, one failure could cover several sections. Separate reads let
    // the message name a section, though which of the cut ones fails first is left open by the
    // pattern.
    EnableQueuedFileBundle = 0; // each section its own read
    ExpectStreamingAtTheOriginToStop("cannot load \"STREAMT\\.BUN\" from the disc: section [A-Z][0-9]+ fails its read");
    // The switch is a global of the file queue, so its old value is put back for later tests.
    EnableQueuedFileBundle = bundling;
}

TEST_F(TrackStreamerDeathTest, SectionWhoseChunksRunPastItStopsTheProgram)
{
    std::vector<TrackSectionSpec> sections = DefaultSections();
    files = testsupport::WriteTrackStream(sections);
    // A4's container claims more bytes than the section holds.
    files.streamFile[static_cast<size_t>(files.sectionOffsets[3]) + 5] = 0x10;
    mem.Put(kStreamFile, files.streamFile);
    LoadTrackChunks(files.trackChunks);
    // The steps of LoadRegion are written out here because the damage has to be done between
    // writing the file and putting it on the disc.
    TheTrackStreamer.InitRegion(kStreamFile, false);
    ExpectStreamingAtTheOriginToStop("STREAMT\\.BUN\" from the disc: section A4 fails its read or its chunk checks");
}

// A4 holds two height sheets, its own and one whose loader may refuse it (its triangle count past
// the chunk): a section with a refused chunk stops the program as a section that fails its checks
// does, since the rest of it would stand round the hole.
std::vector<TrackSectionSpec> SectionsWithSheets(std::vector<TrackSectionSpec> sections, int secondCount)
{
    const std::vector<testsupport::HeliPolyDesc> polys = {{{0, 80, 80}, {0, 0, 80}, {0, 0, 0}}};
    std::vector<uint8_t> bytes = testsupport::HeliSheetChunk(A4, polys);
    // The second sheet is told where it will start within a 16-byte step, since it is appended
    // straight after the first. Its data holds one polygon, so a secondCount of 1 is true and a
    // larger one claims triangles that are not there.
    const std::vector<uint8_t> second = testsupport::HeliSheetChunk(A5, polys, bytes.size() % 16, secondCount);
    bytes.insert(bytes.end(), second.begin(), second.end());
    sections[3].bytes = bytes; // A4
    return sections;
}

TEST_F(TrackStreamerTest, SectionWhoseChunksAllLoadIsActivated)
{
    LoadRegion(SectionsWithSheets(DefaultSections(), 1));
    const bVector3 p = At(0, 0);
    TheTrackStreamer.SetStreamingPosition(0, &p);
    ASSERT_TRUE(LoadUntilComplete());
    EXPECT_EQ(Section(A4)->Status, ACTIVATED);
    // Both sheets sit in A4's data, but each is filed under the section number written in it.
    // Finding A5 shows that the loaders went on past the first chunk.
    EXPECT_NE(gHeliSheetManager.FindSection(A4), nullptr);
    EXPECT_NE(gHeliSheetManager.FindSection(A5), nullptr);
}

TEST_F(TrackStreamerDeathTest, SectionWithAChunkItsLoaderRefusesStopsTheProgram)
{
    LoadRegion(SectionsWithSheets(DefaultSections(), 3));
    ExpectStreamingAtTheOriginToStop("STREAMT\\.BUN\" from the disc: section A4 fails its read or its chunk checks");
}

TEST_F(TrackStreamerTest, CompletionCallbackIsHandedToTheResourceLoaderWhenLoadingFinishes)
{
    LoadRegion(DefaultSections());
    // A lambda that becomes a plain function pointer cannot capture, so the result goes through a
    // static. It is reset on the next line because a static keeps its value if the test is
    // repeated in one process.
    static int called;
    called = 0;
    TheTrackStreamer.pCallback = [](void *param) { called = *static_cast<int *>(param); };
    static int value = 42;
    TheTrackStreamer.CallbackParam = &value;
    const bVector3 p = At(0, 0);
    TheTrackStreamer.SetStreamingPosition(0, &p);
    ASSERT_TRUE(LoadUntilComplete());
    // The pointer is cleared when the callback is handed over, so one load reports its completion
    // once.
    EXPECT_EQ(TheTrackStreamer.pCallback, nullptr);
    // LoadUntilComplete returns without servicing the resource loader in its last frame, so the
    // callback runs here.
    ServiceResourceLoading();
    EXPECT_EQ(called, 42);
}

TEST_F(TrackStreamerTest, BlockingSetStreamLoadsAroundTheSimulationPositionBeforeItReturns)
{
    LoadRegion(DefaultSections());
    testsupport::SimHarness sim;
    ASSERT_TRUE(sim.IsLoaded());
    sim.Init();
    // The simulation's axes map to the renderer's as (z, -x, y): 2 becomes y = -2, 3 becomes the
    // elevation and 4 becomes x. The point falls inside A1.
    const UMath::Vector3 p = {2.0f, 3.0f, 4.0f}; // the renderer's (4, -2, 3)
    // The true argument makes the call wait for loading, so no frames are run here before the
    // results are checked.
    Sim::SetStream(p, true);
    const StreamingPositionEntry &entry = TheTrackStreamer.StreamingPositionEntries[0];
    EXPECT_TRUE(entry.PositionSet);
    EXPECT_FLOAT_EQ(entry.Position.x, 4.0f);
    EXPECT_FLOAT_EQ(entry.Position.y, -2.0f);
    EXPECT_FLOAT_EQ(entry.Elevation, 3.0f);
    EXPECT_EQ(entry.CurrentZone, A1);
    // Loaded before the call returned; setting the position again starts a refresh of the zone.
    EXPECT_EQ(Section(A1)->Status, ACTIVATED);
    EXPECT_EQ(Section(A4)->Status, ACTIVATED);
    EXPECT_EQ(TheTrackStreamer.LoadingPhase, TrackStreamer::ALLOCATING_TEXTURE_SECTIONS);
}

// --- The loading bar ---

TEST_F(TrackStreamerTest, LoadingBarShowsOnlyWhenAFollowedCarNearsAMissingSection)
{
    LoadRegion(DefaultSections());
    const bVector3 p = At(0, 0);
    TheTrackStreamer.SetStreamingPosition(0, &p);
    ASSERT_TRUE(LoadUntilComplete());
    // Jump into A2 (50 from A1: a far load) and drive on while its sections load.
    const bVector3 nearA3 = At(75, 0), v = At(50, 0), d = At(1, 0);
    TheTrackStreamer.SetStreamingPosition(0, &nearA3);
    // Runs the zone switch alone. No read is serviced, so A2 and A3 stay missing while the bar is
    // checked.
    TheTrackStreamer.ServiceGameState();
    ASSERT_TRUE(TheTrackStreamer.IsLoadingInProgress());
    TheTrackStreamer.PredictStreamingPosition(0, &nearA3, &v, &d, true);
    EXPECT_FALSE(TheTrackStreamer.CheckLoadingBar()) << "far load";
    // Clears the far-load flag by hand, so that the next checks depend on the car's distance and
    // motion alone. The car is already inside A2, whose data has yet to arrive.
    TheTrackStreamer.CurrentZoneFarLoad = false;
    EXPECT_TRUE(TheTrackStreamer.CheckLoadingBar());
    TheTrackStreamer.PredictStreamingPosition(0, &nearA3, &v, &d, false);
    EXPECT_FALSE(TheTrackStreamer.CheckLoadingBar()) << "not following a car";
    const bVector3 fast = At(180, 0);
    TheTrackStreamer.PredictStreamingPosition(0, &nearA3, &fast, &d, true);
    EXPECT_FALSE(TheTrackStreamer.CheckLoadingBar()) << "above 178.8109";
    ASSERT_TRUE(LoadUntilComplete());
    TheTrackStreamer.PredictStreamingPosition(0, &nearA3, &v, &d, true);
    EXPECT_FALSE(TheTrackStreamer.CheckLoadingBar()) << "nothing loading";
}

// Seven away at 12 units/s, d1 is 7 - 0.12 = 6.88 and the estimate is 7 - 0.12 x 20 = 4.6, so the
// bar shows. At 8 units/s it is 7 - 0.08 x 20 = 5.4 and it does not. The limit itself is excluded:
// standing exactly 5 away shows nothing.
TEST_F(TrackStreamerTest, LoadingBarLooksAFifthOfASecondAheadForLessThanFiveUnits)
{
    // estimate = d0 - (d0 - d1) x 100 x 0.2, d1 taken 0.01 s ahead, against A3's boundary at x = 95.
    struct BarCase
    {
        const char *label;
        int section;
        float x, speed;
        bool shown;
    };
    const BarCase cases[] = {
        {"standing 7 away", A3, 88, 0, false},
        {"standing 5 away", A3, 90, 0, false},
        {"standing 4.9 away", A3, 90.1f, 0, true},
        {"7 away at 8/s: 5.4 ahead", A3, 88, 8, false},
        {"7 away at 12/s: 4.6 ahead", A3, 88, 12, true},
        {"n = 19, the last low-detail number", A1 + 18, 92, 0, true},
        {"n = 20 is no scenery section", A1 + 19, 92, 0, false},
        {"n = 0 is no scenery section", A1 - 1, 92, 0, false},
    };
    std::vector<TrackSectionSpec> sections = DefaultSections();
    // These are 119, 120 and 100, so n, the part after the letter, is 19, 20 and 0. They need
    // entries in the table for FindSection to return them.
    for (int number : {A1 + 18, A1 + 19, A1 - 1})
        sections.push_back(TrackSectionSpec{number});
    LoadRegion(sections);
    for (const BarCase &c : cases)
    {
        SCOPED_TRACE(c.label);
        TrackStreamingSection *section = Section(c.section);
        ASSERT_NE(section, nullptr);
        // The added sections have no boundary of their own, so each case borrows A3's. The
        // distances then agree and only the section number can change the result.
        section->pBoundary = TheVisibleSectionManager.FindBoundary(A3);
        TheTrackStreamer.CurrentStreamingSections[0] = section;
        // A single needed section that has not been read keeps loading in progress and leaves the
        // bar nothing else to react to.
        TheTrackStreamer.NumCurrentStreamingSections = 1;
        TheTrackStreamer.CurrentZoneFarLoad = false;
        ASSERT_TRUE(TheTrackStreamer.IsLoadingInProgress());
        const bVector3 p = At(c.x, 0), v = At(c.speed, 0), d = At(1, 0);
        TheTrackStreamer.PredictStreamingPosition(0, &p, &v, &d, true);
        EXPECT_EQ(TheTrackStreamer.CheckLoadingBar(), c.shown);
    }
    TheTrackStreamer.NumCurrentStreamingSections = 0;
}

// The first three sections count: 10 KB gives 0.154, 100 KB gives 0.19 x 0.4 = 0.076 and 50 KB
// gives 0.17 x 0.2 = 0.034, in all 0.264 s. The others are left out because they are already read
// or because no position needs them.
TEST_F(TrackStreamerTest, BacklogCountsTheNeededUnreadSectionsByTheirKilobytes)
{
    LoadRegion(DefaultSections());
    struct BacklogCase
    {
        int number, size, status, visible, baseLoadingPriority;
    };
    // (size / 1024, truncated) x 0.0004 + 0.15 s, x 0.4 for base priority 1, x 0.2 for 2.
    const BacklogCase cases[] = {
        {A1, 10 * 1024 + 1023, UNLOADED, 1, 0}, // 0.154
        {A2, 100 * 1024, ALLOCATED, 1, 1},      // 0.19 x 0.4
        {A3, 50 * 1024, LOADING, 2, 2},         // 0.17 x 0.2
        {A4, 100 * 1024, LOADED, 1, 0},
        {A5, 100 * 1024, UNLOADED, 0, 0},
        {X01, 100 * 1024, ACTIVATED, 1, 0},
    };
    TheTrackStreamer.NumCurrentStreamingSections = 0;
    for (const BacklogCase &c : cases)
    {
        TrackStreamingSection *section = Section(c.number);
        section->Size = c.size;
        section->Status = c.status;
        section->CurrentlyVisible = static_cast<signed char>(c.visible);
        section->BaseLoadingPriority = c.baseLoadingPriority;
        TheTrackStreamer.CurrentStreamingSections[TheTrackStreamer.NumCurrentStreamingSections++] = section;
    }
    TheTrackStreamer.CalculateLoadingBacklog();
    EXPECT_NEAR(TheTrackStreamer.GetLoadingBacklog(), 0.154 + 0.19 * 0.4 + 0.17 * 0.2, 1e-5);
    // The statuses were set without any memory or read behind them. They go back to UNLOADED so
    // that tear-down does not try to unload data that was never there.
    for (const BacklogCase &c : cases)
    {
        Section(c.number)->Status = UNLOADED;
        Section(c.number)->CurrentlyVisible = 0;
    }
    TheTrackStreamer.NumCurrentStreamingSections = 0;
}

// --- Chunk data ---

struct BadChunkCase
{
    const char *label;
    // Damages a freshly written copy of the chunks. The two offsets are where the bundle data and
    // the section table begin within it. It is a plain function pointer, so the lambdas cannot
    // capture.
    void (*spoil)(std::vector<uint8_t> &chunks, size_t bundleData, size_t tableData);
};

// Walks the top-level chunks and returns the offset of the data behind the matching header. Data
// cannot start before byte 8, so 0 is free to mean that the id was not found.
size_t FindChunkData(const std::vector<uint8_t> &bytes, uint32_t id)
{
    for (size_t at = 0; at + 8 <= bytes.size();)
    {
        uint32_t chunkId, size;
        // Copied out rather than read through a pointer, because the byte buffer promises no
        // alignment for a 32-bit value.
        memcpy(&chunkId, &bytes[at], 4);
        memcpy(&size, &bytes[at + 4], 4);
        if (chunkId == id)
            return at + 8;
        // The size leaves out the 8-byte header: a chunk at 0 with 24 bytes of data is followed by
        // one at 32.
        at += 8 + size;
    }
    return 0;
}

// The first bundle's FileSize (little-endian, 4 bytes in) grown by bytes.
void AddToBundleFileSize(std::vector<uint8_t> &c, size_t bundle, uint32_t bytes)
{
    uint32_t size = 0;
    for (int i = 0; i < 4; ++i)
        size |= uint32_t(c[bundle + 4 + i]) << (8 * i);
    // Adds to the whole number rather than to one byte, so that a carry reaches the higher bytes.
    size += bytes;
    for (int i = 0; i < 4; ++i)
        c[bundle + 4 + i] = static_cast<uint8_t>(size >> (8 * i));
}

// The first bundle's FileSize moved to its last member's block end (blocks of 128 bytes), plus extra.
void BundleFileSizeToBlockEnd(std::vector<uint8_t> &c, size_t bundle, uint32_t extra)
{
    uint32_t size = 0;
    for (int i = 0; i < 4; ++i)
        size |= uint32_t(c[bundle + 4 + i]) << (8 * i);
    // Rounds up to the next multiple of 128. For 300 that is 427 / 128 = 3 blocks, or 384, so 84
    // bytes are added; a size that is already a multiple gains only the extra.
    AddToBundleFileSize(c, bundle, (size + 127) / 128 * 128 - size + extra);
}

// Each case breaks one rule in data that is otherwise good, and the undamaged set loaded at the
// end shows that the refusals come from the damage and not from the writer.
TEST_F(TrackStreamerTest, BadTablesAndBundlesAreRefused)
{
    const BadChunkCase cases[] = {
        {"member count past the chunk", [](std::vector<uint8_t> &c, size_t b, size_t) { c[b + 19] = 5; }},
        {"member count above 32", [](std::vector<uint8_t> &c, size_t b, size_t) { c[b + 19] = 33; }},
        {"member without a section", [](std::vector<uint8_t> &c, size_t b, size_t) { c[b + 20] = 0x63; }},
        {"one section twice",
         [](std::vector<uint8_t> &c, size_t b, size_t)
         {
             // Members are 8 bytes each from byte 20, with the section number first and the file
             // offset two bytes after it. The two changes turn the second member from A5 into
             // another A4 at offset 0.
             c[b + 28] = c[b + 20];
             c[b + 30] = 0;
         }},
        {"member outside the bundle",
         [](std::vector<uint8_t> &c, size_t b, size_t)
         {
             // Sets the low two bytes of FileSize to 0x0010, which is 16, too little to hold the
             // members.
             c[b + 4] = 0x10;
             c[b + 5] = 0;
         }},
        // Both still inside FileSize: the read would write the gap or the tail into the pool.
        {"gap between members",
         [](std::vector<uint8_t> &c, size_t b, size_t)
         {
             AddToBundleFileSize(c, b, 256);
             // Moves the second member one offset unit further on, leaving a hole behind the
             // first. FileSize has grown as well, so the hole is the fault on trial and not a
             // member running past the end.
             c[b + 30] = static_cast<uint8_t>(c[b + 30] + 1);
         }},
        {"bytes past the last member",
         [](std::vector<uint8_t> &c, size_t b, size_t) { AddToBundleFileSize(c, b, 256); }},
        {"one byte past the last member's block",
         [](std::vector<uint8_t> &c, size_t b, size_t) { BundleFileSizeToBlockEnd(c, b, 1); }},
        {"section in an unknown file", [](std::vector<uint8_t> &c, size_t, size_t t) { c[t + 16] = 7; }},
        {"compressed size above the size", [](std::vector<uint8_t> &c, size_t, size_t t) { c[t + 31] = 0x7F; }},
    };
    for (const BadChunkCase &c : cases)
    {
        SCOPED_TRACE(c.label);
        // Written anew for each case, because the one before has damaged its copy.
        testsupport::TrackStreamFiles f = testsupport::WriteTrackStream(DefaultSections(), {{{A4, A5}}});
        const size_t bundle = FindChunkData(f.trackChunks, BCHUNK_TRACK_STREAMING_DISC_BUNDLES);
        const size_t table = FindChunkData(f.trackChunks, BCHUNK_TRACK_STREAMING_SECTIONS);
        ASSERT_NE(bundle, 0u);
        c.spoil(f.trackChunks, bundle, table);
        LoadTrackChunks(f.trackChunks);
        // The last two cases damage the section table instead of the bundle. They are seen here as
        // well because a bundle's members must find their sections in that table.
        EXPECT_EQ(TheTrackStreamer.pDiscBundleSections, nullptr);
        // LoadTrackChunks overwrites the buffer, so the chunks are unloaded before the next case.
        // Clearing the vector keeps TearDown from unloading them again.
        UnloadChunks(reinterpret_cast<bChunk *>(trackChunks.data()), static_cast<int>(trackChunks.size()), "track");
        trackChunks.clear();
    }
    {
        // The read may fill the last member's block to its end.
        testsupport::TrackStreamFiles full = testsupport::WriteTrackStream(DefaultSections(), {{{A4, A5}}});
        // The accepted side of the limit: exactly the block's end loads, while one byte more is
        // among the refused cases above.
        BundleFileSizeToBlockEnd(full.trackChunks, FindChunkData(full.trackChunks, BCHUNK_TRACK_STREAMING_DISC_BUNDLES),
                                 0);
        LoadTrackChunks(full.trackChunks);
        EXPECT_NE(TheTrackStreamer.pDiscBundleSections, nullptr);
        UnloadChunks(reinterpret_cast<bChunk *>(trackChunks.data()), static_cast<int>(trackChunks.size()), "track");
        trackChunks.clear();
    }
    testsupport::TrackStreamFiles good = testsupport::WriteTrackStream(DefaultSections(), {{{A4, A5}}});
    LoadTrackChunks(good.trackChunks);
    ASSERT_NE(TheTrackStreamer.pDiscBundleSections, nullptr);
    // Loading turns the section numbers stored in the bundle into pointers to the table's own
    // entries.
    EXPECT_EQ(TheTrackStreamer.pDiscBundleSections->Members[1].pSection.Get(), TheTrackStreamer.FindSection(A5));
    EXPECT_EQ(TheTrackStreamer.NumTrackStreamingSections, 10);
    ASSERT_NE(TheTrackStreamer.pInfo, nullptr);
    EXPECT_EQ(TheTrackStreamer.pInfo->FileSize[TRACK_STREAMING_FILE_REGION], static_cast<int>(good.streamFile.size()));
}

// A table whose last record is cut short is refused whole; a table that loads names no stream
// file until its region's InitRegion, so no zone switches (and no section is read) before it.
TEST_F(TrackStreamerTest, CutShortTableIsRefusedAndNoZoneSwitchesBeforeInitRegion)
{
    testsupport::TrackStreamFiles f = testsupport::WriteTrackStream(DefaultSections());
    const size_t table = FindChunkData(f.trackChunks, BCHUNK_TRACK_STREAMING_SECTIONS);
    uint32_t size;
    // The size is the second half of the chunk header, so it sits in the 4 bytes before the data.
    memcpy(&size, &f.trackChunks[table - 4], 4);
    testsupport::ChunkWriter cut;
    // The chunk's own size is shortened along with its data, so the chunk is well formed and only
    // the last record falls 4 bytes short.
    cut.Align(16).Data(BCHUNK_TRACK_STREAMING_SECTIONS, &f.trackChunks[table], size - 4);
    LoadTrackChunks(cut.Bytes());
    // None of the sections is kept, not even the nine whose records are complete.
    EXPECT_EQ(TheTrackStreamer.NumTrackStreamingSections, 0);
    UnloadChunks(reinterpret_cast<bChunk *>(trackChunks.data()), static_cast<int>(trackChunks.size()), "track");
    trackChunks.clear();

    TheTrackStreamer.InitRegion(kStreamFile, false); // the previous region's file
    mem.Put(kStreamFile, f.streamFile);
    // Loading a new table takes away the file named just before, so the streamer holds sections
    // but has no file to read them from.
    LoadTrackChunks(f.trackChunks);
    EXPECT_EQ(TheTrackStreamer.NumTrackStreamingSections, 10);
    const bVector3 start = At(0, 0);
    TheTrackStreamer.SetStreamingPosition(0, &start);
    TheTrackStreamer.ServiceGameState();
    TheTrackStreamer.ServiceNonGameState();
    // A position inside A1 is set, yet nothing is listed as needed and the phase stays idle, which
    // shows that the switch itself was held back.
    EXPECT_EQ(TheTrackStreamer.NumCurrentStreamingSections, 0);
    EXPECT_EQ(TheTrackStreamer.LoadingPhase, TrackStreamer::LOADING_IDLE);
    TheTrackStreamer.InitRegion(kStreamFile, false);
    TheTrackStreamer.SetStreamingPosition(0, &start);
    ASSERT_TRUE(LoadUntilComplete());
    EXPECT_STREQ(TheTrackStreamer.GetCurrentZoneName(), "A1");
}

// Sections whose sizes together pass what an int holds are refused whole: the streamer adds
// their sizes up in ints.
TEST_F(TrackStreamerTest, TableWhoseSizesAddPastTwoGigabytesIsRefused)
{
    testsupport::TrackStreamFiles f = testsupport::WriteTrackStream(DefaultSections());
    const size_t table = FindChunkData(f.trackChunks, BCHUNK_TRACK_STREAMING_SECTIONS);
    // 0x40000000 is 1073741824, which fits in an int by itself. Twice that is 2147483648, one more
    // than INT32_MAX, so it is the sum that gets the table refused and not either size.
    const int32_t huge = 0x40000000; // two of them pass INT32_MAX
    for (size_t record = 0; record < 2; ++record)
        memcpy(&f.trackChunks[table + record * sizeof(TrackStreamingSection) + offsetof(TrackStreamingSection, Size)],
               &huge, 4);
    LoadTrackChunks(f.trackChunks);
    EXPECT_EQ(TheTrackStreamer.NumTrackStreamingSections, 0);
}

TEST_F(TrackStreamerTest, CombinedSectionNumberFallsBackToTheLowDetailVariant)
{
    std::vector<TrackSectionSpec> sections = DefaultSections();
    sections.push_back(TrackSectionSpec{A1 + 15});
    sections.push_back(TrackSectionSpec{A2 + 10});
    // The low-detail variant of a section has a number 10 higher. 120 is added so that 110 would
    // have something to fall back to if numbers from n = 10 up were not left alone.
    sections.push_back(TrackSectionSpec{A1 + 19});
    LoadRegion(sections);
    EXPECT_EQ(TheTrackStreamer.GetCombinedSectionNumber(A1), A1);
    EXPECT_EQ(TheTrackStreamer.GetCombinedSectionNumber(107), 107) << "neither exists";
    EXPECT_EQ(TheTrackStreamer.GetCombinedSectionNumber(X00), X00);
    EXPECT_EQ(TheTrackStreamer.GetCombinedSectionNumber(A1 + 9), A1 + 9) << "n = 10 is itself a low-detail number";
    // Entry 1 is A2, as DefaultSections orders them. With its number changed the lookup for 102
    // fails, and 112, added above, is returned instead.
    TheTrackStreamer.pTrackStreamingSections[1].SectionNumber = 999; // A2 gone
    EXPECT_EQ(TheTrackStreamer.GetCombinedSectionNumber(A2), A2 + 10);
    // Puts the number back so that the table is as it was loaded when tear-down goes through it.
    TheTrackStreamer.pTrackStreamingSections[1].SectionNumber = A2;
}
} // namespace
