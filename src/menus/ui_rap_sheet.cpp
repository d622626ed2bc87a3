/*
 * Prints the police-record pages from profile 0 and moves the player between them. A screen fills
 * its texts in its constructor, remembers what was pressed while it runs, and acts on it when
 * FE_MSG_EXIT_COMPLETE arrives by queuing the next package. The number handed to RapSheetSwitch is
 * the next screen's start argument: it tells the second login from the first and gives the pursuit
 * detail its table row. The shared helpers do the printing and the button arithmetic, and the
 * creators at the end build the screens for the factory.
 */
#include "menus/ui_rap_sheet.h"

#include "attrib/attrib_classes.h"
#include "attrib/attrib_key.h"
#include "audio/jvx_sound.h"
#include "main/timer.h"
#include "menus/menu_screen_creators.h"
#include "menus/ui_rap_sheet_grids.h"
#include "menus/ui_rap_sheet_rankings.h"
#include "profile/fe_database_entry.h"
#include "profile/high_scores.h"
#include "ui/fe_checked_format.h"
#include "ui/fe_object.h"
#include "ui/fe_screen_hashes.h"
#include "ui/feng.h"
#include "ui/language.h"
#include "ui/screen_factory.h"

#include <cstring>

namespace
{
constexpr const char *kCareerMenu = "MainMenu_Sub.fng";
constexpr const char *kIndex = "RapSheetMain.fng";
constexpr uint32_t kCaseFileString = 0x1232703A;
constexpr uint32_t kCaseFileFormat = 0xE21D083C;
constexpr uint32_t kProfileNameFormat = 0x6031106E;
constexpr uint32_t kBountyFormat = 0x364E4525;
constexpr uint32_t kCostToStateFormat = 0xA355FEDD;
constexpr uint32_t kImpoundedFormat = 0xB1E58DB1;
constexpr uint32_t kLoginName = 0x03CC94D6;
constexpr uint32_t kVerdictString = 0x90211462;
constexpr uint32_t kVerdictThresholds = 0xB54D4A41;
constexpr uint32_t kNoPursuitText = 0xE3274304;
// Two groups of the top-evaded page that are hidden together when the table holds no pursuit.
constexpr uint32_t kPursuitGroups[] = {0xEB5E7757, 0x73DCB662};

// The pages of the index by button number, 1 to 6.
constexpr const char *kIndexPages[uiRapSheetMain::kNumPages] = {
    "RapSheetRS.fng", "RapSheetVD.fng", "RapSheetUS.fng", "RapSheetCTS.fng", "RapSheetTEP.fng", "RapSheetRankings.fng",
};

// Names kept in the profile's save may lack their terminator: read at most their size.
template <int N>
void CopyName(char (&out)[N + 1], const char *name)
{
    // Emptied first, so a null name prints as an empty text instead of whatever the caller's
    // buffer held.
    out[0] = '\0';
    if (name != nullptr)
    {
        // The copy takes exactly N bytes and does not stop at a terminator, so name must point to
        // a field of at least N bytes; a shorter literal would be read past its end. A name that
        // fills the whole field is closed by the extra element out[N].
        memcpy(out, name, N);
        out[N] = '\0';
    }
}

const FEPlayerCarDB &Stable(const UserProfile &profile)
{
    return profile.PlayersCarStable;
}

// The index's header and the summary's share their first four rows, at their own objects.
void PrintStandingRows(const char *package, const UserProfile &profile, const uint32_t (&objects)[4])
{
    // The order of the four objects is fixed: profile name, bounty, cost to state, impounded cars.
    // The array reference makes a caller with any other number of objects fail to compile.
    RapSheetPrintText(package, objects[0], kProfileNameFormat, ProfileNameText(profile).Get());
    RapSheetPrintInt(package, objects[1], kBountyFormat, static_cast<int>(Stable(profile).GetTotalBounty()));
    RapSheetPrintInt(package, objects[2], kCostToStateFormat,
                     profile.HighScores.CareerPursuitDetails.GetValue(PD_COST_TO_STATE));
    RapSheetPrintInt(package, objects[3], kImpoundedFormat, Stable(profile).GetNumImpoundedCars());
}

// Printing an empty string replaces the text the object holds, which is how an unused row loses
// its contents without being hidden.
void PrintBlankText(const char *package, uint32_t object)
{
    FEPrintf(package, static_cast<int>(object), "%s", "");
}

// The top-five entry of a row; rows outside the table read as an empty entry.
const TopEvadedPursuitDetail &TopEvaded(const UserProfile &profile, int row)
{
    // Static because a reference to it is returned: it has to outlive the call, and callers can
    // read its fields without testing the row first.
    static const TopEvadedPursuitDetail kNone;
    if (row < 0 || row >= HighScoresDatabase::kNumTopEvaded)
        return kNone;
    // This reference points into the profile itself, so it is good only as long as the profile is.
    return profile.HighScores.TopEvadedPursuitScores[row];
}
} // namespace

// ---- shared ----

UserProfile *RapSheetProfile()
{
    // Callers test the result before reading any record; on null they leave the page with the
    // texts it already has.
    return FEDatabase != nullptr ? FEDatabase->GetUserProfile(0) : nullptr;
}

void RapSheetPrintCaseFile(const char *package)
{
    const UserProfile *profile = RapSheetProfile();
    if (profile == nullptr)
        return;
    // One element more than the stored name, as CopyName needs room for the terminator it adds.
    char name[CareerSettings::kCaseFileNameSize + 1];
    CopyName<CareerSettings::kCaseFileNameSize>(name, profile->TheCareerSettings.GetCaseFileName());
    RapSheetPrintText(package, kCaseFileString, kCaseFileFormat, name);
}

void RapSheetPrintInt(const char *package, uint32_t object, uint32_t formatLabel, int value)
{
    // The format is the label's text in the current language, not a literal, so the argument
    // travels with its type. A translation can place the number anywhere in its sentence.
    FECheckedPrintf(package, object, GetLocalizedString(formatLabel), {FEFormatArg::Int(value)});
}

void RapSheetPrintText(const char *package, uint32_t object, uint32_t formatLabel, const char *text)
{
    // Here text must be terminated; names straight from the save go through CopyName before they
    // reach this call.
    FECheckedPrintf(package, object, GetLocalizedString(formatLabel), {FEFormatArg::String(text)});
}

void RapSheetPrintLabelText(const char *package, uint32_t object, uint32_t label)
{
    // The label's text is an argument to "%s" and not the format, so a percent sign in a
    // translation is printed as it stands.
    FEPrintf(package, static_cast<int>(object), "%s", GetLocalizedString(label));
}

// The switch is only queued, and arg reaches the new screen as the Arg of its constructor data.
// Without the front-end engine nothing happens.
void RapSheetSwitch(const char *package, intptr_t arg)
{
    if (cFEng *feng = cFEng::Get())
        feng->QueuePackageSwitch(package, arg, 0, false);
}

// The mode bit is cleared before the switch is queued, so the career menu does not open with the
// rap-sheet mode still set. The switch is asked for even when there is no database.
void RapSheetExit()
{
    if (FEDatabase != nullptr)
        FEDatabase->ClearGameMode(eFE_GAME_MODE_RAP_SHEET);
    RapSheetSwitch(kCareerMenu, 0);
}

void RapSheetClockText(char (&out)[16], int ticks, int flags)
{
    // Zeroed so that the fixed-size copy below reads defined bytes behind a short text. A longer
    // clock is cut to its first 15 characters and still ends in a terminator.
    char text[32] = {};
    Timer(ticks).PrintToString(text, flags);
    memcpy(out, text, sizeof(out) - 1);
    out[sizeof(out) - 1] = '\0';
}

uint32_t RapSheetButton(int n)
{
    return FEngHashString("BUTTON_%d", n);
}

// A hash cannot be turned back into its number, so each candidate name is hashed and compared.
// Callers read 0 as "no button", which is why first has to be at least 1. With the range 1 to 6,
// the hash of "BUTTON_4" gives 4 and a hash of 0 from a screen where nothing was pressed gives 0.
int RapSheetButtonNumber(uint32_t hash, int first, int last)
{
    for (int n = first; n <= last; ++n)
        if (hash == RapSheetButton(n))
            return n;
    return 0;
}

// ---- login ----

uiRapSheetLogin::uiRapSheetLogin(ScreenConstructorData *sd)
    : MenuScreen(sd), screen(sd != nullptr ? static_cast<int>(sd->Arg) : kFirstLogin), returnToMainMenu(false)
{
    Setup();
}

// Only the second login shows the player's name; the first one and a missing profile leave the
// package's text alone.
void uiRapSheetLogin::Setup()
{
    const UserProfile *profile = RapSheetProfile();
    if (screen == kSecondLogin && profile != nullptr)
        FEPrintf(GetPackageName(), static_cast<int>(kLoginName), "> %s", ProfileNameText(*profile).Get());
}

// The path depends on the screen value at exit. Left alone, the first login leads to the second
// with argument 2, and that one leads to the index. An accept or a click sets the value to 3, so
// from the first login the exit goes straight to the index and the second login is not shown.
void uiRapSheetLogin::NotificationMessage(uint32_t msg, FEObject *, uint32_t, uintptr_t)
{
    switch (msg)
    {
        case FE_MSG_PAD_ACCEPT:
        case kRapSheetMouseClick:
            if (g_pJVXSound != nullptr)
            {
                // Which sound to stop depends on the login being shown, so this has to run before
                // screen is overwritten below. A second accept finds kSkipped and stops nothing.
                if (screen == kFirstLogin)
                    g_pJVXSound->StopUISoundFX(UISND_RAPSHEET_LOGIN);
                else if (screen == kSecondLogin)
                    g_pJVXSound->StopUISoundFX(UISND_RAPSHEET_LOGIN2);
            }
            screen = kSkipped;
            break;
        case FE_MSG_PAD_BACK:
            // The flag is tested first at exit, so back wins even if the login was already skipped
            // with accept.
            returnToMainMenu = true;
            break;
        case FE_MSG_EXIT_COMPLETE:
            if (returnToMainMenu)
                RapSheetExit();
            else if (screen == kSecondLogin || screen == kSkipped)
                RapSheetSwitch(kIndex, 0);
            else
                RapSheetSwitch("RapSheetLogin2.fng", kSecondLogin);
            break;
        default:
            break;
    }
}

// ---- the index ----

uiRapSheetMain::uiRapSheetMain(ScreenConstructorData *sd) : UIWidgetMenu(sd), button_pressed(0)
{
    RefreshHeader();
}

// Without a profile only the early return is reached and the rows keep the package's text. The
// object hashes run on from the four shared rows, one per figure.
void uiRapSheetMain::RefreshHeader()
{
    const char *package = GetPackageName();
    RapSheetPrintCaseFile(package);
    const UserProfile *profile = RapSheetProfile();
    if (profile == nullptr)
        return;
    const FEPlayerCarDB &stable = Stable(*profile);
    PrintStandingRows(package, *profile, {0xE3DA78E7, 0xE3DA78E8, 0xE3DA78E9, 0xE3DA78EA});
    RapSheetPrintInt(package, 0xE3DA78EB, 0x79FB7D16, static_cast<int>(stable.GetTotalFines(true)));
    RapSheetPrintInt(package, 0xE3DA78EC, 0x463B461B, stable.GetTotalEvadedPursuits());
    RapSheetPrintInt(package, 0xE3DA78ED, 0xC5094459, stable.GetTotalBustedPursuits());
    RapSheetPrintInt(package, 0xE3DA78EE, 0x6DEE0C7A, stable.GetNumCareerCarsWithARecord());
}

void uiRapSheetMain::NotificationMessage(uint32_t msg, FEObject *object, uint32_t, uintptr_t)
{
    const char *package = GetPackageName();
    switch (msg)
    {
        case FE_MSG_BUTTON_PRESSED:
            // The press is only noted here; the page is chosen when the exit has finished. A press
            // without an object counts as no button, and that leads out of the rap sheet.
            button_pressed = object != nullptr ? object->NameHash : 0;
            break;
        case FE_MSG_INIT_COMPLETE:
        {
            // The number was stored by the exit branch below on the previous visit. Zero means
            // nothing is remembered yet, and the first button is used.
            const int last = FEngGetLastButton(package);
            FEngSetCurrentButton(package, RapSheetButton(last != 0 ? last : 1));
            break;
        }
        case FE_MSG_EXIT_COMPLETE:
        {
            // Button n stands for entry n - 1 of kIndexPages: pressing "BUTTON_4" gives page 4 and
            // opens "RapSheetCTS.fng". The range check inside RapSheetButtonNumber keeps the index
            // within the table.
            const int page = RapSheetButtonNumber(button_pressed, 1, kNumPages);
            // Leaving without a page starts the next visit on the first one.
            FEngSetLastButton(package, static_cast<uint8_t>(page != 0 ? page : 1));
            if (page != 0)
                RapSheetSwitch(kIndexPages[page - 1], 0);
            else
                RapSheetExit();
            break;
        }
        default:
            break;
    }
}

// ---- the summary ----

uiRapSheetRS::uiRapSheetRS(ScreenConstructorData *sd) : MenuScreen(sd)
{
    RefreshHeader();
}

void uiRapSheetRS::RefreshHeader()
{
    const char *package = GetPackageName();
    RapSheetPrintCaseFile(package);
    const UserProfile *profile = RapSheetProfile();
    if (profile == nullptr)
        return;
    const FEPlayerCarDB &stable = Stable(*profile);
    const CareerPursuitScores &career = profile->HighScores.CareerPursuitDetails;
    PrintStandingRows(package, *profile, {0xB259EEA7, 0xB259EEA8, 0xB259EEA9, 0xB259EEAA});
    // The true and false calls count the two halves of the infractions, unserved and the rest; the
    // verdict below needs their sum. The fines are split in the same way.
    RapSheetPrintInt(package, 0x6EB5AC50, 0x091CB790, stable.GetTotalNumInfractions(true));
    RapSheetPrintInt(package, 0x6EB5AC51, 0x1903C44D, stable.GetTotalNumInfractions(false));
    RapSheetPrintInt(package, 0xD919049F, 0x3598476F, stable.GetTotalEvadedPursuits());
    RapSheetPrintInt(package, 0xD91904A0, 0x2E90D7ED, stable.GetTotalBustedPursuits());
    RapSheetPrintInt(package, 0xD01E18C5, 0x82A67697, static_cast<int>(stable.GetTotalFines(true)));
    RapSheetPrintInt(package, 0xD01E18C6, 0xD77B89B7, static_cast<int>(stable.GetTotalFines(false)));
    RapSheetPrintInt(package, 0xD7E5D0CC, 0x50EC3763, career.GetValue(PD_COPS_DAMAGED));
    RapSheetPrintInt(package, 0xD7E5D0CD, 0xE8DB4BF3, career.GetValue(PD_COPS_DESTROYED));

    // Without its thresholds the verdict keeps the package's own text.
    const Attrib::Gen::frontend verdicts(Attrib::StringToKey("rapsheet_summary_strings"));
    if (!verdicts.IsValid())
        return;
    // The verdict weighs the whole record, so serving an infraction moves it between the two
    // counts without changing the total.
    const uint32_t total =
        static_cast<uint32_t>(stable.GetTotalNumInfractions(true) + stable.GetTotalNumInfractions(false));
    const unsigned int count = verdicts.Get(kVerdictThresholds).GetLength();
    // Starts at the count, which is the result when no threshold stops the loop. With thresholds
    // 5, 10 and 20, a total of 7 stops at index 1, 15 stops at index 2, and 30 passes them all and
    // keeps 3, giving "RAP_SUMMARY_03". The first match ends the search, so the thresholds have to
    // rise. An empty list gives 0, which is raised to 1 below.
    int index = static_cast<int>(count);
    for (unsigned int i = 0; i < count; ++i)
    {
        // The attribute is read one element at a time by index; i stays below the length asked for
        // above.
        const uint32_t threshold = *static_cast<const uint32_t *>(
            Attrib::Gen::ReadAttribute(verdicts, kVerdictThresholds, i, sizeof(uint32_t)));
        if (total <= threshold)
        {
            index = static_cast<int>(i);
            break;
        }
    }
    // At or below the first threshold the verdict is the first one all the same.
    FEngSetLanguageHash(package, kVerdictString, FEngHashString("RAP_SUMMARY_%.2d", index != 0 ? index : 1));
}

void uiRapSheetRS::NotificationMessage(uint32_t msg, FEObject *, uint32_t, uintptr_t)
{
    if (msg == FE_MSG_EXIT_COMPLETE)
        RapSheetSwitch(kIndex, 0);
}

// ---- top evaded pursuits ----

uiRapSheetTEP::uiRapSheetTEP(ScreenConstructorData *sd) : UIWidgetMenu(sd), button_pressed(0), num_pursuits(0)
{
    Setup();
}

// Rows are numbered from 1 in the package and from 0 in the table, hence n - 1. The count of
// filled rows gathered here steers the handler: which button gets the focus, where the wrap
// happens and whether accept does anything.
void uiRapSheetTEP::Setup()
{
    const char *package = GetPackageName();
    RapSheetPrintCaseFile(package);
    const UserProfile *profile = RapSheetProfile();
    if (profile == nullptr)
        return;
    RapSheetPrintText(package, 0xE3DA78E7, kProfileNameFormat, ProfileNameText(*profile).Get());
    RapSheetPrintInt(package, 0xE3DA78E8, kBountyFormat, static_cast<int>(Stable(*profile).GetTotalBounty()));
    for (int n = 1; n <= HighScoresDatabase::kNumTopEvaded; ++n)
    {
        const TopEvadedPursuitDetail &entry = TopEvaded(*profile, n - 1);
        const uint32_t carUsed = FEngHashString("CAR_USED_%d", n);
        const uint32_t bounty = FEngHashString("BOUNTY_%d", n);
        const uint32_t id = FEngHashString("PURSUIT_ID_%d", n);
        const uint32_t length = FEngHashString("PURSUIT_LENGTH_%d", n);
        // A length of zero marks an unused entry. Its button is switched off, the car column says
        // there is no pursuit, and the other three columns are blanked so that no placeholder text
        // stays behind.
        if (entry.Length == 0)
        {
            FEngSetButtonState(package, RapSheetButton(n), false);
            RapSheetPrintLabelText(package, carUsed, kNoPursuitText);
            PrintBlankText(package, bounty);
            PrintBlankText(package, id);
            PrintBlankText(package, length);
            continue;
        }
        char clock[16];
        RapSheetClockText(clock, entry.Length, 0);
        char name[TopEvadedPursuitDetail::kNameSize + 1];
        CopyName<TopEvadedPursuitDetail::kNameSize>(name, entry.PursuitName);
        // Two lookups are nested: the car's key gives the label of its name, and the localized
        // name is then placed into the row's own localized format.
        RapSheetPrintText(package, carUsed, 0x69EAB50F,
                          GetLocalizedString(FECarRecord::GetFECarNameHashFromFEKey(entry.CarFEKey)));
        RapSheetPrintInt(package, bounty, 0x060C058A, entry.Bounty);
        RapSheetPrintText(package, id, 0x41474FB1, name);
        RapSheetPrintText(package, length, 0x36175146, clock);
        ++num_pursuits;
    }
    // With no row filled there is nothing to choose, so the two groups are hidden altogether.
    if (num_pursuits == 0)
        for (uint32_t group : kPursuitGroups)
            FEngSetInvisible(FEngFindObject(package, group));
}

void uiRapSheetTEP::NotificationMessage(uint32_t msg, FEObject *object, uint32_t, uintptr_t)
{
    const char *package = GetPackageName();
    const uint32_t on = object != nullptr ? object->NameHash : 0;
    switch (msg)
    {
        case FE_MSG_BUTTON_PRESSED:
            button_pressed = on;
            break;
        case FE_MSG_INIT_COMPLETE:
            // Every button is off when the table is empty, so none is made current.
            if (num_pursuits != 0)
            {
                const int last = FEngGetLastButton(package);
                FEngSetCurrentButton(package, RapSheetButton(last != 0 ? last : 1));
            }
            break;
        case FE_MSG_PAD_ACCEPT:
            // Accept asks the package to leave; the switch itself follows at exit, from the button
            // noted in button_pressed. On an empty table accept is ignored and only the exit path
            // back to the index remains.
            if (num_pursuits != 0)
                if (cFEng *feng = cFEng::Get())
                    feng->QueuePackageMessage(kRapSheetLeaveScreen, package, nullptr);
            break;
        // The filled rows are the first ones (the table is sorted by bounty): wrap over them.
        case FE_MSG_PAD_UP:
            if (on == RapSheetButton(1))
                FEngSetCurrentButton(package, RapSheetButton(num_pursuits));
            break;
        case FE_MSG_PAD_DOWN:
            // With three filled rows, down on "BUTTON_3" goes to "BUTTON_1" and up on "BUTTON_1"
            // goes to "BUTTON_3". Steps between neighbouring rows are not handled here.
            if (on == RapSheetButton(num_pursuits))
                FEngSetCurrentButton(package, RapSheetButton(1));
            break;
        case FE_MSG_EXIT_COMPLETE:
        {
            // The button number becomes a table row again for the detail page: "BUTTON_3" sends 2.
            // The number is also stored, so coming back from the detail puts the focus on the same
            // pursuit, while leaving for the index resets it to the first.
            const int row = RapSheetButtonNumber(button_pressed, 1, HighScoresDatabase::kNumTopEvaded);
            FEngSetLastButton(package, static_cast<uint8_t>(row != 0 ? row : 1));
            if (row != 0)
                RapSheetSwitch("RapSheetPD.fng", row - 1);
            else
                RapSheetSwitch(kIndex, 0);
            break;
        }
        default:
            break;
    }
}

// ---- pursuit detail ----

uiRapSheetPD::uiRapSheetPD(ScreenConstructorData *sd)
    : MenuScreen(sd), pursuit_number(sd != nullptr ? static_cast<int>(sd->Arg) : 0)
{
    Setup();
}

void uiRapSheetPD::Setup()
{
    const char *package = GetPackageName();
    RapSheetPrintCaseFile(package);
    const UserProfile *profile = RapSheetProfile();
    if (profile == nullptr)
        return;
    RapSheetPrintText(package, 0xEB406FEC, kProfileNameFormat, ProfileNameText(*profile).Get());
    // Only the low 16 bits of the argument choose the row. A number outside the table, such as -1,
    // which becomes 65535, shows the empty entry instead of reading beyond the array.
    const TopEvadedPursuitDetail &entry = TopEvaded(*profile, pursuit_number & 0xFFFF);
    char name[TopEvadedPursuitDetail::kNameSize + 1];
    CopyName<TopEvadedPursuitDetail::kNameSize>(name, entry.PursuitName);
    RapSheetPrintText(package, 0xD91934E7, 0xA656CD29, name);
    char clock[16];
    RapSheetClockText(clock, entry.Length, 0);
    FEPrintf(package, static_cast<int>(0x9068C46D), "%s", clock);
    // The order matters: each count goes to the next object hash in a run, so moving or inserting
    // an entry shifts the figures that follow onto other rows.
    const int32_t counts[] = {entry.NumCops,
                              entry.NumCopsDamaged,
                              entry.NumCopsDestroyed,
                              entry.NumRoadblocksDodged,
                              entry.NumSpikeStripsDodged,
                              entry.TotalCostToState,
                              entry.NumInfractions,
                              entry.NumHelicopters};
    // The run begins right after the clock's object; the eight counts use 0x9068C46E to
    // 0x9068C475.
    uint32_t object = 0x9068C46E;
    for (int32_t count : counts)
        FEPrintf(package, static_cast<int>(object++), "%$d", count);
    // The bounty's object lies outside that run and is printed on its own.
    FEPrintf(package, static_cast<int>(0x9D81523D), "%$d", entry.Bounty);
}

void uiRapSheetPD::NotificationMessage(uint32_t msg, FEObject *, uint32_t, uintptr_t)
{
    // The list is built anew, and its remembered button brings the focus back to the pursuit just
    // viewed.
    if (msg == FE_MSG_EXIT_COMPLETE)
        RapSheetSwitch("RapSheetTEP.fng", 0);
}

// ---- the factory's creators ----

MenuScreen *CreateUIRapSheetLogin(ScreenConstructorData *sd)
{
    // The creator keeps no pointer to the new screen, so it is the caller's from here on. The
    // constructor has already printed the texts by the time it returns.
    return new uiRapSheetLogin(sd);
}

MenuScreen *CreateUIRapSheetMain(ScreenConstructorData *sd)
{
    return new uiRapSheetMain(sd);
}

MenuScreen *CreateUIRapSheetRS(ScreenConstructorData *sd)
{
    return new uiRapSheetRS(sd);
}

MenuScreen *CreateUIRapSheetUS(ScreenConstructorData *sd)
{
    // The three grid screens, this one and the two that follow, also fill their slots and data
    // during construction.
    return new uiRapSheetUS(sd);
}

MenuScreen *CreateUIRapSheetVD(ScreenConstructorData *sd)
{
    return new uiRapSheetVD(sd);
}

MenuScreen *CreateUIRapSheetCTS(ScreenConstructorData *sd)
{
    return new uiRapSheetCTS(sd);
}

MenuScreen *CreateUIRapSheetTEP(ScreenConstructorData *sd)
{
    return new uiRapSheetTEP(sd);
}

MenuScreen *CreateUIRapSheetPD(ScreenConstructorData *sd)
{
    return new uiRapSheetPD(sd);
}

MenuScreen *CreateUIRapSheetRankings(ScreenConstructorData *sd)
{
    return new uiRapSheetRankings(sd);
}

MenuScreen *CreateUIRapSheetRankingsDetail(ScreenConstructorData *sd)
{
    return new uiRapSheetRankingsDetail(sd);
}
