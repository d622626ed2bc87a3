#pragma once
// The end-game sequence after the career is won: "GameWon.fng" and the three end-game rap-sheet
// packages all make this screen, and each EXIT_COMPLETE switches to the next package of the
// sequence (credits, the two log-in screens, the final statistics, the main menu). The step
// counter is class-wide because the sequence outlives every screen of it; the credits screen
// also moves it on when the credits end. Main thread only.
#include "ui/menu_screen.h"

class FEGameWonScreen : public MenuScreen
{
  public:
    static constexpr int kNumSteps = 5;
    static constexpr uint32_t kLoginPrompt = 0x03CC94D6;
    static constexpr uint32_t kCaseFile = 0x1232703A; // "CASE_FILE"

    explicit FEGameWonScreen(ScreenConstructorData *sd);
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;

    // Switches to the package of the current step and moves to the next; past the last step
    // only the counter moves. The last step, to the career menu, goes through the card's autosave
    // when one is due.
    static void QueuePackageSwitchForNextScreen();
    // Starts the sequence over, at the credits.
    static void Initialize() { mCurrentScreen = 0; }
    // The package the step switches to; null past the last step.
    static const char *NextPackage(int step);

    static inline int mCurrentScreen = 0;

  private:
    void ShowLoginPrompt();
    void ShowFinalStatistics();
};
