/*
 * Keeps the weather regions of loaded track chunks in one list per type and answers fog and bloom
 * queries for a view's camera. The loader swaps the records in place and links the records
 * themselves, so the chunk's memory must stay put until the unloader has unlinked them. A fog
 * query measures the regions of one type, turns their effects into shares and sums their settings;
 * these steps share the effect field and must run in that order. The bloom query sorts its list by
 * distance and picks the nearest region ahead. Both store the camera position in cPos.
 */
#include "track/weather_region.h"

#include "base/bmath.h"
#include "base/chunk.h"
#include "camera/camera.h"
#include "camera/camera_mover.h"
#include "core/debug.h"
#include "data/resource_file.h"
#include "render/eview.h"
#include "track/track_chunk_loaders.h"

#include <cmath>

eList32 RegionLists[NUM_REGION_TYPES];
int RegionCount[NUM_REGION_TYPES];
// Camera position of the latest query. DepthRegion measures from it, so it must be set before a
// sort.
bVector3 cPos(0.0f, 0.0f, 0.0f);

float BaseFogFalloff = 0.62f;
float BaseFogFalloffX = 0.31f;
float BaseFogFalloffY = 1.3f;
float BaseWeatherFogStart = 212.0f;
float BaseWeatherFog = 0.74f;
int BaseWeatherFogColourR = 75;
int BaseWeatherFogColourG = 105;
int BaseWeatherFogColourB = 110;
// Nonzero makes CalculateRegionInfo answer with the Base values above, without looking at view or
// type.
int FogControlOverRide = 0;

namespace
{
constexpr unsigned int kFogColourValid = 0x80000000u;
constexpr unsigned int kInFully = 1;
constexpr unsigned int kInFalloff = 2;
constexpr unsigned int kOutside = 4;
// Starting distance of the bloom search; a bloom this far away or farther is never chosen.
constexpr float kNoBloomYet = 99999.0f;

// What the previous query answered, for the change report.
struct LastFog
{
    // False until the first query, which therefore reports a change whatever it finds.
    bool valid = false;
    unsigned int colour = 0;
    float power = 0.0f;
    float start = 0.0f;
} Last;

GenericRegion *First(const eList32 &list)
{
    return list.IsEmpty() ? nullptr : static_cast<GenericRegion *>(list.GetHead());
}

GenericRegion *Next(const eList32 &list, const GenericRegion *r)
{
    eNode32 *n = r->Next.Get();
    return list.EndOfList(n) ? nullptr : static_cast<GenericRegion *>(n);
}

// Walks the lists rather than trusting a record's links: those of a record never listed are
// whatever the file held.
bool IsListed(const GenericRegion *region)
{
    for (const eList32 &list : RegionLists)
        for (GenericRegion *r = First(list); r != nullptr; r = Next(list, r))
            if (r == region)
                return true;
    return false;
}

bool Within(const GenericRegion *r, const GenericRegion *regions, int count)
{
    return r >= regions && r < regions + count;
}

bool AnyListedWithin(const GenericRegion *regions, int count)
{
    for (const eList32 &list : RegionLists)
        for (GenericRegion *r = First(list); r != nullptr; r = Next(list, r))
            if (Within(r, regions, count))
                return true;
    return false;
}

void UnlinkWithin(const GenericRegion *regions, int count)
{
    for (eList32 &list : RegionLists)
        for (GenericRegion *r = First(list); r != nullptr;)
        {
            // Fetched first, because Remove takes r out of the chain the walk follows.
            GenericRegion *next = Next(list, r);
            if (Within(r, regions, count))
                r->Remove();
            r = next;
        }
}

void Refuse(const bChunk *chunk, int offset, const char *reason)
{
    PRINT_string(PRINT_ALERT, "WeatherMan: chunk 0x%08X refused at offset %d: %s\n", chunk->GetID(), offset, reason);
    NoteChunkRefused();
}

// The chunk's regions when its header holds; null when it does not. Loading swaps the header
// first and reports a fault; unloading finds the same fault again and says nothing.
GenericRegion *Regions(bChunk *chunk, bool loading, int *count)
{
    *count = 0;
    // Alignment padding before the header, so that reported offsets count from the start of the
    // chunk's data.
    const int at = static_cast<int>(chunk->GetAlignedData(16) - chunk->GetData());
    const int size = chunk->GetAlignedSize(16);
    if (size < static_cast<int>(sizeof(WeatherManHeader)))
    {
        if (loading)
            Refuse(chunk, at, "no room for the header");
        return nullptr;
    }
    WeatherManHeader *header = reinterpret_cast<WeatherManHeader *>(chunk->GetAlignedData(16));
    // The header is swapped in place, once. Unloading finds it already in native order, and a
    // second swap would spoil it.
    if (loading)
    {
        bPlatEndianSwap(&header->Version);
        bPlatEndianSwap(&header->NumRegions);
    }
    if (header->Version != kWeatherManVersion)
    {
        if (loading)
            Refuse(chunk, at + 8, "not version 2");
        return nullptr;
    }
    // Dividing the space, rather than multiplying the file's count by the record size, means a
    // huge count cannot overflow past the check.
    const int room = (size - static_cast<int>(sizeof(WeatherManHeader))) / static_cast<int>(sizeof(GenericRegion));
    if (header->NumRegions < 0 || header->NumRegions > room)
    {
        if (loading)
            Refuse(chunk, at + 12, "more regions than the chunk holds");
        return nullptr;
    }
    *count = header->NumRegions;
    return reinterpret_cast<GenericRegion *>(header + 1);
}

// Safe truncation toward zero of a colour term (file data may give any weight).
int Truncate(float v)
{
    // Converting an out-of-range float to int is undefined. NaN fails both comparisons and gives 0
    // as well.
    return v > -65536.0f && v < 65536.0f ? static_cast<int>(v) : 0;
}

unsigned int ClampByte(int v)
{
    return v < 0 ? 0u : v > 255 ? 255u : static_cast<unsigned int>(v);
}

void FillOverride(RegionQuery &q)
{
    q.FogFalloff = BaseFogFalloff;
    q.FogFalloffX = BaseFogFalloffX;
    q.FogFalloffY = BaseFogFalloffY;
    q.DistFogStart = BaseWeatherFogStart;
    q.DistFogPower = BaseWeatherFog;
    // Red is the low byte: 75, 105, 110 pack to 0x6E694B, and with the valid bit to 0x806E694B.
    // The mask keeps the top byte free for that bit.
    const unsigned int rgb =
        (static_cast<unsigned int>(BaseWeatherFogColourB) << 16 |
         static_cast<unsigned int>(BaseWeatherFogColourG) << 8 | static_cast<unsigned int>(BaseWeatherFogColourR)) &
        0xFFFFFFu;
    q.DistFogColour = kFogColourValid | rgb;
}

// Sets each region's effect and inFlags from its horizontal distance to the camera.
void Measure(GenericRegion *r, const bVector3 &camera)
{
    const float dx = camera.x - r->PositionX;
    const float dy = camera.y - r->PositionY;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d >= r->Radius)
    {
        r->inFlags = kOutside;
        r->effect = 0.0f;
        return;
    }
    // Radius 100 with a falloff start of 60 and the camera at 70 gives f = 0.25 and effect 0.75.
    // The division is reached only with start <= d < Radius, so the divisor is above 0.
    const float f = d < r->FarFalloffStart ? 0.0f : (d - r->FarFalloffStart) / (r->Radius - r->FarFalloffStart);
    r->effect = 1.0f - f;
    r->inFlags = f == 0.0f ? kInFully : kInFalloff;
}

// Each region's effect times its modifier as a share of the total; a region whose share is not
// a number (bad file data) has none.
void Normalise(const eList32 &list)
{
    // Effects 0.75 and 0.25 with modifiers 1 and 2 become 0.75 and 0.5, then shares 0.6 and 0.4. A
    // lone region with a positive modifier gets share 1 even near its edge, so falloff matters
    // only where regions overlap. The modifier is applied in place, so a new Measure must precede
    // each run.
    float total = 0.0f;
    for (GenericRegion *r = First(list); r != nullptr; r = Next(list, r))
    {
        r->effect *= r->modifier;
        if (!std::isfinite(r->effect))
            r->effect = 0.0f;
        total += r->effect;
    }
    // A total of 0, as when the camera is outside every region, would divide by zero; all shares
    // become 0 instead.
    const bool usable = total != 0.0f && std::isfinite(total);
    for (GenericRegion *r = First(list); r != nullptr; r = Next(list, r))
        r->effect = usable ? r->effect / total : 0.0f;
}

// The weighted sums. Each colour channel is clamped to a byte: weights from a bad file (negative
// modifiers) could otherwise carry a channel into its neighbour.
void Sum(RegionQuery &q, const eList32 &list)
{
    int rgb[3] = {};
    float best = 0.0f;
    for (GenericRegion *r = First(list); r != nullptr; r = Next(list, r))
    {
        const float w = r->effect;
        q.FogFalloff += r->FogFalloff * w;
        q.FogFalloffX += r->FogFalloffX * w;
        q.FogFalloffY += r->FogFalloffY * w;
        q.DistFogStart += r->FogStart * w;
        q.DistFogPower += r->Intensity * w;
        // c = 0 is the low byte, red. Each region's term is truncated before adding, so a blended
        // channel can come out slightly below the exact sum.
        for (int c = 0; c < 3; ++c)
            rgb[c] += Truncate(static_cast<float>((r->FogColour >> (8 * c)) & 0xFF) * w);
        // Strictly greater, so the earlier of two equal regions is kept. With no positive share,
        // region keeps its reset value.
        if (w > best)
        {
            best = w;
            q.region = r;
        }
    }
    q.DistFogColour = kFogColourValid | ClampByte(rgb[2]) << 16 | ClampByte(rgb[1]) << 8 | ClampByte(rgb[0]);
}

void Blend(RegionQuery &q, eView *view, RegionType type)
{
    // Set before the early return, so a query without a camera or with a bad type still gives a
    // colour marked valid, with black as its value.
    q.DistFogColour = kFogColourValid;
    Camera *camera = view != nullptr ? view->GetCamera() : nullptr;
    if (camera == nullptr || type < 0 || type >= NUM_REGION_TYPES)
        return;
    cPos = *camera->GetPosition();
    const eList32 &list = RegionLists[type];
    for (GenericRegion *r = First(list); r != nullptr; r = Next(list, r))
        Measure(r, cPos);
    Normalise(list);
    Sum(q, list);
}

// Stable insertion sort, nearest to cPos first.
void SortByDepth(eList32 &list)
{
    GenericRegion *r = First(list);
    while (r != nullptr)
    {
        // Taken before r moves, since r's links afterwards lead through its new place.
        GenericRegion *next = Next(list, r);
        eNode32 *at = r->Prev.Get();
        // Walks back past records farther away than r. DepthRegion is true for equal distances,
        // which stops the walk and keeps ties in order. Distances 30, 10, 20 become 10, 30, 20 and
        // then 10, 20, 30.
        while (!list.EndOfList(at) && !DepthRegion(static_cast<GenericRegion *>(at), r))
            at = at->Prev.Get();
        if (at != r->Prev.Get())
        {
            r->Remove();
            // The walk may stop at a record or at the list's own end; in both cases the node after
            // it is the one r belongs in front of.
            r->AddBefore(at->Next.Get());
        }
        r = next;
    }
}
} // namespace

void GenericRegion::EndianSwap()
{
    // Covers the values read from the file. The list links are cleared by the loader, and effect
    // and inFlags are computed by each query. A second call would undo the first.
    bPlatEndianSwap(&Type);
    bPlatEndianSwap(&FogColour);
    bPlatEndianSwap(&FogStart);
    bPlatEndianSwap(&Parameter1);
    bPlatEndianSwap(&PositionX);
    bPlatEndianSwap(&PositionY);
    bPlatEndianSwap(&PositionZ);
    bPlatEndianSwap(&Radius);
    bPlatEndianSwap(&Intensity);
    bPlatEndianSwap(&FarFalloffStart);
    bPlatEndianSwap(&FogFalloff);
    bPlatEndianSwap(&FogFalloffX);
    bPlatEndianSwap(&FogFalloffY);
    bPlatEndianSwap(&NameHash);
    bPlatEndianSwap(&GroupNameHash);
    bPlatEndianSwap(&Shape);
    bPlatEndianSwap(&Blend);
    bPlatEndianSwap(&modifier);
}

void AddRegion(GenericRegion *region)
{
    // Rain without intensity is filed as a tunnel. The test reads Type and Intensity, so the
    // record must already be swapped.
    if (region->Type == REGION_RAIN && region->Intensity == 0.0f)
        region->Type = REGION_TUNNEL;
    // Below 0 as well as above 8: the kind indexes the lists.
    if (region->Type < 0 || region->Type >= NUM_REGION_TYPES)
        return;
    RegionLists[region->Type].AddTail(region);
    ++RegionCount[region->Type];
}

void RemoveRegion(GenericRegion *region)
{
    // Unlinking a record that was never listed would write through stale links. RegionCount is
    // left as it is.
    if (IsListed(region))
        region->Remove();
}

bool DepthRegion(GenericRegion *a, GenericRegion *b)
{
    const bVector3 pa = a->GetPosition();
    const bVector3 pb = b->GetPosition();
    // Equal distances give true; the stable order of SortByDepth depends on that.
    return bDistBetween(&pa, &cPos) <= bDistBetween(&pb, &cPos);
}

bool RegionQuery::CalculateRegionInfo(eView *view, RegionType type, int)
{
    *this = RegionQuery();
    if (FogControlOverRide)
        FillOverride(*this);
    else
        Blend(*this, view, type);
    // An exact comparison with the query before this one, whichever view or type it was for.
    // Falloff values and region are not compared, so a change in those alone is not reported.
    const bool changed =
        !Last.valid || Last.colour != DistFogColour || Last.power != DistFogPower || Last.start != DistFogStart;
    Last = LastFog{true, DistFogColour, DistFogPower, DistFogStart};
    return changed;
}

GenericRegion *GetClosestRegionInView(eView *view, bVector3 *position, float *facing)
{
    Camera *camera = view != nullptr ? view->GetCamera() : nullptr;
    if (camera == nullptr)
        return nullptr;
    cPos = *camera->GetPosition();
    // Sorted before the checks below, so the list ends up in depth order even when no region is
    // returned.
    SortByDepth(RegionLists[REGION_BLOOM]);
    CameraMover *mover = view->GetCameraMover();
    if (mover == nullptr || mover->GetTarget() == nullptr)
        return nullptr;
    const bVector3 direction = *camera->GetDirection();
    GenericRegion *winner = nullptr;
    float nearest = kNoBloomYet;
    const eList32 &list = RegionLists[REGION_BLOOM];
    for (GenericRegion *r = First(list); r != nullptr; r = Next(list, r))
    {
        const bVector3 p = r->GetPosition();
        const bVector3 to(p.x - cPos.x, p.y - cPos.y, p.z - cPos.z);
        bVector3 unit;
        bNormalize(&unit, &to);
        const float dot = bDot(&unit, &direction);
        const float distance = bLength(&to);
        // A region counts only when less than 90 degrees off the camera's direction. The negated
        // test rejects a NaN distance too.
        if (dot <= 0.0f || !(distance < nearest))
            continue;
        nearest = distance;
        winner = r;
        // Written for each nearer candidate, so it ends up as the winner's value; with no winner
        // the caller's variable is untouched.
        if (facing != nullptr)
            *facing = dot;
    }
    if (winner != nullptr && position != nullptr)
        *position = winner->GetPosition();
    return winner;
}

int LoaderWeatherMan(bChunk *chunk)
{
    // 0 means the chunk is of another kind. A chunk of this kind gives 1 even when it was refused.
    if (chunk->GetID() != BCHUNK_WEATHER_MAN)
        return 0;
    int count;
    GenericRegion *regions = Regions(chunk, true, &count);
    // Loaded twice: listing the records again would loop their lists.
    if (count == 0 || AnyListedWithin(regions, count))
        return 1;
    for (int i = 0; i < count; ++i)
    {
        GenericRegion *r = &regions[i];
        // Swapping comes first because AddRegion reads Type and Intensity. The links are cleared
        // next, as their file contents mean nothing in memory. A record with an unknown type then
        // stays unlisted.
        r->EndianSwap();
        r->Next = nullptr;
        r->Prev = nullptr;
        AddRegion(r);
    }
    return 1;
}

int UnloaderWeatherMan(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_WEATHER_MAN)
        return 0;
    int count;
    // Loading is false here: the header was swapped at load, and a fault was already reported
    // then.
    GenericRegion *regions = Regions(chunk, false, &count);
    // The counts stay as they were, as the system has it: nothing here reads them.
    if (count > 0)
        UnlinkWithin(regions, count);
    return 1;
}
