/*
 * Runs character and prop animation entities from raw record bytes to placed scene nodes. A record
 * is first converted in place by EndianSwapEntityData, then the factory makes an entity and Init
 * builds its node, model and, for characters, the controller. Characters without a skeleton hash
 * use the shared "ROOT" skeleton, whose bone 1 moves the node; those with their own skeleton are
 * skinned and hand their bone matrices to the node. Skeletons, the animation bank and the ground
 * come from the AnimEntities fixture, which also checks that controller slots are given back.
 */
#include "anim/anim_entity.h"

#include "anim/anim_bank.h"
#include "anim/anim_chunk_loaders.h"
#include "anim/anim_ctrl.h"
#include "anim/anim_startup.h"
#include "anim/jvgl4_anim_fixture.h"
#include "anim/jvgl4_memory_pool.h"
#include "base/chunk.h"
#include "base/slot_pool.h"
#include "base/string_hash.h"
#include "render/eview.h"
#include "render/view_render.h"
#include "support/anim_chunk_writer.h"
#include "support/anim_entity_writer.h"
#include "track/face_pixelation.h"
#include "track/space_node.h"
#include "track/world_model.h"
#include "world/world_fixture.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>


using testsupport::CharacterRecordSpec;
using testsupport::EntityRecord;

namespace
{
using animtest::BoneSpec;

// n bones: bone 0 at the origin, the others under it at rest translation t (bone 1 at bone1).
std::vector<BoneSpec> Bones(int n, const float bone1[3], const float rest[3] = nullptr)
{
    std::vector<BoneSpec> bones;
    bones.push_back({{1, 1, 1}, -1, {0, 0, 0, 1}, {0, 0, 0}, 0});
    for (int i = 1; i < n; ++i)
    {
        // A null rest gives bones 2 and up the same translation as bone 1, so Bones(3, kUp) puts
        // bones 1 and 2 both at z 0.5.
        const float *t = i == 1 || rest == nullptr ? bone1 : rest;
        bones.push_back({{1, 1, 1}, 0, {0, 0, 0, 1}, {t[0], t[1], t[2]}, i});
    }
    return bones;
}

// Supplies the global state that a character needs: the animation memory pool, controller slots, a
// bank holding "skel" and "walk", and a list of loaded skeletons. Tests add skeletons and ground
// themselves, since several depend on one being absent.
class AnimEntities : public worldtest::WorldTest
{
  protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        eInitModels();
        ASSERT_TRUE(JVGL4Anim::Initializer::InitInternal(JVGL4Anim::kAnimPoolSize, false));
        InitAnimCtrls();
        // Taken before any entity exists, so that TearDown and the failure test can tell whether
        // every controller went back to the pool.
        ctrlsBefore = AnimCtrlSlotPool->CountAllocatedSlots();
        bank = std::make_unique<testsupport::ChunkBuffer>(
            testsupport::ImageChunk(BCHUNK_JVGL_ANIMATIONS, animtest::BankImage({{"skel", 22}, {"walk", 22}})), 0);
        ASSERT_EQ(LoaderJVGLAnimations(bank->As<bChunk>()), 1);
    }
    void TearDown() override
    {
        // Entities go first: their controllers have to be released before the slot count is
        // compared, and before the skeletons, bank and pool are torn down.
        entities.clear();
        EXPECT_EQ(AnimCtrlSlotPool->CountAllocatedSlots(), ctrlsBefore);
        for (CAnimSkeleton &s : skeletons)
        {
            // The global list links straight to these objects, so each one is taken off before the
            // deque destroys it. The skeleton data belongs to records and is only borrowed here,
            // hence the null.
            g_loadedSkeletonList.Remove(&s);
            s.m_pSkeleton = nullptr;
        }
        skeletons.clear();
        UnloaderJVGLAnimations(bank->As<bChunk>());
        JVGL4Anim::Initializer::ShutdownInternal();
        WorldTest::TearDown();
    }

    void AddSkeleton(const char *name, const std::vector<BoneSpec> &bones)
    {
        records.push_back(std::make_unique<animtest::SkeletonRecord>(bones));
        // A deque does not move its existing elements on emplace_back, so skeletons already on the
        // global list keep their addresses. A vector would break those links when it grew.
        skeletons.emplace_back();
        CAnimSkeleton &s = skeletons.back();
        s.m_pName = name;
        s.m_NameHash = bStringHash(name);
        s.m_pSkeleton = const_cast<JVGL4Anim::Skeleton *>(records.back()->Get());
        g_loadedSkeletonList.AddTail(&s);
    }
    // A flat ground patch at simulation height y (render z) around the origin.
    void LoadGround(float y)
    {
        testsupport::PackDesc pack(1);
        int ground = pack.Article({{testsupport::GroundStrip(-20, -20, 20, 20, y, 4)}, {}, {"asphalt"}});
        pack.Instance({static_cast<uint16_t>(ground)});
        testsupport::WorldDesc world(-50, -50, 10, 10, 10);
        world.FileInstances(pack);
        // A test may unload the pack and call this again with another height, so the world is
        // loaded the first time only, and the pack on each call.
        if (!worldLoaded)
        {
            ASSERT_EQ(LoadWorld(world), 1);
        }
        ASSERT_EQ(LoadPack(pack), 1);
    }
    // Makes a character from a spec in the required order: convert the bytes, create, Init. The
    // entity is stored before Init runs, so one that fails to initialise is still owned by
    // entities and can be examined. The returned pointer is valid until that vector drops it.
    CBasicCharacterAnimEntity *Character(const CharacterRecordSpec &spec, bool expectInit = true)
    {
        recordBytes.push_back(std::make_unique<EntityRecord>(testsupport::CharacterRecord(spec)));
        EXPECT_TRUE(CAnimEntityFactory::EndianSwapEntityData(recordBytes.back()->Data(), recordBytes.back()->Size()));
        entities.emplace_back(CAnimEntityFactory::CreateAnimEntity(eAnimEntityType_BasicCharacter));
        auto *c = static_cast<CBasicCharacterAnimEntity *>(entities.back().get());
        EXPECT_EQ(c->Init(recordBytes.back()->Data(), &root), expectInit);
        return c;
    }

    // Declared first and so destroyed last: the other fixture members are gone before the
    // allocation hooks are.
    animtest::HookedAllocations hooks;
    SpaceNode root;
    int ctrlsBefore = 0;
    std::unique_ptr<testsupport::ChunkBuffer> bank;
    std::vector<std::unique_ptr<animtest::SkeletonRecord>> records;
    std::deque<CAnimSkeleton> skeletons;
    // Init receives a pointer into these bytes, so they are kept for the whole test. Each record
    // has its own heap object, which stays put when the vector grows.
    std::vector<std::unique_ptr<EntityRecord>> recordBytes;
    std::vector<std::unique_ptr<IAnimEntity>> entities;
};

// Bone 1 half a unit up along render z.
const float kUp[3] = {0.0f, 0.0f, 0.5f};

// The flags are compared as a whole, so a bit too many fails as surely as a missing one. In the
// second case speed 0 first becomes 1 and is then halved by the skeleton's own animation to 0.5.
// In the third, 0x40 asks for a range and brings the loop flag with it, although the record does
// not set it separately.
TEST_F(AnimEntities, PlaySpeedAndFlagsFromTheRecord)
{
    AddSkeleton("ROOT", Bones(2, kUp));
    AddSkeleton("Hero", Bones(3, kUp));
    struct Case
    {
        const char *what;
        uint32_t skeleton, skelAnim, flags;
        float speed, expectedScale;
        unsigned int expectedFlags;
    } cases[] = {
        {"speed 0 plays at 1", 0, 0, 0, 0.0f, 1.0f,
         CAnimCtrl::AC_PLAY_TYPE_FLAG_LINEAR | CAnimCtrl::AC_FLAG_ROOT_SKELETON |
             CAnimCtrl::AC_START_FLAG_DELAY_MASTER},
        {"own skeleton animation halves it", bStringHash("Hero"), bStringHash("skel"), 0x30, 0.0f, 0.5f,
         CAnimCtrl::AC_PLAY_TYPE_FLAG_PINGPONG | CAnimCtrl::AC_PLAY_FLAG_LOOP | CAnimCtrl::AC_FLAG_SKINNED |
             CAnimCtrl::AC_START_FLAG_DELAY_MASTER},
        {"range takes loop too", 0, 0, 0x440, 2.0f, 2.0f,
         CAnimCtrl::AC_PLAY_TYPE_FLAG_LINEAR | CAnimCtrl::AC_PLAY_FLAG_RANGE | CAnimCtrl::AC_PLAY_FLAG_LOOP |
             CAnimCtrl::AC_START_FLAG_RANDOM_START_FRAME | CAnimCtrl::AC_FLAG_ROOT_SKELETON |
             CAnimCtrl::AC_START_FLAG_DELAY_MASTER},
    };
    for (const Case &c : cases)
    {
        CharacterRecordSpec spec;
        spec.transAnim = bStringHash("walk");
        spec.skeleton = c.skeleton;
        spec.skelAnim = c.skelAnim;
        spec.playFlags = c.flags;
        spec.playSpeed = c.speed;
        // Every case carries this delay, which is why AC_START_FLAG_DELAY_MASTER stands in all the
        // expected flags.
        spec.playDelay = 1.5f;
        spec.loopStart = 2;
        spec.loopEnd = 4;
        CBasicCharacterAnimEntity *e = Character(spec);
        ASSERT_NE(e->GetAnimCtrl(), nullptr) << c.what;
        EXPECT_EQ(e->GetAnimCtrl()->m_timeScale, c.expectedScale) << c.what;
        EXPECT_EQ(e->GetAnimCtrl()->m_flags, c.expectedFlags) << c.what;
        EXPECT_EQ(e->GetAnimCtrl()->m_masterDelayTime, 1.5f) << c.what;
        EXPECT_NE(e->GetAnimCtrl()->m_pFnAnim[0], nullptr) << c.what;
        // Only the range case checks the loop end: the record's 4 arrives in the controller as
        // 8.0.
        if (c.flags & 0x40)
        {
            EXPECT_EQ(e->GetAnimCtrl()->m_f_loop_end, 8.0f) << c.what;
        }
    }
}

TEST_F(AnimEntities, FailsWithoutSkeletonBoneOneOrAnimation)
{
    // Neither "Hero" nor "ROOT" is loaded during the loop. "ROOT" is added only after it, as the
    // second case would otherwise succeed.
    AddSkeleton("Stump", Bones(1, kUp));
    struct Case
    {
        const char *what;
        uint32_t skeleton, anim;
    } cases[] = {
        {"own skeleton not loaded", bStringHash("Hero"), bStringHash("walk")},
        {"no shared skeleton", 0, bStringHash("walk")},
        {"a skeleton without bone 1", bStringHash("Stump"), bStringHash("walk")},
    };
    for (const Case &c : cases)
    {
        CharacterRecordSpec spec;
        spec.skeleton = c.skeleton;
        spec.transAnim = c.anim;
        Character(spec, false);
        // What was made stays until the scene discards the entity.
        EXPECT_NE(entities.back()->GetSpaceNode(), nullptr) << c.what;
        // Discarding the half-built entity must release whatever controller it had got hold of.
        entities.pop_back();
        EXPECT_EQ(AnimCtrlSlotPool->CountAllocatedSlots(), ctrlsBefore) << c.what;
    }
    AddSkeleton("ROOT", Bones(2, kUp));
    CharacterRecordSpec unknownAnim;
    // The skeleton is good this time, so the missing bank entry "fly" is the only reason left to
    // fail. TearDown checks the slots for this one.
    unknownAnim.transAnim = bStringHash("fly");
    Character(unknownAnim, false);
}

TEST_F(AnimEntities, NodeAndModelUnderTheSceneRoot)
{
    AddSkeleton("ROOT", Bones(2, kUp));
    CharacterRecordSpec spec;
    spec.instanceHash = 0x1234;
    spec.transAnim = bStringHash("walk");
    spec.lodHashes[0] = 0xA;
    spec.lodHashes[3] = 0xD;
    // Element 12 is the x translation of a row-major matrix whose fourth row holds the position;
    // 13 and 14 are y and z.
    spec.localMatrix[12] = 7.0f;
    CBasicCharacterAnimEntity *e = Character(spec);
    EXPECT_EQ(e->GetInstanceNameHash(), 0x1234u);
    EXPECT_EQ(e->GetTypeID(), 1u);
    ASSERT_NE(e->GetSpaceNode(), nullptr);
    EXPECT_EQ(e->GetSpaceNode()->GetParent(), &root);
    EXPECT_EQ(e->GetSpaceNode()->NameHash, 0x1234u);
    EXPECT_EQ(e->GetAnimCtrl()->m_NameHash, 0x1234u);
    EXPECT_EQ(e->GetSpaceNode()->LocalMatrix.v3.x, 7.0f);
    ASSERT_NE(e->GetWorldModel(), nullptr);
    EXPECT_EQ(e->GetWorldModel()->GetSpaceNode(), e->GetSpaceNode());
    EXPECT_EQ(e->GetWorldModel()->GetNameHash(), 0xAu);
    EXPECT_NE(e->GetWorldModel()->GetReflectionModel(), nullptr); // from entry 3
    EXPECT_TRUE(e->GetWorldModel()->CastsShadow());
    EXPECT_EQ(e->GetBoneMapType(), -1);
}

TEST_F(AnimEntities, SharedSkeletonCharacterDoesNotDriftOverRepeatedEvaluations)
{
    // Bone 1 stands 1 along x and 2 along y from the placement, which is itself moved and turned.
    const float bone1[3] = {1.0f, 2.0f, 0.0f};
    AddSkeleton("ROOT", Bones(2, bone1));
    CharacterRecordSpec spec;
    spec.transAnim = bStringHash("walk");
    const float placement[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, 20, 3, 1};
    memcpy(spec.localMatrix, placement, sizeof(placement));
    CBasicCharacterAnimEntity *e = Character(spec);
    // With no ground lookup, the expected height is the placement's own 3.
    e->SetKeepOnGround(false);
    // The position is the placement (10, 20) plus the turned bone offset (-2, 1), giving (8, 21).
    e->SetTime(0.5f);
    const bMatrix4 once = e->GetSpaceNode()->LocalMatrix;
    // The bone's offset turned by the placement: (1, 2) becomes (-2, 1).
    EXPECT_FLOAT_EQ(once.v3.x, 8.0f);
    EXPECT_FLOAT_EQ(once.v3.y, 21.0f);
    EXPECT_FLOAT_EQ(once.v3.z, 3.0f);
    // Each evaluation has to start from the original placement. If it started from the node's
    // current matrix, the bone offset would be added again on each of these 200 calls. The
    // comparison is bit for bit, so even rounding may not build up.
    for (int i = 0; i < 100; ++i)
        e->SetTime(0.5f);
    for (int i = 0; i < 100; ++i)
        e->UpdateTimeStep(0.0f);
    EXPECT_EQ(memcmp(&once, &e->GetSpaceNode()->LocalMatrix, sizeof(once)), 0);
    // A character on the shared skeleton is moved as a whole, so its node gets no bone matrices;
    // Dirty marks the changed local matrix.
    EXPECT_EQ(e->GetSpaceNode()->BlendingMatrices, nullptr);
    EXPECT_TRUE(e->GetSpaceNode()->Dirty);
}

TEST_F(AnimEntities, KeepOnGroundPlacesTheNodeJustAboveTheGroundAtInit)
{
    LoadGround(0.0f);
    AddSkeleton("Hero", Bones(2, kUp));
    CharacterRecordSpec spec;
    spec.skeleton = bStringHash("Hero");
    spec.transAnim = bStringHash("walk");
    // Starts 1 above the ground. Init alone brings it down to 0.05 above it, and records the bare
    // ground height, 0, as the previous elevation.
    spec.localMatrix[14] = 1.0f;
    CBasicCharacterAnimEntity *e = Character(spec);
    EXPECT_NEAR(e->GetSpaceNode()->LocalMatrix.v3.z, 0.05f, 1e-5f);
    EXPECT_TRUE(e->GetHavePreviousElevation());
    EXPECT_NEAR(e->GetPreviousElevation(), 0.0f, 1e-5f);
}

TEST_F(AnimEntities, SkinnedCharacterSmoothsTheGroundAndKeepsItsVelocityOnTinySteps)
{
    LoadGround(10.0f);
    AddSkeleton("Hero", Bones(2, kUp));
    CharacterRecordSpec spec;
    spec.skeleton = bStringHash("Hero");
    spec.transAnim = bStringHash("walk");
    spec.localMatrix[14] = 11.0f;
    CBasicCharacterAnimEntity *e = Character(spec);
    SpaceNode *node = e->GetSpaceNode();
    EXPECT_NEAR(e->GetPreviousElevation(), 10.0f, 1e-4f);
    UnloadPack(0);
    LoadGround(12.0f);
    // The ground jumped from 10 to 12, and one step covers half of the gap: (10 + 12) / 2 = 11,
    // with the node 0.05 above that. The node rose by 1 in 1/30 s, hence a velocity of 30.
    e->UpdateTimeStep(1.0f / 30.0f);
    EXPECT_NEAR(e->GetPreviousElevation(), 11.0f, 1e-4f);
    EXPECT_NEAR(node->LocalMatrix.v3.z, 11.05f, 1e-4f);
    EXPECT_NEAR(node->LocalVelocity.z, 30.0f, 1e-2f);
    ASSERT_NE(node->BlendingMatrices, nullptr);
    // The node borrows the controller's matrix array and does not own a copy, so the controller
    // must outlive this use of it.
    EXPECT_EQ(reinterpret_cast<void *>(node->BlendingMatrices), e->GetAnimCtrl()->m_animPart.m_pGlobalMatrices);
    // Smoothing goes on, (11 + 12) / 2 = 11.5, but the velocity is left alone: dividing the rise
    // of 0.5 by such a small step would give 10000.
    e->UpdateTimeStep(0.00005f);
    EXPECT_NEAR(e->GetPreviousElevation(), 11.5f, 1e-4f);
    EXPECT_NEAR(node->LocalVelocity.z, 30.0f, 1e-2f);
    // No ground under it: the node stays where it is.
    UnloadPack(0);
    e->UpdateTimeStep(1.0f / 30.0f);
    EXPECT_NEAR(node->LocalMatrix.v3.z, 11.55f, 1e-4f);
    EXPECT_EQ(node->LocalVelocity.z, 0.0f);
}

TEST_F(AnimEntities, BoneMapOfTheFortyEightBoneRigsAndTheFaceLocation)
{
    const float face[3] = {3.0f, 4.0f, 5.0f};
    // "FACE_RIG" and "Extra" share the same 48 bones, so only the name can separate type 3 from
    // type 2. With 47 bones there is no map, shown by -1. Bone 28 is the one from which the face
    // location is read.
    std::vector<BoneSpec> bones = Bones(48, kUp);
    bones[28].t[0] = face[0];
    bones[28].t[1] = face[1];
    bones[28].t[2] = face[2];
    AddSkeleton("FACE_RIG", bones);
    AddSkeleton("Extra", bones);
    AddSkeleton("Small", Bones(47, kUp));
    const struct
    {
        const char *skeleton;
        int type;
    } cases[] = {{"FACE_RIG", 3}, {"Extra", 2}, {"Small", -1}};
    for (const auto &c : cases)
    {
        CharacterRecordSpec spec;
        spec.skeleton = bStringHash(c.skeleton);
        spec.skelAnim = bStringHash("skel");
        spec.localMatrix[12] = 100.0f;
        EXPECT_EQ(Character(spec)->GetBoneMapType(), c.type) << c.skeleton;
    }
    // The first case made this one, so entity 0 is the face rig. SetTime poses the bones before
    // the location is read: bone 28 at (3, 4, 5) plus the placement's x of 100 gives (103, 4, 5).
    auto *faceRig = static_cast<CBasicCharacterAnimEntity *>(entities[0].get());
    faceRig->SetTime(0.0f);
    eView view;
    FacePixelation pixelation(&view);
    view.facePixelation = &pixelation;
    // A reflection pass (flag set) draws no shadow, but the face is still placed.
    faceRig->RenderEffects(&view, 0x800);
    EXPECT_FLOAT_EQ(pixelation.GetLocation().x, 103.0f);
    EXPECT_FLOAT_EQ(pixelation.GetLocation().y, 4.0f);
    EXPECT_FLOAT_EQ(pixelation.GetLocation().z, 5.0f);
}

// Only x and y of the bones count; the two points of the first case differ in z and still
// coincide. The quad reaches 0.25 past each end and 0.35 to either side, so bones at y 2 and y 0
// give a span from 2.25 down to -0.25. With no direction to follow, it lies along x. The third
// argument becomes the height of all four corners.
TEST(AnimEntityShadow, QuadStretchesBetweenTheBonesAndLiesAlongXWhenTheyMeet)
{
    struct Case
    {
        const char *what;
        bVector3 a, b;
        float corners[4][2];
    } cases[] = {
        {"coincident",
         bVector3(1, 2, 3),
         bVector3(1, 2, 9),
         {{1.25f, 1.65f}, {1.25f, 2.35f}, {0.75f, 2.35f}, {0.75f, 1.65f}}},
        {"along y",
         bVector3(0, 2, 0),
         bVector3(0, 0, 0),
         {{0.35f, 2.25f}, {-0.35f, 2.25f}, {-0.35f, -0.25f}, {0.35f, -0.25f}}},
    };
    for (const Case &c : cases)
    {
        ePoly poly;
        CBasicCharacterAnimEntity::BuildShadowPoly(c.a, c.b, 0.5f, poly);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(poly.Vertices[i].x, c.corners[i][0], 1e-6f) << c.what << i;
            EXPECT_NEAR(poly.Vertices[i].y, c.corners[i][1], 1e-6f) << c.what << i;
            EXPECT_EQ(poly.Vertices[i].z, 0.5f);
            EXPECT_EQ(poly.Colours[i], 0x80808080u);
        }
        EXPECT_EQ(poly.UVs[2][0], 1.0f);
        EXPECT_EQ(poly.UVs[2][1], 1.0f);
        EXPECT_EQ(poly.UVs[3][0], 0.0f);
    }
}

// Types 1 and 2 are the only ones made here; the others give null. The caller owns the result.
TEST(AnimEntityFactory, MakesCharactersAndPropsOnly)
{
    for (unsigned int type : {0u, 3u, 4u, 99u})
        EXPECT_EQ(CAnimEntityFactory::CreateAnimEntity(type), nullptr) << type;
    std::unique_ptr<IAnimEntity> character(CAnimEntityFactory::CreateAnimEntity(1));
    std::unique_ptr<IAnimEntity> prop(CAnimEntityFactory::CreateAnimEntity(2));
    EXPECT_NE(dynamic_cast<CBasicCharacterAnimEntity *>(character.get()), nullptr);
    EXPECT_NE(dynamic_cast<CPropAnimEntity *>(prop.get()), nullptr);
}

// The smallest accepted sizes are 144 bytes for a character and 96 for a prop, each tried together
// with one byte less. A type with no known layout needs only its 4-byte type word, so accepting a
// record does not mean that the factory can make an entity from it.
TEST(AnimEntityFactory, RecordsShorterThanTheirTypeAreRefused)
{
    struct Case
    {
        const char *what;
        std::vector<uint8_t> bytes;
        size_t keep;
        bool ok;
    } cases[] = {
        {"character", testsupport::CharacterRecord({}), 144, true},
        {"short character", testsupport::CharacterRecord({}), 143, false},
        {"prop", testsupport::PropRecord({}), 96, true},
        {"short prop", testsupport::PropRecord({}), 95, false},
        {"other type", {3, 0, 0, 0}, 4, true},
        {"no type word", {1, 0, 0}, 3, false},
    };
    for (Case &c : cases)
    {
        c.bytes.resize(c.keep);
        EntityRecord record(c.bytes);
        EXPECT_EQ(CAnimEntityFactory::EndianSwapEntityData(record.Data(), record.Size()), c.ok) << c.what;
    }
    EXPECT_FALSE(CAnimEntityFactory::EndianSwapEntityData(nullptr, 144));
}

// A prop has no controller, so this needs no skeleton, bank or pool, only the models set up by
// eInitModels.
TEST(AnimEntityProp, AlwaysInitialisesAndTimeDoesNothing)
{
    SpaceNode root;
    root.LocalMatrix.v3.x = 5.0f;
    testsupport::PropRecordSpec spec;
    spec.instanceHash = 0x77;
    spec.lodHashes[0] = 0xB;
    spec.localMatrix[13] = 2.0f;
    eInitModels();
    EntityRecord record(testsupport::PropRecord(spec, 0xFFFFFFFF));
    ASSERT_TRUE(CAnimEntityFactory::EndianSwapEntityData(record.Data(), record.Size()));
    CPropAnimEntity prop;
    ASSERT_TRUE(prop.Init(record.Data(), &root));
    ASSERT_TRUE(prop.Init(record.Data(), &root)); // again: the first node and model are released
    EXPECT_EQ(prop.GetTypeID(), 2u);
    EXPECT_EQ(prop.GetInstanceNameHash(), 0x77u);
    // Fetched after the second Init, since that call replaced the first node.
    SpaceNode *node = prop.GetSpaceNode();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(prop.GetWorldModel()->GetNameHash(), 0xBu);
    prop.SetTime(3.0f);
    prop.UpdateTimeStep(1.0f);
    // Update combines the node with its parent: x 5 comes from the root and y 2 from the prop's
    // own matrix, untouched by the two time calls.
    node->Update();
    EXPECT_EQ(node->WorldMatrix.v3.x, 5.0f);
    EXPECT_EQ(node->WorldMatrix.v3.y, 2.0f);
    // Purge releases the node and the model, so the local pointer must not be used after this.
    prop.Purge();
    EXPECT_EQ(prop.GetSpaceNode(), nullptr);
    EXPECT_EQ(prop.GetWorldModel(), nullptr);
}
} // namespace
