#include "attrib/asset.h"
#include "attrib/attrib_alloc.h"
#include "attrib/collection.h"
#include "attrib/database.h"
#include "attrib/export_policy.h"
#include "attrib/refspec.h"
#include "attrib/vault.h"
#include "attrib/vault_pack.h"
#include "base/bprintf.h"
#include "data/disc_report.h"
#include "support/vault_writer.h"
#include "support/report_log.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace vault_test
{
using testsupport::AttribValue;
using testsupport::VltImage;

uint32_t Key(const char *name)
{
    return Attrib::StringToKey(name);
}

testsupport::VaultSchema CarSchema()
{
    testsupport::VaultSchema schema;
    schema.AddCommonTypes();
    schema.Class("pvehicle")
        .Laid("MASS", "float", 0)
        .LaidArray("GEARS", "int", 4, 6)
        .Hidden("SECRET", "int", 36)
        .Field("MODEL", "Attrib::StringKey")
        .Field("NAME", "const char*")
        .Field("TOP", "int")
        .Field("ENGINE", "Attrib::RefSpec")
        .Array("TAGS", "int")
        .Array("TINTS", "UMath::Vector4");
    return schema;
}

std::vector<testsupport::VaultDesc> CarVaults()
{
    testsupport::VaultDesc db("db");
    db.ExportDatabase().ExportClass("pvehicle");
    db.Collection("pvehicle", "default").Set("MASS", 1000.0f).SetArray("GEARS", {1, 2, 3}).Set("TOP", 5);
    db.Collection("pvehicle", "viper", "default")
        .Set("MODEL", AttribValue::Key("viper"))
        .Set("NAME", AttribValue::String("Viper GTS"))
        .Set("SECRET", 77)
        .Set("ENGINE", AttribValue::Ref("engine", "v10"))
        .SetArray("TAGS", {4, 5})
        .SetArray("TINTS", std::vector<AttribValue>{AttribValue::Of(std::array<float, 4>{1, 2, 3, 4})});
    testsupport::VaultDesc fe("frontend");
    fe.Collection("pvehicle", "fe_car", "viper").Set("TOP", 9).SetArray("GEARS", {7});
    return {db, fe};
}

template <typename T>
T Read(const Attrib::Collection *c, const char *attribute, unsigned int index = 0)
{
    const void *p = c->GetData(Key(attribute), index);
    EXPECT_NE(p, nullptr) << attribute;
    T value{};
    if (p)
        memcpy(&value, p, sizeof(T));
    return value;
}

class VaultLoading : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Attrib::Database::GetExportPolicies();
        baseline = Attrib::gCurrMemory;
    }
    void TearDown() override
    {
        EXPECT_EQ(Attrib::Database::sThis, nullptr);
        EXPECT_EQ(Attrib::gCurrMemory, baseline) << "attribute memory left behind";
    }
    uint32_t baseline = 0;
};

TEST_F(VaultLoading, WriterPackLoadsTwoVaultsWithParentInheritance)
{
    std::vector<uint8_t> pack = testsupport::BuildVaultPack(CarSchema(), CarVaults());
    {
        testsupport::PackLoader loader(pack);
        ASSERT_NE(loader.Load("db"), nullptr);
        ASSERT_NE(loader.Load("frontend"), nullptr);
        ASSERT_NE(Attrib::Database::sThis, nullptr);

        const Attrib::Collection *viper = Attrib::FindCollection(Key("pvehicle"), Key("viper"));
        const Attrib::Collection *fe = Attrib::FindCollection(Key("pvehicle"), Key("fe_car"));
        ASSERT_NE(viper, nullptr);
        ASSERT_NE(fe, nullptr);
        EXPECT_EQ(Attrib::GetCollectionKey(Attrib::GetCollectionParent(fe)), Key("viper"));
        EXPECT_EQ(Attrib::GetCollectionKey(viper->GetParent()), Key("default"));

        // Laid-out values: baked from the parent, overridden where the child sets them.
        EXPECT_EQ(Read<float>(viper, "MASS"), 1000.0f);
        EXPECT_EQ(Read<float>(fe, "MASS"), 1000.0f);
        EXPECT_EQ(Read<int>(viper, "GEARS", 2), 3);
        EXPECT_EQ(Read<int>(fe, "GEARS", 0), 7);
        EXPECT_EQ(fe->GetData(Key("GEARS"), 1), nullptr);
        // Node values through the parent chain.
        EXPECT_EQ(Read<int>(viper, "TOP"), 5);
        EXPECT_EQ(Read<int>(fe, "TOP"), 9);
        EXPECT_EQ(Read<int>(fe, "TAGS", 1), 5);
        EXPECT_EQ(fe->GetData(Key("TAGS"), 2), nullptr);
        EXPECT_EQ(Read<float>(fe, "TINTS", 0), 1.0f);
        EXPECT_EQ(static_cast<const float *>(fe->GetData(Key("TINTS"), 0))[3], 4.0f);
        // Strings and references fixed up into the ".bin" copy.
        const auto *model = static_cast<const Attrib::StringKey *>(fe->GetData(Key("MODEL"), 0));
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->GetHash32(), Key("viper"));
        EXPECT_STREQ(model->GetString(), "viper");
        EXPECT_STREQ(Read<bPtr32<const char>>(viper, "NAME").Get(), "Viper GTS");
        const uint32_t *ref = static_cast<const uint32_t *>(viper->GetData(Key("ENGINE"), 0));
        ASSERT_NE(ref, nullptr);
        EXPECT_EQ(ref[0], Key("engine"));
        EXPECT_EQ(ref[1], Key("v10"));
        // The not-searchable attribute is only in the layout block.
        EXPECT_EQ(viper->GetData(Key("SECRET"), 0), nullptr);
        const unsigned char *layout = static_cast<const unsigned char *>(viper->GetLayout());
        int secret = 0;
        memcpy(&secret, layout + 36, 4);
        EXPECT_EQ(secret, 77);

        loader.Unload("frontend");
        EXPECT_EQ(Attrib::FindCollection(Key("pvehicle"), Key("fe_car")), nullptr);
        EXPECT_NE(Attrib::FindCollection(Key("pvehicle"), Key("viper")), nullptr);
        EXPECT_EQ(GetDepFileRefCount("frontend.bin"), -1);
    }
    EXPECT_EQ(GetDepFileRefCount("db.bin"), -1);
    EXPECT_EQ(FindVault("db.vlt"), nullptr);
}

// Counting doubles ------------------------------------------------------------------------------

struct CountingCollector : Attrib::IGarbageCollector
{
    void ReleaseData(unsigned int id, void *data, unsigned int size) override { calls.push_back({id, data, size}); }
    struct Call
    {
        unsigned int id;
        void *data;
        unsigned int size;
    };
    std::vector<Call> calls;
};

// Exports its record's address; logs every call.
struct LoggingPolicy : Attrib::IExportPolicy
{
    void Initialize(Attrib::Vault *vault, const unsigned int &type, const unsigned int &id, const char *name,
                    void *data, unsigned int bytes) override
    {
        log.push_back("init " + std::to_string(id) + " " + name + " " + std::to_string(bytes));
        EXPECT_EQ(vault->GetExportType(static_cast<unsigned int>(vault->FindExportID(id))), type);
        vault->Export(id, data, bytes);
    }
    bool IsReferenced(Attrib::Vault *, const unsigned int &, const unsigned int &) override { return false; }
    void Clean(Attrib::Vault *, const unsigned int &, const unsigned int &id) override
    {
        log.push_back("clean " + std::to_string(id));
    }
    void Deinitialize(Attrib::Vault *vault, const unsigned int &, const unsigned int &id) override
    {
        log.push_back("deinit " + std::to_string(id));
        vault->Export(id, nullptr, 0);
    }
    std::vector<std::string> log;
};

// An image with two exports of policy types around one of an unregistered type between them.
struct ExportImage
{
    ExportImage()
    {
        image.Dependency("t.vlt").Dependency("t.bin");
        const uint32_t a = image.Record("AAAAAAAA", 8);
        const uint32_t b = image.Record("BBBB", 4);
        const uint32_t c = image.Record("CCCCCCCCCCCC", 12);
        image.AddExport(11, 0x100, "first", a, 8)
            .AddExport(22, 0x200, "between", b, 4)
            .AddExport(33, 0x300, "last", c, 12);
        bytes = image.Build();
    }
    VltImage image;
    std::vector<uint8_t> bytes;
};

TEST(Vault, ExportsThroughPoliciesAndReleasesImageOnce)
{
    LoggingPolicy policy;
    Attrib::ExportManager manager(1); // grows past its reserve
    manager.AddExportPolicy(0x300, &policy);
    manager.AddExportPolicy(0x100, &policy);
    manager.Seal();
    ExportImage ex;
    CountingCollector collector;
    std::vector<uint8_t> bin(16, 0);

    auto *vault = new Attrib::Vault(manager, 0x1234, ex.bytes.data(), unsigned(ex.bytes.size()), &collector);
    ASSERT_TRUE(vault->IsValid()) << vault->GetError().mText;
    EXPECT_EQ(vault->CountExports(), 3u);
    EXPECT_EQ(vault->GetExportType(1), 0x200u); // from the entry while it is attached
    unsigned int count = 0;
    const unsigned int *deps = vault->GetDependencyList(count);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(deps[0], Attrib::StringToAssetID("t.bin"));
    EXPECT_TRUE(vault->HasUnresolvedDependency());
    vault->ResolveDependency(0, bin.data(), 16, &collector);
    EXPECT_FALSE(vault->HasUnresolvedDependency());

    ASSERT_TRUE(vault->Initialize());
    EXPECT_EQ(policy.log, (std::vector<std::string>{"init 11 first 8", "init 33 last 12"}));
    ASSERT_EQ(collector.calls.size(), 1u);
    EXPECT_EQ(collector.calls[0].id, 0x1234u);
    EXPECT_EQ(collector.calls[0].data, ex.bytes.data());
    EXPECT_EQ(collector.calls[0].size, ex.bytes.size());
    // The type between the two registered ones does not fall to a neighbour.
    EXPECT_EQ(vault->FindExportID(22), -1);
    EXPECT_EQ(vault->GetExportType(1), 0u);
    EXPECT_EQ(vault->GetExportType(2), 0x300u);
    EXPECT_EQ(vault->FindExportID(99), -1);
    ASSERT_EQ(vault->FindExportID(33), 2);
    EXPECT_EQ(memcmp(vault->GetExportData(2), "CCCCCCCCCCCC", 12), 0);
    EXPECT_FALSE(vault->ExportsCleared());

    policy.log.clear();
    vault->Deinitialize();
    EXPECT_EQ(policy.log, (std::vector<std::string>{"clean 33", "clean 11", "deinit 33", "deinit 11"}));
    EXPECT_TRUE(vault->ExportsCleared());
    ASSERT_EQ(collector.calls.size(), 2u); // the ".bin", once
    EXPECT_EQ(collector.calls[1].data, bin.data());
    vault->Release();
    EXPECT_EQ(collector.calls.size(), 2u);
}

TEST(Vault, OnlyAnEndRecordAndNoExports)
{
    VltImage image;
    image.Dependency("e.vlt");
    std::vector<uint8_t> bytes = image.Build();
    Attrib::ExportManager manager(0);
    auto *vault = new Attrib::Vault(manager, 1, bytes.data(), unsigned(bytes.size()), nullptr);
    EXPECT_TRUE(vault->Initialize());
    EXPECT_EQ(bytes, image.Build()); // nothing patched
    EXPECT_TRUE(vault->ExportsCleared());
    vault->Release();
}

TEST(ExportManager, FindsExactTypesUnsignedOrder)
{
    LoggingPolicy a, b, c;
    Attrib::ExportManager manager(3);
    manager.AddExportPolicy(0xFFFFFFF0u, &c);
    manager.AddExportPolicy(300, &b);
    manager.AddExportPolicy(100, &a);
    manager.Seal();
    EXPECT_EQ(manager.GetExportPolicyIndex(100), 0);
    EXPECT_EQ(manager.GetExportPolicyIndex(300), 1);
    EXPECT_EQ(manager.GetExportPolicyIndex(0xFFFFFFF0u), 2);
    EXPECT_EQ(manager.GetExportPolicyIndex(200), -1);
    EXPECT_EQ(manager.GetExportPolicyIndex(0), -1);
    EXPECT_EQ(manager.GetExportPolicyByIndex(2), &c);
    EXPECT_EQ(manager.GetExportPolicyByIndex(3), nullptr);
    EXPECT_EQ(manager.GetExportPolicyTypeByIndex(3), 0u);
    // The program's manager has the three record types.
    Attrib::ExportManager *program = Attrib::Database::GetExportPolicies();
    EXPECT_EQ(program, Attrib::Database::GetExportPolicies());
    EXPECT_GE(program->GetExportPolicyIndex(Attrib::kDatabaseLoadDataType), 0);
    EXPECT_GE(program->GetExportPolicyIndex(Attrib::kClassLoadDataType), 0);
    EXPECT_GE(program->GetExportPolicyIndex(Attrib::kCollectionLoadDataType), 0);
    EXPECT_EQ(Attrib::StringToTypeID("Attrib::CollectionLoadData"), Attrib::kCollectionLoadDataType);
}

// Fix-ups ---------------------------------------------------------------------------------------

// A vault "fix" whose ".bin" is 32 prefilled bytes, depending on the database vault "db".
struct FixupCase
{
    FixupCase()
    {
        testsupport::VaultSchema schema;
        schema.AddCommonTypes();
        testsupport::VaultDesc db("db");
        db.ExportDatabase();
        pack = testsupport::BuildVaultPack(schema, {db});
        image.Dependency("fix.vlt").Dependency("fix.bin").Dependency("db.vlt").Dependency("gone.vlt");
        text = image.String("ignored");
        image.String("other");
        bin.assign(8, 0xA5A5A5A5u);
    }
    std::vector<uint8_t> pack;
    VltImage image;
    uint32_t text = 0;
    std::vector<uint32_t> bin;
};

TEST_F(VaultLoading, FixupsOfAllSixTypes)
{
    FixupCase fc;
    const uint32_t dbExport = testsupport::VaultExportId(nullptr, nullptr);
    fc.image.AddFixup(VltImage::kPtrSetFixupTarget, 1, 0, 0)
        .AddFixup(VltImage::kPtrDepRelative, 1, 0, 8)    // word 0 -> bin + 8
        .AddFixup(VltImage::kPtrNull, 0, 4, 0)           // word 1 -> null
        .AddFixup(VltImage::kPtrExport, 2, 8, dbExport)  // word 2 -> the database
        .AddFixup(VltImage::kPtrExport, 2, 12, 0xDEAD)   // word 3: no such export
        .AddFixup(VltImage::kPtrExport, 3, 16, dbExport) // word 4: vault not loaded
        .AddFixup(VltImage::kPtrString, 0, 20, fc.text)  // word 5: no key-to-string table
        .AddFixup(VltImage::kPtrEnd, 0, 0, 0)
        .AddFixup(VltImage::kPtrDepRelative, 1, 24, 0); // after the end: not applied
    std::vector<uint8_t> vlt = fc.image.Build();
    {
        testsupport::PackLoader loader(fc.pack);
        Attrib::Vault *db = loader.Load("db");
        ASSERT_NE(db, nullptr);
        ASSERT_TRUE(AddDepFile("fix.bin", fc.bin.data(), 32));
        Attrib::VaultError error;
        Attrib::Vault *vault = AddVault("fix.vlt", vlt.data(), unsigned(vlt.size()), &error);
        ASSERT_NE(vault, nullptr) << error.mText;
        const uint32_t *w = fc.bin.data();
        EXPECT_EQ(w[0], uint32_t(reinterpret_cast<uintptr_t>(fc.bin.data()) + 8));
        EXPECT_EQ(w[1], 0u);
        EXPECT_EQ(w[2], uint32_t(reinterpret_cast<uintptr_t>(Attrib::Database::sThis)));
        EXPECT_EQ(w[3], 0u);
        EXPECT_EQ(w[4], 0u);
        EXPECT_EQ(w[5], 0u);
        EXPECT_EQ(w[6], 0xA5A5A5A5u);
        // The dependent vault holds the database vault and the ".bin"; its own image is released.
        EXPECT_EQ(db->GetRefCount(), 3u); // loader, database, "fix"
        EXPECT_EQ(GetDepFileRefCount("fix.bin"), 1);
        EXPECT_EQ(GetDepFileRefCount("fix.vlt"), 0);

        vault->Deinitialize();
        vault->Release();
        EXPECT_EQ(db->GetRefCount(), 2u);
        EXPECT_TRUE(RemoveVault("fix.vlt"));
        EXPECT_TRUE(RemoveDepFile("fix.bin"));
    }
}

TEST_F(VaultLoading, FixupTypeAboveStringEndsTheList)
{
    VltImage image;
    image.Dependency("six.vlt").Dependency("six.bin");
    image.AddFixup(VltImage::kPtrSetFixupTarget, 1, 0, 0)
        .AddFixup(6, 0, 0, 0)
        .AddFixup(VltImage::kPtrDepRelative, 1, 0, 0)
        .OmitPtrEnd();
    std::vector<uint8_t> vlt = image.Build();
    std::vector<uint32_t> bin(2, 7);
    ASSERT_TRUE(AddDepFile("six.bin", bin.data(), 8));
    Attrib::Vault *vault = AddVault("six.vlt", vlt.data(), unsigned(vlt.size()));
    ASSERT_NE(vault, nullptr);
    EXPECT_EQ(bin[0], 7u);
    vault->Deinitialize();
    vault->Release();
    EXPECT_TRUE(RemoveVault("six.vlt"));
    EXPECT_TRUE(RemoveDepFile("six.bin"));
}

TEST_F(VaultLoading, ExportRecordEndingTheImageIsInside)
{
    VltImage image;
    image.Dependency("end.vlt").Dependency("end.bin");
    const uint32_t rec = image.Record("recordrecord", 12);
    image.AddExport(1, 0x12345, "thing", rec, 12);
    image.AddFixup(VltImage::kPtrSetFixupTarget, 1, 0, 0).AddFixup(VltImage::kPtrNull, 1, 0, 0);
    std::vector<uint8_t> vlt = image.Build();
    // The record moved to the image's last 12 bytes: it still lies wholly inside.
    ASSERT_EQ(vlt.size() % 4, 0u);
    const uint32_t last = static_cast<uint32_t>(vlt.size() - 12);
    memcpy(&vlt[image.GetOffsets().expN + 12 + 16], &last, 4);
    std::vector<uint32_t> bin(2, 7);
    ASSERT_TRUE(AddDepFile("end.bin", bin.data(), 8));
    Attrib::VaultError error;
    Attrib::Vault *vault = AddVault("end.vlt", vlt.data(), unsigned(vlt.size()), &error);
    ASSERT_NE(vault, nullptr) << error.mText;
    vault->Deinitialize();
    vault->Release();
    EXPECT_TRUE(RemoveVault("end.vlt"));
    EXPECT_TRUE(RemoveDepFile("end.bin"));
}

// The dependency count may fill every word of DepN after it; one more is refused.
TEST_F(VaultLoading, ADependencyCountFillingItsListIsReadAndOneMoreIsNot)
{
    VltImage image;
    image.Dependency("fill.vlt").Dependency("fill.bin");
    image.AddFixup(VltImage::kPtrSetFixupTarget, 1, 0, 0).AddFixup(VltImage::kPtrNull, 1, 0, 0);
    const std::vector<uint8_t> built = image.Build();
    const VltImage::Offsets o = image.GetOffsets();
    uint32_t depBytes = 0;
    memcpy(&depBytes, &built[o.depN + 4], 4);
    const uint32_t room = (depBytes - 12) / 4; // the words after the chunk's header and count
    ASSERT_GT(room, 2u);
    std::vector<uint32_t> bin(2, 7);
    ASSERT_TRUE(AddDepFile("fill.bin", bin.data(), 8));
    for (uint32_t count : {room, room + 1})
    {
        std::vector<uint8_t> vlt = built;
        memcpy(&vlt[o.depN + 8], &count, 4);
        Attrib::VaultError error;
        Attrib::Vault *vault = AddVault("fill.vlt", vlt.data(), unsigned(vlt.size()), &error);
        if (count == room)
        {
            ASSERT_NE(vault, nullptr) << error.mText;
            unsigned int listed = 0;
            vault->GetDependencyList(listed);
            EXPECT_EQ(listed, room - 1) << "the vault's own image is not listed";
            vault->Deinitialize();
            vault->Release();
            EXPECT_TRUE(RemoveVault("fill.vlt"));
        }
        else
        {
            EXPECT_EQ(vault, nullptr);
            EXPECT_EQ(error.mStatus, Attrib::kVaultBadDependency) << error.mText;
        }
    }
    EXPECT_TRUE(RemoveDepFile("fill.bin"));
}

// Refused images ---------------------------------------------------------------------------------

struct Corruption
{
    const char *name;
    Attrib::VaultStatus status;
    // Adds fix-ups to a good image (already with a fix-up target on the ".bin"), or damages the
    // built bytes.
    void (*describe)(VltImage &image);
    void (*damage)(std::vector<uint8_t> &bytes, const VltImage::Offsets &o);
};

void SetWordAt(std::vector<uint8_t> &bytes, uint32_t at, uint32_t value)
{
    ASSERT_LE(at + 4, bytes.size());
    memcpy(&bytes[at], &value, 4);
}

void NoFixups(VltImage &) {}
void NoDamage(std::vector<uint8_t> &, const VltImage::Offsets &) {}

const Corruption kCorruptions[] = {
    {"ChunkPastImage", Attrib::kVaultBadChunk, NoFixups,
     [](std::vector<uint8_t> &b, const VltImage::Offsets &o) { SetWordAt(b, o.strN + 4, 0x10000); }},
    {"ChunkBelowHeader", Attrib::kVaultBadChunk, NoFixups,
     [](std::vector<uint8_t> &b, const VltImage::Offsets &o) { SetWordAt(b, o.strN + 4, 4); }},
    {"TrailingBytes", Attrib::kVaultBadChunk, NoFixups,
     [](std::vector<uint8_t> &b, const VltImage::Offsets &) { b.resize(b.size() + 4, 0); }},
    {"DependencyCountPastChunk", Attrib::kVaultBadDependency, NoFixups,
     [](std::vector<uint8_t> &b, const VltImage::Offsets &o) { SetWordAt(b, o.depN + 8, 1000); }},
    {"NoDependencies", Attrib::kVaultBadDependency, NoFixups,
     [](std::vector<uint8_t> &b, const VltImage::Offsets &o) { SetWordAt(b, o.depN + 8, 0); }},
    {"ExportCountPastChunk", Attrib::kVaultBadExport, NoFixups,
     [](std::vector<uint8_t> &b, const VltImage::Offsets &o) { SetWordAt(b, o.expN + 8, 0x0FFFFFFF); }},
    {"ExportNamePastBlock", Attrib::kVaultBadExport, NoFixups,
     [](std::vector<uint8_t> &b, const VltImage::Offsets &o) { SetWordAt(b, o.expN + 12 + 8, 500); }},
    {"ExportRecordPastImage", Attrib::kVaultBadExport, NoFixups,
     [](std::vector<uint8_t> &b, const VltImage::Offsets &o) { SetWordAt(b, o.expN + 12 + 16, 0x7FFFFFF0); }},
    {"ExportBytesPastImage", Attrib::kVaultBadExport, NoFixups,
     [](std::vector<uint8_t> &b, const VltImage::Offsets &o) { SetWordAt(b, o.expN + 12 + 12, 0xFFFFFFF0); }},
    {"ExportRecordOffByTwo", Attrib::kVaultBadExport, NoFixups,
     [](std::vector<uint8_t> &b, const VltImage::Offsets &o)
     {
         uint32_t at;
         memcpy(&at, &b[o.expN + 12 + 16], 4);
         SetWordAt(b, o.expN + 12 + 16, at + 2);
     }},
    // A policy finds its export by id: a second export of the id would take over the first's block.
    {"ExportIdTwice", Attrib::kVaultBadExport, [](VltImage &i) { i.AddExport(1, 0x54321, "again", 0, 12); }, NoDamage},
    {"FixupOffsetPastTarget", Attrib::kVaultBadFixup,
     [](VltImage &i) { i.AddFixup(VltImage::kPtrDepRelative, 1, 32, 0); }, NoDamage},
    // The target is 31 bytes: a word at 28 would take one byte past it.
    {"FixupOffsetWordPastTarget", Attrib::kVaultBadFixup,
     [](VltImage &i) { i.AddFixup(VltImage::kPtrDepRelative, 1, 28, 0); }, NoDamage},
    {"FixupOffsetWraps", Attrib::kVaultBadFixup, [](VltImage &i) { i.AddFixup(VltImage::kPtrNull, 1, 0xFFFFFFFC, 0); },
     NoDamage},
    {"FixupMisaligned", Attrib::kVaultBadFixup, [](VltImage &i) { i.AddFixup(VltImage::kPtrNull, 1, 2, 0); }, NoDamage},
    {"FixupDependencyPastCount", Attrib::kVaultBadDependency,
     [](VltImage &i) { i.AddFixup(VltImage::kPtrDepRelative, 7, 0, 0); }, NoDamage},
    {"FixupDependencyAtCount", Attrib::kVaultBadDependency,
     [](VltImage &i) { i.AddFixup(VltImage::kPtrDepRelative, 3, 0, 0); }, NoDamage},
    {"TargetDependencyPastCount", Attrib::kVaultBadDependency,
     [](VltImage &i) { i.AddFixup(VltImage::kPtrSetFixupTarget, 9, 0, 0); }, NoDamage},
    {"TargetMissing", Attrib::kVaultBadDependency,
     [](VltImage &i) { i.AddFixup(VltImage::kPtrSetFixupTarget, 2, 0, 0); }, NoDamage},
    {"ValuePastDependency", Attrib::kVaultBadFixup,
     [](VltImage &i) { i.AddFixup(VltImage::kPtrDepRelative, 1, 0, 33); }, NoDamage},
    {"ValueOneBytePastDependency", Attrib::kVaultBadFixup,
     [](VltImage &i) { i.AddFixup(VltImage::kPtrDepRelative, 1, 0, 32); }, NoDamage},
    {"ExportFromAnImage", Attrib::kVaultBadDependency, [](VltImage &i) { i.AddFixup(VltImage::kPtrExport, 1, 0, 5); },
     NoDamage},
    {"StringPastStrN", Attrib::kVaultBadFixup, [](VltImage &i) { i.AddFixup(VltImage::kPtrString, 0, 0, 400); },
     NoDamage},
    {"PatchesOwnFixupList", Attrib::kVaultBadFixup,
     [](VltImage &i)
     {
         i.AddFixup(VltImage::kPtrSetFixupTarget, 0, 0, 0);
         i.AddFixup(VltImage::kPtrNull, 0, i.GetOffsets().ptrN + 8, 0);
     },
     NoDamage},
    {"NoEndRecord", Attrib::kVaultBadFixup, [](VltImage &i) { i.OmitPtrEnd(); }, NoDamage},
    {"NoFixupTarget", Attrib::kVaultBadFixup, nullptr, NoDamage},
};

class VaultRefusal : public ::testing::TestWithParam<Corruption>
{
};

TEST_P(VaultRefusal, RefusedWithoutWritingOrRegistering)
{
    const Corruption &c = GetParam();
    Attrib::Database::GetExportPolicies();
    const uint32_t memory = Attrib::gCurrMemory;
    VltImage image;
    image.Dependency("bad.vlt").Dependency("bad.bin").Dependency("gone.vlt");
    image.String("abc");
    const uint32_t rec = image.Record("recordrecord", 12);
    image.AddExport(1, 0x12345, "thing", rec, 12);
    if (c.describe)
    {
        image.AddFixup(VltImage::kPtrSetFixupTarget, 1, 0, 0).AddFixup(VltImage::kPtrDepRelative, 1, 0, 4);
        c.describe(image);
    }
    else
    {
        image.AddFixup(VltImage::kPtrNull, 1, 0, 0);
    }
    std::vector<uint8_t> vlt = image.Build();
    c.damage(vlt, image.GetOffsets());
    const std::vector<uint8_t> vltBefore = vlt;
    std::vector<uint32_t> bin(8, 0x5A5A5A5Au);
    ASSERT_TRUE(AddDepFile("bad.bin", bin.data(), 31));

    Attrib::VaultError error;
    EXPECT_EQ(AddVault("bad.vlt", vlt.data(), unsigned(vlt.size()), &error), nullptr);
    EXPECT_EQ(error.mStatus, c.status) << error.mText;
    EXPECT_NE(error.mText[0], '\0');
    EXPECT_EQ(bin, std::vector<uint32_t>(8, 0x5A5A5A5Au)); // nothing patched
    EXPECT_EQ(vlt, vltBefore);
    EXPECT_EQ(GetDepFileRefCount("bad.vlt"), -1);
    EXPECT_EQ(GetDepFileRefCount("bad.bin"), 0);
    EXPECT_EQ(FindVault("bad.vlt"), nullptr);
    EXPECT_TRUE(RemoveDepFile("bad.bin"));
    EXPECT_EQ(Attrib::gCurrMemory, memory);
}

INSTANTIATE_TEST_SUITE_P(Cases, VaultRefusal, ::testing::ValuesIn(kCorruptions),
                         [](const ::testing::TestParamInfo<Corruption> &info) { return std::string(info.param.name); });

// Packs ------------------------------------------------------------------------------------------

struct PackDamage
{
    const char *name;
    void (*damage)(std::vector<uint8_t> &pack);
};

const PackDamage kPackDamage[] = {
    {"ShorterThanHeader", [](std::vector<uint8_t> &p) { p.erase(p.begin() + 12, p.end()); }},
    {"TruncatedInEntries", [](std::vector<uint8_t> &p) { p.erase(p.begin() + 46, p.end()); }},
    {"TruncatedInImages", [](std::vector<uint8_t> &p) { p.erase(p.end() - 8, p.end()); }},
    {"EntryCountHuge", [](std::vector<uint8_t> &p) { SetWordAt(p, 4, 0x0CCCCCCD); }},
    {"NameBlockPastEnd", [](std::vector<uint8_t> &p) { SetWordAt(p, 12, 0x7FFFFFFF); }},
    {"NameOffsetPastBlock", [](std::vector<uint8_t> &p) { SetWordAt(p, 16 + 20, 0x1000); }},
    {"NameUnterminated", [](std::vector<uint8_t> &p) { SetWordAt(p, 12, 2); }},
    {"BinSizePastEnd", [](std::vector<uint8_t> &p) { SetWordAt(p, 16 + 4, 0xFFFFFFF0); }},
    {"VltOffsetPastEnd", [](std::vector<uint8_t> &p) { SetWordAt(p, 16 + 16, 0xFFFFFF00); }},
    {"VltSizePastEnd", [](std::vector<uint8_t> &p) { SetWordAt(p, 16 + 8, 0x100000); }},
    {"VltMisaligned", [](std::vector<uint8_t> &p) { SetWordAt(p, 16 + 16, 18); }},
};

// The pack both tables change: the exported "db" vault and a "frontend" one.
std::vector<uint8_t> DbAndFrontendPack()
{
    testsupport::VaultSchema schema;
    schema.AddCommonTypes();
    testsupport::VaultDesc db("db");
    db.ExportDatabase();
    testsupport::VaultDesc fe("frontend");
    return testsupport::BuildVaultPack(schema, {db, fe});
}

class VaultPackRefusal : public ::testing::TestWithParam<PackDamage>
{
};

TEST_P(VaultPackRefusal, OpenRefusesWithPlace)
{
    std::vector<uint8_t> pack = DbAndFrontendPack();
    GetParam().damage(pack);
    // A copy of exactly the damaged size, so that a read past it is caught.
    std::vector<uint8_t> exact(pack);
    AttribVaultPackImage image;
    Attrib::VaultError error;
    EXPECT_FALSE(image.Open(exact.data(), unsigned(exact.size()), "GLOBAL\\ATTRIBUTES.BIN", &error));
    EXPECT_EQ(error.mStatus, Attrib::kVaultBadPack);
    EXPECT_NE(strstr(error.mText, "GLOBAL\\ATTRIBUTES.BIN"), nullptr) << error.mText;
    EXPECT_EQ(image.GetNumEntries(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, VaultPackRefusal, ::testing::ValuesIn(kPackDamage),
                         [](const ::testing::TestParamInfo<PackDamage> &info) { return std::string(info.param.name); });

// Blocks may end exactly at the pack's end: a header with no entries, a name block or a ".bin"
// running to the last byte.
const PackDamage kPackEdges[] = {
    {"HeaderOnly", [](std::vector<uint8_t> &p)
     {
         p.resize(16);
         SetWordAt(p, 4, 0);
         SetWordAt(p, 8, 16);
         SetWordAt(p, 12, 0);
     }},
    {"NameBlockToTheEnd",
     [](std::vector<uint8_t> &p)
     {
         uint32_t namesAt;
         memcpy(&namesAt, &p[8], 4);
         SetWordAt(p, 12, uint32_t(p.size()) - namesAt);
     }},
    {"BinToTheEnd",
     [](std::vector<uint8_t> &p)
     {
         uint32_t binAt;
         memcpy(&binAt, &p[16 + 12], 4);
         SetWordAt(p, 16 + 4, uint32_t(p.size()) - binAt);
     }},
};

class VaultPackEdges : public ::testing::TestWithParam<PackDamage>
{
};

TEST_P(VaultPackEdges, OpenAcceptsABlockEndingThePack)
{
    std::vector<uint8_t> pack = DbAndFrontendPack();
    GetParam().damage(pack);
    uint32_t entries;
    memcpy(&entries, &pack[4], 4);
    std::vector<uint8_t> exact(pack);
    AttribVaultPackImage image;
    Attrib::VaultError error;
    EXPECT_TRUE(image.Open(exact.data(), unsigned(exact.size()), "GLOBAL\\ATTRIBUTES.BIN", &error)) << error.mText;
    EXPECT_EQ(image.GetNumEntries(), entries);
    EXPECT_EQ(image.FindEntry("frontend"), entries == 0 ? -1 : 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, VaultPackEdges, ::testing::ValuesIn(kPackEdges),
                         [](const ::testing::TestParamInfo<PackDamage> &info) { return std::string(info.param.name); });

TEST_F(VaultLoading, PackEntriesByExactNameAndMissingName)
{
    std::vector<uint8_t> pack = testsupport::BuildVaultPack(CarSchema(), CarVaults());
    AttribVaultPackImage image;
    ASSERT_TRUE(image.Open(pack.data(), unsigned(pack.size()), "GLOBAL\\FE_ATTRIB.BIN"));
    ASSERT_EQ(image.GetNumEntries(), 2u);
    EXPECT_EQ(image.FindEntry("frontend"), 1);
    EXPECT_EQ(image.FindEntry("front"), -1);
    EXPECT_STREQ(image.GetVaultName(0), "db");
    Attrib::VaultError error;
    EXPECT_EQ(AddPackedVault(image, "gpcore", nullptr, &error), nullptr);
    EXPECT_EQ(error.mStatus, Attrib::kVaultMissing);
    EXPECT_EQ(GetDepFileRefCount("gpcore.bin"), -1);
}

// A collection record whose layout block is cut off by the end of the ".bin" creates nothing;
// the rest of the vault loads.
TEST_F(VaultLoading, RecordPointersOutsideTheVaultCreateNothing)
{
    testsupport::VaultSchema schema = CarSchema();
    testsupport::VaultDesc db("db");
    db.ExportDatabase().ExportClass("pvehicle");
    db.Collection("pvehicle", "default").Set("MASS", 1.0f);
    testsupport::VaultImages images = testsupport::BuildVaultImages(schema, db);
    // The 40-byte layout block is the last thing in the ".bin": keep only 24 bytes of it.
    ASSERT_GT(images.bin.size(), 40u);
    images.bin.resize(images.bin.size() - 16);
    std::vector<uint8_t> pack = testsupport::BuildVaultPack({images});
    testsupport::PackLoader loader(pack);
    ASSERT_NE(loader.Load("db"), nullptr);
    ASSERT_NE(Attrib::Database::sThis, nullptr);
    EXPECT_NE(Attrib::Database::sThis->GetClass(Key("pvehicle")), nullptr);
    EXPECT_EQ(Attrib::FindCollection(Key("pvehicle"), Key("default")), nullptr);
}

// Records that must be refused ------------------------------------------------------------------

enum Refused
{
    kRefusedDatabase,
    kRefusedClass,      // "pvehicle"
    kRefusedCollection, // "pvehicle"/"bad"; "pvehicle"/"default" still loads
};

struct RecordDamage
{
    const char *name;
    // Adds the damage to the schema (the class "pvehicle" is described already) or to the
    // collection "bad".
    void (*damage)(testsupport::VaultSchema &schema, testsupport::CollectionDesc &bad);
    Refused refused;
    const char *report; // part of the report
};

// Two attribute names whose keys are in descending order.
std::pair<const char *, const char *> DescendingNames()
{
    return Key("ALPHA") > Key("OMEGA") ? std::make_pair("ALPHA", "OMEGA") : std::make_pair("OMEGA", "ALPHA");
}

// A low address that no vault's data holds.
constexpr uint32_t kForeignText = 0x1000;

// A key whose hashes are a name's but whose text pointer is kForeignText.
AttribValue ForeignKey()
{
    AttribValue v = AttribValue::Key("viper");
    v.strings.clear();
    memcpy(&v.bytes[12], &kForeignText, sizeof(kForeignText));
    return v;
}

constexpr uint8_t kNodeArray = Attrib::Node::kArray, kNodeLaidOut = Attrib::Node::kLaidOut,
                  kNodeByValue = Attrib::Node::kByValue;

const RecordDamage kRecordDamage[] = {
    // Definitions that GetNextDefinition would walk in a circle.
    {"DefinitionKeyTwice",
     [](testsupport::VaultSchema &s, testsupport::CollectionDesc &) { s.Class("pvehicle").Field("TOP", "int"); },
     kRefusedClass, "not sorted"},
    {"DefinitionsDescending",
     [](testsupport::VaultSchema &s, testsupport::CollectionDesc &)
     {
         auto names = DescendingNames();
         s.Class("pvehicle").Field(names.first, "int").Field(names.second, "int").KeepDefinitionOrder();
     },
     kRefusedClass, "not sorted"},
    // Values used in place at offsets not aligned for them.
    {"LaidArrayOddOffset",
     [](testsupport::VaultSchema &s, testsupport::CollectionDesc &)
     { s.Class("pvehicle").LaidArray("SPARE", "int", 41, 2).LayoutSize(64); },
     kRefusedClass, "not aligned"},
    {"LaidFloatOffByTwo",
     [](testsupport::VaultSchema &s, testsupport::CollectionDesc &)
     { s.Class("pvehicle").Laid("SPARE", "float", 42).LayoutSize(64); },
     kRefusedClass, "not aligned"},
    {"LaidFloatOffByTwoEndingTheLayout",
     [](testsupport::VaultSchema &s, testsupport::CollectionDesc &)
     { s.Class("pvehicle").Laid("SPARE", "float", 42).LayoutSize(46); },
     kRefusedClass, "not aligned"},
    {"PointerValueMisaligned",
     [](testsupport::VaultSchema &, testsupport::CollectionDesc &c)
     { c.Set("MODEL", AttribValue::Key("viper")).ShiftPointer("MODEL", 4); },
     kRefusedCollection, "not aligned"},
    // Sizes: allocation and release both use the type's.
    {"DefinitionLargerThanType",
     [](testsupport::VaultSchema &s, testsupport::CollectionDesc &)
     { s.Class("pvehicle").Field("SMALL", "short").DefinitionSize(12); },
     kRefusedClass, "differs from its type"},
    {"DefinitionSmallerThanType",
     [](testsupport::VaultSchema &s, testsupport::CollectionDesc &)
     { s.Class("pvehicle").Field("WIDE", "UMath::Vector4").DefinitionSize(4); },
     kRefusedClass, "differs from its type"},
    {"HandledTypeOfWrongSize",
     [](testsupport::VaultSchema &s, testsupport::CollectionDesc &)
     {
         s = testsupport::VaultSchema();
         s.Type("Attrib::RefSpec", 4).AddCommonTypes();
         s.Class("pvehicle")
             .Laid("MASS", "float", 0)
             .Field("TOP", "int")
             .Field("MODEL", "Attrib::StringKey")
             .Field("NAME", "const char*");
     },
     kRefusedDatabase, "not 12"},
    {"ByValueOversizedValue",
     [](testsupport::VaultSchema &, testsupport::CollectionDesc &c) { c.RawEntry("ENGINE", 0, kNodeByValue); },
     kRefusedCollection, "larger than its 4-byte word"},
    // The array header would overwrite the node's own word and flags.
    {"ByValueArray",
     [](testsupport::VaultSchema &, testsupport::CollectionDesc &c)
     { c.RawEntry("TAGS", 0, kNodeByValue | kNodeArray); },
     kRefusedCollection, "by value and array"},
    // A header overlaid on GEARS' elements 3 and 4, at offset 24 of the 40-byte layout block:
    // 150 of 150 ints.
    {"OwnLaidArrayPastTheBlock",
     [](testsupport::VaultSchema &, testsupport::CollectionDesc &c)
     {
         c.SetArray("GEARS", {0, 0, 0, int(150u | (150u << 16)), int(4u | (2u << 16))})
             .RawEntry("TAGS", 24, kNodeLaidOut | kNodeArray);
     },
     kRefusedCollection, "more elements than"},
    // Text pointers as the file left them, naming no text of the vault's data: a reader would
    // follow them (a controls record read from its hash bytes did).
    {"KeyTextOutsideTheVault",
     [](testsupport::VaultSchema &, testsupport::CollectionDesc &c) { c.Set("MODEL", ForeignKey()); },
     kRefusedCollection, "text of attribute"},
    {"CharPointerOutsideTheVault",
     [](testsupport::VaultSchema &, testsupport::CollectionDesc &c)
     { c.Set("NAME", AttribValue::Bytes(&kForeignText, sizeof(kForeignText))); },
     kRefusedCollection, "text of attribute"},
    {"KeyArrayElementTextOutsideTheVault",
     [](testsupport::VaultSchema &s, testsupport::CollectionDesc &c)
     {
         s.Class("pvehicle").Array("BADGES", "Attrib::StringKey");
         c.SetArray("BADGES", {AttribValue::Key("gold"), ForeignKey()});
     },
     kRefusedCollection, "text of attribute"},
    {"LaidKeyTextOutsideTheVault",
     [](testsupport::VaultSchema &s, testsupport::CollectionDesc &c)
     {
         s.Class("pvehicle").Laid("BADGE", "Attrib::StringKey", 40).LayoutSize(64);
         c.Set("BADGE", ForeignKey());
     },
     kRefusedCollection, "text of laid-out attribute"},
    // GEARS' header (4-byte elements) read as an array of shorts.
    {"OwnLaidArrayOfOtherElementSize",
     [](testsupport::VaultSchema &s, testsupport::CollectionDesc &c)
     {
         s.Class("pvehicle").Array("SHORTS", "short");
         c.SetArray("GEARS", {1, 2}).RawEntry("SHORTS", 4, kNodeLaidOut | kNodeArray);
     },
     kRefusedCollection, "differ in size"},
};

class VaultRecordRefusal : public VaultLoading, public ::testing::WithParamInterface<RecordDamage>
{
};

TEST_P(VaultRecordRefusal, RefusedWithReportRestStillLoads)
{
    const RecordDamage &d = GetParam();
    testsupport::VaultSchema schema = CarSchema();
    testsupport::VaultDesc db("db");
    db.ExportDatabase().ExportClass("pvehicle");
    // Its texts, good ones, must load with it.
    db.Collection("pvehicle", "default")
        .Set("MASS", 10.0f)
        .Set("TOP", 5)
        .Set("MODEL", AttribValue::Key("viper"))
        .Set("NAME", AttribValue::String("Viper"));
    d.damage(schema, db.Collection("pvehicle", "bad", "default"));
    std::vector<uint8_t> pack = testsupport::BuildVaultPack(schema, {db});
    {
        testsupport::PackLoader loader(pack);
        testsupport::ReportLog log;
        Attrib::Vault *vault = loader.Load("db");
        ASSERT_NE(vault, nullptr);
        EXPECT_NE(log.Text().find(d.report), std::string::npos) << log.Text();
        if (d.refused == kRefusedDatabase)
        {
            EXPECT_EQ(Attrib::Database::sThis, nullptr);
            return;
        }
        ASSERT_NE(Attrib::Database::sThis, nullptr);
        Attrib::Class *cls = Attrib::Database::sThis->GetClass(Key("pvehicle"));
        if (d.refused == kRefusedClass)
        {
            EXPECT_EQ(cls, nullptr);
            return;
        }
        ASSERT_NE(cls, nullptr);
        EXPECT_EQ(Attrib::FindCollection(Key("pvehicle"), Key("bad")), nullptr);
        const Attrib::Collection *def = Attrib::FindCollection(Key("pvehicle"), Key("default"));
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(Read<int>(def, "TOP"), 5);
        EXPECT_EQ(vault->GetRefusedRecordCount(), 1u);
        EXPECT_NE(std::string(vault->GetFirstRefusedRecord()).find("collection \"bad\""), std::string::npos)
            << vault->GetFirstRefusedRecord();
        // Said once, naming the file, however often its loader asks.
        DiscReportForget();
        testing::internal::CaptureStderr();
        ReportRefusedRecords(*vault, "GLOBAL\\CARS.BIN");
        ReportRefusedRecords(*vault, "global/cars.bin");
        const std::string said = testing::internal::GetCapturedStderr();
        DiscReportForget();
        EXPECT_EQ(said.find("disc: \"GLOBAL\\CARS.BIN\": "), 0u) << said;
        EXPECT_NE(said.find("collection \"bad\""), std::string::npos) << said;
        EXPECT_EQ(said.find("disc:", 1), std::string::npos) << said;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, VaultRecordRefusal, ::testing::ValuesIn(kRecordDamage),
                         [](const ::testing::TestParamInfo<RecordDamage> &info)
                         { return std::string(info.param.name); });

// A stored reference's cache word is a run-time field: whatever the file left there is cleared
// at load and never released, wherever the reference lies (held by pointer, laid out, hidden,
// in arrays).
TEST_F(VaultLoading, StoredReferenceCachesAreClearedNotReleased)
{
    testsupport::VaultSchema schema = CarSchema();
    schema.Class("pvehicle")
        .Laid("LREF", "Attrib::RefSpec", 40)
        .Hidden("HREF", "Attrib::RefSpec", 52)
        .LaidArray("LREFS", "Attrib::RefSpec", 64, 2)
        .Array("REFS", "Attrib::RefSpec");
    schema.Class("engine").Laid("POWER", "float", 0);
    const uint32_t words[3] = {Key("engine"), Key("v10"), 0x0BADF00Cu};
    const AttribValue stale = AttribValue::Bytes(words, sizeof(words));
    testsupport::VaultDesc db("db");
    db.ExportDatabase().ExportClass("pvehicle").ExportClass("engine");
    db.Collection("engine", "v10").Set("POWER", 400.0f);
    db.Collection("pvehicle", "viper")
        .Set("ENGINE", stale)
        .Set("LREF", stale)
        .Set("HREF", stale)
        .SetArray("LREFS", {stale, stale})
        .SetArray("REFS", {stale});
    std::vector<uint8_t> pack = testsupport::BuildVaultPack(schema, {db});
    {
        testsupport::PackLoader loader(pack);
        ASSERT_NE(loader.Load("db"), nullptr);
        const Attrib::Collection *viper = Attrib::FindCollection(Key("pvehicle"), Key("viper"));
        const Attrib::Collection *v10 = Attrib::FindCollection(Key("engine"), Key("v10"));
        ASSERT_NE(viper, nullptr);
        ASSERT_NE(v10, nullptr);
        const unsigned char *layout = static_cast<const unsigned char *>(viper->GetLayout());
        const Attrib::RefSpec *places[] = {
            static_cast<const Attrib::RefSpec *>(viper->GetData(Key("ENGINE"), 0)),
            static_cast<const Attrib::RefSpec *>(viper->GetData(Key("LREF"), 0)),
            reinterpret_cast<const Attrib::RefSpec *>(layout + 52),
            static_cast<const Attrib::RefSpec *>(viper->GetData(Key("LREFS"), 0)),
            static_cast<const Attrib::RefSpec *>(viper->GetData(Key("LREFS"), 1)),
            static_cast<const Attrib::RefSpec *>(viper->GetData(Key("REFS"), 0)),
        };
        for (const Attrib::RefSpec *ref : places)
        {
            ASSERT_NE(ref, nullptr);
            EXPECT_EQ(ref->GetCachedCollection(), nullptr);
        }
        // Resolving caches with a reference, which the unload releases.
        const uint32_t refs = v10->GetRefs();
        EXPECT_EQ(places[0]->GetCollection(), v10);
        EXPECT_EQ(places[3]->GetCollection(), v10);
        EXPECT_EQ(v10->GetRefs(), refs + 2);
        // A word written over after loading (a damaged file's array header may lie on it) is
        // still never used or released.
        const uint32_t garbage = 0x0BADF00Cu;
        memcpy(reinterpret_cast<unsigned char *>(const_cast<Attrib::RefSpec *>(places[5])) + 8, &garbage, 4);
        EXPECT_EQ(places[5]->GetCollection(), v10);
        EXPECT_EQ(v10->GetRefs(), refs + 3);
    }
}

// A vault collection's values lie in the vault's data: a release flag from the file is dropped,
// so unloading frees nothing the allocator never gave out.
TEST_F(VaultLoading, ReleaseFlagFromTheFileFreesNothing)
{
    testsupport::VaultSchema schema = CarSchema();
    testsupport::VaultDesc db("db");
    db.ExportDatabase().ExportClass("pvehicle");
    db.Collection("pvehicle", "viper")
        .RawEntry("TOP", 5, Attrib::Node::kByValue | Attrib::Node::kRelease)
        .RawEntry("MASS", 0, Attrib::Node::kLaidOut | Attrib::Node::kRelease);
    std::vector<uint8_t> pack = testsupport::BuildVaultPack(schema, {db});
    testsupport::PackLoader loader(pack);
    ASSERT_NE(loader.Load("db"), nullptr);
    const Attrib::Collection *viper = Attrib::FindCollection(Key("pvehicle"), Key("viper"));
    ASSERT_NE(viper, nullptr);
    EXPECT_EQ(Read<int>(viper, "TOP"), 5);
    EXPECT_FALSE(viper->GetTable().Find(Key("MASS"))->MustRelease());
}

// The ".vlt" image goes away once its vault is made: a dependency list that names it again gets
// nothing for it, so no record can point into it.
TEST_F(VaultLoading, OwnImageAgainOrAnotherVaultsImageIsNoDependency)
{
    VltImage image;
    image.Dependency("self.vlt").Dependency("self.bin").Dependency("self.vlt");
    std::vector<uint8_t> vlt = image.Build();
    std::vector<uint32_t> bin(4, 0);
    ASSERT_TRUE(AddDepFile("self.bin", bin.data(), 16));
    Attrib::Vault *vault = AddVault("self.vlt", vlt.data(), unsigned(vlt.size()));
    ASSERT_NE(vault, nullptr);
    EXPECT_FALSE(vault->HasUnresolvedDependency());
    EXPECT_FALSE(vault->ContainsData(vlt.data() + 16, 4));
    EXPECT_TRUE(vault->ContainsData(bin.data(), 16));
    // A second vault naming the first one's ".bin" gets nothing for it: it could patch data the
    // first one has checked.
    VltImage other;
    other.Dependency("other.vlt").Dependency("self.bin");
    std::vector<uint8_t> otherVlt = other.Build();
    Attrib::Vault *second = AddVault("other.vlt", otherVlt.data(), unsigned(otherVlt.size()));
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->ContainsData(bin.data(), 16));
    EXPECT_EQ(GetDepFileRefCount("self.bin"), 1);
    second->Deinitialize();
    second->Release();
    EXPECT_TRUE(RemoveVault("other.vlt"));
    vault->Deinitialize();
    vault->Release();
    EXPECT_TRUE(RemoveVault("self.vlt"));
    EXPECT_TRUE(RemoveDepFile("self.bin"));
}
} // namespace vault_test
