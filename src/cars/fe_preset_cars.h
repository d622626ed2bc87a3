#pragma once
// The front end's preset cars: named rides with their parts, found by the upper-case name hash.
// TODO: the car-database work completes this with the preset chunk (0x30220), its loader and
// PresetCarList in chunk order; until then the presets are the ones added with AddFEPresetCar
// (at most kMaxFEPresetCars), which only tests do.
#include <cstddef>
#include <cstdint>

// One preset, as the preset chunk holds it.
struct PresetCar
{
    uint32_t ListNode[2]; // overwritten on load
    char CarTypeName[32];
    char PresetName[32]; // found by the upper-case hash of it
    uint64_t FEKey;
    uint64_t VehicleKey;
    uint32_t FilterBits;
    int32_t PhysicsLevel;
    uint32_t PartNameHashes[139]; // per slot: 0 no part, 1 the stock part, else the part name hash
    uint32_t Reserved;
};
static_assert(sizeof(PresetCar) == 656, "PresetCar keeps the chunk's record size");
static_assert(offsetof(PresetCar, PresetName) == 40 && offsetof(PresetCar, PartNameHashes) == 96,
              "PresetCar keeps the chunk's layout");

constexpr unsigned int kMaxFEPresetCars = 64;

// The first preset whose name's upper-case hash is nameHash, or null.
PresetCar *FindFEPresetCar(unsigned int nameHash);
// False when the list is full. The preset must outlive its entry.
bool AddFEPresetCar(PresetCar *preset);
void RemoveFEPresetCar(PresetCar *preset);
