/*
 * Tests the table of screen effects a view owns, the functions that update the tables of the
 * views, and the rain tint and tunnel glare that feed them. A request enters a slot through
 * AddScreenEffect, is read back through SE_data and IsActive, and is then aged by Update, which
 * ends frame-controlled effects. The view fixtures hang their own tables on the two player views,
 * and TunnelGlare adds a tunnel zone, a bloom region and a camera mover. The order of request,
 * read and update matters, because a frame effect is inactive after the update.
 */
#include "track/screen_effects.h"

#include "camera/camera.h"
#include "camera/camera_anchor.h"
#include "camera/camera_mover.h"
#include "main/game_flow.h"
#include "render/display_frame.h"
#include "render/engine_plat.h"
#include "render/eview.h"
#include "render/render_target.h"
#include "support/track_writer.h"
#include "support/view_fixture.h"
#include "support/weather_writer.h"
#include "track/path_zone.h"
#include "track/rain.h"
#include "track/track_path.h"
#include "track/weather_region.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
using namespace testsupport;

// Green is twice red, so a mixed-up channel shows in the results. Zeroing the rest leaves
// UpdateFnc null and blue, alpha and data at 0.
ScreenEffectDef Def(float r, float intensity)
{
    ScreenEffectDef def;
    memset(&def, 0, sizeof(def));
    def.r = r;
    def.g = r * 2.0f;
    def.intensity = intensity;
    return def;
}

TEST(ScreenEffectTable, StartsInactiveAndFrameControlled)
{
    ScreenEffectDB table(nullptr);
    for (int t = 0; t < SE_NUM_TYPES; ++t)
    {
        EXPECT_FALSE(table.IsActive(static_cast<ScreenEffectType>(t)));
        EXPECT_EQ(table.SE_inf[t].Controller, SEC_FRAME);
        EXPECT_EQ(table.SE_inf[t].frameNum, 0u);
        EXPECT_EQ(table.numType[t], 0u);
        EXPECT_EQ(table.SE_data[t].intensity, 0.0f);
        EXPECT_EQ(table.SE_data[t].UpdateFnc, nullptr);
    }
    EXPECT_EQ(table.SE_time, 0.0f);
}

// The first request of a frame weighs a half against the slot, the second a third.
TEST(ScreenEffectTable, RequestsBlendWithAShrinkingWeight)
{
    ScreenEffectDB table(nullptr);
    ScreenEffectDef first = Def(30.0f, 0.6f), second = Def(90.0f, 0.2f), third = Def(0.0f, 0.5f);
    // With 1 as the third argument the request replaces the slot's values. Had it been blended
    // into the empty slot, red would be 15 and the 60 below could not come out.
    table.AddScreenEffect(SE_TINT, &first, 1, SEC_FRAME);
    EXPECT_EQ(table.numType[SE_TINT], 1u);
    table.Update(1.0f / 30.0f);
    EXPECT_EQ(table.numType[SE_TINT], 0u) << "a frame effect's count ends with the frame";
    // The update cleared the count but kept the values, so the slot still holds red 30 and
    // intensity 0.6: (30 + 90) / 2 = 60 and (0.6 + 0.2) / 2 = 0.4.
    table.AddScreenEffect(SE_TINT, &second, 0, SEC_FRAME);
    EXPECT_EQ(table.SE_data[SE_TINT].r, 60.0f);
    EXPECT_EQ(table.SE_data[SE_TINT].g, 120.0f);
    EXPECT_NEAR(table.SE_data[SE_TINT].intensity, 0.4f, 1e-6f);
    // The count is now 1, so this request weighs a third: 60 * 2/3 + 0 * 1/3 = 40.
    table.AddScreenEffect(SE_TINT, &third, 0, SEC_FRAME);
    EXPECT_EQ(table.numType[SE_TINT], 2u);
    EXPECT_NEAR(table.SE_data[SE_TINT].r, 40.0f, 1e-5f);
    EXPECT_NEAR(table.SE_data[SE_TINT].intensity, 0.4f * 2.0f / 3.0f + 0.5f / 3.0f, 1e-6f);
    EXPECT_TRUE(table.IsActive(SE_TINT));
    // Only colour and intensity blend: the slot keeps its data.
    ScreenEffectDef data = Def(0.0f, 0.5f);
    data.data[3] = 9.0f;
    table.AddScreenEffect(SE_TINT, &data, 0, SEC_FRAME);
    EXPECT_EQ(table.SE_data[SE_TINT].data[3], 0.0f);
}

TEST(ScreenEffectTable, ControllersDecideHowLongAnEffectLasts)
{
    ScreenEffectDB table(nullptr);
    ScreenEffectDef faint = Def(10.0f, 0.005f), on = Def(10.0f, 0.5f);
    table.AddScreenEffect(SE_GLARE, &faint, 1, SEC_BOOLEAN);
    EXPECT_FALSE(table.IsActive(SE_GLARE)) << "an intensity of 0.005 does not activate";
    table.AddScreenEffect(SE_VISUAL_SIG, &on, 1, SEC_BOOLEAN);
    table.AddScreenEffect(SE_MOTION_BLUR, &on, 1, SEC_FRAME);
    table.AddScreenEffect(SE_FE_BLUR, &on, 1, SEC_FUNCTION);
    for (int frame = 1; frame <= 3; ++frame)
        table.Update(0.5f);
    EXPECT_TRUE(table.IsActive(SE_VISUAL_SIG));
    // frameNum counts the updates an effect went through while active: the boolean one reaches 3,
    // the frame one stops at 1 because the first update ended it.
    EXPECT_EQ(table.SE_inf[SE_VISUAL_SIG].frameNum, 3u);
    EXPECT_EQ(table.numType[SE_VISUAL_SIG], 1u);
    EXPECT_FALSE(table.IsActive(SE_MOTION_BLUR));
    EXPECT_EQ(table.SE_inf[SE_MOTION_BLUR].frameNum, 1u);
    EXPECT_FALSE(table.IsActive(SE_FE_BLUR));
    EXPECT_EQ(table.SE_time, 1.5f);
    // The short form replaces, frame-controlled, with no alpha.
    table.AddScreenEffect(SE_VISUAL_SIG, 0.7f, 1.0f, 2.0f, 3.0f);
    // The slot was boolean-controlled until now, so SEC_FRAME shows that the short form overwrites
    // the controller too. Its arguments are intensity, red, green and blue.
    EXPECT_EQ(table.SE_inf[SE_VISUAL_SIG].Controller, SEC_FRAME);
    EXPECT_EQ(table.SE_data[SE_VISUAL_SIG].b, 3.0f);
    EXPECT_EQ(table.SE_data[SE_VISUAL_SIG].a, 0.0f);
    EXPECT_EQ(table.GetIntensity(SE_VISUAL_SIG), 0.7f);
}

// What RecordCall last saw. These are globals, so the test that uses them puts the defaults back
// at its end.
ScreenEffectType gCalledType = SE_NUM_TYPES;
ScreenEffectDB *gCalledTable = nullptr;
void RecordCall(ScreenEffectType type, ScreenEffectDB *table)
{
    gCalledType = type;
    gCalledTable = table;
}

TEST(ScreenEffectTable, AnUpdateFunctionTakesThePlaceOfTheController)
{
    ScreenEffectDB table(nullptr);
    ScreenEffectDef def = Def(1.0f, 0.5f);
    def.UpdateFnc = RecordCall;
    // The function is called inside AddScreenEffect, before any Update, and the slot ends up as
    // SEC_FRAME although SEC_BOOLEAN was asked for.
    table.AddScreenEffect(SE_GLARE, &def, 1, SEC_BOOLEAN);
    EXPECT_EQ(gCalledType, SE_GLARE);
    EXPECT_EQ(gCalledTable, &table);
    EXPECT_EQ(table.SE_inf[SE_GLARE].Controller, SEC_FRAME);
    gCalledType = SE_NUM_TYPES;
    gCalledTable = nullptr;
}

TEST(ScreenEffectTable, PalettesAddTheirEffects)
{
    ScreenEffectDB table(nullptr);
    table.AddPaletteEffect(EFX_TUNNEL);
    table.AddPaletteEffect(EFX_CAMERA_FLASH);
    for (int t = 0; t < SE_NUM_TYPES; ++t)
        EXPECT_FALSE(table.IsActive(static_cast<ScreenEffectType>(t))) << "the built-in palette holds no effects";
    ScreenEffectPaletteDef palette;
    memset(&palette, 0, sizeof(palette));
    // Three entries are filled but two are counted, so the third shows that the count decides and
    // not the first empty entry.
    palette.NumEffects = 2;
    palette.SE_type[0] = SE_TINT;
    palette.SE_Def[0] = Def(5.0f, 0.3f);
    palette.SE_Controller[0] = SEC_BOOLEAN;
    palette.SE_type[1] = SE_GLARE;
    palette.SE_Def[1] = Def(6.0f, 0.4f);
    palette.SE_type[2] = SE_FE_BLUR;
    palette.SE_Def[2] = Def(7.0f, 0.4f);
    table.AddPaletteEffect(&palette);
    EXPECT_TRUE(table.IsActive(SE_TINT));
    EXPECT_EQ(table.SE_inf[SE_TINT].Controller, SEC_BOOLEAN);
    EXPECT_EQ(table.SE_data[SE_GLARE].r, 6.0f);
    EXPECT_FALSE(table.IsActive(SE_FE_BLUR)) << "only NumEffects of them";
}

TEST(ScreenEffectTable, TheFlushRequestStaysUntilCleared)
{
    // The request is one flag outside any table, so clear what an earlier test may have left.
    AccumulationBufferFlushed();
    EXPECT_FALSE(QueryFlushAccumulationBuffer());
    FlushAccumulationBuffer();
    EXPECT_TRUE(QueryFlushAccumulationBuffer());
    // Asking twice shows that a query does not use up the request.
    EXPECT_TRUE(QueryFlushAccumulationBuffer());
    AccumulationBufferFlushed();
    EXPECT_FALSE(QueryFlushAccumulationBuffer());
}

// A mover without a view of its own, given a camera and an anchor.
class AnchoredMover : public CameraMover
{
  public:
    // Both pointers are borrowed, so the camera and the anchor must outlive the mover. A null
    // anchor gives the no-anchor case.
    AnchoredMover(Camera *camera, CameraAnchor *anchor) : CameraMover(-1, CM_NONE_TYPE), mAnchor(anchor)
    {
        pCamera = camera;
    }
    CameraAnchor *GetAnchor() override { return mAnchor; }

  private:
    CameraAnchor *mAnchor;
};

// Makes player views 1 and 2 active with a table each, and gives view 1 a camera. The base SetUp
// runs first and the base TearDown last, so the changes made here lie between the two.
class ScreenEffectViews : public ViewTableTest
{
  protected:
    void SetUp() override
    {
        ViewTableTest::SetUp();
        mDebugFlash = debugflash;
        for (int id : {EVIEW_PLAYER1, EVIEW_PLAYER2})
        {
            eView *v = eGetView(id);
            v->Active = 1;
            // The two view ids have to be consecutive, as the array has two entries.
            v->ScreenEffects = &tables[id - EVIEW_PLAYER1];
            v->Precipitation = nullptr;
        }
        view = eGetView(EVIEW_PLAYER1);
        view->pCamera = &camera;
        CurrentViewMode = EVIEWMODE_ONE;
    }
    void TearDown() override
    {
        debugflash = mDebugFlash;
        ViewTableTest::TearDown();
    }
    ScreenEffectDB tables[2] = {ScreenEffectDB(eGetView(EVIEW_PLAYER1)), ScreenEffectDB(eGetView(EVIEW_PLAYER2))};
    Camera camera;
    eView *view = nullptr;
    int mDebugFlash = 0;
};

TEST_F(ScreenEffectViews, UpdatesRunForActivePlayerViewsAndMissedFrames)
{
    ScreenEffectDef on = Def(1.0f, 0.5f);
    eGetView(EVIEW_PLAYER2)->Active = 0;
    tables[0].AddScreenEffect(SE_TINT, &on, 1, SEC_FRAME);
    tables[1].AddScreenEffect(SE_TINT, &on, 1, SEC_FRAME);
    debugflash = 1;
    UpdateAllScreenEFX();
    EXPECT_FALSE(tables[0].IsActive(SE_TINT));
    EXPECT_NEAR(tables[0].SE_time, 1.0f / 30.0f, 1e-7f);
    EXPECT_TRUE(tables[1].IsActive(SE_TINT)) << "an inactive view is left alone";
    EXPECT_EQ(debugflash, 0) << "the flash request is taken";

    TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
    // TickSFX compares the counter with the one it saw last. Whether this first call updates
    // depends on what ran earlier, so the effect is added after it.
    eFrameCounter = 500;
    TickSFX(); // whatever the counter was before
    tables[0].AddScreenEffect(SE_TINT, &on, 1, SEC_FRAME);
    eFrameCounter = 501;
    TickSFX();
    EXPECT_TRUE(tables[0].IsActive(SE_TINT)) << "the frame after the last: the frame's own update runs";
    // From 501 to 503 one frame is left out, so an update is owed. From 500 to 501 the step was 1
    // and none was.
    eFrameCounter = 503;
    TickSFX();
    EXPECT_FALSE(tables[0].IsActive(SE_TINT)) << "a frame skipped: updated here";
    tables[0].AddScreenEffect(SE_TINT, &on, 1, SEC_FRAME);
    // A jump from 503 to 600 would count as missed frames while racing, so the game state alone
    // holds the update back.
    TheGameFlowManager.SetState(GAMEFLOW_STATE_IN_FRONTEND);
    eFrameCounter = 600;
    TickSFX();
    EXPECT_TRUE(tables[0].IsActive(SE_TINT)) << "only while racing";
}

TEST_F(ScreenEffectViews, RainTintsTheViewByItsClouds)
{
    Rain rain(view, RAIN);
    rain.SetPrecipFogColour(10, 20, 30);
    DoTinting(view);
    EXPECT_FALSE(tables[0].IsActive(SE_TINT)) << "no tint without clouds";
    view->Precipitation = &rain;
    // The cloud intensity becomes the tint's intensity, while its colour comes from the fog
    // colour.
    rain.CloudIntensity = 0.4f;
    DoTinting(view);
    EXPECT_TRUE(tables[0].IsActive(SE_TINT));
    EXPECT_EQ(tables[0].SE_data[SE_TINT].r, 10.0f);
    EXPECT_EQ(tables[0].SE_data[SE_TINT].b, 30.0f);
    EXPECT_EQ(tables[0].SE_data[SE_TINT].a, 128.0f);
    EXPECT_EQ(tables[0].GetIntensity(SE_TINT), 0.4f);
    // Ends the tint of the one-player case, which would otherwise still be active at the last
    // check.
    tables[0].Update(1.0f / 30.0f);
    CurrentViewMode = EVIEWMODE_TWOH;
    EnableRainIn2P = 0;
    DoTinting(view);
    EXPECT_FALSE(tables[0].IsActive(SE_TINT)) << "rain switched off in split screen";
}

// A tunnel along x from 0 to 100 (ceiling 10 above a car at 0) whose exit bloom is at x = 99.
class TunnelGlare : public ScreenEffectViews
{
  protected:
    void SetUp() override
    {
        ScreenEffectViews::SetUp();
        // The far edge of this zone, from (100, -5) to (100, 5), is the exit edge that the
        // expected quad is built on.
        zone = PredictionZone(bVector2(0, -5), bVector2(100, 5), {}, 10.0f);
        reinterpret_cast<TrackPathZone *>(zone.data())->Type = TRACK_PATH_ZONE_TUNNEL;
        ASSERT_TRUE(TheTrackPathManager.SetZones(reinterpret_cast<TrackPathZone *>(zone.data()),
                                                 static_cast<int>(zone.size())));
        WeatherRegionDesc bloom;
        bloom.type = REGION_BLOOM;
        bloom.x = 99.0f;
        const std::vector<uint8_t> chunk = WeatherChunk({bloom});
        // Held in a member because TearDown hands the same memory to the unloader.
        weather.reset(new unsigned char[chunk.size()]);
        memcpy(weather.get(), chunk.data(), chunk.size());
        ASSERT_EQ(LoaderWeatherMan(Weather()), 1);
        view->AttachCameraMover(&mover);
        Look(70.0f);
    }
    // Undoes SetUp in reverse while the members still exist: the mover, the weather and the zones
    // are let go before their storage is destroyed.
    void TearDown() override
    {
        view->UnattachCameraMover(&mover);
        UnloaderWeatherMan(Weather());
        TheTrackPathManager.SetZones(nullptr, 0);
        ScreenEffectViews::TearDown();
    }
    bChunk *Weather() { return reinterpret_cast<bChunk *>(weather.get()); }
    // The eye sits at (x, 0, 1) and looks along +x towards the exit. At the starting 70 the exit
    // is 30 away, too far for the fade by distance.
    void Look(float x)
    {
        camera.CurrentKey.Position = bVector3(x, 0.0f, 1.0f);
        camera.CurrentKey.Direction = bVector3(1.0f, 0.0f, 0.0f);
    }
    // One displayed frame: the glare before drawing, the update after.
    float Frame()
    {
        DoTunnelBloom(view);
        // Read before Update, which ends the frame-controlled glare. -1 marks a frame without an
        // active glare.
        const float glare = tables[0].IsActive(SE_GLARE) ? tables[0].GetIntensity(SE_GLARE) : -1.0f;
        tables[0].Update(1.0f / 30.0f);
        return glare;
    }
    std::vector<uint8_t> zone;
    std::unique_ptr<unsigned char[]> weather;
    CameraAnchor anchor{0};
    AnchoredMover mover{&camera, &anchor};
};

TEST_F(TunnelGlare, GlareRisesTowardsTheExitAndFadesOutside)
{
    // The glare gains 0.04 a frame, and data[1] carries it from one frame to the next.
    EXPECT_NEAR(Frame(), 0.04f, 1e-6f);
    EXPECT_NEAR(Frame(), 0.08f, 1e-6f);
    const ScreenEffectDef &slot = tables[0].SE_data[SE_GLARE];
    EXPECT_NEAR(slot.data[1], 0.08f, 1e-6f);
    // The exit quad: the exit edge at the ground and TUNHEIGHT above, one unit along the view.
    const float quad[12] = {101, -5, 0, 101, 5, 0, 101, -5, 10, 101, 5, 10};
    // data[2] to data[13] hold the four corners as x, y, z triples, the pair on the ground first.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(slot.data[2 + i], quad[i]) << i;
    // 25 steps of 0.04 make 1, and 42 frames have passed after this loop, so the glare has
    // settled. Rounding can leave the 25th step just under 1 and let one more in, hence the range
    // up to 1.04.
    for (int frame = 0; frame < 40; ++frame)
        Frame();
    const float top = tables[0].GetIntensity(SE_GLARE);
    EXPECT_GE(top, 1.0f);
    EXPECT_LT(top, 1.0f + 0.04f + 1e-5f) << "it rises no further once at 1";
    EXPECT_EQ(Frame(), top);
    // Within 17 of the exit line it fades with the distance: 8.5 away, by half.
    tables[0].SE_data[SE_GLARE].data[1] = 1.0f;
    // The exit line is 100 - 91.5 = 8.5 away, and 8.5 / 17 = 0.5. data[1] was set to exactly 1 so
    // that the result can be compared exactly.
    Look(91.5f);
    EXPECT_EQ(Frame(), 0.5f);

    // Out of the tunnel: 0.02 less each frame, the quad carried along with the camera.
    Look(150.0f);
    // The fade goes on from the 0.5 last shown, not from the full glare of 1: 0.5 - 0.02 = 0.48.
    EXPECT_NEAR(Frame(), 0.48f, 1e-5f);
    // The camera moved 58.5 along x, and the quad goes with it plus one unit along the view: 101 +
    // 58.5 + 1 = 160.5. Its y stays, as the camera did not move sideways.
    EXPECT_EQ(slot.data[2], 101.0f + 150.0f - 91.5f + 1.0f);
    EXPECT_EQ(slot.data[3], -5.0f);
    float last = 0.48f;
    // Counts the glares from 0.46 down to 0.02, 23 of them. The limit of 40 ends the loop should
    // the glare never run out.
    int frames = 0;
    for (float glare = Frame(); glare > 0.0f && frames < 40; glare = Frame(), ++frames)
    {
        EXPECT_NEAR(glare, last - 0.02f, 1e-5f);
        last = glare;
    }
    EXPECT_EQ(frames, 23) << "down to 0.02 and then no longer added";
    // The slot keeps its last intensity while inactive, so an unchanged value shows that no
    // further request came in.
    const float settled = tables[0].GetIntensity(SE_GLARE);
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(Frame(), -1.0f);
    EXPECT_EQ(tables[0].GetIntensity(SE_GLARE), settled);
}

TEST_F(TunnelGlare, NoGlareWithoutAnAnchorOrAnExitInView)
{
    // One condition is broken at a time and put right before the next. No glare has been raised in
    // this test, so none is left over to fade out and blur the result.
    view->UnattachCameraMover(&mover);
    AnchoredMover loose(&camera, nullptr);
    view->AttachCameraMover(&loose);
    EXPECT_EQ(Frame(), -1.0f) << "no anchor";
    // The mover must be detached before it goes out of scope, and TearDown expects the fixture's
    // own one to be attached.
    view->UnattachCameraMover(&loose);
    view->AttachCameraMover(&mover);
    anchor.mGeomPos.z = 12.0f;
    EXPECT_EQ(Frame(), -1.0f) << "the car above the tunnel's ceiling";
    anchor.mGeomPos.z = 0.0f;
    camera.CurrentKey.Direction = bVector3(-1.0f, 0.0f, 0.0f);
    EXPECT_EQ(Frame(), -1.0f) << "the exit behind the camera";
    view->Active = 0;
    // Look also turns the camera back to +x, which leaves the inactive view as the sole cause.
    Look(70.0f);
    EXPECT_EQ(Frame(), -1.0f) << "an inactive view";
}

TEST_F(TunnelGlare, RainHangsACurtainAtTheExit)
{
    Rain rain(view, RAIN);
    view->Precipitation = &rain;
    Frame();
    EXPECT_EQ(rain.IsValidRainCurtainPos, CT_INACTIVE) << "not without rain falling";
    // Frame drives the curtain as well as the glare. IsValidRainCurtainPos holds a state rather
    // than a yes or no, and the rain's intensity is what changes it here.
    rain.intensity = 0.3f;
    Frame();
    EXPECT_EQ(rain.IsValidRainCurtainPos, CT_OVERIDE);
}
} // namespace
