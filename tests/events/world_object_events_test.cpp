// The world-object and sequencer events: stimuli to one system or a whole engine (the "this" name,
// the queue-mode names, the area's strict radius), resets, dynamic zones, waking props and cars,
// effects stopped and the trucks that lost their load.
#include "base/bprintf.h"
#include "base/chunk.h"
#include "base/message_system.h"
#include "base/string_hash.h"
#include "events/event_catalogue.h"
#include "events/event_dynamic_data.h"
#include "events/event_registry.h"
#include "gameplay/gmessages.h"
#include "main/event_queue.h"
#include "main/event_sequencer.h"
#include "physics/iscenery_model.h"
#include "physics/vehicle_class.h"
#include "sim/iattachable.h"
#include "sim/sim_attachments.h"
#include "support/ai_fixture.h"
#include "support/chunk_writer.h"
#include "support/event_seq_writer.h"
#include "support/model_fake.h"
#include "support/report_log.h"
#include "support/track_writer.h"
#include "support/udata_writer.h"
#include "track/path_zone.h"
#include "track/track_path.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ES = EventSequencer;

namespace
{
// An engine that notes what it is asked to do as "Operation args".
class EngineFake : public UTL::COM::Object, public ES::IEngine
{
  public:
    EngineFake() : UTL::COM::Object(1), ES::IEngine(this) {}
    unsigned int Handle() const { return static_cast<unsigned int>(reinterpret_cast<uintptr_t>(GetInstanceHandle())); }

    // Returns null, so a stimulus or reset aimed at a named system ends after this lookup. The log
    // line is then the proof that the event chose one system and not the whole engine.
    ES::System *FindSystem(unsigned int id) override
    {
        log.push_back("FindSystem " + std::to_string(id));
        return nullptr;
    }
    // The form for the whole engine; the overload that also takes a system id aborts below. The
    // mode is logged as its number, the same way Stimulus writes it.
    bool ProcessStimulus(unsigned int stimulus, float, ES::IContext *, ES::QueueMode mode) override
    {
        log.push_back("ProcessStimulus " + std::to_string(stimulus) + " " + std::to_string(mode));
        return true;
    }
    void Reset(float) override { log.push_back("Reset"); }

    // Operations the events are not expected to use. Aborting makes an unplanned call stop the run
    // at once, where a dummy result could go unnoticed.
    void Release() override { std::abort(); }
    const char *Name() const override { std::abort(); }
    void Relocate(unsigned int) override { std::abort(); }
    void Unload() override { std::abort(); }
    ES::IContext *GetContext() const override { std::abort(); }
    void SetContext(ES::IContext *) override { std::abort(); }
    unsigned int NumSystems() const override { std::abort(); }
    unsigned int GetSystemID(unsigned int) const override { std::abort(); }
    ES::System *GetSystemByIndex(unsigned int) override { std::abort(); }
    bool AnySystemInAction() const override { std::abort(); }
    void SetAllSystemsState(float, unsigned int) override { std::abort(); }
    bool ProcessStimulus(unsigned int, unsigned int, float, ES::IContext *, ES::QueueMode) override { std::abort(); }
    bool Trigger(float, ES::IContext *, ES::QueueMode) override { std::abort(); }
    bool FireEventTag(unsigned int, ES::IContext *) override { std::abort(); }
    void Flush() override { std::abort(); }
    void Stop(float, bool, ES::IContext *) override { std::abort(); }
    void Complete(float, bool, ES::IContext *) override { std::abort(); }
    void Pause(float, ES::IContext *) override { std::abort(); }
    void Resume(float, ES::IContext *) override { std::abort(); }
    void SetVerbose(bool) override { std::abort(); }

    std::vector<std::string> log;
};

std::string Stimulus(const char *name, ES::QueueMode mode)
{
    return "ProcessStimulus " + std::to_string(stringhash32(name)) + " " + std::to_string(mode);
}

class WorldObjectEventsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Vexil::System::Init();
        EventManager::Init();
        gEventDynamicData = EventDynamicData{};
    }
    void TearDown() override
    {
        EventManager::RunEvents();
        gEventDynamicData = EventDynamicData{};
    }
};
} // namespace

TEST_F(WorldObjectEventsTest, TheAreaRadiusIsStrictAndItsStimuliRunInTheSameDrain)
{
    EngineFake atTen, inside;
    testsupport::ModelFake far, near, unsequenced;
    // Exactly on the radius of 10 and so outside it, while 9.99 is inside: the comparison is
    // strict.
    far.At(10.0f, 0.0f, 0.0f);
    far.engine = &atTen;
    near.At(0.0f, 9.99f, 0.0f);
    near.engine = &inside;
    // No handle reaches the event: it finds the models itself and takes their engines from them.
    // This one is given no engine and must be passed over.
    unsequenced.At(1.0f, 0.0f, 0.0f);

    // A system named "this" outside a sequencer becomes no name: the whole engine.
    new EProcessAreaStimulus(UCrc32("this"), UCrc32("go"), UCrc32(), 10.0f, UMath::Vector4{0, 0, 0, 1});
    EventManager::RunEvents();
    EXPECT_TRUE(atTen.log.empty());
    // One drain was enough for the area event and for the stimulus it sends on. The empty mode
    // name gives QUEUE_ALLOW.
    EXPECT_EQ(inside.log, std::vector<std::string>{Stimulus("go", ES::QUEUE_ALLOW)});
    EXPECT_FALSE(EventManager::EventsQueued());
}

TEST_F(WorldObjectEventsTest, QueueModesByNameAndAnUnknownKeyReportedOnce)
{
    EngineFake engine;
    const struct
    {
        const char *key; // null: no name
        ES::QueueMode mode;
    } cases[] = {{nullptr, ES::QUEUE_ALLOW},           {"QUEUE_DISABLE", ES::QUEUE_DISABLE},
                 {"QUEUE_SHALLOW", ES::QUEUE_SHALLOW}, {"QUEUE_ALLOW", ES::QUEUE_ALLOW},
                 {"QUEUE_FLUSH", ES::QUEUE_FLUSH},     {"QUEUE_ABORT", ES::QUEUE_ABORT}};
    // Made before the first event so that it catches what the events report; the known names, and
    // no name, must leave it empty.
    testsupport::ReportLog reports;
    for (const auto &c : cases)
    {
        engine.log.clear();
        new EProcessStimulus(UCrc32(), UCrc32("go"), UCrc32(c.key), engine.Handle(), 0);
        EventManager::RunEvents();
        EXPECT_EQ(engine.log, std::vector<std::string>{Stimulus("go", c.mode)}) << (c.key ? c.key : "(none)");
    }
    EXPECT_EQ(reports.Text(), "");

    engine.log.clear();
    // An unknown name still sends the stimulus, with QUEUE_ALLOW as the fallback, and adds a
    // report.
    new EProcessStimulus(UCrc32(), UCrc32("go"), UCrc32("QUEUE_SOMETIMES"), engine.Handle(), 0);
    EventManager::RunEvents();
    EXPECT_EQ(engine.log, std::vector<std::string>{Stimulus("go", ES::QUEUE_ALLOW)});
    char key[16];
    // The event is given the hash of the name, so the report shows the key in hex. Eight digits
    // and the terminator fit the 16 bytes.
    std::snprintf(key, sizeof(key), "%08x", stringhash32("QUEUE_SOMETIMES"));
    EXPECT_NE(reports.Text().find(key), std::string::npos) << reports.Text();
    EXPECT_EQ(reports.Text().find("data error"), reports.Text().rfind("data error")) << "reported once";
}

TEST_F(WorldObjectEventsTest, ThisNamesTheFiringSystemAndAResetNeedsAName)
{
    EngineFake engine;
    // The last argument is the firing system, which replaces the name "this": 7 gives FindSystem
    // 7, while "lights" is looked up by its own hash.
    new EProcessStimulus(UCrc32("this"), UCrc32("go"), UCrc32(), engine.Handle(), 7);
    new EProcessStimulus(UCrc32("lights"), UCrc32("go"), UCrc32(), engine.Handle(), 7);
    // With no firing system "this" becomes no name. A stimulus would then go to the whole engine,
    // but a system reset does nothing, so this event leaves no log line; the next one looks up
    // system 9.
    new EResetSystem(UCrc32("this"), engine.Handle(), 0);
    new EResetSystem(UCrc32("this"), engine.Handle(), 9);
    new EResetSequencer(engine.Handle());
    new EProcessStimulus(UCrc32(), UCrc32("go"), UCrc32(), 0, 0); // no engine
    EventManager::RunEvents();
    EXPECT_EQ(engine.log,
              (std::vector<std::string>{"FindSystem 7", "FindSystem " + std::to_string(stringhash32("lights")),
                                        "FindSystem 9", "Reset"}));
}

namespace
{
// The systems that fired lists of the test event.
constexpr unsigned int kSeqNoteEvent = 0x0B1EC7A5u;
// A set, since one answer may fire several records of a list: it shows which systems answered, not
// how often.
std::set<unsigned int> gFiringSystems;
Event *NoteFiringSystem(const void *)
{
    // Read while the list fires, when the context still names the system that fired it.
    gFiringSystems.insert(gEventDynamicData.fEventSeqSystem);
    return nullptr;
}
RegisterEvent gRegisterSeqNote(kSeqNoteEvent, &NoteFiringSystem, nullptr, nullptr);
} // namespace

// A real engine of two systems (1 and 2), both answering "go" with lists of the test event.
class SequencerStimulusTest : public WorldObjectEventsTest
{
  protected:
    void SetUp() override
    {
        WorldObjectEventsTest::SetUp();
        ES::Init(0.0f);
        testsupport::ChunkWriter c;
        testsupport::WriteSequenceChunk(c, testsupport::EventSequenceBlock("AreaTest", kSeqNoteEvent));
        // Kept as a member, because the loader is given this memory in place and the unloader
        // needs the same block again.
        mChunk = std::make_unique<testsupport::UBlock>(c.Bytes());
        mLoader = bChunkLoader::FindLoader(0x3B811);
        // A failed assertion ends the set-up here but the tear-down still runs, which is why it
        // tests both pointers for null.
        ASSERT_NE(mLoader, nullptr);
        ASSERT_EQ(mLoader->GetLoaderFunction()(Chunk()), 1);
        mEngine = ES::Create(nullptr, nullptr, UCrc32("AreaTest"), 0.0f, 1.0f);
        ASSERT_NE(mEngine, nullptr);
        // Creating the engine may already fire lists, and an earlier test leaves its entries, so
        // the set starts empty.
        gFiringSystems.clear();
    }
    void TearDown() override
    {
        // The engine is released before the chunk its sequences came from is unloaded.
        if (mEngine != nullptr)
            mEngine->Release();
        if (mLoader != nullptr)
            mLoader->GetUnloaderFunction()(Chunk());
        ES::Init(0.0f);
        WorldObjectEventsTest::TearDown();
    }
    bChunk *Chunk() { return reinterpret_cast<bChunk *>(mChunk->Data()); }
    unsigned int Handle() const
    {
        return static_cast<unsigned int>(reinterpret_cast<uintptr_t>(mEngine->GetInstanceHandle()));
    }

    std::unique_ptr<testsupport::UBlock> mChunk;
    bChunkLoader *mLoader = nullptr;
    ES::IEngine *mEngine = nullptr;
};

TEST_F(SequencerStimulusTest, ThisFromAWorldTriggerReachesEverySystemAndFromASystemOnlyIt)
{
    new EProcessStimulus(UCrc32("this"), UCrc32("go"), UCrc32(), Handle(), 2);
    EventManager::RunEvents();
    EXPECT_EQ(gFiringSystems, std::set<unsigned int>{2});

    gFiringSystems.clear();
    // Puts system 2 back before the second stimulus. The set is cleared again afterwards, so
    // whatever the reset fires is not taken for an answer to "go".
    mEngine->Reset(0.0f);
    gFiringSystems.clear();
    new EProcessStimulus(UCrc32("this"), UCrc32("go"), UCrc32(), Handle(), 0);
    EventManager::RunEvents();
    EXPECT_EQ(gFiringSystems, (std::set<unsigned int>{1, 2}));
}

TEST_F(WorldObjectEventsTest, DynamicZonesAtThePointSwitchTogether)
{
    // Zones in world axes: the simulation point (x 3, z 7) is the world point (7, -3).
    std::vector<uint8_t> zones;
    const struct
    {
        bVector2 min, max;
        eTrackPathZoneType type;
    } specs[] = {
        {bVector2(0, -10), bVector2(10, 0), TRACK_PATH_ZONE_DYNAMIC},
        {bVector2(5, -5), bVector2(8, -1), TRACK_PATH_ZONE_DYNAMIC},
        {bVector2(-10, 0), bVector2(0, 10), TRACK_PATH_ZONE_DYNAMIC}, // holds (-3, 7), the axes unswapped
        {bVector2(0, -10), bVector2(10, 0), TRACK_PATH_ZONE_TUNNEL},
    };
    // Byte offsets and not pointers, since the vector may move its storage while zones are
    // appended.
    std::vector<size_t> at;
    for (const auto &s : specs)
    {
        std::vector<uint8_t> zone = testsupport::PredictionZone(s.min, s.max, {});
        reinterpret_cast<TrackPathZone *>(zone.data())->Type = s.type;
        at.push_back(zones.size());
        zones.insert(zones.end(), zone.begin(), zone.end());
    }
    ASSERT_TRUE(
        TheTrackPathManager.SetZones(reinterpret_cast<TrackPathZone *>(zones.data()), static_cast<int>(zones.size())));
    // Reads the test's own buffer: the manager uses the zones in place, so the changes show up
    // here.
    auto visit = [&](size_t i) { return reinterpret_cast<const TrackPathZone *>(zones.data() + at[i])->VisitInfo; };

    const UMath::Vector4 point = {3.0f, 100.0f, 7.0f, 1.0f};
    // World x is the point's z and world y is minus its x, giving (7, -3); the height of 100 plays
    // no part. That lies in the first two boxes. The fourth has the first one's box but is a
    // tunnel, so it stays 0.
    new EDynamicRegion(1, point, UMath::Vector4{}, UMath::Vector4{}, 0);
    EventManager::RunEvents();
    EXPECT_EQ(visit(0), 1);
    EXPECT_EQ(visit(1), 1);
    EXPECT_EQ(visit(2), 0);
    EXPECT_EQ(visit(3), 0);
    new EDynamicRegion(0, point, UMath::Vector4{}, UMath::Vector4{}, 0);
    EventManager::RunEvents();
    EXPECT_EQ(visit(0), 0);
    EXPECT_EQ(visit(1), 0);
    // The manager still points into the local buffer, so it must let go before that is destroyed.
    TheTrackPathManager.Clear();
}

namespace
{
class SleepingProp : public testsupport::ModelFake, public ISceneryModel
{
  public:
    SleepingProp() : testsupport::ModelFake(1), ISceneryModel(this) {}
    bool GetSceneryTransform(UMath::Matrix4 &) const override { return false; }
    void RestoreScene() override {}
    int GetSpawnerID() const override { return 0; }
    void WakeUp() override { log.push_back("WakeUp"); }
    bool IsExcluded(unsigned int) const override { return false; }
};

// A car (or truck) with its vehicle interface; it can be attached to another object.
class Rig : public aitest::TestCar, public IAttachable
{
  public:
    class Vehicle : public aitest::TestVehicle
    {
      public:
        Vehicle(Rig &rig, const UCrc32 &type) : aitest::TestVehicle(rig), mClass(type) {}
        // A counter, so that the test can require exactly one activation.
        void Activate() override { ++activations; }
        const UCrc32 &GetVehicleClass() const override { return mClass; }
        int activations = 0;

      private:
        UCrc32 mClass;
    };

    Rig(unsigned int id, const UCrc32 &type) : IAttachable(this), vehicle(*this, type), mID(id) {}
    // The id that the traffic speed message carries, which is how the test tells the trucks apart.
    unsigned int GetWorldID() const override { return mID; }
    Sim::Attachments *GetAttachments() const override { return attachments.get(); }
    bool Attach(UTL::COM::IUnknown *other) override { return attachments->Attach(other); }
    bool Detach(UTL::COM::IUnknown *other) override { return attachments->Detach(other); }
    bool IsAttached(const UTL::COM::IUnknown *other) const override { return attachments->IsAttached(other); }
    void OnAttached(IAttachable *) override {}
    void OnDetached(IAttachable *) override {}
    unsigned int Handle() const { return static_cast<unsigned int>(reinterpret_cast<uintptr_t>(GetInstanceHandle())); }

    Vehicle vehicle;
    std::unique_ptr<Sim::Attachments> attachments{new Sim::Attachments(this)};

  private:
    unsigned int mID;
};

std::vector<unsigned int> gStopped;
void HearTrafficSpeed(const MSetTrafficSpeed &message)
{
    // A stop is a message with both speeds 0 and the fix flag 1; the ids are kept in order of
    // arrival.
    EXPECT_EQ(message.GetSpeedDefault(), 0.0f);
    EXPECT_EQ(message.GetSpeedHighway(), 0.0f);
    EXPECT_EQ(message.GetFixSpeed(), 1u);
    gStopped.push_back(message.GetID());
}
} // namespace

TEST_F(WorldObjectEventsTest, WakingWakesAPropOrActivatesAParkedCar)
{
    SleepingProp prop;
    Rig parked(1, VehicleClass::CAR);
    testsupport::ModelFake car, statue;
    // The event gets the model's handle and must go through its simable to reach the parked car.
    // The statue has no scenery interface and is given no simable, so nothing happens to it.
    car.simable = &parked;
    new EWakeObject(prop.Handle());
    new EWakeObject(car.Handle());
    new EWakeObject(statue.Handle());
    new EWakeObject(0);
    EventManager::RunEvents();
    EXPECT_EQ(prop.log, std::vector<std::string>{"WakeUp"});
    EXPECT_EQ(parked.vehicle.activations, 1);
    EXPECT_TRUE(statue.log.empty());
}

TEST_F(WorldObjectEventsTest, AnEmptyEffectNameStopsNothing)
{
    testsupport::ModelFake model;
    // No name must not be taken as every effect: this one leaves no log line, while "smoke" stops
    // one effect and EStopObjectEffects all of them.
    new EStopObjectEffect(UCrc32(), model.Handle());
    new EStopObjectEffect(UCrc32("smoke"), model.Handle());
    new EStopObjectEffects(model.Handle());
    new EHideObject(model.Handle());
    EventManager::RunEvents();
    char smoke[16];
    std::snprintf(smoke, sizeof(smoke), "%08X", stringhash32("smoke"));
    EXPECT_EQ(model.log, (std::vector<std::string>{std::string("StopEffect ") + smoke, "StopEffects", "HideModel"}));
}

TEST_F(WorldObjectEventsTest, ALostLoadStopsEachTractorPullingIt)
{
    // Added before the first event and removed at the end, so that it does not go on hearing
    // messages in later tests.
    const auto key = Vexil::Handler(&HearTrafficSpeed)._AddToPort(UCrc32("AIAction"));
    Vexil::Handler::SetIDFilter(key, false); // hears every truck's id
    gStopped.clear();
    Rig trailer(10, VehicleClass::TRAILER);
    Rig first(11, VehicleClass::TRACTOR), second(12, VehicleClass::TRACTOR), car(13, VehicleClass::CAR);

    new ELoadLost(trailer.Handle());
    EventManager::RunEvents();
    EXPECT_TRUE(gStopped.empty()) << "nothing attached";

    // The cast picks the IAttachable base as the way to IUnknown. The car goes in between the
    // tractors, so a walk that stopped at the first other class would miss 12.
    ASSERT_TRUE(trailer.Attach(static_cast<IAttachable *>(&first)));
    ASSERT_TRUE(trailer.Attach(static_cast<IAttachable *>(&car)));
    ASSERT_TRUE(trailer.Attach(static_cast<IAttachable *>(&second)));
    new ELoadLost(trailer.Handle());
    EventManager::RunEvents();
    EXPECT_EQ(gStopped, (std::vector<unsigned int>{11, 12}));
    // The other rigs are destroyed before the trailer, as they were declared later, so the trailer
    // must release them first.
    trailer.attachments->DetachAll();
    Vexil::Handler::Destroy(key);
}
