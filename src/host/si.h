#pragma once
// The console's serial interface as the pad layers use it: what kind of controller each port has,
// as seen at the latest pad sample (pad.h), and the serial sampling rate, which the host keeps but
// does not use (samples follow the pad library's own rate).
#include "host/os_types.h"

// SIProbe results: a type word per kind of controller, or no response from an empty port.
constexpr u32 SI_ERROR_NO_RESPONSE = 0x00000008u;
constexpr u32 SI_GC_CONTROLLER = 0x09000000u;
constexpr u32 SI_GC_WAVEBIRD = 0x0A000000u;
constexpr u32 SI_GC_STEERING = 0x08200000u;

u32 SIProbe(s32 chan);
void SISetSamplingRate(u32 msec);
u32 SIGetSamplingRate();
