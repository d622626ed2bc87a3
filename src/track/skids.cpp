/*
 * Turns the points reported by a sliding tyre into quads laid on the road. MakeSkid feeds points
 * to the maker's open set, where AddSegment stretches the last section, appends one, ends the mark
 * or reports the set full; in that last case MakeSkid chains a new set on. A set sits on two
 * lists: SkidSetList, whose tail is evicted when the pool is full, and its clan's list, which
 * RenderSkids walks. Maker and open set point at each other, and FinishedAddingSkids cuts both
 * links. InitSkids has to run before a mark can be made.
 */
#include "track/skids.h"

#include "base/bmath.h"
#include "base/memory_pool.h"
#include "base/slot_pool.h"
#include "base/string_hash.h"
#include "camera/camera.h"
#include "render/eview.h"
#include "render/render_maths.h"
#include "render/texture.h"
#include "render/view_render.h"
#include "track/clans.h"

#include <cmath>

bTList<SkidSet> SkidSetList;
SlotPool *SkidSetSlotPool = nullptr;
TextureInfo *SkidTextureInfo[kNumSkidTerrainTypes] = {};

namespace
{
constexpr float kDeltaScale = 64.0f;         // half-width units per stored step
constexpr float kMaxDelta = 127.0f;          // the largest stored step either way
constexpr float kTooSharpBend = 0.2f;        // 1 - cos of the turn that ends a mark
constexpr float kStraightBend = 0.002f;      // below this a run counts as straight
constexpr float kShortSegment = 0.25f;       // world units
constexpr float kLongestMovedSegment = 3.0f; // world units
constexpr float kZeroLengthSquared = 5e-11f;
constexpr float kLift = 0.05f; // world units the quads sit above the road
constexpr int kFadeStartPixels = 10;
constexpr int kCullPixels = 4;
constexpr float kFadePerPixel = 42.666668f;

unsigned char IntensityByte(float intensity)
{
    // Held to the byte's range: the float-to-byte conversion is undefined outside it.
    const float v = intensity * 255.0f;
    return static_cast<unsigned char>(v >= 255.0f ? 255.0f : (v > 0.0f ? v : 0.0f));
}

// Stores a half-width component in steps of 1/64, cut towards zero: 0.5 is kept as 32, and 3.0 is
// held at 127, which reads back as about 1.98.
signed char DeltaByte(float component)
{
    const float v = component * kDeltaScale;
    return static_cast<signed char>(v >= kMaxDelta ? kMaxDelta : (v <= -kMaxDelta ? -kMaxDelta : v));
}

void Lifted(bVector3 *p)
{
    p->z += kLift;
}

// The low byte is the alpha; the three bytes above it are a fixed mid grey, so a mark's darkness
// varies through alpha alone.
uint32_t SkidColour(unsigned char alpha)
{
    return 0x80808000u | alpha;
}

// Stops at 0 because the byte would wrap: intensity 100 less fade 213 would come out as 143, and a
// faint mark would darken with distance.
unsigned char SectionAlpha(unsigned char intensity, unsigned char fade)
{
    return fade > intensity ? 0 : static_cast<unsigned char>(intensity - fade);
}
} // namespace

// --- Cross-sections

void SkidSegment::SetPoints(const bVector3 *point, const bVector3 *delta)
{
    Position[0] = point->x;
    Position[1] = point->y;
    Position[2] = point->z;
    DeltaPosition[0] = DeltaByte(delta->x);
    DeltaPosition[1] = DeltaByte(delta->y);
    DeltaPosition[2] = DeltaByte(delta->z);
}

void SkidSegment::GetPoints(bVector3 *point, bVector3 *delta) const
{
    *point = bVector3(Position[0], Position[1], Position[2]);
    if (delta)
        *delta =
            bVector3(DeltaPosition[0] / kDeltaScale, DeltaPosition[1] / kDeltaScale, DeltaPosition[2] / kDeltaScale);
}

void SkidSegment::GetEndPoints(bVector3 *left, bVector3 *right) const
{
    bVector3 point, delta;
    GetPoints(&point, &delta);
    *left = point + delta;
    *right = point - delta;
}

// --- Makers

void SkidMaker::MakeSkid(Car *, bVector3 *point, bVector3 *delta, int terrain, float intensity)
{
    if (!pSkidSet)
    {
        pSkidSet = CreateNewSkidSet(this, point, delta, terrain, intensity);
        return;
    }
    // AddSegment also returns 0 when a sharp bend ended the mark. It has then cleared pSkidSet and
    // dropped this point, so the next call starts a fresh set.
    if (pSkidSet->TheTerrainType == terrain && pSkidSet->AddSegment(point, delta, false, intensity) == 0)
        return;
    // A new terrain or a full set: the next set starts at this one's last section, so the mark
    // has no gap.
    SkidSet *old = pSkidSet;
    // A set handed out by CreateNewSkidSet has at least its first section, so the index is never
    // below 0. The values are copied out before the new set is made, because with a full pool that
    // call may evict this very set.
    const SkidSegment &last = old->SkidSegments[old->NumSkidSegments - 1];
    bVector3 lastPoint, lastDelta;
    last.GetPoints(&lastPoint, &lastDelta);
    const float lastIntensity = last.Intensity / 255.0f;
    old->FinishedAddingSkids();
    SkidSet *next = CreateNewSkidSet(this, &lastPoint, &lastDelta, terrain, lastIntensity);
    if (next)
        next->AddSegment(point, delta, false, intensity);
    // This may be null, in which case the next MakeSkid call tries to start a set again.
    pSkidSet = next;
}

void SkidMaker::MakeNoSkid()
{
    if (pSkidSet)
        pSkidSet->FinishedAddingSkids();
}

// --- Sets

void *SkidSet::operator new(size_t bytes) noexcept
{
    // As this operator is noexcept, returning null makes the new expression yield null without
    // running the constructor; CreateNewSkidSet relies on that.
    if (!SkidSetSlotPool || static_cast<int>(bytes) > SkidSetSlotPool->SlotSize)
        return nullptr;
    return bMalloc(SkidSetSlotPool);
}

void SkidSet::operator delete(void *slot)
{
    if (slot && SkidSetSlotPool)
        bFree(SkidSetSlotPool, slot);
}

SkidSet::SkidSet(SkidMaker *maker, bVector3 *point, bVector3 *delta, int terrain, float intensity)
    : LastNormal(0.0f, 0.0f, 0.0f), LastSegmentLength(0.0f), pClan(nullptr), pClanNode(nullptr), pSkidMaker(maker),
      TheTerrainType(terrain), Position(*point), BBoxMax(*point), BBoxMin(*point), SkidSegments{}, NumSkidSegments(0),
      BBoxCentre(*point)
{
    bInitializeBoundingBox(&BBoxMin, &BBoxMax, point);
    pClan = GetClan(point);
    // Without a clan node the set stays empty and pClanNode stays null, which is how
    // CreateNewSkidSet recognises a set it has to throw away.
    if (pClan)
        pClanNode = pClan->SkidSetList.AddTail(this);
    if (pClanNode)
        AddSegment(point, delta, false, intensity);
}

SkidSet::~SkidSet()
{
    // An evicted set may still be its maker's open one. Going through the maker clears its
    // pSkidSet, which would otherwise be left pointing at a freed slot.
    if (pSkidMaker)
        pSkidMaker->MakeNoSkid();
    if (pClan && pClanNode)
    {
        pClan->SkidSetList.bTList<bPNode>::Remove(pClanNode);
        bPNode::Free(pClanNode);
    }
    pClan = nullptr;
    pClanNode = nullptr;
}

// Thins the incoming points so that 8 sections cover a long mark. The first two points are
// appended as they come; from the third on, the bend against the last segment's direction and the
// length gathered so far decide whether the last section moves or a new one is added.
int SkidSet::AddSegment(bVector3 *point, bVector3 *delta, bool, float intensity)
{
    const int n = NumSkidSegments;
    float len = 0.0f;
    bVector3 dir(0.0f, 0.0f, 0.0f);
    if (n > 0)
    {
        bVector3 last;
        SkidSegments[n - 1].GetPoints(&last, nullptr);
        const bVector3 d = *point - last;
        const float sq = bDot(&d, &d);
        len = sq <= kZeroLengthSquared ? 0.0f : std::sqrt(sq);
        if (len > 0.0f)
            dir = d * (1.0f / len);
    }
    bool move = false;
    if (n > 1)
    {
        // Both directions are unit vectors, so this is 1 - cos of the turn: the 0.2 limit is
        // passed at about 37 degrees, and the 0.002 limit at about 3.6.
        const float bend = 1.0f - bDot(&dir, &LastNormal);
        const float total = LastSegmentLength + len;
        if (bend > kTooSharpBend)
        {
            FinishedAddingSkids();
            return 0;
        }
        // A short or straight run is extended until it would exceed 3 units. With 2.0 gathered, a
        // straight step of 0.5 moves the section (2.5), and a further 0.6 would make 3.1, so it
        // starts a new one.
        move = (total < kShortSegment || bend < kStraightBend) && !(total > kLongestMovedSegment);
    }
    SkidSegment *target;
    if (move)
    {
        // LastNormal is left as it was, so a slow curve is measured against the direction in which
        // the segment began and cannot creep round unnoticed.
        target = &SkidSegments[n - 1];
        LastSegmentLength += len;
    }
    else
    {
        // Tested only when a section has to be appended: a full set still takes points that move
        // its last section.
        if (n == kNumSkidSegments)
            return 1;
        target = &SkidSegments[n];
        NumSkidSegments = n + 1;
        if (NumSkidSegments > 1)
            LastNormal = dir;
        LastSegmentLength = len;
    }
    target->SetPoints(point, delta);
    target->Intensity = IntensityByte(intensity);
    bExpandBoundingBox(&BBoxMin, &BBoxMax, point, len);
    // The clan's box has to grow with the set's, or culling the clan by its box could hide a mark
    // that reaches outside it.
    if (pClan)
        bExpandBoundingBox(&pClan->BBoxMin, &pClan->BBoxMax, &BBoxMin, &BBoxMax);
    BBoxCentre = (BBoxMin + BBoxMax) * 0.5f;
    return 0;
}

// Closes the set to new points while leaving it on both lists, so it goes on being drawn until it
// is evicted or deleted. A second call does nothing.
void SkidSet::FinishedAddingSkids()
{
    if (!pSkidMaker)
        return;
    pSkidMaker->pSkidSet = nullptr;
    pSkidMaker = nullptr;
}

void SkidSet::Render(eView *view, unsigned char fade)
{
    TextureInfo *texture =
        TheTerrainType >= 0 && TheTerrainType < kNumSkidTerrainTypes ? SkidTextureInfo[TheTerrainType] : nullptr;
    if (!texture)
        return;
    // Neighbouring sections share a quad, so n sections give n - 1 quads and a set with a single
    // section draws nothing.
    for (int k = 0; k + 1 < NumSkidSegments; ++k)
    {
        const SkidSegment &from = SkidSegments[k];
        const SkidSegment &to = SkidSegments[k + 1];
        ePoly poly;
        // The corners run round the quad: 0 and 3 are the left and right of the earlier section, 1
        // and 2 those of the later one. The colours below follow the same order, so the alpha
        // blends along the mark.
        from.GetEndPoints(&poly.Vertices[0], &poly.Vertices[3]);
        to.GetEndPoints(&poly.Vertices[1], &poly.Vertices[2]);
        for (bVector3 &v : poly.Vertices)
            Lifted(&v);
        const uint32_t a = SkidColour(SectionAlpha(from.Intensity, fade));
        const uint32_t b = SkidColour(SectionAlpha(to.Intensity, fade));
        poly.Colours[0] = a;
        poly.Colours[1] = b;
        poly.Colours[2] = b;
        poly.Colours[3] = a;
        view->Render(&poly, texture, &eMathIdentityMatrix, 0, 0.0f);
    }
}

// --- The pool and the list

void InitSkids(int numSets)
{
    // A repeated call keeps the existing pool, whatever numSets says, and just looks the texture
    // up again.
    if (!SkidSetSlotPool)
    {
        SkidSetSlotPool = bNewSlotPool(sizeof(SkidSet), numSets, "SkidSetSlotPool", GetVirtualMemoryAllocParams());
        if (SkidSetSlotPool)
            SkidSetSlotPool->ClearFlag(SLOTPOOL_FLAG_OVERFLOW_IF_FULL);
    }
    TextureInfo *texture = GetTextureInfo(bStringHash("SKID_ROAD"), 1, 0);
    for (TextureInfo *&entry : SkidTextureInfo)
        entry = texture;
}

void CloseSkids()
{
    // The sets go before the pool, since their operator delete hands the slots back to it.
    DeleteAllSkids();
    if (SkidSetSlotPool)
        bDeleteSlotPool(SkidSetSlotPool);
    SkidSetSlotPool = nullptr;
    for (TextureInfo *&entry : SkidTextureInfo)
        entry = nullptr;
}

SkidSet *CreateNewSkidSet(SkidMaker *maker, bVector3 *point, bVector3 *delta, int terrain, float intensity)
{
    if (!SkidSetSlotPool)
        return nullptr;
    // Makes room by dropping the tail, the set that has gone longest without being created or
    // drawn.
    if (bIsSlotPoolFull(SkidSetSlotPool) && !SkidSetList.IsEmpty())
        DeleteThisSkid(SkidSetList.GetTail());
    SkidSet *set = new SkidSet(maker, point, delta, terrain, intensity);
    if (!set)
        return nullptr;
    if (!set->pClanNode)
    {
        // Unfiled, a set would never be drawn or evicted with a clan.
        set->pSkidMaker = nullptr;
        delete set;
        return nullptr;
    }
    SkidSetList.AddHead(set);
    return set;
}

void DeleteThisSkid(SkidSet *set)
{
    if (!set)
        return;
    // Takes the set off the global list; the destructor takes it off its clan's list.
    SkidSetList.Remove(set);
    delete set;
}

void DeleteAllSkids()
{
    while (!SkidSetList.IsEmpty())
        DeleteThisSkid(SkidSetList.GetTail());
}

// --- Drawing

unsigned char SkidFadeForPixelSize(int pixels)
{
    if (pixels > kFadeStartPixels)
        return 0;
    // Rises as the set shrinks: 10 pixels gives 0, 7 gives 128 and 5 gives 213. At 4 the sum is
    // 256, which the mask turns into 0, so RenderSkids has to skip sets of 4 pixels or fewer
    // before asking.
    const int fade = static_cast<int>(256.0f - static_cast<float>(pixels - kCullPixels) * kFadePerPixel);
    return static_cast<unsigned char>(fade & 0xFF);
}

void RenderSkids(eView *view, Clan *clan)
{
    if (!view || !clan || !view->pCamera)
        return;
    const bVector3 &camera = *view->pCamera->GetPosition();
    for (bPNode *node = clan->SkidSetList.GetHead(); !clan->SkidSetList.EndOfList(node); node = node->GetNext())
    {
        SkidSet *set = static_cast<SkidSet *>(node->GetObject());
        if (view->GetVisibleState(&set->BBoxMin, &set->BBoxMax, nullptr) == EVISIBLESTATE_NOT)
            continue;
        // The pixel size of a unit length at the set's distance.
        const int pixels = view->GetPixelSize(1.0f, bDistBetween(&set->BBoxCentre, &camera));
        if (pixels <= kCullPixels)
            continue;
        set->Render(view, SkidFadeForPixelSize(pixels));
        // Moves a drawn set away from the eviction end. The walk follows the clan's own nodes, so
        // relinking the set in SkidSetList does not disturb it.
        SkidSetList.Remove(set);
        SkidSetList.AddHead(set);
    }
}
