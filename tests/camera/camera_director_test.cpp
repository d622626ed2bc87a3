#include "camera/camera_director.h"

#include "audio/snd_camera.h"
#include "base/bvector.h"
#include "base/message_system.h"
#include "camera/camera.h"
#include "camera/camera_anchor.h"
#include "camera/camera_mover.h"
#include "camera/ice_scene.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gmessages.h"
#include "gameplay/race_parameters.h"
#include "gameplay/inis.h"
#include "main/event_queue.h"
#include "physics/irigidbody.h"
#include "physics/pvehicle.h"
#include "profile/fe_database_entry.h"
#include "speech/jvx_cop.h"
#include "speech/sound_ai.h"
#include "speech/speech_event_log.h"
#include "support/ai_scenario.h"
#include "support/nis_fake.h"
#include "support/player_fake.h"
#include "support/view_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace camera_director_test
{
constexpr float kStep = 1.0f / 60.0f;
constexpr const char *kNames[] = {"CDActionDrive", "CDActionTrackCar", "CDActionTrackCop", "CDActionIce"};
// These index kNames, kMakers and the prototype table alike, so the three orders must agree. kIce
// stays last of the actions because SetUp registers those below it.
enum
{
    kDrive,
    kTrackCar,
    kTrackCop,
    kIce,
    kNumNames
};

// What the director asked of the stand-in actions.
struct Created
{
    // A snapshot taken while the action is being built, since the director may change both values
    // afterwards.
    std::string name;
    bool moment;    // the director's moment flag as the action was built
    float slowdown; // s, the director's slow-motion request then
};
std::vector<Created> gCreated;
float gLastSpecial = -1.0f;
int gResets = 0;

// An action of one of the names that does nothing but report.
class StandInAction : public CameraAI::Action
{
  public:
    // Keeps the pointer and not a copy of the text, so the name must outlive the action, as the
    // entries of kNames do.
    StandInAction(const char *name, CameraAI::Director *director) : CameraAI::Action(0), mName(name)
    {
        gCreated.push_back({name, director->IsCinematicMomement(), director->GetCinematicSlowdown()});
    }
    void Update(float) override {}
    void Reset() override { ++gResets; }
    Attrib::StringKey GetName() const override { return Attrib::StringKey(mName); }
    Attrib::StringKey GetNext() const override { return Attrib::StringKey(); }
    CameraMover *GetMover() override { return nullptr; }
    // The marker -1 is set before a test, so a reported 0 still proves that a call was made.
    void SetSpecial(float value) override { gLastSpecial = value; }

  private:
    const char *mName;
};

// A plain function pointer has no room for an index, so each action gets its own instantiation
// with the index built in.
template <int I>
CameraAI::Action *MakeStandIn(CameraAI::Director *director)
{
    return new StandInAction(kNames[I], director);
}
constexpr CameraAI::Action::Constructor kMakers[] = {&MakeStandIn<kDrive>, &MakeStandIn<kTrackCar>,
                                                     &MakeStandIn<kTrackCop>, &MakeStandIn<kIce>};

std::string Running(const CameraAI::Director &director)
{
    const CameraAI::Action *action = director.GetAction();
    // The empty text stands for a director that has no action yet.
    return action != nullptr ? action->GetName().GetString() : "";
}

// The moments heard on "MomentStrm" (their keys) and the sounds on "Snd".
std::vector<unsigned int> gMoments;
std::vector<int> gSounds;
int gIceFinished = 0;
void OnMoment(const MGamePlayMoment &m)
{
    gMoments.push_back(m.GetAttribKey());
}
void OnSound(const MMiscSound &m)
{
    gSounds.push_back(m.GetSoundID());
}
void OnIceFinished(const MICECameraFinished &)
{
    ++gIceFinished;
}

// A cut-scene's scene as the director asks it: only whether it controls the camera.
class ControllingScene : public ICEScene
{
  public:
    unsigned int GetSceneHash() const override { return 0; }
    int GetCameraTrackNumber() const override { return 0; }
    // The one answer a test can change; the rest of the scene is constant.
    bool IsControllingCamera() const override { return mControllingCamera; }
    bool IsCameraFixingElevation() const override { return true; }
    void SetTime(float) override {}
    void Pause() override {}
    void UnPause() override {}
    bool IsPlaying() const override { return true; }
    float GetTimeStart() const override { return 0.0f; }
    float GetTimeTotalLength() const override { return 0.0f; }
    float GetTimeElapsed() const override { return 0.0f; }
    const bMatrix4 *GetSceneRotationMatrix() const override { return &mMatrix; }
    const bMatrix4 *GetSceneTransformMatrix() const override { return &mMatrix; }
    void SetControllingCamera(bool controlling) { mControllingCamera = controlling; }

  private:
    bool mControllingCamera = false;
    bMatrix4 mMatrix = {};
};

// A playing cut-scene whose scene may control the camera; records the tags it fires.
class PlayingScene : public nistest::PlayingNISFake
{
  public:
    const UMath::Matrix4 &GetStartLocation() const override { return mMatrix; }
    const UMath::Matrix4 &GetStartCameraLocation() const override { return mMatrix; }
    ICEScene *GetScene() override { return &scene; }
    void FireEventTag(const char *tag) override { tags.push_back(tag); }
    bool IsWorldMomement() const override { return worldMoment; }

    ControllingScene scene;
    bool worldMoment = false;
    std::vector<std::string> tags;

  private:
    UMath::Matrix4 mMatrix = {};
};

// A chase camera on a view that only carries the anchor the road-block moment reads.
class AnchoredMover : public CameraMover
{
  public:
    // Building it on a view is enough for the director to reach the anchor. The anchor is borrowed
    // and has to outlive the mover.
    AnchoredMover(int view, CameraAnchor *anchor) : CameraMover(view, CM_DRIVE_CUBIC), mAnchor(anchor) {}
    CameraAnchor *GetAnchor() override { return mAnchor; }

  private:
    CameraAnchor *mAnchor;
};

// Stand-in actions for every name the director asks for (the cinematic one only when a test
// says so), one director on player 1's view, the moment ports listened to.
class DirectorTest : public ::testing::Test, protected testsupport::ViewTableState
{
  protected:
    void SetUp() override
    {
        // Comes before the rest, so that Restore brings back the view table as it was before the
        // test.
        Save();
        Vexil::System::Init();
        EventManager::Init();
        gCreated.clear();
        gMoments.clear();
        gSounds.clear();
        gLastSpecial = -1.0f;
        gResets = 0;
        gIceFinished = 0;
        gGameBreakerCamera = 0;
        for (int i = 0; i < kIce; ++i)
            Register(i);
        // The handlers listen before the director exists, so a message it sends from its first
        // moment on is recorded.
        mHandlers = {Vexil::Handler(&OnMoment)._AddToPort(UCrc32("MomentStrm")),
                     Vexil::Handler(&OnSound)._AddToPort(UCrc32("Snd")),
                     Vexil::Handler(&OnIceFinished)._AddToPort(UCrc32("Gameplay"))};
        director = new CameraAI::Director(EVIEW_PLAYER1);
        ASSERT_NE(director, nullptr);
    }
    void TearDown() override
    {
        // The director goes first, while the prototypes and handlers that it and its action may
        // use are still there.
        delete director;
        for (Vexil::_h_HHANDLER__ *h : mHandlers)
            Vexil::Handler::Destroy(h);
        for (auto &p : mPrototypes)
            p.reset();
        gGameBreakerCamera = 0;
        EventManager::Reset();
        // The sound side's record of the last action is static and would otherwise show up in the
        // next test. Only the first player's entry is cleared here.
        SndCamera::m_NewCamAction[0] = Attrib::StringKey();
        Restore();
    }
    void Register(int i)
    {
        // Constructing the prototype makes the name available to the director, and resetting the
        // pointer withdraws it, so a test can add an action midway.
        mPrototypes[i] = std::make_unique<CameraAI::Action::Prototype>(UCrc32(kNames[i]), kMakers[i]);
    }
    // Updates for seconds of frames; the running action's name after each.
    std::vector<std::string> Run(float seconds)
    {
        std::vector<std::string> names;
        // Half a step is taken off the limit so that rounding in the summed time cannot add a
        // frame: 0.4 s gives 24 updates, the last at t = 23 / 60.
        for (float t = 0.0f; t < seconds - 0.5f * kStep; t += kStep)
        {
            director->Update(kStep);
            names.push_back(Running(*director));
        }
        return names;
    }

    CameraAI::Director *director = nullptr;
    std::unique_ptr<CameraAI::Action::Prototype> mPrototypes[kNumNames];
    std::vector<Vexil::_h_HHANDLER__ *> mHandlers;
};

TEST_F(DirectorTest, StartsWithTheDrivingActionAndTellsTheSound)
{
    // Constructing the director does not start an action; the first update does.
    EXPECT_EQ(Running(*director), "");
    director->Update(kStep);
    EXPECT_EQ(Running(*director), "CDActionDrive");
    ASSERT_EQ(gCreated.size(), 1u);
    EXPECT_EQ(SndCamera::m_NewCamAction[0], Attrib::StringKey("CDActionDrive"));
    EXPECT_EQ(gLastSpecial, 0.0f) << "the driving action hears the slow-motion request every frame";

    // None of these three requests may replace the running action. The creation count shows it, as
    // the name alone would not reveal a second driving action.
    director->SetAction(Attrib::StringKey("CDActionDrive"));
    director->SetAction(Attrib::StringKey("CDActionNobodyKnows"));
    director->SetAction(Attrib::StringKey());
    EXPECT_EQ(gCreated.size(), 1u) << "the running name, an unknown name and no name create nothing";
    EXPECT_EQ(Running(*director), "CDActionDrive");
}

// The frame (from the pursuit start) at which each action began.
std::vector<std::pair<std::string, int>> Switches(const std::vector<std::string> &names)
{
    std::vector<std::pair<std::string, int>> out;
    // Frames count from 1, so an index times the step is the time after that update: a change at
    // entry 29 is reported as 30, or 0.5 s.
    for (int i = 0; i < static_cast<int>(names.size()); ++i)
        if (out.empty() || out.back().first != names[i])
            out.push_back({names[i], i + 1});
    return out;
}

TEST_F(DirectorTest, PursuitStartKeepsTheDriveForHalfASecondThenShowsTheCopsUntilTwoAndAHalf)
{
    // The driving action has to run before the pursuit starts, since the first half second is
    // spent in it.
    director->Update(kStep);
    director->PursuitStart();
    EXPECT_EQ(gMoments, std::vector<unsigned int>{CameraAI::kMomentPursuitStart});
    EXPECT_EQ(gSounds, std::vector<int>{1});
    EXPECT_FLOAT_EQ(director->GetPursuitStartTime(), 2.5f);

    // 0.4 s ends before the change at 0.5 s, so the value read next was given to the driving
    // action.
    std::vector<std::string> names = Run(0.4f);
    EXPECT_EQ(gLastSpecial, 0.5f) << "the moment's slow motion goes to the driving action";
    // Together with the first part this makes 3 s, enough to pass the end of the moment at 2.5 s.
    const std::vector<std::string> rest = Run(2.6f);
    names.insert(names.end(), rest.begin(), rest.end());
    const auto switches = Switches(names);
    ASSERT_EQ(switches.size(), 3u);
    EXPECT_EQ(switches[0].first, "CDActionDrive");
    EXPECT_EQ(switches[1].first, "CDActionTrackCop");
    // One and a half frames of play, because the change can only fall on an update and the
    // countdown gathers rounding.
    EXPECT_NEAR(switches[1].second * kStep, 0.5f, 1.5f * kStep);
    EXPECT_EQ(switches[2].first, "CDActionDrive");
    EXPECT_NEAR(switches[2].second * kStep, 2.5f, 1.5f * kStep);
    ASSERT_EQ(gCreated.size(), 3u);
    EXPECT_TRUE(gCreated[2].moment) << "the driving action after a moment starts its slow fall";
    EXPECT_EQ(director->GetPursuitStartTime(), 0.0f);
}

TEST_F(DirectorTest, ThePursuitMomentPlaysAtMostOnceEveryTwoAndAHalfSeconds)
{
    director->Update(kStep);
    director->PursuitStart();
    Run(1.0f);
    // Falls 1 s into the first moment and is ignored. Had it restarted the countdown, 0.9 s would
    // remain at the third call and that one would be refused too.
    director->PursuitStart();
    EXPECT_EQ(gMoments.size(), 1u);
    Run(1.6f);
    director->PursuitStart();
    EXPECT_EQ(gMoments.size(), 2u) << "once the moment is over another may start";
}

TEST_F(DirectorTest, KillingThePursuitMomentEndsOnlyTheCopView)
{
    director->Update(kStep);
    director->PursuitStart();
    // Called before an update, with the full 2.5 s left, so it finds the opening part and not the
    // cop view.
    director->EndPursuitStart();
    EXPECT_FLOAT_EQ(director->GetPursuitStartTime(), 2.5f) << "the opening half second plays on";
    Run(1.0f);
    EXPECT_EQ(Running(*director), "CDActionTrackCop");
    // Now 1 s has passed and the cop view runs, so the moment is cut with about 1.5 s left. The
    // change back to driving comes with the next update.
    director->EndPursuitStart();
    director->Update(kStep);
    EXPECT_EQ(Running(*director), "CDActionDrive");
}

TEST_F(DirectorTest, JumpCameraLastsFourThirdsOfItsStart)
{
    director->JumpStart(1.0f);
    EXPECT_NEAR(director->GetJumpTime(), 1.3333f, 1e-4f);
    // The second start replaces the time and is not added to it: 4 x 4 / 3 = 5.33 and not 6.67.
    director->JumpStart(4.0f);
    EXPECT_NEAR(director->GetJumpTime(), 5.3333f, 1e-4f);
    EXPECT_TRUE(director->IsJumping());
}

TEST_F(DirectorTest, EndJumpingCutsOnlyTheLastSecond)
{
    director->Update(kStep);
    director->TotaledStart();
    // The car view is there without an update in between, unlike the return to driving.
    EXPECT_EQ(Running(*director), "CDActionTrackCar");
    EXPECT_FLOAT_EQ(director->GetJumpTime(), 2.0f);
    Run(0.5f);
    director->EndJumping();
    EXPECT_NEAR(director->GetJumpTime(), 1.5f, 2 * kStep) << "a second or more left plays on";
    // Leaves about 0.5 s of the 2 s, which is under the one second that EndJumping spares.
    Run(1.0f);
    director->EndJumping();
    // A negative time marks a jump that was cut; the next update turns it into 0 and goes back to
    // driving.
    EXPECT_EQ(director->GetJumpTime(), -1.0f);
    director->Update(kStep);
    EXPECT_EQ(Running(*director), "CDActionDrive");
    EXPECT_EQ(director->GetJumpTime(), 0.0f);
}

struct RoadBlockCase
{
    const char *label;
    float speed; // m/s
    bool onGround;
    bool close;
    bool gameBreaker;
    bool moment;
};

class RoadBlockMoment : public DirectorTest, public ::testing::WithParamInterface<RoadBlockCase>
{
};

TEST_P(RoadBlockMoment, StartsOnlyFastAndClose)
{
    const RoadBlockCase &c = GetParam();
    // Camera, anchor and mover are declared in this order so that the mover, which uses the other
    // two, is destroyed first.
    Camera camera;
    eGetView(EVIEW_PLAYER1)->pCamera = &camera;
    CameraAnchor anchor(0);
    anchor.mVelMag = c.speed;
    anchor.mIsTouchingGround = c.onGround;
    anchor.mIsCloseToRoadBlock = c.close;
    AnchoredMover mover(EVIEW_PLAYER1, &anchor);
    gGameBreakerCamera = c.gameBreaker ? 1 : 0;
    // One update is enough: the road block is looked at in the same frame that would otherwise
    // start the driving action.
    director->Update(kStep);
    EXPECT_EQ(Running(*director), c.moment ? "CDActionTrackCar" : "CDActionDrive") << c.label;
    EXPECT_EQ(director->GetJumpTime(), c.moment ? 2.0f : 0.0f) << c.label;
    EXPECT_EQ(gMoments.size(), c.moment ? 1u : 0u) << c.label;
    if (c.moment)
    {
        EXPECT_EQ(gMoments[0], CameraAI::kMomentRoadBlock);
    }
}

// The same 15 m/s starts the moment on the ground and not in the air, so the speed needed is lower
// on the ground: between 9 and 15 m/s there, between 15 and 25 m/s airborne.
INSTANTIATE_TEST_SUITE_P(Table, RoadBlockMoment,
                         ::testing::Values(RoadBlockCase{"fast, airborne", 25.0f, false, true, false, true},
                                           RoadBlockCase{"15 m/s airborne", 15.0f, false, true, false, false},
                                           RoadBlockCase{"15 m/s on the ground", 15.0f, true, true, false, true},
                                           RoadBlockCase{"too slow on the ground", 9.0f, true, true, false, false},
                                           RoadBlockCase{"fast, no road block", 25.0f, true, false, false, false},
                                           RoadBlockCase{"game breaker on", 25.0f, true, true, true, false}));

TEST_F(DirectorTest, ASceneThatControlsTheCameraZeroesTheMomentsAndWantsTheCinematicAction)
{
    director->Update(kStep);
    PlayingScene nis;
    nis.scene.SetControllingCamera(true);
    nis.worldMoment = true;
    // Both timers are running before the scene takes over, so the zeros below are the work of the
    // update.
    director->JumpStart(3.0f);
    director->PursuitStart();
    for (int i = 0; i < 3; ++i)
    {
        director->Update(kStep);
        EXPECT_EQ(director->GetJumpTime(), 0.0f);
        EXPECT_EQ(director->GetPursuitStartTime(), 0.0f);
        // The wish stays on the cinematic action although it cannot be made, which is why it
        // begins as soon as the name is registered.
        EXPECT_EQ(director->GetDesiredMode(), Attrib::StringKey("CDActionIce"));
        EXPECT_TRUE(director->IsCinematicMomement());
    }
    EXPECT_EQ(Running(*director), "CDActionDrive") << "no cinematic action is registered: the drive stays";

    Register(kIce);
    director->Update(kStep);
    EXPECT_EQ(Running(*director), "CDActionIce");
    // The cut-scene goes on playing; giving up the camera alone ends the cinematic action and
    // fires the end tag.
    nis.scene.SetControllingCamera(false);
    director->Update(kStep);
    EXPECT_EQ(Running(*director), "CDActionDrive");
    EXPECT_EQ(nis.tags, std::vector<std::string>{"ICEEnd"});
    EXPECT_EQ(gIceFinished, 0) << "posted, not delivered at once";
    // The finish message waits in the event queue until the events are run.
    EventManager::RunEvents();
    EXPECT_EQ(gIceFinished, 1);
}

TEST_F(DirectorTest, SlowdownOnlyWhileDrivingAndResetStartsOver)
{
    // The same request is dropped here and accepted after the first update, because it needs the
    // driving action to be running.
    CameraAI::StartCinematicSlowdown(EVIEW_PLAYER1, 0.7f);
    EXPECT_EQ(director->GetCinematicSlowdown(), 0.0f) << "no action runs yet";
    director->Update(kStep);
    CameraAI::StartCinematicSlowdown(EVIEW_PLAYER1, 0.7f);
    EXPECT_EQ(director->GetCinematicSlowdown(), 0.7f);
    // Puts a jump time and the car view in place, so that Reset has something to clear besides the
    // slow motion.
    director->TotaledStart();
    director->Reset();
    EXPECT_EQ(Running(*director), "CDActionDrive");
    EXPECT_EQ(director->GetJumpTime(), 0.0f);
    EXPECT_EQ(director->GetCinematicSlowdown(), 0.0f);
    EXPECT_EQ(gResets, 1);
}

// A local player rendering to a chosen view.
class ViewPlayer : public UTL::COM::Object, public testsupport::NeutralPlayer
{
  public:
    // The object base is built first because NeutralPlayer is handed this as its object.
    ViewPlayer(int port, ISimable *car) : UTL::COM::Object(1), NeutralPlayer(this, car), mPort(port) {}
    // The view number returned here decides which view gets a director.
    int GetRenderPort() const override { return mPort; }

  private:
    int mPort;
};

TEST_F(DirectorTest, DirectorsComeAndGoWithThePlayersViews)
{
    // The fixture's own director would be counted too, so it goes before the registry is checked.
    delete director;
    director = nullptr;
    CameraAI::Update(kStep);
    EXPECT_EQ(CameraAI::Director::Registry::Count(), 0u);
    {
        // The player has no car, and a director is still made for its view. The inner scope ends
        // the player before the next update.
        ViewPlayer second(EVIEW_PLAYER2, nullptr);
        CameraAI::Update(kStep);
        ASSERT_NE(CameraAI::FindDirector(EVIEW_PLAYER2), nullptr);
        EXPECT_EQ(CameraAI::FindDirector(EVIEW_PLAYER1), nullptr);
        EXPECT_EQ(Running(*CameraAI::FindDirector(EVIEW_PLAYER2)), "CDActionDrive");
        EXPECT_EQ(SndCamera::m_NewCamAction[1], Attrib::StringKey("CDActionDrive"));
    }
    CameraAI::Update(kStep);
    EXPECT_EQ(CameraAI::Director::Registry::Count(), 0u) << "the player left: its director and action went";
    // TearDown clears only the entry of player 1, so this test cleans up the one it touched.
    SndCamera::m_NewCamAction[1] = Attrib::StringKey();
}

// A scenario car for player 1, a director made for it by the camera update.
class JumpCamera : public DirectorTest
{
  protected:
    void SetUp() override
    {
        DirectorTest::SetUp();
        // Makes room on player 1's view for the director that the camera update creates. The
        // pointer is set to null so that the base TearDown deletes nothing.
        delete director;
        director = nullptr;
        scenario = testsupport::AIScenario::ChaseRoute();
        ASSERT_TRUE(scenario->IsReady());
    }
    void TearDown() override
    {
        // The simulation is shut down first, and the director made by the update goes with it,
        // while the prototypes are still registered.
        scenario.reset();
        player.reset();
        DirectorTest::TearDown();
    }
    // The car at p facing along forward at speed, owned by player 1.
    ISimable *Car(const UMath::Vector3 &p, const UMath::Vector3 &forward, float speed, float lift = 0.0f)
    {
        const int i = scenario->AddVehicle("AIVehicle", p, forward);
        EXPECT_GE(i, 0);
        PVehicle *vehicle = scenario->Vehicle(i);
        ISimable *simable = vehicle->GetSimable();
        // The player must exist before the camera update, which makes directors only for views
        // that a player renders to.
        player = std::make_unique<ViewPlayer>(EVIEW_PLAYER1, simable);
        CameraAI::Update(kStep);
        director = nullptr; // made by the update; shut down with the simulation
        if (lift > 0.0f)
        {
            // Height is y in simulation axes. The lift is applied before the speed is set and the
            // step is run, so the step already sees the car in the air.
            UMath::Vector3 up = simable->GetPosition();
            up.y += lift;
            simable->GetRigidBody()->SetPosition(up);
        }
        vehicle->SetSpeed(speed);
        scenario->Step(1);
        return simable;
    }

    std::unique_ptr<testsupport::AIScenario> scenario;
    std::unique_ptr<ViewPlayer> player;
};

TEST_F(JumpCamera, AverageAirIsAboutZeroOnAFlatRoadAndZeroFacingAWall)
{
    ISimable *car = Car({0.0f, 0.0f, 20.0f}, {0.0f, 0.0f, 1.0f}, 30.0f);
    // No real flight gives -7, so these starting values show whether the outputs were written.
    float highest = -7.0f, air = -7.0f;
    EXPECT_NEAR(CameraAI::AverageAir(car, 3.0f, &highest, &air), 0.0f, 0.2f);
    EXPECT_NEAR(highest, 0.0f, 0.2f);
    CameraAI::MaybeDoJumpCam(car);
    EXPECT_EQ(CameraAI::FindDirector(car->GetWorldID())->GetJumpTime(), 0.0f) << "no jump on a flat road";
    EXPECT_TRUE(gMoments.empty());
}

TEST_F(JumpCamera, AWallWithinHalfASecondIsNoJump)
{
    // Beside the lined stretch's east wall at x = 9, just off the ground and driving into it.
    ISimable *car = Car({0.0f, 0.0f, 100.0f}, {1.0f, 0.0f, 0.0f}, 30.0f, 0.5f);
    float highest = -7.0f, air = -7.0f;
    EXPECT_EQ(CameraAI::AverageAir(car, 3.0f, &highest, &air), 0.0f);
    EXPECT_EQ(highest, -7.0f) << "outputs untouched";
    EXPECT_EQ(air, -7.0f);
}

TEST_F(JumpCamera, AStepCountPastTheIntRangeIsCappedAndANaNIsNoFlight)
{
    ISimable *car = Car({0.0f, 0.0f, 20.0f}, {0.0f, 0.0f, 1.0f}, 30.0f, 8.0f);
    float highest = -7.0f, air = -7.0f;
    // A NaN fails ordinary range comparisons, so it needs its own way out before it can become a
    // step count.
    EXPECT_EQ(CameraAI::AverageAir(car, std::nanf(""), &highest, &air), 0.0f);
    EXPECT_EQ(highest, -7.0f) << "outputs untouched";
    // At 0.125 s a step this asks for 24 billion steps, more than an int holds; the cap keeps the
    // count in range.
    CameraAI::AverageAir(car, 3.0e9f, &highest, &air);
    EXPECT_GT(highest, 7.0f) << "already 8 m up: the flight is measured, not dropped";
}

TEST_F(JumpCamera, AFlightUnderWayStartsItsSamplesAStepLater)
{
    // 0.25 s ahead at 30 m/s is two samples 0.125 s apart. Already 8 m up, the flight began a
    // step ago: the one sample lies at 0.25 s, not 0.125 s.
    ISimable *car = Car({0.0f, 0.0f, 20.0f}, {0.0f, 0.0f, 1.0f}, 30.0f, 8.0f);
    float highest = 0.0f, air = 0.0f;
    // Of the samples at 0.125 s and 0.25 s only the later one is taken, so the air time is the
    // full 0.25 s.
    CameraAI::AverageAir(car, 0.25f, &highest, &air);
    EXPECT_GT(highest, 7.0f);
    EXPECT_NEAR(air, 0.25f, 1e-5f);
}

TEST_F(JumpCamera, ALongFlightStartsTheJumpCameraForTwiceItsAirTime)
{
    ISimable *car = Car({0.0f, 0.0f, 20.0f}, {0.0f, 0.0f, 1.0f}, 30.0f, 8.0f);
    auto speech = std::make_unique<SoundAI>();
    ASSERT_NE(speech->GetObserver(), nullptr);
    // A cop that sees the player, to comment on the jump.
    HSIMABLE__ *copHandle = reinterpret_cast<HSIMABLE__ *>(static_cast<uintptr_t>(0x7003));
    JVXCop *cop = new JVXCop(Primary1, copHandle, Type_speaker_battalion_City, Type_speaker_call_sign_id_CallSign05);
    ASSERT_NE(cop, nullptr);
    cop->SetActive(true);
    cop->SetLOS(true);
    speech->mActors.Add(copHandle, cop);
    // The count is set by hand to match the one cop that was given sight of the player above.
    speech->mLOSCount = 1;
    // Made after the cop is in place, so the log holds just what is said from here on.
    speechtest::SpeechEventLog said;
    float highest = 0.0f, air = 0.0f;
    const float average = CameraAI::AverageAir(car, 3.0f, &highest, &air);
    EXPECT_GT(average, 1.0f);
    EXPECT_GT(highest, 7.0f);
    EXPECT_GT(air, 1.0f);
    // Falling 8 m takes the root of 2 x 8 / 9.81, about 1.28 s.
    EXPECT_LT(air, 1.6f) << "an 8-m drop lasts about 1.3 s";
    CameraAI::MaybeDoJumpCam(car);
    CameraAI::Director *d = CameraAI::FindDirector(car->GetWorldID());
    ASSERT_NE(d, nullptr);
    // About 2 x 1.28 = 2.55 s lies inside the limits of 1 and 4 s, and JumpStart stretches it by a
    // third to about 3.4 s.
    EXPECT_NEAR(d->GetJumpTime(), std::clamp(2.0f * air, 1.0f, 4.0f) * 4.0f / 3.0f, 0.05f);
    EXPECT_EQ(Running(*d), "CDActionTrackCar");
    EXPECT_EQ(gMoments, std::vector<unsigned int>{CameraAI::kMomentJump});
    EXPECT_EQ(said.Names(), std::vector<std::string>{"AnytimeEvents_CollWorld_Air"}) << "the police see the jump";
    speech.reset();

    CameraAI::MaybeKillJumpCam(car->GetWorldID() + 1);
    CameraAI::MaybeKillJumpCam(car->GetWorldID());
    EXPECT_GT(d->GetJumpTime(), 1.0f) << "more than a second left plays on";
    // Runs down to the last second, the only part that can be cut. The 600 frames, or 10 s, merely
    // stop the loop if the time never falls.
    for (int i = 0; i < 600 && d->GetJumpTime() >= 1.0f; ++i)
        d->Update(kStep);
    CameraAI::MaybeKillJumpCam(car->GetWorldID() + 1);
    EXPECT_GT(d->GetJumpTime(), 0.0f) << "another car's id ends nothing";
    CameraAI::MaybeKillJumpCam(car->GetWorldID());
    EXPECT_EQ(d->GetJumpTime(), -1.0f);
}

struct PursuitGateCase
{
    const char *label;
    bool drag;
    bool gameBreaker;
    bool twoPlayerQuickRace;
    bool jumpCamOff;
    bool cutScene;
    bool moment;
    // The default keeps the rows without a race short; 0 would already mean a race that has just
    // started.
    int raceSteps = -1; // steps into a race before the start; -1: no race
};

class PursuitMomentGate : public JumpCamera, public ::testing::WithParamInterface<PursuitGateCase>
{
};

TEST_P(PursuitMomentGate, PlaysOnlyWhenMomentCamerasMay)
{
    const PursuitGateCase &c = GetParam();
    ISimable *car = Car({0.0f, 0.0f, 20.0f}, {0.0f, 0.0f, 1.0f}, 20.0f);
    IVehicle *vehicle = nullptr;
    ASSERT_TRUE(car->QueryInterface(&vehicle));
    if (c.drag)
        vehicle->SetDriverStyle(STYLE_DRAG);
    gGameBreakerCamera = c.gameBreaker ? 1 : 0;
    cFrontendDatabase database;
    cFrontendDatabase *saved = FEDatabase;
    // The game reads its options through this global, so the local database takes its place for
    // the call.
    FEDatabase = &database;
    if (c.twoPlayerQuickRace)
    {
        database.FEGameMode = eFE_GAME_MODE_QUICK_RACE;
        database.iNumPlayers = 2;
    }
    // The option is stored as on and the table as off, hence the negation.
    database.GetUserProfile(0)->GetOptions()->TheGameplaySettings.JumpCam = !c.jumpCamOff;
    std::unique_ptr<PlayingScene> nis;
    if (c.cutScene)
        nis = std::make_unique<PlayingScene>();
    std::unique_ptr<GRaceParameters> parms;
    std::unique_ptr<GRaceStatus> race;
    if (c.raceSteps >= 0)
    {
        parms = std::make_unique<GRaceParameters>(GRace::kRaceType_Circuit);
        race = std::make_unique<GRaceStatus>(parms.get());
        race->StartMasterTimer();
        // The race clock runs on simulation steps: 54 steps at 60 a second are 0.9 s and 63 are
        // 1.05 s.
        scenario->Step(c.raceSteps);
        ASSERT_NEAR(race->GetRaceTimeElapsed(), c.raceSteps * kStep, 1e-3f);
    }

    CameraAI::MaybeDoPursuitCam(vehicle);
    // Put back as soon as the call is done, because the database is a local and the global must
    // not point to it after the test.
    FEDatabase = saved;
    const CameraAI::Director *d = CameraAI::FindDirector(car->GetWorldID());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetPursuitStartTime(), c.moment ? 2.5f : 0.0f) << c.label;
    EXPECT_EQ(gMoments.size(), c.moment ? 1u : 0u) << c.label;
}

// Each refused row changes one condition of the plain row, so a failure names the gate that broke.
// The two race rows place the limit between 0.9 and 1.05 s after the start.
INSTANTIATE_TEST_SUITE_P(
    Table, PursuitMomentGate,
    ::testing::Values(PursuitGateCase{"plain", false, false, false, false, false, true},
                      PursuitGateCase{"drag racer", true, false, false, false, false, false},
                      PursuitGateCase{"game breaker", false, true, false, false, false, false},
                      PursuitGateCase{"two-player quick race", false, false, true, false, false, false},
                      PursuitGateCase{"jump camera option off", false, false, false, true, false, false},
                      PursuitGateCase{"in a cut-scene", false, false, false, false, true, false},
                      PursuitGateCase{"0.9 s into a race", false, false, false, false, false, false, 54},
                      PursuitGateCase{"1.05 s into a race", false, false, false, false, false, true, 63}));
} // namespace camera_director_test
