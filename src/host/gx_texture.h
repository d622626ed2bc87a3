#pragma once
// Texture objects, palette objects and the texture maps of the console's graphics library (GX),
// as the game calls them. Objects live inside loaded records (the renderer's texture platform
// data), so their layouts are fixed at 32 and 12 bytes with 32-bit addresses. Loading an object
// copies it into the texture state, as the hardware takes the registers; loading a palette copies
// its entries into palette memory. The back end asks for a map's texture when it draws; decoded
// textures are cached by image address, format, size and palette contents, and a cached texture
// is checked against its bytes again after GXInvalidateTexAll. Main thread only.
#include "base/bptr32.h"
#include "host/os_types.h"

typedef u8 GXBool;

typedef enum _GXTexFmt
{
    GX_TF_I4 = 0x0,
    GX_TF_I8 = 0x1,
    GX_TF_IA4 = 0x2,
    GX_TF_IA8 = 0x3,
    GX_TF_RGB565 = 0x4,
    GX_TF_RGB5A3 = 0x5,
    GX_TF_RGBA8 = 0x6,
    GX_TF_CMPR = 0xE,
    // Copy destinations: depth and single-channel formats, laid out as the texture format of the
    // same low nibble. Copies keep them on the graphics side; the decoder does not take them.
    GX_TF_Z8 = 0x11,
    GX_TF_Z24X8 = 0x16,
    GX_CTF_A8 = 0x27,
} GXTexFmt;

typedef enum _GXCITexFmt
{
    GX_TF_C4 = 0x8,
    GX_TF_C8 = 0x9,
    GX_TF_C14X2 = 0xA,
} GXCITexFmt;

typedef enum _GXTlutFmt
{
    GX_TL_IA8 = 0,
    GX_TL_RGB565 = 1,
    GX_TL_RGB5A3 = 2,
} GXTlutFmt;

typedef enum _GXTexWrapMode
{
    GX_CLAMP = 0,
    GX_REPEAT = 1,
    GX_MIRROR = 2,
} GXTexWrapMode;

typedef enum _GXTexFilter
{
    GX_NEAR = 0,
    GX_LINEAR = 1,
    GX_NEAR_MIP_NEAR = 2,
    GX_LIN_MIP_NEAR = 3,
    GX_NEAR_MIP_LIN = 4,
    GX_LIN_MIP_LIN = 5,
} GXTexFilter;

typedef enum _GXAnisotropy
{
    GX_ANISO_1 = 0,
    GX_ANISO_2 = 1,
    GX_ANISO_4 = 2,
} GXAnisotropy;

typedef enum _GXTexMapID
{
    GX_TEXMAP0 = 0,
    GX_TEXMAP1,
    GX_TEXMAP2,
    GX_TEXMAP3,
    GX_TEXMAP4,
    GX_TEXMAP5,
    GX_TEXMAP6,
    GX_TEXMAP7,
    GX_MAX_TEXMAP,
    GX_TEXMAP_NULL = 0xFF,
} GXTexMapID;

// Palette memory: 16 slots of 256 entries and 4 large slots of 1024.
typedef enum _GXTlut
{
    GX_TLUT0 = 0,
    GX_TLUT1,
    GX_TLUT2,
    GX_TLUT3,
    GX_TLUT4,
    GX_TLUT5,
    GX_TLUT6,
    GX_TLUT7,
    GX_TLUT8,
    GX_TLUT9,
    GX_TLUT10,
    GX_TLUT11,
    GX_TLUT12,
    GX_TLUT13,
    GX_TLUT14,
    GX_TLUT15,
    GX_BIGTLUT0,
    GX_BIGTLUT1,
    GX_BIGTLUT2,
    GX_BIGTLUT3,
    GX_MAX_TLUT_ALL,
} GXTlut;

constexpr u32 kHostGXTlutEntries = 256;
constexpr u32 kHostGXBigTlutEntries = 1024;

// Flags of GXTexObj::flags.
constexpr u8 kHostGXTexMipmap = 0x01;
constexpr u8 kHostGXTexColourIndexed = 0x02;
constexpr u8 kHostGXTexBiasClamp = 0x04;
constexpr u8 kHostGXTexEdgeLod = 0x08;

struct GXTexObj
{
    bPtr32<void> image; // level 0, then each mip level
    u16 width;
    u16 height;
    u8 format; // GXTexFmt, or GXCITexFmt with kHostGXTexColourIndexed
    u8 wrapS;  // GXTexWrapMode
    u8 wrapT;
    u8 flags;
    u8 minFilter; // GXTexFilter
    u8 magFilter;
    u8 maxAniso; // GXAnisotropy
    u8 tlutName; // GXTlut, colour-indexed formats
    u16 minLod;  // levels of detail in 1/256
    u16 maxLod;
    s16 lodBias;
    u16 pad;
    // Bytes held at image: the declared chain after GXInitTexObj; the owner of the image may say
    // it holds fewer (HostGXSetTexObjImageSize), and a chain that does not fit is not decoded.
    u32 imageSize;
    u32 cacheHandle; // host decoded-texture cache entry, a hint checked at each use
};
static_assert(sizeof(GXTexObj) == 32, "GXTexObj lives in loaded records");

struct GXTlutObj
{
    bPtr32<void> lut;
    u16 numEntries;
    u8 format; // GXTlutFmt
    u8 pad;
    u32 lutSize; // bytes held at lut: the declared entries unless the owner says fewer
};
static_assert(sizeof(GXTlutObj) == 12, "GXTlutObj lives in loaded records");

void GXInitTexObj(GXTexObj *obj, void *image, u16 width, u16 height, GXTexFmt format, GXTexWrapMode wrapS,
                  GXTexWrapMode wrapT, GXBool mipmap);
void GXInitTexObjCI(GXTexObj *obj, void *image, u16 width, u16 height, GXCITexFmt format, GXTexWrapMode wrapS,
                    GXTexWrapMode wrapT, GXBool mipmap, u32 tlutName);
void GXInitTexObjLOD(GXTexObj *obj, GXTexFilter minFilter, GXTexFilter magFilter, float minLod, float maxLod,
                     float lodBias, GXBool biasClamp, GXBool doEdgeLod, GXAnisotropy maxAniso);
void GXInitTlutObj(GXTlutObj *obj, void *lut, GXTlutFmt format, u16 numEntries);
void GXLoadTlut(GXTlutObj *obj, u32 tlutName);
void GXLoadTexObj(GXTexObj *obj, GXTexMapID map);
void GXInvalidateTexAll();

u16 GXGetTexObjWidth(const GXTexObj *obj);
u16 GXGetTexObjHeight(const GXTexObj *obj);
GXTexFmt GXGetTexObjFmt(const GXTexObj *obj);

// Host: the bytes the owner of an image or palette holds, so that a short one is refused.
void HostGXSetTexObjImageSize(GXTexObj *obj, u32 bytes);
void HostGXSetTlutObjSize(GXTlutObj *obj, u32 bytes);

// Levels of the chain the object samples: 1 without mipmapping, else up to its max LOD.
u32 HostGXTexObjLevels(const GXTexObj &obj);

// One palette memory slot, as last loaded.
struct HostGXTlutSlot
{
    u8 loaded;
    u8 fits;     // the palette held all its declared entries
    u8 format;   // GXTlutFmt
    u16 entries; // entries held, at most the slot's size
    u64 hash;    // of the entries held
    u8 bytes[kHostGXBigTlutEntries * 2];
};

// The texture state that the other GX modules and the back ends read.
struct HostGXTextureState
{
    GXTexObj maps[GX_MAX_TEXMAP]; // as last loaded
    u8 mapLoaded[GX_MAX_TEXMAP];
    HostGXTlutSlot tluts[GX_MAX_TLUT_ALL];
    u32 texLoads;    // GXLoadTexObj calls
    u32 tlutLoads;   // GXLoadTlut calls
    u32 invalidates; // GXInvalidateTexAll calls
};
const HostGXTextureState &HostGXGetTextureState();
// Forgets every map, palette slot and cached texture (graphics start-up, tests).
void HostGXResetTextureState();

// A decoded texture of the cache. A back end keeps its own copy in backendHandle and uploads again
// when version changes. The record is valid until the next call of this module.
struct HostGXCachedTexture
{
    u32 handle; // cache entry
    u32 width;  // of level 0
    u32 height;
    u32 levels;
    u32 format;
    const u8 *pixels; // RGBA8, level after level; null when the texture was refused
    u32 version;      // counts decodes of this entry
    bool opaque;      // every texel of every level has alpha 255
    u32 backendHandle;
    u32 copyTexture; // a copy from the EFB (gx_copy.h): the back end's own texture, pixels null
};
// The texture of a map for drawing: decoded or checked again as needed. Null when nothing is
// loaded on the map; a refused texture has null pixels and draws as the default texture, unless
// copyTexture names the back-end texture that a copy to the image's address left.
const HostGXCachedTexture *HostGXGetMapTexture(GXTexMapID map);
void HostGXSetBackendHandle(u32 cacheHandle, u32 backendHandle);
// Exchanges the maps as loaded (objects and loaded flags) and the invalidation count with those
// given, so that a back end drawing a pass again later in the frame binds the textures the pass
// was drawn with; called again with the same arrays to put the current ones back.
void HostGXSwapMaps(GXTexObj (&maps)[GX_MAX_TEXMAP], u8 (&loaded)[GX_MAX_TEXMAP], u32 *invalidates);
// Called with each entry's back-end handle when the cache drops it.
void HostGXSetTexEvictHook(void (*hook)(u32 backendHandle));

struct HostGXTexCacheStats
{
    u32 entries;
    u32 decodes;  // chains decoded
    u32 rehashes; // contents hashed again after an invalidation
    u64 bytes;    // decoded bytes held
};
HostGXTexCacheStats HostGXGetTexCacheStats();
// Largest decoded bytes the cache holds before it drops the least recently drawn textures that
// are not on a map; HostGXResetTextureState restores the default.
constexpr u64 kHostGXTexCacheBudget = 96ull << 20;
void HostGXSetTexCacheBudget(u64 bytes);
