#pragma once
// The renderer as the loading chains reach it: the front end's environment map, the display
// shape, streaming texture and solid packs, the screen look (track/visual_treatment.h), the sun
// (render/sun.h), the emitters and the render connections.

#include "render/engine_plat.h"
#include "render/render_startup.h"
#include "render/solids.h"
#include "render/stream_pack.h"
#include "render/sun.h"
#include "render/texture.h"
#include "render/video_mode.h"
#include "track/visual_treatment.h"

namespace RenderConn
{
// In render_conn.cpp.
void InitServices();
void RestoreServices();
} // namespace RenderConn
