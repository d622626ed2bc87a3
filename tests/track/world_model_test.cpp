/*
 * Renders world models into test views and counts the draws by how far the frame memory pointer
 * has moved. The fixture points the global frame buffer at its own block; a test builds a
 * WorldModel, calls RenderWorldModels for a view and asks Drawn() for the count, which also
 * rewinds the block. View mode, camera key and the model list are shared state: SetUp sets the
 * first two and records the length of the list, and TearDown expects that length again.
 */
#include "track/world_model.h"

#include "base/bmath.h"
#include "base/memory_pool.h"
#include "base/slot_pool.h"
#include "base/string_hash.h"
#include "camera/camera_mover.h"
#include "physics/scenery_model.h"
#include "render/frame_memory.h"
#include "render/models.h"
#include "render/texture.h"
#include "support/render_writer.h"
#include "support/string_pool_hold.h"
#include "support/view_fixture.h"
#include "track/space_node.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
using namespace testsupport;

// Player view 1 with every plane far away, its camera at the origin looking along +x, H 100,
// its own frame memory, and one loaded solid "WMBOX" (a 2-unit box without strips) to draw: each model
// drawn takes one 64-byte matrix of frame memory, which is how the tests count draws.
class WorldModels : public testing::Test
{
  protected:
    void SetUp() override
    {
        eInitTextures();
        eInitModels();
        strings.Open();
        views.Save();
        view = eGetView(EVIEW_PLAYER1);
        for (eView *v : {view, eGetView(EVIEW_PLAYER2), eGetView(EVIEW_FLAILER)})
        {
            for (bVector4 &plane : v->PlatInfo->ClippingPlanes)
                plane = bVector4(0, 0, 0, 1000.0f);
            v->pCamera = &Player1Camera;
            v->H = 100.0f;
        }
        Aim(bVector3(0, 0, 0));
        CurrentViewMode = EVIEWMODE_ONE;
        savedPos = CurrentBufferPos;
        savedEnd = CurrentBufferEnd;
        frame = static_cast<unsigned char *>(bMalloc(kFrameBytes, 0));
        Frame(kFrameBytes);
        SolidListDesc list;
        SolidDesc box;
        box.name = "WMBOX";
        box.textures = {"ROAD"};
        box.strips = {};
        list.solids = {box};
        solids = std::make_unique<LoadedChunks>(SolidListChunk(list));
        modelsBefore = WorldModelList.TraversebList(nullptr);
    }
    void TearDown() override
    {
        EXPECT_EQ(WorldModelList.TraversebList(nullptr), modelsBefore);
        solids.reset();
        // The globals have to leave the block before bFree, or they would point into freed memory.
        CurrentBufferPos = savedPos;
        CurrentBufferEnd = savedEnd;
        FrameMallocFailed = 0;
        FrameMallocFailAmount = 0;
        bFree(frame);
        views.Restore();
        strings.Close();
        ServiceSpaceNodes();
    }
    void Frame(unsigned int bytes)
    {
        CurrentBufferPos = frame;
        CurrentBufferEnd = frame + bytes;
    }
    static void Aim(const bVector3 &at)
    {
        Player1Camera.CurrentKey.Position = at;
        Player1Camera.CurrentKey.Direction = bVector3(1, 0, 0);
    }
    // Models drawn since the last call.
    int Drawn()
    {
        // Two draws move the pointer 128 bytes, and 128 / 64 gives 2. The rewind that follows also
        // gives back the full size if a test has shortened the buffer.
        const long used = CurrentBufferPos - frame;
        Frame(kFrameBytes);
        return static_cast<int>(used / static_cast<long>(sizeof(bMatrix4)));
    }
    static bMatrix4 At(float x, float y, float z)
    {
        bMatrix4 m;
        bIdentity(&m);
        m.v3 = bVector4(x, y, z, 1.0f);
        return m;
    }

    static constexpr unsigned int kFrameBytes = 64 * 1024;
    const unsigned int kBox = bStringHash("WMBOX");
    SharedStringPoolHold strings;
    ViewTableState views;
    eView *view = nullptr;
    unsigned char *frame = nullptr;
    unsigned char *savedPos = nullptr, *savedEnd = nullptr;
    std::unique_ptr<LoadedChunks> solids;
    int modelsBefore = 0;
};

TEST_F(WorldModels, InvisibleInsideHidesTheModelWhileTheCameraIsInItsBox)
{
    const bMatrix4 m = At(10, 0, 0);
    WorldModel model(kBox, &m, false);
    ASSERT_NE(model.GetModel()->GetSolid(), nullptr);
    model.SetInvisibleInside(true);
    RenderWorldModels(view, 0);
    EXPECT_EQ(Drawn(), 1);
    // The 2-unit box around x 10 spans 9 to 11 in x and -1 to 1 in y and z, so this point is
    // inside on all three axes.
    Aim(bVector3(10.5f, 0.5f, -0.5f));
    RenderWorldModels(view, 0);
    EXPECT_EQ(Drawn(), 0);
    model.SetInvisibleInside(false);
    RenderWorldModels(view, 0);
    EXPECT_EQ(Drawn(), 1);
    model.SetInvisibleInside(true);
    // Half a unit before the near face at x 9, the camera is outside, so the flag no longer hides
    // the model.
    Aim(bVector3(8.5f, 0, 0));
    RenderWorldModels(view, 0);
    EXPECT_EQ(Drawn(), 1);
}

TEST_F(WorldModels, SplitScreenDrawsOnlyModelsWithTheirFlagAndDisabledModelsNever)
{
    const bMatrix4 m = At(10, 0, 0);
    WorldModel model(kBox, &m, false);
    CurrentViewMode = EVIEWMODE_TWOH;
    model.SetRenderInSplitScreenFlag(false);
    RenderWorldModels(view, 0);
    RenderWorldModels(eGetView(EVIEW_PLAYER2), 0);
    EXPECT_EQ(Drawn(), 0);
    model.SetRenderInSplitScreenFlag(true);
    RenderWorldModels(view, 0);
    RenderWorldModels(eGetView(EVIEW_PLAYER2), 0);
    // Drawn() was not called between the two views, so this is their sum, one draw in each.
    EXPECT_EQ(Drawn(), 2);
    model.SetEnabledFlag(false);
    RenderWorldModels(view, 0);
    EXPECT_EQ(Drawn(), 0);
}

TEST_F(WorldModels, DistanceToGameViewResetsEachFrameAndMeasuresOnlyFromPlayerViewMovers)
{
    const bMatrix4 m = At(30, 40, 0);
    WorldModel model(kBox, &m, false);
    eFrameCounter = 7;
    RenderWorldModels(view, 0); // no camera mover
    EXPECT_EQ(model.GetLastRenderFrame(), 7u);
    EXPECT_EQ(model.DistanceToGameView(), 999999.0f);
    EXPECT_EQ(model.GetLastVisibleFrame(), 7u);

    CameraMover mover(EVIEW_PLAYER1, CM_DRIVE_CUBIC);
    mover.Enable();
    ASSERT_EQ(view->GetCameraMover(), &mover);
    // Still frame 7: this pass replaces the 999999 with the distance from the origin to (30, 40,
    // 0), the root of 900 + 1600, which is 50.
    RenderWorldModels(view, 0);
    EXPECT_FLOAT_EQ(model.DistanceToGameView(), 50.0f);
    eFrameCounter = 8;
    RenderWorldModels(eGetView(EVIEW_FLAILER), 0); // not a player view: reset only
    EXPECT_EQ(model.GetLastRenderFrame(), 8u);
    EXPECT_EQ(model.DistanceToGameView(), 999999.0f);
    EXPECT_EQ(model.GetLastVisibleFrame(), 7u); // drawn, but not where a player looks
    EXPECT_EQ(Drawn(), 3);
    mover.Disable();
}

TEST_F(WorldModels, PassesPickTheReflectionModelAndTheShadowCasters)
{
    SpaceNode *node = CreateSpaceNode(nullptr);
    node->LocalMatrix = At(10, 0, 0);
    // The two models differ only in the fourth hash, the one the 0x800 pass draws; a zero there
    // leaves the model out.
    const unsigned int noReflection[4] = {kBox, 0, 0, 0};
    const unsigned int reflected[4] = {kBox, 0, 0, kBox};
    WorldModel plain(node, noReflection, false);
    WorldModel mirrored(node, reflected, false);
    DeleteSpaceNode(node); // the models' locks keep it
    EXPECT_EQ(node->GetReferenceCount(), 2);
    RenderWorldModels(view, 0x800);
    EXPECT_EQ(Drawn(), 1);
    // The box has no bones: the shadow pass draws it only with 0x2000.
    RenderWorldModels(view, 0x200000);
    EXPECT_EQ(Drawn(), 0);
    RenderWorldModels(view, 0x200000 | 0x2000);
    EXPECT_EQ(Drawn(), 2);
    plain.SetCastShadow(false);
    RenderWorldModels(view, 0x200000 | 0x2000);
    EXPECT_EQ(Drawn(), 1);
    EXPECT_EQ(node->Dirty, 0u);
}

TEST_F(WorldModels, ExhaustedFrameMemorySkipsTheDraw)
{
    const bMatrix4 m = At(10, 0, 0);
    WorldModel model(kBox, &m, true);
    // 32 bytes cannot hold one 64-byte matrix, so the first allocation already fails.
    Frame(32);
    RenderWorldModels(view, 0);
    EXPECT_EQ(FrameMallocFailed, 1);
    EXPECT_EQ(CurrentBufferPos, frame);
}

// A root with children 1..26, each drawing the box; child 25 has a child 27 of its own.
struct Heirarchy
{
    static constexpr int kNodes = 28;
    // Header and nodes share one zeroed block. Children are a run of indices: a start of 1 and a
    // count of 26 cover nodes 1 to 26. The zeroing leaves the other nodes without children or
    // flags, and the loop starts at 1, so the root has no model until a test gives it one.
    explicit Heirarchy(eModel *model)
    {
        bytes = static_cast<unsigned char *>(bMalloc(sizeof(ModelHeirarchy) + kNodes * sizeof(ModelHeirarchy::Node), 0));
        memset(bytes, 0, sizeof(ModelHeirarchy) + kNodes * sizeof(ModelHeirarchy::Node));
        h = reinterpret_cast<ModelHeirarchy *>(bytes);
        h->mNumNodes = kNodes;
        Node(0).mNumChildren = 26;
        Node(0).mChildIndex = 1;
        for (int i = 1; i < kNodes; ++i)
            Node(i).mModel = model;
        Node(25).mNumChildren = 1;
        Node(25).mChildIndex = 27;
    }
    ~Heirarchy() { bFree(bytes); }
    // GetNodes() gives const nodes, and the cast lets the tests edit them in place; i is not
    // checked and must stay below kNodes.
    ModelHeirarchy::Node &Node(int i) { return const_cast<ModelHeirarchy::Node &>(h->GetNodes()[i]); }
    unsigned char *bytes;
    ModelHeirarchy *h;
};

TEST_F(WorldModels, HeirarchyShowsTheFirst24ChildrenUntilTheOwnerChangesTheBits)
{
    eModel *box = new eModel;
    box->Init(kBox);
    Heirarchy tree(box);
    tree.Node(0).mModel = box; // the start node gives the culling model
    WorldModel model(tree.h, 0, false);
    model.SetMatrix(At(10, 0, 0));
    EXPECT_EQ(model.GetModel(), box);
    RenderWorldModels(view, 0);
    // The start node itself plus nodes 1 to 24; nodes 25 and 26 stay hidden until their bits are
    // set.
    EXPECT_EQ(Drawn(), 1 + 24);
    // Bits 24 and up show the last children (node 25 with its child: the bits filter only the
    // start node's children); a flagged child hides its subtree.
    model.SetChildVisibility((1u << 24) | (1u << 25) | 1u);
    RenderWorldModels(view, 0);
    EXPECT_EQ(Drawn(), 1 + 4);
    tree.Node(25).mFlags = 1;
    RenderWorldModels(view, 0);
    EXPECT_EQ(Drawn(), 1 + 2);

    // Index 28 is one past the last node, 27; the model then has neither a tree nor a culling
    // model.
    WorldModel outOfRange(tree.h, Heirarchy::kNodes, false);
    EXPECT_EQ(outOfRange.GetHeirarchy(), nullptr);
    EXPECT_EQ(outOfRange.GetModel(), nullptr);
    box->UnInit();
    delete box;
}

TEST_F(WorldModels, CloseWorldModelsDestroysEveryModelAndThePool)
{
    InitWorldModels();
    // Not deleted here: CloseWorldModels destroys both, and a delete afterwards would free them
    // twice.
    new WorldModel(kBox, nullptr, false);
    new WorldModel(kBox, nullptr, false);
    EXPECT_EQ(WorldModelList.TraversebList(nullptr), modelsBefore + 2);
    EXPECT_EQ(WorldModelSlotPool->NumAllocatedSlots, modelsBefore + 2);
    CloseWorldModels();
    EXPECT_EQ(WorldModelSlotPool, nullptr);
    EXPECT_TRUE(WorldModelList.IsEmpty());
    // Models counted in SetUp are destroyed as well, so TearDown has to expect an empty list.
    modelsBefore = 0;
}
} // namespace
