/*
 * Gathers meshes into one bucket per texture during the frame and draws them later in one pass.
 * eSubmitMesh finds the bucket through the texture's pActiveBucket, or makes one and hangs it in
 * the list for its rendering order, then appends a filled record. eFlushTextureBucketList empties
 * the lists in index order, and Flush clears pActiveBucket so that the next submission of that
 * texture starts a new bucket. Records hold the caller's pointers and are read only at the flush.
 */
#include "base/bprintf.h"
#include "base/slot_pool.h"
#include "render/mesh_buckets.h"
#include "render/solids.h"
#include "render/texture.h"
#include "render/texture_plat.h"

#include <new>

bTList<eTextureBucket> g_TextureBucketList[kNumTextureBucketLists];
int g_NumTextureBuckets = 0;
SlotPool *eTextureBucketSlotPool = nullptr;
SlotPool *eMeshRenderSlotPool = nullptr;
int SphericalPS = 1;

namespace
{
constexpr int kRenderingOrders = 8;

SlotPool *NewUnzeroedPool(int slot_size, int slots, const char *name)
{
    SlotPool *pool = bNewSlotPool(slot_size, slots, name, 0);
    if (pool)
        pool->ClearFlag(SLOTPOOL_FLAG_ZERO_ALLOCATED_MEMORY);
    return pool;
}

eTextureBucket *ActiveBucket(const TextureInfo *texture)
{
    return static_cast<eTextureBucket *>(texture->PlatInfo->pActiveBucket.Get());
}

eTextureBucket *NewBucket(TextureInfo *texture)
{
    void *slot = bOMalloc(eTextureBucketSlotPool);
    if (!slot)
        return nullptr;
    eTextureBucket *bucket = new (slot) eTextureBucket;
    bucket->Texture = texture;
    bucket->DataRenderList.InitList();
    // This link lets later submissions of the same texture find the bucket instead of making
    // another.
    texture->PlatInfo->pActiveBucket = bucket;
    g_TextureBucketList[eTextureBucketListIndex(texture)].AddTail(bucket);
    ++g_NumTextureBuckets;
    return bucket;
}

void FreeRecords(eTextureBucket *bucket)
{
    while (!bucket->DataRenderList.IsEmpty())
        bFree(eMeshRenderSlotPool, bucket->DataRenderList.RemoveHead());
}
} // namespace

void InitSlotPoolsEx()
{
    if (!eTextureBucketSlotPool)
        eTextureBucketSlotPool = NewUnzeroedPool(sizeof(eTextureBucket), kTextureBucketSlots, "eTextureBucketSlotPool");
    if (!eMeshRenderSlotPool)
        eMeshRenderSlotPool = NewUnzeroedPool(sizeof(eDataRender), kDataRenderSlots, "eMeshRender");
}

int eTextureBucketListIndex(const TextureInfo *texture)
{
    // The order comes from pack data: one outside 0..7 would index past the lists.
    int order = texture->RenderingOrder;
    if (order < 0)
        order = 0;
    else if (order >= kRenderingOrders)
        order = kRenderingOrders - 1;
    // Unsorted textures land in lists 0..7 and sorted ones in 8..15: order 3 with alpha sorting
    // gives 11, and an unsorted order of 9 is held to 7.
    return (texture->ApplyAlphaSorting ? kRenderingOrders : 0) + order;
}

void eSubmitMesh(eStripEntry *entries, unsigned short count, eView *view, eSolid *solid, unsigned int flags,
                 TextureInfo *texture, bMatrix4 *local_world, eLightContext *context, eLightMaterial *material,
                 bMatrix4 *blending_matrices, eDataRenderDynamic *dynamic)
{
    if (!texture || !texture->PlatInfo)
        return;
    if (!eTextureBucketSlotPool || !eMeshRenderSlotPool)
        InitSlotPoolsEx();
    eTextureBucket *bucket = ActiveBucket(texture);
    if (!bucket)
        bucket = NewBucket(texture);
    // A failed bucket and a failed record share the report below. A bucket made just before a
    // failed record stays in its list empty, and the flush frees it.
    void *slot = bucket ? bOMalloc(eMeshRenderSlotPool) : nullptr;
    if (!slot)
    {
        bReleasePrintf("eSubmitMesh: no memory for a mesh of solid 0x%08x\n", solid ? solid->NameHash : 0u);
        return;
    }
    // The slot is not zeroed and this form of new leaves plain members unset, so a field added to
    // eDataRender needs its own assignment here.
    eDataRender *record = new (slot) eDataRender;
    record->Data = entries;
    record->View = view;
    record->Solid = solid;
    record->Flags = flags;
    record->LightContext = context;
    record->LightMaterial = material;
    record->LocalWorld = local_world;
    record->BlendingMatrices = blending_matrices;
    record->Entries = count;
    // The three pointers are copied, so the caller's struct may go after the call, but the tables
    // and the matrix they lead to must last until the flush.
    record->DRD = dynamic ? *dynamic : eDataRenderDynamic{nullptr, nullptr, nullptr};
    bucket->DataRenderList.AddTail(record);
}

void eTextureBucket::Flush()
{
    while (!DataRenderList.IsEmpty())
    {
        // Unlinked first and freed last, as Render still reads the record.
        eDataRender *record = DataRenderList.RemoveHead();
        record->Render(Texture);
        bFree(eMeshRenderSlotPool, record);
    }
    // Cleared before the caller frees the bucket; left set, the next eSubmitMesh would append to a
    // slot that has gone back to the pool.
    Texture->PlatInfo->pActiveBucket = nullptr;
}

void eFlushTextureBucketList()
{
    // Polys and other drawing load matrices and arrays between flushes.
    eResetDataRenderCache();
    for (bTList<eTextureBucket> &list : g_TextureBucketList)
    {
        while (!list.IsEmpty())
        {
            eTextureBucket *bucket = list.RemoveHead();
            bucket->Flush();
            FreeRecords(bucket);
            bFree(eTextureBucketSlotPool, bucket);
        }
    }
    g_NumTextureBuckets = 0;
}
