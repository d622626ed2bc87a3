#pragma once
// The game-flow manager: moves the program between front end, loading, racing and unloading
// without blocking the frame loop. Every load is a chain of steps; a step either starts reads
// whose completion callback runs the next step (and marks the manager as waiting), or queues the
// next step as the manager's single function, which Service runs once per full frame. One
// instance, TheGameFlowManager, cleared before main. Main thread only: the read completions that
// drive the chains run there too, from the resource and queued-file services.
//
// Also here: the memory files that the flow loads (file images served out of one block while
// loaded), the diagnostic snapshot points of the loading chains, and the split-screen decision.
#include "sim/sim.h"

enum GameFlowState
{
    GAMEFLOW_STATE_NONE = 0,
    GAMEFLOW_STATE_LOADING_FRONTEND = 1,
    GAMEFLOW_STATE_UNLOADING_FRONTEND = 2,
    GAMEFLOW_STATE_IN_FRONTEND = 3,
    GAMEFLOW_STATE_LOADING_REGION = 4,
    GAMEFLOW_STATE_LOADING_TRACK = 5,
    GAMEFLOW_STATE_RACING = 6,
    GAMEFLOW_STATE_UNLOADING_TRACK = 7,
    GAMEFLOW_STATE_UNLOADING_REGION = 8,
    GAMEFLOW_STATE_EXIT_DEMO_DISC = 9, // never entered
};

class GameFlowManager
{
  public:
    using SingleFunction = void (*)(int param);
    using LoopingFunction = void (*)();

    // Queues function(param) in place of any queued one; ends a wait for a callback.
    void SetSingleFunction(SingleFunction function, const char *name, int param);
    // Drops the queued function: nothing runs until the awaited callback moves the chain on.
    void SetWaitingForCallback(const char *name, int phase);
    void ClearWaitingForCallback();
    void SetState(GameFlowState state) { CurrentGameFlowState = state; }

    GameFlowState GetState() const { return CurrentGameFlowState; }
    bool IsInFrontend() const { return CurrentGameFlowState == GAMEFLOW_STATE_IN_FRONTEND; }
    bool IsInGame() const { return CurrentGameFlowState == GAMEFLOW_STATE_RACING; }
    // The states the in-game checks treat as loading.
    bool IsLoading() const
    {
        return CurrentGameFlowState == GAMEFLOW_STATE_LOADING_REGION ||
               CurrentGameFlowState == GAMEFLOW_STATE_LOADING_TRACK;
    }
    // The simulation is idle (paused).
    bool IsPaused() const;

    // Once per full frame: the queued steps (see the .cpp), the looping function, the demo timer.
    void Service();

    void LoadFrontend();
    void UnloadFrontend();
    void LoadTrack();
    void ReloadTrack();
    void UnloadTrack();
    void CheckForDemoDiscTimeout() {}

    SingleFunction pSingleFunction;
    int SingleFunctionParam;
    const char *pSingleFunctionName;
    LoopingFunction pLoopingFunction; // nothing in the program sets it
    const char *pLoopingFunctionName;
    bool WaitingForCallback;
    const char *pCallbackName;
    int CallbackPhase;
    GameFlowState CurrentGameFlowState;
};

extern GameFlowManager TheGameFlowManager;

// The user mode the simulation is created in: split screen for a two-player quick race (or, with
// SkipFE, when SkipFESplitScreen is set), single otherwise.
Sim::eUserMode CalculateSimMode();

// Memory files: a file read whole into one block of pool 0 (top, 64-byte alignment) and then
// registered, so that the files it contains are served out of that block until it is unloaded.
// Null, with a report, when the file is missing, empty or cannot be allocated.
void *LoadMemoryFile(const char *filename);
// Services the queued files until the memory file's read has finished; null returns at once.
void BlockUntilMemoryFileLoaded(void *memoryFile);
// Unregisters and frees it (after its read, should that still run); null does nothing.
void UnloadMemoryFile(void *memoryFile);

extern void *InGameMemoryFile;
extern void *GlobalMemoryFile;

// Diagnostic points of the loading chains: snapshots of pool 0's free memory, the allocation
// counter and the frame count, which nothing reads.
void SetLeakDetector();
void CheckLeakDetector(const char *name);
void CheckForHolesInMemory();
void MaybeDoMemoryProfile();
void ActivateMemorySponge();
void DeactivateMemorySponge();

class eView;
void RenderTrackMarkers(eView *view);
