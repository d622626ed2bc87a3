#pragma once
// The graphics context of the run and where the picture goes. Windowed: an SDL2 window (video
// started through the one SDL owner) with an OpenGL 3.3 core context, resizable, the display
// buffer scaled to fit. Headless: EGL on Mesa's surfaceless platform with a 3.3 core context,
// drawing into frame-buffer objects only. A window that cannot be opened (no display, no context)
// is refused, never drawn unseen; --video none draws through the null back end. The thread that opens the context is
// the drawing thread: the GL work of the GX and VI calls is done on it.
#include "host/host_options.h"
#include "host/os_types.h"

#include <string>
#include <vector>

class HostGXBackend;

enum class HostGXContextKind
{
    None,     // the null back end
    Headless, // EGL, no window
    Window,
};

struct HostGXVideoRequest
{
    HostVideoOutput output = HostVideoOutput::Window;
    std::string pngDir; // with HostVideoOutput::Png; with Window, where its PNG frames go (empty: none)
    int screenshotEvery = 1;      // every Nth shown frame becomes a PNG
    std::vector<u32> screenshotFrames; // non-empty: only these shown frames (ascending) become PNGs
    bool drawWrittenOnly = false; // with Png: frames that no PNG will show are not drawn
    bool headless = false;        // never open a window
};

// Makes the context for the run and puts its back end in force. False with the reason in *error
// when no context can be made, a window asked for cannot be opened, or the PNG folder cannot be
// written; the caller stops.
bool HostGXOpenVideo(const HostGXVideoRequest &request, std::string *error);
// The same from the program options of this run.
bool HostGXOpenVideoFromOptions(bool headless, std::string *error);
// The game's frame ended with its display copy: decides whether the next frame is drawn. With
// drawWrittenOnly it is drawn only when it may reach a written PNG: a frame shown up to two
// retraces late, and the frame before it, whose texture copies it may read.
void HostGXFrameCopied();
HostGXContextKind HostGXContextInForce();
// True on the thread that owns the GL context, or when the back end in force takes any thread.
bool HostGXOnDrawingThread();

// Tests: the headless GL back end shared by the whole test program, made on first use on the
// calling thread. Null, with the reason in *why, on a machine without an EGL device.
HostGXBackend *HostGXTestBackend(std::string *why);

// The shown-frame output, called by VI on the drawing thread when a retrace showed a new display
// buffer: counts the frame and swaps the window or writes the PNG.
void HostGXShowFrame(const void *xfb, int width, int height, bool black);
// Frames shown since the video was opened.
u32 HostGXShownFrames();
