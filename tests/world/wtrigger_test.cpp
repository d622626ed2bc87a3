/*
 * Drives triggers through WTriggerManager::Update with a scripted body and checks at which step
 * they fire and with which stimulus. Their event list holds one test event, whose factory copies
 * the global gEventDynamicData into gFired along with gStep, so that the tests compare plain
 * records. Triggers are built by hand, filed in the grid of a small loaded world, and have to be
 * taken out of it before they are deleted. Further tests cover firing by the owner, the packed
 * type, shape and flags word, box updates and how far a body searches the grid.
 */
#include "world/wtrigger.h"
#include "world/wtrigger_manager.h"

#include "events/event_dynamic_data.h"
#include "events/event_registry.h"
#include "main/event.h"
#include "sim/sim_fakes.h"
#include "world/wgrid.h"
#include "world_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace testsupport;

namespace
{
// What a firing handed to its events.
struct Fired
{
    int step;
    // 1 is expected while the body counts as inside, 2 when it stops doing so, 0 from an owner's
    // firing before any update.
    int stimulus;
    const WTrigger *trigger;
    unsigned int hSimable;
    float w;
};
std::vector<Fired> gFired;
int gStep = 0;

constexpr unsigned int kTestTriggered = 0x7A16E001;

// Records in the factory itself, since the next firing overwrites gEventDynamicData. No event
// object is needed, hence the null result.
Event *MakeTestTriggered(const void *)
{
    gFired.push_back({gStep, gEventDynamicData.fTriggerStimulus, gEventDynamicData.fTrigger,
                      gEventDynamicData.fhSimable, gEventDynamicData.fPosition.w});
    return nullptr;
}
RegisterEvent gRegisterTestTriggered(kTestTriggered, MakeTestTriggered, nullptr, nullptr);

// One event, kTestTriggered.
struct OneEventList
{
    // A trigger is handed only the header's address, so the entry and its data must stay directly
    // behind it in this order.
    BRISQ::EventList header{1, {}};
    BRISQ::EventStaticData entry{kTestTriggered, 16 + sizeof(Event::StaticData), 16, 0};
    Event::StaticData data{kTestTriggered};
    unsigned char pad[12] = {};
};

// A body with a simable: a sphere of radius 0.5 m (complex: a box of half size 0.5 m).
class TriggerBody : public UTL::COM::Object, public simtest::FakeISimable, public simtest::FakeIRigidBody
{
  public:
    TriggerBody(bool simple, unsigned int mask)
        : UTL::COM::Object(2), FakeISimable(this), FakeIRigidBody(this), mSimple(simple), mMask(mask)
    {
    }
    // Body and simable are one object, so Handle() is also what a firing must report.
    ISimable *GetOwner() const override { return const_cast<TriggerBody *>(this); }
    bool IsSimple() const override { return mSimple; }
    float GetRadius() const override { return mRadius; }
    const UMath::Vector3 &GetPosition() const override { return mPos; }
    const UMath::Vector3 &GetLinearVelocity() const override { return mVel; }
    using simtest::FakeISimable::GetLinearVelocity; // the simable's own, into a vector
    // Derived from mVel, so speed and velocity cannot disagree.
    float GetSpeed() const override { return std::sqrt(mVel.x * mVel.x + mVel.y * mVel.y + mVel.z * mVel.z); }
    void GetMatrix4(UMath::Matrix4 &matrix) const override { matrix = UMath::Matrix4::kIdentity; }
    // Fixed half sizes: a test that shrinks mRadius still has a 0.5 m box.
    void GetDimension(UMath::Vector3 &dimension) const override { dimension = {0.5f, 0.5f, 0.5f}; }
    UMath::Vector3 GetDimension() const override { return {0.5f, 0.5f, 0.5f}; }
    unsigned int GetTriggerFlags() const override { return mMask; }
    IRigidBody *GetRigidBody() override { return this; }
    const IRigidBody *GetRigidBody() const override { return this; }
    bool IsOwnedByPlayer() const override { return mPlayer; }
    // Cut to the 32 bits in which Fired keeps the handle, so that the two compare.
    unsigned int Handle() const { return static_cast<unsigned int>(reinterpret_cast<uintptr_t>(GetInstanceHandle())); }

    bool mSimple;
    unsigned int mMask;
    bool mPlayer = false;
    float mRadius = 0.5f;
    UMath::Vector3 mPos{};
    UMath::Vector3 mVel{};
};

constexpr float kDt = 0.1f;

// The body moves at z 20. With a reach of 1 + 0.5 + 1 * 0.1 = 1.6 m, kThrough is outside at x 15
// and 25 (5 m off) and inside at 19.5, 20 and 20.5, hence the usual firings at steps 1, 2 and 3.
struct PathStep
{
    float x, y, vx;
};
// Towards the trigger at (20, 1, 20), through it and out: p = x + vx * dt.
const std::vector<PathStep> kThrough = {{15, 1, 1}, {19.5f, 1, 1}, {20, 1, 1}, {20.5f, 1, 1}, {25, 1, 1}};

struct Row
{
    const char *name;
    // 1 is a box, 2 a sphere, 3 a cylinder.
    int shape;
    unsigned int flags;
    bool simple;
    std::vector<PathStep> path;
    std::vector<std::pair<int, int>> fired; // (step, stimulus)
    // Runs before a step's update; may delete the trigger (and then clears it).
    std::function<void(int step, WTrigger *&trigger)> before = nullptr;
    // Rows are filled by position: one that sets the mask or the player must also spell out the
    // hook and this axis.
    UMath::Vector3 zAxis = {0, 0, 1};
    // Must share a bit with the trigger's activation flags, or nothing fires.
    unsigned int mask = kTriggerFlag_BodyActivated;
    bool player = false; // the body's owner is the player's
};

constexpr unsigned int kOn = kTriggerFlag_Enabled | kTriggerFlag_BodyActivated | kTriggerFlag_UnManaged;

// Stimulus 2 comes once, at the step where a body that was inside no longer counts: step 4 on
// kThrough. The fast body is 5 m off with a reach of 1 + 0.5 + 100 * 0.1 = 11.5 m. A standing body
// at x 21.5 is exactly 1 + 0.5 m away, which counts for a complex body but not for a simple one.
std::vector<Row> Rows()
{
    // The body entered at step 1, so its exit is already pending here and is still expected at
    // step 4.
    auto disableAt2 = [](int step, WTrigger *&t)
    {
        if (step == 2)
            t->Disable();
    };
    // Deletes the trigger while an exit is pending. Unfiling comes first because it reads the
    // trigger's position and id; clearing t makes the test skip its own cleanup.
    auto deleteAt2 = [](int step, WTrigger *&t)
    {
        if (step == 2)
        {
            WGridManagedDynamicElem::AddElem(&t->fPosRadius, nullptr, WGrid_kTrigger, t->GridID());
            delete t;
            t = nullptr;
            EXPECT_EQ(WTriggerManager::Get().NumPendingExits(), 0u);
        }
    };
    // Silenced before step 0 and restarted before step 2, so of the usual steps 1, 2 and 3 only
    // the last two fire.
    auto silence = [](int step, WTrigger *&)
    {
        if (step == 0)
            WTriggerManager::Get().DisableSilencables();
        if (step == 2)
            WTriggerManager::Get().Restart();
    };
    // Moving along +x until step 2, then back: the UseEntry body stops counting as inside.
    std::vector<PathStep> turning = {{19.5f, 1, 1}, {20, 1, 1}, {20.2f, 1, -1}, {20.1f, 1, -1}};
    // In the turning row local Z is +x. At step 2 the body is still within the sphere (x 20.2) but
    // moves along -x, so its exit fires there.
    return {
        // 5 m off and 10 m ahead: only the speed term of the reach catches it.
        {"fast body caught by its reach", 2, kOn, false, {{15, 1, 100}, {25, 1, 100}}, {{0, 1}}},
        {"plain fires every step", 2, kOn, false, kThrough, {{1, 1}, {2, 1}, {3, 1}}},
        {"plain, simple body", 2, kOn, true, kThrough, {{1, 1}, {2, 1}, {3, 1}}},
        {"one-shot once", 2, kOn | kTriggerFlag_OneShot, false, kThrough, {{1, 1}}},
        {"fire on exit once on leaving", 2, kOn | kTriggerFlag_FireOnExit, false, kThrough, {{4, 2}}},
        {"fire on exit and entry",
         2,
         kOn | kTriggerFlag_FireOnExit | kTriggerFlag_FireOnEntry,
         false,
         kThrough,
         {{1, 1}, {2, 1}, {3, 1}, {4, 2}}},
        {"silencable skipped and restarted",
         2,
         kOn | kTriggerFlag_Silencable,
         false,
         kThrough,
         {{2, 1}, {3, 1}},
         silence},
        {"box, complex body", 1, kOn, false, kThrough, {{1, 1}, {2, 1}, {3, 1}}},
        {"box, simple body", 1, kOn, true, kThrough, {{1, 1}, {2, 1}, {3, 1}}},
        {"cylinder", 3, kOn, false, kThrough, {{1, 1}, {2, 1}, {3, 1}}},
        {"cylinder, body above it", 3, kOn, false, {{20, 5, 1}}, {}},
        {"unknown shape never collides", 0, kOn, false, kThrough, {}},
        {"activation bits not shared", 2, kOn, false, kThrough, {}, nullptr, {0, 0, 1}, kTriggerFlag_AIActivated},
        {"activation mask 0", 2, kOn, false, kThrough, {}, nullptr, {0, 0, 1}, 0},
        {"use entry along local Z",
         2,
         kOn | kTriggerFlag_UseEntry,
         false,
         kThrough,
         {{1, 1}, {2, 1}, {3, 1}},
         nullptr,
         {1, 0, 0}},
        {"use entry against local Z", 2, kOn | kTriggerFlag_UseEntry, false, kThrough, {}, nullptr, {-1, 0, 0}},
        {"use entry in the exit pass",
         2,
         kOn | kTriggerFlag_UseEntry | kTriggerFlag_FireOnExit,
         false,
         turning,
         {{2, 2}},
         nullptr,
         {1, 0, 0}},
        {"exactly at reach, complex body", 2, kOn, false, {{21.5f, 1, 0}}, {{0, 1}}},
        {"exactly at reach, simple body", 2, kOn, true, {{21.5f, 1, 0}}, {}},
        {"destroyed trigger drops its exit", 2, kOn | kTriggerFlag_FireOnExit, false, kThrough, {}, deleteAt2},
        {"disabling keeps a pending exit", 2, kOn | kTriggerFlag_FireOnExit, false, kThrough, {{4, 2}}, disableAt2},
        // A time-activated trigger ignores simple bodies that are not the player's.
        {"time-activated, simple body", 2, kOn | kTriggerFlag_TimeActivated, true, kThrough, {}},
        {"time-activated, the player's simple body",
         2,
         kOn | kTriggerFlag_TimeActivated,
         true,
         kThrough,
         {{1, 1}, {2, 1}, {3, 1}},
         nullptr,
         {0, 0, 1},
         kTriggerFlag_BodyActivated,
         true},
        {"time-activated, complex body", 2, kOn | kTriggerFlag_TimeActivated, false, kThrough, {{1, 1}, {2, 1}, {3, 1}}},
    };
}

class Triggers : public worldtest::WorldTest
{
  protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        WorldDesc desc(0, 0, 10, 4, 4);
        for (uint32_t cell = 0; cell < 16; ++cell)
            desc.File(cell, WGrid_kRoadSegment, 100 + cell); // a node in every cell
        ASSERT_EQ(LoadWorld(desc), 1);
        // The tests call Get() unchecked, so a missing manager ends the test here.
        ASSERT_TRUE(WTriggerManager::Exists());
        // These globals outlive a test; leftovers would be counted as firings of the next one.
        gFired.clear();
        gStep = 0;
    }
    void TearDown() override
    {
        gFired.clear();
        WorldTest::TearDown();
    }

    // A trigger of half size 1 m (a sphere of radius 1 m) at (20, 1, 20), filed in the grid.
    static WTrigger *Make(int shape, unsigned int flags, const UMath::Vector3 &zAxis, OneEventList &list)
    {
        UMath::Matrix4 m = UMath::Matrix4::kIdentity;
        m.v2 = {zAxis.x, zAxis.y, zAxis.z, 0};
        // Up x zAxis, which completes a right-handed basis for a level axis: (1, 0, 0) gives (0,
        // 0, -1), and (0, 0, 1) gives the identity.
        m.v0 = {zAxis.z, 0, -zAxis.x, 0};
        m.v3 = {20, 1, 20, 1};
        // A sphere's radius is the half-size vector's length: (1, 0, 0) gives 1.
        UMath::Vector3 half = shape == 2 ? UMath::Vector3{1, 0, 0} : UMath::Vector3{1, 1, 1};
        // The caller owns the trigger and must keep the list alive as long as it. The constructor
        // makes a box, so the shape is set afterwards.
        WTrigger *trigger = new WTrigger(m, half, &list.header, flags);
        trigger->SetShape(static_cast<unsigned int>(shape));
        UMath::Vector3 centre = {20, 1, 20};
        trigger->UpdatePos(centre, trigger->GridID());
        return trigger;
    }
    static void Unfile(WTrigger *trigger)
    {
        // The first place is the old one, the second the new: null there takes the trigger out.
        // Call this before deleting, while fPosRadius still tells where it was filed.
        WGridManagedDynamicElem::AddElem(&trigger->fPosRadius, nullptr, WGrid_kTrigger, trigger->GridID());
    }
};
} // namespace

TEST_F(Triggers, ScriptedBodyPathTable)
{
    for (const Row &row : Rows())
    {
        SCOPED_TRACE(row.name);
        gFired.clear();
        WTriggerManager::Get().Restart();
        OneEventList list;
        WTrigger *trigger = Make(row.shape, row.flags, row.zAxis, list);
        {
            TriggerBody body(row.simple, row.mask);
            body.mPlayer = row.player;
            // The global itself counts the steps, because the factory stamps each record with it.
            for (gStep = 0; gStep < static_cast<int>(row.path.size()); ++gStep)
            {
                // Runs before the update, so a change made at step 2 already affects that step.
                if (row.before)
                    row.before(gStep, trigger);
                body.mPos = {row.path[gStep].x, row.path[gStep].y, 20};
                body.mVel = {row.path[gStep].vx, 0, 0};
                WTriggerManager::Get().Update(kDt);
            }
            std::vector<std::pair<int, int>> got;
            for (const Fired &f : gFired)
            {
                got.emplace_back(f.step, f.stimulus);
                EXPECT_EQ(f.trigger, trigger);
                EXPECT_EQ(f.hSimable, body.Handle());
                EXPECT_EQ(f.w, 1.0f);
            }
            EXPECT_EQ(got, row.fired);
        }
        if (trigger != nullptr)
        {
            Unfile(trigger);
            delete trigger;
        }
        EXPECT_EQ(WTriggerManager::Get().NumPendingExits(), 0u);
    }
}

TEST_F(Triggers, OwnerFiringCarriesTheLastStimulus)
{
    OneEventList list;
    WTrigger *trigger = Make(2, kOn | kTriggerFlag_OneShot, {0, 0, 1}, list);
    trigger->FireEvents(nullptr);
    // No body exists, yet the update leaves stimulus 2 in gEventDynamicData, and the next owner's
    // firing carries it.
    WTriggerManager::Get().Update(kDt);
    trigger->Enable();
    trigger->FireEvents(nullptr);
    ASSERT_EQ(gFired.size(), 2u);
    EXPECT_EQ(gFired[0].stimulus, 0);
    EXPECT_EQ(gFired[1].stimulus, 2);
    EXPECT_FALSE(trigger->IsEnabled()); // one-shot

    // Never filed in the grid, so it needs no Unfile.
    WTrigger empty(UMath::Matrix4::kIdentity, {1, 1, 1}, nullptr, kTriggerFlag_Enabled | kTriggerFlag_OneShot);
    empty.FireEvents(nullptr);
    EXPECT_FALSE(empty.IsEnabled()); // no list, still disabled
    EXPECT_FALSE(empty.HasEvent(kTestTriggered));
    EXPECT_TRUE(trigger->HasEvent(kTestTriggered));
    Unfile(trigger);
    delete trigger;
}

TEST_F(Triggers, PackedWordAndBoxUpdate)
{
    UMath::Matrix4 m = UMath::Matrix4::kIdentity;
    m.v3 = {20, 1, 20, 1};
    // Triggers live in the small-object allocator, below 4 GB, so their addresses fit grid ids.
    std::unique_ptr<WTrigger> owned(new WTrigger(m, {1, 2, 3}, nullptr, 0xFFFFFFFFu));
    WTrigger &trigger = *owned;
    // Only 24 bits are flags; the rest of the argument must not spill into shape and type.
    EXPECT_EQ(trigger.Flags(), 0xFFFFFFu);
    EXPECT_EQ(trigger.Shape(), 1u);
    EXPECT_EQ(trigger.Type(), 0u);
    // 1 + 4 + 9 = 14. The height is the full one, twice the half size of 2.
    EXPECT_FLOAT_EQ(trigger.fPosRadius.w, std::sqrt(14.0f));
    EXPECT_FLOAT_EQ(trigger.fHeight, 4.0f);
    trigger.SetShape(3);
    trigger.SetType(1);
    // Type 1 in the top four bits, shape 3 in the next four, then the 24 flag bits.
    EXPECT_EQ(trigger.fTypeShapeFlags, 0x13FFFFFFu);

    // A tilted matrix sets the free Y axis; it follows Z x X.
    UMath::Matrix4 tilted = m;
    tilted.v1 = {0, 0.5f, 0.866f, 0};
    // Turns shape 3 back into a box and files the trigger, which the queries below and the closing
    // Unfile rely on.
    trigger.UpdateBox(tilted, {1, 1, 1});
    EXPECT_TRUE(trigger.Flags() & kTriggerFlag_NonUpYVec);
    EXPECT_EQ(trigger.Shape(), 1u);
    UMath::Matrix4 made;
    trigger.MakeMatrix(made);
    EXPECT_EQ(made.v1.y, 1.0f); // (0,0,1) x (1,0,0) = (0,1,0)
    trigger.UpdateBox(m, {1, 1, 1});
    EXPECT_FALSE(trigger.Flags() & kTriggerFlag_NonUpYVec);

    WTriggerList found;
    WTriggerManager::Get().GetIntersectingTriggers({23, 0, 20}, 1.5f, &found);
    ASSERT_EQ(found.size(), 1u); // XZ distance 3 < 1.5 + sqrt(3)
    EXPECT_EQ(found[0], &trigger);
    found.clear();
    // 4 m off against 1 + sqrt(3), about 2.73 m: out of reach.
    WTriggerManager::Get().GetIntersectingTriggers({24, 0, 20}, 1.0f, &found);
    EXPECT_EQ(found.size(), 0u);
    Unfile(&trigger);
}

TEST_F(Triggers, SimpleBodySearchesAtLeastOneAndAHalfMetres)
{
    // A box trigger spanning x 9.9..10.1 but filed only in the cell beyond x 10; the small body at
    // x 9.85 overlaps it, and only the 1.5 m search of a simple body finds that cell.
    OneEventList list;
    UMath::Matrix4 m = UMath::Matrix4::kIdentity;
    m.v3 = {10.0f, 1, 5, 1};
    WTrigger *trigger = new WTrigger(m, {0.1f, 1, 0.1f}, &list.header, kOn);
    UMath::Vector4 filed = {10.6f, 1, 5, 0.1f};
    // A null old place makes this a plain insertion.
    WGridManagedDynamicElem::AddElem(nullptr, &filed, WGrid_kTrigger, trigger->GridID());
    for (bool simple : {false, true})
    {
        gFired.clear();
        TriggerBody body(simple, kTriggerFlag_BodyActivated);
        // Has to be small: 9.85 + 0.1 = 9.95 stays short of the cell edge at x 10, while the
        // default 0.5 would reach 10.35. A simple body searches up to 9.85 + 1.5 = 11.35.
        body.mRadius = 0.1f;
        body.mPos = {9.85f, 1, 5};
        WTriggerManager::Get().Update(kDt);
        EXPECT_EQ(gFired.size(), simple ? 1u : 0u) << simple;
    }
    // Names the place it was filed under; Unfile would use fPosRadius, which is centred on x 10
    // instead.
    WGridManagedDynamicElem::AddElem(&filed, nullptr, WGrid_kTrigger, trigger->GridID());
    delete trigger;
}
