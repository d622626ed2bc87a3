// Parameter maps as the resource loader hands them on: the file's chunks are checked once with
// bVerifyChunks, every 0x8003B600 chunk goes to LoaderParameterMaps, accessors (plain and
// blending) read records over a lattice of points, and the map is unloaded again: no layer may
// stay behind and every accessor must be back on the waiting list.
#include "base/bprintf.h"
#include "base/chunk.h"
#include "fuzz_check.h"
#include "game_buffer.h"
#include "track/parameter_map.h"
#include "track/track_chunk_loaders.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "parameter_map", what);
}

// The names the seeds use.
const char *const kNames[] = {"Fuzz A", "Fuzz B"};

void Query(ParameterAccessor &plain, ParameterAccessorBlendByDistance &blend)
{
    for (float x = -20.0f; x <= 120.0f; x += 12.5f)
        for (float y = -20.0f; y <= 120.0f; y += 12.5f)
        {
            plain.CaptureData(x, y);
            blend.CaptureData(x, y, 20.0f);
            for (int i = -1; i < 6; ++i)
            {
                (void)plain.GetDataFloat(i);
                (void)plain.GetDataInt(i);
                (void)blend.GetDataFloat(i);
                (void)blend.GetDataInt(i);
            }
            if (plain.GetLayer() != nullptr)
                for (int s = -1; s < 6; ++s)
                    (void)plain.GetLayer()->GetFieldPointer(s, 0);
        }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    EnableReleasePrintf = getenv("CITYDRIVE_FUZZ_VERBOSE") != nullptr;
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
    ParameterAccessor plain(kNames[0]);
    ParameterAccessorBlendByDistance blend(kNames[1]);
    for (bChunk *chunk : chunks)
        LoaderParameterMaps(chunk);
    Query(plain, blend);
    for (size_t i = chunks.size(); i-- > 0;)
        UnloaderParameterMaps(chunks[i]);
    Check(GetParameterMapsManager()->ParameterMapLayers.IsEmpty(), "layer left behind");
    Check(plain.GetLayer() == nullptr && blend.GetLayer() == nullptr, "accessor left attached");
    return 0;
}
