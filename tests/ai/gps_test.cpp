#include "ai/gps.h"

#include "main/event_queue.h"
#include "physics/irigidbody.h"
#include "physics/pvehicle.h"
#include "render/frame_counter.h"
#include "sim/iactivity.h"
#include "support/ai_scenario.h"
#include "world/path_finder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace
{
using testsupport::AIScenario;

const UMath::Vector3 kNorth = {0.0f, 0.0f, 1.0f};
const UMath::Vector3 kEast = {1.0f, 0.0f, 0.0f};
// On the east stretch of the chase route, far along the planned path.
const UMath::Vector3 kFarTarget = {200.0f, 0.0f, 241.75f};
constexpr float kStep = 1.0f / 60.0f;

int CountQueued(const char *name)
{
    int found = 0;
    for (unsigned char *p = EventManager::gDeletionPoint; p < EventManager::gCreationPoint;)
    {
        const Event *event = reinterpret_cast<const Event *>(p);
        if (std::strcmp(event->GetEventName(), name) == 0)
            ++found;
        p += event->fEventSize;
    }
    return found;
}

struct Raised
{
    int lost = 0;
    int finished = 0;
};

// The chase route with its path finder and a Gps in the running simulation.
class GpsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        scenario = AIScenario::ChaseRoute();
        ASSERT_TRUE(scenario->IsReady());
        PathFinder::Construct(Sim::Param());
        ASSERT_NE(PathFinder::Get(), nullptr);
        Sim::IActivity *made = Sim::IActivity::CreateInstance(UCrc32("Gps"), Sim::Param());
        ASSERT_NE(made, nullptr);
        gps = Gps::Get();
        ASSERT_NE(gps, nullptr);
    }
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
            if (car >= 0 && speed >= 0.0f)
                scenario->Vehicle(car)->SetSpeed(speed);
            ++FrameCounter; // one frame per step, as the scenario runs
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

TEST(GpsAbsent, TheFreeFunctionsDoNothingWithoutAGps)
{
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
    EXPECT_EQ(gps->GetPathDist(), 20.0f);
    EXPECT_NEAR(gps->GetPosition().z, 20.0f, 1.0f); // where the car joins the path
    EXPECT_NEAR(gps->GetDirection().z, 1.0f, 1e-3f);
    GPS_Disengage();
    EXPECT_FALSE(GPS_IsEngaged());
    EXPECT_EQ(gps->GetState(), Gps::GPS_DOWN);
}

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
    AddPlayer(90.0f);
    Step(2);
    // Across the node at z = 100, so the path holds two segments.
    ASSERT_TRUE(GPS_Engage({-1.75f, 0.0f, 112.0f}, 50.0f));
    const Raised raised = Step(1);
    EXPECT_EQ(raised.finished, 1);
    EXPECT_EQ(raised.lost, 0);
    EXPECT_EQ(gps->GetState(), Gps::GPS_DOWN);
    EXPECT_EQ(Step(5).finished, 0);
}

// The guidance point rests 20 m ahead, runs out to 80 m at speed, at no more than 10 m per second.
TEST_F(GpsTest, TheGuidancePointLeadsByThreeSecondsWithinTwentyAndEightyMetres)
{
    const int car = AddPlayer(5.0f);
    Step(2);
    ASSERT_TRUE(GPS_Engage(kFarTarget, 0.0f));
    const testsupport::ScenarioRoute &route = scenario->Map().route;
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
    EXPECT_NEAR(gps->GetPathDist(), 30.0f, 0.01f); // one second at 10 m/s
    EXPECT_LE(largestMove, 10.0f * kStep + 1e-4f);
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
    EXPECT_GT(gps->GetPosition().z, 110.0f);
    EXPECT_NEAR(gps->GetDeviation(), deviation / 200.0f, 0.01f);
    // Back on the path: tracking again, and the deviation is dropped.
    PlaceFacingEast(car, {-1.75f, 0.5f, 100.0f});
    UMath::Matrix4 north = UMath::Matrix4::kIdentity;
    Body(car)->SetOrientation(north);
    Step(1);
    EXPECT_EQ(gps->GetState(), Gps::GPS_TRACKING);
    EXPECT_EQ(gps->GetDeviation(), 0.0f);
}
