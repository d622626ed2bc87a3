// The save buffer with the gameplay side running: the race catalogue's score records (at most
// 300) and the gameplay manager's block go through the buffer, a refused buffer leaves both as
// they were, and the completion figures count the catalogue's races. A process of their own: a
// catalogue of 301 races takes one block of about 480 KB, which the profile folder's other tests,
// in a shuffled order, can leave no room for in the tests' 16-MB region.
#include "attrib/attrib_key.h"
#include "gameplay/gameplay_fixture.h"
#include "gameplay/gmanager.h"
#include "gameplay/gmilestone.h"
#include "gameplay/race_database_entry.h"
#include "gameplay/race_saves.h"
#include "profile/fe_database_entry.h"
#include "profile/save_buffer.h"
#include "support/own_process.h"
#include "support/race_writer.h"
#include "support/save_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
namespace L = testsupport::SaveLayout;
using Bytes = std::vector<uint8_t>;

class SaveGameplayOwnProcessTest : public testsupport::GameplayTest
{
  protected:
    void SetUp() override
    {
        SKIP_IN_A_SHARED_PROCESS();
        GameplayTest::SetUp();
        FEDatabase = &mDatabase;
        mDatabase.Default();
    }
    void TearDown() override
    {
        if (testsupport::SharedProcess())
            return;
        FEDatabase = nullptr;
        GameplayTest::TearDown();
    }
    // Bin 1 holds count races "1.<i>.0": races 0 to 2 are its world races, race 3 its boss race,
    // race 4 a challenge-series race, and "19.8.31" a challenge race the figures leave out; with
    // `milestones` above 0, that many milestones "ms_<i>" and bin 17.
    void Build(int count)
    {
        testsupport::GameplayPackWriter pack;
        testsupport::DeclareRaceFields(pack);
        testsupport::RaceBinDesc bin;
        bin.name = "bin_1";
        bin.vault = "bin1";
        bin.binIndex = 1;
        for (int i = 0; i < count; ++i)
        {
            testsupport::RaceDesc race(("r" + std::to_string(i)).c_str(), ("1." + std::to_string(i) + ".0").c_str());
            race.hasFinish = false;
            race.challengeSeries = i == 4;
            bin.races.push_back(race);
        }
        testsupport::RaceDesc special("r_special", "19.8.31");
        special.hasFinish = false;
        special.challengeSeries = true;
        bin.races.push_back(special);
        bin.worldRaces = {"r0", "r1", "r2"};
        bin.bossRaces = {"r3"};
        testsupport::AddRaceBin(pack, bin);
        if (milestones > 0)
            AddMilestonesAndAnOutsideBin(pack);
        PutPack(pack);
        StartUp();
    }
    // The milestones, and a bin numbered past the career's, whose races are no part of it.
    void AddMilestonesAndAnOutsideBin(testsupport::GameplayPackWriter &pack)
    {
        testsupport::RaceBinDesc outside;
        outside.name = "bin_17";
        outside.vault = "bin17";
        outside.binIndex = 17;
        outside.races = {testsupport::RaceDesc("r_outside", "17.1.0")};
        outside.races[0].hasFinish = false;
        outside.worldRaces = {"r_outside"};
        testsupport::AddRaceBin(pack, outside);
        testsupport::ClassDesc &cls = pack.Schema().Class("gameplay");
        if (cls.Find("GoalEasy") == nullptr)
            cls.Field("GoalEasy", "float");
        if (cls.Find("BinIndex") == nullptr)
            cls.Field("BinIndex", "int");
        pack.MilestoneType("cops_damaged", 1);
        pack.Template("milestone");
        std::vector<testsupport::AttribValue> keys;
        for (int i = 0; i < milestones; ++i)
        {
            const std::string name = "ms_" + std::to_string(i);
            pack.Collection("gpcore", name.c_str(), "milestone")
                .Set("MilestoneName", testsupport::AttribValue::String("cops_damaged"))
                .Set("BinIndex", 1)
                .Set("GoalEasy", 5.0f);
            keys.push_back(testsupport::CollectionKey(name.c_str()));
        }
        pack.Collection("gpcore", "milestones").SetArray("Children", keys);
    }
    int milestones = 0;
    GRaceDatabase &Races() { return *GRaceDatabase::mObj; }
    void Flag(const char *eventId, uint32_t flags)
    {
        GRaceSaveInfo *record = Races().GetScoreInfo(Attrib::StringHash32(eventId));
        ASSERT_NE(record, nullptr) << eventId;
        record->mFlags |= flags;
    }
    Bytes Save()
    {
        Bytes buffer(L::kSize);
        mDatabase.SaveUserProfileToBuffer(buffer.data(), static_cast<int>(buffer.size()));
        return buffer;
    }
    Bytes Gameplay()
    {
        Bytes block(GManager::kSaveBlockSize);
        GManager::Get()->SaveGameplayData(block.data(), GManager::kSaveBlockSize);
        return block;
    }

    cFrontendDatabase mDatabase;
};

uint32_t Be32(const Bytes &b, size_t at)
{
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

TEST_F(SaveGameplayOwnProcessTest, AtMostThreeHundredScoreRecordsGoThroughTheBuffer)
{
    Build(300); // and "19.8.31": 301 records
    ASSERT_EQ(Races().GetScoreCount(), 301u);
    Flag("1.7.0", GRaceDatabase::kCompleted_ContextCareer);
    const uint32_t last = Races().GetScoreTable()[299].mRaceHash; // the last record that fits
    Races().GetScoreInfo(last)->mFlags |= GRaceDatabase::kCompleted_ContextQuickRace;
    const Bytes saved = Save();
    EXPECT_EQ(Be32(saved, L::kRaceResults), 300u);
    for (unsigned int i : {0u, 7u, 299u})
    {
        unsigned char record[GRaceSaveInfo::kBytes];
        Races().GetScoreTable()[i].Write(record);
        EXPECT_EQ(Bytes(record, record + 16),
                  Bytes(saved.begin() + L::kRaceResults + 4 + 16 * i, saved.begin() + L::kRaceResults + 20 + 16 * i))
            << i;
    }
    // The gameplay part is the gameplay manager's own block.
    EXPECT_EQ(Bytes(saved.begin() + L::kGameplay, saved.begin() + L::kGameplay + GManager::kSaveBlockSize), Gameplay());
    EXPECT_EQ(Be32(saved, L::kGameplay + 16), 0x656D6147u);

    Races().ClearRaceScores();
    ASSERT_FALSE(Races().CheckRaceScoreFlags(Attrib::StringHash32("1.7.0"), GRaceDatabase::kCompleted_ContextCareer));
    ASSERT_TRUE(mDatabase.LoadUserProfileFromBuffer(saved.data(), static_cast<int>(saved.size()), 0));
    EXPECT_TRUE(Races().CheckRaceScoreFlags(Attrib::StringHash32("1.7.0"), GRaceDatabase::kCompleted_ContextCareer));
    EXPECT_TRUE(Races().CheckRaceScoreFlags(last, GRaceDatabase::kCompleted_ContextQuickRace)) << "all 300 read back";

    // A stored count above 300 reads the 300 records there are.
    Bytes counted = saved;
    testsupport::SaveWriter().U32(L::kRaceResults, 301).Apply(counted);
    Races().ClearRaceScores();
    ASSERT_TRUE(mDatabase.LoadUserProfileFromBuffer(counted.data(), static_cast<int>(counted.size()), 0));
    EXPECT_TRUE(Races().CheckRaceScoreFlags(last, GRaceDatabase::kCompleted_ContextQuickRace));
}

TEST_F(SaveGameplayOwnProcessTest, ARefusedBufferLeavesScoresAndGameplayAlone)
{
    Build(6);
    Flag("1.1.0", GRaceDatabase::kCompleted_ContextCareer);
    Bytes saved = Save();
    // A stored count above 300 is clamped, not refused; a bad marker kind refuses the whole load.
    testsupport::SaveWriter().U32(L::kRaceResults, 5000).U32(L::kMarkers, 99).Apply(saved);
    Races().ClearRaceScores();
    GManager::Get()->AddSMS(20);
    const Bytes gameplay = Gameplay();
    EXPECT_FALSE(mDatabase.LoadUserProfileFromBuffer(saved.data(), static_cast<int>(saved.size()), 0));
    EXPECT_FALSE(Races().CheckRaceScoreFlags(Attrib::StringHash32("1.1.0"), GRaceDatabase::kCompleted_ContextCareer));
    EXPECT_EQ(Gameplay(), gameplay);

    // A gameplay block its manager refuses refuses the whole load; a block of zeros (a save made
    // without a manager) is skipped.
    testsupport::SaveWriter().U32(L::kMarkers, 0).U32(L::kGameplay + 16, 0x12345678u).Apply(saved);
    EXPECT_FALSE(mDatabase.LoadUserProfileFromBuffer(saved.data(), static_cast<int>(saved.size()), 0));
    EXPECT_FALSE(Races().CheckRaceScoreFlags(Attrib::StringHash32("1.1.0"), GRaceDatabase::kCompleted_ContextCareer));
    EXPECT_EQ(Gameplay(), gameplay);
    Bytes zeros = saved;
    std::fill(zeros.begin() + L::kGameplay, zeros.begin() + L::kGameplay + GManager::kSaveBlockSize, 0);
    testsupport::SaveWriter::Sign(zeros);
    EXPECT_TRUE(mDatabase.LoadUserProfileFromBuffer(zeros.data(), static_cast<int>(zeros.size()), 0));
    EXPECT_EQ(Gameplay(), gameplay);

    testsupport::SaveWriter().U32(L::kGameplay + 16, 0x656D6147u).Apply(saved);
    EXPECT_TRUE(mDatabase.LoadUserProfileFromBuffer(saved.data(), static_cast<int>(saved.size()), 0));
    EXPECT_TRUE(Races().CheckRaceScoreFlags(Attrib::StringHash32("1.1.0"), GRaceDatabase::kCompleted_ContextCareer));
    EXPECT_NE(Gameplay(), gameplay) << "the saved block, without the pending message, came back";
}

TEST_F(SaveGameplayOwnProcessTest, CompletionCountsBinRacesAndChallengeRaces)
{
    Build(6);
    Flag("1.0.0", GRaceDatabase::kCompleted_ContextCareer);
    Flag("1.3.0", GRaceDatabase::kCompleted_ContextCareer);
    Flag("1.5.0", GRaceDatabase::kCompleted_ContextCareer); // not one of the bin's races
    Flag("1.4.0", GRaceDatabase::kCompleted_ContextQuickRace);
    Flag("19.8.31", GRaceDatabase::kCompleted_ContextQuickRace);
    const GameCompletionStats stats = mDatabase.GetGameCompletionStats();
    EXPECT_EQ(stats.m_nCareer, 50);
    EXPECT_EQ(stats.m_nTotalChallengeRaces, 1);
    EXPECT_EQ(stats.m_nCompletedChallengeRaces, 1);
    EXPECT_EQ(stats.m_nChallenge, 100);
    EXPECT_EQ(stats.m_nOverall, 55);
}

// The career's figure is its bins' races and every milestone together, a milestone counting done
// once awarded: a career that has won every race of its bins is not complete while its milestones
// are not. Bins past 16 count nothing.
TEST_F(SaveGameplayOwnProcessTest, CompletionCountsMilestonesWithTheBinsRaces)
{
    milestones = 4;
    Build(5);
    for (const char *id : {"1.0.0", "1.1.0", "1.2.0", "1.3.0", "17.1.0"})
        Flag(id, GRaceDatabase::kCompleted_ContextCareer);
    EXPECT_EQ(mDatabase.GetGameCompletionStats().m_nCareer, 50) << "4 races of 8";
    GManager::Get()->FindMilestone(Attrib::StringToKey("ms_1"))->mState = GMilestone::kState_Awarded;
    for (const char *open : {"ms_2", "ms_3"})
        GManager::Get()->FindMilestone(Attrib::StringToKey(open))->mState = GMilestone::kState_Available;
    const GameCompletionStats stats = mDatabase.GetGameCompletionStats();
    EXPECT_EQ(stats.m_nCareer, 62) << "5 of 8, truncated: the open milestones are not done";
    EXPECT_EQ(stats.m_nOverall, 43) << "62 x 0.7 and no challenge or rap sheet";
}
} // namespace
