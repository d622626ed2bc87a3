/*
 * Finds textures by name hash among the loaded packs, and keeps every pointer to a texture in step
 * as packs and their image data come and go. Attaching a texture table links each record to its
 * pack's index and counts it in TextureLoadedTable; AssignTextureData then points the records at
 * their pixels, and only from then on does GetLoadedTexture answer them. GetTextureInfo searches a
 * small cache, then the pack list, then render targets and other sources. Unloading runs the same
 * steps backwards and clears the cache, so that no look-up returns a record that has gone.
 * Animation packs borrow textures from a parent pack and exchange their image data as time passes.
 */
#include "render/texture.h"

#include "base/bmath.h"
#include "base/shared_string.h"
#include "base/slot_pool.h"
#include "base/string_hash.h"
#include "cars/car_loader.h"
#include "main/game_flow.h"
#include "main/timer.h"
#include "render/e_init_engine.h"
#include "render/render_tables.h"
#include "render/render_target.h"
#include "render/solids.h"
#include "render/texture_plat.h"
#include "render/texture_scan.h"
#include "ui/feng.h"

#include <cmath>
#include <cstring>

SlotPool *TexturePackSlotPool = nullptr;
bTList<TexturePack> TexturePackList;
bTList<TextureAnimPack> TextureAnimPackList;
TextureVRAMDataHeader *TextureVRAMDataHeaderList = nullptr;
LoadedTable TextureLoadedTable;
// Direct-mapped cache: the low bits of a hash choose the slot, so kTextureInfoCacheSize must be a
// power of two. TextureInfoCacheSafety holds the hash each slot was filled for. The cache does not
// own its textures.
TextureInfo *TextureInfoCache[kTextureInfoCacheSize];
unsigned int TextureInfoCacheSafety[kTextureInfoCacheSize];
// Borrowed from the pack that holds kDefaultAlphaTextureHash; set on attach and null again once
// that record is unattached.
TextureInfo *DefaultTextureInfo = nullptr;
TexturePack *PrevLoadedTexturePack = nullptr;
int DuplicateTextureWarningEnabled = 0;

namespace
{
constexpr int kTexturePackSlots = 128;
// Both pack classes take their slots from the one pool, so a slot must fit the larger of them.
constexpr size_t kTexturePackSlotSize =
    sizeof(TexturePack) > sizeof(TextureAnimPack) ? sizeof(TexturePack) : sizeof(TextureAnimPack);

// A shared copy of a fixed-size name field, which need not end in a zero.
const char *ShareName(const char *field, size_t size, unsigned int *hash)
{
    // Room for 64 characters and the zero. Longer fields are cut, and the hash is taken of the cut
    // text.
    char text[65];
    size_t n = strnlen(field, size < sizeof(text) - 1 ? size : sizeof(text) - 1);
    memcpy(text, field, n);
    text[n] = 0;
    if (hash)
        *hash = bStringHash(text);
    return bAllocateSharedString(text);
}

// Whether [placement, placement + size) lies wholly in [start, start + length).
bool WhollyInside(int placement, int size, int start, int length)
{
    // 64-bit sums keep a placement near the top of the int range from overflowing. With start 1000
    // and length 500, a placement of 1400 fits at size 100 but not at 101. Size 0 is refused, so a
    // texture without a palette gets no palette pointer.
    int64_t begin = placement;
    return size > 0 && begin >= start && begin + size <= int64_t(start) + length;
}

bool StartsInside(int placement, int start, int length)
{
    return placement >= start && int64_t(placement) < int64_t(start) + length;
}

void ForgetCached(TextureInfo *texture)
{
    // Another texture whose hash has the same low bits may have taken the slot since, so it is
    // emptied only if it still holds this one.
    int slot = texture->NameHash & (kTextureInfoCacheSize - 1);
    if (TextureInfoCache[slot] == texture)
    {
        TextureInfoCache[slot] = nullptr;
        TextureInfoCacheSafety[slot] = 0;
    }
}

bool IsSkinCompositeTexture(unsigned int hash)
{
    // Unsigned subtraction tests both ends at once: a hash below the first dummy skin wraps round
    // to a huge number and fails the comparison.
    return hash - kDummySkin1TextureHash < static_cast<unsigned int>(kNumDummySkinTextures);
}
} // namespace

void eInitTextures()
{
    if (!TexturePackSlotPool)
        TexturePackSlotPool =
            bNewSlotPool(static_cast<int>(kTexturePackSlotSize), kTexturePackSlots, "TexturePackSlotPool", 0);
}

void TextureInfo::EndianSwap()
{
    // Walks the fields from NameHash to BaseImageSize as one run of 32-bit words, so the members
    // between them must stay contiguous and four bytes wide. A second call would undo the swap.
    for (uint32_t *word = &NameHash; word <= reinterpret_cast<uint32_t *>(&BaseImageSize); ++word)
        bEndianSwap32(word);
    bEndianSwap16(&Width);
    bEndianSwap16(&Height);
    bEndianSwap16(&NumPaletteEntries);
    // The same walk over 16-bit fields: a member put between ScrollTimeStep and ScaleT must be an
    // int16_t too.
    for (int16_t *half = &ScrollTimeStep; half <= &ScaleT; ++half)
        bEndianSwap16(half);
}

// The result is the fractional part of the scroll, with the sign of the movement. For
// TEXSCROLL_SNAP, time is first turned into a count of whole steps, so speed is then per step:
// time 1.3, step 0.5 and speed 0.25 give 2 steps and a scroll of 0.5. A zero step scrolls smoothly
// instead of dividing by zero.
float TextureInfo::GetScroll(float time, float speed, int scroll_type, float time_step)
{
    if (scroll_type == TEXSCROLL_NONE)
        return 0.0f;
    if (scroll_type == TEXSCROLL_SNAP && time_step != 0.0f)
        time = std::trunc(time / time_step);
    float x = time * speed;
    return x - std::trunc(x);
}

TexturePack::TexturePack(TexturePackHeader *header, int num_textures)
    : Name(nullptr), Filename(nullptr), NameHash(0), pPackHeader(header), NumTextures(num_textures), TextureDataSize(0)
{
    if (header)
    {
        Name = ShareName(header->Name, sizeof(header->Name), &NameHash);
        Filename = ShareName(header->Filename, sizeof(header->Filename), nullptr);
    }
    else
    {
        Name = bAllocateSharedString("<null>");
        Filename = bAllocateSharedString("<null>");
        NameHash = bStringHash("<null>");
    }
    // New packs join at the tail; GetTextureInfo moves a pack to the head when it finds a texture
    // there.
    TexturePackList.AddTail(this);
}

TexturePack::~TexturePack()
{
    TexturePackList.Remove(this);
    bFreeSharedString(Name);
    bFreeSharedString(Filename);
    if (PrevLoadedTexturePack == this)
        PrevLoadedTexturePack = nullptr;
    // An animation pack whose textures go with this pack stops, rather than write through them.
    for (TextureAnimPack *anims = TextureListFirst(TextureAnimPackList); anims;
         anims = TextureListNext(TextureAnimPackList, anims))
    {
        if (anims->ParentTexturePack == this)
        {
            // ReleaseAnims calls into the frames' textures, so the pack must be destroyed while
            // its texture records are still in memory.
            anims->ReleaseAnims();
            anims->ParentTexturePack = nullptr;
        }
    }
}

void *TexturePack::operator new(size_t) noexcept
{
    // Being noexcept, a null result makes the new expression yield null without running the
    // constructor, so callers must test for it.
    return TexturePackSlotPool ? bOMalloc(TexturePackSlotPool) : nullptr;
}

void TexturePack::operator delete(void *slot)
{
    if (slot)
        bFree(TexturePackSlotPool, slot);
}

TextureIndexEntry *TexturePack::GetTextureIndexEntry(unsigned int hash)
{
    if (!pPackHeader || !pPackHeader->TextureIndexEntryTable)
        return nullptr;
    return static_cast<TextureIndexEntry *>(ScanHashTableKey32(hash, pPackHeader->TextureIndexEntryTable, NumTextures,
                                                               0, sizeof(TextureIndexEntry)));
}

TextureInfo *TexturePack::GetTexture(unsigned int hash)
{
    // Answers an attached record even when its pixels are not in memory; GetLoadedTexture is the
    // stricter look-up.
    TextureIndexEntry *entry = GetTextureIndexEntry(hash);
    return entry ? entry->pTextureInfo.Get() : nullptr;
}

TextureInfo *TexturePack::GetLoadedTexture(unsigned int hash)
{
    // A zero count means nothing attached has this hash, which saves searching the pack's index.
    if (*TextureLoadedTable.GetPtr(hash) == 0)
        return nullptr;
    TextureInfo *texture = GetTexture(hash);
    // A palette is required only of a texture that has one (PaletteSize not 0).
    if (texture && texture->ImageData && (texture->PaletteSize == 0 || texture->PaletteData))
        return texture;
    return nullptr;
}

void TexturePack::AttachTextureTable(TextureInfo *infos, TextureInfoPlatInfo *plat_infos, int count)
{
    TextureIndexEntry *index = pPackHeader ? pPackHeader->TextureIndexEntryTable.Get() : nullptr;
    // Record i is expected to belong to index entry i. Records past the index get null, and
    // EntryOf then searches by hash.
    for (int i = 0; i < count; ++i)
        AttachTextureInfo(&infos[i], &plat_infos[i], index && i < NumTextures ? &index[i] : nullptr);
}

void TexturePack::UnattachTextureTable(TextureInfo *infos, int count)
{
    TextureIndexEntry *index = pPackHeader ? pPackHeader->TextureIndexEntryTable.Get() : nullptr;
    for (int i = 0; i < count; ++i)
        UnattachTextureInfo(&infos[i], index && i < NumTextures ? &index[i] : nullptr);
}

// The entry given, unless it is of another hash (a damaged table): then the entry of the
// texture's own hash, so that a look-up never answers a texture under another name.
TextureIndexEntry *TexturePack::EntryOf(TextureInfo *texture, TextureIndexEntry *index_entry)
{
    if (index_entry && index_entry->NameHash == texture->NameHash)
        return index_entry;
    return GetTextureIndexEntry(texture->NameHash);
}

// The run-time fields of a platform record as a freshly loaded one needs them: whatever the
// pack's bytes hold there is the packing tool's memory, never a list node, object or bucket of
// this run (mesh submission takes a set active bucket as the texture's).
static void ClearRunTimeFields(TextureInfoPlatInfo *plat)
{
    if (!plat)
        return;
    plat->Next = nullptr;
    plat->Prev = nullptr;
    plat->objClut = GXTlutObj();
    plat->obj = GXTexObj();
    plat->pActiveBucket = nullptr;
}

void TexturePack::AttachTextureInfo(TextureInfo *texture, TextureInfoPlatInfo *plat_info,
                                    TextureIndexEntry *index_entry)
{
    index_entry = EntryOf(texture, index_entry);
    if (index_entry)
    {
        // The entry is linked before the parent look-up below, which goes through the same index.
        index_entry->pTextureInfo = texture;
        TextureLoadedTable.NumLoaded++;
        ++*TextureLoadedTable.GetPtr(texture->NameHash);
    }
    // A texture with no parent hash is its own image parent. Any other parent is sought in this
    // pack only, and is found only if its record is already attached.
    texture->pImageParent = texture->ImageParentHash ? GetTexture(texture->ImageParentHash) : texture;
    texture->pTexturePack = this;
    // Pointers in a fresh record mean nothing until AssignTextureData sets them; null marks the
    // texture as not yet loaded.
    texture->ImageData = nullptr;
    texture->PaletteData = nullptr;
    ClearRunTimeFields(plat_info);
    texture->SetPlatInfo(plat_info);
    if (texture->NameHash == kDefaultAlphaTextureHash)
        DefaultTextureInfo = texture;
    eDirtyTextures = 1;
}

void TexturePack::UnattachTextureInfo(TextureInfo *texture, TextureIndexEntry *index_entry)
{
    index_entry = EntryOf(texture, index_entry);
    if (index_entry)
    {
        index_entry->pTextureInfo = nullptr;
        unsigned char *count = TextureLoadedTable.GetPtr(texture->NameHash);
        // The count is an unsigned byte, so taking one from 0 would wrap to 255 and make the hash
        // look loaded.
        if (*count > 0)
        {
            --*count;
            TextureLoadedTable.NumLoaded--;
        }
    }
    if (DefaultTextureInfo == texture)
        DefaultTextureInfo = nullptr;
    // The record goes with its chunk: a look-up must not find it in the cache afterwards.
    ForgetCached(texture);
}

// Placements are offsets within the pack's texture data, and base is where offset start landed in
// memory. With start 4096, an image placed at 5120 lies at base + 1024. The data may arrive in
// several blocks, one call for each; textures outside the block are left as they are.
void TexturePack::AssignTextureData(char *base, int start, int length)
{
    TextureIndexEntry *index = pPackHeader ? pPackHeader->TextureIndexEntryTable.Get() : nullptr;
    int loaded = 0;
    TextureInfo *only = nullptr;
    for (int i = 0; index && i < NumTextures; ++i)
    {
        TextureInfo *texture = index[i].pTextureInfo;
        if (!texture)
            continue;
        bool changed = false;
        // The whole image must lie in the block, not only its start, or drawing reads past it.
        if (WhollyInside(texture->ImagePlacement, texture->ImageSize, start, length))
        {
            unsigned char *image = reinterpret_cast<unsigned char *>(base + (texture->ImagePlacement - start));
            changed |= texture->ImageData.Get() != image;
            texture->ImageData = image;
        }
        if (WhollyInside(texture->PalettePlacement, texture->PaletteSize, start, length))
        {
            unsigned char *palette = reinterpret_cast<unsigned char *>(base + (texture->PalettePlacement - start));
            changed |= texture->PaletteData.Get() != palette;
            texture->PaletteData = palette;
        }
        // A palette that arrives before its image waits for it. If the image came first, Init runs
        // again when the palette lands. Data assigned again at the same address is not initialised
        // twice.
        if (changed && texture->ImageData)
        {
            texture->Init();
            ++loaded;
            only = texture;
        }
    }
    // Sent after the loop, so that GetLoadedTexture already answers the new textures. A single
    // texture is named; null stands for any other number.
    eNotifyTextureLoading(this, loaded == 1 ? only : nullptr, true);
    eDirtyTextures = 1;
}

void TexturePack::UnAssignTextureData(int start, int length)
{
    TextureIndexEntry *index = pPackHeader ? pPackHeader->TextureIndexEntryTable.Get() : nullptr;
    int unloaded = 0;
    TextureInfo *only = nullptr;
    for (int i = 0; index && i < NumTextures; ++i)
    {
        TextureInfo *texture = index[i].pTextureInfo;
        if (!texture)
            continue;
        bool changed = false;
        // Testing the start is enough here, because AssignTextureData sets a pointer only when the
        // whole image lay in its block.
        if (texture->ImageData && StartsInside(texture->ImagePlacement, start, length))
        {
            texture->ImageData = nullptr;
            changed = true;
        }
        if (texture->PaletteData && StartsInside(texture->PalettePlacement, start, length))
        {
            texture->PaletteData = nullptr;
            changed = true;
        }
        // Losing only the palette does not close the texture, but GetLoadedTexture refuses it from
        // then on.
        if (changed && !texture->ImageData)
        {
            texture->Close();
            int slot = texture->NameHash & (kTextureInfoCacheSize - 1);
            // Emptied whichever texture holds the slot; at worst another texture is searched for
            // once more.
            TextureInfoCache[slot] = nullptr;
            TextureInfoCacheSafety[slot] = 0;
            if (IsSkinCompositeTexture(texture->NameHash))
                FlushFromSkinCompositeCache(texture->NameHash);
            ++unloaded;
            only = texture;
        }
    }
    eNotifyTextureLoading(this, unloaded == 1 ? only : nullptr, false);
    eDirtyTextures = 1;
}

TextureInfo *GetTextureInfo(unsigned int name_hash, int return_default, int include_unloaded)
{
    if (name_hash != 0)
    {
        int slot = name_hash & (kTextureInfoCacheSize - 1);
        TextureInfo *cached = TextureInfoCache[slot];
        // Different hashes share a slot, so the stored hash must match as well as the record's
        // own.
        if (cached && TextureInfoCacheSafety[slot] == name_hash && cached->NameHash == name_hash)
            return cached;
        if (*TextureLoadedTable.GetPtr(name_hash) != 0)
        {
            for (TexturePack *pack = TextureListFirst(TexturePackList); pack;
                 pack = TextureListNext(TexturePackList, pack))
            {
                TextureInfo *texture = include_unloaded ? pack->GetTexture(name_hash) : pack->GetLoadedTexture(name_hash);
                if (!texture)
                    continue;
                // The pack goes to the head so that later searches reach it first, and it then
                // wins if another pack has the same hash. Relinking inside the walk is harmless
                // because the function returns before taking another step.
                TexturePackList.Remove(pack);
                TexturePackList.AddHead(pack);
                texture->UsedFlag = 1;
                TextureInfoCache[slot] = texture;
                TextureInfoCacheSafety[slot] = name_hash;
                return texture;
            }
        }
        // Textures from these two sources are not put in the cache, so they are looked up again on
        // each call.
        TextureInfo *texture = eGetRenderTargetTextureInfo(static_cast<int>(name_hash));
        if (!texture)
            texture = eGetOtherVantirTexture(name_hash);
        if (texture)
            return texture;
    }
    // A name hash of 0 comes straight here. The answer can be null even with return_default, while
    // no default texture is attached.
    return return_default ? DefaultTextureInfo : nullptr;
}

void eNotifyTextureLoading(TexturePack *pack, TextureInfo *texture, bool loading)
{
    eSolidNotifyTextureLoading(pack, texture, loading);
    FEngFontNotifyTextureLoading(pack, loading);
}

// Gives the pointer a holder should keep after a load or unload notice. On loading, only a holder
// showing the default texture is changed, and only if this pack has the real one. On unloading,
// only a holder of this pack's texture is changed, to a copy in another pack or else to the
// default.
TextureInfo *FixupTextureInfo(TextureInfo *current, unsigned int hash, TexturePack *pack, bool loading)
{
    if (loading)
    {
        if (current != DefaultTextureInfo)
            return current;
        TextureInfo *texture = pack->GetLoadedTexture(hash);
        if (!texture)
            return current;
        texture->UsedFlag = 1;
        return texture;
    }
    // Reads the current record, so holders must be fixed up before that record's memory is
    // released.
    if (!current || current->pTexturePack.Get() != pack || pack->GetLoadedTexture(hash))
        return current;
    TextureInfo *texture = GetTextureInfo(hash, 0, 0);
    return texture ? texture : DefaultTextureInfo;
}

// The same rules for holders that mark a missing texture with null instead of the default.
TextureInfo *FixupTextureInfoNull(TextureInfo *current, unsigned int hash, TexturePack *pack, bool loading)
{
    if (loading)
    {
        if (current)
            return current;
        TextureInfo *texture = pack->GetLoadedTexture(hash);
        if (texture)
            texture->UsedFlag = 1;
        return texture;
    }
    if (!current || current->pTexturePack.Get() != pack || pack->GetLoadedTexture(hash))
        return current;
    return GetTextureInfo(hash, 0, 0);
}

TextureInfo *eCreateTextureInfo()
{
    // Both halves are heap objects owned by the caller and freed by eDestroyTextureInfo. Records
    // attached to a pack go with their chunk and must not be passed there.
    TextureInfo *texture = new TextureInfo();
    texture->SetPlatInfo(new TextureInfoPlatInfo());
    return texture;
}

void eDestroyTextureInfo(TextureInfo *texture)
{
    // The platform record goes first, since its pointer is read from the texture.
    delete texture->PlatInfo.Get();
    delete texture;
}

void SetDuplicateTextureWarning(int enabled)
{
    DuplicateTextureWarningEnabled = enabled;
}

void *TextureAnimPack::operator new(size_t) noexcept
{
    return TexturePackSlotPool ? bOMalloc(TexturePackSlotPool) : nullptr;
}

void TextureAnimPack::operator delete(void *slot)
{
    if (slot)
        bFree(TexturePackSlotPool, slot);
}

void TextureAnimPack::InitAnims()
{
    for (int i = 0; i < NumTextureAnims; ++i)
    {
        TextureAnim *anim = &TextureAnimTable[i];
        TextureAnimEntry *frames = anim->TextureAnimTable;
        bool all = frames != nullptr;
        for (int k = 0; frames && k < anim->NumFrames; ++k)
        {
            TextureInfo *texture = ParentTexturePack ? ParentTexturePack->GetLoadedTexture(frames[k].NameHash) : nullptr;
            void *data = texture ? texture->CreateAnimData() : nullptr;
            // The texture is kept only along with its data, so ReleaseAnims gives back just what
            // was created here.
            frames[k].pTextureInfo = data ? texture : nullptr;
            frames[k].pPlatAnimData = data;
            all &= data != nullptr;
        }
        // One missing frame stops the whole animation: UpdateTextureAnimations uses every frame's
        // texture without testing for null.
        anim->Valid = all ? 1 : 0;
        anim->CurrentFrame = 0;
    }
}

void TextureAnimPack::ReleaseAnims()
{
    for (int i = 0; i < NumTextureAnims; ++i)
    {
        TextureAnim *anim = &TextureAnimTable[i];
        TextureAnimEntry *frames = anim->TextureAnimTable;
        for (int k = 0; frames && k < anim->NumFrames; ++k)
        {
            if (frames[k].pTextureInfo)
                frames[k].pTextureInfo->ReleaseAnimData(frames[k].pPlatAnimData);
            // Clearing both pointers makes a second call do nothing, as when the parent pack has
            // already stopped these animations.
            frames[k].pTextureInfo = nullptr;
            frames[k].pPlatAnimData = nullptr;
        }
        anim->Valid = 0;
    }
}

namespace
{
// The integer frame count at t seconds, as a cycle position of num_frames.
int AnimFrame(const TextureAnim &anim, float t)
{
    float frames = static_cast<float>(anim.FramesPerSecond) * t;
    // Larger counts would not fit a long long and give frame 0, as does NaN, which fails the
    // comparison.
    long long whole = std::fabs(frames) < 1e18f ? static_cast<long long>(frames) : 0;
    // At 10 frames a second, 1.25 seconds gives 12 whole frames, which is position 4 in a cycle of
    // 8. A negative count of -3 leaves remainder -3, moved up to 5.
    long long frame = whole % anim.NumFrames;
    return static_cast<int>(frame < 0 ? frame + anim.NumFrames : frame);
}
} // namespace

void UpdateTextureAnimations()
{
    // Outside the front end, a stopped world clock holds every animation, including those that run
    // on real time.
    if (!TheGameFlowManager.IsInFrontend() && WorldTimeElapsed == 0.0f)
        return;
    // Both clocks count sixtieths of a second: 150 frames are 2.5 seconds.
    float worldSeconds = static_cast<float>(WorldTimeFrames) / 60.0f;
    float realSeconds = static_cast<float>(RealTimeFrames) / 60.0f;
    for (TextureAnimPack *pack = TextureListFirst(TextureAnimPackList); pack;
         pack = TextureListNext(TextureAnimPackList, pack))
    {
        for (int i = 0; i < pack->NumTextureAnims; ++i)
        {
            TextureAnim *anim = &pack->TextureAnimTable[i];
            if (!anim->Valid)
                continue;
            int frame = AnimFrame(*anim, anim->TimeBase == 1 ? realSeconds : worldSeconds);
            if (frame == anim->CurrentFrame)
                continue;
            anim->CurrentFrame = frame;
            TextureAnimEntry *frames = anim->TextureAnimTable;
            // Each frame's texture shows the cycle from its own place, so a mesh using any of them
            // animates. With four frames at frame 1, textures 0 to 3 take the data of frames 1, 2,
            // 3 and 0.
            for (int j = 0; j < anim->NumFrames; ++j)
                frames[j].pTextureInfo->SetAnimData(frames[(frame + j) % anim->NumFrames].pPlatAnimData);
        }
    }
}
