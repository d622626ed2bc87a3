/*
 * Starts, services and stops the presentation-side systems around a loaded track, and holds the
 * current world, the race parameters and the time of day. The subsystem object hands World_Init
 * and World_Shutdown to the simulation, while World_Service and World_RestoreProps are called from
 * outside. These four functions are ordered lists of calls into other systems, each announced
 * through Log just before it runs, so the last name a hook receives is the step in progress. Keep
 * the names and their order in step with the calls.
 */
#include "track/world_service.h"

#include "anim/world_anim_entry.h"
#include "base/bmath.h"
#include "base/memory_pool.h"
#include "camera/camera_mover.h"
#include "camera/camera_startup.h"
#include "camera/cubic_camera_mover.h"
#include "cars/car_loader_entry.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gmanager.h"
#include "gameplay/inis.h"
#include "main/camera_shake.h"
#include "main/timer.h"
#include "physics/iexplosion.h"
#include "physics/iscenery_model.h"
#include "physics/smokeable_spawner.h"
#include "sim/imodel.h"
#include "sim/isimable.h"
#include "sim/sim_subsystem.h"
#include "track/clans.h"
#include "track/rain.h"
#include "track/skids.h"
#include "track/space_node.h"
#include "track/track_path.h"
#include "track/track_startup.h"
#include "track/track_streamer.h"
#include "track/visible_section.h"

#include <cctype>

World *pCurrentWorld = nullptr;
RaceParameters TheRaceParameters;
bool g_tweakIsDragRace = false;
eTimeOfDay gTheTimeOfDay = eTOD_MIDDAY;
eTimeOfDay desiredTOD = eTOD_MIDDAY;
// At 0 a requested time of day stays pending in desiredTOD and gTheTimeOfDay keeps its value.
int TimeOfDaySwapEnable = 1;

namespace
{
constexpr int kWorldLoopCounterAfterShutdown = 100000;
constexpr unsigned int kNonRaceExclusion = 0x4; // scenery instances left out of races
constexpr int kAllSections = -1;

WorldCallLogHook gCallLog = nullptr;

void Log(const char *call)
{
    if (gCallLog)
        gCallLog(call);
}

bool EqualsIgnoringCase(const char *a, const char *b)
{
    // The cast is needed because toupper is undefined for negative char values.
    for (; *a && *b; ++a, ++b)
        if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b)))
            return false;
    // The loop stops at the first end, so the strings match only if both ended: "ab" against "abc"
    // compares the terminator with 'c' and fails.
    return *a == *b;
}

// The tweak can turn drift behaviour on for any race, but cannot turn it off for a real drift
// race.
bool IsDriftRace()
{
    return TheRaceParameters.bDriftRaceFlag || g_tweakIsDriftRace;
}

// Restoring and killing may take objects off the live lists, so each pass works on a copy.
template <typename T, unsigned int N>
unsigned int Snapshot(const T &list, typename T::value_type (&out)[N])
{
    unsigned int n = 0;
    // Never writes past the array; the result is the number of entries actually filled, and
    // callers must loop to that, not to N.
    for (auto *item : list)
        if (n < N)
            out[n++] = item;
    return n;
}

void RestoreScenery()
{
    IModel *models[UTL::Limits::kModels];
    const unsigned int n = Snapshot(IModel::GetList(), models);
    for (unsigned int i = 0; i < n; ++i)
    {
        ISceneryModel *scenery = nullptr;
        // Models without the scenery interface are passed over.
        if (models[i]->QueryInterface(&scenery))
            scenery->RestoreScene();
    }
}

void KillExplosions()
{
    IExplosion *explosions[UTL::Limits::kExplosions];
    const unsigned int n = Snapshot(IExplosion::GetList(), explosions);
    for (unsigned int i = 0; i < n; ++i)
    {
        ISimable *simable = nullptr;
        // An explosion is killed through its simulation object; one that does not offer that
        // interface is left alone.
        if (explosions[i]->QueryInterface(&simable))
            simable->Kill();
    }
}

void HideNonRaceSmackables()
{
    IModel *models[UTL::Limits::kModels];
    const unsigned int n = Snapshot(IModel::GetList(), models);
    for (unsigned int i = 0; i < n; ++i)
        HideNonRaceSmackable(models[i]);
}
} // namespace

Sim::SubSystem gWorldSubSystem("World", &World_Init, &World_Shutdown);

World::World()
{
    WorldRandomSeed = static_cast<uint32_t>(bRandom(0x7FFFFFFF));
    // The newest World becomes the current one and the destructor clears the pointer
    // unconditionally, so only one World should exist at a time.
    pCurrentWorld = this;
    ResetTimeScale();
}

World::~World()
{
    CarList.DeleteAllElements();
    pCurrentWorld = nullptr;
}

void World::ResetTimeScale()
{
    // A pending callback is dropped without being called.
    TimeScaleCallback = nullptr;
    TimeScaleCallbackParam = 0;
    fTimeScale = 1.0f;
    fTimeToRemainPaused = 0.0f;
    fTimeScaleTimer = 0.0f;
}

void RaceParameters::InitWithDefaults()
{
    *this = RaceParameters();
}

eTimeOfDay GetCurrentTimeOfDay()
{
    return gTheTimeOfDay;
}

const char *GetTimeOfDaySuffix(eTimeOfDay tod)
{
    switch (tod)
    {
    case eTOD_SUNSET: return "_Sunset";
    case eTOD_MIDDAY: return "";
    default: return "THIS_IS_NOT_A_TIME_OF_DAY_SUFFIX";
    }
}

bool NeedsSeperateTODStreamingFile(const char *platform)
{
    if (platform == nullptr)
        return false;
    return EqualsIgnoringCase(platform, kTODStreamingPlatformA) || EqualsIgnoringCase(platform, kTODStreamingPlatformB);
}

void ApplyTimeOfDayTickOver()
{
    if (TimeOfDaySwapEnable != 0 && desiredTOD != gTheTimeOfDay)
        gTheTimeOfDay = desiredTOD;
}

// The time of day changes only when gameplay ends (ApplyTimeOfDayTickOver); kept empty on purpose.
void TickOverTimeOfday() {}

void EstablishRemoteQuarnelConnection() {}

void WorldSetCallLog(WorldCallLogHook hook)
{
    gCallLog = hook;
}

void World_Init()
{
    Log("ResetWorldTime");
    // Time is reset before any other system starts; World_Shutdown resets it again.
    ResetWorldTime();
    Log("ICEManager::Resolve");
    TheICEManager.Resolve();
    Log("EstablishRemoteQuarnelConnection");
    EstablishRemoteQuarnelConnection();
    Log("TrackPathInitRemoteQuarnelConnection");
    TrackPathInitRemoteQuarnelConnection();
    Log("InitCarEffects");
    InitCarEffects();
    Log("InitClans");
    InitClans();
    // The counts in the text are written by hand and must be changed together with kDriftRaceSkids
    // and kNormalRaceSkids.
    Log(IsDriftRace() ? "InitSkids(512)" : "InitSkids(128)");
    InitSkids(IsDriftRace() ? kDriftRaceSkids : kNormalRaceSkids);
    Log("ResetCameraShakers");
    ResetCameraShakers();
    Log("CameraMoverRestartRace");
    CameraMoverRestartRace();
    Log("InitVisibleZones");
    InitVisibleZones();
    Log("TrackPathManager::ResetZoneVisitInfos");
    TheTrackPathManager.ResetZoneVisitInfos();
    Log("SetRainBase");
    SetRainBase();
}

void World_Shutdown()
{
    Log("bVerifyPoolIntegrity");
    // The pools are checked before the closing calls below start to release things.
    bVerifyPoolIntegrity(0);
    Log("CloseVisibleZones");
    // Visible zones, opened after clans, skids and car effects, are closed first; car effects,
    // opened before the others, are closed last.
    CloseVisibleZones();
    Log("CloseClans");
    CloseClans();
    Log("CloseSkids");
    CloseSkids();
    Log("CloseCarEffects");
    CloseCarEffects();
    Log("ResetWorldTime");
    ResetWorldTime();
    // Set after ResetWorldTime so that the reset cannot overwrite it.
    WorldLoopCounter = kWorldLoopCounterAfterShutdown;
}

void World_Service()
{
    // INIS and the gameplay manager may be absent; their steps are then skipped and not logged.
    if (INIS *nis = INIS::Get())
    {
        Log("INIS::ServiceLoads");
        nis->ServiceLoads();
    }
    Log("ServiceSpaceNodes");
    ServiceSpaceNodes();
    Log("TrackStreamer::ServiceGameState");
    TheTrackStreamer.ServiceGameState();
    if (GManager *gameplay = GManager::Get())
    {
        Log("GManager::NotifyWorldService");
        // Runs after the streamer's service, so gameplay is notified once this frame's streaming
        // step is done.
        gameplay->NotifyWorldService();
    }
    // Logged even when no vehicle selection exists, so this name alone does not show that Service
    // ran.
    Log("DebugVehicleSelection::Service");
    if (DebugVehicleSelection::mThis)
        DebugVehicleSelection::mThis->Service();
    Log("DebugWorld::Service");
    DebugWorld::Service();
}

void HideNonRaceSmackable(IModel *model)
{
    ISceneryModel *scenery = nullptr;
    // Null is accepted. The order of the tests matters: scenery may be used only after
    // QueryInterface has succeeded.
    if (model != nullptr && model->QueryInterface(&scenery) && scenery->IsExcluded(kNonRaceExclusion))
        model->ReleaseModel();
}

void World_RestoreProps()
{
    Log("RestoreScene");
    // Restoring comes before hiding: it covers all scenery, including instances excluded from
    // races, which the later step releases again.
    RestoreScenery();
    Log("KillExplosions");
    KillExplosions();
    // Exists is asked before Get. Outside the racing play mode the excluded props stay in the
    // world.
    if (GRaceStatus::Exists() && GRaceStatus::Get()->GetPlayMode() == GRaceStatus::kPlayMode_Racing)
    {
        Log("HideNonRaceSmackables");
        HideNonRaceSmackables();
    }
    if (GManager *gameplay = GManager::Get())
    {
        Log("GManager::RestorePursuitBreakerIcons");
        gameplay->RestorePursuitBreakerIcons(kAllSections);
    }
    Log("ResetWorldAnimations");
    ResetWorldAnimations();
    Log("ResetPropTimers");
    TheSmokeableSections.ResetPropTimers();
}
