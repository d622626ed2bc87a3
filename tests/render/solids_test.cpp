/*
 * Loads solid lists built in memory and checks what lookup, duplicate handling, refusal and
 * texture repointing leave in the global lists. A LoadedChunks object loads its data when
 * constructed and unloads it when it goes out of scope, so braces and declaration order decide
 * what is loaded at each step. The fixture readies textures and the string pool first, and after
 * each test expects the solid lists to be empty again. Two parameterised suites run a single body
 * over a table of duplicate settings and a table of damaged solids.
 */
#include "render/solids.h"

#include "base/chunk.h"
#include "base/shared_string.h"
#include "base/string_hash.h"
#include "render/render_tables.h"
#include "render/texture.h"
#include "support/render_writer.h"
#include "support/string_pool_hold.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
using namespace testsupport;

class Solids : public testing::Test
{
  protected:
    void SetUp() override
    {
        eInitTextures();
        stringPool.Open();
        AllowDuplicateSolids = 0;
    }
    void TearDown() override
    {
        // This runs after the test body's locals are gone, so every LoadedChunks has unloaded by
        // now and an entry still listed was left behind by the unload.
        EXPECT_TRUE(SolidList.IsEmpty()) << "a solid was left loaded";
        EXPECT_TRUE(InvalidSolidList.IsEmpty());
        EXPECT_TRUE(SolidListHeaderList.IsEmpty());
        EXPECT_EQ(SolidLoadedTable.NumLoaded, 0);
        AllowDuplicateSolids = 0;
        stringPool.Close();
    }

    // Describes a solid with a single texture, ROAD, unless told otherwise. With no pack loaded
    // that name has no texture, which the lookup tests do not mind.
    static SolidDesc Solid(const std::string &name, std::vector<std::string> textures = {"ROAD"})
    {
        SolidDesc s;
        s.name = name;
        s.textures = std::move(textures);
        return s;
    }
    static SolidListDesc List(std::vector<SolidDesc> solids)
    {
        SolidListDesc list;
        list.solids = std::move(solids);
        return list;
    }
    static unsigned int Hash(const char *name) { return bStringHash(name); }
    static int Count(const eList32 &list)
    {
        int n = 0;
        // Emptiness is tested ahead of the node, so the head of an empty list is never followed.
        for (eNode32 *node = list.GetHead(); !list.IsEmpty() && !list.EndOfList(node); node = node->Next)
            ++n;
        return n;
    }

    testsupport::SharedStringPoolHold stringPool;
};

TEST_F(Solids, FindsLoadedSolidsByHashAndForgetsThemOnUnload)
{
    SolidDesc lamp = Solid("LAMP");
    lamp.markers = {"LIGHT0", "LIGHT1"};
    {
        // The inner braces end the life of the chunks, so the last check of this test runs after
        // the unload. From there found must not be read, only looked up again.
        LoadedChunks chunks(SolidListChunk(List({Solid("TREE"), lamp, Solid("BENCH")})));
        eSolid *found = eFindSolid(Hash("LAMP"));
        ASSERT_NE(found, nullptr);
        EXPECT_STREQ(found->Name, "LAMP");
        EXPECT_EQ(eFindSolid(Hash("TREE"))->NameHash, Hash("TREE"));
        EXPECT_EQ(eFindSolid(Hash("NOSUCH")), nullptr);
        EXPECT_EQ(Count(SolidList), 3);
        EXPECT_EQ(SolidLoadedTable.NumLoaded, 3);

        // Markers step through the table and end at the last.
        ePositionMarker *first = found->GetPostionMarker(static_cast<ePositionMarker *>(nullptr));
        ASSERT_NE(first, nullptr);
        ePositionMarker *second = found->GetPostionMarker(first);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->NameHash, Hash("LIGHT1"));
        EXPECT_EQ(found->GetPostionMarker(second), nullptr);
        // Looking up by hash gives the same record as stepping does, not a copy.
        EXPECT_EQ(found->GetPostionMarker(Hash("LIGHT1")), second);
        // A solid without markers answers null to the very first step.
        EXPECT_EQ(eFindSolid(Hash("TREE"))->GetPostionMarker(static_cast<ePositionMarker *>(nullptr)), nullptr);

        // The strips point into the strip data once loaded.
        eSolidPlatInfo *plat = found->PlatInfo;
        ASSERT_NE(plat, nullptr);
        EXPECT_EQ(plat->StripEntryTable[0].GetData(), plat->StripDataStart.Get());
    }
    EXPECT_EQ(eFindSolid(Hash("LAMP")), nullptr);
}

// A successful search reorders SolidListHeaderList, so a header's place in it cannot be relied on
// across lookups.
TEST_F(Solids, SearchMovesTheAnsweringHeaderToTheFront)
{
    SolidListDesc second = List({Solid("SIGN")});
    // Both lists sit in one chunk, and the solid searched for is in the second.
    LoadedChunks chunks(SolidListChunk(std::vector<SolidListDesc>{List({Solid("TREE")}), second}));
    eSolid *sign = eFindSolid(Hash("SIGN"));
    ASSERT_NE(sign, nullptr);
    eSolidListHeader *front = eSolidListHeader::FromNode(SolidListHeaderList.GetHead());
    EXPECT_EQ(GetSolidIndexEntry(front, Hash("SIGN"))->Solid.Get(), sign);
    EXPECT_EQ(eFindSolid(Hash("TREE"), front), nullptr) << "a header answers only for its own solids";
}

struct DuplicateCase
{
    // Used as the suffix of the test name, so it must be unique in its table and hold only
    // characters GoogleTest accepts there.
    const char *what;
    int allowDuplicates;
    // Given to the second solid only; the first one loads with its default flags.
    uint16_t secondFlags;
    uint16_t expected; // on both solids
};

class SolidDuplicates : public Solids, public testing::WithParamInterface<DuplicateCase>
{
};

TEST_P(SolidDuplicates, FlagBothSolids)
{
    const DuplicateCase &c = GetParam();
    // Set before either load, because the flags are decided while the second solid comes in.
    AllowDuplicateSolids = c.allowDuplicates;
    LoadedChunks first(SolidListChunk(List({Solid("TREE")})));
    SolidDesc again = Solid("TREE");
    again.flags = c.secondFlags;
    LoadedChunks second(SolidListChunk(List({again})));
    // Each solid is fetched through its own header, as a search by name over all lists would
    // return just one of them. Which header comes first does not matter, since both solids are
    // expected to carry the same flags.
    eSolidListHeader *h1 = eSolidListHeader::FromNode(SolidListHeaderList.GetHead());
    eSolidListHeader *h2 = eSolidListHeader::FromNode(SolidListHeaderList.GetHead()->Next);
    eSolid *a = GetSolidIndexEntry(h1, Hash("TREE"))->Solid;
    eSolid *b = GetSolidIndexEntry(h2, Hash("TREE"))->Solid;
    ASSERT_TRUE(a && b && a != b);
    // Only these two bits are compared, so the animation flag given to the second solid does not
    // disturb the result.
    uint16_t mask = ESOLID_DUPLICATE_NAME | ESOLID_DUPLICATE_NAME_ERROR;
    EXPECT_EQ(a->Flags & mask, c.expected);
    EXPECT_EQ(b->Flags & mask, c.expected);
}

// With duplicates refused both bits are set; settings 1 and 2 keep the name bit and drop the
// error. A vertex-animated second solid leaves both solids unmarked even at setting 0.
INSTANTIATE_TEST_SUITE_P(
    Table, SolidDuplicates,
    testing::Values(DuplicateCase{"refused", 0, 0, ESOLID_DUPLICATE_NAME | ESOLID_DUPLICATE_NAME_ERROR},
                    DuplicateCase{"allowed", 1, 0, ESOLID_DUPLICATE_NAME},
                    DuplicateCase{"allowedNested", 2, 0, ESOLID_DUPLICATE_NAME},
                    DuplicateCase{"vertexAnimated", 0, ESOLID_VERTEX_ANIMATION, 0}),
    [](const testing::TestParamInfo<DuplicateCase> &info) { return std::string(info.param.what); });

struct BadSolidCase
{
    const char *what;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    void (*damage)(SolidDesc &);
};

class BadSolids : public Solids, public testing::WithParamInterface<BadSolidCase>
{
};

// Each damaged solid is refused (not found, not on SolidList) while its sound neighbour loads.
TEST_P(BadSolids, AreRefusedAndNeverFound)
{
    // Two textures make 0 and 1 the valid numbers, so the 2 used in the table is the first one
    // past the end.
    SolidDesc bad = Solid("BAD", {"ROAD", "KERB"});
    GetParam().damage(bad);
    LoadedChunks chunks(SolidListChunk(List({Solid("GOOD"), bad})));
    EXPECT_NE(eFindSolid(Hash("GOOD")), nullptr);
    EXPECT_EQ(eFindSolid(Hash("BAD")), nullptr);
    EXPECT_EQ(Count(SolidList), 1);
    // Asserted rather than expected, because the head is taken as a solid just below and an empty
    // list has none.
    ASSERT_EQ(Count(InvalidSolidList), 1);
    eSolid *refused = eSolid::FromNode(InvalidSolidList.GetHead());
    EXPECT_EQ(refused->PlatInfo.Get(), nullptr) << "a refused solid has nothing to draw";
}

// Each row breaks one thing in an otherwise sound solid. The offset 0xFFFFFFF8 is 8 short of the
// 32-bit limit, so adding a size of 8 or more wraps to a small number that would pass a simple end
// check.
INSTANTIATE_TEST_SUITE_P(
    Table, BadSolids,
    testing::Values(
        BadSolidCase{"textureNumberPastTable", [](SolidDesc &s) { s.strips[0].textureNumber = 2; }},
        BadSolidCase{"negativeTextureNumber", [](SolidDesc &s) { s.strips[0].textureNumber = -3; }},
        BadSolidCase{"stripPastItsData", [](SolidDesc &s) { s.strips[0].dataOffset = 60; }},
        BadSolidCase{"stripOffsetWraps", [](SolidDesc &s) { s.strips[0].dataOffset = 0xFFFFFFF8u; }},
        BadSolidCase{"moreStripsThanTable", [](SolidDesc &s) { s.numStripsOverride = 5; }},
        BadSolidCase{"moreTexturesThanTable", [](SolidDesc &s) { s.numTexturesOverride = 9; }},
        BadSolidCase{"noPlatformChunk", [](SolidDesc &s) { s.platform = false; }},
        BadSolidCase{"lightMaterialPastTable",
                     [](SolidDesc &s) {
                         // A table of one material makes index 1 the first past its end.
                         s.lightMaterials = {"CHROME"};
                         s.strips[0].lightMaterialIndex = 1;
                     }}),
    [](const testing::TestParamInfo<BadSolidCase> &info) { return std::string(info.param.what); });

TEST_F(Solids, HeaderCountingMoreSolidsThanItsIndexRefusesTheList)
{
    SolidListDesc list = List({Solid("TREE")});
    // The header claims four solids while the index holds one. The whole list is refused: its
    // header is not linked, and even the sound TREE ends up among the invalid solids.
    list.numSolidsOverride = 4;
    LoadedChunks chunks(SolidListChunk(list));
    EXPECT_TRUE(SolidListHeaderList.IsEmpty());
    EXPECT_EQ(eFindSolid(Hash("TREE")), nullptr);
    EXPECT_EQ(Count(InvalidSolidList), 1);
}

TEST_F(Solids, LaterTexturePackRepointsDefaultEntriesAndItsUnloadRestoresThem)
{
    TexturePackDesc defaults;
    defaults.name = "DEFAULTS";
    defaults.filename = "TRACKS\\DEFAULTS.BIN";
    defaults.textures = {SolidTexture("DEFAULTALPHA", 8, 255, 0, 255)};
    // Loaded before the solids so that missing textures have a default to point at. Locals are
    // destroyed in reverse order, so it also unloads after them.
    LoadedChunks defaultPack(TexturePackChunk(defaults));
    ASSERT_NE(DefaultTextureInfo, nullptr);

    LoadedChunks solids(SolidListChunk(List({Solid("TREE", {"BARK", "ROAD"}), Solid("SIGN", {"ROAD"})})));
    eSolid *tree = eFindSolid(Hash("TREE"));
    eSolid *sign = eFindSolid(Hash("SIGN"));
    ASSERT_TRUE(tree && sign);
    // No ROAD is loaded yet, so the entry holds the default and not null.
    EXPECT_EQ(tree->pTextureTable[1].pTextureInfo.Get(), DefaultTextureInfo);

    TexturePackDesc roads;
    roads.name = "ROADS";
    roads.filename = "TRACKS\\ROADS.BIN";
    roads.textures = {SolidTexture("ROAD", 8, 80, 80, 80)};
    {
        // The solids are already loaded, so their entries have to be changed in place when this
        // pack arrives. The closing brace unloads it, and the entries must then go back to the
        // default instead of pointing at a texture that is gone.
        LoadedChunks roadPack(TexturePackChunk(roads));
        TextureInfo *road = GetTextureInfo(Hash("ROAD"), 0, 0);
        ASSERT_NE(road, nullptr);
        EXPECT_EQ(tree->pTextureTable[1].pTextureInfo.Get(), road);
        EXPECT_EQ(sign->pTextureTable[0].pTextureInfo.Get(), road);
        EXPECT_EQ(tree->pTextureTable[0].pTextureInfo.Get(), DefaultTextureInfo) << "BARK is still missing";
    }
    EXPECT_EQ(tree->pTextureTable[1].pTextureInfo.Get(), DefaultTextureInfo);
    EXPECT_EQ(sign->pTextureTable[0].pTextureInfo.Get(), DefaultTextureInfo);

    // The lists were rebuilt, so the pack arriving again is noticed again.
    LoadedChunks again(TexturePackChunk(roads));
    EXPECT_EQ(sign->pTextureTable[0].pTextureInfo.Get(), GetTextureInfo(Hash("ROAD"), 0, 0));
}

TEST_F(Solids, ReloadAfterUnloadSwapsNothingTwice)
{
    LoadedChunks chunks(SolidListChunk(List({Solid("TREE")})));
    eSolid *tree = eFindSolid(Hash("TREE"));
    ASSERT_NE(tree, nullptr);
    // After loading, the field holds an address. Taking away the start of the strip data gives the
    // relative offset, which can be compared across loads even if the base differs.
    uint32_t offset = tree->PlatInfo->StripEntryTable[0].DataOffset.Get() -
                      static_cast<uint32_t>(reinterpret_cast<uintptr_t>(tree->PlatInfo->StripDataStart.Get()));
    chunks.Unload();
    EXPECT_EQ(tree->PlatInfo.Get(), nullptr);
    chunks.Load();
    // The same memory is loaded again, so the solid comes back at the same address with its
    // earlier changes still in it.
    ASSERT_EQ(eFindSolid(Hash("TREE")), tree);
    // The mark survives the unload and keeps the second load from swapping the bytes back. The
    // unchanged hash and the offset rebased exactly once show that it worked.
    EXPECT_EQ(tree->EndianSwapped, 1);
    EXPECT_EQ(tree->NameHash, Hash("TREE"));
    EXPECT_EQ(tree->PlatInfo->StripEntryTable[0].DataOffset.Get(),
              offset + static_cast<uint32_t>(reinterpret_cast<uintptr_t>(tree->PlatInfo->StripDataStart.Get())));
}

TEST_F(Solids, SmoothNormalsSkipsSolidsWithoutASmoother)
{
    // Records in game memory: their tables are 32-bit fields.
    struct Fixture
    {
        eSmoothVertex a[2] = {{10, 0, 127, 0, 0}, {20, 1, 0, 127, 0}};
        eSmoothVertex b[1] = {{10, 0, 0, 127, 0}};
        eSmoothVertexPlat plat[1] = {{10, 1, 0}};
        eNormalSmoother sa{}, sb{};
        eSolid s1{}, s2{}, s3{};
    };
    std::unique_ptr<Fixture> f(new Fixture);
    f->sa.SmoothVertexTable = f->a;
    // The counts are set by hand and must match the array lengths above.
    f->sa.NumSmoothVertex = 2;
    f->sa.SmoothVertexPlatTable = f->plat;
    f->sa.NumSmoothVertexPlat = 1;
    f->sb.SmoothVertexTable = f->b;
    f->sb.NumSmoothVertex = 1;
    f->s1.NormalSmoother = &f->sa;
    f->s2.NormalSmoother = &f->sb;
    // The solid without a smoother sits in the middle, so the check covers a gap between two
    // usable ones.
    eSolid *solids[3] = {&f->s1, &f->s3, &f->s2};
    EXPECT_EQ(eSmoothNormals(solids, 3), 1);
    // The caller's array is changed in place: the slot becomes null and the later solid keeps its
    // position.
    EXPECT_EQ(solids[1], nullptr) << "a solid without a smoother is dropped";
    EXPECT_EQ(solids[2], &f->s2);
    // A null array or a negative count returns 0.
    EXPECT_EQ(eSmoothNormals(nullptr, 1), 0);
    EXPECT_EQ(eSmoothNormals(solids, -1), 0);
}
} // namespace
