/*
 * Fills two linked pages: a list of the player's rank in each pursuit statistic, and a ladder of
 * rivals for the one picked. Choosing a row remembers its button; once the exit completes, the
 * statistic goes to the ladder page as the switch argument and is stored as the last button, so
 * the way back can highlight the same row. Each page copies its career or best-pursuit switch to
 * the other before leaving for it. Toggling that switch runs Setup again, which rereads the
 * records and rebuilds what is shown. Without a profile the player counts as unranked.
 */
#include "menus/ui_rap_sheet_rankings.h"

#include "attrib/attrib_classes.h"
#include "attrib/attrib_key.h"
#include "main/timer.h"
#include "menus/ui_rap_sheet.h"
#include "profile/fe_database_entry.h"
#include "ui/fe_object.h"
#include "ui/fe_screen_hashes.h"
#include "ui/fe_string.h"
#include "ui/feng.h"
#include "ui/language.h"
#include "ui/screen_factory.h"

int uiRapSheetRankings::career_view = 0;
int uiRapSheetRankingsDetail::career_view = 0;

namespace
{
constexpr uint32_t kRankThresholds = 0xF9A7D5F7; // 15 floats, best first
constexpr uint32_t kRivalNumbers = 0x2C3C7FEB;   // signed bytes, one per ladder place
constexpr uint32_t kUnrankedText = 0xF3799455;
constexpr uint32_t kUnrankedRowText = 0x0FC1BF40;
constexpr uint32_t kTitleString = 0x8224E17C;
constexpr uint32_t kNoHighlight = 0x58B123F7;

// One row of the list: the string object that shows the rank and the statistic ranked there. The
// row's place in the table gives its button number, so moving an entry also changes which button
// opens it.
struct RankingRow
{
    uint32_t rankString;
    ePursuitDetailTypes type;
};
// Roadblocks come before spike strips on the page, unlike the order of the statistics.
constexpr RankingRow kRankingRows[uiRapSheetRankings::kNumRows] = {
    {0x7711109B, PD_PURUSIT_LENGTH}, {0x7711109C, PD_COPS_INVOLVED},     {0x7711109D, PD_COPS_DAMAGED},
    {0x7711109E, PD_COPS_DESTROYED}, {0x7711109F, PD_ROADBLOCKS_DODGED}, {0x771110A0, PD_SPIKESTRIPS_DODGED},
    {0x771110A1, PD_COST_TO_STATE},  {0x771110A2, PD_NUM_INFRACTIONS},   {0x771110A3, PD_HELICOPTERS_INVOLVED},
    {0x5933242B, PD_BOUNTY},
};

struct LadderInfo
{
    // Collection name for the career view; the single-pursuit view adds "_in_pursuit", so "bounty"
    // becomes "bounty_in_pursuit".
    const char *collection;
    uint32_t title;
};
// Indexed directly by statistic, so the entries must keep the enum's order, with spike strips
// before roadblocks, and not the order of the page.
constexpr LadderInfo kLadders[PD_NUM_PD_TYPES] = {
    {"pursuit_length", 0xD70811D1}, {"cops_involved", 0xC6113FCF},      {"cops_damaged", 0x2A1815D9},
    {"cops_destroyed", 0x189EAF7B}, {"tire_spikes_dodged", 0xDCD6B9BA}, {"roadblocks_dodged", 0x9EF589BE},
    {"helis_involved", 0x39A1413C}, {"cost_to_state", 0xE34B2E6F},      {"total_infractions", 0xB3F963F8},
    {"bounty", 0x48B4B99C},
};

// Guards the reads of kLadders, since the ladder's statistic arrives as a plain switch argument.
// PD_NUM_PD_TYPES itself, which stands for no statistic, is rejected.
bool IsStatistic(int type)
{
    return type >= 0 && type < PD_NUM_PD_TYPES;
}

// The view labels shared by both pages' headers.
void PrintViewHeader(const char *package, int careerView)
{
    FEngSetLanguageHash(package, 0x001E4FDA, careerView != 0 ? 0x96DDF504 : 0x56E940F4);
    const uint32_t view = careerView != 0 ? 0x554BBDB5 : 0xA88B3FC5;
    FEngSetLanguageHash(package, 0x0DD2F4FB, view);
    FEngSetLanguageHash(package, 0x9AE9B5CD, view);
}

// Points into the profile rather than at a copy. Null means there is no profile, and both pages
// then treat the player as unranked.
const HighScoresDatabase *Records()
{
    const UserProfile *profile = RapSheetProfile();
    return profile != nullptr ? &profile->HighScores : nullptr;
}

FEString *RowString(const char *package, const char *format, int row)
{
    return FEngFindString(package, FEngHashString(format, row));
}
} // namespace

// ---- rankings ----

ePursuitDetailTypes uiRapSheetRankings::GetDetailType(int n)
{
    // Button numbers start at 1 and the table at 0, so button 5 reads entry 4, the roadblocks.
    return n >= 1 && n <= kNumRows ? kRankingRows[n - 1].type : PD_NUM_PD_TYPES;
}

uiRapSheetRankings::uiRapSheetRankings(ScreenConstructorData *sd) : MenuScreen(sd), button_pressed(0), init_button(0)
{
    Setup();
}

void uiRapSheetRankings::Setup()
{
    for (int n = 1; n <= kNumRows; ++n)
        PrintRanking(kRankingRows[n - 1].rankString, RapSheetButton(n), kRankingRows[n - 1].type);
    RefreshHeader();
}

// Also picks the button to highlight: the last button holds a statistic cut to one byte, so the
// type is masked the same way before comparing. init_button is just recorded here and applied when
// the package reports that it is initialised.
void uiRapSheetRankings::PrintRanking(uint32_t object, uint32_t button, ePursuitDetailTypes type)
{
    const char *package = GetPackageName();
    const HighScoresDatabase *records = Records();
    const int rank =
        records != nullptr ? records->CalcPursuitRank(type, career_view != 0) : HighScoresDatabase::kUnranked;
    if (rank == HighScoresDatabase::kUnranked)
        RapSheetPrintLabelText(package, object, kUnrankedText);
    else
        FEPrintf(package, static_cast<int>(object), "%$d", rank);
    // Coming back from a ladder highlights the row of the statistic it showed.
    if ((type & 0xFF) == FEngGetLastButton(package))
        init_button = button;
}

void uiRapSheetRankings::RefreshHeader()
{
    const char *package = GetPackageName();
    RapSheetPrintCaseFile(package);
    if (const UserProfile *profile = RapSheetProfile())
        RapSheetPrintText(package, 0xEB406FEC, 0x6031106E, ProfileNameText(*profile).Get());
    PrintViewHeader(package, career_view);
}

void uiRapSheetRankings::NotificationMessage(uint32_t msg, FEObject *object, uint32_t, uintptr_t)
{
    const char *package = GetPackageName();
    switch (msg)
    {
        case FE_MSG_BUTTON_PRESSED:
            // Kept until the exit completes, because the message that ends the page is handled
            // without looking at its object.
            button_pressed = object != nullptr ? object->NameHash : 0;
            break;
        case FE_MSG_INIT_COMPLETE:
            FEngSetCurrentButton(package, init_button);
            break;
        case kRapSheetPadButton5:
            // Flips between 0 and 1. Running Setup again reprints each rank as well as the header,
            // since both depend on the view.
            career_view ^= 1;
            Setup();
            break;
        case FE_MSG_EXIT_COMPLETE:
        {
            // A result of 0 means no row was chosen, which is taken as leaving for the rap sheet's
            // main page. The last button is cleared there so that an old choice does not decide
            // the next highlight.
            const int n = RapSheetButtonNumber(button_pressed, 1, kNumRows);
            if (n == 0)
            {
                FEngSetLastButton(package, 0);
                RapSheetSwitch("RapSheetMain.fng", 0);
                break;
            }
            const ePursuitDetailTypes type = GetDetailType(n);
            // The ladder's constructor reads its own switch, so the view has to be handed over
            // before the page change is requested.
            uiRapSheetRankingsDetail::career_view = career_view;
            FEngSetLastButton(package, static_cast<uint8_t>(type));
            RapSheetSwitch("RapSheetRankingsDetail.fng", type);
            break;
        }
        default:
            break;
    }
}

// ---- the ladder's rows ----

RapSheetRankingsArraySlot::RapSheetRankingsArraySlot(const char *package, int row)
    : ArraySlot(nullptr), pItemNum(RowString(package, "RANK_%d", row)),
      pPlayerName(RowString(package, "PLAYER_NAME_%d", row)), pCarName(RowString(package, "VEHICLE_%d", row)),
      pValue(RowString(package, "TIME_%d", row))
{
    // Set here and not through the base constructor, because the base is built before pItemNum has
    // been looked up.
    FEngObject = pItemNum;
}

// Shared by both slot types. The player's item carries kPlayer instead of a label, so the name is
// taken from the profile; rivals' names are localized labels.
void RapSheetRankingsArraySlot::PrintNames(const RapSheetRankingsDatum &item)
{
    // A car of 0 is printed as empty text, because the slot is reused while scrolling and would
    // otherwise keep the previous row's car.
    if (item.getCarName() != 0)
        FEngSetLanguageHash(pCarName, item.getCarName());
    else
        FEPrintf(pCarName, "%s", "");
    const UserProfile *profile = RapSheetProfile();
    if (item.getPlayerName() == RapSheetRankingsDatum::kPlayer)
        FEPrintf(pPlayerName, "%s", profile != nullptr ? ProfileNameText(*profile).Get() : "");
    else
        FEngSetLanguageHash(pPlayerName, item.getPlayerName());
}

void RapSheetRankingsArraySlot::Update(ArrayDatum *datum, bool highlighted)
{
    ArraySlot::Update(datum, highlighted);
    const auto *item = static_cast<RapSheetRankingsDatum *>(datum);
    // A row without an item stops here, after the base class has handled it.
    if (item == nullptr)
        return;
    FEPrintf(pValue, "%$.0f", item->getValue());
    if (item->getItemNum() == HighScoresDatabase::kUnranked)
        FEPrintf(pItemNum, "%s", GetLocalizedString(kUnrankedRowText));
    else
        FEPrintf(pItemNum, "%$d", item->getItemNum());
    PrintNames(*item);
}

// Same row layout as the base slot, but the value is in seconds and goes through a Timer to become
// clock text, and an unranked player gets dashes instead of a localized label.
void RapSheetRankingsTimerArraySlot::Update(ArrayDatum *datum, bool highlighted)
{
    ArraySlot::Update(datum, highlighted);
    const auto *item = static_cast<RapSheetRankingsDatum *>(datum);
    if (item == nullptr)
        return;
    if (item->getItemNum() == HighScoresDatabase::kUnranked)
        FEPrintf(pItemNum, "%s", "--");
    else
        FEPrintf(pItemNum, "%$d", item->getItemNum());
    char clock[16];
    RapSheetClockText(clock, Timer().SetTime(item->getValue()).GetPackedTime(), TIMER_PRINT_NO_HUNDREDTHS);
    FEPrintf(pValue, "%s", clock);
    PrintNames(*item);
}

// ---- the ladder ----

uiRapSheetRankingsDetail::uiRapSheetRankingsDetail(ScreenConstructorData *sd)
    : ArrayScrollerMenu(sd, 1, kVisibleRows, false),
      rank_type(static_cast<ePursuitDetailTypes>(sd != nullptr ? sd->Arg : 0)),
      player_rank(HighScoresDatabase::kUnranked)
{
    // Slots are made once, with the type chosen by the statistic, and are reused when the view is
    // toggled. Their numbers start at 1 to match the object names, "RANK_1" to "RANK_10".
    for (int k = 1; k <= kVisibleRows; ++k)
    {
        if (rank_type == PD_PURUSIT_LENGTH)
            AddSlot(new RapSheetRankingsTimerArraySlot(GetPackageName(), k));
        else
            AddSlot(new RapSheetRankingsArraySlot(GetPackageName(), k));
    }
    Setup();
}

void uiRapSheetRankingsDetail::Setup()
{
    // Setup also runs on each view toggle, so the old items must go first or the ladder would be
    // appended to the previous one.
    ClearData();
    const bool career = career_view != 0;
    const HighScoresDatabase *records = Records();
    player_rank = records != nullptr ? records->CalcPursuitRank(rank_type, career) : HighScoresDatabase::kUnranked;

    const bool known = IsStatistic(rank_type);
    uint32_t key = 0;
    if (known)
    {
        char name[64];
        FEngSNPrintf(name, static_cast<int>(sizeof(name)), career ? "%s" : "%s_in_pursuit",
                     kLadders[rank_type].collection);
        key = Attrib::StringToKey(name);
    }
    const Attrib::Gen::frontend ladder(key);
    if (known && records != nullptr && ladder.IsValid() &&
        ladder.Get(kRankThresholds).GetLength() == HighScoresDatabase::kNumRankThresholds)
    {
        // A ranked player takes one of the 15 places and pushes the last threshold off the ladder.
        // An unranked player has rank 16 and gets an extra sixteenth row, so all 15 rivals stay.
        const int rows = HighScoresDatabase::kNumRankThresholds + (player_rank == HighScoresDatabase::kUnranked);
        const int p = player_rank - 1;
        int shift = 0;
        for (int i = 0; i < rows; ++i)
        {
            if (i == p)
            {
                uint32_t car = 0;
                float value;
                if (career)
                    value = static_cast<float>(records->CareerPursuitDetails.GetValue(rank_type));
                else
                {
                    // Only a single pursuit belongs to one car; career totals leave the car at 0,
                    // which prints as blank.
                    const PursuitScore &best = records->BestPursuitRankings[rank_type];
                    car = FECarRecord::GetFECarNameHashFromFEKey(best.CarFEKey);
                    value = static_cast<float>(best.Value);
                }
                if (rank_type == PD_PURUSIT_LENGTH)
                    value *= 0.00025f; // ticks to seconds
                AddDatum(new RapSheetRankingsDatum(static_cast<uint32_t>(player_rank), RapSheetRankingsDatum::kPlayer,
                                                   car, value));
                // The rivals below the player move down one place.
                shift = -1;
                continue;
            }
            // Row i reads threshold i above the player and i - 1 below. At rank 5 the player fills
            // i = 4, so i = 5 reads threshold 4 and is shown as place 6.
            const unsigned int j = static_cast<unsigned int>(i + shift);
            const int rival = *static_cast<const signed char *>(
                Attrib::Gen::ReadAttribute(ladder, kRivalNumbers, j, sizeof(signed char)));
            const float threshold =
                *static_cast<const float *>(Attrib::Gen::ReadAttribute(ladder, kRankThresholds, j, sizeof(float)));
            AddDatum(new RapSheetRankingsDatum(
                static_cast<uint32_t>(i + 1), FEngHashString("BLACKLIST_RIVAL_%.2d_AKA", rival),
                career ? 0 : FEngHashString("BLACKLIST_RIVAL_%.2d_CAR", rival), threshold));
        }
        SetInitialPosition(0);
        // Brings the player's row into view with some rivals below it. With a height of 10, rank
        // 12 asks for 12 - 10 + 4 = 6 steps down, and ranks up to 6 ask for none.
        for (int step = player_rank - GetHeight() + 4; step > 0; --step)
            ScrollDown();
    }
    FEngSetLanguageHash(GetPackageName(), kTitleString, known ? kLadders[rank_type].title : 0);
    UpdateHighlight();
    RefreshHeader();
}

void uiRapSheetRankingsDetail::UpdateHighlight()
{
    // The rank counts from 1, so subtracting the first visible item gives a row number from 1:
    // rank 12 with startDatum 4 is "POS8". A player scrolled out of view gets kNoHighlight.
    const int pos = player_rank - startDatum;
    const uint32_t message = pos >= 1 && pos <= GetNumSlots() ? FEngHashString("POS%d", pos) : kNoHighlight;
    if (cFEng *feng = cFEng::Get())
        feng->QueuePackageMessage(message, nullptr, nullptr);
}

void uiRapSheetRankingsDetail::RefreshHeader()
{
    const char *package = GetPackageName();
    RapSheetPrintCaseFile(package);
    PrintViewHeader(package, career_view);
    ArrayScrollerMenu::RefreshHeader();
}

void uiRapSheetRankingsDetail::NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2)
{
    // The base class goes first so that a scroll has already moved startDatum when the highlight
    // is worked out.
    ArrayScrollerMenu::NotificationMessage(msg, object, param1, param2);
    switch (msg)
    {
        case kRapSheetPadButton5:
            career_view ^= 1;
            Setup();
            break;
        case FE_MSG_INIT_COMPLETE:
        case FE_MSG_PAD_UP:
        case FE_MSG_PAD_DOWN:
            UpdateHighlight();
            break;
        case FE_MSG_EXIT_COMPLETE:
            // Hands back the view, which may have been toggled here, so the list opens on the same
            // one.
            uiRapSheetRankings::career_view = career_view;
            RapSheetSwitch("RapSheetRankings.fng", 0);
            break;
        default:
            break;
    }
}
