#pragma once
// The console's video interface on the host. A render mode (VIConfigure) sets the retrace rate:
// 50 Hz in the PAL modes, 60 Hz otherwise. Retraces come at every period boundary of the time base,
// from an OS alarm, so under the test clock they move only when the clock is stepped; at each one
// the pre-retrace callback runs, the display buffer and black-out set by VISetNextFrameBuffer,
// VISetBlack and the last VIFlush take effect, and the post-retrace callback runs, both callbacks
// holding the interrupt lock. A retrace that brings a new display buffer on screen is a shown frame:
// the drawing thread sends it to the window swap or the PNG writer (gx_context.h), at once when it
// stepped the retrace itself, else at its next VI or GX wait.
#include "host/os_types.h"

typedef enum _VITVMode
{
    VI_TVMODE_NTSC_INT = 0,
    VI_TVMODE_NTSC_DS = 1,
    VI_TVMODE_NTSC_PROG = 2,
    VI_TVMODE_PAL_INT = 4,
    VI_TVMODE_PAL_DS = 5,
    VI_TVMODE_EURGB60_INT = 20,
    VI_TVMODE_EURGB60_DS = 21,
    VI_TVMODE_MPAL_INT = 8,
    VI_TVMODE_MPAL_DS = 9,
} VITVMode;

// TV formats, as VIGetTvFormat answers (the TV mode's format is mode / 4).
constexpr u32 VI_NTSC = 0;
constexpr u32 VI_PAL = 1;
constexpr u32 VI_MPAL = 2;
constexpr u32 VI_EURGB60 = 5;

typedef enum _VIXFBMode
{
    VI_XFBMODE_SF = 0, // one field a frame
    VI_XFBMODE_DF = 1, // both fields of the interlaced picture
} VIXFBMode;

// Fields, as VIGetNextField answers.
constexpr u32 VI_FIELD_ABOVE = 1;
constexpr u32 VI_FIELD_BELOW = 0;

struct GXRenderModeObj
{
    VITVMode viTVmode;
    u16 fbWidth;   // frame-buffer width (pixels)
    u16 efbHeight; // EFB height (lines)
    u16 xfbHeight; // display-buffer height (lines)
    u16 viXOrigin;
    u16 viYOrigin;
    u16 viWidth;
    u16 viHeight;
    VIXFBMode xFBmode;
    u8 field_rendering;
    u8 aa;
    u8 sample_pattern[12][2];
    u8 vfilter[7];
};

// The standard 640-pixel, 480-line modes: interlaced NTSC, progressive NTSC, interlaced MPAL and
// interlaced PAL at 60 Hz.
extern GXRenderModeObj GXNtsc480IntDf;
extern GXRenderModeObj GXNtsc480Prog;
extern GXRenderModeObj GXMpal480IntDf;
extern GXRenderModeObj GXEurgb60Hz480IntDf;

typedef void (*VIRetraceCallback)(u32 retraceCount);

void VIInit();
// Takes the render mode (copied): its display size and its retrace rate, from the next retrace.
void VIConfigure(const GXRenderModeObj *rm);
void VISetNextFrameBuffer(void *fb);
void VISetBlack(BOOL black);
// The buffer and black-out set since the last flush take effect at the next retrace.
void VIFlush();
// Waits for the next vertical retrace. Under the test clock the wait is what passes the time: the
// clock is stepped to the next retrace.
void VIWaitForRetrace();
u32 VIGetRetraceCount();
VIRetraceCallback VISetPreRetraceCallback(VIRetraceCallback callback);
VIRetraceCallback VISetPostRetraceCallback(VIRetraceCallback callback);
// The field shown at the next retrace (interlaced modes alternate; others always show the upper).
u32 VIGetNextField();
u32 VIGetTvFormat();
// 1 when a component cable is connected.
u32 VIGetDTVStatus();

constexpr u32 kHostRetraceHz = 60;
constexpr u32 kHostRetraceHzPal = 50;

struct HostVIState
{
    BOOL initialised;
    BOOL black; // as last flushed (on screen from the next retrace)
    u32 flushCount;
    u32 retraceCount;
    const void *shownBuffer; // the display buffer on screen (null: none yet)
    u32 retraceHz;
};
HostVIState HostVIGetState();
// The render mode in force (GXNtsc480IntDf until VIConfigure).
const GXRenderModeObj &HostVIRenderMode();
// Host settings that the console reads from its own hardware: the TV format (NTSC by default) and
// the component cable (none by default).
void HostVISetTvFormat(u32 format);
void HostVISetDTVStatus(u32 status);
// The drawing thread's share of the retraces: shows a frame that a retrace on another thread
// brought on screen, and looks for passed graphics completions.
void HostVIService();
// Puts every setting back to its start-up value (test tear-down); the retrace count runs on.
void HostVIReset();
// Host only, under the test clock: lets ticks of the time base pass as the frame loop's own
// pacing does when its frame waited for no retrace (it drew nothing): like a retrace wait, the
// other threads finish what they were given first, but no retrace is waited for. Nothing when the
// test clock is off.
void HostVISteppedPass(OSTime ticks);
// Wall seconds the retrace waits of the stepped clock have taken so far (the other threads
// finishing their work, then the alarms that fell due: the sound frames among them), for the
// benchmarks' split of a frame. Kept from run to run.
double HostVISteppedWaitSeconds();
