#pragma once
// The video interface and the graphics processor as the renderer brings them up: the render mode
// chosen from the console's TV format (and the boot dialogs' choices), the two display buffers, the
// command FIFO, the copy filters, the orthographic matrices of the 2-D layers and the small cached
// setters through which the rest of the renderer changes the display settings. The mode changes
// only during start-up (eInitGX, eExStartup and the display-mode dialogs); later frames only read
// it. Main thread only.
#include "host/mtx.h"
#include "host/os_types.h"
#include "host/vi.h"

struct GXFifoObj;
struct _GXColor;
struct eRenderTarget;

// --- Render mode ---

extern GXRenderModeObj *rmode;         // the mode in force (after start-up always &rmodeObj)
extern GXRenderModeObj rmodeObj;       // the private copy of the chosen mode
extern GXRenderModeObj PalKRZ01IntDfScale; // the PAL 50 Hz mode: a 480-line EFB shown on 520 lines
extern int efbHcrt;                    // 480: EFB height of the PAL 50 Hz mode
extern int xfbHcrt;                    // 520: display-buffer height of the PAL 50 Hz mode

extern unsigned char bProgressiveScan; // progressive scan chosen in the boot dialog
extern unsigned char bEURGB60;         // the 60 Hz mode chosen on a European console
extern int IsPal50Mode;                // 1 while the PAL 50 Hz mode is in force
// xfbHcrt / efbHcrt and its inverse in PAL 50 Hz mode, else 1.0: they stretch the 3-D aspect and
// the field of view of the player views.
extern float PALefbxfbAspect;
extern float PALefbxfbFOVscl;

// --- Display buffers and command FIFO ---

constexpr u32 kDefaultFIFOSize = 0x42000;
extern int fbSize;          // bytes of one display buffer (16 bits a pixel)
extern void *frameBuffer1;  // both buffers are one allocation of 2 x fbSize
extern void *frameBuffer2;
extern void *currentBuffer; // the buffer being built
extern int firstFrame;      // presented frames until the picture is unblanked (2 at start)
extern void *defaultFIFO;
extern GXFifoObj *defaultFIFOObj;
extern int GxInitialized;   // 1 once eInitGX has finished

// The default scissor: the full width, 12 lines off the top and bottom.
extern int scis_xOrig;
extern int scis_yOrig;
extern int scis_wd;
extern int scis_ht;

// --- Orthographic matrices ---

extern Mtx viewMOrthographic;  // front end and HUD
extern Mtx44 projMOrthographic;
extern Mtx viewMOrthographicScreenQuad; // identity: screen quads over a render target
extern Mtx44 projMOrthographicScreenQuad;
// Maps clip-space x, y in -1..1 to texture s, t in 0..1 with t downwards.
extern Mtx g_ScreenPositionMatrix;

// The front-end scale factors: 0.81 in PAL 50 Hz mode, else 0.84; the virtual width 640, or this on
// a wide-screen display.
constexpr float kOrthoScalePal50 = 0.81f;
constexpr float kOrthoScale = 0.84f;
constexpr float kOrthoWidth = 640.0f;
constexpr float kOrthoWidthWide = 481.88232421875f;
constexpr float kOrthoDepthOffset = 10.0f;
extern int WasPal50;
extern int WasWidescreen;

// --- Pixel formats and copy filters ---

enum
{
    eGXPixelFmt888 = 0,   // 24-bit RGB, 24-bit depth
    eGXPixelFmt6666 = 1,  // 6-bit RGBA (destination alpha), 24-bit depth
    eGXPixelFmt565AA = 2, // RGB565, 16-bit depth (anti-aliasing)
};
enum
{
    eGXZFmt16 = 0, // GX_ZC_LINEAR
};

enum FILTER_ID
{
    FILTER_OFF = 0,
    FILTER_DEFAULT = 1,
    FILTER_EFB_XFB = 2,
    FILTER_CUBE_FACES = 3,
    FILTER_SPHERE_MAP = 4,
    FILTER_REFLECTION = 5,
    FILTER_MOTIONBLUR = 6,
    FILTER_GLOWBLOOM = 7,
    FILTER_CONTRAST_INTENSITY = 8,
    FILTER_EFB_XFB_AA = 9,
    FILTER_PIXELATE = 10,
    NUM_FILTERS = 11,
};
// Seven vertical-filter weights per filter, in 1/64: each set's sum fixes the brightness of its
// copies (64 keeps it).
extern const u8 CopyFilter[NUM_FILTERS][7];

// --- Start-up ---

// Full graphics start-up: render mode, display buffers, VI, FIFO and GXInit, the draw callbacks,
// the full state, the first picture and the matrices.
void eInitGX();
// Chooses the render mode from the TV format and fills rmodeObj; an unknown format stops the program.
void InitRenderMode();
// Allocates the two display buffers.
void InitMem();
// The full graphics state for the mode in force.
void InitGXFull();
// Resets the state after drawing that bypassed the renderer's state tracking (the movie drawer,
// the sphere-map builder).
void InitGXLite();
// Shows the first display buffer and waits for it.
void InitVI();
// The orthographic matrices of the mode in force.
void InitMatrices();
// The fog defaults and the swap table.
void eDrawStartup();
// Platform start-up run after the textures: controllers, capture buffers, the ROM font and the
// display-mode selection.
void eExStartup();

// --- Display settings ---

// Rebuilds the front-end matrices when the PAL-50 state or the wide-screen option changed, or
// force_recalc is set; ortho_tranz_z > 0 is the depth offset, else 10.0.
void eRecalculateOthographicProjection(int force_recalc, float ortho_tranz_z);
void eSetOrthographicMatrixToHW();
// Orthographic over the target's scissor rectangle, identity position matrix.
void eSetOrthographicScreenQuadProjection(eRenderTarget *quad_render_target);
// Copies the EFB to the display buffer being built, through FILTER_EFB_XFB (or _AA).
void eCopyDisp(unsigned char bClear);
// The cached setters send the hardware call only when a value changed.
void eSetPixelFormat(int nPixelFormat, int nZFormat);
void eSetScissor(int xOrig, int yOrig, int wd, int ht);
void eSetCopyFilter(FILTER_ID filter_index, int enable);
void eSetBackgroundColor(_GXColor clr);
void eDLSaveContext(unsigned char bEnabled);
void eStallWorkaround(unsigned char bEnabled);
// Forgets the cached setter values (the next call of each sends), as at start-up.
void eResetDisplaySettingCache();

// Whether the output is wide-screen: never on this console.
bool eIsWidescreen();

// --- Display system ---

extern int eCurrentVideoMode; // a VIDEO_MODE, -1 before the first eSetDisplaySystem
extern int ScreenWidth;
extern int ScreenHeight;
// Makes video_mode (a VIDEO_MODE) the display system in force: the screen is 640 x 480 and the
// display frame's retrace callbacks are installed. Returns 1.
int eSetDisplaySystem(int video_mode);
int eGetDisplaySystem();
int eGetScreenWidth();
int eGetScreenHeight();
