/*
 * Checks which listeners hear a collision, in what order, and how registrations come and go. Each
 * listener appends its name and the record's first object to a shared log, so one comparison of
 * that log proves both who was called and the calling order. The fixture creates the collision
 * dispatcher before a test and destroys it afterwards. Tests register listeners against handles,
 * send hand-made records through Respond and read the log, while the plain Info test needs no
 * dispatcher at all.
 */
#include "sim/sim_collision.h"
#include "sim/sim_test_simable.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
using Log = std::vector<std::string>;

HSIMABLE__ *Handle(uintptr_t value)
{
    // The number simply becomes the pointer's value with no object behind it, so such a handle may
    // be compared or printed here but not dereferenced.
    return reinterpret_cast<HSIMABLE__ *>(value);
}

class Listener : public Sim::Collision::IListener
{
  public:
    Listener(Log &log, const char *name) : mLog(log), mName(name) {}
    void OnCollision(const Sim::Collision::Info &info) override
    {
        // The address prints in decimal: carA, 0x10, gives "a1@16" and carB, 0x20, gives "b1@32".
        // It is objA even for a listener registered on the second object.
        mLog.push_back(mName + "@" + std::to_string(reinterpret_cast<uintptr_t>(info.objA)));
        // Calling an empty std::function throws, so the hook is tested first. The log entry is
        // already made by then, whatever the hook does to the registrations.
        if (OnHear)
            OnHear();
    }
    std::function<void()> OnHear;

  private:
    Log &mLog;
    std::string mName;
};

Sim::Collision::Info Record(Sim::Collision::Info::CollisionType type, HSIMABLE__ *a, HSIMABLE__ *b)
{
    // Value-initialised so that the fields a test does not set hold no leftover stack contents.
    Sim::Collision::Info info{};
    info.SetType(type);
    info.objA = a;
    info.objB = b;
    return info;
}

class SimCollision : public testing::Test
{
  protected:
    void SetUp() override { Sim::Internal::CreateCollisionDispatcher(); }
    void TearDown() override { Sim::Internal::DestroyCollisionDispatcher(); }

    Log log;
    HSIMABLE__ *const carA = Handle(0x10);
    HSIMABLE__ *const carB = Handle(0x20);
};
} // namespace

TEST(SimCollisionInfo, TypeIsTheTopThreeBitsOfTheFlags)
{
    Sim::Collision::Info info{};
    // A plain assignment leaves the top three bits clear, so NONE is expected although two lower
    // flags are set.
    info.flags = Sim::Collision::Info::kSliding | Sim::Collision::Info::kObjAImmobile;
    EXPECT_EQ(info.Type(), Sim::Collision::Info::NONE);
    info.SetType(Sim::Collision::Info::GROUND);
    // GROUND is 3, so after SetType the top bits read 011.
    EXPECT_EQ(info.flags >> 29, 3u);
    EXPECT_EQ(info.Type(), Sim::Collision::Info::GROUND);
    EXPECT_NE(info.flags & Sim::Collision::Info::kSliding, 0u); // other bits kept
    EXPECT_EQ(SimCollisionMap::GetOrderedBody(-1), nullptr);
}

TEST_F(SimCollision, ListenersOfAThenOfBInRegistrationOrder)
{
    Listener a1(log, "a1"), a2(log, "a2"), b1(log, "b1"), b2(log, "b2");
    Sim::Collision::AddListener(&b1, carB, "b1");
    Sim::Collision::AddListener(&a1, carA, "a1");
    Sim::Collision::AddListener(&b2, carB, "b2");
    Sim::Collision::AddListener(&a2, carA, "a2");
    Sim::Collision::AddListener(&a1, carA, "again"); // one registration per pair

    // B's listeners were registered first, yet A's are expected first: the order follows the
    // record's objects, and registration order counts only within one object.
    Sim::Collision::Respond(Record(Sim::Collision::Info::OBJECT, carA, carB));
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(log, (Log{"a1@16", "a2@16", "b1@16", "b2@16"}));

    struct Case
    {
        const char *what;
        Sim::Collision::Info info;
        Log heard;
    };
    // The wall record carries carB as its second object, yet b1 and b2 must stay silent: only an
    // OBJECT record reaches the second object's listeners.
    const Case cases[] = {
        {"object without B", Record(Sim::Collision::Info::OBJECT, carA, nullptr), {"a1@16", "a2@16"}},
        {"wall", Record(Sim::Collision::Info::WORLD, carA, carB), {"a1@16", "a2@16"}},
        {"ground of B", Record(Sim::Collision::Info::GROUND, carB, nullptr), {"b1@32", "b2@32"}},
        {"nobody's", Record(Sim::Collision::Info::OBJECT, Handle(0x30), nullptr), {}},
    };
    for (const Case &c : cases)
    {
        log.clear();
        Sim::Collision::Respond(c.info);
        EXPECT_EQ(log, c.heard) << c.what;
    }

    // Removing one listener leaves the others, in order.
    log.clear();
    Sim::Collision::RemoveListener(&a1);
    Sim::Collision::Respond(Record(Sim::Collision::Info::OBJECT, carA, carB));
    EXPECT_EQ(log, (Log{"a2@16", "b1@16", "b2@16"}));
}

TEST_F(SimCollision, RegistrationByObjectAndParticipants)
{
    Log heard;
    simtest::TestSimable car(heard, "car");
    struct Plain : Sim::Object
    {
        Plain() : Sim::Object(0) {}
    } plain;
    Listener both(log, "both"), other(log, "other");
    HSIMABLE__ *h = car.GetInstanceHandle();
    // Handles count up through the whole process, so fixed ones could meet the car's.
    HSIMABLE__ *const otherCar = Handle(reinterpret_cast<uintptr_t>(h) + 1);
    Sim::Collision::AddParticipant(h);
    Sim::Collision::AddParticipant(otherCar);
    EXPECT_TRUE(Sim::Collision::IsParticipant(h));

    // Registering by object must land under the same key as the object's handle, which the
    // IsListening checks on h confirm.
    Sim::Collision::AddListener(&both, static_cast<ISimable *>(&car), "both");
    Sim::Collision::AddListener(&both, otherCar, "both");
    Sim::Collision::AddListener(&other, otherCar, "other");
    Sim::Collision::AddListener(&other, static_cast<Sim::ITaskable *>(&plain), "nothing"); // no simable
    EXPECT_TRUE(Sim::Collision::IsListening(&both, h));
    EXPECT_FALSE(Sim::Collision::IsListening(&other, h));

    // Removing for one object keeps the listener's other registrations.
    Sim::Collision::RemoveListener(&both, static_cast<ISimable *>(&car));
    EXPECT_FALSE(Sim::Collision::IsListening(&both, h));
    EXPECT_TRUE(Sim::Collision::IsListening(&both, otherCar));

    // A participant that goes takes its registrations, even unremoved ones.
    Sim::Collision::RemoveParticipant(Handle(reinterpret_cast<uintptr_t>(h) + 2)); // not registered: nothing else goes
    EXPECT_TRUE(Sim::Collision::IsListening(&other, otherCar));
    Sim::Collision::RemoveParticipant(otherCar);
    EXPECT_FALSE(Sim::Collision::IsParticipant(otherCar));
    EXPECT_FALSE(Sim::Collision::IsListening(&both, otherCar));
    EXPECT_FALSE(Sim::Collision::IsListening(&other, otherCar));
    Sim::Collision::Respond(Record(Sim::Collision::Info::GROUND, otherCar, nullptr));
    EXPECT_TRUE(log.empty());
    // The car dies at the end of this body, while the dispatcher lives until TearDown, so its
    // handle is taken out first.
    Sim::Collision::RemoveParticipant(h);
}

TEST_F(SimCollision, ListenersChangingRegistrationsDuringADispatch)
{
    Listener first(log, "first"), second(log, "second"), late(log, "late");
    Sim::Collision::AddListener(&first, carA, "first");
    Sim::Collision::AddListener(&second, carA, "second");
    // The first removes itself and the second, and registers another, while it is called.
    first.OnHear = [&]
    {
        Sim::Collision::RemoveListener(&first);
        Sim::Collision::RemoveListener(&second);
        Sim::Collision::AddListener(&late, carA, "late");
        Sim::Collision::AddListener(&late, carA, "late"); // still once
    };
    Sim::Collision::Respond(Record(Sim::Collision::Info::GROUND, carA, nullptr));
    // The second was still registered when the dispatch began but is removed before its turn, so
    // it is not called. The late one is registered at once, yet hears only the next record.
    EXPECT_EQ(log, Log{"first@16"});
    EXPECT_TRUE(Sim::Collision::IsListening(&late, carA));

    log.clear();
    Sim::Collision::Respond(Record(Sim::Collision::Info::GROUND, carA, nullptr));
    EXPECT_EQ(log, Log{"late@16"});
}

TEST_F(SimCollision, NothingWithoutADispatcher)
{
    Listener listener(log, "listener");
    Sim::Internal::DestroyCollisionDispatcher();
    Sim::Collision::AddListener(&listener, carA, "listener");
    Sim::Collision::Respond(Record(Sim::Collision::Info::GROUND, carA, nullptr));
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(Sim::Collision::IsListening(&listener, carA));
    // TearDown destroys the dispatcher again, so one is put back to keep create and destroy
    // paired.
    Sim::Internal::CreateCollisionDispatcher();
}
