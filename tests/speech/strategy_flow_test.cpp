#include "speech/strategy_flow.h"

#include "base/bmath.h"
#include "base/message.h"
#include "gameplay/gmessages.h"
#include "speech/jvx_air_support.h"
#include "speech/jvx_cop.h"
#include "speech/sound_ai_fixture.h"
#include "speech/speech_manager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace strategy_flow_test
{
using soundaitest::SoundAIWorld;
using speechtest::SpeechLogEntry;
using Flow = Speech::StrategyFlow;
using Names = std::vector<std::string>;

constexpr int kCity = Type_speaker_battalion_City;
constexpr int kUnit = Type_speaker_call_sign_id_CallSign05;
constexpr int kGround = Type_disp_backup_type_Generic_ground_units;

// A cop voice at a set distance from the player.
class PlacedCop : public JVXCop
{
  public:
    using JVXCop::JVXCop;
    void SetDistance(float m) { mDistance = m; }
};

// One step of the flow: the state it ran in, the state it left in, what was said.
struct StepRecord
{
    int from;
    int to;
    Names said;
};

// The sound AI scripted by hand (pursuit, state, focus, voices, leader, sight and formation) and
// its strategy flow stepped one update at a time.
class StrategyFlowTest : public ::testing::Test
{
  protected:
    StrategyFlowTest()
    {
        WorldTimer = Timer().SetTime(100.0f);
        ai = world.ai;
        flow = ai->GetStrategyFlow();
        pursuit = &world.AddPursuit(true);
        ai->mPursuit = pursuit;
        ai->mPursuitState = SoundAI::kActive;
        ai->mT_noLOS = WorldTimer;
    }
    ~StrategyFlowTest() override
    {
        ai->mPursuit = nullptr;
        bDefaultSeed = mSavedSeed;
    }

    // An active voice held by the sound AI (made active out of the strategy focus, so that it
    // does not announce itself).
    PlacedCop &Cop(int speaker, bool los = true)
    {
        HSIMABLE__ *h = reinterpret_cast<HSIMABLE__ *>(static_cast<uintptr_t>(0x7000 + speaker));
        auto *cop = new PlacedCop(speaker, h, kCity, kUnit);
        EXPECT_NE(cop, nullptr);
        cop->SetLOS(los);
        cop->SetActive(true);
        ai->mActors.Add(h, cop);
        return *cop;
    }
    JVXAirSupport &Heli()
    {
        HSIMABLE__ *h = reinterpret_cast<HSIMABLE__ *>(static_cast<uintptr_t>(0x6000));
        auto *heli = new JVXAirSupport(Heli_, h, Type_speaker_battalion_Air_Support, kUnit);
        heli->SetLOS(true);
        heli->SetActive(true);
        ai->mActors.Add(h, heli);
        ai->mHeli = heli;
        return *heli;
    }
    void Form(JVXCop &cop, bool inPosition = false)
    {
        cop.SetInFormation(true);
        cop.SetInPosition(inPosition);
        ai->mCopsInFormation.push_back(&cop);
    }
    // The strategy flow in focus, in state, with nothing said yet.
    void Start(int state)
    {
        ai->mFocus = SoundAI::kStrategyFlow;
        flow->ChangeStateTo(state);
        flow->mBusy = 0;
        world.log.Clear();
    }
    StepRecord Step()
    {
        const size_t before = world.log.Size();
        StepRecord r{flow->GetState(), 0, {}};
        flow->Update();
        r.to = flow->GetState();
        for (size_t i = before; i < world.log.Size(); ++i)
            r.said.push_back(world.log[i].interface);
        return r;
    }
    // Marks id as said: in the recent history (latest first) and the global one.
    static void Said(SPCHType_1_EventID id)
    {
        Speech::Manager::mEvtHistory.push_front(id);
        if (Speech::Manager::mGlobalHistory.Find(id) == nullptr)
            Speech::Manager::mGlobalHistory.push_back({id, {}});
        Speech::Manager::mGlobalHistory.Touch(id, 3);
    }
    static void Deliver(const char *port, int type)
    {
        MReqBackup message(type);
        message.SetPort(UCrc32(port));
        message.Deliver();
    }

    static constexpr int Heli_ = 2;
    unsigned int mSavedSeed = bDefaultSeed;
    SoundAIWorld world;
    SoundAI *ai = nullptr;
    Flow *flow = nullptr;
    soundaitest::ScriptedPursuit *pursuit = nullptr;
};

// The next bRandom(1.0f) gives about r.
void NextRandom(float r)
{
    bDefaultSeed = static_cast<unsigned int>(r * 2147483648.0f);
}

int32_t Word(const SpeechLogEntry &e, int i)
{
    int32_t w = 0;
    EXPECT_GE(e.payload.size(), static_cast<size_t>(i + 1) * 4) << e.interface;
    if (e.payload.size() >= static_cast<size_t>(i + 1) * 4)
        std::memcpy(&w, e.payload.data() + i * 4, 4);
    return w;
}

// ---- solo cop ----

// One cop alone asks for generic ground units again and again, back in the solo check each time.
TEST_F(StrategyFlowTest, OneCopAloneKeepsRequestingGroundUnits)
{
    JVXCop &cop = Cop(3);
    ai->mLeader = &cop;
    ai->mLOSCount = 1;
    Start(Flow::kCullCheck);
    EXPECT_EQ(Step().to, Flow::kSoloCheck);
    StepRecord s = Step();
    EXPECT_EQ(s.to, Flow::kReqBackup);
    EXPECT_TRUE(s.said.empty());
    EXPECT_EQ(flow->mBackupType, kGround);

    s = Step();
    EXPECT_EQ(s.said, (Names{"Setup_InitialCallForBU", "Backup_DispBackupReply"}));
    EXPECT_EQ(s.to, Flow::kReqBackup);
    const SpeechLogEntry *reply = world.log.Find("Backup_DispBackupReply");
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(Word(*reply, 1), Type_yes_no_Yes);
    EXPECT_EQ(Word(*reply, 5), kGround);
    EXPECT_EQ(Step().to, Flow::kSoloCheck) << "back where the request came from";

    Said(kSPCH1_EventID_InitialCallForBU);
    EXPECT_EQ(Step().to, Flow::kReqBackup);
    s = Step();
    EXPECT_EQ(s.said, (Names{"Backup_CallForBU", "Backup_DispBackupReply"}));
}

// The announcement: alone in sight or in formation the leader says its own strategy (the
// helicopter its own kind), else it initiates the formation's.
TEST_F(StrategyFlowTest, SoloCheckAnnouncesSelfOrFormationStrategy)
{
    struct Row
    {
        int los;
        int formed;
        bool heliLeads;
        const char *line;
        bool solo;
    };
    const Row rows[] = {
        {1, 2, false, "Setup_SelfStrategy", true},
        {2, 1, false, "Setup_SelfStrategy", true},
        {2, 1, true, "HeliSpecific_HeliSelfStrategy", true},
        {2, 2, false, "RollingStrategy_InitStrategy", false},
    };
    for (const Row &row : rows)
    {
        ai->mActors.clear();
        ai->mCopsInFormation.clear();
        ai->mHeli = nullptr;
        JVXCop &a = Cop(3);
        JVXCop &b = Cop(6);
        JVXCop &c = Cop(7);
        JVXCop *formation[] = {&b, &c};
        for (int i = 0; i < row.formed; ++i)
            Form(*formation[i]);
        ai->mLeader = row.heliLeads ? &Heli() : &a;
        ai->mLOSCount = static_cast<int16_t>(row.los);
        pursuit->formation = PIT;
        ai->mPursuitDist = 30.0f;
        flow->mFlags = row.solo ? 0u : static_cast<uint32_t>(Flow::SOLO);
        Start(Flow::kSoloCheck);
        const StepRecord s = Step();
        EXPECT_EQ(s.to, Flow::kWaiting) << row.line;
        EXPECT_EQ(s.said, Names{row.line}) << row.los << " " << row.formed;
        EXPECT_EQ((flow->mFlags & Flow::SOLO) != 0, row.solo) << row.line;
        EXPECT_EQ(flow->mFormationType, PIT);
        EXPECT_FLOAT_EQ(flow->mDistance.start, 30.0f);
        ASSERT_FALSE(world.log.Empty());
        EXPECT_EQ(world.log.Last().speaker, row.heliLeads ? Heli_ : a.GetSpeakerID());
        for (const Speech::copPair &pair : ai->mActors)
            delete pair.cop;
        ai->mActors.clear();
        ai->mLeader = nullptr;
    }
}

// Down to one active cop while waiting: solo, a ground backup request, and no anticipated success.
TEST_F(StrategyFlowTest, WaitingWithOneCopLeftGoesSoloAndAsksForBackup)
{
    JVXCop &a = Cop(3);
    JVXCop &b = Cop(6);
    ai->mLeader = &a;
    ai->mLOSCount = 2;
    flow->mFormationType = FOLLOW;
    Start(Flow::kWaiting);
    EXPECT_EQ(Step().to, Flow::kWaiting) << "two cops, nothing lost";
    b.SetActive(false);
    world.log.Clear();
    EXPECT_EQ(Step().to, Flow::kReqBackup);
    EXPECT_NE(flow->mFlags & Flow::SOLO, 0u);
    EXPECT_EQ(flow->mBackupType, kGround);
    const StepRecord s = Step();
    EXPECT_EQ(s.said, (Names{"Setup_InitialCallForBU", "Backup_DispBackupReply"}));
    EXPECT_EQ(Step().to, Flow::kWaiting);

    ai->mPursuitDist = 20.0f;
    flow->mDistance.start = 30.0f;
    Start(Flow::kOutcome);
    flow->mFlags |= Flow::SOLO;
    const StepRecord outcome = Step();
    EXPECT_TRUE(outcome.said.empty()) << "a solo cop anticipates no success";
    EXPECT_EQ(outcome.to, Flow::kWaiting);
}

// ---- backup requests and replies ----

// Sent or refused backup moves the flow to the request only in the strategy focus of an active
// pursuit; elsewhere the type is only recorded.
TEST_F(StrategyFlowTest, BackupMessageOutOfFocusOnlyRecordsTheType)
{
    Cop(3);
    ai->mFocus = SoundAI::kPursuitFlow;
    flow->ChangeStateTo(Flow::kWaiting);
    Deliver("ReqDenied", 16);
    EXPECT_EQ(flow->GetState(), Flow::kWaiting);
    EXPECT_EQ(flow->mBackupType, 16);
    EXPECT_NE(flow->mFlags & Flow::BUDENIED, 0u);

    ai->mFocus = SoundAI::kStrategyFlow;
    ai->mPursuitState = SoundAI::kSearching;
    Deliver("Request", 8);
    EXPECT_EQ(flow->GetState(), Flow::kWaiting);
    EXPECT_EQ(flow->mBackupType, 8);
    EXPECT_EQ(flow->mFlags & Flow::BUDENIED, 0u);

    ai->mPursuitState = SoundAI::kActive;
    Deliver("Request", 16);
    EXPECT_EQ(flow->GetState(), Flow::kReqBackup);
    EXPECT_EQ(flow->mLastState, Flow::kWaiting);
}

// A refused request gets the negative reply and never the ETA; a granted one, with backup between
// 10 and 200 s away, gets the ETA band on a coin, else the positive reply.
TEST_F(StrategyFlowTest, DeniedBackupIsNegativeWithoutEtaGrantedGivesTheEtaBand)
{
    JVXCop &a = Cop(3);
    Cop(6);
    ai->mLeader = &a;
    pursuit->backupETA = 30.0f;
    for (const char *port : {"ReqDenied", "Request"})
    {
        const bool denied = std::string(port) == "ReqDenied";
        int eta = 0;
        int replies = 0;
        for (int k = 1; k < 24; ++k)
        {
            NextRandom(static_cast<float>(k) / 24.0f);
            Start(Flow::kWaiting);
            Deliver(port, 16);
            ASSERT_EQ(flow->GetState(), Flow::kReqBackup);
            const StepRecord s = Step();
            ASSERT_FALSE(s.said.empty());
            EXPECT_EQ(s.said[0], "Setup_InitialCallForBU");
            if (const SpeechLogEntry *band = world.log.Find("Backup_DispBUETA"))
            {
                EXPECT_FALSE(denied) << "no ETA for refused backup";
                EXPECT_EQ(Word(*band, 1), Type_disp_backup_eta_30sec);
                EXPECT_EQ(s.said, (Names{"Setup_InitialCallForBU", "Backup_DispBUETA"}));
                EXPECT_EQ(Step().to, Flow::kWaiting);
                ++eta;
                continue;
            }
            ++replies;
            const SpeechLogEntry *reply = world.log.Find("Backup_DispBackupReply");
            ASSERT_NE(reply, nullptr);
            EXPECT_EQ(Word(*reply, 1), denied ? Type_yes_no_No : Type_yes_no_Yes);
            EXPECT_EQ(Word(*reply, 5), 16);
            EXPECT_EQ(world.log.Count("Backup_NegativeBUReply"), denied ? 1 : 0);
            EXPECT_EQ(Step().to, Flow::kWaiting);
        }
        if (denied)
        {
            EXPECT_EQ(eta, 0);
        }
        else
        {
            EXPECT_GT(eta, 0) << "the ETA on a coin";
            EXPECT_GT(replies, 0) << "the reply on the other side";
        }
    }

    // Backup too close (or too far) for an ETA: always the reply.
    for (float far : {5.0f, 250.0f})
    {
        pursuit->backupETA = far;
        for (int k = 1; k < 8; ++k)
        {
            NextRandom(static_cast<float>(k) / 8.0f);
            Start(Flow::kWaiting);
            Deliver("Request", 16);
            EXPECT_EQ(Step().said, (Names{"Setup_InitialCallForBU", "Backup_DispBackupReply"})) << far;
        }
    }
}

// The later exchanges follow what was said: the call, the reminder once the call is old enough
// and of the same type, then swarming.
TEST_F(StrategyFlowTest, LaterRequestsCallRemindAndSwarm)
{
    JVXCop &a = Cop(3);
    ai->mLeader = &a;
    ai->mNumActiveCopCars = 1;
    pursuit->backupETA = 0.0f; // no ETA: the replies are not left to a coin
    struct Row
    {
        std::vector<SPCHType_1_EventID> said;
        float callAge; // s since the last call was said
        int lastType;
        bool denied;
        Names lines;
    };
    const Row rows[] = {
        {{kSPCH1_EventID_InitialCallForBU}, 60.0f, 1, false, {"Backup_CallForBU", "Backup_DispBackupReply"}},
        {{kSPCH1_EventID_InitialCallForBU, kSPCH1_EventID_CallForBU},
         60.0f,
         1,
         false,
         {"Backup_BUReminder", "Backup_DispBackupUpdate"}},
        {{kSPCH1_EventID_InitialCallForBU, kSPCH1_EventID_CallForBU},
         5.0f,
         1,
         false,
         {"Backup_CallForBU", "Backup_DispBackupUpdate"}},
        {{kSPCH1_EventID_InitialCallForBU, kSPCH1_EventID_CallForBU},
         60.0f,
         4,
         true,
         {"Backup_CallForBU", "Backup_DispBackupUpdate"}},
        {{kSPCH1_EventID_InitialCallForBU, kSPCH1_EventID_CallForBU, kSPCH1_EventID_BUReminder},
         60.0f,
         1,
         false,
         {"Backup_CallForSwarming", "ExtraCops_SwarmingReply", "ExtraCops_SwarmingReplyFollow"}},
        {{kSPCH1_EventID_InitialCallForBU, kSPCH1_EventID_CallForBU, kSPCH1_EventID_BUReminder},
         60.0f,
         1,
         true,
         {"Backup_CallForSwarming", "Backup_DispBackupUpdate"}},
    };
    for (const Row &row : rows)
    {
        Speech::Manager::ResetGlobalHistory();
        Speech::Manager::mGlobalHistory.clear();
        for (SPCHType_1_EventID id : row.said)
            Said(id);
        flow->mT_requested = WorldTimer - Timer().SetTime(row.callAge);
        flow->mLastBackupType = row.lastType;
        Start(Flow::kWaiting);
        Deliver(row.denied ? "ReqDenied" : "Request", 1);
        const StepRecord s = Step();
        EXPECT_EQ(s.said, row.lines) << row.said.size() << " said, call " << row.callAge << " s old";
        if (const SpeechLogEntry *update = world.log.Find("Backup_DispBackupUpdate"))
        {
            EXPECT_EQ(Word(*update, 1), row.denied ? Type_yes_no_No : Type_yes_no_Yes);
        }
    }
}

// A backup call said to its end records the voice's backup type and the time; other lines don't.
TEST_F(StrategyFlowTest, FinishedBackupCallRecordsItsTypeAndTime)
{
    // In game memory: messages hold the event in a 32-bit field.
    std::vector<uint64_t> storage(sizeof(Speech::ScheduledSpeechEvent) / 8 + 16);
    auto *ev = ::new (storage.data()) Speech::ScheduledSpeechEvent;
    const int32_t words[3] = {3, 0, Type_backup_type_Air_support};
    std::memcpy(ev->GetData(), words, sizeof(words));
    auto deliver = [&](SPCHType_1_EventID id)
    {
        ev->ID = id;
        MNotifySpeechStatus message(ev);
        message.SetPort(UCrc32("Gameplay"));
        message.Deliver();
    };
    deliver(kSPCH1_EventID_Bullhorn);
    EXPECT_EQ(flow->mLastBackupType, 0);
    EXPECT_EQ(flow->mT_requested.GetPackedTime(), 0u);
    deliver(kSPCH1_EventID_CallForBU);
    EXPECT_EQ(flow->mLastBackupType, Type_backup_type_Air_support);
    EXPECT_EQ(flow->mT_requested.GetPackedTime(), WorldTimer.GetPackedTime());
    WorldTimer += Timer().SetTime(3.0f);
    deliver(kSPCH1_EventID_BUReminder);
    EXPECT_EQ(flow->mT_requested.GetPackedTime(), WorldTimer.GetPackedTime());
    ev->~ScheduledSpeechEvent();
}

// ---- call to position ----

// A positional formation with nobody in it yet calls the cops in; each one in formation but not in
// place is called (reminded once the call was said) and acknowledges once the call is the latest
// line said.
TEST_F(StrategyFlowTest, CallToPositionCallsRemindsAndIsAcknowledged)
{
    JVXCop &leader = Cop(3);
    JVXCop &b = Cop(6);
    JVXCop &c = Cop(7);
    ai->mLeader = &leader;
    ai->mLOSCount = 3;
    pursuit->formation = BOX_IN;
    flow->mFormationType = BOX_IN;
    Start(Flow::kWaiting);
    EXPECT_EQ(Step().to, Flow::kCallToPos);

    Form(b);
    Form(c, true); // already in place
    StepRecord s = Step();
    EXPECT_EQ(s.to, Flow::kWaiting);
    EXPECT_EQ(s.said, Names{"RollingStrategy_CallToPosition"});
    EXPECT_EQ(world.log.Last().speaker, leader.GetSpeakerID());
    EXPECT_EQ(Word(world.log.Last(), 3), kCity);

    Said(kSPCH1_EventID_CallToPosition);
    Start(Flow::kCallToPos);
    s = Step();
    EXPECT_EQ(s.said, (Names{"RollingStrategy_CallToPositionRem", "Acknowledge"}));
    EXPECT_EQ(world.log.Last().speaker, b.GetSpeakerID());

    Said(kSPCH1_EventID_Bullhorn); // the call is no longer the latest line
    Start(Flow::kCallToPos);
    EXPECT_EQ(Step().said, Names{"RollingStrategy_CallToPositionRem"});
}

TEST_F(StrategyFlowTest, CallToPositionLeftToAHelicopterLeaderOrOutOfFocus)
{
    JVXCop &b = Cop(6);
    Form(b);
    ai->mLeader = &Heli();
    Start(Flow::kCallToPos);
    StepRecord s = Step();
    EXPECT_EQ(s.to, Flow::kWaiting);
    EXPECT_TRUE(s.said.empty());

    ai->mLeader = &b;
    Start(Flow::kCallToPos);
    ai->mFocus = SoundAI::kRoadblockFlow;
    s = Step();
    EXPECT_EQ(s.to, Flow::kTerminal);
    EXPECT_TRUE(s.said.empty());
}

// ---- outcome ----

// Collapse on a pit: a ram or the execute line, then the outcome.
TEST_F(StrategyFlowTest, CollapseExecutesTheStrategyThenJudgesTheOutcome)
{
    JVXCop &leader = Cop(3);
    JVXCop &b = Cop(6);
    ai->mLeader = &leader;
    ai->mLOSCount = 2;
    pursuit->formation = PIT;
    pursuit->collapse = true;
    flow->mFormationType = PIT;
    Form(b);
    flow->mFormationCount = 1;
    for (float coin : {0.9f, 0.1f})
    {
        Start(Flow::kWaiting);
        NextRandom(coin);
        const StepRecord s = Step();
        EXPECT_EQ(s.to, Flow::kOutcome);
        EXPECT_EQ(s.said, Names{coin > 0.5f ? "AnytimeEvents_IntentToRam" : "RollingStrategy_StrategyExecute"});
    }
}

// The outcome: a growing gap or a faster player fails (reset of the strategy when the cops are
// close, ahead and in sight), else success unless solo.
TEST_F(StrategyFlowTest, OutcomeAnticipatesFailResetOrSuccess)
{
    PlacedCop &leader = Cop(3);
    PlacedCop &car = Cop(6);
    struct Row
    {
        float distStart, dist, speedStart, speed;
        int los;
        bool ahead;
        bool formationChanged;
        bool heliLeads;
        const char *line; // null: nothing said
        int wordNew;      // StrategyReset's same/new word, -1 to skip
    };
    const Row rows[] = {
        {30.0f, 60.0f, 80.0f, 80.0f, 2, true, false, false, "Outcome_AnticipateFail", -1},
        {30.0f, 40.0f, 80.0f, 80.0f, 0, true, false, false, "Outcome_AnticipateFail", -1},
        {30.0f, 40.0f, 80.0f, 80.0f, 2, false, false, false, "Outcome_AnticipateFail", -1},
        {30.0f, 30.0f, 80.0f, 90.0f, 2, true, false, false, "Outcome_StrategyReset", Type_same_new_same},
        {30.0f, 40.0f, 80.0f, 80.0f, 2, true, true, false, "Outcome_StrategyReset", Type_same_new_new},
        {30.0f, 20.0f, 80.0f, 70.0f, 2, true, false, false, "Outcome_AnticipateSuccess", -1},
        {30.0f, 60.0f, 80.0f, 80.0f, 2, true, false, true, "Outcome_AnticipateFail", -1},
    };
    for (const Row &row : rows)
    {
        if (row.heliLeads)
            ai->mLeader = ai->mHeli != nullptr ? ai->mHeli : &Heli();
        else
            ai->mLeader = &leader;
        car.SetDistance(10.0f);
        leader.SetDistance(20.0f);
        flow->mDistance.start = row.distStart;
        flow->mSpeed.start = row.speedStart;
        flow->mFormationType = PIT;
        pursuit->formation = row.formationChanged ? BOX_IN : PIT;
        ai->mPursuitDist = row.dist;
        ai->mPlayerSpeed = row.speed;
        ai->mLOSCount = static_cast<int16_t>(row.los);
        ai->mFlags = row.ahead ? static_cast<uint32_t>(SoundAI::COPS_ARE_AHEAD) : 0u;
        Start(Flow::kOutcome);
        const StepRecord s = Step();
        EXPECT_EQ(s.to, Flow::kWaiting);
        ASSERT_EQ(s.said, Names{row.line}) << row.dist << " " << row.speed;
        EXPECT_EQ(world.log.Last().speaker, row.heliLeads ? car.GetSpeakerID() : leader.GetSpeakerID())
            << "a helicopter leader leaves the line to the closest car";
        if (row.wordNew >= 0)
        {
            EXPECT_EQ(Word(world.log.Last(), 1), row.wordNew);
        }
        EXPECT_FLOAT_EQ(flow->mDistance.end, row.dist);
        EXPECT_FLOAT_EQ(flow->mSpeed.end, row.speed);
    }
}

// ---- outrun and lost ----

// Far ahead of the cops the flow goes to outrun: one cop in sight says the suspect outran it.
TEST_F(StrategyFlowTest, OutrunByOneCopInSight)
{
    JVXCop &leader = Cop(3, false);
    JVXCop &b = Cop(6, true);
    ai->mLeader = &leader;
    ai->mLOSCount = 1;
    flow->mFormationType = FOLLOW;
    flow->mFormationCount = 0;
    ai->mPursuitDist = 150.0f; // past the range of 100 m
    Start(Flow::kWaiting);
    EXPECT_EQ(Step().to, Flow::kOutrun);
    StepRecord s = Step();
    EXPECT_EQ(s.said, Names{"AnytimeEvents_SuspectOutrun"});
    EXPECT_EQ(world.log.Last().speaker, b.GetSpeakerID());
    EXPECT_EQ(s.to, Flow::kWaiting);

    // Not with the cops ahead, nor closer than the range, nor with two in sight.
    for (int variant = 0; variant < 3; ++variant)
    {
        ai->mFlags = variant == 0 ? static_cast<uint32_t>(SoundAI::COPS_ARE_AHEAD) : 0u;
        ai->mPursuitDist = variant == 1 ? 80.0f : 150.0f;
        leader.SetLOS(variant == 2);
        Start(Flow::kOutrun);
        s = Step();
        EXPECT_TRUE(s.said.empty()) << variant;
        EXPECT_EQ(s.to, Flow::kWaiting);
    }
}

// Searching with nobody in sight: after the no-sight commentary time the first cop reports the
// visual lost and the flow is lost; the lost flow ends once the pursuit is found or active again.
TEST_F(StrategyFlowTest, SearchingWithoutSightLosesTheSuspect)
{
    JVXCop &leader = Cop(3, false);
    Cop(6, false);
    ai->mLeader = &leader;
    ai->mLOSCount = 0;
    ai->mPursuitState = SoundAI::kSearching;
    ai->mT_noLOS = WorldTimer - Timer().SetTime(5.0f);
    Start(Flow::kWaiting);
    EXPECT_EQ(Step().to, Flow::kOutrun);
    StepRecord s = Step();
    EXPECT_TRUE(s.said.empty()) << "5 s without sight is too soon";
    EXPECT_EQ(s.to, Flow::kWaiting);

    ai->mT_noLOS = WorldTimer - Timer().SetTime(9.0f);
    EXPECT_EQ(Step().to, Flow::kOutrun);
    s = Step();
    EXPECT_EQ(s.said, Names{"AnytimeEvents_LostVisual"});
    EXPECT_EQ(world.log.Last().speaker, leader.GetSpeakerID());
    EXPECT_EQ(s.to, Flow::kLost);

    ai->mPursuitState = SoundAI::kInactive;
    EXPECT_EQ(Step().to, Flow::kLost) << "lost stays lost while the pursuit is gone";
    ai->mPursuitState = SoundAI::kActive;
    flow->mBackupType = 16;
    flow->mFlags = Flow::SOLO | Flow::BUDENIED;
    EXPECT_EQ(Step().to, Flow::kTerminal);
    EXPECT_EQ(Step().to, Flow::kTransition);
    EXPECT_EQ(flow->mBackupType, 0);
    EXPECT_EQ(flow->mFlags, 0u);
    EXPECT_TRUE(flow->IsTransitionable());
}

// Through the sound AI: the lost focus keeps the flow in its lost state while searching, and the
// inactive pursuit in Outrun ends the flow.
TEST_F(StrategyFlowTest, OutrunEndsWhenThePursuitIsOver)
{
    JVXCop &leader = Cop(3, false);
    ai->mLeader = &leader;
    ai->mPursuitState = SoundAI::kInactive;
    Start(Flow::kOutrun);
    EXPECT_EQ(Step().to, Flow::kTerminal);

    ai->mPursuitState = SoundAI::kSearching;
    ai->mFocus = SoundAI::kLost;
    flow->ChangeStateTo(Flow::kWaiting);
    ai->UpdateStateMachines();
    EXPECT_EQ(flow->mLastState, Flow::kLost) << "the lost focus runs the lost state";
}
} // namespace strategy_flow_test
