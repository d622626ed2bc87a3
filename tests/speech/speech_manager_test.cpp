// The speech manager's scheduling (inaudible speech, the full pool, duplicates and take-over,
// the repeat probability, recall lists, the new event's priority, delay and payload), its queue
// queries, the completion records and messages, and the speech library's hooks.
#include "main/timer.h"
#include "speech/jvx_character.h"
#include "speech/sound_ai.h"
#include "speech/speech_cache.h"
#include "speech/speech_module.h"
#include "speech_event_log.h"
#include "speech_manager_fixture.h"
#include "track/track_streamer.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace
{
using namespace speechtest;
using Speech::Manager;
using Speech::ScheduledSpeechEvent;

// Ids the tests give their collections. They must differ from each other and from the CellCall
// constant, since the queues are searched by id, and stay outside 100 to 109, which the history
// test hands out.
constexpr uint32_t kAck = 30;
constexpr uint32_t kSpotter = 31;
constexpr uint32_t kInterrupt = 32;

// Returns the new event, or null when the request is refused or meets a duplicate. Only speaker_id
// is set, as a mark of which request's payload an event holds; the tests read it after s is gone,
// so they rely on the manager's own copy.
ScheduledSpeechEvent *ScheduleAck(JVXCharacter *actor, int speaker)
{
    Plexo::AcknowledgeStruct s{};
    s.speaker_id = speaker;
    return Manager::ScheduleSpeechPartII(sizeof s, &s, Plexo::AcknowledgeId, Plexo::gAcknowledgeHandle, actor);
}

ScheduledSpeechEvent *ScheduleCellCall()
{
    Plexo::CellCallStruct s{};
    return Manager::ScheduleSpeechPartII(sizeof s, &s, Plexo::CellCallId, Plexo::gCellCallHandle, nullptr);
}

// Only for events scheduled with an AcknowledgeStruct: GetData has no type to check the cast
// against.
int Speaker(const ScheduledSpeechEvent *ev)
{
    return static_cast<const Plexo::AcknowledgeStruct *>(ev->GetData())->speaker_id;
}

class SpeechScheduling : public SpeechManagerTest
{
  protected:
    // A standard set: Acknowledge, CellCall, a spotter line recalling Acknowledge, an interrupt.
    void StartStandard()
    {
        // Several values serve a single test: 0x107 has a bit above its low byte, InitDelay makes
        // the interrupt start out delayed, and NoDropout exempts the spotter line from the repeat
        // draw.
        Start(
            {Speech_("Acknowledge", kAck).Priority(5), Speech_("CellCall", kSPCH1_EventID_CellCall),
             Speech_("Setup_Spotter", kSpotter).NoDropout().Recalls({"Acknowledge"}),
             Speech_("Interrupts_Interrupt", kInterrupt).Priority(0x107).With("interrupt", 1).With("InitDelay", 0.5f)});
    }
};

// Each row silences speech in one way, requests a cell call and an ordinary line, then restores
// everything so that the next row has a single cause.
TEST_F(SpeechScheduling, InaudibleSpeechQueuesNothingAndACellCallCompletesAtOnce)
{
    StartStandard();
    struct Row
    {
        const char *what;
        std::function<void()> mute;
    };
    // One row sets the global pointer to null, so the restore below needs this copy. The row after
    // it dereferences the global and depends on that restore.
    JVXSound *sound = g_pJVXSound;
    const Row rows[] = {
        {"speech off", [] { IsSpeechEnabled = 0; }},
        {"split screen", [] { Manager::m_speechMode = Speech::SPEECH_SPLITSCREEN_MODE; }},
        {"no sound manager", [] { g_pJVXSound = nullptr; }},
        {"no audio settings", [] { g_pJVXSound->m_pCurAudioSettings = nullptr; }},
        {"speech volume 0", [this] { mSettings.SpeechVol = 0.0f; }},
    };
    for (const Row &row : rows)
    {
        row.mute();
        mLog.clear();
        EXPECT_EQ(ScheduleCellCall(), nullptr) << row.what;
        // With nothing queued no later completion could come, so both messages must arrive within
        // the scheduling call itself.
        EXPECT_EQ(mLog, (std::vector<std::string>{"cell started", "cell complete"})) << row.what;
        mLog.clear();
        EXPECT_EQ(ScheduleAck(nullptr, 1), nullptr) << row.what;
        EXPECT_TRUE(mLog.empty()) << row.what << ": only a call completes";
        // MAX_SPCHEVT_TYPES in place of a queue asks about all the queues at once.
        EXPECT_FALSE(Manager::IsQueued(kSPCH1_EventID_CellCall, Speech::MAX_SPCHEVT_TYPES)) << row.what;
        EXPECT_TRUE(Queue(Speech::kRequests).empty()) << row.what;
        IsSpeechEnabled = 1;
        Manager::m_speechMode = Speech::SPEECH_FRONTEND_MODE;
        g_pJVXSound = sound;
        g_pJVXSound->m_pCurAudioSettings = &mSettings;
        mSettings.SpeechVol = 1.0f;
    }
    // The counter-check: with everything restored the same request is queued, so the nulls above
    // came from the muting.
    ASSERT_NE(ScheduleCellCall(), nullptr);
    EXPECT_TRUE(mLog.empty()) << "an audible call completes when it has been played";
}

TEST_F(SpeechScheduling, TheSpeechLogSeesEveryRequestRefusedOrNot)
{
    StartStandard();
    // Recording starts with the constructor, so the log has to exist before the first request.
    speechtest::SpeechEventLog log;
    JVXCharacter voice(4, nullptr, 0, 0);
    ASSERT_NE(ScheduleAck(&voice, 4), nullptr);
    // The second request is refused for being inaudible, yet must be logged: the tap has to run
    // before the manager judges the request.
    IsSpeechEnabled = 0;
    EXPECT_EQ(ScheduleCellCall(), nullptr);
    IsSpeechEnabled = 1;
    ASSERT_EQ(log.Names(), (std::vector<std::string>{"Acknowledge", "CellCall"}));
    EXPECT_EQ(log[0].speaker, 4);
    EXPECT_EQ(log[0].actor, &voice);
    EXPECT_EQ(log[0].As<Plexo::AcknowledgeStruct>().speaker_id, 4);
    EXPECT_EQ(log[0].time, static_cast<unsigned>(WorldTimer.GetPackedTime()));
    // A cell call has no actor, and the log writes speaker 0 for that.
    EXPECT_EQ(log[1].speaker, 0);
}

TEST_F(SpeechScheduling, AFullEventPoolRefusesAndAFreedSlotServesAgain)
{
    StartStandard();
    SlotPool *pool = gSpeechCache.GetEventPool();
    // Takes slots straight from the pool until none is left, so the test does not depend on the
    // pool's size.
    std::vector<void *> taken;
    while (!pool->IsFull())
        taken.push_back(pool->Malloc());
    EXPECT_EQ(ScheduleAck(nullptr, 1), nullptr);
    EXPECT_TRUE(Queue(Speech::kRequests).empty());
    pool->Free(taken.back());
    // The freed slot now belongs to the new event; left in the list, it would be freed a second
    // time by the loop below.
    taken.pop_back();
    EXPECT_NE(ScheduleAck(nullptr, 1), nullptr);
    for (void *slot : taken)
        pool->Free(slot);
}

// A request for a line already queued never adds a second event and returns null. Whether it
// renews the queued one depends on the actors: a different actor replaces actor, payload and entry
// time, while the same actor, or none against an actor's event, changes nothing.
TEST_F(SpeechScheduling, ADuplicateStaysWithItsActorUnlessAnotherActorTakesItOver)
{
    StartStandard();
    JVXCharacter a(0, nullptr, 0, 0), b(0, nullptr, 0, 0);
    ScheduledSpeechEvent *ev = ScheduleAck(&a, 3);
    ASSERT_NE(ev, nullptr);
    const Timer created = ev->entry_time;

    struct Row
    {
        const char *what;
        JVXCharacter *actor;
        int speaker;
        JVXCharacter *wantActor;
        int wantSpeaker;
        bool renewed;
    };
    // The rows build on one event: speaker 3 from the first request survives the 4 and the 5, and
    // only the 6 from the second actor replaces it.
    const Row rows[] = {
        {"same actor keeps the first payload", &a, 4, &a, 3, false},
        {"no actor leaves an actor's event", nullptr, 5, &a, 3, false},
        {"a second actor takes it over", &b, 6, &b, 6, true},
    };
    Timer now = WorldTimer;
    for (const Row &row : rows)
    {
        // Time moves on a second for each row, so a renewed entry time cannot be mistaken for a
        // kept one.
        now = now + Seconds(1.0f);
        WorldTimer = now;
        const Timer before = ev->entry_time;
        EXPECT_EQ(ScheduleAck(row.actor, row.speaker), nullptr) << row.what;
        ASSERT_EQ(Queue(Speech::kRequests).size(), 1u) << row.what;
        EXPECT_EQ(ev->actor, row.wantActor) << row.what;
        EXPECT_EQ(Speaker(ev), row.wantSpeaker) << row.what;
        EXPECT_EQ(ev->entry_time, row.renewed ? now : before) << row.what;
    }
    EXPECT_NE(ev->entry_time, created);

    // An actorless event is renewed by an actorless request and kept from an actor's.
    Manager::ClearPlayback();
    // The roles are now reversed: speaker 2 without an actor replaces speaker 1, while speaker 7
    // with an actor is turned away.
    ev = ScheduleAck(nullptr, 1);
    ASSERT_NE(ev, nullptr);
    WorldTimer = now + Seconds(1.0f);
    EXPECT_EQ(ScheduleAck(nullptr, 2), nullptr);
    EXPECT_EQ(Speaker(ev), 2);
    EXPECT_EQ(ev->entry_time, WorldTimer);
    EXPECT_EQ(ScheduleAck(&a, 7), nullptr);
    EXPECT_EQ(ev->actor, nullptr);
    EXPECT_EQ(Speaker(ev), 2);

    // A duplicate waiting in a later queue is found there.
    Queue(Speech::kRequests).clear();
    // The queue holds pointers, so clearing it leaves the event alive to be put in another queue.
    // If only kRequests were searched, the next request would be queued there again.
    Queue(Speech::kPlayback).push_back(ev);
    EXPECT_EQ(ScheduleAck(&a, 8), nullptr);
    EXPECT_TRUE(Queue(Speech::kRequests).empty());
}

TEST_F(SpeechScheduling, ALineSaidBeforeIsRepeatedOnlyWithTheRepeatProbability)
{
    StartStandard();
    // At 0 each draw fails and at 1 each succeeds, which takes chance out of the test.
    Manager::mProbPlayback = 0.0f;
    ScheduledSpeechEvent *ev = ScheduleAck(nullptr, 1);
    ASSERT_NE(ev, nullptr) << "never said: no draw";
    // Passing false marks the line as said, which is what makes the next request subject to the
    // draw.
    Manager::NotifyEventCompletion(ev, false);
    // The queued event has to go first, or the null below could come from the duplicate rule and
    // not from the draw.
    Manager::ClearPlayback();
    EXPECT_EQ(ScheduleAck(nullptr, 1), nullptr);

    // Setup_Spotter does not drop out.
    Plexo::Setup_SpotterStruct s{};
    // The same steps with probability still 0, for a line marked NoDropout: the repeat is accepted
    // without regard to the draw.
    ScheduledSpeechEvent *spotter =
        Manager::ScheduleSpeechPartII(sizeof s, &s, Plexo::Setup_SpotterId, Plexo::gSetup_SpotterHandle, nullptr);
    ASSERT_NE(spotter, nullptr);
    Manager::NotifyEventCompletion(spotter, false);
    Manager::ClearPlayback();
    EXPECT_NE(Manager::ScheduleSpeechPartII(sizeof s, &s, Plexo::Setup_SpotterId, Plexo::gSetup_SpotterHandle, nullptr),
              nullptr);

    // Acknowledge still counts as said, so it is the probability alone that lets it through now.
    Manager::mProbPlayback = 1.0f;
    EXPECT_NE(ScheduleAck(nullptr, 1), nullptr);
}

TEST_F(SpeechScheduling, ARecallListWithdrawsTheEventsItNamesFromEveryQueue)
{
    StartStandard();
    ScheduledSpeechEvent *ack = ScheduleAck(nullptr, 1);
    ASSERT_NE(ack, nullptr);
    Queue(Speech::kRequests).clear();
    // Moved out of the request queue to show that a recall also reaches the others.
    Queue(Speech::kInterrupts).push_back(ack);

    Plexo::Setup_SpotterStruct s{};
    // Scheduling the spotter line destroys the recalled event, so ack must not be used after this.
    ASSERT_NE(Manager::ScheduleSpeechPartII(sizeof s, &s, Plexo::Setup_SpotterId, Plexo::gSetup_SpotterHandle, nullptr),
              nullptr);
    EXPECT_FALSE(Manager::IsQueued(static_cast<SPCHType_1_EventID>(kAck), Speech::MAX_SPCHEVT_TYPES));
    EXPECT_EQ(Ids(Speech::kRequests), (std::vector<int>{static_cast<int>(kSpotter)}));
    // The one slot still in use is the spotter's own.
    EXPECT_EQ(gSpeechCache.GetEventPool()->CountAllocatedSlots(), 1) << "the recalled event went back to the pool";
}

TEST_F(SpeechScheduling, ANewEventCarriesItsIdPriorityDelayAndPayload)
{
    StartStandard();
    JVXCharacter actor(0, nullptr, 0, 0);
    // Start from a known frame index; the interrupt, scheduled second, must get the number after
    // Acknowledge's.
    Manager::m_frameindex = 0;
    ScheduledSpeechEvent *ack = ScheduleAck(&actor, 9);
    Plexo::Interrupts_InterruptStruct payload{};
    payload.speaker_id = 4;
    ScheduledSpeechEvent *in = Manager::ScheduleSpeechPartII(sizeof payload, &payload, Plexo::Interrupts_InterruptId,
                                                             Plexo::gInterrupts_InterruptHandle, nullptr);
    ASSERT_NE(ack, nullptr);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(ack->ID, static_cast<SPCHType_1_EventID>(kAck));
    EXPECT_EQ(ack->iid, &Plexo::AcknowledgeId);
    EXPECT_EQ(ack->fh, &Plexo::gAcknowledgeHandle);
    EXPECT_EQ(ack->actor, &actor);
    EXPECT_EQ(ack->priority, 5);
    // Acknowledge has no InitDelay and so no flag, while the interrupt's 0.5 seconds give it
    // DELAYED below.
    EXPECT_EQ(ack->flags, 0);
    EXPECT_EQ(Speaker(ack), 9);
    // 0x107 is 263; its low byte is 7, and the interrupt bonus makes 107. Acknowledge has no
    // interrupt attribute and keeps its plain 5.
    EXPECT_EQ(in->priority, 7 + 100) << "the low byte of the priority, plus 100 for an interrupt";
    EXPECT_EQ(in->flags, Speech::DELAYED);
    EXPECT_EQ(in->frameindex, ack->frameindex + 1);
    EXPECT_EQ(Ids(Speech::kRequests), (std::vector<int>{static_cast<int>(kAck), static_cast<int>(kInterrupt)}));

    // An interface without a collection reads the defaults.
    Plexo::Setup_BullhornStruct bullhorn{};
    // StartStandard has no Setup_Bullhorn. The request is still queued, with the maximum event id
    // standing for no known event and priority 0.
    ScheduledSpeechEvent *unknown = Manager::ScheduleSpeechPartII(sizeof bullhorn, &bullhorn, Plexo::Setup_BullhornId,
                                                                  Plexo::gSetup_BullhornHandle, nullptr);
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->ID, kSPCH1_EventID_MaxEventID);
    EXPECT_EQ(unknown->priority, 0);
}

TEST_F(SpeechScheduling, APayloadLargerThanTheSlotHoldsIsRefused)
{
    StartStandard();
    // One byte over the limit, the smallest size that must be refused.
    unsigned char bytes[Speech::kMaxSpeechPayload + 1];
    memset(bytes, 0x5A, sizeof bytes);
    EXPECT_EQ(
        Manager::ScheduleSpeechPartII(sizeof bytes, bytes, Plexo::AcknowledgeId, Plexo::gAcknowledgeHandle, nullptr),
        nullptr);
    EXPECT_TRUE(Queue(Speech::kRequests).empty());
    // The limit itself is allowed. The same array is used with its size given one byte shorter.
    ScheduledSpeechEvent *ev = Manager::ScheduleSpeechPartII(Speech::kMaxSpeechPayload, bytes, Plexo::AcknowledgeId,
                                                             Plexo::gAcknowledgeHandle, nullptr);
    ASSERT_NE(ev, nullptr);
    // The last byte shows that the payload was copied to its full length.
    EXPECT_EQ(static_cast<const unsigned char *>(ev->GetData())[Speech::kMaxSpeechPayload - 1], 0x5A);
    // Nor may a too large payload replace a queued one.
    EXPECT_EQ(
        Manager::ScheduleSpeechPartII(sizeof bytes, bytes, Plexo::AcknowledgeId, Plexo::gAcknowledgeHandle, nullptr),
        nullptr);
}

TEST_F(SpeechScheduling, QueueQueriesRecallExpireAndFlush)
{
    StartStandard();
    JVXCharacter a(0, nullptr, 0, 0), b(0, nullptr, 0, 0);
    ScheduledSpeechEvent *ack = ScheduleAck(&a, 1);
    ScheduledSpeechEvent *call = ScheduleCellCall();
    ASSERT_NE(ack, nullptr);
    ASSERT_NE(call, nullptr);
    // Acknowledge was requested first and so stands at the front. Moving it to playback leaves the
    // two events in different queues for the queries below.
    Queue(Speech::kRequests).erase(Queue(Speech::kRequests).begin());
    Queue(Speech::kPlayback).push_back(ack);
    const auto ackId = static_cast<SPCHType_1_EventID>(kAck);

    EXPECT_TRUE(Manager::IsQueued(ackId, Speech::MAX_SPCHEVT_TYPES));
    EXPECT_TRUE(Manager::IsQueued(ackId, Speech::kPlayback));
    EXPECT_FALSE(Manager::IsQueued(ackId, Speech::kRequests));
    EXPECT_FALSE(Manager::IsQueued(kSPCH1_EventID_CellCall, Speech::kPlayback));
    // Front-end mode loads no modules, and a negative index must give null too.
    EXPECT_EQ(Manager::GetSpeechModule(2), nullptr);
    EXPECT_EQ(Manager::GetSpeechModule(-1), nullptr);

    EXPECT_EQ(Manager::FlushSpeechForActor(&b), 0);
    // The queued cell call has a null actor, yet a null argument must not match it.
    EXPECT_EQ(Manager::FlushSpeechForActor(nullptr), 0);
    EXPECT_EQ(Manager::FlushSpeechForActor(&a), 1);
    // Flushing only detaches the actor; the event stays queued and no longer points at a character
    // that may go away.
    EXPECT_EQ(ack->actor, nullptr);

    // Expire unlinks the event and hands it to the caller, who then owns it, hence the delete
    // below. That delete must also give the slot back, as the pool count of 0 further down shows.
    EXPECT_EQ(Manager::Expire(ack), ack);
    EXPECT_FALSE(Manager::IsQueued(ackId, Speech::MAX_SPCHEVT_TYPES)) << "taken out, not destroyed";
    EXPECT_EQ(Manager::Expire(nullptr), nullptr);
    delete ack;

    // Unlike Expire, a recall destroys the event itself. It reports whether it found one, so the
    // second call returns false.
    EXPECT_TRUE(Manager::RecallSpeechEvent(kSPCH1_EventID_CellCall));
    EXPECT_FALSE(Manager::RecallSpeechEvent(kSPCH1_EventID_CellCall));
    EXPECT_EQ(gSpeechCache.GetEventPool()->CountAllocatedSlots(), 0);

    ASSERT_NE(ScheduleAck(nullptr, 1), nullptr);
    Speech::SPCHSampleRequest request{};
    Manager::mSampleRequests.push_back(request);
    // Clearing has to drop the pending sample requests along with the queued events, and return
    // the events' slots to the pool.
    Manager::ClearPlayback();
    EXPECT_FALSE(Manager::IsQueued(ackId, Speech::MAX_SPCHEVT_TYPES));
    EXPECT_TRUE(Manager::mSampleRequests.empty());
    EXPECT_EQ(gSpeechCache.GetEventPool()->CountAllocatedSlots(), 0);
}

// A line is reported twice: with false when it has been said, which updates the histories, and
// with true when it has ended, which sends the messages.
TEST_F(SpeechScheduling, ALineSaidIsRecordedOnceAndItsEndIsReported)
{
    StartStandard();
    JVXCharacter cop(7, nullptr, 0, 0);
    ScheduledSpeechEvent *ack = ScheduleAck(&cop, 1);
    ScheduledSpeechEvent *call = ScheduleCellCall();
    ASSERT_NE(ack, nullptr);
    ASSERT_NE(call, nullptr);
    const auto ackId = static_cast<SPCHType_1_EventID>(kAck);

    Manager::NotifyEventCompletion(ack, false);
    EXPECT_TRUE(mLog.empty()) << "said, not yet finished";
    EXPECT_TRUE(Manager::HasBeenSaid(ackId));
    EXPECT_EQ(Manager::mGlobalHistory.GetCount(ackId), 1);
    EXPECT_EQ(Manager::mGlobalHistory.GetTime(ackId), WorldTimer);
    // The speakers are a bit mask: speaker 7 sets bit 7, the value 128.
    EXPECT_EQ(Manager::mGlobalHistory.Find(ackId)->speakers, 1 << 7);
    EXPECT_EQ(Manager::mLastSpeakerID, 7);
    Manager::NotifyEventCompletion(ack, true);
    Manager::NotifyEventCompletion(call, true);
    // Each end sends a status with the event's id, 204 being the cell call's; only the cell call
    // adds a completion, after its status.
    EXPECT_EQ(mLog, (std::vector<std::string>{"status " + std::to_string(kAck), "status 204", "cell complete"}));
    EXPECT_EQ(Manager::mGlobalHistory.GetCount(ackId), 1) << "the end records nothing";

    // The dispatcher (speaker 1) is not remembered as the last speaker.
    cop.SetSpeakerID(1);
    // This also counts the line a second time, which is why the global count is 2 further down.
    Manager::NotifyEventCompletion(ack, false);
    EXPECT_EQ(Manager::mLastSpeakerID, 7);

    // The list of recent lines holds ten, newest first.
    for (int i = 0; i < 10; ++i)
    {
        // One event is reused under ten different ids, 100 to 109. Together they fill the list,
        // leaving 109 at the front and no room for Acknowledge.
        call->ID = static_cast<SPCHType_1_EventID>(100 + i);
        Manager::NotifyEventCompletion(call, false);
    }
    EXPECT_EQ(Manager::mEvtHistory.size(), 10u);
    EXPECT_EQ(Manager::mEvtHistory.front(), static_cast<SPCHType_1_EventID>(109));
    EXPECT_FALSE(Manager::HasBeenSaid(ackId)) << "the eleventh pushed out the oldest";
    EXPECT_EQ(Manager::mGlobalHistory.GetCount(ackId), 2) << "the global history keeps it";
    // A null event is accepted and ignored.
    Manager::NotifyEventCompletion(nullptr, true);

    // The reset empties the list of recent lines as well as the global counts.
    Manager::ResetGlobalHistory();
    EXPECT_EQ(Manager::mGlobalHistory.GetCount(ackId), 0);
    EXPECT_TRUE(Manager::mEvtHistory.empty());
}

TEST_F(SpeechScheduling, LibraryHooks)
{
    StartStandard();
    const int saved = RealTimeFrames;
    // The ticker turns frames into milliseconds at 60 frames a second: 120 / 60 * 1000 = 2000. It
    // also stores the result in m_clock_in_ms.
    RealTimeFrames = 120;
    EXPECT_EQ(Manager::GetTicker(), 2000);
    EXPECT_FLOAT_EQ(Manager::m_clock_in_ms, 2000.0f);
    // RealTimeFrames is a global the fixture does not restore, so the test puts it back itself.
    RealTimeFrames = saved;
    EXPECT_EQ(Manager::EventRuleCallback(nullptr), kSPCH_EventRule_OK);
    EXPECT_EQ(Manager::TestSentenceRuleCallback(nullptr, 1, 2, 3), 0);
    EXPECT_EQ(Manager::ReparmCallback(1, nullptr), 0);
    // The abort hook keeps a message of any length within its buffer.
    const std::string longText(2000, 'x');
    // There is nothing to compare here: the check is that the call returns with a text of 2000
    // characters.
    Manager::SpchLibAbort("speech: %s %d", longText.c_str(), 5);
}
} // namespace

namespace
{
// Update derives the repeat probability from the length of the pursuit: 1 up to the ramp's start,
// then falling in a straight line to 0 at its end.
TEST_F(SpeechScheduling, TheUpdateMeasuresDeadAirAndRampsTheRepeatProbabilityOverAPursuit)
{
    // The last two arguments are the ramp, from 10 to 20 seconds of pursuit.
    Start({Speech_("Acknowledge", kAck)}, 10.0f, 20.0f);
    // Start leaves the manager in front-end mode. The mode is switched by hand and a single module
    // put in place, so no other game speech is needed.
    Manager::m_speechMode = Speech::SPEECH_GAME_MODE;
    Speech::GameSpeech *cop = new ("test: cop speech") Speech::GameSpeech;
    // The test does not delete the module; the fixture's reset destroys the manager's modules in
    // TearDown.
    Manager::m_SpeechModule[Speech::COPSPEECH_MODULE] = cop;
    // Dead air is the time since the module's last event, so four seconds back must read as 4.0.
    cop->mLastEventTimestamp = WorldTimer - Seconds(4.0f);
    Manager::mProbPlayback = 0.25f;
    // Any value but 0 would do; it shows that Update sets the frame index back.
    Manager::m_frameindex = 3;
    Manager::Update(0.1f);
    EXPECT_FLOAT_EQ(Manager::m_deadair, 4.0f);
    EXPECT_FLOAT_EQ(Manager::m_timestep, 0.1f);
    EXPECT_EQ(Manager::m_frameindex, 0);
    EXPECT_FLOAT_EQ(Manager::mProbPlayback, 0.25f) << "without the sound AI nothing changes";

    // Created only after the first Update, which had to run without a sound AI. Constructing it is
    // enough for the manager to find it.
    auto ai = std::make_unique<SoundAI>();
    const struct
    {
        // Within the ramp the value is (20 - duration) / (20 - 10): 10.2 gives 0.98, 15 gives 0.5
        // and 19.8 gives 0.02. Outside it is held at 1 or 0.
        float duration;
        float want;
    } rows[] = {{5.0f, 1.0f}, {10.0f, 1.0f}, {10.2f, 0.98f}, {15.0f, 0.5f}, {19.8f, 0.02f}, {20.0f, 0.0f}, {20.2f, 0.0f}, {25.0f, 0.0f}};
    for (const auto &row : rows)
    {
        ai->mPursuitDuration = row.duration;
        // The probability is worked out anew from the duration and not stepped from its last
        // value: the first row goes from 0.25 straight to 1.
        Manager::Update(0.1f);
        // Durations such as 10.2 have no exact float form, so the comparison allows a small
        // difference.
        EXPECT_NEAR(Manager::mProbPlayback, row.want, 1e-5f) << row.duration;
    }
}
} // namespace
