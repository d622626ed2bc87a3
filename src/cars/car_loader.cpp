/*
 * Keeps the records of cars requested for drawing and the geometry, textures and wheels they need.
 * Load turns a RideInfo into a record and returns a handle, BeginLoading starts the reading,
 * IsLoaded tells when the car is complete and Unload gives the handle's reference back. Records
 * hold counted references to solid packs, texture packs and skin layers, so cars that use the same
 * one share it. A complete car nobody references stays in the list for a while as a cache.
 * InitCarLoader must run before the first Load, since records come from its slot pools, and
 * SetLoadingMode before the Loads it is meant for, since its flags are copied into each new
 * record.
 */
#include "cars/car_loader_entry.h"

#include "base/bprintf.h"
#include "base/memory_pool.h"
#include "base/shared_string.h"
#include "base/slot_pool.h"
#include "base/string_hash.h"
#include "cars/car_info.h"
#include "cars/cars_startup.h"
#include "cars/used_car_textures.h"
#include "data/bfile.h"
#include "data/disc_report.h"
#include "data/queued_file.h"
#include "data/resource_file.h"
#include "main/timer.h"
#include "render/solids.h"
#include "render/stream_pack.h"
#include "render/texture.h"
#include "track/track_streamer.h"
#include "track/ts_memory_pool.h"

#include <cstring>
#include <new>

// Negative while no "Cars" pool is open; CarPool then answers with the main pool.
int CarLoaderMemoryPoolNumber = -1;
CarLoader TheCarLoader;
// Handles count up from 1, which leaves 0 free as the failure result of Load.
int LoadedRideInfo::sNextID = 1;

// The four pools stay null until InitCarLoader; NewRecord treats a null pool like a full one, so a
// Load made before that is refused.
SlotPool *CarLoadedSolidPackSlotPool = nullptr;
SlotPool *CarLoadedTexturePackSlotPool = nullptr;
SlotPool *CarLoadedSkinLayerSlotPool = nullptr;
SlotPool *CarLoadedRideInfoSlotPool = nullptr;

namespace
{
SlotPool *NewFixedSlotPool(int slotSize, int numSlots, const char *name)
{
    // With the overflow flag cleared the pool keeps to numSlots. AllocateRideInfo relies on this:
    // a full record pool is its signal to evict a car.
    SlotPool *pool = bNewSlotPool(slotSize, numSlots, name, MAIN_MEMORY_POOL);
    pool->ClearFlag(SLOTPOOL_FLAG_OVERFLOW_IF_FULL);
    return pool;
}

// Builds a value-initialised record in a slot, or returns null when there is no pool or no slot;
// callers must test the result. Pair it with FreeRecord, which runs the destructor before giving
// the slot back.
template <typename T>
T *NewRecord(SlotPool *pool)
{
    void *slot = pool ? bOMalloc(pool) : nullptr;
    return slot ? new (slot) T{} : nullptr;
}

template <typename T>
void FreeRecord(SlotPool *pool, T *record)
{
    record->~T();
    bFree(pool, record);
}

// Appends hash to a list without duplicates; seen is a 4,096-bit table of the low 12 bits that
// says when the list must be searched.
void AddModelHash(unsigned int hash, unsigned int *out, int max, int *count, uint32_t *seen)
{
    // A zero hash means no model, so it takes no place in the list.
    if (hash == 0)
        return;
    // The table is a filter, not the answer: 0x12345ABC gives bit 0xABC (2748), which is word 85,
    // bit 28. A different hash that also ends in ABC finds the bit set, is searched for in the
    // list, is not found and is appended. A clear bit proves the hash is new and spares the
    // search.
    const unsigned int bit = hash & 0xFFFu;
    if (seen[bit >> 5] & (1u << (bit & 31)))
        for (int i = 0; i < *count && i < max; ++i)
            if (out[i] == hash)
                return;
    seen[bit >> 5] |= 1u << (bit & 31);
    if (*count < max)
        out[*count] = hash;
    // The count goes on rising past max although nothing more is stored, so it can exceed the
    // array; GetModelHashes clamps it before returning.
    ++*count;
}

void AddPartModelHashes(const CarPart *part, CARPART_LOD min, CARPART_LOD max, unsigned int *out, int maxOut,
                        int *count, uint32_t *seen)
{
    // Both bounds are checked because the range comes from the ride: levels below 0 or from
    // CARPART_LOD_NUM up are skipped, so a range of -1 to 1 asks for levels 0 and 1.
    for (int lod = min; lod <= max && lod < CARPART_LOD_NUM; ++lod)
        if (lod >= 0)
            AddModelHash(part->GetModelNameHash(0, lod), out, maxOut, count, seen);
}
} // namespace

bool IsTrafficType(const CarTypeInfo *info)
{
    // A null record counts as not traffic.
    return info && info->UsageType == CAR_USAGE_TYPE_TRAFFIC;
}

void InitCarLoader()
{
    // Tests the pool that is created last, so a repeated call changes nothing.
    if (CarLoadedRideInfoSlotPool)
        return;
    CarLoadedSolidPackSlotPool =
        NewFixedSlotPool(sizeof(LoadedSolidPack), kNumCarLoadedSolidPackSlots, "CarLoadedSolidPackSlotPool");
    CarLoadedTexturePackSlotPool =
        NewFixedSlotPool(sizeof(LoadedTexturePack), kNumCarLoadedTexturePackSlots, "CarLoadedTexturePackSlotPool");
    CarLoadedSkinLayerSlotPool =
        NewFixedSlotPool(sizeof(LoadedSkinLayer), kNumCarLoadedSkinLayerSlots, "CarLoadedSkinLayerSlotPool");
    CarLoadedRideInfoSlotPool =
        NewFixedSlotPool(sizeof(LoadedRideInfo), kNumCarLoadedRideInfoSlots, "CarLoadedRideInfoSlotPool");
}

// --- Records ---

int LoadedCar::GetModelHashes(unsigned int *out, int max) const
{
    // The list is rebuilt from the ride on every call instead of being stored. UnloadCar uses it
    // to name the solids to release, so the ride's parts and LOD levels must not change while the
    // car is loaded.
    const RideInfo *ride = pRideInfo;
    uint32_t seen[4096 / 32] = {};
    int count = 0;
    // The flag saved in the record decides, not the loader's present mode, so the LOD range stays
    // the same after a later SetLoadingMode.
    const bool frontEnd = InFrontEnd != 0;
    const CARPART_LOD min = frontEnd ? ride->mMinFELodLevel : ride->mMinLodLevel;
    const CARPART_LOD maxLod = frontEnd ? ride->mMaxFELodLevel : ride->mMaxLodLevel;
    for (int slot = CARSLOTID_MODEL_FIRST; slot <= CARSLOTID_MODEL_LAST; ++slot)
    {
        const CarPart *part = ride->GetPart(slot);
        if (!part)
            continue;
        // Each slot starts again from the ride's range, as the special range of one slot must not
        // carry over to the next.
        CARPART_LOD lo = min, hi = maxLod;
        ride->GetSpecialLODRangeForCarSlot(slot, &lo, &hi, frontEnd);
        AddPartModelHashes(part, lo, hi, out, max, &count, seen);
    }
    // Every damage model of the type, whichever the ride shows now.
    auto addSlot = [&](int slot)
    {
        for (CarPart *p = CarPartDB.NewGetFirstCarPart(Type, slot, 0, -1); p;
             p = CarPartDB.NewGetNextCarPart(p, Type, slot, 0, -1))
            AddPartModelHashes(p, ride->mMinLodLevel, ride->mMaxLodLevel, out, max, &count, seen);
    };
    for (int slot = CARSLOTID_DAMAGE_PLAYER_MODEL_FIRST; slot < CARSLOTID_DAMAGE_PLAYER_MODEL_LAST; ++slot)
        addSlot(slot);
    for (int slot = CARSLOTID_DAMAGE_MODEL_FIRST; slot < CARSLOTID_DAMAGE_MODEL_LAST; ++slot)
        addSlot(slot);
    return count < max ? count : max;
}

// Prepares the wheel from the ride's front wheel part. It starts by resetting the whole object, so
// it must run before any skin layers are attached, or their references would be lost.
void LoadedWheel::Init(const RideInfo *ride, int inFrontEnd)
{
    *this = LoadedWheel{};
    mMinLodLevel = inFrontEnd ? ride->mMinFELodLevel : ride->mMinLodLevel;
    mMaxLodLevel = inFrontEnd ? ride->mMaxFELodLevel : ride->mMaxLodLevel;
    pCarPart = ride->GetPart(CARSLOTID_FRONT_WHEEL);
    if (pCarPart)
    {
        PartNameHash = pCarPart->GetPartNameHash();
        TextureBaseNameHash = pCarPart->GetAppliedAttributeUParam(kCarPartAttribTextureName, 0);
    }
    // Without a part of type WHEELS there is no separate wheel to read. All states are set to
    // loaded at once, because IsLoaded would otherwise wait for this wheel for ever.
    if (!pCarPart || pCarPart->GetCarTypeNameHash() != bStringHash("WHEELS"))
    {
        LoadState = LoadStateSkinPerm = LoadStateSkinTemp = CARLOADSTATE_LOADED;
        return;
    }
    // Hashes are stored at their LOD's own index, not packed, so with levels 1 to 2 the entry at 0
    // keeps its reset value.
    for (int lod = mMinLodLevel; lod <= mMaxLodLevel && lod < CARPART_LOD_NUM; ++lod)
        if (lod >= 0)
            ModelNameHashes[lod] = pCarPart->GetModelNameHash(0, lod);
    // The wheel skin's name hash is made from the suffix and the base texture's hash; with no base
    // texture there is no skin to ask for.
    if (TextureBaseNameHash != 0)
        SkinNameHashesPerm[0] = bStringHash("_WHEEL", static_cast<int>(TextureBaseNameHash));
}

// Lists the permanent textures of the skin when perm is set, otherwise those needed just until
// compositing. The lists are worked out afresh from the ride each time; out must hold count
// entries, and those beyond the result are zero.
int LoadedSkin::GetTextureHashes(unsigned int *out, int count, int perm)
{
    memset(out, 0, sizeof(*out) * static_cast<size_t>(count > 0 ? count : 0));
    UsedCarTextureInfo info;
    GetUsedCarTextureInfo(&info, pRideInfo, InFrontEnd);
    const uint32_t *list = perm ? info.TexturesToLoadPerm : info.TexturesToLoadTemp;
    int n = perm ? info.NumTexturesToLoadPerm : info.NumTexturesToLoadTemp;
    // Textures beyond the caller's room are dropped from the end of the list.
    if (n > count)
        n = count;
    for (int i = 0; i < n; ++i)
        out[i] = list[i];
    return n;
}

LoadedRideInfo *CarLoader::FindLoadedRideInfo(int handle)
{
    for (LoadedRideInfo *r = LoadedRideInfoList.GetHead(); !LoadedRideInfoList.EndOfList(r); r = r->GetNext())
        if (r->ID == handle)
            return r;
    return nullptr;
}

// Packs are matched by exact spelling, case included, so callers must build the same file name in
// the same way to share a pack.
LoadedSolidPack *CarLoader::FindLoadedSolidPack(const char *filename)
{
    for (LoadedSolidPack *p = LoadedSolidPackList.GetHead(); !LoadedSolidPackList.EndOfList(p); p = p->GetNext())
        if (strcmp(p->Filename, filename) == 0)
            return p;
    return nullptr;
}

LoadedTexturePack *CarLoader::FindLoadedTexturePack(const char *filename)
{
    for (LoadedTexturePack *p = LoadedTexturePackList.GetHead(); !LoadedTexturePackList.EndOfList(p); p = p->GetNext())
        if (strcmp(p->Filename, filename) == 0)
            return p;
    return nullptr;
}

LoadedSkinLayer *CarLoader::FindLoadedSkinLayer(unsigned int nameHash)
{
    for (LoadedSkinLayer *l = LoadedSkinLayerList.GetHead(); !LoadedSkinLayerList.EndOfList(l); l = l->GetNext())
        if (l->NameHash == nameHash)
            return l;
    return nullptr;
}

// Returns the pack for the file with one more reference, creating the record on first use. Each
// non-null result must be given back once through UnloadSolidPack. Null means the slot pool is
// full; UnloadSolidPack accepts that null later.
LoadedSolidPack *CarLoader::AllocateSolidPack(const char *filename)
{
    LoadedSolidPack *pack = FindLoadedSolidPack(filename);
    if (!pack)
    {
        pack = NewRecord<LoadedSolidPack>(CarLoadedSolidPackSlotPool);
        if (!pack)
            return nullptr;
        pack->Filename = bAllocateSharedString(filename);
        LoadedSolidPackList.AddTail(pack);
    }
    pack->NumInstances++;
    return pack;
}

LoadedTexturePack *CarLoader::AllocateTexturePack(const char *filename, int maxHeaderSize)
{
    LoadedTexturePack *pack = FindLoadedTexturePack(filename);
    if (!pack)
    {
        pack = NewRecord<LoadedTexturePack>(CarLoadedTexturePackSlotPool);
        if (!pack)
            return nullptr;
        pack->Filename = bAllocateSharedString(filename);
        // The header size is taken from whoever creates the record; a later request for the same
        // file keeps the first value.
        pack->MaxHeaderSize = maxHeaderSize;
        // An empty pack holds no textures: the car is drawn without them.
        if (bFileSize(filename) == 0)
        {
            DiscReportFileLeftOut(filename, "the file is empty");
            // Marked as loaded straight away, so that nothing waits for a read of an empty file.
            pack->LoadState = CARLOADSTATE_LOADED;
        }
        LoadedTexturePackList.AddTail(pack);
    }
    pack->NumInstances++;
    return pack;
}

LoadedSkinLayer *CarLoader::AllocateSkinLayer(unsigned int nameHash)
{
    LoadedSkinLayer *layer = FindLoadedSkinLayer(nameHash);
    if (!layer)
    {
        layer = NewRecord<LoadedSkinLayer>(CarLoadedSkinLayerSlotPool);
        if (!layer)
        {
            bReleasePrintf("CarLoader: no skin layer record left for texture 0x%08X\n", nameHash);
            return nullptr;
        }
        layer->NameHash = nameHash;
        LoadedSkinLayerList.AddTail(layer);
    }
    layer->NumInstances++;
    return layer;
}

// Takes a reference on a layer for each non-zero hash and packs the results: hashes A, 0, B fill
// layers[0] and layers[1] and return 2. A hash that gets no record is passed over, so the result
// can be smaller than count and positions need not match those in hashes.
int CarLoader::AllocateSkinLayers(LoadedSkinLayer **layers, int maxLayers, const unsigned int *hashes, int count)
{
    int n = 0;
    for (int i = 0; i < count && n < maxLayers; ++i)
        if (hashes[i] != 0)
            if (LoadedSkinLayer *layer = AllocateSkinLayer(hashes[i]))
                layers[n++] = layer;
    return n;
}

// Gives back one reference per layer and collects the hashes whose textures the caller must now
// unload. A layer shared by two cars drops from 2 to 1 and is not reported; the second car's
// release reports it. unloadHashes needs room for count entries.
int CarLoader::UnloadSkinLayers(LoadedSkinLayer **layers, int count, unsigned int *unloadHashes)
{
    int n = 0;
    for (int i = 0; i < count; ++i)
    {
        LoadedSkinLayer *layer = layers[i];
        if (!layer)
            continue;
        // Clearing the entry makes a second release of the same array harmless.
        layers[i] = nullptr;
        if (--layer->NumInstances > 0)
            continue;
        // A layer that was never loaded has no texture to release, so just its record goes.
        if (layer->LoadState == CARLOADSTATE_LOADED)
            unloadHashes[n++] = layer->NameHash;
        LoadedSkinLayerList.Remove(layer);
        FreeRecord(CarLoadedSkinLayerSlotPool, layer);
    }
    return n;
}

// Makes a new record for the ride and takes all its shared references. The ride's type must have a
// car type record, which Load has checked. A full pool is handled by finishing the current loading
// and evicting one car at a time until a slot is free.
LoadedRideInfo *CarLoader::AllocateRideInfo(RideInfo *ride, int isPlayerSkin)
{
    while (CarLoadedRideInfoSlotPool && bIsSlotPoolFull(CarLoadedRideInfoSlotPool))
    {
        WaitForLoadingToFinish();
        // Nothing left to free: the request is refused rather than waited on for ever.
        if (!RemoveSomethingFromCarMemoryPool(true))
            return nullptr;
    }
    LoadedRideInfo *record = NewRecord<LoadedRideInfo>(CarLoadedRideInfoSlotPool);
    if (!record)
        return nullptr;
    record->TheRideInfo = *ride;
    // The car, wheel and skin point at the ride inside the record, so they do not depend on the
    // caller's object. For the same reason a record must stay at its address.
    RideInfo *copy = &record->TheRideInfo;
    record->pCarTypeInfo = GetCarTypeInfo(ride->Type);
    record->pLoadedCar = &record->TheLoadedCar;
    record->pLoadedWheel = &record->TheLoadedWheel;
    record->pLoadedSkin = &record->TheLoadedSkin;
    record->TheLoadedCar.Type = ride->Type;
    record->TheLoadedCar.pRideInfo = copy;
    record->TheLoadedCar.InFrontEnd = InFrontEndFlag;
    record->TheLoadedCar.IsTwoPlayer = TwoPlayerFlag;
    record->TheLoadedWheel.Init(copy, InFrontEndFlag);
    LoadedSkin &skin = record->TheLoadedSkin;
    skin.pRideInfo = copy;
    skin.InFrontEnd = InFrontEndFlag;
    skin.IsPlayerSkin = isPlayerSkin;
    record->ID = LoadedRideInfo::sNextID++;
    // One byte longer than the stored name, so a name that fills its field still ends in a zero. A
    // type ABC with ID 7 is then named "ABC(7)".
    char typeName[sizeof(record->pCarTypeInfo->CarTypeName) + 1] = {};
    memcpy(typeName, record->pCarTypeInfo->CarTypeName, sizeof(record->pCarTypeInfo->CarTypeName));
    bSNPrintf(record->Name, sizeof(record->Name), "%s(%d)", typeName, record->ID);
    LoadedRideInfoList.AddTail(record);
    NumLoadedRideInfos++;

    record->TheLoadedCar.pLoadedSolidPack = AllocateSolidPack(record->pCarTypeInfo->GeometryFilename);
    LoadedWheel &wheel = record->TheLoadedWheel;
    AllocateSkinLayers(wheel.LoadedSkinLayersPerm, kNumWheelSkinLayers, wheel.SkinNameHashesPerm, kNumWheelSkinLayers);

    char filename[64];
    bSNPrintf(filename, sizeof(filename), "CARS\\%s\\TEXTURES.BIN", typeName);
    skin.pLoadedTexturesPack = AllocateTexturePack(filename, kCarTexturePackHeaderSize);
    // The vinyl pack is optional: with no skin or no file the pointer is left unset, and
    // UnloadSkinTemporaries allows for that.
    if (copy->SkinType != SKIN_NONE)
    {
        bSNPrintf(filename, sizeof(filename),
                  copy->SkinType == SKIN_PRECOMPOSITE ? "CARS\\%s\\PREVINYL.BIN" : "CARS\\%s\\VINYLS.BIN", typeName);
        if (bFileExists(filename))
            skin.pLoadedVinylsPack = AllocateTexturePack(filename, kCarVinylPackHeaderSize);
    }
    // One buffer serves both lists in turn, since AllocateSkinLayers keeps layer records and not
    // the array.
    unsigned int hashes[kMaxSkinTexturesAsked];
    int n = skin.GetTextureHashes(hashes, kMaxSkinTexturesAsked, 1);
    skin.NumLoadedSkinLayersPerm = AllocateSkinLayers(skin.LoadedSkinLayersPerm, kMaxSkinLayersPerSkin, hashes, n);
    n = skin.GetTextureHashes(hashes, kMaxSkinTexturesAsked, 0);
    skin.NumLoadedSkinLayersTemp = AllocateSkinLayers(skin.LoadedSkinLayersTemp, kMaxSkinLayersPerSkin, hashes, n);

    // NumAllocatedRideInfos counts records somebody references, while NumLoadedRideInfos counts
    // all records in the list, cached ones included.
    if (record->NumInstances++ == 0)
        NumAllocatedRideInfos++;
    return record;
}

// --- Callers' handles ---

void CarLoader::SetLoadingMode(eLoadingMode mode, int twoPlayer)
{
    LoadingMode = mode;
    TwoPlayerFlag = twoPlayer;
    InFrontEndFlag = mode == MODE_FRONT_END;
}

// Registers a car and returns its handle, or 0 when it is refused. Every successful call makes a
// record of its own, even for a ride loaded before; just the packs and layers are shared.
int CarLoader::Load(RideInfo *ride)
{
    const CarTypeInfo *info = ride ? GetCarTypeInfo(ride->Type) : nullptr;
    if (!info)
    {
        bReleasePrintf("CarLoader::Load: no car type record for the ride\n");
        return 0;
    }
    char typeName[sizeof(info->CarTypeName) + 1] = {};
    memcpy(typeName, info->CarTypeName, sizeof(info->CarTypeName));
    char filename[64];
    bSNPrintf(filename, sizeof(filename), "CARS\\%s\\TEXTURES.BIN", typeName);
    // Checked before a record is requested, so a car without textures neither takes a slot nor
    // evicts another car.
    if (!bFileExists(filename))
    {
        bReleasePrintf("CarLoader::Load: \"%s\" is missing; the car is not loaded\n", filename);
        return 0;
    }
    LoadedRideInfo *record = AllocateRideInfo(ride, ride->GetCarRenderUsage() == CarRenderUsage_Player);
    if (!record)
    {
        bReleasePrintf("CarLoader::Load: all %d car records are in use; %s is not loaded\n", kNumCarLoadedRideInfoSlots,
                       typeName);
        return 0;
    }
    record->HighPriority = 0;
    record->IsPlayerCar = ride->GetCarRenderUsage() == CarRenderUsage_Player;
    LoadedRideInfoList.Remove(record);
    LoadedRideInfoList.AddTail(record);
    return record->ID;
}

// A car is complete when its geometry, wheel and both sets of skin textures are loaded and the
// skin is composited. Releasing the temporaries after compositing leaves LoadStateTemp as loaded,
// so the car remains complete.
bool CarLoader::IsLoaded(LoadedRideInfo *record)
{
    const LoadedSkin &skin = record->TheLoadedSkin;
    return record->TheLoadedCar.LoadState == CARLOADSTATE_LOADED &&
           record->TheLoadedWheel.LoadState == CARLOADSTATE_LOADED && skin.LoadStatePerm == CARLOADSTATE_LOADED &&
           skin.LoadStateTemp == CARLOADSTATE_LOADED && skin.DoneComposite;
}

// A car with no references answers false even if its data is still cached.
bool CarLoader::IsLoaded(int handle)
{
    LoadedRideInfo *record = FindLoadedRideInfo(handle);
    return record && record->NumInstances > 0 && IsLoaded(record);
}

// Gives back one reference; an unknown handle or one already at zero is ignored.
void CarLoader::Unload(int handle)
{
    LoadedRideInfo *record = FindLoadedRideInfo(handle);
    if (!record || record->NumInstances <= 0)
        return;
    if (record->HighPriority)
    {
        LoadedRideInfoList.Remove(record);
        LoadedRideInfoList.AddTail(record);
    }
    if (--record->NumInstances == 0)
        NumAllocatedRideInfos--;
    // A record still queued has nothing worth caching and is freed now. Any other stays in the
    // list at zero references until an eviction or UnloadOverflowedResources deals with it.
    if (record->NumInstances == 0 && record->LoadState == CARLOADSTATE_QUEUED)
        UnloadRideInfo(record, false);
}

// Starts loading what Load has registered. While loading already runs (state 1) the call returns
// at once and its callback is not stored; a null callback leaves the earlier one in place.
void CarLoader::BeginLoading(void (*callback)(unsigned int), unsigned int param)
{
    if (LoadingInProgress == 2)
    {
        // The queued user callback restarts loading instead of reporting.
        LoadingInProgress = 1;
        return;
    }
    if (LoadingInProgress == 1)
        return;
    StartLoadingTime = GetDebugRealTime();
    if (callback)
    {
        pCallback = callback;
        Param = param;
    }
    ServiceLoading();
}

// Blocks until LoadingInProgress is 0, so it also waits through state 2, in which the user
// callback is still queued.
void CarLoader::WaitForLoadingToFinish()
{
    while (LoadingInProgress)
    {
        BlockWhileQueuedFileBusy();
        ServiceResourceLoading();
    }
}

// Drops one reference from every record, then frees those that are unreferenced and incomplete.
// Complete cars stay cached, because UnloadOverflowedResources asks to keep them.
void CarLoader::UnloadEverything()
{
    LoadedRideInfo *lastHighPriority = nullptr;
    for (LoadedRideInfo *r = LoadedRideInfoList.GetHead(); !LoadedRideInfoList.EndOfList(r); r = r->GetNext())
    {
        if (r->NumInstances > 0 && --r->NumInstances == 0)
            NumAllocatedRideInfos--;
        if (r->HighPriority)
            lastHighPriority = r;
    }
    if (lastHighPriority)
    {
        LoadedRideInfoList.Remove(lastHighPriority);
        LoadedRideInfoList.AddTail(lastHighPriority);
    }
    // Loading is finished first so that records are not freed in the middle of their reads.
    WaitForLoadingToFinish();
    UnloadOverflowedResources();
}

void CarLoader::UnloadOverflowedResources()
{
    LoadedRideInfo *r = LoadedRideInfoList.GetHead();
    while (!LoadedRideInfoList.EndOfList(r))
    {
        // Taken beforehand, because UnloadRideInfo may free r.
        LoadedRideInfo *next = r->GetNext();
        UnloadRideInfo(r, true);
        r = next;
    }
}

// Frees textures that served just for compositing: those of complete cars, and by force those of
// unreferenced cars that have them loaded but are not complete.
void CarLoader::UnloadAllSkinTemporaries()
{
    for (LoadedRideInfo *r = LoadedRideInfoList.GetHead(); !LoadedRideInfoList.EndOfList(r); r = r->GetNext())
    {
        LoadedSkin *skin = &r->TheLoadedSkin;
        if (skin->DoneComposite && IsLoaded(r))
            UnloadSkinTemporaries(skin, false);
        else if (r->NumInstances == 0 && skin->LoadStateTemp == CARLOADSTATE_LOADED)
            UnloadSkinTemporaries(skin, true);
    }
}

// --- Unloading ---

void CarLoader::UnloadSolidPack(LoadedSolidPack *pack)
{
    if (!pack || --pack->NumInstances > 0)
        return;
    if (pack->pResourceFile)
        UnloadResourceFile(pack->pResourceFile);
    else if (pack->pStreamingPack)
        eUnloadStreamingSolidPack(pack->Filename);
    LoadedSolidPackList.Remove(pack);
    bFreeSharedString(pack->Filename);
    FreeRecord(CarLoadedSolidPackSlotPool, pack);
}

void CarLoader::UnloadTexturePack(LoadedTexturePack *pack)
{
    if (!pack || --pack->NumInstances > 0)
        return;
    if (pack->pStreamingPack)
        eUnloadStreamingTexturePack(pack->Filename);
    LoadedTexturePackList.Remove(pack);
    bFreeSharedString(pack->Filename);
    FreeRecord(CarLoadedTexturePackSlotPool, pack);
}

int CarLoader::UnloadSkinPerms(LoadedSkin *skin)
{
    unsigned int hashes[kMaxSkinLayersPerSkin];
    const int n = UnloadSkinLayers(skin->LoadedSkinLayersPerm, skin->NumLoadedSkinLayersPerm, hashes);
    skin->NumLoadedSkinLayersPerm = 0;
    // Back to queued, so the skin no longer counts as loaded once its textures are gone.
    skin->LoadStatePerm = CARLOADSTATE_QUEUED;
    if (n > 0)
        eUnloadStreamingTexture(hashes, n);
    return n;
}

// Releases the temporary layers and the vinyl pack. Without force it acts just on a composited
// skin, as one still waiting for compositing needs them. The result counts the textures released,
// plus one for a streamed vinyl pack, even if another car still holds that pack.
int CarLoader::UnloadSkinTemporaries(LoadedSkin *skin, bool force)
{
    if (!force && !(skin->LoadStateTemp == CARLOADSTATE_LOADED && skin->DoneComposite))
        return 0;
    unsigned int hashes[kMaxSkinLayersPerSkin];
    int n = UnloadSkinLayers(skin->LoadedSkinLayersTemp, skin->NumLoadedSkinLayersTemp, hashes);
    skin->NumLoadedSkinLayersTemp = 0;
    if (n > 0)
        eUnloadStreamingTexture(hashes, n);
    if (skin->pLoadedVinylsPack)
    {
        n += skin->pLoadedVinylsPack->pStreamingPack ? 1 : 0;
        UnloadTexturePack(skin->pLoadedVinylsPack);
        skin->pLoadedVinylsPack = nullptr;
    }
    // A composited skin needs its temporaries no more; any other would have to read them again.
    if (!skin->DoneComposite)
        skin->LoadStateTemp = CARLOADSTATE_QUEUED;
    return n;
}

// Repeating the temporaries' release here is harmless when UnloadRideInfo has already done it: the
// layer count is then 0 and the vinyl pack pointer null.
void CarLoader::UnloadSkin(LoadedSkin *skin)
{
    UnloadSkinTemporaries(skin, true);
    UnloadSkinPerms(skin);
    UnloadTexturePack(skin->pLoadedTexturesPack);
    skin->pLoadedTexturesPack = nullptr;
}

void CarLoader::UnloadWheel(LoadedWheel *wheel)
{
    unsigned int hashes[kNumWheelSkinLayers];
    const int n = UnloadSkinLayers(wheel->LoadedSkinLayersPerm, kNumWheelSkinLayers, hashes);
    if (n > 0)
        eUnloadStreamingTexture(hashes, n);
    if (wheel->LoadState == CARLOADSTATE_LOADED && wheel->pCarPart)
        eUnloadStreamingSolid(wheel->ModelNameHashes, CARPART_LOD_NUM);
}

void CarLoader::UnloadCar(LoadedCar *car)
{
    const CarTypeInfo *info = GetCarTypeInfo(car->Type);
    // Streamed models are released by name hash before the pack reference goes. Traffic cars skip
    // this and give up just their pack.
    if (car->LoadState == CARLOADSTATE_LOADED && !IsTrafficType(info))
    {
        // Static to keep a large array off the stack; the function must therefore not be entered
        // twice at once.
        static unsigned int hashes[kMaxCarModelHashes];
        const int n = car->GetModelHashes(hashes, kMaxCarModelHashes);
        if (n > 0)
            eUnloadStreamingSolid(hashes, n);
    }
    UnloadSolidPack(car->pLoadedSolidPack);
    car->pLoadedSolidPack = nullptr;
}

// Frees an unreferenced record and returns true, or returns false if it stays. With keepComplete a
// complete car survives, but its skin temporaries are released all the same.
bool CarLoader::UnloadRideInfo(LoadedRideInfo *record, bool keepComplete)
{
    if (record->NumInstances > 0)
        return false;
    LoadedSkin *skin = &record->TheLoadedSkin;
    if (skin->DoneComposite && IsLoaded(record))
        UnloadSkinTemporaries(skin, false);
    if (keepComplete && IsLoaded(record))
        return false;
    UnloadSkin(skin);
    UnloadWheel(&record->TheLoadedWheel);
    // Must come before FreeRecord, since the model list is rebuilt from the ride inside the
    // record.
    UnloadCar(&record->TheLoadedCar);
    LoadedRideInfoList.Remove(record);
    FreeRecord(CarLoadedRideInfoSlotPool, record);
    NumLoadedRideInfos--;
    MayNeedDefragmentation++;
    return true;
}

// --- The pool ---

int CarLoader::CarPool()
{
    return CarLoaderMemoryPoolNumber >= 0 ? CarLoaderMemoryPoolNumber : MAIN_MEMORY_POOL;
}

// Resizes the "Cars" pool by closing and reopening it, which needs the pool empty. If cars or
// blocks remain, the old pool and size stay in force. A size of 0 leaves no pool, and CarPool
// falls back to the main one.
void CarLoader::SetMemoryPoolSize(int bytes)
{
    if (bytes == MemoryPoolSize)
        return;
    if (MemoryPoolMem)
    {
        UnloadUnallocatedRideInfos(0);
        // Blocks lent to borrowers (or left by a car still in use) keep the pool open.
        const int blocks = MemoryPools[CarLoaderMemoryPoolNumber]->NumAllocations;
        if (!LoadedRideInfoList.IsEmpty() || blocks != 0)
        {
            bReleasePrintf("CarLoader: %d cars and %d blocks still in the \"Cars\" pool; its size stays %d bytes\n",
                           NumLoadedRideInfos, blocks, MemoryPoolSize);
            return;
        }
        CloseMemoryPool();
    }
    MemoryPoolSize = bytes;
    if (bytes > 0)
        OpenMemoryPool(bytes);
}

// The pool is closed before the block beneath it is freed, and the number is reset last because
// closing needs it.
void CarLoader::CloseMemoryPool()
{
    bCloseMemoryPool(CarLoaderMemoryPoolNumber);
    bFree(MemoryPoolMem);
    MemoryPoolMem = nullptr;
    CarLoaderMemoryPoolNumber = -1;
}

void CarLoader::OpenMemoryPool(int bytes)
{
    constexpr int kFlags = TRACK_STREAMER_MEMORY_POOL | 0x2000; // 128-byte aligned
    // Space is made before the size check below, which would otherwise measure a pool still filled
    // with track sections.
    if (TheTrackStreamer.HasMemoryPool())
    {
        TheTrackStreamer.FlushHibernatingSections();
        TheTrackStreamer.MakeSpaceInPool(bytes, true);
    }
    const int number = bGetFreeMemoryPoolNum();
    // Without the block the size still stands for the car budget, and the cars load into the
    // main pool.
    if (number < 0 || bLargestMalloc(kFlags) < bytes)
    {
        bReleasePrintf("CarLoader: no room for the %d-byte \"Cars\" pool in the track-streaming pool\n", bytes);
        return;
    }
    // A non-null block is what tells SetMemoryPoolSize that a pool is open and must be closed
    // before a resize.
    MemoryPoolMem = bMalloc(bytes, kFlags);
    bInitMemoryPool(number, MemoryPoolMem, bytes, "Cars");
    bSetMemoryPoolDebugFill(number, false);
    bSetMemoryPoolTopDirection(number, true);
    // Set once the pool is ready, as CarPool hands out this number from here on.
    CarLoaderMemoryPoolNumber = number;
}
