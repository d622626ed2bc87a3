/*
 * Lets the player pick a race for the current race mode, scrolling through races and regions while
 * a map, length and record follow the selection. BuildPresetTrackList fills the list from the race
 * database through TryToAddTrack, and pCurrentNode and pCurrentTrack hold the selection that the
 * header, the map and the exit path all read. The region filter and the accepted race live in the
 * quick-race settings of the front-end database, so a rebuilt list can find its selection again.
 * Accepting only queues a leave message; the next screen is chosen in LeaveToOptions once the
 * exit-complete message arrives.
 */
#include "menus/ui_qr_track_select.h"

#include "base/bstring.h"
#include "gameplay/race_database_entry.h"
#include "gameplay/race_parameters.h"
#include "main/timer.h"
#include "menus/menu_screen_creators.h"
#include "menus/ui_qr_brief.h"
#include "menus/ui_qr_menus.h"
#include "menus/ui_track_map_streamer.h"
#include "profile/build_switches.h"
#include "profile/fe_database_entry.h"
#include "profile/unlock_system.h"
#include "ui/fe_hash.h"
#include "ui/fe_object.h"
#include "ui/fe_screen_hashes.h"
#include "ui/feng.h"
#include "ui/language.h"

namespace
{
// The bin walk starts at 21 and then jumps to 15, so bins 16 to 20 are never visited.
constexpr int kFirstBin = 21;
constexpr int kLastCareerBin = 15;
constexpr uint32_t kRegionLabels[4] = {0xA6850651, 0xA5C20E7D, 0x8663FAEF, 0x632DD19B};
constexpr uint32_t kNoRecord = 0x472AA00A;
constexpr uint32_t kRecordTitle = 0x28462C64;

RaceSettings *CurrentSettings()
{
    return FEDatabase != nullptr ? FEDatabase->GetQuickRaceSettings(cFrontendDatabase::kNumRaceTypes) : nullptr;
}

int RaceModeNow()
{
    return FEDatabase != nullptr ? FEDatabase->RaceMode : GRace::kRaceType_None;
}

bool OnlineOrLAN()
{
    return FEDatabase != nullptr && FEDatabase->MatchesGameMode(eFE_GAME_MODE_ONLINE | eFE_GAME_MODE_LAN);
}

// Does nothing when the package has no object with this hash.
void Show(const char *package, uint32_t hash, bool shown)
{
    if (FEObject *object = FEngFindObject(package, hash))
        shown ? FEngSetVisible(object) : FEngSetInvisible(object);
}
} // namespace

MenuScreen *CreateQRTrackSelect(ScreenConstructorData *sd)
{
    return new UIQRTrackSelect(sd);
}

// The streamer is created in the initialiser list because Setup, called from the body, reaches
// RestartMap, which uses it at once.
UIQRTrackSelect::UIQRTrackSelect(ScreenConstructorData *sd) : MenuScreen(sd), TrackMapStreamer(new UITrackMapStreamer)
{
    Setup();
}

// The screen owns the list nodes and the streamer. The races the nodes point to belong to the race
// database and stay.
UIQRTrackSelect::~UIQRTrackSelect()
{
    DeleteSelectables(Tracks);
    delete TrackMapStreamer;
}

// Says whether a race belongs to the fixed list of a limited build. Flags other than 1 and 2 and a
// null id give false. The counts passed to the lambda must match the array sizes, so a new id
// needs its count raised too.
bool UIQRTrackSelect::IsLimitedBuildRace(int flag, const char *eventId)
{
    static const char *const kFirst[] = {"15.2.1", "14.2.1", "16.2.3", "15.1.1", "16.1.1", "14.1.2",
                                         "5.1.1",  "11.4.2", "7.4.2",  "5.4.1",  "4.4.1",  "10.7.1"};
    static const char *const kSecond[] = {"16.1.1.r", "15.1.1"};
    if (eventId == nullptr)
        return false;
    auto any = [eventId](const char *const *ids, int n) {
        for (int i = 0; i < n; ++i)
            if (bStrICmp(eventId, ids[i]) == 0)
                return true;
        return false;
    };
    if (flag == 1)
        return any(kFirst, 12);
    if (flag == 2)
        return any(kSecond, 2);
    return false;
}

// Steps through the four filter values 0 to 3 and wraps at both ends: 3 with dir 1 gives 4 and so
// 0, while 0 with dir -1 gives 3. Value 3 switches the filter off in TryToAddTrack.
int UIQRTrackSelect::StepRegion(int bits, int dir)
{
    bits += dir;
    if (bits < 0)
        return 3;
    return bits > 3 ? 0 : bits;
}

// Kilometres or miles: 5000 metres gives 5.0 in metric and about 3.1 otherwise.
float UIQRTrackSelect::LengthInUnits(float metres, bool metric)
{
    return metres * (metric ? 0.001f : 0.000621373f);
}

// Goes from km/h through metres per second to mph when not metric: 200 becomes about 55.6, then
// about 124.3.
float UIQRTrackSelect::TopSpeedInUnits(float kmh, bool metric)
{
    return metric ? kmh : kmh * 0.27778f * 2.23699f;
}

// A mode outside 0 to 5 gives label 0 instead of reading past the table.
uint32_t UIQRTrackSelect::TitleLabel(int raceMode)
{
    static constexpr uint32_t kTitles[6] = {0xC2D85652, 0x3DE80A85, 0x136C5C90, 0xD6D65640, 0xE3AFADC9, 0x3070453A};
    return raceMode >= 0 && raceMode < 6 ? kTitles[raceMode] : 0;
}

void UIQRTrackSelect::Setup()
{
    // With the online track view pushed, neither the list nor the map is set up here.
    if (cFEng *feng = cFEng::Get(); feng != nullptr && feng->IsPackagePushed("UI_OLViewTrack.fng"))
        return;
    FEngSetLanguageHash(GetPackageName(), kTitle, TitleLabel(RaceModeNow()));
    FEObject *map = FEngFindObject(GetPackageName(), FEHashUpper("TRACK_MAP"));
    // The cast is made only after the type check; an object of another type leaves TrackMap null.
    TrackMap = map != nullptr && map->Type == FE_MultiImage ? static_cast<FEMultiImage *>(map) : nullptr;
    BuildPresetTrackList();
    RefreshHeader();
}

// Rebuilds the list from nothing and picks the selection again. It also runs on each region
// change, so the selection goes back to the race stored in the settings, or to the first node if
// that race is not listed.
void UIQRTrackSelect::BuildPresetTrackList()
{
    DeleteSelectables(Tracks);
    // Stays 0 when there is no database or no listed mode applies. The modes are tested in order,
    // so career wins over quick race, and quick race over online.
    int filter = 0;
    if (FEDatabase != nullptr)
    {
        if (FEDatabase->IsCareerMode())
            filter = UNLOCK_CAREER_MODE;
        else if (FEDatabase->IsQuickRaceMode())
            filter = UNLOCK_QUICK_RACE;
        else if (OnlineOrLAN())
            filter = UNLOCK_ONLINE;
    }
    // The old nodes have just been deleted, so the pointer must be cleared before TryToAddTrack
    // sets it again on a match.
    pCurrentNode = nullptr;
    GRaceDatabase *database = GRaceDatabase::mObj;
    // The order is 21, 15, 14 and so on down to 1. The step sits in the loop header, so skipping a
    // missing bin still moves on.
    for (int bin = kFirstBin; database != nullptr && bin >= 1; bin = bin == kFirstBin ? kLastCareerBin : bin - 1)
    {
        GRaceBin *raceBin = database->GetBinNumber(bin);
        if (raceBin == nullptr)
            continue;
        for (unsigned int i = 0; i < raceBin->GetWorldRaceCount(); ++i)
            TryToAddTrack(database->GetRaceFromHash(raceBin->GetWorldRaceHash(i)), filter, bin);
        for (unsigned int i = 0; i < raceBin->GetBossRaceCount(); ++i)
            TryToAddTrack(database->GetRaceFromHash(raceBin->GetBossRaceHash(i)), filter, bin);
    }
    if (pCurrentNode == nullptr && !Tracks.IsEmpty())
        pCurrentNode = Tracks.GetHead();
    // An empty list leaves both the node and the track null, and the rest of the screen tests for
    // that.
    pCurrentTrack = pCurrentNode != nullptr ? pCurrentNode->pRaceParams : nullptr;
    RestartMap();
}

// Appends the race if it passes every test. Locked races are still added, with their flag set, so
// they can be looked at but not accepted.
void UIQRTrackSelect::TryToAddTrack(GRaceParameters *race, int unlockFilter, int bin)
{
    if (race == nullptr)
        return;
    const uint32_t hash = race->GetEventHash();
    if (!UnlockSystem::IsEventAvailable(hash) || race->GetNeverInQuickRace() ||
        race->GetRaceType() != RaceModeNow() || race->GetIsDDayRace())
        return;
    if (const int flag = GetTobrinBuild(); flag != 0)
    {
        // Limited builds skip the region filter and the unlock test: a listed race is always added
        // unlocked. No node is matched with the stored race, so the first one becomes the
        // selection.
        if (IsLimitedBuildRace(flag, race->GetEventID()))
            Tracks.AddTail(new SelectableTrack(race, false, bin));
        return;
    }
    const RaceSettings *settings = CurrentSettings();
    // Without settings the region counts as 3, which lets races of every region through.
    const int region = settings != nullptr ? settings->RegionFilterBits : 3;
    if (region != 3 && race->GetRegion() != region)
        return;
    SelectableTrack *node =
        Tracks.AddTail(new SelectableTrack(race, !UnlockSystem::IsTrackUnlocked(unlockFilter, hash, 0), bin));
    // Restores the race accepted earlier. If the same race is listed twice, the later node wins.
    if (settings != nullptr && hash == settings->EventHash)
        pCurrentNode = node;
}

// Stores the choice under the race's own type. Scrolling alone never writes it, only accepting
// does.
void UIQRTrackSelect::SetSelectedTrack(GRaceParameters *race)
{
    if (race != nullptr && FEDatabase != nullptr)
        FEDatabase->GetQuickRaceSettings(race->GetRaceType())->EventHash = race->GetEventHash();
}

void UIQRTrackSelect::RestartMap()
{
    TrackMapStreamer->Init(pCurrentTrack, TrackMap, 0, 0);
}

void UIQRTrackSelect::ScrollTracks(eScrollDir dir)
{
    if (pCurrentNode == nullptr)
        return;
    GRaceParameters *before = pCurrentTrack;
    pCurrentNode = dir == eSD_PREV ? Tracks.GetPrevCircular(pCurrentNode) : Tracks.GetNextCircular(pCurrentNode);
    pCurrentTrack = pCurrentNode->pRaceParams;
    // A list of one wraps round to itself; returning here keeps the map from restarting for the
    // same race.
    if (pCurrentTrack == before)
        return;
    RestartMap();
    RefreshHeader();
}

void UIQRTrackSelect::ScrollRegions(eScrollDir dir)
{
    RaceSettings *settings = CurrentSettings();
    if (settings == nullptr)
        return;
    // The new region has to be stored before the rebuild, because TryToAddTrack reads the filter
    // from the settings.
    settings->RegionFilterBits = static_cast<uint8_t>(StepRegion(settings->RegionFilterBits, dir == eSD_PREV ? -1 : 1));
    BuildPresetTrackList();
    RefreshHeader();
}

// Shows the best time or top speed by race type. Other types, and timed races without a positive
// best time, get the no-record label.
void UIQRTrackSelect::ShowRecord(GRaceParameters *race, bool metric)
{
    const char *package = GetPackageName();
    GRaceDatabase *database = GRaceDatabase::mObj;
    const GRaceSaveInfo *record = database != nullptr ? database->GetScoreInfo(race->GetEventHash()) : nullptr;
    const int type = race->GetRaceType();
    switch (type)
    {
        case GRace::kRaceType_P2P:
        case GRace::kRaceType_Circuit:
        case GRace::kRaceType_Drag:
        case GRace::kRaceType_Knockout:
        case GRace::kRaceType_Tollbooth:
        {
            // A race never finished has no time to show: 0.00 would read as a record.
            const float best = record != nullptr ? record->mHighScores.mBestTime : 0.0f;
            if (best <= 0.0f)
            {
                FEngSetLanguageHash(package, kRecordString, kNoRecord);
                break;
            }
            Timer time;
            time.SetTime(best);
            char text[16];
            time.PrintToString(text, 0);
            FEPrintf(package, static_cast<int>(kRecordString), "%s", text);
            break;
        }
        case GRace::kRaceType_SpeedTrap:
        {
            FEngSetLanguageHash(package, kRecordTitle, 0x0512E823);
            const char *unit = GetLocalizedString(metric ? 0x8569A25F : 0x8569AB44);
            // Unlike the times, a missing speed record is printed as 0 with its unit.
            const float speed = record != nullptr ? record->mHighScores.mBestSpeed : 0.0f;
            FEPrintf(package, static_cast<int>(kRecordString), "%$0.0f %s", TopSpeedInUnits(speed, metric),
                     unit != nullptr ? unit : "");
            break;
        }
        default:
            FEngSetLanguageHash(package, kRecordString, kNoRecord);
            break;
    }
    // Runs after the switch, so circuit and knockout races get this title even when no time is
    // recorded.
    if (type == GRace::kRaceType_Circuit || type == GRace::kRaceType_Knockout)
        FEngSetLanguageHash(package, kRecordTitle, 0xC5B5A177);
}

void UIQRTrackSelect::RefreshHeader()
{
    const char *package = GetPackageName();
    if (FEImage *button = FEngFindImage(package, 0x091C4A50))
        FEngSetButtonTexture(button, 0x5BC);
    if (FEImage *button = FEngFindImage(package, 0x2D145BE3))
        FEngSetButtonTexture(button, 0x682);
    const RaceSettings *settings = CurrentSettings();
    // A stored value above 3 falls back to entry 3, which keeps the index inside the four labels.
    const uint32_t region = kRegionLabels[settings != nullptr && settings->RegionFilterBits < 4 ? settings->RegionFilterBits : 3];
    FEngSetLanguageHash(package, 0x78008599, region);
    FEngSetLanguageHash(package, 0x4510987F, region);
    FEPrintf(package, static_cast<int>(0x6F25A248), "%d", Tracks.TraversebList(pCurrentNode));
    FEPrintf(package, static_cast<int>(0xB2037BDC), "%d", Tracks.CountElements());
    FEngSetLanguageHash(package, 0xB5154998, cFrontendDatabase::GetRaceNameHash(RaceModeNow()));
    // The lock group starts visible and is hidden again only for an unlocked race, so an empty
    // list can use its string for a message.
    Show(package, kLockGroup, true);
    if (pCurrentTrack == nullptr)
    {
        // Replaces the position and count printed above, since nothing is selected.
        FEPrintf(package, static_cast<int>(0x6F25A248), "0");
        FEPrintf(package, static_cast<int>(0xB2037BDC), "0");
        FEPrintf(package, static_cast<int>(0x5E7B09C9), "");
        FEPrintf(package, static_cast<int>(0x0DFB7A2E), "");
        FEPrintf(package, static_cast<int>(kLengthString), "--");
        FEngSetLanguageHash(package, kRecordString, kNoRecord);
        FEngSetLanguageHash(package, kLockString, 0xF9C0519A);
        Show(package, kAcceptHint, false);
        return;
    }
    if (!pCurrentNode->bLocked)
    {
        Show(package, kLockGroup, false);
        Show(package, kAcceptHint, true);
    }
    else
    {
        char text[256];
        QRRivalUnlockText(text, sizeof(text), pCurrentNode->bin, kQRRivalUnlocksRace);
        FEPrintf(package, static_cast<int>(kLockString), "%s", text);
        Show(package, kAcceptHint, false);
    }
    const uint32_t trackName = cFrontendDatabase::CalcLanguageHash("TRACKNAME_", pCurrentTrack);
    // Both name fields get the localised track name, or the raw event id when the language has no
    // such string.
    for (uint32_t object : {0x5E7B09C9u, 0x0DFB7A2Eu})
        if (DoesStringExist(trackName))
            FEngSetLanguageHash(package, object, trackName);
        else
            FEPrintf(package, static_cast<int>(object), "%s", pCurrentTrack->GetEventID());
    Show(package, 0xBBF970CD, false);
    // Without a database the units fall back to non-metric.
    const bool metric =
        FEDatabase != nullptr && FEDatabase->GetUserProfile(0)->GetOptions()->TheGameplaySettings.SpeedoUnits == 1;
    const char *unit = GetLocalizedString(metric ? 0x8569A26A : 0x867DCFD9);
    FEPrintf(package, static_cast<int>(kLengthString), "%$0.1f %s",
             LengthInUnits(pCurrentTrack->GetRaceLengthMeters(), metric), unit != nullptr ? unit : "");
    ShowRecord(pCurrentTrack, metric);
    if (FEImage *icon = FEngFindImage(package, 0x08007B4C))
        FEngSetTextureHash(icon, cFrontendDatabase::GetRaceIconHash(pCurrentTrack->GetRaceType()));
}

void UIQRTrackSelect::NotificationMessage(uint32_t msg, FEObject *, uint32_t, uintptr_t)
{
    cFEng *feng = cFEng::Get();
    switch (msg)
    {
        case FE_MSG_PAD_ACCEPT:
            // Locked races and an empty list ignore the button, so the screen stays open.
            if (pCurrentNode == nullptr || pCurrentNode->bLocked)
                return;
            SetSelectedTrack(pCurrentTrack);
            if (FEDatabase != nullptr && FEDatabase->RaceMode == GRace::kRaceType_None)
                FEDatabase->RaceMode = pCurrentTrack->GetRaceType();
            if (feng != nullptr)
                feng->QueuePackageMessage(FE_MSG_LEAVE_ACCEPT, GetPackageName(), nullptr);
            return;
        case FE_MSG_PAD_BACK:
            if (GRaceDatabase::mObj != nullptr)
                GRaceDatabase::mObj->ClearStartupRace();
            // Going back forgets the stored race, so the next list built from these settings has
            // no earlier choice to restore.
            if (RaceSettings *settings = CurrentSettings())
                settings->EventHash = 0;
            if (feng != nullptr)
                feng->QueuePackageSwitch(OnlineOrLAN() ? "OL_MAIN.fng" : "MainMenu_Sub.fng", 0, 0, false);
            return;
        case FE_MSG_PAD_LEFT:
            ScrollTracks(eSD_PREV);
            return;
        case FE_MSG_PAD_RIGHT:
            ScrollTracks(eSD_NEXT);
            return;
        case FE_MSG_PAD_LTRIGGER:
            ScrollRegions(eSD_PREV);
            return;
        case FE_MSG_PAD_RTRIGGER:
            ScrollRegions(eSD_NEXT);
            return;
        case FE_MSG_TICK:
            TrackMapStreamer->UpdateAnimation();
            return;
        case FE_MSG_EXIT_COMPLETE:
            LeaveToOptions();
            return;
        default:
            return;
    }
}

// Picks the next screen. In split screen, drag, point-to-point and speed trap races skip the track
// options and go straight to the press-start screen; every other case opens the options.
void UIQRTrackSelect::LeaveToOptions()
{
    // An empty list has no race to set up: the track options are never opened on none.
    if (pCurrentTrack == nullptr)
        return;
    cFEng *feng = cFEng::Get();
    const int type = pCurrentTrack->GetRaceType();
    const bool straight =
        type == GRace::kRaceType_Drag || type == GRace::kRaceType_P2P || type == GRace::kRaceType_SpeedTrap;
    GRaceDatabase *database = GRaceDatabase::mObj;
    if (FEDatabase != nullptr && FEDatabase->IsSplitScreenMode() && straight && database != nullptr)
    {
        if (GRaceCustom *custom = database->AllocCustomRace(pCurrentTrack))
        {
            // With the options skipped, the values they would offer are fixed here: one opponent
            // and no cops.
            custom->SetNumOpponents(1);
            custom->SetCopsEnabled(false);
            database->SetStartupRace(custom, GRace::kRaceContext_QuickRace);
            // The custom race is released only after it has been handed over as the start-up race.
            database->FreeCustomRace(custom);
        }
        if (feng != nullptr)
            feng->QueuePackageSwitch("PressStart.fng", 0, 0, false);
        return;
    }
    // The race travels as a raw address in the switch argument, so it must still exist when the
    // next screen reads it.
    if (feng != nullptr)
        feng->QueuePackageSwitch("Track_Options.fng", reinterpret_cast<intptr_t>(pCurrentTrack), 0, false);
    RefreshHeader();
}
