#include "render/render_target.h"

eRenderTarget RenderTargets[NUM_RENDER_TARGETS];
eRenderTarget *CurrentRenderTarget = nullptr;
eViewPlatInfo ViewPlatInfoTable[22];
int CurrentViewMode = EVIEWMODE_NONE;
float Global3DAspectRatio = 0.8f;

void eSetCurrentRenderTarget(eRenderTarget *render_target)
{
    // TODO: the render-target work sets the viewport, scissor, clear colour and copy filter here.
    CurrentRenderTarget = render_target;
}

void eViewPlatInfo::CalculateViewMatricies(eView *, float, float, float)
{
    // TODO: the render-target work computes the view's matrices and clipping planes here.
}

void MaybeChangeViewMode()
{
    // TODO: the render-target work applies the view-mode layout here.
}

void SetScreenBuffers()
{
    // TODO: the render-target work fills the target table here.
}

void epInitViews()
{
    // TODO: the render-target work binds views to targets and cameras here.
}
