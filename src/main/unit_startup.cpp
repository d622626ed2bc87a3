/*
 * Defines name hashes as constants, plus two empty functions. C++ does not order static
 * initialisation between source files, so initialisers elsewhere must not rely on these values.
 */
#include "main/unit_startup.h"

#include "base/string_hash.h"

const unsigned int WAM_START_TRIGGER = bStringHash("WAM_START_TRIGGER");
const unsigned int WAM_STOP_TRIGGER = bStringHash("WAM_STOP_TRIGGER");
const unsigned int WAM_FIRST_FRAME = bStringHash("WAM_FIRST_FRAME");
const unsigned int WAM_LAST_FRAME = bStringHash("WAM_LAST_FRAME");
const unsigned int WAM_SOUND_TRIGGER_START = bStringHash("WAM_SOUND_TRIGGER_START");
const unsigned int WAM_SOUND_TRIGGER_STOP = bStringHash("WAM_SOUND_TRIGGER_STOP");
const unsigned int WAM_NIS_GENERIC_CONTROL_MSG = bStringHash("WAM_NIS_GENERIC_CONTROL_MSG");
const unsigned int WAM_FWD_REV_TRACK_CONTROL_MSG = bStringHash("WAM_FWD_REV_TRACK_CONTROL_MSG");

// Hashed with stringhash32, unlike the names above; compare only with values from the same
// function.
const unsigned int kCurrentWeapon = stringhash32("WEAPON");
const unsigned int kCurrentGadget = stringhash32("GADGET");

void FirstBreakpoint() {}

void MainLoopBreakpoint() {}
