// The track-map and rival-portrait streamers over the real streaming texture loader: the last
// choice wins while a load runs, one map or one rival's textures at a time, the square map
// rectangle, the widened race bounds and the in-game borrow of the track-streaming pool.
#include "menus/ui_rep_sheet_rival_streamer.h"
#include "menus/ui_track_map_streamer.h"

#include "base/string_hash.h"
#include "data/file_fixture.h"
#include "data/queued_file.h"
#include "data/resource_file.h"
#include "gameplay/race_parameters.h"
#include "main/game_flow.h"
#include "main/timer.h"
#include "render/stream_pack.h"
#include "render/texture.h"
#include "support/car_pack_writer.h"
#include "support/feng_queue_rig.h"
#include "track/track_streamer.h"
#include "ui/fe_object.h"
#include "ui/fe_types.h"

#include <gtest/gtest.h>

#include <memory>

namespace ui_streamers_test
{
using namespace testsupport;

unsigned int H(const char *name)
{
    return bStringHash(name);
}

// Every texture in a pack gets the same size and colour, so the tests can tell textures apart only
// by the hash of their name.
std::vector<uint8_t> Pack(const char *name, const char *file, std::vector<const char *> textures)
{
    TexturePackDesc pack;
    pack.name = name;
    pack.filename = file;
    for (const char *texture : textures)
        pack.textures.push_back(SolidTexture(texture, 32, 100, 100, 100));
    return StreamingTexturePackFile(pack);
}

// The streamers are built in the test bodies rather than in SetUp, because the pool they take
// depends on the game flow state at construction: 0 in the front end, 7 while racing.
class Streamers : public FileLayerTest
{
  protected:
    void SetUp() override
    {
        FileLayerTest::SetUp();
        InitQueuedFiles();
        InitResourceLoader();
        eInitTextures();
        InitStreamingPacks();
        mem.Put("TRACKS/L2RA/TrackMaps.bin",
                Pack("TRACKMAPS", "TRACKS\\L2RA\\TrackMaps.bin",
                     {"TRACK_MAP", "TRACK_MAP_UNLOCK_1", "TRACK_MAP_UNLOCK_2", "TRACK_MAP_UNLOCK_3"}));
        mem.Put("Global/Rivals.bin", Pack("RIVALS", "Global\\Rivals.bin",
                                          {"RIVAL_01", "RIVAL_01_GRAF", "RIVAL_02", "RIVAL_02_GRAF", "RIVAL_03",
                                           "RIVAL_03_IG", "RIVAL_03_IG_GRAF"}));
        // The game flow manager is global, so its state is kept here and put back in TearDown;
        // otherwise a test that switches to racing would change the tests that run after it.
        mSavedState = TheGameFlowManager.GetState();
        TheGameFlowManager.SetState(GAMEFLOW_STATE_IN_FRONTEND);
        // Data() reinterprets this block as FEMultiImageData, so it must have that size before a
        // streamer writes the map corners into it.
        image.SetDataSize(sizeof(FEMultiImageData));
    }
    void TearDown() override
    {
        // Reads still in flight finish first: the streamers' teardown waits for its pack, and
        // in this harness only Service carries the reads out.
        for (int i = 0; i < 50; ++i)
            Service();
        // The streamers are destroyed here, not with the fixture's members, because those outlive
        // TearDown and the file layer would already be down.
        map.reset();
        rival.reset();
        TheGameFlowManager.SetState(mSavedState);
        // This count is global too; clearing it keeps callbacks left by one test from carrying
        // over into the next.
        NumDelayedResourceCallbacks = 0;
        FileLayerTest::TearDown();
    }
    // One step of loading: pending file reads complete first, then the resource loader acts on
    // what has arrived. Nothing advances between calls, which lets a test look at a load while it
    // is still in flight.
    static void Service()
    {
        BlockWhileQueuedFileBusy();
        ServiceResourceLoading();
    }
    // The condition is tested before each step, so one that already holds costs no servicing. The
    // limit of 400 steps turns a load that never finishes into a false result instead of a hang.
    template <typename Done>
    static bool Until(Done done)
    {
        for (int i = 0; i < 400 && !done(); ++i)
            Service();
        return done();
    }
    const FEMultiImageData &Data() const { return *reinterpret_cast<const FEMultiImageData *>(image.pData); }
    static bool Visible(const FEObject &o) { return (o.Flags & FEOBJ_HIDDEN) == 0; }

    FEngQueueRig mFE;
    FEMultiImage image;
    FEImage picture, tag;
    std::unique_ptr<UITrackMapStreamer> map;
    std::unique_ptr<uiRepSheetRivalStreamer> rival;
    GameFlowState mSavedState = GAMEFLOW_STATE_NONE;
};

TEST_F(Streamers, AMapChosenWhileAnotherLoadsIsTheOnlyOneShown)
{
    map = std::make_unique<UITrackMapStreamer>();
    EXPECT_EQ(map->MemPoolNum, 0);
    ASSERT_TRUE(Until([&] { return map->bMapPackLoaded; }));
    // Two more choices before the first map's read has come back.
    map->Init(nullptr, &image, 0, 1);
    // The image is hidden as soon as the load starts, so no earlier texture shows while the new
    // one is on its way.
    EXPECT_FALSE(Visible(image));
    EXPECT_TRUE(map->bLoadingMap);
    // Region 2 is overwritten by region 3 before it is ever loaded. MapHash still names region 1
    // because it follows the load in flight, not the latest wish.
    map->Init(nullptr, &image, 0, 2);
    map->Init(nullptr, &image, 0, 3);
    EXPECT_EQ(map->MapHash, H("TRACK_MAP_UNLOCK_1")) << "only recorded while a load is in flight";
    // The wait spans two loads: the one for region 1 and the follow-up for region 3 that starts
    // from the recorded choice.
    ASSERT_TRUE(Until([&] { return !map->bLoadingMap; }));
    EXPECT_EQ(map->MapHash, H("TRACK_MAP_UNLOCK_3"));
    EXPECT_EQ(FEngGetTextureHash(&image), H("TRACK_MAP_UNLOCK_3"));
    EXPECT_TRUE(Visible(image));
    EXPECT_EQ(GetTextureInfo(H("TRACK_MAP_UNLOCK_1"), 0, 0), nullptr) << "the stale map was let go";
    EXPECT_NE(GetTextureInfo(H("TRACK_MAP_UNLOCK_3"), 0, 0), nullptr);
    // No race and no region: the whole city.
    map->Init(nullptr, &image, 0, 0);
    ASSERT_TRUE(Until([&] { return !map->bLoadingMap; }));
    EXPECT_EQ(FEngGetTextureHash(&image), H("TRACK_MAP"));
    EXPECT_EQ(GetTextureInfo(H("TRACK_MAP_UNLOCK_3"), 0, 0), nullptr) << "one map at a time";
}

TEST_F(Streamers, TheShownPartIsSquareAndARaceIsWidenedByAnEighth)
{
    map = std::make_unique<UITrackMapStreamer>();
    map->Init(nullptr, &image, 0, 0);
    map->SetZoom(bVector2(1.0f, 1.0f));
    map->SetPan(bVector2(0.5f, 0.5f));
    map->UpdateMap();
    // The corners are the pan minus and plus half the zoom: 0.5 - 0.5 = 0 and 0.5 + 0.5 = 1, the
    // full texture.
    EXPECT_FLOAT_EQ(Data().UpperLeft.x, 0.0f);
    EXPECT_FLOAT_EQ(Data().LowerRight.y, 1.0f);
    // Wider than high: the larger half extent on both axes.
    map->SetZoom(bVector2(0.5f, 0.25f));
    map->SetPan(bVector2(0.4f, 0.6f));
    map->UpdateMap();
    // Half extents are 0.25 and 0.125, and the larger serves both axes: x runs from 0.4 - 0.25 =
    // 0.15 to 0.65, y from 0.6 - 0.25 = 0.35 to 0.85.
    EXPECT_FLOAT_EQ(Data().UpperLeft.x, 0.15f);
    EXPECT_FLOAT_EQ(Data().UpperLeft.y, 0.35f);
    EXPECT_FLOAT_EQ(Data().LowerRight.x, 0.65f);
    EXPECT_FLOAT_EQ(Data().LowerRight.y, 0.85f);
    EXPECT_TRUE(image.Flags & FF_DirtyCode);

    GRaceIndexData index{};
    // The race keeps a pointer to the index, so the corners filled in afterwards still count, and
    // the index must outlive the race.
    GRaceParameters race(0, &index);
    index.mMapX1 = 0, index.mMapY1 = 255, index.mMapX2 = 255, index.mMapY2 = 0; // the whole map
    map->pCurrentTrack = &race;
    bVector2 a(0, 0), b(1, 1);
    // Map corners of 0 to 255 scale to 0 to 1, and an eighth of that extent, 0.125, is added
    // outward at each end. The first corner has the larger y here, so its y grows to 1.125 while
    // the second's drops to -0.125.
    map->CalcBoundsForRace(a, b);
    EXPECT_FLOAT_EQ(a.x, -0.125f);
    EXPECT_FLOAT_EQ(a.y, 1.125f);
    EXPECT_FLOAT_EQ(b.x, 1.125f);
    EXPECT_FLOAT_EQ(b.y, -0.125f);
    // The values are read with no cubic update in between, so both resets must take effect at
    // once. Zoom is the widened extent, 1.125 + 0.125 = 1.25, pan is its midpoint, 0.5, and the
    // zoom factor is the reciprocal, 1 / 1.25 = 0.8.
    map->ResetZoom(true);
    map->ResetPan(true);
    EXPECT_FLOAT_EQ(map->ZoomCubic.x.Val, 1.25f) << "beyond the texture on every side";
    EXPECT_FLOAT_EQ(map->ZoomCubic.y.Val, 1.25f);
    EXPECT_FLOAT_EQ(map->PanCubic.x.Val, 0.5f);
    EXPECT_FLOAT_EQ(map->GetZoomFactor(), 0.8f);
    // The race is a local that dies with this test while the map lives until TearDown, so the
    // pointer is cleared before it can dangle.
    map->pCurrentTrack = nullptr;
}

TEST_F(Streamers, TheSameTargetDoesNotRestartTheMoveAndAZeroZoomHasFactorOne)
{
    map = std::make_unique<UITrackMapStreamer>();
    map->SetZoom(bVector2(1.0f, 1.0f));
    map->ZoomTo(bVector2(0.5f, 0.5f));
    EXPECT_EQ(map->ZoomCubic.x.state, tCubic1D::STATE_RETARGETED);
    // A new target is only marked as retargeted until the first update, which starts the move;
    // this partial step leaves it unfinished.
    map->ZoomCubic.Update(0.25f, 0.0f, 0.0f);
    EXPECT_EQ(map->ZoomCubic.x.state, tCubic1D::STATE_MOVING);
    const float time = map->ZoomCubic.x.time;
    // A restart would show as a return to the retargeted state or as a changed time, so both are
    // checked.
    map->ZoomTo(bVector2(0.5f, 0.5f));
    EXPECT_EQ(map->ZoomCubic.x.state, tCubic1D::STATE_MOVING) << "the move goes on";
    EXPECT_FLOAT_EQ(map->ZoomCubic.x.time, time);
    // A zero zoom has no reciprocal, so the factor falls back to 1.
    map->SetZoom(bVector2(0.0f, 1.0f));
    EXPECT_FLOAT_EQ(map->GetZoomFactor(), 1.0f);
    bVector2 pan;
    map->SetPan(bVector2(0.75f, 0.5f));
    map->GetPan(pan);
    EXPECT_FLOAT_EQ(pan.x, 0.25f);
}

TEST_F(Streamers, InARaceTheMapBorrowsTheTrackPoolAndHoldsTheZones)
{
    // The pool must exist and the state must be racing before the streamer is built, since the
    // constructor is what borrows the memory and disables zone switching.
    TheTrackStreamer.InitMemoryPool(2 << 20);
    TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
    map = std::make_unique<UITrackMapStreamer>();
    EXPECT_EQ(map->MemPoolNum, 7);
    EXPECT_TRUE(map->bUseTrackStreamerMem);
    EXPECT_TRUE(map->bMakeSpaceInPoolComplete) << "nothing loading: the room is made at once";
    EXPECT_TRUE(TheTrackStreamer.ZoneSwitchingDisabled);
    ASSERT_TRUE(Until([&] { return map->bMapPackLoaded; }));
    // Destroying the map gives zone switching back, so the rival streamer below starts from a
    // clean state and its own hold can be seen.
    map.reset();
    EXPECT_FALSE(TheTrackStreamer.ZoneSwitchingDisabled);

    rival = std::make_unique<uiRepSheetRivalStreamer>("Sheet.fng", true);
    EXPECT_EQ(rival->MemPoolNum, 7);
    EXPECT_TRUE(TheTrackStreamer.ZoneSwitchingDisabled);
    // Init comes before the pack has been waited for; LoadingInProgress stays set until the
    // rival's textures are in as well.
    rival->Init(3, &picture, &tag, nullptr);
    ASSERT_TRUE(Until([&] { return !rival->LoadingInProgress; }));
    EXPECT_EQ(FEngGetTextureHash(&picture), H("RIVAL_03_IG")) << "the in-game textures";
    EXPECT_EQ(FEngGetTextureHash(&tag), H("RIVAL_03_IG_GRAF"));
    rival.reset();
    EXPECT_FALSE(TheTrackStreamer.ZoneSwitchingDisabled);
    // The pool is closed only after both borrowers are gone.
    TheTrackStreamer.CloseMemoryPool();
}

TEST_F(Streamers, OnlyTheLastRivalChosenIsShown)
{
    rival = std::make_unique<uiRepSheetRivalStreamer>("Sheet.fng", false);
    // Loading is in progress from construction on, before any rival is chosen, because the pack
    // itself has to come in first.
    EXPECT_TRUE(rival->LoadingInProgress);
    rival->Init(1, &picture, &tag, nullptr);
    EXPECT_FALSE(Visible(picture));
    ASSERT_TRUE(Until([&] { return rival->LoadedBin == 1; }));
    // Rival 1 is already loaded when these three choices arrive, so going back to it in the middle
    // must not leave it on screen or in memory once rival 3 is in.
    rival->Init(2, &picture, &tag, nullptr);
    rival->Init(1, &picture, &tag, nullptr);
    rival->Init(3, &picture, nullptr, nullptr);
    EXPECT_FALSE(Visible(picture)) << "hidden again until the new rival arrives";
    ASSERT_TRUE(Until([&] { return !rival->LoadingInProgress && rival->LoadedBin == 3; }));
    // The pack holds no RIVAL_03_GRAF; with a null tag image that texture is never asked for, so
    // the load still completes with one texture.
    EXPECT_EQ(rival->NumLoadedTextures, 1) << "a null image gets no texture";
    EXPECT_EQ(FEngGetTextureHash(&picture), H("RIVAL_03"));
    EXPECT_TRUE(Visible(picture));
    // The last Init did not receive the tag, so it stays hidden as the earlier choices left it.
    EXPECT_FALSE(Visible(tag));
    for (const char *gone : {"RIVAL_01", "RIVAL_01_GRAF", "RIVAL_02", "RIVAL_02_GRAF"})
        EXPECT_EQ(GetTextureInfo(H(gone), 0, 0), nullptr) << gone << ": at most one rival's textures";
    EXPECT_NE(GetTextureInfo(H("RIVAL_03"), 0, 0), nullptr);
    unsigned int list[3];
    // With every image null there is nothing to fill, so the list of textures is empty even though
    // the pack has some for rival 2.
    rival->Init(2, nullptr, nullptr, nullptr);
    EXPECT_EQ(rival->CalcTexturesToLoad(list, 2), 0);
}

} // namespace ui_streamers_test
