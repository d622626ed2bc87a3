#include "support/career_disc_writer.h"

#include "base/string_hash.h"
#include "base/umath.h"
#include "support/city_race_kinds.h"
#include "support/gameplay_pack_writer.h"
#include "support/race_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <set>
#include <string>

namespace testsupport
{
namespace
{
using C = CityCareerLayout;

const CollectionDesc *FindIn(const GameplayPackWriter &pack, const char *vault, const std::string &name)
{
    for (const VaultDesc &v : pack.Vaults())
        if (v.Name() == vault)
            for (const CollectionDesc &c : v.Collections())
                if (c.Name() == name)
                    return &c;
    return nullptr;
}

// The last value set for an int attribute; -1 when none was set.
int IntOf(const CollectionDesc &c, const char *attribute)
{
    int value = -1;
    for (const CollectionDesc::Setting &s : c.Settings())
        if (s.attribute == attribute && !s.array && s.values.size() == 1 && s.values[0].bytes.size() == sizeof(int32_t))
        {
            int32_t v;
            std::memcpy(&v, s.values[0].bytes.data(), sizeof(v));
            value = v;
        }
    return value;
}

float FloatOf(const CollectionDesc &c, const char *attribute)
{
    float value = -1.0f;
    for (const CollectionDesc::Setting &s : c.Settings())
        if (s.attribute == attribute && s.values.size() == 1 && s.values[0].bytes.size() == sizeof(float))
            std::memcpy(&value, s.values[0].bytes.data(), sizeof(value));
    return value;
}

// The text of a string attribute; empty when none was set.
std::string TextOf(const CollectionDesc &c, const char *attribute)
{
    for (const CollectionDesc::Setting &s : c.Settings())
        if (s.attribute == attribute && !s.array && s.values.size() == 1 && s.values[0].strings.size() == 1)
            return s.values[0].strings[0].text;
    return "";
}

// Whether the array attribute holds the collection key of name.
bool HoldsKey(const CollectionDesc &c, const char *attribute, const std::string &name)
{
    const AttribValue key = CollectionKey(name.c_str());
    for (const CollectionDesc::Setting &s : c.Settings())
        if (s.attribute == attribute)
            for (const AttribValue &v : s.values)
                if (v.bytes == key.bytes)
                    return true;
    return false;
}

std::string Stem(int bin, const char *rest)
{
    return std::to_string(bin) + rest;
}

// The career as the disc writes it, without scripts.
struct CareerPack
{
    CareerPack()
    {
        DeclareRaceFields(pack);
        RaceBinDesc quickRace;
        CityCareer({"car_a", "car_b"}, false)(pack, quickRace);
    }
    GameplayPackWriter pack;
};
} // namespace

// The ladder runs from the first rival to the last, one bin each, and every bin asks only for what
// the ladder can give by then: no more races than its events, no more milestones than its own, no
// more bounty than the chase milestones from bin 14 down to it pay (a new career's path to the
// second rival skips the first rival's milestone).
TEST(CareerLadder, EveryBinAsksWhatItsRacesAndMilestonesGive)
{
    const std::vector<CareerRivalBin> &ladder = CareerLadder();
    ASSERT_EQ(ladder.size(), static_cast<size_t>(C::kFirstRivalBin - C::kLastRivalBin + 1));
    int bountyGiven = 0, lastBounty = -1, lastRaces = 0;
    for (size_t i = 0; i < ladder.size(); ++i)
    {
        const CareerRivalBin &r = ladder[i];
        SCOPED_TRACE(r.bin);
        EXPECT_EQ(r.bin, C::kFirstRivalBin - static_cast<int>(i));
        for (const char *text : {r.name, r.aka, r.car, r.bio, r.challenge, r.strength, r.bossName})
            EXPECT_GT(std::strlen(text), 0u);
        ASSERT_GE(r.numEvents, 1);
        ASSERT_LE(r.numEvents, CareerRivalBin::kMaxEvents);
        for (int e = 0; e < r.numEvents; ++e)
            EXPECT_GT(std::strlen(r.eventNames[e]), 0u);
        if (r.numEvents == 2)
            EXPECT_NE(r.eventStreets[0], r.eventStreets[1]) << "two events on one start";
        if (r.bin <= C::kSecondRivalBin)
            bountyGiven += r.milestoneBounty;
        EXPECT_GE(r.racesWon, 1);
        EXPECT_LE(r.racesWon, r.numEvents);
        EXPECT_LE(r.challenges, 1);
        EXPECT_LE(r.bounty, bountyGiven);
        // Growing up the ladder.
        EXPECT_GE(r.bounty, lastBounty);
        EXPECT_GE(r.racesWon, lastRaces);
        lastBounty = r.bounty;
        lastRaces = r.racesWon;
    }
}

// The first two rivals' bins stay as the career's play has them.
TEST(CareerLadder, FirstTwoRivalsKeepTheirBins)
{
    const CareerRivalBin &voss = CareerLadder()[0], &hollow = CareerLadder()[1];
    EXPECT_STREQ(voss.aka, "VOSS");
    EXPECT_EQ(voss.numEvents, 2);
    EXPECT_EQ(voss.racesWon, C::kBin15RacesWon);
    EXPECT_EQ(voss.challenges, 0);
    EXPECT_EQ(voss.bounty, 0);
    EXPECT_STREQ(voss.milestoneType, C::kMilestoneType);
    EXPECT_STREQ(hollow.aka, "HOLLOW");
    EXPECT_EQ(hollow.numEvents, 1);
    EXPECT_EQ(hollow.eventStreets[0], C::kEastStreetX);
    EXPECT_EQ(hollow.racesWon, C::kBin14RacesWon);
    EXPECT_EQ(hollow.challenges, C::kBin14Challenges);
    EXPECT_EQ(hollow.bounty, C::kBin14Bounty);
    EXPECT_EQ(hollow.milestoneGoal, C::kBin14ChaseGoal);
}

// Every bin of the ladder is on the disc with its requirements, its events, its rival's race and
// its milestone; no bin past the last rival.
TEST(CareerLadder, PackHoldsEveryBinWithItsRacesRivalAndMilestone)
{
    CareerPack career;
    const GameplayPackWriter &pack = career.pack;
    for (const CareerRivalBin &r : CareerLadder())
    {
        SCOPED_TRACE(r.bin);
        const CollectionDesc *bin = FindIn(pack, "gpcore", "career_bin_" + std::to_string(r.bin));
        ASSERT_NE(bin, nullptr);
        EXPECT_EQ(IntOf(*bin, "RequiredRacesWon"), r.racesWon);
        EXPECT_EQ(IntOf(*bin, "RequiredChallenges"), r.challenges);
        EXPECT_EQ(IntOf(*bin, "RequiredBounty"), r.bounty);
        for (int e = 1; e <= r.numEvents; ++e)
        {
            const std::string event = "race_" + Stem(r.bin, "_1_") + std::to_string(e);
            EXPECT_NE(FindIn(pack, "career", event), nullptr) << event;
            EXPECT_NE(FindIn(pack, "career", event + "_engage"), nullptr) << event;
        }
        EXPECT_EQ(FindIn(pack, "career", "race_" + Stem(r.bin, "_1_") + std::to_string(r.numEvents + 1)), nullptr);
        const CollectionDesc *boss = FindIn(pack, "career", "race_" + CareerBossStem(r.bin));
        ASSERT_NE(boss, nullptr);
        EXPECT_EQ(IntOf(*boss, "Reputation"), C::kBossReputation);
        EXPECT_NE(FindIn(pack, "gpcore", "rival_" + std::to_string(r.bin)), nullptr);
        const CollectionDesc *milestone = FindIn(pack, "gpcore", "milestone_" + Stem(r.bin, "_pursuit"));
        ASSERT_NE(milestone, nullptr);
        EXPECT_EQ(IntOf(*milestone, "BinIndex"), r.bin);
        EXPECT_EQ(FloatOf(*milestone, "GoalEasy"), r.milestoneGoal);
        EXPECT_EQ(IntOf(*milestone, "Bounty"), r.milestoneBounty);
    }
    EXPECT_EQ(FindIn(pack, "gpcore", "career_bin_0"), nullptr);
    EXPECT_EQ(FindIn(pack, "career", "race_0_3_1"), nullptr);
}

// Each rival's race won opens the next rival's events, and only those ("UnlockRaces"): entering
// a bin opens no race. The last rival's opens none.
TEST(CareerLadder, EachRivalBeatenOpensTheNextRivalsEvents)
{
    CareerPack career;
    const std::vector<CareerRivalBin> &ladder = CareerLadder();
    for (size_t i = 0; i < ladder.size(); ++i)
    {
        SCOPED_TRACE(ladder[i].bin);
        const CollectionDesc *boss = FindIn(career.pack, "career", "race_" + CareerBossStem(ladder[i].bin));
        ASSERT_NE(boss, nullptr);
        const int next = i + 1 < ladder.size() ? ladder[i + 1].numEvents : 0;
        const CollectionDesc::Setting *unlocks = nullptr;
        for (const CollectionDesc::Setting &s : boss->Settings())
            if (s.attribute == "UnlockRaces")
                unlocks = &s;
        ASSERT_EQ(unlocks != nullptr ? unlocks->values.size() : 0u, static_cast<size_t>(next));
        for (int e = 1; e <= next; ++e)
            EXPECT_TRUE(HoldsKey(*boss, "UnlockRaces", "race_" + Stem(ladder[i + 1].bin, "_1_") + std::to_string(e)));
        const CollectionDesc *bin = FindIn(career.pack, "gpcore", "career_bin_" + std::to_string(ladder[i].bin));
        ASSERT_NE(bin, nullptr);
        for (int e = 1; e <= ladder[i].numEvents; ++e)
            EXPECT_FALSE(HoldsKey(*bin, "BaselineUnlocks", "race_" + Stem(ladder[i].bin, "_1_") + std::to_string(e)));
    }
}

namespace
{
// The place the attribute "Position" was last set to; false when it was not set.
bool PositionOf(const CollectionDesc &c, UMath::Vector3 &at)
{
    bool set = false;
    for (const CollectionDesc::Setting &s : c.Settings())
        if (s.attribute == "Position" && s.values.size() == 1 && s.values[0].bytes.size() == sizeof(at))
        {
            std::memcpy(&at, s.values[0].bytes.data(), sizeof(at));
            set = true;
        }
    return set;
}
} // namespace

// One start offers one event, whatever the ladder leaves open together: no two engage triggers
// overlap whose races are open at once. A bin's own races are; a bin won on fewer of its events
// than it has (the first rival's, on one of two sprints) leaves the other open in every bin after
// it. The later one's offer would replace the other's, which could no longer be entered.
TEST(CareerLadder, NoStartOffersTwoRacesOpenTogether)
{
    CareerPack career;
    struct Start
    {
        std::string race;
        int bin;
        bool outlivesItsBin;
        UMath::Vector3 at;
        float radius;
    };
    std::vector<Start> starts;
    for (const CareerRivalBin &r : CareerLadder())
    {
        std::vector<std::pair<std::string, bool>> races;
        for (int e = 1; e <= r.numEvents; ++e)
            races.emplace_back("race_" + Stem(r.bin, "_1_") + std::to_string(e), r.racesWon < r.numEvents);
        races.emplace_back("race_" + CareerBossStem(r.bin), false);
        for (const auto &[race, outlives] : races)
        {
            const CollectionDesc *trigger = FindIn(career.pack, "career", race + "_engage");
            ASSERT_NE(trigger, nullptr) << race;
            Start start{race, r.bin, outlives, {}, FloatOf(*trigger, "Radius")};
            ASSERT_TRUE(PositionOf(*trigger, start.at)) << race;
            ASSERT_GT(start.radius, 0.0f) << race;
            starts.push_back(start);
        }
    }
    // The ladder runs down the bins, so a start's bin is never below a later one's.
    for (size_t i = 0; i < starts.size(); ++i)
        for (size_t j = i + 1; j < starts.size(); ++j)
        {
            const Start &a = starts[i], &b = starts[j];
            if (a.bin != b.bin && !a.outlivesItsBin)
                continue;
            // The disc's places are the world's (CityRacePlace): its ground is x and y.
            const float dx = a.at.x - b.at.x, dy = a.at.y - b.at.y;
            EXPECT_GT(std::sqrt(dx * dx + dy * dy), a.radius + b.radius) << a.race << " and " << b.race;
        }
}

// A bin's chase milestone is met by a chase long enough of its own: the chase's length starts again
// with each pursuit, whichever of the race kinds and the career declares its type first (the disc
// writes the race kinds first), as the cops destroyed in one pursuit do. Kept over the pursuits, it
// would count only a chase longer than every chase of the career before it.
TEST(CareerLadder, ChaseMilestonesCountEachPursuitAfresh)
{
    CareerPack careerOnly;
    GameplayPackWriter kindsFirst;
    DeclareRaceFields(kindsFirst);
    RaceBinDesc quickRace;
    CityRaceKinds({"car_a", "car_b"})(kindsFirst, quickRace);
    CityCareer({"car_a", "car_b"}, false)(kindsFirst, quickRace);
    for (const GameplayPackWriter *pack : {&careerOnly.pack, &kindsFirst})
        for (const char *type : {C::kChaseMilestoneType, C::kMilestoneType})
        {
            SCOPED_TRACE(type);
            const CollectionDesc *declared = nullptr;
            for (const VaultDesc &v : pack->Vaults())
                for (const CollectionDesc &c : v.Collections())
                    if (c.ClassName() == "milestonetypes" && c.Name() == type)
                        declared = &c;
            ASSERT_NE(declared, nullptr);
            EXPECT_EQ(IntOf(*declared, "ResetWhenPursuitStarts"), 1);
        }
}

// The quick race's bin, in the same pack, has a number no career bin has: a career in a bin of its
// number would find the quick race's bin in its place (no rival race, no requirements).
TEST(CareerLadder, NoBinSharesTheQuickRaceBinsNumber)
{
    EXPECT_GT(QuickRaceLayout::kBinNumber, CityCareerLayout::kOpeningBin);
    for (const CareerRivalBin &r : CareerLadder())
        EXPECT_NE(r.bin, QuickRaceLayout::kBinNumber);
}

namespace
{
// The array attribute's values as written, in order; empty when it was not set.
std::vector<std::vector<uint8_t>> ArrayOf(const CollectionDesc &c, const char *attribute)
{
    std::vector<std::vector<uint8_t>> values;
    for (const CollectionDesc::Setting &s : c.Settings())
        if (s.attribute == attribute && s.array)
        {
            values.clear();
            for (const AttribValue &v : s.values)
                values.push_back(v.bytes);
        }
    return values;
}
} // namespace

// The last rival's race is the career's "1.2.3", and the final chase "1.8.1" follows it: bin 1's
// second boss race (the photo finish of the last rival's race hands over to the outro only while
// one boss race of the bin is left), an epic pursuit with the cops in it, the last rival's race's
// child (its outro reloads the world for it), and no engage trigger in free roam.
TEST(CareerLadder, LastRivalRaceLeadsToTheFinalChase)
{
    CareerPack career;
    const GameplayPackWriter &pack = career.pack;
    EXPECT_EQ(CareerBossEventID(C::kLastRivalBin), "1.2.3");
    EXPECT_EQ(CareerBossEventID(2), "2.3.1");
    const CollectionDesc *bin = FindIn(pack, "gpcore", "career_bin_1");
    ASSERT_NE(bin, nullptr);
    const std::vector<std::vector<uint8_t>> bosses = {CollectionKey("race_1_2_3").bytes,
                                                      CollectionKey("race_1_8_1").bytes};
    EXPECT_EQ(ArrayOf(*bin, "BossRaces"), bosses);
    const CollectionDesc *chase = FindIn(pack, "career", "race_1_8_1");
    ASSERT_NE(chase, nullptr);
    for (const char *flag : {"BossRace", "PursuitRace", "IsEpicPursuitRace", "CopsInRace"})
        EXPECT_EQ(IntOf(*chase, flag), 1) << flag;
    EXPECT_EQ(IntOf(*chase, "DDayRace"), 0);
    const CollectionDesc *lastRival = FindIn(pack, "career", "race_1_2_3");
    ASSERT_NE(lastRival, nullptr);
    EXPECT_EQ(IntOf(*lastRival, "IsEpicPursuitRace"), 0);
    const std::vector<std::vector<uint8_t>> children = ArrayOf(*lastRival, "Children");
    EXPECT_NE(std::find(children.begin(), children.end(), CollectionKey("race_1_8_1").bytes), children.end());
    EXPECT_EQ(FindIn(pack, "career", "race_1_8_1_engage"), nullptr);
    const CollectionDesc *roam = FindIn(pack, "career", "career_free_roam");
    ASSERT_NE(roam, nullptr);
    const std::vector<std::vector<uint8_t>> triggers = ArrayOf(*roam, "Children");
    EXPECT_EQ(std::find(triggers.begin(), triggers.end(), CollectionKey("race_1_8_1_engage").bytes), triggers.end());
    EXPECT_NE(std::find(triggers.begin(), triggers.end(), CollectionKey("race_1_2_3_engage").bytes), triggers.end());
}

// The language names every rival (biography and all) and every race of the ladder.
TEST(CareerLadder, LabelsNameEveryRivalAndRace)
{
    std::set<uint32_t> labels;
    for (const auto &[hash, text] : CareerRecordLabels())
        if (!text.empty())
            labels.insert(hash);
    const auto has = [&labels](const std::string &label) { return labels.count(bStringHash(label.c_str())) == 1; };
    for (const CareerRivalBin &r : CareerLadder())
    {
        SCOPED_TRACE(r.bin);
        char rival[32];
        std::snprintf(rival, sizeof(rival), "BLACKLIST_RIVAL_%02d_", r.bin);
        for (const char *field : {"NAME", "LEADERBOARD", "AKA", "CAR", "BIO", "CHALLENGE", "STRENGTH"})
            EXPECT_TRUE(has(rival + std::string(field))) << field;
        for (int e = 1; e <= r.numEvents; ++e)
            EXPECT_TRUE(has("TRACKNAME_" + Stem(r.bin, "_1_") + std::to_string(e)));
        EXPECT_TRUE(has("TRACKNAME_" + CareerBossStem(r.bin)));
    }
    EXPECT_TRUE(has("TRACKNAME_1_8_1"));
}
// The free roam's ladder script opens each rival's race on what the race carries: its bin and
// that bin's requirements, the figures of the bin's record; the ladder's boss races (and its
// children) are the rivals' races in ladder order.
TEST(CareerLadder, RivalRacesCarryWhatTheirBinAsks)
{
    CareerPack career;
    const CollectionDesc *ladder = FindIn(career.pack, "career", "career_ladder_roam");
    ASSERT_NE(ladder, nullptr);
    std::vector<AttribValue> children, bosses;
    for (const CollectionDesc::Setting &s : ladder->Settings())
    {
        if (s.attribute == "Children")
            children = s.values;
        if (s.attribute == "BossRaces")
            bosses = s.values;
    }
    const std::vector<CareerRivalBin> &rungs = CareerLadder();
    ASSERT_EQ(children.size(), rungs.size());
    ASSERT_EQ(bosses.size(), rungs.size());
    for (size_t i = 0; i < rungs.size(); ++i)
    {
        const CareerRivalBin &r = rungs[i];
        SCOPED_TRACE(r.bin);
        const std::string name = "race_" + CareerBossStem(r.bin);
        EXPECT_EQ(children[i].bytes, CollectionKey(name.c_str()).bytes);
        EXPECT_EQ(bosses[i].bytes, CollectionKey(name.c_str()).bytes);
        const CollectionDesc *boss = FindIn(career.pack, "career", name);
        const CollectionDesc *bin = FindIn(career.pack, "gpcore", "career_bin_" + std::to_string(r.bin));
        ASSERT_TRUE(boss != nullptr && bin != nullptr);
        EXPECT_EQ(IntOf(*boss, "BinIndex"), r.bin);
        for (const char *figure : {"RequiredRacesWon", "RequiredChallenges", "RequiredBounty"})
            EXPECT_EQ(IntOf(*boss, figure), IntOf(*bin, figure)) << figure;
    }
}

// From bin 13 to bin 2 the events mix the kinds, each with its rules on the disc: a toll booth
// alone against its clock with its booths, a speed trap against its racer with its traps, ranked by
// points, a sprint against its racer with neither.
TEST(CareerLadder, LaterBinsMixTheKindsEachWithItsRules)
{
    using R = CareerEventRules;
    CareerPack career;
    std::set<CareerEventKind> kinds;
    for (const CareerRivalBin &r : CareerLadder())
    {
        for (int e = 0; e < r.numEvents; ++e)
        {
            const std::string event = "race_" + Stem(r.bin, "_1_") + std::to_string(e + 1);
            SCOPED_TRACE(event);
            const CareerEventKind kind = r.eventKinds[e];
            if (r.bin > C::kFirstRivalBin - 2 || r.bin == C::kLastRivalBin)
                EXPECT_EQ(kind, CareerEventKind::kSprint) << "the first two rivals' and the last one's bins";
            else
                kinds.insert(kind);
            const CollectionDesc *race = FindIn(career.pack, "career", event);
            ASSERT_NE(race, nullptr);
            const bool booths = kind == CareerEventKind::kTollbooth, traps = kind == CareerEventKind::kSpeedTrap;
            EXPECT_EQ(FloatOf(*race, "TimeLimit"), booths ? R::kTollboothTimeLimit : 0.0f);
            EXPECT_EQ(IntOf(*race, "RankPlayersByPoints"), traps ? 1 : 0);
            EXPECT_EQ(FindIn(career.pack, "gpcore", event + "_racer") != nullptr, !booths);
            for (int k = 1; k <= 2; ++k)
            {
                EXPECT_EQ(FindIn(career.pack, "career", event + "/booth" + std::to_string(k)) != nullptr, booths);
                EXPECT_EQ(FindIn(career.pack, "career", event + "/trap" + std::to_string(k)) != nullptr, traps);
            }
        }
    }
    EXPECT_EQ(kinds.size(), 3u) << "sprints, toll booths and speed traps between bins 13 and 2";
}

// Entering a bin opens the player car's performance levels: the first rival's bin opens its first
// level of every kind, so a new career can tune its car at once, and each later level opens a bin
// further down the ladder. Each is an upgrade award record in the bin's unlocks, at the kind's
// nominal level (the car's top level the kind's top), under the kind's name as the award reads it;
// no other bin awards one.
TEST(CareerLadder, BinsOpenThePlayerCarsPerformanceLevels)
{
    CareerPack career;
    const GameplayPackWriter &pack = career.pack;
    EXPECT_EQ(C::kUpgradeBins[0], C::kFirstRivalBin);
    for (int carLevel = 1; carLevel <= kCityPlayerUpgradeLevels; ++carLevel)
    {
        const int binNumber = C::kUpgradeBins[carLevel - 1];
        SCOPED_TRACE(binNumber);
        if (carLevel > 1)
            EXPECT_LT(binNumber, C::kUpgradeBins[carLevel - 2]);
        const CollectionDesc *bin = FindIn(pack, "gpcore", "career_bin_" + std::to_string(binNumber));
        ASSERT_NE(bin, nullptr);
        for (const CityPerformanceKind &kind : kCityPerformanceKinds)
        {
            SCOPED_TRACE(kind.upgradeID);
            const int level = CityPlayerNominalLevel(kind, carLevel);
            const std::string name = std::string("upgrade_") + kind.upgradeID + "_" + std::to_string(level);
            const CollectionDesc *award = FindIn(pack, "career", name);
            ASSERT_NE(award, nullptr);
            EXPECT_EQ(IntOf(*award, "#0E0113FE"), 1);
            EXPECT_EQ(IntOf(*award, "UpgradeLevel"), level);
            EXPECT_EQ(TextOf(*award, "UpgradePartID"), kind.upgradeID);
            EXPECT_TRUE(HoldsKey(*bin, "BaselineUnlocks", name));
            if (carLevel == kCityPlayerUpgradeLevels)
                EXPECT_EQ(level, kind.levels);
        }
    }
    for (const CareerRivalBin &r : CareerLadder())
    {
        if (std::find(std::begin(C::kUpgradeBins), std::end(C::kUpgradeBins), r.bin) != std::end(C::kUpgradeBins))
            continue;
        const CollectionDesc *bin = FindIn(pack, "gpcore", "career_bin_" + std::to_string(r.bin));
        ASSERT_NE(bin, nullptr);
        for (const CityPerformanceKind &kind : kCityPerformanceKinds)
            for (int level = 1; level <= kind.levels; ++level)
                EXPECT_FALSE(HoldsKey(*bin, "BaselineUnlocks",
                                      std::string("upgrade_") + kind.upgradeID + "_" + std::to_string(level)))
                    << r.bin;
    }
}
} // namespace testsupport
