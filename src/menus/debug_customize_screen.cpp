// The debug car customisation screen.
#include "menus/debug_customize_screen.h"

#include "base/bstring.h"
#include "cars/car_info.h"
#include "cars/car_part_names.h"
#include "cars/ride_info.h"
#include "menus/car_customize_manager.h"
#include "profile/fe_database_entry.h"
#include "ui/fe_object.h"
#include "ui/feng.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr uint32_t kCarNameText = 0x03E40712;
constexpr uint32_t kSlotNameText = 0x03E40713;
constexpr uint32_t kCarTypeText = 0xD6D32016;
constexpr uint32_t kSlotPartText = 0xEFFE7224;
constexpr uint32_t kPartNameText = 0xB1027477;
constexpr uint32_t kPartKeyText = 0x06A81554;

FEPlayerCarDB *Stable()
{
    return FEDatabase != nullptr ? &FEDatabase->GetUserProfile(0)->PlayersCarStable : nullptr;
}

DebugCarCustomizeScreen::DebugCarOption Option(const char *text, int value)
{
    DebugCarCustomizeScreen::DebugCarOption option{};
    bStrNCpy(option.String, text != nullptr ? text : "", sizeof(option.String) - 1);
    option.Intval = value;
    return option;
}
} // namespace

int gLookupCarSlotID = 0;

DebugCarCustomizeScreen::DebugCarCustomizeScreen(ScreenConstructorData *sd) : MenuScreen(sd)
{
    if (FEPlayerCarDB *stable = Stable())
    {
        for (const FECarRecord &car : stable->CarTable)
            if (car.IsValid())
                FilteredCarsList.push_back(car.Handle);
        // SortCarsByName: ascending byte order of the debug names.
        std::stable_sort(FilteredCarsList.begin(), FilteredCarsList.end(),
                         [stable](uint32_t a, uint32_t b)
                         {
                             return std::strcmp(stable->GetCarRecordByHandle(a)->GetDebugName(),
                                                stable->GetCarRecordByHandle(b)->GetDebugName()) < 0;
                         });
        // Without a free record the cars that have none are shown stock and nothing is borrowed.
        custom = stable->CreateNewCustomizationRecord();
    }
    LoadCurrentCar();
    BuildOptionsLists();
    RebuildPartsList();
    Redraw();
}

DebugCarCustomizeScreen::~DebugCarCustomizeScreen()
{
    DetachScratch();
    if (custom != nullptr)
        custom->Handle = 0xFF;
}

FECarRecord *DebugCarCustomizeScreen::GetCurrentCar() const
{
    FEPlayerCarDB *stable = Stable();
    if (stable == nullptr || FilteredCarsList.empty())
        return nullptr;
    return stable->GetCarRecordByHandle(FilteredCarsList[static_cast<size_t>(pDebugCar)]);
}

int DebugCarCustomizeScreen::GetCurrentSlot() const
{
    return LookupCarSlotIDs.empty() ? 0 : LookupCarSlotIDs[static_cast<size_t>(CurrentLookupSlotID)].Intval;
}

CarPart *DebugCarCustomizeScreen::GetCurrentPart() const
{
    return InstallableParts.empty() ? nullptr : InstallableParts[static_cast<size_t>(CurrentInstallablePart)];
}

int DebugCarCustomizeScreen::Step(int index, int by, int count)
{
    if (count <= 0)
        return 0;
    const int next = (index + by) % count;
    return next < 0 ? next + count : next;
}

void DebugCarCustomizeScreen::BuildOptionsLists()
{
    CarTypeNameHashes.clear();
    CarTypeNameHashes.push_back(Option("CARTYPENAME_ANY", 0));
    if (CarTypeInfoArray != nullptr)
        for (int type = 0; type < NUM_CARTYPES; ++type)
            if (CarTypeInfoArray[type].CarTypeName[0] != '\0')
            {
                char name[sizeof(CarTypeInfoArray[type].CarTypeName) + 1] = {};
                std::memcpy(name, CarTypeInfoArray[type].CarTypeName, sizeof(CarTypeInfoArray[type].CarTypeName));
                CarTypeNameHashes.push_back(Option(name, static_cast<int>(CarTypeInfoArray[type].CarTypeNameHash)));
            }
    CurrentCarTypeNameHash = 0;
    LookupCarSlotIDs.clear();
    for (int slot = 0; slot < CARSLOTID_NUM; ++slot)
    {
        LookupCarSlotIDs.push_back(Option(GetCarSlotNameFromID(slot), slot));
        if (slot == gLookupCarSlotID)
            CurrentLookupSlotID = slot;
    }
    CarPartNameHashes.clear();
    CarPartNameHashes.push_back(Option("CARPARTNAME_ANY", 0));
    CurrentPartNameHash = 0;
}

void DebugCarCustomizeScreen::LoadCurrentCar()
{
    FECarRecord *car = GetCurrentCar();
    if (car == nullptr)
        return;
    wasCarCustomized = car->IsCustomized();
    if (!wasCarCustomized && custom != nullptr)
    {
        car->Customization = custom->Handle;
        RideInfo ride;
        ride.Init(static_cast<CarType>(car->GetType()), CarRenderUsage_Player, 0, 0);
        ride.SetStockParts();
        ride.SetRandomPaint();
        const uint8_t handle = custom->Handle;
        custom->Default();
        custom->Handle = handle;
        custom->WriteRideIntoRecord(&ride);
    }
    gCarCustomizeManager.RelinquishControl();
    gCarCustomizeManager.TakeControl(CEP_MAIN_MENU, car);
}

void DebugCarCustomizeScreen::DetachScratch()
{
    FECarRecord *car = GetCurrentCar();
    if (car != nullptr && !wasCarCustomized && custom != nullptr && car->Customization == custom->Handle)
        car->Customization = FECarRecord::kNoCustomization;
}

void DebugCarCustomizeScreen::RebuildPartsList()
{
    InstallableParts.clear();
    CurrentInstallablePart = 0;
    FECarRecord *car = GetCurrentCar();
    if (car == nullptr || !car->IsCustomized())
        return;
    const CarType type = static_cast<CarType>(car->GetType());
    const int slot = GetCurrentSlot();
    for (CarPart *part = CarPartDB.NewGetFirstCarPart(type, slot, 0, -1); part != nullptr;
         part = CarPartDB.NewGetNextCarPart(part, type, slot, 0, -1))
        InstallableParts.push_back(part);
    CurrentInstallablePart = 0;
    const CarPart *installed = gCarCustomizeManager.GetInstalledCarPart(slot);
    for (size_t i = 0; i < InstallableParts.size(); ++i)
        if (InstallableParts[i] == installed)
            CurrentInstallablePart = static_cast<int>(i);
    gCarCustomizeManager.ResetPreview();
    NewPreviewPart();
}

void DebugCarCustomizeScreen::NewPreviewPart()
{
    const FECarRecord *car = GetCurrentCar();
    if (car != nullptr && car->IsCustomized() && !InstallableParts.empty())
        gCarCustomizeManager.PreviewPart(GetCurrentSlot(), GetCurrentPart());
}

void DebugCarCustomizeScreen::InstallPreviewingPart()
{
    const FECarRecord *car = GetCurrentCar();
    if (car != nullptr && car->IsCustomized() && !InstallableParts.empty())
        gCarCustomizeManager.InstallPart(GetCurrentSlot(), GetCurrentPart());
}

void DebugCarCustomizeScreen::DumpPresetRide()
{
    FEPlayerCarDB *stable = Stable();
    FECarRecord *car = gCarCustomizeManager.GetTuningCar();
    if (stable == nullptr || car == nullptr)
        return;
    RideInfo ride;
    ride.Init(CARTYPE_NONE, CarRenderUsage_Player, 0, 0);
    stable->BuildRideForPlayer(car->Handle, 0, &ride);
    ride.DumpForPreset(car);
}

void DebugCarCustomizeScreen::Redraw()
{
    const char *pkg = GetPackageName();
    FEPrintf(pkg, static_cast<int>(kCarRow), "%s", "CarName");
    FEPrintf(pkg, static_cast<int>(kSlotRow), "%s", "LookupSlotID");
    const FECarRecord *car = GetCurrentCar();
    FEPrintf(pkg, static_cast<int>(kCarNameText), "%s", car != nullptr ? car->GetDebugName() : "NULL");
    FEPrintf(pkg, static_cast<int>(kSlotNameText), "%s",
             LookupCarSlotIDs.empty() ? "" : LookupCarSlotIDs[static_cast<size_t>(CurrentLookupSlotID)].String);
    const CarPart *part = GetCurrentPart();
    if (part != nullptr && car != nullptr && car->IsCustomized())
    {
        FEPrintf(pkg, static_cast<int>(kCarTypeText), "%s", GetCarTypeName(static_cast<CarType>(car->GetType())));
        const char *slotPart = GetCarPartNameFromID(part->GetPartID());
        FEPrintf(pkg, static_cast<int>(kSlotPartText), "%s", slotPart != nullptr ? slotPart : "");
        FEPrintf(pkg, static_cast<int>(kPartNameText), "%s", part->GetName() != nullptr ? part->GetName() : "");
        FEPrintf(pkg, static_cast<int>(kPartKeyText), "0x%x", part->GetPartNameHash());
        FEPrintf(pkg, static_cast<int>(kPartRow), "Part Info (%d/%d)", CurrentInstallablePart + 1, GetNumParts());
        return;
    }
    for (uint32_t text : {kCarTypeText, kSlotPartText, kPartNameText, kPartKeyText})
        FEPrintf(pkg, static_cast<int>(text), "%s", "----");
    FEPrintf(pkg, static_cast<int>(kPartRow), "%s", "Part Info (NONE)");
}

void DebugCarCustomizeScreen::NotificationMessage(uint32_t msg, FEObject *object, uint32_t, uintptr_t)
{
    const uint32_t row = object != nullptr ? object->NameHash : 0;
    const int direction = msg == kPadLeft ? -1 : (msg == kPadRight ? 1 : 0);
    switch (msg)
    {
        case kPadAccept:
            InstallPreviewingPart();
            return;
        case kPadBack:
            gCarCustomizeManager.RelinquishControl();
            if (cFEng::Get() != nullptr)
                cFEng::Get()->QueuePackageSwitch("MainMenu.fng", 0, 0, false);
            return;
        case kPadButton0:
            if (!InstallableParts.empty())
            {
                gCarCustomizeManager.ResetToStockCarParts();
                NewPreviewPart();
            }
            return;
        case kPadButton1:
            DumpPresetRide();
            return;
        case kPadButton3:
            iFastScroll = kFastScroll;
            return;
        case kPadButton3Released:
            iFastScroll = 1;
            return;
        default:
            break;
    }
    if (direction == 0)
        return;
    if (row == kCarRow)
    {
        DetachScratch();
        pDebugCar = Step(pDebugCar, direction * iFastScroll, GetNumCars());
        CurrentCarTypeNameHash = Step(CurrentCarTypeNameHash, direction, static_cast<int>(CarTypeNameHashes.size()));
        LoadCurrentCar();
        RebuildPartsList();
        Redraw();
    }
    else if (row == kSlotRow)
    {
        CurrentLookupSlotID = Step(CurrentLookupSlotID, direction * iFastScroll, static_cast<int>(LookupCarSlotIDs.size()));
        RebuildPartsList();
        Redraw();
    }
    else if (row == kPartRow && !InstallableParts.empty())
    {
        CurrentInstallablePart = Step(CurrentInstallablePart, direction * iFastScroll, GetNumParts());
        NewPreviewPart();
        Redraw();
    }
}
