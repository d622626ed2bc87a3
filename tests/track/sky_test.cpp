/*
 * Tests the sky from its streamed textures to the pixels it draws. InitSkyHash fills global name
 * tables and loads the textures, GetLayerMod works out four modifiers for a layer from the cloud
 * cover, SkyInitModel takes a model over from the scenery, and StuffSkyLayer and StuffSpecular
 * queue models for a view. These work on globals, so the fixtures save what they replace and put
 * it back, and they release models before the chunks or solids those refer to. The drawing
 * fixtures swap in a small block of frame memory of their own, where the matrices taken can be
 * counted or read.
 */
#include "track/sky.h"

#include "base/slot_pool.h"
#include "base/string_hash.h"
#include "camera/camera.h"
#include "data/file_fixture.h"
#include "data/queued_file.h"
#include "data/resource_file.h"
#include "host/gx_backend.h"
#include "render/eview.h"
#include "render/frame_memory.h"
#include "render/mesh_buckets.h"
#include "render/models.h"
#include "render/pixel_shading.h"
#include "render/render_target.h"
#include "render/sun.h"
#include "render/stream_pack.h"
#include "render/texture.h"
#include "render/vertex_shading.h"
#include "support/gx_draw_fixture.h"
#include "support/mesh_writer.h"
#include "support/render_writer.h"
#include "support/scenery_writer.h"
#include "support/string_pool_hold.h"
#include "support/view_fixture.h"
#include "track/rain.h"
#include "track/scenery.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace sky_test
{

namespace
{
using namespace testsupport;

// The sky's globals as a test found them, put back after it.
class SkyState
{
  public:
    // Call this before the test touches the sky: the arrays below have no initial values, so a
    // Restore without it would write meaningless data into the globals.
    void Save()
    {
        std::memcpy(mHash, SkyHash, sizeof(mHash));
        std::memcpy(mBase, BaseSkyHash, sizeof(mBase));
        std::memcpy(mLayers, skylayer, sizeof(mLayers));
        mForce = SkyRenderForceOvercast;
        mAng = matAng;
    }
    void Restore()
    {
        std::memcpy(SkyHash, mHash, sizeof(mHash));
        std::memcpy(BaseSkyHash, mBase, sizeof(mBase));
        std::memcpy(skylayer, mLayers, sizeof(mLayers));
        SkyRenderForceOvercast = mForce;
        matAng = mAng;
        // The pointers are cleared, not put back, since the textures they point at may belong to a
        // pack the test has already unloaded. The callback is cleared too, so none is left over
        // for the next test.
        std::memset(CurrentSkyTextures, 0, sizeof(CurrentSkyTextures));
        UserSkyLoadCallback = nullptr;
    }

  private:
    unsigned int mHash[SKY_NUM_LAYERS][SKY_NUM_TEX_TYPES];
    unsigned int mBase[SKY_NUM_TEX_TYPES];
    SkyLayerModifier mLayers[SKY_NUM_LAYERS][4];
    float mForce = 0.0f;
    unsigned short mAng = 0;
};

// --- Streaming the ten textures

std::vector<int> gCalls;

// The streaming layer over the memory device with no streaming pack open: requests finish from
// the resource service. One ordinary texture pack holds the clouds texture.
class SkyTextures : public FileLayerTest
{
  protected:
    void SetUp() override
    {
        FileLayerTest::SetUp();
        InitQueuedFiles();
        InitResourceLoader();
        eInitTextures();
        InitStreamingPacks();
        state.Save();
        // gCalls is a global and outlives a test, so it starts empty here.
        gCalls.clear();
        stringPool.Open();
        TexturePackDesc pack;
        pack.name = "SKYTEX";
        pack.filename = "TRACKS\\SKYTEX.BIN";
        // The pack holds just this one sky texture, so a test can compare a name that is found
        // with one that falls back to the default.
        pack.textures = {SolidTexture("SKY_MIDDAY_A_CLOUDS_A", 8, 31, 31, 31)};
        textures = std::make_unique<LoadedChunks>(TexturePackChunk(pack));
    }
    void TearDown() override
    {
        // The sky gives up its textures while their pack is still loaded, and the file queue is
        // drained before the base fixture takes its layer down. Zeroing the count drops callbacks
        // still waiting, so they do not run in a later test.
        UnloadSkyTextures();
        textures.reset();
        stringPool.Close();
        state.Restore();
        BlockWhileQueuedFileBusy();
        NumDelayedResourceCallbacks = 0;
        FileLayerTest::TearDown();
    }
    static void Record(int param) { gCalls.push_back(param); }
    // The added 1000 shows which of the two callbacks ran: 1003 is this one with parameter 3.
    static void Other(int param) { gCalls.push_back(1000 + param); }

    SkyState state;
    SharedStringPoolHold stringPool;
    std::unique_ptr<LoadedChunks> textures;
};

TEST_F(SkyTextures, InitFillsTheMiddayNamesAndCallsBackFromTheResourceService)
{
    InitSkyHash(Record, 7);
    EXPECT_TRUE(bSkyTexturesLoaded);
    EXPECT_EQ(SkyHash[SKY_LAYER_BLUE][TEX_MAIN], bStringHash("SKY_MIDDAY_A_GRADIENT_A"));
    EXPECT_EQ(SkyHash[SKY_LAYER_CLOUDS][TEX_CAP], bStringHash("SKY_MIDDAY_A_CAP_A"));
    EXPECT_EQ(SkyHash[SKY_LAYER_OVERCAST][TEX_MAIN], 0u);
    EXPECT_EQ(SkyHash[SKY_LAYER_OVERCAST][TEX_CAP], 0u);
    EXPECT_EQ(SkyHash[SKY_LAYER_REFLECTION][TEX_MAIN], SkyHash[SKY_LAYER_REFLECTION][TEX_CAP]);
    EXPECT_EQ(BaseSkyHash[TEX_MAIN], bStringHash("SKY_MIDDAY_A_CLOUDS_A"));
    EXPECT_EQ(BaseSkyHash[TEX_CAP], bStringHash("SKY_MIDDAY_A_CAP_A"));
    EXPECT_TRUE(gCalls.empty()) << "never inside the call";
    ServiceResourceLoading();
    // One more round than a single callback needs to show up twice if it were kept: the lone 7 in
    // the list proves it ran once.
    ServiceResourceLoading();
    EXPECT_EQ(gCalls, std::vector<int>{7});
    EXPECT_EQ(UserSkyLoadCallback, nullptr) << "the callback is forgotten once run";
    TextureInfo *clouds = GetTextureInfo(bStringHash("SKY_MIDDAY_A_CLOUDS_A"), 0, 0);
    ASSERT_NE(clouds, nullptr);
    // The table is flat, with two entries to a layer, so the index is layer * 2 + texture type.
    EXPECT_EQ(CurrentSkyTextures[SKY_LAYER_CLOUDS * 2 + TEX_MAIN], clouds);
    // The overcast hash is 0, which names no texture; a lookup with 1 as its second argument gives
    // the default one to compare with.
    EXPECT_EQ(CurrentSkyTextures[SKY_LAYER_OVERCAST * 2 + TEX_MAIN], GetTextureInfo(0, 1, 0))
        << "a missing texture resolves to the default one";
}

TEST_F(SkyTextures, SecondInitBeforeUnloadDoesNothingAndKeepsTheFirstCallback)
{
    InitSkyHash(Record, 1);
    // The first load counts as done as soon as it is asked for, although its callback is still
    // waiting. This call therefore leaves nothing behind, neither its callback nor its parameter.
    InitSkyHash(Other, 2);
    for (int i = 0; i < 3; ++i)
        ServiceResourceLoading();
    EXPECT_EQ(gCalls, std::vector<int>{1});

    UnloadSkyTextures();
    EXPECT_FALSE(bSkyTexturesLoaded);
    UnloadSkyTextures(); // a second unload is harmless
    InitSkyHash(Other, 3);
    for (int i = 0; i < 3; ++i)
        ServiceResourceLoading();
    EXPECT_EQ(gCalls, (std::vector<int>{1, 1003})) << "after the unload a new load starts";
}

// --- Layer modifiers

class SkyLayerMods : public testing::Test
{
  protected:
    void SetUp() override
    {
        state.Save();
        // A view without rain has no cloud cover, so a test that wants cover sets its own Rain
        // object.
        view.Precipitation = nullptr;
    }
    void TearDown() override { state.Restore(); }
    std::vector<float> Mods(SKY_LAYER layer)
    {
        std::vector<float> m(4);
        GetLayerMod(&view, layer, &m[0], &m[1], &m[2], &m[3]);
        return m;
    }
    SkyState state;
    eView view;
};

TEST_F(SkyLayerMods, CloudCoverHidesTheCloudsAndAClearSkyTheOvercast)
{
    Rain rain(&view, RAIN);
    // Under full cover the fourth value of the clouds is 0 and that of the overcast layer 1;
    // without cover they swap. The test reads the modifiers as it finds them, so it depends on
    // other tests putting skylayer and the forced value back.
    rain.CloudIntensity = 1.0f;
    view.Precipitation = &rain;
    EXPECT_EQ(Mods(SKY_LAYER_CLOUDS), (std::vector<float>{1, 1, 1, 0}));
    EXPECT_EQ(Mods(SKY_LAYER_OVERCAST), (std::vector<float>{1, 1, 1, 1}));
    view.Precipitation = nullptr;
    EXPECT_EQ(Mods(SKY_LAYER_OVERCAST), (std::vector<float>{1, 1, 1, 0})) << "no rain object is a clear sky";
    EXPECT_EQ(Mods(SKY_LAYER_CLOUDS), (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ(Mods(SKY_LAYER_BLUE), (std::vector<float>{1, 1, 1, 1}));
}

TEST_F(SkyLayerMods, ForcedOvercastReplacesTheRainsCover)
{
    Rain rain(&view, RAIN);
    rain.CloudIntensity = 1.0f;
    view.Precipitation = &rain;
    // Each modifier runs from k to 4, so a forced 0.5 gives the midpoint: k = 1 gives 1 + (4 - 1)
    // * 0.5 = 2.5. The forced value acts on all layers, including blue, which below reads its
    // first values, 0 to 3, although the rain's cover is 1.
    for (int layer = 0; layer < SKY_NUM_LAYERS; ++layer)
        for (int k = 0; k < 4; ++k)
            skylayer[layer][k] = {static_cast<float>(k), 4.0f};
    SkyRenderForceOvercast = 0.5f;
    for (int layer = 0; layer < SKY_NUM_LAYERS; ++layer)
        EXPECT_EQ(Mods(static_cast<SKY_LAYER>(layer)), (std::vector<float>{2.0f, 2.5f, 3.0f, 3.5f})) << layer;
    SkyRenderForceOvercast = 0.0f; // not above 0: the rain's cover again
    EXPECT_EQ(Mods(SKY_LAYER_BLUE), (std::vector<float>{0, 1, 2, 3}));
}

// --- Taking the models over from the scenery

constexpr uint32_t kOtherModel = 0x5EED;

class SkyModels : public testing::Test
{
  protected:
    void SetUp() override
    {
        eInitTextures();
        eInitModels();
        // Counted once the model pool exists. TearDown and the takeover test compare with it to
        // see that the slots handed out have come back.
        modelsBefore = eModelSlotPool->CountAllocatedSlots();
        stringPool.Open();
        state.Save();
    }
    void TearDown() override
    {
        // The sky lets go of its solids before the chunks that hold them are unloaded. The slot
        // count is checked after both, when no model should be left.
        NotifySkyUnloader();
        chunks.clear();
        EXPECT_EQ(eModelSlotPool->CountAllocatedSlots(), modelsBefore);
        stringPool.Close();
        state.Restore();
    }
    void LoadSolids()
    {
        SolidListDesc list;
        SolidDesc dome;
        dome.name = "SKYDOME";
        dome.textures = {"SKY_MIDDAY_A_CLOUDS_A"};
        SolidDesc glint;
        glint.name = "SKY_SPECULAR";
        glint.textures = {"SKY_GLINT"};
        list.solids = {dome, glint};
        chunks.push_back(std::make_unique<LoadedChunks>(SolidListChunk(list)));
    }
    // The dome placed at (10, 20, 30) turned a quarter about z; its medium model is another
    // model's name, which the scenery binds.
    void LoadScenery()
    {
        SceneryInfoDesc kind;
        kind.name = "SKY";
        kind.modelHashes = {kSkydomeNameHash, kOtherModel, 0, 0};
        SceneryInstanceDesc at;
        at.position[0] = 10.0f;
        at.position[1] = 20.0f;
        at.position[2] = 30.0f;
        // Rotation entries count 8192 as 1.0, so this turns x into y and y into -x, while 4096
        // halves z. The half shows up as 0.5 in the matrix the test expects, which proves that
        // scale is carried over too.
        at.rotation = {0, 8192, 0, -8192, 0, 0, 0, 0, 4096};
        ScenerySectionDesc section;
        section.kinds = {kind};
        section.instances = {at};
        chunks.push_back(std::make_unique<LoadedChunks>(ScenerySectionChunk(section)));
    }

    SkyState state;
    SharedStringPoolHold stringPool;
    std::vector<std::unique_ptr<LoadedChunks>> chunks;
    int modelsBefore = 0;
};

TEST_F(SkyModels, NoSolidOfTheNameGivesZero)
{
    bMatrix4 m = eMathIdentityMatrix;
    // A marker in the matrix: a call that finds no solid returns 0 and has to leave the matrix as
    // it was.
    m[3][0] = 5.0f;
    EXPECT_EQ(SkyInitModel(&SkydomeModel, &m, kSkydomeNameHash), 0);
    EXPECT_EQ(SkydomeModel.GetSolid(), nullptr);
    EXPECT_EQ(m[3][0], 5.0f);
}

TEST_F(SkyModels, TheDomeTakesTheSceneryPlacementAndTheSceneryLosesItsModels)
{
    LoadSolids();
    LoadScenery();
    SceneryInfo *info = FindSceneryInfo(kSkydomeNameHash);
    ASSERT_NE(info, nullptr);
    ASSERT_NE(info->pModel[SCENERY_DETAIL_MEDIUM].Get(), nullptr) << "the fixture gives the scenery a model";
    // Needs no starting value, since a successful takeover writes all sixteen entries, as the loop
    // below checks.
    bMatrix4 m;
    EXPECT_EQ(SkyInitModel(&SkydomeModel, &m, kSkydomeNameHash), 1);
    ASSERT_NE(SkydomeModel.GetSolid(), nullptr);
    EXPECT_EQ(SkydomeModel.GetSolid()->NameHash, kSkydomeNameHash);
    const float expect[4][4] = {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 0.5f, 0}, {10, 20, 30, 1}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(m[r][c], expect[r][c]) << r << "," << c;
    for (int j = 0; j < NUM_SCENERY_DETAIL_LEVELS; ++j)
        EXPECT_EQ(info->pModel[j].Get(), nullptr) << "level " << j;
    // SkydomeModel takes no slot from the pool, so once the scenery has lost its model the count
    // is back where it began.
    EXPECT_EQ(eModelSlotPool->CountAllocatedSlots(), modelsBefore) << "the scenery's model went back";

    // Already bound: nothing changes.
    bMatrix4 other = eMathIdentityMatrix;
    // The scenery has no models left by now. A model that is already bound still returns 1, but
    // the matrix passed in is not written, so a repeated call cannot spoil a placement taken
    // earlier.
    other[3][0] = -1.0f;
    EXPECT_EQ(SkyInitModel(&SkydomeModel, &other, kSkydomeNameHash), 1);
    EXPECT_EQ(other[3][0], -1.0f);
}

TEST_F(SkyModels, LoaderMirrorsTheMatricesAndTheUnloaderForgetsThem)
{
    LoadSolids();
    // No scenery is loaded, so the dome's placement is the identity. The reflected dome and the
    // glint have z mirrored, which turns 1 into -1.
    NotifySkyLoader();
    ASSERT_NE(SkydomeModel.GetSolid(), nullptr);
    ASSERT_NE(SkySpecularModel.GetSolid(), nullptr);
    EXPECT_EQ(SkydomeLocalWorld[2][2], 1.0f) << "no scenery instance: identity";
    EXPECT_EQ(SkydomeLocalReflectedWorld[2][2], -1.0f);
    EXPECT_EQ(SkySpecularLocalWorld[2][2], -1.0f);
    // A second mirroring of an already mirrored matrix would bring it back to 1, so a repeated
    // load has to leave both at -1.
    NotifySkyLoader(); // every finished load calls it again
    EXPECT_EQ(SkySpecularLocalWorld[2][2], -1.0f);
    EXPECT_EQ(SkydomeLocalReflectedWorld[2][2], -1.0f);

    NotifySkyUnloader();
    EXPECT_EQ(SkydomeModel.GetSolid(), nullptr);
    EXPECT_EQ(SkySpecularModel.GetSolid(), nullptr);
    // The glint's matrix returns to the identity, so a later load starts from 1 again and not from
    // a mirrored matrix.
    EXPECT_EQ(SkySpecularLocalWorld[2][2], 1.0f);
    EXPECT_EQ(SkydomeLocalWorld[2][2], 1.0f);
}

// --- Drawing layers headless

// The player-1 view with identity matrices under the fixture's EFB-pixel projection, a camera at
// the origin and frame memory. The dome is two 20-pixel squares: the left one shows the base main
// texture, the right one the base cap texture.
class SkyPixels : public GXDrawPixels
{
  protected:
    void SetUp() override
    {
        GXDrawPixels::SetUp();
        // When the base skips the test nothing here has been set up. dome then stays empty, and
        // TearDown takes that as the sign to undo nothing of its own.
        if (IsSkipped())
            return;
        InitSlotPoolsEx();
        views.Save();
        state.Save();
        view = eGetView(EVIEW_PLAYER1);
        view->PlatInfo->WorldViewMatrix = eMathIdentityMatrix;
        // A zero normal gives every point the same distance, 1000, so where the dome stands does
        // not decide whether it is clipped.
        for (bVector4 &plane : view->PlatInfo->ClippingPlanes)
            plane = bVector4(0, 0, 0, 1000.0f);
        view->pCamera = &camera;
        camera.CurrentKey.Position = bVector3(0.0f, 0.0f, 0.0f);
        savedPos = CurrentBufferPos;
        savedEnd = CurrentBufferEnd;
        frame = static_cast<unsigned char *>(bMalloc(kFrameBytes, 0));
        // With a block of its own, a test can tell from CurrentBufferPos whether any frame memory
        // was taken.
        CurrentBufferPos = frame;
        CurrentBufferEnd = frame + kFrameBytes;
        savedSky = KColorSky;
        KColorSky = GXColor{255, 255, 255, 255};
        eInitTextures();
        stringPool.Open();
        TexturePackDesc pack;
        pack.name = "SKYPIX";
        pack.filename = "TRACKS\\SKYPIX.BIN";
        // Each layer texture has its own mix of channels: blue, green, red, and red with green.
        // The base textures are grey, so a layer that failed to replace them would make Dominant
        // return -1.
        pack.textures = {SolidTexture("BASE_MAIN", 8, 8, 8, 8), SolidTexture("BASE_CAP", 8, 8, 8, 8),
                         SolidTexture("BLUE_MAIN", 8, 0, 0, 31), SolidTexture("BLUE_CAP", 8, 0, 31, 0),
                         SolidTexture("LOW_MAIN", 8, 31, 0, 0), SolidTexture("LOW_CAP", 8, 31, 31, 0)};
        textures = std::make_unique<LoadedChunks>(TexturePackChunk(pack));
        // The hashes must be in place before Dome is built, because it looks its textures up by
        // them.
        BaseSkyHash[TEX_MAIN] = bStringHash("BASE_MAIN");
        BaseSkyHash[TEX_CAP] = bStringHash("BASE_CAP");
        SkyHash[SKY_LAYER_BLUE][TEX_MAIN] = bStringHash("BLUE_MAIN");
        SkyHash[SKY_LAYER_BLUE][TEX_CAP] = bStringHash("BLUE_CAP");
        SkyHash[SKY_LAYER_LOWREZ][TEX_MAIN] = bStringHash("LOW_MAIN");
        SkyHash[SKY_LAYER_LOWREZ][TEX_CAP] = bStringHash("LOW_CAP");
        dome = std::make_unique<MeshSolid>(Dome());
        // The strips refer to this table by textureNumber: entry 0 is the left square, entry 1 the
        // right one.
        dome->solid->pTextureTable[0].NameHash = BaseSkyHash[TEX_MAIN];
        dome->solid->pTextureTable[1].NameHash = BaseSkyHash[TEX_CAP];
        SkydomeModel.Solid = dome->solid;
        vsVtxAttrFmt(0);
        vsReset(0);
        psReset(RESET_OPTION_DEFAULT);
        pTexPrev = nullptr;
    }
    void TearDown() override
    {
        if (dome)
        {
            // Draws still queued refer to the dome and the frame block, so they are flushed before
            // either is released.
            eFlushTextureBucketList();
            SkydomeModel.AttachReplacementTextureTable(nullptr, 0, 0);
            SkydomeModel.Solid = nullptr;
            dome.reset();
            textures.reset();
            stringPool.Close();
            KColorSky = savedSky;
            // The globals leave the block before it is freed, so they never point at released
            // memory.
            CurrentBufferPos = savedPos;
            CurrentBufferEnd = savedEnd;
            bFree(frame);
            state.Restore();
            views.Restore();
            vsReset(0);
            psReset(RESET_OPTION_DEFAULT);
        }
        GXDrawPixels::TearDown();
    }

    MeshSolidDesc Dome()
    {
        MeshSolidDesc d;
        d.textures = {GetTextureInfo(BaseSkyHash[TEX_MAIN], 0, 0), GetTextureInfo(BaseSkyHash[TEX_CAP], 0, 0)};
        d.boxMin[0] = d.boxMin[1] = 0.0f;
        d.boxMax[0] = d.boxMax[1] = 300.0f;
        const float xs[2] = {100.0f, 200.0f};
        for (float x0 : xs)
            for (int v = 0; v < 4; ++v)
            {
                // Bit 0 of v picks the column and bit 1 the row, which gives the zigzag order of a
                // strip: for the left square (100, 100), (120, 100), (100, 120), (120, 120).
                PutBEFloat(d.positions, x0 + (v & 1) * 20.0f);
                PutBEFloat(d.positions, 100.0f + (v >> 1) * 20.0f);
                PutBEFloat(d.positions, -1.0f);
                PutBE16(d.uvs, static_cast<uint16_t>((v & 1) << 12));
                PutBE16(d.uvs, static_cast<uint16_t>((v >> 1) << 12));
            }
        PutBE32(d.colours, 0x808080FFu);
        PutBE32(d.normals, 0x00004000u);
        for (int square = 0; square < 2; ++square)
        {
            MeshStripDesc s;
            s.format = 1;
            s.numVerts = 4;
            s.textureNumber = static_cast<int8_t>(square);
            s.polyGroup = static_cast<uint8_t>(square); // one mesh each
            // The right square takes positions 4 to 7, but both squares use texture coordinates 0
            // to 3, as the two sets written above are equal.
            for (uint8_t v = 0; v < 4; ++v)
                s.data.insert(s.data.end(), {static_cast<uint8_t>(square * 4 + v), 0, v});
            d.strips.push_back(s);
        }
        return d;
    }

    // The texture's colour at the pixel (its strength is the shader's): 0 red, 1 green, 2 blue,
    // 3 red and green, -1 anything else (nothing, or grey).
    static int Dominant(const std::vector<u8> &efb, int x, int y)
    {
        const u8 *p = At(efb, x, y);
        bool on[3];
        for (int c = 0; c < 3; ++c)
        {
            // Up to 8 a channel is off and above 16 it is on. A value in between is too weak to
            // judge, so the whole pixel counts as neither.
            if (p[c] > 8 && p[c] <= 16)
                return -1;
            on[c] = p[c] > 16;
        }
        if (on[0] && on[1] && !on[2])
            return 3;
        // Red with green is handled above. Any other number of channels than one matches no layer
        // texture, such as grey, which has all three on.
        if (on[0] + on[1] + on[2] != 1)
            return -1;
        return on[0] ? 0 : (on[1] ? 1 : 2);
    }

    static constexpr int kFrameBytes = 4096;
    ViewTableState views;
    SkyState state;
    eView *view = nullptr;
    Camera camera;
    unsigned char *frame = nullptr;
    unsigned char *savedPos = nullptr, *savedEnd = nullptr;
    GXColor savedSky{};
    SharedStringPoolHold stringPool;
    std::unique_ptr<LoadedChunks> textures;
    std::unique_ptr<MeshSolid> dome;
};

TEST_F(SkyPixels, TwoLayersShowTheirOwnTexturesAtTheirOwnScales)
{
    // Blue at scale 1.1: squares at 110..132 and 220..242; low resolution at 1.0 on top.
    StuffSkyLayer(view, SKY_LAYER_BLUE);
    // Blue is drawn before the low-resolution layer is queued, so the order of the two on screen
    // is fixed by the calls.
    eFlushTextureBucketList();
    StuffSkyLayer(view, SKY_LAYER_LOWREZ);
    eFlushTextureBucketList();
    const std::vector<u8> efb = ReadEFB();
    // The left square spans 100 to 120 at scale 1.0 and 110 to 132 at 1.1, so (105, 110) lies only
    // in the low-resolution layer and (128, 128) only in the blue one. Each probe thus tests one
    // layer whatever the overlap shows.
    EXPECT_EQ(Dominant(efb, 105, 110), 0) << "low-resolution main";
    EXPECT_EQ(Dominant(efb, 128, 128), 2) << "blue main, outside the smaller square";
    EXPECT_EQ(Dominant(efb, 205, 110), 3) << "low-resolution cap";
    EXPECT_EQ(Dominant(efb, 238, 128), 1) << "blue cap";
    // This point is left of both main squares, and the next lies in the gap between the main and
    // cap squares.
    EXPECT_EQ(Dominant(efb, 95, 110), -1);
    EXPECT_EQ(Dominant(efb, 160, 110), -1);
}

TEST_F(SkyPixels, SwitchedOffLayersAndTheSkySwitchDrawNothing)
{
    deblayer[SKY_LAYER_BLUE] = 0;
    StuffSkyLayer(view, SKY_LAYER_BLUE);
    // The switches are set back right after their calls, because SkyState does not save deblayer
    // or DrawSky.
    deblayer[SKY_LAYER_BLUE] = 1;
    DrawSky = 0;
    StuffSkyLayer(view, SKY_LAYER_LOWREZ);
    DrawSky = 1;
    // An unchanged position shows that the calls stopped before taking frame memory, which a blank
    // picture alone would not prove.
    EXPECT_EQ(CurrentBufferPos, frame) << "no matrix taken";
    eFlushTextureBucketList();
    const std::vector<u8> efb = ReadEFB();
    EXPECT_EQ(Dominant(efb, 105, 110), -1);
    EXPECT_EQ(Dominant(efb, 128, 128), -1);
}
} // namespace

namespace
{
// The glint through player 1's specular view with the null back end: a glint with no strips
// queues nothing, so the two matrices lie side by side at the start of frame memory.
class SkySpecular : public testing::Test
{
  protected:
    void SetUp() override
    {
        InitSlotPoolsEx();
        views.Save();
        view = eGetView(EVIEW_PLAYER1_SPECULAR);
        for (bVector4 &plane : view->PlatInfo->ClippingPlanes)
            plane = bVector4(0, 0, 0, 1e6f);
        view->pCamera = &camera;
        camera.CurrentKey.Position = bVector3(1.0f, 2.0f, 0.0f);
        savedPos = CurrentBufferPos;
        savedEnd = CurrentBufferEnd;
        frame = static_cast<unsigned char *>(bMalloc(kFrameBytes, 0));
        CurrentBufferPos = frame;
        CurrentBufferEnd = frame + kFrameBytes;
        savedSun = SunInfo;
        savedSunPosition = SunPosition;
        glint = std::make_unique<MeshSolid>(MeshSolidDesc{});
        SkySpecularModel.Solid = glint->solid;
        previous = HostGXSetBackend(&HostGXNullBackend());
    }
    void TearDown() override
    {
        HostGXSetBackend(previous);
        SkySpecularModel.Solid = nullptr;
        glint.reset();
        SunInfo = savedSun;
        SunPosition = savedSunPosition;
        CurrentBufferPos = savedPos;
        CurrentBufferEnd = savedEnd;
        bFree(frame);
        views.Restore();
    }
    // Holds a result only after StuffSpecular has run from the start of the block; index 0 is the
    // upper copy and 1 the lower.
    const bMatrix4 &Copy(int i) const { return reinterpret_cast<const bMatrix4 *>(frame)[i]; }
    unsigned short Heading(int i) const
    {
        // The first row is the x axis after the turn, so its angle is the heading, and the scale
        // cancels out in atan2. A full turn counts 65536, so a quarter turn back, -16384, becomes
        // 49152 in 16 bits.
        const float turns = std::atan2(Copy(i)[0][1], Copy(i)[0][0]) / 6.2831853f;
        return static_cast<unsigned short>(static_cast<int>(std::lround(turns * 65536.0f)));
    }

    static constexpr int kFrameBytes = 1024;
    ViewTableState views;
    eView *view = nullptr;
    Camera camera;
    unsigned char *frame = nullptr;
    unsigned char *savedPos = nullptr, *savedEnd = nullptr;
    SunChunkInfo *savedSun = nullptr;
    bVector3 savedSunPosition;
    SunChunkInfo sun;
    std::unique_ptr<MeshSolid> glint;
    HostGXBackend *previous = nullptr;
};

TEST_F(SkySpecular, TwoCopiesAboveAndBelowTheCameraTurnedTowardsTheSun)
{
    SunInfo = &sun;
    SunPosition = bVector3(0.0f, 100.0f, 0.0f); // straight along +y from the camera
    StuffSpecular(view);
    ASSERT_EQ(CurrentBufferPos, frame + 2 * sizeof(bMatrix4));
    // The camera is at (1, 2, 0), so the copies sit 50 above and below it in z and share its x and
    // y.
    EXPECT_FLOAT_EQ(Copy(0)[3][2], 50.0f);
    EXPECT_FLOAT_EQ(Copy(1)[3][2], -50.0f);
    EXPECT_FLOAT_EQ(Copy(0)[3][0], 1.0f);
    EXPECT_FLOAT_EQ(Copy(1)[3][1], 2.0f);
    EXPECT_FLOAT_EQ(Copy(0)[2][2], -0.035f) << "the upper copy is mirrored";
    EXPECT_FLOAT_EQ(Copy(1)[2][2], 0.035f);
    EXPECT_NEAR(std::hypot(Copy(0)[0][0], Copy(0)[0][1]), 0.035f, 1e-6f) << "turned, not scaled";
    // A quarter turn is 16384 and the sun's heading along +y is 16384 too, so the difference is 0
    // and only SpecularOffset remains.
    EXPECT_NEAR(Heading(0), SpecularOffset, 2) << "a quarter turn less the quarter turn to the sun";
    EXPECT_NEAR(Heading(1), SpecularOffset, 2);

    // Rewinding makes the second call write over the first one's matrices, where Copy looks for
    // them.
    CurrentBufferPos = frame;
    SunPosition = bVector3(0.0f, -100.0f, 0.0f); // behind: the angle is negated
    StuffSpecular(view);
    // The sun's heading is now -16384, and 16384 - (-16384) = 32768 is half a turn, the same as
    // -32768 in 16 bits. The cast brings the expected value into the range that Heading returns.
    EXPECT_NEAR(Heading(0), static_cast<unsigned short>(-32768 + SpecularOffset), 2);
}

TEST_F(SkySpecular, OnlyThePlayersViewsGetAGlint)
{
    StuffSpecular(eGetView(EVIEW_PLAYER1_RVM));
    // The view is given a camera so that it is turned away for what it is and not for want of one;
    // views.Restore puts the table back.
    eGetView(EVIEW_ENVMAP0F)->pCamera = &camera;
    StuffSpecular(eGetView(EVIEW_ENVMAP0F));
    EXPECT_EQ(CurrentBufferPos, frame);
    StuffSpecular(view); // no sun: the heading of a sun straight ahead
    // The same fixture does yield two matrices for the player's view, so the unchanged position
    // above is not caused by the setup.
    EXPECT_EQ(CurrentBufferPos, frame + 2 * sizeof(bMatrix4));
}
} // namespace

} // namespace sky_test
