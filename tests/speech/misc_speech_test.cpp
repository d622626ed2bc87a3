/*
 * Checks the speech functions that are called without a voice object, and the look-ups that turn
 * message numbers, roads and offroad areas into payload bits. The plain lines need only a speech
 * log, made anew for each case. Lines that depend on heat, on the pursuit's road block or on the
 * player's car run in a fixture that builds a sound AI and shares its log. One test leaves the
 * sound AI out on purpose to see that such lines then stay silent.
 */
#include "speech/misc_speech.h"

#include "speech/speech_interfaces.h"

#include "player_vehicles.h"
#include "sound_ai_fixture.h"
#include "speech_event_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using speechtest::SpeechEventLog;

// ---- cell calls ----

struct CellCallCase
{
    int message;
    Type_cell_call_bucket bucket; // 0: no call
    // Counted from 1 for the reader, with 0 for no call; the payload carries it as a single bit.
    int call;                     // call_01 is 1
};

// The buckets run against the messages: 10 to 16 belong to bucket 16 and 89 to 96 to bucket 01,
// with the situational calls last. The call number is the distance from the bucket's first message
// plus one, so message 76, in the bucket starting at 73, is call 4.
TEST(MiscSpeechCellCall, TheMessageSelectsBucketAndCallAndOutsideTenToOneHundredFiveNothing)
{
    // Every bucket's first and last message, and the messages just outside the table.
    const CellCallCase cases[] = {
        {9, {}, 0},
        {10, Type_cell_call_bucket_bucket_16, 1},
        {16, Type_cell_call_bucket_bucket_16, 7},
        {17, Type_cell_call_bucket_bucket_15, 1},
        {22, Type_cell_call_bucket_bucket_15, 6},
        {23, Type_cell_call_bucket_bucket_14, 1},
        {29, Type_cell_call_bucket_bucket_14, 7},
        {30, Type_cell_call_bucket_bucket_13, 1},
        {36, Type_cell_call_bucket_bucket_13, 7},
        {37, Type_cell_call_bucket_bucket_12, 1},
        {41, Type_cell_call_bucket_bucket_12, 5},
        {42, Type_cell_call_bucket_bucket_11, 1},
        {46, Type_cell_call_bucket_bucket_11, 5},
        {47, Type_cell_call_bucket_bucket_10, 1},
        {52, Type_cell_call_bucket_bucket_10, 6},
        {53, Type_cell_call_bucket_bucket_09, 1},
        {57, Type_cell_call_bucket_bucket_09, 5},
        {58, Type_cell_call_bucket_bucket_08, 1},
        {63, Type_cell_call_bucket_bucket_08, 6},
        {64, Type_cell_call_bucket_bucket_07, 1},
        {69, Type_cell_call_bucket_bucket_07, 6},
        {70, Type_cell_call_bucket_bucket_06, 1},
        {72, Type_cell_call_bucket_bucket_06, 3},
        {73, Type_cell_call_bucket_bucket_05, 1},
        {76, Type_cell_call_bucket_bucket_05, 4},
        {77, Type_cell_call_bucket_bucket_04, 1},
        {79, Type_cell_call_bucket_bucket_04, 3},
        {80, Type_cell_call_bucket_bucket_03, 1},
        {84, Type_cell_call_bucket_bucket_03, 5},
        {85, Type_cell_call_bucket_bucket_02, 1},
        {88, Type_cell_call_bucket_bucket_02, 4},
        {89, Type_cell_call_bucket_bucket_01, 1},
        {96, Type_cell_call_bucket_bucket_01, 8},
        {97, Type_cell_call_bucket_situational_call, 1},
        {105, Type_cell_call_bucket_situational_call, 9},
        {106, {}, 0},
        {-1, {}, 0},
    };
    for (const CellCallCase &c : cases)
    {
        // A new log for each message, so nothing has to be cleared between the cases.
        SpeechEventLog log;
        MiscSpeech::SMSCellCall(c.message);
        if (c.call == 0)
        {
            EXPECT_TRUE(log.Empty()) << "message " << c.message;
            continue;
        }
        ASSERT_EQ(log.Names(), std::vector<std::string>{"CellCall"}) << "message " << c.message;
        const auto call = log[0].As<Plexo::CellCallStruct>();
        EXPECT_EQ(call.cell_call_bucket, c.bucket) << "message " << c.message;
        // Call n is sent as bit n - 1: message 105 is call 9 and arrives as 1 << 8, which is 256.
        EXPECT_EQ(call.cell_call_number, 1 << (c.call - 1)) << "message " << c.message;
        EXPECT_EQ(log[0].actor, nullptr);
    }
}

// ---- roadblock chatter and the scripted lines ----

TEST(MiscSpeechLines, TheSpikeBeltPositionSplitsAtMinusThreeAndFive)
{
    // The left side ends below -3 and the right side starts at 5, so the centre covers -3 to 4,
    // both included. The rows at 100 and -100 show that there is no outer limit at those
    // distances.
    const struct
    {
        int x;
        Type_spikebelt_position position;
    } cases[] = {
        {-4, Type_spikebelt_position_left}, {-3, Type_spikebelt_position_center}, {4, Type_spikebelt_position_center},
        {5, Type_spikebelt_position_right}, {-100, Type_spikebelt_position_left}, {100, Type_spikebelt_position_right},
    };
    for (const auto &c : cases)
    {
        SpeechEventLog log;
        MiscSpeech::RBPosition(c.x);
        ASSERT_EQ(log.Names(), std::vector<std::string>{"ExtraCops_RBPosition"});
        EXPECT_EQ(log[0].As<Plexo::ExtraCops_RBPositionStruct>().spikebelt_position, c.position) << "x " << c.x;
    }
}

TEST(MiscSpeechLines, LinesWithoutFieldsAreScheduledUnderTheirOwnInterfaceWithNoActor)
{
    // These are static functions, so plain function pointers will do. Each row ties a function to
    // the exact interface string, including the spelling "Quadrent".
    const struct
    {
        void (*say)();
        const char *interface;
    } cases[] = {
        {&MiscSpeech::RBWarning, "ExtraCops_RBWarning"},
        {&MiscSpeech::SwarmingReply, "ExtraCops_SwarmingReply"},
        {&MiscSpeech::SwarmingReplyFollow, "ExtraCops_SwarmingReplyFollow"},
        {&MiscSpeech::QuadrantForming, "ExtraCops_QuadrentForming"},
        {&MiscSpeech::SuspectPossiblyGone, "ExtraCops_SuspectPossiblyGone"},
        {&MiscSpeech::QuadrantMoving, "ExtraCops_QuadrentMoving"},
        {&MiscSpeech::OtherLead, "ExtraCops_OtherLead"},
        {&MiscSpeech::PossibleSuspect, "ExtraCops_PossibleSuspect"},
        {&MiscSpeech::WrongSuspect, "ExtraCops_WrongSuspect"},
        {&MiscSpeech::D_Day, "D_Day"},
        {&MiscSpeech::DispIntroRace, "DispIntroRace"},
    };
    for (const auto &c : cases)
    {
        SpeechEventLog log;
        c.say();
        ASSERT_EQ(log.Names(), std::vector<std::string>{c.interface});
        // A line without fields still has a payload of one entry, so an empty one would be wrong
        // too.
        EXPECT_EQ(log[0].payload.size(), 1u) << c.interface;
        EXPECT_EQ(log[0].actor, nullptr) << c.interface;
    }
}

// A positive speaker is used as given; otherwise a random car voice within the range.
TEST(MiscSpeechLines, UnitRepliesTakeTheGivenSpeakerOrARandomOneInTheirRange)
{
    const struct
    {
        int (*say)(int);
        const char *interface;
        // The two lines draw from different ranges: both start at Primary1, but the second one
        // stops earlier.
        int last; // the highest random speaker
    } cases[] = {
        {&MiscSpeech::Unit911Reply, "AnytimeEvents_Unit911Reply", Secondary3},
        {&MiscSpeech::MoreDetails, "Setup_MoreDetails", Secondary1},
    };
    for (const auto &c : cases)
    {
        SpeechEventLog log;
        // The return value is the speaker that was used, so a caller that passes no speaker can
        // learn who was chosen.
        EXPECT_EQ(c.say(Cross), Cross) << c.interface;
        ASSERT_EQ(log.Size(), 1u);
        EXPECT_EQ(log[0].interface, c.interface);
        // The same struct reads both interfaces, because only speaker_id is needed.
        EXPECT_EQ(log[0].As<Plexo::AnytimeEvents_Unit911ReplyStruct>().speaker_id, Cross);

        // Indexed by speaker number, so its size relies on Cross not being lower than either row's
        // last speaker.
        std::vector<bool> seen(Cross + 1, false);
        for (int i = 0; i < 300; ++i)
        {
            // Alternates between 0 and -5, as both must count as no speaker given.
            const int speaker = c.say(i % 2 == 0 ? 0 : -5);
            // These two have to be ASSERTs: a speaker outside the range could index past the end
            // of seen.
            ASSERT_GE(speaker, Primary1) << c.interface;
            ASSERT_LE(speaker, c.last) << c.interface;
            // The log is not cleared within this loop, so the newest entry is the one that belongs
            // to this call.
            EXPECT_EQ(log.Last().As<Plexo::AnytimeEvents_Unit911ReplyStruct>().speaker_id, speaker);
            seen[speaker] = true;
        }
        // Staying within the range is not enough: each speaker from Primary1 to the last must have
        // been drawn at least once in the 300 calls, which catches a range that is one short.
        for (int s = Primary1; s <= c.last; ++s)
            EXPECT_TRUE(seen[s]) << c.interface << " never chose speaker " << s;
    }
}

TEST(MiscSpeechLines, WithoutASoundAIBailoutAndLostSuspectSayNothingAndReturnZero)
{
    SpeechEventLog log;
    // 0 means that nobody spoke. It is returned although a valid speaker was passed, so callers
    // cannot take their own argument for the result.
    EXPECT_EQ(MiscSpeech::Bailout(Primary2), 0);
    EXPECT_EQ(MiscSpeech::LostSuspect(Primary2), 0);
    MiscSpeech::RBEngaged(true);
    MiscSpeech::RBAverted();
    EXPECT_TRUE(log.Empty());
    EXPECT_FALSE(MiscSpeech::IsVehicleTypeOK());
}

// ---- lines that need the sound AI ----

class MiscSpeechWorld : public ::testing::Test
{
  protected:
    soundaitest::SoundAIWorld world{soundaitest::TuneDesc(), testsupport::StandardPursuitFixture(),
                                    speechtest::PlayerVehicles()};
    // Refers to the log inside world, which must therefore be declared first.
    SpeechEventLog &log = world.log;
};

TEST_F(MiscSpeechWorld, BailoutAndLostSuspectTakeTheGivenSpeakerOrARandomCarVoice)
{
    world.ai->mPlayerHeat = 5; // the tune's high-intensity mark is 4
    EXPECT_EQ(MiscSpeech::Bailout(Primary3), Primary3);
    EXPECT_EQ(MiscSpeech::LostSuspect(Primary3), Primary3);
    // Below the mark, so the next line must be calm. The heat is read at each call, as the lines
    // already logged keep their high intensity.
    world.ai->mPlayerHeat = 1;
    // The speaker is drawn at random here, so the returned number is kept and compared with the
    // payload.
    const int lost = MiscSpeech::LostSuspect(0);
    ASSERT_EQ(log.Names(), (std::vector<std::string>{"AnytimeEvents_Bailout", "AnytimeEvents_LostSuspect",
                                                     "AnytimeEvents_LostSuspect"}));
    const auto bailout = log[0].As<Plexo::AnytimeEvents_BailoutStruct>();
    EXPECT_EQ(bailout.speaker_id, Primary3);
    EXPECT_EQ(bailout.bailout_type, Type_bailout_type_Generic_high_intensity);
    EXPECT_EQ(log[1].As<Plexo::AnytimeEvents_LostSuspectStruct>().intensity, Type_intensity_High);
    const auto calm = log[2].As<Plexo::AnytimeEvents_LostSuspectStruct>();
    EXPECT_EQ(calm.intensity, Type_intensity_Normal);
    EXPECT_EQ(calm.speaker_id, lost);
    // A single draw can only be checked against the limits, not against one expected speaker.
    EXPECT_GE(lost, Primary1);
    EXPECT_LE(lost, Secondary3);
}

TEST_F(MiscSpeechWorld, RoadBlockEngagementsNeedTheCurrentRoadBlockAndAvertedOnesNameItsKind)
{
    // The sound AI exists here but no pursuit is attached, which is enough to keep both lines
    // silent.
    MiscSpeech::RBEngaged(true);
    MiscSpeech::RBAverted();
    EXPECT_TRUE(log.Empty()) << "no road block";

    soundaitest::ScriptedPursuit &pursuit = world.AddPursuit(true);
    soundaitest::ScriptedRoadBlock roadblock;
    // The road block is reached in two steps, from the sound AI to its pursuit and from there to
    // the road block, so both pointers have to be set.
    pursuit.roadBlock = &roadblock;
    world.ai->mPursuit = &pursuit;
    // For an engagement the argument chooses the kind: true gives spikes even though the road
    // block has not yet been given any.
    MiscSpeech::RBEngaged(true);
    MiscSpeech::RBEngaged(false);
    MiscSpeech::RBAverted();
    // An averted road block takes no argument and names what the road block itself holds. The same
    // call says road block before this line and spikes after it.
    roadblock.spikes = 2;
    MiscSpeech::RBAverted();
    ASSERT_EQ(log.Names(), (std::vector<std::string>{"ExtraCops_ExtraRBEngage", "ExtraCops_ExtraRBEngage",
                                                     "ExtraCops_ExtraRBAverted", "ExtraCops_ExtraRBAverted"}));
    EXPECT_EQ(log[0].As<Plexo::ExtraCops_ExtraRBEngageStruct>().roadblock_engage_type,
              Type_roadblock_engage_type_spikes);
    EXPECT_EQ(log[1].As<Plexo::ExtraCops_ExtraRBEngageStruct>().roadblock_engage_type,
              Type_roadblock_engage_type_roadblock);
    EXPECT_EQ(log[2].As<Plexo::ExtraCops_ExtraRBAvertedStruct>().roadblock_engage_type,
              Type_roadblock_engage_type_roadblock);
    EXPECT_EQ(log[3].As<Plexo::ExtraCops_ExtraRBAvertedStruct>().roadblock_engage_type,
              Type_roadblock_engage_type_spikes);
    // Detaches the sound AI from a pursuit that points at a local road block, which ends with this
    // function while the world lives on until the fixture is destroyed.
    world.ai->mPursuit = nullptr;
}

// The gate walks the player car's collection and its parents up to "default".
TEST_F(MiscSpeechWorld, OnlyACarWithAVerbalTypeOutsideTheTrafficCopAndTractorFamiliesIsDescribed)
{
    // A car fails either by having no verbal type or by having an excluded family somewhere above
    // it. The walk has to look past the direct parent, as "trafficsedan" shows, and has to stop at
    // a root that is not "default", as "loner" shows.
    const struct
    {
        const char *collection;
        bool ok;
    } cases[] = {
        {"player", true},   {"tunedplayer", true},                          // inherits the verbal type
        {"exotic", false},  {"silent", false},     {"trafficsedan", false}, // two levels below "traffic"
        {"traffic", false}, {"copmidsize", false}, {"semi", false},
        {"loner", true},    // no "default" above it: the walk ends at the root
        {"default", false}, // no verbal type
    };
    for (const auto &c : cases)
    {
        speechtest::SetPlayerVehicle(*world.ai, c.collection, Type_car_color_Red);
        // Makes sure the collection was found, so that a false below comes from the walk and not
        // from a vehicle that could not be looked up.
        ASSERT_TRUE(world.ai->mPVehicle.IsValid()) << c.collection;
        EXPECT_EQ(MiscSpeech::IsVehicleTypeOK(), c.ok) << c.collection;
    }
}

// ---- look-ups ----

TEST(MiscSpeechLookups, RoadsMapToARegionAndALocationBitAndRoadsWithoutOneLeaveTheOutputs)
{
    // Most roads follow runs, and the rows test their ends. Roads 1 to 30 use bit road - 1, so 30
    // gives 1 << 29, and coastal roads from 31 use bit road - 31, so 61 gives 1 << 30. In the city
    // road 64 is bit 0, but 65 is already bit 2 and 82 is bit 19. Roads 62, 63, 83, 85 and 86 lie
    // outside these runs and have bits of their own.
    const struct
    {
        int road;
        Type_location_region region; // 0: no location
        uint32_t location;
    } cases[] = {
        {0, {}, 0},
        {1, Type_location_region_college_town, 1},
        {30, Type_location_region_college_town, 1u << 29},
        {31, Type_location_region_coastal, 1},
        {61, Type_location_region_coastal, 1u << 30},
        {62, Type_location_region_coastal_extra, 4},
        {63, Type_location_region_coastal_extra, 1},
        {64, Type_location_region_city, 1},
        {65, Type_location_region_city, 4},
        {82, Type_location_region_city, 1u << 19},
        {83, Type_location_region_college_town, 0x40000000},
        {84, {}, 0},
        {85, Type_location_region_coastal_extra, 8},
        {86, Type_location_region_city, 0x100000},
        {87, {}, 0},
        {106, {}, 0},
        {MAX_ROADNAMES, {}, 0},
        {-1, {}, 0},
    };
    for (const auto &c : cases)
    {
        // Both outputs start with a marker that none of the rows expects as a result, so the
        // checks can tell an output left alone from one that was written, even if it was set to 0.
        auto region = static_cast<Type_location_region>(0x5A5A);
        auto location = static_cast<Type_location>(0x5A5A);
        const bool found = MiscSpeech::GetLocation(static_cast<RoadNames>(c.road), region, location);
        EXPECT_EQ(found, c.region != 0) << "road " << c.road;
        EXPECT_EQ(region, c.region != 0 ? c.region : 0x5A5A) << "road " << c.road;
        // Compared as unsigned, the type in which the table holds the location bits.
        EXPECT_EQ(static_cast<uint32_t>(location), c.region != 0 ? c.location : 0x5A5Au) << "road " << c.road;
    }
}

TEST(MiscSpeechLookups, OffroadAreasZeroToTwentyThreeAreMomentBits)
{
    // The first, a middle and the last valid area. The area number is the bit itself, so 7 gives 1
    // << 7, which is 128.
    for (int id : {0, 7, 23})
    {
        auto out = static_cast<Type_offroad_moment_id>(0);
        EXPECT_TRUE(MiscSpeech::GetSPAMLocation(id, out)) << id;
        EXPECT_EQ(out, 1 << id);
    }
    for (int id : {-1, 24, 1000})
    {
        // 0x77 has several bits set and so cannot be mistaken for the single bit a successful
        // look-up writes.
        auto out = static_cast<Type_offroad_moment_id>(0x77);
        EXPECT_FALSE(MiscSpeech::GetSPAMLocation(id, out)) << id;
        EXPECT_EQ(out, 0x77) << "untouched for " << id;
    }
}
} // namespace
