#pragma once
// The platform form of light materials and the hardware light registers the lit pixel-shading
// set-ups read. Main thread only.
// TODO: the platform lighting work completes this (the record pool, UpdatePlatInfo with its
// per-material tweaks, gx_Lighting and the CPU lighting of car strips); until then a material has
// a platform record only where its caller made one, and only the ambient register is loaded.
#include "base/bvector.h"
#include "host/gx_state.h"

#include <cstdint>

// A material's minimum-plus-range colours; in memory only (a slot of the platform record pool).
struct eLightMaterialPlatInfo
{
    float DiffuseMinR, DiffuseMinG, DiffuseMinB, DiffuseMinA;
    float DiffuseRngR, DiffuseRngG, DiffuseRngB, DiffuseRngA;
    float SpecularMinR, SpecularMinG, SpecularMinB;
    float SpecularRngR, SpecularRngG, SpecularRngB;
    float SpecularPower, EnvmapPower;
    float SpecularPowerBias, EnvmapPowerBias;
    uint32_t EnvmapMinRGB; // packed (R, G, B, 0), red in the top byte, 128 is 1.0
    uint32_t EnvmapMaxRGB;
    void *pLightMaterialScaleTextureInfo;
    void *pLightMaterialScalePixels;
};

// Ambient colour of lit drawing, components 0 to 255.
extern bVector4 eLamb;

// (x, y, z) truncated and clamped to 0..255, alpha 255.
GXColor gx_LightColour(const bVector4 &c);
// The ambient register of COLOR0A0: gx_LightColour(eLamb) when lit, else opaque black.
void gx_LightAmbient(int lit);
