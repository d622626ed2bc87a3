#pragma once
// Texture and palette images as the console's graphics processor reads them, turned into plain
// RGBA8 rows for the host's graphics back end. Images are tiled and big-endian: 8 x 8 texel tiles
// for 4-bit formats (CMPR as four 4 x 4 sub-blocks), 8 x 4 for 8-bit, 4 x 4 for 16-bit, and 4 x 4
// for RGBA8 with the 16 alpha-red pairs of a tile before its 16 green-blue pairs. Each level is
// padded to whole tiles; mip levels follow each other, each half the size of the one before.
// The decoder is a pure function of the bytes it is given: image and palette bytes come from disc,
// so a chain or palette that does not fit the bytes held is refused and nothing past them is read.
#include "host/os_types.h"

// Largest texture side the graphics processor takes, and so the longest mip chain.
constexpr u32 kHostGXMaxTexSize = 1024;
constexpr u32 kHostGXMaxTexLevels = 11;
// Largest palette a colour-indexed format can address (C14X2).
constexpr u32 kHostGXMaxTlutEntries = 16384;

// Texel tile of a format: width and height in texels and bytes per tile. False for a format
// that has no texture layout.
struct HostGXTileShape
{
    u32 width;
    u32 height;
    u32 bytes;
};
bool HostGXGetTileShape(u32 format, HostGXTileShape *shape);

// Bytes of levels mip levels of a width x height image, each level padded to whole tiles; 0 for a
// format without a layout or an empty size. Levels past the 1 x 1 level do not exist and add nothing.
u32 HostGXTexImageSize(u32 format, u32 width, u32 height, u32 levels);
// Levels in the full chain of a width x height image (down to 1 x 1).
u32 HostGXTexMaxLevels(u32 width, u32 height);
// Bytes of levels mip levels decoded to RGBA8 (4 bytes a texel, no padding), levels counted as above.
u32 HostGXDecodedSize(u32 width, u32 height, u32 levels);

// A palette as the palette memory holds it: entries of 2 bytes in a GXTlutFmt, big-endian.
struct HostGXPalette
{
    const u8 *data;
    u32 size;    // bytes held at data
    u32 format;  // GXTlutFmt
    u32 entries; // declared entries; an index at or past this decodes as transparent black
};

enum HostGXDecodeStatus
{
    HOSTGX_DECODE_OK = 0,
    HOSTGX_DECODE_BAD_FORMAT,    // not a texture format, or a palette format not known
    HOSTGX_DECODE_BAD_SIZE,      // a side of 0 or over kHostGXMaxTexSize, or no levels
    HOSTGX_DECODE_SHORT_IMAGE,   // the chain needs more bytes than the image holds
    HOSTGX_DECODE_NO_PALETTE,    // a colour-indexed format without a palette
    HOSTGX_DECODE_SHORT_PALETTE, // the palette holds fewer bytes than its entries need
    HOSTGX_DECODE_SHORT_OUTPUT,  // the output cannot hold the decoded chain
};
const char *HostGXDecodeStatusName(HostGXDecodeStatus status);

// Decodes levels mip levels (at most the full chain) of image into out: each level's rows top to
// bottom, 4 bytes (red, green, blue, alpha) a texel, level after level. palette is used by the
// colour-indexed formats only. On any failure out is left as it was.
HostGXDecodeStatus HostGXDecodeTexture(const u8 *image, u32 imageSize, u32 format, u32 width, u32 height, u32 levels,
                                       const HostGXPalette *palette, u8 *out, u32 outSize);

// 64-bit hash of a byte range, for telling changed image and palette contents apart.
u64 HostGXHashBytes(const void *data, u32 size);
