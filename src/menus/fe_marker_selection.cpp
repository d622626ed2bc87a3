/*
 * Runs the pick of reward cards: the constructor copies the offers out of TheFEMarkerManager into
 * TheMarkers, and from then on slot i of that array belongs to the button named BUTTON_ and i + 1.
 * Messages drive the rest: a button press marks a slot as Selected and passes it to Grant, and
 * Redraw derives icons, title, blurb and counts from the slots. MarkerSelectInfos supplies the
 * texture and text hashes for both faces of a card. The exit message clears the manager's offers
 * and moves the rival flow on.
 */
#include "menus/fe_marker_selection.h"

#include "attrib/attrib_classes.h"
#include "base/bmath.h"
#include "menus/menu_screen_creators.h"
#include "menus/rep_sheet_rival_flow.h"
#include "profile/fe_database_entry.h"
#include "profile/unlock_system.h"
#include "ui/fe_checked_format.h"
#include "ui/fe_hash.h"
#include "ui/fe_object.h"
#include "ui/fe_package.h"
#include "ui/fe_screen_hashes.h"
#include "ui/feng.h"
#include "ui/language.h"

#include <utility>

using Marker = FEMarkerManager::ePossibleMarker;

namespace
{
// Shared by the kinds of a category and shown while a card is face down, so the player learns the
// category but not the reward.
constexpr uint32_t kPerfIcon = 0xC61C8D3A, kPerfName = 0x946FD2EF, kPerfBlurb = 0x734A54CD;
constexpr uint32_t kPartsIcon = 0x73272ED2, kPartsName = 0x4F7990C7, kPartsBlurb = 0x2D078425;
constexpr uint32_t kVisualIcon = 0xE69D4F7C, kVisualName = 0x4D3BF011, kVisualBlurb = 0xDC884F2F;
constexpr uint32_t kSpecialIcon = 0xBDAA5794, kSpecialName = 0x9D8DCEE9, kSpecialBlurb = 0x015BCE87;

constexpr uint32_t kRivalImage = 0xC1F62308, kTagImage = 0xF5A2A087, kBackgroundImage = 0x2CBE1DD0;
constexpr uint32_t kPrompt = 0xBDB541B3, kPromptShadow = 0x7603F3D5;
constexpr uint32_t kPromptPick = 0x9A375734, kPromptDone = 0x8098A54C;
constexpr uint32_t kTitle = 0x4960F369, kBlurb = 0xEB0A8ABD;
constexpr uint32_t kPicksLeft = 0x38DEAC6B, kPicksLeftLabel = 0x5BB3A130;
constexpr uint32_t kRivalPicks = 0xD6C0E097, kRivalPicksLabel = 0xAE5BC899;
constexpr uint32_t kFirstButton = 0xCDA0A66B; // "BUTTON_1"; the next five follow on
constexpr uint32_t kScriptTurn = 0x0015970A;
constexpr uint32_t kScriptSelectedFocus = 0x6B718FA1, kScriptSelectedUnfocus = 0xC5DECC84;
constexpr uint32_t kMsgSetUp = 0x35F8620B;
constexpr uint32_t kMsgRedraw1 = 0xBB3E313D, kMsgRedraw2 = 0xF0966D46;
constexpr uint32_t kMsgButtonPressed = 0x0C407210;

// The four row builders fill in the category's three hashes, so a table row names just the kind
// and its own icon, name and blurb. Own and category hashes alternate in the result, in the field
// order of MarkerSelectInfo.
constexpr MarkerSelectInfo Perf(Marker m, uint32_t icon, uint32_t name, uint32_t blurb)
{
    return {m, icon, kPerfIcon, name, kPerfName, blurb, kPerfBlurb};
}
constexpr MarkerSelectInfo Parts(Marker m, uint32_t icon, uint32_t name, uint32_t blurb)
{
    return {m, icon, kPartsIcon, name, kPartsName, blurb, kPartsBlurb};
}
constexpr MarkerSelectInfo Visual(Marker m, uint32_t icon, uint32_t name, uint32_t blurb)
{
    return {m, icon, kVisualIcon, name, kVisualName, blurb, kVisualBlurb};
}
constexpr MarkerSelectInfo Special(Marker m, uint32_t icon, uint32_t name, uint32_t blurb)
{
    return {m, icon, kSpecialIcon, name, kSpecialName, blurb, kSpecialBlurb};
}

// The order the offers are laid out in: special, visual, parts, performance.
int CategoryRank(Marker m)
{
    // The tests run from the highest threshold down and the first that holds decides, so they rely
    // on the enum keeping each category's kinds together, in the order performance, parts, visual,
    // special. A kind added at another place in the enum would land in its neighbour's category.
    if (m >= FEMarkerManager::MARKER_GET_OUT_OF_JAIL)
        return 0;
    if (m >= FEMarkerManager::MARKER_CUSTOM_HUD)
        return 1;
    if (m >= FEMarkerManager::MARKER_BODY)
        return 2;
    return 3;
}

CareerSettings *Career()
{
    return FEDatabase != nullptr ? &FEDatabase->GetUserProfile(0)->TheCareerSettings : nullptr;
}

int BeatenRivalBin()
{
    // Counts on the current bin having moved on already, which puts the beaten rival one bin above
    // it: with current bin 14 the result is 15. Without a database the result is 0.
    CareerSettings *career = Career();
    return career != nullptr ? career->GetCurrentBin() + 1 : 0;
}

void SetLabel(const char *package, uint32_t object, uint32_t label)
{
    FEngSetLanguageHash(package, object, label);
}

// A car of the stable that the current bin has made available.
bool StableHasCarOfBin()
{
    if (FEDatabase == nullptr)
        return false;
    FEPlayerCarDB &stable = FEDatabase->GetUserProfile(0)->PlayersCarStable;
    const int bin = FEDatabase->GetUserProfile(0)->TheCareerSettings.GetCurrentBin();
    for (int i = 0; i < FEPlayerCarDB::kNumCars; ++i)
    {
        const FECarRecord *car = stable.GetCarByIndex(i);
        // The match is exact: a car that an earlier bin unlocked does not count. IsValid comes
        // first so that the attribute lookup runs only for slots in use.
        if (car->IsValid() && Attrib::Gen::frontend(car->FEKey).UnlockedAt() == bin)
            return true;
    }
    return false;
}
} // namespace

// Rows are found by their Marker field, so their order is free, but a new kind needs a row here
// and a larger count both here and in the header's extern declaration.
const MarkerSelectInfo MarkerSelectInfos[21] = {
    Perf(FEMarkerManager::MARKER_BRAKES, 0x4887F351, 0x140000B8, 0x862BFA1B),
    Perf(FEMarkerManager::MARKER_ENGINE, 0x4F424E0F, 0x1ABA5B76, 0x8CE654D9),
    Perf(FEMarkerManager::MARKER_NOS, 0x6FEA04C8, 0x972BB750, 0x081C7393),
    Perf(FEMarkerManager::MARKER_INDUCTION, 0x8E284227, 0x963CB08B, 0xE684E82E),
    Perf(FEMarkerManager::MARKER_CHASSIS, 0x00190EB6, 0x15A0581B, 0x87CC517E),
    Perf(FEMarkerManager::MARKER_TIRES, 0x7373F1EF, 0x7CA5D234, 0x0BAE16D7),
    Perf(FEMarkerManager::MARKER_TRANSMISSION, 0xD142D3E3, 0x047F128A, 0x54C74A2D),
    Parts(FEMarkerManager::MARKER_BODY, 0xAF393DBA, 0x8D3EAD36, 0x44E9D2F9),
    Parts(FEMarkerManager::MARKER_HOOD, 0xF375276E, 0x7C9F56CA, 0x0BA79B6D),
    Parts(FEMarkerManager::MARKER_SPOILER, 0xC51A4F62, 0xACF029DE, 0x649B4FA1),
    Parts(FEMarkerManager::MARKER_RIMS, 0xC19491CC, 0x7CA4B8DB, 0x0BACFD7E),
    Parts(FEMarkerManager::MARKER_ROOF_SCOOP, 0x25A4375E, 0x8E9F2DAD, 0xBF1F2090),
    Visual(FEMarkerManager::MARKER_CUSTOM_HUD, 0x8BA602FC, 0x972B9E81, 0x081C5AC4),
    Visual(FEMarkerManager::MARKER_VINYL, 0xD35F04C0, 0x420BAE25, 0xB437A788),
    Visual(FEMarkerManager::MARKER_DECAL, 0xA9135927, 0, 0),
    Visual(FEMarkerManager::MARKER_PAINT, 0x0DB89E17, 0, 0),
    Special(FEMarkerManager::MARKER_GET_OUT_OF_JAIL, 0x28D4FE33, 0xCDF089BA, 0x7B0067DD),
    Special(FEMarkerManager::MARKER_PINK_SLIP, 0x67E2461D, 0x692B39AA, 0x163B17CD),
    Special(FEMarkerManager::MARKER_CASH, 0x28D128D2, 0x7C9C5DDF, 0x0BA4A282),
    Special(FEMarkerManager::MARKER_ADD_IMPOUND_BOX, 0xB06C3D98, 0xA43FDA9C, 0x5BEB005F),
    Special(FEMarkerManager::MARKER_IMPOUND_RELEASE, 0x189F4EF0, 0x46148621, 0xFDBFABE4),
};

const MarkerSelectInfo *GetMarkerSelectInfo(Marker marker)
{
    for (const MarkerSelectInfo &info : MarkerSelectInfos)
        if (info.Marker == marker)
            return &info;
    return nullptr;
}

// Each getter falls back to 0 for a kind without a row, which lets Redraw run on an empty slot
// holding MARKER_NONE.
#define MARKER_INFO_FIELD(Getter, Field)                                                                               \
    uint32_t Getter(Marker marker)                                                                                     \
    {                                                                                                                  \
        const MarkerSelectInfo *info = GetMarkerSelectInfo(marker);                                                    \
        return info != nullptr ? info->Field : 0;                                                                      \
    }
MARKER_INFO_FIELD(GetIconHashForType, IconHash)
MARKER_INFO_FIELD(GetCategoryIconHashForType, CategoryIconHash)
MARKER_INFO_FIELD(GetNameHashForType, NameHash)
MARKER_INFO_FIELD(GetCategoryNameHashForType, CategoryNameHash)
MARKER_INFO_FIELD(GetBlurbHashForType, BlurbHash)
MARKER_INFO_FIELD(GetCategoryBlurbHashForType, CategoryBlurbHash)
#undef MARKER_INFO_FIELD

FEMarkerSelection::FEMarkerSelection(ScreenConstructorData *sd) : MenuScreen(sd)
{
    // 1. The offers by category, each category in offer order.
    const FEMarkerManager &markers = TheFEMarkerManager;
    // One pass over the offers for each rank keeps the offer order within a category: performance,
    // special, visual, special becomes special, special, visual, performance. The count test in
    // the inner loop stops at the size of TheMarkers.
    for (int rank = 0; rank < 4; ++rank)
        for (int i = 0; i < markers.GetNumTempMarkers() && NumVisibleMarkers < FEMarkerManager::kNumOffers; ++i)
        {
            Marker marker;
            int param;
            markers.GetMarkerForLaterSelection(i, marker, param);
            if (CategoryRank(marker) == rank)
                TheMarkers[NumVisibleMarkers++] = {marker, param, false};
        }
    // 2. The first three shuffled; among fewer offers only those, so that none is swapped out of view.
    const int shuffled = NumVisibleMarkers < 3 ? NumVisibleMarkers : 3;
    // Special offers sort to the front, so without the shuffle they would sit on the same buttons
    // each time. With five offers, slots 3 and 4 keep their sorted place; with none, the loop does
    // not run and bRandom is not asked for a number out of 0.
    for (int i = 0; i < shuffled; ++i)
        std::swap(TheMarkers[i], TheMarkers[bRandom(shuffled)]);

    const char *package = GetPackageName();
    pRivalImg = static_cast<FEImage *>(FEngFindObject(package, kRivalImage));
    pTagImg = static_cast<FEImage *>(FEngFindObject(package, kTagImage));
    pBGImg = static_cast<FEImage *>(FEngFindObject(package, kBackgroundImage));
    RivalStreamer = std::make_unique<uiRepSheetRivalStreamer>(package, false);
    RivalStreamer->Init(static_cast<unsigned>(BeatenRivalBin()), pRivalImg, pTagImg, pBGImg);

    Redraw();
    SetLabel(package, kPrompt, kPromptPick);
    SetLabel(package, kPromptShadow, kPromptPick);

    if (cFEng *feng = cFEng::Get())
    {
        const struct
        {
            int category;
            uint32_t msg;
        } news[] = {{1, 0x9F04347D}, {2, 0x5B032D25}, {3, 0x96B11F47}};
        for (const auto &n : news)
            if (DoesCategoryHaveNewUnlock(n.category))
                feng->QueuePackageMessage(n.msg, package, nullptr);
        if (StableHasCarOfBin())
            feng->QueuePackageMessage(0x7F8AAF09, package, nullptr);
    }
}

FEMarkerSelection::~FEMarkerSelection() = default;

int FEMarkerSelection::GetButtonIndex(uint32_t objectHash)
{
    // Button names count from 1 and slots from 0, so BUTTON_3 gives 2. Falling back to 0 keeps the
    // result a valid index into TheMarkers for callers that use it unchecked.
    for (int i = 0; i < FEMarkerManager::kNumOffers; ++i)
        if (objectHash == FEngHashString("BUTTON_%d", i + 1))
            return i;
    return 0;
}

int FEMarkerSelection::GetSelectedButtonIndex() const
{
    FEObject *button = FEngGetCurrentButton(GetPackageName());
    return button != nullptr ? GetButtonIndex(button->NameHash) : 0;
}

int FEMarkerSelection::GetNumSelected() const
{
    int n = 0;
    for (int i = 0; i < NumVisibleMarkers; ++i)
        n += TheMarkers[i].Marker != FEMarkerManager::MARKER_NONE && TheMarkers[i].Selected;
    return n;
}

void FEMarkerSelection::Redraw()
{
    const char *package = GetPackageName();
    for (int i = 0; i < NumVisibleMarkers; ++i)
    {
        const Selection &entry = TheMarkers[i];
        // A card's own icon appears only once its slot is Selected; until then the category's icon
        // stands in for it.
        if (FEObject *image = FEngFindObject(package, FEngHashString("BUTTON_%d", i + 1)))
            FEngSetTextureHash(static_cast<FEImage *>(image), entry.Selected
                                                                  ? GetIconHashForType(entry.Marker)
                                                                  : GetCategoryIconHashForType(entry.Marker));
    }
    // The texts follow the highlighted card. That slot may lie past NumVisibleMarkers when its
    // button has no offer; it then still holds the default MARKER_NONE and takes the face-down
    // branch with hash 0.
    const Selection &current = TheMarkers[GetSelectedButtonIndex()];
    if (current.Selected)
    {
        SetLabel(package, kTitle, GetNameHashForType(current.Marker));
        if (current.Marker == FEMarkerManager::MARKER_CASH)
            FECheckedPrintf(package, kBlurb, GetLocalizedString(GetBlurbHashForType(current.Marker)),
                            {FEFormatArg::Int(current.Param)});
        else
            SetLabel(package, kBlurb, GetBlurbHashForType(current.Marker));
    }
    else
    {
        SetLabel(package, kTitle, GetCategoryNameHashForType(current.Marker));
        SetLabel(package, kBlurb, GetCategoryBlurbHashForType(current.Marker));
    }
    const int left = kNumPicks - GetNumSelected();
    FECheckedPrintf(package, kPicksLeft, GetLocalizedString(kPicksLeftLabel), {FEFormatArg::Int(left)});
    // Bin 5 looks up the label BLACKLIST_RIVAL_05_AKA; the leading zero is part of the name.
    const char *alias = GetLocalizedString(FEngHashString("BLACKLIST_RIVAL_%02d_AKA", BeatenRivalBin()));
    FECheckedPrintf(package, kRivalPicks, GetLocalizedString(kRivalPicksLabel),
                    {FEFormatArg::Int(left), FEFormatArg::String(alias)});
}

// What Param means depends on the kind: the number handed to AwardRivalCar for a pink slip, the
// sum for cash, and otherwise a value stored with the marker in the inventory. Nothing here takes
// a reward back, so the caller must make sure that a slot comes here once.
void FEMarkerSelection::Grant(const Selection &entry)
{
    switch (entry.Marker)
    {
        case FEMarkerManager::MARKER_PINK_SLIP:
            if (FEDatabase != nullptr)
                FEDatabase->GetUserProfile(0)->PlayersCarStable.AwardRivalCar(static_cast<unsigned>(entry.Param));
            break;
        case FEMarkerManager::MARKER_CASH:
            if (CareerSettings *career = Career())
                career->AwardCash(static_cast<unsigned>(entry.Param));
            break;
        default:
            TheFEMarkerManager.AddMarkerToInventory(entry.Marker, entry.Param);
            break;
    }
}

void FEMarkerSelection::NotificationMessage(uint32_t msg, FEObject *object, uint32_t, uintptr_t)
{
    const char *package = GetPackageName();
    FEPackage *pkg = GetPackage();
    const bool input = pkg == nullptr || pkg->bInputEnabled;
    switch (msg)
    {
        case kMsgButtonPressed:
        {
            // Fewer offers than picks would keep the player here for good: once every offer is
            // turned, the next press leaves as it does after the last pick.
            const int picks = NumVisibleMarkers < kNumPicks ? NumVisibleMarkers : kNumPicks;
            // Tested before the slot is looked at, so once the picks are used up a press on any
            // card leaves. With one offer picks is 1: the first press turns it and the second
            // leaves. With no offers picks is 0 and the first press leaves.
            if (GetNumSelected() >= picks)
            {
                if (cFEng *feng = cFEng::Get())
                    feng->QueuePackageMessage(kMsgNoMorePicks, package, nullptr);
                break;
            }
            Selection &entry = TheMarkers[GetSelectedButtonIndex()];
            // Keeps a turned card from being granted a second time and an empty slot from using up
            // a pick.
            if (entry.Selected || entry.Marker == FEMarkerManager::MARKER_NONE)
                break;
            if (object != nullptr)
                FEngSetScript(object, kScriptTurn, true);
            // Selected is set before the count below, which must include this pick. The new face
            // shows at the next Redraw, which this case does not call itself.
            entry.Selected = true;
            Grant(entry);
            if (GetNumSelected() == picks)
            {
                SetLabel(package, kPrompt, kPromptDone);
                SetLabel(package, kPromptShadow, kPromptDone);
            }
            break;
        }
        case FE_MSG_BUTTON_HIGHLIGHT:
        case FE_MSG_BUTTON_UNHIGHLIGHT:
            if (!input)
                break;
            if (object != nullptr)
            {
                // Uses the object in the message instead of the current button, because an
                // unhighlight message concerns the card being left.
                const bool selected = TheMarkers[GetButtonIndex(object->NameHash)].Selected;
                const bool focus = msg == FE_MSG_BUTTON_HIGHLIGHT;
                FEngSetScript(object,
                              selected ? (focus ? kScriptSelectedFocus : kScriptSelectedUnfocus)
                                       : (focus ? 0x249DB7B7u : 0x7AB5521Au),
                              true);
            }
            Redraw();
            break;
        case kMsgSetUp:
            FEngSetCurrentButton(package, kFirstButton);
            break;
        case kMsgRedraw1:
        case kMsgRedraw2:
            Redraw();
            break;
        case FE_MSG_EXIT_COMPLETE:
            // The offers are dropped before the flow continues, so that unpicked ones do not carry
            // over to the next step. Without a rival flow the screen just clears them.
            TheFEMarkerManager.ClearMarkersForLaterSelection();
            if (uiRepSheetRivalFlow *flow = uiRepSheetRivalFlow::Get())
                flow->Next();
            break;
        default:
            break;
    }
}

MenuScreen *CreateUISafeHouseMarkers(ScreenConstructorData *sd)
{
    return new FEMarkerSelection(sd);
}
