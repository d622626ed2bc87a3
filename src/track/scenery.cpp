/*
 * Loads and unloads the four kinds of scenery chunk and answers lookups into what is loaded.
 * Tables are used in place: a load swaps their bytes, checks counts and indices, then publishes
 * pointers into the chunk through a linked list, a map or globals, so these must be withdrawn
 * before the chunk's memory goes. What is allocated here and kept is the models, made through
 * NewModel and given back through FreeModel. A nonzero ChunkMovementOffset marks a chunk that is
 * being moved: its data is already swapped, and section models are kept across the move.
 * Hierarchies have to be loaded before the sections that name them.
 */
#include "track/scenery.h"

#include "base/bmath.h"
#include "base/bprintf.h"
#include "base/chunk.h"
#include "data/resource_file.h"
#include "physics/scenery_model.h"
#include "render/models.h"
#include "track/scenery_group.h"
#include "track/scenery_lookup.h"
#include "track/visible_section.h"

#include <cstring>
#include <map>

// Head of a doubly linked list threaded through the headers, which lie in chunk data; the head's
// Prev is null.
ScenerySectionHeader *ScenerySectionHeaderList = nullptr;
void *LightTable = nullptr;
// Lies in the lighting chunk, indexed by context number from 0 to MaxSceneryLightContexts - 1; a
// slot with no context is null.
bPtr32<void> *SceneryLightContextTable = nullptr;
int MaxSceneryLightContexts = 0;

namespace
{
// The four loader objects share one pair of functions, which choose the work by chunk id.
bChunkLoader sLoaderSceneryOverrides(BCHUNK_SCENERY_OVERRIDE_INFOS, LoaderScenery, UnloaderScenery);
bChunkLoader sLoaderScenerySection(BCHUNK_SCENERY_SECTION, LoaderScenery, UnloaderScenery);
bChunkLoader sLoaderSceneryHeirarchies(BCHUNK_SCENERY_HEIRARCHIES, LoaderScenery, UnloaderScenery);
bChunkLoader sLoaderSceneryLighting(BCHUNK_SCENERY_LIGHTING, LoaderScenery, UnloaderScenery);

// Compared with SectionNumber / 100, so it matches sections 2600 to 2699.
constexpr int kSectionLetterZ = 26;
constexpr int kLightContextHeaderSize = 48;
constexpr int kLightContextRecordSize = 64;

// Hierarchies by name hash; an entry's owner is the chunk that entered it.
std::map<uint32_t, ModelHeirarchy *> &HeirarchyMap()
{
    // Built on the first call, so it is ready however early in start-up it is asked for.
    static std::map<uint32_t, ModelHeirarchy *> map;
    return map;
}

// The one failure path of the scenery chunks: which chunk, where in it and why.
void Refuse(uint32_t id, int offset, const char *reason)
{
    // The loaders still return 1 after a refusal: the chunk counts as handled, and what was
    // refused is simply not published.
    bReleasePrintf("Scenery: chunk 0x%08X refused at offset %d: %s\n", id, offset, reason);
    NoteChunkRefused();
}

int OffsetIn(bChunk *parent, const void *at)
{
    // The offset counts from the start of the parent's data, not the sub-chunk's, so a report can
    // be located in the whole chunk.
    return static_cast<int>(static_cast<const char *>(at) - parent->GetData());
}

// The sub-chunks of one section, found before any is used.
struct SectionParts
{
    // A null member means the section has no such sub-chunk.
    bChunk *header = nullptr, *infos = nullptr, *instances = nullptr, *tree = nullptr;
    bChunk *hookups = nullptr, *precullers = nullptr;
};

SectionParts FindSectionParts(bChunk *chunk)
{
    SectionParts parts;
    // Order among the sub-chunks does not matter; if an id comes twice, the later one is kept.
    for (bChunk *c = chunk->GetFirstChunk(); c < chunk->GetLastChunk(); c = c->GetNext())
        switch (c->GetID())
        {
        case BCHUNK_SCENERY_SECTION_HEADER: parts.header = c; break;
        case BCHUNK_SCENERY_INFOS: parts.infos = c; break;
        case BCHUNK_SCENERY_INSTANCES: parts.instances = c; break;
        case BCHUNK_SCENERY_TREE_NODES: parts.tree = c; break;
        case BCHUNK_SCENERY_OVERRIDE_HOOKUPS: parts.hookups = c; break;
        case BCHUNK_SCENERY_PRECULLER_INFOS: parts.precullers = c; break;
        default: break;
        }
    return parts;
}

// Load and unload both find the header this way, so they arrive at the same address for the same
// chunk. Null when the sub-chunk is absent or, counted from its 16-byte aligned start, too short
// for the structure.
ScenerySectionHeader *HeaderOf(bChunk *chunk)
{
    bChunk *header = FindSectionParts(chunk).header;
    if (header == nullptr || header->GetAlignedSize(16) < static_cast<int>(sizeof(ScenerySectionHeader)))
        return nullptr;
    return reinterpret_cast<ScenerySectionHeader *>(header->GetAlignedData(16));
}

// Compares addresses only and reads nothing from the header passed in, so it can be asked about
// one whose contents were refused.
bool IsListed(const ScenerySectionHeader *header)
{
    for (ScenerySectionHeader *h = ScenerySectionHeaderList; h != nullptr; h = h->Next)
        if (h == header)
            return true;
    return false;
}

// The header's table pointers and counts are left alone, since FillSectionTables writes them
// afterwards.
void SwapHeader(ScenerySectionHeader *h)
{
    for (int32_t *field : {&h->SectionNumber, &h->NumPolygonsInMemory, &h->NumPolygonsInWorld})
        bPlatEndianSwap(reinterpret_cast<int *>(field));
}

// The model and hierarchy pointers are not swapped: loading the section overwrites them.
void SwapInfo(SceneryInfo *info)
{
    for (uint32_t &hash : info->NameHash)
        bPlatEndianSwap(&hash);
    bPlatEndianSwap(&info->Radius);
    bPlatEndianSwap(&info->MeshChecksum);
    bPlatEndianSwap(&info->mHeirarchyNameHash);
}

void SwapInstance(SceneryInstance *s)
{
    for (int i = 0; i < 3; ++i)
    {
        bPlatEndianSwap(&s->BBoxMin[i]);
        bPlatEndianSwap(&s->BBoxMax[i]);
        bPlatEndianSwap(&s->Position[i]);
    }
    bPlatEndianSwap(&s->ExcludeFlags);
    for (int16_t *field : {&s->PrecullerInfoIndex, &s->LightingContextNumber, &s->SceneryInfoNumber})
        bPlatEndianSwap(reinterpret_cast<short *>(field));
    for (int16_t &r : s->Rotation)
        bPlatEndianSwap(reinterpret_cast<short *>(&r));
}

void SwapTreeNode(SceneryTreeNode *n)
{
    for (int i = 0; i < 3; ++i)
    {
        bPlatEndianSwap(&n->BBoxMin[i]);
        bPlatEndianSwap(&n->BBoxMax[i]);
    }
    bPlatEndianSwap(reinterpret_cast<short *>(&n->NumChildren));
    for (int16_t &code : n->ChildCodes)
        bPlatEndianSwap(reinterpret_cast<short *>(&code));
}

// Points the header's tables at the sub-chunks (swapping them on the first load) and checks every
// count and index against the bytes; false (reported) when something does not fit.
bool FillSectionTables(bChunk *chunk, const SectionParts &parts, ScenerySectionHeader *h, bool swap)
{
    // Each count is the number of whole records the sub-chunk has room for, so a partial record at
    // the end is left out. An absent sub-chunk gives a null table and a count of 0, which the
    // loops below pass over.
    h->pSceneryInfo = parts.infos ? reinterpret_cast<SceneryInfo *>(parts.infos->GetData()) : nullptr;
    h->NumSceneryInfo = parts.infos ? parts.infos->GetSize() / static_cast<int>(sizeof(SceneryInfo)) : 0;
    h->pSceneryInstance =
        parts.instances ? reinterpret_cast<SceneryInstance *>(parts.instances->GetAlignedData(16)) : nullptr;
    h->NumSceneryInstances =
        parts.instances ? parts.instances->GetAlignedSize(16) / static_cast<int>(sizeof(SceneryInstance)) : 0;
    h->SceneryTreeNodeTable = parts.tree ? reinterpret_cast<SceneryTreeNode *>(parts.tree->GetData()) : nullptr;
    h->NumSceneryTreeNodes = parts.tree ? parts.tree->GetSize() / static_cast<int>(sizeof(SceneryTreeNode)) : 0;
    h->PrecullerInfoTable =
        parts.precullers ? reinterpret_cast<tPrecullerInfo *>(parts.precullers->GetData()) : nullptr;
    h->NumPrecullerInfos =
        parts.precullers ? parts.precullers->GetSize() / static_cast<int>(sizeof(tPrecullerInfo)) : 0;
    if (h->NumSceneryInstances < 0)
        h->NumSceneryInstances = 0;
    // Has to precede the swap, which already reads and writes whole fields in place. The instances
    // are not in this list because their table starts at a 16-byte aligned address.
    for (bChunk *c : {parts.infos, parts.tree, parts.precullers})
        if (c != nullptr && !c->VerifyAlignment(4))
        {
            Refuse(c->GetID(), OffsetIn(chunk, c->GetData()), "table not 4-byte aligned");
            return false;
        }
    // The checks below compare native values, so the swap comes first. It must happen once for
    // given data: a second swap would turn the fields back.
    if (swap)
    {
        for (int i = 0; i < h->NumSceneryInfo; ++i)
            SwapInfo(&h->pSceneryInfo[i]);
        for (int i = 0; i < h->NumSceneryInstances; ++i)
            SwapInstance(&h->pSceneryInstance[i]);
        for (int i = 0; i < h->NumSceneryTreeNodes; ++i)
            SwapTreeNode(&h->SceneryTreeNodeTable[i]);
    }
    for (int i = 0; i < h->NumSceneryInstances; ++i)
    {
        const SceneryInstance &s = h->pSceneryInstance[i];
        // Later code, such as FindSceneryInstance, indexes the table with this number unchecked.
        // With 10 kinds, 0 to 9 pass and 10 is refused.
        if (s.SceneryInfoNumber < 0 || s.SceneryInfoNumber >= h->NumSceneryInfo)
        {
            Refuse(BCHUNK_SCENERY_INSTANCES, OffsetIn(chunk, &s.SceneryInfoNumber), "object kind past the table");
            return false;
        }
        // Only the upper end is tested, so a negative index passes. Without a preculler table the
        // count is 0 and an index of 0 or more is refused.
        if (s.PrecullerInfoIndex >= h->NumPrecullerInfos)
        {
            Refuse(BCHUNK_SCENERY_INSTANCES, OffsetIn(chunk, &s.PrecullerInfoIndex), "preculler bits past the table");
            return false;
        }
    }
    return true;
}

// A tree is walkable when every child code names a node or instance that exists and every node
// but the root has at most one parent (the root none), so a walk ends.
bool CheckTree(bChunk *chunk, ScenerySectionHeader *h)
{
    const int n = h->NumSceneryTreeNodes;
    // The count comes from the chunk's size, so it is never negative; 0 is an empty tree.
    if (n <= 0)
        return true;
    // One zeroed counter per node, counting how often the node has been named as a child.
    unsigned char *parents = new unsigned char[n]();
    bool ok = true;
    for (int i = 0; i < n && ok; ++i)
    {
        const SceneryTreeNode &node = h->SceneryTreeNodeTable[i];
        const char *reason = nullptr;
        // Comes before the children are read, since a larger count would run past ChildCodes.
        if (node.NumChildren < 0 || node.NumChildren > SCENERY_TREE_NODE_MAX_CHILDREN)
            reason = "child count outside 0 to 5";
        for (int c = 0; reason == nullptr && c < node.NumChildren; ++c)
        {
            // A code of 0 or more is an instance number, a negative one is a node number negated:
            // with 4 nodes, -3 names node 3 and -4 is refused. As 0 means instance 0, no code can
            // name node 0, which is why the root never has a parent.
            const int code = node.ChildCodes[c];
            if (code >= 0 && code >= h->NumSceneryInstances)
                reason = "instance past the table";
            else if (code < 0 && (-code >= n || parents[-code]++ != 0))
                reason = "node past the table or with two parents";
        }
        if (reason != nullptr)
        {
            Refuse(BCHUNK_SCENERY_TREE_NODES, OffsetIn(chunk, &node), reason);
            ok = false;
        }
    }
    delete[] parents;
    return ok;
}

void ApplyHookups(bChunk *hookups, ScenerySectionHeader *h)
{
    if (hookups == nullptr || !hookups->VerifyAlignment(2))
        return;
    // Each hookup is two shorts, 4 bytes: an index into the override table, then the instance
    // number expected there.
    short *pairs = reinterpret_cast<short *>(hookups->GetData());
    const int count = hookups->GetSize() / 4;
    for (int i = 0; i < count; ++i)
    {
        // LoadScenerySection sets ChunksLoaded only after this call, so the pairs are swapped on
        // the first load and left as they are on later ones.
        if (h->ChunksLoaded == 0)
        {
            bPlatEndianSwap(&pairs[2 * i]);
            bPlatEndianSwap(&pairs[2 * i + 1]);
        }
        SceneryOverrideInfo *info = GetSceneryOverrideInfo(pairs[2 * i]);
        // The override must agree on both instance and section before it is applied, so a pair
        // that points at some other record has no effect.
        if (info != nullptr && info->InstanceNumber == pairs[2 * i + 1] && info->SectionNumber == h->SectionNumber)
            info->AssignOverrides(h);
    }
}

bool IsReservedModelHash(uint32_t hash)
{
    return hash == kSceneryReservedModelHashes[0] || hash == kSceneryReservedModelHashes[1];
}

// Pairs with FreeModel: each model made here is owned by the scenery record or hierarchy node that
// stores it.
eModel *NewModel(uint32_t hash)
{
    eModel *model = new eModel;
    if (model != nullptr)
        model->Init(hash);
    return model;
}

void FreeModel(eModel *model)
{
    // Undoes Init before the memory is released.
    model->UnInit();
    delete model;
}

void BindModels(SceneryInfo *info)
{
    for (int j = 0; j < NUM_SCENERY_DETAIL_LEVELS; ++j)
    {
        info->pModel[j] = nullptr;
        const uint32_t hash = info->NameHash[j];
        if (hash == 0 || IsReservedModelHash(hash))
            continue;
        // Detail levels with the same hash share one model. If levels 0 and 1 both carry hash A,
        // level 1 takes level 0's pointer and only one model is made.
        for (int k = 0; k < j && info->pModel[j] == nullptr; ++k)
            if (info->NameHash[k] == hash)
                info->pModel[j] = info->pModel[k].Get();
        if (info->pModel[j] == nullptr)
            info->pModel[j] = NewModel(hash);
    }
    // Waits until each level has had its own try, so medium stands in only where low or high got
    // no model. If medium has none either, the slot stays null.
    if (info->pModel[SCENERY_DETAIL_LOW] == nullptr)
        info->pModel[SCENERY_DETAIL_LOW] = info->pModel[SCENERY_DETAIL_MEDIUM].Get();
    if (info->pModel[SCENERY_DETAIL_HIGH] == nullptr)
        info->pModel[SCENERY_DETAIL_HIGH] = info->pModel[SCENERY_DETAIL_MEDIUM].Get();
}

void FreeModels(SceneryInfo *info)
{
    for (int j = 0; j < NUM_SCENERY_DETAIL_LEVELS; ++j)
    {
        eModel *model = info->pModel[j];
        if (model == nullptr)
            continue;
        // Because BindModels shares models between slots, all slots holding this one are cleared
        // before it is freed; otherwise a later pass would free it again. Searching from j is
        // enough, as the earlier slots are already null.
        for (int k = j; k < NUM_SCENERY_DETAIL_LEVELS; ++k)
            if (info->pModel[k].Get() == model)
                info->pModel[k] = nullptr;
        FreeModel(model);
    }
}

void LinkHeader(ScenerySectionHeader *h)
{
    h->Next = nullptr;
    h->Prev = nullptr;
    if (ScenerySectionHeaderList == nullptr)
    {
        ScenerySectionHeaderList = h;
        return;
    }
    // Sections 2600 to 2699 go to the front, the newest first, and the others to the tail. The
    // Find functions walk from the head, so a front section's match is found before the rest.
    if (h->SectionNumber / 100 == kSectionLetterZ)
    {
        h->Next = ScenerySectionHeaderList;
        ScenerySectionHeaderList->Prev = h;
        ScenerySectionHeaderList = h;
        return;
    }
    ScenerySectionHeader *last = ScenerySectionHeaderList;
    while (last->Next != nullptr)
        last = last->Next;
    last->Next = h;
    h->Prev = last;
}

// Call it only for a listed header. One that is not listed has no Prev, so it would be taken for
// the head and the list would lose its entries.
void UnlinkHeader(ScenerySectionHeader *h)
{
    if (h->Prev != nullptr)
        h->Prev->Next = h->Next.Get();
    else
        ScenerySectionHeaderList = h->Next;
    if (h->Next != nullptr)
        h->Next->Prev = h->Prev.Get();
    h->Next = nullptr;
    h->Prev = nullptr;
}

int LoadScenerySection(bChunk *chunk)
{
    SectionParts parts = FindSectionParts(chunk);
    ScenerySectionHeader *h = HeaderOf(chunk);
    if (h == nullptr)
    {
        Refuse(chunk->GetID(), 0, "no section header");
        return 1;
    }
    if (IsListed(h))
        return 1; // loaded twice: listing it again would loop the list
    // ChunksLoaded is kept in the chunk's own data, so it still tells after a reload or a move
    // that the bytes are in native order.
    const bool swap = h->ChunksLoaded == 0 && ChunkMovementOffset == 0;
    if (swap)
        SwapHeader(h);
    if (!FillSectionTables(chunk, parts, h, swap) || !CheckTree(chunk, h))
    {
        // Emptying the counts leaves nothing to walk for anyone who still reaches this header
        // through the chunk.
        h->pSceneryInfo = nullptr;
        h->NumSceneryInfo = h->NumSceneryInstances = h->NumSceneryTreeNodes = h->NumPrecullerInfos = 0;
        return 1;
    }
    // Nothing outside the chunk points at the section until its tables and tree have passed.
    LinkHeader(h);
    // Lets GetScenerySectionHeader find the section by number. If no record is given, the section
    // is still listed and the list searches still see it.
    if (VisibleSectionUserInfo *user = TheVisibleSectionManager.AllocateUserInfo(h->SectionNumber))
        user->pScenerySectionHeader = h;
    for (int i = 0; i < h->NumSceneryInfo; ++i)
    {
        SceneryInfo *info = &h->pSceneryInfo[i];
        // Looked up at this moment only, so the hierarchy has to be in the map by now; an unknown
        // name leaves null. It is repeated after a move, as the hierarchy may have a new address.
        info->mHeirarchy = info->mHeirarchyNameHash != 0
                               ? const_cast<ModelHeirarchy *>(FindSceneryHeirarchyByName(info->mHeirarchyNameHash))
                               : nullptr;
    }
    ApplyHookups(parts.hookups, h);
    // After a move the models still point at the same solids: only the links are new.
    if (ChunkMovementOffset == 0)
        for (int i = 0; i < h->NumSceneryInfo; ++i)
            BindModels(&h->pSceneryInfo[i]);
    // Set last because ApplyHookups reads it to decide whether to swap.
    h->ChunksLoaded = 1;
    return 1;
}

int UnloadScenerySection(bChunk *chunk)
{
    ScenerySectionHeader *h = HeaderOf(chunk);
    if (h == nullptr || !IsListed(h))
        return 1; // a refused section was never listed
    // Only the record this header holds is released: a section without one took none at load.
    VisibleSectionUserInfo *user = TheVisibleSectionManager.GetUserInfo(h->SectionNumber);
    if (user != nullptr && user->pScenerySectionHeader == h)
    {
        user->pScenerySectionHeader = nullptr;
        TheVisibleSectionManager.UnallocateUserInfo(h->SectionNumber);
    }
    // Done for a move as well: the neighbours hold this header's old address, and the load that
    // follows links the new one.
    UnlinkHeader(h);
    // Mirrors the load, which binds models only when the chunk is not being moved.
    if (ChunkMovementOffset == 0)
        for (int i = 0; i < h->NumSceneryInfo; ++i)
            FreeModels(&h->pSceneryInfo[i]);
    return 1;
}

int LoadOverrideInfos(bChunk *chunk)
{
    if (!chunk->VerifyAlignment(2))
    {
        Refuse(chunk->GetID(), 0, "table not 2-byte aligned");
        return 1;
    }
    SceneryOverrideInfo *table = reinterpret_cast<SceneryOverrideInfo *>(chunk->GetData());
    const int count = chunk->GetSize() / static_cast<int>(sizeof(SceneryOverrideInfo));
    // Indices and the count itself are stored as shorts, which end at 32767; 32768 entries would
    // be stored as -32768.
    if (count > 0x7FFF)
    {
        Refuse(chunk->GetID(), 0, "more entries than the first-index table counts");
        return 1;
    }
    if (ChunkMovementOffset == 0)
        for (int i = 0; i < count; ++i)
        {
            bPlatEndianSwap(reinterpret_cast<short *>(&table[i].SectionNumber));
            bPlatEndianSwap(reinterpret_cast<short *>(&table[i].InstanceNumber));
            bPlatEndianSwap(&table[i].ExcludeFlags);
        }
    SceneryOverrideInfoTable = table;
    NumSceneryOverrideInfos = count;
    // Slot b gets the first entry whose section number has a low byte of b or more. With low bytes
    // 1, 1, 3 the slots from 0 are 0, 0, 2, 2, 3, so the entries for b run from slot b up to slot
    // b + 1. The position never steps back, so the table has to be sorted by that low byte.
    int at = 0;
    for (int b = 0; b < SCENERY_OVERRIDE_HASH_TABLE_SIZE - 1; ++b)
    {
        while (at < count && (table[at].SectionNumber & 0xFF) < b)
            ++at;
        SceneryOverrideHashTable[b] = static_cast<short>(at);
    }
    // Holds the end of the table, so the last low byte also has a slot after it to mark where its
    // entries stop.
    SceneryOverrideHashTable[SCENERY_OVERRIDE_HASH_TABLE_SIZE - 1] = static_cast<short>(count);
    return 1;
}

int UnloadOverrideInfos(bChunk *chunk)
{
    // If another chunk's table has taken over since, it is left in place.
    if (SceneryOverrideInfoTable == reinterpret_cast<SceneryOverrideInfo *>(chunk->GetData()))
    {
        SceneryOverrideInfoTable = nullptr;
        NumSceneryOverrideInfos = 0;
        memset(SceneryOverrideHashTable, 0, sizeof(SceneryOverrideHashTable));
    }
    return 1;
}

// Each sub-chunk holds one hierarchy: its header, then its nodes.
ModelHeirarchy *HeirarchyOf(bChunk *chunk, bChunk *c, bool report)
{
    const int size = c->GetSize();
    ModelHeirarchy *heirarchy = reinterpret_cast<ModelHeirarchy *>(c->GetData());
    const char *reason = nullptr;
    // The order matters: the node count is read only once the alignment and the header's size are
    // known to be good.
    if (!c->VerifyAlignment(4))
        reason = "hierarchy not 4-byte aligned";
    else if (size < static_cast<int>(sizeof(ModelHeirarchy)))
        reason = "no room for the hierarchy header";
    else if (static_cast<int>(sizeof(ModelHeirarchy) + heirarchy->mNumNodes * sizeof(ModelHeirarchy::Node)) > size)
        reason = "more nodes than the chunk holds";
    // Unloading passes false, so a hierarchy refused at load is skipped without being reported
    // again.
    if (reason != nullptr && report)
        Refuse(c->GetID(), OffsetIn(chunk, c->GetData()), reason);
    return reason == nullptr ? heirarchy : nullptr;
}

ModelHeirarchy::Node *NodesOf(ModelHeirarchy *heirarchy)
{
    // The nodes start directly behind the header; adding 1 steps over one whole ModelHeirarchy.
    return reinterpret_cast<ModelHeirarchy::Node *>(heirarchy + 1);
}

int LoadHeirarchies(bChunk *chunk)
{
    for (bChunk *c = chunk->GetFirstChunk(); c < chunk->GetLastChunk(); c = c->GetNext())
    {
        if (c->GetID() == 0)
            continue;
        ModelHeirarchy *heirarchy = HeirarchyOf(chunk, c, true);
        if (heirarchy == nullptr)
            continue;
        ModelHeirarchy::Node *nodes = NodesOf(heirarchy);
        // The name hash has to be in native order before it is used as the map key below.
        if (ChunkMovementOffset == 0)
        {
            bPlatEndianSwap(&heirarchy->mNameHash);
            for (int i = 0; i < heirarchy->mNumNodes; ++i)
            {
                bPlatEndianSwap(&nodes[i].mNodeName);
                bPlatEndianSwap(&nodes[i].mModelHash);
            }
        }
        if (!HeirarchyMap().emplace(heirarchy->mNameHash, heirarchy).second)
            continue; // the first of a name wins; this one binds nothing
        // Runs after a move too, since UnloadHeirarchies frees the node models on any unload. A
        // hash of 0 gives a node without a model.
        for (int i = 0; i < heirarchy->mNumNodes; ++i)
            nodes[i].mModel = nodes[i].mModelHash != 0 ? NewModel(nodes[i].mModelHash) : nullptr;
    }
    return 1;
}

int UnloadHeirarchies(bChunk *chunk)
{
    for (bChunk *c = chunk->GetFirstChunk(); c < chunk->GetLastChunk(); c = c->GetNext())
    {
        ModelHeirarchy *heirarchy = c->GetID() != 0 ? HeirarchyOf(chunk, c, false) : nullptr;
        if (heirarchy == nullptr)
            continue;
        auto found = HeirarchyMap().find(heirarchy->mNameHash);
        // A hierarchy that lost to an earlier one of the same name owns no entry and no models, so
        // it must not remove the winner's.
        if (found == HeirarchyMap().end() || found->second != heirarchy)
            continue;
        HeirarchyMap().erase(found);
        ModelHeirarchy::Node *nodes = NodesOf(heirarchy);
        for (int i = 0; i < heirarchy->mNumNodes; ++i)
            if (eModel *model = static_cast<eModel *>(nodes[i].mModel.Get()))
            {
                FreeModel(model);
                nodes[i].mModel = nullptr;
            }
    }
    return 1;
}

// 48 bytes, then NumLights records of four bVector4.
struct SceneryLightContext
{
    int32_t Header;
    char Unknown[34];
    int16_t ContextNumber;
    // Whatever the chunk holds here is overwritten at load with the address of the records behind
    // the header.
    bPtr32<bVector4> pLights;
    int32_t NumLights;
};
static_assert(sizeof(SceneryLightContext) == kLightContextHeaderSize, "scenery light contexts have a 48-byte header");

void LoadLightContext(bChunk *chunk, bChunk *c)
{
    const int size = c->GetAlignedSize(16);
    SceneryLightContext *context = reinterpret_cast<SceneryLightContext *>(c->GetAlignedData(16));
    if (size < kLightContextHeaderSize)
    {
        Refuse(c->GetID(), OffsetIn(chunk, c->GetData()), "no room for the light context");
        return;
    }
    const bool swap = ChunkMovementOffset == 0;
    if (swap)
    {
        bPlatEndianSwap(&context->Header);
        bPlatEndianSwap(reinterpret_cast<short *>(&context->ContextNumber));
        bPlatEndianSwap(&context->NumLights);
    }
    const int n = context->NumLights;
    // Dividing the room left, rather than multiplying n, cannot overflow. A 176-byte chunk has
    // (176 - 48) / 64 = 2 lights at most.
    if (n < 0 || n > (size - kLightContextHeaderSize) / kLightContextRecordSize)
    {
        Refuse(c->GetID(), OffsetIn(chunk, &context->NumLights), "more lights than the chunk holds");
        return;
    }
    // Until a context table has been found the maximum is 0 and every number is refused, so
    // LoadLighting has to set the table up first.
    if (context->ContextNumber < 0 || context->ContextNumber >= MaxSceneryLightContexts)
    {
        Refuse(c->GetID(), OffsetIn(chunk, &context->ContextNumber), "context number past the table");
        return;
    }
    // The header is 48 bytes, a multiple of 16, so the lights keep the 16-byte alignment of the
    // context.
    bVector4 *lights = reinterpret_cast<bVector4 *>(context + 1);
    // Four vectors per light: 2 lights are 8 swaps.
    if (swap)
        for (int i = 0; i < 4 * n; ++i)
            bPlatEndianSwap(&lights[i]);
    // Set again after a move, when the records have a new address.
    context->pLights = lights;
    SceneryLightContextTable[context->ContextNumber] = context;
}

int LoadLighting(bChunk *chunk)
{
    for (bChunk *c = chunk->GetFirstChunk(); c < chunk->GetLastChunk(); c = c->GetNext())
        if (c->GetID() == BCHUNK_SCENERY_LIGHT_TABLE)
            LightTable = c->GetData();
        else if (c->GetID() == BCHUNK_SCENERY_LIGHT_CONTEXT_TABLE && c->VerifyAlignment(4))
        {
            SceneryLightContextTable = reinterpret_cast<bPtr32<void> *>(c->GetData());
            MaxSceneryLightContexts = c->GetSize() / 4;
            // Clears the slots so that a number no context claims reads as null rather than as
            // bytes from the chunk.
            for (int i = 0; i < MaxSceneryLightContexts; ++i)
                SceneryLightContextTable[i] = nullptr;
        }
    // The contexts fill the table, wherever their chunks lie among the others.
    for (bChunk *c = chunk->GetFirstChunk(); c < chunk->GetLastChunk(); c = c->GetNext())
        if (c->GetID() == BCHUNK_SCENERY_LIGHT_CONTEXT)
            LoadLightContext(chunk, c);
    return 1;
}

int UnloadLighting(bChunk *)
{
    // The tables are the chunk's own memory, so dropping the pointers is all there is to release.
    LightTable = nullptr;
    SceneryLightContextTable = nullptr;
    MaxSceneryLightContexts = 0;
    return 1;
}
} // namespace

// Returns 1 for the four scenery ids, even if the contents were refused, and 0 for an id it does
// not handle.
int LoaderScenery(bChunk *chunk)
{
    switch (chunk->GetID())
    {
    case BCHUNK_SCENERY_OVERRIDE_INFOS: return LoadOverrideInfos(chunk);
    case BCHUNK_SCENERY_SECTION: return LoadScenerySection(chunk);
    case BCHUNK_SCENERY_HEIRARCHIES: return LoadHeirarchies(chunk);
    case BCHUNK_SCENERY_LIGHTING: return LoadLighting(chunk);
    default: return 0;
    }
}

// Takes the same ids as LoaderScenery, so each kind that can be loaded has its matching release.
int UnloaderScenery(bChunk *chunk)
{
    switch (chunk->GetID())
    {
    case BCHUNK_SCENERY_OVERRIDE_INFOS: return UnloadOverrideInfos(chunk);
    case BCHUNK_SCENERY_SECTION: return UnloadScenerySection(chunk);
    case BCHUNK_SCENERY_HEIRARCHIES: return UnloadHeirarchies(chunk);
    case BCHUNK_SCENERY_LIGHTING: return UnloadLighting(chunk);
    default: return 0;
    }
}

// Goes through the section's user record instead of walking the list; null if there is no record
// or no scenery is loaded for it.
ScenerySectionHeader *GetScenerySectionHeader(int section)
{
    VisibleSectionUserInfo *user = TheVisibleSectionManager.GetUserInfo(section);
    return user != nullptr ? user->pScenerySectionHeader : nullptr;
}

// The result points into the chunk that holds the hierarchy and is good only until that chunk
// unloads.
const ModelHeirarchy *FindSceneryHeirarchyByName(uint32_t nameHash)
{
    auto found = HeirarchyMap().find(nameHash);
    return found != HeirarchyMap().end() ? found->second : nullptr;
}

// Matches on the high-detail hash alone and returns the first hit in list order. The pointer lies
// in the section's chunk and ends with it.
SceneryInfo *FindSceneryInfo(unsigned int modelHash)
{
    for (ScenerySectionHeader *h = ScenerySectionHeaderList; h != nullptr; h = h->Next)
        for (int i = 0; i < h->NumSceneryInfo; ++i)
            if (h->pSceneryInfo[i].NameHash[SCENERY_DETAIL_HIGH] == modelHash)
                return &h->pSceneryInfo[i];
    return nullptr;
}

SceneryInstance *FindSceneryInstance(unsigned int modelHash)
{
    for (ScenerySectionHeader *h = ScenerySectionHeaderList; h != nullptr; h = h->Next)
        for (int i = 0; i < h->NumSceneryInstances; ++i)
            if (h->pSceneryInfo[h->pSceneryInstance[i].SceneryInfoNumber].NameHash[SCENERY_DETAIL_HIGH] == modelHash)
                return &h->pSceneryInstance[i];
    return nullptr;
}
