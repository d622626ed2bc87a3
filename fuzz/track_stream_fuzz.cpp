// The region's streaming chunks as the resource loader hands them on: the file's chunks are
// checked once with bVerifyChunks, then every top-level chunk goes to LoaderTrackStreamer (the
// section table, stream info, barriers and disc bundles). What loaded is used as the streamer
// uses it: every section looked up by number and by combined number, every bundle member's
// section and extent, the barriers. Everything is unloaded again and nothing may stay pointed at.
#include "base/bprintf.h"
#include "base/chunk.h"
#include "fuzz_check.h"
#include "game_buffer.h"
#include "track/track_streamer.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "track_stream", what);
}

unsigned int UseSections(TrackStreamer &streamer)
{
    unsigned int sum = 0;
    for (int i = 0; i < streamer.NumTrackStreamingSections; ++i)
    {
        const TrackStreamingSection &section = streamer.pTrackStreamingSections[i];
        Check(section.FileType >= 0 && section.FileType < NUM_TRACK_STREAMING_FILE_TYPES, "a file index escaped");
        Check(section.CompressedSize <= section.Size, "a read larger than its block");
        Check(section.pMemory == nullptr && section.Status == UNLOADED, "a fresh section holds memory");
        sum += static_cast<unsigned int>(streamer.FindSection(section.SectionNumber)->Size);
        sum += static_cast<unsigned int>(streamer.GetCombinedSectionNumber(section.SectionNumber));
        sum += static_cast<unsigned char>(section.SectionName[0]);
    }
    for (DiscBundleSection *bundle = streamer.pDiscBundleSections;
         bundle != nullptr && bundle < streamer.pLastDiscBundleSection; bundle = bundle->GetNext())
    {
        Check(bundle->NumMembers >= 1 && bundle->NumMembers <= DISC_BUNDLE_MAX_MEMBERS, "a member count escaped");
        for (int m = 0; m < bundle->NumMembers; ++m)
        {
            const TrackStreamingSection *section = bundle->Members[m].pSection;
            Check(section != nullptr, "a member without its section");
            Check(bundle->Members[m].FileOffset * DISC_BUNDLE_FILE_OFFSET_UNIT + section->Size <= bundle->FileSize,
                  "a member outside its bundle");
            sum += static_cast<unsigned int>(section->Size);
        }
    }
    for (int i = 0; i < streamer.NumBarriers; ++i)
        sum += streamer.pBarriers[i].Points[1].x < 0.0f ? 1u : 0u;
    return sum;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    EnableReleasePrintf = getenv("CITYDRIVE_FUZZ_VERBOSE") != nullptr;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    fuzz::GameBuffer file(data, size);
    std::vector<bChunk *> chunks;
    if (!fuzz::VerifiedChunks(file, chunks))
        return 0;
    for (bChunk *chunk : chunks)
        LoaderTrackStreamer(chunk);
    TheTrackStreamer.InitRegion("TRACKS\\STREAMFUZZ.BUN", false);
    volatile unsigned int sum = UseSections(TheTrackStreamer);
    (void)sum;
    // The resource loader unloads every chunk of a file it loaded, whatever its loader answered.
    for (size_t i = chunks.size(); i-- > 0;)
        UnloaderTrackStreamer(chunks[i]);
    Check(TheTrackStreamer.pTrackStreamingSections == nullptr && TheTrackStreamer.NumTrackStreamingSections == 0,
          "an unloaded table is still in use");
    Check(TheTrackStreamer.pDiscBundleSections == nullptr && TheTrackStreamer.pInfo == nullptr &&
              TheTrackStreamer.pBarriers == nullptr && TheTrackStreamer.NumBarriers == 0,
          "unloaded bundles, info or barriers are still in use");
    Check(TheTrackStreamer.NumCurrentStreamingSections == 0, "needed sections outlived their table");
    return 0;
}
