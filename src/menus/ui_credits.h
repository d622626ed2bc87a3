#pragma once
// The credits screen ("Credits.fng"): the lines of the current language's credits file, wrapped
// at 45 characters, rolled up one at a time on the package's cue, looping for as long as the
// screen is shown. Each line is a copy of the package's "CreditsArea" string, owned by the package
// once inserted; a line whose roll has finished is deleted on the next tick (one waits at a time).
// After the beaten game the credits continue the end-of-game sequence. The loaded text is owned
// (UnicodeFile). Main thread only.
#include "ui/menu_screen.h"
#include "ui/unicode_file.h"

#include <cstdint>

struct FEObject;
struct FEString;

class uiCredits : public MenuScreen
{
  public:
    static constexpr int kWrapColumns = 45;
    static constexpr uint32_t kNextLineCue = 0xE6E946B8;
    static constexpr uint32_t kLineFinished = 0x29161540;

    explicit uiCredits(ScreenConstructorData *sd);
    ~uiCredits() override;
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;

    // "CREDITS\<prefix><language>.TXT" for the current language of this build's region.
    static void BuildFileName(char *buffer, int size);
    static void BuildFileName(char *buffer, int size, int language, bool america, bool europe);

    bool initComplete_ = false;
    FEString *prototypeStr_ = nullptr;
    FEObject *pendingDelete_ = nullptr;
    UnicodeFile uf_;

  private:
    void Start();
    void RollNextLine();
    void DeletePending();
    bool mBeatGame;
    bool mStarted = false;
};
