#pragma once
// Sun rendering as the renderer's start-up and the display frame's overlay reach it.
// TODO: the sun-rendering work completes this (the glare, the visibility polygon and its
// pattern); until then nothing is drawn.
class eView;

inline void eRenderSun(eView *) {}
inline void eInitSunPat() {}
