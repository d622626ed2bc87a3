#pragma once
// The track streamer: the region's streamed sections and the streaming pool they live in. It
// keeps up to two streaming positions, predicts the drivable section (zone) each is in or about
// to enter, derives the sections that must be in memory and walks them through allocation,
// reading, activation and unloading in three phases (texture, geometry, regular sections).
// Owns the streaming pool (pool 7 "Track Streaming") and lends blocks of it to other subsystems.
// The section table, info, barriers and bundles are chunk data used in place. One global
// instance, TheTrackStreamer; main thread only (read completions are polled callbacks).
#include "base/bmath.h"
#include "base/bptr32.h"
#include "base/bvector.h"

#include <cstdint>

struct bChunk;
class TSMemoryPool;
struct VisibleSectionBoundary;

constexpr int TRACK_STREAMER_MEMORY_POOL = 7;

// Chunk ids of the region's streaming data.
constexpr uint32_t BCHUNK_TRACK_STREAMING_SECTIONS = 0x34110;
constexpr uint32_t BCHUNK_TRACK_STREAMING_INFO = 0x34111;
constexpr uint32_t BCHUNK_TRACK_STREAMING_BARRIERS = 0x34112;
constexpr uint32_t BCHUNK_TRACK_STREAMING_DISC_BUNDLES = 0x34113;

enum TrackStreamingFileType
{
    TRACK_STREAMING_FILE_PERMANENT = 0,
    TRACK_STREAMING_FILE_REGION = 1,
    NUM_TRACK_STREAMING_FILE_TYPES = 2,
};

enum TrackStreamingSectionStatus
{
    UNLOADED = 0,
    ALLOCATED = 1,
    LOADING = 2,
    LOADED = 3,
    ACTIVATED = 4,
};

// One streamed section; little-endian on disc, the loader swaps the fields it marks swapped and
// uses the rest (run-time fields) as stored.
struct TrackStreamingSection
{
    char SectionName[8];
    short SectionNumber; // letter index x 100 + n (swapped)
    signed char WasRendered;
    signed char CurrentlyVisible;       // bit 0 needed by position 0, bit 1 by position 1
    int Status;                         // TrackStreamingSectionStatus (swapped)
    int FileType;                       // TrackStreamingFileType (swapped)
    int FileOffset;                     // bytes into the stream file (swapped)
    int Size;                           // bytes in memory (swapped)
    int CompressedSize;                 // bytes on disc; Size when stored plain (swapped)
    int PermSize;                       // bytes kept after activation (swapped)
    int SectionPriority;                // loading-order tie-break (swapped)
    bVector2 Centre;                    // ground plane (swapped)
    float Radius;                       // (swapped)
    unsigned int Checksum;              // (swapped)
    int LastNeededTimestamp;            // real-time frames
    unsigned int UnactivatedFrameCount; // renderer frame when unactivated, 0 when not pending
    int LoadedTime;                     // real-time frames at read completion, 0 after activation
    int BaseLoadingPriority;            // backlog weight class
    int LoadingPriority;                // class x 100000 + SectionPriority
    bPtr32<void> pMemory;
    bPtr32<struct DiscBundleSection> pDiscBundle;
    int LoadedSize;
    bPtr32<VisibleSectionBoundary> pBoundary;
};
static_assert(sizeof(TrackStreamingSection) == 92, "TrackStreamingSection is 92 bytes");

struct DiscBundleSectionMember
{
    short SectionNumber; // (swapped)
    short FileOffset;    // inside the bundle, in 128-byte units (swapped)
    bPtr32<TrackStreamingSection> pSection;
};
static_assert(sizeof(DiscBundleSectionMember) == 8, "DiscBundleSectionMember is 8 bytes");

constexpr int DISC_BUNDLE_MAX_MEMBERS = 32;
constexpr int DISC_BUNDLE_FILE_OFFSET_UNIT = 128;

// A run of sections stored back to back in the region file, read in one request; records of
// 20 + 8 x NumMembers bytes laid end to end.
struct DiscBundleSection
{
    int FileOffset; // (swapped)
    int FileSize;   // (swapped)
    char SectionName[11];
    signed char NumMembers;
    DiscBundleSectionMember Members[1]; // NumMembers of them

    static constexpr int kHeaderSize = 20;
    int GetRecordSize() const { return kHeaderSize + static_cast<int>(sizeof(DiscBundleSectionMember)) * NumMembers; }
    DiscBundleSection *GetNext()
    {
        return reinterpret_cast<DiscBundleSection *>(reinterpret_cast<char *>(this) + GetRecordSize());
    }
};
static_assert(sizeof(DiscBundleSection) == 28, "DiscBundleSection header is 20 bytes plus one member");

struct TrackStreamingInfo
{
    int FileSize[NUM_TRACK_STREAMING_FILE_TYPES]; // (swapped)
};
static_assert(sizeof(TrackStreamingInfo) == 8, "TrackStreamingInfo is 8 bytes");

// A wall segment that zone prediction must not cross.
struct TrackStreamingBarrier
{
    bVector2 Points[2]; // (swapped)
};
static_assert(sizeof(TrackStreamingBarrier) == 16, "TrackStreamingBarrier is 16 bytes");

struct StreamingPositionEntry
{
    bVector2 Position;
    float Elevation;    // the world position's third coordinate
    bVector2 Velocity;  // units per second
    bVector2 Direction; // facing
    bool PositionSet;
    bool FollowingCar;
    short CurrentZone; // drivable section that drives loading
    short PredictedZone;
    int PredictedZoneValidTime; // frames the prediction held; -1 right after a jump
    bVector2 BeginLoadingPosition;
    float BeginLoadingTime; // debug real time at the switch, 0 when finished
    int NumSectionsToLoad;
    int NumSectionsLoaded;
    int AmountToLoad;
    int AmountLoaded;
    bool AudioReading;
    float AudioReadingTime;
    bVector2 AudioReadingPosition;
    bool AudioBlocking;
    float AudioBlockingTime;
    bVector2 AudioBlockingPosition;
};

// One planned move of hole filling.
struct HoleMovement
{
    uintptr_t SourceAddress;
    uintptr_t DestAddress;
    int Size;
    unsigned int Checksum; // the pool checksum after the move
};

// -1: hole filling chooses its method; else the method to use.
extern int ForceHoleFillerMethod;

// Section numbers are letter index x 100 + n, "A" = 1 to "Z" = 26.
inline char GetSectionLetter(int sectionNumber)
{
    return static_cast<char>(sectionNumber / 100 + 'A' - 1);
}
// Letters "A" to "T".
inline bool IsScenerySectionLetter(int sectionNumber)
{
    const char letter = GetSectionLetter(sectionNumber);
    return letter >= 'A' && letter <= 'T';
}
// "Y" and "W" hold textures, "X" and "U" geometry.
inline bool IsTextureSection(int sectionNumber)
{
    const char letter = GetSectionLetter(sectionNumber);
    return letter == 'Y' || letter == 'W';
}
inline bool IsGeometrySection(int sectionNumber)
{
    const char letter = GetSectionLetter(sectionNumber);
    return letter == 'X' || letter == 'U';
}
// U00, W00, X00, Y00, Z00: the region's always-resident shared sections.
inline bool IsRegionSharedSection(int sectionNumber)
{
    return sectionNumber == 2100 || sectionNumber == 2300 || sectionNumber == 2400 || sectionNumber == 2500 ||
           sectionNumber == 2600;
}

constexpr int MAX_STREAMING_POSITIONS = 2;
constexpr int MAX_CURRENT_STREAMING_SECTIONS = 256;
constexpr int MAX_JETTISONED_SECTIONS = 64;
constexpr int MAX_HIBERNATING_SECTIONS = 4;
constexpr int MAX_KEEP_SECTIONS = 4;
constexpr int STREAM_FILENAME_SIZE = 64;
constexpr int CURRENT_ZONE_NAME_SIZE = 8;
constexpr int SECTION_NUMBER_TABLE_BITS = 2800;
constexpr int MAX_HOLE_MOVEMENTS = 128;
constexpr int MAX_SECTIONS_TO_LOAD = 384;

class TrackStreamer
{
  public:
    enum eLoadingPhase
    {
        LOADING_IDLE = 0,
        ALLOCATING_TEXTURE_SECTIONS = 1,
        LOADING_TEXTURE_SECTIONS = 2,
        ALLOCATING_GEOMETRY_SECTIONS = 3,
        LOADING_GEOMETRY_SECTIONS = 4,
        ALLOCATING_REGULAR_SECTIONS = 5,
        LOADING_REGULAR_SECTIONS = 6,
    };

    TrackStreamer();
    TrackStreamer(const TrackStreamer &) = delete;
    TrackStreamer &operator=(const TrackStreamer &) = delete;

    // Chunk data.
    int Loader(bChunk *chunk);
    // Streaming chunks (the section table, the bundles, the file sizes, the barriers) refused since
    // start-up, and the last refusal in words: a region whose chunks are refused has nothing to
    // stream, so its loader stops on one.
    static unsigned int GetRefusedChunkCount() { return fgRefusedChunks; }
    static const char *GetLastRefusal() { return fgLastRefusal; }
    static void NoteRefusedChunk(int id, const char *why);
    int Unloader(bChunk *chunk);

    // Region and positions.
    void InitRegion(const char *streamFilename, bool splitScreen);
    void SetStreamingPosition(int entry, const bVector3 *position);
    void PredictStreamingPosition(int entry, const bVector3 *position, const bVector3 *velocity,
                                  const bVector3 *direction, bool followingCar);
    void ClearStreamingPositions();
    void ClearCurrentZones();
    void RefreshLoading();

    // Per frame.
    void ServiceGameState();
    void ServiceNonGameState();
    bool CheckLoadingBar();

    // Waiting and state.
    void BlockUntilLoadingComplete();
    void WaitForCurrentLoadingToComplete();
    bool AreAllSectionsActivated() const;
    bool IsLoadingInProgress() const { return !AreAllSectionsActivated(); }
    void UnloadEverything();
    void HibernateStreamingSections();
    void FlushHibernatingSections();

    // Look-ups.
    TrackStreamingSection *FindSection(int sectionNumber);
    TrackStreamingSection *FindSectionByAddress(uintptr_t address);
    int GetCombinedSectionNumber(int sectionNumber);

    // Section life.
    void LoadSection(TrackStreamingSection *section);
    void LoadDiscBundle(DiscBundleSection *bundle);
    void ActivateSection(TrackStreamingSection *section);
    void UnactivateSection(TrackStreamingSection *section);
    void UnloadSection(TrackStreamingSection *section);
    bool WillUnloadBlock(TrackStreamingSection *section) const;
    void SectionLoadedCallback(TrackStreamingSection *section, int error);
    void DiscBundleLoadedCallback(DiscBundleSection *bundle, int error);
    static void SectionLoadedCallback(void *section, int error);
    static void DiscBundleLoadedCallback(void *bundle, int error);
    bool NeedsGameStateActivation(TrackStreamingSection *) const { return false; }
    void SetLoadingPhase(eLoadingPhase phase);

    // Zones and needed sections.
    int GetPredictedZone(StreamingPositionEntry *entry);
    bool DetermineCurrentZones(short *zones);
    void HandleZoneSwitching();
    void SwitchZones(const short *zones);
    void DetermineStreamingSections();
    void RemoveCurrentStreamingSections();
    void AddCurrentStreamingSections(const short *numbers, int count, int position);
    int GetLoadingPriority(TrackStreamingSection *section, StreamingPositionEntry *entry, bool jettisoning);
    void AssignLoadingPriority();
    void CalculateLoadingBacklog();

    // Loading machine.
    void HandleLoading();
    void StartLoadingSections();
    void FinishedLoading();
    void HandleSectionActivation();
    // The LOADED section that waits for activation from the game state, or null.
    TrackStreamingSection *GetSectionToActivate(int);

    // Inline queries.
    bool IsPermFileLoading() const { return PermFileLoading; }
    void DisableZoneSwitching() { ZoneSwitchingDisabled = true; }
    void EnableZoneSwitching() { ZoneSwitchingDisabled = false; }
    void SetNonReplayLoad() { CurrentZoneNonReplayLoad = true; }
    bool IsFarLoadingInProgress() const { return CurrentZoneFarLoad; }
    float GetLoadingBacklog() const { return LoadingBacklog; }
    const char *GetCurrentZoneName() const { return CurrentZoneName; }
    int GetMemorySafetyMargin() const { return MemorySafetyMargin; }
    bool IsCurrentZoneOutOfMemory() const { return CurrentZoneOutOfMemory; }
    bool IsSectionVisible(int sectionNumber) const;

    // The streaming pool and lending.
    void InitMemoryPool(int size);
    // Gives the pool's block back and unregisters pool 7; for a program or test that ends.
    void CloseMemoryPool();
    bool HasMemoryPool() const { return pMemoryPoolMem != nullptr; }
    int GetMemoryPoolSize();
    int CountUserAllocations(const char **name);
    bool HasUserMemoryAllocations() { return CountUserAllocations(nullptr) != 0; }
    // A block from the streaming pool (from its bottom, 128-byte alignment), or from pool 0
    // (128-byte alignment) when the streaming pool's largest free block is smaller than size;
    // null when neither pool can hold it.
    void *AllocateUserMemory(int size, const char *name, int alignmentOffset);
    void FreeUserMemory(void *memory);
    bool IsUserMemory(const void *memory) const;
    bool MakeSpaceInPool(int size, bool allowJettison);
    // True when the request was deferred until loading finishes.
    bool MakeSpaceInPool(int size, void (*callback)(int), int param);
    void ReadyToMakeSpaceInPool();
    static void ReadyToMakeSpaceInPoolBridge(void *streamer);

    // Streaming memory.
    int AllocateSectionMemory(int *totalNeeded);
    void FreeSectionMemory();
    bool HandleMemoryAllocation();
    int UnloadLeastRecentlyUsedSection();
    bool JettisonLeastImportantSection();
    TrackStreamingSection *ChooseSectionToJettison();
    void JettisonSection(TrackStreamingSection *section);
    void UnJettisonSections();
    bool DoHoleFilling(int targetSize);
    int BuildHoleMovements(HoleMovement *moves, int capacity, int method, int targetSize, int *amountMoved,
                           int amountLimit);

    // Section table, bundles, info, barriers (chunk data).
    TrackStreamingSection *pTrackStreamingSections = nullptr;
    int NumTrackStreamingSections = 0;
    DiscBundleSection *pDiscBundleSections = nullptr;
    DiscBundleSection *pLastDiscBundleSection = nullptr; // end of the bundle records
    TrackStreamingInfo *pInfo = nullptr;
    int NumBarriers = 0;
    TrackStreamingBarrier *pBarriers = nullptr;

    int NumSectionsLoaded = 0;
    int NumSectionsLoading = 0; // reads in flight; a bundle counts once until it lands
    int NumSectionsActivated = 0;
    int NumSectionsOutOfMemory = 0;
    int NumSectionsMoved = 0;

    char StreamFilenames[NUM_TRACK_STREAMING_FILE_TYPES][STREAM_FILENAME_SIZE] = {};
    bool SplitScreen = false;

    // A permanent-file load that nothing starts.
    bool PermFileLoading = false;
    const char *PermFilename = nullptr;
    bChunk *PermFileChunks = nullptr;
    int PermFileSize = 0;

    StreamingPositionEntry StreamingPositionEntries[MAX_STREAMING_POSITIONS] = {};
    eLoadingPhase LoadingPhase = LOADING_IDLE;
    float LoadingBacklog = 0.0f; // estimated seconds of reading left

    bool CurrentZoneAllocatedButIncomplete = false;
    bool CurrentZoneOutOfMemory = false;
    bool CurrentZoneNonReplayLoad = false;
    bool CurrentZoneFarLoad = false;
    char CurrentZoneName[CURRENT_ZONE_NAME_SIZE] = {};
    float StartLoadingTime = 0.0f;
    int MemorySafetyMargin = 0;
    int AmountNotRendered = 0;
    int AmountJettisoned = 0;
    int NumJettisonedSections = 0;
    TrackStreamingSection *JettisonedSections[MAX_JETTISONED_SECTIONS] = {};
    bool CurrentZoneNeedsRefreshing = false;
    bool ZoneSwitchingDisabled = false;
    unsigned int LastWaitUntilRenderingDoneFrameCount = 0;
    unsigned int LastPrintedFrameCount = 0;
    bool SkipNextHandleLoad = false;

    int NumCurrentStreamingSections = 0;
    TrackStreamingSection *CurrentStreamingSections[MAX_CURRENT_STREAMING_SECTIONS] = {};
    int NumHibernatingSections = 0;
    TrackStreamingSection HibernatingSections[MAX_HIBERNATING_SECTIONS] = {};

    // The streaming pool.
    void *pMemoryPoolMem = nullptr;
    int MemoryPoolSize = 0;
    int UserMemoryAllocationSize = 0; // cached sum of lent memory
    TSMemoryPool *pMemoryPool = nullptr;
    int MakeSpaceInPoolSize = 0;
    void (*MakeSpaceInPoolCallback)(int) = nullptr;
    int MakeSpaceInPoolCallbackParam = 0;

    bBitTable CurrentVisibleSectionTable; // bit n: section number n needed
    short KeepSectionTable[MAX_KEEP_SECTIONS] = {};
    void (*pCallback)(void *) = nullptr; // loading-finished callback
    void *CallbackParam = nullptr;

  private:
    static unsigned int fgRefusedChunks;
    static char fgLastRefusal[96];
    int LoadSectionTable(bChunk *chunk);
    int LoadDiscBundles(bChunk *chunk);
    bool IsDiscBundleSound(DiscBundleSection *bundle, const char *end);
    // Stops the program naming the stream file: a section that cannot be read is damaged disc data.
    [[noreturn]] void SectionReadFailed(TrackStreamingSection *section);
    bool UnactivateUnneededSharedSections(bool (*isKind)(int));
    // One step of an allocating phase; true when the phase advanced and loading goes on.
    bool HandleAllocatingPhase();
    float GetZoneSwitchDistance(int oldZone, int newZone);
    void WriteCurrentZoneName();
    float GetLoadingBarEstimate(const StreamingPositionEntry &entry, float closest);

    unsigned char mVisibleSectionBits[SECTION_NUMBER_TABLE_BITS / 8] = {};
};

extern TrackStreamer TheTrackStreamer;

// Set while a cut-scene's start camera, not the player camera, is where the world streams.
extern bool bStreamingPositionFromICE;

// The global instance's RefreshLoading.
void RefreshTrackStreamer();

int LoaderTrackStreamer(bChunk *chunk);
int UnloaderTrackStreamer(bChunk *chunk);
