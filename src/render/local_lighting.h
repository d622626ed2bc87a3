#pragma once
// Lighting of car strips on the main processor and the three hardware lights of lit drawing, as
// the model drawing reaches them: a strip's vertices are lit into two colour tables (diffuse,
// specular) indexed by their colour index, and the lights' model-space positions are carried
// into view space for skinned meshes. Main thread only.
// TODO: the platform lighting work completes this (the lit colours from the light context and the
// material); until then a strip's unlit entries become neutral (128, 1.0 in half range) in table 0
// and black in table 1.
#include "base/bvector.h"

struct eLightContext;
struct eLightMaterial;

constexpr int kNumLocalLights = 3;
extern bVector3 MyLightPos[kNumLocalLights]; // model space
extern bVector3 eLpos[kNumLocalLights];      // view space, for the hardware lights
extern bVector4 eLdiff[kNumLocalLights];     // colours, 0..255

// Lights the vertices of one strip into the two tables of count entries (RGBA8, red first); an
// entry of table 0 whose first byte has bit 0 set is lit already and is skipped.
void epCalculateLocalDirectionalPOS16(unsigned int *colours0, unsigned int *colours1, int count,
                                      unsigned short *positions, int *normals, unsigned char *strip_data,
                                      int description, int vertex_count, eLightMaterial *material,
                                      eLightContext *context);

// Loads the three lights from eLpos and eLdiff.
void gx_Lighting();
