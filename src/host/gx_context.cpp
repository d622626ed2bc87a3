/*
 * Opens the run's graphics context, an SDL window or a headless EGL one, installs the back end
 * that draws in it, and shows or writes the finished frames. HostGXOpenVideo checks the request,
 * makes the context, checks its version and then makes the back end. HostGXShowFrame numbers the
 * frames, writes the PNGs asked for and passes frames on to the back end, which is given
 * PresentInWindow as its callback when there is a window. HostGXFrameCopied uses the same
 * numbering to switch drawing off while no written frame is near. They share one ContextState.
 */
#include "host/gx_context.h"

#include "host/gx_backend.h"
#include "host/gx_backend_gl.h"
#include "host/gx_png.h"
#include "host/host_allocator.h"
#include "host/os_report.h"
#include "host/sdl_host.h"

#include <SDL.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
// Both handles stay empty until MakeHeadless has succeeded completely.
struct Headless
{
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
};

// The mutex covers opening and the questions about kind and thread. The frame functions read
// request without it, which relies on the request staying as it is once a back end is open.
struct ContextState
{
    std::mutex mutex;
    HostGXContextKind kind = HostGXContextKind::None;
    HostGXBackend *backend = nullptr; // the run's back end once opened
    std::thread::id drawingThread;
    Headless headless;
    SDL_Window *window = nullptr;
    SDL_GLContext windowContext = nullptr;
    HostGXVideoRequest request;
    // Atomic because it is used without the mutex; relaxed order is enough for a plain count that
    // publishes no other data.
    std::atomic<u32> shownFrames{0};
    u32 lastCopyShown = 0; // the shown count at the last display copy
    // The test program's shared back end and why it could not be made.
    bool testTried = false;
    HostGXBackend *testBackend = nullptr;
    std::string testWhy;
};

ContextState &State()
{
    // Not freed, so a thread still running at exit finds the mutex intact.
    static ContextState *state = new ContextState;
    return *state;
}

bool HasExtension(const char *list, const char *name)
{
    // eglQueryString gives null for EGL_NO_DISPLAY where EGL has no client extensions, which
    // counts as having none.
    if (!list)
        return false;
    size_t length = std::strlen(name);
    // Accepts whole names only: a search for EGL_EXT_platform_base passes over
    // EGL_EXT_platform_base2 and goes on behind it. p[-1] is read only when p is past the start of
    // the list.
    for (const char *p = list; (p = std::strstr(p, name)) != nullptr; p += length)
        if ((p == list || p[-1] == ' ') && (p[length] == ' ' || p[length] == '\0'))
            return true;
    return false;
}

// eglGetError also resets the error, so callers build this text before they clean up with further
// EGL calls.
std::string EGLFailure(const char *what)
{
    char text[96];
    std::snprintf(text, sizeof(text), "%s failed (EGL error 0x%04X)", what, unsigned(eglGetError()));
    return text;
}

// EGL on Mesa's surfaceless platform: a core context with no surface, drawing into FBOs.
bool MakeHeadless(Headless *out, std::string *error)
{
    // Client extensions are asked for without a display, since they decide whether the surfaceless
    // display can be requested at all.
    const char *clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless") ||
        !HasExtension(clientExtensions, "EGL_EXT_platform_base"))
    {
        *error = "EGL has no surfaceless platform (Mesa's EGL is not installed)";
        return false;
    }
    EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0;
    EGLint minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor))
    {
        *error = EGLFailure("opening the surfaceless EGL display");
        return false;
    }
    // EGL starts out with OpenGL ES as its API; without this call eglCreateContext would not make
    // a desktop context.
    if (!eglBindAPI(EGL_OPENGL_API))
    {
        *error = EGLFailure("choosing OpenGL on EGL");
        eglTerminate(display);
        return false;
    }
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configs) || configs < 1)
        config = nullptr; // EGL_KHR_no_config_context: the context needs no config without surfaces
    const EGLint contextAttributes[] = {
        EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT)
    {
        *error = EGLFailure("making an OpenGL 3.3 core context on EGL");
        eglTerminate(display);
        return false;
    }
    // Makes the context current on the calling thread, which the version check and the back end
    // made next depend on.
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
    {
        *error = EGLFailure("making the EGL context current");
        eglDestroyContext(display, context);
        eglTerminate(display);
        return false;
    }
    // Stored last: the failures above undo what they had opened and leave out untouched.
    out->display = display;
    out->context = context;
    return true;
}

// Shows a display buffer in the window, scaled to fit with its aspect kept, black around it.
void PresentInWindow(SDL_Window *window, const HostGLTarget &target, bool black)
{
    int width = 0;
    int height = 0;
    // The drawable size is in pixels, which on a high-density display can differ from the window's
    // own size.
    SDL_GL_GetDrawableSize(window, &width, &height);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // A scissor or colour mask left over from drawing would limit the clear, and a scissor the
    // blit as well.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (!black && width > 0 && height > 0)
    {
        int fitWidth = width;
        // Fits the width first and falls back to the height. A 640x480 picture in a 1280x720
        // window would be 960 high, so it becomes 960x720 with x = 160 and y = 0. The s64 keeps
        // the product from overflowing.
        int fitHeight = int(s64(width) * target.height / target.width);
        if (fitHeight > height)
        {
            fitHeight = height;
            fitWidth = int(s64(height) * target.width / target.height);
        }
        int x = (width - fitWidth) / 2;
        int y = (height - fitHeight) / 2;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, target.framebuffer);
        // The display buffer keeps its top row at GL row 0: turned over on the way to the window.
        glBlitFramebuffer(0, 0, target.width, target.height, x, y + fitHeight, x + fitWidth, y, GL_COLOR_BUFFER_BIT,
                          GL_LINEAR);
    }
    // Runs for a black frame too, so that the cleared picture reaches the screen.
    SDL_GL_SwapWindow(window);
}

// The window with its context; false, with why, when there is no display or no context. A window
// asked for and not opened stops the program: drawing on unseen with no frame limit would run on
// for ever with nothing to show for it.
bool MakeWindow(ContextState &state, std::string *error)
{
    // The two variables serve the messages alone; SDL chooses the display itself.
    const char *display = std::getenv("DISPLAY");
    const char *wayland = std::getenv("WAYLAND_DISPLAY");
    std::string failure;
    if (!HostSDLStart(HostSDLSubsystem::Video, &failure))
    {
        *error = "no display for a window (";
        if (display || wayland)
            *error += std::string("cannot open ") + (display ? "DISPLAY \"" : "WAYLAND_DISPLAY \"") +
                      (display ? display : wayland) + "\": ";
        *error += failure + "); use --headless";
        return false;
    }
    const char *driver = SDL_GetCurrentVideoDriver();
    // These SDL drivers start without a display, so a successful start does not yet mean that a
    // window can be seen.
    if (!driver || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)
    {
        *error = display ? "no display for a window (cannot open DISPLAY \"" + std::string(display) + "\"); use --headless"
                         : "no display for a window (DISPLAY is not set); use --headless";
        return false;
    }
    // SDL reads these attributes when it creates the window and context, so they have to be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window *window = SDL_CreateWindow("citydrive", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kHostEFBWidth,
                                          kHostEFBHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (!window)
    {
        *error = std::string("cannot open a window (") + SDL_GetError() + "); use --headless";
        return false;
    }
    // SDL also makes the new context current on this thread, so GL calls can follow directly.
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context)
    {
        *error = std::string("no OpenGL 3.3 core context for the window (") + SDL_GetError() + "); use --headless";
        SDL_DestroyWindow(window);
        return false;
    }
    SDL_GL_SetSwapInterval(0); // the retrace clock paces the frames
    HostSDLWindowOpened(window);
    // Recorded once both exist, so a failed attempt leaves no dangling window in the state.
    state.window = window;
    state.windowContext = context;
    return true;
}

// Whether the shown frame becomes a PNG.
bool Written(const HostGXVideoRequest &request, u32 frame)
{
    // With no list and an interval of 60, frames 60, 120 and so on are written. The interval must
    // not be zero and the list must be ascending; HostGXOpenVideo checks both.
    if (request.screenshotFrames.empty())
        return frame % u32(request.screenshotEvery) == 0;
    return std::binary_search(request.screenshotFrames.begin(), request.screenshotFrames.end(), frame);
}

// Retraces from the one after shown to the next written frame; false when none is left.
bool RetracesToWritten(const HostGXVideoRequest &request, u32 shown, u32 *retraces)
{
    const std::vector<u32> &frames = request.screenshotFrames;
    if (frames.empty())
    {
        // With an interval of 60, shown = 58 gives 1 and shown = 59 gives 0. The outer remainder
        // turns a full 60 into 0.
        u32 every = u32(request.screenshotEvery);
        *retraces = (every - (shown + 1) % every) % every;
        return true;
    }
    // For frames 10 and 20 with 12 shown, the search starts at 13, finds 20 and gives 7. With 20
    // shown nothing is left and retraces is not written.
    auto next = std::lower_bound(frames.begin(), frames.end(), shown + 1);
    if (next == frames.end())
        return false;
    *retraces = *next - (shown + 1);
    return true;
}

// PNG frames: the picture's own output, or a window's written beside it.
bool WritesPNG(const HostGXVideoRequest &request)
{
    return request.output == HostVideoOutput::Png ||
           (request.output == HostVideoOutput::Window && !request.pngDir.empty());
}

// Writes the shown frame's PNG when the request names it.
void WriteFrame(const HostGXVideoRequest &request, HostGXBackend &backend, u32 frame, const void *xfb, int width,
                int height, bool black)
{
    // Leaves before the buffer is allocated and read back, so unlisted frames cost next to
    // nothing.
    if (!Written(request, frame))
        return;
    if (!backend.DisplayBufferDrawn(xfb))
        OSReport("GX: frame %u is written from a frame that was not drawn (--draw written)\n", frame);
    // Starts as zeros, which is already the picture for a black frame; a failed read is set back
    // to zeros in case it filled part of the buffer.
    std::vector<u8, HostAllocator<u8>> rgba(size_t(width) * height * 4, 0);
    if (!black && !backend.ReadDisplayBuffer(xfb, width, height, rgba.data()))
        std::fill(rgba.begin(), rgba.end(), u8(0));
    // Sets the alpha byte of each pixel, so the PNG is opaque whatever alpha the display buffer
    // holds.
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    std::string error;
    // A failed write is reported and the run goes on.
    if (!HostPNGWrite(HostPNGFramePath(request.pngDir, frame), width, height, rgba.data(), &error))
        OSReport("GX: %s\n", error.c_str());
}

// Needs a current context. epoxy gives 3.3 as 33, and the desktop test keeps out OpenGL ES, whose
// versions are numbered separately.
bool CheckGLVersion(std::string *error)
{
    if (epoxy_gl_version() < 33 || epoxy_is_desktop_gl() == 0)
    {
        *error = "the OpenGL context is older than 3.3";
        return false;
    }
    return true;
}
} // namespace

bool HostGXOpenVideo(const HostGXVideoRequest &request, std::string *error)
{
    ContextState &state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // A second call succeeds without looking at its request; the first one stays in force.
    if (state.backend)
        return true;
    // The request is checked before a context is made, so a bad option fails without a window
    // appearing.
    if (WritesPNG(request) && !HostPNGCheckDir(request.pngDir, error))
        return false;
    if (request.screenshotEvery < 1)
    {
        *error = "--screenshot-every must be 1 or more";
        return false;
    }
    // Equal neighbours are refused too: {5, 5} fails, and so does {0}, since frames are numbered
    // from 1.
    for (size_t i = 0; i < request.screenshotFrames.size(); ++i)
        if (request.screenshotFrames[i] < 1 ||
            (i > 0 && request.screenshotFrames[i] <= request.screenshotFrames[i - 1]))
        {
            *error = "--screenshot-frames must list frames of 1 or more in ascending order";
            return false;
        }
    state.request = request;
    // The context is about to become current on this thread, which makes it the one
    // HostGXOnDrawingThread accepts.
    state.drawingThread = std::this_thread::get_id();
    if (request.output == HostVideoOutput::None)
    {
        state.kind = HostGXContextKind::None;
        state.backend = &HostGXNullBackend();
        HostGXSetBackend(state.backend);
        return true;
    }
    bool window = false;
    if (request.output == HostVideoOutput::Window)
    {
        if (request.headless)
            OSReport("GX: --headless: drawing headless with no output\n");
        else if (!MakeWindow(state, error))
            return false;
        else
            window = true;
    }
    // Reached for PNG output and for a window request turned headless.
    if (!window && !MakeHeadless(&state.headless, error))
    {
        *error = "no graphics context: " + *error;
        return false;
    }
    if (!CheckGLVersion(error))
        return false;
    // Stays empty without a window, so the back end gets no function to present with.
    HostGLPresent present;
    if (window)
    {
        // The lambda captures the pointer by value, so presenting needs neither State() nor its
        // mutex.
        SDL_Window *sdlWindow = state.window;
        present = [sdlWindow](const HostGLTarget &target, bool black) { PresentInWindow(sdlWindow, target, black); };
    }
    state.kind = window ? HostGXContextKind::Window : HostGXContextKind::Headless;
    state.backend = HostGXMakeGLBackend(std::move(present), window || WritesPNG(request));
    HostGXSetBackend(state.backend);
    return true;
}

bool HostGXOpenVideoFromOptions(bool headless, std::string *error)
{
    const HostOptions &options = HostGetOptions();
    HostGXVideoRequest request;
    request.output = options.video;
    // Under a window an empty screenshotDir turns PNG writing off, as WritesPNG requires a
    // directory there.
    request.pngDir = options.video == HostVideoOutput::Window ? options.screenshotDir : options.videoDir;
    request.screenshotEvery = options.screenshotEvery;
    request.screenshotFrames.assign(options.screenshotFrames.begin(), options.screenshotFrames.end());
    request.drawWrittenOnly = options.drawWrittenOnly;
    request.headless = headless;
    return HostGXOpenVideo(request, error);
}

// Stays None until HostGXOpenVideo succeeds; making the test back end does not change it.
HostGXContextKind HostGXContextInForce()
{
    ContextState &state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.kind;
}

bool HostGXOnDrawingThread()
{
    // A back end that accepts any thread is answered before the mutex is taken. For the others,
    // drawingThread holds no thread's id until a context is opened, so the answer is then false.
    if (HostGXGetBackend().AnyThread())
        return true;
    ContextState &state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.drawingThread == std::this_thread::get_id();
}

// Tries once and keeps the outcome: after a failure later calls return null with the same reason,
// and after a success the reason is empty. The back end is returned but not installed with
// HostGXSetBackend.
HostGXBackend *HostGXTestBackend(std::string *why)
{
    ContextState &state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.testTried)
    {
        state.testTried = true;
        if (MakeHeadless(&state.headless, &state.testWhy) && CheckGLVersion(&state.testWhy))
        {
            state.drawingThread = std::this_thread::get_id();
            state.testBackend = HostGXMakeGLBackend(HostGLPresent(), true);
        }
        else
        {
            state.testWhy = "no headless OpenGL (" + state.testWhy + "): pixel tests skipped";
        }
    }
    if (why)
        *why = state.testWhy;
    return state.testBackend;
}

void HostGXShowFrame(const void *xfb, int width, int height, bool black)
{
    ContextState &state = State();
    // fetch_add returns the old count, so adding 1 numbers the first frame 1, as the screenshot
    // list does.
    u32 frame = state.shownFrames.fetch_add(1, std::memory_order_relaxed) + 1;
    HostGXBackend &backend = HostGXGetBackend();
    if (WritesPNG(state.request) && backend.Draws())
        WriteFrame(state.request, backend, frame, xfb, width, height, black);
    // PNG output has no screen to show on, so a drawing back end is not called; one that does not
    // draw still is.
    if (state.request.output != HostVideoOutput::Png || !backend.Draws())
        backend.Show(xfb, width, height, black);
}

// Changes the drawing flag just for PNG output with drawWrittenOnly and a back end that draws.
void HostGXFrameCopied()
{
    ContextState &state = State();
    HostGXBackend &backend = HostGXGetBackend();
    if (!state.request.drawWrittenOnly || state.request.output != HostVideoOutput::Png || !backend.Draws())
        return;
    u32 shown = state.shownFrames.load(std::memory_order_relaxed);
    // A slow frame spans several retraces: the window grows with it so that the frame shown at a
    // written retrace and the one before it are drawn.
    u32 span = shown > state.lastCopyShown ? shown - state.lastCopyShown : 1;
    state.lastCopyShown = shown;
    u32 toWritten = 0;
    // With 100 shown now and 97 at the last copy, span is 3 and the limit 8: a written frame 108
    // is 7 retraces off and is drawn for, 109 is 8 off and is not. Once the list is used up
    // drawing stays off.
    backend.drawing = RetracesToWritten(state.request, shown, &toWritten) && toWritten < 2 + 2 * span;
}

u32 HostGXShownFrames()
{
    return State().shownFrames.load(std::memory_order_relaxed);
}
