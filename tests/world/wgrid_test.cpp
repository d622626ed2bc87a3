/*
 * Checks a loaded world's cell grid from two sides: the searches that turn points, boxes and
 * segments into cell numbers, and the filing of element ids in the cells' nodes. Cells are
 * numbered row by row, with x choosing the column and z the row, so in the 160-column grid cell
 * 161 is column 1 of row 1. Each test describes a world, loads it through the fixture and then
 * reads WGrid::Get(), so the load has to come first. Search results are compared as ordered lists,
 * which makes the order of the cells part of the expectation.
 */
#include "world/wgrid.h"
#include "world_fixture.h"

using namespace testsupport;

namespace
{
// Get() copies the cells into a std::vector, so a result can be compared with an expected list in
// one EXPECT_EQ.
class CellList : public UTL::FastVector<uint32_t, 16>
{
  public:
    std::vector<uint32_t> Get() const { return std::vector<uint32_t>(begin(), end()); }
};

// Static and dynamic ids of one type in a cell, in iterator order.
std::vector<uint32_t> Elems(unsigned int cell, WGridNode_ElemType type)
{
    std::vector<uint32_t> ids;
    // The iterator walks one element type, so ids filed under another type in the same cell stay
    // out of the result.
    for (WGridNode::iterator it(WGrid::Get()->GetNode(cell), type); it.Valid(); ++it)
        ids.push_back(*it);
    return ids;
}

class Grid : public worldtest::WorldTest
{
};
} // namespace

TEST_F(Grid, SearchesFindTheCellsOfPointsBoxesAndSegments)
{
    ASSERT_EQ(LoadWorld(WorldDesc(0, 0, 1, 160, 160)), 1);
    const WGrid &grid = *WGrid::Get();
    enum Kind
    {
        kPoint,
        kBox,
        kSegment
    };
    struct Case
    {
        const char *name;
        Kind kind;
        UMath::Vector4 a, b;
        // before is put in the output list ahead of the search. The 150-cell case starts with 7
        // and expects it gone, so that search must replace the contents, not append.
        std::vector<uint32_t> before, expected;
    } cases[] = {
        {"a border point lies in the higher cell", kPoint, {2.0f, 0, 0.5f, 0}, {}, {}, {2}},
        {"half a cell left of the grid counts as column 0",
         kSegment,
         {-0.5f, 0, 0.5f, 1},
         {1.5f, 0, 0.5f, 1},
         {},
         {0, 1}},
        {"a 25-cell box keeps its first column", kBox, {0.5f, 0, 0.5f, 0}, {25.5f, 0, 2.5f, 0}, {}, {0, 160, 320}},
        {"a box off the grid is clamped to the border", kBox, {-50, 0, -50, 0}, {-40, 0, 0.5f, 0}, {}, {0}},
        {"a segment leaving the grid stops 0.1 inside",
         kSegment,
         {150.5f, 0, 0.5f, 1},
         {1000, 0, 0.5f, 1},
         {},
         {150, 151, 152, 153, 154, 155, 156, 157, 158, 159}},
        {"a segment wholly outside finds nothing", kSegment, {-10, 0, -10, 1}, {-5, 0, -20, 1}, {}, {}},
        {"a diagonal segment walks across the lines",
         kSegment,
         {0.5f, 0, 0.5f, 1},
         {2.5f, 0, 2.5f, 1},
         {},
         {0, 160, 161, 321, 322}},
        {"a 150-cell segment gives the 1 m square at its start",
         kSegment,
         {0.5f, 0, 0.5f, 1},
         {150.5f, 0, 0.5f, 1},
         {7},
         {0, 160, 1, 161}},
    };
    for (const Case &c : cases)
    {
        CellList cells;
        for (uint32_t cell : c.before)
            cells.push_back(cell);
        if (c.kind == kPoint)
            grid.FindNodes(UMath::Vector3{c.a.x, c.a.y, c.a.z}, 0.0f, cells);
        else if (c.kind == kBox)
            grid.FindNodesBox(c.a, c.b, cells);
        else
        {
            UMath::Vector4 segment[2] = {c.a, c.b};
            grid.FindNodes(segment, cells);
        }
        EXPECT_EQ(cells.Get(), c.expected) << c.name;
    }
}

TEST_F(Grid, MissingOrEmptyGridDataGivesTheDefaultGrid)
{
    WorldDesc noRows(0, 0, 1, 0, 5), noHeader(0, 0, 1, 4, 4);
    noHeader.OmitGrid(true, false);
    for (const WorldDesc *desc : {&noRows, &noHeader})
    {
        ASSERT_EQ(LoadWorld(*desc), 1);
        const WGrid &grid = *WGrid::Get();
        EXPECT_EQ(grid.GetNumRows(), 2u);
        EXPECT_EQ(grid.GetNumCols(), 2u);
        EXPECT_FLOAT_EQ(grid.GetMin().x, -10000.0f);
        EXPECT_FLOAT_EQ(grid.GetEdgeSize(), 10000.0f);
        CellList cells;
        // x 9999 lies in column 1 (0 to 10000) and z -9999 in row 0 (-10000 to 0), so the cell is
        // 0 * 2 + 1 = 1.
        grid.FindNodes(UMath::Vector3{9999, 0, -9999}, 0.0f, cells);
        EXPECT_EQ(cells.Get(), (std::vector<uint32_t>{1}));
        WWorld::Get()->Close();
        // Unloaded here while the block is still held, because the next LoadWorld replaces it.
        // Clearing worldLoaded keeps TearDown from closing and unloading a second time.
        Unloader(0x3B800)(Chunk(*world));
        worldLoaded = false;
    }
}

TEST_F(Grid, AStaticallyFiledIdIsNeverAddedDynamically)
{
    WorldDesc desc(0, 0, 10, 4, 4);
    desc.File(5, WGrid_kObject, 0x8000); // the id the first made object gets
    desc.File(6, WGrid_kInstance, 1);
    ASSERT_EQ(LoadWorld(desc), 1);
    UMath::Vector4 around = {15, 0, 15, 6}; // cells 0, 1, 2, 4, 5, 6, 8, 9, 10
    // The sphere reaches from 9 to 21 in x and z, hence columns and rows 0 to 2. Cell 5 already
    // holds the id statically and must not list it twice; cell 6 gains it.
    WGridManagedDynamicElem::AddElem(nullptr, &around, WGrid_kObject, 0x8000);
    EXPECT_EQ(Elems(5, WGrid_kObject), (std::vector<uint32_t>{0x8000}));
    EXPECT_EQ(Elems(6, WGrid_kObject), (std::vector<uint32_t>{0x8000}));
    EXPECT_EQ(Elems(6, WGrid_kInstance), (std::vector<uint32_t>{1}));
    EXPECT_EQ(WGrid::Get()->GetNode(0), nullptr); // cells without a node hold nothing

    // With the old sphere first and no new one, the call takes the id out again, but the static
    // entry in cell 5 has to survive.
    WGridManagedDynamicElem::AddElem(&around, nullptr, WGrid_kObject, 0x8000);
    EXPECT_EQ(Elems(5, WGrid_kObject), (std::vector<uint32_t>{0x8000}));
    EXPECT_TRUE(Elems(6, WGrid_kObject).empty());
}

TEST_F(Grid, AFollowedObjectIsRefiledAndKeepsItsBase)
{
    WorldDesc desc(0, 0, 10, 4, 4);
    for (uint32_t cell = 0; cell < 16; ++cell)
        desc.File(cell, WGrid_kRoadSegment, 100 + cell); // a node in every cell
    ASSERT_EQ(LoadWorld(desc), 1);
    UMath::Matrix4 m = UMath::Matrix4::kIdentity;
    m.v3 = {5, 2, 5, 1};
    // The object follows m, so writing m.v3 and calling UpdateElems moves it. Its base starts at 2
    // - 1 = 1.
    const WCollisionObject *box = WCollisionAssets::Get().CreateObject({1, 1, 1}, m, true);
    const uint32_t id = 0x8000;
    ASSERT_EQ(WCollisionAssets::Get().Object(id), box);
    EXPECT_EQ(Elems(0, WGrid_kObject), (std::vector<uint32_t>{id}));

    m.v3 = {35, 2, 5, 1};
    WGridManagedDynamicElem::UpdateElems();
    EXPECT_TRUE(Elems(0, WGrid_kObject).empty());
    EXPECT_EQ(Elems(3, WGrid_kObject), (std::vector<uint32_t>{id}));
    EXPECT_FLOAT_EQ(box->fPosRadius.x, 35.0f);
    EXPECT_FLOAT_EQ(box->fPosRadius.y, 1.0f); // still half a height below the followed centre

    // Moves of 0.01 or less in x and z are not filed again.
    m.v3 = {35.005f, 9, 5.005f, 1};
    // Steps of 0.005 are too small to refile, yet y still has to follow: 9 - 1 = 8.
    WGridManagedDynamicElem::UpdateElems();
    EXPECT_EQ(Elems(3, WGrid_kObject), (std::vector<uint32_t>{id}));
    EXPECT_FLOAT_EQ(box->fPosRadius.y, 8.0f);
}
