/*
 * Checks the cinematic camera action and two debug camera actions: when each can be made, what it
 * follows and which action it hands back to. Most tests create the action by hand beside a
 * director, so that the director's own running action is the one to return to, and then step the
 * created action with Update. The cars are light fakes whose positions come from bodies published
 * to the world server, not from a simulation. The cut scene test instead leaves making and
 * replacing actions to the director.
 */
#include "camera/cd_action_ice.h"

#include "base/message_system.h"
#include "base/string_hash.h"
#include "camera/camera.h"
#include "camera/camera_anchor.h"
#include "camera/cd_action_debug.h"
#include "camera/debug_world_camera_mover.h"
#include "camera/ice_mover.h"
#include "gameplay/gmessages.h"
#include "ice_fixture.h"
#include "main/event_queue.h"
#include "support/sim_fixture.h"
#include "support/suspension_fake.h"
#include "support/view_fixture.h"
#include "track/world_conn.h"
#include "track_fixture.h"
#include "vehicle/iengine.h"
#include "vehicle/isuspension.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace icetest;
using testsupport::IceCameraSetChunk;
using tracktest::IdCar;
using tracktest::ViewPlayer;

namespace cd_action_ice_test
{
constexpr float kStep = 1.0f / 60.0f;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
// Gives fixed readings, of which the anchor test looks for 4000 rpm, an engaged NOS and 0.75 of it
// left. It is attached to the car as its owner, which is how the action comes by an engine nobody
// hands to it.
class TestEngine : public IEngine
{
  public:
    explicit TestEngine(UTL::COM::Object *owner) : IEngine(owner) {}
    float GetRPM() const override { return 4000.0f; }
    float GetRedline() const override { return 7000.0f; }
    float GetMaxRPM() const override { return 8000.0f; }
    float GetMinRPM() const override { return 800.0f; }
    float GetPeakTorqueRPM() const override { return 5000.0f; }
    void MatchSpeed(float) override {}
    float GetNOSCapacity() const override { return 0.75f; }
    bool IsNOSEngaged() const override { return true; }
    float GetNOSFlowRate() const override { return 0.0f; }
    float GetNOSBoost() const override { return 0.0f; }
    bool HasNOS() const override { return true; }
    void ChargeNOS(float) override {}
    float GetMaxHorsePower() const override { return 0.0f; }
    float GetMinHorsePower() const override { return 0.0f; }
    float GetHorsePower() const override { return 0.0f; }
};

// Four wheels slipping 0.3, 0.3, -0.5 and 0.
class SlippingSuspension : public testsupport::AbortingSuspension
{
  public:
    using AbortingSuspension::AbortingSuspension;
    // This count bounds the index for GetWheelSlip, which looks up a table of four without a check
    // of its own.
    unsigned int GetNumWheels() const override { return 4; }
    float GetWheelSlip(unsigned int wheel) const override
    {
        // The values tell ways of adding apart: the positive slips give 0.6, a plain sum would
        // give 0.1 and a sum of absolute values 1.1.
        const float slips[4] = {0.3f, 0.3f, -0.5f, 0.0f};
        return slips[wheel];
    }
};

// An action that only reports its name, for the one the cinematic camera follows and returns to.
class NamedAction : public CameraAI::Action
{
  public:
    // Both pointers are kept as given and neither is deleted here, so the name should be a literal
    // and the mover must live as long as it is used.
    NamedAction(const char *name, CameraMover *mover) : CameraAI::Action(0), mName(name), mMover(mover) {}
    void Update(float) override {}
    void Reset() override {}
    Attrib::StringKey GetName() const override { return Attrib::StringKey(mName); }
    Attrib::StringKey GetNext() const override { return Attrib::StringKey(); }
    CameraMover *GetMover() override { return mMover; }
    void SetSpecial(float) override {}

  private:
    const char *mName;
    CameraMover *mMover;
};
#pragma GCC diagnostic pop

CameraAI::Action *MakeDrive(CameraAI::Director *)
{
    return new NamedAction("CDActionDrive", nullptr);
}

// The previous camera the debug camera starts from.
CameraMover *gShownMover = nullptr;
// A prototype's function gets nothing but the director, so the mover has to come through the
// global, which must be set before the action is made.
CameraAI::Action *MakeShownDrive(CameraAI::Director *)
{
    return new NamedAction("CDActionDrive", gShownMover);
}

// Keeps counting from test to test, so a test sets it to 0 before it relies on it.
int gIceFinished = 0;
void OnIceFinished(const MICECameraFinished &)
{
    ++gIceFinished;
}

class IceActions : public ::testing::Test, protected IceState, protected testsupport::ViewTableState
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(vault.IsLoaded());
        Save();
        SaveIce();
        Vexil::System::Init();
        EventManager::Init();
        eGetView(EVIEW_PLAYER1)->pCamera = &camera;
        // TearDown takes the server down unconditionally, so the fixture must be the one that made
        // it. One left standing by another test stops this one here.
        ASSERT_EQ(WorldConn::_Server, nullptr);
        WorldConn::InitServices();
        // The debug camera's points and the watcher's switches are statics that the tests change,
        // so copies are kept for TearDown to put back.
        mEye = DebugWorldCameraMover::Eye;
        mLook = DebugWorldCameraMover::Look;
        mSwitches[0] = CameraDebugWatchCar;
        mSwitches[1] = mToggleCar;
        mSwitches[2] = mToggleCarList;
        TheICEManager.bUseRealTime = true;
        SetClock(0.0f);
    }
    // The directors and actions are locals of the test bodies, so they are already gone when the
    // server and the events are taken down.
    void TearDown() override
    {
        CameraDebugWatchCar = mSwitches[0];
        mToggleCar = mSwitches[1];
        mToggleCarList = mSwitches[2];
        DebugWorldCameraMover::Eye = mEye;
        DebugWorldCameraMover::Look = mLook;
        WorldConn::RestoreServices();
        EventManager::Reset();
        RestoreIce();
        Restore();
    }
    // Places a body and sets its velocity without a simulation. The tests hold a
    // WorldConn::Reference to the ID before they call this, because the body from LockID is used
    // without a null check. The position goes into row 3 of an identity matrix, so the car is not
    // turned.
    static void Publish(unsigned int id, const bVector3 &p, const bVector3 &velocity)
    {
        WorldConn::Server::Body *body = WorldConn::_Server->LockID(id);
        bIdentity(&body->matrix);
        body->matrix[3] = bVector4(p.x, p.y, p.z, 1.0f);
        body->velocity = velocity;
        WorldConn::_Server->UnlockID(id);
    }
    // A generic track to play, so that the cinematic action can be made.
    void GenericTrack()
    {
        // One group with one track, whose single key is at 0. Both names must match the request
        // below, which picks the track by them.
        Load(IceCameraSetChunk(eDCE_GENERIC, {{bStringHash("Cinematics"), {KeysAt("Jump", {0.0f}, 3.0f)}}}));
        TheICEManager.SetGenericCameraToPlay("Cinematics", "Jump");
    }
    // The assertion only shows that the queue took the press. The action responds to it in its
    // next Update.
    static void Press(ActionQueue &queue) { ASSERT_TRUE(queue.ReceiveAction({CAMERAACTION_DEBUG, 1, 1.0f})); }

    testsupport::SimHarness vault;
    Camera camera;
    bVector3 mEye, mLook;
    int mSwitches[3] = {};
};

// Car, player and director are the same for both attempts, so the forced replay alone accounts for
// the different result.
TEST_F(IceActions, WithoutATrackNoCinematicActionIsMade)
{
    IdCar car(2, true);
    car.AddVehicle();
    ViewPlayer player(car, EVIEW_PLAYER1);
    CameraAI::Director director(EVIEW_PLAYER1);
    EXPECT_EQ(CameraAI::Action::CreateInstance(UCrc32("CDActionIce"), &director), nullptr);
    Tweak_ForceICEReplay = 1;
    std::unique_ptr<CameraAI::Action> forced(CameraAI::Action::CreateInstance(UCrc32("CDActionIce"), &director));
    EXPECT_NE(forced, nullptr) << "forced replays make it all the same";
}

TEST_F(IceActions, TheAnchorFollowsTheCarsMotionEngineAndWheels)
{
    IdCar car(2, true);
    car.AddVehicle();
    TestEngine engine(&car);
    SlippingSuspension suspension(&car);
    tracktest::TestGearbox gearbox(&car, 85.0f);
    ViewPlayer player(car, EVIEW_PLAYER1);
    CameraAI::Director director(EVIEW_PLAYER1);
    // The reference comes before the first Publish, and that before the action is made, because
    // the anchor is already placed from the published body at creation.
    WorldConn::Reference published(2);
    Publish(2, bVector3(30, 4, 0.5f), bVector3(12, 0, 0));
    GenericTrack();
    std::unique_ptr<CameraAI::Action> action(CameraAI::Action::CreateInstance(UCrc32("CDActionIce"), &director));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->GetName(), Attrib::StringKey("CDActionIce"));
    ASSERT_NE(action->GetMover(), nullptr);
    EXPECT_EQ(action->GetMover()->GetType(), CM_ICE);
    const ICEAnchor *anchor = static_cast<CDActionIce *>(action.get())->GetAnchor();
    EXPECT_EQ(anchor, GetICEAnchor()) << "the view's head mover carries it";
    EXPECT_EQ(anchor->mGeomPos.x, 30.0f) << "placed once when made";
    EXPECT_EQ(anchor->mTopSpeed, 85.0f);
    EXPECT_TRUE(anchor->mNumWheels);
    Publish(2, bVector3(31, 4, 0.5f), bVector3(13, 0, 0));
    action->Update(kStep);
    EXPECT_EQ(anchor->mGeomPos.x, 31.0f);
    EXPECT_FLOAT_EQ(anchor->mVelMag, 13.0f);
    EXPECT_FLOAT_EQ(anchor->mForwardSlip, 0.6f) << "slips at or below 0 add nothing";
    EXPECT_EQ(anchor->mRPM, 4000.0f);
    EXPECT_TRUE(anchor->mIsNosEngaged);
    EXPECT_EQ(anchor->mNosPercentageLeft, 0.75f);
    EXPECT_TRUE(action->GetNext().IsEmpty()) << "no action ran before";

    // Destroyed by hand, so that what the destructor does can be checked while the camera still
    // exists.
    action.reset();
    EXPECT_EQ(TheICEManager.GetGenericGroupHash(), bStringHash("")) << "destruction clears the request";
    EXPECT_EQ(camera.GetSimTimeMultiplier(), 1.0f);
}

TEST_F(IceActions, TheDebugButtonEndsAuthoringAndReturnsToThePreviousAction)
{
    IdCar car(2, true);
    car.AddVehicle();
    ViewPlayer player(car, EVIEW_PLAYER1);
    CameraAI::Director director(EVIEW_PLAYER1);
    CameraAI::Action::Prototype drive(UCrc32("CDActionDrive"), &MakeDrive);
    // The director keeps running this action while the cinematic one is made beside it, so this is
    // the name that GetNext gives back later.
    director.SetAction(Attrib::StringKey("CDActionDrive"));
    GenericTrack();
    std::unique_ptr<CameraAI::Action> action(CameraAI::Action::CreateInstance(UCrc32("CDActionIce"), &director));
    ASSERT_NE(action, nullptr);
    ActionQueue &queue = static_cast<CDActionIce *>(action.get())->GetActionQueue();
    // The first press comes with authoring off and the second with it on, so the switch and not
    // the button makes the difference.
    Press(queue);
    action->Update(kStep);
    EXPECT_TRUE(action->GetNext().IsEmpty()) << "with authoring off the button does nothing";
    Tweak_EnableICEAuthoring = 1;
    Press(queue);
    action->Update(kStep);
    EXPECT_EQ(Tweak_EnableICEAuthoring, 0);
    EXPECT_EQ(action->GetNext(), Attrib::StringKey("CDActionDrive"));
}

TEST_F(IceActions, TheDebugCameraStartsWhereThePreviousCameraWas)
{
    CameraAI::Director director(EVIEW_PLAYER1);
    std::unique_ptr<CameraAI::Action> first(CameraAI::Action::CreateInstance(UCrc32("CDActionDebug"), &director));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(DebugWorldCameraMover::Eye.z, 1.0f) << "no camera before: at (0, 0, 1)";
    EXPECT_EQ(DebugWorldCameraMover::Look.z, 1.0f);
    ActionQueue &queue = static_cast<CDActionDebug *>(first.get())->GetActionQueue();
    Press(queue);
    first->Update(kStep);
    EXPECT_TRUE(first->GetNext().IsEmpty()) << "nothing ran before it: it stays";
    // Dropped before the traffic centres are counted below, so that it has no part in that count.
    first.reset();

    bMatrix4 m;
    // The camera stands at (5, 6, 7) and looks along +y, so the 20 units ahead change y alone: 6 +
    // 20 = 26.
    CreateLookAtMatrix(&m, V(5, 6, 7), V(5, 106, 7), 0);
    camera.SetCameraMatrix(m, 0.0f);
    CameraMover shown(EVIEW_PLAYER1, CM_DRIVE_CUBIC);
    gShownMover = &shown;
    CameraAI::Action::Prototype withMover(UCrc32("CDActionDrive"), &MakeShownDrive);
    director.SetAction(Attrib::StringKey("CDActionDrive"));
    const unsigned int centres = ITrafficCenter::Count();
    std::unique_ptr<CameraAI::Action> debug(CameraAI::Action::CreateInstance(UCrc32("CDActionDebug"), &director));
    ASSERT_NE(debug, nullptr);
    EXPECT_EQ(ITrafficCenter::Count(), centres + 1);
    EXPECT_FLOAT_EQ(DebugWorldCameraMover::Eye.x, 5.0f);
    EXPECT_FLOAT_EQ(DebugWorldCameraMover::Eye.y, 6.0f);
    EXPECT_FLOAT_EQ(DebugWorldCameraMover::Look.y, 26.0f) << "20 units ahead along its view";
    EXPECT_EQ(debug->GetMover()->GetType(), CM_DEBUG_WORLD);
    // One button serves both cameras and the authoring switch decides which of them listens, so a
    // press meant for the cinematic camera does not also end this one.
    Tweak_EnableICEAuthoring = 1;
    Press(static_cast<CDActionDebug *>(debug.get())->GetActionQueue());
    debug->Update(kStep);
    EXPECT_TRUE(debug->GetNext().IsEmpty()) << "with authoring on the button is the cinematic camera's";
    Tweak_EnableICEAuthoring = 0;
    Press(static_cast<CDActionDebug *>(debug.get())->GetActionQueue());
    debug->Update(kStep);
    EXPECT_EQ(debug->GetNext(), Attrib::StringKey("CDActionDrive"));
    UMath::Matrix4 basis;
    UMath::Vector3 velocity;
    EXPECT_TRUE(static_cast<CDActionDebug *>(debug.get())->GetTrafficBasis(basis, velocity));
}
TEST_F(IceActions, TheCarWatcherPicksFromAListAndLetsARemovedCarGo)
{
    CameraAI::Director director(EVIEW_PLAYER1);
    EXPECT_EQ(CameraAI::Action::CreateInstance(UCrc32("CDActionDebugWatchCar"), &director), nullptr)
        << "only over a running action";
    CameraAI::Action::Prototype drive(UCrc32("CDActionDrive"), &MakeDrive);
    director.SetAction(Attrib::StringKey("CDActionDrive"));

    std::vector<std::unique_ptr<IdCar>> cars;
    std::vector<std::unique_ptr<WorldConn::Reference>> published;
    // Each car's ID is also its x position, so the place the anchor shows tells which car it
    // follows. The references are kept in a vector to hold the bodies until the test ends.
    for (unsigned int id : {11u, 12u, 13u})
    {
        cars.push_back(std::make_unique<IdCar>(id));
        cars.back()->AddVehicle();
        cars.back()->Vehicle()->AddToList(VEHICLE_AIRACERS);
        published.push_back(std::make_unique<WorldConn::Reference>(id));
        Publish(id, bVector3(static_cast<float>(id), 0, 0), bVector3(0, 0, 0));
    }
    std::unique_ptr<CameraAI::Action> action(
        CameraAI::Action::CreateInstance(UCrc32("CDActionDebugWatchCar"), &director));
    ASSERT_NE(action, nullptr);
    CDActionDebugWatchCar *watcher = static_cast<CDActionDebugWatchCar *>(action.get());
    EXPECT_EQ(IDebugWatchCar::Count(), 1u);
    // The watcher reads the list and the index in its update, so both are set before it runs.
    mToggleCarList = VEHICLE_AIRACERS;
    mToggleCar = 7; // 7 mod 3: the second car
    action->Update(kStep);
    EXPECT_EQ(watcher->GetAnchor()->GetWorldID(), 12u);
    EXPECT_EQ(watcher->GetSimable(), static_cast<ISimable *>(cars[1].get()));
    EXPECT_EQ(watcher->GetAnchor()->GetGeometryPosition()->x, 12.0f);
    mToggleCar = -1;
    action->Update(kStep);
    EXPECT_EQ(watcher->GetSimable(), static_cast<ISimable *>(cars[1].get())) << "a negative index keeps the car";

    CameraDebugWatchCar = 1;
    EXPECT_TRUE(action->GetNext().IsEmpty());
    // The car is destroyed while it is being followed. The watcher has to let go of its pointer,
    // or the next update would work on a deleted object.
    cars[1].reset(); // removed from the world
    action->Update(kStep);
    EXPECT_EQ(watcher->GetSimable(), nullptr);
    // The switch decides when the watching ends: with it on GetNext was empty above, and with it
    // off GetNext names the action that ran when the watcher was made.
    CameraDebugWatchCar = 0;
    EXPECT_EQ(action->GetNext(), Attrib::StringKey("CDActionDrive")) << "switched off: back to the previous";
    action.reset();
    EXPECT_EQ(IDebugWatchCar::Count(), 0u);
}

// The scene is followed through its interface, as the cut-scene player's scenes are.
TEST_F(IceActions, APlayingCutSceneHoldsTheViewUntilItEnds)
{
    IdCar car(2, true);
    car.AddVehicle();
    ViewPlayer player(car, EVIEW_PLAYER1);
    CameraAI::Action::Prototype drive(UCrc32("CDActionDrive"), &MakeDrive);
    CameraAI::Director director(EVIEW_PLAYER1);
    // The handler is destroyed by hand at the end, so that cut scenes in later tests do not reach
    // this counter through it.
    Vexil::_h_HHANDLER__ *handler = Vexil::Handler(&OnIceFinished)._AddToPort(UCrc32("Gameplay"));
    gIceFinished = 0;
    // The set is keyed by 5, the number the scene below is made with, and the scene's second
    // argument, 1, picks the second of the two tracks.
    Load(IceCameraSetChunk(eDCE_NIS, {{5u, {KeysAt("Track 0", {0.0f}), KeysAt("Track 1", {0.0f, 0.5f})}}}));
    // With no scene playing the director settles on driving, which gives it an action to return to
    // after the scene.
    director.Update(kStep);
    ASSERT_NE(director.GetAction(), nullptr);
    EXPECT_EQ(director.GetAction()->GetName(), Attrib::StringKey("CDActionDrive"));

    TestScene scene(5u, 1);
    TestNIS nis(&scene);
    director.Update(kStep);
    ASSERT_EQ(director.GetAction()->GetName(), Attrib::StringKey("CDActionIce"));
    EXPECT_STREQ(TheICEManager.GetPlaybackTrack()->Name, "Track 1");
    CameraMover *mover = director.GetMover();
    ASSERT_NE(mover, nullptr);
    // Moving the scene's time on makes the mover's next update report the cut. The list must then
    // hold both tags, once each and in order.
    scene.elapsed = 6.0f; // the second key
    mover->Update(kStep);
    EXPECT_EQ(nis.tags, (std::vector<std::string>{"ICECut0", "ICECut1"})) << "a tag at each cut";

    // The scene's own state ends the action: a single director update sends the last tag and swaps
    // the drive back in. The mover pointer taken above is not used after this.
    nis.playing = false;
    director.Update(kStep);
    EXPECT_EQ(director.GetAction()->GetName(), Attrib::StringKey("CDActionDrive"));
    EXPECT_EQ(nis.tags.back(), "ICEEnd");
    // The events are run before the count is read, and exactly 1 means that the end was announced
    // once.
    EventManager::RunEvents();
    EXPECT_EQ(gIceFinished, 1);
    Vexil::Handler::Destroy(handler);
}
} // namespace cd_action_ice_test
