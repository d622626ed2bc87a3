/*
 * Tests the recorder from both sides: values are captured into an in-memory file and compared byte
 * by byte, and such files are fed back as replays. An entry is a header byte, payload size in the
 * high four bits and channel in the low four, then the payload, low byte first. Init chooses
 * capture or replay, file access goes through a window, and Shutdown writes what is left in it. A
 * replay ends at its last entry or breaks off at a fault; from then on callers get their live
 * values. The recorder's state is global, so the fixture shuts it down after a test.
 */
#include "input/joylog.h"

#include "base/bprintf.h"
#include "core/systask.h"
#include "data/file_fixture.h"
#include "support/joylog_writer.h"
#include "support/report_log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using testsupport::JoylogWriter;
using Bytes = std::vector<uint8_t>;

// Gives a test the in-memory file layer with recording enabled. The test calls Init or InitJoylog
// itself, after placing any replay file it needs, because the choice between capture and replay is
// made in that call.
class JoylogTest : public testsupport::FileLayerTest
{
  protected:
    void SetUp() override
    {
        FileLayerTest::SetUp();
        EnableJoylog = 1;
    }
    void TearDown() override
    {
        // Comes before the base teardown, since a capture still writes its tail here and needs the
        // file layer for it. The flags below are globals and would otherwise carry over into the
        // next test.
        ShutdownJoylog();
        EnableJoylog = 0;
        SaveJoylog = 0;
        FileLayerTest::TearDown();
    }
    Bytes Capture() { return mem.Get(JOYLOG_CAPTURE_FILENAME); }
    // The handle cache would keep an earlier replay file's size.
    void PutReplay(const Bytes &bytes)
    {
        bFileFlushCachedFiles();
        mem.Put(JOYLOG_REPLAY_FILENAME, bytes);
    }
};

// --- Capture ---

struct EntryCase
{
    const char *name;
    // Called between Init and Shutdown. The lambdas in the table capture nothing, which is what
    // lets them convert to a plain function pointer.
    void (*record)();
    // The complete capture file, headers included. 0x1234 in 16 bits on channel 3 gives the header
    // 0x23, then 0x34 and 0x12.
    Bytes expected;
};

// Widths below a byte round up, so 4 bits and 1 bit both take one payload byte. A text is a 16-bit
// length without the terminator, then an entry per character: "abc" takes 3 + 3 * 2 = 9 bytes. A
// byte buffer gets no length entry and stores its final zero like the other bytes.
const EntryCase kEntryCases[] = {
    {"EndOfFrameMark", [] { Joylog::AddData(-1, 8, JOYLOG_CHANNEL_JOYEVENTS); }, {0x12, 0xFF}},
    {"TimeStep16Bits", [] { Joylog::AddData(0x1234, 16, JOYLOG_CHANNEL_TIMESTEP); }, {0x23, 0x34, 0x12}},
    {"LoopCounter4Bits", [] { Joylog::AddData(0xB, 4, JOYLOG_CHANNEL_LOOP_COUNTER); }, {0x15, 0x0B}},
    {"OneBit", [] { Joylog::AddData(1, 1, JOYLOG_CHANNEL_CONFIG); }, {0x11, 0x01}},
    {"Seed32Bits",
     [] { Joylog::AddData(static_cast<int>(0xDEADBEEFu), 32, JOYLOG_CHANNEL_RANDOM); },
     {0x4A, 0xEF, 0xBE, 0xAD, 0xDE}},
    {"Channel13", [] { Joylog::AddData(0x10203, 24, JOYLOG_CHANNEL_PATHFINDER_TIMEOUT); }, {0x3D, 0x03, 0x02, 0x01}},
    {"Text",
     []
     {
         char text[8] = "abc";
         Joylog::AddOrGetData(text, sizeof(text), JOYLOG_CHANNEL_CONFIG);
     },
     {0x21, 0x03, 0x00, 0x11, 0x61, 0x11, 0x62, 0x11, 0x63}},
    {"WideText",
     []
     {
         // There is room for four characters but the zero follows the second, so the length entry
         // says 2 and the rest of the array is not recorded.
         uint16_t text[4] = {0x263A, 0x41, 0};
         Joylog::AddOrGetData(text, 4, JOYLOG_CHANNEL_MEMORY_CARD);
     },
     {0x29, 0x02, 0x00, 0x29, 0x3A, 0x26, 0x29, 0x41, 0x00}},
    {"Float", [] { Joylog::AddOrGetData(1.0f, JOYLOG_CHANNEL_CONFIG); }, {0x41, 0x00, 0x00, 0x80, 0x3F}},
    {"ByteBuffer", [] { Joylog::AddData("ok", 3, JOYLOG_CHANNEL_PRINTF); }, {0x1B, 'o', 0x1B, 'k', 0x1B, 0x00}},
};

TEST_F(JoylogTest, CaptureWritesEntriesByteExact)
{
    for (const EntryCase &c : kEntryCases)
    {
        SCOPED_TRACE(c.name);
        // Starts the capture file afresh. Without that, the comparison below would also find the
        // bytes of the previous case.
        Joylog::Init();
        ASSERT_TRUE(Joylog::IsCapturing());
        ASSERT_FALSE(Joylog::IsReplaying());
        c.record();
        Joylog::Shutdown();
        EXPECT_EQ(Capture(), c.expected);
    }
}

TEST_F(JoylogTest, NothingIsRecordedUnlessEnabled)
{
    EnableJoylog = 0;
    Joylog::Init();
    EXPECT_FALSE(Joylog::IsCapturing());
    Joylog::AddData(5, 8, JOYLOG_CHANNEL_JOYEVENTS);
    // With recording off the call still has to hand back the live value, because game code uses
    // the result in all modes.
    EXPECT_EQ(Joylog::AddOrGetData(7u, 8, JOYLOG_CHANNEL_JOYEVENTS), 7u);
    Joylog::Shutdown();
    EXPECT_EQ(mem.files.count(JOYLOG_CAPTURE_FILENAME), 0u);
}

TEST_F(JoylogTest, ACaptureFileThatCannotBeCreatedLeavesCaptureOff)
{
    // A device that does not exist makes creating the capture file fail. The path is restored
    // straight after Init, so the later calls run on the normal device again.
    TernFile::SetSearchPath("nodevice:");
    Joylog::Init();
    TernFile::SetSearchPath("mem:");
    EXPECT_FALSE(Joylog::IsCapturing());
    EXPECT_FALSE(Joylog::IsReplaying());
    Joylog::AddData(-1, 8, JOYLOG_CHANNEL_JOYEVENTS);
    Joylog::Shutdown();
    EXPECT_EQ(mem.files.count(JOYLOG_CAPTURE_FILENAME), 0u);
}

TEST_F(JoylogTest, WindowIsWrittenWhenNearlyFullAndTheTailAtShutdown)
{
    Joylog::Init();
    // Entries without payload: one byte each, and the throttle counts none of them.
    const int fullAt = JOYLOG_BUFFER_SIZE - JOYLOG_BUFFER_MARGIN;
    // Stops one byte short of the limit. The single entry added after the loop must trigger the
    // write, which pins the threshold to the exact byte.
    for (int i = 0; i < fullAt - 1; ++i)
        Joylog::AddData(0, 0, JOYLOG_CHANNEL_JOYEVENTS);
    EXPECT_TRUE(Capture().empty());
    Joylog::AddData(0, 0, JOYLOG_CHANNEL_JOYEVENTS);
    EXPECT_EQ(Capture().size(), static_cast<size_t>(fullAt));

    // These three bytes start a new window and stay in memory, so the file does not grow until the
    // shutdown writes them.
    Joylog::AddData(0x1234, 16, JOYLOG_CHANNEL_TIMESTEP);
    EXPECT_EQ(Capture().size(), static_cast<size_t>(fullAt));
    ShutdownJoylog();
    Bytes file = Capture();
    ASSERT_EQ(file.size(), static_cast<size_t>(fullAt + 3));
    EXPECT_EQ(Bytes(file.end() - 3, file.end()), (Bytes{0x23, 0x34, 0x12}));
    EXPECT_FALSE(Joylog::IsCapturing());
}

TEST_F(JoylogTest, SaveJoylogWritesTheWindowOnRequest)
{
    Joylog::Init();
    Joylog::AddData(-1, 8, JOYLOG_CHANNEL_JOYEVENTS);
    // Without the request flag, servicing leaves the window alone. With it, the window is written
    // once and the flag is cleared, so a later service does not write again until asked.
    ServiceJoylog();
    EXPECT_TRUE(Capture().empty());
    SaveJoylog = 1;
    ServiceJoylog();
    EXPECT_EQ(SaveJoylog, 0);
    EXPECT_EQ(Capture(), (Bytes{0x12, 0xFF}));
    Joylog::AddData(1, 8, JOYLOG_CHANNEL_JOYEVENTS);
    // Writes without the flag and appends: the two bytes already in the file stay, and the new
    // entry follows them.
    Joylog::Save();
    EXPECT_EQ(Capture(), (Bytes{0x12, 0xFF, 0x12, 0x01}));
}

TEST_F(JoylogTest, ThrottleHoldsCaptureToTwoKilobytesPer30Milliseconds)
{
    // Read before Init, so the measured span includes both waits in full.
    const unsigned int start = bGetTicker();
    Joylog::Init();
    // Two buckets overflow: the second waits until 30 ms after the first one's wait ended.
    for (int i = 0; i < 2 * JOYLOG_THROTTLE_BYTES + 2; ++i)
        Joylog::AddData(i, 8, JOYLOG_CHANNEL_JOYEVENTS);
    // Measured on the ticker the throttle itself waits on.
    EXPECT_GE(bGetTickerDifference(start), 2 * JOYLOG_THROTTLE_MILLISECONDS - 1.0f);
    Joylog::Shutdown();
    // A one-byte value takes two bytes in the file, its header and its payload, hence the factor 2
    // in front of the entry count.
    EXPECT_EQ(Capture().size(), static_cast<size_t>(2 * (2 * JOYLOG_THROTTLE_BYTES + 2)));
}

TEST_F(JoylogTest, PrintCaptureRecordsMainThreadTextWithItsTerminator)
{
    int oldEnable = EnableReleasePrintf;
    // Printing has to be on for the text to reach the recorder; the old setting is put back after
    // the shutdown.
    EnableReleasePrintf = 1;
    InitJoylog();
    ASSERT_TRUE(Joylog::IsCapturing());
    bReleasePrintf("lap %d\n", 3);
    ShutdownJoylog();
    EnableReleasePrintf = oldEnable;

    // The capture is turned into a replay so that the recorder's own scan can pick out the print
    // entries. The header texts and other channels need not be read first.
    PutReplay(Capture());
    Joylog::Init();
    ASSERT_TRUE(Joylog::IsReplaying());
    Joylog::LoadReadAheadBuffer();
    char text[256] = {};
    int n = Joylog::ReadAheadFromChannel(text, sizeof(text) - 1, JOYLOG_CHANNEL_PRINTF);
    Joylog::FreeReadAheadBuffer();
    // Built with an explicit length because the gathered bytes contain a zero after each print.
    // Treated as a C string, the text would end at the first one.
    std::string printed(text, static_cast<size_t>(n));
    EXPECT_NE(printed.find(std::string("lap 3\n") + '\0'), std::string::npos);
    EXPECT_NE(printed.find("Build Type: GAMECUBE ReleaseOpt\n"), std::string::npos);
}

// --- Replay ---

TEST_F(JoylogTest, ReplayReadsBackWhatCaptureWrote)
{
    Joylog::Init();
    Joylog::AddData(0x1234, 16, JOYLOG_CHANNEL_TIMESTEP);
    Joylog::AddData(-3, 8, JOYLOG_CHANNEL_JOYEVENTS);
    Joylog::AddOrGetData(0.25f, JOYLOG_CHANNEL_CONFIG);
    char name[16] = "TRACKS\\A.BUN";
    Joylog::AddOrGetData(name, sizeof(name), JOYLOG_CHANNEL_QUEUEDFILENAME);
    Joylog::AddData("\x01\x02", 2, JOYLOG_CHANNEL_MEMORY_CARD);
    Joylog::AddData(static_cast<int>(0x89ABCDEFu), 32, JOYLOG_CHANNEL_RANDOM);
    Joylog::Shutdown();

    PutReplay(Capture());
    Joylog::Init();
    ASSERT_TRUE(Joylog::IsReplaying());
    EXPECT_EQ(Joylog::GetData(16, JOYLOG_CHANNEL_TIMESTEP), 0x1234);
    // The byte in the file is 0xFD. GetSignedData extends its sign and gives -3, where the
    // unsigned read would give 253.
    EXPECT_EQ(Joylog::GetSignedData(8, JOYLOG_CHANNEL_JOYEVENTS), -3);
    // The live value 9.0 is passed in but the recorded 0.25 comes back. This is how a replay
    // overrides the running game.
    EXPECT_EQ(Joylog::AddOrGetData(9.0f, JOYLOG_CHANNEL_CONFIG), 0.25f);
    char replayed[16] = "live";
    Joylog::AddOrGetData(replayed, sizeof(replayed), JOYLOG_CHANNEL_QUEUEDFILENAME);
    EXPECT_STREQ(replayed, "TRACKS\\A.BUN");
    unsigned char card[2] = {};
    Joylog::GetData(card, 2, JOYLOG_CHANNEL_MEMORY_CARD);
    EXPECT_EQ(card[0], 1);
    EXPECT_EQ(card[1], 2);
    EXPECT_TRUE(Joylog::IsReplaying());
    // Reading the last entry ends the replay within the same call. The recorded value is still
    // returned, not the live 5, and the state has changed by the next line.
    EXPECT_EQ(Joylog::AddOrGetData(5u, 32, JOYLOG_CHANNEL_RANDOM), 0x89ABCDEFu);
    // The end of the data ends the replay: the game goes on live and nothing is recorded.
    EXPECT_FALSE(Joylog::IsReplaying());
    EXPECT_FALSE(Joylog::IsCapturing());
    EXPECT_FALSE(Joylog::ReplayBrokeOff);
    // GetData has no live value to fall back on, so it yields 0 once the replay is over, while
    // AddOrGetData returns its argument.
    EXPECT_EQ(Joylog::GetData(16, JOYLOG_CHANNEL_TIMESTEP), 0);
    EXPECT_EQ(Joylog::AddOrGetData(5u, 32, JOYLOG_CHANNEL_RANDOM), 5u);
}

TEST_F(JoylogTest, ReplayReadsAcrossWindowRefills)
{
    JoylogWriter w;
    const int count = 12000; // 36,000 bytes: three windows
    for (int i = 0; i < count; ++i)
        w.Value(JOYLOG_CHANNEL_TIMESTEP, static_cast<uint32_t>(i * 7), 16);
    PutReplay(w.Data());
    Joylog::Init();
    int wrong = 0;
    // From i = 9363 on, the product exceeds 16 bits and the low half is kept: 65541 reads back as
    // 5. Mismatches are counted, so a fault gives one failure and not thousands.
    for (int i = 0; i < count; ++i)
        wrong += Joylog::GetData(16, JOYLOG_CHANNEL_TIMESTEP) != ((i * 7) & 0xFFFF);
    EXPECT_EQ(wrong, 0);
    EXPECT_FALSE(Joylog::IsReplaying());
    EXPECT_GE(mem.OpensOf(JOYLOG_REPLAY_FILENAME), 1);
}

// A file-system task that reads the controllers into the recording, as the disc-error check
// does: it runs whenever a file access waits, the recording's own included.
struct ControllerTask
{
    // Registers the function, not the object, with the scheduler; the counters are therefore
    // static, and a test resets them before use.
    ControllerTask() { SYNCTASK_add(&Run, -1, 0, nullptr); }
    ~ControllerTask() { SYNCTASK_del(&Run); }
    // A copy would not register the task again, yet its destructor would remove it while the first
    // object still relies on it.
    ControllerTask(const ControllerTask &) = delete;
    ControllerTask &operator=(const ControllerTask &) = delete;
    static void Run(void *, int)
    {
        ++sRuns;
        // Grows if either mode is visible while the recorder waits on its own file. The test
        // expects it to stay 0.
        sSawRecording += Joylog::IsCapturing() || Joylog::IsReplaying();
        sSawPause += Joylog::IsPaused();
        // Both calls must have no effect here. In a capture the first would put a foreign entry
        // among the time steps; in a replay the second would meet a time step where it wants a
        // controller value and break the replay off.
        Joylog::AddData(-1, 8, JOYLOG_CHANNEL_JOYEVENTS);
        Joylog::GetData(8, JOYLOG_CHANNEL_JOYEVENTS);
    }
    static inline int sRuns = 0;
    static inline int sSawRecording = 0;
    static inline int sSawPause = 0;
};

// Capture, shut down, replay the capture twice over restarts, all in one process: the window's
// writes and refills wait on the file system, and the task they let run neither adds to, reads
// from, nor ends the recording (which would lose entries or free the window under the access).
TEST_F(JoylogTest, FileTasksDuringTheRecordingsOwnFileAccessSeeItPaused)
{
    const int count = 12000; // 36,000 bytes: two window writes, three refills
    ControllerTask task;
    ControllerTask::sRuns = ControllerTask::sSawRecording = ControllerTask::sSawPause = 0;
    Joylog::Init();
    ASSERT_TRUE(Joylog::IsCapturing());
    // Taken after Init, so the comparison below covers the task runs during the window writes and
    // leaves out those from opening the file.
    const int runsBefore = ControllerTask::sRuns;
    const int pausesBefore = ControllerTask::sSawPause;
    for (int i = 0; i < count; ++i)
        Joylog::AddData(i * 7, 16, JOYLOG_CHANNEL_TIMESTEP);
    const int capturedRuns = ControllerTask::sRuns;
    EXPECT_GT(capturedRuns, 0) << "the window writes waited on the file system";
    EXPECT_EQ(ControllerTask::sSawPause - pausesBefore, capturedRuns - runsBefore)
        << "the task knows the recording waits on its file";
    EXPECT_TRUE(Joylog::IsCapturing());
    Joylog::Shutdown();
    // The expected file is built by a separate writer, so an entry lost, doubled or slipped in by
    // the task shows up as a difference in the bytes.
    JoylogWriter w;
    for (int i = 0; i < count; ++i)
        w.Value(JOYLOG_CHANNEL_TIMESTEP, static_cast<uint32_t>(i * 7), 16);
    EXPECT_EQ(Capture(), w.Data()) << "nothing lost or doubled";

    for (int run = 0; run < 2; ++run)
    {
        PutReplay(w.Data());
        const int before = ControllerTask::sRuns;
        Joylog::Init();
        ASSERT_TRUE(Joylog::IsReplaying()) << "run " << run;
        int wrong = 0;
        const int pausesBefore = ControllerTask::sSawPause;
        const int runsBeforeReading = ControllerTask::sRuns;
        for (int i = 0; i < count; ++i)
        {
            wrong += Joylog::GetData(16, JOYLOG_CHANNEL_TIMESTEP) != ((i * 7) & 0xFFFF);
            // The read at i = count - 1 ends the replay as intended, so that round is left out; a
            // replay that stops any earlier counts as wrong.
            wrong += i < count - 1 && !Joylog::IsReplaying();
        }
        EXPECT_EQ(ControllerTask::sSawPause - pausesBefore, ControllerTask::sRuns - runsBeforeReading)
            << "run " << run;
        EXPECT_EQ(wrong, 0) << "run " << run;
        EXPECT_FALSE(Joylog::IsReplaying());
        EXPECT_GT(ControllerTask::sRuns, before) << "the refills waited on the file system";
        Joylog::Shutdown();
    }
    EXPECT_EQ(ControllerTask::sSawRecording, 0);
    EXPECT_FALSE(Joylog::IsPaused());
}

TEST_F(JoylogTest, ReplaySkipsPrintEntriesTransparently)
{
    JoylogWriter w;
    w.Bytes(JOYLOG_CHANNEL_PRINTF, {'a', 0})
        .Value(JOYLOG_CHANNEL_JOYEVENTS, 7, 8)
        .Bytes(JOYLOG_CHANNEL_PRINTF, {'h', 'i', 0})
        .Value(JOYLOG_CHANNEL_JOYEVENTS, 0xFF, 8)
        .Bytes(JOYLOG_CHANNEL_PRINTF, {'z', 0});
    PutReplay(w.Data());
    Joylog::Init();
    EXPECT_EQ(Joylog::GetData(8, JOYLOG_CHANNEL_JOYEVENTS), 7);
    // The prints after the 7 are followed by another value, so there is still something to replay.
    EXPECT_TRUE(Joylog::IsReplaying());
    EXPECT_EQ(Joylog::GetSignedData(8, JOYLOG_CHANNEL_JOYEVENTS), -1);
    // The print entries after the last value are skipped with it: the replay is over.
    EXPECT_FALSE(Joylog::IsReplaying());
}

TEST_F(JoylogTest, ReplayEndsOnAChannelMismatchAndTheGameGoesOnLive)
{
    // The entries start at bytes 0, 3 and 5. After the first read the replay stands at byte 3,
    // where a controller value waits.
    JoylogWriter w;
    w.Value(JOYLOG_CHANNEL_TIMESTEP, 100, 16)
        .Value(JOYLOG_CHANNEL_JOYEVENTS, 5, 8)
        .Value(JOYLOG_CHANNEL_TIMESTEP, 200, 16);
    PutReplay(w.Data());
    Joylog::Init();
    EXPECT_EQ(Joylog::GetData(16, JOYLOG_CHANNEL_TIMESTEP), 100);
    testsupport::ReportLog log;
    // Asks for a time step where a controller entry comes next. The replay does not search ahead
    // for the 200; it breaks off and returns the live 33.
    EXPECT_EQ(Joylog::AddOrGetData(33u, 16, JOYLOG_CHANNEL_TIMESTEP), 33u);
    EXPECT_FALSE(Joylog::IsReplaying());
    EXPECT_FALSE(Joylog::IsCapturing());
    EXPECT_TRUE(Joylog::ReplayBrokeOff);
    EXPECT_EQ(Joylog::GetData(16, JOYLOG_CHANNEL_TIMESTEP), 0);
    EXPECT_NE(log.Text().find("JOYLOG_CHANNEL_TIMESTEP expected, JOYLOG_CHANNEL_JOYEVENTS found after byte 3"),
              std::string::npos)
        << log.Text();
    EXPECT_NE(log.Text().find("byte 3: JOYLOG_CHANNEL_JOYEVENTS, 1 bytes, 0x5"), std::string::npos) << log.Text();
}

// How far a replay read, as the closing report gives it: to the end, to the entry where it lost
// step or met a bad entry, to where the game broke it off, or as far as it has read so far.
TEST_F(JoylogTest, TheReplayKnowsHowFarItReadBeforeItStopped)
{
    // Entries of 3, 2 and 3 bytes, starting at 0, 3 and 5 and ending at 8. The read_to values
    // below are these boundaries.
    const Bytes steps = JoylogWriter()
                            .Value(JOYLOG_CHANNEL_TIMESTEP, 60, 16)
                            .Value(JOYLOG_CHANNEL_JOYEVENTS, 0xFF, 8)
                            .Value(JOYLOG_CHANNEL_TIMESTEP, 61, 16)
                            .Data();
    struct Case
    {
        const char *name;
        Bytes file;
        void (*read)();
        // Counts the entries read successfully. An entry that is refused is not included, so a
        // fault at byte 3 leaves the count at 3.
        int read_to;
        bool replaying;
        bool broke_off;
    };
    Bytes bad = steps;
    bad[3] = 0x52; // five payload bytes
    const Case cases[] = {
        {"ToTheEnd", steps,
         []
         {
             Joylog::GetData(16, JOYLOG_CHANNEL_TIMESTEP);
             Joylog::GetData(8, JOYLOG_CHANNEL_JOYEVENTS);
             Joylog::GetData(16, JOYLOG_CHANNEL_TIMESTEP);
         },
         8, false, false},
        {"SoFar", steps, [] { Joylog::GetData(16, JOYLOG_CHANNEL_TIMESTEP); }, 3, true, false},
        {"LostStep", steps,
         []
         {
             Joylog::GetData(16, JOYLOG_CHANNEL_TIMESTEP);
             Joylog::GetData(16, JOYLOG_CHANNEL_TIMESTEP);
         },
         3, false, true},
        {"BadEntry", bad,
         []
         {
             Joylog::GetData(16, JOYLOG_CHANNEL_TIMESTEP);
             Joylog::GetData(8, JOYLOG_CHANNEL_JOYEVENTS);
         },
         3, false, true},
        {"BrokenOff", steps,
         []
         {
             Joylog::GetData(16, JOYLOG_CHANNEL_TIMESTEP);
             Joylog::GetData(8, JOYLOG_CHANNEL_JOYEVENTS);
             Joylog::BreakOffReplay();
             // Comes after the break and must not move the count, which stays at 3 + 2 = 5.
             Joylog::GetData(16, JOYLOG_CHANNEL_TIMESTEP);
         },
         5, false, true},
    };
    // A capture has replayed nothing.
    Joylog::Init();
    // This part has to precede the loop: once a replay file exists, Init would choose replay over
    // capture.
    ASSERT_TRUE(Joylog::IsCapturing());
    EXPECT_FALSE(Joylog::ReplayRanToItsEnd());
    Joylog::Shutdown();
    testsupport::ReportLog log;
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        // The cases follow each other without a shutdown. "SoFar" leaves its replay unfinished,
        // and the next Init must still begin at byte 0 of the new file.
        PutReplay(c.file);
        Joylog::Init();
        EXPECT_EQ(Joylog::ReplayFileSize, static_cast<int>(c.file.size()));
        c.read();
        EXPECT_EQ(Joylog::ReplayBytesRead(), c.read_to);
        EXPECT_EQ(Joylog::IsReplaying(), c.replaying);
        EXPECT_EQ(Joylog::ReplayBrokeOff, c.broke_off);
        // Only a replay read to its end in step with its recording has run the recorded run.
        EXPECT_EQ(Joylog::ReplayRanToItsEnd(), !c.replaying && !c.broke_off);
    }
}

TEST_F(JoylogTest, TheCapturedSizeIsWhatReachedTheFile)
{
    Joylog::Init();
    EXPECT_EQ(Joylog::CapturedBytes(), 0);
    Joylog::AddData(0x1234, 16, JOYLOG_CHANNEL_TIMESTEP);
    Joylog::AddData(-1, 8, JOYLOG_CHANNEL_JOYEVENTS);
    // Asking for the size also writes out the pending window, which is why the file holds all 3 +
    // 2 = 5 bytes right afterwards. Capture goes on, and the next entry brings it to 7.
    EXPECT_EQ(Joylog::CapturedBytes(), 5);
    EXPECT_EQ(Capture(), (Bytes{0x23, 0x34, 0x12, 0x12, 0xFF}));
    Joylog::AddData(1, 8, JOYLOG_CHANNEL_JOYEVENTS);
    EXPECT_EQ(Joylog::CapturedBytes(), 7);
    EXPECT_EQ(Capture().size(), 7u);
}

TEST_F(JoylogTest, ReplayWinsWhenBothFilesExist)
{
    const Bytes oldCapture = {0x12, 0x01, 0x12, 0x02};
    mem.Put(JOYLOG_CAPTURE_FILENAME, oldCapture);
    // InitJoylog reads the two header texts before anything else, so the file needs them. The
    // value behind them keeps the replay from ending during that call.
    PutReplay(JoylogWriter().Header(GetJoylogChangelistName()).Value(JOYLOG_CHANNEL_JOYEVENTS, 9, 8).Data());
    InitJoylog();
    EXPECT_TRUE(Joylog::IsReplaying());
    EXPECT_FALSE(Joylog::IsCapturing());
    // Has no effect during a replay; the older capture must come through the whole run unchanged.
    Joylog::AddData(1, 8, JOYLOG_CHANNEL_JOYEVENTS);
    ShutdownJoylog();
    EXPECT_EQ(Capture(), oldCapture);
}

struct BadReplayCase
{
    const char *name;
    Bytes file;
    // Part of the expected report, with the offset of the faulty entry's header byte.
    const char *report;
};

TEST_F(JoylogTest, BadReplayDataIsRefusedWithItsOffset)
{
    // Both files begin with a good three-byte entry, which puts the fault at byte 3. There 0x53
    // announces five payload bytes, and 0x43 announces four where two are left.
    const BadReplayCase cases[] = {
        {"PayloadOver4Bytes", {0x23, 0x01, 0x00, 0x53, 1, 2, 3, 4, 5}, "longer than 4 bytes at byte 3"},
        {"EntryPastTheEnd", {0x23, 0x01, 0x00, 0x43, 0x01, 0x02}, "runs past the end of the file at byte 3"},
    };
    for (const BadReplayCase &c : cases)
    {
        SCOPED_TRACE(c.name);
        PutReplay(c.file);
        Joylog::Init();
        testsupport::ReportLog log;
        EXPECT_EQ(Joylog::GetData(16, JOYLOG_CHANNEL_TIMESTEP), 1);
        EXPECT_EQ(Joylog::AddOrGetData(77u, 32, JOYLOG_CHANNEL_TIMESTEP), 77u);
        EXPECT_FALSE(Joylog::IsReplaying());
        EXPECT_TRUE(Joylog::ReplayBrokeOff);
        EXPECT_NE(log.Text().find(c.report), std::string::npos) << log.Text();
        EXPECT_NE(log.Text().find(JOYLOG_REPLAY_FILENAME), std::string::npos);
    }
}

TEST_F(JoylogTest, ReplayedTextLongerThanItsDestinationIsRefused)
{
    PutReplay(JoylogWriter().Text(JOYLOG_CHANNEL_CONFIG, "0123456789").Data());
    Joylog::Init();
    // Two char arrays in one struct lie next to each other without padding, so a write past text
    // would change guard.
    struct
    {
        char text[8];
        char guard[8];
    } dest;
    memcpy(dest.text, "live", 5);
    memset(dest.guard, 0x5A, sizeof(dest.guard));
    testsupport::ReportLog log;
    Joylog::AddOrGetData(dest.text, sizeof(dest.text), JOYLOG_CHANNEL_CONFIG);
    // The text is refused as a whole: no cut-off version is left behind, and the live text stays
    // as it was.
    EXPECT_STREQ(dest.text, "live");
    EXPECT_EQ(std::string(dest.guard, 8), std::string(8, 0x5A));
    EXPECT_FALSE(Joylog::IsReplaying());
    EXPECT_TRUE(Joylog::ReplayBrokeOff);
    EXPECT_NE(log.Text().find("a text is longer than its destination at byte 0"), std::string::npos) << log.Text();

    // One character less fits with its terminator; a new replay starts unbroken.
    PutReplay(JoylogWriter().Text(JOYLOG_CHANNEL_CONFIG, "0123456").Data());
    Joylog::Init();
    EXPECT_FALSE(Joylog::ReplayBrokeOff);
    Joylog::AddOrGetData(dest.text, sizeof(dest.text), JOYLOG_CHANNEL_CONFIG);
    EXPECT_STREQ(dest.text, "0123456");
}

TEST_F(JoylogTest, ReadAheadGathersWholeEntriesOfOneChannel)
{
    // The entries start at bytes 0, 5, 7, 10 and 15. The last announces five payload bytes, one
    // more than an entry may have.
    JoylogWriter w;
    w.Value(JOYLOG_CHANNEL_PATHFINDER_TIMEOUT, 0x04030201, 32)
        .Value(JOYLOG_CHANNEL_JOYEVENTS, 9, 8)
        .Value(JOYLOG_CHANNEL_PATHFINDER_TIMEOUT, 0x0605, 16)
        .Value(JOYLOG_CHANNEL_PATHFINDER_TIMEOUT, 0x0A090807, 32)
        .Raw({0x5D, 1, 2, 3, 4, 5});
    PutReplay(w.Data());
    Joylog::Init();
    Joylog::LoadReadAheadBuffer();
    ASSERT_EQ(Joylog::ReadAheadBufferSize, static_cast<int>(w.Data().size()));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(Joylog::ReadAheadBuffer) % 64, 0u);
    unsigned char out[8] = {};
    // 4 + 2 fit in 7; the next entry's 4 bytes do not and wait for the next scan.
    EXPECT_EQ(Joylog::ReadAheadFromChannel(out, 7, JOYLOG_CHANNEL_PATHFINDER_TIMEOUT), 6);
    EXPECT_EQ(Bytes(out, out + 6), (Bytes{1, 2, 3, 4, 5, 6}));
    testsupport::ReportLog log;
    // Resumes at byte 10 with the entry that did not fit before, then runs into the bad one. The 4
    // bytes gathered up to there are still returned.
    EXPECT_EQ(Joylog::ReadAheadFromChannel(out, 8, JOYLOG_CHANNEL_PATHFINDER_TIMEOUT), 4);
    EXPECT_EQ(Bytes(out, out + 4), (Bytes{7, 8, 9, 10}));
    // The bad entry at the end stops the scan for good.
    EXPECT_NE(log.Text().find("bad entry at byte 15"), std::string::npos) << log.Text();
    EXPECT_EQ(Joylog::ReadAheadFromChannel(out, 8, JOYLOG_CHANNEL_PATHFINDER_TIMEOUT), 0);
    Joylog::FreeReadAheadBuffer();
    // The normal reads are not moved by the scan.
    EXPECT_EQ(Joylog::GetData(32, JOYLOG_CHANNEL_PATHFINDER_TIMEOUT), 0x04030201);
}

TEST_F(JoylogTest, HeaderReportsAnotherBuildTypeAndReplaysAllTheSame)
{
    struct Case
    {
        const char *buildType;
        bool error;
    };
    // The second name differs from the running build type in case alone and must not count as
    // another build.
    for (Case c : {Case{"GAMECUBE DebugOpt", true}, Case{"gamecube releaseopt", false}})
    {
        SCOPED_TRACE(c.buildType);
        JoylogWriter w;
        w.Header("cl-7", c.buildType).Value(JOYLOG_CHANNEL_TIMESTEP, 42, 16);
        PutReplay(w.Data());
        testsupport::ReportLog log;
        InitJoylog();
        EXPECT_NE(log.Text().find("Joylog Changelist: cl-7\n"), std::string::npos) << log.Text();
        EXPECT_NE(log.Text().find(std::string("Changelist: ") + GetJoylogChangelistName() + "\n"), std::string::npos);
        EXPECT_NE(log.Text().find(std::string("Joylog Build Version: ") + c.buildType + "\n"), std::string::npos);
        // Both sides are booleans: the error line has to be present for the first case and absent
        // for the second.
        EXPECT_EQ(
            log.Text().find("ERROR:  Joylog captured with GAMECUBE DebugOpt, you're running GAMECUBE ReleaseOpt\n") !=
                std::string::npos,
            c.error)
            << log.Text();
        EXPECT_NE(log.Text().find("Build Type: GAMECUBE ReleaseOpt\n"), std::string::npos);
        EXPECT_EQ(Joylog::GetData(16, JOYLOG_CHANNEL_TIMESTEP), 42);
        ShutdownJoylog();
    }
}
// What the program checks of a --replay file before it starts: the two header texts, past any
// print entries, each on the configuration channel and inside its room.
TEST_F(JoylogTest, ARecordingStartsWithItsTwoHeaderTexts)
{
    InitJoylog();
    ShutdownJoylog();
    const Bytes captured = Capture();
    // The text "cl" takes 3 + 2 * 2 = 7 bytes, and the build type's length entry ends at 10.
    // Cutting at 12 keeps one character of it, so the next entry is missing at byte 12.
    const Bytes header = JoylogWriter().Header("cl").Data();
    Bytes cut(header.begin(), header.begin() + 12); // inside the build type's text
    // The longest text that still fits with its terminator; one more character must be refused at
    // its length entry, byte 0.
    const std::string longest(JOYLOG_HEADER_TEXT_SIZE - 1, 'c');
    struct Case
    {
        const char *name;
        Bytes bytes;
        bool ok;
        // Offset of the entry that was refused, compared for the failing cases alone.
        int fault;
    } cases[] = {
        {"a capture's own header", captured, true, 0},
        {"the writer's header", header, true, 0},
        {"print entries between its texts",
         JoylogWriter().Text(1, "cl").Bytes(JOYLOG_CHANNEL_PRINTF, {'h', 'i', 0}).Text(1, "b").Data(), true, 0},
        {"a text that fills its room", JoylogWriter().Text(1, longest).Text(1, "b").Data(), true, 0},
        {"a text past its room", JoylogWriter().Text(1, longest + "c").Text(1, "b").Data(), false, 0},
        {"no bytes", {}, false, 0},
        {"cut inside the second text", cut, false, 12},
        {"the length on another channel", JoylogWriter().Text(2, "cl").Text(1, "b").Data(), false, 0},
        {"a character on another channel", JoylogWriter().Value(1, 1, 16).Value(2, 'x', 8).Data(), false, 3},
        {"an 8-bit length", JoylogWriter().Value(1, 2, 8).Data(), false, 0},
        {"random bytes", {0x9c, 0x41, 0xe3, 0x07, 0x5a, 0xfe, 0x10, 0x33}, false, 0},
        {"an entry longer than 4 bytes", {0x51, 0, 0, 0, 0, 0}, false, 0},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts at -1, which is no valid offset, so a failing check that never reports its
        // position is noticed.
        int fault = -1;
        EXPECT_EQ(JoylogStartsWithHeader(c.bytes.data(), static_cast<int>(c.bytes.size()), &fault), c.ok);
        if (!c.ok)
            EXPECT_EQ(fault, c.fault);
    }
}
} // namespace
