/*
 * Shows three tables of the police record as scrolling lists: infractions by kind, career cars,
 * and cost to the state by cause. A constructor first adds one slot per visible row, each bound to
 * that row's string objects, and then Setup reads the profile into data objects and refreshes the
 * header. The base menu pairs data with slots, and a slot's Update prints its datum. The base
 * class sees each message first, and a finished exit leads back to the index.
 */
#include "menus/ui_rap_sheet_grids.h"

#include "menus/ui_rap_sheet.h"
#include "profile/fe_database_entry.h"
#include "profile/high_scores.h"
#include "ui/fe_checked_format.h"
#include "ui/fe_screen_hashes.h"
#include "ui/fe_string.h"
#include "ui/feng.h"
#include "ui/language.h"

namespace
{
constexpr const char *kIndex = "RapSheetMain.fng";
constexpr uint32_t kProfileNameFormat = 0x6031106E;
constexpr uint32_t kBountyFormat = 0x364E4525;
constexpr uint32_t kNoCarText = 0x73AF0386;

// The row number is part of the object's name: "CAR_%d" with row 2 finds "CAR_2". Rows count from
// 1.
FEString *RowString(const char *package, const char *format, int row)
{
    return FEngFindString(package, FEngHashString(format, row));
}

void PrintBlank(FEString *string)
{
    FEPrintf(string, "%s", "");
}

// A label's text, or the no-car text for none.
const char *CarText(uint32_t label)
{
    // A label of 0 means that no car is known, and the header then says so instead of looking up
    // an empty label.
    return GetLocalizedString(label != 0 ? label : kNoCarText);
}
} // namespace

// ---- infractions ----

namespace
{
// Ties the kind used to query the stable to the label shown for it.
struct InfractionRow
{
    unsigned int type;
    uint32_t label;
};
// The order here is the order on screen. The array is sized by kRows, the same number that sets
// the slots: a surplus entry does not compile, and a missing one would leave a zeroed row at the
// end.
constexpr InfractionRow kInfractionRows[uiRapSheetUS::kRows] = {
    {kFEInfraction_Speeding, 0x676B575C}, {kFEInfraction_Racing, 0x81705AC5},    {kFEInfraction_Reckless, 0x0E9D1CB6},
    {kFEInfraction_Assault, 0x1536B1FA},  {kFEInfraction_HitAndRun, 0xAAF89AB3}, {kFEInfraction_Damage, 0x706C0F0D},
    {kFEInfraction_Resist, 0xAD524B30},   {kFEInfraction_OffRoad, 0xF9748B0B},
};
} // namespace

RapSheetUSArraySlot::RapSheetUSArraySlot(const char *package, int row)
    : ArraySlot(nullptr), pItemName(RowString(package, "INFRACTION_TYPE_%d", row)),
      pUnserved(RowString(package, "UNSERVED_QTY_%d", row)), pTotal(RowString(package, "TOTAL_QTY_%d", row))
{
    // The base is constructed before pItemName is looked up, so it gets null at first and the
    // row's object is set here.
    FEngObject = pItemName;
}

// The cast relies on Setup adding nothing but RapSheetUSDatum to this menu. A slot without a datum
// returns after the base's work and its strings are not reprinted.
void RapSheetUSArraySlot::Update(ArrayDatum *datum, bool highlighted)
{
    ArraySlot::Update(datum, highlighted);
    const auto *item = static_cast<RapSheetUSDatum *>(datum);
    if (item == nullptr)
        return;
    FEngSetLanguageHash(pItemName, item->getItemName());
    FEPrintf(pUnserved, "%$d", item->getNumUnserved());
    FEPrintf(pTotal, "%$d", item->getTotalUnserved());
}

// Slots come before Setup, so the rows exist when the data and the header are refreshed. The
// screen opens on the unserved view.
uiRapSheetUS::uiRapSheetUS(ScreenConstructorData *sd) : ArrayScrollerMenu(sd, 1, kRows, false), view_unserved(true)
{
    for (int k = 1; k <= kRows; ++k)
        AddSlot(new RapSheetUSArraySlot(GetPackageName(), k));
    Setup();
}

void uiRapSheetUS::Setup()
{
    // Setup runs again at each toggle; without clearing, the eight kinds would be added a second
    // time.
    ClearData();
    const UserProfile *profile = RapSheetProfile();
    if (profile != nullptr)
        for (const InfractionRow &row : kInfractionRows)
        {
            const FEPlayerCarDB &stable = profile->PlayersCarStable;
            // The first column follows the view, while the total is the sum of both halves and
            // stays the same. With 3 unserved and 4 others, the row reads 3 and 7, and after a
            // toggle 4 and 7. The mask keeps the low 16 bits of the sum.
            const uint32_t shown = stable.GetNumInfraction(row.type, view_unserved);
            const uint32_t other = stable.GetNumInfraction(row.type, !view_unserved);
            AddDatum(new RapSheetUSDatum(row.label, shown, (shown + other) & 0xFFFF));
        }
    // The heading's label has to change with the view, since the rows themselves do not say which
    // half they show.
    FEngSetLanguageHash(GetPackageName(), 0x9D974DF3, view_unserved ? 0xC225D554 : 0x6A1151D1);
    RefreshHeader();
}

// The flag is flipped before the rebuild because Setup and RefreshHeader both read it to pick
// numbers and labels.
void uiRapSheetUS::ToggleView()
{
    view_unserved = !view_unserved;
    Setup();
}

void uiRapSheetUS::RefreshHeader()
{
    const char *package = GetPackageName();
    RapSheetPrintCaseFile(package);
    if (const UserProfile *profile = RapSheetProfile())
    {
        const FEPlayerCarDB &stable = profile->PlayersCarStable;
        // One total feeds three objects: the header row and the two printed in the loop below, so
        // they cannot disagree.
        const int infractions = stable.GetTotalNumInfractions(view_unserved);
        RapSheetPrintText(package, 0x1FFFB988, kProfileNameFormat, ProfileNameText(*profile).Get());
        RapSheetPrintInt(package, 0x1FFFB989, view_unserved ? 0xBDFE114C : 0xAD0B7F09, infractions);
        RapSheetPrintInt(package, 0x1FFFB98A, kBountyFormat, static_cast<int>(stable.GetTotalBounty()));
        RapSheetPrintInt(package, 0x1FFFB98B, view_unserved ? 0x1FF24DD3 : 0x1E424873,
                         static_cast<int>(stable.GetTotalFines(view_unserved)));
        for (uint32_t object : {0x2ECAFA80u, 0xBBE88932u})
            RapSheetPrintInt(package, object, view_unserved ? 0x8422B22A : 0x3177BB0D, infractions);
    }
    // Called outside the profile test, so the base's part of the header is refreshed even when
    // there is no record to print.
    ArrayScrollerMenu::RefreshHeader();
}

void uiRapSheetUS::NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2)
{
    // The base handles the message before the toggle, so it finishes its work on the old data
    // before Setup clears them.
    ArrayScrollerMenu::NotificationMessage(msg, object, param1, param2);
    if (msg == kRapSheetPadButton5)
        ToggleView();
    else if (msg == FE_MSG_EXIT_COMPLETE)
        RapSheetSwitch(kIndex, 0);
}

// ---- vehicles ----

RapSheetVDArraySlot::RapSheetVDArraySlot(const char *package, int row)
    : ArraySlot(nullptr), pCar(RowString(package, "CAR_%d", row)), pBounty(RowString(package, "BOUNTY_%d", row)),
      pFines(RowString(package, "FINES_%d", row)), pUnserved(RowString(package, "UNSERVED_%d", row)),
      pToDrive(RowString(package, "TO_DRIVE_%d", row)), pEvaded(RowString(package, "EVADED_%d", row)),
      pBusted(RowString(package, "BUSTED_%d", row))
{
    // This row is represented by its status string, not by the car's name.
    FEngObject = pToDrive;
}

void RapSheetVDArraySlot::Update(ArrayDatum *datum, bool highlighted)
{
    ArraySlot::Update(datum, highlighted);
    const auto *car = static_cast<RapSheetVDDatum *>(datum);
    // Rows beyond the last car have no datum; their blank texts come from Setup, not from here.
    if (car == nullptr)
        return;
    FEngSetLanguageHash(pCar, car->getCarHash());
    FECheckedPrintf(pBounty, GetLocalizedString(0xDFC1111B), {FEFormatArg::Int(car->getBounty())});
    FECheckedPrintf(pFines, GetLocalizedString(0x092D727E), {FEFormatArg::Int(car->getFines())});
    FECheckedPrintf(pUnserved, GetLocalizedString(0x71DAD325), {FEFormatArg::Int(car->getUnserved())});
    // The status is a complete text with no number in it, so it goes through "%s" while the
    // figures use their label as the format.
    FEPrintf(pToDrive, "%s", GetLocalizedString(car->getStatusHash()));
    FECheckedPrintf(pEvaded, GetLocalizedString(0x49F29E04), {FEFormatArg::Int(car->getEvaded())});
    FECheckedPrintf(pBusted, GetLocalizedString(0x42EB2E82), {FEFormatArg::Int(car->getBusted())});
}

uiRapSheetVD::uiRapSheetVD(ScreenConstructorData *sd) : ArrayScrollerMenu(sd, 1, kRows, false)
{
    for (int k = 1; k <= kRows; ++k)
        AddSlot(new RapSheetVDArraySlot(GetPackageName(), k));
    Setup();
}

void uiRapSheetVD::Setup()
{
    ClearData();
    const char *package = GetPackageName();
    if (UserProfile *profile = RapSheetProfile())
    {
        FEPlayerCarDB &stable = profile->PlayersCarStable;
        // The table's order is kept: cars are added as they are met, without sorting.
        for (const FECarRecord &car : stable.CarTable)
        {
            // Unused entries and cars outside the filter are passed over, and so, below, are cars
            // without a career record, which have no figures to show.
            if (!car.IsValid() || !car.MatchesFilter(0xF0002u))
                continue;
            const FECareerRecord *record = stable.GetCareerRecordByHandle(car.CareerHandle);
            if (record == nullptr)
                continue;
            auto *item = new RapSheetVDDatum;
            item->CarHash = car.GetNameHash();
            // Impounding outranks busts: an impounded car with two busts shows as impounded, the
            // same car once released shows as busted, and a car with no bust shows as clean.
            if (record->TheImpoundData.ImpoundedState != 0)
                item->StatusHash = kRapSheetStatusImpounded;
            else
                item->StatusHash = record->NumBustedPursuits != 0 ? kRapSheetStatusBusted : kRapSheetStatusClean;
            item->Bounty = static_cast<int>(record->Bounty);
            item->Fines = static_cast<int>(record->UnservedInfractions.GetFineValue());
            // This count is asked for by the car's own handle, whereas the record above was found
            // by its career handle; the two are not interchangeable.
            item->Unserved = stable.GetNumInfractionsOnCar(car.Handle, true);
            item->Evaded = record->NumEvadedPursuits;
            item->Busted = record->NumBustedPursuits;
            AddDatum(item);
        }
    }
    // With three cars the loop covers row 4 up to kRows, writing the no-car text in the first
    // column and blanking the rest. With kRows cars or more it does not run.
    for (int k = GetNumDatum() + 1; k <= kRows; ++k)
    {
        FEPrintf(RowString(package, "CAR_%d", k), "%s", GetLocalizedString(kNoCarText));
        for (const char *format : {"BOUNTY_%d", "FINES_%d", "UNSERVED_%d", "TO_DRIVE_%d", "EVADED_%d", "BUSTED_%d"})
            PrintBlank(RowString(package, format, k));
    }
    // Set once the data are in place, so the list starts at its first car.
    SetInitialPosition(0);
    RefreshHeader();
}

void uiRapSheetVD::RefreshHeader()
{
    const char *package = GetPackageName();
    RapSheetPrintCaseFile(package);
    if (const UserProfile *profile = RapSheetProfile())
    {
        const FEPlayerCarDB &stable = profile->PlayersCarStable;
        RapSheetPrintText(package, 0x1FFFB988, kProfileNameFormat, ProfileNameText(*profile).Get());
        RapSheetPrintInt(package, 0x1FFFB989, kBountyFormat, static_cast<int>(stable.GetTotalBounty()));
        // Both car names can be missing, as on a fresh profile, and CarText then supplies the
        // no-car text.
        RapSheetPrintText(package, 0x1FFFB98A, 0xFBAF89DF, CarText(stable.GetPreferedCarName()));
        RapSheetPrintText(package, 0x1FFFB98B, 0x074A86E1,
                          CarText(profile->HighScores.GetPreviouslyPursuedCarNameHash()));
    }
    ArrayScrollerMenu::RefreshHeader();
}

void uiRapSheetVD::NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2)
{
    ArrayScrollerMenu::NotificationMessage(msg, object, param1, param2);
    if (msg == FE_MSG_EXIT_COMPLETE)
        RapSheetSwitch(kIndex, 0);
}

// ---- cost to state ----

namespace
{
// Pairs a cost category with its label; the table's order is the order of the rows.
struct CostRow
{
    RAP_CTS_ITEM item;
    uint32_t label;
};
// The helicopters' spike strips have no row of their own.
constexpr CostRow kCostRows[uiRapSheetCTS::kRows] = {
    {RAP_CTS_PROPERTY_DAMAGE, 0x3682A8CF},    {RAP_CTS_TRAFFIC_CAR_HIT, 0x6DE4810A},
    {RAP_CTS_COP_CAR_DEPLOYED, 0x89A9C941},   {RAP_CTS_SUPPORT_VEHICLE_DEPLOYED, 0x443B615F},
    {RAP_CTS_COP_DAMAGED, 0xD3AA88DA},        {RAP_CTS_COP_DESTROYED, 0xBDB16FEA},
    {RAP_CTS_ROADBLOCK_DEPLOYED, 0xD320C6C3}, {RAP_CTS_SPIKE_STRIP_DEPLOYED, 0xA83862AF},
    {RAP_CTS_HELI_SPAWN, 0x80E9CCB2},
};
} // namespace

RapSheetCTSArraySlot::RapSheetCTSArraySlot(const char *package, int row)
    : ArraySlot(nullptr), pTimes(RowString(package, "TXT_QUANTITY_%d", row)),
      pItem(RowString(package, "TXT_CATEGORY_%d", row)), pValue(RowString(package, "TXT_CASH_%d", row))
{
    // Set in the body because pTimes does not exist yet when the base is constructed.
    FEngObject = pTimes;
}

void RapSheetCTSArraySlot::Update(ArrayDatum *datum, bool highlighted)
{
    ArraySlot::Update(datum, highlighted);
    const auto *row = static_cast<RapSheetCTSDatum *>(datum);
    if (row == nullptr)
        return;
    FEPrintf(pTimes, "%$d", row->getNumTimes());
    // The category is a label and is set by hash; the two numbers around it are printed directly.
    FEngSetLanguageHash(pItem, row->getItemHash());
    FEPrintf(pValue, "%$d", row->getTotalValue());
}

uiRapSheetCTS::uiRapSheetCTS(ScreenConstructorData *sd) : ArrayScrollerMenu(sd, 1, kRows, false)
{
    for (int k = 1; k <= kRows; ++k)
        AddSlot(new RapSheetCTSArraySlot(GetPackageName(), k));
    Setup();
}

void uiRapSheetCTS::Setup()
{
    ClearData();
    if (const UserProfile *profile = RapSheetProfile())
    {
        // GetCareerCST returns both numbers through these variables, which are reused for each
        // row, so a row's datum has to be built before the next call.
        int count = 0;
        uint32_t cost = 0;
        for (const CostRow &row : kCostRows)
        {
            profile->HighScores.GetCareerCST(row.item, count, cost);
            // The datum takes the count first, then the label, then the cost. A category with
            // nothing recorded is not skipped, so the rows keep their places.
            AddDatum(new RapSheetCTSDatum(count, row.label, static_cast<int>(cost)));
        }
    }
    RefreshHeader();
}

void uiRapSheetCTS::RefreshHeader()
{
    const char *package = GetPackageName();
    RapSheetPrintCaseFile(package);
    if (const UserProfile *profile = RapSheetProfile())
    {
        RapSheetPrintText(package, 0xE3DA78E7, kProfileNameFormat, ProfileNameText(*profile).Get());
        RapSheetPrintInt(package, 0xE3DA78E8, kBountyFormat,
                         static_cast<int>(profile->PlayersCarStable.GetTotalBounty()));
        // The total is read from the career's pursuit record and not added up from the rows, so a
        // change to the row table does not alter it.
        RapSheetPrintInt(package, 0x358672CC, 0xA355FEDD,
                         profile->HighScores.CareerPursuitDetails.GetValue(PD_COST_TO_STATE));
    }
    ArrayScrollerMenu::RefreshHeader();
}

void uiRapSheetCTS::NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2)
{
    // The base gets the message first, as on the other two grids; this page adds only the way back
    // to the index.
    ArrayScrollerMenu::NotificationMessage(msg, object, param1, param2);
    if (msg == FE_MSG_EXIT_COMPLETE)
        RapSheetSwitch(kIndex, 0);
}
