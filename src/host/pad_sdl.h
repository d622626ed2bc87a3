#pragma once
// The pad source of a run with real devices: SDL2 game controllers on the ports in the order they
// appear (a controller keeps its port until it is unplugged), and the keyboard as the pad of
// port 0 while the program's window is open and port 0 has no controller: its keys count while
// the window has the keyboard focus, each key pressed for one frame at least. A joystick
// that SDL2 reports as a wheel takes a port as a wheel (its rotation, pedals and buttons), and its
// forces play through SDL2's haptic effects where it has force feedback. Motor commands rumble the
// controller through SDL2's haptics, or its own rumble where it has no haptic device. With no
// devices, or when SDL2's game controllers cannot start, every port is empty.
#include "host/pad.h"

#include <memory>

std::unique_ptr<HostPadSource> HostCreateDeviceSource();
