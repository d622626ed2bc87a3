/*
 * Tests two roadside cameras in small generated worlds: one picks a fixed spot near the followed
 * car, the other swings its view to a cop chasing that car. A fixture loads ground, walls and
 * maybe a road; a test then places the car's anchor, aims the view camera and builds a mover, in
 * that order, because the constructor already reads both. Spots and curve ends are therefore
 * checked without an Update, which matters for zoom, focus, movement and lost sight. The movers
 * share a static previous eye and a road-block flag, so the fixture resets these around each test.
 */
#include "camera/track_car_camera_mover.h"
#include "camera/track_cop_camera_mover.h"

#include "base/bmath.h"
#include "camera/camera.h"
#include "camera/camera_anchor.h"
#include "camera/camera_axes.h"
#include "camera/camera_director.h"
#include "main/timer.h"
#include "support/view_fixture.h"
#include "support/world_writer.h"
#include "track_fixture.h"
#include "world/road_network.h"
#include "world/world_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace track_movers_test
{

using namespace testsupport;
using tracktest::IdCar;
using tracktest::TestCop;
using tracktest::TestPerp;
using tracktest::ViewPlayer;

namespace
{
constexpr float kNavEdge = 4.489f; // m from the road's centre line to each navigator edge
constexpr float kCarX = 50.0f;     // world x of the car (simulation z)
const bVector3 kFarAway(-1e4f, -1e4f, -1e4f);

// A flat world (ground at 0) from world x -40 to 440 and y -40 to 40, optionally with a straight
// one-way road north (simulation z, world x) from 0 to 400 whose navigator edges lie 4.489 m either
// side of its centre line, and walls. Player 1's view camera, the race state, the spot memory and
// the road-block flag are put back at tear-down.
class TrackWorld : public worldtest::WorldTest, protected ViewTableState
{
  protected:
    // Save comes before the view cameras are replaced, so that Restore can put the old ones back.
    // The fixed random seed gives each test the same start.
    void SetUp() override
    {
        WorldTest::SetUp();
        Save();
        eGetView(EVIEW_PLAYER1)->pCamera = &camera;
        eGetView(EVIEW_PLAYER2)->pCamera = &camera2;
        TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
        savedEye = TrackCarCameraMover::PreviousEye;
        TrackCarCameraMover::PreviousEye = kFarAway;
        gCamCloseToRoadBlock = 0;
        bDefaultSeed = 1234;
    }
    void TearDown() override
    {
        WRoadNetwork::Shutdown();
        TrackCarCameraMover::PreviousEye = savedEye;
        gCamCloseToRoadBlock = 0;
        bDefaultSeed = savedSeed;
        Restore();
        WorldTest::TearDown();
    }

    // Walls in world space from a to b (ground level), 10 m high.
    void Load(bool road, const std::vector<std::pair<bVector3, bVector3>> &walls = {})
    {
        // The world is loaded before the pack. An ASSERT that fails in here ends only this helper,
        // not the test that called it.
        PackDesc pack(1);
        ArticleDesc ground;
        // Twelve strips of 40 m: the last ends at 440, so the farthest spot, 180 m ahead of a car
        // at 50, still has ground under it.
        for (float z = -40.0f; z < 440.0f; z += 40.0f)
            ground.strips.push_back(GroundStrip(-40, z, 40, z + 40.0f, 0.0f, 2));
        for (const auto &w : walls)
            ground.barriers.push_back(TwoSidedWall(Sim(w.first), Sim(w.second), 10.0f));
        ground.surfaces = {"asphalt"};
        InstanceDesc inst;
        inst.article = pack.Article(ground);
        pack.Instance(inst);
        WorldDesc desc(-50, -50, 10, 50, 10);
        desc.FileInstances(pack);
        if (road)
        {
            RoadNetworkDesc roads;
            RoadProfileDesc profile;
            profile.lanes = {{1, 6.99f, -3.495f}, {1, 6.99f, 3.495f}};
            const int lanes = roads.Profile(profile);
            const int a = roads.Node({0, 0, 0}, lanes), b = roads.Node({0, 0, 200}, lanes);
            const int c = roads.Node({0, 0, 400}, lanes);
            roads.Segment(a, b, kRoadOneWay);
            roads.Segment(b, c, kRoadOneWay);
            roads.AddTo(desc, 2.0f);
        }
        ASSERT_EQ(LoadWorld(desc), 1);
        ASSERT_EQ(LoadPack(pack), 1);
        if (road)
        {
            WRoadNetwork::Shutdown();
            WRoadNetwork::Init();
            ASSERT_TRUE(WRoadNetwork::IsValid());
        }
    }
    static UMath::Vector3 Sim(const bVector3 &v) { return WorldToSimSpace(v); }

    // The car at p heading along world x at speed.
    static void Place(CameraAnchor &car, const bVector3 &p, float speed)
    {
        // The matrix keeps its identity rotation, so the car faces along world x even at speed 0,
        // where the velocity gives no direction.
        bMatrix4 g;
        bIdentity(&g);
        g[3] = bVector4(p.x, p.y, p.z, 1.0f);
        car.Update(0.0f, g, bVector3(speed, 0.0f, 0.0f), bVector3(0, 0, 0));
    }
    // The view camera at eye looking at look, its target distance that far.
    void Aim(const bVector3 &eye, const bVector3 &look)
    {
        camera.SetTargetDistance(bDistBetween(&eye, &look));
        ViewTableState::Aim(camera, eye, look, 0.5f, 12000.0f, 10000);
    }

    Camera camera, camera2;
    bVector3 savedEye;
    unsigned int savedSeed = bDefaultSeed;
};

// LeadTime returns the lead unchanged while lead x speed is at most 150 m, and 150 / speed beyond
// that: 1.0 s at 300 m/s becomes 0.5 s. Speed 0 must give the lead back as it is, without a
// division by zero.
TEST(TrackCarLead, TheLeadIsCutToOneHundredFiftyMetresOfTravel)
{
    struct Case
    {
        float lead, speed, expected;
    };
    const Case cases[] = {
        {0.5f, 100.0f, 0.5f}, // type 0: 50 m
        {1.3f, 150.0f, 1.0f}, // type 1: 195 m would be too far
        {1.5f, 100.0f, 1.5f}, // the side spots: exactly 150 m
        {1.0f, 300.0f, 0.5f}, {0.5f, 0.0f, 0.5f},
    };
    for (const Case &c : cases)
        EXPECT_FLOAT_EQ(TrackCarCameraMover::LeadTime(c.lead, c.speed), c.expected) << c.lead << " s at " << c.speed;
}

// The type follows from the surroundings: a road block gives 2 even with a cop near, a chase with
// a cop 20 m off gives 1, the other cases 0. At 150 m/s type 0 leads by 0.5 s, so its spot is 15 +
// 75 = 90 m ahead; the longer lead of type 1 is cut to 150 m, which makes 165 m.
TEST_F(TrackWorld, TheRoadSpotLiesBesideTheRoadOneLeadAhead)
{
    Load(true);
    IdCar playerCar(2, true);
    TestPerp perp(&playerCar);
    ViewPlayer player(playerCar, EVIEW_PLAYER1);
    struct Case
    {
        const char *name;
        float speed;
        bool pursued;
        float copDistance; // m ahead of the car; 0: none
        bool roadBlock;
        int type;
        float along;  // m from the car: 0.1 s to the navigator, then the lead
        float height; // m: the type's eye height and the 0.5-m lift
    };
    const Case cases[] = {
        {"plain at 100 m/s", 100.0f, false, 0.0f, false, 0, 10.0f + 50.0f, 0.6f},
        {"chased with a cop near at 150 m/s", 150.0f, true, 20.0f, false, 1, 15.0f + 150.0f, 3.5f},
        {"chased with the cop 40 m off", 150.0f, true, 40.0f, false, 0, 15.0f + 75.0f, 0.6f},
        {"a cop near but no chase", 150.0f, false, 20.0f, false, 0, 15.0f + 75.0f, 0.6f},
        {"road block at 150 m/s", 150.0f, true, 20.0f, true, 2, 15.0f + 150.0f, 4.0f},
        {"road block at 300 m/s", 300.0f, false, 0.0f, true, 2, 30.0f + 150.0f, 4.0f},
    };
    for (const Case &c : cases)
    {
        // The third and fourth cases share the distance of 90 m, so an eye left over from one
        // would count against the other.
        TrackCarCameraMover::PreviousEye = kFarAway;
        perp.pursued = c.pursued;
        gCamCloseToRoadBlock = c.roadBlock ? 1 : 0;
        std::unique_ptr<TestCop> cop;
        if (c.copDistance > 0.0f)
            cop = std::make_unique<TestCop>(Sim(bVector3(kCarX + c.copDistance, 0, 0)), nullptr);
        Aim(bVector3(kCarX - 8.0f, 0, 2), bVector3(kCarX, 0, 0.5f));
        CameraAnchor car(0);
        Place(car, bVector3(kCarX, 0, 0.5f), c.speed);
        // Construction alone picks the type and the eye, uses up the road-block flag and records
        // the eye for the next mover.
        TrackCarCameraMover mover(EVIEW_PLAYER1, &car, true);
        EXPECT_EQ(mover.CameraType, c.type) << c.name;
        EXPECT_EQ(gCamCloseToRoadBlock, 0) << c.name << ": the flag is taken";
        EXPECT_NEAR(mover.Eye.x, kCarX + c.along, 0.05f) << c.name;
        EXPECT_NEAR(std::fabs(mover.Eye.y), 0.9f * kNavEdge, 0.02f) << c.name << ": 90 % of the way to an edge";
        EXPECT_NEAR(mover.Eye.z, c.height, 1e-3f) << c.name;
        EXPECT_EQ(TrackCarCameraMover::PreviousEye.x, mover.Eye.x) << c.name;
    }
}

// With no race running the type's eye height is left out: the eye stays at 0 + 0.5 m, where the
// same drive in a race gives 0.6 m. The distance ahead is still 10 + 50 m.
TEST_F(TrackWorld, OutsideARaceTheSpotIsNotFittedToTheGround)
{
    Load(true);
    TheGameFlowManager.SetState(GAMEFLOW_STATE_IN_FRONTEND);
    CameraAnchor car(0);
    Place(car, bVector3(kCarX, 0, 0.5f), 100.0f);
    Aim(bVector3(kCarX - 8.0f, 0, 2), bVector3(kCarX, 0, 0.5f));
    TrackCarCameraMover mover(EVIEW_PLAYER1, &car, true);
    EXPECT_NEAR(mover.Eye.x, kCarX + 60.0f, 0.05f);
    EXPECT_NEAR(mover.Eye.z, 0.5f, 1e-3f) << "the road's height and the lift, no eye height";
}

// Car and camera are the same for both movers, so the remembered eye has to make the difference.
// The two road spots lie 2 x 4.04 = 8.08 m apart.
TEST_F(TrackWorld, ASpotNearThePreviousOneNeverWins)
{
    Load(true);
    CameraAnchor car(0);
    Place(car, bVector3(kCarX, 0, 0.5f), 100.0f);
    Aim(bVector3(kCarX - 8.0f, 0, 2), bVector3(kCarX, 0, 0.5f));
    bVector3 first, second;
    {
        TrackCarCameraMover mover(EVIEW_PLAYER1, &car, true);
        first = mover.Eye;
    }
    {
        // The first mover is already destroyed, but its eye lives on in the static PreviousEye and
        // rules that spot out.
        TrackCarCameraMover mover(EVIEW_PLAYER1, &car, true);
        second = mover.Eye;
    }
    EXPECT_NEAR(second.x, first.x, 0.05f) << "the other road spot, as far ahead";
    EXPECT_NEAR(second.y, -first.y, 0.05f) << "on the other side of the road";
    EXPECT_GT(bDistBetween(&first, &second), 3.0f);
}

// Wall and expected side have opposite signs: a wall at y -3 stands between the car at 0 and the
// spot at -4.04, which leaves the one at +4.04.
struct WallCase
{
    const char *name;
    float wallY; // world y of a wall along the road between the car and one edge
    float side;  // the sign of the chosen spot's y
};

class TrackWallSide : public TrackWorld, public testing::WithParamInterface<WallCase>
{
};

// The wall covers the whole sight line from the car at 50 to the spot at 110. The side changes,
// the distance ahead must not.
TEST_P(TrackWallSide, AWallHidesTheSpotsOnItsSide)
{
    const WallCase &c = GetParam();
    Load(true, {{bVector3(0, c.wallY, 0), bVector3(400, c.wallY, 0)}});
    CameraAnchor car(0);
    Place(car, bVector3(kCarX, 0, 0.5f), 100.0f);
    Aim(bVector3(kCarX - 8.0f, 0, 2), bVector3(kCarX, 0, 0.5f));
    TrackCarCameraMover mover(EVIEW_PLAYER1, &car, true);
    EXPECT_NEAR(mover.Eye.x, kCarX + 60.0f, 0.05f);
    EXPECT_NEAR(mover.Eye.y, c.side * 0.9f * kNavEdge, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Sides, TrackWallSide,
                         testing::Values(WallCase{"right", -3.0f, 1.0f}, WallCase{"left", 3.0f, -1.0f}),
                         [](const testing::TestParamInfo<WallCase> &info) { return std::string(info.param.name); });

// No road means no navigator and none of its 0.1 s: the spot is just 1.5 s x 20 m/s = 30 m ahead.
TEST_F(TrackWorld, WithoutARoadTheSpotIsBesideThePath)
{
    Load(false);
    CameraAnchor car(0);
    Place(car, bVector3(kCarX, 0, 0.5f), 20.0f);
    Aim(bVector3(kCarX - 8.0f, 0, 2), bVector3(kCarX, 0, 0.5f));
    TrackCarCameraMover mover(EVIEW_PLAYER1, &car, true);
    // The side spots 1.5 s ahead, 4 m either side, 2 m over the ground: equal scores take the one
    // on the car's right.
    EXPECT_NEAR(mover.Eye.x, kCarX + 30.0f, 1e-3f);
    EXPECT_NEAR(mover.Eye.y, -4.0f, 1e-3f);
    EXPECT_NEAR(mover.Eye.z, 2.5f, 1e-3f);
}

// The last resort when no candidate can be seen: the side spots at y 4 and -4 lie behind the
// walls, so the eye is derived from the camera at (42, 0, 2) and not from the car.
TEST_F(TrackWorld, WithNothingInSightTheSpotIsAboveTheCamera)
{
    // Walls 2 m either side of the path hide both side spots from the car.
    Load(false, {{bVector3(0, 2, 0), bVector3(400, 2, 0)}, {bVector3(0, -2, 0), bVector3(400, -2, 0)}});
    CameraAnchor car(0);
    Place(car, bVector3(kCarX, 0, 0.5f), 20.0f);
    Aim(bVector3(kCarX - 8.0f, 0, 2), bVector3(kCarX, 0, 0.5f));
    TrackCarCameraMover mover(EVIEW_PLAYER1, &car, true);
    EXPECT_NEAR(mover.Eye.x, kCarX - 8.0f, 1e-3f);
    EXPECT_NEAR(mover.Eye.y, 0.0f, 1e-3f);
    EXPECT_NEAR(mover.Eye.z, 2.0f + 2.0f + 0.5f, 1e-3f) << "2 m above the camera, lifted 0.5 m";
}

// Angles are in units of 65536 to a full turn, so 13100 is about 72 degrees. The zoom is twice the
// angle whose tangent is 3.3 / distance: at 10 m that is 2 x 18.3 = 36.5 degrees.
TEST_F(TrackWorld, TheZoomKeepsTheCarsSizeWithinItsLimits)
{
    Load(false);
    CameraAnchor car(0);
    Place(car, bVector3(kCarX, 0, 0.5f), 0.0f);
    Aim(bVector3(kCarX - 8.0f, 0, 2), bVector3(kCarX, 0, 0.5f));
    struct Case
    {
        float distance; // m from the eye to the car
        int fov;
    };
    const Case cases[] = {
        {0.5f, 13100}, // counted as 1 m: 2 x 73 degrees, cut to 72
        {10.0f, 2 * bATan(10.0f, 3.3f)},
        {1000.0f, 800}, // 0.38 degrees, raised to 4.4
    };
    for (const Case &c : cases)
    {
        TrackCarCameraMover mover(EVIEW_PLAYER1, &car, true);
        mover.Eye = bVector3(kCarX, -c.distance, 0.5f);
        mover.Update(1.0f / 60.0f);
        EXPECT_EQ(camera.GetFieldOfView(), c.fov) << c.distance;
        // The 1 m minimum applies to the zoom alone; the target distance stays 0.5 in the first
        // case.
        EXPECT_FLOAT_EQ(camera.CurrentKey.TargetDistance, c.distance) << c.distance;
        EXPECT_EQ(camera.GetSimTimeMultiplier(), kTrackCarSimTimeMultiplier) << "slow motion while it runs";
    }
    camera.SetFieldOfView(5000);
    Camera::StopUpdating = 1;
    {
        TrackCarCameraMover mover(EVIEW_PLAYER1, &car, true);
        mover.Eye = bVector3(kCarX, -10.0f, 0.5f);
        mover.Update(1.0f / 60.0f);
        EXPECT_EQ(camera.GetFieldOfView(), 5000) << "a frozen camera keeps its zoom";
    }
    // StopUpdating is static, so it has to be cleared here or later tests would run with frozen
    // cameras.
    Camera::StopUpdating = 0;
}

// The destructor hands the camera back, so the checks after the inner block are the point of the
// test. The loop runs the same steps for both mover types.
TEST_F(TrackWorld, TheCameraGetsItsSpeedAndFocusBackWhenTheShotEnds)
{
    Load(false);
    CameraAnchor car(0);
    Place(car, bVector3(kCarX, 0, 0.5f), 20.0f);
    Aim(bVector3(kCarX - 8.0f, 0, 2), bVector3(kCarX, 0, 0.5f));
    // If the counter stood at 0, the LastDisparateTime of 0 set below would match it without the
    // mover writing anything.
    RealTimeFrames += 17;
    for (int cop = 0; cop < 2; ++cop)
    {
        camera.bClearVelocity = false;
        camera.LastDisparateTime = 0;
        {
            std::unique_ptr<CameraMover> mover;
            if (cop != 0)
                mover.reset(new TrackCopCameraMover(EVIEW_PLAYER1, &car, true));
            else
                mover.reset(new TrackCarCameraMover(EVIEW_PLAYER1, &car, true));
            for (int i = 0; i < 10; ++i)
                mover->Update(1.0f / 60.0f);
            // Set by hand so that the cop shot, too, has a multiplier other than 1 to undo.
            camera.SetSimTimeMultiplier(0.2f);
            EXPECT_EQ(camera.GetDepthOfField(), 7.5f) << cop;
            EXPECT_NE(camera.GetFocalDistance(), 0.0f) << cop;
            EXPECT_EQ(TrackCopCameraMover_IdleSim(), cop != 0);
        }
        EXPECT_EQ(camera.GetSimTimeMultiplier(), 1.0f) << cop;
        EXPECT_EQ(camera.GetFocalDistance(), 0.0f) << cop;
        EXPECT_EQ(camera.GetDepthOfField(), 0.0f) << cop;
        EXPECT_TRUE(camera.bClearVelocity) << cop << ": the next shot is a cut";
        EXPECT_EQ(camera.LastDisparateTime, RealTimeFrames) << cop;
        EXPECT_FALSE(TrackCopCameraMover_IdleSim());
    }
    RealTimeFrames -= 17;
}

// FocalDistCubic holds an offset from the true distance. It starts 26 to 44 m off, in either
// direction, and eases towards 0.
TEST_F(TrackWorld, TheFocusStartsFarOffAndSettlesOnTheCar)
{
    Load(false);
    CameraAnchor car(0);
    Place(car, bVector3(kCarX, 0, 0.5f), 0.0f);
    Aim(bVector3(kCarX - 8.0f, 0, 2), bVector3(kCarX, 0, 0.5f));
    bool seen[2] = {false, false};
    // Cameras move once a drawn frame: their draws leave the default seed, the simulation's.
    const unsigned int simulationSeed = bDefaultSeed;
    for (int seed = 1; seed < 40; ++seed)
    {
        TrackCarCameraMover mover(EVIEW_PLAYER1, &car, true);
        const float start = mover.FocalDistCubic.Val;
        EXPECT_GE(std::fabs(start), 26.0f) << seed;
        EXPECT_LE(std::fabs(start), 44.0f) << seed;
        seen[start < 0.0f ? 0 : 1] = true;
        mover.Eye = bVector3(kCarX, -10.0f, 0.5f);
        for (int i = 0; i < 60; ++i)
            mover.Update(1.0f / 60.0f);
        const float value = mover.FocalDistCubic.Val;
        EXPECT_LT(std::fabs(value), 1.0f) << seed << ": settled within a second";
        // The offset goes in twice: at 10 m a remainder of 0.5 gives 10.5 + 0.5 = 11 m. The 2 m
        // floor bounds only the inner sum, so it plays no part once the offset is below 1.
        EXPECT_FLOAT_EQ(camera.GetFocalDistance(), std::fmax(10.0f + value, 2.0f) + value) << seed;
    }
    EXPECT_TRUE(seen[0] && seen[1]) << "either way off";
    EXPECT_EQ(bDefaultSeed, simulationSeed);

    TrackCarCameraMover plain(EVIEW_PLAYER1, &car, false);
    EXPECT_EQ(camera.GetFocalDistance(), 0.0f) << "without focus effects the camera is sharp";
    EXPECT_EQ(camera.GetDepthOfField(), 0.0f);
    plain.Update(1.0f / 60.0f);
    EXPECT_EQ(camera.GetDepthOfField(), 0.0f);
}

// The curve is a cubic with one control point in each matrix row. Halfway the weights are 1/8,
// 3/8, 3/8 and 1/8, so x = 48 / 8 = 6, y = 32 / 8 = 4 and z = 8 / 8 = 1.
TEST(TrackCopBezier, TheCurveRunsFromTheFirstToTheLastPoint)
{
    Bezier curve;
    bVector3 out(7, 7, 7);
    curve.GetPoint(&out, 0.5f);
    EXPECT_EQ(out.x, 7.0f) << "no control points: nothing written";
    bMatrix4 points;
    points[0] = bVector4(0, 0, 0, 1);
    points[1] = bVector4(8, 0, 0, 1);
    points[2] = bVector4(8, 8, 0, 1);
    points[3] = bVector4(0, 8, 8, 1);
    curve.SetControlPoints(&points);
    curve.GetPoint(&out, 0.0f);
    EXPECT_FLOAT_EQ(out.x, 0.0f);
    curve.GetPoint(&out, 1.0f);
    EXPECT_FLOAT_EQ(out.y, 8.0f);
    EXPECT_FLOAT_EQ(out.z, 8.0f);
    curve.GetPoint(&out, 0.5f);
    EXPECT_FLOAT_EQ(out.x, (0.0f + 3 * 8.0f + 3 * 8.0f + 0.0f) / 8.0f);
    EXPECT_FLOAT_EQ(out.y, (3 * 8.0f + 8.0f) / 8.0f);
    EXPECT_FLOAT_EQ(out.z, 1.0f);
}

// The cop camera over the flat world with a wall across the road 20 m ahead of the player's car,
// the camera 10 m behind the car.
class CopCamera : public TrackWorld
{
  protected:
    void SetUp() override
    {
        TrackWorld::SetUp();
        Load(false, {{bVector3(kCarX + 20, -5, 0), bVector3(kCarX + 20, 5, 0)}});
        AITarget::Register(&playerCar);
        AITarget::Register(&otherCar);
        Place(car, bVector3(kCarX, 0, 0.5f), 0.0f);
        // The anchor gets the world id of playerCar, so that a cop targeting playerCar counts as
        // chasing the followed car.
        car.mWorldID = playerCar.worldID;
        Aim(kCamera, bVector3(kCarX, 0, 0.5f));
    }
    void TearDown() override
    {
        AITarget::UnRegister(&otherCar);
        AITarget::UnRegister(&playerCar);
        TrackWorld::TearDown();
    }
    // A mover keeps the four control points of a curve in the rows of a matrix; this reads one
    // back and drops w.
    static bVector3 Row(const bMatrix4 &m, int i) { return bVector3(m[i].x, m[i].y, m[i].z); }

    const bVector3 kCamera{kCarX - 10.0f, 0.0f, 2.0f};
    IdCar playerCar{2, true};
    IdCar otherCar{5, false};
    CameraAnchor car{0};
};

// Three cops compete: the case's own 15 m ahead, one behind the wall at 25 m and one in the open
// 60 m back. The case's cop is refused for another target, no pursuit or any time since it last
// saw the car. The walled one must then be passed over, although it is nearer than the far one.
TEST_F(CopCamera, TheNearestChasingCopInSightIsFramed)
{
    struct Case
    {
        const char *name;
        bool otherTarget, pursuing;
        float seen;
        bool found;
        float x; // world x of the one found
    };
    const Case cases[] = {
        {"chasing and seeing", false, true, 0.0f, true, kCarX + 15.0f},
        {"chasing another car", true, true, 0.0f, false, 0.0f},
        {"not in pursuit", false, false, 0.0f, false, 0.0f},
        {"lost sight a moment ago", false, true, 0.5f, false, 0.0f},
    };
    for (const Case &c : cases)
    {
        TestCop cop(Sim(bVector3(kCarX + 15.0f, 3.0f, 0.5f)), c.otherTarget ? &otherCar : &playerCar);
        TestCop farCop(Sim(bVector3(kCarX - 60.0f, 0.0f, 0.5f)), &playerCar);
        TestCop walled(Sim(bVector3(kCarX + 25.0f, 0.0f, 0.5f)), &playerCar); // behind the wall at +20
        // Out of the pursuit at first, so that the case's own cop is the sole one that could be
        // found.
        farCop.pursuit->inPursuit = false;
        cop.pursuit->inPursuit = c.pursuing;
        cop.pursuit->timeSinceSeen = c.seen;
        TrackCopCameraMover mover(EVIEW_PLAYER1, &car, false);
        bVector3 at(0, 0, 0);
        EXPECT_EQ(mover.FindPursuitVehiclePosition(&at), c.found) << c.name;
        if (c.found)
        {
            EXPECT_NEAR(at.x, c.x, 1e-3f) << c.name;
        }
        farCop.pursuit->inPursuit = true;
        if (!c.found)
        {
            EXPECT_TRUE(mover.FindPursuitVehiclePosition(&at)) << c.name;
            EXPECT_NEAR(at.x, kCarX - 60.0f, 1e-3f) << c.name << ": the next nearest";
        }
    }
    // The cops of the cases are gone by now. This one is 310 m from the car and just over 300 m
    // from the camera.
    TestCop tooFar(Sim(bVector3(kCarX - 310.0f, 0.0f, 0.5f)), &playerCar);
    TrackCopCameraMover mover(EVIEW_PLAYER1, &car, false);
    bVector3 at;
    EXPECT_FALSE(mover.FindPursuitVehiclePosition(&at)) << "300 m or more away";
}

// Seen from the camera at 40, the cop at 65 is already beyond the car at 50, so the eye need not
// move: four equal control points make its curve a single point. The look point alone travels,
// from 50 to 65.
TEST_F(CopCamera, ACopBeyondTheCarLeavesTheEyeInPlace)
{
    TestCop cop(Sim(bVector3(kCarX + 15.0f, 0.0f, 0.5f)), &playerCar);
    TrackCopCameraMover mover(EVIEW_PLAYER1, &car, false);
    for (int i = 0; i < 4; ++i)
    {
        const bVector3 eye = Row(mover.EyeVerts, i);
        EXPECT_NEAR(bDistBetween(&kCamera, &eye), 0.0f, 1e-3f) << i;
    }
    const bVector3 look = Row(mover.LookVerts, 3);
    EXPECT_NEAR(look.x, kCarX + 15.0f, 1e-3f) << "the look point ends on the cop";
    const bVector3 start = Row(mover.LookVerts, 0);
    EXPECT_NEAR(start.x, kCarX, 1e-3f) << "and starts on the camera's target";
}

// The camera at 40 stands between the cop at 20 and the car at 50, so it has to go round to see
// both. A line from the cop at (20, 2) through the target at (50, 0) is 5 m past it at about (55,
// -0.3).
TEST_F(CopCamera, ACopBehindTheCameraSwingsTheEyeRoundTheCar)
{
    TestCop cop(Sim(bVector3(kCarX - 30.0f, 2.0f, 0.5f)), &playerCar);
    TrackCopCameraMover mover(EVIEW_PLAYER1, &car, false);
    const bVector3 target = *camera.GetTarget();
    const bVector3 end = Row(mover.EyeVerts, 3);
    const bVector3 beyond = end - target;
    EXPECT_NEAR(std::sqrt(beyond.x * beyond.x + beyond.y * beyond.y), 5.0f, 1e-3f) << "5 m past the car";
    EXPECT_GT(beyond.x, 4.0f) << "on the side away from the cop";
    EXPECT_LE(beyond.z, 2.5f + 1e-4f);
    // Inner points on the line would lead the eye through the car; on opposite sides they would
    // make the curve cross that line.
    const bVector3 p1 = Row(mover.EyeVerts, 1), p2 = Row(mover.EyeVerts, 2);
    EXPECT_GT(std::fabs(p1.y), 1.0f) << "the way round leaves the line through the car";
    EXPECT_GT(p1.y * p2.y, 0.0f) << "both inner points on one side";
    const bVector3 start = Row(mover.EyeVerts, 0);
    EXPECT_NEAR(bDistBetween(&kCamera, &start), 0.0f, 1e-3f) << "from where the camera is";
}

// Eye and look curves run at their own rates and then hold their last point. The 200 steps cover 2
// s, longer than the slower look curve needs.
TEST_F(CopCamera, ThePathsEndOnTime)
{
    TestCop cop(Sim(bVector3(kCarX - 150.0f, 0.0f, 0.5f)), &playerCar);
    TrackCopCameraMover mover(EVIEW_PLAYER1, &car, false);
    const bVector3 eyeEnd = Row(mover.EyeVerts, 3), lookEnd = Row(mover.LookVerts, 3);
    const float dt = 0.01f;
    float t = 0.0f;
    float eyeArrived = -1.0f, lookArrived = -1.0f;
    for (int i = 0; i < 200; ++i)
    {
        mover.Update(dt);
        t += dt;
        const bVector3 eye = *camera.GetPosition();
        if (eyeArrived < 0.0f && bDistBetween(&eye, &eyeEnd) < 1e-3f)
            eyeArrived = t;
        if (lookArrived < 0.0f && mover.LookSplineParam >= 1.0f)
            lookArrived = t;
    }
    // An arrival inside a step is noticed at the end of that step, up to 0.01 s late; the other
    // 0.001 is for rounding.
    EXPECT_NEAR(eyeArrived, 1.0f / TrackCopCameraMover::kEyeRate, 0.011f) << "about 0.78 s";
    EXPECT_NEAR(lookArrived, 1.0f / TrackCopCameraMover::kLookRate, 0.011f) << "about 1.31 s";
    EXPECT_EQ(mover.ZoomSplineParam, 1.0f);
    const bVector3 aim = lookEnd - *camera.GetPosition();
    EXPECT_NEAR(bDot(&aim, camera.GetDirection()) / bLength(&aim), 1.0f, 1e-4f) << "looking at the cop";
    // From the eye's end near 55 to the cop at -100 is about 155 m, where 2 x atan(3 / 155) is 2.2
    // degrees, less than the 5.5 degrees of 1000 units.
    EXPECT_EQ(camera.GetFieldOfView(), 1000) << "a cop 200 m off: the zoom stops at its limit";
}

TEST_F(CopCamera, TheZoomEndsOnTheCopsSize)
{
    TestCop cop(Sim(bVector3(kCarX + 15.0f, 0.0f, 0.5f)), &playerCar);
    camera.SetFieldOfView(10000);
    TrackCopCameraMover mover(EVIEW_PLAYER1, &car, false);
    const float present = 10000 * 360 / 65536.0f;
    EXPECT_FLOAT_EQ(mover.ZoomVerts[0].x, present);
    EXPECT_FLOAT_EQ(mover.ZoomVerts[2].z, present);
    const bVector3 copAt(kCarX + 15.0f, 0.0f, 0.5f);
    const int expected = 2 * bATan(bDistBetween(&kCamera, &copAt), 3.0f); // the eye stays put
    EXPECT_FLOAT_EQ(mover.ZoomVerts[3].x, expected * 360 / 65536.0f);
    for (int i = 0; i < 200; ++i)
        mover.Update(0.01f);
    EXPECT_NEAR(camera.GetFieldOfView(), expected, 1);
}
} // namespace

// Player 1's car has world id 2 and player 2's world id 1, so that a view id passed for a world id
// would find the other player's director.
class TrackKill : public TrackWorld
{
  protected:
    void SetUp() override
    {
        TrackWorld::SetUp();
        Load(false, {{bVector3(kCarX + 20, -5, 0), bVector3(kCarX + 20, 5, 0)}});
        first.hasSettings = false; // the directors make no actions of their own
        second.hasSettings = false;
        Place(car, bVector3(kCarX, 0, 0.5f), 0.0f);
        car.mWorldID = firstCar.worldID;
        Aim(bVector3(kCarX - 10.0f, 0, 2), bVector3(kCarX, 0, 0.5f));
    }

    IdCar firstCar{2, true}, secondCar{1, true};
    ViewPlayer first{firstCar, EVIEW_PLAYER1}, second{secondCar, EVIEW_PLAYER2};
    CameraAI::Director one{EVIEW_PLAYER1}, two{EVIEW_PLAYER2};
    CameraAnchor car{0};
};

// Sight from the eye to the car decides. From 10 m to the side nothing is in the way; at x 80 the
// wall at 70 hides the car at 50 and the jump moment is set to -1. JumpStart(0.5) gives 0.5 x 4 /
// 3 = 0.667 s, which the other director must keep.
TEST_F(TrackKill, ABlockedRoadsideShotEndsTheJumpCameraOfTheFollowedCar)
{
    one.JumpStart(0.5f);
    two.JumpStart(0.5f);
    TrackCarCameraMover mover(EVIEW_PLAYER1, &car, true);
    mover.Eye = bVector3(kCarX, -10.0f, 1.0f);
    mover.Update(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(one.GetJumpTime(), 0.5f * 4.0f / 3.0f) << "in sight: the shot plays on";
    mover.Eye = bVector3(kCarX + 30.0f, 0.0f, 1.0f); // behind the wall
    mover.Update(1.0f / 60.0f);
    EXPECT_EQ(one.GetJumpTime(), -1.0f) << "ends at the next selection";
    EXPECT_FLOAT_EQ(two.GetJumpTime(), 0.5f * 4.0f / 3.0f) << "the other player's moment plays on";
}

// No cop exists in this test, so the mover has nothing to frame and ends the moment in its
// constructor. The ASSERT makes sure that a moment was running before.
TEST_F(TrackKill, ACopShotWithoutACopEndsThePursuitCameraOfTheFollowedCar)
{
    one.PursuitStart();
    two.PursuitStart();
    one.Update(0.6f);
    two.Update(0.6f);
    ASSERT_FLOAT_EQ(one.GetPursuitStartTime(), 1.9f);
    TrackCopCameraMover mover(EVIEW_PLAYER1, &car, false);
    EXPECT_EQ(one.GetPursuitStartTime(), -1.0f);
    EXPECT_FLOAT_EQ(two.GetPursuitStartTime(), 1.9f);
}

// Id 0 stands for no car. Looked up like another id, it would match the second player's car and
// end that player's moments. Both ways of ending one are tried: the blocked view and the missing
// cop.
TEST_F(TrackKill, ALostCarEndsNoMoment)
{
    secondCar.worldID = 0; // a player whose car has no world id yet
    car.mWorldID = 0;      // the followed car was lost
    two.JumpStart(0.5f);
    TrackCarCameraMover mover(EVIEW_PLAYER1, &car, true);
    mover.Eye = bVector3(kCarX + 30.0f, 0.0f, 1.0f); // behind the wall
    mover.Update(1.0f / 60.0f);
    two.PursuitStart();
    two.Update(0.6f);
    TrackCopCameraMover cop(EVIEW_PLAYER1, &car, false);
    EXPECT_GT(two.GetJumpTime(), 0.0f);
    EXPECT_FLOAT_EQ(two.GetPursuitStartTime(), 1.9f);
}

} // namespace track_movers_test
