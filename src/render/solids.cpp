// Solid lists and solids. Chunks arrive checked by bVerifyChunks (every child inside its parent);
// every count and index a solid's records give is checked here against the table or chunk that
// must hold it before anything is pointed at it.
#include "render/solids.h"

#include "base/bmath.h"
#include "base/bprintf.h"
#include "base/chunk.h"
#include "data/resource_file.h"
#include "render/lights.h"
#include "render/models.h"
#include "render/render_loaders.h"
#include "render/render_tables.h"
#include "render/stream_pack.h"
#include "render/texture.h"

#include <cstring>

eList32 SolidListHeaderList;
eList32 SolidList;
eList32 InvalidSolidList;
// Counts loaded solids by name hash. LoadSolidChunk adds one for each solid it accepts and
// UnloadSolidChunk takes it away, so a zero lets eFindSolid stop without searching the headers.
LoadedTable SolidLoadedTable;
int AllowDuplicateSolids = 0;

namespace
{
// A table of a chunk at its data rounded up to alignment (1: at the data itself, which must then
// suit the records); count whole records fit, or -1 when the chunk is missing or misaligned.
struct Table
{
    unsigned char *data = nullptr;
    int bytes = 0;
    // A missing table gives -1, so loops up to the count do not run and a test for at least one
    // record fails. A partial record at the end is ignored: 100 bytes hold three records of 32.
    int Count(int record_size) const { return data ? bytes / record_size : -1; }
};

Table TableOf(bChunk *chunk, int alignment, int record_alignment = 4)
{
    Table t;
    if (!chunk)
        return t;
    unsigned char *data = reinterpret_cast<unsigned char *>(chunk->GetAlignedData(alignment));
    int bytes = chunk->GetAlignedSize(alignment);
    // The size turns negative when the padding needed for the alignment is longer than the chunk.
    // Both failures return the empty table, so callers handle a short or misaligned chunk just
    // like a missing one.
    if (bytes < 0 || reinterpret_cast<uintptr_t>(data) % record_alignment != 0)
        return t;
    t.data = data;
    t.bytes = bytes;
    return t;
}

eSolidListHeader *HeaderRecord(bChunk *container)
{
    bChunk *info = bFindChildChunk(container, BCHUNK_SOLID_LIST_INFO);
    Table t = TableOf(info, 16);
    // Requires one whole record, so the caller may read all its fields without a further size
    // check.
    return t.Count(sizeof(eSolidListHeader)) >= 1 ? reinterpret_cast<eSolidListHeader *>(t.data) : nullptr;
}

eSolid *SolidRecord(bChunk *chunk)
{
    Table t = TableOf(bFindChildChunk(chunk, BCHUNK_SOLID_INFO), 16);
    return t.Count(sizeof(eSolid)) >= 1 ? reinterpret_cast<eSolid *>(t.data) : nullptr;
}

void SwapHeaderTables(eSolidListHeader *header, Table index, Table stream)
{
    bEndianSwap32(&header->Version);
    bEndianSwap32(&header->NumSolids);
    bEndianSwap32(&header->PermChunkByteOffset);
    bEndianSwap32(&header->PermChunkByteSize);
    bEndianSwap16(&header->MaxSolidChunkByteAlignment);
    // The loops follow the size of the chunks and not NumSolids, because that count has not been
    // checked yet when the swap runs.
    for (int i = 0; i < index.Count(sizeof(eSolidIndexEntry)); ++i)
        bEndianSwap32(&reinterpret_cast<eSolidIndexEntry *>(index.data)[i].NameHash);
    for (int i = 0; i < stream.Count(sizeof(eStreamingEntry)); ++i)
        for (int w = 0; w < 4; ++w)
            bEndianSwap32(stream.data + i * sizeof(eStreamingEntry) + 4 * w);
}

// The children of one solid chunk.
struct SolidParts
{
    eSolid *solid = nullptr;
    Table textures, lights, smoother, smooth, smoothPlat, markers, damage;
    bool hasPlat = false;
    Table platInfo, strips, stripData;
};

// Only locates the tables; nothing is swapped or written. If a child ID occurs twice, the later
// chunk wins. Alignment 1 means that the records start directly at the chunk data, with no padding
// to skip.
SolidParts FindSolidParts(bChunk *chunk)
{
    SolidParts p;
    p.solid = SolidRecord(chunk);
    bForEachChildChunk(chunk, [&](bChunk *child) {
        switch (child->GetID())
        {
        case BCHUNK_SOLID_TEXTURES: p.textures = TableOf(child, 1); break;
        case BCHUNK_SOLID_LIGHT_MATERIALS: p.lights = TableOf(child, 1); break;
        case BCHUNK_SOLID_NORMAL_SMOOTHER: p.smoother = TableOf(child, 1); break;
        case BCHUNK_SOLID_SMOOTH_VERTS: p.smooth = TableOf(child, 1); break;
        case BCHUNK_SOLID_SMOOTH_VERTS_PLAT: p.smoothPlat = TableOf(child, 1); break;
        case BCHUNK_SOLID_POSITION_MARKERS: p.markers = TableOf(child, 16); break;
        // Damage records are 16-bit values, so an address that is a multiple of 2 is enough.
        case BCHUNK_SOLID_DAMAGE_VERTS: p.damage = TableOf(child, 1, 2); break;
        case BCHUNK_SOLID_PLAT:
            p.hasPlat = true;
            p.platInfo = TableOf(bFindChildChunk(child, BCHUNK_SOLID_PLAT_INFO), 16);
            p.strips = TableOf(bFindChildChunk(child, BCHUNK_SOLID_STRIPS), 16);
            // Display lists must start on a 32-byte boundary for the graphics processor, hence the
            // larger rounding. The contents are raw bytes, so no record alignment is asked for.
            p.stripData = TableOf(bFindChildChunk(child, BCHUNK_SOLID_STRIP_DATA), 32, 1);
            break;
        default: break;
        }
    });
    return p;
}

template <typename T>
T *Records(const Table &t)
{
    return reinterpret_cast<T *>(t.data);
}

void SwapSolid(SolidParts &p)
{
    // Swaps in place, so it may run only once for a chunk; EndianSwapped guards that in
    // LoadSolidChunk. The tables are walked by the size of their chunks, since the solid's own
    // counts are still unchecked. The platform and strip records are left as they are and read
    // through Get.
    eSolid *s = p.solid;
    bEndianSwap16(&s->Flags);
    bEndianSwap32(&s->NameHash);
    bEndianSwap16(&s->NumPolys);
    bEndianSwap16(&s->NumVerts);
    for (float *f : {&s->AABBMinX, &s->AABBMinY, &s->AABBMinZ, &s->AABBMaxX, &s->AABBMaxY, &s->AABBMaxZ, &s->Volume,
                     &s->Density})
        bEndianSwap32(f);
    float *pivot = reinterpret_cast<float *>(&s->PivotMatrix);
    for (int i = 0; i < 16; ++i)
        bEndianSwap32(pivot + i);
    for (int i = 0; i < p.textures.Count(sizeof(eTextureEntry)); ++i)
        bEndianSwap32(&Records<eTextureEntry>(p.textures)[i].NameHash);
    for (int i = 0; i < p.lights.Count(sizeof(eLightMaterialEntry)); ++i)
        bEndianSwap32(&Records<eLightMaterialEntry>(p.lights)[i].NameHash);
    if (p.smoother.Count(sizeof(eNormalSmoother)) >= 1)
    {
        bEndianSwap16(&Records<eNormalSmoother>(p.smoother)->NumSmoothVertex);
        bEndianSwap16(&Records<eNormalSmoother>(p.smoother)->NumSmoothVertexPlat);
    }
    for (int i = 0; i < p.smooth.Count(sizeof(eSmoothVertex)); ++i)
        bEndianSwap32(&Records<eSmoothVertex>(p.smooth)[i].VertexHash);
    for (int i = 0; i < p.smoothPlat.Count(sizeof(eSmoothVertexPlat)); ++i)
        for (int w = 0; w < 3; ++w)
            bEndianSwap32(p.smoothPlat.data + i * sizeof(eSmoothVertexPlat) + 4 * w);
    for (int i = 0; i < p.markers.Count(sizeof(ePositionMarker)); ++i)
    {
        unsigned char *m = p.markers.data + i * sizeof(ePositionMarker);
        for (int w = 0; w < 20; ++w)
            bEndianSwap32(m + 4 * w);
    }
    for (int i = 0; i < p.damage.Count(2); ++i)
        bEndianSwap16(p.damage.data + 2 * i);
}

// Why a solid cannot be used, or null when it can.
const char *CheckCount(int count, const Table &t, int record_size)
{
    if (count < 0)
        return "a negative count";
    // A count of 0 passes even without a table. A count of 3 against a chunk with two whole
    // records is refused, as is a count of 1 with no chunk at all.
    if (count > 0 && t.Count(record_size) < count)
        return t.data ? "a count its table cannot hold" : "a table missing or misaligned";
    return nullptr;
}

const char *CheckStrips(const SolidParts &p)
{
    const eSolid *s = p.solid;
    if (!p.hasPlat)
        return "no platform chunk";
    if (p.platInfo.Count(sizeof(eSolidPlatInfo)) < 1)
        return "no platform record";
    const eSolidPlatInfo *plat = Records<eSolidPlatInfo>(p.platInfo);
    int numStrips = plat->NumStrips.Get();
    if (numStrips > 0 && p.strips.Count(sizeof(eStripEntry)) < numStrips)
        return "more strips than its strip table holds";
    uint32_t dataSize = p.stripData.data ? static_cast<uint32_t>(p.stripData.bytes) : 0;
    // An offset equal to the data size is accepted, since it can only mark an empty array at the
    // end.
    for (int i = 0; i < 4; ++i)
        if (plat->DataOffset[i].Get() > dataSize)
            return "a vertex array past its strip data";
    const eStripEntry *strips = Records<eStripEntry>(p.strips);
    for (int i = 0; i < numStrips; ++i)
    {
        const eStripEntry &e = strips[i];
        // The strip must fit under both of its sizes, so the larger one is tested.
        uint32_t size = e.DataSize.Get() > e.DataDisplayListSize.Get() ? e.DataSize.Get() : e.DataDisplayListSize.Get();
        // The sum is made in 64 bits because it could wrap in 32: offset 0xFFFFFFF0 plus size 0x20
        // would become 0x10 and pass. The offsets must still be relative here, so this check has
        // to come before FixPlatInfo.
        if (uint64_t(e.DataOffset.Get()) + size > dataSize)
            return "a strip past its strip data";
        if (e.TextureNumber < 0 || e.TextureNumber >= s->NumTextureTableEntries)
            return "a strip's TextureNumber outside its texture table";
        // Unlit solids carry no light-material table and leave the index at 0 or -1.
        if (s->NumLightMaterials > 0 && e.LightMaterialIndex >= s->NumLightMaterials)
            return "a strip's light material outside its table";
    }
    return nullptr;
}

const char *CheckSolid(const SolidParts &p, eSolidListHeader *header)
{
    const eSolid *s = p.solid;
    if (!header)
        return "no list header before it";
    if (const char *why = CheckCount(s->NumTextureTableEntries, p.textures, sizeof(eTextureEntry)))
        return why;
    if (const char *why = CheckCount(s->NumLightMaterials, p.lights, sizeof(eLightMaterialEntry)))
        return why;
    if ((p.smooth.data || p.smoothPlat.data) && p.smoother.Count(sizeof(eNormalSmoother)) < 1)
        return "smooth vertices without a normal smoother";
    // AttachTables stores these counts in 16-bit and 8-bit signed fields. A larger count would be
    // cut or turn negative there, so the solid is refused instead.
    if (p.smooth.Count(sizeof(eSmoothVertex)) > 0x7FFF || p.smoothPlat.Count(sizeof(eSmoothVertexPlat)) > 0x7FFF ||
        p.markers.Count(sizeof(ePositionMarker)) > 0x7F)
        return "more records than their counts can hold";
    if (const char *why = CheckStrips(p))
        return why;
    // LoadSolidChunk later writes through this index entry without testing it for null, so a solid
    // must not pass without one.
    if (!GetSolidIndexEntry(header, s->NameHash))
        return "a name its list header does not index";
    return nullptr;
}

// Points the solid at its tables; the counts come from the chunks where the format says so.
void AttachTables(SolidParts &p)
{
    // Relies on CheckSolid having accepted the solid: the platform record exists and the texture
    // and material tables hold their counts. Markers and smooth vertices have no trusted count of
    // their own, so theirs are taken from the chunk sizes.
    eSolid *s = p.solid;
    s->pTextureTable = s->NumTextureTableEntries > 0 ? Records<eTextureEntry>(p.textures) : nullptr;
    s->LightMaterialTable = s->NumLightMaterials > 0 ? Records<eLightMaterialEntry>(p.lights) : nullptr;
    int markers = p.markers.Count(sizeof(ePositionMarker));
    s->NumPositionMarkerTableEntries = static_cast<int8_t>(markers > 0 ? markers : 0);
    s->PositionMarkerTable = markers > 0 ? Records<ePositionMarker>(p.markers) : nullptr;
    s->NormalSmoother = nullptr;
    if (p.smoother.Count(sizeof(eNormalSmoother)) >= 1)
    {
        eNormalSmoother *n = Records<eNormalSmoother>(p.smoother);
        int smooth = p.smooth.Count(sizeof(eSmoothVertex));
        int plat = p.smoothPlat.Count(sizeof(eSmoothVertexPlat));
        n->NumSmoothVertex = static_cast<int16_t>(smooth > 0 ? smooth : 0);
        n->NumSmoothVertexPlat = static_cast<int16_t>(plat > 0 ? plat : 0);
        n->SmoothVertexTable = smooth > 0 ? Records<eSmoothVertex>(p.smooth) : nullptr;
        n->SmoothVertexPlatTable = plat > 0 ? Records<eSmoothVertexPlat>(p.smoothPlat) : nullptr;
        s->NormalSmoother = n;
    }
    s->DamageVertexTable = p.damage.Count(2) > 0 ? Records<uint16_t>(p.damage) : nullptr;
    s->ConnectivityData = nullptr;
    eSolidPlatInfo *plat = Records<eSolidPlatInfo>(p.platInfo);
    plat->StripEntryTable = Records<eStripEntry>(p.strips);
    plat->StripDataStart = p.stripData.data;
    // A non-null PlatInfo also serves as the mark of an accepted solid, which UnloadSolidChunk
    // reads to decide what has to be undone.
    s->PlatInfo = plat;
}

void ClearTables(eSolid *s)
{
    // The record comes from loaded data, so its pointer fields may hold anything. Clearing them
    // keeps a refused solid from being followed into its tables, and the null PlatInfo tells
    // UnloadSolidChunk that it was not counted.
    s->PlatInfo = nullptr;
    s->pTextureTable = nullptr;
    s->LightMaterialTable = nullptr;
    s->PositionMarkerTable = nullptr;
    s->NumPositionMarkerTableEntries = 0;
    s->NormalSmoother = nullptr;
    s->DamageVertexTable = nullptr;
    s->ConnectivityData = nullptr;
}

void MarkDuplicates(eSolid *solid)
{
    if (ChunkMovementOffset != 0 || (solid->Flags & ESOLID_VERTEX_ANIMATION))
        return;
    // Must run before the new solid enters the index and the loaded table, so that the search can
    // only find an earlier one. Both solids are then flagged. The search also moves the other
    // solid's header to the front of the list.
    eSolid *other = eFindSolid(solid->NameHash);
    if (!other)
        return;
    uint16_t flags = ESOLID_DUPLICATE_NAME;
    if (AllowDuplicateSolids == 0)
        flags |= ESOLID_DUPLICATE_NAME_ERROR;
    solid->Flags |= flags;
    other->Flags |= flags;
}

template <typename Visit>
void ForEachLoadedSolid(eSolidListHeader *header, Visit visit)
{
    // Goes through the index instead of SolidList, so only solids of this header are visited, and
    // entries whose solid is not loaded are skipped.
    eSolidIndexEntry *index = header->SolidIndexEntryTable;
    for (int i = 0; index && i < header->NumSolids; ++i)
        if (eSolid *solid = index[i].Solid)
            visit(solid);
}

template <typename Visit>
void ForEachHeader(Visit visit)
{
    if (SolidListHeaderList.IsEmpty())
        return;
    for (eNode32 *n = SolidListHeaderList.GetHead(); !SolidListHeaderList.EndOfList(n);)
    {
        // The next node is read before the visit because the visitor may relink the current one,
        // as eFindSolid does when it moves a header to the front.
        eNode32 *next = n->Next;
        visit(eSolidListHeader::FromNode(n));
        n = next;
    }
}

bool ListsPack(eSolidListHeader *header, TexturePack *pack)
{
    // FixupInfo must exist. Headers in SolidListHeaderList have it, because they are linked only
    // after it was allocated.
    bPList<TexturePack> &packs = header->FixupInfo->TexturePackList;
    for (bPNode *n = packs.GetHead(); !packs.EndOfList(n); n = n->GetNext())
        if (n->Object == pack)
            return true;
    return false;
}

void ClearFixupInfo(eSolidListHeader *header)
{
    // Lists and counts are reset together so that each count stays the length of its list. This
    // also replaces the -1 that marks the information as out of date.
    eSolidTextureFixupInfo *info = header->FixupInfo;
    while (info->TexturePackList.RemoveHead())
        ;
    while (info->DefaultTextureList.RemoveHead())
        ;
    header->NumTexturePacks = 0;
    header->NumDefaultTextures = 0;
}

void RebuildSolidTextureFixupInfo(eSolidListHeader *header)
{
    ClearFixupInfo(header);
    eSolidTextureFixupInfo *info = header->FixupInfo;
    // Each texture entry is sorted by what it points at: the default texture puts the entry on the
    // waiting list, a real texture puts its pack on the pack list once. Three entries, two from
    // one pack and one unresolved, give one pack and one waiting entry.
    ForEachLoadedSolid(header, [&](eSolid *solid) {
        for (int i = 0; i < solid->NumTextureTableEntries; ++i)
        {
            eTextureEntry *entry = &solid->pTextureTable[i];
            TextureInfo *texture = entry->pTextureInfo;
            if (texture == DefaultTextureInfo)
            {
                if (info->DefaultTextureList.AddHead(entry))
                    ++header->NumDefaultTextures;
            }
            else if (texture && texture->pTexturePack && !ListsPack(header, texture->pTexturePack))
            {
                if (info->TexturePackList.AddHead(texture->pTexturePack.Get()))
                    ++header->NumTexturePacks;
            }
        }
    });
}

void RebuildIfNeeded(eSolidListHeader *header)
{
    // Loading or unloading a solid only sets -1, so a list with many solids is scanned once at the
    // next texture event and not after each solid.
    if (header->NumTexturePacks == -1)
        RebuildSolidTextureFixupInfo(header);
}

void NotifyHeaderLoading(eSolidListHeader *header, TexturePack *pack)
{
    RebuildIfNeeded(header);
    bPList<eTextureEntry> &defaults = header->FixupInfo->DefaultTextureList;
    bool removed = false;
    // Only entries that still show the default texture are tried against the new pack. The result
    // is merely tested here; the solids store their new pointers in NotifyTextureLoading below.
    // The next node is saved because a resolved entry is removed from the list during the walk.
    for (bPNode *n = defaults.GetHead(); !defaults.EndOfList(n);)
    {
        bPNode *next = n->GetNext();
        eTextureEntry *entry = static_cast<eTextureEntry *>(n->Object);
        if (entry->pTextureInfo.Get() == DefaultTextureInfo &&
            FixupTextureInfo(entry->pTextureInfo, entry->NameHash, pack, true) != DefaultTextureInfo)
        {
            defaults.Remove(entry);
            --header->NumDefaultTextures;
            removed = true;
        }
        n = next;
    }
    // A pack that resolved nothing is not recorded, so its later unloading skips this header.
    if (!removed)
        return;
    if (!ListsPack(header, pack) && header->FixupInfo->TexturePackList.AddHead(pack))
        ++header->NumTexturePacks;
    ForEachLoadedSolid(header, [&](eSolid *solid) { solid->NotifyTextureLoading(pack); });
}

void NotifyHeaderUnloading(eSolidListHeader *header, TexturePack *pack)
{
    RebuildIfNeeded(header);
    if (!ListsPack(header, pack))
        return;
    bool changed = false;
    // The call stands on the right of |= and therefore runs for each solid, even after an earlier
    // one has reported a change.
    ForEachLoadedSolid(header, [&](eSolid *solid) { changed |= solid->NotifyTextureUnloading(pack); });
    // The affected entries now point at the default texture or elsewhere, so both lists are made
    // again from the actual pointers.
    if (changed)
        RebuildSolidTextureFixupInfo(header);
}

TextureInfo *Moved(TextureInfo *texture)
{
    // The offset is in bytes, so the pointer is moved as a char pointer; adding to a TextureInfo
    // pointer would multiply it by the record size.
    return reinterpret_cast<TextureInfo *>(reinterpret_cast<char *>(texture) + ChunkMovementOffset);
}

void ReportRefused(const char *loader, const void *base, bChunk *chunk, const char *why)
{
    // The offset in the message is counted from base, so base must be the start of the buffer that
    // contains the chunk.
    bReleasePrintf("%s: solid chunk 0x%08X at offset %d refused: %s\n", loader, static_cast<unsigned>(chunk->GetID()),
                   static_cast<int>(reinterpret_cast<const char *>(chunk) - static_cast<const char *>(base)), why);
    NoteChunkRefused();
}

void LoadSolidListChunk(bChunk *chunk)
{
    eSolidListHeader *header = nullptr;
    bool started = false;
    // A list may hold several headers, and a solid belongs to the last one before it. After a
    // refused header the current header is null, so the solids that follow are refused too until
    // the next sound header.
    bForEachChildChunk(chunk, [&](bChunk *child) {
        if (child->GetID() == BCHUNK_SOLID_LIST_HEADER)
        {
            if (header)
                NotifySolidLoader(header);
            header = LoadSolidListHeaderChunk(child);
            started = true;
            if (!header)
                ReportRefused("LoaderSolidList", chunk, child, "an unsound list header");
        }
        else if (child->GetID() == BCHUNK_SOLID)
        {
            LoadSolidChunk(child, started ? header : nullptr, chunk);
        }
    });
    // Loaders are notified once a header's solids are complete. Inside the loop the next header
    // triggers that; the last header has no successor and is handled here.
    if (header)
        NotifySolidLoader(header);
}

void UnloadSolidListChunk(bChunk *chunk)
{
    eSolidListHeader *header = nullptr;
    bForEachChildChunk(chunk, [&](bChunk *child) {
        if (child->GetID() == BCHUNK_SOLID_LIST_HEADER)
        {
            // A header refused at load indexes nothing: its solids were refused too.
            header = HeaderRecord(child);
            if (header && !header->Node.IsLinked())
                header = nullptr;
            // The header leaves the list before its solids are unloaded. Its record and index lie
            // in the chunk's memory and not in FixupInfo, so UnloadSolidChunk can still use them.
            UnloadSolidListHeaderChunk(child);
        }
        else if (child->GetID() == BCHUNK_SOLID)
        {
            UnloadSolidChunk(child, header);
        }
    });
}
} // namespace

void eInitSolids()
{
    InitStreamingPacks();
}

eSolidIndexEntry *GetSolidIndexEntry(eSolidListHeader *header, unsigned int hash)
{
    if (!header)
        return nullptr;
    return static_cast<eSolidIndexEntry *>(
        ScanHashTableKey32(hash, header->SolidIndexEntryTable, header->NumSolids, 0, sizeof(eSolidIndexEntry)));
}

eSolid *eFindSolid(unsigned int hash)
{
    return eFindSolid(hash, nullptr);
}

eSolid *eFindSolid(unsigned int hash, eSolidListHeader *header)
{
    // The cheap way out for names that are not loaded, which spares the walk through all headers.
    if (*SolidLoadedTable.GetPtr(hash) == 0)
        return nullptr;
    if (header)
    {
        // With a given header only its own index is asked and the order of the list stays as it
        // is.
        eSolidIndexEntry *entry = GetSolidIndexEntry(header, hash);
        return entry ? entry->Solid.Get() : nullptr;
    }
    eSolid *found = nullptr;
    ForEachHeader([&](eSolidListHeader *h) {
        if (found)
            return;
        eSolidIndexEntry *entry = GetSolidIndexEntry(h, hash);
        if (entry && entry->Solid)
        {
            found = entry->Solid;
            // The header that had the solid moves to the front, so the next search for one of its
            // solids ends sooner. This makes the list order depend on use: when two headers hold
            // the same name, the one nearer the front is found.
            h->Node.Remove();
            SolidListHeaderList.AddHead(&h->Node);
        }
    });
    return found;
}

eSolidListHeader *LoadSolidListHeaderChunk(bChunk *chunk)
{
    eSolidListHeader *header = HeaderRecord(chunk);
    if (!header)
        return nullptr;
    Table index = TableOf(bFindChildChunk(chunk, BCHUNK_SOLID_INDEX), 16);
    bChunk *streamChunk = bFindChildChunk(chunk, BCHUNK_SOLID_STREAM_ENTRIES);
    Table stream = TableOf(streamChunk, 16);
    // The flag lives in the record itself, so a chunk that comes through the loader again is not
    // swapped back.
    if (!header->EndianSwapped)
        SwapHeaderTables(header, index, stream);
    header->EndianSwapped = 1;
    // Stored link values must not pass for a linked node. A refused header keeps these nulls, and
    // the unloading code recognises it by them.
    header->Node.Next = nullptr;
    header->Node.Prev = nullptr;
    header->FixupInfo = nullptr;
    header->SolidIndexEntryTable = nullptr;
    header->SolidStreamEntryTable = nullptr;
    // A missing index counts as -1, so even a header with 0 solids is refused without one. The
    // stream table is optional, but if its chunk is present it must cover all solids as well.
    if (header->NumSolids < 0 || header->NumSolids > index.Count(sizeof(eSolidIndexEntry)) ||
        (streamChunk && header->NumSolids > stream.Count(sizeof(eStreamingEntry))))
        return nullptr;
    header->FixupInfo = new eSolidTextureFixupInfo;
    if (!header->FixupInfo)
        return nullptr;
    header->SolidIndexEntryTable = Records<eSolidIndexEntry>(index);
    header->SolidStreamEntryTable = streamChunk ? Records<eStreamingEntry>(stream) : nullptr;
    // The stored pointers are meaningless until LoadSolidChunk fills them in, and a lookup before
    // that has to give null.
    for (int i = 0; i < header->NumSolids; ++i)
        header->SolidIndexEntryTable[i].Solid = nullptr;
    header->NumTexturePacks = 0;
    header->NumDefaultTextures = 0;
    // Linked last, so that walks over the list meet only headers with their tables and FixupInfo
    // in place.
    SolidListHeaderList.AddTail(&header->Node);
    return header;
}

void UnloadSolidListHeaderChunk(bChunk *chunk)
{
    eSolidListHeader *header = HeaderRecord(chunk);
    // Covers headers that were refused at load and headers already unloaded: both are unlinked and
    // have nothing to release.
    if (!header || !header->Node.IsLinked())
        return;
    header->Node.Remove();
    ClearFixupInfo(header);
    delete header->FixupInfo.Get();
    header->FixupInfo = nullptr;
}

eSolid *LoadSolidChunk(bChunk *chunk, eSolidListHeader *header, const void *base)
{
    SolidParts p = FindSolidParts(chunk);
    eSolid *solid = p.solid;
    if (!solid)
    {
        ReportRefused("LoaderSolidList", base, chunk, "no solid record");
        return nullptr;
    }
    solid->Node.Next = nullptr;
    solid->Node.Prev = nullptr;
    solid->ModelList.Init();
    // The swap needs the tables found above, and the checks below need swapped counts, so the
    // order of these steps is fixed.
    if (!solid->EndianSwapped)
        SwapSolid(p);
    solid->EndianSwapped = 1;
    const char *why = CheckSolid(p, header);
    if (why)
    {
        ReportRefused("LoaderSolidList", base, chunk, why);
        ClearTables(solid);
        // A refused solid is still linked so that unloading finds it and takes it out before its
        // memory is released. It gets no index entry and is not counted as loaded.
        InvalidSolidList.AddTail(&solid->Node);
        eDirtySolids = 1;
        return nullptr;
    }
    AttachTables(p);
    // The header's texture lists do not include this solid yet, so they are marked for rebuilding.
    header->NumTexturePacks = -1;
    solid->FixTextureTable();
    solid->FixLightMaterialTable();
    MarkDuplicates(solid);
    // Turns strip offsets into addresses, so it must follow CheckSolid, which compares the offsets
    // with the data size.
    solid->FixPlatInfo();
    // A second solid of the same name in this header replaces the first in the index. The first
    // stays in SolidList and keeps its own count.
    GetSolidIndexEntry(header, solid->NameHash)->Solid = solid;
    SolidList.AddTail(&solid->Node);
    SolidLoadedTable.NumLoaded++;
    ++*SolidLoadedTable.GetPtr(solid->NameHash);
    eDirtySolids = 1;
    return solid;
}

void UnloadSolidChunk(bChunk *chunk, eSolidListHeader *header)
{
    eSolid *solid = SolidRecord(chunk);
    if (!solid || !solid->Node.IsLinked())
        return;
    // Only valid solids have platform data, and each was counted once, even one whose index
    // entry a later solid of the same name in the same header took over.
    bool valid = solid->PlatInfo.Get() != nullptr;
    if (valid)
    {
        // Restores the relative strip offsets, so that the same chunk can be loaded again,
        // possibly at another address, without adding the start twice.
        solid->UnFixPlatInfo();
        solid->UnloaderPlatChunks(nullptr);
    }
    eSolidIndexEntry *entry = GetSolidIndexEntry(header, solid->NameHash);
    // The entry may already belong to a later solid of the same name, which must stay findable.
    if (entry && entry->Solid.Get() == solid)
        entry->Solid = nullptr;
    if (valid)
    {
        unsigned char *count = SolidLoadedTable.GetPtr(solid->NameHash);
        if (*count > 0)
        {
            --*count;
            SolidLoadedTable.NumLoaded--;
        }
        // The waiting list holds pointers to this solid's texture entries. Marking it out of date
        // makes the next texture event rebuild it before those entries are used.
        if (header)
            header->NumTexturePacks = -1;
        NotifySolidUnloader(solid);
    }
    // The node removes itself from whichever list holds it, SolidList or InvalidSolidList.
    solid->Node.Remove();
    eDirtySolids = 1;
}

int LoaderSolidList(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_SOLID_LIST)
        return 0;
    LoadSolidListChunk(chunk);
    return 1;
}

int UnloaderSolidList(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_SOLID_LIST)
        return 0;
    UnloadSolidListChunk(chunk);
    return 1;
}

int eSolidPlatInterface::LoaderPlatChunks(bChunk *)
{
    return 1;
}

int eSolidPlatInterface::FixPlatInfo()
{
    eSolidPlatInfo *plat = PlatInfo;
    // Each strip offset becomes a 32-bit address: start 0x81000000 and offset 0x40 give
    // 0x81000040. The data must therefore lie below 4 GB, and the call must be made once per load,
    // since a second one would add the start again.
    uint32_t start = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(plat->StripDataStart.Get()));
    for (int i = 0; i < plat->NumStrips.Get(); ++i)
        plat->StripEntryTable[i].DataOffset.Set(plat->StripEntryTable[i].DataOffset.Get() + start);
    return 1;
}

int eSolidPlatInterface::UnFixPlatInfo()
{
    eSolidPlatInfo *plat = PlatInfo;
    // The exact inverse of FixPlatInfo, provided StripDataStart has not changed in between.
    uint32_t start = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(plat->StripDataStart.Get()));
    for (int i = 0; i < plat->NumStrips.Get(); ++i)
        plat->StripEntryTable[i].DataOffset.Set(plat->StripEntryTable[i].DataOffset.Get() - start);
    return 1;
}

void eSolid::GetBoundingBox(bVector3 *min, bVector3 *max) const
{
    min->x = AABBMinX;
    min->y = AABBMinY;
    min->z = AABBMinZ;
    max->x = AABBMaxX;
    max->y = AABBMaxY;
    max->z = AABBMaxZ;
}

ePositionMarker *eSolid::GetPostionMarker(ePositionMarker *previous)
{
    ePositionMarker *table = PositionMarkerTable;
    if (!table || NumPositionMarkerTableEntries <= 0)
        return nullptr;
    // Works as an iterator: null gives the first marker, each marker gives the one after it, and
    // the last gives null. A pointer from outside the table also ends the walk.
    if (!previous)
        return table;
    if (previous >= table && previous < table + NumPositionMarkerTableEntries - 1)
        return previous + 1;
    return nullptr;
}

ePositionMarker *eSolid::GetPostionMarker(unsigned int hash)
{
    ePositionMarker *table = PositionMarkerTable;
    for (int i = 0; table && i < NumPositionMarkerTableEntries; ++i)
        if (table[i].NameHash == hash)
            return &table[i];
    return nullptr;
}

void eSolid::ReplaceLightMaterial(unsigned int hash, eLightMaterial *material)
{
    // A null material leaves the table untouched; otherwise all entries with the hash are
    // replaced, not just the first.
    if (!material)
        return;
    for (int i = 0; LightMaterialTable && i < NumLightMaterials; ++i)
        if (LightMaterialTable[i].NameHash == hash)
            LightMaterialTable[i].LightMaterial = material;
}

void eSolid::FixTextureTable()
{
    // During a move the stored texture pointers are kept, and the texture move notifications
    // adjust them if the textures move.
    if (ChunkMovementOffset != 0)
        return;
    for (int i = 0; pTextureTable && i < NumTextureTableEntries; ++i)
        pTextureTable[i].pTextureInfo = GetTextureInfo(pTextureTable[i].NameHash, 1, 0);
}

void eSolid::FixLightMaterialTable()
{
    for (int i = 0; LightMaterialTable && i < NumLightMaterials; ++i)
        LightMaterialTable[i].LightMaterial = elGetLightMaterial(LightMaterialTable[i].NameHash);
}

bool eSolid::NotifyTextureLoading(TexturePack *pack)
{
    bool changed = false;
    for (int i = 0; pTextureTable && i < NumTextureTableEntries; ++i)
    {
        eTextureEntry &e = pTextureTable[i];
        // Entries that already have a real texture keep it, even if the new pack contains one of
        // the same name.
        if (e.pTextureInfo.Get() != DefaultTextureInfo)
            continue;
        TextureInfo *texture = FixupTextureInfo(e.pTextureInfo, e.NameHash, pack, true);
        changed |= texture != e.pTextureInfo.Get();
        e.pTextureInfo = texture;
    }
    return changed;
}

bool eSolid::NotifyTextureUnloading(TexturePack *pack)
{
    bool changed = false;
    for (int i = 0; pTextureTable && i < NumTextureTableEntries; ++i)
    {
        eTextureEntry &e = pTextureTable[i];
        // Reads the pack through the texture record, so this must be called while the records of
        // the departing pack are still readable.
        if (!e.pTextureInfo || e.pTextureInfo->pTexturePack.Get() != pack)
            continue;
        TextureInfo *texture = FixupTextureInfo(e.pTextureInfo, e.NameHash, pack, false);
        changed |= texture != e.pTextureInfo.Get();
        e.pTextureInfo = texture;
    }
    return changed;
}

void eSolid::NotifyTextureMoving(TexturePack *pack)
{
    for (int i = 0; pTextureTable && i < NumTextureTableEntries; ++i)
    {
        eTextureEntry &e = pTextureTable[i];
        // The old record is read to learn its pack before the pointer is shifted, so the old
        // address must still be readable at this point.
        if (e.pTextureInfo && e.pTextureInfo->pTexturePack.Get() == pack)
            e.pTextureInfo = Moved(e.pTextureInfo);
    }
}

void eSolid::NotifyTextureMoving(TexturePack *, TextureInfo *texture)
{
    // Only the address is compared, so the texture record itself is not read.
    for (int i = 0; pTextureTable && i < NumTextureTableEntries; ++i)
        if (pTextureTable[i].pTextureInfo.Get() == texture)
            pTextureTable[i].pTextureInfo = Moved(texture);
}

void eSolidNotifyTextureLoading(TexturePack *pack, TextureInfo *texture, bool loading)
{
    if (loading)
    {
        // During a move the data arrives at its new address through the unloading half.
        if (ChunkMovementOffset != 0)
            return;
        ForEachHeader([&](eSolidListHeader *header) { NotifyHeaderLoading(header, pack); });
        return;
    }
    // An unload notice during a move means that the data goes to a new address, so pointers are
    // shifted and not replaced by the default. The texture argument matters only on this path.
    if (ChunkMovementOffset != 0)
    {
        eSolidNotifyTextureMoving(pack, texture);
        return;
    }
    ForEachHeader([&](eSolidListHeader *header) { NotifyHeaderUnloading(header, pack); });
}

void eSolidNotifyTextureMoving(TexturePack *pack, TextureInfo *texture)
{
    ForEachHeader([&](eSolidListHeader *header) {
        // Brings outdated lists up to date first; otherwise a pack used only by a newly loaded
        // solid would be missing and the solid would keep its old pointers.
        RebuildIfNeeded(header);
        if (!ListsPack(header, pack))
            return;
        ForEachLoadedSolid(header, [&](eSolid *solid) {
            if (texture)
                solid->NotifyTextureMoving(pack, texture);
            else
                solid->NotifyTextureMoving(pack);
        });
    });
}

int eSolid::SmoothNormals(eSmoothVertex **sorted, int n)
{
    eNormalSmoother *smoother = NormalSmoother;
    if (!smoother || !sorted || n <= 0)
        return 0;
    for (int i = 0; i < smoother->NumSmoothVertexPlat; ++i)
    {
        const eSmoothVertexPlat &v = smoother->SmoothVertexPlatTable[i];
        // Finds the first record with the vertex's hash, so sorted must ascend by VertexHash. For
        // 5 in {3, 5, 5, 9} the range shrinks from 0-4 to 0-2, 0-1 and 1-1, which gives index 1;
        // the loop below then takes both fives.
        int lo = 0, hi = n;
        while (lo < hi)
        {
            int mid = lo + (hi - lo) / 2;
            if (sorted[mid]->VertexHash < v.VertexHash)
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo >= n || sorted[lo]->VertexHash != v.VertexHash)
            continue;
        bVector3 sum(0.0f, 0.0f, 0.0f);
        for (int k = lo; k < n && sorted[k]->VertexHash == v.VertexHash; ++k)
        {
            const eSmoothVertex &s = *sorted[k];
            // The vertex has a mask of groups while the record has one group number: number 3
            // matches a mask with bit 0x8. Numbers from 32 up are skipped first, because such a
            // shift is undefined for a 32-bit value.
            if (s.SmoothingGroupNumber >= 32 || !(v.SmoothingGroup & (1u << s.SmoothingGroupNumber)))
                continue;
            // The components are stored with 127 as 1.0. Normalising each one before adding gives
            // all contributing faces the same weight.
            bVector3 normal(s.NX / 127.0f, s.NY / 127.0f, s.NZ / 127.0f);
            bNormalize(&normal, &normal);
            sum.x += normal.x;
            sum.y += normal.y;
            sum.z += normal.z;
        }
        bNormalize(&sum, &sum);
        SetSmoothVertex(v.VertexOffset, sum.x, sum.y, sum.z);
    }
    return 1;
}

int eSmoothNormals(eSolid **solids, int count)
{
    if (!solids || count < 0)
        return 0;
    int total = 0;
    for (int i = 0; i < count; ++i)
    {
        // Solids without a smoother are set to null in the caller's own array, so the caller must
        // not rely on its contents afterwards.
        if (solids[i] && !solids[i]->NormalSmoother)
            solids[i] = nullptr;
        if (solids[i])
            total += solids[i]->NormalSmoother->NumSmoothVertex;
    }
    if (total == 0)
        return 1;
    int *cursors = new int[count];
    eSmoothVertex **merged = new eSmoothVertex *[total];
    if (!cursors || !merged)
    {
        delete[] cursors;
        delete[] merged;
        return 0;
    }
    for (int i = 0; i < count; ++i)
        cursors[i] = 0;
    // Merge the sorted tables; on equal hashes the earlier solid's record comes first.
    for (int m = 0; m < total; ++m)
    {
        // Takes the smallest hash among the tables' current records, so each table must already be
        // sorted. Tables {2, 7} and {2, 5} merge to 2, 2, 5, 7. Since total is the sum of all
        // counts, some table still has a record in each round.
        int best = -1;
        for (int i = 0; i < count; ++i)
        {
            if (!solids[i] || cursors[i] >= solids[i]->NormalSmoother->NumSmoothVertex)
                continue;
            uint32_t hash = solids[i]->NormalSmoother->SmoothVertexTable[cursors[i]].VertexHash;
            if (best < 0 || hash < solids[best]->NormalSmoother->SmoothVertexTable[cursors[best]].VertexHash)
                best = i;
        }
        merged[m] = &solids[best]->NormalSmoother->SmoothVertexTable[cursors[best]++];
    }
    // Each solid is smoothed against the merged records of all of them, so vertices with the same
    // hash in neighbouring solids get matching normals and no seam shows.
    for (int i = 0; i < count; ++i)
        if (solids[i])
            solids[i]->SmoothNormals(merged, total);
    delete[] cursors;
    delete[] merged;
    return 1;
}

namespace
{
// The bytes of a streamed solid entry as they arrived.
int StreamedSize(const eStreamingEntry *entry)
{
    return (entry->Flags & kStreamingEntryCompressed) ? entry->UncompressedSize : entry->ChunkByteSize;
}

// The entry's solid chunk, its headers in the processor's order; null when the bytes do not hold
// one sound solid chunk.
bChunk *StreamedSolidChunk(bChunk *chunk, eStreamingEntry *entry, eStreamingPack *pack)
{
    int size = StreamedSize(entry);
    if (size < static_cast<int>(sizeof(bChunk)))
        return nullptr;
    // A recognisable ID means that the headers are already in the processor's order; swapping them
    // again would spoil them.
    if (chunk->GetID() != BCHUNK_SOLID)
        EndianSwapChunkHeadersRecursive(chunk, size);
    // bVerifyChunks gives a negative result for sound chunks, and its walk is limited to the size
    // of the entry.
    if (chunk->GetID() != BCHUNK_SOLID || bVerifyChunks(chunk, size) >= 0)
    {
        bReleasePrintf("SolidLoadedStreamingEntryCallback: entry 0x%08X of \"%s\" is not a sound solid chunk\n",
                       entry->NameHash, pack->Filename);
        return nullptr;
    }
    return chunk;
}
} // namespace

void SolidLoadedStreamingEntryCallback(bChunk *chunk, eStreamingEntry *entry, eStreamingPack *pack)
{
    if (!StreamedSolidChunk(chunk, entry, pack) || !pack->SolidListHeader)
        return;
    // The chunk is its own base here, so a refusal is reported at offset 0 of the entry.
    LoadSolidChunk(chunk, pack->SolidListHeader, chunk);
    NotifySolidLoader(pack->SolidListHeader);
}

void SolidUnloadedStreamingEntryCallback(bChunk *chunk, eStreamingEntry *entry, eStreamingPack *pack)
{
    // A refused solid is listed too and must leave before its memory goes.
    int size = StreamedSize(entry);
    if (size >= static_cast<int>(sizeof(bChunk)) && chunk->GetID() == BCHUNK_SOLID && bVerifyChunks(chunk, size) < 0 &&
        pack->SolidListHeader)
        UnloadSolidChunk(chunk, pack->SolidListHeader);
}

bool SolidLoadingStreamingPackPhase1(eStreamingPackHeaderLoadingInfoPhase1 *info)
{
    return TextureLoadingStreamingPackPhase1(info->TempHeaderChunks, info->TempHeaderChunksSize,
                                             &info->NextLoadPosition, &info->NextLoadAmount);
}

bool SolidLoadingStreamingPackPhase2(eStreamingPackHeaderLoadingInfoPhase2 *info)
{
    bChunk *chunk = eSwapStreamingPackHeader(info);
    // The size is checked before bVerifyChunks walks the chunk. It excludes the 8-byte chunk
    // header, and the sum is made in 64 bits so that a huge size cannot wrap and seem to fit.
    if (!chunk || chunk->GetID() != BCHUNK_SOLID_LIST_HEADER || chunk->GetSize() < 0 ||
        int64_t(chunk->GetSize()) + 8 > info->HeaderChunksSize || bVerifyChunks(chunk, chunk->GetSize() + 8) >= 0)
    {
        bReleasePrintf("SolidLoadingStreamingPackPhase2: the header of \"%s\" is not a sound header chunk\n",
                       info->Filename);
        return false;
    }
    eSolidListHeader *header = LoadSolidListHeaderChunk(chunk);
    if (!header)
        return false;
    info->SolidListHeader = header;
    info->StreamingEntryTable = header->SolidStreamEntryTable;
    // Without a stream table there is nothing to stream, so the entry count is 0 whatever
    // NumSolids says.
    info->StreamingEntryNumEntries = header->SolidStreamEntryTable ? header->NumSolids : 0;
    // The position and amount are passed on as int, so larger values are left out. A size of 0
    // means that there is no permanent part to load.
    if (header->PermChunkByteSize != 0 && header->PermChunkByteSize <= 0x7FFFFFFF &&
        header->PermChunkByteOffset <= 0x7FFFFFFF)
    {
        info->LoadResourceFilePosition = static_cast<int>(header->PermChunkByteOffset);
        info->LoadResourceFileAmount = static_cast<int>(header->PermChunkByteSize);
    }
    return true;
}

void SolidUnloadingStreamingPack(eStreamingPack *pack)
{
    if (pack->HeaderChunks && pack->SolidListHeader)
        UnloadSolidListHeaderChunk(reinterpret_cast<bChunk *>(pack->HeaderChunks));
    // The entry callbacks do nothing once this is null, so the pack's solids have to be unloaded
    // before the pack itself.
    pack->SolidListHeader = nullptr;
}

bool eLoadStreamingSolidPack(const char *filename, eStreamingPackCallback callback, void *param, int pool)
{
    return StreamingSolidPackLoader.CreateStreamingPack(filename, callback, param, pool) != nullptr;
}

void eUnloadStreamingSolidPack(const char *filename)
{
    StreamingSolidPackLoader.DeleteStreamingPack(filename);
}

void eWaitForStreamingSolidPackLoading(const char *filename)
{
    StreamingSolidPackLoader.WaitForLoadingToFinish(filename);
}

void eLoadStreamingSolid(unsigned int *hashes, int count, eStreamingPackCallback callback, void *param, int pool)
{
    StreamingSolidPackLoader.LoadStreamingEntry(hashes, count, callback, param, pool);
}

void eUnloadStreamingSolid(unsigned int *hashes, int count)
{
    StreamingSolidPackLoader.UnloadStreamingEntry(hashes, count);
}
