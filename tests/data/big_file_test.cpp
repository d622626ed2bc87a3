#include "data/big_file.h"

#include "data/file_fixture.h"
#include "support/file_writers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using testsupport::BigFileArchiveWriter;
using testsupport::PatternBytes;

class BigFileTest : public testsupport::FileLayerTest
{
  protected:
    // Puts the archive on the memory device as "KRZ\ZDIR.BIN" and "KRZ\ZZDATA%d.BIN" and starts
    // the driver.
    void Install(const BigFileArchiveWriter &archive, const std::vector<uint8_t> *directory = nullptr)
    {
        mem.Put("KRZ/ZDIR.BIN", directory ? *directory : archive.Directory());
        for (size_t i = 0; i < archive.DataFiles().size(); ++i)
            mem.Put("KRZ/ZZDATA" + std::to_string(i) + ".BIN", archive.DataFiles()[i]);
        ASSERT_TRUE(bInitPlatterixDriver("KRZ\\ZDIR.BIN", "KRZ\\ZZDATA"));
        archiveHandles = static_cast<int>(archive.DataFiles().size());
    }
    std::vector<uint8_t> ReadWhole(const char *name)
    {
        int size = 0;
        void *bytes = bGetFile(name, &size, 0);
        if (!bytes)
            return {};
        std::vector<uint8_t> out(static_cast<uint8_t *>(bytes), static_cast<uint8_t *>(bytes) + size);
        bFree(bytes);
        return out;
    }
};

TEST_F(BigFileTest, ServesArchiveFilesByNameWithoutRegardToCaseOrSlashes)
{
    std::vector<uint8_t> a = PatternBytes(3000, 1), b = PatternBytes(100, 2);
    BigFileArchiveWriter archive;
    archive.Add("GLOBAL\\A.BIN", a, 0).Add("TRACKS/B.BIN", b, 1);
    Install(archive);
    ASSERT_NE(sPlatterixDriver, nullptr);
    EXPECT_EQ(sPlatterixDriver->NumDirectoryEntries, 2);

    EXPECT_EQ(ReadWhole("global/a.bin"), a);
    EXPECT_EQ(ReadWhole("Tracks\\b.Bin"), b);
    EXPECT_EQ(bFileSize("GLOBAL\\A.BIN"), 3000);
    EXPECT_FALSE(bFileExists("GLOBAL\\MISSING.BIN"));
    // Parts of a file read at its own offsets.
    bFile *f = bOpen("GLOBAL\\A.BIN", BOPEN_MODE_READONLY);
    ASSERT_NE(f, nullptr);
    std::vector<uint8_t> part(500);
    bSeek(f, 2600, BSEEK_FROM_START);
    EXPECT_EQ(bRead(f, part.data(), 500), 400);
    EXPECT_EQ(0, memcmp(part.data(), a.data() + 2600, 400));
    bClose(f);
    // A second driver is refused.
    EXPECT_FALSE(bInitPlatterixDriver("KRZ\\ZDIR.BIN", "KRZ\\ZZDATA"));
}

TEST_F(BigFileTest, AFileStoredTwiceOpensTheCopyNearestTheLastRead)
{
    std::vector<uint8_t> near0 = PatternBytes(100, 10), far1 = PatternBytes(100, 20);
    // One byte short of a sector: read from its own sector on, it leaves the head in that sector.
    std::vector<uint8_t> tail = PatternBytes(BIGFILE_SECTOR_SIZE - 1, 30);
    BigFileArchiveWriter archive;
    // Data file 0: DUP at sector 0, then 10 sectors of filler; data file 1: DUP again at its start
    // (total sector 11), then TAIL.
    archive.Add("DUP.BIN", near0, 0).Add("FILL.BIN", PatternBytes(10 * BIGFILE_SECTOR_SIZE), 0);
    archive.Add("DUP.BIN", far1, 1).Add("TAIL.BIN", tail, 1);
    Install(archive);
    ASSERT_EQ(sPlatterixDriver->NumDirectoryEntries, 4);

    // The seek statistics add up how far the head moved to the start of each read.
    EXPECT_EQ(ReadWhole("TAIL.BIN"), tail); // the head now rests at total sector 12
    EXPECT_EQ(sPlatterixDriver->CurrentSector, 12);
    EXPECT_EQ(sPlatterixDriver->TotalDeltaSector, 12);
    EXPECT_EQ(ReadWhole("DUP.BIN"), far1);
    EXPECT_EQ(sPlatterixDriver->TotalDeltaSector, 13);
    bFileFlushCachedFiles(); // or the cached handle of the far copy is reused
    sPlatterixDriver->CurrentSector = 3;
    EXPECT_EQ(ReadWhole("DUP.BIN"), near0);
    EXPECT_EQ(sPlatterixDriver->TotalDeltaSector, 16);
    // Ten whole sectors from total sector 1: the head ends at the sector after them.
    EXPECT_EQ(ReadWhole("FILL.BIN").size(), size_t(10 * BIGFILE_SECTOR_SIZE));
    EXPECT_EQ(sPlatterixDriver->CurrentSector, 11);
    EXPECT_EQ(sPlatterixDriver->TotalDeltaSector, 17);
}

TEST(bFileFindDirectoryEntry, HalvingSearchFindsTheRunAndTheNearestCopy)
{
    auto entry = [](uint32_t hash, int total) { return bFileDirectoryEntry{hash, 0, 0, total, 1, 0}; };
    std::vector<bFileDirectoryEntry> table = {entry(5, 0),  entry(9, 100), entry(9, 40),
                                              entry(9, 60), entry(12, 7),  entry(0xFFFFFFF0u, 1)};
    int n = static_cast<int>(table.size());
    struct
    {
        uint32_t hash;
        int sector;
        int expected; // index, -1 for none
    } cases[] = {
        {9, 0, 2},  {9, 95, 1},  {9, 50, 2}, // equal distances: the first wins
        {9, 58, 3}, {5, 999, 0}, {12, 0, 4},           {0xFFFFFFF0u, 0, 5},
        {4, 0, -1}, {10, 0, -1}, {0xFFFFFFFFu, 0, -1}, // larger than every entry
    };
    for (const auto &c : cases)
    {
        const bFileDirectoryEntry *e = bFileFindDirectoryEntry(table.data(), n, c.hash, c.sector);
        EXPECT_EQ(e ? static_cast<int>(e - table.data()) : -1, c.expected) << c.hash << " near " << c.sector;
    }
    EXPECT_EQ(bFileFindDirectoryEntry(nullptr, 0, 9, 0), nullptr);
}

TEST_F(BigFileTest, EntriesThatNameNoServableRangeFailTheirOpen)
{
    BigFileArchiveWriter archive;
    archive.Add("GOOD.BIN", PatternBytes(10), 0)
        .Add("BADNUM.BIN", PatternBytes(10), 0)
        .Add("NEGNUM.BIN", PatternBytes(10), 0)
        .Add("NEGSIZE.BIN", PatternBytes(10), 0)
        .Add("NODATA.BIN", PatternBytes(10), 0);
    std::vector<uint8_t> directory = archive.Directory();
    std::vector<BigFileArchiveWriter::Placed> placed = archive.Entries();
    for (size_t i = 0; i < placed.size(); ++i)
    {
        size_t at = i * sizeof(bFileDirectoryEntry);
        if (placed[i].name == "BADNUM.BIN")
            testsupport::PatchWord(directory, at + 4, BIGFILE_MAX_DATA_FILES); // past the handle table
        if (placed[i].name == "NEGNUM.BIN")
            testsupport::PatchWord(directory, at + 4, 0xFFFFFFFF);
        if (placed[i].name == "NEGSIZE.BIN")
            testsupport::PatchWord(directory, at + 16, 0x80000000);
        if (placed[i].name == "NODATA.BIN")
            testsupport::PatchWord(directory, at + 4, 3); // no such data file on the disc
    }
    directory.resize(directory.size() + 10, 0xAB); // a trailing partial record is ignored
    Install(archive, &directory);
    EXPECT_EQ(sPlatterixDriver->NumDirectoryEntries, 5);
    EXPECT_TRUE(bFileExists("GOOD.BIN"));
    for (const char *name : {"BADNUM.BIN", "NEGNUM.BIN", "NEGSIZE.BIN", "NODATA.BIN"})
        EXPECT_FALSE(bFileExists(name)) << name;
}

TEST_F(BigFileTest, NoDirectoryNoDriver)
{
    EXPECT_FALSE(bInitPlatterixDriver("KRZ\\ZDIR.BIN", "KRZ\\ZZDATA"));
    EXPECT_EQ(sPlatterixDriver, nullptr);
}
} // namespace
