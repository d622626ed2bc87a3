/*
 * Loads the front end as a chain of steps, from Begin through Part1, Part2 and Part3 to a polling
 * wait and End, and tears it down again in one blocking pass that ends by queuing the track load.
 * As far as Part3 a step goes on through a completion callback while the manager is marked as
 * waiting; after it, each step is queued as the manager's single function. Begin leaves the two
 * bundle records and a refused-package count in file-level variables, and Part1 checks them, so
 * Part1 relies on Begin having run first.
 */
#include "main/fe_load.h"

#include "audio/loading_sound_entry.h"
#include "base/bstring.h"
#include "base/slot_pool.h"
#include "cars/car_loader_entry.h"
#include "data/bfile.h"
#include "data/queued_file.h"
#include "data/resource_file.h"
#include "data/vm_file.h"
#include "events/loading_screen_events.h"
#include "main/code_overlay.h"
#include "main/game_flow.h"
#include "main/global_load.h"
#include "main/loading_trace.h"
#include "main/main_program.h"
#include "main/mini_main_loop_entry.h"
#include "menus/loading_tips_entry.h"
#include "render/loading_render_entry.h"
#include "render/render_tables.h"
#include "track/loading_track_entry.h"
#include "track/track_streamer.h"
#include "ui/fe_package_manager.h"
#include "ui/loading_fe_entry.h"

// Held from the start of the load until the unload hands it back and clears it.
VMFile *pFrontEndVirtualMemBundle = nullptr;

namespace
{
constexpr int kFrontEndPool7AllocFlags = 0x2007; // pool 7, 128-byte alignment

constexpr const char *kFrontA = "FRONTEND\\FRONTA.BUN";
constexpr const char *kFrontB = "FRONTEND\\FRONTB.LZC";
// The bundles being loaded, until their load is checked, and the UI package chunks refused before.
ResourceFile *sFrontA = nullptr;
ResourceFile *sFrontB = nullptr;
// A baseline, not a total: Part1 looks only for a change, so packages refused before this load do
// not stop it.
unsigned int sRefusedPackagesBefore = 0;

// A null bundle passes: Part1 also runs when a record could not be created, and then there is no
// load error to read.
void StopOnRefusedFrontEndBundle(const ResourceFile *bundle, const char *name)
{
    if (bundle && bundle->LoadError != RESOURCE_FILE_ERROR_NONE)
        MainStopOnRefusedDiscFile(name, ResourceFileErrorText(bundle->LoadError));
}

// Adapts the step, which takes an int, to the signature of a load's completion callback.
void Part1Callback(void *)
{
    GameFlowLoadingFrontEndPart1(0);
}

void Part2Callback(void *)
{
    GameFlowLoadingFrontEndPart2(0);
}
} // namespace

void BeginGameFlowLoadingFrontEnd(int)
{
    LoadingTrace("BeginGameFlowLoadingFrontEnd");
    TheGameFlowManager.SetState(GAMEFLOW_STATE_LOADING_FRONTEND);
    LOADING_CALL(TheRaceParameters.InitWithDefaults());
    LOADING_CALL(new ELoadingScreenOn(0));
    for (bool &request : FEManager::Get()->bWantControllerError)
        request = false;
    LOADING_CALL(MiniMainLoop());
    LOADING_CALL(TheCarLoader.SetLoadingMode(CarLoader::MODE_FRONT_END, 0));
    LOADING_CALL(CodeOverlayLoadingFrontend(nullptr, 0));
    LoadingTrace("LoadFileIntoVirtualMemory", "FRONTEND\\FRONTB_VM_NGC.LZC");
    pFrontEndVirtualMemBundle = LoadFileIntoVirtualMemory("FRONTEND\\FRONTB_VM_NGC.LZC", true, true);
    LOADING_CALL(LoadLanguageResources(true, true, false, false));
    LoadingTrace("LoadResourceFile", "FRONTEND\\FRONTA.BUN");
    // Read before either bundle is queued, so that a refusal in either shows as a difference: 2
    // here and 3 in Part1 means one package was refused in between.
    sRefusedPackagesBefore = FEPackageManager::GetUnusableChunkCount();
    // Bundle A gets no callback of its own. It is queued ahead of B, so B's completion stands for
    // both.
    sFrontA = CreateResourceFile(kFrontA, RESOURCE_FILE_FRONTEND, 0, 0, 0);
    if (sFrontA)
    {
        sFrontA->SetRequired();
        sFrontA->BeginLoading(nullptr, nullptr);
    }
    // Marked before B is started, because the path without a record calls Part1 directly. Part1
    // sets its own wait, which a later mark here would overwrite.
    TheGameFlowManager.SetWaitingForCallback("GameFlowLoadingFrontEndPart1", 0);
    LoadingTrace("LoadResourceFile", "FRONTEND\\FRONTB.LZC");
    ResourceFile *frontB = CreateResourceFile(kFrontB, RESOURCE_FILE_FRONTEND, 9, 0, 0);
    sFrontB = frontB;
    if (!frontB)
    {
        // No record: nothing will call back, so the chain goes on without the bundle.
        GameFlowLoadingFrontEndPart1(0);
        return;
    }
    frontB->SetRequired();
    frontB->SetAllocationParams(kFrontEndPool7AllocFlags, "FRONTEND\\FRONTB.LZC");
    frontB->BeginLoading(Part1Callback, nullptr);
    // From here the record goes by the .BUN name, while the file on disc is the .LZC. Part1 has to
    // translate back when it reports a refused package.
    RenameResourceFile(frontB, "FRONTEND\\FRONTB.BUN");
}

void GameFlowLoadingFrontEndPart1(int)
{
    LoadingTrace("GameFlowLoadingFrontEndPart1");
    // Both bundles are in (they finish in the order they were queued): the front end's packages
    // and the garage are in them, and without them the boot would stand on its first screen.
    StopOnRefusedFrontEndBundle(sFrontA, kFrontA);
    StopOnRefusedFrontEndBundle(sFrontB, kFrontB);
    // The bundles' chunks fit, but a package in one was refused or has no name: the screen that
    // pushes it would wait for it for ever. The compressed bundle goes by its loaded name, not the disc's.
    const char *refused = FEPackageManager::GetLastUnusableFile();
    // Picks the disc file to name. A refused file equal to B's loaded name FRONTEND\FRONTB.BUN is
    // reported as FRONTEND\FRONTB.LZC, another non-empty name is reported as it is, and an empty
    // one falls back to bundle A. B is tested for null first because its record may not exist.
    if (FEPackageManager::GetUnusableChunkCount() != sRefusedPackagesBefore)
        MainStopOnMissingDiscFile(sFrontB && bStrICmp(refused, sFrontB->Filename) == 0 ? kFrontB
                                  : refused[0] != '\0'                                 ? refused
                                                                                       : kFrontA,
                                  "a UI package in it is refused");
    // Only the checks above needed these pointers. The records live on until the unload finds them
    // by their type.
    sFrontA = sFrontB = nullptr;
    // Set before the garage load, which may run its callback before it returns.
    TheGameFlowManager.SetWaitingForCallback("GameFlowLoadingFrontEndPart2", 0);
    GameFlowLoadGarageScreen(Part2Callback, nullptr);
}

// The callback is run directly when no record can be created, so a chain waiting on it still moves
// on; otherwise it goes to the load. A caller must therefore have its state ready before calling.
void GameFlowLoadGarageScreen(void (*callback)(void *param), void *param)
{
    FEManager *manager = FEManager::Get();
    const char *garage = manager->GetGarageNameFromType();
    LoadingTrace("LoadResourceFile", garage);
    manager->mGarageBackground = CreateResourceFile(garage, RESOURCE_FILE_FRONTEND, 0, 0, 0);
    if (!manager->mGarageBackground)
    {
        if (callback)
            callback(param);
        return;
    }
    manager->mGarageBackground->SetAllocationParams(kFrontEndPool7AllocFlags, garage);
    manager->mGarageBackground->BeginLoading(callback, param);
}

void GameFlowLoadingFrontEndPart2(int)
{
    LoadingTrace("GameFlowLoadingFrontEndPart2");
    TheGameFlowManager.SetWaitingForCallback("GameFlowLoadingFrontEndPart2", 0);
    LOADING_CALL(LoadSorqFrontEnd(GameFlowLoadingFrontEndPart3, 0));
}

void GameFlowLoadingFrontEndPart3(int)
{
    LoadingTrace("GameFlowLoadingFrontEndPart3");
    // Queuing a function lowers the waiting flag but leaves the callback's name and phase; this
    // clears those too.
    TheGameFlowManager.ClearWaitingForCallback();
    LoadingTips::mDoneLoading = true;
    TheGameFlowManager.SetSingleFunction(DelayWaitForLoadingScreen, "Delay wait for Frontennd\n", 0);
}

// Polls by queuing itself again, which Service limits to one run per call. Once the tips are done
// it queues End instead, and as that is a different function it runs within the same Service call.
void DelayWaitForLoadingScreen(int)
{
    LoadingTrace("DelayWaitForLoadingScreen");
    if (LoadingTips::mDoneShowingLoadingTips)
        TheGameFlowManager.SetSingleFunction(EndGameFlowLoadingFrontEnd, "EndGameFlowLoadingFrontEnd", 0);
    else
        TheGameFlowManager.SetSingleFunction(DelayWaitForLoadingScreen, "Delay wait for Frontennd\n", 0);
}

// The tables, environment map, car effects and garage loaders are set up before StartFE. The state
// changes only after it, so IsInFrontend stays false until the front end has been started.
void EndGameFlowLoadingFrontEnd(int)
{
    LoadingTrace("EndGameFlowLoadingFrontEnd");
    LOADING_CALL(eFixUpTables());
    LOADING_CALL(eInitFEEnvMapPlat());
    LOADING_CALL(InitCarEffects());
    LOADING_CALL(InitGarageCarLoaders());
    LOADING_CALL(new ELoadingScreenOff());
    LOADING_CALL(FEManager::Get()->StartFE());
    TheGameFlowManager.SetState(GAMEFLOW_STATE_IN_FRONTEND);
    if (g_pJVXSound)
        LOADING_CALL(g_pJVXSound->StartSND11());
}

void BeginGameFlowUnloadingFrontEnd(int)
{
    LoadingTrace("BeginGameFlowUnloadingFrontEnd");
    TheGameFlowManager.SetState(GAMEFLOW_STATE_UNLOADING_FRONTEND);
    if (g_pJVXSound)
        LOADING_CALL(g_pJVXSound->StopSND11());
    // Rendering has to finish before the steps below take away what a frame in progress may still
    // be using.
    LOADING_CALL(eWaitUntilRenderingDone());
    LOADING_CALL(FEManager::Get()->StopFE());
    LOADING_CALL(eRemoveFEEnvMapPlat());
    LOADING_CALL(CleanUpGarageCarLoaders());
    LOADING_CALL(TheCarLoader.UnloadEverything());
    // The fade screen is created only if there is something to wait for. The loop keeps running
    // MiniMainLoop so that the program goes on being serviced while the file loads.
    if (TheTrackStreamer.IsPermFileLoading())
    {
        LOADING_CALL(new EFadeScreenOn(true));
        while (TheTrackStreamer.IsPermFileLoading())
            MiniMainLoop();
        // The package may not be on the stack, or the engine may not exist, so both are tested
        // before the pop.
        if (cFEng::mInstance && cFEng::mInstance->IsPackagePushed("FadeScreen.fng"))
            LOADING_CALL(cFEng::mInstance->PopNoControlPackage("FadeScreen.fng"));
    }
    // Lets the queued reads end before the memory below is released.
    BlockWhileQueuedFileBusy();
    LOADING_CALL(NotifySkyUnloader());
    LOADING_CALL(CloseCarEffects());
    LOADING_CALL(UnloadSorqFrontEnd());
    // The garage background is one of the front-end files that the loop below unloads, so the
    // manager's pointer to it is dropped first.
    FEManager::Get()->mGarageBackground = nullptr;
    // Searches afresh each time, so no iterator outlives an unload. It takes both bundles and the
    // garage without needing their pointers, and ends when no file of this type is left.
    while (ResourceFile *file = FindResourceFile(RESOURCE_FILE_FRONTEND))
    {
        LoadingTrace("UnloadResourceFile", file->Filename);
        UnloadResourceFile(file);
    }
    LoadingTrace("UnloadFileFromVirtualMemory", "FRONTEND\\FRONTB_VM_NGC.LZC");
    UnloadFileFromVirtualMemory(pFrontEndVirtualMemBundle);
    pFrontEndVirtualMemBundle = nullptr;
    LOADING_CALL(LoadLanguageResources(true, false, false, false));
    LOADING_CALL(gEmitterSystem.KillEverything());
    TheSlotPoolManager.CleanupExpandedSlotPools();
    UnloadFrontEndVault();
    LOADING_CALL(CodeOverlayUnloadingFrontend());
    bWaitUntilAsyncDone(nullptr);
    bFileFlushCachedFiles();
    // Queues the region load. This function itself runs as a queued step, so Service goes straight
    // on to it.
    TheGameFlowManager.LoadTrack();
}
