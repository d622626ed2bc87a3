#pragma once
// The camera movers' debug drawing into a view.
// TODO: the camera work completes this; until then nothing is drawn.
class eView;

inline void RenderCameraMovers(eView *) {}
