/*
 * Loads small scenery sections built in memory, culls them for a view and checks which instances
 * end up in the draw table, with which model, visibility state and matrix. A cull resets the
 * shared record holder, adds one record for the view and lets the culling fill the range between
 * the record's first and current pointers. Later fixtures take those records on into the texture
 * buckets and finally to pixels. The culling reads many globals, among them the view table, frame
 * memory, preculler mode and frame count, so the base fixture saves and restores them.
 */
#include "track/scenery.h"

#include "base/memory_pool.h"
#include "base/string_hash.h"
#include "host/gx_backend.h"
#include "host/gx_context.h"
#include "main/timer.h"
#include "render/eview.h"
#include "render/frame_memory.h"
#include "render/lights.h"
#include "render/mesh_buckets.h"
#include "render/models.h"
#include "render/pixel_shading.h"
#include "render/render_maths.h"
#include "render/render_target.h"
#include "render/texture.h"
#include "render/vertex_shading.h"
#include "support/gl_skip.h"
#include "support/gx_draw_fixture.h"
#include "support/mesh_writer.h"
#include "support/render_writer.h"
#include "support/scenery_writer.h"
#include "support/string_pool_hold.h"
#include "support/track_writer.h"
#include "support/view_fixture.h"
#include "track/visible_section.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace scenery_cull_test
{
using namespace testsupport;

// Each detail level has its own name hash, so a test can tell from the drawn model which level was
// picked.
constexpr uint32_t kHigh = 0x2001, kMedium = 0x2002, kLow = 0x2003, kReflection = 0x2004;

// Player view 1 with every plane far away, its camera at the origin looking along +x, H 100, its
// own frame memory, and the culling's globals put back after each test.
class CullScenery : public testing::Test
{
  protected:
    void SetUp() override
    {
        eInitModels();
        views.Save();
        view = eGetView(EVIEW_PLAYER1);
        // With a zero normal the distance to the plane is 1000 for any point, so nothing is
        // clipped. Tests that need clipping overwrite a single plane.
        for (bVector4 &plane : view->PlatInfo->ClippingPlanes)
            plane = bVector4(0, 0, 0, 1000.0f);
        view->pCamera = &Player1Camera;
        view->H = 100.0f;
        Aim(bVector3(0, 0, 0));
        CurrentViewMode = EVIEWMODE_ONE;
        savedPos = CurrentBufferPos;
        savedEnd = CurrentBufferEnd;
        // Matrices are taken from this buffer during a cull. Owning it lets a test check where a
        // matrix lies, or run the memory out by moving the end pointer.
        frame = static_cast<unsigned char *>(bMalloc(kFrameBytes, 0));
        CurrentBufferPos = frame;
        CurrentBufferEnd = frame + kFrameBytes;
        memcpy(savedBits, gPrecullerBooBooManager.BitField, sizeof(savedBits));
        // TearDown reads these back by index, so the order here and there has to stay the same.
        saved = {PrecullerMode, DisablePrecullerCounter, RealTimeFrames, CurrentZoneNumber, SceneryTreeStackOverflows};
        PrecullerMode = PRECULLER_MODE_ON;
        DisablePrecullerCounter = 0;
        gPrecullerBooBooManager.Reset();
        grand = std::make_unique<GrandSceneryCullInfo>();
    }
    void TearDown() override
    {
        // The sections go first, while the state they were loaded under is still in place.
        sections.clear();
        // Loading the visible sections makes the boundary marker's model, which waits for its
        // solid on the unattached list until the zones close.
        CloseVisibleZones();
        ActivePoolIndex = 0;
        PrecullerMode = saved[0];
        DisablePrecullerCounter = saved[1];
        RealTimeFrames = saved[2];
        CurrentZoneNumber = saved[3];
        SceneryTreeStackOverflows = saved[4];
        SightrixToolActive = false;
        ScenerySectionToBlink = 0;
        memcpy(gPrecullerBooBooManager.BitField, savedBits, sizeof(savedBits));
        CurrentBufferPos = savedPos;
        CurrentBufferEnd = savedEnd;
        // Freed only after the global buffer pointers have been moved back, so they never point at
        // released memory.
        bFree(frame);
        views.Restore();
    }
    void Aim(const bVector3 &at, const bVector3 &direction = bVector3(1, 0, 0))
    {
        Player1Camera.CurrentKey.Position = at;
        Player1Camera.CurrentKey.Direction = direction;
        Player1Camera.VelocityKey.Position = bVector3(0, 0, 0);
    }
    // The chunks stay loaded until sections is cleared, and the returned header is good for just
    // as long. Loading goes by section number, so a test that loads the same number twice clears
    // the first one before.
    ScenerySectionHeader *Load(const ScenerySectionDesc &d)
    {
        sections.push_back(std::make_unique<LoadedChunks>(ScenerySectionChunk(d)));
        return GetScenerySectionHeader(d.sectionNumber);
    }
    static SceneryInstanceDesc At(int kind, float x, float y, uint32_t flags = 0)
    {
        SceneryInstanceDesc s;
        s.kind = kind;
        s.position[0] = x;
        s.position[1] = y;
        s.flags = flags;
        return s;
    }
    // One kind with a model per level, one with a medium model only.
    static ScenerySectionDesc Section(std::vector<SceneryInstanceDesc> instances)
    {
        ScenerySectionDesc d;
        d.kinds = {{"FULL", {kHigh, kMedium, kLow, kReflection}}, {"MEDIUM", {0, kMedium, 0, 0}}};
        d.instances = std::move(instances);
        return d;
    }
    // Culls the loaded scenery for the view with the exclusion flags; the record.
    SceneryCullInfo *Cull(int flags = 0, eView *cullView = nullptr)
    {
        // Init drops the records of the previous cull, so a test can call this repeatedly. A
        // record from an earlier call must not be read after the next one.
        grand->Init();
        SceneryCullInfo *info = grand->AddCullInfo();
        info->pView = cullView ? cullView : view;
        info->ExcludeFlags = flags;
        grand->DoCulling();
        return info;
    }
    // Turns the draw records into indices within the section, in draw table order.
    // pCurrentDrawInfo is one past the last record, so equal pointers mean that nothing is drawn.
    static std::vector<int> Drawn(const SceneryCullInfo *info, const ScenerySectionHeader *h)
    {
        std::vector<int> out;
        for (const SceneryDrawInfo *d = info->pFirstDrawInfo; d < info->pCurrentDrawInfo; ++d)
            out.push_back(static_cast<int>(d->SceneryInst - h->pSceneryInstance));
        return out;
    }

    static constexpr int kFrameBytes = 300 * 1024;
    ViewTableState views;
    eView *view = nullptr;
    unsigned char *frame = nullptr;
    unsigned char *savedPos = nullptr, *savedEnd = nullptr;
    unsigned char savedBits[sizeof(PrecullerBooBooManager::BitField)];
    std::array<int, 5> saved{};
    std::unique_ptr<GrandSceneryCullInfo> grand;
    std::vector<std::unique_ptr<LoadedChunks>> sections;
};

TEST(SceneryTables, ToggleAddsMarksAndWrapsOnAFullTable)
{
    short table[3] = {};
    // Traced through: 7 and 8 are appended, giving {7, 8}. Toggling 7 again overwrites it with -1
    // and leaves the count at 2. Then 9 is appended at the end and does not reuse the freed slot,
    // giving {-1, 8, 9}, and 10 finds the table full.
    int count = ToggleIsInTable(table, 0, 3, 7);
    count = ToggleIsInTable(table, count, 3, 8);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(IsInTable(table, count, 8), 1);
    count = ToggleIsInTable(table, count, 3, 7);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(table[0], -1);
    count = ToggleIsInTable(table, count, 3, 9);
    EXPECT_EQ(count, 3);
    count = ToggleIsInTable(table, count, 3, 10);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(table[0], 10); // a full table replaces entry 0
    // The lookup returns an index, or -1 when the value is absent, so 0 is a valid hit.
    EXPECT_EQ(IsInTable(table, count, 5), -1);
}

TEST_F(CullScenery, PrecullingModesAndTheDisableCounter)
{
    const bVector3 at(0, 0, 0);
    PrecullerMode = PRECULLER_MODE_BLINKING;
    // Blinking ignores the disable counter: 15 of the 61 frames are off whether it is 0 or 1. In
    // the plain on mode below, a counter of 1 switches preculling off.
    for (int counter : {0, 1})
    {
        DisablePrecullerCounter = counter;
        int on = 0;
        for (RealTimeFrames = 610; RealTimeFrames < 671; ++RealTimeFrames)
            on += IsPrecullingOn(at, 0.0f);
        EXPECT_EQ(on, 61 - 15) << "counter " << counter;
    }
    DisablePrecullerCounter = 0;
    PrecullerMode = PRECULLER_MODE_HIGH_SPEED;
    // The second argument is a speed, and the switch lies between 17.8 and 17.9.
    EXPECT_FALSE(IsPrecullingOn(at, 17.8f));
    EXPECT_TRUE(IsPrecullingOn(at, 17.9f));
    PrecullerMode = PRECULLER_MODE_ON;
    EXPECT_TRUE(IsPrecullingOn(at, 0.0f));
    DisablePrecullerCounter = 1;
    EXPECT_FALSE(IsPrecullingOn(at, 0.0f));
    DisablePrecullerCounter = 0;
    PrecullerMode = PRECULLER_MODE_OFF;
    EXPECT_FALSE(IsPrecullingOn(at, 0.0f));
}

TEST_F(CullScenery, PreculledInstanceHiddenUnlessTheFixUpBitOrPrecullingIsOff)
{
    const bVector3 camera(40, 70, 0);
    Aim(camera);
    ScenerySectionDesc d = Section({At(0, 50, 70), At(0, 50, 75)});
    // Instance 0 gets entry 0 of the preculler table, and the line below marks that entry hidden
    // from the camera's cell. Instance 1 has no entry, so preculling cannot hide it.
    d.instances[0].precullerIndex = 0;
    d.precullerCells = {{PrecullerCell(camera.x, camera.y)}};
    ScenerySectionHeader *h = Load(d);
    ASSERT_NE(h, nullptr);
    SceneryCullInfo *info = Cull();
    EXPECT_EQ(info->PrecullerSectionNumber, 65);
    EXPECT_EQ(Drawn(info, h), (std::vector<int>{1}));
    // Setting the bit for the camera's own cell turns preculling off there. The record then shows
    // -1 as its section number and the hidden instance comes back.
    gPrecullerBooBooManager.Set(PrecullerBooBooManager::GetSectionNumber(camera), true);
    info = Cull();
    EXPECT_EQ(info->PrecullerSectionNumber, -1);
    EXPECT_EQ(Drawn(info, h), (std::vector<int>{0, 1}));
    gPrecullerBooBooManager.Reset();
    PrecullerMode = PRECULLER_MODE_OFF;
    EXPECT_EQ(Drawn(Cull(), h), (std::vector<int>{0, 1}));
}

TEST_F(CullScenery, ModelByViewAndPixelSize)
{
    // Radius 1 and H 100: 10 units away is 100 pixels, 30 is 30, 42 is 20, 50 is 16.
    struct Case
    {
        const char *name;
        int kind;
        float distance;
        uint32_t instanceFlags;
        int cullFlags;
        int viewMode;
        uint32_t expected; // model hash, 0 for none drawn
    };
    // In a full-screen view 20 pixels still draws and 16 does not, unless the instance is boosted.
    // Split screen uses the low model at 30 pixels and drops the instance at 20, and the low-only
    // and reflection passes drop it at 20 as well. A kind with only a medium model uses it for
    // both high and low, but has nothing to show in a reflection.
    const Case cases[] = {
        {"near", 0, 10, 0, 0, EVIEWMODE_ONE, kHigh},
        {"20 pixels", 0, 42, 0, 0, EVIEWMODE_ONE, kHigh},
        {"16 pixels", 0, 50, 0, 0, EVIEWMODE_ONE, 0},
        {"16 pixels boosted", 0, 50, SCENERY_FLAG_PIXEL_BOOST, 0, EVIEWMODE_ONE, kHigh},
        {"behind", 0, -20, 0, 0, EVIEWMODE_ONE, 0},
        {"low-only view", 0, 10, 0x20, 0x20, EVIEWMODE_ONE, kLow},
        {"low-only view far", 0, 42, 0x20, 0x20, EVIEWMODE_ONE, 0},
        {"split screen", 0, 30, 0, 0, EVIEWMODE_TWOH, kLow},
        {"split screen far", 0, 42, 0, 0, EVIEWMODE_TWOV, 0},
        {"reflection", 0, 10, 0, 0x800, EVIEWMODE_ONE, kReflection},
        {"reflection low only", 0, 10, 0x80, 0x800, EVIEWMODE_ONE, kLow},
        {"reflection high", 0, 10, 0x100, 0x1000, EVIEWMODE_ONE, kHigh},
        {"reflection far", 0, 42, 0, 0x800, EVIEWMODE_ONE, 0},
        {"medium as high", 1, 10, 0, 0, EVIEWMODE_ONE, kMedium},
        {"medium as low", 1, 10, 0x20, 0x20, EVIEWMODE_ONE, kMedium},
        {"medium has no reflection", 1, 10, 0, 0x800, EVIEWMODE_ONE, 0},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        CurrentViewMode = c.viewMode;
        ScenerySectionHeader *h = Load(Section({At(c.kind, c.distance, 0, c.instanceFlags)}));
        SceneryCullInfo *info = Cull(c.cullFlags);
        if (c.expected == 0)
            EXPECT_EQ(info->pCurrentDrawInfo, info->pFirstDrawInfo);
        else
        {
            // This must stop the case on failure, because the next lines read the first draw
            // record.
            ASSERT_EQ(Drawn(info, h), (std::vector<int>{0}));
            EXPECT_EQ(info->pFirstDrawInfo->GetModel()->GetNameHash(), c.expected);
            EXPECT_EQ(info->pFirstDrawInfo->GetVisibleState(), EVISIBLESTATE_FULL);
        }
        // Every case loads the same section number, so the old section has to go before the next
        // load.
        sections.clear();
    }
}

TEST_F(CullScenery, HugeOrBadPixelSizesStayInRange)
{
    ScenerySectionHeader *h = Load(Section({At(0, 10, 0, SCENERY_FLAG_PIXEL_BOOST)}));
    // Close to the largest float, so the boosted pixel size can pass the float range. The instance
    // must still count as large.
    view->H = 3.0e38f;
    EXPECT_EQ(Drawn(Cull(), h), (std::vector<int>{0}));
    // A NaN pixel size must end with nothing drawn.
    view->H = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(Drawn(Cull(), h), (std::vector<int>{}));
}

TEST_F(CullScenery, DenseHighModelGivesWayToTheLowOneWhenSmall)
{
    ScenerySectionHeader *h = Load(Section({At(0, 10, 0)}));
    auto owned = std::make_unique<eSolid>(); // game memory: models point at it with 32 bits
    eSolid &solid = *owned;
    memset(static_cast<void *>(&solid), 0, sizeof(solid));
    // 40 polygons is the smallest count at which density matters: with 39 and the same density,
    // the high model is kept.
    solid.NumPolys = 40;
    eModel *high = h->pSceneryInfo[0].pModel[SCENERY_DETAIL_HIGH];
    high->Solid = &solid;
    // At density 20, 100 / 20 = 5 is below 8.7 and the low model wins. Density 1 counts as 6, and
    // 100 / 6 is about 16.7, so the high model stays.
    for (const auto &[density, expected] : {std::pair{20.0f, kLow}, std::pair{1.0f, kHigh}})
    {
        solid.Density = density; // 100 pixels / 20 is below 8.7; a density below 6 counts as 6
        EXPECT_EQ(Cull()->pFirstDrawInfo->GetModel()->GetNameHash(), expected);
    }
    solid.NumPolys = 39;
    solid.Density = 20.0f;
    EXPECT_EQ(Cull()->pFirstDrawInfo->GetModel()->GetNameHash(), kHigh);
    // The model outlives this local solid until TearDown, so the pointer is cleared before the
    // solid is destroyed.
    high->Solid = nullptr;
}

TEST_F(CullScenery, ExclusionFlagsWithTheInvertedBits)
{
    ScenerySectionHeader *h =
        Load(Section({At(0, 10, 0), At(0, 10, 1, SCENERY_FLAG_HIDDEN), At(0, 10, 2, 0x40), At(0, 10, 3, 0x20)}));
    // Pass flag 0x10 drops the instance marked hidden and keeps the rest.
    EXPECT_EQ(Drawn(Cull(0x10), h), (std::vector<int>{0, 2, 3}));
    // This bit works the other way round: pass flag 0x40 drops the instances that lack 0x40, so
    // only instance 2 remains.
    EXPECT_EQ(Drawn(Cull(0x40), h), (std::vector<int>{2}));
}

TEST_F(CullScenery, MatricesFromFrameMemoryAndDeferredInstancesWithout)
{
    SceneryInstanceDesc turned = At(0, 10, 0, SCENERY_FLAG_ENVMAP_SHADOW);
    // 8192 stands for 1.0, so the rows are (0, 1, 0), (-1, 0, 0) and (0, 0, 1). The expected
    // matrix has the third row negated, which this pass does to the instance flagged as an
    // environment map shadow.
    turned.rotation = {0, 8192, 0, -8192, 0, 0, 0, 0, 8192};
    ScenerySectionHeader *h = Load(Section({turned, At(0, 10, 1, SCENERY_FLAG_DEFERRED)}));
    SceneryCullInfo *info = Cull(0x100 | 0x800);
    ASSERT_EQ(Drawn(info, h), (std::vector<int>{0, 1}));
    const bMatrix4 *m = info->pFirstDrawInfo[0].pMatrix;
    ASSERT_NE(m, nullptr);
    EXPECT_GE(reinterpret_cast<const unsigned char *>(m), frame);
    const float expected[4][4] = {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, -1, 0}, {10, 0, 2, 1}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ((*m)[r][c], expected[r][c]) << r << "," << c;
    EXPECT_EQ(info->pFirstDrawInfo[1].pMatrix, nullptr);
    // Without frame memory the instance that needs a matrix is skipped.
    CurrentBufferEnd = CurrentBufferPos;
    EXPECT_EQ(Drawn(Cull(0x100 | 0x800), h), (std::vector<int>{1}));
}

TEST_F(CullScenery, CameraOutsideEveryDrivableSectionDrawsSectionsN00ToN09)
{
    // Of the plain sections, 101 and 109 end in 00 to 09 and qualify, while 110 and 315 do not.
    // 2605 is listed ahead of them although it was loaded after them.
    for (int number : {101, 109, 110, 2605, 315})
    {
        ScenerySectionDesc d = Section({At(0, 10, 0)});
        d.sectionNumber = number;
        ASSERT_NE(Load(d), nullptr);
    }
    Aim(bVector3(-5000, -5000, 0));
    grand->Init();
    SceneryCullInfo *info = grand->AddCullInfo();
    info->pView = view;
    short out[8];
    // A start value other than -1 shows that the call itself resets the zone number.
    CurrentZoneNumber = 12;
    ASSERT_EQ(WhatSectionsShouldWeDraw(out, 8, info), 3);
    EXPECT_EQ(std::vector<short>(out, out + 3), (std::vector<short>{2605, 101, 109}));
    EXPECT_EQ(CurrentZoneNumber, -1);
    // The limit is respected: three sections qualify, but no more than two are written.
    EXPECT_EQ(WhatSectionsShouldWeDraw(out, 2, info), 2);
    // The section-viewer tool blinks its section out on odd fifths of the frame count.
    SightrixToolActive = true;
    ScenerySectionToBlink = 101;
    // 5 / 5 = 1 is odd, so section 101 is blinked out; 10 / 5 = 2 is even and it returns. The slot
    // is kept and holds -1, so the count stays 3 and users of the list must expect -1 in it.
    RealTimeFrames = 5;
    ASSERT_EQ(WhatSectionsShouldWeDraw(out, 8, info), 3);
    EXPECT_EQ(std::vector<short>(out, out + 3), (std::vector<short>{2605, -1, 109}));
    RealTimeFrames = 10;
    ASSERT_EQ(WhatSectionsShouldWeDraw(out, 8, info), 3);
    EXPECT_EQ(out[1], 101);
}

// A case that loaded the visible sections leaves no model waiting for its solid to the next case.
TEST(CullSceneryOrder, ACaseThatLoadedTheVisibleSectionsLeavesNoModelWaiting)
{
    // The fixture is run by hand, because the list has to be examined after TearDown has finished,
    // which a test body of the same fixture cannot do.
    struct Case : CullScenery
    {
        void Run()
        {
            SetUp();
            VisibilitySpec spec;
            spec.boundaries = {SquareOutline(101, bVector2(0, 0), bVector2(100, 100))};
            spec.drivables = {{101, {101}}};
            {
                // The region is unloaded at the end of this inner scope, before TearDown closes
                // the zones.
                LoadedChunks region(WriteVisibleSections(spec));
            }
            TearDown();
        }
        // testing::Test declares this as pure virtual, so the struct could not be created without
        // it.
        void TestBody() override {}
    };
    Case().Run();
    EXPECT_TRUE(UnattachedModelList.IsEmpty());
}

TEST_F(CullScenery, CameraInADrivableSectionDrawsTheZSectionsThenItsLoadedVisibleOnes)
{
    VisibilitySpec spec;
    spec.boundaries = {SquareOutline(101, bVector2(0, 0), bVector2(100, 100))};
    // Section 103 is visible but not loaded, and 101 is loaded but not in its own visible list, so
    // neither is drawn. The others follow 2603 in the order of this list, not by number.
    spec.drivables = {{101, {105, 103, 102}}};
    LoadedChunks region(WriteVisibleSections(spec));
    for (int number : {2603, 101, 102, 105})
    {
        ScenerySectionDesc d = Section({At(0, 60, 50)});
        d.sectionNumber = number;
        ASSERT_NE(Load(d), nullptr);
    }
    Aim(bVector3(50, 50, 0));
    grand->Init();
    SceneryCullInfo *info = grand->AddCullInfo();
    info->pView = view;
    short out[8];
    ASSERT_EQ(WhatSectionsShouldWeDraw(out, 8, info), 3);
    EXPECT_EQ(std::vector<short>(out, out + 3), (std::vector<short>{2603, 105, 102}));
    EXPECT_EQ(CurrentZoneNumber, 101);
    // The region is a local and is unloaded before TearDown runs, so the scenery sections are
    // released here while it still exists.
    sections.clear();
}

TEST_F(CullScenery, TreeSkipsHiddenBoxesAndTestsInstancesOfPartlySeenOnes)
{
    ScenerySectionDesc d = Section({At(0, 10, 0), At(0, 20, 0), At(0, 100, 0), At(0, 55, 0)});
    // Negative children are nodes, -1 for node 1 and -2 for node 2, and children from 0 up are
    // instances. The root box is huge, so the decision falls on its two children.
    d.tree = {{{-1e6f, -1e6f, -1e6f}, {1e6f, 1e6f, 1e6f}, {-1, -2}},
              {{0, -5, -5}, {60, 5, 5}, {0, 1, 3}},
              {{90, -5, -5}, {110, 5, 5}, {2}}};
    ScenerySectionHeader *h = Load(d);
    view->H = 10000.0f;                                         // every distance draws
    // The box from x 0 to 60 straddles the plane, so its instances are tested one by one: 10 and
    // 20 pass and 55 fails. The box from 90 to 110 lies wholly outside and its instance is never
    // reached.
    view->PlatInfo->ClippingPlanes[0] = bVector4(-1, 0, 0, 50); // x below 50 is in view
    SceneryCullInfo *info = Cull();
    EXPECT_EQ(Drawn(info, h), (std::vector<int>{0, 1}));
    // The records are partial although both instances lie well inside the plane, since they came
    // through a partly seen box.
    for (const SceneryDrawInfo *di = info->pFirstDrawInfo; di < info->pCurrentDrawInfo; ++di)
        EXPECT_EQ(di->GetVisibleState(), EVISIBLESTATE_PARTIAL);
}

// A chain of nodes, each holding four one-instance leaves and the next link: a walk that holds
// every waiting leaf needs more than the stack's 64 entries.
ScenerySectionDesc DeepChain(int links)
{
    ScenerySectionDesc d;
    d.kinds = {{"FULL", {kHigh, 0, 0, 0}}};
    for (int i = 0; i < links; ++i)
    {
        SceneryTreeNodeDesc link;
        // The links take the first node indices and the leaves follow, four per link. With 20
        // links, link 0 owns nodes 20 to 23 and link 19 owns nodes 96 to 99.
        const int leaves = links + 4 * i;
        for (int k = 0; k < 4; ++k)
            link.children.push_back(static_cast<int16_t>(-(leaves + k)));
        if (i + 1 < links)
            link.children.push_back(static_cast<int16_t>(-(i + 1)));
        d.tree.push_back(link);
    }
    for (int i = 0; i < 4 * links; ++i)
    {
        SceneryTreeNodeDesc leaf;
        leaf.children = {static_cast<int16_t>(i)};
        d.tree.push_back(leaf);
        SceneryInstanceDesc s;
        s.position[0] = 10.0f + static_cast<float>(i % 7);
        d.instances.push_back(s);
    }
    return d;
}

TEST_F(CullScenery, DeepTreeNeverOverflowsItsStack)
{
    ScenerySectionHeader *h = Load(DeepChain(20));
    ASSERT_NE(h, nullptr);
    SceneryTreeStackOverflows = 0;
    std::vector<int> drawn = Drawn(Cull(), h);
    // The walk's order is not what is tested here, so the indices are sorted before they are
    // compared with 0 to 79. A duplicate or a missing instance would still show.
    std::sort(drawn.begin(), drawn.end());
    ASSERT_EQ(drawn.size(), 80u);
    for (int i = 0; i < 80; ++i)
        EXPECT_EQ(drawn[static_cast<size_t>(i)], i);
    // Proves that the chain was deep enough: without an overflow the test would pass without
    // touching the case it is meant for.
    EXPECT_GT(SceneryTreeStackOverflows, 0);
}

// Instances all 10 units ahead under a balanced tree.
ScenerySectionDesc Wide(int count)
{
    SceneryInstanceDesc ahead;
    ahead.position[0] = 10.0f;
    return BalancedScenerySection(std::vector<SceneryInstanceDesc>(static_cast<size_t>(count), ahead),
                                  {{"FULL", {kHigh, 0, 0, 0}}});
}

TEST_F(CullScenery, FullDrawTableCountsWhatItDrops)
{
    ScenerySectionHeader *h = Load(Wide(3600));
    ASSERT_NE(h, nullptr);
    SceneryCullInfo *info = Cull();
    EXPECT_EQ(info->pCurrentDrawInfo - info->pFirstDrawInfo, GrandSceneryCullInfo::kMaxDrawInfos);
    // 3600 instances against a table of 3500 leave 100 to be counted as dropped.
    EXPECT_EQ(info->NumDroppedDrawInfos, 100);
}

// Drawing through the view into the texture buckets (null back end): a solid with one strip and a
// texture, two position markers, bound to the kinds' high model.
class StuffScenery : public CullScenery
{
  protected:
    void SetUp() override
    {
        // The base comes first, since it sets up the models, the view and the frame memory that
        // the steps here build on.
        CullScenery::SetUp();
        InitSlotPoolsEx();
        eInitTextures();
        stringPool.Open();
        TexturePackDesc pack;
        pack.name = "SCENTEX";
        pack.filename = "TRACKS\\SCENTEX.BIN";
        pack.textures = {SolidTexture("SCEN_A", 8, 31, 0, 0)};
        textures = std::make_unique<LoadedChunks>(TexturePackChunk(pack));
        MeshSolidDesc d;
        d.textures = {GetTextureInfo(bStringHash("SCEN_A"), 0, 0)};
        ASSERT_NE(d.textures[0], nullptr);
        d.colours.assign(16, 0x40);
        d.strips.resize(1);
        mesh = std::make_unique<MeshSolid>(d);
        markers[0].iParam0 = 3;
        markers[1].iParam0 = 0x101;
        for (ePositionMarker &m : markers)
            for (int i = 0; i < 4; ++i)
                m.Matrix[i][i] = 1.0f;
        markers[0].Matrix[3] = bVector4(1, 0, 0, 1);
        markers[1].Matrix[3] = bVector4(0, 2, 0, 1);
        // The solid points straight at the fixture's array, which therefore has to live as long as
        // the mesh does.
        mesh->solid->PositionMarkerTable = markers;
        mesh->solid->NumPositionMarkerTableEntries = 2;
        previous = HostGXSetBackend(&HostGXNullBackend());
        vsVtxAttrFmt(0);
    }
    void TearDown() override
    {
        // Queued draws are flushed before the back end, the mesh and the textures they refer to
        // are taken away.
        eFlushTextureBucketList();
        HostGXSetBackend(previous);
        // The section's model is still loaded here and must let go of the solid before the mesh is
        // destroyed. The header is null when a test never called Bind.
        if (header)
            header->pSceneryInfo[0].pModel[SCENERY_DETAIL_HIGH]->Solid = nullptr;
        mesh.reset();
        textures.reset();
        stringPool.Close();
        CullScenery::TearDown();
    }
    void Bind(ScenerySectionHeader *h)
    {
        header = h;
        h->pSceneryInfo[0].pModel[SCENERY_DETAIL_HIGH]->Solid = mesh->solid;
    }
    // Collects the queued draws from every bucket of every list. The result follows bucket order,
    // not instance order, so callers sort it when they need to tell instances apart.
    static std::vector<eDataRender *> Queued()
    {
        std::vector<eDataRender *> out;
        for (bTList<eTextureBucket> &list : g_TextureBucketList)
            for (eTextureBucket *b = list.GetHead(); !list.EndOfList(b); b = b->GetNext())
                for (eDataRender *r = b->DataRenderList.GetHead(); !b->DataRenderList.EndOfList(r); r = r->GetNext())
                    out.push_back(r);
        return out;
    }

    std::unique_ptr<LoadedChunks> textures;
    std::unique_ptr<MeshSolid> mesh;
    ePositionMarker markers[2] = {};
    ScenerySectionHeader *header = nullptr;
    HostGXBackend *previous = nullptr;
    SharedStringPoolHold stringPool;
};

TEST_F(StuffScenery, DrawsTheViewsRecordsWithFlagsFromTheInstances)
{
    Bind(Load(Section({At(0, 10, 0), At(0, 10, 3, 0x80 | 0x100)})));
    Cull();
    grand->StuffScenery(view, 0);
    std::vector<eDataRender *> queued = Queued();
    ASSERT_EQ(queued.size(), 2u);
    std::sort(queued.begin(), queued.end(),
              [](eDataRender *a, eDataRender *b) { return (*a->LocalWorld)[3].y < (*b->LocalWorld)[3].y; });
    EXPECT_EQ(queued[0]->Flags, 0x4u); // fully visible, nothing from the instance
    EXPECT_FLOAT_EQ((*queued[0]->LocalWorld)[3].x, 10.0f);
    // 0x4 is the fully visible flag, as in the first draw, and 0x2000 comes from instance flag
    // 0x80. The remaining 0x1020000 also stems from the instance's two flags, as the first draw
    // has none of it.
    EXPECT_EQ(queued[1]->Flags, 0x1022004u);
    eFlushTextureBucketList();
    // Pass 0x8 excludes render flag 0x2000 (instance flag 0x80).
    grand->StuffScenery(view, 0x8);
    queued = Queued();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_FLOAT_EQ((*queued[0]->LocalWorld)[3].y, 0.0f);
    eFlushTextureBucketList();
    // No record was made for player 2's view, so nothing is queued for it.
    grand->StuffScenery(eGetView(EVIEW_PLAYER2), 0);
    EXPECT_TRUE(Queued().empty());
}

TEST_F(StuffScenery, PlayerViewsSpawnAFlarePerPositionMarker)
{
    Bind(Load(Section({At(0, 10, 0)})));
    // The pool's count is global, so it starts from 0 here. The flares appear during the cull
    // itself, without a StuffScenery call.
    ActivePoolIndex = 0;
    Cull();
    ASSERT_EQ(ActivePoolIndex, 2);
    EXPECT_EQ(PoolOfFlaresXcludeView[0], 1u);
    const eLightFlare &cat = PoolLightFlareList[0];
    // The marker's offset is added to the instance's position: 10 + 1 = 11. The second marker
    // keeps its own y of 2 in the same way.
    EXPECT_FLOAT_EQ(cat.PositionX, 11.0f);
    EXPECT_EQ(cat.Type, 17);
    EXPECT_EQ(cat.Flags, ELF_UNI_DIRECTIONAL);
    EXPECT_FLOAT_EQ(cat.DirectionX, 1.0f);
    EXPECT_FLOAT_EQ(cat.DirectionZ, 0.0f);
    const eLightFlare &other = PoolLightFlareList[1];
    EXPECT_FLOAT_EQ(other.PositionY, 2.0f);
    EXPECT_EQ(other.Type, 15);
    EXPECT_EQ(other.Flags, ELF_N_DIRECTIONAL);
    // The mirror view spawns none.
    eView *mirror = eGetView(EVIEW_PLAYER1_RVM);
    mirror->pCamera = &Player1Camera;
    mirror->H = 100.0f;
    // The fixture opened the planes of player view 1 only, so the mirror view needs the same
    // treatment.
    for (bVector4 &plane : mirror->PlatInfo->ClippingPlanes)
        plane = bVector4(0, 0, 0, 1000.0f);
    ActivePoolIndex = 0;
    SceneryCullInfo *info = Cull(0, mirror);
    // The instance is still drawn in the mirror, so the missing flares are not just the result of
    // it being culled.
    EXPECT_EQ(info->pCurrentDrawInfo - info->pFirstDrawInfo, 1);
    EXPECT_EQ(ActivePoolIndex, 0);
}

// The culled records drawn on the shared headless context: the view's world-to-view matrix is the
// identity under the fixture's projection in EFB pixels, so an instance at (x, y) shows its model,
// a 20-pixel red square, at EFB (x, y).
class SceneryPixels : public StuffScenery
{
  protected:
    void SetUp() override
    {
        std::string why;
        HostGXBackend *gl = HostGXTestBackend(&why);
        // Skipping happens before the base SetUp, and drawing stays false. Google Test runs
        // TearDown after a skipped SetUp too, and the flag keeps it from undoing work that was
        // never done.
        if (!gl)
            CITYDRIVE_SKIP_WITHOUT_GL(why);
        StuffScenery::SetUp();
        // Replaces the null back end chosen by the base SetUp. The one saved there is still what
        // the base TearDown puts back.
        HostGXSetBackend(gl);
        GXDrawReset();
        vsVtxAttrFmt(0);
        vsReset(0);
        psReset(RESET_OPTION_DEFAULT);
        pTexPrev = nullptr; // the reset above cleared the texture state behind the bind cache
        // Takes the place of the base fixture's mesh, which is destroyed by this assignment, so it
        // has to happen before a test calls Bind.
        mesh = std::make_unique<MeshSolid>(SquareSolidDesc(GetTextureInfo(bStringHash("SCEN_A"), 0, 0), 0, 0, 20, 20));
        view->PlatInfo->WorldViewMatrix = eMathIdentityMatrix;
        view->H = 10000.0f;                                          // every instance large enough for its high model
        view->PlatInfo->ClippingPlanes[1] = bVector4(-1, 0, 0, 400); // only x below 400 is in view
        drawing = true;
    }
    void TearDown() override
    {
        if (drawing)
        {
            eFlushTextureBucketList();
            vsReset(0);
            psReset(RESET_OPTION_DEFAULT);
            // The context is shared with other tests, so its state is reset before the base puts
            // the former back end back.
            HostGXResetState();
            HostGXResetCombiner();
            HostGXResetTextureState();
            StuffScenery::TearDown();
        }
    }
    static bool Red(const std::vector<u8> &efb, int x, int y)
    {
        // Four bytes per pixel, row by row. The limits leave room for rounding: red only has to be
        // clearly present, and green and blue close to zero.
        const u8 *p = &efb[(size_t(y) * kHostEFBWidth + x) * 4];
        return p[0] > 16 && p[1] <= 8 && p[2] <= 8;
    }
    bool drawing = false;
};

TEST_F(SceneryPixels, CulledSectionDrawsTheExpectedInstances)
{
    const bVector3 camera(40, 70, 0);
    Aim(camera);
    // Instances 0 and 3 should show. Instance 1 is hidden by the preculler, and instance 2 at x
    // 500 lies beyond the plane at 400.
    ScenerySectionDesc d = Section({At(0, 100, 100), At(0, 300, 100), At(0, 500, 100), At(0, 300, 300)});
    for (SceneryInstanceDesc &instance : d.instances)
        instance.halfSize = 10.0f;
    d.instances[1].precullerIndex = 0; // hidden from the camera's cell
    d.precullerCells = {{PrecullerCell(camera.x, camera.y)}};
    ScenerySectionHeader *h = Load(d);
    ASSERT_NE(h, nullptr);
    Bind(h);
    SceneryCullInfo *info = Cull();
    EXPECT_EQ(Drawn(info, h), (std::vector<int>{0, 3}));
    grand->StuffScenery(view, 0);
    // StuffScenery only queues, so the flush has to come before the frame buffer is read.
    eFlushTextureBucketList();
    std::vector<u8> efb(size_t(kHostEFBWidth) * kHostEFBHeight * 4);
    ASSERT_TRUE(HostGXReadEFB(0, 0, kHostEFBWidth, kHostEFBHeight, efb.data()));
    struct Probe
    {
        int x, y;
        bool red;
    };
    // The square runs 20 pixels from its instance's position, so for the one at (100, 100) a probe
    // at 118 is inside and one at 122 is outside.
    const Probe probes[] = {
        {101, 101, true},  {118, 118, true}, {122, 110, false}, // instance 0 and just past its square
        {310, 110, false},                                      // preculled
        {510, 110, false},                                      // outside the plane
        {301, 301, true},  {318, 318, true}, {310, 322, false}, // instance 3
        {200, 200, false},
    };
    for (const Probe &probe : probes)
        EXPECT_EQ(Red(efb, probe.x, probe.y), probe.red) << probe.x << ", " << probe.y;
}
} // namespace scenery_cull_test
