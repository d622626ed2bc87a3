#pragma once
// The rows of the options pages and of the controller screen: one class per setting, each editing
// its field of the first profile in place (the audio, video and gameplay settings, or the player
// settings of the edited player, UIOptionsScreen::PlayerToEdit), changing it on pad left and pad
// right, and doing at once what the new value needs (the volumes heard, the console's sound mode,
// the enable-auto-save card flow, the vibration test). Every message a row gets marks it moved and
// redraws it. The rows own nothing; the widget menu owns the rows. Main thread only.
#include "ui/fe_widget.h"

#include <cstdint>

struct AudioSettings;
struct GameplaySettings;
struct PlayerSettings;
struct VideoSettings;

constexpr uint32_t kOptionLabelOn = 0x417B2604;
constexpr uint32_t kOptionLabelOff = 0x70DFE5C2;
// The card flow that turns auto-save on (modal, enable-auto-save operation).
constexpr uint32_t kMemcardEnableAutoSave = 0xA1;

// The profile records the rows edit; null without the front-end database.
AudioSettings *OptionsAudio();
VideoSettings *OptionsVideo();
GameplaySettings *OptionsGameplay();
// The edited player's settings.
PlayerSettings *OptionsPlayer();

// A row with a title label and a value drawn from the profile.
class OptionToggle : public FEToggleWidget
{
  public:
    explicit OptionToggle(uint32_t title) : FEToggleWidget(true), Title(title) {}
    // The change on pad left / pad right, then moved and redrawn.
    void Act(const char *package, unsigned int message) override;
    void Draw() override;
    // The value's label (0 shows nothing).
    virtual uint32_t ValueLabel() const = 0;
    virtual void Change(const char *package, bool right) = 0;

    uint32_t Title;
};

// An on/off row over one bool of the profile; bool &Field() names it.
class OptionBool : public OptionToggle
{
  public:
    using OptionToggle::OptionToggle;
    uint32_t ValueLabel() const override;
    void Change(const char *package, bool right) override;
    // Null without the profile.
    virtual bool *Field() const = 0;
};

// A volume: a bar from 0.0 to 1.0 in steps of 0.1 over one float of the audio settings.
class OptionVolume : public FESliderWidget
{
  public:
    static constexpr float kStep = 0.1f;
    static constexpr float kRange = 160.0f;

    explicit OptionVolume(uint32_t title) : FESliderWidget(true), Title(title) {}
    void SetInitialValues() override;
    void Act(const char *package, unsigned int message) override;
    void Draw() override;
    // Null without the profile.
    virtual float *Field() const = 0;
    // The bar's value as it is kept.
    virtual float Stored(float value) const { return value; }

    uint32_t Title;
};

// ---- audio ----
class AOSFXMasterVol : public OptionVolume
{
  public:
    AOSFXMasterVol() : OptionVolume(0xFD487543) {}
    float *Field() const override;
};
class AOCarVol : public OptionVolume
{
  public:
    AOCarVol() : OptionVolume(0x218E4B08) {}
    float *Field() const override;
};
class AOSpeechVol : public OptionVolume
{
  public:
    AOSpeechVol() : OptionVolume(0x9E5FB82A) {}
    float *Field() const override;
};
class AOFEMusicVol : public OptionVolume
{
  public:
    AOFEMusicVol() : OptionVolume(0x418E681D) {}
    float *Field() const override;
    // Within 0.001 of zero is exactly zero: the front-end music is then off, not barely heard.
    float Stored(float value) const override;
};
class AOIGMusicVol : public OptionVolume
{
  public:
    AOIGMusicVol() : OptionVolume(0xDF21EAC2) {}
    float *Field() const override;
};
// 0 becomes 1, anything else 0.
class AOInteractiveMusicMode : public OptionToggle
{
  public:
    AOInteractiveMusicMode() : OptionToggle(0xA3DBB390) {}
    uint32_t ValueLabel() const override;
    void Change(const char *package, bool right) override;
};
class AOMelvixMusicMode : public OptionToggle
{
  public:
    AOMelvixMusicMode() : OptionToggle(0xDCFB6B36) {}
    uint32_t ValueLabel() const override;
    void Change(const char *package, bool right) override;
};
// Mono, stereo, surround in a ring; the console's stored sound mode follows.
class AOAudioMode : public OptionToggle
{
  public:
    AOAudioMode() : OptionToggle(0x2881AB87) {}
    uint32_t ValueLabel() const override;
    void Change(const char *package, bool right) override;
};

// ---- video ----
class VOWideScreen : public OptionBool
{
  public:
    VOWideScreen() : OptionBool(0xD3588630) {}
    bool *Field() const override;
};

// ---- gameplay ----
// Turning it on enters the card flow that enables auto-save.
class GOAutoSave : public OptionBool
{
  public:
    GOAutoSave() : OptionBool(0xD1056C88) {}
    bool *Field() const override;
    void Change(const char *package, bool right) override;
};
class GOJumpCams : public OptionBool
{
  public:
    GOJumpCams() : OptionBool(0xF26A5CBF) {}
    bool *Field() const override;
};
class GODamage : public OptionBool
{
  public:
    GODamage() : OptionBool(0x1582ADFF) {}
    bool *Field() const override;
};
class GORearview : public OptionBool
{
  public:
    GORearview() : OptionBool(0x85A6CE05) {}
    bool *Field() const override;
};
class GOSpeedoUnits : public OptionToggle
{
  public:
    GOSpeedoUnits() : OptionToggle(0x01E19173) {}
    uint32_t ValueLabel() const override;
    void Change(const char *package, bool right) override;
};
// A mini-map mode 0 to 2 in a ring.
class OptionMiniMap : public OptionToggle
{
  public:
    using OptionToggle::OptionToggle;
    uint32_t ValueLabel() const override;
    void Change(const char *package, bool right) override;
    virtual uint8_t *Field() const = 0;
};
class GORacingMiniMap : public OptionMiniMap
{
  public:
    GORacingMiniMap() : OptionMiniMap(0x9FA5EC9E) {}
    uint8_t *Field() const override;
};
class GOExploringMiniMap : public OptionMiniMap
{
  public:
    GOExploringMiniMap() : OptionMiniMap(0xC6269082) {}
    uint8_t *Field() const override;
};

// ---- player ----
class POTransmission : public OptionToggle
{
  public:
    POTransmission() : OptionToggle(0xD31407E7) {}
    uint32_t ValueLabel() const override;
    void Change(const char *package, bool right) override;
};
// The driving cameras in a ring, past the ones the car does not offer.
class PODriveCam : public OptionToggle
{
  public:
    PODriveCam() : OptionToggle(0xF6CCDC5F) {}
    uint32_t ValueLabel() const override;
    void Change(const char *package, bool right) override;
};
class POGauges : public OptionBool
{
  public:
    POGauges() : OptionBool(0xAC148579) {}
    bool *Field() const override;
};
class POPosition : public OptionBool
{
  public:
    POPosition() : OptionBool(0x82CD8F92) {}
    bool *Field() const override;
};
class POScore : public OptionBool
{
  public:
    POScore() : OptionBool(0xC03F9F19) {}
    bool *Field() const override;
};
// Race leader (0) and off (4); a loaded 1 to 3 shows its label and becomes race leader next.
class POSplitTime : public OptionToggle
{
  public:
    POSplitTime() : OptionToggle(0x084BC378) {}
    uint32_t ValueLabel() const override;
    void Change(const char *package, bool right) override;
};
class POLeaderBoard : public OptionBool
{
  public:
    POLeaderBoard() : OptionBool(0xC93FBFB5) {}
    bool *Field() const override;
};

// ---- controller ----
// Config 0 to 4 with DriveWithAnalog as one ring of ten layouts (1-5 analog, 6-10 digital); a
// wheel forces the first analog layout. Every message asks the screen to redraw its rows and
// picture.
class COConfig : public OptionToggle
{
  public:
    COConfig() : OptionToggle(0xBA7306AA) {}
    void Act(const char *package, unsigned int message) override;
    void Draw() override;
    uint32_t ValueLabel() const override { return 0; }
    void Change(const char *package, bool right) override;
};
// Rumble; turning it on buzzes the edited player's controller as a test.
class COVibration : public OptionToggle
{
  public:
    static constexpr uint32_t kOffPair[2] = {0xBFF41BD9, 0x7BCD6703};
    static constexpr uint32_t kOnPair[2] = {0xBEE65E8C, 0x7C51B6D6};

    COVibration() : OptionToggle(0xDDDC5E1B) {}
    void Act(const char *package, unsigned int message) override;
    uint32_t ValueLabel() const override;
    void Change(const char *, bool) override {}
    void SetFocus(const char *package) override;
    void UnsetFocus() override;

  private:
    void ShowPairs(const char *package, bool on);
    const char *mPackage = nullptr;
};
