// Speech lines end to end, as an event log: scheduled, chosen by the speech library with their
// sample requests, started on the cop speech stream, said (after 3000 ms of it or at its end) and
// completed; the silence enforced after a line, interrupts cutting lines, cacheable samples loaded
// once the world streamer allows and played from memory.
#include "base/message_system.h"
#include "base/slot_pool.h"
#include "speech/speech_interfaces.h"
#include "speech_module_fixture.h"
#include "support/stream_writer.h"
#include "track/track_streamer.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace speech_playback_test
{
using Speech::Manager;
using Speech::ScheduledSpeechEvent;
using testsupport::SpeechAttribs;

constexpr uint32_t kLine = 40;      // "Acknowledge"
constexpr uint32_t kNext = 41;      // "Setup_Spotter"
constexpr uint32_t kInterrupt = 50; // "Interrupts_Interrupt"

// A recorded line of 22 050 frames a second, in data chunks of 1000 frames as a stream reads them.
std::vector<uint8_t> LineOf(float seconds)
{
    const int frames = static_cast<int>(seconds * 22050.0f);
    testsupport::StreamFileWriter w;
    w.PcmHeader(1, 22050, frames);
    for (int done = 0; done < frames; done += 1000)
        w.Data({std::vector<int16_t>(static_cast<size_t>(std::min(1000, frames - done)), 1000)});
    w.End();
    return w.Bytes();
}

SpeechAttribs Attribs(const char *name, uint32_t id)
{
    SpeechAttribs a;
    a.name = name;
    a.id = id;
    a.expiry = 60.0f;
    a.doNotDropout = true;
    a.Set("MaxPlayback", -1);
    return a;
}

// An interrupt: its priority byte must be above 0 for the module to cut a line with it.
SpeechAttribs InterruptAttribs()
{
    SpeechAttribs a = Attribs("Interrupts_Interrupt", kInterrupt);
    a.priority = 1;
    a.Set("interrupt", 1);
    return a;
}

class SpeechPlayback : public speechtest::SpeechModuleTest
{
  protected:
    void SetUp() override
    {
        Vexil::System::Init();
        SpeechModuleTest::SetUp();
    }
    void TearDown() override
    {
        TheTrackStreamer.LoadingBacklog = 0.0f;
        SpeechModuleTest::TearDown();
    }
    // Acknowledge and Setup_Spotter are ordinary lines, Interrupts_Interrupt an interrupt; every
    // phrase is the one line of the one bank. Each event's sentence has one phrase unless phrases
    // says otherwise (in that order).
    void LoadLines(std::vector<SpeechAttribs> attribs, float seconds, std::array<int, 3> phrases = {1, 1, 1})
    {
        speechtest::SpeechData data;
        data.attribs = std::move(attribs);
        data.events = {{"Acknowledge", kLine, phrases[0]},
                       {"Setup_Spotter", kNext, phrases[1]},
                       {"Interrupts_Interrupt", kInterrupt, phrases[2]}};
        data.banks = {testsupport::SpeechBankOf({LineOf(seconds)})};
        Load(data);
        for (uint32_t id : {kLine, kNext, kInterrupt})
            mSaid[id] = 0;
    }
    template <typename T>
    ScheduledSpeechEvent *Schedule(const Plexo::InterfaceId &iid, Plexo::FunctionHandle &fh)
    {
        T payload{};
        ScheduledSpeechEvent *ev = Manager::ScheduleSpeechPartII(sizeof payload, &payload, iid, fh, nullptr);
        if (ev != nullptr)
            mLog.push_back("queued " + std::to_string(ev->ID));
        return ev;
    }
    ScheduledSpeechEvent *Ack()
    {
        return Schedule<Plexo::AcknowledgeStruct>(Plexo::AcknowledgeId, Plexo::gAcknowledgeHandle);
    }
    ScheduledSpeechEvent *Next()
    {
        return Schedule<Plexo::Setup_SpotterStruct>(Plexo::Setup_SpotterId, Plexo::gSetup_SpotterHandle);
    }
    ScheduledSpeechEvent *Interrupt()
    {
        return Schedule<Plexo::Interrupts_InterruptStruct>(Plexo::Interrupts_InterruptId,
                                                           Plexo::gInterrupts_InterruptHandle);
    }

    // One game frame: the speech task's deduction, then the frame. Logged besides the module's
    // messages: each line chosen (with its sample requests and the samples attached) and each
    // saying, placed before a completion of the same frame (the saying is recorded first).
    void Tick()
    {
        Manager::Deduce();
        std::set<const ScheduledSpeechEvent *> waiting;
        for (const ScheduledSpeechEvent *ev : Manager::mEvents[Speech::kPlayback])
        {
            waiting.insert(ev);
            if (mWaiting.count(ev) == 0)
                mLog.push_back("chosen " + std::to_string(ev->ID) + " requests " +
                               std::to_string(ev->assoc_samples_count) + " attached " + std::to_string(Attached(*ev)));
        }
        mWaiting = waiting;
        const size_t before = mLog.size();
        Frame();
        for (auto &[id, count] : mSaid)
        {
            const int now = Manager::mGlobalHistory.GetCount(static_cast<SPCHType_1_EventID>(id));
            if (now > count)
            {
                const std::string status = "status " + std::to_string(id);
                auto at = std::find(mLog.begin() + static_cast<std::ptrdiff_t>(before), mLog.end(), status);
                mLog.insert(at, "said " + std::to_string(id));
                mSaidAtMs[id] = Cop()->m_currEventTime;
            }
            count = now;
        }
    }
    template <typename Done>
    bool TickUntil(Done done, int most = 1500)
    {
        for (int i = 0; i < most; ++i)
        {
            if (done())
                return true;
            Tick();
        }
        return done();
    }
    static int Attached(const ScheduledSpeechEvent &ev)
    {
        return static_cast<int>(std::count_if(std::begin(ev.assoc_samples), std::end(ev.assoc_samples),
                                              [](const Speech::SpeechSampleData *s) { return s != nullptr; }));
    }
    bool Logged(const std::string &entry) const { return std::find(mLog.begin(), mLog.end(), entry) != mLog.end(); }
    static float SecondsSince(const Timer &t)
    {
        return static_cast<float>((WorldTimer - t).GetPackedTime()) * 0.00025f;
    }

    std::set<const ScheduledSpeechEvent *> mWaiting; // in the playback queue after the last deduction
    std::map<uint32_t, int> mSaid;
    std::map<uint32_t, uint32_t> mSaidAtMs; // stream time of the line when it was said
};

using Log = std::vector<std::string>;

TEST_F(SpeechPlayback, AShortLineIsSaidOnceAtItsEnd)
{
    LoadLines({Attribs("Acknowledge", kLine)}, 1.0f);
    ASSERT_NE(Ack(), nullptr);
    ASSERT_TRUE(TickUntil([&] { return Logged("status 40"); }));
    EXPECT_EQ(mLog, (Log{"queued 40", "chosen 40 requests 1 attached 1", "start 40", "said 40", "status 40"}));
    EXPECT_LT(mSaidAtMs[kLine], Speech::GameSpeech::kSaidAfterMs);
    for (int i = 0; i < 30; ++i)
        Tick();
    EXPECT_EQ(Manager::mGlobalHistory.GetCount(static_cast<SPCHType_1_EventID>(kLine)), 1);
    EXPECT_EQ(Cop()->m_currEvent, nullptr);
    EXPECT_EQ(gSpeechCache.GetEventPool()->CountAllocatedSlots(), 0) << "the module destroyed the event";
}

TEST_F(SpeechPlayback, ALongLineIsSaidAfterThreeSecondsAndCompletesAtItsEnd)
{
    LoadLines({Attribs("Acknowledge", kLine)}, 4.0f);
    ASSERT_NE(Ack(), nullptr);
    ASSERT_TRUE(TickUntil([&] { return Logged("said 40"); }));
    EXPECT_FALSE(Logged("status 40")) << "still playing";
    EXPECT_GT(mSaidAtMs[kLine], Speech::GameSpeech::kSaidAfterMs);
    EXPECT_LT(mSaidAtMs[kLine], Speech::GameSpeech::kSaidAfterMs + 100);
    EXPECT_TRUE(Manager::HasBeenSaid(static_cast<SPCHType_1_EventID>(kLine)));
    ASSERT_TRUE(TickUntil([&] { return Logged("status 40"); }));
    EXPECT_EQ(mLog, (Log{"queued 40", "chosen 40 requests 1 attached 1", "start 40", "said 40", "status 40"}))
        << "said once";
}

TEST_F(SpeechPlayback, EnforcedSilenceHoldsOrdinaryLinesButNotInterrupts)
{
    SpeechAttribs ack = Attribs("Acknowledge", kLine);
    ack.Set("EnforceDeadAir", 2.0f);
    SpeechAttribs in = InterruptAttribs();
    LoadLines({ack, Attribs("Setup_Spotter", kNext), in}, 0.5f);
    ASSERT_NE(Ack(), nullptr);
    ASSERT_TRUE(TickUntil([&] { return Logged("status 40"); }));
    const Timer ended = WorldTimer;
    ASSERT_NE(Next(), nullptr);
    ASSERT_TRUE(TickUntil([&] { return Logged("start 41"); }));
    EXPECT_GE(SecondsSince(ended), 2.0f) << "the ordinary line waited out the silence";
    EXPECT_LT(SecondsSince(ended), 2.2f);
    ASSERT_TRUE(TickUntil([&] { return Logged("status 41"); }));

    // An interrupt starts inside the silence.
    mLog.clear();
    ASSERT_NE(Ack(), nullptr);
    ASSERT_TRUE(TickUntil([&] { return Logged("status 40"); }));
    const Timer ended2 = WorldTimer;
    Tick();
    ASSERT_NE(Cop()->m_flags & Speech::Module::kForcingSilence, 0u);
    ASSERT_NE(Interrupt(), nullptr);
    ASSERT_TRUE(TickUntil([&] { return Logged("start 50"); }));
    EXPECT_LT(SecondsSince(ended2), 0.5f);
}

TEST_F(SpeechPlayback, AnInterruptCutsALineThatMayBeCut)
{
    SpeechAttribs ack = Attribs("Acknowledge", kLine);
    ack.Set("Interruptable", 1);
    SpeechAttribs in = InterruptAttribs();
    LoadLines({ack, in}, 1.0f);
    ASSERT_NE(Ack(), nullptr);
    ASSERT_TRUE(TickUntil([&] { return Logged("start 40"); }));
    for (int i = 0; i < 20; ++i)
        Tick();
    ASSERT_NE(Interrupt(), nullptr);
    ASSERT_TRUE(TickUntil([&] { return Logged("status 50"); }));
    EXPECT_EQ(mLog, (Log{"queued 40", "chosen 40 requests 1 attached 1", "start 40", "queued 50",
                         "chosen 50 requests 1 attached 1", "start 50", "said 50", "status 50"}))
        << "the cut line is neither said nor completed";
    EXPECT_EQ(Manager::mGlobalHistory.GetCount(static_cast<SPCHType_1_EventID>(kLine)), 0);
}

TEST_F(SpeechPlayback, ACacheableSampleWaitsForTheWorldStreamerAndPlaysFromMemory)
{
    SpeechAttribs ack = Attribs("Acknowledge", kLine);
    ack.Set("cache_OnCreate", 1);
    LoadLines({ack}, 0.1f);
    TheTrackStreamer.LoadingBacklog = 1.0f;
    ScheduledSpeechEvent *ev = Ack();
    ASSERT_NE(ev, nullptr);
    for (int i = 0; i < 10; ++i)
        Tick();
    EXPECT_EQ(Manager::mSampleRequests.size(), 1u) << "the load waits for the world streamer";
    EXPECT_NE(ev->flags & Speech::BW_DEFERRED, 0);
    EXPECT_EQ(mLog, (Log{"queued 40", "chosen 40 requests 1 attached 0"}));
    TheTrackStreamer.LoadingBacklog = 0.5f;
    ASSERT_TRUE(TickUntil([&] { return Logged("start 40"); }));
    EXPECT_TRUE(Manager::mSampleRequests.empty());
    EXPECT_EQ(ev->flags & Speech::BW_DEFERRED, 0);
    ASSERT_EQ(Cop()->m_currEvent, ev);
    ASSERT_NE(ev->assoc_samples[0], nullptr);
    EXPECT_TRUE(ev->assoc_samples[0]->cached) << "read into the cache, played from memory";
    ASSERT_TRUE(TickUntil([&] { return Logged("status 40"); }));
    EXPECT_EQ(mLog, (Log{"queued 40", "chosen 40 requests 1 attached 0", "start 40", "said 40", "status 40"}));
}
// An interrupt dispatched past its expiry with a sentence of no samples (the library played
// nothing) becomes the current line with nothing on the stream. It ends there, its slot freed,
// rather than being taken over by the next line.
TEST_F(SpeechPlayback, ALineWithNothingOnTheStreamEndsAndFreesItsSlot)
{
    SpeechAttribs first = InterruptAttribs();
    first.name = "Setup_Spotter";
    first.id = kNext;
    first.expiry = 0.0f;
    SpeechAttribs second = InterruptAttribs();
    second.expiry = 0.0f;
    LoadLines({Attribs("Acknowledge", kLine), first, second}, 0.5f, {1, 0, 0});
    // Both in one frame: the first goes back to the requests (and expires there), the second
    // waits among the interrupts and is dispatched next frame, past its expiry, with no samples.
    ASSERT_NE(Next(), nullptr);
    ASSERT_NE(Interrupt(), nullptr);
    ASSERT_TRUE(TickUntil([&] { return Logged("start 50"); }, 10));
    ASSERT_EQ(gSpeechCache.GetEventPool()->CountAllocatedSlots(), 1);
    ASSERT_NE(Ack(), nullptr);
    ASSERT_TRUE(TickUntil([&] { return Logged("status 40"); }));
    EXPECT_EQ(mLog, (Log{"queued 41", "queued 50", "chosen 50 requests 0 attached 0", "start 50", "queued 40",
                         "chosen 40 requests 1 attached 1", "said 50", "status 50", "start 40", "said 40", "status 40"}))
        << "the empty line ended before the next started";
    for (int i = 0; i < 30; ++i)
        Tick();
    EXPECT_EQ(Cop()->m_currEvent, nullptr);
    EXPECT_EQ(gSpeechCache.GetEventPool()->CountAllocatedSlots(), 0) << "every event's slot back in the pool";
}

// A line whose requests leave the stream before the module reads it (a purge on a change of the
// sound state, in the frame it started) is over: the next ordinary line plays.
TEST_F(SpeechPlayback, ALinePurgedBeforeTheStreamWasReadEndsAndTheNextPlays)
{
    LoadLines({Attribs("Acknowledge", kLine), Attribs("Setup_Spotter", kNext)}, 1.0f);
    ASSERT_NE(Ack(), nullptr);
    ASSERT_TRUE(TickUntil([&] { return Logged("start 40"); }));
    Cop()->PurgeSpeech();
    ASSERT_NE(Next(), nullptr);
    ASSERT_TRUE(TickUntil([&] { return Logged("status 41"); }, 600));
    EXPECT_EQ(mLog, (Log{"queued 40", "chosen 40 requests 1 attached 1", "start 40", "queued 41",
                         "chosen 41 requests 1 attached 1", "said 40", "status 40", "start 41", "said 41", "status 41"}));
    for (int i = 0; i < 30; ++i)
        Tick();
    EXPECT_EQ(gSpeechCache.GetEventPool()->CountAllocatedSlots(), 0);
}
} // namespace speech_playback_test
