// Light chunks as the resource loader hands them on: the file's chunks are checked once with
// bVerifyChunks, every light material, flare pack and light pack goes to LoaderLights, the loaded
// records are read as drawing reads them (materials by name, every listed flare, every light and a
// tree query), and every chunk is unloaded again: no list, section record or default may stay.
#include "base/bprintf.h"
#include "base/chunk.h"
#include "fuzz_check.h"
#include "game_buffer.h"
#include "main/volume_tree.h"
#include "render/lights.h"
#include "render/lights_plat.h"
#include "render/render_loaders.h"
#include "track/visible_section.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "light_pack", what);
}

bool IsLightChunk(uint32_t id)
{
    return id == BCHUNK_LIGHT_MATERIALS || id == BCHUNK_LIGHT_FLARES || id == BCHUNK_LIGHTS;
}

float ReadFlares()
{
    float sum = 0.0f;
    for (eNode32 *p = LightFlarePackList.GetHead(); p && !LightFlarePackList.EndOfList(p); p = p->Next)
    {
        eLightFlarePackHeader *pack = reinterpret_cast<eLightFlarePackHeader *>(p);
        Check(pack->Version == eLightFlarePackHeader::kVersion, "flare pack of another version listed");
        int n = 0;
        for (eNode32 *f = pack->LightFlareList.GetHead(); !pack->LightFlareList.EndOfList(f); f = f->Next, ++n)
            sum += reinterpret_cast<eLightFlare *>(f)->PositionX;
        Check(n == pack->NumLightFlares, "flare list differs from the count");
    }
    return sum;
}

float ReadLights()
{
    float sum = 0.0f;
    for (eNode32 *p = LightPackList.GetHead(); p && !LightPackList.EndOfList(p); p = p->Next)
    {
        eLightPack *pack = reinterpret_cast<eLightPack *>(p);
        Check(pack->Version == eLightPack::kVersion && pack->NumLights >= 0, "unsound light pack listed");
        for (int i = 0; i < pack->NumLights; ++i)
            sum += pack->LightArray[i].PositionX + pack->LightArray[i].Falloff;
        if (vAABBTree *tree = pack->LightTree)
            if (vAABB *leaf = tree->QueryLeaf(0.0f, 0.0f, 0.0f))
                sum += leaf->ExtentX;
    }
    return sum;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    EnableReleasePrintf = getenv("CITYDRIVE_FUZZ_VERBOSE") != nullptr;
    elInit();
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
    const int records = elCountPlatInfos();
    const int userInfos = TheVisibleSectionManager.GetNumAllocatedUserInfo();
    for (bChunk *chunk : chunks)
        if (IsLightChunk(chunk->GetID()))
            Check(LoaderLights(chunk) == 1, "a light chunk refused");
    eLightMaterial *m = elGetLightMaterial(0x2C420D64);
    Check(m != nullptr, "no default material");
    (void)std::isfinite(m->feData.DiffuseMaxR + ReadFlares() + ReadLights());
    for (size_t i = chunks.size(); i-- > 0;)
        if (IsLightChunk(chunks[i]->GetID()))
            UnloaderLights(chunks[i]);
    Check(LightMaterialList.IsEmpty() && LightFlarePackList.IsEmpty() && LightPackList.IsEmpty(), "list left behind");
    Check(DefaultLightMaterial == &DefaultLightMaterialData, "default material left behind");
    Check(elCountPlatInfos() == records, "platform record left behind");
    Check(TheVisibleSectionManager.GetNumAllocatedUserInfo() == userInfos, "section record left behind");
    return 0;
}
