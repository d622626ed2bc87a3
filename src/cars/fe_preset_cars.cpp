#include "cars/fe_preset_cars.h"

#include "base/string_hash.h"

namespace
{
PresetCar *gPresets[kMaxFEPresetCars];
unsigned int gNumPresets = 0;

unsigned int PresetHash(const PresetCar &preset)
{
    char name[sizeof(preset.PresetName) + 1] = {};
    for (size_t i = 0; i < sizeof(preset.PresetName); ++i)
        name[i] = preset.PresetName[i];
    return bStringHashUpper(name);
}
} // namespace

PresetCar *FindFEPresetCar(unsigned int nameHash)
{
    for (unsigned int i = 0; i < gNumPresets; ++i)
        if (PresetHash(*gPresets[i]) == nameHash)
            return gPresets[i];
    return nullptr;
}

bool AddFEPresetCar(PresetCar *preset)
{
    if (preset == nullptr || gNumPresets >= kMaxFEPresetCars)
        return false;
    gPresets[gNumPresets++] = preset;
    return true;
}

void RemoveFEPresetCar(PresetCar *preset)
{
    unsigned int kept = 0;
    for (unsigned int i = 0; i < gNumPresets; ++i)
        if (gPresets[i] != preset)
            gPresets[kept++] = gPresets[i];
    gNumPresets = kept;
}
