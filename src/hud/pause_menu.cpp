/*
 * Turns the state of the game into a row of pause icons and the chosen icon into game events.
 * PauseSituation::Current takes a snapshot, PauseIconsFor maps it to an ordered icon list, and
 * MakeOption builds an option for each entry. Pressing an icon only records a selection hash in a
 * static. The menu then plays its exit script, at once or after a confirmation dialog, and
 * CarryOutSelection reads the hash when the exit-complete message arrives. A quit to the front end
 * takes one more stage, in which mQuit is polled on the tick and other messages are dropped.
 */
#include "hud/pause_menu.h"

#include "audio/jvx_sound.h"
#include "base/message.h"
#include "core/platform.h"
#include "events/event_catalogue.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gmessages.h"
#include "gameplay/race_parameters.h"
#include "hud/custom_tuning_screen.h"
#include "hud/in_game_screen_creators.h"
#include "hud/post_race_pursuit_screen.h"
#include "profile/fe_database_entry.h"
#include "profile/memory_card.h"
#include "sim/sim.h"
#include "ui/dialog_interface.h"
#include "ui/fe_manager.h"
#include "ui/fe_package.h"
#include "ui/fe_screen_hashes.h"
#include "ui/feng.h"
#include "ui/screen_factory.h"

namespace
{
constexpr const char *kDialogPackage = "InGameDialog.fng";
constexpr const char *kTuningPackage = "Pause_Performance_Tuning.fng";
constexpr uint32_t kMenuTitle = 0x863404B5;         // "MENU_TITLE"
constexpr uint32_t kPauseTitle = 0x6C839FBE;        // "PAUSE_TITLE"
constexpr uint32_t kPauseRestartTitle = 0x376EB982; // "PAUSE_RESTART_TITLE"
constexpr uint32_t kDemoBack = 0x812A09D4;          // "DEMO_BACK"
// The idle and fade colours share the low 24 bits, FFAE40, and differ only in the top byte, FF
// against 00.
constexpr uint32_t kIdleColor = 0xFFFFAE40;
constexpr uint32_t kFadeColor = 0x00FFAE40;

// Name labels.
constexpr uint32_t kLabelResumeRace = 0xDED357E7;     // "PAUSE_RESUME_RACE"
constexpr uint32_t kLabelResumeFreeRoam = 0x01BD185C; // "PAUSE_RESUME_FREE_ROAM"
constexpr uint32_t kLabelRestart = 0xF893AFA1;        // "PAUSE_RESTART"
constexpr uint32_t kLabelTuning = 0x6A3672A2;         // "PAUSE_PERFORMANCE_TUNING"
constexpr uint32_t kLabelOptions = 0x2B5A03A8;        // "PAUSE_OPTIONS"
constexpr uint32_t kLabelQuitCareer = 0x690E9B7C;     // "PAUSE_QUIT_TO_FE_CAREER"
constexpr uint32_t kLabelQuitSafehouse = 0x3C14C420;
constexpr uint32_t kLabelQuitOnline = 0xF95320B8;
constexpr uint32_t kLabelQuitToFreeRoam = 0x9DC599B0; // "PAUSE_QUIT_TO_FREE_ROAM"
constexpr uint32_t kLabelQuitMain = 0xE950B7AF;       // "PAUSE_QUIT_TO_FE_MAIN"
constexpr uint32_t kLabelQuitQuickRace = 0x4349998B;  // "PAUSE_QUIT_TO_FE"

// Confirmation texts.
constexpr uint32_t kConfirmRestart = 0x4D3399A8;  // "PAUSE_CONFIRM_RESTART_RACE"
constexpr uint32_t kConfirmQuitGame = 0x1DB1CDE5; // "PAUSE_CONFIRM_QUIT_GAME"
constexpr uint32_t kConfirmQuitMain = 0xA2E9B449; // "PAUSE_CONFIRM_QUIT_GAME_MAIN"
constexpr uint32_t kConfirmFreeRoam = 0x9887EB98;
constexpr uint32_t kConfirmQuitCareer = 0xECD92696;   // "PAUSE_CONFIRM_QUIT_GAME_CAREER"
constexpr uint32_t kConfirmQuitRace = 0xCDE4CAE8;     // "PAUSE_CONFIRM_QUIT_RACE_SAFEHOUSE"
constexpr uint32_t kConfirmQuitPursuit = 0x15A1B5A9;  // "PAUSE_CONFIRM_QUIT_PURSUIT_SAFEHOUSE"
constexpr uint32_t kConfirmQuitFreeRoam = 0x6925D0BE; // "PAUSE_CONFIRM_QUIT_FREEROAM_SAFEHOUSE"
constexpr uint32_t kTuningUnavailable = 0xA7EE8554;

// Icon textures.
constexpr uint32_t kIconResume = 0x12bb5ea2;
constexpr uint32_t kIconRestart = 0xB295A6B6;
constexpr uint32_t kIconTuning = 0x483238FD;
constexpr uint32_t kIconOptions = 0x520DE4E3;
constexpr uint32_t kIconQuit = 0x4C9E34E6;
constexpr uint32_t kIconQuitToFreeRoam = 0x56FFBD2C;

// The option sets of a career opened from the post-race screens (the rest come from the tables
// of PauseIconsFor).
bool CareerEnding(const PauseSituation &s)
{
    // Decides the quit icon's label and its confirmation text, and drops the free-roam icon after
    // a race. An epic race is not covered here, so PauseIconsFor tests epicRace separately.
    return s.opening || s.finalChase;
}

// The first button sends the caller's message. The two other message slots both carry
// CONFIRM_CANCELLED, so NotificationMessage needs a single branch to bring the icons back.
void Confirm(const char *package, uint32_t message, uint32_t label)
{
    DialogInterface::ShowTwoButtons(package, kDialogPackage, dialog_alert, text_hash_ok, text_hash_cancel, message,
                                    PauseMenu::CONFIRM_CANCELLED, PauseMenu::CONFIRM_CANCELLED, first_dialog_button2,
                                    label);
}

// An icon: it records its selection, then exits or asks first (confirm 0: exits at once).
class PauseOption : public IconOption
{
  public:
    // confirm is the message the dialog sends back to the menu, while confirmLabel is the text it
    // shows. With confirm 0 the label is not used.
    PauseOption(uint32_t texture, uint32_t label, uint32_t selection, uint32_t confirm, uint32_t confirmLabel)
        : IconOption(texture, label, 0), mSelection(selection), mConfirm(confirm), mConfirmLabel(confirmLabel)
    {
        bReactImmediately = true;
    }
    void React(const char *package, uint32_t msg, FEObject *, uint32_t, uint32_t) override
    {
        if (msg != FE_MSG_BUTTON_PRESSED)
            return;
        // Recorded before the answer to any dialog is known. A cancelled dialog leaves the hash
        // behind, which does no harm because it is read only at the end of the exit, and the next
        // press overwrites it.
        PauseMenu::SetSelectionHash(mSelection);
        // A locked option never reaches Exit: its one-button dialog carries CONFIRM_CANCELLED in
        // both message slots, so the menu fades its icons back in.
        if (Locked)
            DialogInterface::ShowOneButton(package, kDialogPackage, dialog_alert, text_hash_ok,
                                           PauseMenu::CONFIRM_CANCELLED, PauseMenu::CONFIRM_CANCELLED,
                                           kTuningUnavailable);
        else if (mConfirm != 0)
            Confirm(package, mConfirm, mConfirmLabel);
        else
            PauseMenu::Exit(package);
    }

  private:
    uint32_t mSelection;
    uint32_t mConfirm;
    uint32_t mConfirmLabel;
};

// Returns a new option that is handed on to the scroller through AddIcon. A new ePauseIcon value
// needs a case here, because AddIcon reads the option's Item straight away and the fall-through
// result is null.
IconOption *MakeOption(const PauseIcon &icon, const PauseSituation &s)
{
    switch (icon.icon)
    {
        // Both resume icons share a texture and a selection. Only the label passed in from the
        // table differs.
        case PI_RESUME_RACE:
        case PI_RESUME_FREE_ROAM:
            return new PauseOption(kIconResume, icon.label, PauseMenu::SELECTION_RESUME_RACE, 0, 0);
        case PI_RESTART:
            return new PauseOption(kIconRestart, icon.label, PauseMenu::SELECTION_RESTART_RACE,
                                   PauseMenu::CONFIRM_RESTART, kConfirmRestart);
        case PI_TUNING:
        {
            auto *option = new PauseOption(kIconTuning, icon.label, PauseMenu::SELECTIONCUSTOMTUNING, 0, 0);
            // Tested once, when the option is built. The icon stays in the row when tuning is
            // unavailable, and pressing it explains why nothing opens.
            option->Locked = !PauseMenu::IsTuningAvailable();
            return option;
        }
        case PI_OPTIONS:
            return new PauseOption(kIconOptions, icon.label, PauseMenu::SELECTION_OPTIONS, 0, 0);
        case PI_QUIT_TO_FE:
            return new PauseOption(kIconQuit, icon.label, PauseMenu::SELECTION_QUIT_TO_FE,
                                   PauseMenu::CONFIRM_QUIT_TO_FE, PauseQuitToFEConfirmLabel(s));
        case PI_QUIT_TO_FREE_ROAM:
            return new PauseOption(kIconQuitToFreeRoam, icon.label, PauseMenu::SELECTION_QUIT_RACE_TO_FREE_ROAM,
                                   PauseMenu::CONFIRM_BACK_TO_FREE_ROAM, kConfirmFreeRoam);
        case PI_QUIT_MAIN_MENU:
            // The three quit icons record the same selection and differ in text and confirmation
            // message. Where the quit leads is settled later, from mSituation.career.
            return new PauseOption(kIconQuit, icon.label, PauseMenu::SELECTION_QUIT_TO_FE,
                                   PauseMenu::CONFIRM_BACK_TO_MAIN, kConfirmQuitMain);
        case PI_QUIT_QUICK_RACE:
            return new PauseOption(kIconQuit, icon.label, PauseMenu::SELECTION_QUIT_TO_FE, PauseMenu::CONFIRM_QUIT_RACE,
                                   kConfirmQuitGame);
    }
    return nullptr;
}

void AbandonRace()
{
    if (GRaceStatus::Exists())
        GRaceStatus::Get()->RaceAbandoned();
}

const GRaceParameters *CurrentRace()
{
    // Null without a race status, and possibly with one, so callers test the result before they
    // read it.
    return GRaceStatus::Exists() ? GRaceStatus::Get()->GetRaceParameters() : nullptr;
}
} // namespace

// Fields whose source does not exist keep their default of false. Without a race status, for
// example, online, career and racing are all false and the menu is built as for a quick race.
PauseSituation PauseSituation::Current(bool postRace)
{
    PauseSituation s;
    s.postRace = postRace;
    if (GRaceStatus::Exists())
    {
        const GRaceStatus *status = GRaceStatus::Get();
        // online and career compare the same context value, so at most one of them is true.
        // Neither is set for the remaining contexts.
        s.online = status->GetRaceContext() == GRace::kRaceContext_Online;
        s.career = status->GetRaceContext() == GRace::kRaceContext_Career;
        s.racing = status->GetPlayMode() == GRaceStatus::kPlayMode_Racing;
    }
    if (FEDatabase != nullptr)
    {
        // Bin 16 sets the flag and bin 15 does not.
        s.opening = FEDatabase->GetUserProfile(0)->TheCareerSettings.GetCurrentBin() > 15;
        s.finalChase = FEDatabase->IsFinalEpicChase();
    }
    s.inPursuit = PostRacePursuitScreen::mPursuitData.mPursuitIsActive;
    if (const GRaceParameters *race = CurrentRace())
    {
        s.epicRace = race->GetIsEpicPursuitRace();
        s.challengeSeries = race->GetIsChallengeSeriesRace();
        s.tollbooth = race->GetRaceType() == GRace::kRaceType_Tollbooth;
    }
    s.splitScreen = Sim::GetUserMode() == Sim::USER_SPLIT_SCREEN;
    return s;
}

// The longest list is an ordinary career race: resume, restart, quit, free roam, tuning and
// options. That is six icons, exactly kMaxIcons.
int PauseIconsFor(const PauseSituation &s, PauseIcon (&icons)[PauseMenu::kMaxIcons])
{
    int n = 0;
    // Writes without a bounds check, so a branch that adds a seventh icon must raise kMaxIcons
    // with it.
    const auto add = [&](ePauseIcon icon, uint32_t label) { icons[n++] = PauseIcon{icon, label}; };
    const auto quitToFE = [&]() { add(PI_QUIT_TO_FE, CareerEnding(s) ? kLabelQuitCareer : kLabelQuitSafehouse); };
    // Tested first, so it overrides the other flags: after a race there is nothing to resume, and
    // neither tuning nor options is offered. An ordinary career gets three icons here, one that
    // CareerEnding covers gets two.
    if (s.postRace)
    {
        add(PI_RESTART, kLabelRestart);
        if (s.career)
        {
            quitToFE();
            if (!CareerEnding(s))
                add(PI_QUIT_TO_FREE_ROAM, kLabelQuitToFreeRoam);
        }
        else if (s.challengeSeries)
            add(PI_QUIT_MAIN_MENU, kLabelQuitMain);
        else
            add(PI_QUIT_QUICK_RACE, kLabelQuitQuickRace);
        return n;
    }
    // Career roaming has no race to restart, hence no restart icon. A non-career game goes on to
    // the race list below even when racing is false.
    if (s.career && !s.racing)
    {
        add(PI_RESUME_FREE_ROAM, kLabelResumeFreeRoam);
        // The first match wins: opening hides tuning even during the final chase, and an active
        // pursuit takes away the quit icon only when neither of those two flags is set.
        if (s.opening)
            quitToFE();
        else if (s.finalChase)
        {
            quitToFE();
            add(PI_TUNING, kLabelTuning);
        }
        else if (s.inPursuit)
            add(PI_TUNING, kLabelTuning);
        else
        {
            quitToFE();
            add(PI_TUNING, kLabelTuning);
        }
        add(PI_OPTIONS, kLabelOptions);
        return n;
    }
    add(PI_RESUME_RACE, kLabelResumeRace);
    add(PI_RESTART, kLabelRestart);
    if (s.career)
    {
        if (s.opening)
            quitToFE();
        else if (s.finalChase || s.epicRace)
        {
            // The career label is given directly because quitToFE would choose the safehouse label
            // for an epic race that is not also the opening or the final chase.
            add(PI_QUIT_TO_FE, kLabelQuitCareer);
            add(PI_TUNING, kLabelTuning);
        }
        else
        {
            quitToFE();
            add(PI_QUIT_TO_FREE_ROAM, kLabelQuitToFreeRoam);
            add(PI_TUNING, kLabelTuning);
        }
    }
    else if (s.splitScreen)
        add(PI_QUIT_QUICK_RACE, kLabelQuitQuickRace);
    else if (s.challengeSeries)
        add(PI_QUIT_MAIN_MENU, kLabelQuitMain);
    else if (s.tollbooth)
        add(PI_QUIT_QUICK_RACE, kLabelQuitQuickRace);
    else
    {
        // Tuning outside the career is offered only here. Split screen, challenge series and
        // tollbooth races are caught by the earlier branches and get a quit icon alone.
        add(PI_QUIT_QUICK_RACE, kLabelQuitQuickRace);
        add(PI_TUNING, kLabelTuning);
    }
    add(PI_OPTIONS, kLabelOptions);
    return n;
}

// The tests run from the broadest case to the narrowest. A career race in bin 16 gets the career
// text, although racing is set too, because CareerEnding is tested before racing.
uint32_t PauseQuitToFEConfirmLabel(const PauseSituation &s)
{
    if (s.online)
        return 0;
    if (!s.career)
        return kConfirmQuitGame;
    if (CareerEnding(s))
        return kConfirmQuitCareer;
    if (s.racing)
        return kConfirmQuitRace;
    return s.inPursuit ? kConfirmQuitPursuit : kConfirmQuitFreeRoam;
}

PauseMenu::PauseMenu(ScreenConstructorData *sd)
    : IconScrollerMenu(sd), mCalledFromPostRace(sd != nullptr && sd->Arg != 0)
{
    Options.SetIdleColor(kIdleColor);
    Options.SetFadeColor(kFadeColor);
    if (FEDatabase != nullptr)
        FEDatabase->GetUserProfile(0)->GetOptions()->CurrentCategory = static_cast<eOptionsCategory>(0);
    // A virtual call from a constructor runs this class's own Setup. It needs mCalledFromPostRace,
    // which the initialiser list has already set.
    Setup();
}

void PauseMenu::Setup()
{
    // One snapshot serves the icons, their confirmation texts and the garage chosen in
    // CarryOutSelection, so these agree even if the game's state changes while the menu is up.
    mSituation = PauseSituation::Current(mCalledFromPostRace);
    FEngSetLanguageHash(GetPackageName(), kMenuTitle, mCalledFromPostRace ? kPauseRestartTitle : kPauseTitle);
    if (mSituation.online)
        SetupOnlineOptions();
    else
        SetupOptions();
    // Comes after the icons are added, since the remembered button is a position among them.
    Options.SetInitialPos(FEngGetLastButton(GetPackageName()));
    if (bFadeInIconsImmediately)
    {
        Options.DelayUpdate(false);
        Options.StartFadeIn();
    }
    RefreshHeader();
}

void PauseMenu::SetupOptions()
{
    // Back is ignored after a race, in NotificationMessage and in NotifySoundMessage, so its
    // prompt is hidden as well.
    if (mCalledFromPostRace)
        FEngSetInvisible(FEngFindObject(GetPackageName(), kDemoBack));
    PauseIcon icons[kMaxIcons];
    const int n = PauseIconsFor(mSituation, icons);
    for (int i = 0; i < n; ++i)
        AddIcon(MakeOption(icons[i], mSituation));
}

void PauseMenu::SetupOnlineOptions()
{
    AddIcon(MakeOption(PauseIcon{PI_QUIT_TO_FE, kLabelQuitOnline}, mSituation));
}

void PauseMenu::AddIcon(IconOption *option)
{
    // Which entry lands on which of the package's images depends on the situation: the image
    // takes the option's icon, not the other way round.
    const uint32_t icon = option->Item;
    // The icon is read before AddOption and written back afterwards, so the option keeps its own
    // texture whatever AddOption does to Item. With no image returned, neither is touched.
    if (FEImage *image = AddOption(option))
    {
        FEngSetTextureHash(image, icon);
        option->Item = icon;
    }
}

bool PauseMenu::IsTuningAvailable()
{
    FEPlayerCarDB *stable = nullptr;
    // The same car and stable are tested against each tuning path, and the first path that can be
    // tuned settles the answer.
    const FECarRecord *car = CustomTuningScreen::CarInUse(stable);
    for (int path = 0; path < Physics::Tunings::MAX_TUNINGS; ++path)
        if (CustomTuningScreen::IsTuningAvailable(stable, car, static_cast<Physics::Tunings::Path>(path)))
            return true;
    return false;
}

void PauseMenu::Exit(const char *package)
{
    // Only starts the animation. The chosen action waits for FE_MSG_EXIT_COMPLETE, so the
    // selection must be recorded before that message arrives.
    FEngSetScript(package, kExitObject, kForward, true);
}

void PauseMenu::NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2)
{
    if (mQuit.Pending())
    {
        // Leaving: no pad brings the menu back while the accept is heard.
        if (msg == FE_MSG_TICK && mQuit.Due())
        {
            // The race is abandoned at the last moment, just ahead of the quit itself, so its
            // status still exists while the menu waits.
            AbandonRace();
            mQuit.Quit();
        }
        return;
    }
    // The base class sees messages first, apart from back after a race, which is kept from it so
    // that the scroller cannot act on it.
    if (msg != FE_MSG_PAD_BACK || !mCalledFromPostRace)
        IconScrollerMenu::NotificationMessage(msg, object, param1, param2);
    switch (msg)
    {
        // The confirmations need no handling of their own: React has already recorded what was
        // chosen, so each of them just plays the exit.
        case CONFIRM_QUIT_TO_FE:
        case CONFIRM_QUIT_DEMO:
        case CONFIRM_QUIT_RACE:
        case CONFIRM_BACK_TO_FREE_ROAM:
        case CONFIRM_RESTART:
        case CONFIRM_BACK_TO_MAIN:
            Exit(GetPackageName());
            return;
        case FE_MSG_PAD_BACK:
            if (mCalledFromPostRace)
                return;
            Exit(GetPackageName());
            // Marks the exit as a plain back. Without it, cancelling a restart and then pressing
            // back would find the restart hash still recorded and restart the race.
            StorePrevNotification(msg, object, param1, static_cast<uint32_t>(param2));
            return;
        case FE_MSG_PAD_START:
            if (mCalledFromPostRace)
                return;
            // Start may also follow a cancelled choice, so it replaces the old hash with resume.
            SetSelectionHash(SELECTION_RESUME_RACE);
            Exit(GetPackageName());
            return;
        case CONFIRM_CANCELLED:
            Options.DelayUpdate(false);
            Options.StartFadeIn();
            if (cFEng *feng = cFEng::Get())
                feng->QueuePackageMessage(kIconsFadedIn, GetPackageName(), nullptr);
            return;
        case FE_MSG_EXIT_COMPLETE:
            if (PrevButtonMessage == FE_MSG_PAD_BACK)
                new EUnPause();
            else
                CarryOutSelection();
            return;
        default:
            return;
    }
}

// The hash is static and outlives a single menu. Its initial 0, like any value not listed, does
// nothing. Events are created with new and no pointer is kept here.
void PauseMenu::CarryOutSelection()
{
    switch (mSelectionHash)
    {
        case SELECTION_RESUME_RACE:
            new EUnPause();
            return;
        case SELECTION_RESTART_RACE:
        {
            const GRaceParameters *race = CurrentRace();
            // The D-Day race starts again from its beginning: its auto-save must not run.
            if (race != nullptr && race->GetIsDDayRace() && MemoryCard::s_pThis != nullptr)
                MemoryCard::s_pThis->m_bCancelNextAutoSave = true;
            new ERestartRace();
            new EUnPause();
            return;
        }
        case SELECTION_QUIT_RACE_TO_FREE_ROAM:
            // Here the game is unpaused before the race is abandoned, and the gameplay message is
            // posted last, once RaceAbandoned has run.
            new EUnPause();
            AbandonRace();
            MNotifyRaceAbandoned().Post(UCrc32("Gameplay"));
            return;
        case SELECTION_QUIT_TO_FE:
            // Ask only begins the wait. The race is abandoned and the quit made from the tick
            // branch of NotificationMessage.
            mQuit.Ask(mSituation.career ? GARAGETYPE_CAREER_SAFEHOUSE : GARAGETYPE_MAIN_FE, nullptr);
            return;
        case SELECTIONQUITTOMAIN:
            mQuit.Ask(GARAGETYPE_MAIN_FE, "MainMenu.fng");
            return;
        case SELECTION_OPTIONS:
            if (FEDatabase != nullptr)
                FEDatabase->SetGameMode(eFE_GAME_MODE_OPTIONS);
            // The next package inherits this one's controller mask, or 0xFF when there is no
            // package to read it from.
            if (cFEng *feng = cFEng::Get())
                feng->QueuePackageSwitch(kPackage, 1, GetPackage() ? GetPackage()->Controllers : 0xFF, false);
            return;
        case SELECTIONCUSTOMTUNING:
            if (cFEng *feng = cFEng::Get())
                feng->QueuePackageSwitch(kTuningPackage, 0, GetPackage() ? GetPackage()->Controllers : 0xFF, false);
            return;
        case SELECTIONQUITDEMO:
            new EQuitDemo(DEMO_DISC_ENDREASON_PLAYABLE_QUIT);
            return;
        default:
            return;
    }
}

eMenuSoundTriggers PauseMenu::NotifySoundMessage(uint32_t msg, eMenuSoundTriggers trigger)
{
    // Back does nothing after a race, so its sound is silenced too.
    if (mCalledFromPostRace && msg == FE_MSG_SOUND_BACK)
        return UISND_NONE;
    return IconScrollerMenu::NotifySoundMessage(msg, trigger);
}

MenuScreen *CreatePauseMenu(ScreenConstructorData *sd)
{
    return new PauseMenu(sd);
}
