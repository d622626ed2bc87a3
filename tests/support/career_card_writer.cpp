#include "support/career_card_writer.h"

#include "attrib/attrib_key.h"
#include "base/utl_com.h"
#include "events/event_catalogue.h"
#include "gameplay/gmanager.h"
#include "gameplay/gvault.h"
#include "gameplay/race_database_entry.h"
#include "gameplay/race_parameters.h"
#include "gameplay/race_saves.h"
#include "main/main_loop.h"
#include "main/main_program.h"
#include "profile/career_awards.h"
#include "profile/fe_database_entry.h"
#include "profile/memory_card.h"
#include "support/career_disc_writer.h"
#include "support/pursuit_fake.h"

#include <bit>
#include <filesystem>
#include <vector>

namespace testsupport
{
namespace
{
// The career's figures as a pursuit reports them at its end.
class CardPursuit : public UTL::COM::Object, public PursuitFake
{
  public:
    explicit CardPursuit(const CareerCardPursuit &p) : UTL::COM::Object(1), PursuitFake(this), mP(p) {}

    bool IsPerpBusted() const override { return mP.busted; }
    float GetPursuitDuration() const override { return mP.seconds; }
    int GetTotalNumCopsInvolved() const override { return mP.cops; }
    int GetNumCopsDamaged() const override { return mP.copsDamaged; }
    int GetNumCopsDestroyed() const override { return mP.copsDestroyed; }
    int GetNumHeliSpawns() const override { return mP.helicopters; }
    int GetNumRoadblocksDodged() const override { return mP.roadblocksDodged; }
    int GetNumSpikeStripsDodged() const override { return mP.spikeStripsDodged; }
    int GetNumCopCarsDeployed() const override { return mP.copCarsDeployed; }
    int GetNumSupportVehiclesDeployed() const override { return mP.supportVehiclesDeployed; }
    int GetNumRoadblocksDeployed() const override { return mP.roadblocksDeployed; }
    int GetNumSpikeStripsDeployed() const override { return mP.spikeStripsDeployed; }
    int GetNumTrafficCarsHit() const override { return mP.trafficCarsHit; }
    int GetNumPropertyDamaged() const override { return mP.propertiesDamaged; }
    int GetValueOfPropertyDamaged() const override { return mP.propertyDamageValue; }
    // The police's own prices of what they spent (AIPursuit::CalcTotalCostToState).
    int CalcTotalCostToState() const override
    {
        return 5000 * mP.copsDestroyed + 2000 * mP.helicopters + 500 * mP.roadblocksDeployed +
               250 * mP.copsDamaged + 500 * mP.trafficCarsHit + 250 * mP.spikeStripsDeployed +
               250 * mP.copCarsDeployed + 450 * mP.supportVehiclesDeployed + mP.propertyDamageValue;
    }

  private:
    CareerCardPursuit mP;
};

// The one career a writer run saves, and how far its save has come.
struct WriterRun
{
    const CareerCard *card = nullptr;
    enum Stage
    {
        kWaiting,
        kSaving,
        kSaved,
        kFailed,
    } stage = kWaiting;
    std::string error;
};
WriterRun gRun;

void AtFrame(const char *call, float)
{
    if (std::string_view(call) != "MainLoopBreakpoint")
        return;
    MemoryCard *card = MemoryCard::s_pThis;
    if (gRun.stage == WriterRun::kWaiting)
    {
        if (FEDatabase == nullptr || card == nullptr || card->GetLibrary() == nullptr)
            return;
        UserProfile &profile = *FEDatabase->GetUserProfile(0);
        if (!FillCareerProfile(profile, *gRun.card, &gRun.error))
        {
            gRun.stage = WriterRun::kFailed;
            ExitTheGameFlag = 1;
            return;
        }
        // No card screen runs without the front end: the library's messages take their default
        // answers, as a save with its messages hidden does.
        card->m_bInBootSequence = false;
        card->ShowMessages(false);
        card->Save(gRun.card->profileName.c_str());
        gRun.stage = WriterRun::kSaving;
        return;
    }
    if (gRun.stage == WriterRun::kSaving && card->m_MemOp == MemoryCard::MO_NONE &&
        !MemoryCard::IsCardBusy())
    {
        // The service marks the profile loaded once its save is on the card.
        if (FEDatabase->bProfileLoaded)
            gRun.stage = WriterRun::kSaved;
        else
        {
            gRun.stage = WriterRun::kFailed;
            gRun.error = "the card service did not save the profile (error " +
                         std::to_string(card->GetLastError()) + ")";
        }
        ExitTheGameFlag = 1;
    }
}

// The score of the disc's race of the event ID, null when the disc has no such race; race, when
// given, gets the race.
GRaceSaveInfo *ScoreOf(const std::string &eventID, GRaceParameters **race = nullptr)
{
    GRaceDatabase *races = GRaceDatabase::mObj;
    GRaceParameters *found = races != nullptr ? races->GetRaceFromHash(Attrib::StringHash32(eventID.c_str())) : nullptr;
    if (race != nullptr)
        *race = found;
    return found != nullptr ? races->GetScoreInfo(found->GetEventHash()) : nullptr;
}

// The bin's rival race opened, as the free roam's ladder opens it once the bin's asks are met, and
// won when asked.
bool OpenRivalRace(int bin, bool won, std::string *error)
{
    const std::string eventID = CareerBossEventID(bin);
    GRaceSaveInfo *score = ScoreOf(eventID);
    if (score == nullptr)
    {
        *error = "the disc has no rival race " + eventID;
        return false;
    }
    score->mFlags |= GRaceDatabase::kUnlocked_Career;
    if (won)
        score->mFlags |= GRaceDatabase::kCompleted_ContextCareer;
    return true;
}

// What a race's win opens ("UnlockRaces"), as the win opens it in play: read from the race's own
// record, which its vault holds, so the vault is loaded first.
bool OpenWhatItsWinOpens(GRaceDatabase &races, const GRaceParameters &race, std::string *error)
{
    if (!race.EnsureLoaded() || race.GetGameplayObj() == nullptr)
    {
        *error = std::string("the disc's race ") + race.GetEventID() + " could not be loaded";
        return false;
    }
    races.UnlockRacesOf(race);
    return true;
}

// An event of the career won, as its win records it, its bin's progress counting it; one its career
// has not opened cannot be.
bool WinEvent(const std::string &eventID, std::string *error)
{
    GRaceParameters *race = nullptr;
    GRaceSaveInfo *score = ScoreOf(eventID, &race);
    if (score == nullptr)
    {
        *error = "the disc has no event " + eventID;
        return false;
    }
    if ((score->mFlags & GRaceDatabase::kUnlocked_Career) == 0)
    {
        *error = "the career has not opened the event " + eventID;
        return false;
    }
    score->mFlags |= GRaceDatabase::kCompleted_ContextCareer;
    GRaceDatabase::mObj->RefreshBinProgress();
    return OpenWhatItsWinOpens(*GRaceDatabase::mObj, *race, error);
}

// A career past its first bin has won the opening races: their scores say so, as each win records
// it, and each has opened what its win opens. Without them the safehouse's return to the city
// would start the first opening race; with them and no intro done, its free roam would play the
// safehouse introduction again.
bool CompleteOpening(std::string *error)
{
    GRaceDatabase *races = GRaceDatabase::mObj;
    if (races == nullptr)
    {
        *error = "the disc has no race database";
        return false;
    }
    for (const char *id : GRaceDatabase::sDDayRaces)
    {
        GRaceParameters *race = races->GetRaceFromHash(Attrib::StringHash32(id));
        GRaceSaveInfo *score = race != nullptr ? races->GetScoreInfo(race->GetEventHash()) : nullptr;
        if (score == nullptr)
        {
            *error = std::string("the disc has no opening race ") + id;
            return false;
        }
        score->mFlags |= GRaceDatabase::kUnlocked_Career | GRaceDatabase::kCompleted_ContextCareer;
        if (!OpenWhatItsWinOpens(*races, *race, error))
            return false;
    }
    // The opening's end took the career to its safehouse, whose marker is where every later free
    // roam from the safehouse starts.
    if (GManager::Exists())
    {
        const uint32_t safehouse = Attrib::StringToKey(CityCareerLayout::kSafeHouseMarker);
        GManager::Get()->SetFreeRoamFromSafeHouseStartMarker(safehouse);
        GManager::Get()->SetFreeRoamStartMarker(safehouse);
    }
    return true;
}

// A career in a later bin has beaten the rivals of the bins above it: their races' scores say so,
// as each win records it, so that the free roam's ladder asks for the career's own rival, and each
// win has opened the next bin's events.
bool CompleteBeatenRivals(int bin, std::string *error)
{
    GRaceDatabase *races = GRaceDatabase::mObj;
    for (int above = CityCareerLayout::kFirstRivalBin; above > bin; --above)
    {
        const GRaceBin *rivalBin = races != nullptr ? races->GetBinNumber(above) : nullptr;
        if (rivalBin == nullptr || rivalBin->GetBossRaceCount() == 0)
        {
            *error = "the disc has no rival race in bin " + std::to_string(above);
            return false;
        }
        for (unsigned int i = 0; i < rivalBin->GetBossRaceCount(); ++i)
        {
            GRaceSaveInfo *score = races->GetScoreInfo(rivalBin->GetBossRaceHash(i));
            if (score == nullptr)
            {
                *error = "the disc has no score for bin " + std::to_string(above) + "'s rival race";
                return false;
            }
            score->mFlags |= GRaceDatabase::kUnlocked_Career | GRaceDatabase::kCompleted_ContextCareer;
            const GRaceParameters *boss = races->GetRaceFromHash(rivalBin->GetBossRaceHash(i));
            if (boss == nullptr)
            {
                *error = "the disc has no rival race of bin " + std::to_string(above);
                return false;
            }
            if (!OpenWhatItsWinOpens(*races, *boss, error))
                return false;
        }
    }
    return true;
}

// A career in a bin has entered each bin from the first rival's down to its own, and each entry
// awarded the bin's baseline unlocks (its performance levels), as entering it in play does.
bool AwardBinUnlocks(int bin, std::string *error)
{
    GRaceDatabase *races = GRaceDatabase::mObj;
    for (int entered = CityCareerLayout::kFirstRivalBin; entered >= bin; --entered)
    {
        GRaceBin *raceBin = races != nullptr ? races->GetBinNumber(entered) : nullptr;
        if (raceBin == nullptr)
        {
            *error = "the disc has no bin " + std::to_string(entered);
            return false;
        }
        if (GVault *vault = raceBin->GetChildVault(); vault != nullptr && !vault->IsLoaded())
            vault->LoadSyncTransient();
        for (unsigned int i = 0; i < raceBin->GetBaselineUnlockCount(); ++i)
            if (uint32_t unlock = raceBin->GetBaselineUnlock(i))
                new EAwardUpgrade(unlock);
    }
    return true;
}
} // namespace

CareerCard RapSheetCareer(uint8_t bin)
{
    CareerCard card;
    card.bin = bin;
    card.cash = 52000;
    // Stock cars, whose names the disc's language table has.
    card.cars = {0, 1};
    CareerCardPursuit bust;
    bust.busted = true;
    bust.finePaid = true;
    bust.seconds = 30.0f;
    bust.cops = 2;
    bust.copCarsDeployed = 2;
    bust.infractions = kFEInfraction_Speeding | kFEInfraction_Assault;
    CareerCardPursuit longest;
    longest.seconds = 125.0f;
    longest.cops = 6, longest.copsDamaged = 4, longest.copsDestroyed = 2, longest.helicopters = 1;
    longest.roadblocksDodged = 3, longest.spikeStripsDodged = 1;
    longest.copCarsDeployed = 6, longest.supportVehiclesDeployed = 1, longest.roadblocksDeployed = 2;
    longest.spikeStripsDeployed = 1, longest.trafficCarsHit = 3, longest.propertiesDamaged = 2;
    longest.propertyDamageValue = 1800;
    longest.infractions = kFEInfraction_Speeding | kFEInfraction_Racing | kFEInfraction_Resist;
    longest.bounty = 8250;
    CareerCardPursuit shortest;
    shortest.seconds = 48.0f;
    shortest.cops = 3, shortest.copsDamaged = 1, shortest.roadblocksDodged = 1;
    shortest.copCarsDeployed = 3, shortest.roadblocksDeployed = 1, shortest.trafficCarsHit = 1;
    shortest.propertiesDamaged = 1, shortest.propertyDamageValue = 600;
    shortest.infractions = kFEInfraction_Speeding | kFEInfraction_Reckless;
    shortest.bounty = 2400;
    CareerCardPursuit second;
    second.car = 1;
    second.seconds = 70.0f;
    second.cops = 4, second.copsDamaged = 2, second.copsDestroyed = 1, second.spikeStripsDodged = 1;
    second.copCarsDeployed = 4, second.spikeStripsDeployed = 1;
    second.infractions = kFEInfraction_HitAndRun | kFEInfraction_OffRoad;
    second.bounty = 3600;
    card.pursuits = {bust, longest, shortest, second};
    return card;
}

bool FillCareerProfile(UserProfile &profile, const CareerCard &card, std::string *error)
{
    profile.SetProfileName(card.profileName.c_str(), true);
    CareerSettings &career = profile.TheCareerSettings;
    career.StartNewCareer(false);
    FEPlayerCarDB &stable = profile.PlayersCarStable;
    std::vector<FECarRecord *> cars;
    for (uint32_t key : card.cars)
    {
        if (key < CareerCard::kStockCars)
        {
            uint32_t n = key;
            key = FECarRecord::kFreeHandle;
            for (const FECarRecord &stock : stable.CarTable)
                if (stock.IsValid() && stock.MatchesFilter(FILTER_ANY_REGION | FILTER_STOCK) && n-- == 0)
                {
                    key = stock.Handle;
                    break;
                }
        }
        FECarRecord *car = stable.CreateNewCareerCar(key);
        if (car == nullptr || stable.GetCareerRecordByHandle(car->CareerHandle) == nullptr)
        {
            *error = "the stable made no career car of " + std::to_string(key);
            return false;
        }
        cars.push_back(car);
    }
    if (cars.empty())
    {
        *error = "a career card needs a career car";
        return false;
    }
    career.SetCurrentCar(cars[0]->Handle);
    career.SetCurrentBin(card.bin);
    if (!CompleteOpening(error) || !CompleteBeatenRivals(card.bin, error) || !AwardBinUnlocks(card.bin, error))
        return false;
    // The bin the career stands in has its milestones open, as stepping into it in play leaves
    // them: without them its chase milestone could never be met on the card's career.
    if (GManager *manager = GManager::Get())
        manager->EnableBinMilestones(card.bin);
    career.SetHasDoneCareerIntro();
    if (card.rivalRace != CareerCard::kRivalClosed &&
        !OpenRivalRace(card.bin, card.rivalRace == CareerCard::kRivalWon, error))
        return false;
    for (const std::string &eventID : card.eventsWon)
        if (!WinEvent(eventID, error))
            return false;
    career.CurrentCash = card.cash;
    for (const std::string &part : card.backRoomMarkers)
    {
        const auto marker = FEMarkerManager::ConvertBigBangMarkerAward("backroom", part.c_str());
        if (marker == FEMarkerManager::MARKER_NONE || !TheFEMarkerManager.AddMarkerToInventory(marker, 0))
        {
            *error = "no back-room marker for \"" + part + "\"";
            return false;
        }
    }
    if (card.hasRapSheet)
        career.SetHasRapSheet();
    for (const CareerCardPursuit &p : card.pursuits)
    {
        if (p.car < 0 || size_t(p.car) >= cars.size())
        {
            *error = "a pursuit names car " + std::to_string(p.car) + " of " + std::to_string(cars.size());
            return false;
        }
        FECarRecord &car = *cars[size_t(p.car)];
        FECareerRecord &record = *stable.GetCareerRecordByHandle(car.CareerHandle);
        // As a pursuit's end commits it (CommitPursuitToCareer), then the bust's bill.
        CardPursuit pursuit(p);
        profile.CommitPursuitInfo(&pursuit, car.FEKey, p.bounty, uint32_t(std::popcount(p.infractions)));
        record.CommitPursuitCarData(p.infractions, uint32_t(p.bounty), !p.busted);
        if (p.busted)
        {
            career.SetBeenBustedOnce();
            if (record.TheImpoundData.NotifyBusted())
                record.TheImpoundData.BecomeImpounded(FEImpoundData::IMPOUND_REASON_STRIKE_LIMIT_REACHED);
            if (p.finePaid)
                record.ServeAllIncractions();
        }
    }
    return true;
}

bool WriteCareerCard(const std::string &disc, const std::string &cardDir, const CareerCard &card,
                     std::string *error)
{
    std::error_code ec;
    std::filesystem::create_directories(cardDir, ec);
    if (ec)
    {
        *error = "cannot make the card folder " + cardDir + ": " + ec.message();
        return false;
    }
    gRun = WriterRun();
    gRun.card = &card;
    std::vector<std::string> args = {"citydrive", "--disc",  disc,      "--headless", "--frames", "3000",
                                     "--video",   "none",    "--audio", "none",       "--clock",  "stepped",
                                     "--card",    cardDir,   "--config", "SkipFE=1",  "--config",
                                     "SkipFEDisableCops=1",  "--config", "SkipFEDisableTraffic=1"};
    std::vector<char *> argv;
    for (std::string &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    MainSetCallLog(&AtFrame);
    const int status = CitydriveMain(int(args.size()), argv.data());
    MainSetCallLog(nullptr);
    if (gRun.stage == WriterRun::kSaved && status == 0)
        return true;
    *error = gRun.stage == WriterRun::kFailed ? gRun.error
             : gRun.stage == WriterRun::kSaved ? "the game ended with " + std::to_string(status)
                                                : "the game ended before the career was saved";
    return false;
}
} // namespace testsupport
