#include "host/gx_metric.h"

#include "host/gx_backend.h"

namespace
{
struct Metrics
{
    bool counting = false;            // between a clear and the read that ends it
    HostGXBackend::PixMetric counts{}; // as last read
    GXPerf0 perf0 = GX_PERF0_NONE;
    GXPerf1 perf1 = GX_PERF1_NONE;
};

Metrics &State()
{
    static Metrics metrics;
    return metrics;
}

void Put(u32 *out, u32 value)
{
    if (out)
        *out = value;
}

void PutBool(GXBool *out, bool value)
{
    if (out)
        *out = value ? 1 : 0;
}
} // namespace

void GXClearPixMetric()
{
    HOST_GX_LOG("GXClearPixMetric", "%s", "");
    Metrics &m = State();
    m.counting = true;
    m.counts = HostGXBackend::PixMetric{};
    HostGXGetBackend().BeginPixMetric();
}

void GXReadPixMetric(u32 *top_pixels_in, u32 *top_pixels_out, u32 *bot_pixels_in, u32 *bot_pixels_out,
                     u32 *clr_pixels_in, u32 *copy_clks)
{
    HOST_GX_LOG("GXReadPixMetric", "%s", "");
    Metrics &m = State();
    if (m.counting)
    {
        // Counting ends at the read, so that draws after it are not all drawn twice; a second
        // read without a clear gives the same counts.
        HostGXBackend &backend = HostGXGetBackend();
        if (!backend.ReadPixMetric(&m.counts))
            m.counts = HostGXBackend::PixMetric{};
        backend.EndPixMetric();
        m.counting = false;
    }
    Put(top_pixels_in, m.counts.topIn);
    Put(top_pixels_out, m.counts.topOut);
    Put(bot_pixels_in, m.counts.bottomIn);
    Put(bot_pixels_out, m.counts.bottomOut);
    // Every pixel past the depth test reaches the blender; copies take no clocks the host counts.
    Put(clr_pixels_in, m.counts.topOut + m.counts.bottomOut);
    Put(copy_clks, 0);
}

void GXSetGPMetric(GXPerf0 perf0, GXPerf1 perf1)
{
    HOST_GX_LOG("GXSetGPMetric", "%d, %d", int(perf0), int(perf1));
    State().perf0 = perf0;
    State().perf1 = perf1;
}

void GXReadXfRasMetric(u32 *xf_wait_in, u32 *xf_wait_out, u32 *ras_busy, u32 *clocks)
{
    HOST_GX_LOG("GXReadXfRasMetric", "%s", "");
    Put(xf_wait_in, 0);
    Put(xf_wait_out, 0);
    Put(ras_busy, 0);
    Put(clocks, 0);
}

void GXGetGPStatus(GXBool *overhi, GXBool *underlow, GXBool *readIdle, GXBool *cmdIdle, GXBool *brkpt)
{
    HOST_GX_LOG("GXGetGPStatus", "%s", "");
    // The host's command stream never backs up: the FIFO is empty, so below its low mark.
    PutBool(overhi, false);
    PutBool(underlow, true);
    PutBool(readIdle, true);
    PutBool(cmdIdle, true);
    PutBool(brkpt, false);
}

void HostGXGetGPMetric(GXPerf0 *perf0, GXPerf1 *perf1)
{
    *perf0 = State().perf0;
    *perf1 = State().perf1;
}

void HostGXResetMetrics()
{
    Metrics &m = State();
    if (m.counting)
        HostGXGetBackend().EndPixMetric();
    m = Metrics{};
}
