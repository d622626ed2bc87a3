/*
 * Settles the television mode with the player: it asks a question on screen, stores the answer in
 * the console's settings, switches the video output and confirms the result. The two mode-check
 * functions drive this, running the dialog box, the SetMode step and the Proceed step in that
 * order. The dialog and the confirmation share one loop shape: read the controllers, look for
 * released buttons, draw the text with the ROM font, wait for the retrace. The latest and previous
 * readings live in two global arrays, so ReadControllers and then PreparePort must run before a
 * release is tested. eDEMOInitROMFont has to come first, or the screens stay without text.
 */
#include "render/display_mode_dialog.h"

#include "base/memory_pool.h"
#include "core/pad_reader.h"
#include "core/platform.h"
#include "data/bfile.h"
#include "host/gx_combiner.h"
#include "host/gx_raster.h"
#include "host/gx_sync.h"
#include "host/gx_vertex.h"
#include "host/os_font.h"
#include "host/os_report.h"
#include "host/os_settings.h"
#include "host/os_time.h"
#include "host/vi.h"
#include "main/timer.h"
#include "render/display_frame.h"
#include "render/video_mode.h"

#include <cstdarg>
#include <cstdio>

PADStatus g_InitPad[PAD_MAX_CONTROLLERS];
// The reading before g_InitPad. Input is taken when a button is let go, so both arrays are needed
// to see the change.
PADStatus g_LastInitPad[PAD_MAX_CONTROLLERS];

void *FontData = nullptr;
// Width of a glyph cell in 1/16 pixels, the unit the pen and the vertex positions use.
short FontSize = 0;
// Added to each glyph's advance, also in 1/16 pixels; negative values pull the letters together.
short FontSpace = 0;
// Sheet whose texture and matrix were loaded last; null forces the next glyph to load them again.
void *LastSheet = nullptr;

namespace
{
constexpr int kCaptionWidth = 640;
constexpr int kCaptionHeight = 448;
// Compared with stick values that PADClamp has already processed, since only the question screen
// reads the stick.
constexpr int kStickToggle = 20;
constexpr int kWheelButtonReads = 500;
constexpr int kLockOnRetraces = 10;
constexpr int kLockOnFrames = 100;
constexpr int kFontAllocFlags = 0x800;

// One text line in the 640 by 448 caption space: x is the left edge and y the baseline, not the
// top of the letters.
struct Line
{
    short x;
    short y;
    const char *text;
};

// The texts are Latin-1, which the ROM font draws directly.
constexpr Line kProgressiveQuestion[] = {
    {110, 130, "Do you want to display the game"},
    {180, 170, "in Progressive Mode?"},
    {280, 270, "Yes"},
    {280, 300, "No"},
};
// A hex escape takes in every hex digit after it. The letters after the escapes here (h, t, l) are
// not hex digits; before a digit or a letter from a to f the string would have to be split.
constexpr Line kPal60QuestionGerman[] = {
    {160, 50, "Dieses Spiel ist kompatibel"},
    {200, 75, "zum 60Hz-Modus."},
    {175, 100, "Bitte Modus ausw\xE4hlen."},
    {160, 150, "Wenn das Spiel auf deinem"},
    {150, 175, "Fernsehger\xE4t im 60Hz-Modus"},
    {150, 200, "nicht korrekt dargestellt wird,"},
    {150, 225, "w\xE4hle bitte den 50Hz-Modus."},
    {250, 270, "60Hz-Modus"},
    {250, 300, "50Hz-Modus"},
};
constexpr Line kPal60QuestionFrench[] = {
    {190, 75, "Ce jeu est compatible"},
    {200, 100, "avec le mode 60 Hz."},
    {140, 125, "Veuillez s\xE9lectionner un mode."},
    {160, 175, "Si l'image ne s'affiche pas"},
    {140, 200, "correctement en mode 60 Hz,"},
    {120, 225, "veuillez s\xE9lectionner le mode 50 Hz."},
    {250, 270, "Mode 60 Hz"},
    {250, 300, "Mode 50 Hz"},
};
constexpr Line kPal60QuestionEnglish[] = {
    {165, 75, "This game is compatible"},
    {200, 100, "with 60Hz mode."},
    {180, 125, "Please select mode."},
    {155, 175, "If your television does not"},
    {135, 200, "display correctly in 60Hz mode,"},
    {160, 225, "please select 50Hz mode."},
    {250, 270, "60 Hz Mode"},
    {250, 300, "50 Hz Mode"},
};

constexpr Line kProgressiveConfirm[] = {
    {120, 130, "The display mode has switched"},
    {190, 170, "to Progressive Mode."},
    {120, 260, "Press the A Button to continue."},
};
constexpr Line kInterlacedConfirm[] = {
    {120, 130, "The display mode has switched"},
    {190, 170, "to Interlaced Mode."},
    {120, 260, "Press the A Button to continue."},
};
constexpr Line kPal60ConfirmGerman[] = {{140, 130, "Die Bildschirmdarstellung erfolgt"}, {220, 170, "im 60Hz-Modus."}};
constexpr Line kPal60ConfirmFrench[] = {{200, 130, "L'affichage est en"}, {240, 170, "mode 60 Hz."}};
constexpr Line kPal60ConfirmEnglish[] = {{140, 130, "Screen display has been set"}, {220, 170, "to 60 Hz mode."}};
constexpr Line kPal50ConfirmGerman[] = {{140, 130, "Die Bildschirmdarstellung erfolgt"}, {220, 170, "im 50Hz-Modus."}};
constexpr Line kPal50ConfirmFrench[] = {{200, 130, "L'affichage est en"}, {240, 170, "mode 50 Hz."}};
constexpr Line kPal50ConfirmEnglish[] = {{140, 130, "Screen display has been set"}, {220, 170, "to 50 Hz mode."}};

struct Screen
{
    const Line *lines;
    int count;
};

// The line count comes from the array type, so adding a line to a table needs no other change. The
// Screen keeps only a pointer, so the table must outlive it, as the constants above do.
template <int N> constexpr Screen ScreenOf(const Line (&lines)[N])
{
    return Screen{lines, N};
}

// The 60 Hz texts by the build's language: French, German, else English.
Screen ByLanguage(Screen french, Screen german, Screen english)
{
    switch (GC_GetOSLanguage())
    {
    case eLANGUAGE_FRENCH:
        return french;
    case eLANGUAGE_GERMAN:
        return german;
    default:
        return english;
    }
}

// Leaves the frame open: the caller may add more text, such as the selection marker, and must then
// call eDEMODoneRender.
void DrawScreen(const Screen &screen)
{
    eDEMOBeforeRender();
    eDEMOInitCaption(0, kCaptionWidth, kCaptionHeight);
    for (int i = 0; i < screen.count; ++i)
        eDEMORFPrintf(screen.lines[i].x, screen.lines[i].y, 0, "%s", screen.lines[i].text);
}

s64 NowMilliseconds()
{
    // The time base ticks at a quarter of the bus clock, so one millisecond is the bus clock
    // divided by 4000; at 162 MHz that is 40500 ticks.
    return OSGetTime() / (OS_BUS_CLOCK / 4000);
}

// With both button sets at zero, the next ReadControllers copies a zero into the previous reading,
// so a button can't count as released until it has been seen down. Error codes and stick positions
// are kept.
void ClearPadButtons()
{
    for (int port = 0; port < PAD_MAX_CONTROLLERS; ++port)
    {
        g_InitPad[port].button = 0;
        g_LastInitPad[port].button = 0;
    }
}

// One reading of the four ports into g_InitPad, the previous one kept in g_LastInitPad.
void ReadControllers(bool clamp)
{
    // The copy must come before PADRead, which overwrites g_InitPad. The err tested here is still
    // the one from the previous reading.
    for (int port = 0; port < PAD_MAX_CONTROLLERS; ++port)
    {
        if (g_InitPad[port].err == PAD_ERR_NONE)
        {
            g_LastInitPad[port].button = g_InitPad[port].button;
            g_LastInitPad[port].err = g_InitPad[port].err;
            g_LastInitPad[port].stickX = g_InitPad[port].stickX;
            g_LastInitPad[port].stickY = g_InitPad[port].stickY;
        }
        else if (IsWheelActiveForProgressiveMenu(port))
        {
            // A wheel port keeps only its buttons, which PreparePort put into g_InitPad during the
            // previous pass.
            g_LastInitPad[port].button = g_InitPad[port].button;
        }
    }
    PADRead(g_InitPad);
    if (clamp)
        PADClamp(g_InitPad);
    for (int port = 0; port < PAD_MAX_CONTROLLERS; ++port)
        HardwarePadStatus[port].button = g_InitPad[port].button;
    ReadLGWheelDataForProgressiveMenu();
}

enum PortKind
{
    PORT_NONE,
    PORT_PAD,
    PORT_WHEEL,
};

// What drives a port this reading: its pad, else its wheel (whose buttons become the port's),
// else nothing, and the port is reset.
PortKind PreparePort(int port)
{
    if (g_InitPad[port].err == PAD_ERR_NONE)
        return PORT_PAD;
    if (IsWheelActiveForProgressiveMenu(port))
    {
        // PADRead knows nothing of the wheel, so its buttons are stored in the port's slot here;
        // Released can then treat pad and wheel alike.
        u16 buttons = ReadLGWheelButtonsForProgressiveMenu(port);
        g_InitPad[port].button = buttons;
        HardwarePadStatus[port].button = buttons;
        return PORT_WHEEL;
    }
    PADReset(PADMASKS[port]);
    return PORT_NONE;
}

// True for the one reading in which the button goes up. With A down in the last reading and up in
// this one it holds; in the next reading both are up and it no longer does.
bool Released(int port, u16 bit)
{
    return (g_LastInitPad[port].button & bit) && !(g_InitPad[port].button & bit);
}

// The main stick crossing out of the middle upwards or downwards. The upward test starts one
// below the threshold, as the console's dialog does.
bool StickToggled(int port)
{
    int y = g_InitPad[port].stickY;
    int last = g_LastInitPad[port].stickY;
    return (y > kStickToggle && last <= kStickToggle - 1) || (y < -kStickToggle && last > -kStickToggle);
}

// Waits for two retraces, one inside eDEMODoneRender and one here, so a run of these frames also
// serves as a delay.
void DrawEmptyFrame()
{
    eDEMOBeforeRender();
    eDEMODoneRender();
    VIWaitForRetrace();
}

void UnblankAndDrawTwoFrames()
{
    // VISetBlack only records the request; VIFlush hands it to the video interface for the next
    // retrace.
    VISetBlack(GX_FALSE);
    VIFlush();
    DrawEmptyFrame();
    DrawEmptyFrame();
}

void SetBlackBackground()
{
    eSetBackgroundColor(GXColor{0, 0, 0, 0});
}

// Whether the player asks for the progressive question: B held on port 0 or 1, on a pad or a wheel.
bool AsksForProgressive()
{
    PADRead(g_InitPad);
    for (int port = 0; port < PAD_MAX_CONTROLLERS; ++port)
        HardwarePadStatus[port].button = g_InitPad[port].button;
    ReadLGWheelDataForProgressiveMenu();
    for (int port = 0; port < 2; ++port)
    {
        if (g_InitPad[port].err == PAD_ERR_NONE)
        {
            if (g_InitPad[port].button & PAD_BUTTON_B)
                return true;
            // A port with a working pad is judged by that single reading; its wheel is not
            // consulted.
            continue;
        }
        if (!IsWheelActiveForProgressiveMenu(port))
            continue;
        u16 buttons = 0;
        // The wheel's buttons may not arrive with the first read, so it is polled until some
        // button shows or the limit is reached. Any button ends the polling, but only B counts as
        // a yes.
        for (int read = 0; read < kWheelButtonReads && buttons == 0; ++read)
        {
            ReadLGWheelDataForProgressiveMenu();
            buttons = ReadLGWheelButtonsForProgressiveMenu(port);
            HardwarePadStatus[port].button = buttons;
        }
        if (buttons & PAD_BUTTON_B)
            return true;
    }
    return false;
}

// Blanks the picture, re-initialises the video and graphics for the mode now chosen and gives the
// television time to lock on before the picture comes back.
void SwitchMode(int os_restarted)
{
    // The picture goes black, and the retrace that applies this is awaited, before the mode
    // changes, so the switch itself is not displayed.
    VISetBlack(GX_TRUE);
    VIFlush();
    VIWaitForRetrace();
    if (!os_restarted)
        for (int i = 0; i < kLockOnRetraces; ++i)
            VIWaitForRetrace();
    // The order matters: the render mode is set up first, because VIConfigure and the viewport of
    // every later frame read rmode.
    InitRenderMode();
    InitGXFull();
    VIConfigure(rmode);
    InitVI();
    // Both switches rebuild the orthographic matrices: the mode left behind may have been the PAL
    // 50 Hz one, whose front-end scale no later frame would undo.
    InitMatrices();
    SetBlackBackground();
    if (!os_restarted)
        for (int i = 0; i < kLockOnFrames; ++i)
            DrawEmptyFrame();
    VISetBlack(GX_FALSE);
}

// Ends when A is released on port 0 or 1, or when limitMs has passed, so a player without a usable
// controller still gets on.
void Confirm(const Screen &screen, int limitMs)
{
    // Release detection starts from this screen's first reading: a button let go while the mode
    // switched does not end it.
    ClearPadButtons();
    s64 start = NowMilliseconds();
    for (;;)
    {
        // No clamping is needed, as only buttons are looked at on this screen.
        ReadControllers(false);
        bool done = false;
        for (int port = 0; port < 2 && !done; ++port)
            if (PreparePort(port) != PORT_NONE)
                done = Released(port, PAD_BUTTON_A);
        if (done || NowMilliseconds() - start > limitMs)
            break;
        DrawScreen(screen);
        eDEMODoneRender();
        VIWaitForRetrace();
    }
}
} // namespace

void eProgressiveScanModeCheck()
{
    ClearPadButtons();
    // The question makes sense only with a component cable on an NTSC console; otherwise the
    // stored setting is cleared and the mode stays as it is.
    if (!(VIGetDTVStatus() == 1 && VIGetTvFormat() == VI_NTSC))
    {
        OSSetProgressiveMode(0);
        UnblankAndDrawTwoFrames();
        return;
    }
    SetBlackBackground();
    VISetBlack(GX_TRUE);
    VIFlush();
    VIWaitForRetrace();
    // A stored progressive setting is enough to ask again; the controllers are read only when it
    // is off.
    bool ask = OSGetProgressiveMode() != 0 || AsksForProgressive();
    if (!ask)
    {
        // Without a question there is no SetMode call either, so the player does not sit through
        // the lock-on delay.
        OSSetProgressiveMode(0);
    }
    else if (eProgressiveScan_EURGB60DialogBox(0))
    {
        OSSetProgressiveMode(1);
        eProgressiveScan_EURGB60SetMode(0, 0);
        eProgressiveScan_EURGB60Proceed(0);
    }
    else
    {
        OSSetProgressiveMode(0);
        eNTSCInterlace_PALSetMode(0, 0);
        eNTSCInterlace_PALProceed(0);
    }
    UnblankAndDrawTwoFrames();
}

// Any other television format skips the question and leaves both the setting and the mode
// untouched; just the two closing frames are drawn.
void eEURGB60ModeCheck()
{
    ClearPadButtons();
    u32 format = VIGetTvFormat();
    if (format == VI_PAL || format == VI_EURGB60)
    {
        SetBlackBackground();
        // On these consoles the question is always shown; the console's setting only preselects.
        if (eProgressiveScan_EURGB60DialogBox(1))
        {
            OSSetEuRgb60Mode(1);
            eProgressiveScan_EURGB60SetMode(0, 1);
            eProgressiveScan_EURGB60Proceed(1);
        }
        else
        {
            OSSetEuRgb60Mode(0);
            eNTSCInterlace_PALSetMode(0, 1);
            eNTSCInterlace_PALProceed(1);
        }
    }
    UnblankAndDrawTwoFrames();
}

// Returns 1 for the upper answer (progressive or 60 Hz) and 0 for the lower one. tv_mode 0 asks
// about progressive scan, any other value about 60 Hz. On a timeout the answer currently marked is
// returned.
int eProgressiveScan_EURGB60DialogBox(int tv_mode)
{
    // Progressive starts on Yes; the 60 Hz question starts on the console's stored setting.
    int selection = tv_mode == 0 ? 1 : (OSGetEuRgb60Mode() ? 1 : 0);
    Screen question = tv_mode == 0 ? ScreenOf(kProgressiveQuestion)
                                   : ByLanguage(ScreenOf(kPal60QuestionFrench), ScreenOf(kPal60QuestionGerman),
                                                ScreenOf(kPal60QuestionEnglish));
    s64 start = NowMilliseconds();
    for (;;)
    {
        ReadControllers(true);
        bool done = false;
        for (int port = 0; port < 2; ++port)
        {
            PortKind kind = PreparePort(port);
            if (kind == PORT_NONE)
                continue;
            // Up and down do the same, since there are only two answers. The stick counts for pads
            // only, because a wheel port has no stick value of its own.
            bool toggle = Released(port, PAD_BUTTON_DOWN) || Released(port, PAD_BUTTON_UP) ||
                          (kind == PORT_PAD && StickToggled(port));
            if (toggle)
            {
                selection ^= 1;
                // The timeout counts from the last change, not from the opening of the dialog.
                start = NowMilliseconds();
            }
            done = Released(port, PAD_BUTTON_A);
            // One port's input is enough for a reading; if both ports toggled at once, the two
            // flips would cancel out.
            if (toggle || done)
                break;
        }
        if (done || NowMilliseconds() - start > kDialogTimeoutMs)
            break;
        DrawScreen(question);
        // The marker's heights match the two answer rows, which sit at 270 and 300 in every
        // question table. Moving those rows means changing these numbers too.
        eDEMORFPrintf(220, selection ? 270 : 300, 0, "%s", "*");
        eDEMODoneRender();
        VIWaitForRetrace();
    }
    return selection;
}

// The flag for the chosen mode is set before SwitchMode, which rebuilds the video set-up. A
// nonzero os_restarted leaves out the lock-on waits.
void eProgressiveScan_EURGB60SetMode(int os_restarted, int tv_mode)
{
    if (tv_mode == 0)
    {
        bProgressiveScan = 1;
    }
    else
    {
        bEURGB60 = 1;
        SetVideoMode(MODE_PAL60);
    }
    SwitchMode(os_restarted);
}

void eNTSCInterlace_PALSetMode(int os_restarted, int tv_mode)
{
    if (tv_mode == 0)
        bProgressiveScan = 0;
    else
        bEURGB60 = 0;
    SwitchMode(os_restarted);
}

void eProgressiveScan_EURGB60Proceed(int tv_mode)
{
    if (tv_mode == 0)
        Confirm(ScreenOf(kProgressiveConfirm), kDialogTimeoutMs);
    else
        Confirm(ByLanguage(ScreenOf(kPal60ConfirmFrench), ScreenOf(kPal60ConfirmGerman),
                           ScreenOf(kPal60ConfirmEnglish)),
                kPal60ConfirmTimeoutMs);
}

void eNTSCInterlace_PALProceed(int tv_mode)
{
    if (tv_mode == 0)
        Confirm(ScreenOf(kInterlacedConfirm), kDialogTimeoutMs);
    else
        Confirm(ByLanguage(ScreenOf(kPal50ConfirmFrench), ScreenOf(kPal50ConfirmGerman),
                           ScreenOf(kPal50ConfirmEnglish)),
                kPal60ConfirmTimeoutMs);
}

// --- ROM-font text ---

namespace
{
// Valid only between eDEMOInitROMFont and eDEMODeleteROMFont; FontData is not checked here.
const OSFontHeader &Font()
{
    return *static_cast<const OSFontHeader *>(FontData);
}
} // namespace

void eDEMOInitROMFont()
{
    // The Japanese font is a different size, so the buffer follows the encoding the console
    // reports.
    u32 size = OSGetFontEncode() == OS_FONT_ENCODE_SJIS ? OS_FONT_SIZE_SJIS : OS_FONT_SIZE_ANSI;
    FontData = bMalloc(static_cast<int>(size), kFontAllocFlags);
    if (!FontData)
        OSPanic(__FILE__, __LINE__, "Ins. memory to load ROM font.");
    if (!OSInitFont(static_cast<OSFontHeader *>(FontData)))
        OSPanic(__FILE__, __LINE__, "ROM font is available in boot ROM ver 0.8 or later.");
    // A cell 24 pixels wide gives 384. The spacing of -16 then sets the letters one pixel closer.
    FontSize = static_cast<short>(Font().cellWidth * 16);
    FontSpace = -16;
}

void eDEMODeleteROMFont()
{
    bFree(FontData);
    // Clearing the pointer makes eDEMORFPuts return 0 instead of reading freed memory.
    FontData = nullptr;
    FontSize = 0;
    FontSpace = 0;
    LastSheet = nullptr;
}

void eDEMOBeforeRender()
{
    // The viewport covers the whole frame buffer of the current mode, so the fixed 640 by 448
    // caption space is stretched to fit; y 224 is mid-screen in every mode.
    GXSetViewport(0.0f, 0.0f, rmode->fbWidth, rmode->efbHeight, 0.0f, 1.0f);
    GXInvalidateVtxCache();
    GXInvalidateTexAll();
}

void eDEMODoneRender()
{
    // A clear done along with a GX copy only reaches the planes that are open for writing, so
    // depth and colour writes are turned on first.
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    GXSetColorUpdate(GX_TRUE);
    eCopyDisp(1);
    // The graphics processor must have finished the copy before VIAdvanceFrame puts the buffer on
    // display.
    GXDrawDone();
    bSyncTaskRun();
    VIAdvanceFrame();
    VIWaitForRetrace();
}

void eDEMOSetupScrnSpc(long width, long height, float depth)
{
    Mtx44 projection;
    // Top is 0 and bottom is height, so y grows downwards from the upper left corner, and z 0 lies
    // on the near plane.
    C_MTXOrtho(projection, 0.0f, static_cast<float>(height), 0.0f, static_cast<float>(width), 0.0f, -depth);
    GXSetProjection(projection, GX_ORTHOGRAPHIC);
    Mtx identity;
    PSMTXIdentity(identity);
    GXLoadPosMtxImm(identity, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
}

void eDEMOInitCaption(long, long width, long height)
{
    eDEMOSetupScrnSpc(width, height, 100.0f);
    // Depth never rejects text, so what is drawn later, such as the marker, ends up on top.
    GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
    GXSetNumChans(0);
    GXSetNumTevStages(1);
    // The texel is output as it is, with no vertex colour; this is why eDEMORFPuts describes only
    // position and texture coordinates.
    GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
    GXSetBlendMode(GX_BM_BLEND, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR);
}

void eLoadSheet(void *sheet, GXTexMapID map)
{
    // Neighbouring letters often share a sheet, and the texture and matrix are then still loaded.
    if (sheet == LastSheet)
        return;
    const OSFontHeader &font = Font();
    GXTexObj texture;
    GXInitTexObj(&texture, sheet, font.sheetWidth, font.sheetHeight, static_cast<GXTexFmt>(font.sheetFormat), GX_CLAMP,
                 GX_CLAMP, GX_FALSE);
    GXInitTexObjLOD(&texture, GX_LINEAR, GX_LINEAR, 0.0f, 0.0f, 0.0f, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(&texture, map);
    Mtx scale;
    // Glyph positions arrive in texels, and this matrix brings them into the 0 to 1 range: on a
    // sheet 512 wide, texel 128 becomes 0.25.
    PSMTXScale(scale, 1.0f / font.sheetWidth, 1.0f / font.sheetHeight, 1.0f);
    GXLoadTexMtxImm(scale, GX_TEXMTX0, GX_MTX2x4);
    GXSetNumTexGens(1);
    GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX0, GX_FALSE, GX_PTIDENTITY);
    LastSheet = sheet;
}

// Draws one cell with y as the baseline. x, y and z are in 1/16 pixels, the sheet position in
// whole texels. The positions are cut to 16 bits, so they must stay below 2048 pixels.
void eDrawFontChar(int x, int y, int z, int sheet_x, int sheet_y)
{
    const OSFontHeader &font = Font();
    // FontSize divided by cellWidth is 16, so this turns the ascent into 1/16 pixels; multiplying
    // first keeps the integer division exact.
    int top = y - font.ascent * FontSize / font.cellWidth;
    int bottom = y + font.descent * FontSize / font.cellWidth;
    int right = x + FontSize;
    int sheetRight = sheet_x + font.cellWidth;
    int sheetBottom = sheet_y + font.cellHeight;
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    GXPosition3s16(static_cast<s16>(x), static_cast<s16>(top), static_cast<s16>(z));
    GXTexCoord2s16(static_cast<s16>(sheet_x), static_cast<s16>(sheet_y));
    GXPosition3s16(static_cast<s16>(right), static_cast<s16>(top), static_cast<s16>(z));
    GXTexCoord2s16(static_cast<s16>(sheetRight), static_cast<s16>(sheet_y));
    GXPosition3s16(static_cast<s16>(right), static_cast<s16>(bottom), static_cast<s16>(z));
    GXTexCoord2s16(static_cast<s16>(sheetRight), static_cast<s16>(sheetBottom));
    GXPosition3s16(static_cast<s16>(x), static_cast<s16>(bottom), static_cast<s16>(z));
    GXTexCoord2s16(static_cast<s16>(sheet_x), static_cast<s16>(sheetBottom));
    GXEnd();
}

// Returns the width in whole pixels, rounded up, of the last line only, because a line break sets
// the pen back to zero.
int eDEMORFPuts(short x, short y, short z, const char *string)
{
    // Without the font there is nothing to draw with.
    if (!FontData)
        return 0;
    const OSFontHeader &font = Font();
    // Other drawing may have replaced the texture or matrix since the last string, so the first
    // glyph has to load them again.
    LastSheet = nullptr;
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    // Four fraction bits make a position of 1760 mean pixel 110; the texture coordinates have
    // none.
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_S16, 4);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_S16, 0);

    // In 1/16 pixels.
    int penX = 0;
    int lineX = x << 4;
    int lineY = y << 4;
    int depth = z << 4;
    while (*string)
    {
        if (*string == '\n')
        {
            penX = 0;
            lineY += font.leading * FontSize / font.cellWidth;
            ++string;
            continue;
        }
        if (*string == '\t')
        {
            int tab = (FontSize + FontSpace) * 8;
            // Moves to the next tab stop, eight cells apart, even from exactly on one. With a tab
            // of 2944, a pen at 3000 goes to 5888.
            penX = (penX / tab + 1) * tab;
            ++string;
            continue;
        }
        void *sheet = nullptr;
        s32 sheetX = 0;
        s32 sheetY = 0;
        s32 width = 0;
        // Returns the start of the next character, which may be more than one byte on in a
        // Japanese string.
        string = OSGetFontTexture(string, &sheet, &sheetX, &sheetY, &width);
        eLoadSheet(sheet, GX_TEXMAP0);
        eDrawFontChar(lineX + penX, lineY, depth, sheetX, sheetY);
        // The advance uses the glyph's own width: 20 pixels give 320, less 16 for the spacing, so
        // the pen moves 19 pixels.
        penX += FontSize * width / font.cellWidth + FontSpace;
    }
    return (penX + 15) / 16;
}

void eDEMORFPrintf(short x, short y, short z, const char *fmt, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, fmt);
    // Text beyond 255 characters is cut off, and the buffer still ends in a zero.
    vsnprintf(buffer, sizeof(buffer), fmt, args);
    va_end(args);
    eDEMORFPuts(x, y, z, buffer);
}
