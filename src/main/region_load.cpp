/*
 * Takes the game from the front end into a race and back, as a chain of steps that hand over to
 * one another. BeginGameFlowLoadRegion starts the region loader, whose LoadHandler is called again
 * as loads complete; the track load, the world load and the wait for the simulation follow, each
 * registered with TheGameFlowManager by the step before it. FinishedGameLoading ends the chain by
 * setting the racing state. BeginGameFlowUnloadTrack takes everything down, track before region.
 * The steps share the two global loaders, TrackInfo::LoadedTrackInfo, which supplies the region
 * name for file names, and InGameMemoryFile, held from the start of the region load until the race
 * is ready.
 */
#include "main/region_load.h"

#include "anim/world_anim_entry.h"
#include "audio/loading_sound_entry.h"
#include "base/bmath.h"
#include "base/bprintf.h"
#include "base/memory_pool.h"
#include "base/slot_pool.h"
#include "base/string_hash.h"
#include "cars/car_loader_entry.h"
#include "data/bfile.h"
#include "data/queued_file.h"
#include "data/resource_file.h"
#include "data/vm_file.h"
#include "events/loading_screen_events.h"
#include "gameplay/race_database_entry.h"
#include "hud/hud_list_entry.h"
#include "input/joylog.h"
#include "main/code_overlay.h"
#include "main/config_item.h"
#include "main/game_flow.h"
#include "main/global_load.h"
#include "main/loading_trace.h"
#include "main/main_program.h"
#include "main/scheduler.h"
#include "profile/fe_database_entry.h"
#include "render/loading_render_entry.h"
#include "render/render_tables.h"
#include "sim/sim.h"
#include "track/loading_track_entry.h"
#include "track/track_streamer.h"
#include "ui/loading_fe_entry.h"
#include "world/wworld.h"

#include <cstdint>
#include <cstring>

RegionLoader TheRegionLoader;
TrackLoader TheTrackLoader;
bool TrackStreamerLoadingBarUp = false;
bool WeHaveCheckedIfMZ2ServerExists = false;
Timer StartPlayTime;
Timer SuspendedPlayTime;

namespace
{
constexpr int kInGameAAllocFlags = 0x2000;
constexpr int kKB = 1024;
constexpr int kEmergencyCarPoolSavingKB = 256;
constexpr int kDragSplitScreenCarPoolKB = 1850;
constexpr int kLoadingBarFadeArg = 0x16A259;
const char kPlatformName[] = "GAMECUBE";
// Passed to both the pause and the unpause request of HandleTrackStreamerLoadingBar, so the two
// must keep using the same name.
const char kLoadingBarPauseName[] = "TrackStreamerLoadingBar";
const char kDoorSceneryGroup[] = "SCENERY_GROUP_DOOR";

const char *const kInGameStreamingTexturePacks[] = {
    "GLOBAL\\HUDTEXDRAG.BIN",      "GLOBAL\\HUDTEXRACE.BIN", "GLOBAL\\HUDTEXSPLIT.BIN",
    "GLOBAL\\HUDTEXDRAGSPLIT.BIN", "GLOBAL\\DYNTEX.BIN",
};

bool IsSplitScreen()
{
    return CalculateSimMode() == Sim::USER_SPLIT_SCREEN;
}

// Asks the front end's settings, where IsSplitScreen asks the simulation mode. Without a front-end
// database the answer is false, and the split-screen bundle is not loaded.
bool IsTwoPlayerQuickRace()
{
    return FEDatabase && FEDatabase->IsQuickRaceMode() && FEDatabase->iNumPlayers == 2;
}

// Adapter for resource file callbacks, which pass a void pointer; the argument is ignored and the
// global loader moves on to its next phase.
void RegionLoadHandlerCallback(void *)
{
    TheRegionLoader.LoadHandler();
}

// The region's sections are read from its stream file as the player nears them: a stream file that
// is on the disc but cannot hold every section its table names would leave the track without
// ground, so the region is refused before it starts.
// World chunks refused before the region's bundle was loaded.
unsigned int sRefusedWorldsBefore = 0;
// Streaming chunks refused before the region's bundle was loaded.
unsigned int sRefusedStreamingBefore = 0;

void CheckRegionStreamFile(const char *stream)
{
    const int size = bFileSize(stream);
    // A negative size ends the check here: only a stream file whose size is known can be measured
    // against the table.
    if (size < 0)
        return;
    for (int i = 0; i < TheTrackStreamer.NumTrackStreamingSections; ++i)
    {
        const TrackStreamingSection &section = TheTrackStreamer.pTrackStreamingSections[i];
        if (section.FileType != TRACK_STREAMING_FILE_REGION)
            continue;
        // The sum is made in 64 bits because two large int values could overflow before the
        // comparison. A section may end exactly at the end of the file: offset 1000 with 200 bytes
        // passes in a file of 1200 bytes and is refused in one of 1199.
        if (section.FileOffset < 0 || section.CompressedSize < 0 ||
            int64_t(section.FileOffset) + section.CompressedSize > size)
        {
            char why[96];
            bSNPrintf(why, sizeof(why), "section %d lies past its %d bytes", section.SectionNumber, size);
            MainStopOnMissingDiscFile(stream, why);
        }
    }
}

ResourceFile *LoadTracedResourceFile(const char *filename, ResourceFileType type, int flags,
                                     ResourceFileCallback callback)
{
    LoadingTrace("LoadResourceFile", filename);
    return LoadResourceFile(filename, type, flags, callback, nullptr, 0, 0);
}

VMFile *LoadTracedVirtualMemoryFile(const char *filename, bool compressed, bool trackPool)
{
    LoadingTrace("LoadFileIntoVirtualMemory", filename);
    return LoadFileIntoVirtualMemory(filename, compressed, trackPool);
}

// Takes the pointer by reference and nulls it, so a second unload does nothing and files that were
// not loaded this time, such as the split-screen bundle, can be passed without a test. The trace
// comes first because it reads the name out of the file object.
void UnloadTracedResourceFile(ResourceFile *&file)
{
    if (!file)
        return;
    LoadingTrace("UnloadResourceFile", file->Filename);
    UnloadResourceFile(file);
    file = nullptr;
}

void UnloadTracedVirtualMemoryFile(VMFile *&file)
{
    if (!file)
        return;
    LoadingTrace("UnloadFileFromVirtualMemory", file->mFilename);
    UnloadFileFromVirtualMemory(file);
    file = nullptr;
}

// The car pool of a region load, in KB.
int RegionCarPoolKB(bool splitScreen)
{
    // The table has one size for a single view and one for split screen. The emergency saving is
    // taken off first and the drag minimum applied last, so the minimum wins: a split-screen entry
    // of 2000 drops to 1744 in an emergency, and a drag race raises that to 1850.
    int kb = CarLoaderPoolSizes[splitScreen ? 1 : 0];
    if (EmergencySaveMemory)
        kb -= kEmergencyCarPoolSavingKB;
    GRaceParameters *startup = GRaceDatabase::mObj ? GRaceDatabase::mObj->GetStartupRace() : nullptr;
    if (splitScreen && startup && startup->GetRaceType() == kRaceType_Drag && kb < kDragSplitScreenCarPoolKB)
        kb = kDragSplitScreenCarPoolKB;
    return kb;
}

// The region name of the loaded track in a file-name pattern, in its time-of-day form.
void RegionFilename(const char *pattern, char *out, int outSize)
{
    // The pattern is filled in first and the time-of-day suffix inserted afterwards, so the suffix
    // lands at the end of the region name, before the extension. With no track info the region
    // name is empty, so LoadedTrackInfo has to be set before a file name is built.
    char name[TOD_FILENAME_SIZE];
    const char *region = TrackInfo::LoadedTrackInfo ? TrackInfo::LoadedTrackInfo->RegionName : "";
    bSNPrintf(name, sizeof(name), pattern, region);
    GetTODFilename(GetCurrentTimeOfDay(), name, out, outSize);
}
} // namespace

void GetTODFilename(int timeOfDay, const char *name, char *out, int outSize)
{
    GetTODFilename(timeOfDay, name, out, outSize, kPlatformName);
}

void GetTODFilename(int timeOfDay, const char *name, char *out, int outSize, const char *platform)
{
    // With no room even for a terminator, out is left untouched.
    if (outSize <= 0)
        return;
    // The split is at the first dot of the whole path, so a dot in a directory name would take the
    // suffix instead of the extension. With a suffix of "X", "TRACKS\AB.BUN" becomes
    // "TRACKS\ABX.BUN". A name without a dot is copied unchanged.
    const char *dot = strchr(name, '.');
    if (!dot || !NeedsSeperateTODStreamingFile(platform))
    {
        bSNPrintf(out, outSize, "%s", name);
        return;
    }
    const char *suffix = GetTimeOfDaySuffix(static_cast<eTimeOfDay>(timeOfDay));
    bSNPrintf(out, outSize, "%.*s%s%s", static_cast<int>(dot - name), name, suffix, dot);
}

void BeginGameFlowLoadRegion(int)
{
    LoadingTrace("BeginGameFlowLoadRegion");
    TheRegionLoader.BeginLoading();
}

void RegionLoader::BeginLoading()
{
    LoadingTrace("RegionLoader::BeginLoading");
    TheGameFlowManager.SetState(GAMEFLOW_STATE_LOADING_REGION);
    // Set before the first phase runs, because the file names of the track bundle and the stream
    // file are built from this track's region name.
    TrackInfo::LoadedTrackInfo = TrackInfo::GetTrackInfo(TheRaceParameters.TrackNumber);
    SetLeakDetector();
    LoadingTrace("LoadMemoryFile", "Global\\InGameMemoryFile.bin");
    // Stays in memory through the region, track and world loads; FinishedGameLoading unloads it
    // once no car is loading any more.
    InGameMemoryFile = LoadMemoryFile("Global\\InGameMemoryFile.bin");
    LOADING_CALL(CodeOverlayLoadingGame());
    LOADING_CALL(WWorld::Init());
    const bool splitScreen = IsSplitScreen();
    // The pool size is worked out in KB and handed over in bytes: 1850 KB becomes 1894400.
    LOADING_CALL(TheCarLoader.SetMemoryPoolSize(RegionCarPoolKB(splitScreen) * kKB));
    LOADING_CALL(TheCarLoader.SetLoadingMode(CarLoader::MODE_IN_GAME, splitScreen));
    LOADING_CALL(new ELoadingScreenOn(1));
    // LoadHandler increments before it looks at the phase, so 0 makes the call below run phase 1.
    // A finished load leaves 5 here; without the reset a second region load would start at 6 and
    // match no phase.
    Phase = 0;
    LoadHandler();
}

// Static form whose address is handed to the sound and sky loads as their completion callback; the
// parameter is unused.
void RegionLoader::LoadHandler(int)
{
    TheRegionLoader.LoadHandler();
}

// Every call advances exactly one phase, so each phase must arrange for one further call and no
// more. Two callbacks from one phase would skip the checks of the next, and none would leave the
// chain waiting. The phase number is also given to the game flow manager as what it is waiting
// for.
void RegionLoader::LoadHandler()
{
    ++Phase;
    LoadingTrace("RegionLoader::LoadHandler");
    TheGameFlowManager.SetWaitingForCallback("RegionLoader::LoadHandler", Phase);
    if (Phase == 1)
    {
        LOADING_CALL(LoadLanguageResources(true, false, true, false));
        LoadingTrace("LoadResourceFile", "Global\\InGameA.bun");
        // Created and started in two steps, unlike the other bundles, so that the allocation
        // parameters are in place before reading begins. It gets no callback, so its completion
        // does not advance the phase.
        pResourceInGameA = CreateResourceFile("Global\\InGameA.bun", RESOURCE_FILE_INGAME, 0, 0, 0);
        if (pResourceInGameA)
        {
            pResourceInGameA->SetAllocationParams(kInGameAAllocFlags, "Global\\InGameA.bun");
            pResourceInGameA->BeginLoading(nullptr, nullptr);
        }
        pResourceInGameB_VM = LoadTracedVirtualMemoryFile("GLOBAL\\INGAMEB_VM_NGC.BUN", false, false);
        if (IsTwoPlayerQuickRace())
            pResourceInGameSplitScreen =
                LoadTracedResourceFile("Global\\InGameSplitScreen.bun", RESOURCE_FILE_INGAME, 0, nullptr);
        // The one load of this phase that carries the callback, so its completion alone starts
        // phase 2. A callback added to one of the loads above would advance the phase a second
        // time.
        pResourceInGameB =
            LoadTracedResourceFile("GLOBAL\\INGAMEB.LZC", RESOURCE_FILE_INGAME, 9, RegionLoadHandlerCallback);
        if (pResourceInGameB)
            pResourceInGameB->SetRequired();
        RenameResourceFile(pResourceInGameB, "GLOBAL\\INGAMEB.BUN");
    }
    else if (Phase == 2)
    {
        // The in-game bundle holds the race's own objects (its clock among them): no race without it.
        if (pResourceInGameB && pResourceInGameB->LoadError != RESOURCE_FILE_ERROR_NONE)
            MainStopOnRefusedDiscFile("GLOBAL\\INGAMEB.LZC", ResourceFileErrorText(pResourceInGameB->LoadError));
        char name[TOD_FILENAME_SIZE];
        RegionFilename("TRACKS\\%s.BUN", name, sizeof(name));
        // Both counts are noted before the bundle starts loading. Phase 3 compares them for a
        // difference, not against zero, so refusals from an earlier region are not blamed on this
        // one: 2 before and 2 after is accepted, 2 before and 3 after is refused.
        sRefusedWorldsBefore = WWorld::GetRefusedChunkCount();
        sRefusedStreamingBefore = TrackStreamer::GetRefusedChunkCount();
        pResourceRegion = LoadTracedResourceFile(name, RESOURCE_FILE_TRACK, 1, RegionLoadHandlerCallback);
        if (pResourceRegion)
            pResourceRegion->SetRequired();
        // This buffer is shorter than the one above, so the finished name is cut at 47 characters
        // where the bundle's may have 63.
        char vmName[VM_TRACK_FILENAME_SIZE];
        RegionFilename("TRACKS\\%s_VM_NGC.BUN", vmName, sizeof(vmName));
        pResourceRegion_VM = LoadTracedVirtualMemoryFile(vmName, false, true);
    }
    else if (Phase == 3)
    {
        if (pResourceRegion && pResourceRegion->LoadError != RESOURCE_FILE_ERROR_NONE)
            MainStopOnRefusedDiscFile(pResourceRegion->Filename, ResourceFileErrorText(pResourceRegion->LoadError));
        // The bundle's chunks fit, but a world chunk in it was refused: the track has no ground.
        if (pResourceRegion && WWorld::GetRefusedChunkCount() != sRefusedWorldsBefore)
            MainStopOnRefusedDiscFile(pResourceRegion->Filename, "its world chunk (the track's ground) is refused");
        // Without its section table (or with a table the streamer refused) no section of the
        // region ever streams in: no ground, no buildings.
        if (pResourceRegion && TrackStreamer::GetRefusedChunkCount() != sRefusedStreamingBefore)
            MainStopOnRefusedDiscFile(pResourceRegion->Filename, TrackStreamer::GetLastRefusal());
        LOADING_CALL(LoadPrecullerBooBooScripts());
        // The region waits for the in-game banks, so the sound data on the disc delays the world's first frame.
        LOADING_CALL(LoadSorqInGame(RegionLoader::LoadHandler, 0));
    }
    else if (Phase == 4)
    {
        // The sky load calls back into phase 5, which has nothing left to load and closes the
        // chain.
        LOADING_CALL(InitSkyHash(RegionLoader::LoadHandler, 0));
    }
    else if (Phase == 5)
    {
        // Cleared before moving on, since this same call registered phase 5 as a wait and no
        // callback will follow it.
        TheGameFlowManager.ClearWaitingForCallback();
        FinishedLoading();
    }
}

void RegionLoader::FinishedLoading()
{
    LoadingTrace("RegionLoader::FinishedLoading");
    LOADING_CALL(EstablishRemoteQuarnelConnection());
    char stream[TOD_FILENAME_SIZE];
    RegionFilename("TRACKS\\STREAM%s.BUN", stream, sizeof(stream));
    LoadingTrace("TrackStreamer::InitRegion", stream);
    // The check walks the streamer's section table, so it can only run once the track bundle has
    // loaded, and it comes before InitRegion is given the same file.
    CheckRegionStreamFile(stream);
    TheTrackStreamer.InitRegion(stream, IsSplitScreen());
    TheGameFlowManager.SetSingleFunction(BeginGameFlowLoadTrack, "BeginGameFlowLoadTrack", 0);
}

void BeginGameFlowLoadTrack(int)
{
    LoadingTrace("BeginGameFlowLoadTrack");
    TheTrackLoader.BeginLoading();
}

void TrackLoader::BeginLoading()
{
    LoadingTrace("TrackLoader::BeginLoading");
    TheGameFlowManager.SetState(GAMEFLOW_STATE_LOADING_TRACK);
    Phase = 0;
    TrackInfo::LoadedTrackInfo = TrackInfo::GetTrackInfo(TheRaceParameters.TrackNumber);
    LoadHandler();
}

// Nothing is awaited here: phases 1 and 2 only call the next one, so all three run nested inside
// BeginLoading. The return after the nested call matters, because without it the outer calls would
// build the world models and finish the load again.
void TrackLoader::LoadHandler()
{
    ++Phase;
    LoadingTrace("TrackLoader::LoadHandler");
    TheGameFlowManager.SetWaitingForCallback("TrackLoader::LoadHandler", Phase);
    if (Phase < 3)
    {
        LoadHandler();
        return;
    }
    LOADING_CALL(InitWorldModels());
    TheGameFlowManager.ClearWaitingForCallback();
    FinishedLoading();
}

void TrackLoader::FinishedLoading()
{
    LoadingTrace("TrackLoader::FinishedLoading");
    TheGameFlowManager.SetSingleFunction(BeginWorldLoad, "BeginWorldLoad", 0);
}

void TrackLoader::InitTopologyAndSceneryGroups()
{
    EnableBarrierSceneryGroup(kDoorSceneryGroup, false);
    LOADING_CALL(CloseAllGarageDoors());
}

// Disables the barriers and clears the whole table of enabled groups, not just the door group that
// InitTopologyAndSceneryGroups turns on, so groups enabled elsewhere during a race are reset too.
void TrackLoader::CloseTopologyAndSceneryGroups()
{
    LOADING_CALL(TheTrackPathManager.DisableAllBarriers());
    memset(TheVisibleSectionManager.EnabledGroups, 0, sizeof(TheVisibleSectionManager.EnabledGroups));
    LOADING_CALL(DisableAllSceneryGroups());
}

void InitTopologyAndSceneryGroups()
{
    TheTrackLoader.InitTopologyAndSceneryGroups();
}

void CloseTopologyAndSceneryGroups()
{
    TheTrackLoader.CloseTopologyAndSceneryGroups();
}

// Closing has to come first: in the other order the door group just set up would be wiped again.
void RedoTopologyAndSceneryGroups()
{
    CloseTopologyAndSceneryGroups();
    InitTopologyAndSceneryGroups();
}

// A name the section manager does not know is ignored. The flag goes only to EnableSceneryGroup;
// the group and its barriers are enabled even when it is false, as it is for the doors. The first
// two calls take the hash of the name, the barriers the name itself.
void EnableBarrierSceneryGroup(const char *name, bool flag)
{
    if (!TheVisibleSectionManager.GetGroupInfo(name))
        return;
    const unsigned int hash = bStringHash(name);
    TheVisibleSectionManager.EnableGroup(hash);
    EnableSceneryGroup(hash, flag);
    TheTrackPathManager.EnableBarriers(name);
}

void BeginWorldLoad(int)
{
    LoadingTrace("BeginWorldLoad");
    // The boot loading screen is popped only when the front end was skipped and that screen is in
    // control, so no other package is removed by mistake.
    if (SkipFE && cFEng::mInstance && cFEng::mInstance->IsPackageInControl(LoadingBootName))
        LOADING_CALL(cFEng::mInstance->QueuePackagePop(1));
    LOADING_CALL(eFixUpTables());
    LOADING_CALL(EstablishRemoteQuarnelConnection());
    LOADING_CALL(TheTrackLoader.InitTopologyAndSceneryGroups());
    LOADING_CALL(SunTrackLoader());
    WeHaveCheckedIfMZ2ServerExists = false;

    // The world, render and sound services are set up before the world and the simulation are
    // created; TrackLoader::Unload shuts the simulation down before it restores them.
    LOADING_CALL(WorldConn::InitServices());
    LOADING_CALL(RenderConn::InitServices());
    LOADING_CALL(SoundConn::InitServices());
    if (g_pJVXSound)
        LOADING_CALL(g_pJVXSound->StartSND11());
    LOADING_CALL(StartWorldAnimations());
    DisableSoundUpdate = false;

    // Owned through this global until TrackLoader::Unload deletes it and sets it back to null.
    LOADING_CALL(pCurrentWorld = new World());

    const Sim::eUserMode mode = CalculateSimMode();
    // Career needs all four conditions. A split-screen race, or one started with the front end
    // skipped, runs as "QuickGame" even if the database is in career mode.
    const bool career = !SkipFE && mode != Sim::USER_SPLIT_SCREEN && FEDatabase && FEDatabase->IsCareerMode();
    LoadingTrace("Sim::Init", career ? "CareerGame" : "QuickGame");
    Sim::Init(UCrc32(career ? "CareerGame" : "QuickGame"), mode);

    LOADING_CALL(SimpleModelAnim::Reset());
    LOADING_CALL(OpenVisualTreatment());
    if (IVisualTreatment *treatment = IVisualTreatment::Get())
    {
        // The race look set here is exchanged for the front-end look in TrackLoader::Unload.
        treatment->Reset();
        treatment->State = HEAT_LOOK;
    }
    TheGameFlowManager.SetSingleFunction(WaitForSimulation, "WaitForSimulation", 0);
}

// Registers itself again instead of looping, so control goes back to the caller between two looks
// at the simulation's state.
void WaitForSimulation(int)
{
    LoadingTrace("WaitForSimulation");
    if (Sim::GetState() > Sim::STATE_INITIALIZING)
        TheGameFlowManager.SetSingleFunction(FinishedGameLoading, "FinishedGameLoading", 0);
    else
        TheGameFlowManager.SetSingleFunction(WaitForSimulation, "WaitForSimulation", 0);
}

void FinishedGameLoading(int)
{
    LoadingTrace("FinishedGameLoading");
    TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
    // Car loading must be over before the memory file is released and the car pool defragmented.
    // The loop blocks its caller, so it has to service resource loading itself for the reads to
    // make progress.
    while (TheCarLoader.LoadingInProgress)
    {
        bThreadYield(8);
        ServiceResourceLoading();
    }
    LoadingTrace("UnloadMemoryFile", "Global\\InGameMemoryFile.bin");
    UnloadMemoryFile(InGameMemoryFile);
    InGameMemoryFile = nullptr;
    LOADING_CALL(TheCarLoader.DefragmentPool());
    // Sets the scheduler's clock to now and empties its step bank, so time spent loading is not
    // run as simulation steps. Two seconds at a step of 1/60 s would otherwise count as 120 steps
    // due.
    if (Scheduler::fgScheduler)
        Scheduler::Get().Synchronize(RealTimer);
    if (cFEng::mInstance && (cFEng::mInstance->IsPackageInControl(LoadingControllerScreenPackageName) ||
                             cFEng::mInstance->IsPackageInControl(GetLoadingScreenPackageName())))
        LOADING_CALL(new ELoadingScreenOff());
    StartPlayTime = RealTimer;
    SuspendedPlayTime = Timer(0);
    for (IHud *hud : TheHuds)
        if (hud)
            hud->JoyEnable();
    // Only region, track and world loading borrow the overlay's memory.
    if (CodeOverlayMemoryPoolNumber)
        LOADING_CALL(bMemorySetOverflowPoolNumber(MAIN_MEMORY_POOL, -1));
    // Active only while a race is loaded; TrackLoader::Unload deactivates it again.
    ActivateMemorySponge();
}

void BeginGameFlowUnloadTrack(int mode)
{
    LoadingTrace("BeginGameFlowUnloadTrack");
    // The track goes first: the simulation and the world must be gone before the region's bundles
    // are unloaded beneath them.
    TheTrackLoader.Unload();
    TheRegionLoader.Unload();
    if (mode == 0)
        TheGameFlowManager.LoadFrontend();
    else if (mode == 1)
    {
        SetLeakDetector();
        TheGameFlowManager.LoadTrack();
    }
}

void TrackLoader::Unload()
{
    LoadingTrace("TrackLoader::Unload");
    TheGameFlowManager.SetState(GAMEFLOW_STATE_UNLOADING_TRACK);
    LOADING_CALL(SoundPause(false, eSNDPAUSE_QUITTOFE));
    LOADING_CALL(SetSoundControlState(false, static_cast<eSNDCTLSTATE>(0), "TrackLoader::Unload"));
    if (cFEng::mInstance)
    {
        LOADING_CALL(cFEng::mInstance->QueuePackagePop(1));
        LOADING_CALL(cFEng::mInstance->ServiceFengOnly());
    }
    DeactivateMemorySponge();
    if (g_pJVXSound)
        LOADING_CALL(g_pJVXSound->StopSND11());
    LOADING_CALL(TheAnimPlayer.KillWorldAnimScene(true, true));
    LOADING_CALL(ServiceSpaceNodes());
    LOADING_CALL(ServiceSpaceNodes());
    if (IVisualTreatment *treatment = IVisualTreatment::Get())
    {
        treatment->Reset();
        treatment->State = FE_LOOK;
    }
    LOADING_CALL(CloseVisualTreatment());
    // The simulation stops while the world still exists, and the world is deleted further down.
    LOADING_CALL(Sim::Shutdown());
    LOADING_CALL(SoundConn::RestoreServices());
    LOADING_CALL(RenderConn::RestoreServices());
    delete pCurrentWorld;
    pCurrentWorld = nullptr;
    LOADING_CALL(TheCarLoader.UnloadEverything());
    // Rendering has to finish before the world models are closed, as a frame still being drawn may
    // use them.
    LOADING_CALL(eWaitUntilRenderingDone());
    LOADING_CALL(CloseWorldModels());
    LOADING_CALL(SunTrackUnloader());
    LOADING_CALL(NotifySkyUnloader());
    LOADING_CALL(CloseTopologyAndSceneryGroups());
    LOADING_CALL(CloseSound());
    LOADING_CALL(WorldConn::RestoreServices());
    TheSlotPoolManager.CleanupExpandedSlotPools();
    bWaitUntilAsyncDone(nullptr);
    // Skipping the front end applies to the first race only; from here on a world load can choose
    // career mode.
    SkipFE = 0;
    bDefaultSeed = Joylog::AddOrGetData(bDefaultSeed, 32, JOYLOG_CHANNEL_RANDOM);
}

void RegionLoader::Unload()
{
    LoadingTrace("RegionLoader::Unload");
    TheGameFlowManager.SetState(GAMEFLOW_STATE_UNLOADING_REGION);
    // Streamed sections are dropped before the world and the region's bundles go.
    LOADING_CALL(TheTrackStreamer.HibernateStreamingSections());
    LOADING_CALL(TheTrackStreamer.UnloadEverything());
    LOADING_CALL(gEmitterSystem.KillEverything());
    if (WWorld::IsPresent())
        LOADING_CALL(WWorld::Get()->Close());
    // Waits for outstanding sound loads before the in-game sound is unloaded. Nothing else drives
    // them here, so each pass updates the sound system and services the file queue. Without a
    // sound system the loop is skipped.
    while (g_pJVXSound && g_pJVXSound->AreResourceLoadsPending())
    {
        g_pJVXSound->Update(0.1f);
        ServiceQueuedFiles();
    }
    LOADING_CALL(UnloadSorqInGame());
    LOADING_CALL(UnloadSkyTextures());
    for (const char *pack : kInGameStreamingTexturePacks)
    {
        LoadingTrace("eUnloadAllStreamingTextures", pack);
        eUnloadAllStreamingTextures(pack);
    }
    // Bundles are released in the reverse of their load order, and so are the two virtual memory
    // files after them.
    UnloadTracedResourceFile(pResourceRegion);
    UnloadTracedResourceFile(pResourceInGameB);
    UnloadTracedResourceFile(pResourceInGameSplitScreen);
    UnloadTracedResourceFile(pResourceInGameA);
    UnloadTracedVirtualMemoryFile(pResourceRegion_VM);
    UnloadTracedVirtualMemoryFile(pResourceInGameB_VM);
    LOADING_CALL(TheTrackStreamer.MakeSpaceInPool(1, true));
    LOADING_CALL(LoadLanguageResources(true, false, false, false));
    TrackInfo::LoadedTrackInfo = TrackInfo::GetTrackInfo(0);
    TheSlotPoolManager.CleanupExpandedSlotPools();
    LOADING_CALL(CodeOverlayUnloadingGame());
    bFileFlushCachedFiles();
}

// The flag makes each change happen once, however many frames the streamer stays behind. Raising
// the bar needs an active simulation; lowering it asks only the streamer, so the pause is released
// whatever state the simulation is in.
void HandleTrackStreamerLoadingBar()
{
    if (TrackStreamerLoadingBarUp)
    {
        if (!TheTrackStreamer.CheckLoadingBar())
        {
            LOADING_CALL(new EFadeScreenOff(kLoadingBarFadeArg));
            LOADING_CALL(FEManager::Get()->RequestUnPauseSimulation(kLoadingBarPauseName));
            TrackStreamerLoadingBarUp = false;
        }
    }
    else if (Sim::GetState() == Sim::STATE_ACTIVE && TheTrackStreamer.CheckLoadingBar())
    {
        LOADING_CALL(FEManager::Get()->RequestPauseSimulation(kLoadingBarPauseName));
        LOADING_CALL(new EFadeScreenOn(true));
        TrackStreamerLoadingBarUp = true;
    }
}
