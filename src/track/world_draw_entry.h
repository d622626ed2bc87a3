#pragma once
// Drawing of the world's clans, visible zones and world models into a view, as the display
// frame's world pass calls it. The visible zones are the visible sections' (visible_section.h).
// TODO: the clans and world-model work completes these; until then they draw nothing.
#include "track/visible_section.h"

class eView;

inline void RenderClans(eView *) {}
inline void RenderWorldModels(eView *, int) {}
