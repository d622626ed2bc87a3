#include "core/pad_reader.h"

#include "main/timer.h"

#include <cstring>

LGWheels *plat_lgwheels = nullptr;
PADStatus HardwarePadStatus[PAD_MAX_CONTROLLERS];
const u32 PADMASKS[PAD_MAX_CONTROLLERS] = {PAD_CHAN0_BIT, PAD_CHAN1_BIT, PAD_CHAN2_BIT, PAD_CHAN3_BIT};
bool JoystickInitialized = false;

PadRingData PadRingBuffer[kJoystickRingSize][PAD_MAX_CONTROLLERS];
int JoystickRingBufferTop = 0;
int JoystickRingBufferBottom = 0;

float calibrationTimer[PAD_MAX_CONTROLLERS];
float calibrationLastUpdate[PAD_MAX_CONTROLLERS];
u8 notYetCalibrating[PAD_MAX_CONTROLLERS];
u8 wasWheelConnected[PAD_MAX_CONTROLLERS];

namespace
{
// A wheel is calibrated once this countdown, started when it is first seen, falls below the start.
constexpr float kCalibrationCountdown = 7.0f;
constexpr float kCalibrationStart = 5.0f;

bool ValidPort(int port)
{
    return port >= 0 && port < PAD_MAX_CONTROLLERS;
}

u16 WheelButtons(int port)
{
    const u8 *status = plat_lgwheels->GetStatus(port);
    return static_cast<u16>(status[0] << 8 | status[1]);
}

void ReadPads()
{
    PADRead(HardwarePadStatus);
    PADClamp(HardwarePadStatus);
}

// The first sighting starts the countdown; the wheel is calibrated once, when it has run 2 s.
void ServiceCalibration(int port, float now)
{
    if (!wasWheelConnected[port])
    {
        wasWheelConnected[port] = 1;
        calibrationTimer[port] = kCalibrationCountdown;
        calibrationLastUpdate[port] = now;
    }
    if (calibrationTimer[port] < kCalibrationStart && notYetCalibrating[port])
    {
        AutoCalibrateWheel(port);
        notYetCalibrating[port] = 0;
    }
    if (calibrationTimer[port] > 0.0f)
    {
        calibrationTimer[port] -= now - calibrationLastUpdate[port];
        calibrationLastUpdate[port] = now;
    }
}

void ReadPort(int port, float now, PadRingData *record)
{
    std::memset(record, 0xFF, sizeof(*record));
    PADStatus &status = HardwarePadStatus[port];
    // A wheel is no standard pad: its port always reports a pad error.
    if (status.err == PAD_ERR_NONE)
    {
        record->isWheel = 0;
        record->pad = status;
        return;
    }
    if (plat_lgwheels->IsConnected(port))
    {
        ServiceCalibration(port, now);
        // The reset and menu checks read the wheel's buttons in the pad's place.
        status.button = WheelButtons(port);
        record->isWheel = 1;
        std::memcpy(record->wheelStatus, plat_lgwheels->GetStatus(port), LGWheels::kStatusSize);
        return;
    }
    // Forgetting the wheel lets it be calibrated again when it comes back.
    wasWheelConnected[port] = 0;
    notYetCalibrating[port] = 1;
    PADReset(PADMASKS[port]);
    status.button = 0;
}
} // namespace

void PlatformInitJoystick()
{
    if (!plat_lgwheels)
        plat_lgwheels = new LGWheels;
    for (int port = 0; port < PAD_MAX_CONTROLLERS; ++port)
    {
        notYetCalibrating[port] = 1;
        wasWheelConnected[port] = 0;
    }
    ReadPads();
    JoystickInitialized = true;
}

bool ActualReadJoystickData()
{
    if (!JoystickInitialized)
        return false;
    // Nothing reads the ring: a full one drops its oldest record, so reading never stops.
    int next = (JoystickRingBufferTop + 1) % kJoystickRingSize;
    if (next == JoystickRingBufferBottom)
        JoystickRingBufferBottom = (JoystickRingBufferBottom + 1) % kJoystickRingSize;

    ReadPads();
    plat_lgwheels->ReadAll();
    float now = RealTimer.GetSeconds();
    for (int port = 0; port < PAD_MAX_CONTROLLERS; ++port)
        ReadPort(port, now, &PadRingBuffer[JoystickRingBufferTop][port]);
    JoystickRingBufferTop = next;
    return true;
}

void AutoCalibrateWheel(int port)
{
    if (!plat_lgwheels)
        return;
    plat_lgwheels->StopConstantForce(port);
    plat_lgwheels->StopSurfaceEffect(port);
    plat_lgwheels->StopDamperForce(port);
    plat_lgwheels->StopCarAirborne(port);
    plat_lgwheels->StopSlipperyRoadEffect(port);
    plat_lgwheels->StopSpringForce(port);
    plat_lgwheels->PlayAutoCalibAndSpringForce(port);
}

void ReadLGWheelDataForProgressiveMenu()
{
    if (JoystickInitialized)
        plat_lgwheels->ReadAll();
}

u16 ReadLGWheelButtonsForProgressiveMenu(int port)
{
    if (!IsWheelActiveForProgressiveMenu(port))
        return 0;
    return WheelButtons(port);
}

bool IsWheelActiveForProgressiveMenu(int port)
{
    return JoystickInitialized && ValidPort(port) && plat_lgwheels->IsConnected(port);
}
