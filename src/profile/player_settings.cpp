#include "profile/player_settings.h"

namespace
{
constexpr int kNumConfigs = 5;
constexpr int kNumDriveCams = 7;

// Driving collection keys by configuration: analog off, analog on.
constexpr unsigned int kDrivingKeys[kNumConfigs][2] = {
    {0x73928352u, 0xAD37E45Au}, // "drive", "drive_analog"
    {0x35229E26u, 0x58341EC2u}, // "drive2", "drive2_analog"
    {0xEAA1761Du, 0x58CB8BB8u}, // "drive3", "drive3_analog"
    {0xE7901ECCu, 0xCFA829CCu}, // "drive4", "drive4_analog"
    {0x80D3785Au, 0x2BC75215u}, // "drive5", "drive5_analog"
};
// The HUD's keys, the same for every configuration; kept crossed as the game has them ("hud_analog"
// with analog off).
constexpr unsigned int kHudKeys[2] = {0xCAAE372Fu, 0x26190AC6u};
} // namespace

unsigned int PlayerSettings::GetControllerAttribs(eControllerAttribs attribs, bool wheel) const
{
    int config = wheel ? 0 : Config;
    const int analog = wheel || DriveWithAnalog ? 1 : 0;
    // A corrupt saved configuration reads as the first one rather than past the table.
    if (config < 0 || config >= kNumConfigs)
        config = 0;
    switch (attribs)
    {
        case CA_HUD:
            return kHudKeys[analog];
        case CA_DRIVING:
            return kDrivingKeys[config][analog];
    }
    return 0;
}

void PlayerSettings::ScrollDriveCam(int direction)
{
    if (direction == 1)
        CurCam = (CurCam + 1) % kNumDriveCams;
    else if (direction == -1)
        CurCam = (CurCam + kNumDriveCams - 1) % kNumDriveCams;
    // TODO: the profile work repeats the step while the camera is not selectable for the car.
}

int GetPOVTypeFromPlayerCamera(int camera)
{
    constexpr int kCloseCamera = 2;
    return camera >= 0 && camera < kNumDriveCams ? camera : kCloseCamera;
}
