#include "main/event_sequencer.h"

#include "base/chunk.h"
#include "base/expression.h"
#include "base/string_hash.h"
#include "base/udata.h"
#include "events/event_dynamic_data.h"
#include "events/event_registry.h"
#include "events/query.h"
#include "main/event_seq_data.h"
#include "support/chunk_writer.h"
#include "support/udata_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace event_sequencer_test
{

using testsupport::UDataWriter;
using testsupport::UIndexedTag;
using testsupport::UPayload;
using testsupport::UTag;
namespace ES = EventSequencer;

namespace
{
const unsigned int kMarkEvent = stringhash32("ESeqTestMark");
const unsigned int kSpeedQuery = stringhash32("QSeqTestSpeed");
const unsigned int kIdle = stringhash32("idle");
const unsigned int kGo = stringhash32("go");
const unsigned int kFast = stringhash32("fast");
const unsigned int kPoke = stringhash32("poke");
const unsigned int kHalt = stringhash32("halt");
const unsigned int kStopEvent = stringhash32("ESeqTestStop");
const unsigned int kMainSystem = 100;
const unsigned int kFilteredSystem = 200;

// What the sequencer fired: the marker of each list, with the state it was fired in.
std::vector<unsigned int> gMarks;
std::vector<unsigned int> gMarkStates;
Event *MakeMark(const void *data)
{
    gMarks.push_back(static_cast<const uint32_t *>(data)[1]);
    gMarkStates.push_back(gEventDynamicData.fEventSeqState);
    return nullptr;
}
RegisterEvent gRegisterMark(kMarkEvent, MakeMark, nullptr, nullptr);

// The stopper event: marks 100 + its point (1: timed, 2: end tag) and, once, stops gStopSystem at
// gStopTime when that point is gStopAt.
ES::System *gStopSystem;
unsigned int gStopAt;
float gStopTime;
Event *MakeStop(const void *data)
{
    unsigned int point = static_cast<const uint32_t *>(data)[1];
    gMarks.push_back(100 + point);
    if (gStopSystem != nullptr && point == gStopAt)
    {
        gStopAt = 0;
        gStopSystem->Stop(gStopTime, false, nullptr);
    }
    return nullptr;
}
RegisterEvent gRegisterStop(kStopEvent, MakeStop, nullptr, nullptr);

unsigned int gQueryCount;
int gQueryResolved;
unsigned int SpeedQuery(const UTL::COM::IUnknown *, const UTL::COM::IUnknown *, const void *, unsigned int count,
                        void *results)
{
    gQueryCount = count;
    auto *values = static_cast<BRISQ::ExprValType *>(results);
    for (unsigned int i = 0; i < count; ++i)
        values[i].u = kFast;
    return count;
}
void ResolveSpeed(const void *, const UGroup *)
{
    ++gQueryResolved;
}
const bool gSpeedRegistered = Query::Register(kSpeedQuery, SpeedQuery, ResolveSpeed);

uint32_t Bits(float f)
{
    uint32_t u;
    memcpy(&u, &f, 4);
    return u;
}

// Markers of the event lists.
enum Mark : unsigned int
{
    kMarkStart = 1,
    kMarkEnd = 2,
    kMarkAt0 = 3,
    kMarkAtHalf = 4,
    kMarkFastStart = 5,
    kMarkFastEnd = 6,
    kStopTimed = 10, // lists of the stopper event
    kStopEnd = 11,
};

// Builds the engine "TestEngine": system 100 answers "go" in "idle" with a 1-second action (lists
// at its start and end tags and at 0 s and 0.5 s) and "fast" with an action of duration 0; system
// 200 filters every stimulus through a query that answers "fast". "halt" in system 100 runs a
// 1-second action whose list at 0.5 s and whose end list hold the stopper event.
struct SequenceBlock
{
    SequenceBlock()
    {
        UDataWriter w(UTag("Seqs"));
        w.Data(0, UIndexedTag("nm", 0), UPayload().Bytes("TestEngine", 11), 11, true);
        w.Data(
            0, UIndexedTag("eE", 0),
            Words({UIndexedTag("nm", 0), 2, kMainSystem, kFilteredSystem, UIndexedTag("eS", 0), UIndexedTag("eS", 1)}),
            1, true);
        w.Data(0, UIndexedTag("eS", 0), Words({kIdle, kIdle, 1, kIdle, UIndexedTag("eT", 0)}), 1, true);
        w.Data(0, UIndexedTag("eS", 1), Words({kIdle, kIdle, 1, kIdle, UIndexedTag("eT", 1)}), 1, true);
        // Responses in ascending key order.
        std::vector<std::pair<unsigned int, unsigned int>> responses = {
            {kGo, UIndexedTag("eA", 0)}, {kFast, UIndexedTag("eA", 1)}, {kHalt, UIndexedTag("eA", 2)}};
        std::sort(responses.begin(), responses.end());
        UPayload idle = Words({3, 0, responses[0].first, responses[1].first, responses[2].first});
        for (auto &r : responses)
            idle.Append(Words({kIdle, r.second}));
        w.Data(0, UIndexedTag("eT", 0), idle, 1, true);
        w.Data(0, UIndexedTag("eT", 1), Words({1, UIndexedTag("sf", 0), kFast, kIdle, UIndexedTag("eA", 1)}), 1, true);
        w.Data(0, UIndexedTag("eA", 0), Action(1.0f, {0.0f, 0.5f}, {kMarkStart, kMarkEnd, kMarkAt0, kMarkAtHalf}), 1,
               true);
        w.Data(0, UIndexedTag("eA", 1), Action(0.0f, {}, {kMarkFastStart, kMarkFastEnd}), 1, true);
        w.Data(0, UIndexedTag("eA", 2), Action(1.0f, {0.5f}, {kMarkStart, kStopEnd, kStopTimed}), 1, true);
        for (unsigned int mark = kMarkStart; mark <= kMarkFastEnd; ++mark)
            w.Data(0, UIndexedTag("el", static_cast<uint16_t>(mark)), List(kMarkEvent, mark), 1, true);
        w.Data(0, UIndexedTag("el", kStopTimed), List(kStopEvent, 1), 1, true);
        w.Data(0, UIndexedTag("el", kStopEnd), List(kStopEvent, 2), 1, true);
        w.Data(0, UIndexedTag("sf", 0), Filter(), 1, true);
        block = w.Build();
    }

    static UPayload Words(std::initializer_list<uint32_t> words)
    {
        UPayload p;
        for (uint32_t v : words)
            p.Word(v);
        return p;
    }

    // An event list of one event whose 8 bytes of data are its id and a word.
    static UPayload List(unsigned int event, unsigned int word)
    {
        return Words({1, 0, 0, 0, event, 8, 16, 0, event, word});
    }

    // Tags "start" and "end" (ascending), the times, then a list per tag and per time.
    static UPayload Action(float duration, std::vector<float> times, std::vector<unsigned int> marks)
    {
        unsigned int start = stringhash32("start"), end = stringhash32("end");
        bool startFirst = start < end;
        UPayload p = Words({stringhash32("action"), 2, static_cast<uint32_t>(times.size()), Bits(duration)});
        p.Word(startFirst ? start : end).Word(startFirst ? end : start);
        for (float t : times)
            p.Float(t);
        p.Word(UIndexedTag("el", static_cast<uint16_t>(startFirst ? marks[0] : marks[1])));
        p.Word(UIndexedTag("el", static_cast<uint16_t>(startFirst ? marks[1] : marks[0])));
        for (size_t i = 2; i < marks.size(); ++i)
            p.Word(UIndexedTag("el", static_cast<uint16_t>(marks[i])));
        return p;
    }

    // One speed query writing from value 60 (its 10 results clamp to the 4 that fit), and the
    // expression "look up speed".
    static UPayload Filter()
    {
        unsigned int speedInput = stringhash32("speed");
        UPayload expr = Words({1, 1, speedInput});
        expr.Byte(2).Align(4);
        UPayload p = Words({1, 1, static_cast<uint32_t>(expr.Size()), 0});
        p.Append(Words({kSpeedQuery, speedInput, 60, 10, 0}));
        p.Append(expr);
        p.Word(kSpeedQuery);
        return p;
    }

    // A 0x3B811 chunk: pad bytes up to the 16-byte boundary, the block header, then the block.
    void Write(testsupport::ChunkWriter &c, size_t pad) const
    {
        c.Begin(0x3B811);
        for (size_t i = 0; i < pad; ++i)
            c.Byte(0);
        c.Word(static_cast<uint32_t>(block.size())).Word(0).Word(0).Word(0);
        c.Bytes(block.data(), block.size()).End();
    }
    std::vector<uint8_t> Chunk() const
    {
        testsupport::ChunkWriter c;
        Write(c, 8);
        return c.Bytes();
    }

    std::vector<uint8_t> block;
};

class EventSequencerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(gSpeedRegistered);
        gMarks.clear();
        gMarkStates.clear();
        gQueryResolved = 0;
        gStopSystem = nullptr;
        gStopAt = 0;
        ES::Init(0.0f);
        chunk = std::make_unique<testsupport::UBlock>(SequenceBlock().Chunk());
        loader = bChunkLoader::FindLoader(0x3B811);
        ASSERT_NE(loader, nullptr);
        ASSERT_EQ(loader->GetLoaderFunction()(Chunk()), 1);
    }
    void TearDown() override { loader->GetUnloaderFunction()(Chunk()); }
    bChunk *Chunk() { return reinterpret_cast<bChunk *>(chunk->Data()); }

    std::unique_ptr<testsupport::UBlock> chunk;
    bChunkLoader *loader = nullptr;
};
} // namespace

TEST_F(EventSequencerTest, StimuliThroughEveryQueueModeAndTimedEventsOnce)
{
    EXPECT_EQ(gQueryResolved, 1);
    ES::IEngine *engine = ES::Create(nullptr, nullptr, UCrc32("TestEngine"), 0.0f, 1.0f);
    ASSERT_NE(engine, nullptr);
    EXPECT_STREQ(engine->Name(), "TestEngine");
    ES::System *main = engine->FindSystem(kMainSystem);
    ASSERT_NE(main, nullptr);
    EXPECT_FALSE(main->IsInAction()); // "create" has no response in system 100
    // System 200's filter turns "create" into "fast", a zero-length action.
    EXPECT_EQ(gMarks, (std::vector<unsigned int>{kMarkFastStart, kMarkFastEnd}));
    gMarks.clear();

    // Idle: the action starts at once; the 0 s list fires with the start.
    EXPECT_TRUE(engine->ProcessStimulus(kMainSystem, kGo, 0.0f, nullptr, ES::QUEUE_DISABLE));
    EXPECT_EQ(gMarks, (std::vector<unsigned int>{kMarkStart, kMarkAt0}));
    EXPECT_EQ(gMarkStates[0], kIdle);
    EXPECT_EQ(ES::NumActiveSystems(), 1u);

    // In action: DISABLE never queues, SHALLOW only into an empty queue, ALLOW up to four.
    EXPECT_FALSE(main->ProcessStimulus(kGo, 0.1f, nullptr, ES::QUEUE_DISABLE));
    EXPECT_TRUE(main->ProcessStimulus(kGo, 0.1f, nullptr, ES::QUEUE_SHALLOW));
    EXPECT_FALSE(main->ProcessStimulus(kGo, 0.1f, nullptr, ES::QUEUE_SHALLOW));
    EXPECT_TRUE(main->ProcessStimulus(kGo, 0.1f, nullptr, ES::QUEUE_ALLOW));
    EXPECT_TRUE(main->ProcessStimulus(kFast, 0.1f, nullptr, ES::QUEUE_ALLOW));
    EXPECT_TRUE(main->ProcessStimulus(kGo, 0.1f, nullptr, ES::QUEUE_ALLOW));
    EXPECT_FALSE(main->ProcessStimulus(kGo, 0.1f, nullptr, ES::QUEUE_ALLOW)); // full
    EXPECT_EQ(main->GetQueued(2), kFast);
    EXPECT_FLOAT_EQ(main->GetQueueDuration(), 3.0f);

    // Timed events fire once each as the clock passes them.
    ES::Update(0.25f);
    ES::Update(0.5f);
    ES::Update(0.75f);
    EXPECT_EQ(gMarks, (std::vector<unsigned int>{kMarkStart, kMarkAt0, kMarkAtHalf}));

    // The end pops the first queued stimulus, which starts the action again.
    gMarks.clear();
    ES::Update(1.0f);
    EXPECT_EQ(gMarks, (std::vector<unsigned int>{kMarkEnd, kMarkStart, kMarkAt0}));
    EXPECT_TRUE(main->IsInAction());
    EXPECT_EQ(main->GetQueued(0), kGo);
    EXPECT_EQ(main->GetQueued(1), kFast);
    EXPECT_EQ(main->GetQueued(3), 0u);

    // FLUSH empties the queue and does not queue; ABORT stops the action and starts anew.
    EXPECT_FALSE(main->ProcessStimulus(kGo, 1.1f, nullptr, ES::QUEUE_FLUSH));
    EXPECT_EQ(main->GetQueued(0), 0u);
    gMarks.clear();
    EXPECT_TRUE(main->ProcessStimulus(kGo, 1.2f, nullptr, ES::QUEUE_ABORT));
    EXPECT_EQ(gMarks, (std::vector<unsigned int>{kMarkStart, kMarkAt0})); // no "stop" list in this action
    EXPECT_EQ(ES::NumActiveSystems(), 1u);

    // Complete fires the remaining timed event before the end.
    gMarks.clear();
    main->Complete(1.3f, true, nullptr);
    EXPECT_EQ(gMarks, (std::vector<unsigned int>{kMarkAtHalf, kMarkEnd}));
    EXPECT_EQ(ES::NumActiveSystems(), 0u);

    // An action of duration 0 ends in the update that starts it.
    gMarks.clear();
    EXPECT_TRUE(main->ProcessStimulus(kFast, 2.0f, nullptr, ES::QUEUE_ALLOW));
    EXPECT_EQ(gMarks, (std::vector<unsigned int>{kMarkFastStart, kMarkFastEnd}));
    EXPECT_FALSE(main->IsInAction());
    EXPECT_EQ(ES::NumActiveSystems(), 0u);
    engine->Release();
}

TEST_F(EventSequencerTest, PauseShiftsTheClockAndFiltersQueryTheOwner)
{
    ES::IEngine *engine = ES::Create(nullptr, nullptr, UCrc32("TestEngine"), 0.0f, 1.0f);
    ASSERT_NE(engine, nullptr);
    ES::System *main = engine->FindSystem(kMainSystem);
    ES::Update(9.5f);
    EXPECT_TRUE(main->ProcessStimulus(kGo, 9.5f, nullptr, ES::QUEUE_ALLOW));
    ES::Update(9.75f);
    engine->Pause(10.0f, nullptr);
    ES::Update(11.0f);
    EXPECT_FLOAT_EQ(main->GetActionTime(), 0.25f);
    engine->Resume(12.0f, nullptr);
    EXPECT_FLOAT_EQ(main->GetActionLast(), 11.75f);
    ES::Update(12.25f);
    EXPECT_FLOAT_EQ(main->GetActionTime(), 0.75f);

    // The filtered system turns any stimulus into "fast"; its query gets only the 4 values left
    // after value 60.
    gMarks.clear();
    EXPECT_TRUE(engine->ProcessStimulus(kFilteredSystem, kPoke, 13.0f, nullptr, ES::QUEUE_ALLOW));
    EXPECT_EQ(gQueryCount, 4u);
    EXPECT_EQ(gMarks, (std::vector<unsigned int>{kMarkFastStart, kMarkFastEnd}));
    engine->Release();
    EXPECT_EQ(ES::NumActiveSystems(), 0u);
}

TEST_F(EventSequencerTest, DamagedChunkIsRefusedAndUnknownNamesCreateNothing)
{
    EXPECT_EQ(ES::Create(nullptr, nullptr, UCrc32("NoSuchEngine"), 0.0f, 1.0f), nullptr);

    // A second load of the same chunk in place registers again without resolving twice.
    EXPECT_EQ(loader->GetLoaderFunction()(Chunk()), 1);
    EXPECT_NE(ES::FindEngineData(UCrc32("TestEngine")), nullptr);

    // A file that calls itself resolved at the address it happens to load at is not believed:
    // its offsets would be taken for checked pointers.
    {
        testsupport::UBlock forged(SequenceBlock().Chunk());
        auto *header = reinterpret_cast<bChunkBrisqHeader *>(forged.Data() + 16);
        header->SetResolved();
        header->SetLastAddress(header);
        bChunk *chunk = reinterpret_cast<bChunk *>(forged.Data());
        EXPECT_EQ(loader->GetLoaderFunction()(chunk), 0);
        EXPECT_EQ(loader->GetUnloaderFunction()(chunk), 1);
        EXPECT_NE(ES::FindEngineData(UCrc32("TestEngine")), nullptr); // the fixture's stays
    }

    struct Case
    {
        const char *name;
        size_t at; // byte in the block
        uint32_t value;
    };
    // Item headers follow the root at byte 16; the engine's is the second.
    const Case cases[] = {
        {"root array past the end", 12, 0x10000},
        {"engine payload past the end", 16 + 16 + 12, 0x100000},
        {"system count past the end", 0, 0}, // patched below into the engine payload
    };
    for (const Case &c : cases)
    {
        SequenceBlock damaged;
        std::vector<uint8_t> bytes = damaged.Chunk();
        if (c.at != 0)
            memcpy(bytes.data() + 32 + c.at, &c.value, 4);
        else
        {
            // The engine's mNumSystems: first word after the name, in the engine payload.
            testsupport::UBlock view(damaged.block);
            const UData *engine = reinterpret_cast<const UData *>(view.Data() + 32);
            uint32_t huge = 0x01000000;
            memcpy(bytes.data() + 32 + 32 + engine->fOffset + 4, &huge, 4);
        }
        testsupport::UBlock chunk(bytes);
        EXPECT_EQ(loader->GetLoaderFunction()(reinterpret_cast<bChunk *>(chunk.Data())), 0) << c.name;
    }
}

TEST_F(EventSequencerTest, ContainerReadsChildrenAfterAnOddSizedSibling)
{
    // The container at a 16-byte boundary; a 3-byte chunk leaves the sequence's header at byte 19,
    // its data at 27, so 5 bytes of padding reach the block header at 32.
    testsupport::ChunkWriter c;
    c.Begin(0x8003B810).Data(0x1234, {1, 2, 3});
    SequenceBlock().Write(c, 5);
    c.End();
    const UData *fixture = ES::FindEngineData(UCrc32("TestEngine"));
    {
        // A child running past the container is refused before anything is read from it.
        testsupport::ChunkWriter damaged = c;
        damaged.Patch(12, 0x100);
        testsupport::UBlock bytes(damaged.Bytes());
        EXPECT_EQ(loader->GetLoaderFunction()(reinterpret_cast<bChunk *>(bytes.Data())), 0);
        EXPECT_EQ(ES::FindEngineData(UCrc32("TestEngine")), fixture);
    }
    testsupport::UBlock container(c.Bytes());
    bChunk *list = reinterpret_cast<bChunk *>(container.Data());
    ASSERT_EQ(loader->GetLoaderFunction()(list), 1);
    const UData *engine = ES::FindEngineData(UCrc32("TestEngine"));
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(reinterpret_cast<const unsigned char *>(engine), container.Data() + 32 + 16 + 32);
    ES::IEngine *made = ES::Create(nullptr, nullptr, engine, 0.0f, 1.0f);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->Name(), "TestEngine");
    made->Release();
    EXPECT_EQ(loader->GetUnloaderFunction()(list), 1);
    EXPECT_EQ(ES::FindEngineData(UCrc32("TestEngine")), nullptr);
}

TEST(EventSequencerActiveList, OverflowIsRefused)
{
    // One engine whose 1025 systems all start an endless action on "create".
    const unsigned int kSystems = ES::kMaxActiveSystems + 1;
    const unsigned int create = stringhash32("create");
    UDataWriter w(UTag("Many"));
    w.Data(0, UIndexedTag("nm", 0), UPayload().Bytes("Crowd", 6), 6, true);
    UPayload engine;
    engine.Word(UIndexedTag("nm", 0)).Word(kSystems);
    for (unsigned int i = 0; i < kSystems; ++i)
        engine.Word(i + 1);
    for (unsigned int i = 0; i < kSystems; ++i)
        engine.Word(UIndexedTag("eS", 0));
    int engineItem = w.Data(0, UIndexedTag("eE", 0), engine, 1, true);
    w.Data(0, UIndexedTag("eS", 0), SequenceBlock::Words({kIdle, kIdle, 1, kIdle, UIndexedTag("eT", 0)}), 1, true);
    w.Data(0, UIndexedTag("eT", 0), SequenceBlock::Words({1, 0, create, kIdle, UIndexedTag("eA", 0)}), 1, true);
    w.Data(0, UIndexedTag("eA", 0), SequenceBlock::Words({0, 0, 0, Bits(-1.0f)}), 1, true);
    testsupport::UBlock block(w.Build());
    const UGroup *root = ES::PrepareBinary(block.Data(), block.Size(), 0);
    ASSERT_NE(root, nullptr);

    ES::Init(0.0f);
    ES::IEngine *crowd = ES::Create(nullptr, nullptr, root->DataBegin() + engineItem, 0.0f, 1.0f);
    ASSERT_NE(crowd, nullptr);
    EXPECT_EQ(ES::NumActiveSystems(), static_cast<unsigned int>(ES::kMaxActiveSystems));
    EXPECT_TRUE(crowd->GetSystemByIndex(kSystems - 2)->IsInAction());
    EXPECT_FALSE(crowd->GetSystemByIndex(kSystems - 1)->IsInAction());
    crowd->Release();
    EXPECT_EQ(ES::NumActiveSystems(), 0u);
}

TEST_F(EventSequencerTest, ResetProcessesCreateTwiceAndUnloadForgetsTheData)
{
    ES::IEngine *engine = ES::Create(nullptr, nullptr, UCrc32("TestEngine"), 0.0f, 1.0f);
    ASSERT_NE(engine, nullptr);
    gMarks.clear();
    // System 200 answers "create": once in its own reset, once more for all systems.
    engine->Reset(1.0f);
    EXPECT_EQ(gMarks, (std::vector<unsigned int>{kMarkFastStart, kMarkFastEnd, kMarkFastStart, kMarkFastEnd}));

    EXPECT_TRUE(engine->ProcessStimulus(kMainSystem, kGo, 2.0f, nullptr, ES::QUEUE_ALLOW));
    EXPECT_TRUE(engine->AnySystemInAction());
    engine->Unload();
    EXPECT_FALSE(engine->AnySystemInAction());
    EXPECT_EQ(ES::NumActiveSystems(), 0u);
    EXPECT_EQ(engine->Name(), nullptr);
    EXPECT_EQ(engine->GetSystemID(0), 0u);
    EXPECT_FALSE(engine->GetSystemByIndex(0)->ProcessStimulus(kGo, 3.0f, nullptr, ES::QUEUE_ALLOW));
    engine->Release();
}

TEST_F(EventSequencerTest, ListsThatStopTheirOwnSystem)
{
    ES::IEngine *engine = ES::Create(nullptr, nullptr, UCrc32("TestEngine"), 0.0f, 1.0f);
    ASSERT_NE(engine, nullptr);
    ES::System *main = engine->FindSystem(kMainSystem);
    gStopSystem = main;

    // The list at 0.5 s stops the action: the update that fired it leaves the system alone.
    gMarks.clear();
    ASSERT_TRUE(main->ProcessStimulus(kHalt, 0.0f, nullptr, ES::QUEUE_ALLOW));
    gStopAt = 1;
    gStopTime = 0.75f;
    ES::Update(0.75f);
    EXPECT_EQ(gMarks, (std::vector<unsigned int>{kMarkStart, 101}));
    EXPECT_FALSE(main->IsInAction());
    EXPECT_EQ(main->GetCurrentState(), kIdle);
    EXPECT_EQ(ES::NumActiveSystems(), 0u);

    // The end list stops the action while "halt" is queued: the inner stop starts the same action
    // again, and the end that fired the list must not end that new run.
    gMarks.clear();
    ASSERT_TRUE(main->ProcessStimulus(kHalt, 2.0f, nullptr, ES::QUEUE_ALLOW));
    ASSERT_TRUE(main->ProcessStimulus(kHalt, 2.0f, nullptr, ES::QUEUE_ALLOW));
    gStopAt = 2;
    gStopTime = 3.0f;
    ES::Update(2.75f);
    ES::Update(3.0f);
    EXPECT_EQ(gMarks, (std::vector<unsigned int>{kMarkStart, 101, 102, kMarkStart}));
    EXPECT_TRUE(main->IsInAction());
    EXPECT_FLOAT_EQ(main->GetActionTime(), 0.0f);
    EXPECT_FLOAT_EQ(main->GetActionLast(), 3.0f);
    EXPECT_EQ(main->GetQueued(0), 0u);
    EXPECT_EQ(ES::NumActiveSystems(), 1u);

    // Completing through the list at 0.5 s, which stops the system, fires no end list.
    gMarks.clear();
    gStopAt = 1;
    gStopTime = 3.1f;
    main->Complete(3.1f, false, nullptr);
    EXPECT_EQ(gMarks, (std::vector<unsigned int>{101}));
    EXPECT_FALSE(main->IsInAction());
    EXPECT_EQ(ES::NumActiveSystems(), 0u);
    engine->Release();
}

TEST_F(EventSequencerTest, MovedChunkRelocatesRunningEngines)
{
    // One buffer with room for three copies of the chunk: loaded in the middle, then moved down
    // (the distance wraps below 0 in 32 bits) and up, the old copy wiped after each move.
    const std::vector<uint8_t> bytes = SequenceBlock().Chunk();
    const size_t stride = (bytes.size() + 15) & ~size_t(15);
    testsupport::UBlock buffer(std::vector<uint8_t>(3 * stride, 0));
    auto place = [&](size_t copy) { return reinterpret_cast<bChunk *>(buffer.Data() + copy * stride); };
    memcpy(place(1), bytes.data(), bytes.size());
    ASSERT_EQ(loader->GetLoaderFunction()(place(1)), 1);
    ES::IEngine *engine = ES::Create(nullptr, nullptr, UCrc32("TestEngine"), 0.0f, 1.0f);
    ASSERT_NE(engine, nullptr);
    ES::System *main = engine->FindSystem(kMainSystem);
    ASSERT_TRUE(main->ProcessStimulus(kGo, 0.0f, nullptr, ES::QUEUE_ALLOW));

    size_t at = 1;
    for (size_t to : {size_t(0), size_t(2)})
    {
        memcpy(place(to), place(at), bytes.size());
        ASSERT_EQ(loader->GetLoaderFunction()(place(to)), 1) << to;
        unsigned int delta = static_cast<unsigned int>(to * stride - at * stride);
        engine->Relocate(delta);
        memset(place(at), 0xEE, bytes.size());
        at = to;
        const unsigned char *begin = buffer.Data() + at * stride, *end = begin + bytes.size();
        auto inside = [&](const void *p)
        { return static_cast<const unsigned char *>(p) >= begin && static_cast<const unsigned char *>(p) < end; };
        EXPECT_TRUE(inside(engine->Name())) << to;
        EXPECT_STREQ(engine->Name(), "TestEngine");
        EXPECT_TRUE(inside(main->GetAction())) << to;
        EXPECT_EQ(engine->FindSystem(kMainSystem), main);
    }
    // The running action goes on from the moved data: its list at 0.5 s and its end.
    gMarks.clear();
    ES::Update(1.0f);
    EXPECT_EQ(gMarks, (std::vector<unsigned int>{kMarkAtHalf, kMarkEnd}));
    engine->Release();
    loader->GetUnloaderFunction()(place(at));
}

TEST(EventSequencerRelocatePointer, EveryAddressMovesByTheDistance)
{
    struct Case
    {
        uintptr_t from;
        unsigned int base;
        uintptr_t to;
    };
    const Case cases[] = {
        {0x10000000u, 0x100u, 0x10000100u},                  // up in game memory
        {0x10000000u, 0xFFFFFF00u, 0x0FFFFF00u},             // down: the distance wraps
        {0x10000000u, 0xA0000000u, 0xB0000000u},             // more than 2 GB up
        {0xF0000000u, 0x20000000u, 0x10000000u},             // more than 2 GB down
        {0x7F0000000000u, 0x1000u, 0x7F0000001000u},         // host memory above 4 GB
        {0x7F0000001000u, 0xFFFFF000u, 0x7F0000000000u},     // down there
        {uintptr_t(0x100000010u), 0xFFFFFFE0u, 0xFFFFFFF0u}, // across 4 GB
    };
    for (const Case &c : cases)
        EXPECT_EQ(reinterpret_cast<uintptr_t>(ES::RelocatePointer(reinterpret_cast<const void *>(c.from), c.base)),
                  c.to)
            << std::hex << c.from << " + " << c.base;
    EXPECT_EQ(ES::RelocatePointer(nullptr, 0x100u), nullptr);
}

TEST(EventSequencerNames, NamedIdsAreTheHashesOfTheirTexts)
{
    const std::pair<const unsigned int *, const char *> names[] = {
        {&ES::gCreateStimulus, "create"}, {&ES::gTriggerStimulus, "trigger"}, {&ES::gStartAction, "start"},
        {&ES::gEndAction, "end"},         {&ES::gStopAction, "stop"},         {&ES::gPauseAction, "pause"},
        {&ES::gResumeAction, "resume"},   {&ES::gUnloadAction, "unload"},     {&ES::gStimulusParameter, "stimulus"},
        {&ES::gStimulusResult, "result"},
    };
    for (const auto &[id, text] : names)
        EXPECT_EQ(*id, stringhash32(text)) << text;
}

} // namespace event_sequencer_test
