/*
 * Converts a car's customisation between the stored record, preset cars, live rides and vehicle
 * physics. Parts are stored as indices into CarPartDB, with -1 for none, so the record holds no
 * pointers and each read goes back through the database. A preset or a ride fills the record, and
 * the record is then written out to a ride or to the vehicle attributes. CarPartDB must hold the
 * same parts in the same order when an index is read as when it was stored.
 */
#include "profile/fe_customization_record.h"

#include "attrib/attrib_classes.h"
#include "base/string_hash.h"
#include "cars/car_info.h"
#include "cars/fe_preset_cars.h"
#include "cars/ride_info.h"
#include "ui/fe_hash.h"

#include <cstring>

static_assert(FECustomizationRecord::kNumSlots == CARSLOTID_NUM, "the record keeps one part per car slot");

// Handle is not reset, so the record keeps its place when its contents are cleared.
void FECustomizationRecord::Default()
{
    for (int16_t &index : InstalledPartIndices)
        index = -1;
    InstalledPhysics = Physics::Upgrades::Package();
    for (Physics::Tunings &set : Tunings)
        set.Default();
    ActiveTuning = CTT_SETTING_1;
    Preset = 0;
}

void FECustomizationRecord::BecomePreset(const PresetCar *preset)
{
    // Resetting first leaves -1 in each slot the loop skips, and a null preset yields a stock
    // record.
    Default();
    if (preset == nullptr)
        return;
    // The extra zeroed byte ends the string even when the name fills its whole field.
    char typeName[sizeof(preset->CarTypeName) + 1] = {};
    memcpy(typeName, preset->CarTypeName, sizeof(preset->CarTypeName));
    const CarTypeInfo *info = GetCarTypeInfoFromHash(FEHashUpper(typeName));
    if (info != nullptr)
    {
        const CarType type = static_cast<CarType>(info->Type);
        for (int slot = 0; slot < kNumSlots; ++slot)
        {
            const uint32_t hash = preset->PartNameHashes[slot];
            if (hash <= kPresetCarEntryStock)
                continue; // no part, or the stock part
            const CarPart *part = CarPartDB.NewGetCarPart(type, slot, hash, nullptr, -1);
            // A part the database cannot find for this car type leaves the slot stock.
            if (part != nullptr)
                InstalledPartIndices[slot] = static_cast<int16_t>(CarPartDB.GetPartIndex(part));
        }
    }
    char name[sizeof(preset->PresetName) + 1] = {};
    memcpy(name, preset->PresetName, sizeof(preset->PresetName));
    // The preset mark is set even when the car type was unknown and no parts were stored.
    Preset = static_cast<int32_t>(bStringHashUpper(name));
}

void FECustomizationRecord::WriteRideIntoRecord(const RideInfo *ride)
{
    if (ride == nullptr)
        return;
    for (int slot = 0; slot < kNumSlots; ++slot)
    {
        const CarPart *part = ride->GetPart(slot);
        InstalledPartIndices[slot] = static_cast<int16_t>(part != nullptr ? CarPartDB.GetPartIndex(part) : -1);
    }
}

void FECustomizationRecord::WriteRecordIntoRide(RideInfo *ride) const
{
    if (ride == nullptr)
        return;
    for (int slot = 0; slot < kNumSlots; ++slot)
    {
        CarPart *part = CarPartDB.GetCarPartByIndex(InstalledPartIndices[slot]);
        // Skipped slots are not cleared on the ride, so its earlier parts remain there.
        if (part == nullptr)
            continue;
        ride->SetPart(slot, part, false);
        ride->EnablePart(slot);
    }
}

bool FECustomizationRecord::WriteRecordIntoPhysics(Attrib::Gen::pvehicle &vehicle) const
{
    return Physics::Upgrades::SetPackage(vehicle, InstalledPhysics);
}

CarPart *FECustomizationRecord::GetInstalledPart(int, int slot) const
{
    if (slot < 0 || slot >= kNumSlots)
        return nullptr;
    return CarPartDB.GetCarPartByIndex(InstalledPartIndices[slot]);
}

void FECustomizationRecord::SetInstalledPart(int slot, const CarPart *part)
{
    if (slot < 0 || slot >= kNumSlots)
        return;
    InstalledPartIndices[slot] = static_cast<int16_t>(part != nullptr ? CarPartDB.GetPartIndex(part) : -1);
}

const Physics::Tunings *FECustomizationRecord::GetActiveTunings() const
{
    // The stored value indexes the array below, so it is checked at both ends first.
    if (ActiveTuning < CTT_SETTING_1 || ActiveTuning >= CTT_NUM_SETTINGS)
        return nullptr;
    return &Tunings[ActiveTuning];
}

Physics::Tunings *FECustomizationRecord::GetActiveTunings()
{
    // The range check lives in the const overload; the cast only removes the const added for this
    // call.
    return const_cast<Physics::Tunings *>(static_cast<const FECustomizationRecord *>(this)->GetActiveTunings());
}
