// Vertex fetch and conversion: an indexed triangle list of big-endian s16 positions (16-bit
// indices, 11 fraction bits) with RGBA8 colours through 8-bit indices, as model strips send them,
// fetched into the host layout and handed to the null back end; the time per vertex is the
// figure. A second case sends the positions alone.
#include "host/gx_backend.h"
#include "host/gx_vertex.h"
#include "support/be_writer.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr u32 kEntries = 4096;
constexpr u32 kVertices = 3 * 1024;

void BM_FetchIndexedS16(benchmark::State &state)
{
    bool colours = state.range(0) != 0;
    testsupport::BeWriter positions, palette, stream;
    for (u32 i = 0; i < kEntries; ++i)
        positions.U16(i * 7).U16(0x8000 + i).U16(i * 13);
    for (u32 i = 0; i < 256; ++i)
        palette.U32(0x01020304u * i);
    for (u32 v = 0; v < kVertices; ++v)
    {
        stream.U16((v * 2654435761u) % kEntries);
        if (colours)
            stream.U8(v & 0xFF);
    }
    HostGXSetBackend(nullptr);
    HostGXKeepPrimitives(true); // the conversion is what is measured
    HostGXResetState();
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_INDEX16);
    GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_POS, GX_POS_XYZ, GX_S16, 11);
    GXSetArray(GX_VA_POS, positions.Data().data(), 6);
    HostGXSetArraySize(GX_VA_POS, u32(positions.Size()));
    if (colours)
    {
        GXSetVtxDesc(GX_VA_CLR0, GX_INDEX8);
        GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
        GXSetArray(GX_VA_CLR0, palette.Data().data(), 4);
        HostGXSetArraySize(GX_VA_CLR0, u32(palette.Size()));
    }
    const std::vector<uint8_t> &bytes = stream.Data();
    for (auto _ : state)
    {
        if (!HostGXDrawPrimitive(GX_TRIANGLES, GX_VTXFMT2, kVertices, bytes.data(), u32(bytes.size()), nullptr,
                                 "bench", nullptr))
            state.SkipWithError("refused");
        benchmark::DoNotOptimize(HostGXLastPrimitive().data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertices);
    state.counters["ns_per_vertex"] = benchmark::Counter(double(state.iterations()) * kVertices,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    HostGXResetState();
}

BENCHMARK(BM_FetchIndexedS16)->ArgName("colours")->Arg(0)->Arg(1);
} // namespace

BENCHMARK_MAIN();
