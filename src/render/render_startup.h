#pragma once
// The renderer's entry points as start-up and the frame loop call them.
// TODO: the renderer completes these (emitters, the render connections); until then
// they do nothing.

#include "render/display_frame.h"
#include "render/e_init_engine.h"
#include "render/render_maths.h"

#include <cstdint>

void MaybePrintUnusedTextures();

class bChunkLoader;
class EmitterGroup;
struct bChunk;
class eView;

class EmitterSystem
{
  public:
    static void Init();
    void KillEverything();
    // A group for an emitter-library key, or null (none loaded, particles off).
    EmitterGroup *CreateEmitterGroup(uint32_t key, unsigned int flags);
    void AddEmitterGroup(EmitterGroup *group);
    // TODO: the emitter work draws the live particles into the view here.
    void Render(eView *) {}

    static int Loader(bChunk *chunk);
    static int Unloader(bChunk *chunk);
    static int TexturePageLoader(bChunk *chunk);
    static int TexturePageUnloader(bChunk *chunk);
    static bChunkLoader mLoader;
    static bChunkLoader mLibLoader;
    static bChunkLoader mTexPageLoader;
};
extern EmitterSystem gEmitterSystem;

namespace RenderConn
{
void UpdateLoading();
void UpdateServices(float seconds);
} // namespace RenderConn
