/*
 * Checks how named files and vaults are registered, how the attribute allocator counts bytes, and
 * when released collections are deleted. Most vault tests build an image or a pack in memory,
 * register it, and then compare reference counts after each step of use and teardown. The
 * registry, the byte counters, the current allocator and the database are shared by the whole
 * process, so tests compare against values taken at their start or put back what they changed. The
 * garbage tests share a fixture that loads one small pack and expects the database to be gone at
 * the end.
 */
#include "attrib/asset.h"
#include "attrib/attrib_alloc.h"
#include "attrib/collection.h"
#include "attrib/database.h"
#include "attrib/vault.h"
#include "support/vault_writer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
uint32_t Key(const char *name)
{
    return Attrib::StringToKey(name);
}

std::vector<uint8_t> SmallPack()
{
    testsupport::VaultSchema schema;
    schema.AddCommonTypes();
    schema.Class("engine").Laid("TORQUE", "float", 0).Field("CYL", "int");
    testsupport::VaultDesc db("db");
    db.ExportDatabase().ExportClass("engine");
    db.Collection("engine", "default").Set("TORQUE", 100.0f);
    db.Collection("engine", "v10", "default").Set("CYL", 10);
    return testsupport::BuildVaultPack(schema, {db});
}

// A count of 0 means the name is registered with no user, and -1 means the name is not registered.
// The name alone decides a clash: the second add fails although it brings other data.
TEST(AttribAssets, DependencyFilesAreNamedOnce)
{
    int a = 0, b = 0;
    EXPECT_TRUE(AddDepFile("x.bin", &a, 4));
    EXPECT_FALSE(AddDepFile("x.bin", &b, 4));
    EXPECT_EQ(GetDepFileRefCount("x.bin"), 0);
    EXPECT_FALSE(RemoveDepFile("y.bin"));
    EXPECT_TRUE(RemoveDepFile("x.bin"));
    EXPECT_EQ(GetDepFileRefCount("x.bin"), -1);
}

TEST(AttribAssets, VaultHoldsItsBinAndNotItsImage)
{
    std::vector<uint8_t> pack = SmallPack();
    testsupport::PackLoader loader(pack);
    Attrib::Vault *vault = loader.Load("db");
    ASSERT_NE(vault, nullptr);
    EXPECT_EQ(FindVault("db.vlt"), vault);
    EXPECT_EQ(GetDepFileRefCount("db.vlt"), 0);
    EXPECT_EQ(GetDepFileRefCount("db.bin"), 1);
    // Refused because the vault still uses the file, whereas "y.bin" in the test above was refused
    // for being unknown. The return value does not tell the two apart.
    EXPECT_FALSE(RemoveDepFile("db.bin"));

    // A second registration returns the first vault and changes no count.
    const uint32_t refs = vault->GetRefCount();
    std::vector<uint8_t> other(64, 0);
    // The buffer differs from the loaded image, so getting the first vault back shows that the
    // lookup goes by name and not by content.
    EXPECT_EQ(AddVault("db.vlt", other.data(), 64), vault);
    EXPECT_EQ(vault->GetRefCount(), refs);
    EXPECT_EQ(GetDepFileRefCount("db.vlt"), 0);
    EXPECT_EQ(GetDepFileRefCount("db.bin"), 1);
}

TEST(AttribAssets, MissingDependencyResolvesToNull)
{
    testsupport::VltImage image;
    image.Dependency("lone.vlt").Dependency("nowhere.vlt");
    // The record starts as all ones, so a zero read back later must have been written by the patch
    // and cannot be left over.
    std::vector<uint32_t> words(4, 0xFFFFFFFFu);
    const uint32_t rec = image.Record(words.data(), 16);
    image.AddFixup(testsupport::VltImage::kPtrSetFixupTarget, 0, 0, 0)
        .AddRecordFixup(testsupport::VltImage::kPtrExport, 1, rec, 42);
    std::vector<uint8_t> vlt = image.Build();
    Attrib::Vault *vault = AddVault("lone.vlt", vlt.data(), unsigned(vlt.size()));
    ASSERT_NE(vault, nullptr);
    uint32_t patched = 1;
    // Patches are applied in the caller's buffer, not in a copy. The buffer therefore has to
    // outlive the vault that was made from it.
    memcpy(&patched, &vlt[image.RecordBase()], 4);
    EXPECT_EQ(patched, 0u);
    EXPECT_FALSE(vault->HasUnresolvedDependency()); // null data still counts as resolved
    vault->Deinitialize();
    vault->Release();
    // The name is still registered after the caller's reference is released; dropping it is a
    // separate step.
    EXPECT_TRUE(RemoveVault("lone.vlt"));
    EXPECT_EQ(FindVault("lone.vlt"), nullptr);
}

// A vault image listing its own ".vlt", then the files named, with one record and no patches
// through the files.
std::vector<uint8_t> AssetTestDependentImage(const char *name, std::vector<const char *> files)
{
    testsupport::VltImage image;
    // The image's own name takes dependency index 0, so the files passed in are numbered from 1.
    image.Dependency(name);
    for (const char *file : files)
        image.Dependency(file);
    std::vector<uint32_t> words(4, 0);
    image.Record(words.data(), 16);
    image.AddFixup(testsupport::VltImage::kPtrSetFixupTarget, 0, 0, 0);
    return image.Build();
}

TEST(AttribAssets, ARetiredFileStaysNamedWhileUsedAndGoesWithItsLastUser)
{
    const unsigned int records = CountAssetRecords();
    uint32_t data[4] = {};
    ASSERT_TRUE(AddDepFile("shared.bin", data, sizeof(data)));
    std::vector<uint8_t> vlt = AssetTestDependentImage("user.vlt", {"shared.bin"});
    Attrib::Vault *user = AddVault("user.vlt", vlt.data(), unsigned(vlt.size()));
    ASSERT_NE(user, nullptr);
    ASSERT_EQ(GetDepFileRefCount("shared.bin"), 1);
    // Removes the name but not the vault: the caller's reference keeps it alive, and with it the
    // use of "shared.bin" that the next checks rely on.
    RemoveVault("user.vlt");

    EXPECT_FALSE(RetireDepFile("shared.bin")) << "in use: it cannot go yet";
    EXPECT_FALSE(AddDepFile("shared.bin", data, sizeof(data))) << "nor can its name be taken again";
    // Deinitialize releases the vault's dependencies. That takes the count of "shared.bin" from 1
    // to 0, and the earlier retire request then removes the record.
    user->Deinitialize();
    user->Release();
    EXPECT_EQ(GetDepFileRefCount("shared.bin"), -1) << "gone with its last user, not left for the next vault";
    EXPECT_EQ(CountAssetRecords(), records);

    ASSERT_TRUE(AddDepFile("shared.bin", data, sizeof(data)));
    EXPECT_TRUE(RetireDepFile("shared.bin")) << "unused: removed at once";
    // False here means the name is unknown, while the false above meant the file was in use. Only
    // a removal on the spot returns true.
    EXPECT_FALSE(RetireDepFile("shared.bin"));
    EXPECT_EQ(CountAssetRecords(), records);
}

TEST(AttribAssets, AVaultWithAPrivateFileThatNamesAnotherVaultsIsRefused)
{
    const unsigned int records = CountAssetRecords();
    uint32_t data[4] = {};
    ASSERT_TRUE(AddDepFile("own.bin", data, sizeof(data)));
    ASSERT_TRUE(AddDepFile("theirs.bin", data, sizeof(data)));
    // With "own.vlt" at index 0, "theirs.bin" is dependency 3, the number expected in the error
    // text. The unregistered "nowhere.bin" before it must not be the one reported.
    std::vector<uint8_t> vlt = AssetTestDependentImage("own.vlt", {"own.bin", "nowhere.bin", "theirs.bin"});
    Attrib::VaultError error;
    EXPECT_EQ(AddVault("own.vlt", vlt.data(), unsigned(vlt.size()), &error, "own.bin"), nullptr);
    EXPECT_EQ(error.mStatus, Attrib::kVaultBadDependency);
    EXPECT_NE(std::string(error.mText).find("dependency 3"), std::string::npos) << error.mText;
    EXPECT_NE(std::string(error.mText).find("belongs to another vault"), std::string::npos) << error.mText;
    EXPECT_EQ(GetDepFileRefCount("own.vlt"), -1);
    // "own.bin" is listed ahead of the refused name, so a count of 0 shows that a failed load
    // keeps no hold on the files it had accepted.
    EXPECT_EQ(GetDepFileRefCount("own.bin"), 0);
    EXPECT_EQ(GetDepFileRefCount("theirs.bin"), 0);

    // Its own file and names nobody registered are its to use.
    vlt = AssetTestDependentImage("own.vlt", {"own.bin", "nowhere.bin"});
    Attrib::Vault *vault = AddVault("own.vlt", vlt.data(), unsigned(vlt.size()), &error, "own.bin");
    ASSERT_NE(vault, nullptr);
    EXPECT_EQ(GetDepFileRefCount("own.bin"), 1);
    vault->Deinitialize();
    vault->Release();
    RemoveVault("own.vlt");
    EXPECT_TRUE(RemoveDepFile("own.bin"));
    EXPECT_TRUE(RemoveDepFile("theirs.bin"));
    EXPECT_EQ(CountAssetRecords(), records);
}

// Allocation ------------------------------------------------------------------------------------

// Hands out heap blocks and checks every free against what it allocated.
struct CheckingAllocator : IAttribAllocator
{
    void *Allocate(unsigned int bytes, const char *) override
    {
        // An empty request gets null and no entry in live, so passing that null to Free would fail
        // its lookup.
        if (bytes == 0)
            return nullptr;
        void *p = ::operator new(bytes);
        memset(p, 0, bytes);
        live[p] = bytes;
        ++allocations;
        return p;
    }
    void Free(void *pointer, unsigned int bytes, const char *) override
    {
        auto it = live.find(pointer);
        // A failed ASSERT returns from the function, so an unknown pointer is reported but not
        // deleted. A wrong size is reported too, yet the block is still freed.
        ASSERT_NE(it, live.end());
        EXPECT_EQ(it->second, bytes);
        live.erase(it);
        ::operator delete(pointer);
    }
    std::map<void *, unsigned int> live;
    int allocations = 0;
};

TEST(AttribAlloc, AccountsEveryBlockAndPeakNeverFalls)
{
    const uint32_t base = Attrib::gCurrMemory;
    void *a = AttribAlloc::Allocate(100, nullptr);
    void *b = AttribAlloc::Allocate(28, nullptr);
    EXPECT_EQ(Attrib::gCurrMemory, base + 128);
    const uint32_t peak = Attrib::gPeakMemory;
    // Not an exact match, because earlier allocations in the process may already have pushed the
    // peak higher.
    EXPECT_GE(peak, base + 128);
    AttribAlloc::Free(a, 100, nullptr);
    EXPECT_EQ(Attrib::gCurrMemory, base + 28);
    EXPECT_EQ(Attrib::gPeakMemory, peak);
    AttribAlloc::Free(nullptr, 64, nullptr); // nothing was counted in for it
    EXPECT_EQ(Attrib::gCurrMemory, base + 28);
    AttribAlloc::Free(b, 28, nullptr);
    EXPECT_EQ(Attrib::gCurrMemory, base);
    // The two calls cancel out: 12 bytes are added, then taken away, and both return the byte
    // count they were given.
    EXPECT_EQ(Attrib::AllocationAccounting(12, true), 12u);
    EXPECT_EQ(Attrib::AllocationAccounting(12, false), 12u);
    EXPECT_EQ(Attrib::gCurrMemory, base);
}

TEST(AttribAlloc, VaultLoadedUnderAnOverrideGoesBackToIt)
{
    std::vector<uint8_t> pack = SmallPack();
    // Called before the override so that whatever it allocates on first use comes from the
    // previous allocator. Such a block would otherwise stay in checking.live, which must end
    // empty.
    Attrib::Database::GetExportPolicies();
    CheckingAllocator checking;
    IAttribAllocator *previous = AttribAlloc::OverrideAllocator(&checking);
    {
        // The loader lives in an inner block so that it is destroyed while checking is still the
        // current allocator. Restoring the previous one first would send these blocks to an
        // allocator that did not hand them out.
        testsupport::PackLoader loader(pack);
        ASSERT_NE(loader.Load("db"), nullptr);
        EXPECT_GT(checking.allocations, 0);
        const Attrib::Collection *v10 = Attrib::FindCollection(Key("engine"), Key("v10"));
        ASSERT_NE(v10, nullptr);
        EXPECT_EQ(*static_cast<const float *>(v10->GetData(Key("TORQUE"), 0)), 100.0f);
    }
    EXPECT_EQ(AttribAlloc::OverrideAllocator(previous), &checking);
    EXPECT_TRUE(checking.live.empty());
}

// Deferred deletion -------------------------------------------------------------------------------

class AttribGarbage : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The pack is a member because the loader works on its bytes for the whole test. The
        // vault, class and parent pointers are borrowed and are valid only while the vault stays
        // loaded.
        pack = SmallPack();
        loader = new testsupport::PackLoader(pack);
        vault = loader->Load("db");
        ASSERT_NE(vault, nullptr);
        cls = Attrib::Database::sThis->GetClass(Key("engine"));
        ASSERT_NE(cls, nullptr);
        parent = Attrib::FindCollection(Key("engine"), Key("v10"));
        ASSERT_NE(parent, nullptr);
    }
    void TearDown() override
    {
        delete loader;
        EXPECT_EQ(Attrib::Database::sThis, nullptr);
        EXPECT_FALSE(Attrib::gDatabaseSelfDestruct);
    }
    std::vector<uint8_t> pack;
    testsupport::PackLoader *loader = nullptr;
    Attrib::Vault *vault = nullptr;
    Attrib::Class *cls = nullptr;
    const Attrib::Collection *parent = nullptr;
};

TEST_F(AttribGarbage, ReleasedCollectionLivesUntilThePass)
{
    auto *copy = new Attrib::Collection(nullptr, parent, Key("copy"), 4);
    // A child holds a reference on its parent: the count goes from 1 to 2 here and falls back to 1
    // when the pass deletes the copy.
    EXPECT_EQ(parent->GetRefs(), 2u);
    copy->Release();
    EXPECT_EQ(cls->GetCollection(Key("copy")), copy); // queued, not deleted
    Attrib::Database::sThis->CollectGarbage();
    EXPECT_EQ(cls->GetCollection(Key("copy")), nullptr);
    EXPECT_EQ(parent->GetRefs(), 1u);
}

TEST_F(AttribGarbage, ReferencedAgainBeforeThePassSurvives)
{
    auto *copy = new Attrib::Collection(nullptr, parent, Key("copy"), 4);
    copy->Release();
    // Legal although the count has reached zero, since the object stays intact until the pass. The
    // pass looks at the count again and spares what is in use.
    copy->AddRef();
    Attrib::Database::sThis->CollectGarbage();
    EXPECT_EQ(cls->GetCollection(Key("copy")), copy);
    copy->Release();
    Attrib::Database::sThis->CollectGarbage();
    EXPECT_EQ(cls->GetCollection(Key("copy")), nullptr);
}

TEST_F(AttribGarbage, OverrideWithTheSameAllocatorStillCollects)
{
    auto *copy = new Attrib::Collection(nullptr, parent, Key("copy"), 4);
    copy->Release();
    IAttribAllocator *current = AttribAlloc::mAllocator;
    // Switching allocators runs a garbage pass first, even when nothing changes, so queued objects
    // are freed through the allocator that was current when they were made.
    EXPECT_EQ(AttribAlloc::OverrideAllocator(current), current);
    EXPECT_EQ(cls->GetCollection(Key("copy")), nullptr);
}

TEST_F(AttribGarbage, DatabaseDestroysItselfAfterItsVaultIsDeinitialised)
{
    const uint32_t refs = vault->GetRefCount();
    EXPECT_GT(refs, 1u); // the database, the class and the collections hold it
    // Clearing the exports drops the references held by the database, class and collections, and
    // the database goes with them. From here on cls and parent dangle and must not be used.
    vault->Deinitialize();
    EXPECT_TRUE(vault->ExportsCleared());
    EXPECT_EQ(Attrib::Database::sThis, nullptr); // the vault's own garbage pass destroyed it
    EXPECT_FALSE(Attrib::gDatabaseSelfDestruct);
    EXPECT_EQ(vault->GetRefCount(), 1u);        // only the loader's
    EXPECT_EQ(GetDepFileRefCount("db.bin"), 0); // dependencies released
}
} // namespace
