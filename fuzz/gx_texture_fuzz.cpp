// Texture images and palettes as they arrive from disc, decoded with the size they declare. The
// input is an 11-byte header (format, width and height as big-endian 16-bit, levels, palette
// format, palette entries and palette byte count as big-endian 16-bit), the
// palette bytes and then the image bytes. Each is copied into a buffer of exactly its size, so a
// read past either stops the run. The image then goes through the texture objects and the decoded
// texture cache as the renderer binds it.
#include "game_buffer.h"
#include "host/gx_tex_decode.h"
#include "host/gx_texture.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
constexpr size_t kHeader = 11;

u32 Be16(const uint8_t *p)
{
    return (u32(p[0]) << 8) | p[1];
}

bool IsIndexed(u32 format)
{
    return format == GX_TF_C4 || format == GX_TF_C8 || format == GX_TF_C14X2;
}

void ThroughTheFrontEnd(u32 format, u32 width, u32 height, u32 levels, u32 tlutFormat, u32 entries,
                        fuzz::GameBuffer &palette, fuzz::GameBuffer &image)
{
    GXTexObj obj;
    if (IsIndexed(format))
    {
        GXTlutObj tlut;
        GXInitTlutObj(&tlut, palette.Data(), static_cast<GXTlutFmt>(tlutFormat), static_cast<u16>(entries));
        HostGXSetTlutObjSize(&tlut, static_cast<u32>(palette.Size()));
        GXLoadTlut(&tlut, GX_BIGTLUT1);
        GXInitTexObjCI(&obj, image.Data(), static_cast<u16>(width), static_cast<u16>(height),
                       static_cast<GXCITexFmt>(format), GX_CLAMP, GX_REPEAT, levels > 1, GX_BIGTLUT1);
    }
    else
    {
        GXInitTexObj(&obj, image.Data(), static_cast<u16>(width), static_cast<u16>(height),
                     static_cast<GXTexFmt>(format), GX_REPEAT, GX_CLAMP, levels > 1);
    }
    GXInitTexObjLOD(&obj, levels > 1 ? GX_LIN_MIP_LIN : GX_LINEAR, GX_LINEAR, 0.0f, float(levels) - 1.0f, 0.0f, 0, 0,
                    GX_ANISO_1);
    HostGXSetTexObjImageSize(&obj, static_cast<u32>(image.Size()));
    GXLoadTexObj(&obj, GX_TEXMAP3);
    const HostGXCachedTexture *t = HostGXGetMapTexture(GX_TEXMAP3);
    if (t == nullptr)
        abort();
    GXInvalidateTexAll();
    HostGXGetMapTexture(GX_TEXMAP3);
    HostGXResetTextureState();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < kHeader || size > (8u << 20))
        return 0;
    u32 format = data[0] & 0x3F;        // within the range of the format enumerations
    u32 width = Be16(data + 1) & 0x7FF; // sides past the hardware's limit are kept, to be refused
    u32 height = Be16(data + 3) & 0x7FF;
    u32 levels = data[5] & 0xF;
    u32 tlutFormat = data[6] & 3; // one past the palette formats stays possible
    u32 entries = Be16(data + 7);
    size_t paletteBytes = Be16(data + 9);
    if (paletteBytes > size - kHeader)
        paletteBytes = size - kHeader;
    fuzz::GameBuffer palette(data + kHeader, paletteBytes);
    fuzz::GameBuffer image(data + kHeader + paletteBytes, size - kHeader - paletteBytes);

    HostGXPalette table{palette.Data(), static_cast<u32>(palette.Size()), tlutFormat, entries};
    u32 outSize = HostGXDecodedSize(width, height, levels);
    std::vector<uint8_t> out(outSize);
    HostGXDecodeStatus status = HostGXDecodeTexture(image.Data(), static_cast<u32>(image.Size()), format, width, height,
                                                    levels, &table, out.data(), outSize);
    u32 needed = HostGXTexImageSize(format, width, height, levels);
    if (status == HOSTGX_DECODE_OK && (needed == 0 || needed > image.Size()))
    {
        fprintf(stderr, "gx_texture: decoded a chain of %u bytes from %zu\n", needed, image.Size());
        abort();
    }
    if (width <= kHostGXMaxTexSize && height <= kHostGXMaxTexSize && width > 0 && height > 0)
        ThroughTheFrontEnd(format, width, height, levels, tlutFormat, entries, palette, image);
    return 0;
}
