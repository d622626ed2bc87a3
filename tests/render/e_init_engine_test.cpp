#include "render/e_init_engine.h"

#include "base/chunk.h"
#include "render/engine_plat.h"
#include "render/eview.h"
#include "render/render_loaders.h"
#include "render/render_startup.h"
#include "render/render_tables.h"

#include <gtest/gtest.h>

namespace
{
TEST(RenderModifier, FollowsThePoliceLightBarsOfTheLastFrame)
{
    struct Case
    {
        unsigned int lightBars;
        float modifier;
    };
    const Case cases[] = {{0, 1.0f}, {2, 0.6f}, {3, 0.4f}, {4, 0.25f}, {5, 0.25f}, {40, 0.25f}};
    eView *player1 = eGetView(EVIEW_PLAYER1);
    for (const Case &c : cases)
    {
        player1->NumCopsInView = 7;
        player1->NumCopsTotal = 9;
        player1->NumCopsCherry = c.lightBars;
        ePreDisplay();
        EXPECT_FLOAT_EQ(renderModifier, c.modifier) << c.lightBars << " light bars";
        EXPECT_EQ(numCopsActiveCherry, c.lightBars);
        EXPECT_EQ(numCopsActiveView, 7u);
        EXPECT_EQ(numCopsActiveTotal, 9u);
        EXPECT_EQ(player1->NumCopsInView + player1->NumCopsTotal + player1->NumCopsCherry, 0u)
            << "the view's counters start the coming frame at 0";
    }
    ePreDisplay();
    EXPECT_FLOAT_EQ(renderModifier, 1.0f);
}

// The fix-up runs only with a dirty mark and fix-ups enabled; it clears both marks.
TEST(FixUpTables, RunsOnlyWhenDirtyAndEnabled)
{
    struct Case
    {
        int solids, textures, disabled;
        int solidsAfter, texturesAfter;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {1, 1, 0, 0, 0},
        {1, 1, 1, 1, 1}, {1, 0, 1, 1, 0}, {0, 1, 1, 0, 1}, {0, 0, 1, 0, 0},
    };
    for (const Case &c : cases)
    {
        eDirtySolids = c.solids;
        eDirtyTextures = c.textures;
        eDisableFixUpTables = c.disabled;
        eFixUpTables();
        EXPECT_EQ(eDirtySolids, c.solidsAfter) << c.solids << c.textures << c.disabled;
        EXPECT_EQ(eDirtyTextures, c.texturesAfter) << c.solids << c.textures << c.disabled;
    }
    eDirtySolids = eDirtyTextures = eDisableFixUpTables = 0;
}

TEST(OtherVantirTextures, NoneAreEverAdded)
{
    EXPECT_EQ(numOtherTex, 0);
    for (unsigned int hash : {0u, 1u, 0xCF29D0DFu, 0xFFFFFFFFu})
        EXPECT_EQ(eGetOtherVantirTexture(hash), nullptr);
}

// Each of the renderer's chunk ids reaches its loader, which takes it.
TEST(RenderChunkLoaders, EveryIdIsRegisteredWithItsLoaderAndUnloader)
{
    struct Case
    {
        uint32_t id;
        bChunkLoader::Function loader, unloader;
    };
    const Case cases[] = {
        {0x80134000, LoaderSolidList, UnloaderSolidList},
        {0x00135200, LoaderLights, UnloaderLights},
        {0x80135100, LoaderLights, UnloaderLights},
        {0x80135000, LoaderLights, UnloaderLights},
        {0xB3300000, LoaderTexturePack, UnloaderTexturePack},
        {0xB3320000, LoaderTexturePack, UnloaderTexturePack},
        {0xB0300100, LoaderTexturePack, UnloaderTexturePack},
        {0x0003BB00, EmitterSystem::Loader, EmitterSystem::Unloader},
        {0x0003BC00, EmitterSystem::Loader, EmitterSystem::Unloader},
        {0x0003BD00, EmitterSystem::TexturePageLoader, EmitterSystem::TexturePageUnloader},
    };
    for (const Case &c : cases)
    {
        bChunkLoader *found = bChunkLoader::FindLoader(c.id);
        ASSERT_NE(found, nullptr) << std::hex << c.id;
        EXPECT_EQ(found->GetLoaderFunction(), c.loader) << std::hex << c.id;
        EXPECT_EQ(found->GetUnloaderFunction(), c.unloader) << std::hex << c.id;
        alignas(16) unsigned char bytes[16] = {};
        auto *chunk = reinterpret_cast<bChunk *>(bytes);
        *reinterpret_cast<uint32_t *>(bytes) = c.id;
        // Every loader takes its own ids, an empty chunk too.
        EXPECT_EQ(c.loader(chunk), 1) << std::hex << c.id;
        c.unloader(chunk);
    }
}
} // namespace
