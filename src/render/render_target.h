#pragma once
// The 17 render targets (rectangles of the EFB with their copy texture), the platform half of
// each view and the view modes that switch targets and views on and off.
// TODO: the render-target work completes this (the target table filled by SetScreenBuffers, the
// viewport, scissor and clear colour set when a target is made current, the view matrices and
// planes, the view-mode layouts); until then every target is inactive, making one current only
// records it, the view matrices stay as they are and the view mode stays EVIEWMODE_NONE.
#include "base/bvector.h"
#include "host/gx_state.h"

class eView;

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
    int ScissorX, ScissorY, ScissorW, ScissorH; // EFB pixels
    int FrameWidth, FrameHeight;
    GXColor BackgroundColour;
};

extern eRenderTarget RenderTargets[NUM_RENDER_TARGETS];
extern eRenderTarget *CurrentRenderTarget;

inline eRenderTarget *eGetRenderTarget(int render_target)
{
    return &RenderTargets[render_target];
}
// Makes the target current; null only clears CurrentRenderTarget.
void eSetCurrentRenderTarget(eRenderTarget *render_target);

struct eViewPlatInfo
{
    bMatrix4 WorldViewMatrix;
    bMatrix4 ViewScreenMatrix; // the graphics processor's perspective matrix, column-vector form
    bMatrix4 WorldClipMatrix;
    float (*LightPerspectiveProjection)[4] = nullptr; // 3 x 4, the specular views only
    eView *ReflectionView = nullptr;
    eView *SpecularView = nullptr;
    float aspect = 1.0f;
    float fovscl = 1.0f;

    // A near or far of 0 takes the camera's own value.
    static void CalculateViewMatricies(eView *view, float force_near_z, float force_far_z, float force_screen_far_z);
};

extern eViewPlatInfo ViewPlatInfoTable[22];

enum EVIEWMODE
{
    EVIEWMODE_NONE = 0,
    EVIEWMODE_ONE = 1,
    EVIEWMODE_ONE_RVM = 2,
    EVIEWMODE_TWOH = 3, // two players, top and bottom halves
    EVIEWMODE_TWOV = 4, // two players, left and right halves
};

extern int CurrentViewMode;
inline int eGetCurrentViewMode()
{
    return CurrentViewMode;
}
// Once a frame: picks the layout the cameras call for and applies it.
void MaybeChangeViewMode();
void SetScreenBuffers();
void epInitViews();

// Aspect factor of the player and specular views, set by every eBeginScene.
extern float Global3DAspectRatio;
