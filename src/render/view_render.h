#pragma once
// What views draw with: textured quads (ePoly) in the screen-pass modes or as front-end elements,
// a solid's strips submitted as texture-sorted meshes (epRenderStrips, with the lit colour tables
// and the specular texture matrix taken from frame memory), and the box transform used by the
// visibility tests. The model and poly drawing are members of eViewPlatInterface (eview.h).
// Main thread only.
#include "base/bvector.h"
#include "host/gx_state.h"

#include <cstdint>

class eView;
struct eSolid;
struct eLightContext;
struct TextureInfo;

enum EPOLY_MODE_ID
{
    EPOLY_MODE_TRACKMAP = 100,
    EPOLY_MODE_RVM = 101,
    EPOLY_MODE_GLOWBLOOM = 102,
    EPOLY_MODE_MOTIONBLUR = 103,
    EPOLY_MODE_DEPTH_ALPHA = 104,
    EPOLY_MODE_DEPTH_OF_FIELD = 105,
    EPOLY_MODE_SCREEN_QUAD_REPLACE = 106,
    EPOLY_MODE_INTENSITY_REPLACE = 107,
    EPOLY_MODE_INTENSITY_ACCUMULATE = 108,
    EPOLY_MODE_SCREEN_TINT = 109,
    EPOLY_MODE_SCREEN_TINT_WEATHER = 110,
    EPOLY_MODE_SCREEN_TINT_MASKED = 111,
    EPOLY_MODE_SCREEN_CONTRAST = 112,
    EPOLY_MODE_SKY_HORIZON_CLEAR = 113,
    EPOLY_MODE_MINIMAP_ALPHA_MASK = 114,
    EPOLY_MODE_NOS_GAUGE_ALPHA_MASK = 115,
};

enum epoly_flags
{
    EPOLY_APPLYASPECT = 1,
    EPOLY_APPLYZSORT = 2,
    EPOLY_MULTI_TEXT_MASK = 4,
};

// A textured quad, 148 bytes (slots of ePolySlotPool or on the stack).
class ePoly
{
  public:
    // The 64-unit square at the origin, full texture, grey (0x80808080); flags and UVsMask untouched.
    ePoly();

    bVector3 Vertices[4]; // only x, y, z are sent
    float UVs[4][2];      // texture coordinate 0
    float UVsMask[4][2];  // texture coordinate 1 (two-texture front-end mode)
    uint32_t Colours[4];  // R, G, B, A from the top byte down
    unsigned char flags;  // epoly_flags, read by the front end
    unsigned char Flailer;
};
static_assert(sizeof(ePoly) == 148, "ePoly slots are 148 bytes");

// Poly mode tuning.
extern unsigned char BLOOM_intensity_clip;
extern GXColor BLOOM_intensity_sub;
extern GXColor BLOOM_intensity_add; // alpha rewritten by the accumulate mode under glare
extern int DOF_depth_curve;
extern float DOF_startz, DOF_endz, DOF_znear, DOF_zfar;
extern unsigned int DOF_color;

// Strip submission switches.
extern int EnableHarmonicClear;          // lit colour table 0 is zeroed before lighting
extern int epRenderStrips_ps_NoLighting; // debug resets after a model
extern int epRenderStrips_psReset;

// Queues the solid's strips, one mesh per run of a polygon group; 0 when the solid is null or has
// no strips, else 1.
int epRenderStrips(eView *view, eSolid *solid, bMatrix4 *local_world, eLightContext *light_context, unsigned int flags,
                   bMatrix4 *blending_matrices);

// The box (min, max) replaced by the axis-aligned box of its image under mat.
void TransformBound(const bMatrix4 *mat, bVector3 *min, bVector3 *max);
// 1 when a x + b y + c z + d > 0, else 0.
int GetPlaneState(const bVector4 *plane, const bVector3 *point);
