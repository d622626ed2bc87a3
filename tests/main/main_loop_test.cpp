#include "main/main_loop.h"

#include "attrib/database.h"
#include "base/bmath.h"
#include "base/bprintf.h"
#include "base/slot_pool.h"
#include "base/support_startup.h"
#include "data/file_fixture.h"
#include "host/gx_context.h"
#include "host/host_options.h"
#include "host/os_time.h"
#include "input/joylog.h"
#include "main/game_flow.h"
#include "main/global_load.h"
#include "main/main_program.h"
#include "main/region_load.h"
#include "main/scheduler.h"
#include "main/timer.h"
#include "render/display_frame.h"
#include "render/e_init_engine.h"
#include "render/engine_plat.h"
#include "render/frame_counter.h"
#include "render/frame_memory.h"
#include "support/death_test_style.h"
#include "support/disc_writer.h"
#include "support/joylog_writer.h"
#include "support/own_process.h"
#include "support/scratch_folder.h"
#include "support/sim_fixture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace main_loop_test
{
struct Call
{
    std::string name;
    float seconds;
};
std::vector<Call> gCalls;

void Record(const char *call, float seconds)
{
    gCalls.push_back({call, seconds});
}

std::vector<std::string> Names()
{
    std::vector<std::string> names;
    for (const Call &c : gCalls)
        names.push_back(c.name);
    return names;
}

int CountOf(const char *name)
{
    int n = 0;
    for (const Call &c : gCalls)
        n += c.name == name;
    return n;
}

float SecondsOf(const char *name)
{
    for (const Call &c : gCalls)
        if (c.name == name)
            return c.seconds;
    return -1.0f;
}

// Writes the start-up disc into the folder and gives its path.
std::string DiscDir(const testsupport::ScratchFolder &folder)
{
    std::string error;
    EXPECT_TRUE(testsupport::WriteStartupDisc(folder.Path(), &error)) << error;
    return folder.Path();
}

const std::vector<std::string> kInitializeEverythingOrder = {
    "UFoundation_AssertMessage = Main_MyAssert",
    "bReserveMemoryPool(7)",
    "bReserveMemoryPool(8)",
    "bMemoryCreatePersistentPool(0x1000)",
    "bInitTicker(60000.0)",
    "bInitSharedStringPool(0x8000)",
    "InitPlatform",
    "FirstBreakpoint",
    "bMathTimingTest",
    "DemoDiscManager::Init",
    "bPListInit(0x1800)",
    "InitConfig",
    "InitJoylog",
    "SeedRandomNumber",
    "InitQueuedFiles",
    "emEventManagerInit",
    "eMathInit",
    "eInitEngine",
    "InitDisplaySystem",
    "EmitterSystem::Init",
    "InitResourceLoader",
    "InitializeSoundDriver",
    "FEPackageManager::Init",
    "LoadGlobalAChunks",
    "FEManager::Init",
    "BootLoadingScreen",
    "InitBigFiles",
    "InitMemoryCard",
    "LoadGlobalChunks",
    "InitFrontendDatabase",
    "IOModule::Initialize",
    "FEManager::InitInput",
    "IOModule::EnableUpdating(true)",
    "EventManager::Init",
    "Vexil::System::Init",
    "Scheduler::Init",
    "WWorld::Init",
    "EventSequencer::Init",
    "UnloadFrontEndVault",
    "GManager::Init(GLOBAL\\GAMEPLAY.BIN)",
    "GRaceDatabase::Init",
    "GManager::InitializeRaceStreaming",
    "GInfractionManager::Init",
    "SmokeableSpawner::Init",
    "InitCarRender",
    "InitStandardModels",
    "InitCarLoader",
    "InitVehicleDamage",
    "DebugVehicleSelection::Init",
    "DebugWorld::Init",
    "InitStomper",
    "Physics::Info::Init",
    "InitAnimCtrls",
    "InitSpaceNodes",
    "ICEManager::Init",
    "FastMem::Lock",
};

// A front-end frame with no simulation, in which the scheduler ran no step: the cameras move by
// the front end's fixed 0.01 s.
const std::vector<std::string> kFrontEndFrameOrder = {
    "MainLoopBreakpoint",
    "PrepareRealTimestep",
    "bSyncTaskRun",
    "IOModule::Update",
    "Scheduler::Run",
    "CollectGarbage",
    "Main_AnimateFrame",
    "CameraAI::Update",
    "Camera::UpdateAll",
    "PrepareWorldTimestep",
    "ServiceJoylog",
    "CheckTweakerTriggers",
    "GameFlowManager::Service",
    "GameFlowManager::CheckForDemoDiscTimeout",
    "emProcessAllEvents",
    "ServicePlatform",
    "ServicePreculler",
    "FEManager::Update",
    "EventManager::RunEvents",
    "JVXSound::Update",
    "ServiceResourceLoading",
    "MainLoopCheckForFatalDiscError",
    "RenderConn::UpdateLoading",
    "TrackStreamer::ServiceNonGameState",
    "HandleTrackStreamerLoadingBar",
    "TickOverTimeOfday",
    "Main_DisplayFrame",
    "eDisplayFrame",
    "Sim::StartProfile",
    "VerifyJoylogChecksum",
    "AdvanceWorldTime",
    "MaybePrintUnusedTextures",
    "MaybeDoMemoryProfile",
    "AdvanceRealTime",
};

// Start-up runs once a process, so the whole life of one program is one test in its own process.
TEST(StartupOwnProcessTest, InitializeEverythingThenFramesInTheirOrderAndPace)
{
    SKIP_IN_A_SHARED_PROCESS();
    testsupport::ScratchFolder folder("citydrive_disc_order");
    HostOptions options;
    options.discDir = DiscDir(folder);
    options.headless = true;
    HostSetOptions(options);
    MainSetCallLog(&Record);
    InitializeEverything(0, nullptr);
    EXPECT_EQ(Names(), kInitializeEverythingOrder);
    EXPECT_EQ(UFoundation_AssertMessage, &Main_MyAssert);
    EXPECT_NE(Attrib::Database::sThis, nullptr);
    EXPECT_NE(gDatabaseVault, nullptr);
    ASSERT_NE(Scheduler::fgScheduler, nullptr);
    EXPECT_FLOAT_EQ(Scheduler::Get().GetTimeStep(), 1.0f / 60.0f);

    // The front-end load reads files and waits on the real clock; the outer loop then runs on the
    // test clock: frames only once more than 0.25 ms have passed.
    gCalls.clear();
    MainLoopStart();
    EXPECT_EQ(Names(), (std::vector<std::string>{"GameFlowManager::LoadFrontend", "Scheduler::Synchronize"}));
    // The front end loads over the next frames, as many as the machine needs.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!TheGameFlowManager.IsInFrontend() && std::chrono::steady_clock::now() < until)
    {
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        MainLoopPass(bGetTicker());
    }
    ASSERT_EQ(TheGameFlowManager.GetState(), GAMEFLOW_STATE_IN_FRONTEND);
    HostTestClockEnable(true);
    loop_ticker = bGetTicker();
    Scheduler::Get().Synchronize(RealTimer); // no scheduler time left over from the loading frames
    const unsigned int start = loop_ticker;

    gCalls.clear();
    HostTestClockAdvance(OSMicrosecondsToTicks(200));
    EXPECT_FALSE(MainLoopPass(OSGetTick()));
    EXPECT_EQ(loop_ticker, start) << "a frame too early keeps measuring from the last frame";
    HostTestClockAdvance(OSMicrosecondsToTicks(100));
    EXPECT_TRUE(MainLoopPass(OSGetTick()));
    EXPECT_EQ(Names(), kFrontEndFrameOrder);
    EXPECT_NEAR(SecondsOf("PrepareRealTimestep"), 0.0003f, 1e-6f);
    EXPECT_FLOAT_EQ(SecondsOf("Camera::UpdateAll"), 0.01f);

    gCalls.clear();
    // Under a microsecond after the last frame rounds to 0 ms. (The shown frame waited for its
    // retrace, which moved the test clock on, so the tick is given rather than read.)
    unsigned int now = loop_ticker + 1;
    EXPECT_FALSE(MainLoopPass(now));
    EXPECT_EQ(loop_ticker, now);
    EXPECT_TRUE(gCalls.empty());

    HostTestClockAdvance(OSSecondsToTicks(40));
    EXPECT_TRUE(MainLoopPass(OSGetTick()));
    EXPECT_FLOAT_EQ(SecondsOf("PrepareRealTimestep"), 32.0f) << "40 s is cut to 32000 ms";

    // Steady 1/60-s frames: the scheduler steps, the presentation pulls nothing without a
    // simulation, and the cameras take the gathered scheduler time.
    for (int i = 0; i < 3; ++i)
    {
        gCalls.clear();
        HostTestClockAdvance(OSMicrosecondsToTicks(16667));
        ASSERT_TRUE(MainLoopPass(OSGetTick()));
    }
    EXPECT_GT(SecondsOf("Main_AnimateFrame"), 0.0f);
    EXPECT_FLOAT_EQ(SecondsOf("PrepareWorldTimestep"), 0.0f);
    EXPECT_FLOAT_EQ(SecondsOf("Camera::UpdateAll"), SecondsOf("Main_AnimateFrame"));
    EXPECT_FLOAT_EQ(camera_dt, 0.0f);

    // Full speed: exactly 4 steps a frame and no display.
    Tweak_FullSpeedMode = 1;
    const unsigned int steps = Scheduler::Get().GetEventTick();
    const int shown = FrameCounter;
    gCalls.clear();
    HostTestClockAdvance(OSMicrosecondsToTicks(1000));
    ASSERT_TRUE(MainLoopPass(OSGetTick()));
    EXPECT_EQ(Scheduler::Get().GetEventTick() - steps, 4u);
    EXPECT_EQ(CountOf("Main_DisplayFrame"), 0);
    EXPECT_EQ(FrameCounter, shown);
    Tweak_FullSpeedMode = 0;

    // Skipped frames are not shown.
    Main_SkipFrame(1);
    gCalls.clear();
    HostTestClockAdvance(OSMicrosecondsToTicks(16667));
    ASSERT_TRUE(MainLoopPass(OSGetTick()));
    EXPECT_EQ(CountOf("Main_DisplayFrame"), 1);
    EXPECT_EQ(CountOf("eDisplayFrame"), 0);
    EXPECT_EQ(gFramesToSkip, 0);

    // The reduced frame: no scheduler, events, game flow or world time. Its 8-ms yield needs the
    // running clock.
    HostTestClockEnable(false);
    gCalls.clear();
    MiniMainLoop();
    EXPECT_EQ(Names(), (std::vector<std::string>{
                           "bThreadYield(8)", "Sim::Suspend", "PrepareRealTimestep", "ServiceResourceLoading",
                           "ServiceFileStats", "MainLoopCheckForFatalDiscError", "IOModule::Update",
                           "FEManager::Update", "TrackStreamer::ServiceGameState", "TrackStreamer::ServiceNonGameState",
                           "JVXSound::Update", "eDisplayFrame", "AdvanceRealTime"}));
    MainSetCallLog(nullptr);
}

TEST(MainLoop, SkipFrameKeepsTheLargerCount)
{
    const int saved = gFramesToSkip;
    struct Case
    {
        int pending, asked, after;
    } cases[] = {{5, 2, 5}, {1, 3, 3}, {0, 0, 0}};
    for (const Case &c : cases)
    {
        gFramesToSkip = c.pending;
        Main_SkipFrame(c.asked);
        EXPECT_EQ(gFramesToSkip, c.after) << c.pending << " pending, " << c.asked << " asked";
    }
    gFramesToSkip = saved;
}

TEST(MainLoop, AnimateFrameWithoutStepsMovesCamerasOnlyInTheFrontEnd)
{
    const GameFlowState saved = TheGameFlowManager.GetState();
    MainSetCallLog(&Record);
    for (GameFlowState state : {GAMEFLOW_STATE_IN_FRONTEND, GAMEFLOW_STATE_LOADING_TRACK})
    {
        TheGameFlowManager.SetState(state);
        gCalls.clear();
        EXPECT_EQ(Main_AnimateFrame(0.0f), 0.0f);
        EXPECT_EQ(CountOf("Camera::UpdateAll"), state == GAMEFLOW_STATE_IN_FRONTEND ? 1 : 0) << state;
    }
    MainSetCallLog(nullptr);
    TheGameFlowManager.SetState(saved);
}

// The presentation pulls the simulation once per drawn frame: a retrace seen with no frame drawn
// (the retraces follow the wall clock, which a replay does not repeat) pulls nothing.
TEST(MainLoop, AnimateFramePullsOncePerDrawnFrameNotPerRetrace)
{
    testsupport::SimHarness sim;
    ASSERT_TRUE(sim.IsLoaded());
    const int savedDrawn = eFrameCounter;
    const int savedRetraces = FrameCounter;
    sim.Init();
    const float step = testsupport::SimHarness::StepTime();
    ++eFrameCounter;
    sim.Step(1);
    ++eFrameCounter;
    sim.Step(2);
    const float first = Main_AnimateFrame(2 * step);
    ++FrameCounter;
    sim.Step(1);
    const float retraceOnly = Main_AnimateFrame(step);
    ++eFrameCounter;
    sim.Step(1);
    const float drawn = Main_AnimateFrame(step);
    sim.Shutdown();
    eFrameCounter = savedDrawn;
    FrameCounter = savedRetraces;
    EXPECT_FLOAT_EQ(first, 2 * step);
    EXPECT_EQ(retraceOnly, 0.0f);
    EXPECT_FLOAT_EQ(drawn, step) << "the time the simulation took since the frame it last saw";
}

// Capture and replay of the seed and the per-frame checksum, over a memory disc.
class StartupJoylogTest : public testsupport::FileLayerTest
{
  protected:
    void SetUp() override
    {
        FileLayerTest::SetUp();
        mSavedSeed = bDefaultSeed;
        EnableJoylog = 1;
    }
    void TearDown() override
    {
        Joylog::Shutdown();
        EnableJoylog = 0;
        bDefaultSeed = mSavedSeed;
        FileLayerTest::TearDown();
    }
    void PutReplay(const std::vector<uint8_t> &bytes)
    {
        bFileFlushCachedFiles();
        mem.Put(JOYLOG_REPLAY_FILENAME, bytes);
    }
    unsigned int mSavedSeed = 0;
};

TEST_F(StartupJoylogTest, SeedIsTheTickPlusAConstantAndReplaysExactly)
{
    Joylog::Init();
    ASSERT_TRUE(Joylog::IsCapturing());
    const unsigned int before = bGetTicker();
    SeedRandomNumber();
    const unsigned int after = bGetTicker();
    const unsigned int seeded = bDefaultSeed;
    Joylog::Shutdown();
    const std::vector<uint8_t> capture = mem.Get(JOYLOG_CAPTURE_FILENAME);
    ASSERT_EQ(capture.size(), 5u);
    EXPECT_EQ(capture[0], 0x40 | JOYLOG_CHANNEL_RANDOM);
    unsigned int seed = 0;
    memcpy(&seed, &capture[1], 4);
    EXPECT_LE(seed - 0x12345678u - before, after - before) << "the seed is the tick plus 0x12345678";
    unsigned int expected = 0;
    bSetRandomSeed(seed, &expected);
    EXPECT_EQ(seeded, expected);

    PutReplay(testsupport::JoylogWriter()
                  .Value(JOYLOG_CHANNEL_RANDOM, seed, 32)
                  .Value(JOYLOG_CHANNEL_TIMESTEP, 0, 16)
                  .Data());
    bDefaultSeed = 0; // the tick has moved on: only the recording gives the seed back
    Joylog::Init();
    ASSERT_TRUE(Joylog::IsReplaying());
    SeedRandomNumber();
    EXPECT_EQ(bDefaultSeed, seeded);
}

TEST_F(StartupJoylogTest, ChecksumMismatchInAnyFieldStopsTheReplay)
{
    // Capture first: the seed, then the vehicle, screen, seed and loop values.
    Joylog::Init();
    bDefaultSeed = 0xCAFE1234u;
    VerifyJoylogChecksum();
    Joylog::Shutdown();
    const uint32_t loop = static_cast<uint16_t>(RealLoopCounter);
    const uint32_t live[4] = {0, 0, 0x1234, loop};
    testsupport::JoylogWriter captured;
    captured.Value(JOYLOG_CHANNEL_RANDOM, 0xCAFE1234u, 32);
    for (uint32_t v : live)
        captured.Value(JOYLOG_CHANNEL_CHECKSUM, v, 16);
    EXPECT_EQ(mem.Get(JOYLOG_CAPTURE_FILENAME), captured.Data());

    // Replay: the recorded seed replaces the live one and a differing field ends the replay.
    for (int differing = -1; differing < 4; ++differing)
    {
        testsupport::JoylogWriter w;
        w.Value(JOYLOG_CHANNEL_RANDOM, 0xBEEF1234u, 32);
        for (int i = 0; i < 4; ++i)
            w.Value(JOYLOG_CHANNEL_CHECKSUM, i == differing ? live[i] ^ 0x40 : live[i], 16);
        w.Value(JOYLOG_CHANNEL_TIMESTEP, 0, 16); // more to come: the replay does not end by itself
        PutReplay(w.Data());
        bDefaultSeed = 1;
        Joylog::Init();
        ASSERT_TRUE(Joylog::IsReplaying());
        VerifyJoylogChecksum();
        EXPECT_EQ(bDefaultSeed, 0xBEEF1234u);
        EXPECT_EQ(Joylog::IsReplaying(), differing < 0) << "field " << differing;
        EXPECT_EQ(Joylog::ReplayBrokeOff, differing >= 0) << "field " << differing;
        Joylog::Shutdown();
    }
}

// The test clock, kept from falling behind the host's: what waits for a set time (a loading
// yield) waits as long as on the running clock, while a retrace wait steps straight to the
// retrace. Frames then take as long as their work and see the time that work took.
class UnwaitedRetraces
{
  public:
    UnwaitedRetraces()
    {
        HostTestClockEnable(true);
        pump = std::thread(
            [this]
            {
                const OSTime from = OSGetTime();
                const auto began = std::chrono::steady_clock::now();
                while (!stop.load())
                {
                    const auto real = std::chrono::steady_clock::now() - began;
                    const OSTime due = from + OSMicrosecondsToTicks(
                                                  std::chrono::duration_cast<std::chrono::microseconds>(real).count());
                    const OSTime behind = due - OSGetTime();
                    if (behind > 0)
                        HostTestClockAdvance(behind);
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            });
    }
    ~UnwaitedRetraces()
    {
        stop.store(true);
        pump.join();
        HostTestClockEnable(false);
    }

  private:
    std::atomic<bool> stop{false};
    std::thread pump;
};

// The program on the synthesised disc: boots, runs 600 frames and stops with status 0. No frame
// waits for its retrace; no picture, which the display-frame and PNG runs check.
TEST(BootOwnProcessTest, RunsSixHundredFramesOnTheSynthesisedDisc)
{
    SKIP_IN_A_SHARED_PROCESS();
    testsupport::ScratchFolder folder("citydrive_disc_boot");
    std::string disc = DiscDir(folder);
    // The test keeps the clock itself: the program's own clock stays the real one.
    const char *argv[] = {"citydrive", "--disc", disc.c_str(), "--headless", "--frames", "600",
                          "--video",   "none",   "--clock",    "real",       nullptr};
    MainSetCallLog(&Record);
    {
        UnwaitedRetraces clock;
        EXPECT_EQ(CitydriveMain(10, const_cast<char **>(argv)), 0);
    }
    MainSetCallLog(nullptr);
    EXPECT_EQ(CountOf("MainLoopBreakpoint"), 600);
    EXPECT_GE(FrameCounter, 600);
    EXPECT_GT(Scheduler::Get().GetEventTick(), 0u);
}

// Headless with PNG frames: every 15th shown frame of 30 loops is written, at the display size.
TEST(BootPngOwnProcessTest, HeadlessRunWritesEveryFifteenthFrameAsAPng)
{
    SKIP_IN_A_SHARED_PROCESS();
    testsupport::ScratchFolder folder("citydrive_disc_png");
    testsupport::ScratchFolder framesFolder("citydrive_png");
    std::string disc = DiscDir(folder);
    const std::string &frames = framesFolder.Path();
    const std::string video = "png:" + frames;
    const char *argv[] = {"citydrive", "--disc",      disc.c_str(),         "--headless", "--frames", "30",
                          "--video",   video.c_str(), "--screenshot-every", "15",         nullptr};
    ASSERT_EQ(CitydriveMain(10, const_cast<char **>(argv)), 0);
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(frames))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // A frame that finds a retrace already passed does not wait for another, so on a busy host a
    // display buffer may be replaced before it is shown: count the frames that were.
    std::vector<std::string> expected;
    for (u32 shown = 15; shown <= HostGXShownFrames(); shown += 15)
    {
        const std::string number = std::to_string(shown);
        expected.push_back("frame_" + std::string(6 - number.size(), '0') + number + ".png");
    }
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(names, expected);
    for (const std::string &name : names)
    {
        // The PNG header's width and height, big-endian at bytes 16..23.
        std::ifstream in(frames + "/" + name, std::ios::binary);
        unsigned char header[24] = {};
        in.read(reinterpret_cast<char *>(header), sizeof(header));
        const auto be32 = [&](int at)
        {
            return (unsigned(header[at]) << 24) | (unsigned(header[at + 1]) << 16) | (unsigned(header[at + 2]) << 8) |
                   header[at + 3];
        };
        EXPECT_EQ(be32(16), 640u) << name;
        EXPECT_EQ(be32(20), 480u) << name;
    }
}

// The display frame end to end: 30 frames headless, each paced by the host's retrace and shown
// through the display buffers, written as PNGs of the cleared (black) 640 x 480 frame.
TEST(DisplayFrameOwnProcessTest, HeadlessThirtyFramesArePacedByTheRetraceAndWrittenAsPngs)
{
    SKIP_IN_A_SHARED_PROCESS();
    testsupport::ScratchFolder folder("citydrive_disc_frames");
    testsupport::ScratchFolder framesFolder("citydrive_frames");
    std::string disc = DiscDir(folder);
    const std::string &frames = framesFolder.Path();
    const std::string video = "png:" + frames;
    const char *argv[] = {"citydrive", "--disc",  disc.c_str(),  "--headless", "--frames",
                          "30",        "--video", video.c_str(), nullptr};
    const int drawnBefore = eFrameCounter;
    const int retracesBefore = FrameCounter;
    ASSERT_EQ(CitydriveMain(8, const_cast<char **>(argv)), 0);
    const int drawn = eFrameCounter - drawnBefore;
    EXPECT_GE(drawn, 30);
    EXPECT_GE(FrameCounter - retracesBefore, drawn) << "outside a race every frame waits for a retrace";
    // The renderer's start-up made its slot pools, neither zeroing what it hands out.
    ASSERT_NE(ePolySlotPool, nullptr);
    EXPECT_EQ(ePolySlotPool->SlotSize, kEPolySize);
    EXPECT_EQ(ePolySlotPool->NumSlots, 32);
    EXPECT_EQ(ePolySlotPool->GetFlags(),
              SLOTPOOL_FLAG_OVERFLOW_IF_FULL | SLOTPOOL_FLAG_WARN_IF_OVERFLOW | SLOTPOOL_FLAG_WARN_IF_NONEMPTY_DELETE);
    ASSERT_NE(eAnimTextureSlotPool, nullptr);
    EXPECT_EQ(eAnimTextureSlotPool->SlotSize, 8);
    EXPECT_EQ(eAnimTextureSlotPool->NumSlots, 256);
    EXPECT_EQ(eAnimTextureSlotPool->GetFlags() & SLOTPOOL_FLAG_ZERO_ALLOCATED_MEMORY, 0);
    EXPECT_EQ(FrameMemoryBufferSize, 921600u / 2);

    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(frames))
        names.push_back(entry.path().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names.size(), HostGXShownFrames());
    EXPECT_GE(names.size(), 1u);
    for (const std::string &name : {names.front(), names.back()})
    {
        png_image image = {};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&image, name.c_str())) << name;
        image.format = PNG_FORMAT_RGB;
        std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) << name;
        EXPECT_EQ(image.width, 640u) << name;
        EXPECT_EQ(image.height, 480u) << name;
        EXPECT_EQ(std::count(rgb.begin(), rgb.end(), 0), static_cast<long>(rgb.size())) << name << " is not cleared";
    }
}

// Stepped, a frame that a fade holds back waits for no retrace, as on the console: the loop comes
// round again at once and the frame shown next waits for it. Free roam comes in from black, each
// way of its fade holding two frames back, and the simulation steps as often as with no hold.
TEST(FadeHeldFramesOwnProcessTest, AFrameNotShownTakesNoRetraceAndNoStepOfItsOwn)
{
    SKIP_IN_A_SHARED_PROCESS();
    testsupport::ScratchFolder folder("citydrive_fade_held_frames");
    std::string error;
    const std::string disc = folder.Path() + "/disc";
    ASSERT_TRUE(testsupport::WriteQuickRaceStartupDisc(disc, &error)) << error;
    const char *argv[] = {"citydrive", "--disc",   disc.c_str(), "--headless", "--frames", "420",
                          "--video",   "none",     "--clock",    "stepped",    "--config", "SkipFE=1",
                          "--config",  "SkipFEDisableCops=1",     nullptr};
    gCalls.clear();
    MainSetCallLog(&Record);
    testing::internal::CaptureStderr();
    const int status = CitydriveMain(static_cast<int>(std::size(argv)) - 1, const_cast<char **>(argv));
    const std::string report = testing::internal::GetCapturedStderr();
    MainSetCallLog(nullptr);
    ASSERT_EQ(status, 0) << report;
    ASSERT_NE(report.find("simulation running"), std::string::npos) << report;

    // Per frame of the loop: the real time it was given, whether the scheduler stepped and whether
    // it drew (Main_DisplayFrame draws when eDisplayFrame comes next).
    struct Frame
    {
        float seconds = 0.0f;
        bool stepped = false;
        bool drawn = false;
    };
    std::vector<Frame> frames;
    for (size_t i = 0; i < gCalls.size(); ++i)
    {
        const Call &c = gCalls[i];
        if (c.name == "MainLoopBreakpoint")
            frames.push_back({});
        else if (frames.empty())
            continue;
        else if (c.name == "PrepareRealTimestep")
            frames.back().seconds = c.seconds;
        else if (c.name == "Main_AnimateFrame")
            frames.back().stepped = c.seconds > 0.0f;
        else if (c.name == "Main_DisplayFrame")
            frames.back().drawn = i + 1 < gCalls.size() && gCalls[i + 1].name == "eDisplayFrame";
    }
    ASSERT_EQ(frames.size(), 420u);
    // A step runs the time of the frame before it (real time moves on at a frame's end): the step
    // after the frame where a hold begins comes with no frame drawn since the last one, and its
    // drawn-frame tasks take both steps' time at the next. No other step may.
    int holds = 0, heldBack = 0, stepsWithNoFrameDrawn = 0;
    bool stepSinceDrawn = false;
    for (size_t i = 0; i < frames.size(); ++i)
    {
        if (frames[i].stepped)
        {
            stepsWithNoFrameDrawn += stepSinceDrawn ? 1 : 0;
            stepSinceDrawn = true;
        }
        if (frames[i].drawn)
        {
            stepSinceDrawn = false;
            continue;
        }
        ++heldBack;
        holds += i == 0 || frames[i - 1].drawn ? 1 : 0;
        if (i + 1 < frames.size())
            EXPECT_LT(frames[i + 1].seconds, 0.001f) << "frame " << i + 1 << " after one not shown";
    }
    EXPECT_GE(holds, 2) << "the fade's two ways";
    EXPECT_EQ(heldBack, 2 * holds);
    EXPECT_EQ(stepsWithNoFrameDrawn, holds);
}

TEST(MainProgramDeathTest, NoDiscNamesTheMissingFileAndFails)
{
    // The program starts its threads in the child only.
    testsupport::ChooseDeathTestStyle();
    // Named by the test's process, so the re-executed child takes the same folder.
    testsupport::ScratchFolder folder("citydrive_nodisc");
    const std::string &empty = folder.Path();
    // No picture: the graphics start-up's GL work before the failure would only give the exit's
    // leak check driver allocations to symbolise.
    const char *argv[] = {"citydrive", "--disc",  empty.c_str(), "--headless", "--frames",
                          "1",         "--video", "none",        nullptr};
    EXPECT_EXIT(CitydriveMain(8, const_cast<char **>(argv)), ::testing::ExitedWithCode(1),
                "cannot load \"GLOBAL.ATTRIBUTES\\.BIN\" from the disc");
}
} // namespace main_loop_test
