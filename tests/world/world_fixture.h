#pragma once
// A loaded world for the world-collision tests: a vault with a few surfaces, the world chunk and
// collision packs fed to the chunk-loader registry as the resource loader hands them on, and
// everything undone at tear-down (packs unloaded, the world closed, surfaces and scenery groups
// reset).
#include "base/chunk.h"
#include "sim/sim_surface.h"
#include "support/sim_fixture.h"
#include "support/udata_writer.h"
#include "support/world_writer.h"
#include "track/scenery_group.h"
#include "track/track_obb.h"
#include "world/wcollider.h"
#include "world/wcollision_assets.h"
#include "world/wworld.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace worldtest
{
inline void AddSurfaces(testsupport::VaultSchema &schema, testsupport::VaultDesc &db)
{
    schema.Class("simsurface").Field("GROUND_FRICTION", "float");
    db.ExportClass("simsurface");
    db.Collection("simsurface", "null").Set("GROUND_FRICTION", 0.25f);
    db.Collection("simsurface", "unknown").Set("GROUND_FRICTION", 0.5f);
    db.Collection("simsurface", "asphalt").Set("GROUND_FRICTION", 1.0f);
    db.Collection("simsurface", "grass").Set("GROUND_FRICTION", 0.6f);
}

inline const Attrib::Collection *Surface(const char *name)
{
    return SimSurface::Lookup(UCrc32(Attrib::StringToKey(name)));
}

class WorldTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(vault.IsLoaded());
        SimSurface::InitSystem();
        WWorld::Init();
    }
    void TearDown() override
    {
        while (!packs.empty())
        {
            Unloader(0x3B801)(Chunk(*packs.back()));
            packs.pop_back();
        }
        if (worldLoaded)
        {
            WWorld::Get()->Close();
            Unloader(0x3B800)(Chunk(*world));
        }
        if (WCollisionAssets::Exists())
            WCollisionAssets::Shutdown();
        SimSurface::ShutdownSystem();
        memset(SceneryGroupEnabledTable, 0, sizeof(SceneryGroupEnabledTable));
        SetTrackOBBs(nullptr, 0);
    }

    static bChunkLoader::Function Loader(uint32_t id) { return bChunkLoader::FindLoader(id)->GetLoaderFunction(); }
    static bChunkLoader::Function Unloader(uint32_t id) { return bChunkLoader::FindLoader(id)->GetUnloaderFunction(); }
    static bChunk *Chunk(testsupport::UBlock &block) { return reinterpret_cast<bChunk *>(block.Data()); }

    // The loader's answer; a taken world is closed again at tear-down.
    int LoadWorld(const std::vector<uint8_t> &bytes)
    {
        world = std::make_unique<testsupport::UBlock>(bytes);
        int taken = Loader(0x3B800)(Chunk(*world));
        worldLoaded = taken == 1;
        return taken;
    }
    int LoadWorld(const testsupport::WorldDesc &desc) { return LoadWorld(desc.Chunk()); }
    // Keeps the block while the test runs; a taken pack is unloaded at tear-down.
    int LoadPack(const std::vector<uint8_t> &bytes)
    {
        packs.push_back(std::make_unique<testsupport::UBlock>(bytes));
        int taken = Loader(0x3B801)(Chunk(*packs.back()));
        if (taken != 1)
            packs.pop_back();
        return taken;
    }
    int LoadPack(const testsupport::PackDesc &desc) { return LoadPack(desc.Chunk()); }
    void UnloadPack(size_t i)
    {
        Unloader(0x3B801)(Chunk(*packs[i]));
        packs.erase(packs.begin() + static_cast<long>(i));
    }

    testsupport::SimHarness vault{testsupport::SimTaskOrder(), testsupport::SimSubSystemNames(), &AddSurfaces};
    std::unique_ptr<testsupport::UBlock> world;
    bool worldLoaded = false;
    std::vector<std::unique_ptr<testsupport::UBlock>> packs;
};
} // namespace worldtest
