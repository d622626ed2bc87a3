// Seeds: the car types alone, slot types with overrides, and a whole file of car types, slot types
// and two part packs with attributes, string values and plain and templated models.
#include "seeds.h"
#include "support/car_writer.h"

namespace car_info_seeds
{
using namespace testsupport;

// Body and hood names carry the type, so they differ between the two packs built below, while
// GLOSS_RED and STRIPES are the same in both.
CarPartPackDesc Pack(const char *type)
{
    CarPartPackDesc pack;
    CarPartDesc body(type, std::string(type) + "_BODY", CARPARTID_BODY);
    body.selector = 1;
    body.attributes = {PartAttr("SIZE", 3), PartStringAttr("TEXTURE", "FLAMES"), {kCarPartAttribKitNumber, 2, {}}};
    body.hasModel = true;
    body.model.templated = true;
    body.model.middle = "_KIT02";
    body.model.names = {"_BODY", "_BODY", "", "_BODY", ""};
    pack.parts.push_back(body);
    CarPartDesc paint(type, "GLOSS_RED", CARPARTID_PAINT);
    paint.attributes = {{kCarPartAttribBrandName, bStringHash("GLOSS"), {}}, {kCarPartAttribTextureName, 7, {}}};
    pack.parts.push_back(paint);
    CarPartDesc hood(type, std::string(type) + "_HOOD", CARPARTID_HOOD);
    hood.level = 2;
    hood.hasModel = true;
    // Hashes are given outright here, with kNoModel in the third place: the target asks for each
    // detail level in turn, so it meets a gap between levels that have a model.
    hood.model.hashes = {1, 2, CarPartModelTable::kNoModel, 4, 5};
    pack.parts.push_back(hood);
    CarPartDesc vinyl(type, "STRIPES", CARPARTID_VINYL);
    vinyl.group = 17;
    vinyl.attributes = {PartStringAttr("TEXTURE", "STRIPES")};
    pack.parts.push_back(vinyl);
    return pack;
}

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    {
        ChunkWriter w;
        WriteCarTypeChunk(w, DefaultCarTypes());
        seeds.push_back(w.Bytes());
    }
    {
        // This file has no car types, so CarTypeInfoArray stays null in the target and no rides
        // are built.
        ChunkWriter w;
        WriteSlotTypeChunk(w, {{bStringHash("RACER00"), CARSLOTID_SPOILER, {bStringHash("RACER01"), 0}}},
                           bStringHash("RACER01"));
        seeds.push_back(w.Bytes());
    }
    {
        ChunkWriter w;
        // The target loads the chunks in this order and unloads them in reverse. The two packs
        // hold four parts each, 8 in all, well under its limit of 256, so rides are built as well.
        WriteCarTypeChunk(w, DefaultCarTypes());
        WriteSlotTypeChunk(w);
        WriteCarPartPack(w, Pack("RACER00"));
        WriteCarPartPack(w, Pack("PICKUPA"));
        seeds.push_back(w.Bytes());
    }
}

fuzz::SeedRegistration reg("car_info", &WriteSeeds);
} // namespace car_info_seeds
