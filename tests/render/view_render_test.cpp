/*
 * Checks how a view culls models, turns a solid's strips into queued draw records and draws single
 * quads. Strip descriptions become solids, rendering a solid puts records into the global texture
 * buckets, and a flush draws and empties those buckets. One fixture runs on a null back end and
 * inspects the records before the flush; the other flushes and reads the resulting pixels back.
 * Records hold plain pointers to strip entries, colour tables and bone matrices, so whatever they
 * point at has to live until the flush. The player view, the buckets, the frame memory pointers
 * and the shader caches are global, so both fixtures put back what they change.
 */
#include "render/view_render.h"

#include "base/memory_pool.h"
#include "base/shared_string.h"
#include "base/string_hash.h"
#include "host/gx_backend.h"
#include "host/gx_vertex.h"
#include "render/eview.h"
#include "render/frame_memory.h"
#include "render/lights.h"
#include "render/mesh_buckets.h"
#include "render/models.h"
#include "render/pixel_shading.h"
#include "render/render_maths.h"
#include "render/render_target.h"
#include "render/texture.h"
#include "render/vertex_shading.h"
#include "support/gx_draw_fixture.h"
#include "support/mesh_writer.h"
#include "support/render_writer.h"
#include "support/string_pool_hold.h"
#include "support/view_fixture.h"
#include "ui/feng_render_colour.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
using namespace testsupport;

// The player view with identity matrices and six planes far away (everything inside), its own
// frame memory, one loaded texture, and the null back end.
class ViewRender : public testing::Test
{
  protected:
    // Saves the global view table, frame memory pointers and back end before replacing them,
    // because TearDown restores from these copies. The textures are looked up by name hash after
    // their pack is loaded, since the lookup has nothing to find before that.
    void SetUp() override
    {
        InitSlotPoolsEx();
        views.Save();
        view = eGetView(EVIEW_PLAYER1);
        view->PlatInfo->WorldViewMatrix = eMathIdentityMatrix;
        // A plane's value at a point is the dot product of its normal and the point, plus w. With
        // a zero normal that is 1000 everywhere, so a test that overwrites one plane gets a result
        // that depends on that plane alone.
        for (bVector4 &plane : view->PlatInfo->ClippingPlanes)
            plane = bVector4(0, 0, 0, 1000.0f);
        savedPos = CurrentBufferPos;
        savedEnd = CurrentBufferEnd;
        // Frame memory is a private block here, so a test can shrink the free range without
        // touching the range other tests use.
        frame = static_cast<unsigned char *>(bMalloc(kFrameBytes, 0));
        CurrentBufferPos = frame;
        CurrentBufferEnd = frame + kFrameBytes;
        eInitTextures();
        stringPool.Open();
        TexturePackDesc pack;
        pack.name = "VIEWTEX";
        pack.filename = "TRACKS\\VIEWTEX.BIN";
        // Two different textures are needed to see records land in different buckets.
        pack.textures = {SolidTexture("VIEW_A", 8, 31, 0, 0), SolidTexture("VIEW_B", 8, 0, 31, 0)};
        textures = std::make_unique<LoadedChunks>(TexturePackChunk(pack));
        texA = GetTextureInfo(bStringHash("VIEW_A"), 0, 0);
        texB = GetTextureInfo(bStringHash("VIEW_B"), 0, 0);
        ASSERT_TRUE(texA && texB);
        previous = HostGXSetBackend(&HostGXNullBackend());
        vsVtxAttrFmt(0);
        vsReset(0); // an earlier test may have set the vertex description behind the shader cache
    }
    void TearDown() override
    {
        // The flush comes first, while the null back end is still set and the textures, frame
        // memory and solids that the queued records refer to still exist. The solids are members
        // and go after this method returns.
        eFlushTextureBucketList();
        HostGXSetBackend(previous);
        textures.reset();
        stringPool.Close();
        CurrentBufferPos = savedPos;
        CurrentBufferEnd = savedEnd;
        bFree(frame);
        views.Restore();
    }

    // The queued records, list by list.
    static std::vector<eDataRender *> Queued()
    {
        // Reading leaves the queue as it was, so records from an earlier render call stay in the
        // result until a flush. The order is by list, then bucket, then record, which is not
        // submission order once several textures are in use.
        std::vector<eDataRender *> out;
        for (bTList<eTextureBucket> &list : g_TextureBucketList)
            for (eTextureBucket *b = list.GetHead(); !list.EndOfList(b); b = b->GetNext())
                for (eDataRender *r = b->DataRenderList.GetHead(); !b->DataRenderList.EndOfList(r); r = r->GetNext())
                    out.push_back(r);
        return out;
    }
    // Builds one strip per group number, with texture indices alternating between 0 and 1. Groups
    // {0, 0, 1, 0} thus give four strips with textures A, B, A, B. An empty list gives a solid
    // without strips.
    MeshSolidDesc Strips(std::vector<uint8_t> groups)
    {
        MeshSolidDesc d;
        d.textures = {texA, texB};
        d.colours.assign(16, 0x40); // four stored colours
        for (size_t i = 0; i < groups.size(); ++i)
        {
            MeshStripDesc s;
            s.polyGroup = groups[i];
            s.textureNumber = static_cast<int8_t>(i % 2);
            d.strips.push_back(s);
        }
        return d;
    }

    // Solids live until the fixture's flush has drawn their records.
    MeshSolid &Make(const MeshSolidDesc &d)
    {
        // Holding each solid through its own pointer keeps its address fixed when the vector
        // grows, so returned references and queued records stay valid after further calls.
        solids.push_back(std::make_unique<MeshSolid>(d));
        return *solids.back();
    }

    static constexpr int kFrameBytes = 4096;
    std::vector<std::unique_ptr<MeshSolid>> solids;
    ViewTableState views;
    eView *view = nullptr;
    unsigned char *frame = nullptr;
    unsigned char *savedPos = nullptr, *savedEnd = nullptr;
    std::unique_ptr<LoadedChunks> textures;
    TextureInfo *texA = nullptr, *texB = nullptr;
    HostGXBackend *previous = nullptr;
    testsupport::SharedStringPoolHold stringPool;
    // Zero-initialised, and passed through the base pointer below by the tests that need a light
    // context that is not null.
    eDynamicLightContext dynamicContext{};
    eLightContext *context = &dynamicContext;
};

// The box test sorts into full, partial and outside, with a margin of one unit on both sides of a
// plane.
TEST_F(ViewRender, BoxStatesAgainstThePlanesWithOneUnitOfSlack)
{
    view->PlatInfo->ClippingPlanes[0] = bVector4(1, 0, 0, 0); // inside: x > 0
    // With this plane the distance equals x. The box 0.5..3 is wholly inside, but its near side is
    // less than 1 from the plane, so it is partial. The box -1.5..-0.5 is wholly outside, yet its
    // best corner at -0.5 is above -1, so it is partial too. For -3..-2.1 the best corner is below
    // -1, and the box is rejected.
    struct Case
    {
        float min, max;
        eVisibleState state;
    } cases[] = {
        {2.0f, 3.0f, EVISIBLESTATE_FULL},
        {0.5f, 3.0f, EVISIBLESTATE_PARTIAL},   // within a unit of the plane
        {-1.5f, -0.5f, EVISIBLESTATE_PARTIAL}, // outside, but touching within one unit
        {-3.0f, -2.1f, EVISIBLESTATE_NOT},
    };
    for (const Case &c : cases)
    {
        const bVector3 min(c.min, 0, 0), max(c.max, 0, 0);
        EXPECT_EQ(view->GetVisibleStateSB(&min, &max, nullptr), c.state) << c.min << ".." << c.max;
    }
    // The given corner lies inside the plane at x = 1, so the rejection can only come from the
    // missing second corner.
    const bVector3 p(1, 0, 0);
    EXPECT_EQ(view->GetVisibleStateSB(&p, nullptr, nullptr), EVISIBLESTATE_NOT) << "a null corner";
}

// A model without a solid is tested as a point-sized box at its matrix's position, and a model
// with one must agree with the direct box test.
TEST_F(ViewRender, ModelBoxIsItsSolidsOrAZeroBoxAtTheOrigin)
{
    view->PlatInfo->ClippingPlanes[0] = bVector4(1, 0, 0, -5); // inside: x > 5
    bMatrix4 ahead = eMathIdentityMatrix;
    ahead[3][0] = 20.0f;
    eModel empty;
    // The zero box at the origin has distance 0 - 5 = -5 and is rejected. Moved by 20 it has 20 -
    // 5 = 15 and is fully inside.
    EXPECT_EQ(view->GetVisibleState(&empty, nullptr), EVISIBLESTATE_NOT);
    EXPECT_EQ(view->GetVisibleState(&empty, &ahead), EVISIBLESTATE_FULL);
    // A null model is not handled like an empty one: the same matrix gave full visibility just
    // above.
    EXPECT_EQ(view->GetVisibleState(static_cast<const eModel *>(nullptr), &ahead), EVISIBLESTATE_NOT);

    MeshSolid &s = Make(Strips({0}));
    eModel model;
    model.Solid = s.solid;
    bVector3 min, max;
    ASSERT_TRUE(model.GetBoundingBox(&min, &max));
    bMatrix4 edge = eMathIdentityMatrix;
    // A translation of 5 - min.x brings the near side to x = 5, where the distance is exactly 0
    // and the one-unit margin makes the box partial.
    edge[3][0] = 5.0f - min.x; // the box's near side on the plane
    const bMatrix4 *matrices[] = {nullptr, &ahead, &edge};
    for (const bMatrix4 *m : matrices)
        EXPECT_EQ(view->GetVisibleState(&model, m), view->GetVisibleStateSB(&min, &max, m));
    // The loop compares two results with each other, which would also pass if both were wrong in
    // the same way. This pins one of them to a known state.
    EXPECT_EQ(view->GetVisibleState(&model, &edge), EVISIBLESTATE_PARTIAL);
}

// The box is replaced in place by the axis-aligned box around its transformed corners.
TEST_F(ViewRender, TransformBoundTakesTheBoxOfTheTurnedBox)
{
    bMatrix4 m;
    // A 16-bit angle makes 0x4000 a quarter turn. The corner (2, 1) goes to (-1, 2) and, after the
    // shift by 10, to (9, 2), while (0, 0) goes to (10, 0). The old minimum corner now has the
    // larger x, so moving the two corners without sorting them again would give an inverted box.
    eCreateRotationZ(&m, 0x4000); // x goes to y, y to -x
    m[3][0] = 10.0f;
    bVector3 min(0, 0, 0), max(2, 1, 1);
    TransformBound(&m, &min, &max);
    EXPECT_NEAR(min.x, 9.0f, 1e-5f);
    EXPECT_NEAR(max.x, 10.0f, 1e-5f);
    EXPECT_NEAR(min.y, 0.0f, 1e-5f);
    EXPECT_NEAR(max.y, 2.0f, 1e-5f);
    EXPECT_NEAR(max.z, 1.0f, 1e-5f);
}

TEST_F(ViewRender, PointIsVisibleOnlyStrictlyInsideEveryPlane)
{
    // Plane 3 is used instead of plane 0, so the test fails if the check stops before it has
    // reached the later planes.
    view->PlatInfo->ClippingPlanes[3] = bVector4(0, 1, 0, 0);
    const bVector3 inside(0, 1, 0), on(0, 0, 0), outside(0, -1, 0);
    // The form without a second corner tests a point. It has no one-unit margin: a point at
    // distance 0 is already outside, where a box touching the plane would be partial.
    EXPECT_EQ(view->GetVisibleStateSB(&inside, nullptr), EVISIBLESTATE_FULL);
    EXPECT_EQ(view->GetVisibleStateSB(&on, nullptr), EVISIBLESTATE_NOT);
    EXPECT_EQ(view->GetVisibleStateSB(&outside, nullptr), EVISIBLESTATE_NOT);
    // The plane test on its own reports 1 on the inner side and 0 for a point exactly on the
    // plane.
    EXPECT_EQ(GetPlaneState(&view->PlatInfo->ClippingPlanes[3], &inside), 1);
    EXPECT_EQ(GetPlaneState(&view->PlatInfo->ClippingPlanes[3], &on), 0);
}

TEST_F(ViewRender, FlagFourDrawsAModelOutsideTheView)
{
    // With a zero normal and w = -1000 the distance is -1000 at any point, far beyond the margin,
    // so no box can pass.
    for (bVector4 &plane : view->PlatInfo->ClippingPlanes)
        plane = bVector4(0, 0, 0, -1000.0f); // nothing is inside
    MeshSolid &s = Make(Strips({0}));
    eModel model;
    model.Solid = s.solid;
    view->Render(&model, &eMathIdentityMatrix, nullptr, 0, nullptr);
    EXPECT_TRUE(Queued().empty()) << "culled";
    // The same call with the flag set skips the rejection. The queue was empty before, so the one
    // record found below comes from this call.
    view->Render(&model, &eMathIdentityMatrix, nullptr, EMESH_VISIBLE, nullptr);
    ASSERT_EQ(Queued().size(), 1u);
    EXPECT_EQ(Queued()[0]->Flags, unsigned(EMESH_VISIBLE)) << "the flags pass on to the mesh";
}

// Neighbouring strips with the same group number are merged into one record that covers a range of
// entries and is filed under the texture of the first entry in the range.
TEST_F(ViewRender, OneMeshPerRunOfAPolygonGroup)
{
    // The strips take textures A, B, A. That they still form one record shows that the group
    // number splits the strips and the texture does not.
    MeshSolid &s = Make(Strips({3, 3, 3}));
    EXPECT_EQ(epRenderStrips(view, s.solid, &eMathIdentityMatrix, nullptr, 0, nullptr), 1);
    std::vector<eDataRender *> q = Queued();
    ASSERT_EQ(q.size(), 1u) << "one group is one mesh";
    EXPECT_EQ(q[0]->Entries, 3);
    EXPECT_EQ(q[0]->Data, &s.entries[0]);
    EXPECT_EQ(g_TextureBucketList[0].GetHead()->Texture, texA) << "the first entry's texture";
    // Empties the buckets so that the counts below belong to the second solid alone.
    eFlushTextureBucketList();

    // Group 0 returns after group 1 and starts a new run, since only neighbours merge. The runs
    // are entries 0 to 1, entry 2 and entry 3, with first textures A, A and B.
    MeshSolid &runs = Make(Strips({0, 0, 1, 0}));
    epRenderStrips(view, runs.solid, &eMathIdentityMatrix, nullptr, 0, nullptr);
    q = Queued();
    ASSERT_EQ(q.size(), 3u);
    std::vector<int> counts, firsts;
    for (eDataRender *r : q)
    {
        counts.push_back(r->Entries);
        // A record points at its first strip entry, so subtracting the start of the entry array
        // gives that entry's index.
        firsts.push_back(static_cast<int>(r->Data - runs.entries));
    }
    // Entries take textures A, B, A, B: the bucket of A holds the runs from entries 0 and 2, that
    // of B the run from entry 3.
    EXPECT_EQ(counts, (std::vector<int>{2, 1, 1}));
    EXPECT_EQ(firsts, (std::vector<int>{0, 2, 3}));
}

TEST_F(ViewRender, NullOrEmptySolidSubmitsNothing)
{
    // A null solid and a solid without strips both return 0 and leave the buckets alone.
    EXPECT_EQ(epRenderStrips(view, nullptr, &eMathIdentityMatrix, nullptr, 0, nullptr), 0);
    MeshSolid &none = Make(Strips({}));
    EXPECT_EQ(epRenderStrips(view, none.solid, &eMathIdentityMatrix, nullptr, 0, nullptr), 0);
    EXPECT_TRUE(Queued().empty());
}

TEST_F(ViewRender, TextureNumberOutsideTheTableQueuesNothing)
{
    // Two different groups give two runs, so the bad number in the second must not stop the first
    // from being queued.
    MeshSolid &s = Make(Strips({0, 1}));
    // The solid's texture table has two entries, so 9 is past its end. The run must be dropped
    // instead of reading a texture pointer from beyond the table.
    s.entries[1].TextureNumber = 9;
    epRenderStrips(view, s.solid, &eMathIdentityMatrix, nullptr, 0, nullptr);
    EXPECT_EQ(Queued().size(), 1u);
}

// Lighting writes its result to tables in frame memory and points the record there, so the record
// does not use the colours stored in the solid.
TEST_F(ViewRender, LitSolidGetsAlignedColourTablesFromFrameMemory)
{
    MeshSolidDesc d = Strips({0});
    // The lighting flag is set for the solid as a whole and again on its strip.
    d.stripFlags = ESTRIP_CAR_LIGHTING;
    d.strips[0].flags = ESTRIP_CAR_LIGHTING;
    // One vertex: position, normal and colour index 0.
    d.strips[0].description = VTXDESC_POS08_NRM08_COL08;
    d.strips[0].numVerts = 1;
    // One index byte each for position, normal and colour. The arrays filled below hold the single
    // element that index 0 refers to.
    d.strips[0].data = {0, 0, 0};
    d.positions.assign(6, 0);
    d.normals = {64, 0, 0, 0};
    MeshSolid &s = Make(d);
    epRenderStrips(view, s.solid, &eMathIdentityMatrix, context, 0, nullptr);
    std::vector<eDataRender *> q = Queued();
    ASSERT_EQ(q.size(), 1u);
    const eDataRenderDynamic &drd = q[0]->DRD;
    ASSERT_NE(drd.colourtable0, nullptr);
    // The address compared against is where the solid keeps its stored colours, the same one the
    // fallback tests expect to find in the record.
    EXPECT_NE(reinterpret_cast<unsigned char *>(drd.colourtable0),
              s.plat->StripDataStart + s.plat->DataOffset[2].Get());
    // Both tables start on 32-byte boundaries, the cache line size that GX works with.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(drd.colourtable0) % 32, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(drd.colourtable1) % 32, 0u);
    const unsigned char *c0 = reinterpret_cast<const unsigned char *>(drd.colourtable0);
    // The low bit of the entry's first byte marks it as lit, so a colour shared by several
    // vertices is not lit a second time.
    EXPECT_EQ(c0[0] & 1, 1) << "each entry lit once";
    EXPECT_EQ(drd.trm, nullptr) << "car-lit solids take no specular matrix";
}

// Running out of frame memory must not lose the mesh: the record is still queued, with its colour
// table pointing at the stored colours.
TEST_F(ViewRender, FrameMemoryExhaustedKeepsTheStoredColours)
{
    MeshSolidDesc d = Strips({0});
    d.stripFlags = ESTRIP_CAR_LIGHTING | ESTRIP_WORLD_REFLECTION;
    MeshSolid &s = Make(d);
    // Leaves 16 bytes free, too few for the lit tables. TearDown restores the end pointer from its
    // saved value, so the change does not outlive the test.
    CurrentBufferEnd = CurrentBufferPos + 16;
    epRenderStrips(view, s.solid, &eMathIdentityMatrix, context, 0, nullptr);
    std::vector<eDataRender *> q = Queued();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(reinterpret_cast<unsigned char *>(q[0]->DRD.colourtable0),
              s.plat->StripDataStart + s.plat->DataOffset[2].Get());
}

TEST_F(ViewRender, WorldReflectionTakesASpecularMatrix)
{
    MeshSolidDesc d = Strips({0});
    d.stripFlags = ESTRIP_WORLD_REFLECTION;
    MeshSolid &s = Make(d);
    bMatrix4 placed = eMathIdentityMatrix;
    placed[3][0] = 5.0f;
    // No light context is passed, so the specular matrix depends on the reflection flag and not on
    // lighting.
    epRenderStrips(view, s.solid, &placed, nullptr, 0, nullptr);
    std::vector<eDataRender *> q = Queued();
    ASSERT_EQ(q.size(), 1u);
    ASSERT_NE(q[0]->DRD.trm, nullptr);
    // The model matrix keeps its translation in row 3, while the specular matrix keeps it in
    // column 3. The 5 written at [3][0] therefore turns up at [0][3], with the identity view
    // adding nothing.
    EXPECT_FLOAT_EQ(q[0]->DRD.trm[0][3], 5.0f) << "model x view in column form";
    eFlushTextureBucketList(); // before the matrix goes
}

// Passing bone matrices turns off both lighting and the specular matrix, even with both flags set
// and a light context present.
TEST_F(ViewRender, SkinnedModelIsNeverLitNorGivenASpecularMatrix)
{
    MeshSolidDesc d = Strips({0});
    d.stripFlags = ESTRIP_CAR_LIGHTING | ESTRIP_WORLD_REFLECTION;
    MeshSolid &s = Make(d);
    bMatrix4 bones[1] = {eMathIdentityMatrix};
    epRenderStrips(view, s.solid, &eMathIdentityMatrix, context, 0, bones);
    std::vector<eDataRender *> q = Queued();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(reinterpret_cast<unsigned char *>(q[0]->DRD.colourtable0),
              s.plat->StripDataStart + s.plat->DataOffset[2].Get());
    EXPECT_EQ(q[0]->DRD.trm, nullptr);
    // The record stores the caller's pointer and not a copy, so the array has to stay alive until
    // the flush below.
    EXPECT_EQ(q[0]->BlendingMatrices, bones);
    eFlushTextureBucketList(); // before the bones go
}

// Draws one quad per mode and reads the shader left bound. A mode without a shader of its own,
// such as 113, ends up with the modulating one.
TEST_F(ViewRender, PolyModesChooseTheirShaders)
{
    struct Case
    {
        int mode;
        int shader;
    } cases[] = {
        {0, ePS_MODULATE},
        {113, ePS_MODULATE},
        {EPOLY_MODE_RVM, ePS_RVM},
        {EPOLY_MODE_GLOWBLOOM, ePS_GLOWBLOOM},
        {EPOLY_MODE_MOTIONBLUR, ePS_MOTIONBLUR},
        {EPOLY_MODE_DEPTH_ALPHA, ePS_DEPTH_TEXTURE},
        {EPOLY_MODE_DEPTH_OF_FIELD, ePS_DEPTH_OF_FIELD},
        {EPOLY_MODE_SCREEN_QUAD_REPLACE, ePS_MODULATE},
        {EPOLY_MODE_INTENSITY_REPLACE, ePS_INTENSITY_REPLACEMENT},
        {EPOLY_MODE_INTENSITY_ACCUMULATE, ePS_INTENSITY_ACCUMULATE},
        {EPOLY_MODE_SCREEN_TINT_MASKED, ePS_TINT},
        {EPOLY_MODE_SCREEN_CONTRAST, ePS_SCREEN_CONTRAST},
        {EPOLY_MODE_MINIMAP_ALPHA_MASK, ePS_MINIMAP_ALPHA_MASK},
    };
    ePoly poly;
    for (const Case &c : cases)
    {
        // Starts each case from the default shader state, so the value checked was set by this
        // draw and not left over from the case before.
        psReset(RESET_OPTION_DEFAULT);
        // The back end's draw counter keeps running across cases and tests, so the check is on its
        // increase.
        const u32 draws = HostGXNullBackend().counts.draws;
        view->Render(&poly, texA, c.mode);
        EXPECT_EQ(prevPShader, c.shader) << c.mode;
        EXPECT_EQ(HostGXNullBackend().counts.draws, draws + 1) << c.mode;
    }
    psReset(RESET_OPTION_DEFAULT);
}

TEST_F(ViewRender, MaskedFrontEndPolyAlwaysTakesTheMinimapMaskMode)
{
    ePoly poly;
    // The mask coordinates are all 0.5, a value that the quad's own corner coordinates of 0 and 1
    // do not contain, so the two sets can be told apart in the vertices.
    for (int i = 0; i < 4; ++i)
        poly.UVsMask[i][0] = poly.UVsMask[i][1] = 0.5f;
    psReset(RESET_OPTION_DEFAULT);
    // The requested mode is ignored once a mask texture is passed: the mask shader is bound
    // although the tint mode was asked for.
    view->FERender(&poly, texA, texB, EPOLY_MODE_SCREEN_TINT);
    EXPECT_EQ(prevPShader, ePS_MINIMAP_ALPHA_MASK);
    const std::vector<HostGXVertex> &v = HostGXLastPrimitive();
    ASSERT_EQ(v.size(), 4u);
    // The first coordinate set comes from the quad's own coordinates, which are 1 at this corner,
    // and the second from the mask's.
    EXPECT_FLOAT_EQ(v[2].tex[0][0], 1.0f);
    EXPECT_FLOAT_EQ(v[2].tex[1][0], 0.5f) << "the mask's coordinates";
    psReset(RESET_OPTION_DEFAULT);
}

TEST_F(ViewRender, NewPolyIsTheGreySixtyFourUnitSquare)
{
    ePoly poly;
    EXPECT_FLOAT_EQ(poly.Vertices[2].x, 64.0f);
    EXPECT_FLOAT_EQ(poly.Vertices[2].y, 64.0f);
    EXPECT_FLOAT_EQ(poly.UVs[1][0], 1.0f);
    EXPECT_EQ(poly.Colours[3], 0x80808080u);
    EXPECT_EQ(poly.Flailer, 0);
    // Both calls below lack one of the two things a draw needs, so the counter must not move.
    const u32 draws = HostGXNullBackend().counts.draws;
    view->Render(&poly, nullptr, 0);
    view->Render(nullptr, texA, 0);
    EXPECT_EQ(HostGXNullBackend().counts.draws, draws) << "nothing without a poly or a texture";
}

TEST_F(ViewRender, ScreenPositionInTheEyePlaneIsMinusTwoDeep)
{
    // Starting from 9 shows that all three components are written, even for a point that has no
    // usable depth.
    bVector3 screen(9, 9, 9);
    const bVector3 eye(0, 0, 0);
    // With the identity view matrix the origin lies at depth 0, where a perspective divide is
    // undefined. The result is a fixed position instead of an infinity.
    view->GetScreenPosition(&screen, &eye);
    EXPECT_FLOAT_EQ(screen.x, 0.0f);
    EXPECT_FLOAT_EQ(screen.y, 0.0f);
    EXPECT_FLOAT_EQ(screen.z, -2.0f);
}

// Solids drawn headless through the bucket flush: the fixture's orthographic EFB-pixel projection
// with identity view and model matrices, so strip positions are EFB pixels at depth 1.
class MeshPixels : public GXDrawPixels
{
  protected:
    void SetUp() override
    {
        GXDrawPixels::SetUp();
        // A skip in the base set-up ends only that function, so it has to be checked here before
        // any global state is touched.
        if (IsSkipped())
            return;
        InitSlotPoolsEx();
        views.Save();
        view = eGetView(EVIEW_PLAYER1);
        view->PlatInfo->WorldViewMatrix = eMathIdentityMatrix;
        eInitTextures();
        stringPool.Open();
        TexturePackDesc pack;
        pack.name = "PIXTEX";
        pack.filename = "TRACKS\\PIXTEX.BIN";
        pack.textures = {SolidTexture("PIX_RED", 8, 31, 0, 0), SolidTexture("PIX_WHITE", 8, 255, 255, 255),
                         SolidTexture("PIX_BLACK", 8, 0, 0, 0)};
        textures = std::make_unique<LoadedChunks>(TexturePackChunk(pack));
        red = GetTextureInfo(bStringHash("PIX_RED"), 0, 0);
        white = GetTextureInfo(bStringHash("PIX_WHITE"), 0, 0);
        black = GetTextureInfo(bStringHash("PIX_BLACK"), 0, 0);
        ASSERT_NE(red, nullptr);
        ASSERT_NE(white, nullptr);
        ASSERT_NE(black, nullptr);
        // The vertex and pixel shader state is reset after the base set-up and the texture load,
        // so the first draw binds everything afresh.
        vsVtxAttrFmt(0);
        vsReset(0);
        psReset(RESET_OPTION_DEFAULT);
        pTexPrev = nullptr; // the fixture reset the texture state behind the bind cache
    }
    void TearDown() override
    {
        // The red texture stays null when the set-up was skipped, and then there is no saved view
        // table to restore.
        if (red)
        {
            // The flush must run before the solids go, since records point into them, and the
            // solids go before the textures their tables refer to. The base fixture is torn down
            // last because the flush still draws.
            eFlushTextureBucketList();
            solids.clear();
            textures.reset();
            stringPool.Close();
            views.Restore();
            vsReset(0);
            psReset(RESET_OPTION_DEFAULT);
        }
        GXDrawPixels::TearDown();
    }

    // Arrays of the rigid solid: eight corners of two 20-pixel squares (format 1: f32 positions),
    // grey colours (1.0 in half range), coordinates 0..1 in s16 with 12 fraction bits.
    static MeshSolidDesc TwoSquares(TextureInfo *texture)
    {
        MeshSolidDesc d;
        d.textures = {texture};
        // Left edges of the squares. They cover x 10 to 30 and x 50 to 70, both at y 10 to 30,
        // which leaves a gap of 20 pixels to sample.
        const float xs[2] = {10.0f, 50.0f};
        for (float x0 : xs)
            for (int v = 0; v < 4; ++v)
            {
                // Bit 0 of the corner number picks the x side and bit 1 the y side: (10, 10), (30,
                // 10), (10, 30), (30, 30). That is the order a triangle strip needs to fill a
                // square.
                PutBEFloat(d.positions, x0 + (v & 1) * 20.0f);
                PutBEFloat(d.positions, 10.0f + (v >> 1) * 20.0f);
                PutBEFloat(d.positions, -1.0f);
                // With 12 fraction bits, 1 << 12 = 4096 stands for 1.0.
                PutBE16(d.uvs, static_cast<uint16_t>((v & 1) << 12));
                PutBE16(d.uvs, static_cast<uint16_t>((v >> 1) << 12));
            }
        PutBE32(d.colours, 0x808080FFu);
        PutBE32(d.normals, 0x00004000u);
        // Strip 0: an index stream (position, colour, coordinate, one byte each).
        MeshStripDesc indexed;
        indexed.format = 1;
        indexed.numVerts = 4;
        for (uint8_t v = 0; v < 4; ++v)
            indexed.data.insert(indexed.data.end(), {v, 0, v});
        // Strip 1: the same as a display list over corners 4 to 7.
        MeshStripDesc list;
        list.format = 1;
        list.description = 0x80;
        list.numVerts = 4;
        // The last two bytes are the vertex count 4, high byte first. Four vertices of three index
        // bytes follow, 15 bytes in all.
        list.data = {0x99, 0x00, 0x04};
        for (uint8_t v = 4; v < 8; ++v)
            list.data.insert(list.data.end(), {v, 0, static_cast<uint8_t>(v - 4)});
        // GX display lists have to be a multiple of 32 bytes long, and zero bytes are
        // no-operations, so the 15 bytes are padded with zeros to 32.
        list.data.resize(32, 0x00);
        list.displayListSize = 32;
        d.strips = {indexed, list};
        return d;
    }
    MeshSolid &Make(const MeshSolidDesc &d)
    {
        solids.push_back(std::make_unique<MeshSolid>(d));
        return *solids.back();
    }
    // The red texture drawn (its strength is the shader's and the fog's), or nothing.
    static void ExpectRed(const std::vector<u8> &efb, int x, int y)
    {
        const u8 *p = At(efb, x, y);
        EXPECT_GT(p[0], 16) << x << "," << y;
        EXPECT_LE(p[1], 8) << x << "," << y;
        EXPECT_LE(p[2], 8) << x << "," << y;
    }
    static void ExpectClear(const std::vector<u8> &efb, int x, int y)
    {
        const u8 *p = At(efb, x, y);
        // The channels are unsigned, so a sum of 0 means that all four are 0, alpha included.
        EXPECT_EQ(p[0] + p[1] + p[2] + p[3], 0) << x << "," << y;
    }

    ViewTableState views;
    eView *view = nullptr;
    std::unique_ptr<LoadedChunks> textures;
    std::vector<std::unique_ptr<MeshSolid>> solids;
    TextureInfo *red = nullptr;
    TextureInfo *white = nullptr;
    TextureInfo *black = nullptr;
    testsupport::SharedStringPoolHold stringPool;
    // A member and not a local, so the matrices outlive any record still queued when TearDown
    // flushes.
    bMatrix4 bones[2];
    int contextDummy = 0;
};

TEST_F(MeshPixels, IndexedAndDisplayListStripsDrawTheTexture)
{
    MeshSolid &s = Make(TwoSquares(red));
    // A null model must draw nothing, even with culling turned off by the flag. The clear pixels
    // checked below would show a stray mesh.
    view->Render(nullptr, &eMathIdentityMatrix, nullptr, EMESH_VISIBLE, nullptr);
    eModel model;
    model.Solid = s.solid;
    view->Render(&model, &eMathIdentityMatrix, nullptr, EMESH_VISIBLE, nullptr);
    eFlushTextureBucketList();
    const std::vector<u8> efb = ReadEFB();
    ExpectRed(efb, 20, 20);
    ExpectRed(efb, 60, 20);
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(At(efb, 20, 20)[c], At(efb, 60, 20)[c], 2) << "the list draws as the index stream";
    ExpectClear(efb, 40, 20); // between the squares
    ExpectClear(efb, 20, 40);
    // These four points straddle the corners of the first square: 9 and 11 on either side of its
    // edge at 10, 29 and 31 on either side of the one at 30.
    ExpectClear(efb, 9, 9);
    ExpectRed(efb, 11, 11);
    ExpectRed(efb, 29, 29);
    ExpectClear(efb, 31, 31);
}

// The same squares written as a solid list's chunks and loaded: the loader points the vertex
// arrays and strips into the chunk's strip data, and the draw matches the in-memory form's.
TEST_F(MeshPixels, LoadedSolidListDrawsItsVertexArraysAndStrips)
{
    const std::vector<u8> expected = [&] {
        eModel model;
        model.Solid = Make(TwoSquares(red)).solid;
        view->Render(&model, &eMathIdentityMatrix, nullptr, EMESH_VISIBLE, nullptr);
        eFlushTextureBucketList();
        return ReadEFB();
    }();
    // Without the clear, the picture from the first draw would still be there and the comparison
    // would pass even if the loaded solid drew nothing.
    HostGXClearEFB();
    SolidDesc squares;
    squares.name = "PIX_SQUARES";
    squares.textures = {"PIX_RED"};
    // No texture pointer is given here. The loader has to find the texture by the name listed
    // above, which the check on the texture table confirms.
    squares.geometry = std::make_shared<MeshSolidDesc>(TwoSquares(nullptr));
    SolidListDesc list;
    list.solids = {squares};
    LoadedChunks chunks(SolidListChunk(list));
    eSolid *loaded = eFindSolid(bStringHash("PIX_SQUARES"));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->pTextureTable[0].pTextureInfo.Get(), red);
    eModel model;
    model.Solid = loaded;
    view->Render(&model, &eMathIdentityMatrix, nullptr, EMESH_VISIBLE, nullptr);
    eFlushTextureBucketList();
    const std::vector<u8> efb = ReadEFB();
    ExpectRed(efb, 20, 20);
    ExpectRed(efb, 60, 20);
    ExpectClear(efb, 40, 20);
    // Both solids describe the same geometry, so the whole buffer has to match and not just the
    // sampled points.
    EXPECT_EQ(efb, expected);
}

TEST_F(MeshPixels, SkinnedStripFollowsItsBones)
{
    MeshSolidDesc d;
    d.numBones = 2;
    d.textures = {red};
    MeshStripDesc strip;
    strip.flags = ESTRIP_SKINNED;
    strip.format = 4;
    strip.description = 1;
    strip.numVerts = 4;
    // A 20-pixel square at (10, 50), all on bone 1 (weight 255), which moves it 100 to the right.
    for (int v = 0; v < 4; ++v)
        PutSkinnedVertex(strip.data, 10.0f + (v & 1) * 20.0f, 50.0f + (v >> 1) * 20.0f, -1.0f, 0, 1, 255,
                         static_cast<uint16_t>((v & 1) << 12), static_cast<uint16_t>((v >> 1) << 12));
    d.strips = {strip};
    MeshSolid &s = Make(d);
    bones[0] = eMathIdentityMatrix;
    bones[1] = eMathIdentityMatrix;
    // Moves the square from x 10..30 to 110..130, with y still 50..70. The samples are its new
    // centre (120, 60), its old centre (20, 60) and a point past the new right edge (135, 60).
    bones[1][3][0] = 100.0f;
    eModel model;
    model.Solid = s.solid;
    view->Render(&model, &eMathIdentityMatrix, nullptr, EMESH_VISIBLE, bones);
    eFlushTextureBucketList();
    const std::vector<u8> efb = ReadEFB();
    ExpectRed(efb, 120, 60);  // where bone 1 put it
    ExpectClear(efb, 20, 60); // nothing where the data placed it
    ExpectClear(efb, 135, 60);
}

TEST_F(MeshPixels, LitAndUnlitSolidsTakeTheirModelShaders)
{
    MeshSolidDesc unlitDesc = TwoSquares(red);
    // Keeps the first square and drops the display list. The lit description is copied afterwards,
    // so the two solids differ in their flags alone.
    unlitDesc.strips.resize(1);
    MeshSolid &unlit = Make(unlitDesc);
    MeshSolidDesc litDesc = unlitDesc;
    litDesc.stripFlags = ESTRIP_CAR_LIGHTING;
    litDesc.strips[0].flags = ESTRIP_CAR_LIGHTING;
    MeshSolid &lit = Make(litDesc);
    bMatrix4 right = eMathIdentityMatrix;
    // Row 3 holds the translation, so this shifts y: the lit square covers y 50 to 70 and is
    // sampled at (20, 60), clear of the unlit one.
    right[3][1] = 40.0f; // the lit copy 40 pixels lower
    eModel a, b;
    a.Solid = unlit.solid;
    b.Solid = lit.solid;
    eLightContext *context = reinterpret_cast<eLightContext *>(&contextDummy);
    view->Render(&a, &eMathIdentityMatrix, context, EMESH_VISIBLE, nullptr);
    view->Render(&b, &right, context, EMESH_VISIBLE, nullptr);
    eFlushTextureBucketList();
    const std::vector<u8> efb = ReadEFB();
    // Unlit: the world shader, the texture modulated by the grey vertex colour.
    ExpectRed(efb, 20, 20);
    // Lit: the car harmonics from the lit colour tables; the red texture shows through its diffuse.
    const u8 *p = At(efb, 20, 60);
    EXPECT_GT(p[0], 16) << "drawn";
    EXPECT_GE(p[0], p[1]);
    EXPECT_GE(p[0], p[2]);
}

// A front-end quad of one colour over the white texture, plain and through an opaque black mask:
// the masked set-up takes the half-range vertex colour as it comes, where the plain one doubles it.
TEST_F(MeshPixels, MaskedFrontEndQuadDrawsAtHalfThePlainColour)
{
    const FEColor colour(0xFFC86432u); // r 200, g 100, b 50, opaque
    ePoly poly;
    const float corners[4][2] = {{20, 20}, {60, 20}, {60, 60}, {20, 60}};
    for (int i = 0; i < 4; ++i)
    {
        poly.Vertices[i] = bVector3(corners[i][0], corners[i][1], -1.0f);
        poly.UVsMask[i][0] = poly.UVs[i][0];
        poly.UVsMask[i][1] = poly.UVs[i][1];
        // The conversion takes the colour to half range, so 200 becomes 100. The plain path
        // doubles it back to 200 and the masked path leaves it at 100, which gives the two rows of
        // expected values below.
        poly.Colours[i] = FEngColorToEpolyColor(colour);
    }
    struct Case
    {
        TextureInfo *mask;
        int r, g, b;
    } cases[] = {{nullptr, 200, 100, 50}, {black, 100, 50, 25}};
    for (const Case &c : cases)
    {
        HostGXClearEFB();
        if (c.mask)
            view->FERender(&poly, white, c.mask, 0);
        else
            view->FERender(&poly, white, 0);
        const std::vector<u8> efb = ReadEFB();
        const u8 *p = At(efb, 40, 40);
        EXPECT_NEAR(p[0], c.r, 3) << (c.mask ? "masked" : "plain");
        EXPECT_NEAR(p[1], c.g, 3) << (c.mask ? "masked" : "plain");
        EXPECT_NEAR(p[2], c.b, 3) << (c.mask ? "masked" : "plain");
        // The quad ends at x = 60, so this point must stay clear in both cases.
        ExpectClear(efb, 70, 40);
    }
}
} // namespace
