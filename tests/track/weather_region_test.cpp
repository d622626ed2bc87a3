/*
 * Loads hand-built weather chunks through the track loader, then checks which region lists they
 * fill and what fog or bloom a view gets from them. The region lists, their counts and
 * FogControlOverRide are global, so a test must unload its chunk before it ends, which
 * LoadedWeather does by scope. The lists link the records inside the chunk itself, so its bytes
 * have to outlive the loading. Fog is read through RegionQuery from the camera's place; bloom goes
 * through GetClosestRegionInView, which also wants a mover on the view.
 */
#include "track/weather_region.h"

#include "base/chunk.h"
#include "camera/camera.h"
#include "camera/camera_mover.h"
#include "render/eview.h"
#include "support/view_fixture.h"
#include "support/weather_writer.h"
#include "track/track_chunk_loaders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
using namespace testsupport;

// Holds a weather chunk in 16-aligned game memory while loaded, and unloads it at the end.
class LoadedWeather
{
  public:
    explicit LoadedWeather(const std::vector<uint8_t> &chunk) : mBytes(new unsigned char[chunk.size()])
    {
        memcpy(mBytes.get(), chunk.data(), chunk.size());
        // Memory from new is not promised to be 16-aligned on every platform, and Region() and the
        // layout tests count on it, so the assumption is checked here.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(mBytes.get()) % 16, 0u);
        EXPECT_EQ(LoaderWeatherMan(Chunk()), 1);
    }
    // The body runs before mBytes is freed, so the records are unlinked while their memory still
    // exists.
    ~LoadedWeather() { EXPECT_EQ(UnloaderWeatherMan(Chunk()), 1); }
    bChunk *Chunk() { return reinterpret_cast<bChunk *>(mBytes.get()); }
    // Finds record i by the rule the loader is tested for: from the first 16-byte boundary of the
    // data, past the header. The index is not checked against the chunk's count.
    GenericRegion *Region(int i)
    {
        return reinterpret_cast<GenericRegion *>(Chunk()->GetAlignedData(16) + sizeof(WeatherManHeader)) + i;
    }

  private:
    std::unique_ptr<unsigned char[]> mBytes;
};

// Walks one global list from its head, so the result also shows the order of the regions, which
// the bloom test relies on.
std::vector<GenericRegion *> Listed(RegionType type)
{
    std::vector<GenericRegion *> out;
    const eList32 &list = RegionLists[type];
    if (list.IsEmpty())
        return out;
    for (eNode32 *n = list.GetHead(); !list.EndOfList(n); n = n->Next.Get())
        out.push_back(static_cast<GenericRegion *>(n));
    return out;
}

bool AllListsEmpty()
{
    for (int t = 0; t < NUM_REGION_TYPES; ++t)
        if (!Listed(static_cast<RegionType>(t)).empty())
            return false;
    return true;
}

// The distances are horizontal: full fog up to farStart, none from radius on. start is the value
// most tests tell two fogs apart by.
WeatherRegionDesc Fog(float x, float y, float farStart, float radius, float start = 100.0f)
{
    WeatherRegionDesc r;
    r.type = REGION_FOG;
    r.x = x;
    r.y = y;
    r.farFalloffStart = farStart;
    r.radius = radius;
    r.fogStart = start;
    return r;
}

// A mover without a view of its own, given the view's camera.
class EyeMover : public CameraMover
{
  public:
    explicit EyeMover(Camera *camera) : CameraMover(-1, CM_NONE_TYPE) { pCamera = camera; }
};

class WeatherRegions : public ViewTableTest
{
  protected:
    // The base fixture goes first, since the view it prepares is changed here. The eye starts at
    // the origin looking along +x, which the distances in the tests assume.
    void SetUp() override
    {
        ViewTableTest::SetUp();
        FogControlOverRide = 0;
        view = eGetView(EVIEW_PLAYER1);
        view->pCamera = &camera;
        Place(bVector3(0.0f, 0.0f, 0.0f), bVector3(1.0f, 0.0f, 0.0f));
    }
    // Chunks local to the test body are already unloaded by now, so a region still listed is a
    // leak that would alter the next test's fog.
    void TearDown() override
    {
        FogControlOverRide = 0;
        EXPECT_TRUE(AllListsEmpty());
        ViewTableTest::TearDown();
    }
    void Place(const bVector3 &eye, const bVector3 &direction)
    {
        camera.CurrentKey.Position = eye;
        camera.CurrentKey.Direction = direction;
    }
    // Starts from a fresh query, so the change flag means nothing here and is dropped. Tests of
    // that flag keep one RegionQuery across calls instead.
    RegionQuery Query()
    {
        RegionQuery q;
        q.CalculateRegionInfo(view, REGION_FOG, 0);
        return q;
    }
    Camera camera;
    eView *view = nullptr;
};

TEST_F(WeatherRegions, RegionsAreListedByKindAndUnlinkedOnUnload)
{
    // Unloading does not lower the counts, so earlier tests leave them above zero and only the
    // differences can be checked.
    const int before[3] = {RegionCount[REGION_FOG], RegionCount[REGION_TUNNEL], RegionCount[REGION_BLOOM]};
    WeatherRegionDesc fog = Fog(1, 2, 5, 10), dryRain, wetRain, bloom, unknown, negative;
    fog.fogColour = 0x00332211;
    fog.intensity = 0.5f;
    fog.modifier = 2.0f;
    // Rain with zero intensity is filed under REGION_TUNNEL and its Type is rewritten, while the
    // wet one at 0.7 stays rain.
    dryRain.type = REGION_RAIN;
    dryRain.intensity = 0.0f;
    wetRain.type = REGION_RAIN;
    wetRain.intensity = 0.7f;
    bloom.type = REGION_BLOOM;
    unknown.type = 9;
    negative.type = NULL_REGION;
    {
        LoadedWeather chunk(WeatherChunk({fog, dryRain, wetRain, bloom, unknown, negative}));
        GenericRegion *f = chunk.Region(0);
        EXPECT_STREQ(f->Name, "region");
        EXPECT_EQ(f->FogColour, 0x00332211u);
        EXPECT_EQ(f->PositionY, 2.0f);
        EXPECT_EQ(f->modifier, 2.0f);
        EXPECT_EQ(Listed(REGION_FOG), std::vector<GenericRegion *>{f});
        EXPECT_EQ(Listed(REGION_TUNNEL), std::vector<GenericRegion *>{chunk.Region(1)}) << "a dry rain is a tunnel";
        EXPECT_EQ(chunk.Region(1)->Type, REGION_TUNNEL);
        EXPECT_EQ(Listed(REGION_RAIN), std::vector<GenericRegion *>{chunk.Region(2)});
        EXPECT_EQ(Listed(REGION_BLOOM), std::vector<GenericRegion *>{chunk.Region(3)});
        EXPECT_FALSE(chunk.Region(4)->IsLinked());
        EXPECT_FALSE(chunk.Region(5)->IsLinked()) << "a negative kind indexes no list";
        EXPECT_EQ(RegionCount[REGION_FOG], before[0] + 1);
        EXPECT_EQ(RegionCount[REGION_TUNNEL], before[1] + 1);

        // The records are still linked from the constructor's load. The second call has to leave
        // both list and count alone, and the single unload at scope end must still be enough.
        EXPECT_EQ(LoaderWeatherMan(chunk.Chunk()), 1);
        EXPECT_EQ(Listed(REGION_FOG).size(), 1u) << "loading again lists nothing twice";
        EXPECT_EQ(RegionCount[REGION_FOG], before[0] + 1);
    }
    EXPECT_TRUE(AllListsEmpty());
    EXPECT_EQ(RegionCount[REGION_BLOOM], before[2] + 1) << "the counts stay after unloading";
}

TEST_F(WeatherRegions, BadChunksListNothing)
{
    const std::vector<WeatherRegionDesc> two = {Fog(0, 0, 5, 10), Fog(1, 1, 5, 10)};
    std::vector<uint8_t> truncated = WeatherChunk({});
    // The buffer is 28 bytes, more than the 8-byte chunk header plus the 12 bytes claimed, so the
    // loader has to go by the stated size.
    truncated.resize(8 + 8 + 12);
    truncated[4] = 12; // the data holds 12 bytes: no room for the header
    struct Case
    {
        const char *name;
        std::vector<uint8_t> chunk;
    };
    // WeatherChunk takes the version third and the region count fourth. The negative count is the
    // lowest int, spelt as a subtraction because its positive value does not fit an int literal.
    const Case cases[] = {
        {"version 1", WeatherChunk(two, 0, 1)},
        {"more regions than the chunk holds", WeatherChunk(two, 0, 2, 3)},
        {"a negative count", WeatherChunk(two, 0, 2, -1 - 0x7FFFFFFF)},
        {"no room for the header", truncated},
    };
    for (const Case &c : cases)
    {
        // LoadedWeather expects 1 from both calls, so a malformed weather chunk still counts as
        // handled; it just adds no regions.
        LoadedWeather chunk(c.chunk);
        EXPECT_TRUE(AllListsEmpty()) << c.name;
    }
    // A chunk of another id is not this loader's.
    std::vector<uint8_t> other = WeatherChunk(two);
    // Changing one byte of the id is enough for both functions to answer 0. LoadedWeather expects
    // 1, so the bytes are held by hand.
    other[0] = 0x51;
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[other.size()]);
    memcpy(bytes.get(), other.data(), other.size());
    EXPECT_EQ(LoaderWeatherMan(reinterpret_cast<bChunk *>(bytes.get())), 0);
    EXPECT_EQ(UnloaderWeatherMan(reinterpret_cast<bChunk *>(bytes.get())), 0);
}

TEST_F(WeatherRegions, RecordsStartAtTheDatasFirstSixteenByteBoundary)
{
    // With the chunk at offset 0 its data starts at 8 and the records at 16, after 8 bytes of
    // padding. Shifted by 8, the data itself starts at 16 and no padding is due, so a fixed skip
    // would miss the record.
    std::vector<uint8_t> file(8, 0); // a padding chunk of no data before it
    const std::vector<uint8_t> chunk = WeatherChunk({Fog(3, 4, 5, 10)}, file.size());
    file.insert(file.end(), chunk.begin(), chunk.end());
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[file.size()]);
    memcpy(bytes.get(), file.data(), file.size());
    bChunk *c = reinterpret_cast<bChunk *>(bytes.get() + 8);
    ASSERT_EQ(LoaderWeatherMan(c), 1);
    ASSERT_EQ(Listed(REGION_FOG).size(), 1u);
    EXPECT_EQ(Listed(REGION_FOG)[0]->PositionX, 3.0f);
    // Has to come before bytes is freed, as the fog list points into it.
    EXPECT_EQ(UnloaderWeatherMan(c), 1);
}

// Horizontal distance only: full effect inside FarFalloffStart, falling to none at Radius.
TEST_F(WeatherRegions, FogWeightsFallOffAndAreNormalised)
{
    // At distance 75 the raw effect is (100 - 75) / (100 - 50) = 0.5. The eye's height of 500
    // would put the region out of range if it counted.
    WeatherRegionDesc midway = Fog(75, 0, 50, 100, 100.0f);
    midway.fogColour = 0x00C86432;
    midway.intensity = 0.9f;
    midway.fogFalloff = 0.4f;
    midway.fogFalloffX = 0.2f;
    midway.fogFalloffY = 1.5f;
    WeatherRegionDesc inside = Fog(0, 10, 20, 30, 400.0f);
    inside.fogColour = 0x00000000;
    inside.intensity = 0.0f;
    Place(bVector3(0.0f, 0.0f, 500.0f), bVector3(1, 0, 0));
    {
        // Each block has its own chunk scope; if this one were still loaded below, midway would be
        // listed twice and the weights would change.
        LoadedWeather chunk(WeatherChunk({midway}));
        RegionQuery q = Query();
        EXPECT_EQ(chunk.Region(0)->inFlags, 2u);
        EXPECT_EQ(chunk.Region(0)->effect, 1.0f) << "the only region in range gets the whole weight";
        EXPECT_EQ(q.DistFogStart, 100.0f);
        EXPECT_EQ(q.DistFogPower, 0.9f);
        EXPECT_EQ(q.FogFalloff, 0.4f);
        EXPECT_EQ(q.FogFalloffX, 0.2f);
        EXPECT_EQ(q.FogFalloffY, 1.5f);
        EXPECT_EQ(q.DistFogColour, 0x80C86432u);
        EXPECT_EQ(q.region, chunk.Region(0));
    }
    {
        // Raw effects 0.5 and 1: one third and two thirds.
        LoadedWeather chunk(WeatherChunk({midway, inside}));
        RegionQuery q = Query();
        EXPECT_EQ(chunk.Region(1)->inFlags, 1u);
        EXPECT_NEAR(chunk.Region(0)->effect, 1.0f / 3.0f, 1e-6f);
        EXPECT_NEAR(chunk.Region(1)->effect, 2.0f / 3.0f, 1e-6f);
        // A third of 100 plus two thirds of 400 makes 300.
        EXPECT_NEAR(q.DistFogStart, 100.0f / 3.0f + 800.0f / 3.0f, 1e-3f);
        // Each region's byte share is truncated: 200/3, 100/3, 50/3.
        EXPECT_EQ(q.DistFogColour, 0x80000000u | 66u << 16 | 33u << 8 | 16u);
        EXPECT_EQ(q.region, chunk.Region(1));
    }
    {
        // Equal effect and modifier share the weight equally, whatever the modifier's size.
        WeatherRegionDesc a = Fog(10, 0, 50, 100), b = Fog(-10, 0, 50, 100);
        // Both lie 10 from the eye, inside 50, so the weights are 3 / (3 + 3) = 0.5 each and the
        // start is 0.5 * 10 + 0.5 * 30 = 20.
        a.modifier = b.modifier = 3.0f;
        a.fogStart = 10.0f;
        b.fogStart = 30.0f;
        LoadedWeather chunk(WeatherChunk({a, b}));
        RegionQuery q = Query();
        EXPECT_EQ(chunk.Region(0)->effect, 0.5f);
        EXPECT_EQ(q.DistFogStart, 20.0f);
    }
}

TEST_F(WeatherRegions, RegionsOutOfRangeGiveZerosAndReportAChangeOnce)
{
    LoadedWeather chunk(WeatherChunk({Fog(100, 0, 5, 10), Fog(0, 10, 5, 10)}));
    // Fills q with the non-zero override values first, so that the zeros of the next calculation
    // count as a change.
    FogControlOverRide = 1;
    RegionQuery q;
    q.CalculateRegionInfo(view, REGION_FOG, 0);
    FogControlOverRide = 0;
    EXPECT_TRUE(q.CalculateRegionInfo(view, REGION_FOG, 0));
    EXPECT_EQ(chunk.Region(0)->inFlags, 4u);
    EXPECT_EQ(chunk.Region(1)->inFlags, 4u) << "at exactly the radius the region is out of range";
    EXPECT_EQ(q.DistFogColour, 0x80000000u);
    EXPECT_EQ(q.DistFogStart, 0.0f);
    EXPECT_EQ(q.DistFogPower, 0.0f);
    EXPECT_EQ(q.FogFalloffY, 0.0f);
    EXPECT_EQ(q.region, nullptr);
    // The flag compares with what q held before, so the same inputs a second time report nothing.
    EXPECT_FALSE(q.CalculateRegionInfo(view, REGION_FOG, 0));
    // A move that changes the fog is reported.
    Place(bVector3(95, 0, 0), bVector3(1, 0, 0));
    // The eye is now 5 from the first region, just at its farFalloffStart, so the fog start goes
    // from 0 to 100.
    EXPECT_TRUE(q.CalculateRegionInfo(view, REGION_FOG, 0));
}

TEST_F(WeatherRegions, OverriddenFogTakesTheBaseValues)
{
    // The eye stands at the centre of a fog that starts at 100, yet the result is 212: the
    // override ignores the regions.
    LoadedWeather chunk(WeatherChunk({Fog(0, 0, 5, 10)}));
    FogControlOverRide = 1;
    RegionQuery q = Query();
    EXPECT_EQ(q.DistFogColour, 0x806E694Bu) << "red in the low byte, blue in bits 16 to 23";
    EXPECT_EQ(q.DistFogStart, 212.0f);
    EXPECT_EQ(q.DistFogPower, 0.74f);
    EXPECT_EQ(q.FogFalloff, 0.62f);
    EXPECT_EQ(q.FogFalloffX, 0.31f);
    EXPECT_EQ(q.FogFalloffY, 1.3f);
}

// Weights from negative modifiers could carry a channel into its neighbour; each stays a byte.
TEST_F(WeatherRegions, OverweightColoursStayInTheirBytes)
{
    // Both have full effect, so dividing by the sum 2 - 1 = 1 gives weights 2 and -1. The low byte
    // would reach 510 and the next one -255; they are held at 255 and 0.
    WeatherRegionDesc bright = Fog(0, 0, 50, 100), dark = Fog(0, 0, 50, 100);
    bright.fogColour = 0x000000FF;
    bright.modifier = 2.0f;
    dark.fogColour = 0x0000FF00;
    dark.modifier = -1.0f;
    LoadedWeather chunk(WeatherChunk({bright, dark}));
    EXPECT_EQ(Query().DistFogColour, 0x800000FFu);
}

TEST_F(WeatherRegions, TheNearestBloomInFrontWins)
{
    WeatherRegionDesc far, behind, near, aside;
    for (WeatherRegionDesc *r : {&far, &behind, &near, &aside})
        r->type = REGION_BLOOM;
    // Distances from the eye are 50, 5, about 28.3 and 10 in chunk order, which gives the sorted
    // order 1, 3, 2, 0.
    far.x = 50.0f;
    behind.x = -5.0f;
    near.x = 20.0f;
    near.y = 20.0f;
    aside.y = 10.0f; // square to the view: not in front
    LoadedWeather chunk(WeatherChunk({far, behind, near, aside}));
    // Values no region here could produce, so an untouched output can be told from a written one.
    bVector3 position(7, 7, 7);
    float facing = -2.0f;
    EXPECT_EQ(GetClosestRegionInView(view, &position, &facing), nullptr) << "no mover, no target";
    EXPECT_EQ(position.x, 7.0f);
    EXPECT_EQ(Listed(REGION_BLOOM), (std::vector<GenericRegion *>{chunk.Region(1), chunk.Region(3), chunk.Region(2),
                                                                   chunk.Region(0)}))
        << "sorted nearest first all the same";

    EyeMover mover(&camera);
    view->AttachCameraMover(&mover);
    EXPECT_EQ(GetClosestRegionInView(view, &position, &facing), chunk.Region(2));
    EXPECT_EQ(position.x, 20.0f);
    EXPECT_EQ(position.y, 20.0f);
    // The cosine between the view and the region: 20 / sqrt(20 * 20 + 20 * 20).
    EXPECT_NEAR(facing, 0.70710678f, 1e-6f);
    Place(bVector3(0, 0, 0), bVector3(-1, 0, 0));
    EXPECT_EQ(GetClosestRegionInView(view, &position, nullptr), chunk.Region(1));
    // The regions all lie level with the eye, so looking straight up gives each a cosine of 0,
    // which is not in front.
    Place(bVector3(0, 0, 0), bVector3(0, 0, 1));
    EXPECT_EQ(GetClosestRegionInView(view, &position, &facing), nullptr) << "all square to the view";
    // The mover is a local, so the view must let go of it before it is destroyed.
    view->UnattachCameraMover(&mover);
}

TEST_F(WeatherRegions, DepthOrderIsThreeDimensionalAndKeepsTies)
{
    // Full distances are 20 and 30. Measured on the ground alone they would be 20 and 0, and the
    // order would flip.
    WeatherRegionDesc low, high;
    high.z = 30.0f;
    low.x = 20.0f;
    LoadedWeather chunk(WeatherChunk({low, high}));
    // DepthRegion takes no eye argument; it measures from this global.
    cPos = bVector3(0, 0, 0);
    EXPECT_TRUE(DepthRegion(chunk.Region(0), chunk.Region(1)));
    EXPECT_FALSE(DepthRegion(chunk.Region(1), chunk.Region(0)));
    // True on a tie means the pair may stay as it is. That suits a sort that swaps on false, but
    // std::sort needs a strict comparison.
    EXPECT_TRUE(DepthRegion(chunk.Region(0), chunk.Region(0)));
}
} // namespace
