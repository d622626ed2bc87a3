/*
 * Drives the end-game sequence from one class-wide counter that does two jobs: it picks the
 * package to open next and, already raised by one when that screen is constructed, tells the
 * constructor which text to fill in. An exit message leads to the package switch, then through the
 * creator function to the next screen, which prints profile data into its package's strings.
 * Nothing here resets the counter at the end, so Initialize has to run before the sequence is
 * played again.
 */
#include "hud/game_won_screen.h"

#include "hud/in_game_screen_creators.h"
#include "profile/fe_career_record.h"
#include "profile/fe_database_entry.h"
#include "profile/memcard_screens.h"
#include "profile/memory_card.h"
#include "ui/fe_checked_format.h"
#include "ui/fe_screen_hashes.h"
#include "ui/feng.h"
#include "ui/language.h"

#include <cstring>

namespace
{
// Indexed by the counter before it is raised: at 2 the switch opens RapSheetLogin2_ENDGAME.fng and
// leaves 3, which is kShowingLogin2. Inserting or moving a package therefore means adjusting the
// two constants below as well.
constexpr const char *kSteps[FEGameWonScreen::kNumSteps] = {"Credits.fng", "RapSheetLogin_ENDGAME.fng",
                                                            "RapSheetLogin2_ENDGAME.fng", "RapSheetMain_ENDGAME.fng",
                                                            "MainMenu_Sub.fng"};

// The steps as the screens they open count them (the value after the switch).
constexpr int kShowingLogin2 = 3;
constexpr int kShowingStatistics = 4;

// Pairs the hash of a text object in the package with the hash of the language string that formats
// it. Two objects may share a format, as the name rows do.
struct StatRow
{
    uint32_t string;
    uint32_t format;
};
constexpr StatRow kCaseFileRow = {FEGameWonScreen::kCaseFile, 0xE21D083C};
constexpr StatRow kNameRows[] = {{0xE3DA78E7, 0x6031106E}, {0x22F33E0A, 0x6031106E}};
constexpr StatRow kBountyRow = {0xE3DA78E8, 0x364E4525};
constexpr StatRow kCostToStateRow = {0xE3DA78E9, 0xA355FEDD};
constexpr StatRow kImpoundedRow = {0xE3DA78EA, 0xB1E58DB1};
constexpr StatRow kFinesRow = {0xE3DA78EB, 0x79FB7D16};
constexpr StatRow kEvadedRow = {0xE3DA78EC, 0x463B461B};
constexpr StatRow kBustedRow = {0xE3DA78ED, 0xC5094459};
constexpr StatRow kCarsRow = {0xE3DA78EE, 0x6DEE0C7A};

// The localised formats come from the language file: they print only through the checked formatter.
void PrintStat(const char *package, const StatRow &row, FEFormatArg value)
{
    FECheckedPrintf(package, row.string, GetLocalizedString(row.format), {value});
}

void PrintCount(const char *package, const StatRow &row, long long value)
{
    PrintStat(package, row, FEFormatArg::Int(static_cast<int>(value)));
}
} // namespace

// Counter values other than 3 and 4 build a plain screen with nothing printed, and so does a
// missing database.
FEGameWonScreen::FEGameWonScreen(ScreenConstructorData *sd) : MenuScreen(sd)
{
    if (FEDatabase == nullptr)
        return;
    if (mCurrentScreen == kShowingLogin2)
        ShowLoginPrompt();
    else if (mCurrentScreen == kShowingStatistics)
        ShowFinalStatistics();
}

const char *FEGameWonScreen::NextPackage(int step)
{
    return step >= 0 && step < kNumSteps ? kSteps[step] : nullptr;
}

void FEGameWonScreen::QueuePackageSwitchForNextScreen()
{
    // Taken before the increment: on the last step the counter is 4 here and 5 a line or two
    // later, when this test would fail and the autosave would be skipped.
    const bool last = mCurrentScreen == kNumSteps - 1;
    const char *next = NextPackage(mCurrentScreen);
    ++mCurrentScreen;
    if (next == nullptr || cFEng::Get() == nullptr)
        return;
    // The career is marked beaten as the chase is left, and nothing saves it after that: unsaved,
    // a resume finds the last rival beaten and the game not, and runs the chase again. The card's
    // autosave goes on to the career menu.
    if (MemoryCard *card = MemoryCard::s_pThis; last && card != nullptr && card->ShouldDoAutoSave(false))
        MemcardEnter(nullptr, next, MCO_AutoSave | MCF_Switch, nullptr, nullptr, 0, 0);
    else
        cFEng::Get()->QueuePackageSwitch(next, 0, 0xFF, false);
}

void FEGameWonScreen::NotificationMessage(uint32_t msg, FEObject *, uint32_t, uintptr_t)
{
    if (msg == FE_MSG_EXIT_COMPLETE)
        QueuePackageSwitchForNextScreen();
}

void FEGameWonScreen::ShowLoginPrompt()
{
    const ProfileNameText name(*FEDatabase->GetUserProfile(0));
    FEPrintf(GetPackageName(), static_cast<int>(kLoginPrompt), "> %s", name.Get());
}

void FEGameWonScreen::ShowFinalStatistics()
{
    UserProfile &profile = *FEDatabase->GetUserProfile(0);
    const char *package = GetPackageName();
    const FEPlayerCarDB &stable = profile.PlayersCarStable;
    const ProfileNameText name(profile);

    // A loaded save's case file name need not be terminated.
    char caseFile[CareerSettings::kCaseFileNameSize + 1] = {};
    // Copies the full field into a buffer one byte longer, so the zero left in the last byte ends
    // the text.
    memcpy(caseFile, profile.TheCareerSettings.GetCaseFileName(), CareerSettings::kCaseFileNameSize);
    PrintStat(package, kCaseFileRow, FEFormatArg::String(caseFile));
    for (const StatRow &row : kNameRows)
        PrintStat(package, row, FEFormatArg::String(name.Get()));
    PrintCount(package, kBountyRow, stable.GetTotalBounty());
    PrintCount(package, kCostToStateRow, profile.HighScores.CareerPursuitDetails.GetValue(PD_COST_TO_STATE));
    PrintCount(package, kImpoundedRow, stable.GetNumImpoundedCars());
    PrintCount(package, kFinesRow, stable.GetTotalFines(true));
    PrintCount(package, kEvadedRow, stable.GetTotalEvadedPursuits());
    PrintCount(package, kBustedRow, stable.GetTotalBustedPursuits());
    PrintCount(package, kCarsRow, stable.GetNumCareerCarsWithARecord());
}

MenuScreen *CreateGameWonScreen(ScreenConstructorData *sd)
{
    return new FEGameWonScreen(sd);
}
