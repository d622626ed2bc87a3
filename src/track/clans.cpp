/*
 * Files points into ground cells and keeps ClanList in order of use, so drawing can reject a cell
 * at a time and eviction can take the tail. GetClan hashes a point to its cell, then finds or
 * makes the clan and puts it at the head; RenderClans walks the list and passes visible clans to
 * RenderSkids. InitClans must run before a clan can be made, and CloseClans empties the list
 * before deleting the pool.
 */
#include "track/clans.h"

#include "base/bmath.h"
#include "base/slot_pool.h"
#include "main/timer.h"
#include "render/eview.h"
#include "track/skids.h"

bTList<Clan> ClanList;
SlotPool *ClanSlotPool = nullptr;

namespace
{
constexpr int kCellShift = 22;        // 16.16 fixed point down to 64-unit cells
constexpr float kFixedOne = 65536.0f; // 16.16 fixed point
constexpr int kRefreshFrames = 300;   // world frames between refreshes by drawing
constexpr int kMinClanPixels = 10;

// floor(v / 64) through 16.16 fixed point; held to the integer range first, where the conversion
// would otherwise be undefined.
int CellIndex(float v)
{
    const float fixed = v * kFixedOne;
    const float limit = 2147483520.0f; // the largest float below 2^31
    const int i = static_cast<int>(fixed >= limit ? limit : (fixed <= -limit ? -limit : fixed));
    return i >> kCellShift;
}
} // namespace

unsigned int GetClanHash(const bVector3 *point)
{
    // Cells run from -512 to 511, so each fits its 16-bit half and two cells share no hash. For x
    // = -1 and y = 130 the cells are -1 and 2, giving 0x0002FFFF.
    const unsigned int ix = static_cast<unsigned int>(CellIndex(point->x));
    const unsigned int iy = static_cast<unsigned int>(CellIndex(point->y));
    return (iy << 16) + (ix & 0xFFFFu);
}

void *Clan::operator new(size_t bytes) noexcept
{
    // A null from this non-throwing operator makes the new expression skip the constructor and
    // yield null, which GetClan passes on.
    if (!ClanSlotPool || static_cast<int>(bytes) > ClanSlotPool->SlotSize)
        return nullptr;
    return bMalloc(ClanSlotPool);
}

void Clan::operator delete(void *slot)
{
    if (slot && ClanSlotPool)
        bFree(ClanSlotPool, slot);
}

Clan::Clan(bVector3 *point, unsigned int hash)
    : Hash(hash), LastUpdateTime(0), Position(*point), BBoxMin(*point), BBoxMax(*point)
{
    bInitializeBoundingBox(&BBoxMin, &BBoxMax, point);
}

Clan::~Clan()
{
    while (!SkidSetList.IsEmpty())
    {
        bPNode *node = SkidSetList.GetHead();
        SkidSet *set = static_cast<SkidSet *>(node->GetObject());
        // The set takes its own node out of this list.
        DeleteThisSkid(set);
        // Drops the node if it is still at the head, or the loop would not end.
        if (!SkidSetList.IsEmpty() && SkidSetList.GetHead() == node)
            SkidSetList.RemoveHead();
    }
}

void InitClans()
{
    if (!ClanSlotPool)
        ClanSlotPool = bNewSlotPool(sizeof(Clan), kNumClans, "ClanSlotPool", 0);
}

void FlushClans()
{
    while (!ClanList.IsEmpty())
        delete ClanList.RemoveHead();
}

void CloseClans()
{
    if (!ClanSlotPool)
        return;
    FlushClans();
    bDeleteSlotPool(ClanSlotPool);
    ClanSlotPool = nullptr;
}

Clan *GetClan(bVector3 *point)
{
    const unsigned int hash = GetClanHash(point);
    for (Clan *clan = ClanList.GetHead(); !ClanList.EndOfList(clan); clan = clan->GetNext())
    {
        if (clan->Hash != hash)
            continue;
        clan->LastUpdateTime = WorldTime;
        ClanList.Remove(clan);
        ClanList.AddHead(clan);
        return clan;
    }
    if (!ClanSlotPool)
        return nullptr;
    // Eviction comes before the allocation, which needs the freed slot.
    if (bIsSlotPoolFull(ClanSlotPool) && !ClanList.IsEmpty())
        delete ClanList.RemoveTail();
    Clan *clan = new Clan(point, hash);
    if (clan)
        ClanList.AddHead(clan);
    return clan;
}

void RenderClans(eView *view)
{
    if (!view || !view->pCamera)
        return;
    for (Clan *clan = ClanList.GetHead(); !ClanList.EndOfList(clan);)
    {
        // Taken before the move to the head, after which the clan's own link would lead back
        // through clans already walked.
        Clan *next = clan->GetNext();
        if (view->GetPixelSize(&clan->BBoxMin, &clan->BBoxMax) > kMinClanPixels &&
            view->GetVisibleState(&clan->BBoxMin, &clan->BBoxMax, nullptr) != EVISIBLESTATE_NOT)
        {
            // A clan last touched at frame 1000 is moved up by drawing at 1301, not at 1300.
            if (WorldTime - clan->LastUpdateTime > kRefreshFrames)
            {
                clan->LastUpdateTime = WorldTime;
                ClanList.Remove(clan);
                ClanList.AddHead(clan);
            }
            RenderSkids(view, clan);
        }
        clan = next;
    }
}
