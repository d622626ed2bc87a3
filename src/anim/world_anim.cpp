/*
 * Loads world animation records from chunks, groups them into tree descriptions and places live
 * trees in the world scene. Node records collect in load order until a tree marker closes the
 * group, links parents and files a WorldAnimEntityTreeInfo in the directory; instance records then
 * name a tree and where it stands. StartWorldAnimations turns each loaded instance into a
 * CWorldAnimEntityTree of entities, which ControlWorldAnim later finds by name hash. Tree infos
 * and instance lists point straight into chunk memory, so the unloaders must take the pointers out
 * before the chunk goes. Live objects come from fixed slot pools, and a full pool shows up as a
 * null from new.
 */
#include "anim/world_anim.h"

#include "anim/anim_chunk_loaders.h"
#include "anim/world_anim_entry.h"
#include "base/bmath.h"
#include "base/bprintf.h"
#include "base/chunk.h"
#include "base/memory_pool.h"
#include "base/slot_pool.h"
#include "base/string_hash.h"
#include "main/unit_startup.h"
#include "track/space_node.h"
#include "track/world_model.h"
#include "track/world_service.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

WorldAnimInstanceDirectory TheWorldAnimInstanceDirectory;
int DisableWorldAnimations = 0;
int AnimCfg_DisableWorldAnimations = 0;

// Each pair holds the slots in use now and the highest number in use at once; PoolSlot and
// FreeSlot keep them.
int NumWorldAnimEntities = 0, MaxNumWorldAnimEntities = 0;
int NumWorldAnimTrees = 0, MaxNumWorldAnimTrees = 0;
int NumWorldAnimTreeInfos = 0, MaxNumWorldAnimTreeInfos = 0;
int NumWorldAnimCtrls = 0, MaxNumWorldAnimCtrls = 0;
int NumWorldAnimInstanceEntries = 0, MaxNumWorldAnimInstanceEntries = 0;

namespace
{
// These are hard limits, since Init turns off overflow for the pools it makes: with 213 entities
// alive, the next new CWorldAnimEntity gives null.
constexpr int kEntitySlots = 213;
constexpr int kTreeSlots = 66;
constexpr int kTreeInfoSlots = 39;
constexpr int kCtrlSlots = 149;
constexpr int kEntrySlots = 66;
constexpr int kRecordAlignment = 16;

const char *const kTollBoothArms[] = {"EN_TollBoothArm_01", "EN_TollBoothArm_02", "EN_TollBoothArm_03",
                                      "EN_TollBoothArm_04"};
const char *const kChopShopDoors[] = {"EN_Chopshop_30", "EN_Chopshop_13", "EN_Chopshop_20", "EN_Chopshop_14",
                                      "EN_Chopshop_40", "EN_Chopshop_50", "EN_Chopshop_45", "EN_Chopshop_90",
                                      "EN_Chopshop_11", "EN_Chopshop_60", "EN_Chopshop_70", "EN_Chopshop_35",
                                      "EN_Chopshop_80", "EN_Chopshop_12", "EN_Chopshop_55"};

// The node records loaded since the last tree marker, in load order.
std::vector<WorldAnimEntityInfo *> gTempLoadedEntityInfos;

void *PoolSlot(SlotPool *pool, int &count, int &most)
{
    // Gives null both for a pool that was not made and for a full one. The count moves only when a
    // slot was handed out, so it stays in step with FreeSlot.
    void *slot = pool != nullptr ? pool->Malloc() : nullptr;
    if (slot != nullptr && ++count > most)
        most = count;
    return slot;
}

void FreeSlot(SlotPool *pool, void *slot, int &count)
{
    if (slot == nullptr || pool == nullptr)
        return;
    bFree(pool, slot);
    --count;
}

// The whole records of a single chunk, from the first 16-byte-aligned byte of its data.
template <typename Record>
int RecordsOf(bChunk *chunk, Record *&first)
{
    first = reinterpret_cast<Record *>(chunk->GetAlignedData(kRecordAlignment));
    // A partial record at the end is left out by the division: 100 bytes of 32-byte records count
    // as 3. When no bytes remain after alignment the count is 0, and the callers then leave first
    // alone.
    const int bytes = chunk->GetAlignedSize(kRecordAlignment);
    return bytes > 0 ? bytes / static_cast<int>(sizeof(Record)) : 0;
}

// Swaps every four-byte word in the half-open range, so 0 to 24 covers six words. The range must
// be a multiple of four long, or the last swap would run past endByte.
void SwapWords(void *record, size_t firstByte, size_t endByte)
{
    unsigned char *bytes = static_cast<unsigned char *>(record);
    for (size_t at = firstByte; at < endByte; at += 4)
        bEndianSwap32(bytes + at);
}

// Works in place on the chunk's own bytes, so a record must pass through here once per load; a
// second pass would turn it back.
void SwapEntityInfo(WorldAnimEntityInfo &r)
{
    SwapWords(&r, 0, 24);
    bPlatEndianSwap(&r.mAnimTreeHash);
    bPlatEndianSwap(&r.mAnimNameHash);
    SwapWords(r.mLocalMatrix, 0, sizeof(r.mLocalMatrix));
}

void SwapInstance(WorldAnimInstance &r)
{
    // The word runs stop at byte 28 and resume at 32, leaving begin_range and end_range to be
    // swapped by their own types. Swapping across them as plain words would depend on their
    // widths.
    SwapWords(&r, 0, 28);
    bPlatEndianSwap(&r.begin_range);
    bPlatEndianSwap(&r.end_range);
    SwapWords(&r, 32, 60);
    bPlatEndianSwap(&r.track_dir);
    SwapWords(r.bbox_min, 0, 12);
    SwapWords(r.bbox_max, 0, 12);
    SwapWords(r.instance_matrix, 0, sizeof(r.instance_matrix));
}

bool InTrackRange(uint32_t trackNum, int track)
{
    // Two inclusive ranges are packed a byte per bound, the first in the low half. 0x01050A14
    // means tracks 10 to 20 or 1 to 5, so 12 and 3 pass and 7 does not. A half left at zero still
    // matches track 0.
    const int firstFrom = (trackNum >> 8) & 0xFF, firstTo = trackNum & 0xFF;
    const int secondFrom = (trackNum >> 24) & 0xFF, secondTo = (trackNum >> 16) & 0xFF;
    return (track >= firstFrom && track <= firstTo) || (track >= secondFrom && track <= secondTo);
}

template <typename T>
void Erase(std::vector<T *> &list, T *item)
{
    // Takes out every occurrence and keeps the order of the rest. An item that is not listed
    // changes nothing, so unloaders may call it for records that were never registered.
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}
} // namespace

bool WorldAnimationsDisabled()
{
    return DisableWorldAnimations != 0 || AnimCfg_DisableWorldAnimations != 0;
}

// --- Slot pool objects ---

void *WorldAnimInstanceEntry::operator new(size_t) noexcept
{
    // As this operator is noexcept, a null from it makes the new expression skip the constructor
    // and give null. The other pooled classes work the same way, which is why callers test the
    // result of new.
    return PoolSlot(TheWorldAnimInstanceDirectory.WorldAnimInstanceEntrySlotPool, NumWorldAnimInstanceEntries,
                    MaxNumWorldAnimInstanceEntries);
}
void WorldAnimInstanceEntry::operator delete(void *slot)
{
    FreeSlot(TheWorldAnimInstanceDirectory.WorldAnimInstanceEntrySlotPool, slot, NumWorldAnimInstanceEntries);
}

void *WorldAnimEntityTreeInfo::operator new(size_t) noexcept
{
    return PoolSlot(TheWorldAnimInstanceDirectory.WorldAnimEntityTreeInfoSlotPool, NumWorldAnimTreeInfos,
                    MaxNumWorldAnimTreeInfos);
}
void WorldAnimEntityTreeInfo::operator delete(void *slot)
{
    FreeSlot(TheWorldAnimInstanceDirectory.WorldAnimEntityTreeInfoSlotPool, slot, NumWorldAnimTreeInfos);
}

void *CWorldAnimCtrl::operator new(size_t, const char *) noexcept
{
    return PoolSlot(TheWorldAnimInstanceDirectory.WorldAnimCtrlSlotPool, NumWorldAnimCtrls, MaxNumWorldAnimCtrls);
}
void CWorldAnimCtrl::operator delete(void *slot)
{
    FreeSlot(TheWorldAnimInstanceDirectory.WorldAnimCtrlSlotPool, slot, NumWorldAnimCtrls);
}
// Pairs with the tagged operator new: the language calls this form if the constructor throws.
void CWorldAnimCtrl::operator delete(void *slot, const char *)
{
    operator delete(slot);
}

void *CWorldAnimEntity::operator new(size_t) noexcept
{
    return PoolSlot(TheWorldAnimInstanceDirectory.WorldAnimEntitySlotPool, NumWorldAnimEntities,
                    MaxNumWorldAnimEntities);
}
void CWorldAnimEntity::operator delete(void *slot)
{
    FreeSlot(TheWorldAnimInstanceDirectory.WorldAnimEntitySlotPool, slot, NumWorldAnimEntities);
}

void *CWorldAnimEntityTree::operator new(size_t) noexcept
{
    return PoolSlot(TheWorldAnimInstanceDirectory.WorldAnimEntityTreeSlotPool, NumWorldAnimTrees, MaxNumWorldAnimTrees);
}
void CWorldAnimEntityTree::operator delete(void *slot)
{
    FreeSlot(TheWorldAnimInstanceDirectory.WorldAnimEntityTreeSlotPool, slot, NumWorldAnimTrees);
}

// --- Directory ---

void WorldAnimInstanceDirectory::Init()
{
    // The other directory methods call this on demand, so repeat calls must cost little and change
    // nothing. The mDeInitializing test keeps such a call from making pools again while DeInit is
    // taking them down.
    if (WorldAnimationsDisabled() || mInitialized || mDeInitializing)
        return;
    InitAnimControlScenarios(mAnimControlScenarios);
    mInitialized = true;
    // Pools kept over a de-initialisation that kept the loaded data are used again.
    const int flags = GetVirtualMemoryAllocParams();
    auto make = [flags](SlotPool *&pool, size_t slotSize, int slots, const char *name)
    {
        // A pool that survived DeInit with keepLoadedData still holds live tree infos or entries;
        // replacing it would lose track of them.
        if (pool != nullptr)
            return;
        // Sized for the city: a full pool refuses rather than growing into the shared memory.
        pool = bNewSlotPool(static_cast<int>(slotSize), slots, name, flags);
        if (pool != nullptr)
            pool->Flags = SlotPoolFlags(pool->Flags & ~SLOTPOOL_FLAG_OVERFLOW_IF_FULL);
    };
    make(WorldAnimEntitySlotPool, sizeof(CWorldAnimEntity), kEntitySlots, "WorldAnimEntity_SlotPool");
    make(WorldAnimEntityTreeSlotPool, sizeof(CWorldAnimEntityTree), kTreeSlots, "WorldAnimEntityTree_SlotPool");
    make(WorldAnimEntityTreeInfoSlotPool, sizeof(WorldAnimEntityTreeInfo), kTreeInfoSlots,
         "WorldAnimEntityTreeInfo_SlotPool");
    make(WorldAnimCtrlSlotPool, sizeof(CWorldAnimCtrl), kCtrlSlots, "WorldAnimCtrl_SlotPool");
    make(WorldAnimInstanceEntrySlotPool, sizeof(WorldAnimInstanceEntry), kEntrySlots,
         "WorldAnimInstanceEntry_SlotPool");
}

void WorldAnimInstanceDirectory::DeInit(bool deInit, bool keepLoadedData)
{
    if (WorldAnimationsDisabled() || !deInit)
        return;
    mDeInitializing = true;
    CleanControlScenarios(mAnimControlScenarios);
    // Deleting infos and entries returns their slots to the pools, so this has to come before the
    // pools themselves are deleted.
    if (!keepLoadedData)
    {
        RemoveAndDeleteAllAnimTreeInfos();
        RemoveAndDeleteAllInstanceEntries();
    }
    // Tree infos and entries that are kept keep the pools they live in.
    SlotPool **pools[] = {&WorldAnimCtrlSlotPool, &WorldAnimEntitySlotPool, &WorldAnimEntityTreeInfoSlotPool,
                          &WorldAnimEntityTreeSlotPool, &WorldAnimInstanceEntrySlotPool};
    for (SlotPool **pool : pools)
    {
        // Control, entity and tree pools go in either case, so keepLoadedData does not preserve
        // placed trees, just the descriptions and entries they can be placed from.
        const bool holdsKeptData = pool == &WorldAnimEntityTreeInfoSlotPool || pool == &WorldAnimInstanceEntrySlotPool;
        if (*pool == nullptr || (keepLoadedData && holdsKeptData))
            continue;
        // The pointer is cleared through the table so that the next Init sees the pool as absent
        // and makes it anew.
        bDeleteSlotPool(*pool);
        *pool = nullptr;
    }
    mDeInitializing = false;
    mInitialized = false;
}

WorldAnimEntityTreeInfo *WorldAnimInstanceDirectory::GetAnimTreeInfo(unsigned int treeHash)
{
    Init();
    for (WorldAnimEntityTreeInfo *info : mLoadedWorldAnimTrees)
        if (info->tree_name_hash == treeHash)
            return info;
    return nullptr;
}

void WorldAnimInstanceDirectory::AddLoadedAnimTreeInfo(WorldAnimEntityTreeInfo *info)
{
    Init();
    mLoadedWorldAnimTrees.push_back(info);
}

void WorldAnimInstanceDirectory::RemoveAndDeleteAnimTreeInfo(unsigned int treeHash)
{
    for (auto it = mLoadedWorldAnimTrees.begin(); it != mLoadedWorldAnimTrees.end(); ++it)
        if ((*it)->tree_name_hash == treeHash)
        {
            WorldAnimEntityTreeInfo *info = *it;
            mLoadedWorldAnimTrees.erase(it);
            // Frees the description but not the node records it lists, which belong to their
            // chunk. The return matters, as erase has invalidated the iterator; with two infos of
            // the same hash, one call removes the first.
            delete info;
            return;
        }
}

void WorldAnimInstanceDirectory::RemoveAndDeleteAllAnimTreeInfos()
{
    while (!mLoadedWorldAnimTrees.empty())
    {
        WorldAnimEntityTreeInfo *info = mLoadedWorldAnimTrees.back();
        mLoadedWorldAnimTrees.pop_back();
        delete info;
    }
}

void WorldAnimInstanceDirectory::AddLoadedAnimEntityInfo(WorldAnimEntityInfo *info)
{
    Init();
    mLoadedWorldAnimEntityInfos.push_back(info);
}

// The record's chunk is going: no tree info and no open tree may keep pointing into it.
void WorldAnimInstanceDirectory::RemoveEntityInfo(WorldAnimEntityInfo *info)
{
    Erase(mLoadedWorldAnimEntityInfos, info);
    Erase(gTempLoadedEntityInfos, info);
    for (WorldAnimEntityTreeInfo *tree : mLoadedWorldAnimTrees)
        Erase(tree->loaded_world_anim_entity_chunks, info);
}

void WorldAnimInstanceDirectory::AddLoadedAnimInstance(WorldAnimInstance *instance)
{
    Init();
    mLoadedWorldAnimInstance.push_back(instance);
}

void WorldAnimInstanceDirectory::RemoveAnimInstance(WorldAnimInstance *instance)
{
    Erase(mLoadedWorldAnimInstance, instance);
}

void WorldAnimInstanceDirectory::AddInstanceEntryFromInfo(WorldAnimInstanceEntryInfo *info)
{
    Init();
    // The info is listed even when the entry pool is full, so this list can be longer than the
    // list of entries.
    mResidentWorldAnimInstanceEntryInfos.push_back(info);
    WorldAnimInstanceEntry *entry = new WorldAnimInstanceEntry;
    if (entry == nullptr)
        return;
    entry->mInstanceEntryInfo = info;
    mResidentWorldAnimInstanceEntries.push_back(entry);
}

void WorldAnimInstanceDirectory::RemoveInstanceEntryAndInfo(WorldAnimInstanceEntryInfo *info)
{
    for (auto it = mResidentWorldAnimInstanceEntries.begin(); it != mResidentWorldAnimInstanceEntries.end(); ++it)
        if ((*it)->mInstanceEntryInfo == info)
        {
            WorldAnimInstanceEntry *entry = *it;
            mResidentWorldAnimInstanceEntries.erase(it);
            delete entry;
            break;
        }
    // Searched apart from the entries, because an info may have been listed without getting an
    // entry.
    auto at = std::find(mResidentWorldAnimInstanceEntryInfos.begin(), mResidentWorldAnimInstanceEntryInfos.end(), info);
    if (at != mResidentWorldAnimInstanceEntryInfos.end())
        mResidentWorldAnimInstanceEntryInfos.erase(at);
}

void WorldAnimInstanceDirectory::RemoveAndDeleteAllInstanceEntries()
{
    for (WorldAnimInstanceEntry *entry : mResidentWorldAnimInstanceEntries)
        delete entry;
    mResidentWorldAnimInstanceEntries.clear();
    mResidentWorldAnimInstanceEntryInfos.clear();
}

int WorldAnimInstanceDirectory::GetNumInstanceEntries() const
{
    // -1 marks the system as switched off, which a caller can tell from 0, nothing loaded.
    return WorldAnimationsDisabled() ? -1 : GetNumLoadedInstances();
}

IControlScenario *WorldAnimInstanceDirectory::GetControlScenario(eControlScenarioType type) const
{
    // Null also comes back for a valid type that has no scenario in the table;
    // InitAnimControlScenarios fills just eCST_NIS_Generic.
    return type >= 0 && type < eCST_NUM_TYPES ? mAnimControlScenarios[type] : nullptr;
}

// --- Chunk loaders ---

int LoaderWorldAnimEntityData(bChunk *chunk)
{
    // All the loaders and unloaders here answer 0 for a chunk of another kind and 1 for one they
    // recognise, even when they took nothing from it.
    if (chunk->GetID() != BCHUNK_WORLD_ANIM_ENTITY_DATA)
        return 0;
    WorldAnimEntityInfo *records = nullptr;
    const int count = RecordsOf(chunk, records);
    for (int i = 0; i < count && !WorldAnimationsDisabled(); ++i)
    {
        SwapEntityInfo(records[i]);
        // The pointer goes into the chunk's own memory. The record waits in the open group until a
        // tree marker claims it, so node chunks must load ahead of their marker.
        gTempLoadedEntityInfos.push_back(&records[i]);
    }
    return 1;
}

int UnloaderWorldAnimEntityData(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_WORLD_ANIM_ENTITY_DATA)
        return 0;
    WorldAnimEntityInfo *records = nullptr;
    const int count = RecordsOf(chunk, records);
    for (int i = 0; i < count; ++i)
        TheWorldAnimInstanceDirectory.RemoveEntityInfo(&records[i]);
    return 1;
}

int LoaderWorldAnimTreeMarker(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_WORLD_ANIM_TREE_MARKER)
        return 0;
    // Kept as the system has it: a marker ahead of any instance turns world animations off for
    // the rest of the run.
    if (!TheWorldAnimInstanceDirectory.IsInitialized())
        DisableWorldAnimations = 1;
    if (WorldAnimationsDisabled())
        return 1;
    WorldAnimEntityTreeMarker *marker = nullptr;
    if (RecordsOf(chunk, marker) < 1)
    {
        bReleasePrintf("World animations: tree marker chunk of %d bytes holds no marker\n", chunk->GetSize());
        return 1;
    }
    bPlatEndianSwap(&marker->anim_tree_name_hash);
    for (WorldAnimNamedRange &r : marker->named_ranges)
    {
        bPlatEndianSwap(&r.name_hash);
        bPlatEndianSwap(&r.range);
    }
    std::vector<WorldAnimEntityInfo *> records;
    // The swap empties the open group at once, so records of a tree refused below cannot slip into
    // the next marker's tree.
    records.swap(gTempLoadedEntityInfos);
    if (records.empty())
        return 1;
    const int count = static_cast<int>(records.size());
    // Checked for the whole group before any link is made, because the index is used directly on
    // records. With 5 records, parents 0 to 4 are accepted and 5 refuses the tree; a negative
    // index means no parent.
    for (int i = 0; i < count; ++i)
        if (records[i]->mParentIndex >= count)
        {
            bReleasePrintf("World animations: tree 0x%08X refused: record %d names parent %d of %d records\n",
                           marker->anim_tree_name_hash, i, records[i]->mParentIndex, count);
            return 1;
        }
    // Parent indices count in load order, so the links must be set from records and not from the
    // reordered list built below.
    for (WorldAnimEntityInfo *r : records)
        r->mParentEntityInfo = r->mParentIndex >= 0 ? records[r->mParentIndex] : nullptr;
    WorldAnimEntityTreeInfo *info = new WorldAnimEntityTreeInfo;
    if (info == nullptr)
        return 1;
    info->tree_name_hash = marker->anim_tree_name_hash;
    std::copy(std::begin(marker->named_ranges), std::end(marker->named_ranges), info->named_ranges);
    std::vector<WorldAnimEntityInfo *> &list = info->loaded_world_anim_entity_chunks;
    // Inserts from the last record to the first, ahead of the first larger parent index, giving
    // ascending parent indices with ties in reverse load order. Parents -1, 0, 0, 1 for records 0
    // to 3 end as 0, 2, 1, 3. If every parent was loaded before its children, it also precedes
    // them here, which InstantiateAnimTree relies on to find parents already made.
    for (int i = count; i-- > 0;)
    {
        WorldAnimEntityInfo *r = records[i];
        auto at = std::find_if(list.begin(), list.end(),
                               [r](const WorldAnimEntityInfo *o) { return o->mParentIndex > r->mParentIndex; });
        list.insert(at, r);
    }
    TheWorldAnimInstanceDirectory.AddLoadedAnimTreeInfo(info);
    return 1;
}

int UnloaderWorldAnimTreeMarker(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_WORLD_ANIM_TREE_MARKER)
        return 0;
    WorldAnimEntityTreeMarker *marker = nullptr;
    // The hash needs no swap here, because the loader swapped the marker in place. With animations
    // disabled the marker may never have been swapped, so it is not read.
    if (!WorldAnimationsDisabled() && RecordsOf(chunk, marker) >= 1)
        TheWorldAnimInstanceDirectory.RemoveAndDeleteAnimTreeInfo(marker->anim_tree_name_hash);
    return 1;
}

int LoaderWorldAnimDirectoryData(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_WORLD_ANIM_DIRECTORY_DATA)
        return 0;
    WorldAnimInstance *records = nullptr;
    const int count = RecordsOf(chunk, records);
    for (int i = 0; i < count && !WorldAnimationsDisabled(); ++i)
    {
        SwapInstance(records[i]);
        TheWorldAnimInstanceDirectory.AddLoadedAnimInstance(&records[i]);
    }
    return 1;
}

int UnloaderWorldAnimDirectoryData(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_WORLD_ANIM_DIRECTORY_DATA)
        return 0;
    WorldAnimInstance *records = nullptr;
    const int count = RecordsOf(chunk, records);
    // Runs even with animations disabled, since they may have been switched off after these
    // records were listed.
    for (int i = 0; i < count; ++i)
        TheWorldAnimInstanceDirectory.RemoveAnimInstance(&records[i]);
    return 1;
}

int LoaderWorldAnimInstanceEntry(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_WORLD_ANIM_INSTANCE_ENTRY)
        return 0;
    WorldAnimInstanceEntryInfo *records = nullptr;
    const int count = RecordsOf(chunk, records);
    for (int i = 0; i < count && !WorldAnimationsDisabled(); ++i)
    {
        // The whole record consists of four-byte words as far as swapping goes; a field of another
        // width added to it would need its own swap.
        SwapWords(&records[i], 0, sizeof(WorldAnimInstanceEntryInfo));
        TheWorldAnimInstanceDirectory.AddInstanceEntryFromInfo(&records[i]);
    }
    return 1;
}

int UnloaderWorldAnimInstanceEntry(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_WORLD_ANIM_INSTANCE_ENTRY)
        return 0;
    WorldAnimInstanceEntryInfo *records = nullptr;
    const int count = RecordsOf(chunk, records);
    for (int i = 0; i < count; ++i)
        TheWorldAnimInstanceDirectory.RemoveInstanceEntryAndInfo(&records[i]);
    return 1;
}

// --- Trees and the world scene ---

CWorldAnimEntityTree::~CWorldAnimEntityTree()
{
    for (CWorldAnimEntity *entity : instantiated_world_anim_entities)
    {
        // Purge comes before delete for each entity, and the list is cleared last so that it holds
        // no dead pointers.
        entity->Purge();
        delete entity;
    }
    instantiated_world_anim_entities.clear();
}

void CWorldAnimEntityTree::SetTime(float seconds)
{
    for (CWorldAnimEntity *entity : instantiated_world_anim_entities)
        entity->SetTime(seconds);
}

void CWorldAnimEntityTree::Pause()
{
    for (CWorldAnimEntity *entity : instantiated_world_anim_entities)
    {
        entity->Pause();
        // A paused tree keeps its models enabled, whereas Stop disables them. That is the
        // difference a caller chooses between when holding an animation still.
        if (WorldModel *model = entity->GetWorldModel())
            model->SetEnabledFlag(true);
    }
}

void CWorldAnimEntityTree::Play()
{
    for (CWorldAnimEntity *entity : instantiated_world_anim_entities)
    {
        // An entity already playing is not started again, but its model is enabled in either case,
        // which undoes an earlier Stop.
        if (!entity->IsPlaying())
            entity->Play();
        if (WorldModel *model = entity->GetWorldModel())
            model->SetEnabledFlag(true);
    }
}

void CWorldAnimEntityTree::Stop()
{
    for (CWorldAnimEntity *entity : instantiated_world_anim_entities)
    {
        entity->Stop();
        if (WorldModel *model = entity->GetWorldModel())
            model->SetEnabledFlag(false);
    }
}

CAnimWorldScene::CAnimWorldScene() : mHandle(bStringHash("WorldAnimations")) {}

CAnimWorldScene::~CAnimWorldScene()
{
    ClearAllAnimations();
}

void CAnimWorldScene::ClearAllAnimations()
{
    // RemoveHead unlinks the tree before it is deleted, so the list never points at a freed node.
    while (!mInstancedAnimTreeList.IsEmpty())
        delete mInstancedAnimTreeList.RemoveHead();
}

void CAnimWorldScene::UpdateTime(float seconds)
{
    if (WorldAnimationsDisabled())
        return;
    for (CWorldAnimEntityTree *tree = mInstancedAnimTreeList.GetHead(); !mInstancedAnimTreeList.EndOfList(tree);
         tree = tree->GetNext())
        for (CWorldAnimEntity *entity : tree->instantiated_world_anim_entities)
            entity->UpdateTimeStep(seconds);
}

CWorldAnimEntityTree *CAnimWorldScene::GetAnimTreeFromHash(unsigned int treeHash)
{
    for (CWorldAnimEntityTree *tree = mInstancedAnimTreeList.GetHead(); !mInstancedAnimTreeList.EndOfList(tree);
         tree = tree->GetNext())
        if (tree->tree_name_hash == treeHash)
            return tree;
    return nullptr;
}

CWorldAnimEntityTree *CAnimWorldScene::InstantiateAnimTree(WorldAnimInstance *instance)
{
    if (WorldAnimationsDisabled() || instance == nullptr)
        return nullptr;
    // A track_num of 0 places the tree on every track. Otherwise the last two digits of the track
    // number are tested, so 4012 is looked up as 12.
    if (instance->track_num != 0 && !InTrackRange(instance->track_num, TheRaceParameters.TrackNumber % 100))
        return nullptr;
    WorldAnimEntityTreeInfo *info = TheWorldAnimInstanceDirectory.GetAnimTreeInfo(instance->anim_tree_name_hash);
    if (info == nullptr)
        return nullptr;
    CWorldAnimEntityTree *tree = new CWorldAnimEntityTree;
    if (tree == nullptr)
    {
        bReleasePrintf("World animations: no room for another tree (0x%08X not placed)\n", info->tree_name_hash);
        return nullptr;
    }
    tree->tree_name_hash = info->tree_name_hash;
    tree->mInstanceData = instance;
    tree->mControlScenarioType = eCST_ERROR;
    // Kept as the system has it: these draws only move the shared generator on.
    if (instance->play_flags & CWorldAnimCtrl::WAC_START_FLAG_RANDOM_START_FRAME)
        bRandom(1.0f);
    if (instance->play_flags & CWorldAnimCtrl::WAC_START_FLAG_RANDOM_DELAY)
        bRandom(1.0f);
    // A tree with a start trigger or a track direction is built but not played here; the scenario
    // type set below records which of the two it has, the trigger taking precedence.
    const bool waits = instance->start_trigger_hash != 0 || instance->track_dir != 0;
    // A node hangs under the entity made from the record its parent link names (the link was
    // set from the load order when the marker loaded); a parent not made yet leaves it at the top.
    std::vector<std::pair<const WorldAnimEntityInfo *, CWorldAnimEntity *>> made;
    for (WorldAnimEntityInfo *record : info->loaded_world_anim_entity_chunks)
    {
        SpaceNode *parent = nullptr;
        // Matching uses the address of the shared record, so made must store record and not the
        // local copy. Nodes without a parent link keep a null parent.
        for (const auto &m : made)
            if (record->mParentEntityInfo != nullptr && m.first == record->mParentEntityInfo)
                parent = m.second->GetSpaceNode();
        CWorldAnimEntity *entity = new CWorldAnimEntity(tree);
        if (entity == nullptr)
        {
            bReleasePrintf("World animations: no room for the nodes of tree 0x%08X past %d\n", tree->tree_name_hash,
                           static_cast<int>(tree->instantiated_world_anim_entities.size()));
            // The nodes made so far stay: the shortened tree is still added to the scene and
            // returned.
            break;
        }
        // The record is shared by all instances of the tree, so the values of this placement go
        // into a copy. The range flag below is different: it is set on the instance itself, and
        // stays set.
        WorldAnimEntityInfo copy = *record;
        copy.mLODB = instance->lodb_hash;
        copy.mLODZ = instance->lodz_hash;
        copy.instance_data = instance;
        if (instance->named_range_hash != 0)
            instance->play_flags |= CWorldAnimCtrl::WAC_PLAY_FLAG_RANGE;
        tree->start_trigger_hash = instance->start_trigger_hash;
        tree->stop_trigger_hash = instance->stop_trigger_hash;
        if (instance->start_trigger_hash != 0)
            tree->mControlScenarioType = eCST_TriggerZone;
        else if (instance->track_dir != 0)
            tree->mControlScenarioType = eCST_FwdRevTrack;
        entity->Init(&copy, parent);
        made.emplace_back(record, entity);
        // The node named like the tree is its root. Its local matrix is overwritten after Init
        // with the instance's placement, and SetDirty follows the write so that the node is marked
        // as changed.
        if (record->mThisInstanceNameHash == tree->tree_name_hash)
        {
            tree->root_entity = entity;
            if (SpaceNode *node = entity->GetSpaceNode())
            {
                memcpy(&node->LocalMatrix, instance->instance_matrix, sizeof(node->LocalMatrix));
                node->SetDirty();
            }
        }
        tree->instantiated_world_anim_entities.push_back(entity);
        if (!waits)
            entity->Play();
    }
    mInstancedAnimTreeList.AddTail(tree);
    return tree;
}

void ControlWorldAnim(unsigned int treeHash, float seconds, bool pause, bool stop)
{
    CAnimWorldScene *scene = TheAnimPlayer.GetWorldAnimScene();
    if (scene == nullptr)
        return;
    CWorldAnimEntityTree *tree = scene->GetAnimTreeFromHash(treeHash);
    if (tree == nullptr)
        return;
    // A negative time leaves the tree where it is. The time is set before the state change, and
    // stop outranks pause: with both true the tree is stopped.
    if (seconds >= 0.0f)
        tree->SetTime(seconds);
    if (stop)
        tree->Stop();
    else if (pause)
        tree->Pause();
    else
        tree->Play();
}

void StartWorldAnimations()
{
    if (WorldAnimationsDisabled())
        return;
    TheWorldAnimInstanceDirectory.Init();
    TheAnimPlayer.InitWorldAnimScene();
    CAnimWorldScene *scene = TheAnimPlayer.GetWorldAnimScene();
    if (scene == nullptr)
        return;
    for (WorldAnimInstance *instance : TheWorldAnimInstanceDirectory.GetInstanceList())
        scene->InstantiateAnimTree(instance);
    // Must follow the loop above, since the arms can be found only once their trees are placed.
    // With pause and stop both true they are set to time 0 and stopped, so their models are
    // disabled.
    for (const char *name : kTollBoothArms)
        ControlWorldAnim(bStringHash(name), 0.0f, true, true);
}

void ResetWorldAnimations()
{
    // Unlike the start-up call, stop is false here, so the arms are held at time 0 with their
    // models enabled.
    for (const char *name : kTollBoothArms)
        ControlWorldAnim(bStringHash(name), 0.0f, true, false);
}

void CloseAllGarageDoors()
{
    for (const char *name : kChopShopDoors)
        ControlWorldAnim(bStringHash(name), 0.0f, true, false);
}

// --- Control scenarios ---

void InitAnimControlScenarios(IControlScenario **table)
{
    // Cleaning first frees scenarios from an earlier call. The table must therefore hold nulls or
    // owned pointers on entry, never uninitialised values.
    CleanControlScenarios(table);
    table[eCST_NIS_Generic] = new GenericNISControlScenario;
}

void CleanControlScenarios(IControlScenario **table)
{
    for (int i = 0; i < eCST_NUM_TYPES; ++i)
    {
        delete table[i];
        table[i] = nullptr;
    }
}

void GenericNISControlScenario::HandleEventMessage(CWorldAnimEntityTree *tree, unsigned int message, void *data)
{
    // The message decides what data points to, so it is tested before the cast below.
    if (tree == nullptr || data == nullptr || message != WAM_NIS_GENERIC_CONTROL_MSG)
        return;
    const GenericNISControlScenarioInfo &info = *static_cast<const GenericNISControlScenarioInfo *>(data);
    constexpr float e = 0.000001f;
    const bool noLength = std::fabs(info.len) < e;
    const bool atEnd = std::fabs(info.pos - 1.0f) < e;
    const bool atStart = std::fabs(info.pos) < e;
    for (CWorldAnimEntity *entity : tree->instantiated_world_anim_entities)
    {
        CWorldAnimCtrl *ctrl = entity->GetAnimCtrl();
        if (entity->GetInstanceNameHash() != info.entity_hash || ctrl == nullptr)
            continue;
        // With a length, the animation plays so that it fills info.len: one of length 2 asked to
        // take 4 gets a speed modifier of 0.5. info.pos is not used in this case.
        if (!noLength)
        {
            // The time scale goes back to 1 before the modifier is applied, and the delay flags
            // are cleared before Play.
            ctrl->m_timeScale = 1.0f;
            ctrl->m_flags &=
                ~(CWorldAnimCtrl::WAC_START_FLAG_DELAY_MASTER | CWorldAnimCtrl::WAC_START_FLAG_DELAY_LOCAL);
            ctrl->ApplySpeedModifier(ctrl->m_animLength / info.len);
            ctrl->Play();
        }
        else if (atEnd)
            ctrl->JumpToEndForTrigger();
        else if (atStart)
            ctrl->JumpToBeginForTrigger();
        else
            ctrl->SetEvalTime(info.pos * ctrl->m_animLength);
    }
}
