#pragma once
// UIMain: the screen of "MainMenu.fng", the hub the front end returns to. Its options are an icon
// carousel (the icon scroller menu's "option_<n>" images, the selected one's name in
// "ICON_TITLE"): career, challenge series, quick race, My Cars, the profile manager when the
// memory card is on, and options. It shows the loaded profile's name and completion figures,
// starts the one automatic profile load after start-up, and leaves in the base's two steps: on
// "EXIT_COMPLETE" the chosen option's mode picks the next package. The carousel owns the options.
// Main thread only.
#include "ui/icon_scroller.h"

#include <cstdint>

struct FEObject;

constexpr uint32_t FE_MSG_PROFILE_CHANGED = 0x7E998E5E;
constexpr uint32_t FE_MSG_PAD_BUTTON_0 = 0xC519BFBF; // + k for pad button k

// The flags the main menu enters the card screens with (modal auto-load; modal switch to a new
// profile for the challenge series).
constexpr unsigned int kMemcardAutoLoad = 0xF1;
constexpr unsigned int kMemcardCreateForChallenge = 0x10063;

class MainCareer : public IconOption
{
  public:
    MainCareer() : IconOption(0x03704F3D, 0x5815A2B5, 0) {}
    void React(const char *package, uint32_t msg, FEObject *object, uint32_t param1, uint32_t param2) override;
};
class Challenge : public IconOption
{
  public:
    Challenge() : IconOption(0x9A962438, 0xCC8CB746, 0) { bReactImmediately = true; }
    void React(const char *package, uint32_t msg, FEObject *object, uint32_t param1, uint32_t param2) override;
};
class MainQuickRace : public IconOption
{
  public:
    MainQuickRace() : IconOption(0x4E6FBB02, 0x54020A7A, 0) {}
    void React(const char *package, uint32_t msg, FEObject *object, uint32_t param1, uint32_t param2) override;
};
class MainCustomize : public IconOption
{
  public:
    MainCustomize() : IconOption(0xB0C46023, 0x1AFD5BE6, 0) {}
    void React(const char *package, uint32_t msg, FEObject *object, uint32_t param1, uint32_t param2) override;
};
class MainProfileManager : public IconOption
{
  public:
    MainProfileManager() : IconOption(0x6B303856, 0xBCB18F38, 0) {}
    void React(const char *package, uint32_t msg, FEObject *object, uint32_t param1, uint32_t param2) override;
};
class MainOptions : public IconOption
{
  public:
    MainOptions() : IconOption(0x3058FE37, 0x19A8C0AF, 0) {}
    void React(const char *package, uint32_t msg, FEObject *object, uint32_t param1, uint32_t param2) override;
};

class UIMain : public IconScrollerMenu
{
  public:
    static constexpr uint32_t kHeaderString = 0xB71B576D;
    static constexpr uint32_t kHeaderLabel = 0xB24AAE58;
    static constexpr uint32_t kProfileNameString = 0xB514E2D8;

    explicit UIMain(ScreenConstructorData *sd);
    ~UIMain() override = default;

    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    void Setup() override;
    void UpdateProfileData();

    bool IsStatsShowing() const { return m_bStatsShowing; }
    // The "%" that follows a percentage in the current language.
    static const char *PercentSuffix();

  private:
    void SwitchToChosenMode();

    bool m_bStatsShowing = false;
};
