// Seeds: one list per vertex set-up of the target, built by the display-list writer: a direct
// strip with padding, indexed quads after a vertex-format load, and a matrix load before an
// indexed fan with matrix indices and three normal indices.
#include "host/gx_draw.h"
#include "host/gx_vertex.h"
#include "seeds.h"
#include "support/gx_writer.h"

#include <cstring>

namespace gx_display_list_seeds
{
using testsupport::GXDisplayListWriter;

std::vector<uint8_t> Seed(uint8_t setUp, const GXDisplayListWriter &list)
{
    std::vector<uint8_t> out = {setUp};
    std::vector<uint8_t> bytes = list.Bytes();
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

uint32_t Bits(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    GXDisplayListWriter strip;
    strip.Nop(2).Begin(GX_TRIANGLESTRIP, GX_VTXFMT3, 4);
    for (uint32_t i = 0; i < 4; ++i)
        strip.U16(16 * i).U16(0xFFF0 - 8 * i).U16(32).U32(0xFF8040FF);
    strip.InvalidateVertexCache().Pad();
    seeds.push_back(Seed(0, strip));

    GXDisplayListWriter quads;
    quads.LoadCP(0x72, 0x40000000 | 1u | (3u << 1) | (11u << 4) | (1u << 13) | (3u << 14) | (1u << 21) | (3u << 22) |
                           (12u << 25));
    quads.Begin(GX_QUADS, GX_VTXFMT2, 8);
    for (uint32_t i = 0; i < 8; ++i)
        quads.U8(i).U16(i % 8).U16(0x1000 * (i & 1)).U16(0x1000 * (i >> 1 & 1));
    quads.Pad();
    seeds.push_back(Seed(1, quads));

    GXDisplayListWriter fan;
    fan.LoadXF(0x000, {Bits(1), 0, 0, Bits(5), 0, Bits(1), 0, 0, 0, 0, Bits(1), 0});
    fan.Begin(GX_TRIANGLEFAN, GX_VTXFMT4, 3);
    for (uint32_t i = 0; i < 3; ++i)
        fan.U8(0).U16(i).U8(i).U8(i).U8(2 - i).U8(i);
    fan.Pad();
    seeds.push_back(Seed(2, fan));
}

fuzz::SeedRegistration reg("gx_display_list", &WriteSeeds);
} // namespace gx_display_list_seeds
