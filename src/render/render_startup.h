#pragma once
// The renderer's entry points as start-up and the frame loop call them.
// TODO: the renderer completes these (maths tables, the engine, emitters, drawing and showing the
// frame, the render connections); until then eDisplayFrame only counts the frame and waits for
// the next vertical retrace, and the rest do nothing.

void eMathInit();
void eInitEngine();
// Shows the frame: counts it in FrameCounter and waits for the next vertical retrace.
void eDisplayFrame();
void MaybePrintUnusedTextures();

class EmitterSystem
{
  public:
    static void Init();
    void KillEverything();
};
extern EmitterSystem gEmitterSystem;

namespace RenderConn
{
void UpdateLoading();
void UpdateServices(float seconds);
} // namespace RenderConn
