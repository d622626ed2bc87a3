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
#include "support/bounds_writer.h"
#include "support/sim_fixture.h"
#include "support/vault_writer.h"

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
    // The junkman collection's package of a part (its "<part>_package" array).
    CarDesc &Junkman(const char *part, const std::vector<JunkmanModDesc> &mods);
    // The behaviour prototype name of a mechanic ("BEHAVIOR_MECHANIC_ENGINE"); empty: none.
    CarDesc &Mechanic(const char *mechanic, const char *prototype);
    // Half dimensions of the root collision box, m.
    CarDesc &Half(const UMath::Vector3 &half);
    // No collision bounds for this car.
    CarDesc &NoBounds();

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
} // namespace testsupport
