#pragma once
// Platform render state as the display frame sets it: culling, fog, z-buffering and colour
// update, the indirect-texture set-up, and the capture buffers that copies of EFB rectangles go
// into (the specular maps, the environment map's cube faces, the quarter-size scratch buffers).
// TODO: the platform render-state work completes this (the GX state behind each setter, the
// capture buffers' textures and copies, the sphere map); until then the setters and captures do
// nothing, the buffers' Init only sets their capture regions and no buffer has a texture.
#include "host/gx_raster.h"
#include "host/gx_texture.h"

struct TextureInfo;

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
    TextureInfo *pCaptureTexture = nullptr; // the texture copies land in
};

class cSpecularMap
{
  public:
    static constexpr int kSize = 32;
    void Init()
    {
        for (cCaptureBuffer &buffer : SpecularBuffers)
            buffer.SetCaptureRegion(0, 0, kSize, kSize);
    }
    cCaptureBuffer SpecularBuffers[2];
};

// A 320 x 240 capture buffer in a format, with a Z8 buffer beside it when depth is set.
class cQuarterSizeMap : public cCaptureBuffer
{
  public:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;
    void Init(int, int, int) { SetCaptureRegion(0, 0, kWidth, kHeight); }
};

class cSphereMap
{
  public:
    static constexpr int CUBEFACE_SIZE = 64;
    // Each face's square capture buffer at the EFB origin, in the order F, R, B, L, U, D.
    void Init(int s_F, int s_R, int s_B, int s_L, int s_U, int s_D)
    {
        const int sizes[6] = {s_F, s_R, s_B, s_L, s_U, s_D};
        for (int i = 0; i < 6; ++i)
            CubeFaceBuffers[i].SetCaptureRegion(0, 0, sizes[i], sizes[i]);
    }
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
