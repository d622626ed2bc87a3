#pragma once
// Movie pictures on the screen: a planar YCbCr 4:2:0 picture drawn over the whole EFB by the GL
// back end, from three single-channel textures and a small program doing the conversion
// R = Y + 1.402 (Cr - 128), G = Y - 0.34410 (Cb - 128) - 0.71410 (Cr - 128), B = Y + 1.772 (Cb - 128),
// clamped (full-range BT.601). The planes are read where they lie (row length = stride), turned
// upright when stored bottom-up; the main processor does not convert or copy them. With a back end
// that does not draw, a draw does nothing. Drawing thread only.
#include "host/os_types.h"

struct HostMoviePlanes
{
    const u8 *planes[3]; // Y, Cb, Cr: the first stored row of each
    int strides[3];      // bytes from one stored row to the next
    int width, height;   // of the luma plane; chroma is half each way
    bool bottomUp;       // the first stored row is the picture's bottom row
};

class HostMovieDisplay;

// The textures for pictures of width x height, made on the GL context; null without one.
HostMovieDisplay *HostMovieDisplayCreate(int width, int height);
void HostMovieDisplayDestroy(HostMovieDisplay *display);
// Uploads the planes and draws them over the whole EFB; false when nothing was drawn (no GL back
// end, no planes, or a picture larger than the display was made for). GL state is left as found.
bool HostMovieDisplayDraw(HostMovieDisplay *display, const HostMoviePlanes &picture);
// Pictures drawn since the program started.
u32 HostMovieDisplayDraws();
