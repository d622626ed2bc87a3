/*
 * Turns collision pack chunks into checked packs and owns the boxes created at run time.
 * LoadCollisionPack finds the header, then WCollisionPack::Init checks sizes, deserializes the
 * tree, ties instances to their articles and marks the header resolved. The pack's lists point
 * into the chunk's memory, so that memory must outlive the pack. Instance and Object find records
 * by id. Unloading and shutting down also clear the colliders' caches, which may refer to the same
 * records.
 */
#include "world/wcollision_assets.h"

#include "base/bmath.h"
#include "base/bprintf.h"
#include "base/chunk.h"
#include "base/fastmem.h"
#include "base/udata.h"
#include "data/resource_file.h"
#include "sim/sim_surface.h"
#include "track/track_obb.h"
#include "world/wcollider.h"
#include "world/wgrid.h"
#include "world/wtrigger_manager.h"

#include <cmath>
#include <cstring>
#include <set>

WCollisionAssets *WCollisionAssets::sWCollisionAssets = nullptr;
WCollisionPack **WCollisionAssets::mCollisionPackList = nullptr;
const void *WCollisionAssets::sOriginalTriggerData = nullptr;
const void *WCollisionAssets::sSavedTriggerData = nullptr;

namespace
{
const uint32_t kArtiTag = 0x41727469u;      // 'Arti'
const uint32_t kInstancesTag = 0x63690000u; // 'ci' 0
const uint32_t kObjectsTag = 0x636F0000u;   // 'co' 0
const uint32_t kArticleTag = 0x63610000u;   // 'ca' + index
const uint32_t kNoArticleIndexTag = 0x63612020u;
const unsigned int kMaxPackRecords = 0x10000; // an id's index has 16 bits

// Pack headers whose trees were resolved here; a header that claims a resolution made nowhere
// else is refused, since its pointers were never checked.
std::set<const bChunkBrisqHeader *> gResolvedPacks;

bool RefusePack(const bChunkBrisqHeader *header, const char *what, unsigned int offset, const char *reason)
{
    bReleasePrintf("WCollisionAssets: collision pack 0x3B801 at 0x%x refused: %s at byte %u of %s\n",
                   static_cast<unsigned int>(reinterpret_cast<uintptr_t>(header)), reason, offset, what);
    NoteChunkRefused();
    return false;
}

// The pack header at the chunk's first 16-byte boundary and the bytes after it, or null.
bChunkBrisqHeader *PackHeader(bChunk *chunk, unsigned int &available)
{
    // A negative size becomes -1 before any alignment arithmetic, and the comparison below is made
    // in signed int, so it is refused instead of turning into a huge unsigned size.
    int size = chunk->GetSize() >= 0 ? chunk->GetAlignedSize(16) : -1;
    if (size < static_cast<int>(sizeof(bChunkBrisqHeader)))
    {
        bReleasePrintf("WCollisionAssets: chunk 0x%x of %d bytes holds no collision pack\n", chunk->GetID(),
                       chunk->GetSize());
        return nullptr;
    }
    available = static_cast<unsigned int>(size) - sizeof(bChunkBrisqHeader);
    return reinterpret_cast<bChunkBrisqHeader *>(chunk->GetAlignedData(16));
}

// The section of a header, read in the processor's order.
int SectionOf(const bChunkBrisqHeader *header)
{
    bChunkBrisqHeader copy = *header;
    if (!copy.IsResolved())
        copy.PlatformEndianSwap();
    return copy.mSectionNumber;
}

const UData *FindItem(const UGroup *group, uint32_t tag)
{
    if (group == nullptr)
        return nullptr;
    const UData *item = group->DataLocateTag(tag);
    return item != nullptr && item != group->DataEnd() ? item : nullptr;
}

uint32_t ArticleTag(const WCollisionInstance &inst)
{
    // Index 5 gives the tag 0x63610005. An index of 0xFFFF stands for none, and one fixed tag is
    // looked up instead.
    return inst.fRenderInstanceInd == 0xFFFF ? kNoArticleIndexTag : kArticleTag + inst.fRenderInstanceInd;
}

// A record array item: its payload when it holds count records of size bytes, else false.
template <typename T>
bool RecordItem(const bChunkBrisqHeader *header, const UData *item, const char *name, T *&list, unsigned int &count)
{
    // A missing item counts as an empty list and succeeds, so a pack may come without instances or
    // without objects. Otherwise list and count are set only after all the checks pass.
    list = nullptr;
    count = 0;
    if (item == nullptr)
        return true;
    if (item->GetCount() > kMaxPackRecords)
        return RefusePack(header, name, 8, "more records than an id can name");
    if (static_cast<unsigned long long>(item->GetCount()) * sizeof(T) > item->GetSize())
        return RefusePack(header, name, item->GetSize(), "records past the item");
    if ((reinterpret_cast<uintptr_t>(item->GetDataConst()) & 3) != 0)
        return RefusePack(header, name, 12, "misaligned records");
    list = static_cast<T *>(const_cast<void *>(item->GetDataConst()));
    count = item->GetCount();
    return true;
}
} // namespace

// Articles --------------------------------------------------------------------------------------------

void WCollisionArticle::Resolve()
{
    // Instances can share an article, and the loop below replaces hashes with collection pointers
    // in the same words. A second pass would look those pointers up as hashes.
    if (fResolvedFlag != 0)
        return;
    bPtr32<const Attrib::Collection> *table = Surfaces();
    for (unsigned int i = 0; i < fNumSurfaces; ++i)
        table[i] = SimSurface::Lookup(UCrc32(table[i].Raw()));
    fResolvedFlag = 1;
}

// The tests build on each other: the areas are known to fit before the counts are compared with
// them, and the sphere array before a sphere is read, so Check itself stays inside size bytes. For
// the count and size tests, offset is the header field at fault: 0 is fNumStrips, 2 fStripsSize, 4
// fNumEdges and 9 fNumSurfaces.
bool WCollisionArticle::Check(const void *data, unsigned int size, const char **reason, unsigned int *offset)
{
    auto fail = [&](const char *why, unsigned int at)
    {
        *reason = why;
        *offset = at;
        return false;
    };
    if (size < sizeof(WCollisionArticle) || (reinterpret_cast<uintptr_t>(data) & 3) != 0)
        return fail("article header past its item", 0);
    const WCollisionArticle *a = static_cast<const WCollisionArticle *>(data);
    unsigned int area = size - sizeof(WCollisionArticle);
    if (static_cast<unsigned int>(a->fStripsSize) + a->fEdgesSize + a->fSurfacesSize > area)
        return fail("areas past the item", 2);
    // Barriers and the surface table each start where the area before them ends, so both sizes
    // must be multiples of 4 to keep their floats and words aligned.
    if (a->fStripsSize % 4 != 0 || a->fEdgesSize % 4 != 0)
        return fail("misaligned area", 2);
    if (16u * a->fNumStrips > a->fStripsSize)
        return fail("strip spheres past the strip area", 0);
    if (32u * a->fNumEdges > a->fEdgesSize)
        return fail("barriers past the barrier area", 4);
    if (4u * a->fNumSurfaces > a->fSurfacesSize)
        return fail("surface table past its area", 9);
    for (unsigned int i = 0; i < a->fNumStrips; ++i)
    {
        const WCollisionStripSphere *sphere = a->GetStripSphere(i);
        // The 16-byte header, i spheres of 16 bytes, then fOffset at byte 14 of its sphere: for i
        // = 2 this is 62.
        unsigned int at = 16 + 16 * i + 14;
        // Vertices 0 and 1 carry the count and the flags even for a strip without triangles.
        if (sphere->fOffset % 2 != 0 || sphere->fOffset + 16u > a->fStripsSize)
            return fail("strip past the strip area", at);
        unsigned int n = a->GetStrip(*sphere)->NumVerts();
        // A strip at offset 64 with 5 vertices needs 64 + 8 * 5 = 104 bytes of strip area.
        if (sphere->fOffset + 8u * n > a->fStripsSize)
            return fail("strip vertices past the strip area", 16 + sphere->fOffset);
    }
    return true;
}

// Packs -----------------------------------------------------------------------------------------------

void *WCollisionPack::operator new(std::size_t size)
{
    return gFastMem.Alloc(static_cast<unsigned>(size), "WCollisionPack");
}

void WCollisionPack::operator delete(void *pack, std::size_t size)
{
    gFastMem.Free(pack, static_cast<unsigned>(size), "WCollisionPack");
}

WCollisionPack::WCollisionPack(bChunkBrisqHeader *header)
    : mSectionNumber(0), mInstanceNum(0), mInstanceList(nullptr), mObjectNum(0), mObjectList(nullptr),
      mBrisqChunkHeader(header)
{
}

void WCollisionPack::DeInit()
{
    mSectionNumber = 0;
    mInstanceNum = 0;
    mInstanceList = nullptr;
    mObjectNum = 0;
    mObjectList = nullptr;
    mBrisqChunkHeader = nullptr;
}

// Handles three cases. A pack fresh from disc is deserialized and its articles reset; one already
// resolved at this address keeps its tree as it is; one resolved elsewhere and since moved is
// deserialized with the distance it moved. After a failure the pack is not usable and must be
// discarded, as LoadCollisionPack does.
bool WCollisionPack::Init(bChunkBrisqHeader *header, unsigned int available)
{
    DeInit();
    mBrisqChunkHeader = header;
    bChunkBrisqHeader words = *header;
    bool resolved = words.IsResolved();
    if (!resolved)
        words.PlatformEndianSwap();
    if (words.mBrisqSize < static_cast<int>(sizeof(UGroup)) || static_cast<unsigned int>(words.mBrisqSize) > available)
        return RefusePack(header, "the header", 0, "tree size outside the chunk");
    unsigned int size = static_cast<unsigned int>(words.mBrisqSize);
    void *tree = header + 1;
    bChunkBrisqHeader *last = words.GetLastAddress();
    const UGroup *root = static_cast<const UGroup *>(tree);
    if (resolved && gResolvedPacks.count(last) == 0)
        return RefusePack(header, "the header", 8, "marked resolved but never loaded");
    if (!resolved || last != header)
    {
        // The distance moved, in 32 bits. From 0x1000 to 0x1800 it is 0x800; from 0x1800 back to
        // 0x1000 it is 0xFFFFF800, which wraps to the right address when added. An unresolved pack
        // has no earlier address to count from, hence 0.
        unsigned int delta =
            resolved
                ? static_cast<unsigned int>(reinterpret_cast<uintptr_t>(header) - reinterpret_cast<uintptr_t>(last))
                : 0;
        root = UGroup::Deserialize(tree, size, true, delta);
        if (root == nullptr)
            return RefusePack(header, "the tree", 0, "damaged tree");
    }
    const UGroup *arti = root->GroupLocateTag(kArtiTag);
    if (arti == root->GroupEnd())
        arti = nullptr;
    // Must come before Resolve: WCollisionArticle::Resolve skips an article whose flag is set, so
    // a flag stored in the file would leave hashes where pointers are expected. A moved pack keeps
    // its flags, because its tables already hold collections.
    if (!resolved && !ResetArticles(arti))
        return false;
    if (!Resolve(arti, 0))
        return false;
    // Words in the processor's order from now on.
    header->mBrisqSize = words.mBrisqSize;
    header->mSectionNumber = words.mSectionNumber;
    header->mFlags = words.mFlags;
    mSectionNumber = words.mSectionNumber;
    // Erased before the insert below: for a pack that has not moved, last equals header, and the
    // opposite order would drop the entry just made.
    if (resolved)
        gResolvedPacks.erase(last);
    header->SetLastAddress(header);
    header->SetResolved();
    gResolvedPacks.insert(header);
    return true;
}

bool WCollisionPack::ResetArticles(const UGroup *arti)
{
    if (arti == nullptr)
        return true;
    // Straight from disc: every surface table still holds names, whatever its flag says (any item
    // an instance may name as its article).
    for (const UData *item = arti->DataBegin(); item < arti->DataEnd(); ++item)
    {
        // kNoArticleIndexTag also has 0x6361 in its upper half, so the article used for instances
        // without an index is reset too. Items that are too small or misaligned are passed over
        // here; Check refuses them if an instance names them.
        if ((item->GetTag() & 0xFFFF0000u) != kArticleTag || item->GetSize() < sizeof(WCollisionArticle) ||
            (reinterpret_cast<uintptr_t>(item->GetDataConst()) & 3) != 0)
            continue;
        static_cast<WCollisionArticle *>(const_cast<UData *>(item)->GetDataMutable())->fResolvedFlag = 0;
    }
    return true;
}

bool WCollisionPack::Resolve(const UGroup *arti, unsigned int delta)
{
    WCollisionInstance *instances;
    WCollisionObject *objects;
    unsigned int numInstances, numObjects;
    if (!RecordItem(mBrisqChunkHeader, FindItem(arti, kInstancesTag), "'ci'", instances, numInstances) ||
        !RecordItem(mBrisqChunkHeader, FindItem(arti, kObjectsTag), "'co'", objects, numObjects))
        return false;
    if (delta != 0)
    {
        for (unsigned int i = 0; i < numInstances; ++i)
            if (instances[i].fCollisionArticle != nullptr)
                instances[i].fCollisionArticle.SetRaw(instances[i].fCollisionArticle.Raw() + delta);
    }
    else
    {
        // Every article is checked before any instance names it.
        for (unsigned int i = 0; i < numInstances; ++i)
        {
            const UData *item = FindItem(arti, ArticleTag(instances[i]));
            const char *reason = nullptr;
            unsigned int offset = 0;
            if (item != nullptr && !WCollisionArticle::Check(item->GetDataConst(), item->GetSize(), &reason, &offset))
                return RefusePack(mBrisqChunkHeader, "an article", offset, reason);
        }
        // Writing starts here: Resolve stores through each article's surface table, whose place
        // follows from the sizes the first pass checked. An instance whose article item is missing
        // gets a null pointer and the pack is still accepted.
        for (unsigned int i = 0; i < numInstances; ++i)
        {
            const UData *item = FindItem(arti, ArticleTag(instances[i]));
            WCollisionArticle *article =
                item != nullptr ? static_cast<WCollisionArticle *>(const_cast<UData *>(item)->GetDataMutable())
                                : nullptr;
            instances[i].fCollisionArticle = article;
            if (article != nullptr)
                article->Resolve();
        }
    }
    mInstanceList = instances;
    mInstanceNum = numInstances;
    mObjectList = objects;
    mObjectNum = numObjects;
    return true;
}

// Instances and objects ---------------------------------------------------------------------------------

void WCollisionInstance::MakeMatrix(UMath::Matrix4 &m, bool withPosition) const
{
    // Only rows 0 and 2 are stored. Row 1 is the y axis for an upright instance, otherwise row 2
    // cross row 0: (0, 0, 1) and (1, 0, 0) give (0, 1, 0). Row 3, when asked for, is the
    // translation of the inverse matrix and not the instance's place in the world; CalcPosition
    // derives that.
    const UMath::Vector4 &r0 = fInvMatRow0Width;
    const UMath::Vector4 &r2 = fInvMatRow2Length;
    m.v0 = {r0.x, r0.y, r0.z, 0.0f};
    if (IsUpright())
        m.v1 = {0.0f, 1.0f, 0.0f, 0.0f};
    else
        m.v1 = {r2.y * r0.z - r2.z * r0.y, r2.z * r0.x - r2.x * r0.z, r2.x * r0.y - r2.y * r0.x, 0.0f};
    m.v2 = {r2.x, r2.y, r2.z, 0.0f};
    if (withPosition)
        m.v3 = {fInvPosRadius.x, fInvPosRadius.y, fInvPosRadius.z, 1.0f};
    else
        m.v3 = {0.0f, 0.0f, 0.0f, 1.0f};
}

void WCollisionInstance::CalcPosition(UMath::Vector3 &out) const
{
    UMath::Matrix4 m;
    MakeMatrix(m, false);
    const UMath::Vector4 &t = fInvPosRadius;
    // With orthonormal rows, the world position is minus the inverse translation dotted with each
    // row. An unrotated instance with the translation (-5, 0, 3) stands at (5, 0, -3).
    out.x = -(t.x * m.v0.x + t.y * m.v0.y + t.z * m.v0.z);
    out.y = -(t.x * m.v1.x + t.y * m.v1.y + t.z * m.v1.z);
    out.z = -(t.x * m.v2.x + t.y * m.v2.y + t.z * m.v2.z);
}

float WCollisionInstance::CalcSphericalRadius() const
{
    float r = Radius();
    r = HalfLength() > r ? HalfLength() : r;
    r = fHeight > r ? fHeight : r;
    return HalfWidth() > r ? HalfWidth() : r;
}

void WCollisionObject::MakeMatrix(UMath::Matrix4 &m, bool withPosition) const
{
    // Row 3 of the copy is replaced on both paths. CreateObject leaves the box's centre there,
    // while callers of this method get the base centre.
    m = fMat;
    if (withPosition)
        m.v3 = {fPosRadius.x, fPosRadius.y, fPosRadius.z, 1.0f};
    else
        m.v3 = {0.0f, 0.0f, 0.0f, 1.0f};
}

const WSurface WSurface::kNull = {};

// The assets --------------------------------------------------------------------------------------------

WCollisionAssets::WCollisionAssets()
{
    // The parentheses zero the table, so an empty slot reads as null. The table is static although
    // it is made here, so only one WCollisionAssets may exist at a time.
    mCollisionPackList = new WCollisionPack *[kNumPackSlots]();
}

WCollisionAssets::~WCollisionAssets()
{
    for (unsigned int i = 0; i < kNumPackSlots; ++i)
        delete mCollisionPackList[i];
    delete[] mCollisionPackList;
    mCollisionPackList = nullptr;
    for (auto &entry : fManagedCollisionObjects)
        delete entry.second;
    fManagedCollisionObjects.clear();
    fManagedCollisionInstances.clear();
}

void WCollisionAssets::Init(const UGroup *group, const UData *data)
{
    // Without this the constructor would replace the static pack table and the old packs would be
    // lost.
    if (sWCollisionAssets != nullptr)
        Shutdown();
    sWCollisionAssets = new WCollisionAssets;
    if (group == nullptr)
    {
        WTriggerManager::Init();
        WGrid::Init(nullptr);
        WGridManagedDynamicElem::ClearElems();
        return;
    }
    if (data == nullptr)
    {
        sWCollisionAssets->fStaticTriggers = nullptr;
        sWCollisionAssets->fStaticTriggersCount = 0;
        sSavedTriggerData = nullptr;
        sOriginalTriggerData = nullptr;
    }
    WTriggerManager::Init();
    WGrid::Init(group);
    sWCollisionAssets->InitTrackObjects();
}

void WCollisionAssets::InitTrackObjects()
{
    for (int i = GetNumTrackOBBs() - 1; i >= 0; --i)
    {
        const TrackOBB *box = GetTrackOBB(i);
        bMatrix4 converted;
        bConvertToTamsk(converted, box->Matrix);
        UMath::Matrix4 m;
        memcpy(&m, &converted, sizeof(m));
        // The axes are reordered to y, z, x and the signs dropped: Dims of (4, -2, 1) give half
        // extents of (2, 1, 4).
        UMath::Vector3 half = {std::fabs(box->Dims.y), std::fabs(box->Dims.z), std::fabs(box->Dims.x)};
        CreateObject(half, m, false);
    }
}

void WCollisionAssets::Shutdown()
{
    // Colliders would otherwise keep pointers into packs and objects about to go.
    WCollider::InvalidateAllCachedData();
    delete sWCollisionAssets;
    sWCollisionAssets = nullptr;
    WTriggerManager::Shutdown();
    WGridManagedDynamicElem::ClearElems();
    WGrid::Shutdown();
}

bool WCollisionAssets::LoadCollisionPack(bChunk *chunk)
{
    unsigned int available = 0;
    bChunkBrisqHeader *header = PackHeader(chunk, available);
    if (header == nullptr)
        return false;
    int section = SectionOf(header);
    if (section < 0 || static_cast<unsigned int>(section) >= kNumPackSlots)
        return RefusePack(header, "the header", 4, "section without a slot");
    // A section that already has a pack is not loaded again: the chunk is accepted, the pack stays
    // and no callback runs. Only the exclusion flags are applied once more.
    if (mCollisionPackList[section] == nullptr)
    {
        WCollisionPack *pack = new WCollisionPack(header);
        if (!pack->Init(header, available))
        {
            delete pack;
            return false;
        }
        mCollisionPackList[section] = pack;
        NotifyPackLoad(section, true);
    }
    SetExclusionFlags(mCollisionPackList[section]);
    return true;
}

bool WCollisionAssets::UnLoadCollisionPack(bChunk *chunk)
{
    unsigned int available = 0;
    bChunkBrisqHeader *header = PackHeader(chunk, available);
    if (header == nullptr)
        return false;
    // Init left a loaded pack's header in the processor's order, so no swapped copy is needed as
    // in SectionOf.
    int section = header->mSectionNumber;
    if (section < 0 || static_cast<unsigned int>(section) >= kNumPackSlots || mCollisionPackList[section] == nullptr)
        return true;
    // Callbacks run while the pack is still in its slot, so they can still reach its records.
    NotifyPackLoad(section, false);
    delete mCollisionPackList[section];
    mCollisionPackList[section] = nullptr;
    // No collider may keep pointers into the pack's memory.
    WCollider::InvalidateAllCachedData();
    return true;
}

void WCollisionAssets::NotifyPackLoad(int section, bool loaded)
{
    for (unsigned int i = 0; i < kMaxPackLoadCallbacks; ++i)
        if (fPackLoadCallback[i] != nullptr)
            fPackLoadCallback[i](section, loaded);
}

void WCollisionAssets::SetExclusionFlags(WCollisionPack *pack)
{
    if (pack == nullptr)
        return;
    for (unsigned int i = 0; i < pack->InstanceCount(); ++i)
    {
        WCollisionInstance *inst = pack->Instance(static_cast<uint16_t>(i));
        // Only instances with a group number are marked. If the article has no strips, the
        // instance itself takes the bits; its barriers take them either way, so the faces of a
        // mixed article stay unmarked. Bits are only added, so calling this again changes nothing.
        uint16_t mask = inst->fGroupNumber != 0 ? kCollisionInstanceFlag_ExclusionBits : 0;
        WCollisionArticle *article = const_cast<WCollisionArticle *>(inst->fCollisionArticle.Get());
        if (article == nullptr)
            continue;
        if (article->fNumStrips == 0)
            inst->fFlags |= mask;
        if (mask == 0)
            continue;
        // The barriers belong to the article, so marking them for one instance marks them for the
        // others that share it. The cast keeps the low eight bits, as a barrier's flags are one
        // byte.
        for (unsigned int b = 0; b < article->fNumEdges; ++b)
            const_cast<WCollisionBarrier *>(article->GetBarrier(b))->fSurface.fFlags |= static_cast<uint8_t>(mask);
    }
}

void WCollisionAssets::SetExclusionFlags()
{
    for (unsigned int i = 0; i < kNumPackSlots; ++i)
        SetExclusionFlags(mCollisionPackList[i]);
    // Cached lists were gathered under the old flags, so the colliders have to gather again.
    WCollider::InvalidateAllCachedData();
}

bool WCollisionAssets::AddPackLoadCallback(PackLoadCallback callback)
{
    if (fNumPackLoadCallbacks >= kMaxPackLoadCallbacks)
    {
        bReleasePrintf("WCollisionAssets: pack-load callback refused: %u registered already\n", fNumPackLoadCallbacks);
        return false;
    }
    fPackLoadCallback[fNumPackLoadCallbacks++] = callback;
    return true;
}

void WCollisionAssets::RemovePackLoadCallback(PackLoadCallback callback)
{
    unsigned int i = 0;
    while (i < fNumPackLoadCallbacks)
    {
        // The last callback fills the gap, so the order is not kept, and i stays where it is
        // because the callback moved in must be tested too. Removing A from A, B, A leaves first
        // A, B and then B.
        if (fPackLoadCallback[i] == callback)
        {
            fPackLoadCallback[i] = fPackLoadCallback[fNumPackLoadCallbacks - 1];
            fPackLoadCallback[--fNumPackLoadCallbacks] = nullptr;
        }
        else
        {
            ++i;
        }
    }
}

WCollisionInstance *WCollisionAssets::Instance(uint32_t id)
{
    // The upper half of an id is the section, the lower half the index: 0x00030005 is instance 5
    // of pack 3. An index past the pack's list gives null.
    WCollisionPack *pack = GetPack(id >> 16);
    uint32_t index = id & 0xFFFFu;
    return pack != nullptr && index < pack->InstanceCount() ? pack->Instance(static_cast<uint16_t>(index)) : nullptr;
}

const WCollisionInstance *WCollisionAssets::Instance(uint32_t id) const
{
    return const_cast<WCollisionAssets *>(this)->Instance(id);
}

const WCollisionObject *WCollisionAssets::Object(uint32_t id) const
{
    // Ids fall into ranges: below kFirstManagedId they index the objects of section 0, the only
    // pack searched; from there up to this limit they are keys of the managed map.
    if (id >= kNumPackSlots * 65536u)
        return nullptr;
    if (id < kFirstManagedId)
    {
        const WCollisionPack *pack = GetPack(0);
        return pack != nullptr && id < pack->ObjectCount() ? pack->Object(static_cast<uint16_t>(id)) : nullptr;
    }
    auto found = fManagedCollisionObjects.find(id);
    return found != fManagedCollisionObjects.end() ? found->second : nullptr;
}

WTrigger *WCollisionAssets::Trigger(uint32_t id) const
{
    // A trigger's id is its address (game memory lies below 4 GB).
    return reinterpret_cast<WTrigger *>(static_cast<uintptr_t>(id));
}

unsigned int WCollisionAssets::AddObject(WCollisionObject *object)
{
    // The assets own the object from here on, and their destructor deletes it. The counter only
    // goes up, so a removed id would not be handed out again.
    unsigned int id = fManagedCollisionObjectsInd++;
    fManagedCollisionObjects[id] = object;
    return id;
}

WCollisionObject *WCollisionAssets::CreateObject(const UMath::Vector3 &half, const UMath::Matrix4 &m, bool dynamic)
{
    WCollisionObject *object = new WCollisionObject();
    object->fMat = m;
    object->fFlags = kCollisionObjectFlag_Unrenderable | (dynamic ? kCollisionObjectFlag_Dynamic : 0);
    object->fRenderInstanceInd = 0;
    object->fType = WCollisionObject::kBox;
    object->fSurface = {0, 0};
    // Row 3 of m is the box's centre, but the record keeps the centre of its base and a horizontal
    // radius. Half extents (3, 1, 4) centred at (10, 5, 0) give (10, 4, 0) and the radius sqrt(9 +
    // 16) = 5.
    object->fPosRadius = {m.v3.x, m.v3.y - half.y, m.v3.z, std::sqrt(half.x * half.x + half.z * half.z)};
    object->fDimensions = {half.x, half.y, half.z, 1.0f};
    unsigned int id = AddObject(object);
    WGridManagedDynamicElem::AddElem(nullptr, &object->fPosRadius, WGrid_kObject, id);
    if (dynamic)
    {
        // The element is given two addresses: the object's own fPosRadius and row 3 of the
        // caller's matrix, not of the copy in fMat. For a dynamic box, pass the matrix that moves
        // with the body and lives as long as the box.
        WGridManagedDynamicElem elem(&object->fPosRadius, &m.v3, WGridNodeElem{id, WGrid_kObject});
        elem.SetFiled(object->fPosRadius);
        WGridManagedDynamicElem::Append(elem);
    }
    return object;
}

void WCollisionAssets::AddTrigger(WTrigger *trigger)
{
    WGridManagedDynamicElem::AddElem(nullptr, &trigger->fPosRadius, WGrid_kTrigger, trigger->GridID());
}

void WCollisionAssets::RemoveTrigger(WTrigger *trigger)
{
    // The reverse of AddTrigger: the sphere is passed as the place to leave, with null for the
    // place to enter.
    WGridManagedDynamicElem::AddElem(&trigger->fPosRadius, nullptr, WGrid_kTrigger, trigger->GridID());
}
