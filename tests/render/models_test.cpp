/*
 * Checks how models find their solids by name hash and how replacement textures are swapped into a
 * solid for drawing. A model without a loaded solid waits in UnattachedModelList, binds when one
 * of its name loads, and moves or waits again when that solid unloads. Replacement tables are
 * registered in a limited, reference-counted list so that their entries can be reset when a
 * texture unloads. These lists are global, so a test must release its models, tables and chunks
 * before it ends.
 */
#include "render/models.h"

#include "base/shared_string.h"
#include "base/string_hash.h"
#include "render/texture.h"
#include "support/render_writer.h"
#include "support/string_pool_hold.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace testsupport;

class Models : public testing::Test
{
  protected:
    void SetUp() override
    {
        eInitTextures();
        eInitModels();
        stringPool.Open();
        AllowDuplicateSolids = 0;
    }
    // Runs after the test body's locals are gone, so anything still listed here was not released
    // by its owner and would leak into the next test.
    void TearDown() override
    {
        EXPECT_TRUE(UnattachedModelList.IsEmpty()) << "a model was left waiting";
        EXPECT_TRUE(MovedModelList.IsEmpty());
        EXPECT_EQ(NumReplacementTextureTableFixups, 0);
        EXPECT_TRUE(SolidList.IsEmpty());
        stringPool.Close();
    }
    static std::vector<uint8_t> List(const std::string &name, std::vector<std::string> textures = {"ROAD"})
    {
        SolidDesc s;
        s.name = name;
        s.textures = std::move(textures);
        SolidListDesc list;
        list.solids = {s};
        return SolidListChunk(list);
    }
    static unsigned int H(const char *name) { return bStringHash(name); }

    testsupport::SharedStringPoolHold stringPool;
};

// Models in game memory: their links are 32-bit fields.
struct ModelDeleter
{
    // UnInit takes the model off the global lists before its memory is freed. A test may already
    // have called it, so a second call has to be harmless.
    void operator()(eModel *m) const
    {
        m->UnInit();
        delete m;
    }
};
using ModelPtr = std::unique_ptr<eModel, ModelDeleter>;

ModelPtr NewModel(const char *name)
{
    // A failed allocation skips Init and yields an empty pointer, for which unique_ptr does not
    // run the deleter.
    eModel *m = new eModel;
    if (m)
        m->Init(bStringHash(name));
    return ModelPtr(m);
}

TEST_F(Models, WaitBindAndRebindToADuplicate)
{
    ModelPtr tree = NewModel("TREE");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetSolid(), nullptr);
    bVector3 min, max;
    EXPECT_FALSE(tree->GetBoundingBox(&min, &max));
    EXPECT_EQ(min.x, 0.0f);
    EXPECT_EQ(tree->GetPivotMatrix(), nullptr);
    EXPECT_FALSE(UnattachedModelList.IsEmpty());
    {
        LoadedChunks first(List("TREE"));
        eSolid *a = tree->GetSolid();
        ASSERT_NE(a, nullptr) << "a waiting model binds when its solid loads";
        EXPECT_TRUE(UnattachedModelList.IsEmpty());
        EXPECT_TRUE(tree->GetBoundingBox(&min, &max));
        EXPECT_EQ(max.x, 1.0f);
        EXPECT_EQ(tree->GetPivotPosition()->x, 5.0f);
        {
            LoadedChunks second(List("TREE"));
            EXPECT_EQ(tree->GetSolid(), a) << "a bound model stays with its solid";
            // Two solids named TREE are loaded at this point. Unloading the bound one sends the
            // model straight to the other, without a spell of waiting.
            first.Unload();
            ASSERT_NE(tree->GetSolid(), nullptr);
            EXPECT_NE(tree->GetSolid(), a) << "moved to the other solid of the name";
        }
        // The second chunk has left its scope, so no TREE remains and the model is back among the
        // waiting ones.
        EXPECT_EQ(tree->GetSolid(), nullptr);
        EXPECT_FALSE(UnattachedModelList.IsEmpty());
    }
    eModel blank;
    blank.Init(0);
    // The model lives on the stack and gets no UnInit, which works because hash 0 keeps it out of
    // the lists.
    EXPECT_FALSE(blank.Node.IsLinked()) << "a model without a name joins no list";
}

TEST_F(Models, ApplyThenRestoreLeavesBothTablesAsTheyWere)
{
    TexturePackDesc pack;
    pack.name = "SKINS";
    pack.filename = "CARS\\SKINS.BIN";
    pack.textures = {SolidTexture("DEFAULTALPHA", 8, 1, 1, 1), SolidTexture("ROAD", 8, 2, 2, 2),
                     SolidTexture("PAINT", 8, 3, 3, 3), SolidTexture("GOLD", 8, 4, 4, 4)};
    LoadedChunks textures(TexturePackChunk(pack));
    LoadedChunks solids(List("CAR", {"ROAD", "PAINT"}));
    ModelPtr car = NewModel("CAR");
    eSolid *solid = car->GetSolid();
    ASSERT_NE(solid, nullptr);
    TextureInfo *road = GetTextureInfo(H("ROAD"), 0, 0);
    TextureInfo *paint = GetTextureInfo(H("PAINT"), 0, 0);
    TextureInfo *gold = GetTextureInfo(H("GOLD"), 0, 0);
    ASSERT_TRUE(road && paint && gold);

    // In game memory: the table's pointers are 32-bit fields.
    std::unique_ptr<eReplacementTextureTable[]> table(new eReplacementTextureTable[3]);
    // The three entries cover separate cases: PAINT has a replacement to be found by name, ROAD
    // names no replacement and must change nothing, and GLASS is not used by the solid and asks
    // for a texture that is not loaded.
    table[0] = {H("PAINT"), 0, nullptr};
    table[0].SetNewNameHash(H("GOLD"));
    table[1] = {H("ROAD"), 0, nullptr}; // inactive
    table[2] = {H("GLASS"), 0, nullptr};
    table[2].SetNewNameHash(H("MISSING"));
    car->AttachReplacementTextureTable(table.get(), 3, 0);
    EXPECT_EQ(NumReplacementTextureTableFixups, 1);

    // Apply records here, per table entry, where in the solid it swapped a pointer, and Restore
    // uses that to swap back. The array needs one element per entry and must be passed unchanged
    // to both calls.
    TextureInfo **slots[3];
    car->ApplyReplacementTextureTable(slots);
    // Apply exchanges the two pointers: solid slot 1 gets GOLD while table entry 0 keeps PAINT, so
    // Restore needs no further storage to undo it.
    EXPECT_EQ(solid->pTextureTable[1].pTextureInfo.Get(), gold) << "the unresolved entry resolved by name";
    EXPECT_EQ(solid->pTextureTable[0].pTextureInfo.Get(), road);
    EXPECT_EQ(table[0].pTextureInfo.Get(), paint) << "holds the solid's own while drawn";
    EXPECT_EQ(table[2].pTextureInfo.Get(), DefaultTextureInfo) << "a missing replacement is the default texture";
    car->RestoreReplacementTextureTable(slots);
    EXPECT_EQ(solid->pTextureTable[1].pTextureInfo.Get(), paint);
    EXPECT_EQ(solid->pTextureTable[0].pTextureInfo.Get(), road);
    EXPECT_EQ(table[0].pTextureInfo.Get(), gold);

    // An unloaded replacement is looked up again on the next Apply.
    eFixupReplacementTexturesAfterUnloading(gold);
    EXPECT_TRUE(table[0].IsUnresolved());
    car->ApplyReplacementTextureTable(slots);
    car->RestoreReplacementTextureTable(slots);
    EXPECT_EQ(table[0].pTextureInfo.Get(), gold);
    // The table is declared after the model and is therefore freed first. Releasing the
    // registration here keeps the list from pointing at freed memory.
    car->UnInit();
    EXPECT_EQ(NumReplacementTextureTableFixups, 0);
}

TEST_F(Models, SharedTablesCountReferencesAndThe183rdIsRefused)
{
    std::unique_ptr<eReplacementTextureTable[]> tables(new eReplacementTextureTable[kNumReplacementTextureTableFixups + 1]);
    ModelPtr a = NewModel("A"), b = NewModel("B");
    a->AttachReplacementTextureTable(&tables[0], 1, 0);
    b->AttachReplacementTextureTable(&tables[0], 1, 0);
    // Attaching the same table from two models takes one place and counts two references, so the
    // place is freed when the second model lets go.
    EXPECT_EQ(NumReplacementTextureTableFixups, 1);
    a->UnInit();
    EXPECT_EQ(NumReplacementTextureTableFixups, 1) << "still held by the other model";
    // Table 0 already holds one place, so starting at 1 fills the list exactly, and the table
    // after that is refused without changing the count.
    for (int i = 1; i < kNumReplacementTextureTableFixups; ++i)
        EXPECT_TRUE(AddReplacementTextureTableFixup(&tables[i], 1));
    EXPECT_EQ(NumReplacementTextureTableFixups, kNumReplacementTextureTableFixups);
    EXPECT_FALSE(AddReplacementTextureTableFixup(&tables[kNumReplacementTextureTableFixups], 1));
    EXPECT_EQ(NumReplacementTextureTableFixups, kNumReplacementTextureTableFixups);
    // The range includes the refused table, whose removal must leave the other registrations
    // alone. Table 0 is left to b, whose UnInit brings the count to 0.
    for (int i = 1; i <= kNumReplacementTextureTableFixups; ++i)
        RemoveReplacementTextureTableFixup(&tables[i]);
    b->UnInit();
    EXPECT_EQ(NumReplacementTextureTableFixups, 0);
}
} // namespace
