#include "render/render_startup.h"

void MaybePrintUnusedTextures() {}

EmitterSystem gEmitterSystem;

void EmitterSystem::Init() {}

void EmitterSystem::KillEverything() {}

void RenderConn::UpdateLoading() {}

void RenderConn::UpdateServices(float) {}
