/*
 * Turns tiled, big-endian texture images into plain RGBA8 rows and hashes byte ranges, keeping no
 * state between calls. HostGXDecodeTexture makes its checks first, expands the palette of a
 * colour-indexed format into an RGBA8 table, then hands each level to DecodeLevel. That picks a
 * texel reader for the format and lets DecodeTiles walk the tiles, while CMPR has a walk of its
 * own in DecodeCmpr. The walkers test no buffer sizes themselves, so the size functions must agree
 * with them on tile shape and level rounding.
 */
#include "host/gx_tex_decode.h"

#include "host/gx_texture.h"

#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// Widening of an n-bit channel to 8 bits by repeating its top bits, as the texture unit does.
inline u8 Expand3(u32 v)
{
    // The third copy of the bits is cut to its top two: 5 (101) becomes 10110110, or 0xB6, and 7
    // becomes 0xFF.
    return static_cast<u8>((v << 5) | (v << 2) | (v >> 1));
}
inline u8 Expand4(u32 v)
{
    return static_cast<u8>(v * 0x11);
}
inline u8 Expand5(u32 v)
{
    // The low three bits are filled from the top three, so 31 reaches 255 and 16 gives 132.
    return static_cast<u8>((v << 3) | (v >> 2));
}
inline u8 Expand6(u32 v)
{
    return static_cast<u8>((v << 2) | (v >> 4));
}

// Reads byte by byte, so p needs no alignment and the host's byte order does not matter. The
// result never exceeds 0xFFFF, which lets PutRGB565 shift out red without a mask.
inline u32 Be16(const u8 *p)
{
    return (u32(p[0]) << 8) | p[1];
}

inline void Put(u8 *dst, u8 r, u8 g, u8 b, u8 a)
{
    // Palette tables are written in this byte order too, so their entries can be copied to the
    // output unchanged.
    dst[0] = r;
    dst[1] = g;
    dst[2] = b;
    dst[3] = a;
}

inline void PutRGB565(u8 *dst, u32 c)
{
    Put(dst, Expand5(c >> 11), Expand6((c >> 5) & 0x3F), Expand5(c & 0x1F), 0xFF);
}

// Top bit set: opaque 5-5-5; clear: 3-bit alpha over 4-4-4.
inline void PutRGB5A3(u8 *dst, u32 c)
{
    // 0xFFFF takes the first path and is opaque white. 0x3F00 takes the second: alpha 3 widens to
    // 0x6D, red 15 to 0xFF, and green and blue are 0.
    if (c & 0x8000)
        Put(dst, Expand5((c >> 10) & 0x1F), Expand5((c >> 5) & 0x1F), Expand5(c & 0x1F), 0xFF);
    else
        Put(dst, Expand4((c >> 8) & 0xF), Expand4((c >> 4) & 0xF), Expand4(c & 0xF), Expand3((c >> 12) & 7));
}

// Alpha in the high byte, intensity in the low one.
inline void PutIA8(u8 *dst, u32 c)
{
    u8 i = static_cast<u8>(c);
    Put(dst, i, i, i, static_cast<u8>(c >> 8));
}

bool IsColourIndexed(u32 format)
{
    return format == GX_TF_C4 || format == GX_TF_C8 || format == GX_TF_C14X2;
}

// The format must be colour-indexed, since anything but C4 and C8 is answered with 14. C14X2
// stores 16 bits a texel, of which 14 select an entry.
u32 IndexBits(u32 format)
{
    return format == GX_TF_C4 ? 4 : format == GX_TF_C8 ? 8 : 14;
}

// Walks the tiles of one level; fetch(tile, texel index in the tile, destination) writes one texel.
// Texels of the padding past the image's edge are not visited.
template <typename Fetch>
void DecodeTiles(const u8 *src, u32 width, u32 height, const HostGXTileShape &tile, u8 *out, Fetch fetch)
{
    for (u32 ty = 0; ty < height; ty += tile.height)
    {
        u32 rows = height - ty < tile.height ? height - ty : tile.height;
        for (u32 tx = 0; tx < width; tx += tile.width, src += tile.bytes)
        {
            u32 cols = width - tx < tile.width ? width - tx : tile.width;
            for (u32 y = 0; y < rows; ++y)
            {
                u8 *dst = out + (size_t(ty + y) * width + tx) * 4;
                // The index steps by the full tile width, not by cols, so a clipped tile keeps its
                // row layout: with 8-wide tiles and a width of 10, the second tile yields texels 0
                // and 1, then 8 and 9.
                for (u32 x = 0; x < cols; ++x, dst += 4)
                    fetch(src, y * tile.width + x, dst);
            }
        }
    }
}

// One 4 x 4 block of CMPR: two RGB565 end colours and a 2-bit index a texel, leftmost texel in the
// top bits of its row's byte. c0 > c1 gives two blends between them (3/8 and 5/8 of the way); otherwise one blend and
// transparency.
void CmprPalette(const u8 *block, u8 colours[4][4])
{
    u32 c0 = Be16(block);
    u32 c1 = Be16(block + 2);
    PutRGB565(colours[0], c0);
    PutRGB565(colours[1], c1);
    for (int ch = 0; ch < 3; ++ch)
    {
        u32 a = colours[0][ch];
        u32 b = colours[1][ch];
        // The mode is chosen by the raw 16-bit words, not the widened colours; equal words take
        // the transparent mode.
        if (c0 > c1)
        {
            // Between 255 and 0 the blends are 1275 / 8 = 159 and 765 / 8 = 95.
            colours[2][ch] = static_cast<u8>((5 * a + 3 * b) / 8);
            colours[3][ch] = static_cast<u8>((3 * a + 5 * b) / 8);
        }
        else
        {
            colours[2][ch] = static_cast<u8>((a + b) / 2);
            colours[3][ch] = static_cast<u8>((a + b) / 2); // the blend's colour keeps filtering from darkening edges
        }
    }
    // The loop covers the colour channels and PutRGB565 made the first two entries opaque, so the
    // alpha of the two derived entries is set here.
    colours[2][3] = 0xFF;
    colours[3][3] = c0 > c1 ? 0xFF : 0x00;
}

void DecodeCmpr(const u8 *src, u32 width, u32 height, u8 *out)
{
    for (u32 ty = 0; ty < height; ty += 8)
    {
        for (u32 tx = 0; tx < width; tx += 8)
        {
            // Sub-blocks come top left, top right, bottom left, bottom right. src advances in the
            // loop header, so one skipped below still uses up its 8 bytes.
            for (u32 sub = 0; sub < 4; ++sub, src += 8)
            {
                u32 bx = tx + (sub & 1) * 4;
                u32 by = ty + (sub >> 1) * 4;
                // A 4 x 4 level still occupies a whole tile, of which just the first sub-block
                // lands in the image. The test also keeps the unsigned subtractions below from
                // wrapping.
                if (bx >= width || by >= height)
                    continue;
                u8 colours[4][4];
                CmprPalette(src, colours);
                u32 rows = height - by < 4 ? height - by : 4;
                u32 cols = width - bx < 4 ? width - bx : 4;
                for (u32 y = 0; y < rows; ++y)
                {
                    u32 bits = src[4 + y];
                    u8 *dst = out + (size_t(by + y) * width + bx) * 4;
                    // A row byte of 0x1B is 00 01 10 11, so its texels take colours 0, 1, 2 and 3
                    // from left to right.
                    for (u32 x = 0; x < cols; ++x, dst += 4)
                        memcpy(dst, colours[(bits >> (6 - 2 * x)) & 3], 4);
                }
            }
        }
    }
}

// The palette as RGBA8 words in memory order; indices past the declared entries are transparent
// black, so no index reads outside the palette.
void ExpandPalette(const HostGXPalette &palette, u32 count, u8 *table)
{
    memset(table, 0, size_t(count) * 4);
    // Entries beyond what the format can address are ignored: a 256-entry palette under C4 fills
    // 16. CheckPalette has already made sure that data holds the declared entries.
    u32 n = palette.entries < count ? palette.entries : count;
    for (u32 i = 0; i < n; ++i)
    {
        u32 c = Be16(palette.data + 2 * i);
        u8 *dst = table + 4 * i;
        if (palette.format == GX_TL_IA8)
            PutIA8(dst, c);
        else if (palette.format == GX_TL_RGB565)
            PutRGB565(dst, c);
        else
            PutRGB5A3(dst, c);
    }
}

// Supplies the texel reader for the format. table is read by the colour-indexed cases alone and
// may be null for the others; CMPR does not use tile, as its walk has the sizes built in.
void DecodeLevel(const u8 *src, u32 format, u32 width, u32 height, const HostGXTileShape &tile, const u8 *table,
                 u8 *out)
{
    switch (format)
    {
        case GX_TF_I4:
            DecodeTiles(src, width, height, tile, out,
                        [](const u8 *t, u32 i, u8 *d)
                        {
                            // The even texel of a pair sits in the high nibble: byte 0xA3 gives
                            // 0xAA, then 0x33. The intensity is repeated in alpha.
                            u8 v = Expand4((t[i >> 1] >> ((i & 1) ? 0 : 4)) & 0xF);
                            Put(d, v, v, v, v);
                        });
            break;
        case GX_TF_I8:
            DecodeTiles(src, width, height, tile, out,
                        [](const u8 *t, u32 i, u8 *d) { Put(d, t[i], t[i], t[i], t[i]); });
            break;
        case GX_TF_IA4:
            DecodeTiles(src, width, height, tile, out,
                        [](const u8 *t, u32 i, u8 *d)
                        {
                            u8 v = Expand4(t[i] & 0xF);
                            Put(d, v, v, v, Expand4(t[i] >> 4));
                        });
            break;
        case GX_TF_IA8:
            DecodeTiles(src, width, height, tile, out, [](const u8 *t, u32 i, u8 *d) { PutIA8(d, Be16(t + 2 * i)); });
            break;
        case GX_TF_RGB565:
            DecodeTiles(src, width, height, tile, out,
                        [](const u8 *t, u32 i, u8 *d) { PutRGB565(d, Be16(t + 2 * i)); });
            break;
        case GX_TF_RGB5A3:
            DecodeTiles(src, width, height, tile, out,
                        [](const u8 *t, u32 i, u8 *d) { PutRGB5A3(d, Be16(t + 2 * i)); });
            break;
        case GX_TF_RGBA8:
            // Texel 5 has its alpha and red at bytes 10 and 11 of the tile, and its green and blue
            // at 42 and 43.
            DecodeTiles(src, width, height, tile, out,
                        [](const u8 *t, u32 i, u8 *d)
                        { Put(d, t[2 * i + 1], t[32 + 2 * i], t[32 + 2 * i + 1], t[2 * i]); });
            break;
        case GX_TF_CMPR:
            DecodeCmpr(src, width, height, out);
            break;
        case GX_TF_C4:
            DecodeTiles(src, width, height, tile, out,
                        [table](const u8 *t, u32 i, u8 *d)
                        { memcpy(d, table + 4 * ((t[i >> 1] >> ((i & 1) ? 0 : 4)) & 0xF), 4); });
            break;
        case GX_TF_C8:
            DecodeTiles(src, width, height, tile, out,
                        [table](const u8 *t, u32 i, u8 *d) { memcpy(d, table + 4 * t[i], 4); });
            break;
        case GX_TF_C14X2:
            // The top two bits of the word are dropped, so 0xC001 selects entry 1 and no word can
            // point past the 16384-entry table.
            DecodeTiles(src, width, height, tile, out,
                        [table](const u8 *t, u32 i, u8 *d) { memcpy(d, table + 4 * (Be16(t + 2 * i) & 0x3FFF), 4); });
            break;
        default:
            break;
    }
}

HostGXDecodeStatus CheckPalette(u32 format, const HostGXPalette *palette)
{
    if (!IsColourIndexed(format))
        return HOSTGX_DECODE_OK;
    if (palette == nullptr || palette->data == nullptr || palette->entries == 0)
        return HOSTGX_DECODE_NO_PALETTE;
    if (palette->format > GX_TL_RGB5A3)
        return HOSTGX_DECODE_BAD_FORMAT;
    // Halving the size instead of doubling the entries cannot wrap, and an odd last byte holds no
    // entry: 5 bytes are enough for 2 entries, not for 3.
    if (palette->entries > kHostGXMaxTlutEntries || palette->size / 2 < palette->entries)
        return HOSTGX_DECODE_SHORT_PALETTE;
    return HOSTGX_DECODE_OK;
}
} // namespace

// Depth and copy formats are listed as well, so their sizes can be computed although
// HostGXDecodeTexture refuses them. On false, shape is not written.
bool HostGXGetTileShape(u32 format, HostGXTileShape *shape)
{
    switch (format)
    {
        case GX_TF_I4:
        case GX_TF_C4:
        case GX_TF_CMPR:
            *shape = {8, 8, 32};
            return true;
        case GX_TF_I8:
        case GX_TF_IA4:
        case GX_TF_C8:
        case GX_TF_Z8:
        case GX_CTF_A8:
            *shape = {8, 4, 32};
            return true;
        case GX_TF_IA8:
        case GX_TF_RGB565:
        case GX_TF_RGB5A3:
        case GX_TF_C14X2:
            *shape = {4, 4, 32};
            return true;
        case GX_TF_RGBA8:
        case GX_TF_Z24X8:
            *shape = {4, 4, 64};
            return true;
        default:
            return false;
    }
}

u32 HostGXTexMaxLevels(u32 width, u32 height)
{
    // The longer side sets the count: 64 x 16 gives 7 levels, for 64, 32, 16, 8, 4, 2 and 1.
    u32 side = width > height ? width : height;
    u32 levels = 0;
    for (; side > 0; side >>= 1)
        ++levels;
    return levels;
}

u32 HostGXTexImageSize(u32 format, u32 width, u32 height, u32 levels)
{
    HostGXTileShape tile;
    if (!HostGXGetTileShape(format, &tile) || width == 0 || height == 0 || width > kHostGXMaxTexSize ||
        height > kHostGXMaxTexSize)
        return 0;
    u32 total = 0;
    u32 full = HostGXTexMaxLevels(width, height);
    for (u32 level = 0; level < levels && level < full; ++level)
    {
        // The shorter side stops at 1 while the longer goes on halving: 64 x 16 is 2 x 1 at level
        // 5.
        u32 w = width >> level ? width >> level : 1;
        u32 h = height >> level ? height >> level : 1;
        // Both sides round up to whole tiles: RGB565 at 10 x 5 takes 3 x 2 tiles of 32 bytes, 192
        // in all.
        total += ((w + tile.width - 1) / tile.width) * ((h + tile.height - 1) / tile.height) * tile.bytes;
    }
    return total;
}

u32 HostGXDecodedSize(u32 width, u32 height, u32 levels)
{
    u32 total = 0;
    u32 full = HostGXTexMaxLevels(width, height);
    for (u32 level = 0; level < levels && level < full; ++level)
    {
        // This halving must match the decode loop, which writes exactly this sum: 4 x 2 with its
        // full chain takes 32 + 8 + 4 = 44 bytes.
        u32 w = width >> level ? width >> level : 1;
        u32 h = height >> level ? height >> level : 1;
        total += w * h * 4;
    }
    return total;
}

const char *HostGXDecodeStatusName(HostGXDecodeStatus status)
{
    switch (status)
    {
        case HOSTGX_DECODE_OK:
            return "decoded";
        case HOSTGX_DECODE_BAD_FORMAT:
            return "unknown format";
        case HOSTGX_DECODE_BAD_SIZE:
            return "bad size";
        case HOSTGX_DECODE_SHORT_IMAGE:
            return "image shorter than its size";
        case HOSTGX_DECODE_NO_PALETTE:
            return "no palette";
        case HOSTGX_DECODE_SHORT_PALETTE:
            return "palette shorter than its entries";
        case HOSTGX_DECODE_SHORT_OUTPUT:
            return "output too small";
    }
    // Reached by a value outside the enumeration.
    return "?";
}

HostGXDecodeStatus HostGXDecodeTexture(const u8 *image, u32 imageSize, u32 format, u32 width, u32 height, u32 levels,
                                       const HostGXPalette *palette, u8 *out, u32 outSize)
{
    HostGXTileShape tile;
    // The copy formats share a layout with a texture format but are not texture formats.
    if (format > GX_TF_CMPR || !HostGXGetTileShape(format, &tile))
        return HOSTGX_DECODE_BAD_FORMAT;
    // Has to come before the byte counts are compared: HostGXTexImageSize answers 0 for such
    // sides, and 0 bytes would fit any image.
    if (width == 0 || height == 0 || width > kHostGXMaxTexSize || height > kHostGXMaxTexSize || levels == 0)
        return HOSTGX_DECODE_BAD_SIZE;
    u32 maxLevels = HostGXTexMaxLevels(width, height);
    // Cut before the sizes are worked out, so a request for 20 levels of a 4 x 4 image becomes 3
    // and is not refused.
    if (levels > maxLevels)
        levels = maxLevels;
    if (image == nullptr || HostGXTexImageSize(format, width, height, levels) > imageSize)
        return HOSTGX_DECODE_SHORT_IMAGE;
    HostGXDecodeStatus paletteStatus = CheckPalette(format, palette);
    if (paletteStatus != HOSTGX_DECODE_OK)
        return paletteStatus;
    if (out == nullptr || HostGXDecodedSize(width, height, levels) > outSize)
        return HOSTGX_DECODE_SHORT_OUTPUT;

    u8 smallTable[256 * 4];
    u8 *table = nullptr;
    if (IsColourIndexed(format))
    {
        u32 count = 1u << IndexBits(format);
        // C4 and C8 tables fit the stack buffer; C14X2 needs 16384 x 4 = 65536 bytes and goes to
        // the heap. A failed allocation returns before any texel is written.
        table = count <= 256 ? smallTable : static_cast<u8 *>(malloc(size_t(count) * 4));
        if (table == nullptr)
            return HOSTGX_DECODE_SHORT_OUTPUT;
        ExpandPalette(*palette, count, table);
    }
    for (u32 level = 0; level < levels; ++level)
    {
        u32 w = width >> level ? width >> level : 1;
        u32 h = height >> level ? height >> level : 1;
        DecodeLevel(image, format, w, h, tile, table, out);
        // The source moves on by padded tiles, the output by bare texels: a 2 x 2 RGB565 level
        // uses up 32 bytes and writes 16.
        image += HostGXTexImageSize(format, w, h, 1);
        out += size_t(w) * h * 4;
    }
    if (table != nullptr && table != smallTable)
        free(table);
    return HOSTGX_DECODE_OK;
}

u64 HostGXHashBytes(const void *data, u32 size)
{
    // Eight lanes, each adding a 32 x 32-bit product of its word (its halves first mixed with a
    // key that moves with the block, so that blocks swapped do not sum alike) and its neighbour's
    // word as it stands (so that a word whose product is zero still counts): the multiplies hang
    // off no lane's chain, so they overlap or go to vector code. Speed matters
    // more than strength here: textures are hashed again after every invalidation of the texture
    // cache, and every copy from the EFB, many times a frame.
    const u8 *p = static_cast<const u8 *>(data);
    constexpr u64 kMul = 0xFF51AFD7ED558CCDull;
    constexpr u64 kMix = 0xC4CEB9FE1A85EC53ull;
    static constexpr u64 kKey[8] = {0x9E3779B97F4A7C15ull, 0xBF58476D1CE4E5B9ull, 0x94D049BB133111EBull,
                                    0x2545F4914F6CDD1Dull, 0xD6E8FEB86659FD93ull, 0xA0761D6478BD642Full,
                                    0xE7037ED1A0B428DBull, 0x8EBC6AF09C88C6E3ull};
    // The length seeds the first lane, so ranges that differ just in their number of trailing zero
    // bytes start apart.
    u64 lane[8] = {size, 0, 0, 0, 0, 0, 0, 0};
    auto mix = [](u64 h, u64 w)
    {
        h = (h ^ (w * kMul)) * kMix;
        // A multiply carries changes upwards only, so the shift brings the high bits back down
        // before the next step.
        return h ^ (h >> 29);
    };
    u64 block = 0;
#if defined(__SSE2__)
    // The same sums, two lanes a register.
    __m128i sum[4], key[4];
    const __m128i step = _mm_set1_epi64x(static_cast<long long>(kMul));
    for (int j = 0; j < 4; ++j)
    {
        sum[j] = _mm_set_epi64x(static_cast<long long>(lane[2 * j + 1]), static_cast<long long>(lane[2 * j]));
        key[j] = _mm_set_epi64x(static_cast<long long>(kKey[2 * j + 1]), static_cast<long long>(kKey[2 * j]));
    }
    // Adding step to the keys matches kKey[i] + block in the scalar loop. At most 63 bytes remain,
    // so that loop has no work after this one. A change to either loop must be made in both, or
    // the hash would depend on the build.
    for (; size >= 64; size -= 64, p += 64, block += kMul)
        for (int j = 0; j < 4; ++j)
        {
            const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * j));
            const __m128i x = _mm_xor_si128(w, key[j]);
            // Multiplies the low half of each 64-bit word by its high half. The shuffle below
            // swaps the register's two words, which is w[i ^ 1] in the scalar loop.
            const __m128i product = _mm_mul_epu32(x, _mm_srli_epi64(x, 32));
            sum[j] = _mm_add_epi64(sum[j], _mm_add_epi64(product, _mm_shuffle_epi32(w, _MM_SHUFFLE(1, 0, 3, 2))));
            key[j] = _mm_add_epi64(key[j], step);
        }
    for (int j = 0; j < 4; ++j)
        _mm_storeu_si128(reinterpret_cast<__m128i *>(&lane[2 * j]), sum[j]);
#endif
    for (; size >= 64; size -= 64, p += 64, block += kMul)
    {
        // Word by word: under the address sanitizer a block copy becomes a checked library call,
        // an 8-byte one stays a load; every capture of the frame is hashed.
        u64 w[8];
        for (int i = 0; i < 8; ++i)
            memcpy(&w[i], p + 8 * i, 8);
        for (int i = 0; i < 8; ++i)
        {
            const u64 x = w[i] ^ (kKey[i] + block);
            lane[i] += (x & 0xFFFFFFFFull) * (x >> 32) + w[i ^ 1];
        }
    }
    u64 h = mix(lane[0], kKey[0]);
    for (int i = 1; i < 8; ++i)
        h = mix(h, lane[i]);
    for (; size >= 8; size -= 8, p += 8)
    {
        u64 w;
        memcpy(&w, p, 8);
        h = mix(h, w);
    }
    // The last 0 to 7 bytes are packed into one word, first byte lowest. With none left the word
    // is 0 and the final mixing still runs.
    u64 tail = 0;
    for (u32 i = 0; i < size; ++i)
        tail |= u64(p[i]) << (8 * i);
    h = (h ^ (tail * kMul)) * kMix;
    h ^= h >> 32;
    return h;
}
