/*
 * Turns a ride's parts into finished paint in its composite target texture. The ride version of
 * CompositeSkin collects the colours, locks the vinyl and its mask, waits for the renderer, tints
 * the rim and, unless the cache record matches, hands one SkinCompositeParams to the 8-bit or
 * 32-bit compositor. The 8-bit route works on indices: base and swatch colours take entries 0 to
 * 4, vinyl colours follow, and partly covered pixels gather in BlendLists to share what entries
 * remain. Both compositors use swatch_offset_cache, which has to be filled from a target's
 * original pixels before they are overwritten.
 */
#include "cars/skin_composite.h"

#include "base/bprintf.h"
#include "base/memory_pool.h"
#include "base/string_hash.h"
#include "cars/car_info.h"
#include "cars/colour_quantiser.h"
#include "cars/ride_info.h"
#include "cars/skin_composite_hashes.h"
#include "render/draw_sync.h"
#include "render/texture.h"

#include <cstring>

// Static storage starts it with zero Counts and Built false, which both builders rely on, as
// neither resets the counts.
SwatchOffsetCache swatch_offset_cache;
SkinCompositeParams SkinCompositeParameterCache[kNumSkinCompositeTargets];

namespace
{
constexpr float kOneOver255 = 1.0f / 255.0f; // 0x3B808081
constexpr float kOneOver15 = 1.0f / 15.0f;   // 0x3D888889
constexpr float kMaskScale = 0.0078125f;     // mask values weigh m / 128
constexpr int kPaletteColours = 256;
constexpr int kFirstFreeEntry = 5; // after the base colour and the four swatches
// Marks a pixel whose blended colour still awaits a palette entry, so entry 255 is never given to
// a blend.
constexpr unsigned char kBlendedIndex = 255;
constexpr int kSamplingFactor = 20;
constexpr int kTopOfPool = 0x40;
constexpr unsigned int kMarkers8[kNumSwatches] = {0xA00000F0, 0xA000F000, 0xA0F00000, 0xA0F000F0};
constexpr unsigned int kMarkers32[kNumSwatches] = {0xBF0000FF, 0xBF00FF00, 0xBFFF0000, 0xBFFF00FF};

unsigned int ByteOf(unsigned int colour, int k)
{
    return (colour >> (24 - 8 * k)) & 0xFF;
}

unsigned int FromBytes(const unsigned int bytes[4])
{
    return bytes[0] << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3];
}

// 32-bit texels stay in the console's byte order.
unsigned int ReadTexel(const unsigned char *p)
{
    return unsigned(p[0]) << 24 | unsigned(p[1]) << 16 | unsigned(p[2]) << 8 | p[3];
}

void WriteTexel(unsigned char *p, unsigned int v)
{
    for (int k = 0; k < 4; ++k)
        p[k] = static_cast<unsigned char>(ByteOf(v, k));
}

// Exchanges bits 24 to 31 with bits 8 to 15 and leaves the other two bytes: 0x11223344 becomes
// 0x33221144. Applying it twice restores the value.
unsigned int SwapBytes02(unsigned int c)
{
    return (c & 0x00FF00FF) | (c & 0xFF000000) >> 16 | (c & 0x0000FF00) << 16;
}

// wa is a's share and b gets the rest. Both products are cut to whole numbers before they are
// added, so 200 over 100 at 0.75 gives 150 + 25 = 175.
unsigned int Blend2(unsigned int a, unsigned int b, float wa)
{
    unsigned int colours[2] = {a, b};
    float weights[2] = {wa, 1.0f - wa};
    return GetBlendColour(colours, weights, 2, false);
}

float MaskWeight(unsigned int m)
{
    const float w = static_cast<float>(m) * kMaskScale;
    return w < 1.0f ? w : 1.0f;
}

int PixelCount(const TextureInfo *t)
{
    return t->Width > 0 && t->Height > 0 ? t->Width * t->Height : 0;
}

// The image is there and holds W x H pixels of the size.
bool HoldsPixels(const TextureInfo *t, int bytes_per_pixel)
{
    const int n = PixelCount(t);
    return t->ImageData && n > 0 && static_cast<long long>(t->ImageSize) >= static_cast<long long>(n) * bytes_per_pixel;
}

bool SameSize(const TextureInfo *a, const TextureInfo *b)
{
    return a->Width == b->Width && a->Height == b->Height;
}

bool Is32Bit(const TextureInfo *t)
{
    return t->ImageCompressionType == TEXCOMP_32BIT;
}

unsigned int *LockColours(TextureInfo *t)
{
    return static_cast<unsigned int *>(t->LockPalette(TEXLOCK_READWRITE));
}

// --- Swatches ---

void BuildSwatches8(unsigned char *pixels, const unsigned int *palette, int n)
{
    // Finds the palette entry that holds each marker, then records the pixels using it. This needs
    // the target's own palette, so it has to run before CompositeSkin writes entries 0 to 4.
    int index[kNumSwatches];
    for (int k = 0; k < kNumSwatches; ++k)
    {
        index[k] = -1;
        for (int i = 0; i < kPaletteColours && index[k] < 0; ++i)
            if (palette[i] == kMarkers8[k])
                index[k] = i;
    }
    SwatchOffsetCache &cache = swatch_offset_cache;
    for (int off = 0; off < n; ++off)
    {
        // The pixel is rewritten for the new palette: k + 1 for a recorded swatch, 0 for the rest,
        // marker pixels past the limit included.
        unsigned char value = 0;
        for (int k = 0; k < kNumSwatches; ++k)
        {
            if (index[k] == pixels[off] && cache.Counts[k] < kMaxSwatchPixels)
            {
                cache.Offsets[k][cache.Counts[k]++] = off;
                value = static_cast<unsigned char>(k + 1);
            }
        }
        pixels[off] = value;
    }
    cache.Built = true;
}

void BuildSwatches32(const unsigned char *texels, int n)
{
    SwatchOffsetCache &cache = swatch_offset_cache;
    for (int off = 0; off < n; ++off)
    {
        const unsigned int t = ReadTexel(texels + 4 * off);
        for (int k = 0; k < kNumSwatches; ++k)
            if (t == kMarkers32[k] && cache.Counts[k] < kMaxSwatchPixels)
                cache.Offsets[k][cache.Counts[k]++] = off;
    }
    // Set even when no marker was found, so later targets are not searched.
    cache.Built = true;
}

// The lists were built from the first target; one of another size keeps only the offsets inside.
template <typename Write>
void WriteSwatches(int n, Write write)
{
    for (int k = 0; k < kNumSwatches; ++k)
        for (int i = 0; i < swatch_offset_cache.Counts[k]; ++i)
            if (swatch_offset_cache.Offsets[k][i] < n)
                write(swatch_offset_cache.Offsets[k][i], k);
}

// --- 8-bit compositing ---

struct BlendPixel
{
    uint16_t x, y;
};

// Pixels[i] and Colours[i] describe the same pixel. There is no destructor, so whoever calls
// Allocate must also call Free.
struct BlendLists
{
    BlendPixel *Pixels = nullptr;
    unsigned int *Colours = nullptr;
    int Count = 0;
    int Skipped = 0;

    // Each list takes 49152 x 4 = 196608 bytes. CompositeSkin can ignore a false result because
    // Add tests both pointers and then refuses every pixel.
    bool Allocate()
    {
        const int flags = GetVirtualMemoryPoolNumber() | kTopOfPool;
        Pixels = static_cast<BlendPixel *>(bMalloc(kMaxBlendedPixels * static_cast<int>(sizeof(BlendPixel)), flags));
        Colours =
            static_cast<unsigned int *>(bMalloc(kMaxBlendedPixels * static_cast<int>(sizeof(unsigned int)), flags));
        return Pixels && Colours;
    }
    void Free()
    {
        if (Pixels)
            bFree(Pixels);
        if (Colours)
            bFree(Colours);
        Pixels = nullptr;
        Colours = nullptr;
    }
    bool Add(int x, int y, unsigned int colour)
    {
        // A refusal is counted for the report in CompositeSkin, and false tells LayVinyl8 to
        // settle for an unblended colour.
        if (!Pixels || !Colours || Count >= kMaxBlendedPixels)
        {
            ++Skipped;
            return false;
        }
        Pixels[Count] = BlendPixel{static_cast<uint16_t>(x), static_cast<uint16_t>(y)};
        Colours[Count++] = colour;
        return true;
    }
};

unsigned int VinylColour(const VinylLayerInfo &layer, unsigned int c)
{
    unsigned int remap[4];
    memcpy(remap, layer.m_RemapColours, sizeof(remap));
    return RemapColour(c, remap);
}

// Expects pixels to hold only 0 to 4 and those palette entries to be set already, since a blend
// mixes the vinyl with palette[pixels[off]]. The vinyl's own entries can be written later, as its
// colours are read from its own palette here.
void LayVinyl8(const TextureInfo *target, unsigned char *pixels, const unsigned int *palette,
               const VinylLayerInfo &layer, BlendLists &lists)
{
    const int w = target->Width, h = target->Height;
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            const int off = y * w + x;
            const unsigned int m = (layer.m_LayerMaskPaletteData[layer.m_LayerMaskData[off]] >> 16) & 0xFF;
            if (m == 0)
                continue;
            const unsigned char index = layer.m_LayerImageData[off];
            unsigned int c = layer.m_LayerImagePaletteData[index];
            if (layer.m_RemapPalette)
                c = VinylColour(layer, c);
            // A vinyl index past 250 wraps in the byte, as the palette holds no more.
            const unsigned char vinylPixel = static_cast<unsigned char>(index + kFirstFreeEntry);
            // Mask values from 128 replace the pixel and 1 to 127 mix. Mask 96 weighs 0.75, so a
            // vinyl byte of 200 over a paint byte of 100 is listed as 175 while the pixel waits as
            // 255. If the lists refuse it, 64 is the halfway point: from there the vinyl wins,
            // below it the paint stays.
            if (m > 127)
                pixels[off] = vinylPixel;
            else if (lists.Add(x, y, Blend2(c, palette[pixels[off]], MaskWeight(m))))
                pixels[off] = kBlendedIndex;
            else if (m >= 64)
                pixels[off] = vinylPixel; // skipped: the heavier of the two colours
        }
    }
}

void QuantiseBlends(unsigned char *pixels, int width, unsigned int *palette, int f, const BlendLists &lists,
                    unsigned char *bytes)
{
    // f is the first entry after the vinyl's colours, and entries f to 254 get filled. With 249
    // vinyl colours f is 254 and one entry is left.
    const int freeEntries = kBlendedIndex - f;
    // The quantiser keeps its network between these calls, so their order matters: the palette is
    // read after learn and unbiasnet, and inxsearch needs the index that inxbuild makes.
    initnet(bytes, 4 * lists.Count, freeEntries, kSamplingFactor);
    learn();
    unbiasnet();
    for (int j = 0; j < freeEntries; ++j)
    {
        unsigned char c0, c1, c2, c3;
        nqGetPaletteEntry(j, c2, c1, c0, c3);
        palette[f + j] = unsigned(c0) | unsigned(c1) << 8 | unsigned(c2) << 16 | unsigned(c3) << 24;
    }
    inxbuild();
    for (int i = 0; i < lists.Count; ++i)
    {
        unsigned char &pixel = pixels[lists.Pixels[i].y * width + lists.Pixels[i].x];
        if (pixel != kBlendedIndex)
            continue;
        const unsigned char *c = bytes + 4 * i;
        const int found = inxsearch(c[0], c[1], c[2], c[3]);
        // A search result outside the free entries falls back to the base paint in entry 0.
        pixel = static_cast<unsigned char>(found >= 0 && found < freeEntries ? f + found : 0);
    }
}

void ResolveBlends(unsigned char *pixels, int width, unsigned int *palette, int f, const BlendLists &lists)
{
    int count = lists.Count;
    // Also covers a skin without a vinyl, whose lists were never allocated.
    if (count == 0)
        return;
    const int freeEntries = kBlendedIndex - f;
    // Asks for the largest free block first, so a shortage leads to the early return below without
    // an allocation being tried.
    if (bLargestMalloc(MAIN_MEMORY_POOL) < 4 * count)
        count = 0;
    unsigned char *bytes =
        count > 0 ? static_cast<unsigned char *>(bMalloc(4 * count, MAIN_MEMORY_POOL | kTopOfPool)) : nullptr;
    if (!bytes)
        return; // blended pixels keep index 255
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < 4; ++k)
            bytes[4 * i + k] = static_cast<unsigned char>(lists.Colours[i] >> (8 * k));
    // Few blends each get their own entry unchanged, equal colours included. For 40 vinyl colours
    // f is 45 and 210 entries are free: 209 blends are stored exactly, 210 go to the quantiser.
    if (count < freeEntries)
    {
        for (int i = 0; i < count; ++i)
        {
            pixels[lists.Pixels[i].y * width + lists.Pixels[i].x] = static_cast<unsigned char>(f + i);
            palette[f + i] = lists.Colours[i];
        }
    }
    else
    {
        QuantiseBlends(pixels, width, palette, f, lists, bytes);
    }
    bFree(bytes);
}

// --- Layer set-up for CompositeSkin(ride) ---

bool LockLayerPart(TextureInfo *texture, const TextureInfo *target, bool lock_palette, unsigned char **image,
                   unsigned int **palette)
{
    // The size has to match because the compositors index the texture with the target's offsets. A
    // false result can leave the image locked with its pointer already stored, so the caller has
    // to run UnlockLayer either way.
    const int bpp = Is32Bit(target) ? 4 : 1;
    if (!texture || !SameSize(texture, target) || !HoldsPixels(texture, bpp))
        return false;
    *image = static_cast<unsigned char *>(texture->LockImage(TEXLOCK_READ));
    if (lock_palette)
    {
        *palette = LockColours(texture);
        if (!*palette)
            return false;
    }
    return true;
}

void UnlockLayer(VinylLayerInfo &layer)
{
    if (layer.m_LayerTexture)
    {
        layer.m_LayerTexture->UnlockImage(layer.m_LayerImageData);
        layer.m_LayerTexture->UnlockPalette(layer.m_LayerImagePaletteData);
    }
    if (layer.m_LayerMaskTexture)
    {
        layer.m_LayerMaskTexture->UnlockImage(layer.m_LayerMaskData);
        layer.m_LayerMaskTexture->UnlockPalette(layer.m_LayerMaskPaletteData);
    }
    layer.m_LayerImageData = layer.m_LayerMaskData = nullptr;
    layer.m_LayerImagePaletteData = layer.m_LayerMaskPaletteData = nullptr;
}

void SetRemap(VinylLayerInfo &layer, const CarPart *vinyl, const RideInfo *ride)
{
    static const unsigned int remapKey = bStringHash("REMAP");
    const int remap = vinyl->GetAppliedAttributeIParam(remapKey, 0);
    if (remap == 0)
        return;
    layer.m_RemapPalette = remap;
    for (int k = 0; k < 4; ++k)
    {
        const CarPart *colour = ride->GetPart(CARSLOTID_VINYL_COLOUR0_0 + k);
        // An empty colour slot gets full strength in its own byte, 0x000000FF for slot 0 and
        // 0x0000FF00 for slot 1, so that channel passes through RemapColour nearly as it was.
        layer.m_RemapColours[k] = colour ? GetPartColour(colour) : 0xFFu << (8 * k);
    }
}

// Tells CompositeSkin how to go on: Kept draws the vinyl, Dropped draws paint and swatches alone,
// Failed ends with 0, and Done ends with the target already filled.
enum class LayerResult
{
    Kept,
    Dropped,
    Failed,
    Done, // a precomposited vinyl was copied in
};

LayerResult SetUpLayer(RideInfo *ride, SkinCompositeParams &params)
{
    static const unsigned int numColoursKey = bStringHash("NUMCOLOURS");
    const CarPart *vinyl = ride->GetPart(CARSLOTID_VINYL_LAYER0);
    if (!vinyl)
        return LayerResult::Dropped;
    VinylLayerInfo &layer = params.VinylLayerInfos;
    TextureInfo *target = params.DestTexture;
    const bool palettes = !Is32Bit(target);
    layer.m_LayerHash = GetVinylLayerHash(ride, 0);
    layer.m_NumColours = vinyl->GetAppliedAttributeIParam(numColoursKey, 0);
    // Tested before any lock, so Failed leaves nothing to release.
    if (layer.m_NumColours == 0)
    {
        bReleasePrintf("CompositeSkin: vinyl 0x%08X has no NUMCOLOURS\n", layer.m_LayerHash);
        return LayerResult::Failed;
    }
    layer.m_LayerTexture = GetTextureInfo(layer.m_LayerHash, 0, 0);
    if (!LockLayerPart(layer.m_LayerTexture, target, palettes, &layer.m_LayerImageData, &layer.m_LayerImagePaletteData))
        return LayerResult::Dropped;
    if (ride->SkinType == SKIN_PRECOMPOSITE)
    {
        // The copy writes straight into the target, which the renderer may still be drawing from.
        eWaitUntilRenderingDone();
        DumpPreComp(&layer, target);
        return LayerResult::Done;
    }
    layer.m_LayerMaskTexture = GetTextureInfo(bStringHash("_MASK", static_cast<int>(layer.m_LayerHash)), 0, 0);
    if (!LockLayerPart(layer.m_LayerMaskTexture, target, palettes, &layer.m_LayerMaskData,
                       &layer.m_LayerMaskPaletteData))
        return LayerResult::Dropped;
    SetRemap(layer, vinyl, ride);
    return LayerResult::Kept;
}

unsigned int SkinTint(const unsigned int s, unsigned int tint, float t)
{
    return (Blend2(s, ScaleColours(s, tint), 1.0f - t) & 0x00FFFFFF) | (s & 0xFF000000);
}
} // namespace

unsigned int ScaleColours(unsigned int a, unsigned int b)
{
    unsigned int bytes[4];
    for (int k = 0; k < 4; ++k)
        bytes[k] = static_cast<unsigned int>(static_cast<float>(ByteOf(a, k)) * kOneOver255 *
                                             static_cast<float>(ByteOf(b, k))) &
                   0xFF;
    return FromBytes(bytes);
}

unsigned int GetBlendColour(unsigned int *colours, float *weights, int count, bool max_last)
{
    unsigned int bytes[4] = {};
    for (int i = 0; i < count; ++i)
    {
        // Zero and negative weights stop here too, so no negative float is converted to unsigned.
        if (weights[i] <= kOneOver255)
            continue;
        for (int k = 0; k < 4; ++k)
        {
            const unsigned int v = static_cast<unsigned int>(weights[i] * static_cast<float>(ByteOf(colours[i], k)));
            // Byte 3 is bits 0 to 7. Full-weight values of 180 and 200 give 200 here, where the
            // sum would be clamped to 255.
            if (k == 3 && max_last)
                bytes[3] = (v & 0xFF) > bytes[3] ? (v & 0xFF) : bytes[3];
            else
                bytes[k] += v;
        }
    }
    for (unsigned int &b : bytes)
        b = b > 255 ? 255 : b;
    return FromBytes(bytes);
}

unsigned int RemapColour(unsigned int colour, unsigned int *remap)
{
    // Bits 24 to 31 of colour carry no weight, so the result's top byte comes from the remap
    // colours alone. A colour of 0x000000FF returns remap[0] itself, and 0 returns 0 because every
    // weight is skipped.
    float weights[3];
    for (int k = 0; k < 3; ++k)
        weights[k] = static_cast<float>((colour >> (8 * k)) & 0xFF) * kOneOver255;
    return GetBlendColour(remap, weights, 3, true);
}

unsigned int GetPartColour(const CarPart *part)
{
    static const unsigned int red = bStringHash("RED"), green = bStringHash("GREEN");
    static const unsigned int blue = bStringHash("BLUE"), gloss = bStringHash("GLOSS");
    // A missing attribute counts as 0. The values are joined unmasked, so each has to lie within 0
    // to 255.
    auto get = [part](unsigned int key) { return static_cast<unsigned int>(part->GetAppliedAttributeIParam(key, 0)); };
    return get(gloss) << 24 | get(blue) << 16 | get(green) << 8 | get(red);
}

SkinCompositeParams *GetSkinCompositeParams(unsigned int target_hash)
{
    // Unsigned subtraction folds both range checks into one: the hash just below the first wraps
    // to 0xFFFFFFFF and yields null, while the first plus 2 picks record 2.
    const unsigned int i = target_hash - kDummySkin1TextureHash;
    return i < static_cast<unsigned int>(kNumSkinCompositeTargets) ? &SkinCompositeParameterCache[i] : nullptr;
}

bool CompareCompositeParams(SkinCompositeParams *a, SkinCompositeParams *b)
{
    // Image and palette addresses are left out, since they belong to one lock and can differ
    // between calls for the same textures. A new field that changes the picture has to be compared
    // here, or an outdated skin would be kept.
    const VinylLayerInfo &la = a->VinylLayerInfos, &lb = b->VinylLayerInfos;
    return a->DestTexture == b->DestTexture && a->BaseColour == b->BaseColour &&
           memcmp(a->SwatchColours, b->SwatchColours, sizeof(a->SwatchColours)) == 0 &&
           la.m_LayerHash == lb.m_LayerHash && la.m_LayerTexture == lb.m_LayerTexture &&
           la.m_LayerMaskTexture == lb.m_LayerMaskTexture && la.m_NumColours == lb.m_NumColours &&
           la.m_RemapPalette == lb.m_RemapPalette &&
           memcmp(la.m_RemapColours, lb.m_RemapColours, sizeof(la.m_RemapColours)) == 0;
}

bool IsInSkinCompositeCache(SkinCompositeParams *params)
{
    SkinCompositeParams *cached = params->DestTexture ? GetSkinCompositeParams(params->DestTexture->NameHash) : nullptr;
    return cached && CompareCompositeParams(cached, params);
}

void UpdateSkinCompositeCache(SkinCompositeParams *params)
{
    // The record is a full copy, data pointers included, and their locks end soon after, so image
    // data must not be read through it.
    if (SkinCompositeParams *cached =
            params->DestTexture ? GetSkinCompositeParams(params->DestTexture->NameHash) : nullptr)
        *cached = *params;
}

void FlushFromSkinCompositeCache(unsigned int target_hash)
{
    // A default record has a null DestTexture, which no existing target equals, so the next
    // request composites again.
    if (SkinCompositeParams *cached = GetSkinCompositeParams(target_hash))
        *cached = SkinCompositeParams();
}

unsigned int GetHoodSpoilerHash(RideInfo *)
{
    return 0;
}

unsigned int GetHoodSpoilerMaskHash(RideInfo *)
{
    return 0;
}

// Takes the vinyl as the finished skin: no paint, mask or swatch is applied. The caller must have
// locked the layer and waited for the renderer.
void DumpPreComp(VinylLayerInfo *layer, TextureInfo *target)
{
    const bool is32 = Is32Bit(target);
    const int bpp = is32 ? 4 : 1;
    if (!layer->m_LayerImageData || !layer->m_LayerTexture || !HoldsPixels(target, bpp) ||
        !SameSize(layer->m_LayerTexture, target) || !HoldsPixels(layer->m_LayerTexture, bpp))
        return;
    unsigned char *pixels = static_cast<unsigned char *>(target->LockImage(TEXLOCK_WRITE));
    memcpy(pixels, layer->m_LayerImageData, static_cast<size_t>(PixelCount(target)) * bpp);
    target->UnlockImage(pixels);
    if (is32 || !layer->m_LayerImagePaletteData)
        return;
    if (unsigned int *palette = LockColours(target))
    {
        const int n = layer->m_NumColours < kPaletteColours ? layer->m_NumColours : kPaletteColours;
        for (int i = 0; i < n; ++i)
            palette[i] = layer->m_LayerImagePaletteData[i];
        target->UnlockPalette(palette);
    }
}

int CompositeSkin(SkinCompositeParams *params)
{
    TextureInfo *target = params->DestTexture;
    if (!target || target->ImageCompressionType != TEXCOMP_8BIT || !HoldsPixels(target, 1))
        return 0;
    const VinylLayerInfo &layer = params->VinylLayerInfos;
    const bool hasLayer = params->NumLayers > 0 && layer.m_LayerHash != 0 && layer.m_LayerImageData &&
                          layer.m_LayerImagePaletteData && layer.m_LayerMaskData && layer.m_LayerMaskPaletteData;
    // Checked before any lock, so returning needs no release. At the limit, 5 + 249 = 254 leaves
    // entry 254 for blends, with 255 reserved.
    if (hasLayer && (layer.m_NumColours < 0 || layer.m_NumColours > kMaxVinylColours))
    {
        bReleasePrintf("CompositeSkin: vinyl 0x%08X has %d colours, more than the palette can take\n",
                       layer.m_LayerHash, layer.m_NumColours);
        return 0;
    }
    unsigned int *palette = LockColours(target);
    if (!palette)
        return 0;
    unsigned char *pixels = static_cast<unsigned char *>(target->LockImage(TEXLOCK_READWRITE));
    const int n = PixelCount(target);
    // Only the first target is searched for markers, while its original palette is still in place;
    // the others start as plain paint. Either branch leaves only indices 0 to 4, as LayVinyl8
    // requires.
    if (!swatch_offset_cache.Built)
        BuildSwatches8(pixels, palette, n);
    else
        memset(pixels, 0, static_cast<size_t>(n));
    palette[0] = params->BaseColour;
    for (int k = 0; k < kNumSwatches; ++k)
        palette[1 + k] = params->SwatchColours[k];
    int f = kFirstFreeEntry;
    BlendLists lists;
    if (hasLayer)
    {
        lists.Allocate();
        LayVinyl8(target, pixels, palette, layer, lists);
        // Entry 5 + i has to match the index + 5 that LayVinyl8 stored, and the same remap keeps
        // solid and blended pixels in agreement.
        for (int i = 0; i < layer.m_NumColours; ++i)
        {
            const unsigned int c = layer.m_LayerImagePaletteData[i];
            palette[f + i] = layer.m_RemapPalette ? VinylColour(layer, c) : c;
        }
        f += layer.m_NumColours;
    }
    ResolveBlends(pixels, target->Width, palette, f, lists);
    if (lists.Skipped > 0)
        bReleasePrintf("CompositeSkin: 0x%08X: %d blended pixels past %d skipped\n", target->NameHash, lists.Skipped,
                       kMaxBlendedPixels);
    lists.Free();
    // Comes last because the vinyl and ResolveBlends may have written over swatch pixels.
    WriteSwatches(n, [pixels](int off, int k) { pixels[off] = static_cast<unsigned char>(k + 1); });
    target->UnlockPalette(palette);
    target->UnlockImage(pixels);
    return 1;
}

int CompositeSkin32(SkinCompositeParams *params)
{
    TextureInfo *target = params->DestTexture;
    if (!target || !Is32Bit(target) || !HoldsPixels(target, 4))
        return 0;
    unsigned char *texels = static_cast<unsigned char *>(target->LockImage(TEXLOCK_READWRITE));
    const int n = PixelCount(target);
    // The search has to precede the fill, which wipes out the marker texels.
    if (!swatch_offset_cache.Built)
        BuildSwatches32(texels, n);
    const unsigned int fill = SwapBytes02(params->BaseColour);
    for (int off = 0; off < n; ++off)
        WriteTexel(texels + 4 * off, fill);
    const VinylLayerInfo &layer = params->VinylLayerInfos;
    if (params->NumLayers > 0 && layer.m_LayerHash != 0 && layer.m_LayerImageData && layer.m_LayerMaskData)
    {
        for (int off = 0; off < n; ++off)
        {
            unsigned int c = ReadTexel(layer.m_LayerImageData + 4 * off);
            const unsigned int m = ByteOf(ReadTexel(layer.m_LayerMaskData + 4 * off), 2);
            if (layer.m_RemapPalette && m > 0)
                c = VinylColour(layer, SwapBytes02(c));
            // The texel read back is the fill written above, so a blend mixes vinyl with paint. As
            // every texel holds its own colour, this route needs no lists and has no limit on
            // blended pixels.
            if (m > 127)
                WriteTexel(texels + 4 * off, c);
            else if (m > 0)
                WriteTexel(texels + 4 * off, Blend2(c, ReadTexel(texels + 4 * off), MaskWeight(m)));
        }
    }
    // Swatches take their colours unexchanged, unlike the fill; kept as the system draws them.
    WriteSwatches(n, [texels, params](int off, int k) { WriteTexel(texels + 4 * off, params->SwatchColours[k]); });
    target->UnlockImage(texels);
    return 1;
}

int CompositeWheel8(TextureInfo *target, TextureInfo *source, TextureInfo *mask, unsigned int tint)
{
    // Each texture is checked only against its own size, yet the loop runs all three by the
    // target's pixel count, so the caller must pass equal sizes, as CompositeWheel does.
    if (!HoldsPixels(target, 1) || !HoldsPixels(source, 1) || !HoldsPixels(mask, 1))
        return 0;
    unsigned int *targetPalette = LockColours(target);
    unsigned int *sourcePalette = LockColours(source);
    unsigned int *maskPalette = LockColours(mask);
    if (targetPalette && sourcePalette && maskPalette)
    {
        // The new palette is a 16 by 16 table: row a tints by a / 15 and column b is source colour
        // b. The source image may therefore use only its first 16 entries.
        for (int a = 0; a < 16; ++a)
        {
            const float t = static_cast<float>(a) * kOneOver15;
            for (int b = 0; b < 16; ++b)
                targetPalette[a * 16 + b] = SkinTint(sourcePalette[b], tint, t);
        }
        unsigned char *out = static_cast<unsigned char *>(target->LockImage(TEXLOCK_WRITE));
        const unsigned char *in = static_cast<unsigned char *>(source->LockImage(TEXLOCK_READ));
        const unsigned char *m = static_cast<unsigned char *>(mask->LockImage(TEXLOCK_READ));
        const int n = PixelCount(target);
        // The high four bits of the mask value choose the row. Source index 3 with mask value 0xB7
        // gives 3 + 0xB0 = 0xB3, which is colour 3 tinted by 11 / 15.
        for (int off = 0; off < n; ++off)
            out[off] = static_cast<unsigned char>(in[off] + (maskPalette[m[off]] & 0xF0));
        target->UnlockImage(out);
        source->UnlockImage(const_cast<unsigned char *>(in));
        mask->UnlockImage(const_cast<unsigned char *>(m));
    }
    // Images are locked only once all three palettes are, so a failed palette lock leaves no image
    // to release.
    const int ok = targetPalette && sourcePalette && maskPalette;
    target->UnlockPalette(targetPalette);
    source->UnlockPalette(sourcePalette);
    mask->UnlockPalette(maskPalette);
    return ok;
}

int CompositeWheel32(TextureInfo *target, TextureInfo *source, TextureInfo *mask, unsigned int tint)
{
    if (!HoldsPixels(target, 4) || !HoldsPixels(source, 4) || !HoldsPixels(mask, 4))
        return 0;
    unsigned char *out = static_cast<unsigned char *>(target->LockImage(TEXLOCK_WRITE));
    const unsigned char *in = static_cast<unsigned char *>(source->LockImage(TEXLOCK_READ));
    const unsigned char *m = static_cast<unsigned char *>(mask->LockImage(TEXLOCK_READ));
    const int n = PixelCount(target);
    for (int off = 0; off < n; ++off)
    {
        // The mask gives 256 strengths here, against 16 in the 8-bit form, because no palette has
        // to hold the results.
        const float t = static_cast<float>(ByteOf(ReadTexel(m + 4 * off), 2)) * kOneOver255;
        WriteTexel(out + 4 * off, SkinTint(ReadTexel(in + 4 * off), tint, t));
    }
    target->UnlockImage(out);
    source->UnlockImage(const_cast<unsigned char *>(in));
    mask->UnlockImage(const_cast<unsigned char *>(m));
    return 1;
}

int CompositeWheel(RideInfo *ride, unsigned int target_hash, unsigned int source_hash, unsigned int mask_hash,
                   CAR_SLOT_ID slot)
{
    TextureInfo *target = GetTextureInfo(target_hash, 0, 0);
    if (!target)
        return 1;
    TextureInfo *source = GetTextureInfo(source_hash, 0, 0);
    TextureInfo *mask = GetTextureInfo(mask_hash, 0, 0);
    if (!source || !mask || !SameSize(target, source) || !SameSize(target, mask) ||
        Is32Bit(target) != Is32Bit(source) || Is32Bit(target) != Is32Bit(mask))
        return 0;
    const CarPart *paint = ride->GetPart(slot);
    // Without paint the tint is white, which scales each byte by 255 / 255.
    const unsigned int tint = paint ? GetPartColour(paint) : 0xFFFFFFFF;
    return Is32Bit(target) ? CompositeWheel32(target, source, mask, tint) : CompositeWheel8(target, source, mask, tint);
}

int CompositeRim(RideInfo *ride)
{
    return CompositeWheel(ride, ride->GetCompositeWheelNameHash(), GetWheelTextureHash(ride),
                          GetWheelTextureMaskHash(ride), CARSLOTID_PAINT_RIM);
}

int CompositeSkin(RideInfo *ride)
{
    if (!ride->IsUsingCompositeSkin())
        return 1;
    SkinCompositeParams params;
    params.DestTexture = GetTextureInfo(ride->GetCompositeSkinNameHash(), 0, 0);
    const CarPart *paint = ride->GetPart(CARSLOTID_BASE_PAINT);
    if (!params.DestTexture || !paint)
        return 1;
    params.BaseColour = GetPartColour(paint);
    // The swatches take the base paint too, so the marker pixels disappear into the body colour.
    for (unsigned int &swatch : params.SwatchColours)
        swatch = params.BaseColour;
    const LayerResult layer = SetUpLayer(ride, params);
    int result = 1;
    if (layer == LayerResult::Failed)
        result = 0;
    else if (layer != LayerResult::Done)
    {
        params.NumLayers = layer == LayerResult::Kept ? 1 : 0;
        if (layer == LayerResult::Dropped)
        {
            // Unlocked before the reset, which forgets the locked textures. The emptied layer then
            // compares in the cache as a skin without a vinyl.
            UnlockLayer(params.VinylLayerInfos);
            params.VinylLayerInfos = VinylLayerInfo();
        }
        // The renderer may still be using the rim and skin targets, so the wait comes before the
        // first write to either.
        eWaitUntilRenderingDone();
        // The cache does not cover the rim, so it is tinted again even when the skin is skipped.
        CompositeRim(ride);
        if (!IsInSkinCompositeCache(&params))
        {
            UpdateSkinCompositeCache(&params);
            result = params.DestTexture->ImageCompressionType == TEXCOMP_8BIT ? CompositeSkin(&params)
                                                                              : CompositeSkin32(&params);
        }
    }
    // The locks are held until here because the compositors read the vinyl and mask through them.
    UnlockLayer(params.VinylLayerInfos);
    return result;
}
