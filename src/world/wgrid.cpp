/*
 * Builds the one global grid of square x-z cells from the map's chunk data, answers which cells a
 * point, circle, box or segment touches, and files moving elements into cells at run time.
 * CheckData tests the chunk; Init then trusts it and points the cell table straight into the
 * chunk's memory. A node holds fixed ids from the chunk plus an optional run-time list, and its
 * iterator walks both as one sequence. Managed elements follow a source position and are refiled
 * through AddElem, using the same circle search that queries use.
 */
#include "world/wgrid.h"

#include "base/bprintf.h"
#include "base/fastmem.h"
#include "base/memory_pool.h"
#include "base/udata.h"
#include "data/resource_file.h"
#include "world/wcollider.h"

#include <cmath>
#include <cstring>

WGrid *WGrid::fgGrid = nullptr;
const UGroup *WGrid::fgMapGroup = nullptr;
std::vector<WGridManagedDynamicElem> WGridManagedDynamicElem::fgManagedDynamicElemList;

namespace
{
const uint32_t kCDatTag = 0x43446174u; // 'CDat'
const uint32_t kCGrdTag = 0x43477264u; // 'CGrd'
const uint32_t kCGcnTag = 0x4347636Eu; // 'CGcn'
const unsigned int kGridHeaderSize = 36;

// The 'CGrd' record.
struct WGridHeader
{
    UMath::Vector4 fMin;
    float fEdgeSize;
    // Not passed on by Init: the WGrid constructor derives the inverse from fEdgeSize itself.
    float fInvEdgeSize;
    uint32_t fNumRows;
    uint32_t fNumCols;
    uint32_t fNodes;
};
// The header is read in place over the chunk's bytes, so its size must match the data: 16 for fMin
// plus five 4-byte fields.
static_assert(sizeof(WGridHeader) == kGridHeaderSize, "the grid header is 36 bytes");

// With the 2 by 2 cells and the edge Init gives it, the default grid spans -10000 to 10000 in x
// and z.
const UMath::Vector4 kDefaultMin = {-10000.0f, -10000.0f, -10000.0f, 1.0f};
const float kDefaultEdge = 10000.0f;

// Truncation toward zero, kept inside int for coordinates far off the grid.
int CellOf(float offset)
{
    const float kLimit = 1.0e9f;
    // Written as a negated comparison so that NaN also takes this branch; converting NaN or an
    // out-of-range float to int is undefined.
    if (!(offset > -kLimit))
        return -static_cast<int>(kLimit);
    if (offset > kLimit)
        return static_cast<int>(kLimit);
    // An offset of -0.4 becomes 0, so a point less than one edge below the minimum still counts as
    // cell 0, while -1.2 becomes -1 and is off the grid.
    return static_cast<int>(offset);
}

const UGroup *FindCDat(const UGroup *group)
{
    const UGroup *cdat = group->GroupLocateTag(kCDatTag);
    // Null and the group's end both mean the tag is absent; callers then have just null to test.
    return cdat != nullptr && cdat != group->GroupEnd() ? cdat : nullptr;
}

const UData *FindItem(const UGroup *group, uint32_t tag)
{
    const UData *item = group->DataLocateTag(tag);
    return item != nullptr && item != group->DataEnd() ? item : nullptr;
}

bool Refuse(const char *item, unsigned int offset, const char *reason)
{
    // The offset is relative to the named item, not to the whole chunk.
    bReleasePrintf("WGrid: world chunk 0x3B800 refused: %s at byte %u of '%s'\n", reason, offset, item);
    NoteChunkRefused();
    return false;
}

// The header when it gives a grid of its own, else null (the default grid).
const WGridHeader *UsableHeader(const UData *grd)
{
    if (grd == nullptr || grd->GetSize() < kGridHeaderSize)
        return nullptr;
    const WGridHeader *h = static_cast<const WGridHeader *>(grd->GetDataConst());
    // Both CheckData and Init decide through this function, so they agree on whether the chunk's
    // grid or the default one is in force.
    return h->fNumRows != 0 && h->fNumCols != 0 ? h : nullptr;
}

class FastCellList : public UTL::FastVector<uint32_t, 16>
{
};
} // namespace

// Dynamic lists -------------------------------------------------------------------------------------

void *WGridNodeElemList::operator new(std::size_t size)
{
    return gFastMem.Alloc(static_cast<unsigned>(size), "WGridNodeElemList");
}

void WGridNodeElemList::operator delete(void *list, std::size_t size)
{
    // The size handed back must be the one allocated, which is why the sized form of delete is
    // used.
    gFastMem.Free(list, static_cast<unsigned>(size), "WGridNodeElemList");
}

// The list is a ring closed by fHead, which holds no element. Linking before fHead therefore needs
// no special case for an empty list, where fHead.prev is fHead itself.
void WGridNodeElemList::AddTail(const WGridNodeElem &elem)
{
    Node *node = static_cast<Node *>(gFastMem.Alloc(sizeof(Node), "WGridNodeElem"));
    node->elem = elem;
    node->next = &fHead;
    node->prev = fHead.prev;
    fHead.prev->next = node;
    fHead.prev = node;
}

// Unlinks one match only; if the same element was added twice, the second entry stays. Returns
// false when there is none.
bool WGridNodeElemList::RemoveFirst(const WGridNodeElem &elem)
{
    for (Node *node = fHead.next; node != &fHead; node = node->next)
    {
        if (node->elem == elem)
        {
            node->prev->next = node->next;
            node->next->prev = node->prev;
            gFastMem.Free(node, sizeof(Node), "WGridNodeElem");
            return true;
        }
    }
    return false;
}

void WGridNodeElemList::Clear()
{
    Node *node = fHead.next;
    while (node != &fHead)
    {
        // The successor is read before the node is freed, since the node's memory is gone
        // afterwards.
        Node *next = node->next;
        gFastMem.Free(node, sizeof(Node), "WGridNodeElem");
        node = next;
    }
    fHead.next = fHead.prev = &fHead;
}

// Nodes ---------------------------------------------------------------------------------------------

bool WGridNode::HasStaticElem(WGridNode_ElemType type, uint32_t id) const
{
    const uint32_t *elems = GetElems(type);
    for (unsigned int i = 0; i < GetElemCount(type); ++i)
        if (elems[i] == id)
            return true;
    return false;
}

WGridNode::iterator::iterator(const WGridNode *node, WGridNode_ElemType type)
    : fType(type), fNode(node), fNumEntriesRemaining(node != nullptr ? node->GetElemCount(type) : 0), fElemInd(0),
      fValid(false), fDynamic(false), fStatic(node != nullptr ? node->GetElems(type) : nullptr), fIter(nullptr)
{
    // Steps onto the first entry at once, so a new iterator is either valid or already at its end.
    Advance();
}

// Yields the static ids first, then the run-time entries of the wanted type. With static ids 7 and
// 9 and run-time entries 4, 5 and 6, where 5 is of another type, the sequence is 7, 9, 4, 6. At
// the end fNode becomes null, so further calls stay invalid. The run-time entry it stands on must
// not be removed meanwhile, because the next step reads that entry's link.
void WGridNode::iterator::Advance()
{
    fValid = false;
    if (fNode == nullptr)
        return;
    if (!fDynamic)
    {
        if (fNumEntriesRemaining > 0)
        {
            --fNumEntriesRemaining;
            fElemInd = *fStatic++;
            fValid = true;
            return;
        }
        fDynamic = true;
        const WGridNodeElemList *list = fNode->fDynElems;
        if (list == nullptr)
        {
            fNode = nullptr;
            return;
        }
        // The first run-time entry has not been looked at yet, so it goes through the type filter
        // below without being stepped over.
        fIter = list->Begin();
    }
    else
    {
        fIter = fIter->next;
    }
    const WGridNodeElemList *list = fNode->fDynElems;
    while (fIter != list->End() && fIter->elem.fType != fType)
        fIter = fIter->next;
    if (fIter == list->End())
    {
        fNode = nullptr;
        return;
    }
    fElemInd = fIter->elem.fInd;
    fValid = true;
}

// The grid ------------------------------------------------------------------------------------------

WGrid::WGrid(const UMath::Vector4 &min, unsigned int rows, unsigned int cols, float edge)
    : fMin(min), fEdgeSize(edge), fInvEdgeSize(1.0f / edge), fNumRows(rows), fNumCols(cols), fNodes(nullptr)
{
    unsigned int cells = rows * cols;
    fNodes = static_cast<WGridNode **>(bMalloc(static_cast<int>(cells * sizeof(WGridNode *)), 0));
    // A cell stays null unless the chunk has a node for it, so users of the table must test for
    // null.
    memset(fNodes, 0, cells * sizeof(WGridNode *));
}

WGrid::~WGrid()
{
    for (unsigned int i = 0; i < fNumRows * fNumCols; ++i)
    {
        WGridNode *node = fNodes[i];
        if (node != nullptr && node->fDynElems != nullptr)
        {
            // Only the run-time lists are owned here. The nodes lie in the chunk's memory, which
            // must therefore still exist when the grid is destroyed.
            delete node->fDynElems.Get();
            node->fDynElems = nullptr;
        }
    }
    bFree(fNodes);
}

// Returns true for data Init can use, including a missing group, 'CDat' or node item, and false
// after reporting the first fault found.
bool WGrid::CheckData(const UGroup *group)
{
    if (group == nullptr)
        return true;
    const UGroup *cdat = FindCDat(group);
    if (cdat == nullptr)
        return true;
    const UData *grd = FindItem(cdat, kCGrdTag);
    if (grd != nullptr && grd->GetSize() < kGridHeaderSize)
        return Refuse("CGrd", grd->GetSize(), "header shorter than 36 bytes");
    if (grd != nullptr && (reinterpret_cast<uintptr_t>(grd->GetDataConst()) & 3) != 0)
        return Refuse("CGrd", 0, "misaligned header");
    const WGridHeader *h = UsableHeader(grd);
    // The cell count of the default 2 by 2 grid, against which node indices are tested when the
    // header gives no grid of its own.
    unsigned long long cells = 4;
    if (h != nullptr)
    {
        // Multiplied in 64 bits: 65536 by 65536 would wrap to 0 in 32 bits and pass the limit.
        cells = static_cast<unsigned long long>(h->fNumRows) * h->fNumCols;
        if (cells > kMaxCells)
            return Refuse("CGrd", 24, "more cells than nodes can name");
        // The negated range test refuses NaN too, as does the one for the minimum corner.
        if (!(h->fEdgeSize > 0.001f && h->fEdgeSize < 1.0e6f))
            return Refuse("CGrd", 16, "edge size out of range");
        if (!(std::fabs(h->fMin.x) < 1.0e7f && std::fabs(h->fMin.z) < 1.0e7f))
            return Refuse("CGrd", 0, "minimum corner out of range");
    }
    const UData *gcn = FindItem(cdat, kCGcnTag);
    if (gcn == nullptr)
        return true;
    const unsigned char *base = static_cast<const unsigned char *>(gcn->GetDataConst());
    if ((reinterpret_cast<uintptr_t>(base) & 3) != 0)
        return Refuse("CGcn", 0, "misaligned nodes");
    unsigned int size = gcn->GetSize();
    unsigned int at = 0;
    for (unsigned int i = 0; i < gcn->GetCount(); ++i)
    {
        if (size - at < sizeof(WGridNode) || at > size)
            return Refuse("CGcn", at, "node header past the item");
        const WGridNode *node = reinterpret_cast<const WGridNode *>(base + at);
        unsigned int total = node->TotalSize();
        // Keeps at no greater than size after each step, so the unsigned subtraction size - at
        // cannot wrap.
        if (total > size - at)
            return Refuse("CGcn", at, "node ids past the item");
        if (node->fNodeInd >= cells)
            return Refuse("CGcn", at + 4, "node index outside the grid");
        for (int t = 0; t < WGrid_kNumElemTypes; ++t)
            if (node->fElemOffsets[t] % 4 != 0 || node->fElemOffsets[t] + 4u * node->fElemCounts[t] > total - 20u)
                return Refuse("CGcn", at + 12 + 2 * t, "element list outside its node");
        at += total;
    }
    return true;
}

// The group must have passed CheckData, because AddNodes uses sizes and indices without testing
// them. It must also outlive the grid, which keeps pointers into it.
void WGrid::Init(const UGroup *group)
{
    if (fgGrid != nullptr)
        Shutdown();
    // Set after Shutdown, which clears it.
    fgMapGroup = group;
    const UGroup *cdat = group != nullptr ? FindCDat(group) : nullptr;
    const WGridHeader *h = cdat != nullptr ? UsableHeader(FindItem(cdat, kCGrdTag)) : nullptr;
    if (h != nullptr)
        fgGrid = new WGrid(h->fMin, h->fNumRows, h->fNumCols, h->fEdgeSize);
    else
        fgGrid = new WGrid(kDefaultMin, 2, 2, kDefaultEdge);
    if (cdat != nullptr)
        fgGrid->AddNodes(cdat);
}

void WGrid::AddNodes(const UGroup *cdat)
{
    const UData *gcn = FindItem(cdat, kCGcnTag);
    if (gcn == nullptr)
        return;
    // The const is cast away because each node's list pointer is written in place, here and later
    // by AddElem.
    unsigned char *at = static_cast<unsigned char *>(const_cast<void *>(gcn->GetDataConst()));
    for (unsigned int i = 0; i < gcn->GetCount(); ++i)
    {
        WGridNode *node = reinterpret_cast<WGridNode *>(at);
        // A chunk names no run-time lists.
        node->fDynElems = nullptr;
        // If two nodes name the same cell, the later one takes it.
        fNodes[node->fNodeInd] = node;
        at += node->TotalSize();
    }
}

void WGrid::Shutdown()
{
    delete fgGrid;
    fgGrid = nullptr;
    fgMapGroup = nullptr;
}

// Null means either that the point is off the grid or that its cell has no node.
WGridNode *WGrid::FindNode(const UMath::Vector3 &point) const
{
    int col = CellOf((point.x - fMin.x) * fInvEdgeSize);
    int row = CellOf((point.z - fMin.z) * fInvEdgeSize);
    return RangeCheckROWCOL(row, col) ? fNodes[GetNodeInd(row, col)] : nullptr;
}

void WGrid::FindNodes(const UMath::Vector3 &point, float radius, CellList &out) const
{
    UMath::Vector4 lo = {point.x - radius, 0.0f, point.z - radius, 0.0f};
    UMath::Vector4 hi = {point.x + radius, 0.0f, point.z + radius, 0.0f};
    FindNodesBox(lo, hi, out);
}

// Corners are clamped, so a box wholly off the grid still yields the nearest border cells. On the
// default grid, x from -100 to 100 gives 0.99 and 1.01, hence columns 0 and 1. Cells are appended
// to out without clearing it, and may have no node.
void WGrid::FindNodesBox(const UMath::Vector4 &lo, const UMath::Vector4 &hi, CellList &out) const
{
    auto clamp = [](int v, unsigned int count)
    {
        if (v < 0)
            return 0u;
        return static_cast<unsigned int>(v) >= count ? count - 1 : static_cast<unsigned int>(v);
    };
    unsigned int c0 = clamp(CellOf((lo.x - fMin.x) * fInvEdgeSize), fNumCols);
    unsigned int c1 = clamp(CellOf((hi.x - fMin.x) * fInvEdgeSize), fNumCols);
    unsigned int r0 = clamp(CellOf((lo.z - fMin.z) * fInvEdgeSize), fNumRows);
    unsigned int r1 = clamp(CellOf((hi.z - fMin.z) * fInvEdgeSize), fNumRows);
    // Corners given in the wrong order, as a negative radius would give, are put right so the
    // unsigned spans below cannot wrap.
    if (c1 < c0)
        std::swap(c0, c1);
    if (r1 < r0)
        std::swap(r0, r1);
    // A very large box keeps only the cells along its lower edges, as designed.
    if (r1 - r0 > kMaxBoxSpan)
        r1 = r0;
    if (c1 - c0 > kMaxBoxSpan)
        c1 = c0;
    for (unsigned int c = c0; c <= c1; ++c)
        for (unsigned int r = r0; r <= r1; ++r)
            out.push_back(GetNodeInd(r, c));
}

// Moves from a point on the grid along (dx, dz) to the first border reached. Neither delta may be
// zero. On the default grid, from (5000, 0) along (10000, 2500), tx is 0.49999 and tz about 4, so
// the result is x = 9999.9 and z = 1249.975.
bool WGrid::MoveOntoGrid(float x0, float z0, float dx, float dz, float &x, float &z) const
{
    // Stopping short of the border matters on the far sides, where the exact border would fall in
    // column fNumCols, one past the last.
    const float kInset = 0.1f;
    float targetX = dx <= 0.0f ? fMin.x + kInset : fMin.x + static_cast<float>(fNumCols) * fEdgeSize - kInset;
    float targetZ = dz <= 0.0f ? fMin.z + kInset : fMin.z + static_cast<float>(fNumRows) * fEdgeSize - kInset;
    float tx = (targetX - x0) / dx;
    float tz = (targetZ - z0) / dz;
    if (tz <= tx)
    {
        x = x0 + tz * dx;
        z = targetZ;
    }
    else
    {
        z = z0 + tx * dz;
        x = targetX;
    }
    return true;
}

void WGrid::FindNodes(const UMath::Vector4 *segment, CellList &out) const
{
    const float kMinDelta = 0.05f;
    float x0 = segment[0].x, z0 = segment[0].z, x1 = segment[1].x, z1 = segment[1].z;
    int c0 = CellOf((x0 - fMin.x) * fInvEdgeSize), r0 = CellOf((z0 - fMin.z) * fInvEdgeSize);
    int c1 = CellOf((x1 - fMin.x) * fInvEdgeSize), r1 = CellOf((z1 - fMin.z) * fInvEdgeSize);
    bool startOut = !RangeCheckROWCOL(r0, c0);
    bool endOut = !RangeCheckROWCOL(r1, c1);
    float dx = x1 - x0, dz = z1 - z0;
    // Keeps the divisions here and in MoveOntoGrid away from zero. A small negative delta also
    // becomes positive.
    if (std::fabs(dx) < kMinDelta)
        dx = kMinDelta;
    if (std::fabs(dz) < kMinDelta)
        dz = kMinDelta;
    // With both ends off the grid nothing is appended, and there is no end on the grid to clip
    // from.
    if (startOut && endOut)
        return;
    if (endOut)
    {
        MoveOntoGrid(x0, z0, dx, dz, x1, z1);
        c1 = CellOf((x1 - fMin.x) * fInvEdgeSize);
        r1 = CellOf((z1 - fMin.z) * fInvEdgeSize);
    }
    else if (startOut)
    {
        // Clips from the end point backwards, hence the negated direction.
        MoveOntoGrid(x1, z1, -dx, -dz, x0, z0);
        c0 = CellOf((x0 - fMin.x) * fInvEdgeSize);
        r0 = CellOf((z0 - fMin.z) * fInvEdgeSize);
    }
    out.push_back(GetNodeInd(r0, c0));
    float lengthSq = (x1 - x0) * (x1 - x0) + (z1 - z0) * (z1 - z0);
    // Within one edge length, ends sharing a row or column lie in the same or neighbouring cells,
    // so no walk is needed. A diagonal pair still needs it to find the cell between.
    if (lengthSq <= fEdgeSize * fEdgeSize)
    {
        if (c0 == c1 && r0 == r1)
            return;
        if (c0 == c1 || r0 == r1)
        {
            out.push_back(GetNodeInd(r1, c1));
            return;
        }
    }
    float length = std::sqrt(dx * dx + dz * dz);
    float ux = dx / length, uz = dz / length;
    float invX = std::fabs(ux) < 0.0001f ? 10000.0f : 1.0f / ux;
    float invZ = std::fabs(uz) < 0.0001f ? 10000.0f : 1.0f / uz;
    int stepC = ux >= 0.0f ? 1 : -1;
    int stepR = uz >= 0.0f ? 1 : -1;
    // Grid lines are multiples of the edge measured from 0, not from the minimum corner, as designed.
    float lineX = (ux >= 0.0f ? std::ceil(x0 / fEdgeSize) : std::floor(x0 / fEdgeSize)) * fEdgeSize;
    float lineZ = (uz >= 0.0f ? std::ceil(z0 / fEdgeSize) : std::floor(z0 / fEdgeSize)) * fEdgeSize;
    int col = c0, row = r0;
    unsigned int appended = 1;
    while (appended <= kMaxSegmentCells)
    {
        // Once the walk is in the end's row or column, the rest is a straight run along the other
        // axis.
        if (col == c1 || row == r1)
        {
            bool alongRows = col == c1;
            int &moving = alongRows ? row : col;
            int target = alongRows ? r1 : c1;
            int step = target > moving ? 1 : -1;
            while (moving != target && appended <= kMaxSegmentCells)
            {
                moving += step;
                out.push_back(GetNodeInd(row, col));
                ++appended;
            }
            break;
        }
        // Distances along the segment to the next column and row lines; the nearer is crossed
        // first, the row line on a tie. On the default grid, (-5000, -2500) to (2000, 4000) gives
        // tx about 6823 and tz about 3674, so the cells, as row and column, are (0, 0), (1, 0),
        // (1, 1).
        float tx = (lineX - x0) * invX;
        float tz = (lineZ - z0) * invZ;
        if (tz <= tx)
        {
            row += stepR;
            lineZ += static_cast<float>(stepR) * fEdgeSize;
        }
        else
        {
            col += stepC;
            lineX += static_cast<float>(stepC) * fEdgeSize;
        }
        // A walk that leaves the grid (a direction forced to +0.05) can only run away.
        if (!RangeCheckROWCOL(row, col))
        {
            appended = kMaxSegmentCells + 1;
            break;
        }
        out.push_back(GetNodeInd(row, col));
        ++appended;
    }
    if (appended > kMaxSegmentCells)
    {
        static bool sReported;
        if (!sReported)
        {
            bReleasePrintf("WGrid: a segment crosses more than %u cells; searching the 1 m square at its start\n",
                           kMaxSegmentCells);
            sReported = true;
        }
        // The whole list is replaced, as designed.
        out.clear();
        UMath::Vector3 start = {segment[0].x, segment[0].y, segment[0].z};
        FindNodes(start, 1.0f, out);
    }
}

// Managed elements ----------------------------------------------------------------------------------

WGridManagedDynamicElem::WGridManagedDynamicElem(UMath::Vector4 *dst, const UMath::Vector4 *src,
                                                 const WGridNodeElem &elem)
    : fType(1), fPosRad(src), fLastPosRad{0.0f, 0.0f, 0.0f, 1.0f}, fElem(elem), fSrcPosRad(src), fDstPosRad(dst),
      fBaseOffset(src->y - dst->y)
{
}

// A null old only adds and a null now only removes. The old circle must be the one the element was
// filed with, radius included, or entries stay behind in cells no longer searched.
void WGridManagedDynamicElem::AddElem(const UMath::Vector4 *old, const UMath::Vector4 *now, WGridNode_ElemType type,
                                      uint32_t id)
{
    WGrid *grid = WGrid::Get();
    if (grid == nullptr)
        return;
    const WGridNodeElem elem = {id, type};
    FastCellList cells;
    if (old != nullptr)
    {
        grid->FindNodes(UMath::Vector3{old->x, old->y, old->z}, old->w, cells);
        for (uint32_t cell : cells)
        {
            WGridNode *node = grid->GetNode(cell);
            if (node != nullptr && node->fDynElems != nullptr)
                node->fDynElems->RemoveFirst(elem);
        }
        // FindNodes appends, so the old cells must go before the new ones are gathered.
        cells.clear();
    }
    if (now != nullptr)
    {
        grid->FindNodes(UMath::Vector3{now->x, now->y, now->z}, now->w, cells);
        for (uint32_t cell : cells)
        {
            WGridNode *node = grid->GetNode(cell);
            // An id the chunk already lists in this cell is not filed again, otherwise the
            // iterator would yield it twice.
            if (node == nullptr || node->HasStaticElem(type, id))
                continue;
            if (node->fDynElems == nullptr)
                node->fDynElems = new WGridNodeElemList;
            node->fDynElems->AddTail(elem);
        }
    }
}

void WGridManagedDynamicElem::Update()
{
    if (fType != 1)
        return;
    // The destination follows the source at the height difference seen at construction: with
    // source y 12 and destination y 10 the offset is 2, and a source moved to 15 puts the
    // destination at 13. Its radius is left alone.
    fDstPosRad->x = fSrcPosRad->x;
    fDstPosRad->y = fSrcPosRad->y - fBaseOffset;
    fDstPosRad->z = fSrcPosRad->z;
    const float kRefileDistance = 0.01f;
    // Measured from the last filed position, not the last update, so slow drift adds up until it
    // triggers a refile. A change in height alone does not, as cells depend on x and z only.
    if (std::fabs(fDstPosRad->x - fLastPosRad.x) <= kRefileDistance &&
        std::fabs(fDstPosRad->z - fLastPosRad.z) <= kRefileDistance)
        return;
    UMath::Vector4 now = *fDstPosRad;
    AddElem(&fLastPosRad, &now, fElem.fType, fElem.fInd);
    WCollider::InvalidateIntersectingColliders(now);
    // Saved last, because AddElem needs the previous circle to find the cells to remove from.
    fLastPosRad = now;
}

void WGridManagedDynamicElem::UpdateElems()
{
    for (WGridManagedDynamicElem &elem : fgManagedDynamicElemList)
        elem.Update();
}
