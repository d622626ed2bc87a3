#pragma once
// Skin compositing: a customised ride's paint, vinyl (through its mask, its colours optionally
// remapped to the player's) and swatch colours written into the composite target texture it
// draws with ("DUMMY_SKIN%d"), 8-bit palettised (new palette and indices, blended colours reduced
// by the colour quantiser) or 32-bit; rims tinted likewise from a rim texture, a mask and the rim
// paint. A four-record cache skips a target that already holds the same result. Targets are
// found by name hash and edited through the texture lock operations; the 8-bit compositor's work
// lists come from the virtual-memory pool and are freed before it returns. Colour bytes are
// numbered from the top: byte 0 is bits 24 to 31. Main thread only.
#include <cstdint>

struct CarPart;
struct RideInfo;
struct TextureInfo;
enum CAR_SLOT_ID : int;

struct VinylLayerInfo
{
    unsigned int m_LayerHash = 0; // the vinyl texture's name hash; 0: no layer
    TextureInfo *m_LayerTexture = nullptr;
    TextureInfo *m_LayerMaskTexture = nullptr;
    unsigned char *m_LayerImageData = nullptr;
    unsigned int *m_LayerImagePaletteData = nullptr; // 256 colours; none for 32-bit targets
    unsigned char *m_LayerMaskData = nullptr;
    unsigned int *m_LayerMaskPaletteData = nullptr;
    int m_NumColours = 0;   // colours used in the vinyl's palette
    int m_RemapPalette = 0; // non-zero: the vinyl's colours are replaced
    unsigned int m_RemapColours[4] = {};
};

struct SkinCompositeParams
{
    TextureInfo *DestTexture = nullptr;
    unsigned int BaseColour = 0;
    unsigned int SwatchColours[4] = {};
    VinylLayerInfo VinylLayerInfos;
    int NumLayers = 0; // 0 or 1
};

constexpr int kNumSwatches = 4;
constexpr int kMaxSwatchPixels = 16;        // per swatch; further marker pixels are plain paint
constexpr int kMaxVinylColours = 249;       // leaves the quantiser at least one free entry
constexpr int kMaxBlendedPixels = 49152;    // per target; further blended pixels are skipped
constexpr int kNumSkinCompositeTargets = 4; // "DUMMY_SKIN1" to "DUMMY_SKIN4"

// The swatch pixels, found in the first target composited and used for every later one.
struct SwatchOffsetCache
{
    int Offsets[kNumSwatches][kMaxSwatchPixels];
    int Counts[kNumSwatches];
    bool Built;
};
extern SwatchOffsetCache swatch_offset_cache;
extern SkinCompositeParams SkinCompositeParameterCache[kNumSkinCompositeTargets];

// Composites the ride's skin and rim; non-zero on success. A ride without a composite skin, a
// missing target or paint is a success with nothing done.
int CompositeSkin(RideInfo *ride);
// 0 when the target is missing or not 8-bit (32-bit for CompositeSkin32), else 1.
int CompositeSkin(SkinCompositeParams *params);
int CompositeSkin32(SkinCompositeParams *params);
int CompositeRim(RideInfo *ride);
// Target, source and mask hashes and the slot of the tint colour: 1 without a target, 0 when the
// source or mask is missing or the three differ in size or kind.
int CompositeWheel(RideInfo *ride, unsigned int target, unsigned int source, unsigned int mask, CAR_SLOT_ID slot);
int CompositeWheel8(TextureInfo *target, TextureInfo *source, TextureInfo *mask, unsigned int tint);
int CompositeWheel32(TextureInfo *target, TextureInfo *source, TextureInfo *mask, unsigned int tint);
// Copies a precomposited vinyl's pixels (and, 8-bit, its first m_NumColours colours) into the
// target.
void DumpPreComp(VinylLayerInfo *layer, TextureInfo *target);

unsigned int GetHoodSpoilerHash(RideInfo *ride);
unsigned int GetHoodSpoilerMaskHash(RideInfo *ride);

// A paint or colour part's colour: GLOSS << 24 | BLUE << 16 | GREEN << 8 | RED.
unsigned int GetPartColour(const CarPart *part);

SkinCompositeParams *GetSkinCompositeParams(unsigned int target_hash);
bool CompareCompositeParams(SkinCompositeParams *a, SkinCompositeParams *b);
bool IsInSkinCompositeCache(SkinCompositeParams *params);
void UpdateSkinCompositeCache(SkinCompositeParams *params);
// Zeroes the cache record of a composite target that lost its image.
void FlushFromSkinCompositeCache(unsigned int target_hash);

// Each byte a_k / 255 x b_k.
unsigned int ScaleColours(unsigned int a, unsigned int b);
// Weighted sum per byte (weights at most 1/255 skipped), clamped to 255; with max_last byte 3 is
// the largest weighted value instead of the sum.
unsigned int GetBlendColour(unsigned int *colours, float *weights, int count, bool max_last);
// Bits 0-7, 8-15 and 16-23 of colour weight remap[0], remap[1] and remap[2].
unsigned int RemapColour(unsigned int colour, unsigned int *remap);
