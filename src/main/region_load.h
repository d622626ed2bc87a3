#pragma once
// The region and track load chains, the world load that creates the simulation, and the unload
// chains back to the front end. A region load runs five phases, each started by the completion of
// the previous one (the in-game bundles, the track bundle, the in-game sound, the sky); the track
// load then builds the world models, and the world load creates the world and the simulation and
// waits until it leaves its initial state before the race starts. One instance of each loader;
// main thread only.
#include "main/timer.h"

class ResourceFile;
struct VMFile;

class RegionLoader
{
  public:
    void BeginLoading();
    // The next phase; also the completion callback of each phase's last read.
    void LoadHandler();
    static void LoadHandler(int param);
    void FinishedLoading();
    void Unload();

    int Phase = 0;
    ResourceFile *pResourceInGameA = nullptr;
    ResourceFile *pResourceInGameB = nullptr;
    ResourceFile *pResourceInGameSplitScreen = nullptr;
    ResourceFile *pResourceRegion = nullptr;
    VMFile *pResourceGlobalB_VM = nullptr;
    VMFile *pResourceInGameB_VM = nullptr;
    VMFile *pResourceRegion_VM = nullptr;
};

class TrackLoader
{
  public:
    void BeginLoading();
    void LoadHandler();
    void FinishedLoading();
    void Unload();
    void InitTopologyAndSceneryGroups();
    void CloseTopologyAndSceneryGroups();

    int Phase = 0;
};

extern RegionLoader TheRegionLoader;
extern TrackLoader TheTrackLoader;

constexpr int TOD_FILENAME_SIZE = 64;
constexpr int VM_TRACK_FILENAME_SIZE = 48;

// name with the time of day's suffix inserted before its first '.' when the platform keeps one
// streaming file per time of day; at most outSize - 1 characters and a terminator.
void GetTODFilename(int timeOfDay, const char *name, char *out, int outSize);
// The same for a named platform (the one above is this build's own).
void GetTODFilename(int timeOfDay, const char *name, char *out, int outSize, const char *platform);

void BeginGameFlowLoadRegion(int param);
void BeginGameFlowLoadTrack(int param);
void BeginWorldLoad(int param);
void WaitForSimulation(int param);
void FinishedGameLoading(int param);
// mode 0: back to the front end; 1: load the track again; others: nothing more.
void BeginGameFlowUnloadTrack(int mode);

void EnableBarrierSceneryGroup(const char *name, bool flag);
void InitTopologyAndSceneryGroups();
void CloseTopologyAndSceneryGroups();
void RedoTopologyAndSceneryGroups();

// Once per full frame: the fade while the track streamer needs a loading bar.
void HandleTrackStreamerLoadingBar();

extern bool TrackStreamerLoadingBarUp;
extern bool WeHaveCheckedIfMZ2ServerExists;
// The demo disc's play timers, restarted when a race starts.
extern Timer StartPlayTime;
extern Timer SuspendedPlayTime;
