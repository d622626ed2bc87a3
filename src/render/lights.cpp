// Light materials, light packs and flare packs: their chunk loaders and look-ups. Chunks arrive
// checked by bVerifyChunks; the children are walked again here with their bounds checked (chunks
// moved in memory reach the loaders without that check), and every count a record gives is
// checked against the child that holds the records before anything is swapped or linked.
#include "render/lights.h"

#include "base/bmath.h"
#include "base/bprintf.h"
#include "base/chunk.h"
#include "data/resource_file.h"
#include "main/volume_tree.h"
#include "render/lights_plat.h"
#include "render/render_loaders.h"
#include "track/visible_section.h"

#include <cstring>

eList32 LightMaterialList;
eList32 LightPackList;
eList32 LightFlarePackList;
eLightMaterial DefaultLightMaterialData;
eLightMaterial *DefaultLightMaterial = &DefaultLightMaterialData;

namespace
{
constexpr uint32_t BCHUNK_LIGHT_PACK_HEADER = 0x00135001;
constexpr uint32_t BCHUNK_LIGHT_TREE = 0x00135002;
constexpr uint32_t BCHUNK_LIGHT_ARRAY = 0x00135003;
constexpr uint32_t BCHUNK_LIGHT_FLARE_PACK_HEADER = 0x00135101;
constexpr uint32_t BCHUNK_LIGHT_FLARE_ARRAY = 0x00135102;
constexpr unsigned int kDefaultMaterialHash = 0x2C420D64; // bStringHash("DEFAULT")
constexpr int kRecordAlignment = 16;
constexpr int kTreeHeaderSize = 16; // the vAABBTree; its nodes follow at once

// The one failure path of the light loaders: names the chunk and the byte offset of the fault
// in it.
void LightChunkError(const bChunk *chunk, int offset, const char *why)
{
    bReleasePrintf("LoaderLights: chunk 0x%08X, offset %d: %s\n", static_cast<unsigned int>(chunk->GetID()), offset,
                   why);
    NoteChunkRefused();
}

// The records of a child at its data rounded up to 16 bytes: how many whole ones of record_size
// it holds, -1 when the child is missing.
struct Records
{
    unsigned char *data = nullptr;
    int bytes = 0;
    int Count(int record_size) const { return data ? bytes / record_size : -1; }
};

Records RecordsOf(bChunk *child)
{
    Records r;
    if (!child)
        return r;
    const int bytes = child->GetAlignedSize(kRecordAlignment);
    r.data = reinterpret_cast<unsigned char *>(child->GetAlignedData(kRecordAlignment));
    r.bytes = bytes > 0 ? bytes : 0;
    return r;
}

int OffsetIn(bChunk *chunk, const void *at)
{
    return static_cast<int>(static_cast<const char *>(at) - chunk->GetData());
}

// --- Light materials

void SwapMaterial(eLightMaterial *m)
{
    bEndianSwap32(&m->NameHash);
    bEndianSwap32(&m->Version);
    float *data = &m->feData.DiffuseMinScale;
    for (unsigned int i = 0; i < sizeof(eLightMaterialData) / sizeof(float); ++i)
        bEndianSwap32(&data[i]);
}

eLightMaterial *MaterialOf(bChunk *chunk)
{
    if (chunk->GetSize() < static_cast<int>(sizeof(eLightMaterial)))
    {
        LightChunkError(chunk, 0, "shorter than a light material");
        return nullptr;
    }
    if (!chunk->VerifyAlignment(4))
    {
        LightChunkError(chunk, 0, "light material not 4-byte aligned");
        return nullptr;
    }
    return reinterpret_cast<eLightMaterial *>(chunk->GetData());
}

// A later "DEFAULT" takes over; when the current one goes, an earlier one still loaded serves.
void FindDefaultMaterial()
{
    DefaultLightMaterial = &DefaultLightMaterialData;
    for (eNode32 *n = LightMaterialList.GetHead(); n && !LightMaterialList.EndOfList(n); n = n->Next)
        if (eLightMaterial::FromNode(n)->NameHash == kDefaultMaterialHash)
            DefaultLightMaterial = eLightMaterial::FromNode(n);
}

int LoadLightMaterial(bChunk *chunk)
{
    eLightMaterial *m = MaterialOf(chunk);
    if (!m)
        return 1;
    // The record carries no swapped mark: it is swapped on every load.
    SwapMaterial(m);
    if (m->Version != eLightMaterial::kVersion)
        return 1;
    m->PlatInfo = nullptr;
    m->CreatePlatInfo();
    m->BuildData();
    LightMaterialList.AddTail(&m->Node);
    if (m->NameHash == kDefaultMaterialHash)
        DefaultLightMaterial = m;
    return 1;
}

int UnloadLightMaterial(bChunk *chunk)
{
    eLightMaterial *m = MaterialOf(chunk);
    if (!m || m->Version != eLightMaterial::kVersion || !m->Node.IsLinked())
        return 1;
    m->Node.Remove();
    // The platform record lives as long as its material: the pool would otherwise grow with every
    // track load.
    m->DestroyPlatInfo();
    if (DefaultLightMaterial == m)
        FindDefaultMaterial();
    return 1;
}

// --- Section user records

VisibleSectionUserInfo *AttachToSection(int section)
{
    VisibleSectionUserInfo *info = TheVisibleSectionManager.AllocateUserInfo(section);
    if (!info)
        bReleasePrintf("LoaderLights: no user record for section %d\n", section);
    return info;
}

template <typename Pack>
void DetachFromSection(int section, Pack *pack, Pack *VisibleSectionUserInfo::*field)
{
    VisibleSectionUserInfo *info = TheVisibleSectionManager.GetUserInfo(section);
    if (!info)
        return;
    // Only this pack's pointer is cleared: another pack of the section may have replaced it.
    if (info->*field == pack)
        info->*field = nullptr;
    TheVisibleSectionManager.UnallocateUserInfo(section);
}

// --- Flare packs

void SwapFlarePackHeader(eLightFlarePackHeader *h)
{
    bEndianSwap32(&h->Version);
    bEndianSwap32(&h->NameHash);
    for (bVector3 *box : {&h->BBoxMin, &h->BBoxMax})
    {
        bEndianSwap32(&box->x);
        bEndianSwap32(&box->y);
        bEndianSwap32(&box->z);
    }
    bEndianSwap16(&h->NumLightFlares);
    bEndianSwap32(&h->ScenerySectionNumber);
}

void SwapFlare(eLightFlare *f)
{
    bEndianSwap32(&f->NameHash);
    for (float *v : {&f->PositionX, &f->PositionY, &f->PositionZ, &f->ReflectPosZ, &f->DirectionX, &f->DirectionY,
                     &f->DirectionZ})
        bEndianSwap32(v);
    bEndianSwap32(&f->ColourTint);
    bEndianSwap16(&f->ScenerySectionNumber);
    f->ColourTint = PlatConvertColor(f->ColourTint);
}

eLightFlarePackHeader *FlarePackHeaderOf(bChunk *chunk)
{
    Records r = RecordsOf(bFindChildChunk(chunk, BCHUNK_LIGHT_FLARE_PACK_HEADER));
    if (r.Count(sizeof(eLightFlarePackHeader)) < 1)
    {
        LightChunkError(chunk, 0, "no flare pack header");
        return nullptr;
    }
    return reinterpret_cast<eLightFlarePackHeader *>(r.data);
}

int LoadLightFlarePack(bChunk *chunk)
{
    eLightFlarePackHeader *h = FlarePackHeaderOf(chunk);
    if (!h)
        return 1;
    const bool swapped = h->EndianSwapped == 0;
    if (swapped)
    {
        SwapFlarePackHeader(h);
        h->EndianSwapped = 1;
    }
    if (h->Version != eLightFlarePackHeader::kVersion)
        return 1;
    h->Node = eNode32{};
    Records flares = RecordsOf(bFindChildChunk(chunk, BCHUNK_LIGHT_FLARE_ARRAY));
    if (h->NumLightFlares > 0 && flares.Count(sizeof(eLightFlare)) < h->NumLightFlares)
    {
        LightChunkError(chunk, OffsetIn(chunk, &h->NumLightFlares), "more flares than the flare chunk holds");
        return 1;
    }
    h->LightFlareList.Init();
    eLightFlare *f = reinterpret_cast<eLightFlare *>(flares.data);
    for (int i = 0; i < h->NumLightFlares; ++i)
    {
        if (swapped)
            SwapFlare(&f[i]);
        h->LightFlareList.AddTail(&f[i].Node);
    }
    LightFlarePackList.AddTail(&h->Node);
    if (VisibleSectionUserInfo *info = AttachToSection(static_cast<int>(h->ScenerySectionNumber)))
        info->pLightFlarePack = h;
    return 1;
}

int UnloadLightFlarePack(bChunk *chunk)
{
    eLightFlarePackHeader *h = FlarePackHeaderOf(chunk);
    if (!h || h->Version != eLightFlarePackHeader::kVersion || !h->Node.IsLinked())
        return 1;
    h->Node.Remove();
    DetachFromSection(static_cast<int>(h->ScenerySectionNumber), h, &VisibleSectionUserInfo::pLightFlarePack);
    return 1;
}

// --- Light packs

void SwapLightPack(eLightPack *p)
{
    bEndianSwap16(&p->Version);
    bEndianSwap32(&p->NumTreeNodes);
    bEndianSwap32(&p->NumLights);
    bEndianSwap32(&p->ScenerySectionNumber);
}

void SwapLight(eLight *l)
{
    bEndianSwap32(&l->NameHash);
    // ExcludeNameHash to Falloff: thirteen words; the colour keeps the data's byte order.
    unsigned char *words = reinterpret_cast<unsigned char *>(&l->ExcludeNameHash);
    for (int i = 0; i < 13; ++i)
        bEndianSwap32(words + 4 * i);
    bEndianSwap16(&l->ScenerySectionNumber);
}

eLightPack *LightPackOf(bChunk *chunk)
{
    Records r = RecordsOf(bFindChildChunk(chunk, BCHUNK_LIGHT_PACK_HEADER));
    if (r.Count(sizeof(eLightPack)) < 1)
    {
        LightChunkError(chunk, 0, "no light pack record");
        return nullptr;
    }
    return reinterpret_cast<eLightPack *>(r.data);
}

// The tree of the pack with its node array pointed at and checked against its chunk; null when
// the chunk is missing, and false when it cannot hold the nodes the tree counts.
bool AttachLightTree(bChunk *chunk, eLightPack *p, bool swapped)
{
    p->LightTree = nullptr;
    bChunk *child = bFindChildChunk(chunk, BCHUNK_LIGHT_TREE);
    if (!child)
        return true;
    Records r = RecordsOf(child);
    if (r.bytes < kTreeHeaderSize)
    {
        LightChunkError(child, 0, "shorter than a light tree");
        return false;
    }
    vAABBTree *tree = reinterpret_cast<vAABBTree *>(r.data);
    int16_t total = tree->TotalNodes;
    if (swapped)
        bEndianSwap16(&total);
    if (total < 0 || kTreeHeaderSize + static_cast<int>(total) * static_cast<int>(sizeof(vAABB)) > r.bytes)
    {
        LightChunkError(child, OffsetIn(child, &tree->TotalNodes), "more tree nodes than the tree chunk holds");
        return false;
    }
    tree->NodeArray = reinterpret_cast<vAABB *>(r.data + kTreeHeaderSize);
    if (swapped)
        tree->SwapEndian();
    p->LightTree = tree;
    return true;
}

bool AttachLights(bChunk *chunk, eLightPack *p, bool swapped)
{
    Records r = RecordsOf(bFindChildChunk(chunk, BCHUNK_LIGHT_ARRAY));
    p->LightArray = nullptr;
    if (p->NumLights < 0 || (p->NumLights > 0 && r.Count(sizeof(eLight)) < p->NumLights))
    {
        LightChunkError(chunk, OffsetIn(chunk, &p->NumLights), "more lights than the light chunk holds");
        return false;
    }
    eLight *lights = reinterpret_cast<eLight *>(r.data);
    for (int i = 0; swapped && i < p->NumLights; ++i)
        SwapLight(&lights[i]);
    p->LightArray = lights;
    return true;
}

int LoadLightPack(bChunk *chunk)
{
    eLightPack *p = LightPackOf(chunk);
    if (!p)
        return 1;
    const bool swapped = p->EndianSwapped == 0;
    if (swapped)
    {
        SwapLightPack(p);
        p->EndianSwapped = 1;
    }
    if (p->Version != eLightPack::kVersion)
        return 1;
    p->Node = eNode32{};
    if (!AttachLightTree(chunk, p, swapped) || !AttachLights(chunk, p, swapped))
        return 1;
    LightPackList.AddTail(&p->Node);
    if (VisibleSectionUserInfo *info = AttachToSection(p->ScenerySectionNumber))
        info->pLightPack = p;
    return 1;
}

int UnloadLightPack(bChunk *chunk)
{
    eLightPack *p = LightPackOf(chunk);
    if (!p || p->Version != eLightPack::kVersion || !p->Node.IsLinked())
        return 1;
    p->Node.Remove();
    DetachFromSection(p->ScenerySectionNumber, p, &VisibleSectionUserInfo::pLightPack);
    return 1;
}
} // namespace

int LoaderLights(bChunk *chunk)
{
    switch (chunk->GetID())
    {
    case BCHUNK_LIGHT_MATERIALS: return LoadLightMaterial(chunk);
    case BCHUNK_LIGHT_FLARES: return LoadLightFlarePack(chunk);
    case BCHUNK_LIGHTS: return LoadLightPack(chunk);
    default: return 0;
    }
}

int UnloaderLights(bChunk *chunk)
{
    switch (chunk->GetID())
    {
    case BCHUNK_LIGHT_MATERIALS: return UnloadLightMaterial(chunk);
    case BCHUNK_LIGHT_FLARES: return UnloadLightFlarePack(chunk);
    case BCHUNK_LIGHTS: return UnloadLightPack(chunk);
    default: return 0;
    }
}

void elInit()
{
    std::memset(static_cast<void *>(&DefaultLightMaterialData), 0, sizeof(DefaultLightMaterialData));
    elInitPlat();
    eInitLightFlarePool();
}

void elBeginFrame()
{
}

void SetSelectCarLighting(int, float, int)
{
}

eLightMaterial *elGetLightMaterial(unsigned int hash)
{
    for (eNode32 *n = LightMaterialList.GetHead(); n && !LightMaterialList.EndOfList(n); n = n->Next)
        if (eLightMaterial::FromNode(n)->NameHash == hash)
            return eLightMaterial::FromNode(n);
    return DefaultLightMaterial;
}

eLightMaterial *elGetDefaultLightMaterial()
{
    return DefaultLightMaterial;
}
