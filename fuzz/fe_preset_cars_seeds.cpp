// Seeds: presets alone, and presets beside the car types and a part pack whose parts they name.
#include "seeds.h"
#include "support/car_writer.h"

namespace fe_preset_cars_seeds
{
using namespace testsupport;

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    PresetCar custom = StockPreset("RACER00", "Custom");
    // Only the second seed has a pack with a part of this name; the string hashed here and the one
    // given to CarPartDesc must stay equal.
    custom.PartNameHashes[CARSLOTID_BODY] = bStringHash("RACER00_BODY");
    // Stays zero even in the seed whose pack holds RACER00_SPOILER.
    custom.PartNameHashes[CARSLOTID_SPOILER] = 0;
    const std::vector<PresetCar> presets = {StockPreset("RACER00", "Stock"), custom, StockPreset("PICKUPA", "Truck")};
    {
        ChunkWriter w;
        WritePresetChunk(w, presets);
        seeds.push_back(w.Bytes());
    }
    {
        ChunkWriter w;
        // The target walks its chunk list forwards to load and backwards to unload, so the presets
        // are written last, after the car data they name.
        WriteCarTypeChunk(w, DefaultCarTypes());
        WriteSlotTypeChunk(w);
        CarPartPackDesc pack;
        pack.parts.push_back(CarPartDesc("RACER00", "RACER00_BODY", CARPARTID_BODY));
        pack.parts.push_back(CarPartDesc("RACER00", "RACER00_SPOILER", CARPARTID_SPOILER));
        WriteCarPartPack(w, pack);
        WritePresetChunk(w, presets);
        seeds.push_back(w.Bytes());
    }
}

fuzz::SeedRegistration reg("fe_preset_cars", &WriteSeeds);
} // namespace fe_preset_cars_seeds
