// Solid lists as the resource loader hands them on: the file's chunks are checked once with
// bVerifyChunks, then every solid list (0x80134000) goes to its loader. What loaded is queried
// as drawing and models query it (look-ups by hash, markers, boxes, strip data), and everything
// is unloaded again: no solid or header may stay listed.
#include "base/bprintf.h"
#include "base/chunk.h"
#include "fuzz_check.h"
#include "game_buffer.h"
#include "render/render_loaders.h"
#include "render/solids.h"
#include "render/texture.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
// Keeps the reads of the query.
volatile unsigned gSink;

void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "solid_list", what);
}

// Touches every byte a loaded solid's tables claim.
unsigned Query()
{
    unsigned sum = 0;
    if (SolidList.IsEmpty())
        return sum;
    for (eNode32 *n = SolidList.GetHead(); !SolidList.EndOfList(n); n = n->Next)
    {
        eSolid *solid = eSolid::FromNode(n);
        Check(eFindSolid(solid->NameHash) != nullptr, "a valid solid is not found");
        bVector3 min, max;
        solid->GetBoundingBox(&min, &max);
        for (int i = 0; i < solid->NumTextureTableEntries; ++i)
            sum += solid->pTextureTable[i].NameHash;
        for (ePositionMarker *m = solid->GetPostionMarker(static_cast<ePositionMarker *>(nullptr)); m;
             m = solid->GetPostionMarker(m))
            sum += m->NameHash;
        eSolidPlatInfo *plat = solid->PlatInfo;
        Check(plat != nullptr, "a valid solid without platform data");
        for (int i = 0; i < plat->NumStrips.Get(); ++i)
        {
            const eStripEntry &strip = plat->StripEntryTable[i];
            sum += solid->pTextureTable[strip.TextureNumber].NameHash;
            unsigned char *data = strip.GetData();
            for (int b = 0; b < strip.DataSize.Get(); ++b)
                sum += data[b];
        }
        if (solid->NormalSmoother)
        {
            eSolid *one[1] = {solid};
            eSmoothNormals(one, 1);
        }
    }
    return sum;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    EnableReleasePrintf = getenv("CITYDRIVE_FUZZ_VERBOSE") != nullptr;
    eInitTextures();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    fuzz::GameBuffer file(data, size);
    if (bVerifyChunks(file.Data(), static_cast<int>(size)) >= 0)
        return 0;
    std::vector<bChunk *> chunks;
    unsigned char *end = file.Data() + size;
    for (unsigned char *at = file.Data(); at < end;
         at = reinterpret_cast<unsigned char *>(reinterpret_cast<bChunk *>(at)->GetNext()))
        chunks.push_back(reinterpret_cast<bChunk *>(at));
    for (bChunk *chunk : chunks)
        LoaderSolidList(chunk);
    gSink = Query();
    for (size_t i = chunks.size(); i-- > 0;)
        UnloaderSolidList(chunks[i]);
    Check(SolidList.IsEmpty() && InvalidSolidList.IsEmpty(), "a solid left listed");
    Check(SolidListHeaderList.IsEmpty(), "a header left listed");
    Check(SolidLoadedTable.NumLoaded == 0, "the loaded table still counts solids");
    return 0;
}
