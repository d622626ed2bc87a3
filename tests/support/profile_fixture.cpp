/*
 * Builds the attribute vault and the car data chunks that the profile tests read, then puts a
 * front-end database on top of them. The ProfileFixture constructor describes five cars, hands
 * CarVault a callback that adds classes and collections, and writes the car type, part and preset
 * chunks into a second store. ProfileDatabase owns one fixture and points the global FEDatabase at
 * its own database from Remake until destruction. That pointer, the marker manager and the unlock
 * state are global, so two ProfileDatabase objects alive together would overwrite each other's
 * state.
 */
#include "support/profile_fixture.h"

#include "attrib/attrib_key.h"
#include "profile/build_switches.h"
#include "profile/career_awards.h"
#include "profile/fe_database_entry.h"
#include "profile/unlock_system.h"

#include <map>
#include <string>

namespace testsupport
{
namespace
{
constexpr const char *kListingFlag = "#F099B6AC";

// Declares the fields that AddProfileCollections fills, so a field set there needs its name and
// type here first.
void AddProfileClasses(VaultSchema &schema)
{
    schema.Class("pvehicle").Field(kListingFlag, "bool").Field("NotInstantiable", "bool").Field("frontend",
                                                                                                "Attrib::RefSpec");
    schema.Class("frontend")
        .Field("default_car", "Attrib::RefSpec")
        .Field("region", "unsigned char")
        .Field("IsCustomizable", "bool")
        .Field("Cost", "int")
        .Field("UnlockedAt", "unsigned char")
        .Field("manufacturer", "int")
        .Field("CollectionName", "const char*")
        .Field("#3B874697", "int")
        .Array("#1002EA65", "FECarPartInfo")
        .Array("#F9A7D5F7", "float");
    // The 12 bytes are the size of the struct PartInfo packs: a 4-byte level and two 4-byte
    // floats. A change to either must be made to both.
    schema.Type("FECarPartInfo", 12);
    schema.Class("pursuitlevels").Field("EventWinHeatAdjust", "float").Field("EvadeSuccessHeatAdjust", "float");
    ClassDesc &cooling = schema.Class("fecooling");
    for (const char *name : {"NewDecal", "NewPaint", "NewVinyl", "NewBodyKit", "NewHood", "NewRim", "NewRimPaint",
                             "NewRoofScoop", "NewSpoiler", "NewWindowTint"})
        cooling.Field(name, "float");
    schema.Class("infractions").Field("amount", "int");
    ClassDesc &ecar = schema.Class("ecar");
    for (const char *view : {"Bumper", "Hood", "Close", "Far", "SuperFar", "Drift", "Pursuit"})
        ecar.Field((std::string("CameraInfo_") + view).c_str(), "Attrib::RefSpec");
    schema.Class("camerainfo").Array("SELECTABLE", "unsigned char");
    schema.Class("gameplay")
        .Field("#06A077D5", "const char*")
        .Field("#3C2FDAAB", "const char*")
        .Field("#AB0179F4", "float")
        .Field("#0E0113FE", "int")
        .Field("UpgradeLevel", "int");
}

// Copies the row as raw bytes, so the order of the struct's fields is the layout itself; swapping
// rep and cost would still compile and give wrong prices.
AttribValue PartInfo(int level, float rep, float cost)
{
    struct
    {
        int32_t level;
        float rep, cost;
    } info = {level, rep, cost};
    return AttribValue::Bytes(&info, sizeof(info));
}

// Counts down from best in steps of 10, so the last value is best - 10 * (count - 1). A count of
// zero gives an empty list.
std::vector<AttribValue> Thresholds(int count, float best)
{
    std::vector<AttribValue> values;
    for (int i = 0; i < count; ++i)
        values.push_back(AttribValue::Of<float>(best - 10.0f * static_cast<float>(i)));
    return values;
}

void AddProfileCollections(VaultDesc &vault, const ProfileFixtureOptions &options)
{
    for (const char *cls : {"frontend", "pursuitlevels", "fecooling", "infractions"})
        vault.ExportClass(cls);
    // The reference is by name to the first car the ProfileFixture constructor lists, so the two
    // names must change together.
    vault.Collection("frontend", "default").Set("default_car", AttribValue::Ref("pvehicle", "pf_racer"));
    vault.Collection("frontend", "fe_racer")
        .Set("region", AttribValue::Of<uint8_t>(options.racerRegion))
        .Set("IsCustomizable", 1)
        .Set("Cost", options.racerCost)
        .Set("UnlockedAt", AttribValue::Of<uint8_t>(16))
        .Set("manufacturer", 1)
        .Set("CollectionName", AttribValue::String("RACER"));
    // Unlike the racer's record, this one leaves UnlockedAt unset.
    vault.Collection("frontend", "fe_lot")
        .Set("region", AttribValue::Of<uint8_t>(3))
        .Set("IsCustomizable", 0)
        .Set("Cost", 5000)
        .Set("manufacturer", 2)
        .Set("CollectionName", AttribValue::String("LOT"));
    // Part prices: the spoilers and the engine under "carparts", the body kits outside it.
    vault.Collection("frontend", "carparts");
    // The first price has a fraction on purpose of contrast: 1500.9 truncates to 1500 but rounds
    // to 1501, so the two conversions give different results.
    vault.Collection("frontend", "pf_spoilers", "carparts")
        .Set("#3B874697", 12)
        .SetArray("#1002EA65", {PartInfo(1, 5.0f, 1500.9f), PartInfo(2, 8.0f, 2500.0f)});
    vault.Collection("frontend", "pf_engine", "carparts")
        .Set("#3B874697", 8)
        .SetArray("#1002EA65", {PartInfo(3, 5.0f, 7000.0f)});
    // One collection per entity: the price look-up reads the first collection of an entity.
    std::map<int, std::vector<AttribValue>> extraPrices;
    // Rows are grouped by entity and keep the order of the options within a group. Rows for
    // entities 20, 7 and 20 give "pf_price7" with one row and "pf_price20" with two. Repeated
    // levels are all kept. A row for entity 12 or 8 goes into a separate collection and does not
    // join "pf_spoilers" or "pf_engine".
    for (const FixturePartPrice &price : options.extraPrices)
        extraPrices[price.entity].push_back(PartInfo(price.level, 1.0f, price.cost));
    for (const auto &[entity, infos] : extraPrices)
        vault.Collection("frontend", ("pf_price" + std::to_string(entity)).c_str(), "carparts")
            .Set("#3B874697", entity)
            .SetArray("#1002EA65", infos);
    vault.Collection("frontend", "pf_bodykit").Set("#3B874697", 11).SetArray("#1002EA65", {PartInfo(1, 1.0f, 999.0f)});
    // Rank thresholds, best first: 15 (200 down to 60), 14 and 16 values (never rank).
    vault.Collection("frontend", "cops_involved").SetArray("#F9A7D5F7", Thresholds(15, 200.0f));
    vault.Collection("frontend", "pursuit_length_in_pursuit").SetArray("#F9A7D5F7", Thresholds(15, 200.0f));
    // With the same step, the 14-value list stops at 70 and the 16-value list below runs on to 50.
    vault.Collection("frontend", "cops_damaged").SetArray("#F9A7D5F7", Thresholds(14, 200.0f));
    vault.Collection("frontend", "cops_destroyed").SetArray("#F9A7D5F7", Thresholds(16, 200.0f));
    vault.Collection("frontend", "fe_late")
        .Set("region", AttribValue::Of<uint8_t>(0))
        .Set("IsCustomizable", 1)
        .Set("UnlockedAt", AttribValue::Of<uint8_t>(2));
    vault.Collection("pursuitlevels", "default").Set("EventWinHeatAdjust", 0.5f).Set("EvadeSuccessHeatAdjust", 0.75f);
    CollectionDesc &cooling = vault.Collection("fecooling", "default");
    const std::pair<const char *, float> factors[] = {{"NewDecal", 0.9f},     {"NewBodyKit", 0.8f}, {"NewHood", 0.7f},
                                                      {"NewRim", 0.6f},       {"NewRimPaint", 0.45f},
                                                      {"NewRoofScoop", 0.4f}, {"NewSpoiler", 0.35f},
                                                      {"NewWindowTint", 0.3f}};
    // With distinctCooling on, all ten factors differ, counting paint and vinyl below, so a result
    // shows which field was read. With it off, these eight are 1 and leave a product unchanged.
    for (const auto &factor : factors)
        cooling.Set(factor.first, options.distinctCooling ? factor.second : 1.0f);
    cooling.Set("NewPaint", 0.5f).Set("NewVinyl", 0.25f);
    vault.Collection("infractions", "speeding").Set("amount", 100);
    vault.Collection("infractions", "racing").Set("amount", 250);
    vault.Collection("infractions", "reckless_driving").Set("amount", 400);
    vault.Collection("infractions", "assault").Set("amount", 700);
    // Bumper, far, super far and drift are not offered; hood, close and pursuit are (and only the
    // full screen offers the hood).
    vault.ExportClass("ecar").ExportClass("camerainfo");
    // The first element is for the full screen and the second for the other case, which is why
    // "pf_cam_full" holds 1 then 0.
    vault.Collection("camerainfo", "pf_cam_yes").SetArray("SELECTABLE", {AttribValue::Of<uint8_t>(1), AttribValue::Of<uint8_t>(1)});
    vault.Collection("camerainfo", "pf_cam_full").SetArray("SELECTABLE", {AttribValue::Of<uint8_t>(1), AttribValue::Of<uint8_t>(0)});
    vault.Collection("camerainfo", "pf_cam_no").SetArray("SELECTABLE", {AttribValue::Of<uint8_t>(0), AttribValue::Of<uint8_t>(0)});
    // Each view name is appended to "CameraInfo_" to form the field name, so this list must match
    // the one in AddProfileClasses.
    const char *views[][2] = {{"Bumper", "pf_cam_no"}, {"Hood", "pf_cam_full"}, {"Close", "pf_cam_yes"},
                              {"Far", "pf_cam_no"},    {"SuperFar", "pf_cam_no"}, {"Drift", "pf_cam_no"},
                              {"Pursuit", "pf_cam_yes"}};
    CollectionDesc &cameras = vault.Collection("ecar", "default");
    for (const auto &view : views)
        cameras.Set((std::string("CameraInfo_") + view[0]).c_str(),
                    AttribValue::Ref("camerainfo", options.noCamerasOffered ? "pf_cam_no" : view[1]));
    vault.ExportClass("gameplay");
    vault.Collection("gameplay", "pf_award_pinkslip").Set("#06A077D5", AttribValue::String("pink_slip"));
    vault.Collection("gameplay", "pf_award_cash")
        .Set("#06A077D5", AttribValue::String("Cash_Bonus"))
        .Set("#AB0179F4", 1500.75f);
    // The decal levels leave gaps at 2 and 4, so a level's number is not its position in the
    // series: level 5 is the third collection.
    vault.Collection("gameplay", "pf_upgrade_decals1").Set("#3C2FDAAB", AttribValue::String("decals")).Set("UpgradeLevel", 1);
    vault.Collection("gameplay", "pf_upgrade_decals3").Set("#3C2FDAAB", AttribValue::String("decals")).Set("UpgradeLevel", 3);
    vault.Collection("gameplay", "pf_upgrade_decals5").Set("#3C2FDAAB", AttribValue::String("decals")).Set("UpgradeLevel", 5);
    vault.Collection("gameplay", "pf_upgrade_Tires").Set("#3C2FDAAB", AttribValue::String("Tires")).Set("UpgradeLevel", 2);
    vault.Collection("gameplay", "pf_award_nos")
        .Set("#06A077D5", AttribValue::String("backroom"))
        .Set("#3C2FDAAB", AttribValue::String("NOS"));
}

// Every car starts out listed; the constructor turns the flag off again where needed. A null
// frontend leaves the reference unset.
CarDesc ListedCar(const char *name, const char *model, const char *frontend)
{
    CarDesc car(name);
    car.Model(model);
    car.Set("pvehicle", kListingFlag, 1);
    if (frontend != nullptr)
        car.Set("pvehicle", "frontend", AttribValue::Ref("frontend", frontend));
    return car;
}
} // namespace

// The order gives each rival preset the index of its own number: two names come first, so "BL2" is
// at 2 and "BL15" at 15, with "E3_DEMO_CAR" last at 16. Adding a name in front would shift them.
std::vector<std::string> ProfileFixture::PresetNames()
{
    std::vector<std::string> names = {"HEROCAREERSTART", "OTHERPRESET"};
    for (int i = 2; i <= 15; ++i)
        names.push_back("BL" + std::to_string(i));
    names.push_back("E3_DEMO_CAR");
    return names;
}

ProfileFixture::ProfileFixture(const ProfileFixtureOptions &options)
{
    // The lines below pick cars by position (0 the racer, 2 the template, 4 the unlisted one), so
    // new cars belong at the end.
    std::vector<CarDesc> cars = {ListedCar("pf_racer", "RACER00", "fe_racer"), ListedCar("pf_lot", "RACER01", "fe_lot"),
                                 ListedCar("pf_template", "RACER00", "fe_racer"), ListedCar("pf_nomodel", "", "fe_racer"),
                                 ListedCar("pf_racer05", "RACER05", "fe_late")};
    cars[2].Set("pvehicle", "NotInstantiable", 1);
    cars[4].Set("pvehicle", kListingFlag, 0);
    for (CarDesc &car : cars)
        car.NoBounds().AllUpgrades(3);
    // Comes after the loop that gives every car three levels, so that the racer's tire count is
    // the one from the options.
    cars[0].Upgrades("tires", options.racerTireLevels);
    if (options.racerJunkmanEngine)
        cars[0].Junkman("engine", {{"engine", "FLYWHEEL_MASS", 0.5f}});
    // The callback captures a copy of the options, so it does not depend on how long the caller's
    // object lives.
    mVault = std::make_unique<CarVault>(cars, [options](VaultSchema &schema, VaultDesc &vault) {
        AddProfileClasses(schema);
        AddProfileCollections(vault, options);
        // Only these two presets get a ride with upgrades; the other names from PresetNames have
        // no "presetride" collection added here.
        AddPresetRide(schema, vault, "herocareerstart", {{"engine", 1}});
        AddPresetRide(schema, vault, "bl2", {{"engine", 2}, {"tires", 1}});
    });
    ChunkWriter w;
    WriteCarTypeChunk(w, DefaultCarTypes());
    WriteSlotTypeChunk(w);
    CarPartPackDesc pack;
    // The body kit takes index 0 of the pack, so the first of the extra parts is at index 1.
    pack.parts.push_back(CarPartDesc("RACER00", "RACER00_BODY_KIT01", CARPARTID_BODY));
    for (const CarPartDesc &part : options.extraParts)
        pack.parts.push_back(part);
    WriteCarPartPack(w, pack);
    std::vector<PresetCar> presets;
    // Without presets the list stays empty, but the chunk is still written.
    if (options.withPresets)
        for (const std::string &name : PresetNames())
        {
            // The keys name the lot car while the preset's own type is RACER00, the racer's model,
            // so a test can tell which of the two was followed.
            PresetCar preset = StockPreset("RACER00", name.c_str());
            preset.FEKey = Attrib::StringToKey("fe_lot");
            preset.VehicleKey = Attrib::StringToKey("pf_lot");
            preset.FilterBits = 0x10010u;
            presets.push_back(preset);
        }
    WritePresetChunk(w, presets);
    mData = std::make_unique<CarDataChunks>(w.Bytes());
    // A failed load does not throw; it shows only here, so a test should check IsLoaded before it
    // reads any data.
    mLoaded = mVault->IsLoaded() && mData->IsVerified();
}

// Releases the chunks before the vault, the reverse of construction, whatever order the members
// are declared in.
ProfileFixture::~ProfileFixture()
{
    mData.reset();
    mVault.reset();
}

// mFixture is declared before mDatabase, so the attributes and car data are loaded before Remake
// makes the database.
ProfileDatabase::ProfileDatabase(const ProfileFixtureOptions &options) : mFixture(options)
{
    Remake();
}

// The global pointer is cleared before the database is freed, so it never points at a dead object.
// The fixture's data goes last, after this body has run, so the resets here still have it loaded.
ProfileDatabase::~ProfileDatabase()
{
    FEDatabase = nullptr;
    mDatabase.reset();
    TheFEMarkerManager.Default();
    DefaultUnlockData();
    UnlockAllThings = 0;
}

// The old database is gone before the new one is constructed, so references taken from Db()
// earlier are invalid afterwards. The new one is installed before Default and DefaultProfile run,
// so code they reach through FEDatabase finds it. UnlockAllThings is not reset here directly, only
// in the destructor.
void ProfileDatabase::Remake()
{
    FEDatabase = nullptr;
    mDatabase.reset();
    TheFEMarkerManager.Default();
    mDatabase = std::make_unique<cFrontendDatabase>();
    FEDatabase = mDatabase.get();
    mDatabase->Default();
    mDatabase->DefaultProfile();
}
} // namespace testsupport
