/*
 * Checks how views, render targets and cameras fit together, from the start-up tables to a cube
 * drawn on screen. The usual path fills the targets, binds the views to them, then either switches
 * the layout with MaybeChangeViewMode or computes matrices with CalculateViewMatricies, and reads
 * the result from the target and view records. Where both are used, FillTargets runs before
 * BindViews. Targets, views, cameras, rmode and the view mode are globals, so a change made by one
 * test can reach the next unless it is put back. The last test works without a fixture and looks
 * up the targets' texture records by name hash.
 */
#include "render/render_target.h"

#include "camera/camera_mover.h"
#include "host/gx_backend.h"
#include "host/gx_raster.h"
#include "host/vi.h"
#include "render/texture.h"
#include "support/gx_draw_fixture.h"
#include "support/view_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using RenderTargetTable = testsupport::ViewTableTest;

struct TargetRow
{
    TARGET_ID id;
    const char *name;
    int active;
    // Scissor position and size, then the frame size; the two sizes differ where a border is kept
    // out of drawing.
    int x, y, w, h, frameW, frameH;
    FILTER_ID filter;
    unsigned char alpha;
};

TEST_F(RenderTargetTable, TableOfSeventeenTargets)
{
    FillTargets();
    // The four quadrants tile the 640 x 480 screen in pieces of 320 x 240. The cube faces draw
    // into 62 x 62 of a 64 x 64 frame from (1, 1), which keeps one pixel free on each side: 1 + 62
    // + 1 = 64.
    const TargetRow rows[] = {
        {TARGET_FLAYER, "TARGET_FLAYER", 1, 0, 0, 640, 480, 640, 480, FILTER_DEFAULT, 255},
        {TARGET_PLAYER1, "TARGET_PLAYER1", 1, 0, 0, 640, 480, 640, 480, FILTER_DEFAULT, 255},
        {TARGET_PLAYER2, "TARGET_PLAYER2", 0, 0, 240, 640, 240, 640, 240, FILTER_DEFAULT, 255},
        {TARGET_PLAYER1_RVM, "TARGET_PLAYER1_RVM", 0, 0, 0, 64, 64, 64, 64, FILTER_DEFAULT, 255},
        {TARGET_PLAYER1_SPECULAR, "TARGET_PLAYER1_SPECULAR", 1, 0, 0, 32, 32, 32, 32, FILTER_REFLECTION, 0},
        {TARGET_PLAYER2_SPECULAR, "TARGET_PLAYER2_SPECULAR", 0, 0, 0, 32, 32, 32, 32, FILTER_DEFAULT, 0},
        {TARGET_QUADRANT_TOP_LEFT, "TARGET_QUADRANT_TOP_LEFT", 0, 0, 0, 320, 240, 320, 240, FILTER_OFF, 0},
        {TARGET_QUADRANT_TOP_RIGHT, "TARGET_QUADRANT_TOP_RIGHT", 0, 320, 0, 320, 240, 320, 240, FILTER_OFF, 0},
        {TARGET_QUADRANT_BOTTOM_LEFT, "TARGET_QUADRANT_BOTTOM_LEFT", 0, 0, 240, 320, 240, 320, 240, FILTER_OFF, 0},
        {TARGET_QUADRANT_BOTTOM_RIGHT, "TARGET_QUADRANT_BOTTOM_RIGHT", 0, 320, 240, 320, 240, 320, 240, FILTER_OFF, 0},
        {TARGET_ENVMAP0F, "TARGET_ENVMAP0F", 1, 1, 1, 62, 62, 64, 64, FILTER_CUBE_FACES, 0},
        {TARGET_ENVMAP0R, "TARGET_ENVMAP0R", 1, 1, 1, 62, 62, 64, 64, FILTER_CUBE_FACES, 0},
        {TARGET_ENVMAP0B, "TARGET_ENVMAP0B", 1, 1, 1, 62, 62, 64, 64, FILTER_CUBE_FACES, 0},
        {TARGET_ENVMAP0L, "TARGET_ENVMAP0L", 1, 1, 1, 62, 62, 64, 64, FILTER_CUBE_FACES, 0},
        {TARGET_ENVMAP0U, "TARGET_ENVMAP0U", 1, 1, 1, 62, 62, 64, 64, FILTER_CUBE_FACES, 0},
        {TARGET_ENVMAP0D, "TARGET_ENVMAP0D", 1, 1, 1, 62, 62, 64, 64, FILTER_CUBE_FACES, 0},
    };
    for (const TargetRow &r : rows)
    {
        const eRenderTarget &t = *eGetRenderTarget(r.id);
        SCOPED_TRACE(r.name);
        EXPECT_EQ(t.ID, r.id);
        EXPECT_STREQ(t.Name, r.name);
        EXPECT_EQ(t.Active, r.active);
        EXPECT_EQ(t.ScissorX, r.x);
        EXPECT_EQ(t.ScissorY, r.y);
        EXPECT_EQ(t.ScissorW, r.w);
        EXPECT_EQ(t.ScissorH, r.h);
        EXPECT_EQ(t.FrameWidth, r.frameW);
        EXPECT_EQ(t.FrameHeight, r.frameH);
        EXPECT_EQ(t.CopyFilterID, r.filter);
        EXPECT_EQ(t.BackgroundColour.a, r.alpha);
        EXPECT_EQ(t.BackgroundColour.r, 0);
        EXPECT_EQ(t.ClearBackground, 1);
        // Addresses are compared, not contents: a filled target starts out on the shared identity
        // matrix, so writing through this pointer would change it for everyone who uses it.
        // CalculateViewMatricies later points the target at its view's own matrices.
        EXPECT_EQ(t.WorldClip, &eMathIdentityMatrix);
        EXPECT_EQ(t.ViewScreen, &eMathIdentityMatrix);
    }
    // The last target keeps its zero start values.
    const eRenderTarget &full = *eGetRenderTarget(TARGET_ENVMAP0_FULL);
    // This record and the sixteen rows above make up the seventeen. Code that walks the whole
    // table has to expect its null name and null matrices.
    EXPECT_EQ(full.Name, nullptr);
    EXPECT_EQ(full.ClearBackground, 0);
    EXPECT_EQ(full.WorldClip, nullptr);
}

// Only the full-screen targets are field-rendered: half the frame height, jittered by the field.
TEST_F(RenderTargetTable, CurrentTargetSetsViewportScissorAndFilter)
{
    FillTargets();
    // The state record and the call log hold the answers, so nothing needs to be drawn. The
    // previous backend is kept to be put back at the end.
    HostGXBackend *backend = HostGXSetBackend(&HostGXNullBackend());
    GXRenderModeObj *savedMode = rmode;
    // A copy is changed, so the library's own mode stays as it is. rmode will point at this local,
    // which makes restoring it before the test returns a must.
    GXRenderModeObj fields = GXNtsc480IntDf;
    fields.field_rendering = 1;
    struct Case
    {
        bool fieldRendering;
        TARGET_ID id;
        const char *viewport;
    };
    const Case cases[] = {{true, TARGET_PLAYER1, "GXSetViewportJitter"},
                          {true, TARGET_FLAYER, "GXSetViewportJitter"},
                          {true, TARGET_QUADRANT_TOP_RIGHT, "GXSetViewport"},
                          {false, TARGET_PLAYER1, "GXSetViewport"}};
    for (const Case &c : cases)
    {
        rmode = c.fieldRendering ? &fields : &GXNtsc480IntDf;
        // The player 1 and FLAYER targets have the same rectangles. With the cache left in place,
        // the second case could count as a repeat, and its log would lack the viewport call.
        eResetDisplaySettingCache();
        HostGXLogClear();
        HostGXLogEnable(true);
        eSetCurrentRenderTarget(eGetRenderTarget(c.id));
        HostGXLogEnable(false);
        const eRenderTarget &t = *eGetRenderTarget(c.id);
        EXPECT_EQ(CurrentRenderTarget, &t);
        bool viewport = false, copyFilter = false;
        for (const std::string &call : HostGXLogCalls())
        {
            // The added bracket keeps GXSetViewport from matching GXSetViewportJitter, whose name
            // starts the same way.
            viewport = viewport || call.rfind(std::string(c.viewport) + "(", 0) == 0;
            copyFilter = copyFilter || call.rfind("GXSetCopyFilter(", 0) == 0;
        }
        EXPECT_TRUE(viewport) << c.id << " " << c.viewport;
        EXPECT_TRUE(copyFilter);
        const float *vp = HostGXState().matrices.viewport;
        // Left edge and width do not depend on field rendering, so the same checks serve all the
        // cases. For the top right quadrant both are 320.
        EXPECT_EQ(vp[0], float(t.ScissorX)) << c.id;
        EXPECT_EQ(vp[2], float(t.FrameWidth)) << c.id;
        const GXState &state = HostGXState();
        EXPECT_EQ(state.raster.scissor[0], u32(t.ScissorX)) << c.id;
        EXPECT_EQ(state.raster.scissor[2], u32(t.ScissorW)) << c.id;
    }
    // Null is accepted and means that no target is current. This clean-up runs even after a failed
    // check, since EXPECT does not leave the function.
    eSetCurrentRenderTarget(nullptr);
    EXPECT_EQ(CurrentRenderTarget, nullptr);
    HostGXLogClear();
    eResetDisplaySettingCache();
    rmode = savedMode;
    HostGXResetState();
    HostGXSetBackend(backend);
}

TEST_F(RenderTargetTable, StartUpBindsViewsToTargetsAndCameras)
{
    struct Row
    {
        EVIEW_ID view;
        TARGET_ID target;
        int active;
        Camera *camera;
    };
    const Row rows[] = {{EVIEW_FLAILER, TARGET_FLAYER, 1, &FlailerCamera},
                        {EVIEW_PLAYER1, TARGET_PLAYER1, 1, &Player1Camera},
                        {EVIEW_PLAYER2, TARGET_PLAYER2, 0, &Player2Camera},
                        {EVIEW_PLAYER1_RVM, TARGET_PLAYER1_RVM, 0, &Player1RVMCamera},
                        {EVIEW_PLAYER1_SPECULAR, TARGET_PLAYER1_SPECULAR, 1, &Player1Camera},
                        {EVIEW_PLAYER2_SPECULAR, TARGET_PLAYER2_SPECULAR, 0, &Player2Camera},
                        {EVIEW_QUADRANT_TOP_LEFT, TARGET_QUADRANT_TOP_LEFT, 0, &Player1Camera},
                        {EVIEW_QUADRANT_BOTTOM_RIGHT, TARGET_QUADRANT_BOTTOM_RIGHT, 0, &Player1Camera}};
    for (int rain2P : {0, 1})
    {
        EnableRainIn2P = rain2P;
        BindViews();
        for (const Row &r : rows)
        {
            const eView *view = eGetView(r.view);
            EXPECT_EQ(view->GetRenderTarget(), eGetRenderTarget(r.target)) << r.view;
            EXPECT_EQ(view->Active, r.active) << r.view;
            EXPECT_EQ(view->pCamera, r.camera) << r.view;
        }
        eView *player1 = eGetView(EVIEW_PLAYER1);
        eView *player2 = eGetView(EVIEW_PLAYER2);
        ASSERT_NE(player1->Precipitation, nullptr);
        EXPECT_EQ(player1->Precipitation->MyView, player1);
        EXPECT_EQ(player1->Precipitation->percentPrecip[RAIN], 1.0f);
        EXPECT_NE(player1->facePixelation, nullptr);
        EXPECT_EQ(player1->ScreenEffects->MyView, player1);
        EXPECT_EQ(player2->ScreenEffects->MyView, player2);
        EXPECT_EQ(player2->facePixelation, nullptr);
        EXPECT_EQ(player2->Precipitation != nullptr, rain2P == 1);
        // The specular view borrows the player view's precipitation: one object with two pointers
        // to it. That is why the clean-up below deletes it through the player view only.
        EXPECT_EQ(eGetView(EVIEW_PLAYER1_SPECULAR)->Precipitation, player1->Precipitation);
        EXPECT_EQ(eGetView(EVIEW_PLAYER2_SPECULAR)->Precipitation, player2->Precipitation);
        EXPECT_EQ(eGetView(EVIEW_PLAYER1_SPECULAR)->PlatInfo->LightPerspectiveProjection, Player1SpecularProjection);
        EXPECT_EQ(eGetView(EVIEW_PLAYER2_SPECULAR)->PlatInfo->LightPerspectiveProjection, Player2SpecularProjection);
        // Binding gives these views no target, not even the cube face, although TARGET_ENVMAP0F is
        // in the table. Code that asks a view for its target has to expect null.
        for (int glow : {EVIEW_PLAYER1_GLOW, EVIEW_HDR_SCENE, EVIEW_SHADOWMATTE, EVIEW_ENVMAP0F})
            EXPECT_EQ(eGetView(glow)->GetRenderTarget(), nullptr) << glow;
        if (rain2P == 0)
        {
            // The second binding below makes its own objects; free this round's first.
            delete player1->ScreenEffects;
            delete player1->Precipitation;
            delete player1->facePixelation;
            delete player2->ScreenEffects;
        }
    }
}

// A mover without a view of its own, from outside or inside the car.
class PovMover : public CameraMover
{
  public:
    explicit PovMover(bool outside = true) : CameraMover(-1, CM_NONE_TYPE), mOutside(outside) {}
    // The view mode depends on this answer: with a mover on the mirror view, player 1's current
    // mover must be an inside one to bring up the mirror layout.
    bool OutsidePOV() const override { return mOutside; }

  private:
    bool mOutside;
};

TEST_F(RenderTargetTable, ViewModeFollowsTheCameraMovers)
{
    PovMover outside(true);
    PovMover inside(false);
    PovMover mirror;
    PovMover second;
    eView *p1 = eGetView(EVIEW_PLAYER1);
    eView *p2 = eGetView(EVIEW_PLAYER2);
    eView *rvm = eGetView(EVIEW_PLAYER1_RVM);
    EXPECT_EQ(eGetCurrentViewMode(), EVIEWMODE_NONE);
    p1->AttachCameraMover(&outside);
    EXPECT_EQ(eGetCurrentViewMode(), EVIEWMODE_ONE);
    rvm->AttachCameraMover(&mirror);
    EXPECT_EQ(eGetCurrentViewMode(), EVIEWMODE_ONE) << "an outside camera has no mirror";
    // The mover attached last becomes the current one, so inside hides outside until it is taken
    // off again.
    p1->AttachCameraMover(&inside);
    EXPECT_EQ(p1->GetCameraMover(), &inside);
    EXPECT_EQ(eGetCurrentViewMode(), EVIEWMODE_ONE_RVM);
    // A mover on player 2 outranks the mirror. The mode turns to split screen although the inside
    // camera and the mirror's mover are both still there.
    p2->AttachCameraMover(&second);
    EXPECT_EQ(eGetCurrentViewMode(), EVIEWMODE_TWOH);
    // Taking these two off makes outside current again. The mirror's mover stays attached, so the
    // return to ONE comes from the point of view alone.
    p2->UnattachCameraMover(&second);
    p1->UnattachCameraMover(&inside);
    EXPECT_EQ(p1->GetCameraMover(), &outside);
    EXPECT_EQ(eGetCurrentViewMode(), EVIEWMODE_ONE);

    // The frame's follow-up switches on the current mover's point of view; the layout follows a
    // frame later. The inside mover is made current without eUpdateViewMode.
    FillTargets();
    BindViews();
    p1->CameraMoverList.AddHead(&inside);
    // A call lays out the mode it finds and then works out the next one. The first lays out ONE
    // and changes the mode to ONE_RVM; the second lays out ONE_RVM, and only then does the mirror
    // view become active.
    MaybeChangeViewMode();
    EXPECT_EQ(RenderingViewMode, EVIEWMODE_ONE);
    EXPECT_EQ(eGetCurrentViewMode(), EVIEWMODE_ONE_RVM);
    EXPECT_EQ(rvm->Active, 0);
    MaybeChangeViewMode();
    EXPECT_EQ(RenderingViewMode, EVIEWMODE_ONE_RVM);
    EXPECT_EQ(rvm->Active, 1);
    p1->CameraMoverList.Remove(&inside);
    // The same delay applies on the way out: the mode is already ONE while the mirror layout
    // remains for this frame.
    MaybeChangeViewMode();
    EXPECT_EQ(eGetCurrentViewMode(), EVIEWMODE_ONE) << "an outside camera drops the mirror";
    EXPECT_EQ(RenderingViewMode, EVIEWMODE_ONE_RVM);
}

struct Rect
{
    int x, y, w, h;
};

struct Size
{
    int w, h;
};

struct LayoutRow
{
    EVIEWMODE mode;
    Rect p1;
    Size p1Frame;
    Rect p2;
    Size p2Frame;
    Rect rvm;
    // quadTargets is the flag expected on the four quadrants' targets. Their views have a flag of
    // their own, which is 1 in all these layouts, so a quadrant view can be active while its
    // target is not.
    int p2Active, rvmActive, spec2Active, quadTargets;
};

// Each layout from the start-up table, entered from the single-player layout.
TEST_F(RenderTargetTable, LayoutOfEachViewMode)
{
    // The order of the rows matters. Once a split layout has switched the second specular view on,
    // going back to ONE leaves it on, so ONE and ONE_RVM can expect 0 only because they come
    // before TWOH.
    const LayoutRow rows[] = {
        {EVIEWMODE_NONE, {0, 0, 640, 480}, {640, 480}, {0, 0, 0, 0}, {0, 0}, {0, 0, 0, 0}, 0, 0, 0, 0},
        {EVIEWMODE_ONE, {0, 0, 640, 480}, {640, 480}, {0, 0, 0, 0}, {0, 0}, {0, 0, 0, 0}, 0, 0, 0, 1},
        {EVIEWMODE_ONE_RVM, {0, 0, 640, 480}, {640, 480}, {0, 0, 0, 0}, {0, 0}, {0, 0, 64, 64}, 0, 1, 0, 1},
        {EVIEWMODE_TWOH, {0, 0, 640, 240}, {640, 240}, {0, 240, 640, 240}, {640, 240}, {0, 0, 0, 0}, 1, 0, 1, 1},
        // The split frames keep the previous layout's sizes: only the scissors change.
        {EVIEWMODE_TWOV, {0, 0, 320, 480}, {640, 480}, {320, 0, 320, 480}, {0, 0}, {0, 0, 0, 0}, 1, 0, 1, 0},
    };
    FillTargets();
    BindViews();
    for (const LayoutRow &r : rows)
    {
        // Passing through ONE gives each row the same frame sizes to start from. TWOV leaves them
        // alone, so entered straight from TWOH it would keep 640 x 240 for both players instead of
        // 640 x 480 and 0 x 0.
        TweakerViewMode = EVIEWMODE_ONE;
        MaybeChangeViewMode();
        // A mode forced through TweakerViewMode is laid out by the very next call, without the
        // one-frame delay of the mode that follows the movers.
        TweakerViewMode = r.mode;
        MaybeChangeViewMode();
        SCOPED_TRACE(r.mode);
        EXPECT_EQ(RenderingViewMode, r.mode);
        const eRenderTarget &t1 = *eGetRenderTarget(TARGET_PLAYER1);
        const eRenderTarget &t2 = *eGetRenderTarget(TARGET_PLAYER2);
        const eRenderTarget &tm = *eGetRenderTarget(TARGET_PLAYER1_RVM);
        // Comparing whole vectors prints all six numbers on a failure. The extra brackets are
        // needed because the macro would otherwise split its arguments at the commas inside the
        // braces.
        EXPECT_EQ((std::vector<int>{t1.ScissorX, t1.ScissorY, t1.ScissorW, t1.ScissorH, t1.FrameWidth, t1.FrameHeight}),
                  (std::vector<int>{r.p1.x, r.p1.y, r.p1.w, r.p1.h, r.p1Frame.w, r.p1Frame.h}));
        EXPECT_EQ((std::vector<int>{t2.ScissorX, t2.ScissorY, t2.ScissorW, t2.ScissorH, t2.FrameWidth, t2.FrameHeight}),
                  (std::vector<int>{r.p2.x, r.p2.y, r.p2.w, r.p2.h, r.p2Frame.w, r.p2Frame.h}));
        EXPECT_EQ((std::vector<int>{tm.ScissorX, tm.ScissorY, tm.ScissorW, tm.ScissorH}),
                  (std::vector<int>{r.rvm.x, r.rvm.y, r.rvm.w, r.rvm.h}));
        EXPECT_EQ(eGetView(EVIEW_PLAYER1)->Active, 1);
        EXPECT_EQ(t1.Active, 1);
        EXPECT_EQ(eGetView(EVIEW_PLAYER2)->Active, r.p2Active);
        EXPECT_EQ(t2.Active, r.p2Active);
        EXPECT_EQ(eGetView(EVIEW_PLAYER1_RVM)->Active, r.rvmActive);
        EXPECT_EQ(tm.Active, r.rvmActive);
        for (int q = EVIEW_QUADRANT_TOP_LEFT; q <= EVIEW_QUADRANT_BOTTOM_RIGHT; ++q)
        {
            EXPECT_EQ(eGetView(q)->Active, 1) << q;
            EXPECT_EQ(eGetView(q)->GetRenderTarget()->Active, r.quadTargets) << q;
        }
        // Only the no-player layout switches the second specular view off again.
        EXPECT_EQ(eGetView(EVIEW_PLAYER2_SPECULAR)->Active, r.spec2Active);
    }
    TweakerViewMode = EVIEWMODE_TWOH;
    MaybeChangeViewMode();
    TweakerViewMode = EVIEWMODE_ONE_RVM;
    MaybeChangeViewMode();
    EXPECT_EQ(eGetView(EVIEW_PLAYER2_SPECULAR)->Active, 1) << "kept after leaving the split screen";
}

TEST_F(RenderTargetTable, CalculateHAndClipDistances)
{
    // A full turn is 0x10000, so 0x4000 is 90 degrees and 0x2000 is 45. Angle zero has the fixed
    // result 10; half of it has a tangent of 0, which could not serve as a divisor.
    EXPECT_EQ(CalculateH(0), 10.0f);
    EXPECT_NEAR(CalculateH(0x4000), 256.0f, 1e-3f); // 90 degrees: tan 45 = 1
    FillTargets();
    BindViews();
    Aim(Player1Camera, bVector3(0, 0, 0), bVector3(1, 0, 0), 0.25f, 900.0f, 0x2000);
    eView *view = eGetView(EVIEW_PLAYER1);
    // Zero near and far arguments mean the camera's own distances, here 0.25 and 900. The later
    // call with 2 and 50 overrides them without touching the camera.
    eViewPlatInfo::CalculateViewMatricies(view, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(view->NearZ, 0.25f);
    EXPECT_EQ(view->FarZ, 900.0f);
    EXPECT_FLOAT_EQ(view->H, CalculateH(0x2000));
    EXPECT_FLOAT_EQ(view->FovDegrees, 45.0f);
    // The target receives pointers, not copies, so a later change to the view's matrices shows
    // through the target at once.
    EXPECT_EQ(view->GetRenderTarget()->WorldClip, &view->PlatInfo->WorldClipMatrix);
    EXPECT_EQ(view->GetRenderTarget()->ViewScreen, &view->PlatInfo->ViewScreenMatrix);
    eViewPlatInfo::CalculateViewMatricies(view, 2.0f, 50.0f, 0.0f);
    EXPECT_EQ(view->NearZ, 2.0f);
    EXPECT_EQ(view->FarZ, 50.0f);

    // Without a camera: identity view and screen matrices, the clip matrix and planes kept.
    const bMatrix4 clip = view->PlatInfo->WorldClipMatrix;
    // The clip matrix and this plane are copied by value. The next call works on the same
    // PlatInfo, and a reference would only compare the new values with themselves.
    const bVector4 plane = view->PlatInfo->ClippingPlanes[0];
    view->pCamera = nullptr;
    eViewPlatInfo::CalculateViewMatricies(view, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(view->PlatInfo->WorldViewMatrix[0][0], 1.0f);
    EXPECT_EQ(view->PlatInfo->ViewScreenMatrix[3][2], 0.0f);
    EXPECT_EQ(view->PlatInfo->WorldClipMatrix[2][3], clip[2][3]);
    EXPECT_EQ(view->PlatInfo->ClippingPlanes[0].w, plane.w);
}

// A camera at the origin looking along +x with up +z, a 90-degree field of view on the full
// 640 x 480 target, near 1 and far 100: each plane has a point just inside and one just outside.
TEST_F(RenderTargetTable, FrustumPlanesOfAKnownCamera)
{
    FillTargets();
    BindViews();
    Global3DAspectRatio = 0.75f; // aspect 640 x 0.75 / 480 = 1: the side planes at 45 degrees too
    Aim(Player1Camera, bVector3(0, 0, 0), bVector3(1, 0, 0), 1.0f, 100.0f, 0x4000);
    eView *view = eGetView(EVIEW_PLAYER1);
    eViewPlatInfo::CalculateViewMatricies(view, 0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(view->PlatInfo->aspect, 1.0f);
    const bVector4 *planes = view->PlatInfo->ClippingPlanes;
    // The normals point inwards: a positive result is inside, and a point exactly on a plane
    // counts as outside.
    auto inside = [&](int i, const bVector3 &p)
    { return planes[i].x * p.x + planes[i].y * p.y + planes[i].z * p.z + planes[i].w > 0.0f; };
    struct Case
    {
        // Index into ClippingPlanes: left, right, top, bottom, far, near. At depth 10 a side plane
        // at 45 degrees is 10 units from the axis, so 9.9 is in and 10.1 is out; far and near are
        // tried the same way around 100 and 1.
        int plane;
        bVector3 in, out;
    };
    // Screen left is world +y (right is -y), screen top world +z.
    const Case cases[] = {
        {0, bVector3(10, 9.9f, 0), bVector3(10, 10.1f, 0)}, {1, bVector3(10, -9.9f, 0), bVector3(10, -10.1f, 0)},
        {2, bVector3(10, 0, 9.9f), bVector3(10, 0, 10.1f)}, {3, bVector3(10, 0, -9.9f), bVector3(10, 0, -10.1f)},
        {4, bVector3(99.9f, 0, 0), bVector3(100.1f, 0, 0)}, {5, bVector3(1.1f, 0, 0), bVector3(0.9f, 0, 0)}};
    for (const Case &c : cases)
    {
        EXPECT_TRUE(inside(c.plane, c.in)) << "plane " << c.plane;
        EXPECT_FALSE(inside(c.plane, c.out)) << "plane " << c.plane;
        // With unit normals the plane equation gives a distance in world units. The box test's
        // margin of one unit has that meaning only while this holds.
        const float length = std::sqrt(planes[c.plane].x * planes[c.plane].x + planes[c.plane].y * planes[c.plane].y +
                                       planes[c.plane].z * planes[c.plane].z);
        EXPECT_NEAR(length, 1.0f, 1e-5f);
    }
    // Every plane holds a point well inside.
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(inside(i, bVector3(50, 1, -1))) << i;

    // Boxes and points against the same planes (each box plane widened by one unit).
    const bVector3 a(40, -1, -1), b(42, 1, 1);
    EXPECT_EQ(view->GetVisibleState(&a, &b, nullptr), EVISIBLESTATE_FULL);
    // This box straddles plane 0, where the distance is (x - y) / 1.414. Corner (12, 9) gives
    // about +2.1 and corner (10, 12) about -1.4, which is outside even with the margin, so the box
    // is neither fully in nor fully out.
    const bVector3 edgeMin(10, 9, -1), edgeMax(12, 12, 1);
    EXPECT_EQ(view->GetVisibleState(&edgeMin, &edgeMax, nullptr), EVISIBLESTATE_PARTIAL);
    const bVector3 behindMin(-10, -1, -1), behindMax(-8, 1, 1);
    EXPECT_EQ(view->GetVisibleState(&behindMin, &behindMax, nullptr), EVISIBLESTATE_NOT);
    // The matrix moves the box behind the camera into view.
    bMatrix4 move = eMathIdentityMatrix;
    // Row 3 holds the translation. The box's x range of -10 to -8 becomes 40 to 42, which makes it
    // the same box as the one from a to b.
    move[3][0] = 50.0f;
    EXPECT_EQ(view->GetVisibleState(&behindMin, &behindMax, &move), EVISIBLESTATE_FULL);
    // A missing corner counts as not visible, so an object without bounds is dropped, not drawn.
    EXPECT_EQ(view->GetVisibleState(nullptr, &b, nullptr), EVISIBLESTATE_NOT);
    // The second point lies well beyond plane 0: (50 - 60) / 1.414 is about -7.1.
    const bVector3 in(50, 1, -1), out(50, 60, 0);
    EXPECT_EQ(view->GetVisibleStateSB(&in, nullptr), EVISIBLESTATE_FULL);
    EXPECT_EQ(view->GetVisibleStateSB(&out, nullptr), EVISIBLESTATE_NOT);
}

// The unit cube drawn through the player-1 view's matrices lands where eRotTransPers puts its
// corners.
class ViewRenderPixels : public testsupport::GXDrawPixels
{
  protected:
    void SetUp() override
    {
        // The view globals are saved before the base fixture does its set-up and restored after
        // its TearDown, so whatever happens in between is undone as well.
        views.Save();
        testsupport::GXDrawPixels::SetUp();
        eResetDisplaySettingCache();
    }
    void TearDown() override
    {
        eResetDisplaySettingCache();
        testsupport::GXDrawPixels::TearDown();
        views.Restore();
    }
    testsupport::ViewTableState views;
};

TEST_F(ViewRenderPixels, UnitCubeMatchesProjectedCorners)
{
    views.FillTargets();
    views.BindViews();
    Reset(); // the sphere map's start-up recorded its list with a vertex set of its own
    views.Aim(Player1Camera, bVector3(-3.0f, -0.5f, 1.5f), bVector3(0.5f, 0.8f, 0.4f), 0.5f, 100.0f, 0x3000);
    eView *view = eGetView(EVIEW_PLAYER1);
    eViewPlatInfo::CalculateViewMatricies(view, 0.0f, 0.0f, 0.0f);
    // Making the target current sets the viewport and scissor, so it has to come before the draw.
    // The matrices are computed first, because the target points at them.
    eSetCurrentRenderTarget(view->GetRenderTarget());
    Mtx44 projection;
    // The bytes are copied unchanged, which requires ViewScreenMatrix to have the layout of Mtx44:
    // sixteen floats in the same order.
    std::memcpy(projection, &view->PlatInfo->ViewScreenMatrix, sizeof(projection));
    GXSetProjection(projection, GX_PERSPECTIVE);
    eLoadPosMtxImm(view->PlatInfo->WorldViewMatrix, GX_PNMTX0);

    const GXColor white = {255, 255, 255, 255};
    std::vector<Point> triangles;
    // Corner numbers are bit patterns, bit 0 for x, bit 1 for y and bit 2 for z, so 5 is (1, 0,
    // 1). A face lists its corners around the edge, and the order 0 1 2, 0 2 3 cuts it in two: {0,
    // 1, 3, 2} gives triangles 0 1 3 and 0 3 2. Six faces make 36 vertices.
    const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    auto corner = [](int i) { return bVector3(float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1)); };
    for (const auto &f : faces)
        for (int k : {0, 1, 2, 0, 2, 3})
        {
            const bVector3 c = corner(f[k]);
            triangles.push_back({c.x, c.y, c.z, white});
        }
    Send(GX_TRIANGLES, triangles);
    const std::vector<u8> efb = ReadEFB();
    eSetCurrentRenderTarget(nullptr);

    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (int i = 0; i < 8; ++i)
    {
        const bVector3 c = corner(i);
        bVector3 s;
        // The corners are projected in software with the same two matrices the draw used, so a
        // wrong camera would move both alike. What is compared is how the matrices are loaded,
        // mapped to the viewport and rasterised.
        eRotTransPers(&s, &c, &view->PlatInfo->WorldViewMatrix, &view->PlatInfo->ViewScreenMatrix, 0, 0, 640, 480, 0,
                      1);
        minX = std::min(minX, s.x);
        maxX = std::max(maxX, s.x);
        minY = std::min(minY, s.y);
        maxY = std::max(maxY, s.y);
    }
    // The limits start the wrong way round, so the first lit pixel sets all four. If no pixel is
    // lit, right stays -1, and the ASSERT below stops the test before the bounds are compared.
    int left = kHostEFBWidth, right = -1, top = kHostEFBHeight, bottom = -1;
    for (int y = 0; y < kHostEFBHeight; ++y)
        for (int x = 0; x < kHostEFBWidth; ++x)
            if (At(efb, x, y)[0] > 128)
            {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0) << "the cube was not drawn";
    // Pixel x covers [x, x + 1): the silhouette's first and last lit pixels bound the corners.
    EXPECT_NEAR(left, minX, 1.0f);
    // right is a pixel's left edge, so 1 is added to reach its far side. With a corner at 500.3
    // the last pixel whose centre is covered is 499, and 499 + 1 = 500 is within one of it.
    EXPECT_NEAR(right + 1, maxX, 1.0f);
    EXPECT_NEAR(top, minY, 1.0f);
    EXPECT_NEAR(bottom + 1, maxY, 1.0f);
    // The cube sits off the centre, well inside the screen.
    EXPECT_GT(left, 10);
    EXPECT_LT(right, 630);
}
} // namespace

namespace
{
// The targets' texture records are never filled: only hash 0 finds one, and GetTextureInfo,
// which skips hash 0, falls through them to its default. A record given a hash is found by name.
TEST(RenderTargetTextures, RecordsAreFoundByNameHashOnly)
{
    // No fixture fills the table here, so the IDs are given by hand.
    for (int id = 0; id < NUM_RENDER_TARGETS; ++id)
        RenderTargets[id].ID = static_cast<TARGET_ID>(id);
    // Where several records share a hash the first one wins, which is why 0 gives target 0.
    EXPECT_EQ(eGetRenderTargetTextureInfo(0), RenderTargets[0].GetTextureInfo());
    EXPECT_EQ(eGetRenderTargetTextureInfo(0x1234), nullptr);
    EXPECT_EQ(GetTextureInfo(0, 0, 0), nullptr);
    EXPECT_EQ(GetTextureInfo(0x1234, 0, 0), nullptr);

    TextureInfo *mirror = RenderTargets[TARGET_PLAYER1_RVM].GetTextureInfo();
    EXPECT_NE(mirror, RenderTargets[TARGET_PLAYER1].GetTextureInfo());
    // The record sits in the global table and outlives the test, so the hash has to go back to 0
    // at the end, or later lookups of 0x1234 would still find it.
    mirror->NameHash = 0x1234;
    EXPECT_EQ(eGetRenderTargetTextureInfo(0x1234), mirror);
    EXPECT_EQ(GetTextureInfo(0x1234, 0, 0), mirror);
    mirror->NameHash = 0;
}
} // namespace
