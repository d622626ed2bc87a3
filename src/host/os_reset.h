#pragma once
// The console's reset button and soft reset. The host has no reset button: its state is a host
// setting, released unless a test or an input layer presses it. A system reset ends the host
// program with exit code 0, after a report and with its output flushed, since the host cannot
// restart the game in place.
#include "host/os_types.h"

constexpr int OS_RESET_RESTART = 0;
constexpr int OS_RESET_HOTRESET = 1;
constexpr int OS_RESET_SHUTDOWN = 2;

BOOL OSGetResetSwitchState();
[[noreturn]] void OSResetSystem(int reset, u32 resetCode, BOOL forceMenu);

// Host only: presses (1) or releases (0) the reset button.
void HostSetResetSwitchState(BOOL pressed);
