/*
 * Builds test cars in two forms: attribute collections with collision bounds, and the binary
 * chunks of a car database. A CarDesc collects settings in maps keyed by record and attribute name
 * and writes nothing itself; AddCar later turns those maps into vault collections, and CarBounds
 * turns the box settings into bounds nodes. CarVault runs both and holds the loaded results until
 * it is destroyed. The chunk functions append to a caller's ChunkWriter, whose finished bytes go
 * to CarDataChunks; that class keeps the memory the loaders were given and unloads it in reverse
 * order.
 */
#include "support/car_writer.h"

#include "attrib/attrib_classes.h"
#include "attrib/attrib_key.h"
#include "base/chunk.h"
#include "base/string_hash.h"
#include "cars/car_chunk_loaders.h"
#include "physics/bounds_loader.h"
#include "physics/collision_bounds.h"
#include "support/physics_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace testsupport
{
namespace
{
// Front comes first, so Pair(235.0f, 255.0f) puts the wider section on the rear axle.
AttribValue Pair(float front, float rear)
{
    return AttribValue::Of(AxlePair{front, rear});
}

AttribValue Vector(float x, float y, float z, float w)
{
    return AttribValue::Of(UMath::Vector4{x, y, z, w});
}

// Leaves the array flag false, which makes Emit write values[0] as a plain attribute.
CarDesc::Setting One(const AttribValue &value)
{
    CarDesc::Setting s;
    s.values.push_back(value);
    return s;
}

// Sets the array flag whatever the count, so a list of one number is still written as an array and
// not as a plain value.
CarDesc::Setting Many(std::initializer_list<float> values)
{
    CarDesc::Setting s;
    s.array = true;
    for (float v : values)
        s.values.emplace_back(v);
    return s;
}

// The default prototype of each mechanic: a racing car's.
const std::map<std::string, std::string> &DefaultMechanics()
{
    // Keys are pvehicle attribute names and values are prototype names, hashed to keys when the
    // CarDesc constructor copies them. The map iterates alphabetically, so it says nothing about
    // the order in which mechanics run; BEHAVIOR_ORDER carries that.
    static const std::map<std::string, std::string> mechanics = {
        {"BEHAVIOR_MECHANIC_RIGIDBODY", "RBVehicle"}, {"BEHAVIOR_MECHANIC_SUSPENSION", "SuspensionRacer"},
        {"BEHAVIOR_MECHANIC_ENGINE", "EngineRacer"},  {"BEHAVIOR_MECHANIC_DAMAGE", "DamageRacer"},
        {"BEHAVIOR_MECHANIC_DRAW", "DrawRaceCar"},    {"BEHAVIOR_MECHANIC_AUDIO", "SoundRacer"},
        {"BEHAVIOR_MECHANIC_EFFECTS", "EffectsCar"},  {"BEHAVIOR_MECHANIC_RESET", "ResetCar"},
        {"BEHAVIOR_MECHANIC_INPUT", "InputPlayer"},   {"BEHAVIOR_MECHANIC_AI", "AIVehicleEmpty"},
    };
    return mechanics;
}

// Declares an attribute unless the class already has it.
void Field(ClassDesc &c, const char *name, const char *type)
{
    // The check is by name alone: an attribute declared earlier keeps its first type, even if a
    // different one is asked for here.
    if (c.Find(name) == nullptr)
        c.Field(name, type);
}

void Array(ClassDesc &c, const char *name, const char *type)
{
    if (c.Find(name) == nullptr)
        c.Array(name, type);
}

// Declares an attribute at a fixed byte offset of the class's layout block. If the name exists
// already, the earlier declaration stands and this offset is not applied.
void Laid(ClassDesc &c, const char *name, const char *type, uint16_t offset)
{
    if (c.Find(name) == nullptr)
        c.Laid(name, type, offset);
}

// Exports a class once per vault. AddCar asks for the same classes for each car it adds, so the
// list of exported names is searched first.
void Export(VaultDesc &vault, const char *className)
{
    const std::vector<std::string> &classes = vault.Classes();
    if (std::find(classes.begin(), classes.end(), className) == classes.end())
        vault.ExportClass(className);
}

// Writes a record's settings into a collection, in attribute name order because Record is a map.
// An array setting is written even when it is empty, while a plain setting without a value is
// skipped and leaves the attribute unset.
void Emit(CollectionDesc &c, const CarDesc::Record &record)
{
    for (const auto &[attribute, setting] : record)
    {
        if (setting.array)
            c.SetArray(attribute.c_str(), setting.values);
        else if (!setting.values.empty())
            c.Set(attribute.c_str(), setting.values[0]);
    }
}

// Class and attribute names are stored as hashed keys, so a misspelt name is not noticed here; it
// simply becomes another key.
AttribValue Junk(const JunkmanModDesc &mod)
{
    return AttribValue::Of(
        JunkmanMod{Attrib::StringToKey(mod.className.c_str()), Attrib::StringToKey(mod.attribute.c_str()), mod.scale});
}
} // namespace

// These names serve as class names, as record names in CarDesc and as stems for attributes such as
// "engine_upgrades", "engine_current" and "engine_package". Changing one changes them all.
const std::vector<std::string> &CarPartNames()
{
    static const std::vector<std::string> names = {"tires",  "brakes",    "chassis", "transmission",
                                                   "engine", "induction", "nos"};
    return names;
}

// Fills in the defaults that Set, Unset and Mechanic later edit. The model starts as the car's
// name, and Model() can separate the two.
CarDesc::CarDesc(const std::string &name) : mName(name), mModel(name)
{
    // References into a std::map stay valid while other records are inserted, so v, e, t and the
    // rest can be held through the constructor.
    Record &v = mRecords["pvehicle"];
    v["TENSOR_SCALE"] = One(Vector(1.0f, 1.0f, 1.0f, 1.0f));
    v["MASS"] = One(1400.0f);
    v["CLASS"] = One(AttribValue::Key("CAR"));
    v["CollectionName"] = One(AttribValue::String(name.c_str()));
    v["HandlingRating"] = Many({0.3f, 0.7f});
    // The order is taken from MechanicNames(), since iterating the DefaultMechanics map would give
    // alphabetical order. Mechanic() does not touch this list: a mechanic removed there keeps its
    // place here.
    std::vector<AttribValue> order;
    for (const std::string &m : MechanicNames())
        order.push_back(AttribValue::Key(m.c_str()));
    v["BEHAVIOR_ORDER"].array = true;
    v["BEHAVIOR_ORDER"].values = order;
    for (const auto &[mechanic, prototype] : DefaultMechanics())
        v[mechanic] = One(AttribValue::Key(prototype.c_str()));

    Record &e = mRecords["engine"];
    e["IDLE"] = One(800.0f);
    e["RED_LINE"] = One(7000.0f);
    e["MAX_RPM"] = One(7500.0f);
    e["FLYWHEEL_MASS"] = One(10.0f);
    e["TORQUE"] = Many({200.0f, 230.0f, 260.0f, 280.0f, 290.0f, 290.0f, 280.0f, 260.0f, 230.0f});

    Record &t = mRecords["transmission"];
    // Reverse's ratio is a magnitude like the others: the gearbox turns the drive round in reverse.
    t["GEAR_RATIO"] = Many({3.0f, 0.0f, 3.2f, 2.1f, 1.5f, 1.15f, 0.9f, 0.75f});
    // One efficiency for each GEAR_RATIO entry: reverse, the zero ratio of neutral, then six
    // forward gears. A test that changes the number of gears has to keep the two arrays the same
    // length.
    t["GEAR_EFFICIENCY"] = Many({0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f});
    t["FINAL_GEAR"] = One(3.4f);
    t["TORQUE_CONVERTER"] = One(0.0f);
    // The drag race's shift windows: perfect from the shift point less OPTIMAL_SHIFT rpm per unit of
    // the next gear's ratio up to the red line, good for half that again below it.
    t["OPTIMAL_SHIFT"] = One(200.0f);

    Record &ti = mRecords["tires"];
    // In the usual tyre notation this is 235/45 R17 in front and 255/40 R17 behind. The front
    // radius is 17 * 25.4 / 2 + 235 * 0.45, about 322 mm, and the rear about 318 mm.
    ti["RIM_SIZE"] = One(Pair(17.0f, 17.0f));
    ti["SECTION_WIDTH"] = One(Pair(235.0f, 255.0f));
    ti["ASPECT_RATIO"] = One(Pair(45.0f, 40.0f));

    Record &c = mRecords["chassis"];
    c["AERO_COEFFICIENT"] = One(0.1f);
    c["DRAG_COEFFICIENT"] = One(0.45f);

    Record &b = mRecords["brakes"];
    b["BRAKES"] = One(Pair(1000.0f, 800.0f));
    b["EBRAKE"] = One(1500.0f);

    // Indexing the map creates the record with no attributes, so the car gets an induction
    // collection that sets nothing.
    mRecords["induction"];
    Record &n = mRecords["nos"];
    n["TORQUE_BOOST"] = One(0.2f);
    n["NOS_CAPACITY"] = One(5.0f);

    // Negative because it is an acceleration along the up axis. This record is not a part, so its
    // collection takes the car's plain name with no part suffix.
    mRecords["rigidbodyspecs"]["GRAVITY"] = One(-9.81f);
}

CarDesc RacerCar(const std::string &name)
{
    using S = RacerSpec;
    // Starts from the CarDesc defaults, so whatever is not set below, such as the torque curve and
    // the gear ratios, stays as the constructor left it. Numbers go in the data's own units: a
    // spring of 300 lb/in is about 52,500 N/m.
    CarDesc car(name);
    car.Set("pvehicle", "MASS", S::kMass)
        .Set("chassis", "RIDE_HEIGHT", Pair(S::kRideHeight, S::kRideHeight))
        .Set("chassis", "SPRING_STIFFNESS", Pair(S::kSpring, S::kSpring))
        .Set("chassis", "SPRING_PROGRESSION", Pair(0.0f, 0.0f))
        .Set("chassis", "SHOCK_STIFFNESS", Pair(S::kBump, S::kBump))
        .Set("chassis", "SHOCK_EXT_STIFFNESS", Pair(S::kRebound, S::kRebound))
        .Set("chassis", "SHOCK_VALVING", Pair(0.0f, 0.0f))
        .Set("chassis", "SHOCK_DIGRESSION", Pair(0.0f, 0.0f))
        .Set("chassis", "SWAYBAR_STIFFNESS", Pair(S::kSwayBar, S::kSwayBar))
        .Set("chassis", "TRAVEL", Pair(S::kTravel, S::kTravel))
        .Set("chassis", "SHOCK_BLOWOUT", S::kShockBlowout)
        .Set("chassis", "TRACK_WIDTH", Pair(S::kTrackWidth, S::kTrackWidth))
        .Set("chassis", "FRONT_AXLE", S::kFrontAxle)
        .Set("chassis", "WHEEL_BASE", S::kWheelBase)
        .Set("chassis", "FRONT_WEIGHT_BIAS", 50.0f)
        .Set("chassis", "ROLL_CENTER", 20.0f)
        .Set("chassis", "AERO_CG", 50.0f)
        .Set("tires", "STATIC_GRIP", Pair(S::kStaticGrip, S::kStaticGrip))
        .Set("tires", "DYNAMIC_GRIP", Pair(S::kDynamicGrip, S::kDynamicGrip))
        .Set("tires", "GRIP_SCALE", Pair(S::kGripScale, S::kGripScale))
        .Set("tires", "YAW_SPEED", 1.0f)
        .Set("tires", "STEERING", 1.0f)
        .SetArray("tires", "YAW_CONTROL", {0.1f, 0.2f})
        .Set("brakes", "BRAKE_LOCK", Pair(S::kBrakeLock, S::kBrakeLock))
        .Set("transmission", "TORQUE_SPLIT", S::kTorqueSplit)
        .SetArray("transmission", "DIFFERENTIAL", {0.0f, 0.0f, 0.0f});
    return car;
}

// Replaces the whole setting, so an attribute that held an array becomes a plain value. The record
// name is not checked: a name other than "pvehicle", "rigidbodyspecs" or a part class is stored,
// but AddCar does not write it.
CarDesc &CarDesc::Set(const char *record, const char *attribute, const AttribValue &value)
{
    mRecords[record][attribute] = One(value);
    return *this;
}

CarDesc &CarDesc::SetArray(const char *record, const char *attribute, const std::vector<AttribValue> &values)
{
    // Works on the entry in place and overwrites both members, so a former plain value turns into
    // an array. An empty vector gives an array with no elements, which differs from Unset.
    Setting &s = mRecords[record][attribute];
    s.array = true;
    s.values = values;
    return *this;
}

// A braced list of floats picks this overload, because it needs no conversion to AttribValue at
// the call.
CarDesc &CarDesc::SetArray(const char *record, const char *attribute, std::initializer_list<float> values)
{
    mRecords[record][attribute] = Many(values);
    return *this;
}

// Removes the entry from the car's own settings. Attributes that AddCar computes, such as MODEL or
// "engine_upgrades", are not stored here by default, so unsetting them drops an override and the
// computed value returns.
CarDesc &CarDesc::Unset(const char *record, const char *attribute)
{
    mRecords[record].erase(attribute);
    return *this;
}

// Stores the level count apart from the top part's values, so Upgrades and Top can be called in
// either order.
CarDesc &CarDesc::Upgrades(const char *part, int levels)
{
    mLevels[part] = levels;
    // Creates an empty top record if there is none and leaves values given earlier by Top
    // untouched.
    mTop[part];
    return *this;
}

// Overwrites levels set before for single parts, so call it first and then Upgrades for the
// exceptions.
CarDesc &CarDesc::AllUpgrades(int levels)
{
    for (const std::string &part : CarPartNames())
        Upgrades(part.c_str(), levels);
    return *this;
}

// The value reaches the vault only if Upgrades or AllUpgrades gives the part a level above zero;
// otherwise AddCar writes no top collection and the value stays unused.
CarDesc &CarDesc::Top(const char *part, const char *attribute, const AttribValue &value)
{
    mTop[part][attribute] = One(value);
    return *this;
}

CarDesc &CarDesc::Top(const char *part, const char *attribute, std::initializer_list<float> values)
{
    mTop[part][attribute] = Many(values);
    return *this;
}

CarDesc &CarDesc::Top(const char *part, const char *attribute, const std::vector<AttribValue> &values)
{
    Setting &s = mTop[part][attribute];
    s.array = true;
    s.values = values;
    return *this;
}

// Replaces the part's package as a whole; a second call for the same part does not add to the
// first.
CarDesc &CarDesc::Junkman(const char *part, const std::vector<JunkmanModDesc> &mods)
{
    mJunkman[part] = mods;
    return *this;
}

// A null or empty prototype erases the attribute rather than storing the key of an empty name. The
// mechanic's entry in BEHAVIOR_ORDER remains.
CarDesc &CarDesc::Mechanic(const char *mechanic, const char *prototype)
{
    if (prototype == nullptr || prototype[0] == '\0')
        mRecords["pvehicle"].erase(mechanic);
    else
        mRecords["pvehicle"][mechanic] = One(AttribValue::Key(prototype));
    return *this;
}

// Distances from the centre to the faces, so the default {0.9, 0.7, 2.2} is a box of 1.8 by 1.4 by
// 4.4 m.
CarDesc &CarDesc::Half(const UMath::Vector3 &half)
{
    mHalf = half;
    return *this;
}

CarDesc &CarDesc::Radius(float radius)
{
    mRadius = radius;
    return *this;
}

// Also drops the car's part boxes, because CarBounds passes over the car entirely.
CarDesc &CarDesc::NoBounds()
{
    mBounds = false;
    return *this;
}

// Appends without looking for duplicates, so two calls with one name give two child boxes.
CarDesc &CarDesc::PartBox(const char *name, const UMath::Vector3 &half)
{
    mPartBoxes.emplace_back(name, half);
    return *this;
}

// The same text becomes the MODEL key in AddCar and the bounds collection's name in CarBounds,
// which keeps the vehicle and its bounds matched. The names of the attribute collections do not
// change.
CarDesc &CarDesc::Model(const char *model)
{
    mModel = model;
    return *this;
}

// A part never given to Upgrades counts as level 0, which AddCar treats as having no top part. The
// lookup uses find so that asking does not create an entry.
int CarDesc::Levels(const std::string &part) const
{
    auto it = mLevels.find(part);
    return it == mLevels.end() ? 0 : it->second;
}

// Can run any number of times on one schema, since types are tested with HasType and attributes go
// through helpers that skip known names. AddCar relies on this when it calls it again for each
// car.
void AddCarClasses(VaultSchema &schema)
{
    // The sizes are in bytes: two floats make 8, and a JunkmanMod's two keys and its scale make
    // 12.
    if (!schema.HasType("AxlePair"))
        schema.Type("AxlePair", 8);
    if (!schema.HasType("JunkmanMod"))
        schema.Type("JunkmanMod", 12);

    // The generated class's layout: these offsets and an 80-byte block.
    ClassDesc &v = schema.Class("pvehicle");
    Laid(v, "TENSOR_SCALE", "UMath::Vector4", 0);
    Laid(v, "MODEL", "Attrib::StringKey", 16);
    Laid(v, "DefaultPresetRide", "const char*", 32);
    Laid(v, "CollectionName", "const char*", 36);
    Laid(v, "engine_upgrades", "int", 40);
    Laid(v, "transmission_upgrades", "int", 44);
    Laid(v, "nos_upgrades", "int", 48);
    Laid(v, "brakes_upgrades", "int", 52);
    Laid(v, "MASS", "float", 56);
    Laid(v, "tires_upgrades", "int", 60);
    Laid(v, "VerbalType", "unsigned int", 64);
    Laid(v, "induction_upgrades", "int", 68);
    Laid(v, "chassis_upgrades", "int", 72);
    Laid(v, "HornType", "unsigned char", 76);
    Laid(v, "TrafficEngType", "unsigned char", 77);
    // The last two attributes are single bytes at 76 and 77, so 78 bytes are in use and the block
    // is rounded up to a multiple of its leading vector's 16 bytes.
    v.LayoutSize(80);
    // From here on the attributes have no fixed offset.
    Field(v, "CLASS", "Attrib::StringKey");
    Field(v, "WooshType", "int");
    Field(v, "Trailer", "Attrib::RefSpec");
    Field(v, "EventSequencer", "Attrib::StringKey");
    Array(v, "BEHAVIOR_ORDER", "Attrib::StringKey");
    for (const std::string &m : MechanicNames())
        Field(v, m.c_str(), "Attrib::StringKey");
    Field(v, "rigidbodyspecs", "Attrib::RefSpec");
    Field(v, "damagespecs", "Attrib::RefSpec");
    Field(v, "aivehicle", "Attrib::RefSpec");
    Array(v, "HandlingRating", "float");
    Field(v, "junkman", "Attrib::RefSpec");
    Field(v, "junkman_current", "int");
    // Each part class gives pvehicle an array of references under the part's name and a "_current"
    // number. The matching "_upgrades" numbers sit in the fixed layout above, so a new part name
    // also needs a Laid line there.
    for (const std::string &part : CarPartNames())
    {
        Array(v, part.c_str(), "Attrib::RefSpec");
        Field(v, (part + "_current").c_str(), "int");
    }

    ClassDesc &e = schema.Class("engine");
    Array(e, "TORQUE", "float");
    Array(e, "SPEED_LIMITER", "float");
    Array(e, "ENGINE_BRAKING", "float");
    for (const char *name : {"FLYWHEEL_MASS", "MAX_RPM", "RED_LINE", "IDLE"})
        Field(e, name, "float");
    ClassDesc &i = schema.Class("induction");
    for (const char *name : {"LOW_BOOST", "HIGH_BOOST", "SPOOL", "VACUUM", "PSI", "SPOOL_TIME_UP", "SPOOL_TIME_DOWN"})
        Field(i, name, "float");
    ClassDesc &n = schema.Class("nos");
    Field(n, "TORQUE_BOOST", "float");
    Field(n, "NOS_CAPACITY", "float");
    Field(n, "FLOW_RATE", "float");
    for (const char *name : {"NOS_DISENGAGE", "RECHARGE_MIN", "RECHARGE_MAX", "RECHARGE_MIN_SPEED", "RECHARGE_MAX_SPEED"})
        Field(n, name, "float");
    ClassDesc &t = schema.Class("transmission");
    Array(t, "GEAR_RATIO", "float");
    Array(t, "GEAR_EFFICIENCY", "float");
    Field(t, "FINAL_GEAR", "float");
    Field(t, "TORQUE_CONVERTER", "float");
    Field(t, "OPTIMAL_SHIFT", "float");
    Field(t, "TORQUE_SPLIT", "float");
    Array(t, "DIFFERENTIAL", "float");
    Field(t, "CLUTCH_SLIP", "float");
    Field(t, "SHIFT_SPEED", "float");
    ClassDesc &ti = schema.Class("tires");
    for (const char *name : {"RIM_SIZE", "SECTION_WIDTH", "ASPECT_RATIO", "STATIC_GRIP", "DYNAMIC_GRIP", "GRIP_SCALE"})
        Field(ti, name, "AxlePair");
    Field(ti, "YAW_SPEED", "float");
    Field(ti, "STEERING", "float");
    Array(ti, "YAW_CONTROL", "float");
    ClassDesc &c = schema.Class("chassis");
    Field(c, "AERO_COEFFICIENT", "float");
    Field(c, "DRAG_COEFFICIENT", "float");
    for (const char *name : {"RIDE_HEIGHT", "TRACK_WIDTH", "SPRING_STIFFNESS", "SPRING_PROGRESSION", "SHOCK_STIFFNESS",
                             "SHOCK_EXT_STIFFNESS", "SHOCK_VALVING", "SHOCK_DIGRESSION", "SWAYBAR_STIFFNESS", "TRAVEL"})
        Field(c, name, "AxlePair");
    for (const char *name :
         {"ROLL_CENTER", "WHEEL_BASE", "FRONT_AXLE", "FRONT_WEIGHT_BIAS", "AERO_CG", "RENDER_MOTION", "SHOCK_BLOWOUT"})
        Field(c, name, "float");
    ClassDesc &b = schema.Class("brakes");
    Field(b, "BRAKES", "AxlePair");
    Field(b, "BRAKE_LOCK", "AxlePair");
    Field(b, "EBRAKE", "float");
    ClassDesc &r = schema.Class("rigidbodyspecs");
    Field(r, "GRAVITY", "float");
    Field(r, "SLEEP_VELOCITY", "float");
    for (const char *name : {"DRAG", "DRAG_ANGULAR", "CG", "COLLISION_BOX_PAD", "GROUND_MOMENT_SCALE", "WORLD_MOMENT_SCALE"})
        Field(r, name, "UMath::Vector4");
    Field(r, "DEFAULT_COL_BOX", "Attrib::StringKey");
    ClassDesc &j = schema.Class("junkman");
    ClassDesc &p = schema.Class("presetride");
    // For "engine" this declares the array "engine_package" in junkman and the number "engine" in
    // presetride, the names that AddCar and AddPresetRide write.
    for (const std::string &part : CarPartNames())
    {
        Array(j, (part + "_package").c_str(), "JunkmanMod");
        Field(p, part.c_str(), "int");
    }
}

// Writes the part, rigidbodyspecs and junkman collections first, then the pvehicle collection that
// refers to them by name. The names come from CarDesc's PartName, TopName and JunkmanName on both
// sides, so references and collections cannot drift apart.
void AddCar(VaultSchema &schema, VaultDesc &vault, const CarDesc &car)
{
    AddCarClasses(schema);
    for (const char *name : {"pvehicle", "rigidbodyspecs", "junkman", "presetride"})
        Export(vault, name);
    for (const std::string &part : CarPartNames())
        Export(vault, part.c_str());

    const std::map<std::string, CarDesc::Record> &records = car.Records();
    for (const std::string &part : CarPartNames())
    {
        auto it = records.find(part);
        // Written for all seven parts, even one without settings, because the vehicle below refers
        // to a stock collection of each.
        Emit(vault.Collection(part.c_str(), car.PartName(part).c_str()),
             it == records.end() ? CarDesc::Record() : it->second);
        // With Upgrades("engine", 4) a car "viper" gets "viper_engine" and also
        // "viper_engine_top", whose parent is given as "viper_engine". The top collection sets
        // just the overrides and leaves the rest to that parent.
        if (car.Levels(part) > 0)
        {
            auto top = car.TopRecords().find(part);
            Emit(vault.Collection(part.c_str(), car.TopName(part).c_str(), car.PartName(part).c_str()),
                 top == car.TopRecords().end() ? CarDesc::Record() : top->second);
        }
    }
    // The collection is created even when there is nothing to set, since the vehicle's
    // "rigidbodyspecs" reference names it.
    if (auto it = records.find("rigidbodyspecs"); it != records.end())
        Emit(vault.Collection("rigidbodyspecs", car.Name().c_str()), it->second);
    else
        vault.Collection("rigidbodyspecs", car.Name().c_str());

    // Also created without any packages, for the vehicle's "junkman" reference.
    CollectionDesc &junk = vault.Collection("junkman", car.JunkmanName().c_str());
    for (const auto &[part, mods] : car.JunkmanPackages())
    {
        std::vector<AttribValue> values;
        for (const JunkmanModDesc &mod : mods)
            values.push_back(Junk(mod));
        junk.SetArray((part + "_package").c_str(), values);
    }

    // The vehicle: its defaults, then the references and levels the writer owns, then the overrides.
    CarDesc::Record vehicle;
    // Collected in a map first so that a later assignment to the same attribute replaces an
    // earlier one before anything is written to the vault.
    vehicle["MODEL"] = One(AttribValue::Key(car.ModelName().c_str()));
    vehicle["rigidbodyspecs"] = One(AttribValue::Ref("rigidbodyspecs", car.Name().c_str()));
    vehicle["junkman"] = One(AttribValue::Ref("junkman", car.JunkmanName().c_str()));
    for (const std::string &part : CarPartNames())
    {
        CarDesc::Setting refs;
        refs.array = true;
        refs.values.push_back(AttribValue::Ref(part.c_str(), car.PartName(part).c_str()));
        // One reference is added whatever the number of levels: four levels still give two entries
        // here, and the count itself goes into "_upgrades".
        if (car.Levels(part) > 0)
            refs.values.push_back(AttribValue::Ref(part.c_str(), car.TopName(part).c_str()));
        vehicle[part] = refs;
        vehicle[part + "_upgrades"] = One(car.Levels(part));
    }
    // Applied last so that the test's own settings win. Setting "engine_upgrades" on "pvehicle"
    // therefore changes the number without adding or removing a top part.
    if (auto it = records.find("pvehicle"); it != records.end())
        for (const auto &[attribute, setting] : it->second)
            vehicle[attribute] = setting;
    Emit(vault.Collection("pvehicle", car.Name().c_str()), vehicle);
}

// Declares and exports what it needs, so it works in a vault without any car. A part missing from
// levels is left unset, which is not the same as a level of 0.
void AddPresetRide(VaultSchema &schema, VaultDesc &vault, const char *name, const std::map<std::string, int> &levels)
{
    AddCarClasses(schema);
    Export(vault, "presetride");
    CollectionDesc &preset = vault.Collection("presetride", name);
    for (const auto &[part, level] : levels)
        preset.Set(part.c_str(), level);
}

SimHarness::Extra CarAttributes(const std::vector<CarDesc> &cars, const SimHarness::Extra &more)
{
    // The cars and the further extra are captured by value, because the returned function may run
    // after the caller's arguments are gone.
    return [cars, more](VaultSchema &schema, VaultDesc &vault)
    {
        AddCarClasses(schema);
        for (const CarDesc &car : cars)
            AddCar(schema, vault, car);
        // An empty extra, the default, must not be called. A given one runs after the cars, when
        // their classes and collections are already there.
        if (more)
            more(schema, vault);
    };
}

// Makes one bounds collection per car, keyed by the model name and not by the car's name.
BoundsWriter CarBounds(const std::vector<CarDesc> &cars)
{
    BoundsWriter writer;
    for (const CarDesc &car : cars)
    {
        if (!car.HasBounds())
            continue;
        BoundsCollectionDesc collection;
        collection.name = car.ModelName();
        // The root box sits at the origin and carries the flags for tests against world, objects
        // and ground. The child boxes added below have flags 0 and the same origin.
        collection.nodes.push_back(BoundsBox(car.ModelName(), car.HalfDimensions(), {0.0f, 0.0f, 0.0f},
                                             CollisionGeometry::kBounds_Box | CollisionGeometry::kBounds_PrimVsWorld |
                                                 CollisionGeometry::kBounds_PrimVsObjects |
                                                 CollisionGeometry::kBounds_PrimVsGround));
        // Set after BoundsBox returns, so the car's radius stands in place of whatever the helper
        // put there.
        collection.nodes.back().radius = car.BoundsRadius();
        for (const std::pair<std::string, UMath::Vector3> &part : car.PartBoxes())
            collection.nodes.back().children.push_back(BoundsBox(part.first, part.second, {0.0f, 0.0f, 0.0f}, 0));
        writer.Add(collection);
    }
    return writer;
}

CarBoundsChunk::CarBoundsChunk(const std::vector<CarDesc> &cars)
{
    bool any = false;
    for (const CarDesc &car : cars)
        any = any || car.HasBounds();
    // Cars that all lack bounds, or an empty list, count as loaded with no memory held, so
    // CarVault does not report a failure for them.
    if (!any)
    {
        mLoaded = true; // nothing to load, nothing to unload
        return;
    }
    BoundsWriter writer = CarBounds(cars);
    std::vector<uint8_t> bytes = writer.Chunk();
    // Game memory, 16-byte aligned as the loader's buffers.
    mBytes.reset(new unsigned char[bytes.size()]);
    memcpy(mBytes.get(), bytes.data(), bytes.size());
    // The loader gets a pointer into mBytes, and the destructor must hand the same address to the
    // unloader, so the buffer stays with this object. A refusal is reported as a non-fatal test
    // failure and IsLoaded() then returns false.
    mLoaded = LoaderBounds(reinterpret_cast<bChunk *>(mBytes.get())) == 1;
    EXPECT_TRUE(mLoaded) << "the cars' bounds chunk was refused";
}

CarBoundsChunk::~CarBoundsChunk()
{
    // Both tests are needed: mLoaded without bytes means there was nothing to load, and bytes
    // without mLoaded mean the loader refused the chunk.
    if (mLoaded && mBytes)
        UnloaderBounds(reinterpret_cast<bChunk *>(mBytes.get()));
}

CarVault::CarVault(const std::vector<CarDesc> &cars, const Extra &more)
{
    VaultSchema schema;
    schema.AddCommonTypes();
    VaultDesc db("db");
    db.ExportDatabase();
    // CarAttributes returns a function; it is called at once to fill the local schema and
    // database, which are needed only until the pack is built.
    CarAttributes(cars, more)(schema, db);
    mLoader = std::make_unique<PackLoader>(BuildVaultPack(schema, {db}));
    // Load is tried only if the pack opened. The bounds are loaded next in either case, and
    // IsLoaded() is true only when both parts succeeded.
    mLoaded = mLoader->IsOpen() && mLoader->Load("db") != nullptr;
    mBounds = std::make_unique<CarBoundsChunk>(cars);
    mLoaded = mLoaded && mBounds->IsLoaded();
}

CarVault::~CarVault()
{
    // Takes the bounds down before the attributes, the reverse of the order in which the
    // constructor loaded them.
    mBounds.reset();
    mLoader.reset();
}

// Looks the car up by the hash of its name in the loaded attribute data, so use the result while
// this vault still exists.
Attrib::Gen::pvehicle CarVault::Vehicle(const char *name) const
{
    return Attrib::Gen::pvehicle(Attrib::StringToKey(name));
}
} // namespace testsupport

// --- The car database's chunks ---

namespace testsupport
{
namespace
{
// Fills a fixed-size text field: zeroes it, then copies at most size - 1 characters, so the text
// is cut if needed and always ends in a zero. A 16-byte field holds 15 characters. The size must
// be at least 1, as size - 1 would wrap round at 0.
void Name(char *field, size_t size, const std::string &text)
{
    memset(field, 0, size);
    memcpy(field, text.data(), std::min(text.size(), size - 1));
}

// Strings at 4-byte offsets, each ending in at least one terminator.
class StringTable
{
  public:
    // Returns the string's position in 4-byte units. Adding "nos" first takes bytes 0 to 3 and
    // returns 0; adding "body" next takes 4 characters and 4 zeros and returns 1. Equal texts are
    // stored again each time. The 16-bit result limits the start of a string to byte 262,140.
    uint16_t Add(const std::string &text)
    {
        const size_t at = mBytes.size();
        mBytes.insert(mBytes.end(), text.begin(), text.end());
        mBytes.resize((mBytes.size() + 4) & ~size_t(3), 0);
        return static_cast<uint16_t>(at / 4);
    }
    const std::vector<uint8_t> &Bytes() const { return mBytes; }

  private:
    std::vector<uint8_t> mBytes;
};

// Writes the low byte first whatever the host's byte order: 0x12345678 becomes 78 56 34 12.
void Put32(std::vector<uint8_t> &out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void Put16(std::vector<uint8_t> &out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// The pack's tables as they are built, part by part.
struct PackTables
{
    StringTable strings;
    // For each table a count, followed by that many indices into attributes.
    std::vector<uint16_t> attributeTables;
    std::vector<uint8_t> attributes;
    std::vector<uint8_t> models;
    std::vector<uint32_t> typeNames;
    uint32_t numAttributes = 0;
    uint32_t numAttributeTables = 0;
    uint32_t numModels = 0;

    // Finds or adds a type by hash, so indices follow the order of first use. The index is stored
    // in one byte, which leaves room for 256 types.
    uint8_t TypeIndex(const std::string &carType)
    {
        const uint32_t hash = bStringHash(carType.c_str());
        for (size_t i = 0; i < typeNames.size(); ++i)
            if (typeNames[i] == hash)
                return static_cast<uint8_t>(i);
        typeNames.push_back(hash);
        return static_cast<uint8_t>(typeNames.size() - 1);
    }
    // Returns the table's position in half-words, not its number. With 3 attributes already
    // stored, a part with two more appends 2, 3, 4 and returns where the 2 stands. Attributes are
    // not shared between parts.
    uint16_t AttributeTable(const CarPartDesc &part)
    {
        // A part with hasAttributeTable set and no attributes still gets a table, consisting of
        // the count 0 alone, which is different from having no table.
        if (!part.hasAttributeTable && part.attributes.empty())
            return CarPart::kNoTable;
        const uint16_t at = static_cast<uint16_t>(attributeTables.size());
        attributeTables.push_back(static_cast<uint16_t>(part.attributes.size()));
        for (const CarPartAttribDesc &a : part.attributes)
        {
            attributeTables.push_back(static_cast<uint16_t>(numAttributes++));
            Put32(attributes, a.key);
            // Text takes precedence: when it is not empty, its string table index is written and
            // value is ignored.
            Put32(attributes, a.text.empty() ? a.value : strings.Add(a.text));
        }
        ++numAttributeTables;
        return at;
    }
    // Returns a row number, unlike AttributeTable's position. Each row has the same size: two
    // bytes, a half-word and five words, 24 bytes in all.
    uint16_t ModelTable(const CarPartDesc &part)
    {
        if (!part.hasModel)
            return CarPart::kNoTable;
        const CarModelDesc &m = part.model;
        models.push_back(m.templated ? 1 : 0);
        models.push_back(0);
        Put16(models, m.templated && !m.middle.empty() ? strings.Add(m.middle) : CarPartModelTable::kNoString);
        for (int lod = 0; lod < 5; ++lod)
        {
            // The templated byte written above decides how these words are read: finished hashes
            // as they are, or string table indices with kNoModel for an empty name.
            if (!m.templated)
                Put32(models, m.hashes[lod]);
            else
                Put32(models, m.names[lod].empty() ? CarPartModelTable::kNoModel : strings.Add(m.names[lod]));
        }
        return static_cast<uint16_t>(numModels++);
    }
};
} // namespace

std::vector<CarTypeInfo> DefaultCarTypes()
{
// Turns each enumerator in CAR_TYPE_LIST into its text. The position in names must equal the
// enumerator's value, because the index is used as the record's Type.
#define CAR_TYPE_TEXT(N) #N,
    static const char *const names[NUM_CARTYPES] = {CAR_TYPE_LIST(CAR_TYPE_TEXT)};
#undef CAR_TYPE_TEXT
    std::vector<CarTypeInfo> records(NUM_CARTYPES);
    for (int i = 0; i < NUM_CARTYPES; ++i)
    {
        CarTypeInfo &r = records[i];
        // Clears the whole record, so fields not assigned below are zero in the chunk, which is
        // written straight from this memory.
        memset(&r, 0, sizeof(r));
        Name(r.CarTypeName, sizeof(r.CarTypeName), names[i]);
        Name(r.BaseModelName, sizeof(r.BaseModelName), names[i]);
        Name(r.GeometryFilename, sizeof(r.GeometryFilename), std::string("CARS\\") + names[i] + "\\GEOMETRY.BIN");
        Name(r.ManufacturerName, sizeof(r.ManufacturerName), "MAKER");
        // This hash is taken of the upper-cased name, while the memory class below is hashed
        // exactly as written.
        r.CarTypeNameHash = bStringHashUpper(names[i]);
        r.Type = i;
        r.UsageType = CAR_USAGE_TYPE_RACING;
        r.CarMemTypeHash = bStringHash("Racing");
    }
    return records;
}

void WriteCarTypeChunk(ChunkWriter &w, const std::vector<CarTypeInfo> &records)
{
    w.Align(16);
    w.Data(BCHUNK_CAR_TYPE_INFO, records.data(), records.size() * sizeof(CarTypeInfo));
}

// The chunk starts with one pair of words per slot and carries no count, so exactly CARSLOTID_NUM
// pairs must come before the first override. An override takes four words: type name hash, slot
// and two types.
void WriteSlotTypeChunk(ChunkWriter &w, const std::vector<SlotTypeOverride> &overrides, uint32_t second)
{
    w.Align(4);
    w.Begin(BCHUNK_CAR_SLOT_TYPES);
    for (int slot = 0; slot < CARSLOTID_NUM; ++slot)
        w.Word(0xFFFFFFFFu).Word(second);
    for (const SlotTypeOverride &o : overrides)
        w.Word(o.CarTypeNameHash).Word(o.SlotId).Word(o.Types[0]).Word(o.Types[1]);
    w.End();
}

CarPartAttribDesc PartAttr(const char *name, uint32_t value)
{
    return CarPartAttribDesc{bStringHash(name), value, {}};
}

// An empty text makes a plain word of value 0 instead of a string, because AttributeTable tells
// the two apart by whether text is empty. The pointer must not be null.
CarPartAttribDesc PartStringAttr(const char *name, const char *text)
{
    return CarPartAttribDesc{bStringHash(name), 0, text};
}

// Encodes the tables in memory first, since the header chunk comes before them in the file and
// needs their counts.
size_t WriteCarPartPack(ChunkWriter &w, const CarPartPackDesc &desc)
{
    PackTables t;
    // Registers the listed types before any part is seen, which fixes their indices in the given
    // order, even for types no part uses.
    for (const std::string &type : desc.carTypes)
        t.TypeIndex(type);
    std::vector<std::pair<uint8_t, std::vector<uint8_t>>> parts;
    for (const CarPartDesc &p : desc.parts)
    {
        const uint8_t typeIndex = t.TypeIndex(p.carType);
        const uint32_t hash = p.nameHash != 0 ? p.nameHash : bStringHash(p.name.c_str());
        std::vector<uint8_t> record;
        Put16(record, static_cast<uint16_t>(hash));
        Put16(record, static_cast<uint16_t>(hash >> 16));
        record.push_back(static_cast<uint8_t>(p.partId));
        // Packs two numbers in one byte, the group in the low five bits and the level in the top
        // three: group 2 at level 3 gives 0x62. A level above 7 loses its upper bits.
        record.push_back(static_cast<uint8_t>((p.group & 0x1F) | (p.level << 5)));
        record.push_back(static_cast<uint8_t>(p.selector));
        record.push_back(typeIndex);
        Put16(record, t.strings.Add(p.name));
        Put16(record, t.AttributeTable(p));
        Put16(record, t.ModelTable(p));
        parts.emplace_back(typeIndex, record);
    }
    // Records refer to strings, attributes and models by stored positions, so they can be moved
    // freely. The stable sort keeps parts of one type in the order the test gave them.
    std::stable_sort(parts.begin(), parts.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    if (t.attributeTables.size() % 2 != 0)
        t.attributeTables.push_back(0); // an empty table keeps the next chunk aligned

    std::vector<uint8_t> header;
    // Fifteen words that have to line up with CarPartPack's fields. The counts are words 6, 8, 10,
    // 12 and 14, such as the number of parts at byte 56.
    const uint32_t words[15] = {0, 0, 1, 0, 0, 0, t.numAttributeTables, 0, t.numAttributes, 0,
                                static_cast<uint32_t>(t.typeNames.size()), 0, t.numModels, 0,
                                static_cast<uint32_t>(parts.size())};
    for (uint32_t word : words)
        Put32(header, word);
    std::vector<uint8_t> tables;
    for (uint16_t half : t.attributeTables)
        Put16(tables, half);
    std::vector<uint8_t> typeNames;
    for (uint32_t hash : t.typeNames)
        Put32(typeNames, hash);
    std::vector<uint8_t> partBytes;
    for (const auto &p : parts)
        partBytes.insert(partBytes.end(), p.second.begin(), p.second.end());

    w.Align(4);
    w.Begin(BCHUNK_CAR_PART_PACK);
    // Taken after Begin and before the first nested chunk: that chunk opens with 8 bytes of ID and
    // size, and the header's data follows them.
    const size_t headerAt = w.Size() + 8;
    const std::vector<uint8_t> *chunks[7] = {&header, &t.strings.Bytes(), &tables, &t.attributes, &t.models, &typeNames,
                                             &partBytes};
    // The IDs run from 0x00034603 to 0x00034609 in array order, so reordering chunks would give
    // tables the wrong IDs.
    for (int i = 0; i < 7; ++i)
        w.Data(0x00034603u + static_cast<uint32_t>(i), *chunks[i]);
    w.End();
    return headerAt;
}

PresetCar StockPreset(const char *carTypeName, const char *presetName)
{
    PresetCar preset{};
    Name(preset.CarTypeName, sizeof(preset.CarTypeName), carTypeName);
    Name(preset.PresetName, sizeof(preset.PresetName), presetName);
    for (uint32_t &entry : preset.PartNameHashes)
        entry = kPresetCarEntryStock;
    return preset;
}

void WritePresetChunk(ChunkWriter &w, const std::vector<PresetCar> &presets)
{
    w.Align(16);
    w.Data(BCHUNK_FE_PRESET_CARS, presets.data(), presets.size() * sizeof(PresetCar));
}

// Allocates 16 bytes more than the file. If verification fails nothing is loaded and mChunks stays
// empty, so the destructor has nothing to unload.
CarDataChunks::CarDataChunks(const std::vector<uint8_t> &file) : mBytes(new unsigned char[file.size() + 16])
{
    memcpy(mBytes.get(), file.data(), file.size());
    const int size = static_cast<int>(file.size());
    mVerified = bVerifyChunks(mBytes.get(), size) < 0;
    if (!mVerified)
        return;
    // Steps over each chunk by its 8-byte header and its data: a chunk of size 40 at 0 puts the
    // next one at 48.
    for (int at = 0; at < size;)
    {
        bChunk *chunk = reinterpret_cast<bChunk *>(mBytes.get() + at);
        mChunks.push_back(chunk);
        // ID 0 is a padding chunk and goes to no loader. The preset loader is tried only when
        // LoaderCarInfo returns 0 for the chunk.
        if (chunk->GetID() != 0 && LoaderCarInfo(chunk) == 0)
            LoaderFEPresetCars(chunk);
        at += 8 + chunk->GetSize();
    }
}

CarDataChunks::~CarDataChunks()
{
    // Counts down with an unsigned index: three chunks are visited as 2, 1, 0, and an empty list
    // ends at once. The bytes are still alive here, as members are destroyed after this body.
    for (size_t i = mChunks.size(); i-- > 0;)
        if (mChunks[i]->GetID() != 0 && UnloaderCarInfo(mChunks[i]) == 0)
            UnloaderFEPresetCars(mChunks[i]);
}

void AddEcarClass(VaultSchema &schema)
{
    Field(schema.Class("ecar"), "IsSkinned", "int");
}

void AddSkinnedCarType(VaultSchema &schema, VaultDesc &vault, const char *carTypeName, int skinned)
{
    AddEcarClass(schema);
    Export(vault, "ecar");
    std::string lower(carTypeName);
    // The cast to unsigned char is required because tolower is undefined for negative values.
    // "RACER00" becomes the collection name "racer00".
    for (char &c : lower)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    vault.Collection("ecar", lower.c_str()).Set("IsSkinned", skinned);
}
CarDesc SimpleCar(const std::string &name)
{
    // RacerCar sets the valving and digression to zero; the calls below replace those two pairs
    // and leave the spring and damping rates alone.
    CarDesc car = RacerCar(name);
    car.Mechanic("BEHAVIOR_MECHANIC_SUSPENSION", "SuspensionSimple")
        .Set("chassis", "SHOCK_VALVING", Pair(SimpleSpec::kValving, SimpleSpec::kValving))
        .Set("chassis", "SHOCK_DIGRESSION", Pair(SimpleSpec::kDigression, SimpleSpec::kDigression));
    return car;
}

CarDesc TrailerCar(const std::string &name)
{
    // The empty engine prototype removes just the mechanic. The car keeps its engine record, so
    // AddCar still writes that collection and the vehicle's reference to it.
    CarDesc car = RacerCar(name);
    car.Set("pvehicle", "MASS", TrailerSpec::kMass)
        .Set("pvehicle", "CLASS", AttribValue::Key("TRAILER"))
        .Mechanic("BEHAVIOR_MECHANIC_RIGIDBODY", "RBTrailer")
        .Mechanic("BEHAVIOR_MECHANIC_SUSPENSION", "SuspensionTrailer")
        .Mechanic("BEHAVIOR_MECHANIC_ENGINE", "");
    return car;
}

SimHarness::Extra SimSurfaces(const std::vector<SimSurfaceDesc> &surfaces, const SimHarness::Extra &more)
{
    // Captures copies for the same reason as CarAttributes, so the surfaces passed in need not
    // outlive the call.
    return [surfaces, more](VaultSchema &schema, VaultDesc &vault)
    {
        ClassDesc &c = schema.Class("simsurface");
        for (const char *field :
             {"GROUND_FRICTION", "WORLD_FRICTION", "DRIVE_GRIP", "LATERAL_GRIP", "ROLLING_RESISTANCE", "STICK"})
            if (c.Find(field) == nullptr)
                c.Field(field, "float");
        vault.ExportClass("simsurface");
        // Sets all six fields for each surface, so none depends on a value inherited from
        // elsewhere.
        for (const SimSurfaceDesc &s : surfaces)
            vault.Collection("simsurface", s.name.c_str())
                .Set("GROUND_FRICTION", 1.0f)
                .Set("WORLD_FRICTION", 1.0f)
                .Set("DRIVE_GRIP", s.driveGrip)
                .Set("LATERAL_GRIP", s.lateralGrip)
                .Set("ROLLING_RESISTANCE", s.rollingResistance)
                .Set("STICK", 0.0f);
        if (more)
            more(schema, vault);
    };
}
} // namespace testsupport
