// Car-database chunk files as the resource loader hands them on: the file's chunks are checked
// once with bVerifyChunks, then every top-level chunk goes to LoaderCarInfo (car types, slot
// types, slot animation tables, part packs). What loaded is used as the game uses it: every part's
// name, attributes and models, part searches per slot, and rides built from stock and random parts
// with their texture lists. Everything is unloaded again and nothing may stay pointed at.
#include "base/bmath.h"
#include "base/bprintf.h"
#include "base/chunk.h"
#include "cars/car_chunk_loaders.h"
#include "cars/car_info.h"
#include "cars/ride_info.h"
#include "cars/used_car_textures.h"
#include "fuzz_check.h"
#include "game_buffer.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "car_info", what);
}

unsigned int UseParts()
{
    unsigned int sum = 0;
    for (CarPartPack *pack = CarPartDB.GetFirstPack(); pack != nullptr; pack = pack->Next)
    {
        for (uint32_t i = 0; i < pack->NumParts; ++i)
        {
            const CarPart &part = pack->PartsTable[i];
            sum += part.GetName()[0];
            sum += part.GetCarTypeNameHash();
            for (const CarPartAttribute *a = part.GetAttribute(0, nullptr); a != nullptr; a = part.GetAttribute(0, a))
                sum += a->GetUParam();
            const char *text = part.GetAppliedAttributeString(0, "");
            sum += text[0];
            for (int lod = CARPART_LOD_A; lod < CARPART_LOD_NUM; ++lod)
                sum += part.GetModelNameHash(0, lod);
            Check(CarPartDB.GetCarPartByIndex(CarPartDB.GetPartIndex(&part)) == &part, "a part's index does not lead back");
        }
    }
    return sum;
}

void UseRides()
{
    const CarType types[] = {CARTYPE_RACER00, CARTYPE_COPHELI, CARTYPE_PICKUPA};
    for (CarType type : types)
    {
        for (int slot = 0; slot < CARSLOTID_NUM; slot += 7)
            CarPartDB.NewGetNumCarParts(type, slot, 0, -1);
        RideInfo ride;
        ride.Init(type, CarRenderUsage_AIRacer, 1, 1);
        ride.SetRandomParts();
        ride.SetCompositeNameHash(2);
        UsedCarTextureInfo info;
        GetUsedCarTextureInfo(&info, &ride, 1);
        Check(info.NumTexturesToLoadPerm <= kMaxUsedCarTextures, "the permanent list overran");
    }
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
    const unsigned int seed = bDefaultSeed;
    bDefaultSeed = 0x12345678u;
    for (bChunk *chunk : chunks)
        LoaderCarInfo(chunk);
    volatile unsigned int sum = UseParts();
    (void)sum;
    // Random parts walk the parts a step at a time: kept to small databases so that a run stays short.
    if (CarTypeInfoArray != nullptr && CarPartDB.NumParts <= 256)
        UseRides();
    // The resource loader unloads every chunk of a file it loaded, whatever its loader answered.
    for (size_t i = chunks.size(); i-- > 0;)
        UnloaderCarInfo(chunks[i]);
    bDefaultSeed = seed;
    Check(CarTypeInfoArray == nullptr && DefaultSlotTypeNameTable == nullptr, "an unloaded chunk is still in use");
    Check(CarPartDB.GetFirstPack() == nullptr && MasterCarPartPack == nullptr && CarPartStringTable == nullptr,
          "an unloaded pack is still in use");
    Check(CarPartDB.NumPacks == 0 && CarPartDB.NumParts == 0 && CarPartDB.NumBytes == 0, "the totals did not return");
    Check(CarPartDB.PaintPart_Gloss[0].Part == nullptr && CarPartDB.VinylPart_All[0].Part == nullptr,
          "an index points into an unloaded pack");
    return 0;
}
