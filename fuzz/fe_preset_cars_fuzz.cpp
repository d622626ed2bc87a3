// Preset-car chunks as the resource loader hands them on, beside the car database they name: the
// file's chunks are checked once with bVerifyChunks, then each goes to LoaderCarInfo or
// LoaderFEPresetCars. Every listed preset is found by its name and fills a ride. Everything is
// unloaded again and no preset may stay listed.
#include "base/bprintf.h"
#include "base/chunk.h"
#include "cars/car_chunk_loaders.h"
#include "cars/car_info.h"
#include "cars/fe_preset_cars.h"
#include "cars/ride_info.h"
#include "fuzz_check.h"
#include "game_buffer.h"
#include "ui/fe_hash.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "fe_preset_cars", what);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    EnableReleasePrintf = getenv("CITYDRIVE_FUZZ_VERBOSE") != nullptr;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    fuzz::GameBuffer file(data, size);
    std::vector<bChunk *> chunks;
    if (!fuzz::VerifiedChunks(file, chunks))
        return 0;
    for (bChunk *chunk : chunks)
        if (LoaderCarInfo(chunk) == 0)
            LoaderFEPresetCars(chunk);
    const int count = GetNumPresetCars();
    for (int i = 0; i < count && i < 64; ++i)
    {
        PresetCar *preset = GetPresetCarAt(i);
        Check(preset != nullptr, "a listed preset is missing");
        char name[sizeof(preset->PresetName) + 1] = {};
        memcpy(name, preset->PresetName, sizeof(preset->PresetName));
        // Presets are keyed by the front end's hash, which adds bytes of 0x80 and above unsigned.
        Check(FindFEPresetCar(FEHashUpper(name)) != nullptr, "a listed preset is not found by its name");
        RideInfo ride;
        ride.Init(CARTYPE_RACER00, CarRenderUsage_Player, 0, 0);
        ride.FillWithPreset(FEHashUpper(name));
    }
    for (size_t i = chunks.size(); i-- > 0;)
        if (UnloaderCarInfo(chunks[i]) == 0)
            UnloaderFEPresetCars(chunks[i]);
    Check(GetNumPresetCars() == 0, "an unloaded preset is still listed");
    Check(CarTypeInfoArray == nullptr && CarPartDB.GetFirstPack() == nullptr, "an unloaded chunk is still in use");
    return 0;
}
