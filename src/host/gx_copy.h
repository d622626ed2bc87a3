#pragma once
// Copies out of the embedded frame buffer (EFB): the display copy into a display buffer, scaled
// vertically, and texture copies into a texture format at a console address, both through the
// vertical copy filter, optionally clearing the source to the copy-clear colour and depth. A
// texture copy stays with the back end as the texture of its destination address: a texture
// object made on that address, size and format draws the copy (the texture cache asks here first)
// until the bytes at the address are seen to change after a texture invalidation. The image
// bytes are not written; HostGXReadCopy encodes a copy in its format when asked. Main thread only.
#include "host/gx_state.h"
#include "host/gx_texture.h"

class HostGXBackend;


typedef enum _GXGamma
{
    GX_GM_1_0 = 0,
    GX_GM_1_7 = 1,
    GX_GM_2_2 = 2,
} GXGamma;

// The EFB rectangle the display copy reads and the display buffer's size (width is its stride).
void GXSetDispCopySrc(u16 left, u16 top, u16 wd, u16 ht);
void GXSetDispCopyDst(u16 wd, u16 ht);
// Display rows per EFB row; returns the display rows the copy of the current source fills.
u32 GXSetDispCopyYScale(float vscale);
void GXSetDispCopyGamma(GXGamma gamma);
// Anti-aliasing and its sample pattern (kept: the host's EFB holds one sample a pixel), and the
// vertical filter: weights in 1/64 of the row above (first two), the row itself (middle three)
// and the row below (last two). vf off copies rows as they stand.
void GXSetCopyFilter(GXBool aa, const u8 sample_pattern[12][2], GXBool vf, const u8 vfilter[7]);
void GXSetFieldMode(GXBool field_mode, GXBool half_aspect_ratio);
// Copies the display source into the display buffer at dest.
void GXCopyDisp(void *dest, GXBool clear);

// The EFB rectangle a texture copy reads; with mipmap each 2 x 2 block of it becomes one texel.
void GXSetTexCopySrc(u16 left, u16 top, u16 wd, u16 ht);
// The copy's texture: wd x ht texels in fmt (I8, Z8, GX_CTF_A8, IA8, RGB565, RGB5A3, RGBA8 or
// Z24X8); mipmap halves the source with the box filter.
void GXSetTexCopyDst(u16 wd, u16 ht, GXTexFmt fmt, GXBool mipmap);
void GXCopyTex(void *dest, GXBool clear);

// Host: a copy target, the texture of one destination address.
struct HostGXCopyTarget
{
    u32 address;
    u32 width;
    u32 height;
    u32 format;      // the copy's GXTexFmt
    u32 imageSize;   // bytes of its image in the format
    u64 contents;    // hash of the bytes at the address when the copy was made
    u32 checkedInvalidate;
    u32 lastCopy;    // copy clock, for recycling the oldest target
    HostGXBackend *owner;
    HostGXCachedTexture view; // what the texture cache hands out: pixels null, copyTexture set
};
// The copy target a texture object at address, width x height in format draws; null when there is
// none, or its bytes changed since the copy (the target is then forgotten).
const HostGXCachedTexture *HostGXFindCopyTarget(u32 address, u32 width, u32 height, u32 format);
// The copy made at dest, encoded in its format's tiled layout (as the texture decoder reads it)
// into out of size bytes; false when there is none, the back end keeps none or out is too small.
bool HostGXReadCopy(const void *dest, u8 *out, u32 size);
// The texture format whose layout a copy format has (I8 for Z8 and A8, RGBA8 for Z24X8).
u32 HostGXCopyLayoutFormat(u32 copyFormat);
// Forgets every copy target, freeing its back-end texture (texture start-up, tests).
void HostGXResetCopyTargets();
