/*
 * Sets up texture and palette objects, records what is loaded on the maps and in the palette
 * slots, and keeps decoded RGBA8 textures in a cache with a byte budget. GXLoadTexObj copies an
 * object onto a map and finds its cache entry, but decoding waits until HostGXGetMapTexture asks
 * for that map. That call finds the entry again, decodes it on first use, and after an
 * invalidation hashes the image bytes to see whether they changed. GXLoadTlut copies and hashes
 * the palette, and the hash is part of the cache key, so another palette leads to another entry.
 * It all works on the one record returned by Unit, without a lock.
 */
#include "host/gx_texture.h"

#include "host/gx_copy.h"
#include "host/gx_tex_decode.h"
#include "host/host_allocator.h"
#include "host/os_report.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{
// Identity of a cached texture. The image bytes are not part of it: a rewritten image keeps its
// entry and is caught by the contents hash, whereas a changed palette gives a new key.
struct CacheKey
{
    u32 image;
    u32 format;
    u32 width;
    u32 height;
    u32 levels;
    // Without this, an object with too few bytes would share an entry, and its refusal, with one
    // at the same address that holds the whole chain.
    u32 fits;    // the object holds every byte of the chain
    u64 palette; // hash of the palette slot's entries and format, 0 for direct formats

    bool operator==(const CacheKey &) const = default;
};

struct CacheKeyHash
{
    size_t operator()(const CacheKey &k) const
    {
        u64 h = k.image * 0x9E3779B97F4A7C15ull;
        // levels is shifted to leave bit 0 to fits. Collisions cost time but no correctness, since
        // the map compares whole keys.
        h ^= (u64(k.format) << 48) ^ (u64(k.width) << 32) ^ (u64(k.height) << 16) ^ (k.levels << 1) ^ k.fits;
        h ^= k.palette * 0xC2B2AE3D27D4EB4Full;
        return static_cast<size_t>(h ^ (h >> 31));
    }
};

// One cache slot, reused after DropEntry. It can be live without pixels, either not yet decoded or
// refused by the decoder.
struct CacheEntry
{
    CacheKey key{};
    bool live = false;
    bool decoded = false;      // the chain was decoded or refused since the entry was made
    u32 checkedInvalidate = 0; // invalidation count when the contents were last checked
    u64 contents = 0;          // hash of the image bytes decoded
    u64 lastUse = 0;
    std::vector<u8, HostAllocator<u8>> pixels;
    // view.pixels points into pixels, so a change to that buffer must be followed by a refresh of
    // the view.
    HostGXCachedTexture view{};
};

using EntryMap = std::unordered_map<CacheKey, u32, CacheKeyHash, std::equal_to<CacheKey>,
                                    HostAllocator<std::pair<const CacheKey, u32>>>;

struct TextureCache
{
    // Growth moves the entries, so a reference or a returned view must not be kept across a call
    // that can add one; a handle, being an index, is unaffected.
    std::vector<CacheEntry, HostAllocator<CacheEntry>> entries; // handle = index + 1
    std::vector<u32, HostAllocator<u32>> freeList;
    EntryMap byKey;
    u64 useClock = 0;
    // Sum of pixels.size() over the entries, kept in step by Decode and DropEntry.
    u64 bytes = 0;
    u64 budget = kHostGXTexCacheBudget;
    u32 decodes = 0;
    u32 rehashes = 0;
    void (*evictHook)(u32) = nullptr;
};

struct TextureUnit
{
    HostGXTextureState state{};
    TextureCache cache;
};

TextureUnit &Unit()
{
    // Made once and kept: the cache is host memory, not game memory, and lives for the program.
    static TextureUnit *unit = new (malloc(sizeof(TextureUnit))) TextureUnit;
    return *unit;
}

u16 LodFixed(float lod)
{
    // The negated test also turns a NaN into 0.
    if (!(lod > 0.0f))
        return 0;
    float clamped = lod > float(kHostGXMaxTexLevels - 1) ? float(kHostGXMaxTexLevels - 1) : lod;
    // Eight fraction bits: 2.5 becomes 640, and the upper limit of 10 becomes 2560.
    return static_cast<u16>(clamped * 256.0f);
}

s16 BiasFixed(float bias)
{
    float clamped = bias < -4.0f ? -4.0f : bias > 3.99f ? 3.99f : bias;
    // The limits -4 and 3.99 become -1024 and 1021, the cast dropping the fraction.
    return static_cast<s16>(clamped * 256.0f);
}

bool UsesMips(u8 filter)
{
    return filter >= GX_NEAR_MIP_NEAR && filter <= GX_LIN_MIP_LIN;
}

u32 TlutCapacity(u32 name)
{
    return name >= GX_BIGTLUT0 ? kHostGXBigTlutEntries : kHostGXTlutEntries;
}

// Uses the palette slot as it is now, so the same object can give another key after GXLoadTlut.
CacheKey KeyOf(const GXTexObj &obj, const HostGXTextureState &state)
{
    u32 levels = HostGXTexObjLevels(obj);
    u32 needed = HostGXTexImageSize(obj.format, obj.width, obj.height, levels);
    u32 fits = obj.image.Get() != nullptr && needed != 0 && needed <= obj.imageSize;
    CacheKey key{obj.image.Raw(), obj.format, obj.width, obj.height, levels, fits, 0};
    if (obj.flags & kHostGXTexColourIndexed)
    {
        // The final | 1 keeps a loaded palette's value from being 0, which stands for an unloaded
        // slot or a direct format.
        const HostGXTlutSlot &slot = state.tluts[obj.tlutName < GX_MAX_TLUT_ALL ? obj.tlutName : 0];
        // An unloaded slot and each loaded palette give distinct keys.
        key.palette = slot.loaded ? (slot.hash ^ (u64(slot.format) << 56) ^ (u64(slot.fits) << 60)) | 1 : 0;
    }
    return key;
}

// Empties a slot and offers its index for reuse. The vector is not shortened, so other handles and
// references to other entries stay valid, which Decode relies on across MakeRoom.
void DropEntry(TextureCache &cache, u32 index)
{
    CacheEntry &e = cache.entries[index];
    // Has to run while the view still holds the back end's handle, which the reset below forgets.
    if (cache.evictHook != nullptr && e.view.backendHandle != 0)
        cache.evictHook(e.view.backendHandle);
    cache.bytes -= e.pixels.size();
    cache.byKey.erase(e.key);
    e.pixels.clear();
    e.pixels.shrink_to_fit();
    e = CacheEntry{};
    cache.freeList.push_back(index);
}

bool IsBound(const HostGXTextureState &state, u32 handle)
{
    for (u32 m = 0; m < GX_MAX_TEXMAP; ++m)
    {
        if (state.mapLoaded[m] && state.maps[m].cacheHandle == handle)
            return true;
    }
    return false;
}

// Drops the least recently drawn textures that are not on a map until incoming more bytes fit.
void MakeRoom(TextureUnit &unit, u64 incoming)
{
    TextureCache &cache = unit.cache;
    while (cache.bytes + incoming > cache.budget)
    {
        u32 oldest = ~0u;
        for (u32 i = 0; i < cache.entries.size(); ++i)
        {
            const CacheEntry &e = cache.entries[i];
            // Dropping an entry without pixels would free nothing. Skipping those also protects
            // the entry that Decode has just emptied.
            if (e.live && !e.pixels.empty() && !IsBound(unit.state, i + 1) &&
                (oldest == ~0u || e.lastUse < cache.entries[oldest].lastUse))
                oldest = i;
        }
        // Whatever still holds pixels is on a map, so the budget is exceeded rather than a bound
        // texture dropped.
        if (oldest == ~0u)
            return;
        DropEntry(cache, oldest);
    }
}

u32 FindOrAdd(TextureCache &cache, const CacheKey &key)
{
    auto found = cache.byKey.find(key);
    if (found != cache.byKey.end())
        return found->second + 1;
    u32 index;
    if (!cache.freeList.empty())
    {
        index = cache.freeList.back();
        cache.freeList.pop_back();
    }
    else
    {
        index = static_cast<u32>(cache.entries.size());
        cache.entries.emplace_back();
    }
    CacheEntry &e = cache.entries[index];
    // The slot is new or was reset by DropEntry, so the fields not set here have their defaults.
    e.key = key;
    e.live = true;
    e.view.handle = index + 1;
    cache.byKey.emplace(key, index);
    return index + 1;
}

u32 Resolve(TextureUnit &unit, const GXTexObj &obj)
{
    CacheKey key = KeyOf(obj, unit.state);
    u32 handle = obj.cacheHandle;
    TextureCache &cache = unit.cache;
    // A remembered handle may be stale, its entry dropped and the slot given to another texture,
    // so the key is compared too. A match saves the map lookup.
    if (handle != 0 && handle <= cache.entries.size() && cache.entries[handle - 1].live &&
        cache.entries[handle - 1].key == key)
        return handle;
    return FindOrAdd(cache, key);
}

// Fills the entry; contents is the caller's hash of the image bytes. A refusal is recorded as
// well, with null pixels in the view, so it is not tried and reported again while the entry and
// its contents stay the same.
void Decode(TextureUnit &unit, CacheEntry &e, const GXTexObj &obj, u64 contents)
{
    TextureCache &cache = unit.cache;
    const CacheKey &k = e.key;
    HostGXPalette palette{};
    if (obj.flags & kHostGXTexColourIndexed)
    {
        const HostGXTlutSlot &slot = unit.state.tluts[obj.tlutName < GX_MAX_TLUT_ALL ? obj.tlutName : 0];
        // An unloaded or refused slot leaves the palette null, which CheckPalette turns down.
        if (slot.loaded && slot.fits)
            palette = {slot.bytes, u32(slot.entries) * 2, slot.format, slot.entries};
    }
    u32 outSize = HostGXDecodedSize(k.width, k.height, k.levels);
    // The old pixels are taken off the count and cleared before MakeRoom, so they do not crowd out
    // other textures and this entry cannot be chosen for dropping.
    cache.bytes -= e.pixels.size();
    e.pixels.clear();
    MakeRoom(unit, outSize);
    e.pixels.resize(outSize);
    HostGXDecodeStatus status = HostGXDecodeTexture(static_cast<const u8 *>(obj.image.Get()), obj.imageSize, k.format,
                                                    k.width, k.height, k.levels, &palette, e.pixels.data(), outSize);
    if (status != HOSTGX_DECODE_OK)
    {
        OSReport("GX: texture at 0x%08x (format %u, %u x %u, %u levels, %u bytes held): %s; drawn as the default\n",
                 k.image, k.format, k.width, k.height, k.levels, obj.imageSize, HostGXDecodeStatusName(status));
        e.pixels.clear();
        e.pixels.shrink_to_fit();
    }
    cache.bytes += e.pixels.size();
    ++cache.decodes;
    e.decoded = true;
    e.contents = contents;
    e.view.width = k.width;
    e.view.height = k.height;
    e.view.levels = k.levels;
    e.view.format = k.format;
    e.view.pixels = e.pixels.empty() ? nullptr : e.pixels.data();
    e.view.opaque = !e.pixels.empty();
    // Reads the alpha byte of each texel in all levels, stopping at the first that is not 255.
    for (size_t i = 3; i < e.pixels.size() && e.view.opaque; i += 4)
        e.view.opaque = e.pixels[i] == 255;
    // Moves on after a refusal too, since the view's pixels have changed then as well.
    ++e.view.version;
}

// Hash of the bytes the chain reads; 0 when they are not all held (the decode then refuses).
u64 ContentsOf(const GXTexObj &obj, const CacheKey &k)
{
    // Tile padding is included, so a change there alone also causes a new decode.
    u32 size = HostGXTexImageSize(k.format, k.width, k.height, k.levels);
    if (obj.image.Get() == nullptr || size == 0 || size > obj.imageSize)
        return 0;
    return HostGXHashBytes(obj.image.Get(), size);
}
} // namespace

void GXInitTexObj(GXTexObj *obj, void *image, u16 width, u16 height, GXTexFmt format, GXTexWrapMode wrapS,
                  GXTexWrapMode wrapT, GXBool mipmap)
{
    *obj = GXTexObj{};
    obj->image = image;
    obj->width = width;
    obj->height = height;
    obj->format = static_cast<u8>(format);
    obj->wrapS = static_cast<u8>(wrapS);
    obj->wrapT = static_cast<u8>(wrapT);
    obj->flags = mipmap ? kHostGXTexMipmap : 0;
    obj->magFilter = GX_LINEAR;
    u32 levels = mipmap && width != 0 && height != 0 ? HostGXTexMaxLevels(width, height) : 1;
    if (mipmap)
    {
        obj->minFilter = GX_LIN_MIP_LIN;
        // 64 x 64 has 7 levels, so maxLod is 6 x 256 = 1536, which HostGXTexObjLevels turns back
        // into 7.
        obj->maxLod = static_cast<u16>((levels - 1) * 256);
    }
    else
    {
        obj->minFilter = GX_LINEAR;
    }
    // Takes the whole chain to be present at image; HostGXSetTexObjImageSize can replace the
    // figure afterwards.
    obj->imageSize = HostGXTexImageSize(format, width, height, levels);
}

void GXInitTexObjCI(GXTexObj *obj, void *image, u16 width, u16 height, GXCITexFmt format, GXTexWrapMode wrapS,
                    GXTexWrapMode wrapT, GXBool mipmap, u32 tlutName)
{
    // Must come first, because it resets the whole object, flags and palette slot included.
    GXInitTexObj(obj, image, width, height, static_cast<GXTexFmt>(format), wrapS, wrapT, mipmap);
    obj->flags |= kHostGXTexColourIndexed;
    obj->tlutName = static_cast<u8>(tlutName < GX_MAX_TLUT_ALL ? tlutName : 0u);
    if (tlutName >= GX_MAX_TLUT_ALL)
        OSReport("GX: palette slot %u does not exist; slot 0 used\n", tlutName);
}

void GXInitTexObjLOD(GXTexObj *obj, GXTexFilter minFilter, GXTexFilter magFilter, float minLod, float maxLod,
                     float lodBias, GXBool biasClamp, GXBool doEdgeLod, GXAnisotropy maxAniso)
{
    obj->minFilter = static_cast<u8>(minFilter);
    obj->magFilter = static_cast<u8>(magFilter);
    obj->minLod = LodFixed(minLod);
    obj->maxLod = LodFixed(maxLod);
    obj->lodBias = BiasFixed(lodBias);
    // Replaces two option bits and keeps the mipmap and colour-indexed flags from initialisation.
    obj->flags = static_cast<u8>((obj->flags & ~(kHostGXTexBiasClamp | kHostGXTexEdgeLod)) |
                                 (biasClamp ? kHostGXTexBiasClamp : 0) | (doEdgeLod ? kHostGXTexEdgeLod : 0));
    obj->maxAniso = static_cast<u8>(maxAniso);
}

void GXInitTlutObj(GXTlutObj *obj, void *lut, GXTlutFmt format, u16 numEntries)
{
    *obj = GXTlutObj{};
    obj->lut = lut;
    obj->numEntries = numEntries;
    obj->format = static_cast<u8>(format);
    obj->lutSize = u32(numEntries) * 2;
}

void GXLoadTlut(GXTlutObj *obj, u32 tlutName)
{
    TextureUnit &unit = Unit();
    ++unit.state.tlutLoads;
    if (tlutName >= GX_MAX_TLUT_ALL)
    {
        OSReport("GX: GXLoadTlut into slot %u, which does not exist\n", tlutName);
        return;
    }
    HostGXTlutSlot &slot = unit.state.tluts[tlutName];
    // Entries beyond the slot's capacity are cut off, not refused, though the test below still
    // wants bytes for all the declared ones.
    u32 entries = obj->numEntries < TlutCapacity(tlutName) ? obj->numEntries : TlutCapacity(tlutName);
    // Set for a refused palette too, which leaves the slot with no entries, so its earlier palette
    // is no longer used.
    slot.loaded = 1;
    slot.format = obj->format;
    slot.fits = obj->lut.Get() != nullptr && obj->lutSize / 2 >= obj->numEntries && obj->format <= GX_TL_RGB5A3;
    slot.entries = static_cast<u16>(slot.fits ? entries : 0);
    if (!slot.fits)
        OSReport("GX: palette at 0x%08x (%u entries, %u bytes held) refused\n", obj->lut.Raw(), obj->numEntries,
                 obj->lutSize);
    else
        memcpy(slot.bytes, obj->lut.Get(), size_t(entries) * 2);
    // Taken over the slot's copy: later writes to the program's palette have no effect until it is
    // loaded again.
    slot.hash = HostGXHashBytes(slot.bytes, u32(slot.entries) * 2);
}

void GXLoadTexObj(GXTexObj *obj, GXTexMapID map)
{
    TextureUnit &unit = Unit();
    ++unit.state.texLoads;
    if (static_cast<u32>(map) >= GX_MAX_TEXMAP)
    {
        OSReport("GX: GXLoadTexObj onto map %u, which does not exist\n", static_cast<u32>(map));
        return;
    }
    // Kept in the caller's object too, so loading it again can skip the lookup. The map gets a
    // copy, which later changes to the object do not reach.
    obj->cacheHandle = Resolve(unit, *obj);
    unit.state.maps[map] = *obj;
    unit.state.mapLoaded[map] = 1;
}

void GXInvalidateTexAll()
{
    // Nothing is dropped or hashed here; an entry notices the new count when HostGXGetMapTexture
    // next returns it, so undrawn textures cost nothing.
    ++Unit().state.invalidates;
}

u16 GXGetTexObjWidth(const GXTexObj *obj)
{
    return obj->width;
}

u16 GXGetTexObjHeight(const GXTexObj *obj)
{
    return obj->height;
}

GXTexFmt GXGetTexObjFmt(const GXTexObj *obj)
{
    return static_cast<GXTexFmt>(obj->format);
}

void HostGXSetTexObjImageSize(GXTexObj *obj, u32 bytes)
{
    // Has to follow GXInitTexObj, which sets the size itself, and precede GXLoadTexObj, which
    // copies the object.
    obj->imageSize = bytes;
}

void HostGXSetTlutObjSize(GXTlutObj *obj, u32 bytes)
{
    obj->lutSize = bytes;
}

u32 HostGXTexObjLevels(const GXTexObj &obj)
{
    // A mipmapped object given a filter without mipmaps is read as a single level.
    if (!(obj.flags & kHostGXTexMipmap) || !UsesMips(obj.minFilter))
        return 1;
    u32 levels = obj.maxLod / 256 + 1;
    u32 full = HostGXTexMaxLevels(obj.width, obj.height);
    return levels < full ? levels : full ? full : 1;
}

const HostGXTextureState &HostGXGetTextureState()
{
    return Unit().state;
}

void HostGXResetTextureState()
{
    HostGXResetCopyTargets();
    TextureUnit &unit = Unit();
    for (u32 i = 0; i < unit.cache.entries.size(); ++i)
    {
        // Dropped one by one so that the evict hook hears of each back-end handle; the hook itself
        // outlasts the reset.
        if (unit.cache.entries[i].live)
            DropEntry(unit.cache, i);
    }
    unit.cache.entries.clear();
    unit.cache.freeList.clear();
    unit.cache.byKey.clear();
    unit.cache.bytes = 0;
    unit.cache.decodes = 0;
    unit.cache.rehashes = 0;
    unit.cache.useClock = 0;
    unit.cache.budget = kHostGXTexCacheBudget;
    unit.state = HostGXTextureState{};
}

const HostGXCachedTexture *HostGXGetMapTexture(GXTexMapID map)
{
    TextureUnit &unit = Unit();
    if (static_cast<u32>(map) >= GX_MAX_TEXMAP || !unit.state.mapLoaded[map])
        return nullptr;
    // A reference to the map's own copy, so the handle found below is stored where IsBound looks
    // for it.
    GXTexObj &obj = unit.state.maps[map];
    // A copy from the EFB to the image's address is the texture there, not the bytes in memory.
    if (const HostGXCachedTexture *copy = HostGXFindCopyTarget(obj.image.Raw(), obj.width, obj.height, obj.format))
        return copy;
    // The palette slot may have been loaded again since the object was.
    obj.cacheHandle = Resolve(unit, obj);
    CacheEntry &e = unit.cache.entries[obj.cacheHandle - 1];
    if (!e.decoded)
    {
        Decode(unit, e, obj, ContentsOf(obj, e.key));
        e.checkedInvalidate = unit.state.invalidates;
    }
    else if (e.checkedInvalidate != unit.state.invalidates)
    {
        // Unchanged bytes cost a hash but no decode, and storing the count spares further calls
        // both until the next invalidation.
        ++unit.cache.rehashes;
        u64 contents = ContentsOf(obj, e.key);
        if (contents != e.contents)
            Decode(unit, e, obj, contents);
        e.checkedInvalidate = unit.state.invalidates;
    }
    e.lastUse = ++unit.cache.useClock;
    return &e.view;
}

void HostGXSetBackendHandle(u32 cacheHandle, u32 backendHandle)
{
    TextureCache &cache = Unit().cache;
    if (cacheHandle != 0 && cacheHandle <= cache.entries.size() && cache.entries[cacheHandle - 1].live)
        cache.entries[cacheHandle - 1].view.backendHandle = backendHandle;
}

void HostGXSwapMaps(GXTexObj (&maps)[GX_MAX_TEXMAP], u8 (&loaded)[GX_MAX_TEXMAP], u32 *invalidates)
{
    // A second call with the same arguments puts everything back. Textures on the maps swapped out
    // do not count as bound meanwhile and may be dropped; Resolve then adds them anew. Palette
    // slots are not swapped.
    HostGXTextureState &state = Unit().state;
    std::swap(state.maps, maps);
    std::swap(state.mapLoaded, loaded);
    std::swap(state.invalidates, *invalidates);
}

void HostGXSetTexCacheBudget(u64 bytes)
{
    // Drops nothing by itself; MakeRoom applies the new limit at the next decode.
    Unit().cache.budget = bytes;
}

void HostGXSetTexEvictHook(void (*hook)(u32 backendHandle))
{
    Unit().cache.evictHook = hook;
}

HostGXTexCacheStats HostGXGetTexCacheStats()
{
    const TextureCache &cache = Unit().cache;
    // The first figure counts refused and not yet decoded entries as well, since they too are in
    // byKey.
    return {static_cast<u32>(cache.byKey.size()), cache.decodes, cache.rehashes, cache.bytes};
}
