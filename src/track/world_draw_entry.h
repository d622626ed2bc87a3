#pragma once
// Drawing of the world's clans, visible zones and world models into a view, as the display
// frame's world pass calls it. The visible zones are the visible sections' (visible_section.h).
// TODO: the world-model work completes RenderWorldModels; until then it draws nothing.
#include "track/clans.h"
#include "track/visible_section.h"

class eView;

inline void RenderWorldModels(eView *, int) {}
