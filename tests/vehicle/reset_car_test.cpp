/*
 * Drives ResetCar by hand on a settled racer and checks where, when and why it puts the car back.
 * The fixture lets the car come to rest with the check paused, so a test starts with no recorded
 * positions (cookies) and an empty event queue. Tests then move the body directly, call OnTask
 * with a chosen time step, and read the outcome from the cookies, the body, the invulnerability
 * state and the queued EVehicleReset events. World steps inside a test run with the check paused,
 * so that just the explicit calls count.
 */
#include "vehicle/reset_car.h"

#include "events/event_catalogue.h"
#include "main/event_queue.h"
#include "physics/irbvehicle.h"
#include "physics/irigidbody.h"
#include "physics/rb_vehicle.h"
#include "support/track_writer.h"
#include "track/track_path.h"
#include "vehicle/racer_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace reset_car_test
{

namespace
{
constexpr float kStep = 1.0f / 60.0f;

// Queued EVehicleReset events, oldest first.
std::vector<EVehicleReset *> QueuedResets()
{
    // Walks the raw queue memory between the two global pointers. The pointers returned lead into
    // that memory, so use them before RunEvents is called.
    std::vector<EVehicleReset *> out;
    for (unsigned char *at = EventManager::gDeletionPoint; at < EventManager::gCreationPoint;)
    {
        Event *event = reinterpret_cast<Event *>(at);
        if (EVehicleReset *reset = dynamic_cast<EVehicleReset *>(event))
            out.push_back(reset);
        // Events differ in size by type, so the stored size is what leads to the next one.
        at += event->fEventSize;
    }
    return out;
}

// A racer with the reset behaviour standing on the flat asphalt of the racer world.
class ResetCarTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // RBVehicle replaces the plain RigidBody that TestRacer sets, because the tests read
        // invulnerability through IRBVehicle.
        world = std::make_unique<racertest::RacerWorld>(
            std::vector<testsupport::CarDesc>{racertest::TestRacer("racer")
                                                  .Mechanic("BEHAVIOR_MECHANIC_RIGIDBODY", "RBVehicle")
                                                  .Mechanic("BEHAVIOR_MECHANIC_RESET", "ResetCar")});
        ASSERT_TRUE(world->IsReady());
        EventManager::Init();
        car = world->Create("racer", {0.0f, 1.2f, 0.0f});
        ASSERT_NE(car, nullptr);
        reset = vehtest::BehaviorAs<ResetCar>(car, BEHAVIOR_MECHANIC_RESET);
        ASSERT_NE(reset, nullptr);
        body = racertest::Body(car);
        rb = car->Find<IRBVehicle>();
        ASSERT_NE(rb, nullptr);
        reset->Pause(true); // settle without recording
        world->Step(120);
        reset->Pause(false);
        // Empties the queue of whatever creation and settling left there, so QueuedResets counts
        // what the test itself causes.
        EventManager::RunEvents();
    }

    void TearDown() override
    {
        // The manager is shared between tests, so a zone left in it would act on the next one.
        TheTrackPathManager.SetZones(nullptr, 0);
        world->Clear();
        EventManager::RunEvents();
        world.reset();
    }

    // Moves the settled car along z and runs the check once.
    void DriveTo(float z)
    {
        // Only z changes: x and the settled ride height stay, and no world step runs, so a
        // recorded z equals the argument exactly.
        UMath::Vector3 p = body->GetPosition();
        p.z = z;
        body->SetPosition(p);
        reset->OnTask(reset->GetCheckTask(), kStep);
    }

    // Turns the car onto its roof and lets it fall, without the check running.
    void Flip()
    {
        UMath::Matrix4 roof = UMath::Matrix4::kIdentity;
        // Negating both the right and up rows is a half turn about z; negating one alone would be
        // a mirror image, not a rotation.
        roof[0] = UMath::Vector4{-1.0f, 0.0f, 0.0f, 0.0f};
        roof[1] = UMath::Vector4{0.0f, -1.0f, 0.0f, 0.0f};
        body->SetOrientation(roof);
        reset->Pause(true);
        world->Step(60);
        reset->Pause(false);
    }

    void UseZone(eTrackPathZoneType type, bVector2 position, bVector2 direction)
    {
        // The buffer starts as a prediction zone spanning -5..5 on both axes of the track plane,
        // around the origin where the car stands, and then has its type, point and direction
        // overwritten. The count passed on is the buffer's size in bytes.
        zone = testsupport::PredictionZone(bVector2(-5.0f, -5.0f), bVector2(5.0f, 5.0f), {});
        TrackPathZone *z = reinterpret_cast<TrackPathZone *>(zone.data());
        z->Type = type;
        z->Position = position;
        z->Direction = direction;
        ASSERT_TRUE(TheTrackPathManager.SetZones(z, static_cast<int>(zone.size())));
    }

    std::unique_ptr<racertest::RacerWorld> world;
    PVehicle *car = nullptr;
    ResetCar *reset = nullptr;
    IRigidBody *body = nullptr;
    IRBVehicle *rb = nullptr;
    // Backing bytes of the current zone, kept as a member so that they outlast UseZone.
    std::vector<uint8_t> zone;
};
} // namespace

TEST_F(ResetCarTest, CookiesNeedTwoMetresAndKeepTheNewestFour)
{
    DriveTo(-20.0f);
    DriveTo(-18.5f); // 1.5 m: too close
    EXPECT_EQ(reset->GetCookies().Count(), 1);
    // Records z -17, -14, -11, -8 and -5. With -20 that makes six cookies, of which the newest
    // four, -14 to -5, remain.
    for (int i = 1; i <= 5; ++i)
        DriveTo(-20.0f + 3.0f * static_cast<float>(i));
    EXPECT_EQ(reset->GetCookies().Count(), 4);
    EXPECT_FLOAT_EQ(reset->GetCookies().Oldest().position.z, -14.0f);
    EXPECT_EQ(reset->GetCookies().Oldest().flags, 1u);
    EXPECT_FLOAT_EQ(reset->GetCookies().Newest().position.z, -5.0f);
}

TEST_F(ResetCarTest, FlippedPastFourSecondsResetsToTheOldestCookie)
{
    for (int i = 0; i < 6; ++i)
        DriveTo(-20.0f + 3.0f * static_cast<float>(i));
    Flip();
    // Taken after the fall, since the event must report the place the car was reset from, not its
    // last cookie.
    const UMath::Vector3 from = body->GetPosition();
    // Eight steps of 0.5 s add up to 4.0 without rounding, so the exact comparison below holds.
    // The ninth step makes 4.5 s, passes the limit and clears the timer.
    for (int i = 0; i < 8; ++i)
        reset->OnTask(reset->GetCheckTask(), 0.5f);
    EXPECT_EQ(reset->GetFlippedOver(), 4.0f); // exactly 4 s is not enough
    EXPECT_TRUE(QueuedResets().empty());
    EXPECT_EQ(reset->GetCookies().Count(), 4); // no wheel down: nothing recorded

    reset->OnTask(reset->GetCheckTask(), 0.5f);
    EXPECT_EQ(reset->GetFlippedOver(), 0.0f);
    EXPECT_NEAR(body->GetPosition().z, -14.0f, 0.01f);
    UMath::Vector3 up;
    body->GetUpVector(up);
    EXPECT_GT(up.y, 0.99f);
    ASSERT_EQ(QueuedResets().size(), 1u);
    EXPECT_FLOAT_EQ(QueuedResets()[0]->fFrom.z, from.z);
    EXPECT_FLOAT_EQ(QueuedResets()[0]->fTo.z, -14.0f);
    EXPECT_EQ(rb->GetInvulnerability(), INVULNERABLE_FROM_RESET);
    // Only the cookie reset to is left, so a further reset returns to the same place.
    ASSERT_EQ(reset->GetCookies().Count(), 1);
    EXPECT_FLOAT_EQ(reset->GetCookies().Oldest().position.z, -14.0f);
}

TEST_F(ResetCarTest, ManualResetIsRefusedWhileInvulnerable)
{
    EXPECT_FALSE(reset->HasResetPosition());
    EXPECT_FALSE(reset->ResetVehicle(true)); // no cookie

    reset->SetResetPosition({5.0f, 0.0f, 10.0f}, {1.0f, 0.0f, 0.0f});
    EXPECT_TRUE(reset->HasResetPosition());
    // A position set by hand carries flags 0, while one recorded by the check carries 1.
    EXPECT_EQ(reset->GetCookies().Oldest().flags, 0u);
    EXPECT_TRUE(reset->ResetVehicle(true));
    EXPECT_NEAR(body->GetPosition().x, 5.0f, 0.01f);
    EXPECT_NEAR(body->GetPosition().z, 10.0f, 0.01f);
    EXPECT_EQ(rb->GetInvulnerability(), INVULNERABLE_FROM_MANUAL_RESET);
    EXPECT_FALSE(reset->ResetVehicle(true)); // within 2 s
    EXPECT_EQ(QueuedResets().size(), 1u);

    reset->ClearResetPosition();
    EXPECT_FALSE(reset->HasResetPosition());
    // The same point is set again, so that a refusal further down could not come from a missing
    // cookie.
    reset->SetResetPosition({5.0f, 0.0f, 10.0f}, {1.0f, 0.0f, 0.0f});
    reset->Pause(true);
    world->Step(150); // the 2 s run out
    reset->Pause(false);
    EXPECT_EQ(rb->GetInvulnerability(), INVULNERABLE_NONE);
    EXPECT_TRUE(reset->ResetVehicle(true));

    // Reset has two things to undo here: the cookie, and the invulnerability from the manual reset
    // just made.
    reset->Reset();
    EXPECT_FALSE(reset->HasResetPosition());
    EXPECT_EQ(rb->GetInvulnerability(), INVULNERABLE_NONE);
}

TEST_F(ResetCarTest, ResetToPointZoneResetsEveryStepInside)
{
    // The zone's point (track plane) (20, -3) is world (3, 0, 20); its direction (0, -2) is +x.
    UseZone(TRACK_PATH_ZONE_RESET_TO_POINT, bVector2(20.0f, -3.0f), bVector2(0.0f, -2.0f));
    for (int i = 0; i < 2; ++i)
    {
        // The first reset moves the car to z 20, outside the zone, so it has to be put back. The
        // second pass comes at once and still resets: the invulnerability that refuses a manual
        // reset does not stop a zone.
        body->SetPosition({0.0f, body->GetPosition().y, 0.0f});
        reset->OnTask(reset->GetCheckTask(), kStep);
        EXPECT_NEAR(body->GetPosition().x, 3.0f, 0.01f);
        EXPECT_NEAR(body->GetPosition().z, 20.0f, 0.01f);
        UMath::Vector3 forward;
        body->GetForwardVector(forward);
        EXPECT_NEAR(forward.x, 1.0f, 0.001f);
    }
    EXPECT_EQ(QueuedResets().size(), 2u);
    EXPECT_FALSE(reset->HasResetPosition()); // the zone records nothing
}

TEST_F(ResetCarTest, GuidedZoneActsOnlyOnAManualReset)
{
    UseZone(TRACK_PATH_ZONE_GUIDED_RESET, bVector2(20.0f, -3.0f), bVector2(1.0f, 0.0f));
    // Must come before the check below, which records a cookie that an automatic reset could use.
    EXPECT_FALSE(reset->ResetVehicle(false)); // automatic: the zone is not used, and no cookie
    reset->OnTask(reset->GetCheckTask(), kStep);
    EXPECT_TRUE(QueuedResets().empty());
    EXPECT_TRUE(reset->HasResetPosition()); // the check records, it does not reset
    // A cookie at the car's own place now exists, yet the car lands on the zone's point: the zone
    // takes precedence.
    EXPECT_TRUE(reset->ResetVehicle(true));
    EXPECT_NEAR(body->GetPosition().x, 3.0f, 0.01f);
    EXPECT_NEAR(body->GetPosition().z, 20.0f, 0.01f);
    EXPECT_EQ(QueuedResets().size(), 1u);
    EXPECT_EQ(rb->GetInvulnerability(), INVULNERABLE_FROM_RESET); // a zone reset counts as automatic
}

TEST_F(ResetCarTest, ATrafficCarOffTheSurfaceIsNotReset)
{
    DriveTo(-20.0f);
    ASSERT_EQ(reset->GetCookies().Count(), 1);
    body->SetPosition({200.0f, 5.0f, 200.0f}); // beyond the world
    reset->Pause(true);
    // Two steps let the simulation notice that the ground is gone before the check looks.
    world->Step(2);
    reset->Pause(false);
    for (int i = 0; i < 10; ++i)
        reset->OnTask(reset->GetCheckTask(), kStep);
    EXPECT_TRUE(QueuedResets().empty());
    EXPECT_EQ(reset->GetCookies().Count(), 1); // no ground: nothing recorded
}

TEST_F(ResetCarTest, AHumanCarOffTheSurfaceIsResetToItsCookie)
{
    car->SetDriverClass(DRIVER_HUMAN);
    // Fetched again so that the test does not depend on the old pointer surviving the change of
    // driver class.
    reset = vehtest::BehaviorAs<ResetCar>(car, BEHAVIOR_MECHANIC_RESET);
    ASSERT_NE(reset, nullptr);
    EXPECT_FALSE(reset->HasResetPosition());
    reset->OnTask(reset->GetCheckTask(), kStep); // the check does not reset without a cookie
    ASSERT_TRUE(reset->HasResetPosition());
    // Read from the cookie rather than assumed to be 0, because settling may shift the car
    // slightly.
    const float z = reset->GetCookies().Newest().position.z;
    body->SetPosition({200.0f, 5.0f, 200.0f});
    reset->Pause(true);
    world->Step(2);
    reset->Pause(false);
    // One check is enough for a human driver, where ten did nothing for the traffic car.
    reset->OnTask(reset->GetCheckTask(), kStep);
    ASSERT_EQ(QueuedResets().size(), 1u);
    EXPECT_NEAR(body->GetPosition().z, z, 0.01f);
    EXPECT_NEAR(body->GetPosition().x, 0.0f, 0.01f);
}

} // namespace reset_car_test
