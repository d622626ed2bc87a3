// The career half of a profile: defaults, cash, the case-file name, the starting marker, and the
// two ways into the career.
#include "base/bmath.h"
#include "base/bprintf.h"
#include "base/string_hash.h"
#include "gameplay/race_database_entry.h"
#include "gameplay/race_parameters.h"
#include "main/config_item.h"
#include "profile/career_awards.h"
#include "profile/fe_database_entry.h"
#include "profile/memcard_screens.h"
#include "profile/memory_card.h"
#include "ui/fe_hash.h"
#include "ui/fe_manager.h"
#include "ui/language.h"
#include "ui/ui_startup.h"

#include <cctype>
#include <cstring>

namespace
{
// The title code that opens a case-file name.
constexpr const char *kCaseFileTitle = "CD";

// Without a race database no race counts as completed.
bool RaceCompletedInCareer(const char *eventId)
{
    return GRaceDatabase::mObj != nullptr &&
           GRaceDatabase::mObj->CheckRaceScoreFlags(Attrib::StringHash32(eventId), GRaceDatabase::kCompleted_ContextCareer);
}

// The race becomes the start-up race of the career.
void SetCareerStartupRace(const char *eventId)
{
    GRaceDatabase *races = GRaceDatabase::mObj;
    GRaceParameters *race = races != nullptr && eventId != nullptr ? races->GetRaceFromHash(Attrib::StringHash32(eventId)) : nullptr;
    // The custom race is needed only for the SetStartupRace call and is handed back right after
    // it. If the id is null, the race is unknown or none can be allocated, the start-up race stays
    // as it was.
    GRaceCustom *custom = race != nullptr ? races->AllocCustomRace(race) : nullptr;
    if (custom == nullptr)
        return;
    races->SetStartupRace(custom, GRace::kRaceContext_Career);
    races->FreeCustomRace(custom);
}

void CancelNextAutoSave()
{
    if (MemoryCard::s_pThis != nullptr)
        MemoryCard::s_pThis->m_bCancelNextAutoSave = true;
}

// The opening race's car: the starting preset, in the career and the current race type's slot.
void SelectStartingCar(CareerSettings &career)
{
    const unsigned int start = FEHashUpper("HEROCAREERSTART");
    // Replaces the car that StartNewCareer or the profile had chosen before.
    career.CurrentCar = start;
    if (FEDatabase != nullptr)
        FEDatabase->GetQuickRaceSettings(FEDatabase->RaceMode)->SelectedCar[0] = start;
}

void SetSafehouseGarage()
{
    if (FEManager *manager = FEManager::Get())
        manager->SetGarageType(GARAGETYPE_CAREER_SAFEHOUSE);
    if (FEDatabase != nullptr)
        FEDatabase->ClearGameMode(eFE_GAME_MODE_CAREER_MANAGER);
}
} // namespace

// CaseFileName is not reset here; StartNewCareer generates a new one after this call.
void CareerSettings::Default()
{
    CurrentCash = 0;
    CurrentBin = kFirstBin;
    CurrentCar = 0;
    SpecialFlags = 0;
    AdaptiveDifficulty = 0;
    for (int i = 0; i < kNumSMSMessages; ++i)
    {
        char label[32];
        bSNPrintf(label, static_cast<int>(sizeof(label)), "SMS_MESSAGE_%d", i);
        // A slot's index is its message number, and it is kept only if the language has that text.
        // Slot 7 looks for "SMS_MESSAGE_7" and holds 7, or kNoMessage when there is none. The last
        // index, 149, stays clear of the 0xFF marker.
        SMSMessages[i].Handle = DoesStringExist(bStringHash(label)) ? static_cast<unsigned char>(i) : SMSMessage::kNoMessage;
        SMSMessages[i].Flags = 0;
        SMSMessages[i].SortOrder = 0;
    }
    SMSSortOrder = 0;
}

void CareerSettings::AwardOneTimeCashBonus(bool withCash)
{
    // The flag is set even when no cash is paid. It is not tested here; callers can ask
    // HasCashBonusBeenAwarded.
    Set(CS_CASH_BONUS_AWARDED);
    if (withCash)
        CurrentCash += 10000;
}

void CareerSettings::GenerateCaseFileName()
{
    // One zeroed byte more than the profile name, so the copy is terminated even when the name
    // fills its field.
    char name[UserProfile::kNameSize + 1] = {};
    if (FEDatabase != nullptr)
        memcpy(name, FEDatabase->GetUserProfile(0)->ProfileName, UserProfile::kNameSize);
    // The X's pad short names and the length limit cuts the rest. With the number 1069, "Alex"
    // gives "CD-1069-ALEX" and "Al" gives "CD-1069-ALXX".
    memset(CaseFileName, 0, sizeof(CaseFileName));
    // 12 characters and the terminator.
    bSNPrintf(CaseFileName, 13, "%s-%d-%.4sXXX", kCaseFileTitle, 1069 + bRandom(6579), name);
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // plain char can hold for accented letters.
    for (char &c : CaseFileName)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
}

void CareerSettings::TryAwardDemoMarker()
{
    if (HasBeenAwardedDemoMarker())
        return;
    TheFEMarkerManager.AddMarkerToInventory(FEMarkerManager::MARKER_ENGINE, 0);
    SetAwardedDemoMarker();
}

void CareerSettings::StartNewCareer(bool start)
{
    // Must come first, since it clears the car, the bin and the flags that the following steps
    // set.
    Default();
    if (FEDatabase != nullptr)
        CurrentCar = FEDatabase->GetDefaultCar();
    GenerateCaseFileName();
    Set(CS_CAREER_STARTED);
    // With both switches on, the career begins past the opening bin with its races marked
    // complete. CurrentCar keeps the default car if the demo car cannot be created.
    if (SkipCareerIntro && SkipDDayRaces)
    {
        CurrentBin = 15;
        if (GRaceDatabase::mObj != nullptr)
            GRaceDatabase::mObj->SimulateDDayComplete();
        if (FEDatabase != nullptr)
        {
            FEPlayerCarDB &stable = FEDatabase->GetUserProfile(0)->PlayersCarStable;
            stable.CreateNewCareerCar(0x2CF385B2u);
            if (const FECarRecord *car = stable.CreateNewCareerCar(bStringHash("E3_DEMO_CAR")))
                CurrentCar = car->Handle;
        }
    }
    // Placed after Default, which clears the flag this call tests, and before the return below, so
    // a career that is only prepared gets its marker too.
    TryAwardDemoMarker();
    if (!start)
        return;
    if (FEDatabase != nullptr)
        FEDatabase->FEGameMode = eFE_GAME_MODE_CAREER;
    if (SkipDDayRaces)
    {
        SetSafehouseGarage();
        if (SkipCareerIntro)
            CurrentBin = 15;
        return;
    }
    SelectStartingCar(*this);
    // The career leaves the front end for its opening race: no card-screen visit goes on.
    gMemcardSetup.Clear();
    SetCareerStartupRace("16.1.0");
    RaceStarter::StartCareerFreeRoam();
}

void CareerSettings::ResumeCareer()
{
    // Three ways on: the first bin leads to the opening races or free roam, a pending finale to
    // its race, and anything else to the safehouse. In bin 16 with "16.2.1" completed, free roam
    // starts without a start-up race being set here.
    const bool openingDone = SkipDDayRaces || RaceCompletedInCareer("16.2.1");
    const bool finalePending = !HasBeatenCareer() && RaceCompletedInCareer("1.2.3");
    if (CurrentBin == kFirstBin)
    {
        if (!openingDone)
        {
            SelectStartingCar(*this);
            const char *next = GRaceDatabase::mObj != nullptr ? GRaceDatabase::mObj->GetNextDDayRace() : nullptr;
            SetCareerStartupRace(next);
            // The next autosave is kept only when the opening starts again from its first race.
            // The null test must come first, as strcmp cannot take a null pointer.
            if (next == nullptr || strcmp(next, "16.1.0") != 0)
                CancelNextAutoSave();
        }
        RaceStarter::StartCareerFreeRoam();
    }
    else if (finalePending)
    {
        SetCareerStartupRace("1.8.1");
        RaceStarter::StartCareerFreeRoam();
        CancelNextAutoSave();
    }
    else
        SetSafehouseGarage();
    // Runs after every branch, so the career mode is also set after SetSafehouseGarage has cleared
    // the career manager mode.
    if (FEDatabase != nullptr)
        FEDatabase->SetGameMode(eFE_GAME_MODE_CAREER);
}

namespace
{
// Returns the hash of the label, not its text: handle 12 with "SMS_FROM_%d" hashes "SMS_FROM_12".
// The format must take exactly one int.
unsigned int SMSLabel(const char *format, unsigned char handle)
{
    char text[64];
    bSNPrintf(text, static_cast<int>(sizeof(text)), format, static_cast<int>(handle));
    return bStringHash(text);
}
} // namespace

unsigned int SMSMessage::GetMsgHash() const
{
    return SMSLabel("SMS_MESSAGE_%d", Handle);
}
unsigned int SMSMessage::GetFromHash() const
{
    return SMSLabel("SMS_FROM_%d", Handle);
}
unsigned int SMSMessage::GetVoiceHash() const
{
    return SMSLabel("SMS_VOICE_%d", Handle);
}
unsigned int SMSMessage::GetSubjectHash() const
{
    return SMSLabel("SMS_SUBJECT_%d", Handle);
}
