#pragma once
// Drawing of the world's clans, visible zones and world models into a view, as the display
// frame's world pass calls it. The visible zones are the visible sections' (visible_section.h).
// RenderWorldModels is in track/world_model.h.
// TODO: the clans work completes RenderClans; until then it draws nothing.
#include "track/visible_section.h"
#include "track/world_model.h"

class eView;

inline void RenderClans(eView *) {}
