/*
 * Runs the options menus and the settings pages, both from the front end and from the pause menu.
 * A chosen menu entry stores its category in profile 0, and once the exit animation has ended the
 * menu opens the screen for that category. The settings page reads the same field to decide which
 * rows to build and which settings to copy, compare, restore or reset. Its rows edit the live
 * settings, so the copy made while building the page is what allows changes to be detected and
 * undone. Screens leave in two steps: a button message starts the exit, and FE_MSG_EXIT_COMPLETE
 * then queues the next package.
 */
#include "menus/ui_options.h"

#include "audio/audio_settings.h"
#include "audio/jvx_sound.h"
#include "events/event_catalogue.h"
#include "gameplay/g_race_status.h"
#include "gameplay/race_parameters.h"
#include "main/config_item.h"
#include "main/game_flow.h"
#include "menus/garage_main_screen.h"
#include "menus/in_game_screens_entry.h"
#include "menus/options_widgets.h"
#include "profile/fe_database_entry.h"
#include "profile/memcard_screens.h"
#include "profile/memory_card.h"
#include "profile/player_settings.h"
#include "sim/sim.h"
#include "ui/dialog_interface.h"
#include "ui/fe_checked_format.h"
#include "ui/fe_package.h"
#include "ui/fe_screen_hashes.h"
#include "ui/feng.h"
#include "ui/feng_joy_input.h"
#include "ui/screen_factory.h"

namespace
{
constexpr const char *kMainMenu = "MainMenu.fng";
constexpr const char *kSubMenu = "MainMenu_Sub.fng";
constexpr const char *kPauseMain = "Pause_Main.fng";
constexpr const char *kDialog = "Dialog.fng";
constexpr const char *kInGameDialog = "InGameDialog.fng";
constexpr uint32_t kMsgPadLTrigger = 0x5073EF13; // "PAD_LTRIGGER"
constexpr uint32_t kMsgPadRTrigger = 0xD9FEEC59; // "PAD_RTRIGGER"
constexpr uint32_t kMsgPadButton5 = 0xC519BFC4;  // "PAD_BUTTON5"
constexpr uint32_t kMsgProfileChanged = 0x7E998E5E;
constexpr uint32_t kCaptionYes = 0x70E01038;
constexpr uint32_t kCaptionNo = 0x417B25E4;
constexpr uint32_t kConfirmDiscard = 0xE9CB802F;
constexpr uint32_t kConfirmDefaults = 0x8AEF5AE8;
constexpr uint32_t kConfirmSwitchPlayer = 0xBA463431;
constexpr uint32_t kSplitScreenCue = 0x7DB7B6D7;
constexpr uint32_t kPlayerLabelString = 0x53BF826D;
// Indexed by player: entry 0 for player 0, entry 1 for player 1.
constexpr uint32_t kPlayerLabels[2] = {0x7B070984, 0x7B070985};
constexpr uint32_t kHeaderString = 0xB71B576D;
constexpr uint32_t kPauseHeaderString = 0x863404B5;
constexpr uint32_t kCategoryImage = 0x08007B4C;
constexpr uint32_t kPageHeader = 0x42ADB44C;
constexpr uint32_t kAppear = 0x4A1E7E84; // "APPEAR"
constexpr uint32_t kSoundTriggerLeft = 0x6B283007;
constexpr uint32_t kSoundTriggerRight = 0xF4B32D4D;
// Setup hides all five before building a page; the player page then shows the last two, indices 3
// and 4, again.
constexpr uint32_t kPageObjects[5] = {0xE54C30BE, 0x8E1BEA84, 0x608BB8C8, 0x444969FD, 0x444969FE};

// Uses profile 0 whichever player is being edited, and gives null while there is no database, so
// callers test the result.
OptionsSettings *ProfileOptions()
{
    return FEDatabase != nullptr ? FEDatabase->GetUserProfile(0)->GetOptions() : nullptr;
}

// The link between the menu and the settings page: OptionsCategoryOption::React writes the field,
// GoToCategory and the page read it. Gives -1 without a profile, the same value the trailers menu
// stores on leaving.
int CurrentCategory()
{
    const OptionsSettings *o = ProfileOptions();
    return o != nullptr ? static_cast<int>(o->CurrentCategory) : -1;
}

bool SplitScreen()
{
    return Sim::GetUserMode() == Sim::USER_SPLIT_SCREEN;
}

unsigned long ControllersOf(const MenuScreen *screen)
{
    return screen->GetPackage() != nullptr ? screen->GetPackage()->Controllers : 0xFF;
}

// Does nothing without a cFEng. The settings page goes on using its own members after calling
// this, so the switch has to stay a queued request and must not destroy the screen at once.
void Switch(const MenuScreen *screen, const char *package, intptr_t arg)
{
    if (cFEng *feng = cFEng::Get())
        feng->QueuePackageSwitch(package, arg, ControllersOf(screen), false);
}

void Leave(const char *package)
{
    if (cFEng *feng = cFEng::Get())
        feng->QueuePackageMessage(FE_MSG_LEAVE_SCREEN, package, nullptr);
}

// An object the package lacks is skipped, so the same list of hashes can be applied to both the
// front-end and the pause version of a page.
void SetShown(const char *package, uint32_t hash, bool shown)
{
    FEObject *object = FEngFindObject(package, hash);
    if (object == nullptr)
        return;
    if (shown)
        FEngSetVisible(object);
    else
        FEngSetInvisible(object);
}

// The category icons of the options menu, as the page builders also show them.
uint32_t CategoryIcon(int category)
{
    // Each case builds a temporary menu option just to read its Item, so the page's icon cannot
    // drift from the one in the menu. Categories without a settings page give 0.
    switch (category)
    {
        case OC_AUDIO:
            return OMAudio().Item;
        case OC_VIDEO:
            return OMVideo().Item;
        case OC_GAMEPLAY:
            return OMGameplay().Item;
        case OC_PLAYER:
            return OMPlayer().Item;
        default:
            return 0;
    }
}

// Allocates on the first call and assigns into the same object afterwards, so a repeated Setup or
// a player switch does not leak the earlier copy. The screen that holds the pointer deletes it.
template <class T> void CopyInto(T *&copy, const T &from)
{
    if (copy == nullptr)
        copy = new T(from);
    else
        *copy = from;
}

// Null both when no race status exists and when the status has no race parameters; callers treat
// the two alike.
const GRaceParameters *CurrentRace()
{
    return GRaceStatus::Exists() ? GRaceStatus::Get()->GetRaceParameters() : nullptr;
}
} // namespace

// PlayerToEdit is static, so the choice outlives any one settings screen and can be read or set
// while none is open.
int GetPlayerToEditForOptions()
{
    return UIOptionsScreen::PlayerToEdit;
}

void SetPlayerToEditForOptions(int player)
{
    UIOptionsScreen::PlayerToEdit = player;
}

// Only records the choice; it opens nothing. The switch follows in UIOptionsMain::GoToCategory, so
// this must have run before that reads the category.
void OptionsCategoryOption::React(const char *, uint32_t msg, FEObject *, uint32_t, uint32_t)
{
    if (msg != FE_MSG_BUTTON_PRESSED)
        return;
    if (OptionsSettings *o = ProfileOptions())
        o->CurrentCategory = static_cast<eOptionsCategory>(Category);
}

// ---- the options menu ----

UIOptionsMain::UIOptionsMain(ScreenConstructorData *sd)
    : IconScrollerMenu(sd), mCalledFromPauseMenu(sd != nullptr && sd->Arg != 0)
{
    // Both colours share the lower 24 bits and differ in the top byte. From the pause menu the
    // idle colour is 0xFFFFAE40 and the fade colour 0x00FFAE40.
    const uint32_t colour = mCalledFromPauseMenu ? 0xFFAE40u : 0xFFFFFFu;
    Options.SetIdleColor(0xFF000000u | colour);
    Options.SetFadeColor(colour);
    Setup();
}

void UIOptionsMain::Setup()
{
    AddOptionWithIcon(new OMAudio());
    AddOptionWithIcon(new OMVideo());
    AddOptionWithIcon(new OMGameplay());
    AddOptionWithIcon(new OMPlayer());
    AddOptionWithIcon(new OMController());
    // These two entries are offered in the front end only; the pause menu stops after the
    // controller entry.
    if (!mCalledFromPauseMenu)
    {
        AddOptionWithIcon(new OMMelvix());
        AddOptionWithIcon(new OMCredits());
    }
    // Comes after the entries are added, since the remembered button is a position in that list.
    Options.SetInitialPos(FEngGetLastButton(GetPackageName()));
    if (bFadeInIconsImmediately)
    {
        Options.DelayUpdate(false);
        Options.StartFadeIn();
    }
    if (mCalledFromPauseMenu)
        FEngSetLanguageHash(GetPackageName(), kPauseHeaderString, 0x1D7BB6C9);
    else
        FEngSetLanguageHash(GetPackageName(), kHeaderString, 0x4ECA678C);
    RefreshHeader();
}

void UIOptionsMain::StartForward()
{
    FEngSetScript(GetPackageName(), kExitObject, kForward, true);
}

void UIOptionsMain::SwitchTo(const char *package, intptr_t arg)
{
    Switch(this, package, arg);
}

// With unsaved option changes and the memory card enabled, the target package is handed to the
// memory card screens along with the save prompt. Otherwise the switch is made directly.
void UIOptionsMain::ExitOptions(const char *package)
{
    if (FEDatabase != nullptr && FEDatabase->IsOptionsDirty() && IsMemcardEnabled)
        MemcardEnter(GetPackageName(), package, kMemcardPromptSaveOptions, nullptr, nullptr, 0, 0);
    else
        SwitchTo(package, 0);
}

// Called when the exit has completed after an activation. A category that matches no case, such as
// -1, leaves without queuing a switch.
void UIOptionsMain::GoToCategory()
{
    switch (CurrentCategory())
    {
        case OC_AUDIO:
        case OC_VIDEO:
        case OC_GAMEPLAY:
        case OC_PLAYER:
            // Four categories share one settings page, which picks its rows from the stored
            // category. The argument tells that page whether it was opened from the pause menu,
            // which its constructor reads as mCalledFromPauseMenu.
            if (mCalledFromPauseMenu)
                SwitchTo("Pause_Options.fng", 1);
            else
                SwitchTo("Options.fng", 0);
            return;
        case OC_CONTROLS:
            // PrevParam1 was stored with the button press, so the port to configure is that of the
            // pad that chose the entry, not one taken from the exit message.
            UIOptionsController::PortToConfigure = FEngMapJoyParamToJoyport(PrevParam1);
            SwitchTo(mCalledFromPauseMenu ? "Pause_Controller.fng" : "UI_OptionsController.fng",
                     mCalledFromPauseMenu ? 1 : 0);
            return;
        case OC_MELVIX:
            SwitchTo("Mel_vix_Jukebox.fng", 0);
            return;
        case OC_TRAILERS:
            // Set before the trailers menu opens; UIOptionsTrailers clears the mode again when it
            // is left with back.
            if (FEDatabase != nullptr)
                FEDatabase->SetGameMode(eFE_GAME_TRAILERS);
            SwitchTo(kSubMenu, 0);
            return;
        case OC_CREDITS:
            SwitchTo("Credits.fng", 0);
            return;
        default:
            return;
    }
}

void UIOptionsMain::NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2)
{
    // The stored message is read before the base replays it into the chosen option.
    const uint32_t stored = PrevButtonMessage;
    IconScrollerMenu::NotificationMessage(msg, object, param1, param2);
    switch (msg)
    {
        case FE_MSG_BUTTON_PRESSED:
            // A second press while the exit animation runs is ignored, so it cannot replace the
            // stored notification or restart the script.
            if (FEngIsScriptRunning(GetPackageName(), kExitObject, kForward))
                return;
            // The exit arrives later as a separate message that does not say why the menu is
            // closing, so the button and its parameters are kept for FE_MSG_EXIT_COMPLETE.
            StorePrevNotification(msg, object, param1, static_cast<uint32_t>(param2));
            StartForward();
            return;
        case FE_MSG_PAD_START:
            if (FEDatabase != nullptr)
                FEDatabase->ClearGameMode(eFE_GAME_MODE_OPTIONS);
            StorePrevNotification(msg, object, param1, static_cast<uint32_t>(param2));
            StartForward();
            return;
        case FE_MSG_PAD_BACK:
            if (FEDatabase != nullptr)
                FEDatabase->ClearGameMode(eFE_GAME_MODE_OPTIONS);
            StorePrevNotification(msg, object, param1, static_cast<uint32_t>(param2));
            // Only the pause version plays the forward script on back; in the front end this
            // handler just stores the message.
            if (mCalledFromPauseMenu)
                StartForward();
            return;
        case FE_MSG_EXIT_COMPLETE:
            // An activate leaves twice, through the scroller's "LEAVE_SCREEN" and through
            // "FORWARD": the stored choice is carried out once, on whichever ends first.
            PrevButtonMessage = 0;
            // Works from the local copy because the member has just been cleared. A second exit
            // message finds 0 stored, matches none of the branches and does nothing.
            if (stored == FE_MSG_PAD_START)
                new EUnPause();
            else if (stored == FE_MSG_PAD_BACK)
            {
                if (mCalledFromPauseMenu)
                    SwitchTo(kPauseMain, 0);
                else
                    ExitOptions(kMainMenu);
            }
            else if (stored == FE_MSG_BUTTON_PRESSED)
                GoToCategory();
            return;
        default:
            return;
    }
}

// ---- the trailers menu ----

UIOptionsTrailers::UIOptionsTrailers(ScreenConstructorData *sd) : IconScrollerMenu(sd)
{
    Setup();
}

void UIOptionsTrailers::Setup()
{
    Options.SetInitialPos(FEngGetLastButton(GetPackageName()));
    if (GarageMainScreen *garage = GarageMainScreen::GetInstance())
        garage->CameraPushRequested = false;
    FEngSetLanguageHash(GetPackageName(), kHeaderString, 0xB65A46D8);
    RefreshHeader();
}

void UIOptionsTrailers::NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2)
{
    // A press is kept from the base class and passed straight to the current option below, so the
    // option reacts at once instead of after an exit animation.
    if (msg != FE_MSG_BUTTON_PRESSED)
        IconScrollerMenu::NotificationMessage(msg, object, param1, param2);
    IconOption *current = Options.GetCurrentOption();
    switch (msg)
    {
        case FE_MSG_BUTTON_PRESSED:
            if (cFEng *feng = cFEng::Get())
                feng->QueuePackageMessage(0x8CB81F09, GetPackageName(), nullptr);
            if (current != nullptr)
                current->React(GetPackageName(), msg, object, param1, static_cast<uint32_t>(param2));
            return;
        // The answer to a yes/no dialog goes to the option that is current now, which is the one
        // the press was sent to as long as the selection has not moved.
        case dialog_message_yes:
            if (current != nullptr)
                current->React(GetPackageName(), msg, object, param1, static_cast<uint32_t>(param2));
            return;
        case FE_MSG_PAD_BACK:
            StorePrevNotification(msg, object, param1, static_cast<uint32_t>(param2));
            Leave(GetPackageName());
            return;
        case FE_MSG_EXIT_COMPLETE:
            // Only an exit begun with back returns to the sub menu; any other exit leaves the game
            // mode and the category as they are.
            if (PrevButtonMessage != FE_MSG_PAD_BACK)
                return;
            if (FEDatabase != nullptr)
                FEDatabase->ClearGameMode(eFE_GAME_TRAILERS);
            // Resets the stored category so that no entry counts as chosen once the trailers menu
            // has closed.
            if (OptionsSettings *o = ProfileOptions())
                o->CurrentCategory = static_cast<eOptionsCategory>(-1);
            Switch(this, kSubMenu, 0);
            return;
        default:
            return;
    }
}

// ---- the settings page ----

UIOptionsScreen::UIOptionsScreen(ScreenConstructorData *sd)
    : UIWidgetMenu(sd), mCalledFromPauseMenu(sd != nullptr && sd->Arg != 0)
{
    // The longest page built here is audio in the front end with eight rows, so each page fits
    // within either limit.
    iMaxWidgetsOnScreen = mCalledFromPauseMenu ? 10 : 9;
    if (Category() == OC_PLAYER && SplitScreen())
    {
        if (cFEng *feng = cFEng::Get())
            feng->QueuePackageMessage(kSplitScreenCue, GetPackageName(), nullptr);
        SetPlayerLabel();
    }
    Setup();
}

// Deletes the copies made on entry, whichever pages made them; those never made are null, which
// delete accepts. The widgets belong to the screen, so each is unlinked from the list before it is
// deleted.
UIOptionsScreen::~UIOptionsScreen()
{
    delete OriginalAudioSettings;
    delete OriginalVideoSettings;
    delete OriginalGameplaySettings;
    delete OriginalPlayerSettings;
    // The package's objects may already be going: the widgets are only deleted.
    while (!Options.IsEmpty())
        delete Options.GetHead()->Remove();
}

int UIOptionsScreen::Category() const
{
    return CurrentCategory();
}

void UIOptionsScreen::SetPlayerLabel()
{
    // Any value other than 1 gets the first player's label, which keeps the index inside the
    // two-entry table.
    FEngSetLanguageHash(GetPackageName(), kPlayerLabelString, kPlayerLabels[PlayerToEdit == 1 ? 1 : 0]);
}

void UIOptionsScreen::AddRow(FEToggleWidget *widget)
{
    AddToggleOption(widget);
}

void UIOptionsScreen::AddRow(FESliderWidget *widget)
{
    AddSliderOption(widget);
}

// Also runs again when the profile changes on the gameplay page, so it starts by clearing the old
// rows and hiding the page objects instead of assuming a fresh screen.
void UIOptionsScreen::Setup()
{
    ClearWidgets();
    const GameplaySettings *gameplay = OptionsGameplay();
    mInitialAutoSaveValue = gameplay != nullptr && gameplay->AutoSaveOn;
    for (uint32_t hash : kPageObjects)
        SetShown(GetPackageName(), hash, false);
    const int category = Category();
    switch (category)
    {
        case OC_AUDIO:
            SetupAudio();
            break;
        case OC_VIDEO:
            SetupVideo();
            break;
        case OC_GAMEPLAY:
            SetupGameplay();
            break;
        case OC_PLAYER:
            SetupPlayer();
            SetShown(GetPackageName(), kPageObjects[3], true);
            SetShown(GetPackageName(), kPageObjects[4], true);
            break;
        default:
            break;
    }
    // Without a valid category the image keeps what the package gave it.
    if (category >= 0)
    {
        if (FEImage *image = FEngFindImage(GetPackageName(), kCategoryImage))
            FEngSetTextureHash(image, CategoryIcon(category));
    }
    SetInitialOption(1);
}

void UIOptionsScreen::SetupAudio()
{
    FEngSetLanguageHash(GetPackageName(), kPageHeader, mCalledFromPauseMenu ? 0xB1426DFA : 0x3932C2E4);
    // The copy is taken before the rows exist, so it holds the values as they were before the
    // player could change them here.
    if (const AudioSettings *a = OptionsAudio())
        CopyInto(OriginalAudioSettings, *a);
    AddRow(new AOSFXMasterVol());
    AddRow(new AOCarVol());
    AddRow(new AOSpeechVol());
    AddRow(new AOFEMusicVol());
    AddRow(new AOIGMusicVol());
    AddRow(new AOInteractiveMusicMode());
    AddRow(new AOMelvixMusicMode());
    if (TheGameFlowManager.IsInFrontend())
        AddRow(new AOAudioMode());
}

void UIOptionsScreen::SetupVideo()
{
    FEngSetLanguageHash(GetPackageName(), kPageHeader, mCalledFromPauseMenu ? 0xD94EA03F : 0x48478029);
    if (const VideoSettings *v = OptionsVideo())
        CopyInto(OriginalVideoSettings, *v);
    AddRow(new VOWideScreen());
    FEngSetScript(GetPackageName(), 0xAD6B204F, kAppear, true);
}

void UIOptionsScreen::SetupGameplay()
{
    FEngSetLanguageHash(GetPackageName(), kPageHeader, mCalledFromPauseMenu ? 0x3936D9F8 : 0x01CCE8C2);
    // Taken once: a rebuild after a profile change keeps the copy taken on entry.
    if (OriginalGameplaySettings == nullptr)
        if (const GameplaySettings *g = OptionsGameplay())
            OriginalGameplaySettings = new GameplaySettings(*g);
    if (ShouldShowAutoSave())
        AddRow(new GOAutoSave());
    if (!SplitScreen())
        AddRow(new GOJumpCams());
    AddRow(new GODamage());
    AddRow(new GORearview());
    AddRow(new GOSpeedoUnits());
    // The mini-map rows are left out only when both conditions hold: split screen in the front end
    // still shows them, and so does a paused single-player game.
    if (!(SplitScreen() && mCalledFromPauseMenu))
    {
        AddRow(new GOExploringMiniMap());
        AddRow(new GORacingMiniMap());
    }
}

void UIOptionsScreen::SetupPlayer()
{
    FEngSetLanguageHash(GetPackageName(), kPageHeader, mCalledFromPauseMenu ? 0xD9DC2F12 : 0xC055165F);
    if (const PlayerSettings *p = OptionsPlayer())
        CopyInto(OriginalPlayerSettings, *p);
    const GRaceParameters *race = CurrentRace();
    // Outside a race the type is None, so neither test below matches and all seven rows appear. A
    // drag race drops transmission and leader board, leaving five; a tollbooth race drops only the
    // leader board, leaving six.
    const GRace::Type type = race != nullptr ? race->GetRaceType() : GRace::kRaceType_None;
    const bool drag = type == GRace::kRaceType_Drag;
    const bool tollbooth = type == GRace::kRaceType_Tollbooth;
    if (!drag)
        AddRow(new POTransmission());
    AddRow(new PODriveCam());
    AddRow(new POGauges());
    AddRow(new POPosition());
    AddRow(new POSplitTime());
    AddRow(new POScore());
    if (!drag && !tollbooth)
        AddRow(new POLeaderBoard());
    FEngSetScript(GetPackageName(), 0x8A41F5B9, kAppear, true);
    SetPlayerLabel();
}

// While a race status exists, the row needs a career context or a challenge series race; a missing
// race counts as not being one. Beyond that, the memory card and auto-save must be enabled and a
// profile loaded.
bool UIOptionsScreen::ShouldShowAutoSave()
{
    if (GRaceStatus::Exists())
    {
        const GRaceStatus *status = GRaceStatus::Get();
        const GRaceParameters *race = status->GetRaceParameters();
        if (status->GetRaceContext() != GRace::kRaceContext_Career &&
            (race == nullptr || !race->GetIsChallengeSeriesRace()))
            return false;
    }
    return IsMemcardEnabled && IsAutoSaveEnabled && FEDatabase != nullptr && FEDatabase->bProfileLoaded;
}

// Compares the live settings with the copy. A missing copy, missing settings or a category without
// a page gives false, so the doubtful case counts as changed: back then asks for confirmation and
// the exit marks the options dirty.
bool UIOptionsScreen::OptionsDidNotChange() const
{
    switch (Category())
    {
        case OC_AUDIO:
            return OriginalAudioSettings != nullptr && OptionsAudio() != nullptr &&
                   AudioSettingsEqual(*OptionsAudio(), *OriginalAudioSettings);
        case OC_VIDEO:
            return OriginalVideoSettings != nullptr && OptionsVideo() != nullptr &&
                   *OptionsVideo() == *OriginalVideoSettings;
        case OC_GAMEPLAY:
            return OriginalGameplaySettings != nullptr && OptionsGameplay() != nullptr &&
                   *OptionsGameplay() == *OriginalGameplaySettings;
        case OC_PLAYER:
            return OriginalPlayerSettings != nullptr && OptionsPlayer() != nullptr &&
                   *OptionsPlayer() == *OriginalPlayerSettings;
        default:
            return false;
    }
}

// Writes the copy back over the live settings and keeps the copy, so OptionsDidNotChange holds
// afterwards. Does not refresh the rows; a caller that stays on the page has to do that.
void UIOptionsScreen::RestoreOriginals()
{
    switch (Category())
    {
        case OC_AUDIO:
            if (OriginalAudioSettings != nullptr && OptionsAudio() != nullptr)
                *OptionsAudio() = *OriginalAudioSettings;
            break;
        case OC_VIDEO:
            if (OriginalVideoSettings != nullptr && OptionsVideo() != nullptr)
                *OptionsVideo() = *OriginalVideoSettings;
            break;
        case OC_GAMEPLAY:
            if (OriginalGameplaySettings != nullptr && OptionsGameplay() != nullptr)
                *OptionsGameplay() = *OriginalGameplaySettings;
            break;
        case OC_PLAYER:
            if (OriginalPlayerSettings != nullptr && OptionsPlayer() != nullptr)
                *OptionsPlayer() = *OriginalPlayerSettings;
            break;
        default:
            break;
    }
}

// Changes only the live settings. The copy from entry stays, so backing out afterwards still
// detects the change and can undo it.
void UIOptionsScreen::RestoreDefaults()
{
    switch (Category())
    {
        case OC_AUDIO:
            if (AudioSettings *a = OptionsAudio())
                DefaultAudioSettings(*a);
            break;
        case OC_VIDEO:
            if (VideoSettings *v = OptionsVideo())
                v->Default();
            break;
        case OC_GAMEPLAY:
            if (GameplaySettings *g = OptionsGameplay())
            {
                // Saved first because Default may overwrite it. If auto-save was on and its row is
                // hidden, it is still on after the reset.
                const bool autoSave = g->AutoSaveOn;
                g->Default();
                // The row is hidden, so the player cannot see or change it here: keep it.
                if (!ShouldShowAutoSave())
                    g->AutoSaveOn = autoSave;
            }
            break;
        case OC_PLAYER:
            if (PlayerSettings *p = OptionsPlayer())
                p->DefaultFromOptionsScreen();
            break;
        default:
            break;
    }
    RefreshWidgets();
}

void UIOptionsScreen::TogglePlayer(bool restore)
{
    // Must run before the player changes, because the copy was taken for the player edited until
    // now.
    if (restore)
        RestoreOriginals();
    PlayerToEdit = PlayerToEdit == 0 ? 1 : 0;
    if (Category() == OC_PLAYER)
    {
        // Takes a new copy for the other player, so later comparisons and restores no longer
        // concern the previous one.
        if (const PlayerSettings *p = OptionsPlayer())
            CopyInto(OriginalPlayerSettings, *p);
        SetPlayerLabel();
    }
    RefreshWidgets();
}

// Asks a yes/no question whose answer comes back later as one of the two given messages, handled
// in NotificationMessage. The dialog package depends on whether the game is paused.
void UIOptionsScreen::Ask(uint32_t text, uint32_t yes, uint32_t no)
{
    DialogInterface::ShowTwoButtons(GetPackageName(), mCalledFromPauseMenu ? kInGameDialog : kDialog, dialog_alert,
                                    kCaptionYes, kCaptionNo, yes, no, dialog_message_no, first_dialog_button2, text);
}

void UIOptionsScreen::NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2)
{
    UIWidgetMenu::NotificationMessage(msg, object, param1, param2);
    switch (msg)
    {
        case FE_MSG_PAD_BACK:
            // Leaves at once if nothing differs from the copy; otherwise the page stays open until
            // the player confirms discarding.
            if (OptionsDidNotChange())
                Leave(GetPackageName());
            else
                Ask(kConfirmDiscard, kOptionsDiscardYes, dialog_message_no);
            return;
        case kOptionsDiscardYes:
            // Restoring before leaving makes the comparison at FE_MSG_EXIT_COMPLETE find no
            // change, so a discarded edit does not mark the options dirty.
            RestoreOriginals();
            if (MemoryCard *card = GetMemcard())
                card->SetCardRemovedWithAutoSaveEnabled(false);
            Leave(GetPackageName());
            return;
        case kMsgPadButton5:
            Ask(kConfirmDefaults, dialog_message_yes, dialog_message_no);
            return;
        case dialog_message_yes:
            // Tested before RestoreDefaults, which can change AutoSaveOn. The page passes itself
            // as both source and target package, so the memory card screens come back here.
            if (Category() == OC_GAMEPLAY && OptionsGameplay() != nullptr && !OptionsGameplay()->AutoSaveOn)
                MemcardEnter(GetPackageName(), GetPackageName(), kMemcardEnableAutoSave, nullptr, nullptr, 0, 0);
            RestoreDefaults();
            return;
        case kMsgPadLTrigger:
        case kMsgPadRTrigger:
            // The triggers switch the edited player, which has a meaning only on the player page.
            if (Category() != OC_PLAYER)
                return;
            if (cFEng *feng = cFEng::Get())
                feng->QueueSoundMessage(msg == kMsgPadLTrigger ? kSoundTriggerLeft : kSoundTriggerRight,
                                        GetPackageName());
            // With nothing to lose, the page sends itself the message a dialog answer would send,
            // so both routes end in TogglePlayer.
            if (OptionsDidNotChange())
            {
                if (cFEng *feng = cFEng::Get())
                    feng->QueueGameMessage(kOptionsSwitchPlayerKeep, GetPackageName(), 0xFF);
            }
            else
            {
                // The label is a format taking the edited player's number.
                DialogInterface::ShowTwoButtons(GetPackageName(), mCalledFromPauseMenu ? kInGameDialog : kDialog,
                                                dialog_alert, kCaptionYes, kCaptionNo, kOptionsSwitchPlayerKeep,
                                                kOptionsSwitchPlayerDiscard, dialog_message_no, first_dialog_button2,
                                                kConfirmSwitchPlayer, {FEFormatArg::Int(PlayerToEdit + 1)});
            }
            return;
        case kOptionsSwitchPlayerKeep:
            TogglePlayer(false);
            return;
        case kOptionsSwitchPlayerDiscard:
            TogglePlayer(true);
            return;
        case FE_MSG_PAD_START:
            new EUnPause();
            return;
        case FE_MSG_EXIT_COMPLETE:
            // The flag can be raised here but not cleared: if the audio page left it set, leaving
            // an unchanged video page keeps it set. UIOptionsMain::ExitOptions reads it to decide
            // on the save prompt.
            if (FEDatabase != nullptr)
                FEDatabase->SetOptionsDirty(FEDatabase->IsOptionsDirty() || !OptionsDidNotChange());
            if (mCalledFromPauseMenu)
                Switch(this, kPauseMain, 1);
            else
                Switch(this, kSubMenu, 0);
            // By now the settings hold either the kept or the restored values, so the volumes
            // passed on are the final ones.
            if (Category() == OC_AUDIO && g_pJVXSound != nullptr)
                g_pJVXSound->UpdateVolumes(OptionsAudio(), -1.0f);
            return;
        case kMsgProfileChanged:
            // The auto-save row depends on whether a profile is loaded, so the gameplay page is
            // rebuilt. The other pages keep their rows and only show the new values.
            if (Category() == OC_GAMEPLAY)
                Setup();
            else
                RefreshWidgets();
            return;
        default:
            return;
    }
}
