/*
 * Follows gameplay triggers and markers from their attributes to the messages they send. Pack()
 * describes the instances, and Start() loads them, begins gameplay and discards what that posted.
 * Enter, inside and exit messages are queued and reach the global gHeard list when
 * EventManager::RunEvents() drains them. The tests drive triggers by direct notification, through
 * the registered event callback, and by moving a fake car under the world's trigger manager. The
 * last fixture adds an effect library to check how particle effects are lost and recreated.
 */
#include "gameplay/gtrigger.h"

#include "ai/itraffic_ai.h"
#include "base/chunk.h"
#include "base/message_system.h"
#include "events/event_dynamic_data.h"
#include "events/event_registry.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gicon.h"
#include "gameplay/gmanager.h"
#include "gameplay/gmessages.h"
#include "gameplay_fixture.h"
#include "render/emitter_system.h"
#include "sim/sim_fakes.h"
#include "support/emitter_writer.h"
#include "support/vault_writer.h"
#include "support/world_writer.h"
#include "world/wcollision_assets.h"
#include "world/wgrid.h"
#include "world/wtrigger_manager.h"
#include "world/wworld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using testsupport::AttribValue;
using testsupport::GameplayPackWriter;

namespace
{
// What reached "Gameplay": 'E'nter, 'I'nside, 'X'exit, with the sender's key and the body.
struct Heard
{
    char kind;
    uint32_t sender;
    HSIMABLE__ *element;
};
// Global because the handlers are plain functions without access to the fixture. Tests clear it
// before each step whose messages they count.
std::vector<Heard> gHeard;

// One body serves the three message types. The letter is a template argument, since a plain
// function has no other place to keep which type it was registered for.
template <typename M, char K>
void Hear(const M &m)
{
    gHeard.push_back({K, m.GetSender().GetCollectionKey(), m.GetElement()});
}

AttribValue Vec(float x, float y, float z)
{
    return AttribValue::Of(UMath::Vector3{x, y, z});
}

// A car for the trigger manager: a box of half size 0.5 m, AI-activated.
class Car : public UTL::COM::Object, public simtest::FakeISimable, public simtest::FakeIRigidBody
{
  public:
    // The COM object is the first base and so is constructed before the two fakes, which receive a
    // pointer to this object.
    Car() : UTL::COM::Object(2), FakeISimable(this), FakeIRigidBody(this) {}
    ISimable *GetOwner() const override { return const_cast<Car *>(this); }
    bool IsSimple() const override { return false; }
    float GetRadius() const override { return 0.5f; }
    const UMath::Vector3 &GetPosition() const override { return mPos; }
    const UMath::Vector3 &GetLinearVelocity() const override { return mVel; }
    using simtest::FakeISimable::GetLinearVelocity; // the simable's own, into a vector
    // Derived from mVel, so speed and velocity cannot disagree when a test changes one.
    float GetSpeed() const override { return std::sqrt(mVel.x * mVel.x + mVel.y * mVel.y + mVel.z * mVel.z); }
    void GetMatrix4(UMath::Matrix4 &matrix) const override { matrix = UMath::Matrix4::kIdentity; }
    void GetDimension(UMath::Vector3 &dimension) const override { dimension = {0.5f, 0.5f, 0.5f}; }
    UMath::Vector3 GetDimension() const override { return {0.5f, 0.5f, 0.5f}; }
    unsigned int GetTriggerFlags() const override { return kTriggerFlag_AIActivated; }
    // The car is its own rigid body, so the simable and the body report the same position and
    // velocity.
    IRigidBody *GetRigidBody() override { return this; }
    const IRigidBody *GetRigidBody() const override { return this; }
    bool IsOwnedByPlayer() const override { return false; }
    // Narrows the handle to the 32 bits of the event data's fhSimable field; it is usable there
    // only while the handle fits.
    unsigned int Handle() const { return static_cast<unsigned int>(reinterpret_cast<uintptr_t>(GetInstanceHandle())); }

    UMath::Vector3 mPos{};
    UMath::Vector3 mVel{};
};

// Differs from Car only in offering ITrafficAI, so a different outcome for the two comes down to
// that interface.
class TrafficCar : public Car, public ITrafficAI
{
  public:
    TrafficCar() : ITrafficAI(this) {}
    void StartDriving(float) override {}
};

class GTriggerTest : public testsupport::GameplayTest
{
  protected:
    void SetUp() override
    {
        GameplayTest::SetUp();
        gHeard.clear();
        const UCrc32 port("Gameplay");
        mHandlers.push_back(Vexil::Handler(&Hear<MTriggerEnter, 'E'>)._AddToPort(port));
        mHandlers.push_back(Vexil::Handler(&Hear<MTriggerInside, 'I'>)._AddToPort(port));
        mHandlers.push_back(Vexil::Handler(&Hear<MTriggerExit, 'X'>)._AddToPort(port));
    }
    void TearDown() override
    {
        // The handlers go first, so messages from ending gameplay can no longer reach gHeard.
        for (Vexil::_h_HHANDLER__ *h : mHandlers)
            Vexil::Handler::Destroy(h);
        // The manager may be gone already: GTriggerEffects::TearDown() shuts it down before it
        // calls this one.
        if (GManager::Exists() && GManager::Get()->GetInGameplay())
            GManager::Get()->EndGameplay();
        gHeard.clear();
        GameplayTest::TearDown();
    }

    // Triggers and a marker in "gpcore", in runtime axes around (20, 1, 20).
    static GameplayPackWriter Pack()
    {
        // Attribute positions use other axes than the runtime: (x, y, z) becomes (-y, z, x), so
        // (20, -20, 1) turns into (20, 1, 20). Keep this in mind when moving a trigger, because
        // the cars are placed in runtime axes.
        GameplayPackWriter pack;
        pack.Schema().Type("UMath::Vector3", 12);
        pack.Schema()
            .Class("gameplay")
            .Field("Position", "UMath::Vector3")
            .Field("Rotation", "float")
            .Field("Radius", "float")
            .Field("Dimensions", "UMath::Vector3")
            .Field("Width", "float")
            .Field("OneShot", "bool")
            .Field("FireOnExit", "bool")
            .Field("FlareSpacing", "float")
            .Field("ParticleEffect", "const char*");
        // These two templates derive from "trigger", and the collections based on them get their
        // kind flags that way.
        pack.Template("speedtrap", "trigger");
        pack.Template("finishline", "trigger");
        pack.Collection("gpcore", "mark", "marker").Set("Position", Vec(1, 2, 3)).Set("Rotation", 90.0f);
        // Has both Radius and Dimensions on purpose, to show which one decides the shape.
        pack.Collection("gpcore", "round", "trigger")
            .Set("Position", Vec(20, -20, 1))
            .Set("Radius", 10.0f)
            .Set("Dimensions", Vec(4, 6, 8));
        pack.Collection("gpcore", "boxed", "finishline").Set("Dimensions", Vec(4, 6, 8)).Set("OneShot", 1);
        pack.Collection("gpcore", "wide", "speedtrap").Set("Width", 20.0f);
        pack.Collection("gpcore", "gate", "trigger")
            .Set("Position", Vec(20, -20, 1))
            .Set("Radius", 1.0f)
            .Set("FireOnExit", 1);
        // Matches "gate" except for FireOnExit, so the tests that run both can put a missing exit
        // message down to that attribute.
        pack.Collection("gpcore", "quiet", "trigger").Set("Position", Vec(20, -20, 1)).Set("Radius", 1.0f);
        pack.Collection("gpcore", "flared", "trigger")
            .Set("Position", Vec(20, -20, 1))
            .Set("Radius", 1.0f)
            .Set("FlareSpacing", 2.0f)
            .Set("ParticleEffect", AttribValue::String("smoke"));
        return pack;
    }
    void Start()
    {
        PutPack(Pack());
        StartUp();
        GManager::Get()->BeginGameplay();
        // Beginning gameplay may post messages of its own; they are delivered and dropped here so
        // that later counts start from zero.
        EventManager::RunEvents();
        gHeard.clear();
    }
    template <typename T>
    T *Find(const char *name)
    {
        // Returns null both for an unknown key and for an instance of another type. The type is
        // compared before the downcast, which does no check itself.
        GRuntimeInstance *i = GManager::Get()->FindInstance(Attrib::StringToKey(name));
        return i != nullptr && i->GetType() == T::kType ? static_cast<T *>(i) : nullptr;
    }
    int Count(char kind) const
    {
        int n = 0;
        for (const Heard &h : gHeard)
            n += h.kind == kind;
        return n;
    }

    std::vector<Vexil::_h_HHANDLER__ *> mHandlers;
};

// The tolerance absorbs rounding in rotated vectors: a right angle in floats does not give an
// exact zero.
void ExpectNear(const UMath::Vector3 &v, float x, float y, float z)
{
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
}
} // namespace

TEST_F(GTriggerTest, MarkerAndVolumesFromTheirAttributes)
{
    Start();
    GMarker *marker = Find<GMarker>("mark");
    ASSERT_NE(marker, nullptr);
    // Attribute (1, 2, 3) becomes (-2, 3, 1) at run time, and a rotation of 90 points along
    // negative x.
    ExpectNear(marker->GetPosition(), -2, 3, 1);
    ExpectNear(marker->GetDirection(), -1, 0, 0);

    // Radius wins over Dimensions: a cylinder of radius 10.
    GTrigger *round = Find<GTrigger>("round");
    ASSERT_NE(round, nullptr);
    const WTrigger &r = round->GetWorldTrigger();
    EXPECT_EQ(r.Shape(), unsigned(kTriggerShape_Cylinder));
    EXPECT_EQ(r.Type(), unsigned(kTriggerType_Standard));
    EXPECT_EQ(r.fPosRadius.w, 10.0f);
    EXPECT_EQ(r.fMatRow0Width.w, 20.0f);
    EXPECT_EQ(r.fMatRow2Length.w, 20.0f);
    // The stored height is doubled: radius 10 gives 40 here, while below a dz of 8 gives 16 and
    // the default of 50 gives 100.
    EXPECT_EQ(r.fHeight, 40.0f);
    ExpectNear({r.fPosRadius.x, r.fPosRadius.y, r.fPosRadius.z}, 20, 1, 20);
    EXPECT_EQ(r.Flags(), GTrigger::kWorldTriggerFlags);

    // Dimensions (dx, dy, dz) give a box of (dy, dz, dx); OneShot adds its flag.
    const WTrigger &b = Find<GTrigger>("boxed")->GetWorldTrigger();
    EXPECT_EQ(b.Shape(), unsigned(kTriggerShape_Box));
    EXPECT_EQ(b.fMatRow0Width.w, 6.0f);
    EXPECT_EQ(b.fMatRow2Length.w, 4.0f);
    EXPECT_EQ(b.fHeight, 16.0f);
    // For a box, the radius is half the diagonal of its ground rectangle; height plays no part.
    // Width 6 and length 4 give sqrt(3 * 3 + 2 * 2). The wide trigger gives sqrt(10 * 10 + 0.5 *
    // 0.5) in the same way.
    EXPECT_FLOAT_EQ(b.fPosRadius.w, std::sqrt(9.0f + 4.0f));
    EXPECT_EQ(b.Flags(), GTrigger::kWorldTriggerFlags | kTriggerFlag_OneShot);

    // Width alone: 20 x 50 x 1.
    const WTrigger &w = Find<GTrigger>("wide")->GetWorldTrigger();
    EXPECT_EQ(w.fMatRow0Width.w, 20.0f);
    EXPECT_EQ(w.fHeight, 100.0f);
    EXPECT_EQ(w.fMatRow2Length.w, 1.0f);
    EXPECT_FLOAT_EQ(w.fPosRadius.w, std::sqrt(100.25f));
}

// A race counts the toll booths it is to pass: the enabled ones.
TEST_F(GTriggerTest, ARaceCountsOnlyTheEnabledTollBooths)
{
    // Goes through the steps of Start() by hand because this pack needs two booths that Pack()
    // does not have.
    GameplayPackWriter pack = Pack();
    pack.Template("#76720F56", "trigger");
    pack.Collection("gpcore", "booth_a", "#76720F56").Set("Radius", 5.0f);
    pack.Collection("gpcore", "booth_b", "#76720F56").Set("Radius", 5.0f);
    PutPack(pack);
    StartUp();
    GManager::Get()->BeginGameplay();
    EventManager::RunEvents();
    GTrigger *a = Find<GTrigger>("booth_a");
    GTrigger *b = Find<GTrigger>("booth_b");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Makes sure that the template produced the booth flag; without it the race would have nothing
    // to count.
    ASSERT_NE(a->GetFlags() & GRuntimeInstance::kFlag_TriggerTollbooth, 0);
    // Both states are set explicitly and before SetRacing(), so the count does not depend on how a
    // booth starts out.
    a->Enable(true);
    b->Enable(false);
    GRaceStatus race(nullptr);
    race.SetRacing();
    EXPECT_EQ(race.GetNumRaceTollbooths(), 1);
    // Switches the booth off again and drains the queue while the race object is still alive.
    a->Enable(false);
    EventManager::RunEvents();
}

TEST_F(GTriggerTest, KindsAndTheOwnEventList)
{
    Start();
    GTrigger *wide = Find<GTrigger>("wide");
    EXPECT_NE(wide->GetFlags() & GRuntimeInstance::kFlag_TriggerSpeedTrap, 0);
    EXPECT_NE(Find<GTrigger>("boxed")->GetFlags() & GRuntimeInstance::kFlag_TriggerFinishLine, 0);
    // "round" derives straight from "trigger", so it has none of the flags in this range.
    EXPECT_EQ(Find<GTrigger>("round")->GetFlags() & 0xFF00, 0);
    // A speed trap that is not the open world's gets the in-race icon.
    ASSERT_NE(wide->GetIcon(), nullptr);
    EXPECT_EQ(wide->GetIcon()->GetType(), GIcon::kType_SpeedTrapInRace);
    EXPECT_EQ(Find<GTrigger>("boxed")->GetIcon(), nullptr) << "a finish line has none";

    const BRISQ::EventList *list = wide->GetWorldTrigger().fEvents;
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->fNumEvents, 1u);
    const BRISQ::EventStaticData *entry = list->GetEntry(0);
    EXPECT_EQ(entry->fEventID, 0xC34649C0u);
    EXPECT_EQ(entry->fEventSize, 8u);
    EXPECT_EQ(entry->fDataOffset, 16u);
    // The 8 bytes of data are two 32-bit words. The second is the trigger's own key, the word that
    // the event callback is given to find the trigger again.
    const auto *data = reinterpret_cast<const uint32_t *>(entry->GetData());
    EXPECT_EQ(data[1], Attrib::StringToKey("wide"));
}

TEST(GTriggerMath, FlaresAcrossTheDirection)
{
    UMath::Vector3 at[2];
    const UMath::Vector3 centre{5, 1, 5};
    // A spacing of 0 gives a single flare at the centre. Otherwise there are two, so the output
    // array needs room for both.
    ASSERT_EQ(GTriggerMath::FlarePositions(0.0f, centre, {0, 0, 1}, at), 1);
    ExpectNear(at[0], 5, 1, 5);
    // The flares sit at the spacing on either side, at right angles to the direction. Facing along
    // z from x = 5 with spacing 3, they land at x = 2 and x = 8, so they are twice the spacing
    // apart.
    ASSERT_EQ(GTriggerMath::FlarePositions(3.0f, centre, {0, 0, 1}, at), 2);
    ExpectNear(at[0], 2, 1, 5);
    ExpectNear(at[1], 8, 1, 5);
    const float apart = std::hypot(at[1].x - at[0].x, at[1].z - at[0].z);
    EXPECT_FLOAT_EQ(apart, 6.0f);
    // The two axis conversions must undo each other; a change to one needs the matching change in
    // the other.
    ExpectNear(GTriggerMath::ToWorld(GTriggerMath::ToRuntime({1, 2, 3})), 1, 2, 3);
}

TEST_F(GTriggerTest, ActivationReferencesSwitchRegistration)
{
    Start();
    GTrigger *t = Find<GTrigger>("gate");
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->IsEnabled());
    EXPECT_FALSE(t->IsRegistered());
    struct Step
    {
        bool add;
        int count;
        bool enabled;
    };
    // The trigger is registered on the way from 0 to 1 and taken out on the way from 1 to 0; the
    // steps between 1 and 2 change only the count. The extra removal at the end must leave 0: a
    // count of -1 would swallow the next activation.
    for (const Step &s :
         {Step{true, 1, true}, Step{true, 2, true}, Step{false, 1, true}, Step{false, 0, false}, Step{false, 0, false}})
    {
        if (s.add)
            t->AddActivationReference();
        else
            t->RemoveActivationReference();
        EXPECT_EQ(t->GetActivationReferenceCount(), s.count);
        EXPECT_EQ(t->IsEnabled(), s.enabled);
        EXPECT_EQ(t->IsRegistered(), s.enabled);
        EXPECT_EQ(t->GetWorldTrigger().IsEnabled(), s.enabled);
    }
}

TEST_F(GTriggerTest, NotificationsPostEnterInsideAndExit)
{
    Start();
    Car car;
    for (const char *name : {"gate", "quiet"})
    {
        gHeard.clear();
        GTrigger *t = Find<GTrigger>(name);
        // Stimulus 1 reports an entry, 3 a stay and 2 an exit. The first 1 posts both an enter and
        // an inside. The repeated 1, the 3 and the null car together add one more inside and no
        // second enter, which gives the totals of 1 and 2.
        t->NotifySimableTrigger(&car, 1);
        t->NotifySimableTrigger(&car, 1);
        t->NotifySimableTrigger(&car, 3);
        t->NotifySimableTrigger(nullptr, 1);
        EXPECT_TRUE(t->IsInside(&car));
        // The car leaves the trigger's record of who is inside even for "quiet", which posts no
        // exit message.
        t->NotifySimableTrigger(&car, 2);
        EXPECT_FALSE(t->IsInside(&car));
        EXPECT_TRUE(gHeard.empty()); // posted, delivered at the drain
        EventManager::RunEvents();
        const bool fireOnExit = std::string(name) == "gate";
        EXPECT_EQ(Count('E'), 1) << name;
        EXPECT_EQ(Count('I'), 2) << name;
        EXPECT_EQ(Count('X'), fireOnExit ? 1 : 0) << name;
        ASSERT_FALSE(gHeard.empty());
        EXPECT_EQ(gHeard[0].sender, Attrib::StringToKey(name));
        EXPECT_EQ(gHeard[0].element, car.GetInstanceHandle());
    }
}

TEST_F(GTriggerTest, InternalEventIgnoresTrafficAndUnknownKeys)
{
    Start();
    // The same id that the trigger's own event list carries, so the callback found here is the one
    // that list leads to.
    MakeEventCallback make = RegisterEvent::LookupEvent(0xC34649C0u);
    ASSERT_NE(make, nullptr);
    Car car;
    TrafficCar traffic;
    struct Row
    {
        unsigned int handle;
        uint32_t key;
        int heard;
    };
    const uint32_t gate = Attrib::StringToKey("gate");
    // The ordinary car is heard twice, as enter and inside. Traffic, a zero handle and an unknown
    // key give nothing. The last row uses a key that does exist but belongs to a marker, so
    // finding an instance is not enough: it has to be a trigger.
    for (const Row &row : {Row{car.Handle(), gate, 2}, Row{traffic.Handle(), gate, 0}, Row{0, gate, 0},
                           Row{car.Handle(), 0x1234u, 0}, Row{car.Handle(), Attrib::StringToKey("mark"), 0}})
    {
        gHeard.clear();
        uint32_t data[4] = {0xC34649C0u, row.key, 0, 0};
        // The callback gets only the static data as an argument. The car and the stimulus travel
        // through this global, which must be filled in before the call.
        gEventDynamicData = EventDynamicData{};
        gEventDynamicData.fhSimable = row.handle;
        gEventDynamicData.fTriggerStimulus = 1;
        make(data);
        EventManager::RunEvents();
        EXPECT_EQ(static_cast<int>(gHeard.size()), row.heard);
    }
    // The handle refers to a car that is about to be destroyed, so the global is cleared for
    // whatever runs next.
    gEventDynamicData = EventDynamicData{};
}

// A car driven through the world's trigger manager reaches the gameplay trigger.
TEST_F(GTriggerTest, CarDrivenThroughTheWorldTrigger)
{
    Start();
    // The world has to exist before the loader below is given its chunk.
    WWorld::Init();
    testsupport::WorldDesc desc(0, 0, 10, 4, 4);
    // 16 is the 4 by 4 grid described above, so both have to change together.
    for (uint32_t cell = 0; cell < 16; ++cell)
        desc.File(cell, WGrid_kRoadSegment, 100 + cell);
    testsupport::UBlock world(desc.Chunk());
    bChunk *chunk = reinterpret_cast<bChunk *>(world.Data());
    // Calls the registered loader directly, as there is no chunk file to read. The buffer must
    // stay alive until the unloader gets the same chunk at the end.
    ASSERT_EQ(bChunkLoader::FindLoader(0x3B800)->GetLoaderFunction()(chunk), 1);
    ASSERT_TRUE(WTriggerManager::Exists());

    struct Run
    {
        const char *name;
        bool traffic;
        int enters, insides, exits;
    };
    // The positions 19.5, 20 and 20.5 lie within the trigger around x = 20, while 15 and 25 lie
    // outside. That makes one enter, three insides and, with FireOnExit, one exit. The traffic car
    // takes the same path unheard.
    for (const Run &run : {Run{"gate", false, 1, 3, 1}, Run{"quiet", false, 1, 3, 0}, Run{"gate", true, 0, 0, 0}})
    {
        gHeard.clear();
        GTrigger *t = Find<GTrigger>(run.name);
        // Without a reference the trigger is not registered, and the trigger manager would have
        // nothing to find.
        t->AddActivationReference();
        // A new car for each run, so that no run starts with a car the trigger already knows.
        std::unique_ptr<Car> car(run.traffic ? new TrafficCar : new Car);
        car->mVel = {1, 0, 0};
        for (float x : {15.0f, 19.5f, 20.0f, 20.5f, 25.0f})
        {
            car->mPos = {x, 1, 20};
            // One update for each position: a place the car skips between two updates is never
            // sampled, so the list of positions fixes the number of insides.
            WTriggerManager::Get().Update(0.1f);
            EventManager::RunEvents();
        }
        EXPECT_EQ(Count('E'), run.enters) << run.name;
        EXPECT_EQ(Count('I'), run.insides) << run.name;
        EXPECT_EQ(Count('X'), run.exits) << run.name;
        t->RemoveActivationReference();
        // Switched off and taken out of the grid: nothing more.
        gHeard.clear();
        car->mPos = {20, 1, 20};
        WTriggerManager::Get().Update(0.1f);
        EventManager::RunEvents();
        EXPECT_TRUE(gHeard.empty());
    }
    // The world is closed before its chunk is unloaded.
    WWorld::Get()->Close();
    bChunkLoader::FindLoader(0x3B800)->GetUnloaderFunction()(chunk);
    if (WCollisionAssets::Exists())
        WCollisionAssets::Shutdown();
}

namespace
{
// The effect library the triggers' particle effects come from.
std::vector<uint8_t> EffectVault()
{
    // The effect name has to match the ParticleEffect attribute of "flared", or that trigger finds
    // no effect.
    return testsupport::SimpleEffectVault("fx", {"smoke"}, false);
}

class GTriggerEffects : public GTriggerTest
{
  protected:
    void SetUp() override
    {
        GTriggerTest::SetUp();
        EmitterSystem::Init();
    }
    // The gameplay classes' database first, then the effect library on it.
    void StartWithEffects()
    {
        PutPack(Pack());
        // Loaded before StartUp() and BeginGameplay(), so the library is in place by the time
        // triggers exist.
        mEffects = std::make_unique<testsupport::PackLoader>(EffectVault(), "GLOBAL\\FX.BIN");
        ASSERT_NE(mEffects->Load("fx"), nullptr);
        StartUp();
        GManager::Get()->BeginGameplay();
        EventManager::RunEvents();
    }
    void TearDown() override
    {
        // The emitter system is reset while the effect data is still loaded; the race database and
        // the manager follow, and the vault goes last of these.
        testsupport::ResetEmitterSystem();
        // The effect vault goes before the fixture checks that nothing stays registered.
        GRaceDatabase::Shutdown();
        GManager::Shutdown();
        mEffects.reset();
        GTriggerTest::TearDown();
    }
    std::unique_ptr<testsupport::PackLoader> mEffects;
};

// Destroying every group tells each trigger its effects are gone; refreshing the world's effects
// gives them back, one per flare, placed either side of the trigger.
TEST_F(GTriggerEffects, WorldRefreshRecreatesTriggerEffects)
{
    StartWithEffects();
    GTrigger *flared = Find<GTrigger>("flared");
    ASSERT_NE(flared, nullptr);
    flared->RefreshParticleEffects();
    ASSERT_NE(flared->GetParticleEffect(0), nullptr);
    ASSERT_NE(flared->GetParticleEffect(1), nullptr);
    // The trigger holds pointers to its effects, so it has to be told when they are destroyed;
    // otherwise the pointers would dangle.
    gEmitterSystem.DestroyAllGroups();
    EXPECT_EQ(flared->GetParticleEffect(0), nullptr);
    EXPECT_EQ(flared->GetParticleEffect(1), nullptr);
    gEmitterSystem.RefreshWorldEffects();
    ASSERT_NE(flared->GetParticleEffect(0), nullptr);
    ASSERT_NE(flared->GetParticleEffect(1), nullptr);
    const bMatrix4 &a = *flared->GetParticleEffect(0)->GetLocalWorld();
    const bMatrix4 &b = *flared->GetParticleEffect(1)->GetLocalWorld();
    // The matrix row v3 holds the position. Comparing the distance keeps the check independent of
    // which way the trigger faces.
    const float dx = a.v3.x - b.v3.x, dy = a.v3.y - b.v3.y, dz = a.v3.z - b.v3.z;
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 4.0f, 1e-4f); // two flares 2 m either side
    GTrigger *quiet = Find<GTrigger>("quiet");
    ASSERT_NE(quiet, nullptr);
    EXPECT_EQ(quiet->GetParticleEffect(0), nullptr); // no effect named
}
} // namespace
