#pragma once
// The renderer's entry points as start-up and the frame loop call them.
// TODO: the renderer completes these (the render connections); until then they do nothing.

#include "render/display_frame.h"
#include "render/e_init_engine.h"
#include "render/emitter_system.h"
#include "render/render_maths.h"

void MaybePrintUnusedTextures();

namespace RenderConn
{
void UpdateLoading();
void UpdateServices(float seconds);
} // namespace RenderConn
