#pragma once
// The power-on display-mode offers: progressive scan on an NTSC console with a component cable and
// 60 Hz on a PAL console, each a full-screen question drawn with the console's ROM font, followed
// by the mode switch and a short confirmation. Each dialog runs its own loop of reading the
// controllers (pads, and wheels through the direct reader), drawing and waiting for a retrace; it
// acts on button releases only and ends by itself after its time limit. Runs inside eExStartup,
// before the frame loop, on the main thread.
#include "host/gx_texture.h"
#include "host/pad.h"

// The question's and confirmations' time limits, in milliseconds.
constexpr int kDialogTimeoutMs = 10000;
constexpr int kPal60ConfirmTimeoutMs = 3000;

// This and the previous reading of the four ports.
extern PADStatus g_InitPad[PAD_MAX_CONTROLLERS];
extern PADStatus g_LastInitPad[PAD_MAX_CONTROLLERS];

// tv_mode 0 is progressive scan, 1 is 60 Hz.
void eProgressiveScanModeCheck();
void eEURGB60ModeCheck();
// Returns 1 for "Yes" (or 60 Hz), 0 for "No" (or 50 Hz).
int eProgressiveScan_EURGB60DialogBox(int tv_mode);
// Switch to progressive (0) or 60 Hz (1), and to interlaced (0) or 50 Hz (1); os_restarted skips
// the waits that give the television time to lock on.
void eProgressiveScan_EURGB60SetMode(int os_restarted, int tv_mode);
void eNTSCInterlace_PALSetMode(int os_restarted, int tv_mode);
void eProgressiveScan_EURGB60Proceed(int tv_mode);
void eNTSCInterlace_PALProceed(int tv_mode);

// --- ROM-font text ---

extern void *FontData;
extern short FontSize;  // the font's cell width x 16 (1/16 pixel)
extern short FontSpace; // -16: one pixel of spacing removed
extern void *LastSheet; // the font sheet bound to texture map 0

void eDEMOInitROMFont();
void eDEMODeleteROMFont();
// Returns the width drawn, in pixels.
int eDEMORFPuts(short x, short y, short z, const char *string);
void eDEMORFPrintf(short x, short y, short z, const char *fmt, ...) __attribute__((format(printf, 4, 5)));
void eDrawFontChar(int x, int y, int z, int sheet_x, int sheet_y);
void eLoadSheet(void *sheet, GXTexMapID map);
void eDEMOBeforeRender();
void eDEMODoneRender();
void eDEMOSetupScrnSpc(long width, long height, float depth);
void eDEMOInitCaption(long font_type, long width, long height);
