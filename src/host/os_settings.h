#pragma once
// The console's stored choices (progressive scan, the 60 Hz European mode, mono or stereo sound)
// and the code of the last reset. The host keeps them in memory for the run: the display choices
// start off, the sound mode stereo and the reset code 0, as after a power-on; tests set the reset
// code of a restart that keeps the console's settings. Any thread.
#include "host/os_types.h"

// The reset code's top bit: a restart that keeps the console's settings.
constexpr u32 OS_RESETCODE_RESTART = 0x80000000u;

u32 OSGetProgressiveMode();
void OSSetProgressiveMode(u32 on);
u32 OSGetEuRgb60Mode();
void OSSetEuRgb60Mode(u32 on);
u32 OSGetResetCode();

// The stored sound output: mono or stereo (any non-zero value is kept as stereo).
constexpr u32 OS_SOUND_MODE_MONO = 0;
constexpr u32 OS_SOUND_MODE_STEREO = 1;
u32 OSGetSoundMode();
void OSSetSoundMode(u32 mode);

// Host only: the code the next OSGetResetCode answers, and every setting back to its power-on value.
void HostOSSetResetCode(u32 code);
void HostOSResetSettings();
