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
};

// The one state record.
GXState &HostGXState();
// Puts every group back to its start-up values (tests, and GXInit).
void HostGXResetState();
