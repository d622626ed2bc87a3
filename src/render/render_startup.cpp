#include "render/render_startup.h"

#include "host/os_time.h"
#include "host/vi.h"
#include "render/frame_counter.h"

void eMathInit() {}

void eInitEngine()
{
    VIInit();
}

void eDisplayFrame()
{
    VIWaitForRetrace();
    ++FrameCounter;
    LastFrameCounterTick = OSGetTick();
}

void MaybePrintUnusedTextures() {}

EmitterSystem gEmitterSystem;

void EmitterSystem::Init() {}

void EmitterSystem::KillEverything() {}

void RenderConn::UpdateLoading() {}

void RenderConn::UpdateServices(float) {}
