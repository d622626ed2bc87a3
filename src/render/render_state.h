#pragma once
// Platform render state as the display frame sets it: culling, fog, z-buffering and colour
// update, the indirect-texture set-up, and the capture buffers that copies of EFB rectangles go
// into (the specular maps, the environment map's cube faces, the quarter-size scratch buffers).
// TODO: the platform render-state work completes this (the GX state behind each setter, the
// capture buffers' textures and copies, the sphere map); until then the setters and captures do
// nothing but keep the capture regions.
#include "host/gx_raster.h"
#include "host/gx_texture.h"

class cCaptureBuffer
{
  public:
    void SetCaptureRegion(int x, int y, int width, int height)
    {
        X = x;
        Y = y;
        Width = width;
        Height = height;
    }
    void CaptureEFB(int, int, GXTexFmt) {}

    int X = 0, Y = 0, Width = 0, Height = 0;
};

class cSpecularMap
{
  public:
    void Init() {}
    cCaptureBuffer SpecularBuffers[2];
};

// A 320 x 240 capture buffer in a format, with a Z8 buffer beside it when depth is set.
class cQuarterSizeMap : public cCaptureBuffer
{
  public:
    void Init(int, int, int) {}
};

class cSphereMap
{
  public:
    void BuildSphereMap() {}
    cCaptureBuffer CubeFaceBuffers[6];
};

inline cSpecularMap SpecularMap;
inline cSphereMap SphereMap;
inline cQuarterSizeMap QSizeI8_Z8;
inline cQuarterSizeMap QSizeScratchPad;
inline cQuarterSizeMap QSizeAccumulationI8;
inline cCaptureBuffer ScratchPad;

class eView;

inline void eSetCulling(GXCullMode) {}
inline void eSetupFog(eView *) {}
inline void eSetFogEnableState(int) {}
inline void eSetFogBrightnessConstant(float) {}
inline void eResetIndirectTextureSetup() {}
inline void eResetZBuffering() {}
inline void eSetColourUpdate(int, int) {}
inline void eSetZBuffering(int, int) {}
inline void eResetBlendMode() {}
inline void eLoadTevSwapTable() {}
inline void eForceResetTevSwapStages() {}
inline void eInitContrastSurface() {}
inline void eInitHorizonFogDisplayList() {}
