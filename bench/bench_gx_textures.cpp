// Texture decoding to RGBA8: throughput per format in bytes of RGBA8 written, for a 512 x 512
// level made by the texture writer from a random picture, beside a straight memcpy of the same
// 1 MB of output (the floor that any decoder pays to write its result).
#include "host/gx_tex_decode.h"
#include "host/gx_texture.h"
#include "support/gx_writer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
constexpr uint32_t kSide = 512;

struct Source
{
    std::vector<uint8_t> image;
    std::vector<uint8_t> palette;
    HostGXPalette table{};
};

Source Make(uint32_t format, uint32_t tlutFormat)
{
    using namespace testsupport;
    Source s;
    if (format == GX_TF_C4 || format == GX_TF_C8 || format == GX_TF_C14X2)
    {
        uint32_t entries = format == GX_TF_C4 ? 16 : format == GX_TF_C8 ? 256 : 4096;
        GXRgbaImage colours = GXRandomImage(entries, 1, 7);
        std::vector<uint16_t> indices(kSide * kSide);
        GXRgbaImage noise = GXRandomImage(kSide, kSide, 3);
        for (size_t i = 0; i < indices.size(); ++i)
            indices[i] = static_cast<uint16_t>((noise.pixels[4 * i] | noise.pixels[4 * i + 1] << 8) % entries);
        s.image = GXEncodeIndices(format, kSide, kSide, indices);
        s.palette = GXEncodePalette(tlutFormat, colours.pixels);
        s.table = {s.palette.data(), static_cast<u32>(s.palette.size()), tlutFormat, entries};
    }
    else
    {
        s.image = GXEncodeLevel(format, GXRandomImage(kSide, kSide, 3));
    }
    return s;
}

void BM_Decode(benchmark::State &state)
{
    uint32_t format = static_cast<uint32_t>(state.range(0));
    uint32_t tlutFormat = static_cast<uint32_t>(state.range(1));
    Source s = Make(format, tlutFormat);
    std::vector<uint8_t> out(HostGXDecodedSize(kSide, kSide, 1));
    for (auto _ : state)
    {
        HostGXDecodeStatus status = HostGXDecodeTexture(s.image.data(), static_cast<u32>(s.image.size()), format, kSide,
                                                        kSide, 1, &s.table, out.data(), static_cast<u32>(out.size()));
        if (status != HOSTGX_DECODE_OK)
            state.SkipWithError(HostGXDecodeStatusName(status));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}

void BM_Memcpy(benchmark::State &state)
{
    std::vector<uint8_t> from(kSide * kSide * 4, 0x5A);
    std::vector<uint8_t> to(from.size());
    for (auto _ : state)
    {
        memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(to.size()));
}

BENCHMARK(BM_Memcpy);
BENCHMARK(BM_Decode)
    ->ArgNames({"format", "tlut"})
    ->Args({GX_TF_I4, 0})
    ->Args({GX_TF_I8, 0})
    ->Args({GX_TF_IA4, 0})
    ->Args({GX_TF_IA8, 0})
    ->Args({GX_TF_RGB565, 0})
    ->Args({GX_TF_RGB5A3, 0})
    ->Args({GX_TF_RGBA8, 0})
    ->Args({GX_TF_CMPR, 0})
    ->Args({GX_TF_C4, GX_TL_RGB565})
    ->Args({GX_TF_C8, GX_TL_IA8})
    ->Args({GX_TF_C8, GX_TL_RGB5A3})
    ->Args({GX_TF_C14X2, GX_TL_RGB5A3});
} // namespace

BENCHMARK_MAIN();
