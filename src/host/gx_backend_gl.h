#pragma once
// The OpenGL 3.3 core back end, for the GX modules that draw. The EFB is a frame-buffer object
// of kHostEFBWidth x kHostEFBHeight with colour and depth textures; each display buffer is a
// frame-buffer object of its own, found by its console address. Rows are stored as the console
// counts them: GL row y holds EFB row y (y 0 at the top), so the draw path flips clip-space y and
// read-backs come out top row first. Made and used on the thread whose context is current.
#include "host/gx_backend.h"

#include <functional>

struct HostGLTarget
{
    u32 framebuffer; // GL names
    u32 colour;
    u32 depth; // 0 for a display buffer
    int width;
    int height;
};

// Shows a display buffer's frame buffer (the window's swap); black: a black picture.
using HostGLPresent = std::function<void(const HostGLTarget &target, bool black)>;

// The GL back end on the context current on this thread; present is empty when there is no window.
// displayTaken: whether display buffers are read or shown at all (a window, PNG frames, tests);
// without, display copies cost nothing but the clear they ask of the EFB.
HostGXBackend *HostGXMakeGLBackend(HostGLPresent present, bool displayTaken);

// The GL objects of the back end in force (null when it is not the GL back end).
const HostGLTarget *HostGLEFB();
// The display buffer at xfb, made (cleared to black) on first use or when its size changed.
const HostGLTarget *HostGLDisplayBuffer(const void *xfb, int width, int height);

// Whether the colour copies of the back end in force run on the host (its default on a software
// rasteriser, where that is the cheaper way) or as a GL program; returns the setting it replaces.
bool HostGLSetHostCopies(bool on);

// Issues the GL draw calls of one draw: while the pixel metric counts (gx_metric.h) the draw is
// issued twice, to count the pixels passing and entering the depth test. Every draw of the draw
// path goes through here.
void HostGLMetricDraw(const std::function<void()> &issue);

// Issues the primitives the back end in force holds back (it joins consecutive primitives drawn
// from the same inputs into one GL draw): code that uses GL beside the draw path calls it first.
void HostGLIssueDraws();
// GL draws the back end in force has issued for primitives, joined runs counted once.
u32 HostGLDrawCalls();

// A shader of kind (GL_VERTEX_SHADER, GL_FRAGMENT_SHADER) from source, or 0 with its log reported
// as "<what> shader does not compile".
u32 HostGLCompileShader(u32 kind, const char *source, const char *what);
// The program of the two sources, linked, or 0 with "<what> program does not link" reported; the
// shaders go once linked.
u32 HostGLLinkProgram(const char *vertexSource, const char *fragmentSource, const char *what);

// A name saved from the GL state to bind again, or 0 when isName (glIsProgram, glIsTexture, ...)
// says it went since: a program deleted while current goes only once another is used, and
// binding a gone name fails.
u32 HostGLLiveName(unsigned char (*isName)(unsigned int), int name);
