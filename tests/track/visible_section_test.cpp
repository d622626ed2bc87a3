/*
 * Runs the visible-section manager on chunk data built in memory. A VisibilitySpec becomes bytes,
 * Loaded passes them through the chunk loaders, and the tests query or edit the one global
 * TheVisibleSectionManager. Since that manager outlives a test, Loaded unloads its bytes when its
 * scope ends, and the fixture then clears the overlay, the zones and the detail offset. An overlay
 * edits the lists of a loaded region, so a region is loaded before its overlay and unloaded after
 * it. The SectionNumbers tests check plain number functions and load nothing.
 */
#include "track/visible_section.h"

#include "base/chunk.h"
#include "data/resource_file.h"
#include "support/track_writer.h"
#include "track/track_chunk_loaders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace visible_section_test
{
using namespace testsupport;

// A section number is its letter's place x 100 plus n: 101 is A1, 314 is C14, 2401 is X1. A15 is
// A5 plus the usual detail offset of 10, which makes it the low-detail variant of A5.
constexpr int A1 = 101, A2 = 102, A3 = 103, A5 = 105, A15 = 115, X01 = 2401;

// Chunk data loaded through the chunk loaders while the object lives; unloaded at the end.
class Loaded
{
  public:
    // The bytes are moved into the member first and loaded from there, because the unload must be
    // given the same address and size. The vector must therefore not be resized while the object
    // lives.
    explicit Loaded(std::vector<uint8_t> bytes) : mBytes(std::move(bytes)) { LoadChunks(Chunk(), Size(), "test"); }
    // Runs on an early return from a failed ASSERT too, so the global lists do not keep entries of
    // a test that stopped half way.
    ~Loaded() { UnloadChunks(Chunk(), Size(), "test"); }
    bChunk *Chunk() { return reinterpret_cast<bChunk *>(mBytes.data()); }
    int Size() const { return static_cast<int>(mBytes.size()); }
    std::vector<uint8_t> &Bytes() { return mBytes; }

  private:
    std::vector<uint8_t> mBytes;
};

// Three drivable squares along x: A1 [0, 10], A2 [10.5, 20.5] (a gap of 0.5), A3 [30, 40];
// X01 outlines all three, drivable in no region; a loading section widens A1 with extra A5.
VisibilitySpec Region()
{
    VisibilitySpec spec;
    spec.drivableInRegion = {A1, A2, A3};
    spec.boundaries = {SquareOutline(A1, {0, 0}, {10, 10}), SquareOutline(A2, {10.5f, 0}, {20.5f, 10}),
                       SquareOutline(A3, {30, 0}, {40, 10}), SquareOutline(X01, {0, 0}, {40, 10})};
    // Each entry is number, visible sections, capacity. A1 and A2 leave room for four more, while
    // A3 with 3 can be filled by two additions. A3 may have an odd capacity because its record is
    // the last; an odd one earlier would misalign the record after it.
    spec.drivables = {{A1, {A1, A2}, 6}, {A2, {A2, A1}, 6}, {A3, {A3}, 3}};
    spec.loading = {{"FIRST", {A1, A2}, {A5}}};
    return spec;
}

class VisibleSectionTest : public ::testing::Test
{
  protected:
    // The locals of the test body are gone by now, so its chunks are already unloaded. The offset
    // is put back by hand because a loaded info chunk can change it, as the 12 in the first test
    // does, and later tests count on 10.
    void TearDown() override
    {
        TheVisibleSectionManager.UnactivateOverlay();
        CloseVisibleZones();
        ScenerySectionLODOffset = 10;
    }
    // Keeps the list's order, which the tests compare, since lookups rearrange the lists. The cast
    // holds for boundary lists alone; a list of drivable or loading sections must not be passed.
    static std::vector<int> Numbers(const eList32 &list)
    {
        std::vector<int> out;
        for (eNode32 *n = list.GetHead(); !list.EndOfList(n); n = n->Next)
            out.push_back(static_cast<VisibleSectionBoundary *>(n)->SectionNumber);
        return out;
    }
    // Returns a copy, so a result taken before an edit stays as it was. A drivable section that is
    // not loaded and one that sees nothing both give an empty vector.
    static std::vector<short> Visible(int drivable)
    {
        const DrivableScenerySection *d = TheVisibleSectionManager.FindDrivableSection(drivable);
        return d == nullptr ? std::vector<short>{}
                            : std::vector<short>(d->VisibleSections, d->VisibleSections + d->NumVisibleSections);
    }
};

TEST_F(VisibleSectionTest, LoadsListsByKindAndLinksBoundaries)
{
    VisibilitySpec spec = Region();
    // With 12 the full-detail numbers run from 1 to 11, so A11 lands in the drivable list; with
    // the usual 10 it would count as low detail.
    spec.lodOffset = 12;
    // Full detail is n from 1 to the offset less one: A11 is, A12 (a low-detail number) and A0 are not.
    for (short number : {111, 112, 100})
        spec.boundaries.push_back(SquareOutline(number, {100, 100}, {110, 110}));
    {
        Loaded region(WriteVisibleSections(spec));
        VisibleSectionManager &m = TheVisibleSectionManager;
        EXPECT_EQ(Numbers(m.DrivableBoundaryList), (std::vector<int>{A1, A2, A3, 111}));
        EXPECT_EQ(Numbers(m.NonDrivableBoundaryList), (std::vector<int>{X01, 112, 100}));
        EXPECT_EQ(ScenerySectionLODOffset, 12);
        ASSERT_NE(m.pInfo, nullptr);
        EXPECT_EQ(m.pInfo->NumSections, 3);
        ASSERT_NE(m.FindDrivableSection(A2), nullptr);
        EXPECT_EQ(m.FindDrivableSection(A2)->pBoundary.Get(), m.FindBoundary(A2));
        EXPECT_EQ(m.FindBoundary(X01)->SectionNumber, X01);
        EXPECT_EQ(Visible(A1), (std::vector<short>{A1, A2}));
        ASSERT_NE(m.FindLoadingSection(A2), nullptr);
        EXPECT_STREQ(m.FindLoadingSection(A2)->Name, "FIRST");
        EXPECT_EQ(m.FindLoadingSection(A3), nullptr);
        // Hands the same chunk to the loader a second time. Linking a node that is already in a
        // list would corrupt the chain, so the loader must notice the repeat and still return 1.
        EXPECT_EQ(LoaderVisibleSections(region.Chunk()), 1);
        EXPECT_EQ(Numbers(m.DrivableBoundaryList), (std::vector<int>{A1, A2, A3, 111})) << "loaded twice, listed once";
    }
    // The region's bytes have been freed at the end of the block, so an entry left in a list or in
    // pInfo would be a dangling pointer.
    EXPECT_TRUE(TheVisibleSectionManager.DrivableBoundaryList.IsEmpty());
    EXPECT_EQ(TheVisibleSectionManager.FindDrivableSection(A1), nullptr);
    EXPECT_EQ(TheVisibleSectionManager.pInfo, nullptr);
}

// The rule is half open: the left and bottom edges belong to the square, the right and top edges
// do not. A point on the edge shared by two touching squares thus falls into one of them, not into
// both or neither.
TEST_F(VisibleSectionTest, PointOnBottomEdgeIsInsideAndOnTopEdgeOutside)
{
    const std::vector<bVector2> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const bVector2 bottom(5, 0), top(5, 10), middle(5, 5), left(0, 5), right(10, 5);
    EXPECT_TRUE(MyIsPointInPoly(&bottom, square.data(), 4));
    EXPECT_FALSE(MyIsPointInPoly(&top, square.data(), 4));
    EXPECT_TRUE(MyIsPointInPoly(&middle, square.data(), 4));
    EXPECT_TRUE(MyIsPointInPoly(&left, square.data(), 4));
    EXPECT_FALSE(MyIsPointInPoly(&right, square.data(), 4));
    // The same square with its corners in the other order: which edges count as inside must not
    // depend on the direction of travel.
    const std::vector<bVector2> clockwise = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    EXPECT_TRUE(MyIsPointInPoly(&bottom, clockwise.data(), 4)) << "either winding";
    EXPECT_FALSE(MyIsPointInPoly(&top, clockwise.data(), 4));

    Loaded region(WriteVisibleSections(Region()));
    const VisibleSectionBoundary *a1 = TheVisibleSectionManager.FindBoundary(A1);
    EXPECT_TRUE(a1->IsPointInside(&bottom));
    EXPECT_FALSE(a1->IsPointInside(&top));
    EXPECT_FLOAT_EQ(a1->GetDistanceOutside(&middle, 5.0f), 0.0f);
    const bVector2 above(5, 12);
    EXPECT_FLOAT_EQ(a1->GetDistanceOutside(&above, 5.0f), 2.0f);
    // The box ends at y 10 and grows to 11 with a limit of 1. The point at 12 is outside that, so
    // the limit itself comes back instead of the true distance of 2.
    EXPECT_FLOAT_EQ(a1->GetDistanceOutside(&above, 1.0f), 1.0f) << "outside the box grown by the limit";
}

TEST_F(VisibleSectionTest, PointJustOutsideFindsClosestDrivableSection)
{
    Loaded region(WriteVisibleSections(Region()));
    VisibleSectionManager &m = TheVisibleSectionManager;
    // A3 begins at x 30, so the points are 0.05 and 0.2 outside it. The lookup by point accepts
    // the first and refuses the second. Both lie inside the outline of X01, which shows that a
    // non-drivable boundary is not an answer here.
    const bVector2 near(29.95f, 5), far(29.8f, 5);
    ASSERT_NE(m.FindDrivableSection(&near), nullptr);
    EXPECT_EQ(m.FindDrivableSection(&near)->SectionNumber, A3);
    EXPECT_EQ(m.FindBoundary(&near)->SectionNumber, A3);
    EXPECT_EQ(m.FindDrivableSection(&far), nullptr);
    EXPECT_EQ(m.FindBoundary(&far), nullptr);
    float distance = 0;
    // The closest search reaches farther than the lookup by point and reports the distance: 30 -
    // 29.8 = 0.2.
    EXPECT_EQ(m.FindClosestBoundary(&far, &distance)->SectionNumber, A3);
    EXPECT_NEAR(distance, 0.2f, 1e-4f);
}

TEST_F(VisibleSectionTest, EqualDistancesPickTheSmallerNumberInEitherOrder)
{
    // The point lies midway in the gap between A1 and A2.
    const bVector2 mid(10.25f, 5);
    for (bool reversed : {false, true})
    {
        VisibilitySpec spec = Region();
        // Swapping the first and third outlines gives A3, A2, A1, so A2 is now met before A1 and a
        // rule of first come, first kept would pick it.
        if (reversed)
            std::swap(spec.boundaries[0], spec.boundaries[2]);
        Loaded region(WriteVisibleSections(spec));
        float distance = 0;
        const VisibleSectionBoundary *b = TheVisibleSectionManager.FindClosestBoundary(&mid, &distance);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->SectionNumber, A1) << (reversed ? "reversed" : "file order");
        // 10.25 - 10 and 10.5 - 10.25 are both exactly 0.25 in binary floating point, so the tie
        // is real and the comparison can be exact.
        EXPECT_EQ(distance, 0.25f);
    }
}

TEST_F(VisibleSectionTest, FarBoundaryNeverTiesWithTheBestAtTheLimit)
{
    // A3 (farther) has the smaller number than A5; it must not win because its distance was cut
    // to the limit the nearer A5 set.
    VisibilitySpec spec;
    spec.boundaries = {SquareOutline(A5, {0, 0}, {10, 10}), SquareOutline(A3, {100, 0}, {110, 10})};
    Loaded region(WriteVisibleSections(spec));
    // A5 is 0.05 away and A3 is 89.95 away. If the distance of A3 were cut to 0.05, the two would
    // seem equal and the smaller number, A3, would win.
    const bVector2 p(10.05f, 5);
    EXPECT_EQ(TheVisibleSectionManager.FindClosestBoundary(&p, nullptr)->SectionNumber, A5);
}

TEST_F(VisibleSectionTest, FoundEntriesMoveToTheFront)
{
    Loaded region(WriteVisibleSections(Region()));
    VisibleSectionManager &m = TheVisibleSectionManager;
    const bVector2 inA3(35, 5), inA2(15, 5);
    EXPECT_EQ(m.FindBoundary(&inA3)->SectionNumber, A3);
    // A lookup by point changes the list: the hit goes to the front and the others keep their
    // order. Code that walks the list must not make such a lookup on the way.
    EXPECT_EQ(Numbers(m.DrivableBoundaryList), (std::vector<int>{A3, A1, A2}));
    EXPECT_EQ(m.FindDrivableSection(&inA2)->SectionNumber, A2);
    EXPECT_EQ(static_cast<DrivableScenerySection *>(m.DrivableSectionList.GetHead())->SectionNumber, A2);
    EXPECT_EQ(m.FindClosestBoundary(&inA2, nullptr)->SectionNumber, A2);
    EXPECT_EQ(Numbers(m.DrivableBoundaryList), (std::vector<int>{A2, A3, A1}));
}

TEST_F(VisibleSectionTest, SectionsToLoadAddTheLowDetailVariantOfExtras)
{
    Loaded region(WriteVisibleSections(Region()));
    VisibleSectionManager &m = TheVisibleSectionManager;
    short out[16];
    LoadingSection *loading = m.FindLoadingSection(A1);
    ASSERT_NE(loading, nullptr);
    const int n = m.GetSectionsToLoad(loading, out, 16);
    // The two drivable sections come first, then the extra A5 followed by 105 + 10 = 115. The
    // result depends on the global detail offset being 10.
    EXPECT_EQ(std::vector<short>(out, out + n), (std::vector<short>{A1, A2, A5, A15}));
    EXPECT_EQ(m.GetSectionsToLoad(loading, out, 3), 3) << "stops at the capacity";
}

TEST_F(VisibleSectionTest, VisibleListEditsKeepCapacityAndOrder)
{
    Loaded region(WriteVisibleSections(Region()));
    DrivableScenerySection *a3 = TheVisibleSectionManager.FindDrivableSection(A3);
    EXPECT_TRUE(a3->AddVisibleSection(A2));
    EXPECT_FALSE(a3->AddVisibleSection(A2)) << "present";
    EXPECT_TRUE(a3->AddVisibleSection(A1));
    EXPECT_FALSE(a3->AddVisibleSection(A5)) << "full at 3";
    EXPECT_EQ(a3->MostVisibleSections, 3);
    // The list is A3, A2, A1 at this point, so this takes out the first entry and the remaining
    // two have to close the gap.
    EXPECT_TRUE(a3->RemoveVisibleSection(A3));
    EXPECT_EQ(a3->NumVisibleSections, 2);
    const short *slots = a3->VisibleSections; // the list runs on past its declared first entry
    EXPECT_EQ(slots[2], 0) << "the freed slot is zeroed";
    // The order after a removal is not relied on; the sort brings A1 and A2 into rising order
    // before the comparison.
    a3->SortVisibleSections();
    EXPECT_EQ(Visible(A3), (std::vector<short>{A1, A2}));
    EXPECT_FALSE(a3->RemoveVisibleSection(A5));
}

TEST_F(VisibleSectionTest, OverlayAppliesOnceAndUndoesExactly)
{
    Loaded region(WriteVisibleSections(Region()));
    // An entry is add or remove, the drivable section, then the section to add or remove. The
    // first two change A1. The other three have no effect: A1 already sees itself, A3 does not see
    // A2, and there is no section 999.
    Loaded overlay(WriteVisibleSectionOverlay(
        "CutScene", {{true, A1, A5}, {false, A1, A2}, {true, A1, A1}, {false, A3, A2}, {true, 999, A5}}));
    VisibleSectionManager &m = TheVisibleSectionManager;
    const std::vector<short> before = Visible(A1);
    m.ActivateOverlay("cutscene");
    ASSERT_NE(m.GetActiveOverlay(), nullptr);
    EXPECT_EQ(Visible(A1), (std::vector<short>{A1, A5}));
    ASSERT_NE(m.pUndoOverlay, nullptr);
    EXPECT_EQ(m.pUndoOverlay->NumEntries, 2) << "only the changes are recorded";
    m.ActivateOverlay("CUTSCENE");
    EXPECT_EQ(Visible(A1), (std::vector<short>{A1, A5})) << "already active: nothing";
    EXPECT_EQ(m.pUndoOverlay->NumEntries, 2);
    m.UnactivateOverlay();
    EXPECT_EQ(m.GetActiveOverlay(), nullptr);
    EXPECT_EQ(m.pUndoOverlay, nullptr);
    std::vector<short> after = Visible(A1);
    std::vector<short> sortedBefore = before;
    std::sort(sortedBefore.begin(), sortedBefore.end());
    // Undoing restores the same members in rising order, not in the order of the file, hence the
    // comparison with a sorted copy.
    EXPECT_EQ(after, sortedBefore);
    m.ActivateOverlay("none such");
    EXPECT_EQ(m.GetActiveOverlay(), nullptr);
}

TEST_F(VisibleSectionTest, UnloadingTheActiveOverlayUndoesIt)
{
    Loaded region(WriteVisibleSections(Region()));
    {
        // The inner block unloads the overlay while the region is still loaded, so the lists to be
        // restored still exist.
        Loaded overlay(WriteVisibleSectionOverlay("Open", {{true, A2, A3}}));
        TheVisibleSectionManager.ActivateOverlay("Open");
        // The file lists A2 before A1 for this section, so the rising order shows that applying an
        // overlay sorts the list it changes.
        EXPECT_EQ(Visible(A2), (std::vector<short>{A1, A2, A3}));
    }
    EXPECT_EQ(TheVisibleSectionManager.GetActiveOverlay(), nullptr);
    EXPECT_EQ(Visible(A2), (std::vector<short>{A1, A2}));
}

struct BadChunkCase
{
    // The start of the name selects what the test checks, and the whole name becomes part of the
    // test's name, so it may hold letters, digits and underscores alone.
    const char *name;
    void (*spoil)(VisibilitySpec &);
};

class VisibleSectionRefusalTest : public VisibleSectionTest, public ::testing::WithParamInterface<BadChunkCase>
{
};

// One bad record is enough to refuse its whole sub-chunk: a fault in the second boundary also
// keeps the good first, third and fourth ones out of the lists.
TEST_P(VisibleSectionRefusalTest, BadSubChunkListsNothingOfIt)
{
    VisibilitySpec spec = Region();
    GetParam().spoil(spec);
    Loaded region(WriteVisibleSections(spec));
    VisibleSectionManager &m = TheVisibleSectionManager;
    const std::string name = GetParam().name;
    if (name.rfind("boundary", 0) == 0)
        EXPECT_TRUE(m.DrivableBoundaryList.IsEmpty() && m.NonDrivableBoundaryList.IsEmpty());
    else if (name.rfind("drivable", 0) == 0)
        EXPECT_TRUE(m.DrivableSectionList.IsEmpty());
    else if (name.rfind("loading", 0) == 0)
        EXPECT_TRUE(m.LoadingSectionList.IsEmpty());
    else
        EXPECT_EQ(m.pInfo, nullptr);
}

// The counts lie one past their limits: 17 points of 16, 73 sections of 72, 17 and 9 of 16 and 8,
// 401 of 400. The test after this one loads the limits themselves, so the two together fix each
// bound from both sides.
INSTANTIATE_TEST_SUITE_P(
    Corrupt, VisibleSectionRefusalTest,
    ::testing::Values(
        BadChunkCase{"boundary_17_points",
                     [](VisibilitySpec &s) { s.boundaries[1].points.resize(17, bVector2(1, 1)); }},
        BadChunkCase{"drivable_capacity_73", [](VisibilitySpec &s) { s.drivables[1].capacity = 73; }},
        BadChunkCase{"drivable_count_past_capacity", [](VisibilitySpec &s) { s.drivables[2].capacity = 0; }},
        BadChunkCase{"drivable_misaligned_by_odd_capacity", [](VisibilitySpec &s) { s.drivables[0].capacity = 5; }},
        BadChunkCase{"loading_17_drivable", [](VisibilitySpec &s) { s.loading[0].drivable.resize(17, A1); }},
        BadChunkCase{"loading_9_extra", [](VisibilitySpec &s) { s.loading[0].extra.resize(9, A1); }},
        BadChunkCase{"info_401_sections", [](VisibilitySpec &s) { s.drivableInRegion.resize(401, A1); }},
        BadChunkCase{"info_lod_offset_100", [](VisibilitySpec &s) { s.lodOffset = 100; }}),
    [](const ::testing::TestParamInfo<BadChunkCase> &info) { return std::string(info.param.name); });

TEST_F(VisibleSectionTest, RecordsAtTheirLimitsAreKept)
{
    VisibilitySpec spec = Region();
    spec.boundaries[1].points = {{10.5f, 0}, {20.5f, 0}, {20.5f, 10}, {10.5f, 10}};
    // Repeating the last corner twelve times raises the count to 16 without changing the shape.
    spec.boundaries[1].points.resize(16, bVector2(10.5f, 10)); // 16 points
    spec.drivables[0].capacity = 72;
    for (short n = 101; n < 173; ++n) // 72 of 72
        spec.drivables[0].visible.push_back(n);
    // The list began as A1, A2 and then received 101 to 172, which makes 74 entries. Dropping the
    // first two leaves 72 distinct numbers.
    spec.drivables[0].visible.erase(spec.drivables[0].visible.begin(), spec.drivables[0].visible.begin() + 2);
    spec.loading[0].drivable.resize(16, A1);
    spec.loading[0].extra.resize(8, A5);
    spec.drivableInRegion.resize(400, A1);
    Loaded region(WriteVisibleSections(spec));
    VisibleSectionManager &m = TheVisibleSectionManager;
    ASSERT_NE(m.FindBoundary(A2), nullptr);
    EXPECT_EQ(m.FindBoundary(A2)->NumPoints, 16);
    ASSERT_NE(m.FindDrivableSection(A1), nullptr);
    EXPECT_EQ(m.FindDrivableSection(A1)->NumVisibleSections, 72);
    EXPECT_FALSE(m.LoadingSectionList.IsEmpty());
    EXPECT_NE(m.pInfo, nullptr);
}

TEST_F(VisibleSectionTest, RecordsRunningPastTheirChunkAreRefused)
{
    std::vector<uint8_t> bytes = WriteVisibleSections(Region());
    // The boundaries chunk follows the info chunk; its last record (of 4 points, 68 bytes)
    // claims 16 points, which run past the chunk.
    bChunk *info = reinterpret_cast<bChunk *>(bytes.data() + 8);
    bChunk *boundaries = info->GetNext();
    ASSERT_EQ(boundaries->GetID(), BCHUNK_VISIBLE_SECTION_BOUNDARIES);
    // Three records of 68 bytes come first, so byte 3 x 68 + 10 = 214 is the count of X01's
    // record. A count of 16 is within the limit, which leaves the check against the chunk's size
    // as the reason to refuse it.
    boundaries->GetData()[3 * 68 + 10] = 16;
    Loaded region(std::move(bytes));
    EXPECT_TRUE(TheVisibleSectionManager.DrivableBoundaryList.IsEmpty());

    std::vector<uint8_t> overlay = WriteVisibleSectionOverlay("O", {{true, A1, A5}});
    reinterpret_cast<bChunk *>(overlay.data())->GetData()[48] = 2; // two entries, room for one
    Loaded bad(std::move(overlay));
    EXPECT_TRUE(TheVisibleSectionManager.OverlayList.IsEmpty());
}

TEST_F(VisibleSectionTest, UserInfoIsSharedCountedAndLimitedTo512)
{
    VisibleSectionManager &m = TheVisibleSectionManager;
    VisibleSectionUserInfo *a = m.AllocateUserInfo(A1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(m.AllocateUserInfo(A1), a);
    EXPECT_EQ(a->ReferenceCount, 2);
    EXPECT_EQ(a->pScenerySectionHeader, nullptr);
    // Counts sections, not references: A1 has been asked for twice and still fills one entry.
    EXPECT_EQ(m.GetNumAllocatedUserInfo(), 1);
    m.UnallocateUserInfo(A1);
    EXPECT_EQ(m.GetUserInfo(A1), a);
    m.UnallocateUserInfo(A1);
    EXPECT_EQ(m.GetUserInfo(A1), nullptr);
    EXPECT_EQ(m.GetNumAllocatedUserInfo(), 0);
    EXPECT_EQ(m.AllocateUserInfo(2800), nullptr);

    // Section 0 is a usable number too, so 0 to 511 fill all the entries, and 600 then fails for
    // lack of room, not because of its value.
    for (int s = 0; s < VISIBLE_SECTION_NUM_USER_INFO; ++s)
        ASSERT_NE(m.AllocateUserInfo(s), nullptr);
    EXPECT_EQ(m.AllocateUserInfo(600), nullptr) << "all 512 in use";
    // TearDown does not release user info, so the entries must be given back here or the next test
    // would find the table full.
    for (int s = 0; s < VISIBLE_SECTION_NUM_USER_INFO; ++s)
        m.UnallocateUserInfo(s);
    EXPECT_EQ(m.GetNumAllocatedUserInfo(), 0);
}

TEST_F(VisibleSectionTest, GroupsMatchByPrefixAndFillEmptySlots)
{
    VisibleSectionManager &m = TheVisibleSectionManager;
    ASSERT_NE(m.GetGroupInfo("barriers_race4"), nullptr);
    // The match ignores case and takes a group name as a prefix. The underscore keeps BARRIER_
    // from matching names that begin with BARRIERS_.
    EXPECT_STREQ(m.GetGroupInfo("barriers_race4")->SelectionSetName, "BARRIERS_");
    EXPECT_STREQ(m.GetGroupInfo("BARRIER_X")->SelectionSetName, "BARRIER_");
    EXPECT_STREQ(m.GetGroupInfo("FREE_ROAM")->SelectionSetName, "FREE_ROAM");
    EXPECT_EQ(m.GetGroupInfo("DOORS_1"), nullptr);

    // The enabled groups belong to the global manager and are not reset by TearDown, so the test
    // puts its own copy back at the end.
    unsigned int saved[VISIBLE_SECTION_NUM_ENABLED_GROUPS];
    memcpy(saved, m.EnabledGroups, sizeof(saved));
    memset(m.EnabledGroups, 0, sizeof(m.EnabledGroups));
    // Zero marks an empty slot. With slot 0 taken, 11 must go to slot 1.
    m.EnabledGroups[0] = 7;
    m.EnableGroup(11);
    EXPECT_EQ(m.EnabledGroups[1], 11u);
    for (unsigned int i = 0; i < VISIBLE_SECTION_NUM_ENABLED_GROUPS; ++i)
        m.EnabledGroups[i] = i + 1;
    m.EnableGroup(5000);
    EXPECT_EQ(m.EnabledGroups[VISIBLE_SECTION_NUM_ENABLED_GROUPS - 1], 256u) << "full: nothing";
    memcpy(m.EnabledGroups, saved, sizeof(saved));
}

TEST(SectionNumbers, NamesAndSplitScreenPairs)
{
    char buffer[16];
    EXPECT_STREQ(GetScenerySectionName(buffer, 0), "--");
    EXPECT_STREQ(GetScenerySectionName(buffer, 314), "C14");
    // Without a buffer argument the name lies in storage that later calls reuse in turn, so a
    // caller must not keep the pointer for long.
    const char *first = GetScenerySectionName(101);
    EXPECT_STREQ(first, "A1");
    EXPECT_STREQ(GetScenerySectionName(2600), "Z0");
    EXPECT_STREQ(first, "A1") << "rotating buffers";

    struct Pair
    {
        int one, two;
    };
    // Each pair is checked both ways, so the two functions must be inverses here. Some pairs share
    // a fixed shift: 407 to 1101 and 447 to 1141 both add 694, and 1509 to 1139 and 1549 to 1179
    // both take away 370.
    for (Pair p : {Pair{2507, 2307}, Pair{2403, 2103}, Pair{407, 1101}, Pair{447, 1141}, Pair{1509, 1139},
                   Pair{1549, 1179}, Pair{1604, 1401}, Pair{1873, 1461}, Pair{2201, 2299}, Pair{2270, 2291}})
    {
        EXPECT_EQ(Get2PlayerSectionNumber(p.one), p.two) << p.one;
        EXPECT_EQ(Get1PlayerSectionNumber(p.two, SPLIT_SCREEN_PLATFORM), p.one) << p.two;
    }
    EXPECT_EQ(Get2PlayerSectionNumber(105), 105) << "no pair";
    EXPECT_EQ(Get1PlayerSectionNumber(105, SPLIT_SCREEN_PLATFORM), 105);
    EXPECT_EQ(Get2PlayerSectionNumber(407, "PC"), 407);
    EXPECT_EQ(Get2PlayerSectionNumber(2507, "PC"), 2507);
}

TEST(SectionNumbers, BoundaryNumberOfLowDetailVariants)
{
    EXPECT_EQ(GetBoundarySectionNumber(A15, SPLIT_SCREEN_PLATFORM), A5);
    EXPECT_EQ(GetBoundarySectionNumber(A5, SPLIT_SCREEN_PLATFORM), A5);
    EXPECT_EQ(GetBoundarySectionNumber(1141, SPLIT_SCREEN_PLATFORM), 447) << "one-player number first";
    // The one-player number is 2312 + 200 = 2512, and taking off the detail offset of 10 gives
    // 2502.
    EXPECT_EQ(GetBoundarySectionNumber(2312, SPLIT_SCREEN_PLATFORM), 2502);
    // Taking 10 off would give 115, itself a low-detail number, so 125 is left alone.
    EXPECT_EQ(GetBoundarySectionNumber(125, SPLIT_SCREEN_PLATFORM), 125);
}
} // namespace visible_section_test
