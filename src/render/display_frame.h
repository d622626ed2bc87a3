#pragma once
// One frame on the graphics processor: eDisplayFrame opens the scene, computes every active view's
// matrices, renders the off-screen passes (specular maps, environment faces, mirror), the player
// views, motion blur, cars and particles, the quadrant post-processing, the 2-D overlay and the
// letterboxes, and closes the scene so the picture is copied to the display buffer. The frame
// skips its 3-D passes while a movie holds the screen. Main thread only.

// Frames drawn; incremented at the very end of every drawn frame.
extern int eFrameCounter;
// 1 while racing with no movie on screen: the frame start then does not wait for a retrace.
extern unsigned char bNoWait;
extern unsigned char bFirstTime;
extern int WaitBufferSwapTime; // 16.16 ms spent in eBeginScene this frame (statistics)
extern int VifTime;
extern int g_original_amount_free;
extern int g_original_largest_malloc;
extern int do_dumpFastMem;
extern int FastForwardEnabled;
extern int FastForwardRate; // with fast-forward, one loop in this many is drawn
extern int EnableEnvMap;
extern int EnableMinimalEnvMap; // environment faces without sky and scenery (horizontal split)
extern float MinSkySpecular;
extern float MaxSkySpecular;
extern float EnvMapScreenZ; // far plane of the environment-map views
extern float Player1SpecularProjection[3][4];
extern float Player2SpecularProjection[3][4];
extern int UpdateVTIndirectTexture;
extern int RenderCars_psReset;
extern int PreFE_psReset;
extern unsigned char bDLSaveContext;
extern unsigned char bStallWorkaround;
extern unsigned char bAlwaysCopyDisp;

void eDisplayFrame();
void eBeginScene();
void eEndScene();
// Shows the display buffer just built from the next retrace; the screen stays black until the
// second one.
void VIAdvanceFrame();
// With the host's call log on, the frame's steps are logged by name (with the view's number)
// among the GX calls.
