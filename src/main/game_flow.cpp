/*
 * Runs the program's load and unload chains through a single queued function, which Service keeps
 * calling until nothing is queued or a step queues itself. The second half loads files whole into
 * memory blocks: a small table tracks each block, the queued read's completion marks it read and
 * registers it, and the unload waits for that read before freeing. The rest takes memory snapshots
 * and picks the simulation's user mode.
 */
#include "main/game_flow.h"

#include "base/bprintf.h"
#include "base/memory_pool.h"
#include "core/platform.h"
#include "data/bfile.h"
#include "data/queued_file.h"
#include "main/config_item.h"
#include "main/fe_load.h"
#include "main/global_load.h"
#include "main/region_load.h"
#include "profile/fe_database_entry.h"
#include "render/frame_counter.h"

GameFlowManager TheGameFlowManager;

void *InGameMemoryFile = nullptr;
void *GlobalMemoryFile = nullptr;

// The name is kept as a pointer, so it must outlive the wait in the queue; a string literal does.
void GameFlowManager::SetSingleFunction(SingleFunction function, const char *name, int param)
{
    pSingleFunction = function;
    pSingleFunctionName = name;
    SingleFunctionParam = param;
    WaitingForCallback = false;
}

// Emptying the queue is what ends the loop in Service when a step has started a load and must
// wait.
void GameFlowManager::SetWaitingForCallback(const char *name, int phase)
{
    pSingleFunction = nullptr;
    pSingleFunctionName = nullptr;
    SingleFunctionParam = 0;
    WaitingForCallback = true;
    pCallbackName = name;
    CallbackPhase = phase;
}

void GameFlowManager::ClearWaitingForCallback()
{
    WaitingForCallback = false;
    pCallbackName = nullptr;
    CallbackPhase = 0;
}

bool GameFlowManager::IsPaused() const
{
    return Sim::GetState() == Sim::STATE_IDLE;
}

// A step that queues a different step lets it run in the same frame; a step that queues itself
// (a wait) runs once per frame.
void GameFlowManager::Service()
{
    while (pSingleFunction)
    {
        SingleFunction function = pSingleFunction;
        int param = SingleFunctionParam;
        // Emptied before the call, so that whatever the step queues survives it. Clearing
        // afterwards would throw the next step away.
        pSingleFunction = nullptr;
        SingleFunctionParam = 0;
        pSingleFunctionName = nullptr;
        function(param);
        // Only the function is compared, so a step that queues itself with another parameter also
        // waits for the next call. DelayWaitForLoadingScreen queuing itself stops here; queuing
        // EndGameFlowLoadingFrontEnd goes round again.
        if (pSingleFunction == function)
            break;
    }
    if (pLoopingFunction)
        pLoopingFunction();
    CheckForDemoDiscTimeout();
}

void GameFlowManager::LoadFrontend()
{
    SetLeakDetector();
    // The vault is loaded before the chain is queued, so it is there when the first step runs.
    LoadFrontEndVault(false);
    SetSingleFunction(BeginGameFlowLoadingFrontEnd, "LoadingFrontEnd", 0);
}

void GameFlowManager::UnloadFrontend()
{
    SetSingleFunction(BeginGameFlowUnloadingFrontEnd, "UnloadingFrontEnd", 0);
}

void GameFlowManager::LoadTrack()
{
    SetSingleFunction(BeginGameFlowLoadRegion, "LoadingRegion", 0);
}

// Differs from UnloadTrack only in the parameter, 1 against 0. Both start the unload at once
// instead of queuing it.
void GameFlowManager::ReloadTrack()
{
    BeginGameFlowUnloadTrack(1);
}

void GameFlowManager::UnloadTrack()
{
    BeginGameFlowUnloadTrack(0);
}

Sim::eUserMode CalculateSimMode()
{
    // Decided first, so the front-end database is not consulted when SkipFE is set. Without it,
    // two players give split screen only in quick race mode, and a missing database gives single.
    if (SkipFE)
        return SkipFESplitScreen ? Sim::USER_SPLIT_SCREEN : Sim::USER_SINGLE;
    if (FEDatabase && FEDatabase->IsQuickRaceMode() && FEDatabase->iNumPlayers == 2)
        return Sim::USER_SPLIT_SCREEN;
    return Sim::USER_SINGLE;
}

namespace
{
// A memory file between its load and its unload. The program holds at most two at once.
struct MemoryFileLoad
{
    void *Block;
    int Size;
    bool ReadDone;
    bool Registered;
};
constexpr int kMaxMemoryFileLoads = 4;
constexpr int kMemoryFileAllocFlags = 0x1040; // pool 0, top, 64-byte alignment
MemoryFileLoad sMemoryFileLoads[kMaxMemoryFileLoads];

// Free slots hold a null block, so without the first test a null argument would match one of them
// and be treated as a loaded file.
MemoryFileLoad *FindMemoryFileLoad(const void *block)
{
    for (MemoryFileLoad &load : sMemoryFileLoads)
        if (load.Block && load.Block == block)
            return &load;
    return nullptr;
}

void MemoryFileReadDone(void *param, int error)
{
    MemoryFileLoad *load = static_cast<MemoryFileLoad *>(param);
    // Set on failure too, since it means that the read no longer touches the block. A failed file
    // keeps its block, unregistered, until it is unloaded.
    load->ReadDone = true;
    if (error)
        bReleasePrintf("LoadMemoryFile: the read of the memory file at %p failed; its files come from disc\n",
                       load->Block);
    else
        load->Registered = AddMemoryFile(load->Block, load->Size);
}

void ServiceUntilQueuedFilesIdle()
{
    // Waits for the whole queue, not for one file. The service call inside is needed for the queue
    // to move on, as this loop holds up the main thread.
    while (IsQueuedFileBusy())
    {
        DVDErrorTaskWhileWaiting();
        bThreadYield(8);
        ServiceQueuedFiles();
    }
}
} // namespace

// Returns while the read is still queued: the block's contents are not valid until
// BlockUntilMemoryFileLoaded has returned.
void *LoadMemoryFile(const char *filename)
{
    // A missing file answers -1: it must never become an allocation size.
    int size = GetQueuedFileSize(filename);
    if (size <= 0)
    {
        bReleasePrintf("LoadMemoryFile: %s is missing or empty\n", filename);
        return nullptr;
    }
    MemoryFileLoad *load = nullptr;
    for (MemoryFileLoad &slot : sMemoryFileLoads)
        if (!slot.Block)
        {
            load = &slot;
            break;
        }
    if (!load)
    {
        bReleasePrintf("LoadMemoryFile: %d memory files already loaded, %s refused\n", kMaxMemoryFileLoads, filename);
        return nullptr;
    }
    void *block = bMalloc(size, kMemoryFileAllocFlags);
    if (!block)
        return nullptr;
    *load = MemoryFileLoad{block, size, false, false};
    // The slot is filled in before the read is queued, because the completion writes its flags
    // there. Slots sit in a static array, so the pointer stays valid for as long as the read
    // takes.
    AddQueuedFile(block, filename, 0, size, MemoryFileReadDone, load, nullptr);
    return block;
}

void BlockUntilMemoryFileLoaded(void *memoryFile)
{
    if (memoryFile)
        ServiceUntilQueuedFilesIdle();
}

// Works only on blocks found in the table, so a pointer that LoadMemoryFile did not return is
// ignored.
void UnloadMemoryFile(void *memoryFile)
{
    MemoryFileLoad *load = FindMemoryFileLoad(memoryFile);
    if (!load)
        return;
    // The read writes into the block until it completes.
    while (!load->ReadDone && IsQueuedFileBusy())
    {
        bThreadYield(8);
        ServiceQueuedFiles();
    }
    // Unregistered before the free, so that no file is served out of released memory. A file whose
    // read or registration failed skips this but is still freed.
    if (load->Registered)
        RemoveMemoryFile(load->Block);
    bFree(load->Block);
    *load = MemoryFileLoad{};
}

namespace
{
// Written for a debugger to read; nothing in the program reads them.
struct MemorySnapshot
{
    int FreeMemory;
    int AllocationNumber;
    int FrameCount;
};
// One snapshot for each point; passing the point again overwrites it.
MemorySnapshot sLeakDetectorSnapshot;
MemorySnapshot sLeakCheckSnapshot;
MemorySnapshot sSpongeSnapshot;

MemorySnapshot TakeMemorySnapshot()
{
    return MemorySnapshot{bCountFreeMemory(MAIN_MEMORY_POOL), bMemoryGetAllocationNumber(), FrameCounter};
}
} // namespace

void SetLeakDetector()
{
    sLeakDetectorSnapshot = TakeMemorySnapshot();
}

void CheckLeakDetector(const char *)
{
    sLeakCheckSnapshot = TakeMemorySnapshot();
}

void CheckForHolesInMemory() {}

void MaybeDoMemoryProfile() {}

void ActivateMemorySponge()
{
    sSpongeSnapshot = TakeMemorySnapshot();
}

void DeactivateMemorySponge() {}

void RenderTrackMarkers(eView *) {}
