/*
 * Runs the vehicle's draw behaviour inside a live racer world whose render side is faked. The
 * fixture creates one "traffic" car and works through its root model: Spawn makes parts on it,
 * Simulate hands a part to a prop body, and Frame plays one render exchange and then the part's
 * own frame update. A part therefore goes from attached, to moving with a fragment connection, to
 * released, and the simulation collects it at the following step. The tests share the global part
 * count, which TearDown expects back at zero.
 */
#include "vehicle/draw_vehicle.h"

#include "base/umath.h"
#include "physics/pvehicle.h"
#include "physics/smackable_trigger.h"
#include "physics/vehicle_fixture.h"
#include "sim/isimable.h"
#include "support/physics_fixture.h"
#include "vehicle/draw_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
class DrawVehicleTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // DrawWorld declares its connection scope ahead of its racer world, so the fake
        // connections are registered before a car or part can open one and outlive the world on
        // the way down.
        draw = std::make_unique<drawtest::DrawWorld>();
        ASSERT_TRUE(draw->world.IsReady());
        car = draw->Create("traffic");
        ASSERT_NE(car, nullptr);
        model = car->GetModel();
        ASSERT_NE(model, nullptr);
    }

    void TearDown() override
    {
        // The order matters: props go first because they hold parts, then the world is cleared,
        // and one step collects what was released. Only after that can the part count be zero.
        for (testsupport::TestPhysicsObject *prop : props)
            prop->Kill();
        draw->world.Clear();
        draw->world.Step(1);
        // The count is global, so a part left over here would shift the numbers the next test
        // expects.
        EXPECT_EQ(Vehicle_Part_Count, 0);
        draw.reset();
    }

    DrawVehicle *Draw() const { return vehtest::BehaviorAs<DrawVehicle>(car, BEHAVIOR_MECHANIC_DRAW); }

    // Gives null when the model refuses the spawn, and also when the spawned model is not a
    // DrawVehicle::Part, so callers must check the result before using it.
    DrawVehicle::Part *Spawn(const char *name, const char *bounds = "HOOD", const char *props = "part")
    {
        return dynamic_cast<DrawVehicle::Part *>(model->SpawnModel(UCrc32(name), UCrc32(bounds), UCrc32(props)));
    }

    // A body takes the part over, as a prop does when the part starts to move on its own.
    void Simulate(DrawVehicle::Part *part)
    {
        // The prop is noted in props before the checks, so TearDown kills it even if the attach
        // fails. A failed assertion leaves only this helper; the calling test runs on.
        testsupport::TestPhysicsObject *prop = new testsupport::TestPhysicsObject(Attrib::Instance());
        props.push_back(prop);
        ASSERT_TRUE(part->Attach(static_cast<ISimable *>(prop)));
        ASSERT_EQ(part->GetSimable(), static_cast<ISimable *>(prop));
    }

    // One frame of the part's fragment connection.
    static bool Frame(DrawVehicle::Part *part, bool inView, float dT)
    {
        // The connection is looked up again for each frame because the part may have closed it in
        // the one before. Service comes before OnProcessFrame so that the part's timer works with
        // this frame's view answer. False means there was no connection or it gave no answer.
        drawtest::RenderConnFake *conn = drawtest::RenderConnFake::Find(part->GetWorldID());
        RenderConn::Pkt_VehicleFragment_Service service(inView, 25.0f);
        const bool answered = conn != nullptr && conn->Service(&service);
        part->OnProcessFrame(dT);
        return answered;
    }

    std::unique_ptr<drawtest::DrawWorld> draw;
    PVehicle *car = nullptr;
    IModel *model = nullptr;
    std::vector<testsupport::TestPhysicsObject *> props;
};

// Only the translation differs from identity, with the height fixed at 0.2, so tests can read the
// placement back from v3.
UMath::Matrix4 Placed(float x, float z)
{
    UMath::Matrix4 m = UMath::Matrix4::kIdentity;
    m.v3 = {x, 0.2f, z, 1.0f};
    return m;
}

class CountChildren : public IModel::Enumerator
{
  public:
    explicit CountChildren(int stopAfter) : mStopAfter(stopAfter) {}
    // The child is counted before the comparison: with a limit of 1 the first child gives 1 < 1,
    // false, and the walk ends at a count of 1. With 100 both children pass and the walk
    // completes.
    bool OnModel(IModel *) override { return ++count < mStopAfter; }
    int count = 0;

  private:
    int mStopAfter;
};
} // namespace

TEST_F(DrawVehicleTest, VehicleIsTheRootModelOfItsOwnBody)
{
    const IRenderable *renderable = car->Find<IRenderable>();
    ASSERT_NE(renderable, nullptr);
    EXPECT_EQ(renderable->GetModel(), model);
    EXPECT_EQ(renderable->GetModelHandle(), model->GetInstanceHandle());
    EXPECT_TRUE(model->IsRootModel());
    EXPECT_EQ(model->GetRootModel(), model);
    EXPECT_EQ(model->GetParentModel(), nullptr);
    EXPECT_EQ(model->GetPartName().GetValue(), 0u);
    EXPECT_EQ(model->GetWorldID(), car->GetWorldID());
    EXPECT_EQ(model->GetSimable(), static_cast<ISimable *>(car));
    // Addresses are compared, so the model must hand out the car's own attributes and not an equal
    // copy.
    EXPECT_EQ(&model->GetAttributes(), &car->GetAttributes());
    ASSERT_NE(model->GetCollisionGeometry(), nullptr);
    EXPECT_EQ(model->GetCollisionGeometry()->fNameHash, UCrc32("traffic"));
    EXPECT_EQ(Draw()->GetName(), Attrib::StringKey("traffic").GetHash32());

    // An arbitrary non-null value that is compared for identity and not dereferenced here.
    HCAUSE__ *cause = reinterpret_cast<HCAUSE__ *>(uintptr_t{0x40});
    car->SetCausality(cause, 3.5f);
    EXPECT_EQ(model->GetCausality(), cause);
    EXPECT_EQ(model->GetCausalityTime(), 3.5f);

    EXPECT_FALSE(model->IsHidden());
    model->HideModel();
    // Hiding the root model acts on the whole vehicle: the car itself becomes inactive.
    EXPECT_FALSE(car->IsActive());
    EXPECT_TRUE(model->IsHidden());
}

// The limit is tested against the parts alive before the new one is added. With 60 alive the spawn
// still succeeds and makes 61; with 61 alive the next is refused and the count stays.
TEST_F(DrawVehicleTest, SpawnSucceedsWithSixtyLivePartsAndFailsWithSixtyOne)
{
    for (int i = 0; i < DrawVehicle::kMaxParts; ++i)
        ASSERT_NE(Spawn(("P" + std::to_string(i)).c_str()), nullptr) << i;
    EXPECT_EQ(Vehicle_Part_Count, 60);
    DrawVehicle::Part *last = Spawn("LAST");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(Vehicle_Part_Count, 61);
    EXPECT_EQ(Spawn("REFUSED"), nullptr);
    EXPECT_EQ(Vehicle_Part_Count, 61);
    EXPECT_EQ(model->GetChildModel(UCrc32("REFUSED")), nullptr);

    // The damage's repair lets every part go; they are collected with the next step.
    model->ReleaseChildModels();
    // The name lookup loses the part at once, while the count falls only after the step below.
    EXPECT_EQ(model->GetChildModel(UCrc32("LAST")), nullptr);
    draw->world.Step(1);
    EXPECT_EQ(Vehicle_Part_Count, 0);
    EXPECT_NE(Spawn("AGAIN"), nullptr);
}

TEST_F(DrawVehicleTest, SpawnNeedsTheBoundsNodeAndThePropCollection)
{
    struct Case
    {
        const char *bounds;
        const char *props;
    };
    // Each case breaks one condition: bounds that do not exist, a prop collection that does not
    // exist, and the name of the car's own root geometry, which is not accepted as the bounds of a
    // part.
    for (const Case &c : {Case{"NONE", "part"}, Case{"HOOD", "missing"}, Case{"traffic", "part"}})
    {
        EXPECT_EQ(Spawn("X", c.bounds, c.props), nullptr) << c.bounds << " " << c.props;
        // A refused spawn must leave the count alone, or failures would use up the part limit.
        EXPECT_EQ(Vehicle_Part_Count, 0);
    }
}

TEST_F(DrawVehicleTest, ChildrenAreThePartsAttachedToTheVehicle)
{
    DrawVehicle::Part *a = Spawn("A");
    DrawVehicle::Part *b = Spawn("B");
    ASSERT_TRUE(a != nullptr && b != nullptr);
    EXPECT_EQ(a->GetParentModel(), model);
    EXPECT_EQ(a->GetRootModel(), model);
    EXPECT_EQ(a->GetVehicleID(), car->GetWorldID());
    EXPECT_EQ(model->GetChildModel(UCrc32("B")), static_cast<IModel *>(b));
    EXPECT_EQ(model->GetChildModel(UCrc32()), nullptr);
    EXPECT_EQ(model->GetChildModel(UCrc32("C")), nullptr);

    CountChildren all(100);
    EXPECT_TRUE(model->EnumerateChildren(&all));
    EXPECT_EQ(all.count, 2);
    CountChildren first(1);
    EXPECT_FALSE(model->EnumerateChildren(&first));
    EXPECT_EQ(first.count, 1);
}

TEST_F(DrawVehicleTest, EffectsAreKeptOnePerIdentifier)
{
    DrawVehicle *drawVehicle = Draw();
    const Attrib::Collection *spark =
        Attrib::FindCollection(Attrib::StringToKey("effects"), Attrib::StringToKey("spark"));
    ASSERT_NE(spark, nullptr);
    model->PlayEffect(UCrc32("scrape"), spark, {1.0f, 2.0f, 3.0f}, {0.0f, 1.0f, 0.0f}, true);
    // The second call with the same identifier replaces position, magnitude and tracking in the
    // existing entry, so the count stays at 1.
    model->PlayEffect(UCrc32("scrape"), spark, {4.0f, 5.0f, 6.0f}, {0.0f, 2.0f, 0.0f}, false);
    ASSERT_EQ(drawVehicle->GetEffectCount(), 1u);
    const DrawVehicle::Effect *scrape = drawVehicle->FindEffect(UCrc32("scrape"));
    ASSERT_NE(scrape, nullptr);
    EXPECT_EQ(scrape->GetPosition().x, 4.0f);
    EXPECT_EQ(scrape->GetMagnitude().y, 2.0f);
    EXPECT_FALSE(scrape->IsTracking());
    EXPECT_EQ(scrape->GetOwner(), car->GetWorldID());

    model->PlayEffect(UCrc32("smoke"), spark, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, true);
    // An effect with a default identifier is not kept: the count rises from 1 to 2 through "smoke"
    // alone.
    model->PlayEffect(UCrc32(), spark, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, true);
    EXPECT_EQ(drawVehicle->GetEffectCount(), 2u);
    model->StopEffect(UCrc32("unknown"));
    EXPECT_EQ(drawVehicle->GetEffectCount(), 2u);
    model->StopEffect(UCrc32("scrape"));
    EXPECT_EQ(drawVehicle->GetEffectCount(), 1u);
    EXPECT_EQ(drawVehicle->FindEffect(UCrc32("scrape")), nullptr);
    model->StopEffects();
    EXPECT_EQ(drawVehicle->GetEffectCount(), 0u);
}

TEST_F(DrawVehicleTest, MovingPartOpensItsFragmentConnection)
{
    DrawVehicle::Part *part = Spawn("HOOD_PART");
    ASSERT_NE(part, nullptr);
    // An attached part is drawn with the car and has no connection or running timer; both start
    // when a body takes it over.
    EXPECT_EQ(drawtest::RenderConnFake::Find(part->GetWorldID()), nullptr);
    EXPECT_FALSE(part->IsOffScreenTimerRunning());
    Simulate(part);
    const drawtest::RenderConnFake *conn = drawtest::RenderConnFake::Find(part->GetWorldID());
    ASSERT_NE(conn, nullptr);
    ASSERT_TRUE(conn->fragment.has_value());
    EXPECT_EQ(conn->fragment->mVehicleWorldID, car->GetWorldID());
    EXPECT_EQ(conn->fragment->mPartName, UCrc32("HOOD_PART"));
    EXPECT_EQ(conn->fragment->mColName, UCrc32("HOOD"));
    EXPECT_TRUE(part->IsOffScreenTimerRunning());

    EXPECT_TRUE(Frame(part, true, 0.1f));
    EXPECT_TRUE(part->InView());
    EXPECT_EQ(part->DistanceToView(), 25.0f);
}

TEST_F(DrawVehicleTest, OffScreenTimerResetsInViewAndReleasesPastTheLimit)
{
    DrawVehicle::Part *part = Spawn("HOOD_PART");
    ASSERT_NE(part, nullptr);
    Simulate(part);
    // The limit of "part" is 2 s. 1.5 s out of view is cleared by one frame in view; then 1.5 +
    // 0.5 gives exactly 2.0, which still holds, and another 0.1 goes past it and releases the
    // part.
    Frame(part, false, 1.5f);
    EXPECT_FLOAT_EQ(part->GetOffScreenTime(), 1.5f);
    Frame(part, true, 0.5f);
    EXPECT_EQ(part->GetOffScreenTime(), 0.0f);
    Frame(part, false, 1.5f);
    Frame(part, false, 0.5f);
    EXPECT_FLOAT_EQ(part->GetOffScreenTime(), 2.0f); // at the limit, not past it
    EXPECT_FALSE(part->IsDirty());
    Frame(part, false, 0.1f);
    EXPECT_TRUE(part->IsDirty());
    EXPECT_EQ(drawtest::RenderConnFake::Find(part->GetWorldID()), nullptr);
    EXPECT_FALSE(part->IsOffScreenTimerRunning());
}

TEST_F(DrawVehicleTest, NoOffScreenLimitNeverReleases)
{
    DrawVehicle::Part *part = Spawn("KEEP", "HOOD", "keep");
    ASSERT_NE(part, nullptr);
    Simulate(part);
    // A limit of 0 means no limit: the timer does not start, so even 1000 s out of view add
    // nothing to the off-screen time.
    EXPECT_FALSE(part->IsOffScreenTimerRunning());
    for (int i = 0; i < 10; ++i)
        Frame(part, false, 100.0f);
    EXPECT_FALSE(part->IsDirty());
    EXPECT_EQ(part->GetOffScreenTime(), 0.0f);
}

TEST_F(DrawVehicleTest, RestingPartStandsAsATriggerOfItsBoundsSize)
{
    DrawVehicle::Part *part = Spawn("HOOD_PART");
    ASSERT_NE(part, nullptr);
    UMath::Matrix4 transform;
    part->GetTransform(transform);
    EXPECT_EQ(transform.v3.x, UMath::Matrix4::kIdentity.v3.x);

    // Once a trigger exists, the part's transform comes from it, even while the trigger is
    // disabled.
    part->PlaceTrigger(Placed(3.0f, 4.0f), false);
    ASSERT_NE(part->GetTrigger(), nullptr);
    EXPECT_FALSE(part->GetTrigger()->IsEnabled());
    part->GetTransform(transform);
    EXPECT_NEAR(transform.v3.x, 3.0f, 1e-4f);
    EXPECT_NEAR(transform.v3.z, 4.0f, 1e-4f);

    const SmackableTrigger *trigger = part->GetTrigger();
    part->PlaceTrigger(Placed(5.0f, 6.0f), true);
    EXPECT_EQ(part->GetTrigger(), trigger); // moved, not made again
    EXPECT_TRUE(part->GetTrigger()->IsEnabled());
    part->GetTransform(transform);
    EXPECT_NEAR(transform.v3.x, 5.0f, 1e-4f);

    // Moving again as a prop wakes it: the trigger stands down.
    Simulate(part);
    EXPECT_FALSE(part->GetTrigger()->IsEnabled());

    // A box of zero size cannot carry a trigger, so the request is ignored and the trigger stays
    // null.
    DrawVehicle::Part *flat = Spawn("FLAT_PART", "FLAT");
    ASSERT_NE(flat, nullptr);
    flat->PlaceTrigger(Placed(1.0f, 1.0f), true);
    EXPECT_EQ(flat->GetTrigger(), nullptr);
}

TEST_F(DrawVehicleTest, EndOfDrawingRemovesTheTriggerAndStopsTheLimit)
{
    DrawVehicle::Part *part = Spawn("HOOD_PART");
    ASSERT_NE(part, nullptr);
    part->PlaceTrigger(Placed(3.0f, 4.0f), true);
    Simulate(part);
    ASSERT_TRUE(part->IsOffScreenTimerRunning());
    // The part is moving and also owns a stood-down trigger at this point, so hiding it has to end
    // the trigger, the timer and the connection together.
    part->HideModel();
    EXPECT_EQ(part->GetTrigger(), nullptr);
    EXPECT_FALSE(part->IsOffScreenTimerRunning());
    EXPECT_EQ(drawtest::RenderConnFake::Find(part->GetWorldID()), nullptr);
}

TEST_F(DrawVehicleTest, DestroyingTheVehicleReleasesItsParts)
{
    ASSERT_NE(Spawn("A"), nullptr);
    DrawVehicle::Part *b = Spawn("B");
    ASSERT_NE(b, nullptr);
    // One part stays attached and the other moves with an open connection, so both kinds of
    // release are covered.
    Simulate(b);
    EXPECT_EQ(Vehicle_Part_Count, 2);
    delete car;
    car = nullptr;
    // The part can still be read here because released parts are collected only at the next step;
    // after that step b must not be used.
    EXPECT_EQ(drawtest::RenderConnFake::Find(b->GetWorldID()), nullptr);
    draw->world.Step(1);
    EXPECT_EQ(Vehicle_Part_Count, 0);
}
