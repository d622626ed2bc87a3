#pragma once
// The route-guidance arrows of the navigation object, drawn into a view.
// TODO: the route-guidance work completes this; until then no navigation object exists and
// nothing is drawn.
class eView;

inline void RenderGpsArrows(eView *) {}
