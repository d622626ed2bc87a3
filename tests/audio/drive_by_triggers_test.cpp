/*
 * Checks how passing objects become whoosh sounds, and how world objects such as fountains gain
 * and lose sound states. Reports reach the drive-by manager in three ways: straight from a test,
 * from roadside triggers by way of the event manager, and from props with wake-up triggers near
 * the car or camera. The manager then refuses the report, uses a free state or takes over a busy
 * one. The fixtures write the player's car into static sound camera fields, which the update
 * methods read, and take their pointers out again at the end.
 */
#include "attrib/attrib_classes.h"
#include "audio/drive_by_triggers.h"
#include "audio/jvx_sound.h"
#include "audio/sound_control.h"
#include "audio/stitch_playback.h"
#include "physics/smackable_trigger.h"
#include "sfx/sfxobj_woosh.h"
#include "sound_framework_fixture.h"
#include "support/model_fake.h"
#include "support/render_writer.h"
#include "support/smackable_vault.h"
#include "support/stitch_writer.h"
#include "support/track_writer.h"
#include "support/trigger_pack_writer.h"
#include "render/models.h"
#include "track/event_manager.h"
#include "track/visible_section.h"
#include "world/wgrid.h"
#include "world/world_fixture.h"
#include "world/wtrigger_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using sndfwtest::FrameworkTest;

constexpr int kWooshStitches = 90;

// The drive-by manager of the sound manager with its six whoosh states, over woosh stitches that
// play until they are deleted, and the first player's car at the origin.
class DriveByManagerTest : public FrameworkTest
{
  protected:
    // The global sound pointer and the stitches are in place before the drive-by manager is
    // obtained. The car is written last, through Drive, so every case begins with it standing
    // still at the origin.
    void SetUp() override
    {
        FrameworkTest::SetUp();
        g_pJVXSound = &mSound;
        mSound.m_eSndGameMode = SND_FREEROAM;
        mStitches = std::make_unique<testsupport::LoadedStitchContainer>(
            mSound, testsupport::IndexedStitches(kWooshStitches, STICH_TYPE_WOOSH));
        mHold = std::make_unique<sndfwtest::DriveByManagerHold>(mSound);
        mDriveBys = mHold->Get();
        mPlayerState = mCars.AddState<JVXTunerCar>(0);
        mPlayerState->m_pCar = &mPlayer;
        SndCamera::m_PLayerCars[0] = mPlayerState;
        Drive(bVector3(0.0f, 0.0f, 0.0f));
    }
    void TearDown() override
    {
        // The static camera array and the car state would otherwise keep pointers to objects that
        // belong to this fixture and end with it. The manager is then let go before the stitches
        // its states play.
        SndCamera::m_PLayerCars[0] = nullptr;
        mPlayerState->m_pCar = nullptr;
        mHold.reset();
        mStitches.reset();
        g_pJVXSound = nullptr;
        FrameworkTest::TearDown();
    }

    // The player's car at the origin with this velocity (render axes, m/s), as the sound cameras
    // see it.
    void Drive(const bVector3 &velocity)
    {
        // The same motion is written to the car and to the sound cameras, as vectors and as a
        // plain speed. They have to agree, so tests that use the origin go through here and not
        // through the single fields.
        mPlayer.mVel0 = velocity;
        SndCamera::m_v3WorldCarPos[0] = bVector3(0.0f, 0.0f, 0.0f);
        SndCamera::m_WorldCarPos[0] = bVector2(0.0f, 0.0f);
        SndCamera::m_v3WorldCarVel[0] = velocity;
        SndCamera::m_WorldCarVel[0] = bLength(&velocity);
    }
    // Runs one update of a sixtieth of a second. It does not move the car, so repeated frames see
    // the same position until a test calls Drive again.
    void Frame()
    {
        mDriveBys->UpdateParams(1.0f / 60.0f);
        mDriveBys->ProcessUpdate();
    }
    std::vector<stDriveByInfo> Whooshes() const { return mHold->Playing(); }
    int Playing() const { return mDriveBys->GetAttachedStateCount(); }
    void StopAll()
    {
        // Detaches every state in the manager's list, busy or not. The next link is read after
        // Detach, so Detach has to leave the state in the list.
        for (CSTATE_Base *s = mDriveBys->m_pHeadStateObj; s != nullptr; s = s->m_pNextState)
            s->Detach();
    }
    // A report as the world or a car gives it; true when a state took it.
    bool Report(eDRIVE_BY_TYPE type, const bVector3 &at, unsigned int id = 0)
    {
        stDriveByInfo info;
        info.eDriveByType = type;
        info.pJVXCar = mPlayerState;
        info.ClosingVelocity = 30.0f;
        info.vLocation = at;
        info.UniqueID = id;
        // GetFreeState makes the decision: null means the report is refused, as for a repeat, a
        // pause or states that all outrank it. A state it returns may have been busy with a lower
        // or equal drive-by, which Attach then replaces.
        CSTATE_Base *state = mDriveBys->GetFreeState(&info);
        if (state != nullptr)
            state->Attach(&info);
        return state != nullptr;
    }

    // Declared before the stitches and the manager hold, which are both built on it, so it is
    // destroyed after them.
    JVXSound mSound;
    std::unique_ptr<testsupport::LoadedStitchContainer> mStitches;
    std::unique_ptr<sndfwtest::DriveByManagerHold> mHold;
    CSTATEMGR_DriveBy *mDriveBys = nullptr;
    sndfwtest::FixtureManager mCars;
    JVX_CarState mPlayer{Sound::CONTEXT_PLAYER};
    JVXTunerCar *mPlayerState = nullptr;
};

// Places count as the same object at 0.3 m and 0.4 m apart but not at 0.5 m, and the type plays no
// part in that. For cars, the id and the type must both match for a report to be a repeat.
TEST_F(DriveByManagerTest, AnObjectStillWhooshingIsNotReportedAgain)
{
    const bVector3 post(5.0f, 2.0f, 0.0f);
    ASSERT_TRUE(Report(DRIVE_BY_LAMPPOST, post));
    Frame();
    ASSERT_EQ(Playing(), 1) << "the woosh plays on";
    EXPECT_FALSE(Report(DRIVE_BY_LAMPPOST, bVector3(5.3f, 2.0f, 0.0f))) << "0.3 m on: the same post";
    EXPECT_FALSE(Report(DRIVE_BY_TREE, bVector3(5.0f, 2.4f, 0.0f))) << "whatever its type";
    EXPECT_TRUE(Report(DRIVE_BY_LAMPPOST, bVector3(5.5f, 2.0f, 0.0f))) << "0.5 m on: another post";

    // A car's drive-by is known by its id while it whooshes.
    ASSERT_TRUE(Report(DRIVE_BY_AI_CAR, bVector3(20.0f, 0.0f, 0.0f), 7));
    EXPECT_FALSE(Report(DRIVE_BY_AI_CAR, bVector3(30.0f, 0.0f, 0.0f), 7));
    EXPECT_TRUE(Report(DRIVE_BY_TRAFFIC, bVector3(40.0f, 0.0f, 0.0f), 7)) << "another type";
    EXPECT_TRUE(Report(DRIVE_BY_AI_CAR, bVector3(50.0f, 0.0f, 0.0f), 8));
    // Two posts, car 7, traffic 7 and car 8 make five. That is below the six states, so no report
    // here succeeded by taking over a busy state.
    EXPECT_EQ(Playing(), 5);

    // Once its woosh ended, the post may whoosh again.
    StopAll();
    EXPECT_TRUE(Report(DRIVE_BY_LAMPPOST, post));
}

TEST_F(DriveByManagerTest, WithEveryStateBusyTheFirstCreatedOfEqualOrLowerRankGivesWay)
{
    // The trees stand 10 m apart, so none is refused as a repeat of another and all the states
    // fill up.
    for (int i = 0; i < CSTATEMGR_DriveBy::kNumStates; ++i)
        ASSERT_TRUE(Report(DRIVE_BY_TREE, bVector3(10.0f * static_cast<float>(i), 0.0f, 0.0f)));
    ASSERT_TRUE(Report(DRIVE_BY_LAMPPOST, bVector3(0.0f, 50.0f, 0.0f)));
    std::vector<stDriveByInfo> played = Whooshes();
    ASSERT_EQ(played.size(), 6u);
    EXPECT_EQ(played[0].eDriveByType, DRIVE_BY_LAMPPOST) << "the first-created state taken over";
    EXPECT_EQ(played[0].vLocation.y, 50.0f);

    // The first state now holds the lamp post, which outranks a tree, so the search passes over it
    // and the second state, still a tree, gives way.
    ASSERT_TRUE(Report(DRIVE_BY_TREE, bVector3(0.0f, 60.0f, 0.0f))) << "equal rank";
    played = Whooshes();
    ASSERT_EQ(played.size(), 6u);
    EXPECT_EQ(played[0].eDriveByType, DRIVE_BY_LAMPPOST);
    EXPECT_EQ(played[1].vLocation.y, 60.0f);

    StopAll();
    // Distinct places again, this time filling every state with the rank that a smokable cannot
    // displace but another camera-by can.
    for (int i = 0; i < CSTATEMGR_DriveBy::kNumStates; ++i)
        ASSERT_TRUE(Report(DRIVE_BY_CAMERA_BY, bVector3(0.0f, -10.0f * static_cast<float>(i + 1), 0.0f)));
    EXPECT_FALSE(Report(DRIVE_BY_SMOKABLE, bVector3(0.0f, 90.0f, 0.0f))) << "every state outranks it";
    EXPECT_TRUE(Report(DRIVE_BY_CAMERA_BY, bVector3(0.0f, 90.0f, 0.0f)));
}

TEST_F(DriveByManagerTest, NothingWhooshesWhilePaused)
{
    // The same report is made during and after the pause, so the pause is the only difference
    // between the refusal and the success.
    SetSoundControlState(true, SNDSTATE_PAUSE, "test");
    EXPECT_FALSE(Report(DRIVE_BY_LAMPPOST, bVector3(5.0f, 0.0f, 0.0f)));
    SetSoundControlState(false, SNDSTATE_PAUSE, "test");
    EXPECT_TRUE(Report(DRIVE_BY_LAMPPOST, bVector3(5.0f, 0.0f, 0.0f)));
}

// One cycle lasts five frames. Six are run to show both the wrap from 0 to 4 and the count going
// on from there.
TEST_F(DriveByManagerTest, TheWooshCheckCounterCyclesFourToZero)
{
    std::vector<int> seen;
    for (int i = 0; i < 6; ++i)
    {
        Frame();
        seen.push_back(mDriveBys->WooshCheckFrameCntr);
    }
    EXPECT_EQ(seen, (std::vector<int>{3, 2, 1, 0, 4, 3}));
}

// ---- roadside triggers ----

constexpr int kSection = 2101;
// A roadside trigger with this name hash whooshes as a tree; the tests expect a lamp post for the
// other name they use.
constexpr uint32_t kTreeHash = CSTATEMGR_DriveBy::kTreeNameHash;

// The drivable section round the origin and its roadside triggers, loaded while the test runs.
class RoadsideTest : public DriveByManagerTest
{
  protected:
    void SetUp() override
    {
        DriveByManagerTest::SetUp();
        // The event manager is started before any trigger pack is placed, and TearDown unloads the
        // triggers before it shuts the manager down.
        emEventManagerInit();
        testsupport::VisibilitySpec spec;
        // The section is a square reaching 100 m from the origin on each side and is its own only
        // drivable section, so a car outside it is on no section at all.
        spec.boundaries = {testsupport::SquareOutline(kSection, bVector2(-100, -100), bVector2(100, 100))};
        spec.drivables = {{kSection, {kSection}}};
        mSections = std::make_unique<testsupport::LoadedChunks>(testsupport::WriteVisibleSections(spec));
    }
    void TearDown() override
    {
        mTriggers.reset();
        mSections.reset();
        // Loading the sections made the boundary marker's model (once models have a pool): it
        // would wait for its solid on the unattached list into the next case.
        CloseVisibleZones();
        emEventManagerShutdown();
        DriveByManagerTest::TearDown();
    }
    void Place(const std::vector<testsupport::EventTriggerDesc> &triggers)
    {
        // Without this reset, the assignment below would load the new pack while the old one was
        // still loaded, since the right side is built before the old value is destroyed.
        mTriggers.reset();
        mTriggers = std::make_unique<testsupport::LoadedChunks>(
            testsupport::EventTriggerPackChunk(testsupport::OneLeafTriggerPack(kSection, triggers)));
    }
    static testsupport::EventTriggerDesc Trigger(uint32_t nameHash, uint32_t eventID, float x, float y)
    {
        testsupport::EventTriggerDesc t;
        t.nameHash = nameHash;
        t.eventID = eventID;
        t.position[0] = x;
        t.position[1] = y;
        t.radius = 2.0f;
        return t;
    }

    std::unique_ptr<testsupport::LoadedChunks> mSections;
    std::unique_ptr<testsupport::LoadedChunks> mTriggers;
};

// With the models' pool made by an earlier case, the sections' boundary marker goes with the case.
TEST(RoadsideOrder, ACaseAfterOneThatMadeTheModelsPoolLeavesNoModelWaiting)
{
    // Deriving from the fixture gives access to its protected SetUp and TearDown, so a whole case
    // can run inside this one. TestBody is defined only because the base class requires it.
    struct Case : RoadsideTest
    {
        void Run()
        {
            SetUp();
            TearDown();
        }
        void TestBody() override {}
    };
    eInitModels();
    // The temporary fixture is destroyed at the end of this statement, so the list is examined
    // after everything the case owned is gone.
    Case().Run();
    EXPECT_TRUE(UnattachedModelList.IsEmpty());
}

// The car looks 0.15 s ahead: a trigger holding that point whooshes by its name.
TEST_F(RoadsideTest, ATriggerJustAheadWhooshesAsATreeOrALampPost)
{
    const struct
    {
        const char *what;
        float speed;
        uint32_t nameHash;
        uint32_t eventID;
        bool whooshes;
        eDRIVE_BY_TYPE type;
    } rows[] = {
        {"tree at 4.9", 4.9f, kTreeHash, 0x10007, false, DRIVE_BY_TREE},
        {"tree at 5.0", 5.0f, kTreeHash, 0x10007, true, DRIVE_BY_TREE},
        {"post at 20", 20.0f, 0x12345678, 0x10007, true, DRIVE_BY_LAMPPOST},
        {"another event", 20.0f, kTreeHash, 0x10006, false, DRIVE_BY_TREE},
    };
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.what);
        StopAll();
        // The look-ahead point is 0.15 s of travel along x: 0.75 m at 5 m/s, 3 m at 20.
        const float x = row.speed * 0.15f + 1.0f;
        // The centre lies 1 m beyond the look-ahead point and 1 m to the side, about 1.41 m away
        // and inside the 2 m radius. This holds for every row, so the tree at 4.9 m/s is silent
        // because of its speed and the last row because of its event id.
        Place({Trigger(row.nameHash, row.eventID, x, 1.0f)});
        Drive(bVector3(row.speed, 0.0f, 0.0f));
        Frame();
        // The update only raises the trigger's event. The whoosh starts when the event is
        // processed, so the states must be read after this call.
        emProcessAllEvents();
        const std::vector<stDriveByInfo> played = Whooshes();
        if (!row.whooshes)
        {
            EXPECT_TRUE(played.empty());
            continue;
        }
        ASSERT_EQ(played.size(), 1u);
        EXPECT_EQ(played[0].eDriveByType, row.type);
        EXPECT_EQ(played[0].pJVXCar, mPlayerState);
        EXPECT_EQ(played[0].ClosingVelocity, row.speed);
        EXPECT_EQ(played[0].vLocation.x, x);
        EXPECT_EQ(played[0].vLocation.y, 1.0f);
        EXPECT_EQ(played[0].UniqueID, 0u);
    }
}

// The look-ahead point stays at 1.5 m, which is 1.5 m from the trigger's centre and within its
// radius in all five frames. However often the trigger is found, it must count as the post that is
// already whooshing.
TEST_F(RoadsideTest, APostStaysOneWhooshWhileTheCarPassesIt)
{
    Place({Trigger(0x12345678, 0x10007, 3.0f, 0.0f)});
    Drive(bVector3(10.0f, 0.0f, 0.0f));
    for (int i = 0; i < 5; ++i)
    {
        Frame();
        emProcessAllEvents();
    }
    EXPECT_EQ(Playing(), 1);
}

TEST_F(RoadsideTest, OffTheDrivableSectionsNothingIsLookedUp)
{
    Place({Trigger(kTreeHash, 0x10007, 0.0f, 0.0f)});
    // Drive would put the car back at the origin, so the camera fields are set by hand. At 500 m
    // the car is well outside the section's 100 m.
    SndCamera::m_v3WorldCarPos[0] = bVector3(500.0f, 0.0f, 0.0f);
    SndCamera::m_v3WorldCarVel[0] = bVector3(20.0f, 0.0f, 0.0f);
    SndCamera::m_WorldCarVel[0] = 20.0f;
    Frame();
    EXPECT_EQ(Playing(), 0);
    // Checking for events as well as states shows that the trigger was not even looked up, as
    // opposed to being found and then refused.
    EXPECT_EQ(EventManagerStats.NumEvents, 0);
}

// ---- smashable props ----

constexpr float kUpright = 1.0f;
// These values are the height part of the prop's up axis: 1 points straight up and 0 lies level.
constexpr float kKnockedOver = 0.0f;

// Passed to the harness, which calls it to fill the vault. One description is used twice with a
// different name, so the post and the crate share all other properties.
void PropVault(testsupport::VaultSchema &schema, testsupport::VaultDesc &vault)
{
    worldtest::AddSurfaces(schema, vault);
    testsupport::AddSmackableClass(schema).Field("IsWooshable", "bool").Field("WooshType", "int");
    vault.ExportClass("smackable");
    testsupport::SmackableDesc desc;
    desc.name = "post";
    testsupport::AddSmackableCollection(vault, desc)
        .Set("IsWooshable", testsupport::AttribValue::Of(static_cast<uint32_t>(1)))
        .Set("WooshType", static_cast<int>(DRIVE_BY_LAMPPOST));
    // The crate has a whoosh type but its IsWooshable flag is left unset, so only the flag can
    // keep it silent.
    desc.name = "crate";
    testsupport::AddSmackableCollection(vault, desc).Set("WooshType", static_cast<int>(DRIVE_BY_SMOKABLE));
}

// A world round the origin with its trigger manager, and props of the "smackable" class: "post"
// (wooshable, a lamp post) and "crate" (not wooshable).
class SmackableDriveByTest : public DriveByManagerTest
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(mVault.IsLoaded());
        DriveByManagerTest::SetUp();
        SimSurface::InitSystem();
        WWorld::Init();
        testsupport::WorldDesc world(-50, -50, 10, 10, 10);
        for (uint32_t cell = 0; cell < 100; ++cell)
            world.File(cell, WGrid_kRoadSegment, 100 + cell); // the grid keeps the cells that hold something
        // Chunk hands out a pointer into this block, and the unloader receives the same chunk, so
        // the block must stay alive until TearDown has run it.
        mWorld = std::make_unique<testsupport::UBlock>(world.Chunk());
        ASSERT_EQ(Loader(0x3B800, false)(Chunk()), 1);
        ASSERT_TRUE(WTriggerManager::Exists());
        SndCamera::m_CurCamPos[0] = bVector3(0.0f, 0.0f, 0.0f);
        SndCamera::m_CurCamDir[0] = bVector3(1.0f, 0.0f, 0.0f);
    }
    void TearDown() override
    {
        // Each trigger was made from a prop's instance handle, so the triggers go first. The world
        // is closed before its chunk is unloaded, and the surfaces are shut down after both.
        mTriggers.clear();
        mProps.clear();
        WWorld::Get()->Close();
        Loader(0x3B800, true)(Chunk());
        if (WCollisionAssets::Exists())
            WCollisionAssets::Shutdown();
        SimSurface::ShutdownSystem();
        DriveByManagerTest::TearDown();
    }
    static bChunkLoader::Function Loader(uint32_t id, bool unload)
    {
        // The loader found is used without a check, so the id must be one for which a chunk loader
        // is registered.
        bChunkLoader *loader = bChunkLoader::FindLoader(id);
        return unload ? loader->GetUnloaderFunction() : loader->GetLoaderFunction();
    }
    bChunk *Chunk() { return reinterpret_cast<bChunk *>(mWorld->Data()); }

    // A prop of the collection at render (x, y, 0), standing or lying on its side, with its wake-up
    // trigger.
    testsupport::ModelFake &Prop(const char *collection, float x, float y, float up, unsigned int worldID,
                                 const char *cls = "smackable")
    {
        // The props are held through pointers, so the returned reference stays valid when later
        // calls make the vector grow.
        mProps.push_back(std::make_unique<testsupport::ModelFake>());
        testsupport::ModelFake &prop = *mProps.back();
        prop.attributes = Attrib::Instance(
            Attrib::FindCollection(Attrib::StringToKey(cls), Attrib::StringToKey(collection)), 0, nullptr);
        prop.worldID = worldID;
        // Turns render axes into the simulation's, where y is up: render (x, y) becomes (-y, 0,
        // x). A prop 11.9 m along render x is thus placed at (0, 0, 11.9), and the reported
        // position must come back as x = 11.9.
        prop.At(-y, 0.0f, x);
        // The height is stored as given: 1 yields (0, 1, 0), 0 yields (1, 0, 0) and 0.85 yields
        // (1, 0.85, 0). The last is not of unit length, so the lean is expressed by the y part
        // alone.
        prop.transform.v1 = {up == kUpright ? 0.0f : 1.0f, up, 0.0f, 0.0f};
        // The trigger takes only the prop's position and keeps an unrotated frame, even when the
        // prop lies on its side.
        UMath::Matrix4 at = UMath::Matrix4::kIdentity;
        at.v3 = prop.transform.v3;
        mTriggers.push_back(std::make_unique<SmackableTrigger>(prop.GetInstanceHandle(), true, at,
                                                               UMath::Vector3{0.5f, 0.5f, 0.5f}, 0));
        return prop;
    }

    // Built together with the fixture object, so the vault is already loaded when SetUp checks it,
    // and it is still there when TearDown closes the world.
    testsupport::SimHarness mVault{testsupport::SimTaskOrder(), testsupport::SimSubSystemNames(), &PropVault};
    std::unique_ptr<testsupport::UBlock> mWorld;
    std::vector<std::unique_ptr<testsupport::ModelFake>> mProps;
    std::vector<std::unique_ptr<SmackableTrigger>> mTriggers;
};

// Each silent row changes one condition of a prop that would otherwise whoosh: distance, car
// speed, the wooshable flag, visibility or the attributes. At 12 m/s the limit lies between 11.9 m
// and 12.1 m.
TEST_F(SmackableDriveByTest, AStandingPropWhooshesByItsOwnTypeWhenTheCarPassesClose)
{
    const struct
    {
        const char *what;
        const char *cls;
        const char *collection;
        float distance; // m ahead of the car
        float speed;
        bool hidden;
        bool whooshes;
    } rows[] = {
        {"post 11.9 m ahead", "smackable", "post", 11.9f, 12.0f, false, true},
        {"post 12.1 m ahead", "smackable", "post", 12.1f, 12.0f, false, false},
        {"car below 10 m/s", "smackable", "post", 5.0f, 9.9f, false, false},
        {"not wooshable", "smackable", "crate", 5.0f, 12.0f, false, false},
        {"hidden", "smackable", "post", 5.0f, 12.0f, true, false},
        {"attributes of another class", "simsurface", "asphalt", 5.0f, 12.0f, false, false},
        {"no attributes", "smackable", "lamp", 5.0f, 12.0f, false, false},
    };
    unsigned int id = 0x501;
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.what);
        StopAll();
        mTriggers.clear();
        mProps.clear();
        // The id is raised before use, so every row has a model of its own and the expected
        // UniqueID cannot come from an earlier row. The collection "lamp" is not in the vault,
        // which leaves that prop without attributes.
        testsupport::ModelFake &prop = Prop(row.collection, row.distance, 0.0f, kUpright, ++id, row.cls);
        prop.hidden = row.hidden;
        Drive(bVector3(0.0f, row.speed, 0.0f));
        // No event processing follows here, unlike with roadside triggers: a prop's whoosh is
        // attached within the frame itself.
        Frame();
        if (!row.whooshes)
        {
            EXPECT_EQ(Playing(), 0);
            continue;
        }
        ASSERT_EQ(Playing(), 1);
        const stDriveByInfo played = Whooshes()[0];
        EXPECT_EQ(played.eDriveByType, DRIVE_BY_LAMPPOST);
        EXPECT_EQ(played.UniqueID, id) << "the model's world id";
        EXPECT_NEAR(played.vLocation.x, row.distance, 1e-5f) << "render axes";
        EXPECT_NEAR(played.vLocation.y, 0.0f, 1e-5f);
        EXPECT_EQ(played.ClosingVelocity, row.speed);
        EXPECT_EQ(played.pJVXCar, mPlayerState);
    }
    // Leaning with its up axis 0.85 high, a prop still stands.
    StopAll();
    mTriggers.clear();
    mProps.clear();
    Prop("post", 5.0f, 0.0f, 0.85f, 0x5FF);
    Drive(bVector3(0.0f, 12.0f, 0.0f));
    Frame();
    ASSERT_EQ(Playing(), 1);
    EXPECT_EQ(Whooshes()[0].eDriveByType, DRIVE_BY_LAMPPOST);
}

// A prop lying on its side whooshes as the camera flies past it: within 4 m of the point 2 m ahead
// of the camera.
TEST_F(SmackableDriveByTest, AKnockedOverPropNearThePredictedCameraPointIsACameraBy)
{
    for (float apart : {3.9f, 4.1f})
    {
        SCOPED_TRACE(apart);
        StopAll();
        mTriggers.clear();
        mProps.clear();
        // The camera stands at the origin looking along x, so its predicted point is 2 m ahead.
        // The prop is then 5.9 m or 6.1 m from the camera, but 3.9 m or 4.1 m from that point,
        // which is the distance that counts.
        Prop("post", CSTATEMGR_DriveBy::CAMERA_WOOSH_OFFSET + apart, 0.0f, kKnockedOver, 0x601);
        Drive(bVector3(0.0f, 15.0f, 0.0f));
        Frame();
        if (apart > 4.0f)
        {
            EXPECT_EQ(Playing(), 0);
            continue;
        }
        ASSERT_EQ(Playing(), 1);
        // The collection's own type is a lamp post, so this type can only come from the prop lying
        // down.
        EXPECT_EQ(Whooshes()[0].eDriveByType, DRIVE_BY_CAMERA_BY);
    }
}

// ---- world objects ----

// The environment manager over the fixture objects, the player's car where a test puts it.
class EnviroTest : public FrameworkTest
{
  protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        RegisterFixtures();
        RegisterStates();
        mPlayerState = mCars.AddState<JVXTunerCar>(0);
        mPlayerState->m_pCar = &mPlayer;
        SndCamera::m_PLayerCars[0] = mPlayerState;
        // Sound sources are counted in a list shared by the program, so the tests compare with
        // this starting number and not with zero.
        mSourcesBefore = ISndAttachable::Count();
    }
    void TearDown() override
    {
        SndCamera::m_PLayerCars[0] = nullptr;
        mPlayerState->m_pCar = nullptr;
        FrameworkTest::TearDown();
    }
    void Place(float x, float y, float z)
    {
        // The position goes into both the car's matrix and the sound camera's copy, so that either
        // source gives the manager the same distance.
        mPlayer.mMatrix.v3 = bVector4(x, y, z, 1.0f);
        SndCamera::m_v3WorldCarPos[0] = bVector3(x, y, z);
    }

    sndfwtest::FixtureManager mCars;
    JVX_CarState mPlayer{Sound::CONTEXT_PLAYER};
    JVXTunerCar *mPlayerState = nullptr;
    unsigned int mSourcesBefore = 0;
};

TEST_F(EnviroTest, TheFourFountainsAreListedForTheManagersLife)
{
    {
        // The inner block ends the manager's life before the final count, which shows that its
        // destructor removes the sources it had listed.
        std::unique_ptr<CSTATEMGR_Enviro> enviro(new ("test: manager") CSTATEMGR_Enviro);
        ASSERT_EQ(enviro->m_WorldObjects.size(), 4u);
        EXPECT_EQ(ISndAttachable::Count(), mSourcesBefore + 4);
        const float expected[4][3] = {
            {4734.0f, 933.0f, 17.0f}, {3415.0f, 1024.0f, 76.0f}, {3550.0f, 1359.0f, 92.0f}, {3582.0f, 1079.0f, 85.0f}};
        for (int i = 0; i < 4; ++i)
        {
            WorldObject *fountain = enviro->m_WorldObjects[i];
            EXPECT_EQ(fountain->GetType(), WORLDOBJECT_FOUNTAIN);
            EXPECT_EQ(fountain->GetPosition()->x, expected[i][0]);
            EXPECT_EQ(fountain->GetPosition()->y, expected[i][1]);
            EXPECT_EQ(fountain->GetPosition()->z, expected[i][2]);
        }
        // The source list holds 15: the manager's list stops there too.
        int added = 0;
        // The loop ends only when adding is refused with null, so a full list has to refuse and
        // not grow.
        while (enviro->AddWorldObject(0.0f, 0.0f, 0.0f, WORLDOBJECT_FOUNTAIN) != nullptr)
            ++added;
        EXPECT_EQ(added, CSTATEMGR_Enviro::kMaxObjects - 4);
    }
    EXPECT_EQ(ISndAttachable::Count(), mSourcesBefore);
}

TEST_F(EnviroTest, AFountainHasAStateWhileThePlayerIsWithin70Metres)
{
    std::unique_ptr<CSTATEMGR_Enviro> enviro(new ("test: manager") CSTATEMGR_Enviro);
    enviro->Initialize(eMM_ENVIRONMENT);
    enviro->EnterWorld(SND_FREEROAM);
    ASSERT_EQ(enviro->GetStateObjCount(), CSTATEMGR_Enviro::kNumStates);
    WorldObject *fountain = enviro->m_WorldObjects[1];
    auto stateOf = [&]()
    {
        // The lookup compares untyped pointers, so the cast to ISndAttachable must come first. A
        // direct cast from WorldObject could give another address if that base does not lie at the
        // object's start.
        return static_cast<CSTATE_WorldObject *>(
            enviro->GetStateObj(static_cast<void *>(static_cast<ISndAttachable *>(fountain))));
    };

    // The other fountains are more than 170 m from this one, so a single attached state is
    // expected.
    Place(3415.0f + 69.9f, 1024.0f, 76.0f);
    enviro->UpdateParams(0.02f);
    ASSERT_NE(stateOf(), nullptr);
    EXPECT_EQ(stateOf()->mSndAttachment, fountain);
    EXPECT_EQ(enviro->GetAttachedStateCount(), 1);
    enviro->UpdateParams(0.02f);
    EXPECT_EQ(enviro->GetAttachedStateCount(), 1) << "kept, not attached twice";

    // The limit itself is outside: at exactly 70 m the state is detached. Both coordinates are
    // whole numbers that a float holds exactly, so rounding does not blur the case.
    Place(3415.0f + 70.0f, 1024.0f, 76.0f);
    enviro->UpdateParams(0.02f);
    EXPECT_EQ(stateOf(), nullptr);
    EXPECT_EQ(enviro->GetAttachedStateCount(), 0);

    // Without a player nothing changes.
    Place(3415.0f, 1024.0f, 76.0f);
    // The car is placed right at the fountain first, so only the missing player can explain why no
    // state is attached.
    SndCamera::NumPlayers = 0;
    enviro->UpdateParams(0.02f);
    EXPECT_EQ(enviro->GetAttachedStateCount(), 0);
    enviro->ExitWorld();
}
} // namespace
