#pragma once
// The light bits of a vehicle: one bit per lamp, as the damage behaviour records broken lamps and
// the vehicle its glares. The groups are the lamps that work together.

namespace VehicleFX
{
enum ID : unsigned int
{
    LIGHT_LHEAD = 1,
    LIGHT_RHEAD = 2,
    LIGHT_CHEAD = 4,
    LIGHT_LBRAKE = 8,
    LIGHT_RBRAKE = 16,
    LIGHT_CBRAKE = 32,
    LIGHT_LREVERSE = 64,
    LIGHT_RREVERSE = 128,
    LIGHT_LRSIGNAL = 256,
    LIGHT_RRSIGNAL = 512,
    LIGHT_LFSIGNAL = 1024,
    LIGHT_RFSIGNAL = 2048,
    LIGHT_COPRED = 4096,
    LIGHT_COPBLUE = 8192,
    LIGHT_COPWHITE = 16384,

    LIGHT_HEADLIGHTS = LIGHT_LHEAD | LIGHT_RHEAD | LIGHT_CHEAD,
    LIGHT_BRAKELIGHTS = LIGHT_LBRAKE | LIGHT_RBRAKE | LIGHT_CBRAKE,
    LIGHT_REVERSE = LIGHT_LREVERSE | LIGHT_RREVERSE,
    LIGHT_LSIGNAL = LIGHT_LRSIGNAL | LIGHT_LFSIGNAL,
    LIGHT_RSIGNAL = LIGHT_RRSIGNAL | LIGHT_RFSIGNAL,
    LIGHT_COPS = LIGHT_COPRED | LIGHT_COPBLUE | LIGHT_COPWHITE,
};

static_assert(LIGHT_COPS == 28672 && LIGHT_HEADLIGHTS == 7 && LIGHT_BRAKELIGHTS == 56 && LIGHT_REVERSE == 192 &&
              LIGHT_LSIGNAL == 1280 && LIGHT_RSIGNAL == 2560);
} // namespace VehicleFX
