/*
 * Runs the quick-race menus from the first choice to the car select: main menu, race mode, track
 * options and the press-start prompt. Icon options record the choice at the button press, in
 * QRMode or in the database's RaceMode, and their screen switches package only when its exit
 * animation reports completion. Track options write the race settings as each row is stepped, and
 * Accept builds the startup race from the settings. Later screens read the player count, race mode
 * and controller ports from FEDatabase, so these must be set before the switch.
 */
#include "menus/ui_qr_menus.h"

#include "gameplay/race_database_entry.h"
#include "menus/menu_screen_creators.h"
#include "gameplay/race_parameters.h"
#include "profile/build_switches.h"
#include "profile/fe_database_entry.h"
#include "ui/dialog_interface.h"
#include "ui/fe_checked_format.h"
#include "ui/fe_hash.h"
#include "ui/fe_manager.h"
#include "ui/fe_object.h"
#include "ui/fe_screen_hashes.h"
#include "ui/feng.h"
#include "ui/feng_joy_input.h"
#include "ui/language.h"
#include "ui/screen_factory.h"

// Written by the main menu's options on a press and read when the menu has finished leaving: 0
// goes to the race brief, 1 to the sub menu with one player, 2 to the sub menu with two.
int QRMode = 0;

namespace
{
constexpr const char *kSubMenu = "MainMenu_Sub.fng";
constexpr const char *kTrackSelect = "Track_Select.fng";
constexpr const char *kTrackOptions = "Track_Options.fng";
constexpr const char *kCarSelect = "Car_Select.fng";
constexpr const char *kPressStart = "PressStart.fng";
constexpr const char *kBrief = "Quick_Race_Brief.fng";
constexpr uint32_t kCaptionYes = 0x70E01038;
constexpr uint32_t kCaptionNo = 0x417B25E4;

// Only queues the switch, so the calling screen still runs on after it; without a front-end engine
// nothing happens.
void Switch(const char *package, intptr_t arg = 0, unsigned long mask = 0)
{
    if (cFEng *feng = cFEng::Get())
        feng->QueuePackageSwitch(package, arg, mask, false);
}

bool SplitScreenNow()
{
    return FEDatabase != nullptr && FEDatabase->IsSplitScreenMode();
}

void SetHeaderLabel(const char *package, uint32_t object, uint32_t label)
{
    FEngSetLanguageHash(package, object, label);
}

// value + dir within lo..hi, wrapping at both ends.
int Wrap(int value, int dir, int lo, int hi)
{
    // Meant for steps of one: an overshoot lands on the opposite end and is not carried over. For
    // laps in 1..8, 8 + 1 gives 1 and 1 - 1 gives 8.
    value += dir;
    if (value < lo)
        return hi;
    if (value > hi)
        return lo;
    return value;
}
} // namespace

// ---- the quick-race menu and the race-mode menu ----

int QRMainMenuEntries(int tobrinFlag, QRMenuEntry out[3])
{
    // A limited build, whatever its flag, offers the custom race alone.
    if (tobrinFlag != 0)
    {
        out[0] = {0x2A49B5E2, 0x25BBD4C3, 1};
        return 1;
    }
    out[0] = {0xE6313967, 0xB5E8F82F, 0};
    out[1] = {0x2A49B5E2, 0x25BBD4C3, 1};
    out[2] = {0xF365B5F5, 0x841D518A, 2};
    return 3;
}

// Circuit is in each list. The full build gives five entries, or four in split screen, where
// knockout is left out; flag 1 gives four with tollbooth; another flag gives circuit alone. The
// order here is the order on screen.
int QRModeSelectEntries(int tobrinFlag, bool splitScreen, QRMenuEntry out[6])
{
    const QRMenuEntry circuit = {0xE9638D3E, 0x034FA2C1, GRace::kRaceType_Circuit};
    const QRMenuEntry sprint = {0x2521E5EB, 0xB94FD70E, GRace::kRaceType_P2P};
    const QRMenuEntry drag = {0xAAAB31E9, 0x6F547E4C, GRace::kRaceType_Drag};
    const QRMenuEntry knockout = {0x3A015595, 0x4930F5FC, GRace::kRaceType_Knockout};
    const QRMenuEntry speedTrap = {0x66C9A7B6, 0xEE1EDC76, GRace::kRaceType_SpeedTrap};
    const QRMenuEntry tollbooth = {FEHashUpper("Milestone_TollBooth"), 0xA15E4505, GRace::kRaceType_Tollbooth};
    int n = 0;
    out[n++] = circuit;
    if (tobrinFlag == 0)
    {
        out[n++] = sprint;
        out[n++] = drag;
        if (!splitScreen)
            out[n++] = knockout;
        out[n++] = speedTrap;
    }
    else if (tobrinFlag == 1)
    {
        out[n++] = sprint;
        out[n++] = drag;
        out[n++] = tollbooth;
    }
    return n;
}

void QuickPlay::React(const char *, uint32_t msg, FEObject *, uint32_t, uint32_t)
{
    if (msg == FE_MSG_BUTTON_PRESSED)
        QRMode = 0;
}

void CustomRace::React(const char *, uint32_t msg, FEObject *, uint32_t, uint32_t)
{
    if (msg == FE_MSG_BUTTON_PRESSED)
        QRMode = 1;
}

void SplitScreen::React(const char *, uint32_t msg, FEObject *, uint32_t, uint32_t)
{
    if (msg == FE_MSG_BUTTON_PRESSED)
        QRMode = 2;
}

void MSOption::React(const char *, uint32_t msg, FEObject *, uint32_t, uint32_t)
{
    // The mode is stored at the press, ahead of the exit animation, so it is in place when the
    // track select opens.
    if (msg == FE_MSG_BUTTON_PRESSED && FEDatabase != nullptr)
        FEDatabase->RaceMode = raceType;
}

UIQRMainMenu::UIQRMainMenu(ScreenConstructorData *sd) : IconScrollerMenu(sd)
{
    Setup();
}

// The options are added before SetInitialOption, which needs them to restore the button last used
// in this package.
void UIQRMainMenu::Setup()
{
    QRMenuEntry entries[3];
    const int n = QRMainMenuEntries(GetTobrinBuild(), entries);
    for (int i = 0; i < n; ++i)
    {
        IconOption *option = nullptr;
        switch (entries[i].value)
        {
            case 0:
                option = new QuickPlay(entries[i].icon, entries[i].name);
                break;
            case 1:
                option = new CustomRace(entries[i].icon, entries[i].name);
                break;
            default:
                option = new SplitScreen(entries[i].icon, entries[i].name);
                break;
        }
        AddOptionWithIcon(option);
    }
    SetInitialOption(FEngGetLastButton(GetPackageName()));
    SetHeaderLabel(GetPackageName(), 0x03C458C1, 0xCDF0CC03);
    SetHeaderLabel(GetPackageName(), 0xB5C74226, 0xCDF0CC03);
    RefreshHeader();
    if (FEDatabase != nullptr)
        FEDatabase->RefreshCurrentRide();
}

void UIQRMainMenu::NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2)
{
    IconScrollerMenu::NotificationMessage(msg, object, param1, param2);
    // The press itself only starts the exit. PrevButtonMessage still tells here which button
    // caused it, and so where to go.
    if (msg != FE_MSG_EXIT_COMPLETE || FEDatabase == nullptr)
        return;
    if (PrevButtonMessage == FE_MSG_PAD_BACK)
    {
        Switch("MainMenu.fng");
        return;
    }
    if (PrevButtonMessage != FE_MSG_BUTTON_PRESSED)
        return;
    // Reset for each choice, so that a player count of 2 from an earlier split-screen visit does
    // not carry over into a single-player race.
    FEDatabase->iNumPlayers = 1;
    switch (QRMode)
    {
        case 0:
            Switch(kBrief);
            break;
        case 2:
            FEDatabase->iNumPlayers = 2;
            // Split screen differs from the custom race only in the player count, so it shares the
            // steps below.
            [[fallthrough]];
        case 1:
            FEDatabase->SetGameMode(eFE_GAME_MODE_MODE_SELECT);
            Switch(kSubMenu);
            break;
        default:
            break;
    }
}

UIQRModeSelect::UIQRModeSelect(ScreenConstructorData *sd) : IconScrollerMenu(sd)
{
    Setup();
}

// The list depends on the player count that the main menu has already stored, as does the header
// label.
void UIQRModeSelect::Setup()
{
    QRMenuEntry entries[6];
    const int n = QRModeSelectEntries(GetTobrinBuild(), SplitScreenNow(), entries);
    for (int i = 0; i < n; ++i)
        AddOptionWithIcon(new MSOption(entries[i].icon, entries[i].name, entries[i].value));
    SetInitialOption(FEngGetLastButton(GetPackageName()));
    SetHeaderLabel(GetPackageName(), 0xB71B576D, SplitScreenNow() ? 0x43C825ED : 0x1F203817);
    RefreshHeader();
    if (cFEng *feng = cFEng::Get())
        feng->QueuePackageMessage(kMsgReady, GetPackageName(), nullptr);
}

void UIQRModeSelect::NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2)
{
    IconScrollerMenu::NotificationMessage(msg, object, param1, param2);
    if (msg != FE_MSG_EXIT_COMPLETE)
        return;
    if (PrevButtonMessage == FE_MSG_BUTTON_PRESSED)
        Switch(kTrackSelect);
    else if (PrevButtonMessage == FE_MSG_PAD_BACK)
    {
        // Undoes the mode the main menu set on the way in; going forward keeps it.
        if (FEDatabase != nullptr)
            FEDatabase->ClearGameMode(eFE_GAME_MODE_MODE_SELECT);
        Switch(kSubMenu);
    }
}

// ---- the track options ----

int QRTrackOptionRows(int raceMode, bool reversible, bool split, eQRTrackOptionRow out[6])
{
    int n = 0;
    if (reversible)
        out[n++] = QR_ROW_TRACK_DIRECTION;
    // The three rows about computer racers go together and drop out in split screen.
    auto racers = [&]() {
        if (split)
            return;
        out[n++] = QR_ROW_NUM_OPPONENTS;
        out[n++] = QR_ROW_AI_SKILL;
        out[n++] = QR_ROW_CATCH_UP;
    };
    switch (raceMode)
    {
        case GRace::kRaceType_P2P:
        case GRace::kRaceType_SpeedTrap:
            if (!split)
                out[n++] = QR_ROW_TRAFFIC_LEVEL;
            racers();
            break;
        case GRace::kRaceType_Drag:
            racers();
            break;
        case GRace::kRaceType_Knockout:
            // Listed by hand because the lap row sits between the racer rows: in a knockout the
            // laps follow the number of opponents above them.
            out[n++] = QR_ROW_NUM_OPPONENTS;
            out[n++] = QR_ROW_NUM_LAPS;
            if (!split)
                out[n++] = QR_ROW_TRAFFIC_LEVEL;
            out[n++] = QR_ROW_AI_SKILL;
            out[n++] = QR_ROW_CATCH_UP;
            break;
        case GRace::kRaceType_Tollbooth:
            if (!split)
                out[n++] = QR_ROW_TRAFFIC_LEVEL;
            break;
        default:
            out[n++] = QR_ROW_NUM_LAPS;
            if (!split)
                out[n++] = QR_ROW_TRAFFIC_LEVEL;
            racers();
            break;
    }
    return n;
}

// Returns 0 for a density outside 0..3, which Draw takes to mean that there is no label.
uint32_t QRTrafficLabel(int density)
{
    static constexpr uint32_t kLabels[4] = {0x8CDC3937, 0x73C615A3, 0xA2CCA838, 0x61D1C5A5};
    return density >= 0 && density < 4 ? kLabels[density] : 0;
}

uint32_t QRAISkillLabel(int skill)
{
    static constexpr uint32_t kLabels[3] = {0x61973E01, 0x3747F6D0, 0x6198E2EE};
    return skill >= 0 && skill < 3 ? kLabels[skill] : 0;
}

uint32_t QRCatchUpLabel(bool on)
{
    return on ? 0x417B2604 : 0x70DFE5C2;
}

// Chosen by the race's own type; a type without a title gives 0.
uint32_t QRTrackOptionsTitle(int raceType)
{
    switch (raceType)
    {
        case GRace::kRaceType_P2P:
            return 0xB80BFC8A;
        case GRace::kRaceType_Circuit:
            return 0xA6ED015D;
        case GRace::kRaceType_Drag:
            return 0xEC86E188;
        case GRace::kRaceType_Knockout:
            return 0x0CC959B8;
        case GRace::kRaceType_Tollbooth:
            return 0x141EDFE1;
        case GRace::kRaceType_SpeedTrap:
            return 0xF2745852;
        default:
            return 0;
    }
}

// Handles left and right for all rows, while each subclass supplies the change in Step and the
// text in Value. A disabled row returns before anything is marked as changed.
void QRTrackOptionWidget::Act(const char *, unsigned int message)
{
    if (!IsEnabled() || (message != FE_MSG_PAD_LEFT && message != FE_MSG_PAD_RIGHT))
        return;
    Step(message == FE_MSG_PAD_LEFT ? -1 : 1);
    bChanged = true;
    // The screen lets a row's left and right sound only when the row moved.
    bMovedLastUpdate = true;
    BlinkArrows(message);
    // Drawn after Step, so the row shows the new value at once.
    Draw();
}

void QRTrackOptionWidget::Draw()
{
    if (pTitle != nullptr)
        FEngSetLanguageHash(pTitle, Title);
    if (pData == nullptr)
        return;
    // Value fills one of the two: a label hash wins, and label 0 means the number is printed. Both
    // start at 0, so a density of 5, which has no label, prints 0.
    uint32_t label = 0;
    int number = 0;
    Value(label, number);
    if (label != 0)
        FEngSetLanguageHash(pData, label);
    else
        FEPrintf(pData, "%d", number);
}

// With two values, left and right do the same, so the direction is ignored.
void TrackDirection::Step(int)
{
    Settings->TrackDirection = Settings->TrackDirection == 0 ? 1 : 0;
}

void TrackDirection::Value(uint32_t &label, int &) const
{
    label = Settings->TrackDirection == 0 ? FEHashUpper("FORWARD") : FEHashUpper("BACKWARD");
}

void NumLaps::Step(int dir)
{
    Settings->NumLaps = static_cast<uint8_t>(Wrap(Settings->NumLaps, dir, 1, 8));
}

void NumLaps::Value(uint32_t &label, int &number) const
{
    label = 0;
    number = Settings->NumLaps;
}

void TrafficLevel::Step(int dir)
{
    // The range 0..3 has to match the four labels of QRTrafficLabel.
    Settings->TrafficDensity = static_cast<uint8_t>(Wrap(Settings->TrafficDensity, dir, 0, 3));
}

void TrafficLevel::Value(uint32_t &label, int &) const
{
    label = QRTrafficLabel(Settings->TrafficDensity);
}

void NumOpponents::Step(int dir)
{
    // MaxOpponents comes from AddRow as 4 minus the players: 3 for one player, 2 for two. With one
    // player, right from 3 wraps to 1.
    Settings->NumOpponents = static_cast<uint8_t>(Wrap(Settings->NumOpponents, dir, 1, MaxOpponents));
}

void NumOpponents::Value(uint32_t &label, int &number) const
{
    label = 0;
    number = Settings->NumOpponents;
}

// Runs after the base class has stepped the value, so the laps copy the new number: stepping from
// 2 to 3 opponents also sets 3 laps.
void NumOpponents::Act(const char *package, unsigned int message)
{
    QRTrackOptionWidget::Act(package, message);
    if (!Knockout || (message != FE_MSG_PAD_LEFT && message != FE_MSG_PAD_RIGHT))
        return;
    // A knockout drops one racer a lap: its laps follow the field.
    Settings->NumLaps = Settings->NumOpponents;
    // The lap row is another widget and does not know that its value changed; the message makes
    // the rows redraw.
    if (cFEng *feng = cFEng::Get())
        feng->QueueGameMessage(FE_MSG_WIDGETS_REFRESH, package, 0xFF);
}

void AISkill::Step(int dir)
{
    // The range 0..2 has to match the three labels of QRAISkillLabel.
    Settings->AISkill = static_cast<uint8_t>(Wrap(Settings->AISkill, dir, 0, 2));
}

void AISkill::Value(uint32_t &label, int &) const
{
    label = QRAISkillLabel(Settings->AISkill);
}

void CatchUp::Step(int)
{
    Settings->CatchUp = !Settings->CatchUp;
}

void CatchUp::Value(uint32_t &label, int &) const
{
    label = QRCatchUpLabel(Settings->CatchUp);
}

// The race must be looked up before Setup, which takes the direction row and the title from it.
// With no database or no matching race it stays null.
UIQRTrackOptions::UIQRTrackOptions(ScreenConstructorData *sd) : UIWidgetMenu(sd)
{
    GRaceDatabase *database = GRaceDatabase::mObj;
    if (database != nullptr && FEDatabase != nullptr)
        race = database->GetRaceFromHash(FEDatabase->GetQuickRaceSettings(cFrontendDatabase::kNumRaceTypes)->EventHash);
    iMaxWidgetsOnScreen = 9;
    Setup();
    // Options of no race cannot be raced: back to the track list at once.
    if (race == nullptr)
        Switch(kTrackSelect);
}

UIQRTrackOptions::~UIQRTrackOptions()
{
    // The package's objects may already be going: the widgets are only deleted.
    while (!Options.IsEmpty())
        delete Options.GetHead()->Remove();
}

void UIQRTrackOptions::AddRow(eQRTrackOptionRow row, RaceSettings *settings)
{
    // Without a database, one player is assumed, which allows 3 opponents.
    const int players = FEDatabase != nullptr ? FEDatabase->iNumPlayers : 1;
    const bool knockout = FEDatabase != nullptr && FEDatabase->RaceMode == GRace::kRaceType_Knockout;
    QRTrackOptionWidget *widget = nullptr;
    switch (row)
    {
        case QR_ROW_TRACK_DIRECTION:
            widget = new TrackDirection(settings);
            break;
        case QR_ROW_NUM_LAPS:
            widget = new NumLaps(settings);
            break;
        case QR_ROW_TRAFFIC_LEVEL:
            widget = new TrafficLevel(settings);
            break;
        case QR_ROW_NUM_OPPONENTS:
            widget = new NumOpponents(settings, 4 - players, knockout);
            break;
        case QR_ROW_AI_SKILL:
            widget = new AISkill(settings);
            break;
        case QR_ROW_CATCH_UP:
            widget = new CatchUp(settings);
            break;
    }
    // The lap row stays visible but greyed in a knockout, because NumOpponents::Act sets its
    // value. DisableScript is chosen before Disable is called on the row.
    if (row == QR_ROW_NUM_LAPS && knockout)
        widget->DisableScript = FE_SCRIPT_GREY;
    AddToggleOption(widget);
    if (row == QR_ROW_NUM_LAPS && knockout)
        widget->Disable();
}

void UIQRTrackOptions::Setup()
{
    if (FEDatabase == nullptr)
        return;
    RaceSettings *settings = FEDatabase->GetQuickRaceSettings(cFrontendDatabase::kNumRaceTypes);
    eQRTrackOptionRow rows[6];
    const bool reversible = race != nullptr && race->GetCanBeReversed();
    const int n = QRTrackOptionRows(FEDatabase->RaceMode, reversible, SplitScreenNow(), rows);
    // All rows get the same settings pointer, which is how the opponents row can change what the
    // lap row shows. Steps write through it at once, and there is no separate commit.
    for (int i = 0; i < n; ++i)
        AddRow(rows[i], settings);
    SetInitialOption(1);
    FEngSetLanguageHash(GetPackageName(), kHeaderString,
                        race != nullptr ? QRTrackOptionsTitle(race->GetRaceType()) : 0u);
}

// Turns the chosen race and its settings into the startup race, then moves on: to the press-start
// prompt for player one in split screen, otherwise straight to the car select.
void UIQRTrackOptions::Accept()
{
    GRaceDatabase *database = GRaceDatabase::mObj;
    // Without a race there is nothing to race: track options go back to the track list.
    if (race == nullptr || database == nullptr || FEDatabase == nullptr)
    {
        Switch(kTrackSelect);
        return;
    }
    GRaceCustom *custom = database->AllocCustomRace(race);
    if (custom != nullptr)
    {
        custom->SetCopsEnabled(false);
        cFrontendDatabase::FillCustomRace(custom, FEDatabase->GetQuickRaceSettings(race->GetRaceType()));
        // Comes after the fill so that the settings cannot replace it: in split screen the one
        // opponent is the other player.
        if (SplitScreenNow())
            custom->SetNumOpponents(1);
        // The order matters: the custom race is handed over before it is freed.
        database->SetStartupRace(custom, GRace::kRaceContext_QuickRace);
        database->FreeCustomRace(custom);
    }
    if (SplitScreenNow())
        Switch(kPressStart, 0);
    else
        Switch(kCarSelect);
}

void UIQRTrackOptions::NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2)
{
    UIWidgetMenu::NotificationMessage(msg, object, param1, param2);
    switch (msg)
    {
        case FE_MSG_PAD_ACCEPT:
            Accept();
            break;
        case FE_MSG_PAD_BACK:
            Switch(kTrackSelect);
            break;
        // Button 5 only asks; the settings are reset when the dialog answers yes, and the rows are
        // then redrawn to show the defaults.
        case FE_MSG_PAD_BUTTON5:
            DialogInterface::ShowTwoButtons(GetPackageName(), "", dialog_alert, kCaptionYes, kCaptionNo,
                                            dialog_message_yes, dialog_message_no, dialog_message_no,
                                            first_dialog_button2, kRestoreDefaults);
            break;
        case dialog_message_yes:
            if (FEDatabase != nullptr)
                FEDatabase->DefaultRaceSettings();
            RefreshWidgets();
            break;
        default:
            break;
    }
}

// ---- press start ----

uiQRPressStart::uiQRPressStart(ScreenConstructorData *sd)
    : MenuScreen(sd), iPlayerNum(sd != nullptr && sd->Arg == 1 ? 1 : 0)
{
    Setup();
}

void uiQRPressStart::Setup()
{
    const char *package = GetPackageName();
    char text[128];
    // Players count from 0 in the code and from 1 on screen, so player 0 reads as 1.
    FECheckedSNPrintf(text, sizeof(text), GetLocalizedString(0xCF538E1C), {FEFormatArg::Int(iPlayerNum + 1)});
    FEPrintf(package, static_cast<int>(kPlayerString), "%s", text);
    FEPrintf(package, static_cast<int>(kPromptString), "%s", GetLocalizedString(0xA065EFFE));
}

// Reduces a mask of several controllers to one: 6 (bits 1 and 2) gives 2. A value with none of the
// low four bits set comes back unchanged.
int uiQRPressStart::LowestControllerBit(int bit)
{
    for (int k = 0; k < 4; ++k)
        if (bit & (1 << k))
            return 1 << k;
    return bit;
}

void uiQRPressStart::NotificationMessage(uint32_t msg, FEObject *, uint32_t param1, uintptr_t)
{
    cFEng *feng = cFEng::Get();
    switch (msg)
    {
        case FE_MSG_START_PRESSED:
        {
            if (FEDatabase == nullptr)
                return;
            const int port = FEngMapJoyParamToJoyport(param1);
            // The second player may not take the first player's controller; the press is ignored
            // and the prompt stays.
            if (iPlayerNum == 1 && port == FEDatabase->GetPlayersJoystickPort(0))
                return;
            FEDatabase->SetPlayersJoystickPort(iPlayerNum, port);
            // Kept until the exit animation is over, when FE_MSG_EXIT_COMPLETE passes it on as the
            // controller mask of the switch.
            param = LowestControllerBit(static_cast<int>(param1));
            if (FEManager *manager = FEManager::Get())
                manager->AllowControllerError(true);
            if (feng != nullptr)
                feng->QueuePackageMessage(FE_MSG_LEAVE_SCREEN, GetPackageName(), nullptr);
            return;
        }
        case FE_MSG_EXIT_COMPLETE:
            Switch(kCarSelect, iPlayerNum, static_cast<unsigned long>(param));
            return;
        case FE_MSG_PAD_BACK:
        {
            // The second player's prompt follows the first player's car select, so back returns
            // there, with the mask rebuilt from the first player's stored port.
            if (iPlayerNum == 1)
            {
                const int port = FEDatabase != nullptr ? FEDatabase->GetPlayersJoystickPort(0) : 0;
                Switch(kCarSelect, 0, FEngMapJoyportToJoyParam(port));
                return;
            }
            const int mode = FEDatabase != nullptr ? FEDatabase->RaceMode : -1;
            // In split screen these modes have at most the direction row in QRTrackOptionRows, so
            // back skips the track options and goes to the track list.
            const bool straight = mode == GRace::kRaceType_P2P || mode == GRace::kRaceType_Drag ||
                                  mode == GRace::kRaceType_SpeedTrap;
            Switch(SplitScreenNow() && straight ? kTrackSelect : kTrackOptions);
            return;
        }
        default:
            return;
    }
}

// Allocates the screen and keeps no pointer to it, so the caller takes it over. The creators below
// work the same way.
MenuScreen *CreateUIQRMainMenu(ScreenConstructorData *sd)
{
    return new UIQRMainMenu(sd);
}

MenuScreen *CreateUIQRModeSelect(ScreenConstructorData *sd)
{
    return new UIQRModeSelect(sd);
}

MenuScreen *CreateQRTrackOptions(ScreenConstructorData *sd)
{
    return new UIQRTrackOptions(sd);
}

MenuScreen *CreateQRPressStart(ScreenConstructorData *sd)
{
    return new uiQRPressStart(sd);
}
