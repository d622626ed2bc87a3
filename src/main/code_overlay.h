#pragma once
// The code overlay: the front end's garage, quick-race and customisation screens sit in one
// region that the program lends out as memory while a race is loaded. At a region load the
// region becomes the pool "CodeOverlay" and pool 0's overflow; once the race runs it is no longer
// the overflow (only region, track and world loading use it); at the region unload the pool
// closes; at the next front-end load the region is read back from "Frontend\CodeOverlay%s.bin",
// which holds the identical bytes. The first front-end load compares the file's CRC-32 with the
// region's; on a mismatch the overlay stays resident for good.
//
// On this host the resident overlay is a reserved data region of the overlay's size whose bytes
// are fixed at build time, and the mirror file holds those bytes. Main thread only; the read-back
// is completed on the main thread by the queued-file service.

constexpr int CODE_OVERLAY_SIZE = 149912;
constexpr unsigned int CODE_OVERLAY_DEBUG_FILL = 0xDEADBEEF;

extern unsigned char *const CodeOverlayStart;
extern unsigned char *const CodeOverlayEnd; // one past the last byte

extern int EnableCodeOverlay;
extern int EnableCodeOverlayDebuggingOnly;
extern int CodeOverlayFirstTime;
extern void (*CodeOverlayCallback)(int param);
extern int CodeOverlayMemoryPoolNumber; // 0 when the region is no pool

// The region's bytes as the build made them, for writing the mirror file.
void GetCodeOverlayResidentImage(unsigned char *out);

// The build's version name, "Release" (the buffer holds at least 8 bytes).
void GetBuildVersionName(char *buffer);
// "Frontend\CodeOverlayRelease.bin"; the buffer holds at least 64 bytes.
void GetCodeOverlayFilename(char *buffer);

// At the start of every front-end load; callback may be null.
void CodeOverlayLoadingFrontend(void (*callback)(int param), int param);
void CodeOverlayLoadedFrontendCallback(void *param, int error);
void CodeOverlayUnloadingFrontend();
// At the start of every region load.
void CodeOverlayLoadingGame();
// At the end of every region unload. Allocations still held in the pool are reported and the
// pool is kept (its region not read back) until a later front-end or region load finds it empty.
void CodeOverlayUnloadingGame();
