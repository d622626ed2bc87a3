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
