#pragma once
// PNG frames of the picture (--video png:DIR): shown display buffers written through libpng as
// "frame_NNNNNN.png", numbered by the count of frames shown. Any thread.
#include "host/os_types.h"

#include <string>

// Makes sure dir exists (making it if its parent does) and that a file can be written in it.
bool HostPNGCheckDir(const std::string &dir, std::string *error);
// The path of shown frame number frame in dir.
std::string HostPNGFramePath(const std::string &dir, u32 frame);
// Writes an RGBA8 image, top row first, as an 8-bit RGB PNG (the display has no alpha).
bool HostPNGWrite(const std::string &path, int width, int height, const u8 *rgba, std::string *error);
