#include "road_fixture.h"

#include "ai/ai_avoidable.h"
#include "physics/iarticulated_vehicle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace roadtest;
using testsupport::TwoLaneProfile;

namespace road_nav_occlusion_test
{
const UMath::Vector3 kNorth = V(0, 0, 1);

// An avoidable whose owner is a test car (its body and vehicle are found through it).
class CarAvoidable : public AIAvoidable
{
  public:
    explicit CarAvoidable(aitest::TestCar &car) : AIAvoidable(static_cast<ISimable *>(&car)) {}
    bool OnUpdateAvoidable(UMath::Vector3 &, float &) override { return false; }
};

// The AI of the car the navigator drives, with the avoidables near it.
class AvoidingAI : public TestVehicleAI
{
  public:
    using TestVehicleAI::TestVehicleAI;
    const AvoidableList &GetAvoidableList() override { return avoidables; }
    IPursuit *GetPursuit() override { return nullptr; }
    AvoidableList avoidables;
};

class RoadNavOcclusionTest : public RoadTest
{
  protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        car.AddBody();
        car.AddVehicle();
        car.position = V(0, 0, -80);
        car.velocity = V(0, 0, 10);
        ai = std::make_unique<AvoidingAI>(car, car.Vehicle());
    }
    void TearDown() override
    {
        others.clear();
        avoidables.clear();
        ai.reset();
        RoadTest::TearDown();
    }
    // A trail laid from the car's position over distance metres, 3.3 m apart.
    void LayTrail(WRoadNav &nav, float distance)
    {
        nav.SetVehicle(ai.get());
        nav.SetNavType(WRoadNav::kTypeDirection);
        nav.InitAtPoint(car.position, kNorth, true, 0.0f);
        ASSERT_TRUE(nav.IsValid());
        nav.IncNavPosition(distance, kNorth, 0.0f);
    }
    // North 40 m from the car's start, then a right turn east; the band's edges at x = -2.5 and 2.5.
    bool LoadRightTurn()
    {
        RoadNetworkDesc roads;
        int p = roads.Profile(TwoLaneProfile());
        int a = roads.Node(V(0, 0, -90), p), b = roads.Node(V(0, 0, -40), p), c = roads.Node(V(60, 0, -40), p);
        roads.Segment(a, b);
        roads.Segment(b, c);
        return Load(roads);
    }
    aitest::TestCar &Other(const UMath::Vector3 &position, const UMath::Vector3 &velocity)
    {
        others.push_back(std::make_unique<aitest::TestCar>());
        aitest::TestCar &o = *others.back();
        o.AddBody();
        o.position = position;
        o.velocity = velocity;
        avoidables.push_back(std::make_unique<CarAvoidable>(o));
        ai->avoidables.push_back(avoidables.back().get());
        return o;
    }

    aitest::TestCar car;
    std::unique_ptr<AvoidingAI> ai;
    std::vector<std::unique_ptr<aitest::TestCar>> others;
    std::vector<std::unique_ptr<CarAvoidable>> avoidables;
};

// A straight road north from z = -90 to z = 90.
RoadNetworkDesc LongRoad()
{
    RoadNetworkDesc roads;
    int p = roads.Profile(TwoLaneProfile());
    roads.Segment(roads.Node(V(0, 0, -90), p), roads.Node(V(0, 0, 90), p));
    return roads;
}

TEST(TimeToClosestApproach, MovingAlikeNeverCloses)
{
    struct Case
    {
        UMath::Vector3 pa, va, pb, vb;
        float time, closing;
    };
    const Case cases[] = {
        {V(0, 0, 0), V(0, 0, 10), V(0, 0, 30), V(0, 0, 10), 3.0f, 0.0f}, // equal velocities
        {V(0, 0, 0), V(0, 0, 10), V(0, 0, 30), V(0, 0, -10), 1.5f, 20.0f},
        {V(0, 0, 0), V(0, 0, 10), V(0, 0, -30), V(0, 0, 0), -3.0f, -10.0f}, // already past
        {V(0, 0, 0), V(0, 0, 0), V(10, 0, 10), V(-5, 0, 0), 2.0f, 5.0f / std::sqrt(2.0f)},
    };
    for (const Case &c : cases)
    {
        float closing = 99.0f;
        EXPECT_NEAR(TimeToClosestApproach(c.pa, c.va, c.pb, c.vb, closing), c.time, 1e-5f);
        EXPECT_NEAR(closing, c.closing, 1e-5f);
    }
}

TEST_F(RoadNavOcclusionTest, AStraightTrailIsSeenToItsEnd)
{
    ASSERT_TRUE(Load(LongRoad()));
    WRoadNavWithCookies nav;
    LayTrail(nav, 60.0f);
    nav.UpdateOccludedPosition(false);
    EXPECT_FALSE(nav.IsOccluded());
    EXPECT_EQ(nav.GetOccludedPosition().z, nav.GetPosition().z);
    EXPECT_EQ(nav.GetOccludedPosition().x, nav.GetPosition().x);
    EXPECT_EQ(nav.GetCookieIndex(), 0);
    // The band runs 2.5 m either side (half width 1 m plus 1.5 m), the car in its middle.
    EXPECT_NEAR(nav.GetOutOfBounds(), 1.0f - 2.5f, 1e-3f);

    // Further on the passed cookies count and the current cookie lies at the car.
    car.position = V(1, 0, -70);
    nav.UpdateOccludedPosition(false);
    EXPECT_EQ(nav.GetCookieIndex(), 3); // cookies at -80, -76.7, -73.4, -70.1
    EXPECT_FALSE(nav.IsOccluded()) << "the passed cookie behind the car hides nothing";
    EXPECT_NEAR(nav.GetCurrentCookie().Centre.z, -70.0f, 1e-3f);
    EXPECT_NEAR(nav.GetOutOfBounds(), 1.0f + 1.0f - 2.5f, 1e-3f);
    EXPECT_TRUE(nav.IsPointInCookieTrail(V(2, 0, -40), 0.0f));
    EXPECT_FALSE(nav.IsPointInCookieTrail(V(2, 6, -40), 0.0f)); // a bridge above
    EXPECT_FALSE(nav.IsPointInCookieTrail(V(4, 0, -40), 0.5f)); // beside the band
    EXPECT_TRUE(nav.IsPointInCookieTrail(V(4, 0, -40), 2.0f));
    EXPECT_FALSE(nav.IsPointInCookieTrail(V(0, 0, -78), 0.0f)); // passed
}

TEST_F(RoadNavOcclusionTest, ASharpTurnIsOccludedAtTheInnerEdge)
{
    ASSERT_TRUE(LoadRightTurn());
    WRoadNavWithCookies nav;
    LayTrail(nav, 60.0f);
    ASSERT_EQ(nav.GetSegmentInd(), 1);
    nav.UpdateOccludedPosition(false);
    EXPECT_TRUE(nav.IsOccluded());
    EXPECT_EQ(nav.IsOccludedByRoad(), 1);
    EXPECT_EQ(nav.IsOccludedByAvoidable(), 0);
    // The apex is a right (inner) edge point of the trail.
    const UMath::Vector3 &apex = nav.GetApexPosition();
    bool onRightEdge = false;
    const CookieTrail<NavCookie, 32> &trail = *nav.GetCookieTrail();
    for (int i = 0; i < trail.Count(); ++i)
        onRightEdge |= std::fabs(trail.NthOldest(i).Right.x - apex.x) < 1e-3f &&
                       std::fabs(trail.NthOldest(i).Right.y - apex.z) < 1e-3f;
    EXPECT_TRUE(onRightEdge) << apex.x << ", " << apex.z;
    EXPECT_NEAR(apex.x, 2.5f, 1e-2f);
    EXPECT_NE(nav.GetOccludedPosition().x, nav.GetPosition().x);
    EXPECT_GT(nav.CookieTrailCurvature(car.position, car.velocity), 0.0f);
}

// A car over the outer edge of its band, as one cutting close to the kerb before a bend, sees the
// edge at its own wheels cut the look at once; looked along from the band, it sees the band to the
// inner edge of the bend ahead and its curvature, as a car inside the band does either way.
TEST_F(RoadNavOcclusionTest, ACarBesideTheBandSeesTheBendAheadFromTheBand)
{
    ASSERT_TRUE(LoadRightTurn()); // the band's left (outer) edge at x = -2.5
    struct Case
    {
        float x;
        bool fromBand, seesBend;
    };
    const Case cases[] = {
        {-1.0f, false, true}, {-1.0f, true, true},  {-2.4f, true, true},
        {-2.6f, true, true},  {-3.5f, true, true},  {-2.6f, false, false}, {-2.8f, false, false},
    };
    for (const Case &k : cases)
    {
        car.position = V(0, 0, -80);
        WRoadNavWithCookies nav;
        LayTrail(nav, 60.0f);
        car.position = V(k.x, 0, -80);
        nav.UpdateOccludedPosition(false, k.fromBand);
        EXPECT_EQ(nav.IsOverBandEdge(), k.x < -2.5f) << k.x;
        const UMath::Vector3 &seen = nav.GetOccludedPosition();
        const float far = std::hypot(seen.x - k.x, seen.z + 80.0f);
        const float curvature = nav.CookieTrailCurvature(car.position, car.velocity);
        if (k.seesBend)
        {
            EXPECT_EQ(nav.IsOccludedByRoad(), 1) << k.x;
            EXPECT_NEAR(nav.GetApexPosition().x, 2.5f, 0.1f) << k.x;
            EXPECT_GT(far, 30.0f) << k.x;
            EXPECT_GT(curvature, 0.01f) << k.x;
        }
        else
        {
            EXPECT_LT(far, 1.0f) << k.x;
            EXPECT_LT(curvature, 0.01f) << k.x;
        }
    }
}

// A car thrown far wide of the trail beyond the inside of a turn finds the passed cookie looking
// up to 8 m on, past the cookies of the turn it has not passed; traffic looks 4 m on only and keeps
// the last one passed before the turn.
TEST_F(RoadNavOcclusionTest, TrafficLooksFourMetresOnForThePassedCookie)
{
    ASSERT_TRUE(LoadRightTurn());
    for (const bool traffic : {false, true})
    {
        car.position = V(0, 0, -80);
        WRoadNavWithCookies nav;
        LayTrail(nav, 60.0f);
        if (traffic)
            nav.SetNavType(WRoadNav::kTypeTraffic);
        car.position = V(30, 0, -45);
        nav.UpdateOccludedPosition(false);
        const NavCookie &before = nav.GetCookieTrail()->NthOldest(10);
        ASSERT_NEAR(before.Centre.z, -47.0f, 1e-3f);
        if (traffic)
            EXPECT_EQ(nav.GetCookieIndex(), 10);
        else
            EXPECT_GT(nav.GetCookieIndex(), 12) << "a cookie after the turn";
    }
}

struct AvoidCase
{
    const char *name;
    float height, ahead, speed; // the other car: metres above, metres ahead, m/s north
    bool cut;
};

TEST_F(RoadNavOcclusionTest, VehiclesAboutToBeInTheWayAreCutIntoTheBand)
{
    ASSERT_TRUE(Load(LongRoad()));
    const AvoidCase cases[] = {
        {"stopped ahead", 0.0f, 15.0f, 0.0f, true},
        {"two seconds away", 0.0f, 28.0f, 0.0f, true},
        {"three seconds or more away", 0.0f, 40.0f, 0.0f, false},
        {"on a bridge above", 6.0f, 15.0f, 0.0f, false},
        {"moving alike", 0.0f, 15.0f, 10.0f, false},
    };
    for (const AvoidCase &c : cases)
    {
        Other(V(0, c.height, car.position.z + c.ahead), V(0, 0, c.speed));
        WRoadNavWithCookies nav;
        LayTrail(nav, 90.0f);
        nav.UpdateOccludedPosition(true);
        EXPECT_EQ(nav.IsOccludedByAvoidable() != 0, c.cut) << c.name;
        EXPECT_EQ(nav.IsOccludedByRoad(), 0) << c.name;
        if (c.cut)
        {
            // Passing on the right: the band's left limit is the cut cookie's moved edge.
            EXPECT_EQ(nav.IsOccludedByAvoidable(), -1) << c.name;
            EXPECT_FALSE(nav.IsOccludedFromBehind());
            EXPECT_NEAR(nav.GetApexPosition().x, 1.5f, 1e-2f) << c.name;
            EXPECT_EQ(nav.GetOccludingTrailSpeed(), 0.0f);
        }
        // Without hole punching nothing is cut, and the trail itself never is.
        nav.UpdateOccludedPosition(false);
        EXPECT_FALSE(nav.IsOccluded()) << c.name;
        for (int i = 0; i < nav.GetCookieTrail()->Count(); ++i)
            EXPECT_EQ(nav.GetCookieTrail()->NthOldest(i).Flags, 0u);
        ai->avoidables.clear();
        avoidables.clear();
        others.clear();
    }
}

// A car about level with a stopped car ahead counts it as cut from behind only when it is not
// traffic and drives 20 m/s or faster; slower, or as traffic, only a car past the other's nose does.
TEST_F(RoadNavOcclusionTest, ACutIsFromBehindForAFastCarLevelWithIt)
{
    ASSERT_TRUE(Load(LongRoad()));
    struct Case
    {
        float speed, ahead; // m/s north; metres the stopped car is ahead
        WRoadNav::ENavType type;
        bool fromBehind;
    };
    const Case cases[] = {
        {19.0f, 3.0f, WRoadNav::kTypeDirection, false}, {21.0f, 3.0f, WRoadNav::kTypeDirection, true},
        {21.0f, 3.0f, WRoadNav::kTypeTraffic, false},   {21.0f, 9.0f, WRoadNav::kTypeDirection, false},
    };
    for (const Case &k : cases)
    {
        car.position = V(0, 0, -80);
        car.velocity = V(0, 0, k.speed);
        WRoadNavWithCookies nav;
        LayTrail(nav, 90.0f);
        nav.SetNavType(k.type);
        Other(V(0.5f, 0, -80.0f + k.ahead), V(0, 0, 0));
        nav.UpdateOccludedPosition(true);
        EXPECT_NE(nav.IsOccludedByAvoidable(), 0) << k.speed << " " << k.ahead;
        EXPECT_EQ(nav.IsOccludedFromBehind(), k.fromBehind) << k.speed << " " << k.ahead << " " << k.type;
        ai->avoidables.clear();
        avoidables.clear();
        others.clear();
    }
}

// A car just over an edge of the band beside a stopped car ahead, where the band leaves too little
// room on its own side: already clear of the stopped car across the band, it passes on its own
// side, its steering point beyond the stopped car on that side, rather than crossing in front of it
// to the wider side.
TEST_F(RoadNavOcclusionTest, ACarBesideAStoppedCarPassesItOnItsOwnSide)
{
    ASSERT_TRUE(Load(LongRoad()));
    for (const float side : {1.0f, -1.0f}) // over the right edge, over the left
    {
        car.position = V(0, 0, -80);
        WRoadNavWithCookies nav;
        LayTrail(nav, 90.0f);
        const UMath::Vector3 &stopped = Other(V(0.5f * side, 0, -72), V(0, 0, 0)).position;
        car.position = V(2.9f * side, 0, -80);
        nav.UpdateOccludedPosition(true, true);
        ASSERT_TRUE(nav.IsOverBandEdge()) << side;
        // Where the line to the steering point passes the stopped car, it is still beside it.
        const UMath::Vector3 aim = nav.IsOccluded() ? nav.GetOccludedPosition() : nav.GetPosition();
        ASSERT_GT(aim.z, stopped.z) << side;
        const float x =
            car.position.x + (aim.x - car.position.x) * (stopped.z - car.position.z) / (aim.z - car.position.z);
        EXPECT_GT((x - stopped.x) * side, 1.5f) << side;
        ai->avoidables.clear();
        avoidables.clear();
        others.clear();
    }
}

// A tractor's hitch: its trailer and whether it is hitched.
class TestHitch : public IArticulatedVehicle
{
  public:
    TestHitch(UTL::COM::Object *owner, IVehicle *trailer) : IArticulatedVehicle(owner), mTrailer(trailer) {}
    IVehicle *GetTrailer() const override { return mTrailer; }
    void SetHitch(bool on) override { hitched = on; }
    void Pose() override {}
    bool IsHitched() const override { return hitched; }
    bool hitched = true;

  private:
    IVehicle *mTrailer;
};

TEST_F(RoadNavOcclusionTest, AHitchedTrailerIsNoAvoidable)
{
    aitest::TestCar &trailer = Other(V(0, 0, -86), V(0, 0, 10));
    trailer.AddVehicle();
    aitest::TestCar &ahead = Other(V(0, 0, -60), V(0, 0, 0));
    TestHitch hitch(&car, trailer.Vehicle());
    WRoadNav nav;
    nav.SetVehicle(ai.get());
    IBody *bodies[4] = {};
    ASSERT_EQ(nav.FetchAvoidables(bodies, 4), 1);
    EXPECT_EQ(bodies[0], ahead.Body());
    hitch.hitched = false;
    ASSERT_EQ(nav.FetchAvoidables(bodies, 4), 2);
    EXPECT_EQ(bodies[0], trailer.Body());
    EXPECT_EQ(nav.FetchAvoidables(bodies, 1), 1) << "at most max";
    WRoadNav alone;
    EXPECT_EQ(alone.FetchAvoidables(bodies, 4), 0) << "no vehicle";
}
} // namespace road_nav_occlusion_test
