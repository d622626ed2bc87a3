#pragma once
// The quick-race menus between the main menu and a single race outside the career: the
// quick-race menu of "MainMenu_Sub.fng" (quick play, custom race, split screen), the race-mode
// menu of the same package, the track options of "Track_Options.fng" (one row per setting the
// race mode uses, editing the quick-race settings of the race's type in the front-end database)
// and the press-start screen of "PressStart.fng", which gives a controller to each player of a
// split-screen race. Each screen owns its options or rows. Main thread only.
#include "ui/fe_widget.h"
#include "ui/icon_scroller.h"
#include "ui/widget_menu.h"

#include <cstdint>

class GRaceParameters;
struct RaceSettings;

// The quick-race menu's last choice: 0 quick play, 1 custom race, 2 split screen. It outlives the
// screens.
extern int QRMode;

constexpr uint32_t FE_MSG_PAD_BUTTON5 = 0xC519BFC4;  // "PAD_BUTTON5"
constexpr uint32_t FE_MSG_PAD_LTRIGGER = 0x5073EF13; // "PAD_LTRIGGER"
constexpr uint32_t FE_MSG_PAD_RTRIGGER = 0xD9FEEC59; // "PAD_RTRIGGER"
constexpr uint32_t FE_MSG_LEAVE_ACCEPT = 0x2E76EDFB;
constexpr uint32_t FE_MSG_LEAVE_BACK = 0x93E8A57C;
constexpr uint32_t FE_MSG_START_PRESSED = 0xEBFCDA65; // param1: the controller bit

// One entry of the two icon menus: icon texture, name label and the value its React stores.
struct QRMenuEntry
{
    uint32_t icon;
    uint32_t name;
    int value;
};

// The quick-race menu's entries in this build (flag: GetTobrinBuild); returns how many.
int QRMainMenuEntries(int tobrinFlag, QRMenuEntry out[3]);
// The race-mode menu's entries (value: the race type); returns how many.
int QRModeSelectEntries(int tobrinFlag, bool splitScreen, QRMenuEntry out[6]);

class QuickPlay : public IconOption
{
  public:
    QuickPlay(uint32_t icon, uint32_t name) : IconOption(icon, name, 0) {}
    void React(const char *, uint32_t msg, FEObject *, uint32_t, uint32_t) override;
};
class CustomRace : public IconOption
{
  public:
    CustomRace(uint32_t icon, uint32_t name) : IconOption(icon, name, 0) {}
    void React(const char *, uint32_t msg, FEObject *, uint32_t, uint32_t) override;
};
class SplitScreen : public IconOption
{
  public:
    SplitScreen(uint32_t icon, uint32_t name) : IconOption(icon, name, 0) {}
    void React(const char *, uint32_t msg, FEObject *, uint32_t, uint32_t) override;
};
class MSOption : public IconOption
{
  public:
    MSOption(uint32_t icon, uint32_t name, int type) : IconOption(icon, name, 0), raceType(type) {}
    void React(const char *, uint32_t msg, FEObject *, uint32_t, uint32_t) override;
    int raceType;
};

class UIQRMainMenu : public IconScrollerMenu
{
  public:
    explicit UIQRMainMenu(ScreenConstructorData *sd);
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    void Setup() override;
};

class UIQRModeSelect : public IconScrollerMenu
{
  public:
    static constexpr uint32_t kMsgReady = 0x21828323;
    explicit UIQRModeSelect(ScreenConstructorData *sd);
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    void Setup() override;
};

// The track options' rows. Each edits one field of the settings it is given and wraps at both ends.
enum eQRTrackOptionRow
{
    QR_ROW_TRACK_DIRECTION,
    QR_ROW_NUM_LAPS,
    QR_ROW_TRAFFIC_LEVEL,
    QR_ROW_NUM_OPPONENTS,
    QR_ROW_AI_SKILL,
    QR_ROW_CATCH_UP,
};

// The rows the track options show for a race mode; returns how many (at most 6).
int QRTrackOptionRows(int raceMode, bool reversible, bool splitScreen, eQRTrackOptionRow out[6]);

class QRTrackOptionWidget : public FEToggleWidget
{
  public:
    QRTrackOptionWidget(RaceSettings *settings, uint32_t title) : FEToggleWidget(true), Settings(settings), Title(title)
    {
    }
    void Act(const char *package, unsigned int message) override;
    void Draw() override;
    // The field's step: dir -1 for pad left, 1 for pad right.
    virtual void Step(int dir) = 0;
    // The value string: a label (text 0) or a number.
    virtual void Value(uint32_t &label, int &number) const = 0;

    RaceSettings *Settings;
    uint32_t Title;
    bool bChanged = false;
};

class TrackDirection : public QRTrackOptionWidget
{
  public:
    explicit TrackDirection(RaceSettings *s) : QRTrackOptionWidget(s, 0xA88FFEB4) {}
    void Step(int dir) override;
    void Value(uint32_t &label, int &number) const override;
};
class NumLaps : public QRTrackOptionWidget
{
  public:
    explicit NumLaps(RaceSettings *s) : QRTrackOptionWidget(s, 0x48494E83) {}
    void Step(int dir) override;
    void Value(uint32_t &label, int &number) const override;
};
class TrafficLevel : public QRTrackOptionWidget
{
  public:
    explicit TrafficLevel(RaceSettings *s) : QRTrackOptionWidget(s, 0xEB9DFC09) {}
    void Step(int dir) override;
    void Value(uint32_t &label, int &number) const override;
};
class NumOpponents : public QRTrackOptionWidget
{
  public:
    // maxOpponents: 4 less the number of players; knockout: the laps follow the opponents.
    NumOpponents(RaceSettings *s, int maxOpponents, bool knockout)
        : QRTrackOptionWidget(s, 0x3384A679), MaxOpponents(maxOpponents), Knockout(knockout)
    {
    }
    void Act(const char *package, unsigned int message) override;
    void Step(int dir) override;
    void Value(uint32_t &label, int &number) const override;
    int MaxOpponents;
    bool Knockout;
};
class AISkill : public QRTrackOptionWidget
{
  public:
    explicit AISkill(RaceSettings *s) : QRTrackOptionWidget(s, 0x4D156786) {}
    void Step(int dir) override;
    void Value(uint32_t &label, int &number) const override;
};
class CatchUp : public QRTrackOptionWidget
{
  public:
    explicit CatchUp(RaceSettings *s) : QRTrackOptionWidget(s, 0x8B8E913A) {}
    void Step(int dir) override;
    void Value(uint32_t &label, int &number) const override;
};

// The labels the rows and the brief share.
uint32_t QRTrafficLabel(int density);
uint32_t QRAISkillLabel(int skill);
uint32_t QRCatchUpLabel(bool on);
// The header label of a race type in the track options; 0 for a type without one.
uint32_t QRTrackOptionsTitle(int raceType);

class UIQRTrackOptions : public UIWidgetMenu
{
  public:
    static constexpr uint32_t kHeaderString = 0x42ADB44C;
    static constexpr uint32_t kRestoreDefaults = 0x8AEF5AE8;

    explicit UIQRTrackOptions(ScreenConstructorData *sd);
    ~UIQRTrackOptions() override;
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    void Setup() override;
    // Makes the start-up race from the race and the settings of its type, then moves on.
    void Accept();

    GRaceParameters *race = nullptr;

  private:
    void AddRow(eQRTrackOptionRow row, RaceSettings *settings);
};

class uiQRPressStart : public MenuScreen
{
  public:
    static constexpr uint32_t kPlayerString = 0xB244CF71;
    static constexpr uint32_t kPromptString = 0x545570C6;

    explicit uiQRPressStart(ScreenConstructorData *sd);
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    void Setup();
    // The controller bit kept for the car select: the lowest of bits 0 to 3, or the bit as given.
    static int LowestControllerBit(int bit);

    int iPlayerNum;
    int param = 0;
};
