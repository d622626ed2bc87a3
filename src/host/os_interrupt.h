#pragma once
// Interrupt masking of the console OS. On the host it is one process-wide lock: disabling takes it,
// enabling lets it go, and a thread that already holds it may disable again (nested sections keep
// the outer level). Alarm handlers and device callbacks run holding it, so a section with
// interrupts disabled excludes them as on the console. Each call returns the previous level
// (1 enabled, 0 disabled).
#include "host/os_types.h"

BOOL OSDisableInterrupts();
BOOL OSEnableInterrupts();
// Restores a level returned by OSDisableInterrupts or OSEnableInterrupts.
BOOL OSRestoreInterrupts(BOOL level);
