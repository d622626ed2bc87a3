// Combiner program-cache look-up per draw on a hit, in ns: the key built from the state, then the
// cached program found, for the one-stage default and the six-stage car lighting setup, drawn
// through the null back end so that only the look-up is timed (no GL calls, no uniform loads).
// "Alternating" switches between two cached states every draw, so the map is searched each time
// instead of the last program being taken again.
#include "host/gx_backend.h"
#include "host/gx_combiner.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr HostGXAttribMask kPresent = (1u << kHostGXAttribPos) | (1u << kHostGXAttribNrm) |
                                      (1u << kHostGXAttribClr0) | (1u << kHostGXAttribClr1) |
                                      (1u << kHostGXAttribTex0);

void CarLighting()
{
    GXSetNumChans(2);
    GXSetChanCtrl(GX_COLOR0A0, 0, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
    GXSetChanCtrl(GX_COLOR1A1, 0, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
    GXSetNumTexGens(2);
    GXSetTexCoordGen2(GX_TEXCOORD1, GX_TG_MTX3x4, GX_TG_NRM, GX_TEXMTX1, 1, GX_PTTEXMTX1);
    GXSetNumTevStages(6);
    for (int s = 0; s < 6; ++s)
        GXSetTevOrder(GXTevStageID(s), s == 4 ? GX_TEXCOORD1 : GX_TEXCOORD0,
                      s == 0   ? GX_TEXMAP0
                      : s == 4 ? GX_TEXMAP1
                               : GX_TEXMAP_NULL,
                      s == 0 ? GX_COLOR0A0 : s < 4 ? GX_COLOR1A1 : GX_COLOR_NULL);
    GXSetTevColorIn(GX_TEVSTAGE5, GX_CC_ZERO, GX_CC_A0, GX_CC_C2, GX_CC_C1);
    GXSetTevColorOp(GX_TEVSTAGE5, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_4, 1, GX_TEVPREV);
}

struct NullBackend
{
    NullBackend() : previous(HostGXSetBackend(&HostGXNullBackend()))
    {
        HostGXResetState();
        HostGXResetCombiner();
    }
    ~NullBackend()
    {
        HostGXResetState();
        HostGXResetCombiner();
        HostGXSetBackend(previous);
    }
    HostGXBackend *previous;
};

void BM_LookupDefault(benchmark::State &state)
{
    NullBackend null;
    HostGXCombinerBind(kPresent);
    for (auto _ : state)
        benchmark::DoNotOptimize(HostGXCombinerBind(kPresent));
}
BENCHMARK(BM_LookupDefault);

void BM_LookupCarLighting(benchmark::State &state)
{
    NullBackend null;
    CarLighting();
    HostGXCombinerBind(kPresent);
    for (auto _ : state)
        benchmark::DoNotOptimize(HostGXCombinerBind(kPresent));
}
BENCHMARK(BM_LookupCarLighting);

void BM_LookupAlternating(benchmark::State &state)
{
    NullBackend null;
    CarLighting();
    HostGXCombinerBind(kPresent);
    GXSetNumTevStages(5);
    HostGXCombinerBind(kPresent);
    u8 stages = 6;
    for (auto _ : state)
    {
        GXSetNumTevStages(stages);
        stages = stages == 6 ? 5 : 6;
        benchmark::DoNotOptimize(HostGXCombinerBind(kPresent));
    }
    if (HostGXGetCombinerStats().programs != 2)
        state.SkipWithError("the two states were not both cached");
}
BENCHMARK(BM_LookupAlternating);
} // namespace

BENCHMARK_MAIN();
