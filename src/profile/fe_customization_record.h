#pragma once
// FECustomizationRecord: a car's customisation as the profile stores it: the part in each car-part
// slot, the installed performance package, three tuning sets and which one is active. A plain
// copyable record of 408 bytes, kept in profiles and saves.
#include "vehicle/tunings.h"
#include "vehicle/upgrades.h"

#include <cstdint>

struct CarPart;
struct PresetCar;
struct RideInfo;

namespace Attrib
{
namespace Gen
{
class pvehicle;
}
} // namespace Attrib

enum eCustomTuningType : int
{
    CTT_SETTING_1 = 0,
    CTT_SETTING_2 = 1,
    CTT_SETTING_3 = 2,
    CTT_NUM_SETTINGS = 3,
};

struct FECustomizationRecord
{
    static constexpr int kNumSlots = 139;

    // Every slot stock, no upgrades, neutral tunings, the first set active, made from no preset.
    void Default();
    // Becomes the customisation of a preset car: the preset's part in each slot it names (the
    // car type from its car type name), stock elsewhere, marked with the preset's name.
    void BecomePreset(const PresetCar *preset);
    // Keeps the ride's part in each slot (paint and vinyl slots too) as its index in the car-part
    // database (-1: none).
    void WriteRideIntoRecord(const RideInfo *ride);
    // Installs the record's chosen parts (paint and vinyls too) into the ride, each enabled; a
    // stock slot (-1) or an index the part database does not hold keeps the ride's part.
    void WriteRecordIntoRide(RideInfo *ride) const;
    // Installs the record's performance package in the vehicle's attributes; false when the
    // package cannot be installed (the attributes are then unchanged).
    bool WriteRecordIntoPhysics(Attrib::Gen::pvehicle &vehicle) const;

    // The part stored for a slot (null for a stock slot or an index the database does not hold);
    // the car type is not needed to find it.
    CarPart *GetInstalledPart(int carType, int slot) const;
    // Stores the part's database index (-1 for none).
    void SetInstalledPart(int slot, const CarPart *part);

    bool IsPreset() const { return Preset != 0; }
    eCustomTuningType GetActiveTuning() const { return ActiveTuning; }
    void SetActiveTuning(eCustomTuningType type) { ActiveTuning = type; }
    // The active set; null when the stored choice is not one of the three sets (damaged save data).
    const Physics::Tunings *GetActiveTunings() const;
    Physics::Tunings *GetActiveTunings();

    int16_t InstalledPartIndices[kNumSlots]; // per slot: index in the car-part database, -1 stock
    Physics::Upgrades::Package InstalledPhysics;
    Physics::Tunings Tunings[CTT_NUM_SETTINGS];
    eCustomTuningType ActiveTuning;
    int32_t Preset; // bStringHashUpper of the preset's name, 0 for none
    uint8_t Handle; // 0xFF: free
};
static_assert(sizeof(FECustomizationRecord) == 408, "FECustomizationRecord keeps its saved size");
