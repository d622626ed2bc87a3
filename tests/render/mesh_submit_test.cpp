/*
 * Follows meshes from eSubmitMesh through the texture buckets to the graphics back end. Submitting
 * appends a record to the bucket of the mesh's texture, and eFlushTextureBucketList draws the
 * queued records, then returns buckets and records to their slot pools. The base fixture inspects
 * the queue itself, using meshes that are skipped when drawn. The derived one adds a loaded
 * texture and the null back end, whose counters, last primitive and state show what a flush
 * produced. Queued records point at solids and textures, so both must stay alive until the flush.
 */
#include "render/mesh_buckets.h"

#include "base/memory_pool.h"
#include "base/shared_string.h"
#include "base/slot_pool.h"
#include "base/string_hash.h"
#include "host/gx_backend.h"
#include "host/gx_state.h"
#include "host/gx_vertex.h"
#include "main/timer.h"
#include "render/eview.h"
#include "render/render_target.h"
#include "render/texture.h"
#include "render/texture_plat.h"
#include "render/vertex_shading.h"
#include "support/mesh_writer.h"
#include "support/render_writer.h"
#include "support/string_pool_hold.h"
#include "support/view_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
using namespace testsupport;

// Texture records in game memory (buckets keep 32-bit links to them) that are never bound.
class BareTextures
{
  public:
    // One block holds n TextureInfo records followed by n TextureInfoPlatInfo records, and texture
    // i is linked to plat record i. With n = 2, the plat record of Get(1) starts at 2 *
    // sizeof(TextureInfo) + sizeof(TextureInfoPlatInfo). The zero fill leaves a texture with no
    // active bucket, rendering order 0 and alpha sorting off, which the tests rely on as their
    // starting state.
    explicit BareTextures(int n) : mCount(n)
    {
        const int bytes = n * static_cast<int>(sizeof(TextureInfo) + sizeof(TextureInfoPlatInfo));
        mBlock = static_cast<unsigned char *>(bMalloc(bytes, 0));
        std::memset(mBlock, 0, bytes);
        for (int i = 0; i < n; ++i)
            Get(i)->PlatInfo = reinterpret_cast<TextureInfoPlatInfo *>(mBlock + n * sizeof(TextureInfo)) + i;
    }
    ~BareTextures() { bFree(mBlock); }
    TextureInfo *Get(int i) { return reinterpret_cast<TextureInfo *>(mBlock) + i; }
    int Count() const { return mCount; }

  private:
    unsigned char *mBlock;
    int mCount;
};

// Owns what a test submits. Members of a fixture are destroyed after TearDown returns, so the
// flush in TearDown still finds the solids and texture sets alive, even when a failed assertion
// ends the test early.
class MeshSubmit : public testing::Test
{
  protected:
    void SetUp() override
    {
        InitSlotPoolsEx();
        views.Save();
    }
    // The flush has to come first: records still queued occupy slots, possibly in the expanded
    // parts of the pools that are cleaned up next.
    void TearDown() override
    {
        eFlushTextureBucketList();
        eMeshRenderSlotPool->CleanupExpandedSlotPools();
        eTextureBucketSlotPool->CleanupExpandedSlotPools();
        views.Restore();
    }
    // A mesh that is queued but skipped when drawn (render flag 0x20).
    static void SubmitSkipped(eSolid *solid, TextureInfo *texture)
    {
        eSubmitMesh(solid->PlatInfo->StripEntryTable, 1, eGetView(EVIEW_PLAYER1), solid, EMESH_SKIP, texture,
                    &eMathIdentityMatrix, nullptr, nullptr, nullptr, nullptr);
    }
    static MeshSolidDesc OneStrip(uint32_t hash)
    {
        MeshSolidDesc d;
        d.nameHash = hash;
        d.strips.resize(1);
        return d;
    }
    // Walks from the head to the list's end marker and returns the solids in queue order. A solid
    // submitted twice appears twice.
    static std::vector<eSolid *> Records(eTextureBucket *bucket)
    {
        std::vector<eSolid *> out;
        for (eDataRender *r = bucket->DataRenderList.GetHead(); !bucket->DataRenderList.EndOfList(r); r = r->GetNext())
            out.push_back(r->Solid);
        return out;
    }

    // Solids live until the fixture's flush has drawn their records.
    MeshSolid &Make(const MeshSolidDesc &d)
    {
        // The vector stores pointers, so a reference returned earlier stays valid when a later
        // call makes the vector grow.
        solids.push_back(std::make_unique<MeshSolid>(d));
        return *solids.back();
    }

    // As with Make, earlier sets do not move when another is added, so a test may hold several at
    // once.
    BareTextures &Tex(int n)
    {
        textureSets.push_back(std::make_unique<BareTextures>(n));
        return *textureSets.back();
    }

    ViewTableState views;
    std::vector<std::unique_ptr<MeshSolid>> solids;
    std::vector<std::unique_ptr<BareTextures>> textureSets;
};

TEST_F(MeshSubmit, OneBucketPerTextureAcrossSolidsInSubmissionOrder)
{
    BareTextures &tex = Tex(2);
    MeshSolid &a = Make(OneStrip(1));
    MeshSolid &b = Make(OneStrip(2));
    // Texture 0 receives a, b, a and texture 1 receives b. The second and third submissions for
    // texture 0 must find its bucket again although texture 1 opened one in between, so two
    // buckets hold four records.
    SubmitSkipped(a.solid, tex.Get(0));
    SubmitSkipped(b.solid, tex.Get(1));
    SubmitSkipped(b.solid, tex.Get(0));
    SubmitSkipped(a.solid, tex.Get(0));

    EXPECT_EQ(g_NumTextureBuckets, 2);
    bTList<eTextureBucket> &list = g_TextureBucketList[0];
    ASSERT_EQ(list.CountElements(), 2);
    eTextureBucket *first = list.GetHead();
    EXPECT_EQ(first->Texture, tex.Get(0));
    EXPECT_EQ(first->GetNext()->Texture, tex.Get(1));
    EXPECT_EQ(tex.Get(0)->PlatInfo->pActiveBucket.Get(), first);
    EXPECT_EQ(Records(first), (std::vector<eSolid *>{a.solid, b.solid, a.solid}));

    // The pool may hold slots from elsewhere, so the count is compared before and after the flush,
    // which must give back exactly the four records queued here.
    const int records = eMeshRenderSlotPool->CountAllocatedSlots();
    EXPECT_GE(records, 4);
    eFlushTextureBucketList();
    EXPECT_EQ(g_NumTextureBuckets, 0);
    EXPECT_TRUE(list.IsEmpty());
    // The link has to be cleared with the bucket. Otherwise the next submission of this texture
    // would append to a bucket already returned to its pool.
    EXPECT_EQ(tex.Get(0)->PlatInfo->pActiveBucket.Get(), nullptr);
    EXPECT_EQ(eMeshRenderSlotPool->CountAllocatedSlots(), records - 4);
}

TEST_F(MeshSubmit, AlphaSortedListsComeAfterEveryOtherOrder)
{
    struct Case
    {
        // The order is clamped to 0..7 and alpha sorting adds 8: order 3 with alpha gives 3 + 8 =
        // 11, order 9 with alpha gives 7 + 8 = 15, and -4 without alpha gives 0. Clamping before
        // adding keeps an order of 8 without alpha in list 7, out of the alpha lists.
        int order, alpha, list;
    } cases[] = {{0, 0, 0}, {7, 0, 7}, {0, 1, 8}, {3, 1, 11}, {7, 1, 15}, {-4, 0, 0}, {9, 1, 15},
                 {8, 0, 7}, {8, 1, 15}};
    BareTextures &tex = Tex(1);
    for (const Case &c : cases)
    {
        tex.Get(0)->RenderingOrder = static_cast<int8_t>(c.order);
        tex.Get(0)->ApplyAlphaSorting = static_cast<int8_t>(c.alpha);
        EXPECT_EQ(eTextureBucketListIndex(tex.Get(0)), c.list) << c.order << " " << c.alpha;
    }
    // The lowest alpha-sorted order is set against the highest plain one. They land in lists 8 and
    // 7, so the alpha-sorted texture follows even though its own order is 0.
    BareTextures &two = Tex(2);
    two.Get(0)->ApplyAlphaSorting = 1;
    two.Get(1)->RenderingOrder = 7;
    MeshSolid &s = Make(OneStrip(3));
    SubmitSkipped(s.solid, two.Get(0));
    SubmitSkipped(s.solid, two.Get(1));
    EXPECT_EQ(g_TextureBucketList[8].GetHead()->Texture, two.Get(0));
    EXPECT_EQ(g_TextureBucketList[7].GetHead()->Texture, two.Get(1));
}

TEST_F(MeshSubmit, FullPoolsGrowSoNoMeshIsDropped)
{
    const int buckets = eTextureBucketSlotPool->CountAllocatedSlots();
    const int records = eMeshRenderSlotPool->CountAllocatedSlots();
    // One more than each pool's basic size, so both pools must expand during the loop. The modulo
    // spreads the meshes over all the textures, and the expected bucket count holds as long as
    // there are at least as many meshes as textures.
    const int textures = kTextureBucketSlots + 1;
    const int meshes = kDataRenderSlots + 1;
    BareTextures &tex = Tex(textures);
    MeshSolid &s = Make(OneStrip(4));
    for (int i = 0; i < meshes; ++i)
        SubmitSkipped(s.solid, tex.Get(i % textures));
    EXPECT_EQ(g_NumTextureBuckets, textures);
    EXPECT_EQ(eTextureBucketSlotPool->CountAllocatedSlots() - buckets, textures);
    EXPECT_EQ(eMeshRenderSlotPool->CountAllocatedSlots() - records, meshes);
    // The expansion is checked by size too: the grown pool must exceed its basic size by more than
    // a quarter, not just by the one slot that was needed.
    EXPECT_GE(eMeshRenderSlotPool->CountTotalSlots(), kDataRenderSlots + kDataRenderSlots / 4 + 1);
    eFlushTextureBucketList();
    EXPECT_EQ(eMeshRenderSlotPool->CountAllocatedSlots(), records);
    EXPECT_EQ(eTextureBucketSlotPool->CountAllocatedSlots(), buckets);
}

// The null texture is turned away before a bucket is made, since a bucket is found through its
// texture.
TEST_F(MeshSubmit, MeshWithoutTextureIsNotQueued)
{
    MeshSolid &s = Make(OneStrip(5));
    SubmitSkipped(s.solid, nullptr);
    EXPECT_EQ(g_NumTextureBuckets, 0);
}

TEST_F(MeshSubmit, TexturesOfAPackWithJunkInTheirRunTimeFieldsTakeFreshBuckets)
{
    eInitTextures();
    SharedStringPoolHold strings;
    strings.Open();
    TexturePackDesc desc;
    desc.textures = {SolidTexture("ROAD", 8, 255, 0, 0), SolidTexture("KERB", 8, 0, 255, 0)};
    // Loading has to reset these fields. If the fill survived, the first submission would take the
    // junk value for an existing bucket and follow it as a pointer.
    for (TextureDesc &t : desc.textures)
        t.platRunTimeFill = 0xA7; // the active bucket reads 0xA7A7A7A7
    {
        LoadedChunks pack(TexturePackChunk(desc));
        TextureInfo *road = GetTextureInfo(bStringHash("ROAD"), 0, 0);
        TextureInfo *kerb = GetTextureInfo(bStringHash("KERB"), 0, 0);
        ASSERT_NE(road, nullptr);
        ASSERT_NE(kerb, nullptr);
        EXPECT_EQ(road->PlatInfo->pActiveBucket.Get(), nullptr);
        EXPECT_EQ(road->PlatInfo->Next.Get(), nullptr);
        MeshSolid &s = Make(OneStrip(6));
        SubmitSkipped(s.solid, road);
        SubmitSkipped(s.solid, kerb);
        SubmitSkipped(s.solid, road);
        EXPECT_EQ(g_NumTextureBuckets, 2);
        ASSERT_NE(road->PlatInfo->pActiveBucket.Get(), nullptr);
        EXPECT_EQ(static_cast<eTextureBucket *>(road->PlatInfo->pActiveBucket.Get())->Texture, road);
        // The flush must run before the pack is unloaded, because it resets the active bucket link
        // stored in the textures' own plat records.
        eFlushTextureBucketList();
        pack.Unload();
    }
    strings.Close();
}

// Drawing records: a loaded texture, the player view with identity matrices, the null back end.
class MeshDraw : public MeshSubmit
{
  protected:
    // The base fixture goes first so the pools exist before anything is drawn, and the string pool
    // is opened before the pack loads. With identity view and bone 0, a vertex reaches the back
    // end at its model position. Bone 1 moves x by 100, so the x that comes out shows how much of
    // bone 1 was blended in.
    void SetUp() override
    {
        MeshSubmit::SetUp();
        eInitTextures();
        stringPool.Open();
        TexturePackDesc pack;
        pack.name = "MESHTEX";
        pack.filename = "TRACKS\\MESHTEX.BIN";
        pack.textures = {SolidTexture("MESH_A", 8, 31, 0, 0)};
        textures = std::make_unique<LoadedChunks>(TexturePackChunk(pack));
        texture = GetTextureInfo(bStringHash("MESH_A"), 0, 0);
        ASSERT_NE(texture, nullptr);
        eViewPlatInfo &p = *eGetView(EVIEW_PLAYER1)->PlatInfo;
        p.WorldViewMatrix = eMathIdentityMatrix;
        previous = HostGXSetBackend(&HostGXNullBackend());
        vsVtxAttrFmt(0);
        std::memset(bones, 0, sizeof(bones));
        bones[0] = eMathIdentityMatrix;
        bones[1] = eMathIdentityMatrix;
        bones[1][3][0] = 100.0f;
    }
    // Runs in an order that matters: the base TearDown flushes while the null back end and the
    // texture are still in place, then the earlier back end returns, and the texture goes before
    // the string pool closes.
    void TearDown() override
    {
        MeshSubmit::TearDown();
        HostGXSetBackend(previous);
        textures.reset();
        stringPool.Close();
    }
    u32 Draws() const { return HostGXNullBackend().counts.draws; }

    // One skinned strip of n vertices along x (bone 0 alone but the vertices given weight).
    static MeshSolidDesc Skinned(int n, uint8_t weight)
    {
        MeshSolidDesc d;
        d.numBones = 2;
        d.textures = {nullptr};
        MeshStripDesc s;
        s.flags = ESTRIP_SKINNED;
        s.format = 4;
        s.description = 1;
        s.numVerts = static_cast<uint8_t>(n);
        for (int i = 0; i < n; ++i)
            PutSkinnedVertex(s.data, static_cast<float>(i), 2.0f, 3.0f, 0, 1, weight);
        d.strips = {s};
        return d;
    }
    // Submits and flushes in one step, so the back end's counters and state already reflect this
    // mesh on return.
    void Draw(MeshSolid &m, bMatrix4 *bones_or_null)
    {
        eSubmitMesh(m.entries, 1, eGetView(EVIEW_PLAYER1), m.solid, 0, texture, &eMathIdentityMatrix, nullptr, nullptr,
                    bones_or_null, nullptr);
        eFlushTextureBucketList();
    }

    std::unique_ptr<LoadedChunks> textures;
    TextureInfo *texture = nullptr;
    HostGXBackend *previous = nullptr;
    testsupport::SharedStringPoolHold stringPool;
    bMatrix4 bones[2];
};

// Below weight 64, bone 1 is ignored. From 64 on its share is weight / 255, so 64 moves x by about
// 25.1 and 255 by the full 100, while 63 leaves it at 0.
TEST_F(MeshDraw, SkinWeightAboveAQuarterBlendsTwoBones)
{
    struct Case
    {
        uint8_t weight;
        float x; // of vertex 0, whose x is 0
    } cases[] = {{64, 64.0f / 255.0f * 100.0f}, {63, 0.0f}, {255, 100.0f}};
    for (const Case &c : cases)
    {
        MeshSolid &m = Make(Skinned(3, c.weight));
        const u32 before = Draws();
        const u32 refused = HostGXRefusedPrimitives();
        Draw(m, bones);
        EXPECT_EQ(HostGXRefusedPrimitives(), refused);
        ASSERT_EQ(Draws(), before + 1) << int(c.weight);
        const std::vector<HostGXVertex> &v = HostGXLastPrimitive();
        ASSERT_EQ(v.size(), 3u);
        EXPECT_NEAR(v[0].pos[0], c.x, 1e-3f) << int(c.weight);
        EXPECT_NEAR(v[0].pos[1], 2.0f, 1e-5f);
        EXPECT_NEAR(v[0].pos[2], 3.0f, 1e-5f);
        // The bones differ by a translation alone, so the normal must come out the same for all
        // three weights.
        EXPECT_NEAR(v[0].nrm[2], 64.0f / 64.5f, 1e-5f);
    }
}

// Runs hold at most 48 vertices, and each later run repeats the last two of the one before,
// because a strip needs two earlier vertices to form its next triangle. The 100 vertices become 48
// + 48 + 8 = 104, and the triangles are 46 + 46 + 6 = 98, as in the unsplit strip.
TEST_F(MeshDraw, SkinnedStripOverFortyEightGoesInOverlappingRuns)
{
    MeshSolid &m = Make(Skinned(100, 0));
    const u32 before = Draws();
    const u32 vertices = HostGXNullBackend().counts.vertices;
    Draw(m, bones);
    EXPECT_EQ(Draws(), before + 3) << "0..47, 46..93, 92..99";
    EXPECT_EQ(HostGXNullBackend().counts.vertices, vertices + 48 + 48 + 8);
    const std::vector<HostGXVertex> &last = HostGXLastPrimitive();
    ASSERT_EQ(last.size(), 8u);
    // With weight 0 the position is that of bone 0 alone, so x equals the vertex index and shows
    // where the last run starts and ends.
    EXPECT_FLOAT_EQ(last[0].pos[0], 92.0f);
    EXPECT_FLOAT_EQ(last[7].pos[0], 99.0f);
}

TEST_F(MeshDraw, BlendingMatricesWithoutSkinnedFlagDrawNothing)
{
    MeshSolidDesc d = Skinned(3, 0);
    // Bones are still passed to Draw, so the missing strip flag is the sole reason nothing is
    // drawn. Setting it below on the same mesh brings the draw back.
    d.strips[0].flags = 0;
    MeshSolid &m = Make(d);
    const u32 before = Draws();
    Draw(m, bones);
    EXPECT_EQ(Draws(), before);
    // The same strip flagged skinned draws.
    m.entries[0].Flags.Set(ESTRIP_SKINNED);
    Draw(m, bones);
    EXPECT_EQ(Draws(), before + 1);
}

TEST_F(MeshDraw, DoNotDrawAndSkipFlagsDrawNothing)
{
    MeshSolid &m = Make(Skinned(3, 0));
    // The strip keeps its skinned flag and valid data, so the do-not-draw flag alone must hold it
    // back.
    m.entries[0].Flags.Set(ESTRIP_SKINNED | ESTRIP_DO_NOT_DRAW);
    const u32 before = Draws();
    Draw(m, bones);
    EXPECT_EQ(Draws(), before);
}

TEST_F(MeshDraw, SkinnedStripOverrunningItsDataIsRefused)
{
    MeshSolid &m = Make(Skinned(3, 0));
    // A count of 200 would be split into several runs. None may be drawn, not even the part the
    // data could cover.
    m.entries[0].NumVerts = 200; // the data holds three
    const u32 before = Draws();
    Draw(m, bones);
    EXPECT_EQ(Draws(), before);
}

TEST_F(MeshDraw, SkyLayersOfTheShadowClassModulate)
{
    MeshSolid &m = Make(OneStrip(1));
    const struct
    {
        uint32_t classHash;
        int stages;
    } cases[] = {{0x89BBF85A, 2}, {0, 1}}; // EPSHADER_SHADOWMODULATE, EPSHADER_LAYERED_SKY
    for (const auto &c : cases)
    {
        texture->ClassNameHash = c.classHash;
        eSubmitMesh(m.solid->PlatInfo->StripEntryTable, 1, eGetView(EVIEW_PLAYER1), m.solid, EMESH_SKY_LAYER, texture,
                    &eMathIdentityMatrix, nullptr, nullptr, nullptr, nullptr);
        eFlushTextureBucketList();
        // The stage count is read after the flush because the state is set while drawing. The same
        // mesh and flags are used twice, so the class hash alone makes the difference between 2
        // and 1.
        EXPECT_EQ(HostGXState().tev.stages, c.stages) << std::hex << c.classHash;
    }
}

// Offsets are in units of 1/1024 and enter the matrix negated: 512 gives -0.5 and -256 gives 0.25.
// The scale on the diagonal stays 1.
TEST_F(MeshDraw, OffsetScrollTranslatesTextureMatrixZero)
{
    texture->ScrollType = TEXSCROLL_OFFSETSCALE;
    texture->OffsetS = 512;
    texture->OffsetT = -256;
    MeshSolid &m = Make(Skinned(3, 0));
    Draw(m, bones);
    const float(&t)[3][4] = HostGXState().matrices.tex[0];
    EXPECT_FLOAT_EQ(t[0][3], -0.5f);
    EXPECT_FLOAT_EQ(t[1][3], 0.25f);
    EXPECT_FLOAT_EQ(t[0][0], 1.0f);
    texture->ScrollType = TEXSCROLL_NONE;
    texture->OffsetS = texture->OffsetT = 0;
}

TEST_F(MeshDraw, TimedScrollMovesBySpeedOver1024PerWorldSecond)
{
    // 11000 ticks of the world timer are 2.75 s; speeds 256 and -128 are 0.25 and -0.125 per
    // second; a time step of 128 is 0.5 s, so snapping counts 5 steps.
    struct ScrollCase
    {
        int type;
        float s, t;
    };
    // Smooth scrolling multiplies speed by time: 2.75 * 0.25 = 0.6875 and 2.75 * -0.125 =
    // -0.34375. Snapping moves by the speed once per whole step: 5 * 0.25 = 1.25, of which the
    // fraction 0.25 is kept, and 5 * -0.125 = -0.625, which keeps its sign. Unlike a fixed offset,
    // these values are not negated.
    const ScrollCase cases[] = {
        {TEXSCROLL_SMOOTH, 0.6875f, -0.34375f},
        {TEXSCROLL_SNAP, 0.25f, -0.625f},
    };
    const int ticks = WorldTimer.GetPackedTime();
    WorldTimer.SetPackedTime(11000);
    texture->ScrollSpeedS = 256;
    texture->ScrollSpeedT = -128;
    texture->ScrollTimeStep = 128;
    MeshSolid &m = Make(Skinned(3, 0));
    for (const ScrollCase &c : cases)
    {
        texture->ScrollType = static_cast<int8_t>(c.type);
        Draw(m, bones);
        const float(&t)[3][4] = HostGXState().matrices.tex[0];
        EXPECT_FLOAT_EQ(t[0][3], c.s) << "type " << c.type;
        EXPECT_FLOAT_EQ(t[1][3], c.t) << "type " << c.type;
    }
    // WorldTimer is global, so its time is put back for whatever runs next.
    WorldTimer.SetPackedTime(ticks);
    texture->ScrollType = TEXSCROLL_NONE;
    texture->ScrollSpeedS = texture->ScrollSpeedT = texture->ScrollTimeStep = 0;
}
} // namespace
