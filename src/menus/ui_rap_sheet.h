#pragma once
// The rap sheet: the player's police record, a chain of read-only screens over the first
// profile's car stable, career settings and pursuit records, opened from the safehouse's career
// menu. This header holds the login, the index, the summary, the top evaded pursuits and the
// pursuit detail, and the helpers every rap-sheet screen shares; the grids are in
// ui_rap_sheet_grids.h and the rankings in ui_rap_sheet_rankings.h. The screens change only
// front-end state: the rap-sheet bit of the game mode and the button remembered per package.
// Main thread only.
#include "ui/menu_screen.h"
#include "ui/widget_menu.h"

#include <cstdint>

struct UserProfile;

// Messages the rap sheet answers besides the framework's own.
constexpr uint32_t kRapSheetPadButton5 = 0xC519BFC4;  // "PAD_BUTTON5"
constexpr uint32_t kRapSheetMouseClick = 0x7EABCA56;  // first mouse button released over an object
constexpr uint32_t kRapSheetLeaveScreen = 0x587C018B; // "LEAVE_SCREEN"

// Profile 0, which every page shows; null without the front-end database.
UserProfile *RapSheetProfile();
// The case-file row that heads every page but the login.
void RapSheetPrintCaseFile(const char *package);
// An integer printed into a string object with a label's text as the format.
void RapSheetPrintInt(const char *package, uint32_t object, uint32_t formatLabel, int value);
// A text printed into a string object with a label's text as the format.
void RapSheetPrintText(const char *package, uint32_t object, uint32_t formatLabel, const char *text);
// The text of a label, printed as a text of the string object's own.
void RapSheetPrintLabelText(const char *package, uint32_t object, uint32_t label);
void RapSheetSwitch(const char *package, intptr_t arg);
// Out of the rap sheet: the bit cleared and back to the career menu.
void RapSheetExit();
// A span of 1/4000-s ticks as clock text (16 characters are enough).
void RapSheetClockText(char (&out)[16], int ticks, int flags);
// "BUTTON_%d" of n.
uint32_t RapSheetButton(int n);
// The number n (first to last) whose "BUTTON_%d" the hash names; 0 for none.
int RapSheetButtonNumber(uint32_t hash, int first, int last);

class uiRapSheetLogin : public MenuScreen
{
  public:
    enum
    {
        kFirstLogin = 0,
        kSecondLogin = 2,
        kSkipped = 3,
    };

    explicit uiRapSheetLogin(ScreenConstructorData *sd);
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    void Setup();

    int screen;
    bool returnToMainMenu;
};

class uiRapSheetMain : public UIWidgetMenu
{
  public:
    static constexpr int kNumPages = 6;

    explicit uiRapSheetMain(ScreenConstructorData *sd);
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    void RefreshHeader();

    uint32_t button_pressed;
};

// The summary with the verdict text: "RAP_SUMMARY_%.2d" of the first of the rising thresholds of
// "rapsheet_summary_strings" that the count of infractions does not pass (the count of thresholds
// when it passes them all), never below 1.
class uiRapSheetRS : public MenuScreen
{
  public:
    explicit uiRapSheetRS(ScreenConstructorData *sd);
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    void RefreshHeader();
};

// The five evaded pursuits with the highest bounty, one button each.
class uiRapSheetTEP : public UIWidgetMenu
{
  public:
    explicit uiRapSheetTEP(ScreenConstructorData *sd);
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    void Setup() override;

    uint32_t button_pressed;
    int num_pursuits;
};

class uiRapSheetPD : public MenuScreen
{
  public:
    explicit uiRapSheetPD(ScreenConstructorData *sd);
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    void Setup();

    int pursuit_number;
};
