// An input recording as a replay reads it: the bytes served as "ReplayJoylog.jlg" (a memory file
// of exactly the input's size), read by the start-up's header and configuration reads and then
// frame by frame as the game's consumers read it, with text destinations smaller than a recording
// may claim, and scanned by the read-ahead. The replay must end by itself within the input. First
// the program's check of a --replay file's header reads it.
#include "data/bfile.h"
#include "input/joylog.h"
#include "main/config_item.h"

#include "base/shared_string.h"
#include "game_buffer.h"
#include "support/file_writers.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
bool gVerbose = false;

void Fail(const char *what)
{
    fprintf(stderr, "joylog_replay: %s\n", what);
    abort();
}

// The input as the one file of a memory-file image.
std::vector<uint8_t> Image(const uint8_t *data, size_t size)
{
    return testsupport::MemoryFileImageWriter()
        .Add(JOYLOG_REPLAY_FILENAME, std::vector<uint8_t>(data, data + size))
        .Image();
}

// One frame's reads in the order the frame loop makes them.
void ReplayFrame()
{
    Joylog::GetData(16, JOYLOG_CHANNEL_TIMESTEP);
    Joylog::GetData(4, JOYLOG_CHANNEL_LOOP_COUNTER);
    for (int action = 0; action < 64 && Joylog::IsReplaying(); ++action)
    {
        if (Joylog::GetSignedData(8, JOYLOG_CHANNEL_JOYEVENTS) == -1)
            break;
        Joylog::GetData(8, JOYLOG_CHANNEL_JOYEVENTS);
        Joylog::GetData(32, JOYLOG_CHANNEL_JOYEVENTS);
    }
    struct
    {
        char name[12];
        char guard[4];
    } file;
    memcpy(file.name, "live", 5);
    memcpy(file.guard, "GRD", 4);
    Joylog::AddOrGetData(file.name, sizeof(file.name), JOYLOG_CHANNEL_QUEUEDFILENAME);
    if (memchr(file.name, 0, sizeof(file.name)) == nullptr || memcmp(file.guard, "GRD", 4) != 0)
        Fail("a replayed text left its destination");
    Joylog::GetData(4, JOYLOG_CHANNEL_QUEUEDFILE_STATUS);
    uint16_t wide[6] = {'l', 'i', 'v', 'e', 0, 0x5A5A};
    Joylog::AddOrGetData(wide, 5, JOYLOG_CHANNEL_MEMORY_CARD);
    if (wide[5] != 0x5A5A)
        Fail("a replayed wide text left its destination");
    unsigned char card[3];
    Joylog::GetData(card, sizeof(card), JOYLOG_CHANNEL_MEMORY_CARD);
    Joylog::AddOrGetData(1.0f, JOYLOG_CHANNEL_PATHFINDER_TIMEOUT);
    for (int sum = 0; sum < 4; ++sum)
        Joylog::GetData(16, JOYLOG_CHANNEL_CHECKSUM);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    gVerbose = getenv("CITYDRIVE_FUZZ_VERBOSE") != nullptr;
    bInitSharedStringPool(0x8000);
    bInitFileSystem();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    // The program's check of a --replay file's start, on a buffer of exactly the file's size.
    unsigned char *exact = static_cast<unsigned char *>(malloc(size ? size : 1));
    memcpy(exact, data, size);
    int fault = -1;
    if (!JoylogStartsWithHeader(exact, static_cast<int>(size), &fault) && (fault < 0 || size_t(fault) > size))
        Fail("the header check's fault lies outside the file");
    free(exact);

    std::vector<uint8_t> bytes = Image(data, size);
    fuzz::GameBuffer image(bytes.data(), bytes.size());
    if (!AddMemoryFile(image.Data(), static_cast<int>(image.Size())))
        Fail("the replay file was not registered");

    EnableJoylog = 1;
    InitJoylog();
    if (Joylog::IsCapturing())
        Fail("capturing with a replay file present");
    if (memchr(SkipFERaceID, 0, sizeof(SkipFERaceID)) == nullptr)
        Fail("the race identifier is not terminated");
    // Every read either ends the replay or moves on by at least one entry byte.
    size_t frames = 0;
    for (; frames <= size && Joylog::IsReplaying(); ++frames)
        ReplayFrame();
    if (gVerbose)
        fprintf(stderr, "joylog_replay: %zu frames replayed\n", frames);
    if (Joylog::IsReplaying())
        Fail("the replay outlived its file");

    Joylog::Init();
    Joylog::LoadReadAheadBuffer();
    unsigned char out[7];
    for (int channel = 0; channel < 16; ++channel)
    {
        Joylog::ReadAheadBufferPos = 0;
        while (Joylog::ReadAheadFromChannel(out, sizeof(out), channel) > 0)
        {
        }
    }
    ShutdownJoylog();
    EnableJoylog = 0;
    RemoveMemoryFile(image.Data());
    return 0;
}
