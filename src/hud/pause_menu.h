#pragma once
// The pause menu of "Pause_Main.fng": a row of icons over the paused game, or after a race (argument
// non-zero) the restart-or-leave row. Which icons show depends on the race's context, racing or
// roaming, the career's progress and the race (PauseIconsFor), each image showing its option's
// icon texture. An icon records its selection and plays the menu's exit, or first asks for
// confirmation; the exit animation's "EXIT_COMPLETE" carries the selection out as game events (a
// quit to the front end once the accept has been heard, the menu deaf meanwhile). The scroller
// owns and deletes the icon options.
// Main thread only.
#include "hud/quit_after_accept.h"
#include "ui/icon_scroller.h"

#include <cstdint>

// What the menu's icons depend on, read from the race status, the career and the pursuit record.
struct PauseSituation
{
    bool postRace = false;
    bool online = false;
    bool career = false;
    bool racing = false;  // else roaming
    bool opening = false; // the career's current bin is above 15
    bool finalChase = false;
    bool inPursuit = false;
    bool epicRace = false;
    bool challengeSeries = false;
    bool tollbooth = false;
    bool splitScreen = false;

    static PauseSituation Current(bool postRace);
};

enum ePauseIcon
{
    PI_RESUME_RACE,
    PI_RESUME_FREE_ROAM,
    PI_RESTART,
    PI_TUNING,
    PI_OPTIONS,
    PI_QUIT_TO_FE,
    PI_QUIT_TO_FREE_ROAM,
    PI_QUIT_MAIN_MENU,
    PI_QUIT_QUICK_RACE,
};

struct PauseIcon
{
    ePauseIcon icon;
    uint32_t label; // the icon's name label
};

class PauseMenu : public IconScrollerMenu
{
  public:
    static constexpr const char *kPackage = "Pause_Main.fng";
    static constexpr int kMaxIcons = 6;
    static constexpr uint32_t SELECTION_RESUME_RACE = 0xFDAE152F;
    static constexpr uint32_t SELECTION_RESTART_RACE = 0xFBDF2EE3;
    static constexpr uint32_t SELECTION_OPTIONS = 0x33195CF0;
    static constexpr uint32_t SELECTIONCUSTOMTUNING = 0x78F1C035;
    static constexpr uint32_t SELECTIONQUITTOMAIN = 0x85162CB0;
    static constexpr uint32_t SELECTIONQUITDEMO = 0x0506202D;
    static constexpr uint32_t SELECTION_QUIT_TO_FE = 0xE5C9C609;
    static constexpr uint32_t SELECTION_QUIT_RACE_TO_FREE_ROAM = 0xCDD2635A;
    static constexpr uint32_t CONFIRM_CANCELLED = 0xB4623F67;
    static constexpr uint32_t CONFIRM_RESTART = 0xE1A57D51;
    static constexpr uint32_t CONFIRM_QUIT_RACE = 0x30F32A49;
    static constexpr uint32_t CONFIRM_BACK_TO_MAIN = 0xC9BFD1C3;
    static constexpr uint32_t CONFIRM_BACK_TO_FREE_ROAM = 0x451E768E;
    static constexpr uint32_t CONFIRM_QUIT_TO_FE = 0x43DA9FD0;
    static constexpr uint32_t CONFIRM_QUIT_DEMO = 0x30EB8F53;
    static constexpr uint32_t kIconsFadedIn = 0xC6341FF6; // told to the package after a cancelled confirmation
    static constexpr uint32_t kExitObject = 0x47FF4E7C;   // plays the exit, ending in "EXIT_COMPLETE"
    static constexpr uint32_t kForward = 0xDE6EFF34;      // "FORWARD"

    explicit PauseMenu(ScreenConstructorData *sd);
    ~PauseMenu() override = default;

    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    eMenuSoundTriggers NotifySoundMessage(uint32_t msg, eMenuSoundTriggers trigger) override;
    void Setup() override;
    void SetupOptions();
    void SetupOnlineOptions();
    // The car in use has a customisation record and at least one path it can be tuned on.
    static bool IsTuningAvailable();

    static void SetSelectionHash(uint32_t hash) { mSelectionHash = hash; }
    static uint32_t GetSelectionHash() { return mSelectionHash; }
    // Plays the menu's exit animation.
    static void Exit(const char *package);

    bool mCalledFromPostRace;
    static inline uint32_t mSelectionHash = 0;

  private:
    // Adds the option, its image showing the option's icon.
    void AddIcon(IconOption *option);
    void CarryOutSelection();
    PauseSituation mSituation;
    QuitAfterAccept mQuit; // the race is abandoned with the quit
};

// The icons of the situation in display order; returns how many (at most PauseMenu::kMaxIcons).
int PauseIconsFor(const PauseSituation &s, PauseIcon (&icons)[PauseMenu::kMaxIcons]);
// The confirmation text of the quit-to-front-end icon (0: none).
uint32_t PauseQuitToFEConfirmLabel(const PauseSituation &s);
