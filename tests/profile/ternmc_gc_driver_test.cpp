/*
 * Runs GCDriver against memory card images kept on the host, checking both the results it returns
 * and the bytes it leaves on the card. A CardFolder sets up the images first, then a driver is
 * built and mounted before file calls are made; saves go in and out through WriteCardSave and
 * ReadCardSave, while direct CARD calls look at the same card beneath the driver.
 * HostCardSetFaults arms failures and restarts the call count, so it is called right before the
 * step under test. The replace tests rest on one rule: a new copy is written under a marked
 * companion name, and the old file goes once that copy is complete.
 */
#include "profile/ternmc_gc_driver.h"

#include "host/card.h"
#include "host/dvd.h"
#include "profile/ternmc_utilities.h"

#include "support/card_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace gc_driver_test
{
using namespace Ternmc;
using testsupport::CardFolder;
using testsupport::CardSave;
using testsupport::CardTestSystem;
using testsupport::MakeProfileSave;
using testsupport::ReadCardSave;
using testsupport::WriteCardSave;

constexpr const char *kSaveName = "RORORUR Profile";
// The second member picks the file layout: a library file gets the 16-byte header and the IPL data
// in front of its user data, while NGCSD_USER, used further down, stores the data alone.
const CardID kSlotA{0, NGCSD_LIBRARY};
const CardID kSlotB{1, NGCSD_LIBRARY};

// Reads four bytes, highest first, whatever the host's own byte order; at + 3 must lie inside the
// vector. The casts come before the shifts because a uint8_t is promoted to int, where a high byte
// shifted by 24 would not fit.
uint32_t BE32(const std::vector<uint8_t> &b, size_t at)
{
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// The whole allocated length of a file, read through the card itself.
std::vector<uint8_t> CardFileBytes(s32 chan, const char *name)
{
    // Needs the card to be mounted already, which the calling test does through its driver. The
    // length is a whole number of sectors, so the bytes after the end of the save are returned
    // too. A file that can't be opened gives an empty vector.
    CARDFileInfo file;
    if (CARDOpen(chan, name, &file) != CARD_RESULT_READY)
        return {};
    std::vector<uint8_t> bytes(size_t(file.length));
    CARDRead(&file, bytes.data(), file.length, 0);
    CARDClose(&file);
    return bytes;
}

// Gives the directory index that CARDGetStatus wants, or -1 when no entry has the name.
int StatusNumber(s32 chan, const char *name)
{
    CARDStat stat;
    for (int i = 0; i < CARD_MAX_FILE; ++i)
        if (CARDGetStatus(chan, i, &stat) == CARD_RESULT_READY && strcmp(stat.fileName, name) == 0)
            return i;
    return -1;
}

// Our files on the slot, companions among them.
std::vector<std::string> OurFiles(s32 chan)
{
    // Ownership is judged by the four-byte game code, compared with memcmp because it has no
    // terminator. A companion carries the same code, so one left behind shows up here even though
    // the driver's own listing hides it.
    std::vector<std::string> names;
    const DVDDiskID *id = DVDGetCurrentDiskID();
    CARDStat stat;
    for (int i = 0; i < CARD_MAX_FILE; ++i)
        if (CARDGetStatus(chan, i, &stat) == CARD_RESULT_READY && memcmp(stat.gameName, id->gameName, 4) == 0)
            names.push_back(stat.fileName);
    return names;
}

// Drops the 28-byte record and the 8-byte user header, leaving the part ReadCardSave hands back as
// the body.
std::vector<uint8_t> BodyOf(const CardSave &save)
{
    return std::vector<uint8_t>(save.userData.begin() + kFileHeaderRecordSize + 8, save.userData.end());
}
} // namespace gc_driver_test

using namespace gc_driver_test;

// The last two rows are values with no mapping of their own, one negative and one positive; both
// must fall through to CR_OTHERERROR and not be taken for success.
TEST(GCDriver, ConvertsEveryCardResult)
{
    const struct
    {
        int32_t card;
        ICardResult result;
    } table[] = {
        {CARD_RESULT_READY, CR_SUCCESS},
        {CARD_RESULT_BUSY, CR_BUSY},
        {CARD_RESULT_WRONGDEVICE, CR_WRONGDEVICE},
        {CARD_RESULT_NOCARD, CR_NOCARD},
        {CARD_RESULT_NOFILE, CR_NOFILE},
        {CARD_RESULT_IOERROR, CR_DAMAGED},
        {CARD_RESULT_BROKEN, CR_CORRUPT},
        {CARD_RESULT_EXIST, CR_FILE_EXIST},
        {CARD_RESULT_NOENT, CR_ENTRY_FULL},
        {CARD_RESULT_INSSPACE, CR_INSUFFICIENT_SPACE},
        {CARD_RESULT_NOPERM, CR_NOPERM},
        {CARD_RESULT_LIMIT, CR_RANGE_ERROR},
        {CARD_RESULT_NAMETOOLONG, CR_NAMETOOLONG},
        {CARD_RESULT_ENCODING, CR_ENCODINGERROR},
        {CARD_RESULT_CANCELED, CR_CANCELLED},
        {CARD_RESULT_FATAL_ERROR, CR_ERROR},
        {-15, CR_OTHERERROR},
        {1, CR_OTHERERROR},
    };
    for (auto [card, result] : table)
        EXPECT_EQ(GCDriver::ConvertCardResult(card), result) << card;
}

TEST(GCDriverSaveRecord, AcceptsOnlyARecordThatChecksThroughout)
{
    const std::vector<uint8_t> header = {1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<uint8_t> body(100, 0x42);
    // Room for the record is reserved in front so that WriteSaveRecord can fill it in place. The
    // result is 28 bytes of record, the header at 28 and the body at 36, 136 bytes in all.
    std::vector<uint8_t> good(kFileHeaderRecordSize);
    good.insert(good.end(), header.begin(), header.end());
    good.insert(good.end(), body.begin(), body.end());
    WriteSaveRecord(good.data(), 16384, header.data(), 8, body.data(), 100);
    SaveRecordHeader record;
    const unsigned char *part = nullptr;
    const unsigned char *bodyAt = nullptr;
    ASSERT_TRUE(CheckSaveRecord(good.data(), int(good.size()), 16384, &record, &part, &bodyAt));
    EXPECT_EQ(BE32(good, 0), 0x4D433032u);
    EXPECT_EQ(record.mUserHeaderSize, 8u);
    EXPECT_EQ(record.mFileHeaderSignature, BE32(good, 24));
    EXPECT_EQ(part, good.data() + 28);
    EXPECT_EQ(bodyAt, good.data() + 36);

    // A row XORs the byte at an offset, with flip 0 changing nothing, and then cuts bytes off the
    // end. Offset 26 lies in the CRC at 24 to 27, 30 is the third header byte and 120 is body byte
    // 84. Cutting 108 of the 136 bytes leaves just the 28-byte record.
    const struct
    {
        const char *what;
        size_t at;
        uint8_t flip;
        uint32_t allocated;
        size_t cut;
    } table[] = {
        {"another allocated length", 0, 0, 8192, 0}, {"the version", 3, 1, 16384, 0},
        {"the record's own CRC", 26, 1, 16384, 0},   {"a header byte", 30, 1, 16384, 0},
        {"a body byte", 120, 1, 16384, 0},           {"a body cut short", 0, 0, 16384, 1},
        {"a record alone", 0, 0, 16384, 108},
    };
    for (const auto &row : table)
    {
        std::vector<uint8_t> bad = good;
        bad[row.at] ^= row.flip;
        bad.resize(bad.size() - row.cut);
        EXPECT_FALSE(CheckSaveRecord(bad.data(), int(bad.size()), row.allocated, nullptr, nullptr, nullptr))
            << row.what;
    }
    // Sizes from the record that run past the data, however large, are refused.
    std::vector<uint8_t> huge = good;
    // Makes the big-endian size at offset 8 at least 0xFFFF0000, a value that turns negative if it
    // is handled as a signed 32-bit number and can wrap when added to another size.
    huge[8] = 0xFF;
    huge[9] = 0xFF;
    // The CRC over the first 24 bytes is computed again, or the record would be refused for its
    // checksum and the size check would never be reached.
    uint32_t crc = TernmcUtils::Crc32(huge.data(), 24);
    for (int i = 0; i < 4; ++i)
        huge[size_t(24 + i)] = uint8_t(crc >> (24 - 8 * i));
    EXPECT_FALSE(CheckSaveRecord(huge.data(), int(huge.size()), 16384, nullptr, nullptr, nullptr));
}

// Two policies for CARD_RESULT_BUSY: CardExists and Mount try again until the card answers, while
// GetFreeCardSpace gives up after one call and reports CR_ERROR, leaving the retry to its caller.
TEST(GCDriver, WaitsOutABusyCardButAsksForFreeSpaceOnce)
{
    CardFolder folder(16);
    GCDriver driver(CardTestSystem());
    HostCardFaults busy;
    busy.busyCalls = 3;
    HostCardSetFaults(CARD_SLOT_A, busy);
    EXPECT_EQ(driver.CardExists(kSlotA), CR_SUCCESS);
    // Three busy answers and the one that succeeds make four calls.
    EXPECT_EQ(HostCardCalls(CARD_SLOT_A), 4);
    HostCardSetFaults(CARD_SLOT_A, busy);
    EXPECT_EQ(driver.Mount(kSlotA), CR_SUCCESS);
    int blocks = -1;
    int files = -1;
    busy.busyCalls = 1;
    HostCardSetFaults(CARD_SLOT_A, busy);
    EXPECT_EQ(driver.GetFreeCardSpace(kSlotA, &blocks, &files), CR_ERROR);
    // The count is 1 and not 5 because setting the faults started it again.
    EXPECT_EQ(HostCardCalls(CARD_SLOT_A), 1);
    EXPECT_EQ(driver.GetFreeCardSpace(kSlotA, &blocks, &files), CR_SUCCESS);
    EXPECT_EQ(blocks, 16);
    EXPECT_EQ(files, 127);
}

// A broken or wrongly encoded card gives an error from Mount and yet stays mounted, so callers
// can't read a failed result as "not mounted". With no card or the wrong device, nothing is
// mounted.
TEST(GCDriver, MountCountsBrokenAndForeignEncodedCardsAsMounted)
{
    CardFolder folder(8);
    GCDriver driver(CardTestSystem());
    const struct
    {
        HostCardFaults faults;
        ICardResult result;
        bool mounted;
        bool present;
    } table[] = {
        {{}, CR_SUCCESS, true, true},
        {{.checkResult = CARD_RESULT_BROKEN}, CR_CORRUPT, true, true},
        {{.checkResult = CARD_RESULT_ENCODING}, CR_ENCODINGERROR, true, true},
        {{.empty = true}, CR_NOCARD, false, false},
        {{.wrongDevice = true}, CR_WRONGDEVICE, false, false},
    };
    for (const auto &row : table)
    {
        // The rows share one driver, so the mount and the remembered presence of the row before
        // are cleared first; otherwise an empty slot could still look mounted or present.
        driver.Unmount(kSlotA);
        GCDriver::ResetWasCardPresent();
        HostCardSetFaults(CARD_SLOT_A, row.faults);
        EXPECT_EQ(driver.Mount(kSlotA), row.result);
        EXPECT_EQ(driver.IsMounted(), row.mounted) << row.result;
        EXPECT_EQ(GCDriver::IsCardPresent(), row.present) << row.result;
    }
    HostCardSetFaults(CARD_SLOT_A, {});
    ASSERT_EQ(driver.Mount(kSlotA), CR_SUCCESS);
    EXPECT_EQ(driver.Unmount(kSlotA), CR_SUCCESS);
    // Unmounting ends IsCardPresent but not WasCardPresent, which keeps its value until
    // ResetWasCardPresent.
    EXPECT_FALSE(GCDriver::IsCardPresent());
    EXPECT_TRUE(GCDriver::WasCardPresent());
    EXPECT_EQ(driver.Unmount(kSlotA), CR_SUCCESS) << "nothing mounted";

    HostCardSetFaults(CARD_SLOT_A, {.bigSectors = true});
    EXPECT_EQ(driver.CardExists(kSlotA), CR_WRONGDEVICE);
    // The folder supplies a card for slot A alone, so slot B answers as empty.
    EXPECT_EQ(driver.CardExists(kSlotB), CR_NOCARD);
}

// Builds the expected file by hand and compares the whole allocation, so a change to an offset, a
// byte order or the padding shows up here. Saves already on cards depend on this layout.
TEST(GCDriver, AProfileSaveHasTheLibraryLayoutByteForByte)
{
    CardFolder folder(16);
    GCDriver driver(CardTestSystem());
    ASSERT_EQ(driver.Mount(kSlotA), CR_SUCCESS);
    CardSave save = MakeProfileSave(7);
    ASSERT_EQ(save.userData.size(), size_t(28 + 8 + 62653));
    FileInfo info = save.Info(kSaveName);
    int ipl = 0;
    // 16 bytes of header, 8256 of IPL data and 62689 of user data make 70961 bytes, which round up
    // to 9 sectors of 8192.
    EXPECT_EQ(driver.GetFileBlocks(kSlotA, info, &ipl), 9);
    EXPECT_EQ(ipl, 64 + 6144 + 2048);
    // Without banner and icons the 16-byte header and the two comments still take room: 8112 bytes of
    // data fill one sector exactly, one byte more takes a second.
    FileInfo plain = info;
    plain.gcBannerDataInfo = nullptr;
    plain.gcIconDataInfo = nullptr;
    plain.fileByteSize = 8192 - 16 - 64;
    EXPECT_EQ(driver.GetFileBlocks(kSlotA, plain, &ipl), 1);
    EXPECT_EQ(ipl, 64);
    // 8113 bytes plus the 80 in front come to 8193, one more than a sector. The raw file below has
    // no such prefix, so the same 8113 bytes still fit in one. The IPL size pointer may be null.
    plain.fileByteSize += 1;
    EXPECT_EQ(driver.GetFileBlocks(kSlotA, plain, nullptr), 2);
    EXPECT_EQ(driver.GetFileBlocks(CardID{0, NGCSD_USER}, plain, nullptr), 1) << "a raw file is its data alone";
    ASSERT_EQ(WriteCardSave(driver, kSlotA, save, kSaveName), CR_SUCCESS);

    std::vector<uint8_t> bytes = CardFileBytes(CARD_SLOT_A, kSaveName);
    ASSERT_EQ(bytes.size(), size_t(73728));
    // Starting from zeros also demands that the unused tail be zero: the 2767 bytes from 70961 to
    // 73728, and the rest of each 32-byte comment field.
    std::vector<uint8_t> want(73728, 0);
    auto put32 = [&](size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            want[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
    };
    // Bytes are summed as signed values. The int8_t cast fixes that, since whether plain char is
    // signed depends on the platform. Padding zeros add nothing, so summing the strings alone is
    // enough.
    int32_t sum = 0;
    for (const std::string *c : {&save.comment1, &save.comment2})
        for (char ch : *c)
            sum += int8_t(ch);
    for (char ch : save.bannerBytes)
        sum += int8_t(ch);
    for (char ch : save.iconBytes)
        sum += int8_t(ch);
    // The four header words, big-endian: the size of everything before padding, the user data
    // size, the IPL data size and the IPL checksum. The first must equal 16 plus the next two: 16
    // + 62689 + 8256 = 70961.
    put32(0, 70961);
    put32(4, 62689);
    put32(8, 8256);
    put32(12, uint32_t(sum));
    memcpy(&want[16], save.comment1.data(), save.comment1.size());
    memcpy(&want[48], save.comment2.data(), save.comment2.size());
    memcpy(&want[80], save.bannerBytes.data(), 6144);
    memcpy(&want[80 + 6144], save.iconBytes.data(), 2048);
    // User data starts at 16 + 8256 = 8272, right behind the icon, with no alignment to a sector.
    memcpy(&want[16 + 8256], save.userData.data(), save.userData.size());
    EXPECT_EQ(bytes, want);
    EXPECT_EQ(BE32(bytes, 16 + 8256), kFileHeaderVersion);
    // The record holds the allocated length, 9 * 8192, and not the 70961 bytes in use.
    // CheckSaveRecord compares it with the file's real length.
    EXPECT_EQ(BE32(bytes, 16 + 8256 + 4), 73728u);

    CARDStat stat;
    ASSERT_EQ(CARDGetStatus(CARD_SLOT_A, StatusNumber(CARD_SLOT_A, kSaveName), &stat), CARD_RESULT_READY);
    EXPECT_EQ(stat.length, 73728u);
    // Both addresses count from the start of the file: the comments follow the 16-byte header, and
    // the image data follows their 64 bytes. The iconAddr points at the banner when there is one.
    EXPECT_EQ(stat.commentAddr, 16u);
    EXPECT_EQ(stat.iconAddr, 80u);
    EXPECT_EQ(stat.bannerFormat, 2);
    EXPECT_EQ(stat.iconFormat, 2) << "RGB5A3 in frame 0, frame 1 cleared";
    EXPECT_EQ(stat.iconSpeed, 2) << "8 frames in frame 0, frame 1 cleared";

    std::vector<uint8_t> body;
    EXPECT_EQ(ReadCardSave(driver, kSlotA, kSaveName, &body), CR_SUCCESS);
    EXPECT_EQ(body, BodyOf(save));
}

TEST(GCDriver, StatusBitsFollowTheIconsAndTheBanner)
{
    CardFolder folder(16);
    GCDriver driver(CardTestSystem());
    ASSERT_EQ(driver.Mount(kSlotA), CR_SUCCESS);
    // Formats and speeds take two bits per frame, frame 0 lowest: eight frames of value 2 give
    // 0xAAAA, two give 0x000A. In the status byte the low bits are the banner format, 0 without a
    // banner, and 0x04 marks back-and-forth play. A CI8 image brings a 512-byte palette, so one
    // icon frame takes 1024 + 512 = 1536 bytes and the banner 3072 + 512 = 3584.
    const struct
    {
        int frames;
        GCImageFormat iconFormat;
        GCAnimationImageLoop loop;
        bool banner;
        GCImageFormat bannerFormat;
        uint8_t statusByte;
        uint16_t formats;
        uint16_t speeds;
        int ipl;
    } table[] = {
        {1, GCIF_CI8, GCIL_BACK_AND_FORTH, false, GCIF_CI8, 0x04, 0x0001, 0x0002, 64 + 1536},
        {8, GCIF_RGB5A3, GCIL_REPEAT, true, GCIF_CI8, 0x01, 0xAAAA, 0xAAAA, 64 + 3584 + 8 * 2048},
        {2, GCIF_RGB5A3, GCIL_NONE, true, GCIF_RGB5A3, 0x02, 0x000A, 0x000A, 64 + 6144 + 2 * 2048},
    };
    for (const auto &row : table)
    {
        CardSave save = MakeProfileSave(1, 100);
        save.icon.numIconFrames = row.frames;
        save.icon.imageFormat = row.iconFormat;
        save.icon.animationLoop = row.loop;
        for (auto &pause : save.icon.animationPause)
            pause = GCIS_8FRAMES;
        // The buffer size comes from the driver and depends on the frame count and format, so
        // those are set first.
        save.iconBytes.assign(size_t(GCDriver::GetIconSize(save.Info("x"))), 5);
        // Assigning may move the vector's storage, so the pointer is taken again afterwards; the
        // banner below needs the same.
        save.icon.imageData = save.iconBytes.data();
        save.hasBanner = row.banner;
        save.banner.imageFormat = row.bannerFormat;
        // 6144 bytes suit the larger RGB5A3 banner; a CI8 banner uses 3584 of them.
        save.bannerBytes.assign(6144, 9);
        save.banner.imageData = save.bannerBytes.data();
        // The record carries the allocated length, which follows from the icon and banner sizes.
        // It has to be renewed after they change, or the save would fail its check when read back.
        testsupport::Reframe(&save);
        int ipl = 0;
        driver.GetFileBlocks(kSlotA, save.Info(kSaveName), &ipl);
        EXPECT_EQ(ipl, row.ipl) << row.frames;
        // The rows use the same name, so from the second row on this write replaces the save of
        // the row before.
        ASSERT_EQ(WriteCardSave(driver, kSlotA, save, kSaveName), CR_SUCCESS);
        CARDStat stat;
        ASSERT_EQ(CARDGetStatus(CARD_SLOT_A, StatusNumber(CARD_SLOT_A, kSaveName), &stat), CARD_RESULT_READY);
        EXPECT_EQ(stat.bannerFormat, row.statusByte) << row.frames;
        EXPECT_EQ(stat.iconFormat, row.formats) << row.frames;
        EXPECT_EQ(stat.iconSpeed, row.speeds) << row.frames;
        EXPECT_EQ(stat.iconAddr, 80u);
        EXPECT_EQ(ReadCardSave(driver, kSlotA, kSaveName), CR_SUCCESS) << row.frames;
    }
    // The speeds of the pauses.
    CardSave save = MakeProfileSave(1, 100);
    save.icon.numIconFrames = 4;
    save.icon.animationPause[0] = GCIS_NONE;
    save.icon.animationPause[1] = GCIS_12FRAMES;
    save.icon.animationPause[2] = GCIS_8FRAMES;
    save.icon.animationPause[3] = GCIS_4FRAMES;
    save.iconBytes.assign(4 * 2048, 1);
    save.icon.imageData = save.iconBytes.data();
    testsupport::Reframe(&save);
    ASSERT_EQ(WriteCardSave(driver, kSlotA, save, kSaveName), CR_SUCCESS);
    CARDStat stat;
    ASSERT_EQ(CARDGetStatus(CARD_SLOT_A, StatusNumber(CARD_SLOT_A, kSaveName), &stat), CARD_RESULT_READY);
    // Pauses of 12, 8 and 4 frames become 3, 2 and 1. GCIS_NONE is stored as 2, because 0 is what
    // the cleared entries after the last frame hold. Together: 2 + 12 + 32 + 64 = 110.
    EXPECT_EQ(stat.iconSpeed, 2 | 3 << 2 | 2 << 4 | 1 << 6);
}

TEST(GCDriver, TheIplChecksumSumsSignedBytesAndAFlippedByteIsCorrupt)
{
    CardFolder folder(16);
    GCDriver driver(CardTestSystem());
    ASSERT_EQ(driver.Mount(kSlotA), CR_SUCCESS);
    CardSave save = MakeProfileSave(3, 1000);
    // A byte of 0xFF counts as -1, so the banner adds -6144. With 'K' as 75 and a zero icon the
    // checksum is -6069; an unsigned sum would give a large positive number instead.
    save.bannerBytes.assign(6144, char(0xFF));
    save.banner.imageData = save.bannerBytes.data();
    save.comment1 = "K";
    save.comment2.clear();
    save.iconBytes.assign(2048, 0);
    save.icon.imageData = save.iconBytes.data();
    testsupport::Reframe(&save);
    ASSERT_EQ(WriteCardSave(driver, kSlotA, save, kSaveName), CR_SUCCESS);
    std::vector<uint8_t> bytes = CardFileBytes(CARD_SLOT_A, kSaveName);
    EXPECT_EQ(int32_t(BE32(bytes, 12)), 'K' - 6144);
    EXPECT_EQ(ReadCardSave(driver, kSlotA, kSaveName), CR_SUCCESS);

    // A flipped comment or icon byte, and a file-size word that is not 16 + IPL size + user-data size
    // by one byte either way.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> damaged;
    // Offset 20 lies in the first comment's field, past the "K", so the padding is covered by the
    // checksum too. Offset 6324 is in the icon. Both are in the first sector, the one rewritten
    // below.
    for (size_t at : {size_t(20), size_t(80 + 6144 + 100)})
    {
        std::vector<uint8_t> flipped = bytes;
        flipped[at] ^= 0x10;
        damaged.push_back({"flipped byte " + std::to_string(at), flipped});
    }
    for (int delta : {-1, 1})
    {
        // The size word is 16 + 8256 + 1036 = 9308 here, so the rows store 9307 and 9309. Both
        // still round to the same two sectors, which means a check by block count would not
        // notice.
        std::vector<uint8_t> resized = bytes;
        const uint32_t size = BE32(bytes, 0) + uint32_t(delta);
        for (int i = 0; i < 4; ++i)
            resized[size_t(i)] = uint8_t(size >> (24 - 8 * i));
        damaged.push_back({"file size " + std::to_string(delta), resized});
    }
    for (const auto &[what, sector] : damaged)
    {
        CARDFileInfo file;
        ASSERT_EQ(CARDOpen(CARD_SLOT_A, kSaveName, &file), CARD_RESULT_READY);
        // Each damaged copy was made from the intact bytes, so writing its first sector also
        // undoes the damage of the round before.
        ASSERT_EQ(CARDWrite(&file, sector.data(), s32(CARD_SECTOR_SIZE), 0), CARD_RESULT_READY);
        CARDClose(&file);
        FileInfo info{};
        info.fileName = kSaveName;
        // A non-null value that is never dereferenced: it proves that a failed OpenFile sets the
        // handle to null and doesn't just leave it alone.
        OpenFileDescriptor *handle = reinterpret_cast<OpenFileDescriptor *>(1);
        EXPECT_EQ(driver.OpenFile(kSlotA, info, FOM_READ, &handle), CR_CORRUPT) << what;
        EXPECT_EQ(handle, nullptr);
    }
    // Every descriptor is free again.
    EXPECT_NE(driver.FindFreeFileDescriptor(), nullptr);
}

// Offsets given to Seek are relative to the user data, yet the limits are those of the whole file:
// up to the last allocated byte, and back into the header and IPL data in front.
TEST(GCDriver, SeekCountsFromTheUserDataAndStopsAtTheAllocatedLength)
{
    CardFolder folder(16);
    GCDriver driver(CardTestSystem());
    ASSERT_EQ(driver.Mount(kSlotA), CR_SUCCESS);
    CardSave save = MakeProfileSave(4);
    ASSERT_EQ(WriteCardSave(driver, kSlotA, save, kSaveName), CR_SUCCESS);
    FileInfo info{};
    info.fileName = kSaveName;
    OpenFileDescriptor *handle = nullptr;
    ASSERT_EQ(driver.OpenFile(kSlotA, info, FOM_READ, &handle), CR_SUCCESS);
    int read = -1;
    EXPECT_EQ(driver.ReadFile(handle, nullptr, 0, &read), CR_SUCCESS);
    EXPECT_EQ(read, 0);
    unsigned char four[4];
    ASSERT_EQ(driver.Seek(handle, 0, SF_SET), CR_SUCCESS);
    ASSERT_EQ(driver.ReadFile(handle, four, 4, &read), CR_SUCCESS);
    EXPECT_EQ(memcmp(four, "MC02", 4), 0);
    // 65456 bytes, more than the 62689 of user data, so a seek may land in the padding behind the
    // save. The last position allowed is 65455.
    const long userSpace = 73728 - 16 - 8256;
    EXPECT_EQ(driver.Seek(handle, userSpace, SF_SET), CR_RANGE_ERROR);
    ASSERT_EQ(driver.Seek(handle, userSpace - 1, SF_SET), CR_SUCCESS);
    unsigned char two[2];
    // One byte is left before the end of the file. The read delivers it and still returns
    // CR_RANGE_ERROR, so the count has to be looked at even on an error.
    EXPECT_EQ(driver.ReadFile(handle, two, 2, &read), CR_RANGE_ERROR);
    EXPECT_EQ(read, 1);
    EXPECT_EQ(driver.Seek(handle, -5, SF_SET), CR_SUCCESS) << "into the IPL data";
    // The position is now 8272 - 5 = 8267 in the file, and 70000 back from there would be before
    // its start.
    EXPECT_EQ(driver.Seek(handle, -70000, SF_CUR), CR_RANGE_ERROR);
    // With SF_END a positive offset counts backwards, from the end of the user data and not of the
    // allocation: 62689 - 36 gives byte 62653.
    ASSERT_EQ(driver.Seek(handle, 36, SF_END), CR_SUCCESS);
    ASSERT_EQ(driver.ReadFile(handle, four, 4, &read), CR_SUCCESS);
    EXPECT_EQ(four[0], save.userData[save.userData.size() - 36]);
    EXPECT_EQ(driver.CloseFile(handle), CR_SUCCESS);
}

TEST(GCDriver, ListsOurFilesAndAnotherGamesButNeverACompanion)
{
    CardFolder folder(32);
    GCDriver driver(CardTestSystem());
    ASSERT_EQ(driver.Mount(kSlotA), CR_SUCCESS);
    ASSERT_EQ(HostCardAddForeignFile(CARD_SLOT_A, "RORORUR Other", "GOTH", "77", 1), CARD_RESULT_READY);
    ASSERT_EQ(WriteCardSave(driver, kSlotA, MakeProfileSave(1, 100), kSaveName), CR_SUCCESS);
    char companion[32] = "RORORUR Spare";
    // 0xD2 is 'R' (0x52) with the top bit set, the form a companion's name takes.
    companion[0] = char(0xD2);
    ASSERT_EQ(CARDCreate(CARD_SLOT_A, "RORORUR Spare", CARD_SECTOR_SIZE, nullptr), CARD_RESULT_READY);
    ASSERT_EQ(CARDRename(CARD_SLOT_A, "RORORUR Spare", companion), CARD_RESULT_READY);

    FindInfoStruct find;
    std::vector<std::pair<std::string, bool>> listed;
    // FindNext takes no argument and fills the structure passed to FindFirst, so that structure
    // must outlive the search.
    for (ICardResult r = driver.FindFirst(kSlotA, &find); r == CR_SUCCESS; r = driver.FindNext())
        listed.push_back({find.fileName, driver.IsOurFile(find.gameName, find.company)});
    const std::vector<std::pair<std::string, bool>> want = {{"RORORUR Other", false}, {kSaveName, true}};
    EXPECT_EQ(listed, want);
    EXPECT_EQ(driver.FindNext(), CR_NOFILE);

    ASSERT_EQ(driver.FindFirst(kSlotA, &find), CR_SUCCESS);
    EXPECT_EQ(find.fileSize, 8192);
    ASSERT_EQ(driver.FindNext(), CR_SUCCESS);
    // 16 + 8256 + 28 + 8 + 100 = 8408 bytes need a second sector. The size reported is the
    // allocation, not the bytes in use.
    EXPECT_EQ(find.fileSize, 2 * 8192);
    EXPECT_EQ(find.userDataOffset, 80u + 6144 + 2048);
    EXPECT_EQ(memcmp(find.gameName, DVDGetCurrentDiskID()->gameName, 4), 0);
}

TEST(GCDriver, CreatingUnderACompanionNameIsRefused)
{
    CardFolder folder(8);
    GCDriver driver(CardTestSystem());
    ASSERT_EQ(driver.Mount(kSlotA), CR_SUCCESS);
    char name[] = "XRORORUR";
    // 'X' (0x58) with the top bit set. A save under such a name would be hidden from the listing
    // and taken for an unfinished replace at the next mount, so the driver must refuse it before
    // anything is created.
    name[0] = char(0xD8);
    EXPECT_EQ(WriteCardSave(driver, kSlotA, MakeProfileSave(1, 10), name), CR_ERROR);
    EXPECT_TRUE(OurFiles(CARD_SLOT_A).empty());
}

namespace gc_driver_test
{
// The card as a restart finds it: a new driver (which reopens the images), mounted.
void ExpectOneCompleteSave(const std::vector<uint8_t> &oldBody, const std::vector<uint8_t> &newBody,
                           const std::string &what, bool *wasNew = nullptr)
{
    // Mounting is what settles a replace that was cut off, so the file check at the end expects no
    // companion any more, whichever save won.
    GCDriver driver(CardTestSystem());
    ASSERT_EQ(driver.Mount(kSlotA), CR_SUCCESS) << what;
    std::vector<uint8_t> body;
    ASSERT_EQ(ReadCardSave(driver, kSlotA, kSaveName, &body), CR_SUCCESS) << what;
    EXPECT_TRUE(body == oldBody || body == newBody) << what;
    // The outcome goes out through a pointer because ASSERT macros need a function returning void.
    // A failed ASSERT above leaves this unset, so callers start their flag at false.
    if (wasNew)
        *wasNew = body == newBody;
    EXPECT_EQ(OurFiles(CARD_SLOT_A), std::vector<std::string>{kSaveName}) << what;
}
} // namespace gc_driver_test

// Records one clean replace to learn its write points and number of card calls, then repeats it
// from the same starting image with a fault at each of them. Whatever happens, a restart must find
// one whole save.
TEST(GCDriver, AReplaceInterruptedAnywhereLeavesTheOldSaveOrTheNew)
{
    CardFolder folder(24);
    const CardSave oldSave = MakeProfileSave(1);
    const CardSave newSave = MakeProfileSave(2, 50000);
    {
        GCDriver driver(CardTestSystem());
        ASSERT_EQ(driver.Mount(kSlotA), CR_SUCCESS);
        ASSERT_EQ(WriteCardSave(driver, kSlotA, oldSave, kSaveName), CR_SUCCESS);
    }
    const std::vector<uint8_t> base = folder.ReadImage(CARD_SLOT_A);
    // A replace that runs through: the write points and the calls it makes.
    std::vector<s64> points(64);
    int calls = 0;
    {
        GCDriver driver(CardTestSystem());
        ASSERT_EQ(driver.Mount(kSlotA), CR_SUCCESS);
        // Starts the counting after Mount, so that calls and write points belong to the replace
        // alone. The repeated runs arm their faults at the same place, which keeps the numbers in
        // step.
        HostCardSetFaults(CARD_SLOT_A, {});
        ASSERT_EQ(WriteCardSave(driver, kSlotA, newSave, kSaveName), CR_SUCCESS);
        points.resize(size_t(HostCardWritePoints(CARD_SLOT_A, points.data(), int(points.size()))));
        calls = HostCardCalls(CARD_SLOT_A);
    }
    bool isNew = false;
    ExpectOneCompleteSave(BodyOf(oldSave), BodyOf(newSave), "uninterrupted", &isNew);
    EXPECT_TRUE(isNew);
    // Companion made, its sectors, its status, the old file's delete, the rename.
    ASSERT_GE(points.size(), size_t(12));

    auto run = [&](const HostCardFaults &faults, const std::string &what)
    {
        // Every run starts from the old save alone, so no run depends on how the one before ended.
        folder.WriteImage(CARD_SLOT_A, base);
        {
            GCDriver driver(CardTestSystem());
            EXPECT_EQ(driver.Mount(kSlotA), CR_SUCCESS) << what;
            HostCardSetFaults(CARD_SLOT_A, faults);
            // The result is ignored, since many of these faults make the write fail. What counts
            // is the card's state, read by a new driver after this one is gone.
            WriteCardSave(driver, kSlotA, newSave, kSaveName);
        }
        bool wasNew = false;
        ExpectOneCompleteSave(BodyOf(oldSave), BodyOf(newSave), what, &wasNew);
        return wasNew;
    };
    int newAfterCut = 0;
    s64 start = 0;
    for (s64 end : points)
    {
        // Each write is cut once in its middle, leaving it torn, and once exactly at its end,
        // between two steps.
        for (s64 cut : {start + (end - start) / 2, end})
        {
            HostCardFaults faults;
            faults.powerCutAfterByte = cut;
            // Only the plain cuts are counted. With unsynced writes lost, the old file's delete
            // may be lost as well, so those runs say nothing firm about which save is found.
            newAfterCut += run(faults, "cut after byte " + std::to_string(cut));
            // The PC's power cut: any subset of the writes the image had not synced is lost.
            for (u64 kept : {u64(0), u64(0x5555555555555555), u64(0xAAAAAAAAAAAAAAAA)})
            {
                faults.unsyncedKept = kept;
                run(faults, "cut after byte " + std::to_string(cut) + " keeping unsynced writes " + std::to_string(kept));
            }
        }
        start = end;
    }
    // Once the old file is gone, the companion is the save: the cuts from the delete on find the
    // new one.
    EXPECT_GE(newAfterCut, 2);
    for (int call = 1; call <= calls; ++call)
    {
        HostCardFaults faults;
        faults.pullAtCall = call;
        run(faults, "pulled at call " + std::to_string(call));
    }
    for (int call = 1; call <= calls; ++call)
    {
        HostCardFaults faults;
        faults.ioErrorAtCall = call;
        run(faults, "I/O error at call " + std::to_string(call));
    }
    // Both copies exist side by side during a replace, here 9 + 8 of the 24 blocks. On a full card
    // the companion can't be made, and the old save must not be touched to make room.
    HostCardFaults full;
    full.fullBlocks = true;
    run(full, "full by blocks");
    full = HostCardFaults{};
    full.fullEntries = true;
    run(full, "full by entries");
    // The old save has blocks 0 to 8; the companion's come after.
    HostCardFaults damaged;
    // Block 12 falls within the companion's blocks 9 to 16.
    damaged.damagedBlock = 12;
    run(damaged, "a damaged sector");
}

TEST(GCDriver, AReplaceClosedShortKeepsTheOldSave)
{
    CardFolder folder(24);
    GCDriver driver(CardTestSystem());
    ASSERT_EQ(driver.Mount(kSlotA), CR_SUCCESS);
    const CardSave oldSave = MakeProfileSave(1, 1000);
    ASSERT_EQ(WriteCardSave(driver, kSlotA, oldSave, kSaveName), CR_SUCCESS);
    CardSave newSave = MakeProfileSave(2, 1000);
    OpenFileDescriptor *handle = nullptr;
    ASSERT_EQ(driver.OpenFile(kSlotA, newSave.Info(kSaveName), FileOpenMode(FOM_CREATE | FOM_WRITE), &handle),
              CR_SUCCESS);
    // 500 of the 1036 bytes announced in the FileInfo. CloseFile notices the shortfall, reports an
    // error and removes the companion instead of putting it in the old file's place.
    ASSERT_EQ(driver.WriteFile(handle, newSave.userData.data(), 500), CR_SUCCESS);
    EXPECT_EQ(driver.CloseFile(handle), CR_ERROR);
    std::vector<uint8_t> body;
    EXPECT_EQ(ReadCardSave(driver, kSlotA, kSaveName, &body), CR_SUCCESS);
    EXPECT_EQ(body, BodyOf(oldSave));
    EXPECT_EQ(OurFiles(CARD_SLOT_A), std::vector<std::string>{kSaveName});
}

// The new copy is read back as a load reads it before the old file goes: a record, a save
// header or a body that fails its checksum is no save, and the old one stays.
TEST(GCDriver, AReplaceWhoseNewCopyFailsItsRecordKeepsTheOldSave)
{
    const CardSave oldSave = MakeProfileSave(1, 1000);
    const size_t record = size_t(kFileHeaderRecordSize);
    // Offset 2 is in the record's version word, 31 is the fourth byte of the save header and 1035
    // is the last byte of the body, so each of the three checked parts is hit once.
    for (size_t damagedAt : {size_t(2), record + 3, oldSave.userData.size() - 1})
    {
        CardFolder folder(24);
        GCDriver driver(CardTestSystem());
        ASSERT_EQ(driver.Mount(kSlotA), CR_SUCCESS);
        ASSERT_EQ(WriteCardSave(driver, kSlotA, oldSave, kSaveName), CR_SUCCESS);
        CardSave newSave = MakeProfileSave(2, 1000);
        // The byte is changed after the checksums were made, so every card write succeeds and only
        // the read-back can find the fault.
        newSave.userData[damagedAt] ^= 0x40;
        EXPECT_EQ(WriteCardSave(driver, kSlotA, newSave, kSaveName), CR_CORRUPT) << damagedAt;
        std::vector<uint8_t> body;
        EXPECT_EQ(ReadCardSave(driver, kSlotA, kSaveName, &body), CR_SUCCESS) << damagedAt;
        EXPECT_EQ(body, BodyOf(oldSave)) << damagedAt;
        EXPECT_EQ(OurFiles(CARD_SLOT_A), std::vector<std::string>{kSaveName}) << damagedAt;
    }
}

TEST(GCDriver, AnInterruptedReplaceIsFinishedAtMount)
{
    CardFolder folder(24);
    const CardSave save = MakeProfileSave(5, 1000);
    {
        GCDriver driver(CardTestSystem());
        ASSERT_EQ(driver.Mount(kSlotA), CR_SUCCESS);
        ASSERT_EQ(WriteCardSave(driver, kSlotA, save, kSaveName), CR_SUCCESS);
        char companion[32];
        strcpy(companion, kSaveName);
        // Puts the save in the state between the old file's delete and the rename. The mark
        // changes the first character alone, so the real name can be recovered from the
        // companion's.
        companion[0] = char(uint8_t(companion[0]) | kCompanionMark);
        // A complete companion left alone: the old file was deleted before the cut.
        ASSERT_EQ(CARDRename(CARD_SLOT_A, kSaveName, companion), CARD_RESULT_READY);
    }
    {
        GCDriver driver(CardTestSystem());
        ASSERT_EQ(driver.Mount(kSlotA), CR_SUCCESS);
        EXPECT_EQ(OurFiles(CARD_SLOT_A), std::vector<std::string>{kSaveName});
        std::vector<uint8_t> body;
        EXPECT_EQ(ReadCardSave(driver, kSlotA, kSaveName, &body), CR_SUCCESS);
        EXPECT_EQ(body, BodyOf(save));
    }
}

// The driver writes whole sectors and holds back the last, partly filled one until CloseFile. A
// successful WriteFile is therefore no proof that the data is on the card; the result of CloseFile
// has to be checked too.
TEST(GCDriver, CloseReportsAFailedLastSectorAndAWriteItsTrueCount)
{
    CardFolder folder(24);
    GCDriver driver(CardTestSystem());
    ASSERT_EQ(driver.Mount(kSlotA), CR_SUCCESS);
    CardSave save = MakeProfileSave(6);
    FileInfo info = save.Info(kSaveName);

    // Blocks 0 to 8; the header and IPL data fill sector 0 and 80 bytes of sector 1.
    HostCardSetFaults(CARD_SLOT_A, {.damagedBlock = 3});
    OpenFileDescriptor *handle = nullptr;
    ASSERT_EQ(driver.OpenFile(kSlotA, info, FileOpenMode(FOM_CREATE | FOM_WRITE), &handle), CR_SUCCESS);
    int written = -1;
    EXPECT_EQ(driver.WriteFile(handle, save.userData.data(), int(save.userData.size()), &written), CR_DAMAGED);
    // Sectors 1 and 2 were stored before block 3 failed: 8112 user bytes behind the 80 bytes of
    // IPL data, then a full 8192.
    EXPECT_EQ(written, (8192 - 80) + 8192);
    driver.CloseFile(handle);
    // With no older save to fall back on, the failed file stays on the card. It is deleted so that
    // the next open creates a file in the same blocks and does not begin a replace.
    ASSERT_EQ(driver.DeleteFile(kSlotA, info), CR_SUCCESS);

    // A sector that failed once fails the close, though the flush that follows writes.
    HostCardSetFaults(CARD_SLOT_A, {});
    ASSERT_EQ(driver.OpenFile(kSlotA, info, FileOpenMode(FOM_CREATE | FOM_WRITE), &handle), CR_SUCCESS);
    // Armed after OpenFile, so the second call counted is the one for sector 2, and just the 8112
    // bytes in sector 1 are reported.
    HostCardSetFaults(CARD_SLOT_A, {.ioErrorAtCall = 2});
    EXPECT_EQ(driver.WriteFile(handle, save.userData.data(), int(save.userData.size()), &written), CR_DAMAGED);
    EXPECT_EQ(written, 8192 - 80);
    EXPECT_EQ(driver.CloseFile(handle), CR_DAMAGED);
    ASSERT_EQ(driver.DeleteFile(kSlotA, info), CR_SUCCESS);

    // The file ends at byte 70961, inside block 8, which starts at 65536. That sector never fills
    // up, so WriteFile accepts all 62689 bytes and the damage first shows when CloseFile flushes
    // it.
    HostCardSetFaults(CARD_SLOT_A, {.damagedBlock = 8});
    ASSERT_EQ(driver.OpenFile(kSlotA, info, FileOpenMode(FOM_CREATE | FOM_WRITE), &handle), CR_SUCCESS);
    EXPECT_EQ(driver.WriteFile(handle, save.userData.data(), int(save.userData.size()), &written), CR_SUCCESS);
    EXPECT_EQ(written, int(save.userData.size()));
    EXPECT_EQ(driver.CloseFile(handle), CR_DAMAGED);
    EXPECT_NE(driver.FindFreeFileDescriptor(), nullptr);
}

// Slot B holds the file and slot A a blank card, so a call that used the wrong slot would give a
// different answer.
TEST(GCDriver, RawFilesAndSectorSizesUseTheCardsOwnSlot)
{
    CardFolder folder(8);
    {
        // Slot B gets a card of its own.
        std::vector<uint8_t> blank = folder.ReadImage(CARD_SLOT_A);
        folder.WriteImage(CARD_SLOT_B, blank);
    }
    GCDriver driver(CardTestSystem());
    const CardID rawB{1, NGCSD_USER};
    ASSERT_EQ(driver.Mount(rawB), CR_SUCCESS);
    FileInfo info{};
    info.fileName = "raw";
    info.fileByteSize = 8192;
    OpenFileDescriptor *handle = nullptr;
    ASSERT_EQ(driver.OpenFile(rawB, info, FileOpenMode(FOM_CREATE | FOM_WRITE), &handle), CR_SUCCESS);
    std::vector<uint8_t> bytes(8192, 0x5A);
    int count = -1;
    EXPECT_EQ(driver.WriteFile(handle, bytes.data(), 8192, &count), CR_SUCCESS);
    EXPECT_EQ(count, 8192);
    // The first write used up the 8192 bytes allocated. A file doesn't grow, so nothing more is
    // taken and the count is 0.
    EXPECT_EQ(driver.WriteFile(handle, bytes.data(), 8192, &count), CR_RANGE_ERROR) << "past the file";
    EXPECT_EQ(count, 0);
    EXPECT_EQ(driver.CloseFile(handle), CR_SUCCESS);

    int number = -1;
    EXPECT_EQ(driver.FindFileNumber(rawB, "raw", &number), CR_SUCCESS);
    EXPECT_EQ(number, 0);
    EXPECT_EQ(driver.Unmount(rawB), CR_SUCCESS);
    ASSERT_EQ(driver.Mount(CardID{0, NGCSD_USER}), CR_SUCCESS);
    // The same name is looked up on the other card, where it must not be found.
    EXPECT_EQ(driver.FindFileNumber(CardID{0, NGCSD_USER}, "raw", &number), CR_NOFILE);
    EXPECT_EQ(driver.Unmount(CardID{0, NGCSD_USER}), CR_SUCCESS);

    ASSERT_EQ(driver.Mount(rawB), CR_SUCCESS);
    ASSERT_EQ(driver.OpenFile(rawB, info, FOM_READ, &handle), CR_SUCCESS);
    std::vector<uint8_t> back(8192);
    HostCardSetFaults(CARD_SLOT_B, {.ioErrorAtCall = 1});
    EXPECT_EQ(driver.ReadFile(handle, back.data(), 8192, &count), CR_DAMAGED);
    EXPECT_EQ(count, 0);
    // The failed read did not move the position, so the repeat starts at the beginning again and
    // returns the whole file.
    EXPECT_EQ(driver.ReadFile(handle, back.data(), 8192, &count), CR_SUCCESS);
    EXPECT_EQ(back, bytes);
    EXPECT_EQ(driver.ReadFile(handle, back.data(), 1, &count), CR_RANGE_ERROR);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(driver.CloseFile(handle), CR_SUCCESS);

    // Asked about slot A while B is mounted, the driver mounts B again afterwards.
    EXPECT_EQ(driver.GetSectorSize(kSlotA), 8192);
    EXPECT_TRUE(driver.IsMounted());
    EXPECT_EQ(driver.GetMountedCardID().slot, 1);
    EXPECT_EQ(driver.SetAttributes(rawB, "raw", 0x40), CR_SUCCESS);
    EXPECT_EQ(driver.DeleteFile(rawB, info), CR_SUCCESS);
    EXPECT_EQ(driver.FindFileNumber(rawB, "raw", &number), CR_NOFILE);
    // A failed lookup resets the number to -1, so an index from an earlier search can't be used by
    // mistake.
    EXPECT_EQ(number, -1);
}
