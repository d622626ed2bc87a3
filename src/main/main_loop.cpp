/*
 * Brings the program's layers up in order, then turns measured time into main loop passes.
 * InitializeEverything runs four stages, MainLoopStart sets the time base, and MainLoopPass
 * decides from the ticker whether enough time has gone by to call MainLoop. Within a pass, real
 * time goes to the scheduler, the time it simulated goes to Main_AnimateFrame, and the time that
 * consumed becomes the world step. MiniMainLoop is a reduced pass with the simulation suspended.
 * When an input recording is captured or replayed, the random seed and a few checksums pass
 * through it in a fixed order.
 */
#include "main/main_loop.h"

#include "anim/anim_startup.h"
#include "attrib/database.h"
#include "attrib/vault.h"
#include "audio/audio_startup.h"
#include "audio/sound_control.h"
#include "base/blist.h"
#include "base/bmath.h"
#include "base/bprintf.h"
#include "base/fastmem.h"
#include "base/memory_pool.h"
#include "base/message_system.h"
#include "base/shared_string.h"
#include "base/support_startup.h"
#include "base/umath.h"
#include "camera/camera_startup.h"
#include "cars/cars_startup.h"
#include "core/platform.h"
#include "data/bfile.h"
#include "data/queued_file.h"
#include "data/resource_file.h"
#include "gameplay/gameplay_startup.h"
#include "input/io_module.h"
#include "input/joylog.h"
#include "main/config_item.h"
#include "main/event_queue.h"
#include "main/event_sequencer.h"
#include "main/game_flow.h"
#include "main/global_load.h"
#include "main/main_program.h"
#include "main/region_load.h"
#include "main/override_stack.h"
#include "main/scheduler.h"
#include "main/timer.h"
#include "main/unit_startup.h"
#include "physics/ivehicle.h"
#include "physics/physics_startup.h"
#include "profile/profile_startup.h"
#include "render/display_frame.h"
#include "render/render_startup.h"
#include "sim/istate_manager.h"
#include "sim/sim.h"
#include "track/track_startup.h"
#include "track/track_streamer.h"
#include "ui/fe_manager.h"
#include "ui/fe_package_manager.h"
#include "ui/ui_startup.h"
#include "vehicle/vehicle_startup.h"
#include "world/wworld.h"

#include <bit>
#include <cstdint>

int ExitTheGameFlag = 0;
int Tweak_FullSpeedMode = 0;
// Drawn frames still to be left out; Main_SkipFrame raises it and Main_DisplayFrame counts it
// down.
int gFramesToSkip = 0;
int TweakerPauseCamera = 0;
// Seconds the cameras have not been given yet. It carries over when Main_AnimateFrame returns
// before updating them.
float camera_dt = 0.0f;
// With last_render_frame_animated, marks the simulation tick and drawn frame last animated. Both
// must have changed before the services are given time again.
int last_sim_tick_animated = 0;
int last_render_frame_animated = 0;
// Ticker value from which the next pass is measured.
unsigned int loop_ticker = 0;

namespace
{
MainCallLogHook gCallLog = nullptr;

// Called ahead of the step it names, so the last name logged is the step in progress if one never
// returns.
void Log(const char *call, float seconds = 0.0f)
{
    if (gCallLog)
        gCallLog(call, seconds);
}

// The longest frame handed to MainLoop; the real-time step then applies its own tighter clamp.
constexpr float kMaxFrameMilliseconds = 32000.0f;

// Order matters here: the ticker is started before loop_ticker is read from it, and the input
// recording is opened before SeedRandomNumber, which reads the seed from it or writes the seed to
// it.
void InitCoreLayers(int argc, char **argv)
{
    Log("UFoundation_AssertMessage = Main_MyAssert");
    UFoundation_AssertMessage = Main_MyAssert;
    Log("bReserveMemoryPool(7)");
    bReserveMemoryPool(7);
    Log("bReserveMemoryPool(8)");
    bReserveMemoryPool(8);
    Log("bMemoryCreatePersistentPool(0x1000)");
    bMemoryCreatePersistentPool(0x1000);
    Log("bInitTicker(60000.0)");
    bInitTicker(60000.0f);
    loop_ticker = bGetTicker();
    Log("bInitSharedStringPool(0x8000)");
    bInitSharedStringPool(0x8000);
    Log("InitPlatform");
    InitPlatform();
    Log("FirstBreakpoint");
    FirstBreakpoint();
    Log("bMathTimingTest");
    bMathTimingTest();
    Log("DemoDiscManager::Init");
    TheDemoDiscManager.Init(argc, argv);
    Log("bPListInit(0x1800)");
    bPListInit(0x1800);
    Log("InitConfig");
    InitConfig();
    Log("InitJoylog");
    InitJoylog();
    Log("SeedRandomNumber");
    SeedRandomNumber();
    Log("InitQueuedFiles");
    InitQueuedFiles();
}

// The resource loader has to be up before LoadGlobalAChunks, which waits on it, and FEManager
// before BootLoadingScreen, which updates it. InitBigFiles comes before LoadGlobalChunks, which
// does the bulk of the disc reading.
void InitPresentationAndData()
{
    Log("emEventManagerInit");
    emEventManagerInit();
    Log("eMathInit");
    eMathInit();
    Log("eInitEngine");
    eInitEngine();
    Log("InitDisplaySystem");
    InitDisplaySystem();
    Log("EmitterSystem::Init");
    EmitterSystem::Init();
    Log("InitResourceLoader");
    InitResourceLoader();
    Log("InitializeSoundDriver");
    InitializeSoundDriver();
    Log("FEPackageManager::Init");
    FEPackageManager::Init();
    Log("LoadGlobalAChunks");
    LoadGlobalAChunks();
    Log("FEManager::Init");
    FEManager::Init();
    Log("BootLoadingScreen");
    BootLoadingScreen();
    Log("InitBigFiles");
    InitBigFiles();
    Log("InitMemoryCard");
    InitMemoryCard();
    Log("LoadGlobalChunks");
    LoadGlobalChunks();
    Log("InitFrontendDatabase");
    InitFrontendDatabase();
}

void InitInputAndFramework()
{
    Log("IOModule::Initialize");
    IOModule::GetIOModule()->Initialize();
    Log("FEManager::InitInput");
    FEManager::InitInput();
    Log("IOModule::EnableUpdating(true)");
    IOModule::GetIOModule()->EnableUpdating(true);
    Log("EventManager::Init");
    EventManager::Init();
    Log("Vexil::System::Init");
    Vexil::System::Init();
    Log("Scheduler::Init", 1.0f / 60.0f);
    Scheduler::Init(1.0f / 60.0f);
    Log("WWorld::Init");
    WWorld::Init();
    Log("EventSequencer::Init", 0.0f);
    EventSequencer::Init(0.0f);
    // Drops the front-end vault that LoadGlobalChunks loaded. The steps from InitFrontendDatabase
    // to here run with it present; the game layers that follow do not.
    Log("UnloadFrontEndVault");
    UnloadFrontEndVault();
}

void InitGameLayers()
{
    Log("GManager::Init(GLOBAL\\GAMEPLAY.BIN)");
    Attrib::VaultError gameplayError;
    // The pack's table comes from GAMEPLAY.LZC: a disc with both that refuses them stops here.
    if (!GManager::Init("GLOBAL\\GAMEPLAY.BIN", &gameplayError) && bFileExists("GLOBAL\\GAMEPLAY.LZC"))
    {
        // Either file may be the damaged one: the line names both.
        char why[sizeof(gameplayError.mText) + 48];
        // The fixed words take 38 characters, so the 48 extra bytes hold them and a full error
        // text.
        bSNPrintf(why, sizeof(why), "with its index \"GLOBAL\\GAMEPLAY.LZC\": %s", gameplayError.mText);
        MainStopOnRefusedDiscFile("GLOBAL\\GAMEPLAY.BIN", why);
    }
    Log("GRaceDatabase::Init");
    GRaceDatabase::Init();
    Log("GManager::InitializeRaceStreaming");
    // A failed GManager::Init is tolerated when GAMEPLAY.LZC is absent, so there may be no manager
    // at this point.
    if (GManager::Get())
        GManager::Get()->InitializeRaceStreaming();
    Log("GInfractionManager::Init");
    GInfractionManager::Init();
    Log("SmokeableSpawner::Init");
    SmokeableSpawner::Init();
    Log("InitCarRender");
    InitCarRender();
    Log("InitStandardModels");
    InitStandardModels();
    Log("InitCarLoader");
    InitCarLoader();
    Log("InitVehicleDamage");
    InitVehicleDamage();
    Log("DebugVehicleSelection::Init");
    DebugVehicleSelection::Init();
    Log("DebugWorld::Init");
    DebugWorld::Init();
    Log("InitStomper");
    InitStomper();
    Log("Physics::Info::Init");
    Physics::Info::Init();
    Log("InitAnimCtrls");
    InitAnimCtrls();
    Log("InitSpaceNodes");
    InitSpaceNodes();
    Log("ICEManager::Init");
    TheICEManager.Init();
    Log("FastMem::Lock");
    gFastMem.Lock();
}

void UpdateCameras(float seconds)
{
    Log("CameraAI::Update", seconds);
    CameraAI::Update(seconds);
    Log("Camera::UpdateAll", seconds);
    Camera::UpdateAll(seconds);
}

// Adds up the low 16 bits of each coordinate's float pattern, wrapping at 65536. Those are the
// finest bits, so a tiny drift shows: 1.0f is 0x3F800000 and adds 0, while the next float up,
// 0x3F800001, adds 1. The order of the vehicles does not affect the sum.
uint16_t VehiclePositionSum()
{
    uint16_t sum = 0;
    for (IVehicle *vehicle : IVehicle::GetList(VEHICLE_ALL))
    {
        const UMath::Vector3 &p = vehicle->GetPosition();
        sum = static_cast<uint16_t>(sum + (std::bit_cast<uint32_t>(p.x) & 0xFFFF));
        sum = static_cast<uint16_t>(sum + (std::bit_cast<uint32_t>(p.y) & 0xFFFF));
        sum = static_cast<uint16_t>(sum + (std::bit_cast<uint32_t>(p.z) & 0xFFFF));
    }
    return sum;
}
} // namespace

// A null hook turns the log off.
void MainSetCallLog(MainCallLogHook hook)
{
    gCallLog = hook;
}

// The console's first block is 0x11F400 bytes. Objects holding pointers are up to twice as large
// on a 64-bit host, so this build starts with twice that; the rules of carving are unchanged.
void FastMemEmergencyInitialization(unsigned &bytes, const char *&name, unsigned &expansionSize, unsigned &trackMax)
{
    constexpr unsigned kHostFastMemFirstBlockBytes = 2 * 0x11F400;
    constexpr unsigned kFastMemExpansionBytes = 0x2000;
    constexpr unsigned kFastMemTrackMax = 0x200;
    bytes = kHostFastMemFirstBlockBytes;
    name = "gFastMem";
    expansionSize = kFastMemExpansionBytes;
    trackMax = kFastMemTrackMax;
}

// The stages depend on one another and must keep this order. For example, the second loads the
// front-end vault and the third unloads it.
void InitializeEverything(int argc, char **argv)
{
    InitCoreLayers(argc, argv);
    InitPresentationAndData();
    InitInputAndFramework();
    InitGameLayers();
}

// One full pass. elapsedMilliseconds is real time, turned into seconds for the real-time step: 20
// ms becomes 0.02. The pass prepares the real and world steps near its start and advances both
// clocks only near its end, so the services in between work within one step.
void MainLoop(float elapsedMilliseconds)
{
    static int PrintFreeMem = 0;
    Log("MainLoopBreakpoint");
    MainLoopBreakpoint();
    Log("PrepareRealTimestep", elapsedMilliseconds * 0.001f);
    PrepareRealTimestep(elapsedMilliseconds * 0.001f);
    Log("bSyncTaskRun");
    bSyncTaskRun();
    Log("IOModule::Update");
    IOModule::GetIOModule()->Update();
    Log("Scheduler::Run");
    // The result is simulated seconds, which can be zero when the scheduler had nothing to run.
    float simulated = Scheduler::Get().Run(Tweak_FullSpeedMode != 0);
    Log("CollectGarbage");
    if (Attrib::Database::sThis)
        Attrib::Database::sThis->CollectGarbage();
    Log("Main_AnimateFrame", simulated);
    float consumed = Main_AnimateFrame(simulated);
    Log("PrepareWorldTimestep", consumed);
    // consumed is 0 when no new simulation tick was animated, so the world step prepared for such
    // a pass is 0 too.
    PrepareWorldTimestep(consumed);
    Log("ServiceJoylog");
    ServiceJoylog();
    Log("CheckTweakerTriggers");
    CheckTweakerTriggers();
    Log("GameFlowManager::Service");
    TheGameFlowManager.Service();
    Log("GameFlowManager::CheckForDemoDiscTimeout");
    TheGameFlowManager.CheckForDemoDiscTimeout();
    Log("emProcessAllEvents");
    emProcessAllEvents();
    if (Sim::Exists())
    {
        Log("World_Service");
        World_Service();
    }
    Log("ServicePlatform");
    ServicePlatform();
    Log("ServicePreculler");
    ServicePreculler();
    Log("FEManager::Update");
    FEManager::Get()->Update();
    Log("EventManager::RunEvents");
    EventManager::RunEvents();
    if (g_pJVXSound)
    {
        Log("JVXSound::Update", RealTimeElapsed);
        g_pJVXSound->Update(RealTimeElapsed);
    }
    Log("ServiceResourceLoading");
    ServiceResourceLoading();
    Log("MainLoopCheckForFatalDiscError");
    MainLoopCheckForFatalDiscError();
    Log("RenderConn::UpdateLoading");
    RenderConn::UpdateLoading();
    Log("TrackStreamer::ServiceNonGameState");
    TheTrackStreamer.ServiceNonGameState();
    Log("HandleTrackStreamerLoadingBar");
    HandleTrackStreamerLoadingBar();
    Log("TickOverTimeOfday");
    TickOverTimeOfday();
    // Full-speed mode leaves out the drawing but runs the rest of the pass.
    if (!Tweak_FullSpeedMode)
    {
        Log("Main_DisplayFrame");
        Main_DisplayFrame();
    }
    Log("Sim::StartProfile");
    Sim::StartProfile();
    Log("VerifyJoylogChecksum");
    // The sums are taken from the state as it stands here, so moving this call changes what is
    // compared and stops older recordings from matching.
    VerifyJoylogChecksum();
    Log("AdvanceWorldTime");
    AdvanceWorldTime();
    Log("MaybePrintUnusedTextures");
    MaybePrintUnusedTextures();
    Log("MaybeDoMemoryProfile");
    MaybeDoMemoryProfile();
    Log("AdvanceRealTime");
    AdvanceRealTime();
    if (PrintFreeMem)
        bReleasePrintf("Free memory %dK\n", bCountFreeMemory(0) / 1024);
}

// Keeps loading, input, the front end, sound and the display going without running the scheduler,
// animating or advancing world time. The simulation is suspended on each pass and nothing here
// resumes it.
void MiniMainLoop()
{
    // A time base of its own, apart from loop_ticker. It starts at 0, so the first call measures
    // from tick 0, and a gap between two uses of this loop counts as elapsed time.
    static unsigned int previous_ticks = 0;
    Log("bThreadYield(8)");
    bThreadYield(8);
    Log("Sim::Suspend");
    Sim::Suspend();
    unsigned int now = bGetTicker();
    float milliseconds = bGetTickerDifference(previous_ticks, now);
    previous_ticks = now;
    Log("PrepareRealTimestep", milliseconds * 0.001f);
    PrepareRealTimestep(milliseconds * 0.001f);
    Log("ServiceResourceLoading");
    ServiceResourceLoading();
    Log("ServiceFileStats");
    ServiceFileStats();
    Log("MainLoopCheckForFatalDiscError");
    MainLoopCheckForFatalDiscError();
    Log("IOModule::Update");
    IOModule::GetIOModule()->Update();
    Log("FEManager::Update");
    FEManager::Get()->Update();
    Log("TrackStreamer::ServiceGameState");
    // MainLoop makes only the ServiceNonGameState call itself; this loop makes both.
    TheTrackStreamer.ServiceGameState();
    Log("TrackStreamer::ServiceNonGameState");
    TheTrackStreamer.ServiceNonGameState();
    if (g_pJVXSound)
    {
        Log("JVXSound::Update", RealTimeElapsed);
        g_pJVXSound->Update(RealTimeElapsed);
    }
    Log("eDisplayFrame");
    eDisplayFrame();
    Log("AdvanceRealTime");
    AdvanceRealTime();
}

// Returns the simulation time handed to the services, not the time given to the cameras: it can
// return 0 after moving them.
float Main_AnimateFrame(float schedulerSeconds)
{
    // Written as a negation so that a NaN is turned away along with zero and negative values.
    if (!(schedulerSeconds > 0.0f))
    {
        // The front end's cameras keep moving by a fixed 0.01 s on a pass that simulated nothing.
        if (TheGameFlowManager.GetState() == GAMEFLOW_STATE_IN_FRONTEND)
            UpdateCameras(0.01f);
        return 0.0f;
    }
    // While the cameras are paused no time builds up, so they do not jump when the pause ends.
    if (!TweakerPauseCamera)
        camera_dt += schedulerSeconds;
    float consumed = 0.0f;
    // Pulled once per drawn frame (eFrameCounter): the retraces seen follow the wall clock, which a
    // replay of an input recording does not repeat.
    if (Sim::Exists() && Sim::GetState() == Sim::STATE_ACTIVE &&
        static_cast<int>(Sim::GetTick()) != last_sim_tick_animated && eFrameCounter != last_render_frame_animated)
    {
        consumed = Sim::GetFrameTimeElapsed();
        // Leaves before the tick and frame are marked, so the same tick can be tried again on the
        // next pass. camera_dt is kept as well.
        if (!(consumed > 0.0f))
            return 0.0f;
        last_sim_tick_animated = static_cast<int>(Sim::GetTick());
        last_render_frame_animated = eFrameCounter;
        Log("WorldConn::UpdateServices", consumed);
        WorldConn::UpdateServices(consumed);
        Log("SoundConn::UpdateServices", consumed);
        SoundConn::UpdateServices(consumed);
        Log("RenderConn::UpdateServices", consumed);
        RenderConn::UpdateServices(consumed);
    }
    // Hands over what has built up: if the previous pass returned early with 1/60 s and this one
    // adds 1/60 s, the cameras move by 2/60 s at once.
    UpdateCameras(camera_dt);
    camera_dt = 0.0f;
    return consumed;
}

void Main_DisplayFrame()
{
    // With a count of 2, the next two calls return without drawing and the third draws.
    if (gFramesToSkip > 0)
    {
        --gFramesToSkip;
        return;
    }
    Log("eDisplayFrame");
    eDisplayFrame();
    DisplayDebugScreenPrints();
    EnableInterrupts();
}

// Requests do not add up; the larger one wins. With 3 pending, asking for 2 leaves 3 and asking
// for 5 gives 5.
void Main_SkipFrame(int frames)
{
    if (frames > gFramesToSkip)
        gFramesToSkip = frames;
}

void SeedRandomNumber()
{
    unsigned int seed;
    // A replay must take the recorded seed, since the ticker reads differently from run to run and
    // the random numbers would part from the recording.
    if (Joylog::IsReplaying())
        seed = static_cast<unsigned int>(Joylog::GetData(32, JOYLOG_CHANNEL_RANDOM));
    else
    {
        seed = bGetTicker() + 0x12345678u;
        Joylog::AddData(static_cast<int>(seed), 32, JOYLOG_CHANNEL_RANDOM);
    }
    // Seeds bDefaultSeed, the state VerifyJoylogChecksum later records or restores.
    bSetRandomSeed(seed, &bDefaultSeed);
}

// A capture writes the 32-bit seed and then four 16-bit sums; a replay reads them back in the same
// order and widths. Changing either side alone puts the channels out of step.
void VerifyJoylogChecksum()
{
    bool capturing = Joylog::IsCapturing();
    bool replaying = Joylog::IsReplaying();
    if (!capturing && !replaying)
        return;
    // A replay takes over the recorded seed before the sums are worked out, so a drifted random
    // state is corrected here and does not show in the seed sum.
    if (capturing)
        Joylog::AddData(static_cast<int>(bDefaultSeed), 32, JOYLOG_CHANNEL_RANDOM);
    else
        bDefaultSeed = static_cast<unsigned int>(Joylog::GetData(32, JOYLOG_CHANNEL_RANDOM));
    // Only the low 16 bits are kept, so a seed of 0x12345678 gives 0x5678 and loop 65537 gives 1.
    // While racing the seed's place holds 0.
    uint16_t values[4] = {
        VehiclePositionSum(),
        static_cast<uint16_t>(FEngGetActiveScreensChecksum()),
        static_cast<uint16_t>(TheGameFlowManager.GetState() == GAMEFLOW_STATE_RACING ? 0 : bDefaultSeed),
        static_cast<uint16_t>(RealLoopCounter),
    };
    if (capturing)
    {
        for (uint16_t value : values)
            Joylog::AddData(value, 16, JOYLOG_CHANNEL_CHECKSUM);
        return;
    }
    static const char *const kSumNames[4] = {"vehicles", "active screens", "random seed", "loop counter"};
    int mismatches = 0;
    // Goes through the four sums even after a mismatch, which keeps the channel in step and names
    // each sum that differs.
    for (int i = 0; i < 4; ++i)
    {
        const uint16_t recorded = static_cast<uint16_t>(Joylog::GetData(16, JOYLOG_CHANNEL_CHECKSUM));
        if (recorded == values[i])
            continue;
        ++mismatches;
        bReleasePrintf("VerifyJoylogChecksum: loop %d: the %s sum is 0x%04x, recorded 0x%04x\n", RealLoopCounter,
                       kSumNames[i], values[i], recorded);
    }
    if (mismatches != 0 && Joylog::IsReplaying())
        Joylog::BreakOffReplay();
}

// Without the index file no driver is set up and start-up carries on.
void InitBigFiles()
{
    if (bFileExists("KRZ\\ZDIR.BIN"))
        bInitPlatterixDriver("KRZ\\ZDIR.BIN", "KRZ\\ZZDATA");
}

// Installed as the support library's assert hook: its failed assertions are silent.
void Main_MyAssert(const char *, ...) {}

void WriteHobbinBaseAddressBeacon() {}

void DisplayDebugScreenPrints() {}

void CheckTweakerTriggers() {}

void MainLoopCheckForFatalDiscError() {}

// Starts a race directly when SkipFE is set, otherwise the front end.
void MainLoopStart()
{
    if (SkipFE)
    {
        Log("RaceStarter::StartSkipFERace");
        RaceStarter::StartSkipFERace();
    }
    else
    {
        Log("GameFlowManager::LoadFrontend");
        TheGameFlowManager.LoadFrontend();
    }
    // Read after the start above, so the time that took is not charged to the first pass.
    loop_ticker = bGetTicker();
    Log("Scheduler::Synchronize");
    Scheduler::Get().Synchronize(RealTimer);
}

// Returns true only when a pass was run. A caller may call it as often as it likes, since calls
// that come too early do nothing lasting.
bool MainLoopPass(unsigned int now)
{
    float milliseconds = bGetTickerDifference(loop_ticker, now);
    if (now != loop_ticker && !(milliseconds > 0.0f))
    {
        // Less than a microsecond: the difference rounds to 0, so measure from here on.
        loop_ticker = now;
        return false;
    }
    // loop_ticker stays as it is, so short waits add up over several calls until they exceed the
    // minimum.
    if (!(milliseconds > kMainLoopMinFrameMilliseconds))
        return false;
    // Moved on before MainLoop runs, so the time the pass itself takes is counted towards the next
    // one.
    loop_ticker = now;
    // Time beyond the limit is dropped, not carried over: after a stall of 40000 ms the pass gets
    // 32000 and the other 8000 are lost.
    if (milliseconds > kMaxFrameMilliseconds)
        milliseconds = kMaxFrameMilliseconds;
    MainLoop(milliseconds);
    return true;
}
