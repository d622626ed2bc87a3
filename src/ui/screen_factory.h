#pragma once
// The screen factory: the fixed table of package file names and the creators of their screen
// objects (a creator may be null: the package runs without a screen), with the one run-time change
// FEngSetCreateCallback; the last-button memory by which menus reopen on the option the player
// left (one entry per screen and front-end game mode, 50 entries, never released). Main thread
// only.
#include "ui/menu_screen.h"

#include <cstdint>

struct FEPackage;

using ScreenConstructorFunc = MenuScreen *(*)(ScreenConstructorData *);

struct ScreenFactoryDatum
{
    const char *FEngPackageFilename;
    ScreenConstructorFunc ConstructorFunction;
};

constexpr int kNumScreenFactoryRows = 137;
extern ScreenFactoryDatum ScreenFactoryData[kNumScreenFactoryRows];

// The screen of the first row whose FEHashUpper name is nameHash and that has a creator; null when
// none (the package then runs without a screen object).
MenuScreen *ScreenFactory(uint32_t nameHash, FEPackage *package, intptr_t arg);
// The first row of that name hash, creator or not; null when none.
ScreenFactoryDatum *FindScreenCreateData(uint32_t nameHash);
// Sets the creator of every row of that name (case ignored); rows are never added.
void FEngSetCreateCallback(const char *packageName, ScreenConstructorFunc creator);

// The two screens whose class follows the front-end game mode.
MenuScreen *CreateSubMenu(ScreenConstructorData *sd);
MenuScreen *CreateCommonPauseMenu(ScreenConstructorData *sd);
// The on-screen keyboard's screen (ui/fe_keyboard.cpp).
MenuScreen *CreateFEKeyboard(ScreenConstructorData *sd);

// A screen with no behaviour of its own, standing for a screen class that is not built yet: the
// package runs with its own scripts and the engine's button navigation. It names the class.
class PlainMenuScreen : public MenuScreen
{
  public:
    PlainMenuScreen(ScreenConstructorData *sd, const char *className) : MenuScreen(sd), mClassName(className) {}
    void NotificationMessage(uint32_t, FEObject *, uint32_t, uintptr_t) override {}
    const char *GetClassName() const { return mClassName; }

  private:
    const char *mClassName;
};
MenuScreen *CreatePlainMenuScreen(ScreenConstructorData *sd, const char *className);

// ---- the last-button memory ----
constexpr int kNumScreenButtonData = 50;
struct ScreenButtonDatum
{
    uint32_t ScreenHash; // FEHashUpper of the package name; 0: a free entry
    uint8_t LastButton;
    uint32_t GameMode; // the front-end game mode of the entry; 0xFFFFFFFF: any mode
};
// The button remembered for the screen in the current front-end game mode; 0 when none.
uint8_t FEngGetLastButton(const char *packageName);
// Remembers it in the screen's entry for the current game mode, else in the first free entry;
// nothing is remembered once all entries are taken.
void FEngSetLastButton(const char *packageName, uint8_t button);
// Forgets every entry (start-up state).
void FEngClearLastButtons();
