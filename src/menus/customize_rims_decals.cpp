// The rim and decal item screens.
#include "menus/customize_rims_decals.h"

#include "base/string_hash.h"
#include "cars/car_info.h"
#include "cars/car_part_names.h"
#include "menus/car_customize_manager.h"
#include "menus/customize_categories.h"
#include "menus/customize_parts.h"
#include "menus/showcase.h"
#include "ui/fe_node_list.h"
#include "ui/fe_object.h"
#include "ui/feng.h"

namespace
{
// Builds the rim and decal item lists on top of the shared item menu. Each Setup picks a filter (a
// rim size or a black/white variant), fills the row with the parts of one slot that pass it, and
// highlights an entry; the triggers change the filter and rebuild the row. Refreshing the header
// writes the texts and previews the highlighted part on the car. When the showcase opens, the
// filter is kept in Showcase::FromFilter, and the next Setup takes it back and resets it to -1.
constexpr uint32_t kRimSizeAttribute = 0xeb0101e2;

CarCustomizeManager &M()
{
    return gCarCustomizeManager;
}

unsigned int NameOf(const CarPart *part)
{
    return part != nullptr ? part->GetAppliedAttributeUParam(bStringHash("NAME"), 0) : 0u;
}

// Gives 0 both for a null part and for a part without the attribute; BuildDecalList reads 0 as no
// brand to look for.
unsigned int BrandOf(const CarPart *part)
{
    return part != nullptr ? part->GetAppliedAttributeUParam(kCarPartAttribBrandName, 0) : 0u;
}
} // namespace

int GetRimSize(const CarPart *part)
{
    if (part == nullptr)
        return 0;
    // Only the low byte counts and it is read as signed: 0x11 gives 17, 0xFF gives -1.
    return static_cast<signed char>(part->GetAppliedAttributeIParam(kRimSizeAttribute, 0) & 0xFF);
}

// With a range of 17 to 20, stepping up from 20 gives 21, which wraps to 17, and stepping down
// from 17 gives 16, which wraps to 20. A direction of 0 steps up. When min equals max the same
// size comes back, which ScrollRimSizes takes as nothing to do.
int WrapRimSize(int size, int direction, int min, int max)
{
    const int next = size + (direction < 0 ? -1 : 1);
    if (next > max)
        return min;
    if (next < min)
        return max;
    return next;
}

// ---- Rims ----

CustomizeRims::CustomizeRims(ScreenConstructorData *sd) : CustomizationScreen(sd)
{
    // Called here and not from the base constructor, because a virtual call made there would not
    // reach this class's override.
    Setup();
}

void CustomizeRims::Setup()
{
    SetCustomizeTriggerButtons(GetPackageName());
    DisplayHelper.TitleHash = kTitleLabel;
    MinRadius = M().GetMinInnerRadius();
    MaxRadius = M().GetMaxInnerRadius();
    // A size kept from the showcase wins over the active rim's size, and the smallest size is the
    // last resort. The filter is used once: left in place, it would override the active rim on the
    // next visit.
    if (Showcase::FromFilter != -1)
    {
        InnerRadius = Showcase::FromFilter;
        Showcase::FromFilter = -1;
    }
    else if (CarPart *active = M().GetActivePartFromSlot(CARSLOTID_FRONT_WHEEL))
        InnerRadius = GetRimSize(active);
    else
        InnerRadius = MinRadius;
    BuildRimsList(-1);
    // Has to follow the list build, since the header reads the highlighted option.
    RefreshHeader();
}

unsigned int CustomizeRims::GetCategoryBrandHash() const
{
    return GetRimBrandHashFromCategory(Category);
}

void CustomizeRims::BuildRimsList(int index)
{
    Options.RemoveAll();
    Options.AddInitialBookEnds();
    CarPart *active = M().GetActivePartFromSlot(CARSLOTID_FRONT_WHEEL);
    bTList<SelectablePart> list;
    M().GetCarPartList(CARSLOTID_FRONT_WHEEL, list, GetCategoryBrandHash());
    int count = 0;
    int activeIndex = 0;
    while (!list.IsEmpty())
    {
        // Remove unlinks the part from the temporary list, so from here on it must either be
        // deleted or handed to an option that owns it.
        SelectablePart *part = list.GetHead()->Remove();
        if (GetRimSize(part->GetPart()) != InnerRadius)
        {
            delete part;
            continue;
        }
        // Counts only the rims that were kept, from 1, so it equals the option's position: if the
        // second kept rim is the active one, activeIndex becomes 2.
        ++count;
        if (active != nullptr && part->GetPart() == active)
            activeIndex = count;
        const int level = static_cast<int>(part->GetUpgradeLevel());
        AddPartOption(part, kRimIcon, static_cast<uint32_t>(level), 0, M().GetUnlockHash(Category, level),
                      M().IsPartLocked(part, 0));
    }
    if (index == -1)
        index = active != nullptr ? activeIndex : 1;
    // A position recorded by the showcase replaces the index worked out above.
    SetInitialOption(TakeShowcaseIndex(index));
}

void CustomizeRims::ScrollRimSizes(int direction)
{
    const int size = WrapRimSize(InnerRadius, direction, MinRadius, MaxRadius);
    if (size == InnerRadius)
        return;
    InnerRadius = size;
    // The highlight keeps its position, not its rim: from the third option of one size the request
    // is for the third option of the next.
    BuildRimsList(Options.GetCurrentIndex());
    RefreshHeader();
}

void CustomizeRims::RefreshHeader()
{
    CustomizationScreen::RefreshHeader();
    FEPrintf(GetPackageName(), static_cast<int>(kSizeText), "%$d\"", InnerRadius);
    SelectablePart *part = GetSelectedPart();
    // The size text is already written at this point, so a size without rims still shows its
    // number while name and preview stay as they were.
    if (part == nullptr || part->GetPart() == nullptr)
        return;
    M().PreviewPart(CARSLOTID_FRONT_WHEEL, part->GetPart());
    char name[64];
    RimNameWithoutSize(part->GetPart(), name, sizeof(name));
    FEPrintf(GetPackageName(), static_cast<int>(CustomizeParts::kPartName), "%s", name);
}

void CustomizeRims::NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2)
{
    // The base class records the package, arguments and index for the showcase but knows nothing
    // of the size, so it is stored here for Setup to pick up on return.
    if (msg == kCustomizePadButton0)
        Showcase::FromFilter = InnerRadius;
    CustomizationScreen::NotificationMessage(msg, object, param1, param2);
    switch (msg)
    {
        case kCustomizePadLeftTrigger:
            ScrollRimSizes(-1);
            break;
        case kCustomizePadRightTrigger:
            ScrollRimSizes(1);
            break;
        case FEMSG_BACK_OUT:
            // The mark is cleared before the refresh so that the status icon is drawn from the
            // corrected state.
            ClearStaleCartMark(*this);
            RefreshHeader();
            break;
        case kCustomizePadBack:
            // The pair is swapped on the way back: the menu this screen came from becomes the
            // target, and this category becomes its origin.
            CustomizeSwitchTo(g_pCustomizeSubTopPkg, PackCustomizeArgs(FromCategory, Category));
            break;
        default:
            break;
    }
}

// ---- Decals ----

CustomizeDecals::CustomizeDecals(ScreenConstructorData *sd) : CustomizationScreen(sd)
{
    Setup();
}

int CustomizeDecals::GetSlotIDFromCategory(int category, int fromCategory)
{
    switch (category)
    {
        case CC_DECAL_WINDSHIELD:
            return CARSLOTID_DECAL_FRONT_WINDOW_TEX0;
        case CC_DECAL_REAR_WINDOW:
            return CARSLOTID_DECAL_REAR_WINDOW_TEX0;
        case CC_DECAL_LEFT_QP:
            return CARSLOTID_DECAL_LEFT_QUARTER_TEX0;
        case CC_DECAL_RIGHT_QP:
            return CARSLOTID_DECAL_RIGHT_QUARTER_TEX0;
        default:
            break;
    }
    // The door positions count up from the first slot of the door: CC_DECAL_SLOT_3 opened from the
    // right door gives CARSLOTID_DECAL_RIGHT_DOOR_TEX0 + 2. An origin other than the right door
    // means the left one.
    if (category >= CC_DECAL_SLOT_1 && category <= CC_DECAL_SLOT_6)
        return (fromCategory == CC_DECAL_RIGHT_DOOR ? CARSLOTID_DECAL_RIGHT_DOOR_TEX0
                                                    : CARSLOTID_DECAL_LEFT_DOOR_TEX0) +
               (category - CC_DECAL_SLOT_1);
    return CARSLOTID_DECAL_FRONT_WINDOW_TEX0;
}

// The white name is found by continuing the hash from the brand's value, so no brand string is
// needed. A null part counts as black, because both hashes are then 0.
bool CustomizeDecals::IsDecalOfVariant(const CarPart *part, bool black)
{
    const unsigned int brand = BrandOf(part);
    const unsigned int name = NameOf(part);
    return black ? name == brand : name == bStringHash("_WHITE", static_cast<int>(brand));
}

void CustomizeDecals::Setup()
{
    SetCustomizeTriggerButtons(GetPackageName());
    Slot = GetSlotIDFromCategory(Category, FromCategory);
    switch (Category)
    {
        case CC_DECAL_WINDSHIELD:
            DisplayHelper.TitleHash = 0x301dedd3;
            break;
        case CC_DECAL_REAR_WINDOW:
            DisplayHelper.TitleHash = 0x48e6ca49;
            break;
        case CC_DECAL_LEFT_QP:
            DisplayHelper.TitleHash = 0x8a7697d6;
            break;
        case CC_DECAL_RIGHT_QP:
            DisplayHelper.TitleHash = 0xb1f9b0c9;
            break;
        default:
            if (Category >= CC_DECAL_SLOT_1 && Category <= CC_DECAL_SLOT_6)
                DisplayHelper.TitleHash = 0x7d212cfau + static_cast<uint32_t>(Category - CC_DECAL_SLOT_1);
            break;
    }
    // A door position does not say which door it is on, so the door it was opened from is kept as
    // the location.
    CurrentDecalLocation = Category >= CC_DECAL_SLOT_1 ? FromCategory : Category;
    CarPart *decal = nullptr;
    // The decal in the cart sets the starting variant and brand; the installed one is used when
    // the cart has no entry for the slot or its entry stands for no decal.
    if (ShoppingCartItem *item = M().IsPartTypeInCart(Slot))
        decal = item->GetBuyingPart()->GetPart();
    if (decal == nullptr)
        decal = M().GetInstalledCarPart(Slot);
    unsigned int brand = 0;
    if (decal != nullptr)
    {
        bIsBlack = IsDecalOfVariant(decal, true);
        brand = BrandOf(decal);
    }
    if (Showcase::FromFilter != -1)
    {
        bIsBlack = Showcase::FromFilter != 0;
        Showcase::FromFilter = -1;
    }
    BuildDecalList(brand);
    RefreshHeader();
}

void CustomizeDecals::BuildDecalList(unsigned int brand)
{
    // The preview waits for the new list to rest.
    ScrollTime = RealTimer;
    Options.RemoveAll();
    Options.AddInitialBookEnds();
    SelectablePart *none =
        new SelectablePart(nullptr, Slot, 0, Physics::Upgrades::PUT_MAX, false, CPS_AVAILABLE, 0, false);
    ShoppingCartItem *inCart = M().IsPartTypeInCart(Slot);
    // The no-decal option counts as installed when the slot is bare, and as in the cart when the
    // cart entry carries a null part.
    if (M().GetInstalledCarPart(Slot) == nullptr)
        none->SetInstalled();
    else if (inCart != nullptr && inCart->GetBuyingPart()->GetPart() == nullptr)
        none->SetInCart();
    AddPartOption(none, kDecalIcon, kNoDecalName, 0, 0, false);
    const int level = Slot <= CARSLOTID_DECAL_REAR_WINDOW_TEX7 ? 1 : (Slot < CARSLOTID_DECAL_LEFT_QUARTER_TEX0 ? 2 : 3);
    bTList<SelectablePart> list;
    M().GetCarPartList(Slot, list, 0);
    // Position 1 belongs to the no-decal option, so the first decal kept becomes 2.
    int index = 1;
    int brandIndex = 0;
    while (!list.IsEmpty())
    {
        SelectablePart *part = list.GetHead()->Remove();
        if (!IsDecalOfVariant(part->GetPart(), bIsBlack))
        {
            delete part;
            continue;
        }
        ++index;
        if (brandIndex == 0 && brand != 0 && BrandOf(part->GetPart()) == brand)
            brandIndex = index;
        AddPartOption(part, kDecalIcon, NameOf(part->GetPart()), 0, M().GetUnlockHash(Category, level),
                      M().IsPartLocked(part, 0));
    }
    SetInitialOption(TakeShowcaseIndex(brandIndex != 0 ? brandIndex : 1));
}

void CustomizeDecals::RefreshHeader()
{
    CustomizationScreen::RefreshHeader();
    SelectablePart *part = GetSelectedPart();
    // Both variants of a decal share its words: the variant has a label of its own.
    if (part != nullptr && part->GetPart() != nullptr)
        ShowPartName(GetPackageName(), part);
    else
        FEngSetLanguageHash(GetPackageName(), CustomizeParts::kPartName, kNoDecalName);
    FEngSetLanguageHash(GetPackageName(), kVariantText, bIsBlack ? kBlackLabel : kWhiteLabel);
    // While the row is still moving only the texts change. The flag makes the base class's tick
    // refresh again once the rest time has passed, and that call does the preview.
    if ((RealTimer - ScrollTime).GetSeconds() < kRefreshRestSeconds)
        bNeedsRefresh = true;
    else if (part != nullptr)
        M().PreviewPart(Slot, part->GetPart());
}

void CustomizeDecals::NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2)
{
    if (msg == kCustomizePadButton0)
        Showcase::FromFilter = bIsBlack ? 1 : 0;
    CustomizationScreen::NotificationMessage(msg, object, param1, param2);
    switch (msg)
    {
        case kCustomizePadLeftTrigger:
        case kCustomizePadRightTrigger:
        {
            // The brand must be read before the rebuild, which removes the options and the parts
            // they own. It lets the same decal be highlighted in the other variant.
            SelectablePart *part = GetSelectedPart();
            const unsigned int brand = part != nullptr ? BrandOf(part->GetPart()) : 0u;
            bIsBlack = !bIsBlack;
            BuildDecalList(brand);
            RefreshHeader();
            break;
        }
        case FEMSG_BACK_OUT:
            ClearStaleCartMark(*this);
            RefreshHeader();
            break;
        case kCustomizePadBack:
            CustomizeSwitchTo(g_pCustomizeSubTopPkg, PackCustomizeArgs(FromCategory, Category));
            break;
        default:
            break;
    }
}
