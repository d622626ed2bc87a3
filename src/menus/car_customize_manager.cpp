// The customisation manager: visits, the cart and checkout, prices, previews and installs, heat,
// part predicates and the part lists.
#include "menus/car_customize_manager.h"

#include "base/bprintf.h"
#include "cars/car_info.h"
#include "cars/car_part_names.h"
#include "cars/ride_info.h"
#include "cars/skin_composite_hashes.h"
#include "menus/in_game_screens_entry.h"
#include "menus/showcase.h"
#include "profile/career_awards.h"
#include "profile/fe_database_entry.h"
#include "profile/unlock_system.h"
#include "render/stream_pack.h"
#include "ui/dialog_interface.h"
#include "ui/fe_node_list.h"
#include "ui/feng.h"
#include "vehicle/performance_info.h"

eCustomizeEntryPoint g_TheCustomizeEntryPoint = CEP_MAIN_MENU;
// Not owned: BeginCarCustomize stores the caller's pointer, and nothing here deletes it.
FECarRecord *g_pCustomizeCarRecordToUse = nullptr;
bool g_bCustomizeInBackRoom = false;
bool g_bCustomizeInPerformance = false;
bool g_bCustomizeInParts = false;
bool g_bCustomizeManagerHasControl = false;
bool g_bTestCareerCustomization = false;

CarCustomizeManager gCarCustomizeManager;

namespace
{
using Physics::Upgrades::Type;

constexpr unsigned int kNotEnoughMarkersLabel = 0x9BB9CCC3u; // the default unlock label
constexpr float kBackRoomHeatFactor = 0.75f;

bool IsVinylColourSlot(int slot)
{
    return slot >= CARSLOTID_VINYL_COLOUR_FIRST && slot <= CARSLOTID_VINYL_COLOUR_LAST;
}
bool IsHudColourSlot(int slot)
{
    return slot >= CARSLOTID_HUD_BACKING_COLOUR && slot <= CARSLOTID_HUD_CHARACTER_COLOUR;
}
// Colour slots that cost nothing. GetPartPrice gives them 0, GetCartTotal leaves them out, and
// they do not by themselves make the cart count as having active parts.
bool IsFreeSlot(int slot)
{
    return IsVinylColourSlot(slot) || IsHudColourSlot(slot);
}

cFrontendDatabase *Db()
{
    return FEDatabase;
}
// Null without a front-end database, so callers test the result before using it.
FEPlayerCarDB *Stable()
{
    return FEDatabase != nullptr ? &FEDatabase->GetUserProfile(0)->PlayersCarStable : nullptr;
}
CareerSettings *Career()
{
    return FEDatabase != nullptr ? &FEDatabase->GetUserProfile(0)->TheCareerSettings : nullptr;
}

// The heat adjustment of an applied part's slot; null for slots that add none.
using HeatAdjust = void (FECareerRecord::*)(float);
// Returns the adjustment instead of applying it, so that UpdateHeatOnVehicle can run it on the
// car's real career record at checkout or on a scratch record for a preview.
HeatAdjust HeatAdjustForSlot(int slot)
{
    switch (slot)
    {
        case CARSLOTID_BODY:
            return &FECareerRecord::AdjustHeatOnBodyKitApplied;
        case CARSLOTID_SPOILER:
            return &FECareerRecord::AdjustHeatOnSpoilerApplied;
        case CARSLOTID_ROOF:
            return &FECareerRecord::AdjustHeatOnRoofScoopApplied;
        case CARSLOTID_HOOD:
            return &FECareerRecord::AdjustHeatOnHoodApplied;
        case CARSLOTID_FRONT_WHEEL:
            return &FECareerRecord::AdjustHeatOnRimApplied;
        case CARSLOTID_BASE_PAINT:
            return &FECareerRecord::AdjustHeatOnPaintApplied;
        case CARSLOTID_VINYL_LAYER0:
            return &FECareerRecord::AdjustHeatOnVinylApplied;
        case CARSLOTID_PAINT_RIM:
            return &FECareerRecord::AdjustHeatOnRimPaintApplied;
        case CARSLOTID_WINDOW_TINT:
            return &FECareerRecord::AdjustHeatOnWindowTintApplied;
        case CARSLOTID_DECAL_LEFT_DOOR_LNUMBER:
            // The first digit of the left-door number heats as a body kit: kept as the game has it.
            return &FECareerRecord::AdjustHeatOnBodyKitApplied;
        default:
            break;
    }
    // The first decal texture of each location, and the door positions.
    if (slot == 83 || slot == 91 || (slot >= 99 && slot <= 104) || (slot >= 107 && slot <= 112) || slot == 115 ||
        slot == 123)
        return &FECareerRecord::AdjustHeatOnDecalApplied;
    return nullptr;
}

// The decal entity and level that lock a decal texture slot; UNLOCKABLE_THING_UNKNOWN otherwise.
eUnlockableEntity DecalEntityForSlot(int slot, int &level)
{
    // Several slots share one entity: 83 and 91 both ask for the windshield at level 1, 100 and
    // 108 both for the left door at level 2. GetCarPartList assigns the same levels 1, 2 and 3 by
    // entity, so a change here has to be made there too.
    if (slot == 83 || slot == 91)
    {
        level = 1;
        return UNLOCKABLE_DECAL_WINDSHIELD;
    }
    if ((slot >= 99 && slot <= 104) || (slot >= 107 && slot <= 112))
    {
        level = 2;
        return UNLOCKABLE_DECAL_LEFT_DOOR;
    }
    if (slot == 115 || slot == 123)
    {
        level = 3;
        return UNLOCKABLE_DECAL_LEFT_QP;
    }
    level = 0;
    return UNLOCKABLE_THING_UNKNOWN;
}

// A career record for heat previews: only the heat and the infraction blocks matter.
FECareerRecord ScratchCareerRecord(float heat)
{
    // The adjustments of a preview land in this local record, so the stable's career record keeps
    // its heat.
    FECareerRecord record;
    record.UnservedInfractions = FEInfractionsData();
    record.ServedInfractions = FEInfractionsData();
    record.SetVehicleHeat(heat);
    return record;
}
} // namespace

// ---- Items ----

ShoppingCartItem::~ShoppingCartItem()
{
    // The item owns both parts. AddToCart gives it fresh copies, so deleting an item never frees a
    // part that belongs to a menu's list. TradeIn is null when the purchase earns no credit.
    delete ToBuy;
    delete TradeIn;
}

int ShoppingCartItem::GetTradeInPrice() const
{
    if (TradeIn == nullptr)
        return 0;
    // The cast cuts off the fraction: if the factor were 0.5, a part priced 1001 would be credited
    // with 500.
    return static_cast<int>(static_cast<float>(TradeIn->GetPrice()) * gTradeInFactor);
}

void DeleteSelectableParts(bTList<SelectablePart> &list)
{
    // Remove unlinks the head and returns it, so the list has already moved on when the node is
    // deleted.
    while (!list.IsEmpty())
        delete list.GetHead()->Remove();
}

void BeginCarCustomize(eCustomizeEntryPoint entry, FECarRecord *car)
{
    // The place flags outlive a visit. Left set, the back-room flag would make prices 0 and have a
    // career checkout ask for markers instead of cash.
    CustomizeSetInBackRoom(false);
    CustomizeSetInPerformance(false);
    CustomizeSetInParts(false);
    // With no front end up (a menu torn down, a test) the car and entry are still recorded.
    if (entry != CEP_GAMEPLAY && cFEng::Get() != nullptr)
        cFEng::Get()->QueuePackageSwitch("CustomizeMain.fng", 0, 0, false);
    g_TheCustomizeEntryPoint = entry;
    g_pCustomizeCarRecordToUse = car;
}

// ---- Visits ----

CarCustomizeManager::CarCustomizeManager()
{
    PreviewRecord.Default();
}

CarCustomizeManager::~CarCustomizeManager()
{
    EmptyCart();
    delete TheTempColoredPart;
}

// The stable's record holds what the car really has installed, while PreviewRecord is the working
// copy the viewer shows. Null without a database or a tuning car, and the callers treat that as
// nothing installed.
FECustomizationRecord *CarCustomizeManager::GetStableRecord()
{
    FEPlayerCarDB *stable = Stable();
    return stable != nullptr && TuningCar != nullptr ? stable->GetCustomizationRecordByHandle(TuningCar->Customization)
                                                     : nullptr;
}

FECareerRecord *CarCustomizeManager::GetCareerRecord()
{
    FEPlayerCarDB *stable = Stable();
    return stable != nullptr && TuningCar != nullptr ? stable->GetCareerRecordByHandle(TuningCar->CareerHandle)
                                                     : nullptr;
}

int CarCustomizeManager::GetCarType() const
{
    return TuningCar != nullptr ? TuningCar->GetType() : CARTYPE_NONE;
}

bool CarCustomizeManager::TakeControl(eCustomizeEntryPoint entry, FECarRecord *car)
{
    // A second call during a visit reports success but keeps the first car and entry point.
    // Changing cars takes a RelinquishControl first.
    if (HasControl())
        return true;
    FEPlayerCarDB *stable = Stable();
    const FECustomizationRecord *record =
        stable != nullptr && car != nullptr ? stable->GetCustomizationRecordByHandle(car->Customization) : nullptr;
    if (record == nullptr)
    {
        // A stock or catalogue car has no record to work on; the visit is refused rather than
        // previewing nothing.
        bReleasePrintf("CarCustomizeManager: car %x has no customisation record\n", car != nullptr ? car->Handle : 0u);
        return false;
    }
    // Every refusal lies above this line, so a refused visit leaves the game mode, the control
    // flag and the viewer alone. Db() cannot be null here, because the record was found through
    // the stable, which needs the database.
    Db()->SetGameMode(eFE_GAME_MODE_CUSTOMIZE);
    g_bCustomizeManagerHasControl = true;
    for (SelectablePart *&colour : Showcase::FromColor)
        colour = nullptr; // given up with the last visit
    ClearTempColoredPart();
    EntryPoint = entry;
    TuningCar = car;
    // A copy by value: previews write to it freely, and dropping them needs only another copy from
    // the stable.
    PreviewRecord = *record;
    ThePVehicle = Attrib::Gen::pvehicle(Attrib::FindCollection(Attrib::Gen::pvehicle::ClassKey(), car->VehicleKey));
    // The car's base attributes get its installed packages written over them. Package counts, the
    // Junkman test and the preview ratings read ThePVehicle, so they depend on this step.
    stable->WriteRecordIntoPhysics(car->Handle, ThePVehicle);
    RideInfo ride;
    ride.Init(CARTYPE_NONE, CarRenderUsage_Player, 0, 0);
    stable->BuildRideForPlayer(car->Handle, 0, &ride);
    CarViewer::SetRideInfo(&ride, CarViewer::SET_RIDE_INFO_REASON_LOAD_CAR, CarViewer::eCARVIEWER_PLAYER1_CAR);
    NumPartsInCart = 0;
    return true;
}

void CarCustomizeManager::RelinquishControl()
{
    if (Db() != nullptr)
        Db()->ClearGameMode(eFE_GAME_MODE_CUSTOMIZE);
    // The colours are freed at the end of the visit, which is why TakeControl can clear the
    // pointers without deleting anything.
    for (SelectablePart *&colour : Showcase::FromColor)
    {
        delete colour;
        colour = nullptr;
    }
    ClearTempColoredPart();
    // The vehicle's generated package collections are let go, so that the database can collect
    // them before the car data goes away.
    ThePVehicle = Attrib::Gen::pvehicle();
    g_bCustomizeManagerHasControl = false;
}

// ---- The cart ----

ShoppingCartItem *CarCustomizeManager::IsPartTypeInCart(const SelectablePart *part)
{
    if (part == nullptr)
        return nullptr;
    // Packages are matched by physics type and other parts by slot. The packages built here carry
    // slot 0, so comparing slots alone would confuse them with a part in slot 0.
    return part->IsPerformancePkg() ? IsPartTypeInCart(part->GetPhysicsType()) : IsPartTypeInCart(part->GetSlotID());
}

ShoppingCartItem *CarCustomizeManager::IsPartTypeInCart(int slot)
{
    for (ShoppingCartItem *item = ListFirst(ShoppingCart); item != nullptr; item = ListNext(ShoppingCart, item))
        if (!item->GetBuyingPart()->IsPerformancePkg() && item->GetBuyingPart()->GetSlotID() == slot)
            return item;
    return nullptr;
}

ShoppingCartItem *CarCustomizeManager::IsPartTypeInCart(Type type)
{
    for (ShoppingCartItem *item = ListFirst(ShoppingCart); item != nullptr; item = ListNext(ShoppingCart, item))
        if (item->GetBuyingPart()->IsPerformancePkg() && item->GetBuyingPart()->GetPhysicsType() == type)
            return item;
    return nullptr;
}

ShoppingCartItem *CarCustomizeManager::IsPartInCart(const SelectablePart *part)
{
    if (part == nullptr)
        return nullptr;
    for (ShoppingCartItem *item = ListFirst(ShoppingCart); item != nullptr; item = ListNext(ShoppingCart, item))
    {
        const SelectablePart *bought = item->GetBuyingPart();
        // Stricter than IsPartTypeInCart: the level or the part itself must match as well. With a
        // level 2 brake package in the cart, a level 3 one finds its type there but not itself.
        if (part->IsPerformancePkg())
        {
            if (bought->IsPerformancePkg() && bought->GetPhysicsType() == part->GetPhysicsType() &&
                bought->GetUpgradeLevel() == part->GetUpgradeLevel())
                return item;
        }
        else if (!bought->IsPerformancePkg() && bought->GetPart() == part->GetPart() &&
                 bought->GetSlotID() == part->GetSlotID())
            return item;
    }
    return nullptr;
}

ShoppingCartItem *CarCustomizeManager::AddToCart(SelectablePart *part)
{
    // The cart keeps at most one item for each slot or package type, and it stores a copy, so the
    // caller still owns the part it passes in.
    if (part == nullptr)
        return nullptr;
    SelectablePart *tradeIn = nullptr;
    if (ShoppingCartItem *old = IsPartTypeInCart(part))
    {
        // A replaced item hands its trade-in on, so the installed part is still credited.
        if (CanTradeIn(part) && old->GetTradeInPart() != nullptr)
            tradeIn = new SelectablePart(*old->GetTradeInPart());
        // Comes after the trade-in was copied, because deleting the old item deletes its trade-in
        // too.
        RemoveFromCart(old);
    }
    else if (!part->IsPerformancePkg() && CanTradeIn(part))
    {
        // First purchase for this slot: the part now on the car becomes the trade-in. Packages
        // never get here, so they earn no credit.
        if (CarPart *installed = GetInstalledCarPart(part->GetSlotID()))
        {
            SelectablePart candidate(installed, part->GetSlotID(), static_cast<unsigned int>(installed->GetUpgradeLevel()),
                                     Physics::Upgrades::PUT_MAX, false, CPS_INSTALLED, 0, false);
            // Priced by the same method as a purchase, so the credit is gTradeInFactor times what
            // the installed part would cost at this moment, and 0 in the back room.
            candidate.SetPrice(GetPartPrice(&candidate));
            tradeIn = new SelectablePart(candidate);
        }
    }
    ShoppingCartItem *item = new ShoppingCartItem(new SelectablePart(*part), tradeIn);
    ShoppingCart.AddTail(item);
    ++NumPartsInCart;
    return item;
}

bool CarCustomizeManager::RemoveFromCart(ShoppingCartItem *item)
{
    // Null is accepted, so a lookup that found nothing can be passed straight in.
    if (item == nullptr)
        return false;
    delete item->Remove();
    --NumPartsInCart;
    return true;
}

void CarCustomizeManager::EmptyCart()
{
    while (!ShoppingCart.IsEmpty())
        delete ShoppingCart.GetHead()->Remove();
    NumPartsInCart = 0;
}

CarPart *CarCustomizeManager::GetActivePartFromSlot(int slot)
{
    // The cart comes before the car: a chosen part hides the installed one in the same slot,
    // whether or not its item is active.
    if (ShoppingCartItem *item = IsPartTypeInCart(slot))
        return item->GetBuyingPart()->GetPart();
    return GetInstalledCarPart(slot);
}

bool CarCustomizeManager::DoesCartHaveActiveParts()
{
    for (ShoppingCartItem *item = ListFirst(ShoppingCart); item != nullptr; item = ListNext(ShoppingCart, item))
    {
        const SelectablePart *bought = item->GetBuyingPart();
        // A cart with nothing but a vinyl or HUD colour gives false, and GetCartHeat then returns
        // the car's heat unchanged.
        if (item->IsActive() && (bought->IsPerformancePkg() || !IsFreeSlot(bought->GetSlotID())))
            return true;
    }
    return false;
}

int CarCustomizeManager::GetCartTotal(eCustomizeCartTotals kind)
{
    // In the back room the part total counts markers, one for each counted part, and CCT_TOTAL
    // takes no trade-in off. Two counted parts give 2 whatever their prices.
    const bool backRoom = CustomizeIsInBackRoom();
    int total = 0;
    for (ShoppingCartItem *item = ListFirst(ShoppingCart); item != nullptr; item = ListNext(ShoppingCart, item))
    {
        if (!item->IsActive())
            continue;
        const SelectablePart *bought = item->GetBuyingPart();
        if (kind == CCT_PART_PRICES || kind == CCT_TOTAL)
        {
            const int slot = bought->GetSlotID();
            // CanAffordCheckout and the marker spending in Checkout skip this right-door number
            // slot as well. The three places have to agree, or the total shown would differ from
            // the markers spent.
            const bool counted = bought->IsPerformancePkg() ||
                                 !(IsFreeSlot(slot) || slot == CARSLOTID_DECAL_RIGHT_DOOR_RNUMBER);
            if (counted)
                total += backRoom ? 1 : bought->GetPrice();
        }
        // Trade-ins are subtracted, so CCT_TRADE_IN alone comes out negative or zero. Parts of
        // 5000 and 2000 with a trade-in of 1000 give 7000 for the prices, -1000 for the trade-in
        // and 6000 for the total.
        if (kind == CCT_TRADE_IN || (kind == CCT_TOTAL && !backRoom))
            total -= item->GetTradeInPrice();
    }
    return total;
}

bool CarCustomizeManager::CanAffordCheckout()
{
    // Only the career back room pays with markers; elsewhere the answer is true without a look at
    // the cash.
    if (!CustomizeIsInBackRoom() || !IsCareerMode())
        return true;
    // Indexed by marker value, hence the extra entry. Needs are added up before they are compared:
    // two parts that use the same marker need 2, which fails when the player holds 1, while
    // testing each part alone would let both through.
    int needed[FEMarkerManager::MARKER_LAST + 1] = {};
    for (ShoppingCartItem *item = ListFirst(ShoppingCart); item != nullptr; item = ListNext(ShoppingCart, item))
    {
        const SelectablePart *bought = item->GetBuyingPart();
        if (!item->IsActive() || bought->GetSlotID() == CARSLOTID_DECAL_RIGHT_DOOR_RNUMBER)
            continue;
        const FEMarkerManager::ePossibleMarker marker =
            bought->IsPerformancePkg() ? FEMarkerManager::GetMarkerForPerfType(bought->GetPhysicsType())
                                       : FEMarkerManager::GetMarkerForCarSlot(bought->GetSlotID());
        if (marker != FEMarkerManager::MARKER_NONE)
            ++needed[marker];
    }
    for (int marker = FEMarkerManager::MARKER_FIRST; marker <= FEMarkerManager::MARKER_LAST; ++marker)
        if (needed[marker] > TheFEMarkerManager.GetNumMarkers(static_cast<FEMarkerManager::ePossibleMarker>(marker), 0))
            return false;
    return true;
}

bool CarCustomizeManager::Checkout(const char *alertParent)
{
    const bool career = IsCareerMode();
    const bool backRoom = CustomizeIsInBackRoom();
    // The test comes before cash, markers or records are touched, so a refusal leaves the cart and
    // the car as they were.
    if (!CanAffordCheckout())
    {
        // Installing parts the player has no markers for would give them away.
        if (alertParent != nullptr && cFEng::Get() != nullptr)
            DialogInterface::ShowOk(alertParent, "", dialog_alert, kNotEnoughMarkersLabel);
        bReleasePrintf("CarCustomizeManager: checkout refused, too few reward markers\n");
        return false;
    }
    // The cart is paid as one sum, the total the player was shown: charged item by item, the cash
    // would stop at zero on a costly item and a trade-in after it would be paid out in full.
    if (career && !backRoom)
        if (CareerSettings *settings = Career())
        {
            // Trade-ins can outweigh the purchases: a part of 500 against a credit of 800 gives
            // -300, and 300 is paid out. The sign is tested before the cast because -300 as an
            // unsigned number would be an enormous sum.
            const int net = GetCartTotal(CCT_TOTAL);
            if (net >= 0)
                settings->SpendCash(static_cast<unsigned int>(net));
            else
                settings->AwardCash(static_cast<unsigned int>(-net));
        }
    for (ShoppingCartItem *item = ListFirst(ShoppingCart); item != nullptr; item = ListNext(ShoppingCart, item))
    {
        // An inactive item is neither paid for nor installed, and EmptyCart below drops it with
        // the rest.
        if (!item->IsActive())
            continue;
        SelectablePart *bought = item->GetBuyingPart();
        if (career && backRoom && bought->GetSlotID() != CARSLOTID_DECAL_RIGHT_DOOR_RNUMBER)
        {
            if (bought->IsPerformancePkg())
                TheFEMarkerManager.UtilizeMarker(bought->GetPhysicsType());
            else
                TheFEMarkerManager.UtilizeMarker(bought->GetSlotID());
        }
        if (bought->IsPerformancePkg())
            InstallPerfPkg(bought->GetPhysicsType(), static_cast<int>(bought->GetUpgradeLevel()));
        else
        {
            InstallPart(bought->GetSlotID(), bought->GetPart());
            UpdateHeatOnVehicle(bought, GetCareerRecord());
        }
    }
    // The cart is emptied before the preview is reset, so that the preview shows the stable's
    // record alone and does not apply the purchases again.
    EmptyCart();
    ResetPreview();
    return true;
}

bool CarCustomizeManager::CanTradeIn(const SelectablePart *part) const
{
    if (part == nullptr || part->IsPerformancePkg())
        return false;
    // This is a list of exceptions: a slot outside these ranges can be traded in, so a newly added
    // slot earns credit unless it is named here.
    const int slot = part->GetSlotID();
    // Paint, vinyl and its colours, rim paint, decals, numbers, tint, HUD and HUD colours.
    return !((slot >= 76 && slot <= 83) || slot == 91 || (slot >= 99 && slot <= 115) || slot == 123 ||
             (slot >= 131 && slot <= 135));
}

int CarCustomizeManager::GetPartPrice(const SelectablePart *part)
{
    if (part == nullptr || CustomizeIsInBackRoom())
        return 0;
    const int filter = GetUnlockFilter();
    // The cost lookup takes the level on the common scale of GetMaxPackages, while the part
    // carries the car's own level; GetMappedPackageLevel converts between them.
    if (part->IsPerformancePkg())
        return UnlockSystem::GetPerfPackageCost(
            filter, part->GetPhysicsType(),
            GetMappedPackageLevel(part->GetPhysicsType(), static_cast<int>(part->GetUpgradeLevel())), 0);
    if (IsFreeSlot(part->GetSlotID()))
        return 0;
    return UnlockSystem::GetCarPartCost(filter, part->GetSlotID(), part->GetPart(), 0);
}

void CarCustomizeManager::SetTempColoredPart(SelectablePart *part)
{
    // Takes ownership of the part. Passing the pointer already held must not delete it, or the
    // member would be left pointing at freed memory.
    if (part != TheTempColoredPart)
        delete TheTempColoredPart;
    TheTempColoredPart = part;
}

// ---- Parts and packages ----

CarPart *CarCustomizeManager::GetStockCarPart(int slot)
{
    FEPlayerCarDB *stable = Stable();
    if (stable == nullptr || TuningCar == nullptr)
        return nullptr;
    // A throwaway ride: it is built for the car, reset to stock and asked for the slot, without
    // touching the preview or the stable.
    RideInfo ride;
    ride.Init(CARTYPE_NONE, CarRenderUsage_Player, 0, 0);
    stable->BuildRideForPlayer(TuningCar->Handle, 0, &ride);
    ride.SetStockParts();
    return ride.GetPart(slot);
}

void CarCustomizeManager::ShowPreview()
{
    FEPlayerCarDB *stable = Stable();
    if (stable == nullptr || TuningCar == nullptr)
        return;
    RideInfo ride;
    ride.Init(CARTYPE_NONE, CarRenderUsage_Player, 0, 0);
    stable->BuildRideForPlayer(TuningCar->Handle, 0, &ride);
    // Written over the ride built from the stable. In the other order the installed parts would
    // cover the previewed ones.
    PreviewRecord.WriteRecordIntoRide(&ride);
    CarViewer::SetRideInfo(&ride, CarViewer::SET_RIDE_INFO_REASON_LOAD_CAR, CarViewer::eCARVIEWER_PLAYER1_CAR);
}

void CarCustomizeManager::ResetToStockCarParts()
{
    FEPlayerCarDB *stable = Stable();
    if (stable == nullptr || TuningCar == nullptr)
        return;
    RideInfo ride;
    ride.Init(CARTYPE_NONE, CarRenderUsage_Player, 0, 0);
    stable->BuildRideForPlayer(TuningCar->Handle, 0, &ride);
    ride.SetStockParts();
    // The stock parts go into the preview record only; the stable's record keeps what is
    // installed.
    PreviewRecord.WriteRideIntoRecord(&ride);
    CarViewer::SetRideInfo(&ride, CarViewer::SET_RIDE_INFO_REASON_LOAD_CAR, CarViewer::eCARVIEWER_PLAYER1_CAR);
}

void CarCustomizeManager::ResetPreview()
{
    // Starting again from the stable's record discards previews that never reached the cart. The
    // loop below then puts the cart's items back in cart order, so the viewer shows the car as it
    // would leave the shop.
    if (const FECustomizationRecord *record = GetStableRecord())
        PreviewRecord = *record;
    // Needed even though PreviewPart refreshes the viewer itself: with an empty cart or one
    // holding only packages, nothing below would.
    ShowPreview();
    for (ShoppingCartItem *item = ListFirst(ShoppingCart); item != nullptr; item = ListNext(ShoppingCart, item))
    {
        const SelectablePart *bought = item->GetBuyingPart();
        if (bought->IsPerformancePkg())
            PreviewPerfPkg(bought->GetPhysicsType(), static_cast<int>(bought->GetUpgradeLevel()));
        else
            PreviewPart(bought->GetSlotID(), bought->GetPart());
    }
}

void CarCustomizeManager::PreviewPart(int slot, CarPart *part)
{
    PreviewRecord.SetInstalledPart(slot, part);
    ShowPreview();
}

void CarCustomizeManager::InstallPart(int slot, CarPart *part)
{
    if (FECustomizationRecord *record = GetStableRecord())
        record->SetInstalledPart(slot, part);
    // The preview record gets the same part, so it does not fall behind the stable.
    PreviewPart(slot, part);
}

CarPart *CarCustomizeManager::GetInstalledCarPart(int slot)
{
    const FECustomizationRecord *record = GetStableRecord();
    return record != nullptr ? record->GetInstalledPart(GetCarType(), slot) : nullptr;
}

void CarCustomizeManager::PreviewPerfPkg(Type type, int level)
{
    // The type is used as an array index and as a shift count below, so values outside the range
    // are turned away first.
    if (type < 0 || type >= Physics::Upgrades::PUT_MAX)
        return;
    Physics::Upgrades::Package &package = PreviewRecord.InstalledPhysics;
    // A Junkman package is one bit for each type in a mask, and an ordinary package is a level in
    // Part. Type 3 sets bit value 8 and leaves Part[3] as it was, so a car can hold both for one
    // type.
    if (level == PPL_LEVEL_JUNKMAN)
        package.Junkman |= 1 << type;
    else
        package.Part[type] = level;
    PreviewRecord.WriteRecordIntoPhysics(ThePVehicle);
}

void CarCustomizeManager::InstallPerfPkg(Type type, int level)
{
    FECustomizationRecord *record = GetStableRecord();
    if (record == nullptr || type < 0 || type >= Physics::Upgrades::PUT_MAX)
        return;
    // A reference into the stable's record, so the change below is made in place.
    Physics::Upgrades::Package &package = record->InstalledPhysics;
    if (level == PPL_LEVEL_JUNKMAN)
        package.Junkman |= 1 << type;
    else
        package.Part[type] = level;
    if (!record->WriteRecordIntoPhysics(ThePVehicle))
    {
        // The vehicle refused the package: the stable never keeps it.
        if (level == PPL_LEVEL_JUNKMAN)
            package.Junkman &= ~(1 << type);
        else
            package.Part[type] = 0;
        record->WriteRecordIntoPhysics(ThePVehicle);
    }
    PreviewPerfPkg(type, level);
}

int CarCustomizeManager::GetInstalledPerfPkg(Type type)
{
    const FECustomizationRecord *record = GetStableRecord();
    // 0 stands for no package, which is why the levels offered start at 1.
    if (record == nullptr || type < 0 || type >= Physics::Upgrades::PUT_MAX)
        return 0;
    return record->InstalledPhysics.Part[type];
}

bool CarCustomizeManager::IsJunkmanInstalled(Type type)
{
    const FECustomizationRecord *record = GetStableRecord();
    return record != nullptr && type >= 0 && type < Physics::Upgrades::PUT_MAX &&
           (record->InstalledPhysics.Junkman & (1 << type)) != 0;
}

int CarCustomizeManager::GetMaxPackages(Type type)
{
    // The top of the common level scale for each type. A car may offer fewer packages than this;
    // GetMappedPackageLevel uses the difference.
    switch (type)
    {
        case Physics::Upgrades::PUT_TIRES:
        case Physics::Upgrades::PUT_CHASSIS:
        case Physics::Upgrades::PUT_INDUCTION:
        case Physics::Upgrades::PUT_NOS:
            return 3;
        case Physics::Upgrades::PUT_BRAKES:
        case Physics::Upgrades::PUT_TRANSMISSION:
        case Physics::Upgrades::PUT_ENGINE:
            return 4;
        default:
            return -1;
    }
}

int CarCustomizeManager::GetNumPackages(Type type)
{
    // Read from ThePVehicle, so the count belongs to the car of the current visit and depends on
    // TakeControl having loaded it.
    return Physics::Upgrades::GetMaxLevel(ThePVehicle, type);
}

int CarCustomizeManager::GetMappedPackageLevel(Type type, int level)
{
    // Lines the car's best package up with the top of the scale. For tires the maximum is 3: on a
    // car with two packages, level 1 becomes 3 - 2 + 1 = 2 and level 2 becomes 3.
    return GetMaxPackages(type) - GetNumPackages(type) + level;
}

bool CarCustomizeManager::CanInstallJunkman(Type type)
{
    return Physics::Upgrades::CanInstallJunkman(ThePVehicle, type);
}

void CarCustomizeManager::MaxOutPerformance()
{
    for (int t = 0; t < Physics::Upgrades::PUT_MAX; ++t)
    {
        const Type type = static_cast<Type>(t);
        // Ends as the highest unlocked level. The loop does not stop at a locked one, so an
        // unlocked level above it still counts.
        int best = 0;
        for (int level = 1; level <= GetNumPackages(type); ++level)
        {
            SelectablePart probe(nullptr, 0, static_cast<unsigned int>(level), type, true, CPS_AVAILABLE, 0, false);
            if (!IsPartLocked(&probe, GetMappedPackageLevel(type, level)))
                best = level;
        }
        // With every level locked, the type is passed over and a package already in the cart stays
        // there.
        if (best == 0)
            continue;
        // AddToCart would replace this item anyway, but ComputeState runs before it and would mark
        // the new package as in the cart if the same level were still there.
        RemoveFromCart(IsPartTypeInCart(type));
        SelectablePart package(nullptr, 0, static_cast<unsigned int>(best), type, true, CPS_AVAILABLE, 0, false);
        package.SetPartState(ComputeState(package, GetMappedPackageLevel(type, best)));
        package.SetPrice(GetPartPrice(&package));
        // The local package may go out of scope after this, because the cart holds its own copy.
        AddToCart(&package);
    }
}

float CarCustomizeManager::GetPerformanceRating(ePerformanceRatingType kind, bool preview)
{
    Physics::Info::Performance performance;
    performance.Default();
    // The preview rating uses ThePVehicle, which carries the previewed packages. The other one
    // loads a separate vehicle with only the installed packages, so both ratings can be asked for
    // in turn without disturbing the preview.
    if (preview)
        Physics::Info::EstimatePerformance(ThePVehicle, performance);
    else
    {
        Attrib::Gen::pvehicle vehicle(TuningCar != nullptr ? TuningCar->VehicleKey : 0u);
        if (FEPlayerCarDB *stable = Stable(); stable != nullptr && TuningCar != nullptr)
            stable->WriteRecordIntoPhysics(TuningCar->Handle, vehicle);
        Physics::Info::EstimatePerformance(vehicle, performance);
    }
    switch (kind)
    {
        case PRT_TOP_SPEED:
            return performance.TopSpeed;
        case PRT_HANDLING:
            return performance.Handling;
        case PRT_ACCELERATION:
            return performance.Acceleration;
        default:
            return 0.0f;
    }
}

// ---- Heat ----

void CarCustomizeManager::UpdateHeatOnVehicle(const SelectablePart *part, FECareerRecord *record)
{
    // Packages add no heat, and outside career mode nothing does, so callers can pass any cart
    // item without checking it first.
    if (part == nullptr || record == nullptr || part->IsPerformancePkg() || !IsCareerMode())
        return;
    const float factor = CustomizeIsInBackRoom() ? kBackRoomHeatFactor : 1.0f;
    if (HeatAdjust adjust = HeatAdjustForSlot(part->GetSlotID()))
        (record->*adjust)(factor);
}

float CarCustomizeManager::GetActualHeat()
{
    const FECareerRecord *record = GetCareerRecord();
    // -1 says that there is no career record; 0 would look like a car without heat.
    return record != nullptr ? record->GetVehicleHeat() : -1.0f;
}

float CarCustomizeManager::HeatWithCart(float start, int skipSlot)
{
    FECareerRecord scratch = ScratchCareerRecord(start);
    for (ShoppingCartItem *item = ListFirst(ShoppingCart); item != nullptr; item = ListNext(ShoppingCart, item))
    {
        const SelectablePart *bought = item->GetBuyingPart();
        // skipSlot leaves out the item that a previewed part would replace, and -1 skips nothing.
        // The package test keeps a package's slot number from being taken for a real slot.
        if (item->IsActive() && !(skipSlot >= 0 && !bought->IsPerformancePkg() && bought->GetSlotID() == skipSlot))
            UpdateHeatOnVehicle(bought, &scratch);
    }
    return scratch.GetVehicleHeat();
}

float CarCustomizeManager::GetCartHeat()
{
    const FECareerRecord *record = GetCareerRecord();
    if (record == nullptr)
        return -1.0f;
    if (!DoesCartHaveActiveParts() || !IsCareerMode())
        return record->GetVehicleHeat();
    return HeatWithCart(record->GetVehicleHeat(), -1);
}

float CarCustomizeManager::GetPreviewHeat(const SelectablePart *part)
{
    if (TuningCar == nullptr)
        return 0.0f;
    const FECareerRecord *record = GetCareerRecord();
    if (record == nullptr)
        return -1.0f;
    // Applies the cart first, without the previewed part's slot, and then the part itself. With a
    // spoiler and a hood in the cart, previewing a second hood counts the spoiler and the new
    // hood, not both hoods.
    FECareerRecord scratch = ScratchCareerRecord(HeatWithCart(record->GetVehicleHeat(),
                                                              part != nullptr && !part->IsPerformancePkg()
                                                                  ? part->GetSlotID()
                                                                  : -1));
    // An installed part adds nothing, since fitting it again would change nothing on the car.
    if (part != nullptr && !IsPartInstalled(part))
        UpdateHeatOnVehicle(part, &scratch);
    return scratch.GetVehicleHeat();
}

// ---- Unlocks ----

int CarCustomizeManager::GetUnlockFilter()
{
    const unsigned int mode = FEDatabase != nullptr ? FEDatabase->GetGameMode() : 0u;
    // Career is tested first and wins over the other mode bits; only there does the back room have
    // a filter of its own.
    if ((mode & eFE_GAME_MODE_CAREER) != 0)
        return CustomizeIsInBackRoom() ? UNLOCK_BACKROOM : UNLOCK_CAREER_MODE;
    // Online counts only together with the customise bit, which TakeControl sets and
    // RelinquishControl clears. Anything else falls through to quick race.
    if ((mode & eFE_GAME_MODE_ONLINE) != 0 && (mode & eFE_GAME_MODE_CUSTOMIZE) != 0)
        return UNLOCK_ONLINE;
    return UNLOCK_QUICK_RACE;
}

bool CarCustomizeManager::IsPartInstalled(const SelectablePart *part)
{
    if (part == nullptr)
        return false;
    if (part->IsPerformancePkg())
    {
        // Junkman packages are looked up in the mask, because installing one sets a bit and never
        // writes its level to Part.
        if (part->IsJunkmanPart() || part->GetUpgradeLevel() == PPL_LEVEL_JUNKMAN)
            return IsJunkmanInstalled(part->GetPhysicsType());
        return GetInstalledPerfPkg(part->GetPhysicsType()) == static_cast<int>(part->GetUpgradeLevel());
    }
    // Without the record test, a missing record would give a null installed part, and that would
    // match a selectable part whose own part is null.
    return GetStableRecord() != nullptr && GetInstalledCarPart(part->GetSlotID()) == part->GetPart();
}

bool CarCustomizeManager::IsPartLocked(const SelectablePart *part, int level)
{
    if (part == nullptr)
        return false;
    const int filter = GetUnlockFilter();
    const bool backRoom = CustomizeIsInBackRoom();
    // The level argument matters only for packages. Decals use the fixed level of their location
    // and other parts are looked up by slot and part, so GetCarPartList can pass 0.
    if (part->IsPerformancePkg())
        return !UnlockSystem::IsPerfPackageUnlocked(filter, part->GetPhysicsType(), level, 0, backRoom);
    int decalLevel = 0;
    // Decal textures unlock by location, not one by one: every texture offered for slot 83 shares
    // one answer.
    const eUnlockableEntity decal = DecalEntityForSlot(part->GetSlotID(), decalLevel);
    if (decal != UNLOCKABLE_THING_UNKNOWN)
        return !UnlockSystem::IsUnlockableUnlocked(filter, decal, decalLevel, 0, backRoom);
    return !UnlockSystem::IsCarPartUnlocked(filter, part->GetSlotID(), part->GetPart(), 0, backRoom);
}

bool CarCustomizeManager::IsPartNew(const SelectablePart *part, int level)
{
    if (part == nullptr)
        return false;
    const int filter = GetUnlockFilter();
    if (part->IsPerformancePkg())
        return UnlockSystem::IsUnlockableNew(filter, MapPerfPkgToUnlockable(part->GetPhysicsType()), level);
    // Car parts are tested with the level they carry, so the argument is ignored for them here.
    return UnlockSystem::IsUnlockableNew(filter, MapCarPartToUnlockable(part->GetSlotID(), part->GetPart()),
                                         static_cast<int>(part->GetUpgradeLevel()));
}

int CarCustomizeManager::GetMinInnerRadius()
{
    const CarTypeInfo *info = GetCarTypeInfo(static_cast<CarType>(GetCarType()));
    return info != nullptr ? info->WheelInnerRadiusMin : 0;
}

int CarCustomizeManager::GetMaxInnerRadius()
{
    const CarTypeInfo *info = GetCarTypeInfo(static_cast<CarType>(GetCarType()));
    return info != nullptr ? info->WheelInnerRadiusMax : 0;
}

eCustomizePartState CarCustomizeManager::ComputeState(const SelectablePart &part, int level)
{
    // One base state is chosen, with locked ahead of new and new ahead of available, and then at
    // most one flag is added. Installed comes before in-cart, so a part that is both is marked as
    // installed.
    int state = IsPartLocked(&part, level) ? CPS_LOCKED : (IsPartNew(&part, level) ? CPS_NEW : CPS_AVAILABLE);
    if (IsPartInstalled(&part))
        state |= CPS_INSTALLED;
    else if (IsPartInCart(&part) != nullptr)
        state |= CPS_IN_CART;
    return static_cast<eCustomizePartState>(state);
}

void CarCustomizeManager::GetCarPartList(int slot, bTList<SelectablePart> &list, unsigned int filter)
{
    const CarType type = static_cast<CarType>(GetCarType());
    const bool backRoom = CustomizeIsInBackRoom();
    const CareerSettings *career = Career();
    // False without a database too, so unique-level parts then stay out of the list, except in the
    // back room, which tests unlocks instead.
    const bool beaten = career != nullptr && career->HasBeatenCareer();
    for (CarPart *part = CarPartDB.NewGetFirstCarPart(type, slot, 0, -1); part != nullptr;
         part = CarPartDB.NewGetNextCarPart(part, type, slot, 0, -1))
    {
        if (slot == CARSLOTID_BODY)
        {
            // A body kit is listed only if its model has an entry in the solid pack, so the player
            // cannot pick one that has nothing to load.
            const unsigned int model = part->GetModelNameHash(0, 1);
            if (model == 0 || StreamingSolidPackLoader.GetStreamingEntry(model) == nullptr)
                continue;
        }
        else if (slot == CARSLOTID_FRONT_WHEEL)
        {
            // For wheels the filter is a brand name hash and 0 lets every brand through. For
            // vinyls below it is a group number, where 0 selects group 0 and not everything.
            if (filter != 0 && part->GetAppliedAttributeUParam(kCarPartAttribBrandName, 0) != filter)
                continue;
        }
        else if (slot == CARSLOTID_VINYL_LAYER0)
        {
            const unsigned int layer = GetVinylLayerHash(part, type, 1);
            if (StreamingTexturePackLoader.GetStreamingEntry(layer) == nullptr ||
                static_cast<unsigned int>(part->GetGroupNumber()) != filter)
                continue;
        }
        unsigned int level = static_cast<unsigned int>(part->GetUpgradeLevel());
        // Asked with no part, so the slot alone decides whether this is one of the decal
        // locations.
        const eUnlockableEntity entity = MapCarPartToUnlockable(slot, nullptr);
        if (entity == UNLOCKABLE_DECAL_WINDSHIELD || entity == UNLOCKABLE_DECAL_LEFT_DOOR ||
            entity == UNLOCKABLE_DECAL_LEFT_QP)
        {
            // The location's level replaces the part's own, and it has to match the level
            // DecalEntityForSlot gives for the same slot.
            level = entity == UNLOCKABLE_DECAL_WINDSHIELD ? 1u : (entity == UNLOCKABLE_DECAL_LEFT_DOOR ? 2u : 3u);
            // The back room lists only what is unlocked, whereas elsewhere a locked part stays in
            // the list and ComputeState marks it as locked.
            if (backRoom &&
                !UnlockSystem::IsUnlockableUnlocked(UNLOCK_CAREER_MODE, entity, static_cast<int>(level), 0, true))
                continue;
        }
        else if (backRoom)
        {
            if (!UnlockSystem::IsCarPartUnlocked(UNLOCK_CAREER_MODE, slot, part, 0, true))
                continue;
        }
        else if (level == FE_PART_LEVEL_UNIQUE && !beaten)
            continue;
        // The list's owner has to free these items, for which DeleteSelectableParts is provided.
        SelectablePart *item =
            new SelectablePart(part, slot, level, Physics::Upgrades::PUT_MAX, false, CPS_AVAILABLE, 0, false);
        item->SetPartState(ComputeState(*item, 0));
        item->SetPrice(GetPartPrice(item));
        list.AddTail(item);
    }
}

void CarCustomizeManager::GetPerformancePartsList(Type type, bTList<SelectablePart> &list)
{
    for (int level = 1; level <= GetNumPackages(type); ++level)
    {
        SelectablePart *item =
            new SelectablePart(nullptr, 0, static_cast<unsigned int>(level), type, true, CPS_AVAILABLE, 0, false);
        // The state needs the mapped level, but the item keeps the car's own level, because
        // GetPartPrice does the mapping itself and installing writes the unmapped level.
        item->SetPartState(ComputeState(*item, GetMappedPackageLevel(type, level)));
        item->SetPrice(GetPartPrice(item));
        list.AddTail(item);
    }
}

bool CarCustomizeManager::IsCareerMode()
{
    // The test flag turns on the career rules for heat, markers and checkout without a career game
    // running.
    return (FEDatabase != nullptr && FEDatabase->IsCareerMode()) || g_bTestCareerCustomization;
}

bool CarCustomizeManager::IsTurbo()
{
    Attrib::Gen::pvehicle vehicle(TuningCar != nullptr ? TuningCar->VehicleKey : 0u);
    // Level 1 induction is set on a local vehicle, so the answer is the kind of induction the car
    // would get even if none is installed, and the previewed levels stay untouched.
    Physics::Upgrades::SetLevel(vehicle, Physics::Upgrades::PUT_INDUCTION, 1);
    return Physics::Info::InductionType(vehicle) == Physics::Info::INDUCTION_TURBO_CHARGER;
}

bool CarCustomizeManager::IsRotaryCar()
{
    const int type = GetCarType();
    // Plain car type numbers, as in the two tests below; they have to follow any renumbering of
    // the car types.
    return type == 5 || type == 56;
}

bool CarCustomizeManager::IsHeroCar()
{
    return GetCarType() == 41;
}

bool CarCustomizeManager::IsSponsorCar()
{
    return GetCarType() == 52;
}

int CarCustomizeManager::GetNumCustomizeMarkers()
{
    // The test flag reports one marker whatever the player holds.
    if (g_bTestCareerCustomization)
        return 1;
    return TheFEMarkerManager.GetNumCustomizeMarkers();
}
