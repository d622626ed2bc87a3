/*
 * Runs the three player-car camera actions, the car tracking shot, the cop tracking shot and the
 * showcase shot, through CameraAI::Action::CreateInstance. A test puts a ViewPlayer with a car on
 * player 1's view and passes a Director to the factory, so car and player have to exist before the
 * action is made. Placement then flows from the body published for the car's world id into the
 * action's anchor, at creation and on Update, and from there into the mover that drives the
 * fixture's Camera. The showcase tests add a GRaceStatus, whose rankings decide which side is
 * filmed. View table, world connection, race and PreviousEye outlive a single test, so the fixture
 * puts them back.
 */
#include "camera/cd_action_track.h"

#include "base/string_hash.h"
#include "camera/camera.h"
#include "camera/camera_anchor.h"
#include "camera/showcase_camera_mover.h"
#include "camera/track_car_camera_mover.h"
#include "camera/track_cop_camera_mover.h"
#include "gameplay/g_race_status.h"
#include "gameplay/g_racer_info.h"
#include "support/sim_fixture.h"
#include "support/view_fixture.h"
#include "track/world_conn.h"
#include "track_fixture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace testsupport;
using tracktest::IdCar;
using tracktest::ViewPlayer;

namespace cd_action_track_test
{
// The camera of player 1's view, a world connection server and the race state are put back at
// tear-down; no world is loaded, so every line of sight is clear.
class TrackActions : public ::testing::Test, protected ViewTableState
{
  protected:
    // Save() has to come before the view's camera pointer is replaced, or the test camera itself
    // would be what gets restored. PreviousEye is a static of the mover class, so its value is
    // copied here too. The null check on the server makes sure that InitServices() does not run on
    // top of one left open.
    void SetUp() override
    {
        ASSERT_TRUE(vault.IsLoaded());
        Save();
        eGetView(EVIEW_PLAYER1)->pCamera = &camera;
        savedEye = TrackCarCameraMover::PreviousEye;
        ASSERT_EQ(WorldConn::_Server, nullptr);
        WorldConn::InitServices();
    }
    // The race goes first, while the services it may have been used with are still up. The view
    // table comes last, and only after that does the camera member, to which the view points
    // during the test, get destroyed.
    void TearDown() override
    {
        race.reset();
        WorldConn::RestoreServices();
        TrackCarCameraMover::PreviousEye = savedEye;
        Restore();
    }

    // The published placement of a world id: at p (world space) heading along world x.
    static void Publish(unsigned int id, const bVector3 &p, const bVector3 &velocity)
    {
        // The body is used without a null check, so the id must already be served: a
        // WorldConn::Reference to it has to exist before Publish is called. Position sits in row 3
        // of the matrix with w = 1, and the lock is released only after matrix and velocity are
        // both written, so that a reader gets a matching pair.
        WorldConn::Server::Body *body = WorldConn::_Server->LockID(id);
        bIdentity(&body->matrix);
        body->matrix[3] = bVector4(p.x, p.y, p.z, 1.0f);
        body->velocity = velocity;
        WorldConn::_Server->UnlockID(id);
    }

    SimHarness vault;
    Camera camera;
    bVector3 savedEye;
    std::unique_ptr<GRaceStatus> race;
};

TEST_F(TrackActions, OnlyAFollowablePlayerGetsAnAction)
{
    // World id 0 counts as having no id, which is what the fourth row relies on; the other car's
    // id of 2 is an ordinary one.
    IdCar car(2, true), nameless(0, true);
    CameraAI::Director director(EVIEW_PLAYER1);
    struct Case
    {
        const char *name;
        IdCar *car;
        int view;
        bool settings;
        bool made;
    };
    // The first four rows each miss one condition and the last meets them all, so a refused action
    // can be put down to the condition its row names.
    const Case cases[] = {
        {"no player", nullptr, EVIEW_PLAYER1, true, false},
        {"a player of the other view", &car, EVIEW_PLAYER2, true, false},
        {"a player without settings", &car, EVIEW_PLAYER1, false, false},
        {"a car without a world id", &nameless, EVIEW_PLAYER1, true, false},
        {"a player with a car", &car, EVIEW_PLAYER1, true, true},
    };
    for (const Case &c : cases)
    {
        // Declared inside the loop so that the player is gone before the next row begins. In the
        // first row it stays null, which leaves the view without a player while the factory is
        // asked.
        std::unique_ptr<ViewPlayer> player;
        if (c.car != nullptr)
        {
            player = std::make_unique<ViewPlayer>(*c.car, c.view);
            player->hasSettings = c.settings;
        }
        for (const char *name : {"CDActionTrackCar", "CDActionTrackCop", "CDActionShowcase"})
        {
            // The factory is asked by the UCrc32 of the name, while the action reports itself as
            // an Attrib::StringKey. Both are computed from the same text here, so a mismatch
            // between registration and GetName() shows up.
            std::unique_ptr<CameraAI::Action> action(CameraAI::Action::CreateInstance(UCrc32(name), &director));
            EXPECT_EQ(action != nullptr, c.made) << c.name << ": " << name;
            if (action == nullptr)
                continue;
            EXPECT_EQ(action->GetName(), Attrib::StringKey(name)) << name;
            EXPECT_TRUE(action->GetNext().IsEmpty()) << name << ": the director's timers end it";
            ASSERT_NE(action->GetMover(), nullptr) << name;
            EXPECT_EQ(action->GetMover()->GetViewID(), EVIEW_PLAYER1) << name;
        }
    }
}

TEST_F(TrackActions, EachActionOwnsItsShot)
{
    IdCar car(2, true);
    car.AddVehicle();
    // 85 is the figure the two tracking shots must copy into their anchor. The showcase row
    // expects the value of a fresh anchor instead, although the same gearbox is present.
    tracktest::TestGearbox gearbox(&car, 85.0f);
    ViewPlayer player(car, EVIEW_PLAYER1);
    CameraAI::Director director(EVIEW_PLAYER1);
    struct Case
    {
        const char *name;
        CameraMoverTypes type;
        bool trafficCentre;
        bool topSpeed; // taken from the gearbox
    };
    const Case cases[] = {
        {"CDActionTrackCar", CM_TRACK_CAR, true, true},
        {"CDActionTrackCop", CM_TRACK_COP, true, true},
        {"CDActionShowcase", CM_SHOWCASE, false, false},
    };
    // Both baselines are measured and not written as numbers, so the checks keep their meaning if
    // an anchor's default top speed changes or other traffic centres already exist.
    const float untouched = CameraAnchor(0).GetTopSpeed();
    const unsigned int centres = ITrafficCenter::Count();
    for (const Case &c : cases)
    {
        {
            // The braces around this part end the action's life before the two checks below them,
            // which prove that destroying it withdraws the traffic centre and takes the mover off
            // the view.
            std::unique_ptr<CameraAI::Action> action(CameraAI::Action::CreateInstance(UCrc32(c.name), &director));
            ASSERT_NE(action, nullptr) << c.name;
            EXPECT_EQ(action->GetMover()->GetType(), c.type) << c.name;
            EXPECT_EQ(eGetView(EVIEW_PLAYER1)->GetCameraMover(), action->GetMover()) << c.name << ": the shot shows";
            EXPECT_EQ(ITrafficCenter::Count(), centres + (c.trafficCentre ? 1u : 0u)) << c.name;
            // The cast relies on all three actions deriving from CDActionFollowCar. It is
            // unchecked, so a row added for an action with another base would read the wrong
            // object.
            const CameraAnchor *anchor = static_cast<CDActionFollowCar *>(action.get())->GetAnchor();
            EXPECT_EQ(anchor->GetWorldID(), 2u) << c.name;
            EXPECT_EQ(anchor->GetModel(), static_cast<int>(bStringHash("testcar"))) << c.name << ": the car's type";
            EXPECT_EQ(anchor->GetTopSpeed(), c.topSpeed ? 85.0f : untouched) << c.name;
        }
        EXPECT_EQ(ITrafficCenter::Count(), centres) << c.name;
        EXPECT_EQ(eGetView(EVIEW_PLAYER1)->GetCameraMover(), nullptr) << c.name << ": the mover goes with it";
    }
}

TEST_F(TrackActions, TheAnchorFollowsThePlayersCarUntilThePlayerLeaves)
{
    // Simulation z is world x: the car's velocity (0, 0, 12) and the published (12, 0, 0) describe
    // the same motion. The anchor is checked against the published world values, the traffic basis
    // against the body's simulation values.
    IdCar car(2, true);
    car.AddBody();
    car.velocity = {0.0f, 0.0f, 12.0f};
    car.AddVehicle();
    ViewPlayer player(car, EVIEW_PLAYER1);
    CameraAI::Director director(EVIEW_PLAYER1);
    WorldConn::Reference published(2); // the car's body is served while someone refers to it
    // Has to follow the reference above and precede CreateInstance, because the anchor is expected
    // at x = 30 before any Update has run.
    Publish(2, bVector3(30, 4, 0.5f), bVector3(12, 0, 0));
    std::unique_ptr<CameraAI::Action> action(CameraAI::Action::CreateInstance(UCrc32("CDActionTrackCar"), &director));
    ASSERT_NE(action, nullptr);
    CDActionTrackCar *track = static_cast<CDActionTrackCar *>(action.get());
    CameraAnchor *anchor = track->GetAnchor();
    EXPECT_EQ(anchor->GetWorldID(), 2u);
    EXPECT_EQ(anchor->GetGeometryPosition()->x, 30.0f) << "placed once when made";
    EXPECT_EQ(anchor->GetVelocity()->x, 12.0f);

    UMath::Matrix4 basis;
    UMath::Vector3 velocity;
    ASSERT_TRUE(track->GetTrafficBasis(basis, velocity));
    EXPECT_EQ(velocity.z, 12.0f) << "traffic is placed around the car's body";

    Publish(2, bVector3(40, 4, 0.5f), bVector3(12, 0, 0));
    action->Update(1.0f / 60.0f);
    EXPECT_EQ(anchor->GetGeometryPosition()->x, 40.0f);

    // From here the published x is 50 while the anchor must stay at 40, the value of the last
    // update made with a player. Both Update calls still have to work with GetPlayer() returning
    // null.
    player.Leave();
    EXPECT_EQ(track->GetPlayer(), nullptr);
    Publish(2, bVector3(50, 4, 0.5f), bVector3(12, 0, 0));
    action->Update(1.0f / 60.0f);
    EXPECT_EQ(anchor->GetGeometryPosition()->x, 40.0f) << "without a player the anchor keeps its last values";
    ASSERT_NE(action->GetMover(), nullptr);
    action->GetMover()->Update(1.0f / 60.0f); // the shot goes on until the director switches
    EXPECT_EQ(camera.GetSimTimeMultiplier(), kTrackCarSimTimeMultiplier);
}

// AddBody() is left out on purpose: the anchor needs only the world id, whereas GetTrafficBasis
// needs the body and reports its absence by returning false. The two output arguments are not
// looked at in that case.
TEST_F(TrackActions, ACarWithoutABodyGivesNoTrafficBasis)
{
    IdCar car(2, true);
    car.AddVehicle();
    ViewPlayer player(car, EVIEW_PLAYER1);
    CameraAI::Director director(EVIEW_PLAYER1);
    std::unique_ptr<CameraAI::Action> action(CameraAI::Action::CreateInstance(UCrc32("CDActionTrackCop"), &director));
    ASSERT_NE(action, nullptr);
    CDActionTrackCop *track = static_cast<CDActionTrackCop *>(action.get());
    EXPECT_EQ(track->GetAnchor()->GetWorldID(), 2u) << "the car is followed all the same";
    UMath::Matrix4 basis;
    UMath::Vector3 velocity;
    EXPECT_FALSE(track->GetTrafficBasis(basis, velocity));
}

// Two racers in simulation space: the player at the origin, the other at otherAt.
struct SideCase
{
    const char *name;
    // A rank of 0 stands for a racer that has no standing yet.
    int playerRank, otherRank;
    UMath::Vector3 otherAt;
    UMath::Vector3 playerVelocity;
    bool right;
};

// Feeds IsRightSide() through the race state alone, since it takes no arguments: ranks choose the
// sign of the side, velocity or heading its direction, and the other car's position whether it
// lies there.
TEST_F(TrackActions, TheShowcaseSideComesFromTheStandings)
{
    // (0, 1, 0) x the player's direction (0, 0, 1) is (1, 0, 0). The player's transform faces
    // (1, 0, 0), which only counts while it stands still: then the side is (0, 0, -1).
    const UMath::Vector3 north = {0.0f, 0.0f, 20.0f}, still = {0.0f, 0.0f, 0.0f};
    // For the leader x = 5 is accepted and x = 7 refused, so the reach ends between the two. For
    // the second car the side turns from (1, 0, 0) to (-1, 0, 0), which is why x = -5 passes there
    // and x = 5 does not. The row with a height of 30 keeps x = 5 and still passes, so only the
    // distance on the ground is measured.
    const SideCase cases[] = {
        {"leading, the other 5 m on that side", 1, 2, {5, 0, 0}, north, true},
        {"leading, the other 7 m off", 1, 2, {7, 0, 0}, north, false},
        {"leading, the other on the far side", 1, 2, {-5, 0, 0}, north, false},
        {"second: the side reverses", 2, 1, {-5, 0, 0}, north, true},
        {"second, the other on that side", 2, 1, {5, 0, 0}, north, false},
        {"third: no side", 3, 1, {-5, 0, 0}, north, false},
        {"the player unranked", 0, 1, {5, 0, 0}, north, false},
        {"the other unranked", 1, 0, {5, 0, 0}, north, false},
        {"standing still: its heading", 1, 2, {0, 0, -5}, still, true},
        {"height does not count", 1, 2, {5, 30, 0}, north, true},
    };
    for (const SideCase &c : cases)
    {
        race = std::make_unique<GRaceStatus>(nullptr);
        IdCar player(2, true), other(3, false);
        player.forward = {1.0f, 0.0f, 0.0f};
        player.velocity = c.playerVelocity;
        other.position = c.otherAt;
        race->AddSimablePlayer(&player)->SetRanking(c.playerRank);
        race->AddSimablePlayer(&other)->SetRanking(c.otherRank);
        EXPECT_EQ(CDActionShowcase::IsRightSide(), c.right) << c.name;
        // The race was given the addresses of two cars that are locals of this iteration, so it is
        // dropped before they are. After the last row this also leaves no race for the check below
        // the loop.
        race.reset();
    }
    EXPECT_FALSE(CDActionShowcase::IsRightSide()) << "outside a race";
}

TEST_F(TrackActions, TheShowcaseShotTakesTheSideAwayFromTheOtherRacer)
{
    IdCar car(2, true), other(3, false);
    car.velocity = {0.0f, 0.0f, 20.0f};
    other.position = {5.0f, 0.0f, 0.0f};
    ViewPlayer player(car, EVIEW_PLAYER1);
    CameraAI::Director director(EVIEW_PLAYER1);
    // 3 - rank hands the other car the remaining place, so the two runs differ only in who leads:
    // 1 and 2, then 2 and 1.
    for (int rank = 1; rank <= 2; ++rank)
    {
        race = std::make_unique<GRaceStatus>(nullptr);
        race->AddSimablePlayer(&car)->SetRanking(rank);
        race->AddSimablePlayer(&other)->SetRanking(3 - rank);
        std::unique_ptr<CameraAI::Action> action(
            CameraAI::Action::CreateInstance(UCrc32("CDActionShowcase"), &director));
        ASSERT_NE(action, nullptr);
        const ShowcaseCameraMover *mover = static_cast<ShowcaseCameraMover *>(action->GetMover());
        // With the player leading, the other car at x = 5 is on the computed side and the angle is
        // -90. When the player is second the side reverses, the same position no longer matches,
        // and the angle becomes 90.
        EXPECT_EQ(mover->mLatAng, rank == 1 ? -90.0f : 90.0f) << rank;
        // The action is ended while the race and the cars it was built from still exist.
        action.reset();
        race.reset();
    }
}
// An action whose mover shows the car from inside or outside.
bool gTestViewOutside = true;

// OutsidePOV() reads the global at the time of the call, so a test can switch the view between
// inside and outside without building another mover class.
class ViewMover : public CameraMover
{
  public:
    explicit ViewMover(int view) : CameraMover(view, CM_DRIVE_CUBIC) {}
    bool OutsidePOV() const override { return gTestViewOutside; }
};

// The smallest action a director can hold. Its mover is a member, so GetMover() does not return
// null and the mover lives exactly as long as the action; the empty GetNext() names no successor.
class ViewAction : public CameraAI::Action
{
  public:
    explicit ViewAction(CameraAI::Director *director) : CameraAI::Action(0), mMover(director->GetViewID()) {}
    static CameraAI::Action *Construct(CameraAI::Director *director) { return new ViewAction(director); }
    void Update(float) override {}
    void Reset() override {}
    Attrib::StringKey GetName() const override { return Attrib::StringKey("TestViewAction"); }
    Attrib::StringKey GetNext() const override { return Attrib::StringKey(); }
    CameraMover *GetMover() override { return &mMover; }
    void SetSpecial(float) override {}

  private:
    ViewMover mMover;
};

TEST_F(TrackActions, TheCopShotFromAnInsideViewHidesThePlayersCar)
{
    // Registers the test action under its name, which must happen before SetAction() below asks
    // for that name.
    CameraAI::Action::Prototype prototype("TestViewAction", ViewAction::Construct);
    IdCar car(2, true);
    ViewPlayer player(car, EVIEW_PLAYER1);
    struct Case
    {
        const char *name;
        bool action, outside, drawn;
    };
    const Case cases[] = {
        {"from the bumper or hood", true, false, false},
        {"from outside", true, true, true},
        {"with nothing showing", false, true, true},
    };
    for (const Case &c : cases)
    {
        // A new director for each row, so the third one really starts with no action showing and
        // does not keep the one from the row before.
        CameraAI::Director director(EVIEW_PLAYER1);
        gTestViewOutside = c.outside;
        if (c.action)
        {
            director.SetAction(Attrib::StringKey("TestViewAction"));
            ASSERT_NE(director.GetMover(), nullptr) << c.name;
        }
        // The cop shot is built while the director still shows the earlier action, and
        // RenderCarPOV() has to reflect that earlier mover's view: hidden from inside, drawn from
        // outside or when there is none.
        std::unique_ptr<CameraAI::Action> action(
            CameraAI::Action::CreateInstance(UCrc32("CDActionTrackCop"), &director));
        ASSERT_NE(action, nullptr) << c.name;
        EXPECT_EQ(action->GetMover()->RenderCarPOV(), c.drawn) << c.name;
    }
    // The flag is a global, so it returns to its initial value for whatever runs next.
    gTestViewOutside = true;
}

TEST_F(TrackActions, APursuitStartWithNoCopInSightEndsAtTheNextSelection)
{
    IdCar car(2, true);
    car.AddVehicle();
    ViewPlayer player(car, EVIEW_PLAYER1);
    CameraAI::Director director(EVIEW_PLAYER1);
    director.PursuitStart();
    director.Update(0.6f); // the cop view's window: the action is made and finds no cop
    // The next line dereferences the action, hence ASSERT and not EXPECT. The cop shot is still
    // the current action after this update, while the pursuit start time already reads -1.
    ASSERT_NE(director.GetAction(), nullptr);
    EXPECT_EQ(director.GetAction()->GetName(), Attrib::StringKey("CDActionTrackCop"));
    EXPECT_EQ(director.GetPursuitStartTime(), -1.0f);
}
} // namespace cd_action_track_test
