#include "core/pad_reader.h"
#include "host/gx_backend.h"
#include "host/gx_context.h"
#include "host/gx_sync.h"
#include "host/os_font.h"
#include "host/os_settings.h"
#include "host/os_time.h"
#include "host/pad.h"
#include "host/vi.h"
#include "main/timer.h"
#include "render/display_frame.h"
#include "render/display_mode_dialog.h"
#include "render/video_mode.h"
#include "support/gl_skip.h"
#include "support/scripted_input_writer.h"
#include "support/scripted_pads.h"
#include "support/video_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
using testsupport::ScriptedInputWriter;
using testsupport::ScriptedPads;

// The dialogs on the test clock, with controllers from a scripted input file sampled at the
// retrace rate as the time passes (sample n comes at about n / 60 s).
class DisplayModeDialog : public testsupport::VideoModeTest
{
  protected:
    void SetUp() override
    {
        VideoModeTest::SetUp();
        mJoystickInitialized = JoystickInitialized;
        mVideoMode = GetVideoMode();
    }
    void TearDown() override
    {
        mPads.reset();
        for (int port = 0; port < PAD_MAX_CONTROLLERS; ++port)
            g_InitPad[port] = g_LastInitPad[port] = PADStatus{};
        if (FontData)
            eDEMODeleteROMFont();
        JoystickInitialized = mJoystickInitialized;
        SetVideoMode(mVideoMode);
        VideoModeTest::TearDown();
    }
    // Graphics up in the given format, the ROM font loaded and the pads playing the script.
    void Start(u32 tvFormat, const ScriptedInputWriter &script)
    {
        HostVISetTvFormat(tvFormat);
        eInitGX();
        eDEMOInitROMFont();
        mPads = std::make_unique<ScriptedPads>(script.Text());
        HostPadSetAutoSampling(true);
        PADInit();
        PlatformInitJoystick();
        mStart = OSGetTime();
    }
    s64 ElapsedMs() const { return OSTicksToMilliseconds(OSGetTime() - mStart); }

    static ScriptedInputWriter PadOnPort0() { return ScriptedInputWriter().Plug(0, 0); }

    std::unique_ptr<ScriptedPads> mPads;
    OSTime mStart = 0;
    bool mJoystickInitialized = false;
    VIDEO_MODE mVideoMode = MODE_NTSC;
};

struct TimeOutCase
{
    const char *name;
    u32 tvFormat;
    int tvMode;
    u32 consolePal60;
    int expected;
};

class DialogTimeOut : public DisplayModeDialog, public testing::WithParamInterface<TimeOutCase>
{
};

TEST_P(DialogTimeOut, AnswersItsPreselectionAfterTenSecondsWithoutInput)
{
    const TimeOutCase &c = GetParam();
    OSSetEuRgb60Mode(c.consolePal60);
    Start(c.tvFormat, PadOnPort0());
    EXPECT_EQ(eProgressiveScan_EURGB60DialogBox(c.tvMode), c.expected);
    EXPECT_GT(ElapsedMs(), 10000);
    EXPECT_LT(ElapsedMs(), 10100);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogTimeOut,
                         testing::Values(TimeOutCase{"ProgressiveYes", VI_NTSC, 0, 0, 1},
                                         TimeOutCase{"Pal50WhenTheConsoleSaysSo", VI_PAL, 1, 0, 0},
                                         TimeOutCase{"Pal60WhenTheConsoleSaysSo", VI_PAL, 1, 1, 1}),
                         [](const testing::TestParamInfo<TimeOutCase> &info) { return std::string(info.param.name); });

TEST_F(DisplayModeDialog, EachToggleRestartsTheTime)
{
    // Pad down at about 2 s, pad up at about 5 s.
    Start(VI_NTSC,
          PadOnPort0().Press(120, 0, "down").Release(130, 0, "down").Press(300, 0, "up").Release(310, 0, "up"));
    EXPECT_EQ(eProgressiveScan_EURGB60DialogBox(0), 1);
    EXPECT_GT(ElapsedMs(), 15100);
    EXPECT_LT(ElapsedMs(), 15300);
}

TEST_F(DisplayModeDialog, ActsOnReleasesOnly)
{
    // Down held to the end never toggles; A pressed at 1 s ends the question only when let go at
    // about 3.3 s.
    Start(VI_NTSC, PadOnPort0().Press(30, 0, "down").Press(60, 0, "a").Release(200, 0, "a"));
    EXPECT_EQ(eProgressiveScan_EURGB60DialogBox(0), 1);
    EXPECT_GT(ElapsedMs(), 3300);
    EXPECT_LT(ElapsedMs(), 3450);
}

TEST_F(DisplayModeDialog, MainStickTogglesWhenItLeavesTheMiddle)
{
    // A small push does nothing; a push up and then one down toggle twice, then A picks.
    Start(VI_NTSC, PadOnPort0()
                       .Stick(20, 0, 0, 15)
                       .Stick(40, 0, 0, 0)
                       .Stick(60, 0, 0, 70)
                       .Stick(90, 0, 0, 0)
                       .Stick(120, 0, 0, -70)
                       .Stick(150, 0, 0, 0)
                       .Stick(170, 0, 0, -70)
                       .Press(200, 0, "a")
                       .Release(210, 0, "a"));
    // Three crossings: up, down, down again.
    EXPECT_EQ(eProgressiveScan_EURGB60DialogBox(0), 0);
    EXPECT_LT(ElapsedMs(), 4000);
}

TEST_F(DisplayModeDialog, PortOneAnswersWhenPortZeroIsEmpty)
{
    Start(VI_PAL, ScriptedInputWriter()
                      .Plug(0, 1)
                      .Press(30, 1, "down")
                      .Release(40, 1, "down")
                      .Press(60, 1, "a")
                      .Release(70, 1, "a"));
    EXPECT_EQ(eProgressiveScan_EURGB60DialogBox(1), 1);
    EXPECT_LT(ElapsedMs(), 2000);
    // The empty port was reset on every frame.
    EXPECT_GT(HostPadGetResetCount(0), 10u);
}

TEST_F(DisplayModeDialog, WheelTogglesAndPicksWithItsButtons)
{
    Start(VI_PAL, ScriptedInputWriter()
                      .Plug(0, 0, "wheel")
                      .Press(60, 0, "up")
                      .Release(70, 0, "up")
                      .Press(120, 0, "a")
                      .Release(130, 0, "a"));
    EXPECT_EQ(eProgressiveScan_EURGB60DialogBox(1), 1);
    EXPECT_LT(ElapsedMs(), 3000);
}

TEST_F(DisplayModeDialog, ConfirmationsEndByTheirTimeOrByA)
{
    // A at about 15 s, during the third confirmation.
    Start(VI_PAL, PadOnPort0().Press(900, 0, "a").Release(910, 0, "a"));
    eProgressiveScan_EURGB60Proceed(1); // 60 Hz: no prompt, 3 s
    EXPECT_GT(ElapsedMs(), 3000);
    EXPECT_LT(ElapsedMs(), 3100);

    mStart = OSGetTime();
    eNTSCInterlace_PALProceed(0); // interlaced: 10 s
    EXPECT_GT(ElapsedMs(), 10000);
    EXPECT_LT(ElapsedMs(), 10100);

    mStart = OSGetTime();
    eProgressiveScan_EURGB60Proceed(0);
    EXPECT_LT(ElapsedMs(), 5000);
}

TEST_F(DisplayModeDialog, AButtonLetGoBeforeTheConfirmationDoesNotEndIt)
{
    Start(VI_NTSC, PadOnPort0().Press(30, 0, "a").Release(60, 0, "a"));
    // The question's last reading still holds A, and A was let go before this screen.
    g_InitPad[0].button = PAD_BUTTON_A;
    HostTestClockAdvance(OSMillisecondsToTicks(2000));
    mStart = OSGetTime();
    eProgressiveScan_EURGB60Proceed(0);
    EXPECT_GT(ElapsedMs(), 10000);
}

// Records each retrace in the GX call log with the picture's black-out and the TV mode in force.
void LogRetrace(u32)
{
    HostGXLogCall("retrace", "black %d, mode %d", HostVIGetState().black, int(HostVIRenderMode().viTVmode));
}

struct SwitchLog
{
    int blackBeforeInit = 0;  // retraces from the blanking to the re-initialisation
    int copiesAfterClear = 0; // empty frames drawn after the re-initialisation
    int shownBeforeEnd = 0;   // retraces that were not black
    std::vector<std::string> initOrder;
};

SwitchLog ReadSwitchLog()
{
    SwitchLog log;
    bool initialised = false;
    bool cleared = false;
    for (const std::string &call : HostGXLogCalls())
    {
        bool retrace = call.rfind("retrace(", 0) == 0;
        if (retrace && call.find("black 0") != std::string::npos)
            ++log.shownBeforeEnd;
        if (!initialised && retrace)
            ++log.blackBeforeInit;
        if (call.rfind("GXSetViewport(", 0) == 0 && !initialised)
        {
            initialised = true;
            log.initOrder.push_back(call);
        }
        else if (initialised && !cleared)
        {
            if (call.rfind("GXSetCopyClear(0, 0, 0, 0", 0) == 0)
                cleared = true;
            if (retrace || call.rfind("GXSetProjection(", 0) == 0 || call.rfind("GXCopyDisp(", 0) == 0)
                log.initOrder.push_back(call.substr(0, call.find('(')) + (retrace ? call.substr(call.find(',')) : ""));
        }
        else if (cleared && call.rfind("GXCopyDisp(", 0) == 0)
        {
            ++log.copiesAfterClear;
        }
    }
    return log;
}

TEST_F(DisplayModeDialog, SwitchBlanksReinitialisesAndWaitsForTheTelevision)
{
    bEURGB60 = 1;
    Start(VI_PAL, PadOnPort0());
    ASSERT_EQ(IsPal50Mode, 0);
    // The question is on screen.
    firstFrame = 0;
    VISetBlack(0);
    VIFlush();
    VIWaitForRetrace();
    VISetPostRetraceCallback(LogRetrace);
    StartLog();

    eNTSCInterlace_PALSetMode(0, 1);
    VISetPostRetraceCallback(nullptr);

    SwitchLog log = ReadSwitchLog();
    EXPECT_EQ(log.blackBeforeInit, 11); // the blanking's retrace and 10 more
    EXPECT_EQ(log.shownBeforeEnd, 0);
    // The full state (its EFB clear last), the new mode on the video interface, the first picture
    // of the new mode, then the matrices.
    EXPECT_EQ(log.initOrder, (std::vector<std::string>{"GXSetViewport(0, 0, 640, 520, 0, 1)", "GXCopyDisp",
                                                       "retrace, mode 4)", "GXSetProjection"}));
    EXPECT_EQ(log.copiesAfterClear, 100);
    EXPECT_EQ(bEURGB60, 0);
    EXPECT_EQ(IsPal50Mode, 1);
    // Unblanked from the next flush.
    EXPECT_TRUE(HostVIGetState().black);
    VIFlush();
    EXPECT_FALSE(HostVIGetState().black);
}

TEST_F(DisplayModeDialog, SwitchAfterARestartSkipsTheWaits)
{
    Start(VI_PAL, PadOnPort0());
    ASSERT_EQ(IsPal50Mode, 1);
    VISetPostRetraceCallback(LogRetrace);
    StartLog();
    eProgressiveScan_EURGB60SetMode(1, 1);
    VISetPostRetraceCallback(nullptr);
    SwitchLog log = ReadSwitchLog();
    EXPECT_EQ(log.blackBeforeInit, 1);
    EXPECT_EQ(log.copiesAfterClear, 0);

    // Out of PAL 50 Hz mode every PAL value and the front-end scale are back to their others.
    EXPECT_EQ(bEURGB60, 1);
    EXPECT_EQ(GetVideoMode(), MODE_PAL60);
    EXPECT_EQ(rmode->viTVmode, VI_TVMODE_EURGB60_INT);
    EXPECT_EQ(IsPal50Mode, 0);
    EXPECT_FLOAT_EQ(PALefbxfbAspect, 1.0f);
    EXPECT_FLOAT_EQ(PALefbxfbFOVscl, 1.0f);
    EXPECT_NEAR(viewMOrthographic[0][0], 0.84f * 640.0f / 540.0f, 1e-5);
    EXPECT_NEAR(viewMOrthographic[1][1], 0.84f * 480.0f / 448.0f, 1e-5);
}

struct StartCase
{
    const char *name;
    u32 tvFormat;
    u32 cable;
    u32 resetCode;
    u32 consoleProgressive;
    u32 consolePal60;
    bool holdB;
    bool asks; // a question is shown (the run takes its time-outs)
    VITVMode mode;
};

class DisplayModeStart : public DisplayModeDialog, public testing::WithParamInterface<StartCase>
{
};

TEST_P(DisplayModeStart, ChoosesTheModeOfTheStart)
{
    const StartCase &c = GetParam();
    HostVISetDTVStatus(c.cable);
    HostOSSetResetCode(c.resetCode);
    OSSetProgressiveMode(c.consoleProgressive);
    OSSetEuRgb60Mode(c.consolePal60);
    ScriptedInputWriter script = PadOnPort0();
    if (c.holdB)
        script.Press(0, 0, "b");
    Start(c.tvFormat, script);
    eDEMODeleteROMFont(); // eExStartup loads its own
    eExStartup();
    EXPECT_EQ(rmode->viTVmode, c.mode);
    EXPECT_EQ(ElapsedMs() > 5000, c.asks) << ElapsedMs();
    EXPECT_EQ(FontData, nullptr);
    // Clip space to texture space, t downwards: (-1, 1) is (0, 0) and (1, -1) is (1, 1).
    const Mtx &m = g_ScreenPositionMatrix;
    EXPECT_FLOAT_EQ(-m[0][0] + m[0][3], 0.0f);
    EXPECT_FLOAT_EQ(m[1][1] + m[1][3], 0.0f);
    EXPECT_FLOAT_EQ(m[0][0] + m[0][3], 1.0f);
    EXPECT_FLOAT_EQ(-m[1][1] + m[1][3], 1.0f);
}

constexpr u32 kRestart = OS_RESETCODE_RESTART;
INSTANTIATE_TEST_SUITE_P(
    Starts, DisplayModeStart,
    testing::Values(StartCase{"NtscWithoutCableNeverAsks", VI_NTSC, 0, 0, 1, 0, true, false, VI_TVMODE_NTSC_INT},
                    StartCase{"NtscCableWithoutSettingOrBDoesNotAsk", VI_NTSC, 1, 0, 0, 0, false, false,
                              VI_TVMODE_NTSC_INT},
                    StartCase{"NtscCableAndBAsksAndTakesYes", VI_NTSC, 1, 0, 0, 0, true, true, VI_TVMODE_NTSC_PROG},
                    StartCase{"NtscCableAndSettingAsks", VI_NTSC, 1, 0, 1, 0, false, true, VI_TVMODE_NTSC_PROG},
                    StartCase{"PalAlwaysAsksAndKeeps50Hz", VI_PAL, 0, 0, 0, 0, false, true, VI_TVMODE_PAL_INT},
                    StartCase{"PalAsksWith60HzPreselected", VI_PAL, 0, 0, 0, 1, false, true, VI_TVMODE_EURGB60_INT},
                    StartCase{"RestartKeepsProgressive", VI_NTSC, 1, kRestart, 1, 0, false, false, VI_TVMODE_NTSC_PROG},
                    StartCase{"RestartKeeps60Hz", VI_PAL, 0, kRestart, 0, 1, false, false, VI_TVMODE_EURGB60_INT},
                    StartCase{"RestartKeeps50Hz", VI_PAL, 0, kRestart, 0, 0, false, false, VI_TVMODE_PAL_INT}),
    [](const testing::TestParamInfo<StartCase> &info) { return std::string(info.param.name); });

TEST_F(DisplayModeDialog, PrintfTruncatesToItsBuffer)
{
    Start(VI_NTSC, PadOnPort0());
    std::string longText(300, 'i');
    StartLog();
    eDEMORFPrintf(0, 20, 0, "%s", longText.c_str());
    EXPECT_EQ(Calls("GXBegin").size(), 255u);
}

// The ROM font drawn into the EFB on the headless GL context.
class RomFontText : public DisplayModeDialog
{
  protected:
    void SetUp() override
    {
        DisplayModeDialog::SetUp();
        std::string why;
        HostGXBackend *backend = HostGXTestBackend(&why);
        if (!backend)
            CITYDRIVE_SKIP_WITHOUT_GL(why);
        HostGXSetBackend(backend);
    }
    // Whether the EFB pixel is lit (white) rather than the cleared black.
    static bool Lit(int x, int y)
    {
        u8 rgba[4] = {};
        EXPECT_TRUE(HostGXReadEFB(x, y, 1, 1, rgba));
        return rgba[0] > 200 && rgba[1] > 200 && rgba[2] > 200;
    }
};

TEST_F(RomFontText, PutsDrawsTheCharactersOnTheBaselineAndReturnsTheWidth)
{
    Start(VI_NTSC, PadOnPort0());
    HostGXClearEFB();
    eDEMOBeforeRender();
    eDEMOInitCaption(0, 640, 480); // one unit a pixel
    EXPECT_EQ(eDEMORFPuts(100, 100, 0, "AA"), 22);
    // The A's top bar: texels 2 to 7 of rows 4 and 5 of a cell whose top is 18 above the baseline.
    int top = 100 - 18 + 4;
    EXPECT_FALSE(Lit(101, top));
    EXPECT_TRUE(Lit(102, top));
    EXPECT_TRUE(Lit(107, top + 1));
    EXPECT_FALSE(Lit(108, top));
    // The second A starts 11 pixels on.
    EXPECT_TRUE(Lit(113, top));
    EXPECT_FALSE(Lit(112, top));
    // Its legs reach the baseline.
    EXPECT_TRUE(Lit(100, 99));
    EXPECT_FALSE(Lit(100, 100));
}
} // namespace
