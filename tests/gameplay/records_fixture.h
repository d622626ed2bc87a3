/*
 * Lays out a small career world and records the messages it sends, for tests of milestones, speed
 * traps and infractions. A test calls Build once, moves between free roam and a race with Roam and
 * Race, and looks records up by name. Posted messages reach the static handlers when the event
 * queue runs, which is what Drain is for. Nothing is built in SetUp, so the lookups are valid only
 * after Build.
 */
#pragma once
// A gameplay pack with career records: four tracked-value types, three milestones gathered from a
// nested "milestones" tree, two speed traps, and bin 3 with a pursuit race and a circuit; the
// manager, the race database and the infraction manager started; a free-roam race status; and
// the milestone messages on "Gameplay" kept as they arrive.
#include "gameplay/g_race_status.h"
#include "gameplay/ginfraction_manager.h"
#include "gameplay/gmanager.h"
#include "gameplay/gmessages.h"
#include "gameplay/gmilestone.h"
#include "gameplay/gspeed_trap.h"
#include "gameplay_fixture.h"
#include "support/event_queue.h"
#include "support/race_writer.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace recordstest
{
using testsupport::CollectionKey;

class RecordsTest : public testsupport::GameplayTest
{
  protected:
    void SetUp() override
    {
        GameplayTest::SetUp();
        // The lists are static and survive from one test to the next, so they are emptied before
        // the handlers can add to them.
        sProgress.clear();
        sReached.clear();
        sPassed = 0;
        mHandlers.push_back(Vexil::Handler(&OnProgress)._AddToPort(UCrc32("Gameplay")));
        mHandlers.push_back(Vexil::Handler(&OnReached)._AddToPort(UCrc32("Gameplay")));
        mHandlers.push_back(Vexil::Handler(&OnPassed)._AddToPort(UCrc32("Gameplay")));
    }
    void TearDown() override
    {
        // Undoes Build from the end: the race status made last goes first, then the infraction
        // manager. The handlers were added after the base SetUp and are removed before the base
        // TearDown.
        mStatus.reset();
        GInfractionManager::Shutdown();
        for (Vexil::_h_HHANDLER__ *handler : mHandlers)
            Vexil::Handler::Destroy(handler);
        GameplayTest::TearDown();
    }

    // extra adds collections beside the tables' trees (none of the gathered records).
    void Build(const std::function<void(testsupport::GameplayPackWriter &)> &extra = {})
    {
        testsupport::GameplayPackWriter pack;
        testsupport::DeclareRaceFields(pack);
        testsupport::ClassDesc &cls = pack.Schema().Class("gameplay");
        for (const auto &[name, type] :
             std::vector<std::pair<const char *, const char *>>{{"GoalEasy", "float"},
                                                                {"Bounty", "int"},
                                                                {"SpawnPoint", "GCollectionKey"},
                                                                {"ThreshholdSpeed", "float"},
                                                                {"CameraModelMarker", "GCollectionKey"}})
        {
            // Only fields the class does not have yet are added, so this list may overlap with
            // what DeclareRaceFields has declared.
            if (cls.Find(name) == nullptr)
                cls.Field(name, type);
        }
        pack.MilestoneType("pursuit_length", 3, true).Set("LocalizationTag", 0x1234u);
        pack.MilestoneType("pursuit_evasion_time", 2); // a time to beat
        pack.MilestoneType("cops_damaged", 1);
        pack.MilestoneType("total_infractions", 1);
        // The milestones and traps below name these templates, so they are set up first.
        pack.Template("milestone");
        pack.Template("speedtrap", "trigger");
        pack.Collection("gpcore", "jump_here", "marker");
        // The only milestone with a bounty and a spawn point, the latter naming the marker above.
        // The other two leave both unset, so tests have records of either kind.
        Milestone(pack, "ms_damage", "cops_damaged", 1, 10.0f)
            .Set("Bounty", 500)
            .Set("SpawnPoint", CollectionKey("jump_here"));
        Milestone(pack, "ms_evade", "pursuit_evasion_time", 3, 30.0f);
        Milestone(pack, "ms_length", "pursuit_length", 3, 60.0f);
        // A plain collection between the root and two of the milestones: the walk goes through it.
        pack.Collection("gpcore", "ms_group")
            .SetArray("Children",
                      std::vector<testsupport::AttribValue>{CollectionKey("ms_evade"), CollectionKey("ms_length")});
        pack.Collection("gpcore", "milestones")
            .SetArray("Children",
                      std::vector<testsupport::AttribValue>{CollectionKey("ms_damage"), CollectionKey("ms_group")});
        // The traps lie in different bins, 3 and 4, so a selection by bin can be told from one
        // that takes them all. The milestones are split in the same way between bins 1 and 3.
        pack.Collection("gpcore", "trap_a", "speedtrap").Set("BinIndex", 3).Set("ThreshholdSpeed", 100.0f);
        pack.Collection("gpcore", "trap_b", "speedtrap").Set("BinIndex", 4).Set("ThreshholdSpeed", 50.0f);
        pack.Collection("gpcore", "speedtraps")
            .SetArray("Children",
                      std::vector<testsupport::AttribValue>{CollectionKey("trap_a"), CollectionKey("trap_b")});
        testsupport::RaceDesc chase("race_chase", "2.1.0");
        chase.pursuit = true;
        testsupport::RaceDesc circuit("race_circuit", "2.2.0");
        circuit.type = "circuit";
        testsupport::RaceBinDesc bin;
        bin.name = "bin_3";
        bin.vault = "bin3";
        bin.binIndex = 3;
        bin.races = {chase, circuit};
        testsupport::AddRaceBin(pack, bin);
        // Runs before the pack is put in place, as later additions would come too late for
        // StartUp. The default is an empty function, and calling that would throw, hence the test.
        if (extra)
            extra(pack);
        PutPack(pack);
        StartUp();
        GInfractionManager::Init();
        Roam();
    }

    // Free roam: a race status over no race.
    void Roam()
    {
        // Reset first so that two race statuses never exist at once; Race does the same.
        mStatus.reset();
        mStatus = std::make_unique<GRaceStatus>(nullptr);
    }
    // Racing the race of that event ID.
    void Race(const char *eventID)
    {
        mStatus.reset();
        mStatus = std::make_unique<GRaceStatus>(GRaceDatabase::mObj->GetRaceFromHash(Attrib::StringHash32(eventID)));
        // Building a status over a race is not enough here: the mode is set by hand so that the
        // race counts as under way.
        mStatus->mPlayMode = GRaceStatus::kPlayMode_Racing;
    }

    GManager &Manager() { return *GManager::Get(); }
    GMilestone &Milestone(const char *name)
    {
        GMilestone *m = Manager().FindMilestone(Attrib::StringToKey(name));
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value. A failed lookup is recorded and the test goes on with the empty mNone
        // instead of following a null pointer; Trap works alike with mNoTrap.
        EXPECT_NE(m, nullptr) << name;
        return m != nullptr ? *m : mNone;
    }
    GSpeedTrap &Trap(const char *name)
    {
        GSpeedTrap *t = Manager().FindSpeedTrap(Attrib::StringToKey(name));
        EXPECT_NE(t, nullptr) << name;
        return t != nullptr ? *t : mNoTrap;
    }
    // Delivers what was posted; the progress messages delivered since the last call.
    std::vector<std::pair<std::string, float>> Drain()
    {
        // Only the progress list starts over. sReached and sPassed keep adding up for the whole
        // test, so compare them with totals and not with what one call delivered.
        sProgress.clear();
        EventManager::RunEvents();
        return sProgress;
    }

    // Shares its name with the lookup above but writes a record into the pack. It returns the
    // collection so that a caller can chain further fields, as ms_damage does with its bounty.
    static testsupport::CollectionDesc &Milestone(testsupport::GameplayPackWriter &pack, const char *name,
                                                  const char *type, int bin, float goal)
    {
        return pack.Collection("gpcore", name, "milestone")
            .Set("MilestoneName", testsupport::AttribValue::String(type))
            .Set("BinIndex", bin)
            .Set("GoalEasy", goal);
    }
    static void OnProgress(const MNotifyMilestoneProgress &m)
    {
        // The name is stored as a std::string, so the entry stays valid after the message is gone.
        sProgress.emplace_back(m.GetMilestoneName(), m.GetValueReached());
    }
    static void OnReached(const MNotifyMilestoneReached &m)
    {
        sReached.emplace_back(m.GetMilestoneName(), m.GetValueReached());
    }
    static void OnPassed(const MNotifyChallengePassed &) { ++sPassed; }

    static inline std::vector<std::pair<std::string, float>> sProgress;
    static inline std::vector<std::pair<std::string, float>> sReached;
    static inline int sPassed = 0;
    std::vector<Vexil::_h_HHANDLER__ *> mHandlers;
    std::unique_ptr<GRaceStatus> mStatus;
    GMilestone mNone;
    GSpeedTrap mNoTrap;
};
} // namespace recordstest
