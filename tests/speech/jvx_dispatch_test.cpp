/*
 * Calls the dispatcher's and the helicopter's lines one at a time and checks, in a log of
 * scheduled speech events, which interface was used and what its payload holds. The tests write
 * the state a line reads, such as headings, flags, pursuit or observer, straight into the sound
 * AI, make the call and read the log back. The log keeps growing until it is cleared, so the loops
 * clear it for each case before they look at entry 0. The helicopter tests add a car with settable
 * fuel and health and a voice that the fixture itself holds.
 */
#include "speech/jvx_dispatch.h"

#include "events/car_event_fakes.h"
#include "police/iai_helicopter.h"
#include "speech/jvx_air_support.h"
#include "speech/jvx_cop.h"
#include "speech/misc_speech.h"
#include "speech/sound_ai.h"
#include "speech/speech_interfaces.h"
#include "speech/speech_observer.h"

#include "player_vehicles.h"
#include "sound_ai_fixture.h"
#include "speech_event_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace
{
using speechtest::SpeechEventLog;

// What the helicopter voice reads of its helicopter: fuel and health.
class HeliFuel : public IAIHelicopter
{
  public:
    explicit HeliFuel(cartest::TestCar &car) : IAIHelicopter(&car) {}
    float GetFuelTimeRemaining() const override { return fuel; }

    // The rest of the interface aborts, so a voice that starts to read or steer more of the
    // helicopter ends the run at once and does not work on an invented value.
    float GetDesiredHeightOverDest() const override { std::abort(); }
    void SetDesiredHeightOverDest(float) override { std::abort(); }
    void SetLookAtPosition(UMath::Vector3) override { std::abort(); }
    UMath::Vector3 GetLookAtPosition() const override { std::abort(); }
    void SetDestinationVelocity(const UMath::Vector3 &) override { std::abort(); }
    void SteerToNav(WRoadNav *, float, float, bool) override { std::abort(); }
    bool StartPathToPoint(UMath::Vector3 &) override { std::abort(); }
    bool StrafeToDestIsSet() const override { std::abort(); }
    void SetStrafeToDest(bool) override { std::abort(); }
    bool FilterHeliAltitude(UMath::Vector3 &) override { std::abort(); }
    void RestrictPointToRoadNet(UMath::Vector3 &) override { std::abort(); }
    void SetFuelFull() override { std::abort(); }
    void SetShadowScale(float) override { std::abort(); }
    float GetShadowScale() const override { std::abort(); }
    void SetDustStormIntensity(float) override { std::abort(); }
    float GetDustStormIntensity() const override { std::abort(); }

    // High enough that the low-fuel line, expected below 8 s, stays out of the tests that do not
    // lower it.
    float fuel = 100.0f; // s
};

// IsDestroyed stays false whatever the health, so a test can lower the health without the
// helicopter also counting as destroyed.
class HeliDamage : public cartest::AbortingDamageable
{
  public:
    explicit HeliDamage(cartest::TestCar &car) : cartest::AbortingDamageable(&car) {}
    float GetHealth() const override { return health; }
    bool IsDestroyed() const override { return false; }

    float health = 1.0f;
};

// GoogleTest builds a new fixture for each test, so flags, headings and pursuit pointers set in
// one test do not reach the next. Within a test they stay until they are overwritten.
class DispatchTest : public ::testing::Test
{
  protected:
    SoundAI *AI() { return world.ai; }
    JVXDispatch &Dispatcher() { return *world.ai->GetDispatch(); }
    // A cop voice of the battalion and unit, in the sound AI's actor map.
    JVXCop *AddCop(int speaker, int battalion, int unit)
    {
        // Each cop gets the same position, which is enough because the tests keep one cop at a
        // time.
        soundaitest::WorldCar &car = world.AddCop({0.0f, 0.0f, 30.0f});
        JVXCop *cop = new JVXCop(speaker, car.GetOwnerHandle(), battalion, unit);
        EXPECT_NE(cop, nullptr);
        // The key is the car's handle, the same value ClearCops passes to Remove. From here on the
        // voice is reached through the map, and the returned pointer is good only until ClearCops
        // deletes it.
        AI()->mActors.Add(car.GetOwnerHandle(), cop);
        return cop;
    }
    void ClearCops()
    {
        // begin() is taken anew on each turn, so no iterator is kept across a removal. Remove
        // hands the voice back and it is deleted here; the car itself stays in the world.
        while (!AI()->mActors.empty())
            delete AI()->mActors.Remove(AI()->mActors.begin()->hsimable);
    }
    // The player's headings: the last announced one, now and the last valid one.
    void Headings(CarHeading last, CarHeading now, CarHeading valid)
    {
        AI()->mLastKnown = last;
        // Slot 0 is the heading now and slot 1 the last valid one. Swapping them would turn round
        // the fallback order that the last known place test checks.
        AI()->mPlayerCurrent[0] = now;
        AI()->mPlayerCurrent[1] = valid;
    }
    // The initializer wants the direction first, the reverse of the parameters. Taking the road as
    // an int lets tests pass numbers such as 0 or MAX_ROADNAMES that have no place, and direction
    // 0 means that none is known.
    static CarHeading On(int road, uint32_t direction = 0) { return {direction, static_cast<RoadNames>(road)}; }

    soundaitest::SoundAIWorld world{soundaitest::TuneDesc(), testsupport::StandardPursuitFixture(),
                                    speechtest::PlayerVehicles()};
    // Bound to a member of world, so world has to be declared before it: members are initialized
    // in the order of their declaration.
    SpeechEventLog &log = world.log;
};

// ---- lines without choices ----

TEST_F(DispatchTest, PlainRepliesCarryTheDispatcherAsSpeaker)
{
    const struct
    {
        void (JVXDispatch::*say)();
        const char *interface;
    } cases[] = {
        {&JVXDispatch::ArrestReply, "Arrest_DispArrestReply"},
        {&JVXDispatch::GoAhead, "Setup_DispGoAhead"},
        {&JVXDispatch::TimeExpired, "AnytimeEvents_DispTimeExpired"},
        {&JVXDispatch::NoVehicleDescription, "Setup_DispNoVehDescrip"},
        {&JVXDispatch::SubRBReply, "StaticRoadblock_DispSubRB"},
    };
    for (const auto &c : cases)
    {
        log.Clear();
        (Dispatcher().*c.say)();
        // An ASSERT, since the lines below read entry 0, which does not exist if nothing was said.
        ASSERT_EQ(log.Names(), std::vector<std::string>{c.interface});
        EXPECT_EQ(log[0].speaker, Dispatch);
        // One struct reads the payloads of all five lines. That works because speaker_id is the
        // only field looked at, and it must sit at the same place in each of them.
        EXPECT_EQ(log[0].As<Plexo::Arrest_DispArrestReplyStruct>().speaker_id, Dispatch) << c.interface;
    }
}

TEST_F(DispatchTest, TheDispatcherAlwaysSeesTheSuspect)
{
    EXPECT_EQ(Dispatcher().GetSpeakerID(), Dispatch);
    EXPECT_EQ(Dispatcher().GetHandle(), nullptr);
    // Line of sight is switched off and an update follows before the check, so the dispatcher may
    // ignore the setter or restore the value in Update; either way it must see the suspect
    // afterwards. The handle stays null because no car stands behind this voice.
    Dispatcher().SetLOS(false);
    Dispatcher().Update();
    EXPECT_TRUE(Dispatcher().HasLOS());
    EXPECT_EQ(Dispatcher().GetHandle(), nullptr);
}

// ---- backup ----

TEST_F(DispatchTest, BackupArrivalTimesAreBandedAndTenSecondsOrLessSaysNothing)
{
    soundaitest::ScriptedPursuit &pursuit = world.AddPursuit(true);
    // The arrival time is read through the sound AI's own pursuit pointer, so the pursuit has to
    // be attached here by hand.
    AI()->mPursuit = &pursuit;
    // A limit belongs to the band below it: 20.0 s is still announced as 15 seconds, while 20.5 s
    // moves on to 30 seconds. The other rows sit on both sides of 10, 40, 75, 100 and 140 in the
    // same way, and above 140 the last band has no upper end in this table.
    const struct
    {
        float eta;
        int band; // 0: nothing
    } cases[] = {
        {0.0f, 0},
        {10.0f, 0},
        {10.5f, Type_disp_backup_eta_15sec},
        {20.0f, Type_disp_backup_eta_15sec},
        {20.5f, Type_disp_backup_eta_30sec},
        {40.0f, Type_disp_backup_eta_30sec},
        {41.0f, Type_disp_backup_eta_1min},
        {75.0f, Type_disp_backup_eta_1min},
        {76.0f, Type_disp_backup_eta_1min30sec},
        {100.0f, Type_disp_backup_eta_1min30sec},
        {120.0f, Type_disp_backup_eta_2min},
        {140.0f, Type_disp_backup_eta_2min},
        {141.0f, Type_disp_backup_eta_2min_},
    };
    for (const auto &c : cases)
    {
        log.Clear();
        pursuit.backupETA = c.eta;
        Dispatcher().BackupETA();
        if (c.band == 0)
        {
            // The turn ends here for a silent case, as there is no entry 0 to read.
            EXPECT_TRUE(log.Empty()) << c.eta << " s";
            continue;
        }
        ASSERT_EQ(log.Names(), std::vector<std::string>{"Backup_DispBUETA"}) << c.eta << " s";
        EXPECT_EQ(log[0].As<Plexo::Backup_DispBUETAStruct>().disp_backup_eta, c.band) << c.eta << " s";
    }
    // Without the player's pursuit there is no arrival time to give.
    log.Clear();
    AI()->mPursuit = nullptr;
    // 41 s would be announced as one minute if it were read, so the silence comes from the missing
    // pursuit pointer and not from a short time.
    pursuit.backupETA = 41.0f;
    Dispatcher().BackupETA();
    EXPECT_TRUE(log.Empty());
}

TEST_F(DispatchTest, RepliesNameTheUnitAskingAndRefusalsSayNo)
{
    JVXCop *cop = AddCop(Primary2, Type_speaker_battalion_City, Type_speaker_call_sign_id_CallSign05);
    Dispatcher().BackupReply(cop, true, 8);
    Dispatcher().BackupReply(cop, false, 1);
    Dispatcher().BackupUpdate(cop, false);
    Dispatcher().PursuitUpdate(cop);
    // A reply naming no unit has nobody to name: nothing is said.
    Dispatcher().BackupReply(nullptr, true, 1);
    Dispatcher().PursuitUpdate(nullptr);
    Dispatcher().RBReply(nullptr, 1, 0);
    // Seven calls leave four events: the three with a null cop add nothing, so entries 0 to 3
    // belong to the first four calls in order.
    ASSERT_EQ(log.Names(), (std::vector<std::string>{"Backup_DispBackupReply", "Backup_DispBackupReply",
                                                     "Backup_DispBackupUpdate", "AnytimeEvents_DispPursuitUpdate"}));
    const auto yes = log[0].As<Plexo::Backup_DispBackupReplyStruct>();
    EXPECT_EQ(yes.speaker_id, Dispatch);
    EXPECT_EQ(yes.yes_no, Type_yes_no_Yes);
    EXPECT_EQ(yes.subject_battalion, Type_speaker_battalion_City);
    EXPECT_EQ(yes.subject_call_sign_id, Type_speaker_call_sign_id_CallSign05);
    EXPECT_EQ(yes.code, Type_code_dont_use_10_code);
    // The backup type goes through unchanged: the 8 given to the first call arrives as 8.
    EXPECT_EQ(yes.disp_backup_type, 8);
    EXPECT_EQ(log[1].As<Plexo::Backup_DispBackupReplyStruct>().yes_no, Type_yes_no_No);
    EXPECT_EQ(log[2].As<Plexo::Backup_DispBackupUpdateStruct>().yes_no, Type_yes_no_No);
    const auto update = log[3].As<Plexo::AnytimeEvents_DispPursuitUpdateStruct>();
    EXPECT_EQ(update.subject_battalion, Type_speaker_battalion_City);
    EXPECT_EQ(update.subject_call_sign_id, Type_speaker_call_sign_id_CallSign05);
    // Deletes the voice that AddCop allocated; cop must not be used after this.
    ClearCops();
}

// ---- road blocks ----

TEST_F(DispatchTest, RoadBlockRepliesFollowTheCountTheTypeAndTheSpikes)
{
    JVXCop *cop = AddCop(Primary1, Type_speaker_battalion_Coastal, Type_speaker_call_sign_id_CallSign10);
    // Three inputs act together here: n decides yes or no for both lines, the road block count
    // decides between the generic and the multiple kind, and the spikes and the type change the
    // kind in the reply only.
    const struct
    {
        // Only a positive number means yes; 0 and -1 both come out as no.
        signed char n;
        // Copied to mNumRoadBlocks. With 2 the update speaks of multiple road blocks, with 0 or 1
        // of the generic one.
        int8_t roadblocks;
        // Matters to RBReply alone: in the fourth row, with two road blocks and spikes, the update
        // says multiple and the reply says spikes.
        bool spikes;
        // With 0 the reply works out the kind itself. Another value is used as given, even against
        // the spikes flag: the last row has spikes set but asks for the generic kind and gets it.
        int type;
        Type_yes_no yes;
        Type_roadblock_type update; // RBUpdate's kind
        Type_roadblock_type reply;  // RBReply's kind
    } cases[] = {
        {0, 0, false, 0, Type_yes_no_No, Type_roadblock_type_Roadblock_Generic_,
         Type_roadblock_type_Roadblock_Generic_},
        {1, 1, false, 0, Type_yes_no_Yes, Type_roadblock_type_Roadblock_Generic_,
         Type_roadblock_type_Roadblock_Generic_},
        {-1, 2, false, 0, Type_yes_no_No, Type_roadblock_type_Multiple_Roadblocks_disp_only_,
         Type_roadblock_type_Multiple_Roadblocks_disp_only_},
        {2, 2, true, 0, Type_yes_no_Yes, Type_roadblock_type_Multiple_Roadblocks_disp_only_,
         Type_roadblock_type_Spikes},
        {1, 0, true, Type_roadblock_type_Roadblock_Generic_, Type_yes_no_Yes, Type_roadblock_type_Roadblock_Generic_,
         Type_roadblock_type_Roadblock_Generic_},
    };
    for (const auto &c : cases)
    {
        log.Clear();
        AI()->mNumRoadBlocks = c.roadblocks;
        // Replaces the whole flag word, so the spikes of one case cannot carry over into the next.
        AI()->mFlags = c.spikes ? uint32_t{SoundAI::SPIKES_ENABLED} : 0u;
        Dispatcher().RBUpdate(cop, c.n);
        Dispatcher().RBReply(cop, c.n, c.type);
        ASSERT_EQ(log.Names(),
                  (std::vector<std::string>{"StaticRoadblock_DispRBUpdate", "StaticRoadblock_DispRBReply"}));
        const auto update = log[0].As<Plexo::StaticRoadblock_DispRBUpdateStruct>();
        EXPECT_EQ(update.code, Type_code_dont_use_10_code);
        EXPECT_EQ(update.yes_no, c.yes) << int(c.n);
        EXPECT_EQ(update.roadblock_type, c.update) << int(c.roadblocks);
        const auto reply = log[1].As<Plexo::StaticRoadblock_DispRBReplyStruct>();
        EXPECT_EQ(reply.yes_no, c.yes) << int(c.n);
        EXPECT_EQ(reply.roadblock_type, c.reply) << int(c.roadblocks) << " spikes " << c.spikes << " type " << c.type;
        EXPECT_EQ(reply.subject_battalion, Type_speaker_battalion_Coastal);
        EXPECT_EQ(reply.subject_call_sign_id, Type_speaker_call_sign_id_CallSign10);
    }
    ClearCops();
}

// ---- escalation ----

TEST_F(DispatchTest, EscalationNamesTheFurthestCopsDistrict)
{
    // The road stays 5 in every case, so a change in the address group can come only from the
    // cop's battalion, while region, location and direction come from the heading.
    Headings(On(5, Type_direction_Eastbound), On(5, Type_direction_Eastbound), On(5, Type_direction_Eastbound));
    const struct
    {
        int battalion; // 0: no cop
        Type_address_group_type group;
    } cases[] = {
        {Type_speaker_battalion_Rosewood, Type_address_group_type_college_town},
        {Type_speaker_battalion_Coastal, Type_address_group_type_coastal},
        {Type_speaker_battalion_City, Type_address_group_type_city},
        {Type_speaker_battalion_Alpine, Type_address_group_type_alpine},
        {Type_speaker_battalion_Super_Pursuit, Type_address_group_type_generic},
        {0, Type_address_group_type_generic},
    };
    for (const auto &c : cases)
    {
        log.Clear();
        // With battalion 0 the actor map stays empty, and the line is still said, addressed to the
        // generic group. A Super Pursuit cop leads to the same group, having no district of its
        // own.
        if (c.battalion != 0)
            AddCop(Primary1, c.battalion, Type_speaker_call_sign_id_CallSign01);
        Dispatcher().PursuitEscalation();
        // Done before the checks, because a failing ASSERT leaves the function at once, and
        // because the next case must find its own cop and no earlier one. The logged payload can
        // still be read after the voice is gone.
        ClearCops();
        ASSERT_EQ(log.Names(), std::vector<std::string>{"AnytimeEvents_DispPursuitEscalation"});
        const auto esc = log[0].As<Plexo::AnytimeEvents_DispPursuitEscalationStruct>();
        EXPECT_EQ(esc.address_group_type, c.group) << "battalion " << c.battalion;
        EXPECT_EQ(esc.direction, Type_direction_Eastbound);
        EXPECT_EQ(esc.location_region, Type_location_region_college_town);
        // Road 5 is the fifth college town road, counted from bit 0, so its bit is 1 << 4, which
        // is 16.
        EXPECT_EQ(esc.location, 1 << 4);
    }
}

TEST_F(DispatchTest, EscalationSaysWhatTheSuspectLastDid)
{
    Headings(On(40, Type_direction_Westbound), On(40, Type_direction_Westbound), On(40, Type_direction_Westbound));
    // Hitting scenery counts as reckless, and hitting traffic, a train or a semi as hit and run.
    // Observations that are no such collision, like an airborne suspect or two cops colliding, get
    // the same generic speeder as no observation at all.
    const struct
    {
        Speech::SpeechObservations last;
        Type_pursuit_type type;
    } cases[] = {
        {Speech::Collision_Cop_Suspect, Type_pursuit_type_Unit_Rammed},
        {Speech::Collision_Suspect_World, Type_pursuit_type_Reckless},
        {Speech::Collision_Suspect_Structure, Type_pursuit_type_Reckless},
        {Speech::Collision_Suspect_Tree, Type_pursuit_type_Reckless},
        {Speech::Collision_Suspect_Guardrail, Type_pursuit_type_Reckless},
        {Speech::Collision_Suspect_GasStation, Type_pursuit_type_Reckless},
        {Speech::Collision_Suspect_Suspect, Type_pursuit_type_Possible_Wanted},
        {Speech::Collision_Suspect_Spikebelt, Type_pursuit_type_Possible_Wanted},
        {Speech::Collision_Suspect_Traffic, Type_pursuit_type_Hit_and_Run},
        {Speech::Collision_Suspect_Train, Type_pursuit_type_Hit_and_Run},
        {Speech::Collision_Suspect_Semi, Type_pursuit_type_Hit_and_Run},
        {Speech::None, Type_pursuit_type_Generic_Speeder},
        {Speech::Collision_Cop_Cop, Type_pursuit_type_Generic_Speeder},
        {Speech::Behavior_Suspect_Airborne, Type_pursuit_type_Generic_Speeder},
    };
    for (const auto &c : cases)
    {
        log.Clear();
        // Written straight into the observer, so no collision has to be staged; each turn
        // overwrites the value of the one before.
        AI()->GetObserver()->mLastEvent = c.last;
        Dispatcher().PursuitEscalation();
        ASSERT_EQ(log.Names(), std::vector<std::string>{"AnytimeEvents_DispPursuitEscalation"});
        EXPECT_EQ(log[0].As<Plexo::AnytimeEvents_DispPursuitEscalationStruct>().pursuit_type, c.type)
            << "observation " << c.last;
    }
}

TEST_F(DispatchTest, WithoutAValidHeadingTheEscalationIsTheGenericOne)
{
    // Only the heading now lacks a road; the last announced and the last valid ones are both on
    // road 5. The escalation therefore depends on the current heading and does not fall back to
    // the others, as BreakAway does.
    Headings(On(5, Type_direction_Northbound), On(0, Type_direction_Northbound), On(5, Type_direction_Northbound));
    // The racers flag makes the number of suspects plural. It is cleared before the second call,
    // which asks for the generic line directly and must report one suspect.
    AI()->mFlags = SoundAI::RACERS_PROXIMAL;
    Dispatcher().PursuitEscalation();
    AI()->mFlags = 0;
    Dispatcher().PursuitEscalationGeneric();
    ASSERT_EQ(log.Names(), (std::vector<std::string>{"AnytimeEvents_DispPursEscGen", "AnytimeEvents_DispPursEscGen"}));
    EXPECT_EQ(log[0].As<Plexo::AnytimeEvents_DispPursEscGenStruct>().num_suspects, Type_num_suspects_multiple_suspects);
    EXPECT_EQ(log[1].As<Plexo::AnytimeEvents_DispPursEscGenStruct>().num_suspects, Type_num_suspects_one_suspect);
}

// ---- the suspect's last known place ----

TEST_F(DispatchTest, TheLastKnownPlaceFallsBackThroughTheCurrentHeadings)
{
    // The last announced heading is tried first, then the current one, then the last valid one. In
    // row two, road 84 has no place and no direction, so both come from road 64, northbound. In
    // row three, 0 and MAX_ROADNAMES both fail and road 86 supplies the place. In row four no road
    // has a place, yet the westbound direction of the first heading is kept.
    const struct
    {
        CarHeading last, now, valid;
        Type_location_region region; // 0: no place
        uint32_t location;
        Type_direction direction;
    } cases[] = {
        {On(31, Type_direction_Southbound), On(64, Type_direction_Northbound), On(1, Type_direction_Eastbound),
         Type_location_region_coastal, 1, Type_direction_Southbound},
        {On(84, 0), On(64, Type_direction_Northbound), On(1, Type_direction_Eastbound), Type_location_region_city, 1,
         Type_direction_Northbound},
        {On(0, 0), On(MAX_ROADNAMES, 0), On(86, Type_direction_Eastbound), Type_location_region_city, 0x100000,
         Type_direction_Eastbound},
        {On(84, Type_direction_Westbound), On(87, 0), On(0, 0), {}, 0, Type_direction_Westbound},
    };
    for (const auto &c : cases)
    {
        log.Clear();
        Headings(c.last, c.now, c.valid);
        Dispatcher().BreakAway();
        // The line is said even when no place was found; region and location are then 0.
        ASSERT_EQ(log.Names(), std::vector<std::string>{"AnytimeEvents_DispBreakAway"});
        const auto away = log[0].As<Plexo::AnytimeEvents_DispBreakAwayStruct>();
        EXPECT_EQ(away.location_region, c.region) << "last road " << c.last.roadID;
        EXPECT_EQ(static_cast<uint32_t>(away.location), c.location) << "last road " << c.last.roadID;
        EXPECT_EQ(away.direction, c.direction) << "last road " << c.last.roadID;
    }
}

TEST_F(DispatchTest, WithNoDirectionKnownOneOfTheFourIsChosenAtRandom)
{
    // All three headings carry direction 0, so the fallback has nothing to find and the choice is
    // left to chance.
    Headings(On(5), On(5), On(5));
    std::set<int> seen;
    // If the four are equally likely, one given direction is missed in 200 draws with a chance of
    // 0.75 to the power of 200, about 1e-25, so the test does not fail by bad luck.
    for (int i = 0; i < 200; ++i)
    {
        log.Clear();
        Dispatcher().BreakAway();
        ASSERT_EQ(log.Size(), 1u);
        seen.insert(log[0].As<Plexo::AnytimeEvents_DispBreakAwayStruct>().direction);
    }
    // Comparing whole sets also catches a value outside the four, such as a direction left at 0.
    EXPECT_EQ(seen, (std::set<int>{Type_direction_Northbound, Type_direction_Southbound, Type_direction_Eastbound,
                                   Type_direction_Westbound}));
}

// ---- the 911 report ----

TEST_F(DispatchTest, The911ReportNamesTheRegionsDistrictOrSometimesTheGenericOne)
{
    const struct
    {
        int road;
        Type_address_group_type group;
    } cases[] = {
        {5, Type_address_group_type_college_town}, {40, Type_address_group_type_coastal},
        {62, Type_address_group_type_coastal},     {70, Type_address_group_type_city},
        {84, Type_address_group_type_generic},
    };
    for (const auto &c : cases)
    {
        // The direction is put in the first heading only, which is enough to keep it from being
        // drawn at random.
        Headings(On(c.road, Type_direction_Northbound), On(c.road), On(c.road));
        std::set<int> groups;
        // With one generic report in three, 60 reports without a single generic one have a chance
        // of about 3e-11, so both groups can be expected to turn up.
        for (int i = 0; i < 60; ++i)
        {
            log.Clear();
            Dispatcher().Report911(Type_pursuit_type_Possible_Wanted);
            ASSERT_EQ(log.Names(), std::vector<std::string>{"AnytimeEvents_Disp911Report"});
            const auto report = log[0].As<Plexo::AnytimeEvents_Disp911ReportStruct>();
            EXPECT_EQ(report.pursuit_type, Type_pursuit_type_Possible_Wanted);
            EXPECT_EQ(report.encounter, Type_encounter_first_encounter);
            EXPECT_EQ(report.num_suspects, Type_num_suspects_one_suspect);
            EXPECT_EQ(report.direction, Type_direction_Northbound);
            groups.insert(report.address_group_type);
        }
        // One time in three the report names no district.
        const std::set<int> expected = {c.group, Type_address_group_type_generic};
        // Road 84 has no region, so both entries are the generic group and the expected set
        // shrinks to one element.
        EXPECT_EQ(groups, expected) << "road " << c.road;
    }
}

// ---- the suspect's car ----

TEST_F(DispatchTest, TheVehicleDescriptionNeedsTheCarsColour)
{
    // Called before a vehicle and colour are set, and nothing may be scheduled. The same call
    // speaks once the colour is there.
    Dispatcher().VehicleDescription();
    EXPECT_TRUE(log.Empty()) << "colour unknown";
    speechtest::SetPlayerVehicle(*AI(), "player", Type_car_color_Red);
    Dispatcher().VehicleDescription();
    ASSERT_EQ(log.Names(), std::vector<std::string>{"Setup_DispVehDescrip"});
    const auto description = log[0].As<Plexo::Setup_DispVehDescripStruct>();
    EXPECT_EQ(description.car_color, Type_car_color_Red);
    EXPECT_EQ(static_cast<uint32_t>(description.car_type), speechtest::kPlayerVerbalType);
}

TEST_F(DispatchTest, JurisdictionShiftsPassTheJurisdiction)
{
    Dispatcher().JurisShift(Type_jurisdiction_federal);
    ASSERT_EQ(log.Names(), std::vector<std::string>{"AnytimeEvents_DispJurisShift"});
    EXPECT_EQ(log[0].As<Plexo::AnytimeEvents_DispJurisShiftStruct>().jurisdiction, Type_jurisdiction_federal);
}

// ---- the helicopter ----

class AirSupportTest : public DispatchTest
{
  protected:
    void SetUp() override
    {
        // Both components are on the car before the voice is made from its handle, so the voice
        // can find them whether it looks at once or later.
        fuel = &heli.Add<HeliFuel>();
        damage = &heli.Add<HeliDamage>();
        voice.emplace(Heli, heli.GetOwnerHandle(), Type_speaker_battalion_Air_Support,
                      Type_speaker_call_sign_id_CallSign01);
        // A focus in which the low-fuel line is allowed; the fuel test shows that the pursuit flow
        // keeps it silent.
        AI()->mFocus = SoundAI::kStrategyFlow;
        voice->SetActive(true);
        // Cleared after the activation, so that anything said on becoming active stays out of the
        // lists the tests compare in full.
        log.Clear();
    }
    // Ends the voice while the helicopter and the sound AI still exist.
    void TearDown() override { voice.reset(); }

    soundaitest::WorldCar &heli = world.AddHeli({0.0f, 40.0f, 0.0f});
    // This and damage point at components added to the helicopter's car; the fixture does not own
    // them.
    HeliFuel *fuel = nullptr;
    HeliDamage *damage = nullptr;
    std::optional<JVXAirSupport> voice; // held here, not in the actor pool
};

TEST_F(AirSupportTest, BelowEightSecondsOfFuelTheHelicopterSaysItMustLeaveAtEveryUpdate)
{
    // Fuel must be strictly below 8 s: 7.9 speaks and 8.0 does not. The last two rows have 7 s but
    // stay silent, one because of the focus and one because the voice is inactive.
    const struct
    {
        float fuel;
        int focus;
        bool active;
        bool says;
    } cases[] = {
        {7.0f, SoundAI::kStrategyFlow, true, true},   {7.9f, SoundAI::kLost, true, true},
        {8.0f, SoundAI::kStrategyFlow, true, false},  {7.0f, SoundAI::kPursuitFlow, true, false},
        {7.0f, SoundAI::kStrategyFlow, false, false},
    };
    for (const auto &c : cases)
    {
        log.Clear();
        fuel->fuel = c.fuel;
        AI()->mFocus = c.focus;
        voice->SetActive(c.active);
        // A second clearing, because SetActive just above may have scheduled something.
        log.Clear();
        voice->Update();
        // Two updates must give two lines: the warning is repeated and not held back after the
        // first time.
        voice->Update();
        if (!c.says)
        {
            // Counts this one interface only, so other speech from the updates does not matter in
            // the silent cases.
            EXPECT_EQ(log.Count("HeliSpecific_HeliIntentToBail"), 0) << c.fuel << " s, focus " << c.focus;
            continue;
        }
        ASSERT_EQ(log.Names(),
                  (std::vector<std::string>{"HeliSpecific_HeliIntentToBail", "HeliSpecific_HeliIntentToBail"}))
            << c.fuel << " s, focus " << c.focus;
        EXPECT_EQ(log[0].speaker, Heli);
        EXPECT_EQ(log[0].As<Plexo::HeliSpecific_HeliIntentToBailStruct>().heli_bailout_type,
                  Type_heli_bailout_type_fuel_low);
    }
}

TEST_F(AirSupportTest, TheCauseOfBailingOutIsDamageThenWeatherThenFuel)
{
    damage->health = 0.5f;
    // An update follows each change of health and comes before the voice is asked for a cause,
    // giving it a turn to pick up the new value. With the fuel at 100 s the updates add no line of
    // their own.
    voice->Update();
    voice->Bailout();
    damage->health = 1.0f;
    voice->Update();
    AI()->GetObserver()->mWeather = true;
    voice->Bailout();
    AI()->GetObserver()->mWeather = false;
    // Fuel is the cause left over when neither damage nor weather applies: low fuel is named here
    // although 100 s remain.
    voice->IntentToBail();
    ASSERT_EQ(log.Names(), (std::vector<std::string>{"HeliSpecific_HeliBailout", "HeliSpecific_HeliBailout",
                                                     "HeliSpecific_HeliIntentToBail"}));
    EXPECT_EQ(log[0].As<Plexo::HeliSpecific_HeliBailoutStruct>().heli_bailout_type,
              Type_heli_bailout_type_damage_sustained);
    EXPECT_EQ(log[1].As<Plexo::HeliSpecific_HeliBailoutStruct>().heli_bailout_type,
              Type_heli_bailout_type_flight_conditions);
    EXPECT_EQ(log[2].As<Plexo::HeliSpecific_HeliIntentToBailStruct>().heli_bailout_type,
              Type_heli_bailout_type_fuel_low);
}

TEST_F(AirSupportTest, HelicopterLines)
{
    voice->SelfStrategy(ram);
    // Has no interface of its own: it is logged as a self strategy with the road block as the
    // strategy.
    voice->JoinRB();
    // The number is handed through as it is, and the payload is checked for the same 4.
    voice->HazardAlert(static_cast<Type_heli_hazard_alert_type>(4));
    // The observer's tunnel flag alone decides between the two kinds of lost visual, so the same
    // call is made with it on and off.
    AI()->GetObserver()->mTunnel = true;
    voice->LostVisual();
    AI()->GetObserver()->mTunnel = false;
    voice->LostVisual();
    voice->Swarming();
    voice->Spotter();
    voice->Quadrant();
    voice->QuadrantMoving();
    // Interface names are compared as strings, so the spelling with "Quadrent" has to match to the
    // letter although the methods are spelled differently.
    ASSERT_EQ(log.Names(), (std::vector<std::string>{"HeliSpecific_HeliSelfStrategy", "HeliSpecific_HeliSelfStrategy",
                                                     "HeliSpecific_HeliHazardAlert", "HeliSpecific_HeliLostVisual",
                                                     "HeliSpecific_HeliLostVisual", "HeliSpecific_HeliSwarming",
                                                     "HeliSpecific_HeliSpotter", "HeliSpecific_HeliQuadrent",
                                                     "HeliSpecific_HeliQuadrentMoving"}));
    for (const speechtest::SpeechLogEntry &e : log.Entries())
    {
        EXPECT_EQ(e.speaker, Heli) << e.interface;
        // The first payload word is read directly, because the nine lines use different structs.
        EXPECT_EQ(e.payload.at(0), Heli) << e.interface << ": the payload's speaker";
    }
    EXPECT_EQ(log[0].As<Plexo::HeliSpecific_HeliSelfStrategyStruct>().heli_self_strategy_type, ram);
    EXPECT_EQ(log[1].As<Plexo::HeliSpecific_HeliSelfStrategyStruct>().heli_self_strategy_type, heli_roadblock);
    EXPECT_EQ(log[2].As<Plexo::HeliSpecific_HeliHazardAlertStruct>().heli_hazard_alert_type, 4);
    EXPECT_EQ(log[3].As<Plexo::HeliSpecific_HeliLostVisualStruct>().heli_lost_visual, Type_heli_lost_visual_In_tunnel);
    EXPECT_EQ(log[4].As<Plexo::HeliSpecific_HeliLostVisualStruct>().heli_lost_visual, Type_heli_lost_visual_Generic);
    EXPECT_TRUE(voice->IsHeli());
}

TEST_F(AirSupportTest, TheBullhornArrestNeedsACarThatMayBeAddressed)
{
    // The colour is known here, so the silence comes from the car's collection: the second half
    // changes only that and the line is said.
    speechtest::SetPlayerVehicle(*AI(), "trafficsedan", Type_car_color_Red);
    voice->BullhornArrest();
    EXPECT_TRUE(log.Empty());
    speechtest::SetPlayerVehicle(*AI(), "player", Type_car_color_Red);
    voice->BullhornArrest();
    ASSERT_EQ(log.Names(), std::vector<std::string>{"HeliSpecific_HeliBullhornArrest"});
    EXPECT_EQ(log[0].speaker, Heli);
}
} // namespace
