/*
 * Streams the track's sections through memory as the current zones need them. Loader takes the
 * section table, disc bundles, file sizes and barriers in place, and the table must come before
 * the bundles that point into it. A section goes from UNLOADED through ALLOCATED, LOADING and
 * LOADED to ACTIVATED: HandleLoading steps through allocating and loading phases, queued reads end
 * in the loaded callbacks, and ActivateSection hands the chunks to their loaders. The waits and
 * phase changes rest on the shared counters of loading, loaded and activated sections, so each
 * status change has to keep its counter in step.
 */
#include "track/track_streamer.h"

#include "base/bprintf.h"
#include "base/bstring.h"
#include "base/chunk.h"
#include "base/memory_pool.h"
#include "data/bfile.h"
#include "data/queued_file.h"
#include "data/resource_file.h"
#include "host/os_cache.h"
#include "main/main_program.h"
#include "main/timer.h"
#include "render/display_frame.h"
#include "render/draw_sync.h"
#include "render/solids.h"
#include "render/texture.h"
#include "track/loading_track_entry.h"
#include "track/ts_memory_pool.h"
#include "track/visible_section.h"

#include <algorithm>
#include <cstdint>

#include <algorithm>
#include <cstring>

TrackStreamer TheTrackStreamer;
unsigned int TrackStreamer::fgRefusedChunks = 0;
char TrackStreamer::fgLastRefusal[96] = {};
bool bStreamingPositionFromICE = false;

namespace
{
constexpr int kSectionRecordSize = 92;
constexpr int kActivationAllocFlags = 0x2087; // pool 7, best fit, 128-byte alignment
constexpr int kMaxReadsInFlight = 1;          // start another read while at most this many run

// All four chunk kinds share one pair of functions, which tell them apart by id.
bChunkLoader gLoaderTrackStreamingSections(BCHUNK_TRACK_STREAMING_SECTIONS, LoaderTrackStreamer, UnloaderTrackStreamer);
bChunkLoader gLoaderTrackStreamingInfo(BCHUNK_TRACK_STREAMING_INFO, LoaderTrackStreamer, UnloaderTrackStreamer);
bChunkLoader gLoaderTrackStreamingBarriers(BCHUNK_TRACK_STREAMING_BARRIERS, LoaderTrackStreamer, UnloaderTrackStreamer);
bChunkLoader gLoaderTrackStreamingBundles(BCHUNK_TRACK_STREAMING_DISC_BUNDLES, LoaderTrackStreamer,
                                          UnloaderTrackStreamer);

// Callers still return 1 after this: the chunk was theirs, even though its data is not used.
void ReportBadChunk(bChunk *chunk, const char *why)
{
    bReleasePrintf("TrackStreamer: chunk 0x%x of %d bytes refused: %s\n", static_cast<int>(chunk->GetID()),
                   chunk->GetSize(), why);
    TrackStreamer::NoteRefusedChunk(static_cast<int>(chunk->GetID()), why);
}

// A section record is sound when its file, sizes and number can be used as they stand.
bool IsSectionRecordSound(const TrackStreamingSection &section)
{
    // Equal sizes mark an uncompressed section, which is how LoadSection reads them. The bound on
    // the number keeps it inside the visible-section bit table.
    return section.FileType >= 0 && section.FileType < NUM_TRACK_STREAMING_FILE_TYPES && section.Size >= 0 &&
           section.CompressedSize >= 0 && section.CompressedSize <= section.Size && section.FileOffset >= 0 &&
           section.PermSize >= 0 && section.SectionNumber >= 0 && section.SectionNumber < SECTION_NUMBER_TABLE_BITS;
}

// Works in place, so it may run only once per record: a second pass would turn the values back.
void SwapSectionRecord(TrackStreamingSection &section)
{
    bEndianSwap16(&section.SectionNumber);
    bEndianSwap32(&section.Status);
    bEndianSwap32(&section.FileType);
    bEndianSwap32(&section.FileOffset);
    bEndianSwap32(&section.Size);
    bEndianSwap32(&section.CompressedSize);
    bEndianSwap32(&section.PermSize);
    bEndianSwap32(&section.SectionPriority);
    bEndianSwap32(&section.Centre.x);
    bEndianSwap32(&section.Centre.y);
    bEndianSwap32(&section.Radius);
    bEndianSwap32(&section.Checksum);
}

// A fresh table holds no memory: run-time fields that would point into memory start cleared, so
// a table with stale words in them is never freed or read through.
void ResetRunTimeFields(TrackStreamingSection &section)
{
    // The name is printed with %s later, so its last byte is forced to end it.
    section.SectionName[sizeof(section.SectionName) - 1] = 0;
    section.Status = UNLOADED;
    section.CurrentlyVisible = 0;
    section.pMemory = nullptr;
    section.pDiscBundle = nullptr;
    section.pBoundary = nullptr;
    section.LoadedSize = 0;
    section.UnactivatedFrameCount = 0;
    section.LoadedTime = 0;
}
} // namespace

TrackStreamer::TrackStreamer()
{
    // The table's bits are kept in the streamer's own array. Section numbers are checked against
    // the same SECTION_NUMBER_TABLE_BITS before they index it.
    CurrentVisibleSectionTable.Init(mVisibleSectionBits, SECTION_NUMBER_TABLE_BITS);
}

// --- Chunk data ---

void TrackStreamer::NoteRefusedChunk(int id, const char *why)
{
    ++fgRefusedChunks;
    // Each refusal overwrites the text of the one before; only the count remembers them all.
    bSNPrintf(fgLastRefusal, sizeof(fgLastRefusal), "its streaming chunk 0x%x is refused (%s)", id, why);
}

int TrackStreamer::Loader(bChunk *chunk)
{
    switch (chunk->GetID())
    {
        case BCHUNK_TRACK_STREAMING_SECTIONS:
            return LoadSectionTable(chunk);
        case BCHUNK_TRACK_STREAMING_DISC_BUNDLES:
            return LoadDiscBundles(chunk);
        case BCHUNK_TRACK_STREAMING_INFO:
            if (chunk->GetSize() < static_cast<int>(sizeof(TrackStreamingInfo)) || !chunk->VerifyAlignment(4))
            {
                ReportBadChunk(chunk, "no stream file sizes");
                return 1;
            }
            pInfo = reinterpret_cast<TrackStreamingInfo *>(chunk->GetData());
            for (int &size : pInfo->FileSize)
                bEndianSwap32(&size);
            return 1;
        case BCHUNK_TRACK_STREAMING_BARRIERS:
            if (!chunk->VerifyAlignment(4))
            {
                ReportBadChunk(chunk, "barriers not aligned");
                return 1;
            }
            pBarriers = reinterpret_cast<TrackStreamingBarrier *>(chunk->GetData());
            // Bytes short of a full barrier at the end are ignored.
            NumBarriers = chunk->GetSize() / static_cast<int>(sizeof(TrackStreamingBarrier));
            for (int i = 0; i < NumBarriers; ++i)
                for (bVector2 &point : pBarriers[i].Points)
                    bPlatEndianSwap(&point);
            return 1;
        default:
            return 0;
    }
}

int TrackStreamer::LoadSectionTable(bChunk *chunk)
{
    // The new table is published only after every record has passed; a refusal returns before
    // pTrackStreamingSections is touched.
    if (!chunk->VerifyAlignment(4))
    {
        ReportBadChunk(chunk, "section table not aligned");
        return 1;
    }
    if (chunk->GetSize() % kSectionRecordSize != 0)
    {
        ReportBadChunk(chunk, "section table cut short");
        return 1;
    }
    TrackStreamingSection *sections = reinterpret_cast<TrackStreamingSection *>(chunk->GetData());
    const int count = chunk->GetSize() / kSectionRecordSize;
    // The streamer adds sections' sizes up (to load, loaded, jettisoned) in ints: a table whose
    // sizes together pass what an int holds is refused, so no such sum can overflow.
    int64_t totalSize = 0;
    for (int i = 0; i < count; ++i)
    {
        SwapSectionRecord(sections[i]);
        // Negative sizes count as 0, so they cannot hide an excess in other records; the record
        // check below refuses them. Two sections of 1 GB already give 2147483648, one more than an
        // int holds.
        totalSize += std::max<int64_t>(sections[i].Size, 0) + std::max<int64_t>(sections[i].PermSize, 0);
        if (totalSize > INT32_MAX)
        {
            ReportBadChunk(chunk, "section sizes add up past 2 GB");
            return 1;
        }
        // Runs before the record check, so that the name printed for a bad record has its
        // terminator.
        ResetRunTimeFields(sections[i]);
        if (!IsSectionRecordSound(sections[i]))
        {
            bReleasePrintf("TrackStreamer: section record %d (%s) has a bad file, size or number\n", i,
                           sections[i].SectionName);
            ReportBadChunk(chunk, "bad section record");
            return 1;
        }
    }
    pTrackStreamingSections = sections;
    NumTrackStreamingSections = count;
    // The table is the region's that is loading; its stream file is named by InitRegion once the
    // region has loaded, and until then no section of it may be read from another region's file.
    StreamFilenames[TRACK_STREAMING_FILE_REGION][0] = '\0';
    // No hibernating copies are ever made, so none come back here.
    NumHibernatingSections = 0;
    return 1;
}

// The read writes all FileSize bytes from the first member's block on, so the members' blocks
// must cover them with nothing between: in offset order each starts where the previous one's
// block ends, and the last block reaches FileSize. A gap or a tail would land in pool memory
// that is free or someone else's.
static bool AreBundleMembersContiguous(const DiscBundleSection *bundle)
{
    // Indices are sorted and not the members, because member 0 must stay first: its block is where
    // the read goes.
    int order[DISC_BUNDLE_MAX_MEMBERS];
    for (int i = 0; i < bundle->NumMembers; ++i)
        order[i] = i;
    std::sort(order, order + bundle->NumMembers,
              [bundle](int a, int b) { return bundle->Members[a].FileOffset < bundle->Members[b].FileOffset; });
    // A block is the size rounded up to 128, and one granule at least.
    constexpr long long kUnit = TS_MEMORY_POOL_GRANULARITY;
    // Sizes 300 and 100 take blocks of 384 and 128: the second member must start at byte 384, and
    // FileSize may be 512 at most.
    long long end = 0;
    for (int i = 0; i < bundle->NumMembers; ++i)
    {
        const DiscBundleSectionMember &member = bundle->Members[order[i]];
        if (member.FileOffset * static_cast<long long>(DISC_BUNDLE_FILE_OFFSET_UNIT) != end)
            return false;
        // The outer max covers a section of size 0, which rounds to 0 but still takes one granule.
        end += std::max((member.pSection->Size + kUnit - 1) / kUnit * kUnit, kUnit);
    }
    return bundle->FileSize <= end;
}

bool TrackStreamer::IsDiscBundleSound(DiscBundleSection *bundle, const char *end)
{
    const char *record = reinterpret_cast<const char *>(bundle);
    // The order matters: the header must fit before NumMembers is read, and NumMembers must be in
    // range before the record's size is worked out from it.
    if (end - record < DiscBundleSection::kHeaderSize || bundle->NumMembers < 1 ||
        bundle->NumMembers > DISC_BUNDLE_MAX_MEMBERS || end - record < bundle->GetRecordSize())
        return false;
    if (bundle->FileOffset < 0 || bundle->FileSize <= 0)
        return false;
    for (int i = 0; i < bundle->NumMembers; ++i)
    {
        DiscBundleSectionMember &member = bundle->Members[i];
        TrackStreamingSection *section = member.pSection;
        // The bundle is read into its first member's block: that member starts it, and every
        // member must lie inside the bytes read.
        for (int j = 0; j < i; ++j)
            if (bundle->Members[j].pSection == member.pSection)
                return false; // one section read twice into two blocks
        // LoadDiscBundle reads the bytes straight into place with no unpacking, so a compressed
        // section cannot be a member.
        if (section == nullptr || member.FileOffset < 0 || (i == 0 && member.FileOffset != 0) ||
            section->CompressedSize != section->Size ||
            member.FileOffset * DISC_BUNDLE_FILE_OFFSET_UNIT + section->Size > bundle->FileSize)
            return false;
    }
    return AreBundleMembersContiguous(bundle);
}

int TrackStreamer::LoadDiscBundles(bChunk *chunk)
{
    // Members are turned into section pointers here, which needs the section table to be loaded
    // already.
    if (!chunk->VerifyAlignment(4) || pTrackStreamingSections == nullptr)
    {
        ReportBadChunk(chunk, "bundles not aligned or no section table");
        return 1;
    }
    char *const end = chunk->GetData() + chunk->GetSize();
    DiscBundleSection *first = reinterpret_cast<DiscBundleSection *>(chunk->GetData());
    for (DiscBundleSection *bundle = first; reinterpret_cast<char *>(bundle) < end; bundle = bundle->GetNext())
    {
        if (end - reinterpret_cast<char *>(bundle) < DiscBundleSection::kHeaderSize)
        {
            ReportBadChunk(chunk, "bundle record cut short");
            return 1;
        }
        // The swaps happen as the walk goes, each after a check that the bytes lie inside the
        // chunk: the header first, then the members once their count is known to fit.
        bEndianSwap32(&bundle->FileOffset);
        bEndianSwap32(&bundle->FileSize);
        if (bundle->NumMembers < 1 || bundle->NumMembers > DISC_BUNDLE_MAX_MEMBERS ||
            end - reinterpret_cast<char *>(bundle) < bundle->GetRecordSize())
        {
            ReportBadChunk(chunk, "bundle member count past the chunk");
            return 1;
        }
        for (int i = 0; i < bundle->NumMembers; ++i)
        {
            DiscBundleSectionMember &member = bundle->Members[i];
            bEndianSwap16(&member.SectionNumber);
            bEndianSwap16(&member.FileOffset);
            // A number that is not in the table gives null, which IsDiscBundleSound refuses below.
            member.pSection = FindSection(member.SectionNumber);
        }
        if (!IsDiscBundleSound(bundle, end))
        {
            ReportBadChunk(chunk, "bundle member missing or outside the bundle");
            return 1;
        }
    }
    pDiscBundleSections = first;
    // One past the last record, not the last record itself.
    pLastDiscBundleSection = reinterpret_cast<DiscBundleSection *>(end);
    return 1;
}

int TrackStreamer::Unloader(bChunk *chunk)
{
    switch (chunk->GetID())
    {
        case BCHUNK_TRACK_STREAMING_SECTIONS:
            // Only the table in use is torn down. Unloading a chunk whose table was refused or
            // since replaced must not unload the current sections.
            if (pTrackStreamingSections == reinterpret_cast<TrackStreamingSection *>(chunk->GetData()))
            {
                // Has to run while the table is still set, because it finds the sections to free
                // through it.
                UnloadEverything();
                pTrackStreamingSections = nullptr;
                NumTrackStreamingSections = 0;
            }
            return 1;
        case BCHUNK_TRACK_STREAMING_DISC_BUNDLES:
            pDiscBundleSections = nullptr;
            pLastDiscBundleSection = nullptr;
            return 1;
        case BCHUNK_TRACK_STREAMING_INFO:
            pInfo = nullptr;
            return 1;
        case BCHUNK_TRACK_STREAMING_BARRIERS:
            pBarriers = nullptr;
            NumBarriers = 0;
            return 1;
        default:
            return 0;
    }
}

int LoaderTrackStreamer(bChunk *chunk)
{
    return TheTrackStreamer.Loader(chunk);
}

int UnloaderTrackStreamer(bChunk *chunk)
{
    return TheTrackStreamer.Unloader(chunk);
}

// --- Region ---

void TrackStreamer::InitRegion(const char *streamFilename, bool splitScreen)
{
    // Expects the region's section table to be loaded, since the loop at the end fills in each
    // section's boundary. A change of split-screen mode or stream file makes the hibernating
    // copies useless, and they are freed.
    bool changed = false;
    if (SplitScreen != splitScreen)
    {
        SplitScreen = splitScreen;
        changed = true;
    }
    char *regionName = StreamFilenames[TRACK_STREAMING_FILE_REGION];
    if (bStrICmp(regionName, streamFilename) != 0)
    {
        bSafeStrCpy(regionName, streamFilename, STREAM_FILENAME_SIZE);
        changed = true;
    }
    if (changed)
        FlushHibernatingSections();
    // A permanent file still being read is waited for before the zone state is reset.
    if (PermFileLoading)
        BlockWhileQueuedFileBusy();
    ClearCurrentZones();
    ClearStreamingPositions();
    // These are the per-position fields that ClearCurrentZones leaves alone.
    for (StreamingPositionEntry &entry : StreamingPositionEntries)
    {
        entry.PredictedZone = 0;
        entry.PredictedZoneValidTime = 0;
        entry.AudioReading = false;
        entry.AudioReadingTime = 0.0f;
        entry.AudioReadingPosition = bVector2(0.0f, 0.0f);
        entry.AudioBlocking = false;
        entry.AudioBlockingTime = 0.0f;
        entry.AudioBlockingPosition = bVector2(0.0f, 0.0f);
    }
    for (int i = 0; i < NumTrackStreamingSections; ++i)
    {
        TrackStreamingSection &section = pTrackStreamingSections[i];
        // ResetRunTimeFields cleared this pointer when the table loaded, so it is looked up anew
        // for each region.
        section.pBoundary =
            TheVisibleSectionManager.FindBoundary(GetBoundarySectionNumber(section.SectionNumber, SPLIT_SCREEN_PLATFORM));
    }
    // The live world-editing tool's layers do not exist on this host.
}

// Resets the bookkeeping of the current zones, including the counts that the loaded callback adds
// to. UnloadEverything frees the sections' memory before it calls this.
void TrackStreamer::ClearCurrentZones()
{
    for (StreamingPositionEntry &entry : StreamingPositionEntries)
    {
        entry.CurrentZone = 0;
        entry.BeginLoadingPosition = bVector2(0.0f, 0.0f);
        entry.BeginLoadingTime = 0.0f;
        entry.NumSectionsToLoad = 0;
        entry.NumSectionsLoaded = 0;
        entry.AmountToLoad = 0;
        entry.AmountLoaded = 0;
    }
    CurrentZoneFarLoad = true; // the first switch after a clear counts as far
    StartLoadingTime = 0.0f;
    LoadingBacklog = 0.0f;
    MemorySafetyMargin = 0;
    AmountJettisoned = 0;
    NumJettisonedSections = 0;
    memset(JettisonedSections, 0, sizeof(JettisonedSections));
    LoadingPhase = LOADING_IDLE; // the read priority is left as it is
    CurrentZoneAllocatedButIncomplete = false;
    CurrentZoneOutOfMemory = false;
    CurrentZoneNonReplayLoad = false;
    CurrentZoneName[0] = 0;
    RemoveCurrentStreamingSections();
}

void TrackStreamer::RefreshLoading()
{
    // The zone is marked stale and the predictions are voided before the switching step runs, so
    // that step sees both.
    CurrentZoneNeedsRefreshing = true;
    for (StreamingPositionEntry &entry : StreamingPositionEntries)
        entry.PredictedZoneValidTime = -1;
    HandleZoneSwitching();
}

void RefreshTrackStreamer()
{
    TheTrackStreamer.RefreshLoading();
}

// --- Look-ups ---

TrackStreamingSection *TrackStreamer::FindSection(int sectionNumber)
{
    // Narrowed to the width of the record's field before comparing. The first match wins, and null
    // means the table has no such section.
    const short number = static_cast<short>(sectionNumber);
    for (int i = 0; i < NumTrackStreamingSections; ++i)
        if (pTrackStreamingSections[i].SectionNumber == number)
            return &pTrackStreamingSections[i];
    return nullptr;
}

// Matches only the start of a block, not an address inside it. The current sections are tried
// before the whole table.
TrackStreamingSection *TrackStreamer::FindSectionByAddress(uintptr_t address)
{
    for (int i = 0; i < NumCurrentStreamingSections; ++i)
        if (reinterpret_cast<uintptr_t>(CurrentStreamingSections[i]->pMemory.Get()) == address)
            return CurrentStreamingSections[i];
    for (int i = 0; i < NumTrackStreamingSections; ++i)
        if (reinterpret_cast<uintptr_t>(pTrackStreamingSections[i].pMemory.Get()) == address)
            return &pTrackStreamingSections[i];
    return nullptr;
}

// Falls back to a scenery section's LOD variant when the plain one is not in the table: if 1205 is
// missing but 1205 + ScenerySectionLODOffset exists, the latter is returned. When neither exists
// the number comes back unchanged.
int TrackStreamer::GetCombinedSectionNumber(int sectionNumber)
{
    const int n = sectionNumber % 100;
    if (!IsScenerySectionLetter(sectionNumber) || n < 1 || n >= ScenerySectionLODOffset)
        return sectionNumber;
    if (FindSection(sectionNumber) != nullptr)
        return sectionNumber;
    if (FindSection(sectionNumber + ScenerySectionLODOffset) != nullptr)
        return sectionNumber + ScenerySectionLODOffset;
    return sectionNumber;
}

bool TrackStreamer::IsSectionVisible(int sectionNumber) const
{
    // The range test comes first because the bit table must not be indexed with an arbitrary int.
    return sectionNumber >= 0 && sectionNumber < SECTION_NUMBER_TABLE_BITS &&
           CurrentVisibleSectionTable.IsSet(sectionNumber);
}

// --- Section life ---

void TrackStreamer::LoadSection(TrackStreamingSection *section)
{
    // The count and status are set before the read is queued, so they are in place whenever its
    // callback runs.
    ++NumSectionsLoading;
    section->Status = LOADING;
    QueuedFileParams params{};
    const QueuedFileParams *useParams = nullptr;
    // Different sizes mean the data is packed: the read then takes CompressedSize bytes from the
    // file and unpacks them to Size bytes.
    if (section->CompressedSize != section->Size)
    {
        params.Priority = QueuedFileDefaultPriority;
        params.BlockSize = QUEUED_FILE_DEFAULT_BLOCK_SIZE;
        params.Compressed = true;
        params.UncompressedSize = section->Size;
        useParams = &params;
    }
    AddQueuedFile(section->pMemory, StreamFilenames[section->FileType], section->FileOffset, section->CompressedSize,
                  static_cast<QueuedFileCallback>(&TrackStreamer::SectionLoadedCallback), section, useParams);
}

// One read fills the blocks of all members, starting at the first member's memory. That works only
// because the blocks lie in file order with no gaps, as IsDiscBundleSound demands.
void TrackStreamer::LoadDiscBundle(DiscBundleSection *bundle)
{
    for (int i = 0; i < bundle->NumMembers; ++i)
        bundle->Members[i].pSection->Status = LOADING;
    // The whole bundle counts as one read while it is in flight; DiscBundleLoadedCallback evens
    // this out.
    ++NumSectionsLoading;
    AddQueuedFile(bundle->Members[0].pSection->pMemory, StreamFilenames[TRACK_STREAMING_FILE_REGION],
                  bundle->FileOffset, bundle->FileSize,
                  static_cast<QueuedFileCallback>(&TrackStreamer::DiscBundleLoadedCallback), bundle, nullptr);
}

void TrackStreamer::SectionLoadedCallback(void *section, int error)
{
    TheTrackStreamer.SectionLoadedCallback(static_cast<TrackStreamingSection *>(section), error);
}

void TrackStreamer::DiscBundleLoadedCallback(void *bundle, int error)
{
    TheTrackStreamer.DiscBundleLoadedCallback(static_cast<DiscBundleSection *>(bundle), error);
}

void TrackStreamer::DiscBundleLoadedCallback(DiscBundleSection *bundle, int error)
{
    // Each section callback takes one off the count, so it is raised first: for 3 members it goes
    // from 1 to 3 and then down to 0.
    NumSectionsLoading += bundle->NumMembers - 1;
    // The links go before any section is handled, so a later allocation of the same section does
    // not look bundled to StartLoadingSections.
    for (int i = 0; i < bundle->NumMembers; ++i)
        bundle->Members[i].pSection->pDiscBundle = nullptr;
    for (int i = 0; i < bundle->NumMembers; ++i)
        SectionLoadedCallback(bundle->Members[i].pSection.Get(), error);
}

void TrackStreamer::SectionReadFailed(TrackStreamingSection *section)
{
    // The sections are the region's ground, buildings and textures: a race run on without one
    // drives into holes. A stream file whose section cannot be read whole is refused, as one too
    // short for its section table is before the region starts, and so is one whose chunk a loader
    // refuses as the section activates.
    char why[64];
    bSNPrintf(why, sizeof(why), "section %s fails its read or its chunk checks", section->SectionName);
    MainStopOnMissingDiscFile(StreamFilenames[section->FileType], why);
}

void TrackStreamer::SectionLoadedCallback(TrackStreamingSection *section, int error)
{
    // The chunk sizes must be in native order before bVerifyChunks walks by them. After a failed
    // read there is nothing to swap.
    if (error == 0)
        EndianSwapChunkHeadersRecursive(static_cast<bChunk *>(section->pMemory.Get()), section->Size);
    // Chunks that run past their parent or the section never reach the loaders.
    if (error != 0 || bVerifyChunks(section->pMemory, section->Size) >= 0)
    {
        SectionReadFailed(section);
        return;
    }
    section->Status = LOADED;
    section->LoadedSize = section->Size;
    --NumSectionsLoading;
    ++NumSectionsLoaded;
    section->LoadedTime = RealTimeFrames;
    // A section that went out of view during its read stays LOADED, with its memory kept but its
    // chunks not handed out.
    if (section->CurrentlyVisible != 0)
        ActivateSection(section);
    // CurrentlyVisible has one bit per streaming position: a value of 3 credits positions 0 and 1
    // with this section.
    for (int p = 0; p < MAX_STREAMING_POSITIONS; ++p)
    {
        if ((section->CurrentlyVisible & (1 << p)) == 0)
            continue;
        ++StreamingPositionEntries[p].NumSectionsLoaded;
        StreamingPositionEntries[p].AmountLoaded += section->Size;
    }
    CalculateLoadingBacklog();
    // Writes the block back from the data cache to main memory. Pointer and size are read again
    // here because ActivateSection may have replaced both.
    if (section->pMemory != nullptr)
        DCStoreRange(section->pMemory, static_cast<u32>(section->LoadedSize));
}

// Hands a LOADED section's chunks to their loaders. Duplicate solids are allowed and
// duplicate-texture warnings are off for the duration only, so both settings must be put back on
// the way out.
void TrackStreamer::ActivateSection(TrackStreamingSection *section)
{
    ++NumSectionsActivated;
    // A counter and not a flag, so nested use keeps the permission until the outermost user lowers
    // it.
    ++AllowDuplicateSolids;
    const int textureWarning = DuplicateTextureWarningEnabled;
    SetDuplicateTextureWarning(0);
    bChunk *chunks = static_cast<bChunk *>(section->pMemory.Get());
    int size = section->LoadedSize;
    // Refusals show up only as a rise in this count, so it is compared before and after the load.
    const unsigned int refusedBefore = RefusedChunkCount();
    LoadTempPermChunks(&chunks, &size, kActivationAllocFlags, section->SectionName);
    // A loader refused a chunk of the section: the rest of it would stand round the hole.
    if (RefusedChunkCount() != refusedBefore)
        SectionReadFailed(section);
    // The load gets both by address and may change them. UnloadChunks and bFree later need the
    // values as they stand now.
    section->pMemory = chunks;
    section->LoadedSize = size;
    section->LoadedTime = 0;
    section->Status = ACTIVATED;
    SetDuplicateTextureWarning(textureWarning);
    --AllowDuplicateSolids;
}

void TrackStreamer::UnactivateSection(TrackStreamingSection *section)
{
    // WillUnloadBlock compares this stamp to tell whether the renderer may still be using the
    // block.
    section->UnactivatedFrameCount = static_cast<unsigned int>(eFrameCounter);
    UnloadChunks(static_cast<bChunk *>(section->pMemory.Get()), section->LoadedSize, section->SectionName);
    --NumSectionsActivated;
    // The memory stays with the section, which can be activated again without a read.
    section->Status = LOADED;
}

// True when the section was unactivated this frame and nobody has waited for the renderer since.
// If three such sections are unloaded in frame 500, the first waits and records 500, and the other
// two are freed without waiting.
bool TrackStreamer::WillUnloadBlock(TrackStreamingSection *section) const
{
    const unsigned int frame = static_cast<unsigned int>(eFrameCounter);
    return section->UnactivatedFrameCount == frame && LastWaitUntilRenderingDoneFrameCount != frame;
}

// An ACTIVATED section becomes LOADED first and then falls through to the freeing. Other states
// return untouched; a LOADING section in particular still has a read writing into its block.
void TrackStreamer::UnloadSection(TrackStreamingSection *section)
{
    if (section->Status == ACTIVATED)
        UnactivateSection(section);
    if (section->Status != LOADED)
        return;
    if (WillUnloadBlock(section))
    {
        // The renderer may still read the block's textures and solids this frame.
        eWaitUntilRenderingDone();
        LastWaitUntilRenderingDoneFrameCount = static_cast<unsigned int>(eFrameCounter);
    }
    section->UnactivatedFrameCount = 0;
    bFree(section->pMemory);
    section->LoadedTime = 0;
    section->pMemory = nullptr;
    section->Status = UNLOADED;
    --NumSectionsLoaded;
}

void TrackStreamer::SetLoadingPhase(eLoadingPhase phase)
{
    LoadingPhase = phase;
    // Other reads wait while shared and allocating work runs.
    if (phase == LOADING_IDLE || phase == LOADING_REGULAR_SECTIONS)
        SetQueuedFileMinPriority(0);
    else
        SetQueuedFileMinPriority(QueuedFileDefaultPriority);
}

// --- Loading machine ---

void TrackStreamer::ServiceNonGameState()
{
    HandleLoading();
}

void TrackStreamer::ServiceGameState()
{
    // Switching comes first, as it can change which sections are current and so which one the next
    // step may activate.
    HandleZoneSwitching();
    HandleSectionActivation();
    // Adds up the scenery sections not marked as rendered since the last call, then clears the
    // marks for the next round.
    AmountNotRendered = 0;
    for (int i = 0; i < NumCurrentStreamingSections; ++i)
    {
        TrackStreamingSection *section = CurrentStreamingSections[i];
        if (IsScenerySectionLetter(section->SectionNumber) && section->WasRendered == 0)
            AmountNotRendered += section->Size;
        section->WasRendered = 0;
    }
}

// Picks only sections that NeedsGameStateActivation holds back for the game-state service. The
// parameter is not used.
TrackStreamingSection *TrackStreamer::GetSectionToActivate(int)
{
    for (int i = 0; i < NumCurrentStreamingSections; ++i)
    {
        TrackStreamingSection *section = CurrentStreamingSections[i];
        if (section->Status == LOADED && NeedsGameStateActivation(section))
            return section;
    }
    return nullptr;
}

// Activates at most one section per call; further ones wait for the next service.
void TrackStreamer::HandleSectionActivation()
{
    TrackStreamingSection *section = GetSectionToActivate(0);
    if (section != nullptr)
        ActivateSection(section);
}

// Runs the phases as far as they go without waiting, and returns when reads, memory or a skipped
// call hold it up. Stepping by one relies on the enum's order, in which each kind's allocating
// phase comes just before its loading phase.
void TrackStreamer::HandleLoading()
{
    if (SkipNextHandleLoad)
    {
        SkipNextHandleLoad = false; // one frame passes after unactivations
        return;
    }
    for (;;)
    {
        if (LoadingPhase == LOADING_IDLE)
            return;
        if (LoadingPhase == LOADING_TEXTURE_SECTIONS || LoadingPhase == LOADING_GEOMETRY_SECTIONS ||
            LoadingPhase == LOADING_REGULAR_SECTIONS)
        {
            StartLoadingSections();
            // Reads are still running, so the phase stays and the next call looks again.
            if (NumSectionsLoading != 0)
                return;
            // Not everything found room: go back to this kind's allocating phase, now that no read
            // pins the memory, and place the rest.
            if (CurrentZoneAllocatedButIncomplete)
                SetLoadingPhase(static_cast<eLoadingPhase>(LoadingPhase - 1));
            else if (LoadingPhase == LOADING_REGULAR_SECTIONS)
            {
                FinishedLoading();
                return;
            }
            else
                SetLoadingPhase(static_cast<eLoadingPhase>(LoadingPhase + 1));
        }
        // Reached from an allocating phase directly or just after a step above. On success the
        // loop goes round into the matching loading phase.
        if (!HandleAllocatingPhase())
            return;
    }
}

// Takes down activated sections of one kind that no streaming position sees. The result tells the
// caller whether it must let a call pass before their memory is reused.
bool TrackStreamer::UnactivateUnneededSharedSections(bool (*isKind)(int))
{
    bool any = false;
    for (int i = 0; i < NumTrackStreamingSections; ++i)
    {
        TrackStreamingSection &section = pTrackStreamingSections[i];
        if (section.Status == ACTIVATED && section.CurrentlyVisible == 0 && isKind(section.SectionNumber))
        {
            UnactivateSection(&section);
            any = true;
        }
    }
    return any;
}

bool TrackStreamer::HandleAllocatingPhase()
{
    // Allocation can move sections, which must not happen while a read is writing into one.
    if (NumSectionsLoading != 0)
        return false;
    bool unactivated = false;
    if (LoadingPhase == ALLOCATING_GEOMETRY_SECTIONS)
        unactivated = UnactivateUnneededSharedSections(IsTextureSection);
    else if (LoadingPhase == ALLOCATING_REGULAR_SECTIONS)
        unactivated = UnactivateUnneededSharedSections(IsGeometrySection);
    // The phase is unchanged, so after the skipped call it runs again, finds nothing more to take
    // down and goes on to allocate.
    if (unactivated)
    {
        SkipNextHandleLoad = true;
        return false;
    }
    // Fixups are held back while the allocator moves sections and are then run once, below.
    ++PostLoadFixupDisabled;
    const bool done = HandleMemoryAllocation();
    --PostLoadFixupDisabled;
    // Checked before `done`, because sections may have moved even when the allocation did not
    // finish.
    if (NumSectionsMoved != 0)
        PostLoadFixup();
    if (!done)
        return false;
    SetLoadingPhase(static_cast<eLoadingPhase>(LoadingPhase + 1));
    // Jettisoned sections come back once the shared textures or geometry have their memory, not
    // after the regular allocation.
    if (LoadingPhase == LOADING_TEXTURE_SECTIONS || LoadingPhase == LOADING_GEOMETRY_SECTIONS)
        UnJettisonSections();
    return true;
}

void TrackStreamer::StartLoadingSections()
{
    // With the limit at 1, another read starts while none or one is running, so two can be in
    // flight. A bundle counts as one of them.
    while (NumSectionsLoading <= kMaxReadsInFlight)
    {
        TrackStreamingSection *winner = nullptr;
        int winnerKey = 0;
        for (int i = 0; i < NumCurrentStreamingSections; ++i)
        {
            TrackStreamingSection *section = CurrentStreamingSections[i];
            // A section whose data is already in memory needs no read, only activation.
            if (section->Status == LOADED)
                ActivateSection(section);
            else if (section->Status == ALLOCATED)
            {
                // The lowest key wins and ties go to the earlier section. Of keys 3, -1 and 2 the
                // -1 is taken, which is a section in a bundle.
                const int key = section->pDiscBundle != nullptr ? -1 : section->LoadingPriority;
                if (winner == nullptr || key < winnerKey)
                {
                    winner = section;
                    winnerKey = key;
                }
            }
        }
        if (winner == nullptr)
            return;
        if (winner->pDiscBundle != nullptr)
            LoadDiscBundle(winner->pDiscBundle);
        else
            LoadSection(winner);
    }
}

void TrackStreamer::FinishedLoading()
{
    CurrentZoneFarLoad = false;
    SetLoadingPhase(LOADING_IDLE);
    CurrentZoneNonReplayLoad = false;
    NotifySkyLoader();
    for (StreamingPositionEntry &entry : StreamingPositionEntries)
        entry.BeginLoadingTime = 0.0f;
    if (pCallback != nullptr)
    {
        // The callback is handed over to run later, not called here, and both fields are cleared
        // so that it is passed on only once.
        SetDelayedResourceCallback(pCallback, CallbackParam);
        pCallback = nullptr;
        CallbackParam = nullptr;
    }
}

// --- Waiting ---

bool TrackStreamer::AreAllSectionsActivated() const
{
    // Sections that got no memory will not activate, so they count as done: with 40 current and 2
    // out of memory, 38 activated are enough. The compare is >= because activated sections need
    // not all be current.
    return LoadingPhase == LOADING_IDLE &&
           NumSectionsOutOfMemory + NumSectionsActivated >= NumCurrentStreamingSections;
}

// Blocks the caller, doing in each pass what the frame services would do: the loading machine, one
// activation and the resource service. Reads finish through that last call, and without it the
// loop would not end.
void TrackStreamer::WaitForCurrentLoadingToComplete()
{
    while (!AreAllSectionsActivated())
    {
        HandleLoading();
        TrackStreamingSection *section = GetSectionToActivate(0);
        if (section != nullptr)
            ActivateSection(section);
        ServiceResourceLoading();
        bThreadYield(8);
    }
}

void TrackStreamer::BlockUntilLoadingComplete()
{
    // Starts the zone switch again first, so the wait is for the sections needed now and not for
    // an older set.
    RefreshLoading();
    WaitForCurrentLoadingToComplete();
}

void TrackStreamer::UnloadEverything()
{
    // Reads in flight must land first: they write into memory that is about to be freed, and their
    // callbacks still use the section records.
    while (NumSectionsLoading != 0)
        ServiceResourceLoading();
    for (int i = 0; i < NumTrackStreamingSections; ++i)
    {
        TrackStreamingSection &section = pTrackStreamingSections[i];
        if (section.Status == LOADED || section.Status == ACTIVATED)
            UnloadSection(&section);
    }
    FreeSectionMemory();
    // Comes last, once no section in the lists holds loaded data.
    ClearCurrentZones();
}

void TrackStreamer::HibernateStreamingSections()
{
    // Sections are never kept over a region reload.
}

// With a count of 0 the loop is skipped, so it can be called at any time.
void TrackStreamer::FlushHibernatingSections()
{
    for (int i = 0; i < NumHibernatingSections; ++i)
        bFree(HibernatingSections[i].pMemory);
    NumHibernatingSections = 0;
}
