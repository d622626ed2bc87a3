#pragma once
// Lighting of car strips on the main processor and the three hardware lights of lit drawing, as
// the model drawing reaches them: a strip's vertices are lit into two colour tables (diffuse,
// specular) indexed by their colour index, and the lights' model-space positions are carried
// into view space for skinned meshes. Only an eDynamicLightContext (Type 0) lights; a material
// without a platform record lights as the zeroed default. Main thread only.
#include "base/bvector.h"

struct eLightContext;
struct eLightMaterial;

constexpr int kNumLocalLights = 3;
extern bVector3 MyLightPos[kNumLocalLights]; // model space
extern bVector3 eLpos[kNumLocalLights];      // view space, for the hardware lights
extern bVector4 eLdiff[kNumLocalLights];     // colours, 0..255

// Lights the vertices of one strip into the two tables of count entries (RGBA8, red first, 128 is
// 1.0); an entry of table 0 whose first byte has bit 0 set is lit already and is skipped, and a
// colour index of count or more lights nothing. positions: big-endian s16 x 3, 11 fraction bits;
// normals: s8 x 3 in 4 bytes, 6 fraction bits; strip_data: the index stream (description bit 0x80:
// after a display list's 3 header bytes).
void epCalculateLocalDirectionalPOS16(unsigned int *colours0, unsigned int *colours1, int count,
                                      unsigned short *positions, int *normals, unsigned char *strip_data,
                                      int description, int vertex_count, eLightMaterial *material,
                                      eLightContext *context);

// Loads the three lights from eLpos and eLdiff.
void gx_Lighting();
