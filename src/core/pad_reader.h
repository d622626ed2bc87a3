#pragma once
// Direct reading of the controllers for the boot-time display-mode dialogs and for the disc-error
// screen during early loading, before the input module and the front end read them. Keeps its own
// wheel-library instance (plat_lgwheels) and starts each wheel's automatic calibration about 2 s
// after the wheel is first seen. Every pass appends one record per port to a ring of 32; nothing
// reads the ring, so a full ring gives up its oldest record and the reader never stops.
// Main thread only.
#include "host/lg_wheels.h"
#include "host/pad.h"

constexpr int kJoystickRingSize = 32;

// One port's reading in the ring: the wheel's status record when a wheel was read, else the pad
// sample. Filled with 0xFF before each reading.
struct PadRingData
{
    u8 isWheel;
    u8 wheelStatus[LGWheels::kStatusSize];
    PADStatus pad;
    u8 reserved[36];
};
static_assert(sizeof(PadRingData) == 60, "a ring record is 60 bytes");

extern LGWheels *plat_lgwheels;
// The latest raw sample of each port, clamped; a wheel port carries the wheel's button word.
extern PADStatus HardwarePadStatus[PAD_MAX_CONTROLLERS];
// PADReset masks of the ports.
extern const u32 PADMASKS[PAD_MAX_CONTROLLERS];
extern bool JoystickInitialized;

extern PadRingData PadRingBuffer[kJoystickRingSize][PAD_MAX_CONTROLLERS];
extern int JoystickRingBufferTop;    // the record the next pass writes
extern int JoystickRingBufferBottom; // the oldest record kept

// Per port: seconds until the first calibration is due (it starts below 5), the real time of its
// last countdown, whether calibration is still to start and whether a wheel was there last pass.
extern float calibrationTimer[PAD_MAX_CONTROLLERS];
extern float calibrationLastUpdate[PAD_MAX_CONTROLLERS];
extern u8 notYetCalibrating[PAD_MAX_CONTROLLERS];
extern u8 wasWheelConnected[PAD_MAX_CONTROLLERS];

// Creates plat_lgwheels (once), forgets every wheel, takes one raw sample into HardwarePadStatus
// and marks the reader initialised.
void PlatformInitJoystick();
// One reading pass of all four ports; false only before PlatformInitJoystick.
bool ActualReadJoystickData();
// Stops the port's forces and starts the wheel's calibration, which ends centred on a spring.
void AutoCalibrateWheel(int port);

void ReadLGWheelDataForProgressiveMenu();
// The wheel's button word (PAD_BUTTON_ bits), or 0 without a wheel on the port.
u16 ReadLGWheelButtonsForProgressiveMenu(int port);
bool IsWheelActiveForProgressiveMenu(int port);
