/*
 * Exercises the disc driver and the host-disk driver on real files in a temporary folder, partly
 * by calling the drivers directly and partly through the FILESYS and FILE calls. A base fixture
 * makes the folder and sets the options; the fixtures built on it fill a disc or host folder,
 * point the driver at it and only then call FILE_init. A subclass of the disc driver records
 * transfers, cache calls and drive waits while the data still comes from the real driver. Driver
 * objects, host options and drive status are global, so teardown puts them back for the next test.
 */
#include "core/file_dvd_device.h"
#include "core/file_hd_device.h"
#include "core/file_sync.h"
#include "core/filesys.h"

#include "base/memory_pool.h"
#include "host/dvd.h"
#include "host/host_options.h"
#include "host/os_time.h"

#include "support/eventually.h"
#include "support/task_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
using testsupport::Eventually;
using namespace std::chrono_literals;

// Not a multiple of 32: 1562 blocks make 49984 bytes and 16 are left over, so the last block of
// the file is only partly filled. It also stays below 65536, where Pattern starts to repeat.
constexpr size_t kDataSize = 50000;

// i * 13 alone would repeat every 256 bytes; adding i / 256 moves each following 256 bytes up by
// one, so data from the wrong block shows. Byte 0 is 0, while byte 256 is 3328 + 1, which is 1
// once cut to a byte.
unsigned char Pattern(size_t i)
{
    return static_cast<unsigned char>(i * 13 + i / 256);
}

// The ASSERT leaves only this helper: the caller goes on, with the failure recorded.
void WriteFile(const std::string &path, const std::vector<unsigned char> &bytes)
{
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

// A file that cannot be opened gives a marker text and no test failure, so a test can check that a
// path was never created.
std::string ReadFile(const std::string &path)
{
    std::string text;
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        return "<missing>";
    char buf[256];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
        text.append(buf, n);
    fclose(f);
    return text;
}

// A temporary folder and a file system set up on the game's allocator.
class FileSystemFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // mkdtemp writes the final name into this array, so it has to be a writable copy and not a
        // pointer to the literal.
        char pattern[] = "/tmp/filesys_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        top = pattern;
        // Kept before FILE_setopts changes the global options, so that TearDown can put back
        // exactly what was there.
        saved = gFileSysOpts;
        FILESYSOPTS opts = gFileSysOpts;
        opts.allocator = gMemoryAllocator;
        FILE_setopts(&opts);
    }
    void TearDown() override
    {
        // The file system goes down first, while the options it was started with are still in
        // place and before its files are deleted.
        FILE_restore();
        gFileSysOpts = saved;
        // rm removes a symbolic link itself and does not follow it, which matters for the
        // host-disk tests: one of their links points back at this folder.
        std::string command = "rm -rf '" + top + "'";
        EXPECT_EQ(system(command.c_str()), 0);
    }

    std::string top;
    FILESYSOPTS saved{};
};

// The disc: "DATA.BIN" of 50000 pattern bytes and "GLOBAL/ATTRIB.BIN".
class DvdDeviceTest : public FileSystemFixture
{
  protected:
    void SetUp() override
    {
        FileSystemFixture::SetUp();
        // The order counts: the files exist before the options name the folder, and DVDInit runs
        // before FILE_init, which starts the disc driver.
        std::string disc = top + "/disc";
        ASSERT_EQ(mkdir(disc.c_str(), 0755), 0);
        ASSERT_EQ(mkdir((disc + "/GLOBAL").c_str(), 0755), 0);
        std::vector<unsigned char> data(kDataSize);
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = Pattern(i);
        WriteFile(disc + "/DATA.BIN", data);
        WriteFile(disc + "/GLOBAL/ATTRIB.BIN", {'A', 'T', 'T', 'R'});
        HostOptions options;
        options.discDir = disc;
        HostSetOptions(options);
        DVDInit();
        ASSERT_EQ(FILE_init(nullptr, 0), 1);
    }
    void TearDown() override
    {
        // A test that stops at a failed ASSERT can leave the test clock on and the drive reporting
        // an error. Both are put back before the base class takes the file system down, so no read
        // is still held by the drive at that point.
        HostTestClockEnable(false);
        HostDVDSetDriveStatus(DVD_STATE_END);
        FileSystemFixture::TearDown();
        HostSetOptions(HostOptions{});
    }
};

// The disc driver with its disc and OS calls recorded; its drive waits do not sleep, and the
// drive recovers after recoverAfter of them.
class RecordingDvd : public GcDvdFileDeviceDriver
{
  public:
    struct Transfer
    {
        uintptr_t addr;
        s32 length;
        s32 offset;
    };
    RecordingDvd() : GcDvdFileDeviceDriver("dvd:") {}

    std::vector<Transfer> transfers;
    std::vector<std::pair<uintptr_t, u32>> invalidated;
    std::vector<int> waits;
    int statusQueries = 0;
    // Counted in waits. At -1 the comparison in WaitForDrive never matches, so the drive status
    // stays as the test set it.
    int recoverAfter = -1;

  protected:
    // Records the request first and then passes it on, so the bytes really arrive and a test can
    // check both.
    BOOL StartTransfer(DVDFileInfo *fileInfo, void *addr, s32 length, s32 offset) override
    {
        transfers.push_back(Transfer{reinterpret_cast<uintptr_t>(addr), length, offset});
        return GcDvdFileDeviceDriver::StartTransfer(fileInfo, addr, length, offset);
    }
    s32 DriveStatus() override
    {
        ++statusQueries;
        return GcDvdFileDeviceDriver::DriveStatus();
    }
    // Does not call the base class, so no time passes. The wait that brings the count to
    // recoverAfter makes the drive ready, and the next status query sees it: with 3, the third
    // wait does so and the fourth query ends the waiting.
    void WaitForDrive(int ms) override
    {
        waits.push_back(ms);
        if (static_cast<int>(waits.size()) == recoverAfter)
            HostDVDSetDriveStatus(DVD_STATE_END);
    }
    void InvalidateCache(void *addr, u32 bytes) override
    {
        invalidated.emplace_back(reinterpret_cast<uintptr_t>(addr), bytes);
    }
};

struct AlignmentCase
{
    const char *name;
    u32 offset;
    u32 bytes;
    u32 misalign; // of the destination from a 32-byte boundary
    // Bytes the read returns; fewer than bytes when the file ends first.
    int delivered;
    // Each transfer: where it lands (-1: the bounce buffer, else bytes past the destination),
    // its length and its file offset.
    std::vector<std::array<int, 3>> transfers;
};

void PrintTo(const AlignmentCase &c, std::ostream *os)
{
    *os << c.name << ": " << c.bytes << " bytes at " << c.offset << ", destination +" << c.misalign;
}

class DvdDeviceAlignment : public DvdDeviceTest, public ::testing::WithParamInterface<AlignmentCase>
{
};

// Runs one read per case and checks three things: which transfers the driver made, which bytes
// reached the destination, and that nothing around the destination changed.
TEST_P(DvdDeviceAlignment, TransfersAreWholeAlignedBlocks)
{
    const AlignmentCase &c = GetParam();
    auto dvd = std::make_unique<RecordingDvd>();
    ASSERT_EQ(dvd->Init(), 1);
    int parent = -1;
    int h = dvd->Open("dvd:/DATA.BIN", FOPEN_READONLY, &parent);
    ASSERT_GE(h, 0);
    std::vector<unsigned char> memory(kDataSize + 256, 0xEE);
    // Rounds up to a 32-byte boundary and leaves at least 32 guard bytes in front. For a block at
    // 0x1010: 0x1010 + 0x3F is 0x104F, cut down to 0x1040, which is 48 bytes in.
    uintptr_t base = (reinterpret_cast<uintptr_t>(memory.data()) + 63) & ~uintptr_t(31);
    unsigned char *dst = reinterpret_cast<unsigned char *>(base + c.misalign);
    EXPECT_EQ(dvd->Seek(h, c.offset, 0, nullptr, -1), c.offset);
    EXPECT_EQ(dvd->Read(h, dst, c.bytes, nullptr, -1), c.delivered);

    std::vector<std::array<int, 3>> seen;
    for (const RecordingDvd::Transfer &t : dvd->transfers)
    {
        // A transfer that starts inside the requested range went straight to the destination and
        // is noted by its distance from dst. One that starts elsewhere went to the driver's own
        // buffer and is noted as -1.
        bool direct = t.addr >= reinterpret_cast<uintptr_t>(dst) && t.addr < reinterpret_cast<uintptr_t>(dst) + c.bytes;
        seen.push_back({direct ? static_cast<int>(t.addr - reinterpret_cast<uintptr_t>(dst)) : -1, t.length, t.offset});
        // Length and file offset must be whole 32-byte blocks for both kinds of transfer; the
        // memory address is checked only for direct ones.
        EXPECT_EQ(t.length % 32, 0);
        EXPECT_EQ(t.offset % 32, 0);
        EXPECT_TRUE(!direct || t.addr % 32 == 0);
    }
    EXPECT_EQ(seen, c.transfers);
    for (int i = 0; i < c.delivered; ++i)
        ASSERT_EQ(dst[i], Pattern(c.offset + i)) << "byte " << i;
    // The limit is delivered, not bytes: in PastTheEnd 10 of 100 bytes arrive, and the other 90
    // must still hold 0xEE although the transfer itself covered a whole block.
    for (unsigned char *p = memory.data(); p < memory.data() + memory.size(); ++p)
    {
        if (p < dst || p >= dst + c.delivered)
        {
            ASSERT_EQ(*p, 0xEE) << "written outside the destination at " << (p - dst);
        }
    }
    size_t direct = 0;
    for (const std::array<int, 3> &t : c.transfers)
        direct += t[0] >= 0 ? 1 : 0;
    EXPECT_EQ(dvd->invalidated.size(), direct); // every direct transfer, and only those
    // A seek by 0 from the current position reports where the read left it: the position moves by
    // the bytes delivered, not by the block-rounded transfers. PastTheEnd gives 49990 + 10 =
    // 50000.
    EXPECT_EQ(dvd->Seek(h, 0, 1, nullptr, -1), c.offset + c.delivered);
    dvd->Close(h);
    dvd->Restore();
}

// HeadDirectTail shows all three steps. File bytes 40 to 63 come from the block at 32 through the
// bounce buffer (24 bytes). The destination is then at 8 + 24 = 32, aligned, so 64 bytes go there
// directly. The last 12 come from the block at 128 through the buffer again. In HeadThenBounce the
// destination is at 24 after the head, so the other 76 bytes all bounce, as 96. BouncePieces
// splits 40000 into 16384, 16384 and 7232.
INSTANTIATE_TEST_SUITE_P(
    Reads, DvdDeviceAlignment,
    ::testing::Values(AlignmentCase{"HeadThenBounce", 40, 100, 0, 100, {{-1, 32, 32}, {-1, 96, 64}}},
                      AlignmentCase{"MisalignedDestination", 0, 64, 0x10, 64, {{-1, 64, 0}}},
                      AlignmentCase{"Small", 30, 10, 0, 10, {{-1, 64, 0}}},
                      AlignmentCase{"Aligned", 0, 4096, 0, 4096, {{0, 4096, 0}}},
                      AlignmentCase{"HeadDirectTail", 40, 100, 8, 100, {{-1, 32, 32}, {24, 64, 64}, {-1, 32, 128}}},
                      AlignmentCase{
                          "BouncePieces", 0, 40000, 4, 40000, {{-1, 16384, 0}, {-1, 16384, 16384}, {-1, 7232, 32768}}},
                      AlignmentCase{"PastTheEnd", 49990, 100, 0, 10, {{-1, 32, 49984}}},
                      AlignmentCase{"AtTheEnd", 50000, 100, 0, 0, {}}),
    [](const ::testing::TestParamInfo<AlignmentCase> &info) { return std::string(info.param.name); });

// Calls the driver directly, so handles are the driver's own: 0 or more when open, -1 on failure,
// unlike the FILESYS calls, where 0 means failure.
TEST_F(DvdDeviceTest, PathFormsOpenTheSameEntryAndFailuresKeepNoHandle)
{
    GcDvdFileDeviceDriver &dvd = GcDvd_fdd; // started by FILE_init
    int parent = -1;
    // More failing opens than handle records: none is kept.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(dvd.Open("dvd:/GLOBAL/NOPE.BIN", FOPEN_READONLY, &parent), -1);
    for (const char *path :
         {"dvd:/GLOBAL/ATTRIB.BIN", "dvd:\\GLOBAL\\ATTRIB.BIN", "/GLOBAL/ATTRIB.BIN", "DVD:/global/attrib.bin"})
    {
        int h = dvd.Open(path, FOPEN_READONLY, &parent);
        ASSERT_GE(h, 0) << path;
        EXPECT_EQ(parent, -1);
        EXPECT_EQ(dvd.Getsize(h), 4u);
        EXPECT_EQ(dvd.Seek(h, 0, 2, nullptr, -1), 4u); // whence 2 counts back from the end
        EXPECT_EQ(dvd.Seek(h, 3, 0, nullptr, -1), 3u);
        alignas(32) unsigned char buf[32];
        // Ten bytes are asked for at position 3 of a 4-byte file, so the read is cut to the one
        // byte left, the final 'R' of "ATTR".
        EXPECT_EQ(dvd.Read(h, buf, 10, nullptr, -1), 1);
        EXPECT_EQ(buf[0], 'R');
        dvd.Close(h);
    }
    // Eight opens succeed only if the 20 failed ones and the four closed handles above gave their
    // records back.
    std::vector<int> handles;
    for (int i = 0; i < 8; ++i)
        handles.push_back(dvd.Open("dvd:/DATA.BIN", FOPEN_READONLY, &parent));
    EXPECT_EQ(std::count(handles.begin(), handles.end(), -1), 0);
    EXPECT_EQ(dvd.Open("dvd:/DATA.BIN", FOPEN_READONLY, &parent), -1); // every record in use
    for (int h : handles)
        dvd.Close(h);

    // location starts at 1 so that the 0 checked below must have been written by the call. In the
    // same way size still holds 50000 when the failing lookup has to reset it.
    uint64_t location = 1, size = 0;
    EXPECT_TRUE(TernFile::GetInfoFastByName("dvd:/DATA.BIN", 0, location, size));
    EXPECT_EQ(location, 0u);
    EXPECT_EQ(size, kDataSize);
    EXPECT_FALSE(TernFile::GetInfoFastByName("GLOBAL/NOPE.BIN", 0, location, size));
    EXPECT_EQ(size, 0u);
}

TEST_F(DvdDeviceTest, ReadsThroughTheFileSystemLandWhateverTheAlignment)
{
    int handle = FILESYS_opensync("GLOBAL/../DATA.BIN", FOPEN_READONLY, FPRI_NORMAL);
    EXPECT_EQ(handle, 0); // ".." names no disc entry
    handle = FILESYS_opensync("data.bin", FOPEN_READONLY, FPRI_NORMAL);
    ASSERT_NE(handle, 0);
    EXPECT_EQ(FILESYS_sizesync(handle, FPRI_NORMAL), static_cast<int>(kDataSize));
    // The read starts at file offset 3 and lands 5 bytes into the buffer, so neither end is on a
    // 32-byte boundary. The 8 spare bytes leave room for the shift.
    std::vector<unsigned char> buf(kDataSize + 8);
    EXPECT_EQ(FILESYS_readsync(handle, 3, buf.data() + 5, 45000, FPRI_NORMAL), 45000);
    for (int i = 0; i < 45000; ++i)
        ASSERT_EQ(buf[5 + i], Pattern(3 + i)) << i;
    EXPECT_EQ(FILE_size("DATA.BIN"), static_cast<int>(kDataSize));
    EXPECT_EQ(FILE_exists("/GLOBAL/ATTRIB.BIN"), 1);
    EXPECT_EQ(FILESYS_closesync(handle, FPRI_NORMAL), 1);
}

struct DriveCase
{
    // The drive status set before the read, and how many waits the read must make when the third
    // one makes the drive ready. A busy drive is not an error here and causes no wait.
    s32 state;
    size_t waits;
};

TEST_F(DvdDeviceTest, AReadWaitsInHundredMillisecondStepsWhileTheDriveReportsAnError)
{
    DriveCase cases[] = {{DVD_STATE_END, 0},        {DVD_STATE_BUSY, 0},       {DVD_STATE_COVER_OPEN, 3},
                         {DVD_STATE_NO_DISK, 3},    {DVD_STATE_WRONG_DISK, 3}, {DVD_STATE_RETRY, 3},
                         {DVD_STATE_FATAL_ERROR, 3}};
    for (DriveCase c : cases)
    {
        // A new driver per case, so that the recorded waits and status queries start from nothing.
        auto dvd = std::make_unique<RecordingDvd>();
        ASSERT_EQ(dvd->Init(), 1);
        int parent = -1;
        int h = dvd->Open("dvd:/DATA.BIN", FOPEN_READONLY, &parent);
        ASSERT_GE(h, 0);
        dvd->recoverAfter = 3;
        HostDVDSetDriveStatus(c.state);
        // Seeking to the end keeps the transfer out of the test: the read has nothing to fetch but
        // must still check the drive.
        dvd->Seek(h, kDataSize, 0, nullptr, -1);
        alignas(32) unsigned char buf[32];
        EXPECT_EQ(dvd->Read(h, buf, 32, nullptr, -1), 0); // at the end: no transfer, only the drive check
        // Parentheses, not braces: this builds c.waits elements of 100, so {100, 100, 100} for 3
        // and an empty list for 0.
        EXPECT_EQ(dvd->waits, std::vector<int>(c.waits, 100)) << c.state;
        // One query before each wait and a last one that finds the drive ready, so 3 waits take 4
        // queries.
        EXPECT_EQ(dvd->statusQueries, static_cast<int>(c.waits) + 1);
        // Needed for the busy case, where no wait happens and recoverAfter never comes into play.
        HostDVDSetDriveStatus(DVD_STATE_END);
        dvd->Close(h);
        dvd->Restore();
    }
}

// Two reads of equal priority are queued while the cover is open. The first must hold the device,
// and the second behind it, for as long as the error lasts.
TEST_F(DvdDeviceTest, DiscErrorHoldsTheDeviceUntilTheDriveRecovers)
{
    int handle = FILESYS_opensync("dvd:/DATA.BIN", FOPEN_READONLY, FPRI_NORMAL);
    ASSERT_NE(handle, 0);
    alignas(32) unsigned char buf[64];
    // The test clock is on before the drive reports the error, so the driver's waits pass only
    // when the test advances time.
    HostTestClockEnable(true);
    HostDVDSetDriveStatus(DVD_STATE_COVER_OPEN);
    // At the end of the file, so it delivers nothing once released. That lets both reads share
    // buf: what is checked in it later can only come from the second one.
    int held = FILESYS_read(handle, static_cast<int>(kDataSize), buf, 64, FPRI_NORMAL, nullptr);
    int behind = FILESYS_read(handle, 0, buf, 64, FPRI_NORMAL, nullptr);
    // Ten steps of 100 ms, each as long as one drive wait, so the driver gets to look at the drive
    // again each time and has to go on waiting.
    for (int i = 0; i < 10; ++i)
    {
        HostTestClockAdvance(OSMillisecondsToTicks(100));
        // Whatever the step woke has looked at the held read once every thread is asleep again.
        EXPECT_TRUE(Eventually([&] { return FILESYS_opstatus(held) != FILEOP_NOTFINISHED || testsupport::OtherTasksAsleep(); }));
        ASSERT_EQ(FILESYS_opstatus(held), FILEOP_NOTFINISHED);
    }
    EXPECT_EQ(FILESYS_opstatus(behind), FILEOP_NOTFINISHED);
    HostDVDSetDriveStatus(DVD_STATE_END);
    // The driver may still be inside a wait when the drive recovers, so each poll also moves the
    // clock on; without that it would not wake to see the change.
    EXPECT_TRUE(Eventually(
        [&]
        {
            HostTestClockAdvance(OSMillisecondsToTicks(100));
            return FILESYS_opstatus(behind) == FILEOP_FINISHED;
        }));
    HostTestClockEnable(false);
    // Collected without a wait of its own: the read queued behind it at the same priority has
    // finished, so this one has been executed too.
    EXPECT_EQ(FILESYS_completeop(held), 0);
    EXPECT_EQ(FILESYS_completeop(behind), 64);
    EXPECT_EQ(buf[63], Pattern(63));
    FILESYS_closesync(handle, FPRI_NORMAL);
}

// --- The host-disk device ---

class HdDeviceTest : public FileSystemFixture
{
  protected:
    void SetUp() override
    {
        FileSystemFixture::SetUp();
        root = top + "/host";
        ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
        ASSERT_EQ(mkdir((root + "/sub").c_str(), 0755), 0);
        // Lies beside the root folder, not in it. One link in the root leads to the folder holding
        // this file and the other to the file itself, which gives the refusal test real targets
        // outside the root.
        WriteFile(top + "/secret.bin", {1, 2, 3});
        WriteFile(root + "/sub/inner.bin", {4, 5});
        ASSERT_EQ(symlink(top.c_str(), (root + "/link").c_str()), 0);
        ASSERT_EQ(symlink((top + "/secret.bin").c_str(), (root + "/outlink.bin").c_str()), 0);
        GcHd_fdd.SetRootDirectory(root);
        ASSERT_EQ(FILE_init(nullptr, 0), 1);
    }
    void TearDown() override
    {
        // GcHd_fdd is global and outlives the test. Its root is changed only after the file system
        // is down, when no operation can still be using it.
        FileSystemFixture::TearDown();
        GcHd_fdd.SetRootDirectory("");
    }
    // Returns the number of bytes written, or -1 when the open was refused. The handle is closed
    // before returning, so the tests can read the result from disk with ReadFile.
    int Write(const char *path, unsigned flags, int offset, const char *text)
    {
        int h = FILESYS_opensync(path, flags, FPRI_NORMAL);
        if (h == 0)
            return -1;
        int n = FILESYS_writesync(h, offset, text, static_cast<int>(strlen(text)), FPRI_NORMAL);
        FILESYS_closesync(h, FPRI_NORMAL);
        return n;
    }
    std::string root;
};

// Works on one file through all its steps, so each expected content depends on the write before
// it: "hello", then "hello world", then "hello WORLD", then "x".
TEST_F(HdDeviceTest, OpenModesCreateTruncateAndAppend)
{
    EXPECT_EQ(Write("hd:/out.bin", FOPEN_CREATE | FOPEN_OVERWRITE, 0, "hello"), 5);
    EXPECT_EQ(ReadFile(root + "/out.bin"), "hello");
    // Create without truncating: an existing file keeps its bytes, a new one is made.
    int h = FILESYS_opensync("hd:/out.bin", FOPEN_CREATE, FPRI_NORMAL);
    ASSERT_NE(h, 0);
    int size = FILESYS_sizesync(h, FPRI_NORMAL);
    EXPECT_EQ(size, 5);
    EXPECT_EQ(FILESYS_writesync(h, size, " world", 6, FPRI_NORMAL), 6);
    FILESYS_closesync(h, FPRI_NORMAL);
    EXPECT_EQ(ReadFile(root + "/out.bin"), "hello world");
    EXPECT_EQ(Write("hd:\\sub\\new.bin", FOPEN_CREATE, 0, "new"), 3);
    EXPECT_EQ(ReadFile(root + "/sub/new.bin"), "new");
    // Read and write an existing file; a missing one does not open.
    EXPECT_EQ(Write("hd:/out.bin", 0, 6, "WORLD"), 5);
    EXPECT_EQ(ReadFile(root + "/out.bin"), "hello WORLD");
    EXPECT_EQ(Write("hd:/missing.bin", 0, 0, "x"), -1);
    EXPECT_EQ(FILESYS_opensync("hd:/missing.bin", FOPEN_READONLY, FPRI_NORMAL), 0);
    for (unsigned mode : {3u, 4u, 5u, 7u})
        EXPECT_EQ(FILESYS_opensync("hd:/out.bin", mode, FPRI_NORMAL), 0) << mode;

    h = FILESYS_opensync("hd:/out.bin", FOPEN_READONLY, FPRI_NORMAL);
    char text[16] = {};
    // Asks for 16 bytes from offset 6 of an 11-byte file and gets 5. The zeroed array supplies the
    // terminator that the string comparison needs.
    EXPECT_EQ(FILESYS_readsync(h, 6, text, 16, FPRI_NORMAL), 5);
    EXPECT_STREQ(text, "WORLD");
    FILESYS_closesync(h, FPRI_NORMAL);
    // Opening with overwrite cuts the 11-byte file to nothing first; otherwise its tail would
    // follow the "x".
    EXPECT_EQ(Write("hd:/out.bin", FOPEN_CREATE | FOPEN_OVERWRITE, 0, "x"), 1);
    EXPECT_EQ(ReadFile(root + "/out.bin"), "x");
}

TEST_F(HdDeviceTest, PathsThatLeaveTheFolderAreRefused)
{
    int parent = -1;
    // A path inside a subfolder opens, so the refusals below come from where the paths lead and
    // not from a device that opens nothing.
    int inner = GcHd_fdd.Open("hd:/sub/inner.bin", FOPEN_READONLY, &parent);
    EXPECT_GE(inner, 0);
    GcHd_fdd.Close(inner);
    // Covers ".." at the start and in the middle, with both kinds of slash, an absolute path after
    // the device name, a link to a folder, a link to a file, and the root folder itself.
    for (const char *path : {"hd:../secret.bin", "hd:/../secret.bin", "hd://etc/passwd", "hd:/sub/../../secret.bin",
                             "hd:\\..\\secret.bin", "hd:/link/secret.bin", "hd:/outlink.bin", "hd:/"})
        EXPECT_EQ(GcHd_fdd.Open(path, FOPEN_READONLY, &parent), -1) << path;
    EXPECT_EQ(GcHd_fdd.Open("hd:../made.bin", FOPEN_CREATE | FOPEN_OVERWRITE, &parent), -1);
    // Both refused creates would have made the same file, made.bin beside the root, because the
    // link points at that folder. One look for it therefore covers the two.
    EXPECT_EQ(GcHd_fdd.Open("hd:/link/made.bin", FOPEN_CREATE | FOPEN_OVERWRITE, &parent), -1);
    EXPECT_EQ(ReadFile(top + "/made.bin"), "<missing>");
}

} // namespace
