#include "physics/smackable_trigger.h"

#include "base/chunk.h"
#include "events/event_catalogue.h"
#include "main/event.h"
#include "main/event_queue.h"
#include "physics/bounds_loader.h"
#include "physics/placeable_scenery.h"
#include "physics/rigid_body.h"
#include "physics/rigid_body_fixture.h"
#include "physics/rigid_body_world_fixture.h"
#include "physics/scenery_model.h"
#include "physics/smokeable_spawner.h"
#include "support/bounds_writer.h"
#include "support/sim_fixture.h"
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
HMODEL__ *Handle(uintptr_t value)
{
    return reinterpret_cast<HMODEL__ *>(value);
}

// Standing at (3, 4, 5), turned a quarter about y.
UMath::Matrix4 Turned()
{
    UMath::Matrix4 m = UMath::Matrix4::kIdentity;
    m.v0 = {0, 0, -1, 0};
    m.v2 = {1, 0, 0, 0};
    m.v3 = {3, 4, 5, 1};
    return m;
}

// Leaning 30 degrees about x.
UMath::Matrix4 Tilted()
{
    UMath::Matrix4 m = UMath::Matrix4::kIdentity;
    const float c = std::cos(0.5235988f), s = std::sin(0.5235988f);
    m.v1 = {0, c, s, 0};
    m.v2 = {0, -s, c, 0};
    m.v3 = {1, 2, 3, 1};
    return m;
}

uint32_t Word(const unsigned char *block, unsigned int offset)
{
    uint32_t v;
    std::memcpy(&v, block + offset, 4);
    return v;
}

const ESpawnSmackable::StaticData &DataOf(const SmackableTrigger &t)
{
    return *reinterpret_cast<const ESpawnSmackable::StaticData *>(t.GetEventBlock() + 32);
}

void ExpectMatrixNear(const UMath::Matrix4 &a, const UMath::Matrix4 &b)
{
    const float *pa = &a.v0.x, *pb = &b.v0.x;
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(pa[i], pb[i], 1e-5f) << i;
}
} // namespace

TEST(SmackableTrigger, EventBlockHoldsOneSpawnEvent)
{
    SmackableTrigger trigger(Handle(77), true, Turned(), {1, 2, 3}, kTriggerFlag_Silencable);
    const unsigned char *block = trigger.GetEventBlock();
    EXPECT_EQ(Word(block, 0), 1u);
    for (unsigned int off = 4; off < 16; off += 4)
        EXPECT_EQ(Word(block, off), 0u) << off;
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
    EXPECT_EQ(reinterpret_cast<const unsigned char *>(w->fEvents), block);
    EXPECT_TRUE(trigger.IsEnabled());
    trigger.Disable();
    EXPECT_FALSE(trigger.IsEnabled());
    trigger.Enable();
    EXPECT_TRUE(trigger.IsEnabled());
}

TEST(SmackableTrigger, ObjectMatrixComesBackFromTheEventData)
{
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
    SmackableTrigger virgin(Handle(1), true, Tilted(), {1, 1, 1}, 0);
    EXPECT_EQ(virgin.GetTrigger()->Flags() & kTriggerFlag_NonUpYVec, 0u);
    SmackableTrigger moved(Handle(2), false, Tilted(), {1, 1, 1}, 0);
    EXPECT_NE(moved.GetTrigger()->Flags() & kTriggerFlag_NonUpYVec, 0u);
    EXPECT_EQ(DataOf(moved).fVirginSpawn, 0u);

    // Moving back upright clears it; the data follows the move.
    moved.Move(Turned(), {2, 2, 2}, true);
    EXPECT_EQ(moved.GetTrigger()->Flags() & kTriggerFlag_NonUpYVec, 0u);
    EXPECT_EQ(DataOf(moved).fVirginSpawn, 1u);
    EXPECT_EQ(DataOf(moved).fPosition.x, 3.0f);
    EXPECT_FLOAT_EQ(moved.GetTrigger()->HalfDims().x, 2.0f);
    UMath::Matrix4 back;
    moved.GetObjectMatrix(back);
    ExpectMatrixNear(back, Turned());
}

TEST(SmackableTrigger, FireQueuesTheSpawnOnceAndDisables)
{
    EventManager::Init();
    SmackableTrigger trigger(Handle(9), true, Turned(), {1, 1, 1}, 0);
    trigger.Fire();
    ASSERT_TRUE(EventManager::EventsQueued());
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
// A render hierarchy of nodes given as (name, first child, child count).
struct HeirarchyBytes
{
    struct NodeDesc
    {
        uint32_t name;
        uint8_t firstChild, numChildren;
    };
    explicit HeirarchyBytes(const std::vector<NodeDesc> &nodes)
        : bytes(sizeof(ModelHeirarchy) + nodes.size() * sizeof(ModelHeirarchy::Node))
    {
        ModelHeirarchy header = {0x1234u, static_cast<uint8_t>(nodes.size()), 0, 0};
        std::memcpy(bytes.data(), &header, sizeof(header));
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            ModelHeirarchy::Node node = {};
            node.mNodeName = nodes[i].name;
            node.mChildIndex = nodes[i].firstChild;
            node.mNumChildren = nodes[i].numChildren;
            std::memcpy(bytes.data() + sizeof(header) + i * sizeof(node), &node, sizeof(node));
        }
    }
    const ModelHeirarchy *Get() const { return reinterpret_cast<const ModelHeirarchy *>(bytes.data()); }
    std::vector<unsigned char> bytes;
};
} // namespace

TEST(SceneryParts, ChildrenOfTheNodeOnlyAndBitsBelow32)
{
    // Root 0 has children 1-3 (door, hood, boot); hood has child 4 (bolt); node 5 names 38..41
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
        EXPECT_EQ(ModelHeirarchy::PartBit(found), c.bit);
    }
    // Children listed past the end are not read.
    nodes.resize(36);
    HeirarchyBytes cut(nodes);
    EXPECT_EQ(cut.Get()->FindChild(5, stringhash32("lamp")), -1);
    EXPECT_EQ(cut.Get()->FindChild(5, stringhash32("sign")), 33);
}

namespace
{
class SceneryModels : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        testsupport::BoundsWriter bounds;
        testsupport::BoundsNode root = testsupport::BoundsBox("ROOT", {0.3f, 0.5f, 0.4f}, {0, 0, 0}, 0);
        root.pivot = {0.0f, 0.5f, 0.0f};
        bounds.Add({"cone", {root}, {}});
        mBounds = std::make_unique<testsupport::UBlock>(bounds.Chunk());
        ASSERT_EQ(LoaderBounds(Chunk()), 1);
        EventManager::Init();
        mSpawner.mCollisionName = UCrc32("cone");
        mSpawner.mOrientation = {0, 0.7071068f, 0, 0.7071068f}; // a quarter turn about y
        mSpawner.mPosition = {10, 0, 20, 1};
        mSpawner.mUniqueID = 42;
        mSpawner.mSceneryOverrideInfoNumber = 0xFFFFFFFFu;
    }
    void TearDown() override
    {
        EventManager::RunEvents();
        EventManager::Reset();
        UnloaderBounds(Chunk());
    }
    bChunk *Chunk() { return reinterpret_cast<bChunk *>(mBounds->Data()); }
    const Attrib::Collection *Attributes() const { return reinterpret_cast<const Attrib::Collection *>(&mAttr); }

    std::unique_ptr<testsupport::UBlock> mBounds;
    SmokeableSpawner mSpawner = {};
    char mAttr = 0;
};
} // namespace

TEST_F(SceneryModels, RestingPropArmsAVirginTriggerAtItsPlace)
{
    std::unique_ptr<SceneryModel> model(SceneryModel::Construct(&mSpawner, Attributes(), false));
    ASSERT_NE(model, nullptr);
    const SmackableTrigger *trigger = model->GetTrigger();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->IsEnabled());
    EXPECT_EQ(DataOf(*trigger).fVirginSpawn, 1u);
    UMath::Vector3 half = trigger->GetTrigger()->HalfDims();
    EXPECT_NEAR(half.x, 0.3f, 1e-3f);
    EXPECT_NEAR(half.y, 0.5f, 1e-3f);
    EXPECT_NEAR(half.z, 0.4f, 1e-3f);
    UMath::Matrix4 scenery, object;
    ASSERT_TRUE(model->GetSceneryTransform(scenery));
    trigger->GetObjectMatrix(object);
    ExpectMatrixNear(object, scenery);
    EXPECT_NEAR(object.v3.y, 0.5f, 1e-3f); // the pivot lifts it

    // Restoring re-arms the same trigger in place.
    model->ReleaseModel();
    EXPECT_FALSE(model->GetTrigger()->IsEnabled());
    model->RestoreScene();
    EXPECT_EQ(model->GetTrigger(), trigger);
    EXPECT_TRUE(trigger->IsEnabled());
}

TEST_F(SceneryModels, WakeUpFiresTheSpawnOnce)
{
    std::unique_ptr<SceneryModel> model(SceneryModel::Construct(&mSpawner, Attributes(), false));
    ASSERT_NE(model, nullptr);
    model->WakeUp();
    ASSERT_TRUE(EventManager::EventsQueued());
    const auto *event = reinterpret_cast<const ESpawnSmackable *>(EventManager::gDeletionPoint);
    EXPECT_STREQ(event->GetEventName(), "ESpawnSmackable");
    EXPECT_EQ(event->fVirginSpawn, 1u);
    EXPECT_FALSE(model->GetTrigger()->IsEnabled());
}

TEST_F(SceneryModels, HiddenStartHasNoTriggerAndNoPartsWithoutAHeirarchy)
{
    std::unique_ptr<SceneryModel> model(SceneryModel::Construct(&mSpawner, Attributes(), true));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetTrigger(), nullptr);
    model->WakeUp();
    EXPECT_FALSE(EventManager::EventsQueued());
    model->HidePart(UCrc32("door"));
    EXPECT_EQ(model->GetChildVisibility(), 0xFFFFFFFFu);
    EXPECT_FALSE(model->IsPartVisible(UCrc32("door")));
    EXPECT_EQ(model->FindHeirarchyChild(UCrc32("door")), -1);
    EXPECT_EQ(model->GetSpawnerID(), 42);
}

TEST_F(SceneryModels, PlaceableRefusedPastTwelveAndUnknownNames)
{
    EXPECT_EQ(PlaceableScenery::Construct("no such prop", 0), nullptr);
    std::vector<std::unique_ptr<PlaceableScenery>> props;
    for (int i = 0; i < 13; ++i)
    {
        props.emplace_back(PlaceableScenery::Construct("cone", 0));
        ASSERT_NE(props.back(), nullptr) << i;
    }
    EXPECT_EQ(PlaceableScenery::GetCount(), 13);
    EXPECT_EQ(PlaceableScenery::Construct("cone", 0), nullptr);
    props.pop_back();
    std::unique_ptr<PlaceableScenery> again(PlaceableScenery::Construct("cone", 0));
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(again->GetRenderMesh(), PlaceableScenery::kFallbackRenderMesh); // no hierarchy known
}

TEST_F(SceneryModels, PlacingWithSnapWithoutGroundFailsAndStaysPickedUp)
{
    std::unique_ptr<PlaceableScenery> prop(PlaceableScenery::Construct("cone", 0));
    ASSERT_NE(prop, nullptr);
    EXPECT_FALSE(prop->Place(Turned(), true));
    EXPECT_EQ(prop->GetTrigger(), nullptr); // never placed

    // Without snap the trigger is placed where asked, tilted as the prop, and left disabled.
    EXPECT_FALSE(prop->Place(Tilted(), false));
    ASSERT_NE(prop->GetTrigger(), nullptr);
    EXPECT_FALSE(prop->GetTrigger()->IsEnabled());
    EXPECT_NE(prop->GetTrigger()->GetTrigger()->Flags() & kTriggerFlag_NonUpYVec, 0u);
    UMath::Matrix4 at;
    prop->GetTrigger()->GetObjectMatrix(at);
    ExpectMatrixNear(at, Tilted());
}

TEST_F(SceneryModels, AvoidanceIsTheArmedTriggerCircle)
{
    std::unique_ptr<SceneryModel> model(SceneryModel::Construct(&mSpawner, Attributes(), false));
    ASSERT_NE(model, nullptr);
    SmackableAvoidable avoidable(model.get());
    UMath::Vector3 at{};
    float radius = 0.0f;
    ASSERT_TRUE(avoidable.OnUpdateAvoidable(at, radius));
    // Half-dimensions (0.3, 0.5, 0.4) turned a quarter about y: (0.4, 0.5, -0.3) -> 0.5 across.
    EXPECT_NEAR(radius, 0.5f, 1e-4f);
    EXPECT_NEAR(at.x, 10.0f, 1e-4f);
    EXPECT_NEAR(at.z, 20.0f, 1e-4f);
    model->ReleaseModel();
    EXPECT_FALSE(avoidable.OnUpdateAvoidable(at, radius));
}

TEST(SceneryAvoidance, ZeroRadiusTriggerIsNoObstacle)
{
    // A pole: no extent across the ground.
    testsupport::BoundsWriter bounds;
    bounds.Add({"pole", {testsupport::BoundsBox("ROOT", {0, 2, 0}, {0, 0, 0}, 0)}, {}});
    testsupport::UBlock block(bounds.Chunk());
    bChunk *chunk = reinterpret_cast<bChunk *>(block.Data());
    ASSERT_EQ(LoaderBounds(chunk), 1);
    SmokeableSpawner spawner = {};
    spawner.mCollisionName = UCrc32("pole");
    spawner.mOrientation = {0, 0, 0, 1};
    spawner.mSceneryOverrideInfoNumber = 0xFFFFFFFFu;
    char attr = 0;
    {
        std::unique_ptr<SceneryModel> model(
            SceneryModel::Construct(&spawner, reinterpret_cast<const Attrib::Collection *>(&attr), false));
        ASSERT_NE(model, nullptr);
        ASSERT_NE(model->GetTrigger(), nullptr);
        EXPECT_TRUE(model->GetTrigger()->IsEnabled());
        UMath::Vector3 at{};
        float radius = -1.0f;
        EXPECT_FALSE(model->OnUpdateAvoidable(at, radius));
    }
    UnloaderBounds(chunk);
}

TEST_F(SceneryModels, SnappedPropStandsOnTheGround)
{
    testsupport::SimHarness sim;
    ASSERT_TRUE(sim.IsLoaded());
    sim.Init();
    rbtest::Scenery patch = rbtest::GroundPatch();
    {
        rbtest::LoadedWorld scenery(patch.world, patch.pack);
        ASSERT_TRUE(scenery.IsLoaded());
        std::unique_ptr<PlaceableScenery> prop(PlaceableScenery::Construct("cone", 0));
        ASSERT_NE(prop, nullptr);
        UMath::Matrix4 at = UMath::Matrix4::kIdentity;
        at.v3 = {2, 5, 3, 1};
        EXPECT_FALSE(prop->Place(at, true)); // no smackable can be made yet
        ASSERT_NE(prop->GetTrigger(), nullptr);
        EXPECT_FALSE(prop->GetTrigger()->IsEnabled());
        UMath::Matrix4 placed;
        prop->GetTrigger()->GetObjectMatrix(placed);
        EXPECT_NEAR(placed.v3.y, 0.5f, 1e-3f); // ground 0 plus the half-height
        EXPECT_NEAR(placed.v3.x, 2.0f, 1e-5f);
    }
    sim.Shutdown();
}
