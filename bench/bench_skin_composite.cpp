// Compositing one 256 x 256 skin, per pixel: 8-bit (a vinyl of 64 colours over half the skin,
// a quarter of the pixels blended, so the quantiser runs) and 32-bit (the same mask), beside a
// straight memcpy of the target's bytes.
#include "cars/skin_composite.h"
#include "render/texture.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
constexpr int kSize = 256;
constexpr int kPixels = kSize * kSize;

// Builds the input and target of one composite at either depth. The params and the target keep raw
// pointers into the vectors below, so those must not be resized, and a copied Skin would still
// point at the first one's buffers.
struct Skin
{
    explicit Skin(bool is32)
        : bpp(is32 ? 4 : 1), target(eCreateTextureInfo()), image(size_t(kPixels) * bpp), palette(512),
          vinyl(size_t(kPixels) * bpp), mask(size_t(kPixels) * bpp), vinylColours(256), maskColours(256)
    {
        target->Width = target->Height = kSize;
        target->ImageCompressionType = static_cast<uint8_t>(is32 ? TEXCOMP_32BIT : TEXCOMP_8BIT);
        target->ImageData = image.data();
        target->ImageSize = static_cast<int32_t>(image.size());
        if (!is32)
        {
            target->PaletteData = palette.data();
            target->PaletteSize = 512;
        }
        for (int i = 0; i < 256; ++i)
        {
            // Entry 10 becomes 0xFF000AF5: full top byte, 10 in bits 8 to 15 and 245 in the low
            // byte, so no two entries are equal.
            vinylColours[size_t(i)] = 0xFF000000u | unsigned(i) << 8 | unsigned(255 - i);
            // The weight sits in bits 16 to 23, the byte that k == 2 fills in the 32-bit mask on a
            // little-endian machine.
            maskColours[size_t(i)] = unsigned(i) << 16;
        }
        for (int off = 0; off < kPixels; ++off)
        {
            // Columns: a quarter untouched, half replaced, a quarter blended at varying weights.
            const int x = off % kSize;
            // The last quarter stays within 1 to 127, never 0 or 255: row 3, x 200 gives 1 + 203 %
            // 127 = 77.
            const int m = x < 64 ? 0 : (x < 192 ? 255 : 1 + (off / kSize + x) % 127);
            // Rows cycle through indices 0 to 63, which must stay below m_NumColours.
            const int v = (off / kSize) % 64;
            for (int k = 0; k < bpp; ++k)
            {
                mask[size_t(off) * bpp + k] = static_cast<unsigned char>(bpp == 1 ? m : (k == 2 ? m : 0));
                // At 32 bits the four bytes are v times 1 to 4; the largest, 63 * 4 = 252, still
                // fits a byte.
                vinyl[size_t(off) * bpp + k] = static_cast<unsigned char>(bpp == 1 ? v : v * (k + 1));
            }
        }
        params.DestTexture = target;
        params.BaseColour = 0xFF2040C0;
        for (unsigned int &s : params.SwatchColours)
            s = params.BaseColour;
        VinylLayerInfo &l = params.VinylLayerInfos;
        l.m_LayerHash = 1;
        l.m_LayerImageData = vinyl.data();
        l.m_LayerMaskData = mask.data();
        l.m_LayerImagePaletteData = vinylColours.data();
        l.m_LayerMaskPaletteData = maskColours.data();
        l.m_NumColours = 64;
        params.NumLayers = 1;
    }
    // The vectors outlive this body, so the target's image and palette pointers are still valid
    // during the call.
    ~Skin() { eDestroyTextureInfo(target); }

    // Must stay declared first: members initialise in declaration order, and the buffer sizes use
    // it.
    int bpp;
    TextureInfo *target;
    std::vector<unsigned char> image, palette, vinyl, mask;
    std::vector<unsigned int> vinylColours, maskColours;
    SkinCompositeParams params;
};

void BM_CompositeSkin8(benchmark::State &state)
{
    Skin skin(false);
    for (auto _ : state)
        benchmark::DoNotOptimize(CompositeSkin(&skin.params));
    // Counting pixels rather than bytes keeps the rates of both depths and the memcpy comparable.
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_CompositeSkin8)->Unit(benchmark::kMillisecond);

void BM_CompositeSkin32(benchmark::State &state)
{
    Skin skin(true);
    for (auto _ : state)
        benchmark::DoNotOptimize(CompositeSkin32(&skin.params));
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_CompositeSkin32)->Unit(benchmark::kMillisecond);

void BM_MemcpyTarget(benchmark::State &state)
{
    // Arguments 1 and 4 are bytes per pixel: 65,536 and 262,144 bytes, the image sizes of the two
    // targets.
    const size_t bytes = size_t(kPixels) * static_cast<size_t>(state.range(0));
    std::vector<unsigned char> from(bytes, 1), to(bytes);
    for (auto _ : state)
    {
        memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_MemcpyTarget)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
