#pragma once
// The renderer's entry points as start-up and the frame loop call them.
// TODO: the renderer completes these (maths tables, the engine, emitters, drawing and showing the
// frame, the render connections); until then eInitEngine starts the video and graphics libraries,
// eDisplayFrame shows the cleared EFB through two display buffers, counts the frame and waits for
// the next vertical retrace, and the rest do nothing.

void eMathInit();
void eInitEngine();
// Shows the frame: copies the EFB to the next display buffer, shows it from the next retrace,
// counts it in FrameCounter and waits for that retrace.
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
