#include "render/render_startup.h"

void MaybePrintUnusedTextures() {}

void RenderConn::UpdateLoading() {}

void RenderConn::UpdateServices(float) {}
