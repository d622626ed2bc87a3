// The racing-number screen.
#include "menus/customize_numbers.h"

#include "base/string_hash.h"
#include "cars/car_info.h"
#include "cars/car_part_names.h"
#include "menus/car_customize_manager.h"
#include "menus/customize_categories.h"
#include "menus/customize_shopping_cart.h"
#include "menus/showcase.h"
#include "ui/fe_node_list.h"
#include "ui/fe_object.h"
#include "ui/feng.h"
#include "ui/icon_scroller.h"

#include <initializer_list>

namespace
{
// Lets the player pick a two-digit door number from two lists of digit parts, where a part's
// position in its list is the digit it shows. Setup fills the lists from the right door's slots
// and chooses the starting pair, from the values saved for the showcase or from the car's active
// parts. Messages then scroll, buy or remove the pair, and the handled ones end in RefreshHeader,
// which redraws the status and the preview. A display value of -1 means no number, and both values
// must be set before the pair can be shown or bought.
constexpr int kRightDoorLeft = CARSLOTID_DECAL_RIGHT_DOOR_LNUMBER;
constexpr int kRightDoorRight = CARSLOTID_DECAL_RIGHT_DOOR_RNUMBER;
constexpr int kLeftDoorLeft = CARSLOTID_DECAL_LEFT_DOOR_LNUMBER;
constexpr int kLeftDoorRight = CARSLOTID_DECAL_LEFT_DOOR_RNUMBER;
constexpr int kNumberSlots[] = {kRightDoorLeft, kRightDoorRight, kLeftDoorLeft, kLeftDoorRight};

CarCustomizeManager &M()
{
    return gCarCustomizeManager;
}

// The digits of a slot whose brand is brandName, in database order: the index is the digit.
void GetDigits(int slot, const char *brandName, bTList<SelectablePart> &digits)
{
    const unsigned int brand = bStringHash(brandName);
    bTList<SelectablePart> list;
    M().GetCarPartList(slot, list, 0);
    while (!list.IsEmpty())
    {
        // The node is unlinked before it is judged, so it can join digits or be deleted; either
        // way the local list ends up empty.
        SelectablePart *part = list.GetHead()->Remove();
        // An entry without a part is dropped as well, because keeping it would shift the digits
        // behind it by one.
        if (part->GetPart() != nullptr &&
            part->GetPart()->GetAppliedAttributeUParam(kCarPartAttribBrandName, 0) == brand)
            digits.AddTail(part);
        else
            delete part;
    }
}

// Gives null for -1 and for an index past the end: in a list of ten, 9 is the last digit and 10
// yields null.
SelectablePart *DigitAt(bTList<SelectablePart> &list, int n)
{
    if (n < 0)
        return nullptr;
    SelectablePart *part = ListFirst(list);
    for (int i = 0; i < n && part != nullptr; ++i)
        part = ListNext(list, part);
    return part;
}

// Compares part pointers and answers -1 for a null part, so a slot with nothing active reads as no
// number.
int IndexOfPart(bTList<SelectablePart> &list, const CarPart *part)
{
    int i = 0;
    for (SelectablePart *p = ListFirst(list); p != nullptr; p = ListNext(list, p), ++i)
        if (part != nullptr && p->GetPart() == part)
            return i;
    return -1;
}

// An item of the slot whose part is no part: the numbers' removal.
bool IsRemovalInCart(int slot)
{
    ShoppingCartItem *item = M().IsPartTypeInCart(slot);
    return item != nullptr && item->GetBuyingPart()->GetPart() == nullptr;
}
} // namespace

CustomizeNumbers::CustomizeNumbers(ScreenConstructorData *sd)
    : MenuScreen(sd), Category(GetCustomizeToCategory(static_cast<unsigned int>(sd->Arg))),
      FromCategory(GetCustomizeFromCategory(static_cast<unsigned int>(sd->Arg))), DisplayHelper(GetPackageName())
{
    Setup();
}

CustomizeNumbers::~CustomizeNumbers()
{
    // TheLeftNumber and TheRightNumber point into these lists, so they are not deleted separately.
    DeleteSelectableParts(LeftNumberList);
    DeleteSelectableParts(RightNumberList);
}

void CustomizeNumbers::Setup()
{
    DisplayHelper.TitleHash = kTitleLabel;
    GetDigits(kRightDoorLeft, "NUMBER_LEFT", LeftNumberList);
    GetDigits(kRightDoorRight, "NUMBER_RIGHT", RightNumberList);
    int left = -1, right = -1;
    if (bShowcaseOn)
    {
        // The showcase trip keeps the left digit in FromIndex and the right one in FromFilter.
        // Both are put back to their idle values once read, so that the paint screen, which shares
        // them, does not take them for its own.
        left = Showcase::FromIndex;
        right = Showcase::FromFilter;
        Showcase::FromIndex = 0;
        Showcase::FromFilter = -1;
    }
    else
    {
        left = IndexOfPart(LeftNumberList, M().GetActivePartFromSlot(kRightDoorLeft));
        right = IndexOfPart(RightNumberList, M().GetActivePartFromSlot(kRightDoorRight));
    }
    TheLeftNumber = DigitAt(LeftNumberList, left);
    TheRightNumber = DigitAt(RightNumberList, right);
    // The value follows the part that was found, not the index asked for, so an index outside the
    // list also ends as -1.
    LeftDisplayValue = static_cast<short>(TheLeftNumber != nullptr ? left : -1);
    RightDisplayValue = static_cast<short>(TheRightNumber != nullptr ? right : -1);
    // With no number the pointer still rests on the first digit. That gives RefreshHeader a part
    // for the career display and matches the 0 that the first scroll will show.
    if (TheLeftNumber == nullptr)
        TheLeftNumber = ListFirst(LeftNumberList);
    if (TheRightNumber == nullptr)
        TheRightNumber = ListFirst(RightNumberList);
    // Marks just the starting pair, which keeps at most one marked digit in each list.
    for (SelectablePart *digit : {TheLeftNumber, TheRightNumber})
        if (digit != nullptr && M().IsPartInCart(digit) != nullptr)
            digit->SetInCart();
    RefreshHeader();
}

void CustomizeNumbers::ResetDigits()
{
    LeftDisplayValue = -1;
    RightDisplayValue = -1;
    TheLeftNumber = ListFirst(LeftNumberList);
    TheRightNumber = ListFirst(RightNumberList);
}

void CustomizeNumbers::ScrollNumbers(int direction)
{
    if (!HasDigits())
    {
        // From the dashes, the first press in either direction shows 0 and 0. ResetDigits has
        // already put both pointers on the first digit, so values and parts agree.
        ResetDigits();
        LeftDisplayValue = 0;
        RightDisplayValue = 0;
        RefreshHeader();
        return;
    }
    bTList<SelectablePart> &list = bLeft ? LeftNumberList : RightNumberList;
    const int count = list.CountElements();
    if (count == 0)
        return;
    short &value = bLeft ? LeftDisplayValue : RightDisplayValue;
    // Stepping down adds count - 1 instead of subtracting, which keeps the remainder from going
    // negative. With ten digits, down from 0 gives (0 + 9) % 10 = 9 and up from 9 gives 10 % 10 =
    // 0.
    const int next = (value + (direction < 0 ? count - 1 : 1)) % count;
    if (next == value)
        return;
    value = static_cast<short>(next);
    (bLeft ? TheLeftNumber : TheRightNumber) = DigitAt(list, next);
    RefreshHeader();
}

void CustomizeNumbers::PreviewDigits()
{
    CarPart *left = TheLeftNumber != nullptr ? TheLeftNumber->GetPart() : nullptr;
    CarPart *right = TheRightNumber != nullptr ? TheRightNumber->GetPart() : nullptr;
    M().PreviewPart(kRightDoorLeft, left);
    M().PreviewPart(kRightDoorRight, right);
    // The left door's slots are previewed with the same right-door digit parts.
    M().PreviewPart(kLeftDoorLeft, left);
    M().PreviewPart(kLeftDoorRight, right);
}

void CustomizeNumbers::RefreshHeader()
{
    const char *package = GetPackageName();
    DisplayHelper.DrawTitle();
    DisplayHelper.SetCareerStuff(TheLeftNumber, Category, 0);
    FEObject *pair = FEngFindObject(package, kPairGroup);
    if (HasDigits() && TheLeftNumber != nullptr && TheRightNumber != nullptr)
    {
        if (pair != nullptr)
            FEngSetVisible(pair);
        const SelectablePart &l = *TheLeftNumber;
        const SelectablePart &r = *TheRightNumber;
        // The pair takes a state when both digits have it. With 12 installed, scrolling the right
        // digit to 3 leaves just the left one installed, so the pair counts as available and can
        // be bought.
        int state = l.IsLocked() && r.IsLocked() ? CPS_LOCKED : (l.IsNew() && r.IsNew() ? CPS_NEW : CPS_AVAILABLE);
        // Installed or in-cart is added on top of the base state, and installed wins if both would
        // apply.
        if (l.IsInstalled() && r.IsInstalled())
            state |= CPS_INSTALLED;
        else if (l.IsInCart() && r.IsInCart())
            state |= CPS_IN_CART;
        // The status display wants one part, so a copy of the left digit carries the combined
        // state and the digit in the list keeps its own.
        SelectablePart both(l);
        both.SetPartState(static_cast<eCustomizePartState>(state));
        DisplayHelper.SetPartStatus(&both, M().GetUnlockHash(Category, 1), 0, 0);
        FEPrintf(package, static_cast<int>(kLeftDigit), "%$d", static_cast<int>(LeftDisplayValue));
        FEPrintf(package, static_cast<int>(kRightDigit), "%$d", static_cast<int>(RightDisplayValue));
        PreviewDigits();
        return;
    }
    if (pair != nullptr)
        FEngSetInvisible(pair);
    // Having no number is itself a choice with a status: installed when the right door's left slot
    // is empty, in the cart when a removal is queued for it, otherwise available.
    if (M().GetInstalledCarPart(kRightDoorLeft) == nullptr)
        DisplayHelper.SetPlayerCarStatusIcon(CPS_INSTALLED);
    else if (IsRemovalInCart(kRightDoorLeft))
        DisplayHelper.SetPlayerCarStatusIcon(CPS_IN_CART);
    else
        DisplayHelper.SetPlayerCarStatusIcon(CPS_AVAILABLE);
    FEPrintf(package, static_cast<int>(kLeftDigit), "-");
    FEPrintf(package, static_cast<int>(kRightDigit), "-");
    // Drops the digits previewed earlier, which would otherwise stay on the car beside the dashes.
    M().ResetPreview();
}

void CustomizeNumbers::UnsetShoppingCart()
{
    // Clears marks and leaves the cart's items alone. Stopping at the first hit in a list is
    // enough, since AddToCart calls this before it marks a new pair.
    for (bTList<SelectablePart> *list : {&LeftNumberList, &RightNumberList})
        for (SelectablePart *p = ListFirst(*list); p != nullptr; p = ListNext(*list, p))
            if (p->IsInCart())
            {
                p->UnSetInCart();
                break;
            }
}

void CustomizeNumbers::Accept()
{
    if (!HasDigits() || TheLeftNumber == nullptr || TheRightNumber == nullptr)
        return;
    const SelectablePart &l = *TheLeftNumber;
    const SelectablePart &r = *TheRightNumber;
    // A pair that cannot be bought flashes its reason. Otherwise a message is queued, and
    // AddToCart runs when that message comes back to this screen.
    if (l.IsLocked() && r.IsLocked())
        DisplayHelper.FlashStatusIcon(CPS_LOCKED, true);
    else if (l.IsInCart() && r.IsInCart())
        DisplayHelper.FlashStatusIcon(CPS_IN_CART, false);
    else if (l.IsInstalled() && r.IsInstalled())
        DisplayHelper.FlashStatusIcon(CPS_INSTALLED, false);
    else if (cFEng::Get() != nullptr)
        cFEng::Get()->QueueGameMessage(FEMSG_ADD_TO_CART, GetPackageName(), 0xFF);
}

void CustomizeNumbers::AddToCart()
{
    if (TheLeftNumber == nullptr || TheRightNumber == nullptr)
        return;
    UnsetShoppingCart();
    TheLeftNumber->SetInCart();
    TheRightNumber->SetInCart();
    M().AddToCart(TheLeftNumber);
    M().AddToCart(TheRightNumber);
    // The left door carries the same number for nothing.
    const int leftDoor[2] = {kLeftDoorLeft, kLeftDoorRight};
    const SelectablePart *digits[2] = {TheLeftNumber, TheRightNumber};
    for (int i = 0; i < 2; ++i)
    {
        SelectablePart copy(*digits[i]);
        // The price is cleared on the copy, so the digit in the list keeps its price for the right
        // door.
        copy.SetPrice(0);
        copy.SetInCart();
        // The digit came from a right-door list, so its slot has to be replaced before the copy
        // can stand for the left door.
        copy.CarSlotID = leftDoor[i];
        M().AddToCart(&copy);
    }
}

void CustomizeNumbers::RemoveNumbers()
{
    // An installed number is removed by queuing empty parts for the four slots; a pair that is
    // merely in the cart is taken out again. In both cases, and when neither holds, the display
    // returns to the dashes.
    if (M().GetInstalledCarPart(kRightDoorLeft) != nullptr || M().GetInstalledCarPart(kRightDoorRight) != nullptr)
    {
        for (int slot : kNumberSlots)
        {
            // A cart item with a null part is what IsRemovalInCart looks for.
            SelectablePart none(nullptr, slot, 0, Physics::Upgrades::PUT_MAX, false, CPS_AVAILABLE, 0, false);
            M().AddToCart(&none);
        }
    }
    else if (TheLeftNumber != nullptr && TheRightNumber != nullptr && TheLeftNumber->IsInCart() &&
             TheRightNumber->IsInCart())
    {
        // Repeats until the slot has no item left, in case it holds more than one.
        for (int slot : kNumberSlots)
            while (ShoppingCartItem *item = M().IsPartTypeInCart(slot))
                M().RemoveFromCart(item);
        UnsetShoppingCart();
    }
    ResetDigits();
}

void CustomizeNumbers::NotificationMessage(uint32_t msg, FEObject *, uint32_t, uintptr_t)
{
    switch (msg)
    {
        case kCustomizePackageReady:
            DisplayHelper.bInitComplete = true;
            // Matches the initial bLeft, so the highlighted button and the digit being edited
            // start out the same.
            FEngSetCurrentButton(GetPackageName(), kLeftDigit);
            break;
        case kCustomizePadAccept:
            Accept();
            break;
        case FEMSG_ADD_TO_CART:
            AddToCart();
            break;
        case kCustomizePadLeft:
        case kCustomizePadRight:
            // With two digits to choose from, left and right both simply switch to the other one.
            bLeft = !bLeft;
            FEngSetCurrentButton(GetPackageName(), bLeft ? kLeftDigit : kRightDigit);
            break;
        case 0x72619778: // up pad
            ScrollNumbers(1);
            break;
        case 0x911c0a4b: // down pad
            ScrollNumbers(-1);
            break;
        case FE_MSG_PAD_BUTTON4:
            RemoveNumbers();
            break;
        case kCustomizePadStart:
            CustomizeShoppingCart::ShowShoppingCart(GetPackageName());
            break;
        case kCustomizePadButton0:
            Showcase::FromFilter = RightDisplayValue;
            // The flag is static and outlives this screen object, so the next Setup knows to
            // restore the digits from the showcase values.
            bShowcaseOn = true;
            OpenCustomizeShowcase(GetPackageName(), static_cast<int>(PackCustomizeArgs(Category, FromCategory)),
                                  LeftDisplayValue);
            break;
        case kCustomizePadBack:
            bShowcaseOn = false;
            // The two categories change places: the parent becomes the one to open and this one
            // the place it was entered from.
            CustomizeSwitchTo(g_pCustomizeSubPkg, PackCustomizeArgs(FromCategory, Category));
            break;
        case FEMSG_BACK_OUT:
            // Once the cart holds nothing for the left door, the in-cart marks are out of date and
            // are cleared from both lists.
            if (M().IsPartTypeInCart(kLeftDoorLeft) == nullptr && M().IsPartTypeInCart(kLeftDoorRight) == nullptr)
                for (bTList<SelectablePart> *list : {&LeftNumberList, &RightNumberList})
                    for (SelectablePart *p = ListFirst(*list); p != nullptr; p = ListNext(*list, p))
                        p->UnSetInCart();
            break;
        case FEMSG_FROM_CART:
            // After a purchase the shown digits that are now on the car trade their in-cart mark
            // for the installed one.
            for (SelectablePart *digit : {TheLeftNumber, TheRightNumber})
                if (digit != nullptr && M().IsPartInstalled(digit))
                {
                    digit->UnSetInCart();
                    digit->SetInstalled();
                }
            CustomizeShoppingCart::ExitShoppingCart();
            break;
        default:
            // Messages not handled here skip the redraw below.
            return;
    }
    RefreshHeader();
}
