/*
 * Exercises simulation models: their parent and child tree, release and collection, drawing over a
 * service connection, binding to a simable, and named effects. HookModel writes its hooks and its
 * destruction to a log that the tests compare or search. A ConnectionLog in scope lets services
 * open; without one BeginDraw leaves the model hidden. Models are made with new and handed over by
 * ReleaseModel, after which the next step or the Shutdown in TearDown deletes them.
 */
#include "events/event_dynamic_data.h"
#include "physics/collision_bounds.h"
#include "sim/sim_connections.h"
#include "sim/sim_model.h"
#include "sim/sim_test_objects.h"
#include "sim/sim_test_simable.h"
#include "support/sim_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sim_model_test
{

using simtest::ConnectionLog;
using simtest::TestPacket;
using simtest::TestSimable;
using testsupport::SimHarness;

namespace
{
using Log = std::vector<std::string>;

// A model that logs its hooks and its destruction.
class HookModel : public simtest::TestModel
{
  public:
    // The log is kept by reference and written from the destructor, so it has to outlive the
    // collection of the model, not just its release.
    HookModel(Log &log, IModel *parent, const char *name, const CollisionGeometry::Bounds *geometry = nullptr)
        : simtest::TestModel(parent, name, geometry), mLog(log), mName(name)
    {
    }
    ~HookModel() override { mLog.push_back(mName + " destroyed"); }
    // Writes the view state directly, which lets a test give it non-zero values and see HideModel
    // reset them.
    void SetView(bool inView, float distance)
    {
        mInView = inView;
        mDistanceToView = distance;
    }

  protected:
    void OnBeginSimulation() override { mLog.push_back(mName + " begin simulation"); }
    void OnEndSimulation() override { mLog.push_back(mName + " end simulation"); }
    void OnBeginDraw() override { mLog.push_back(mName + " begin draw"); }
    // Reached when the serving layer asks for the model's state: one accepted Service call gives
    // one "draw" entry, and a call with a foreign handle gives none.
    bool OnDraw(Sim::Packet *) override
    {
        mLog.push_back(mName + " draw");
        return true;
    }
    void OnEndDraw() override { mLog.push_back(mName + " end draw"); }

  private:
    Log &mLog;
    std::string mName;
};

class SimModel : public testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.IsLoaded());
        sim.Init();
    }
    // Models released at the end of a test are still waiting for collection here. Their
    // destructors write to log, which is alive until the fixture itself goes.
    void TearDown() override { sim.Shutdown(); }

    // For checks where an entry has to be present but its position in the log does not matter.
    bool Contains(const std::string &entry) const
    {
        for (const std::string &e : log)
            if (e == entry)
                return true;
        return false;
    }

    SimHarness sim;
    Log log;
};

const UMath::Vector3 kAt{1.0f, 2.0f, 3.0f};
const UMath::Vector3 kUp{0.0f, 1.0f, 0.0f};

// Yields two distinct non-null pointers that serve as identities only. The index must be 0 or 1,
// and nothing may read through the result, because each points at a single char. Static storage
// makes Group(0) equal in every call, which the "same group" check relies on.
const Attrib::Collection *Group(int i)
{
    static const char groups[2] = {};
    return reinterpret_cast<const Attrib::Collection *>(&groups[i]);
}
} // namespace

TEST_F(SimModel, TreeRootsChildrenAndLookups)
{
    auto *car = new HookModel(log, nullptr, "car");
    // Has to come before door is created, because a child takes its parent's causality at
    // construction.
    car->SetCausality(reinterpret_cast<HCAUSE__ *>(7), 2.5f);
    auto *door = new HookModel(log, car, "door");
    auto *handle = new HookModel(log, door, "handle");
    auto *unnamed = new HookModel(log, car, ""); // part name key 0

    EXPECT_TRUE(car->IsRootModel());
    EXPECT_EQ(car->GetRootModel(), static_cast<IModel *>(car));
    EXPECT_FALSE(handle->IsRootModel());
    EXPECT_EQ(handle->GetRootModel(), static_cast<IModel *>(car)); // the grandparent
    EXPECT_EQ(handle->GetParentModel(), static_cast<IModel *>(door));
    EXPECT_EQ(door->GetCausality(), reinterpret_cast<HCAUSE__ *>(7)); // copied from the parent
    EXPECT_EQ(door->GetCausalityTime(), 2.5f);

    // Two, not three: door and unnamed count, while handle belongs to door.
    EXPECT_EQ(car->GetChildCount(), 2u);
    EXPECT_EQ(car->GetChildModel(UCrc32("door")), static_cast<IModel *>(door));
    EXPECT_EQ(car->GetChildModel(UCrc32("handle")), nullptr); // children only
    EXPECT_EQ(car->GetChildModel(UCrc32()), nullptr);         // even though "unnamed" has key 0

    struct Names : IModel::Enumerator
    {
        // Returning false ends the enumeration. The key is stored before the limit is tested, so
        // with limit 1 the first child gives size 1, 1 < 1 is false, and exactly one key is seen.
        // With limit 10 both children pass.
        bool OnModel(IModel *model) override
        {
            seen.push_back(model->GetPartName().GetValue());
            return seen.size() < limit;
        }
        std::vector<unsigned int> seen;
        unsigned int limit = 10;
    } names;
    EXPECT_TRUE(car->EnumerateChildren(&names));
    // Children are visited in creation order, and the unnamed one is included with its key 0
    // although GetChildModel cannot find it.
    EXPECT_EQ(names.seen, (std::vector<unsigned int>{UCrc32("door").GetValue(), 0u}));
    names.seen.clear();
    names.limit = 1;
    EXPECT_FALSE(car->EnumerateChildren(&names));
    EXPECT_EQ(names.seen.size(), 1u);

    // The world ID is the low 32 bits of the instance handle with one fixed bit set: a handle of
    // 0x12 would give 0x04000012.
    EXPECT_EQ(car->GetWorldID(),
              static_cast<unsigned int>(reinterpret_cast<uintptr_t>(car->GetInstanceHandle())) | 0x04000000u);
    EXPECT_EQ(IModel::FindInstance(door->GetInstanceHandle()), static_cast<IModel *>(door));
    (void)unnamed;
    car->ReleaseModel();
}

TEST_F(SimModel, ReleaseCascadesThroughTheTree)
{
    auto *car = new HookModel(log, nullptr, "car");
    auto *door = new HookModel(log, car, "door");
    auto *handle = new HookModel(log, door, "handle");
    auto *wheel = new HookModel(log, car, "wheel");
    car->ReleaseModel();
    EXPECT_TRUE(car->IsDirty());
    EXPECT_TRUE(door->IsDirty());
    EXPECT_TRUE(handle->IsDirty());
    EXPECT_TRUE(wheel->IsDirty());
    // The tree is taken apart at the moment of release, while the objects themselves live on until
    // the step.
    EXPECT_EQ(car->GetChildCount(), 0u);
    EXPECT_TRUE(log.empty()); // alive until the next step
    // Taken after the release, so it still includes the four dirty models; only deletion lowers
    // the count.
    unsigned int before = IModel::Count();
    sim.Step(1);
    EXPECT_EQ(IModel::Count(), before - 4);
    EXPECT_EQ(log.size(), 4u);
    EXPECT_TRUE(Contains("handle destroyed"));
}

TEST_F(SimModel, ChildReleasedAloneLeavesItsParent)
{
    auto *car = new HookModel(log, nullptr, "car");
    auto *door = new HookModel(log, car, "door");
    auto *wheel = new HookModel(log, car, "wheel");
    door->ReleaseModel();
    sim.Step(1);
    EXPECT_EQ(log, Log{"door destroyed"});
    EXPECT_FALSE(car->IsDirty());
    // The parent had two children. Releasing door removes it from the list, so car keeps no
    // pointer to a deleted model.
    EXPECT_EQ(car->GetChildCount(), 1u);
    EXPECT_EQ(car->GetChildModel(UCrc32("wheel")), static_cast<IModel *>(wheel));
    car->ReleaseModel();
}

TEST_F(SimModel, BoundsReserveTheirChildSlots)
{
    CollisionGeometry::Bounds bounds{};
    // Room for five is reserved although only one child is added. The check accepts more than
    // five, since a container may reserve extra.
    bounds.fNumChildren = 5;
    auto *car = new HookModel(log, nullptr, "car", &bounds);
    new HookModel(log, car, "door");
    EXPECT_GE(car->GetChildCapacity(), 5u);
    EXPECT_EQ(car->GetCollisionGeometry(), &bounds);
    car->ReleaseModel();
}

TEST_F(SimModel, DrawServiceOpensOnceAndEndsWithHide)
{
    auto *car = new HookModel(log, nullptr, "car");
    TestPacket open;
    car->BeginDraw(UCrc32("Renderer"), &open); // no renderer: stays hidden, tries again later
    EXPECT_TRUE(car->IsHidden());
    // The hook runs even for an attempt that fails to open, which is why "begin draw" appears
    // twice in the full log below.
    EXPECT_EQ(log, Log{"car begin draw"});

    {
        ConnectionLog connections;
        car->BeginDraw(UCrc32("Renderer"), &open);
        car->BeginDraw(UCrc32("Renderer"), &open); // already drawn: nothing
        ASSERT_EQ(connections.connections.size(), 1u);
        EXPECT_FALSE(car->IsHidden());
        EXPECT_EQ(car->GetServiceCount(), 1u);
        simtest::TestConnection *connection = connections.Last();
        TestPacket state;
        EXPECT_TRUE(connection->Service(&state));
        EXPECT_FALSE(car->OnService(nullptr, &state)); // not its handle

        // Non-zero values, so that the reset to false and 0 by HideModel can be seen.
        car->SetView(true, 12.0f);
        car->HideModel();
        EXPECT_EQ(connection->mCloses, 1);
        EXPECT_TRUE(car->IsHidden());
        EXPECT_FALSE(car->InView());
        EXPECT_EQ(car->DistanceToView(), 0.0f);
        EXPECT_EQ(log, (Log{"car begin draw", "car begin draw", "car draw", "car end draw"}));

        // A released model answers no service call.
        car->BeginDraw(UCrc32("Renderer"), &open);
        // Releasing closes the open draw connection at once: Open is 0 before the step. The handle
        // that was valid until now is refused.
        car->ReleaseModel();
        EXPECT_FALSE(car->OnService(connections.Last()->GetHandle(), &state));
        EXPECT_EQ(connections.Open(), 0u);
        // Steps inside this scope, so the car is collected while the connection log still exists.
        sim.Step(1);
    }
}

TEST_F(SimModel, SimableBindsThroughAttachment)
{
    TestSimable car(log, "simable");
    auto *model = new HookModel(log, nullptr, "body");
    // Starts at 9 to show that a model without a simable writes zeros instead of leaving the
    // argument untouched.
    UMath::Vector3 v{9.0f, 9.0f, 9.0f};
    model->GetLinearVelocity(v);
    EXPECT_EQ(v.x, 0.0f);

    // Attaching the simable is what binds it: the model finds it, runs its begin hook and from
    // then on reports the simable's velocities.
    ASSERT_TRUE(model->Attach(static_cast<ISimable *>(&car)));
    EXPECT_EQ(model->GetSimable(), static_cast<ISimable *>(&car));
    EXPECT_TRUE(Contains("body begin simulation"));
    model->GetLinearVelocity(v);
    EXPECT_EQ(v.y, 5.0f);
    model->GetAngularVelocity(v);
    EXPECT_EQ(v.y, 0.5f);

    EventDynamicData data{};
    EXPECT_TRUE(model->SetDynamicData(nullptr, &data));
    EXPECT_EQ(data.fWorldID, model->GetWorldID());
    EXPECT_EQ(data.fhModel, static_cast<unsigned int>(reinterpret_cast<uintptr_t>(model->GetInstanceHandle())));
    EXPECT_EQ(data.fhSimable, static_cast<unsigned int>(reinterpret_cast<uintptr_t>(car.GetInstanceHandle())));
    EXPECT_EQ(data.fPosition.w, 1.0f); // row 3 of the identity
    EXPECT_EQ(data.fVector.z, 1.0f);   // row 2
    EXPECT_EQ(data.fVelocity.z, 6.0f);

    log.clear();
    // Breaks the link on both sides. The simable is a local of this test while the model is only
    // collected in TearDown, so they must be separated before the simable goes out of scope.
    model->EndSimulation();
    EXPECT_EQ(model->GetSimable(), nullptr);
    EXPECT_FALSE(car.IsAttached(static_cast<IModel *>(model)));
    EXPECT_TRUE(Contains("body end simulation"));
    model->ReleaseModel();
}

TEST_F(SimModel, NamedEffectsMoveRestartAndStop)
{
    ConnectionLog connections;
    auto *car = new HookModel(log, nullptr, "car");
    const UCrc32 smoke("smoke");
    car->PlayEffect(UCrc32(), Group(0), kAt, kUp, false); // no name: nothing
    EXPECT_TRUE(connections.connections.empty());

    car->PlayEffect(smoke, Group(0), kAt, kUp, true);
    Sim::Model::Effect *effect = car->FindEffect(smoke);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->GetOwner(), car->GetWorldID());
    EXPECT_TRUE(effect->IsTracking());
    // Passes kUp as the position, whose y is 1 where kAt has 2, so the check of y below proves the
    // move. The effect object and its connection stay the same.
    car->PlayEffect(smoke, Group(0), kUp, kUp, true); // same group: moved
    EXPECT_EQ(car->FindEffect(smoke), effect);
    EXPECT_EQ(connections.connections.size(), 1u);
    EXPECT_EQ(effect->GetPosition().y, 1.0f);
    // The list keeps closed connections too: two were made in all, but the first was closed by the
    // restart, leaving one open. The effect pointer is not used past this point.
    car->PlayEffect(smoke, Group(1), kAt, kUp, true); // new group: restarted
    EXPECT_EQ(connections.connections.size(), 2u);
    EXPECT_EQ(connections.Open(), 1u);

    car->PlayEffect(UCrc32("sparks"), Group(0), kAt, kUp, false);
    EXPECT_EQ(connections.Open(), 2u);
    car->StopEffect(UCrc32("steam")); // none of that name
    EXPECT_EQ(connections.Open(), 2u);
    car->StopEffect(smoke);
    EXPECT_EQ(car->FindEffect(smoke), nullptr);
    EXPECT_EQ(connections.Open(), 1u);
    car->StopEffects();
    EXPECT_EQ(connections.Open(), 0u);

    car->PlayEffect(smoke, Group(0), kAt, kUp, false); // destroying the model stops it
    car->ReleaseModel();
    // Stepping here destroys the car while connections is still in scope to record the close.
    sim.Step(1);
    EXPECT_EQ(connections.Open(), 0u);
}

} // namespace sim_model_test
