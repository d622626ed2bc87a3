#pragma once
// Drawing through the GX calls on the shared headless GL context: the state record reset, the
// EFB cleared to transparent black at the farthest depth, culling off, one combiner stage passing
// vertex colour 0 through, an orthographic projection in EFB pixels (x right, y down from the top
// left, view z from 0 to -1000 giving depth 0 to 1) and identity position matrix 0. Skips the
// test with the reason when the machine has no headless GL. Helpers send flat-coloured shapes with
// position (3 x f32) and colour 0 (RGBA8) direct in format 0, and read the EFB back.
#include "host/gx_backend.h"
#include "host/gx_combiner.h"
#include "host/gx_context.h"
#include "host/gx_raster.h"
#include "host/gx_sync.h"
#include "host/gx_texture.h"
#include "host/gx_vertex.h"
#include "support/gl_skip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testsupport
{
// The start state of the fixture below, for fixtures that take the headless context themselves.
inline void GXDrawReset()
{
    HostGXResetState();
    HostGXResetCombiner();
    HostGXResetTextureState();
    GXSetCopyClear(GXColor{0, 0, 0, 0}, kHostGXMaxZ);
    HostGXClearEFB();
    GXSetCullMode(GX_CULL_NONE);
    GXSetNumChans(1);
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
    GXSetNumTexGens(0);
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
    Mtx44 ortho;
    C_MTXOrtho(ortho, 0, kHostEFBHeight, 0, kHostEFBWidth, 0, 1000);
    GXSetProjection(ortho, GX_ORTHOGRAPHIC);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
}

class GXDrawPixels : public testing::Test
{
  protected:
    void SetUp() override
    {
        std::string why;
        HostGXBackend *backend = HostGXTestBackend(&why);
        if (!backend)
            CITYDRIVE_SKIP_WITHOUT_GL(why);
        previous = HostGXSetBackend(backend);
        Reset();
    }
    // The start state above, again (tests running a table of cases).
    static void Reset() { GXDrawReset(); }
    void TearDown() override
    {
        if (!previous)
            return;
        HostGXResetState();
        HostGXResetCombiner();
        HostGXResetTextureState();
        HostGXSetBackend(previous);
    }

    struct Point
    {
        float x, y, z;
        GXColor c;
    };

    static void Send(GXPrimitive type, const std::vector<Point> &points)
    {
        GXBegin(type, GX_VTXFMT0, u16(points.size()));
        for (const Point &p : points)
        {
            GXPosition3f32(p.x, p.y, p.z);
            GXColor4u8(p.c.r, p.c.g, p.c.b, p.c.a);
        }
        GXEnd();
    }

    // An axis-aligned rectangle as a quad, clockwise on the screen, at view depth z.
    static void Rect(float left, float top, float right, float bottom, float z, GXColor c)
    {
        Send(GX_QUADS, {{left, top, z, c}, {right, top, z, c}, {right, bottom, z, c}, {left, bottom, z, c}});
    }

    static std::vector<u8> ReadEFB()
    {
        std::vector<u8> efb(size_t(kHostEFBWidth) * kHostEFBHeight * 4);
        EXPECT_TRUE(HostGXReadEFB(0, 0, kHostEFBWidth, kHostEFBHeight, efb.data()));
        return efb;
    }

    static const u8 *At(const std::vector<u8> &efb, int x, int y) { return &efb[(size_t(y) * kHostEFBWidth + x) * 4]; }

    HostGXBackend *previous = nullptr;
};
} // namespace testsupport
