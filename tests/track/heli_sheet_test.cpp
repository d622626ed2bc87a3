#include "track/heli_sheet.h"

#include "base/chunk.h"
#include "data/resource_file.h"
#include "support/param_map_writer.h"
#include "support/track_writer.h"
#include "track/visible_section.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{
using namespace testsupport;

// Holds sheet chunks in 16-aligned game memory while loaded, and unloads them at the end.
class LoadedSheet
{
  public:
    explicit LoadedSheet(const std::vector<uint8_t> &chunk) : mBytes(new unsigned char[chunk.size()])
    {
        memcpy(mBytes.get(), chunk.data(), chunk.size());
        EXPECT_EQ(reinterpret_cast<uintptr_t>(mBytes.get()) % 16, 0u);
        EXPECT_EQ(bChunkLoader::FindLoader(BCHUNK_HELI_SHEET)->GetLoaderFunction()(Chunk()), 1);
    }
    ~LoadedSheet() { Unload(); }
    void Unload()
    {
        if (mLoaded)
        {
            EXPECT_EQ(UnloaderHeliSheet(Chunk()), 1);
        }
        mLoaded = false;
    }
    bChunk *Chunk() { return reinterpret_cast<bChunk *>(mBytes.get()); }

  private:
    std::unique_ptr<unsigned char[]> mBytes;
    bool mLoaded = true;
};

// The region's outlines: A7 over 0..20 x 0..20, A9 over 20..40 x 0..20 (drivable sections).
constexpr int A7 = 107, A9 = 109;
class HeliSheet : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        VisibilitySpec spec;
        spec.boundaries = {SquareOutline(A7, {0, 0}, {20, 20}), SquareOutline(A9, {20, 0}, {40, 20})};
        mOutlines = WriteVisibleSections(spec);
        LoadChunks(reinterpret_cast<bChunk *>(mOutlines.data()), static_cast<int>(mOutlines.size()), "outlines");
    }
    void TearDown() override
    {
        UnloadChunks(reinterpret_cast<bChunk *>(mOutlines.data()), static_cast<int>(mOutlines.size()), "outlines");
        CloseVisibleZones();
    }
    std::vector<uint8_t> mOutlines;
};

// Two triangles over 0..20 x 0..20: z = 10 + x / 2 (a slope up along x), split on the diagonal.
std::vector<HeliPolyDesc> Slope()
{
    auto z = [](int x) { return static_cast<int16_t>((10 * 16) + x * 8); };
    return {{{0, 80, 80}, {0, 0, 80}, {z(0), z(20), z(20)}}, {{0, 80, 0}, {0, 80, 80}, {z(0), z(20), z(0)}}};
}

TEST_F(HeliSheet, StoredVertexScalesToWorldUnits)
{
    LoadedSheet sheet(HeliSheetChunk(5, {{{40, 0, 4}, {-8, 0, 4}, {160, 0, 0}}}));
    HeliPoly *poly = gHeliSheetManager.FindSection(5)->PolyTable;
    bVector3 v[3];
    poly->GetVertices(v);
    EXPECT_FLOAT_EQ(v[0].x, 10.0f);
    EXPECT_FLOAT_EQ(v[0].y, -2.0f);
    EXPECT_FLOAT_EQ(v[0].z, 10.0f);
}

TEST_F(HeliSheet, ElevationAndNormalOfTheTriangleUnderThePoint)
{
    LoadedSheet sheet(HeliSheetChunk(A7, Slope()));
    // Loading the same chunk again keeps one listing, so one unload removes it.
    EXPECT_EQ(LoaderHeliSheet(sheet.Chunk()), 1);
    HeliSheetCoordinate c;
    bVector3 n;
    bool valid = false;
    EXPECT_FLOAT_EQ(c.GetElevation(bVector2(12.0f, 3.0f), &n, &valid), 16.0f);
    EXPECT_TRUE(valid);
    EXPECT_NEAR(n.x, -0.4472136f, 1e-5f);
    EXPECT_NEAR(n.y, 0.0f, 1e-6f);
    EXPECT_NEAR(n.z, 0.8944272f, 1e-5f);
    EXPECT_FLOAT_EQ(c.GetElevation(bVector2(4.0f, 15.0f), nullptr, &valid), 12.0f); // the other triangle
    EXPECT_TRUE(valid);
    sheet.Unload();
    EXPECT_EQ(gHeliSheetManager.FindSection(A7), nullptr);
}

TEST_F(HeliSheet, QueriesInsideTheCachedTriangleDoNotSearch)
{
    LoadedSheet sheet(HeliSheetChunk(A7, Slope()));
    HeliSheetCoordinate c;
    bool valid = false;
    c.GetElevation(bVector2(12.0f, 3.0f), nullptr, &valid);
    ASSERT_TRUE(valid);
    // With the sheet gone a search would find nothing: the second answer comes from the cache.
    sheet.Unload();
    EXPECT_EQ(gHeliSheetManager.FindSection(A7), nullptr);
    EXPECT_EQ(gHeliSheetManager.FindHeliPoly(bVector2(14.0f, 4.0f)), nullptr);
    EXPECT_FLOAT_EQ(c.GetElevation(bVector2(14.0f, 4.0f), nullptr, &valid), 17.0f);
    EXPECT_TRUE(valid);
}

TEST_F(HeliSheet, PointWithoutSheetKeepsThePreviousElevationAndIsNotValid)
{
    LoadedSheet sheet(HeliSheetChunk(A7, Slope()));
    HeliSheetCoordinate c;
    bool valid = true;
    c.GetElevation(bVector2(12.0f, 3.0f), nullptr, &valid);
    EXPECT_FLOAT_EQ(c.GetElevation(bVector2(50.0f, 50.0f), nullptr, &valid), 16.0f);
    EXPECT_FALSE(valid);
    EXPECT_FALSE(c.VertexValid);
    EXPECT_FLOAT_EQ(c.GetElevation(bVector2(3e10f, -3e10f), nullptr, &valid), 16.0f);
    EXPECT_FALSE(valid);
}

TEST_F(HeliSheet, SectionZeroAndTruncatedChunksGiveNoTriangles)
{
    LoadedSheet zero(HeliSheetChunk(0, Slope()));
    EXPECT_EQ(gHeliSheetManager.FindHeliPoly(bVector2(12.0f, 3.0f)), nullptr);
    // A count past the chunk's triangles is refused and the section never listed.
    LoadedSheet truncated(HeliSheetChunk(9, Slope(), 0, 3));
    EXPECT_EQ(gHeliSheetManager.FindSection(9), nullptr);
    std::vector<uint8_t> bytes = HeliSheetChunk(10, Slope());
    const int32_t numPolys = -2;
    memcpy(bytes.data() + 16 + 12, &numPolys, 4); // data 16-aligned after the 8-byte header and a pad
    LoadedSheet negative(bytes);
    EXPECT_EQ(gHeliSheetManager.FindSection(10), nullptr);
}
} // namespace

namespace
{
TEST_F(HeliSheet, OnlyTheSectionUnderThePointIsSearched)
{
    // A9's sheet also covers A7's ground: a point in A7 finds nothing while A7 has no sheet.
    LoadedSheet other(HeliSheetChunk(A9, Slope()));
    EXPECT_EQ(gHeliSheetManager.FindHeliPoly(bVector2(12.0f, 3.0f)), nullptr);
    LoadedSheet own(HeliSheetChunk(A7, Slope()));
    EXPECT_EQ(gHeliSheetManager.FindHeliPoly(bVector2(12.0f, 3.0f)), gHeliSheetManager.FindSection(A7)->PolyTable.Get());
    EXPECT_EQ(gHeliSheetManager.FindHeliPoly(bVector2(12.0f, -20.0f)), nullptr) << "outside every outline";
}
} // namespace
