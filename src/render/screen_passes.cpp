#include "render/screen_passes.h"

#include "render/eview.h"
#include "render/render_state.h"
#include "render/render_target.h"
#include "render/view_render.h"

namespace
{
constexpr float kScreenQuadDepth = 65535.0f;

TextureInfo *ScreenQuadTexture(int e_poly_mode)
{
    switch (e_poly_mode)
    {
        case EPOLY_MODE_SCREEN_QUAD_REPLACE:
        case EPOLY_MODE_SCREEN_CONTRAST:
            return QSizeScratchPad.quarterSizeBuffer.pCaptureTexture;
        default:
            return nullptr;
    }
}
} // namespace

int eScreenQuadReplace(eView *view, int e_poly_mode)
{
    TextureInfo *texture = ScreenQuadTexture(e_poly_mode);
    eRenderTarget *target = view->GetRenderTarget();
    if (!texture || !view->Active || !target || !target->Active)
        return 1;
    const float x = static_cast<float>(target->ScissorX);
    const float y = static_cast<float>(target->ScissorY);
    const float w = static_cast<float>(target->ScissorW);
    const float h = static_cast<float>(target->ScissorH);
    // A target away from the top left gets a quad twice its offset so that its part inside the
    // target shows the texture's 0 to 1.
    const float u_max = target->ScissorX > 0 ? 2.0f : 1.0f;
    float v_range = target->ScissorY > 0 ? 2.0f : 1.0f;
    float v_min = 0.0f;
    if (e_poly_mode == EPOLY_MODE_SCREEN_CONTRAST && eGetCurrentViewMode() == EVIEWMODE_TWOH)
    {
        if (view->ID == EVIEW_PLAYER1)
            v_range = 0.5f;
        else if (view->ID == EVIEW_PLAYER2)
        {
            v_min = 0.5f;
            v_range = 1.0f;
        }
    }
    ePoly poly;
    const float right = 2.0f * x + w;
    const float bottom = 2.0f * y + h;
    poly.Vertices[0] = bVector3(x, y, kScreenQuadDepth);
    poly.Vertices[1] = bVector3(right, y, kScreenQuadDepth);
    poly.Vertices[2] = bVector3(right, bottom, kScreenQuadDepth);
    poly.Vertices[3] = bVector3(x, bottom, kScreenQuadDepth);
    const float uv[4][2] = {{0.0f, v_min}, {u_max, v_min}, {u_max, v_min + v_range}, {0.0f, v_min + v_range}};
    for (int i = 0; i < 4; ++i)
    {
        poly.UVs[i][0] = uv[i][0];
        poly.UVs[i][1] = uv[i][1];
        poly.Colours[i] = 0xFFFFFFFFu;
    }
    view->Render(&poly, texture, e_poly_mode);
    return 1;
}
