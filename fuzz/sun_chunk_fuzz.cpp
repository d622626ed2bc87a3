// Sun chunks as the resource loader hands them on: the file's chunks are checked once with
// bVerifyChunks, every 0x34202 chunk goes to LoaderSun, each time of day is chosen (which reads
// every record's name and version), the current sun's layers and position are read, and every
// chunk is unloaded again: no table may stay behind.
#include "base/bprintf.h"
#include "base/chunk.h"
#include "base/string_hash.h"
#include "fuzz_check.h"
#include "game_buffer.h"
#include "render/sun.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "sun_chunk", what);
}

void UseCurrentSun()
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    GetSunPos(nullptr, &x, &y, &z);
    if (SunInfo == nullptr)
        return;
    Check(SunInfo >= SunInfoTable && SunInfo < SunInfoTable + NumSunInfo, "current sun outside the table");
    Check(SunInfo->Version == 2, "current sun of another version");
    float sum = 0.0f;
    for (const SunLayer &layer : SunInfo->SunLayers)
        sum += layer.Size + layer.IntensityScale + static_cast<float>(layer.Texture) + static_cast<float>(layer.Colour[0]);
    (void)std::isfinite(sum + x + y + z);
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
    for (bChunk *chunk : chunks)
        if (chunk->GetID() == BCHUNK_SUN)
        {
            LoaderSun(chunk);
            Check(NumSunInfo >= 0, "negative record count");
            Check(static_cast<size_t>(NumSunInfo) * sizeof(SunChunkInfo) <= static_cast<size_t>(chunk->GetSize()),
                  "records past the chunk");
            for (const char *name : {"MIDDAY", "SUNSET", "DAWN"})
            {
                SetCurrentSunInfo(bStringHash(name));
                UseCurrentSun();
            }
            SetCurrentSunInfo();
            UseCurrentSun();
        }
    for (size_t i = chunks.size(); i-- > 0;)
        UnloaderSun(chunks[i]);
    SetCurrentSunInfo(bStringHash("MIDDAY"));
    Check(SunInfoTable == nullptr && NumSunInfo == 0 && SunInfo == nullptr, "table left behind");
    return 0;
}
