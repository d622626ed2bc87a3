/*
 * Tests the host's memory card, which keeps each slot as an image file in a folder, through the
 * console's CARD calls and the host's fault hooks. A CardFolder supplies an image of a chosen
 * number of blocks, Mount attaches slot A using one shared work area, and CARDInit stands for a
 * program restart. Such a restart must follow any direct change to the image, and a fresh mount
 * must come before file calls. Helpers write and recognise seeded sectors, so a test can tell
 * whose bytes survived a restart, damage, a lock or a simulated power cut.
 */
#include "host/card.h"

#include "host/dvd.h"
#include "host/host_options.h"
#include "host/os_interrupt.h"

#include "support/card_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace card_test
{
using testsupport::CardFolder;

// Each mount in these tests uses this one buffer, so only one slot can be mounted at a time. The
// CARD library expects a work area aligned to 32 bytes.
alignas(32) unsigned char gWorkArea[CARD_WORKAREA_SIZE];

s32 Mount(s32 chan, CARDCallback callback = nullptr)
{
    return CARDMount(chan, gWorkArea, callback);
}

// Byte i is seed + 3 * i modulo 256, so seed 1 gives 1, 4, 7 and so on. Two different seeds differ
// at each position, which means a sector of another file cannot pass by partial overlap.
std::vector<uint8_t> Pattern(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(seed + i * 3);
    return bytes;
}

// Creates name with one sector of the pattern of seed.
s32 CreateWritten(s32 chan, const char *name, uint8_t seed)
{
    CARDFileInfo file;
    s32 r = CARDCreate(chan, name, CARD_SECTOR_SIZE, &file);
    if (r != CARD_RESULT_READY)
        return r;
    std::vector<uint8_t> bytes = Pattern(CARD_SECTOR_SIZE, seed);
    r = CARDWrite(&file, bytes.data(), s32(bytes.size()), 0);
    // The write's result stays in r and the close's is dropped, so a caller sees the first step
    // that failed. A failed create has already returned above, with no open file to close.
    CARDClose(&file);
    return r;
}

// False covers a file that won't open, a failed read and wrong bytes alike. A test that cares
// which one it was has to make the calls itself.
bool HoldsPattern(s32 chan, const char *name, uint8_t seed)
{
    CARDFileInfo file;
    if (CARDOpen(chan, name, &file) != CARD_RESULT_READY)
        return false;
    std::vector<uint8_t> bytes(CARD_SECTOR_SIZE);
    s32 r = CARDRead(&file, bytes.data(), s32(bytes.size()), 0);
    CARDClose(&file);
    return r == CARD_RESULT_READY && bytes == Pattern(CARD_SECTOR_SIZE, seed);
}
} // namespace card_test

using namespace card_test;

TEST(HostCard, SlotAIsMadeFormattedAndReopeningLeavesItAsItWas)
{
    {
        // The options are shared by the whole program, so they are saved and put back before the
        // folder is made. An empty cardDir means that neither slot has a card.
        const HostOptions saved = HostGetOptions();
        HostOptions none = saved;
        none.cardDir.clear();
        HostSetOptions(none);
        CARDInit();
        EXPECT_EQ(CARDProbeEx(CARD_SLOT_A, nullptr, nullptr), CARD_RESULT_NOCARD);
        EXPECT_EQ(CARDProbeEx(CARD_SLOT_B, nullptr, nullptr), CARD_RESULT_NOCARD);
        HostSetOptions(saved);
    }
    CardFolder folder(8);
    std::vector<uint8_t> made = folder.ReadImage(CARD_SLOT_A);
    // An image is five system sectors followed by the user blocks: one header and two directory
    // copies of two sectors each. Eight user blocks therefore make 13 sectors.
    EXPECT_EQ(made.size(), size_t(5 + 8) * CARD_SECTOR_SIZE);
    s32 memSize = 0;
    s32 sectorSize = 0;
    EXPECT_EQ(CARDProbeEx(CARD_SLOT_A, &memSize, &sectorSize), CARD_RESULT_READY);
    EXPECT_EQ(sectorSize, s32(CARD_SECTOR_SIZE));
    EXPECT_EQ(CARDProbeEx(CARD_SLOT_B, nullptr, nullptr), CARD_RESULT_NOCARD);
    // The probe above answers ready without a mount, while file calls need one. Until then an
    // inserted card looks to them like no card at all.
    EXPECT_EQ(CARDOpen(CARD_SLOT_A, "x", nullptr), CARD_RESULT_NOCARD) << "not mounted";
    ASSERT_EQ(Mount(CARD_SLOT_A), CARD_RESULT_READY);
    EXPECT_EQ(CARDCheck(CARD_SLOT_A), CARD_RESULT_READY);
    s32 bytes = 0;
    s32 files = 0;
    EXPECT_EQ(CARDFreeBlocks(CARD_SLOT_A, &bytes, &files), CARD_RESULT_READY);
    EXPECT_EQ(bytes, s32(8 * CARD_SECTOR_SIZE));
    EXPECT_EQ(files, CARD_MAX_FILE);
    u32 size = 0;
    EXPECT_EQ(CARDGetSectorSize(CARD_SLOT_A, &size), CARD_RESULT_READY);
    EXPECT_EQ(size, CARD_SECTOR_SIZE);

    CARDInit();
    ASSERT_EQ(Mount(CARD_SLOT_A), CARD_RESULT_READY);
    CARDStat stat;
    for (s32 i = 0; i < CARD_MAX_FILE; ++i)
        EXPECT_EQ(CARDGetStatus(CARD_SLOT_A, i, &stat), CARD_RESULT_NOFILE);
    EXPECT_EQ(CARDUnmount(CARD_SLOT_A), CARD_RESULT_READY);
    // Mounting, checking, reading the status and unmounting must not write: the image has to
    // match, byte for byte, the one read just after it was made.
    EXPECT_EQ(folder.ReadImage(CARD_SLOT_A), made);
}

// A second program on the same card folder (another copy of the game) holds the image: this one
// finds the slot empty and writes nothing there; once the other lets go, a restart opens it.
TEST(HostCard, AnImageAnotherProgramHoldsLeavesTheSlotEmpty)
{
    CardFolder folder(8);
    ASSERT_EQ(Mount(CARD_SLOT_A), CARD_RESULT_READY);
    ASSERT_EQ(CreateWritten(CARD_SLOT_A, "ours", 7), CARD_RESULT_READY);
    const std::vector<uint8_t> image = folder.ReadImage(CARD_SLOT_A);
    // A flock lock belongs to the open file description, so a second open conflicts with the
    // card's own lock even inside one process. That lets the test play the other program without
    // starting one.
    int other = open(folder.ImagePath(CARD_SLOT_A).c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(other, 0);
    EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0) << "this program holds its image";
    const HostOptions saved = HostGetOptions();
    HostOptions none = saved;
    none.cardDir.clear();
    HostSetOptions(none);
    // The options only take effect at this restart. With no folder set the card gives up its lock,
    // and the descriptor above can take it before the folder is set again.
    CARDInit();
    EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0) << "a restart without the folder lets go of it";
    HostSetOptions(saved);
    CARDInit();
    EXPECT_EQ(CARDProbeEx(CARD_SLOT_A, nullptr, nullptr), CARD_RESULT_NOCARD);
    EXPECT_EQ(Mount(CARD_SLOT_A), CARD_RESULT_NOCARD);
    EXPECT_EQ(CreateWritten(CARD_SLOT_A, "theirs", 9), CARD_RESULT_NOCARD);
    EXPECT_EQ(folder.ReadImage(CARD_SLOT_A), image);
    // Closing the only descriptor of that open releases its lock. The restart must come after
    // this, since the slot was found empty at the last one and stays so until the next.
    close(other);
    CARDInit();
    ASSERT_EQ(Mount(CARD_SLOT_A), CARD_RESULT_READY);
    EXPECT_TRUE(HoldsPattern(CARD_SLOT_A, "ours", 7));
    EXPECT_EQ(CARDUnmount(CARD_SLOT_A), CARD_RESULT_READY);
}

// The largest card the console makes: 2043 user blocks, 128 megabits with the system blocks.
TEST(HostCard, TheLargestCardMountsWithAllItsBlocksFree)
{
    CardFolder folder(CARD_MAX_BLOCKS);
    s32 memSize = 0;
    EXPECT_EQ(CARDProbeEx(CARD_SLOT_A, &memSize, nullptr), CARD_RESULT_READY);
    // The size is in megabits and counts the system blocks: (2043 + 5) * 8192 bytes * 8 bits is
    // 128 * 1048576.
    EXPECT_EQ(memSize, 128);
    ASSERT_EQ(Mount(CARD_SLOT_A), CARD_RESULT_READY);
    s32 bytes = 0;
    EXPECT_EQ(CARDFreeBlocks(CARD_SLOT_A, &bytes, nullptr), CARD_RESULT_READY);
    EXPECT_EQ(bytes, s32(CARD_MAX_BLOCKS * CARD_SECTOR_SIZE));
    EXPECT_EQ(CreateWritten(CARD_SLOT_A, "last", 6), CARD_RESULT_READY);
    CARDInit();
    ASSERT_EQ(Mount(CARD_SLOT_A), CARD_RESULT_READY);
    EXPECT_TRUE(HoldsPattern(CARD_SLOT_A, "last", 6));
}

// Where a file's own data starts: past the icons (from the icon address), the banner, and the
// palette that C8 icons share; never before the end of the 64 bytes of comments.
TEST(HostCard, TheStatusPutsTheDataPastTheBannerIconsAndComments)
{
    CardFolder folder(8);
    ASSERT_EQ(Mount(CARD_SLOT_A), CARD_RESULT_READY);
    ASSERT_EQ(CreateWritten(CARD_SLOT_A, "icons", 1), CARD_RESULT_READY);
    struct Row
    {
        u8 banner;
        u16 icons; // two bits an icon: 1 C8, 2 RGB5A3
        u32 iconAddr;
        u32 commentAddr;
        u32 offsetData;
    };
    // Icon formats are read from the low bits up and end at the first 0. 0x0009 is 1 then 2, a C8
    // and an RGB5A3 icon; 0x0022 is 2, 0, 2, so the third icon is not counted and the data starts
    // at 2048. In the last row the pictures end at 6144 + 2048 = 8192, but the comments end at
    // 9000 + 64, and the larger end wins.
    const Row rows[] = {
        {1, 0x0001, 64, 0, 64 + 3072 + 512 + 1024 + 512},       // C8 banner, one C8 icon and its palette
        {2, 0x0009, 64, 0, 64 + 6144 + 1024 + 2048 + 512},      // RGB5A3 banner, C8 then RGB5A3 icons
        {0, 0x0022, 0, 0, 2048},                                // one RGB5A3 icon: the frames stop at 0
        {0, 0x0000, CARD_NO_ADDRESS, 100, 164},                 // nothing but the comments
        {2, 0x0002, 0, 9000, 9064},                             // comments past the pictures
    };
    for (const Row &row : rows)
    {
        CARDStat stat;
        // Reading the status first keeps the fields that a row doesn't set. Entry 0 is "icons",
        // the only file on the card. The second read replaces offsetData, so the check sees the
        // card's answer and not a leftover of the previous row.
        ASSERT_EQ(CARDGetStatus(CARD_SLOT_A, 0, &stat), CARD_RESULT_READY);
        stat.bannerFormat = row.banner;
        stat.iconFormat = row.icons;
        stat.iconAddr = row.iconAddr;
        stat.commentAddr = row.commentAddr;
        ASSERT_EQ(CARDSetStatus(CARD_SLOT_A, 0, &stat), CARD_RESULT_READY);
        ASSERT_EQ(CARDGetStatus(CARD_SLOT_A, 0, &stat), CARD_RESULT_READY);
        EXPECT_EQ(stat.offsetData, row.offsetData) << int(row.banner) << " " << row.icons;
    }
}

TEST(HostCard, FilesKeepTheirBytesCodesAndNamesAcrossARestart)
{
    CardFolder folder(8);
    ASSERT_EQ(Mount(CARD_SLOT_A), CARD_RESULT_READY);
    ASSERT_EQ(CreateWritten(CARD_SLOT_A, "Save", 1), CARD_RESULT_READY);
    ASSERT_EQ(CreateWritten(CARD_SLOT_A, "save", 2), CARD_RESULT_READY) << "names are case-sensitive";
    EXPECT_EQ(CARDCreate(CARD_SLOT_A, "Save", CARD_SECTOR_SIZE, nullptr), CARD_RESULT_EXIST);
    // 31 characters is the limit: this name must work and still be found after a restart, and one
    // more character is refused with an answer of its own instead of being cut short.
    const std::string longest(31, 'n');
    EXPECT_EQ(CreateWritten(CARD_SLOT_A, longest.c_str(), 3), CARD_RESULT_READY);
    EXPECT_EQ(CARDCreate(CARD_SLOT_A, (longest + "n").c_str(), CARD_SECTOR_SIZE, nullptr), CARD_RESULT_NAMETOOLONG);

    CARDInit();
    ASSERT_EQ(Mount(CARD_SLOT_A), CARD_RESULT_READY);
    EXPECT_TRUE(HoldsPattern(CARD_SLOT_A, "Save", 1));
    EXPECT_TRUE(HoldsPattern(CARD_SLOT_A, "save", 2));
    EXPECT_TRUE(HoldsPattern(CARD_SLOT_A, longest.c_str(), 3));
    CARDStat stat;
    ASSERT_EQ(CARDGetStatus(CARD_SLOT_A, 0, &stat), CARD_RESULT_READY);
    EXPECT_STREQ(stat.fileName, "Save");
    EXPECT_EQ(stat.length, CARD_SECTOR_SIZE);
    const DVDDiskID *id = DVDGetCurrentDiskID();
    // The create takes the game and company codes from the current disc's ID. They are compared by
    // fixed length, as codes of four and two characters.
    EXPECT_EQ(memcmp(stat.gameName, id->gameName, 4), 0);
    EXPECT_EQ(memcmp(stat.company, id->company, 2), 0);

    // Whole transfers past the allocated length are refused.
    CARDFileInfo file;
    ASSERT_EQ(CARDOpen(CARD_SLOT_A, "Save", &file), CARD_RESULT_READY);
    std::vector<uint8_t> two(2 * CARD_SECTOR_SIZE);
    // The file has one sector. Reading two from 0 and writing one at offset 8192 would both end at
    // 16384, past its end. The limit applies to offset plus length, and no part of the transfer is
    // done.
    EXPECT_EQ(CARDRead(&file, two.data(), s32(two.size()), 0), CARD_RESULT_LIMIT);
    EXPECT_EQ(CARDWrite(&file, two.data(), s32(CARD_SECTOR_SIZE), s32(CARD_SECTOR_SIZE)), CARD_RESULT_LIMIT);
    CARDClose(&file);

    // Renaming onto an existing name is refused and must leave both files as they were, since the
    // next calls still find "Save" to rename and "save" to delete.
    EXPECT_EQ(CARDRename(CARD_SLOT_A, "Save", "save"), CARD_RESULT_EXIST);
    EXPECT_EQ(CARDRename(CARD_SLOT_A, "none", "other"), CARD_RESULT_NOFILE);
    EXPECT_EQ(CARDRename(CARD_SLOT_A, "Save", "Kept"), CARD_RESULT_READY);
    EXPECT_EQ(CARDDelete(CARD_SLOT_A, "save"), CARD_RESULT_READY);
    CARDInit();
    ASSERT_EQ(Mount(CARD_SLOT_A), CARD_RESULT_READY);
    EXPECT_TRUE(HoldsPattern(CARD_SLOT_A, "Kept", 1));
    EXPECT_EQ(CARDOpen(CARD_SLOT_A, "save", &file), CARD_RESULT_NOFILE);
    EXPECT_EQ(CARDOpen(CARD_SLOT_A, "Save", &file), CARD_RESULT_NOFILE);
}

namespace card_test
{
// The image's CRC-32 (reflected, 0xEDB88320), continued from crc.
uint32_t ImageCrc(const uint8_t *data, size_t size, uint32_t crc = 0)
{
    // The inversion here undoes the one at the return, so passing an earlier result continues the
    // sum as if both pieces were one run of bytes. With crc 0 the register starts with all bits
    // set.
    crc = ~crc;
    for (size_t i = 0; i < size; ++i)
    {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return ~crc;
}

// Makes entry 0 of both directory copies a file of the given first block and length, each copy
// still passing its checksum.
void SetFirstEntry(std::vector<uint8_t> &image, uint16_t firstBlock, uint16_t blocks)
{
    const size_t dirBytes = 2 * CARD_SECTOR_SIZE;
    for (size_t copy : {size_t(1), size_t(3)})
    {
        // The copies start at sectors 1 and 3, and entry 0 follows a 16-byte head. Block numbers
        // are stored low byte first: a first block of 4 gives the bytes 4, 0.
        uint8_t *d = &image[copy * CARD_SECTOR_SIZE];
        uint8_t *e = d + 16;
        e[0] = 'x';
        e[56] = uint8_t(firstBlock);
        e[57] = uint8_t(firstBlock >> 8);
        e[58] = uint8_t(blocks);
        e[59] = uint8_t(blocks >> 8);
        // The stored checksum in bytes 4 to 7 is left out of its own sum: the inner call takes
        // bytes 0 to 3 and the outer one continues from byte 8. A change to the entry must come
        // before this line, or the copy would fail its checksum and never reach the check of the
        // entry's blocks.
        const uint32_t crc = ImageCrc(d + 8, dirBytes - 8, ImageCrc(d, 4));
        for (int i = 0; i < 4; ++i)
            d[4 + i] = uint8_t(crc >> (8 * i));
    }
}

struct DamagedImage
{
    const char *what;
    // Changes the image in place and may resize it. A plain function pointer is enough, because
    // the lambdas in the table capture nothing.
    void (*damage)(std::vector<uint8_t> &image);
};

// Each row must make the mount answer broken. The last two keep valid checksums, so only a check
// of the entry's block range can catch them: first block 4 on a card of blocks 0 to 3, and a
// length of 0.
const DamagedImage kDamagedImages[] = {
    {"truncated", [](std::vector<uint8_t> &i) { i.resize(i.size() - 100); }},
    {"empty", [](std::vector<uint8_t> &i) { i.clear(); }},
    {"foreign", [](std::vector<uint8_t> &i) { std::fill(i.begin(), i.end(), uint8_t('Z')); }},
    {"header byte", [](std::vector<uint8_t> &i) { i[24] ^= 1; }},
    {"both directory copies",
     [](std::vector<uint8_t> &i)
     {
         // Both copies are hit on purpose. With just one bad, the card would mount from the other,
         // as it does after a torn directory write.
         i[1 * CARD_SECTOR_SIZE + 20] ^= 1;
         i[3 * CARD_SECTOR_SIZE + 20] ^= 1;
     }},
    // The card has user blocks 0 to 3.
    {"file past the last block", [](std::vector<uint8_t> &i) { SetFirstEntry(i, 4, 1); }},
    {"file of no blocks", [](std::vector<uint8_t> &i) { SetFirstEntry(i, 0, 0); }},
};

class HostCardDamagedImage : public ::testing::TestWithParam<DamagedImage>
{
};
} // namespace card_test

TEST_P(HostCardDamagedImage, IsABrokenCardNeverWrittenUntilFormatted)
{
    CardFolder folder(4);
    std::vector<uint8_t> image = folder.ReadImage(CARD_SLOT_A);
    GetParam().damage(image);
    folder.WriteImage(CARD_SLOT_A, image);
    CARDInit();
    // The probe only says that a card is there. Even an empty or foreign image counts as one, and
    // the mount is what finds the damage.
    EXPECT_EQ(CARDProbeEx(CARD_SLOT_A, nullptr, nullptr), CARD_RESULT_READY);
    EXPECT_EQ(Mount(CARD_SLOT_A), CARD_RESULT_BROKEN);
    // The broken mount still leaves the slot attached: calls answer broken here, where an
    // unmounted slot would answer no card. The unmount below succeeds for the same reason.
    EXPECT_EQ(CARDCheck(CARD_SLOT_A), CARD_RESULT_BROKEN);
    EXPECT_EQ(CARDCreate(CARD_SLOT_A, "new", CARD_SECTOR_SIZE, nullptr), CARD_RESULT_BROKEN);
    EXPECT_EQ(CARDDelete(CARD_SLOT_A, "new"), CARD_RESULT_BROKEN);
    CARDStat stat;
    EXPECT_EQ(CARDGetStatus(CARD_SLOT_A, 0, &stat), CARD_RESULT_BROKEN);
    EXPECT_EQ(CARDUnmount(CARD_SLOT_A), CARD_RESULT_READY);
    CARDInit();
    // Neither the refused calls nor the restart may repair or rewrite the image. Only the explicit
    // format further down may replace what the player might still want to recover.
    EXPECT_EQ(folder.ReadImage(CARD_SLOT_A), image);

    ASSERT_EQ(Mount(CARD_SLOT_A), CARD_RESULT_BROKEN);
    ASSERT_EQ(CARDFormat(CARD_SLOT_A), CARD_RESULT_READY);
    EXPECT_EQ(CARDCheck(CARD_SLOT_A), CARD_RESULT_READY);
    EXPECT_EQ(CreateWritten(CARD_SLOT_A, "new", 9), CARD_RESULT_READY);
    CARDInit();
    ASSERT_EQ(Mount(CARD_SLOT_A), CARD_RESULT_READY);
    EXPECT_TRUE(HoldsPattern(CARD_SLOT_A, "new", 9));
}

INSTANTIATE_TEST_SUITE_P(Images, HostCardDamagedImage, ::testing::ValuesIn(kDamagedImages),
                         [](const auto &info)
                         {
                             // Test names may hold only letters, digits and underscores, so the
                             // spaces of the description are replaced: "header byte" becomes
                             // "header_byte".
                             std::string name = info.param.what;
                             for (char &c : name)
                                 if (c == ' ')
                                     c = '_';
                             return name;
                         });

TEST(HostCard, APowerCutDuringADirectoryChangeLeavesTheOlderCopy)
{
    CardFolder folder(8);
    ASSERT_EQ(Mount(CARD_SLOT_A), CARD_RESULT_READY);
    ASSERT_EQ(CreateWritten(CARD_SLOT_A, "first", 1), CARD_RESULT_READY);
    const std::vector<uint8_t> before = folder.ReadImage(CARD_SLOT_A);
    // The change that creates a file is one write of a directory copy: torn after its first byte,
    // inside the new entry, or not at all.
    for (s64 cut : {s64(1), s64(100), s64(-1)})
    {
        folder.WriteImage(CARD_SLOT_A, before);
        CARDInit();
        ASSERT_EQ(Mount(CARD_SLOT_A), CARD_RESULT_READY);
        HostCardFaults faults;
        // The bytes are counted from HostCardSetFaults, so the mount comes first and the limit
        // applies to the create alone. -1 means no cut, which is the control case where "second"
        // must exist.
        faults.powerCutAfterByte = cut;
        HostCardSetFaults(CARD_SLOT_A, faults);
        s32 r = CARDCreate(CARD_SLOT_A, "second", CARD_SECTOR_SIZE, nullptr);
        EXPECT_EQ(HostCardPowerWasCut(CARD_SLOT_A), cut >= 0);
        if (cut >= 0)
        {
            EXPECT_EQ(r, CARD_RESULT_NOCARD);
            EXPECT_EQ(HostCardBytesWritten(CARD_SLOT_A), cut);
            EXPECT_EQ(CARDProbeEx(CARD_SLOT_A, nullptr, nullptr), CARD_RESULT_NOCARD) << "the power is gone";
        }
        // The cut leaves the slot without a card for the rest of this run. The restart brings it
        // back and has to choose between the torn copy and the whole older one.
        CARDInit();
        ASSERT_EQ(Mount(CARD_SLOT_A), CARD_RESULT_READY) << cut;
        EXPECT_TRUE(HoldsPattern(CARD_SLOT_A, "first", 1)) << cut;
        CARDFileInfo file;
        EXPECT_EQ(CARDOpen(CARD_SLOT_A, "second", &file), cut >= 0 ? CARD_RESULT_NOFILE : CARD_RESULT_READY) << cut;
    }
    // Every write is one write point.
    HostCardSetFaults(CARD_SLOT_A, HostCardFaults{});
    ASSERT_EQ(CreateWritten(CARD_SLOT_A, "third", 3), CARD_RESULT_READY);
    s64 ends[4] = {};
    // Write points are running byte totals since the faults were set. The create writes a
    // directory copy of two sectors and the data adds one, so the two points are 16384 and 24576.
    ASSERT_EQ(HostCardWritePoints(CARD_SLOT_A, ends, 4), 2);
    EXPECT_EQ(ends[0], s64(2 * CARD_SECTOR_SIZE));
    EXPECT_EQ(ends[1], s64(3 * CARD_SECTOR_SIZE));
}

// Without a test's faults the card keeps no record of its writes, however long it runs; a
// restart forgets a record that faults began.
TEST(HostCard, WritePointsAreKeptOnlyWhileFaultsAreSet)
{
    CardFolder folder(8);
    ASSERT_EQ(Mount(CARD_SLOT_A), CARD_RESULT_READY);
    s64 ends[4] = {};
    // These rounds write to the card before any faults are set, so a record that was always kept
    // would show up in the counts below.
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_EQ(CreateWritten(CARD_SLOT_A, "plain", 2), CARD_RESULT_READY);
        ASSERT_EQ(CARDDelete(CARD_SLOT_A, "plain"), CARD_RESULT_READY);
    }
    EXPECT_EQ(HostCardWritePoints(CARD_SLOT_A, ends, 4), 0);
    EXPECT_EQ(HostCardSyncPoints(CARD_SLOT_A, ends, 4), 0);
    // Faults with their default values disturb nothing, but setting them starts the record. Tests
    // that only want to watch the writes rely on this.
    HostCardSetFaults(CARD_SLOT_A, HostCardFaults{});
    ASSERT_EQ(CreateWritten(CARD_SLOT_A, "kept", 2), CARD_RESULT_READY);
    EXPECT_EQ(HostCardWritePoints(CARD_SLOT_A, ends, 4), 2);
    CARDInit();
    ASSERT_EQ(Mount(CARD_SLOT_A), CARD_RESULT_READY);
    ASSERT_EQ(CARDDelete(CARD_SLOT_A, "kept"), CARD_RESULT_READY);
    EXPECT_EQ(HostCardWritePoints(CARD_SLOT_A, ends, 4), 0);
}

// A file's sectors reach the host's disk before the directory change that names them, and that
// change before the call answers; without it a PC's power cut could keep the change and lose
// the sectors.
TEST(HostCard, WritesAreSyncedBeforeAndAfterEachDirectoryChange)
{
    CardFolder folder(8);
    ASSERT_EQ(Mount(CARD_SLOT_A), CARD_RESULT_READY);
    HostCardSetFaults(CARD_SLOT_A, HostCardFaults{});
    ASSERT_EQ(CreateWritten(CARD_SLOT_A, "synced", 4), CARD_RESULT_READY);
    ASSERT_EQ(CARDRename(CARD_SLOT_A, "synced", "renamed"), CARD_RESULT_READY);
    // The create's directory copy, the file's sector, the rename's directory copy.
    s64 ends[8] = {};
    // With 8192-byte sectors the points are 16384, 24576 and 40960. Sync points use the same
    // running total, so a sync at 24576 came after the file's sector and before the rename's first
    // byte.
    ASSERT_EQ(HostCardWritePoints(CARD_SLOT_A, ends, 8), 3);
    s64 syncs[16] = {};
    // The count is limited to the array's 16 places before it is used as a range, so a larger
    // answer cannot make the vector read past the end.
    const int n = HostCardSyncPoints(CARD_SLOT_A, syncs, 16);
    std::vector<s64> at(syncs, syncs + std::min(n, 16));
    auto synced = [&](s64 point) { return std::find(at.begin(), at.end(), point) != at.end(); };
    EXPECT_TRUE(synced(0)) << "before the create's directory change";
    EXPECT_TRUE(synced(ends[0])) << "after the create's directory change";
    EXPECT_TRUE(synced(ends[1])) << "after the file's sector, before the rename";
    EXPECT_TRUE(synced(ends[2])) << "after the rename";

    // Losing every unsynced write at a cut inside the rename leaves the file whole, by its old name.
    HostCardFaults faults;
    // A directory copy is two sectors, so this cut stops the rename halfway. With unsyncedKept at
    // 0 the written half is lost as well, and the file survives only because its sector and its
    // old entry were synced earlier.
    faults.powerCutAfterByte = CARD_SECTOR_SIZE;
    faults.unsyncedKept = 0;
    HostCardSetFaults(CARD_SLOT_A, faults);
    EXPECT_EQ(CARDRename(CARD_SLOT_A, "renamed", "again"), CARD_RESULT_NOCARD);
    CARDInit();
    ASSERT_EQ(Mount(CARD_SLOT_A), CARD_RESULT_READY);
    EXPECT_TRUE(HoldsPattern(CARD_SLOT_A, "renamed", 4));
}

// The unsynced-subset cut: the writes whose bit is clear are undone, the others stay.
TEST(HostCard, APowerCutLosesTheUnsyncedWritesItIsToldTo)
{
    CardFolder folder(8);
    ASSERT_EQ(Mount(CARD_SLOT_A), CARD_RESULT_READY);
    ASSERT_EQ(CreateWritten(CARD_SLOT_A, "two", 1), CARD_RESULT_READY);
    CARDFileInfo file;
    ASSERT_EQ(CARDCreate(CARD_SLOT_A, "wide", 2 * CARD_SECTOR_SIZE, &file), CARD_RESULT_READY);
    const std::vector<uint8_t> before = folder.ReadImage(CARD_SLOT_A);
    const std::vector<uint8_t> bytes = Pattern(2 * CARD_SECTOR_SIZE, 7);
    for (u64 kept : {u64(0), u64(1), u64(2)})
    {
        folder.WriteImage(CARD_SLOT_A, before);
        CARDInit();
        ASSERT_EQ(Mount(CARD_SLOT_A), CARD_RESULT_READY);
        ASSERT_EQ(CARDOpen(CARD_SLOT_A, "wide", &file), CARD_RESULT_READY);
        HostCardFaults faults;
        // The two sectors are written, then the cut falls in the sync's place: one byte more.
        faults.powerCutAfterByte = 2 * CARD_SECTOR_SIZE - 1;
        // Bit 0 stands for the first unsynced write and bit 1 for the second. A value of 1 keeps
        // the change in block 1 and restores block 2, 2 does the reverse, and 0 restores both.
        faults.unsyncedKept = kept;
        HostCardSetFaults(CARD_SLOT_A, faults);
        EXPECT_EQ(CARDWrite(&file, bytes.data(), s32(bytes.size()), 0), CARD_RESULT_NOCARD);
        const std::vector<uint8_t> after = folder.ReadImage(CARD_SLOT_A);
        ASSERT_EQ(after.size(), before.size());
        // "two" holds user block 0, "wide" blocks 1 and 2, after the header and both directories.
        auto changed = [&](u32 block)
        {
            // User block b lies at sector 5 + b of the image, so block 1 starts at byte 6 * 8192 =
            // 49152.
            const size_t at = size_t(5 + block) * CARD_SECTOR_SIZE;
            return !std::equal(after.begin() + at, after.begin() + at + CARD_SECTOR_SIZE, before.begin() + at);
        };
        EXPECT_EQ(changed(1), (kept & 1) != 0) << kept;
        EXPECT_EQ(changed(2), (kept & 2) != 0) << kept;
    }
}

TEST(HostCard, FaultsAnswerAsTheConsoleCardWould)
{
    CardFolder folder(4);
    ASSERT_EQ(Mount(CARD_SLOT_A), CARD_RESULT_READY);
    ASSERT_EQ(CreateWritten(CARD_SLOT_A, "kept", 5), CARD_RESULT_READY);
    // Each use starts from default faults, so the new setting replaces the previous one instead of
    // adding to it, and its calls are counted from 1 again.
    auto with = [](auto set)
    {
        HostCardFaults faults;
        set(faults);
        HostCardSetFaults(CARD_SLOT_A, faults);
    };

    with([](HostCardFaults &f) { f.busyCalls = 2; });
    // Busy answers are used up by any card call, not per function: the probe takes the first, the
    // check the second, and the third call goes through.
    EXPECT_EQ(CARDProbeEx(CARD_SLOT_A, nullptr, nullptr), CARD_RESULT_BUSY);
    EXPECT_EQ(CARDCheck(CARD_SLOT_A), CARD_RESULT_BUSY);
    EXPECT_EQ(CARDCheck(CARD_SLOT_A), CARD_RESULT_READY);

    with([](HostCardFaults &f) { f.ioErrorAtCall = 2; });
    // The error hits exactly the second call and is gone on the third, so a caller that retries
    // gets through.
    EXPECT_EQ(CARDCheck(CARD_SLOT_A), CARD_RESULT_READY);
    EXPECT_EQ(CARDCheck(CARD_SLOT_A), CARD_RESULT_IOERROR);
    EXPECT_EQ(CARDCheck(CARD_SLOT_A), CARD_RESULT_READY);

    // A close answered busy keeps the handle for the retry; any other answer lets it go.
    {
        CARDFileInfo open;
        ASSERT_EQ(CARDOpen(CARD_SLOT_A, "kept", &open), CARD_RESULT_READY);
        with([](HostCardFaults &f) { f.busyCalls = 1; });
        // The fault is set after the open, so the close is the first call it sees. The channel in
        // the handle shows its state: unchanged after busy, -1 once it is let go.
        EXPECT_EQ(CARDClose(&open), CARD_RESULT_BUSY);
        EXPECT_EQ(open.chan, CARD_SLOT_A);
        with([](HostCardFaults &f) { f.ioErrorAtCall = 1; });
        EXPECT_EQ(CARDClose(&open), CARD_RESULT_IOERROR);
        EXPECT_EQ(open.chan, -1);
    }

    // The file "kept" has block 0.
    with([](HostCardFaults &f) { f.damagedBlock = 0; });
    EXPECT_FALSE(HoldsPattern(CARD_SLOT_A, "kept", 5));
    CARDFileInfo file;
    // The open succeeds because it needs only the directory. The damage shows when the block
    // itself is read or written.
    ASSERT_EQ(CARDOpen(CARD_SLOT_A, "kept", &file), CARD_RESULT_READY);
    std::vector<uint8_t> sector(CARD_SECTOR_SIZE);
    EXPECT_EQ(CARDRead(&file, sector.data(), s32(sector.size()), 0), CARD_RESULT_IOERROR);
    EXPECT_EQ(CARDWrite(&file, sector.data(), s32(sector.size()), 0), CARD_RESULT_IOERROR);

    s32 bytes = -1;
    s32 files = -1;
    with([](HostCardFaults &f) { f.fullBlocks = true; });
    // A lack of blocks and a lack of directory entries have different answers, and CARDFreeBlocks
    // reports each through its own count while still answering ready.
    EXPECT_EQ(CARDCreate(CARD_SLOT_A, "more", CARD_SECTOR_SIZE, nullptr), CARD_RESULT_INSSPACE);
    EXPECT_EQ(CARDFreeBlocks(CARD_SLOT_A, &bytes, &files), CARD_RESULT_READY);
    EXPECT_EQ(bytes, 0);
    with([](HostCardFaults &f) { f.fullEntries = true; });
    EXPECT_EQ(CARDCreate(CARD_SLOT_A, "more", CARD_SECTOR_SIZE, nullptr), CARD_RESULT_NOENT);
    EXPECT_EQ(CARDFreeBlocks(CARD_SLOT_A, &bytes, &files), CARD_RESULT_READY);
    EXPECT_EQ(files, 0);
    with([](HostCardFaults &) {});
    // No fault is active here. The card has four blocks and "kept" uses one, so five cannot fit.
    EXPECT_EQ(CARDCreate(CARD_SLOT_A, "more", 5 * CARD_SECTOR_SIZE, nullptr), CARD_RESULT_INSSPACE);

    with([](HostCardFaults &f) { f.wrongDevice = true; });
    EXPECT_EQ(CARDProbeEx(CARD_SLOT_A, nullptr, nullptr), CARD_RESULT_WRONGDEVICE);
    EXPECT_EQ(Mount(CARD_SLOT_A), CARD_RESULT_WRONGDEVICE);
    with([](HostCardFaults &f) { f.bigSectors = true; });
    s32 sectorSize = 0;
    EXPECT_EQ(CARDProbeEx(CARD_SLOT_A, nullptr, &sectorSize), CARD_RESULT_READY);
    // A card with larger sectors still probes as ready. The caller has to compare the sector size
    // itself, 16384 against the 8192 of CARD_SECTOR_SIZE.
    EXPECT_EQ(sectorSize, 16384);
    with([](HostCardFaults &f) { f.checkResult = CARD_RESULT_ENCODING; });
    EXPECT_EQ(Mount(CARD_SLOT_A), CARD_RESULT_ENCODING);
    EXPECT_EQ(CARDCheck(CARD_SLOT_A), CARD_RESULT_ENCODING);
    with([](HostCardFaults &f) { f.empty = true; });
    EXPECT_EQ(CARDProbeEx(CARD_SLOT_A, nullptr, nullptr), CARD_RESULT_NOCARD);
    with([](HostCardFaults &) {});
    // The file opens and reads back without a fresh mount, so the simulated answers, failed mounts
    // included, changed neither the image nor the attached slot.
    EXPECT_TRUE(HoldsPattern(CARD_SLOT_A, "kept", 5));
}

namespace card_test
{
std::atomic<int> gRemovals{0};
std::atomic<bool> gRemovalOnOwnThread{false};
std::atomic<bool> gRemovalMasked{false};
// This needs no atomic type: the test stores it before the mount that registers the callback, and
// afterwards it is only read. The other three are written on the callback's thread and read on the
// test's.
std::thread::id gCaller;

void OnRemoval(s32 chan, s32 result)
{
    // Only a removal from slot A with the no-card result is counted, so a call with other
    // arguments leaves the count short and fails the test.
    gRemovals += chan == CARD_SLOT_A && result == CARD_RESULT_NOCARD;
    gRemovalOnOwnThread = std::this_thread::get_id() != gCaller;
    // Interrupts are already disabled: the level before this call is 0.
    BOOL level = OSDisableInterrupts();
    gRemovalMasked = level == 0;
    // Restoring the level just received leaves interrupts as the caller had them. Enabling them
    // outright would end the masking while the callback is still running.
    OSRestoreInterrupts(level);
}
} // namespace card_test

TEST(HostCard, APulledCardFiresTheRemovalCallbackOnItsOwnThread)
{
    CardFolder folder(4);
    gRemovals = 0;
    gCaller = std::this_thread::get_id();
    ASSERT_EQ(Mount(CARD_SLOT_A, OnRemoval), CARD_RESULT_READY);
    HostCardFaults faults;
    // The first call still finds the card and the second pulls it, which shows that the callback
    // waits for the removal and is not fired by the mount.
    faults.pullAtCall = 2;
    HostCardSetFaults(CARD_SLOT_A, faults);
    EXPECT_EQ(CARDCheck(CARD_SLOT_A), CARD_RESULT_READY);
    EXPECT_EQ(CARDCheck(CARD_SLOT_A), CARD_RESULT_NOCARD);
    // The count is read without waiting, so the callback must have finished on its thread before
    // the check that lost the card returns.
    EXPECT_EQ(gRemovals, 1);
    EXPECT_TRUE(gRemovalOnOwnThread);
    EXPECT_TRUE(gRemovalMasked);
    EXPECT_EQ(CARDProbeEx(CARD_SLOT_A, nullptr, nullptr), CARD_RESULT_NOCARD);
    EXPECT_EQ(Mount(CARD_SLOT_A, OnRemoval), CARD_RESULT_NOCARD);
    // A mount that finds no card reports it by its answer alone. The callback belongs to a card
    // that was attached and is fired once per removal.
    EXPECT_EQ(gRemovals, 1);
    // Put back in: the next start finds it.
    CARDInit();
    EXPECT_EQ(Mount(CARD_SLOT_A), CARD_RESULT_READY);
}

TEST(HostCard, AnotherGamesFilesAreListedButNotOurs)
{
    CardFolder folder(8);
    ASSERT_EQ(Mount(CARD_SLOT_A), CARD_RESULT_READY);
    // On an empty card this becomes entry 0, with another game's codes and a length of two blocks.
    // The calls by number below depend on that position.
    ASSERT_EQ(HostCardAddForeignFile(CARD_SLOT_A, "RORORUR0", "GZZE", "99", 2), CARD_RESULT_READY);
    CARDStat stat;
    ASSERT_EQ(CARDGetStatus(CARD_SLOT_A, 0, &stat), CARD_RESULT_READY);
    EXPECT_STREQ(stat.fileName, "RORORUR0");
    EXPECT_EQ(memcmp(stat.gameName, "GZZE", 4), 0);
    EXPECT_EQ(stat.length, 2 * CARD_SECTOR_SIZE);
    CARDFileInfo file;
    // A lookup by name considers only files with our own codes, so the answer is that there is no
    // such file. A call by number reaches the entry and is refused for lack of permission instead.
    EXPECT_EQ(CARDOpen(CARD_SLOT_A, "RORORUR0", &file), CARD_RESULT_NOFILE);
    EXPECT_EQ(CARDFastOpen(CARD_SLOT_A, 0, &file), CARD_RESULT_NOPERM);
    EXPECT_EQ(CARDFastDelete(CARD_SLOT_A, 0), CARD_RESULT_NOPERM);
    EXPECT_EQ(CARDSetStatus(CARD_SLOT_A, 0, &stat), CARD_RESULT_NOPERM);
    EXPECT_EQ(CARDSetAttributes(CARD_SLOT_A, 0, 0x40), CARD_RESULT_NOPERM);
    EXPECT_EQ(CARDDelete(CARD_SLOT_A, "RORORUR0"), CARD_RESULT_NOFILE);
    // Our own file of the same name stands beside it.
    EXPECT_EQ(CreateWritten(CARD_SLOT_A, "RORORUR0", 4), CARD_RESULT_READY);
    // The name alone is no longer unique on the card. The open has to skip entry 0 and find ours,
    // which the pattern confirms.
    EXPECT_TRUE(HoldsPattern(CARD_SLOT_A, "RORORUR0", 4));
}

TEST(HostCard, TheGameThreadProbesWhileTheWorkerWrites)
{
    CardFolder folder(8);
    ASSERT_EQ(Mount(CARD_SLOT_A), CARD_RESULT_READY);
    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    std::thread prober(
        [&]
        {
            // The loop probes without a pause to meet as many moments of a write as it can. Any
            // answer but ready counts as bad, busy included: the worker's activity must not show
            // in a probe.
            while (!done)
                bad += CARDProbeEx(CARD_SLOT_A, nullptr, nullptr) != CARD_RESULT_READY;
        });
    for (int i = 0; i < 20; ++i)
    {
        // These are EXPECT and not ASSERT because a failed ASSERT would return from the test with
        // the thread still joinable, and destroying such a std::thread ends the whole program.
        EXPECT_EQ(CreateWritten(CARD_SLOT_A, "churn", uint8_t(i)), CARD_RESULT_READY);
        EXPECT_EQ(CARDDelete(CARD_SLOT_A, "churn"), CARD_RESULT_READY);
    }
    // This has to come before the join, since the prober leaves its loop only when it sees the
    // flag. After the join the count is final.
    done = true;
    prober.join();
    EXPECT_EQ(bad, 0);
}
