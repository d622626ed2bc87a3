#pragma once
// UIMain: the screen of "MainMenu.fng", the hub the front end returns to. It builds the options
// the build and the memory card allow (career, challenge series, quick race, My Cars, profile
// manager, options), shows the loaded profile's name and completion figures, starts the one
// automatic profile load after start-up and leaves in two steps: "LEAVE_SCREEN" to its package,
// then on "EXIT_COMPLETE" the chosen option's react and the switch to the next package. The
// options sit on the package's buttons "OPTION_1".. with their names in "OPTION_NAME_<n>" and
// icons in "OPTION_ICON_<n>"; the engine's button navigation moves the highlight.
// TODO: the icon scroller menu takes the options over (its IconOption rows, the glide and the
// leave sequence it owns); until then this screen keeps its options on the package's buttons
// and runs the leave sequence itself. Owns its options. Main thread only.
#include "ui/menu_screen.h"

#include <cstdint>

struct FEObject;

// The messages the menus share (activate is FE_MSG_BUTTON_PRESSED, ui/fe_joy_pad.h).
constexpr uint32_t FE_MSG_LEAVE_SCREEN = 0x587C018B;
constexpr uint32_t FE_MSG_GARAGE_CAMERA_CUE = 0x1265ECE9;
constexpr uint32_t FE_MSG_PROFILE_CHANGED = 0x7E998E5E;
constexpr uint32_t FE_MSG_PAD_BUTTON_0 = 0xC519BFBF; // + k for pad button k

// The flags the main menu enters the card screens with (modal auto-load; modal switch to a new
// profile for the challenge series).
constexpr unsigned int kMemcardAutoLoad = 0xF1;
constexpr unsigned int kMemcardCreateForChallenge = 0x10063;


class UIMain;

// One option of the main menu: icon texture, name label, and what choosing it does.
class MainMenuOption
{
  public:
    MainMenuOption(uint32_t icon, uint32_t name, bool reactImmediately = false)
        : Icon(icon), NameLabel(name), ReactImmediately(reactImmediately)
    {
    }
    virtual ~MainMenuOption() = default;
    virtual void React(UIMain *menu, uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) = 0;

    uint32_t Icon;
    uint32_t NameLabel;
    bool ReactImmediately;
};

class MainCareer : public MainMenuOption
{
  public:
    MainCareer() : MainMenuOption(0x03704F3D, 0x5815A2B5) {}
    void React(UIMain *, uint32_t msg, FEObject *, uint32_t, uintptr_t) override;
};
class Challenge : public MainMenuOption
{
  public:
    Challenge() : MainMenuOption(0x9A962438, 0xCC8CB746, true) {}
    void React(UIMain *menu, uint32_t msg, FEObject *object, uint32_t, uintptr_t) override;
};
class MainQuickRace : public MainMenuOption
{
  public:
    MainQuickRace() : MainMenuOption(0x4E6FBB02, 0x54020A7A) {}
    void React(UIMain *, uint32_t msg, FEObject *, uint32_t, uintptr_t) override;
};
class MainCustomize : public MainMenuOption
{
  public:
    MainCustomize() : MainMenuOption(0xB0C46023, 0x1AFD5BE6) {}
    void React(UIMain *, uint32_t msg, FEObject *, uint32_t, uintptr_t) override;
};
class MainProfileManager : public MainMenuOption
{
  public:
    MainProfileManager() : MainMenuOption(0x6B303856, 0xBCB18F38) {}
    void React(UIMain *, uint32_t msg, FEObject *, uint32_t, uintptr_t) override;
};
class MainOptions : public MainMenuOption
{
  public:
    MainOptions() : MainMenuOption(0x3058FE37, 0x19A8C0AF) {}
    void React(UIMain *, uint32_t msg, FEObject *, uint32_t, uintptr_t) override;
};

class UIMain : public MenuScreen
{
  public:
    static constexpr int kMaxOptions = 6;
    static constexpr uint32_t kHeaderString = 0xB71B576D;
    static constexpr uint32_t kHeaderLabel = 0xB24AAE58;
    static constexpr uint32_t kProfileNameString = 0xB514E2D8;

    explicit UIMain(ScreenConstructorData *sd);
    ~UIMain() override;

    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    void Setup();
    void UpdateProfileData();

    int GetNumOptions() const { return mNumOptions; }
    MainMenuOption *GetOption(int i) const { return i >= 0 && i < mNumOptions ? mOptions[i] : nullptr; }
    // The option of a button of the package, or -1.
    int FindOption(const FEObject *button) const;
    bool IsStatsShowing() const { return m_bStatsShowing; }
    // The option's button: "OPTION_<i + 1>".
    static uint32_t OptionButtonHash(int i);

    // The "%" that follows a percentage in the current language.
    static const char *PercentSuffix();

  private:
    void AddOption(MainMenuOption *option);
    void Activate(int index, uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2);
    void Back();
    void ExitComplete();

    bool m_bStatsShowing = false;
    MainMenuOption *mOptions[kMaxOptions] = {};
    int mNumOptions = 0;
    // The stored choice of the two-step leave.
    bool mLeaving = false;
    int mStoredOption = -1;
    uint32_t mStoredMsg = 0;
    FEObject *mStoredObject = nullptr;
    uint32_t mStoredParam1 = 0;
    uintptr_t mStoredParam2 = 0;
};
