#pragma once
// Lights and light flares as the renderer's start-up and frame reach them: start-up, the frame's
// light set-up, drawing the world's flares and the per-frame flare pool, and the pool's reset,
// which also runs the three blink timers of blinking lights.
// TODO: the lights work completes this (light packs and flare packs, the 50-entry flare pool and
// its drawing, the dynamic light contexts, the flare textures); until then no light or flare is
// loaded or drawn and only the blink timers run.

class eView;
struct eLightMaterial;

enum eFlareRenderPass
{
    FLARE_NORM = 0,
    FLARE_ENV = 1,
    FLARE_REFLECT = 2,
};

inline void elInit() {}
// The light material of that name hash, null when none is loaded.
// TODO: the lights work completes this with the light-material packs; until then none is loaded.
inline eLightMaterial *elGetLightMaterial(unsigned int) { return nullptr; }
inline void elBeginFrame() {}
inline void UpdateLightFlareParameters() {}
inline void eRenderWorldLightFlares(eView *, eFlareRenderPass) {}
inline void eRenderLightFlarePool(eView *) {}

// Blink words of the red, amber and green blinking lights: 0 (off) or all ones (on).
extern unsigned int blink[3];
// Seconds of world time since each blink word last changed.
extern float blinkTimers[3];

// Once a frame, after drawing: advances the blink timers by this frame's world time (each restarts
// past its period and inverts its word) and empties the flare pool.
void eResestLightFlarePool();
