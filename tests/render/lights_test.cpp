// Light materials, light packs and flare packs through the chunk loaders; the flare parameter
// sets and the "light_flares" attributes; the flare pool, its blink timers and the drawing of
// one flare (fade, facing, parameter sets) through the null back end's call log.
#include "render/lights.h"

#include "attrib/attrib_key.h"
#include "base/string_hash.h"
#include "camera/camera.h"
#include "camera/camera_anchor.h"
#include "host/gx_backend.h"
#include "main/game_flow.h"
#include "main/timer.h"
#include "main/volume_tree.h"
#include "render/frame_memory.h"
#include "render/lights_plat.h"
#include "render/render_loaders.h"
#include "render/sun.h"
#include "render/texture.h"
#include "render/vertex_shading.h"
#include "support/flare_parameters.h"
#include "support/gx_logged_quads.h"
#include "support/light_writer.h"
#include "support/render_writer.h"
#include "support/string_pool_hold.h"
#include "support/vault_writer.h"
#include "support/view_fixture.h"
#include "track/rain.h"
#include "track/visible_section.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace lights_test
{

namespace
{
using namespace testsupport;

// Fills the thirty floats with a ramp from 0.5 up in steps of 1, so no two match and a field read
// from the wrong place shows. DiffuseMinR, for one, is expected to be 1.5, the value of data[1].
LightMaterialDesc Material(const char *name, uint32_t version = 3)
{
    LightMaterialDesc m;
    m.name = name;
    m.nameHash = bStringHash(name);
    m.version = version;
    for (int i = 0; i < 30; ++i)
        m.data[i] = 0.5f + static_cast<float>(i);
    return m;
}

// An empty list gives null, so a test asserts on the result before reading the pack. The cast from
// list node to pack relies on the node sitting at the very start of the pack.
eLightFlarePackHeader *FirstFlarePack()
{
    return LightFlarePackList.IsEmpty() ? nullptr : reinterpret_cast<eLightFlarePackHeader *>(LightFlarePackList.GetHead());
}

// Works as FirstFlarePack does, null on an empty list included, for the list of light packs.
eLightPack *FirstLightPack()
{
    return LightPackList.IsEmpty() ? nullptr : reinterpret_cast<eLightPack *>(LightPackList.GetHead());
}

// The check in TearDown runs after the test body's LoadedChunks have been destroyed, so it proves
// that each test's unloading has put the default material pointer back to the built-in record.
class LightChunks : public testing::Test
{
  protected:
    void SetUp() override { elInit(); }
    void TearDown() override { EXPECT_EQ(DefaultLightMaterial, &DefaultLightMaterialData); }
};

// The inner scope matters: leaving it unloads both chunks, DEFAULT first because locals are
// destroyed in reverse order. The checks after the brace therefore see the state after unloading.
TEST_F(LightChunks, TheDefaultMaterialStandsInAndItsUnloadRestoresTheZeroedRecord)
{
    // Taken before any material is loaded, so the later counts are relative and hold whatever
    // other records exist. Each of the two materials adds one.
    const int records = elCountPlatInfos();
    eLightMaterial *loaded = nullptr;
    {
        LoadedChunks other(LightMaterialChunk(Material("CHROME")));
        LoadedChunks chunk(LightMaterialChunk(Material("DEFAULT")));
        loaded = elGetDefaultLightMaterial();
        ASSERT_NE(loaded, &DefaultLightMaterialData);
        // A literal instead of a bStringHash call, so this also pins the hash function. The
        // material's own hash was made with bStringHash, and a change there would otherwise cancel
        // out.
        EXPECT_EQ(loaded->NameHash, 0x2C420D64u);
        EXPECT_EQ(loaded->feData.DiffuseMinR, 1.5f);
        ASSERT_NE(loaded->PlatInfo.Get(), nullptr);
        EXPECT_EQ(elCountPlatInfos(), records + 2);
        EXPECT_EQ(elGetLightMaterial(bStringHash("CHROME"))->NameHash, bStringHash("CHROME"));
        EXPECT_EQ(elGetLightMaterial(bStringHash("NOSUCH")), loaded) << "unknown names resolve to the default";
    }
    EXPECT_EQ(elGetDefaultLightMaterial(), &DefaultLightMaterialData);
    EXPECT_EQ(elCountPlatInfos(), records) << "records go back with their materials";
    // Compares raw bytes, so padding and link fields must be zero too, not just the named values.
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(&DefaultLightMaterialData);
    for (size_t i = 0; i < sizeof(eLightMaterial); ++i)
        ASSERT_EQ(bytes[i], 0u) << "byte " << i;
    // With CHROME and DEFAULT both unloaded, the fallback for a name that isn't found is the
    // built-in record again.
    EXPECT_EQ(elGetLightMaterial(bStringHash("CHROME")), &DefaultLightMaterialData);
}

// Both chunks stay loaded while the checks run, so an empty list means the loader refused them and
// not that unloading had emptied it.
TEST_F(LightChunks, MaterialsOfAnotherVersionOrTooShortAreNotListed)
{
    const int records = elCountPlatInfos();
    LoadedChunks old(LightMaterialChunk(Material("CHROME", 2)));
    ChunkWriter w;
    // Two zero words are the whole payload, which is too short to hold a material.
    w.Begin(BCHUNK_LIGHT_MATERIALS).Word(0).Word(0).End();
    LoadedChunks shortChunk(w.Bytes());
    EXPECT_EQ(elGetLightMaterial(bStringHash("CHROME")), &DefaultLightMaterialData);
    EXPECT_EQ(elCountPlatInfos(), records);
    EXPECT_TRUE(LightMaterialList.IsEmpty());
}

TEST_F(LightChunks, AFlarePackListsItsFlaresWithPlatformColoursOnItsSection)
{
    FlarePackDesc d;
    d.section = 2105;
    for (int i = 0; i < 3; ++i)
    {
        FlareDesc f;
        // The loader reverses the bytes of this word, so 0x04030201 in the chunk is expected as
        // 0x01020304 in memory. Four different bytes make a partial or doubled swap visible.
        f.colourTint = 0x04030201u;
        // The x position doubles as the flare's index, which lets the walk below check order as
        // well as count.
        f.position[0] = static_cast<float>(i);
        f.type = ELF_LAMPPOST;
        d.flares.push_back(f);
    }
    {
        LoadedChunks chunk(FlarePackChunk(d));
        eLightFlarePackHeader *pack = FirstFlarePack();
        ASSERT_NE(pack, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(pack) % 16, 0u);
        EXPECT_EQ(pack->EndianSwapped, 1);
        EXPECT_EQ(pack->ScenerySectionNumber, 2105u);
        // The section's user info ties a section number to its packs. It exists while this pack is
        // loaded and is gone after the unload, which the last check of the test relies on.
        VisibleSectionUserInfo *info = TheVisibleSectionManager.GetUserInfo(2105);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->pLightFlarePack, pack);
        int n = 0;
        // The list ends at EndOfList, not at a null pointer. A flare begins with its list node, so
        // the node's address is the flare's address.
        for (eNode32 *node = pack->LightFlareList.GetHead(); !pack->LightFlareList.EndOfList(node); node = node->Next)
        {
            const eLightFlare *flare = reinterpret_cast<const eLightFlare *>(node);
            EXPECT_EQ(flare->PositionX, static_cast<float>(n));
            EXPECT_EQ(flare->ColourTint, 0x01020304u);
            ++n;
        }
        EXPECT_EQ(n, 3);
    }
    EXPECT_TRUE(LightFlarePackList.IsEmpty());
    EXPECT_EQ(TheVisibleSectionManager.GetUserInfo(2105), nullptr);
}

// Each case breaks one thing. The second claims five flares where two are present, which would
// carry a reader past the end of the chunk. A refused pack must leave neither a list entry nor
// user info for its section.
TEST_F(LightChunks, FlarePacksOfAnotherVersionOrWithTooManyFlaresAreNotLinked)
{
    struct Case
    {
        const char *what;
        uint32_t version;
        int numFlares;
    } cases[] = {{"version 2", 2, -1}, {"count past the chunk", 3, 5}};
    for (const Case &c : cases)
    {
        FlarePackDesc d;
        d.version = c.version;
        d.section = 2106;
        d.numFlares = c.numFlares;
        d.flares.resize(2);
        LoadedChunks chunk(FlarePackChunk(d));
        EXPECT_TRUE(LightFlarePackList.IsEmpty()) << c.what;
        EXPECT_EQ(TheVisibleSectionManager.GetUserInfo(2106), nullptr) << c.what;
    }
}

// A valid pack with one tree node and two lights, used as it stands by the loading test and
// altered one field at a time by the refusal test. The node's extent of 50 on each axis is wide
// enough to take in the point (1, 2, 3) queried later.
LightPackDesc TreePack()
{
    LightPackDesc d;
    d.section = 2203;
    AABBNodeDesc root;
    root.extent[0] = root.extent[1] = root.extent[2] = 50.0f;
    d.nodes.push_back(root);
    LightDesc light;
    // Unlike the tint of a flare, this word isn't byte-swapped by the loader, so the test expects
    // the same value back.
    light.colour = 0x11223344u;
    light.position[2] = 7.0f;
    light.name = "STREETLAMP";
    d.lights = {light, light};
    return d;
}

TEST_F(LightChunks, ALightPackPointsItsTreeAtItsNodesAndListsItsLights)
{
    {
        LoadedChunks chunk(LightPackChunk(TreePack()));
        eLightPack *pack = FirstLightPack();
        ASSERT_NE(pack, nullptr);
        EXPECT_EQ(pack->Version, 4);
        ASSERT_NE(pack->LightTree.Get(), nullptr);
        vAABBTree *tree = pack->LightTree;
        // The nodes follow the 16-byte tree header directly, so the loader has to point NodeArray
        // at the tree's own address plus 16.
        EXPECT_EQ(reinterpret_cast<unsigned char *>(tree->NodeArray.Get()), reinterpret_cast<unsigned char *>(tree) + 16);
        // With a single node, a point inside its box has to give that node, which shows that the
        // tree can be walked after the loader has set its pointer.
        EXPECT_EQ(tree->QueryLeaf(1.0f, 2.0f, 3.0f), tree->NodeArray.Get());
        ASSERT_EQ(pack->NumLights, 2);
        // Read from the second light, so the size of a light record has to be right as well as the
        // start of the array.
        EXPECT_EQ(pack->LightArray[1].PositionZ, 7.0f);
        EXPECT_EQ(pack->LightArray[1].Colour, 0x11223344u) << "kept in the data's byte order";
        EXPECT_STREQ(pack->LightArray[0].Name, "STREETLAMP");
        VisibleSectionUserInfo *info = TheVisibleSectionManager.GetUserInfo(2203);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->pLightPack, pack);
    }
    EXPECT_TRUE(LightPackList.IsEmpty());
    EXPECT_EQ(TheVisibleSectionManager.GetUserInfo(2203), nullptr);
}

// Each row spoils one value of an otherwise valid pack, and -1 marks a count that the row isn't
// about. A refusal must leave the pack list empty and the section without user info.
TEST_F(LightChunks, LightPacksWhoseCountsPassTheirChunksAreRefused)
{
    struct Case
    {
        const char *what;
        int16_t version;
        int totalNodes;
        int numLights;
    } cases[] = {
        {"version 3", 3, -1, -1},
        {"tree nodes past the tree chunk", 4, 2, -1},
        {"negative tree nodes", 4, 0x8000, -1},
        {"lights past the light chunk", 4, -1, 3},
        {"negative lights", 4, -1, -5},
    };
    for (const Case &c : cases)
    {
        LightPackDesc d = TreePack();
        d.version = c.version;
        d.totalNodes = c.totalNodes;
        d.numLights = c.numLights;
        std::vector<uint8_t> bytes = LightPackChunk(d);
        // Since -1 already has a meaning in this table, a truly negative count can't go through
        // the description and is written over the finished bytes instead.
        if (c.numLights < -1)
        {
            // A negative count over the pack's NumLights: the record starts at 16, after both headers.
            const size_t at = 16 + 28;
            // This is -5 as a 32-bit value. Its top bit is set whichever byte order it is read in
            // (0xFFFFFFFB or 0xFBFFFFFF), so the count is negative either way.
            uint32_t negative = 0xFFFFFFFBu;
            std::memcpy(&bytes[at], &negative, 4);
        }
        LoadedChunks chunk(bytes);
        EXPECT_TRUE(LightPackList.IsEmpty()) << c.what;
        EXPECT_EQ(TheVisibleSectionManager.GetUserInfo(2203), nullptr) << c.what;
    }
}

// Both functions are called directly on a chunk with a foreign id. The result 0 tells the caller
// that the chunk wasn't taken.
TEST_F(LightChunks, OtherChunkIdsAreNotTheLightLoaders)
{
    ChunkWriter w;
    w.Begin(0x00135300).Word(0).End();
    std::vector<uint8_t> bytes = w.Bytes();
    bChunk *chunk = reinterpret_cast<bChunk *>(bytes.data());
    EXPECT_EQ(LoaderLights(chunk), 0);
    EXPECT_EQ(UnloaderLights(chunk), 0);
}

// --- Flare parameters

std::vector<uint8_t> FlareVault()
{
    // The offsets describe a 44-byte record: a 16-byte vector followed by seven 4-byte fields from
    // 16 to 40. The offsets and LayoutSize have to change together when a field is added.
    VaultSchema schema;
    schema.AddCommonTypes();
    schema.Type("UMath::Vector4", 16);
    schema.Class("light_flares_cg")
        .Laid("colour", "UMath::Vector4", 0)
        .Laid("MinSize", "float", 16)
        .Laid("MinScale", "float", 20)
        .Laid("Power", "float", 24)
        .Laid("flare_texture", "int", 28)
        .Laid("Maxscale", "float", 32)
        .Laid("MaxSize", "float", 36)
        .Laid("ZBias", "float", 40)
        .LayoutSize(44);
    // The same name is passed to PackLoader::Load by the test, so the two have to match.
    VaultDesc db("db");
    db.ExportDatabase().ExportClass("light_flares_cg");
    // Each collection gets its own size, with MaxSize twice MinSize, so a value in the parameter
    // table reveals which collection it came from. The other fields are the same in the four
    // collections.
    auto set = [&](const char *name, float size)
    {
        db.Collection("light_flares_cg", name)
            .Set("colour", AttribValue::Of(UMath::Vector4{1.0f, 0.5f, 0.0f, 0.25f}))
            .Set("MinSize", size)
            .Set("MinScale", 0.5f)
            .Set("Power", 2.0f)
            .Set("flare_texture", 1)
            .Set("Maxscale", 3.0f)
            .Set("MaxSize", size * 2.0f)
            .Set("ZBias", 0.75f);
    };
    set("traffic_light", 7.0f);
    set("traffic_light_amber", 99.0f);
    set("brakelight_traffic_inner", 11.0f);
    set("sun_flare", 55.0f);
    // The sets with no collection here, such as the inner headlight, serve the test's case of
    // missing data. The traffic_light_amber and sun_flare collections are there to show that their
    // values are not picked up.
    return BuildVaultPack(schema, {db});
}

// The parameter table and its update flag are globals shared with other tests. The table is saved
// and put back, and the flag is raised on both sides so that the next update reads afresh.
class FlareParameters : public testing::Test
{
  protected:
    void SetUp() override
    {
        std::memcpy(saved, SingleLightFlareParameters, sizeof(saved));
        LightFlareParametersNeedUpdating = 1;
    }
    void TearDown() override
    {
        std::memcpy(SingleLightFlareParameters, saved, sizeof(saved));
        LightFlareParametersNeedUpdating = 1;
    }
    eLightFlareParams saved[NUM_SINGLE_LIGHT_FLARES];
};

// The flag must stay raised when there is no database, so that a later call can still read the
// sets once one is loaded.
TEST_F(FlareParameters, NothingIsReadWithoutAnAttributeDatabase)
{
    UpdateLightFlareParameters();
    EXPECT_EQ(LightFlareParametersNeedUpdating, 1);
    EXPECT_EQ(std::memcmp(SingleLightFlareParameters, saved, sizeof(saved)), 0);
}

// Colours are stored as fractions and scaled by 255 on reading: 0.5 becomes 127.5 and 0.25 becomes
// 63.75. The sun's set is compared byte for byte with the saved copy, although the vault holds a
// sun_flare collection with size 55.
TEST_F(FlareParameters, TheAmberLightReadsTrafficLightAndTheSunKeepsItsBuiltInSet)
{
    PackLoader vault(FlareVault());
    ASSERT_NE(vault.Load("db"), nullptr);
    UpdateLightFlareParameters();
    EXPECT_EQ(LightFlareParametersNeedUpdating, 0);
    const eLightFlareParams &amber = SingleLightFlareParameters[ESLF_TRAFFIC_LIGHT_AMBER];
    EXPECT_EQ(amber.MinSize, 7.0f) << "from traffic_light, not traffic_light_amber";
    EXPECT_EQ(amber.MaxSize, 14.0f);
    EXPECT_EQ(amber.MaxColour[0], 255.0f);
    EXPECT_EQ(amber.MaxColour[1], 127.5f);
    EXPECT_EQ(amber.MaxColour[3], 63.75f);
    EXPECT_EQ(amber.MinScale, 0.5f);
    EXPECT_EQ(amber.MaxScale, 3.0f);
    EXPECT_EQ(amber.Power, 2.0f);
    EXPECT_EQ(amber.ZBias, 0.75f);
    EXPECT_EQ(amber.TextureID, ESLF_TEX_HEADLIGHT_OUTER);
    EXPECT_EQ(SingleLightFlareParameters[ESLF_BRAKELIGHT_TRAFFIC_INNER].MinSize, 11.0f);
    EXPECT_EQ(std::memcmp(&SingleLightFlareParameters[ESLF_SUN_FLARE], &saved[ESLF_SUN_FLARE], sizeof(eLightFlareParams)),
              0);
    const eLightFlareParams &missing = SingleLightFlareParameters[ESLF_HEADLIGHT_INNER];
    EXPECT_EQ(missing.MaxSize, 0.0f) << "a set without a collection reads the default data";
    EXPECT_EQ(missing.MaxColour[2], 0.0f);

    // Read once only.
    SingleLightFlareParameters[ESLF_TRAFFIC_LIGHT_AMBER].MinSize = -1.0f;
    // The -1 written just above stands for a value that the vault doesn't hold. It survives
    // because the first update cleared the flag, and a second read would bring back 7.
    UpdateLightFlareParameters();
    EXPECT_EQ(SingleLightFlareParameters[ESLF_TRAFFIC_LIGHT_AMBER].MinSize, -1.0f);
}

// --- The pool and drawing

// Player 1's view with its camera at the origin looking along +x (up +z), H 100, every plane far
// away, the flare textures loaded, the null back end and the call log on.
class Flares : public testing::Test
{
  protected:
    // The order counts: the globals are saved before anything changes them, the string pool is
    // open before the texture pack loads, and the call log is cleared and enabled last so that it
    // holds none of the calls made by the setup.
    void SetUp() override
    {
        views.Save();
        std::memcpy(savedParams, SingleLightFlareParameters, sizeof(savedParams));
        testsupport::UseStartingFlareParameters();
        std::memcpy(savedTextures, eLightFlareTextureInfos, sizeof(savedTextures));
        std::memcpy(savedBlink, blink, sizeof(savedBlink));
        std::memcpy(savedTimers, blinkTimers, sizeof(savedTimers));
        savedElapsed = WorldTimeElapsed;
        eInitTextures();
        stringPool.Open();
        TexturePackDesc pack;
        pack.name = "FLARETEX";
        pack.filename = "TRACKS\\FLARETEX.BIN";
        pack.textures = {SolidTexture("FLARE_A", 8, 31, 31, 31)};
        textures = std::make_unique<LoadedChunks>(TexturePackChunk(pack));
        TextureInfo *texture = GetTextureInfo(bStringHash("FLARE_A"), 0, 0);
        ASSERT_NE(texture, nullptr);
        // Points each slot at the one loaded texture, so a flare isn't skipped for want of a
        // texture. The reflection texture is not among these slots, and the tests that need it
        // load it themselves.
        for (TextureInfo *&t : eLightFlareTextureInfos)
            t = texture;
        view = eGetView(EVIEW_PLAYER1);
        view->PlatInfo->WorldViewMatrix = eMathIdentityMatrix;
        // A zero normal with distance 1000 gives 1000 for each point, so no position counts as
        // outside. A test that needs clipping replaces one plane.
        for (bVector4 &plane : view->PlatInfo->ClippingPlanes)
            plane = bVector4(0, 0, 0, 1000.0f);
        view->H = 100.0f;
        eCreateLookAtMatrix(&camera.CurrentKey.Matrix, bVector3(0, 0, 0), bVector3(1, 0, 0), bVector3(0, 0, 1));
        camera.CurrentKey.Position = bVector3(0.0f, 0.0f, 0.0f);
        view->pCamera = &camera;
        previous = HostGXSetBackend(&HostGXNullBackend());
        vsVtxAttrFmt(0);
        // The vertex-shader cache may name descriptors a reset of the GX state since dropped.
        vsReset(0);
        eInitLightFlarePool();
        ActivePoolIndex = 0;
        HostGXLogClear();
        HostGXLogEnable(true);
    }
    // Undoes SetUp with some care for order. The texture table is restored before the pack is
    // released, so it isn't left pointing at freed textures, and the string pool closes after the
    // pack that was loaded under it.
    void TearDown() override
    {
        HostGXLogEnable(false);
        HostGXLogClear();
        HostGXSetBackend(previous);
        // Repeated after the back end has been switched back, so the shader cache keeps nothing
        // from the state that the test set up.
        vsReset(0);
        ActivePoolIndex = 0;
        eInitLightFlarePool();
        WorldTimeElapsed = savedElapsed;
        std::memcpy(blink, savedBlink, sizeof(savedBlink));
        std::memcpy(blinkTimers, savedTimers, sizeof(savedTimers));
        std::memcpy(eLightFlareTextureInfos, savedTextures, sizeof(savedTextures));
        std::memcpy(SingleLightFlareParameters, savedParams, sizeof(savedParams));
        textures.reset();
        stringPool.Close();
        views.Restore();
    }

    // Builds a zeroed flare at height 0 that faces down -x. For a positive x that is toward the
    // camera at the origin, and a test that wants a flare seen from behind flips DirectionX.
    static eLightFlare Flare(signed char type, float x, float y, signed char flags = 0)
    {
        eLightFlare f = {};
        f.Type = type;
        f.Flags = flags;
        f.PositionX = x;
        f.PositionY = y;
        // Marks a flare whose mirrored height hasn't been worked out yet. A reflection draw
        // replaces it with the real height, as the tests with FLARE_REFLECT check.
        f.ReflectPosZ = 999.0f;
        f.DirectionX = -1.0f; // toward the camera
        return f;
    }
    // Draws with intensity 1, reflection height 0 and colour 0, which stands for the colour of the
    // parameter set. The flare is passed by non-const reference because a reflection draw writes
    // its ReflectPosZ.
    int Draw(eLightFlare &f, flareType type = FLARE_CAT_P1)
    {
        return eRenderLightFlare(view, &f, &eMathIdentityMatrix, 1.0f, REF_NONE, type, 0.0f, 0, 1.0f);
    }
    // The colour of every quad drawn, in order.
    static std::vector<unsigned int> QuadColours()
    {
        // Scans the call log and takes the first GXColor1u32 after each GXBegin. The colours of
        // the remaining corners are passed over, so a quad gives one entry and the size of the
        // result is the number of quads.
        std::vector<unsigned int> out;
        bool first = false;
        for (const std::string &call : HostGXLogCalls())
        {
            if (call.rfind("GXBegin(", 0) == 0)
                first = true;
            unsigned int c = 0;
            // The flag is tested first, so a colour call before a GXBegin, or a second one after
            // it, is not parsed.
            if (first && std::sscanf(call.c_str(), "GXColor1u32(0x%X)", &c) == 1)
            {
                out.push_back(c);
                first = false;
            }
        }
        return out;
    }

    ViewTableState views;
    eView *view = nullptr;
    // The view holds a bare pointer to this camera, so it lives in the fixture, where it lasts for
    // the whole test.
    Camera camera;
    // Held by pointer so that TearDown can unload the pack at a chosen moment, before the string
    // pool closes.
    std::unique_ptr<LoadedChunks> textures;
    SharedStringPoolHold stringPool;
    HostGXBackend *previous = nullptr;
    eLightFlareParams savedParams[NUM_SINGLE_LIGHT_FLARES];
    TextureInfo *savedTextures[NUM_LIGHT_FLARE_TEXTURES];
    unsigned int savedBlink[3];
    float savedTimers[3];
    float savedElapsed = 0.0f;
};

// The loop passes i as the mask of request i, so entry 49 holds 49. It still does after the
// refused request with mask 0, which shows that a refusal writes nothing. After the reset the pool
// starts again from entry 0.
TEST_F(Flares, TheFiftyFirstRequestOfAFrameIsRefused)
{
    for (int i = 0; i < kNumPoolLightFlares; ++i)
        ASSERT_NE(eGetNextLightFlareInPool(static_cast<unsigned int>(i)), nullptr) << i;
    EXPECT_EQ(eGetNextLightFlareInPool(0), nullptr);
    EXPECT_EQ(PoolOfFlaresXcludeView[49], 49u);
    // With no time elapsed, the reset frees the pool without moving the blink timers on.
    WorldTimeElapsed = 0.0f;
    eResestLightFlarePool();
    EXPECT_EQ(eGetNextLightFlareInPool(7), &PoolLightFlareList[0]);
}

// One step of 0.42 s passes the amber period of 0.4 and neither of the others. After the second
// step red and green stand at 0.84 and flip, while amber, restarted from 0, reaches 0.42 and flips
// back. The timer restarts from exactly 0 and doesn't keep the 0.02 left over.
TEST_F(Flares, EachBlinkWordKeepsItsOwnPeriod)
{
    std::memset(blink, 0, sizeof(blink));
    std::memset(blinkTimers, 0, sizeof(blinkTimers));
    WorldTimeElapsed = 0.42f;
    eResestLightFlarePool();
    EXPECT_EQ(blink[0], 0u) << "red: 0.5 s";
    EXPECT_EQ(blink[1], ~0u) << "amber: 0.4 s";
    EXPECT_EQ(blink[2], 0u) << "green: 0.45 s";
    EXPECT_EQ(blinkTimers[1], 0.0f);
    eResestLightFlarePool();
    EXPECT_EQ(blink[0], ~0u);
    EXPECT_EQ(blink[1], 0u);
    EXPECT_EQ(blink[2], ~0u);
}

// A blinking light picks its blink word from its position. One word is lit per pass, and the
// counts 1, 2 and 0 add up to the three flares. The negative x is there because choosing an index
// from a position has to cope with values below zero.
TEST_F(Flares, NeighbouringAmberLightsBlinkOnDifferentWords)
{
    const float xs[] = {3.0f, 4.0f, -4.0f};
    for (float x : xs)
        *eGetNextLightFlareInPool(0) = Flare(ELF_BLINKING_AMBER, x, 0.0f);
    unsigned int words[][3] = {{~0u, 0, 0}, {0, ~0u, 0}, {0, 0, ~0u}};
    const size_t expected[] = {1, 2, 0};
    for (int w = 0; w < 3; ++w)
    {
        std::memcpy(blink, words[w], sizeof(blink));
        HostGXLogClear();
        eRenderLightFlarePool(view);
        EXPECT_EQ(QuadColours().size(), expected[w]) << "word " << w;
    }
}

// The mask names the views to leave out, not the ones to draw in. Drawing player 1's view skips
// the first flare and shows the second, so one quad appears.
TEST_F(Flares, APoolFlareIsLeftOutOfTheViewsItsMaskNames)
{
    *eGetNextLightFlareInPool(1u << EVIEW_PLAYER1) = Flare(ELF_LAMPPOST, 100.0f, 0.0f);
    *eGetNextLightFlareInPool(1u << EVIEW_PLAYER2) = Flare(ELF_LAMPPOST, 100.0f, 0.0f);
    eRenderLightFlarePool(view);
    EXPECT_EQ(QuadColours().size(), 1u);
}

TEST_F(Flares, AlphaFadesBetweenTheSquaredDistancesAndBeyondIsRejected)
{
    struct Case
    {
        float x, y;
        int result;
        std::vector<unsigned int> colours;
    } cases[] = {
        {100.0f, 0.0f, 1, {0x6E644B6Eu}},  // inside 32000: full alpha 110
        {180.0f, 60.0f, 1, {0x6E644B37u}}, // 36000: half
        {200.0f, 0.0f, 1, {0x6E644B00u}},  // 40000: alpha 0
        {200.5f, 0.0f, 0, {}},             // beyond
    };
    for (const Case &c : cases)
    {
        eLightFlare f = Flare(ELF_LAMPPOST, c.x, c.y);
        HostGXLogClear();
        EXPECT_EQ(Draw(f), c.result) << c.x;
        EXPECT_EQ(QuadColours(), c.colours) << c.x;
    }
}

// The return value tells whether the flare was rejected, not whether a quad was drawn: facing away
// gives 1 with an empty log. When both direction flags are set, the bidirectional one wins.
TEST_F(Flares, ABackFacingUniDirectionalFlareDrawsNothingYetIsNotRejected)
{
    // Changes the shared parameter table for this test, and TearDown copies the saved sets back.
    SingleLightFlareParameters[ESLF_BRAKELIGHT_INNER].MinSize = 0.0f;
    eLightFlare f = Flare(ELF_CAR_BRAKELIGHT, 100.0f, 0.0f, ELF_UNI_DIRECTIONAL);
    f.DirectionX = 1.0f; // away from the camera
    EXPECT_EQ(Draw(f), 1);
    EXPECT_TRUE(QuadColours().empty());

    // Bi-directional flares shine both ways.
    f.Flags = ELF_BIDIRECTIONAL | ELF_UNI_DIRECTIONAL;
    EXPECT_EQ(Draw(f), 1);
    EXPECT_EQ(QuadColours(), (std::vector<unsigned int>{0x80191978u})) << "at full intensity from behind";
}

// The vector is compared in order, so this fixes the drawing sequence as well as the two colours.
// The alphas are 0x50 for the inner quad and 0x14 for the outer one.
TEST_F(Flares, AHeadOnHeadlightDrawsItsInnerThenItsOuterQuad)
{
    eLightFlare f = Flare(ELF_CAR_HEADLIGHT, 100.0f, 0.0f, ELF_UNI_DIRECTIONAL);
    EXPECT_EQ(Draw(f), 1);
    EXPECT_EQ(QuadColours(), (std::vector<unsigned int>{0x6478AA50u, 0x64788C14u}));
}

// The flare stands at the half-fade point, so the set's alpha of 110 becomes 55. The result joins
// the given 0x102030 with 0x37, and the low byte of the given colour, 0 here, plays no part.
TEST_F(Flares, AGivenColourReplacesTheSetsColourAndKeepsItsAlpha)
{
    eLightFlare f = Flare(ELF_LAMPPOST, 180.0f, 60.0f);
    EXPECT_EQ(eRenderLightFlare(view, &f, &eMathIdentityMatrix, 1.0f, REF_NONE, FLARE_CAT_P1, 0.0f, 0x10203000u, 1.0f),
              1);
    EXPECT_EQ(QuadColours(), (std::vector<unsigned int>{0x10203037u}));
}

TEST_F(Flares, RejectionsReturnZero)
{
    eLightFlare f = Flare(ELF_LAMPPOST, 100.0f, 0.0f);
    EXPECT_EQ(eRenderLightFlare(view, nullptr, &eMathIdentityMatrix, 1.0f, REF_NONE, FLARE_NORM, 0.0f, 0, 1.0f), 0);
    EXPECT_EQ(eRenderLightFlare(view, &f, nullptr, 1.0f, REF_NONE, FLARE_NORM, 0.0f, 0, 1.0f), 0);
    // Outside a plane.
    view->PlatInfo->ClippingPlanes[0] = bVector4(-1, 0, 0, 50.0f);
    EXPECT_EQ(Draw(f), 0);
    view->PlatInfo->ClippingPlanes[0] = bVector4(0, 0, 0, 1000.0f);
    // A reflection not yet mirrored outside racing is mirrored about its own height; with no
    // reflection texture loaded it draws nothing but is not rejected.
    EXPECT_EQ(Draw(f, FLARE_REFLECT), 1);
    EXPECT_EQ(f.ReflectPosZ, 0.0f);
    // Unlike the 999 that marks an unmirrored flare, this value is kept as a height, and the flare
    // is rejected.
    f.ReflectPosZ = 9999.0f;
    EXPECT_EQ(Draw(f, FLARE_REFLECT), 0);
    view->pCamera = nullptr;
    EXPECT_EQ(Draw(f), 0);
    // Covers each draw in the test, the accepted reflection included, because the log isn't
    // cleared in between.
    EXPECT_TRUE(QuadColours().empty());
}

// Mirroring about height h gives 2h - z, so a flare at 3 over a road at 1 lands at 2 - 3 = -1. The
// result is written back into the flare.
TEST_F(Flares, AReflectionHeightMirrorsTheFlareAndWetRoadsStretchIt)
{
    eLightFlare f = Flare(ELF_LAMPPOST, 100.0f, 0.0f);
    f.PositionZ = 3.0f;
    EXPECT_EQ(eRenderLightFlare(view, &f, &eMathIdentityMatrix, 1.0f, REF_NONE, FLARE_REFLECT, 1.0f, 0, 1.0f), 1);
    EXPECT_EQ(f.ReflectPosZ, -1.0f);
    // The view has no precipitation here, so the stretch stays at its lower bound. The later test
    // with rain shows how dampness raises it.
    EXPECT_EQ(reflectionStretch, MINreflectionStretch) << "no rain";
}

// The environment range fades from 3900 to 4000 in squared distance. At x = 63 that is (4000 -
// 3969) / 100 = 0.31, and 110 x 0.31 = 34.1 is drawn as 34, or 0x22. At 63.3 the square is
// 4006.89, past the limit.
TEST_F(Flares, EnvironmentFlaresFadeOverTheShorterRange)
{
    struct Case
    {
        float x;
        int result;
        std::vector<unsigned int> colours;
    } cases[] = {
        {62.0f, 1, {0x6E644B6Eu}}, // 3844, inside 3900: full alpha
        {63.0f, 1, {0x6E644B22u}}, // 3969: alpha 110 x 0.31
        {63.3f, 0, {}},            // beyond 4000
    };
    for (const Case &c : cases)
    {
        eLightFlare f = Flare(ELF_LAMPPOST, c.x, 0.0f);
        HostGXLogClear();
        EXPECT_EQ(Draw(f, FLARE_ENV), c.result) << c.x;
        EXPECT_EQ(QuadColours(), c.colours) << c.x;
    }
}

// The expected colours are those of the head-on headlight test at intensity 1, so doubling the
// intensity must change nothing.
TEST_F(Flares, AUniDirectionalFlaresIntensityIsDrawnAtOneAtMost)
{
    eLightFlare f = Flare(ELF_CAR_HEADLIGHT, 100.0f, 0.0f, ELF_UNI_DIRECTIONAL);
    EXPECT_EQ(eRenderLightFlare(view, &f, &eMathIdentityMatrix, 2.0f, REF_NONE, FLARE_CAT_P1, 0.0f, 0, 1.0f), 1);
    EXPECT_EQ(QuadColours(), (std::vector<unsigned int>{0x6478AA50u, 0x64788C14u})) << "as at intensity 1";
}

// At 100 units the squared distance is 10000, inside the players' 32000 and well beyond the 4000
// of the environment range. The one pool flare, with mask 0, is excluded from no view, so
// differences between the counts come from the range used for each view.
TEST_F(Flares, TheMirrorAndTheEnvironmentFacesDrawPoolFlaresOverTheirShortRange)
{
    // 100 units away: inside the players' range, beyond the environment range.
    *eGetNextLightFlareInPool(0) = Flare(ELF_LAMPPOST, 100.0f, 0.0f);
    const EVIEW_ID ids[] = {EVIEW_PLAYER1, EVIEW_PLAYER2, EVIEW_PLAYER1_RVM, EVIEW_ENVMAP0F, EVIEW_ENVMAP0D};
    const size_t expected[] = {1, 1, 0, 0, 0};
    for (int i = 0; i < 5; ++i)
    {
        eView *other = eGetView(ids[i]);
        // The fixture prepares player 1's view alone, so each of the others gets the same matrix,
        // planes, H and camera here before it draws.
        other->PlatInfo->WorldViewMatrix = eMathIdentityMatrix;
        for (bVector4 &plane : other->PlatInfo->ClippingPlanes)
            plane = bVector4(0, 0, 0, 1000.0f);
        other->H = 100.0f;
        other->pCamera = &camera;
        HostGXLogClear();
        eRenderLightFlarePool(other);
        EXPECT_EQ(QuadColours().size(), expected[i]) << "view " << ids[i];
    }
}

// The height over the width of each quad drawn, from the logged corner positions.
std::vector<float> QuadAspects()
{
    // Takes corners in fours, reading the edge from corner 0 to 1 as the width and from 1 to 2 as
    // the height. Both are measured as squared lengths, so one square root of their ratio is
    // enough. The loop condition drops an incomplete last group.
    const std::vector<bVector3> corners = testsupport::LoggedPositions();
    std::vector<float> out;
    for (size_t i = 0; i + 3 < corners.size(); i += 4)
    {
        const bVector3 across = corners[i + 1] - corners[i];
        const bVector3 up = corners[i + 2] - corners[i + 1];
        out.push_back(std::sqrt(bDot(&up, &up) / bDot(&across, &across)));
    }
    return out;
}

TEST_F(Flares, ReflectionsStretchWithTheRoadsDampnessAndHalfSoCloseToTheRoad)
{
    TexturePackDesc pack;
    pack.name = "REFLTEX";
    pack.filename = "TRACKS\\REFLTEX.BIN";
    TextureDesc reflection = SolidTexture("FLARE_REFLECTION", 8, 31, 31, 31);
    // The hash is set directly instead of being taken from the name. Without a loaded reflection
    // texture the draw still returns 1 but produces no quad, and there would be nothing to
    // measure.
    reflection.nameHash = 0x3394FE62;
    pack.textures = {reflection};
    LoadedChunks reflectionTexture(TexturePackChunk(pack));
    // A local object that the view points to until the end of the test, where the pointer is
    // cleared before the rain goes out of scope.
    Rain rain(view, RAIN);
    rain.SetRoadDampness(0.5f);
    view->Precipitation = &rain;
    struct Case
    {
        float z, height;
        float aspect;
    } cases[] = {
        {3.0f, 1.0f, 5.6f}, // mirrored at -1, 4 below the flare: the stretch 1.2 + 8.8 x 0.5
        {2.0f, 1.0f, 2.8f}, // mirrored at 0, 2 below: half of it
    };
    // The mirrored height is twice the road height minus z. The first flare ends 4 above its image
    // and takes the full stretch of 1.2 + 4.4 = 5.6. The second ends 2 above it and takes half,
    // 2.8.
    for (const Case &c : cases)
    {
        eLightFlare f = Flare(ELF_LAMPPOST, 100.0f, 0.0f);
        f.PositionZ = c.z;
        HostGXLogClear();
        EXPECT_EQ(eRenderLightFlare(view, &f, &eMathIdentityMatrix, 1.0f, REF_NONE, FLARE_REFLECT, c.height, 0, 1.0f),
                  1);
        const std::vector<float> aspects = QuadAspects();
        ASSERT_EQ(aspects.size(), 1u) << c.z;
        EXPECT_NEAR(aspects[0], c.aspect, 1e-2f) << c.z;
    }
    view->Precipitation = nullptr;
}
} // namespace

namespace
{
// --- Dynamic light contexts

void ExpectVector(const bVector3 &v, float x, float y, float z, const char *what)
{
    // For unit vectors, 2e-3 allows about a tenth of a degree of error, so approximate
    // trigonometry passes while a swapped axis or a wrong sign doesn't.
    EXPECT_NEAR(v.x, x, 2e-3f) << what;
    EXPECT_NEAR(v.y, y, 2e-3f) << what;
    EXPECT_NEAR(v.z, z, 2e-3f) << what;
}

// The direction matrix keeps one light per column, with x, y and z in the first three rows.
// Reading a row instead would mix three lights.
bVector3 Column(const bMatrix4 &m, int k)
{
    return bVector3(m[0][k], m[1][k], m[2][k]);
}

// Holds the sun direction and the game state, both globals, and restores them after each test. The
// state is set to racing at the start because the distance of the eye in elSetupEnvMap depends on
// it.
class LightContexts : public testing::Test
{
  protected:
    void SetUp() override
    {
        savedSun = WorldLightDirectionVector;
        savedState = TheGameFlowManager.GetState();
        TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
        rig = eShaperLightRig{};
        elResetLightContext(&ctx);
    }
    void TearDown() override
    {
        WorldLightDirectionVector = savedSun;
        TheGameFlowManager.SetState(savedState);
    }
    // Gives each light the colour (0.5, 0.25, 1) with scale 2, which the context must hold
    // multiplied out as (1, 0.5, 2).
    void SetLight(int slot, int mode, float theta, float phi)
    {
        rig.Lights[slot] = eShaperLight{mode, theta, phi, 0.5f, 0.25f, 1.0f, 2.0f};
    }

    bVector4 savedSun;
    GameFlowState savedState = GAMEFLOW_STATE_NONE;
    eShaperLightRig rig;
    eDynamicLightContext ctx;
};

// Theta turns about z starting from +x, and phi is measured down from +z. Going back, angles come
// out in units of 65536 to the turn, so 90 degrees is 16384. For (0, 3, 0) both angles are a
// quarter turn and the length is 3.
TEST_F(LightContexts, SphericalAnglesAreDegreesInAndTurnUnitsOut)
{
    bVector3 v;
    SphericalToCartesian(&v, 0.0f, 90.0f, 2.0f);
    ExpectVector(v, 2.0f, 0.0f, 0.0f, "theta 0, phi 90");
    SphericalToCartesian(&v, 90.0f, 90.0f, 1.0f);
    ExpectVector(v, 0.0f, 1.0f, 0.0f, "theta 90");
    SphericalToCartesian(&v, -90.0f, 0.0f, 1.0f);
    ExpectVector(v, 0.0f, 0.0f, 1.0f, "phi 0 is up");
    CartesianToSpherical(&v, 0.0f, 3.0f, 0.0f);
    EXPECT_EQ(v.x, 16384.0f);
    EXPECT_EQ(v.y, 16384.0f);
    EXPECT_FLOAT_EQ(v.z, 3.0f);
    CartesianToSpherical(&v, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(v.z, 0.0f) << "a zero vector has no length, and no division by it";
}

// Rig slots 1 to 3 fill matrix columns 0 to 2. Zero angles in world-space mode mean -x here, not
// the +z that phi 0 gives in SphericalToCartesian. The position light points from the object at x
// = 4 to the rig at x = 10, and its length of 6 is normalised to 1.
TEST_F(LightContexts, RigLightsBecomeObjectSpaceDirectionsAndScaledColours)
{
    SetLight(1, LIGHT_WORLD_SPACE, 0.0f, 0.0f); // toward -x
    SetLight(2, LIGHT_WORLD_POSITION, 0.0f, 0.0f);
    SetLight(3, LIGHT_INVALID, 0.0f, 0.0f);
    rig.position = bVector3(10.0f, 0.0f, 0.0f);
    const bVector3 at(4.0f, 0.0f, 0.0f);
    EXPECT_EQ(elSetupLights(&ctx, &rig, &at, nullptr, nullptr, nullptr), 1);
    ExpectVector(Column(ctx.LocalDirectionMatrix, 0), -1.0f, 0.0f, 0.0f, "world space");
    ExpectVector(Column(ctx.LocalDirectionMatrix, 1), 1.0f, 0.0f, 0.0f, "toward the rig's position, normalised");
    ExpectVector(Column(ctx.LocalDirectionMatrix, 2), 0.0f, 0.0f, 0.0f, "an invalid mode lights from nowhere");
    EXPECT_EQ(ctx.LocalColourMatrix[0].x, 1.0f);
    EXPECT_EQ(ctx.LocalColourMatrix[0].y, 0.5f);
    EXPECT_EQ(ctx.LocalColourMatrix[0].z, 2.0f);
    EXPECT_EQ(ctx.LocalColourMatrix[0].w, 0.0f);

    // A quarter turn about z (object x to world y): world -x is object +y.
    bMatrix4 turn = eMathIdentityMatrix;
    // The rows are the object's axes in world space, and a direction enters object space through
    // its dot product with each row. World -x gives 0 with (0, 1, 0) and 1 with (-1, 0, 0), so the
    // result is +y.
    turn[0] = bVector4(0.0f, 1.0f, 0.0f, 0.0f);
    turn[1] = bVector4(-1.0f, 0.0f, 0.0f, 0.0f);
    elSetupLights(&ctx, &rig, &at, &turn, nullptr, nullptr);
    ExpectVector(Column(ctx.LocalDirectionMatrix, 0), 0.0f, 1.0f, 0.0f, "into the object's space");
    // A missing context is reported as -1 here, while elSetupLightContext returns 0 for one.
    // Callers can't test the two in the same way.
    EXPECT_EQ(elSetupLights(nullptr, &rig, &at, nullptr, nullptr, nullptr), -1);
}

// With the sun straight up, the two modes must give opposite unit vectors. These modes work with
// neither a position nor an object matrix.
TEST_F(LightContexts, SunLightsFollowTheWorldLightDirection)
{
    SetLight(1, LIGHT_SUN_DIRECTION, 0.0f, 0.0f);
    SetLight(2, LIGHT_OPPOSITE_SUN_DIRECTION, 0.0f, 0.0f);
    WorldLightDirectionVector = bVector4(0.0f, 0.0f, 1.0f, 0.0f);
    elSetupLights(&ctx, &rig, nullptr, nullptr, nullptr, nullptr);
    ExpectVector(Column(ctx.LocalDirectionMatrix, 0), 0.0f, 0.0f, 1.0f, "toward the sun");
    ExpectVector(Column(ctx.LocalDirectionMatrix, 1), 0.0f, 0.0f, -1.0f, "away from it");
}

// The eye stands straight above the object, so its offset is purely along z. While racing, the
// distance is fixed at 2.78. In the front end it is held between 2.78 and 8: 5 stays, 1 rises to
// 2.78 and 20 falls to 8.
TEST_F(LightContexts, TheEyeSitsAtAFixedDistanceInTheWorldAndARangeInTheFrontEnd)
{
    bMatrix4 placed = eMathIdentityMatrix;
    placed[3] = bVector4(1.0f, 0.0f, 0.0f, 1.0f);
    const bMatrix4 view = eMathIdentityMatrix;
    struct Case
    {
        GameFlowState state;
        float eyeZ, expected;
    } cases[] = {{GAMEFLOW_STATE_RACING, 5.0f, 2.78f},
                 {GAMEFLOW_STATE_IN_FRONTEND, 5.0f, 5.0f},
                 {GAMEFLOW_STATE_IN_FRONTEND, 1.0f, 2.78f},
                 {GAMEFLOW_STATE_IN_FRONTEND, 20.0f, 8.0f}};
    for (const Case &c : cases)
    {
        TheGameFlowManager.SetState(c.state);
        const bVector3 eye(1.0f, 0.0f, c.eyeZ);
        EXPECT_EQ(elSetupEnvMap(&ctx, &placed, &view, &eye), 1);
        EXPECT_NEAR(ctx.LocalEyePosition.z, c.expected, 1e-5f) << c.eyeZ;
        EXPECT_EQ(ctx.LocalEyePosition.w, 1.0f);
        EXPECT_NEAR(ctx.EnvMapMatrix[3].z, c.expected, 1e-5f) << "the eye replaces the translation";
        EXPECT_EQ(ctx.EnvMapMatrix[3].w, 0.0f);
    }
    // Cleared first, so the w of 1 left by the loop can't be taken for a value written by the call
    // without an eye.
    elResetLightContext(&ctx);
    elSetupEnvMap(&ctx, &placed, &view, nullptr);
    EXPECT_EQ(ctx.LocalEyePosition.w, 0.0f) << "nothing written without an eye";
}

// Works on a copy of the character rig, so the shared backup keeps its original lights and can
// serve as the source for the restore.
TEST_F(LightContexts, QuickLightsOverrideSlotsAndTheBackupRestoresThem)
{
    eShaperLightRig characters = ShaperLightsCharactersBackup;
    const bVector3 where(1.0f, 2.0f, 3.0f);
    AddQuickDynamicLight(&characters, 3, 0.1f, 0.2f, 0.3f, 4.0f, &where);
    EXPECT_EQ(characters.Lights[3].CameraSpace, LIGHT_WORLD_POSITION);
    EXPECT_EQ(characters.Lights[3].Scale, 4.0f);
    EXPECT_EQ(characters.position.z, 3.0f);
    EXPECT_EQ(characters.NumOverideSlots, 2);
    RestoreShaperRig(&characters, 3, &ShaperLightsCharactersBackup);
    EXPECT_EQ(characters.Lights[3].CameraSpace, LIGHT_CAMERA_SPACE);

    bMatrix4 m = eMathIdentityMatrix;
    // A missing context and a missing object matrix both end in 0, and the third call, with both
    // given, returns 1.
    EXPECT_EQ(elSetupLightContext(nullptr, &characters, &m, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(elSetupLightContext(&ctx, &characters, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(elSetupLightContext(&ctx, &characters, &m, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(ctx.Type, 0);
}

// Points the frame allocator at a private block, first with too little room and then with enough.
// The failure counters are saved as well, because the first request is meant to fail.
TEST_F(LightContexts, ACarContextComesFromFrameMemoryOrNotAtAll)
{
    unsigned char *savedPos = CurrentBufferPos, *savedEnd = CurrentBufferEnd;
    const int savedFailed = FrameMallocFailed, savedFailAmount = FrameMallocFailAmount;
    // The 16 spare bytes let the start move up by as many as 15 to reach a 16-byte boundary and
    // still leave 1024 bytes to use.
    std::vector<unsigned char> block(1024 + 16);
    unsigned char *frame =
        reinterpret_cast<unsigned char *>((reinterpret_cast<uintptr_t>(block.data()) + 15) & ~uintptr_t(15));
    bMatrix4 placed = eMathIdentityMatrix;
    const bVector3 eye(0.0f, 0.0f, 10.0f);
    CurrentBufferPos = frame;
    // Sixteen bytes can't hold a context, so the setup must return null and not a partly filled
    // one.
    CurrentBufferEnd = frame + 16;
    EXPECT_EQ(elSetupCarLightContext(ShaperLightsCarsInGame, &placed, &eye, nullptr), nullptr);
    CurrentBufferEnd = frame + 1024;
    eLightContext *light = elSetupCarLightContext(ShaperLightsCarsInGame, &placed, &eye, nullptr);
    // The allocator's globals go back before the first ASSERT, which would leave the test at once
    // on failure. The context is still readable afterwards because the block lives until the end
    // of the test.
    CurrentBufferPos = savedPos;
    CurrentBufferEnd = savedEnd;
    FrameMallocFailed = savedFailed;
    FrameMallocFailAmount = savedFailAmount;
    // The context sits at the very start of the block, so the earlier failed request did not move
    // the allocation position.
    ASSERT_EQ(light, reinterpret_cast<eLightContext *>(frame));
    const eDynamicLightContext &car = *static_cast<eDynamicLightContext *>(light);
    EXPECT_EQ(car.Type, 0);
    EXPECT_NEAR(car.LocalEyePosition.z, 2.78f, 1e-5f);
    EXPECT_NEAR(car.LocalColourMatrix[0].x, 0.85f * 1.5f, 1e-6f);
}

// The flare is 100 units away, inside the drawing range, so distance is not what keeps the log
// empty. The front end draws no world flares, and racing draws only those of visible sections.
TEST_F(Flares, WorldFlaresAreDrawnOnlyWhileRacing)
{
    FlarePackDesc d;
    d.section = 2107;
    FlareDesc f;
    f.position[0] = 100.0f;
    f.type = ELF_LAMPPOST;
    d.flares = {f};
    LoadedChunks chunk(FlarePackChunk(d));
    TheGameFlowManager.SetState(GAMEFLOW_STATE_IN_FRONTEND);
    eRenderWorldLightFlares(view, FLARE_NORM);
    // Racing, the camera is over no drivable section: none are visible.
    TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
    eRenderWorldLightFlares(view, FLARE_NORM);
    EXPECT_TRUE(QuadColours().empty());
}
} // namespace

namespace
{
// A mover of no view of its own that follows the given anchor.
class AnchoredMover : public CameraMover
{
  public:
    explicit AnchoredMover(CameraAnchor *anchor) : CameraMover(-1, CM_NONE_TYPE), mAnchor(anchor) {}
    CameraAnchor *GetAnchor() override { return mAnchor; }

  private:
    // Not owned: the anchor has to outlive the mover, as it does in the test, where it is declared
    // first.
    CameraAnchor *mAnchor;
};

// The flare at (100, 50) lies about 27 degrees off the anchor's forward axis, which is outside the
// cone for a cat's eye. The amber light at the same spot doesn't depend on the headlights and is
// drawn.
TEST_F(Flares, CatsEyesLightOnlyInsideTheHeadlightCone)
{
    CameraAnchor anchor(0);
    anchor.mGeomPos = bVector3(0.0f, 0.0f, 0.0f);
    anchor.mGeomRot = eMathIdentityMatrix; // forward +x
    AnchoredMover mover(&anchor);
    view->AttachCameraMover(&mover);
    eLightFlare ahead = Flare(ELF_CATSEYE_RED, 100.0f, 0.0f);
    eLightFlare aside = Flare(ELF_CATSEYE_RED, 100.0f, 50.0f);
    eLightFlare amber = Flare(ELF_BLINKING_AMBER, 100.0f, 50.0f);
    // A braced list is evaluated from left to right, so the logged colours follow the order of
    // these calls. The rejected second call leaves no entry, which is why three colours are
    // expected for four draws.
    const int results[] = {Draw(ahead), Draw(aside), Draw(amber), Draw(ahead, FLARE_CAT_P2)};
    // Detached before the checks, since the mover is a local and the view mustn't keep a pointer
    // to it.
    view->UnattachCameraMover(&mover);
    EXPECT_EQ(results[0], 1);
    EXPECT_EQ(results[1], 0) << "outside the cone";
    EXPECT_EQ(results[2], 1) << "blinking lights shine by themselves";
    EXPECT_EQ(results[3], 1);
    EXPECT_EQ(QuadColours(), (std::vector<unsigned int>{0x6E000096u, 0x6E4B0096u, 0x6E000096u}))
        << "straight ahead: the full intensity";
}
} // namespace

} // namespace lights_test
