#pragma once
// Raster state and transform matrices of the graphics library (GX): culling, depth, colour and
// alpha writes, blending and logic operations, dither, scissor, viewport, the depth texture, the
// projection and the matrix memory. Each call sets its group of the state record (gx_state.h); the
// back end applies the raster group at each draw and the combiner's vertex stage reads the
// matrices. Matrix loads go through the transform unit's memory as on the console, so that a
// display list being recorded takes them as register loads (gx_displaylist.h). Main thread only.
#include "host/gx_combiner.h" // GXCompare and the texture matrix ids
#include "host/gx_state.h"
#include "host/mtx.h"

typedef enum _GXCullMode
{
    GX_CULL_NONE = 0,
    GX_CULL_FRONT = 1, // front faces run clockwise on the screen
    GX_CULL_BACK = 2,
    GX_CULL_ALL = 3,
} GXCullMode;

typedef enum _GXBlendMode
{
    GX_BM_NONE = 0,
    GX_BM_BLEND = 1,
    GX_BM_LOGIC = 2,
    GX_BM_SUBTRACT = 3, // destination - source, factors unused
} GXBlendMode;

typedef enum _GXBlendFactor
{
    GX_BL_ZERO = 0,
    GX_BL_ONE = 1,
    GX_BL_SRCCLR = 2, // as a destination factor; as a source factor the same value is GX_BL_DSTCLR
    GX_BL_INVSRCCLR = 3,
    GX_BL_SRCALPHA = 4,
    GX_BL_INVSRCALPHA = 5,
    GX_BL_DSTALPHA = 6,
    GX_BL_INVDSTALPHA = 7,
    GX_BL_DSTCLR = GX_BL_SRCCLR,
    GX_BL_INVDSTCLR = GX_BL_INVSRCCLR,
} GXBlendFactor;

typedef enum _GXLogicOp
{
    GX_LO_CLEAR = 0,
    GX_LO_AND = 1,
    GX_LO_REVAND = 2,
    GX_LO_COPY = 3,
    GX_LO_INVAND = 4,
    GX_LO_NOOP = 5,
    GX_LO_XOR = 6,
    GX_LO_OR = 7,
    GX_LO_NOR = 8,
    GX_LO_EQUIV = 9,
    GX_LO_INV = 10,
    GX_LO_REVOR = 11,
    GX_LO_INVCOPY = 12,
    GX_LO_INVOR = 13,
    GX_LO_NAND = 14,
    GX_LO_SET = 15,
} GXLogicOp;

typedef enum _GXZTexOp
{
    GX_ZT_DISABLE = 0,
    GX_ZT_ADD = 1,
    GX_ZT_REPLACE = 2,
} GXZTexOp;

typedef enum _GXProjectionType
{
    GX_PERSPECTIVE = 0,
    GX_ORTHOGRAPHIC = 1,
} GXProjectionType;

typedef enum _GXTexMtxType
{
    GX_MTX3x4 = 0,
    GX_MTX2x4 = 1,
} GXTexMtxType;

// Matrix memory ids: a row of matrix memory, three rows a matrix (texture matrices follow, gx_combiner.h).
typedef enum _GXPosNrmMtx
{
    GX_PNMTX0 = 0,
    GX_PNMTX1 = 3,
    GX_PNMTX2 = 6,
    GX_PNMTX3 = 9,
    GX_PNMTX4 = 12,
    GX_PNMTX5 = 15,
    GX_PNMTX6 = 18,
    GX_PNMTX7 = 21,
    GX_PNMTX8 = 24,
    GX_PNMTX9 = 27,
} GXPosNrmMtx;

void GXSetCullMode(GXCullMode mode);
// compare off still writes depth when update is on (the compare then always passes).
void GXSetZMode(GXBool compareEnable, GXCompare func, GXBool updateEnable);
void GXSetZCompLoc(GXBool beforeTex);
void GXSetColorUpdate(GXBool updateEnable);
void GXSetAlphaUpdate(GXBool updateEnable);
void GXSetBlendMode(GXBlendMode type, GXBlendFactor srcFactor, GXBlendFactor dstFactor, GXLogicOp op);
void GXSetDither(GXBool dither);
// In EFB pixels from the top left; clamped to the EFB.
void GXSetScissor(u32 left, u32 top, u32 wd, u32 ht);
void GXGetScissor(u32 *left, u32 *top, u32 *wd, u32 *ht);
// In EFB pixels from the top left; depth nearz..farz of 0..1.
void GXSetViewport(float left, float top, float wd, float ht, float nearz, float farz);
// The same for field rendering: field 0 moves the viewport up half a line.
void GXSetViewportJitter(float left, float top, float wd, float ht, float nearz, float farz, u32 field);
// fmt: GX_TF_Z8, GX_TF_Z16 or GX_TF_Z24X8; bias is added to the texel depth (24-bit).
void GXSetZTexture(GXZTexOp op, u32 fmt, u32 bias);

void GXSetProjection(const Mtx44 mtx, GXProjectionType type);
// id: a GXPosNrmMtx, or a GXTexMtx row of the same memory.
void GXLoadPosMtxImm(const Mtx mtx, u32 id);
// The upper 3 x 3 of mtx as the normal matrix of position matrix id.
void GXLoadNrmMtxImm(const Mtx mtx, u32 id);
// id: a GXTexMtx (2 x 4 loads the first two rows) or a GXPTTexMtx (3 x 4 only).
void GXLoadTexMtxImm(const Mtx mtx, u32 id, GXTexMtxType type);
// Makes position/normal matrix id the one vertices without a matrix index use.
void GXSetCurrentMtx(u32 id);

// Host: the transform unit's memory and registers, as matrix loads and display lists reach them.
// Words are the floats' bits; addresses as the transform unit numbers them (matrix memory from 0,
// four words a row; normal matrices from 0x400, three words a row; post-transform matrices from
// 0x500; the matrix index registers at 0x1018 and 0x1019). Words of addresses the host does not
// keep are ignored; false when any word was ignored.
bool HostGXApplyXF(u32 address, const u32 *words, u32 count);
// The matrix index register words for the current matrices (0x1018, 0x1019).
void HostGXMatrixIndexWords(u32 *a, u32 *b);
