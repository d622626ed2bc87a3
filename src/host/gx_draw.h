#pragma once
// One primitive on its way from the vertex module to the back end. The vertex module (GXBegin /
// GXEnd, display lists) fetches each vertex through the current descriptor and formats, converts
// it to floats in the one host layout below and hands the batch over; the combiner module binds the
// program made for the current combiner state, whose vertex stage reads this layout at the fixed
// attribute locations and applies the matrices of GXState::matrices. Main thread only.
#include "host/gx_state.h"

constexpr int kHostGXMaxTexCoords = 8;

typedef enum _GXPrimitive
{
    GX_POINTS = 0xB8,
    GX_LINES = 0xA8,
    GX_LINESTRIP = 0xB0,
    GX_TRIANGLES = 0x90,
    GX_TRIANGLESTRIP = 0x98,
    GX_TRIANGLEFAN = 0xA0,
    GX_QUADS = 0x80,
} GXPrimitive;

// A vertex after fetch, in model space as the console sends it.
struct HostGXVertex
{
    float pos[3];
    float nrm[3];       // the normal (or NBT normal); zero when absent
    float binormal[3];  // NBT only
    float tangent[3];   // NBT only
    float clr[2][4];    // colour 0 and 1, each channel 0..1
    float tex[kHostGXMaxTexCoords][2];
    float posMtxIdx;    // GX_VA_PNMTXIDX: the position/normal matrix row index (0, 3, .. 27)
    float texMtxIdx[kHostGXMaxTexCoords]; // GX_VA_TEX0MTXIDX..: texture matrix row indices
};

// Attribute locations every generated vertex program uses.
enum HostGXAttrib : u32
{
    kHostGXAttribPos = 0,
    kHostGXAttribNrm = 1,
    kHostGXAttribBinormal = 2,
    kHostGXAttribTangent = 3,
    kHostGXAttribClr0 = 4,
    kHostGXAttribClr1 = 5,
    kHostGXAttribTex0 = 6,      // .. 13
    kHostGXAttribPosMtxIdx = 14,
    kHostGXAttribTexMtxIdx = 15, // two vec4: 15 (coords 0..3) and 16 (4..7)
};
// GL 3.3 promises 16 attribute locations: where GL has no location 16 the GL back end drops the
// texture matrix indices of coordinates 4 to 7 (reported once); no vertex format of the game sends them.

// Which attributes a batch carries (bit n: attribute location n present), so a program can fall
// back to the vertex register defaults where the descriptor has none.
typedef u32 HostGXAttribMask;

struct HostGXBatch
{
    GXPrimitive primitive;
    const HostGXVertex *vertices;
    u32 count;
    HostGXAttribMask present;
};

// The combiner module: binds the program for the current combiner and raster state (made and
// cached on first use) and loads its uniforms (matrices, colours, lights, fog) from the state
// record. False when no program could be made; the draw is then dropped. Given the batch, a
// rectangle drawn one texel to a pixel fetches its texels (fetched: whether it did): the program
// then holds for that rectangle only. Given the batch, a draw that leaves every colour as it is
// binds a program that writes its depth alone (depthOnly: whether it did), and the caller masks
// the colour writes. replaces: whether every pixel the draw writes takes the draw's own colour
// and alpha whatever the buffer held (no blend, or one that weighs the source by one and the
// destination by zero at the draw's one alpha), so that the caller may leave the blend off.
// cullsUnlit: whether, given the batch, a triangle with no channel-0 alpha at any corner writes
// nothing (the pixel's alpha is then zero, under a blend that keeps the buffer at that alpha, with
// no depth written), so that the caller may leave such triangles out (HostGXUnlitCorners).
// fogless: whether the program was bound without the fog, as HostGXFogInert tells of the batch.
bool HostGXCombinerBind(HostGXAttribMask present, const HostGXBatch *batch = nullptr, bool *fetched = nullptr,
                        bool *depthOnly = nullptr, bool *replaces = nullptr, bool *cullsUnlit = nullptr,
                        bool *fogless = nullptr);
// Whether the batch's fog weighs in nothing at any pixel it draws under the current state (a linear
// fog below zero at every corner): given such a batch, the combiner binds the program without the
// fog, which draws the same pixels. For the GL back end, which calls it while it holds primitives
// back: it asks nothing of the back end in force.
bool HostGXFogInert(const HostGXBatch &batch);
// Marks (1 in zero[i]) each vertex of the batch at which the vertex program surely lights channel
// 0's alpha to exactly zero under the current state; the rest 0.
void HostGXUnlitCorners(const HostGXBatch &batch, u8 *zero);
