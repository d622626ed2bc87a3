/*
 * Turns the fields of a TextureInfo into the GX texture and palette objects the hardware samples
 * with, and loads those objects into a stage when something is drawn. Init prepares freshly
 * arrived data and SetAnimData swaps in another frame's pointers; both end in the static SetImage,
 * which rebuilds the objects held in PlatInfo. eSetTexture then loads those objects and remembers
 * the last pair it sent. Palette editing is a separate path: LockPalette hands out a 32-bit copy
 * and UnlockPalette writes it back as big-endian RGB5A3.
 */
#include "render/texture_plat.h"

#include "base/bprintf.h"
#include "base/slot_pool.h"
#include "host/gx_state.h"
#include "host/os_cache.h"
#include "render/engine_plat.h"
#include "render/texture.h"

#include <cstring>

// The last texture and stage that eSetTexture sent. Setting pTexPrev to null, as InitGXLite does,
// makes the next real texture load again even if it was the last one used.
TextureInfo *pTexPrev = nullptr;
int stagePrev = 0;

namespace
{
constexpr int kPaletteColours = 256;

// The texture formats the graphics processor samples from memory.
bool IsTextureFormat(uint32_t format)
{
    switch (format)
    {
    case GX_TF_I4:
    case GX_TF_I8:
    case GX_TF_IA4:
    case GX_TF_IA8:
    case GX_TF_RGB565:
    case GX_TF_RGB5A3:
    case GX_TF_RGBA8:
    case GX_TF_CMPR:
    case GX_TF_C4:
    case GX_TF_C8:
    case GX_TF_C14X2:
        return true;
    default:
        return false;
    }
}

bool IsPowerOfTwo(int value)
{
    // Without the first test zero would pass, because 0 & -1 is 0.
    return value > 0 && (value & (value - 1)) == 0;
}

uint16_t ReadBE16(const unsigned char *p)
{
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

void WriteBE16(unsigned char *p, uint16_t value)
{
    p[0] = static_cast<unsigned char>(value >> 8);
    p[1] = static_cast<unsigned char>(value);
}

// Palette entries the texture really holds: a 16-colour palette is not read or written as 256.
int PaletteEntriesHeld(const TextureInfo *texture)
{
    // Two bytes make one entry, so 32 bytes give 16 entries, and 1024 bytes give 512, which the
    // next line cuts to 256.
    int entries = texture->PaletteSize > 0 ? texture->PaletteSize / 2 : 0;
    return entries < kPaletteColours ? entries : kPaletteColours;
}
} // namespace

void eInitTexture() {}

bool TextureInfoPlatInfo::HasClut() const
{
    uint32_t format = GetFormat() & kFormatMask;
    return format == GX_TF_C4 || format == GX_TF_C8 || format == GX_TF_C14X2;
}

int TextureInfoPlatInfo::SetImage(TextureInfo *texture)
{
    TextureInfoPlatInfo *plat = texture->PlatInfo;
    if (!plat)
        return 0;
    plat->SetImage(texture->Width, texture->Height, texture->NumMipMapLevels, plat->GetFormat(), texture->ImageData,
                   texture->PaletteData, texture->AlphaUsageType, texture->TilableUV);
    // The graphics layer refuses an image or palette shorter than its description.
    HostGXSetTexObjImageSize(&plat->obj, texture->ImageSize > 0 ? static_cast<u32>(texture->ImageSize) : 0);
    if (plat->HasClut())
        HostGXSetTlutObjSize(&plat->objClut, texture->PaletteSize > 0 ? static_cast<u32>(texture->PaletteSize) : 0);
    return 1;
}

int TextureInfoPlatInfo::SetImage(int width, int height, int mip_levels, uint32_t format, void *image, void *palette,
                                  int alpha_usage, int tilable)
{
    if (!IsTextureFormat(format & kFormatMask))
    {
        // A record from disc with a format the hardware has not: empty objects draw nothing.
        bReleasePrintf("TextureInfoPlatInfo::SetImage: texture format 0x%08X is not one the graphics processor reads\n",
                       format);
        objClut = GXTlutObj();
        obj = GXTexObj();
        return 1;
    }
    // GX repeats only power-of-two sizes, so the tilable bits (1 for S, 2 for T) are a request,
    // not a promise: a 64 x 48 texture with tilable 3 repeats in S and clamps in T.
    GXTexWrapMode wrapS = (tilable & 1) && IsPowerOfTwo(width) ? GX_REPEAT : GX_CLAMP;
    GXTexWrapMode wrapT = (tilable & 2) && IsPowerOfTwo(height) ? GX_REPEAT : GX_CLAMP;
    GXBool mipmap = mip_levels != 0;
    u16 w = static_cast<u16>(width);
    u16 h = static_cast<u16>(height);
    // The branch reads the Format stored in the record, while the GX format comes from the
    // argument. The static overload passes GetFormat(), so the two agree; a direct caller has to
    // store the same format first.
    if (HasClut())
    {
        uint32_t ciFormat = format & kFormatMask;
        GXInitTexObjCI(&obj, image, w, h, static_cast<GXCITexFmt>(ciFormat), wrapS, wrapT, mipmap, GX_TLUT0);
        // The top bit of the format chooses how palette entries are read; it is masked off
        // wherever the texture format itself is needed.
        GXTlutFmt tlutFormat = (format & kFormatTlutIA8) ? GX_TL_IA8 : GX_TL_RGB5A3;
        GXInitTlutObj(&objClut, palette, tlutFormat, ciFormat == GX_TF_C4 ? 16 : 256);
    }
    else
    {
        GXInitTexObj(&obj, image, w, h, static_cast<GXTexFmt>(format & kFormatMask), wrapS, wrapT, mipmap);
    }
    if (mip_levels != 0)
    {
        // mip_levels counts the base image, so 5 levels allow a LOD of 4. With an alpha usage the
        // smallest level is left out, giving 3, but 2 levels keep their LOD of 1.
        float maxLod = static_cast<float>(mip_levels - 1);
        if (alpha_usage != TEXUSAGE_NONE && maxLod > 1.0f)
            maxLod -= 1.0f;
        GXInitTexObjLOD(&obj, GX_LIN_MIP_LIN, GX_LINEAR, 0.0f, maxLod, 0.0f, GX_FALSE, GX_FALSE, GX_ANISO_1);
    }
    else
    {
        GXInitTexObjLOD(&obj, GX_LINEAR, GX_LINEAR, 0.0f, 0.0f, 0.0f, GX_FALSE, GX_FALSE, GX_ANISO_1);
    }
    return 1;
}

uint32_t eRGB5A3ToColour(uint16_t c)
{
    uint32_t r, g, b, a;
    // The top bit marks an opaque entry with 5 bits a channel; otherwise there are 3 bits of alpha
    // and 4 a channel. Channels are shifted up without filling the low bits, so 0xFFFF becomes
    // 0xFFF8F8F8 and 0x7FFF becomes 0xE0F0F0F0.
    if (c & 0x8000)
    {
        r = ((c >> 10) & 0x1F) << 3;
        g = ((c >> 5) & 0x1F) << 3;
        b = (c & 0x1F) << 3;
        a = 255;
    }
    else
    {
        a = ((c >> 12) & 0x7) << 5;
        r = ((c >> 8) & 0xF) << 4;
        g = ((c >> 4) & 0xF) << 4;
        b = (c & 0xF) << 4;
    }
    return a << 24 | b << 16 | g << 8 | r;
}

uint16_t eColourToRGB5A3(uint32_t colour)
{
    uint32_t r = colour & 0xFF;
    uint32_t g = (colour >> 8) & 0xFF;
    uint32_t b = (colour >> 16) & 0xFF;
    uint32_t a = colour >> 24;
    // The translucent form decodes to an alpha of at most 0xE0 and the opaque form to 255, so a
    // limit between them sends each entry back to the form it came from. An untouched palette
    // therefore survives a lock and unlock bit for bit.
    if (a < 0xF0)
        return static_cast<uint16_t>((a >> 5) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | (b >> 4));
    return static_cast<uint16_t>(0x8000 | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
}

TextureInfo *TextureInfoPlatInterface::Self()
{
    // The cast is unchecked, so this class may exist only as the base part of a TextureInfo.
    return static_cast<TextureInfo *>(this);
}

void TextureInfoPlatInterface::Init()
{
    TextureInfo *texture = Self();
    TextureInfoPlatInfo *plat = PlatInfo;
    plat->objClut = GXTlutObj();
    plat->obj = GXTexObj();
    // The texture cache may still hold texels of whatever used this memory before. The flushes
    // below write the processor's cached data out to main memory, where the graphics processor
    // reads it.
    GXInvalidateTexAll();
    if (texture->ImageData && texture->BaseImageSize > 0)
        DCFlushRange(texture->ImageData, static_cast<u32>(texture->BaseImageSize));
    if (texture->PaletteData && texture->PaletteSize > 0)
        DCFlushRange(texture->PaletteData, static_cast<u32>(texture->PaletteSize));
    TextureInfoPlatInfo::SetImage(texture);
}

void *TextureInfoPlatInterface::LockImage(TextureLockType)
{
    // This is the live image, not a copy, so writes through it change the texture's own data.
    return Self()->ImageData;
}

void *TextureInfoPlatInterface::LockPalette(TextureLockType)
{
    TextureInfo *texture = Self();
    if (!texture->PaletteData)
        return nullptr;
    // The array has 256 zeroed colours whatever the palette's size, so a caller may index all of
    // them; a 32-byte palette fills the first 16 and the rest stay 0. The caller owns the array
    // until it passes it to UnlockPalette.
    uint32_t *colours = new uint32_t[kPaletteColours]();
    int entries = PaletteEntriesHeld(texture);
    for (int i = 0; i < entries; ++i)
        colours[i] = eRGB5A3ToColour(ReadBE16(texture->PaletteData + 2 * i));
    return colours;
}

void TextureInfoPlatInterface::UnlockPalette(void *colours)
{
    if (!colours)
        return;
    TextureInfo *texture = Self();
    // The pointer must come from LockPalette, since the array is freed below with delete[] even
    // when the texture no longer has a palette to write to.
    const uint32_t *c = static_cast<const uint32_t *>(colours);
    if (texture->PaletteData)
    {
        int entries = PaletteEntriesHeld(texture);
        for (int i = 0; i < entries; ++i)
            WriteBE16(texture->PaletteData + 2 * i, eColourToRGB5A3(c[i]));
    }
    delete[] c;
}

void *TextureInfoPlatInterface::CreateAnimData()
{
    if (!eAnimTextureSlotPool)
        return nullptr;
    TextureAnimFrameData *frame = static_cast<TextureAnimFrameData *>(bOMalloc(eAnimTextureSlotPool));
    if (!frame)
        return nullptr;
    // The frame records where the current image and palette lie, not their contents, so those
    // blocks must outlive the frame.
    frame->ImageData = Self()->ImageData;
    frame->PaletteData = Self()->PaletteData;
    return frame;
}

void TextureInfoPlatInterface::ReleaseAnimData(void *anim_data)
{
    if (anim_data)
        bFree(eAnimTextureSlotPool, anim_data);
}

void TextureInfoPlatInterface::SetAnimData(void *anim_data)
{
    // The frame must not be null. Size, format and mip count stay those of the texture, so all its
    // frames have to share them.
    const TextureAnimFrameData *frame = static_cast<const TextureAnimFrameData *>(anim_data);
    Self()->ImageData = frame->ImageData;
    Self()->PaletteData = frame->PaletteData;
    // The GX objects carry the data addresses, so changing the pointers alone would leave the old
    // frame on show.
    TextureInfoPlatInfo::SetImage(Self());
}

int eSetTexture(TextureInfo *texture, int stage)
{
    // Only one pair is remembered: A on stage 0, B on stage 1, then A on stage 0 again makes three
    // loads. The result is 1 for a load and 0 for a skip.
    if (texture == pTexPrev && stage == stagePrev)
        return 0;
    TextureInfoPlatInfo *plat = texture->PlatInfo;
    // The palette goes to GX_TLUT0 because SetImage names that slot in the texture object.
    if (plat->HasClut())
        GXLoadTlut(&plat->objClut, GX_TLUT0);
    GXLoadTexObj(&plat->obj, static_cast<GXTexMapID>(stage));
    pTexPrev = texture;
    stagePrev = stage;
    return 1;
}
