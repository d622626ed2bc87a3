/*
 * Drives a GActivity through its whole life against small gameplay packs built in memory, and
 * checks the outcome mostly through a text log that the Lua chunks write. A test builds a pack,
 * Start loads it and begins gameplay, Run posts a state change, and a drain of the event queue
 * enters the state and runs its handlers. Timer messages are then delivered directly and the log
 * is compared as one string, so handler order counts as much as handler choice. The log is static
 * because a plain Lua callback fills it. Objects and the Lua state last from BeginGameplay to
 * EndGameplay, so tests that restart gameplay look everything up again.
 */
#include "gameplay/gactivity.h"

#include "attrib/attrib_key.h"
#include "base/message.h"
#include "data/compressed_container.h"
#include "events/event_catalogue.h"
#include "events/event_registry.h"
#include "gameplay/gameplay_fixture.h"
#include "gameplay/gmanager.h"
#include "gameplay/gmessages.h"
#include "gameplay/gtrigger.h"
#include "gameplay/lua_attrib.h"
#include "gameplay/lua_runtime.h"
#include "main/event_queue.h"
#include "sim/sim_system.h"
#include "support/lua_chunks.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using testsupport::AttribValue;
using testsupport::Blob;
using testsupport::CollectionKey;
using testsupport::GameplayPackWriter;
using testsupport::LuaChunk;

// The chunk padded with zeros to exactly size bytes (the loader ignores what follows the
// function), in the smallest compressed container.
std::vector<uint8_t> CompressedChunkOfSize(const char *name, size_t size)
{
    std::vector<uint8_t> chunk = LuaChunk(name);
    // A chunk larger than size would be cut short by the resize below instead of padded, and would
    // no longer load.
    EXPECT_LE(chunk.size(), size);
    chunk.resize(size, 0);
    // Sized for the worst case, since padded or incompressible input may not shrink.
    std::vector<uint8_t> out(LZGetMaxCompressedSize(static_cast<unsigned>(size)));
    const int n = LZCompress(chunk.data(), static_cast<unsigned>(size), out.data(), static_cast<unsigned>(out.size()));
    EXPECT_GT(n, 0);
    // A zero or negative result gives an empty vector, so a failed compression shows up as the
    // failed expectation above and not as a resize to a huge size.
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

// An activity "act" of the template "racer" with the states "initial", "second" and "done";
// entering "initial" asks for "second"; "second" answers MNotifyTimer with two handlers.
GameplayPackWriter ActivityPack(bool persistent, const std::vector<uint8_t> &timerA = LuaChunk("activity_timer_a"),
                                const std::vector<uint8_t> &timerB = LuaChunk("activity_timer_b"))
{
    GameplayPackWriter pack;
    pack.DeclareScriptFields();
    pack.Template("racer", "activity");
    // Child of "act": its activation count shows whether the activity is running, 1 after Run and
    // 0 after Suspend.
    pack.Collection("gpcore", "trig", "trigger");
    pack.Collection("gpcore", "act", "racer")
        .Set("Persistent", persistent ? 1 : 0)
        .SetArray("Children", std::vector<AttribValue>{CollectionKey("trig")});
    // Built on "activity", not "racer", so that its handler of st_second can show that gathering
    // goes by owner and not just by state.
    pack.Collection("gpcore", "other", "activity");
    pack.State("gpcore", "st_initial", "initial", "racer");
    pack.State("gpcore", "st_second", "second", "racer");
    pack.State("gpcore", "st_done", "done", "racer");
    const uint32_t enter = MStateEnter::_GetKind().GetValue();
    const uint32_t timer = MNotifyTimer::_GetKind().GetValue();
    pack.Handler("gpcore", "act_enter_initial", "st_initial", "act", enter, LuaChunk("activity_enter_initial"));
    pack.Handler("gpcore", "act_exit_initial", "st_initial", "act", MStateExit::_GetKind().GetValue(),
                 LuaChunk("activity_exit_initial"));
    pack.Handler("gpcore", "act_enter_second", "st_second", "act", enter, LuaChunk("activity_enter_second"));
    pack.Handler("gpcore", "act_timer_a", "st_second", "act", timer, timerA);
    // Owned by the template: still the activity's.
    pack.Handler("gpcore", "act_timer_b", "st_second", "racer", timer, timerB);
    // Another activity's handler of the same state is not gathered.
    pack.Handler("gpcore", "other_timer", "st_second", "other", timer, LuaChunk("activity_timer_b"));
    pack.Handler("gpcore", "act_enter_done", "st_done", "act", enter, LuaChunk("activity_done"));
    return pack;
}

class GActivityTest : public testsupport::GameplayTest
{
  protected:
    void SetUp() override
    {
        GameplayTest::SetUp();
        // The simulation time is a global that the filter test overwrites; it is put back in
        // TearDown so that later tests don't inherit it.
        mSavedTime = Sim::Internal::mTime;
        sLog.clear();
    }
    void TearDown() override
    {
        // Ends gameplay while the base fixture's set-up is still in place; the base TearDown has
        // to come last.
        EndGameplay();
        Sim::Internal::mTime = mSavedTime;
        GameplayTest::TearDown();
    }

    void Start(const GameplayPackWriter &pack)
    {
        // The pack must be in place before StartUp, and both must be done before gameplay begins
        // and the objects in it are looked up.
        PutPack(pack);
        StartUp();
        BeginGameplay();
    }
    // The script runtime as the gameplay activity sets it up, then the gameplay objects; the
    // drain takes what beginning posts.
    void BeginGameplay()
    {
        // The runtime comes first because the Lua state used below is taken from it.
        LuaRuntime::Init();
        LuaPostOffice::Init();
        LuaAttributes::Init();
        L = LuaRuntime::Get()->GetState();
        LuaAttributes::Get()->BindAccessors(L);
        // Registered before the snapshot is taken: handlers still call Record after ResetHeap, and
        // nothing registers it a second time.
        lua_register(L, "Record", &Record);
        LuaRuntime::Get()->SetFlushScriptsHook(&GActivity::FlushScripts, nullptr);
        // A failed ASSERT returns from this helper alone, not from the test that called it, so
        // BeginGameplay on the manager would be skipped and Act would find nothing.
        ASSERT_TRUE(LuaRuntime::Get()->TakeResetSnapshot());
        GManager::Get()->BeginGameplay();
        EventManager::RunEvents();
    }
    // The reverse, as the gameplay activity's end does it.
    void EndGameplay()
    {
        // Also reached from TearDown by tests that never call Start, so the manager may not exist.
        if (GManager::Exists())
            GManager::Get()->EndGameplay();
        // Drains what ending posted while the Lua runtime is still up; after the shutdowns below a
        // handler would have no state to run in.
        EventManager::RunEvents();
        LuaAttributes::Shutdown();
        LuaPostOffice::Shutdown();
        LuaRuntime::Shutdown();
        // The state belonged to the runtime just shut down, so the old pointer must not be kept.
        L = nullptr;
    }
    // Called from Lua with one string or number; any other argument makes lua_tostring return
    // null, which must not be appended to a string. The semicolon closes each entry, so "a t 1;"
    // cannot be mistaken for the start of "a t 10;".
    static int Record(lua_State *L)
    {
        sLog += lua_tostring(L, 1);
        sLog += ";";
        return 0;
    }
    // Looks the object up by the hash of its name on each call and gives null once it is gone, as
    // for "listener" after its bin is evicted. Calling it again after a restart avoids holding a
    // pointer to a destroyed object.
    template <typename T>
    static T *Find(const char *name)
    {
        return GRuntimeInstance::FindObject<T>(Attrib::StringToKey(name));
    }
    static GActivity *Act() { return Find<GActivity>("act"); }
    // Delivers at once instead of queueing, which is why tests read the log straight afterwards
    // without a drain.
    static void SendTimer(const char *name)
    {
        MNotifyTimer message(name);
        message.SetPort(UCrc32("Gameplay"));
        message.Deliver();
    }
    // Returns its own copy, in subscription order; the bin test relies on that order.
    static std::vector<ILuaMessageSubscriber *> TimerSubscribers()
    {
        return LuaPostOffice::Get()->GetSubscribers(MNotifyTimer::_GetKind());
    }
    // Runs the activity and drains: "initial" is entered, which moves on to "second".
    void RunToSecond()
    {
        // Run only posts the change to "initial"; the drain enters it and, because its handler
        // asks for "second", moves on in the same pass. The activity must have no current state
        // beforehand.
        Act()->Run();
        EventManager::RunEvents();
        ASSERT_EQ(Act()->GetCurrentState(), Find<GState>("st_second"));
        // Drops the entries of the two state changes, so a test sees just what it causes itself.
        sLog.clear();
    }
    // Returns a value, so it cannot use ASSERT: a missing block is recorded as a failure and a
    // default header comes back.
    GActivity::SerializedHeader SavedHeader(uint32_t key) const
    {
        GActivity::SerializedHeader header;
        const unsigned char *block = GManager::Get()->GetObjectStateBlock(key);
        EXPECT_NE(block, nullptr);
        if (block)
            header.Read(block);
        return header;
    }

    // Static because Record is a plain function pointer with no fixture to reach. It outlives each
    // test, hence the clear in SetUp.
    static inline std::string sLog;
    // Borrowed from LuaRuntime; valid between BeginGameplay and EndGameplay, null otherwise.
    lua_State *L = nullptr;
    float mSavedTime = 0.0f;
};

TEST_F(GActivityTest, RunEntersInitialByEventAndAStateEnterChangeRunsLaterInTheSameDrain)
{
    Start(ActivityPack(false));
    GActivity *act = Act();
    ASSERT_NE(act, nullptr);
    act->Run();
    EXPECT_TRUE(act->GetIsRunning());
    EXPECT_EQ(act->GetCurrentState(), nullptr) << "the change waits for the drain";
    // Must stop the test on failure: the next line reads the queue's memory as an event.
    ASSERT_TRUE(EventManager::EventsQueued());
    const Event *queued = reinterpret_cast<const Event *>(EventManager::gDeletionPoint);
    // The casts below are unchecked, so the name has to confirm the event's type first.
    ASSERT_STREQ(queued->GetEventName(), "EChangeState");
    EXPECT_EQ(static_cast<const EChangeState *>(queued)->fActivityKey, act->GetCollection());
    EXPECT_EQ(static_cast<const EChangeState *>(queued)->fStateKey, Find<GState>("st_initial")->GetCollection());
    EXPECT_EQ(Find<GTrigger>("trig")->GetActivationReferenceCount(), 1);

    EventManager::RunEvents();
    EXPECT_EQ(sLog, "enter initial 1;exit initial;enter second;")
        << "the exit handlers run under the old state, after the entering handler has returned";
    EXPECT_EQ(act->GetCurrentState(), Find<GState>("st_second"));
    EXPECT_FALSE(EventManager::EventsQueued());

    // Two handlers of one kind: one subscription, both run in order; the other activity's is not
    // gathered.
    EXPECT_EQ(TimerSubscribers(), (std::vector<ILuaMessageSubscriber *>{act}));
    ASSERT_NE(act->GetStateHandlers(Find<GState>("st_second")), nullptr);
    // The three are act_enter_second, act_timer_a and act_timer_b; a gathered other_timer would
    // make four.
    EXPECT_EQ(act->GetStateHandlers(Find<GState>("st_second"))->size(), 3u);
    sLog.clear();
    SendTimer("lap");
    // The number is a count that handler a keeps in the activity's variables: 1 for the first
    // timer, 2 for the next. Later tests read it to tell kept variables from fresh ones.
    EXPECT_EQ(sLog, "a lap 1;b lap;");
    // A value left behind would pile up on the shared Lua stack with each message.
    EXPECT_EQ(lua_gettop(L), 0) << "the activity tables and the message table are gone";

    sLog.clear();
    act->EnterState(act->GetCurrentState());
    EXPECT_EQ(sLog, "") << "re-entering the current state sends neither message";
}

TEST_F(GActivityTest, EChangeStateEntersOnlyAKnownActivityAndState)
{
    Start(ActivityPack(false));
    RunToSecond();
    const uint32_t act = Act()->GetCollection();
    const uint32_t initial = Find<GState>("st_initial")->GetCollection();
    // Each of these four events has a wrong key for the activity or the state. Constructing an
    // event is enough to queue it, so no pointer is kept.
    new EChangeState(act, 0);
    new EChangeState(Attrib::StringToKey("nowhere"), initial);
    new EChangeState(act, act);         // an activity for the state
    new EChangeState(initial, initial); // a state for the activity
    EventManager::RunEvents();
    EXPECT_EQ(Act()->GetCurrentState(), Find<GState>("st_second"));
    EXPECT_EQ(sLog, "");

    // From compiled data, through the registry's make callback.
    const EChangeState::StaticData record{{EChangeState::kEventID}, act, Find<GState>("st_done")->GetCollection()};
    MakeEventCallback make = RegisterEvent::LookupEvent(EChangeState::kEventID);
    ASSERT_NE(make, nullptr);
    make(&record);
    EventManager::RunEvents();
    EXPECT_EQ(Act()->GetCurrentState(), Find<GState>("st_done"));
    // The 0 is the timer count: no timer was sent before "done" was entered.
    EXPECT_EQ(sLog, "done 0;");
}

TEST_F(GActivityTest, SuspendKeepsTheStateAndResetForgetsIt)
{
    Start(ActivityPack(false));
    RunToSecond();
    GActivity *act = Act();
    SendTimer("t");
    act->Suspend();
    EXPECT_FALSE(act->GetIsRunning());
    EXPECT_TRUE(TimerSubscribers().empty());
    EXPECT_EQ(Find<GTrigger>("trig")->GetActivationReferenceCount(), 0);
    EXPECT_EQ(act->GetCurrentState(), Find<GState>("st_second"));
    // Sent while suspended, so it must not raise the count: the next timer heard logs 2, not 3.
    SendTimer("t");
    EXPECT_EQ(sLog, "a t 1;b t;") << "a suspended activity hears nothing";

    act->Run();
    EXPECT_FALSE(EventManager::EventsQueued()) << "resumed in the kept state";
    SendTimer("t");
    EXPECT_EQ(sLog, "a t 1;b t;a t 2;b t;") << "the variables were kept";

    // Makes a saved block exist first; otherwise finding none after Reset would prove nothing.
    act->SerializeVars(false);
    EXPECT_NE(GManager::Get()->GetObjectStateBlock(act->GetCollection()), nullptr);
    act->Reset();
    EXPECT_EQ(act->GetCurrentState(), nullptr);
    EXPECT_EQ(GManager::Get()->GetObjectStateBlock(act->GetCollection()), nullptr);
    sLog.clear();
    act->Run();
    EventManager::RunEvents();
    EXPECT_EQ(sLog, "enter initial 1;exit initial;enter second;") << "variables forgotten";
}

TEST_F(GActivityTest, RunWithASavedStateSubscribesItAndPostsNoChange)
{
    Start(ActivityPack(true));
    RunToSecond();
    SendTimer("t");
    // Gameplay ends and begins again: a persistent activity's variables outlive its object and
    // the script heap.
    EndGameplay();
    BeginGameplay();
    // Fetched after the restart, since the object from before EndGameplay is gone.
    GActivity *act = Act();
    ASSERT_NE(act, nullptr);
    EXPECT_EQ(act->GetCurrentState(), Find<GState>("st_second")) << "restored by the constructor";
    EXPECT_FALSE(act->GetIsRunning()) << "the running flag is not restored";
    act->Run();
    EXPECT_FALSE(EventManager::EventsQueued());
    EXPECT_EQ(TimerSubscribers(), (std::vector<ILuaMessageSubscriber *>{act}));
    sLog.clear();
    SendTimer("t");
    // The count was 1 before the restart, so 2 shows that the saved variables came back.
    EXPECT_EQ(sLog, "a t 2;b t;");
}

TEST_F(GActivityTest, ASessionActivityStartsAfreshInTheNextGameplay)
{
    Start(ActivityPack(false));
    RunToSecond();
    SendTimer("t");
    EndGameplay();
    BeginGameplay();
    EXPECT_EQ(Act()->GetCurrentState(), nullptr);
    Act()->Run();
    EventManager::RunEvents();
    // The log is not cleared here, so it holds both gameplays; "enter initial" in the second shows
    // that nothing was restored.
    EXPECT_EQ(sLog, "a t 1;b t;enter initial 1;exit initial;enter second;");
}

TEST_F(GActivityTest, VariablesSurviveAHeapResetAndADoneStateSavesNone)
{
    Start(ActivityPack(false));
    RunToSecond();
    GActivity *act = Act();
    SendTimer("t");
    LuaRuntime::Get()->ResetHeap();
    EXPECT_FALSE(act->GetVarsInLuaVM());
    EXPECT_FALSE(Find<GHandler>("act_timer_a")->IsAttached()) << "the chunk went with the heap";
    // Copied out before the next message brings the variables back into Lua. The header names the
    // state by the hash of "second", not by the collection name "st_second".
    const GActivity::SerializedHeader saved = SavedHeader(act->GetCollection());
    EXPECT_EQ(saved.mStateNameHash, stringhash32("second"));
    EXPECT_EQ(saved.mFlags, GActivity::SerializedHeader::kFlag_Running);
    EXPECT_GT(saved.mTableBytes, 0);
    SendTimer("t");
    EXPECT_EQ(sLog, "a t 1;b t;a t 2;b t;") << "the chunks ran again and the count came back";

    // A direct call runs the enter handler immediately, without a drain. It logs 2 because two
    // timers were counted, one on each side of the heap reset.
    act->EnterState(Find<GState>("st_done"));
    EXPECT_EQ(sLog, "a t 1;b t;a t 2;b t;done 2;");
    LuaRuntime::Get()->ResetHeap();
    const GActivity::SerializedHeader done = SavedHeader(act->GetCollection());
    EXPECT_EQ(done.mStateNameHash, stringhash32("done"));
    EXPECT_EQ(done.mFlags, GActivity::SerializedHeader::kFlag_Running | GActivity::SerializedHeader::kFlag_Terminal);
    // A terminal state still saves its header, but with no table behind it.
    EXPECT_EQ(done.mTableBytes, 0);
    act->PushActivityVars(L);
    lua_pushnil(L);
    // lua_next takes the nil key off the stack and returns 0 for an empty table; at -2 is the
    // variables table, under the nil.
    EXPECT_EQ(lua_next(L, -2), 0) << "the variables start empty";
    lua_settop(L, 0);
}

TEST_F(GActivityTest, LeavingDoneAfterAHeapResetKeepsTheNewStateAndItsHandlers)
{
    Start(ActivityPack(false));
    RunToSecond();
    GActivity *act = Act();
    act->EnterState(Find<GState>("st_done"));
    LuaRuntime::Get()->ResetHeap();
    // These two checks set the scene: the variables are out of Lua and the saved block still names
    // "done", so a restore during the coming change could bring the old state back.
    ASSERT_FALSE(act->GetVarsInLuaVM());
    ASSERT_EQ(SavedHeader(act->GetCollection()).mStateNameHash, stringhash32("done"));
    sLog.clear();
    act->EnterState(Find<GState>("st_second"));
    EXPECT_EQ(act->GetCurrentState(), Find<GState>("st_second")) << "the saved \"done\" is not taken back";
    EXPECT_EQ(sLog, "enter second;");
    SendTimer("t");
    // "done" saved no table, so the count starts at 1.
    EXPECT_EQ(sLog, "enter second;a t 1;b t;") << "the new state's handlers answer";
}

// "loader" (in gpcore) and "listener" (in bin1) both answer MNotifyTimer in "initial"; the
// loader's handler loads bin2, which evicts bin1.
GameplayPackWriter DeliveryLoadPack()
{
    GameplayPackWriter pack;
    pack.DeclareScriptFields();
    pack.Template("racer", "activity");
    pack.Collection("gpcore", "loader", "racer");
    pack.State("gpcore", "st_initial", "initial", "racer");
    pack.Bin("bin_1", "bin1");
    pack.Bin("bin_2", "bin2");
    pack.Collection("bin1", "listener", "racer");
    pack.Collection("bin2", "bin2/marker", "marker");
    const uint32_t timer = MNotifyTimer::_GetKind().GetValue();
    // Neither activity has an enter handler that asks for another state, so both stay in "initial"
    // and hear the timer there.
    pack.Handler("gpcore", "loader_timer", "st_initial", "loader", timer, LuaChunk("delivery_load_bin"));
    pack.Handler("bin1", "listener_timer", "st_initial", "listener", timer, LuaChunk("delivery_listener"));
    return pack;
}

int GActivityTestLoadBin(lua_State *L)
{
    GManager *manager = GManager::Get();
    // Loads synchronously, so the eviction takes place while the timer message is still being
    // delivered to its subscribers.
    manager->LoadVaultSync(manager->FindVault(lua_tostring(L, 1)));
    return 0;
}

TEST_F(GActivityTest, AHandlerThatLoadsABinSkipsTheActivitiesOfTheBinItEvicts)
{
    Start(DeliveryLoadPack());
    // Needs the Lua state, which exists only once Start has begun gameplay.
    lua_register(L, "LoadBin", &GActivityTestLoadBin);
    ASSERT_TRUE(Load("bin1"));
    // The loader runs first so that it subscribes first. In the other order the listener would
    // hear the message before its bin was evicted, and the test would miss the case; the ASSERT on
    // the first subscriber guards this.
    Find<GActivity>("loader")->Run();
    Find<GActivity>("listener")->Run();
    EventManager::RunEvents();
    ASSERT_EQ(TimerSubscribers().size(), 2u);
    ASSERT_EQ(TimerSubscribers()[0], Find<GActivity>("loader"));
    SendTimer("t");
    EXPECT_EQ(sLog, "load;") << "the evicted listener hears nothing";
    EXPECT_EQ(GManager::Get()->GetBinVaultInSlot(), Vault("bin2"));
    EXPECT_EQ(Find<GActivity>("listener"), nullptr);
    EXPECT_EQ(TimerSubscribers().size(), 1u);
}

TEST_F(GActivityTest, TheSerializedHeaderIsBigEndianFieldByField)
{
    GActivity::SerializedHeader header;
    header.mStateNameHash = 0x11223344u;
    header.mFlags = 0x0102;
    header.mTableBytes = 0xA0B0;
    unsigned char bytes[GActivity::SerializedHeader::kBytes];
    header.Write(bytes);
    // Eight distinct bytes reveal both a swapped byte and a swapped field: the hash fills bytes 0
    // to 3, the flags 4 and 5, the table size 6 and 7.
    const unsigned char expected[] = {0x11, 0x22, 0x33, 0x44, 0x01, 0x02, 0xA0, 0xB0};
    EXPECT_EQ(memcmp(bytes, expected, sizeof(expected)), 0);
    GActivity::SerializedHeader back;
    back.Read(bytes);
    EXPECT_EQ(back.mStateNameHash, header.mStateNameHash);
    EXPECT_EQ(back.mFlags, header.mFlags);
    EXPECT_EQ(back.mTableBytes, header.mTableBytes);
}

TEST_F(GActivityTest, ChunksUpTo4096BytesExpandOnTheStackLargerOnesIntoABlock)
{
    // One size exactly at the limit and one a byte over it. The expanded size decides, not the
    // smaller compressed one.
    Start(ActivityPack(false, CompressedChunkOfSize("activity_timer_a", 4096),
                       CompressedChunkOfSize("activity_timer_b", 4097)));
    RunToSecond();
    SendTimer("t");
    EXPECT_EQ(sLog, "a t 1;b t;");
    EXPECT_FALSE(Find<GHandler>("act_timer_a")->LastChunkWasAllocated());
    EXPECT_TRUE(Find<GHandler>("act_timer_b")->LastChunkWasAllocated());
}

TEST_F(GActivityTest, AChunkThatFailsIsRunAgainOnTheNextMessage)
{
    Start(ActivityPack(false, LuaChunk("activity_timer_a"), LuaChunk("activity_fails_once")));
    RunToSecond();
    SendTimer("t");
    EXPECT_FALSE(Find<GHandler>("act_timer_b")->IsAttached());
    SendTimer("u");
    EXPECT_TRUE(Find<GHandler>("act_timer_b")->IsAttached());
    // On "t" handler b's chunk fails and just a logs; on "u" it is run again, attaches and answers
    // in the same message.
    EXPECT_EQ(sLog, "a t 1;a u 2;b u;");
}

// A container header over filler bytes, for damaged chunks.
std::vector<uint8_t> Container(uint32_t id, uint8_t version, uint32_t uncompressed, uint32_t compressed,
                               size_t totalBytes)
{
    // The blob's real size is independent of what the header claims, but must be at least
    // LZ_HEADER_SIZE, because the header is written over its front.
    std::vector<uint8_t> bytes(totalBytes, 0x55);
    LZHeader header{id, version, LZ_HEADER_SIZE, 0, uncompressed, compressed};
    LZWriteHeader(bytes.data(), header);
    return bytes;
}

struct BadChunkCase
{
    const char *name;
    std::vector<uint8_t> bytecode;
    const char *report; // of this handler's own reader; null where the interpreter reports
};

// A chunk whose source name claims 128 MB: the interpreter asks the heap for it.
std::vector<uint8_t> HugeNameChunk()
{
    std::vector<uint8_t> chunk = LuaChunk("activity_timer_b");
    const uint64_t claimed = 128u << 20; // the header's size_t is 8 bytes, little-endian
    // Relies on the source name's length being at offset 12 of the bytecode. Just the claim
    // changes, to 134217728; the chunk keeps its real size.
    memcpy(&chunk[12], &claimed, sizeof(claimed));
    return chunk;
}

class GActivityBadChunkTest : public GActivityTest, public testing::WithParamInterface<BadChunkCase>
{
};

TEST_P(GActivityBadChunkTest, LeavesTheHandlerUnattachedAndIsTriedOnEveryMessage)
{
    Start(ActivityPack(false, LuaChunk("activity_timer_a"), GetParam().bytecode));
    RunToSecond();
    // Created after the states are entered, so it covers the two messages below, which are what
    // first try the timer chunk.
    testsupport::ReportLog log;
    SendTimer("t");
    SendTimer("t");
    EXPECT_FALSE(Find<GHandler>("act_timer_b")->IsAttached());
    EXPECT_EQ(sLog, "a t 1;a t 2;") << "the other handler runs";
    if (GetParam().report == nullptr)
        return;
    const std::string &text = log.Text();
    size_t found = 0;
    // Restarting one past each hit counts every occurrence.
    for (size_t at = text.find(GetParam().report); at != std::string::npos; at = text.find(GetParam().report, at + 1))
        ++found;
    // One report for each of the two messages: a failed chunk is not remembered as bad but tried
    // again.
    EXPECT_EQ(found, 2u) << text;
}

// Container takes the expanded size before the compressed one. The first two claim 4000 and 200
// compressed bytes in a blob of 40; ExpandsShort claims 24, which fits, so it gets as far as
// expansion and fails on the promised 5000. The names become part of the test names, so they must
// be letters and digits without spaces.
INSTANTIATE_TEST_SUITE_P(
    Chunks, GActivityBadChunkTest,
    testing::Values(// The header claims more bytes than the blob holds.
                    BadChunkCase{"JdlzPastTheBlob", Container(LZ_ID_JDLZ, 2, 64, 4000, 40), "in a blob of 40"},
                    BadChunkCase{"RawPastTheBlob", Container(LZ_ID_RAWW, 1, 64, 200, 40), "in a blob of 40"},
                    // It expands to less than it says, into an allocated block.
                    BadChunkCase{"ExpandsShort", Container(LZ_ID_RAWW, 1, 5000, 24, 40), "damaged"},
                    BadChunkCase{"AsksForMoreMemoryThanThereIs", HugeNameChunk(), nullptr}),
    [](const testing::TestParamInfo<BadChunkCase> &info) { return std::string(info.param.name); });

// A filter record: source, destination, count, resolved flag, function word, query id, params.
std::vector<uint8_t> Filter(uint8_t source, uint8_t destination, uint8_t count, uint32_t queryId = 0,
                            size_t paramBytes = 4)
{
    // Twelve fixed bytes and then the parameters; the resolved flag at byte 3 and the function
    // word at bytes 4 to 7 stay zero.
    std::vector<uint8_t> record(12 + paramBytes, 0);
    record[0] = source;
    record[1] = destination;
    record[2] = count;
    memcpy(&record[8], &queryId, 4); // little-endian on disc, as this host
    return record;
}

TEST_F(GActivityTest, FiltersCopyOnlyInsideTheMessageAndTheParameters)
{
    const uint32_t kSimTime = stringhash32("QSimTime");
    struct Case
    {
        // Names the handler and is also what its script logs, which is how the results are matched
        // to the cases.
        const char *handler;
        bool passAll;
        std::vector<std::vector<uint8_t>> filters;
        bool runs;
    };
    // MNotifyTimer has one 4-byte field behind its header.
    const std::vector<uint8_t> ok = Filter(0, 0, 4);
    // Offsets count from the message's field, 4 bytes long, and from the 4 parameter bytes.
    // Copying 4 from source 1 would end at 5, past the message; 4 to destination 1 would end at 5,
    // past the parameters; 1 from source 4 starts right at the end. f_short has 8 bytes, fewer
    // than the 12 fixed ones.
    const Case cases[] = {
        {"f_in", true, {ok}, true},
        {"f_past_message", true, {Filter(1, 0, 4)}, false},
        {"f_past_params", true, {Filter(0, 1, 4)}, false},
        {"f_all_one_bad", true, {ok, Filter(4, 0, 1)}, false},
        {"f_any_one_good", false, {Filter(1, 0, 4), ok}, true},
        // Kept as the data expects: with the flag clear nothing is refused.
        {"f_any_none_good", false, {Filter(1, 0, 4), Filter(0, 1, 4)}, true},
        {"f_short", true, {std::vector<uint8_t>(8, 0)}, false},
        {"f_time", true, {Filter(0, 0, 0, kSimTime, 0)}, true},
    };
    GameplayPackWriter pack = ActivityPack(false);
    for (const Case &c : cases)
    {
        std::vector<AttribValue> blobs;
        for (const std::vector<uint8_t> &f : c.filters)
            blobs.push_back(Blob(f));
        pack.Handler("gpcore", c.handler, "st_second", "act", MNotifyTimer::_GetKind().GetValue(),
                     LuaChunk("activity_filters"))
            .Set("FilterModePassAll", c.passAll ? 1 : 0)
            .SetArray("FilterBlocks", blobs);
    }
    Start(pack);
    RunToSecond();
    // Any time but zero lets f_time pass; the second half of the test sets zero.
    Sim::Internal::mTime = 5.0f;
    SendTimer("t");
    // Searches for each name instead of comparing the whole log, since the pack's own timer
    // handlers write to it too.
    for (const Case &c : cases)
        EXPECT_EQ(sLog.find(std::string(c.handler) + ";") != std::string::npos, c.runs) << c.handler << " in " << sLog;

    // QSimTime writes the time itself as the result: at time 0 the filter fails.
    Sim::Internal::mTime = 0.0f;
    sLog.clear();
    SendTimer("t");
    EXPECT_EQ(sLog.find("f_time;"), std::string::npos) << sLog;
    // Sent at time 0 as well, f_in shows that the message was still delivered and that just the
    // time query turned its handler away.
    EXPECT_NE(sLog.find("f_in;"), std::string::npos) << "an unknown query keeps the result";
}
} // namespace
