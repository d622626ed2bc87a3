#include "track/event_trigger_pack.h"

#include "base/bmath.h"
#include "base/bprintf.h"
#include "base/chunk.h"
#include "data/resource_file.h"
#include "main/volume_tree.h"
#include "track/track_chunk_loaders.h"
#include "track/visible_section.h"

eList32 EventTriggerPackList;
eList32 EmptyEventTriggerPackList;

namespace
{
constexpr int kRecordAlignment = 16;
constexpr int kTreeHeaderSize = 16; // the vAABBTree; its nodes follow at once
constexpr int kTriggerWords = 8;

// The one failure path of the trigger loader: names the chunk and the byte offset in it.
void TriggerChunkError(const bChunk *chunk, int offset, const char *why)
{
    bReleasePrintf("LoaderEventManager: chunk 0x%08X, offset %d: %s\n", static_cast<unsigned int>(chunk->GetID()),
                   offset, why);
    NoteChunkRefused();
}

// The records of one child of the pack, at the first 16-byte boundary of its data.
struct Records
{
    bChunk *chunk = nullptr;
    unsigned char *data = nullptr;
    int bytes = 0;
};

Records FindRecords(bChunk *pack, uint32_t id)
{
    Records r;
    r.chunk = bFindChildChunk(pack, id);
    if (!r.chunk)
        return r;
    const int bytes = r.chunk->GetAlignedSize(kRecordAlignment);
    r.data = reinterpret_cast<unsigned char *>(r.chunk->GetAlignedData(kRecordAlignment));
    r.bytes = bytes > 0 ? bytes : 0;
    return r;
}

int OffsetIn(bChunk *chunk, const void *at)
{
    return static_cast<int>(static_cast<const char *>(at) - chunk->GetData());
}

// A field as the processor reads it, whether or not the record is swapped yet.
template <typename T>
T Native(T value, bool swap)
{
    if (swap)
        bEndianSwap32(&value);
    return value;
}

int16_t Native16(int16_t value, bool swap)
{
    if (swap)
        bEndianSwap16(&value);
    return value;
}

EventTriggerPack *PackOf(bChunk *chunk)
{
    Records r = FindRecords(chunk, BCHUNK_EVENT_TRIGGER_PACK_HEADER);
    if (r.data == nullptr || r.bytes < static_cast<int>(sizeof(EventTriggerPack)))
    {
        TriggerChunkError(chunk, 0, "no event trigger pack record");
        return nullptr;
    }
    return reinterpret_cast<EventTriggerPack *>(r.data);
}

// The tree of the pack checked against its child: null without one, false when the child cannot
// hold the nodes the tree counts.
bool CheckTree(bChunk *chunk, bool swap, vAABBTree **out)
{
    *out = nullptr;
    Records r = FindRecords(chunk, BCHUNK_EVENT_TRIGGER_TREE);
    if (r.data == nullptr)
        return true;
    if (r.bytes < kTreeHeaderSize)
    {
        TriggerChunkError(r.chunk, 0, "shorter than an event tree");
        return false;
    }
    vAABBTree *tree = reinterpret_cast<vAABBTree *>(r.data);
    const int total = Native16(tree->TotalNodes, swap);
    if (total < 0 || kTreeHeaderSize + total * static_cast<int>(sizeof(vAABB)) > r.bytes)
    {
        TriggerChunkError(r.chunk, OffsetIn(r.chunk, &tree->TotalNodes), "more tree nodes than the tree chunk holds");
        return false;
    }
    *out = tree;
    return true;
}

bool CheckTriggers(bChunk *chunk, int count, EventTrigger **out)
{
    *out = nullptr;
    Records r = FindRecords(chunk, BCHUNK_EVENT_TRIGGER_ARRAY);
    if (r.data == nullptr)
        return true;
    if (r.bytes / static_cast<int>(sizeof(EventTrigger)) < count)
    {
        TriggerChunkError(r.chunk, 0, "more triggers than the trigger chunk holds");
        return false;
    }
    *out = reinterpret_cast<EventTrigger *>(r.data);
    return true;
}

void SwapHeader(EventTriggerPack *p)
{
    bEndianSwap32(&p->Version);
    bEndianSwap32(&p->ScenerySectionNumber);
    bEndianSwap32(&p->NumEventTriggers);
}

void SwapTriggers(EventTrigger *triggers, int count)
{
    for (int i = 0; i < count; ++i)
    {
        unsigned char *words = reinterpret_cast<unsigned char *>(&triggers[i]);
        for (int w = 0; w < kTriggerWords; ++w)
            bEndianSwap32(words + 4 * w);
    }
}

// The section's record points at the pack and holds one reference for it. A section that already
// has a pack keeps it: the second takes no reference, so each unload releases only its own.
void AttachToSection(EventTriggerPack *p)
{
    VisibleSectionUserInfo *info = TheVisibleSectionManager.AllocateUserInfo(p->ScenerySectionNumber);
    if (!info)
    {
        bReleasePrintf("LoaderEventManager: no user record for section %d\n", p->ScenerySectionNumber);
        return;
    }
    if (info->pEventTriggerPack == nullptr)
    {
        info->pEventTriggerPack = p;
        return;
    }
    bReleasePrintf("LoaderEventManager: section %d has a trigger pack already\n", p->ScenerySectionNumber);
    TheVisibleSectionManager.UnallocateUserInfo(p->ScenerySectionNumber);
}

void LoadPack(bChunk *chunk)
{
    EventTriggerPack *p = PackOf(chunk);
    if (!p)
        return;
    const bool swap = p->EndianSwapped == 0;
    if (Native(p->Version, swap) != EventTriggerPack::kVersion)
        return;
    // The file's links are stale: a pack refused below must not look listed to its unloader.
    p->Node = eNode32{};
    const int count = Native(p->NumEventTriggers, swap);
    if (count < 0)
    {
        TriggerChunkError(chunk, OffsetIn(chunk, &p->NumEventTriggers), "negative trigger count");
        return;
    }
    vAABBTree *tree = nullptr;
    EventTrigger *triggers = nullptr;
    if (!CheckTree(chunk, swap, &tree) || !CheckTriggers(chunk, count, &triggers))
        return;
    if (swap)
    {
        SwapHeader(p);
        SwapTriggers(triggers, triggers ? count : 0);
    }
    if (tree)
    {
        tree->NodeArray = reinterpret_cast<vAABB *>(reinterpret_cast<unsigned char *>(tree) + kTreeHeaderSize);
        if (swap)
            tree->SwapEndian();
    }
    p->EventTree = tree;
    p->EventTriggerArray = triggers;
    p->EndianSwapped = 1;
    (p->NumEventTriggers > 0 && tree && triggers ? EventTriggerPackList : EmptyEventTriggerPackList).AddTail(&p->Node);
    AttachToSection(p);
}

void UnloadPack(bChunk *chunk)
{
    EventTriggerPack *p = PackOf(chunk);
    if (!p || p->EndianSwapped == 0 || p->Version != EventTriggerPack::kVersion || !p->Node.IsLinked())
        return;
    p->Node.Remove();
    VisibleSectionUserInfo *info = TheVisibleSectionManager.GetUserInfo(p->ScenerySectionNumber);
    // Only the record this pack holds is released: a pack that found none took no reference.
    if (info && info->pEventTriggerPack == p)
    {
        info->pEventTriggerPack = nullptr;
        TheVisibleSectionManager.UnallocateUserInfo(p->ScenerySectionNumber);
    }
}
} // namespace

EventTrigger *EventTriggerPack::GetTrigger(int index) const
{
    EventTrigger *triggers = EventTriggerArray;
    if (triggers == nullptr || index < 0 || index >= NumEventTriggers)
        return nullptr;
    return &triggers[index];
}

int LoaderEventManager(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_EVENT_MANAGER)
        return 0;
    LoadPack(chunk);
    return 1;
}

int UnloaderEventManager(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_EVENT_MANAGER)
        return 0;
    UnloadPack(chunk);
    return 1;
}

EventTriggerPack *GetEventTriggerPack(int section)
{
    VisibleSectionUserInfo *info = TheVisibleSectionManager.GetUserInfo(section);
    return info ? info->pEventTriggerPack : nullptr;
}
