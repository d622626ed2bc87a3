/*
 * Follows world animations from loaded chunks to moving, visible models. The clock tests drive a
 * CWorldAnimCtrl alone, while the fixture's tests feed chunks to the loaders, start the scene and
 * examine the entities it builds. Chunk order matters: an instance chunk starts the directory,
 * node chunks collect records, and a marker chunk closes them into a named tree. The directory,
 * player, track streamer and skeleton list are globals shared between tests, so TearDown takes
 * down the scene, unloads the chunks and checks that the counts are back to zero.
 */
#include "anim/world_anim.h"

#include "anim/anim_bank.h"
#include "anim/anim_chunk_loaders.h"
#include "anim/jvgl4_anim_fixture.h"
#include "anim/world_anim_entry.h"
#include "base/chunk.h"
#include "base/string_hash.h"
#include "events/event_catalogue.h"
#include "main/event_queue.h"
#include "main/unit_startup.h"
#include "support/world_anim_writer.h"
#include "track/space_node.h"
#include "track/track_streamer.h"
#include "track/world_model.h"
#include "track/world_service.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

void eInitModels();

using testsupport::ChunkBuffer;
using testsupport::WorldAnimInstanceSpec;
using testsupport::WorldAnimNodeSpec;

namespace
{
constexpr unsigned int kLinear = CWorldAnimCtrl::WAC_PLAY_TYPE_FLAG_LINEAR;
constexpr unsigned int kPingPong = CWorldAnimCtrl::WAC_PLAY_TYPE_FLAG_PINGPONG;
constexpr unsigned int kLoop = CWorldAnimCtrl::WAC_PLAY_FLAG_LOOP;
constexpr unsigned int kTriggered = CWorldAnimCtrl::WAC_PLAY_FLAG_TRIGGERED;
constexpr unsigned int kReverse = CWorldAnimCtrl::WAC_PLAY_FLAG_REVERSE;

// A playing clock of `length` frames at `at`.
void SetClock(CWorldAnimCtrl &c, float length, float at, unsigned int flags)
{
    // Direction, speed modifier and elapsed delay are not set here, so a test that reuses a clock
    // has to allow for what its earlier steps left. Play comes last, once the new values are in
    // place.
    c.m_animLength = length;
    c.m_evalTime = at;
    c.m_flags = flags;
    c.Play();
}

TEST(WorldAnimClock, OnlyAPlayingClockAdvancesAndTheSpeedModifierScalesIt)
{
    CWorldAnimCtrl c;
    SetClock(c, 60.0f, 0.0f, kLinear);
    c.Pause();
    EXPECT_FALSE(c.AdvanceAnimTime(1.0f));
    EXPECT_EQ(c.m_evalTime, 0.0f);
    c.Play();
    c.ApplySpeedModifier(0.5f);
    c.AdvanceAnimTime(1.0f);
    // The clock runs at 30 frames a second: 1 s x 30 x 0.5 = 15 frames. At that speed 60 frames
    // last 60 / 30 / 0.5 = 4 seconds.
    EXPECT_FLOAT_EQ(c.m_evalTime, 15.0f);
    EXPECT_FLOAT_EQ(c.GetAnimLengthInSeconds(), 4.0f);
    // The loop range is kept in frames and scaled when used.
    c.SetLoopRange(10, 20);
    EXPECT_FLOAT_EQ(c.GetLoopRangeScaledStart(), 5.0f);
    EXPECT_FLOAT_EQ(c.GetLoopRangeScaledEnd(), 10.0f);
}

TEST(WorldAnimClock, ReverseLinearAndTriggeredPlay)
{
    CWorldAnimCtrl c;
    SetClock(c, 10.0f, 0.5f, kLinear | kReverse | kLoop);
    EXPECT_FALSE(c.AdvanceAnimTime(1.0f / 30.0f));
    // A thirtieth of a second is one frame: 0.5 - 1 = -0.5, and adding the length 10 gives 9.5.
    EXPECT_NEAR(c.m_evalTime, 9.5f, 1e-5f) << "reverse loop wraps to the end";
    SetClock(c, 10.0f, 0.5f, kLinear | kReverse);
    // Without the loop flag the same step is cut off at 0, and the true result reports that the
    // play has ended.
    EXPECT_TRUE(c.AdvanceAnimTime(1.0f / 30.0f));
    EXPECT_EQ(c.m_evalTime, 0.0f);
    // A triggered linear play never loops.
    SetClock(c, 10.0f, 9.5f, kLinear | kLoop | kTriggered);
    // 9.5 + 1 = 10.5 is cut off at the length 10. The trigger flag outweighs the loop flag, which
    // would have wrapped it.
    EXPECT_TRUE(c.AdvanceAnimTime(1.0f / 30.0f));
    EXPECT_EQ(c.m_evalTime, 10.0f);

    // A triggered ping-pong pauses at each end until it is played again.
    SetClock(c, 10.0f, 9.5f, kPingPong | kTriggered);
    c.AdvanceAnimTime(1.0f / 30.0f);
    EXPECT_FALSE(c.IsPlaying());
    EXPECT_EQ(c.PlayDirection, CAnimCtrl::eACPD_REV);
    // The clock is paused, so a whole second leaves it alone. The 9.5 comes from the step before,
    // where 10.5 was folded back from the end by the half frame it overshot.
    c.AdvanceAnimTime(1.0f);
    EXPECT_NEAR(c.m_evalTime, 9.5f, 1e-5f);
    c.Play();
    c.m_evalTime = 0.5f;
    c.AdvanceAnimTime(1.0f / 30.0f);
    // At the start the overshoot is cut off at 0 and not folded to 0.5, unlike at the far end.
    EXPECT_EQ(c.m_evalTime, 0.0f);
    EXPECT_EQ(c.PlayDirection, CAnimCtrl::eACPD_FWD);
    EXPECT_FALSE(c.IsPlaying());
}

TEST(WorldAnimClock, SetEvalTimePastThePingPongEndComesBack)
{
    CWorldAnimCtrl c;
    SetClock(c, 60.0f, 0.0f, kPingPong);
    c.LocalDelayElapsed = 2.0f;
    c.SetEvalTime(70.0f);
    // 70 is 10 past the end of 60, so the clock lands at 60 - 10 = 50 on its way back. Setting the
    // time also clears the delay already elapsed.
    EXPECT_FLOAT_EQ(c.m_evalTime, 50.0f);
    EXPECT_EQ(c.PlayDirection, CAnimCtrl::eACPD_REV);
    EXPECT_EQ(c.LocalDelayElapsed, 0.0f);
    c.Stop();
    EXPECT_TRUE(c.IsStopped());
    // Stopping rewinds, whereas pausing keeps the time.
    EXPECT_EQ(c.m_evalTime, 0.0f);
}

class WorldAnimations : public ::testing::Test
{
  protected:
    // SetUp marks this section visible, and the tests place their instances in it; in a hidden
    // section they would neither advance nor show.
    static constexpr uint32_t kSection = 12;

    void SetUp() override
    {
        eInitModels();
        EventManager::Init();
        // The animation system comes up before the bank is loaded into it, and TearDown goes the
        // other way: the bank is unloaded first, then the system shut down.
        ASSERT_TRUE(JVGL4Anim::Initializer::InitInternal(JVGL4Anim::kAnimPoolSize, false));
        bank = std::make_unique<ChunkBuffer>(
            testsupport::ImageChunk(BCHUNK_JVGL_ANIMATIONS,
                                    animtest::BankImage({{"arm_q", 22}, {"arm_t", 22}, {"door_t", 22}})),
            0);
        ASSERT_EQ(LoaderJVGLAnimations(bank->As<bChunk>()), 1);
        const float bone1[3] = {0.0f, 0.0f, 1.0f};
        skeletonRecord = std::make_unique<animtest::SkeletonRecord>(
            std::vector<animtest::BoneSpec>{{{1, 1, 1}, -1, {0, 0, 0, 1}, {0, 0, 0}, 0},
                                            {{1, 1, 1}, 0, {0, 0, 0, 1}, {bone1[0], bone1[1], bone1[2]}, 1}});
        root.m_pName = "ROOT";
        root.m_NameHash = bStringHash("ROOT");
        root.m_pSkeleton = const_cast<JVGL4Anim::Skeleton *>(skeletonRecord->Get());
        // The global list points at a member of this fixture, so TearDown has to remove it before
        // the fixture is destroyed.
        g_loadedSkeletonList.AddTail(&root);
        savedTrack = TheRaceParameters.TrackNumber;
        TheTrackStreamer.CurrentVisibleSectionTable.Set(kSection);
    }
    void TearDown() override
    {
        EventManager::RunEvents();
        EventManager::Reset();
        // The scene goes before the chunks, because its entities refer to instances and records
        // that the chunks provide.
        TheAnimPlayer.KillWorldAnimScene(true, false);
        ServiceSpaceNodes();
        // Chunks are unloaded in reverse load order. The test-then-decrement form ends correctly
        // at index 0, where an unsigned i >= 0 would never be false.
        for (size_t i = chunks.size(); i-- > 0;)
            Unload(chunks[i]->As<bChunk>());
        chunks.clear();
        EXPECT_EQ(TheWorldAnimInstanceDirectory.GetNumLoadedInstances(), 0);
        EXPECT_TRUE(TheWorldAnimInstanceDirectory.GetTreeInfoList().empty());
        EXPECT_EQ(NumWorldAnimEntities + NumWorldAnimTrees + NumWorldAnimCtrls, 0);
        TheWorldAnimInstanceDirectory.DeInit(true, false);
        // One test drives this flag to 1, and left there it would switch world animations off for
        // the tests that follow.
        DisableWorldAnimations = 0;
        TheTrackStreamer.CurrentVisibleSectionTable.Clear(kSection);
        TheRaceParameters.TrackNumber = savedTrack;
        g_loadedSkeletonList.Remove(&root);
        UnloaderJVGLAnimations(bank->As<bChunk>());
        JVGL4Anim::Initializer::ShutdownInternal();
    }

    static int Load(bChunk *c)
    {
        // The chunk is offered to each loader in turn; the plain | calls all four, where || would
        // stop at the first that takes it. A result of 0 means that none did.
        return LoaderWorldAnimEntityData(c) | LoaderWorldAnimTreeMarker(c) | LoaderWorldAnimDirectoryData(c) |
               LoaderWorldAnimInstanceEntry(c);
    }
    static int Unload(bChunk *c)
    {
        return UnloaderWorldAnimEntityData(c) | UnloaderWorldAnimTreeMarker(c) | UnloaderWorldAnimDirectoryData(c) |
               UnloaderWorldAnimInstanceEntry(c);
    }
    void Give(const std::vector<uint8_t> &bytes)
    {
        // Each buffer has its own allocation, so its bytes stay put when the vector grows. They
        // have to, since loaded trees point into them until Unload.
        chunks.push_back(std::make_unique<ChunkBuffer>(bytes, 0));
        ASSERT_EQ(Load(chunks.back()->As<bChunk>()), 1);
    }
    // A tree "arm" of a hidden root and a moving, modelled arm under it, placed once.
    void ArmTree(WorldAnimInstanceSpec spec = {})
    {
        spec.tree = Hash("arm");
        // Section 0 counts as not set and is replaced by the visible one, so this helper cannot
        // place a tree in section 0.
        if (spec.section == 0)
            spec.section = kSection;
        // The instance chunk has to come first: a marker that arrives before the directory is
        // started turns world animations off.
        Give(testsupport::WorldAnimInstanceChunk({spec}));
        // The root node bears the tree's own name. The last field is the parent's index in load
        // order, -1 for none, so the bar hangs under record 0; its 7 and 8 are levels of detail
        // that an instance can override.
        WorldAnimNodeSpec rootNode{Hash("arm"), 0, Hash("base"), 0, 0, Hash("arm"), 0, 0, -1};
        WorldAnimNodeSpec armNode{Hash("arm_bar"), Hash("arm"), Hash("bar"), 7, 8, Hash("arm"), Hash("arm"), 3, 0};
        Give(testsupport::WorldAnimNodeChunk({rootNode, armNode}));
        // The marker closes the tree: the node records given since the last marker become "arm".
        Give(testsupport::WorldAnimMarkerChunk(Hash("arm")));
    }
    CWorldAnimEntityTree *Start()
    {
        StartWorldAnimations();
        CAnimWorldScene *scene = TheAnimPlayer.GetWorldAnimScene();
        return scene != nullptr ? scene->GetAnimTreeFromHash(Hash("arm")) : nullptr;
    }
    // Relies on the root being ordered first and the bar second; at() throws if the tree has no
    // second entity.
    static CWorldAnimEntity *Bar(CWorldAnimEntityTree *tree) { return tree->instantiated_world_anim_entities.at(1); }
    static uint32_t Hash(const char *name) { return bStringHash(name); }

    animtest::HookedAllocations hooks;
    std::unique_ptr<ChunkBuffer> bank;
    std::unique_ptr<animtest::SkeletonRecord> skeletonRecord;
    CAnimSkeleton root;
    int savedTrack = 0;
    std::vector<std::unique_ptr<ChunkBuffer>> chunks;
};

TEST_F(WorldAnimations, AMarkerBeforeTheDirectoryIsStartedTurnsWorldAnimationsOff)
{
    Give(testsupport::WorldAnimNodeChunk({{Hash("a"), 0, 0, 0, 0, Hash("a"), 0, 0, -1}}));
    Give(testsupport::WorldAnimMarkerChunk(Hash("a")));
    EXPECT_EQ(DisableWorldAnimations, 1);
    Give(testsupport::WorldAnimInstanceChunk({{1, Hash("a")}}));
    // -1 stands for a directory that was never started. Give still requires a loader to return 1,
    // so an ignored chunk counts as handled.
    EXPECT_EQ(TheWorldAnimInstanceDirectory.GetNumInstanceEntries(), -1);
    EXPECT_EQ(TheWorldAnimInstanceDirectory.GetNumLoadedInstances(), 0) << "later chunks are taken and ignored";
}

TEST_F(WorldAnimations, TreeRecordsAreOrderedByParentAndLinked)
{
    Give(testsupport::WorldAnimInstanceChunk({{1, Hash("t")}}));
    // Load order r0 (root), r1 under r0, r2 under r0, r3 under r1.
    Give(testsupport::WorldAnimNodeChunk({{1, 0, 0, 0, 0, Hash("t"), 0, 0, -1},
                                          {2, 1, 0, 0, 0, Hash("t"), 0, 0, 0},
                                          {3, 1, 0, 0, 0, Hash("t"), 0, 0, 0},
                                          {4, 2, 0, 0, 0, Hash("t"), 0, 0, 1}},
                                         40));
    Give(testsupport::WorldAnimMarkerChunk(Hash("t")));
    WorldAnimEntityTreeInfo *info = TheWorldAnimInstanceDirectory.GetAnimTreeInfo(Hash("t"));
    ASSERT_NE(info, nullptr);
    std::vector<uint32_t> order;
    for (const WorldAnimEntityInfo *r : info->loaded_world_anim_entity_chunks)
        order.push_back(r->mThisInstanceNameHash);
    // The parent indices are -1, 0, 0 and 1. Records 2 and 3 share parent 0 and change places,
    // which gives 1, 3, 2, 4.
    EXPECT_EQ(order, (std::vector<uint32_t>{1, 3, 2, 4}))
        << "equal parents in reverse load order; the tail is no record";
    const auto &list = info->loaded_world_anim_entity_chunks;
    EXPECT_EQ(list[0]->mParentEntityInfo.Get(), nullptr);
    // A parent index counts in load order, not in the sorted list: record 4 names index 1, which
    // is record 2, although record 3 now sits in that place.
    EXPECT_EQ(list[3]->mParentEntityInfo->mThisInstanceNameHash, 2u);

    // The nodes' chunk going first leaves no tree pointing into it.
    Unload(chunks[1]->As<bChunk>());
    EXPECT_TRUE(info->loaded_world_anim_entity_chunks.empty());
}

TEST_F(WorldAnimations, AParentIndexPastTheTreeIsRefused)
{
    Give(testsupport::WorldAnimInstanceChunk({{1, Hash("t")}}));
    // Two records allow the parent indices 0 and 1, so 2 is the first one out of range.
    Give(testsupport::WorldAnimNodeChunk({{1, 0, 0, 0, 0, Hash("t"), 0, 0, -1}, {2, 1, 0, 0, 0, Hash("t"), 0, 0, 2}}));
    Give(testsupport::WorldAnimMarkerChunk(Hash("t")));
    EXPECT_EQ(TheWorldAnimInstanceDirectory.GetAnimTreeInfo(Hash("t")), nullptr);
    // The next tree starts afresh.
    Give(testsupport::WorldAnimNodeChunk({{5, 0, 0, 0, 0, Hash("u"), 0, 0, -1}}));
    Give(testsupport::WorldAnimMarkerChunk(Hash("u")));
    ASSERT_NE(TheWorldAnimInstanceDirectory.GetAnimTreeInfo(Hash("u")), nullptr);
    // A size of 1 shows that the refused tree's two records were dropped and not carried into this
    // one.
    EXPECT_EQ(TheWorldAnimInstanceDirectory.GetAnimTreeInfo(Hash("u"))->loaded_world_anim_entity_chunks.size(), 1u);
}

TEST_F(WorldAnimations, InstancesArePlacedOnlyOnTheirTracks)
{
    // Bytes from the high one down 0, 9, 20, 30: tracks 20 to 30 and 0 to 9.
    WorldAnimInstanceSpec spec;
    spec.trackNum = (0u << 24) | (9u << 16) | (20u << 8) | 30u;
    ArmTree(spec);
    // The steps are called separately here instead of through StartWorldAnimations, so that one
    // instance can be tried on several tracks.
    TheWorldAnimInstanceDirectory.Init();
    TheAnimPlayer.InitWorldAnimScene();
    CAnimWorldScene *scene = TheAnimPlayer.GetWorldAnimScene();
    ASSERT_NE(scene, nullptr);
    WorldAnimInstance *instance = TheWorldAnimInstanceDirectory.GetInstanceList().at(0);
    const struct
    {
        int track;
        bool placed;
    } rows[] = {{2020, true}, {130, true}, {1009, true}, {0, true}, {2019, false}, {31, false}, {10, false}};
    // The rows agree with testing the last two digits of the track against ranges that include
    // both ends: 2020 gives 20 and 1009 gives 9, both placed, while 2019 gives 19 and falls
    // between the ranges.
    for (const auto &row : rows)
    {
        TheRaceParameters.TrackNumber = row.track;
        CWorldAnimEntityTree *tree = scene->InstantiateAnimTree(instance);
        EXPECT_EQ(tree != nullptr, row.placed) << row.track;
    }
    scene->ClearAllAnimations();
}

TEST_F(WorldAnimations, InstantiationPlacesTheRootAndOverridesTheLevelsOfDetail)
{
    WorldAnimInstanceSpec spec;
    spec.lodb = 0x11;
    spec.lodz = 0x22;
    // Element 12 is the x translation, which has to arrive in row v3 of the root's space node.
    spec.matrix[12] = 5.0f;
    ArmTree(spec);
    CWorldAnimEntityTree *tree = Start();
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->instantiated_world_anim_entities.size(), 2u);
    CWorldAnimEntity *root = tree->instantiated_world_anim_entities[0];
    EXPECT_EQ(tree->root_entity, root);
    EXPECT_EQ(root->GetWorldModel(), nullptr) << "the tree's own node has no model";
    EXPECT_EQ(root->GetAnimCtrl(), nullptr) << "no animation of the root is loaded";
    EXPECT_FLOAT_EQ(root->GetSpaceNode()->LocalMatrix.v3.x, 5.0f);
    CWorldAnimEntity *bar = Bar(tree);
    EXPECT_EQ(bar->GetSpaceNode()->GetParent(), root->GetSpaceNode());
    // The instance's 0x11 and 0x22 replace the 7 and 8 that the node record carries.
    EXPECT_EQ(bar->GetEntityInfo().mLODB, 0x11u);
    EXPECT_EQ(bar->GetEntityInfo().mLODZ, 0x22u);
    EXPECT_EQ(bar->GetEntityInfo().instance_data.Get(), TheWorldAnimInstanceDirectory.GetInstanceList()[0]);
    ASSERT_NE(bar->GetAnimCtrl(), nullptr);
    EXPECT_EQ(bar->GetAnimCtrl()->m_flags & (kLinear | kLoop), kLinear | kLoop) << "no play flags: linear, looping";
    EXPECT_TRUE(bar->IsPlaying()) << "no trigger: plays at once";
    EXPECT_EQ(tree->mControlScenarioType, eCST_ERROR);
}

TEST_F(WorldAnimations, ATriggeredTreeWaitsInPingPong)
{
    WorldAnimInstanceSpec spec;
    spec.startTrigger = 0x1234;
    ArmTree(spec);
    CWorldAnimEntityTree *tree = Start();
    ASSERT_NE(tree, nullptr);
    CWorldAnimCtrl *ctrl = Bar(tree)->GetAnimCtrl();
    ASSERT_NE(ctrl, nullptr);
    EXPECT_FALSE(ctrl->IsPlaying());
    // The mask includes the linear bit, so this also proves that the linear default was not added
    // beside ping-pong.
    EXPECT_EQ(ctrl->m_flags & (kLinear | kPingPong | kTriggered), kPingPong | kTriggered);
    EXPECT_EQ(tree->mControlScenarioType, eCST_TriggerZone);
}

TEST_F(WorldAnimations, ControlPlaysPausesAndStopsWholeTrees)
{
    ArmTree();
    CWorldAnimEntityTree *tree = Start();
    ASSERT_NE(tree, nullptr);
    CWorldAnimEntity *bar = Bar(tree);
    CWorldAnimCtrl *ctrl = bar->GetAnimCtrl();
    ASSERT_NE(ctrl, nullptr);
    // Length and time are set by hand so that the expected numbers do not depend on the animation
    // in the bank.
    ctrl->m_animLength = 60.0f;
    ctrl->m_evalTime = 20.0f;
    // The last two arguments are pause and stop; with both false the tree plays.
    ControlWorldAnim(Hash("arm"), 0.0f, false, true);
    EXPECT_TRUE(ctrl->IsStopped());
    EXPECT_FALSE(bar->GetWorldModel()->IsEnabled()) << "stop hides";
    ctrl->m_evalTime = 20.0f;
    ControlWorldAnim(Hash("arm"), -1.0f, false, false);
    EXPECT_TRUE(ctrl->IsPlaying());
    EXPECT_FLOAT_EQ(ctrl->m_evalTime, 20.0f) << "a negative time leaves the clock alone";
    EXPECT_TRUE(bar->GetWorldModel()->IsEnabled());
    ControlWorldAnim(Hash("arm"), 1.0f, true, false);
    EXPECT_FALSE(ctrl->IsPlaying());
    EXPECT_TRUE(bar->GetWorldModel()->IsEnabled()) << "pause shows";
    // The time is set first: from 0, one second of the still playing clock is run.
    EXPECT_FLOAT_EQ(ctrl->m_evalTime, 30.0f);
    ControlWorldAnim(Hash("arm"), 1.0f, true, false);
    EXPECT_EQ(ctrl->m_evalTime, 0.0f) << "a paused clock is only set back";
    ctrl->m_evalTime = 20.0f;
    ControlWorldAnim(Hash("arm"), 0.0f, true, false);
    EXPECT_EQ(ctrl->m_evalTime, 0.0f) << "0 is a time to set";
    // An unknown tree name changes nothing: the clock is still paused from the calls before and
    // not stopped.
    ControlWorldAnim(Hash("nothing"), 0.0f, false, true);
    EXPECT_FALSE(ctrl->IsStopped());
}

TEST_F(WorldAnimations, AnInstanceInAHiddenSectionNeitherAdvancesNorShows)
{
    ArmTree();
    CWorldAnimEntityTree *tree = Start();
    ASSERT_NE(tree, nullptr);
    CWorldAnimCtrl *ctrl = Bar(tree)->GetAnimCtrl();
    ASSERT_NE(ctrl, nullptr);
    ctrl->m_animLength = 60.0f;
    TheAnimPlayer.UpdateTime(0.5f);
    // Half a second at 30 frames a second is 15 frames. The clock must still read 15 after the
    // hidden update, where a running one would read 30.
    EXPECT_FLOAT_EQ(ctrl->m_evalTime, 15.0f);
    EXPECT_TRUE(Bar(tree)->GetWorldModel()->IsEnabled());
    TheTrackStreamer.CurrentVisibleSectionTable.Clear(kSection);
    TheAnimPlayer.UpdateTime(0.5f);
    EXPECT_FLOAT_EQ(ctrl->m_evalTime, 15.0f);
    EXPECT_FALSE(Bar(tree)->GetWorldModel()->IsEnabled());
}

TEST_F(WorldAnimations, GenericCutSceneMessagesSetSpeedOrTime)
{
    ArmTree();
    CWorldAnimEntityTree *tree = Start();
    ASSERT_NE(tree, nullptr);
    CWorldAnimCtrl *ctrl = Bar(tree)->GetAnimCtrl();
    ASSERT_NE(ctrl, nullptr);
    ctrl->m_animLength = 60.0f;
    IControlScenario *scenario = TheWorldAnimInstanceDirectory.GetControlScenario(eCST_NIS_Generic);
    ASSERT_NE(scenario, nullptr);
    // A scenario type can be valid and still have no handler, so callers have to allow for null.
    EXPECT_EQ(TheWorldAnimInstanceDirectory.GetControlScenario(eCST_TriggerZone), nullptr);

    GenericNISControlScenarioInfo info{0.5f, 0.0f, Hash("arm_bar")};
    scenario->HandleEventMessage(tree, WAM_NIS_GENERIC_CONTROL_MSG, &info);
    // The first field is a fraction of the animation: 0.5 x 60 = 30. At 1.0 the clock goes to the
    // end and pauses there.
    EXPECT_FLOAT_EQ(ctrl->m_evalTime, 30.0f);
    info = {1.0f, 0.0f, Hash("arm_bar")};
    scenario->HandleEventMessage(tree, WAM_NIS_GENERIC_CONTROL_MSG, &info);
    EXPECT_FALSE(ctrl->IsPlaying());
    EXPECT_FLOAT_EQ(ctrl->m_evalTime, 60.0f);
    info = {0.0f, 120.0f, Hash("arm_bar")};
    // The same data under another message must have no effect; the modifier is still 1 afterwards.
    scenario->HandleEventMessage(tree, WAM_START_TRIGGER, &info);
    EXPECT_FLOAT_EQ(ctrl->m_f_speed_modifier, 1.0f) << "only the generic message is acted on";
    scenario->HandleEventMessage(tree, WAM_NIS_GENERIC_CONTROL_MSG, &info);
    // The second field is how many frames the whole animation should take, so 60 / 120 gives a
    // modifier of 0.5, and the clock that was paused at the end plays again.
    EXPECT_FLOAT_EQ(ctrl->m_f_speed_modifier, 0.5f);
    EXPECT_TRUE(ctrl->IsPlaying());
    EXPECT_FLOAT_EQ(ctrl->GetAnimLengthInSeconds(), 4.0f) << "the whole animation takes 120 frames";
}

TEST_F(WorldAnimations, TollBoothArmsStartHiddenAndShowWhenReset)
{
    WorldAnimInstanceSpec spec;
    spec.tree = Hash("EN_TollBoothArm_02");
    spec.section = kSection;
    Give(testsupport::WorldAnimInstanceChunk({spec}));
    Give(testsupport::WorldAnimNodeChunk(
        {{Hash("EN_TollBoothArm_02"), 0, 0, 0, 0, Hash("EN_TollBoothArm_02"), 0, 0, -1},
         {Hash("bar"), 0, Hash("bar"), 0, 0, Hash("EN_TollBoothArm_02"), Hash("arm"), 3, 0}}));
    Give(testsupport::WorldAnimMarkerChunk(Hash("EN_TollBoothArm_02")));
    StartWorldAnimations();
    CWorldAnimEntityTree *tree = TheAnimPlayer.GetWorldAnimScene()->GetAnimTreeFromHash(Hash("EN_TollBoothArm_02"));
    ASSERT_NE(tree, nullptr);
    CWorldAnimEntity *bar = Bar(tree);
    // The spec sets no trigger, which lets the "arm" tree of the other tests play at once; this
    // tree starts stopped and hidden instead.
    EXPECT_TRUE(bar->GetAnimCtrl()->IsStopped());
    EXPECT_FALSE(bar->GetWorldModel()->IsEnabled());
    ResetWorldAnimations();
    // A reset leaves the arm paused, neither stopped nor playing, and that is enough to show its
    // model.
    EXPECT_EQ(bar->GetAnimCtrl()->PlayState, CAnimCtrl::eACPS_PAUSED);
    EXPECT_TRUE(bar->GetWorldModel()->IsEnabled());
}
} // namespace

namespace
{
TEST_F(WorldAnimations, PlacementsPastThePoolsAreRefusedNotGrown)
{
    std::vector<WorldAnimInstanceSpec> many(70);
    for (size_t i = 0; i < many.size(); ++i)
    {
        many[i].id = static_cast<uint32_t>(i);
        many[i].tree = Hash("t");
        many[i].section = kSection;
    }
    Give(testsupport::WorldAnimInstanceChunk(many));
    Give(testsupport::WorldAnimNodeChunk({{Hash("t"), 0, 0, 0, 0, Hash("t"), 0, 0, -1}}));
    Give(testsupport::WorldAnimMarkerChunk(Hash("t")));
    StartWorldAnimations();
    // Of the 70 instances 66 are placed and the last four get no tree. They share one loaded tree
    // of a single node, so the limit is on placements and not on loaded records.
    EXPECT_EQ(TheAnimPlayer.GetWorldAnimScene()->mInstancedAnimTreeList.CountElements(), 66);
    EXPECT_EQ(NumWorldAnimTrees, 66);
}
} // namespace

namespace
{
TEST_F(WorldAnimations, TheTriggerEventHidesBeforePausingBeforePlaying)
{
    ArmTree();
    CWorldAnimEntityTree *tree = Start();
    ASSERT_NE(tree, nullptr);
    CWorldAnimCtrl *ctrl = Bar(tree)->GetAnimCtrl();
    ASSERT_NE(ctrl, nullptr);
    ctrl->m_animLength = 60.0f;
    // Creating the event carries it out, so the effect is checked on the next line. Both the pause
    // and the hide flag are set, and hiding wins: the clock is stopped, not just paused.
    new ENISWorldAnimTrigger("arm", 0.0f, 1, 1);
    EXPECT_TRUE(ctrl->IsStopped());
    EXPECT_FALSE(Bar(tree)->GetWorldModel()->IsEnabled());
    // The negative time leaves the clock alone, and with both flags clear the tree plays and shows
    // again.
    new ENISWorldAnimTrigger("arm", -1.0f, 0, 0);
    EXPECT_TRUE(ctrl->IsPlaying());
    EXPECT_TRUE(Bar(tree)->GetWorldModel()->IsEnabled());
    new ENISWorldAnimTrigger("arm", 0.5f, 1, 0);
    EXPECT_FALSE(ctrl->IsPlaying());
    // The clock goes to 0 and runs for 0.5 s x 30 = 15 frames before the pause takes hold. Pausing
    // first would have left it at 0.
    EXPECT_FLOAT_EQ(ctrl->m_evalTime, 15.0f) << "set while playing, then paused";
    new ENISWorldAnimTrigger("", 0.0f, 0, 1);
    EXPECT_FALSE(ctrl->IsStopped()) << "no tree name: nothing";
}
} // namespace
