/*
 * Tests the drawing of skid marks, from the fade by size on screen to the pixels in the frame
 * buffer. SkidMaker lays cross-sections that join into sets, the sets belong to clans, and
 * RenderClans or RenderSkids turns them into quads. SkidScene holds the pools, texture, view and
 * camera for two fixtures: SkidDrawing records vertices, and SkidPixels draws and reads the result
 * back. Size on screen is the view's H over the distance, so the tests steer fading and culling
 * through those two.
 */
#include "track/skids.h"

#include "base/bmath.h"
#include "base/string_hash.h"
#include "camera/camera.h"
#include "host/gx_state.h"
#include "main/timer.h"
#include "render/eview.h"
#include "render/pixel_shading.h"
#include "render/render_state.h"
#include "render/render_target.h"
#include "render/texture.h"
#include "render/vertex_shading.h"
#include "support/gx_draw_fixture.h"
#include "support/gx_recording_backend.h"
#include "support/render_writer.h"
#include "support/string_pool_hold.h"
#include "support/view_fixture.h"
#include "track/clans.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using namespace testsupport;

// The skid texture loaded, the pools made, and player 1's view drawing world units as EFB
// pixels (x right, y down) 10 units in front of the camera, with every box in view. The camera
// looks down on the marks from the height a test gives.
struct SkidScene
{
    // The views and the time are saved before anything changes them. Clans are set up before skids
    // and closed after them, since a set points to its clan.
    void Open()
    {
        views.Save();
        savedTime = WorldTime;
        eInitTextures();
        strings.Open();
        TexturePackDesc pack;
        pack.name = "SKIDPIX";
        pack.filename = "SKIDPIX.BIN";
        pack.textures = {SolidTexture("SKID_ROAD", 8, 31, 31, 31)};
        textures = std::make_unique<LoadedChunks>(TexturePackChunk(pack));
        InitClans();
        InitSkids(kNumSkidSets);
        view = eGetView(EVIEW_PLAYER1);
        bIdentity(&view->PlatInfo->WorldViewMatrix);
        view->PlatInfo->WorldViewMatrix[3] = bVector4(0.0f, 0.0f, -10.0f, 1.0f);
        ShowBoxes(true);
        view->pCamera = &Player1Camera;
        // With H at 100, a unit measures 100 / distance pixels: 20 at a distance of 5, and 5 at a
        // distance of 20.
        view->H = 100.0f;
        *Player1Camera.GetDirection() = bVector3(0.0f, 0.0f, -1.0f);
        vsReset(0);
        psReset(RESET_OPTION_DEFAULT);
        pTexPrev = nullptr;
    }
    void Close()
    {
        CloseSkids();
        CloseClans();
        textures.reset();
        strings.Close();
        WorldTime = savedTime;
        views.Restore();
        vsReset(0);
        psReset(RESET_OPTION_DEFAULT);
    }
    void ShowBoxes(bool shown)
    {
        // With a zero normal the plane's distance is w for any point, so a large positive w puts
        // every box inside and a large negative one puts it outside.
        for (bVector4 &plane : view->PlatInfo->ClippingPlanes)
            plane = bVector4(0, 0, 0, shown ? 100000.0f : -100000.0f);
    }
    // The camera d units straight above (x, y).
    static void CameraAbove(float x, float y, float d) { *Player1Camera.GetPosition() = bVector3(x, y, d); }
    static void Skid(SkidMaker &maker, float x, float y, float halfWidth, float intensity)
    {
        // The width vector points along y, so the tests lay their runs along x.
        bVector3 p(x, y, 0.0f), w(0.0f, halfWidth, 0.0f);
        maker.MakeSkid(nullptr, &p, &w, 1, intensity);
    }

    ViewTableState views;
    SharedStringPoolHold strings;
    std::unique_ptr<LoadedChunks> textures;
    eView *view = nullptr;
    int savedTime = 0;
};

class SkidDrawing : public testing::Test
{
  protected:
    void SetUp() override
    {
        previous = HostGXSetBackend(&backend);
        // The vertex formats as start-up leaves them, whatever an earlier case set.
        HostGXResetState();
        // The cached render state has to go along with the GX state it described.
        eForgetRenderStateCache();
        scene.Open();
        ASSERT_NE(SkidTextureInfo[1], nullptr);
        ASSERT_EQ(SkidTextureInfo[1]->NameHash, bStringHash("SKID_ROAD"));
    }
    void TearDown() override
    {
        // The texture unload waits for drawing to finish, which the recording back end never
        // reports.
        HostGXSetBackend(previous);
        scene.Close();
        HostGXResetState();
    }
    // Alpha 0..255 of each drawn vertex.
    std::vector<int> Alphas() const
    {
        std::vector<int> a;
        // The recorded colours run from 0 to 1. Adding 0.5 rounds to the nearest byte, where a
        // plain cast could turn 254.99 into 254.
        for (const HostGXVertex &v : backend.vertices)
            a.push_back(static_cast<int>(v.clr[0][3] * 255.0f + 0.5f));
        return a;
    }

    SkidScene scene;
    GXRecordingBackend backend;
    HostGXBackend *previous = nullptr;
};

TEST(SkidFade, FadesBetweenTenAndFourPixels)
{
    // The values fit 256 * (10 - pixels) / 6, cut to a whole number and held at 0 from 10 pixels
    // up: 7 gives 768 / 6 = 128, and 9 gives 42.
    const struct
    {
        int pixels, fade;
    } cases[] = {{5, 213}, {6, 170}, {7, 128}, {9, 42}, {10, 0}, {11, 0}, {400, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(SkidFadeForPixelSize(c.pixels), c.fade) << c.pixels;
}

TEST_F(SkidDrawing, SectionsAreQuadsBetweenCrossSectionsWithTheirOwnAlphas)
{
    SkidMaker maker;
    SkidScene::Skid(maker, 0.0f, 0.0f, 0.5f, 1.0f);
    SkidScene::Skid(maker, 4.0f, 0.0f, 0.5f, 0.5f);
    SkidScene::Skid(maker, 8.0f, 0.0f, 0.5f, 0.75f);
    SkidSet *set = maker.pSkidSet;
    Clan *clan = set->pClan;
    SkidScene::CameraAbove(4.0f, 0.0f, 5.0f); // 20 pixels a unit: no fade
    RenderSkids(scene.view, clan);
    // Three cross-sections make two sections of four vertices.
    ASSERT_EQ(backend.vertices.size(), 8u);
    EXPECT_EQ(backend.primitives[0], GX_QUADS);
    // An alpha is 255 * intensity, cut to a whole number: 0.5 gives 127 and 0.75 gives 191. The
    // middle cross-section's 127 ends the first quad and begins the second, so the mark has no
    // step where they meet.
    EXPECT_EQ(Alphas(), (std::vector<int>{255, 127, 127, 255, 127, 191, 191, 127}));
    // A, B, C, D: this section's left, the next one's left and right, this one's right, lifted.
    const float expected[4][3] = {{0, 0.5f, 0.05f}, {4, 0.5f, 0.05f}, {4, -0.5f, 0.05f}, {0, -0.5f, 0.05f}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(backend.vertices[i].pos[0], expected[i][0]) << i;
        EXPECT_FLOAT_EQ(backend.vertices[i].pos[1], expected[i][1]) << i;
        EXPECT_FLOAT_EQ(backend.vertices[i].pos[2], expected[i][2]) << i;
        EXPECT_NEAR(backend.vertices[i].clr[0][0], 128.0f / 255.0f, 1e-3f) << "half-range grey";
    }
}

TEST_F(SkidDrawing, DistantSetsFadeAndThenCull)
{
    SkidMaker maker;
    SkidScene::Skid(maker, 0.0f, 0.0f, 0.5f, 1.0f);
    SkidScene::Skid(maker, 4.0f, 0.0f, 0.5f, 0.3f); // 76: under the fade at 5 pixels
    SkidSet *set = maker.pSkidSet;
    const bVector3 c = set->BBoxCentre;
    const struct
    {
        float distance;
        std::vector<int> alphas;
    } cases[] = {
        {14.0f, {127, 0, 0, 127}}, // 7 pixels: fade 128
        {20.0f, {42, 0, 0, 42}},   // 5 pixels: fade 213
        {25.0f, {}},               // 4 pixels: culled
    };
    for (const auto &k : cases)
    {
        backend.vertices.clear();
        // Standing over the box centre makes the camera's height the distance. The fade is taken
        // off the alpha and stops at 0: at 7 pixels 255 - 128 = 127, while 76 - 128 gives 0.
        SkidScene::CameraAbove(c.x, c.y, k.distance);
        RenderSkids(scene.view, set->pClan);
        EXPECT_EQ(Alphas(), k.alphas) << k.distance;
    }
    backend.vertices.clear();
    // At a distance of 1 a unit is 100 pixels, so size can't be what drops the set.
    SkidScene::CameraAbove(c.x, c.y, 1.0f);
    scene.ShowBoxes(false);
    RenderSkids(scene.view, set->pClan);
    EXPECT_TRUE(backend.vertices.empty()) << "a box out of view";
}

TEST_F(SkidDrawing, DrawingASetRenewsItsPlaceInThePool)
{
    SkidMaker near, far;
    SkidScene::Skid(near, 0.0f, 0.0f, 0.5f, 1.0f);
    SkidScene::Skid(near, 4.0f, 0.0f, 0.5f, 1.0f);
    SkidScene::Skid(far, 0.0f, 30.0f, 0.5f, 1.0f);
    SkidScene::Skid(far, 4.0f, 30.0f, 0.5f, 1.0f);
    SkidSet *drawn = near.pSkidSet;
    // New sets go in at the head, which leaves the one made first at the tail.
    ASSERT_EQ(SkidSetList.GetTail(), drawn);
    SkidScene::CameraAbove(2.0f, 0.0f, 5.0f); // the far set is 30 away: 3 pixels
    RenderSkids(scene.view, drawn->pClan);
    // Drawing moved the near set to the head. The far one was too small to draw, kept its place
    // and so became the tail.
    EXPECT_EQ(SkidSetList.GetHead(), drawn);
    EXPECT_EQ(SkidSetList.GetTail(), far.pSkidSet);
}

TEST_F(SkidDrawing, ClansSmallerThanElevenPixelsAreSkippedAndDrawnOnesRefreshEveryFiveSeconds)
{
    SkidMaker a, b;
    SkidScene::Skid(a, 1.0f, 1.0f, 0.5f, 1.0f);
    SkidScene::Skid(a, 5.0f, 1.0f, 0.5f, 1.0f);
    SkidScene::Skid(b, 1001.0f, 1.0f, 0.5f, 1.0f);
    SkidScene::Skid(b, 1005.0f, 1.0f, 0.5f, 1.0f);
    Clan *nearClan = a.pSkidSet->pClan;
    Clan *farClan = b.pSkidSet->pClan;
    ASSERT_EQ(ClanList.GetHead(), farClan);
    a.MakeNoSkid();
    b.MakeNoSkid();
    SkidScene::CameraAbove(3.0f, 1.0f, 10.0f);
    // A refresh needs more than 300 ticks since LastUpdateTime. At exactly 300 the clan is drawn
    // but stays where it is; at 301 it moves to the head and takes the current time.
    WorldTime = nearClan->LastUpdateTime + 300;
    RenderClans(scene.view);
    EXPECT_EQ(backend.vertices.size(), 4u) << "only the near clan";
    EXPECT_EQ(ClanList.GetHead(), farClan) << "300 frames: not yet refreshed";
    WorldTime += 1;
    RenderClans(scene.view);
    EXPECT_EQ(ClanList.GetHead(), nearClan);
    EXPECT_EQ(nearClan->LastUpdateTime, WorldTime);
}

// Headless GL: a curving run of three sets drawn with the skid texture leaves no gap along its
// centre line, and nothing beside it.
class SkidPixels : public GXDrawPixels
{
  protected:
    void SetUp() override
    {
        GXDrawPixels::SetUp();
        // A skip in the base SetUp leaves the scene unopened. gtest still runs TearDown then, so
        // the open flag tells it whether there is a scene to close.
        if (IsSkipped())
            return;
        scene.Open();
        open = true;
    }
    void TearDown() override
    {
        if (open)
            scene.Close();
        GXDrawPixels::TearDown();
    }

    SkidScene scene;
    bool open = false;
};

TEST_F(SkidPixels, ASkidRunShowsAContinuousMark)
{
    SkidMaker maker;
    // 19 cross-sections, 8 apart, run from x = 20 to 164 while y climbs from 100 to 116.2.
    for (int i = 0; i <= 18; ++i)
        SkidScene::Skid(maker, 20.0f + 8.0f * static_cast<float>(i), 100.0f + 0.05f * i * i, 1.5f, 1.0f);
    int sets = 0;
    for (SkidSet *s = SkidSetList.GetHead(); !SkidSetList.EndOfList(s); s = s->GetNext())
        ++sets;
    // A gap could appear where one set hands over to the next, so the run has to span several.
    ASSERT_GE(sets, 3);
    SkidScene::CameraAbove(90.0f, 100.0f, 5.0f);
    // The far end of the run is about 76 units from the camera, which still gives 26 pixels a
    // unit, well above the 10 where fading begins.
    scene.view->H = 2000.0f; // every set large enough to draw unfaded
    for (Clan *c = ClanList.GetHead(); !ClanList.EndOfList(c); c = c->GetNext())
        RenderSkids(scene.view, c);
    GXFlush();
    // Drawing has to be finished before the frame buffer is read.
    GXDrawDone();
    const std::vector<u8> efb = ReadEFB();
    for (int i = 0; i < 18 * 8; ++i)
    {
        const float x = 20.5f + static_cast<float>(i);
        // Inverts x = 20 + 8 * i to find the curve's y at this pixel. The straight sections stray
        // from the curve by at most 0.05 / 4 = 0.0125, far less than the half width of 1.5.
        const float t = (x - 20.0f) / 8.0f;
        const int y = static_cast<int>(100.0f + 0.05f * t * t + 0.5f);
        EXPECT_GT(At(efb, static_cast<int>(x), y)[0], 0) << "mark at x " << x;
    }
    // At x = 80 the centre line is at about y = 102.8, so y = 90 is well clear of the mark.
    EXPECT_EQ(At(efb, 80, 90)[0], 0) << "beside the mark";
    EXPECT_EQ(At(efb, 10, 100)[0], 0) << "before it";
}
} // namespace
