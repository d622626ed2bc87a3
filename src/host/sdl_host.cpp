#include "host/sdl_host.h"

#include "host/os_report.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <atomic>
#include <bitset>
#include <cstdlib>
#include <dlfcn.h>
#include <mutex>

namespace
{
struct SubsystemInfo
{
    Uint32 flag;
    const char *name;
};

const SubsystemInfo kSubsystems[] = {
    {SDL_INIT_GAMECONTROLLER, "game controllers"},
    {SDL_INIT_HAPTIC, "haptics"},
    {SDL_INIT_VIDEO, "video"},
    {SDL_INIT_AUDIO, "audio"},
};
constexpr int kNumSubsystems = sizeof(kSubsystems) / sizeof(kSubsystems[0]);

struct SDLState
{
    std::mutex mutex;
    bool prepared = false;
    bool tried[kNumSubsystems] = {};
    bool running[kNumSubsystems] = {};
    std::string failure[kNumSubsystems];
};

SDLState &State()
{
    static SDLState *state = new SDLState;
    return *state;
}

// The keys pressed in the events of the last pump, held for the pads until the next pump: a key
// pressed and let go within one frame (a quick tap, or a key sent by a tool) still reaches the
// samples of the frame in between, which the game reads once however many samples it spans.
struct KeyPresses
{
    std::mutex mutex;
    std::bitset<SDL_NUM_SCANCODES> lastPump;
};

KeyPresses &Presses()
{
    static KeyPresses *presses = new KeyPresses;
    return *presses;
}

std::atomic<bool> gWindowOpen{false};

// The X window behind the program's window, and whether it is gone: destroyed from outside, the
// window system then answers the calls SDL and the GL driver still make on it with errors, whose
// default handler ends the program with no closing report.
std::atomic<unsigned long> gXWindow{0};
std::atomic<bool> gXWindowGone{false};
XErrorHandler gEarlierXErrorHandler = nullptr;

// Runs on whichever thread made the failed call, and may call nothing of Xlib's.
int NoteWindowGone(Display *display, XErrorEvent *error)
{
    const unsigned long window = gXWindow.load(std::memory_order_acquire);
    if (window != 0 && error->resourceid == window)
        gXWindowGone.store(true, std::memory_order_release);
    // Once the window is gone, whatever the frames still draw into it fails the same way.
    if (gXWindowGone.load(std::memory_order_acquire))
        return 0;
    return gEarlierXErrorHandler ? gEarlierXErrorHandler(display, error) : 0;
}

// Xlib's handler is the process's own: it is set in the library SDL itself is linked with.
void WatchXWindow(SDL_Window *window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return;
    void *xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!xlib)
        return;
    typedef XErrorHandler (*SetHandler)(XErrorHandler);
    auto set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetErrorHandler"));
    dlclose(xlib); // SDL keeps it loaded
    if (!set)
        return;
    gXWindow.store(static_cast<unsigned long>(info.info.x11.window), std::memory_order_release);
    gEarlierXErrorHandler = set(NoteWindowGone);
    // The window's own destruction comes as a window-system event.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool DestroysTheWindow(const SDL_Event &event)
{
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return false;
    const XEvent &x = event.syswm.msg->msg.x11.event;
    return x.type == DestroyNotify && x.xdestroywindow.window == gXWindow.load(std::memory_order_acquire);
}

void NotePress(const SDL_KeyboardEvent &key)
{
    int code = static_cast<int>(key.keysym.scancode);
    if (key.repeat || code < 0 || code >= SDL_NUM_SCANCODES)
        return;
    KeyPresses &presses = Presses();
    std::lock_guard<std::mutex> lock(presses.mutex);
    presses.lastPump.set(static_cast<size_t>(code));
}

void Prepare(SDLState &state)
{
    if (state.prepared)
        return;
    state.prepared = true;
    SDL_SetMainReady();
    // The program handles its own signals; controllers are read whether or not a window has focus.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
}

// The ALSA library, which SDL's sound driver loads, prints every failed look-up of a device to
// standard error; with no sound card that is a screenful before the one-line notice that says
// the same. Its handler is set to one that prints nothing, in the library SDL will use.
void QuietAlsaErrors(const char *, int, const char *, int, const char *, ...)
{
}

void QuietAlsa()
{
    void *alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa)
        return;
    typedef int (*SetHandler)(void (*)(const char *, int, const char *, int, const char *, ...));
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(QuietAlsaErrors);
    // Stays loaded: SDL opens the same library and keeps the handler.
}

bool HaveDisplay()
{
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}
} // namespace

bool HostSDLStart(HostSDLSubsystem subsystem, std::string *failure)
{
    int index = static_cast<int>(subsystem);
    SDLState &state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.tried[index])
    {
        if (!state.running[index] && failure)
            *failure = state.failure[index];
        return state.running[index];
    }
    state.tried[index] = true;
    Prepare(state);
    // Only the window systems the environment names are tried, so a display that cannot be opened
    // fails the start (SDL would go on to drivers with no windows to show); SDL_VIDEODRIVER, when
    // set, still chooses.
    if (subsystem == HostSDLSubsystem::Video)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, !HaveDisplay()                 ? "dummy"
                                          : !std::getenv("WAYLAND_DISPLAY") ? "x11"
                                          : !std::getenv("DISPLAY")         ? "wayland"
                                                                            : "x11,wayland");
    if (subsystem == HostSDLSubsystem::Audio)
        QuietAlsa();
    if (SDL_InitSubSystem(kSubsystems[index].flag) != 0)
    {
        state.failure[index] = SDL_GetError();
        if (failure)
            *failure = state.failure[index];
        else
            OSReport("SDL: %s unavailable: %s\n", kSubsystems[index].name, SDL_GetError());
        return false;
    }
    state.running[index] = true;
    return true;
}

bool HostSDLRunning(HostSDLSubsystem subsystem)
{
    SDLState &state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.running[static_cast<int>(subsystem)];
}

bool HostSDLPumpEvents()
{
    if (!HostSDLRunning(HostSDLSubsystem::Video))
        return false;
    static bool closeAsked = false;
    {
        KeyPresses &presses = Presses();
        std::lock_guard<std::mutex> lock(presses.mutex);
        presses.lastPump.reset();
    }
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0)
    {
        if (event.type == SDL_KEYDOWN)
            NotePress(event.key);
        else if (event.type == SDL_QUIT ||
                 (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE))
            closeAsked = true;
        else if (DestroysTheWindow(event))
            gXWindowGone.store(true, std::memory_order_release);
    }
    if (gXWindowGone.load(std::memory_order_acquire))
        closeAsked = true;
    return closeAsked;
}

void HostSDLKeysPressed(bool *pressed, int count)
{
    KeyPresses &presses = Presses();
    std::lock_guard<std::mutex> lock(presses.mutex);
    for (int key = 0; key < count && key < SDL_NUM_SCANCODES; ++key)
        pressed[key] = presses.lastPump.test(static_cast<size_t>(key));
}

bool HostSDLAnyKeyPressed()
{
    KeyPresses &presses = Presses();
    std::lock_guard<std::mutex> lock(presses.mutex);
    return presses.lastPump.any();
}

void HostSDLWindowOpened(SDL_Window *window)
{
    WatchXWindow(window);
    gWindowOpen.store(true, std::memory_order_release);
}

bool HostSDLHasWindow()
{
    return gWindowOpen.load(std::memory_order_acquire);
}
