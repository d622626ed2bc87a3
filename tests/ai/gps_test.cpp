/*
 * Runs the route guidance and its on-screen arrow in a stepped scenario with a chase route, a path
 * finder and the single Gps. The base fixture steps the simulation and counts the lost and
 * finished events, which serves the tests of engaging, leading, straying and arriving. The arrow
 * fixture adds cameras and a scratch buffer for frame memory, where a matrix at the start is the
 * proof of a draw. The last fixture gives the arrow a mesh and inspects the render queue. Each
 * fixture builds on the one before and cleans up its own part before calling the base TearDown.
 */
#include "ai/gps.h"

#include "base/bmath.h"
#include "base/slot_pool.h"
#include "base/string_hash.h"
#include "base/utl_com.h"
#include "camera/camera.h"
#include "camera/camera_mover.h"
#include "gameplay/inis.h"
#include "host/gx_backend.h"
#include "main/event_queue.h"
#include "main/timer.h"
#include "physics/irigidbody.h"
#include "physics/pvehicle.h"
#include "render/ematrix.h"
#include "render/eview.h"
#include "render/display_frame.h"
#include "render/frame_memory.h"
#include "render/mesh_buckets.h"
#include "render/models.h"
#include "render/render_target.h"
#include "render/texture.h"
#include "render/vertex_shading.h"
#include "sim/iactivity.h"
#include "sim/sim_system.h"
#include "support/event_queue.h"
#include "support/ai_scenario.h"
#include "support/mesh_writer.h"
#include "support/nis_fake.h"
#include "support/render_writer.h"
#include "support/string_pool_hold.h"
#include "support/view_fixture.h"
#include "ui/fe_manager.h"
#include "world/path_finder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace gps_test
{

namespace
{
using testsupport::AIScenario;

const UMath::Vector3 kNorth = {0.0f, 0.0f, 1.0f};
const UMath::Vector3 kEast = {1.0f, 0.0f, 0.0f};
// On the east stretch of the chase route, far along the planned path.
const UMath::Vector3 kFarTarget = {200.0f, 0.0f, 241.75f};
constexpr float kStep = 1.0f / 60.0f;

int CountQueued(const char *name) { return testsupport::CountQueuedEvents(name); }

// How often each guidance event was queued during one Step call; a quiet stop leaves both at 0.
struct Raised
{
    int lost = 0;
    int finished = 0;
};

// The chase route with its path finder and a Gps in the running simulation.
class GpsTest : public ::testing::Test
{
  protected:
    // The order matters: the model pool has to be ready before the Gps takes the arrow's slot from
    // it, and the path finder has to exist before a test engages guidance.
    void SetUp() override
    {
        scenario = AIScenario::ChaseRoute();
        ASSERT_TRUE(scenario->IsReady());
        eInitModels(); // the arrow's slot
        PathFinder::Construct(Sim::Param());
        ASSERT_NE(PathFinder::Get(), nullptr);
        Sim::IActivity *made = Sim::IActivity::CreateInstance(UCrc32("Gps"), Sim::Param());
        ASSERT_NE(made, nullptr);
        gps = Gps::Get();
        ASSERT_NE(gps, nullptr);
    }
    // Pending events run while the objects still exist. Released activities are then collected
    // before the scenario, and the simulation with it, goes away. The null checks cover a test
    // that released the Gps itself and a SetUp that stopped early.
    void TearDown() override
    {
        EventManager::RunEvents();
        if (Gps::Get() != nullptr)
            Gps::Get()->Release();
        if (PathFinder::Get() != nullptr)
            PathFinder::Get()->Release();
        Sim::Activity::GetGC().Collect();
        scenario.reset();
    }

    // The player's car, still, on the route's west lane.
    int AddPlayer(float z, DriverClass driver = DRIVER_HUMAN)
    {
        return scenario->AddVehicle("AIVehicleEmpty", {-1.75f, 0.5f, z}, kNorth, driver);
    }
    IRigidBody *Body(int car) { return scenario->Vehicle(car)->GetRigidBody(); }

    // Simulation steps with the events they raised counted before the drain takes them; speed
    // (m/s, along the car's heading) is set before each step when not negative.
    Raised Step(int steps, int car = -1, float speed = -1.0f)
    {
        Raised raised;
        for (int i = 0; i < steps; ++i)
        {
            // Zero is a real request that holds the car still, while the default of -1 leaves its
            // speed to the simulation. Setting it before each step overrides what the previous
            // step did to it.
            if (car >= 0 && speed >= 0.0f)
                scenario->Vehicle(car)->SetSpeed(speed);
            ++eFrameCounter; // one frame per step, as the scenario runs
            scenario->Sim().Step(1);
            raised.lost += CountQueued("EGPSLost");
            raised.finished += CountQueued("EGPSFinished");
            EventManager::RunEvents();
        }
        return raised;
    }

    // Puts the car at rest at position facing east.
    void PlaceFacingEast(int car, const UMath::Vector3 &position)
    {
        IRigidBody *body = Body(car);
        // Facing east, the right axis v0 becomes (0, 0, -1), which is south, and the forward axis
        // v2 becomes (1, 0, 0); v1 keeps the identity's up.
        UMath::Matrix4 m = UMath::Matrix4::kIdentity;
        m.v0 = {kEast.z, 0.0f, -kEast.x, 0.0f};
        m.v2 = {kEast.x, kEast.y, kEast.z, 0.0f};
        body->SetOrientation(m);
        body->SetPosition(position);
        body->SetLinearVelocity({0.0f, 0.0f, 0.0f});
        body->SetAngularVelocity({0.0f, 0.0f, 0.0f});
    }

    std::unique_ptr<AIScenario> scenario;
    Gps *gps = nullptr;
};
} // namespace

TEST_F(GpsTest, ASecondCreationReturnsTheOneInstance)
{
    Sim::IActivity *again = Sim::IActivity::CreateInstance(UCrc32("Gps"), Sim::Param());
    EXPECT_EQ(again, static_cast<Sim::IActivity *>(gps));
    EXPECT_EQ(Gps::Get(), gps);
    EXPECT_EQ(gps->GetState(), Gps::GPS_DOWN);
    EXPECT_EQ(gps->GetPathDist(), 20.0f);
    EXPECT_EQ(gps->GetMaxDeviation(), 200.0f);
    EXPECT_FALSE(GPS_IsEngaged());
}

TEST_F(GpsTest, TheArrowIsASlotOfTheModelPoolGivenBackWithTheGps)
{
    ASSERT_NE(gps->GetArrowModel(), nullptr);
    EXPECT_EQ(gps->GetArrowModel()->GetNameHash(), bStringHash("MARKER_DIRECTION_AID"));
    // Counted while the arrow still holds its slot, so the difference after release and collection
    // is exactly that slot.
    const int free = bCountFreeSlots(eModelSlotPool);
    gps->Release();
    Sim::Activity::GetGC().Collect();
    EXPECT_EQ(Gps::Get(), nullptr);
    EXPECT_EQ(bCountFreeSlots(eModelSlotPool), free + 1);
}

TEST_F(GpsTest, GuidanceStopsQuietlyWhenThePlayerCarIsGone)
{
    const int car = AddPlayer(20.0f);
    Step(2);
    ASSERT_TRUE(GPS_Engage(kFarTarget, 5.0f));
    scenario->Vehicle(car)->SetDriverClass(DRIVER_TRAFFIC); // no longer a player's
    const Raised raised = Step(1);
    EXPECT_EQ(gps->GetState(), Gps::GPS_DOWN);
    // Losing the player's car is neither arriving nor straying, so neither event is raised.
    EXPECT_EQ(raised.lost + raised.finished, 0);
}

TEST(GpsAbsent, TheFreeFunctionsDoNothingWithoutAGps)
{
    // There is no fixture here, so this checks that earlier tests in the same process left no Gps
    // behind. The null view below is acceptable only because there is nothing to draw.
    ASSERT_EQ(Gps::Get(), nullptr);
    EXPECT_FALSE(GPS_Engage(kFarTarget, 50.0f));
    EXPECT_FALSE(GPS_IsEngaged());
    GPS_Disengage();
    RenderGpsArrows(nullptr);
}

struct DeviationCase
{
    const char *name;
    float asked;
    float used;
};

class GpsDeviationTest : public GpsTest, public ::testing::WithParamInterface<DeviationCase>
{
};

TEST_P(GpsDeviationTest, EngagingOnThePathTracksWithTheMaximumDeviation)
{
    const DeviationCase &c = GetParam();
    const int car = AddPlayer(20.0f);
    ASSERT_GE(car, 0);
    Step(2);
    ASSERT_TRUE(GPS_Engage(kFarTarget, c.asked));
    EXPECT_TRUE(GPS_IsEngaged());
    EXPECT_EQ(gps->GetState(), Gps::GPS_TRACKING);
    EXPECT_EQ(gps->GetMaxDeviation(), c.used);
    // Engaging sets the lead to 20 m, but the position is still the joining point at z = 20; it
    // moves ahead once updates run.
    EXPECT_EQ(gps->GetPathDist(), 20.0f);
    EXPECT_NEAR(gps->GetPosition().z, 20.0f, 1.0f); // where the car joins the path
    EXPECT_NEAR(gps->GetDirection().z, 1.0f, 1e-3f);
    GPS_Disengage();
    EXPECT_FALSE(GPS_IsEngaged());
    EXPECT_EQ(gps->GetState(), Gps::GPS_DOWN);
}

// The border value 0.1 belongs to the kept ones. Exact comparison works because a kept limit comes
// back unchanged.
const DeviationCase kDeviationCases[] = {
    {"ZeroMeansTheDefault", 0.0f, 200.0f},
    {"BelowATenthMeansTheDefault", 0.09f, 200.0f},
    {"ATenthIsKept", 0.1f, 0.1f},
    {"FiftyIsKept", 50.0f, 50.0f},
};
INSTANTIATE_TEST_SUITE_P(Asked, GpsDeviationTest, ::testing::ValuesIn(kDeviationCases),
                         [](const ::testing::TestParamInfo<DeviationCase> &info) { return info.param.name; });

TEST_F(GpsTest, AFailedEngageLeavesGuidanceOffAndRaisesNothing)
{
    // No player car: only a traffic car on the road.
    AddPlayer(20.0f, DRIVER_TRAFFIC);
    Step(2);
    EXPECT_FALSE(GPS_Engage(kFarTarget, 50.0f));
    EXPECT_EQ(gps->GetState(), Gps::GPS_DOWN);
    // The limit is stored although engaging failed, so it does not tell whether guidance is on.
    EXPECT_EQ(gps->GetMaxDeviation(), 50.0f);
    // A player car, but the way to a point behind it on the one-way road is closed.
    const int car = AddPlayer(120.0f);
    Step(2);
    ASSERT_NE(scenario->Vehicle(car), nullptr);
    EXPECT_FALSE(GPS_Engage({-1.75f, 0.0f, 60.0f}, 50.0f));
    EXPECT_FALSE(GPS_IsEngaged());
    const Raised raised = Step(10);
    EXPECT_EQ(raised.lost + raised.finished, 0);
}

TEST_F(GpsTest, EngagingWithinThirtyMetresFinishesOnTheNextUpdate)
{
    // From z = 90 to z = 112 is 22 m, inside the 30 m that count as arrived. Engaging still
    // succeeds; the finish is raised by the next simulation step.
    AddPlayer(90.0f);
    Step(2);
    // Across the node at z = 100, so the path holds two segments.
    ASSERT_TRUE(GPS_Engage({-1.75f, 0.0f, 112.0f}, 50.0f));
    const Raised raised = Step(1);
    EXPECT_EQ(raised.finished, 1);
    EXPECT_EQ(raised.lost, 0);
    EXPECT_EQ(gps->GetState(), Gps::GPS_DOWN);
    // Finishing turned guidance off, so the event is not repeated while the car stays within
    // range.
    EXPECT_EQ(Step(5).finished, 0);
}

// The guidance point rests 20 m ahead, runs out to 80 m at speed, at no more than 10 m per second.
TEST_F(GpsTest, TheGuidancePointLeadsByThreeSecondsWithinTwentyAndEightyMetres)
{
    const int car = AddPlayer(5.0f);
    Step(2);
    ASSERT_TRUE(GPS_Engage(kFarTarget, 0.0f));
    const testsupport::ScenarioRoute &route = scenario->Map().route;
    // At rest, three seconds of travel are 0 m, so the lower limit of 20 m holds. The lead is
    // measured along the route and not as a straight line.
    Step(60);
    EXPECT_EQ(gps->GetState(), Gps::GPS_TRACKING);
    EXPECT_EQ(gps->GetPathDist(), 20.0f);
    EXPECT_NEAR(route.DistanceOf(gps->GetPosition()) - route.DistanceOf(Body(car)->GetPosition()), 20.0f, 1.0f);

    float previous = gps->GetPathDist();
    float largestMove = 0.0f;
    for (int i = 0; i < 60; ++i)
    {
        Step(1, car, 28.0f);
        largestMove = std::max(largestMove, std::fabs(gps->GetPathDist() - previous));
        previous = gps->GetPathDist();
    }
    // The wanted lead is 3 x 28 = 84 m, limited to 80, but it grows by at most 10 / 60 = 0.167 m
    // per step: 60 steps take it from 20 to 30.
    EXPECT_NEAR(gps->GetPathDist(), 30.0f, 0.01f); // one second at 10 m/s
    EXPECT_LE(largestMove, 10.0f * kStep + 1e-4f);
    // Five more seconds add 50 m, just enough to reach 80. At 28 m/s the car has covered about 168
    // m by then, and the target started over 300 m away, so arriving cannot cut the run short.
    Step(300, car, 28.0f);
    EXPECT_EQ(gps->GetState(), Gps::GPS_TRACKING);
    EXPECT_NEAR(gps->GetPathDist(), 80.0f, 1e-3f); // 3 x 28 m/s is beyond the limit
    // Stopped: back toward 20 m at the same rate.
    Step(60, car, 0.0f);
    EXPECT_NEAR(gps->GetPathDist(), 70.0f, 0.01f);
}

TEST_F(GpsTest, StrayingWhileTrackingNeverLosesLeavingThePathDoes)
{
    const int car = AddPlayer(60.0f);
    Step(2);
    // The guidance point is always 20 m off, beyond five, yet the car is on the path.
    ASSERT_TRUE(GPS_Engage(kFarTarget, 5.0f));
    Raised raised = Step(30);
    EXPECT_EQ(raised.lost, 0);
    EXPECT_EQ(gps->GetState(), Gps::GPS_TRACKING);
    EXPECT_EQ(gps->GetDeviation(), 0.0f);
    // Onto the side street, off the planned path: searching, and the guidance point is too far.
    PlaceFacingEast(car, {25.0f, 0.5f, 100.0f});
    // A single update both leaves tracking and applies the limit. The car is 26.75 m across from
    // the route's lane, far beyond the 5 m allowed, so guidance goes down with one lost event.
    raised = Step(1);
    EXPECT_EQ(raised.lost, 1);
    EXPECT_EQ(raised.finished, 0);
    EXPECT_EQ(gps->GetState(), Gps::GPS_DOWN);
}

TEST_F(GpsTest, OffThePathTheDeviationIsMeasuredAgainstItsMaximum)
{
    const int car = AddPlayer(60.0f);
    Step(2);
    ASSERT_TRUE(GPS_Engage(kFarTarget, 0.0f));
    PlaceFacingEast(car, {25.0f, 0.5f, 100.0f});
    const Raised raised = Step(1);
    EXPECT_EQ(raised.lost, 0);
    EXPECT_EQ(gps->GetState(), Gps::GPS_SEARCHING);
    // Joined at the path's nearest point, then led along it.
    const float deviation = std::hypot(gps->GetPosition().x - Body(car)->GetPosition().x,
                                       gps->GetPosition().z - Body(car)->GetPosition().z);
    // The nearest point of the path is about z = 100, so a position past 110 proves the lead is
    // added there too. With 20 m of lead the distance is about hypot(26.75, 20) = 33.4 m, and the
    // deviation is its share of the 200 m limit, about 0.167.
    EXPECT_GT(gps->GetPosition().z, 110.0f);
    EXPECT_NEAR(gps->GetDeviation(), deviation / 200.0f, 0.01f);
    // Back on the path: tracking again, and the deviation is dropped.
    PlaceFacingEast(car, {-1.75f, 0.5f, 100.0f});
    // The identity faces +z. Moving the car back without it would leave it standing across the
    // road.
    UMath::Matrix4 north = UMath::Matrix4::kIdentity;
    Body(car)->SetOrientation(north);
    Step(1);
    EXPECT_EQ(gps->GetState(), Gps::GPS_TRACKING);
    EXPECT_EQ(gps->GetDeviation(), 0.0f);
}

namespace
{
using PlayingScene = nistest::PlayingNISFake;

// A full turn is 65536 units, so a sixth of it rounds to 10923. kHalfFov is half that angle, 30
// degrees, in radians.
constexpr unsigned short kFov = 10923; // 60 degrees
constexpr float kHalfFov = 0.5235988f; // radians

// World north (+z) becomes render +x, east (+x) becomes -y and up (+y) becomes +z. A Gps position
// has to pass through here before it is compared with the arrow's matrix.
bVector3 ToRender(const UMath::Vector3 &v)
{
    return bVector3(v.z, -v.x, v.y);
}

// Angle in the render ground plane from +x (north), between -pi and pi; the height plays no part.
float Heading(const bVector4 &row)
{
    return std::atan2(row.y, row.x);
}

float Length(const bVector4 &row)
{
    return std::sqrt(row.x * row.x + row.y * row.y + row.z * row.z);
}

// Engaged on the chase route, with player 1's view driven by a driving camera looking north
// (render +x) and a frame's worth of scratch memory.
class GpsArrowTest : public GpsTest
{
  protected:
    void SetUp() override
    {
        GpsTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that method, so it has to be asked
        // for here before the scenario is used.
        if (HasFatalFailure())
            return;
        views.Save();
        // The values must follow the order of Saved's fields, and they are read before the lines
        // below overwrite the globals.
        saved = {CurrentBufferPos,      CurrentBufferEnd, FrameMallocFailed,
                 FrameMallocFailAmount, RealTimeElapsed,  FEManager::Get()->mPauseRequests};
        Camera::StopUpdating = 0;
        RealTimeElapsed = kStep;
        Rewind();
        // The ids double as indices into cameras, so these three views must be numbered
        // consecutively from player 1's.
        for (int id : {EVIEW_PLAYER1, EVIEW_PLAYER2, EVIEW_PLAYER1_RVM})
            eGetView(id)->pCamera = &cameras[id - EVIEW_PLAYER1];
        for (Camera &camera : cameras)
            camera.SetFieldOfView(kFov);
        car = AddPlayer(60.0f);
        Step(2);
        ASSERT_TRUE(GPS_Engage(kFarTarget, 0.0f));
        drive = new CameraMover(EVIEW_PLAYER1, CM_DRIVE_CUBIC);
        ASSERT_NE(drive, nullptr);
        CurrentViewMode = EVIEWMODE_ONE;
        // This is a copy. A later simulation step moves the guidance point but not spot, so a test
        // that steps has to read it again before aiming.
        spot = ToRender(gps->GetPosition());
    }
    void TearDown() override
    {
        // The mover goes first, while the view it drives still has the fixture's camera; the view
        // table is restored after it.
        delete drive;
        CurrentBufferPos = saved.pos;
        CurrentBufferEnd = saved.end;
        FrameMallocFailed = saved.failed;
        FrameMallocFailAmount = saved.failAmount;
        RealTimeElapsed = saved.elapsed;
        FEManager::Get()->mPauseRequests = saved.pauses;
        views.Restore();
        GpsTest::TearDown();
    }

    // A new frame's scratch memory.
    void Rewind()
    {
        // Drawn looks at the start of scratch only, so a test rewinds before each further frame it
        // wants to inspect. Clearing the failure fields lets that frame be judged alone.
        CurrentBufferPos = scratch;
        CurrentBufferEnd = scratch + sizeof(scratch);
        FrameMallocFailed = 0;
        FrameMallocFailAmount = 0;
    }

    // Player 1's eye at offset (render m) from the guidance point, looking along render +x.
    void Aim(const bVector3 &offset, int view = EVIEW_PLAYER1)
    {
        eye = bVector3(spot.x + offset.x, spot.y + offset.y, spot.z + offset.z);
        bMatrix4 cameraToWorld;
        bIdentity(&cameraToWorld);
        // The rows are the camera's right, down and forward axes and then the eye. The camera
        // stores the opposite transform, hence the inversion below.
        cameraToWorld.v0 = bVector4(kRight.x, kRight.y, kRight.z, 0.0f);
        cameraToWorld.v1 = bVector4(kDown.x, kDown.y, kDown.z, 0.0f);
        cameraToWorld.v2 = bVector4(kForward.x, kForward.y, kForward.z, 0.0f);
        cameraToWorld.v3 = bVector4(eye.x, eye.y, eye.z, 1.0f);
        bMatrix4 worldToCamera;
        ASSERT_TRUE(eInvertMatrix(&worldToCamera, &cameraToWorld));
        Camera &camera = *eGetView(view)->pCamera;
        camera.SetCameraMatrix(worldToCamera, 0.0f);
        // The eye jumps between calls, so the velocity is zeroed after the new matrix is set.
        camera.VelocityKey.Position = bVector3(0.0f, 0.0f, 0.0f);
    }

    // The arrow's matrix when this frame drew it.
    const bMatrix4 *Drawn() const
    {
        // Exactly one matrix taken from the buffer counts as a draw; an untouched buffer, or one
        // with more taken, gives null.
        return CurrentBufferPos == scratch + sizeof(bMatrix4) ? reinterpret_cast<const bMatrix4 *>(scratch) : nullptr;
    }

    // Where the arrow sits: ahead of the eye and a quarter of the field of view above the centre.
    bVector3 ExpectedArrow(float depth = 1.0f, float half = kHalfFov) const
    {
        // With half at 30 degrees, d = 2 cos 30 = 1.732, which puts the arrow 1.673 m ahead of the
        // eye and 0.448 m above it. depth stretches the distance ahead and leaves the height
        // alone.
        const float d = 2.0f * std::cos(half);
        const float ahead = d * std::cos(half / 2.0f) * depth;
        const float above = d * std::sin(half / 2.0f);
        return bVector3(eye.x + ahead, eye.y, eye.z + above);
    }

    const bVector3 kRight = bVector3(0.0f, -1.0f, 0.0f);
    const bVector3 kDown = bVector3(0.0f, 0.0f, -1.0f);
    const bVector3 kForward = bVector3(1.0f, 0.0f, 0.0f);

    struct Saved
    {
        unsigned char *pos;
        unsigned char *end;
        int failed;
        int failAmount;
        float elapsed;
        int pauses;
    } saved{};
    testsupport::ViewTableState views;
    Camera cameras[3];
    alignas(16) unsigned char scratch[4096] = {};
    CameraMover *drive = nullptr;
    int car = -1;
    bVector3 spot, eye;
};
} // namespace

TEST_F(GpsArrowTest, TheFirstFrameDrawsTheArrowPointingTheRightWayAtOnce)
{
    Aim(bVector3(-10.0f, 3.0f, 2.0f));
    RenderGpsArrows(eGetView(EVIEW_PLAYER1));
    const bMatrix4 *m = Drawn();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(gps->IsDrawn());
    const bVector3 at = ExpectedArrow();
    EXPECT_NEAR(m->v3.x, at.x, 2e-3f);
    EXPECT_NEAR(m->v3.y, at.y, 2e-3f);
    EXPECT_NEAR(m->v3.z, at.z, 2e-3f);
    EXPECT_EQ(m->v3.w, 1.0f);
    // Its forward axis runs from the guidance point to the arrow, flat, already on the first frame.
    EXPECT_NEAR(Heading(m->v0), std::atan2(at.y - spot.y, at.x - spot.x), 1e-4f);
    EXPECT_NEAR(Heading(m->v0), gps->GetAngle(), 1e-5f);
    EXPECT_NEAR(Length(m->v0), 0.2f, 1e-5f); // no pulse while tracking
    EXPECT_EQ(m->v0.z, 0.0f);
    EXPECT_NEAR(m->v1.x, -m->v0.y, 1e-6f); // left of forward
    EXPECT_NEAR(m->v1.y, m->v0.x, 1e-6f);
    EXPECT_NEAR(m->v2.z, 0.2f, 1e-6f);
}

TEST_F(GpsArrowTest, AcrossHalfATurnTheArrowTurnsTheShorterWay)
{
    Aim(bVector3(-10.0f, 3.0f, 2.0f)); // heading about +160 degrees
    RenderGpsArrows(eGetView(EVIEW_PLAYER1));
    const float before = gps->GetAngle();
    ASSERT_GT(before, 2.7f);
    Aim(bVector3(-10.0f, -3.0f, 2.0f)); // about -160 degrees: 40 degrees away through half a turn
    Rewind();
    RenderGpsArrows(eGetView(EVIEW_PLAYER1));
    ASSERT_NE(Drawn(), nullptr);
    const float target = std::atan2(ExpectedArrow().y - spot.y, ExpectedArrow().x - spot.x);
    // Both headings are about 2.796 rad from zero, on opposite sides, so the way through pi is
    // 6.283 - 5.592 = 0.692 rad.
    const float gap = 2.0f * 3.14159265f - (before - target);
    // The remainder folds the difference into -pi to pi, so a turn that wraps from pi to -pi still
    // reads as a small positive step.
    const float stepTaken = std::remainder(gps->GetAngle() - before, 2.0f * 3.14159265f);
    // The rate runs from an eighth of a turn per second when aligned to a full turn when opposite.
    // Here it is 0.318 turns per second, or about 0.033 rad in this frame.
    EXPECT_NEAR(stepTaken, kStep * 2.0f * 3.14159265f * (0.125f + 0.875f * gap / 3.14159265f), 1e-4f);
    EXPECT_GE(gps->GetAngle(), -3.14159265f);
    EXPECT_LE(gps->GetAngle(), 3.14159265f);
    // A second of frames closes the gap and the arrow then holds the heading.
    for (int i = 0; i < 60; ++i)
    {
        // Even the slowest rate, pi / 4 or 0.785 rad per second, covers the 0.69 rad gap within
        // these 60 frames.
        Rewind();
        RenderGpsArrows(eGetView(EVIEW_PLAYER1));
    }
    EXPECT_NEAR(gps->GetAngle(), target, 1e-5f);
}

TEST_F(GpsArrowTest, TheMirrorPushesTheArrowOutAndSplitScreenNarrowsItsAngle)
{
    Aim(bVector3(-10.0f, 3.0f, 2.0f));
    CurrentViewMode = EVIEWMODE_ONE_RVM;
    RenderGpsArrows(eGetView(EVIEW_PLAYER1));
    const bMatrix4 *m = Drawn();
    ASSERT_NE(m, nullptr);
    // Only the distance ahead grows, from 1.673 m to 2.51 m; the height stays at 0.448 m.
    bVector3 at = ExpectedArrow(1.5f);
    EXPECT_NEAR(m->v3.x, at.x, 2e-3f);
    EXPECT_NEAR(m->v3.z, at.z, 2e-3f);

    // The user mode is global. It is put back right after the draw, ahead of the ASSERT that could
    // leave the test early.
    const Sim::eUserMode mode = Sim::Internal::mUserMode;
    Sim::Internal::mUserMode = Sim::USER_SPLIT_SCREEN;
    CurrentViewMode = EVIEWMODE_ONE;
    Rewind();
    RenderGpsArrows(eGetView(EVIEW_PLAYER1));
    Sim::Internal::mUserMode = mode;
    m = Drawn();
    ASSERT_NE(m, nullptr);
    // With the half angle at 15 degrees the arrow sits about 1.915 m ahead and 0.252 m up.
    at = ExpectedArrow(1.0f, kHalfFov / 2.0f);
    EXPECT_NEAR(m->v3.x, at.x, 2e-3f);
    EXPECT_NEAR(m->v3.z, at.z, 2e-3f);
}

TEST_F(GpsArrowTest, AnExhaustedScratchMemorySkipsThatFrameOnly)
{
    Aim(bVector3(-10.0f, 3.0f, 2.0f));
    // Room for exactly one matrix is still refused, so a block has to end before the buffer does.
    // The failed amount checked below is the matrix's 16 floats of 4 bytes.
    CurrentBufferEnd = CurrentBufferPos + sizeof(bMatrix4); // the block would reach the end
    RenderGpsArrows(eGetView(EVIEW_PLAYER1));
    EXPECT_EQ(CurrentBufferPos, scratch);
    EXPECT_FALSE(gps->IsDrawn());
    EXPECT_EQ(FrameMallocFailed, 1);
    EXPECT_EQ(FrameMallocFailAmount, 64);
    Rewind();
    RenderGpsArrows(eGetView(EVIEW_PLAYER1));
    EXPECT_NE(Drawn(), nullptr);
    EXPECT_TRUE(gps->IsDrawn());
    EXPECT_EQ(FrameMallocFailed, 0);
}

TEST_F(GpsArrowTest, ThePulseQuickensAsTheCarStraysAndDiesAwayOnThePath)
{
    Aim(bVector3(-10.0f, 3.0f, 2.0f));
    PlaceFacingEast(car, {25.0f, 0.5f, 100.0f});
    Step(1);
    ASSERT_EQ(gps->GetState(), Gps::GPS_SEARCHING);
    const float deviation = gps->GetDeviation();
    ASSERT_GT(deviation, 0.05f);
    // The step moved the guidance point, so spot is read again and the eye is placed from the new
    // one.
    spot = ToRender(gps->GetPosition());
    Aim(bVector3(-10.0f, 3.0f, 2.0f));
    RenderGpsArrows(eGetView(EVIEW_PLAYER1));
    // The phase grows by 1.5 per second plus twice the deviation. At a deviation of about 0.167
    // that is 1.83 per second, or 0.031 for this frame. Its sine then changes the arrow's size of
    // 0.2 by up to a tenth.
    const float scale = kStep * (2.0f * deviation + 1.5f);
    EXPECT_NEAR(gps->GetScale(), scale, 1e-6f);
    ASSERT_NE(Drawn(), nullptr);
    EXPECT_NEAR(Length(Drawn()->v0), 0.2f * (1.0f + 0.1f * std::sin(2.0f * 3.14159265f * scale)), 1e-5f);
    // Back on the path the phase falls at 1.5 per second and stops at 0.
    for (int i = 0; i < 20; ++i)
    {
        // With the first draw this makes 21 frames. Even at the smallest deviation accepted above,
        // 0.05, the phase reaches 21 x 1.6 / 60 = 0.56, past the 0.5 asserted below.
        Rewind();
        RenderGpsArrows(eGetView(EVIEW_PLAYER1));
    }
    const float grown = gps->GetScale();
    ASSERT_GT(grown, 0.5f);
    PlaceFacingEast(car, {-1.75f, 0.5f, 100.0f});
    Body(car)->SetOrientation(UMath::Matrix4::kIdentity);
    Step(1);
    ASSERT_EQ(gps->GetState(), Gps::GPS_TRACKING);
    Rewind();
    RenderGpsArrows(eGetView(EVIEW_PLAYER1));
    EXPECT_NEAR(gps->GetScale(), grown - 1.5f * kStep, 1e-6f);
    for (int i = 0; i < 60; ++i)
    {
        // Sixty frames could take away 1.5, more than the phase had gathered, so the exact 0 shows
        // that it stops there and does not go negative.
        Rewind();
        RenderGpsArrows(eGetView(EVIEW_PLAYER1));
    }
    EXPECT_EQ(gps->GetScale(), 0.0f);
}

// One value per reason for the arrow to stay away. Nothing is the control: it shows that the
// shared set-up does draw, so a hidden arrow is due to its own case.
enum class Hidden
{
    Nothing,
    PlayerTwoView,
    MirrorView,
    Cinematic,
    Paused,
    DebugCamera,
    NoCamera,
    Disengaged,
};

struct HiddenCase
{
    const char *name;
    Hidden why;
};

class GpsHiddenArrowTest : public GpsArrowTest, public ::testing::WithParamInterface<HiddenCase>
{
};

TEST_P(GpsHiddenArrowTest, TheArrowShowsOnlyInPlayerOnesDrivingView)
{
    const Hidden why = GetParam().why;
    Aim(bVector3(-10.0f, 3.0f, 2.0f));
    int view = EVIEW_PLAYER1;
    // Declared outside the switch so that they last through the draw. They are destroyed at the
    // end of the test, before TearDown deletes the driving mover.
    std::unique_ptr<CameraMover> other;
    std::unique_ptr<PlayingScene> scene;
    switch (why)
    {
        case Hidden::PlayerTwoView:
        case Hidden::MirrorView:
            view = why == Hidden::PlayerTwoView ? EVIEW_PLAYER2 : EVIEW_PLAYER1_RVM;
            Aim(bVector3(-10.0f, 3.0f, 2.0f), view);
            other.reset(new CameraMover(view, CM_DRIVE_CUBIC)); // a driving camera there too
            break;
        case Hidden::Cinematic:
            scene = std::make_unique<PlayingScene>();
            break;
        case Hidden::Paused:
            FEManager::Get()->mPauseRequests = 1;
            break;
        case Hidden::DebugCamera:
            other.reset(new CameraMover(EVIEW_PLAYER1, CM_DEBUG_WORLD)); // now the view's head mover
            break;
        case Hidden::NoCamera:
            // Disabled and not deleted, because TearDown still deletes it.
            drive->Disable();
            break;
        case Hidden::Disengaged:
            GPS_Disengage();
            break;
        case Hidden::Nothing:
            break;
    }
    RenderGpsArrows(eGetView(view));
    const bool drawn = why == Hidden::Nothing;
    EXPECT_EQ(Drawn() != nullptr, drawn);
    EXPECT_EQ(gps->IsDrawn(), drawn);
    if (!drawn)
    {
        // Drawn is also null when more than one matrix was taken, so this separately checks that a
        // hidden arrow uses no frame memory.
        EXPECT_EQ(CurrentBufferPos, scratch);
    }
}

const HiddenCase kHiddenCases[] = {
    {"ShownWithNothingInTheWay", Hidden::Nothing},
    {"NotInPlayerTwosView", Hidden::PlayerTwoView},
    {"NotInTheMirror", Hidden::MirrorView},
    {"NotDuringACinematic", Hidden::Cinematic},
    {"NotWhilePaused", Hidden::Paused},
    {"NotWithAnotherCamera", Hidden::DebugCamera},
    {"NotWithoutACameraMover", Hidden::NoCamera},
    {"NotWhenDisengaged", Hidden::Disengaged},
};
INSTANTIATE_TEST_SUITE_P(Views, GpsHiddenArrowTest, ::testing::ValuesIn(kHiddenCases),
                         [](const ::testing::TestParamInfo<HiddenCase> &info) { return info.param.name; });

namespace
{
// The arrow's solid loaded (one strip with a texture), drawn through the null graphics back end
// into the texture buckets, with every plane of player 1's view far away.
class GpsArrowDrawTest : public GpsArrowTest
{
  protected:
    void SetUp() override
    {
        GpsArrowTest::SetUp();
        if (HasFatalFailure())
            return;
        InitSlotPoolsEx();
        eInitTextures();
        stringPool.Open();
        testsupport::TexturePackDesc pack;
        pack.name = "GPSTEX";
        pack.filename = "TRACKS\\GPSTEX.BIN";
        pack.textures = {testsupport::SolidTexture("GPS_ARROW", 8, 0, 31, 0)};
        // The texture has to be loaded before the mesh is described, since the description looks
        // it up by its hash.
        textures = std::make_unique<testsupport::LoadedChunks>(testsupport::TexturePackChunk(pack));
        testsupport::MeshSolidDesc desc;
        desc.nameHash = bStringHash("MARKER_DIRECTION_AID");
        desc.textures = {GetTextureInfo(bStringHash("GPS_ARROW"), 0, 0)};
        ASSERT_NE(desc.textures[0], nullptr);
        desc.colours.assign(16, 0x40);
        desc.strips.resize(1);
        mesh = std::make_unique<testsupport::MeshSolid>(desc);
        // previous stays null when SetUp stops before this line, and TearDown then leaves the back
        // end alone.
        previous = HostGXSetBackend(&HostGXNullBackend());
        vsVtxAttrFmt(0);
        // With a zero normal the plane gives the same distance of 1000 for every point, so where a
        // test puts the eye cannot clip the arrow.
        for (bVector4 &plane : eGetView(EVIEW_PLAYER1)->PlatInfo->ClippingPlanes)
            plane = bVector4(0, 0, 0, 1000.0f);
        ASSERT_NE(gps->GetArrowModel(), nullptr);
        // The model only borrows the solid; TearDown detaches it before the mesh that owns it is
        // destroyed.
        gps->GetArrowModel()->Solid = mesh->solid;
    }
    void TearDown() override
    {
        // Queued draws point at the mesh's solid, so the buckets are emptied before the mesh goes.
        // The mesh in turn goes before the textures it was built with, and the string pool is
        // closed after both.
        eFlushTextureBucketList();
        if (previous != nullptr)
            HostGXSetBackend(previous);
        if (gps != nullptr && gps->GetArrowModel() != nullptr)
            gps->GetArrowModel()->Solid = nullptr;
        mesh.reset();
        textures.reset();
        stringPool.Close();
        GpsArrowTest::TearDown();
    }

    // Walks each global list, its buckets and their draws. The pointers lead into the queue
    // itself, so they must not be used after the bucket lists are flushed.
    static std::vector<const eDataRender *> Queued()
    {
        std::vector<const eDataRender *> queued;
        for (bTList<eTextureBucket> &list : g_TextureBucketList)
            for (eTextureBucket *b = list.GetHead(); !list.EndOfList(b); b = b->GetNext())
                for (eDataRender *r = b->DataRenderList.GetHead(); !b->DataRenderList.EndOfList(r); r = r->GetNext())
                    queued.push_back(r);
        return queued;
    }

    testsupport::SharedStringPoolHold stringPool;
    std::unique_ptr<testsupport::LoadedChunks> textures;
    std::unique_ptr<testsupport::MeshSolid> mesh;
    HostGXBackend *previous = nullptr;
};
} // namespace

TEST_F(GpsArrowDrawTest, TheArrowModelIsQueuedInTheViewWithItsMatrix)
{
    eView *view = eGetView(EVIEW_PLAYER1);
    Aim(bVector3(-10.0f, 3.0f, 2.0f));
    RenderGpsArrows(view);
    const std::vector<const eDataRender *> queued = Queued();
    // The mesh has one strip with one texture, which makes one draw.
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0]->View, view);
    EXPECT_EQ(queued[0]->Solid, mesh->solid);
    EXPECT_EQ(queued[0]->LocalWorld, reinterpret_cast<bMatrix4 *>(scratch)); // the frame's block
    EXPECT_EQ(queued[0]->LightContext, nullptr);
    EXPECT_EQ(queued[0]->Flags, 0u);
    // Not in the second player's view.
    eFlushTextureBucketList();
    // The scratch memory is reused only after the flush, because a queued draw keeps the matrix's
    // address and not a copy.
    Rewind();
    RenderGpsArrows(eGetView(EVIEW_PLAYER2));
    EXPECT_TRUE(Queued().empty());
}

} // namespace gps_test
