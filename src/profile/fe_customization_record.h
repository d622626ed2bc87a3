#pragma once
// FECustomizationRecord: a car's customisation as the profile stores it: the part in each car-part
// slot, the installed performance package, three tuning sets and which one is active. A plain
// copyable record of 408 bytes, kept in profiles and saves.
#include "vehicle/tunings.h"
#include "vehicle/upgrades.h"

#include <cstdint>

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
    // Becomes the customisation of a preset car.
    // TODO: the profile work completes this with the preset's parts (the car type from its car type
    // name and each slot's part looked up in the car-part database); until then the record is the
    // default one marked with the preset's name.
    void BecomePreset(const PresetCar *preset);
    // Keeps the ride's part in each slot as its index in the car-part database (-1: none).
    // TODO: the profile work completes this (stock parts and the paint and vinyl records as the
    // profile stores them); until then every slot holds the database index of the ride's part.
    void WriteRideIntoRecord(const RideInfo *ride);
    // Installs the record's chosen parts into the ride, each enabled; a stock slot (-1) or an index
    // the part database does not hold keeps the ride's part.
    // TODO: the profile work completes this (the paint and vinyl records as the profile stores
    // them); until then only the parts are installed.
    void WriteRecordIntoRide(RideInfo *ride) const;
    // Installs the record's performance package in the vehicle's attributes; false when the
    // package cannot be installed (the attributes are then unchanged).
    bool WriteRecordIntoPhysics(Attrib::Gen::pvehicle &vehicle) const;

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
