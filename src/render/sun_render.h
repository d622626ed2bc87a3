#pragma once
// Drawing the current sun over a player's view: up to four textured screen squares (the first
// four layers of the sun description), their alpha scaled by how much of the sun is visible.
// Visibility is measured every fifth frame by drawing a fixed 32-pixel square at the sun with
// colour writes off and reading the processor's pixel counters; between tests the last value holds.
// Main thread only.
#include "render/sun.h"
#include "render/view_render.h"

class eView;

extern float SunVisibility;   // 0 to 1, the last measurement (1.0 at start)
extern float SunMaxIntensity; // layer alpha at full visibility and intensity scale 1 (127.0)
extern bool DoSunVisibility;
extern float SunPosX, SunPosY; // screen pixels; either non-zero replaces the projected point
extern SunLayer sun_vis_layer; // the fixed layer of the visibility test
extern ePoly sun_vis_poly_fix_ini; // its square centred on (0, 0), built once
extern ePoly sun_vis_poly_fix;     // the square moved to the sun for each test

// The draw-sync token the visibility test waits for.
constexpr unsigned short kSunVisibilitySyncToken = 48879;
// Sun layers drawn, of the description's six.
constexpr int kNumDrawnSunLayers = 4;

// Start-up: sets up the fixed layer and builds its square at (0, 0).
void eInitSunPat();
void eRenderSun(eView *view);
// Measures SunVisibility at screen point (x, y) when the test is on and this is a fifth frame.
void eCalcSunVisibility(eView *view, float x, float y);
// One layer's square (size: the largest centre layer's size) near screen point (x, y), pixels.
void eBuildSunPoly(ePoly *poly, SunLayer *layer, float size, float x, float y);
// The same, also kept as the fixed square's initial corners.
void eBuildSunPolyFix(ePoly *poly, SunLayer *layer, float size, float x, float y);
// The fixed square moved to (x, y), its alpha set from the current visibility.
void eUpdateSunPolyFix(ePoly *poly, SunLayer *layer, float size, float x, float y);
