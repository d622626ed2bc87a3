#pragma once
// The graphics library's (GX) register state as the host keeps it: one record that every GX module
// (context, copies, textures, combiner, vertices) reads and writes, so the back ends draw from one
// place. Each module owns its own group of fields and adds a group here when it needs one; a group
// holds plain values only, never host objects. Main thread only (the thread that draws).
#include "host/os_types.h"

typedef u8 GXBool;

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

    // Frame-buffer copy settings (gx_copy.h): the display copy, the texture copy and the filter
    // both copies go through. Rectangles are left, top, width, height in EFB pixels.
    struct Copy
    {
        u16 dispSrc[4] = {0, 0, kHostEFBWidth, kHostEFBHeight};
        u16 dispDstWidth = kHostEFBWidth;
        u16 dispDstHeight = kHostEFBHeight;
        u32 dispYScale = 256; // source rows per display row, in 1/256 (256: one for one)
        u8 dispGamma = 0;     // GXGamma
        u16 texSrc[4] = {0, 0, 0, 0};
        u16 texDstWidth = 0;
        u16 texDstHeight = 0;
        u32 texFormat = 0x6; // GXTexFmt, GX_TF_RGBA8
        bool texHalve = false;
        bool antiAlias = false;
        u8 samplePattern[12][2] = {{6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6},
                                   {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}};
        bool verticalFilter = false;                  // off: each row copied as it stands
        u8 vfilter[7] = {0, 0, 21, 22, 21, 0, 0};     // weights in 1/64, rows above, centre, below
        bool fieldMode = false;
        bool halfAspectRatio = false;
    } copy;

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
