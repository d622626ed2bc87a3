// Spawner-pack chunks as the resource loader hands them on: the input is one chunk, with an
// override table for the spawners' instances. It is loaded and unloaded by the chunk loaders under
// a running split-screen simulation (so props flagged 1 are left out), then, when its counts lie
// inside the chunk, loaded into the section memory as a section load would, with and without the
// racing exclusion, and unloaded; last it is handed to the loader again from the same memory
// (already swapped) before a simulation exists, and unloaded under a new one.
#include "base/chunk.h"
#include "base/bprintf.h"
#include "base/string_hash.h"
#include "game_buffer.h"
#include "physics/smokeable_spawner.h"
#include "sim/sim.h"
#include "track/scenery_lookup.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    EnableReleasePrintf = getenv("CITYDRIVE_FUZZ_VERBOSE") != nullptr;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < sizeof(bChunk) || size > 1u << 20)
        return 0;
    fuzz::GameBuffer file(data, size);
    bChunk *chunk = reinterpret_cast<bChunk *>(file.Data());
    if (chunk->GetSize() < 0 || static_cast<size_t>(chunk->GetSize()) > size - sizeof(bChunk))
        return 0;
    // 64 override entries of section 0 for the spawners' instances, loaded as the track loads them.
    std::vector<uint32_t> overrides(2 + 64 * sizeof(SceneryOverrideInfo) / 4, 0);
    overrides[0] = BCHUNK_SCENERY_OVERRIDE_INFOS;
    overrides[1] = 64 * sizeof(SceneryOverrideInfo);
    bChunk *overrideChunk = reinterpret_cast<bChunk *>(overrides.data());
    LoaderScenery(overrideChunk);

    Sim::Init(UCrc32(), Sim::USER_SPLIT_SCREEN);
    SmokeableSpawnerPack::Loader(chunk);
    SmokeableSpawnerPack::Unloader(chunk);
    if (SmokeableSpawnerPack *pack = SmokeableSpawnerPack::FromChunk(chunk, false))
    {
        pack->EndianSwap();
        pack->OnLoad(0);
        pack->OnUnload();
        pack->OnLoad(SmokeableSpawner::kExcludeRacing);
        pack->OnUnload();
        for (int i = 0; i < pack->NumSmokeableSpawners; ++i)
        {
            pack->Spawners()[i].GetRenderMesh();
            pack->Spawners()[i].GetRenderHeirarchy();
        }
    }
    Sim::Shutdown();

    SmokeableSpawnerPack::Loader(chunk);
    Sim::Init(UCrc32(), Sim::USER_SINGLE);
    SmokeableSpawnerPack::Unloader(chunk);
    Sim::Shutdown();
    UnloaderScenery(overrideChunk);
    TheSmokeableSections.ResetPropTimers();
    return 0;
}
