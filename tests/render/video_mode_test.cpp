/*
 * Checks how the renderer starts up and drives the video output: the choice of render mode from
 * the TV format, GX start-up, setters that drop repeated calls, copy filters, the front-end and
 * screen projections, and the retrace callbacks. Most tests run eInitGX first, then compare the
 * host's GX state, or the calls recorded since StartLog, with expected values. The render mode,
 * the setter caches and the front-end matrix are globals, so the order of set-up, log start and
 * tested call matters.
 */
#include "host/gx_combiner.h"
#include "host/gx_copy.h"
#include "host/gx_raster.h"
#include "host/gx_state.h"
#include "profile/fe_database_entry.h"
#include "render/draw_sync.h"
#include "render/render_target.h"
#include "render/texture.h"
#include "render/video_mode.h"
#include "support/video_fixture.h"

#include <gtest/gtest.h>

namespace
{
using testsupport::VideoModeTest;

// One row holds the TV format and the two flags that go in, and the mode values that must come
// out. The aspect is xfbHeight / 480 and the FOV scale its inverse: for 520 lines, 1.08333 and
// 0.92308.
struct ModeCase
{
    const char *name;
    u32 tvFormat;
    unsigned char progressive;
    unsigned char eurgb60;
    VITVMode tvMode;
    u16 xfbHeight;
    int pal50;
    float aspect;
    float fovScale;
};

class RenderModeByTvFormat : public VideoModeTest, public testing::WithParamInterface<ModeCase>
{
};

TEST_P(RenderModeByTvFormat, ChoosesTheModeAndItsPalValues)
{
    const ModeCase &c = GetParam();
    // InitRenderMode depends on the TV format and both flags, so they must be in place before the
    // call.
    HostVISetTvFormat(c.tvFormat);
    bProgressiveScan = c.progressive;
    bEURGB60 = c.eurgb60;
    InitRenderMode();
    // rmode points at the writable rmodeObj, which lets the copy filter test change aa through it.
    EXPECT_EQ(rmode, &rmodeObj);
    EXPECT_EQ(rmode->viTVmode, c.tvMode);
    EXPECT_EQ(rmode->fbWidth, 640);
    EXPECT_EQ(rmode->efbHeight, 480);
    EXPECT_EQ(rmode->xfbHeight, c.xfbHeight);
    EXPECT_EQ(IsPal50Mode, c.pal50);
    EXPECT_NEAR(PALefbxfbAspect, c.aspect, 1e-4);
    EXPECT_NEAR(PALefbxfbFOVscl, c.fovScale, 1e-4);
}

// The PAL rows fix the precedence: Pal50 sets the progressive flag and still gets the interlaced
// 520-line mode, while bEURGB60 moves PAL to a 480-line mode with both scales at 1. The names
// become part of the test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Formats, RenderModeByTvFormat,
    testing::Values(ModeCase{"NtscInterlaced", VI_NTSC, 0, 0, VI_TVMODE_NTSC_INT, 480, 0, 1.0f, 1.0f},
                    ModeCase{"NtscProgressive", VI_NTSC, 1, 0, VI_TVMODE_NTSC_PROG, 480, 0, 1.0f, 1.0f},
                    ModeCase{"Pal50", VI_PAL, 1, 0, VI_TVMODE_PAL_INT, 520, 1, 1.0833333f, 0.9230769f},
                    ModeCase{"Pal60", VI_PAL, 0, 1, VI_TVMODE_EURGB60_INT, 480, 0, 1.0f, 1.0f},
                    ModeCase{"Mpal", VI_MPAL, 0, 0, VI_TVMODE_MPAL_INT, 480, 0, 1.0f, 1.0f},
                    ModeCase{"Eurgb60", VI_EURGB60, 0, 0, VI_TVMODE_EURGB60_INT, 480, 0, 1.0f, 1.0f}),
    [](const testing::TestParamInfo<ModeCase> &info) { return std::string(info.param.name); });

TEST_F(VideoModeTest, Pal50ModeShowsTheEfbOn520LinesFromLine27)
{
    EXPECT_EQ(PalKRZ01IntDfScale.viXOrigin, 40);
    EXPECT_EQ(PalKRZ01IntDfScale.viYOrigin, 27);
    EXPECT_EQ(PalKRZ01IntDfScale.viHeight, 520);
    EXPECT_EQ(PalKRZ01IntDfScale.xFBmode, VI_XFBMODE_DF);
    EXPECT_EQ(PalKRZ01IntDfScale.field_rendering, 0);
    EXPECT_EQ(PalKRZ01IntDfScale.aa, 0);
    // The seven weights add up to 64, the sum at which the vertical filter leaves brightness
    // unchanged.
    const u8 filter[7] = {8, 8, 10, 12, 10, 8, 8};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(PalKRZ01IntDfScale.vfilter[i], filter[i]) << i;
}

using VideoModeDeathTest = VideoModeTest;
// The alias gives the same fixture a suite name ending in DeathTest, and GoogleTest runs such
// suites first. The stop happens in a child process, so the test program itself goes on.
TEST_F(VideoModeDeathTest, UnknownTvFormatStops)
{
    HostVISetTvFormat(3);
    EXPECT_DEATH(InitRenderMode(), "Init: invalid TV format\n");
}

TEST_F(VideoModeTest, Pal50StartUpSizesBuffersCopiesAndTheFrontEndScale)
{
    HostVISetTvFormat(VI_PAL);
    StartLog();
    eInitGX();
    EXPECT_EQ(GxInitialized, 1);
    // A pixel takes 2 bytes, so one buffer is 665,600 bytes and the second starts right where the
    // first ends.
    EXPECT_EQ(fbSize, 640 * 520 * 2);
    EXPECT_EQ(static_cast<u8 *>(frameBuffer2) - static_cast<u8 *>(frameBuffer1), fbSize);
    EXPECT_EQ(currentBuffer, frameBuffer2);
    EXPECT_EQ(HostVIRenderMode().viTVmode, VI_TVMODE_PAL_INT);
    EXPECT_EQ(HostVIGetState().retraceHz, kHostRetraceHzPal);

    const GXState &gx = HostGXState();
    // The display copy reads 480 lines and writes 520, which is where the PAL stretch takes place.
    EXPECT_EQ(gx.copy.dispDstHeight, 520);
    EXPECT_EQ(gx.copy.dispSrc[3], 480);
    EXPECT_EQ(gx.pixel.format, GX_PF_RGB8_Z24);
    // Drawing is limited to rows 12 to 467: 12 + 456 = 468, which leaves the same 12-line margin
    // at the bottom of the 480 as at the top.
    const u32 scissor[4] = {0, 12, 640, 456};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(gx.raster.scissor[i], scissor[i]) << i;
    EXPECT_EQ(Calls("GXInit").size(), 1u);
    // The last argument is the FIFO size, 264 KiB. Only the text from the final comma on is
    // compared, because the address before it can differ from run to run.
    EXPECT_EQ(Calls("GXInit")[0].substr(Calls("GXInit")[0].rfind(", ")), ", 270336)");
    // The start-up clears the EFB into the first display buffer being built.
    EXPECT_EQ(Calls("GXCopyDisp").size(), 1u);

    // s = 0.81 in PAL 50 Hz mode: x by 0.81 x 640 / 540 and y by 0.81 x 520 / 448, about the centre.
    float sx = 0.81f * 640.0f / 540.0f;
    float sy = 0.81f * 520.0f / 448.0f;
    EXPECT_NEAR(viewMOrthographic[0][0], sx, 1e-5);
    EXPECT_NEAR(viewMOrthographic[1][1], sy, 1e-5);
    // Scaling about the centre moves the picture by half of the space left over: sx is 0.96, so
    // 614.4 of 640 remain and 12.8 go on each side.
    EXPECT_NEAR(viewMOrthographic[0][3], (640.0f - 640.0f * sx) / 2.0f, 1e-3);
    EXPECT_NEAR(viewMOrthographic[1][3], (480.0f - 480.0f * sy) / 2.0f, 1e-3);
    EXPECT_NEAR(viewMOrthographic[2][3], 10.0f, 1e-6);
}

TEST_F(VideoModeTest, RepeatedSettersSendOneCall)
{
    eInitGX();
    // The log starts after eInitGX so that only the setters' own calls are counted.
    StartLog();
    eSetPixelFormat(eGXPixelFmt6666, eGXZFmt16);
    eSetPixelFormat(eGXPixelFmt6666, eGXZFmt16);
    eSetScissor(1, 2, 3, 4);
    eSetScissor(1, 2, 3, 4);
    eDLSaveContext(1);
    eDLSaveContext(1);
    eStallWorkaround(1);
    eStallWorkaround(1);
    EXPECT_EQ(Calls("GXSetPixelFmt"), (std::vector<std::string>{"GXSetPixelFmt(1, 0)"}));
    EXPECT_EQ(Calls("GXSetScissor"), (std::vector<std::string>{"GXSetScissor(1, 2, 3, 4)"}));
    // Both setters go through GXSetMisc, so the log holds one call from eDLSaveContext followed by
    // one from eStallWorkaround.
    EXPECT_EQ(Calls("GXSetMisc"), (std::vector<std::string>{"GXSetMisc(2, 1)", "GXSetMisc(1, 8)"}));

    // A change sends again.
    eSetPixelFormat(eGXPixelFmt888, eGXZFmt16);
    // One changed value out of four is enough to send the whole scissor again.
    eSetScissor(1, 2, 3, 5);
    EXPECT_EQ(Calls("GXSetPixelFmt").size(), 2u);
    EXPECT_EQ(Calls("GXSetScissor").size(), 2u);
}

TEST_F(VideoModeTest, StartUpPixelFormatIsKnownToTheCache)
{
    eInitGX();
    StartLog();
    // The hardware holds format 0 after start-up: the frame's off-screen format must be sent.
    eSetPixelFormat(eGXPixelFmt6666, eGXZFmt16);
    // Going back to the start-up format must be sent too, which shows that the cache follows each
    // change.
    eSetPixelFormat(eGXPixelFmt888, eGXZFmt16);
    EXPECT_EQ(Calls("GXSetPixelFmt"), (std::vector<std::string>{"GXSetPixelFmt(1, 0)", "GXSetPixelFmt(0, 0)"}));
}

TEST_F(VideoModeTest, LightResetRestoresTheDefaultsOthersDrewPast)
{
    eInitGX();
    int bound = 0; // any address stands for the texture bound last
    pTexPrev = reinterpret_cast<TextureInfo *>(&bound);
    // The texture, scissor, constant selection and viewport are all moved off their defaults, so a
    // reset that skipped one of them fails below. Stage 15 is the last of sixteen and catches a
    // loop that stops early.
    eSetScissor(5, 6, 7, 8);
    GXSetTevKColorSel(GX_TEVSTAGE15, GX_TEV_KCSEL_K0);
    GXSetViewport(1, 2, 3, 4, 0, 1);
    InitGXLite();
    const GXState &gx = HostGXState();
    EXPECT_EQ(pTexPrev, nullptr);
    EXPECT_EQ(gx.raster.scissor[1], 12u);
    EXPECT_EQ(gx.raster.scissor[3], 456u);
    EXPECT_EQ(gx.matrices.viewport[2], 640.0f);
    EXPECT_EQ(gx.matrices.viewport[3], 480.0f);
    for (int stage = 0; stage < 16; ++stage)
    {
        EXPECT_EQ(gx.tev.stage[stage].kColorSel, GX_TEV_KCSEL_1_4) << stage;
        EXPECT_EQ(gx.tev.stage[stage].kAlphaSel, GX_TEV_KASEL_1) << stage;
    }
}

TEST_F(VideoModeTest, CopyFiltersReachTheCopyUnit)
{
    eInitGX();
    const GXState &gx = HostGXState();
    eSetCopyFilter(FILTER_OFF, 0);
    EXPECT_FALSE(gx.copy.verticalFilter);

    // Taps 0 and 6 belong to the neighbouring rows and tap 3 to the row itself: this filter
    // weights the neighbours and gives the centre tap nothing.
    eSetCopyFilter(FILTER_MOTIONBLUR, 1);
    EXPECT_TRUE(gx.copy.verticalFilter);
    EXPECT_EQ(gx.copy.vfilter[0], 63);
    EXPECT_EQ(gx.copy.vfilter[3], 0);
    EXPECT_EQ(gx.copy.vfilter[6], 63);

    // The display copies, plain and anti-aliased, keep the picture's brightness: their weights
    // sum to 64, the row itself weighted most.
    for (GXBool aa : {GX_FALSE, GX_TRUE})
    {
        // rmode is global, so aa is set before each copy and put back to GX_FALSE after the loop
        // for the tests that follow.
        rmode->aa = aa;
        eCopyDisp(1);
        int sum = 0;
        for (u8 w : gx.copy.vfilter)
            sum += w;
        EXPECT_EQ(sum, 64) << int(aa);
        // Taps 2, 3 and 4 sample the row itself. More than 32 of 64 means that it keeps over half
        // of the weight.
        EXPECT_GT(gx.copy.vfilter[2] + gx.copy.vfilter[3] + gx.copy.vfilter[4], 32) << int(aa);
        EXPECT_TRUE(gx.copy.verticalFilter);
    }
    rmode->aa = GX_FALSE;
}

TEST_F(VideoModeTest, FrontEndMatricesFollowWideScreenAndPalChanges)
{
    eInitGX(); // NTSC
    cFrontendDatabase database;
    FEDatabase = &database;

    // Nothing changed since the last calculation (forced here, since an earlier test may have left
    // another mode behind): the matrices stay as they are.
    eRecalculateOthographicProjection(1, 0.0f);
    // 123 is a marker that the calculation would overwrite, so it stays only if the unforced call
    // leaves the matrix alone.
    viewMOrthographic[0][0] = 123.0f;
    eRecalculateOthographicProjection(0, 0.0f);
    EXPECT_EQ(viewMOrthographic[0][0], 123.0f);

    // The setting is reached through FEDatabase, and its change alone brings a recalculation
    // without force. The x scale becomes about 0.750 in place of the normal 0.996, and y is 0.9.
    database.GetUserProfile(0)->GetOptions()->TheVideoSettings.WideScreen = true;
    eRecalculateOthographicProjection(0, 0.0f);
    EXPECT_NEAR(viewMOrthographic[0][0], 0.84f * 481.88232421875f / 540.0f, 1e-5);
    EXPECT_NEAR(viewMOrthographic[1][1], 0.84f * 480.0f / 448.0f, 1e-5);
    // An offset argument of 0 gives a depth of 10, while the 25 passed below is used as it stands.
    EXPECT_NEAR(viewMOrthographic[2][3], 10.0f, 1e-6);

    // Forced, with a depth offset of its own.
    eRecalculateOthographicProjection(1, 25.0f);
    EXPECT_NEAR(viewMOrthographic[2][3], 25.0f, 1e-6);

    database.GetUserProfile(0)->GetOptions()->TheVideoSettings.WideScreen = false;
    // FEDatabase points at a local object, so it must be null before the test returns. Clearing it
    // before the call also shows that the matrix can be calculated without a database, at the
    // normal width.
    FEDatabase = nullptr;
    eRecalculateOthographicProjection(0, 0.0f);
    EXPECT_NEAR(viewMOrthographic[0][0], 0.84f * 640.0f / 540.0f, 1e-5);
}

TEST_F(VideoModeTest, ScreenQuadProjectionCoversTheTargetsScissor)
{
    eInitGX();
    eRenderTarget target{};
    target.ScissorX = 320;
    target.ScissorY = 0;
    target.ScissorW = 320;
    target.ScissorH = 240;
    eSetOrthographicScreenQuadProjection(&target);
    const GXState &gx = HostGXState();
    EXPECT_TRUE(gx.matrices.orthographic);
    // x = 320 maps to clip -1 and x = 640 to +1; y = 0 to +1 and y = 240 to -1.
    const float(*p)[4] = gx.matrices.projection;
    // The x scale is 2 / 320 = 1/160 and the offset -3, so 320 / 160 - 3 = -1 and 640 / 160 - 3 =
    // 1. The y scale is negative, since rows count downwards and clip space upwards.
    EXPECT_NEAR(p[0][0] * 320.0f + p[0][3], -1.0f, 1e-5);
    EXPECT_NEAR(p[0][0] * 640.0f + p[0][3], 1.0f, 1e-5);
    EXPECT_NEAR(p[1][0] * 0.0f + p[1][3], 1.0f, 1e-5);
    EXPECT_NEAR(p[1][1] * 240.0f + p[1][3], -1.0f, 1e-5);
}

TEST_F(VideoModeTest, DisplaySystemInstallsTheRetraceCallbacksOncePerMode)
{
    EXPECT_EQ(eSetDisplaySystem(2), 1);
    EXPECT_EQ(eGetDisplaySystem(), 2);
    EXPECT_EQ(eGetScreenWidth(), 640);
    EXPECT_EQ(eGetScreenHeight(), 480);
    // The VI setters return the callback they replace, so passing null both reads and removes it.
    // The null found after mode 2 is set again therefore proves that nothing was installed a
    // second time.
    EXPECT_EQ(VISetPostRetraceCallback(nullptr), &cb_PostRetrace);
    EXPECT_EQ(VISetPreRetraceCallback(nullptr), &cb_PreRetrace);

    // The same mode again installs nothing.
    EXPECT_EQ(eSetDisplaySystem(2), 1);
    EXPECT_EQ(VISetPostRetraceCallback(nullptr), nullptr);
    // A wrong width is planted to show that a change of mode writes the screen size anew.
    ScreenWidth = 1;
    EXPECT_EQ(eSetDisplaySystem(1), 1);
    EXPECT_EQ(eGetScreenWidth(), 640);
    EXPECT_EQ(VISetPostRetraceCallback(nullptr), &cb_PostRetrace);
    // The check above has already removed the post-retrace callback. This removes the other, so
    // neither stays installed after the test.
    VISetPreRetraceCallback(nullptr);
}

} // namespace
