#pragma once
// The graphics library's (GX) register state as the host keeps it: one record that every GX module
// (context, copies, textures, combiner, vertices) reads and writes, so the back ends draw from one
// place. Each module owns its own group of fields and adds a group here when it needs one; a group
// holds plain values only, never host objects. Main thread only (the thread that draws).
#include "host/os_types.h"

typedef u8 GXBool;
#define GX_FALSE 0
#define GX_TRUE 1

struct _GXColor
{
    u8 r;
    u8 g;
    u8 b;
    u8 a;
};
typedef _GXColor GXColor;

typedef enum _GXPixelFmt
{
    GX_PF_RGB8_Z24 = 0,
    GX_PF_RGBA6_Z24 = 1,
    GX_PF_RGB565_Z16 = 2,
    GX_PF_Z24 = 3,
    GX_PF_Y8 = 4,
    GX_PF_U8 = 5,
    GX_PF_V8 = 6,
    GX_PF_YUV420 = 7,
} GXPixelFmt;

typedef enum _GXZFmt16
{
    GX_ZC_LINEAR = 0,
    GX_ZC_NEAR = 1,
    GX_ZC_MID = 2,
    GX_ZC_FAR = 3,
} GXZFmt16;

// The embedded frame buffer's size: every render mode draws into 640 x 480 at most.
constexpr int kHostEFBWidth = 640;
constexpr int kHostEFBHeight = 480;
// The largest depth value (24 bits).
constexpr u32 kHostGXMaxZ = 0xFFFFFF;

struct GXState
{
    // The EFB's pixel format and depth compression (GXSetPixelFmt).
    struct Pixel
    {
        GXPixelFmt format = GX_PF_RGB8_Z24;
        GXZFmt16 zFormat = GX_ZC_LINEAR;
    } pixel;

    // What a copy that clears leaves in the EFB (GXSetCopyClear).
    struct CopyClear
    {
        GXColor colour = {0, 0, 0, 0};
        u32 z = kHostGXMaxZ;
    } copyClear;

    // Raster state (GXSetCullMode, GXSetZMode, GXSetZCompLoc, GXSetColorUpdate, GXSetAlphaUpdate,
    // GXSetBlendMode, GXSetDither, GXSetScissor, GXSetZTexture), owned by the raster module and
    // applied by the back end at each draw. Values as gx_raster.h numbers them.
    struct Raster
    {
        u8 cullMode = 2;  // GX_CULL_BACK
        u8 depthTest = 1; // compare enabled
        u8 depthFunc = 3; // GX_LEQUAL
        u8 depthUpdate = 1;
        u8 depthBeforeTexture = 1; // GXSetZCompLoc: compare before texturing (early)
        u8 colourUpdate = 1;
        u8 alphaUpdate = 1;
        u8 blendMode = 0;  // GX_BM_NONE
        u8 blendSrc = 4;   // GX_BL_SRCALPHA
        u8 blendDst = 5;   // GX_BL_INVSRCALPHA
        u8 logicOp = 3;    // GX_LO_COPY
        u8 dither = 1;
        u8 zTexOp = 0;     // GX_ZT_DISABLE: with GX_ZT_REPLACE the last stage's texel is the depth
        u8 zTexFormat = 0x16; // GX_TF_Z24X8
        u32 zTexBias = 0;
        u32 scissor[4] = {0, 0, kHostEFBWidth, kHostEFBHeight}; // left, top, width, height
    } raster;

    // Vertex descriptor, attribute formats and arrays (GXSetVtxDesc, GXSetVtxAttrFmt, GXSetArray),
    // owned by the vertex module. Indexed by GXAttr (gx_vertex.h); formats by GXVtxFmt.
    struct Vertex
    {
        static constexpr int kAttrs = 26; // GX_VA_MAX_ATTR
        static constexpr int kFormats = 8;
        static constexpr int kArrays = 16; // GX_VA_POS .. GX_LIGHT_ARRAY, less GX_VA_POS
        struct Format
        {
            u8 count; // GXCompCnt
            u8 type;  // GXCompType
            u8 frac;  // fraction bits of fixed-point components
        };
        struct Array
        {
            const u8 *base; // big-endian data as it came from disc
            u32 stride;
            u32 size; // bytes held at base (HostGXSetArraySize); 0 until declared
        };
        u8 desc[kAttrs] = {};             // GXAttrType per attribute
        Format format[kFormats][kAttrs] = {};
        Array arrays[kArrays] = {};       // GX_VA_POS + n
        Vertex();
    } vertex;

    // Transform matrices (GXLoad*MtxImm, GXSetProjection, GXSetCurrentMtx, GXSetViewport), owned by
    // the vertex module and read by the combiner module's vertex stage. Matrix memory is indexed
    // by row as on the console: position/normal matrix n is GX_PNMTXn = 3n, texture matrix n is
    // GX_TEXMTXn = 30 + 3n, GX_IDENTITY = 60.
    struct Matrices
    {
        float pos[10][3][4];  // GX_PNMTX0..9, row-major 3x4 (column-vector convention)
        float nrm[10][3][3];  // their normal matrices
        float tex[10][3][4];  // GX_TEXMTX0..9 (a 2x4 load leaves row 2 untouched)
        bool texIs2x4[10];
        float postTex[20][3][4]; // GX_PTTEXMTX0..19 (ids 64 + 3n), GX_PTIDENTITY = 125
        float projection[4][4];
        bool orthographic = false;
        u32 currentPosMtx = 0;              // GX_PNMTX0
        u32 currentTexMtx[8] = {60, 60, 60, 60, 60, 60, 60, 60}; // GX_IDENTITY
        float viewport[6] = {0, 0, 640, 480, 0, 1}; // left, top, width, height, near, far
        Matrices();
    } matrices;
};

// The one state record.
GXState &HostGXState();
// Puts every group back to its start-up values (tests, and GXInit).
void HostGXResetState();
