#pragma once
// Complete test cars for the vehicle tests, built with the vault writer and the bounds writer.
// One CarDesc describes a car: its "pvehicle" collection and one collection of each part class
// ("chassis", "tires", "brakes", "engine", "transmission", "induction", "nos"), a
// "rigidbodyspecs" collection and a collision-bounds collection named after its MODEL. Every value
// has a working default (a 1400-kg car with nitrous, no induction and six gears that reaches
// 100 mph in about 6.5 s); named overrides replace single attributes of any of these records.
// Upgradable parts get a top collection (a child of the stock part holding the top overrides) and
// the two-entry RefSpec array [stock, top].
//
//   testsupport::CarDesc car("viper");
//   car.Set("engine", "RED_LINE", 7000.0f)             // any record, any attribute
//      .SetArray("engine", "TORQUE", {300.0f, 350.0f})
//      .Upgrades("engine", 4)                          // engine_upgrades 4, a top part
//      .Top("engine", "TORQUE", {400.0f, 450.0f})      // the top part's values
//      .Junkman("engine", {{"engine", "FLYWHEEL_MASS", 0.5f}});
//   testsupport::CarVault vault({car});                // loads the attributes and the bounds
//   Attrib::Gen::pvehicle v = vault.Vehicle("viper");
//
// Collection names: the car's own name for "pvehicle" and "rigidbodyspecs"; "<name>_<part>" for a
// stock part and "<name>_<part>_top" for its top part; "<name>_junkman" for its junkman collection.
// The classes are declared once per schema whatever else declared them first (AddCarClasses), so a
// SimHarness or PhysicsHarness can take the cars as its Extra (CarAttributes); the bounds are then
// loaded with CarBoundsChunk. Everything loaded is unloaded by the destructors.
#include "cars/car_info.h"
#include "cars/fe_preset_cars.h"
#include "support/bounds_writer.h"
#include "support/chunk_writer.h"
#include "support/sim_fixture.h"
#include "support/vault_writer.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct bChunk;

namespace Attrib
{
namespace Gen
{
class pvehicle;
}
} // namespace Attrib

namespace testsupport
{
// The seven part classes, in upgrade-type order.
const std::vector<std::string> &CarPartNames();

// One value a junkman part scales.
struct JunkmanModDesc
{
    std::string className;
    std::string attribute;
    float scale;
};

class CarDesc
{
  public:
    explicit CarDesc(const std::string &name);

    // Replaces one attribute of a record: "pvehicle", "rigidbodyspecs" or a part class name.
    CarDesc &Set(const char *record, const char *attribute, const AttribValue &value);
    CarDesc &SetArray(const char *record, const char *attribute, const std::vector<AttribValue> &values);
    CarDesc &SetArray(const char *record, const char *attribute, std::initializer_list<float> values);
    // Drops an attribute the defaults would write.
    CarDesc &Unset(const char *record, const char *attribute);
    // N upgrade levels for a part (N 0: no top part); the top part starts as the stock one.
    CarDesc &Upgrades(const char *part, int levels);
    // Every part upgradable with N levels.
    CarDesc &AllUpgrades(int levels);
    // A value of a part's top collection.
    CarDesc &Top(const char *part, const char *attribute, const AttribValue &value);
    CarDesc &Top(const char *part, const char *attribute, std::initializer_list<float> values);
    CarDesc &Top(const char *part, const char *attribute, const std::vector<AttribValue> &values);
    // The junkman collection's package of a part (its "<part>_package" array).
    CarDesc &Junkman(const char *part, const std::vector<JunkmanModDesc> &mods);
    // The behaviour prototype name of a mechanic ("BEHAVIOR_MECHANIC_ENGINE"); empty: none.
    CarDesc &Mechanic(const char *mechanic, const char *prototype);
    // Half dimensions of the root collision box, m.
    CarDesc &Half(const UMath::Vector3 &half);
    // The root bounds' radius, m (0 unless given).
    CarDesc &Radius(float radius);
    // No collision bounds for this car.
    CarDesc &NoBounds();
    // A child box of the root bounds (the bounds of a part that may break off), half size in m.
    CarDesc &PartBox(const char *name, const UMath::Vector3 &half);

    struct Setting
    {
        bool array = false;
        std::vector<AttribValue> values;
    };
    using Record = std::map<std::string, Setting>;

    const std::string &Name() const { return mName; }
    // The MODEL text (the name unless overridden by Model()).
    const std::string &ModelName() const { return mModel; }
    CarDesc &Model(const char *model);
    const std::map<std::string, Record> &Records() const { return mRecords; }
    const std::map<std::string, Record> &TopRecords() const { return mTop; }
    const std::map<std::string, std::vector<JunkmanModDesc>> &JunkmanPackages() const { return mJunkman; }
    int Levels(const std::string &part) const;
    bool HasBounds() const { return mBounds; }
    const UMath::Vector3 &HalfDimensions() const { return mHalf; }
    float BoundsRadius() const { return mRadius; }
    const std::vector<std::pair<std::string, UMath::Vector3>> &PartBoxes() const { return mPartBoxes; }
    // Collection names.
    std::string PartName(const std::string &part) const { return mName + "_" + part; }
    std::string TopName(const std::string &part) const { return mName + "_" + part + "_top"; }
    std::string JunkmanName() const { return mName + "_junkman"; }

  private:
    std::string mName;
    std::string mModel;
    std::map<std::string, Record> mRecords;
    std::map<std::string, Record> mTop;
    std::map<std::string, int> mLevels;
    std::map<std::string, std::vector<JunkmanModDesc>> mJunkman;
    UMath::Vector3 mHalf = {0.9f, 0.7f, 2.2f};
    float mRadius = 0.0f;
    std::vector<std::pair<std::string, UMath::Vector3>> mPartBoxes;
    bool mBounds = true;
};

// The values of RacerCar, for tests that predict its behaviour.
struct RacerSpec
{
    static constexpr float kMass = 1400.0f;    // kg
    static constexpr float kRideHeight = 8.0f; // inches, both axles
    static constexpr float kSpring = 300.0f;   // lb/in, both axles
    static constexpr float kTravel = 6.0f;     // inches
    // Damping and anti-roll rates in the data's units (× 175.1268 gives N s/m and N/m).
    static constexpr float kBump = 30.0f;
    static constexpr float kRebound = 40.0f;
    static constexpr float kSwayBar = 50.0f;
    static constexpr float kShockBlowout = 5.0f; // times the car's weight
    static constexpr float kTrackWidth = 1.6f;   // m
    static constexpr float kFrontAxle = 1.3f;    // m ahead of the body centre
    static constexpr float kWheelBase = 2.6f;    // m
    static constexpr float kStaticGrip = 1.2f;
    static constexpr float kDynamicGrip = 1.0f;
    static constexpr float kGripScale = 1.0f;
    static constexpr float kBrakeLock = 0.5f;
    static constexpr float kTorqueSplit = 0.0f; // rear drive
};

// A racing car whose suspension, tyres and drive are set to RacerSpec: springs without progression
// or digressive valving, open differentials and a 50 % front weight bias. Mechanics as CarDesc's
// defaults (SUSPENSION "SuspensionRacer").
CarDesc RacerCar(const std::string &name);

// Declares the car classes (pvehicle with the game's layout, the parts, rigidbodyspecs, junkman,
// presetride) and the types "AxlePair" and "JunkmanMod"; whatever is already declared stays.
void AddCarClasses(VaultSchema &schema);
// The car's collections in vault (its classes exported when not yet).
void AddCar(VaultSchema &schema, VaultDesc &vault, const CarDesc &car);
// A "presetride" collection with these levels per part name.
void AddPresetRide(VaultSchema &schema, VaultDesc &vault, const char *name, const std::map<std::string, int> &levels);
// The cars (and more) as a SimHarness extra.
SimHarness::Extra CarAttributes(const std::vector<CarDesc> &cars, const SimHarness::Extra &more = {});

// The bounds of the cars that have them: a root box named after each MODEL.
BoundsWriter CarBounds(const std::vector<CarDesc> &cars);

// The cars' bounds chunk, loaded as the game loads it and unloaded by the destructor.
class CarBoundsChunk
{
  public:
    explicit CarBoundsChunk(const std::vector<CarDesc> &cars);
    ~CarBoundsChunk();
    CarBoundsChunk(const CarBoundsChunk &) = delete;
    CarBoundsChunk &operator=(const CarBoundsChunk &) = delete;
    bool IsLoaded() const { return mLoaded; }

  private:
    std::unique_ptr<unsigned char[]> mBytes;
    bool mLoaded = false;
};

// A database of its own with the cars (and more), and their bounds.
class CarVault
{
  public:
    using Extra = SimHarness::Extra;
    explicit CarVault(const std::vector<CarDesc> &cars, const Extra &more = {});
    ~CarVault();
    CarVault(const CarVault &) = delete;
    CarVault &operator=(const CarVault &) = delete;

    bool IsLoaded() const { return mLoaded; }
    // The car's pvehicle instance (unbound when missing).
    Attrib::Gen::pvehicle Vehicle(const char *name) const;

  private:
    std::unique_ptr<PackLoader> mLoader;
    std::unique_ptr<CarBoundsChunk> mBounds;
    bool mLoaded = false;
};

// --- The car database's chunks ---
// The car types, slot types, part packs and presets as the global car chunks hold them, and a
// holder that loads a file of them through LoaderCarInfo and LoaderFEPresetCars.
//
//   testsupport::ChunkWriter w;
//   testsupport::WriteCarTypeChunk(w, testsupport::DefaultCarTypes());
//   testsupport::WriteSlotTypeChunk(w);                      // every slot: the car's own type
//   testsupport::CarPartPackDesc pack;
//   pack.parts.push_back(testsupport::CarPartDesc("RACER00", "RACER00_KIT00_BODY", CARPARTID_BODY));
//   testsupport::WriteCarPartPack(w, pack);
//   testsupport::CarDataChunks loaded(w.Bytes());           // unloaded by the destructor

// The 84 records: record i is car type i, its type and base model names the CarType enumerator's
// text, CarTypeNameHash the upper-case hash of it, a racing car of the "Racing" memory class.
std::vector<CarTypeInfo> DefaultCarTypes();
// The car-type chunk, its records at the next 16-byte boundary (a padding chunk before it).
void WriteCarTypeChunk(ChunkWriter &w, const std::vector<CarTypeInfo> &records);
// The slot-type chunk: every slot takes parts of the car's own type and of second (0: none),
// then the overrides.
void WriteSlotTypeChunk(ChunkWriter &w, const std::vector<SlotTypeOverride> &overrides = {}, uint32_t second = 0);

// One attribute of a part: a word, or (text not empty) a string of the string table.
struct CarPartAttribDesc
{
    uint32_t key;
    uint32_t value = 0;
    std::string text;
};
// An attribute keyed by the bStringHash of its name.
CarPartAttribDesc PartAttr(const char *name, uint32_t value);
CarPartAttribDesc PartStringAttr(const char *name, const char *text);

// A part's model table: finished hashes per level of detail, or (templated) name pieces.
struct CarModelDesc
{
    bool templated = false;
    std::string middle;                    // templated: empty for none
    std::array<std::string, 5> names;      // templated: empty for no model at that level
    std::array<uint32_t, 5> hashes = {CarPartModelTable::kNoModel, CarPartModelTable::kNoModel,
                                      CarPartModelTable::kNoModel, CarPartModelTable::kNoModel,
                                      CarPartModelTable::kNoModel};
};

struct CarPartDesc
{
    CarPartDesc(const std::string &carType, const std::string &name, int partId)
        : carType(carType), name(name), partId(partId)
    {
    }
    std::string carType; // hashed with bStringHash into the type-name table
    std::string name;    // the part name; its bStringHash is the part name hash
    int partId;
    uint32_t nameHash = 0; // in place of the name's hash when not 0
    int group = 0;
    int level = 0;
    int selector = 0;
    bool hasAttributeTable = false; // also true whenever attributes are given
    std::vector<CarPartAttribDesc> attributes;
    bool hasModel = false;
    CarModelDesc model;
};

struct CarPartPackDesc
{
    std::vector<std::string> carTypes; // the type-name table; the parts' types are added behind
    std::vector<CarPartDesc> parts;    // written sorted by type index, stable
};
// The pack container (0x80034602) with its seven nested chunks. Returns the byte offset in w of the
// pack header's data.
size_t WriteCarPartPack(ChunkWriter &w, const CarPartPackDesc &pack);
// Byte offsets in a pack header of its counts, for damaging one.
constexpr size_t kPackNumAttributesOffset = offsetof(CarPartPack, NumAttributes);
constexpr size_t kPackNumModelTablesOffset = offsetof(CarPartPack, NumModelTables);
constexpr size_t kPackNumPartsOffset = offsetof(CarPartPack, NumParts);

// A preset of this car type whose every slot keeps its stock part.
PresetCar StockPreset(const char *carTypeName, const char *presetName);
// The preset chunk, its records at the next 16-byte boundary.
void WritePresetChunk(ChunkWriter &w, const std::vector<PresetCar> &presets);

// A file of car chunks in game memory (16-byte aligned), checked with bVerifyChunks and loaded
// chunk by chunk as the older loader table would; the destructor unloads in reverse order.
class CarDataChunks
{
  public:
    explicit CarDataChunks(const std::vector<uint8_t> &file);
    ~CarDataChunks();
    CarDataChunks(const CarDataChunks &) = delete;
    CarDataChunks &operator=(const CarDataChunks &) = delete;
    bool IsVerified() const { return mVerified; }
    unsigned char *Data() { return mBytes.get(); }

  private:
    std::unique_ptr<unsigned char[]> mBytes;
    std::vector<bChunk *> mChunks;
    bool mVerified = false;
};

// Declares the "ecar" class with its "IsSkinned" field.
void AddEcarClass(VaultSchema &schema);
// An "ecar" collection for the car type name (its lower-case key) with IsSkinned set.
void AddSkinnedCarType(VaultSchema &schema, VaultDesc &vault, const char *carTypeName, int skinned = 1);
// --- The simple suspension, the trailer and road surfaces ---
// RacerCar with SUSPENSION "SuspensionSimple" and digressive dampers (valving SimpleSpec::kValving in/s and
// digression SimpleSpec::kDigression on both axles).
struct SimpleSpec
{
    static constexpr float kValving = 4.0f;
    static constexpr float kDigression = 0.5f;
};
CarDesc SimpleCar(const std::string &name);
// A four-wheel trailer of class TRAILER on RacerCar's tyres and springs: mass TrailerSpec::kMass,
// RIGIDBODY "RBTrailer", SUSPENSION "SuspensionTrailer", no engine.
struct TrailerSpec
{
    static constexpr float kMass = 4000.0f; // kg
};
CarDesc TrailerCar(const std::string &name);
// One road surface's tyre grips ("simsurface").
struct SimSurfaceDesc
{
    std::string name;
    float driveGrip = 1.0f;
    float lateralGrip = 1.0f;
    float rollingResistance = 1.0f;
};
// Declares the simsurface fields the tyre models read (DRIVE_GRIP, LATERAL_GRIP,
// ROLLING_RESISTANCE, GROUND_FRICTION, WORLD_FRICTION, STICK) when not yet, and the surfaces
// (frictions 1, no stick), then more.
SimHarness::Extra SimSurfaces(const std::vector<SimSurfaceDesc> &surfaces, const SimHarness::Extra &more = {});
} // namespace testsupport
