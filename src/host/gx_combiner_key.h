#pragma once
// The part of the GX state that shapes a generated combiner program, as the generator reads it:
// every field is a byte, settings the generator does not know are already replaced by the
// nearest ones it knows, and what an unused stage, coordinate or channel holds is zero, so two
// keys are the same program exactly when their bytes are equal. Host internal.
#include "host/gx_draw.h"

#include <cstring>
#include <string>

struct HostGXProgramKey
{
    // Attribute presence that changes the code: colours absent read as white, matrix indices
    // absent use the matrices the state names.
    u8 hasClr[2];
    u8 hasPosMtxIdx;
    u8 hasTexMtxIdx;

    u8 numChans; // 0..2
    struct Chan
    {
        u8 enable;
        u8 ambSrc;
        u8 matSrc;
        u8 lightMask;
        u8 diffFn;
        u8 attnFn;
    } chan[4]; // GX_COLOR0, GX_COLOR1, GX_ALPHA0, GX_ALPHA1

    u8 numTexGens; // 0..8
    struct Gen
    {
        u8 type; // GX_TG_MTX3x4, GX_TG_MTX2x4, GX_TG_SRTG, or kKeyGenCopy
        u8 src;  // GXTexGenSrc; for kKeyGenCopy the coordinate copied
        u8 normalize;
        u8 post; // a post-transform matrix applies
    } gen[8];

    u8 numStages; // 1..16
    struct Stage
    {
        u8 coord; // 0..7, kKeyNone without a texture
        u8 map;   // 0..7, kKeyNone
        u8 chan;  // 0, 1, kKeyChanZero
        u8 colorIn[4];
        u8 alphaIn[4];
        u8 colorOp, colorBias, colorScale, colorClamp, colorOut;
        u8 alphaOp, alphaBias, alphaScale, alphaClamp, alphaOut;
        u8 kColorSel;
        u8 kAlphaSel;
        u8 rasSwap; // the swap table's source components, two bits each from red up
        u8 texSwap;
        u8 indirect; // a stage with an indirect offset or a coordinate wrap
        u8 indStage, indFormat, indBias, indMtx, indWrapS, indWrapT, indAddPrev;
        // 1 + the offset's one component when the lookup's coordinate is the matrix's offset alone
        // and the matrix reads only that component: the lookup is then a function of one byte,
        // read from a table of its 256 results (0: sampled per fragment).
        u8 indTable;
    } stage[16];

    u8 numIndStages; // 0..4
    struct Ind
    {
        u8 coord;
        u8 map;
        u8 scaleS, scaleT; // the coordinate divided by 1 << scale
    } ind[4];

    u8 alphaComp0, alphaComp1, alphaOp; // all GX_ALWAYS: no test
    u8 fogType;                         // GX_FOG_NONE or a known type
    // GX_ZT_ADD or GX_ZT_REPLACE when the last stage samples a texture, else GX_ZT_DISABLE; the
    // format as the bits of the texel that make the depth: 8 or 24 (0 without a depth texture).
    u8 zTexOp, zTexBits;
    u8 efbFormat;                       // GX_PF_RGBA6_Z24 or GX_PF_RGB565_Z16 drop bits; 0 otherwise
    // Coordinates (one bit each) whose plain lookups fall on texel centres one texel to a pixel
    // (set by the draw, not the state): those lookups fetch the fragment's own texel.
    u8 fetchCoords;
    // 1 where the draw leaves every colour as it is and no fragment is discarded (set by the draw):
    // the program then writes the rasterised depth alone.
    u8 depthOnly;

    bool operator==(const HostGXProgramKey &other) const { return std::memcmp(this, &other, sizeof(*this)) == 0; }
};
static_assert(alignof(HostGXProgramKey) == 1, "the key is compared and hashed as bytes");

constexpr u8 kKeyNone = 0xFF;
constexpr u8 kKeyChanZero = 2;
constexpr u8 kKeyGenCopy = 0xF0; // a bump coordinate drawn as the coordinate it reads

// The key of the current state for a batch with these attributes; reports, once each, the
// settings it had to replace.
void HostGXMakeProgramKey(const GXState &state, HostGXAttribMask present, HostGXProgramKey *key);
size_t HostGXHashProgramKey(const HostGXProgramKey &key);
// An element of indirect matrix m (0..2) as the hardware holds it: 10 fraction bits in [-1, 1),
// scaled by the matrix's exponent.
float HostGXIndMtxValue(const GXState::Indirect &ind, int m, int row, int column);
// Forgets what was reported.
void HostGXResetCombinerReports();
u32 HostGXCombinerUnknowns();

// Whether the pixel's alpha is one value at every fragment under the stages' konstant colours
// and registers (alpha: that value, 0..255). opaqueMaps: the maps (one bit each) whose every texel
// has alpha 255.
bool HostGXConstantAlpha(const HostGXProgramKey &key, const GXState::Tev &tev, int *alpha, u8 opaqueMaps = 0);
// Whether the pixel's alpha is zero wherever the rasterised alpha of colour channel 0 is, under the
// stages' konstant colours and registers.
bool HostGXUnlitAlphaZero(const HostGXProgramKey &key, const GXState::Tev &tev);

struct HostGXProgramSource;
void HostGXGenerateProgram(const HostGXProgramKey &key, HostGXProgramSource *source);
