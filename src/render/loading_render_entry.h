#pragma once
// The renderer as the loading chains reach it: the front end's environment map, the display
// shape, streaming texture and solid packs, the screen look, the sun (render/sun.h), the emitters and the render
// connections.
// TODO: the renderer completes these (the visual treatment's looks, the render
// connections); until then the look is only opened and closed and nothing else is kept.

#include "render/engine_plat.h"
#include "render/render_startup.h"
#include "render/solids.h"
#include "render/stream_pack.h"
#include "render/sun.h"
#include "render/texture.h"
#include "render/video_mode.h"

enum eVisualLookState
{
    HEAT_LOOK = 0,
    FE_LOOK = 2,
};

class IVisualTreatment
{
  public:
    // Null while the treatment is closed.
    static IVisualTreatment *Get() { return sOpen ? &sTreatment : nullptr; }
    void Reset() {}

    eVisualLookState State = FE_LOOK;

    static inline bool sOpen = false;

  private:
    static IVisualTreatment sTreatment;
};
inline IVisualTreatment IVisualTreatment::sTreatment;

inline void OpenVisualTreatment()
{
    IVisualTreatment::sOpen = true;
}
inline void CloseVisualTreatment()
{
    IVisualTreatment::sOpen = false;
}



namespace RenderConn
{
// In render_conn.cpp.
void InitServices();
void RestoreServices();
} // namespace RenderConn
