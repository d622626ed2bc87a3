// The pursuit flow run by the sound AI over a scripted world: how the opening exchange is chosen,
// said, diverted and restarted, read as an event log of (time, flow state, act).
#include "gameplay/g_race_status.h"
#include "gameplay/gmessages.h"
#include "gameplay/race_parameters.h"
#include "speech/jvx_cop.h"
#include "speech/pursuit_flow.h"
#include "speech/sound_ai_fixture.h"
#include "speech/speech_cache.h"
#include "speech/speech_interfaces.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pursuit_flow_test
{

namespace
{
using soundaitest::SoundAIWorld;
using Flow = Speech::PursuitFlow;

// One line of the flow's log: a state entered ("->5") or a line asked for (its interface).
struct FlowEvent
{
    unsigned time;
    int state;
    std::string act;
};

class FlowLog
{
  public:
    explicit FlowLog(SoundAIWorld &world) : mWorld(world) {}

    // Ticks until the flow reaches state (or the time runs out); before each tick prepare runs.
    void RunUntil(int state, float seconds, const std::function<void()> &prepare = {})
    {
        for (int i = 0; i < static_cast<int>(seconds * 10.0f) && Flow()->GetState() != state; ++i)
            Step(prepare);
    }
    void Step(const std::function<void()> &prepare = {})
    {
        if (prepare)
            prepare();
        const size_t said = mWorld.log.Size();
        mWorld.Tick();
        Record(said);
    }
    // What happened since said in the speech log, and the state the flow is in now.
    void Record(size_t said)
    {
        for (size_t i = said; i < mWorld.log.Size(); ++i)
            events.push_back({mWorld.log[i].time, Flow()->GetState(), mWorld.log[i].interface});
        if (Flow()->GetState() != mState)
        {
            mState = Flow()->GetState();
            events.push_back(
                {static_cast<unsigned>(WorldTimer.GetPackedTime()), mState, "->" + std::to_string(mState)});
        }
    }
    // The acts in order, without times.
    std::vector<std::string> Acts() const
    {
        std::vector<std::string> out;
        for (const FlowEvent &e : events)
            out.push_back(e.act);
        return out;
    }
    bool Has(const std::string &act) const
    {
        for (const FlowEvent &e : events)
            if (e.act == act)
                return true;
        return false;
    }
    Speech::PursuitFlow *Flow() const { return mWorld.ai->GetPursuitFlow(); }

    std::vector<FlowEvent> events;

  private:
    SoundAIWorld &mWorld;
    int mState = Flow::kCullCheck;
};

// A player pursuit with one cop behind the player, who drives on at 30 m/s (67 mph).
struct Chase
{
    explicit Chase(const soundaitest::TuneDesc &tune = Tune()) : world(tune), log(world)
    {
        world.AddPursuit(true);
        world.AddCop({0.0f, 0.0f, -20.0f});
        world.playerCar->Drive({0.0f, 0.0f, 1.0f}, 30.0f);
    }
    static soundaitest::TuneDesc Tune()
    {
        soundaitest::TuneDesc tune;
        tune.SpeedDiffForBlowby = 10.0f;     // no range: the cop behind is no blow-by that spots
        tune.MinHavocForSuspectBehavior = 0; // the closing suspect behaviour always due
        return tune;
    }
    JVXCop *Cop() const { return world.ai->GetActors().empty() ? nullptr : world.ai->GetActors().front().cop; }
    void Ram() const
    {
        if (JVXCop *cop = Cop())
            cop->WasRammed();
    }
    void BlowBy() const
    {
        world.ai->mRecentBlowby.distance = 10.0f;
        world.ai->mRecentBlowby.speed = 20.0f;
        world.ai->mRecentBlowby.timestamp = WorldTimer;
    }

    SoundAIWorld world;
    FlowLog log;
};

// The opening by the cause of the pursuit. A pursuit race is always scripted, a ram in the last
// 10 s overrides a spotted or 911 start, and each branch says its own lines.
TEST(PursuitFlow, TheCauseChoosesTheOpening)
{
    struct Row
    {
        const char *name;
        bool pursuitRace;
        bool report911;
        bool blowby;
        bool ram;
        Flow::PursuitCause cause;
        int branch;
        const char *says;    // the branch's first line
        const char *notSaid; // a line another branch would say
    };
    const Row rows[] = {
        {"nothing known", false, false, false, false, Flow::kUnknown, Flow::kPrimaryBranch, "Setup_AttmptVehStp",
         "Setup_Spotter"},
        {"blown past", false, false, true, false, Flow::kSpotted, Flow::kSpotterBranch, "Setup_Spotter",
         "Setup_AttmptVehStp"},
        {"911 report", false, true, false, false, Flow::k911Reported, Flow::kWaitForSpotter, "Setup_SpotterReply",
         "Setup_AttmptVehStp"},
        {"pursuit race", true, false, false, false, Flow::kScripted, Flow::kScriptedBranch,
         "AnytimeEvents_DispPursEscGen", "Setup_AttmptVehStp"},
        {"pursuit race, 911, rammed", true, true, false, true, Flow::kScripted, Flow::kScriptedBranch,
         "AnytimeEvents_DispPursEscGen", "Setup_AttmptVehStp"},
        {"blown past, rammed", false, false, true, true, Flow::kCopAssaulted, Flow::kPrimaryBranch,
         "Setup_AttmptVehStp", "Setup_Spotter"},
        {"911 report, rammed", false, true, false, true, Flow::kCopAssaulted, Flow::kPrimaryBranch,
         "Setup_AttmptVehStp", "Setup_SpotterReply"},
    };
    soundaitest::TuneDesc spotting = Chase::Tune();
    spotting.RangeForSpotterBranch = 50.0f;
    for (const Row &row : rows)
    {
        Chase chase(row.blowby ? spotting : Chase::Tune());
        // Race records live where 32-bit fields can point: on the heap.
        auto index = std::make_unique<GRaceIndexData>();
        auto parameters = std::make_unique<GRaceParameters>(0u, index.get());
        index->mFlags = row.pursuitRace ? GRaceIndexData::kFlag_IsPursuitRace : 0u; // after it is generated
        auto race = std::make_unique<GRaceStatus>(parameters.get());
        bool rammed = false;
        chase.log.RunUntil(row.branch, 3.0f,
                           [&]
                           {
                               if (row.report911)
                                   chase.world.ai->mFlags |= SoundAI::DISP911_ACTIVE;
                               if (row.blowby)
                                   chase.BlowBy();
                               if (row.ram && !rammed && chase.Cop() != nullptr)
                               {
                                   chase.Ram();
                                   rammed = true;
                               }
                           });
        ASSERT_EQ(chase.log.Flow()->GetState(), row.branch) << row.name;
        EXPECT_EQ(chase.log.Flow()->GetPursuitCause(), row.cause) << row.name;
        EXPECT_FALSE(chase.log.Has(std::string("->") + std::to_string(Flow::kPrimaryBranch)) &&
                     row.branch != Flow::kPrimaryBranch)
            << row.name;
        chase.log.RunUntil(Flow::kTransition, 2.0f);
        EXPECT_EQ(chase.log.Flow()->GetState(), Flow::kTransition) << row.name << ": the opening ends";
        EXPECT_TRUE(chase.log.Has(row.says)) << row.name;
        EXPECT_FALSE(chase.log.Has(row.notSaid)) << row.name;
        // Only an unexplained pursuit has the leader announce it; a cop assault has no remark
        // on the suspect's behaviour.
        EXPECT_EQ(chase.log.Has("Setup_InitPursuit"), row.cause == Flow::kUnknown) << row.name;
        EXPECT_EQ(chase.log.Has("AnytimeEvents_SuspectBehaviour"), row.cause != Flow::kCopAssaulted) << row.name;
        chase.world.Tick();
        EXPECT_EQ(chase.world.ai->GetFocus(), SoundAI::kStrategyFlow) << row.name << ": focus moves on";
    }
}

// The unremarkable opening as a whole log: cull check, close-in check after the init delay, the
// attempt to stop with the dispatcher's go-ahead, the leader announcing the pursuit of a fast
// suspect and a remark on its driving, the hand-over.
TEST(PursuitFlow, ThePrimaryOpeningAsAnEventLog)
{
    Chase chase;
    chase.log.RunUntil(Flow::kTransition, 4.0f);
    const std::vector<std::string> want = {"->1",
                                           "->2",
                                           "Setup_AttmptVehStp",
                                           "Setup_DispGoAhead",
                                           "->999",
                                           "Setup_InitPursuit",
                                           "AnytimeEvents_SuspectBehaviour",
                                           "->-1"};
    EXPECT_EQ(chase.log.Acts(), want);
    const FlowEvent *attempt = nullptr;
    for (const FlowEvent &e : chase.log.events)
        if (e.act == "Setup_AttmptVehStp")
            attempt = &e;
    ASSERT_NE(attempt, nullptr);
    EXPECT_EQ(attempt->state, Flow::kPrimaryBranch);
    const int delay = static_cast<int>(attempt->time) - static_cast<int>(chase.log.events.front().time);
    EXPECT_GE(Timer(delay).GetSeconds(), 0.9f) << "not before the init delay";
    const speechtest::SpeechLogEntry *e = chase.world.log.Find("Setup_AttmptVehStp");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->speaker, chase.log.Flow()->mSpeaker);
}

// A player who stops during the opening diverts it: the leader breaks off and the flow ends.
// Nothing said yet: straight to the hand-over. A cop assault is not diverted.
TEST(PursuitFlow, ThePlayerStoppingDivertsTheOpening)
{
    soundaitest::TuneDesc tune = Chase::Tune();
    tune.PursuitInitDelay = 4.0f; // the player has been stopped 3 s by the time the opening is said
    struct Row
    {
        const char *name;
        bool said;
        bool ram;
        std::vector<std::string> after; // the acts from the attempt to stop on
    };
    const Row rows[] = {
        {"stopped after the attempt to stop",
         true,
         false,
         {"Setup_AttmptVehStp", "Setup_DispGoAhead", "->7", "Interrupts_Interrupt", "Interrupts_Interrupt", "->999",
          "AnytimeEvents_SuspectBehaviour", "->-1"}},
        {"stopped before anything was said", false, false, {"Setup_AttmptVehStp", "Setup_DispGoAhead", "->7", "->-1"}},
        {"stopped after a ram", true, true, {"Setup_AttmptVehStp", "Setup_DispGoAhead", "->999", "->-1"}},
    };
    for (const Row &row : rows)
    {
        Chase chase(tune);
        chase.world.playerCar->Drive({0.0f, 0.0f, 1.0f}, 0.0f);
        chase.log.RunUntil(Flow::kPrimaryBranch, 6.0f,
                           [&]
                           {
                               if (row.ram && chase.Cop() != nullptr && chase.Cop()->GetTimesRammed() == 0)
                                   chase.Ram();
                           });
        ASSERT_EQ(chase.log.Flow()->GetState(), Flow::kPrimaryBranch) << row.name;
        const size_t from = chase.log.events.size();
        chase.log.Step();
        if (row.said) // the radio has said the attempt to stop
            Speech::Manager::mEvtHistory.push_front(kSPCH1_EventID_AttmptVehStp);
        chase.log.RunUntil(Flow::kTransition, 2.0f);
        std::vector<std::string> acts = chase.log.Acts();
        acts.erase(acts.begin(), acts.begin() + static_cast<long>(from));
        EXPECT_EQ(acts, row.after) << row.name;
        Speech::Manager::mEvtHistory.clear();
    }
}

// A ram while the attempt to stop is under way restarts the primary branch as a cop assault:
// the attempt to stop is said again (by the same voice) and the flow goes on without the
// vehicle and location reports. Once a line about the rammed unit was said, no restart.
TEST(PursuitFlow, ARamRestartsTheFlow)
{
    Chase chase;
    chase.log.RunUntil(Flow::kPrimaryBranch, 3.0f);
    chase.log.Step();
    ASSERT_EQ(chase.world.log.Count("Setup_AttmptVehStp"), 1);
    Flow *flow = chase.log.Flow();
    ASSERT_EQ(flow->mBusy, 1);

    // As the collision commentary does on a ram during the opening.
    const size_t said = chase.world.log.Size();
    ASSERT_TRUE(flow->RequiresRestart());
    EXPECT_EQ(flow->mBusy, 0);
    flow->SetPursuitCause(Flow::kCopAssaulted);
    flow->ChangeStateTo(Flow::kPrimaryBranch);
    flow->Update();
    chase.log.Record(said);
    EXPECT_FALSE(flow->mReqRestart);
    chase.log.RunUntil(Flow::kTransition, 2.0f);
    const std::vector<std::string> want = {
        "->1",   "->2", "Setup_AttmptVehStp", "Setup_DispGoAhead", "Setup_AttmptVehStp", "Setup_DispGoAhead",
        "->999", "->-1"};
    EXPECT_EQ(chase.log.Acts(), want);
    std::vector<int> speakers;
    for (const speechtest::SpeechLogEntry &e : chase.world.log.Entries())
        if (e.interface == "Setup_AttmptVehStp")
            speakers.push_back(e.speaker);
    ASSERT_EQ(speakers.size(), 2u);
    EXPECT_EQ(speakers[1], speakers[0]) << "the same voice";

    // The radio finishes an attempt to stop about a rammed unit: the opening is not restarted.
    gSpeechCache.Init(0x1B000); // the events' slots
    const Plexo::Setup_AttmptVehStpStruct data{3, Type_pursuit_type_Unit_Rammed, {}, {}, {}};
    auto *ev = new (static_cast<unsigned>(sizeof(data))) Speech::ScheduledSpeechEvent();
    ASSERT_NE(ev, nullptr);
    ev->ID = kSPCH1_EventID_AttmptVehStp;
    std::memcpy(ev->GetData(), &data, sizeof(data));
    MNotifySpeechStatus done(ev);
    done.SetPort(UCrc32("Gameplay"));
    done.Deliver();
    EXPECT_TRUE(flow->mAVSUnitRammedSaid);
    EXPECT_FALSE(flow->RequiresRestart());
    EXPECT_EQ(flow->mReqRestart, false);
    delete ev;
}

// Without any cop voice the primary branch returns to the cull check on every update; a pursuit
// gone or chasing another target ends the opening with the bail-out or the focus change.
TEST(PursuitFlow, NoVoiceNoPursuitOrAnotherTarget)
{
    {
        Chase chase;
        chase.log.RunUntil(Flow::kPrimaryBranch, 3.0f);
        Flow *flow = chase.log.Flow();
        chase.world.ai->ForceGlobalVoiceChange();
        for (int i = 0; i < 2; ++i)
        {
            flow->ChangeStateTo(Flow::kPrimaryBranch);
            flow->mBusy = 0;
            flow->Update();
            EXPECT_EQ(flow->GetState(), Flow::kCullCheck);
        }
    }

    struct Row
    {
        const char *name;
        SoundAI::PursuitState state;
        const char *says;
    };
    const Row rows[] = {
        {"pursuit gone", SoundAI::kInactive, "AnytimeEvents_Bailout"},
        {"another target", SoundAI::kOtherTarget, "AnytimeEvents_FocusChange"},
    };
    soundaitest::TuneDesc tune = Chase::Tune();
    tune.MinPursuitDurationForBailouts = 0.0f; // a bail-out line this early in the pursuit
    for (const Row &row : rows)
    {
        Chase other(tune);
        other.log.RunUntil(Flow::kPrimaryBranch, 3.0f);
        Flow *f = other.log.Flow();
        other.world.ai->mPursuitState = row.state;
        f->Update(); // the common check
        EXPECT_NE(f->GetState(), Flow::kPrimaryBranch) << row.name;
        const size_t said = other.world.log.Size();
        f->Update(); // bail-out or change of target
        EXPECT_EQ(f->GetState(), Flow::kCullCheck) << row.name << ": reset for the next pursuit";
        EXPECT_EQ(f->GetPursuitCause(), Flow::kUnknown) << row.name;
        bool found = false;
        for (size_t i = said; i < other.world.log.Size(); ++i)
            found = found || other.world.log[i].interface == row.says;
        EXPECT_TRUE(found) << row.name;
    }
}
} // namespace

namespace
{
// The pursuit's history shapes the primary opening: a second pursuit confirms the suspect, a
// third has the driver's history read out (by another primary cop, else the dispatcher); a
// reacquired pursuit re-initiates instead of attempting a stop. The dispatcher escalates once a
// re-initiation of a third or later pursuit has been said.
TEST(PursuitFlow, ThePursuitsHistoryShapesThePrimaryOpening)
{
    struct Row
    {
        const char *name;
        int pursuits;
        bool reacquired;
        std::vector<std::string> lines;
    };
    const Row rows[] = {
        {"first pursuit", 1, false, {"Setup_AttmptVehStp", "Setup_DispGoAhead"}},
        {"second pursuit", 2, false, {"Setup_AttmptVehStp", "Setup_DispGoAhead", "Setup_SuspectConfirmed"}},
        {"third pursuit", 3, false, {"Setup_AttmptVehStp", "Setup_DispGoAhead", "AnytimeEvents_DriverHistory"}},
        {"reacquired", 1, true, {"Setup_ReInitPursuit"}},
    };
    for (const Row &row : rows)
    {
        Chase chase;
        chase.log.RunUntil(Flow::kCloseInCheck, 1.0f);
        chase.world.ai->mPursuitCount = row.pursuits;
        if (row.reacquired)
        {
            chase.world.ai->mTimeSinceLastChase = 10.0f; // lost long enough to start over
            chase.log.Flow()->Reacquire();
        }
        ASSERT_EQ(chase.log.Flow()->GetState(), row.reacquired ? Flow::kPrimaryBranch : Flow::kCloseInCheck)
            << row.name;
        chase.log.RunUntil(Flow::kTerminal, 2.0f);
        std::vector<std::string> lines;
        for (const FlowEvent &e : chase.log.events)
            if (e.state == Flow::kPrimaryBranch && e.act.rfind("->", 0) != 0)
                lines.push_back(e.act);
        EXPECT_EQ(lines, row.lines) << row.name;
        const bool history = row.pursuits >= 2 || row.reacquired;
        EXPECT_EQ(chase.log.Flow()->GetPursuitCause(), history ? Flow::kReacquired : Flow::kUnknown) << row.name;
    }

    for (int pursuits : {2, 3})
    {
        Chase chase;
        chase.world.ai->mPursuitCount = pursuits;
        gSpeechCache.Init(0x1B000);
        auto *ev = new (4u) Speech::ScheduledSpeechEvent();
        ASSERT_NE(ev, nullptr);
        ev->ID = kSPCH1_EventID_ReInitPursuit;
        MNotifySpeechStatus done(ev);
        done.SetPort(UCrc32("Gameplay"));
        done.Deliver();
        EXPECT_EQ(chase.world.log.Count("AnytimeEvents_DispPursEscGen"), pursuits > 2 ? 1 : 0) << pursuits;
        delete ev;
    }
}
} // namespace

} // namespace pursuit_flow_test
