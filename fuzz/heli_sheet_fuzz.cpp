// Helicopter sheet chunks as the resource loader hands them on: the file's chunks are checked once
// with bVerifyChunks, every 0x34159 chunk goes to the loader the registry has for its id, a
// helicopter's coordinate asks for the sheet's height over a lattice of points, and every chunk is
// unloaded again: no section may stay listed.
#include "base/bprintf.h"
#include "base/chunk.h"
#include "fuzz_check.h"
#include "game_buffer.h"
#include "track/heli_sheet.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "heli_sheet", what);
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
        if (chunk->GetID() == BCHUNK_HELI_SHEET)
            bChunkLoader::FindLoader(BCHUNK_HELI_SHEET)->GetLoaderFunction()(chunk);
    HeliSheetCoordinate coordinate;
    for (float x = -40.0f; x <= 40.0f; x += 3.5f)
        for (float y = -40.0f; y <= 40.0f; y += 3.5f)
        {
            bVector3 normal;
            bool valid = false;
            float z = coordinate.GetElevation(bVector2(x, y), &normal, &valid);
            (void)std::isfinite(z);
        }
    for (size_t i = chunks.size(); i-- > 0;)
        if (chunks[i]->GetID() == BCHUNK_HELI_SHEET)
            UnloaderHeliSheet(chunks[i]);
    for (int section = -4; section < 64; ++section)
        Check(gHeliSheetManager.FindSection(section) == nullptr, "section left listed");
    return 0;
}
