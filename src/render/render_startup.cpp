#include "render/render_startup.h"

#include "host/gx_copy.h"
#include "host/gx_sync.h"
#include "host/os_time.h"
#include "host/vi.h"
#include "render/frame_counter.h"

namespace
{
// Two display buffers of the 640 x 480 picture, 16 bits a pixel, shown in turn.
alignas(32) u8 sDisplayBuffers[2][640 * 480 * 2];
int sCurrentDisplayBuffer = 0;
alignas(32) u8 sGXFifo[256 * 1024];
} // namespace

void eMathInit() {}

void eInitEngine()
{
    VIInit();
    GXInit(sGXFifo, sizeof(sGXFifo));
    const GXRenderModeObj &mode = GXNtsc480IntDf;
    VIConfigure(&mode);
    GXSetDispCopySrc(0, 0, mode.fbWidth, mode.efbHeight);
    GXSetDispCopyDst(mode.fbWidth, mode.xfbHeight);
    GXSetCopyClear(GXColor{0, 0, 0, 0xFF}, kHostGXMaxZ);
}

void eDisplayFrame()
{
    // Nothing is drawn yet: the frame shows the cleared EFB.
    void *buffer = sDisplayBuffers[sCurrentDisplayBuffer];
    GXCopyDisp(buffer, GX_TRUE);
    GXDrawDone();
    VISetNextFrameBuffer(buffer);
    VISetBlack(0);
    VIFlush();
    VIWaitForRetrace();
    sCurrentDisplayBuffer ^= 1;
    ++FrameCounter;
    LastFrameCounterTick = OSGetTick();
}

void MaybePrintUnusedTextures() {}

EmitterSystem gEmitterSystem;

void EmitterSystem::Init() {}

void EmitterSystem::KillEverything() {}

void RenderConn::UpdateLoading() {}

void RenderConn::UpdateServices(float) {}
