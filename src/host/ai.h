#pragma once
// The console's audio interface: where the DSP's frames go (32000 Hz, 16-bit stereo). The place
// comes from the options (HostOptions::audio): the sound device through SDL2, whose demand paces
// the frames; a WAV file, paced by the host clock; or nowhere, paced by the host clock. When the
// sound device cannot be opened the output falls back to nowhere with one notice. While the audio
// clock is stopped for tests (AXHostStopClock, host/ax.h) the sound device is never opened: the
// frames go to the test's frame tap (and to a WAV file when one is asked for).
#include "host/os_types.h"

constexpr u32 kAIOutputRate = 32000;

// Opens the output once per run (a later call changes nothing). The stack argument is unused.
void AIInit(u8 *stack);
BOOL AICheckInit();

enum class HostAIOutput
{
    None,
    Wav,
    Device,
};
// Host only: where the frames go now (None before AIInit).
HostAIOutput AIHostOutput();
// Host only: writes the WAV header's sizes and closes the file, closes the device, and forgets the
// output, so that a later AIInit opens it again. For the program's end and for tests.
void AIHostClose();
// Host only: empties the WAV file being written (its header stays), so that it holds the sound from
// here on: the program's stepped runs keep the sound of their frames, not that of start-up.
void AIHostRestartWav();
// Host only, for tests: makes the sound device count as absent, as on a machine without one.
void AIHostSetDeviceAbsent(bool absent);
