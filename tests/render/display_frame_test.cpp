#include "render/display_frame.h"

#include "host/gx_backend.h"
#include "host/gx_context.h"
#include "host/gx_sync.h"
#include "host/os_time.h"
#include "host/vi.h"
#include "main/game_flow.h"
#include "cars/front_end_car.h"
#include "main/timer.h"
#include "menus/garage_main_screen.h"
#include "menus/movie_player.h"
#include "support/gx_recording_backend.h"
#include "support/movie_player_rig.h"
#include "profile/fe_database_entry.h"
#include "render/draw_sync.h"
#include "render/eview.h"
#include "render/frame_counter.h"
#include "render/frame_memory.h"
#include "render/lights.h"
#include "render/models.h"
#include "render/render_target.h"
#include "render/video_mode.h"
#include "ui/fe_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The display frame on the null graphics back end under the test clock, with the draw callbacks
// installed as graphics start-up installs them, two display buffers of our own, and views bound to
// active targets as each test asks. Everything the frame reads or writes is put back afterwards.
class DisplayFrame : public testing::Test
{
  protected:
    void SetUp() override
    {
        previousBackend = HostGXSetBackend(&HostGXNullBackend());
        HostGXResetSync();
        HostVIReset();
        HostTestClockEnable(true);
        VIWaitForRetrace();
        GXSetDrawDoneCallback(cb_DrawDone);
        GXSetDrawSyncCallback(sync_cb);

        savedRmode = rmode;
        rmode = &GXNtsc480IntDf;
        savedBuffers[0] = frameBuffer1;
        savedBuffers[1] = frameBuffer2;
        savedBuffers[2] = currentBuffer;
        frameBuffer1 = buffers[0];
        frameBuffer2 = buffers[1];
        currentBuffer = frameBuffer1;
        savedFirstFrame = firstFrame;
        savedVideoMode = eCurrentVideoMode;
        eCurrentVideoMode = GetVideoMode();
        savedState = TheGameFlowManager.GetState();
        // A fresh manager: the garage screen fades and loads a backdrop unless its garage is the
        // one loaded.
        *FEManager::Get() = FEManager();
        savedDatabase = FEDatabase;
        FEDatabase = &database;
        savedFirstTime = bFirstTime;
        bFirstTime = 1;
        savedFrameCounter = eFrameCounter;
        savedResync = e_resync;
        savedKeepAlive = e_keepalive;
        savedMaxIterations = eMAX_ITERATIONS;
        eMAX_ITERATIONS = 16;
        savedWorldTime = WorldTimeElapsed;
        WorldTimeElapsed = 0.0f;
        for (int i = 0; i < 3; ++i)
        {
            savedBlink[i] = blink[i];
            savedBlinkTimers[i] = blinkTimers[i];
            blinkTimers[i] = 0.0f;
        }
        for (int i = 0; i < NUM_EVIEWS; ++i)
            savedViews[i] = eViews[i];
        for (int i = 0; i < NUM_RENDER_TARGETS; ++i)
            savedTargets[i] = RenderTargets[i];
    }
    void TearDown() override
    {
        HostGXLogEnable(false);
        HostGXLogClear();
        HostGXHoldCompletions(false);
        HostTestClockEnable(false);
        HostGXResetSync();
        HostVIReset();
        HostGXSetBackend(previousBackend);
        rmode = savedRmode;
        frameBuffer1 = savedBuffers[0];
        frameBuffer2 = savedBuffers[1];
        currentBuffer = savedBuffers[2];
        firstFrame = savedFirstFrame;
        eCurrentVideoMode = savedVideoMode;
        TheGameFlowManager.SetState(savedState);
        *FEManager::Get() = FEManager();
        FEDatabase = savedDatabase;
        gMoviePlayer = nullptr;
        bFirstTime = savedFirstTime;
        eFrameCounter = savedFrameCounter;
        e_resync = savedResync;
        e_keepalive = savedKeepAlive;
        eMAX_ITERATIONS = savedMaxIterations;
        bESyncError = 0;
        FastForwardEnabled = 0;
        WorldTimeElapsed = savedWorldTime;
        for (int i = 0; i < 3; ++i)
        {
            blink[i] = savedBlink[i];
            blinkTimers[i] = savedBlinkTimers[i];
        }
        for (int i = 0; i < NUM_EVIEWS; ++i)
            eViews[i] = savedViews[i];
        for (int i = 0; i < NUM_RENDER_TARGETS; ++i)
            RenderTargets[i] = savedTargets[i];
        CurrentRenderTarget = nullptr;
        TweakerViewMode = EVIEWMODE_NONE;
        RenderingViewMode = EVIEWMODE_NONE;
    }

    static void Bind(int view, int target)
    {
        eViews[view].Active = 1;
        eViews[view].RenderTarget = &RenderTargets[target];
        RenderTargets[target].Active = 1;
        RenderTargets[target].ScissorW = 64;
        RenderTargets[target].ScissorH = 64;
    }
    // The flailer, player 1, its mirror, specular view, one quadrant and the six faces, laid out as
    // one player with the mirror (which also switches on the other quadrant views).
    static void BindSinglePlayerViews()
    {
        TweakerViewMode = EVIEWMODE_ONE_RVM;
        Bind(EVIEW_FLAILER, TARGET_FLAYER);
        Bind(EVIEW_PLAYER1, TARGET_PLAYER1);
        Bind(EVIEW_PLAYER1_RVM, TARGET_PLAYER1_RVM);
        Bind(EVIEW_PLAYER1_SPECULAR, TARGET_PLAYER1_SPECULAR);
        Bind(EVIEW_QUADRANT_TOP_LEFT, TARGET_QUADRANT_TOP_LEFT);
        for (int face = 0; face < 6; ++face)
            Bind(EVIEW_FIRST_ENVMAP + face, TARGET_ENVMAP0F + face);
    }

    // One frame's steps, the GX and VI calls left out.
    static std::vector<std::string> FrameSteps()
    {
        HostGXLogClear();
        HostGXLogEnable(true);
        eDisplayFrame();
        HostGXLogEnable(false);
        std::vector<std::string> steps;
        for (const std::string &call : HostGXLogCalls())
            if (call.rfind("GX", 0) != 0)
                steps.push_back(call);
        return steps;
    }

    alignas(32) static inline u8 buffers[2][640 * 480 * 2];
    cFrontendDatabase database;
    HostGXBackend *previousBackend = nullptr;
    GXRenderModeObj *savedRmode = nullptr;
    void *savedBuffers[3] = {};
    int savedFirstFrame = 0;
    int savedVideoMode = 0;
    GameFlowState savedState = GAMEFLOW_STATE_NONE;
    cFrontendDatabase *savedDatabase = nullptr;
    unsigned char savedFirstTime = 0;
    int savedFrameCounter = 0, savedResync = 0, savedKeepAlive = 0;
    unsigned int savedMaxIterations = 0;
    float savedWorldTime = 0.0f;
    unsigned int savedBlink[3] = {};
    float savedBlinkTimers[3] = {};
    eView savedViews[NUM_EVIEWS];
    eRenderTarget savedTargets[NUM_RENDER_TARGETS];
};

using Steps = std::vector<std::string>;

void Append(Steps &steps, const Steps &more)
{
    steps.insert(steps.end(), more.begin(), more.end());
}

Steps Opening(bool racing)
{
    Steps s = {"eBeginScene()", "ePreDisplay()", "MaybeChangeViewMode()", "UpdateEnvironmentMapCameras()",
               "elBeginFrame()"};
    for (int view : {0, 1, 3, 6, 8, 9, 10, 11, 16, 17, 18, 19, 20, 21})
        s.push_back("CalculateViewMatricies(" + std::to_string(view) + ")");
    if (racing)
        s.push_back("IVisualTreatment::Update(1)");
    return s;
}

Steps ThreeDPasses(bool racing, bool garage)
{
    Steps s = {"eSetCurrentRenderTarget(6)", "eRenderSky(6)", "eFlushTextureBucketList()", "SpecularMap::CaptureEFB()"};
    if (racing)
        for (int view : {1, 3, 16, 17, 18, 19, 20, 21})
            s.push_back("SetupSceneryCullInfo(" + std::to_string(view) + ")");
    s.push_back("GrandSceneryCullInfo::DoCulling()");
    for (int face = 16; face <= 21; ++face)
    {
        const std::string v = "(" + std::to_string(face) + ")";
        Append(s, {"eSetCurrentRenderTarget" + v, "eRenderSky" + v, "StuffScenery" + v, "eRenderWorldLightFlares" + v,
                   "eRenderLightFlarePool" + v, "RenderVehicleFlares" + v, "eFlushTextureBucketList()",
                   "SphereMap::CaptureEFB()"});
    }
    s.push_back("cSphereMap::BuildSphereMap()");
    if (racing)
        Append(s, {"eSetCurrentRenderTarget(3)", "StuffSkyLayer(3)", "StuffScenery(3)", "eFlushTextureBucketList()",
                   "DrawTestCars(3)", "eRenderWorldLightFlares(3)", "eFlushTextureBucketList()",
                   "SphereMap::CaptureEFB()"});
    Append(s, {"eSetPixelFormat()", "eSetCurrentRenderTarget(1)", "eSetupFog(1)"});
    if (racing)
        s.push_back("eRenderSky(1)");
    Append(s, {"eFlushTextureBucketList()", "StuffScenery(1)", "eFlushTextureBucketList()", "RenderClans(1)",
               "RenderTrackMarkers(1)", "RenderVisibleZones(1)", "RenderCameraMovers(1)", "RenderWorldModels(1)"});
    if (garage)
        s.push_back("GarageMainScreen::HandleRender()");
    Append(s, {"eRenderWorldLightFlares(1)", "eRenderLightFlarePool(1)", "eFlushTextureBucketList()"});
    if (racing)
        Append(s, {"QSizeScratchPad::CaptureEFB()", "eSetCurrentRenderTarget(1)", "eMotionBlurEffect(1)"});
    Append(s, {"eSetCurrentRenderTarget(1)", "RenderGpsArrows(1)", "DrawTestCars(1)"});
    if (!racing)
        s.push_back("RenderFrontEndCars(1)");
    Append(s,
           {"eFlushTextureBucketList()", "EmitterSystem::Render(1)", "SparkSpriteManager::RenderAll(1)",
            "eFlushTextureBucketList()", "RenderVehicleFlares(1)", "RenderFEFlares(1)", "eFlushTextureBucketList()"});
    return s;
}

Steps Closing(bool inGame)
{
    Steps s = {"eSetCurrentRenderTarget(0)", "DisplayRVMs(0)"};
    if (inGame)
        Append(s, {"eSetCurrentRenderTarget(8)", "QSizeI8_Z8::CaptureEFB()", "ScratchPad::CaptureEFB()",
                   "IVisualTreatmentPlat::RenderZEPHVisualLook(8)", "eResetIndirectTextureSetup()"});
    Append(s, {"psReset()", "eSetCurrentRenderTarget(0)", "eRenderSun(1)", "eFacePixelate(1)", "FEManager::Render()",
               "eDisplayLetterBoxes()", "eEndScene()", "eSwapFrameMallocBuffers()", "ePostDisplay()",
               "UpdateTextureAnimations()"});
    return s;
}

TEST_F(DisplayFrame, RacingRunsEveryPassInOrder)
{
    BindSinglePlayerViews();
    TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
    Steps expected = Opening(true);
    Append(expected, ThreeDPasses(true, false));
    Append(expected, Closing(true));
    EXPECT_EQ(FrameSteps(), expected);
    EXPECT_EQ(bNoWait, 1);
    EXPECT_EQ(eFrameCounter, savedFrameCounter + 1);
}

TEST_F(DisplayFrame, FrontEndDrawsTheGarageAndFrontEndCarsWithoutTheGameOnlyPasses)
{
    BindSinglePlayerViews();
    TheGameFlowManager.SetState(GAMEFLOW_STATE_IN_FRONTEND);
    // Frame memory of the test's own, for the backdrop's matrix.
    alignas(16) static unsigned char frameMemory[2][1024];
    unsigned char *savedFrame[2] = {FrameMemoryBuffer[0], FrameMemoryBuffer[1]};
    unsigned char *savedPos = CurrentBufferPos, *savedEnd = CurrentBufferEnd;
    const unsigned int savedSize = FrameMemoryBufferSize;
    FrameMemoryBuffer[0] = frameMemory[0];
    FrameMemoryBuffer[1] = frameMemory[1];
    FrameMemoryBufferSize = sizeof(frameMemory[0]);
    CurrentBufferPos = frameMemory[0];
    CurrentBufferEnd = frameMemory[0] + sizeof(frameMemory[0]);
    ScreenConstructorData data{GarageMainScreen::kPackage, nullptr, 0};
    RideInfo none;
    auto garage = std::make_unique<GarageMainScreen>(&data, EVIEW_PLAYER1, &none, 0);
    // Two backdrop models, as the backdrop file's solids would give them.
    FEGeometryModels &backdrop = garage->GetGeometryModels();
    eModel models[2];
    eModel *list[2] = {&models[0], &models[1]};
    backdrop.mModels = new eModel *[2];
    backdrop.mModels[0] = list[0];
    backdrop.mModels[1] = list[1];
    backdrop.mNumModels = 2;
    garage->NotificationMessage(GarageMainScreen::kMsgShow, nullptr, 0, 0);
    Steps expected = Opening(false);
    Append(expected, ThreeDPasses(false, true));
    Append(expected, Closing(false));
    EXPECT_EQ(FrameSteps(), expected);
    EXPECT_EQ(bNoWait, 0);
    EXPECT_EQ(backdrop.GetNumDrawn(), 2) << "the backdrop goes to the player's view";
    EXPECT_EQ(garage->GetRenderingCar()->ViewID, EVIEW_PLAYER1) << "and the car with it";

    // Hidden (a movie or a rival biography over it), the garage draws nothing.
    garage->NotificationMessage(GarageMainScreen::kMsgHide, nullptr, 0, 0);
    FrameSteps();
    EXPECT_EQ(backdrop.GetNumDrawn(), 0);
    EXPECT_FALSE(garage->IsCarRendering());
    // The models are the test's: the screen only forgets them.
    delete[] backdrop.mModels;
    backdrop.mModels = nullptr;
    backdrop.mNumModels = 0;
    FrameMemoryBuffer[0] = savedFrame[0];
    FrameMemoryBuffer[1] = savedFrame[1];
    FrameMemoryBufferSize = savedSize;
    CurrentBufferPos = savedPos;
    CurrentBufferEnd = savedEnd;
}

TEST_F(DisplayFrame, MovieOnScreenKeepsOnlyTheTwoDimensionalLayers)
{
    BindSinglePlayerViews();
    TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
    testsupport::MoviePlayerRig movie;
    for (int status : {MOVIEPLAYER_STARTINGUP, MOVIEPLAYER_PLAYING})
    {
        if (status == MOVIEPLAYER_PLAYING)
            movie.Play();
        ASSERT_EQ(gMoviePlayer->GetStatus(), status);
        Steps expected = Opening(false);
        Append(expected, Closing(false));
        EXPECT_EQ(FrameSteps(), expected) << "status " << status;
        EXPECT_EQ(bNoWait, 0);
    }
}

// The mirror is drawn only while racing with the rear-view option on and the simulation running.
TEST_F(DisplayFrame, MirrorPassNeedsTheOptionAndAnUnpausedRace)
{
    BindSinglePlayerViews();
    TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
    FEManager *manager = FEManager::Get();
    bool &rearview = database.GetUserProfile(0)->GetOptions()->TheGameplaySettings.RearviewOn;
    struct Case
    {
        bool rearview;
        int pauses;
        bool controllerError;
        bool database;
        bool drawn;
    };
    const Case cases[] = {{true, 0, false, true, true},
                          {false, 0, false, true, false},
                          {true, 1, false, true, false},
                          {true, 0, true, true, false},
                          {true, 0, false, false, false}};
    for (const Case &c : cases)
    {
        rearview = c.rearview;
        manager->mPauseRequests = c.pauses;
        manager->bWantControllerError[0] = c.controllerError;
        FEDatabase = c.database ? &database : nullptr;
        const Steps steps = FrameSteps();
        const bool drawn = std::find(steps.begin(), steps.end(), "StuffSkyLayer(3)") != steps.end();
        EXPECT_EQ(drawn, c.drawn) << c.rearview << c.pauses << c.controllerError << c.database;
    }
    manager->mPauseRequests = 0;
    manager->bWantControllerError[0] = false;
}

TEST_F(DisplayFrame, FastForwardDrawsOneLoopInFourAndSkippedLoopsEndNoScene)
{
    FastForwardEnabled = 1;
    const int savedLoop = RealLoopCounter;
    for (int loop = 0; loop < 8; ++loop)
    {
        RealLoopCounter = loop;
        HostGXLogClear();
        HostGXLogEnable(true);
        eDisplayFrame();
        HostGXLogEnable(false);
        const std::vector<std::string> &calls = HostGXLogCalls();
        bool drawn = false, drawDone = false, skipped = false;
        for (const std::string &call : calls)
        {
            drawn = drawn || call == "eEndScene()";
            drawDone = drawDone || call == "GXSetDrawDone()";
            skipped = skipped || call == "FastForwardSkip()";
        }
        EXPECT_EQ(drawn, loop % 4 == 0) << "loop " << loop;
        EXPECT_EQ(drawDone, drawn) << "loop " << loop;
        EXPECT_EQ(skipped, !drawn) << "loop " << loop;
    }
    RealLoopCounter = savedLoop;
    EXPECT_EQ(eFrameCounter, savedFrameCounter + 2);
}

// Racing starts each frame as soon as the last one's drawing is done; elsewhere each frame also
// waits for a retrace. The test clock moves only when something waits for a retrace.
TEST_F(DisplayFrame, RacingDoesNotWaitForARetrace)
{
    for (GameFlowState state : {GAMEFLOW_STATE_RACING, GAMEFLOW_STATE_IN_FRONTEND})
    {
        TheGameFlowManager.SetState(state);
        eDisplayFrame();
        const u32 before = VIGetRetraceCount();
        for (int i = 0; i < 3; ++i)
            eDisplayFrame();
        const u32 waited = VIGetRetraceCount() - before;
        EXPECT_EQ(waited, state == GAMEFLOW_STATE_RACING ? 0u : 3u) << "state " << state;
    }
}

// The scene end queues a sync token, the copy to the display buffer and a draw-done marker, in
// that order; the first scene only waits for a retrace.
TEST_F(DisplayFrame, SceneEndCopiesTheFrameAndQueuesItsMarkers)
{
    HostGXLogClear();
    HostGXLogEnable(true);
    eDisplayFrame();
    HostGXLogEnable(false);
    const std::vector<std::string> &calls = HostGXLogCalls();
    int end = -1, sync = -1, copy = -1, done = -1;
    for (int i = 0; i < static_cast<int>(calls.size()); ++i)
    {
        const std::string &call = calls[i];
        if (call == "eEndScene()")
            end = i;
        else if (end >= 0 && sync < 0 && call.rfind("GXSetDrawSync(", 0) == 0)
            sync = i;
        else if (end >= 0 && copy < 0 && call.rfind("GXCopyDisp(", 0) == 0)
            copy = i;
        else if (end >= 0 && call == "GXSetDrawDone()")
            done = i;
    }
    ASSERT_GE(end, 0);
    EXPECT_LT(end, sync);
    EXPECT_LT(sync, copy);
    EXPECT_LT(copy, done);
    EXPECT_EQ(e_endsync, last_sync_token);
    EXPECT_EQ(bFirstTime, 0);
}

TEST_F(DisplayFrame, FlareBlinkAdvancesOncePerFrame)
{
    WorldTimeElapsed = 0.3f;
    const unsigned int red = blink[0];
    eDisplayFrame();
    EXPECT_FLOAT_EQ(blinkTimers[0], 0.3f) << "one reset of the flare pool per frame";
    EXPECT_EQ(blink[0], red);
    eDisplayFrame(); // 0.6 s: past the red period of 0.5 s
    EXPECT_FLOAT_EQ(blinkTimers[0], 0.0f);
    EXPECT_EQ(blink[0], ~red);
}

TEST_F(DisplayFrame, DrawDoneWaitWithNoIterationLimitPollsOnceAndGivesNothingUp)
{
    eMAX_ITERATIONS = 0;
    HostGXHoldCompletions(true);
    eSendDrawDone(1);
    eWaitDrawDone();
    EXPECT_EQ(e_resync, savedResync);
    EXPECT_EQ(e_keepalive, savedKeepAlive);
    EXPECT_EQ(HostGXPendingCompletions(), 1u) << "the marker is still held";
    EXPECT_EQ(eIsDrawDone(), 0);
}

// A processor that takes 20 ms over its work, counted in the time its fence is waited on: looking
// at the fence moves nothing, so a wait that only looks never sees it pass. It counts how often it
// was looked at and how often waited on.
class SlowFenceBackend : public testsupport::GXRecordingBackend
{
  public:
    bool AnyThread() const override { return true; }
    u64 InsertFence() override
    {
        waitedMs = 0;
        return 1;
    }
    bool FencePassed(u64) override
    {
        ++looks;
        return waitedMs >= kWorkMs;
    }
    bool WaitFence(u64, u32 ms) override
    {
        ++waits;
        waitedMs += std::min(ms, kWorkMs - std::min(waitedMs, kWorkMs));
        return waitedMs >= kWorkMs;
    }
    static constexpr u32 kWorkMs = 20;
    u32 waitedMs = 0;
    unsigned looks = 0;
    unsigned waits = 0;
};

// The draw-done wait sleeps on the processor rather than looking at it in a loop: a frame's 20 ms
// of drawing cost a few dozen looks, not millions, and the marker is still seen, without a resync.
TEST_F(DisplayFrame, DrawDoneWaitSleepsOnTheFenceInsteadOfSpinning)
{
    SlowFenceBackend backend;
    HostGXSetBackend(&backend);
    eMAX_ITERATIONS = savedMaxIterations;
    eSendDrawDone(1);
    eWaitDrawDone();
    HostGXSetBackend(&HostGXNullBackend());
    EXPECT_EQ(eIsDrawDone(), 1);
    EXPECT_EQ(e_resync, savedResync);
    EXPECT_EQ(e_keepalive, savedKeepAlive);
    EXPECT_GE(backend.waits, 1u);
    EXPECT_LE(backend.looks, 60u);
}

// A draw-done marker held after the last sync token was reached: the wait gives up and the
// processor is found finished by its token.
TEST_F(DisplayFrame, HeldDrawDoneAfterAReachedTokenCountsAResync)
{
    const u16 token = eEmitSync(1);
    HostGXPollSync();
    ASSERT_EQ(e_sync, token);
    HostGXHoldCompletions(true);
    eSendDrawDone(1);
    eWaitDrawDone();
    EXPECT_EQ(e_resync, savedResync + 1);
    EXPECT_EQ(e_keepalive, savedKeepAlive);
    bESyncError = 1; // at once, without polling to the limit
    eWaitDrawDone();
    EXPECT_EQ(e_resync, savedResync + 2);
}

// Frames whose draw-done interrupt never arrives still end: the next frame's wait gives up and
// finds the processor by the scene end's token, or, with that token lost too, re-primes it.
TEST_F(DisplayFrame, LostDrawDoneMovesTheResyncAndKeepAliveCountsAndTheFrameStillEnds)
{
    eDisplayFrame();
    GXSetDrawDoneCallback(nullptr);
    eDisplayFrame();
    eDisplayFrame();
    EXPECT_EQ(e_resync, savedResync + 1);
    EXPECT_EQ(e_keepalive, savedKeepAlive);

    last_sync_token = static_cast<u16>(last_sync_token + 1); // a token the processor never got
    eDisplayFrame();
    EXPECT_EQ(e_resync, savedResync + 1);
    EXPECT_EQ(e_keepalive, savedKeepAlive + 1);
    EXPECT_EQ(eFrameCounter, savedFrameCounter + 4) << "every frame ended";
}

// With no draw-sync callback either, the re-primed token is found by reading it back: the wait
// ends although the stopped clock never runs out its time.
TEST_F(DisplayFrame, WithBothCallbacksLostTheKeepAliveReadsItsTokenBackOnTheStoppedClock)
{
    GXSetDrawDoneCallback(nullptr);
    GXSetDrawSyncCallback(nullptr);
    eSendDrawDone(1);
    const u16 reached = GXReadDrawSync();
    e_sync = reached;
    last_sync_token = static_cast<u16>(reached + 1); // a token the processor never got
    eWaitDrawDone();
    EXPECT_EQ(e_resync, savedResync);
    EXPECT_EQ(e_keepalive, savedKeepAlive + 1);
    EXPECT_EQ(GXReadDrawSync(), last_sync_token);
}

TEST_F(DisplayFrame, RenderingDoneWaitsForItsOwnTokenAndAdvancesIt)
{
    const u16 token = __sync_token;
    eWaitUntilRenderingDone();
    EXPECT_EQ(GXReadDrawSync(), token);
    EXPECT_EQ(__sync_token, static_cast<u16>(token + 1));
}

TEST_F(DisplayFrame, PostRetraceCallbackCountsRetracesAndStampsTheTick)
{
    const int frames = FrameCounter;
    VISetPostRetraceCallback(cb_PostRetrace);
    VIWaitForRetrace();
    VIWaitForRetrace();
    VISetPostRetraceCallback(nullptr);
    EXPECT_EQ(FrameCounter, frames + 2);
    EXPECT_EQ(LastFrameCounterTick, OSGetTick());
    FrameCounter = frames;
    LastFrameCounterTick = 0;
}

TEST_F(DisplayFrame, ChangedVideoModeSetsTheDisplaySystemAgain)
{
    eCurrentVideoMode = -1;
    Steps steps = FrameSteps();
    EXPECT_EQ(steps[2], "eSetDisplaySystem()");
    EXPECT_EQ(eCurrentVideoMode, GetVideoMode());
    EXPECT_EQ(ScreenWidth, 640);
    EXPECT_EQ(ScreenHeight, 480);
}

TEST_F(DisplayFrame, WideScreenOptionAndModeSetTheThreeDimensionalAspect)
{
    const float saved = Global3DAspectRatio;
    eDisplayFrame();
    EXPECT_FLOAT_EQ(Global3DAspectRatio, IsPal50Mode ? 0.86f : 0.8f);
    database.GetUserProfile(0)->GetOptions()->TheVideoSettings.WideScreen = true;
    eDisplayFrame();
    EXPECT_FLOAT_EQ(Global3DAspectRatio, 1.0f);
    Global3DAspectRatio = saved;
}
} // namespace
