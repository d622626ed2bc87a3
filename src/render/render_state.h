#pragma once
// Platform render state below the view renderer: cached setters for culling, depth, colour writes,
// alpha test and blending (each sends only a change unless it says otherwise), the texture swap
// tables, distance fog from the region around the camera, capture buffers (copies of EFB
// rectangles into textures) with the specular, quarter-size and sphere maps built from them, the
// contrast ramp of the visual look and the start-up horizon-fog grid. The capture objects own
// their pixel memory (pool 0) and textures until Destroy or their destructor. Main thread only.
#include "host/gx_raster.h"
#include "host/gx_texture.h"

class eView;
struct TextureInfo;

// --- Cached render state

void eSetCulling(GXCullMode mode);
// Depth test on, less-or-equal, write on (always sent).
void eResetZBuffering();
void eSetZBuffering(u8 test, u8 write);
void eSetZCompLoc(u8 before_texture);
void eSetColourUpdate(u8 rgb, u8 alpha);
// On: compare after texturing, pass when alpha > _alphaRef; off: compare before, always pass.
void eSetAlphaTest(u8 on);
// Alpha test, blending and depth from the texture's AlphaUsageType and AlphaBlendType, and its fog.
void eSetBlendMode(TextureInfo *texture, u8);
// These four always send.
void eResetBlendMode();          // blend, one, zero
void eSetBlendModeSrcInvSrc();   // blend, source alpha, inverse source alpha
void eSetBlendModeSrcAlphaOne(); // blend, source alpha, one
void eSetBlendModeNone();        // no blending

extern u8 _alphaOn;
extern u8 _alphaRef;
// Forgets every cached value, so the next setter sends (tests that reset the graphics state).
void eForgetRenderStateCache();

// --- Texture swap tables and indirect stages

// Table 0 = (R, G, B, A), 1 = (R, R, R, A), 2 = (G, G, G, A), 3 = (B, B, B, A).
extern const unsigned char eTevSwapModeTable[4][4];
extern int lastTevSwapStageID; // highest stage given a non-default swap, -1 none
void eLoadTevSwapTable();
void eForceResetTevSwapStages();
void eSetTevSwapStage(int stage, int ras_table, int tex_table);
void eResetTevSwapStages();
// No indirect stages; combiner stages 0 to 5 direct.
void eResetIndirectTextureSetup();

// --- Fog

struct eFogParams
{
    float Start;     // view distance where fog begins
    float End;       // where it is full
    float Intensity; // far value of the fog range
    float FalloffY;
    GXColor FogColor;
};
extern eFogParams g_FogParams;
extern int FogEnableState; // set by the display frame per pass
extern float FogCurrentBrightness;
extern int fog_enable;                  // cached, -1 off
extern u8 fog_red, fog_green, fog_blue; // the colour under blended draws

// Fog of the fog regions around the view's camera.
void eSetupFog(eView *view);
void eSetFogEnable(int on);
void eSetFogState(TextureInfo *texture, GXBlendMode blending);
void eSetFogConstantColour();
void eSetFogConstantZero();
void eSetFogEnableState(int on);
void eSetFogBrightnessConstant(float brightness);

// --- Capture buffers

class cCaptureBuffer
{
  public:
    virtual ~cCaptureBuffer() { Destroy(); }

    // Pixel memory for w x h in the format (none for a format copies cannot make) and a texture
    // over it; marks the buffer initialised.
    void Init(int x, int y, int w, int h, GXTexFmt format, int);
    void Destroy();
    // Only when initialised: copies the rectangle (twice the size, box-filtered, when halving).
    void CaptureEFB(int clear, int halve, GXTexFmt format);
    // The rectangle copies read, kept with what Init made.
    void SetCaptureRegion(int x, int y, int w, int h)
    {
        xOrigin = x;
        yOrigin = y;
        width = w;
        height = h;
    }

    TextureInfo *pCaptureTexture = nullptr;
    int xOrigin = 0;
    int yOrigin = 0;
    int width = 0;
    int height = 0;
    unsigned char *pCapturePixels = nullptr;
    u8 bInitialized = 0;
};

// Bytes of a w x h capture in the format: 1, 2 or 4 a texel, 0 for other formats.
int eCaptureBufferBytes(int w, int h, GXTexFmt format);

class cSpecularMap
{
  public:
    static constexpr int SPEC_MAP_SIZE_X = 32;
    static constexpr int SPEC_MAP_SIZE_Y = 32;
    virtual ~cSpecularMap() { Destroy(); }
    void Init(); // both buffers 32 x 32 RGB565
    void Destroy();
    cCaptureBuffer specBuffer[2]; // players 1 and 2
};

class cQuarterSizeMap
{
  public:
    static constexpr int QUARTER_SIZE_X = 320;
    static constexpr int QUARTER_SIZE_Y = 240;
    virtual ~cQuarterSizeMap() { Destroy(); }
    // A 320 x 240 buffer in the format, with a Z8 buffer beside it when depth is set. The start-up
    // calls (1, 1, 5), (0, 6, 4) and (0, 1, 7) give the I8 + Z8, RGBA8 and I8 buffers their names say.
    void Init(int depth, int format, int);
    void Destroy();
    int DepthBufferFlag = 0;
    cCaptureBuffer quarterSizeBuffer;
    cCaptureBuffer quarterSizeDepthBuffer;
};

class cSphereMap
{
  public:
    static constexpr int SPHERE_MAP_SIZE_X = 128;
    static constexpr int SPHERE_MAP_SIZE_Y = 128;
    static constexpr GXTexFmt SPHERE_MAP_FMT = GX_TF_RGB565;
    static constexpr int SPHERE_MAP_TESS = 30;
    static constexpr int CUBEFACE_SIZE = 64;
    enum Face
    {
        F = 0,
        R = 1,
        B = 2,
        L = 3,
        U = 4,
        D = 5,
    };
    virtual ~cSphereMap() { Destroy(); }

    // Six square RGB5A3 capture buffers (F, R, B, L, U, D), the sphere list, the sphere texture.
    void Init(int s_F, int s_R, int s_B, int s_L, int s_U, int s_D);
    // Draws the sphere once per face and copies it into the sphere texture.
    void BuildSphereMap();
    void Destroy();

    GXTexObj cubeTex[6]; // faces R, F, L, B, U, D of the capture buffers
    cCaptureBuffer cubeBuffer[6];
    TextureInfo *sphereTexture = nullptr;
    unsigned char *sphereTexturePixels = nullptr;
    u8 bInitialized = 0;
    unsigned char *DLSphere = nullptr;
    u32 DLSphereSz = 0;
};

extern int CubeFaceStart; // 0
extern int CubeFaceEnd;   // 6
extern int CubeTevMode;   // 0; the others are inspection views
extern GXColor TweakSphereMapClr;

// The sphere of radius 1 (position and normal direct, 3 x f32 each) as a display list in the
// 20480-byte ENV_MAP_DISPLAY_LIST: the pole fan, then the bands j = 2 .. while both rings face the
// camera (|cos| >= 0.01). Returns the list's bytes; *last_band gets the last band recorded.
u32 genSphere(unsigned char **list, u32 *size, int n, int format, int *last_band = nullptr);
constexpr u32 kEnvMapDisplayListSize = 20480;
extern unsigned char ENV_MAP_DISPLAY_LIST[kEnvMapDisplayListSize];

extern cSpecularMap SpecularMap;
extern cSphereMap SphereMap;
extern cQuarterSizeMap QSizeI8_Z8;
extern cQuarterSizeMap QSizeScratchPad;
extern cQuarterSizeMap QSizeAccumulationI8;

// --- Contrast ramp

constexpr int g_contrast_res = 64;
extern unsigned int *pContrastLinearSource; // 64 x 64 words, linear
extern unsigned int *pContrastRampPixels;   // the same in the tiled RGBA8 layout
extern TextureInfo *pContrastRampTextureInfo;
extern float g_contrast_gain[4]; // red, green, blue, alpha
extern float g_contrast_current_gain[4];
extern bool zero_red, zero_green, zero_blue, zero_alpha;

// k = (1/g - 2)(1 - 2x); x / (k + 1) below one half, else (k - x) / (k - 1).
float gain(float x, float g);
void eInitContrastSurface();
void eResetContrastSurface();
// Words (alpha in the top byte, then red, green, blue) into the tiled RGBA8 layout: 4 x 4 tiles in
// row order, each 16 alpha-red byte pairs, then 16 green-blue pairs. w and h are multiples of 4.
void eSwizzleRGBA8(const unsigned int *linear, unsigned char *tiled, int w, int h);

// --- Horizon fog grid

constexpr u32 kHorizonFogDisplayListSize = 768;
extern unsigned char HORIZON_FOG_GRID_DISPLAY_LIST[kHorizonFogDisplayListSize];
extern unsigned char *DLHorizonFogGrid;
extern u32 DLHorizonFogGridSize;
// The grid's arrays, in the graphics processor's byte order.
extern float HORIZON_FOG_GRID_POS_ARRAY[128][3];
extern unsigned int HORIZON_FOG_GRID_CLR_ARRAY[224];
extern float HORIZON_FOG_GRID_UVS_ARRAY[128][2];
void eInitHorizonFogDisplayList();
