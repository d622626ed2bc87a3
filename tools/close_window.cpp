// citydrive_close_window NAME SECONDS -- PROGRAM [ARGS...]: runs PROGRAM, waits for its top-level X
// window called NAME, asks it to close as a window manager's close button does (a WM_DELETE_WINDOW
// message), and waits for the program to end. Exits with the program's status when it ended within
// SECONDS of the request; 3 (killing it) when it did not, 4 when no window came within a minute, 2
// for bad arguments or no display. The program's window test runs it under Xvfb.
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
using Clock = std::chrono::steady_clock;
constexpr auto kWindowWait = std::chrono::seconds(60);
constexpr auto kPoll = std::chrono::milliseconds(10);
constexpr auto kStartUp = std::chrono::seconds(4);

bool NameIs(Display *display, Window window, const char *name)
{
    char *title = nullptr;
    if (XFetchName(display, window, &title) == 0 || title == nullptr)
        return false;
    bool same = std::strcmp(title, name) == 0;
    XFree(title);
    return same;
}

// Windows come and go while the program starts (the sound and video set-up make and drop their
// own): one that vanishes between the tree's listing and its own query is skipped, not fatal.
int IgnoreVanishedWindows(Display *, XErrorEvent *error)
{
    if (error->error_code != BadWindow)
        std::fprintf(stderr, "citydrive_close_window: X error %d\n", error->error_code);
    return 0;
}

// The first window below root (depth first) that carries the name.
Window Find(Display *display, Window root, const char *name)
{
    Window parent = 0, ignored = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, root, &ignored, &parent, &children, &count) == 0)
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i)
        found = NameIs(display, children[i], name) ? children[i] : Find(display, children[i], name);
    if (children)
        XFree(children);
    return found;
}

void AskToClose(Display *display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

// The child's exit status once it has ended, -1 while it runs.
int Ended(pid_t child)
{
    int status = 0;
    if (waitpid(child, &status, WNOHANG) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int Stop(Display *display, pid_t child, int code)
{
    if (child > 0)
    {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    XCloseDisplay(display);
    return code;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc < 5 || std::strcmp(argv[3], "--") != 0)
    {
        std::fprintf(stderr, "usage: citydrive_close_window NAME SECONDS -- PROGRAM [ARGS...]\n");
        return 2;
    }
    const char *name = argv[1];
    auto limit = std::chrono::duration<double>(std::atof(argv[2]));
    Display *display = XOpenDisplay(nullptr);
    if (!display)
    {
        std::fprintf(stderr, "citydrive_close_window: no display\n");
        return 2;
    }
    XSetErrorHandler(IgnoreVanishedWindows);
    pid_t child = fork();
    if (child == 0)
    {
        execv(argv[4], argv + 4);
        std::perror("citydrive_close_window: exec");
        _exit(127);
    }
    auto start = Clock::now();
    Window window = 0;
    while ((window = Find(display, DefaultRootWindow(display), name)) == 0)
    {
        if (int status = Ended(child); status >= 0)
        {
            std::fprintf(stderr, "citydrive_close_window: the program ended (%d) with no window \"%s\"\n", status,
                         name);
            return Stop(display, 0, 4);
        }
        if (Clock::now() - start > kWindowWait)
        {
            std::fprintf(stderr, "citydrive_close_window: no window \"%s\"\n", name);
            return Stop(display, child, 4);
        }
        std::this_thread::sleep_for(kPoll);
    }
    // The window opens before start-up loads the game; the frame loop, which reads the window's
    // events, starts a few seconds later on a loaded machine. The request comes after that.
    std::this_thread::sleep_for(kStartUp);
    AskToClose(display, window);
    auto asked = Clock::now();
    for (;;)
    {
        if (int status = Ended(child); status >= 0)
        {
            double took = std::chrono::duration<double>(Clock::now() - asked).count();
            std::fprintf(stderr, "citydrive_close_window: the program ended %.2f s after the request\n", took);
            return Stop(display, 0, status);
        }
        if (Clock::now() - asked > limit)
        {
            std::fprintf(stderr, "citydrive_close_window: the program still runs %.1f s after the request\n",
                         limit.count());
            return Stop(display, child, 3);
        }
        std::this_thread::sleep_for(kPoll);
    }
}
