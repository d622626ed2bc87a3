#pragma once
// The renderer's entry points as start-up and the frame loop call them.
// The render connections' entry points are declared with their packets in render/render_conn.h.

#include "render/display_frame.h"
#include "render/e_init_engine.h"
#include "render/emitter_system.h"
#include "render/render_maths.h"
#include "render/render_conn.h"

void MaybePrintUnusedTextures();
