#pragma once
// A player's settings as the profile keeps them.
// TODO: the profile work completes this (the camera selectability that ScrollDriveCam skips by,
// gauges and the rest of the saved options); until then every driving camera is selectable.

// A fixed type: an unknown attribute set is asked for and answered, not undefined.
enum eControllerAttribs : int
{
    CA_HUD = 0,
    CA_DRIVING = 1,
};

enum eTransmissionType
{
    TRANSMISSION_AUTOMATIC = 0,
    TRANSMISSION_MANUAL = 1,
};

// The point of view (POVTypes) of a player camera setting (ePlayerSettingsCameras): the seven map
// one to one; any other value gives the close chase camera.
int GetPOVTypeFromPlayerCamera(int camera);

struct PlayerSettings
{
    // The collection key of the player's HUD or driving actions: Config picks the row (0 to 4),
    // DriveWithAnalog the member; wheel forces the first row with analog steering. 0 for other
    // attributes.
    unsigned int GetControllerAttribs(eControllerAttribs attribs, bool wheel) const;
    // Steps CurCam forward (+1) or backward (-1) round the seven driving cameras; any other
    // direction leaves it.
    void ScrollDriveCam(int direction);

    bool Rumble = true; // force feedback and pad vibration on
    // Driving aid: 0 gives the racer's yaw control 2.5 more (PlayerSettings::Default sets 1).
    unsigned char Handling = 1;
    bool DriveWithAnalog = true;
    int Config = 0;                                      // eControllerConfig, 0 to 4
    int CurCam = 2;                                      // ePlayerSettingsCameras, 0 to 6; the close chase camera
    unsigned char Transmission = TRANSMISSION_AUTOMATIC; // eTransmissionType
};
