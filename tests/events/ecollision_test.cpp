// A queued collision: its listeners, and the cause that one of the two objects carries.
#include "events/car_event_fakes.h"
#include "events/ecollision.h"
#include "main/event_queue.h"
#include "sim/icollision_listener.h"
#include "sim/sim_collision.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace cartest;

// Tells only the first car by address; whatever else is not null counts as "B", which is enough
// for a fixture with two cars.
std::string Name(const ISimable *simable, const TestCar &a)
{
    return simable == &a ? "A" : (simable != nullptr ? "B" : "none");
}

// A driver to blame: notes the collisions it caused, from whom to whom.
class Cause : public UTL::COM::Object, public ICause
{
  public:
    Cause(Log &log, const char *name, const TestCar &a) : UTL::COM::Object(1), ICause(this), log(log), name(name), a(a)
    {
    }
    void OnCausedCollision(const Sim::Collision::Info &, ISimable *from, ISimable *to) override
    {
        log.push_back(name + " caused " + Name(from, a) + " -> " + Name(to, a));
    }
    // A collision must not be reported as an explosion; if it were, the whole test program would
    // stop here.
    void OnCausedExplosion(IExplosion *, ISimable *) override { std::abort(); }
    // The handle a test stores in a car's cause field to make that car carry this cause.
    HCAUSE__ *Handle() const { return GetInstanceHandle(); }
    Log &log;
    std::string name;
    const TestCar &a;
};

// Writes to the same log as the causes, so the log shows the order of the calls as well as who was
// called.
class Listener : public Sim::Collision::IListener
{
  public:
    Listener(Log &log, const char *name) : log(log), name(name) {}
    void OnCollision(const Sim::Collision::Info &) override { log.push_back(name + " heard"); }
    Log &log;
    std::string name;
};

// Two cars, each a participant with its own listener and a cause it may carry. The dispatcher must
// exist before participants and listeners are added to it.
class CollisionEvent : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        EventManager::Init();
        Sim::Internal::CreateCollisionDispatcher();
        for (TestCar *car : {&a, &b})
            Sim::Collision::AddParticipant(car->GetInstanceHandle());
        Sim::Collision::AddListener(&hearA, a.GetInstanceHandle(), "A");
        Sim::Collision::AddListener(&hearB, b.GetInstanceHandle(), "B");
    }
    void TearDown() override
    {
        // Drains the queue before the dispatcher goes, so that no queued collision is left to look
        // for it.
        EventManager::RunEvents();
        Sim::Internal::DestroyCollisionDispatcher();
    }

    // Queues one collision and runs it at once; the log is complete on return.
    void Collide(Sim::Collision::Info::CollisionType type, HSIMABLE__ *objA, HSIMABLE__ *objB)
    {
        Sim::Collision::Info info{};
        info.SetType(type);
        info.objA = objA;
        info.objB = objB;
        new ECollision(info);
        EventManager::RunEvents();
    }

    // Declared first because the cars, causes and listeners below keep a reference to it.
    Log log;
    TestCar a{log, 1}, b{log, 2};
    Cause blameA{log, "cause of A", a}, blameB{log, "cause of B", a};
    Listener hearA{log, "listener of A"}, hearB{log, "listener of B"};
};

// The blame runs from the carrier to the other car, so a cause on B gives B -> A although the
// record names A first. With a cause on both sides, or on neither, only the listeners are called.
TEST_F(CollisionEvent, OnlyACauseThatOneSideAloneCarriesIsBlamed)
{
    struct Case
    {
        bool causeA, causeB;
        const char *blamed;
    };
    const Case cases[] = {
        {true, false, "cause of A caused A -> B"},
        {false, true, "cause of B caused B -> A"},
        {true, true, nullptr},
        {false, false, nullptr},
    };
    for (const Case &c : cases)
    {
        log.clear();
        a.cause = c.causeA ? blameA.Handle() : nullptr;
        b.cause = c.causeB ? blameB.Handle() : nullptr;
        Collide(Sim::Collision::Info::OBJECT, a.GetInstanceHandle(), b.GetInstanceHandle());
        // The listeners come first, A before B, and the cause is told last.
        Log expected{"listener of A heard", "listener of B heard"};
        if (c.blamed != nullptr)
            expected.push_back(c.blamed);
        EXPECT_EQ(log, expected) << "A " << c.causeA << ", B " << c.causeB;
    }
}

TEST_F(CollisionEvent, AWorldContactBlamesNoOneAndAGoneObjectReachesNoOne)
{
    a.cause = blameA.Handle();
    // A world contact's second object is not a participant, whatever the record holds.
    Collide(Sim::Collision::Info::WORLD, a.GetInstanceHandle(), b.GetInstanceHandle());
    EXPECT_EQ(log, Log{"listener of A heard"});

    log.clear();
    HSIMABLE__ *gone;
    {
        // This car is destroyed at the end of the block, after it was made a participant, so its
        // handle then names an object that no longer exists.
        TestCar brief(log, 3);
        gone = brief.GetInstanceHandle();
        Sim::Collision::AddParticipant(gone);
    }
    // With the first object gone the whole collision is dropped: even the listener of A, here the
    // second object, hears nothing.
    Collide(Sim::Collision::Info::OBJECT, gone, a.GetInstanceHandle());
    EXPECT_TRUE(log.empty());

    // When B is gone, A's listeners still hear of the contact, and no one is blamed.
    Collide(Sim::Collision::Info::OBJECT, a.GetInstanceHandle(), gone);
    EXPECT_EQ(log, Log{"listener of A heard"});
}
} // namespace
