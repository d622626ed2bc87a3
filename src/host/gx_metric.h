#pragma once
// The graphics processor's performance counters as the game reads them. The pixel counters count
// the draws between GXClearPixMetric and the next GXReadPixMetric: pixels entering the depth test
// before texturing and pixels passing it, from occlusion queries of the back end (pixels entering
// are counted by drawing each draw again with the depth test off and every write masked). The host
// has no transform, rasteriser or command-FIFO counters: those read as zeros and the processor as
// idle. Main thread only.
#include "host/gx_state.h"

// What the two processor counters count. The host counts none of them; the game only turns them
// off.
typedef enum _GXPerf0
{
    GX_PERF0_VERTICES,
    GX_PERF0_CLIP_VTX,
    GX_PERF0_CLOCKS,
    GX_PERF0_NONE,
} GXPerf0;

typedef enum _GXPerf1
{
    GX_PERF1_TEXELS,
    GX_PERF1_CLOCKS,
    GX_PERF1_NONE,
} GXPerf1;

// Clears the pixel counters; the draws from here to the next read are counted, at the top of the
// pipe when their depth compare comes before texturing (GXSetZCompLoc), else at the bottom.
void GXClearPixMetric();
// The pixel counters since the last clear: top of the pipe (depth test before texturing) in and
// out, bottom of the pipe (after texturing) in and out, pixels entering the blender and copy
// clocks. Waits for the counted draws.
void GXReadPixMetric(u32 *top_pixels_in, u32 *top_pixels_out, u32 *bot_pixels_in, u32 *bot_pixels_out,
                     u32 *clr_pixels_in, u32 *copy_clks);
// Chooses what the two processor counters count; the host keeps the choice and counts nothing.
void GXSetGPMetric(GXPerf0 perf0, GXPerf1 perf1);
void GXReadXfRasMetric(u32 *xf_wait_in, u32 *xf_wait_out, u32 *ras_busy, u32 *clocks);
// The command FIFO and processor state: below the low mark, idle and at no breakpoint.
void GXGetGPStatus(GXBool *overhi, GXBool *underlow, GXBool *readIdle, GXBool *cmdIdle, GXBool *brkpt);

// Host: the counters chosen last (GXSetGPMetric), and back to start-up values (tests).
void HostGXGetGPMetric(GXPerf0 *perf0, GXPerf1 *perf1);
void HostGXResetMetrics();
