#pragma once
// The input recording (joylog): every value the game consumes that could differ between two runs
// is recorded while capturing ("CaptureJoylog.jlg") and read back while replaying
// ("ReplayJoylog.jlg"), so that a replay runs the same frames with the same inputs. Capture and
// replay exclude each other and are decided once, by Joylog::Init. Each direction owns one
// 16-KB window (JoylogBuffer, allocated at Init): capture appends it to the file when it is nearly
// full, replay refills it in 16-KB slices. Main thread only.
//
// File format: entries from the first byte to the end, no header block. An entry is one byte
// (channel in the low 4 bits, payload length in the high 4 bits) and then the payload, least
// significant byte first. The replay file is outside input: an entry longer than 4 bytes, one that
// runs past the end of the file, or a text longer than its destination ends the replay with a
// report naming the file and byte offset; nothing is copied past a buffer.
#include <cstdint>

enum JoylogChannel
{
    JOYLOG_CHANNEL_NONE = 0,
    JOYLOG_CHANNEL_CONFIG = 1,
    JOYLOG_CHANNEL_JOYEVENTS = 2,
    JOYLOG_CHANNEL_TIMESTEP = 3,
    JOYLOG_CHANNEL_CHECKSUM = 4,
    JOYLOG_CHANNEL_LOOP_COUNTER = 5,
    JOYLOG_CHANNEL_QUEUEDFILE_STATUS = 6,
    JOYLOG_CHANNEL_QUEUEDFILENAME = 7,
    JOYLOG_CHANNEL_MOVIE_PLAYER_STATUS = 8,
    JOYLOG_CHANNEL_MEMORY_CARD = 9,
    JOYLOG_CHANNEL_RANDOM = 10,
    JOYLOG_CHANNEL_PRINTF = 11,
    JOYLOG_CHANNEL_SOUND_LOADING = 12,
    JOYLOG_CHANNEL_PATHFINDER_TIMEOUT = 13,
    NUM_JOYLOG_CHANNELS = 14
};

struct JoylogChannelInfo
{
    JoylogChannel ChannelNumber;
    const char *Name;
    char YieldRepeatCount; // not read by capture or replay
    char ReadAheadOnly;    // skipped by replay reads; only the read-ahead scan reads it
};
extern const JoylogChannelInfo KrzJoylogChannelInfoTable[NUM_JOYLOG_CHANNELS];

constexpr const char *JOYLOG_CAPTURE_FILENAME = "CaptureJoylog.jlg";
constexpr const char *JOYLOG_REPLAY_FILENAME = "ReplayJoylog.jlg";
constexpr int JOYLOG_BUFFER_SIZE = 16384;
constexpr int JOYLOG_FILENAME_SIZE = 260;
// The window is written out (capture) or refilled (replay) when this few bytes remain.
constexpr int JOYLOG_BUFFER_MARGIN = 255;
constexpr int JOYLOG_MAX_DATA_SIZE = 4;
// Capture throttle: more than this many payload bytes in one bucket waits out the bucket's time.
constexpr int JOYLOG_THROTTLE_BYTES = 2048;
constexpr float JOYLOG_THROTTLE_MILLISECONDS = 30.0f;
// Longest debug text the print capture records.
constexpr int JOYLOG_MAX_PRINT_LENGTH = 0x3FFFF;
// Room for the change-list name and the build-type text read back from a recording.
constexpr int JOYLOG_HEADER_TEXT_SIZE = 64;

struct JoylogBufferEntry
{
    int ChannelNumber;
    int DataSize; // payload bytes
    unsigned int Data;
};

// One direction's window over its file. Offsets are file offsets.
class JoylogBuffer
{
  public:
    JoylogBuffer(const char *filename, int topPosition);

    // Capture: appends an entry of (bits + 7) / 8 bytes (at most 4) holding value's low bytes.
    void AddData(unsigned int value, int bits, JoylogChannel channel);
    // Capture: appends the window to the file and restarts it at the current position.
    void Flush();
    // Replay: the next entry that is not of a read-ahead-only channel. True with its value when
    // it is of the given channel; false at the end of the data, on a bad entry, or on an entry of
    // another channel (the replay has lost step: the nearby entries are printed and the read
    // position moves to the end of the data).
    bool GetData(JoylogChannel channel, unsigned int *value);
    bool IsAtEnd() const { return CurrentPosition >= TopPosition; }
    // Replay: ends the data here with a report of what was wrong at which offset.
    void Fail(const char *reason, int offset);
    // Replay: the data ends here, the replay having read up to offset.
    void EndAt(int offset);

    int CurrentPosition;     // next entry to write or read
    int NumBytesInBuffer;    // capture: bytes in the window
    int CurrentLoadPosition; // replay: the window holds the file up to here
    int BufferStartPosition; // file offset of the window's first byte
    int TopPosition;         // end of the data (the file size when replaying)
    char Filename[JOYLOG_FILENAME_SIZE];
    unsigned char Buffer[JOYLOG_BUFFER_SIZE];

  private:
    void Throttle(int numBytes);
    bool EnsureLoaded();
    bool ReadEntry(JoylogBufferEntry *entry);
    bool PeekChannel(int *channel);
    void PrintEntriesFrom(int position);
};
static_assert(sizeof(JoylogBuffer) == 16664, "the window and its five offsets");

class Joylog
{
  public:
    // With EnableJoylog: replay when "ReplayJoylog.jlg" exists, else capture into a new
    // "CaptureJoylog.jlg" (left off when it cannot be created).
    static void Init();
    // Writes the capture's last partial window and forgets both buffers; capture and replay off.
    static void Shutdown();

    static bool IsCapturing() { return CapturingFlag; }
    static bool IsReplaying() { return ReplayingFlag; }
    // Capture or replay waits on the recording's own file (both flags are off meanwhile): what runs
    // then takes no input and no card answer, since it would not repeat.
    static bool IsPaused() { return PausedFlag; }
    static void StopReplaying();
    // The replay has read its recording to the end, in step with it: the recorded run is over.
    // False while it still reads, when it broke off or was paused, and when there was no replay.
    static bool ReplayRanToItsEnd();
    // The run no longer does what the recording did: the replay ends here, and ReplayBrokeOff
    // tells the closing report that it did not run to its end.
    static void BreakOffReplay();
    // Appends the capture window to the file now.
    static void Save();

    // Records value in its low bits; nothing unless capturing.
    static void AddData(int value, int bits, JoylogChannel channel);
    // One 8-bit entry per byte.
    static void AddData(const void *bytes, int count, JoylogChannel channel);
    // The next recorded value of the channel (the entry's own length decides its size); 0 when
    // not replaying or when the read finds no entry of the channel (the replay ends there).
    static int GetData(int bits, JoylogChannel channel);
    // The same, sign-extended from bits.
    static int GetSignedData(int bits, JoylogChannel channel);
    // count 8-bit reads into buffer.
    static void GetData(void *buffer, int count, JoylogChannel channel);

    // Recorded while capturing, replaced by the recorded value while replaying (replay first). A
    // read that finds no entry of the channel (the replay ends there) keeps the live value.
    static unsigned int AddOrGetData(unsigned int value, int bits, JoylogChannel channel);
    static float AddOrGetData(float value, JoylogChannel channel);
    // Texts: a 16-bit length, then one entry per character. textSize is the room in text, the
    // terminator included; a replay overwrites and terminates it.
    static void AddOrGetData(char *text, int textSize, JoylogChannel channel);
    static void AddOrGetData(uint16_t *text, int textSize, JoylogChannel channel);

    // The whole replay file in memory (64-byte aligned), scanned from its start.
    static void LoadReadAheadBuffer();
    // Payload bytes of the channel's entries from the scan position on, whole entries only, until
    // count bytes are gathered or the copy ends; the bytes gathered.
    static int ReadAheadFromChannel(void *buffer, int count, int channel);
    static void FreeReadAheadBuffer();

    // The closing report's figures: the capture's size once its window is written out (0 when
    // not capturing), and how far the replay read before it stopped (or has read so far) of the
    // recording's size.
    static int CapturedBytes();
    static int ReplayBytesRead();
    static int ReplayFileSize;

    static bool ReplayingFlag;
    static bool ReplayBrokeOff; // set when the replay ended early, until the next Init
    static int ReplayStopPosition; // where the replay stopped reading; -1 while it reads on
    static bool CapturingFlag;
    static bool PausedFlag;
    static JoylogBuffer *pReplayingBuffer;
    static JoylogBuffer *pCapturingBuffer;
    static int ReadAheadBufferSize;
    static int ReadAheadBufferPos;
    static unsigned char *ReadAheadBuffer;

  private:
    static bool ReadEntry(JoylogChannel channel, unsigned int *value);
    template <typename Char>
    static void AddOrGetText(Char *text, int textSize, int bits, JoylogChannel channel);
};

// Configuration items: EnableJoylog turns the recording on at start-up; SaveJoylog asks for the
// capture window to be written now.
extern int EnableJoylog;
extern int SaveJoylog;
// Host only: the program's --record and --replay name their own file (any device path) in place of
// "CaptureJoylog.jlg" and "ReplayJoylog.jlg"; null leaves that side off. Takes effect at Init.
void JoylogSetFilenames(const char *capture, const char *replay);

// Capture throttle: two alternating buckets of payload bytes and their start ticks.
extern int JoylogThrottleCounter[2];
extern unsigned int JoylogThrottleTicks[2];
extern int CurrentJoylogThrottleBuffer;

// Characters of debug text recorded by the print capture.
extern int JoylogPrintCharacters;

// Start-up: Joylog::Init, the print hook when capturing, the print dump when replaying, then the
// header. A capture's tail is written when the program ends (ShutdownJoylog).
void InitJoylog();
// Each frame: honours SaveJoylog.
void ServiceJoylog();
// The program's end: the capture's last partial window reaches the file.
void ShutdownJoylog();
// Records or reads back the change-list name, the build type and the configuration items.
void WriteJoylogFileHeader();
// Whether bytes (a file's first size bytes) start as a recording does: the change-list name and the
// build type, each a text on the configuration channel that fits its header room, read past any
// print-channel entries as a replay reads them. False with the byte offset of the first entry that
// does not fit (size for a file that ends first) in *faultOffset.
bool JoylogStartsWithHeader(const unsigned char *bytes, int size, int *faultOffset);
// Walks the replay's recorded debug texts (nothing is output by this build).
void DumpJoylogPrint();
// The print hook while capturing: records main-thread debug text on the print channel, with its
// terminator; the text still goes on to the debug report.
bool JoylogPutStringFunction(int level, const char *text);

// The running build's identification texts.
const char *GetJoylogChangelistName();
const char *GetJoylogBuildType();
