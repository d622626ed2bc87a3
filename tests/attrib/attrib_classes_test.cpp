/*
 * Checks the generated attribute classes, which are typed handles over collections, from three
 * sides. The first tests compare the static class table and the compile-time hash with the runtime
 * hash, and read handles with no database present. The fixture tests then build classes and
 * collections by hand, writing values at the byte offsets the generated accessors expect. The last
 * test sends the same kinds of data through vault packs, with parents and references that cross
 * from one vault to another. Throughout, a value that cannot be found must read as zero or empty.
 */
#include "attrib/attrib_classes.h"

#include "attrib/attrib_key.h"
#include "attrib/collection.h"
#include "attrib/database.h"
#include "attrib/instance_fixture.h"
#include "attrib/refspec.h"
#include "support/vault_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

using namespace AttribInstanceTest;
using Attrib::Collection;
using Attrib::Definition;
using Attrib::RefSpec;
using Attrib::StringKey;
namespace Gen = Attrib::Gen;

TEST(AttribGenClasses, KeysAreNameHashesAndLayoutsHaveTheirSizes)
{
    // The classes with a fixed layout and its size in bytes. A class that is missing here is
    // expected to have size 0, which applies to 28 of the 59.
    const std::map<std::string, unsigned int> sizes = {
        {"aivehicle", 12},       {"audiosystem", 64},     {"brakes", 20},
        {"camerainfo", 132},     {"chassis", 116},        {"chopperspecs", 108},
        {"damagespecs", 104},    {"ecar", 288},           {"effects", 16},
        {"emitterdata", 292},    {"emittergroup", 136},   {"engine", 96},
        {"engineaudio", 176},    {"frontend", 100},       {"fuelcell_emitter", 148},
        {"gameplay", 8},         {"induction", 28},       {"light_flares_cg", 44},
        {"lightmaterials", 144}, {"music", 56},           {"pursuitlevels", 200},
        {"pvehicle", 80},        {"rigidbodyspecs", 272}, {"shiftpattern", 88},
        {"simsurface", 252},     {"smackable", 40},       {"speech", 32},
        {"speechtune", 180},     {"system", 232},         {"trafficpattern", 4},
        {"visuallook", 224},
    };
    ASSERT_EQ(Gen::kNumClasses, 59u);
    unsigned int laidOut = 0;
    for (unsigned int i = 0; i < Gen::kNumClasses; ++i)
    {
        const Gen::ClassInfo &c = Gen::kClassInfo[i];
        // The table stores precomputed keys, so each is hashed again from its name to catch an
        // entry whose name and key do not belong together.
        EXPECT_EQ(c.mKey, Attrib::StringHash32(c.mName)) << c.mName;
        auto it = sizes.find(c.mName);
        EXPECT_EQ(c.mLayoutSize, it == sizes.end() ? 0u : it->second) << c.mName;
        laidOut += c.mLayoutSize != 0;
        if (i > 0)
        {
            // Strictly rising names prove both that the table is sorted and that it holds no
            // duplicates.
            EXPECT_LT(strcmp(Gen::kClassInfo[i - 1].mName, c.mName), 0); // each class once
        }
    }
    // Catches the reverse mistake: a name listed in sizes but absent from the table would not be
    // noticed by the loop.
    EXPECT_EQ(laidOut, sizes.size());
    // Literal keys pin the hash itself. The loop would still pass if the table and StringHash32
    // changed together, but stored data would no longer match.
    EXPECT_EQ(Gen::pvehicle::ClassKey(), 0x4A97EC8Fu);
    EXPECT_EQ(Gen::visuallook::ClassKey(), 0x339F7D3Du);
    EXPECT_EQ(Gen::audioimpact::ClassKey(), 0xFBFFB107u);
    EXPECT_EQ(Gen::system::ClassKey(), 0x4E8DCE05u);
    // A generated handle adds no data of its own to Instance, so it can be treated as a plain view
    // of one.
    EXPECT_EQ(sizeof(Gen::pvehicle), sizeof(Attrib::Instance));
}

TEST(AttribGenHash, CompileTimeKeysMatchTheRuntimeHash)
{
    // Lengths around the 12-byte blocks, and a byte above 0x7F.
    const char *const names[] = {"a",
                                 "abc",
                                 "default",
                                 "elevenchars",
                                 "twelve_chars",
                                 "thirteen_char",
                                 "exactly_twenty_four_byte",
                                 "twenty_five_bytes_exactly",
                                 "caf\xE9",
                                 "pvehicle"};
    // The lengths 11, 12 and 13, then 24 and 25, fall on either side of a block end, where the
    // tail handling changes. The byte 0xE9 is negative where char is signed, so a version that
    // forgets to widen it as unsigned would differ.
    for (const char *name : names)
        EXPECT_EQ(Gen::Hash32(name), Attrib::StringHash32(name)) << name;
    EXPECT_EQ(Gen::Hash32(""), 0u);
    // Fails the build, not the test run, if Hash32 can no longer be evaluated at compile time.
    static_assert(Gen::Hash32("default") == 0xEEC2271Au, "compile-time key");
}

TEST(AttribGenClasses, WithoutADatabaseEveryReadIsZero)
{
    // The key cannot be looked up without a database, so the handle stays unbound and its
    // accessors read from a shared area of zeros. A write there would show up in every other
    // unbound handle, which is why the setter must refuse.
    Gen::pvehicle car(0x1234u);
    EXPECT_FALSE(car.IsValid());
    EXPECT_EQ(car.MASS(), 0.0f);
    EXPECT_TRUE(car.MODEL().IsEmpty());
    EXPECT_EQ(car.DefaultPresetRide().Get(), nullptr);
    EXPECT_EQ(car.TrafficEngType(), 0);
    EXPECT_FALSE(car.Set_MASS(1.0f)); // the default area is never written
    Gen::system sys(0x1234u);
    EXPECT_EQ(sys.Num_SimTasks(), 0u);
    EXPECT_TRUE(sys.SimTasks(0).IsEmpty());
    EXPECT_EQ(sys.Num_SimSubSystems(), 0u);
    Gen::visuallook look;
    EXPECT_EQ(look.BlackBloomCurve()[3][3], 0.0f);
    EXPECT_EQ(Gen::pvehicle::GetClass(), nullptr);
    // No class means no key can be generated, and 0 reports that.
    EXPECT_EQ(look.GenerateUniqueKey("look", false), 0u);
}

// Classes built at run time with the generated classes' attribute names and offsets.
class AttribGenRuntime : public Fixture
{
  protected:
    void SetUp() override
    {
        // Must run first, since MakeClass and Make below depend on what the base fixture sets up.
        Fixture::SetUp();
        const uint8_t L = Definition::kInLayout;
        // Each row gives name, type, offset, element count and flags, and the last argument is the
        // layout size. The offsets must equal those built into the generated accessors, because
        // the tests write by offset and read by accessor.
        pvehicle = MakeClass("pvehicle",
                             {
                                 {"TENSOR_SCALE", "UMath::Vector4", 0, 1, L},
                                 {"MODEL", "Attrib::StringKey", 16, 1, L},
                                 {"DefaultPresetRide", "const char*", 32, 1, L},
                                 {"CollectionName", "const char*", 36, 1, L},
                                 {"engine_upgrades", "int", 40, 1, L},
                                 {"MASS", "float", 56, 1, L},
                                 {"VerbalType", "int", 64, 1, L},
                                 {"HornType", "unsigned char", 76, 1, L},
                                 {"TrafficEngType", "unsigned char", 77, 1, L},
                             },
                             80);
        // SimTasks is stored inside the layout as an 8-byte array header followed by 14 keys of 16
        // bytes: 8 + 14 * 16 = 232, the size given. SimSubSystems lacks the layout flag and is
        // stored as a separate node.
        system = MakeClass("system",
                           {
                               {"SimTasks", "Attrib::StringKey", 0, 14, L | Definition::kArray},
                               {"SimSubSystems", "Attrib::StringKey", 0, 0, Definition::kArray},
                           },
                           232);
        // The 4-byte layout holds CollectionName alone; SpawnTime and Vehicles are nodes, so their
        // offset of 0 does not overlap it. SpeedHighway and SpeedStreet are left undeclared, and
        // later tests count on that.
        traffic = MakeClass("trafficpattern",
                            {
                                {"CollectionName", "const char*", 0, 1, L},
                                {"SpawnTime", "float", 0, 1, 0},
                                {"Vehicles", "TrafficPatternRecord", 0, 0, Definition::kArray},
                            },
                            4);
        ASSERT_TRUE(pvehicle && system && traffic);
    }

    Attrib::Class *pvehicle = nullptr;
    Attrib::Class *system = nullptr;
    Attrib::Class *traffic = nullptr;
};

TEST_F(AttribGenRuntime, TypedReadsInheritAndFallBackToZero)
{
    // The parent's layout has to be filled before the child is made. The child copies the bytes at
    // that moment, so a later write to the parent would not reach it.
    Collection *base = Make(pvehicle, nullptr, "default");
    PutLaid(base, 56, 1400.0f);
    PutLaid(base, 77, static_cast<unsigned char>(9));
    const StringKey model("viper");
    PutLaid(base, 16, model);
    Collection *child = Make(pvehicle, base, "viper"); // starts as a byte copy of the parent
    PutLaid(child, 40, 3);

    Gen::pvehicle car(Key("viper"));
    ASSERT_TRUE(car.IsValid());
    // Laid-out values are read straight from the child's own layout, with no walk to the parent.
    EXPECT_EQ(car.GetLayoutPointer(), child->GetLayout());
    EXPECT_FLOAT_EQ(car.MASS(), 1400.0f);
    EXPECT_EQ(car.TrafficEngType(), 9);
    EXPECT_EQ(car.MODEL(), model);
    EXPECT_EQ(car.engine_upgrades(), 3);
    // The class made in SetUp does not declare this attribute, and its bytes in the layout were
    // not written, so it reads 0.
    EXPECT_EQ(car.brakes_upgrades(), 0);
    // The 3 was written to the child's copy, so the parent must still read 0.
    EXPECT_EQ(Gen::pvehicle(Key("default")).engine_upgrades(), 0);
    EXPECT_EQ(Gen::pvehicle::GetClass(), pvehicle);

    Collection *tasks = Make(system, nullptr, "default");
    // The layout of this class begins with the SimTasks array header. Element i is at 8 + 16 * i,
    // which gives the offsets 8 and 24 used below.
    auto *header = static_cast<Attrib::Array *>(tasks->GetLayout());
    header->SetCount(2);
    PutLaid(tasks, 8, StringKey("SimStart"));
    PutLaid(tasks, 24, StringKey("Physics"));
    StringKey *subs = Add<StringKey>(tasks, "SimSubSystems", 1);
    *subs = StringKey("WRoadNetwork");
    Gen::system sys(Key("default"));
    EXPECT_EQ(sys.Num_SimTasks(), 2u);
    EXPECT_EQ(sys.SimTasks(1), StringKey("Physics"));
    // Index 2 lies within the capacity of 14 but not within the count of 2, so the count is what
    // limits reads.
    EXPECT_TRUE(sys.SimTasks(2).IsEmpty()); // at the count
    EXPECT_EQ(sys.Num_SimSubSystems(), 1u);
    EXPECT_EQ(sys.SimSubSystems(0), StringKey("WRoadNetwork"));
    EXPECT_TRUE(sys.SimSubSystems(1).IsEmpty());
}

TEST_F(AttribGenRuntime, NodeValuesAndReferencesThroughTheParentChain)
{
    Collection *other = Make(pvehicle, nullptr, "viper");
    Collection *base = Make(traffic, nullptr, "default");
    *Add<float>(base, "SpawnTime", 1) = 2.5f;
    auto *vehicles = static_cast<TrafficPatternRecord *>(Add<void>(base, "Vehicles", 2));
    vehicles[0].Vehicle = RefSpec(Key("pvehicle"), Key("viper"));
    vehicles[0].Rate = 0.25f;
    vehicles[1].Percent = 40;
    // "city" gets no nodes of its own, so every value read through it below has to be found in its
    // parent.
    Collection *city = Make(traffic, base, "city");

    Gen::trafficpattern pattern(Key("city"));
    EXPECT_FLOAT_EQ(pattern.SpawnTime(), 2.5f);
    EXPECT_FLOAT_EQ(pattern.SpeedHighway(), 0.0f); // not declared by the class
    ASSERT_EQ(pattern.Num_Vehicles(), 2u);
    EXPECT_FLOAT_EQ(pattern.Vehicles(0).Rate, 0.25f);
    EXPECT_EQ(pattern.Vehicles(1).Percent, 40u);
    // An index past the end yields a zeroed record, whose empty reference in turn resolves to
    // null.
    EXPECT_EQ(pattern.Vehicles(2).Percent, 0u);
    EXPECT_EQ(pattern.Vehicles(2).Vehicle.GetCollection(), nullptr);
    // The reference resolves lazily, and a handle of the referenced class binds through it.
    Gen::pvehicle car(pattern.Vehicles(0).Vehicle);
    EXPECT_EQ(car.GetConstCollection(), other);
    // The accessor returns the stored record and not a copy, so the collection found while binding
    // car is cached in the record and can be seen by a second read.
    EXPECT_EQ(pattern.Vehicles(0).Vehicle.GetCachedCollection(), other);
    // A handle of the wrong class stays unbound rather than read another layout.
    Gen::pvehicle wrong(static_cast<const Collection *>(city));
    // MASS sits at offset 56, far beyond the 4-byte layout of "city". Binding here would read
    // outside that layout, so the class must be checked first.
    EXPECT_FALSE(wrong.IsValid());
    EXPECT_EQ(wrong.MASS(), 0.0f);
    Gen::trafficpattern converted = Gen::trafficpattern::ConvertFromInstance(car.GetBase());
    EXPECT_FALSE(converted.IsValid());
    // The record's cached reference is dropped with the collection's node data.
    city->Clean();
    // The records are stored in base and were merely inherited by "city", so cleaning "city" alone
    // would leave the cached reference in place.
    base->Clean();
    EXPECT_EQ(pattern.Vehicles(0).Vehicle.GetCachedCollection(), nullptr);
}

TEST_F(AttribGenRuntime, SettersWriteOnlyIntoAPrivateCopy)
{
    Collection *base = Make(traffic, nullptr, "default");
    *Add<float>(base, "SpawnTime", 1) = 2.5f;
    auto *vehicles = static_cast<TrafficPatternRecord *>(Add<void>(base, "Vehicles", 1));
    vehicles[0].Rate = 0.5f;
    // A vault-like shared collection to copy from: built through a record, so it is not dynamic.
    std::vector<uint32_t> words(8, 0);
    // Fields not set below stay zero, so the new collection has no nodes of its own and takes
    // SpawnTime and Vehicles from "default".
    auto *record = reinterpret_cast<Attrib::CollectionLoadData *>(words.data());
    record->mKey = Key("shared");
    record->mClass = Key("trafficpattern");
    record->mParent = Key("default");
    std::vector<uint32_t> layout(1, 0); // game memory: heap, below 4 GB
    record->mLayout = layout.data();
    Collection *shared = Collection::Create(*record, unsigned(words.size() * 4), vault);
    ASSERT_NE(shared, nullptr);
    collections.push_back(shared);

    Gen::trafficpattern pattern(Key("shared"));
    // Refused because the handle is bound to shared data. Modify then moves the handle to a
    // private collection under a fresh key, after which the same call succeeds.
    EXPECT_FALSE(pattern.Set_SpawnTime(9.0f));
    ASSERT_TRUE(pattern.Modify(pattern.GenerateUniqueKey("mine", false), 1));
    EXPECT_TRUE(pattern.Set_SpawnTime(9.0f));
    EXPECT_FLOAT_EQ(pattern.SpawnTime(), 9.0f);
    TrafficPatternRecord changed{RefSpec(), 0.75f, 1, 2};
    // Index 1 equals the current count, so the array grows from 1 to 2. The inherited elements
    // have to be copied into the private array first, or element 0 would lose its rate of 0.5.
    ASSERT_TRUE(pattern.Set_Vehicles(1, changed));
    ASSERT_EQ(pattern.Num_Vehicles(), 2u);
    EXPECT_FLOAT_EQ(pattern.Vehicles(0).Rate, 0.5f); // inherited element kept
    EXPECT_FLOAT_EQ(pattern.Vehicles(1).Rate, 0.75f);
    EXPECT_FALSE(pattern.Set_SpeedStreet(1.0f)); // the class does not declare it
    // The shared data is untouched.
    Gen::trafficpattern original(Key("shared"));
    EXPECT_FLOAT_EQ(original.SpawnTime(), 2.5f);
    EXPECT_EQ(original.Num_Vehicles(), 1u);
    // Drops the private copy and binds the handle to the shared collection again, which brings the
    // inherited 2.5 back.
    pattern.Unmodify();
    EXPECT_FLOAT_EQ(pattern.SpawnTime(), 2.5f);
}

// Vault packs ------------------------------------------------------------------------------------

namespace
{
// A TrafficPatternRecord value in vault bytes: a reference to (class, collection), no cache.
testsupport::AttribValue TrafficRecord(const char *cls, const char *collection, float rate, uint32_t max)
{
    // Bytes 0 to 7 hold the two keys, 8 to 11 the cached pointer, 12 to 15 the rate and 16 to 19
    // the maximum. The cache must be zero so that the reference is looked up on first use and not
    // taken as already resolved.
    unsigned char bytes[24] = {};
    uint32_t keys[2] = {Attrib::StringToKey(cls), Attrib::StringToKey(collection)};
    memcpy(bytes, keys, 8);
    memcpy(bytes + 12, &rate, 4);
    memcpy(bytes + 16, &max, 4);
    return testsupport::AttribValue::Bytes(bytes, sizeof(bytes));
}
} // namespace

TEST(AttribGenVault, PacksLoadAndReadThroughGeneratedClasses)
{
    testsupport::VaultSchema schema;
    schema.AddCommonTypes();
    // The size must match the 24 bytes that TrafficRecord produces for each array element.
    schema.Type("TrafficPatternRecord", 24);
    // The last field is one byte at offset 77, so the fields end at 78. The size is set to 80 to
    // match the generated class.
    schema.Class("pvehicle")
        .Laid("TENSOR_SCALE", "UMath::Vector4", 0)
        .Laid("MODEL", "Attrib::StringKey", 16)
        .Laid("DefaultPresetRide", "const char*", 32)
        .Laid("CollectionName", "const char*", 36)
        .Laid("engine_upgrades", "int", 40)
        .Laid("MASS", "float", 56)
        .Laid("HornType", "unsigned char", 76)
        .Laid("TrafficEngType", "unsigned char", 77)
        .LayoutSize(80);
    schema.Class("system")
        .LaidArray("SimTasks", "Attrib::StringKey", 0, 14)
        .Array("SimSubSystems", "Attrib::StringKey");
    schema.Class("trafficpattern")
        .Laid("CollectionName", "const char*", 0)
        .Field("SpawnTime", "float")
        .Array("Vehicles", "TrafficPatternRecord");

    testsupport::VaultDesc db("db");
    // Only this vault exports the database and the classes. The "frontend" vault brings nothing
    // but collections, so it has to be loaded second.
    db.ExportDatabase().ExportClass("pvehicle").ExportClass("system").ExportClass("trafficpattern");
    db.Collection("pvehicle", "default")
        .Set("MASS", 1500.0f)
        .Set("MODEL", testsupport::AttribValue::Key("base"))
        .Set("DefaultPresetRide", testsupport::AttribValue::String("stock"));
    // TrafficEngType is declared as one byte, so its value is given an explicit type; a plain 5
    // would be an int.
    db.Collection("pvehicle", "viper", "default")
        .Set("engine_upgrades", 3)
        .Set("TrafficEngType", testsupport::AttribValue::Of<unsigned char>(5));
    db.Collection("system", "default")
        .SetArray("SimTasks", {testsupport::AttribValue::Key("SimStart"), testsupport::AttribValue::Key("Physics")})
        .SetArray("SimSubSystems", {testsupport::AttribValue::Key("WRoadNetwork")});
    testsupport::VaultDesc fe("frontend");
    // The parent "viper" is in the other vault, giving the chain "fe_car", "viper", "default"
    // across both.
    fe.Collection("pvehicle", "fe_car", "viper").Set("MASS", 1200.0f);
    // The second record names "none", a collection that neither vault defines, to test a reference
    // that cannot be resolved.
    fe.Collection("trafficpattern", "default")
        .Set("SpawnTime", 4.0f)
        .SetArray("Vehicles", {TrafficRecord("pvehicle", "fe_car", 0.5f, 6), TrafficRecord("pvehicle", "none", 1, 1)});

    std::vector<uint8_t> pack = testsupport::BuildVaultPack(schema, {db, fe});
    ASSERT_FALSE(pack.empty());
    testsupport::PackLoader loader(pack, "GLOBAL\\ATTRIBUTES.BIN");
    ASSERT_TRUE(loader.IsOpen());
    ASSERT_NE(loader.Load("db"), nullptr);
    ASSERT_NE(loader.Load("frontend"), nullptr);

    // Handles go before the vaults do.
    {
        Gen::pvehicle car(Attrib::StringToKey("fe_car"));
        ASSERT_TRUE(car.IsValid());
        EXPECT_FALSE(car.IsDynamic());
        // The nearest value wins: 1200 from "fe_car" hides the 1500 set in "default".
        EXPECT_FLOAT_EQ(car.MASS(), 1200.0f); // its own
        EXPECT_EQ(car.engine_upgrades(), 3);  // from "viper" in the other vault
        EXPECT_EQ(car.TrafficEngType(), 5);
        EXPECT_EQ(car.MODEL(), StringKey("base")); // from "default"
        EXPECT_STREQ(car.DefaultPresetRide(), "stock");
        EXPECT_EQ(car.HornType(), 0); // set nowhere
        EXPECT_EQ(car.TENSOR_SCALE()[2], 0.0f);
        EXPECT_EQ(car.CollectionName().Get(), nullptr);
        EXPECT_EQ(car.GetParent(), Attrib::StringToKey("viper"));

        Gen::system sys(Attrib::StringToKey("default"));
        ASSERT_EQ(sys.Num_SimTasks(), 2u);
        EXPECT_STREQ(sys.SimTasks(0).GetString(), "SimStart");
        EXPECT_EQ(sys.SimTasks(1), StringKey("Physics"));
        EXPECT_TRUE(sys.SimTasks(5).IsEmpty());
        ASSERT_EQ(sys.Num_SimSubSystems(), 1u);
        EXPECT_EQ(sys.SimSubSystems(0).GetHash32(), Attrib::StringHash32("WRoadNetwork"));

        {
            Gen::trafficpattern pattern(Attrib::StringToKey("default"));
            EXPECT_FLOAT_EQ(pattern.SpawnTime(), 4.0f);
            ASSERT_EQ(pattern.Num_Vehicles(), 2u);
            EXPECT_EQ(pattern.Vehicles(0).MaxInstances, 6u);
            Gen::pvehicle referenced(pattern.Vehicles(0).Vehicle);
            EXPECT_EQ(referenced.GetCollection(), Attrib::StringToKey("fe_car"));
            EXPECT_EQ(pattern.Vehicles(1).Vehicle.GetCollection(), nullptr);
            Gen::pvehicle fallback;
            // The reference to "none" finds nothing, so the handle binds to the "default"
            // collection of its class and reads 1500.
            fallback.ChangeWithDefault(pattern.Vehicles(1).Vehicle);
            EXPECT_EQ(fallback.GetCollection(), Attrib::StringToKey("default"));
            EXPECT_FLOAT_EQ(fallback.MASS(), 1500.0f);

            Gen::pvehicle missing(Attrib::StringToKey("nothing"));
            // A plain lookup by key has no such fallback: the handle stays unbound and reads 0,
            // not the 1500 of "default".
            EXPECT_EQ(missing.MASS(), 0.0f);
            EXPECT_TRUE(missing.MODEL().IsEmpty());
        }
    }
    // Unloading cleans the cached references and empties the database.
    loader.UnloadAll();
    EXPECT_EQ(Attrib::Database::sThis, nullptr);
}
