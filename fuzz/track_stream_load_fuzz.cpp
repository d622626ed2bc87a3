// A region's streaming data loaded as the game loads it: the input is a little-endian u32 n, then
// n bytes of the region's streaming chunks, then the region's stream file. The chunks go through
// bVerifyChunks and LoaderTrackStreamer (section table, stream info, barriers, disc bundles); the
// stream file is served from a memory device through the queued-file reads. A zone switch then
// needs every section of the table, and the streamer's own frames run until loading is done:
// memory given in the streaming pool (bundles placed whole, jettisoning and hole filling when it
// is short), sections and bundles read into it and checked, their chunks loaded by every loader
// the program links. Everything is unloaded again; the pool must end as free as it began. A
// section the streamer refuses (a failed read, bad chunks, a chunk a loader refuses) stops the
// program naming the file, so each input runs in a child process, where that stop is one of the
// two good ends; the child hands its coverage back (child_coverage.h).
#include "base/bprintf.h"
#include "base/chunk.h"
#include "base/memory_pool.h"
#include "base/shared_string.h"
#include "child_coverage.h"
#include "core/filesys.h"
#include "core/threads.h"
#include "data/bfile.h"
#include "data/queued_file.h"
#include "data/resource_file.h"
#include "fuzz_check.h"
#include "game_buffer.h"
#include "main/main_program.h"
#include "memory_file_system.h"
#include "support/memory_device.h"
#include "track/track_streamer.h"
#include "world/wworld.h"

#include <cstdlib>
#include <memory>
#include <sys/wait.h>
#include <vector>

namespace
{
constexpr int kFuzzStreamPoolSize = 64 * 1024; // bytes: small, so that a few sections fill it
constexpr int kFuzzMaxFrames = 400;
constexpr int kFuzzRefusedStatus = 77; // the child's status when the streamer stopped the program
const char kFuzzStreamFile[] = "STREAMFUZZ.BUN";

testsupport::MemoryDevice *gFuzzDevice = nullptr;

void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "track_stream_load", what);
}

// The core file system over one memory device, and the game's file layer, as the program sets
// them up; once for the whole run.
void OpenFileSystem()
{
    gFuzzDevice = new testsupport::MemoryDevice();
    Check(fuzz::StartFileSystemOver(*gFuzzDevice), "no file system over the memory device");
    TernFile::SetSearchPath("mem:");
    bInitFileSystem();
    InitQueuedFiles();
    InitResourceLoader();
    WWorld::Init();
}

// The device's records of opens and reads, dropped once no file is open, so a long run does not
// grow them without bound.
void ForgetDeviceRecords()
{
    bFileFlushCachedFiles();
    std::lock_guard<std::mutex> lock(gFuzzDevice->m);
    if (gFuzzDevice->openCount != 0)
        return;
    gFuzzDevice->handles.clear();
    gFuzzDevice->opened.clear();
    gFuzzDevice->paths.clear();
    gFuzzDevice->reads.clear();
    gFuzzDevice->readCalls.clear();
    gFuzzDevice->seeks.clear();
}

// Every section of the table needed by position 0, after a zone switch to zone 1.
void NeedEverySection(TrackStreamer &streamer)
{
    streamer.DisableZoneSwitching();
    const short zones[MAX_STREAMING_POSITIONS] = {1, 0};
    streamer.SwitchZones(zones);
    std::vector<short> numbers;
    for (int i = 0; i < streamer.NumTrackStreamingSections; ++i)
        numbers.push_back(streamer.pTrackStreamingSections[i].SectionNumber);
    if (!numbers.empty())
        streamer.AddCurrentStreamingSections(numbers.data(), static_cast<int>(numbers.size()), 0);
    streamer.AssignLoadingPriority();
    streamer.CalculateLoadingBacklog();
}

// The streamer's frames, each read given time to finish; true when loading completed.
bool RunFrames(TrackStreamer &streamer)
{
    for (int frame = 0; frame < kFuzzMaxFrames; ++frame)
    {
        streamer.ServiceGameState();
        streamer.ServiceNonGameState();
        if (streamer.AreAllSectionsActivated())
            return true;
        BlockWhileQueuedFileBusy();
        ServiceResourceLoading();
    }
    return false;
}

void CheckSections(TrackStreamer &streamer)
{
    for (int i = 0; i < streamer.NumTrackStreamingSections; ++i)
    {
        const TrackStreamingSection &section = streamer.pTrackStreamingSections[i];
        if (section.Status == ACTIVATED || section.Status == LOADED)
            Check(section.pMemory != nullptr, "a loaded section without memory");
        Check(section.Status != LOADING, "a read still counted after loading ended");
    }
}

void LoadRegion(const uint8_t *data, size_t size)
{
    const uint32_t chunkBytes =
        uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
    if (chunkBytes > size - 4)
        return;
    fuzz::GameBuffer file(data + 4, chunkBytes);
    std::vector<bChunk *> chunks;
    if (!fuzz::VerifiedChunks(file, chunks))
        return;
    gFuzzDevice->Put(kFuzzStreamFile, std::vector<unsigned char>(data + 4 + chunkBytes, data + size));

    TrackStreamer &streamer = TheTrackStreamer;
    streamer.InitMemoryPool(kFuzzStreamPoolSize);
    const int freeAtStart = bCountFreeMemory(TRACK_STREAMER_MEMORY_POOL);
    for (bChunk *chunk : chunks)
        LoaderTrackStreamer(chunk);
    streamer.InitRegion(kFuzzStreamFile, false);
    NeedEverySection(streamer);
    // Every read of a section ends, loaded or failed, within the frames given.
    Check(RunFrames(streamer), "loading never completed");
    CheckSections(streamer);

    streamer.UnloadEverything();
    Check(bCountFreeMemory(TRACK_STREAMER_MEMORY_POOL) == freeAtStart, "the streaming pool kept memory");
    for (size_t i = chunks.size(); i-- > 0;)
        UnloaderTrackStreamer(chunks[i]);
    streamer.CloseMemoryPool();
    BlockWhileQueuedFileBusy();
    ServiceResourceLoading();
    NumDelayedResourceCallbacks = 0;
    SetQueuedFileMinPriority(0);
    QueuedFileMinPriorityTimeoutCounter = 0;
    std::destroy_at(&TheTrackStreamer);
    std::construct_at(&TheTrackStreamer);
    ForgetDeviceRecords();
}
// One input, in its child process: the file system's threads are the child's own, as the parent
// starts none.
void LoadInChild(const uint8_t *data, size_t size)
{
    MainStopExit = [](int) { fuzz::ExitChild(kFuzzRefusedStatus); };
    OpenFileSystem();
    LoadRegion(data, size);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    EnableReleasePrintf = getenv("CITYDRIVE_FUZZ_VERBOSE") != nullptr;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4 || size > 1u << 20)
        return 0;
    const int status = fuzz::RunInChild("track_stream_load", [data, size] { LoadInChild(data, size); });
    Check(WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == kFuzzRefusedStatus),
          "the input's child process failed");
    return 0;
}
