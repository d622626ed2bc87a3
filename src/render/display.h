#pragma once
// What the layers below ask of the renderer's display: the display system chosen at start-up, the
// boot dialogs' video choices, and one frame opened and closed around a front-end-only render.
#include "render/display_frame.h"
#include "render/video_mode.h"
