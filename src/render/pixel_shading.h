#pragma once
// Pixel shading as the display frame drives it: the konstant colours that the combiner set-ups
// read (sky, world specular, shadow) and the reset of the shading state.
// TODO: the pixel-shading work completes this (the combiner set-ups that read the konstants, the
// shading state psReset restores); until then the konstants are kept and psReset does nothing.
#include "host/gx_state.h"

enum PS_RESET_OPTION
{
    RESET_OPTION_DEFAULT = 0,
};

inline void psReset(PS_RESET_OPTION) {}
inline void ps_NoLighting(int, int) {}
inline void psGouraud() {}

inline GXColor KColorSky = {0, 0, 0, 0};
inline GXColor KColorWorldSpecular = {0, 0, 0, 0}; // alpha only is written
inline GXColor KShadowRGBA = {0, 0, 0, 0};         // alpha only is written
