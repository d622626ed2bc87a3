#pragma once
// A player's settings as the profile keeps them: the HUD items, pad and steering choices, the
// driving camera.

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

enum ePlayerSettingsCameras : int
{
    PSC_BUMPER = 0,
    PSC_HOOD = 1,
    PSC_CLOSE = 2,
    PSC_FAR = 3,
    PSC_SUPER_FAR = 4,
    PSC_DRIFT = 5,
    PSC_PURSUIT = 6,
    PSC_DEFAULT = PSC_CLOSE,
};

// The point of view (POVTypes) of a player camera setting (ePlayerSettingsCameras): the seven map
// one to one; any other value gives the close chase camera.
int GetPOVTypeFromPlayerCamera(int camera);
int GetPlayerCameraFromPOVType(int pov);
// Whether the first local player's car offers the point of view in the current view mode (its
// "ecar" record's camera-info collection of that view, or camera-info "default"); every view
// when no "ecar" record exists at all.
bool IsPlayerCameraSelectable(int pov);

struct PlayerSettings
{
    // The collection key of the player's HUD or driving actions: Config picks the row (0 to 4),
    // DriveWithAnalog the member; wheel forces the first row with analog steering. 0 for other
    // attributes.
    unsigned int GetControllerAttribs(eControllerAttribs attribs, bool wheel) const;
    // Steps CurCam forward (+1) or backward (-1) round the seven driving cameras, past the ones
    // the car does not offer; any other direction leaves it.
    void ScrollDriveCam(int direction);
    void Default() { *this = PlayerSettings(); }
    // The defaults, keeping the pad choices (rumble, analog steering, configuration).
    void DefaultFromOptionsScreen();
    bool operator==(const PlayerSettings &other) const;
    bool operator!=(const PlayerSettings &other) const { return !(*this == other); }

    bool GaugesOn = true;
    bool PositionOn = true;
    bool LapInfoOn = true;
    bool ScoreOn = true;
    bool LeaderboardOn = true;
    bool TransmissionPromptOn = true;
    unsigned char SplitTimeType = 0;
    bool Rumble = true; // force feedback and pad vibration on
    // Driving aid: 0 gives the racer's yaw control 2.5 more (PlayerSettings::Default sets 1).
    unsigned char Handling = 1;
    bool DriveWithAnalog = true;
    int Config = 0;                                      // eControllerConfig, 0 to 4
    int CurCam = 2;                                      // ePlayerSettingsCameras, 0 to 6; the close chase camera
    unsigned char Transmission = TRANSMISSION_AUTOMATIC; // eTransmissionType
};
