/*
 * Checks when released simulation objects are destroyed, in which order, and how attachments and
 * instance handles behave around that. Objects are made with new and handed over through Release,
 * ReleaseModel or Kill; a later sim.Step or sim.Shutdown deletes them. Destruction appends a label
 * to the destroyed log, and attachment notices go to heard, so comparing a whole log checks both
 * content and order. Each test runs inside a simulation that the fixture starts and shuts down.
 */
#include "sim/iattachable.h"
#include "sim/sim.h"
#include "sim/sim_activity.h"
#include "sim/sim_attachments.h"
#include "sim/sim_test_objects.h"
#include "support/sim_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace sim_garbage_test
{

using simtest::LoggedActivity;
using simtest::LoggedEntity;
using simtest::LoggedModel;
using simtest::LoggedPhysics;
using testsupport::SimHarness;

namespace
{
using Log = std::vector<std::string>;
// Names by attachment interface, so that a side being destroyed is still named.
using Names = std::map<const IAttachable *, std::string>;

// Logs what it hears of its attachments.
class Listener : public simtest::LoggedActivity
{
  public:
    // The map key is this converted to IAttachable, the pointer type the callbacks receive, so
    // NameOf can find a partner without calling into it.
    Listener(Log &destroyed, Log &heard, Names &names, const char *label)
        : simtest::LoggedActivity(destroyed, label), mHeard(heard), mNames(names), mName(label)
    {
        names[this] = label;
    }
    void OnAttached(IAttachable *other) override { mHeard.push_back(mName + " attached " + NameOf(other)); }
    void OnDetached(IAttachable *other) override { mHeard.push_back(mName + " detached " + NameOf(other)); }

  private:
    std::string NameOf(IAttachable *other) const
    {
        // Uses find, so an unregistered partner gives "?" and adds no entry to the shared map.
        auto it = mNames.find(other);
        return it != mNames.end() ? it->second : "?";
    }
    Log &mHeard;
    Names &mNames;
    std::string mName;
};

class SimGarbage : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // A failed ASSERT returns before Init. GoogleTest then skips the test body but still runs
        // TearDown.
        ASSERT_TRUE(sim.IsLoaded());
        sim.Init();
    }
    void TearDown() override { sim.Shutdown(); }

    // The logs are declared after sim and so are destructed before it. Shutdown in TearDown
    // therefore has to delete leftover objects while the logs they write to still exist.
    SimHarness sim;
    Log destroyed;
    Log heard;
    Names names;
};
} // namespace

TEST_F(SimGarbage, ReleasedObjectsDieAtTheNextStepInClassOrder)
{
    // Objects are created and released in exactly the reverse of the expected destruction order,
    // so collecting in release order would fail the comparison below.
    auto *entity = new LoggedEntity(destroyed, "entity");
    auto *model = new LoggedModel(destroyed, "model");
    auto *activity = new LoggedActivity(destroyed, "activity");
    auto *physics = new LoggedPhysics(destroyed, "physics");
    entity->Kill();
    model->ReleaseModel();
    activity->Release();
    activity->Release(); // twice: destroyed once
    physics->Kill();
    EXPECT_TRUE(destroyed.empty());
    EXPECT_TRUE(activity->IsDirty()); // still usable until collected
    sim.Step(1);
    EXPECT_EQ(destroyed, (Log{"physics", "activity", "model", "entity"}));
    // A further step must find nothing left to collect, the activity released twice included.
    sim.Step(1);
    EXPECT_EQ(destroyed.size(), 4u);
}

TEST_F(SimGarbage, ReleasesFromDestructorsFollowTheClassOrder)
{
    auto *first = new LoggedModel(destroyed, "first");
    auto *second = new LoggedModel(destroyed, "second");
    auto *body = new LoggedPhysics(destroyed, "body");
    // Runs during the destruction of first: second joins the class being collected at that moment,
    // while body joins one whose turn in this step has already passed.
    first->OnDestroy = [&]
    {
        second->ReleaseModel();
        body->Kill();
    };
    first->ReleaseModel();
    sim.Step(1);
    EXPECT_EQ(destroyed, (Log{"first", "second"})); // same class: same pass
    sim.Step(1);
    EXPECT_EQ(destroyed, (Log{"first", "second", "body"})); // collected earlier: next step
}

TEST_F(SimGarbage, ReleasedDuringATaskLivesOutTheStep)
{
    std::vector<simtest::Run> runs;
    simtest::Recorder early(runs, "early"), late(runs, "late");
    auto *activity = new LoggedActivity(destroyed, "activity");
    // The check in late only means something if the AIVehicle task runs before the FX task within
    // a step.
    early.Add("AIVehicle");
    late.Add("FX");
    early.OnRun = [&]
    {
        // The tick reads 1 during the first step, which limits Release to that step. The second
        // step destroys the activity, so the captured pointer must not be used again there.
        if (Sim::GetTick() == 1)
            activity->Release();
    };
    late.OnRun = [&]
    {
        if (Sim::GetTick() == 1)
        {
            EXPECT_TRUE(destroyed.empty());
        }
    };
    sim.Step(1);
    EXPECT_TRUE(destroyed.empty());
    sim.Step(1);
    EXPECT_EQ(destroyed, Log{"activity"});
}

TEST_F(SimGarbage, ShutdownDestroysEverythingLeft)
{
    new LoggedActivity(destroyed, "live activity");
    new LoggedModel(destroyed, "live model");
    (new LoggedEntity(destroyed, "released entity"))->Kill();
    new LoggedPhysics(destroyed, "live physics");
    // Three of the four objects were never released; Shutdown has to delete those as well.
    sim.Shutdown();
    // The released one goes in the normal collection, then the flush takes the rest in class order.
    EXPECT_EQ(destroyed, (Log{"released entity", "live physics", "live activity", "live model"}));
    EXPECT_EQ(Sim::Activity::GetGC().Size(), 0u);
    EXPECT_EQ(UTL::Collections::Countable<Sim::Object>::Count(), 0u);
    // The collectors take objects again after the flush.
    sim.Init();
    (new LoggedActivity(destroyed, "next"))->Release();
    // Runs in the simulation started by the second Init, which is also the one TearDown shuts
    // down.
    sim.Step(1);
    EXPECT_EQ(destroyed.back(), "next");
}

TEST_F(SimGarbage, AttachmentsAreSymmetric)
{
    auto *a = new Listener(destroyed, heard, names, "A");
    auto *b = new Listener(destroyed, heard, names, "B");
    // Plain lives on the stack, so it is only passed as an argument and never released to a
    // collector, which deletes what it is given.
    struct Plain : Sim::Object
    {
        Plain() : Sim::Object(0) {}
    } plainObject; // no IAttachable
    Plain *plain = &plainObject;
    IAttachable *aa = a;
    IAttachable *ba = b;

    // The side passed as the argument hears first, then the side Attach was called on. Detach
    // below keeps the same rule: b->Detach(aa) notifies A before B.
    EXPECT_TRUE(a->Attach(ba));
    EXPECT_EQ(heard, (Log{"B attached A", "A attached B"}));
    EXPECT_TRUE(b->IsAttached(aa));
    // The IActivity address of B can differ from the IAttachable address that was attached, so
    // comparing raw pointers would not be enough to find it.
    EXPECT_TRUE(a->IsAttached(static_cast<Sim::IActivity *>(b))); // any interface of B
    EXPECT_EQ(a->GetAttachments()->Count(), 1u);
    EXPECT_EQ(b->GetAttachments()->At(0), aa);

    // Failures change nothing.
    EXPECT_FALSE(a->Attach(ba));
    EXPECT_FALSE(b->Attach(aa)); // already there from the other side
    // Attaching to itself, to an object without IAttachable or to null is refused without a
    // notice; heard still holds the 2 entries of the first Attach.
    EXPECT_FALSE(a->Attach(static_cast<Sim::IActivity *>(a)));
    EXPECT_FALSE(a->Attach(static_cast<Sim::ITaskable *>(plain)));
    EXPECT_FALSE(a->Attach(nullptr));
    EXPECT_FALSE(a->Detach(static_cast<Sim::ITaskable *>(plain)));
    EXPECT_EQ(heard.size(), 2u);

    EXPECT_TRUE(b->Detach(aa));
    EXPECT_EQ(heard, (Log{"B attached A", "A attached B", "A detached B", "B detached A"}));
    EXPECT_FALSE(a->IsAttached(ba));
    EXPECT_FALSE(a->Detach(ba));

    a->Release();
    b->Release();
}

TEST_F(SimGarbage, DestroyingAnActivityDetachesItsAttachments)
{
    auto *hub = new Listener(destroyed, heard, names, "hub");
    auto *x = new Listener(destroyed, heard, names, "x");
    auto *y = new Listener(destroyed, heard, names, "y");
    ASSERT_TRUE(hub->Attach(static_cast<IAttachable *>(x)));
    ASSERT_TRUE(hub->Attach(static_cast<IAttachable *>(y)));
    // Drops the four notices of the two Attach calls, so that only those caused by destruction
    // remain.
    heard.clear();
    hub->Release();
    sim.Step(1);
    // Only the survivors report, in the order they were attached. The hub adds no lines of its
    // own.
    EXPECT_EQ(heard, (Log{"x detached hub", "y detached hub"}));
    EXPECT_EQ(x->GetAttachments()->Count(), 0u);
    EXPECT_EQ(y->GetAttachments()->Count(), 0u);

    // DetachAll does more than empty the list. GetAttachments, which above still gave a list with
    // Count 0, now returns null, and x can no longer be attached, so callers have to check the
    // pointer before reading it.
    x->DetachAll();
    EXPECT_EQ(x->GetAttachments(), nullptr);
    EXPECT_FALSE(x->Attach(static_cast<IAttachable *>(y)));
    EXPECT_FALSE(y->IsAttached(static_cast<IAttachable *>(x)));
    x->Release();
    y->Release();
}

TEST_F(SimGarbage, ActivitiesHaveHandlesFromTheirRegistry)
{
    auto *a = new LoggedActivity(destroyed, "a");
    auto *b = new LoggedActivity(destroyed, "b");
    HACTIVITY__ *ha = a->GetInstanceHandle();
    HACTIVITY__ *hb = b->GetInstanceHandle();
    EXPECT_NE(ha, nullptr);
    EXPECT_NE(ha, hb);
    EXPECT_EQ(Sim::IActivity::FindInstance(hb), static_cast<Sim::IActivity *>(b));
    b->Release();
    sim.Step(1);
    // The handle hb outlives b. Looking it up afterwards gives null instead of a dangling pointer,
    // and the entry of a is unaffected.
    EXPECT_EQ(Sim::IActivity::FindInstance(hb), nullptr);
    EXPECT_EQ(Sim::IActivity::FindInstance(ha), static_cast<Sim::IActivity *>(a));
    a->Release();
}

TEST_F(SimGarbage, AnObjectWithoutOverridesAnswersFalse)
{
    struct Plain : Sim::Object
    {
        Plain() : Sim::Object(0) {}
    } plain;
    EXPECT_FALSE(static_cast<Sim::ITaskable &>(plain).OnTask(nullptr, 1.0f));
    EXPECT_FALSE(static_cast<Sim::IServiceable &>(plain).OnService(nullptr, nullptr));
    // Both interfaces are found although Plain names neither: they come with Sim::Object.
    EXPECT_NE(plain.Find<Sim::ITaskable>(), nullptr);
    EXPECT_NE(plain.Find<Sim::IServiceable>(), nullptr);
    EXPECT_EQ(plain.OpenService(UCrc32("NoServer"), nullptr), nullptr);
    EXPECT_EQ(plain.GetServiceCount(), 0u);
    // Closing a null handle must leave the count at 0 and not take one off it.
    plain.CloseService(nullptr);
    EXPECT_EQ(plain.GetServiceCount(), 0u);
    EXPECT_EQ(plain.CheckService(nullptr), Sim::CONNSTATUS_INVALID);
}

} // namespace sim_garbage_test
