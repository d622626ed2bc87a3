#pragma once
// The screen-space passes that the display frame runs over the picture already in the EFB: the
// motion-blur smear of the player views, the full-target quads of the visual look, the rear-view
// mirror picture, the pixelated face area and the letterbox bars. Each draws ePoly quads in
// orthographic screen space (EFB pixels, 640 x 480) over a view's target, from the capture
// buffers the frame filled; the frame sets the target and projection first. Main thread only.
#include <cstdint>

class eView;

// Speed smear tuning and the boost fade it keeps between frames.
extern int DrawSmear;   // drawn only when 2
extern int SmearStage2; // 0: boost bookkeeping only
extern int SmearInvert; // direction of the layer offsets
extern int num_smears;
extern int SmearSubStageEnable[6]; // layers 4 and 5 follow the boost
extern float SmearDistances[6];    // layer offsets, screen pixels before scaling
extern float SmearAlphas[6];       // 0 to 255; 4 and 5 rewritten under boost
extern int SmearRGBs[6][3];        // R, G, B per layer; rewritten under boost
extern int SmearR, SmearG, SmearB;
extern int Rsub, Gsub, Bsub; // per-layer colour steps under boost (subtracted)
extern float SmearDistModNOS;
extern float SmearNOSAlphaBonus;
extern int NOStimer; // frames of the full fade
extern float SmearMinSpeed, SmearMaxSpeed; // camera speed, world units a second
extern float SmearMaxAlphaScale;
extern float SmearAlphaScale; // non-zero replaces the speed-derived scale
extern float SmearDistanceMultiplier;
extern int NOSfade; // 0 off, 1 fading in, 2 fading out, 3 full
extern int NOStime; // 0 to NOStimer
extern int useTweakablePoly;
extern float polyTweakDX, polyTweakDY, polyTweakDW, polyTweakDH; // screen pixels
extern float polyTweakSX, polyTweakSY, polyTweakSW, polyTweakSH; // texture coordinates

// Size of the face pixelation's reduced picture, screen pixels.
extern float downSampledWidth;
extern float downSampledHeight;

// 0 when nothing was drawn for lack of speed or DrawSmear is not 2, else 1.
int eMotionBlurEffect(eView *view);
// One quad over the view's target in the poly mode, from the capture that mode reads; a mode
// without a texture draws nothing. Returns 1.
int eScreenQuadReplace(eView *view, int e_poly_mode);
// The mirror picture into the mirror view, while the HUD shows the mirror.
void DisplayRVMs(eView *view);
// The face rectangle of the view's face pixelation, at one eighth of the screen's resolution.
void eFacePixelate(eView *view);
// The bars of the player and mirror views whose cameras ask for them.
void eDisplayLetterBoxes();

// A smear layer's vertex colour: each channel brought into 0 to 255, packed R, G, B, A from the
// top byte down.
uint32_t eSmearColour(int r, int g, int b, int a);
