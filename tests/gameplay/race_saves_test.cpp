/*
 * Checks the byte layout of saved race records and of the bin progress block, and how the readers
 * behave when given less than they expect. The layout tests compare the bytes the code writes with
 * the same values laid down by BeWriter, then read them back, so matching mistakes in writer and
 * reader cannot cancel out. The block tests hand Taken::Take to Walk as its callback, which
 * collects the bins in the order they are visited. Damaged blocks come from a table that pairs
 * each one with the bins, byte count and report expected.
 */
#include "gameplay/race_saves.h"

#include "support/be_writer.h"
#include "support/report_log.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
using testsupport::BeWriter;

TEST(RaceSaveInfo, IsWrittenFieldByFieldMostSignificantByteFirst)
{
    GRaceSaveInfo info{};
    info.mRaceHash = 0x11223344u;
    info.mFlags = 0x0000000Au;
    info.mHighScores.mBestTime = 61.0f;
    info.mTopSpeed = 0x5566;
    info.mAverageSpeed = 0x7788;
    unsigned char bytes[GRaceSaveInfo::kBytes];
    info.Write(bytes);
    // The fields add up to 4 + 4 + 4 + 2 + 2 = 16 bytes. The whole array is compared, so a change
    // of kBytes or of the field order fails here.
    const std::vector<uint8_t> expected =
        BeWriter().U32(0x11223344u).U32(10).Float(61.0f).U16(0x5566).U16(0x7788).Data();
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + sizeof(bytes)), expected);

    const GRaceSaveInfo back = GRaceSaveInfo::Read(bytes);
    EXPECT_EQ(back.mRaceHash, info.mRaceHash);
    EXPECT_EQ(back.mFlags, info.mFlags);
    EXPECT_EQ(back.mHighScores.mBestTime, 61.0f);
    EXPECT_EQ(back.mTopSpeed, info.mTopSpeed);
    EXPECT_EQ(back.mAverageSpeed, info.mAverageSpeed);
}

TEST(RaceSaveInfo, ReadsOnlyTheWholeRecordsItIsGivenUpToTheLimit)
{
    BeWriter w;
    // The third word goes in as a whole number and is read below as mBestPoints; the test above
    // has mBestTime at the same offset.
    for (uint32_t hash = 1; hash <= 3; ++hash)
        w.U32(hash).U32(0).U32(hash * 100).U16(0).U16(0);
    std::vector<uint8_t> bytes = w.Data();
    GRaceSaveInfo out[3] = {};
    // Two and a half records: the half is not read.
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 40);
    EXPECT_EQ(ReadRaceSaveInfos(cut.data(), static_cast<unsigned int>(cut.size()), out, 3), 2u);
    EXPECT_EQ(out[1].mRaceHash, 2u);
    EXPECT_EQ(out[1].mHighScores.mBestPoints, 200u);
    // Still zero from the initialiser, so the eight bytes left over did not reach the third entry.
    EXPECT_EQ(out[2].mRaceHash, 0u);
    // Three whole records are supplied here, and the limit of one is what stops the read.
    EXPECT_EQ(ReadRaceSaveInfos(bytes.data(), static_cast<unsigned int>(bytes.size()), out, 1), 1u);
}

struct Taken
{
    std::vector<std::pair<unsigned int, std::pair<uint16_t, uint16_t>>> bins;
    // Static so that it can serve as a plain callback; the Taken to fill comes back through the
    // context pointer.
    static void Take(void *context, unsigned int binNumber, const unsigned char *stats)
    {
        uint16_t challenges, wins;
        GRaceBinProgress::ReadStats(stats, &challenges, &wins);
        static_cast<Taken *>(context)->bins.push_back({binNumber, {challenges, wins}});
    }
};

TEST(RaceBinProgress, WrittenBlockWalksBackWhole)
{
    std::vector<uint8_t> block(GRaceBinProgress::kHeaderBytes + 2 * 8);
    GRaceBinProgress::WriteHeader(block.data(), 2);
    unsigned int at = GRaceBinProgress::kHeaderBytes;
    at += GRaceBinProgress::WriteRecord(block.data() + at, 3, 7, 2);
    at += GRaceBinProgress::WriteRecord(block.data() + at, 15, 0, 9);
    ASSERT_EQ(at, block.size());
    // Each record's second number is 4, the size of the stats alone. The bin number and the size
    // field take another four bytes, so a record fills 8 bytes and the block 4 + 2 * 8 = 20.
    EXPECT_EQ(block, BeWriter().U32(2).U16(3).U16(4).U16(7).U16(2).U16(15).U16(4).U16(0).U16(9).Data());

    Taken taken;
    EXPECT_EQ(GRaceBinProgress::Walk(block.data(), at, &Taken::Take, &taken), at);
    ASSERT_EQ(taken.bins.size(), 2u);
    EXPECT_EQ(taken.bins[0], std::make_pair(3u, std::make_pair(uint16_t(7), uint16_t(2))));
    EXPECT_EQ(taken.bins[1], std::make_pair(15u, std::make_pair(uint16_t(0), uint16_t(9))));
}

struct WalkCase
{
    const char *name;
    std::vector<uint8_t> block;
    std::vector<unsigned int> binsTaken;
    // Counts the bin count and the records accepted, so it stops where the rejected record begins:
    // one good record gives 4 + 8 = 12.
    unsigned int bytesRead;
    const char *report; // null: none
};

std::vector<WalkCase> WalkCases()
{
    // In the first case the size 8 makes record one 4 + 8 = 12 bytes long, so the walk ends at 4 +
    // 12 + 8 = 24. Stepping by a fixed 8 would land on the 0xFFFFFFFF filler and take it for a
    // record.
    return {
        {"a longer record takes its first four bytes and is stepped over whole",
         BeWriter().U32(2).U16(1).U16(8).U16(5).U16(6).U32(0xFFFFFFFFu).U16(2).U16(4).U32(0).Data(),
         {1, 2},
         24,
         nullptr},
        {"more bins counted than the length holds",
         BeWriter().U32(1000).U16(1).U16(4).U32(0).U16(2).U16(4).U32(0).Data(),
         {1, 2},
         20,
         "more bins counted"},
        {"a block cut inside its second record",
         BeWriter().U32(2).U16(1).U16(4).U32(0).U16(2).U16(4).U16(0).Data(),
         {1},
         12,
         "more bins counted"},
        {"a record size below four",
         BeWriter().U32(2).U16(1).U16(3).U32(0).U16(2).U16(4).U32(0).Data(),
         {},
         4,
         "shorter than its stats"},
        {"a record size running past the end",
         BeWriter().U32(1).U16(1).U16(40).U32(0).Data(),
         {},
         4,
         "runs past the end"},
        {"a record size running past the end after a sound record",
         BeWriter().U32(2).U16(1).U16(4).U32(0).U16(2).U16(0xFFFF).U32(0).Data(),
         {1},
         12,
         "runs past the end"},
        {"no room for the count", BeWriter().U16(1).Data(), {}, 0, "no room for the bin count"},
        {"no bins", BeWriter().U32(0).Data(), {}, 4, nullptr},
    };
}

TEST(RaceBinProgress, ADamagedBlockIsReadOnlyWithinItsLengthAndReported)
{
    for (const WalkCase &c : WalkCases())
    {
        SCOPED_TRACE(c.name);
        testsupport::ReportLog log;
        Taken taken;
        const unsigned int read =
            GRaceBinProgress::Walk(c.block.data(), static_cast<unsigned int>(c.block.size()), &Taken::Take, &taken);
        EXPECT_EQ(read, c.bytesRead);
        EXPECT_LE(read, c.block.size());
        std::vector<unsigned int> bins;
        for (const auto &b : taken.bins)
            bins.push_back(b.first);
        EXPECT_EQ(bins, c.binsTaken);
        // A case without a report demands an empty log, so a complaint about a well-formed block
        // fails too.
        if (c.report)
            EXPECT_NE(log.Text().find(c.report), std::string::npos) << log.Text();
        else
            EXPECT_EQ(log.Text(), "");
    }
}
} // namespace
