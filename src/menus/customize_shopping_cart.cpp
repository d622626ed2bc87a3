// The customisation shopping cart: rows, row names, ticking, checkout, header and markers.
#include "menus/customize_shopping_cart.h"

#include "base/string_hash.h"
#include "cars/car_info.h"
#include "cars/car_part_names.h"
#include "menus/car_customize_manager.h"
#include "menus/customize_categories.h"
#include "profile/career_awards.h"
#include "profile/fe_database_entry.h"
#include "ui/dialog_interface.h"
#include "ui/fe_manager.h"
#include "ui/fe_node_list.h"
#include "ui/fe_object.h"
#include "ui/fe_screen_hashes.h"
#include "ui/fe_string.h"
#include "ui/feng.h"
#include "ui/language.h"

#include <cstdio>
#include <cstring>

namespace
{
// Rows switch between these by focus and tick: highlight under the cursor, unhighlight for a
// ticked row that loses it, grey for an unticked row. Grey also marks a marker group with nothing
// left.
constexpr uint32_t kScriptHighlight = 0x249db7b7;
constexpr uint32_t kScriptUnhighlight = 0x7ab5521a;
constexpr uint32_t kScriptGrey = 0x00163c76;
constexpr uint32_t kScriptNormal = 0x6ebbfb68;
constexpr uint32_t kScriptChecked = 0xe6361f46;
constexpr uint32_t kScriptUnchecked = 0x77cdc4e9;

constexpr uint32_t kTickPromptGroup = 0x842b0e89;
constexpr uint32_t kTickPrompt = 0xd57c95e1;
// The prompt names what the button will do next, so the untick text goes with a ticked item and
// the tick text with an unticked one.
constexpr uint32_t kTickPromptUntick = 0x5dabcbc0;
constexpr uint32_t kTickPromptTick = 0x028feadd;
constexpr uint32_t kCareerGroup = 0x9ea22e0b;
constexpr uint32_t kPartPrices = 0xd1497a06;
constexpr uint32_t kTradeInSum = 0x34f7c0e8;
constexpr uint32_t kTotal = 0x18661565;
constexpr uint32_t kCashLeft = 0x8531e22e;
constexpr uint32_t kBranchLabel1 = 0x8cdcb8ed;
constexpr uint32_t kBranchLabel2 = 0xd3d3b1f4;

// The question before checkout depends on mode and room: career shop, career back room, or outside
// the career.
constexpr uint32_t kConfirmCareer = 0x8ebaa44b;
constexpr uint32_t kConfirmBackRoom = 0x04810898;
constexpr uint32_t kConfirmElsewhere = 0x71d9e710;
constexpr uint32_t kYes = 0x70e01038;
constexpr uint32_t kNo = 0x417b25e4;

// Name texts.
constexpr uint32_t kLabelJunkman = 0xedd14807;
// The level labels are consecutive values, and PackageLevelLabel adds to kLabelLevel1 to reach
// levels 2 to 6. Level 6 is 0x69c270c4 + 5 = 0x69c270c9.
constexpr uint32_t kLabelLevelOther = 0x69c270c3;
constexpr uint32_t kLabelLevel1 = 0x69c270c4;
constexpr uint32_t kLabelCarbon = 0x5415b874;
constexpr uint32_t kLabelStock = 0x60a662f5;
constexpr uint32_t kLabelRimPaint = 0xb3100a3e;
constexpr uint32_t kLabelDecals = 0x955980bc;
constexpr uint32_t kLabelNoDecal = 0x7177dc17;
// Positions 1 to 6 are consecutive values too, so BuildPartName adds the position minus one.
constexpr uint32_t kLabelDoorPosition1 = 0x7d212cfa;
constexpr uint32_t kLabelNoNumbers = 0xbe434a38;
constexpr uint32_t kAttribRimSize = 0xeb0101e2;

// Size of the text buffers handed to Label, AttributeText and PartText. They take no size
// argument, so a smaller buffer would be overrun.
constexpr int kTextSize = 128;

CarCustomizeManager &M()
{
    return gCarCustomizeManager;
}

bool Career()
{
    return CarCustomizeManager::IsCareerMode();
}

// Money counts only here: row prices, trade-in values and the cash test of CanCheckout depend on
// it. The back room is paid in markers instead.
bool CareerFrontRoom()
{
    return Career() && !CustomizeIsInBackRoom();
}

// Without a profile database the cash reads as 0 instead of dereferencing null.
int CareerCash()
{
    if (FEDatabase == nullptr)
        return 0;
    return static_cast<int>(FEDatabase->GetUserProfile(0)->TheCareerSettings.GetCash());
}

// The buffer behind out must hold kTextSize characters.
void Label(char *out, uint32_t label)
{
    GetLocalizedString(out, kTextSize, label);
}

// The localised text of the label a part attribute holds.
void AttributeText(char *out, const CarPart *part, const char *attribute)
{
    // Emptied first, so that a null part or a missing attribute yields an empty string and not
    // stale text.
    out[0] = '\0';
    if (part != nullptr && part->HasAppliedAttribute(bStringHash(attribute)))
        Label(out, part->GetAppliedAttributeUParam(bStringHash(attribute), 0));
}

// The part's "LANGUAGEHASH" text when it has one, else its name.
void PartText(char *out, const CarPart *part)
{
    out[0] = '\0';
    if (part == nullptr)
        return;
    // The localised text wins over the raw name. A part with neither leaves out empty, and a name
    // longer than 127 characters is cut.
    if (part->HasAppliedAttribute(bStringHash("LANGUAGEHASH")))
        AttributeText(out, part, "LANGUAGEHASH");
    else if (const char *name = part->GetName())
        std::snprintf(out, kTextSize, "%s", name);
}

// Packages are named by upgrade type, not by car slot. The label for induction depends on whether
// the car being customised has a turbo; a type not listed gives 0.
uint32_t PackageCategoryLabel(Physics::Upgrades::Type type)
{
    switch (type)
    {
        case Physics::Upgrades::PUT_TIRES:
            return 0x05aa9137;
        case Physics::Upgrades::PUT_BRAKES:
            return 0x91997ee8;
        case Physics::Upgrades::PUT_CHASSIS:
            return 0x6e101aa7;
        case Physics::Upgrades::PUT_TRANSMISSION:
            return 0x29aa74ba;
        case Physics::Upgrades::PUT_ENGINE:
            return 0x9853d9a6;
        case Physics::Upgrades::PUT_NOS:
            return 0x4ce19aa4;
        case Physics::Upgrades::PUT_INDUCTION:
            return M().IsTurbo() ? 0x05b1255c : 0xbb6812bb;
        default:
            return 0;
    }
}

// Both ends are included.
bool InRange(int slot, int first, int last)
{
    return slot >= first && slot <= last;
}

// Single slots are matched first, then the decal ranges. The result 0 means the slot has no
// category, and IsDecalSlot relies on that to reject the gaps between the ranges, so a label added
// for a gap slot would make it a decal slot.
uint32_t SlotCategoryLabel(int slot)
{
    switch (slot)
    {
        case CARSLOTID_BODY:
            return 0x6134c218;
        case CARSLOTID_SPOILER:
            return 0x94e73021;
        case CARSLOTID_ROOF:
            return 0x61e8f83c;
        case CARSLOTID_HOOD:
            return 0x04d4a88d;
        case CARSLOTID_FRONT_WHEEL:
            return 0xf868eb0b;
        case CARSLOTID_BASE_PAINT:
            return 0x055da70c;
        case CARSLOTID_VINYL_LAYER0:
            return 0xbfa52c55;
        case CARSLOTID_PAINT_RIM:
            return 0xe126ff53;
        case CARSLOTID_DECAL_RIGHT_DOOR_LNUMBER:
            return 0x6857e5ac;
        case CARSLOTID_WINDOW_TINT:
            return 0xd32729a6;
        case CARSLOTID_CUSTOM_HUD:
            return 0x78980a6b;
        default:
            break;
    }
    if (InRange(slot, 83, 90))
        return 0x301dedd3;
    if (InRange(slot, 91, 98))
        return 0x48e6ca49;
    if (InRange(slot, 99, 104))
        return 0x34367c86;
    if (InRange(slot, 107, 112))
        return 0xddf80259;
    if (InRange(slot, 115, 122))
        return 0x8a7697d6;
    if (InRange(slot, 123, 130))
        return 0xb1f9b0c9;
    return 0;
}

// Position 1 to 6 of a door decal slot; 0 for any other slot.
int DoorPosition(int slot)
{
    // The two doors have separate ranges with the same numbering: slot 101 gives 101 - 99 + 1 = 3,
    // and so does slot 109 with 109 - 107 + 1.
    if (InRange(slot, 99, 104))
        return slot - 99 + 1;
    if (InRange(slot, 107, 112))
        return slot - 107 + 1;
    return 0;
}

// The paint kind is read from the part's brand attribute. A null part or a missing brand gives 0,
// which falls to the default label.
uint32_t PaintKindLabel(const CarPart *part)
{
    switch (part != nullptr ? part->GetAppliedAttributeUParam(kCarPartAttribBrandName, 0) : 0u)
    {
        case 0x0000da27:
            return 0xb3100a3e;
        case 0x02daab07:
            return 0xb6763cde; // "GLOSS"
        case 0x03797533:
            return 0xb715070a; // "PEARL"
        default:
            return 0x452b5481;
    }
}

uint32_t PackageLevelLabel(const SelectablePart *part)
{
    // Junkman parts are caught before the arithmetic below, which is meant for the ordinary
    // levels.
    if (part->IsJunkmanPart() || part->GetUpgradeLevel() == PPL_LEVEL_JUNKMAN)
        return kLabelJunkman;
    // The top level of every type reads as level 6.
    const int shown = static_cast<int>(part->GetUpgradeLevel()) - M().GetNumPackages(part->GetPhysicsType()) + 6;
    // With 4 packages for a type, level 4 shows as 4 - 4 + 6 = 6 and level 1 as 3. A result
    // outside 1 to 6 takes the other label, so the sum cannot run past the consecutive labels.
    return shown >= 1 && shown <= 6 ? kLabelLevel1 + static_cast<uint32_t>(shown - 1) : kLabelLevelOther;
}

bool IsDecalSlot(int slot)
{
    // The left digit of the right door lies outside this group although it has a category label,
    // because BuildPartName writes door numbers in a form of their own.
    return InRange(slot, 83, 130) && SlotCategoryLabel(slot) != 0 && slot != CARSLOTID_DECAL_RIGHT_DOOR_LNUMBER;
}

bool IsVinylColourSlot(int slot)
{
    // These slots have no row of their own in the cart; they follow the vinyl layer when
    // ClearUncheckedItems drops it.
    return InRange(slot, CARSLOTID_VINYL_COLOUR0_0, CARSLOTID_VINYL_COLOUR0_3);
}

// The number of active cart items over the decal texture slots.
int ActiveDecalItems()
{
    // The door slots are listed one by one, while the eight-slot ranges at 83, 91, 115 and 123 are
    // represented by their first slot. No slot appears twice, so an item is counted at most once.
    static const int kSlots[] = {83, 91, 99, 100, 101, 102, 103, 104, 107, 108, 109, 110, 111, 112, 115, 123};
    int n = 0;
    for (int slot : kSlots)
        for (ShoppingCartItem *item = ListFirst(M().GetCart()); item != nullptr; item = ListNext(M().GetCart(), item))
            if (item->IsActive() && !item->GetBuyingPart()->IsPerformancePkg() &&
                item->GetBuyingPart()->GetSlotID() == slot)
                ++n;
    return n;
}

// An unticked item stays in the cart, so finding the slot is not enough; it must also be active to
// spend a marker.
bool HasActiveItemOfSlot(int slot)
{
    ShoppingCartItem *item = M().IsPartTypeInCart(slot);
    return item != nullptr && item->IsActive();
}

// Same test for a performance package, which is found by its upgrade type.
bool HasActiveItemOfType(Physics::Upgrades::Type type)
{
    ShoppingCartItem *item = M().IsPartTypeInCart(type);
    return item != nullptr && item->IsActive();
}

// One marker group of a back-room branch: the kind it spends and what the cart spends of it.
struct MarkerGroup
{
    FEMarkerManager::ePossibleMarker marker;
    int slot;                     // car slot; -1 for a package type
    Physics::Upgrades::Type type; // for the performance groups
    // Texture name, hashed by SetMarkerImages for the group's icon.
    const char *texture;
};

using FM = FEMarkerManager;
using namespace Physics::Upgrades;
// The order is the order on screen: entry 0 fills MARKER_ICON_1, MARKER_NUM_1 and MARKER_GROUP_1.
// A slot of -1 makes Remaining look the item up by type.
const MarkerGroup kPerfGroups[] = {
    {FM::MARKER_BRAKES, -1, PUT_BRAKES, "MARKER_ICON_BRAKES"},
    {FM::MARKER_ENGINE, -1, PUT_ENGINE, "MARKER_ICON_ENGINE"},
    {FM::MARKER_NOS, -1, PUT_NOS, "MARKER_ICON_NOS"},
    {FM::MARKER_INDUCTION, -1, PUT_INDUCTION, "MARKER_ICON_INDUCTION"},
    {FM::MARKER_CHASSIS, -1, PUT_CHASSIS, "MARKER_ICON_CHASSIS"},
    {FM::MARKER_TIRES, -1, PUT_TIRES, "MARKER_ICON_TIRES"},
    {FM::MARKER_TRANSMISSION, -1, PUT_TRANSMISSION, "MARKER_ICON_TRANSMISSION"},
};
// These groups are looked up by car slot; their type is a filler that Remaining does not read.
const MarkerGroup kPartsGroups[] = {
    {FM::MARKER_BODY, CARSLOTID_BODY, PUT_MAX, "MARKER_ICON_BODY"},
    {FM::MARKER_HOOD, CARSLOTID_HOOD, PUT_MAX, "MARKER_ICON_HOOD"},
    {FM::MARKER_SPOILER, CARSLOTID_SPOILER, PUT_MAX, "MARKER_ICON_SPOILER"},
    {FM::MARKER_RIMS, CARSLOTID_FRONT_WHEEL, PUT_MAX, "MARKER_ICON_RIMS"},
    {FM::MARKER_ROOF_SCOOP, CARSLOTID_ROOF, PUT_MAX, "MARKER_ICON_ROOF_SCOOP"},
};
// The decal entry is the exception to the slot lookup: Remaining recognises its marker kind and
// counts the ticked decals over many slots.
const MarkerGroup kVisualGroups[] = {
    {FM::MARKER_VINYL, CARSLOTID_VINYL_LAYER0, PUT_MAX, "MARKER_ICON_VINYL"},
    {FM::MARKER_DECAL, 83, PUT_MAX, "MARKER_ICON_DECAL"},
    {FM::MARKER_PAINT, CARSLOTID_BASE_PAINT, PUT_MAX, "MARKER_ICON_PAINT"},
    {FM::MARKER_CUSTOM_HUD, CARSLOTID_CUSTOM_HUD, PUT_MAX, "MARKER_ICON_CUSTOM_HUD"},
};

struct Branch
{
    const MarkerGroup *groups;
    // Must equal the length of the groups array and stay at 7 or below, the number of marker
    // groups SetMarkerImages handles.
    int count;
    uint32_t label1, label2;
};

// Performance is tested first, then parts, and what remains is treated as the visual branch. The
// literal counts 7, 5 and 4 must change together with the tables above.
Branch OpenBranch()
{
    if (CustomizeIsInPerformance())
        return {kPerfGroups, 7, 0x358db897, 0x68342700};
    if (CustomizeIsInParts())
        return {kPartsGroups, 5, 0xa03a752f, 0x4ac68298};
    return {kVisualGroups, 4, 0x93296e59, 0x78f1c602};
}

int Owned(FEMarkerManager::ePossibleMarker marker)
{
    return TheFEMarkerManager.GetNumMarkers(marker, 0);
}

// What would be left after buying the ticked items. Several decals can be ticked at once and spend
// one marker apiece, so 3 owned with 2 ticked leaves 1; another kind spends at most one.
int Remaining(const MarkerGroup &group)
{
    if (group.marker == FM::MARKER_DECAL)
        return Owned(group.marker) - ActiveDecalItems();
    const bool spent = group.slot < 0 ? HasActiveItemOfType(group.type) : HasActiveItemOfSlot(group.slot);
    return Owned(group.marker) - (spent ? 1 : 0);
}
} // namespace

// ---- Rows ----

FEShoppingCartItem::FEShoppingCartItem(ShoppingCartItem *item) : FEStatWidget(true), TheItem(item) {}

// The four digits of the door numbers act as one purchase: IsListedSlot gives them a single row
// and ToggleChecked switches them together.
bool FEShoppingCartItem::IsNumberDigitSlot(int slot)
{
    return slot == CARSLOTID_DECAL_LEFT_DOOR_LNUMBER || slot == CARSLOTID_DECAL_LEFT_DOOR_RNUMBER ||
           slot == CARSLOTID_DECAL_RIGHT_DOOR_LNUMBER || slot == CARSLOTID_DECAL_RIGHT_DOOR_RNUMBER;
}

// Decides which items get a row. Vinyl and HUD colours are left out, and the left digit of the
// right door stands for the whole door number. The hidden items remain in the cart and still count
// there.
bool FEShoppingCartItem::IsListedSlot(int slot)
{
    if (IsVinylColourSlot(slot) || InRange(slot, CARSLOTID_HUD_BACKING_COLOUR, CARSLOTID_HUD_CHARACTER_COLOUR))
        return false;
    return !IsNumberDigitSlot(slot) || slot == CARSLOTID_DECAL_RIGHT_DOOR_LNUMBER;
}

// Writes "category: name" in one of several forms. Packages, decals and parts with a compound name
// print and return on their own; the cases that break out of the switch fill only a and share the
// last line. A null item or part leaves out empty. Output is limited to size characters including
// the terminator.
void FEShoppingCartItem::BuildPartName(const ShoppingCartItem *item, char *out, int size)
{
    const bool french = GetCurrentLanguage() == eLANGUAGE_FRENCH;
    // French typography puts a space before the colon.
    const char *sep = french ? " : " : ": ";
    char category[kTextSize], a[kTextSize], b[kTextSize], c[kTextSize];
    category[0] = a[0] = b[0] = c[0] = '\0';
    out[0] = '\0';
    const SelectablePart *part = item != nullptr ? item->GetBuyingPart() : nullptr;
    if (part == nullptr)
        return;
    // Tested before the slot is read, since a package is identified by its physics type. The other
    // cart walks here keep the same order.
    if (part->IsPerformancePkg())
    {
        Label(category, PackageCategoryLabel(part->GetPhysicsType()));
        Label(a, PackageLevelLabel(part));
        std::snprintf(out, static_cast<size_t>(size), "%s%s%s", category, sep, a);
        return;
    }
    const int slot = part->GetSlotID();
    const CarPart *carPart = part->GetPart();
    Label(category, SlotCategoryLabel(slot));
    if (IsDecalSlot(slot))
    {
        // For decals the heading becomes the common decals text, and the slot's own label, which
        // was the heading until now, moves behind it.
        Label(category, kLabelDecals);
        Label(a, SlotCategoryLabel(slot));
        // No car part in a decal slot means the choice of no decal, so there is neither a design
        // name nor a door position to show.
        if (carPart == nullptr)
        {
            Label(b, kLabelNoDecal);
            std::snprintf(out, static_cast<size_t>(size), "%s%s%s - %s", category, sep, a, b);
            return;
        }
        PartText(c, carPart);
        if (const int position = DoorPosition(slot))
        {
            // Slot 101 is position 3 and takes label 0x7d212cfa + 2 = 0x7d212cfc.
            Label(b, kLabelDoorPosition1 + static_cast<uint32_t>(position - 1));
            std::snprintf(out, static_cast<size_t>(size), "%s%s%s %s %s", category, sep, a, b, c);
        }
        else
            std::snprintf(out, static_cast<size_t>(size), "%s%s%s %s", category, sep, a, c);
        return;
    }
    switch (slot)
    {
        case CARSLOTID_FRONT_WHEEL:
            // The stock rim is recognised by pointer comparison with the car's stock part, and a
            // null part reads as stock as well. Neither shows a size.
            if (carPart == nullptr || carPart == M().GetStockCarPart(slot))
                Label(a, kLabelStock);
            else
            {
                // The size is shown from its attribute.
                RimNameWithoutSize(carPart, a, sizeof(a));
                // Only the low byte of the attribute is kept, read as a signed number. The line
                // after it needs FEngSNPrintf because %$d is not a standard printf format.
                const int inches = static_cast<int8_t>(carPart->GetAppliedAttributeIParam(kAttribRimSize, 0));
                FEngSNPrintf(out, size, "%s%s%s %$d\"", category, sep, a, inches);
                return;
            }
            break;
        case CARSLOTID_BASE_PAINT:
            // Paint is described by its kind followed by its colour; the colour text stays empty
            // when the part has no such attribute.
            Label(a, PaintKindLabel(carPart));
            AttributeText(b, carPart, "SPEECHCOLOUR");
            std::snprintf(out, static_cast<size_t>(size), "%s%s%s %s", category, sep, a, b);
            return;
        case CARSLOTID_PAINT_RIM:
            Label(a, kLabelRimPaint);
            AttributeText(b, carPart, "SPEECHCOLOUR");
            std::snprintf(out, static_cast<size_t>(size), "%s%s%s %s", category, sep, a, b);
            return;
        case CARSLOTID_VINYL_LAYER0:
            if (carPart == nullptr)
                Label(a, kLabelStock);
            else
                PartText(a, carPart);
            break;
        case CARSLOTID_DECAL_RIGHT_DOOR_LNUMBER:
        {
            // This row stands for the whole number, so the right digit is fetched from the cart.
            // Both parts are needed; if either is missing, the row reads as no numbers.
            ShoppingCartItem *second = M().IsPartTypeInCart(CARSLOTID_DECAL_RIGHT_DOOR_RNUMBER);
            const CarPart *secondPart = second != nullptr ? second->GetBuyingPart()->GetPart() : nullptr;
            if (carPart == nullptr || secondPart == nullptr)
                Label(a, kLabelNoNumbers);
            else
            {
                // The two digit names are joined without a space, so "1" and "7" show as "17".
                std::snprintf(out, static_cast<size_t>(size), "%s%s%s%s", category, sep,
                              carPart->GetName() ? carPart->GetName() : "",
                              secondPart->GetName() ? secondPart->GetName() : "");
                return;
            }
            break;
        }
        case CARSLOTID_SPOILER:
        case CARSLOTID_ROOF:
        case CARSLOTID_HOOD:
            // A carbon fibre part is announced as carbon and then by its localised text alone;
            // unlike PartText this has no fallback to the raw name.
            if (carPart != nullptr && carPart->GetAppliedAttributeIParam(bStringHash("CARBONFIBRE"), 0) != 0)
            {
                Label(a, kLabelCarbon);
                AttributeText(b, carPart, "LANGUAGEHASH");
                std::snprintf(out, static_cast<size_t>(size), "%s%s%s %s", category, sep, a, b);
                return;
            }
            PartText(a, carPart);
            break;
        default:
            PartText(a, carPart);
            break;
    }
    // Reached by the cases that left a single text in a.
    std::snprintf(out, static_cast<size_t>(size), "%s%s%s", category, sep, a);
}

void FEShoppingCartItem::DrawPartName()
{
    char name[256];
    BuildPartName(TheItem, name, sizeof(name));
    // The name is passed as an argument and not as the format, so a percent sign in it prints as
    // it is.
    FEPrintf(pTitle, "%s", name);
}

// Refreshes what depends on the item: tick texture, name and prices. Outside the career shop the
// price fields are printed empty, which clears the text the package or an earlier draw left in
// them.
void FEShoppingCartItem::Draw()
{
    if (pCheckIcon != nullptr)
        FEngSetTextureHash(pCheckIcon, TheItem->IsActive() ? kTickedTexture : kUntickedTexture);
    DrawPartName();
    // A trade-in value needs both a part being replaced and a room where money is used.
    if (TheItem->GetTradeInPart() != nullptr && CareerFrontRoom())
        FEPrintf(pTradeInPrice, "%$d", TheItem->GetTradeInPrice());
    else
        FEPrintf(pTradeInPrice, "");
    if (CareerFrontRoom())
        FEPrintf(pData, "%$d", TheItem->GetPartPrice());
    else
        FEPrintf(pData, "");
}

void FEShoppingCartItem::SetFocus(const char *)
{
    PlayScript(pTitle, kScriptHighlight);
    PlayScript(pData, kScriptHighlight);
    PlayScript(pTradeInPrice, kScriptHighlight);
    if (pBacking != nullptr)
    {
        // The backing is hidden while the row has no focus, so it must be made visible for its
        // script to be seen.
        FEngSetVisible(pBacking);
        PlayScript(pBacking, kScriptHighlight);
    }
}

void FEShoppingCartItem::UnsetFocus()
{
    // The script is chosen from the present tick state, so a row unticked while it had the focus
    // turns grey when the cursor leaves it.
    const uint32_t script = TheItem->IsActive() ? kScriptUnhighlight : kScriptGrey;
    PlayScript(pTitle, script);
    PlayScript(pData, script);
    PlayScript(pTradeInPrice, script);
    if (pBacking != nullptr)
        FEngSetInvisible(pBacking);
}

void FEShoppingCartItem::SetCheckScripts()
{
    PlayScript(pCheckIcon, TheItem->IsActive() ? kScriptChecked : kScriptUnchecked);
}

// Greys the rows that start unticked. A ticked row is left untouched; SetFocus and UnsetFocus
// handle its colours.
void FEShoppingCartItem::SetActiveScripts()
{
    if (TheItem->IsActive())
        return;
    PlayScript(pTitle, kScriptGrey);
    PlayScript(pData, kScriptGrey);
    PlayScript(pTradeInPrice, kScriptGrey);
}

// ---- The cart ----

void CustomizeShoppingCart::ShowShoppingCart(const char *parentPackage)
{
    // Remembered before the push so that CloseWith can tell the opening screen how the visit
    // ended. The name must stay valid until then.
    pParentPkg = parentPackage;
    if (cFEng::Get() != nullptr)
        cFEng::Get()->QueuePackagePush(g_pCustomizeShoppingCartPkg, 0, 0, false);
}

// Leaves the cart for the main customisation screen instead of returning to the parent. In the
// back room the flag is cleared and the garage set back to the shop before the switch is queued,
// so the next screen starts in the front room.
void CustomizeShoppingCart::ExitShoppingCart()
{
    if (CustomizeIsInBackRoom())
    {
        CustomizeSetInBackRoom(false);
        if (FEManager *manager = FEManager::Get())
            manager->SetGarageType(GARAGETYPE_CUSTOMIZATION_SHOP);
    }
    if (cFEng::Get() != nullptr)
        cFEng::Get()->QueuePackageSwitch(g_pCustomizeMainPkg, 0, 0, false);
}

CustomizeShoppingCart::CustomizeShoppingCart(ScreenConstructorData *sd) : UIWidgetMenu(sd)
{
    SetScrollWrapped(false);
    // The career layout shows 4 rows at a time and the other one 6. Both scroll settings come
    // before Setup, which adds the rows.
    SetMaxWidgetsOnScreen(Career() ? 4u : 6u);
    Setup();
}

void CustomizeShoppingCart::Setup()
{
    // The meter spans heat 1 to 5. The car's actual heat is the current value, and the heat with
    // the cart applied is the preview.
    HeatMeter.Init(GetPackageName(), "HEAT_METER", 1.0f, 5.0f, M().GetActualHeat(), M().GetCartHeat());
    for (ShoppingCartItem *item = ListFirst(M().GetCart()); item != nullptr; item = ListNext(M().GetCart(), item))
    {
        const SelectablePart *part = item->GetBuyingPart();
        // Skipped items have no row but stay in the cart.
        if (part != nullptr && (part->IsPerformancePkg() || FEShoppingCartItem::IsListedSlot(part->GetSlotID())))
            AddItem(item);
    }
    if (CustomizeIsInBackRoom())
        SetMarkerImages();
    // Needs the rows in place, so it follows the loop; RefreshHeader comes last because it reads
    // the selected row.
    SetInitialOption(1);
    for (FEWidget *w = ListFirst(Options); w != nullptr; w = ListNext(Options, w))
    {
        // The cast is valid because AddItem puts nothing but cart rows in Options, and a new
        // widget kind there would break it here and in RedrawRows.
        FEShoppingCartItem *row = static_cast<FEShoppingCartItem *>(w);
        row->SetCheckScripts();
        row->SetActiveScripts();
    }
    RefreshHeader();
}

// Binds one cart item to the package's next set of row objects. The row keeps a pointer to the
// item, so it must not be drawn once the item has left the cart.
void CustomizeShoppingCart::AddItem(ShoppingCartItem *item)
{
    FEShoppingCartItem *row = new FEShoppingCartItem(item);
    row->SetTitleObject(GetCurrentFEString("PART_NAME_"));
    row->SetDataObject(GetCurrentFEString("PRICE_"));
    // The tick box is found by number, using the index of the row being added, and may be missing;
    // the null test below allows for that.
    row->pCheckIcon = FEngFindImage(GetPackageName(), FEngHashString("CHECK_ICON_%d", static_cast<int>(iIndexToAdd)));
    // A row's tick box shows with its item; the package's spare rows keep theirs hidden.
    if (row->pCheckIcon != nullptr)
        FEngSetVisible(row->pCheckIcon);
    row->pTradeInPrice = GetCurrentFEString("TRADE_IN_");
    row->SetBacking(GetCurrentFEObject(pBackingName));
    row->SetTopLeft(vLastWidgetPos);
    Append(row);
    row->Show();
    // Drawn last, when the text objects, tick box and item are connected.
    row->Draw();
    // The rows stay where the package placed them.
}

void CustomizeShoppingCart::RedrawRows()
{
    for (FEWidget *w = ListFirst(Options); w != nullptr; w = ListNext(Options, w))
    {
        FEShoppingCartItem *row = static_cast<FEShoppingCartItem *>(w);
        row->SetCheckScripts();
        row->Draw();
    }
}

void CustomizeShoppingCart::ToggleChecked()
{
    // With an empty list no row is selected and the button does nothing.
    FEShoppingCartItem *row = GetSelectedRow();
    if (row == nullptr)
        return;
    const SelectablePart *part = row->TheItem->GetBuyingPart();
    // The digits without a row must follow the one that has it. Each is flipped, not set to a
    // value, so the four stay equal as long as they were equal before.
    if (!part->IsPerformancePkg() && FEShoppingCartItem::IsNumberDigitSlot(part->GetSlotID()))
    {
        // The four digits are bought or left together.
        for (ShoppingCartItem *item = ListFirst(M().GetCart()); item != nullptr; item = ListNext(M().GetCart(), item))
            if (!item->GetBuyingPart()->IsPerformancePkg() &&
                FEShoppingCartItem::IsNumberDigitSlot(item->GetBuyingPart()->GetSlotID()))
                item->ToggleActive();
    }
    else
        row->TheItem->ToggleActive();
    // Redrawing this row is enough, because the other digits have none.
    row->SetCheckScripts();
    row->Draw();
}

void CustomizeShoppingCart::UncheckAllItems()
{
    // Walks the cart and not the rows, so that items without a row are unticked too. The active
    // test matters: toggling an unticked item would tick it.
    for (ShoppingCartItem *item = ListFirst(M().GetCart()); item != nullptr; item = ListNext(M().GetCart(), item))
        if (item->IsActive())
            item->ToggleActive();
    RedrawRows();
}

// Run when the player backs out: what is still ticked stays in the cart for later. The car preview
// is reset at the end to match.
void CustomizeShoppingCart::ClearUncheckedItems()
{
    bool vinylDropped = false;
    ShoppingCartItem *item = ListFirst(M().GetCart());
    while (item != nullptr)
    {
        // The next item is fetched before the current one may be removed, since a removed item can
        // no longer be used to continue the walk.
        ShoppingCartItem *next = ListNext(M().GetCart(), item);
        if (!item->IsActive())
        {
            const SelectablePart *part = item->GetBuyingPart();
            // Noted before the removal, while the part can still be read.
            vinylDropped |= !part->IsPerformancePkg() && part->GetSlotID() == CARSLOTID_VINYL_LAYER0;
            M().RemoveFromCart(item);
        }
        item = next;
    }
    // A second pass is needed because colours may stand before the vinyl in the list and may still
    // be ticked. ToggleChecked on a vinyl row does not touch its colours.
    if (vinylDropped)
    {
        // A dropped vinyl takes its colours with it, ticked or not.
        item = ListFirst(M().GetCart());
        while (item != nullptr)
        {
            ShoppingCartItem *next = ListNext(M().GetCart(), item);
            if (!item->GetBuyingPart()->IsPerformancePkg() && IsVinylColourSlot(item->GetBuyingPart()->GetSlotID()))
                M().RemoveFromCart(item);
            item = next;
        }
    }
    M().ResetPreview();
}

// Tests money alone, and a total equal to the cash passes: 5000 against 5000 is accepted, 5001 is
// not. In the back room it returns true, and Checkout itself judges the markers.
bool CustomizeShoppingCart::CanCheckout()
{
    if (!CareerFrontRoom())
        return true;
    return M().GetCartTotal(CCT_TOTAL) <= CareerCash();
}

void CustomizeShoppingCart::SetMarkerAmounts()
{
    const Branch branch = OpenBranch();
    for (int n = 1; n <= branch.count; ++n)
    {
        // The package numbers its groups from 1 and the table starts at 0, hence the n - 1.
        const int remaining = Remaining(branch.groups[n - 1]);
        // The number and its bloom are separate text objects and must get the same value.
        FEPrintf(GetPackageName(), static_cast<int>(FEngHashString("MARKER_NUM_%d", n)), "%d", remaining);
        FEPrintf(GetPackageName(), static_cast<int>(FEngHashString("MARKER_BLOOM_%d", n)), "%d", remaining);
        FEngSetScript(GetPackageName(), FEngHashString("MARKER_GROUP_%d", n),
                      remaining != 0 ? kScriptNormal : kScriptGrey, true);
    }
}

// Needed once per visit, as the branch's icons do not change with the ticks; the amounts are set
// by SetMarkerAmounts on each header refresh. The parts branch fills groups 1 to 5 and hides 6 and
// 7.
void CustomizeShoppingCart::SetMarkerImages()
{
    const Branch branch = OpenBranch();
    for (int n = 1; n <= branch.count; ++n)
        FEngSetTextureHash(FEngFindImage(GetPackageName(), FEngHashString("MARKER_ICON_%d", n)),
                           bStringHash(branch.groups[n - 1].texture));
    // The groups the branch does not use are hidden.
    for (int n = branch.count + 1; n <= 7; ++n)
        if (FEObject *group = FEngFindObject(GetPackageName(), FEngHashString("MARKER_GROUP_%d", n)))
            FEngSetInvisible(group);
}

// Must follow a change of ticks or selection. The prompt and heat meter are updated in every mode;
// after that the career group is hidden outside the career, filled with marker counts in the back
// room, or filled with money in the shop.
void CustomizeShoppingCart::RefreshHeader()
{
    const char *pkg = GetPackageName();
    FEShoppingCartItem *row = GetSelectedRow();
    if (FEObject *prompt = FEngFindObject(pkg, kTickPromptGroup))
        row != nullptr ? FEngSetVisible(prompt) : FEngSetInvisible(prompt);
    // Skipped without a row, where the prompt group has just been hidden.
    if (row != nullptr)
        FEngSetLanguageHash(pkg, kTickPrompt, row->TheItem->IsActive() ? kTickPromptUntick : kTickPromptTick);
    // Both heats are read again, because ticking an item can change the heat the cart would give.
    HeatMeter.SetCurrent(M().GetActualHeat());
    HeatMeter.SetPreview(M().GetCartHeat());
    HeatMeter.Draw();
    if (!Career())
    {
        if (FEObject *group = FEngFindObject(pkg, kCareerGroup))
            FEngSetInvisible(group);
        return;
    }
    if (CustomizeIsInBackRoom())
    {
        SetMarkerAmounts();
        const Branch branch = OpenBranch();
        FEngSetLanguageHash(pkg, kBranchLabel1, branch.label1);
        FEngSetLanguageHash(pkg, kBranchLabel2, branch.label2);
        // In the back room this total is a number of markers, so it can be subtracted from the
        // markers owned: 9 owned over the branch and 2 to spend show 7.
        const int toBuy = M().GetCartTotal(CCT_PART_PRICES);
        int owned = 0;
        for (int n = 0; n < branch.count; ++n)
            owned += Owned(branch.groups[n].marker);
        FEPrintf(pkg, static_cast<int>(kPartPrices), "%d", toBuy);
        FEPrintf(pkg, static_cast<int>(kTotal), "%d", owned - toBuy);
        return;
    }
    FEPrintf(pkg, static_cast<int>(kPartPrices), "%$d", M().GetCartTotal(CCT_PART_PRICES));
    FEPrintf(pkg, static_cast<int>(kTradeInSum), "%$d", M().GetCartTotal(CCT_TRADE_IN));
    FEPrintf(pkg, static_cast<int>(kTotal), "%$d", M().GetCartTotal(CCT_TOTAL));
    // Cash after the purchase: 10000 with a total of 2500 shows 7500. A negative result is the
    // case CanCheckout refuses.
    FEPrintf(pkg, static_cast<int>(kCashLeft), "%$d", CareerCash() - M().GetCartTotal(CCT_TOTAL));
}

// Queues the message for the parent first and then the removal of this one package. Without a
// parent the cart just closes.
void CustomizeShoppingCart::CloseWith(uint32_t message)
{
    if (cFEng *feng = cFEng::Get())
    {
        if (pParentPkg != nullptr)
            feng->QueueGameMessage(message, pParentPkg, 0xFF);
        feng->QueuePackagePop(1);
    }
}

void CustomizeShoppingCart::NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2)
{
    // The base menu handles the message first, so that after up or down the header is refreshed
    // for the newly selected row.
    UIWidgetMenu::NotificationMessage(msg, object, param1, param2);
    switch (msg)
    {
        case kCustomizePadAccept:
            // Accepting with nothing ticked buys nothing: the leftover items are thrown out, the
            // preview is reset and the cart closes. Otherwise the player sees the cash alert or
            // the confirmation, and the purchase waits for the answer.
            if (!M().DoesCartHaveActiveParts())
            {
                M().EmptyCart();
                M().ResetPreview();
                CloseWith(FEMSG_FROM_CART);
            }
            else if (!CanCheckout())
                DialogInterface::ShowOk(GetPackageName(), "", dialog_alert, kNotEnoughCash);
            else
                DialogInterface::ShowTwoButtons(GetPackageName(), "", dialog_confirmation, kYes, kNo, kConfirmed,
                                                kDeclined, kDeclined, first_dialog_button2,
                                                !Career()                 ? kConfirmElsewhere
                                                : CustomizeIsInBackRoom() ? kConfirmBackRoom
                                                                          : kConfirmCareer);
            break;
        // Sent by the yes button of the dialog. A declined dialog has no case here, so the cart
        // stays open and unchanged.
        case kConfirmed:
            // A back-room checkout short of markers is refused with an alert; the cart stays.
            if (M().Checkout(GetPackageName()))
                CloseWith(FEMSG_FROM_CART);
            break;
        case kCustomizePadBack:
            // Done before closing, so the parent finds just the kept items when it gets the
            // message. The rows still point at the removed items, so no redraw may come between.
            ClearUncheckedItems();
            CloseWith(FEMSG_BACK_OUT);
            break;
        case FE_MSG_PAD_BUTTON4:
            ToggleChecked();
            // The tick changes the prompt, the heat preview and the totals or marker counts.
            RefreshHeader();
            break;
        case FE_MSG_PAD_UP:
        case FE_MSG_PAD_DOWN:
            RefreshHeader();
            break;
        case kPadButton5:
            UncheckAllItems();
            RefreshHeader();
            break;
        default:
            break;
    }
}
