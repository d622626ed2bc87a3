/*
 * Follows a sun record from a chunk in memory to the screen: the table it lands in, the choice by
 * name hash, the light direction and flares, the layer polygons, the visibility measurement and
 * the final draws. Nearly everything read here is global, so the fixtures put it back between
 * tests. A chunk must be loaded before a sun is chosen, because the current sun points into the
 * table, and it is lost when the LoadedChunks object goes. Where drawing is involved, a null
 * graphics back end counts the draws instead of producing a picture.
 */
#include "render/sun.h"

#include "base/string_hash.h"
#include "camera/camera.h"
#include "host/gx_backend.h"
#include "main/game_flow.h"
#include "render/engine_plat.h"
#include "render/eview.h"
#include "render/lights.h"
#include "render/texture.h"
#include "render/vertex_shading.h"
#include "support/render_writer.h"
#include "support/string_pool_hold.h"
#include "support/sun_writer.h"
#include "support/view_fixture.h"
#include "track/loading_track_entry.h"
#include "track/rain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using namespace testsupport;

// The name is stored with its hash because SetCurrentSunInfo searches by hash. Version 2 is the
// default, since a version 1 record is not accepted as a sun.
SunRecordDesc Record(const char *name, float x, float y, float z, int version = 2)
{
    SunRecordDesc r;
    r.version = version;
    r.name = name;
    r.nameHash = bStringHash(name);
    r.position[0] = x;
    r.position[1] = y;
    r.position[2] = z;
    return r;
}

class SunData : public testing::Test
{
  protected:
    void SetUp() override
    {
        // Globals are reset before the test as well as after it, so what an earlier fixture left
        // behind does not matter.
        Reset();
        eInitTextures();
        stringPool.Open();
    }
    void TearDown() override
    {
        Reset();
        stringPool.Close();
    }
    void Reset()
    {
        SunInfoTable = nullptr;
        NumSunInfo = 0;
        SunInfo = nullptr;
        SunPosition = bVector3(0.0f, 0.0f, 0.0f);
        // The w of 1 differs from the 0 written when a sun is chosen, so a direction that was
        // never updated does not pass for a new one.
        WorldLightDirectionVector = bVector4(-0.627587f, -0.550515f, 0.364162f, 1.0f);
        SunTrackUnloader();
        gTheTimeOfDay = eTOD_MIDDAY;
        // Empties the flare pool, so that a test can expect its own flares from index 0 on.
        eResestLightFlarePool();
        // Tests attach cameras and rain from their own stack to this view. Those are gone by
        // tear-down, so the pointers must not stay.
        eViews[EVIEW_PLAYER1].pCamera = nullptr;
        eViews[EVIEW_PLAYER1].Precipitation = nullptr;
    }
    // The first three parts come from a division by the length and get a tolerance; w is a set
    // value and is compared exactly.
    static void ExpectDirection(float x, float y, float z, float w)
    {
        EXPECT_NEAR(WorldLightDirectionVector.x, x, 1e-6f);
        EXPECT_NEAR(WorldLightDirectionVector.y, y, 1e-6f);
        EXPECT_NEAR(WorldLightDirectionVector.z, z, 1e-6f);
        EXPECT_EQ(WorldLightDirectionVector.w, w);
    }

    SharedStringPoolHold stringPool;
};

TEST_F(SunData, TheLaterRecordOfANameWinsAndGivesTheLightDirection)
{
    // Two records share a name with different positions, so the result shows which of them was
    // taken.
    LoadedChunks chunk(SunChunk({Record("MIDDAY", 1, 2, 3), Record("SUNSET", 5, 5, 5), Record("MIDDAY", 0, 300, 400)}));
    ASSERT_EQ(NumSunInfo, 3);
    // The table has to start on a 16-byte boundary, wherever the chunk itself begins.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(SunInfoTable) % 16, 0u);

    SetCurrentSunInfo(bStringHash("MIDDAY"));
    ASSERT_EQ(SunInfo, &SunInfoTable[2]);
    EXPECT_EQ(SunPosition.y, 300.0f);
    EXPECT_EQ(SunPosition.z, 400.0f);
    // The direction is the position divided by its length: (0, 300, 400) has length 500, giving
    // 0.6 and 0.8.
    ExpectDirection(0.0f, 0.6f, 0.8f, 0.0f);

    chunk.Unload();
    EXPECT_EQ(SunInfoTable, nullptr);
    EXPECT_EQ(NumSunInfo, 0);
}

TEST_F(SunData, AVersionOneRecordLeavesNoSunAndPointsTheLightAlongX)
{
    // The name matches and just the version is 1, so the version is what rules the record out.
    LoadedChunks chunk(SunChunk({Record("MIDDAY", 0, 300, 400, 1)}));
    SetCurrentSunInfo(bStringHash("MIDDAY"));
    EXPECT_EQ(SunInfo, nullptr);
    EXPECT_EQ(SunPosition.x, 0.0f);
    EXPECT_EQ(SunPosition.z, 0.0f);
    // The position is zero here and has no direction of its own, so the x axis is used. The light
    // is rewritten, unlike when the name is missing altogether.
    ExpectDirection(1.0f, 0.0f, 0.0f, 0.0f);
}

TEST_F(SunData, AMissingNameClearsThePositionAndKeepsTheDirection)
{
    LoadedChunks chunk(SunChunk({Record("MIDDAY", 0, 300, 400)}));
    // A valid sun first gives the direction a known value, which the failed searches below must
    // leave as it is.
    SetCurrentSunInfo(bStringHash("MIDDAY"));
    // A hash that no record has and a hash of zero are treated alike.
    for (unsigned int hash : {bStringHash("DAWN"), 0u})
    {
        SetCurrentSunInfo(hash);
        EXPECT_EQ(SunInfo, nullptr);
        EXPECT_EQ(SunPosition.y, 0.0f);
        ExpectDirection(0.0f, 0.6f, 0.8f, 0.0f);
    }
}

TEST_F(SunData, TheTimeOfDayChoosesSunsetOrMidday)
{
    LoadedChunks chunk(SunChunk({Record("MIDDAY", 0, 0, 10), Record("SUNSET", 10, 0, 0)}));
    // Without an argument the name is derived from gTheTimeOfDay, which Reset has set to midday.
    SetCurrentSunInfo();
    ASSERT_NE(SunInfo, nullptr);
    EXPECT_EQ(SunInfo->NameHash, bStringHash("MIDDAY"));
    gTheTimeOfDay = eTOD_SUNSET;
    SetCurrentSunInfo();
    ASSERT_NE(SunInfo, nullptr);
    EXPECT_EQ(SunInfo->NameHash, bStringHash("SUNSET"));
}

TEST_F(SunData, TheCountIsWholeRecordsInTheChunkAndOtherChunksAreRefused)
{
    {
        LoadedChunks chunk(SunChunk({Record("MIDDAY", 0, 0, 10), Record("SUNSET", 10, 0, 0)}, 0, 271));
        EXPECT_EQ(NumSunInfo, 2);
    }
    {
        // Shorter than the padding to the first record.
        ChunkWriter w;
        // A payload of one word ends before the first record would begin. The count has to come
        // out as 0 there, not as a negative or huge number.
        w.Begin(BCHUNK_SUN).Word(0).End();
        LoadedChunks chunk(w.Bytes());
        EXPECT_EQ(NumSunInfo, 0);
        SetCurrentSunInfo(bStringHash("MIDDAY"));
        EXPECT_EQ(SunInfo, nullptr);
    }
    ChunkWriter other;
    other.Begin(0x34203).Word(0).End();
    std::vector<uint8_t> bytes = other.Bytes();
    // The handlers are called directly because their return value is what matters: 0 says that the
    // chunk is not theirs.
    EXPECT_EQ(LoaderSun(reinterpret_cast<bChunk *>(bytes.data())), 0);
    EXPECT_EQ(UnloaderSun(reinterpret_cast<bChunk *>(bytes.data())), 0);
}

TEST_F(SunData, UnloadingTheTableLeavesNoCurrentSun)
{
    {
        LoadedChunks chunk(SunChunk({Record("MIDDAY", 1, 2, 3)}));
        SetCurrentSunInfo(bStringHash("MIDDAY"));
        ASSERT_NE(SunInfo, nullptr);
    }
    // The chunk was unloaded at the end of the block. SunInfo pointed into its table, so it has to
    // be cleared along with it.
    EXPECT_EQ(SunInfo, nullptr);
    Camera camera;
    // The view gets a camera, so the false below comes from the missing sun and not from a missing
    // camera.
    eViews[EVIEW_PLAYER1].pCamera = &camera;
    EXPECT_FALSE(IsSunInFrustrum(&eViews[EVIEW_PLAYER1]));
}

TEST_F(SunData, GetSunPosAddsTheCameraAndWritesNothingWithoutASun)
{
    // The value -7 is one that no result here produces, so it shows whether the outputs were
    // written.
    float x = -7.0f, y = -7.0f, z = -7.0f;
    GetSunPos(nullptr, &x, &y, &z);
    EXPECT_EQ(x, -7.0f);

    LoadedChunks chunk(SunChunk({Record("MIDDAY", 1, 2, 3)}));
    SetCurrentSunInfo(bStringHash("MIDDAY"));
    // Without a view there is no camera to add, and the record's own position comes out.
    GetSunPos(nullptr, &x, &y, &z);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(z, 3.0f);

    Camera camera;
    camera.CurrentKey.Position = bVector3(10.0f, 20.0f, 30.0f);
    eViews[EVIEW_PLAYER1].pCamera = &camera;
    GetSunPos(&eViews[EVIEW_PLAYER1], &x, &y, &z);
    // The sun moves with the viewer: camera (10, 20, 30) plus record (1, 2, 3).
    EXPECT_EQ(x, 11.0f);
    EXPECT_EQ(y, 22.0f);
    EXPECT_EQ(z, 33.0f);
}

TEST_F(SunData, TheIntensityIsZeroInATunnelWhateverTheRain)
{
    eView *view = &eViews[EVIEW_PLAYER1];
    // The view has no rain yet, which counts as full sun.
    EXPECT_EQ(GetSunIntensity(view), 1.0f);
    Rain rain(view, RAIN);
    rain.CloudIntensity = 0.25f;
    view->Precipitation = &rain;
    // Cloud takes its share away: 1 - 0.25.
    EXPECT_EQ(GetSunIntensity(view), 0.75f);
    rain.inTunnel = 1;
    // The cloud value is still 0.25, so the tunnel overrides the sum instead of adding to it.
    EXPECT_EQ(GetSunIntensity(view), 0.0f);
}

TEST_F(SunData, TheSunIsTwoPoolFlaresOutOfThePlayersViews)
{
    LoadedChunks chunk(SunChunk({Record("MIDDAY", 0, 0, 500)}));
    SetCurrentSunInfo(bStringHash("MIDDAY"));
    Camera camera;
    camera.CurrentKey.Position = bVector3(10.0f, 20.0f, 30.0f);
    eViews[EVIEW_PLAYER1].pCamera = &camera;

    RenderSunAsFlare();
    ASSERT_EQ(ActivePoolIndex, 2);
    EXPECT_EQ(PoolOfFlaresXcludeView[0], 0x3Eu);
    EXPECT_EQ(PoolOfFlaresXcludeView[1], 0x3F0036u);
    // The sun is straight up, so both flares stand above the camera's height of 30, by 40 and by
    // 60. The record's distance of 500 does not enter, just its direction, and x stays that of the
    // camera.
    EXPECT_EQ(PoolLightFlareList[0].PositionZ, 70.0f);
    EXPECT_EQ(PoolLightFlareList[1].PositionZ, 90.0f);
    EXPECT_EQ(PoolLightFlareList[1].PositionX, 10.0f);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(PoolLightFlareList[i].Type, ELF_SUN_FLARE);
        EXPECT_EQ(PoolLightFlareList[i].Flags, ELF_N_DIRECTIONAL);
    }

    // A full pool takes nothing more.
    while (eGetNextLightFlareInPool(0) != nullptr)
    {
    }
    RenderSunAsFlare();
    // With no slot left the index stays at the pool's size instead of running past it.
    EXPECT_EQ(ActivePoolIndex, kNumPoolLightFlares);
}

TEST_F(SunData, TrackLoadResolvesTheSunTexturesWithTheDefaultAsFallBack)
{
    TexturePackDesc defaults;
    defaults.name = "DEFAULTS";
    defaults.filename = "TRACKS\\DEFAULTS.BIN";
    // No texture with a sun's name is loaded, so each lookup has to fall back to this one.
    defaults.textures = {SolidTexture("DEFAULTALPHA", 8, 255, 0, 255)};
    LoadedChunks pack(TexturePackChunk(defaults));
    // If the default were null, the comparisons below would hold without proving anything.
    ASSERT_NE(DefaultTextureInfo, nullptr);
    LoadedChunks chunk(SunChunk({Record("MIDDAY", 0, 0, 500)}));

    SunTrackLoader();
    // Loading the track also chooses the current sun; the test never calls SetCurrentSunInfo
    // itself.
    EXPECT_NE(SunInfo, nullptr);
    for (TextureInfo *texture : SunTextures)
        EXPECT_EQ(texture, DefaultTextureInfo);
    // Unloading clears the pointers, so that none is left to a texture whose pack goes away.
    SunTrackUnloader();
    for (TextureInfo *texture : SunTextures)
        EXPECT_EQ(texture, nullptr);
}
} // namespace

#include "render/sun_render.h"

namespace
{
class SunPolys : public testing::Test
{
  protected:
    // Visibility scales the alpha of the layers that are built, so each test starts from full
    // visibility.
    void SetUp() override { SunVisibility = 1.0f; }
    void TearDown() override
    {
        SunVisibility = 1.0f;
        eInitSunPat();
    }
    // Fields not named here are zero, which means no offset, no starting angle and black. The
    // intensity is 1, so alpha depends on visibility unless a test changes the scale.
    static SunLayer Layer(int texture, float size, float sweep)
    {
        SunLayer layer = {};
        layer.Texture = texture;
        layer.IntensityScale = 1.0f;
        layer.Size = size;
        layer.SweepAngleAmount = sweep;
        return layer;
    }
    // Gives a corner as seen from the layer's centre, so that squares at different places on the
    // screen can be compared. The depth is passed on unchanged.
    static bVector3 Relative(const ePoly &poly, int corner, float cx, float cy)
    {
        return bVector3(poly.Vertices[corner].x - cx, poly.Vertices[corner].y - cy, poly.Vertices[corner].z);
    }
};

TEST_F(SunPolys, AQuarterSweepTurnsALayerAQuarterTurnAcrossTheScreen)
{
    const float size = 100.0f;
    SunLayer halo = Layer(SUNTEX_HALO, 64.0f, 0.25f);
    halo.OffsetX = 3.0f;
    halo.OffsetY = -2.0f;
    ePoly left, right;
    // The sweep runs from one size left of the screen to one size right of it. At x = -100 the
    // fraction is 0, and at 740 it is 1, which gives the full 0.25 of a turn.
    eBuildSunPoly(&left, &halo, size, -size, 200.0f);
    eBuildSunPoly(&right, &halo, size, 640.0f + size, 200.0f);
    // At the left edge the square is upright about its centre (half size 32).
    const bVector3 upright = Relative(left, 0, -size + 3.0f, 198.0f);
    EXPECT_NEAR(upright.x, -32.0f, 1e-3f);
    EXPECT_NEAR(upright.y, -32.0f, 1e-3f);
    EXPECT_EQ(upright.z, 1.0f);
    // A quarter turn later each corner stands where the one before it stood.
    for (int i = 0; i < 4; ++i)
    {
        const bVector3 now = Relative(right, i, 640.0f + size + 3.0f, 198.0f);
        // Adding 3 modulo 4 steps back one corner, so that corner 0 is compared with corner 3.
        const bVector3 was = Relative(left, (i + 3) % 4, -size + 3.0f, 198.0f);
        EXPECT_NEAR(now.x, was.x, 1e-3f) << "corner " << i;
        EXPECT_NEAR(now.y, was.y, 1e-3f) << "corner " << i;
    }
}

TEST_F(SunPolys, ACentreLayerSweepsOverAtLeastItsOwnSize)
{
    // The sweep fraction uses max(size, Size) for a centre layer only: at x = -Size the centre
    // layer is at the start of its sweep, the halo a little past it.
    SunLayer centre = Layer(SUNTEX_CENTER, 64.0f, 0.25f);
    SunLayer halo = Layer(SUNTEX_HALO, 64.0f, 0.25f);
    ePoly a, b;
    // Both layers get a size of 10 and the same x. For the centre layer max(10, 64) puts the start
    // of the sweep at -64, exactly where it stands.
    eBuildSunPoly(&a, &centre, 10.0f, -64.0f, 0.0f);
    eBuildSunPoly(&b, &halo, 10.0f, -64.0f, 0.0f);
    // The square is still upright here: centre -64 less half of 64 is -96.
    EXPECT_NEAR(a.Vertices[0].x, -64.0f - 32.0f, 1e-3f);
    EXPECT_NEAR(a.Vertices[0].y, -32.0f, 1e-3f);
    // For the halo the sweep starts at -10, so a position of -64 lies 54 away from that start and
    // the square is turned. Its corner has left the upright height of -32 by more than 1.
    EXPECT_GT(std::fabs(b.Vertices[0].y + 32.0f), 1.0f);
}

TEST_F(SunPolys, AlphaIsIntensityTimesVisibilityTimesTheMaximum)
{
    struct Row
    {
        float scale, visibility;
        uint32_t alpha;
    };
    // The product with 127 is cut, not rounded: 63.5 gives 63, and 1024/1025 gives 126.88 and so
    // 126. That ratio is what a measurement with 1024 counted pixels and one added to the divisor
    // would read. A scale of 2 gives 254, so 127 is no upper limit.
    for (const Row &r : {Row{1.0f, 1.0f, 127}, Row{0.5f, 1.0f, 63}, Row{1.0f, 1.0f / 1025.0f * 1024.0f, 126},
                         Row{2.0f, 1.0f, 254}, Row{1.0f, 0.0f, 0}})
    {
        SunVisibility = r.visibility;
        SunLayer layer = Layer(SUNTEX_RING, 16.0f, 0.0f);
        layer.IntensityScale = r.scale;
        layer.Colour[0] = 0x12;
        layer.Colour[1] = 0x34;
        layer.Colour[2] = 0x56;
        layer.Colour[3] = 0x99; // spare: not used
        ePoly poly;
        eBuildSunPoly(&poly, &layer, 0.0f, 50.0f, 50.0f);
        // The four corners share one colour, with the three colour bytes on top and alpha in the
        // lowest byte.
        for (uint32_t c : poly.Colours)
            EXPECT_EQ(c, 0x12345600u | r.alpha) << r.scale << " x " << r.visibility;
    }
}

TEST_F(SunPolys, TrackDataOutOfRangeNeitherOverflowsNorFaults)
{
    SunLayer layer = Layer(SUNTEX_HALO, 16.0f, 1e30f);
    // Converting NaN, or a float far outside the integer range such as the sweep of 1e30, to an
    // integer is undefined in C++. The values must therefore be dealt with before any conversion.
    layer.IntensityScale = std::nanf("");
    layer.Angle = -1;
    ePoly poly;
    eBuildSunPoly(&poly, &layer, 0.0f, 50.0f, 50.0f);
    // An intensity that is not a number comes out as alpha 0, so the layer is invisible.
    EXPECT_EQ(poly.Colours[0] & 0xFFu, 0u);
    EXPECT_TRUE(std::isfinite(poly.Vertices[2].x));
}

TEST_F(SunPolys, TheVisibilitySquareIsBuiltOnceAndMovedToTheSun)
{
    eInitSunPat();
    EXPECT_EQ(sun_vis_layer.Size, 32.0f);
    // The pattern is built around the origin: a size of 32 puts the corners at -16 and 16.
    EXPECT_NEAR(sun_vis_poly_fix_ini.Vertices[0].x, -16.0f, 1e-4f);
    EXPECT_NEAR(sun_vis_poly_fix_ini.Vertices[2].y, 16.0f, 1e-4f);
    // The square was built at full visibility, so an alpha of 0 after the update shows that the
    // colours are refreshed along with the corners.
    SunVisibility = 0.0f;
    eUpdateSunPolyFix(&sun_vis_poly_fix, &sun_vis_layer, 0.0f, 300.0f, 100.0f);
    for (int i = 0; i < 4; ++i)
    {
        // Each corner is the initial one plus the sun's position. Starting from the initial square
        // each time means that repeated updates do not add up.
        EXPECT_EQ(sun_vis_poly_fix.Vertices[i].x, sun_vis_poly_fix_ini.Vertices[i].x + 300.0f);
        EXPECT_EQ(sun_vis_poly_fix.Vertices[i].y, sun_vis_poly_fix_ini.Vertices[i].y + 100.0f);
        EXPECT_EQ(sun_vis_poly_fix.Colours[i] & 0xFFu, 0u);
    }
    // The initial corners stay where they were built.
    EXPECT_NEAR(sun_vis_poly_fix_ini.Vertices[0].x, -16.0f, 1e-4f);
}
} // namespace

#include "host/gx_backend.h"
#include "host/gx_sync.h"
#include "render/display_frame.h"

namespace
{
// On the null back end no pixel is counted, so a measurement reads 0 / (0 + 1).
class SunVisibilityTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        eInitTextures();
        stringPool.Open();
        // The pack supplies the default texture, which the test insists on before it measures.
        TexturePackDesc defaults;
        defaults.name = "DEFAULTS";
        defaults.filename = "TRACKS\\DEFAULTS.BIN";
        defaults.textures = {SolidTexture("DEFAULTALPHA", 8, 255, 255, 255)};
        pack = std::make_unique<LoadedChunks>(TexturePackChunk(defaults));
        // The call returns the back end that was in use, which tear-down has to put back.
        previous = HostGXSetBackend(&HostGXNullBackend());
        savedFrame = eFrameCounter;
        eInitSunPat();
    }
    void TearDown() override
    {
        HostGXSetBackend(previous);
        // The pack is released while the string pool is still open, the reverse of the order in
        // SetUp.
        pack.reset();
        stringPool.Close();
        eFrameCounter = savedFrame;
        SunVisibility = 1.0f;
        DoSunVisibility = true;
    }
    SharedStringPoolHold stringPool;
    std::unique_ptr<LoadedChunks> pack;
    HostGXBackend *previous = nullptr;
    int savedFrame = 0;
};

TEST_F(SunVisibilityTest, MeasuredOnlyOnEveryFifthFrameWhileSwitchedOn)
{
    ASSERT_NE(DefaultTextureInfo, nullptr);
    eView *view = eGetView(EVIEW_FIRST_RENDER);
    struct Row
    {
        int frame;
        bool on;
        bool measured;
    };
    // The rows change one condition at a time: frame 6 is not a multiple of 5, then frame 10 with
    // the switch off, then frame 10 with it on.
    for (const Row &r : {Row{6, true, false}, Row{10, false, false}, Row{10, true, true}})
    {
        // Starting from 1 makes a measurement visible, since on this back end it brings the value
        // to 0.
        SunVisibility = 1.0f;
        eFrameCounter = r.frame;
        DoSunVisibility = r.on;
        eCalcSunVisibility(view, 320.0f, 240.0f);
        EXPECT_EQ(SunVisibility, r.measured ? 0.0f : 1.0f) << "frame " << r.frame;
    }
    // The token comes from the last row, the one that measured.
    EXPECT_EQ(GXReadDrawSync(), kSunVisibilitySyncToken);
}
} // namespace

namespace
{
// The sun of a MIDDAY record drawn in the first player's view, whose camera looks along its own z
// (identity matrix), at a screen point given through SunPosX and SunPosY, on the null back end;
// layer 0 is a centre layer of size 100, layer 1 a halo of size 10.
class SunDrawing : public SunData
{
  protected:
    void SetUp() override
    {
        // The base goes first: it resets the view's pointers and opens the string pool, and the
        // camera is attached after that.
        SunData::SetUp();
        views.Save();
        savedState = TheGameFlowManager.GetState();
        savedVisibility = DoSunVisibility;
        // With measuring off, drawing does not pull SunVisibility down to the 0 that the null back
        // end would report.
        DoSunVisibility = false;
        TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
        TexturePackDesc pack;
        pack.name = "SUNTEX";
        pack.filename = "TRACKS\\SUNTEX.BIN";
        pack.textures = {SolidTexture("SUN_A", 8, 31, 31, 0)};
        textures = std::make_unique<LoadedChunks>(TexturePackChunk(pack));
        previous = HostGXSetBackend(&HostGXNullBackend());
        vsVtxAttrFmt(0);
        vsReset(0);
        bIdentity(&camera.CurrentKey.Matrix);
        eViews[EVIEW_PLAYER1].pCamera = &camera;
    }
    void TearDown() override
    {
        HostGXSetBackend(previous);
        vsReset(0);
        SunPosX = SunPosY = 0.0f;
        DoSunVisibility = savedVisibility;
        TheGameFlowManager.SetState(savedState);
        // The chunk and the textures are released here, before the base tear-down closes the
        // string pool.
        chunk.reset();
        textures.reset();
        views.Restore();
        SunData::TearDown();
    }
    // Replaces the loaded sun with one at the given depth and centre intensity. The halo is always
    // lit, so an unlit centre still leaves something that could be drawn.
    void Load(float z, float centreIntensity)
    {
        SunRecordDesc r = Record("MIDDAY", 0.0f, 0.0f, z);
        r.layers[0].texture = SUNTEX_CENTER;
        r.layers[0].size = 100.0f;
        r.layers[0].intensityScale = centreIntensity;
        r.layers[1].texture = SUNTEX_HALO;
        r.layers[1].size = 10.0f;
        r.layers[1].intensityScale = 1.0f;
        // The old chunk must go first. Otherwise the new one would be loaded before the assignment
        // destroyed the old, and that unload would clear the table just filled.
        chunk.reset();
        chunk = std::make_unique<LoadedChunks>(SunChunk({r}));
        TextureInfo *texture = GetTextureInfo(bStringHash("SUN_A"), 0, 0);
        // All slots share one texture, so a layer has one whatever kind it is.
        for (TextureInfo *&t : SunTextures)
            t = texture;
    }
    // Whether drawing the sun at the screen point drew anything.
    bool Drawn(float x, float y)
    {
        SunPosX = x, SunPosY = y;
        // The counter keeps running over the whole test, so it is compared before and after
        // instead of with zero.
        const u32 before = HostGXNullBackend().counts.draws;
        eRenderSun(&eViews[EVIEW_PLAYER1]);
        return HostGXNullBackend().counts.draws != before;
    }

    ViewTableState views;
    Camera camera;
    std::unique_ptr<LoadedChunks> textures, chunk;
    HostGXBackend *previous = nullptr;
    GameFlowState savedState = GAMEFLOW_STATE_NONE;
    bool savedVisibility = true;
};

TEST_F(SunDrawing, NothingBehindTheCamera)
{
    Load(1.0f, 1.0f);
    // The same screen point draws while the sun is in front, so the later false is due to the
    // negative depth alone.
    ASSERT_TRUE(Drawn(320.0f, 240.0f));
    Load(-0.5f, 1.0f);
    EXPECT_FALSE(Drawn(320.0f, 240.0f));
}

TEST_F(SunDrawing, TheScreensMarginIsTheLargestLitCentreLayer)
{
    // The screen is 640 by 480. A point at 741 is 101 past the right edge, one more than the
    // centre layer's size of 100. With the centre unlit, the halo's 10 would not reach a point 60
    // outside either.
    struct Case
    {
        float centreIntensity, x, y;
        bool drawn;
    } cases[] = {
        {1.0f, 690.0f, 240.0f, true},  // 50 past the right edge, within the centre's 100
        {1.0f, 320.0f, 570.0f, true},  // 90 below the bottom
        {1.0f, 741.0f, 240.0f, false}, // beyond it
        {1.0f, -60.0f, 240.0f, true},
        {0.0f, -60.0f, 240.0f, false}, // an unlit centre layer gives no margin
    };
    for (const Case &c : cases)
    {
        // The sun is loaded anew for each row because the centre's intensity is part of the
        // record.
        Load(1.0f, c.centreIntensity);
        EXPECT_EQ(Drawn(c.x, c.y), c.drawn) << c.x << ", " << c.y << " intensity " << c.centreIntensity;
    }
}
} // namespace
