#pragma once
// The screen-space passes that the display frame runs over the picture already in the EFB: the
// motion-blur smear, the rear-view mirror picture, the pixelated face area and the letterbox bars.
// TODO: the screen-pass work completes this (the textured quads over each target); until then the
// passes draw nothing.
class eView;

inline void eMotionBlurEffect(eView *) {}
inline void DisplayRVMs(eView *) {}
inline void eFacePixelate(eView *) {}
inline void eDisplayLetterBoxes() {}

// One quad over the view's target in the poly mode, from the capture that mode reads; returns 1.
// TODO: the screen-pass work completes this (the depth, intensity and tint modes' textures and
// colours); until then only the screen-quad and screen-contrast modes, which read the scratch
// capture, draw anything.
int eScreenQuadReplace(eView *view, int e_poly_mode);
