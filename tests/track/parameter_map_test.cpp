/*
 * Builds small quadtree maps in memory, loads them through the chunk loader and reads them back
 * through accessors. An accessor finds its layer by name, a capture walks the tree from a point to
 * a leaf's record, and the typed getters read fields of what was captured. The blending accessors
 * mix each new record into the values they already hold. The last test damages the map in several
 * ways and expects a fallback value instead of a read outside the tables.
 */
#include "track/parameter_map.h"

#include "base/chunk.h"
#include "support/param_map_writer.h"
#include "track/track_chunk_loaders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{
using namespace testsupport;

constexpr int kSetSize = 8;
constexpr int kFloatField = 0; // at offset 0
constexpr int kIntField = 1;   // at offset 4

// A root over 0..100 x 0..100 split once into four leaves, set i with float i * 1.5 and int
// 10 * (i + 1): c0 lower-x lower-y, c1 lower-x higher-y, c2 higher-x lower-y, c3 higher-x higher-y.
ParamMapLayerDesc FourQuarters(const char *name, bool quad16 = false)
{
    ParamMapLayerDesc l;
    l.name = name;
    l.types = {PARAMETER_SET_TYPE_FLOAT, PARAMETER_SET_TYPE_INT};
    l.offsets = {0, 4};
    l.setSize = kSetSize;
    for (int i = 0; i < 4; ++i)
        l.sets.push_back(ParamRecord(kSetSize).Float(0, i * 1.5f).Int(4, 10 * (i + 1)).Bytes());
    // Node 0 is the root and lists its four children by index. A leaf is written as {0, set, 0,
    // 0}, so nodes 1 to 4 lead to sets 0 to 3.
    l.quad = {{1, 2, 3, 4}, {0, 0, 0, 0}, {0, 1, 0, 0}, {0, 2, 0, 0}, {0, 3, 0, 0}};
    l.quad16 = quad16;
    return l;
}

// Holds a map chunk in game memory while it is loaded, and unloads it at the end.
class LoadedMap
{
  public:
    explicit LoadedMap(const std::vector<uint8_t> &bytes) : mSize(bytes.size()), mBytes(new unsigned char[bytes.size()])
    {
        memcpy(mBytes.get(), bytes.data(), bytes.size());
        EXPECT_LT(bVerifyChunks(mBytes.get(), static_cast<int>(mSize)), 0);
        EXPECT_EQ(LoaderParameterMaps(Chunk()), 1);
    }
    // The destructor's body runs before the members are destroyed, so the map is unloaded while
    // its bytes still exist. The flag lets a test unload earlier without a second unload here.
    ~LoadedMap() { Unload(); }
    void Unload()
    {
        if (mLoaded)
            UnloaderParameterMaps(Chunk());
        mLoaded = false;
    }
    bChunk *Chunk() { return reinterpret_cast<bChunk *>(mBytes.get()); }

  private:
    size_t mSize;
    std::unique_ptr<unsigned char[]> mBytes;
    bool mLoaded = true;
};

struct QuarterCase
{
    float x, y;
    int set;
};

class ParameterMapQuad : public testing::TestWithParam<bool>
{
};

TEST_P(ParameterMapQuad, PointsGoToTheirQuarterAndSplitLinesToTheHigherChild)
{
    LoadedMap map(ParameterMapChunk({FourQuarters("PmQuarters", GetParam())}));
    ParameterAccessor a("PmQuarters");
    ASSERT_NE(a.GetLayer(), nullptr);
    // A point on a split line goes to the higher side on that axis alone: (49.9, 50) is lower in x
    // and higher in y, so set 1. The far corner (100, 100) still belongs to the root, but (150,
    // 90) and (90, -1) are outside and give set 0, not the nearest quarter.
    const QuarterCase cases[] = {
        {10, 10, 0},    {10, 90, 1}, {90, 10, 2},   {90, 90, 3},  {50, 50, 3}, {49.9f, 50, 1},
        {50, 49.9f, 2}, {0, 0, 0},   {100, 100, 3}, {150, 90, 0}, {90, -1, 0},
    };
    for (const QuarterCase &c : cases)
    {
        a.CaptureData(c.x, c.y);
        EXPECT_EQ(a.GetDataInt(kIntField), 10 * (c.set + 1)) << c.x << ", " << c.y;
        EXPECT_FLOAT_EQ(a.GetDataFloat(kFloatField), c.set * 1.5f) << c.x << ", " << c.y;
    }
    ParameterMapLayer *layer = a.GetLayer();
    // The set comes first and the field second. With four sets and two fields, (3, 1) is the last
    // valid pair.
    EXPECT_NE(layer->GetFieldPointer(3, 1), nullptr);
    EXPECT_EQ(layer->GetFieldPointer(4, 1), nullptr);
    EXPECT_EQ(layer->GetFieldPointer(0, 2), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Widths, ParameterMapQuad, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &p) { return p.param ? "Quad16" : "Quad8"; });

TEST(ParameterMap, AccessorMadeBeforeItsLayerAttachesOnLoadAndDetachesOnUnload)
{
    ParameterAccessor early("PmEarly");
    EXPECT_EQ(early.GetLayer(), nullptr);
    EXPECT_TRUE(early.IsListed());
    early.CaptureData(90, 90);
    EXPECT_EQ(early.GetDataInt(kIntField), 0);
    {
        // The wanted layer is second in the chunk, so attaching has to go by name and not by
        // position.
        LoadedMap map(ParameterMapChunk({FourQuarters("PmOther"), FourQuarters("PmEarly")}));
        ASSERT_NE(early.GetLayer(), nullptr);
        EXPECT_EQ(early.GetLayer()->GetNameHash(), early.GetAutoAttachLayerNamehash());
        early.CaptureData(90, 90);
        EXPECT_EQ(early.GetDataInt(kIntField), 40);
        map.Unload();
        EXPECT_EQ(early.GetLayer(), nullptr);
        EXPECT_EQ(early.GetDataInt(kIntField), 0);
    }
    // Back on the waiting list: the next load attaches it again.
    LoadedMap again(ParameterMapChunk({FourQuarters("PmEarly")}));
    EXPECT_NE(early.GetLayer(), nullptr);
}

TEST(ParameterMap, BlendByDistanceKeepsValuesWhenStillAndTakesTheNewRecordAfterMovingD)
{
    LoadedMap map(ParameterMapChunk({FourQuarters("PmBlendDist")}));
    ParameterAccessorBlendByDistance a("PmBlendDist");
    a.CaptureData(49.0f, 10.0f, 5.0f); // first capture copies set 0 whole
    EXPECT_FLOAT_EQ(a.GetDataFloat(kFloatField), 0.0f);
    // The weight is distance moved over blend distance: 2 / 5 = 0.4, and 0 + 0.4 * (3.0 - 0) =
    // 1.2.
    a.CaptureData(51.0f, 10.0f, 5.0f); // moved 2 of 5 towards set 2 (float 3.0)
    EXPECT_FLOAT_EQ(a.GetDataFloat(kFloatField), 3.0f * 0.4f);
    a.CaptureData(51.0f, 10.0f, 5.0f); // still: f = 0
    EXPECT_FLOAT_EQ(a.GetDataFloat(kFloatField), 3.0f * 0.4f);
    a.CaptureData(51.0f, 16.0f, 5.0f); // moved 6 >= 5: whole
    EXPECT_FLOAT_EQ(a.GetDataFloat(kFloatField), 3.0f);
    EXPECT_EQ(a.GetDataInt(kIntField), 30);
    // Set 0 lies under this point, so a working capture would change the int from 30 to 10.
    a.CaptureData(10.0f, 10.0f); // the two-argument capture does nothing here
    EXPECT_EQ(a.GetDataInt(kIntField), 30);
}

TEST(ParameterMap, IntFieldBlendsInFloatsAndTruncates)
{
    LoadedMap map(ParameterMapChunk({FourQuarters("PmBlendInt")}));
    ParameterAccessorBlend a("PmBlendInt");
    a.CaptureData(10.0f, 10.0f, 0.25f); // first: 10 copied
    EXPECT_EQ(a.GetDataInt(kIntField), 10);
    // 10 + 0.25 * (20 - 10) = 12.5, cut to 12.
    a.CaptureData(10.0f, 90.0f, 0.25f); // towards 20
    EXPECT_EQ(a.GetDataInt(kIntField), 12);
    // A new layer starts the blend over.
    a.ClearLayer();
    EXPECT_EQ(a.GetDataInt(kIntField), 0);
}

TEST(ParameterMap, IntBlendRoundedPastTheIntRangeHoldsAtItsEnd)
{
    ParamMapLayerDesc l = FourQuarters("PmBlendBig");
    // Floats just below 2^31 are 128 apart, so both values round up to 2^31, one more than an int
    // can hold. The blend has to stop at 2147483647 before it converts back.
    l.sets[0] = ParamRecord(kSetSize).Int(4, 2147483647).Bytes();
    l.sets[1] = ParamRecord(kSetSize).Int(4, 2147483600).Bytes();
    LoadedMap map(ParameterMapChunk({l}));
    ParameterAccessorBlend a("PmBlendBig");
    a.CaptureData(10.0f, 10.0f, 0.5f);
    a.CaptureData(10.0f, 90.0f, 0.5f); // both round to 2^31 in floats
    EXPECT_EQ(a.GetDataInt(kIntField), 2147483647);
}

struct BadMapCase
{
    const char *what;
    void (*damage)(ParamMapLayerDesc &);
    int expectedAt7575; // int field read at (75, 75); 0 when records are refused
};

// An intact map gives 40 at (75, 75). Damage to the tree falls back to set 0, whose int is 10,
// while damage to the field tables makes the getter return 0.
const BadMapCase kBadMaps[] = {
    {"child index past the nodes",
     [](ParamMapLayerDesc &l) {
         l.quad[0] = {1, 2, 3, 5};
     },
     10},
    {"leaf set past the sets",
     [](ParamMapLayerDesc &l) {
         l.quad[4] = {0, 4, 0, 0};
     },
     10},
    {"child loops to the root",
     [](ParamMapLayerDesc &l) {
         l.quad[0] = {1, 2, 3, 0};
     },
     10},
    {"fewer nodes in the header", [](ParamMapLayerDesc &l) { l.numNodes = 4; }, 10},
    {"too deep",
     [](ParamMapLayerDesc &l)
     {
         // Forty nodes each point to the next with all four children, and the leaf after them
         // holds set 3. Following the chain to its end would read 40, so the expected 10 shows
         // that the walk gives up on depth.
         l.quad16 = true;
         l.quad.clear();
         for (uint16_t i = 0; i < 40; ++i)
             l.quad.push_back({static_cast<uint16_t>(i + 1), static_cast<uint16_t>(i + 1), static_cast<uint16_t>(i + 1),
                               static_cast<uint16_t>(i + 1)});
         l.quad.push_back({0, 3, 0, 0});
     },
     10},
    {"typed field without an offset", [](ParamMapLayerDesc &l) { l.offsets[1] = -1; }, 0},
    {"field offset past the record", [](ParamMapLayerDesc &l) { l.offsets[1] = 6; }, 0},
    // The header counts the types: the offset table is one short.
    {"offset table of the wrong size", [](ParamMapLayerDesc &l) { l.types.push_back(0); }, 0},
};

TEST(ParameterMap, BadMapsAreRefusedNotReadOutOfBounds)
{
    for (const BadMapCase &c : kBadMaps)
    {
        ParamMapLayerDesc l = FourQuarters("PmBad");
        c.damage(l);
        LoadedMap map(ParameterMapChunk({l}));
        ParameterAccessor a("PmBad");
        // A damaged layer still attaches; the refusal happens when it is captured or read.
        ASSERT_NE(a.GetLayer(), nullptr) << c.what;
        a.CaptureData(75.0f, 75.0f);
        EXPECT_EQ(a.GetDataInt(kIntField), c.expectedAt7575) << c.what;
    }
}
} // namespace
