/*
 * Draws one whole frame, from opening the scene to turning over the frame's memory. eDisplayFrame
 * prepares the matrices of the active views and then runs the passes, whose order matters: sky
 * specular maps and environment faces are captured first because world meshes sample them, the
 * blur capture is taken before the cars, and the front end follows the 3D passes. The passes share
 * the view table, the capture buffers and the colour constants. eBeginScene and eEndScene pair the
 * wait for the GPU with its finishing signal, while VIAdvanceFrame swaps the two frame buffers.
 */
#include "render/display_frame.h"

#include "ai/gps.h"
#include "base/bprintf.h"
#include "base/fastmem.h"
#include "base/memory_pool.h"
#include "camera/camera_movers_entry.h"
#include "cars/fe_cars_entry.h"
#include "host/gx_backend.h"
#include "host/gx_raster.h"
#include "host/mtx.h"
#include "host/vi.h"
#include "main/game_flow.h"
#include "main/timer.h"
#include "menus/garage_main_screen.h"
#include "menus/movie_player.h"
#include "profile/fe_database_entry.h"
#include "render/draw_sync.h"
#include "render/e_init_engine.h"
#include "render/engine_plat.h"
#include "render/env_map.h"
#include "render/eview.h"
#include "render/frame_memory.h"
#include "render/lights.h"
#include "render/mesh_buckets.h"
#include "render/pixel_shading.h"
#include "render/render_startup.h"
#include "render/render_state.h"
#include "render/render_target.h"
#include "render/screen_passes.h"
#include "render/sprites.h"
#include "render/sun.h"
#include "render/sun_render.h"
#include "render/texture.h"
#include "render/video_mode.h"
#include "track/rain.h"
#include "track/scenery.h"
#include "track/sky.h"
#include "track/visual_treatment_plat.h"
#include "track/world_draw_entry.h"
#include "ui/fe_manager.h"

int eFrameCounter = 0;
unsigned char bNoWait = 0;
unsigned char bFirstTime = 1;
int WaitBufferSwapTime = 0;
int VifTime = 0;
int g_original_amount_free = 0;
int g_original_largest_malloc = 0;
int do_dumpFastMem = 0;
int FastForwardEnabled = 0;
// At 4, with fast-forward enabled, the loops whose RealLoopCounter is a multiple of four are
// drawn: 8 is drawn, while 9, 10 and 11 are skipped.
int FastForwardRate = 4;
int EnableEnvMap = 1;
int EnableMinimalEnvMap = 0;
float MinSkySpecular = 32.0f;
float MaxSkySpecular = 200.0f;
float EnvMapScreenZ = 64.0f;
float Player1SpecularProjection[3][4];
float Player2SpecularProjection[3][4];
int UpdateVTIndirectTexture = 0;
int RenderCars_psReset = 0;
int PreFE_psReset = 1;
unsigned char bDLSaveContext = 0;
unsigned char bStallWorkaround = 0;
unsigned char bAlwaysCopyDisp = 1;

namespace
{
constexpr int dummy_vif_time = 650000;
constexpr int kMoviePlaying = MOVIEPLAYER_PLAYING;
// Clip distances forced on the views (0 takes the camera's own).
constexpr float kSpecularFarZ = 450.0f;
constexpr float kOtherViewNearZ = 0.5f;
constexpr float kOtherViewFarZ = 120.0f;
// Extra scenery-cull flags of the player, mirror and environment views.
constexpr int kPlayerCullFlags = 0x4000;
constexpr int kEnvMapCullFlags = 0x1100;
// The motion-blur source: the 640 x 480 picture box-filtered to a quarter.
constexpr int kBlurWidth = 320;
constexpr int kBlurHeight = 240;
// Global3DAspectRatio without the wide-screen option.
constexpr float kAspectPal50 = 0.86f;
constexpr float kAspectDefault = 0.8f;
constexpr float kWorldFogBrightness = 0.4f;
constexpr float kSceneryFogBrightness = 0.7f;
constexpr int kWorldSceneryFlags = 0x20;

// The frame's steps go into the host's call log among the GX calls they make, so the pass order
// can be read back with the graphics work of each pass.
void Log(const char *call)
{
    HOST_GX_LOG(call, "%s", "");
}

void Log(const char *call, const eView *view)
{
    HOST_GX_LOG(call, "%d", static_cast<int>(view->ID));
}

bool MovieHoldsScreen()
{
    return GiveTheMoviePlayerBandwidth();
}

GameFlowState FlowState()
{
    return TheGameFlowManager.GetState();
}

// The view and its render target are both active.
bool IsReady(const eView *view)
{
    // The target is tested for null before its own Active flag is read, so a view without a target
    // counts as not ready.
    const eRenderTarget *target = view->GetRenderTarget();
    return view->Active && target && target->Active;
}

void SetTarget(eView *view)
{
    Log("eSetCurrentRenderTarget", view);
    eSetCurrentRenderTarget(view->GetRenderTarget());
}

// Copies ViewScreenMatrix as it stands, so CalculateViewMatrices must have run for the view in
// this frame. The projection is global GX state: a pass has to call this again after another view
// or an orthographic pass.
void Perspective(eView *view)
{
    Mtx44 projection;
    const bMatrix4 &m = view->PlatInfo->ViewScreenMatrix;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            projection[row][column] = m[row][column];
    GXSetProjection(projection, GX_PERSPECTIVE);
}

// Draws the meshes queued so far with the target, fog and colour constants now in force. Anything
// queued for one view must be flushed before the next view's state is set.
void Flush()
{
    Log("eFlushTextureBucketList");
    eFlushTextureBucketList();
}

void RenderSky(eView *view)
{
    Log("eRenderSky", view);
    eRenderSky(view);
}

void Capture(cCaptureBuffer &buffer, const char *name, int clear, int halfSize, GXTexFmt format)
{
    Log(name);
    buffer.CaptureEFB(clear, halfSize, format);
}

// Step 13: the matrices of every active view, with the clip distances each kind of view forces.
void CalculateViewMatrices()
{
    for (int id = EVIEW_FIRST; id <= EVIEW_LAST; ++id)
    {
        eView *view = eGetView(id);
        view->PlatInfo->ReflectionView = nullptr;
        if (!view->Active)
            continue;
        float nearZ = 0.0f;
        float farZ = 0.0f;
        // The specular views are picked out first, so the id ranges below cannot claim them. Then
        // ids from the first environment face up take EnvMapScreenZ, those between player 2 and
        // that face take 0.5 to 120, and the player views keep 0, meaning the camera's own
        // distances.
        if (id == EVIEW_PLAYER1_SPECULAR || id == EVIEW_PLAYER2_SPECULAR)
        {
            float(*projection)[4] =
                id == EVIEW_PLAYER1_SPECULAR ? Player1SpecularProjection : Player2SpecularProjection;
            // Scale 0.5 and offset 0.5 turn the clip range -1 to 1 into texture coordinates 0 to
            // 1; the negative vertical scale flips the picture, so the top edge at 1 maps to 0.
            C_MTXLightPerspective(projection, view->FovDegrees, view->PlatInfo->aspect, 0.5f, -0.5f, 0.5f, 0.5f);
            farZ = kSpecularFarZ;
        }
        else if (id >= EVIEW_FIRST_ENVMAP)
            farZ = EnvMapScreenZ;
        else if (id > EVIEW_PLAYER2)
        {
            nearZ = kOtherViewNearZ;
            farZ = kOtherViewFarZ;
        }
        Log("CalculateViewMatricies", view);
        eViewPlatInfo::CalculateViewMatricies(view, nearZ, farZ, 0.0f);
    }
    eGetView(EVIEW_PLAYER1)->PlatInfo->SpecularView = eGetView(EVIEW_PLAYER1_SPECULAR);
    eGetView(EVIEW_PLAYER2)->PlatInfo->SpecularView = eGetView(EVIEW_PLAYER2_SPECULAR);
}

void UpdateVisualTreatment(bool inGame)
{
    if (inGame)
    {
        Log("IVisualTreatment::Update", eGetView(EVIEW_PLAYER1));
        if (pVisualTreatmentPlat)
            pVisualTreatmentPlat->Update(eGetView(EVIEW_PLAYER1));
        if (eGetCurrentViewMode() == EVIEWMODE_TWOH)
        {
            Log("IVisualTreatment::Update", eGetView(EVIEW_PLAYER2));
            if (pVisualTreatmentPlat)
                pVisualTreatmentPlat->Update(eGetView(EVIEW_PLAYER2));
        }
    }
    if (UpdateVTIndirectTexture)
    {
        Log("IVisualTreatmentPlat::UpdateIndirectTexture");
        if (pVisualTreatmentPlat)
            pVisualTreatmentPlat->UpdateIndirectTexture();
    }
}

// Step 17: the sky's specular maps of the two players.
void SpecularPass()
{
    for (int i = 0; i < 2; ++i)
    {
        eView *specular = eGetView(EVIEW_PLAYER1_SPECULAR + i);
        eView *player = eGetView(EVIEW_PLAYER1 + i);
        if (!IsReady(specular))
            continue;
        SetTarget(specular);
        Perspective(specular);
        // Alpha stays 0 with the sun out of the player's view. Otherwise the intensity scales it
        // between the two limits: 0.5 gives 0.5 * 168 + 32 = 116. It has to be set before Flush,
        // which draws the sky queued below.
        int alpha = 0;
        if (SunInfo && IsSunInFrustrum(player))
            alpha = static_cast<int>(GetSunIntensity(player) * (MaxSkySpecular - MinSkySpecular) + MinSkySpecular);
        KColorWorldSpecular.a = static_cast<u8>(alpha);
        RenderSky(specular);
        Flush();
        Capture(SpecularMap.specBuffer[i], "SpecularMap::CaptureEFB", 1, 0, GX_TF_RGB565);
    }
}

void AddCullInfo(GrandSceneryCullInfo &grand, eView *view, int flags)
{
    SceneryCullInfo *info = grand.AddCullInfo();
    if (!info)
        return;
    Log("SetupSceneryCullInfo", view);
    SetupSceneryCullInfo(view, *info, flags);
}

// Step 19.
void SetUpCulling(GrandSceneryCullInfo &grand, bool inGame)
{
    // Outside a race no view is added, yet DoCulling still runs on the empty list, ahead of the
    // StuffScenery calls that WorldPass makes in either case.
    if (inGame)
    {
        for (int id : {EVIEW_PLAYER1, EVIEW_PLAYER2})
            if (IsReady(eGetView(id)))
                AddCullInfo(grand, eGetView(id), kPlayerCullFlags);
        if (IsReady(eGetView(EVIEW_PLAYER1_RVM)))
            AddCullInfo(grand, eGetView(EVIEW_PLAYER1_RVM), 0);
        if (EnableEnvMap && !EnableMinimalEnvMap)
            for (int id = EVIEW_FIRST_ENVMAP; id <= EVIEW_LAST_ENVMAP; ++id)
                if (IsReady(eGetView(id)))
                    AddCullInfo(grand, eGetView(id), kEnvMapCullFlags);
    }
    Log("GrandSceneryCullInfo::DoCulling");
    grand.DoCulling();
}

// Step 20: the six faces of the environment map, then the sphere map built from them.
void EnvironmentPass(GrandSceneryCullInfo &grand)
{
    if (!EnableEnvMap)
        return;
    for (int face = 0; face < 6; ++face)
    {
        eView *view = eGetView(EVIEW_FIRST_ENVMAP + face);
        if (!IsReady(view))
            continue;
        SetTarget(view);
        Perspective(view);
        // In minimal mode, used for two players, a face shows light and vehicle flares without sky
        // or scenery.
        if (!EnableMinimalEnvMap)
        {
            RenderSky(view);
            Log("StuffScenery", view);
            grand.StuffScenery(view, 0);
        }
        Log("eRenderWorldLightFlares", view);
        eRenderWorldLightFlares(view, FLARE_ENV);
        Log("eRenderLightFlarePool", view);
        eRenderLightFlarePool(view);
        Log("RenderVehicleFlares", view);
        RenderVehicleFlares(view, 0, 1);
        Flush();
        Capture(SphereMap.cubeBuffer[face], "SphereMap::CaptureEFB", 1, 0, GX_TF_RGB5A3);
    }
    Log("cSphereMap::BuildSphereMap");
    // Needs the face captures finished, and must come before MirrorPass overwrites the buffer of
    // face 0.
    SphereMap.BuildSphereMap();
}

bool RearViewMirrorWanted()
{
    // FEDatabase is tested here because the next step reads the profile through it. The mirror
    // also goes away while the front end wants the simulation paused.
    if (FlowState() != GAMEFLOW_STATE_RACING || !FEDatabase)
        return false;
    if (!FEDatabase->GetUserProfile(0)->GetOptions()->TheGameplaySettings.RearviewOn)
        return false;
    return !FEManager::Get()->ShouldPauseSimulation(true);
}

// Step 21: the rear-view mirror, drawn into cube-face buffer 0 after the sphere map was built.
void MirrorPass(GrandSceneryCullInfo &grand)
{
    eView *view = eGetView(EVIEW_PLAYER1_RVM);
    if (!RearViewMirrorWanted() || !IsReady(view))
        return;
    SetTarget(view);
    Perspective(view);
    Log("StuffSkyLayer", view);
    StuffSkyLayer(view, SKY_LAYER_LOWREZ);
    Log("StuffScenery", view);
    grand.StuffScenery(view, 0);
    // The scenery goes down before the cars, and the second flush puts the flares in before the
    // capture, which would otherwise miss what is still queued.
    Flush();
    Log("DrawTestCars", view);
    DrawTestCars(view, 0);
    Log("eRenderWorldLightFlares", view);
    eRenderWorldLightFlares(view, FLARE_NORM);
    Flush();
    Capture(SphereMap.cubeBuffer[0], "SphereMap::CaptureEFB", 1, 0, GX_TF_RGB5A3);
}

// The sky colour's and shadow's alpha: 255 without rain, less the more overcast.
u8 RainAlpha(const eView *view)
{
    if (!view->Precipitation)
        return 255;
    // A cloud intensity of 0.25 gives 191.25, cut to 191. The intensity has to stay within 0 to 1,
    // or the result no longer fits in a byte.
    return static_cast<u8>(static_cast<int>((1.0f - view->Precipitation->CloudIntensity) * 255.0f));
}

// Step 23: the players' world views.
void WorldPass(GrandSceneryCullInfo &grand, bool inGame)
{
    for (int id : {EVIEW_PLAYER1, EVIEW_PLAYER2})
    {
        eView *view = eGetView(id);
        if (!IsReady(view))
            continue;
        SetTarget(view);
        Perspective(view);
        Log("eSetupFog", view);
        eSetupFog(view);
        eSetFogEnableState(1);
        eSetFogBrightnessConstant(kWorldFogBrightness);
        if (inGame)
            RenderSky(view);
        // Set while the sky is queued but not yet drawn, so the flush below uses this view's rain
        // alpha.
        u8 alpha = RainAlpha(view);
        KColorSky = GXColor{255, 255, 255, alpha};
        KShadowRGBA.a = alpha;
        Flush();
        // The brightness may change only after the sky has been flushed. The scenery then takes
        // 0.7 instead of 0.4, and fog goes off once it is drawn, so what follows in this view is
        // drawn without it.
        eSetFogBrightnessConstant(kSceneryFogBrightness);
        Log("StuffScenery", view);
        grand.StuffScenery(view, kWorldSceneryFlags);
        Flush();
        eSetFogEnableState(0);
        Log("RenderClans", view);
        RenderClans(view);
        Log("RenderTrackMarkers", view);
        RenderTrackMarkers(view);
        Log("RenderVisibleZones", view);
        RenderVisibleZones(view);
        Log("RenderCameraMovers", view);
        RenderCameraMovers(view);
        Log("RenderWorldModels", view);
        RenderWorldModels(view, 0);
        if (FlowState() == GAMEFLOW_STATE_IN_FRONTEND && GarageMainScreen::GetInstance())
        {
            Log("GarageMainScreen::HandleRender");
            GarageMainScreen::GetInstance()->HandleRender(1);
        }
        Log("eRenderWorldLightFlares", view);
        eRenderWorldLightFlares(view, FLARE_NORM);
        Log("eRenderLightFlarePool", view);
        eRenderLightFlarePool(view);
        // Empties the queue while this view's target and projection are still set, before the loop
        // moves to the other player.
        Flush();
    }
}

// Step 24: the speed smear, before cars and particles so they stay sharp.
void MotionBlur()
{
    eSetCopyFilter(FILTER_MOTIONBLUR, 1);
    QSizeScratchPad.quarterSizeBuffer.SetCaptureRegion(0, 0, kBlurWidth, kBlurHeight);
    // One capture feeds both players' blur. It does not clear, because the same picture stays in
    // place and the effect is drawn over it.
    Capture(QSizeScratchPad.quarterSizeBuffer, "QSizeScratchPad::CaptureEFB", 0, 1, GX_TF_RGBA8);
    for (int id : {EVIEW_PLAYER1, EVIEW_PLAYER2})
    {
        eView *view = eGetView(id);
        if (!IsReady(view))
            continue;
        SetTarget(view);
        eSetOrthographicScreenQuadProjection(view->GetRenderTarget());
        Log("eMotionBlurEffect", view);
        eMotionBlurEffect(view);
    }
}

// Step 25: cars, particles, sparks and car flares of the player views.
void CarPass()
{
    for (int id : {EVIEW_PLAYER1, EVIEW_PLAYER2})
    {
        eView *view = eGetView(id);
        if (!IsReady(view))
            continue;
        SetTarget(view);
        Perspective(view);
        Log("RenderGpsArrows", view);
        RenderGpsArrows(view);
        Log("DrawTestCars", view);
        DrawTestCars(view, 0);
        if (FlowState() == GAMEFLOW_STATE_IN_FRONTEND)
        {
            Log("RenderFrontEndCars", view);
            RenderFrontEndCars(view, 0);
        }
        // Draws the queued cars before the particles and sparks are rendered on top of them.
        Flush();
        Log("EmitterSystem::Render", view);
        gEmitterSystem.Render(view);
        Log("SparkSpriteManager::RenderAll", view);
        NGSpriteManager.RenderAll(view);
        Flush();
        if (RenderCars_psReset)
        {
            Log("psReset");
            psReset(RESET_OPTION_DEFAULT);
        }
        Log("RenderVehicleFlares", view);
        RenderVehicleFlares(view, 0, 0);
        Log("RenderFEFlares", view);
        RenderFEFlares(view, 0);
        Flush();
    }
}

// Step 26.
void MirrorDisplay()
{
    eView *flailer = eGetView(EVIEW_FLAILER);
    if (!IsReady(flailer))
        return;
    SetTarget(flailer);
    eSetOrthographicMatrixToHW();
    Log("DisplayRVMs", flailer);
    DisplayRVMs(flailer);
}

// Step 27: each quadrant's contrast capture and its visual look.
void QuadrantPostProcessing()
{
    for (int id = EVIEW_QUADRANT_TOP_LEFT; id <= EVIEW_QUADRANT_BOTTOM_RIGHT; ++id)
    {
        eView *view = eGetView(id);
        eRenderTarget *target = view->GetRenderTarget();
        // A quadrant without a target has nothing to capture.
        if (!view->Active || !target)
            continue;
        SetTarget(view);
        eSetOrthographicScreenQuadProjection(target);
        // The contrast filter is meant for the intensity copy alone; it is set back to the default
        // before the scratch capture, or the colour copy would be filtered as well.
        eSetCopyFilter(FILTER_CONTRAST_INTENSITY, 1);
        QSizeI8_Z8.quarterSizeBuffer.SetCaptureRegion(target->ScissorX, target->ScissorY, target->ScissorW,
                                                      target->ScissorH);
        Capture(QSizeI8_Z8.quarterSizeBuffer, "QSizeI8_Z8::CaptureEFB", 0, 0, GX_TF_I8);
        eSetCopyFilter(FILTER_DEFAULT, 0);
        // The scratch quarter-size buffer: the quadrant targets draw from its texture.
        cCaptureBuffer &scratch = QSizeScratchPad.quarterSizeBuffer;
        // Both captures cover the quadrant's own scissor rectangle, and neither clears the
        // picture, so the second copy reads the same pixels as the first.
        scratch.SetCaptureRegion(target->ScissorX, target->ScissorY, target->ScissorW, target->ScissorH);
        Capture(scratch, "ScratchPad::CaptureEFB", 0, 0, GX_TF_RGBA8);
        Log("IVisualTreatmentPlat::RenderZEPHVisualLook", view);
        if (pVisualTreatmentPlat)
            pVisualTreatmentPlat->RenderZEPHVisualLook(view);
    }
    Log("eResetIndirectTextureSetup");
    // Runs after the last quadrant even if none was drawn, so the overlay starts with the indirect
    // texture setup reset.
    eResetIndirectTextureSetup();
}

// Step 29: sun glare, face pixelation and the whole front end and HUD.
void Overlay()
{
    eView *flailer = eGetView(EVIEW_FLAILER);
    if (!IsReady(flailer))
        return;
    eView *player1 = eGetView(EVIEW_PLAYER1);
    SetTarget(flailer);
    eSetOrthographicMatrixToHW();
    Log("eRenderSun", player1);
    // Sun and pixelation take player 1's view for their input but draw into the flat overlay
    // target; the front end comes after them and so lies on top.
    eRenderSun(player1);
    Log("eFacePixelate", player1);
    eFacePixelate(player1);
    Log("FEManager::Render");
    FEManager::Get()->Render();
}

// Step 32: the frame's memory and timers turn over.
void EndFrame()
{
    PrintParticleSystemStats();
    Log("eSwapFrameMallocBuffers");
    eSwapFrameMallocBuffers();
    eSwapDynamicFrameMemory();
    Log("ePostDisplay");
    ePostDisplay();
    // ePostDisplay has reset the flare pool already; a second reset would advance the blink timers
    // twice a frame.
    Log("UpdateTextureAnimations");
    UpdateTextureAnimations();
    // Counts drawn frames only, since a fast-forward skip returns before reaching EndFrame.
    eFrameCounter += 1;
}
} // namespace

void eDisplayFrame()
{
    unsigned int start = bGetTicker();
    const bool inGame = FlowState() == GAMEFLOW_STATE_RACING && !MovieHoldsScreen();
    // Has to be set before eBeginScene, which after its first call waits for the retrace only if
    // this is clear: races run without that wait, menus and movies with it.
    bNoWait = inGame;
    g_original_amount_free = bCountFreeMemory(0);
    g_original_largest_malloc = bLargestMalloc(0);
    if (do_dumpFastMem)
    {
        gFastMem.DumpRecord();
        do_dumpFastMem = 0;
    }
    Log("eBeginScene");
    eBeginScene();
    WaitBufferSwapTime = bGetFixTickerDifference(start, bGetTicker());
    VifTime = dummy_vif_time;
    eSetCulling(GX_CULL_NONE);
    // Fast-forward draws one loop in FastForwardRate; the skipped loops end here without a scene
    // end. A rate below 1 draws every loop rather than dividing by zero.
    if (FastForwardEnabled && FastForwardRate > 0 && RealLoopCounter % FastForwardRate != 0)
    {
        Log("FastForwardSkip");
        return;
    }
    Log("ePreDisplay");
    ePreDisplay();
    if (GetVideoMode() != eCurrentVideoMode)
    {
        Log("eSetDisplaySystem");
        eSetDisplaySystem(GetVideoMode());
    }
    Log("MaybeChangeViewMode");
    MaybeChangeViewMode();
    // Follows MaybeChangeViewMode, so a switch to two players takes effect in the same frame,
    // before culling and the environment faces read it.
    EnableMinimalEnvMap = eGetCurrentViewMode() == EVIEWMODE_TWOH ? 1 : 0;
    if (EnableEnvMap)
    {
        Log("UpdateEnvironmentMapCameras");
        UpdateEnvironmentMapCameras();
    }
    Log("elBeginFrame");
    elBeginFrame();
    CalculateViewMatrices();
    UpdateVisualTreatment(inGame);
    GrandSceneryCullInfo grand;
    grand.Init();
    if (!MovieHoldsScreen())
        SpecularPass();
    if (!MovieHoldsScreen())
    {
        SetUpCulling(grand, inGame);
        EnvironmentPass(grand);
        MirrorPass(grand);
        Log("eSetPixelFormat");
        // In a race or the front end the scene opened in the 6666 format, which the specular,
        // environment and mirror captures use. The change waits until those are done; anti-aliased
        // modes take 565AA, others 888.
        eSetPixelFormat(rmode->aa ? eGXPixelFmt565AA : eGXPixelFmt888, eGXZFmt16);
        WorldPass(grand, inGame);
    }
    if (inGame)
        MotionBlur();
    if (!MovieHoldsScreen())
        CarPass();
    MirrorDisplay();
    if (inGame)
        QuadrantPostProcessing();
    if (PreFE_psReset)
    {
        Log("psReset");
        psReset(RESET_OPTION_DEFAULT);
    }
    Overlay();
    Log("eDisplayLetterBoxes");
    eDisplayLetterBoxes();
    eDisplaySafezone();
    eDisplayEnvRenderTargets(eGetView(EVIEW_PLAYER1));
    eSetCurrentRenderTarget(nullptr);
    Log("eEndScene");
    eEndScene();
    EndFrame();
}

void eBeginScene()
{
    if (bFirstTime)
    {
        bFirstTime = 0;
        VIAdvanceFrame();
        eWaitRetrace(0);
    }
    else
    {
        // Read before waiting for the GPU, so eWaitRetrace gets the count from before that wait
        // and a retrace that passes meanwhile can be noticed.
        unsigned int count = VIGetRetraceCount();
        // The buffer handed over by VIAdvanceFrame must be fully drawn, or a half-finished picture
        // would be shown.
        eWaitDrawDone();
        VIAdvanceFrame();
        if (!bNoWait)
            eWaitRetrace(count);
    }
    const float width = rmode->fbWidth;
    const float height = rmode->efbHeight;
    // Field rendering draws one field per frame, so the viewport is shifted by half a line
    // depending on which field comes next.
    if (rmode->field_rendering)
        GXSetViewportJitter(0.0f, 0.0f, width, height, 0.0f, 1.0f, VIGetNextField());
    else
        GXSetViewport(0.0f, 0.0f, width, height, 0.0f, 1.0f);
    eSetScissor(scis_xOrig, scis_yOrig, scis_wd, scis_ht);
    eStallWorkaround(bStallWorkaround);
    eDLSaveContext(bDLSaveContext);
    GameFlowState state = FlowState();
    bool moviePlaying = gMoviePlayer && gMoviePlayer->GetStatus() == kMoviePlaying;
    if ((state == GAMEFLOW_STATE_RACING || state == GAMEFLOW_STATE_IN_FRONTEND) && !moviePlaying)
        eSetPixelFormat(eGXPixelFmt6666, eGXZFmt16);
    eRecalculateOthographicProjection(0, 0.0f);
    if (FEDatabase)
    {
        // Wide screen wins over the PAL setting. Without a database the ratio keeps its last
        // value.
        if (FEDatabase->GetUserProfile(0)->GetOptions()->TheVideoSettings.WideScreen)
            Global3DAspectRatio = 1.0f;
        else
            Global3DAspectRatio = IsPal50Mode ? kAspectPal50 : kAspectDefault;
    }
}

void eEndScene()
{
    pTexPrev = nullptr;
    e_endsync = eEmitSync(0);
    // Depth and colour writes are restored first because a clearing GX copy honours the write
    // masks; a pass that left them off would otherwise leave old pixels for the next frame.
    eResetZBuffering();
    eSetColourUpdate(1, 1);
    if (bAlwaysCopyDisp)
        eCopyDisp(1);
    // The next eBeginScene waits for this signal in eWaitDrawDone before it shows the buffer.
    eSendDrawDone(1);
}

void VIAdvanceFrame()
{
    VISetNextFrameBuffer(currentBuffer);
    // Counts down the calls that stay black: with firstFrame at 2 the first call leaves 1, the
    // second reaches 0 and turns the picture on. VISetBlack takes effect through VIFlush, so it
    // must come before it.
    if (firstFrame)
    {
        --firstFrame;
        if (firstFrame == 0)
            VISetBlack(0);
    }
    VIFlush();
    // The buffer just handed to VI must not be drawn into while it is shown, so drawing moves to
    // the other of the two.
    currentBuffer = currentBuffer == frameBuffer1 ? frameBuffer2 : frameBuffer1;
}
