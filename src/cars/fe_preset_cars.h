#pragma once
// The front end's preset cars: named rides with their parts, read in place from the preset chunk
// (0x30220) and listed in chunk order; found by the upper-case hash of their names. Main thread
// only.
#include "base/bptr32.h"

#include <cstddef>
#include <cstdint>

// One preset, as the preset chunk holds it (little-endian on disc).
struct PresetCar
{
    bPtr32<PresetCar> Next; // the list node; overwritten on load
    bPtr32<PresetCar> Prev;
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
static_assert(offsetof(PresetCar, CarTypeName) == 8 && offsetof(PresetCar, PresetName) == 40 &&
                  offsetof(PresetCar, FEKey) == 72 && offsetof(PresetCar, PartNameHashes) == 96,
              "PresetCar keeps the chunk's layout");

constexpr uint32_t kPresetCarEntryStock = 1; // a PartNameHashes entry that keeps the stock part

// The first preset whose name's upper-case hash is nameHash, or null.
PresetCar *FindFEPresetCar(unsigned int nameHash);
int GetNumPresetCars();
// The n-th preset in chunk order; null past the end.
PresetCar *GetPresetCarAt(int n);
