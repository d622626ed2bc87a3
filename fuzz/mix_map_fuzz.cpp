// Mix map images as the mix master reads them: the file's bytes (big-endian words) in a buffer of
// exactly their size. A map that passes its check is built for two instances of every state (the
// objects it names get blocks from the mixer's pool and count as attached), every shared record
// it points at must lie inside the host-order copy, and a few frames run with the inputs taken
// from the bytes, switching cameras, before the network and the copy are released.
#include "audio/dynamic_mixer.h"
#include "audio/mix_shape.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
const int32_t *gLo;
const int32_t *gHi;

void Inside(const void *p, int words, const char *what)
{
    const auto *w = static_cast<const int32_t *>(p);
    if (w < gLo || w > gHi || gHi - w < words)
    {
        fprintf(stderr, "mix_map: %s outside the image\n", what);
        abort();
    }
}

int *NoBlock(int)
{
    return nullptr;
}
void TakeBlock(int, int *) {}
int Attached(int, int *)
{
    return 1;
}
int TwoEach(int)
{
    return 2;
}
void Ready() {}

void CheckRecords(KRZMixMap &map)
{
    gLo = map.m_pMixMap;
    gHi = map.m_pMixMap + map.m_nMixMapBytes / 4;
    for (int i = 0; i < map.m_nAssignedSharedMixCtls; ++i)
    {
        const auto *r = reinterpret_cast<const int32_t *>(map.m_pMixCtlShared[i].pstMixCtlParms);
        Inside(r, MixRecord::MixCtlWords(r), "mix control");
    }
    for (int i = 0; i < map.m_nAssignedShared3D; ++i)
    {
        const auto *r = reinterpret_cast<const int32_t *>(map.m_p3DShared[i].pMapParams);
        Inside(r, MixRecord::ThreeDWords(r), "3-D mix control");
    }
    for (int i = 0; i < map.m_nAssignedSharedEvt; ++i)
    {
        const auto *r = reinterpret_cast<const int32_t *>(map.m_pEvtShared[i].pMapParms);
        Inside(r, MixRecord::EventWords(r), "event control");
    }
    for (int i = 0; i < map.m_nAssignedSharedSub; ++i)
    {
        const auto *r = reinterpret_cast<const int32_t *>(map.m_pSubShared[i].pMapParams);
        Inside(r, MixRecord::SubMixWords(r), "sub-mix channel");
    }
    for (int i = 0; i < map.m_nAssignedSharedMaster; ++i)
    {
        const auto *r = reinterpret_cast<const int32_t *>(map.m_pMasterShared[i].pMapParams);
        Inside(r, MixRecord::MasterMixWords(r), "master-mix channel");
        const int32_t *p = map.m_pMasterShared[i].pPRESETS;
        Inside(p, 1, "preset list");
        Inside(p, MixRecord::PresetWords(p), "preset list");
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    KRZMixShape::InitTables();
    KRZMixMap::AssignSFXCallbacks(NoBlock, TakeBlock, Attached, TwoEach, Ready);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    auto *bytes = static_cast<uint8_t *>(malloc(size == 0 ? 1 : size));
    if (size > 0)
        memcpy(bytes, data, size);
    auto *map = new ("fuzz: KRZMixMap") KRZMixMap;
    if (map->InitMixMap(bytes, static_cast<int>(size), "fuzz.mxb", map))
    {
        map->BuildMainMap();
        CheckRecords(*map);
        // Whatever the objects publish: the pool's blocks take words from the input.
        for (int b = 0; b < 16 * map->m_nAssignedInputBlocks; ++b)
            map->m_pDynMixInputBlocks[b] = size >= 4 ? static_cast<int>(data[b % size] * 0x01010101u) : b;
        for (int f = 0; f < 8; ++f)
            map->ProcessMixMap(1.0f / 60.0f, static_cast<eCamStates>(f % MAX_DMIX_CAMS));
        map->DestroyMainMixMap();
    }
    delete map;
    free(bytes);
    return 0;
}
