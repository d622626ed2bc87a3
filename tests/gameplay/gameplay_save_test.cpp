/*
 * Checks how the manager's gameplay state is written into a fixed-size save block and read back.
 * Play() gives the manager state worth saving, and Save() and Load() go through it.
 * GameplaySaveWriter builds the same layout independently, so a test can compare bytes with a
 * second implementation or hand Load() a block the manager would not write itself. A load is
 * expected to be all or nothing: digest, header and section sizes must pass before any state
 * changes. The last two tests call the block functions directly, without the fixture.
 */
#include "gameplay/gameplay_save.h"

#include "attrib/attrib_key.h"
#include "data/md5.h"
#include "gameplay/gmanager.h"
#include "gameplay/gmilestone.h"
#include "gameplay/gspeed_trap.h"
#include "gameplay/race_database_entry.h"
#include "gameplay_fixture.h"
#include "profile/fe_database_entry.h"
#include "profile/memory_card.h"
#include "support/gameplay_save_writer.h"
#include "support/race_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace gameplay_save_test
{
using testsupport::GameplaySaveWriter;

uint32_t Key(const char *name)
{
    return Attrib::StringToKey(name);
}

// Takes the most significant byte first, whatever the host's byte order: bytes 00 00 00 08 give 8.
// The caller keeps at + 3 inside the block, since nothing here checks it.
uint32_t WordAt(const std::vector<uint8_t> &block, size_t at)
{
    return uint32_t(block[at]) << 24 | uint32_t(block[at + 1]) << 16 | uint32_t(block[at + 2]) << 8 | block[at + 3];
}

// A gameplay pack with two tracked-value types ("pursuit_length" a counter, "evade_time" a time to
// beat), three milestones (bins 3, 3, 4), two speed traps (bins 3 and 4), a marker and race bin 3;
// the first profile's mailbox for the pending messages.
class GameplaySaveTest : public testsupport::GameplayTest
{
  protected:
    void SetUp() override
    {
        GameplayTest::SetUp();
        testsupport::GameplayPackWriter pack;
        testsupport::DeclareRaceFields(pack);
        pack.Schema()
            .Class("gameplay")
            .Field("GoalEasy", "float")
            .Field("ThreshholdSpeed", "float")
            .Field("CameraModelMarker", "GCollectionKey");
        pack.MilestoneType("pursuit_length", 1);
        pack.MilestoneType("evade_time", 2);
        pack.Collection("gpcore", "mark", "marker");
        pack.Template("milestone");
        Milestone(pack, "m_a", "pursuit_length", 3, 10.0f);
        Milestone(pack, "m_b", "evade_time", 3, 30.0f);
        Milestone(pack, "m_c", "pursuit_length", 4, 20.0f);
        // The order of Children fixes the indices the tests use: GetMilestone(0) is m_a, 1 is m_b
        // and 2 is m_c. The speed traps below follow the same rule.
        pack.Collection("gpcore", "milestones")
            .SetArray("Children", std::vector<testsupport::AttribValue>{testsupport::CollectionKey("m_a"),
                                                                        testsupport::CollectionKey("m_b"),
                                                                        testsupport::CollectionKey("m_c")});
        pack.Template("speedtrap", "trigger");
        pack.Collection("gpcore", "trap_a", "speedtrap")
            .Set("BinIndex", 3)
            .Set("ThreshholdSpeed", 100.0f)
            .Set("CameraModelMarker", testsupport::CollectionKey("mark"));
        pack.Collection("gpcore", "trap_b", "speedtrap").Set("BinIndex", 4).Set("ThreshholdSpeed", 50.0f);
        pack.Collection("gpcore", "speedtraps")
            .SetArray("Children", std::vector<testsupport::AttribValue>{testsupport::CollectionKey("trap_a"),
                                                                        testsupport::CollectionKey("trap_b")});
        testsupport::RaceBinDesc bin;
        bin.name = "bin_3";
        bin.vault = "bin3";
        bin.binIndex = 3;
        testsupport::AddRaceBin(pack, bin);
        // The pack must be in place before StartUp(), because the manager's milestone, trap and
        // value tables come from it.
        PutPack(pack);
        StartUp();
        // The global points at a member of this fixture, so TearDown() clears it before the
        // fixture, and the database with it, is destroyed.
        FEDatabase = &mDatabase;
    }
    void TearDown() override
    {
        FEDatabase = nullptr;
        GameplayTest::TearDown();
    }
    static void Milestone(testsupport::GameplayPackWriter &pack, const char *name, const char *type, int bin,
                          float goal)
    {
        pack.Collection("gpcore", name, "milestone")
            .Set("MilestoneName", testsupport::AttribValue::String(type))
            .Set("BinIndex", bin)
            .Set("GoalEasy", goal);
    }

    GManager &Manager() { return *GManager::Get(); }
    // The block starts as 0xCD bytes, so anything the save leaves untouched shows where a test
    // expects data or zero. The result goes to mSaved because the block is examined after a failed
    // save too; the next Save() overwrites it.
    std::vector<uint8_t> Save(unsigned int size = GManager::kSaveBlockSize)
    {
        std::vector<uint8_t> block(size, 0xCD);
        mSaved = Manager().SaveGameplayData(block.data(), size);
        return block;
    }
    bool Load(const std::vector<uint8_t> &block)
    {
        return Manager().LoadGameplayData(block.data(), static_cast<unsigned int>(block.size()));
    }
    std::vector<int> Pending()
    {
        return std::vector<int>(Manager().GetPendingSMS().begin(), Manager().GetPendingSMS().end());
    }
    // The bin progress block the race database writes now.
    static std::vector<uint8_t> Bins()
    {
        // 64 bytes is scratch room for the pack's single bin. SerializeBins() returns how many it
        // wrote and the vector shrinks to that, so its size is also the byte count expected in the
        // header.
        std::vector<uint8_t> bins(64);
        bins.resize(GRaceDatabase::mObj->SerializeBins(bins.data(), static_cast<unsigned int>(bins.size())));
        return bins;
    }

    // A writer holding the manager's tables as they are (the reset's timers, the vault's records).
    GameplaySaveWriter Described()
    {
        // Object states, hiding spots, messages and markers stay at the writer's defaults. A test
        // adds the ones it expects, and a block built from this alone carries no messages.
        GameplaySaveWriter save;
        for (unsigned int i = 0; i < GManager::kNumTimers; ++i)
        {
            const GEventTimer &t = Manager().GetTimer(i);
            save.timers.push_back({t.GetInterval(), t.IsRunning() ? 1u : 0u, t.GetElapsed(), t.GetName()});
        }
        for (uint32_t key : {Key("pursuit_length"), Key("evade_time")})
            save.trackedValues.push_back({key, Manager().GetValue(key), Manager().GetBestValue(key),
                                          Manager().GetIsBiggerValueBetter(key) ? 1u : 0u});
        // The saved block lists tracked values by rising key. Hashes need not follow the order of
        // the names above, so the byte comparison depends on this sort.
        std::sort(save.trackedValues.begin(), save.trackedValues.end(),
                  [](const auto &a, const auto &b) { return a.typeKey < b.typeKey; });
        for (unsigned int i = 0; i < Manager().GetNumMilestones(); ++i)
        {
            const GMilestone &m = *Manager().GetMilestone(i);
            save.milestones.push_back(
                {m.mTypeKey, m.mChallengeKey, m.mState, m.mFlags, m.mBinNumber, m.mRequiredValue, m.mRecordedValue});
        }
        for (unsigned int i = 0; i < Manager().GetNumSpeedTraps(); ++i)
        {
            const GSpeedTrap &t = *Manager().GetSpeedTrap(i);
            save.speedTraps.push_back(
                {t.mFlags, t.mBinNumber, t.mSpeedTrapKey, t.mCameraMarkerKey, t.mRequiredValue, t.mRecordedValue});
        }
        save.bins = Bins();
        return save;
    }
    // A gameplay state touching every section.
    void Play()
    {
        unsigned char *data = Manager().AllocObjectStateBlock(Key("m_a"), 5, true);
        memcpy(data, "vars!", 5);
        Manager().AllocObjectStateBlock(Key("m_b"), 3, false); // a session block is not saved
        // Setting the timer before the update leaves it running with 0.5 of its 2.0 elapsed, so
        // interval, flag and elapsed time are all nonzero in the block.
        Manager().SetTimer("lap", 2.0f);
        Manager().UpdateTimers(0.5f);
        Manager().TrackValue("pursuit_length", 12.0f);
        Manager().EnableBinMilestones(3);
        Manager().EnableBinSpeedTraps(3);
        GRaceDatabase::mObj->GetBinNumber(3)->SetRacesWon(2);
        for (int id : {20, 21, 22})
            Manager().AddSMS(id);
        Manager().SetFreeRoamStartMarker(Key("mark"));
    }

    cFrontendDatabase mDatabase;
    bool mSaved = false;
};

TEST_F(GameplaySaveTest, ASavedBlockIsLaidOutFieldByField)
{
    Play();
    const std::vector<uint8_t> block = Save();
    ASSERT_TRUE(mSaved);

    // This reads the manager after the save, so it matches the block only while nothing between
    // the two calls changes a timer, value or record.
    GameplaySaveWriter expected = Described();
    expected.objectStates.push_back({Key("m_a"), {'v', 'a', 'r', 's', '!'}, {}});
    expected.sms = {20, 21, 22};
    expected.startMarker = Key("mark");
    EXPECT_EQ(block, expected.Build()) << "the block differs from the independent writer's";

    // From byte 16 on: the magic, the version, the counts of persistent blocks, timers, tracked
    // values, milestones and speed traps, a zero, the number of hiding-spot flags, the bytes of
    // bin progress and the number of messages. Eleven words end at byte 60.
    const uint32_t header[] = {0x656D6147, 8, 1, 8, 2, 3, 2, 0, 512, static_cast<uint32_t>(Bins().size()), 3};
    for (size_t i = 0; i < std::size(header); ++i)
        EXPECT_EQ(WordAt(block, 16 + 4 * i), header[i]) << "header word at byte " << 16 + 4 * i;
    EXPECT_EQ(block[16], 0x65);
    for (size_t at = 60; at < 128; ++at)
        ASSERT_EQ(block[at], 0) << at;
    // A persistent block is a key, a size and the data, padded to 16 bytes. Here 8 + 5 = 13 bytes
    // take 16, so the timers begin at 128 + 16 = 144.
    EXPECT_EQ(WordAt(block, 128), Key("m_a")) << "the persistent block first";
    EXPECT_EQ(WordAt(block, 132), 5u);
    EXPECT_EQ(expected.offsets.timers, 144u) << "(5 + 23) & ~15 bytes on";
    EXPECT_EQ(WordAt(block, 148), 1u) << "the running lap timer, a 32-bit flag";
    // 512 flags at 8 to a byte fill 64 bytes, which needs no padding.
    EXPECT_EQ(expected.offsets.bins, expected.offsets.hidingSpots + 64);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(WordAt(block, expected.offsets.sms + 4 * i), 20u + i);
    for (size_t at : {expected.offsets.trackedValues, expected.offsets.milestones, expected.offsets.speedTraps,
                      expected.offsets.hidingSpots, expected.offsets.bins, expected.offsets.sms,
                      expected.offsets.startMarker, expected.offsets.safeHouseMarker})
        EXPECT_EQ(at % 16, 0u) << at;
    for (size_t at = expected.offsets.end; at < block.size(); ++at)
        ASSERT_EQ(block[at], 0) << "zero after the last section: " << at;
    // The first 16 bytes hold the MD5 of everything after them, the zero padding included, so the
    // digest depends on the size of the block as well as its content.
    MD5 digest;
    digest.Update(block.data() + 16, static_cast<int>(block.size() - 16));
    EXPECT_EQ(memcmp(block.data(), digest.GetRaw(), 16), 0);
}

TEST_F(GameplaySaveTest, ALoadedBlockReplacesEverythingAndSavesBackTheSame)
{
    Play();
    const std::vector<uint8_t> first = Save();
    ASSERT_TRUE(mSaved);
    Manager().ResetAllGameplayData();
    EXPECT_FALSE(Manager().GetTimer(0).IsRunning());
    EXPECT_TRUE(Pending().empty());
    EXPECT_EQ(Manager().GetFreeRoamStartMarker(), 0u);
    Manager().SetTimer("old", 1.0f); // not in the block: gone after the load

    ASSERT_TRUE(Load(first));
    EXPECT_STREQ(Manager().GetTimer(0).GetName(), "lap");
    EXPECT_TRUE(Manager().GetTimer(0).IsRunning());
    EXPECT_FLOAT_EQ(Manager().GetTimer(0).GetElapsed(), 0.5f);
    // SetTimer() finds a running timer by its name hash. Had only the text been restored, this
    // call would take a second slot and timer 1 would be running.
    ASSERT_TRUE(Manager().SetTimer("lap", 2.0f));
    EXPECT_FALSE(Manager().GetTimer(1).IsRunning()) << "the name hash came back with the name";
    EXPECT_EQ(Pending(), (std::vector<int>{20, 21, 22}));
    EXPECT_FLOAT_EQ(Manager().GetBestValue(Key("pursuit_length")), 12.0f);
    EXPECT_TRUE(Manager().GetMilestone(0)->GetIsAvailable());
    EXPECT_TRUE(Manager().GetSpeedTrap(0)->GetIsActive());
    EXPECT_EQ(Manager().GetFreeRoamStartMarker(), Key("mark"));
    const unsigned char *vars = Manager().GetObjectStateBlock(Key("m_a"));
    ASSERT_NE(vars, nullptr);
    EXPECT_EQ(memcmp(vars, "vars!", 5), 0);
    EXPECT_EQ(Manager().GetObjectStateBlock(Key("m_b")), nullptr) << "session blocks went with the reset";

    // The SetTimer() call above restarted lap from 0, so 0.5 brings it back to the elapsed time in
    // the first save and the two blocks can match byte for byte.
    Manager().UpdateTimers(0.5f);
    EXPECT_EQ(Save(), first);
}

TEST_F(GameplaySaveTest, HidingSpotsAndBinsRoundTripFromAWrittenBlock)
{
    GameplaySaveWriter save = Described();
    // Spot n is bit n % 32 of word n / 32, counted from the lowest bit. Word 0 therefore marks
    // spots 0 and 31, and bit 30 of word 15 is spot 15 * 32 + 30 = 510.
    save.hidingSpotWords[0] = 0x80000001u;
    save.hidingSpotWords[15] = 0x40000000u;
    GRaceDatabase::mObj->GetBinNumber(3)->SetCompletedChallenges(4);
    save.bins = Bins();
    // The bin goes back to 0 once its bytes are taken, so the 4 checked after the load can only
    // come from the block.
    GRaceDatabase::mObj->GetBinNumber(3)->SetCompletedChallenges(0);
    const std::vector<uint8_t> block = save.Build();

    ASSERT_TRUE(Load(block));
    for (unsigned int spot : {0u, 31u, 510u})
        EXPECT_TRUE(Manager().GetHidingSpotFound(spot)) << spot;
    for (unsigned int spot : {1u, 30u, 511u, 512u})
        EXPECT_FALSE(Manager().GetHidingSpotFound(spot)) << spot;
    EXPECT_EQ(GRaceDatabase::mObj->GetBinNumber(3)->GetCompletedChallenges(), 4u);
    EXPECT_EQ(Save(), block);
}

TEST_F(GameplaySaveTest, ADamagedForeignOrOlderBlockChangesNothing)
{
    Play();
    const std::vector<uint8_t> good = Save();
    // Message 40 is added after the save and is in none of the blocks, so a load that went through
    // would lose it.
    Manager().AddSMS(40);
    struct Case
    {
        const char *what;
        std::vector<uint8_t> block;
    };
    std::vector<uint8_t> flipped = good;
    flipped[good.size() / 2] ^= 0x01;
    GameplaySaveWriter older = Described();
    older.version = 7;
    GameplaySaveWriter foreign = Described();
    // The expected magic with its four bytes in the opposite order.
    foreign.magic = 0x47616D65;
    GameplaySaveWriter unstamped = Described();
    unstamped.stamp = false;
    const Case cases[] = {
        {"one data byte changed", flipped},          {"version 7", older.Build()},
        {"another magic", foreign.Build()},          {"no digest", unstamped.Build()},
        {"under 128 bytes", Described().Build(127)},
    };
    for (const Case &c : cases)
    {
        EXPECT_FALSE(Load(c.block)) << c.what;
        EXPECT_EQ(Pending(), (std::vector<int>{20, 21, 22, 40})) << c.what;
        EXPECT_TRUE(Manager().GetTimer(0).IsRunning()) << c.what;
    }
    // The version is a minimum: 7 is refused, while 8 and 9 load. This block has no messages, so
    // the empty list shows that the load replaced the four pending ones.
    GameplaySaveWriter newer = Described();
    newer.version = 9;
    EXPECT_TRUE(Load(newer.Build())) << "a later version loads";
    EXPECT_TRUE(Pending().empty());
}

TEST_F(GameplaySaveTest, RecordsAreMatchedByKeyAndTheVaultKeepsTheFlags)
{
    GameplaySaveWriter save = Described();
    // Milestones saved in another order, one of a challenge the vault no longer has.
    save.milestones = {{Key("pursuit_length"), Key("m_c"), GMilestone::kState_Awarded, 1, 4, 20.0f, 25.0f},
                       {Key("pursuit_length"), Key("gone"), GMilestone::kState_Awarded, 1, 9, 1.0f, 1.0f},
                       {Key("pursuit_length"), Key("m_a"), GMilestone::kState_DonePendingEscape, 1, 3, 10.0f, 0.0f}};
    save.speedTraps = {{GSpeedTrap::kFlag_Unlocked | GSpeedTrap::kFlag_Completed, 4, Key("trap_b"), 0, 13.9f, 20.0f}};
    // A type the vault no longer defines; the counter saved with other flags.
    save.trackedValues = {{Key("nosuchtype"), 5.0f, 5.0f, 1}, {Key("pursuit_length"), 7.0f, 9.0f, 0}};
    ASSERT_TRUE(Load(save.Build()));

    EXPECT_EQ(Manager().GetMilestone(0)->GetChallengeKey(), Key("m_a"));
    EXPECT_TRUE(Manager().GetMilestone(0)->GetIsDonePendingEscape());
    EXPECT_TRUE(Manager().GetMilestone(1)->GetIsLocked()) << "m_b had no record: as the reset left it";
    EXPECT_TRUE(Manager().GetMilestone(2)->GetIsAwarded());
    EXPECT_FLOAT_EQ(Manager().GetMilestone(2)->GetRecordedPassValue(), 25.0f);
    EXPECT_EQ(Manager().GetNumMilestones(), 3u);
    EXPECT_TRUE(Manager().GetSpeedTrap(1)->GetIsCompleted());
    EXPECT_FLOAT_EQ(Manager().GetSpeedTrap(1)->GetRecordedPassSpeed(), 20.0f);
    EXPECT_TRUE(Manager().GetSpeedTrap(0)->GetIsLocked());

    EXPECT_EQ(Manager().GetNumMilestoneTypes(), 2u);
    EXPECT_FLOAT_EQ(Manager().GetValue(Key("pursuit_length")), 7.0f);
    EXPECT_FLOAT_EQ(Manager().GetBestValue(Key("pursuit_length")), 9.0f);
    EXPECT_TRUE(Manager().GetIsBiggerValueBetter(Key("pursuit_length"))) << "flags stay the vault's";
    EXPECT_FLOAT_EQ(Manager().GetValue(Key("nosuchtype")), -1.0f);
}

TEST_F(GameplaySaveTest, MarkersAndMessagesAreTakenOnlyWhenTheyNameSomething)
{
    GameplaySaveWriter save = Described();
    // No marker in the pack has this key, so it loads as 0. The load still succeeds, and the other
    // marker is judged on its own.
    save.startMarker = Key("nowhere");
    save.safeHouseMarker = Key("mark");
    // 200 and the second 22 are skipped and the rest keep their order, which gives {22, 21, 20}.
    save.sms = {22, 200, 21, 22, 20}; // an id without a record, a repeat
    ASSERT_TRUE(Load(save.Build()));
    EXPECT_EQ(Manager().GetFreeRoamStartMarker(), 0u);
    EXPECT_EQ(Manager().GetFreeRoamFromSafeHouseStartMarker(), Key("mark"));
    EXPECT_EQ(Pending(), (std::vector<int>{22, 21, 20}));
}

TEST_F(GameplaySaveTest, FewerHidingFlagsStillLeaveTheirWholeRoom)
{
    GameplaySaveWriter save = Described();
    save.counts.hidingSpotFlags = 8; // one byte: the top byte of the first word
    // Words are stored most significant byte first, so the one counted byte is bits 24 to 31 of
    // word 0. The low 0xFF of this word and all of word 1 are in the block but beyond the count,
    // so spots 0 and 32 stay unfound.
    save.hidingSpotWords[0] = 0xFF0000FFu;
    save.hidingSpotWords[1] = 0xFFFFFFFFu;
    // The message lies after the flags. A reader that moved on by the counted byte instead of the
    // full 64 would look for it in the wrong place.
    save.sms = {21};
    ASSERT_TRUE(Load(save.Build()));
    EXPECT_TRUE(Manager().GetHidingSpotFound(24));
    EXPECT_TRUE(Manager().GetHidingSpotFound(31));
    EXPECT_FALSE(Manager().GetHidingSpotFound(0));
    EXPECT_FALSE(Manager().GetHidingSpotFound(32));
    EXPECT_EQ(Pending(), std::vector<int>{21}) << "the sections after the flags read in step";
}

TEST_F(GameplaySaveTest, CountsOverATablesCapacityReadOnlyItsWorth)
{
    GameplaySaveWriter save = Described();
    // Described() already supplies kNumTimers entries, 8 by the header test, so this is one too
    // many. The reader has to drop it yet include it in the section's length, or the message after
    // it would be read from the wrong offset.
    save.timers.push_back({9.0f, 1, 0.0f, "ninth"});
    save.timers[7] = {3.0f, 1, 1.0f, "eighth"};
    save.sms = {21};
    ASSERT_TRUE(Load(save.Build()));
    EXPECT_STREQ(Manager().GetTimer(7).GetName(), "eighth");
    EXPECT_EQ(Pending(), std::vector<int>{21}) << "the ninth timer was stepped over";
}

TEST_F(GameplaySaveTest, AHostileBlockIsRejectedWithNothingChanged)
{
    Play();
    struct Case
    {
        const char *what;
        // Changes the writer before Build(), so the digest is made over the changed block and
        // matches it. The load must then be refused for its sizes alone.
        void (*spoil)(GameplaySaveWriter &);
        size_t size;
    };
    // Several numbers are chosen to look small once they wrap at 32 bits. 0x10000000 tracked
    // values of 16 bytes wrap to 0 bytes, 0x0CCCCCCD milestones of 20 bytes to 4, and 0x40000000
    // messages of 4 bytes to 0. The block size 0xFFFFFFF0 plus 23 wraps to 7, which rounds down to
    // 0. A check on the wrapped product would let such sections through.
    const Case cases[] = {
        {"timers past the end", [](GameplaySaveWriter &s) { s.counts.timers = 1000; }, 0x4000},
        {"a block size past the end", [](GameplaySaveWriter &s) { s.objectStates[0].size = 0xFFFFFFF0u; }, 0x4000},
        {"blocks counted past the end", [](GameplaySaveWriter &s) { s.counts.persistent = 0x7FFFFFFFu; }, 0x4000},
        {"tracked values wrapping to 0 bytes", [](GameplaySaveWriter &s) { s.counts.trackedValues = 0x10000000u; },
         0x4000},
        {"milestones wrapping to 4 bytes", [](GameplaySaveWriter &s) { s.counts.milestones = 0x0CCCCCCDu; }, 0x4000},
        {"all the speed traps one could count", [](GameplaySaveWriter &s) { s.counts.speedTraps = 0xFFFFFFFFu; },
         0x4000},
        {"bin progress past the end", [](GameplaySaveWriter &s) { s.counts.binBytes = 0x4000; }, 0x4000},
        {"messages wrapping to 0 bytes", [](GameplaySaveWriter &s) { s.counts.sms = 0x40000000u; }, 0x4000},
        {"a block too short for the markers", [](GameplaySaveWriter &) {}, 600},
    };
    for (const Case &c : cases)
    {
        GameplaySaveWriter save = Described();
        // Added before spoil() runs, because one case writes to objectStates[0]. The live state
        // has no block under m_c, so finding one afterwards would mean a load that was partly
        // applied.
        save.objectStates.push_back({Key("m_c"), std::vector<uint8_t>(40, 0xAB), {}});
        save.sms = {22};
        c.spoil(save);
        EXPECT_FALSE(Load(save.Build(c.size))) << c.what;
        EXPECT_EQ(Pending(), (std::vector<int>{20, 21, 22})) << c.what;
        EXPECT_STREQ(Manager().GetTimer(0).GetName(), "lap") << c.what;
        EXPECT_EQ(Manager().GetObjectStateBlock(Key("m_c")), nullptr) << c.what;
        EXPECT_NE(Manager().GetObjectStateBlock(Key("m_a")), nullptr) << c.what;
        EXPECT_EQ(Manager().GetFreeRoamStartMarker(), Key("mark")) << c.what;
    }
}

TEST_F(GameplaySaveTest, ASaveThatWouldOverflowFailsWithAZeroDigest)
{
    // Persistent blocks may fill the object-state buffer, which is as large as the save block.
    ASSERT_NE(Manager().AllocObjectStateBlock(Key("m_a"), 16000, true), nullptr);
    std::vector<uint8_t> block = Save();
    EXPECT_FALSE(mSaved);
    // A failed save clears the whole block, including sections that did fit, and Load() then
    // refuses the zero digest.
    EXPECT_EQ(block, std::vector<uint8_t>(block.size(), 0)) << "nothing half-written, the digest zero";
    EXPECT_FALSE(Load(block));

    Manager().ClearObjectStateBlock(Key("m_a"));
    // This state takes (15800 + 23) & ~15 = 15808 bytes, so it ends at 128 + 15808 = 15936 and the
    // failure comes from a later section.
    ASSERT_NE(Manager().AllocObjectStateBlock(Key("m_a"), 15800, true), nullptr);
    block = Save();
    EXPECT_FALSE(mSaved) << "the block fits, the timers after it do not";
    EXPECT_EQ(block, std::vector<uint8_t>(block.size(), 0));

    Manager().ClearObjectStateBlock(Key("m_a"));
    block = Save(100);
    EXPECT_FALSE(mSaved) << "under 128 bytes";
    EXPECT_EQ(block, std::vector<uint8_t>(100, 0));
    GameplaySaveWriter expected = Described();
    const std::vector<uint8_t> whole = expected.Build();
    // The offsets are filled in by Build(), so they can be read only after it.
    const unsigned int end = static_cast<unsigned int>(expected.offsets.end);
    block = Save(end);
    EXPECT_TRUE(mSaved) << "a block that ends with the last marker";
    // The digests are left out of the comparison because they cover different lengths: Build()
    // makes a full-size block, while this save stops at end.
    EXPECT_EQ(std::vector<uint8_t>(block.begin() + 16, block.end()),
              std::vector<uint8_t>(whole.begin() + 16, whole.begin() + end));
    block = Save(end - 1);
    EXPECT_FALSE(mSaved) << "the last marker passes the end";
    EXPECT_EQ(block, std::vector<uint8_t>(end - 1, 0));
}

TEST_F(GameplaySaveTest, TheProfileHandsOverItsGameplayPart)
{
    CareerSettings &career = mDatabase.GetUserProfile(0)->TheCareerSettings;
    Play();
    std::vector<uint8_t> part(GManager::kSaveBlockSize, 0xCD);
    ASSERT_TRUE(career.SaveGameplayData(part.data()));
    // Resetting the profile also empties the pending messages, so the ones seen after the load
    // must come from part.
    mDatabase.DefaultProfile();
    EXPECT_TRUE(Pending().empty()) << "a default profile has a new profile's gameplay data";
    EXPECT_TRUE(MemoryCard::IsClearForAutoSave());
    career.LoadGameplayData(part.data());
    EXPECT_EQ(Pending(), (std::vector<int>{20, 21, 22}));

    // Without a manager the save still reports success but overwrites the earlier contents of part
    // with zeros.
    GManager::Shutdown();
    ASSERT_TRUE(career.SaveGameplayData(part.data()));
    EXPECT_EQ(part, std::vector<uint8_t>(part.size(), 0)) << "no manager: zeros";
    career.LoadGameplayData(part.data()); // skipped
    EXPECT_FALSE(MemoryCard::IsClearForAutoSave());
}

TEST(GameplaySaveBlock, SectionsArePlacedAgainstTheEnd)
{
    GameplaySaveWriter save;
    // 9 bytes of data take (9 + 23) & ~15 = 32, so the timers start at 128 + 32 = 160.
    save.objectStates.push_back({1, std::vector<uint8_t>(9, 1), {}});
    save.timers.resize(8, {1.0f, 0, 0.0f, ""});
    save.sms = {5, 6};
    const std::vector<uint8_t> block = save.Build(1024);
    SavedGameplayDataHeader header;
    header.Read(block.data());
    GameplaySaveSections sections;
    ASSERT_TRUE(MeasureGameplayBlock(block.data(), 1024, header, sections));
    EXPECT_EQ(sections.mPersistent.mAt, 128u);
    EXPECT_EQ(sections.mTimers.mAt, save.offsets.timers);
    EXPECT_EQ(sections.mHidingSpots.mAt, save.offsets.hidingSpots);
    // This count is in bytes, 64 for 512 flags, whereas the header counts the flags themselves.
    EXPECT_EQ(sections.mHidingSpots.mCount, 64u);
    EXPECT_EQ(sections.mPendingSMS.mAt, save.offsets.sms);
    EXPECT_EQ(sections.mPendingSMS.mCount, 2u);
    EXPECT_EQ(sections.mSafeHouseMarkerAt, save.offsets.safeHouseMarker);
    EXPECT_EQ(sections.mEnd, save.offsets.end);
    // The last marker ends exactly at the end; a byte less and it passes.
    EXPECT_TRUE(MeasureGameplayBlock(block.data(), static_cast<unsigned int>(save.offsets.end), header, sections));
    EXPECT_FALSE(MeasureGameplayBlock(block.data(), static_cast<unsigned int>(save.offsets.end - 1), header, sections));
}
TEST(GameplaySaveBlock, ABlockWithNothingAfterItsDigestHasNone)
{
    // A digest needs at least one byte after its own 16. At size 16 nothing is stamped and the
    // check fails; at 17 there is one byte to digest, and both succeed.
    unsigned char block[17] = {};
    StampGameplayBlock(block, 16);
    EXPECT_EQ(block[0], 0) << "nothing written";
    EXPECT_FALSE(CheckGameplayBlockDigest(block, 16));
    StampGameplayBlock(block, 17);
    EXPECT_TRUE(CheckGameplayBlockDigest(block, 17));
}
} // namespace gameplay_save_test
