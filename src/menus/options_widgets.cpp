/*
 * Turns pad messages on an options row into edits of the profile and puts the result back on
 * screen. A message enters through Act, which lets Change or the slider write the setting, then
 * Draw reads the setting again and shows it. The profile is thus the state the rows share, reached
 * through four accessors that look it up anew on each call. Without the front-end database those
 * return null: edits are dropped and the rows fall back to a default label or leave their text
 * alone. Some settings also act outside the profile, on the sound, the memory card or the pad.
 */
#include "menus/options_widgets.h"

#include "audio/audio_settings.h"
#include "audio/jvx_sound.h"
#include "host/os_settings.h"
#include "input/input_device.h"
#include "input/io_module.h"
#include "menus/in_game_screens_entry.h"
#include "menus/ui_options.h"
#include "profile/fe_database_entry.h"
#include "profile/memcard_screens.h"
#include "profile/player_settings.h"
#include "ui/fe_joy_pad.h"
#include "ui/fe_object.h"
#include "ui/feng.h"
#include "ui/widget_menu.h"

#include <cmath>

namespace
{
OptionsSettings *ProfileOptions()
{
    // Settings come from user profile 0 even when the second player is being edited; that player's
    // record lies inside the same options block.
    return FEDatabase != nullptr ? FEDatabase->GetUserProfile(0)->GetOptions() : nullptr;
}

bool IsSideMessage(unsigned int message)
{
    return message == FE_MSG_PAD_LEFT || message == FE_MSG_PAD_RIGHT;
}

// A value 0..2 one step round the ring: left from 0 gives 2, right from 2 gives 0.
int Ring3(int value, bool right)
{
    if (right)
        return value >= 2 ? 0 : value + 1;
    return value <= 0 ? 2 : value - 1;
}

uint32_t OnOff(bool on)
{
    return on ? kOptionLabelOn : kOptionLabelOff;
}

void SetShownIn(const char *package, uint32_t hash, bool shown)
{
    // An object the package does not contain is skipped, so a screen may leave out part of the
    // artwork.
    FEObject *object = FEngFindObject(package, hash);
    if (object == nullptr)
        return;
    if (shown)
        FEngSetVisible(object);
    else
        FEngSetInvisible(object);
}
} // namespace

AudioSettings *OptionsAudio()
{
    OptionsSettings *o = ProfileOptions();
    return o ? &o->TheAudioSettings : nullptr;
}
VideoSettings *OptionsVideo()
{
    OptionsSettings *o = ProfileOptions();
    return o ? &o->TheVideoSettings : nullptr;
}
GameplaySettings *OptionsGameplay()
{
    OptionsSettings *o = ProfileOptions();
    return o ? &o->TheGameplaySettings : nullptr;
}
PlayerSettings *OptionsPlayer()
{
    OptionsSettings *o = ProfileOptions();
    // Only an index of exactly 1 picks the second record. Any other value falls to the first,
    // which keeps the subscript within 0 and 1.
    return o ? &o->ThePlayerSettings[GetPlayerToEditForOptions() == 1 ? 1 : 0] : nullptr;
}

// ---- the row kinds ----

void OptionToggle::Act(const char *package, unsigned int message)
{
    // Change has to run before Draw, which reads the value back from the profile. Messages other
    // than left and right change nothing but still redraw.
    if (IsSideMessage(message))
        Change(package, message == FE_MSG_PAD_RIGHT);
    bMovedLastUpdate = true;
    Draw();
}

void OptionToggle::Draw()
{
    if (pTitle != nullptr)
        FEngSetLanguageHash(pTitle, Title);
    // A label of 0 skips the call, so the text already in the data string stays as it was.
    const uint32_t label = ValueLabel();
    if (pData != nullptr && label != 0)
        FEngSetLanguageHash(pData, label);
}

uint32_t OptionBool::ValueLabel() const
{
    const bool *field = Field();
    return OnOff(field != nullptr && *field);
}

// Both directions flip the value, so neither parameter is needed.
void OptionBool::Change(const char *, bool)
{
    if (bool *field = Field())
        *field = !*field;
}

void OptionVolume::SetInitialValues()
{
    const float *field = Field();
    SetSliderValues(0.0f, 1.0f, kStep, field ? *field : 0.0f, kRange);
}

// The slider takes the message first, then its value goes through Stored into the profile, and
// Draw loads the bar from the profile again. The bar therefore shows what was kept, including any
// rounding done by Stored. This runs for every message, not just left and right.
void OptionVolume::Act(const char *, unsigned int message)
{
    UpdateSlider(message);
    if (float *field = Field())
    {
        *field = Stored(GetValue());
        // The setting is kept even when there is no sound object to apply it to.
        if (g_pJVXSound != nullptr)
            g_pJVXSound->UpdateVolumes(OptionsAudio(), *field);
    }
    bMovedLastUpdate = true;
    Draw();
}

void OptionVolume::Draw()
{
    if (pTitle != nullptr)
        FEngSetLanguageHash(pTitle, Title);
    if (const float *field = Field())
        SetValue(*field);
    DrawSlider();
}

// ---- audio ----

float *AOSFXMasterVol::Field() const
{
    AudioSettings *a = OptionsAudio();
    return a ? &a->SoundEffectsVol : nullptr;
}
float *AOCarVol::Field() const
{
    AudioSettings *a = OptionsAudio();
    return a ? &a->CarVol : nullptr;
}
float *AOSpeechVol::Field() const
{
    AudioSettings *a = OptionsAudio();
    return a ? &a->SpeechVol : nullptr;
}
float *AOFEMusicVol::Field() const
{
    AudioSettings *a = OptionsAudio();
    return a ? &a->FEMusicVol : nullptr;
}
float AOFEMusicVol::Stored(float value) const
{
    // Repeated float steps of 0.1 need not land exactly on zero. A remainder of 0.0004 or -0.0004
    // is stored as 0.0, while 0.1 is stored unchanged.
    return std::fabs(value) <= 0.001f ? 0.0f : value;
}
float *AOIGMusicVol::Field() const
{
    AudioSettings *a = OptionsAudio();
    return a ? &a->IGMusicVol : nullptr;
}

uint32_t AOInteractiveMusicMode::ValueLabel() const
{
    const AudioSettings *a = OptionsAudio();
    // The mode is a number, not a bool: any nonzero value reads as on.
    return OnOff(a != nullptr && a->InteractiveMusicMode != 0);
}
void AOInteractiveMusicMode::Change(const char *, bool)
{
    if (AudioSettings *a = OptionsAudio())
        a->InteractiveMusicMode = a->InteractiveMusicMode == 0 ? 1 : 0;
}

uint32_t AOMelvixMusicMode::ValueLabel() const
{
    const AudioSettings *a = OptionsAudio();
    return OnOff(a != nullptr && a->MelvixMode != 0);
}
void AOMelvixMusicMode::Change(const char *, bool)
{
    if (AudioSettings *a = OptionsAudio())
        a->MelvixMode = a->MelvixMode == 0 ? 1 : 0;
}

uint32_t AOAudioMode::ValueLabel() const
{
    static constexpr uint32_t kLabels[3] = {0xC50FA35F, 0x55DA8BF8, 0xF6FAFF24};
    const AudioSettings *a = OptionsAudio();
    const int mode = a ? static_cast<int>(a->AudioMode) : 0;
    // The range test guards the table against a stored mode outside 0 to 2, which yields 0 and
    // leaves the text untouched.
    return mode >= 0 && mode <= 2 ? kLabels[mode] : 0;
}
void AOAudioMode::Change(const char *, bool right)
{
    AudioSettings *a = OptionsAudio();
    if (a == nullptr)
        return;
    const int before = static_cast<int>(a->AudioMode);
    a->AudioMode = static_cast<eSndAudioMode>(Ring3(before, right));
    // The console keeps mono for 0 and stereo for the other two.
    if (static_cast<int>(a->AudioMode) != before)
        OSSetSoundMode(static_cast<u32>(a->AudioMode));
}

// ---- video ----

bool *VOWideScreen::Field() const
{
    VideoSettings *v = OptionsVideo();
    return v ? &v->WideScreen : nullptr;
}

// ---- gameplay ----

bool *GOAutoSave::Field() const
{
    GameplaySettings *g = OptionsGameplay();
    return g ? &g->AutoSaveOn : nullptr;
}
void GOAutoSave::Change(const char *package, bool right)
{
    // The flip comes first, so the test below sees the new value: the card flow starts on a change
    // from off to on, and turning it off only alters the profile.
    OptionBool::Change(package, right);
    const bool *field = Field();
    if (field != nullptr && *field)
        MemcardEnter(package, package, kMemcardEnableAutoSave, nullptr, nullptr, 0, 0);
}
bool *GOJumpCams::Field() const
{
    GameplaySettings *g = OptionsGameplay();
    return g ? &g->JumpCam : nullptr;
}
bool *GODamage::Field() const
{
    GameplaySettings *g = OptionsGameplay();
    return g ? &g->Damage : nullptr;
}
bool *GORearview::Field() const
{
    GameplaySettings *g = OptionsGameplay();
    return g ? &g->RearviewOn : nullptr;
}

uint32_t GOSpeedoUnits::ValueLabel() const
{
    const GameplaySettings *g = OptionsGameplay();
    return g != nullptr && g->SpeedoUnits != 0 ? 0xAF70E736 : 0xFBD74FC5;
}
void GOSpeedoUnits::Change(const char *, bool)
{
    if (GameplaySettings *g = OptionsGameplay())
        g->SpeedoUnits = g->SpeedoUnits == 0 ? 1 : 0;
}

uint32_t OptionMiniMap::ValueLabel() const
{
    static constexpr uint32_t kLabels[3] = {0xF75595F2, 0xF4B00E99, kOptionLabelOff};
    const uint8_t *field = Field();
    // The field is unsigned, so the upper bound alone protects the table. Mode 2 is the one
    // labelled off.
    return field != nullptr && *field <= 2 ? kLabels[*field] : 0;
}
void OptionMiniMap::Change(const char *, bool right)
{
    if (uint8_t *field = Field())
        *field = static_cast<uint8_t>(Ring3(*field, right));
}
uint8_t *GORacingMiniMap::Field() const
{
    GameplaySettings *g = OptionsGameplay();
    return g ? &g->RacingMiniMapMode : nullptr;
}
uint8_t *GOExploringMiniMap::Field() const
{
    GameplaySettings *g = OptionsGameplay();
    return g ? &g->ExploringMiniMapMode : nullptr;
}

// ---- player ----

uint32_t POTransmission::ValueLabel() const
{
    const PlayerSettings *p = OptionsPlayer();
    return p != nullptr && p->Transmission == TRANSMISSION_MANUAL ? 0x317D3005 : 0x8CD532A0;
}
void POTransmission::Change(const char *, bool)
{
    // Anything other than automatic becomes automatic, so one press always ends on one of the two
    // named values.
    if (PlayerSettings *p = OptionsPlayer())
        p->Transmission = p->Transmission == TRANSMISSION_AUTOMATIC ? TRANSMISSION_MANUAL : TRANSMISSION_AUTOMATIC;
}

uint32_t PODriveCam::ValueLabel() const
{
    static constexpr uint32_t kLabels[5] = {0xC3E9AE58, 0x414F19D7, 0x5AE3441F, 0x1EA4CEC2, 0x916039B4};
    const PlayerSettings *p = OptionsPlayer();
    return p != nullptr && p->CurCam >= 0 && p->CurCam < 5 ? kLabels[p->CurCam] : 0;
}
void PODriveCam::Change(const char *, bool right)
{
    // The wrap and the choice of the next camera are left to ScrollDriveCam; the row supplies just
    // the direction.
    if (PlayerSettings *p = OptionsPlayer())
        p->ScrollDriveCam(right ? 1 : -1);
}

bool *POGauges::Field() const
{
    PlayerSettings *p = OptionsPlayer();
    return p ? &p->GaugesOn : nullptr;
}
bool *POPosition::Field() const
{
    PlayerSettings *p = OptionsPlayer();
    return p ? &p->PositionOn : nullptr;
}
bool *POScore::Field() const
{
    PlayerSettings *p = OptionsPlayer();
    return p ? &p->ScoreOn : nullptr;
}
bool *POLeaderBoard::Field() const
{
    PlayerSettings *p = OptionsPlayer();
    return p ? &p->LeaderboardOn : nullptr;
}

uint32_t POSplitTime::ValueLabel() const
{
    // Indexed by the stored type, so the two values Change writes, 0 and 4, read as plain on and
    // off.
    static constexpr uint32_t kLabels[5] = {kOptionLabelOn, 0xC44D3943, 0x17FAFC32, 0x1EA459F8, kOptionLabelOff};
    const PlayerSettings *p = OptionsPlayer();
    return p != nullptr && p->SplitTimeType <= 4 ? kLabels[p->SplitTimeType] : 0;
}
void POSplitTime::Change(const char *, bool)
{
    static constexpr unsigned char kRaceLeader = 0, kOff = 4;
    if (PlayerSettings *p = OptionsPlayer())
        p->SplitTimeType = p->SplitTimeType == kRaceLeader ? kOff : kRaceLeader;
}

// ---- controller ----

void COConfig::Change(const char *, bool right)
{
    PlayerSettings *p = OptionsPlayer();
    if (p == nullptr)
        return;
    // With a wheel, either direction resets the layout instead of stepping it.
    if (UIOptionsController::isWheelConfig)
    {
        p->Config = 0;
        p->DriveWithAnalog = true;
        return;
    }
    p->Config += right ? 1 : -1;
    if (p->Config < 0 || p->Config > 4)
    {
        // Leaving either end of 0 to 4 enters the other set at its opposite end. Right from analog
        // 4 gives digital 0, shown as 5 then 6; left from analog 0 gives digital 4, shown as 1
        // then 10.
        p->Config = p->Config < 0 ? 4 : 0;
        p->DriveWithAnalog = !p->DriveWithAnalog;
    }
}

void COConfig::Act(const char *package, unsigned int message)
{
    // The base applies the change before the refresh is queued, so the screen redraws from the new
    // layout.
    OptionToggle::Act(package, message);
    if (cFEng *feng = cFEng::Get())
        feng->QueueGameMessage(FE_MSG_WIDGETS_REFRESH, package, 0xFF);
}

void COConfig::Draw()
{
    if (pTitle != nullptr)
        FEngSetLanguageHash(pTitle, Title);
    const PlayerSettings *p = OptionsPlayer();
    // The number shown counts from 1, with digital layouts after the five analog ones: Config 2
    // gives 3 in analog and 2 + 1 + 5 = 8 in digital.
    if (pData != nullptr && p != nullptr)
        FEPrintf(pData, "%d", p->Config + 1 + (p->DriveWithAnalog ? 0 : 5));
}

uint32_t COVibration::ValueLabel() const
{
    const PlayerSettings *p = OptionsPlayer();
    return OnOff(p != nullptr && p->Rumble);
}

void COVibration::ShowPairs(const char *package, bool on)
{
    // The pair and arrow of the current state are hidden, the other pair and arrow shown.
    const uint32_t *hide = on ? kOnPair : kOffPair;
    // What stays visible points to the change still possible: with rumble on, the off pair and the
    // left arrow.
    const uint32_t *show = on ? kOffPair : kOnPair;
    for (int i = 0; i < 2; ++i)
    {
        SetShownIn(package, hide[i], false);
        SetShownIn(package, show[i], true);
    }
    SetShown(on ? pRightImage : pLeftImage, false);
    SetShown(on ? pLeftImage : pRightImage, true);
}

// Handles the sides itself rather than through OptionToggle::Act, which is why Change is empty for
// this row.
void COVibration::Act(const char *package, unsigned int message)
{
    mPackage = package;
    PlayerSettings *p = OptionsPlayer();
    if (p != nullptr && IsSideMessage(message))
    {
        const bool on = message == FE_MSG_PAD_RIGHT;
        // Right while rumble is already on leaves at once, with no second test buzz, no moved mark
        // and no redraw. Left while it is off has no such exit and simply sets the same state
        // again.
        if (on && p->Rumble)
            return;
        p->Rumble = on;
        ShowPairs(package, on);
        // The test goes to the device on the edited player's joystick port. If none is found, the
        // setting still stays on.
        if (on && FEDatabase != nullptr)
            if (InputDevice *device =
                    IOModule::GetIOModule()->GetDevice(FEDatabase->GetPlayersJoystickPort(GetPlayerToEditForOptions())))
                device->StartVibration();
    }
    bMovedLastUpdate = true;
    Draw();
}

void COVibration::SetFocus(const char *package)
{
    // UnsetFocus gets no package, so the pointer is kept for it. The string itself is not copied
    // and must outlive the focus.
    mPackage = package;
    const PlayerSettings *p = OptionsPlayer();
    const bool on = p != nullptr && p->Rumble;
    const uint32_t *hide = on ? kOnPair : kOffPair;
    // Only hides, never shows: it counts on both pairs and both arrows being visible beforehand,
    // the state UnsetFocus restores.
    for (int i = 0; i < 2; ++i)
        SetShownIn(package, hide[i], false);
    SetShown(on ? pRightImage : pLeftImage, false);
    OptionToggle::SetFocus(package);
}

void COVibration::UnsetFocus()
{
    // Null until the row has had focus or a message, in which case there is no package to restore
    // the pairs in.
    if (mPackage != nullptr)
        for (int i = 0; i < 2; ++i)
        {
            SetShownIn(mPackage, kOnPair[i], true);
            SetShownIn(mPackage, kOffPair[i], true);
        }
    SetShown(pLeftImage, true);
    SetShown(pRightImage, true);
    OptionToggle::UnsetFocus();
}
