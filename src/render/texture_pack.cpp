// The texture chunk loaders and the texture side of streaming packs. Chunks arrive checked by
// bVerifyChunks (every child inside its parent), and the walk checks again; record tables start at the first 16-byte
// boundary of their chunk's data (VRAM data at 128), and every count is what the chunk holds.
#include "base/bmath.h"
#include "base/bprintf.h"
#include "base/chunk.h"
#include "data/resource_file.h"
#include "render/models.h"
#include "render/render_loaders.h"
#include "render/texture.h"
#include "render/texture_plat.h"

namespace
{
constexpr int kRecordAlignment = 16;
constexpr int kVRAMDataAlignment = 128;
// The stream table is walked as raw bytes in steps of this size, because eStreamingEntry is only
// declared here, not defined.
constexpr int kStreamingEntrySize = 24;
// A streamed entry ends with both records back to back, so this is also the smallest entry
// StreamedTexture accepts.
constexpr int kStreamedRecordsSize = sizeof(TextureInfo) + sizeof(TextureInfoPlatInfo);

// The records of a table chunk: count whole records from the chunk's first aligned byte.
template <typename T>
T *Records(bChunk *chunk, int *count, int record_size = sizeof(T))
{
    *count = 0;
    // A missing table comes back as null with a count of 0, so loops over it do nothing and
    // callers need no separate test.
    if (!chunk)
        return nullptr;
    // The size is what remains from the aligned start. A remainder too small for a record is
    // ignored: 300 bytes of 124-byte records give a count of 2 and leave 52 bytes unread.
    int bytes = chunk->GetAlignedSize(kRecordAlignment);
    if (bytes < record_size)
        return nullptr;
    *count = bytes / record_size;
    return reinterpret_cast<T *>(chunk->GetAlignedData(kRecordAlignment));
}

// The n-th child (from 0), or null.
bChunk *NthChild(bChunk *chunk, int n)
{
    // Stays null when there are n children or fewer, since i then never equals n.
    bChunk *found = nullptr;
    int i = 0;
    bForEachChildChunk(chunk, [&](bChunk *child) {
        if (i++ == n)
            found = child;
    });
    return found;
}

// Where each table of a pack header container lies. The pointers lead into the chunk's own memory,
// so they hold only while the chunk stays where it is.
struct PackTables
{
    TexturePackHeader *header = nullptr;
    TextureIndexEntry *index = nullptr;
    int numIndex = 0;
    unsigned char *stream = nullptr;
    int numStream = 0;
    TextureInfo *infos = nullptr;
    int numInfos = 0;
    TextureInfoPlatInfo *plats = nullptr;
    int numPlats = 0;
};

// Finds the tables by chunk ID, so the order of the children does not matter. Nothing is kept
// between calls: loading, unloading and phase 2 each search the chunk again.
PackTables FindPackTables(bChunk *chunk)
{
    PackTables t;
    int headers = 0;
    t.header = Records<TexturePackHeader>(bFindChildChunk(chunk, BCHUNK_TEXTURE_PACK_INFO), &headers);
    t.index = Records<TextureIndexEntry>(bFindChildChunk(chunk, BCHUNK_TEXTURE_INDEX), &t.numIndex);
    // The element type is a byte but the record size is a whole entry, so numStream counts entries
    // and entry i starts at stream + i * 24.
    t.stream = Records<unsigned char>(bFindChildChunk(chunk, BCHUNK_TEXTURE_STREAM_ENTRIES), &t.numStream,
                                      kStreamingEntrySize);
    t.infos = Records<TextureInfo>(bFindChildChunk(chunk, BCHUNK_TEXTURE_INFOS), &t.numInfos);
    t.plats = Records<TextureInfoPlatInfo>(bFindChildChunk(chunk, BCHUNK_TEXTURE_PLAT_INFOS), &t.numPlats);
    return t;
}

// Brings all the tables to the processor's order together, which is why one EndianSwapped flag in
// the header can speak for them all. The flag itself is tested just for zero, which reads the same
// in either byte order.
void SwapPackTables(PackTables &t)
{
    if (t.header)
    {
        bEndianSwap32(&t.header->Version);
        bEndianSwap32(&t.header->FilenameHash);
        bEndianSwap32(&t.header->PermChunkByteOffset);
        bEndianSwap32(&t.header->PermChunkByteSize);
    }
    for (int i = 0; i < t.numIndex; ++i)
        bEndianSwap32(&t.index[i].NameHash);
    // Swaps the first four words of each 24-byte entry and leaves its last 8 bytes as they are.
    // Entry 1, for example, has the words at bytes 24, 28, 32 and 36 swapped.
    for (int i = 0; i < t.numStream; ++i)
        for (int w = 0; w < 4; ++w)
            bEndianSwap32(t.stream + i * kStreamingEntrySize + 4 * w);
    for (int i = 0; i < t.numInfos; ++i)
        t.infos[i].EndianSwap();
}

// The pack's one-block data, waiting since its VRAM chunk loaded.
void AddVRAMDataHeader(TextureVRAMDataHeader *header)
{
    // Walk to the tail (the list is a few entries long).
    TextureVRAMDataHeader *tail = TextureVRAMDataHeaderList;
    for (; tail; tail = tail->Next)
    {
        // A header that is already listed keeps its place; linking it again would make the list
        // loop.
        if (tail == header)
            return;
        if (!tail->Next)
            break;
    }
    // Both links are overwritten before use because the record comes from loaded data and may hold
    // anything there.
    header->Next = nullptr;
    header->Prev = tail;
    if (tail)
        tail->Next = header;
    else
        TextureVRAMDataHeaderList = header;
}

// Compares addresses and does not touch the links of a header that is not listed. Unloading relies
// on this, since a header may have been claimed by a pack long before its chunk goes.
void RemoveVRAMDataHeader(TextureVRAMDataHeader *header)
{
    for (TextureVRAMDataHeader *at = TextureVRAMDataHeaderList; at; at = at->Next)
    {
        if (at != header)
            continue;
        if (at->Prev)
            at->Prev->Next = at->Next.Get();
        else
            TextureVRAMDataHeaderList = at->Next;
        if (at->Next)
            at->Next->Prev = at->Prev.Get();
        header->Next = nullptr;
        header->Prev = nullptr;
        return;
    }
}

// Headers join at the tail, so with two blocks of the same hash the one loaded first is found, and
// the other keeps waiting.
TextureVRAMDataHeader *FindVRAMData(unsigned int filename_hash)
{
    for (TextureVRAMDataHeader *at = TextureVRAMDataHeaderList; at; at = at->Next)
        if (at->FilenameHash == filename_hash)
            return at;
    return nullptr;
}

// The header record is found by position, as the first child, whatever that child's ID is.
TextureVRAMDataHeader *VRAMDataHeaderOf(bChunk *chunk)
{
    int count = 0;
    return Records<TextureVRAMDataHeader>(NthChild(chunk, 0), &count);
}

void LoadVRAMDataChunk(bChunk *chunk)
{
    TextureVRAMDataHeader *header = VRAMDataHeaderOf(chunk);
    // The texture bytes are the third child; the second is not used here.
    bChunk *data = NthChild(chunk, 2);
    if (!header || !data)
    {
        bReleasePrintf("LoaderTexturePack: VRAM data chunk at %p lacks its header or data child\n", chunk);
        NoteChunkRefused();
        return;
    }
    // The record stays in the processor's order after unloading, so the flag keeps a second load
    // of the same memory from swapping it back.
    if (!header->EndianSwapped)
    {
        bEndianSwap32(&header->Version);
        bEndianSwap32(&header->FilenameHash);
        header->EndianSwapped = 1;
    }
    header->VRAMDataChunk = data;
    AddVRAMDataHeader(header);
}

void UnloadVRAMDataChunk(bChunk *chunk)
{
    // A header still waiting must not stay listed once its memory goes.
    if (TextureVRAMDataHeader *header = VRAMDataHeaderOf(chunk))
        RemoveVRAMDataHeader(header);
}

// Joins a pack to its waiting block through the filename hash. Without a waiting block the pack
// stays attached with its textures unassigned and TextureDataSize at 0.
void ClaimVRAMData(TexturePack *pack)
{
    TextureVRAMDataHeader *vram = FindVRAMData(pack->pPackHeader->FilenameHash);
    if (!vram)
        return;
    // Taken off the list first, so one block serves one pack.
    RemoveVRAMDataHeader(vram);
    bChunk *data = vram->VRAMDataChunk;
    // Placements count from the first 128-byte boundary of the chunk's data, not from the chunk
    // itself: a texture with ImagePlacement 4096 points 4096 bytes past that boundary.
    int length = data->GetAlignedSize(kVRAMDataAlignment);
    if (length < 0)
        length = 0;
    pack->AssignTextureData(data->GetAlignedData(kVRAMDataAlignment), 0, length);
    // Unloading uses this size as the range to unassign, so it must match the length assigned
    // above.
    pack->TextureDataSize = length;
}

// Works in two passes so that a VRAM chunk may stand before or after the pack header it belongs
// to. The first pass builds the packs and lists the data, the second brings them together.
void LoadTexturePackList(bChunk *chunk)
{
    bForEachChildChunk(chunk, [](bChunk *child) {
        if (child->GetID() == BCHUNK_TEXTURE_PACK_HEADER)
        {
            // Remembered as the parent for the next animation pack, so an animation chunk has to
            // load after the pack list with its frames. A refused pack leaves the earlier value in
            // place.
            if (TexturePack *pack = LoadTexturePackHeaderChunk(child))
                PrevLoadedTexturePack = pack;
        }
        else if (child->GetID() == BCHUNK_TEXTURE_VRAM_DATA)
        {
            LoadVRAMDataChunk(child);
        }
    });
    bForEachChildChunk(chunk, [](bChunk *child) {
        if (child->GetID() != BCHUNK_TEXTURE_PACK_HEADER)
            return;
        int count = 0;
        TexturePackHeader *header = Records<TexturePackHeader>(bFindChildChunk(child, BCHUNK_TEXTURE_PACK_INFO), &count);
        // The pointer is null for a pack the first pass refused, and its data then stays in the
        // waiting list.
        if (header && header->pTexturePack)
            ClaimVRAMData(header->pTexturePack);
    });
}

void UnloadTexturePackList(bChunk *chunk)
{
    bForEachChildChunk(chunk, [](bChunk *child) {
        if (child->GetID() == BCHUNK_TEXTURE_PACK_HEADER)
            UnloadTexturePackHeaderChunk(child);
        else if (child->GetID() == BCHUNK_TEXTURE_VRAM_DATA)
            UnloadVRAMDataChunk(child);
    });
}

struct AnimTables
{
    TextureAnimPackHeader *header = nullptr;
    TextureAnim *anims = nullptr;
    int numAnims = 0;
    TextureAnimEntry *entries = nullptr;
    int numEntries = 0;
};

// Unlike the pack tables, these are told apart by position: header, animations, frame entries.
AnimTables FindAnimTables(bChunk *chunk)
{
    AnimTables t;
    int headers = 0;
    t.header = Records<TextureAnimPackHeader>(NthChild(chunk, 0), &headers);
    t.anims = Records<TextureAnim>(NthChild(chunk, 1), &t.numAnims);
    t.entries = Records<TextureAnimEntry>(NthChild(chunk, 2), &t.numEntries);
    return t;
}

void LoadTextureAnimPack(bChunk *chunk)
{
    AnimTables t = FindAnimTables(chunk);
    if (!t.header)
    {
        bReleasePrintf("LoaderTexturePack: texture animation chunk at %p has no header\n", chunk);
        NoteChunkRefused();
        return;
    }
    // Cleared before any early return, so unloading a chunk that never got a pack finds null and
    // does nothing.
    t.header->pTextureAnimPack = nullptr;
    if (!t.header->EndianSwapped)
    {
        bEndianSwap32(&t.header->Version);
        for (int i = 0; i < t.numAnims; ++i)
        {
            TextureAnim &a = t.anims[i];
            bEndianSwap32(&a.NameHash);
            bEndianSwap32(&a.NumFrames);
            bEndianSwap32(&a.FramesPerSecond);
            bEndianSwap32(&a.TimeBase);
            bEndianSwap32(&a.Valid);
            bEndianSwap32(&a.CurrentFrame);
        }
        for (int i = 0; i < t.numEntries; ++i)
            bEndianSwap32(&t.entries[i].NameHash);
        t.header->EndianSwapped = 1;
    }
    // Tested after the swap, because the version is in disc order until then.
    if (t.header->Version != 1)
        return;
    TextureAnimPack *pack = new TextureAnimPack;
    if (!pack)
    {
        bReleasePrintf("LoaderTexturePack: no slot for the texture animation pack at %p\n", chunk);
        return;
    }
    pack->ParentTexturePack = PrevLoadedTexturePack;
    pack->TextureAnimTable = t.anims;
    pack->TextureAnimEntryTable = t.entries;
    pack->NumTextureAnims = t.numAnims;
    pack->NumTextureAnimEntries = t.numEntries;
    // Each animation takes the next NumFrames entries; one that the table cannot hold gets none.
    int next = 0;
    // With 10 entries and animations of 4, 8 and 6 frames, the first takes entries 0 to 3, the
    // second finds 6 left and gets none, and the third takes entries 4 to 9.
    for (int i = 0; i < t.numAnims; ++i)
    {
        TextureAnim &a = t.anims[i];
        // Comparing with what is left, rather than adding to next, cannot overflow on a damaged
        // frame count; next never passes numEntries.
        if (a.NumFrames > 0 && a.NumFrames <= t.numEntries - next)
        {
            a.TextureAnimTable = &t.entries[next];
            next += a.NumFrames;
        }
        else
        {
            bReleasePrintf("LoaderTexturePack: texture animation %d of the pack at %p has %d frames for %d entries left\n",
                           i, chunk, static_cast<int>(a.NumFrames), t.numEntries - next);
            a.TextureAnimTable = nullptr;
            if (a.NumFrames != 0) // an empty animation is only still; more frames than the table holds is damage
                NoteChunkRefused();
        }
    }
    TextureAnimPackList.AddTail(pack);
    t.header->pTextureAnimPack = pack;
    // Comes last because it resolves the frames through the parent pack and the tables set above.
    pack->InitAnims();
}

void UnloadTextureAnimPack(bChunk *chunk)
{
    AnimTables t = FindAnimTables(chunk);
    if (!t.header || t.header->Version != 1 || !t.header->pTextureAnimPack)
        return;
    TextureAnimPack *pack = t.header->pTextureAnimPack;
    // The frames are released while the pack still has its tables; after that the node leaves the
    // list and its slot is given back.
    pack->ReleaseAnims();
    TextureAnimPackList.Remove(pack);
    delete pack;
    t.header->pTextureAnimPack = nullptr;
}

// The pack of a streaming pack's header and the part of a streamed entry that holds the
// texture's image and palette; false (reported) when the entry cannot hold its own records.
bool StreamedTexture(unsigned char *data, int size, TexturePackHeader *header, TexturePack **pack,
                     TextureInfo **texture)
{
    *pack = header ? header->pTexturePack.Get() : nullptr;
    if (!*pack || !data || size < kStreamedRecordsSize)
    {
        bReleasePrintf("TextureLoadedStreamingEntryCallback: entry of %d bytes without room for its records\n", size);
        return false;
    }
    // The records sit at the very end of the entry, so they are found from its size alone.
    unsigned char *records = data + size - kStreamedRecordsSize;
    // The address depends on both the buffer and the entry's size, and reading a TextureInfo
    // through a misaligned pointer is undefined.
    if (reinterpret_cast<uintptr_t>(records) % alignof(TextureInfo) != 0)
    {
        bReleasePrintf("TextureLoadedStreamingEntryCallback: records of an entry of %d bytes are not aligned\n", size);
        return false;
    }
    *texture = reinterpret_cast<TextureInfo *>(records);
    return true;
}

// Gives the span from the start of the image to the end of the palette, in bytes of the pack's
// data. An image at 65536 of 8192 bytes with a palette at 73728 of 1024 bytes gives start 65536
// and length 9216. The texture's fields must already be in the processor's order.
bool StreamedRange(const TextureInfo *texture, int size, int *start, int *length)
{
    // Placement plus size can exceed 32 bits in a damaged record, so the sums are made in 64.
    int64_t begin = texture->ImagePlacement;
    int64_t end = texture->PalettePlacement == -1 ? begin + texture->ImageSize
                                                  : int64_t(texture->PalettePlacement) + texture->PaletteSize;
    // The span has to fit in front of the records. A palette that ends before the image begins is
    // refused as well.
    if (end < begin || end - begin > size - kStreamedRecordsSize)
    {
        bReleasePrintf("TextureLoadedStreamingEntryCallback: texture 0x%08X claims bytes %d to %d of an entry of %d\n",
                       texture->NameHash, static_cast<int>(begin), static_cast<int>(end), size);
        return false;
    }
    *start = static_cast<int>(begin);
    *length = static_cast<int>(end - begin);
    return true;
}
} // namespace

TexturePack *LoadTexturePackHeaderChunk(bChunk *chunk)
{
    PackTables t = FindPackTables(chunk);
    if (!t.header || !t.header->EndianSwapped)
        SwapPackTables(t);
    if (!t.header)
    {
        bReleasePrintf("LoaderTexturePack: pack header chunk at %p has no header record\n", chunk);
        NoteChunkRefused();
        return nullptr;
    }
    // Set before the checks that can still refuse the pack, so loading the same chunk again does
    // not swap its tables a second time.
    t.header->EndianSwapped = 1;
    // Run-time fields start empty whatever the disc held.
    t.header->pTexturePack = nullptr;
    t.header->TextureIndexEntryTable = t.index;
    t.header->TextureStreamEntryTable = reinterpret_cast<eStreamingEntry *>(t.stream);
    for (int i = 0; i < t.numIndex; ++i)
        t.index[i].pTextureInfo = nullptr;
    // Texture i uses platform record i, and one count is passed for both tables. Two absent tables
    // agree at 0 and pass, as for a pack whose textures all arrive later.
    if (t.numPlats != t.numInfos)
    {
        bReleasePrintf("LoaderTexturePack: pack header at %p has %d textures but %d platform records\n", chunk,
                       t.numInfos, t.numPlats);
        NoteChunkRefused();
        return nullptr;
    }
    TexturePack *pack = new TexturePack(t.header, t.numIndex);
    if (!pack)
    {
        bReleasePrintf("LoaderTexturePack: no slot for the texture pack at %p\n", chunk);
        return nullptr;
    }
    t.header->pTexturePack = pack;
    if (t.infos)
        pack->AttachTextureTable(t.infos, t.plats, t.numInfos);
    return pack;
}

void UnloadTexturePackHeaderChunk(bChunk *chunk)
{
    PackTables t = FindPackTables(chunk);
    // A refused pack left this pointer null, so there is nothing to undo.
    if (!t.header || !t.header->pTexturePack)
        return;
    TexturePack *pack = t.header->pTexturePack;
    // Data goes first, since the range is matched against attached textures. For a streaming pack
    // the size is 0; its entries are unassigned one by one in their own callback.
    pack->UnAssignTextureData(0, pack->TextureDataSize);
    if (t.infos)
        pack->UnattachTextureTable(t.infos, t.numInfos);
    delete pack;
    t.header->pTexturePack = nullptr;
    // Cleared whichever pack this was, so no later animation pack can take a deleted pack as its
    // parent.
    PrevLoadedTexturePack = nullptr;
}

// The result tells whether the chunk ID belongs here, not whether loading worked: a refused chunk
// still answers 1.
int LoaderTexturePack(bChunk *chunk)
{
    switch (chunk->GetID())
    {
    case BCHUNK_TEXTURE_PACK:
        LoadTexturePackList(chunk);
        return 1;
    case BCHUNK_TEXTURE_VRAM_DATA:
        LoadVRAMDataChunk(chunk);
        return 1;
    case BCHUNK_TEXTURE_ANIM_PACK:
        LoadTextureAnimPack(chunk);
        return 1;
    default:
        return 0;
    }
}

int UnloaderTexturePack(bChunk *chunk)
{
    switch (chunk->GetID())
    {
    case BCHUNK_TEXTURE_PACK:
        UnloadTexturePackList(chunk);
        return 1;
    case BCHUNK_TEXTURE_VRAM_DATA:
        UnloadVRAMDataChunk(chunk);
        return 1;
    case BCHUNK_TEXTURE_ANIM_PACK:
        UnloadTextureAnimPack(chunk);
        return 1;
    default:
        return 0;
    }
}

bool TextureLoadedStreamingEntryCallback(unsigned char *data, int uncompressed_size, TexturePackHeader *header)
{
    TexturePack *pack;
    TextureInfo *texture;
    int start, length;
    if (!StreamedTexture(data, uncompressed_size, header, &pack, &texture))
        return false;
    // The placements and sizes are in disc order until this swap, so the range cannot be checked
    // earlier.
    texture->EndianSwap();
    if (!StreamedRange(texture, uncompressed_size, &start, &length))
    {
        // Put back in disc order, so another attempt with the same entry starts from the same
        // bytes.
        texture->EndianSwap();
        return false;
    }
    TextureInfoPlatInfo *plat = reinterpret_cast<TextureInfoPlatInfo *>(texture + 1);
    // Attached before the data is assigned, because assignment looks at attached textures alone.
    pack->AttachTextureInfo(texture, plat, nullptr);
    // The entry holds just this texture's part of the pack's data. Passing start makes a placement
    // equal to it land on the first byte of the entry.
    pack->AssignTextureData(reinterpret_cast<char *>(data), start, length);
    return true;
}

void TextureUnloadedStreamingEntryCallback(unsigned char *data, int uncompressed_size, TexturePackHeader *header)
{
    TexturePack *pack;
    TextureInfo *texture;
    int start, length;
    // The fields are still in the processor's order from loading, so the same range comes out
    // without a swap.
    if (!StreamedTexture(data, uncompressed_size, header, &pack, &texture) ||
        !StreamedRange(texture, uncompressed_size, &start, &length))
        return;
    // Called while the texture is still attached and has its data.
    eFixupReplacementTexturesAfterUnloading(texture);
    pack->UnAssignTextureData(start, length);
    pack->UnattachTextureInfo(texture, nullptr);
    // Back to disc order: the entry may be moved and loaded again.
    texture->EndianSwap();
}

bool TextureLoadingStreamingPackPhase1(unsigned char *start, int bytes_read, int *header_offset, int *header_length)
{
    if (!start || bytes_read < 16)
        return false;
    bChunk *first = reinterpret_cast<bChunk *>(start);
    // The second header lies directly behind the first, inside its data, and the third follows the
    // second's s1 bytes. With s1 = 48 the third is at 64 and 72 bytes must have been read; s2 =
    // 1000 then gives offset 64 and length 1016.
    bChunk *second = reinterpret_cast<bChunk *>(start + 8);
    EndianSwapChunkHeader(first);
    EndianSwapChunkHeader(second);
    int s1 = second->GetSize();
    // Summed in 64 bits, so a huge size cannot wrap round and pass.
    if (s1 < 0 || int64_t(16) + s1 + 8 > bytes_read)
        return false;
    bChunk *third = reinterpret_cast<bChunk *>(start + 16 + s1);
    EndianSwapChunkHeader(third);
    int s2 = third->GetSize();
    if (s2 < 0 || int64_t(s2) + 16 > 0x7FFFFFFF)
        return false;
    *header_offset = 16 + s1;
    *header_length = s2 + 16;
    return true;
}

bool TextureLoadingStreamingPackPhase2(bChunk *header_chunk, int size, eStreamingEntry **entries, int *num_entries,
                                       TexturePackHeader **header)
{
    // The order matters: pointer and size are tested before the header is read, and the size it
    // claims is tested before bVerifyChunks walks that far. GetSize leaves out the 8-byte chunk
    // header, hence the + 8. A negative result from bVerifyChunks is the good one.
    if (!header_chunk || size < static_cast<int>(sizeof(bChunk)) ||
        header_chunk->GetID() != BCHUNK_TEXTURE_PACK_HEADER || header_chunk->GetSize() < 0 ||
        int64_t(header_chunk->GetSize()) + 8 > size || bVerifyChunks(header_chunk, header_chunk->GetSize() + 8) >= 0)
    {
        bReleasePrintf("TextureLoadingStreamingPackPhase2: the pack header read is not a sound header chunk\n");
        return false;
    }
    TexturePack *pack = LoadTexturePackHeaderChunk(header_chunk);
    if (!pack)
        return false;
    // Searched again for numStream, which the header does not record.
    PackTables t = FindPackTables(header_chunk);
    *entries = t.header->TextureStreamEntryTable;
    // The loader reads as many entries as the table holds, whatever the index says.
    *num_entries = pack->NumTextures < t.numStream ? pack->NumTextures : t.numStream;
    *header = t.header;
    return true;
}

// Streamed entries have to be unloaded before this: once the header's pack pointer is null, their
// unload callback returns without detaching or swapping anything.
void TextureUnloadingStreamingPack(bChunk *header_chunk)
{
    UnloadTexturePackHeaderChunk(header_chunk);
}
