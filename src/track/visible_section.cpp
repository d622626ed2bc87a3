/*
 * Links section outlines, drivable sections, loading sections and overlays from loaded chunks into
 * lists, and uses them to tell which section lies at a point and what must be loaded for it.
 * Records are byte-swapped and linked in place, so chunk memory must stay put while they are
 * listed. Drivable sections look up their outlines as they load, which makes the order inside the
 * container matter. Point look-ups move a hit to the front of its list, so list order carries no
 * meaning. Overlays edit the visible lists of drivable sections and record the opposite of each
 * change for later undoing.
 */
#include "track/visible_section.h"

#include "base/bmath.h"
#include "base/bstring.h"
#include "base/chunk.h"
#include "core/debug.h"
#include "data/resource_file.h"
#include "track/scenery.h"
#include "track/track_streamer.h"

#include <cstring>
#include <initializer_list>

// Added to a full-detail section number to get its low-detail partner: with 10, 304 leads to 314.
// LoadInfo replaces the value with the one from the track data.
int ScenerySectionLODOffset = 10;
VisibleSectionManager TheVisibleSectionManager;

const VisibleGroupInfo VisibleGroupInfoTable[NUM_VISIBLE_GROUP_INFOS] = {
    {"BARRIER_", false},       {"BARRIERS_", false}, {"PLAYER_BARRIERS_", false},
    {"SCENERY_GROUP_", false}, {"FREE_ROAM", false},
};

namespace
{
constexpr float kClosestBoundaryStart = 9999999.0f;
// A point held by no outline still belongs to the closest one when it is nearer than this, which
// bridges narrow gaps between neighbours.
constexpr float kClosestBoundaryLimit = 0.1f;

// Reports bad data and returns; the caller decides whether to skip one record or give up the
// chunk. The offset counts bytes from the start of the chunk's data.
void Refuse(bChunk *chunk, int offset, const char *reason)
{
    PRINT_string(PRINT_ALERT, "VisibleSections: chunk 0x%08X refused at offset %d: %s\n", chunk->GetID(), offset,
                 reason);
    NoteChunkRefused();
}

// Letters "A" to "T" below the low-detail offset.
bool IsFullDetailScenerySection(int number)
{
    // The last two digits decide: with an offset of 10, 304 can pass, while 300 and 310 cannot.
    const int n = number % 100;
    return IsScenerySectionLetter(number) && n > 0 && n < ScenerySectionLODOffset;
}

// Puts a hit where the next look-up tries first. The node's links change, so a caller walking the
// list must stop after this.
void MoveToFront(eList32 *list, eNode32 *node)
{
    node->Remove();
    list->AddHead(node);
}

// The result must be tested with EndOfList before it is read, as an empty list has no record to
// give.
template <typename T>
T *First(const eList32 &list)
{
    return static_cast<T *>(list.GetHead());
}

template <typename T>
T *Next(const T *node)
{
    return static_cast<T *>(node->Next.Get());
}

// The distance to the outline when some edge lies within limit; false (limit) otherwise, so
// that a boundary farther than the limit never ties with one at it.
bool MeasureDistanceOutside(const VisibleSectionBoundary &b, const bVector2 *point, float limit, float *distance)
{
    *distance = limit;
    // A point outside the box grown by limit cannot be within limit of an edge, so the costly edge
    // tests are skipped.
    const bVector2 grownMin(b.BBoxMin.x - limit, b.BBoxMin.y - limit);
    const bVector2 grownMax(b.BBoxMax.x + limit, b.BBoxMax.y + limit);
    if (!bBoundingBoxIsInside(&grownMin, &grownMax, point, 0.0f))
        return false;
    if (b.IsPointInside(point))
    {
        *distance = 0.0f;
        return true;
    }
    bool measured = false;
    for (int i = 0; i < b.NumPoints; ++i)
    {
        // The modulo joins the last point to the first, closing the outline. With no points the
        // loop does not run and nothing counts as measured.
        const float d = bDistToLine(point, &b.Points[i], &b.Points[(i + 1) % b.NumPoints]);
        // An edge exactly at the limit counts as measured, which lets FindClosestBoundary see a
        // tie and settle it.
        if (d <= *distance)
        {
            *distance = d;
            measured = true;
        }
    }
    return measured;
}

// Numbers already present are ignored, and so are new ones once the array is full, so count cannot
// pass capacity.
void AppendOnce(short number, short *out, int capacity, int *count)
{
    for (int i = 0; i < *count; ++i)
        if (out[i] == number)
            return;
    if (*count < capacity)
        out[(*count)++] = number;
}
} // namespace

bool MyIsPointInPoly(const bVector2 *point, const bVector2 *points, int count)
{
    // Each edge crossed by a ray from the point towards larger x flips the answer. In a square
    // from (0,0) to (4,4), the point (1,2) crosses the right edge but not the left, one flip, so
    // it is inside. With no points the answer stays false.
    bool inside = false;
    const float x = point->x;
    const float y = point->y;
    for (int i = 0, j = count - 1; i < count; j = i++)
    {
        const bVector2 &pi = points[i];
        const bVector2 &pj = points[j];
        // Each edge includes its lower end and excludes its upper one, so a corner that the ray
        // passes through is not counted twice. A level edge fails both tests, which also keeps the
        // division from meeting equal y values.
        if (((pi.y <= y && y < pj.y) || (pj.y <= y && y < pi.y)) &&
            x < (pj.x - pi.x) * (y - pi.y) / (pj.y - pi.y) + pi.x)
            inside = !inside;
    }
    return inside;
}

bool VisibleSectionBoundary::IsPointInside(const bVector2 *point) const
{
    // The cheap box test comes first and spares most far points the walk over the edges.
    return bBoundingBoxIsInside(&BBoxMin, &BBoxMax, point, 0.0f) && MyIsPointInPoly(point, Points, NumPoints);
}

// Gives 0 inside, the distance to the nearest edge within limit, and limit itself otherwise, so a
// result equal to limit may also mean farther away.
float VisibleSectionBoundary::GetDistanceOutside(const bVector2 *point, float limit) const
{
    float distance;
    MeasureDistanceOutside(*this, point, limit, &distance);
    return distance;
}

// False covers both a full list and a number already present; ApplyOverlay relies on this to
// record real changes only. The number goes to the end, so the caller has to sort afterwards.
bool DrivableScenerySection::AddVisibleSection(int sectionNumber)
{
    if (NumVisibleSections >= MaxVisibleSections || IsSectionVisible(sectionNumber))
        return false;
    VisibleSections[NumVisibleSections++] = static_cast<short>(sectionNumber);
    // A high-water mark: it does not drop when sections are removed.
    if (NumVisibleSections > MostVisibleSections)
        MostVisibleSections = static_cast<signed char>(NumVisibleSections);
    return true;
}

bool DrivableScenerySection::RemoveVisibleSection(int sectionNumber)
{
    for (int i = 0; i < NumVisibleSections; ++i)
    {
        if (VisibleSections[i] != sectionNumber)
            continue;
        // Shifting the rest down keeps the order: 3, 5, 9 without 5 becomes 3, 9, 0 with a length
        // of 2.
        for (int j = i; j < NumVisibleSections - 1; ++j)
            VisibleSections[j] = VisibleSections[j + 1];
        VisibleSections[--NumVisibleSections] = 0;
        return true;
    }
    return false;
}

bool DrivableScenerySection::IsSectionVisible(int sectionNumber) const
{
    for (int i = 0; i < NumVisibleSections; ++i)
        if (VisibleSections[i] == sectionNumber)
            return true;
    return false;
}

// Ascending bubble sort that ends after a pass without a swap. Equal neighbours must not be
// swapped, or that pass would never come.
void DrivableScenerySection::SortVisibleSections()
{
    for (bool swapped = true; swapped;)
    {
        swapped = false;
        for (int i = 0; i + 1 < NumVisibleSections; ++i)
        {
            if (VisibleSections[i] <= VisibleSections[i + 1])
                continue;
            const short t = VisibleSections[i];
            VisibleSections[i] = VisibleSections[i + 1];
            VisibleSections[i + 1] = t;
            swapped = true;
        }
    }
}

VisibleSectionManager::VisibleSectionManager()
{
    for (eList32 *list : {&DrivableBoundaryList, &NonDrivableBoundaryList, &DrivableSectionList, &LoadingSectionList,
                          &OverlayList, &VisibleTextureSectionList, &SuperScenerySectionList,
                          &OverrideSectionObjectList, &GeometryUsedInSectionInfoList, &TextureUsedInSectionInfoList})
        list->Init();
    // All records start out spare; AllocateUserInfo takes them from this list and
    // UnallocateUserInfo puts them back.
    for (VisibleSectionUserInfo &info : UserInfoStorageTable)
        UnallocatedUserInfoList.AddTail(&info);
}

// ---- loading

int VisibleSectionManager::Loader(bChunk *chunk)
{
    // A result of 1 means the chunk belongs to this manager, not that its data was accepted:
    // refused chunks return 1 too.
    if (chunk->GetID() == BCHUNK_VISIBLE_SECTION_MANAGER)
        return LoadContainer(chunk);
    if (chunk->GetID() == BCHUNK_VISIBLE_SECTION_OVERLAY)
        return LoadOverlay(chunk);
    return 0;
}

int VisibleSectionManager::LoadContainer(bChunk *chunk)
{
    // Loaded twice, its records would be linked into the lists twice.
    if (pBoundaryChunks == chunk)
        return 1;
    // Clear resets this, so the same chunk can be loaded again after an unload.
    pBoundaryChunks = chunk;
    char *const end = chunk->GetData() + chunk->GetSize();
    // Goes on only while 8 bytes remain, so a sub-chunk's header is not read past the end of the
    // container.
    for (bChunk *sub = chunk->GetFirstChunk(); end - reinterpret_cast<char *>(sub) >= 8; sub = sub->GetNext())
    {
        // A wrong size also makes the position of the next sub-chunk unknown, so the walk stops. A
        // misaligned one below is merely skipped, because its size still leads on.
        if (sub->GetSize() < 0 || sub->GetSize() > end - sub->GetData())
        {
            Refuse(chunk, static_cast<int>(reinterpret_cast<char *>(sub) - chunk->GetData()), "sub-chunk runs past it");
            break;
        }
        if (sub->GetSize() > 0 && !sub->VerifyAlignment(4))
        {
            Refuse(sub, 0, "data not 4-byte aligned");
            continue;
        }
        switch (sub->GetID())
        {
            case BCHUNK_VISIBLE_SECTION_INFO:
                LoadInfo(sub);
                break;
            // Must come before the drivable sections in the container, since those look their
            // outlines up while loading.
            case BCHUNK_VISIBLE_SECTION_BOUNDARIES:
                LoadBoundaries(sub);
                break;
            case BCHUNK_DRIVABLE_SCENERY_SECTIONS:
                LoadDrivableSections(sub);
                break;
            case BCHUNK_LOADING_SECTIONS:
                LoadLoadingSections(sub);
                break;
            default:
                break; // 0x34154 and the rest are skipped
        }
    }
    // Runs after the whole walk, also when some sub-chunks were refused, and so works with
    // whatever was listed.
    InitVisibleZones();
    RefreshTrackStreamer();
    return 1;
}

bool VisibleSectionManager::LoadInfo(bChunk *chunk)
{
    if (chunk->GetSize() < 8)
    {
        Refuse(chunk, 0, "no room for the info header");
        return false;
    }
    VisibleSectionManagerInfo *info = reinterpret_cast<VisibleSectionManagerInfo *>(chunk->GetData());
    bPlatEndianSwap(&info->LODOffset);
    bPlatEndianSwap(&info->NumSections);
    // The offset acts within the last two digits of a section number, so it has to stay below 100.
    if (info->LODOffset < 0 || info->LODOffset >= 100)
    {
        Refuse(chunk, 0, "low-detail offset outside 0 to 99");
        return false;
    }
    // The header takes 8 bytes and each number 2, so 100 sections need 208 bytes.
    if (info->NumSections < 0 || info->NumSections > MAX_DRIVABLE_SECTIONS_IN_REGION ||
        8 + 2 * info->NumSections > chunk->GetSize())
    {
        Refuse(chunk, 4, "more drivable sections than the chunk holds");
        return false;
    }
    for (int i = 0; i < info->NumSections; ++i)
        bPlatEndianSwap(&info->Sections[i]);
    // Set after all checks, so a refused chunk leaves the former info and offset in force.
    pInfo = info;
    ScenerySectionLODOffset = info->LODOffset;
    return true;
}

bool VisibleSectionManager::LoadBoundaries(bChunk *chunk)
{
    char *const data = chunk->GetData();
    const int size = chunk->GetSize();
    // Checked whole before any is listed, so a bad chunk leaves the lists as they were.
    for (int at = 0; at < size;)
    {
        VisibleSectionBoundary *b = reinterpret_cast<VisibleSectionBoundary *>(data + at);
        // The header must be known to fit before NumPoints is read from it.
        if (size - at < VisibleSectionBoundary::kHeaderSize)
        {
            Refuse(chunk, at, "no room for a boundary header");
            return false;
        }
        // A record's length depends on NumPoints, which is not among the swapped fields and can
        // therefore be read in this first pass.
        if (b->NumPoints < 0 || b->NumPoints > VISIBLE_SECTION_BOUNDARY_MAX_POINTS ||
            b->GetMemoryImageSize() > size - at)
        {
            Refuse(chunk, at + 10, "point count outside 0 to 16 or past the chunk");
            return false;
        }
        at += b->GetMemoryImageSize();
    }
    for (int at = 0; at < size;)
    {
        VisibleSectionBoundary *b = reinterpret_cast<VisibleSectionBoundary *>(data + at);
        bPlatEndianSwap(&b->SectionNumber);
        bPlatEndianSwap(&b->BBoxMin);
        bPlatEndianSwap(&b->BBoxMax);
        for (int i = 0; i < b->NumPoints; ++i)
            bPlatEndianSwap(&b->Points[i]);
        // Has to follow the swap, because AddBoundary picks the list by SectionNumber.
        AddBoundary(b);
        at += b->GetMemoryImageSize();
    }
    return true;
}

bool VisibleSectionManager::LoadDrivableSections(bChunk *chunk)
{
    char *const data = chunk->GetData();
    const int size = chunk->GetSize();
    for (int at = 0; at < size;)
    {
        DrivableScenerySection *d = reinterpret_cast<DrivableScenerySection *>(data + at);
        if (size - at < DrivableScenerySection::kHeaderSize)
        {
            Refuse(chunk, at, "no room for a drivable section header");
            return false;
        }
        // Records are used in place with 32-bit links: an odd capacity before one misplaces it.
        if (at % 4 != 0)
        {
            Refuse(chunk, at, "drivable section not 4-byte aligned");
            return false;
        }
        // The capacity, not the number of entries in use, sets the record's length, so it is
        // checked before stepping to the next record.
        if (d->MaxVisibleSections < 0 || d->MaxVisibleSections > DRIVABLE_SECTION_MAX_VISIBLE ||
            d->GetMemoryImageSize() > size - at)
        {
            Refuse(chunk, at + 15, "visible-list capacity outside 0 to 72 or past the chunk");
            return false;
        }
        // Swapped in a copy: the record stays untouched if the chunk is refused, and the second
        // pass swaps it exactly once.
        short count = d->NumVisibleSections;
        bPlatEndianSwap(&count);
        if (count < 0 || count > d->MaxVisibleSections)
        {
            Refuse(chunk, at + 16, "visible-list length past its capacity");
            return false;
        }
        at += d->GetMemoryImageSize();
    }
    for (int at = 0; at < size;)
    {
        DrivableScenerySection *d = reinterpret_cast<DrivableScenerySection *>(data + at);
        bPlatEndianSwap(&d->SectionNumber);
        bPlatEndianSwap(&d->NumVisibleSections);
        // Slots beyond the used length are left alone; AddVisibleSection writes them before they
        // are read.
        for (int i = 0; i < d->NumVisibleSections; ++i)
            bPlatEndianSwap(&d->VisibleSections[i]);
        // Null when no outline carries the number; the point look-up then passes over this
        // section.
        d->pBoundary = FindBoundary(d->SectionNumber);
        AddDrivableSection(d);
        at += d->GetMemoryImageSize();
    }
    return true;
}

bool VisibleSectionManager::LoadLoadingSections(bChunk *chunk)
{
    LoadingSection *sections = reinterpret_cast<LoadingSection *>(chunk->GetData());
    // Records have a fixed size, and a remainder too short for another one is ignored.
    const int count = chunk->GetSize() / static_cast<int>(sizeof(LoadingSection));
    for (int i = 0; i < count; ++i)
    {
        // Checked through swapped copies for all records first, so a bad count in a later record
        // does not leave earlier ones listed.
        short drivable = sections[i].NumDrivableSections;
        short extra = sections[i].NumExtraSections;
        bPlatEndianSwap(&drivable);
        bPlatEndianSwap(&extra);
        if (drivable < 0 || drivable > LOADING_SECTION_MAX_DRIVABLE || extra < 0 || extra > LOADING_SECTION_MAX_EXTRA)
        {
            Refuse(chunk, i * static_cast<int>(sizeof(LoadingSection)) + 24, "section count past its array");
            return false;
        }
    }
    for (int i = 0; i < count; ++i)
    {
        LoadingSection &s = sections[i];
        bPlatEndianSwap(&s.NumDrivableSections);
        bPlatEndianSwap(&s.NumExtraSections);
        for (int j = 0; j < s.NumDrivableSections; ++j)
            bPlatEndianSwap(&s.DrivableSections[j]);
        for (int j = 0; j < s.NumExtraSections; ++j)
            bPlatEndianSwap(&s.ExtraSections[j]);
        AddLoadingSection(&s);
    }
    return true;
}

int VisibleSectionManager::LoadOverlay(bChunk *chunk)
{
    if (chunk->GetSize() < VisibleSectionOverlay::kHeaderSize || !chunk->VerifyAlignment(4))
    {
        Refuse(chunk, 0, "no room for the overlay header, or not 4-byte aligned");
        return 1;
    }
    VisibleSectionOverlay *overlay = reinterpret_cast<VisibleSectionOverlay *>(chunk->GetData());
    // A listed overlay has already been swapped, so it must be recognised before its entry count
    // is read and swapped again.
    for (eNode32 *n = OverlayList.GetHead(); !OverlayList.EndOfList(n); n = n->Next)
        if (n == overlay)
            return 1; // listed already
    int entries = overlay->NumEntries;
    bPlatEndianSwap(&entries);
    // Each entry takes 6 bytes after the header, so both the table's limit and the chunk's size
    // bound the count.
    if (entries < 0 || entries > VISIBLE_SECTION_OVERLAY_MAX_ENTRIES ||
        VisibleSectionOverlay::kHeaderSize + 6 * entries > chunk->GetSize())
    {
        Refuse(chunk, 48, "more entries than the chunk holds");
        return 1;
    }
    overlay->NumEntries = entries;
    for (int i = 0; i < entries; ++i)
    {
        bPlatEndianSwap(&overlay->EntryTable[i].DrivableSectionNumber);
        bPlatEndianSwap(&overlay->EntryTable[i].SectionNumber);
    }
    OverlayList.AddTail(overlay);
    return 1;
}

int VisibleSectionManager::Unloader(bChunk *chunk)
{
    if (chunk->GetID() == BCHUNK_VISIBLE_SECTION_MANAGER)
    {
        Clear();
        return 1;
    }
    if (chunk->GetID() != BCHUNK_VISIBLE_SECTION_OVERLAY)
        return 0;
    // A refused overlay was never listed.
    if (chunk->GetSize() < VisibleSectionOverlay::kHeaderSize || !chunk->VerifyAlignment(4))
        return 1;
    VisibleSectionOverlay *overlay = reinterpret_cast<VisibleSectionOverlay *>(chunk->GetData());
    // Compares addresses only, so the overlay's contents are not used unless it is found in the
    // list.
    for (eNode32 *n = OverlayList.GetHead(); !OverlayList.EndOfList(n); n = n->Next)
    {
        if (n != overlay)
            continue;
        // The active overlay goes away undone, so nothing points at unloaded memory.
        if (pActiveOverlay == overlay)
            UnactivateOverlay();
        // The node's links are no longer valid for this walk after the removal, hence the break.
        overlay->Remove();
        break;
    }
    return 1;
}

// Full-detail numbers go to the drivable list, the one that point look-ups search; other outlines
// can be found by number only. The split uses the current ScenerySectionLODOffset, so the info
// must be loaded before the outlines.
bool VisibleSectionManager::AddBoundary(VisibleSectionBoundary *boundary)
{
    if (boundary->NumPoints < 0 || boundary->NumPoints > VISIBLE_SECTION_BOUNDARY_MAX_POINTS)
        return false;
    (IsFullDetailScenerySection(boundary->SectionNumber) ? DrivableBoundaryList : NonDrivableBoundaryList)
        .AddTail(boundary);
    return true;
}

// Later walks trust NumVisibleSections without checking it, so a section with bad counts is turned
// away here too.
bool VisibleSectionManager::AddDrivableSection(DrivableScenerySection *section)
{
    if (section->MaxVisibleSections < 0 || section->MaxVisibleSections > DRIVABLE_SECTION_MAX_VISIBLE ||
        section->NumVisibleSections < 0 || section->NumVisibleSections > section->MaxVisibleSections)
        return false;
    DrivableSectionList.AddTail(section);
    return true;
}

// Links the record itself, not a copy, so it must stay in memory while listed. On false it is left
// unlinked.
bool VisibleSectionManager::AddLoadingSection(LoadingSection *section)
{
    if (section->NumDrivableSections < 0 || section->NumDrivableSections > LOADING_SECTION_MAX_DRIVABLE ||
        section->NumExtraSections < 0 || section->NumExtraSections > LOADING_SECTION_MAX_EXTRA)
        return false;
    LoadingSectionList.AddTail(section);
    return true;
}

// Forgets the container's records without reading or freeing them, as their memory belongs to the
// chunk. Overlays come in chunks of their own and stay listed.
void VisibleSectionManager::Clear()
{
    pInfo = nullptr;
    pBoundaryChunks = nullptr;
    DrivableBoundaryList.Init();
    NonDrivableBoundaryList.Init();
    DrivableSectionList.Init();
    LoadingSectionList.Init();
}

// ---- look-ups

VisibleSectionBoundary *VisibleSectionManager::FindBoundary(int sectionNumber)
{
    // Searches the drivable list first, then the other. Unlike the point look-up, a search by
    // number leaves the order alone.
    for (const eList32 *list : {&DrivableBoundaryList, &NonDrivableBoundaryList})
        for (VisibleSectionBoundary *b = First<VisibleSectionBoundary>(*list); !list->EndOfList(b); b = Next(b))
            if (b->SectionNumber == sectionNumber)
                return b;
    return nullptr;
}

// An outline that holds the point wins at once with distance 0; otherwise the nearest edge
// decides. With an empty drivable list the result is null, and the distance written is the large
// starting value.
VisibleSectionBoundary *VisibleSectionManager::FindClosestBoundary(const bVector2 *point, float *distance)
{
    VisibleSectionBoundary *best = nullptr;
    float bestDistance = kClosestBoundaryStart;
    for (VisibleSectionBoundary *b = First<VisibleSectionBoundary>(DrivableBoundaryList);
         !DrivableBoundaryList.EndOfList(b); b = Next(b))
    {
        if (b->IsPointInside(point))
        {
            MoveToFront(&DrivableBoundaryList, b);
            best = b;
            bestDistance = 0.0f;
            break;
        }
        float d;
        // The best distance so far serves as the limit, so later outlines are increasingly ruled
        // out by their box alone. The first outline is taken even when unmeasured, so a non-empty
        // list gives a result.
        if (!MeasureDistanceOutside(*b, point, bestDistance, &d) && best != nullptr)
            continue;
        // On a tie the lower number wins, which keeps the answer independent of the order that
        // MoveToFront changes. With 204 at 5.0, then 207 and 203 both at 3.0, the result is 203.
        if (best == nullptr || d < bestDistance || (d == bestDistance && b->SectionNumber < best->SectionNumber))
        {
            best = b;
            bestDistance = d;
        }
    }
    if (distance != nullptr)
        *distance = bestDistance;
    return best;
}

VisibleSectionBoundary *VisibleSectionManager::FindBoundary(const bVector2 *point)
{
    for (VisibleSectionBoundary *b = First<VisibleSectionBoundary>(DrivableBoundaryList);
         !DrivableBoundaryList.EndOfList(b); b = Next(b))
    {
        if (b->IsPointInside(point))
        {
            MoveToFront(&DrivableBoundaryList, b);
            return b;
        }
    }
    // Reached when no outline holds the point, so the closest one is accepted only if it is nearer
    // than the small limit.
    float distance;
    VisibleSectionBoundary *closest = FindClosestBoundary(point, &distance);
    return closest != nullptr && distance < kClosestBoundaryLimit ? closest : nullptr;
}

DrivableScenerySection *VisibleSectionManager::FindDrivableSection(int sectionNumber)
{
    for (DrivableScenerySection *d = First<DrivableScenerySection>(DrivableSectionList);
         !DrivableSectionList.EndOfList(d); d = Next(d))
        if (d->SectionNumber == sectionNumber)
            return d;
    return nullptr;
}

// Works like the outline look-up, but tests each section's own outline and reorders the section
// list instead.
DrivableScenerySection *VisibleSectionManager::FindDrivableSection(const bVector2 *point)
{
    for (DrivableScenerySection *d = First<DrivableScenerySection>(DrivableSectionList);
         !DrivableSectionList.EndOfList(d); d = Next(d))
    {
        const VisibleSectionBoundary *boundary = d->pBoundary;
        if (boundary != nullptr && boundary->IsPointInside(point))
        {
            MoveToFront(&DrivableSectionList, d);
            return d;
        }
    }
    float distance;
    VisibleSectionBoundary *closest = FindClosestBoundary(point, &distance);
    // The closest outline is turned into a section by number, so the result is still null when no
    // drivable section has that number.
    return closest != nullptr && distance < kClosestBoundaryLimit ? FindDrivableSection(closest->SectionNumber)
                                                                  : nullptr;
}

// If several loading sections name the same drivable section, the first in the list wins.
LoadingSection *VisibleSectionManager::FindLoadingSection(int drivableSectionNumber)
{
    for (LoadingSection *s = First<LoadingSection>(LoadingSectionList); !LoadingSectionList.EndOfList(s); s = Next(s))
        for (int j = 0; j < s->NumDrivableSections; ++j)
            if (s->DrivableSections[j] == drivableSectionNumber)
                return s;
    return nullptr;
}

// Joins what is visible from the group's drivable sections with the group's extra sections, each
// number once. Returns how many were written; numbers beyond capacity are dropped, so the caller's
// array must be large enough.
int VisibleSectionManager::GetSectionsToLoad(LoadingSection *loadingSection, short *out, int capacity)
{
    int count = 0;
    for (int i = 0; i < loadingSection->NumDrivableSections && i < LOADING_SECTION_MAX_DRIVABLE; ++i)
    {
        const DrivableScenerySection *drivable = FindDrivableSection(loadingSection->DrivableSections[i]);
        // A group may name a drivable section that is not listed; it then adds nothing.
        if (drivable == nullptr)
            continue;
        for (int j = 0; j < drivable->NumVisibleSections; ++j)
            AppendOnce(drivable->VisibleSections[j], out, capacity, &count);
    }
    for (int i = 0; i < loadingSection->NumExtraSections && i < LOADING_SECTION_MAX_EXTRA; ++i)
    {
        const short number = loadingSection->ExtraSections[i];
        AppendOnce(number, out, capacity, &count);
        // A full-detail extra brings its low-detail partner along: with an offset of 10, extra 305
        // also adds 315. Numbers from visible lists are taken as they stand.
        if (IsFullDetailScenerySection(number))
            AppendOnce(static_cast<short>(number + ScenerySectionLODOffset), out, capacity, &count);
    }
    return count;
}

// ---- overlays

void VisibleSectionManager::ActivateOverlay(const char *name)
{
    VisibleSectionOverlay *overlay = nullptr;
    for (eNode32 *n = OverlayList.GetHead(); !OverlayList.EndOfList(n) && overlay == nullptr; n = n->Next)
        if (bStrNICmp(static_cast<VisibleSectionOverlay *>(n)->Name, name, sizeof(overlay->Name)) == 0)
            overlay = static_cast<VisibleSectionOverlay *>(n);
    // An unknown name leaves the current overlay in force, and naming the active one does not
    // apply it a second time.
    if (overlay == nullptr || overlay == pActiveOverlay)
        return;
    // One overlay is active at a time. The old one is undone first, because its undo entries refer
    // to the lists as it left them.
    if (pActiveOverlay != nullptr)
        UnactivateOverlay();
    // Paired with the decrement in UnactivateOverlay, so the counter stays balanced when one
    // overlay replaces another.
    ++DisablePrecullerCounter;
    pActiveOverlay = overlay;
    // Starts out empty; ApplyOverlay fills it as it changes the visible lists.
    pUndoOverlay = new VisibleSectionOverlay();
    if (pUndoOverlay != nullptr)
        bStrCpy(pUndoOverlay->Name, "Undo");
    ActivateOverlay(overlay, pUndoOverlay);
    RefreshTrackStreamer();
}

void VisibleSectionManager::ActivateOverlay(VisibleSectionOverlay *overlay, VisibleSectionOverlay *undo)
{
    ApplyOverlay(overlay, undo);
}

// Applies the entries in order and passes over sections that are not listed. Also used for
// undoing, with a null undo so that the reversal is not itself recorded.
void VisibleSectionManager::ApplyOverlay(VisibleSectionOverlay *overlay, VisibleSectionOverlay *undo)
{
    for (int i = 0; i < overlay->NumEntries; ++i)
    {
        const OverlayEntry &e = overlay->EntryTable[i];
        DrivableScenerySection *d = FindDrivableSection(e.DrivableSectionNumber);
        if (d == nullptr)
            continue;
        const bool changed =
            e.AddRemove ? d->AddVisibleSection(e.SectionNumber) : d->RemoveVisibleSection(e.SectionNumber);
        // Without this, removing a number that was absent would leave an undo entry that later
        // adds it.
        if (!changed)
            continue;
        d->SortVisibleSections();
        // The entry holds the opposite action: adding 412 to drivable section 305 is recorded as
        // removing 412 from 305.
        if (undo != nullptr && undo->NumEntries < VISIBLE_SECTION_OVERLAY_MAX_ENTRIES)
            undo->EntryTable[undo->NumEntries++] = {static_cast<signed char>(!e.AddRemove), 0, e.DrivableSectionNumber,
                                                    e.SectionNumber};
    }
}

void VisibleSectionManager::UnactivateOverlay()
{
    // Makes a call without an active overlay harmless and keeps the counter from dropping too far.
    if (pActiveOverlay == nullptr)
        return;
    --DisablePrecullerCounter;
    if (pUndoOverlay != nullptr)
        ApplyOverlay(pUndoOverlay, nullptr);
    delete pUndoOverlay;
    pUndoOverlay = nullptr;
    pActiveOverlay = nullptr;
}

// ---- per-section records

VisibleSectionUserInfo *VisibleSectionManager::AllocateUserInfo(int sectionNumber)
{
    if (sectionNumber < 0 || sectionNumber >= VISIBLE_SECTION_USER_INFO_TABLE_SIZE)
        return nullptr;
    // Callers for the same section share one record. Each successful call adds a reference and
    // needs its own UnallocateUserInfo.
    VisibleSectionUserInfo *info = UserInfoTable[sectionNumber];
    if (info == nullptr)
    {
        // All 512 in use: no record rather than one shared by two sections.
        if (UnallocatedUserInfoList.IsEmpty())
            return nullptr;
        info = UnallocatedUserInfoList.GetHead();
        info->Remove();
        // The record may have served another section before, so its old count and pack pointers
        // must not carry over.
        info->ReferenceCount = 0;
        info->pScenerySectionHeader = nullptr;
        info->pLightFlarePack = nullptr;
        info->pLightPack = nullptr;
        info->pSmokeableSpawnerPack = nullptr;
        info->pParkedCarPack = nullptr;
        info->pEventTriggerPack = nullptr;
        UserInfoTable[sectionNumber] = info;
        ++NumAllocatedUserInfo;
    }
    ++info->ReferenceCount;
    return info;
}

void VisibleSectionManager::UnallocateUserInfo(int sectionNumber)
{
    VisibleSectionUserInfo *info = GetUserInfo(sectionNumber);
    // The test itself gives up one reference: going from 2 to 1 ends here, while going from 1 to 0
    // releases the record.
    if (info == nullptr || --info->ReferenceCount > 0)
        return;
    UnallocatedUserInfoList.AddTail(info);
    --NumAllocatedUserInfo;
    // Clearing the slot matters because the record may next be handed to another section.
    UserInfoTable[sectionNumber] = nullptr;
}

// Adds no reference, so the pointer is good only while some AllocateUserInfo call is still
// outstanding. Null when the number is out of range or has no record.
VisibleSectionUserInfo *VisibleSectionManager::GetUserInfo(int sectionNumber) const
{
    if (sectionNumber < 0 || sectionNumber >= VISIBLE_SECTION_USER_INFO_TABLE_SIZE)
        return nullptr;
    return UserInfoTable[sectionNumber];
}

// ---- groups

const VisibleGroupInfo *VisibleSectionManager::GetGroupInfo(const char *name) const
{
    // Compares over the length of the table's entry, so it matches prefixes: "BARRIER_12" finds
    // "BARRIER_", while "BARRIERS_12" differs at the eighth character and finds the next entry.
    for (const VisibleGroupInfo &info : VisibleGroupInfoTable)
        if (bStrNICmp(info.SelectionSetName, name, bStrLen(info.SelectionSetName)) == 0)
            return &info;
    return nullptr;
}

void VisibleSectionManager::EnableGroup(unsigned int nameHash)
{
    for (unsigned int &slot : EnabledGroups)
    {
        // Zero marks a free slot, so the table fills from the front. The hash is dropped when no
        // slot is free, and enabling the same one twice takes two slots.
        if (slot == 0)
        {
            slot = nameHash;
            return;
        }
    }
}
