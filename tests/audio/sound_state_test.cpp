/*
 * Builds sound states from fixture objects and controllers and checks how they are created,
 * ordered, run, attached, detached and connected to mix blocks. A test first fills gObjectAsks and
 * gControllerAsks with the controller types wanted, then adds a state to the manager, which
 * creates everything at once. From then on the fixtures write each call into gCalls, which tests
 * clear just before the step they examine. The last tests attach a collision, a drive-by, a
 * helicopter and a car to their own state types and check what each state keeps of its attachment.
 * The call log, the ask lists, the load queue and the dummy mix blocks are globals, so the order
 * of filling, clearing and disconnecting matters.
 */
#include "audio/collision_event.h"
#include "audio/mix_master.h"
#include "sound_framework_fixture.h"
#include "support/report_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using sndfwtest::FixtureManager;
using sndfwtest::gCalls;
using sndfwtest::gControllerAsks;
using sndfwtest::gObjectAsks;

class SoundStateTest : public sndfwtest::FrameworkTest
{
  protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        RegisterFixtures();
    }
    template <int I>
    static sndfwtest::TestObject<I> *Object(CSTATE_Base *state)
    {
        return static_cast<sndfwtest::TestObject<I> *>(state->GetSFXObject(I));
    }
    // GoogleTest builds a new fixture for each test, so states never pass from one test to another
    // through the manager.
    FixtureManager mManager;
};

TEST_F(SoundStateTest, ObjectsShareAControllerAndControllersAskForMore)
{
    // The asks must be in place before AddState, which creates the objects and controllers. Bit n
    // of its mask selects object n, so 0x3 makes objects 0 and 1.
    gObjectAsks[0] = {7, 4};
    gObjectAsks[1] = {4};
    gControllerAsks[7] = {0, 4};
    gControllerAsks[4] = {0, 99}; // 99: no fixture type has it
    CSTATE_Base *state = mManager.AddState(0x3);
    EXPECT_EQ(ObjectOrder(*state), (std::vector<int>{0, 1}));
    // Created 7, 4, 0 (0 asked for by controllers only); run in ascending type index.
    EXPECT_EQ(ControllerOrder(*state), (std::vector<int>{0, 4, 7}));
    // Seven asks give three controllers: 4 is asked for three times and 0 twice but each is made
    // once, 7 is asked for once, and 99 yields nothing.
    EXPECT_EQ(state->m_NumLoadedSFXCTL, 3);
    SFXCTL *four = state->GetSFXCTLObject(4);
    ASSERT_NE(four, nullptr);
    // mAttached keeps the order of the object's own asks, 7 then 4, although the controllers run
    // in the order 0, 4, 7.
    EXPECT_EQ(Object<0>(state)->mAttached, (std::vector<SFXCTL *>{state->GetSFXCTLObject(7), four}));
    EXPECT_EQ(Object<1>(state)->mAttached, (std::vector<SFXCTL *>{four})) << "one shared instance";
    auto *fourth = static_cast<sndfwtest::TestController<4> *>(four);
    EXPECT_EQ(fourth->mAttached, (std::vector<SFXCTL *>{state->GetSFXCTLObject(0), nullptr}))
        << "an index with no type answers null";
    EXPECT_EQ(four->objectID, SndID::Make(sndfwtest::kFixtureKind, 0, 4));
    EXPECT_EQ(four->m_pStateBase, state);
    EXPECT_EQ(four->m_UGL, SORQ_LEVEL0);

    // Forced controllers come behind the sorted ones and are not sorted in.
    state->ForceCreateSFXCtrls((1 << 2) | (1 << 4));
    EXPECT_EQ(ControllerOrder(*state), (std::vector<int>{0, 4, 7, 2}));
}

TEST_F(SoundStateTest, ControllersCreatedSevenZeroFourZeroRunZeroFourSeven)
{
    gObjectAsks[0] = {7, 0, 4, 0};
    CSTATE_Base *state = mManager.AddState(0x1);
    EXPECT_EQ(ControllerOrder(*state), (std::vector<int>{0, 4, 7}));
    // Needed because a detached state runs no parameter updates. Clearing the log afterwards drops
    // the lines that attaching wrote.
    state->Attach(nullptr);
    gCalls.clear();
    // All controllers run before the object, and each one finishes its outputs before the next
    // begins, so what a controller works out is ready for those behind it.
    state->UpdateParams(0.1f);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"ctl0 params", "ctl0 outputs", "ctl4 params", "ctl4 outputs",
                                                "ctl7 params", "ctl7 outputs", "obj0 params", "obj0 outputs"}));
}

// A state runs at most 64 controllers: the 65th is refused and reported, the asker gets null.
TEST_F(SoundStateTest, TheSixtyFifthControllerIsRefusedWithAReport)
{
    // The <= is meant: it asks for types 0 to 64, which is one more than the limit of 64.
    for (int i = 0; i <= CSTATE_Base::kMaxControllers; ++i)
        gObjectAsks[0].push_back(i);
    // Opened before AddState, since the refusal is reported while the state is being created.
    testsupport::ReportLog log;
    CSTATE_Base *state = mManager.AddState(0x1);
    EXPECT_EQ(state->m_NumLoadedSFXCTL, CSTATE_Base::kMaxControllers);
    const std::vector<SFXCTL *> &attached = Object<0>(state)->mAttached;
    ASSERT_EQ(attached.size(), 65u);
    EXPECT_NE(attached[63], nullptr);
    EXPECT_EQ(attached[64], nullptr);
    EXPECT_EQ(state->GetSFXCTLObject(64), nullptr);
    EXPECT_NE(log.Text().find("controller 64 refused"), std::string::npos) << log.Text();
    std::vector<int> expected(CSTATE_Base::kMaxControllers);
    for (int i = 0; i < CSTATE_Base::kMaxControllers; ++i)
        expected[i] = i;
    EXPECT_EQ(ControllerOrder(*state), expected);
    // Forced ones are refused the same way.
    state->ForceCreateSFXCtrls(1 << 0);
    EXPECT_EQ(state->m_NumLoadedSFXCTL, CSTATE_Base::kMaxControllers);
}

TEST_F(SoundStateTest, AttachInitialisesAndDetachStopsAndClears)
{
    gObjectAsks[0] = {5};
    // Object 1 is marked as having data to load, so attaching only starts its load. Object 0 is
    // not and is initialised straight away.
    sndfwtest::gLoadingObjects = {1};
    CSTATE_Base *state = mManager.AddState(0x3);
    int objectIn[16], objectOut[16], controllerOut[16];
    // Filled with 7 so that words set to zero can be told from words left alone.
    std::fill(std::begin(objectIn), std::end(objectIn), 7);
    std::fill(std::begin(objectOut), std::end(objectOut), 7);
    std::fill(std::begin(controllerOut), std::end(controllerOut), 7);
    SndBase *loading = state->GetSFXObject(1);
    loading->SetInputsPtr(objectIn);
    loading->SetOutputsPtr(objectOut);
    state->GetSFXCTLObject(5)->SetOutputsPtr(controllerOut);
    int marker = 0;
    gCalls.clear();

    // Any address will do as the attachment here; the state is only asked whether it is attached
    // to this one.
    state->Attach(&marker);
    EXPECT_TRUE(state->IsAttached());
    EXPECT_TRUE(state->IsAttachedToThis(&marker));
    // Controllers are initialised; objects load (or initialise at once when they load nothing).
    EXPECT_EQ(gCalls, (std::vector<std::string>{"ctl5 init", "obj0 load", "obj0 init", "obj1 load"}));
    EXPECT_EQ(gSORQMgr.mWaitForResolve.Count(), 3);
    EXPECT_FALSE(state->IsDataLoaded());
    EXPECT_FALSE(mManager.IsDataLoaded());

    gCalls.clear();
    EXPECT_TRUE(state->Detach());
    // Detaching goes the other way round from attaching: objects first, then the controller they
    // use.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"obj0 detach", "obj1 detach", "ctl5 detach"}));
    EXPECT_FALSE(state->IsAttached());
    EXPECT_EQ(state->m_pAttachment, nullptr);
    // Of the 16 input words only the last, the flag, is cleared, while both output blocks are
    // zeroed throughout.
    EXPECT_EQ(objectIn[15], 0) << "the connected flag";
    EXPECT_EQ(objectIn[0], 7) << "the rest of the input block stays";
    EXPECT_TRUE(std::all_of(std::begin(objectOut), std::end(objectOut), [](int w) { return w == 0; }));
    EXPECT_TRUE(std::all_of(std::begin(controllerOut), std::end(controllerOut), [](int w) { return w == 0; }));
    EXPECT_EQ(gSORQMgr.mWaitForResolve.Count(), 0) << "pending loads dropped";
    EXPECT_TRUE(state->IsDataLoaded());
    // The state still points at the three local arrays, and the manager outlives them, so the
    // connections are dropped before they go out of scope.
    state->DisconnectMixMap();
}

TEST_F(SoundStateTest, ADetachedStateKeepsTimeButRunsNothingAndPauseStopsTheClock)
{
    gObjectAsks[0] = {3};
    CSTATE_Base *state = mManager.AddState(0x1);
    gCalls.clear();
    // While detached, UpdateParams moves the clock on by 0.25 but calls neither controller 3 nor
    // object 0. The one logged line comes from ProcessUpdate.
    state->UpdateParams(0.25f);
    state->ProcessUpdate();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"obj0 process"})) << "process runs attached or not";
    EXPECT_FLOAT_EQ(state->GetCurTime(), 0.25f);
    EXPECT_FLOAT_EQ(state->GetDeltaTime(), 0.25f);

    state->Attach(nullptr);
    SetSoundControlState(true, SNDSTATE_PAUSE, "test");
    gCalls.clear();
    state->UpdateParams(0.0f);
    EXPECT_FLOAT_EQ(state->GetCurTime(), 0.25f);
    EXPECT_FLOAT_EQ(state->GetDeltaTime(), 0.0f);
    // Four lines are params and outputs for controller 3 and the same two for object 0.
    EXPECT_EQ(gCalls.size(), 4u) << "attached objects still run, with the manager's 0";
}

TEST_F(SoundStateTest, MixMapDisconnectZeroesBlocksAndOrphansGetTheDummies)
{
    gObjectAsks[0] = {2};
    CSTATE_Base *state = mManager.AddState(0x3);
    int in[16], out[16];
    std::fill(std::begin(in), std::end(in), 5);
    std::fill(std::begin(out), std::end(out), 5);
    SndBase *object = state->GetSFXObject(0);
    object->SetInputsPtr(in);
    object->SetOutputsPtr(out);
    // Both blocks are zeroed and then let go, so a block's owner is not left with old values from
    // this state.
    state->DisconnectMixMap();
    EXPECT_TRUE(std::all_of(std::begin(in), std::end(in), [](int w) { return w == 0; }));
    EXPECT_TRUE(std::all_of(std::begin(out), std::end(out), [](int w) { return w == 0; }));
    EXPECT_FALSE(object->IsMixInConnected());
    EXPECT_FALSE(object->IsMixOutConnected());

    int own[16] = {};
    // Object 1 gets only an output block of its own, to show that connecting orphans fills gaps
    // and does not replace what is there.
    state->GetSFXObject(1)->SetOutputsPtr(own);
    // Cleared first so that the 1 found later can only come from SafeConnectOrphanObjects, which
    // marks the shared input block as connected.
    g_DMIX_DummyInputBlock[15] = 0;
    mManager.SafeConnectOrphanObjects();
    EXPECT_EQ(object->GetInputBlockPtr(), g_DMIX_DummyInputBlock);
    EXPECT_EQ(object->GetOutputBlockPtr(), g_DMIX_DummyOutputBlock);
    EXPECT_EQ(state->GetSFXObject(1)->GetOutputBlockPtr(), own) << "a connected block stays";
    EXPECT_EQ(state->GetSFXCTLObject(2)->GetInputBlockPtr(), g_DMIX_DummyInputBlock);
    EXPECT_EQ(g_DMIX_DummyInputBlock[15], 1);
    state->DisconnectMixMap(); // the dummies are shared: leave them zeroed
    // The dummy block is global and would carry its flag into later tests.
    g_DMIX_DummyInputBlock[15] = 0;
}

TEST_F(SoundStateTest, ACollisionStateReleasesItsEventOnceOnDetach)
{
    auto *state = mManager.AddState<CSTATE_Collision>(0x1);
    Sound::AudioEventParams params{};
    auto *event = new Sound::CollisionEvent(params, true);
    event->AddRef(); // the test's own, to watch the count
    state->Attach(event);
    EXPECT_EQ(state->m_pCollisionEvent, event);
    // Gives the event an owner, so the null found after the detach shows that Detach clears it.
    event->SetOwner(state);
    state->Detach();
    // Only the test's own reference is left, which also keeps the event alive to be read here.
    EXPECT_EQ(event->mRefCount, 1);
    EXPECT_EQ(event->Owner, nullptr);
    EXPECT_EQ(state->m_pCollisionEvent, nullptr);
    state->Detach();
    EXPECT_EQ(event->mRefCount, 1) << "a second detach releases nothing";
    // Destroying an attached state releases its event too.
    state->Attach(event);
    // The count goes from 1 to 2 here and is 1 again after ExitWorld, so destroying the state gave
    // up one reference. Without this AddRef the event could be gone before the check.
    event->AddRef();
    mManager.ExitWorld();
    EXPECT_EQ(event->mRefCount, 1);
    event->Release();
}

TEST_F(SoundStateTest, ADriveByStatePlaysItsOwnCopy)
{
    auto *state = mManager.AddState<CSTATE_DriveBy>(0x1);
    EXPECT_EQ(state->m_DriveByInfo.eDriveByType, DRIVE_BY_LAMPPOST);
    {
        stDriveByInfo info;
        info.eDriveByType = DRIVE_BY_TREE;
        info.ClosingVelocity = 31.0f;
        info.vLocation = bVector3(1.0f, 2.0f, 3.0f);
        info.UniqueID = 77;
        state->Attach(&info);
        // Changed after the attach, and then info goes out of scope. The state must still show
        // DRIVE_BY_TREE, so it cannot be reading the caller's struct.
        info.eDriveByType = DRIVE_BY_BRIDGE;
    }
    EXPECT_EQ(state->m_DriveByInfo.eDriveByType, DRIVE_BY_TREE);
    EXPECT_FLOAT_EQ(state->m_DriveByInfo.vLocation.z, 3.0f);
    EXPECT_EQ(state->m_DriveByInfo.UniqueID, 77u);
    // The attachment is the address of the state's own copy, not that of the info passed in.
    EXPECT_TRUE(state->IsAttachedToThis(&state->m_DriveByInfo));
}

TEST_F(SoundStateTest, AHelicopterStateRunsItsObjectsOnlyWhileTheHelicopterIsSimulated)
{
    gObjectAsks[0] = {1};
    auto *state = mManager.AddState<CSTATE_Helicopter>(0x1);
    JVX_HeliState heli;
    heli.mSimUpdating = false;
    state->Attach(&heli);
    gCalls.clear();
    // With mSimUpdating false the clock still reaches 0.5 and the state stays attached, but no
    // fixture is called. The flag is read again at each update, so the next one runs without a new
    // attach.
    state->UpdateParams(0.5f);
    EXPECT_TRUE(gCalls.empty());
    EXPECT_FLOAT_EQ(state->GetCurTime(), 0.5f);
    EXPECT_TRUE(state->IsAttached());
    heli.mSimUpdating = true;
    state->UpdateParams(0.5f);
    EXPECT_EQ(gCalls.size(), 4u);
    state->Detach();
    EXPECT_EQ(state->m_pHeliState, nullptr);
}

// Car states keep their car while attached and run only with one.
TEST_F(SoundStateTest, ACarStateRunsWhileItHasACar)
{
    gObjectAsks[0] = {1};
    auto *state = mManager.AddState<JVXTunerCar>(0x1);
    JVX_CarState car(Sound::CONTEXT_PLAYER);
    state->Attach(&car);
    EXPECT_EQ(state->GetPhysCar(), &car);
    gCalls.clear();
    state->UpdateParams(0.1f);
    EXPECT_EQ(gCalls.size(), 4u);
    // The car is a local and the state lives on in the manager, so the detach must also clear the
    // state's pointer to it.
    state->Detach();
    EXPECT_EQ(state->GetPhysCar(), nullptr);
}
} // namespace
