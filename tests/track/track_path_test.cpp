/*
 * Builds chunk images in memory with the track writers, runs the chunk loaders over them and
 * queries the results through global tables: path zones and barriers, position markers, track
 * records and oriented boxes. A Loaded object holds each image; its constructor loads and its
 * destructor unloads, so a test's scope decides how long the records exist. Because the tables are
 * shared by the whole program, a test starts clean only if the one before it has unloaded. The
 * zone tests also read the lookup cache's counters, to see which path a search took as well as
 * what it found.
 */
#include "track/track_path.h"

#include "base/chunk.h"
#include "base/string_hash.h"
#include "data/resource_file.h"
#include "support/track_writer.h"
#include "track/track_info.h"
#include "track/track_marker.h"
#include "track/track_obb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace track_path_test
{
using namespace testsupport;

// Keeps one chunk image loaded for the length of a scope. Make it a named local: a temporary would
// unload again at the end of its own statement. Several in one scope unload in reverse order of
// declaration.
class Loaded
{
  public:
    // The bytes are moved into the member before loading, so the loaders see the address of the
    // buffer that the destructor later unloads. The vector must not grow in between, as that would
    // move the image.
    explicit Loaded(std::vector<uint8_t> bytes) : mBytes(std::move(bytes))
    {
        LoadChunks(Chunk(), static_cast<int>(mBytes.size()), "test");
    }
    ~Loaded() { UnloadChunks(Chunk(), static_cast<int>(mBytes.size()), "test"); }
    bChunk *Chunk() { return reinterpret_cast<bChunk *>(mBytes.data()); }

  private:
    std::vector<uint8_t> mBytes;
};

// The corners run (x0, y0), (x1, y0), (x1, y1), (x0, y1), and the fourth side closes from the last
// back to the first. The segment tests rely on this order when they compare which end comes back
// first.
std::vector<bVector2> Square(float x0, float y0, float x1, float y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// The data value ends up in the zone's Data[0], where the tests read it to tell zones of the same
// shape or type apart.
ZoneSpec Zone(int type, float x0, float y0, float x1, float y1, int data = 0)
{
    return {type, Square(x0, y0, x1, y1), {data}};
}

// Takes the point by reference so that a test can write it as a braced pair. A null after starts
// the search; passing the zone last found goes on behind it.
TrackPathZone *Find(const bVector2 &p, eTrackPathZoneType type, TrackPathZone *after = nullptr)
{
    return TheTrackPathManager.FindZone(&p, type, after);
}

TEST(TrackPathZones, LoadGroupsZonesByType)
{
    Loaded path(
        WriteTrackPath({Zone(TRACK_PATH_ZONE_RESET, 0, 0, 10, 10, 1), Zone(TRACK_PATH_ZONE_RESET, 20, 0, 30, 10, 2),
                        Zone(TRACK_PATH_ZONE_TUNNEL, 0, 0, 50, 50, 3)}));
    TrackPathManager &m = TheTrackPathManager;
    EXPECT_EQ(m.NumZones, 3);
    EXPECT_EQ(m.ZoneInfoTable[TRACK_PATH_ZONE_RESET].NumZones, 2);
    EXPECT_EQ(m.ZoneInfoTable[TRACK_PATH_ZONE_TUNNEL].NumZones, 1);
    EXPECT_EQ(m.ZoneInfoTable[TRACK_PATH_ZONE_GARAGE].NumZones, 0);
    // Without a point: every zone of the type in turn.
    TrackPathZone *z = m.FindZone(nullptr, TRACK_PATH_ZONE_RESET, nullptr);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->Data[0], 1);
    z = m.FindZone(nullptr, TRACK_PATH_ZONE_RESET, z);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->Data[0], 2);
    EXPECT_EQ(m.FindZone(nullptr, TRACK_PATH_ZONE_RESET, z), nullptr) << "the tunnel is another type";
    // The point (25, 5) lies in the second reset zone, x 20 to 30, and in the tunnel, x 0 to 50,
    // so the type alone decides the answer.
    EXPECT_EQ(Find({25, 5}, TRACK_PATH_ZONE_RESET)->Data[0], 2);
    EXPECT_EQ(Find({25, 5}, TRACK_PATH_ZONE_TUNNEL)->Data[0], 3);
    // x = 15 falls in the gap between the reset zones, which end at 10 and begin at 20. The tunnel
    // does cover it but must not be returned.
    EXPECT_EQ(Find({15, 5}, TRACK_PATH_ZONE_RESET), nullptr);
    EXPECT_EQ(Find({5, 5}, TRACK_PATH_ZONE_GARAGE), nullptr);

    // A value other than zero is planted first, since a fresh zone could already hold the 0 that
    // is expected after the reset.
    m.ZoneInfoTable[TRACK_PATH_ZONE_RESET].pFirstZone->VisitInfo = 9;
    m.ResetZoneVisitInfos();
    EXPECT_EQ(m.ZoneInfoTable[TRACK_PATH_ZONE_RESET].pFirstZone->VisitInfo, 0);
}

// Walks two zones that share the square from (5, 5) to (10, 10), feeding each result back in as
// the place to go on from.
TEST(TrackPathZones, OverlappingZonesComeInOrderThenNull)
{
    Loaded path(
        WriteTrackPath({Zone(TRACK_PATH_ZONE_HIDDEN, 0, 0, 10, 10, 1), Zone(TRACK_PATH_ZONE_HIDDEN, 5, 5, 15, 15, 2)}));
    const bVector2 p(7, 7);
    TrackPathZone *first = Find(p, TRACK_PATH_ZONE_HIDDEN);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Data[0], 1);
    TrackPathZone *second = Find(p, TRACK_PATH_ZONE_HIDDEN, first);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Data[0], 2);
    EXPECT_EQ(Find(p, TRACK_PATH_ZONE_HIDDEN, second), nullptr);
    const TrackPathManager::ZoneInfo &info = TheTrackPathManager.ZoneInfoTable[TRACK_PATH_ZONE_HIDDEN];
    // Three lookups were made at the same point: the first builds the cache, and the other two,
    // including the one that returns null, are answered from it.
    EXPECT_EQ(info.NumCacheRebuilds, 1);
    EXPECT_EQ(info.NumCacheHits, 2);
    EXPECT_EQ(info.NumCachedZones, 2);
}

// n small traffic-pattern zones side by side within one 128-unit box, zone i holding i.
std::vector<ZoneSpec> SideBySide(int n)
{
    // Zone i covers x from 5i to 5i + 4, so ten of them end at 49. The box around (47, 2) reaches
    // 64 to each side, from -17 to 111, and takes in the whole row.
    std::vector<ZoneSpec> zones;
    for (int i = 0; i < n; ++i)
        zones.push_back(Zone(TRACK_PATH_ZONE_TRAFFIC_PATTERN, i * 5.0f, 0, i * 5.0f + 4, 4, i));
    return zones;
}

TEST(TrackPathZones, MoreThanEightNearbyZonesFallBackToTheWalk)
{
    // The point lies in the tenth.
    Loaded path(WriteTrackPath(SideBySide(10)));
    // x = 47 lies in zone 9, which covers 45 to 49. Being the last of the row, it would be missed
    // by a search that gave up after eight zones.
    TrackPathZone *z = Find({47, 2}, TRACK_PATH_ZONE_TRAFFIC_PATTERN);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->Data[0], 9);
    // The figure is the number of zones found near the point, 10, and is not cut off at the eight
    // that the cache can serve.
    EXPECT_EQ(TheTrackPathManager.MostCachedZones, 10);
    EXPECT_GE(TheTrackPathManager.ZoneInfoTable[TRACK_PATH_ZONE_TRAFFIC_PATTERN].NumUncachedSearches, 1);
}

TEST(TrackPathZones, EightNearbyZonesAreSearchedInTheCache)
{
    Loaded path(WriteTrackPath(SideBySide(8)));
    // x = 37 lies in zone 7, which covers 35 to 39: the eighth and last one that still fits.
    TrackPathZone *z = Find({37, 2}, TRACK_PATH_ZONE_TRAFFIC_PATTERN);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->Data[0], 7);
    // The test above counts uncached searches for this same type, so the zero also depends on the
    // counters starting afresh with a new load.
    EXPECT_EQ(TheTrackPathManager.ZoneInfoTable[TRACK_PATH_ZONE_TRAFFIC_PATTERN].NumUncachedSearches, 0);
}

TEST(TrackPathZones, AZoneTouchingTheCacheBoxIsCached)
{
    // The box around the first point ends at x = 64, where the zone begins.
    Loaded path(WriteTrackPath({Zone(TRACK_PATH_ZONE_JUMP_CAM, 64, 0, 74, 10, 1)}));
    EXPECT_EQ(Find({0, 5}, TRACK_PATH_ZONE_JUMP_CAM), nullptr);
    // The point sits on the edge of the cache box and on the zone's own left side. Both edges
    // count as inside, otherwise this lookup would give null.
    TrackPathZone *z = Find({64, 5}, TRACK_PATH_ZONE_JUMP_CAM);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->Data[0], 1);
}

TEST(TrackPathZones, ZoneOutsideTheCacheLeadsOnInFileOrder)
{
    // Zone 1 is cached at slot 0 near the origin; the cache then moves to the far zone 2, which
    // takes slot 0. Asking after zone 1 at the far point must give zone 2 (the next zone that
    // holds it), not read zone 1's old slot against the new cache.
    Loaded path(WriteTrackPath({Zone(TRACK_PATH_ZONE_NEIGHBOURHOOD, 0, 0, 10, 10, 1),
                                Zone(TRACK_PATH_ZONE_NEIGHBOURHOOD, 300, 300, 310, 310, 2)}));
    TrackPathZone *one = Find({5, 5}, TRACK_PATH_ZONE_NEIGHBOURHOOD);
    ASSERT_NE(one, nullptr);
    ASSERT_EQ(one->Data[0], 1);
    // This lookup is what moves the cache, as 305 is far beyond the 64 units it reaches around (5,
    // 5). It has to come between finding zone 1 and asking after it.
    ASSERT_NE(Find({305, 305}, TRACK_PATH_ZONE_NEIGHBOURHOOD), nullptr);
    TrackPathZone *next = Find({305, 305}, TRACK_PATH_ZONE_NEIGHBOURHOOD, one);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->Data[0], 2);
}

TEST(TrackPathZones, SegmentNextToAPointFarFromEverySideOrAsNearToTwo)
{
    // Each case gives a polygon, a point, the expected distance and the two ends of the expected
    // side in the polygon's own order. In the big square the point is 300 from the bottom, 500
    // from the left and right and 700 from the top.
    const struct
    {
        const char *name;
        std::vector<bVector2> points;
        bVector2 p;
        float distance;
        bVector2 a, b;
    } cases[] = {
        {"deep in a big zone", Square(0, 0, 1000, 1000), {500, 300}, 300.0f, {0, 0}, {1000, 0}},
        // Outside the L, in its notch: the notch's floor and wall are both 3 away, and a step
        // across either lands in the zone; the floor comes first.
        {"in an L's notch", {{0, 0}, {10, 0}, {10, 2}, {2, 2}, {2, 10}, {0, 10}}, {5, 5}, 3.0f, {10, 2}, {2, 2}},
    };
    for (const auto &c : cases)
    {
        Loaded path(WriteTrackPath({ZoneSpec{TRACK_PATH_ZONE_GARAGE, c.points}}));
        const TrackPathZone *zone = TheTrackPathManager.ZoneInfoTable[TRACK_PATH_ZONE_GARAGE].pFirstZone;
        bVector2 a, b;
        bVector2 p = c.p;
        EXPECT_FLOAT_EQ(zone->GetSegmentNextTo(&p, &a, &b), c.distance) << c.name;
        // The ends are compared exactly because they are the polygon's own corners, while the
        // distance is a computed value and gets a float tolerance.
        EXPECT_EQ(a.x, c.a.x) << c.name;
        EXPECT_EQ(a.y, c.a.y) << c.name;
        EXPECT_EQ(b.x, c.b.x) << c.name;
        EXPECT_EQ(b.y, c.b.y) << c.name;
    }
}

TEST(TrackPathZones, SegmentNextToAPointIsTheNearestSide)
{
    Loaded path(WriteTrackPath({Zone(TRACK_PATH_ZONE_GARAGE, 0, 0, 10, 10)}));
    const TrackPathZone *zone = TheTrackPathManager.ZoneInfoTable[TRACK_PATH_ZONE_GARAGE].pFirstZone;
    bVector2 a(-1, -1), b(-1, -1);
    // (2, 5) is 2 from the left side, 5 from the bottom and top and 8 from the right. The left
    // side is the one that closes the polygon, so it comes back as (0, 10) to (0, 0).
    bVector2 p(2, 5);
    EXPECT_FLOAT_EQ(zone->GetSegmentNextTo(&p, &a, &b), 2.0f);
    EXPECT_EQ(a.x, 0.0f);
    EXPECT_EQ(a.y, 10.0f);
    EXPECT_EQ(b.x, 0.0f);
    EXPECT_EQ(b.y, 0.0f);
    p = bVector2(5, 9);
    EXPECT_FLOAT_EQ(zone->GetSegmentNextTo(&p, &a, &b), 1.0f);
    EXPECT_EQ(a.y, 10.0f);
    EXPECT_EQ(b.y, 10.0f);
    // Just outside a side: the step across it lands inside.
    p = bVector2(-1, 5);
    EXPECT_FLOAT_EQ(zone->GetSegmentNextTo(&p, &a, &b), 1.0f);
    EXPECT_EQ(a.x, 0.0f);
    EXPECT_EQ(b.x, 0.0f);
    // Outside, off a corner: no step across any side lands inside.
    a = b = bVector2(-1, -1);
    p = bVector2(50, 50);
    // A result of -1 means that no side was found, and the two end points are then left as the
    // caller set them, which the checks on a and b below confirm.
    EXPECT_EQ(zone->GetSegmentNextTo(&p, &a, &b), -1.0f);
    EXPECT_EQ(a.x, -1.0f);
    EXPECT_EQ(b.x, -1.0f);
}

// One way to spoil a zone: two bytes at a given offset are overwritten after the writer has
// produced a good image.
struct BadZoneCase
{
    const char *name;
    int byteOffset; // into the first zone
    int value;      // written as a little-endian short
};

class TrackPathZoneRefusalTest : public ::testing::TestWithParam<BadZoneCase>
{
};

// Just the first of two zones is spoiled. The second is valid, yet it must not be kept either: the
// chunk is taken whole or not at all.
TEST_P(TrackPathZoneRefusalTest, BadZoneKeepsNoneOfTheChunk)
{
    std::vector<uint8_t> bytes =
        WriteTrackPath({Zone(TRACK_PATH_ZONE_RESET, 0, 0, 10, 10), Zone(TRACK_PATH_ZONE_RESET, 0, 0, 5, 5)});
    // Container header, then the zones chunk's header.
    uint8_t *zone = bytes.data() + 16;
    // The low byte goes first: 400, which is 0x190, is written as 0x90 and then 0x01. 0xFFFF
    // becomes two 0xFF bytes, which read as -1 in a signed short.
    zone[GetParam().byteOffset] = static_cast<uint8_t>(GetParam().value);
    zone[GetParam().byteOffset + 1] = static_cast<uint8_t>(GetParam().value >> 8);
    Loaded path(std::move(bytes));
    // The refused image is still unloaded when path goes out of scope, so the unloader has to cope
    // with a chunk that left nothing behind.
    EXPECT_EQ(TheTrackPathManager.NumZones, 0);
    EXPECT_EQ(TheTrackPathManager.pZones, nullptr);
    EXPECT_EQ(Find({1, 1}, TRACK_PATH_ZONE_RESET), nullptr);
}

// A size of 60 ends before the size field itself at offset 66, and 102 is not a multiple of 4. The
// case's name becomes part of the test's name, so it may hold letters, digits and underscores but
// no spaces.
INSTANTIATE_TEST_SUITE_P(
    Corrupt, TrackPathZoneRefusalTest,
    ::testing::Values(BadZoneCase{"type_15", 0, 15}, BadZoneCase{"type_negative", 2, 0xFFFF},
                      BadZoneCase{"points_past_image", 64, 5}, BadZoneCase{"points_negative", 64, 0xFFFF},
                      BadZoneCase{"image_past_chunk", 66, 400}, BadZoneCase{"image_below_header", 66, 60},
                      BadZoneCase{"image_unaligned", 66, 102}),
    [](const ::testing::TestParamInfo<BadZoneCase> &info) { return std::string(info.param.name); });

TEST(TrackPathBarriers, GroupNamesSwitchTheirBarriers)
{
    const unsigned int race = bStringHash("BARRIERS_RACE1");
    Loaded barriers(WriteTrackPathBarriers(
        {{{0, 0}, {1, 0}, race}, {{0, 1}, {1, 1}, bStringHash("BARRIERS_RACE2")}, {{0, 2}, {1, 2}, race}}));
    TrackPathManager &m = TheTrackPathManager;
    ASSERT_EQ(m.GetNumBarriers(), 3);
    // The third record's second point has y = 2, unlike the other two barriers, so the check shows
    // that the records kept their order and spacing.
    EXPECT_EQ(m.GetBarrier(2)->Points[1].y, 2.0f);
    // The name is hashed and compared with each barrier's group. Barriers 0 and 2 share this
    // group, while barrier 1 belongs to another and has to stay off.
    m.EnableBarriers("BARRIERS_RACE1");
    EXPECT_EQ(m.GetBarrier(0)->Enabled, 1);
    EXPECT_EQ(m.GetBarrier(1)->Enabled, 0);
    EXPECT_EQ(m.GetBarrier(2)->Enabled, 1);
    EXPECT_EQ(m.GetBarrier(0)->PlayerBarrier, 0) << "no scenery group of that name";
    m.DisableAllBarriers();
    EXPECT_EQ(m.GetBarrier(0)->Enabled + m.GetBarrier(2)->Enabled, 0);
}

TEST(TrackPathBarriers, UnloadingThePathForgetsEverything)
{
    {
        Loaded path(WriteTrackPath({Zone(TRACK_PATH_ZONE_RESET, 0, 0, 10, 10)}));
        // Declared after path and therefore unloaded before it, so the zones' unload is the last
        // step before the checks below.
        Loaded barriers(WriteTrackPathBarriers({{{0, 0}, {1, 0}, 1}}));
        EXPECT_EQ(TheTrackPathManager.NumZones, 1);
        EXPECT_EQ(TheTrackPathManager.GetNumBarriers(), 1);
    }
    EXPECT_EQ(TheTrackPathManager.NumZones, 0);
    EXPECT_EQ(TheTrackPathManager.GetNumBarriers(), 0);
    EXPECT_EQ(TheTrackPathManager.MostCachedZones, 0);
}

TEST(DoLinesIntersect, CrossingTouchingParallelAndApart)
{
    struct Case
    {
        const char *name;
        bVector2 a1, a2, b1, b2;
        bool expected;
    };
    // Sharing a single point counts as an intersection, but lying along the same line does not,
    // even with a common stretch such as x 1 to 2. In the last case the lines meet at (2, 0), past
    // the first segment's end at x = 1.
    for (const Case &c : {Case{"crossing", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true},
                          Case{"touching ends", {0, 0}, {1, 1}, {1, 1}, {2, 0}, true},
                          Case{"start on the other's end", {0, 0}, {1, 1}, {-1, 1}, {0, 0}, true},
                          Case{"end on the other's middle", {0, 0}, {2, 0}, {1, 0}, {1, 5}, true},
                          Case{"parallel", {0, 0}, {2, 0}, {0, 1}, {2, 1}, false},
                          Case{"collinear overlapping", {0, 0}, {2, 0}, {1, 0}, {3, 0}, false},
                          Case{"apart", {0, 0}, {1, 1}, {3, 0}, {2, 1}, false},
                          Case{"lines cross beyond the segments", {0, 0}, {1, 0}, {2, -1}, {2, 1}, false}})
        EXPECT_EQ(DoLinesIntersect(c.a1, c.a2, c.b1, c.b2), c.expected) << c.name;
}

// Counts the callback's calls. The lambda captures nothing, so its count has to live outside the
// test function.
int gVisited = 0;

TEST(TrackPositionMarkers, ByTrackAndByLoadedTrack)
{
    const unsigned int grid = bStringHash("START_GRID");
    Loaded markers(
        WriteTrackPositionMarkers({{grid, 0, {1, 2, 3}, 16384, 7}, {bStringHash("CAMERA"), 3}, {grid, 3, {4, 5, 6}}}));
    // The count for track 3 leaves out the marker stored with track 0, whereas the lookups below
    // reach both markers for track 3. The count is therefore not the upper bound of the lookup's
    // index. Asking for track 0 counts markers of every track.
    EXPECT_EQ(GetNumTrackPositionMarkers(3, grid), 1);
    EXPECT_EQ(GetNumTrackPositionMarkers(0, grid), 2);
    const TrackPositionMarker *second = GetTrackPositionMarker(3, grid, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Position.x, 4.0f);
    EXPECT_EQ(GetTrackPositionMarker(3, grid, 2), nullptr);
    const TrackPositionMarker *first = GetTrackPositionMarker(5, grid, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Param, 7);
    EXPECT_EQ(first->Angle, 16384);
    EXPECT_EQ(first->Position.z, 3.0f);
    EXPECT_EQ(GetTrackPositionMarker(5, grid, 1), nullptr) << "track 5 sees only the every-track marker";
    EXPECT_EQ(GetTrackPositionMarker(grid, 1), nullptr) << "no track loaded: track 0";

    Loaded tracks(WriteTrackInfo({{3, "L2RA"}}));
    // The lookup without a track number takes it from this record, so the same call that gave null
    // above now finds the marker of track 3.
    TrackInfo::LoadedTrackInfo = TrackInfo::GetTrackInfo(3);
    EXPECT_EQ(GetTrackPositionMarker(grid, 1), second);
    TrackInfo::LoadedTrackInfo = nullptr;

    // The callback counts first and compares afterwards: the first call gives 1 < 2 and goes on,
    // the second gives 2 < 2 and stops, leaving the third marker unvisited.
    gVisited = 0;
    ForEachTrackPositionMarker(
        [](TrackPositionMarker *, unsigned int stopAfter) { return ++gVisited < static_cast<int>(stopAfter); }, 2);
    EXPECT_EQ(gVisited, 2) << "stops when the function returns false";
}

TEST(TrackPositionMarkers, UnloadUnlinksEveryMarker)
{
    {
        Loaded markers(WriteTrackPositionMarkers({{1}, {1}}));
        Loaded more(WriteTrackPositionMarkers({{1, 2}}));
        EXPECT_EQ(GetNumTrackPositionMarkers(0, 1), 3);
        // Calls the loader directly on an image that is already loaded. The count must stay at 3;
        // linking the marker a second time would make it 4.
        EXPECT_EQ(LoaderTrackPositionMarkers(more.Chunk()), 1);
        EXPECT_EQ(GetNumTrackPositionMarkers(0, 1), 3) << "loaded twice, listed once";
    }
    EXPECT_TRUE(TrackPositionMarkerList.IsEmpty());
    EXPECT_EQ(GetNumTrackPositionMarkers(0, 1), 0);
}

TEST(TrackInfoTable, FirstRecordOfANumberAndUnswappedFields)
{
    {
        Loaded tracks(
            WriteTrackInfo({{2000, "L2RA", "Rosewood", 0x01020304u, 95000.0f}, {1010, "L2RB"}, {2000, "XX"}}));
        // Number 2000 occurs twice in the table. The first record answers for it, so the region is
        // L2RA and not XX, although the count below includes all three records.
        TrackInfo *t = TrackInfo::GetTrackInfo(2000);
        ASSERT_NE(t, nullptr);
        EXPECT_STREQ(t->RegionName, "L2RA");
        EXPECT_STREQ(t->Name, "Rosewood");
        // The four bytes all differ, so a byte swap on loading would show as 0x04030201.
        EXPECT_EQ(t->TrackLength, 0x01020304u);
        EXPECT_EQ(t->TimeToBeatForwards_ms, 95000.0f);
        EXPECT_STREQ(TrackInfo::GetTrackInfo(1010)->RegionName, "L2RB");
        EXPECT_EQ(TrackInfo::GetTrackInfo(7), nullptr);
        EXPECT_EQ(TrackInfo::NumTrackInfo, 3);
        // Left set on purpose, so that unloading the table has a pointer into it to clear.
        TrackInfo::LoadedTrackInfo = t;
    }
    EXPECT_EQ(TrackInfo::GetTrackInfo(2000), nullptr);
    EXPECT_EQ(TrackInfo::LoadedTrackInfo, nullptr) << "the loaded record went with its table";
}

TEST(TrackOBBs, LoadedAndForgotten)
{
    {
        Loaded boxes(WriteTrackOBBs({{11, {1, 2, 3}, {4, 5, 6}}, {12, {7, 8, 9}, {1, 1, 1}}}));
        ASSERT_EQ(GetNumTrackOBBs(), 2);
        EXPECT_EQ(GetTrackOBB(0)->TypeNameHash, 11u);
        EXPECT_EQ(GetTrackOBB(0)->Dims.y, 5.0f);
        // The box's position is stored as the fourth row of its matrix, so the 9 given as the
        // third coordinate is read back from v3.z.
        EXPECT_EQ(GetTrackOBB(1)->Matrix.v3.z, 9.0f);
        EXPECT_EQ(GetTrackOBB(2), nullptr);
    }
    EXPECT_EQ(GetNumTrackOBBs(), 0);
}

} // namespace track_path_test
