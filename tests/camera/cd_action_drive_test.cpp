/*
 * Runs the driving camera action on a simulated car and checks its shake, slow motion, zoom,
 * points of view and ground contact. DriveAction builds the world, then Start makes a local player
 * and lets CameraAI::Update create the director, whose action the tests step frame by frame.
 * Inputs reach the action through file globals read by a fake input and a fake suspension, through
 * the player's public members, or through direct calls and messages. Results are read back from
 * the action, its anchor and mover, the fixture's camera and two global flags.
 */
#include "camera/cd_action_drive.h"

#include "base/message_system.h"
#include "camera/camera.h"
#include "camera/camera_anchor.h"
#include "camera/cinematic_moment_camera.h"
#include "camera/cubic_camera_mover.h"
#include "gameplay/g_race_status.h"
#include "gameplay/g_racer_info.h"
#include "gameplay/gmessages.h"
#include "physics/pvehicle.h"
#include "profile/player_settings.h"
#include "sim/sim_collision.h"
#include "support/ai_scenario.h"
#include "support/player_fake.h"
#include "support/view_fixture.h"
#include "track/world_conn.h"
#include "ui/fe_manager.h"
#include "vehicle/input_player.h"
#include "vehicle/suspension_racer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace cd_action_drive_test
{
constexpr float kStep = 1.0f / 60.0f;

// The buttons the driving camera reads, held by the test.
bool gPullBack = false;
bool gLookBack = false;
class ButtonsInput : public PInput
{
  public:
    explicit ButtonsInput(const BehaviorParams &params) : PInput(params) {}
    static Behavior *Construct(const BehaviorParams &params) { return new ButtonsInput(params); }
    bool IsLookBackButtonPressed() const override { return gLookBack; }
    bool IsPullBackButtonPressed() const override { return gPullBack; }
};
// SetUp asks for this behaviour by the same string, so the two spellings must stay equal.
Behavior::Prototype gButtonsInput(UCrc32("TestButtonsInput"), &ButtonsInput::Construct);

// The racer suspension, with as many wheels on the ground as the test says (-1: its own count).
int gWheelsOnGround = -1;
class CountedSuspension : public SuspensionRacer
{
  public:
    using SuspensionRacer::SuspensionRacer;
    static Behavior *Construct(const BehaviorParams &params)
    {
        const SuspensionParams *suspension = FetchParams<SuspensionParams>(params.fparams);
        return suspension != nullptr ? new CountedSuspension(params, *suspension) : nullptr;
    }
    int GetNumWheelsOnGround() const override
    {
        // Zero is a forced count too, a car wholly in the air; only a negative value falls back to
        // the real count.
        return gWheelsOnGround >= 0 ? gWheelsOnGround : SuspensionRacer::GetNumWheelsOnGround();
    }
};
Behavior::Prototype gCountedSuspension(UCrc32("TestCountedSuspension"), &CountedSuspension::Construct);

// A local player of player 1's view with settings of its own.
class SettingsPlayer : public UTL::COM::Object, public testsupport::NeutralPlayer
{
  public:
    SettingsPlayer(ISimable *car, bool settings) : UTL::COM::Object(1), NeutralPlayer(this, car), mHasSettings(settings)
    {
    }
    int GetRenderPort() const override { return EVIEW_PLAYER1; }
    PlayerSettings *GetSettings() const override { return mHasSettings ? &settings : nullptr; }
    bool InGameBreaker() const override { return gameBreaker; }

    // Mutable because the const GetSettings hands out a pointer through which the settings can be
    // changed. Start writes CurCam here before the first camera update.
    mutable PlayerSettings settings;
    bool gameBreaker = false;

  private:
    bool mHasSettings;
};

// A stand-in moment camera, so that the director can play a moment and come back.
class StandInMoment : public CameraAI::Action
{
  public:
    StandInMoment() : CameraAI::Action(0) {}
    static CameraAI::Action *Construct(CameraAI::Director *) { return new StandInMoment; }
    void Update(float) override {}
    void Reset() override {}
    Attrib::StringKey GetName() const override { return Attrib::StringKey("CDActionTrackCar"); }
    Attrib::StringKey GetNext() const override { return Attrib::StringKey(); }
    CameraMover *GetMover() override { return nullptr; }
    void SetSpecial(float) override {}
};

// A scenario car on the chase route's first straight with the test's input and suspension, player
// 1 driving it with the far chase camera, and the camera update that made player 1's director.
class DriveAction : public ::testing::Test, protected testsupport::ViewTableState
{
  protected:
    // Save comes before the two cameras are put into the view table, so that Restore has the
    // earlier state to bring back. The globals are cleared because they keep their values from one
    // test to the next.
    void SetUp() override
    {
        Save();
        Vexil::System::Init();
        gPullBack = gLookBack = false;
        gWheelsOnGround = -1;
        eGetView(EVIEW_PLAYER1)->pCamera = &camera;
        eGetView(EVIEW_PLAYER1_RVM)->pCamera = &mirror;
        testsupport::CarDesc car = testsupport::ScenarioCar(testsupport::kScenarioCar);
        car.Mechanic("BEHAVIOR_MECHANIC_INPUT", "TestButtonsInput")
            .Mechanic("BEHAVIOR_MECHANIC_SUSPENSION", "TestCountedSuspension");
        scenario = std::make_unique<testsupport::AIScenario>(testsupport::ChaseRouteMap(),
                                                             std::vector<testsupport::CarDesc>{car});
        ASSERT_TRUE(scenario->IsReady());
        // A server that already stands is used and left alone. Only one made here sets mOwnServer,
        // which tells TearDown to take it down.
        if (WorldConn::_Server == nullptr)
        {
            WorldConn::InitServices();
            mOwnServer = true;
        }
        const int i = scenario->AddVehicle("AIVehicle", {0.0f, 0.0f, 20.0f}, {0.0f, 0.0f, 1.0f});
        ASSERT_GE(i, 0);
        vehicle = scenario->Vehicle(i);
        scenario->Step(30); // settled on its wheels
    }
    // The scenario goes first because a camera action still writes to the fixture's camera as it
    // is destroyed. The view table is therefore restored only at the end.
    void TearDown() override
    {
        scenario.reset(); // the simulation's end deletes the directors
        player.reset();
        if (mOwnServer)
            WorldConn::RestoreServices();
        gCinematicMomementCamera = 0;
        gGameBreakerCamera = 0;
        gCamCloseToRoadBlock = 0;
        kCinematicMomementSeconds = 2.0f;
        Restore();
    }
    // Returns null when there is no director or the director has no action. The cast is unchecked
    // and relies on the driving action being the one a new player starts with. The call also sets
    // director, which many tests step afterwards.
    CDActionDrive *Start(bool settings = true)
    {
        player = std::make_unique<SettingsPlayer>(vehicle->GetSimable(), settings);
        player->settings.CurCam = POV_OUTSIDE_FAR;
        CameraAI::Update(kStep);
        director = CameraAI::FindDirector(EVIEW_PLAYER1);
        return director != nullptr ? static_cast<CDActionDrive *>(director->GetAction()) : nullptr;
    }
    // The other fields are zeroed, so type and closing speed alone describe the hit. The velocity
    // lies along one axis, so its length equals a positive speed.
    static Sim::Collision::Info Hit(Sim::Collision::Info::CollisionType type, float speed)
    {
        Sim::Collision::Info info{};
        info.SetType(type);
        info.closingVel = {speed, 0.0f, 0.0f};
        return info;
    }

    Camera camera;
    Camera mirror;
    std::unique_ptr<testsupport::AIScenario> scenario;
    PVehicle *vehicle = nullptr;
    std::unique_ptr<SettingsPlayer> player;
    CameraAI::Director *director = nullptr;
    bool mOwnServer = false;
};

TEST_F(DriveAction, FollowsThePlayersCarAndRefusesAPlayerWithoutSettings)
{
    EXPECT_EQ(Start(false), nullptr);
    ASSERT_NE(director, nullptr);
    EXPECT_EQ(director->GetAction(), nullptr) << "no settings: no driving action";
    // The assignment in Start builds the new player before it deletes the old one, so the old one
    // is dropped first and two never claim the same view.
    player.reset();
    CDActionDrive *drive = Start();
    ASSERT_NE(drive, nullptr);
    EXPECT_EQ(drive->GetName(), Attrib::StringKey("CDActionDrive"));
    EXPECT_TRUE(drive->GetNext().IsEmpty());
    ASSERT_NE(drive->GetMover(), nullptr);
    EXPECT_EQ(drive->GetMover()->GetType(), CM_DRIVE_CUBIC);
    EXPECT_EQ(drive->GetMover()->GetAnchorID(), vehicle->GetSimable()->GetWorldID());
    ASSERT_NE(drive->GetRearViewMirrorMover(), nullptr);
    EXPECT_EQ(drive->GetRearViewMirrorMover()->GetViewID(), EVIEW_PLAYER1_RVM);
    UMath::Matrix4 basis;
    UMath::Vector3 velocity;
    EXPECT_TRUE(drive->GetTrafficBasis(basis, velocity));
    EXPECT_NEAR(basis.v3.z, vehicle->GetSimable()->GetPosition().z, 0.01f);
}

struct HitCase
{
    const char *label;
    Sim::Collision::Info::CollisionType type;
    float speed;   // m/s
    float seconds; // of shake
};

class CollisionShake : public DriveAction, public ::testing::WithParamInterface<HitCase>
{
};

// The times are read without an update in between, so they have not started to run down. The two
// slots the hit does not belong to must stay at 0, which keeps the kinds of collision apart.
TEST_P(CollisionShake, GrowsWithTheClosingSpeed)
{
    const HitCase &c = GetParam();
    CDActionDrive *drive = Start();
    ASSERT_NE(drive, nullptr);
    drive->OnCollision(Hit(c.type, c.speed));
    const float shake[] = {drive->GetDampCollisionTime(), drive->GetGroundCollisionTime(),
                           drive->GetObjectCollisionTime()};
    const int slot = c.type == Sim::Collision::Info::WORLD ? 0 : c.type == Sim::Collision::Info::GROUND ? 1 : 2;
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(shake[i], i == slot ? c.seconds : 0.0f, 1e-5f) << c.label << " slot " << i;
}

// The wall rows lie on one straight line from 0 s at 5 m/s to 2 s at 45 m/s: 10 m/s is (10 - 5) /
// 40 = 1/8 of the way, and 1/8 of 2 s is 0.25 s.
INSTANTIATE_TEST_SUITE_P(Table, CollisionShake,
                         ::testing::Values(HitCase{"wall at 45", Sim::Collision::Info::WORLD, 45.0f, 2.0f},
                                           HitCase{"wall at 10", Sim::Collision::Info::WORLD, 10.0f, 0.25f},
                                           HitCase{"wall at 5", Sim::Collision::Info::WORLD, 5.0f, 0.0f},
                                           HitCase{"ground at 13", Sim::Collision::Info::GROUND, 13.0f, 1.0f},
                                           HitCase{"object at 70", Sim::Collision::Info::OBJECT, 70.0f, 1.0f},
                                           HitCase{"object at 20", Sim::Collision::Info::OBJECT, 20.0f, 0.0f}));

TEST_F(DriveAction, ALaterWeakerHitNeverShortensTheShake)
{
    CDActionDrive *drive = Start();
    ASSERT_NE(drive, nullptr);
    drive->OnCollision(Hit(Sim::Collision::Info::WORLD, 45.0f));
    drive->Update(0.5f);
    EXPECT_NEAR(drive->GetDampCollisionTime(), 1.5f, 1e-5f);
    drive->OnCollision(Hit(Sim::Collision::Info::WORLD, 10.0f));
    EXPECT_NEAR(drive->GetDampCollisionTime(), 1.5f, 1e-5f);
    // The anchor was last written by the update, after the countdown: 1.5 / 2 = 0.75. Written
    // before the countdown it would hold 1.
    EXPECT_NEAR(drive->GetAnchor()->mCollisionDamping, 0.75f, 1e-5f) << "the anchor gets the time over 2 s";
}

// A quarter of 0.5 s is 0.125 s. Seven frames reach only 7/60 = 0.117 s; the eighth passes the
// mark, and the value is held at 1 instead of going on to 1.07.
TEST_F(DriveAction, SlowMotionRisesInAQuarterOfItsSecondsToAQuarterSpeed)
{
    ASSERT_NE(Start(), nullptr);
    CameraAI::StartCinematicSlowdown(EVIEW_PLAYER1, 0.5f);
    CDActionDrive *drive = static_cast<CDActionDrive *>(director->GetAction());
    for (int i = 0; i < 7; ++i)
        director->Update(kStep);
    EXPECT_LT(drive->GetCinematicMomement(), 1.0f) << "0.117 s";
    director->Update(kStep);
    EXPECT_EQ(drive->GetCinematicMomement(), 1.0f) << "0.133 s";
    EXPECT_FLOAT_EQ(camera.GetSimTimeMultiplier(), 0.25f);
    EXPECT_EQ(gCinematicMomementCamera, 1);
    EXPECT_NEAR(drive->GetAnchor()->mZoom, 0.6f, 1e-5f);
}

// The speed is 1 - 0.75 * value. Three frames of 1/30 give 0.1 and a speed of 0.925, too close to
// full speed to be applied; six frames give 0.2 and 0.85, which is.
TEST_F(DriveAction, AGentleSlowMotionBelowATenthOfSpeedLossLeavesTheSimulationAtFullSpeed)
{
    ASSERT_NE(Start(), nullptr);
    CameraAI::StartCinematicSlowdown(EVIEW_PLAYER1, 2.0f); // rises 4/60/2 a frame
    CDActionDrive *drive = static_cast<CDActionDrive *>(director->GetAction());
    for (int i = 0; i < 3; ++i)
        director->Update(kStep);
    ASSERT_NEAR(drive->GetCinematicMomement(), 0.1f, 1e-4f);
    EXPECT_EQ(camera.GetSimTimeMultiplier(), 1.0f) << "0.925 is above 0.9";
    // The flag follows the slow motion itself, so it is set even while the simulation still runs
    // at full speed.
    EXPECT_EQ(gCinematicMomementCamera, 1);
    for (int i = 0; i < 3; ++i)
        director->Update(kStep);
    EXPECT_NEAR(camera.GetSimTimeMultiplier(), 0.8f * 0.75f + 0.25f, 1e-4f);
}

// The scale rises by 4 a second, so 6 frames (0.1 s) give 0.4. Twelve more would reach 1.2, so the
// exact 1 shows the clamp. It falls by 1 a second, so 30 frames bring it to 0.5.
TEST_F(DriveAction, TheGameBreakerZoomsInAQuarterSecondAndOutInOne)
{
    ASSERT_NE(Start(), nullptr);
    CDActionDrive *drive = static_cast<CDActionDrive *>(director->GetAction());
    player->gameBreaker = true;
    for (int i = 0; i < 6; ++i)
        director->Update(kStep);
    EXPECT_NEAR(drive->GetGameBreakerScale(), 0.4f, 1e-4f);
    // The full zoom takes off 0.4, and 0.4 of it is reached here: 1 - 0.16 = 0.84.
    EXPECT_NEAR(drive->GetAnchor()->mZoom, 1.0f - 0.4f * 0.4f, 1e-4f);
    EXPECT_EQ(gGameBreakerCamera, 1);
    for (int i = 0; i < 12; ++i)
        director->Update(kStep);
    EXPECT_EQ(drive->GetGameBreakerScale(), 1.0f);
    player->gameBreaker = false;
    for (int i = 0; i < 30; ++i)
        director->Update(kStep);
    EXPECT_NEAR(drive->GetGameBreakerScale(), 0.5f, 1e-4f);
}

// The view's camera outlives the action: a slow motion still on when the action resets, or when
// it goes with the world (a photo finish that leaves for the front end), must not slow the next
// world's simulation.
TEST_F(DriveAction, ASlowMotionEndsWithAResetOrTheActionItself)
{
    ASSERT_NE(Start(), nullptr);
    CameraAI::StartCinematicSlowdown(EVIEW_PLAYER1, 0.5f);
    CDActionDrive *drive = static_cast<CDActionDrive *>(director->GetAction());
    for (int i = 0; i < 8; ++i)
        director->Update(kStep);
    ASSERT_FLOAT_EQ(camera.GetSimTimeMultiplier(), 0.25f);
    drive->Reset();
    EXPECT_FLOAT_EQ(camera.GetSimTimeMultiplier(), 1.0f);
    drive->Update(kStep); // the action alone, without the director's asking
    EXPECT_EQ(drive->GetCinematicMomement(), 0.0f) << "the reset clears the rising slow motion";
    EXPECT_FLOAT_EQ(camera.GetSimTimeMultiplier(), 1.0f);

    // The director still asks for its slowdown: the action slows the simulation again.
    for (int i = 0; i < 8; ++i)
        director->Update(kStep);
    ASSERT_FLOAT_EQ(camera.GetSimTimeMultiplier(), 0.25f);
    // The camera belongs to the fixture and can still be read once the action is gone. The drive
    // and director pointers are stale from here on.
    scenario.reset(); // the simulation's end deletes the directors and their actions
    EXPECT_FLOAT_EQ(camera.GetSimTimeMultiplier(), 1.0f);
}

TEST_F(DriveAction, AfterAMomentTheNewDriveStartsSlowPulsesAndRecovers)
{
    CameraAI::Action::Prototype moment(UCrc32("CDActionTrackCar"), &StandInMoment::Construct);
    ASSERT_NE(Start(), nullptr);
    director->TotaledStart();
    ASSERT_EQ(director->GetAction()->GetName(), Attrib::StringKey("CDActionTrackCar"));
    // The moment replaces the drive that Start returned, so no pointer to that one is kept. The
    // new one is checked by name before the cast.
    CDActionDrive *drive = nullptr;
    int frames = 0;
    // The moment neither ends itself nor names a successor, so the director has to bring the drive
    // back. The limit of 200 frames, about 3.3 s, makes a director that never does so fail instead
    // of hang.
    for (; frames < 200 && drive == nullptr; ++frames)
    {
        director->Update(kStep);
        if (director->GetAction()->GetName() == Attrib::StringKey("CDActionDrive"))
            drive = static_cast<CDActionDrive *>(director->GetAction());
    }
    ASSERT_NE(drive, nullptr);
    EXPECT_NEAR(drive->GetAnchor()->mZoom, 0.6f, 0.01f);
    EXPECT_NEAR(camera.GetSimTimeMultiplier(), 0.25f, 0.01f);
    EXPECT_FALSE(director->IsCinematicMomement()) << "cleared once the action is built";

    float pulseAt = -1.0f;
    float recoveredAt = -1.0f;
    // The 150 frames are 2.5 s, longer than the 2 s allowed, so a late recovery is recorded and
    // fails on its time.
    for (int i = 1; i <= 150; ++i)
    {
        director->Update(kStep);
        // The frame that built the action ran its first update too.
        if (pulseAt < 0.0f && drive->GetPulseTimer() == 0.0f)
            pulseAt = (i + 1) * kStep;
        // Comparing with exactly 1 works because a speed above 0.9 is not applied and the
        // multiplier is then 1 itself.
        if (recoveredAt < 0.0f && camera.GetSimTimeMultiplier() == 1.0f)
            recoveredAt = i * kStep;
    }
    // 0.3 s less one frame's 1/60 s a frame lands in (0, 0.05) at the 15th or 16th frame.
    EXPECT_GE(pulseAt, 0.25f - 1e-4f) << "the pulse fires within its last 0.05 s";
    // After 15 frames 0.3 - 15/60 is 0.05, right on the bound, so rounding decides between that
    // frame and the 16th at 0.2667 s.
    EXPECT_LE(pulseAt, 0.2667f + 1e-4f);
    EXPECT_GT(recoveredAt, 0.0f);
    EXPECT_LT(recoveredAt, 2.0f);
    EXPECT_EQ(drive->GetCinematicMomement(), 0.0f);
}

// The button acts while it is held and does not toggle. The mover learns of a change only through
// Update, so one update follows each change before the view is read.
TEST_F(DriveAction, PullBackShowsThePursuitViewUntilReleased)
{
    CDActionDrive *drive = Start();
    ASSERT_NE(drive, nullptr);
    auto *chase = static_cast<CubicCameraMover *>(drive->GetMover());
    drive->Update(kStep);
    EXPECT_EQ(chase->nPovType, POV_OUTSIDE_FAR);
    gPullBack = true;
    drive->Update(kStep);
    EXPECT_EQ(chase->nPovType, POV_PURSUIT);
    gPullBack = false;
    drive->Update(kStep);
    EXPECT_EQ(chase->nPovType, POV_OUTSIDE_FAR);
    gLookBack = true;
    drive->Update(kStep);
    EXPECT_TRUE(chase->bLookBack);
}

// The press that opens a screen over the street may also be the look-back: behind the screen, which
// holds the game, the camera stays looking ahead, and looks back again once the screen is gone.
TEST_F(DriveAction, LookBackWaitsWhileAScreenHoldsTheGame)
{
    CDActionDrive *drive = Start();
    ASSERT_NE(drive, nullptr);
    auto *chase = static_cast<CubicCameraMover *>(drive->GetMover());
    gLookBack = true;
    FEManager::RequestPauseSimulation("InGameReputationOverview.fng");
    drive->Update(kStep);
    // Copied while the screen still holds the game, because the update after the release sets the
    // flag.
    const bool lookedBackBehindTheScreen = chase->bLookBack;
    FEManager::RequestUnPauseSimulation("InGameReputationOverview.fng");
    EXPECT_FALSE(lookedBackBehindTheScreen);
    drive->Update(kStep);
    EXPECT_TRUE(chase->bLookBack);
}

// The car itself stays on its wheels and only the reported count changes. With two wheels the
// anchor touches the ground yet has no surface, so code that uses the surface must expect an empty
// one.
TEST_F(DriveAction, TwoWheelsInTheAirTouchTheGroundOnNoSurface)
{
    CDActionDrive *drive = Start();
    ASSERT_NE(drive, nullptr);
    drive->Update(kStep);
    EXPECT_TRUE(drive->GetAnchor()->IsTouchingGround());
    EXPECT_NE(drive->GetAnchor()->GetSurface().GetConstCollection(), nullptr) << "all four down: the road's";
    gWheelsOnGround = 2;
    drive->Update(kStep);
    EXPECT_TRUE(drive->GetAnchor()->IsTouchingGround());
    EXPECT_EQ(drive->GetAnchor()->GetSurface().GetConstCollection(), nullptr);
    gWheelsOnGround = 0;
    drive->Update(kStep);
    EXPECT_FALSE(drive->GetAnchor()->IsTouchingGround());
}

// The first message names an ID one past the car's and must be ignored. No update runs between
// delivery and check, so handling the message is itself what sets the snap.
TEST_F(DriveAction, AJumpCutForTheFollowedCarSnapsTheChaseCamera)
{
    CDActionDrive *drive = Start();
    ASSERT_NE(drive, nullptr);
    auto *chase = static_cast<CubicCameraMover *>(drive->GetMover());
    // Cleared by hand, so that a snap left from the camera's start is not taken for the message's
    // effect.
    chase->bSnapNext = false;
    MJumpCut other(vehicle->GetSimable()->GetWorldID() + 1);
    other.SetPort(UCrc32("CameraMessagePort"));
    other.Deliver();
    EXPECT_FALSE(chase->bSnapNext);
    MJumpCut cut(vehicle->GetSimable()->GetWorldID());
    cut.SetPort(UCrc32("CameraMessagePort"));
    cut.Deliver();
    EXPECT_TRUE(chase->bSnapNext);
}
TEST_F(DriveAction, ADetachedRacerCameraKeepsItsLastPicture)
{
    CDActionDrive *drive = Start();
    ASSERT_NE(drive, nullptr);
    drive->Update(kStep);
    // The action is never handed the race and has to find the racer for its car by itself. The
    // race ends with the test body, before TearDown takes the car away.
    std::unique_ptr<GRaceStatus> race(new GRaceStatus(nullptr));
    GRacerInfo *racer = race->AddSimablePlayer(vehicle->GetSimable());
    ASSERT_NE(racer, nullptr);
    racer->SetCameraDetached(true);
    drive->OnCollision(Hit(Sim::Collision::Info::WORLD, 45.0f));
    drive->Update(kStep);
    EXPECT_EQ(drive->GetAnchor()->mCollisionDamping, 0.0f) << "the anchor is left as it was";
    racer->SetCameraDetached(false);
    drive->Update(kStep);
    // 2 s less one or two frames, over 2 s, is at least 0.98, so the bound holds whether or not
    // the shake ran down while detached.
    EXPECT_GT(drive->GetAnchor()->mCollisionDamping, 0.9f);
}
} // namespace cd_action_drive_test
