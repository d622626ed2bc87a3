#pragma once
// Drawing of the world's clans, visible zones and world models into a view, as the display
// frame's world pass calls it. The visible zones are the visible sections' (visible_section.h).
// RenderClans is in track/clans.h, RenderWorldModels in track/world_model.h.
#include "track/clans.h"
#include "track/visible_section.h"
#include "track/world_model.h"

class eView;

