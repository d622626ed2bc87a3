// The speech manager's validations (the initial delay, the ten check bits), the pass over the
// request queue with the dispatch of ordinary events and interrupts to the speech library, the
// playback queue's next event and the enforced silence after an event.
#include "main/timer.h"
#include "speech/jvx_character.h"
#include "speech/sound_ai.h"
#include "speech/speech_module.h"
#include "speech_manager_fixture.h"
#include "support/city_speech.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace speech_validate_test
{
using namespace speechtest;
using Speech::Manager;
using Speech::ScheduledSpeechEvent;
using Speech::SpeechValRtnType;

// These ids are written into the attribute data handed to Start. The tests reuse the same numbers
// to record past lines through Said and to read back the queues.
constexpr uint32_t kLine = 40;  // "Acknowledge"
constexpr uint32_t kOther = 41; // "Setup_Spotter"
constexpr uint32_t kDep = 42;   // "Setup_SpotterWanted"

// A voice without a car whose distance to the player the rows set.
class TestVoice : public JVXCharacter
{
  public:
    TestVoice() : JVXCharacter(0, nullptr, 0, 0) {}
    // Writes the inherited distance directly, so a range check can be tested without a car or a
    // running simulation.
    void SetDistance(float m) { mDistance = m; }
};

class SpeechValidation : public SpeechManagerTest
{
  public:
    // The sound AI is released before the base fixture takes the manager down.
    void TearDown() override
    {
        mAI.reset();
        SpeechManagerTest::TearDown();
    }
    // An event of the interface, made directly (not scheduled), with its id from the hash map.
    ScheduledSpeechEvent *Make(const Plexo::InterfaceId &iid, Plexo::FunctionHandle &fh, uint8_t priority = 0)
    {
        ScheduledSpeechEvent *ev = new (8) ScheduledSpeechEvent;
        EXPECT_NE(ev, nullptr);
        ev->iid = &iid;
        ev->fh = &fh;
        // Start must have run first, since it supplies the names behind the hash map; a name that
        // is not in the map would give the event kSPCH1_EventID_MaxEventID instead of an id.
        ev->ID = Manager::mHashMap.GetID(Attrib::StringToLowerCaseKey(iid.pString));
        ev->priority = priority;
        return ev;
    }
    ScheduledSpeechEvent *Line(uint8_t priority = 0)
    {
        return Make(Plexo::AcknowledgeId, Plexo::gAcknowledgeHandle, priority);
    }
    // Records a past line by moving the clock back, reporting a completed event and restoring the
    // clock. The event can be deleted at once because the history keeps its own record. Where the
    // order of lines matters, call this with the oldest line first, so that call order and
    // recorded times agree.
    void Said(uint32_t id, float secondsAgo)
    {
        const Timer now = WorldTimer;
        WorldTimer = now - Seconds(secondsAgo);
        ScheduledSpeechEvent *ev = new (0) ScheduledSpeechEvent;
        ev->ID = static_cast<SPCHType_1_EventID>(id);
        Manager::NotifyEventCompletion(ev, false);
        delete ev;
        WorldTimer = now;
    }
    // The cop speech module, unloaded, playing `current` (owned by the module).
    Speech::GameSpeech &CopPlaying(ScheduledSpeechEvent *current)
    {
        // Placed in the manager's module table, the module makes `current` look like the line
        // being spoken, without loading any speech data. The test must not delete `current`
        // itself.
        auto *cop = new ("test: cop speech") Speech::GameSpeech;
        Manager::m_SpeechModule[Speech::COPSPEECH_MODULE] = cop;
        cop->m_currEvent = current;
        return *cop;
    }
    // Created on first use, so a test that does not call this runs with no sound AI. The rows
    // named "no sound AI" depend on that.
    SoundAI &AI()
    {
        if (!mAI)
            mAI.reset(new SoundAI());
        return *mAI;
    }

    std::unique_ptr<SoundAI> mAI;
};

// Each row is validated three times: with its own bit alone, with all bits but its own, and with
// all of them. The middle pass must keep the event, so a row's setup may trip no check except the
// one it is about.
TEST_F(SpeechValidation, EachCheckBitDecidesOnlyWhenItIsInTheMask)
{
    struct Row
    {
        const char *what;
        SpeechAttribs line; // "Acknowledge"
        std::function<void(SpeechValidation &, ScheduledSpeechEvent &)> setup;
        unsigned bit;
        SpeechValRtnType want;
    };
    // A distance that is not a number fails every ordered comparison. The range check must
    // therefore ask whether the actor is within range; asking whether it is beyond the range would
    // let this value through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Unlimited sayings unless a row limits them (a missing MaxPlayback reads 0: never again).
    auto line = [](float expiry = 100.0f, int maxPlayback = -1)
    { return Speech_("Acknowledge", kLine).Expiry(expiry).With("MaxPlayback", maxPlayback); };
    // Shared by the row lambdas, which capture it by value and so keep the same object alive.
    auto actor = std::make_shared<TestVoice>();
    // Expiry and MaxPlayback ditch an event, since waiting cannot cure either; the other failed
    // checks defer it. The limits are exact: with MaxPlayback 1, one earlier saying is kept and
    // two are ditched. Speed is compared by magnitude, so -30 lies within 10 to 50. A check that
    // needs an actor or the sound AI passes when there is none.
    const Row rows[] = {
        {"expired", line(1.0f), [](auto &, auto &ev) { ev.entry_time = WorldTimer - Seconds(2.0f); }, 0x001,
         Speech::kDitchEvt},
        {"within expiry", line(3.0f), [](auto &, auto &ev) { ev.entry_time = WorldTimer - Seconds(2.0f); }, 0x001,
         Speech::kKeepEvt},
        {"said more than MaxPlayback", line(100.0f, 1),
         [](auto &t, auto &) { t.Said(kLine, 50.0f), t.Said(kLine, 40.0f); }, 0x002, Speech::kDitchEvt},
        {"said MaxPlayback times", line(100.0f, 1), [](auto &t, auto &) { t.Said(kLine, 50.0f); }, 0x002,
         Speech::kKeepEvt},
        {"MaxPlayback unlimited", line(100.0f, -1), [](auto &t, auto &) { t.Said(kLine, 50.0f), t.Said(kLine, 40.0f); },
         0x002, Speech::kKeepEvt},
        {"too little dead air", line().With("DeadAir", 3.0f), [](auto &, auto &) { Manager::m_deadair = 2.0f; }, 0x004,
         Speech::kDeferEvt},
        {"dead air while paused", line().With("DeadAir", 3.0f), [](auto &, auto &) { Manager::m_deadair = 65535.0f; },
         0x004, Speech::kKeepEvt},
        {"said within Interval", line().With("Interval", 5.0f), [](auto &t, auto &) { t.Said(kLine, 2.0f); }, 0x008,
         Speech::kDeferEvt},
        {"said before Interval", line().With("Interval", 5.0f), [](auto &t, auto &) { t.Said(kLine, 6.0f); }, 0x008,
         Speech::kKeepEvt},
        {"never said, Interval", line().With("Interval", 5.0f), [](auto &, auto &) {}, 0x008, Speech::kKeepEvt},
        {"actor out of range",
         [&]
         {
             // With a culling range of 50, an actor at 60 is deferred rather than ditched, as it
             // may still come closer.
             auto l = line();
             l.cullingRange = 50.0f;
             return l;
         }(),
         [actor](auto &, auto &ev) { actor->SetDistance(60.0f), ev.actor = actor.get(); }, 0x010, Speech::kDeferEvt},
        {"actor distance not a number",
         [&]
         {
             auto l = line();
             l.cullingRange = 50.0f;
             return l;
         }(),
         [actor, nan](auto &, auto &ev) { actor->SetDistance(nan), ev.actor = actor.get(); }, 0x010, Speech::kDeferEvt},
        {"actor in range",
         [&]
         {
             auto l = line();
             l.cullingRange = 50.0f;
             return l;
         }(),
         [actor](auto &, auto &ev) { actor->SetDistance(40.0f), ev.actor = actor.get(); }, 0x010, Speech::kKeepEvt},
        {"no actor, range",
         [&]
         {
             // The range is set but the event has no actor, so there is no distance to compare and
             // the line is kept.
             auto l = line();
             l.cullingRange = 50.0f;
             return l;
         }(),
         [](auto &, auto &) {}, 0x010, Speech::kKeepEvt},
        {"dependency never said",
         [&]
         {
             auto l = line();
             l.depFollow = {"Setup_SpotterWanted"};
             return l;
         }(),
         [](auto &, auto &) {}, 0x020, Speech::kDeferEvt},
        {"dependency said last, BackTime 0",
         [&]
         {
             // A BackTime of 0 means no time limit: the dependency must simply be the last line
             // said, even if that was 500 seconds ago.
             auto l = line();
             l.depFollow = {"Setup_SpotterWanted"};
             return l;
         }(),
         [](auto &t, auto &) { t.Said(kDep, 500.0f); }, 0x020, Speech::kKeepEvt},
        {"another line said since, BackTime 0",
         [&]
         {
             // The dependency was said 10 seconds ago but another line followed 5 seconds ago, so
             // it is no longer the last one.
             auto l = line();
             l.depFollow = {"Setup_SpotterWanted"};
             return l;
         }(),
         [](auto &t, auto &) { t.Said(kDep, 10.0f), t.Said(kOther, 5.0f); }, 0x020, Speech::kDeferEvt},
        {"dependency playing, BackTime 0",
         [&]
         {
             auto l = line();
             l.depFollow = {"Setup_SpotterWanted"};
             return l;
         }(),
         [](auto &t, auto &)
         {
             // The history is empty in this row, so the line can be kept only because the module's
             // current event is the dependency.
             ScheduledSpeechEvent *playing = new (0) ScheduledSpeechEvent;
             playing->ID = static_cast<SPCHType_1_EventID>(kDep);
             t.CopPlaying(playing);
         },
         0x020, Speech::kKeepEvt},
        {"dependency said within BackTime",
         [&]
         {
             // A BackTime above 0 replaces the rule of the last line with a window. The dependency
             // lies 3 seconds back, inside the 5, so the other line said 1 second ago does no
             // harm.
             auto l = line();
             l.depFollow = {"Setup_SpotterWanted"}, l.backTime = 5.0f;
             return l;
         }(),
         [](auto &t, auto &) { t.Said(kDep, 3.0f), t.Said(kOther, 1.0f); }, 0x020, Speech::kKeepEvt},
        {"dependency said before BackTime",
         [&]
         {
             // Here the dependency is 6 seconds old and outside the window of 5, although no other
             // line has been said since.
             auto l = line();
             l.depFollow = {"Setup_SpotterWanted"}, l.backTime = 5.0f;
             return l;
         }(),
         [](auto &t, auto &) { t.Said(kDep, 6.0f); }, 0x020, Speech::kDeferEvt},
        {"on screen only, actor unknown to the simulation", line().With("OnScreenOnly", 1),
         [actor](auto &, auto &ev) { ev.actor = actor.get(); }, 0x040, Speech::kKeepEvt},
        {"actor without sight", line().With("reqLOS", 1),
         [actor](auto &, auto &ev) { actor->SetLOS(false), ev.actor = actor.get(); }, 0x080, Speech::kDeferEvt},
        {"actor with sight", line().With("reqLOS", 1),
         [actor](auto &, auto &ev) { actor->SetLOS(true), ev.actor = actor.get(); }, 0x080, Speech::kKeepEvt},
        {"no actor, sight", line().With("reqLOS", 1), [](auto &, auto &) {}, 0x080, Speech::kKeepEvt},
        {"heat above MaxHeat",
         line()
             .With("MinHeat", testsupport::AttribValue::Of<signed char>(2))
             .With("MaxHeat", testsupport::AttribValue::Of<signed char>(4)),
         [](auto &t, auto &) { t.AI().mPlayerHeat = 5; }, 0x100, Speech::kDeferEvt},
        {"heat below MinHeat",
         line()
             .With("MinHeat", testsupport::AttribValue::Of<signed char>(2))
             .With("MaxHeat", testsupport::AttribValue::Of<signed char>(4)),
         [](auto &t, auto &) { t.AI().mPlayerHeat = 1; }, 0x100, Speech::kDeferEvt},
        {"heat in range",
         line()
             .With("MinHeat", testsupport::AttribValue::Of<signed char>(2))
             .With("MaxHeat", testsupport::AttribValue::Of<signed char>(4)),
         [](auto &t, auto &) { t.AI().mPlayerHeat = 4; }, 0x100, Speech::kKeepEvt},
        {"no sound AI, heat",
         line()
             .With("MinHeat", testsupport::AttribValue::Of<signed char>(2))
             .With("MaxHeat", testsupport::AttribValue::Of<signed char>(4)),
         [](auto &, auto &) {}, 0x100, Speech::kKeepEvt},
        {"too fast", line().With("MinPlayerSpeed", 10.0f).With("MaxPlayerSpeed", 50.0f),
         [](auto &t, auto &) { t.AI().mPlayerSpeed = 60.0f; }, 0x200, Speech::kDeferEvt},
        {"too slow", line().With("MinPlayerSpeed", 10.0f).With("MaxPlayerSpeed", 50.0f),
         [](auto &t, auto &) { t.AI().mPlayerSpeed = 5.0f; }, 0x200, Speech::kDeferEvt},
        {"reversing fast enough", line().With("MinPlayerSpeed", 10.0f).With("MaxPlayerSpeed", 50.0f),
         [](auto &t, auto &) { t.AI().mPlayerSpeed = -30.0f; }, 0x200, Speech::kKeepEvt},
        {"no sound AI, speed", line().With("MinPlayerSpeed", 10.0f).With("MaxPlayerSpeed", 50.0f),
         [](auto &, auto &) {}, 0x200, Speech::kKeepEvt},
    };
    for (const Row &row : rows)
    {
        // The attributes differ per row, so the manager is started again each time. The shared
        // actor is also replaced by a fresh one, which drops the distance and sight left by the
        // row before.
        Start({row.line, Speech_("Setup_Spotter", kOther), Speech_("Setup_SpotterWanted", kDep)});
        *actor = TestVoice();
        ScheduledSpeechEvent *ev = Line();
        row.setup(*this, *ev);
        EXPECT_EQ(Manager::PostValidate(ev, row.bit), row.want) << row.what;
        EXPECT_EQ(Manager::PostValidate(ev, Speech::kCheckAll & ~row.bit), Speech::kKeepEvt) << row.what << ": bit off";
        EXPECT_EQ(Manager::PostValidate(ev, Speech::kCheckAll), row.want) << row.what << ": all bits";
        delete ev;
        // Everything a setup may have changed is undone here: the history and modules through
        // Destroy, then the sound AI, the dead air and the hash map. Left in place, a dead air of
        // 2 or a high heat could decide a later row.
        Manager::Destroy();
        mAI.reset();
        Manager::m_deadair = 0.0f;
        Manager::mHashMap.clear();
    }
    // A null event is ditched whatever the mask, even with the manager already destroyed.
    EXPECT_EQ(Manager::PostValidate(nullptr, Speech::kCheckAll), Speech::kDitchEvt);
}

// The player's disc: a cop's radio call plays from any distance the chase keeps and at any speed,
// the bullhorn only from a cop near the player, and the dispatcher's go-ahead only right after the
// call it answers (a go-ahead whose call was never said waits until it expires).
TEST_F(SpeechValidation, TheCitysRadioCallsCarryFarAndTheGoAheadOnlyFollowsItsCall)
{
    struct Row
    {
        const char *what;
        uint32_t id;
        float distance; // m, of a cop that sees the player; below 0 no actor (the dispatcher)
        std::vector<uint32_t> said;
        SpeechValRtnType want;
    };
    const Row rows[] = {
        {"call from a far cop", kSPCH1_EventID_AttmptVehStp, 400.0f, {}, Speech::kKeepEvt},
        {"arrest call from a far cop", kSPCH1_EventID_Arrest, 400.0f, {}, Speech::kKeepEvt},
        {"bullhorn from a far cop", kSPCH1_EventID_BullhornArrest, 60.0f, {}, Speech::kDeferEvt},
        {"bullhorn from a near cop", kSPCH1_EventID_BullhornArrest, 40.0f, {}, Speech::kKeepEvt},
        {"go-ahead, no call said", kSPCH1_EventID_DispGoAhead, -1.0f, {}, Speech::kDeferEvt},
        {"go-ahead after the call to stop",
         kSPCH1_EventID_DispGoAhead,
         -1.0f,
         {kSPCH1_EventID_AttmptVehStp},
         Speech::kKeepEvt},
        {"go-ahead after the spotter's call",
         kSPCH1_EventID_DispGoAhead,
         -1.0f,
         {kSPCH1_EventID_Spotter},
         Speech::kKeepEvt},
        {"go-ahead after another line",
         kSPCH1_EventID_DispGoAhead,
         -1.0f,
         {kSPCH1_EventID_AttmptVehStp, kSPCH1_EventID_Spotted},
         Speech::kDeferEvt},
    };
    for (const Row &row : rows)
    {
        Start(testsupport::CitySpeechLines());
        // Speed and heat are set to chase values because all ten checks run below, and a speed or
        // heat limit in the line data could otherwise go unnoticed.
        AI().mPlayerSpeed = 140.0f; // mph, flat out
        AI().mPlayerHeat = 3;
        TestVoice cop;
        cop.SetDistance(row.distance);
        cop.SetLOS(true);
        // The step is subtracted before each call, so the first line was said 9 seconds ago and
        // the second 8. In the last row that puts another line after the call, and the go-ahead no
        // longer follows it directly.
        float ago = 10.0f;
        for (uint32_t id : row.said)
            Said(id, ago -= 1.0f);
        ScheduledSpeechEvent *ev = new (0) ScheduledSpeechEvent;
        // The event gets its id directly and has no interface set, so validation has to find the
        // attributes by id alone.
        ev->ID = static_cast<SPCHType_1_EventID>(row.id);
        ev->actor = row.distance >= 0.0f ? &cop : nullptr;
        EXPECT_EQ(Manager::PostValidate(ev, Speech::kCheckAll), row.want) << row.what;
        // The event points at `cop`, which lives only for this pass of the loop, so it is deleted
        // first.
        delete ev;
        Manager::Destroy();
        mAI.reset();
        Manager::mHashMap.clear();
    }
}

TEST_F(SpeechValidation, TheInitialDelayDefersEvenWithoutChecksThenRestartsTheLife)
{
    Start({Speech_("Acknowledge", kLine).Expiry(1.0f).With("InitDelay", 2.0f)});
    ScheduledSpeechEvent *ev = Line();
    ev->flags = Speech::DELAYED;
    const Timer start = WorldTimer;
    WorldTimer = start + Seconds(1.9f);
    // The mask is 0, yet the event is deferred: the delay is tested apart from the check bits, by
    // both validations.
    EXPECT_EQ(Manager::PostValidate(ev, 0), Speech::kDeferEvt);
    EXPECT_EQ(Manager::PreValidate(*ev), Speech::kDeferEvt);
    WorldTimer = start + Seconds(2.0f);
    // The delay is over at exactly 2.0 seconds. This call also changes the event, clearing DELAYED
    // and moving entry_time to now.
    EXPECT_EQ(Manager::PreValidate(*ev), Speech::kKeepEvt);
    EXPECT_EQ(ev->flags, 0);
    EXPECT_EQ(ev->entry_time, WorldTimer) << "the expiry counts from the end of the delay";
    // The event is 2.5 seconds old, but only 0.5 have passed since the delay ended, which is
    // within the expiry of 1.0. Without the restart it would be ditched before it could be spoken.
    WorldTimer = start + Seconds(2.5f);
    EXPECT_EQ(Manager::PostValidate(ev, Speech::kCheckExpiry), Speech::kKeepEvt);
    ev->flags = Speech::BW_DEFERRED;
    EXPECT_EQ(Manager::PreValidate(*ev), Speech::kDeferEvt) << "sample loads held back";
    delete ev;
}

TEST_F(SpeechValidation, PreValidationPassesOrdinaryLinesAndChecksInterruptsInFull)
{
    Start({Speech_("Acknowledge", kLine).Expiry(1.0f).With("reqLOS", 1),
           Speech_("Interrupts_Interrupt", kOther).Expiry(1.0f).With("interrupt", 1)});
    JVXCharacter blind(0, nullptr, 0, 0);
    ScheduledSpeechEvent *line = Line();
    // The line requires sight and its actor was given none, which the full checks would defer.
    // Pre-validation lets it pass, so its samples can load in the meantime.
    line->actor = &blind;
    EXPECT_EQ(Manager::PreValidate(*line), Speech::kKeepEvt) << "full checks later, when it is ready";
    ScheduledSpeechEvent *in = Make(Plexo::Interrupts_InterruptId, Plexo::gInterrupts_InterruptHandle, 100);
    EXPECT_EQ(Manager::PreValidate(*in), Speech::kIntEvt);
    // Two seconds exceed the expiry of 1, so even an interrupt is dropped at this stage instead of
    // being reported as kIntEvt.
    in->entry_time = WorldTimer - Seconds(2.0f);
    EXPECT_EQ(Manager::PreValidate(*in), Speech::kDitchEvt);
    delete line;
    delete in;
}

// Adds sentences and scheduling to the validation fixture. Events from the helpers below enter the
// request queue and belong to the manager, unlike those from Make, which the test must queue, hand
// to a module or delete.
class SpeechDispatch : public SpeechValidation
{
  protected:
    // Setup_Bullhorn has attributes but is left out of Publish on purpose, so it can be scheduled
    // yet finds no sentence. `samples` sets how many phrases the two ordinary lines have; the
    // interrupts have one each.
    void StartDispatch(int samples = 2)
    {
        Start({Speech_("Acknowledge", kLine).Expiry(10.0f).Priority(3),
               Speech_("Setup_Spotter", kOther).Expiry(10.0f).Priority(5),
               Speech_("Interrupts_Interrupt", 50).Expiry(10.0f).Priority(2).With("interrupt", 1),
               Speech_("Interrupts_InterruptRam", 51).Expiry(10.0f).Priority(9).With("interrupt", 1),
               Speech_("Setup_Bullhorn", 52).Expiry(10.0f)});
        Publish({{"Acknowledge", kLine, samples},
                 {"Setup_Spotter", kOther, samples},
                 {"Interrupts_Interrupt", 50, 1},
                 {"Interrupts_InterruptRam", 51, 1}},
                samples);
    }
    // T must be the struct that belongs to the interface, because the manager receives just a size
    // and an address and cannot check the match.
    template <typename T>
    static ScheduledSpeechEvent *Schedule(const Plexo::InterfaceId &iid, Plexo::FunctionHandle &fh)
    {
        T payload{};
        return Manager::ScheduleSpeechPartII(sizeof payload, &payload, iid, fh, nullptr);
    }
    static ScheduledSpeechEvent *Ack()
    {
        return Schedule<Plexo::AcknowledgeStruct>(Plexo::AcknowledgeId, Plexo::gAcknowledgeHandle);
    }
    static ScheduledSpeechEvent *Spotter()
    {
        return Schedule<Plexo::Setup_SpotterStruct>(Plexo::Setup_SpotterId, Plexo::gSetup_SpotterHandle);
    }
    static ScheduledSpeechEvent *Interrupt()
    {
        return Schedule<Plexo::Interrupts_InterruptStruct>(Plexo::Interrupts_InterruptId,
                                                           Plexo::gInterrupts_InterruptHandle);
    }
    static ScheduledSpeechEvent *RamInterrupt()
    {
        return Schedule<Plexo::Interrupts_InterruptRamStruct>(Plexo::Interrupts_InterruptRamId,
                                                              Plexo::gInterrupts_InterruptRamHandle);
    }
};

TEST_F(SpeechDispatch, OrdinaryLinesAreChosenInPriorityOrderAndWaitForTheModule)
{
    StartDispatch(3);
    ScheduledSpeechEvent *ack = Ack();
    ScheduledSpeechEvent *spotter = Spotter();
    ASSERT_NE(ack, nullptr);
    ASSERT_NE(spotter, nullptr);
    Manager::Deduce();
    EXPECT_TRUE(Queue(Speech::kRequests).empty());
    EXPECT_TRUE(Queue(Speech::kFiltered).empty());
    // The spotter line was scheduled second but has priority 5 against 3, so it is dispatched
    // first. One call to Deduce empties the request and filtered queues into playback.
    EXPECT_EQ(Ids(Speech::kPlayback), (std::vector<int>{static_cast<int>(kOther), static_cast<int>(kLine)}));
    EXPECT_EQ(ack->assoc_samples_count, 3) << "one sample request per phrase";
    EXPECT_EQ(spotter->assoc_samples_count, 3);
}

TEST_F(SpeechDispatch, ALineWithoutASentenceIsDestroyedAndOneThatCannotPlayWaits)
{
    StartDispatch();
    Plexo::Setup_BullhornStruct payload{};
    ASSERT_NE(Manager::ScheduleSpeechPartII(sizeof payload, &payload, Plexo::Setup_BullhornId,
                                            Plexo::gSetup_BullhornHandle, nullptr),
              nullptr);
    Manager::Deduce();
    // Zero allocated slots shows that the event was destroyed, not merely left out of the queues.
    EXPECT_EQ(gSpeechCache.GetEventPool()->CountAllocatedSlots(), 0) << "no event of the database: no sentence";

    ScheduledSpeechEvent *ack = Ack();
    // With speech off nothing can be played, which must not be confused with a missing sentence:
    // the line stays in the request queue and is tried again on the next Deduce.
    IsSpeechEnabled = 0;
    Manager::Deduce();
    EXPECT_EQ(Ids(Speech::kRequests), (std::vector<int>{static_cast<int>(kLine)})) << "nothing playable yet";
    // Eleven seconds is past the expiry of 10, so waiting ends here even though speech is still
    // off.
    WorldTimer = ack->entry_time + Seconds(11.0f);
    Manager::Deduce();
    EXPECT_TRUE(Queue(Speech::kRequests).empty()) << "until it expires";
    EXPECT_EQ(gSpeechCache.GetEventPool()->CountAllocatedSlots(), 0);
    IsSpeechEnabled = 1;
}

TEST_F(SpeechDispatch, TheFirstInterruptOfAFrameIsDispatchedAndTheOthersDestroyed)
{
    StartDispatch();
    ScheduledSpeechEvent *low = Interrupt();
    ScheduledSpeechEvent *high = RamInterrupt();
    ASSERT_NE(low, nullptr);
    ASSERT_NE(high, nullptr);
    // An interrupt's attribute priority is raised by 100 when it is scheduled, here 9 to 109. The
    // other one becomes 102, the value given to the stale events below.
    EXPECT_EQ(high->priority, 109);
    // An earlier interrupt waiting in the playback queue is superseded; a line is not.
    ScheduledSpeechEvent *line = Line();
    ScheduledSpeechEvent *stale = Make(Plexo::Interrupts_InterruptId, Plexo::gInterrupts_InterruptHandle, 102);
    ScheduledSpeechEvent *delayed = Make(Plexo::Interrupts_InterruptId, Plexo::gInterrupts_InterruptHandle, 102);
    delayed->flags = Speech::DELAYED;
    // These three skip scheduling and validation. Once queued, they belong to the manager.
    Queue(Speech::kPlayback).push_back(line);
    Queue(Speech::kPlayback).push_back(stale);
    Queue(Speech::kPlayback).push_back(delayed);

    // The higher interrupt wins and goes to the front, ahead of the ordinary line. The other new
    // interrupt and the stale one are destroyed, which leaves three of the five events.
    Manager::Deduce();
    ASSERT_EQ(Queue(Speech::kPlayback).size(), 3u);
    EXPECT_EQ(Queue(Speech::kPlayback)[0], high);
    EXPECT_EQ(Queue(Speech::kPlayback)[1], line);
    EXPECT_EQ(Queue(Speech::kPlayback)[2], delayed) << "an interrupt still in its delay stays";
    EXPECT_TRUE(Queue(Speech::kInterrupts).empty());
    EXPECT_EQ(gSpeechCache.GetEventPool()->CountAllocatedSlots(), 3)
        << "the lower interrupt and the stale one destroyed";
}

TEST_F(SpeechDispatch, AnInterruptWaitsWhileALineThatCannotBeCutPlays)
{
    StartDispatch();
    ScheduledSpeechEvent *playing = Line();
    Speech::GameSpeech &cop = CopPlaying(playing);
    ScheduledSpeechEvent *in = Interrupt();
    ASSERT_NE(in, nullptr);
    // A blocked interrupt has to be back in the request queue after every Deduce. If it stayed
    // among the interrupts it would miss the next frame's validation and with it the expiry. The
    // three seconds used here are well within the limit of 10.
    for (int frame = 0; frame < 3; ++frame)
    {
        Manager::Deduce();
        EXPECT_EQ(Ids(Speech::kRequests), (std::vector<int>{50})) << frame;
        EXPECT_TRUE(Queue(Speech::kInterrupts).empty()) << frame;
        WorldTimer = WorldTimer + Seconds(1.0f);
    }
    // Silence after a line may be cut.
    cop.m_flags |= Speech::Module::kForcingSilence;
    // The module still has a current event, but it is now only forcing silence, so the interrupt
    // goes through.
    Manager::Deduce();
    EXPECT_EQ(Ids(Speech::kPlayback), (std::vector<int>{50}));
    // With the flag cleared, the current line blocks interrupts again, as the expiry case below
    // needs.
    cop.m_flags = 0;

    // Until it expires.
    Manager::ClearPlayback();
    ASSERT_NE(Interrupt(), nullptr);
    WorldTimer = WorldTimer + Seconds(11.0f);
    Manager::Deduce();
    EXPECT_TRUE(Queue(Speech::kRequests).empty());
    EXPECT_TRUE(Queue(Speech::kInterrupts).empty());
}

TEST_F(SpeechDispatch, AnInterruptCutsAnInterruptOfLowerPriority)
{
    StartDispatch();
    // Make stores the priority as given, so the raised value has to be written out: 102 stands for
    // an interrupt of attribute priority 2, which 109 may cut.
    ScheduledSpeechEvent *playing = Make(Plexo::Interrupts_InterruptId, Plexo::gInterrupts_InterruptHandle, 102);
    CopPlaying(playing);
    ASSERT_NE(RamInterrupt(), nullptr);
    Manager::Deduce();
    EXPECT_EQ(Ids(Speech::kPlayback), (std::vector<int>{51}));
}

// One of the same priority (109) waits for it.
TEST_F(SpeechDispatch, AnInterruptOfEqualPriorityWaits)
{
    StartDispatch();
    // The comparison is strict: 109 against 109 does not cut, and the newcomer stays in the
    // request queue.
    ScheduledSpeechEvent *playing = Make(Plexo::Interrupts_InterruptId, Plexo::gInterrupts_InterruptHandle, 109);
    CopPlaying(playing);
    ASSERT_NE(RamInterrupt(), nullptr);
    Manager::Deduce();
    EXPECT_TRUE(Queue(Speech::kPlayback).empty());
    EXPECT_EQ(Ids(Speech::kRequests), (std::vector<int>{51}));
}

TEST_F(SpeechDispatch, TheNextEventIsTheFirstReadyOneThatPassesEveryCheck)
{
    StartDispatch();
    // Leaves no sample outstanding and marks the event as prepared. The mark matters, because
    // otherwise GetNextEvent would restart the event's expiry when it first finds it ready.
    auto ready = [](ScheduledSpeechEvent *ev)
    {
        ev->assoc_samples_count = 0;
        ev->assoc_samples_prep = 1;
        return ev;
    };
    // An interrupt at the front keeps its place before a higher priority.
    ScheduledSpeechEvent *in = ready(Make(Plexo::Interrupts_InterruptId, Plexo::gInterrupts_InterruptHandle, 101));
    ScheduledSpeechEvent *later =
        ready(Make(Plexo::Interrupts_InterruptRamId, Plexo::gInterrupts_InterruptRamHandle, 150));
    Queue(Speech::kPlayback).push_back(in);
    Queue(Speech::kPlayback).push_back(later);
    // The queue is not sorted while an interrupt stands at the front; sorting would have put
    // priority 150 ahead of 101.
    EXPECT_EQ(Manager::GetNextEvent(), in);
    EXPECT_EQ(Queue(Speech::kPlayback)[0], in);
    Manager::ClearPlayback();

    // Ordinary lines are ordered.
    ScheduledSpeechEvent *a = ready(Line(3));
    ScheduledSpeechEvent *b = ready(Make(Plexo::Setup_SpotterId, Plexo::gSetup_SpotterHandle, 5));
    Queue(Speech::kPlayback).push_back(a);
    Queue(Speech::kPlayback).push_back(b);
    // Without an interrupt in front the queue is sorted, so priority 5 comes before 3 although it
    // was added later.
    EXPECT_EQ(Manager::GetNextEvent(), b);
    EXPECT_EQ(Queue(Speech::kPlayback).size(), 2u) << "it stays until the module takes it";
    Manager::ClearPlayback();

    // The first event still loading holds the queue; once expired it is destroyed.
    ScheduledSpeechEvent *loading = Line(9);
    // One sample is still outstanding. With the highest priority this event sorts to the front and
    // blocks the ready one behind it, so the call returns null instead of speaking out of order.
    loading->assoc_samples_count = 1;
    ScheduledSpeechEvent *other = ready(Make(Plexo::Setup_SpotterId, Plexo::gSetup_SpotterHandle, 5));
    Queue(Speech::kPlayback).push_back(loading);
    Queue(Speech::kPlayback).push_back(other);
    EXPECT_EQ(Manager::GetNextEvent(), nullptr);
    EXPECT_EQ(Queue(Speech::kPlayback).size(), 2u);
    WorldTimer = loading->entry_time + Seconds(11.0f);
    // Both events were made at the same moment, so the second is renewed here or it would expire
    // along with the first.
    other->entry_time = WorldTimer;
    // The call that destroys the expired event still returns null; the event behind it is handed
    // out on the next call.
    EXPECT_EQ(Manager::GetNextEvent(), nullptr);
    EXPECT_EQ(Ids(Speech::kPlayback), (std::vector<int>{static_cast<int>(kOther)}));
    EXPECT_EQ(Manager::GetNextEvent(), other);
    Manager::ClearPlayback();

    // Once its samples are ready its expiry counts from then; a deferred event is passed over.
    ScheduledSpeechEvent *fresh = Line(9);
    // The event is 9 of its 10 seconds old and not marked as prepared. The call finds nothing
    // missing, sets the mark and moves entry_time to now, so time spent loading does not count
    // against the line.
    fresh->entry_time = WorldTimer - Seconds(9.0f);
    Queue(Speech::kPlayback).push_back(fresh);
    Manager::m_deadair = 0.0f;
    EXPECT_EQ(Manager::GetNextEvent(), fresh) << "no samples asked, none missing";
    EXPECT_EQ(fresh->assoc_samples_prep, 1);
    EXPECT_EQ(fresh->entry_time, WorldTimer);
}

TEST_F(SpeechValidation, TheSilenceEnforcedAfterAnEvent)
{
    Start({Speech_("Acknowledge", kLine).With("EnforceDeadAir", 2.0f), Speech_("Setup_Spotter", kOther)});
    ScheduledSpeechEvent *ev = Line();
    ev->finish_time = WorldTimer - Seconds(0.5f);
    // The result is the silence still owed: 2.0 enforced less 0.5 elapsed gives 1.5 seconds.
    EXPECT_FLOAT_EQ(Manager::IsEventDead(ev), 1.5f);
    ev->finish_time = WorldTimer - Seconds(2.0f);
    // Once the time is used up exactly, the answer is -1 and not 0, so callers can test the sign.
    EXPECT_EQ(Manager::IsEventDead(ev), -1.0f);
    ScheduledSpeechEvent *plain = Make(Plexo::Setup_SpotterId, Plexo::gSetup_SpotterHandle);
    plain->finish_time = WorldTimer;
    // A line without EnforceDeadAir owes no silence even at the moment it finishes.
    EXPECT_EQ(Manager::IsEventDead(plain), -1.0f);
    delete ev;
    delete plain;
}
} // namespace speech_validate_test
