#pragma once
// Drawing of the world's clans, visible zones and world models into a view, as the display
// frame's world pass calls it.
// TODO: the clans, visible-section and world-model work completes these; until then they draw
// nothing.
class eView;

inline void RenderClans(eView *) {}
inline void RenderVisibleZones(eView *) {}
inline void RenderWorldModels(eView *, int) {}
