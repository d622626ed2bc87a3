#include "profile/player_settings.h"

#include "attrib/attrib_classes.h"
#include "attrib/attrib_key.h"
#include "gameplay/iplayer.h"
#include "render/render_target.h"
#include "sim/isimable.h"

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
    else
        return;
    // Past the cameras the car does not offer; with none selectable one full turn ends it.
    for (int step = 1; step < kNumDriveCams && !IsPlayerCameraSelectable(GetPOVTypeFromPlayerCamera(CurCam)); ++step)
        CurCam = (CurCam + kNumDriveCams + direction) % kNumDriveCams;
}

void PlayerSettings::DefaultFromOptionsScreen()
{
    const bool rumble = Rumble;
    const bool analog = DriveWithAnalog;
    const int config = Config;
    Default();
    Rumble = rumble;
    DriveWithAnalog = analog;
    Config = config;
}

bool PlayerSettings::operator==(const PlayerSettings &o) const
{
    return GaugesOn == o.GaugesOn && PositionOn == o.PositionOn && LapInfoOn == o.LapInfoOn && ScoreOn == o.ScoreOn &&
           LeaderboardOn == o.LeaderboardOn && TransmissionPromptOn == o.TransmissionPromptOn &&
           SplitTimeType == o.SplitTimeType && Rumble == o.Rumble && Handling == o.Handling &&
           DriveWithAnalog == o.DriveWithAnalog && Config == o.Config && CurCam == o.CurCam &&
           Transmission == o.Transmission;
}

int GetPlayerCameraFromPOVType(int pov)
{
    return GetPOVTypeFromPlayerCamera(pov);
}

bool IsPlayerCameraSelectable(int pov)
{
    const uint32_t defaultKey = Attrib::StringToKey("default");
    uint32_t modelKey = defaultKey;
    if (IPlayer *player = IPlayer::First(PLAYER_LOCAL))
        if (ISimable *car = player->GetSimable())
        {
            const char *model = Attrib::Gen::pvehicle(car->GetAttributes()).MODEL().GetString();
            if (model != nullptr && model[0] != '\0')
                modelKey = Attrib::StringToKey(model);
        }
    const Attrib::Gen::ecar car(Attrib::FindCollectionWithDefault(Attrib::Gen::ecar::ClassKey(), modelKey));
    // Without any camera records (not even "default") nothing restricts the choice.
    if (!car.IsValid())
        return true;
    const Attrib::RefSpec *views[kNumDriveCams] = {&car.CameraInfo_Bumper(), &car.CameraInfo_Hood(),
                                                   &car.CameraInfo_Close(),  &car.CameraInfo_Far(),
                                                   &car.CameraInfo_SuperFar(), &car.CameraInfo_Drift(),
                                                   &car.CameraInfo_Pursuit()};
    const Attrib::Gen::camerainfo info = pov >= 0 && pov < kNumDriveCams ? Attrib::Gen::camerainfo(*views[pov])
                                                                         : Attrib::Gen::camerainfo(defaultKey);
    const unsigned int element = eGetCurrentViewMode() == EVIEWMODE_TWOH ? 1 : 0;
    return info.SELECTABLE(element);
}

int GetPOVTypeFromPlayerCamera(int camera)
{
    constexpr int kCloseCamera = 2;
    return camera >= 0 && camera < kNumDriveCams ? camera : kCloseCamera;
}
