#pragma once
// How near the gearbox is to a good shift: the transmission reports it, the HUD and the force
// feedback show it. One definition for both.

enum ShiftPotential
{
    SHIFT_POTENTIAL_NONE = 0,
    SHIFT_POTENTIAL_DOWN = 1,
    SHIFT_POTENTIAL_UP = 2,
    SHIFT_POTENTIAL_GOOD = 3,
    SHIFT_POTENTIAL_PERFECT = 4,
    SHIFT_POTENTIAL_MISS = 5,
};
