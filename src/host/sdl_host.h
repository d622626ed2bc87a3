#pragma once
#include <string>

struct SDL_Window;

// SDL2 for the whole program. Each of its subsystems is started here on first use and nowhere
// else, and stays up until the program ends, so the input, renderer and sound layers never start
// or quit SDL behind each other's backs. Works with no display and no devices: a subsystem that
// cannot start is reported once and stays off. Any thread; starts are serialised.

enum class HostSDLSubsystem
{
    GameController, // with the joysticks and events beneath it
    Haptic,
    Video, // SDL's dummy driver when there is no display
    Audio,
};

// Starts the subsystem if it is not running; true when it runs. A failure is reported, or, given
// failure, put there for the caller to say (SDL's reason, the same on every later call).
bool HostSDLStart(HostSDLSubsystem subsystem, std::string *failure = nullptr);
bool HostSDLRunning(HostSDLSubsystem subsystem);

// Once a frame on the thread that opened the window: takes the window system's events from the
// queue, so that keys reach the keyboard state the pads read. True once the window was asked to
// close (its close button, or the window system's quit). Does nothing while no window is open.
bool HostSDLPumpEvents();

// The keys (by SDL scancode, count entries from 0) pressed in the window's events that the last
// pump took, whether or not they are still held: they stay pressed until the next pump. Any thread:
// the pads read them at each sample.
void HostSDLKeysPressed(bool *pressed, int count);
// True when the last pump took a key press.
bool HostSDLAnyKeyPressed();

// The video layer says that the program's window is open (it stays open until the program ends,
// or until the window system destroys it); the keyboard is a pad from then on. A window destroyed
// from outside (another client, not the window manager's close) reads as a close at the next pump,
// and the window system's errors about the window gone no longer end the program. Any thread.
void HostSDLWindowOpened(SDL_Window *window);
bool HostSDLHasWindow();
