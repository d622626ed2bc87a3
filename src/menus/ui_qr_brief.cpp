/*
 * Draws a random car and race for a quick race, spins through the candidates on screen, then sets
 * up and starts what was drawn. The constructor builds both candidate lists and queues the button
 * message that starts the roulette, so the first draw takes the same path as a later press. Each
 * tick moves both selections one place, rolls new race settings and redraws; the last step puts
 * the car in the viewer with random paint and parts. Once the exit-complete message arrives, the
 * car and settings are committed and the race starts. The selections point into the lists, which
 * the screen owns and deletes with itself.
 */
#include "menus/ui_qr_brief.h"

#include "attrib/attrib_classes.h"
#include "attrib/attrib_key.h"
#include "audio/jvx_sound.h"
#include "base/bmath.h"
#include "cars/ride_info.h"
#include "gameplay/race_database_entry.h"
#include "gameplay/race_parameters.h"
#include "menus/garage_main_screen.h"
#include "menus/in_game_screens_entry.h"
#include "menus/menu_screen_creators.h"
#include "menus/ui_qr_menus.h"
#include "menus/ui_qr_track_select.h"
#include "profile/unlock_system.h"
#include "render/texture.h"
#include "ui/fe_checked_format.h"
#include "ui/fe_hash.h"
#include "ui/fe_screen_hashes.h"
#include "ui/feng.h"
#include "ui/feng_joy_input.h"
#include "ui/language.h"
#include "ui/ui_startup.h"
#include "vehicle/performance_info.h"
#include "vehicle/upgrades.h"

namespace
{
constexpr unsigned int kBriefCarFilter = 0xF0001;   // stock list, all regions
constexpr unsigned int kScratchFilter = 0xF0020;    // debug list, all regions
constexpr uint32_t kExcludedCollection = 0xC1C32DAF;
constexpr uint32_t kManuLogo = 0x3E01AD1D;
constexpr uint32_t kCarLogo = 0xB05DD708;
constexpr uint32_t kRaceIcon = 0x2521E5EB;
constexpr uint32_t kKilometres = 0x8569A26A;
constexpr uint32_t kMiles = 0x867DCFD9;
constexpr uint32_t kNoTraffic = 0x7F2F7AD6;
constexpr float kSliderWidth = 160.0f;

cFEng *FE()
{
    return cFEng::Get();
}

FEPlayerCarDB *Stable()
{
    return FEDatabase != nullptr ? &FEDatabase->GetUserProfile(0)->PlayersCarStable : nullptr;
}

// Without a database the career counts as standing at its first bin.
int CareerBin()
{
    return FEDatabase != nullptr ? FEDatabase->GetUserProfile(0)->TheCareerSettings.GetCurrentBin()
                                 : CareerSettings::kFirstBin;
}

bool BriefRaceType(GRace::Type type)
{
    // Lists what is left out, so a race type added later is drawn unless it is named here.
    switch (type)
    {
        case GRace::kRaceType_Challenge:
        case GRace::kRaceType_JumpToSpeedTrap:
        case GRace::kRaceType_JumpToMilestone:
        case GRace::kRaceType_None:
        case GRace::kRaceType_Tollbooth:
            return false;
        default:
            return true;
    }
}

// A texture with no loaded info is replaced by the placeholder's hash, so the image still gets
// something to show.
uint32_t TextureOrPlaceholder(uint32_t texture)
{
    return GetTextureInfo(texture, 0, 0) != nullptr ? texture : FEHashUpper("GENERICPLACEHOLDER");
}

template <typename T> T *NextCircular(bTList<T> &list, T *node)
{
    return node == nullptr ? nullptr : list.GetNextCircular(node);
}
} // namespace

bool QRCarPerformance(FEPlayerCarDB *stable, const FECarRecord *car, Physics::Info::Performance &performance)
{
    // Reset before any check, so a caller that ignores a false result still reads default values
    // and not those of an earlier car.
    performance = Physics::Info::Performance();
    if (stable == nullptr || car == nullptr)
        return false;
    Attrib::Gen::pvehicle vehicle(car->VehicleKey);
    // A customized car's record is written into the vehicle before the estimate, so its installed
    // upgrades count; other cars are rated from the attributes of their key alone.
    if (car->IsCustomized())
        stable->WriteRecordIntoPhysics(car->Handle, vehicle);
    return Physics::Info::EstimatePerformance(vehicle, performance);
}

void QRRivalUnlockText(char *buffer, int size, int n, uint32_t label)
{
    if (buffer == nullptr || size <= 0)
        return;
    char aliasName[64];
    // The number is padded to two digits: n = 7 looks up "blacklist_rival_07_aka".
    FEngSNPrintf(aliasName, sizeof(aliasName), "blacklist_rival_%02d_aka", n);
    // Looked up without the missing-label stand-in: that text read inside the sentence is no alias.
    const char *alias = SearchForString(FEHashUpper(aliasName));
    const bool noAlias = alias == nullptr || alias[0] == '\0';
    FECheckedSNPrintf(buffer, size, GetLocalizedString(label),
                      {FEFormatArg::String(noAlias ? "" : alias), FEFormatArg::Int(n)});
    if (!noAlias)
        return;
    // A rival with no alias is named by its number alone: the gap left for the alias closes up.
    int out = 0;
    // Compacts in place: out never runs ahead of in, so no character is overwritten before it is
    // read. A space is kept only after a written character that is not a space, which also drops
    // leading ones. "Beat  (5) " becomes "Beat (5) " here, and the loop below trims the last
    // space.
    for (int in = 0; buffer[in] != '\0'; ++in)
        if (buffer[in] != ' ' || (out > 0 && buffer[out - 1] != ' '))
            buffer[out++] = buffer[in];
    while (out > 0 && buffer[out - 1] == ' ')
        --out;
    buffer[out] = '\0';
}

MenuScreen *CreateQRBrief(ScreenConstructorData *sd)
{
    return new UIQRBrief(sd);
}

UIQRBrief::UIQRBrief(ScreenConstructorData *sd) : MenuScreen(sd)
{
    const char *package = GetPackageName();
    AccelerationSlider.Init(package, "ACCELERATION", 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, kSliderWidth);
    TopSpeedSlider.Init(package, "TOPSPEED", 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, kSliderWidth);
    HandlingSlider.Init(package, "HANDLING", 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, kSliderWidth);
    // The settings start from their defaults; each roulette step then rolls new ones for the race
    // it lands on.
    raceSettings.Default();
    BuildCarList();
    BuildTrackList();
    // Queued after both lists are built, because StartRoulette goes back to the menu if it finds
    // either one empty.
    if (cFEng *feng = FE())
        feng->QueueGameMessage(FE_MSG_PAD_BUTTON5, package, 0xFF);
}

UIQRBrief::~UIQRBrief()
{
    DeleteSelectables(FilteredCarsList);
    DeleteSelectables(FilteredTracksList);
}

void UIQRBrief::BuildCarList()
{
    FEPlayerCarDB *stable = Stable();
    if (stable == nullptr)
        return;
    const int bin = CareerBin();
    for (int i = 0; i < FEPlayerCarDB::kNumCars; ++i)
    {
        const FECarRecord *car = stable->GetCarByIndex(i);
        if (!car->IsValid() || !car->MatchesFilter(kBriefCarFilter) || car->FEKey == kExcludedCollection)
            continue;
        const Attrib::Gen::frontend fe(car->FEKey);
        const int unlockedAt = fe.UnlockedAt();
        // Keeps cars from one bin below the current one to three above, both ends included: at bin
        // 10 those with 9 to 13 pass, while 8 and 14 are skipped.
        if (unlockedAt < bin - 1 || unlockedAt > bin + 3)
            continue;
        // The list keeps the car's handle and not its record; SelectedCarRecord looks the record
        // up again at each use.
        FilteredCarsList.AddTail(new SelectableCar(car->Handle, false));
    }
}

void UIQRBrief::BuildTrackList()
{
    GRaceDatabase *database = GRaceDatabase::mObj;
    if (database == nullptr)
        return;
    const uint32_t excluded = Attrib::StringHash32("19.8.31");
    for (unsigned int i = 0; i < database->GetRaceCount(); ++i)
    {
        GRaceParameters *race = database->GetRaceParameters(i);
        if (race == nullptr || !BriefRaceType(race->GetRaceType()))
            continue;
        // A race has to pass both checks, available as an event and unlocked for quick race, and
        // must not be the one event left out by its hash.
        const uint32_t hash = race->GetEventHash();
        if (hash == excluded || !UnlockSystem::IsEventAvailable(hash) ||
            !UnlockSystem::IsTrackUnlocked(UNLOCK_QUICK_RACE, hash, 0))
            continue;
        FilteredTracksList.AddTail(new SelectableTrack(race, false, 0));
    }
}

// Null when there is no stable or nothing has been drawn yet, so callers have to test the result.
FECarRecord *UIQRBrief::SelectedCarRecord() const
{
    FEPlayerCarDB *stable = Stable();
    return stable != nullptr && pSelectedCar != nullptr ? stable->GetCarRecordByHandle(pSelectedCar->mHandle)
                                                        : nullptr;
}

void UIQRBrief::StartRoulette()
{
    // Nothing to draw from: back to the quick-race menu instead of a draw from an empty list.
    if (FilteredCarsList.IsEmpty() || FilteredTracksList.IsEmpty())
    {
        if (cFEng *feng = FE())
            feng->QueuePackageSwitch("MainMenu_Sub.fng", 0, 0, false);
        return;
    }
    // The check above guarantees at least one entry in each list. The picks are only starting
    // points, since each step of the roulette moves them on. Pressing the button again during a
    // run draws anew and restarts the count.
    pSelectedCar = static_cast<SelectableCar *>(FilteredCarsList.GetNode(bRandom(FilteredCarsList.CountElements())));
    pSelectedTrack =
        static_cast<SelectableTrack *>(FilteredTracksList.GetNode(bRandom(FilteredTracksList.CountElements())));
    randomCount = kRouletteSteps;
    if (GarageMainScreen *garage = GarageMainScreen::GetInstance())
        garage->DisableCarRendering();
    if (cFEng *feng = FE())
        feng->QueuePackageMessage(kMsgLoaderAppear, GetPackageName(), nullptr);
    FEngSetScript(GetPackageName(), kUnlockNotice, FE_SCRIPT_HIDE, true);
}

void UIQRBrief::StepRoulette()
{
    // Ticks keep coming after the roulette has stopped; a count of 0 makes them do nothing until
    // the next draw.
    if (randomCount <= 0 || pSelectedCar == nullptr || pSelectedTrack == nullptr)
        return;
    // Both selections move one place per tick and wrap at the end of their list. In a list of 3,
    // starting at index 1, four steps visit 2, 0, 1 and 2.
    pSelectedCar = NextCircular(FilteredCarsList, pSelectedCar);
    pSelectedTrack = NextCircular(FilteredTracksList, pSelectedTrack);
    // Rolled after the track has moved, because the options depend on the race type, and before
    // RefreshDisplay, which prints them. The values from the last step are the ones CommitDraw
    // uses.
    if (FEDatabase != nullptr)
        FEDatabase->GetRandomRaceOptions(&raceSettings, pSelectedTrack->pRaceParams->GetRaceType());
    RefreshDisplay();
    --randomCount;
    if (g_pJVXSound != nullptr)
        g_pJVXSound->PlayUISoundFX(UISND_QUICK_GAMBLE_BLIP);
    // The car is loaded into the viewer only for the final pick; the steps before it change just
    // the texts, logos and bars.
    if (randomCount == 0)
        ShowDrawnCar();
}

void UIQRBrief::ShowDrawnCar()
{
    FECarRecord *car = SelectedCarRecord();
    if (car == nullptr)
        return;
    const Attrib::Gen::frontend fe(car->FEKey);
    // Among the cars BuildCarList lets in, this holds for those one bin below the current one. At
    // bin 10 a car with 9 shows the notice, and the text names rival 9 + 1 = 10.
    if (static_cast<int>(fe.UnlockedAt()) < CareerBin())
    {
        FEngSetScript(GetPackageName(), kUnlockNotice, FEHashUpper("APPEAR"), true);
        char text[256];
        QRRivalUnlockText(text, sizeof(text), fe.UnlockedAt() + 1);
        FEPrintf(GetPackageName(), static_cast<int>(kUnlockNotice), "%s", text);
    }
    RideInfo ride;
    // Stable() cannot be null here, since SelectedCarRecord found a record through it.
    Stable()->BuildRideForPlayer(car->Handle, 0, &ride);
    // The random look exists only in this ride. CommitDraw later reads the ride back from the
    // viewer to race the same car that was shown.
    ride.SetRandomPaint();
    ride.SetRandomParts();
    CarViewer::SetRideInfo(&ride, CarViewer::SET_RIDE_INFO_REASON_LOAD_CAR, CarViewer::eCARVIEWER_PLAYER1_CAR);
}

void UIQRBrief::RefreshDisplay()
{
    const char *package = GetPackageName();
    FEPlayerCarDB *stable = Stable();
    FECarRecord *car = SelectedCarRecord();
    if (car != nullptr)
    {
        if (FEImage *logo = FEngFindImage(package, kManuLogo))
            FEngSetTextureHash(logo, TextureOrPlaceholder(car->GetManuLogoHash()));
        if (FEImage *logo = FEngFindImage(package, kCarLogo))
            FEngSetTextureHash(logo, TextureOrPlaceholder(car->GetLogoHash()));
    }
    if (pSelectedTrack != nullptr)
    {
        const GRaceParameters *race = pSelectedTrack->pRaceParams;
        const int type = race->GetRaceType();
        FEngSetLanguageHash(package, 0xB5154998, cFrontendDatabase::GetRaceNameHash(type));
        if (FEImage *icon = FEngFindImage(package, kRaceIcon))
            FEngSetTextureHash(icon, cFrontendDatabase::GetRaceIconHash(type));
        const uint32_t trackName = cFrontendDatabase::CalcLanguageHash("TRACKNAME_", race);
        // A race whose name has no translated string shows its event ID instead.
        if (DoesStringExist(trackName))
            FEngSetLanguageHash(package, 0xB5154999, trackName);
        else
            FEPrintf(package, static_cast<int>(0xB5154999), "%s", race->GetEventID());
        // Without a database the length is shown in miles.
        const bool metric =
            FEDatabase != nullptr && FEDatabase->GetUserProfile(0)->GetOptions()->TheGameplaySettings.SpeedoUnits == 1;
        const char *unit = GetLocalizedString(metric ? kKilometres : kMiles);
        // The length in the unit its label names, as the track select prints it.
        FEPrintf(package, static_cast<int>(0xB515499A), "%$0.1f %s",
                 UIQRTrackSelect::LengthInUnits(race->GetRaceLengthMeters(), metric), unit != nullptr ? unit : "");
        // Laps are printed for circuit and knockout races only; the other types show "--",
        // whatever lap count the settings hold.
        if (type == GRace::kRaceType_Circuit || type == GRace::kRaceType_Knockout)
            FEPrintf(package, static_cast<int>(0xB515499B), "%d", raceSettings.NumLaps);
        else
            FEPrintf(package, static_cast<int>(0xB515499B), "--");
        ShowSettings(package, type, raceSettings);
    }
    Physics::Info::Performance performance;
    // The result is not needed: with no car or no stable the values are the defaults set at the
    // start of the call, and the bars are drawn from those.
    QRCarPerformance(stable, car, performance);
    // Each entry holds a reference to the slider, so the loop below updates the screen's own
    // sliders and not copies.
    struct
    {
        TwoStageSlider &slider;
        float value;
    } bars[] = {{AccelerationSlider, performance.Acceleration},
                {TopSpeedSlider, performance.TopSpeed},
                {HandlingSlider, performance.Handling}};
    for (auto &bar : bars)
    {
        // The preview is set to the same value as the bar, so no difference between the two is
        // shown.
        bar.slider.SetValue(bar.value);
        bar.slider.SetPreviewValue(bar.value);
        bar.slider.Draw();
    }
}

void UIQRBrief::ShowSettings(const char *package, int raceType, const RaceSettings &settings)
{
    FEPrintf(package, static_cast<int>(0xB515499C), "%d", settings.NumOpponents);
    // Only a drag races without traffic (its race drops the density); a sprint races the drawn
    // level, as its track options offer it, so the brief names that level.
    const bool noTraffic = raceType == GRace::kRaceType_Drag;
    FEngSetLanguageHash(package, 0xB515499D, noTraffic ? kNoTraffic : QRTrafficLabel(settings.TrafficDensity));
    // Each setting in a string of its own, so that the catch-up does not hide the AI skill.
    FEngSetLanguageHash(package, kAISkillString, QRAISkillLabel(settings.AISkill));
    FEngSetLanguageHash(package, kCatchUpString, QRCatchUpLabel(settings.CatchUp));
}

void UIQRBrief::StartRace()
{
    if (CommitDraw())
        RaceStarter::StartRace();
}

// Writes the draw to where the race start reads it: the selected car, the scratch record and the
// startup race. Returns false before changing anything if a needed part is absent, and StartRace
// then does not start a race.
bool UIQRBrief::CommitDraw()
{
    FEPlayerCarDB *stable = Stable();
    FECarRecord *chosen = SelectedCarRecord();
    GRaceDatabase *database = GRaceDatabase::mObj;
    // Stable() is null when FEDatabase is, so this test also covers the use of the database below.
    if (stable == nullptr || chosen == nullptr || pSelectedTrack == nullptr || database == nullptr)
        return false;
    FECarRecord *scratch = stable->GetCarRecordByHandle(FEPlayerCarDB::kScratchHandle);
    // A stable without the scratch record races the drawn car itself, never a car it does not hold.
    FEDatabase->GetQuickRaceSettings(cFrontendDatabase::kNumRaceTypes)->SelectedCar[0] =
        scratch != nullptr ? FEPlayerCarDB::kScratchHandle : chosen->Handle;
    if (scratch != nullptr)
    {
        // The scratch record takes on the drawn car's keys, so the look and nitrous written below
        // go to the scratch car's customization and leave the drawn car's own record as it was.
        scratch->FEKey = chosen->FEKey;
        scratch->VehicleKey = chosen->VehicleKey;
        scratch->FilterBits = kScratchFilter;
        if (FECustomizationRecord *record = stable->GetCustomizationRecordByHandle(scratch->Customization))
        {
            // Takes the ride the viewer holds, with the paint and parts picked in ShowDrawnCar. If
            // the viewer has none, the customization keeps what it had.
            if (const RideInfo *ride = CarViewer::GetRideInfo(CarViewer::eCARVIEWER_PLAYER1_CAR))
                record->WriteRideIntoRecord(ride);
            Attrib::Gen::pvehicle vehicle(scratch->VehicleKey);
            // The drawn car races with the highest nitrous level its vehicle allows. The level is
            // set on the vehicle and also stored in the record, which is what remains once the
            // local vehicle is gone.
            const int nitrous = Physics::Upgrades::GetMaxLevel(vehicle, Physics::Upgrades::PUT_NOS);
            Physics::Upgrades::SetLevel(vehicle, Physics::Upgrades::PUT_NOS, nitrous);
            record->InstalledPhysics.Part[Physics::Upgrades::PUT_NOS] = nitrous;
        }
    }
    GRaceCustom *custom = database->AllocCustomRace(pSelectedTrack->pRaceParams);
    if (custom != nullptr)
    {
        // The order matters: the custom race is filled before it is made the startup race, and
        // freed only after that.
        cFrontendDatabase::FillCustomRace(custom, &raceSettings);
        database->SetStartupRace(custom, GRace::kRaceContext_QuickRace);
        database->FreeCustomRace(custom);
    }
    return true;
}

void UIQRBrief::NotificationMessage(uint32_t msg, FEObject *, uint32_t param1, uintptr_t)
{
    switch (msg)
    {
        case FE_MSG_PAD_BUTTON5:
            StartRoulette();
            break;
        case FE_MSG_TICK:
            StepRoulette();
            break;
        case FE_MSG_PAD_ACCEPT:
            // Accepting only makes the pad that pressed it player 0's controller; the race itself
            // waits for the exit-complete message.
            if (FEDatabase != nullptr)
                FEDatabase->SetPlayersJoystickPort(0, FEngMapJoyParamToJoyport(param1));
            break;
        case FE_MSG_PAD_BACK:
            if (cFEng *feng = FE())
                feng->QueuePackageSwitch("MainMenu_Sub.fng", 0, 0, false);
            break;
        case FE_MSG_EXIT_COMPLETE:
            StartRace();
            break;
        default:
            break;
    }
}
