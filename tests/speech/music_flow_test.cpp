#include "speech/music_flow.h"

#include "audio/audio_settings.h"
#include "audio/jvx_sound.h"
#include "base/message.h"
#include "gameplay/gmessages.h"
#include "sfx/sfxobj_wlmelvix.h"
#include "speech/sound_ai_fixture.h"
#include "support/music_message_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Flow = Speech::MusicFlow;
using musictest::MusicEntry;
using musictest::Wayloom;
using soundaitest::SoundAIWorld;
using Events = std::vector<uint32_t>;

constexpr float kTop = 160.0f; // mph without a player's vehicle AI
// What the music object starts the flow with.
constexpr int kStartEvent = static_cast<int>(WLMusic::kInteractiveStartEvent);

void Notify(const char *port, int part)
{
    MNotifyMusicFlow m(part);
    m.SetPort(UCrc32(port));
    m.Deliver();
}

// The music as the flow hears it: the part it plays for each of the flow's music events.
int PartOfEvent(uint32_t event)
{
    switch (event)
    {
        case 10:
        case 17:
            return 4;
        case 11:
            return 1;
        case 12:
            return 3;
        case 13:
            return 2;
        case 14:
            return 5;
        default:
            return -2;
    }
}

// A sound AI over the scripted world with the music on (in-game volume, interactive music on)
// and the flow's messages logged. The steps either run the flow alone over the sound AI's
// scripted facts (Step) or the whole sound AI over the scripted world (world.Tick).
class MusicFlowTest : public ::testing::Test
{
  public: // the tables' set-ups script the fixture
    MusicFlowTest()
    {
        WorldTimer = Timer().SetTime(100.0f);
        mSound.m_pCurAudioSettings = &settings;
        mSound.m_eSndGameMode = SND_STREETRACE;
        g_pJVXSound = &mSound;
        ai = world.ai;
        flow = ai->GetMusicFlow();
    }
    ~MusicFlowTest() override
    {
        ai->mPursuit = nullptr;
        g_pJVXSound = nullptr;
        gXMP_DOWNSTATE = false;
    }

    // The sound AI's facts as the flow reads them: a player pursuit in sight, nothing crashed.
    void Chase(float mph, float distance, SoundAI::PursuitState state = SoundAI::kActive)
    {
        if (pursuit == nullptr)
            pursuit = &world.AddPursuit(true);
        ai->mPursuit = pursuit;
        ai->mPursuitState = state;
        ai->mPlayerSpeed = mph;
        ai->mPursuitDist = distance;
        ai->mT_noLOS = WorldTimer;
    }
    // The flow playing the part with the state's averages settled; its request 60 s old and
    // unrestrained (restrained keeps the restraint and a fresh request).
    void Playing(int part, bool restrained = false)
    {
        flow->mTopSpeed = kTop;
        Notify("PartUpdate", part);
        flow->mRestrained = restrained;
        flow->mTimer = restrained ? WorldTimer : WorldTimer - Timer().SetTime(60.0f);
        flow->mAvgPlayerSpeed = ai->mPlayerSpeed;
        flow->mAvgPursuitDist = ai->mPursuitDist;
        log.Clear();
    }
    void Step(int n = 1)
    {
        for (int i = 0; i < n; ++i)
        {
            flow->Update();
            WorldTimer += Timer().SetTime(0.1f);
        }
    }
    std::vector<uint32_t> Controls() const { return log.PathControls("Control"); }

    // The largest control value sent, 0 when none was.
    static uint32_t Max(const std::vector<uint32_t> &controls)
    {
        return controls.empty() ? 0u : *std::max_element(controls.begin(), controls.end());
    }

    SoundAIWorld world;
    AudioSettings settings;
    SoundAI *ai = nullptr;
    Flow *flow = nullptr;
    soundaitest::ScriptedPursuit *pursuit = nullptr;
    JVXSound mSound;
    musictest::MusicMessageLog log{"Event", "Control"};
};

// The flow stays idle, and sends nothing, whenever the music is silenced; a running flow is reset.
TEST_F(MusicFlowTest, SilencedMusicKeepsTheFlowIdle)
{
    const struct
    {
        const char *name;
        std::function<void(MusicFlowTest &)> silence;
    } cases[] = {
        {"in-game music volume 0", [](MusicFlowTest &t) { t.settings.IGMusicVol = 0.0f; }},
        {"master volume 0", [](MusicFlowTest &t) { t.settings.MasterVol = 0.0f; }},
        {"interactive music off", [](MusicFlowTest &t) { t.settings.InteractiveMusicMode = 0; }},
        {"music player down", [](MusicFlowTest &) { gXMP_DOWNSTATE = true; }},
        {"no sound manager", [](MusicFlowTest &) { g_pJVXSound = nullptr; }},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        Chase(60.0f, 20.0f);
        Playing(4);
        flow->mIntensity = 0.7f;
        c.silence(*this);
        Notify("Init", kStartEvent);
        Step(10);
        EXPECT_EQ(flow->GetState(), Flow::kTransition);
        EXPECT_FALSE(ai->IsMusicActive());
        EXPECT_EQ(flow->mIntensity, 0.0f);
        EXPECT_EQ(flow->mAvgPursuitDist, 0.0f);
        EXPECT_TRUE(log.Empty()) << testing::PrintToString(log.Entries());
        settings = AudioSettings();
        gXMP_DOWNSTATE = false;
        g_pJVXSound = &mSound;
    }
}

// "Init" waits half a second before it starts the piece, once; every update sends the control.
TEST_F(MusicFlowTest, InitWaitsHalfASecondThenStartsThePieceOnce)
{
    Chase(60.0f, 20.0f);
    Notify("Init", kStartEvent);
    EXPECT_EQ(flow->GetState(), Flow::kWaiting);
    EXPECT_EQ(flow->mStartEvent, kStartEvent);
    EXPECT_EQ(flow->mTopSpeed, kTop);
    Step(5);
    EXPECT_TRUE(log.PathEvents("Event").empty());
    Step(10);
    EXPECT_EQ(log.PathEvents("Event"), Events{17});
    EXPECT_EQ(log.On("Control").size(), 15u);
    EXPECT_EQ(log.On("Control").front(), Wayloom("Control", false, 0, 0, 0));
}

// Init takes the player's top speed from its vehicle AI (m/s to mph), 160 mph without one.
TEST_F(MusicFlowTest, InitTakesThePlayersTopSpeed)
{
    class Driver : public soundaitest::ScriptedDriver
    {
      public:
        using ScriptedDriver::ScriptedDriver;
        float GetTopSpeed() const override { return 50.0f; }
    };
    Notify("Init", 0);
    EXPECT_EQ(flow->mTopSpeed, kTop);
    world.playerCar->Add<Driver>();
    Notify("Init", 0);
    EXPECT_FLOAT_EQ(flow->mTopSpeed, 50.0f * 2.23699f);
}

// The control value is the integer part of intensity x 127.
TEST_F(MusicFlowTest, ControlValueIsIntensityTimes127)
{
    Chase(60.0f, 20.0f);
    Notify("Init", 0);
    for (const auto &[intensity, control] :
         std::vector<std::pair<float, uint32_t>>{{0.0f, 0}, {0.5f, 63}, {0.999f, 126}, {1.0f, 127}})
    {
        log.Clear();
        flow->mIntensity = intensity;
        Step();
        EXPECT_EQ(log.Entries(), std::vector<MusicEntry>{Wayloom("Control", false, 0, control, 0)}) << intensity;
    }
}

// Each reported part sets its state at once, without a music event; a part outside -1..8 changes
// no state.
TEST_F(MusicFlowTest, PartReportsSetTheStateOfThePart)
{
    const std::pair<int, int> table[] = {
        {1, Flow::kLose},      {2, Flow::kElude},    {3, Flow::kWin},      {4, Flow::kNeutral},
        {-1, Flow::kTerminal}, {0, Flow::kTerminal}, {5, Flow::kTerminal}, {6, Flow::kTerminal},
        {7, Flow::kTerminal},  {8, Flow::kTerminal}, {9, Flow::kWaiting},  {-2, Flow::kWaiting},
    };
    for (const auto &[part, state] : table)
    {
        Notify("Init", 0);
        flow->ChangeStateTo(Flow::kWaiting);
        Notify("PartUpdate", part);
        EXPECT_EQ(flow->GetState(), state) << part;
        EXPECT_EQ(flow->mCurrentPart, part);
        Notify("InteractiveDone", 0);
    }
    EXPECT_TRUE(log.PathEvents("Event").empty());
}

// A request sends its music event unless the part is already playing; either way the flow waits
// until the next part report.
TEST_F(MusicFlowTest, RequestsSendTheirEventUnlessThePartPlaysAndAlwaysWait)
{
    const struct
    {
        int request;
        int playing;
        int focus;
        Events sent;
    } table[] = {
        {Flow::kNeutral, 1, SoundAI::kStrategyFlow, {10}},  {Flow::kNeutral, 4, SoundAI::kStrategyFlow, {}},
        {Flow::kLose, 4, SoundAI::kStrategyFlow, {11}},     {Flow::kLose, 1, SoundAI::kStrategyFlow, {}},
        {Flow::kWin, 4, SoundAI::kStrategyFlow, {12}},      {Flow::kWin, 3, SoundAI::kStrategyFlow, {}},
        {Flow::kElude, 4, SoundAI::kStrategyFlow, {13}},    {Flow::kElude, 2, SoundAI::kStrategyFlow, {}},
        {Flow::kTerminal, 4, SoundAI::kStrategyFlow, {14}}, {Flow::kTerminal, 8, SoundAI::kStrategyFlow, {14}},
        {Flow::kTerminal, 5, SoundAI::kStrategyFlow, {}},   {Flow::kTerminal, 6, SoundAI::kStrategyFlow, {}},
        {Flow::kTerminal, 7, SoundAI::kStrategyFlow, {}},   {Flow::kTerminal, 4, SoundAI::kTerminal, {}},
        {Flow::kTerminal, 4, SoundAI::kTransition, {}},
    };
    for (const auto &row : table)
    {
        SCOPED_TRACE(testing::Message() << "request " << row.request << " while part " << row.playing);
        ai->mFocus = row.focus;
        Notify("PartUpdate", row.playing);
        const int from = row.request == Flow::kElude ? Flow::kLose : Flow::kElude;
        flow->Speech::SpeechFlow::ChangeStateTo(from);
        log.Clear();
        flow->ChangeStateTo(row.request);
        EXPECT_EQ(log.PathEvents("Event"), row.sent);
        EXPECT_EQ(flow->GetState(), Flow::kWaiting);
        EXPECT_EQ(flow->mLastState, from);
        EXPECT_EQ(flow->mBusy, 1);
        flow->ChangeStateTo(Flow::kWaiting);
        EXPECT_EQ(log.PathEvents("Event"), row.sent) << "no second request while waiting";
        Notify("PartUpdate", 3);
        EXPECT_EQ(flow->GetState(), Flow::kWin);
    }
}

// While restrained the neutral intensity stays at or below 0.5, however hot the chase; the
// restraint lifts after 30 s (or when the strategy flow has the focus) to full intensity.
TEST_F(MusicFlowTest, RestraintCapsTheNeutralIntensityUntilThePursuitGetsGoing)
{
    for (const bool strategy : {false, true})
    {
        SCOPED_TRACE(strategy ? "strategy focus" : "30 s");
        Chase(60.0f, 5.0f);
        ai->mT_lastCrashed = WorldTimer;
        ai->mFocus = SoundAI::kPursuitFlow;
        Playing(4, true);
        flow->mIntensity = 0.5f;
        Step(strategy ? 50 : 300);
        EXPECT_TRUE(flow->mRestrained);
        const std::vector<uint32_t> restrained = Controls();
        EXPECT_EQ(Max(restrained), 63u);
        log.Clear();
        if (strategy)
            ai->mFocus = SoundAI::kStrategyFlow;
        else
            Step();
        Step();
        EXPECT_FALSE(flow->mRestrained);
        EXPECT_EQ(Max(Controls()), 127u);
        EXPECT_EQ(flow->GetState(), Flow::kNeutral) << "busy for 30 s more";
        Notify("InteractiveDone", 0);
    }
}

// Under cool-down the restraint holds, but a collapse still lifts the intensity to 0.86 on the
// way to lose.
TEST_F(MusicFlowTest, CollapseUnderCoolDownGoesToLoseDespiteTheRestraint)
{
    Chase(10.0f, 5.0f, SoundAI::kSearching);
    pursuit->status = PS_COOL_DOWN;
    pursuit->collapse = true;
    Playing(4, true);
    Step();
    EXPECT_TRUE(flow->mRestrained);
    EXPECT_EQ(log.PathEvents("Event"), Events{11});
    EXPECT_EQ(Controls(), std::vector<uint32_t>{109}); // 0.86 x 127
}

// The moods each state's step asks for: what the chase looks like, and the music event sent
// (none: the state holds), with the intensity the step leaves.
TEST_F(MusicFlowTest, EachStateAsksForTheMoodOfTheChase)
{
    const struct
    {
        const char *name;
        int part; // the state playing
        std::function<void(MusicFlowTest &)> chase;
        Events sent;
        float intensity; // < 0: not checked
    } table[] = {
        {"neutral, collapse at low speed: lose",
         4,
         [](MusicFlowTest &t)
         {
             t.Chase(15.0f, 40.0f);
             t.pursuit->collapse = true;
         },
         {11},
         0.86f},
        {"neutral, cops within 32 m: lose", 4, [](MusicFlowTest &t) { t.Chase(60.0f, 20.0f); }, {11}, 0.35f},
        {"neutral, cops 32 m away: holds", 4, [](MusicFlowTest &t) { t.Chase(60.0f, 40.0f); }, {}, -1.0f},
        {"neutral, searching, sight lost 5 s, slow: elude",
         4,
         [](MusicFlowTest &t)
         {
             t.Chase(10.0f, 40.0f, SoundAI::kSearching);
             t.ai->mT_noLOS = WorldTimer - Timer().SetTime(5.0f);
         },
         {13},
         -1.0f},
        {"neutral, fast: win", 4, [](MusicFlowTest &t) { t.Chase(90.0f, 20.0f); }, {12}, -1.0f},
        {"neutral, cool-down, fast: win",
         4,
         [](MusicFlowTest &t)
         {
             t.Chase(60.0f, 40.0f, SoundAI::kSearching);
             t.pursuit->status = PS_COOL_DOWN;
         },
         {12},
         -1.0f},
        {"neutral, cool-down, slow: elude",
         4,
         [](MusicFlowTest &t)
         {
             t.Chase(40.0f, 40.0f, SoundAI::kSearching);
             t.pursuit->status = PS_COOL_DOWN;
         },
         {13},
         -1.0f},
        {"neutral, pursuit over: terminal",
         4,
         [](MusicFlowTest &t) { t.Chase(60.0f, 20.0f, SoundAI::kInactive); },
         {14},
         -1.0f},
        {"lose, sight lost 5 s, slow: elude",
         1,
         [](MusicFlowTest &t)
         {
             t.Chase(40.0f, 20.0f, SoundAI::kSearching);
             t.ai->mT_noLOS = WorldTimer - Timer().SetTime(5.0f);
         },
         {13},
         1.0f},
        {"lose, sight lost 5 s, fast: win",
         1,
         [](MusicFlowTest &t)
         {
             t.Chase(60.0f, 20.0f, SoundAI::kSearching);
             t.ai->mT_noLOS = WorldTimer - Timer().SetTime(5.0f);
         },
         {12},
         1.0f},
        {"lose, fast after 45 s: neutral", 1, [](MusicFlowTest &t) { t.Chase(90.0f, 20.0f); }, {10}, 0.65f},
        {"lose, pursuit over: terminal",
         1,
         [](MusicFlowTest &t) { t.Chase(60.0f, 20.0f, SoundAI::kInactive); },
         {14},
         -1.0f},
        {"win, collapse at low speed: lose",
         3,
         [](MusicFlowTest &t)
         {
             t.Chase(15.0f, 20.0f);
             t.pursuit->collapse = true;
         },
         {11},
         -1.0f},
        {"win, searching and slow: elude",
         3,
         [](MusicFlowTest &t) { t.Chase(15.0f, 40.0f, SoundAI::kSearching); },
         {13},
         -1.0f},
        {"win, within 90 s: holds", 3, [](MusicFlowTest &t) { t.Chase(60.0f, 20.0f); }, {}, -1.0f},
        {"elude, active again, far: neutral", 2, [](MusicFlowTest &t) { t.Chase(30.0f, 60.0f); }, {10}, 0.8f},
        {"elude, active again, close: lose", 2, [](MusicFlowTest &t) { t.Chase(30.0f, 20.0f); }, {11}, -1.0f},
        {"elude, still searching and fast: win",
         2,
         [](MusicFlowTest &t) { t.Chase(80.0f, 60.0f, SoundAI::kSearching); },
         {12},
         -1.0f},
        {"elude, searching and slow: holds",
         2,
         [](MusicFlowTest &t) { t.Chase(30.0f, 60.0f, SoundAI::kSearching); },
         {},
         -1.0f},
    };
    for (const auto &row : table)
    {
        SCOPED_TRACE(row.name);
        row.chase(*this);
        Playing(row.part);
        const int playing = flow->GetState();
        Step();
        EXPECT_EQ(log.PathEvents("Event"), row.sent);
        EXPECT_EQ(flow->GetState(), row.sent.empty() ? playing : Flow::kWaiting);
        if (row.intensity >= 0.0f)
        {
            EXPECT_FLOAT_EQ(flow->mIntensity, row.intensity);
        }
        Notify("InteractiveDone", 0);
        pursuit->collapse = false;
        pursuit->status = PS_INITIAL_CHASE;
    }
}

// A win request after 90 s returns to neutral; within them the win holds.
TEST_F(MusicFlowTest, WinReturnsToNeutralAfter90Seconds)
{
    Chase(60.0f, 20.0f);
    Playing(3);
    flow->mTimer = WorldTimer - Timer().SetTime(80.0f);
    Step(100);
    EXPECT_TRUE(log.PathEvents("Event").empty());
    Step(2);
    EXPECT_EQ(log.PathEvents("Event"), Events{10});
}

// A boost while winning never sends a control value above 127.
TEST_F(MusicFlowTest, WinningBoostKeepsTheControlWithin127)
{
    Chase(140.0f, 40.0f);
    Playing(3);
    flow->mIntensity = 0.95f;
    Step();
    EXPECT_EQ(Controls(), std::vector<uint32_t>{127});
    EXPECT_EQ(flow->mIntensity, 1.0f);
    log.Clear();
    Step(99);
    const std::vector<uint32_t> later = Controls();
    EXPECT_EQ(Max(later), 127u);
}

// A reacquired pursuit brings a winning or eluding flow back to neutral (far) or lose (close), and
// lifts a neutral one to full intensity.
TEST_F(MusicFlowTest, ReacquireReturnsToThePursuit)
{
    const struct
    {
        int part;
        float distance;
        Events sent;
        float intensity;
    } table[] = {
        {3, 60.0f, {10}, 0.8f}, {3, 50.0f, {11}, 0.5f}, {2, 60.0f, {10}, 0.8f},
        {2, 20.0f, {11}, 0.5f}, {4, 20.0f, {}, 1.0f},   {1, 20.0f, {}, 0.3f},
    };
    for (const auto &row : table)
    {
        SCOPED_TRACE(testing::Message() << "part " << row.part << " at " << row.distance << " m");
        Chase(60.0f, row.distance);
        Playing(row.part);
        flow->mIntensity = 0.3f;
        flow->Reacquire();
        EXPECT_EQ(log.PathEvents("Event"), row.sent);
        EXPECT_FLOAT_EQ(flow->mIntensity, row.intensity);
    }
}

// Terminal holds while a closing part plays and returns to idle once the music leaves it; "Done"
// returns to idle at once; "Terminate" asks for the end; "UserTunes" follows its part.
TEST_F(MusicFlowTest, TheEndOfThePiece)
{
    Chase(60.0f, 20.0f);
    Playing(4);
    Notify("Terminate", 0);
    EXPECT_EQ(log.PathEvents("Event"), Events{14});
    Notify("PartUpdate", 6);
    Step(20);
    EXPECT_EQ(flow->GetState(), Flow::kTerminal);
    EXPECT_EQ(log.On("Control").size(), 20u);
    Notify("PartUpdate", 8);
    log.Clear();
    Step(3);
    EXPECT_EQ(flow->GetState(), Flow::kTransition);
    EXPECT_TRUE(log.Empty());

    Playing(1);
    Notify("InteractiveDone", 0);
    EXPECT_EQ(flow->GetState(), Flow::kTransition);
    EXPECT_TRUE(flow->mRestrained);

    for (const auto &[part, on] : std::vector<std::pair<int, bool>>{{1, true}, {0, false}, {7, true}, {-3, false}})
    {
        Notify("UserTunes", part);
        EXPECT_EQ(flow->mUserTunes, on) << part;
    }
}

// The whole sound AI over a scripted pursuit with a music that answers each event with its part
// on the next update: start, neutral, lose when the cops close in, elude when the player slows out
// of sight, win when it speeds away, the end when the pursuit is gone.
TEST_F(MusicFlowTest, AScriptedPursuitAsAMusicEventLog)
{
    soundaitest::WorldCar &cop = world.AddCop({0.0f, 0.0f, 20.0f});
    soundaitest::ScriptedPursuit &chase = world.AddPursuit(true);
    world.playerCar->Drive({0.0f, 0.0f, 1.0f}, 30.0f);
    int pending = -2;
    struct Music
    {
        int *pending;
        void OnEvent(const MControlWayloom &m) { *pending = PartOfEvent(m.GetPathEvent()); }
    } answer{&pending};
    // Released on every way out: it points at this frame.
    const std::unique_ptr<Vexil::_h_HHANDLER__, void (*)(Vexil::_h_HHANDLER__ *)> music(
        Vexil::Handler(&answer, &Music::OnEvent)._AddToPort(UCrc32("Event")), &Vexil::Handler::Destroy);
    const auto run = [&](float seconds)
    {
        for (int i = 0, n = static_cast<int>(seconds * 10.0f + 0.5f); i < n; ++i)
        {
            world.Tick();
            if (pending != -2)
                Notify("PartUpdate", std::exchange(pending, -2));
        }
    };

    Notify("Init", kStartEvent);
    for (int i = 0; i < 100 && ai->GetFocus() != SoundAI::kStrategyFlow; ++i)
        run(0.1f);
    ASSERT_EQ(ai->GetFocus(), SoundAI::kStrategyFlow);
    EXPECT_EQ(flow->GetState(), Flow::kNeutral);
    std::vector<uint32_t> controls = Controls();
    ASSERT_FALSE(controls.empty());
    EXPECT_EQ(controls.back(), 127u) << "the strategy flow's focus lifts the restraint";
    controls.pop_back();
    EXPECT_LE(Max(controls), 63u) << "restrained until then";
    run(31.0f);
    EXPECT_EQ(log.PathEvents("Event"), (Events{17, 11})) << "cops within 32 m";
    EXPECT_EQ(flow->GetState(), Flow::kLose);

    chase.inSight = false;
    cop.pursuitAI->sinceSeen = 10.0f;
    world.playerCar->Drive({0.0f, 0.0f, 1.0f}, 10.0f);
    run(6.0f);
    EXPECT_EQ(log.PathEvents("Event"), (Events{17, 11, 13})) << "escape";
    EXPECT_EQ(flow->GetState(), Flow::kElude);

    world.playerCar->Drive({0.0f, 0.0f, 1.0f}, 40.0f);
    run(5.0f);
    EXPECT_EQ(log.PathEvents("Event"), (Events{17, 11, 13, 12})) << "win";
    EXPECT_EQ(flow->GetState(), Flow::kWin);

    world.RemovePursuit(chase);
    run(1.0f);
    EXPECT_EQ(log.PathEvents("Event"), (Events{17, 11, 13, 12, 14})) << "the end";
    EXPECT_EQ(flow->GetState(), Flow::kTerminal);
    Notify("InteractiveDone", 0);
    log.Clear();
    run(1.0f);
    EXPECT_TRUE(log.Empty());
}
} // namespace
