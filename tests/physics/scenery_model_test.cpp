/*
 * Drives smackable triggers, part look-up in render hierarchies, scenery models and placeable
 * props through their public calls, and checks the state each call leaves behind. The trigger
 * tests need little more than the event queue, while the SceneryModels tests share a fixture that
 * loads attributes, a "cone" collision box and an event sequence, and fills a spawner for the
 * models to be built from. A resting model holds a trigger; waking it queues a spawn event, and
 * running that event can hand the model to a simulated smackable. RestoreScene takes the model
 * back to rest, so many tests go round that loop and look at trigger, draw connection and static
 * instance at each stop. Released models stay counted until the model collector runs, which is why
 * instance counts are compared around Collect.
 */
#include "physics/smackable_trigger.h"

#include "attrib/attrib_key.h"
#include "base/chunk.h"
#include "base/fastmem.h"
#include "camera/camera_ai.h"
#include "cars/smackable_render_conn.h"
#include "events/event_catalogue.h"
#include "main/event.h"
#include "main/event_queue.h"
#include "physics/bounds_loader.h"
#include "physics/physics_object.h"
#include "physics/placeable_scenery.h"
#include "physics/rigid_body.h"
#include "physics/rigid_body_fixture.h"
#include "physics/rigid_body_world_fixture.h"
#include "physics/scenery_model.h"
#include "physics/simable_type.h"
#include "physics/smokeable_spawner.h"
#include "render/models.h"
#include "render/texture.h"
#include "sim/isimable.h"
#include "support/bounds_writer.h"
#include "support/chunk_writer.h"
#include "support/event_seq_writer.h"
#include "support/physics_fixture.h"
#include "support/render_writer.h"
#include "support/road_block_props.h"
#include "support/sim_fixture.h"
#include "support/string_pool_hold.h"
#include "support/udata_writer.h"
#include "world/wtrigger.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Makes a recognisable handle out of a plain number, so that a test can look for the same number
// in the event data: Handle(77) must come back as fScenery 77.
HMODEL__ *Handle(uintptr_t value)
{
    return reinterpret_cast<HMODEL__ *>(value);
}

// Standing at (3, 4, 5), turned a quarter about y.
UMath::Matrix4 Turned()
{
    UMath::Matrix4 m = UMath::Matrix4::kIdentity;
    // The rows are the images of the axes: local x points along -z and local z along x. v1 stays
    // (0, 1, 0), so this pose counts as upright in the tilt tests.
    m.v0 = {0, 0, -1, 0};
    m.v2 = {1, 0, 0, 0};
    m.v3 = {3, 4, 5, 1};
    return m;
}

// Leaning 30 degrees about x.
UMath::Matrix4 Tilted()
{
    UMath::Matrix4 m = UMath::Matrix4::kIdentity;
    // 0.5235988 is pi / 6. The up row becomes (0, 0.866, 0.5), far enough from (0, 1, 0) to count
    // as tilted.
    const float c = std::cos(0.5235988f), s = std::sin(0.5235988f);
    m.v1 = {0, c, s, 0};
    m.v2 = {0, -s, c, 0};
    m.v3 = {1, 2, 3, 1};
    return m;
}

uint32_t Word(const unsigned char *block, unsigned int offset)
{
    // Copied out byte by byte, because the block is plain bytes and reading it through a uint32_t
    // pointer would break the aliasing rules.
    uint32_t v;
    std::memcpy(&v, block + offset, 4);
    return v;
}

// Gives a view into the trigger's own event block, not a copy. It shows the new values after a
// Move and is valid only as long as the trigger lives.
const ESpawnSmackable::StaticData &DataOf(const SmackableTrigger &t)
{
    return *reinterpret_cast<const ESpawnSmackable::StaticData *>(t.GetEventBlock() + 32);
}

void ExpectMatrixNear(const UMath::Matrix4 &a, const UMath::Matrix4 &b)
{
    // Walks the matrix as 16 floats in a row, which relies on v0 to v3 lying next to each other
    // without gaps. The index printed on failure is row * 4 + column, so 13 means v3.y.
    const float *pa = &a.v0.x, *pb = &b.v0.x;
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(pa[i], pb[i], 1e-5f) << i;
}
} // namespace

TEST(SmackableTrigger, EventBlockHoldsOneSpawnEvent)
{
    // The flag passed last is expected on top of the trigger's own flags, so the flag check below
    // combines the two.
    SmackableTrigger trigger(Handle(77), true, Turned(), {1, 2, 3}, kTriggerFlag_Silencable);
    const unsigned char *block = trigger.GetEventBlock();
    EXPECT_EQ(Word(block, 0), 1u);
    for (unsigned int off = 4; off < 16; off += 4)
        EXPECT_EQ(Word(block, off), 0u) << off;
    // The same word stands at 16 and again at 32, where the static data read by DataOf begins. The
    // four words from 16 to 28 lie in front of that data.
    EXPECT_EQ(Word(block, 16), 0xEB626F77u);
    EXPECT_EQ(Word(block, 20), 56u);
    EXPECT_EQ(Word(block, 24), 16u);
    EXPECT_EQ(Word(block, 28), 0u);
    EXPECT_EQ(Word(block, 32), 0xEB626F77u);
    const ESpawnSmackable::StaticData &d = DataOf(trigger);
    EXPECT_EQ(d.fScenery, 77u);
    EXPECT_EQ(d.fVirginSpawn, 1u);
    EXPECT_EQ(d.fPosition.x, 3.0f);
    EXPECT_EQ(d.fPosition.y, 4.0f);
    EXPECT_EQ(d.fPosition.z, 5.0f);

    const WTrigger *w = trigger.GetTrigger();
    EXPECT_EQ(w->Flags(), 0x40143u | kTriggerFlag_Silencable);
    // The world trigger points at this very block, so the block must stay where it is for as long
    // as the trigger can fire.
    EXPECT_EQ(reinterpret_cast<const unsigned char *>(w->fEvents), block);
    EXPECT_TRUE(trigger.IsEnabled());
    trigger.Disable();
    EXPECT_FALSE(trigger.IsEnabled());
    trigger.Enable();
    EXPECT_TRUE(trigger.IsEnabled());
}

TEST(SmackableTrigger, ObjectMatrixComesBackFromTheEventData)
{
    // One turned, one tilted and one plain pose. The matrix is rebuilt from the event data, so a
    // small rounding difference is allowed for.
    for (const UMath::Matrix4 &m : {Turned(), Tilted(), UMath::Matrix4::kIdentity})
    {
        SmackableTrigger trigger(Handle(5), false, m, {1, 1, 1}, 0);
        UMath::Matrix4 back;
        trigger.GetObjectMatrix(back);
        ExpectMatrixNear(back, m);
    }
}

TEST(SmackableTrigger, OnlyNonVirginTriggersFollowTheTilt)
{
    // Same tilted matrix for both triggers; only the virgin argument differs, so the flag must
    // come from that argument and the pose together.
    SmackableTrigger virgin(Handle(1), true, Tilted(), {1, 1, 1}, 0);
    EXPECT_EQ(virgin.GetTrigger()->Flags() & kTriggerFlag_NonUpYVec, 0u);
    SmackableTrigger moved(Handle(2), false, Tilted(), {1, 1, 1}, 0);
    EXPECT_NE(moved.GetTrigger()->Flags() & kTriggerFlag_NonUpYVec, 0u);
    EXPECT_EQ(DataOf(moved).fVirginSpawn, 0u);

    // Moving back upright clears it; the data follows the move.
    moved.Move(Turned(), {2, 2, 2}, true);
    EXPECT_EQ(moved.GetTrigger()->Flags() & kTriggerFlag_NonUpYVec, 0u);
    // The last argument of Move replaces the virgin state given at construction: it was false
    // there and is true now.
    EXPECT_EQ(DataOf(moved).fVirginSpawn, 1u);
    EXPECT_EQ(DataOf(moved).fPosition.x, 3.0f);
    EXPECT_FLOAT_EQ(moved.GetTrigger()->HalfDims().x, 2.0f);
    UMath::Matrix4 back;
    moved.GetObjectMatrix(back);
    ExpectMatrixNear(back, Turned());
}

TEST(SmackableTrigger, FireQueuesTheSpawnOnceAndDisables)
{
    // The queue must be set up before Fire, which puts the event into it, and is reset at the end
    // so that the next test starts with its own.
    EventManager::Init();
    SmackableTrigger trigger(Handle(9), true, Turned(), {1, 1, 1}, 0);
    trigger.Fire();
    ASSERT_TRUE(EventManager::EventsQueued());
    // With a single event queued, the deletion point is where that event starts. It has to be read
    // before RunEvents, which empties the queue.
    const ESpawnSmackable *event = reinterpret_cast<const ESpawnSmackable *>(EventManager::gDeletionPoint);
    EXPECT_STREQ(event->GetEventName(), "ESpawnSmackable");
    EXPECT_EQ(event->fScenery, 9u);
    EXPECT_FALSE(trigger.IsEnabled()); // one-shot
    EventManager::RunEvents();
    EXPECT_FALSE(EventManager::EventsQueued());
    EventManager::Reset();
}

namespace
{
// A render hierarchy of nodes given as (name, first child, child count, render mesh); a node with
// a mesh gets a render model.
struct HeirarchyBytes
{
    // Builds the hierarchy as one run of bytes, header first and nodes straight after it, the form
    // in which ModelHeirarchy reads its nodes. LowBlock gives its memory back in its destructor,
    // so an object of this type must not be copied.
    struct NodeDesc
    {
        uint32_t name;
        uint8_t firstChild, numChildren;
        uint32_t mesh = 0;
    };
    explicit HeirarchyBytes(const std::vector<NodeDesc> &nodes)
    {
        bytes.resize(sizeof(ModelHeirarchy) + nodes.size() * sizeof(ModelHeirarchy::Node));
        ModelHeirarchy header = {0x1234u, static_cast<uint8_t>(nodes.size()), 0, 0};
        std::memcpy(bytes.data(), &header, sizeof(header));
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            // Cleared first, so a node without a mesh keeps a null mModel. SpawnModel refuses such
            // a part, which the "bare" node relies on.
            ModelHeirarchy::Node node = {};
            node.mNodeName = nodes[i].name;
            node.mChildIndex = nodes[i].firstChild;
            node.mNumChildren = nodes[i].numChildren;
            node.mModelHash = nodes[i].mesh;
            if (nodes[i].mesh != 0)
                node.mModel = RenderModel();
            // Node i starts at sizeof(header) + i * sizeof(node), matching the size reserved
            // above; node 0 follows the header directly.
            std::memcpy(bytes.data() + sizeof(header) + i * sizeof(node), &node, sizeof(node));
        }
    }
    // Points into the byte vector, so the result is good only while this object lives. Models
    // built from it must be destroyed first.
    const ModelHeirarchy *Get() const { return reinterpret_cast<const ModelHeirarchy *>(bytes.data()); }
    // Never read through: a node only needs to have one, in game memory.
    eModel *RenderModel() { return static_cast<eModel *>(mRenderModel.block); }

    // Owns 64 bytes from the game's fast memory. Free is given the same size and tag as Alloc, so
    // the three values must be changed together.
    struct LowBlock
    {
        void *block = gFastMem.Alloc(64, "test render model");
        ~LowBlock() { gFastMem.Free(block, 64, "test render model"); }
    } mRenderModel;
    std::vector<unsigned char> bytes;
};
} // namespace

TEST(SceneryParts, ChildrenOfTheNodeOnlyAndBitsBelow32)
{
    // Root 0 has children 1-3 (door, hood, boot); hood has child 4 (bolt); node 5 names 33..40
    // as children, beyond a 40-node hierarchy.
    std::vector<HeirarchyBytes::NodeDesc> nodes(40, {0, 0, 0});
    nodes[0] = {stringhash32("ROOT"), 1, 3};
    nodes[1] = {stringhash32("door"), 0, 0};
    nodes[2] = {stringhash32("hood"), 4, 1};
    nodes[3] = {stringhash32("boot"), 0, 0};
    nodes[4] = {stringhash32("bolt"), 0, 0};
    nodes[5] = {stringhash32("rack"), 33, 8};
    nodes[33] = {stringhash32("sign"), 0, 0};
    nodes[39] = {stringhash32("lamp"), 0, 0};
    HeirarchyBytes h(nodes);
    const ModelHeirarchy *m = h.Get();
    // The node to search under, the child's name, the index expected from FindChild (-1 for none)
    // and the visibility bit expected for that index.
    struct Case
    {
        unsigned int node;
        const char *name;
        int found;
        uint32_t bit;
    } cases[] = {
        {0, "door", 1, 1u << 1}, {0, "boot", 3, 1u << 3}, {0, "bolt", -1, 0}, // a grandchild is not a child
        {2, "bolt", 4, 1u << 4}, {0, "none", -1, 0},      {5, "sign", 33, 0}, // node 33 has no bit
        {5, "lamp", 39, 0},      {40, "door", -1, 0},                         // no node 40
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        int found = m->FindChild(c.node, stringhash32(c.name));
        EXPECT_EQ(found, c.found);
        // A part's bit is 1 << index, so node 4 gives 16. Indices 33 and 39 do not fit a 32-bit
        // mask and give 0, as does -1 for a part not found.
        EXPECT_EQ(ModelHeirarchy::PartBit(found), c.bit);
    }
    // Children listed past the end are not read.
    nodes.resize(36);
    // With 36 nodes the child range 33 to 40 is cut to 33 to 35. "sign" at 33 is still found,
    // while "lamp" at 39 is now outside the data.
    HeirarchyBytes cut(nodes);
    EXPECT_EQ(cut.Get()->FindChild(5, stringhash32("lamp")), -1);
    EXPECT_EQ(cut.Get()->FindChild(5, stringhash32("sign")), 33);
}

namespace
{
constexpr const char *kSequencer = "PropTestSeq";

// The props' "smackable" collections: the settings the models read.
void AddProps(testsupport::VaultSchema &schema, testsupport::VaultDesc &db)
{
    // The helper returns a function that is called on the same schema and database, so the rigid
    // body classes are in place beside the smackable ones.
    rbtest::RigidBodyAttributes({rbtest::Specs("default").Gravity(-9.81f)}, {})(schema, db);
    schema.Class("smackable")
        .Field("MASS", "float")
        .Field("AI_AVOIDABLE", "bool")
        .Field("CAMERA_AVOIDABLE", "bool")
        .Field("KILL_OFF_SCREEN", "float")
        .Field("no_trigger", "bool")
        .Field("start_sequencer", "bool")
        .Field("EventSequencer", "Attrib::StringKey");
    const testsupport::AttribValue sequencer = testsupport::AttribValue::Key(kSequencer);
    db.ExportClass("smackable");
    // Each collection sets the few fields its tests are about. "plain" is the baseline: no
    // avoidance, no sequencer, and a kill time of 0 that turns the off-screen release off.
    db.Collection("smackable", "plain").Set("KILL_OFF_SCREEN", 0.0f);
    db.Collection("smackable", "avoid").Set("AI_AVOIDABLE", 1).Set("CAMERA_AVOIDABLE", 1);
    db.Collection("smackable", "offscreen").Set("KILL_OFF_SCREEN", 2.0f);
    // Names a sequencer without setting start_sequencer, as "drawnseq" does too. The tests compare
    // the two to see what no_trigger changes.
    db.Collection("smackable", "notrigger").Set("no_trigger", 1).Set("EventSequencer", sequencer);
    db.Collection("smackable", "sequenced").Set("start_sequencer", 1).Set("EventSequencer", sequencer);
    db.Collection("smackable", "drawnseq").Set("EventSequencer", sequencer);
    // The one collection with a MASS. The tests that need a real smackable to take the prop over
    // use it.
    db.Collection("smackable", "heavy").Set("MASS", 5.0f);
}

const Attrib::Collection *Props(const char *name)
{
    return Attrib::FindCollection(Attrib::StringToKey("smackable"), Attrib::StringToKey(name));
}

// Sets up what a scenery model needs before it can be built. Models held in a test's local
// variables are destroyed before TearDown runs, so the bounds and the sequence they use are still
// loaded at that point.
class SceneryModels : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The attributes from AddProps must have loaded before the simulation is started on them;
        // otherwise SetUp stops here and the test body is not run.
        ASSERT_TRUE(sim.IsLoaded());
        sim.Init();
        testsupport::BoundsWriter bounds;
        // Half-sizes in metres. With the pivot at y 0.5, equal to the half-height, a prop spawned
        // at y 0 has its matrix at y 0.5 and its box standing on the ground.
        testsupport::BoundsNode root = testsupport::BoundsBox("ROOT", {0.3f, 0.5f, 0.4f}, {0, 0, 0}, 0);
        root.pivot = {0.0f, 0.5f, 0.0f};
        // A child box, so that a part can be spawned with collision of its own; "LID" is looked up
        // by name in SpawnModel.
        root.children.push_back(testsupport::BoundsBox("LID", {0.2f, 0.1f, 0.2f}, {0, 0.4f, 0}, 0));
        bounds.Add({"cone", {root}, {}});
        // The loader works on this block and TearDown hands the same chunk to the unloader, so the
        // block is kept in the fixture and not in a local.
        mBounds = std::make_unique<testsupport::UBlock>(bounds.Chunk());
        ASSERT_EQ(LoaderBounds(Chunk()), 1);
        // Can only be looked up once LoaderBounds has run. The fixture does not own the pointer,
        // and it is not to be used after the bounds are unloaded.
        mRoot = CollisionGeometry::Lookup(UCrc32("cone"))->GetRoot();
        EventManager::Init();
        testsupport::ChunkWriter c;
        // Written under the same name as the EventSequencer key in AddProps, so the props that
        // name a sequencer find it.
        testsupport::WriteSequenceChunk(c, testsupport::EventSequenceBlock(kSequencer, 0x5EC0u));
        mSequence = std::make_unique<testsupport::UBlock>(c.Bytes());
        // Goes through the registered chunk loader instead of calling a function directly. The
        // loader is kept because TearDown needs its unloader for the same chunk.
        mSequenceLoader = bChunkLoader::FindLoader(0x3B811);
        ASSERT_NE(mSequenceLoader, nullptr);
        ASSERT_EQ(mSequenceLoader->GetLoaderFunction()(SequenceChunk()), 1);
        mSpawner.mCollisionName = UCrc32("cone");
        mSpawner.mOrientation = {0, 0.7071068f, 0, 0.7071068f}; // a quarter turn about y
        mSpawner.mPosition = {10, 0, 20, 1};
        mSpawner.mUniqueID = 42;
        mSpawner.mSceneryOverrideInfoNumber = 0xFFFFFFFFu;
    }
    void TearDown() override
    {
        // Some tests end with an event still queued, as the one for "notrigger" does. Such events
        // run here while the bounds and the sequence are loaded, then the queue is reset and the
        // data unloaded.
        EventManager::RunEvents();
        EventManager::Reset();
        // Still null if SetUp stopped before the look-up, because TearDown runs after a failed
        // SetUp as well.
        if (mSequenceLoader != nullptr)
            mSequenceLoader->GetUnloaderFunction()(SequenceChunk());
        UnloaderBounds(Chunk());
    }
    bChunk *Chunk() { return reinterpret_cast<bChunk *>(mBounds->Data()); }
    bChunk *SequenceChunk() { return reinterpret_cast<bChunk *>(mSequence->Data()); }
    // The caller owns the model. The result is null when Construct refuses, so tests check it
    // before use.
    std::unique_ptr<SceneryModel> Make(const char *props, bool hidden = false)
    {
        return std::unique_ptr<SceneryModel>(SceneryModel::Construct(&mSpawner, Props(props), hidden));
    }
    // Opens the model's render service as drawing starts.
    static void Draw(HeirarchyModel &model)
    {
        // The packet describes the model by its own mesh, world id and bounds, with no hierarchy
        // and node 0. It lives on the stack for the length of the BeginDraw call.
        RenderConn::Pkt_Smackable_Open open(model.GetRenderMesh(), model.GetWorldID(), model.GetCollisionGeometry(),
                                            nullptr, 0);
        model.BeginDraw(UCrc32(RenderConn::kRenderServer), &open);
    }
    // The draw connection placed the model by the bounds' pivot (millimetres, simulation axes).
    static void ExpectOffsetFrom(const SmackableRenderConn &conn, const CollisionGeometry::Bounds &bounds)
    {
        // The render axes are (-z, x, -y) of the simulation axes, and the factor turns millimetres
        // into metres. A pivot stored as (0, 500, 0) gives an offset of (0, 0, -0.5).
        EXPECT_FLOAT_EQ(conn.GetModelOffset().x, -bounds.fPivot.z * 0.001f);
        EXPECT_FLOAT_EQ(conn.GetModelOffset().y, bounds.fPivot.x * 0.001f);
        EXPECT_FLOAT_EQ(conn.GetModelOffset().z, -bounds.fPivot.y * 0.001f);
    }
    // Looks the connection up by world id. Null means that the model is not being drawn on its
    // own, and the tests use it as that sign.
    static SmackableRenderConn *Conn(const HeirarchyModel &model)
    {
        return SmackableRenderConn::Find(model.GetWorldID());
    }
    // One frame of the renderer's exchange with the model.
    static bool Frame(const HeirarchyModel &model, bool visible, float distance = 0.0f)
    {
        // The visibility and distance given here reach the model through Service and decide
        // whether the off-screen timer restarts or runs down. False comes back when the model has
        // no connection.
        RenderConn::Pkt_Smackable_Service packet(visible, distance);
        return Conn(model) != nullptr && Conn(model)->Service(&packet);
    }

    // Declared first, so it is destroyed last, after the blocks below.
    testsupport::SimHarness sim{testsupport::SimTaskOrder(), testsupport::SimSubSystemNames(), &AddProps};
    std::unique_ptr<testsupport::UBlock> mBounds;
    std::unique_ptr<testsupport::UBlock> mSequence;
    bChunkLoader *mSequenceLoader = nullptr;
    const CollisionGeometry::Bounds *mRoot = nullptr;
    // Construct takes this by pointer. Tests that need another place or other bounds change it or
    // a copy of it before building the model.
    SmokeableSpawner mSpawner = {};
};
} // namespace

TEST_F(SceneryModels, RestingPropArmsAVirginTriggerAtItsPlace)
{
    std::unique_ptr<SceneryModel> model = Make("plain");
    ASSERT_NE(model, nullptr);
    const SmackableTrigger *trigger = model->GetTrigger();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->IsEnabled());
    EXPECT_EQ(DataOf(*trigger).fVirginSpawn, 1u);
    // The event carries the instance handle as 32 bits, so the handle is cut to the same width
    // before comparing.
    EXPECT_EQ(DataOf(*trigger).fScenery,
              static_cast<uint32_t>(reinterpret_cast<uintptr_t>(model->GetInstanceHandle())));
    EXPECT_EQ(IModel::FindInstance(model->GetInstanceHandle()), static_cast<IModel *>(model.get()));
    // The half-sizes are in the prop's own axes: the spawner's quarter turn does not swap x and z
    // here.
    UMath::Vector3 half = trigger->GetTrigger()->HalfDims();
    EXPECT_NEAR(half.x, 0.3f, 1e-3f);
    EXPECT_NEAR(half.y, 0.5f, 1e-3f);
    EXPECT_NEAR(half.z, 0.4f, 1e-3f);
    UMath::Matrix4 scenery, object, shown;
    ASSERT_TRUE(model->GetSceneryTransform(scenery));
    trigger->GetObjectMatrix(object);
    ExpectMatrixNear(object, scenery);
    EXPECT_NEAR(object.v3.y, 0.5f, 1e-3f); // the pivot lifts it
    model->GetTransform(shown);
    ExpectMatrixNear(shown, scenery);
    EXPECT_FALSE(model->IsHidden()); // the static instance shows it

    // Released where it lies, it keeps its trigger disabled until the scene is restored.
    model->ReleaseModel();
    EXPECT_FALSE(model->GetTrigger()->IsEnabled());
    model->RestoreScene();
    // The same trigger object is armed again and not replaced, so the pointer taken at the start
    // stays good across release and restore.
    EXPECT_EQ(model->GetTrigger(), trigger);
    EXPECT_TRUE(trigger->IsEnabled());
}

TEST_F(SceneryModels, WakeUpFiresTheSpawnOnceAndOnlyAtRest)
{
    std::unique_ptr<SceneryModel> model = Make("plain");
    ASSERT_NE(model, nullptr);
    model->WakeUp();
    ASSERT_TRUE(EventManager::EventsQueued());
    const auto *event = reinterpret_cast<const ESpawnSmackable *>(EventManager::gDeletionPoint);
    EXPECT_STREQ(event->GetEventName(), "ESpawnSmackable");
    EXPECT_EQ(event->fVirginSpawn, 1u);
    EXPECT_FALSE(model->GetTrigger()->IsEnabled());
    // Empties the queue, so that the check after the second WakeUp can only see an event from that
    // call.
    EventManager::RunEvents();

    // Drawn on its own (a smackable has it), waking does nothing.
    model->RestoreScene();
    Draw(*model);
    ASSERT_NE(Conn(*model), nullptr);
    EXPECT_FALSE(model->IsInstanceVisible()); // drawing hides the static instance
    model->WakeUp();
    EXPECT_FALSE(EventManager::EventsQueued());
    // Drawing by itself leaves the trigger armed, and a WakeUp that does nothing must not disable
    // it either.
    EXPECT_TRUE(model->GetTrigger()->IsEnabled());
}

TEST_F(SceneryModels, NoTriggerPropRestsDisabledAndStillWakes)
{
    std::unique_ptr<SceneryModel> model = Make("notrigger");
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->GetTrigger(), nullptr);
    EXPECT_FALSE(model->GetTrigger()->IsEnabled());
    // This collection does not set start_sequencer, yet its sequencer runs at rest. "drawnseq",
    // which differs by lacking no_trigger, has none until it is drawn.
    EXPECT_NE(model->GetEventSequencer(), nullptr);
    UMath::Vector3 at{};
    float radius = 0.0f;
    EXPECT_FALSE(model->OnUpdateAvoidable(at, radius)); // a disabled trigger is no obstacle
    model->WakeUp();
    // WakeUp queues the spawn although the trigger is disabled: the enabled state does not hold
    // back a direct wake.
    EXPECT_TRUE(EventManager::EventsQueued());
}

TEST_F(SceneryModels, SequencerRunsAtRestOnlyWhenAsked)
{
    std::unique_ptr<SceneryModel> sequenced = Make("sequenced");
    std::unique_ptr<SceneryModel> drawn = Make("drawnseq");
    std::unique_ptr<SceneryModel> none = Make("plain");
    ASSERT_TRUE(sequenced && drawn && none);
    EXPECT_NE(sequenced->GetEventSequencer(), nullptr);
    EXPECT_TRUE(sequenced->GetTrigger()->IsEnabled());
    EXPECT_EQ(drawn->GetEventSequencer(), nullptr);
    // Drawing on its own starts it; the resting scene releases it again.
    Draw(*drawn);
    EXPECT_NE(drawn->GetEventSequencer(), nullptr);
    // Ends the drawing as well as the sequencer. "sequenced" has its sequencer from the start,
    // because start_sequencer asks for it at rest.
    drawn->RestoreScene();
    EXPECT_EQ(drawn->GetEventSequencer(), nullptr);
    Draw(*none);
    EXPECT_EQ(none->GetEventSequencer(), nullptr); // no sequencer named
}

TEST_F(SceneryModels, HiddenStartHasNoTriggerAndNoPartsWithoutAHeirarchy)
{
    std::unique_ptr<SceneryModel> model = Make("plain", true);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetTrigger(), nullptr);
    model->WakeUp();
    EXPECT_FALSE(EventManager::EventsQueued());
    model->HidePart(UCrc32("door"));
    // Without a hierarchy HidePart finds no node and so clears no bit: the mask stays full.
    // IsPartVisible still answers false, as the part does not exist.
    EXPECT_EQ(model->GetChildVisibility(), 0xFFFFFFFFu);
    EXPECT_FALSE(model->IsPartVisible(UCrc32("door")));
    EXPECT_EQ(model->FindHeirarchyChild(UCrc32("door")), -1);
    EXPECT_EQ(model->SpawnModel(UCrc32("door"), UCrc32("LID"), UCrc32("plain")), nullptr);
    EXPECT_EQ(model->GetSpawnerID(), 42);
    EXPECT_TRUE(model->IsHidden()); // neither the instance nor a model of its own is drawn
    // With neither a trigger nor a simable to take a place from, the transform is the identity and
    // not the spawner's position.
    UMath::Matrix4 at;
    model->GetTransform(at);
    ExpectMatrixNear(at, UMath::Matrix4::kIdentity);
}

TEST_F(SceneryModels, RefusedWithoutAttributesRootOrSize)
{
    EXPECT_EQ(Make("no such props"), nullptr);
    SmokeableSpawner unknown = mSpawner;
    unknown.mCollisionName = UCrc32("no such bounds");
    EXPECT_EQ(SceneryModel::Construct(&unknown, Props("plain"), false), nullptr);
    // Both refusals above must leave the count untouched. The count then follows the model's life:
    // 1 once built, 0 as soon as it is destroyed.
    EXPECT_EQ(SceneryModel::GetSceneryCount(), 0);
    std::unique_ptr<SceneryModel> model = Make("plain");
    EXPECT_EQ(SceneryModel::GetSceneryCount(), 1);
    model.reset();
    EXPECT_EQ(SceneryModel::GetSceneryCount(), 0);
}

TEST_F(SceneryModels, AvoidablesForCarsAndCameras)
{
    std::unique_ptr<SceneryModel> plain = Make("plain");
    EXPECT_EQ(plain->GetAvoidable(), nullptr);
    EXPECT_FALSE(CameraAI::IsAvoidable(plain.get()));

    std::unique_ptr<SceneryModel> model = Make("avoid");
    ASSERT_NE(model, nullptr);
    // GetAvoidable hands out a const pointer, and the cast is there so that OnUpdateAvoidable can
    // be called on it as the avoidance code would.
    SmackableAvoidable *avoidable = const_cast<SmackableAvoidable *>(model->GetAvoidable());
    ASSERT_NE(avoidable, nullptr);
    EXPECT_TRUE(model->IsCameraAvoidable());
    EXPECT_TRUE(CameraAI::IsAvoidable(model.get()));
    UMath::Vector3 at{};
    float radius = 0.0f;
    // The radius is taken across the ground only: sqrt(0.4 * 0.4 + 0.3 * 0.3) = 0.5. Counting the
    // height as well would give about 0.71.
    ASSERT_TRUE(avoidable->OnUpdateAvoidable(at, radius));
    // Half-dimensions (0.3, 0.5, 0.4) turned a quarter about y: (0.4, 0.5, -0.3) -> 0.5 across.
    EXPECT_NEAR(radius, 0.5f, 1e-4f);
    EXPECT_NEAR(at.x, 10.0f, 1e-4f);
    EXPECT_NEAR(at.z, 20.0f, 1e-4f);
    model->ReleaseModel();
    EXPECT_FALSE(avoidable->OnUpdateAvoidable(at, radius)); // no trigger armed, no body

    // Drawing ends the camera avoidance; the resting scene takes it up again.
    model->RestoreScene();
    Draw(*model);
    // Ending the drawing does not bring the camera avoidance back by itself; it takes the
    // RestoreScene that follows.
    model->EndDraw();
    EXPECT_FALSE(CameraAI::IsAvoidable(model.get()));
    model->RestoreScene();
    EXPECT_TRUE(CameraAI::IsAvoidable(model.get()));
    // Keeps the address past the model's end, to check that the destructor took it off the
    // camera's list.
    IBody *body = model.get();
    model.reset();
    EXPECT_FALSE(CameraAI::IsAvoidable(body));
}

TEST_F(SceneryModels, ZeroRadiusTriggerIsNoObstacle)
{
    // A pole: no extent across the ground.
    testsupport::BoundsWriter bounds;
    // Half-sizes (0, 2, 0) give sqrt(0 + 0) = 0 across the ground, so the model reports no
    // obstacle even though its trigger is enabled.
    bounds.Add({"pole", {testsupport::BoundsBox("ROOT", {0, 2, 0}, {0, 0, 0}, 0)}, {}});
    testsupport::UBlock block(bounds.Chunk());
    bChunk *chunk = reinterpret_cast<bChunk *>(block.Data());
    ASSERT_EQ(LoaderBounds(chunk), 1);
    SmokeableSpawner spawner = mSpawner;
    spawner.mCollisionName = UCrc32("pole");
    {
        // The inner scope destroys the model before its bounds are unloaded below.
        std::unique_ptr<SceneryModel> model(SceneryModel::Construct(&spawner, Props("plain"), false));
        ASSERT_NE(model, nullptr);
        ASSERT_NE(model->GetTrigger(), nullptr);
        EXPECT_TRUE(model->GetTrigger()->IsEnabled());
        UMath::Vector3 at{};
        float radius = -1.0f;
        EXPECT_FALSE(model->OnUpdateAvoidable(at, radius));
    }
    UnloaderBounds(chunk);
}

TEST_F(SceneryModels, DrawPacketsCarryTheModelAndItsParts)
{
    std::vector<HeirarchyBytes::NodeDesc> nodes = {
        {stringhash32("ROOT"), 1, 2}, {stringhash32("door"), 0, 0}, {stringhash32("hood"), 0, 0}};
    HeirarchyBytes h(nodes);
    // The last argument starts the drawing in the constructor, so the connection exists without a
    // call to Draw. The hierarchy bytes are declared earlier and therefore outlive the model.
    HeirarchyModel model(0xABCD, mRoot, UCrc32("ROOT"), nullptr, Props("plain"), h.Get(), 0, true);
    SmackableRenderConn *conn = Conn(model);
    ASSERT_NE(conn, nullptr);
    EXPECT_EQ(conn->GetModelHash(), 0xABCDu);
    ExpectOffsetFrom(*conn, *mRoot);
    EXPECT_EQ(conn->GetHeirarchy(), h.Get());
    EXPECT_EQ(conn->GetRenderNode(), 0u);

    model.HidePart(UCrc32("hood"));
    EXPECT_FALSE(model.IsPartVisible(UCrc32("hood")));
    EXPECT_TRUE(model.IsPartVisible(UCrc32("door")));
    // The packet works both ways: visibility and distance go in to the model, and the mask of
    // visible parts comes back in mChildVisibility.
    RenderConn::Pkt_Smackable_Service packet(true, 12.5f);
    ASSERT_TRUE(conn->Service(&packet));
    // "hood" is node 2, so bit 2 is cleared and the mask is 0xFFFFFFFB. ShowPart sets the bit
    // again.
    EXPECT_EQ(packet.mChildVisibility, ~(1u << 2));
    EXPECT_TRUE(model.InView());
    EXPECT_EQ(model.DistanceToView(), 12.5f);
    model.ShowPart(UCrc32("hood"));
    RenderConn::Pkt_Smackable_Service again(false, 0.0f);
    ASSERT_TRUE(conn->Service(&again));
    EXPECT_EQ(again.mChildVisibility, 0xFFFFFFFFu);
    EXPECT_FALSE(model.InView());

    // Another packet class is not answered.
    RenderConn::Pkt_Smackable_Open wrong(0u, 0u, nullptr, nullptr, 0u);
    EXPECT_FALSE(conn->Service(&wrong));

    UMath::Vector3 size;
    model.GetDimension(size);
    EXPECT_NEAR(size.x, 0.3f, 1e-3f);
    EXPECT_NEAR(size.y, 0.5f, 1e-3f);
    model.EndDraw();
    EXPECT_EQ(Conn(model), nullptr);
}

TEST_F(SceneryModels, UnseenDrawnPropIsReleasedAfterKillOffScreen)
{
    std::unique_ptr<SceneryModel> model = Make("offscreen");
    ASSERT_NE(model, nullptr);
    model->OnProcessFrame(10.0f); // not drawn: no timer
    EXPECT_EQ(Conn(*model), nullptr);
    EXPECT_TRUE(model->GetTrigger()->IsEnabled());

    Draw(*model);
    // Drawing loads the timer with KILL_OFF_SCREEN. No frame has been serviced yet, so the model
    // counts as unseen and 2.0 - 1.5 leaves 0.5.
    EXPECT_EQ(model->GetOffScreenTimer(), 2.0f);
    model->OnProcessFrame(1.5f);
    EXPECT_NEAR(model->GetOffScreenTimer(), 0.5f, 1e-6f);
    ASSERT_TRUE(Frame(*model, true));
    model->OnProcessFrame(1.5f); // in view: the timer starts again
    EXPECT_EQ(model->GetOffScreenTimer(), 2.0f);
    ASSERT_TRUE(Frame(*model, false));
    // Unseen again: 2.0 - 1.9 leaves 0.1 and the model is still drawn. The next 0.2 takes the
    // timer past zero and releases it.
    model->OnProcessFrame(1.9f);
    EXPECT_NE(Conn(*model), nullptr);
    model->OnProcessFrame(0.2f);
    EXPECT_EQ(Conn(*model), nullptr); // released: drawing ended
    EXPECT_EQ(model->GetOffScreenTimer(), 0.0f);
    EXPECT_FALSE(model->GetTrigger()->IsEnabled());
    EXPECT_FALSE(model->IsInstanceVisible()); // hidden until the scene is restored

    // KILL_OFF_SCREEN 0 never releases.
    std::unique_ptr<SceneryModel> kept = Make("plain");
    Draw(*kept);
    kept->OnProcessFrame(1000.0f);
    EXPECT_NE(Conn(*kept), nullptr);
}

TEST_F(SceneryModels, SpawnedPartsNeedEveryPieceAndRespectTheModelLimit)
{
    // "lid" has a mesh and so gets a render model; "bare" is a child of the root without one,
    // which makes it the second refused case.
    std::vector<HeirarchyBytes::NodeDesc> nodes = {
        {stringhash32("ROOT"), 1, 2}, {stringhash32("lid"), 0, 0, 0x1111}, {stringhash32("bare"), 0, 0}};
    HeirarchyBytes h(nodes);
    auto root =
        std::make_unique<HeirarchyModel>(0xABCD, mRoot, UCrc32("ROOT"), nullptr, Props("plain"), h.Get(), 0, false);
    // Each row spoils one of the things SpawnModel needs and keeps the others good, so a refusal
    // can be put down to that one.
    struct Case
    {
        const char *part, *collision, *props;
    } refused[] = {
        {"none", "LID", "plain"},   // not a child
        {"bare", "LID", "plain"},   // no render model
        {"lid", "BOX", "plain"},    // no such collision child
        {"lid", "LID", "no props"}, // no attributes
    };
    for (const Case &c : refused)
    {
        SCOPED_TRACE(c.part);
        EXPECT_EQ(root->SpawnModel(UCrc32(c.part), UCrc32(c.collision), UCrc32(Attrib::StringToKey(c.props))), nullptr);
    }
    // Taken with the root already alive, so it counts the root and no parts. Later checks are
    // relative to it.
    const unsigned int before = IModel::InstanceCount();
    IModel *lid = root->SpawnModel(UCrc32("lid"), UCrc32("LID"), UCrc32(Attrib::StringToKey("plain")));
    ASSERT_NE(lid, nullptr);
    EXPECT_EQ(IModel::InstanceCount(), before + 1);
    EXPECT_EQ(lid->GetParentModel(), static_cast<IModel *>(root.get()));
    EXPECT_EQ(root->GetChildModel(UCrc32("lid")), lid);
    SmackableRenderConn *conn = SmackableRenderConn::Find(lid->GetWorldID());
    ASSERT_NE(conn, nullptr); // drawn at once
    EXPECT_EQ(conn->GetModelHash(), 0x1111u);
    // The part is drawn as node 1 of the root's hierarchy, the index of "lid" there, with that
    // node's mesh hash.
    EXPECT_EQ(conn->GetRenderNode(), 1u);
    ExpectOffsetFrom(*conn, *lid->GetCollisionGeometry());
    EXPECT_EQ(lid->GetCollisionGeometry()->fNameHash, UCrc32("LID"));

    // At 434 models no part is spawned.
    std::vector<std::unique_ptr<HeirarchyModel>> filler;
    // Fills up to the limit itself, so it works whatever the count was before. The spawn fails at
    // the limit, and removing a single filler makes room for exactly one part.
    while (IModel::InstanceCount() < UTL::Limits::kModels)
        filler.push_back(std::make_unique<HeirarchyModel>(0, mRoot, UCrc32(), nullptr, nullptr, nullptr, 0, false));
    EXPECT_EQ(root->SpawnModel(UCrc32("lid"), UCrc32("LID"), UCrc32(Attrib::StringToKey("plain"))), nullptr);
    filler.pop_back();
    IModel *again = root->SpawnModel(UCrc32("lid"), UCrc32("LID"), UCrc32(Attrib::StringToKey("plain")));
    EXPECT_NE(again, nullptr);
    filler.clear();

    // Released parts go to the collector; a released model spawns nothing.
    root->ReleaseChildModels();
    // The part can no longer be found as soon as it is released, but it is counted until Collect
    // destroys it.
    EXPECT_EQ(root->GetChildModel(UCrc32("lid")), nullptr);
    Sim::Model::GetGC().Collect();
    EXPECT_EQ(IModel::InstanceCount(), before);
    // From here the collector destroys the model, so the unique_ptr has to give it up or it would
    // be deleted twice. The pointer stays usable until the Collect below.
    HeirarchyModel *released = root.release();
    // The qualified name calls the base version directly and skips any override in HeirarchyModel.
    released->Sim::Model::ReleaseModel();
    EXPECT_EQ(released->SpawnModel(UCrc32("lid"), UCrc32("LID"), UCrc32(Attrib::StringToKey("plain"))), nullptr);
    Sim::Model::GetGC().Collect();
    // One less than at the start of the count, because the root itself is gone now too.
    EXPECT_EQ(IModel::InstanceCount(), before - 1);
}

TEST_F(SceneryModels, ASmackableTakesTheModelOverAndGivesItBack)
{
    std::unique_ptr<SceneryModel> model = Make("avoid");
    ASSERT_NE(model, nullptr);
    // Held by a bare pointer because the physics collector destroys it: Kill marks it at the end
    // of the test and Collect removes it.
    auto *prop = new testsupport::TestPhysicsObject(0);
    // Attaching is enough for the takeover: the trigger goes off, the static instance is hidden
    // and the model's own drawing starts, with no event run.
    ASSERT_TRUE(prop->Attach(static_cast<IModel *>(model.get())));
    EXPECT_EQ(model->GetSimable(), static_cast<ISimable *>(prop));
    EXPECT_FALSE(model->GetTrigger()->IsEnabled());
    EXPECT_NE(Conn(*model), nullptr);         // drawn at the prop's place
    EXPECT_FALSE(model->IsInstanceVisible()); // in place of the static instance
    ISimable *tracked = nullptr;
    // The avoidable answers for whatever it is following. While the prop is attached that is a
    // simable; after the handover it is the model, which offers IBody but no ISimable.
    EXPECT_TRUE(model->GetAvoidable()->QueryInterface(&tracked));
    EXPECT_EQ(tracked, static_cast<ISimable *>(prop));

    // Handed back: the avoidance follows the model again, and the rested scene is re-armed.
    model->RestoreScene();
    EXPECT_EQ(model->GetSimable(), nullptr);
    IBody *body = nullptr;
    EXPECT_TRUE(model->GetAvoidable()->QueryInterface(&body));
    EXPECT_EQ(body, static_cast<IBody *>(model.get()));
    EXPECT_FALSE(model->GetAvoidable()->QueryInterface(&tracked));
    EXPECT_TRUE(model->GetTrigger()->IsEnabled());
    EXPECT_TRUE(model->IsInstanceVisible());
    EXPECT_EQ(Conn(*model), nullptr);
    prop->Kill();
    PhysicsObject::GetGC().Collect();
}

TEST_F(SceneryModels, PlaceableRefusedPastTwelveAndUnknownNames)
{
    EXPECT_EQ(PlaceableScenery::Construct("no such prop", 0), nullptr);
    std::vector<std::unique_ptr<PlaceableScenery>> props;
    // Thirteen props, numbers 0 to 12, are accepted. The one after them is refused, until pop_back
    // frees a place.
    for (int i = 0; i < 13; ++i)
    {
        props.emplace_back(PlaceableScenery::Construct("cone", 0));
        ASSERT_NE(props.back(), nullptr) << i;
    }
    EXPECT_EQ(PlaceableScenery::GetCount(), 13u);
    EXPECT_EQ(IPlaceableScenery::CreateInstance("cone", 0), nullptr);
    props.pop_back();
    IPlaceableScenery *again = IPlaceableScenery::CreateInstance("cone", Attrib::StringToKey("avoid"));
    ASSERT_NE(again, nullptr);
    // This prop has no unique_ptr; Destroy further down passes it to the collector instead.
    PlaceableScenery *prop = static_cast<PlaceableScenery *>(again);
    EXPECT_EQ(prop->GetRenderMesh(), PlaceableScenery::kFallbackRenderMesh); // the renderer has no "CONE"
    EXPECT_NE(prop->GetAvoidable(), nullptr); // its attributes are the collection asked for

    // Destroying releases it to the model collector; placed props never leave off screen.
    Draw(*prop);
    EXPECT_FALSE(prop->OnRemoveOffScreen(100.0f));
    again->Destroy();
    EXPECT_TRUE(prop->IsDirty());
    // Destroy only marks the prop, so it still takes up one of the thirteen places until Collect
    // runs and the count drops to 12.
    EXPECT_EQ(PlaceableScenery::GetCount(), 13u);
    Sim::Model::GetGC().Collect();
    EXPECT_EQ(PlaceableScenery::GetCount(), 12u);
}

TEST_F(SceneryModels, PlaceableDrawsItsOwnMeshWhenTheRendererHasIt)
{
    eInitTextures();
    eInitModels();
    testsupport::SharedStringPoolHold strings;
    strings.Open();
    {
        // The inner scope ends the prop and the loaded solids before the string pool is closed.
        testsupport::SolidDesc solid;
        solid.name = "CONE";
        solid.textures = {"ROAD"};
        testsupport::SolidListDesc list;
        list.solids = {solid};
        testsupport::LoadedChunks solids(testsupport::SolidListChunk(list));
        // The solid is stored under its upper-case name. The prop hashes "cone" with
        // bStringHashUpper, which gives the same value as "CONE" here.
        ASSERT_NE(eFindSolid(bStringHash("CONE")), nullptr);
        // Models of other cases may wait on the list: the look-up adds none to them.
        auto waiting = []
        {
            int n = 0;
            // Stops at a null head or at the list's end mark, so it also works when the list is
            // empty.
            for (eNode32 *node = UnattachedModelList.GetHead(); node && !UnattachedModelList.EndOfList(node);
                 node = node->Next)
                ++n;
            return n;
        };
        const int before = waiting();
        std::unique_ptr<PlaceableScenery> prop(PlaceableScenery::Construct("cone", 0));
        ASSERT_NE(prop, nullptr);
        EXPECT_EQ(prop->GetRenderMesh(), bStringHashUpper("cone"));
        EXPECT_EQ(waiting(), before); // the look-up leaves no model behind
    }
    strings.Close();
}

// The disc's road-block props: each placed prop finds its own model (not the fallback), the model
// fills the prop's collision box and its textures are its own, so what a car meets is what is seen.
TEST_F(SceneryModels, RoadBlockPropsDrawTheirOwnTexturedModelsFillingTheirBounds)
{
    eInitTextures();
    eInitModels();
    testsupport::SharedStringPoolHold strings;
    strings.Open();
    {
        // Bounds, textures, solids and props all live in this scope and are gone before the string
        // pool is closed.
        testsupport::RoadBlockPropBounds bounds;
        ASSERT_TRUE(bounds.IsLoaded());
        testsupport::TexturePackDesc pack;
        pack.textures = testsupport::RoadBlockPropTextures();
        testsupport::LoadedChunks textures(testsupport::TexturePackChunk(pack));
        testsupport::SolidListDesc list;
        list.solids = testsupport::RoadBlockPropSolids();
        testsupport::LoadedChunks solids(testsupport::SolidListChunk(list));
        const struct
        {
            const char *model;
            UMath::Vector3 half; // simulation axes
        } props[] = {{testsupport::kSawhorseModel, testsupport::kSawhorseHalf},
                     {testsupport::kSpikeBeltModel, testsupport::kSpikeBeltHalf}};
        for (const auto &p : props)
        {
            SCOPED_TRACE(p.model);
            std::unique_ptr<PlaceableScenery> prop(PlaceableScenery::Construct(p.model, 0));
            ASSERT_NE(prop, nullptr);
            // Shows that the prop found its own model, since the fallback mesh would give another
            // hash. The solid looked up next is then the one that is drawn.
            EXPECT_EQ(prop->GetRenderMesh(), bStringHashUpper(p.model));
            const eSolid *solid = eFindSolid(prop->GetRenderMesh());
            ASSERT_NE(solid, nullptr);
            // The model's axes: x along the prop's facing (simulation z), y across (x), z up (y).
            EXPECT_NEAR(solid->AABBMinX, -p.half.z, 1e-4f);
            EXPECT_NEAR(solid->AABBMaxX, p.half.z, 1e-4f);
            EXPECT_NEAR(solid->AABBMinY, -p.half.x, 1e-4f);
            EXPECT_NEAR(solid->AABBMaxY, p.half.x, 1e-4f);
            EXPECT_NEAR(solid->AABBMinZ, -p.half.y, 1e-4f);
            EXPECT_NEAR(solid->AABBMaxZ, p.half.y, 1e-4f);
            // Without this check, a model with no textures would pass the loop below without a
            // single comparison.
            ASSERT_GT(solid->NumTextureTableEntries, 0);
            for (int i = 0; i < solid->NumTextureTableEntries; ++i)
            {
                const TextureInfo *texture = solid->pTextureTable[i].pTextureInfo.Get();
                EXPECT_NE(texture, nullptr);
                // A texture that was not found can show up as the shared default instead of null,
                // so both are ruled out.
                EXPECT_NE(texture, DefaultTextureInfo) << "texture " << i;
            }
        }
    }
    strings.Close();
}

TEST_F(SceneryModels, PlacingWithSnapWithoutGroundFailsAndStaysPickedUp)
{
    std::unique_ptr<PlaceableScenery> prop(PlaceableScenery::Construct("cone", 0));
    ASSERT_NE(prop, nullptr);
    // No world is loaded in this test, so the snap finds no ground. Place gives up before it makes
    // a trigger.
    EXPECT_FALSE(prop->Place(Turned(), true));
    EXPECT_EQ(prop->GetTrigger(), nullptr); // never placed

    // Without snap the trigger is placed where asked, tilted as the prop, and left disabled.
    EXPECT_FALSE(prop->Place(Tilted(), false));
    // Place returned false here because no smackable took the prop, and yet the trigger was made.
    // The return value tells about the smackable and not about the trigger.
    ASSERT_NE(prop->GetTrigger(), nullptr);
    EXPECT_FALSE(prop->GetTrigger()->IsEnabled());
    EXPECT_NE(prop->GetTrigger()->GetTrigger()->Flags() & kTriggerFlag_NonUpYVec, 0u);
    UMath::Matrix4 at;
    prop->GetTrigger()->GetObjectMatrix(at);
    ExpectMatrixNear(at, Tilted());
    prop->GetTransform(at); // no simable: the trigger's matrix
    ExpectMatrixNear(at, Tilted());
}

TEST_F(SceneryModels, SnappedPropStandsOnTheGround)
{
    rbtest::Scenery patch = rbtest::GroundPatch();
    rbtest::LoadedWorld scenery(patch.world, patch.pack);
    ASSERT_TRUE(scenery.IsLoaded());
    std::unique_ptr<PlaceableScenery> prop(PlaceableScenery::Construct("cone", 0));
    ASSERT_NE(prop, nullptr);
    UMath::Matrix4 at = UMath::Matrix4::kIdentity;
    // Asked for at height 5, well above the ground. The snap replaces only the height: 5 becomes 0
    // + 0.5, while x stays 2.
    at.v3 = {2, 5, 3, 1};
    EXPECT_FALSE(prop->Place(at, true)); // without attributes no smackable takes it
    ASSERT_NE(prop->GetTrigger(), nullptr);
    EXPECT_FALSE(prop->GetTrigger()->IsEnabled());
    UMath::Matrix4 placed;
    prop->GetTrigger()->GetObjectMatrix(placed);
    EXPECT_NEAR(placed.v3.y, 0.5f, 1e-3f); // ground 0 plus the half-height
    EXPECT_NEAR(placed.v3.x, 2.0f, 1e-5f);
}

TEST_F(SceneryModels, WakingARestingPropHandsItToASmackable)
{
    rbtest::Scenery patch = rbtest::GroundPatch();
    rbtest::LoadedWorld world(patch.world, patch.pack);
    ASSERT_TRUE(world.IsLoaded());
    // Moves the spawner over the loaded ground patch before the model is built, since its place is
    // read from there.
    mSpawner.mPosition = {2, 0, 3, 1};
    std::unique_ptr<SceneryModel> model(SceneryModel::Construct(&mSpawner, Props("heavy"), false));
    ASSERT_NE(model, nullptr);
    model->WakeUp();
    // WakeUp only queues the spawn. The smackable is made when the event runs, so GetSimable is
    // read after this.
    EventManager::RunEvents();
    ISimable *prop = model->GetSimable();
    ASSERT_NE(prop, nullptr);
    EXPECT_EQ(prop->GetSimableType(), SIMABLE_SMACKABLE);
    // The prop and the model share one world id, so the connection found through the model is also
    // the one for the prop.
    EXPECT_EQ(prop->GetWorldID(), model->GetWorldID());
    EXPECT_FALSE(model->IsInstanceVisible()); // drawn by the prop in place of the instance
    EXPECT_NE(Conn(*model), nullptr);
    EXPECT_FALSE(model->GetTrigger()->IsEnabled());
    UMath::Matrix4 scenery, at;
    ASSERT_TRUE(model->GetSceneryTransform(scenery));
    model->GetTransform(at); // the prop's transform now
    ExpectMatrixNear(at, scenery);

    // Restored, the scenery takes over again and the prop goes.
    model->RestoreScene();
    EXPECT_EQ(model->GetSimable(), nullptr);
    EXPECT_TRUE(model->IsInstanceVisible());
    EXPECT_TRUE(model->GetTrigger()->IsEnabled());
    // Lets the simulation take a step after the handover, while the model and the ground are still
    // there.
    sim.Step(1);
}

TEST_F(SceneryModels, PlacedPropIsHandedToASmackableAtOnce)
{
    rbtest::Scenery patch = rbtest::GroundPatch();
    rbtest::LoadedWorld world(patch.world, patch.pack);
    ASSERT_TRUE(world.IsLoaded());
    // Held by a bare pointer because Destroy ends its life; a unique_ptr would delete it a second
    // time.
    PlaceableScenery *prop = PlaceableScenery::Construct("cone", Attrib::StringToKey("heavy"));
    ASSERT_NE(prop, nullptr);
    UMath::Matrix4 at = UMath::Matrix4::kIdentity;
    at.v3 = {2, 5, 3, 1};
    ASSERT_TRUE(prop->Place(at, true));
    // No events are run first: unlike WakeUp on a resting prop, Place makes the smackable within
    // the call.
    ISimable *simable = prop->GetSimable();
    ASSERT_NE(simable, nullptr);
    EXPECT_EQ(simable->GetSimableType(), SIMABLE_SMACKABLE);
    EXPECT_FALSE(prop->GetTrigger()->IsEnabled());
    EXPECT_NE(Conn(*prop), nullptr);
    UMath::Matrix4 placed;
    prop->GetTransform(placed); // the smackable's, standing on the ground
    EXPECT_NEAR(placed.v3.y, 0.5f, 1e-3f);
    EXPECT_NEAR(placed.v3.x, 2.0f, 1e-4f);

    // Picked up, it leaves the world; placed again it gets a new smackable.
    prop->PickUp();
    EXPECT_EQ(prop->GetSimable(), nullptr);
    EXPECT_EQ(Conn(*prop), nullptr);
    sim.Step(1);
    // Placed without the snap this time, so the smackable is also made when no ground is asked
    // for.
    ASSERT_TRUE(prop->Place(at, false));
    EXPECT_NE(prop->GetSimable(), nullptr);
    prop->Destroy();
    // Steps the simulation once more after Destroy, while the ground is still loaded.
    sim.Step(1);
}
