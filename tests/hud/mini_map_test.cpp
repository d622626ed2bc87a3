// The minimap: its tile streamer (numbering by load order, unloads in any order, exactly the
// listed chops decompressed, hostile tiles refused) and its element on the written race HUD (the
// tile block and offset, icon rim and fade, police colours and limits, turning by mode, the
// widescreen shift).
#include "ai/gps.h"
#include "base/chunk.h"
#include "events/event_dynamic_data.h"
#include "gameplay/gicon.h"
#include "host/gx_tex_decode.h"
#include "host/gx_texture.h"
#include "hud/mini_map.h"
#include "hud_fixture.h"
#include "police/ipursuit_ai.h"
#include "render/texture.h"
#include "support/city_writer.h"
#include "support/hud_disc_writer.h"
#include "support/minimap_tile_writer.h"
#include "support/nis_car_fake.h"
#include "support/render_writer.h"
#include "support/track_map_writer.h"
#include "track/track_info.h"
#include "track/world_service.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace testsupport;
using hudtest::HudTest;

bool TextureLoaded(const std::string &name)
{
    return GetTextureInfo(bStringHash(name.c_str()), 0, 0) != nullptr;
}

// A file of tiles in a 128-aligned buffer, handed to a manager chunk by chunk as the resource
// loader would; its bytes go when it is destroyed.
class TileFile
{
  public:
    // The walk reads a chunk's size from its own header and steps to the next header, so mList
    // ends up in file order. The stored pointers aim into the buffer that mChunks owns and hold
    // good only while this object lives.
    explicit TileFile(const std::vector<uint8_t> &bytes) : mChunks(std::make_unique<LoadedChunks>(bytes, false))
    {
        for (int at = 0; at < mChunks->Size();)
        {
            bChunk *chunk = reinterpret_cast<bChunk *>(mChunks->Data() + at);
            mList.push_back(chunk);
            // GetSize leaves out the 8-byte header, so a chunk with 100 bytes of payload puts the
            // next header 108 bytes on. Without the 8, payload would be read as a header.
            at += 8 + chunk->GetSize();
        }
    }
    void Load(ChoppedMiniMapManager &m)
    {
        for (bChunk *chunk : mList)
            EXPECT_EQ(m.Loader(chunk), 1);
    }
    void Unload(ChoppedMiniMapManager &m)
    {
        // Runs from the last chunk to the first. Test and decrement sit together because i is
        // unsigned: with two chunks the body sees 1, then 0, and with an empty list it never runs,
        // where a loop on i >= 0 would not end.
        for (size_t i = mList.size(); i-- > 0;)
            EXPECT_EQ(m.Unloader(mList[i]), 1);
    }
    bChunk *Chunk(int i) { return mList[i]; }

  private:
    std::unique_ptr<LoadedChunks> mChunks;
    std::vector<bChunk *> mList;
};

// The number here goes into the texture name; it is not the manager's number for the tile. The two
// agree when tiles are loaded from 0 upwards into an empty manager, but Tile(9) loaded into a gap
// at 0 becomes chop 0 while its texture stays MM_TEST_CHOP9. Even tiles are compressed and odd
// ones are not, so a run of two covers both.
MiniMapTileSpec Tile(int chop)
{
    MiniMapTileSpec tile;
    tile.texture = MiniMapChopTexture("MM_TEST", chop);
    tile.size = 8;
    tile.compressed = chop % 2 == 0;
    return tile;
}

std::vector<uint8_t> Tiles(int first, int count)
{
    std::vector<uint8_t> bytes;
    for (int chop = first; chop < first + count; ++chop)
    {
        const std::vector<uint8_t> chunk = MiniMapTileChunk(Tile(chop));
        bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    }
    return bytes;
}

class MiniMapTiles : public testing::Test
{
  protected:
    void SetUp() override { eInitTextures(); }
    ChoppedMiniMapManager tiles{ChoppedMiniMapManager::kDefaultSections};
};

// File a takes the numbers 0 and 1, b takes 2 and 3. Once a has gone the count is 2 while the
// numbers in use are 2 and 3, so the count cannot serve as the next free number: tile 9 must land
// on 0, the gap, and not on 2, which b still holds.
TEST_F(MiniMapTiles, TilesAreNumberedByLoadOrderAndAFileUnloadedFirstTakesOnlyItsOwn)
{
    auto a = std::make_unique<TileFile>(Tiles(0, 2));
    TileFile b(Tiles(2, 2));
    a->Load(tiles);
    b.Load(tiles);
    EXPECT_EQ(tiles.GetLoadingChopNum(), 4);
    for (int chop = 0; chop < 4; ++chop)
        EXPECT_TRUE(tiles.IsChopLoaded(chop)) << chop;
    // The first file goes while the second stays: its own chops are cleared, not the newest.
    a->Unload(tiles);
    a.reset(); // its bytes freed: a chop left pointing there would be read below
    EXPECT_EQ(tiles.GetLoadingChopNum(), 2);
    EXPECT_FALSE(tiles.IsChopLoaded(0));
    EXPECT_FALSE(tiles.IsChopLoaded(1));
    // The list also names the two chops that were unloaded. A number with no tile behind it must
    // be passed over without stopping the loaded ones after it.
    const short all[4] = {0, 1, 2, 3};
    tiles.UncompressMaps(all, 4);
    EXPECT_FALSE(tiles.IsChopDecompressed(0));
    EXPECT_TRUE(tiles.IsChopDecompressed(2));
    EXPECT_TRUE(tiles.IsChopDecompressed(3));
    EXPECT_TRUE(TextureLoaded("MM_TEST_CHOP2"));
    // A new tile takes the lowest number free.
    TileFile c(Tiles(9, 1));
    c.Load(tiles);
    EXPECT_TRUE(tiles.IsChopLoaded(0));
    c.Unload(tiles);
    b.Unload(tiles);
    EXPECT_EQ(tiles.GetLoadingChopNum(), 0);
    EXPECT_FALSE(tiles.IsChopDecompressed(2)) << "the last tile's unload frees every decompressed one";
    EXPECT_FALSE(TextureLoaded("MM_TEST_CHOP2"));
    // An unknown tile chunk unloads as handled and the count stays at 0.
    TileFile stray(Tiles(5, 1));
    EXPECT_EQ(tiles.Unloader(stray.Chunk(0)), 1);
    EXPECT_EQ(tiles.GetLoadingChopNum(), 0);
}

TEST_F(MiniMapTiles, ExactlyTheListedChopsAreDecompressedAndKeptSlotsStayPut)
{
    TileFile file(Tiles(0, 8));
    file.Load(tiles);
    const short first[4] = {0, 1, 2, 3};
    tiles.UncompressMaps(first, 4);
    // Slots are filled from the end: with N slots, chops 0, 1 and 2 land in N-1, N-2 and N-3. The
    // slot of chop 2 is remembered so that it can be checked again after the list has changed.
    int slotOf2 = -1;
    for (int slot = 0; slot < tiles.GetNumSections(); ++slot)
        if (tiles.GetSlotChop(slot) == 2)
            slotOf2 = slot;
    EXPECT_EQ(slotOf2, tiles.GetNumSections() - 3) << "new chops take the last free slots";
    // Chops 2 and 3 carry over, 4 and 5 are new, 0 and 1 drop out. The last two entries lie just
    // outside the valid numbers 0 to 63, one on each side, and must neither take a slot nor
    // disturb the others.
    const short next[6] = {2, 3, 4, 5, -1, 64};
    tiles.UncompressMaps(next, 6);
    for (int chop = 0; chop < 8; ++chop)
    {
        const bool listed = chop >= 2 && chop <= 5;
        EXPECT_EQ(tiles.IsChopDecompressed(chop), listed) << chop;
        EXPECT_EQ(TextureLoaded(MiniMapChopTexture("MM_TEST", chop)), listed) << chop;
    }
    EXPECT_EQ(tiles.GetSlotChop(slotOf2), 2) << "a chop still listed keeps its slot";
    tiles.UncompressMaps(nullptr, 0);
    for (int slot = 0; slot < tiles.GetNumSections(); ++slot)
        EXPECT_EQ(tiles.GetSlotChop(slot), -1);
    file.Unload(tiles);
}

struct HostileTile
{
    const char *name;
    void (*damage)(MiniMapTileSpec &);
};

class MiniMapHostileTiles : public MiniMapTiles, public testing::WithParamInterface<HostileTile>
{
};

// Starts from an ordinary tile and damages one field, so a refusal can be put down to that field.
// The return value and the count answer different questions: 1 says the chunk was recognised as a
// tile chunk, a count of 0 says nothing was kept. Unloading the refused chunk must leave the count
// at 0 and not take it below.
TEST_P(MiniMapHostileTiles, AreRefusedWithNothingKept)
{
    MiniMapTileSpec spec = Tile(0);
    GetParam().damage(spec);
    TileFile file(MiniMapTileChunk(spec));
    EXPECT_EQ(tiles.Loader(file.Chunk(0)), 1) << "a tile chunk, handled";
    EXPECT_EQ(tiles.GetLoadingChopNum(), 0);
    EXPECT_FALSE(tiles.IsChopLoaded(0));
    EXPECT_EQ(tiles.Unloader(file.Chunk(0)), 1);
    EXPECT_EQ(tiles.GetLoadingChopNum(), 0);
}

// The sizes probe the edges: one byte over the largest uncompressed tile, exactly zero, and
// 0x7FFFFFF0, which is 15 below the largest signed 32-bit number. Adding as little as 16 to that
// in signed arithmetic overflows, so a bounds check must not depend on such a sum.
INSTANTIATE_TEST_SUITE_P(
    Tiles, MiniMapHostileTiles,
    testing::Values(
        HostileTile{"ContainerPastTheChunk", [](MiniMapTileSpec &t) { t.truncate = 5; }},
        HostileTile{"CompressedSizePastTheChunk", [](MiniMapTileSpec &t) { t.compressedSize = 0x7FFFFFF0u; }},
        HostileTile{"UncompressedSizePastTheSlot",
                    [](MiniMapTileSpec &t) { t.uncompressedSize = ChoppedMiniMapManager::kMaxUncompressedChop + 1; }},
        HostileTile{"NoUncompressedBytes", [](MiniMapTileSpec &t) { t.uncompressedSize = 0u; }},
        HostileTile{"UnknownContainer", [](MiniMapTileSpec &t) { t.id = 0x12345678u; }},
        HostileTile{"WrongVersion", [](MiniMapTileSpec &t) { t.version = uint8_t(9); }}),
    [](const testing::TestParamInfo<HostileTile> &info) { return std::string(info.param.name); });

// The manager numbers its tiles 0 to 63, so one more finds no place. Unloading the refused chunk
// must not take away a tile that did get in, which is why the count is read again before the full
// file goes.
TEST_F(MiniMapTiles, ASixtyFifthTileIsRefusedAndATileThatDoesNotDecompressIsNotKept)
{
    TileFile full(Tiles(0, ChoppedMiniMapManager::kNumChops));
    full.Load(tiles);
    TileFile extra(Tiles(64, 1));
    EXPECT_EQ(tiles.Loader(extra.Chunk(0)), 1);
    EXPECT_EQ(tiles.GetLoadingChopNum(), ChoppedMiniMapManager::kNumChops);
    EXPECT_EQ(tiles.Unloader(extra.Chunk(0)), 1) << "the refused tile unloads nothing";
    EXPECT_EQ(tiles.GetLoadingChopNum(), ChoppedMiniMapManager::kNumChops);
    full.Unload(tiles);

    // A header that claims fewer bytes than the data holds: decompression stops at the buffer.
    MiniMapTileSpec shortTile = Tile(0);
    // The claimed size is 16 bytes short of the stream the writer packs, so unpacking would run
    // past the size the header gives. The chop must then count as not decompressed, with no
    // texture registered from the partial data.
    shortTile.uncompressedSize = static_cast<uint32_t>(MiniMapTileStream(shortTile).size() - 16);
    TileFile lying(MiniMapTileChunk(shortTile));
    lying.Load(tiles);
    const short chop0[1] = {0};
    tiles.UncompressMaps(chop0, 1);
    EXPECT_FALSE(tiles.IsChopDecompressed(0));
    EXPECT_FALSE(TextureLoaded("MM_TEST_CHOP0"));
    lying.Unload(tiles);
}

// The disc's city map as its file holds it: at the tile and texel where the quick race's
// calibration puts a world point, the tile shows a street exactly where the city has one.
TEST_F(MiniMapTiles, TheCitysTilesShowItsStreetsWhereTheCalibrationPutsThem)
{
    using C = CityLayout;
    using Q = QuickRaceMiniMap;
    TileFile file(CityMiniMapFile("MM_CITY"));
    file.Load(tiles);
    TrackInfo track{};
    track.TrackMapCalibrationUpperLeft = bVector2(Q::kUpperLeftX, Q::kUpperLeftY);
    track.TrackMapCalibrationMapWidthMetres = Q::kWidth;
    // Two texels (1.6 m each) clear of a street's edge either way.
    const float inside = C::kStreetHalf - 4.0f, outside = C::kStreetHalf + 4.0f;
    // Points on either side of a kerb come together, so a map shifted sideways by more than the
    // margin shows the wrong colour at one of them. The flag chooses the expected colour: street
    // or ground.
    const struct
    {
        float x, z; // simulation metres
        bool street;
    } points[] = {
        {0.0f, 40.0f, true},                                   // the avenue at the quick race's start
        {inside, 40.0f, true},                                 // its east side
        {outside, 40.0f, false},                               // past its kerb
        {-outside, 60.0f, false},                              // past its west kerb
        {-100.0f, 250.0f, true},                               // the next street west
        {-150.0f, 200.0f - inside, true},                      // a street across
        {-150.0f, 250.0f, false},                              // a block's middle
        {230.0f, 350.0f, false},                               // east of the city's last street
        {0.0f, C::kMinZ + C::kRows * C::kTile + 20.0f, false}, // the avenue's end, north of the city
    };
    for (const auto &point : points)
    {
        bVector2 uv;
        // The map plane takes z as its first axis and -x as its second, so the point (-100, 250)
        // is passed as (250, 100). Swapping the two or losing the sign would turn or mirror the
        // map.
        Minimap::ConvertPos(bVector2(point.z, -point.x), uv, &track);
        const int column = static_cast<int>(uv.x * 8.0f), row = static_cast<int>(uv.y * 8.0f);
        ASSERT_TRUE(column >= 0 && column < 8 && row >= 0 && row < 8) << point.x << "," << point.z;
        // The map is 8 by 8 tiles, numbered along the rows: column 2 of row 5 is 5 * 8 + 2 = 42.
        // The one-entry list then drops the chop the previous point needed, unless it is the same
        // one. The texture is looked up by this number too, so the file must hold its tiles in
        // chop order from 0.
        const short chop = static_cast<short>(row * 8 + column);
        tiles.UncompressMaps(&chop, 1);
        TextureInfo *info = GetTextureInfo(bStringHash(MiniMapChopTexture("MM_CITY", chop).c_str()), 0, 0);
        ASSERT_NE(info, nullptr) << chop;
        ASSERT_EQ(info->Width, Q::kTileTexels);
        ASSERT_EQ(info->Height, Q::kTileTexels);
        std::vector<u8> rgba(size_t(Q::kTileTexels) * Q::kTileTexels * 4);
        const HostGXPalette palette{info->PaletteData, u32(info->PaletteSize), GX_TL_RGB5A3,
                                    u32(info->NumPaletteEntries)};
        ASSERT_EQ(HostGXDecodeTexture(info->ImageData, u32(info->ImageSize), GX_TF_C4, Q::kTileTexels, Q::kTileTexels,
                                      1, &palette, rgba.data(), u32(rgba.size())),
                  HOSTGX_DECODE_OK);
        // What is left after taking off the whole tile is the place within it: a position of 2.4
        // tiles is 0.4 of the way across, so the column of texels is 0.4 times kTileTexels,
        // rounded down.
        const int tx = static_cast<int>((uv.x * 8.0f - column) * Q::kTileTexels);
        const int ty = static_cast<int>((uv.y * 8.0f - row) * Q::kTileTexels);
        const u8 *texel = &rgba[(size_t(ty) * Q::kTileTexels + tx) * 4];
        const uint8_t *want = point.street ? TrackMapLayout::kStreetRGB : TrackMapLayout::kGroundRGB;
        // Red, green and blue are compared, alpha is not. The margin of 8 leaves room for the
        // palette: opaque RGB5A3 colours keep 5 bits a channel, which puts neighbouring values
        // about 8 apart on the scale of 0 to 255.
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(texel[c], want[c], 8) << point.x << "," << point.z << " chop " << chop << " channel " << c;
    }
    tiles.UncompressMaps(nullptr, 0);
    file.Unload(tiles);
}

TEST(MiniMapHeader, NamesTheChopTexturesAndKeepsAtMost63Characters)
{
    ChoppedMiniMapManager tiles(9);
    tiles.SetMapHeader("MINI_MAP");
    char name[128];
    tiles.GetTextureName(name, sizeof(name), 27);
    EXPECT_STREQ(name, "MINI_MAP_CHOP27");
    // A header of 80 characters goes in and 63 are kept, so a long map name is cut and not
    // refused.
    tiles.SetMapHeader(std::string(80, 'M').c_str());
    EXPECT_EQ(std::string(tiles.GetMapHeader()).size(), 63u);
}

// The position times 8 gives a tile and a fraction within it. Below 0.5 the block takes the
// neighbour before, at 0.5 or more the one after, and the offset is measured in tiles from the
// corner the four share. In the first row 0.30 * 8 = 2.4 gives columns 1 and 2 with offset 0.4,
// and 0.70 * 8 = 5.6 gives rows 5 and 6 with offset 5.6 - 6 = -0.4, hence chops 41, 42, 49 and 50.
TEST(MiniMapChops, TheBlockWhoseSharedCornerIsNearestTheCar)
{
    const struct
    {
        float u, v;
        short chops[4];
        float ox, oy;
    } rows[] = {
        {0.30f, 0.70f, {41, 42, 49, 50}, 0.4f, -0.4f},     // fx 0.4, fy 0.6
        {0.3125f, 0.70f, {42, 43, 50, 51}, -0.5f, -0.4f},  // fx exactly 0.5: the "0.5 or more" row
        {0.70f, 0.3125f, {21, 22, 29, 30}, -0.4f, -0.5f},  // fy exactly 0.5: the same
        {0.26f, 0.26f, {9, 10, 17, 18}, 0.08f, 0.08f},      // both below 0.5
        {0.20f, 0.20f, {9, 10, 17, 18}, -0.4f, -0.4f},     // both 0.5 or more
        {0.01f, 0.01f, {-9, -8, -1, 0}, 0.08f, 0.08f},     // at the edge: chops outside the map
    };
    // Numbers off the map are computed like the others: in the last row 0.01 * 8 = 0.08 picks
    // columns and rows -1 and 0, so the first chop is -1 * 8 - 1 = -9.
    for (const auto &row : rows)
    {
        short chops[4];
        bVector2 offset;
        Minimap::ChooseChops(bVector2(row.u, row.v), chops, offset);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(chops[i], row.chops[i]) << row.u << "," << row.v << " tile " << i;
        EXPECT_NEAR(offset.x, row.ox, 1e-4f) << row.u;
        EXPECT_NEAR(offset.y, row.oy, 1e-4f) << row.v;
    }
}

// The two functions refuse in different ways. ConvertPos overwrites its output with 0, 0 when the
// width is not a positive finite number, while ChooseChops leaves chops and offset as they were.
// The outputs are filled with other values beforehand so that both outcomes show.
TEST(MiniMapChops, ACalibrationOrPositionThatIsNotANumberOrTooLargeIsRefused)
{
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    TrackInfo track{};
    track.TrackMapCalibrationUpperLeft = bVector2(-100.0f, 300.0f);
    for (float width : {kNaN, kInf, 0.0f, -400.0f})
    {
        track.TrackMapCalibrationMapWidthMetres = width;
        bVector2 out(5.0f, 5.0f);
        Minimap::ConvertPos(bVector2(100.0f, 100.0f), out, &track);
        EXPECT_EQ(out.x, 0.0f) << width;
        EXPECT_EQ(out.y, 0.0f) << width;
    }
    // The two finite positions matter as much as the NaN and the infinities: -3e9 is already below
    // the smallest 32-bit int, and converting a float that does not fit in an int is undefined in
    // C++, so a range check has to come before the conversion.
    const bVector2 positions[] = {{kNaN, 0.5f}, {0.5f, kInf}, {-kInf, 0.5f}, {1e30f, 0.5f}, {0.5f, -3e9f}};
    for (const bVector2 &p : positions)
    {
        short chops[4] = {1, 2, 3, 4};
        bVector2 offset(0.25f, 0.25f);
        Minimap::ChooseChops(p, chops, offset);
        EXPECT_EQ(std::vector<short>(chops, chops + 4), (std::vector<short>{1, 2, 3, 4})) << p.x << "," << p.y;
        EXPECT_EQ(offset.x, 0.25f) << p.x << "," << p.y;
        EXPECT_EQ(offset.y, 0.25f) << p.x << "," << p.y;
    }
}

// ---- the element ----

// A police car or racer of the minimap's lists: a car with a pursuit AI that answers what the
// minimap asks.
class PursuitAI : public IPursuitAI
{
  public:
    explicit PursuitAI(UTL::COM::Object *owner) : IPursuitAI(owner) {}
    void StartPatrol() override {}
    void StartRoadBlock() override {}
    void StartFlee() override {}
    void SetInPursuit(bool on) override { inPursuit = on; }
    bool GetInPursuit() const override { return inPursuit; }
    void StartPursuit(AITarget *, ISimable *) override {}
    void DoInPositionGoal() override {}
    void EndPursuit() override {}
    AITarget *GetPursuitTarget() const override { return nullptr; }
    bool StartSupportGoal() override { return false; }
    AITarget *PursuitRequest() override { return nullptr; }
    void SetInFormation(bool) override {}
    bool GetInFormation() const override { return false; }
    void SetInPosition(bool) override {}
    bool GetInPosition() const override { return false; }
    void SetPursuitOffset(const UMath::Vector3 &) override {}
    const UMath::Vector3 &GetPursuitOffset() const override { return zero; }
    void SetInPositionGoal(const UCrc32 &) override {}
    const UCrc32 &GetInPositionGoal() const override { return goal; }
    void SetInPositionOffset(const UMath::Vector3 &) override {}
    const UMath::Vector3 &GetInPositionOffset() const override { return zero; }
    void SetBreaker(bool) override {}
    bool GetBreaker() const override { return false; }
    void SetChicken(bool) override {}
    bool GetChicken() const override { return false; }
    void SetDamagedByPerp(bool) override {}
    bool GetDamagedByPerp() const override { return false; }
    SirenState GetSirenState() const override { return SIREN_OFF; }
    float GetTimeSinceTargetSeen() const override { return 0.0f; }
    void ZeroTimeSinceTargetSeen() override {}
    bool CanSeeTarget(AITarget *) override { return false; }
    const UCrc32 &GetSupportGoal() const override { return goal; }
    void SetSupportGoal(UCrc32) override {}
    void SetWithinEngagementRadius() override { engaged = true; }
    bool WasWithinEngagementRadius() const override { return engaged; }
    bool inPursuit = false;
    bool engaged = true;
    // The getters above return references, so the vector and the goal must be members: a local
    // value would be gone by the time the caller reads it.
    UMath::Vector3 zero = {0.0f, 0.0f, 0.0f};
    UCrc32 goal;
};

class Body : public simtest::FakeICollisionBody
{
  public:
    explicit Body(UTL::COM::Object *owner) : simtest::FakeICollisionBody(owner) {}
    const UMath::Vector3 &GetForwardVector() const override { return forward; }
    UMath::Vector3 forward = {0.0f, 0.0f, 1.0f};
};

// Members are built in the order declared, so car exists before ai and body take its address, and
// it is destroyed after them. Joining the vehicle list last and leaving it first keeps half-built
// and half-destroyed cars out of the list. Moving car below the other two would break this.
struct Car
{
    explicit Car(eVehicleList list) : ai(&car), body(&car)
    {
        car.V().AddToList(list);
    }
    ~Car() { car.V().UnList(); }
    nistest::NISCarFake car;
    PursuitAI ai;
    Body body;
};

// The tile manager, its header and the written package are in place before the Minimap is made on
// that package. The track table is swapped for a single row that carries the current race's track
// number, so a lookup by that number can find it.
class MiniMapElement : public HudTest
{
  protected:
    void SetUp() override
    {
        HudTest::SetUp();
        ChoppedMiniMapManager::Init();
        ChoppedMiniMapManager::Get()->SetMapHeader("MINI_MAP");
        Build();
        mFE.rig.AddPackage("HUD_PursuitTest.fng", HudPursuitPackage().Write());
        cFEng::Get()->PushNoControlPackage("HUD_PursuitTest.fng", 102);
        map = std::make_unique<Minimap>("HUD_PursuitTest.fng", 0);
        map->Toggle(Minimap::kMask);
        // A map 1000 m across with its upper-left corner at the map plane's origin.
        track.TrackNumber = static_cast<short>(TheRaceParameters.TrackNumber);
        track.TrackMapCalibrationUpperLeft = bVector2(0.0f, 0.0f);
        track.TrackMapCalibrationMapWidthMetres = 1000.0f;
        // The track table, its count and the police switch are globals, so their old values are
        // kept for TearDown. The table has to go back, because track dies with the fixture and the
        // global would be left pointing at it.
        mSavedTable = TrackInfo::TrackInfoTable;
        mSavedCount = TrackInfo::NumTrackInfo;
        TrackInfo::TrackInfoTable = &track;
        TrackInfo::NumTrackInfo = 1;
        mSavedShowAll = Minimap::MinimapShowNonPursuitCops;
    }
    void TearDown() override
    {
        // The map goes before the package it was made on is popped. The pivot is also put back to
        // 0 below, so a test that stops between its two widescreen calls leaves no shift for the
        // next one.
        map.reset();
        cFEng::Get()->PopNoControlPackage("HUD_PursuitTest.fng");
        TrackInfo::TrackInfoTable = mSavedTable;
        TrackInfo::NumTrackInfo = mSavedCount;
        Minimap::MinimapShowNonPursuitCops = mSavedShowAll;
        Minimap::MinimapPivotX = 0.0f;
        HudTest::TearDown();
    }
    // The map-plane point (z, -x) of normalised map coordinates on this track.
    static UMath::Vector3 WorldAt(float u, float v) { return {(v - 1.0f) * 1000.0f, 0.0f, u * 1000.0f}; }
    FEObject *Obj(const char *name) { return FEngFindObject("HUD_PursuitTest.fng", FEHashUpper(name)); }
    // Reads a turn about the z axis alone, stored as z = sin(a/2) and w = cos(a/2): with both near
    // 0.7071 the result is 90 degrees. The doubling lets the result run from -360 to 360, so where
    // half turns occur it is compared through Wrapped.
    static float RotationDegrees(FEObject *object)
    {
        const FEQuaternion &q = object->GetObjData()->Rot;
        return 2.0f * std::atan2(q.z, q.w) * 180.0f / 3.14159265f;
    }
    FEVector3 Pos(const char *name) { return Obj(name)->GetObjData()->Pos; }

    std::unique_ptr<Minimap> map;
    TrackInfo track = {};
    TrackInfo *mSavedTable = nullptr;
    int mSavedCount = 0;
    int mSavedShowAll = 0;
};

TEST_F(MiniMapElement, TheCarsBlockIsShownWholeAndMovedByItsOffset)
{
    Car player(VEHICLE_PLAYERS);
    // WorldAt(0.30, 0.70) is (-300, 0, 300) in the world and so (300, 300) in the map plane. On
    // this 1000 m map that comes back as u = 300 / 1000 = 0.3 and v = 1 - 300 / 1000 = 0.7.
    player.car.mPosition = WorldAt(0.30f, 0.70f);
    testsupport::NeutralPlayer driver(&player.car, &player.car);
    const FEVector3 home = Pos("TRACK_MAP");
    map->Update(&driver); // the first update finds the car; the second places its block
    map->Update(&driver);
    EXPECT_NEAR(map->GetTrackTargetNormalized().x, 0.30f, 1e-4f);
    EXPECT_NEAR(map->GetTrackTargetNormalized().y, 0.70f, 1e-4f);
    EXPECT_EQ(map->GetSpeedZoomScale(), 1.0f) << "the map never zooms with speed";
    const char *const tiles[4] = {"TRACK_MAP1", "TRACK_MAP2", "TRACK_MAP3", "TRACK_MAP4"};
    const int chops[4] = {41, 42, 49, 50};
    for (int i = 0; i < 4; ++i)
    {
        auto *tile = static_cast<FEImage *>(Obj(tiles[i]));
        EXPECT_EQ(FEngGetTextureHash(tile), FEngHashString("MINI_MAP_CHOP%d", chops[i])) << tiles[i];
        const auto *data = reinterpret_cast<const FEImageData *>(tile->GetObjData());
        EXPECT_NEAR(data->UpperLeft.x, 0.0f, 1e-5f);
        EXPECT_NEAR(data->LowerRight.x, 1.0f, 1e-5f);
    }
    // 51.2 pixels right of and above the block's centre: the map moves the other way.
    const FEVector3 moved = Pos("TRACK_MAP");
    // The whole map is 1024 pixels wide, 8 tiles of 128, so an offset of 0.4 tiles is 51.2 pixels.
    // The pivot sits at the car's place in the block, which makes the block turn about the car and
    // not about its own centre.
    EXPECT_NEAR(moved.x, home.x - 51.2f, 1e-3f);
    EXPECT_NEAR(moved.y, home.y + 51.2f, 1e-3f);
    EXPECT_NEAR(Obj("TRACK_MAP")->GetObjData()->Pivot.x, 51.2f, 1e-3f);
    EXPECT_NEAR(Obj("TRACK_MAP")->GetObjData()->Pivot.y, -51.2f, 1e-3f);
}

// An angle in degrees brought into -180 .. 180.
float Wrapped(float degrees)
{
    // std::remainder takes off the nearest multiple of 360, where fmod would cut towards zero: 350
    // becomes -10 and -270 becomes 90. Angles a full turn apart therefore compare as equal.
    return std::remainder(degrees, 360.0f);
}

TEST_F(MiniMapElement, TheTurningMapKeepsWhatLiesAheadOfTheCarAboveIt)
{
    Car player(VEHICLE_PLAYERS);
    player.car.mPosition = WorldAt(0.5f, 0.5f);
    testsupport::NeutralPlayer driver(&player.car, &player.car);
    database.CurrentUserProfiles[0].TheOptionsSettings.TheGameplaySettings.ExploringMiniMapMode = 1; // turning
    FEObject *icon = Obj("MMICON_SPRINT_0");
    ASSERT_NE(icon, nullptr);
    // Map-plane headings and their angles from the map's north towards its east.
    const struct
    {
        float dx, dy, degrees;
    } rows[] = {{0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 90.0f}, {0.0f, -1.0f, 180.0f}, {-1.0f, 0.0f, -90.0f}};
    // The block turns by the opposite of the heading, and GetPolyRotation equals the heading, so
    // the two cancel for an icon: heading east, the map stands at -90 and the counter-turn at 90.
    // The car's own arrow stays at 0.
    for (const auto &row : rows)
    {
        player.body.forward = {-row.dy, 0.0f, row.dx}; // world (x, y, z) of map-plane (z, -x)
        map->Update(&driver);
        EXPECT_NEAR(Wrapped(map->GetPolyRotation() - row.degrees), 0.0f, 0.1f) << row.degrees;
        EXPECT_NEAR(Wrapped(RotationDegrees(Obj("TRACK_MAP")) + row.degrees), 0.0f, 0.1f) << row.degrees;
        EXPECT_NEAR(RotationDegrees(Obj("PLAYERCARINDICATOR")), 0.0f, 0.1f) << row.degrees;
        // A place 50 m ahead (0.05 of the map) stands straight above the car, upright.
        const UMath::Vector3 ahead = WorldAt(0.5f + 0.05f * row.dx, 0.5f - 0.05f * row.dy);
        map->UpdateElementArt(bVector2(ahead.z, -ahead.x), bVector2(row.dx, row.dy), icon, false);
        float x = 0.0f, y = 0.0f;
        FEngGetCenter(icon, x, y);
        EXPECT_NEAR(x - map->GetTrackMapCentre().x, 0.0f, 0.05f) << row.degrees;
        EXPECT_NEAR(y - map->GetTrackMapCentre().y, -1024.0f * 0.05f, 0.05f) << row.degrees;
        EXPECT_NEAR(RotationDegrees(icon), 0.0f, 0.1f) << row.degrees;
    }
}

TEST_F(MiniMapElement, TheMapTurnsWithTheCarUnlessItsModeIsStatic)
{
    Car player(VEHICLE_PLAYERS);
    player.car.mPosition = WorldAt(0.5f, 0.5f);
    player.body.forward = {0.0f, 0.0f, 1.0f}; // map-plane direction (1, 0), east: 90 degrees
    testsupport::NeutralPlayer driver(&player.car, &player.car);
    GameplaySettings &g = database.CurrentUserProfiles[0].TheOptionsSettings.TheGameplaySettings;
    g.ExploringMiniMapMode = 1; // turning
    map->Update(&driver);
    EXPECT_TRUE(map->IsRotatingWithPlayer());
    EXPECT_NEAR(RotationDegrees(Obj("TRACK_MAP")), -90.0f, 0.1f);
    EXPECT_NEAR(RotationDegrees(Obj("PLAYERCARINDICATOR")), 0.0f, 0.1f);
    EXPECT_NEAR(map->GetPolyRotation(), 90.0f, 0.1f);
    g.ExploringMiniMapMode = 0; // MMM_STATIC: north up, the arrow turns
    map->Update(&driver);
    EXPECT_FALSE(map->IsRotatingWithPlayer());
    EXPECT_NEAR(RotationDegrees(Obj("TRACK_MAP")), 0.0f, 0.1f);
    EXPECT_NEAR(RotationDegrees(Obj("PLAYERCARINDICATOR")), 90.0f, 0.1f);
    EXPECT_EQ(map->GetPolyRotation(), 0.0f) << "icons are not counter-turned";
    // In a race the racing mode counts.
    Race(GRace::kRaceType_P2P, true);
    // ExploringMiniMapMode is still 0 from the step before, so if the map turns now, the racing
    // setting is the one being read.
    g.RacingMiniMapMode = 1;
    map->Update(&driver);
    EXPECT_TRUE(map->IsRotatingWithPlayer());
}

TEST_F(MiniMapElement, IconsStopAtTheRimAndFadeToNothingUnlessTheGPSLeadsThere)
{
    FEObject *icon = Obj("PLAYERCARINDICATOR");
    map->SetTrackTarget(bVector2(0.5f, 0.5f), 0.0f, &track);
    const FEVector2 centre = map->GetTrackMapCentre();
    // Distance has two effects. Past 0.06 of the map the icon is held at the rim, and past about
    // 0.1 it fades, with nothing left at 0.24. The value at 0.2 fits a straight fall between those
    // two: 0.04 / 0.14 * 255 = 72.86, cut to 72. With the GPS flag the icon is still held at the
    // rim but keeps full alpha, even at 0.3.
    const struct
    {
        float du;
        bool gps;
        unsigned alpha;
    } rows[] = {{0.05f, false, 255}, {0.1f, false, 255}, {0.2f, false, 72}, {0.24f, false, 0}, {0.3f, true, 255}};
    for (const auto &row : rows)
    {
        const UMath::Vector3 w = WorldAt(0.5f + row.du, 0.5f);
        map->UpdateElementArt(bVector2(w.z, -w.x), bVector2(1.0f, 0.0f), icon, row.gps);
        float x = 0.0f, y = 0.0f;
        FEngGetCenter(icon, x, y);
        const float r = row.du < 0.06f ? row.du : 0.06f; // the rim, 0.06 of the map from the car
        EXPECT_NEAR(x - centre.x, 1024.0f * r, 0.05f) << row.du;
        EXPECT_NEAR(y - centre.y, 0.0f, 0.05f) << row.du;
        EXPECT_EQ(static_cast<unsigned>(FEngGetObjectColor(icon)) >> 24, row.alpha) << row.du;
    }
    // Turned with the map: an icon east of the car shows above it when the car heads east.
    const UMath::Vector3 w = WorldAt(0.55f, 0.5f);
    map->SetTrackTarget(bVector2(0.5f, 0.5f), 90.0f, &track);
    map->UpdateElementArt(bVector2(w.z, -w.x), bVector2(1.0f, 0.0f), icon, false);
    float x = 0.0f, y = 0.0f;
    FEngGetCenter(icon, x, y);
    EXPECT_NEAR(x - centre.x, 0.0f, 0.05f);
    EXPECT_NEAR(y - centre.y, -1024.0f * 0.05f, 0.05f);
    EXPECT_NEAR(RotationDegrees(icon), 0.0f, 0.1f) << "pointing the car's way, it points up";
}

// The answer and the icon's own flag go together: the sprint icon gets false and loses its flag as
// a side effect, the unlock icon keeps both. The case rests on the GPS being off, so that is
// asserted first.
TEST(MiniMapIcons, AnIconLosesItsGPSFlagOnceTheGPSIsOffUnlessItUnlocksAnArea)
{
    ASSERT_FALSE(GPS_IsEngaged());
    GIcon sprint(GIcon::kType_RaceSprint, {1, 2, 3}, 0.0f);
    GIcon unlock(GIcon::kType_AreaUnlock, {1, 2, 3}, 0.0f);
    sprint.SetGPSing();
    unlock.SetGPSing();
    EXPECT_FALSE(Minimap::TakeGPSTarget(sprint));
    EXPECT_FALSE(sprint.GetIsGPSing()) << "the flag itself is cleared";
    EXPECT_TRUE(Minimap::TakeGPSTarget(unlock));
    EXPECT_TRUE(unlock.GetIsGPSing());
}

TEST_F(MiniMapElement, PoliceCarsFlashInPursuitAndOnlyEightAreDrawn)
{
    Minimap::MinimapShowNonPursuitCops = 1;
    Car player(VEHICLE_PLAYERS);
    player.car.mPosition = WorldAt(0.5f, 0.5f);
    testsupport::NeutralPlayer driver(&player.car, &player.car);
    std::vector<std::unique_ptr<Car>> cops;
    for (int i = 0; i < 9; ++i)
    {
        // Cars are held by pointer because their address is handed to other objects and to the
        // vehicle list; they must not move as the vector grows. They stand 0.001 of the map apart,
        // well inside the rim, so none is held there or faded.
        cops.push_back(std::make_unique<Car>(VEHICLE_AICOPS));
        cops.back()->car.mPosition = WorldAt(0.5f + 0.001f * static_cast<float>(i + 1), 0.5f);
        cops.back()->ai.inPursuit = true;
    }
    // The counter runs 0 .. 8: blue 0-2, grey 3, red 4-6, grey 7 and 8, and round again.
    const unsigned int expected[] = {0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFFCCCCCC, 0xFFA00000,
                                     0xFFA00000, 0xFFA00000, 0xFFCCCCCC, 0xFFCCCCCC, 0xFF0000FF};
    for (unsigned int colour : expected)
    {
        map->Update(&driver);
        EXPECT_EQ(static_cast<unsigned int>(FEngGetObjectColor(Obj("MMICON_COPCAR_0"))), colour)
            << "counter " << map->GetCopFlashCounter();
    }
    // Ten updates have brought the counter round to 0 again, so the next one makes it 1, a blue
    // step for a chasing car. Grey here therefore comes from the pursuit flag and not from the
    // flash.
    cops[0]->ai.inPursuit = false;
    map->Update(&driver);
    EXPECT_EQ(static_cast<unsigned int>(FEngGetObjectColor(Obj("MMICON_COPCAR_0"))), 0xFFCCCCCCu)
        << "not chasing: grey";
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(Shown(Obj(("MMICON_COPCAR_" + std::to_string(i)).c_str()))) << i;
    // The ninth car has no image to take: the eighth image shows the eighth car.
    float x = 0.0f, y = 0.0f;
    FEngGetCenter(Obj("MMICON_COPCAR_7"), x, y);
    EXPECT_NEAR(x - map->GetTrackMapCentre().x, 1024.0f * 0.008f, 0.05f);
    // Out of every pursuit, with only pursuing police shown, none is drawn.
    Minimap::MinimapShowNonPursuitCops = 0;
    map->Update(&driver);
    EXPECT_FALSE(Shown(Obj("MMICON_COPCAR_0")));
}

// The racer stands at v = 0.49, 0.01 up the map from the car, which is 10.24 pixels above the
// centre. That holds because the map is not turned here: the player's default heading is east, and
// on a turning map a racer to the north would show to the left.
TEST_F(MiniMapElement, RacersTakeTheirImagesInListOrder)
{
    Car player(VEHICLE_PLAYERS);
    player.car.mPosition = WorldAt(0.5f, 0.5f);
    testsupport::NeutralPlayer driver(&player.car, &player.car);
    Car racer(VEHICLE_AIRACERS);
    racer.car.mPosition = WorldAt(0.5f, 0.49f);
    map->Update(&driver);
    EXPECT_TRUE(Shown(Obj("MMICON_AIRACER_0")));
    EXPECT_FALSE(Shown(Obj("MMICON_AIRACER_1")));
    float x = 0.0f, y = 0.0f;
    FEngGetCenter(Obj("MMICON_AIRACER_0"), x, y);
    EXPECT_NEAR(y - map->GetTrackMapCentre().y, -1024.0f * 0.01f, 0.05f);
}

// The shift works on positions as they stand: true takes 120 off the horizontal ones and sets the
// shared pivot, false puts both back. Vertical positions do not change.
TEST_F(MiniMapElement, TheWidescreenLayoutShiftsTheMapAndTwoCallsCancel)
{
    const FEVector3 tile = Pos("TRACK_MAP1");
    const FEVector2 centre = map->GetTrackMapCentre();
    map->AdjustForWidescreen(true);
    EXPECT_EQ(Minimap::MinimapPivotX, -120.0f);
    EXPECT_NEAR(map->GetTrackMapCentre().x, centre.x - 120.0f, 1e-4f);
    EXPECT_NEAR(Pos("TRACK_MAP1").x, tile.x - 120.0f, 1e-4f);
    EXPECT_NEAR(Pos("PLAYERCARINDICATOR").y, centre.y, 1e-4f);
    map->AdjustForWidescreen(false);
    EXPECT_EQ(Minimap::MinimapPivotX, 0.0f);
    EXPECT_NEAR(map->GetTrackMapCentre().x, centre.x, 1e-4f);
    EXPECT_NEAR(Pos("TRACK_MAP1").x, tile.x, 1e-4f);
}
} // namespace
