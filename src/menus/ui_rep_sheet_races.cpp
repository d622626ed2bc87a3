/*
 * Shows one rival's world races as a three by three grid of icons, with the details, records and
 * map of the current race. Setup reads the race bin of the viewed rival and makes a datum per
 * usable race; RefreshHeader then prints whatever datum is current, and runs again on each
 * directional pad message. A press on a race stores it in the shared theRace, which the screen
 * then reads to ask for confirmation and, on yes, to start the race. The map streamer is restarted
 * only when the position in the list changes.
 */
#include "audio/jvx_sound.h"
#include "gameplay/race_database_entry.h"
#include "gameplay/race_parameters.h"
#include "main/packed_decimal.h"
#include "main/timer.h"
#include "menus/garage_main_screen.h"
#include "menus/menu_screen_creators.h"
#include "menus/ui_qr_track_select.h"
#include "menus/ui_rep_sheet.h"
#include "profile/fe_database_entry.h"
#include "ui/dialog_interface.h"
#include "ui/fe_hash.h"
#include "ui/fe_node_list.h"
#include "ui/fe_object.h"
#include "ui/fe_screen_hashes.h"
#include "ui/feng.h"
#include "ui/language.h"

namespace
{
constexpr uint32_t kDescriptionLabel = 0x9BA78BA2;
constexpr uint32_t kListTitle = 0x78008599;
constexpr uint32_t kListTitleLabel = 0xC948EF80;
constexpr uint32_t kConfirmLabel = 0x77CF03C5;
constexpr uint32_t kKilometres = 0x8569A26A;
constexpr uint32_t kMiles = 0x867DCFD9;
constexpr uint32_t kCopsOn = 0x61D1C5A5;
constexpr uint32_t kCopsOff = 0x73C615A3;
constexpr uint32_t kLeftTrigger = 0x5073EF13;  // "PAD_LTRIGGER"
constexpr uint32_t kRightTrigger = 0xD9FEEC59; // "PAD_RTRIGGER"
// Objects of the package that PrintRace hides each time it prints a race.
constexpr uint32_t kHidden[3] = {0x1C8FC866, 0x7AF67920, 0xBBF970CD};

// Turns a missing string into an empty one, so the "%s" prints below never receive null.
const char *Text(uint32_t label)
{
    const char *text = GetLocalizedString(label);
    return text != nullptr ? text : "";
}

// Race types whose recorded time is printed; for the others PrintRecords shows the no-time label
// even when a record exists.
bool HasBestTime(int type)
{
    switch (type)
    {
        case GRace::kRaceType_P2P:
        case GRace::kRaceType_Circuit:
        case GRace::kRaceType_Drag:
        case GRace::kRaceType_Knockout:
        case GRace::kRaceType_Tollbooth:
            return true;
        default:
            return false;
    }
}
} // namespace

MenuScreen *CreateUISafeHouseRaceSheet(ScreenConstructorData *sd)
{
    return new UISafehouseRaceSheet(sd);
}

void RaceDatum::NotificationMessage(uint32_t msg, FEObject *, uint32_t, uintptr_t)
{
    if (msg == FE_MSG_BUTTON_PRESSED && !locked)
        theRace = race;
}

UISafehouseRaceSheet::UISafehouseRaceSheet(ScreenConstructorData *sd)
    : ArrayScrollerMenu(sd, 3, 3, true), bIsInGame(sd != nullptr && sd->Arg != 0)
{
    if (!bIsInGame)
        if (GarageMainScreen *garage = GarageMainScreen::GetInstance())
            garage->CameraPushRequested = false;
    // theRace is global and outlives the screen, so a choice from an earlier visit is dropped
    // here; until a race is activated, a press opens no confirmation.
    theRace = nullptr;
    const char *package = GetPackageName();
    // Icon names count from 1 to 9, one per cell of the grid. An icon the package lacks adds no
    // slot.
    for (int k = 1; k <= 9; ++k)
        if (FEObject *image = FEngFindObject(package, FEngHashString("EVENT_ICON_%d", k)))
            AddSlot(new ImageArraySlot(image));
    FEObject *map = FEngFindObject(package, FEHashUpper("TRACK_MAP"));
    // The type is checked before the cast; TrackMap stays null when the object is absent or is not
    // a multi-image.
    TrackMap = map != nullptr && map->Type == FE_MultiImage ? static_cast<FEMultiImage *>(map) : nullptr;
    FEngSetLanguageHash(package, RepSheet::kGridTitle, bIsInGame ? 0x2F32A021 : 0x84E4A54C);
    // Comes last because it hands TrackMap to the streamer and fills the list that the slots
    // display.
    Setup();
}

UISafehouseRaceSheet::~UISafehouseRaceSheet() = default;

// For example, a word of 5000 is 50 m/s, which gives 180 km/h at the factor 3.6.
float UISafehouseRaceSheet::RecordedSpeed(uint16_t word, bool metric)
{
    const float metresPerSecond = static_cast<float>(word) / FixedPoint<unsigned short, 10, 2>::GetScale();
    return RepSheet::SpeedInUnits(metresPerSecond, metric);
}

// Returns true only when a datum was appended. Null races and the two jump types are left out, so
// the list can be shorter than the bin.
bool UISafehouseRaceSheet::AddRace(GRaceParameters *race)
{
    if (race == nullptr)
        return false;
    const int type = race->GetRaceType();
    if (type == GRace::kRaceType_JumpToSpeedTrap || type == GRace::kRaceType_JumpToMilestone)
        return false;
    AddDatum(new RaceDatum(cFrontendDatabase::GetRaceIconHash(type), cFrontendDatabase::GetRaceNameHash(type), race));
    return true;
}

void UISafehouseRaceSheet::Setup()
{
    ClearData();
    GRaceDatabase *database = GRaceDatabase::mObj;
    GRaceBin *bin = database != nullptr ? database->GetBinNumber(RepSheet::ViewBin()) : nullptr;
    // Without a database or a bin the count is 0 and the list stays empty; inside the loop both
    // pointers are therefore valid.
    const unsigned int count = bin != nullptr ? bin->GetWorldRaceCount() : 0;
    for (unsigned int i = 0; i < count; ++i)
    {
        const uint32_t hash = bin->GetWorldRaceHash(i);
        // A refused race must skip the flags below: the last datum would then be the previous
        // race's, or there would be none.
        if (!AddRace(database->GetRaceFromHash(hash)))
            continue;
        ArrayDatum *datum = ListLast(data);
        datum->locked = false;
        datum->checked = database->CheckRaceScoreFlags(hash, GRaceDatabase::kCompleted_ContextCareer);
    }
    SetDescLabel(kDescriptionLabel);
    // The first map has to be started here, since currentIndex begins at 0 and RefreshHeader
    // starts the streamer only for a position that differs from it.
    if (auto *datum = static_cast<RaceDatum *>(GetCurrentDatum()))
        TrackMapStreamer.Init(datum->race, TrackMap, 0, 0);
    SetInitialPosition(0);
    RefreshHeader();
}

void UISafehouseRaceSheet::RefreshHeader()
{
    ArrayScrollerMenu::RefreshHeader();
    const char *package = GetPackageName();
    // The position counts from 0, so the first race is shown as 1.
    FEPrintf(package, static_cast<int>(RepSheet::kPositionString), "%d", GetCurrentDatumNum() + 1);
    FEPrintf(package, static_cast<int>(RepSheet::kCountString), "%d", GetNumDatum());
    FEngSetLanguageHash(package, kListTitle, kListTitleLabel);
    RepSheet::PrintBountyAndCash(package);
    // The cast holds because AddRace puts nothing but RaceDatum objects in the list. With an empty
    // list, only the counts, title, bounty and cash are printed.
    auto *datum = static_cast<RaceDatum *>(GetCurrentDatum());
    if (datum == nullptr)
        return;
    PrintRace(datum->race);
    RefreshMedals();
    const int position = GetCurrentDatumNum();
    // Refreshes that stay on the same race leave its map running instead of starting it again.
    if (position != currentIndex)
    {
        TrackMapStreamer.Init(datum->race, TrackMap, 0, 0);
        currentIndex = position;
    }
}

void UISafehouseRaceSheet::PrintRace(GRaceParameters *race)
{
    const char *package = GetPackageName();
    const bool metric = RepSheet::IsMetric();
    const int type = race->GetRaceType();
    FEPrintf(package, static_cast<int>(0x0013C45E), "%.0f", race->GetCashValue());
    FEPrintf(package, static_cast<int>(0x0018B36F), "%d", race->GetNumLaps());
    // The length in the unit its label names, as the track select prints it.
    FEPrintf(package, static_cast<int>(0x080C9DAA), "%$0.1f %s",
             UIQRTrackSelect::LengthInUnits(race->GetRaceLengthMeters(), metric), Text(metric ? kKilometres : kMiles));
    FEngSetLanguageHash(package, 0x0F2CD475, cFrontendDatabase::CalcLanguageHash("TRACKNAME_", race));
    FEngSetLanguageHash(package, 0x00009B21, race->GetCopsEnabled() ? kCopsOn : kCopsOff);
    PrintRecords(race, metric);
    FEPrintf(package, static_cast<int>(0x763F4B5B), "%$0.0f", race->GetCashValue());
    if (FEImage *icon = FEngFindImage(package, RepSheet::kHeaderIconImage))
        FEngSetTextureHash(icon, cFrontendDatabase::GetRaceIconHash(type));
    for (uint32_t hidden : kHidden)
        if (FEObject *object = FEngFindObject(package, hidden))
            FEngSetInvisible(object);
}

// A race without a record prints the no-time label and both speeds as zero. A best time of exactly
// 0 also counts as no time.
void UISafehouseRaceSheet::PrintRecords(GRaceParameters *race, bool metric)
{
    const char *package = GetPackageName();
    GRaceDatabase *database = GRaceDatabase::mObj;
    const GRaceSaveInfo *record = database != nullptr ? database->GetScoreInfo(race->GetEventHash()) : nullptr;
    const float best = record != nullptr ? record->mHighScores.mBestTime : 0.0f;
    if (HasBestTime(race->GetRaceType()) && best != 0.0f)
    {
        Timer time;
        time.SetTime(best);
        char text[32];
        time.PrintToString(text, 0);
        FEPrintf(package, static_cast<int>(kBestTimeString), "%s", text);
    }
    else
        FEPrintf(package, static_cast<int>(kBestTimeString), "%s", Text(kNoBestTimeLabel));
    const char *unit = Text(metric ? RepSheet::kKmhLabel : RepSheet::kMphLabel);
    FEPrintf(package, static_cast<int>(kAverageSpeedString), "%$0.2f %s",
             RecordedSpeed(record != nullptr ? record->mAverageSpeed : 0, metric), unit);
    FEPrintf(package, static_cast<int>(kTopSpeedString), "%$0.2f %s",
             RecordedSpeed(record != nullptr ? record->mTopSpeed : 0, metric), unit);
}

// Matches each medal thumb to the datum its slot shows: with a start of 3, thumb 1 reads datum 3
// and thumb 9 reads datum 11.
void UISafehouseRaceSheet::RefreshMedals()
{
    const char *package = GetPackageName();
    const int slots = GetNumSlots();
    for (int k = 1; k <= slots; ++k)
    {
        FEObject *medal = FEngFindObject(package, FEngHashString("MEDAL_THUMB_%d", k));
        if (medal == nullptr)
            continue;
        // Hidden first, so a medal from the earlier scroll position does not linger over an empty
        // slot or a race that is neither locked nor checked.
        FEngSetInvisible(medal);
        const ArrayDatum *datum = GetDatumAt(GetStartDatumNum() + k - 1);
        if (datum == nullptr || !(datum->locked || datum->checked))
            continue;
        FEngSetVisible(medal);
        if (medal->Type == FE_Image)
            FEngSetTextureHash(static_cast<FEImage *>(medal),
                               datum->locked ? RepSheet::kLockedMedal : RepSheet::kCheckedMedal);
    }
}

eMenuSoundTriggers UISafehouseRaceSheet::NotifySoundMessage(uint32_t msg, eMenuSoundTriggers trigger)
{
    if (msg == RepSheet::kSelectSoundMessage && theRace == nullptr)
        return UISND_COMMON_WRONG;
    return ArrayScrollerMenu::NotifySoundMessage(msg, trigger);
}

void UISafehouseRaceSheet::NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2)
{
    // The base class goes first, so a theRace set during this call is already visible to the press
    // case below.
    ArrayScrollerMenu::NotificationMessage(msg, object, param1, param2);
    switch (msg)
    {
        case FE_MSG_TICK:
            TrackMapStreamer.UpdateAnimation();
            break;
        case FE_MSG_PAD_UP:
        case FE_MSG_PAD_DOWN:
        case FE_MSG_PAD_LEFT:
        case FE_MSG_PAD_RIGHT:
            RefreshHeader();
            break;
        case kLeftTrigger:
        case kRightTrigger:
            ToggleList();
            break;
        // A press only asks; the race starts when the dialog answers yes, and theRace carries the
        // choice between the two messages. In the front end the sender's pad is taken before the
        // dialog opens.
        case FE_MSG_BUTTON_PRESSED:
            if (theRace == nullptr)
                break;
            if (!bIsInGame)
                RepSheet::TakeSendersPort(param1);
            RepSheet::ShowConfirmation(GetPackageName(), bIsInGame, kConfirmLabel);
            break;
        case dialog_message_yes:
            RepSheet::StartRace(theRace, bIsInGame);
            break;
        case FE_MSG_PAD_BACK:
            RepSheet::BackToOverview(bIsInGame);
            break;
        default:
            break;
    }
}
