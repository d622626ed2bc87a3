// World chunks as the resource loader hands them on: the file's chunks are checked once with
// bVerifyChunks, then every world chunk (0x3B800) and collision pack (0x3B801) goes to the loader
// the registry has for its id. What loaded is then queried as the simulation queries it (grid
// searches, ground heights, a collider, a probe), and everything is unloaded again: no assets, grid
// or pack may stay behind.
#include "base/bprintf.h"
#include "game_buffer.h"
#include "world_query.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    EnableReleasePrintf = getenv("CITYDRIVE_FUZZ_VERBOSE") != nullptr;
    WWorld::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    fuzz::GameBuffer file(data, size);
    std::vector<bChunk *> chunks;
    if (!fuzz::VerifiedChunks(file, chunks))
        return 0;
    fuzz::LoadWorldChunks(chunks);
    fuzz::QueryWorld();
    fuzz::UnloadWorldChunks(chunks, "world_chunks");
    return 0;
}
