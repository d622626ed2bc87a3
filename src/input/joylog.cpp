/*
 * Records input values into a file as a stream of tagged entries and feeds them back on a later
 * run. Joylog decides between capture and replay and works through one JoylogBuffer, a window that
 * slides over the file. An entry is a head byte, with the channel in the low four bits and the
 * payload size in the high four, then up to 4 payload bytes, lowest first. A replay has to ask for
 * the same channels in the same order as the capture wrote them, because a mismatch ends it.
 * InitJoylog opens the recording and handles its header, ServiceJoylog saves on request and
 * ShutdownJoylog writes out the rest.
 */
#include "input/joylog.h"

#include "base/bprintf.h"
#include "base/bstring.h"
#include "base/memory_pool.h"
#include "data/bfile.h"
#include "main/config_item.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <type_traits>

// The build identification recorded in a capture's header; a build may supply its own.
#ifndef CITYDRIVE_CHANGELIST
#define CITYDRIVE_CHANGELIST "local"
#endif

// Rows are looked up by channel number, so they have to stand in the order of the channel values.
// An entry's head byte has four bits for the channel, which limits the numbers to 0..15.
const JoylogChannelInfo KrzJoylogChannelInfoTable[NUM_JOYLOG_CHANNELS] = {
    {JOYLOG_CHANNEL_NONE, "JOYLOG_CHANNEL_NONE", 0, 0},
    {JOYLOG_CHANNEL_CONFIG, "JOYLOG_CHANNEL_CONFIG", 0, 0},
    {JOYLOG_CHANNEL_JOYEVENTS, "JOYLOG_CHANNEL_JOYEVENTS", 0, 0},
    {JOYLOG_CHANNEL_TIMESTEP, "JOYLOG_CHANNEL_TIMESTEP", 16, 0},
    {JOYLOG_CHANNEL_CHECKSUM, "JOYLOG_CHANNEL_CHECKSUM", 0, 0},
    {JOYLOG_CHANNEL_LOOP_COUNTER, "JOYLOG_CHANNEL_LOOP_COUNTER", 0, 0},
    {JOYLOG_CHANNEL_QUEUEDFILE_STATUS, "JOYLOG_CHANNEL_QUEUEDFILE_STATUS", 16, 0},
    {JOYLOG_CHANNEL_QUEUEDFILENAME, "JOYLOG_CHANNEL_QUEUEDFILENAME", 0, 0},
    {JOYLOG_CHANNEL_MOVIE_PLAYER_STATUS, "JOYLOG_CHANNEL_MOVIE_PLAYER_STATUS", 0, 0},
    {JOYLOG_CHANNEL_MEMORY_CARD, "JOYLOG_CHANNEL_MEMORY_CARD", 0, 0},
    {JOYLOG_CHANNEL_RANDOM, "JOYLOG_CHANNEL_RANDOM", 0, 0},
    {JOYLOG_CHANNEL_PRINTF, "JOYLOG_CHANNEL_PRINTF", 0, 1},
    {JOYLOG_CHANNEL_SOUND_LOADING, "JOYLOG_CHANNEL_SOUND_LOADING", 0, 0},
    {JOYLOG_CHANNEL_PATHFINDER_TIMEOUT, "JOYLOG_CHANNEL_PATHFINDER_TIMEOUT", 0, 0},
};

bool Joylog::ReplayingFlag = false;
bool Joylog::ReplayBrokeOff = false;
// File offset at which the replay stopped, or -1 while none has. The first stop is kept: EndAt and
// StopReplaying leave a value alone once it is set.
int Joylog::ReplayStopPosition = -1;
int Joylog::ReplayFileSize = 0;
bool Joylog::CapturingFlag = false;
bool Joylog::PausedFlag = false;
JoylogBuffer *Joylog::pReplayingBuffer = nullptr;
JoylogBuffer *Joylog::pCapturingBuffer = nullptr;
int Joylog::ReadAheadBufferSize = 0;
int Joylog::ReadAheadBufferPos = 0;
unsigned char *Joylog::ReadAheadBuffer = nullptr;

int EnableJoylog = 0;
int SaveJoylog = 0;
int JoylogThrottleCounter[2] = {0, 0};
unsigned int JoylogThrottleTicks[2] = {0, 0};
int CurrentJoylogThrottleBuffer = 0;
int JoylogPrintCharacters = 0;

namespace
{
// Entries printed when a replay loses step.
constexpr int kNumEntriesPrinted = 16;
// Longest text the print dump collects.
constexpr int kMaxDumpedPrintLength = 511;

bool IsReadAheadOnly(int channel)
{
    return channel >= 0 && channel < NUM_JOYLOG_CHANNELS && KrzJoylogChannelInfoTable[channel].ReadAheadOnly != 0;
}

const char *ChannelName(int channel)
{
    return channel >= 0 && channel < NUM_JOYLOG_CHANNELS ? KrzJoylogChannelInfoTable[channel].Name : "unknown channel";
}

// Payload bytes for a bit count, rounded up and capped: 1 bit takes 1 byte, 9 bits take 2, 40 bits
// are held to the maximum. Zero or fewer bits give an entry that is a head byte alone.
int DataSizeOfBits(int bits)
{
    if (bits <= 0)
        return 0;
    return std::min((bits + 7) / 8, JOYLOG_MAX_DATA_SIZE);
}

void ResetThrottle()
{
    unsigned int now = bGetTicker();
    JoylogThrottleCounter[0] = JoylogThrottleCounter[1] = 0;
    JoylogThrottleTicks[0] = JoylogThrottleTicks[1] = now;
    CurrentJoylogThrottleBuffer = 0;
}

bool sPrintHookInstalled = false;
bool sExitHandlerRegistered = false;

// The recording's own file access waits on the file system, whose tasks (the disc-error check)
// read the controllers and tick the card and so reach the recording again. Capture and replay are
// off while it runs and the recording says it is paused: the nested pass reads no input and gets
// no card answer (a capture writes and its replay reads the file at other points, so nothing taken
// then would repeat), records nothing and consumes no entry, and nothing rewrites or frees the
// window under the access. Afterwards whichever was on is on again, unless the recording was shut
// down or restarted meanwhile.
class RecordingPause
{
  public:
    RecordingPause()
        : mReplaying(Joylog::ReplayingFlag), mCapturing(Joylog::CapturingFlag), mPaused(Joylog::PausedFlag),
          mReplay(Joylog::pReplayingBuffer), mCapture(Joylog::pCapturingBuffer)
    {
        // An inner pause finds both flags already off, so the saved mPaused is what keeps the
        // paused state set for nested file access.
        Joylog::PausedFlag = mPaused || mReplaying || mCapturing;
        Joylog::ReplayingFlag = false;
        Joylog::CapturingFlag = false;
    }
    ~RecordingPause()
    {
        Joylog::PausedFlag = mPaused;
        if (Joylog::pReplayingBuffer == mReplay && Joylog::pCapturingBuffer == mCapture)
        {
            Joylog::ReplayingFlag = mReplaying;
            Joylog::CapturingFlag = mCapturing;
        }
    }
    RecordingPause(const RecordingPause &) = delete;
    RecordingPause &operator=(const RecordingPause &) = delete;

  private:
    bool mReplaying;
    bool mCapturing;
    bool mPaused;
    JoylogBuffer *mReplay;
    JoylogBuffer *mCapture;
};
} // namespace

// --- JoylogBuffer ---

JoylogBuffer::JoylogBuffer(const char *filename, int topPosition)
    : CurrentPosition(0), NumBytesInBuffer(0), CurrentLoadPosition(0), BufferStartPosition(0), TopPosition(topPosition)
{
    bSafeStrCpy(Filename, filename, JOYLOG_FILENAME_SIZE);
}

// Limits how fast entries are added by alternating between two counters. Once the current one has
// passed JOYLOG_THROTTLE_BYTES, the call yields until JOYLOG_THROTTLE_MILLISECONDS have gone by
// since that counter was started, then turns to the other one with a zero count and a new start
// time.
void JoylogBuffer::Throttle(int numBytes)
{
    int &bucket = CurrentJoylogThrottleBuffer;
    JoylogThrottleCounter[bucket] += numBytes;
    if (JoylogThrottleCounter[bucket] <= JOYLOG_THROTTLE_BYTES)
        return;
    while (bGetTickerDifference(JoylogThrottleTicks[bucket]) < JOYLOG_THROTTLE_MILLISECONDS)
        bThreadYield(1);
    bucket ^= 1;
    JoylogThrottleCounter[bucket] = 0;
    JoylogThrottleTicks[bucket] = bGetTicker();
}

// Writes one entry at the current position. The value 0x1234 with 16 bits on channel number 3
// becomes the bytes 0x23, 0x34, 0x12 and moves the position on by 3.
void JoylogBuffer::AddData(unsigned int value, int bits, JoylogChannel channel)
{
    int size = DataSizeOfBits(bits);
    Throttle(size);
    unsigned char *at = Buffer + (CurrentPosition - BufferStartPosition);
    at[0] = static_cast<unsigned char>((static_cast<unsigned>(channel) & 0xF) | (static_cast<unsigned>(size) << 4));
    for (int i = 0; i < size; ++i)
        at[1 + i] = static_cast<unsigned char>(value >> (8 * i));
    CurrentPosition += 1 + size;
    TopPosition = CurrentPosition;
    NumBytesInBuffer = CurrentPosition - BufferStartPosition;
    // The writes above do not test for room, so the margin has to leave space for the largest
    // entry, 5 bytes.
    if (JOYLOG_BUFFER_SIZE - NumBytesInBuffer <= JOYLOG_BUFFER_MARGIN)
        Flush();
}

void JoylogBuffer::Flush()
{
    if (NumBytesInBuffer > 0)
    {
        RecordingPause pause;
        bAppendToFile(Filename, Buffer, NumBytesInBuffer);
    }
    // CurrentPosition goes on counting over the whole file. Only the base of the window moves up
    // to it, so the next entry lands at the start of Buffer.
    BufferStartPosition = CurrentPosition;
    NumBytesInBuffer = 0;
}

void JoylogBuffer::Fail(const char *reason, int offset)
{
    bReleasePrintf("Joylog: %s: %s at byte %d; the replay ends here\n", Filename, reason, offset);
    EndAt(offset);
}

// Ends the data without deleting the buffer, since a read on it may still be running.
// Joylog::ReadEntry then finds the buffer at its end and takes the replay down.
void JoylogBuffer::EndAt(int offset)
{
    if (Joylog::ReplayStopPosition < 0)
        Joylog::ReplayStopPosition = offset;
    CurrentPosition = TopPosition;
    Joylog::ReplayBrokeOff = true;
}

// Refills the window from the read position once little of it is left ahead (open, seek, read,
// close). False, with the data ended, when the file cannot be read.
bool JoylogBuffer::EnsureLoaded()
{
    // Nothing is read while more than the margin is loaded ahead, or once the window reaches the
    // end of the file. In a new buffer both positions are 0, so the first read of a file with data
    // loads the window.
    if (CurrentLoadPosition - CurrentPosition > JOYLOG_BUFFER_MARGIN || CurrentLoadPosition >= TopPosition)
        return true;
    // The window restarts at the read position, so the few loaded but unread bytes are read from
    // the file again instead of being moved. Near the end the request shrinks to what is left.
    int numBytes = std::min(JOYLOG_BUFFER_SIZE, TopPosition - CurrentPosition);
    int got = -1;
    {
        RecordingPause pause;
        if (bFile *file = bOpen(Filename, BOPEN_MODE_READONLY))
        {
            bSeek(file, CurrentPosition, BSEEK_FROM_START);
            got = bRead(file, Buffer, numBytes);
            bClose(file);
        }
    }
    // The count is still -1 when the file could not be opened, so a missing file and a short read
    // both end here.
    if (got != numBytes)
    {
        Fail("the file could not be read", CurrentPosition);
        return false;
    }
    BufferStartPosition = CurrentPosition;
    CurrentLoadPosition = CurrentPosition + numBytes;
    return true;
}

// Tells the next entry's channel without consuming the entry. It can still refill the window or,
// when that fails, end the replay.
bool JoylogBuffer::PeekChannel(int *channel)
{
    if (IsAtEnd() || !EnsureLoaded())
        return false;
    *channel = Buffer[CurrentPosition - BufferStartPosition] & 0xF;
    return true;
}

// Takes the next entry of whatever channel. The checks come before the position moves, so a
// failure is reported at the entry's head byte and leaves the caller's entry unfilled.
bool JoylogBuffer::ReadEntry(JoylogBufferEntry *entry)
{
    if (IsAtEnd() || !EnsureLoaded())
        return false;
    if (CurrentPosition < BufferStartPosition || CurrentPosition >= CurrentLoadPosition)
    {
        Fail("the read left the loaded window", CurrentPosition);
        return false;
    }
    const unsigned char *at = Buffer + (CurrentPosition - BufferStartPosition);
    // Four bits can hold sizes up to 15, but AddData writes no payload above the maximum, so a
    // larger size means the bytes are not an entry.
    int size = at[0] >> 4;
    if (size > JOYLOG_MAX_DATA_SIZE)
    {
        Fail("an entry's payload is longer than 4 bytes", CurrentPosition);
        return false;
    }
    // EnsureLoaded leaves more than the margin ahead unless the end of the file is already loaded,
    // so an entry that crosses the loaded end has been cut off by the file itself.
    if (CurrentPosition + 1 + size > CurrentLoadPosition)
    {
        Fail("an entry runs past the end of the file", CurrentPosition);
        return false;
    }
    entry->ChannelNumber = at[0] & 0xF;
    entry->DataSize = size;
    entry->Data = 0;
    for (int i = 0; i < size; ++i)
        entry->Data |= static_cast<unsigned int>(at[1 + i]) << (8 * i);
    CurrentPosition += 1 + size;
    return true;
}

void JoylogBuffer::PrintEntriesFrom(int position)
{
    // A refill may have dropped the bytes before the window, so the listing can begin later than
    // asked. It stops at the first entry that does not fit.
    int at = std::max(position, BufferStartPosition);
    for (int n = 0; n < kNumEntriesPrinted && at < CurrentLoadPosition; ++n)
    {
        int head = Buffer[at - BufferStartPosition];
        int size = head >> 4;
        if (size > JOYLOG_MAX_DATA_SIZE || at + 1 + size > CurrentLoadPosition)
            break;
        unsigned int value = 0;
        for (int i = 0; i < size; ++i)
            value |= static_cast<unsigned int>(Buffer[at - BufferStartPosition + 1 + i]) << (8 * i);
        bReleasePrintf("  byte %d: %s, %d bytes, 0x%x\n", at, ChannelName(head & 0xF), size, value);
        at += 1 + size;
    }
}

// Reads the next entry that is not read-ahead-only and accepts it only on the expected channel. On
// a mismatch nothing later could be matched to its caller, so the entries around the place are
// printed and the replay ends there. The value is written only on success.
bool JoylogBuffer::GetData(JoylogChannel channel, unsigned int *value)
{
    int start = CurrentPosition;
    JoylogBufferEntry entry;
    do
    {
        if (!ReadEntry(&entry))
            return false;
    } while (IsReadAheadOnly(entry.ChannelNumber));
    // Read-ahead-only entries behind the one just read are consumed as well. A recording whose
    // last entries are printed text thus counts as ended right after its last real entry, and not
    // one request later.
    int next;
    while (PeekChannel(&next) && IsReadAheadOnly(next))
    {
        JoylogBufferEntry skipped;
        if (!ReadEntry(&skipped))
            break;
    }
    if (entry.ChannelNumber == channel)
    {
        *value = entry.Data;
        return true;
    }
    bReleasePrintf("Joylog: %s: %s expected, %s found after byte %d; the replay ends here\n", Filename,
                   ChannelName(channel), ChannelName(entry.ChannelNumber), start);
    PrintEntriesFrom(start);
    EndAt(start);
    return false;
}

// --- Joylog ---

namespace
{
const char *sCaptureFilename = JOYLOG_CAPTURE_FILENAME;
const char *sReplayFilename = JOYLOG_REPLAY_FILENAME;
} // namespace

// The pointers are kept as given, so the strings have to live until Init has used them. A null
// name turns that side off.
void JoylogSetFilenames(const char *capture, const char *replay)
{
    sCaptureFilename = capture;
    sReplayFilename = replay;
}

// Starts a replay if the replay file exists, otherwise a capture; the two are not on together.
// With EnableJoylog at 0 neither starts.
void Joylog::Init()
{
    Shutdown();
    // Reset only after Shutdown, because ending an earlier replay there sets the stop position
    // again.
    ReplayBrokeOff = false;
    ReplayStopPosition = -1;
    ReplayFileSize = 0;
    if (!EnableJoylog)
        return;
    ResetThrottle();
    if (sReplayFilename && bFileExists(sReplayFilename))
    {
        // A failed size query counts as an empty file. Replaying is then still on until the first
        // read finds no data and stops it at offset 0.
        ReplayFileSize = std::max(bFileSize(sReplayFilename), 0);
        pReplayingBuffer = new JoylogBuffer(sReplayFilename, ReplayFileSize);
        ReplayingFlag = true;
        return;
    }
    if (!sCaptureFilename)
        return;
    // Opened and closed at once, to create the file and learn early whether that works. The
    // entries reach it later through Flush, which appends by name.
    bFile *file = bOpen(sCaptureFilename, BOPEN_MODE_WRITE);
    if (!file)
    {
        bReleasePrintf("Joylog: %s cannot be created; no capture\n", sCaptureFilename);
        return;
    }
    bClose(file);
    pCapturingBuffer = new JoylogBuffer(sCaptureFilename, 0);
    CapturingFlag = true;
}

void Joylog::Shutdown()
{
    if (pCapturingBuffer)
    {
        // Entries since the last flush exist only in the window, so they have to be written before
        // the buffer goes.
        pCapturingBuffer->Flush();
        delete pCapturingBuffer;
        pCapturingBuffer = nullptr;
    }
    CapturingFlag = false;
    StopReplaying();
}

// Ends the replay and frees its buffers; repeated calls do no harm. The stop position is taken
// first because it comes from the buffer about to be deleted. Code that holds pReplayingBuffer has
// to look at it again after a call that can lead here.
void Joylog::StopReplaying()
{
    if (pReplayingBuffer && ReplayStopPosition < 0)
        ReplayStopPosition = pReplayingBuffer->CurrentPosition;
    ReplayingFlag = false;
    delete pReplayingBuffer;
    pReplayingBuffer = nullptr;
    FreeReadAheadBuffer();
}

// The paused state is tested because a RecordingPause clears ReplayingFlag although the replay is
// to go on afterwards.
bool Joylog::ReplayRanToItsEnd()
{
    return !ReplayingFlag && !PausedFlag && !ReplayBrokeOff && ReplayStopPosition >= 0;
}

// Ends a replay early. StopReplaying alone leaves ReplayBrokeOff clear, and ReplayRanToItsEnd
// would then take the replay for a complete one.
void Joylog::BreakOffReplay()
{
    if (ReplayingFlag)
        ReplayBrokeOff = true;
    StopReplaying();
}

int Joylog::CapturedBytes()
{
    if (!pCapturingBuffer)
        return 0;
    // Flushed first, so that the count covers bytes already handed to the file and none still
    // waiting in the window.
    pCapturingBuffer->Flush();
    return pCapturingBuffer->TopPosition;
}

int Joylog::ReplayBytesRead()
{
    // The stored position answers once the replay has stopped, when the buffer may be gone.
    if (ReplayStopPosition >= 0)
        return ReplayStopPosition;
    return pReplayingBuffer ? pReplayingBuffer->CurrentPosition : 0;
}

void Joylog::Save()
{
    if (CapturingFlag && pCapturingBuffer)
        pCapturingBuffer->Flush();
}

void Joylog::AddData(int value, int bits, JoylogChannel channel)
{
    if (CapturingFlag && pCapturingBuffer)
        pCapturingBuffer->AddData(static_cast<unsigned int>(value), bits, channel);
}

// Each byte becomes an entry of its own, so count bytes take twice that in the file.
void Joylog::AddData(const void *bytes, int count, JoylogChannel channel)
{
    const unsigned char *b = static_cast<const unsigned char *>(bytes);
    for (int i = 0; i < count && CapturingFlag; ++i)
        AddData(b[i], 8, channel);
}

// Reads one value for the replay and leaves *value alone on failure. The replay is stopped as soon
// as the data runs out, even when this read succeeded, so after it ReplayingFlag may be off and
// pReplayingBuffer null.
bool Joylog::ReadEntry(JoylogChannel channel, unsigned int *value)
{
    if (!ReplayingFlag || !pReplayingBuffer)
        return false;
    bool found = pReplayingBuffer->GetData(channel, value);
    if (pReplayingBuffer->IsAtEnd())
        StopReplaying();
    return found;
}

// The width is not needed, since the entry carries its own size. The result is 0 when nothing can
// be read, which looks the same as a recorded 0.
int Joylog::GetData(int, JoylogChannel channel)
{
    unsigned int value = 0;
    return ReadEntry(channel, &value) ? static_cast<int>(value) : 0;
}

// Entries are read back without a sign, so the top bit of the recorded width is spread upwards
// here. With 8 bits, 0xFF is shifted left by 24 to 0xFF000000 and back down to -1, while 0x7F
// stays 127. At 32 bits the sign is already in place.
int Joylog::GetSignedData(int bits, JoylogChannel channel)
{
    int value = GetData(bits, channel);
    if (bits <= 0 || bits >= 32)
        return value;
    int shift = 32 - bits;
    return static_cast<int>(static_cast<unsigned int>(value) << shift) >> shift;
}

// The whole buffer is written in any case: a byte that cannot be read becomes 0.
void Joylog::GetData(void *buffer, int count, JoylogChannel channel)
{
    unsigned char *b = static_cast<unsigned char *>(buffer);
    for (int i = 0; i < count; ++i)
        b[i] = static_cast<unsigned char>(GetData(8, channel));
}

// One call serves both directions, which keeps capture and replay in the same order. A capture
// records the live value and returns it, while a replay returns the recorded one. When the replay
// has no matching entry, the live value passes through.
unsigned int Joylog::AddOrGetData(unsigned int value, int bits, JoylogChannel channel)
{
    if (ReplayingFlag)
    {
        unsigned int recorded;
        return ReadEntry(channel, &recorded) ? recorded : value;
    }
    AddData(static_cast<int>(value), bits, channel);
    return value;
}

// The float travels as its 32-bit pattern, so a replay returns exactly the captured value with no
// rounding.
float Joylog::AddOrGetData(float value, JoylogChannel channel)
{
    unsigned int bits;
    memcpy(&bits, &value, sizeof(bits));
    bits = AddOrGetData(bits, 32, channel);
    memcpy(&value, &bits, sizeof(value));
    return value;
}

// Shared by both text widths. A text is a 16-bit length entry followed by one entry per character,
// without a terminator. The text "ab" in 8-bit characters takes 3 bytes for the length and 2 for
// each character, 7 in all.
template <typename Char>
void Joylog::AddOrGetText(Char *text, int textSize, int bits, JoylogChannel channel)
{
    using UChar = std::make_unsigned_t<Char>;
    if (!text || textSize <= 0)
        return;
    if (ReplayingFlag)
    {
        // Taken before the read, which may consume the last entry and delete the buffer.
        int start = pReplayingBuffer->CurrentPosition;
        unsigned int length;
        if (!ReadEntry(channel, &length))
            return;
        // The terminator needs a place too: a destination of 8 characters accepts a recorded
        // length of at most 7. Nothing has been written to the text at this point.
        if (length >= static_cast<unsigned int>(textSize))
        {
            if (pReplayingBuffer)
                pReplayingBuffer->Fail("a text is longer than its destination", start);
            else
                bReleasePrintf("Joylog: a text is longer than its destination at byte %d\n", start);
            StopReplaying();
            return;
        }
        for (unsigned int i = 0; i < length; ++i)
        {
            unsigned int c;
            if (!ReadEntry(channel, &c))
            {
                text[i] = 0; // the recording ends inside the text
                return;
            }
            text[i] = static_cast<Char>(static_cast<UChar>(c));
        }
        text[length] = 0;
        return;
    }
    if (!CapturingFlag)
        return;
    // The length stops short of the terminator's place and at 0xFFFF, the most the 16-bit entry
    // can hold. A replay into a destination of the same size therefore accepts what was captured.
    int length = 0;
    while (length < textSize - 1 && length < 0xFFFF && text[length] != 0)
        ++length;
    AddData(length, 16, channel);
    for (int i = 0; i < length; ++i)
        AddData(static_cast<UChar>(text[i]), bits, channel);
}

void Joylog::AddOrGetData(char *text, int textSize, JoylogChannel channel)
{
    AddOrGetText(text, textSize, 8, channel);
}

void Joylog::AddOrGetData(uint16_t *text, int textSize, JoylogChannel channel)
{
    AddOrGetText(text, textSize, 16, channel);
}

// Loads a second, complete copy of the replay file with a read position of its own, so that
// looking ahead leaves the replay's position alone.
void Joylog::LoadReadAheadBuffer()
{
    FreeReadAheadBuffer();
    if (!pReplayingBuffer)
        return;
    int size = 0;
    unsigned char *copy;
    {
        RecordingPause pause;
        copy = static_cast<unsigned char *>(bGetFile(pReplayingBuffer->Filename, &size, 64 << ALLOC_ALIGNMENT_SHIFT));
    }
    ReadAheadBuffer = copy;
    ReadAheadBufferSize = ReadAheadBuffer ? size : 0;
    ReadAheadBufferPos = 0;
}

// Gathers payload bytes of one channel from the copy and steps over the other channels. The return
// value falls below count when the copy is used up or the next entry does not fit.
int Joylog::ReadAheadFromChannel(void *buffer, int count, int channel)
{
    unsigned char *out = static_cast<unsigned char *>(buffer);
    int gathered = 0;
    while (gathered < count && ReadAheadBuffer && ReadAheadBufferPos < ReadAheadBufferSize)
    {
        int head = ReadAheadBuffer[ReadAheadBufferPos];
        int size = head >> 4;
        if (size > JOYLOG_MAX_DATA_SIZE || ReadAheadBufferPos + 1 + size > ReadAheadBufferSize)
        {
            bReleasePrintf("Joylog: bad entry at byte %d of the read-ahead copy\n", ReadAheadBufferPos);
            // Moving to the end makes later calls return 0, since no entry start can be found
            // after a bad one.
            ReadAheadBufferPos = ReadAheadBufferSize;
            break;
        }
        if ((head & 0xF) == channel)
        {
            // Entries are not split. With room for 3 bytes and 2-byte entries, 2 are returned and
            // the next entry waits for another call.
            if (gathered + size > count)
                break;
            memcpy(out + gathered, ReadAheadBuffer + ReadAheadBufferPos + 1, static_cast<size_t>(size));
            gathered += size;
        }
        ReadAheadBufferPos += 1 + size;
    }
    return gathered;
}

void Joylog::FreeReadAheadBuffer()
{
    if (ReadAheadBuffer)
        bFree(ReadAheadBuffer);
    ReadAheadBuffer = nullptr;
    ReadAheadBufferSize = 0;
    ReadAheadBufferPos = 0;
}

// --- Start-up, frame and end ---

const char *GetJoylogChangelistName()
{
    return CITYDRIVE_CHANGELIST;
}

const char *GetJoylogBuildType()
{
    return "GAMECUBE"
           " Release"
           "Opt";
}

// Passes the changelist and the build type through the recording, then the config items. The
// buffers begin with this build's own texts, which stay in place unless a replay replaces them
// with the recorded ones.
void WriteJoylogFileHeader()
{
    // Taken once, because a short recording can end while the texts are read and the reports below
    // should still appear.
    bool replaying = Joylog::IsReplaying();
    char changelist[JOYLOG_HEADER_TEXT_SIZE];
    bSafeStrCpy(changelist, GetJoylogChangelistName(), sizeof(changelist));
    Joylog::AddOrGetData(changelist, sizeof(changelist), JOYLOG_CHANNEL_CONFIG);
    if (replaying)
        bReleasePrintf("Joylog Changelist: %s\n", changelist);
    bReleasePrintf("Changelist: %s\n", GetJoylogChangelistName());

    char buildType[JOYLOG_HEADER_TEXT_SIZE];
    bSafeStrCpy(buildType, GetJoylogBuildType(), sizeof(buildType));
    Joylog::AddOrGetData(buildType, sizeof(buildType), JOYLOG_CHANNEL_CONFIG);
    if (replaying)
    {
        bReleasePrintf("Joylog Build Version: %s\n", buildType);
        // Replayed all the same: the report is the warning.
        if (bStrICmp(buildType, GetJoylogBuildType()) != 0)
            bReleasePrintf("ERROR:  Joylog captured with %s, you're running %s\n", buildType, GetJoylogBuildType());
    }
    bReleasePrintf("Build Type: %s\n", GetJoylogBuildType());

    // Asked afresh: if the recording ended within the texts, neither branch runs and the current
    // config items are left alone.
    if (Joylog::IsReplaying())
        LoadConfigItems();
    else if (Joylog::IsCapturing())
        SaveConfigItems();
}

namespace
{
// The next entry at *at that is not of a read-ahead-only channel; false, leaving *at on the entry,
// when it does not fit the bytes.
bool NextHeaderEntry(const unsigned char *bytes, int size, int *at, JoylogBufferEntry *entry)
{
    for (;;)
    {
        if (*at >= size)
            return false;
        const int length = bytes[*at] >> 4;
        if (length > JOYLOG_MAX_DATA_SIZE || *at + 1 + length > size)
            return false;
        entry->ChannelNumber = bytes[*at] & 0xF;
        entry->DataSize = length;
        entry->Data = 0;
        for (int i = 0; i < length; ++i)
            entry->Data |= static_cast<unsigned int>(bytes[*at + 1 + i]) << (8 * i);
        if (!IsReadAheadOnly(entry->ChannelNumber))
            return true;
        *at += 1 + length;
    }
}

// One header text as WriteJoylogFileHeader records it: a 16-bit length, then one 8-bit entry a
// character.
bool HeaderTextAt(const unsigned char *bytes, int size, int *at)
{
    JoylogBufferEntry entry;
    // The length has to be a 2-byte entry and stay below JOYLOG_HEADER_TEXT_SIZE, so that text and
    // terminator fit the buffer WriteJoylogFileHeader reads into.
    if (!NextHeaderEntry(bytes, size, at, &entry) || entry.ChannelNumber != JOYLOG_CHANNEL_CONFIG ||
        entry.DataSize != DataSizeOfBits(16) || entry.Data >= static_cast<unsigned int>(JOYLOG_HEADER_TEXT_SIZE))
        return false;
    *at += 1 + entry.DataSize;
    for (unsigned int i = 0; i < entry.Data; ++i)
    {
        JoylogBufferEntry c;
        if (!NextHeaderEntry(bytes, size, at, &c) || c.ChannelNumber != JOYLOG_CHANNEL_CONFIG ||
            c.DataSize != DataSizeOfBits(8))
            return false;
        *at += 1 + c.DataSize;
    }
    return true;
}
} // namespace

// Checks the two header texts directly in the given bytes, with no replay open. The config items
// behind them are not examined. On failure faultOffset receives the start of the entry that did
// not fit, held within 0..size; on success it is left alone.
bool JoylogStartsWithHeader(const unsigned char *bytes, int size, int *faultOffset)
{
    int at = 0;
    const bool ok = bytes != nullptr && size > 0 && HeaderTextAt(bytes, size, &at) && HeaderTextAt(bytes, size, &at);
    if (!ok && faultOffset)
        *faultOffset = std::min(std::max(at, 0), std::max(size, 0));
    return ok;
}

// Copies printed text into the capture. It is limited to the main thread because entries go into
// the shared window without a lock.
bool JoylogPutStringFunction(int, const char *text)
{
    if (!text || !Joylog::IsCapturing() || !bIsMainThread())
        return false;
    // Looking one character past the limit tells a text that just fits from one that is too long.
    // The latter is left out whole, not cut.
    size_t length = strnlen(text, JOYLOG_MAX_PRINT_LENGTH + 1);
    if (length <= static_cast<size_t>(JOYLOG_MAX_PRINT_LENGTH))
    {
        // The terminator is recorded as well, since DumpJoylogPrint uses it to tell where one text
        // ends. The text "hi" gives 3 entries, 6 bytes.
        Joylog::AddData(text, static_cast<int>(length) + 1, JOYLOG_CHANNEL_PRINTF);
        JoylogPrintCharacters += static_cast<int>(length);
    }
    return false;
}

// Walks the printed text in a separate copy of the file, so the replay still starts with its first
// entry afterwards.
void DumpJoylogPrint()
{
    Joylog::LoadReadAheadBuffer();
    // Collected as a debug build would print it; this build outputs nothing.
    [[maybe_unused]] char text[kMaxDumpedPrintLength + 1];
    int length = 0;
    unsigned char c;
    while (Joylog::ReadAheadFromChannel(&c, 1, JOYLOG_CHANNEL_PRINTF) == 1)
    {
        // A text ends at its terminator or when the array is full. In the second case the
        // character in hand did not fit and becomes the first of the next piece.
        if (c == 0 || length == kMaxDumpedPrintLength)
        {
            // A whole text: nothing is output by this build.
            text[length] = 0;
            length = 0;
            if (c == 0)
                continue;
        }
        text[length++] = static_cast<char>(c);
    }
    Joylog::FreeReadAheadBuffer();
}

// May run both by direct call and at program exit: the second run finds no buffers and no hook and
// changes nothing.
void ShutdownJoylog()
{
    Joylog::Shutdown();
    if (sPrintHookInstalled)
    {
        bSetUserPutStringFunction(nullptr);
        sPrintHookInstalled = false;
    }
}

void InitJoylog()
{
    Joylog::Init();
    if (Joylog::IsCapturing())
    {
        // Installed before the header is written, so text printed meanwhile can stand between the
        // header's entries. Both GetData and NextHeaderEntry step over it.
        bSetUserPutStringFunction(JoylogPutStringFunction);
        sPrintHookInstalled = true;
        // The capture's last partial window would otherwise be lost when the program ends.
        if (!sExitHandlerRegistered)
            sExitHandlerRegistered = std::atexit(ShutdownJoylog) == 0;
    }
    if (Joylog::IsReplaying())
        DumpJoylogPrint();
    // Runs without a recording too, in which case it only reports this build's own texts.
    WriteJoylogFileHeader();
}

// SaveJoylog is a one-time request: a non-zero value makes the next call flush the capture, if one
// is running, and is then cleared.
void ServiceJoylog()
{
    if (!SaveJoylog)
        return;
    Joylog::Save();
    SaveJoylog = 0;
    bRefreshTweaker();
}
