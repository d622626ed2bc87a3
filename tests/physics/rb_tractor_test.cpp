// Tractor and trailer: the hitch at the fifth wheel, brakes passed on, the three tip-over tests,
// the ground timer, the detach events, invulnerability passed on, and the plain-vehicle fallback.
#include "physics/rb_tractor.h"

#include "events/event_catalogue.h"
#include "main/event_queue.h"
#include "physics/articulation.h"
#include "physics/body_fixture.h"
#include "physics/collision_response.h"
#include "physics/iarticulated_vehicle.h"
#include "physics/vehicle_fixture.h"
#include "support/car_body_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

using bodytest::BTInput;
using bodytest::BTSuspension;

namespace
{
// The caller passes the trailer as a full description. Naming it "none", as the fixture does for
// "lonely", gives a tractor that spawns without a trailer.
testsupport::CarDesc Tractor(const char *name, const testsupport::CarDesc &trailer)
{
    testsupport::CarDesc car = bodytest::BodyCar(name, "RBTractor", 8000.0f);
    testsupport::SetTrailer(car, trailer);
    return car;
}

// BodyCar supplies the usual setup; only the CLASS entry is replaced here, so a trailer differs
// from other test cars by that key and by its RBTrailer body.
testsupport::CarDesc Trailer(const char *name)
{
    testsupport::CarDesc car = bodytest::BodyCar(name, "RBTrailer", 6000.0f);
    car.Set("pvehicle", "CLASS", testsupport::AttribValue::Key("TRAILER"));
    return car;
}

// Built on first use, so Rig() can call it from its own initialiser whatever the order of the
// statics. NoBounds leaves out the plain bounds because the fixture loads bounds with a fifth
// wheel for this car.
const testsupport::CarDesc &Box()
{
    static const testsupport::CarDesc box = Trailer("box").NoBounds();
    return box;
}
const testsupport::CarDesc &Crate()
{
    static const testsupport::CarDesc crate = Trailer("crate"); // plain bounds: no fifth wheel
    return crate;
}
const testsupport::CarDesc &Rig()
{
    static const testsupport::CarDesc rig = Tractor("rig", Box()).NoBounds();
    return rig;
}

// A rotation about z whose up vector has this height; sign picks the side it leans to.
UMath::Matrix4 Leaning(float upY, float sign)
{
    // Chosen so that the up row stays a unit vector: for upY 0.74, s is the square root of 1 -
    // 0.5476, about 0.673. upY must lie within -1 to 1, or the root is not a number.
    const float s = sign * std::sqrt(1.0f - upY * upY);
    UMath::Matrix4 m = UMath::Matrix4::kIdentity;
    // The side row is perpendicular to the up row: upY * s + (-s) * upY is 0.
    m.v0 = {upY, -s, 0.0f, 0.0f};
    m.v1 = {s, upY, 0.0f, 0.0f};
    return m;
}

// The objects of the EJointDetached events waiting in the queue, in order.
std::vector<unsigned int> DetachedObjects()
{
    std::vector<unsigned int> objects;
    // Events have different sizes and lie end to end, so the walk advances by the size stored in
    // each one. It only reads: the events stay queued until RunEvents.
    for (unsigned char *p = EventManager::gDeletionPoint; p < EventManager::gCreationPoint;)
    {
        Event *event = reinterpret_cast<Event *>(p);
        if (const EJointDetached *detached = dynamic_cast<EJointDetached *>(event))
            objects.push_back(detached->fhObject);
        p += event->fEventSize;
    }
    return objects;
}

// Narrows the handle to the width of fhObject, so the expected and the queued values are cut in
// the same way before they are compared.
unsigned int HandleWord(const ISimable *simable)
{
    return static_cast<unsigned int>(reinterpret_cast<uintptr_t>(simable->GetInstanceHandle()));
}

class RBTractorTest : public ::testing::Test
{
  protected:
    // "stray" takes the rig's model and no bounds of its own, but pulls the crate. That gives a
    // tractor with a trailer that can't be joined to it.
    RBTractorTest()
        : world({Rig(), Box(), Crate(), Tractor("lonely", testsupport::CarDesc("none")),
                 Tractor("stray", Crate()).Model("rig").NoBounds()})
    {
        EventManager::Init(); // the detach events need the queue
        // The two hitch points: 1.5 m behind the tractor's origin and 4 m ahead of the trailer's.
        // They must be loaded before the first Make, since hitching happens at spawn.
        bounds = std::make_unique<testsupport::BoundsChunkHolder>(
            testsupport::HitchBounds({{Rig(), true, {0.0f, 0.5f, -1.5f}}, {Box(), false, {0.0f, 0.5f, 4.0f}}}));
    }
    // Clears the vehicles while the bounds are still loaded; the members are destroyed only after
    // this body has run.
    ~RBTractorTest() override { world.Clear(); }
    // Checked here and not in the constructor because a fatal assertion needs a function it can
    // return from. A failure skips the test body.
    void SetUp() override { ASSERT_TRUE(world.IsReady() && bounds->IsLoaded()); }

    // On failure this records the error and returns null, so callers assert on the result before
    // using it.
    RBTractor *Make(const char *car = "rig")
    {
        PVehicle *vehicle = world.Create(car, DRIVER_TRAFFIC);
        EXPECT_NE(vehicle, nullptr) << car;
        return vehicle != nullptr ? bodytest::Mechanic<RBTractor>(vehicle, BEHAVIOR_MECHANIC_RIGIDBODY) : nullptr;
    }
    // Null when the tractor has no trailer, so the helpers built on it are meant for tractors that
    // have one.
    static PVehicle *TrailerOf(RBTractor *tractor) { return dynamic_cast<PVehicle *>(tractor->GetTrailer()); }
    static RBVehicle *TrailerBody(RBTractor *tractor)
    {
        return bodytest::Mechanic<RBVehicle>(TrailerOf(tractor), BEHAVIOR_MECHANIC_RIGIDBODY);
    }
    static BTInput *Input(PVehicle *vehicle) { return bodytest::Mechanic<BTInput>(vehicle, BEHAVIOR_MECHANIC_INPUT); }
    static BTSuspension *Suspension(PVehicle *vehicle)
    {
        return bodytest::Mechanic<BTSuspension>(vehicle, BEHAVIOR_MECHANIC_SUSPENSION);
    }
    static PVehicle *Owner(RBTractor *tractor) { return dynamic_cast<PVehicle *>(tractor->Behavior::GetOwner()); }
    // Runs the trailer task by hand, so a test picks the time step and nothing else in the
    // simulation moves. Once the hitch is released the task is null and the result is false.
    static bool Update(RBTractor *tractor, float dT = 0.1f) { return tractor->OnTask(tractor->GetTrailerTask(), dT); }
    // Checks all that a release must leave behind: no joint, no task, one detach event for each
    // body with the tractor's first, and the trailer's brakes off. The list is compared exactly,
    // so the queue must hold no older detach events on entry.
    void ExpectUnhitched(RBTractor *tractor, const char *what)
    {
        EXPECT_FALSE(tractor->IsHitched()) << what;
        EXPECT_EQ(tractor->GetTrailerTask(), nullptr) << what;
        EXPECT_FALSE(Dynamics::Articulation::IsJoined(static_cast<const Dynamics::IEntity *>(tractor))) << what;
        EXPECT_EQ(DetachedObjects(),
                  (std::vector<unsigned int>{HandleWord(Owner(tractor)), HandleWord(TrailerOf(tractor))}))
            << what;
        EXPECT_EQ(Input(TrailerOf(tractor))->mControls.fBrake, 0.0f) << what;
        EXPECT_EQ(Input(TrailerOf(tractor))->mControls.fHandBrake, 0.0f) << what;
        // Empties the queue so that the next release is judged by its own events alone.
        EventManager::RunEvents();
    }

    vehtest::VehicleWorld world;
    std::unique_ptr<testsupport::BoundsChunkHolder> bounds;
};
} // namespace

TEST_F(RBTractorTest, SpawnsAndHitchesItsTrailerAtTheFifthWheel)
{
    RBTractor *tractor = Make();
    ASSERT_NE(tractor, nullptr);
    PVehicle *trailer = TrailerOf(tractor);
    ASSERT_NE(trailer, nullptr);
    EXPECT_STREQ(trailer->GetVehicleName(), "box");
    EXPECT_EQ(trailer->GetDriverClass(), DRIVER_NONE);
    EXPECT_TRUE(Owner(tractor)->IsAttached(static_cast<ISimable *>(trailer)));
    EXPECT_TRUE(tractor->IsHitched());
    EXPECT_NE(tractor->GetTrailerTask(), nullptr);
    EXPECT_TRUE(Dynamics::Articulation::IsJoined(static_cast<const Dynamics::IEntity *>(tractor),
                                                 static_cast<const Dynamics::IEntity *>(TrailerBody(tractor))));
    EXPECT_NEAR(tractor->GetFifthWheel().z, -1.5f, 1e-3f);
    EXPECT_NEAR(tractor->GetTrailerFifthWheel().z, 4.0f, 1e-3f);
    // Posed with the hitch points together: 5.5 m behind the tractor.
    const UMath::Vector3 &at = trailer->GetRigidBody()->GetPosition();
    // The tractor stands at the origin with its hitch at z -1.5, and the trailer's hitch is 4
    // ahead of the trailer's own origin: -1.5 - 4 = -5.5.
    EXPECT_NEAR(at.x, 0.0f, 1e-5f);
    EXPECT_NEAR(at.z, -5.5f, 1e-5f);

    EXPECT_EQ(Owner(tractor)->Find<IArticulatedVehicle>(), static_cast<IArticulatedVehicle *>(tractor));
    EXPECT_STREQ(tractor->GetCacheName(), "RBTractor");
    // The tractor asks the vehicle cache to keep its own trailer and has no opinion on other
    // vehicles, here itself.
    EXPECT_EQ(tractor->OnQueryVehicleCache(trailer, nullptr), VCR_WANT);
    EXPECT_EQ(tractor->OnQueryVehicleCache(Owner(tractor), nullptr), VCR_DONTCARE);
    EXPECT_FALSE(tractor->CanCollideWith(*TrailerBody(tractor)));
}

TEST_F(RBTractorTest, CopiesTheBrakesWhileHitchedAndReleasesThemAfter)
{
    RBTractor *tractor = Make();
    ASSERT_NE(tractor, nullptr);
    // Both are references to the live controls, so the later checks see what each update wrote
    // without fetching them again.
    InputControls &mine = Input(Owner(tractor))->mControls;
    const InputControls &theirs = Input(TrailerOf(tractor))->mControls;
    mine.fBrake = 0.7f;
    mine.fHandBrake = 1.0f;
    EXPECT_TRUE(Update(tractor));
    EXPECT_EQ(theirs.fBrake, 0.7f);
    EXPECT_EQ(theirs.fHandBrake, 1.0f);

    tractor->SetHitch(false);
    ExpectUnhitched(tractor, "released");
    mine.fBrake = 0.9f;
    EXPECT_FALSE(Update(tractor)); // the trailer task has gone
    // The new 0.9 on the tractor doesn't reach the trailer, which keeps the zero written at the
    // release.
    EXPECT_EQ(theirs.fBrake, 0.0f);
}

TEST_F(RBTractorTest, UnhitchesWhenEitherTipsOverOrTheyJackknife)
{
    struct Case
    {
        const char *what;
        UMath::Matrix4 tractor, trailer;
        bool unhitch;
    };
    // Each limit is bracketed. Where both lean the same way their up vectors nearly agree, so only
    // the tilt limit of 0.75 can act. Where they lean to opposite sides by the same angle the dot
    // is 2 * upY^2 - 1: upY^2 of 0.895 gives 0.79 and 0.905 gives 0.81, while both up.y values,
    // about 0.95, stay clear of the tilt limit.
    const Case cases[] = {
        {"tractor up.y 0.74", Leaning(0.74f, 1.0f), Leaning(0.74f, 1.0f), true},
        {"tractor up.y 0.75", Leaning(0.75f, 1.0f), Leaning(0.75f, 1.0f), false},
        {"trailer up.y 0.74", Leaning(0.76f, 1.0f), Leaning(0.74f, 1.0f), true},
        {"up vectors' dot 0.79", Leaning(std::sqrt(0.895f), 1.0f), Leaning(std::sqrt(0.895f), -1.0f), true},
        {"up vectors' dot 0.81", Leaning(std::sqrt(0.905f), 1.0f), Leaning(std::sqrt(0.905f), -1.0f), false},
    };
    for (const Case &c : cases)
    {
        RBTractor *tractor = Make();
        ASSERT_NE(tractor, nullptr) << c.what;
        // Both bodies are turned after the spawn has hitched them upright, and before the update
        // that compares them.
        tractor->RigidBody::SetOrientation(c.tractor);
        TrailerBody(tractor)->RigidBody::SetOrientation(c.trailer);
        // True even when this update releases the hitch; only the next one would find the task
        // gone.
        EXPECT_TRUE(Update(tractor)) << c.what;
        if (c.unhitch)
            ExpectUnhitched(tractor, c.what);
        else
            EXPECT_TRUE(tractor->IsHitched()) << c.what;
        world.Clear();
    }
}

TEST_F(RBTractorTest, UnhitchesAfterMoreThanTwoSecondsOnFewerThanTwoWheels)
{
    RBTractor *tractor = Make();
    ASSERT_NE(tractor, nullptr);
    BTSuspension *trailerWheels = Suspension(TrailerOf(tractor));
    // Only the trailer's wheel count is changed; the tractor keeps all its wheels on the ground.
    trailerWheels->mOnGround = 1;
    for (int i = 0; i < 4; ++i)
        Update(tractor, 0.25f);
    // Steps of 0.25 add up exactly in binary, so the timer can be compared without a tolerance.
    EXPECT_EQ(tractor->GetDetachTimer(), 1.0f);
    trailerWheels->mOnGround = 2; // one update on two wheels resets the timer
    Update(tractor, 0.25f);
    EXPECT_EQ(tractor->GetDetachTimer(), 0.0f);

    trailerWheels->mOnGround = 1;
    for (int i = 0; i < 8; ++i)
        Update(tractor, 0.25f);
    EXPECT_EQ(tractor->GetDetachTimer(), 2.0f);
    EXPECT_TRUE(tractor->IsHitched()); // two seconds keep the joint
    // The limit is strict: the ninth step takes the timer to 2.25, and only then does the joint
    // go.
    Update(tractor, 0.25f);
    ExpectUnhitched(tractor, "just over two seconds");

    // Placing the tractor again hitches and poses the trailer again.
    tractor->PlaceObject(UMath::Matrix4::kIdentity, {10.0f, 0.0f, 0.0f});
    EXPECT_TRUE(tractor->IsHitched());
    EXPECT_NE(tractor->GetTrailerTask(), nullptr);
    // The hitch offset lies along z and the orientation is identity, so the trailer gets the
    // tractor's x unchanged.
    EXPECT_NEAR(TrailerOf(tractor)->GetRigidBody()->GetPosition().x, 10.0f, 1e-5f);
}

TEST_F(RBTractorTest, PassesInvulnerabilityOnOnlyWhileHitched)
{
    RBTractor *tractor = Make();
    ASSERT_NE(tractor, nullptr);
    tractor->SetInvulnerability(INVULNERABLE_FROM_RESET, 2.0f);
    EXPECT_EQ(TrailerBody(tractor)->GetInvulnerability(), INVULNERABLE_FROM_RESET);
    EXPECT_EQ(TrailerBody(tractor)->GetInvulnerabilityTimer(), 2.0f);
    tractor->SetHitch(false);
    EventManager::RunEvents();
    // A different kind and time from the first call, so a value passed on by mistake would show up
    // on the trailer.
    tractor->SetInvulnerability(INVULNERABLE_FROM_CONTROL_SWITCH, 1.0f);
    EXPECT_EQ(tractor->GetInvulnerability(), INVULNERABLE_FROM_CONTROL_SWITCH);
    EXPECT_EQ(TrailerBody(tractor)->GetInvulnerability(), INVULNERABLE_FROM_RESET);
}

TEST_F(RBTractorTest, WithoutTrailerOrFifthWheelItIsAPlainVehicleBody)
{
    RBTractor *lonely = Make("lonely");
    ASSERT_NE(lonely, nullptr);
    EXPECT_EQ(lonely->GetTrailer(), nullptr);
    EXPECT_FALSE(lonely->IsHitched());
    lonely->Pose(); // nothing to pose
    // The same flags that a plain traffic body has.
    EXPECT_EQ(lonely->GetTriggerFlags(), RigidBody::kTriggerFlag_BodyActivated | 0x28u);

    // A trailer whose bounds have no fifth wheel: spawned, never joined, its brakes kept released.
    RBTractor *stray = Make("stray");
    ASSERT_NE(stray, nullptr);
    ASSERT_NE(stray->GetTrailer(), nullptr);
    EXPECT_FALSE(stray->IsHitched());
    // The task depends on having a trailer, not on being joined. That is how an unjoined trailer
    // gets its brakes released: its own 0.5 goes to 0 although the tractor brakes at 1.
    EXPECT_NE(stray->GetTrailerTask(), nullptr);
    Input(Owner(stray))->mControls.fBrake = 1.0f;
    Input(TrailerOf(stray))->mControls.fBrake = 0.5f;
    EXPECT_TRUE(Update(stray));
    EXPECT_EQ(Input(TrailerOf(stray))->mControls.fBrake, 0.0f);
    stray->SetHitch(false);
    EXPECT_TRUE(DetachedObjects().empty()); // nothing was joined
}

TEST_F(RBTractorTest, ReactsAgainstFixedBodiesAndTakesItsTrailerAlong)
{
    RBTractor *tractor = Make();
    RBTractor *other = Make("lonely");
    ASSERT_NE(tractor, nullptr);
    ASSERT_NE(other, nullptr);
    // Fixes the other body to the world, the condition under which the tractor's moment is made
    // mobile again.
    other->AttachedToWorld(true, 0.0f);
    ASSERT_TRUE(other->IsImmobile());
    Dynamics::Collision::Moment moment(static_cast<const Dynamics::IEntity *>(tractor));
    // Starts the tractor's moment as immobile, so the check below can only pass if ModifyCollision
    // changes it.
    moment.MakeImmobile(true, 0.0f);
    Dynamics::Collision::Plane plane;
    plane.point = {0.0f, 0.0f, 2.2f};
    plane.normal = {0.0f, 0.0f, -1.0f};
    tractor->ModifyCollision(*other, plane, moment);
    EXPECT_FALSE(moment.IsImmobile());

    // The trailer goes with its tractor.
    const unsigned int before = IVehicle::Count(VEHICLE_ALL);
    Owner(tractor)->Kill();
    // The steps let the kill take effect. Tractor and trailer leave the count together, while the
    // fixed "lonely" stays.
    world.Sim().Step(2);
    EXPECT_EQ(IVehicle::Count(VEHICLE_ALL), before - 2);
}
