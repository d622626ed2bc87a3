// The roadblock flow: road blocks asked for (refused once while none are allowed, then granted,
// spikes later), the block's position and warning lines, the approach once a cop of the block sees
// the suspect, and the outcome once the hit and dodge timers have run, then the wait for the next
// block. The flow is updated directly every 0.25 s over a scripted sound AI.
#include "speech/roadblock_flow.h"

#include "base/bmath.h"
#include "base/message.h"
#include "base/string_hash.h"
#include "gameplay/gmessages.h"
#include "sound_ai_fixture.h"
#include "speech/jvx_air_support.h"
#include "speech/jvx_cop.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace roadblock_flow_test
{
using Flow = Speech::RoadblockFlow;
using soundaitest::ScriptedPursuit;
using soundaitest::ScriptedRenderable;
using soundaitest::ScriptedRoadBlock;
using soundaitest::SoundAIWorld;
using soundaitest::WorldCar;

// Tests count time in these steps, so Step(4) is one second and Step(8) is two. Another value
// would shift the step counts written into the rows and checks below.
constexpr float kStep = 0.25f; // the "Comment" task
// Expected lines end in the speaker's number: "/3" is this leader and "/6" is the block's cop
// below.
constexpr int kLeader = Primary1;
constexpr int kBlockCop = Secondary1; // a road-block voice

// One draw of the generator: a bRandom(1.0) coin (range 0; want 1 above 0.5, 0 at most 0.5) or
// a bRandom(range) pick (want its result, -1 any).
struct Draw
{
    // Zero selects the coin, since a pick needs a range above zero.
    int range;
    // A negative value accepts whatever is drawn, but the draw is still made, so the ones after it
    // stay in step.
    int want;
};
// Placeholder that Seed replaces with the leader's index. It is negative, so if it is left
// unresolved SeedFor takes it as "any".
constexpr int kLeaderPick = -2;

// A default seed whose next draws give what is asked for.
unsigned int SeedFor(const std::vector<Draw> &draws)
{
    // Brute-force search: each candidate plays the whole list of draws, and the first one that
    // gives all the wanted results is returned. An empty list is met by the first candidate.
    for (unsigned int i = 1; i < 100000u; ++i)
    {
        // The unsigned product wraps, which is well defined. As the multiplier is odd, different i
        // give different seeds.
        const unsigned int start = i * 0x9E3779B1u;
        // The draws advance this copy; start keeps the value the generator must begin from.
        unsigned int seed = start;
        bool fits = true;
        for (const Draw &d : draws)
        {
            // Order matters, as each draw changes the seed for the next. For {{1, 0}, {2, -1}, {0,
            // 1}} this draws from a range of 1, then from a range of 2 with either result
            // accepted, then a coin that must land above 0.5.
            const int got = d.range > 0 ? bRandom(d.range, &seed) : bRandom(1.0f, &seed) > 0.5f ? 1 : 0;
            if (d.want >= 0 && got != d.want)
            {
                fits = false;
                break;
            }
        }
        if (fits)
            return start;
    }
    // This marks the test as failed without stopping it, so a seed still has to be returned.
    ADD_FAILURE() << "no seed";
    return 1;
}

// The port name, hashed, decides who receives the message. The data matters to the "Position"
// port; the other ports used here are sent 0.
void SendRoadBlock(const char *port, int data)
{
    MReqRoadBlock message(data);
    message.SetPort(UCrc32(port));
    message.Deliver();
}

// Global because the handler is a plain function without access to the fixture. The fixture's
// constructor sets it back to zero for each test.
int gSightings = 0;
void OnRBLOS(const MMiscSound &message)
{
    // Any ID other than 1 adds 100, so a wrong message can't pass for a sighting: one right and
    // one wrong make 101, not 2.
    gSightings += message.GetSoundID() == 1 ? 1 : 100;
}

using Lines = std::vector<std::string>;

// Puts the sound AI into the state the flow needs and gives the tests builders for voices and
// blocks. The speech history, the message handler and the default seed are global, so the
// destructor has to restore them or they would leak into the next test.
class RoadblockFlowTest : public ::testing::Test
{
  protected:
    // Both references point into world, which is declared before them and so is constructed first.
    // Keep that order of members.
    RoadblockFlowTest() : ai(*world.ai), flow(*world.ai->GetRBFlow())
    {
        ai.mFocus = SoundAI::kStrategyFlow;
        ai.mPursuitState = SoundAI::kActive;
        Speech::Manager::mGlobalHistory.clear();
        // The history starts with an entry for each line that matters to the requests, with
        // nothing filled in yet. Said then touches an entry to make its line count as spoken by
        // the leader.
        for (SPCHType_1_EventID id :
             {kSPCH1_EventID_SelfStrategy, kSPCH1_EventID_CallForRB, kSPCH1_EventID_InitStrategy})
            Speech::Manager::mGlobalHistory.push_back({id, {}});
        gSightings = 0;
        // The returned handle is kept because the destructor needs it to take the handler off the
        // port again.
        mSightings = Vexil::Handler(&OnRBLOS)._AddToPort(UCrc32("RBLOS"));
    }
    ~RoadblockFlowTest() override
    {
        Vexil::Handler::Destroy(mSightings);
        Speech::Manager::mGlobalHistory.clear();
        bDefaultSeed = mSavedSeed;
    }

    static void Said(SPCHType_1_EventID id) { Speech::Manager::mGlobalHistory.Touch(id, kLeader); }

    // A voice under handle (made up when null), active and seeing the player.
    JVXCop *Voice(int speaker, HSIMABLE__ *handle = nullptr)
    {
        // The made-up handle differs for each speaker, for example 0x70006 for speaker 6, so
        // voices without a car don't share a key in mActors.
        if (handle == nullptr)
            handle = reinterpret_cast<HSIMABLE__ *>(static_cast<uintptr_t>(0x70000 + speaker));
        ai.mUsage.voices.remove(speaker);
        JVXCop *cop = new JVXCop(speaker, handle, Type_speaker_battalion_City, Type_speaker_call_sign_id_CallSign01);
        cop->SetActive(true);
        cop->SetLOS(true);
        ai.mActors.Add(handle, cop);
        // This drops everything logged so far, not just the arrival. Check pending lines with
        // Heard before adding a voice, or they are lost. The same goes for Leader and for Block
        // with a voice.
        Heard(); // not its arrival line
        return cop;
    }
    void ClearVoices()
    {
        // The cops were made with new in Voice, so they are deleted before the list that holds
        // their pointers is cleared.
        for (Speech::copPair &pair : ai.mActors)
            delete pair.cop;
        ai.mActors.clear();
        // The leader is one of the cops just deleted, so the pointer must not outlive them.
        ai.mLeader = nullptr;
    }
    JVXCop *Leader()
    {
        // The leader is also one of the actors, which is what lets Seed find its index.
        ai.mLeader = Voice(kLeader);
        return ai.mLeader;
    }

    // The player pursuit's road block of one cop car, out of sight until told; its voice with it.
    ScriptedRoadBlock &Block(bool withVoice = true)
    {
        // The pursuit is made once per test and shared by later blocks; only its roadBlock pointer
        // moves on to the newest.
        if (mPursuit == nullptr)
        {
            mPursuit = &world.AddPursuit(true);
            ai.mPursuit = mPursuit;
        }
        // Earlier blocks stay alive until the fixture ends, and the unique_ptr keeps their
        // addresses fixed as the vector grows. References returned earlier, and pointers the flow
        // may still hold, remain valid.
        mBlocks.push_back(std::make_unique<ScriptedRoadBlock>());
        ScriptedRoadBlock &block = *mBlocks.back();
        WorldCar &car = world.AddCop({0.0f, 0.0f, 150.0f}, "copsport", false);
        block.Add(car);
        block.centre = {0.0f, 0.0f, 150.0f};
        block.pursuit = mPursuit;
        mPursuit->roadBlock = &block;
        // The voice is registered under the car's own handle, which ties the speaker to that
        // member of the block.
        if (withVoice)
            Voice(kBlockCop, car.GetInstanceHandle());
        return block;
    }
    static void Sees(ScriptedRoadBlock &block, bool sees)
    {
        // Sight is set through the time since the cop car's AI last saw the suspect: 0 s counts as
        // seeing, 10 s as not.
        block.members.front()->pursuitAI->sinceSeen = sees ? 0.0f : 10.0f;
    }

    void Step(int n = 1)
    {
        for (int i = 0; i < n; ++i)
        {
            // The update runs before the clock moves. In Step(9) the first update is at 0 s and
            // the ninth at 2 s, and the clock is left at 2.25 s.
            flow.Update();
            WorldTimer += Timer().SetTime(kStep);
        }
    }
    // "interface/speaker" of each line since the last call.
    Lines Heard()
    {
        // mSeen marks how far the log has been read, so each line is returned once and a second
        // call in a row gives an empty list.
        std::vector<std::string> out;
        for (size_t i = mSeen; i < world.log.Size(); ++i)
            out.push_back(world.log[i].interface + "/" + std::to_string(world.log[i].speaker));
        mSeen = world.log.Size();
        return out;
    }
    // kLeaderPick: the pick of the leader among all voices.
    void Seed(std::vector<Draw> draws)
    {
        // Replaces the placeholder with the leader's current position among the actors, so the
        // voices must be set up before Seed is called. The list is taken by value because it is
        // changed here.
        for (Draw &d : draws)
            if (d.want == kLeaderPick)
                for (size_t i = 0; i < ai.mActors.size(); ++i)
                    if (ai.mActors[i].cop == ai.mLeader)
                        d.want = static_cast<int>(i);
        // Draws made through the default seed use up the sequence, so call this right before the
        // step whose choices matter.
        bDefaultSeed = SeedFor(draws);
    }

    // Declared first so that the seed is saved before the world is built.
    unsigned int mSavedSeed = bDefaultSeed;
    SoundAIWorld world;
    SoundAI &ai;
    Flow &flow;
    ScriptedPursuit *mPursuit = nullptr;
    std::vector<std::unique_ptr<ScriptedRoadBlock>> mBlocks;
    Vexil::_h_HHANDLER__ *mSightings = nullptr;
    size_t mSeen = 0;
};

// ---- requests ----

TEST_F(RoadblockFlowTest, RoadBlocksAreRefusedOnceWhileNotAllowedThenGrantedAndSpikesAfter)
{
    Leader();
    Step(4);
    EXPECT_EQ(Heard(), Lines{}) << "no request before the leader's strategy line";

    Said(kSPCH1_EventID_InitStrategy);
    Step();
    // A refusal takes three lines: the leader's request, the dispatcher's "no" and the leader's
    // answer to it.
    EXPECT_EQ(Heard(), (Lines{"StaticRoadblock_CallForRB/3", "StaticRoadblock_DispRBReply/1",
                              "StaticRoadblock_NegativeRBReply/3"}));
    EXPECT_EQ(world.log.Find("StaticRoadblock_DispRBReply")->As<Plexo::StaticRoadblock_DispRBReplyStruct>().yes_no,
              Type_yes_no_No);
    EXPECT_EQ(flow.mFlags & (Flow::RB_ENABLED | Flow::SPIKES_ENABLED), 0u);
    // Marks the call as made. The grant below therefore opens with a reminder, whereas the next
    // test, which leaves this out, expects the call itself.
    Said(kSPCH1_EventID_CallForRB);
    Step(8);
    EXPECT_EQ(Heard(), Lines{}) << "the refusal is not repeated";

    // The AI's flag says what is allowed; the flow's flag of the same name says what has been
    // granted on the radio. The exchange takes place while the first is set and the second is not.
    ai.mFlags |= SoundAI::RB_ENABLED;
    Step();
    EXPECT_EQ(Heard(), (Lines{"StaticRoadblock_RBReminder/3", "StaticRoadblock_DispRBReply/1"}));
    EXPECT_EQ(world.log.Last().As<Plexo::StaticRoadblock_DispRBReplyStruct>().yes_no, Type_yes_no_Yes);
    EXPECT_EQ(flow.mFlags & (Flow::RB_ENABLED | Flow::SPIKES_ENABLED), Flow::RB_ENABLED);
    Step(8);
    EXPECT_EQ(Heard(), Lines{});

    // Road blocks are already granted, so this second exchange is about the spikes, as the
    // roadblock type in the reply shows.
    ai.mFlags |= SoundAI::SPIKES_ENABLED;
    Step();
    EXPECT_EQ(Heard(), (Lines{"StaticRoadblock_RBReminder/3", "StaticRoadblock_DispRBReply/1"}));
    EXPECT_EQ(world.log.Last().As<Plexo::StaticRoadblock_DispRBReplyStruct>().roadblock_type,
              Type_roadblock_type_Spikes);
    EXPECT_NE(flow.mFlags & Flow::SPIKES_ENABLED, 0u);

    // The helicopter road block is never asked for.
    ai.mFlags |= SoundAI::HELIRB_ENABLED;
    // Two seconds with the AI's flag set bring neither a line nor the flow's own flag.
    Step(8);
    EXPECT_EQ(Heard(), Lines{});
    EXPECT_EQ(flow.mFlags & Flow::HELIRB_ENABLED, 0u);
}

TEST_F(RoadblockFlowTest, AGrantNeedsALeaderAndOpensWithTheCallWhenNeverMade)
{
    struct Row
    {
        const char *what;
        bool leader;
        bool spikes;
        bool focusElsewhere;
        Lines lines;
        uint32_t flags;
    };
    const Row rows[] = {
        {"first call",
         true,
         false,
         false,
         {"StaticRoadblock_CallForRB/3", "StaticRoadblock_DispRBReply/1"},
         Flow::RB_ENABLED},
        {"with spikes",
         true,
         true,
         false,
         {"StaticRoadblock_CallForRB/3", "StaticRoadblock_DispRBReply/1"},
         Flow::RB_ENABLED | Flow::SPIKES_ENABLED},
        {"no leader", false, true, false, {}, 0},
        // The grant is asked for by the flow's sync, in any focus.
        {"pursuit flow in focus",
         true,
         false,
         true,
         {"StaticRoadblock_CallForRB/3", "StaticRoadblock_DispRBReply/1"},
         Flow::RB_ENABLED},
    };
    for (const Row &row : rows)
    {
        SCOPED_TRACE(row.what);
        // The rows share one fixture, so what the previous row was granted must be forgotten, or
        // the flow would have nothing left to ask for.
        flow.Reset();
        ClearVoices();
        if (row.leader)
            Leader();
        // Assigned, not or-ed, so that the spikes of an earlier row don't carry over.
        ai.mFlags = SoundAI::RB_ENABLED | (row.spikes ? SoundAI::SPIKES_ENABLED : 0u);
        ai.mFocus = row.focusElsewhere ? SoundAI::kPursuitFlow : SoundAI::kStrategyFlow;
        Step();
        EXPECT_EQ(Heard(), row.lines);
        EXPECT_EQ(flow.mFlags & (Flow::RB_ENABLED | Flow::SPIKES_ENABLED), row.flags);
        // With the focus elsewhere the flow sits in its terminal state, yet the grant has gone
        // through. The lines and flags above thus don't depend on the state machine running.
        EXPECT_EQ(flow.GetState(), row.focusElsewhere ? Flow::kTerminal : -1);
    }
}

// ---- the block's position, warning and approach ----

TEST_F(RoadblockFlowTest, AnUnseenBlockGetsItsPositionOrWarningLineOnce)
{
    struct Row
    {
        const char *what;
        int position; // the "Position" message's datum; 0: none
        int spikes;
        bool blockVoice;
        bool primary;
        std::vector<Draw> draws;
        Lines lines;
    };
    // The belt rows have no draws because their line follows from the message and the voices
    // present. Without a belt a coin decides: above 0.5 gives the dispatcher's update, otherwise
    // the warning.
    const Row rows[] = {
        {"spike belt placed", -5, 1, true, true, {}, {"ExtraCops_RBPosition/0"}},
        {"two belts: the block's cop", 3, 2, true, true, {}, {"StaticRoadblock_RBApproach/6"}},
        {"two belts, no cop", 3, 2, false, false, {}, {"ExtraCops_RBWarning/0"}},
        {"dispatcher's update",
         0,
         0,
         true,
         true,
         {{0, 1}},
         {"StaticRoadblock_DispRBUpdate/1", "StaticRoadblock_PursuitApproaching/3"}},
        {"warning", 0, 0, true, true, {{0, 0}}, {"ExtraCops_RBWarning/0"}},
    };
    for (const Row &row : rows)
    {
        SCOPED_TRACE(row.what);
        ClearVoices();
        flow.Reset();
        ai.mLeader = row.primary ? Voice(kLeader) : nullptr;
        ScriptedRoadBlock &block = Block(row.blockVoice);
        block.spikes = row.spikes;
        // Sent after the block is in place and before the first update, so the flow already knows
        // the position when it picks the line.
        if (row.position != 0)
            SendRoadBlock("Position", row.position);
        Seed(row.draws);
        Step();
        EXPECT_EQ(Heard(), row.lines);
        if (row.position == -5)
        {
            EXPECT_EQ(world.log.Last().As<Plexo::ExtraCops_RBPositionStruct>().spikebelt_position,
                      Type_spikebelt_position_left);
        }
        // SETUP without REQ_SERVICE means the block was taken up and its line has been said; LOS
        // stays clear because no cop has seen the suspect.
        EXPECT_EQ(flow.mFlags & (Flow::SETUP | Flow::LOS | Flow::REQ_SERVICE), Flow::SETUP);
        // The distance to the block's centre, which Block puts at 150 along z.
        EXPECT_EQ(flow.mLoDist2RB, 150.0f);
        Step(4);
        EXPECT_EQ(Heard(), Lines{}) << "said once";
    }
    // None of the blocks above came into sight, so no sighting may have been sent for any row.
    EXPECT_EQ(gSightings, 0);
}

TEST_F(RoadblockFlowTest, TheDispatchersUpdateWaitsForAnActivePrimaryCop)
{
    Block();
    // The coin asks for the dispatcher's update, which can't be said without a primary cop. The
    // request then stays open instead of falling back to the warning.
    Seed({{0, 1}});
    Step();
    EXPECT_EQ(Heard(), Lines{});
    EXPECT_NE(flow.mFlags & Flow::REQ_SERVICE, 0u) << "still to be said";
    Leader();
    // Seeded again so that the retry gets the same coin, whatever the first update drew.
    Seed({{0, 1}});
    Step();
    EXPECT_EQ(Heard(), (Lines{"StaticRoadblock_DispRBUpdate/1", "StaticRoadblock_PursuitApproaching/3"}));
}

TEST_F(RoadblockFlowTest, ABlockInSightIsAnnouncedAndApproachedByANonPrimaryCop)
{
    ScriptedRoadBlock &block = Block(false);
    Sees(block, true);
    Step();
    // The sighting message doesn't depend on a voice; only the spoken approach has to wait for
    // one.
    EXPECT_EQ(gSightings, 1);
    EXPECT_EQ(Heard(), Lines{}) << "no road-block cop to say it";
    EXPECT_NE(flow.mFlags & Flow::REQ_SERVICE, 0u);

    Voice(kBlockCop);
    Step(4);
    EXPECT_EQ(Heard(), Lines{"StaticRoadblock_RBApproach/6"});
    EXPECT_EQ(gSightings, 1) << "once while in sight";

    // Out of sight and back: announced again, the approach too.
    Sees(block, false);
    // The update out of sight clears LOS, and that is what allows a second announcement.
    Step();
    EXPECT_EQ(flow.mFlags & Flow::LOS, 0u);
    // The other way into sight: the time since the suspect was seen is still 10 s, but the cop
    // car's renderable is in view.
    auto &renderable = block.members.front()->Add<ScriptedRenderable>();
    renderable.inView = true;
    Step();
    EXPECT_EQ(gSightings, 2);
    EXPECT_EQ(Heard(), Lines{"StaticRoadblock_RBApproach/6"});
}

// ---- outcomes ----

Type_roadblock_engage_type EngageOf(const speechtest::SpeechLogEntry &e)
{
    // As must be given the struct that belongs to the interface, hence one branch for each line
    // that carries an engage type. Other interfaces give 0, the rows' kNone.
    if (e.interface == "StaticRoadblock_RBEngage")
        return e.As<Plexo::StaticRoadblock_RBEngageStruct>().roadblock_engage_type;
    if (e.interface == "ExtraCops_ExtraRBEngage")
        return e.As<Plexo::ExtraCops_ExtraRBEngageStruct>().roadblock_engage_type;
    if (e.interface == "ExtraCops_ExtraRBAverted")
        return e.As<Plexo::ExtraCops_ExtraRBAvertedStruct>().roadblock_engage_type;
    return static_cast<Type_roadblock_engage_type>(0);
}

// A two-second timer starts with whichever comes first, the hit or the dodge, and the outcome also
// needs the dodge to have happened. Each row places both events on a step count and names the step
// at which the lines must come.
TEST_F(RoadblockFlowTest, TheOutcomeWaitsForTheHitAndTheDodgeAndTheTimerOfTheFirst)
{
    constexpr Type_roadblock_engage_type kNone = static_cast<Type_roadblock_engage_type>(0);
    struct Row
    {
        const char *what;
        unsigned nailed; // 0: not hit
        int hitAt;       // steps of 0.25 s; -1: never
        int dodgeAt;     // -1: never
        int spikes;
        int copsDamaged;
        bool leader;
        std::vector<Draw> draws; // from the outcome on
        // Hit at 0 and dodged at 4 gives 8, two seconds after the hit. Hit at 0 and dodged at 12
        // gives 12, as the timer ran out long before. Dodged at 0 and hit at 2 gives 8 again,
        // counted from the dodge.
        int outcomeAt;
        Lines lines;
        Type_roadblock_engage_type engage; // of the first line
    };
    const Row rows[] = {
        {"hit, dodged: the cop's engage line",
         Flow::NAILED_VEHICLE,
         0,
         4,
         0,
         0,
         false,
         {{0, 1}},
         8,
         {"StaticRoadblock_RBEngage/6"},
         Type_roadblock_engage_type_roadblock},
        {"hit long before the dodge",
         Flow::NAILED_OTHEROBJ,
         0,
         12,
         0,
         0,
         false,
         {{0, 1}},
         12,
         {"StaticRoadblock_RBEngage/6"},
         Type_roadblock_engage_type_roadblock},
        {"spikes hit: the spike variant",
         Flow::NAILED_SPIKES,
         0,
         4,
         1,
         0,
         false,
         {{0, 0}},
         8,
         {"ExtraCops_ExtraRBEngage/0"},
         Type_roadblock_engage_type_spikes},
        {"dodged, then hit",
         Flow::NAILED_VEHICLE,
         2,
         0,
         0,
         0,
         false,
         {{0, 0}},
         8,
         {"ExtraCops_ExtraRBEngage/0"},
         Type_roadblock_engage_type_roadblock},
        {"dodged, cops damaged",
         0,
         -1,
         0,
         0,
         1,
         false,
         {{0, 1}},
         8,
         {"StaticRoadblock_RBEngage/6"},
         Type_roadblock_engage_type_roadblock},
        {"dodged spikes",
         0,
         -1,
         0,
         1,
         0,
         false,
         {},
         8,
         {"ExtraCops_ExtraRBAverted/0", "StaticRoadblock_DispSubRB/1"},
         Type_roadblock_engage_type_spikes},
        {"dodged: the dispatcher",
         0,
         -1,
         0,
         0,
         0,
         true,
         {{1, 0}, {2, -1}, {0, 1}},
         8,
         {"StaticRoadblock_DispSubRB/1"},
         kNone},
        {"dodged: the cop, then a primary asks for another",
         0,
         -1,
         0,
         0,
         0,
         true,
         {{1, 0}, {2, kLeaderPick}, {0, 0}, {0, 1}},
         8,
         {"StaticRoadblock_RBAverted/6", "StaticRoadblock_CallForRB_sub/3"},
         kNone},
        {"dodged: a unit, then the dispatcher",
         0,
         -1,
         0,
         0,
         0,
         false,
         {{0, 0}, {0, 0}},
         8,
         {"ExtraCops_ExtraRBAverted/0", "StaticRoadblock_DispSubRB/1"},
         Type_roadblock_engage_type_roadblock},
    };
    for (const Row &row : rows)
    {
        SCOPED_TRACE(row.what);
        ClearVoices();
        flow.Reset();
        if (row.leader)
            Leader();
        ScriptedRoadBlock &block = Block();
        block.spikes = row.spikes;
        block.copsDamaged = row.copsDamaged;
        // A low coin makes the opening line the warning, so every row starts from the same point;
        // Heard then discards it.
        Seed({{0, 0}});
        Step(); // the warning
        Heard();
        // Events go in before the update with the same index, so that update already sees them. An
        // index of -1 is never reached, which leaves the event out.
        for (int i = 0; i <= row.outcomeAt; ++i)
        {
            if (i == row.hitAt)
                flow.NailedSomethingInRB(row.nailed);
            if (i == row.dodgeAt)
                SendRoadBlock("Dodged", 0);
            // The draws are seeded only now, because earlier updates could have used them up. The
            // check before it proves that the outcome did not come early.
            if (i == row.outcomeAt)
            {
                EXPECT_EQ(Heard(), Lines{}) << "nothing before";
                Seed(row.draws);
            }
            Step();
        }
        EXPECT_EQ(Heard(), row.lines);
        // Cuts the speaker off to get the name to look up: "ExtraCops_ExtraRBEngage/0" becomes
        // "ExtraCops_ExtraRBEngage".
        const speechtest::SpeechLogEntry *first =
            world.log.Find(row.lines.front().substr(0, row.lines.front().find('/')));
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(EngageOf(*first), row.engage);
        EXPECT_EQ(flow.HasNailedSpikes(), row.nailed == Flow::NAILED_SPIKES);
        // The outcome stops the timer and leaves the reset pending, which is how the flow waits
        // for the next block.
        EXPECT_EQ(flow.mFlags & (Flow::RESET_PENDING | Flow::OUTCOMETIMERSET), Flow::RESET_PENDING);
        // Ten seconds is well past the four-second reset time, so silence here shows that the
        // finished block isn't taken up again while the pursuit still points to it.
        Step(40);
        EXPECT_EQ(Heard(), Lines{}) << "said once; the same block is not followed again";
    }
}

TEST_F(RoadblockFlowTest, AHitBlockInSightWithoutADodgeGetsArrestLinesAndNoOutcome)
{
    ScriptedRoadBlock &block = Block();
    Sees(block, true);
    Step(); // the approach
    EXPECT_EQ(Heard(), Lines{"StaticRoadblock_RBApproach/6"});
    flow.NailedSomethingInRB(Flow::NAILED_SPIKES);
    // These updates run from 0 to 1.75 s after the hit, just short of the two seconds.
    Step(8);
    EXPECT_EQ(Heard(), Lines{}) << "the hit's timer runs";
    // The updates at 2, 2.25 and 2.5 s each add an arrest line. Without a dodge there is no
    // outcome to clear the timer, so it stays set and the line is repeated.
    Step(3);
    EXPECT_EQ(Heard(), (Lines{"Arrest_Arrest/6", "Arrest_Arrest/6", "Arrest_Arrest/6"})) << "while the timer stays set";
    EXPECT_NE(flow.mFlags & Flow::OUTCOMETIMERSET, 0u);
}

TEST_F(RoadblockFlowTest, AfterTheOutcomeTheNextBlockIsFollowedOnceTheResetTimeHasPassed)
{
    Block();
    Seed({{0, 0}});
    Step(); // the warning
    SendRoadBlock("Dodged", 0);
    Seed({{0, 0}, {0, 0}});
    // The ninth update is the one at 2 s, because the first runs with no time passed.
    Step(9); // 2 s: the outcome
    EXPECT_EQ(Heard(), (Lines{"ExtraCops_RBWarning/0", "ExtraCops_ExtraRBAverted/0", "StaticRoadblock_DispSubRB/1"}));
    ASSERT_NE(flow.mFlags & Flow::RESET_PENDING, 0u);

    // A new block 1 s later: taken up 4 s after the outcome line.
    Step(4);
    ScriptedRoadBlock &next = Block(false);
    Seed({{0, 0}});
    // With the dodge at 0 s, the outcome came at 2 s and the clock now shows 3.25 s. Eleven
    // updates reach 5.75 s, still too early; the single step after them runs at 6 s, exactly four
    // seconds after the outcome.
    Step(11);
    EXPECT_EQ(Heard(), Lines{});
    EXPECT_EQ(flow.mNumBlocks, 0);
    Step();
    EXPECT_EQ(flow.mNumBlocks, 1);
    EXPECT_EQ(flow.mPertinentRB, &next);
    // Taking up the new block clears the old outcome along with the pending reset, so the next
    // dodge is judged afresh.
    EXPECT_EQ(flow.mFlags & (Flow::RESET_PENDING | Flow::AVERTED | Flow::SETUP), Flow::SETUP);
    EXPECT_EQ(Heard(), Lines{"ExtraCops_RBWarning/0"});
}

TEST_F(RoadblockFlowTest, AJoiningHelicopterIsNotedAndSpeaksOnlyInAnActivePursuit)
{
    // The message is handled on delivery, so this test needs no Step. The flag is set even though
    // there is no helicopter to speak.
    SendRoadBlock("ReqHeliJoin", 0);
    EXPECT_NE(flow.mFlags & Flow::HELIJOINED, 0u);
    EXPECT_EQ(Heard(), Lines{}) << "no helicopter";

    // Outside the range of handles that Voice makes up, so it can't clash with one of those.
    auto *handle = reinterpret_cast<HSIMABLE__ *>(static_cast<uintptr_t>(0x71000));
    ai.mUsage.voices.remove(Heli);
    ai.mHeli = new JVXAirSupport(Heli, handle, Type_speaker_battalion_City, Type_speaker_call_sign_id_CallSign01);
    // The helicopter has to be known both as mHeli and as an actor; both point to the same object.
    ai.mActors.Add(handle, ai.mHeli);
    // While the AI is searching the same message brings no line; only the change to an active
    // pursuit below makes the helicopter speak.
    ai.mPursuitState = SoundAI::kSearching;
    SendRoadBlock("ReqHeliJoin", 0);
    EXPECT_EQ(Heard(), Lines{});
    ai.mPursuitState = SoundAI::kActive;
    SendRoadBlock("ReqHeliJoin", 0);
    EXPECT_EQ(Heard(), Lines{"HeliSpecific_HeliSelfStrategy/2"});
}
} // namespace roadblock_flow_test
