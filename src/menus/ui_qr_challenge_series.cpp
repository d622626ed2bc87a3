/*
 * Fills a scrolling grid with the challenge races of one database bin and starts the one the
 * player confirms. Setup makes a datum for each race that passes the build or unlock checks, and
 * RefreshHeader redraws the texts, marks and track map when the highlight reaches another race. A
 * button press goes through the base class to the grid's datum, which writes the global
 * theChallengeRace. The screen then reads that global, asks for confirmation and perhaps for a
 * transmission, and StartRace makes it the startup race.
 */
#include "menus/ui_qr_challenge_series.h"

#include "audio/jvx_sound.h"
#include "base/bstring.h"
#include "gameplay/race_database_entry.h"
#include "gameplay/race_parameters.h"
#include "menus/in_game_screens_entry.h"
#include "menus/ui_qr_track_select.h"
#include "menus/ui_track_map_streamer.h"
#include "profile/build_switches.h"
#include "profile/fe_database_entry.h"
#include "profile/unlock_system.h"
#include "ui/dialog_interface.h"
#include "ui/fe_checked_format.h"
#include "ui/fe_hash.h"
#include "ui/fe_node_list.h"
#include "ui/fe_object.h"
#include "ui/fe_screen_hashes.h"
#include "ui/feng.h"
#include "ui/feng_joy_input.h"
#include "ui/language.h"
#include "ui/ui_startup.h"

#include <cstring>

GRaceParameters *theChallengeRace = nullptr;
const char *gTUTORIAL_MOVIE_TOLLBOOTH = "tollbooth_tutorial";

namespace
{
constexpr int kChallengeBin = 19;
constexpr uint32_t kNoChallengeIcon = 0x65818EE8;
constexpr uint32_t kLengthString = 0x080C9DAA;
constexpr uint32_t kKilometres = 0x8569A26A;
constexpr uint32_t kMiles = 0x867DCFD9;
constexpr uint32_t kHiddenObject = 0xBBF970CD;
constexpr uint32_t kMsgChallengeIcon = 0x0F7B54C7;
constexpr uint32_t kMsgNoChallengeIcon = 0xB295482E;
constexpr uint32_t kRaceIconImage = 0xA018DE49;
constexpr uint32_t kMsgLocked = 0xC5DD9D68;
constexpr uint32_t kMsgUnlocked = 0x38091FA1;
constexpr uint32_t kLockOneRace = 0xCED8931E;
constexpr uint32_t kLockTwoRaces = 0xCED8931D;
constexpr uint32_t kLockedMark = 0x0018ED48;
constexpr uint32_t kCheckedMark = 0x028FEADD;
constexpr uint32_t kPadButton4 = 0xC519BFBF + 4;
constexpr float kSecondsToMinutes = 0.016666668f;
constexpr const char *kMainMenu = "MainMenu.fng";

// The limited build's filter of the series' event IDs.
bool LimitedBuildAccepts(const char *eventId)
{
    // Build 1 compares with case, build 2 without it. With build 2, "19.8.45" passes and "19.8.1"
    // does not; a flag other than 1 and 2 accepts any ID except null.
    static const char *const kFirst[] = {"19.8.1", "19.8.4", "19.8.10", "19.8.15", "19.8.29"};
    static const char *const kSecond[] = {"19.8.15", "19.8.45"};
    if (eventId == nullptr)
        return false;
    switch (GetTobrinBuild())
    {
        case 1:
            for (const char *id : kFirst)
                if (strcmp(eventId, id) == 0)
                    return true;
            return false;
        case 2:
            for (const char *id : kSecond)
                if (bStrICmp(eventId, id) == 0)
                    return true;
            return false;
        default:
            return true;
    }
}

// Settings of profile 0, or null while there is no front-end database. Callers test for null and
// then fall back to miles, to the second transmission button and to starting without the
// transmission prompt.
OptionsSettings *Options()
{
    return FEDatabase ? FEDatabase->GetUserProfile(0)->GetOptions() : nullptr;
}

void PlaySound(eMenuSoundTriggers trigger)
{
    if (g_pJVXSound)
        g_pJVXSound->PlayUISoundFX(trigger);
}
} // namespace

void ChallengeDatum::NotificationMessage(uint32_t msg, FEObject *, uint32_t, uintptr_t)
{
    // A locked race has to write null instead of leaving the global alone: the pick of an earlier
    // press would otherwise still stand, and the screen would offer to start that race.
    if (msg == FE_MSG_BUTTON_PRESSED)
        theChallengeRace = locked ? nullptr : race;
}

MenuScreen *CreateQRChallengeSeries(ScreenConstructorData *sd)
{
    return new UIQRChallengeSeries(sd);
}

// The streamer, the slots and the map must all exist before Setup, because Setup ends in
// RefreshHeader, which uses them.
UIQRChallengeSeries::UIQRChallengeSeries(ScreenConstructorData *sd)
    : ArrayScrollerMenu(sd, kWidth, kHeight, true), TrackMapStreamer(new UITrackMapStreamer)
{
    // The global outlives the screen, so a pick from an earlier visit is dropped here.
    theChallengeRace = nullptr;
    const char *package = GetPackageName();
    for (int k = 1; k <= kWidth * kHeight; ++k)
        if (FEObject *image = FEngFindObject(package, FEngHashString("EVENT_ICON_%d", k)))
            AddSlot(new ImageArraySlot(image));
    FEObject *map = FEngFindObject(package, FEHashUpper("TRACK_MAP"));
    // The type is tested before the downcast; an object of another type counts as no map, and
    // TrackMap stays null.
    TrackMap = map && map->Type == FE_MultiImage ? static_cast<FEMultiImage *>(map) : nullptr;
    Setup();
}

UIQRChallengeSeries::~UIQRChallengeSeries()
{
    delete TrackMapStreamer;
}

// Challenge type 0 has no milestone icon to look up and gets the fixed one. A null race adds
// nothing, so a caller may not assume that the list grew.
void UIQRChallengeSeries::AddRace(GRaceParameters *race)
{
    if (race == nullptr)
        return;
    const uint32_t type = race->GetChallengeType();
    AddDatum(new ChallengeDatum(type != 0 ? cFrontendDatabase::GetMilestoneIconHash(type, true) : kNoChallengeIcon,
                                cFrontendDatabase::GetChallengeHeaderHash(race->GetLocalizationTag()), race));
}

// Clears the data first, so calling it again does not double the grid. Without a database or bin
// the count is 0 and no datum is added.
void UIQRChallengeSeries::Setup()
{
    ClearData();
    GRaceDatabase *database = GRaceDatabase::mObj;
    GRaceBin *bin = database ? database->GetBinNumber(kChallengeBin) : nullptr;
    const unsigned int count = bin ? bin->GetWorldRaceCount() : 0;
    for (unsigned int i = 0; i < count; ++i)
    {
        const uint32_t hash = bin->GetWorldRaceHash(i);
        GRaceParameters *race = database->GetRaceFromHash(hash);
        if (race == nullptr)
            continue;
        // A limited build goes by its ID list alone: unlock state and completion are not looked
        // up, and the datum keeps its default marks.
        if (GetTobrinBuild() != 0)
        {
            if (LimitedBuildAccepts(race->GetEventID()))
                AddRace(race);
            continue;
        }
        // Availability and unlocking are separate tests: an unavailable race is left out of the
        // grid, while an available but locked one is shown with a lock.
        if (!UnlockSystem::IsEventAvailable(hash))
            continue;
        AddRace(race);
        // The last datum is the one AddRace has just appended. This holds because race was checked
        // for null above; otherwise the flags would land on the race before it.
        auto *datum = static_cast<ChallengeDatum *>(ListLast(data));
        datum->locked = !UnlockSystem::IsTrackUnlocked(UNLOCK_QUICK_RACE, hash, 0);
        datum->checked = database->CheckRaceScoreFlags(hash, GRaceDatabase::kCompleted_ContextQuickRace);
    }
    SetDescLabel(kGridDescription);
    SetInitialPosition(0);
    RefreshHeader();
}

// Works in groups of five up to position 60. Position 7 gives q = 1, r = 2 and names race 5;
// position 8 gives r = 3 and names races 6 and 7; position 10 gives q = 2, r = 0 and names races 8
// and 9. The second number is 0 when the label takes one race.
uint32_t UIQRChallengeSeries::LockText(int n, int *first, int *second)
{
    const int q = n / 5, r = n % 5;
    *second = 0;
    // Past position 60 the groups end and each race names the one just before it, so position 63
    // gives 62.
    if (n > 60)
    {
        *first = n - 1;
        return kLockOneRace;
    }
    switch (r)
    {
        case 1:
        case 2:
            *first = 5 * q;
            return kLockOneRace;
        case 3:
        case 4:
            *first = 5 * q + 1;
            *second = 5 * q + 2;
            return kLockTwoRaces;
        default:
            *first = 5 * q - 2;
            *second = 5 * q - 1;
            return kLockTwoRaces;
    }
}

// Marks belong to slots, not to races, so they are set again for the part of the list now in view.
// With a start datum of 4, "CHECK_3" shows datum 4 + 3 - 1 = 6. Slots past the end of the data
// have their mark hidden.
void UIQRChallengeSeries::RefreshMarks()
{
    const char *package = GetPackageName();
    const int slots = GetNumSlots();
    for (int k = 1; k <= slots; ++k)
    {
        FEObject *mark = FEngFindObject(package, FEngHashString("CHECK_%d", k));
        if (mark == nullptr)
            continue;
        const auto *datum = static_cast<const ChallengeDatum *>(GetDatumAt(GetStartDatumNum() + k - 1));
        if (datum && (datum->locked || datum->checked))
        {
            FEngSetScript(mark, FEHashUpper("APPEAR"), true);
            // Lock and completion share one image, and the lock wins when both flags are set.
            if (mark->Type == FE_Image)
                FEngSetTextureHash(static_cast<FEImage *>(mark), datum->locked ? kLockedMark : kCheckedMark);
        }
        else
            FEngSetScript(mark, FE_SCRIPT_HIDE, true);
    }
}

void UIQRChallengeSeries::RefreshHeader()
{
    ArrayScrollerMenu::RefreshHeader();
    ChallengeDatum *datum = GetSelectedDatum();
    if (datum == nullptr)
        return;
    const int selected = GetCurrentDatumNum();
    const char *package = GetPackageName();
    FEPrintf(package, static_cast<int>(kPositionString), "%d", selected + 1);
    FEPrintf(package, static_cast<int>(kCountString), "%d", GetNumDatum());
    GRaceParameters *race = datum->race;
    const unsigned int hash = race->GetEventHash();
    // Position and count are written on each call, but the rest, including the restart of the map
    // streamer, is skipped while the same race stays highlighted.
    if (hash == prev_race_hash)
        return;
    prev_race_hash = hash;
    FEPrintf(package, static_cast<int>(kCashString), "%.0f", race->GetCashValue());
    const OptionsSettings *options = Options();
    const bool metric = options && options->TheGameplaySettings.SpeedoUnits == 1;
    const char *unitText = GetLocalizedString(metric ? kKilometres : kMiles);
    // The length in the unit it is labelled with, as the track select shows it.
    const int laps = race->GetNumLaps();
    FEPrintf(package, static_cast<int>(kLengthString), laps == 1 ? "%$0.1f %s - %d lap" : "%$0.1f %s - %d laps",
             UIQRTrackSelect::LengthInUnits(race->GetRaceLengthMeters(), metric), unitText ? unitText : "", laps);
    if (FEObject *hidden = FEngFindObject(package, kHiddenObject))
        FEngSetInvisible(hidden);
    const uint32_t type = race->GetChallengeType();
    if (cFEng::mInstance)
        cFEng::mInstance->QueuePackageMessage(type != 0 ? kMsgChallengeIcon : kMsgNoChallengeIcon, package, nullptr);
    if (FEImage *icon = FEngFindImage(package, kRaceIconImage))
        FEngSetTextureHash(icon, type != 0 ? cFrontendDatabase::GetMilestoneIconHash(type, true) : kNoChallengeIcon);
    // Goals of the time format are divided by 60 before printing, so 120 is shown as 2.
    float goal = race->GetChallengeGoal();
    if (cFrontendDatabase::IsMilestoneTimeFormat(type))
        goal *= kSecondsToMinutes;
    char goalText[32];
    FEngSNPrintf(goalText, sizeof(goalText), "%$0.0f", goal);
    char text[256];
    FECheckedSNPrintf(text, sizeof(text), GetLocalizedString(cFrontendDatabase::GetChallengeDescHash(race->GetLocalizationTag())),
                      {FEFormatArg::String(goalText), FEFormatArg::String(goalText)});
    FEPrintf(package, static_cast<int>(kGoalString), "%s", text);
    if (datum->locked)
    {
        if (cFEng::mInstance)
            cFEng::mInstance->QueuePackageMessage(kMsgLocked, package, nullptr);
        int first = 0, second = 0;
        // LockText counts positions from 1, the datum number from 0.
        const uint32_t label = LockText(selected + 1, &first, &second);
        char lock[256];
        FECheckedSNPrintf(lock, sizeof(lock), GetLocalizedString(label),
                          {FEFormatArg::Int(first), FEFormatArg::Int(second)});
        FEPrintf(package, static_cast<int>(kLockString), "%s", lock);
    }
    else if (cFEng::mInstance)
        cFEng::mInstance->QueuePackageMessage(kMsgUnlocked, package, nullptr);
    RefreshMarks();
    TrackMapStreamer->Init(race, TrackMap, 0, 0);
}

eMenuSoundTriggers UIQRChallengeSeries::NotifySoundMessage(uint32_t msg, eMenuSoundTriggers trigger)
{
    if (msg == FE_MSG_SOUND_BACK)
        return UISND_COMMON_BACK;
    return ArrayScrollerMenu::NotifySoundMessage(msg, trigger);
}

// Puts the highlight on the button of the transmission now in the profile. The answer returns as
// kMsgTransmission1 or kMsgTransmission2, and NotificationMessage stores it and starts the race.
void UIQRChallengeSeries::ChooseTransmission()
{
    const OptionsSettings *options = Options();
    const bool manual = options && options->ThePlayerSettings[0].Transmission != 0;
    DialogInterface::ShowTwoButtons(GetPackageName(), nullptr, dialog_confirmation, 0x317D3005, 0x8CD532A0,
                                    kMsgTransmission1, kMsgTransmission2, dialog_message_no,
                                    manual ? first_dialog_button1 : first_dialog_button2, 0x6F5401D1u);
}

void UIQRChallengeSeries::StartRace()
{
    GRaceDatabase *database = GRaceDatabase::mObj;
    if (theChallengeRace == nullptr || database == nullptr)
        return;
    GRaceCustom *custom = database->AllocCustomRace(theChallengeRace);
    if (custom == nullptr)
        return;
    // The custom race is only a carrier: it must be handed over as the startup race before it is
    // freed, and both must happen before the race starts.
    database->SetStartupRace(custom, GRace::kRaceContext_QuickRace);
    database->FreeCustomRace(custom);
    RaceStarter::StartRace();
}

void UIQRChallengeSeries::NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2)
{
    // The base class goes first because it passes the press on to the datum that sets
    // theChallengeRace.
    ArrayScrollerMenu::NotificationMessage(msg, object, param1, param2);
    OptionsSettings *options = Options();
    switch (msg)
    {
        case FE_MSG_TICK:
            TrackMapStreamer->UpdateAnimation();
            break;
        case FE_MSG_BUTTON_PRESSED:
            // The grid's datum has picked the race (or none, when it is locked) before this.
            if (theChallengeRace == nullptr)
            {
                PlaySound(UISND_COMMON_WRONG);
                break;
            }
            DialogInterface::ShowTwoButtons(GetPackageName(), nullptr, dialog_alert, 0x70E01038, 0x417B25E4,
                                            dialog_message_yes, dialog_message_no, dialog_message_no,
                                            first_dialog_button2, 0x77CF03C5u);
            break;
        case dialog_message_yes:
            // Player 0 gets the port of the controller that confirmed the dialog, taken from the
            // message's parameter.
            if (FEDatabase)
                FEDatabase->SetPlayersJoystickPort(0, FEngMapJoyParamToJoyport(param1));
            if (options && options->ThePlayerSettings[0].TransmissionPromptOn)
                ChooseTransmission();
            else
                StartRace();
            break;
        case kMsgTransmission1:
        case kMsgTransmission2:
            // Stored as 1 or 0, the same reading ChooseTransmission uses for its default button.
            if (options)
                options->ThePlayerSettings[0].Transmission = msg == kMsgTransmission1 ? 1 : 0;
            StartRace();
            break;
        case kPadButton4:
            // Only races of challenge type 0 have the tutorial movie. The hint is hidden while it
            // plays and comes back on kTutorialDone.
            if (ChallengeDatum *datum = GetSelectedDatum(); datum && datum->race->GetChallengeType() == 0)
            {
                FEngSetScript(GetPackageName(), kTutorialHint, FE_SCRIPT_HIDE, true);
                FEAnyTutorialScreen::LaunchMovie(gTUTORIAL_MOVIE_TOLLBOOTH, GetPackageName());
            }
            break;
        case kTutorialDone:
            FEngSetScript(GetPackageName(), kTutorialHint, FE_SCRIPT_INIT, true);
            break;
        case FE_MSG_PAD_BACK:
            if (cFEng::mInstance)
                cFEng::mInstance->QueuePackageSwitch(kMainMenu, 0, 0, false);
            break;
        default:
            break;
    }
}
