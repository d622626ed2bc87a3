// The save buffer with the gameplay side running: the race catalogue's score records (at most
// 300) and the gameplay manager's block go through the buffer, a refused buffer leaves both as
// they were, and the completion figures count the catalogue's races. A process of their own: a
// catalogue of 301 races takes one block of about 480 KB, which the profile folder's other tests,
// in a shuffled order, can leave no room for in the tests' 16-MB region.
#include "attrib/attrib_key.h"
#include "gameplay/gameplay_fixture.h"
#include "gameplay/gmanager.h"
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
    // race 4 a challenge-series race, and "19.8.31" a challenge race the figures leave out.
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
        PutPack(pack);
        StartUp();
    }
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
} // namespace
