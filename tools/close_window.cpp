// citydrive_close_window NAME SECONDS [--wait FILE | --keys KEYS | --close HOW]... -- PROGRAM [ARGS...]:
// runs PROGRAM, waits for its top-level X window called NAME, plays the steps in order (--wait FILE:
// until the program has written FILE; --keys KEYS: "xdotool key KEYS", real key presses through the
// X server to the window that has the input focus), then closes the window and waits for the program
// to end. --close ask (the default) asks the window to close as a window manager's close button does
// (a WM_DELETE_WINDOW message); --close destroy destroys the window from outside, as another client
// (xdotool windowclose, a session ending) can. Exits with the
// program's status when it ended within SECONDS of the request; 3 (killing it) when it did not, 4
// when no window came within a minute, 5 when a step failed (a file that did not come within two
// minutes, or xdotool failed), 2 for bad arguments or no display. The program's window tests run it
// under Xvfb.
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
constexpr auto kWindowWait = std::chrono::seconds(60);
constexpr auto kPoll = std::chrono::milliseconds(10);
constexpr auto kStartUp = std::chrono::seconds(4);
constexpr auto kFileWait = std::chrono::seconds(120);

struct Step
{
    bool keys = false; // --keys, else --wait
    const char *value = nullptr;
};

enum class CloseHow
{
    Ask,
    Destroy,
};

bool Exists(const char *path)
{
    struct stat info;
    return stat(path, &info) == 0;
}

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

void Destroy(Display *display, Window window)
{
    XDestroyWindow(display, window);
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

// Runs "xdotool key" with the keys (separated by spaces); its exit status.
int SendKeys(const char *keys)
{
    std::vector<std::string> words;
    for (const char *p = keys; *p != '\0';)
    {
        size_t length = std::strcspn(p, " ");
        if (length > 0)
            words.emplace_back(p, length);
        p += length + (p[length] == ' ' ? 1 : 0);
    }
    std::vector<char *> argv = {const_cast<char *>("xdotool"), const_cast<char *>("key")};
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t sender = fork();
    if (sender == 0)
    {
        execvp("xdotool", argv.data());
        std::perror("citydrive_close_window: exec xdotool");
        _exit(127);
    }
    int status = 0;
    if (sender < 0 || waitpid(sender, &status, 0) != sender)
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
    std::vector<Step> steps;
    CloseHow how = CloseHow::Ask;
    bool badClose = false;
    int at = 3;
    for (; at + 1 < argc && std::strcmp(argv[at], "--") != 0; at += 2)
    {
        if (std::strcmp(argv[at], "--close") == 0)
        {
            bool destroy = std::strcmp(argv[at + 1], "destroy") == 0;
            badClose = badClose || (!destroy && std::strcmp(argv[at + 1], "ask") != 0);
            how = destroy ? CloseHow::Destroy : CloseHow::Ask;
            continue;
        }
        bool keys = std::strcmp(argv[at], "--keys") == 0;
        if (!keys && std::strcmp(argv[at], "--wait") != 0)
            break;
        steps.push_back({keys, argv[at + 1]});
    }
    if (argc < 5 || at + 1 >= argc || std::strcmp(argv[at], "--") != 0 || badClose)
    {
        std::fprintf(stderr, "usage: citydrive_close_window NAME SECONDS [--wait FILE | --keys KEYS | --close "
                             "ask|destroy]... -- PROGRAM [ARGS...]\n");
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
        execv(argv[at + 1], argv + at + 1);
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
    for (const Step &step : steps)
    {
        if (step.keys)
        {
            if (int status = SendKeys(step.value); status != 0)
            {
                std::fprintf(stderr, "citydrive_close_window: xdotool key %s failed (%d)\n", step.value, status);
                return Stop(display, child, 5);
            }
            std::fprintf(stderr, "citydrive_close_window: sent %s\n", step.value);
            continue;
        }
        auto waited = Clock::now();
        while (!Exists(step.value))
        {
            int status = Ended(child);
            if (status >= 0 || Clock::now() - waited > kFileWait)
            {
                std::fprintf(stderr, "citydrive_close_window: the program %s before it wrote %s\n",
                             status >= 0 ? "ended" : "ran two minutes", step.value);
                return Stop(display, status >= 0 ? 0 : child, 5);
            }
            std::this_thread::sleep_for(kPoll);
        }
    }
    // The window opens before start-up loads the game; the frame loop, which reads the window's
    // events, starts a few seconds later on a loaded machine. The request comes after that, or
    // after the steps, which waited for the loop's frames.
    if (steps.empty())
        std::this_thread::sleep_for(kStartUp);
    if (how == CloseHow::Destroy)
        Destroy(display, window);
    else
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
