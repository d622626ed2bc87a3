#pragma once
// Vertices of the graphics library (GX): the vertex descriptor (which attributes a vertex has and
// whether each is sent directly or as an 8- or 16-bit index), the eight attribute formats, the
// attribute arrays, and primitives sent between GXBegin and GXEnd. Vertex data is kept in the
// console's byte order (big-endian), as the command stream carries it: the immediate writes put
// their values into it, a display list holds it as recorded or loaded from disc, and the fetcher
// reads both the same way, converting each vertex to the host layout of gx_draw.h for the back end.
// Arrays come from disc: an index, count or stride that would read outside an array, or a vertex
// that does not fit the data sent, refuses the primitive with a report; nothing past the data is
// read. An array must have its size declared (HostGXSetArraySize) before indexed data reads it.
// Main thread only.
#include "host/gx_draw.h"
#include "host/gx_state.h"

#include <string>
#include <vector>

typedef enum _GXAttr
{
    GX_VA_PNMTXIDX = 0,
    GX_VA_TEX0MTXIDX = 1,
    GX_VA_TEX1MTXIDX = 2,
    GX_VA_TEX2MTXIDX = 3,
    GX_VA_TEX3MTXIDX = 4,
    GX_VA_TEX4MTXIDX = 5,
    GX_VA_TEX5MTXIDX = 6,
    GX_VA_TEX6MTXIDX = 7,
    GX_VA_TEX7MTXIDX = 8,
    GX_VA_POS = 9,
    GX_VA_NRM = 10,
    GX_VA_CLR0 = 11,
    GX_VA_CLR1 = 12,
    GX_VA_TEX0 = 13,
    GX_VA_TEX1 = 14,
    GX_VA_TEX2 = 15,
    GX_VA_TEX3 = 16,
    GX_VA_TEX4 = 17,
    GX_VA_TEX5 = 18,
    GX_VA_TEX6 = 19,
    GX_VA_TEX7 = 20,
    GX_POS_MTX_ARRAY = 21,
    GX_NRM_MTX_ARRAY = 22,
    GX_TEX_MTX_ARRAY = 23,
    GX_LIGHT_ARRAY = 24,
    GX_VA_NBT = 25,
    GX_VA_MAX_ATTR = 26,
    GX_VA_NULL = 0xFF,
} GXAttr;

typedef enum _GXAttrType
{
    GX_NONE = 0,
    GX_DIRECT = 1,
    GX_INDEX8 = 2,
    GX_INDEX16 = 3,
} GXAttrType;

typedef enum _GXCompCnt
{
    GX_POS_XY = 0,
    GX_POS_XYZ = 1,
    GX_NRM_XYZ = 0,
    GX_NRM_NBT = 1,  // normal, binormal and tangent through one index
    GX_NRM_NBT3 = 2, // each through its own index
    GX_CLR_RGB = 0,
    GX_CLR_RGBA = 1,
    GX_TEX_S = 0,
    GX_TEX_ST = 1,
} GXCompCnt;

typedef enum _GXCompType
{
    GX_U8 = 0,
    GX_S8 = 1,
    GX_U16 = 2,
    GX_S16 = 3,
    GX_F32 = 4,
    GX_RGB565 = 0,
    GX_RGB8 = 1,
    GX_RGBX8 = 2,
    GX_RGBA4 = 3,
    GX_RGBA6 = 4,
    GX_RGBA8 = 5,
} GXCompType;

typedef enum _GXVtxFmt
{
    GX_VTXFMT0 = 0,
    GX_VTXFMT1,
    GX_VTXFMT2,
    GX_VTXFMT3,
    GX_VTXFMT4,
    GX_VTXFMT5,
    GX_VTXFMT6,
    GX_VTXFMT7,
    GX_MAX_VTXFMT,
} GXVtxFmt;

// The attribute format: component count and type, and fraction bits of fixed-point types
// (normals take 6 for 8-bit and 14 for 16-bit components whatever frac says, as the hardware does).
void GXSetVtxAttrFmt(GXVtxFmt vtxfmt, GXAttr attr, GXCompCnt cnt, GXCompType type, u8 frac);
void GXClearVtxDesc();
void GXSetVtxDesc(GXAttr attr, GXAttrType type);
// The array of an indexed attribute (GX_VA_POS .. GX_VA_TEX7, GX_VA_NBT as GX_VA_NRM, and the
// matrix and light arrays). The array's size is unknown until HostGXSetArraySize declares it.
void GXSetArray(GXAttr attr, const void *base, u8 stride);
// The host keeps no vertex cache: arrays are read at each primitive.
void GXInvalidateVtxCache();

// Starts a primitive of nverts vertices in format vtxfmt; the writes below send its data.
void GXBegin(GXPrimitive type, GXVtxFmt vtxfmt, u16 nverts);
// Ends it: outside a display list the primitive is fetched and drawn here.
void GXEnd();

// Immediate writes, in the order and types of the descriptor and format.
void GXPosition3f32(float x, float y, float z);
void GXPosition3s16(s16 x, s16 y, s16 z);
void GXPosition3u16(u16 x, u16 y, u16 z);
void GXPosition3s8(s8 x, s8 y, s8 z);
void GXPosition3u8(u8 x, u8 y, u8 z);
void GXPosition2f32(float x, float y);
void GXPosition2s16(s16 x, s16 y);
void GXPosition1x16(u16 index);
void GXPosition1x8(u8 index);
void GXNormal3f32(float x, float y, float z);
void GXNormal3s16(s16 x, s16 y, s16 z);
void GXNormal3s8(s8 x, s8 y, s8 z);
void GXNormal1x16(u16 index);
void GXNormal1x8(u8 index);
void GXColor4u8(u8 r, u8 g, u8 b, u8 a);
void GXColor3u8(u8 r, u8 g, u8 b);
void GXColor1u32(u32 rgba); // red in the top byte
void GXColor1u16(u16 packed); // RGB565 or RGBA4
void GXColor1x16(u16 index);
void GXColor1x8(u8 index);
void GXTexCoord2f32(float s, float t);
void GXTexCoord2s16(s16 s, s16 t);
void GXTexCoord2u16(u16 s, u16 t);
void GXTexCoord2s8(s8 s, s8 t);
void GXTexCoord2u8(u8 s, u8 t);
void GXTexCoord1f32(float s);
void GXTexCoord1x16(u16 index);
void GXTexCoord1x8(u8 index);
void GXMatrixIndex1x8(u8 index);

// Host: the bytes held at an attribute's array (data from disc has a known size); indexed reads
// past them refuse the primitive.
void HostGXSetArraySize(GXAttr attr, u32 bytes);

// Bytes one vertex of format vtxfmt takes under the current descriptor; 0 when the descriptor or
// format cannot be fetched (no position, or a type the hardware does not have).
u32 HostGXVertexSize(u32 vtxfmt);

// Why a fetch refused its primitive.
enum HostGXFetchStatus
{
    HOSTGX_FETCH_OK = 0,
    HOSTGX_FETCH_BAD_FORMAT,      // no position, an unknown component type or count
    HOSTGX_FETCH_SHORT_DATA,      // the vertices do not fit the bytes sent
    HOSTGX_FETCH_NO_ARRAY,        // indexed data names an array with no base or no declared size
    HOSTGX_FETCH_INDEX_PAST_ARRAY // an index (with the stride) reads outside its array
};
const char *HostGXFetchStatusName(HostGXFetchStatus status);

struct HostGXFetchResult
{
    HostGXFetchStatus status = HOSTGX_FETCH_OK;
    u32 vertex = 0; // the vertex that failed
    GXAttr attr = GX_VA_NULL;
    u32 index = 0; // the index read, for HOSTGX_FETCH_INDEX_PAST_ARRAY
};

// Fetches count vertices of format vtxfmt from the big-endian bytes at data (size bytes held)
// into out, replacing its contents; *present gets the attributes they carry. Reads nothing past
// data + size or past any array.
HostGXFetchResult HostGXFetchVertices(u32 vtxfmt, u32 count, const u8 *data, u32 size,
                                      std::vector<HostGXVertex> *out, HostGXAttribMask *present);

// Fetches and draws one primitive whose vertex bytes are at data; false (with a report naming
// where, from what) when it was refused and nothing was drawn. *consumed gets the bytes its
// vertices take when they fit.
bool HostGXDrawPrimitive(GXPrimitive type, u32 vtxfmt, u32 count, const u8 *data, u32 size, u32 *consumed,
                         const char *from, HostGXFetchResult *result);

// True for the primitive opcodes (low three bits clear).
bool HostGXIsPrimitive(u32 opcode);

// Primitives refused since start-up, and the vertices of the one drawn last (tests). Drawn to a
// back end that takes no vertices, the last primitive is kept only once HostGXKeepPrimitives has
// asked for it (the program never does: keeping copies every primitive's bytes), and converted
// when asked for, or at the latest when the frame is copied out (HostGXKeepLastPrimitive): the
// arrays it indexes may be used again from there.
u32 HostGXRefusedPrimitives();
void HostGXKeepPrimitives(bool keep);
const std::vector<HostGXVertex> &HostGXLastPrimitive();
void HostGXKeepLastPrimitive();
