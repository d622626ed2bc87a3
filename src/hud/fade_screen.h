#pragma once
// The full-screen fade, the screen of "FadeScreen.fng": the fade events push the package and drive
// its "BLACK" image's scripts; the screen tells the front-end manager when controller errors are
// held back. Main thread only.
#include "ui/menu_screen.h"

class FadeScreen : public MenuScreen
{
  public:
    static constexpr const char *kPackage = "FadeScreen.fng";
    static constexpr uint32_t kBlack = 0x027FF2DC;  // "BLACK"
    static constexpr uint32_t kAppear = 0x5079C8F8; // "APPEAR"
    static constexpr uint32_t kSuppressControllerError = 0x83323AEB;
    static constexpr uint32_t kAllowControllerError = 0xC7D61AC7;

    explicit FadeScreen(ScreenConstructorData *sd) : MenuScreen(sd) {}
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;

    // The black is up (its current script is "APPEAR"); false while the package is not loaded.
    static bool IsFadeScreenOn();
};
