// The streaming pool, lending and section memory of the track streamer.
// TODO: the track-streaming memory work completes this file (the streaming pool's own block
// allocator behind pool 7's override, deferred make-space requests, jettisoning, hole filling and
// moves); until then pool 7 is a base-library pool over the streamer's block, sections get
// memory while it lasts, least recently needed sections make room, and nothing is jettisoned or
// moved.
#include "track/track_streamer.h"

#include "base/memory_pool.h"

int ForceHoleFillerMethod = -1;

namespace
{
constexpr int kPoolAlignment = 0x2000;       // 128 bytes
constexpr int kSectionAllocFlags = 0x2087;   // pool 7, best fit, 128-byte alignment
constexpr int kSectionsPerAllocation = 99999;
} // namespace

void TrackStreamer::InitMemoryPool(int size)
{
    MemoryPoolSize = size;
    pMemoryPoolMem = bMalloc(size, kPoolAlignment);
    if (pMemoryPoolMem != nullptr)
        bInitMemoryPool(TRACK_STREAMER_MEMORY_POOL, pMemoryPoolMem, size, "Track Streaming");
}

void TrackStreamer::CloseMemoryPool()
{
    if (pMemoryPoolMem == nullptr)
        return;
    bCloseMemoryPool(TRACK_STREAMER_MEMORY_POOL);
    bFree(pMemoryPoolMem);
    pMemoryPoolMem = nullptr;
    MemoryPoolSize = 0;
}

int TrackStreamer::GetMemoryPoolSize()
{
    return MemoryPoolSize - UserMemoryAllocationSize;
}

int TrackStreamer::CountUserAllocations(const char **name)
{
    if (name != nullptr)
        *name = nullptr;
    return 0;
}

void *TrackStreamer::AllocateUserMemory(int size, const char *name, int alignmentOffset)
{
    const int offsetField = (alignmentOffset << ALLOC_OFFSET_SHIFT) & 0x3FF80000;
    int flags = TRACK_STREAMER_MEMORY_POOL | ALLOC_FLAG_TOP | kPoolAlignment | offsetField;
    if (bLargestMalloc(flags) < size)
        flags = kPoolAlignment | offsetField;
    if (bLargestMalloc(flags) < size)
        return nullptr;
    return bQuillMalloc(size, name, 0, flags);
}

void TrackStreamer::FreeUserMemory(void *memory)
{
    bFree(memory);
}

bool TrackStreamer::IsUserMemory(const void *memory) const
{
    const uintptr_t p = reinterpret_cast<uintptr_t>(memory);
    const uintptr_t start = reinterpret_cast<uintptr_t>(pMemoryPoolMem);
    return pMemoryPoolMem != nullptr && p >= start && p < start + static_cast<uintptr_t>(MemoryPoolSize);
}

bool TrackStreamer::MakeSpaceInPool(int size, bool)
{
    WaitForCurrentLoadingToComplete();
    while (bCountFreeMemory(TRACK_STREAMER_MEMORY_POOL) < size)
        if (UnloadLeastRecentlyUsedSection() == 0)
            break;
    return bLargestMalloc(TRACK_STREAMER_MEMORY_POOL) >= size;
}

bool TrackStreamer::MakeSpaceInPool(int size, void (*callback)(int), int param)
{
    if (IsLoadingInProgress())
    {
        MakeSpaceInPoolSize = size;
        MakeSpaceInPoolCallback = callback;
        MakeSpaceInPoolCallbackParam = param;
        pCallback = ReadyToMakeSpaceInPoolBridge;
        CallbackParam = this;
        return true;
    }
    MakeSpaceInPool(size, true);
    if (callback != nullptr)
        callback(param);
    return false;
}

void TrackStreamer::ReadyToMakeSpaceInPool()
{
    MakeSpaceInPool(MakeSpaceInPoolSize, true);
    void (*callback)(int) = MakeSpaceInPoolCallback;
    const int param = MakeSpaceInPoolCallbackParam;
    MakeSpaceInPoolSize = 0;
    MakeSpaceInPoolCallback = nullptr;
    MakeSpaceInPoolCallbackParam = 0;
    if (callback != nullptr)
        callback(param);
}

void TrackStreamer::ReadyToMakeSpaceInPoolBridge(void *streamer)
{
    static_cast<TrackStreamer *>(streamer)->ReadyToMakeSpaceInPool();
}

namespace
{
bool QualifiesInPhase(int number, TrackStreamer::eLoadingPhase phase)
{
    if (IsRegionSharedSection(number))
        return true;
    if (phase == TrackStreamer::ALLOCATING_TEXTURE_SECTIONS)
        return IsTextureSection(number);
    if (phase == TrackStreamer::ALLOCATING_GEOMETRY_SECTIONS)
        return IsGeometrySection(number);
    return true;
}
} // namespace

int TrackStreamer::AllocateSectionMemory(int *totalNeeded)
{
    int total = 0;
    int missing = 0;
    int given = 0;
    for (int i = 0; i < NumCurrentStreamingSections; ++i)
    {
        TrackStreamingSection *section = CurrentStreamingSections[i];
        if (section->Status != UNLOADED || !QualifiesInPhase(section->SectionNumber, LoadingPhase))
            continue;
        total += section->Size;
        if (bLargestMalloc(kSectionAllocFlags) < section->Size)
        {
            ++NumSectionsOutOfMemory;
            missing += section->Size;
            continue;
        }
        section->pMemory = bQuillMalloc(section->Size, section->SectionName, 0, kSectionAllocFlags);
        section->Status = ALLOCATED;
        if (++given >= kSectionsPerAllocation)
        {
            CurrentZoneAllocatedButIncomplete = true;
            return missing;
        }
    }
    CurrentZoneAllocatedButIncomplete = false;
    if (totalNeeded != nullptr)
        *totalNeeded = total;
    return missing;
}

void TrackStreamer::FreeSectionMemory()
{
    NumSectionsOutOfMemory = 0;
    for (int i = 0; i < NumTrackStreamingSections; ++i)
    {
        TrackStreamingSection &section = pTrackStreamingSections[i];
        if (section.Status != ALLOCATED)
            continue;
        bFree(section.pMemory);
        section.Status = UNLOADED;
        section.pMemory = nullptr;
        section.pDiscBundle = nullptr;
    }
}

bool TrackStreamer::HandleMemoryAllocation()
{
    while (UnloadLeastRecentlyUsedSection() != 0)
    {
    }
    NumSectionsMoved = 0;
    int needed = 0;
    int missing = 0;
    for (;;)
    {
        FreeSectionMemory();
        missing = AllocateSectionMemory(&needed);
        if (missing == 0)
            break;
        FreeSectionMemory();
        if (UnloadLeastRecentlyUsedSection() != 0)
            continue;
        CurrentZoneOutOfMemory = true;
        missing = AllocateSectionMemory(&needed);
        break;
    }
    MemorySafetyMargin = bCountFreeMemory(TRACK_STREAMER_MEMORY_POOL) - (missing + AmountJettisoned);
    return true;
}

int TrackStreamer::UnloadLeastRecentlyUsedSection()
{
    TrackStreamingSection *oldest = nullptr;
    for (int i = 0; i < NumTrackStreamingSections; ++i)
    {
        TrackStreamingSection &section = pTrackStreamingSections[i];
        if (section.Status == LOADED && section.CurrentlyVisible == 0 &&
            (oldest == nullptr || section.LastNeededTimestamp < oldest->LastNeededTimestamp))
            oldest = &section;
    }
    if (oldest == nullptr)
        return 0;
    const int size = oldest->LoadedSize;
    UnloadSection(oldest);
    return size;
}

bool TrackStreamer::JettisonLeastImportantSection()
{
    TrackStreamingSection *section = ChooseSectionToJettison();
    if (section == nullptr)
        return false;
    JettisonSection(section);
    return true;
}

TrackStreamingSection *TrackStreamer::ChooseSectionToJettison()
{
    return nullptr;
}

void TrackStreamer::JettisonSection(TrackStreamingSection *section)
{
    if (NumJettisonedSections >= MAX_JETTISONED_SECTIONS)
        return;
    AmountJettisoned += section->Size;
    JettisonedSections[NumJettisonedSections++] = section;
    if (section->Status == ACTIVATED)
        UnactivateSection(section);
    if (section->Status == LOADED)
        UnloadSection(section);
    section->CurrentlyVisible = 0;
    for (int i = 0; i < NumCurrentStreamingSections; ++i)
    {
        if (CurrentStreamingSections[i] != section)
            continue;
        for (int j = i + 1; j < NumCurrentStreamingSections; ++j)
            CurrentStreamingSections[j - 1] = CurrentStreamingSections[j];
        --NumCurrentStreamingSections;
        break;
    }
}

void TrackStreamer::UnJettisonSections()
{
    for (int i = 0; i < NumJettisonedSections; ++i)
    {
        if (NumCurrentStreamingSections >= MAX_CURRENT_STREAMING_SECTIONS)
            break;
        JettisonedSections[i]->CurrentlyVisible = 1;
        CurrentStreamingSections[NumCurrentStreamingSections++] = JettisonedSections[i];
    }
    NumJettisonedSections = 0;
    AmountJettisoned = 0;
}

bool TrackStreamer::DoHoleFilling(int)
{
    return false;
}

int TrackStreamer::BuildHoleMovements(HoleMovement *, int, int, int, int *amountMoved, int)
{
    if (amountMoved != nullptr)
        *amountMoved = 0;
    return 0;
}
