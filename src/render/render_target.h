#pragma once
// The 17 render targets (rectangles of the EFB with their viewport, scissor, clear colour, copy
// filter and copy texture), the platform half of each view (its matrices and frustum planes), the
// start-up binding of views to targets and cameras, and the view modes that switch targets and
// views on and off and lay them out on the screen. The table is filled once by SetScreenBuffers;
// afterwards only the view modes and the environment map change flags and rectangles. Main
// thread only.
#include "base/bvector.h"
#include "host/gx_state.h"
#include "render/video_mode.h"

#include <cstdint>

class eView;
struct TextureInfo;

enum TARGET_ID
{
    TARGET_FLAYER = 0,
    TARGET_PLAYER1 = 1,
    TARGET_PLAYER2 = 2,
    TARGET_PLAYER1_RVM = 3,
    TARGET_PLAYER1_SPECULAR = 4,
    TARGET_PLAYER2_SPECULAR = 5,
    TARGET_QUADRANT_TOP_LEFT = 6,
    TARGET_QUADRANT_TOP_RIGHT = 7,
    TARGET_QUADRANT_BOTTOM_LEFT = 8,
    TARGET_QUADRANT_BOTTOM_RIGHT = 9,
    TARGET_ENVMAP0F = 10,
    TARGET_ENVMAP0R = 11,
    TARGET_ENVMAP0B = 12,
    TARGET_ENVMAP0L = 13,
    TARGET_ENVMAP0U = 14,
    TARGET_ENVMAP0D = 15,
    TARGET_ENVMAP0_FULL = 16,
    NUM_RENDER_TARGETS = 17,
};

struct eRenderTarget
{
    TARGET_ID ID;
    const char *Name;
    int Active;
    int ScissorX, ScissorY, ScissorW, ScissorH; // EFB pixels; also the viewport origin
    // The texture that receives this target's copy, or 0. A host address: game memory lies below
    // 4 GB but the field is not part of any file.
    uintptr_t FrameAddress;
    int FrameWidth, FrameHeight; // viewport size
    FILTER_ID CopyFilterID;      // the vertical filter of copies
    GXColor BackgroundColour;    // clear colour of copies made while the target is current
    int ClearBackground;
    // The matrices of the view drawing into the target: eMathIdentityMatrix until a view's
    // matrices are first calculated.
    bMatrix4 *WorldClip;
    bMatrix4 *WorldView;
    bMatrix4 *ViewScreen;

    // The target's record in RenderTargetTextureInfos.
    TextureInfo *GetTextureInfo();
};

extern eRenderTarget RenderTargets[NUM_RENDER_TARGETS];
extern eRenderTarget *CurrentRenderTarget;

// No range check: callers pass 0 to 16.
inline eRenderTarget *eGetRenderTarget(int render_target)
{
    return &RenderTargets[render_target];
}
inline eRenderTarget *eGetCurrentRenderTarget()
{
    return CurrentRenderTarget;
}
// One texture record per target ID (RenderTargetTextureInfos), zero-filled; nothing fills them.
// The first target record, by ID, whose NameHash is name_hash; null when none.
TextureInfo *eGetRenderTargetTextureInfo(int name_hash);

// Makes the target current: viewport (field-rendered for the full-screen targets), scissor, copy
// clear colour and copy filter. Null only clears CurrentRenderTarget.
void eSetCurrentRenderTarget(eRenderTarget *render_target);

struct eViewPlatInfo
{
    bMatrix4 WorldViewMatrix;  // row vectors, translation in row 3
    bMatrix4 ViewScreenMatrix; // the graphics processor's perspective matrix, column-vector form
    bMatrix4 WorldClipMatrix;  // WorldView x transpose(ViewScreen): row vector to clip x, y, z, w
    bMatrix4 WorldScreenMatrix;
    float (*LightPerspectiveProjection)[4] = nullptr; // 3 x 4, the specular views only
    eView *ReflectionView = nullptr;
    eView *SpecularView = nullptr;
    float aspect = 1.0f;
    float fovscl = 1.0f;
    // World-space planes (a, b, c, d), normalised: left, right, top, bottom, far, near. A point is
    // inside when a x + b y + c z + d > 0.
    bVector4 ClippingPlanes[6];

    // The view's matrices and planes; a near or far of 0 takes the camera's own value;
    // force_screen_far_z is not used. Points the view's target at the matrices.
    static void CalculateViewMatricies(eView *view, float force_near_z, float force_far_z, float force_screen_far_z);
    static void CreateViewMatricies(eView *view, float force_near_z, float force_far_z, float force_screen_far_z);
};

extern eViewPlatInfo ViewPlatInfoTable[22];

// Projection distance of a 256-unit half screen for the field of view alpha (65536 to a turn);
// 10 when the half angle's tangent is 0.
float CalculateH(unsigned short alpha);

enum EVIEWMODE
{
    EVIEWMODE_NONE = 0,
    EVIEWMODE_ONE = 1,
    EVIEWMODE_ONE_RVM = 2,
    EVIEWMODE_TWOH = 3, // two players, top and bottom halves
    EVIEWMODE_TWOV = 4, // two players, left and right halves
};

extern int CurrentViewMode;   // what the cameras call for
extern int RenderingViewMode; // the layout applied this frame
extern int TweakerViewMode;   // non-zero: overrides the layout
inline int eGetCurrentViewMode()
{
    return CurrentViewMode;
}
// Re-derives CurrentViewMode from the views' camera movers.
void eUpdateViewMode();
// Once a frame: picks the layout and applies it; the mirror follow-up takes effect a frame later.
void MaybeChangeViewMode();
// Fills the target table at start-up, after the capture buffers and the environment map exist.
void SetScreenBuffers();
// Binds views to targets and cameras and makes the player views' screen effects, rain and face
// pixelation.
void epInitViews();

// Aspect factor of the player and specular views, set by every eBeginScene.
extern float Global3DAspectRatio;
