/*
 * Loads synthetic world and pack chunks through the chunk loaders and checks what WCollisionAssets
 * makes of them: ids, surfaces, flags, objects and load callbacks. The fixture loads a 4 by 4 grid
 * first, as packs are taken in once a world exists, and the tests then add packs or replace that
 * world. Callbacks write to the global gCalls, which SetUp empties. The damage tests break chunks
 * in one way at a time, expect 0 from the loader with nothing left behind, and finally load a good
 * chunk to show that the refusals had no lasting effect.
 */
#include "base/bmath.h"
#include "world/wgrid.h"
#include "world_fixture.h"

#include <cmath>

using namespace testsupport;
using worldtest::Surface;

namespace
{
// Global because a callback gets just a section and a flag, with no pointer to the test.
std::vector<std::pair<int, bool>> gCalls;
void Record(int section, bool loaded)
{
    gCalls.push_back({section, loaded});
}
void RecordOther(int section, bool loaded)
{
    // The negated section tells this callback's entries from Record's; that works for any section
    // but 0.
    gCalls.push_back({-section, loaded});
}

// A section with a ground patch on asphalt and a wall on grass, one instance at (5, 0, 5).
PackDesc GroundPack(int section)
{
    PackDesc pack(section);
    ArticleDesc ground;
    ground.strips = {GroundStrip(-4, -4, 4, 4, 0.0f)};
    ground.barriers = {{{-4, 0, 4}, {4, 2, 4}, 1, 0}};
    ground.surfaces = {"asphalt", "grass"};
    InstanceDesc inst;
    inst.article = pack.Article(ground);
    inst.position = {5, 0, 5};
    pack.Instance(inst);
    return pack;
}

class CollisionAssets : public worldtest::WorldTest
{
  protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        gCalls.clear();
        ASSERT_EQ(LoadWorld(WorldDesc(0, 0, 10, 4, 4)), 1);
    }
};
} // namespace

TEST_F(CollisionAssets, PackReloadedElsewhereResolvesToTheSameRecordsOnce)
{
    WCollisionAssets &assets = WCollisionAssets::Get();
    ASSERT_TRUE(assets.AddPackLoadCallback(Record));
    ASSERT_EQ(LoadPack(GroundPack(7)), 1);
    const uint32_t id = WCollisionAssets::MakeInstanceId(7, 0);
    const WCollisionInstance *inst = assets.Instance(id);
    ASSERT_NE(inst, nullptr);
    ASSERT_NE(inst->fCollisionArticle.Get(), nullptr);
    const WCollisionArticle *article = inst->fCollisionArticle;
    EXPECT_EQ(article->fResolvedFlag, 1);
    EXPECT_EQ(article->GetSurface(0), Surface("asphalt"));
    EXPECT_EQ(article->GetSurface(1), Surface("grass"));
    EXPECT_EQ(article->GetSurface(2), nullptr); // past the table
    WCollisionInstance first = *inst;

    // The chunk's memory as the unload leaves it, moved to another address.
    std::vector<uint8_t> moved(packs[0]->Data(), packs[0]->Data() + packs[0]->Size());
    Unloader(0x3B801)(Chunk(*packs[0]));
    std::unique_ptr<UBlock> old = std::move(packs[0]); // kept, so the copy lands elsewhere
    packs.clear();
    EXPECT_EQ(assets.Instance(id), nullptr);
    // These bytes come from a loaded pack: the header is marked resolved, the articles hold
    // collections in place of names and the last address is the old block's. The loader has to
    // adjust what is there instead of starting afresh.
    ASSERT_EQ(LoadPack(moved), 1);
    const WCollisionInstance *again = assets.Instance(id);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, inst);
    // Bit for bit equality shows that the load did not convert an already converted instance a
    // second time.
    EXPECT_EQ(memcmp(&again->fInvMatRow0Width, &first.fInvMatRow0Width, 16), 0);
    EXPECT_EQ(memcmp(&again->fInvPosRadius, &first.fInvPosRadius, 16), 0);
    const WCollisionArticle *movedArticle = again->fCollisionArticle;
    ASSERT_NE(movedArticle, nullptr);
    // The article pointer has to lie inside the new block. The old block is still allocated, so a
    // pointer left at its old address would not crash, but it would fail here.
    EXPECT_GT(reinterpret_cast<uintptr_t>(movedArticle), reinterpret_cast<uintptr_t>(packs[0]->Data()));
    EXPECT_LT(reinterpret_cast<uintptr_t>(movedArticle), reinterpret_cast<uintptr_t>(packs[0]->Data()) + moved.size());
    // Looked up once: a second lookup would read the collection as a name and give "unknown".
    EXPECT_EQ(movedArticle->GetSurface(0), Surface("asphalt"));
    const bChunkBrisqHeader *header = WCollisionAssets::GetPack(7)->Header();
    EXPECT_EQ(header->mSectionNumber, 7);
    EXPECT_TRUE(header->IsResolved());
    // The header keeps the address it was resolved at, which has to follow a move for the next
    // reload to work out the shift.
    EXPECT_EQ(header->GetLastAddress(), header);
    EXPECT_EQ(gCalls, (std::vector<std::pair<int, bool>>{{7, true}, {7, false}, {7, true}}));

    // A second load of a loaded section creates nothing and tells no one.
    std::vector<uint8_t> copy(packs[0]->Data(), packs[0]->Data() + packs[0]->Size());
    ASSERT_EQ(LoadPack(copy), 1);
    EXPECT_EQ(assets.Instance(id), again);
    EXPECT_EQ(gCalls.size(), 3u);
    packs.pop_back(); // the slot's pack is the earlier block's
}

TEST_F(CollisionAssets, IdsNameSectionZeroObjectsManagedObjectsAndNothingPastTheSlots)
{
    // Section 0 puts nothing in an id's upper half, so the pack's objects are simply 0 and 1,
    // while managed objects start at 0x8000.
    PackDesc pack(0);
    pack.Object({{1, 0, 1}, {1, 2, 3}});
    pack.Object({{2, 0, 2}, {1, 1, 1}});
    ASSERT_EQ(LoadPack(pack), 1);
    WCollisionAssets &assets = WCollisionAssets::Get();
    ASSERT_NE(assets.Object(0), nullptr);
    EXPECT_FLOAT_EQ(assets.Object(0)->fDimensions.z, 3.0f);
    EXPECT_FLOAT_EQ(assets.Object(1)->fPosRadius.x, 2.0f);
    EXPECT_EQ(assets.Object(2), nullptr); // past the pack's count
    EXPECT_EQ(assets.Object(0x7FFF), nullptr);
    EXPECT_EQ(assets.Instance(0), nullptr); // the pack has no instances

    UMath::Matrix4 m = UMath::Matrix4::kIdentity;
    m.v3 = {3, 4, 5, 1};
    WCollisionObject *a = assets.CreateObject({1, 2, 1}, m, false);
    WCollisionObject *b = assets.CreateObject({1, 1, 1}, m, false);
    EXPECT_EQ(assets.Object(0x8000), a);
    EXPECT_EQ(assets.Object(0x8001), b);
    EXPECT_EQ(assets.Object(0x8002), nullptr);
    // The sizes act as half extents: 4 - 2 = 2 here, and the radius is sqrt(1 * 1 + 1 * 1) from x
    // and z, leaving the height out.
    EXPECT_FLOAT_EQ(a->fPosRadius.y, 2.0f); // base half a height below the centre
    EXPECT_FLOAT_EQ(a->fPosRadius.w, std::sqrt(2.0f));
    EXPECT_EQ(a->fFlags, kCollisionObjectFlag_Unrenderable);
    // 0x0A8C is 2700, the section number that the damaged pack test expects to be refused.
    EXPECT_EQ(assets.Instance(0x0A8C0000u), nullptr);
    EXPECT_EQ(assets.Object(0x0A8C0000u), nullptr);
}

TEST_F(CollisionAssets, CallbacksRunInSlotOrderAndRemoveEveryCopy)
{
    WCollisionAssets &assets = WCollisionAssets::Get();
    ASSERT_TRUE(assets.AddPackLoadCallback(Record));
    ASSERT_TRUE(assets.AddPackLoadCallback(RecordOther));
    // Registering the same function again takes another slot, so a pack load will call it twice.
    ASSERT_TRUE(assets.AddPackLoadCallback(Record));
    ASSERT_TRUE(assets.AddPackLoadCallback(RecordOther));
    EXPECT_FALSE(assets.AddPackLoadCallback(Record)); // a fifth is refused
    ASSERT_EQ(LoadPack(GroundPack(3)), 1);
    EXPECT_EQ(gCalls, (std::vector<std::pair<int, bool>>{{3, true}, {-3, true}, {3, true}, {-3, true}}));

    assets.RemovePackLoadCallback(Record);
    EXPECT_EQ(assets.NumPackLoadCallbacks(), 2u);
    gCalls.clear();
    UnloadPack(0);
    EXPECT_EQ(gCalls, (std::vector<std::pair<int, bool>>{{-3, false}, {-3, false}}));
    gCalls.clear();
    UBlock unloaded(GroundPack(9).Chunk()); // a section with no pack: no callback
    Unloader(0x3B801)(Chunk(unloaded));
    EXPECT_TRUE(gCalls.empty());
}

// Marking sets the bits of 192 on top of what is there: the first barrier starts at 1 and ends at
// 193.
TEST_F(CollisionAssets, ExclusionMarksGroupedScenery)
{
    PackDesc pack(2);
    ArticleDesc withStrips;
    withStrips.strips = {GroundStrip(-1, -1, 1, 1, 0)};
    withStrips.barriers = {{{-1, 0, 1}, {1, 1, 1}, 0, 1}};
    ArticleDesc wallOnly;
    wallOnly.barriers = {{{-1, 0, 0}, {1, 1, 0}}};
    uint16_t strips = pack.Article(withStrips), wall = pack.Article(wallOnly);
    struct Row
    {
        uint16_t article;
        uint16_t group;
        uint16_t instanceFlags;
        uint8_t barrierFlags;
    } rows[] = {
        {strips, 5, 0, 1 | 192}, // grouped with strips: only the barriers
        {wall, 6, 192, 192},     // grouped without strips: the instance too
        {wall, 0, 0, 192},       // ungrouped: nothing of its own (shares the wall article above)
    };
    for (const Row &row : rows)
    {
        InstanceDesc inst;
        inst.article = row.article;
        inst.group = row.group;
        pack.Instance(inst);
    }
    ASSERT_EQ(LoadPack(pack), 1);
    WCollisionAssets &assets = WCollisionAssets::Get();
    // The first pass sees the flags that loading alone has set; the second follows an explicit
    // SetExclusionFlags, and 193 with 192 set again is still 193.
    for (int pass = 0; pass < 2; ++pass) // marking again changes nothing
    {
        for (uint16_t i = 0; i < 3; ++i)
        {
            const WCollisionInstance *inst = assets.Instance(WCollisionAssets::MakeInstanceId(2, i));
            ASSERT_NE(inst, nullptr);
            EXPECT_EQ(inst->fFlags, rows[i].instanceFlags) << i;
            EXPECT_EQ(inst->fCollisionArticle->GetBarrier(0)->fSurface.fFlags, rows[i].barrierFlags) << i;
        }
        assets.SetExclusionFlags();
    }
}

TEST_F(CollisionAssets, TrackBoxesBecomeObjectsStandingOnTheirBase)
{
    TrackOBB boxes[2] = {};
    bIdentity(&boxes[0].Matrix);
    boxes[0].Matrix.v3 = bVector4(1, 2, 3, 1); // renderer axes
    // Renderer (x, y, z) becomes (-y, z, x), and sizes lose their sign: (4, -6, 8) gives (6, 8,
    // 4).
    boxes[0].Dims = bVector3(4, -6, 8);
    boxes[1] = boxes[0];
    boxes[1].Dims = bVector3(1, 1, 1);
    SetTrackOBBs(boxes, 2);
    // The boxes are read when a world loads, so the world from SetUp has to go and a new one come
    // in after SetTrackOBBs.
    WWorld::Get()->Close();
    Unloader(0x3B800)(Chunk(*world));
    ASSERT_EQ(LoadWorld(WorldDesc(-50, -50, 10, 10, 10)), 1);

    // Made from the last to the first.
    const WCollisionObject *box = WCollisionAssets::Get().Object(0x8001);
    ASSERT_NE(box, nullptr);
    EXPECT_FLOAT_EQ(box->fDimensions.x, 6.0f);
    EXPECT_FLOAT_EQ(box->fDimensions.y, 8.0f);
    EXPECT_FLOAT_EQ(box->fDimensions.z, 4.0f);
    // Translation (1, 2, 3) in renderer axes is (-2, 3, 1); the base lies half a height lower.
    EXPECT_FLOAT_EQ(box->fPosRadius.x, -2.0f);
    EXPECT_FLOAT_EQ(box->fPosRadius.y, 3.0f - 8.0f);
    EXPECT_FLOAT_EQ(box->fPosRadius.z, 1.0f);
    EXPECT_FLOAT_EQ(box->fPosRadius.w, std::sqrt(36.0f + 16.0f));
    EXPECT_FLOAT_EQ(WCollisionAssets::Get().Object(0x8000)->fDimensions.x, 1.0f);
}

// Damaged packs are refused whole: no slot, no callback, nothing installed.
TEST_F(CollisionAssets, DamagedPacksAreRefused)
{
    ASSERT_TRUE(WCollisionAssets::Get().AddPackLoadCallback(Record));
    PackDesc good = GroundPack(4);
    std::vector<uint8_t> tree = good.Tree();
    // That is 8 + 8 + 16 bytes. Offsets from PackDesc count from the start of the tree and need
    // this added.
    const size_t kTreeAt = 32; // chunk header, 8 pad bytes, pack header
    size_t articleAt = kTreeAt + good.ArticlePayloadAt(0);
    size_t instancesAt = kTreeAt + good.InstancesItemAt();
    auto patch16 = [](std::vector<uint8_t> &b, size_t at, uint16_t v) { memcpy(&b[at], &v, 2); };
    auto patch32 = [](std::vector<uint8_t> &b, size_t at, uint32_t v) { memcpy(&b[at], &v, 4); };
    struct Case
    {
        const char *name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"section 2700", GroundPack(2700).Chunk()});
    cases.push_back({"negative section", GroundPack(-1).Chunk()});
    cases.push_back({"tree past the chunk", good.ChunkWithHeader(static_cast<int32_t>(tree.size()) + 16, 4, 0, 0)});
    {
        std::vector<uint8_t> b = good.Chunk();
        b.resize(b.size() - 64); // truncated tree
        // Both sizes are lowered to match the cut, the chunk's without its 8 byte header, so the
        // refusal has to come from the tree's own contents.
        patch32(b, 4, static_cast<uint32_t>(b.size() - 8));
        patch32(b, 16, static_cast<uint32_t>(tree.size() - 64));
        cases.push_back({"truncated tree", b});
    }
    {
        std::vector<uint8_t> b = good.Chunk();
        patch32(b, instancesAt + 8, 40); // 40 instances in the room of one
        cases.push_back({"instance count past the data", b});
    }
    {
        std::vector<uint8_t> b = good.Chunk();
        // Past the 16 byte article header, the last two bytes of the first 16 byte strip sphere
        // hold the strip's offset.
        patch16(b, articleAt + 16 + 14, 0x200); // strip offset past the strip area
        cases.push_back({"strip past its area", b});
    }
    {
        std::vector<uint8_t> b = good.Chunk();
        size_t stripAt = articleAt + 16 + 16; // first vertex after the one sphere
        patch16(b, stripAt + 6, 500);
        cases.push_back({"vertex count past the strip area", b});
    }
    {
        std::vector<uint8_t> b = good.Chunk();
        b[articleAt + 9] = 40; // 40 surfaces in a table of two
        cases.push_back({"surface table past its area", b});
    }
    {
        std::vector<uint8_t> b = good.Chunk();
        patch16(b, articleAt + 0, 50); // 50 strip spheres
        cases.push_back({"strip count past the strip area", b});
    }
    // The header has the resolved mark and a last address of 0x1000, although no load ever touched
    // these bytes; trusting the mark would mean treating names as collections.
    cases.push_back(
        {"marked resolved but never loaded", good.ChunkWithHeader(static_cast<int32_t>(tree.size()), 4, 1, 0x1000)});
    for (const Case &c : cases)
    {
        EXPECT_EQ(LoadPack(c.bytes), 0) << c.name;
        EXPECT_EQ(WCollisionAssets::GetPack(4), nullptr) << c.name;
    }
    EXPECT_TRUE(gCalls.empty());
    // Slot 4 must still be free: the refusals may not leave it half taken.
    ASSERT_EQ(LoadPack(good), 1); // the undamaged pack loads
}

TEST_F(CollisionAssets, DamagedWorldChunksAreRefused)
{
    WWorld::Get()->Close();
    Unloader(0x3B800)(Chunk(*world));
    // The unload above was done by hand, so the fixture's own record has to be set to match.
    worldLoaded = false;
    WorldDesc desc(0, 0, 10, 4, 4);
    // Filing an id in cells 5 and 6 gives the tree node data for the cases below to damage.
    desc.File(5, 0, 0x10000);
    desc.File(6, 2, 0x8000);
    std::vector<uint8_t> tree = desc.Tree();
    const size_t kTreeAt = 16; // chunk header and 8 pad bytes
    size_t nodesAt = kTreeAt + desc.NodesAt(), headerAt = kTreeAt + desc.HeaderAt();
    // good comes in by value, so each patched case alters its own copy.
    auto patch = [](std::vector<uint8_t> good, size_t at, const void *v, size_t n)
    {
        memcpy(&good[at], v, n);
        return good;
    };
    const std::vector<uint8_t> good = desc.Chunk();
    // A 4 by 4 grid has cells 0 to 15, so 16 is the first one outside.
    uint16_t farCell = 16, bigOffset = 400;
    uint8_t manyIds = 200;
    // A node's cell index takes 2 bytes and can name 65536 cells; 70000 rows exceed that even with
    // a single column.
    uint32_t manyRows = 70000, badEdge = 0;
    std::vector<uint8_t> truncated = good;
    truncated.resize(truncated.size() - 32);
    uint32_t shorter = static_cast<uint32_t>(truncated.size() - 8);
    memcpy(&truncated[4], &shorter, 4);
    struct Case
    {
        const char *name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"node index outside the grid", patch(good, nodesAt + 4, &farCell, 2)},
        {"node ids past the item", patch(good, nodesAt + 8, &manyIds, 1)},
        {"element list outside its node", patch(good, nodesAt + 12, &bigOffset, 2)},
        {"more cells than nodes can name", patch(good, headerAt + 24, &manyRows, 4)},
        {"zero edge", patch(good, headerAt + 16, &badEdge, 4)},
        {"truncated tree", truncated},
    };
    for (const Case &c : cases)
    {
        EXPECT_EQ(LoadWorld(c.bytes), 0) << c.name;
        EXPECT_FALSE(WWorld::Get()->IsValid()) << c.name;
        EXPECT_FALSE(WCollisionAssets::Exists()) << c.name;
        EXPECT_EQ(WGrid::Get(), nullptr) << c.name;
    }
    ASSERT_EQ(LoadWorld(good), 1);
    EXPECT_NE(WGrid::Get()->GetNode(5), nullptr);
}

// A pack straight from disc holds surface names even where its articles claim otherwise.
TEST_F(CollisionAssets, AFreshPackLooksUpItsSurfacesWhateverItsArticlesClaim)
{
    PackDesc pack = GroundPack(5);
    pack.Tree();
    std::vector<uint8_t> bytes = pack.Chunk();
    // 32 is the tree's start in a pack chunk, and byte 8 of the article is the flag. The header is
    // still unresolved, and that decides: believing the article would leave a name where
    // GetSurface has to give a collection.
    bytes[32 + pack.ArticlePayloadAt(0) + 8] = 1; // fResolvedFlag
    ASSERT_EQ(LoadPack(bytes), 1);
    const WCollisionArticle *article = WCollisionAssets::Get().Instance(0x50000)->fCollisionArticle;
    EXPECT_EQ(article->GetSurface(0), Surface("asphalt"));
}
