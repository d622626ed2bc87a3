/*
 * Builds small car-data files in memory, loads them and checks what the global car tables and part
 * database answer. Helpers describe parts and packs, File turns them into bytes, and a
 * CarDataChunks object keeps those bytes loaded for its own scope. The state under test is global
 * (CarPartDB, CarTypeInfoArray, MasterCarPartPack and the slot-type table), so a test relies on
 * earlier ones having unloaded their data. Later tests damage one chunk at a time and expect a
 * report and an untouched database, and the last two cover memory costs and skinned types.
 */
#include "cars/car_info.h"

#include "base/string_hash.h"
#include "cars/car_loader_entry.h"
#include "support/car_writer.h"
#include "support/report_log.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using testsupport::CarDataChunks;
using testsupport::CarPartDesc;
using testsupport::CarPartPackDesc;
using testsupport::ChunkWriter;
using testsupport::PartAttr;
using testsupport::PartStringAttr;

namespace
{
// The brand is stored as a string hash in an attribute, and together with the level it decides
// which paint index entry the part is counted in. The name plays no part in that.
CarPartDesc Paint(const char *name, const char *brand, int level)
{
    CarPartDesc p("RACER00", name, CARPARTID_PAINT);
    p.level = level;
    p.attributes.push_back({kCarPartAttribBrandName, bStringHash(brand), {}});
    return p;
}

// A vinyl is sorted by its group number instead of a brand, so it carries no attribute. The
// default level 0 puts it in band 0.
CarPartDesc Vinyl(const char *name, int group, int level = 0)
{
    CarPartDesc p("RACER00", name, CARPARTID_VINYL);
    p.group = group;
    p.level = level;
    return p;
}

// Parts of RACER00 and RACER01 in an order that the writer sorts by type.
CarPartPackDesc MainPack()
{
    CarPartPackDesc pack;
    pack.carTypes = {"RACER00", "RACER01"};
    CarPartDesc spoiler("RACER01", "RACER01_SPOILER", CARPARTID_SPOILER);
    pack.parts.push_back(spoiler);
    CarPartDesc body("RACER00", "RACER00_BODY", CARPARTID_BODY);
    // SIZE appears twice with different values so that a keyed walk has something to continue to,
    // and SHAPE stands between them so that the walk must skip an entry.
    body.attributes = {PartAttr("SIZE", 3), PartAttr("SHAPE", 7), PartAttr("SIZE", 4), PartStringAttr("TEXTURE", "T1")};
    body.selector = 1;
    body.hasModel = true;
    body.model.templated = true;
    body.model.middle = "_KIT00";
    // One name per level of detail, A to E. The empty third name means that there is no model at
    // C, although the template could still form a name from its other pieces.
    body.model.names = {"_BODY", "_BODY", "", "_BODY", "_BODY"};
    pack.parts.push_back(body);
    CarPartDesc hood("RACER00", "RACER00_HOOD", CARPARTID_HOOD);
    hood.hasModel = true;
    // The second entry holds the no-model marker, which a look-up must turn into 0 and not hand
    // back as a hash.
    hood.model.hashes = {0x11111111u, CarPartModelTable::kNoModel, 0x33333333u, 0x44444444u, 0x55555555u};
    hood.level = 1;
    pack.parts.push_back(hood);
    CarPartDesc hood2("RACER00", "RACER00_HOOD2", CARPARTID_HOOD);
    hood2.level = 2;
    pack.parts.push_back(hood2);
    CarPartDesc branded("RACER00", "RACER00_RIM", CARPARTID_SPINNER);
    branded.selector = 2;
    // The brand hash is the starting point of this part's model names, because selector 2 is set.
    // It is not there to put the rim into a paint index.
    branded.attributes = {{kCarPartAttribBrandName, bStringHash("RIMCO"), {}}};
    branded.hasModel = true;
    branded.model.templated = true;
    branded.model.names = {"_SPIN", "", "", "", ""};
    pack.parts.push_back(branded);
    pack.parts.push_back(Paint("GLOSS_RED", "GLOSS", 0));
    pack.parts.push_back(Paint("METAL_BLUE", "METAL", 2));
    pack.parts.push_back(Paint("PEARL_WHITE", "PEARL", 5));
    // A brand that is none of the indexed finishes. The part is still found by a slot search,
    // which counts 4 paints, but the gloss entry of band 0 must stay at 1.
    pack.parts.push_back(Paint("PLAIN_GREY", "NONE", 0));
    pack.parts.push_back(Vinyl("VINYL_BODY", 17));
    pack.parts.push_back(Vinyl("VINYL_UNIQUE", 15));
    pack.parts.push_back(Vinyl("VINYL_HOOD", 1, 3));
    return pack;
}

// Small on purpose: one more gloss paint of level 0 raises an entry that MainPack also fills, so
// unloading this pack has to lower a shared count and not just clear an entry.
CarPartPackDesc SecondPack()
{
    CarPartPackDesc pack;
    pack.carTypes = {"RACER00", "RACER01"};
    pack.parts.push_back(Paint("GLOSS_BLACK", "GLOSS", 0));
    pack.parts.push_back(Vinyl("VINYL_SIDE", 2));
    return pack;
}

// Packs are written in the order given, and the last one loaded becomes MasterCarPartPack. An
// empty list gives a file with car types and slot types only.
std::vector<uint8_t> File(const std::vector<CarPartPackDesc> &packs, const std::vector<SlotTypeOverride> &overrides = {})
{
    ChunkWriter w;
    testsupport::WriteCarTypeChunk(w, testsupport::DefaultCarTypes());
    testsupport::WriteSlotTypeChunk(w, overrides);
    for (const CarPartPackDesc &pack : packs)
        testsupport::WriteCarPartPack(w, pack);
    return w.Bytes();
}

// Without a name the hash passed is 0, which matches any name, and level -1 matches any level.
// Level 0 is a real level and does filter.
CarPart *First(CarType type, int slot, const char *name = nullptr, int level = -1)
{
    return CarPartDB.NewGetFirstCarPart(type, slot, name != nullptr ? bStringHash(name) : 0, level);
}

// The range is half open: a pointer just past the last part is outside. A null pack contains
// nothing.
bool InPack(const CarPart *part, const CarPartPack *pack)
{
    return pack != nullptr && part >= pack->PartsTable.Get() && part < pack->PartsTable.Get() + pack->NumParts;
}

// Every index entry of the database.
std::vector<const CarPartIndex *> Indexes()
{
    const CarPartIndex *all[] = {CarPartDB.PaintPart_Gloss, CarPartDB.PaintPart_Metallic, CarPartDB.PaintPart_Pearl,
                                 CarPartDB.PaintPart_Vinyl, CarPartDB.PaintPart_Rims,     CarPartDB.PaintPart_Caliper,
                                 CarPartDB.VinylPart_All,   CarPartDB.VinylPart_Body,     CarPartDB.VinylPart_Hood,
                                 CarPartDB.VinylPart_Side,  CarPartDB.VinylPart_Manufacturer};
    std::vector<const CarPartIndex *> out;
    for (const CarPartIndex *index : all)
        for (int band = 0; band < 3; ++band)
            out.push_back(&index[band]);
    return out;
}

// Also called while a refused file is still held, so it checks both that nothing was taken in and
// that nothing was left behind. The checks are non-fatal, and one run lists every field that is
// still set.
void ExpectNothingLoaded()
{
    EXPECT_EQ(CarTypeInfoArray, nullptr);
    EXPECT_EQ(MasterCarPartPack, nullptr);
    EXPECT_EQ(CarPartDB.GetFirstPack(), nullptr);
    EXPECT_EQ(CarPartDB.NumPacks, 0);
    EXPECT_EQ(CarPartDB.NumParts, 0);
    EXPECT_EQ(CarPartDB.NumBytes, 0);
    EXPECT_EQ(DefaultSlotTypeNameTable, nullptr);
    for (const CarPartIndex *entry : Indexes())
        EXPECT_EQ(entry->Part, nullptr);
}
} // namespace

TEST(CarDatabase, NothingLoadedAnswersNoneAndNull)
{
    ExpectNothingLoaded();
    // The two look-ups report a miss differently: a car type search gives NUM_CARTYPES, while the
    // index into the pack's type names gives 255.
    EXPECT_EQ(CarPartDB.GetCarType(bStringHash("RACER00")), NUM_CARTYPES);
    EXPECT_EQ(MapCarTypeNameHashToIndex(bStringHash("RACER00")), 255);
    EXPECT_EQ(First(CARTYPE_RACER00, CARSLOTID_BODY), nullptr);
    EXPECT_EQ(CarPartDB.NewGetNumCarParts(CARTYPE_RACER00, CARSLOTID_BASE_PAINT, 0, -1), 0);
    EXPECT_EQ(CarPartDB.GetCarPartByIndex(0), nullptr);
    EXPECT_EQ(GetCarTypeInfoFromHash(bStringHashUpper("RACER00")), nullptr);
    EXPECT_STREQ(GetCarTypeName(CARTYPE_RACER00), "");
    EXPECT_FALSE(CarInfo_IsSkinned(CARTYPE_RACER00));
}

TEST(CarDatabase, CarTypesAreFoundByModelAndNameHash)
{
    CarDataChunks loaded(File({}));
    ASSERT_TRUE(loaded.IsVerified());
    ASSERT_NE(CarTypeInfoArray, nullptr);
    // The records must start on a 16-byte boundary wherever the chunk's data happens to lie in the
    // file.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(CarTypeInfoArray) % 16, 0u);
    EXPECT_EQ(CarPartDB.GetCarType(bStringHash("COPHELI")), CARTYPE_COPHELI);
    EXPECT_EQ(CarPartDB.GetCarType(bStringHash("PICKUPA")), CARTYPE_PICKUPA);
    EXPECT_EQ(CarPartDB.GetCarType(bStringHash("NOSUCHCAR")), NUM_CARTYPES);
    // This look-up takes the hash of the upper-case name, so "semi" finds the SEMI record.
    // GetCarType above is given the plain hash of a name already in capitals.
    EXPECT_EQ(GetCarTypeInfoFromHash(bStringHashUpper("semi")), GetCarTypeInfo(CARTYPE_SEMI));
    EXPECT_EQ(GetCarTypeInfoFromHash(0x12345678u), nullptr);
    EXPECT_STREQ(GetCarTypeName(CARTYPE_TRAFTAXI), "TRAFTAXI");
    EXPECT_EQ(GetCarTypeInfo(NUM_CARTYPES), nullptr);
    EXPECT_EQ(GetCarTypeInfo(CARTYPE_NONE), nullptr);
}

TEST(CarDatabase, PartSearchFollowsSlotTypesLevelsAndNames)
{
    // RACER00's spoilers come from RACER01 as its second type.
    const SlotTypeOverride spoilers = {bStringHash("RACER00"), CARSLOTID_SPOILER, {bStringHash("RACER00"), bStringHash("RACER01")}};
    CarDataChunks loaded(File({MainPack()}, {spoilers}));
    ASSERT_EQ(NumSlotTypeOverrides, 1);
    // The index is the position in the pack's own list of car types, {"RACER00", "RACER01"}, hence
    // 1. It is not a CarType value.
    EXPECT_EQ(MapCarTypeNameHashToIndex(bStringHash("RACER01")), 1);
    EXPECT_EQ(MapCarTypeNameHashToIndex(bStringHash("RACER99")), 255);

    CarPart *spoiler = First(CARTYPE_RACER00, CARSLOTID_SPOILER);
    ASSERT_NE(spoiler, nullptr);
    EXPECT_STREQ(spoiler->GetName(), "RACER01_SPOILER");
    // The walk tries RACER00, which has no spoiler, then RACER01, which has one. Continuing from
    // that one must end the search and not start over with the first type.
    EXPECT_EQ(CarPartDB.NewGetNextCarPart(spoiler, CARTYPE_RACER00, CARSLOTID_SPOILER, 0, -1), nullptr);
    EXPECT_EQ(First(CARTYPE_RACER01, CARSLOTID_SPOILER), spoiler);        // its own type
    EXPECT_EQ(First(CARTYPE_RACER02, CARSLOTID_SPOILER), nullptr);        // a type without parts

    EXPECT_EQ(CarPartDB.NewGetNumCarParts(CARTYPE_RACER00, CARSLOTID_HOOD, 0, -1), 2);
    EXPECT_STREQ(First(CARTYPE_RACER00, CARSLOTID_HOOD, nullptr, 2)->GetName(), "RACER00_HOOD2");
    // The two hoods have levels 1 and 2, so asking for level 0 finds none. If 0 were taken as "any
    // level", the first hood would come back.
    EXPECT_EQ(First(CARTYPE_RACER00, CARSLOTID_HOOD, nullptr, 0), nullptr);
    EXPECT_STREQ(First(CARTYPE_RACER00, CARSLOTID_HOOD, "RACER00_HOOD")->GetName(), "RACER00_HOOD");
    EXPECT_EQ(First(CARTYPE_RACER00, CARSLOTID_HOOD, "RACER00_BODY"), nullptr); // not a hood
    // Paints of every brand; the part kind comes from the slot.
    EXPECT_EQ(CarPartDB.NewGetNumCarParts(CARTYPE_RACER00, CARSLOTID_BASE_PAINT, 0, -1), 4);
    EXPECT_EQ(CarPartDB.NewGetNumCarParts(CARTYPE_RACER00, CARSLOTID_VINYL_LAYER0, 0, -1), 3);
    // A part of another type does not continue a walk.
    EXPECT_EQ(CarPartDB.NewGetNextCarPart(spoiler, CARTYPE_RACER02, CARSLOTID_SPOILER, 0, -1), nullptr);

    CarPart *hood = First(CARTYPE_RACER00, CARSLOTID_HOOD);
    EXPECT_EQ(hood->GetUpgradeLevel(), 1);
    EXPECT_EQ(hood->GetPartNameHash(), bStringHash("RACER00_HOOD"));
    EXPECT_EQ(hood->GetCarTypeNameHash(), bStringHash("RACER00"));
}

TEST(CarDatabase, ASlotWhoseTwoTypesAreOneListsEachPartOnce)
{
    ChunkWriter w;
    testsupport::WriteCarTypeChunk(w, testsupport::DefaultCarTypes());
    // With both slot types resolving to the car's own type, a search that simply visits each in
    // turn would count 4 hoods and 8 paints. The expected 2 and 4 show that the repeated type is
    // visited once.
    testsupport::WriteSlotTypeChunk(w, {}, 0xFFFFFFFFu); // both types: the car's own
    testsupport::WriteCarPartPack(w, MainPack());
    CarDataChunks loaded(w.Bytes());
    EXPECT_EQ(CarPartDB.NewGetNumCarParts(CARTYPE_RACER00, CARSLOTID_HOOD, 0, -1), 2);
    EXPECT_EQ(CarPartDB.NewGetNumCarParts(CARTYPE_RACER00, CARSLOTID_BASE_PAINT, 0, -1), 4);
}

TEST(CarDatabase, SlotTypesTakeTheOwnTypeOverridesAndRefuseAShortChunk)
{
    // An entry is 16 bytes: car hash, slot and two type hashes of 4 bytes each. The same entry is
    // given twice to show that duplicates are counted and not merged.
    const SlotTypeOverride over = {bStringHash("RACER01"), CARSLOTID_HOOD, {0x1234u, 0}};
    CarDataChunks loaded(File({}, {over, over}));
    EXPECT_EQ(NumSlotTypeOverrides, 2); // (size - 1,112) / 16
    const uint32_t *own = GetTypesFromSlot(CARSLOTID_HOOD, CARTYPE_RACER00);
    EXPECT_EQ(own[0], bStringHash("RACER00"));
    // A second type of 0 means that there is none. Without an override the slot falls back to the
    // car's own name hash alone.
    EXPECT_EQ(own[1], 0u);
    const uint32_t *overridden = GetTypesFromSlot(CARSLOTID_HOOD, CARTYPE_RACER01);
    EXPECT_EQ(overridden[0], 0x1234u);
    // The override is bound to one car and one slot: the body slot of the same RACER01 keeps its
    // own type.
    EXPECT_EQ(GetTypesFromSlot(CARSLOTID_BODY, CARTYPE_RACER01)[0], bStringHash("RACER01"));

    ChunkWriter shortChunk;
    // 1,108 bytes is 4 short of the 1,112 that the fixed part of the chunk takes before any
    // override.
    shortChunk.Data(BCHUNK_CAR_SLOT_TYPES, std::vector<uint8_t>(1108, 0xFF));
    testsupport::ReportLog log;
    const uint32_t *before = DefaultSlotTypeNameTable;
    {
        CarDataChunks refused(shortChunk.Bytes());
        // A good table is already loaded, and the refused chunk must neither replace it here nor
        // clear it when its file goes out of scope, which the last check of the test covers.
        EXPECT_EQ(DefaultSlotTypeNameTable, before);
    }
    EXPECT_NE(log.Text().find("0x00034607"), std::string::npos) << log.Text();
    EXPECT_EQ(DefaultSlotTypeNameTable, before);
}

TEST(CarDatabase, AttributesByKeyWithContinuation)
{
    CarDataChunks loaded(File({MainPack()}));
    const CarPart *body = First(CARTYPE_RACER00, CARSLOTID_BODY);
    ASSERT_NE(body, nullptr);
    const CarPartAttribute *first = body->GetAttribute(0, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->NameHash, bStringHash("SIZE")); // key 0: the first attribute at all
    EXPECT_EQ(body->GetAttribute(0, first)->NameHash, bStringHash("SHAPE"));
    // Passing the previous match resumes just after it: from SIZE = 3 the walk passes SHAPE and
    // stops at SIZE = 4. A further call finds no third SIZE and gives null.
    const CarPartAttribute *size2 = body->GetNextAppliedAttribute(bStringHash("SIZE"), first);
    ASSERT_NE(size2, nullptr);
    EXPECT_EQ(size2->GetUParam(), 4u);
    EXPECT_EQ(body->GetNextAppliedAttribute(bStringHash("SIZE"), size2), nullptr);
    EXPECT_EQ(body->GetAppliedAttributeIParam(bStringHash("SHAPE"), -1), 7);
    EXPECT_EQ(body->GetAppliedAttributeIParam(bStringHash("NOPE"), -1), -1);
    EXPECT_STREQ(body->GetAppliedAttributeString(bStringHash("TEXTURE"), nullptr), "T1");
    EXPECT_STREQ(body->GetAppliedAttributeString(bStringHash("NOPE"), "dflt"), "dflt");
    EXPECT_TRUE(body->HasAppliedAttribute(bStringHash("SHAPE")));
    // An attribute of another part's table does not continue this part's walk.
    const CarPart *rim = First(CARTYPE_RACER00, CARSLOTID_SPINNER);
    const CarPartAttribute *other = rim->GetFirstAppliedAttribute(0);
    ASSERT_NE(other, nullptr);
    // The previous attribute must be one that this part's table names. With a foreign one there is
    // no position to resume from, so the answer is null and not the first attribute again.
    EXPECT_EQ(body->GetAttribute(0, other), nullptr);
    // A part without a table has no attributes.
    EXPECT_EQ(First(CARTYPE_RACER00, CARSLOTID_HOOD)->GetAttribute(0, nullptr), nullptr);
}

TEST(CarDatabase, ModelNamesPlainAndTemplated)
{
    CarDataChunks loaded(File({MainPack()}));
    const CarPart *body = First(CARTYPE_RACER00, CARSLOTID_BODY);
    // The name is put together from the type name, the middle, the name for that level of detail
    // and its letter: "RACER00" + "_KIT00" + "_BODY" + "_B". The hash must equal that of the whole
    // string.
    EXPECT_EQ(body->GetModelNameHash(0, CARPART_LOD_B), bStringHash("RACER00_KIT00_BODY_B"));
    EXPECT_EQ(body->GetModelNameHash(0, CARPART_LOD_A), bStringHash("RACER00_KIT00_BODY_A"));
    EXPECT_EQ(body->GetModelNameHash(0, CARPART_LOD_C), 0u); // no model, templated or not
    const CarPart *rim = First(CARTYPE_RACER00, CARSLOTID_SPINNER);
    // Selector 2 starts from the brand-name attribute's hash: "RIMCO" + "_SPIN" + "_A".
    EXPECT_EQ(rim->GetModelNameHash(0, CARPART_LOD_A), bStringHash("RIMCO_SPIN_A"));
    const CarPart *hood = First(CARTYPE_RACER00, CARSLOTID_HOOD);
    EXPECT_EQ(hood->GetModelNameHash(0, CARPART_LOD_A), 0x11111111u);
    EXPECT_EQ(hood->GetModelNameHash(0, CARPART_LOD_B), 0u);
    EXPECT_EQ(hood->GetModelNameHash(0, CARPART_LOD_E), 0x55555555u);
    // Model number 0 is the only valid one, so 1 must give 0 and not read on into the next table.
    EXPECT_EQ(hood->GetModelNameHash(1, CARPART_LOD_A), 0u); // past the one model of a table
    // RACER00_HOOD2 has no model table at all, which also gives 0.
    EXPECT_EQ(First(CARTYPE_RACER00, CARSLOTID_HOOD, nullptr, 2)->GetModelNameHash(0, CARPART_LOD_A), 0u);
}

TEST(CarDatabase, PaintsAndVinylsAreIndexedByBrandGroupAndBand)
{
    CarDataChunks loaded(File({MainPack()}));
    const CarPart *gloss = First(CARTYPE_RACER00, CARSLOTID_BASE_PAINT, "GLOSS_RED");
    const CarPart *metal = First(CARTYPE_RACER00, CARSLOTID_BASE_PAINT, "METAL_BLUE");
    const CarPart *pearl = First(CARTYPE_RACER00, CARSLOTID_BASE_PAINT, "PEARL_WHITE");
    EXPECT_EQ(CarPartDB.PaintPart_Gloss[0].Part, gloss);
    // GLOSS_RED alone. PLAIN_GREY has the same level but another brand, and counting by level only
    // would give 2.
    EXPECT_EQ(CarPartDB.PaintPart_Gloss[0].NumParts, 1);
    EXPECT_EQ(CarPartDB.PaintPart_Metallic[1].Part, metal); // level 2: band 1
    EXPECT_EQ(CarPartDB.PaintPart_Metallic[0].Part, nullptr);
    EXPECT_EQ(CarPartDB.PaintPart_Pearl[2].Part, pearl); // level 5: band 2
    EXPECT_EQ(CarPartDB.PaintPart_Vinyl[0].NumParts + CarPartDB.PaintPart_Rims[0].NumParts, 0);

    const CarPart *body = First(CARTYPE_RACER00, CARSLOTID_VINYL_LAYER0, "VINYL_BODY");
    const CarPart *unique = First(CARTYPE_RACER00, CARSLOTID_VINYL_LAYER0, "VINYL_UNIQUE");
    EXPECT_EQ(CarPartDB.VinylPart_All[0].Part, body);
    // The third vinyl, VINYL_HOOD, has level 3 and is counted in band 2, so it is absent here and
    // appears in the hood entry checked below.
    EXPECT_EQ(CarPartDB.VinylPart_All[0].NumParts, 2); // group 17 and group 15
    EXPECT_EQ(CarPartDB.VinylPart_Body[0].Part, body);
    EXPECT_EQ(CarPartDB.VinylPart_Body[0].NumParts, 1);
    EXPECT_EQ(CarPartDB.VinylPart_Hood[2].NumParts, 1);
    for (const CarPartIndex *entry : {CarPartDB.VinylPart_Side, CarPartDB.VinylPart_Manufacturer})
        for (int band = 0; band < 3; ++band)
            EXPECT_EQ(entry[band].Part, nullptr);
    // Group 15 gets a type of its own, VINYL_UNIQUE, but none of the tables checked here is for
    // it. Such a vinyl is counted in the table of all vinyls and must not raise the body count.
    EXPECT_NE(unique, nullptr);
    EXPECT_EQ(ConvertVinylGroupNumberToVinylType(15), VINYL_UNIQUE);
    EXPECT_EQ(ConvertVinylGroupNumberToVinylType(18), VINYL_MANUFACTURER);
    EXPECT_EQ(ConvertVinylGroupNumberToVinylType(13), VINYL_HOOD);
    EXPECT_EQ(ConvertVinylGroupNumberToVinylType(0), VINYL_SIDE);
}

TEST(CarDatabase, PartIndexesRoundTripOverEveryPack)
{
    CarDataChunks loaded(File({MainPack(), SecondPack()}));
    ASSERT_EQ(CarPartDB.NumPacks, 2);
    ASSERT_EQ(CarPartDB.NumParts, 14);
    // Part numbers run on from pack to pack in list order: MainPack takes 0 to 11 and SecondPack
    // 12 and 13. Unloading an earlier pack would therefore shift the numbers of later ones.
    int seen = 0;
    for (CarPartPack *pack = CarPartDB.GetFirstPack(); pack != nullptr; pack = pack->Next)
        for (uint32_t i = 0; i < pack->NumParts; ++i)
        {
            CarPart *p = &pack->PartsTable[i];
            EXPECT_EQ(CarPartDB.GetPartIndex(p), seen);
            EXPECT_EQ(CarPartDB.GetCarPartByIndex(CarPartDB.GetPartIndex(p)), p);
            ++seen;
        }
    EXPECT_EQ(seen, 14);
    // 14 is the first number past the end. -1 is what GetPartIndex gives for an unknown part, so
    // feeding that back in must give null.
    EXPECT_EQ(CarPartDB.GetCarPartByIndex(14), nullptr);
    EXPECT_EQ(CarPartDB.GetCarPartByIndex(-1), nullptr);
    CarPart outside = {};
    EXPECT_EQ(CarPartDB.GetPartIndex(&outside), -1);
    // The most recent pack serves the look-ups.
    EXPECT_EQ(MasterCarPartPack, CarPartDB.GetFirstPack()->Next.Get());
}

TEST(CarDatabase, UnloadingAPackLeavesNothingPointingIntoIt)
{
    ChunkWriter first;
    testsupport::WriteCarTypeChunk(first, testsupport::DefaultCarTypes());
    testsupport::WriteSlotTypeChunk(first);
    testsupport::WriteCarPartPack(first, MainPack());
    CarDataChunks main(first.Bytes());
    CarPartPack *mainPack = MasterCarPartPack;
    // Taken before the second pack is loaded, so that the byte count afterwards can be compared
    // with it exactly.
    const int bytes = CarPartDB.NumBytes;
    {
        ChunkWriter second;
        testsupport::WriteCarPartPack(second, SecondPack());
        // The inner scope decides the order: this pack is unloaded at the closing brace while the
        // first file, with its car types and slot types, stays loaded.
        CarDataChunks more(second.Bytes());
        EXPECT_NE(MasterCarPartPack, mainPack);
        // GLOSS_RED and GLOSS_BLACK share this entry across two packs. After the unload it has to
        // be back at 1.
        EXPECT_EQ(CarPartDB.PaintPart_Gloss[0].NumParts, 2);
    }
    EXPECT_EQ(CarPartDB.NumPacks, 1);
    EXPECT_EQ(CarPartDB.NumParts, 12);
    EXPECT_EQ(CarPartDB.NumBytes, bytes);
    EXPECT_EQ(MasterCarPartPack, mainPack);
    // The global table pointers must return to the remaining pack. Left as they were, they would
    // point into the data just released, and the name look-up at the end of the test would read
    // it.
    EXPECT_EQ(CarPartStringTable, mainPack->StringTable.Get());
    EXPECT_EQ(CarPartPartsTable, mainPack->PartsTable.Get());
    // An entry may be empty or point into the remaining pack. Anything else would be a pointer
    // into the pack that is gone.
    for (const CarPartIndex *entry : Indexes())
        EXPECT_TRUE(entry->Part == nullptr || InPack(entry->Part, mainPack));
    EXPECT_EQ(CarPartDB.PaintPart_Gloss[0].NumParts, 1);
    EXPECT_EQ(CarPartDB.VinylPart_Side[0].Part, nullptr);
    EXPECT_STREQ(First(CARTYPE_RACER00, CARSLOTID_BODY)->GetName(), "RACER00_BODY");
}

TEST(CarDatabase, EverythingUnloadsToNothing)
{
    {
        CarDataChunks loaded(File({MainPack(), SecondPack()}));
        EXPECT_NE(CarTypeInfoArray, nullptr);
    }
    ExpectNothingLoaded();
    EXPECT_EQ(CarPartStringTable, nullptr);
    EXPECT_EQ(CarPartTypeNameHashTable, nullptr);
    EXPECT_EQ(CarPartTypeNameHashTableSize, 0);
}

// A file whose one damaged chunk is refused with a report naming it, and loads nothing.
struct Damage
{
    // Becomes the suffix of the test's name, so it has to be unique in the list and made of
    // letters, digits or underscores, as GoogleTest requires.
    const char *name;
    // A piece of the expected report. It is searched for as a substring, so a change to the
    // wording of a report must be made here too.
    const char *reason;
    // A function and not the bytes themselves, so the file is built when its test runs and not
    // while the tests are being registered.
    std::function<std::vector<uint8_t>()> file;
};

class CarDatabaseRefusal : public ::testing::TestWithParam<Damage>
{
};

// Writes a valid pack and then lets the callback overwrite bytes in place. Sizes and nesting stay
// correct, so only the patched value is wrong. The file holds no car types or slot types, which is
// why the database can be expected to be entirely empty.
std::vector<uint8_t> PackWith(const std::function<void(ChunkWriter &, size_t headerAt)> &damage,
                              const CarPartPackDesc &pack = MainPack())
{
    ChunkWriter w;
    const size_t at = testsupport::WriteCarPartPack(w, pack);
    damage(w, at);
    return w.Bytes();
}

TEST_P(CarDatabaseRefusal, ChunkIsRefusedWithAReport)
{
    // Declared outside the inner scope so that it is still collecting when the refused file is
    // unloaded.
    testsupport::ReportLog log;
    {
        CarDataChunks loaded(GetParam().file());
        // The file as a whole still passes its check. The refusal concerns the chunk inside it, so
        // a failure here means that the test's bytes are malformed in some other way.
        ASSERT_TRUE(loaded.IsVerified());
        ExpectNothingLoaded();
    }
    EXPECT_NE(log.Text().find(GetParam().reason), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("not loaded"), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("at byte"), std::string::npos) << log.Text();
    ExpectNothingLoaded();
}

INSTANTIATE_TEST_SUITE_P(
    Damages, CarDatabaseRefusal,
    ::testing::Values(
        Damage{"ShortCarTypeChunk", "shorter than the 84 car types",
               []
               {
                   std::vector<CarTypeInfo> types = testsupport::DefaultCarTypes();
                   // One record less than the full set is enough to have the whole chunk refused;
                   // the remaining types are not loaded on their own.
                   types.pop_back();
                   ChunkWriter w;
                   testsupport::WriteCarTypeChunk(w, types);
                   return w.Bytes();
               }},
        Damage{"UnterminatedCarTypeName", "name is not terminated at byte 1456",
               []
               {
                   std::vector<CarTypeInfo> types = testsupport::DefaultCarTypes();
                   // Fills the array to its last byte, leaving no room for a terminating zero
                   // inside the field.
                   memset(types[7].BaseModelName, 'A', sizeof(types[7].BaseModelName));
                   ChunkWriter w;
                   testsupport::WriteCarTypeChunk(w, types);
                   return w.Bytes();
               }},
        Damage{"PartCountPastItsChunk", "part count runs past",
               [] { return PackWith([](ChunkWriter &w, size_t at) { w.Patch(at + testsupport::kPackNumPartsOffset, 13); }); }},
        Damage{"AttributeCountPastItsChunk", "attribute count runs past",
               []
               {
                   // The stored count is raised but the chunk's data is not, so the two disagree.
                   // The part count case works the same way with 13 for 12 parts, the smallest
                   // excess.
                   return PackWith([](ChunkWriter &w, size_t at)
                                   { w.Patch(at + testsupport::kPackNumAttributesOffset, 1000); });
               }},
        Damage{"ModelTableCountPastItsChunk", "model-table count runs past",
               []
               {
                   return PackWith([](ChunkWriter &w, size_t at)
                                   { w.Patch(at + testsupport::kPackNumModelTablesOffset, 4); });
               }},
        Damage{"AttributeIndexPastTheAttributes", "attribute index is past",
               []
               {
                   // Fewer attributes than the tables name.
                   return PackWith([](ChunkWriter &w, size_t at)
                                   { w.Patch(at + testsupport::kPackNumAttributesOffset, 2); });
               }},
        Damage{"AttributeNamedTwice", "names an attribute twice",
               []
               {
                   CarPartPackDesc pack;
                   CarPartDesc part("RACER00", "P", CARPARTID_BODY);
                   part.attributes = {PartAttr("A", 1), PartAttr("B", 2)};
                   pack.parts.push_back(part);
                   // The attribute tables follow the header and the 4 bytes of strings: the
                   // part's table (2, 0, 1) is made (2, 0, 0).
                   return PackWith([](ChunkWriter &w, size_t at) { w.Patch(at + 60 + (8 + 4) + 8 + 4, 0); }, pack);
               }},
        Damage{"FewerThanSevenNestedChunks", "fewer than 7 nested chunks",
               []
               {
                   ChunkWriter w;
                   w.Begin(BCHUNK_CAR_PART_PACK);
                   for (int i = 0; i < 6; ++i)
                       w.Data(0x34603 + i, std::vector<uint8_t>(64, 0));
                   w.End();
                   return w.Bytes();
               }},
        Damage{"ShortPackHeader", "pack header is short",
               []
               {
                   ChunkWriter w;
                   w.Begin(BCHUNK_CAR_PART_PACK);
                   for (int i = 0; i < 7; ++i)
                       w.Data(0x34603 + i, std::vector<uint8_t>(i == 0 ? 56 : 4, 0));
                   w.End();
                   return w.Bytes();
               }},
        Damage{"ModelNamePastTheStringTable", "model name is past the string table",
               []
               {
                   CarPartPackDesc pack;
                   CarPartDesc part("RACER00", "P", CARPARTID_BODY);
                   part.hasModel = true;
                   part.model.templated = true;
                   part.model.names = {"_X", "", "", "", ""};
                   pack.parts.push_back(part);
                   // The model table is the fifth nested chunk: after the 60-byte header, the
                   // strings ("P", "_X": 8 bytes) and two empty chunks, each behind its header.
                   return PackWith(
                       [](ChunkWriter &w, size_t at)
                       {
                           // The sum is 100: 60 for the header, 16 for the strings chunk, 8 for
                           // each of the two empty chunks and 8 for the model chunk's own header.
                           // The patch goes 4 bytes into the first table.
                           const size_t models = at + 60 + (8 + 8) + 8 + 8 + 8;
                           w.Patch(models + 4, 0x00400000u);
                       },
                       pack);
               }}),
    [](const ::testing::TestParamInfo<Damage> &info) { return std::string(info.param.name); });

TEST(CarDatabase, ResourceCostsComeFromTheMemoryClasses)
{
    std::vector<CarTypeInfo> types = testsupport::DefaultCarTypes();
    types[CARTYPE_TRAFTAXI].CarMemTypeHash = bStringHash("Traffic");
    types[CARTYPE_COPSUV].CarMemTypeHash = bStringHash("Cop");
    types[CARTYPE_SEMI].CarMemTypeHash = bStringHash("HugeTraffic");
    types[CARTYPE_TRAFAMB].CarMemTypeHash = bStringHash("Nothing");
    ChunkWriter w;
    testsupport::WriteCarTypeChunk(w, types);
    CarDataChunks loaded(w.Bytes());
    EXPECT_EQ(CarInfo_GetResourceCost(CARTYPE_RACER00, false, false), 630u * 1024u);
    // The second argument overrides the memory class: the racer and the traffic car both cost 670
    // KB with it, although they differ (630 and 65 KB) without it.
    EXPECT_EQ(CarInfo_GetResourceCost(CARTYPE_RACER00, true, false), 670u * 1024u);
    EXPECT_EQ(CarInfo_GetResourceCost(CARTYPE_TRAFTAXI, false, false), 65u * 1024u);
    EXPECT_EQ(CarInfo_GetResourceCost(CARTYPE_TRAFTAXI, true, false), 670u * 1024u); // any player's car
    EXPECT_EQ(CarInfo_GetResourceCost(CARTYPE_COPSUV, false, true), 460u * 1024u);
    EXPECT_EQ(CarInfo_GetResourceCost(CARTYPE_SEMI, false, false), 205u * 1024u);
    // A class name that is not known costs 0, and so does a type number out of range.
    EXPECT_EQ(CarInfo_GetResourceCost(CARTYPE_TRAFAMB, false, false), 0u);
    EXPECT_EQ(CarInfo_GetResourceCost(NUM_CARTYPES, false, false), 0u);

    // The loader is a global that outlives the test, so its pool size is put back at the end. The
    // checks in between are non-fatal, so a failed one does not skip the restore.
    const int saved = TheCarLoader.MemoryPoolSize;
    TheCarLoader.SetMemoryPoolSize(5000000);
    EXPECT_EQ(CarInfo_GetMaxCompositingBufferSize(), 0u);
    // With no compositing buffer there is nothing to set aside, and both values of the flag give
    // the whole pool.
    EXPECT_EQ(CarInfo_GetResourcePool(false), 5000000u);
    EXPECT_EQ(CarInfo_GetResourcePool(true), 5000000u);
    TheCarLoader.SetMemoryPoolSize(saved);
}

TEST(CarDatabase, SkinnedTypesComeFromTheCarAttributes)
{
    // RACER01 gets the attribute with its default value and RACER02 with 0. This separates a
    // collection that says no from a type that has no collection.
    testsupport::CarVault vault({},
                                [](testsupport::VaultSchema &schema, testsupport::VaultDesc &db)
                                {
                                    testsupport::AddSkinnedCarType(schema, db, "RACER01");
                                    testsupport::AddSkinnedCarType(schema, db, "RACER02", 0);
                                });
    ASSERT_TRUE(vault.IsLoaded());
    std::vector<CarTypeInfo> types = testsupport::DefaultCarTypes();
    types[CARTYPE_RACER05].CarTypeName[0] = '\0';
    // Every record claims to be skinnable, so each false result below must come from the
    // attributes or from a failed look-up.
    for (CarTypeInfo &t : types)
        t.Skinnable = 1; // the record's byte is not what decides
    ChunkWriter w;
    testsupport::WriteCarTypeChunk(w, types);
    CarDataChunks loaded(w.Bytes());
    EXPECT_TRUE(CarInfo_IsSkinned(CARTYPE_RACER01)); // its collection is found by the lower-case key
    EXPECT_FALSE(CarInfo_IsSkinned(CARTYPE_RACER02));
    EXPECT_FALSE(CarInfo_IsSkinned(CARTYPE_RACER00)); // no collection
    EXPECT_FALSE(CarInfo_IsSkinned(CARTYPE_RACER05)); // no name
    EXPECT_FALSE(CarInfo_IsSkinned(NUM_CARTYPES));
}
