/*
 * Links the section headers found inside loaded chunks into a doubly linked list and answers
 * height queries from their triangles. A query goes from a ground point to a section number
 * through the visible section boundaries, then to the listed section, then through its triangles
 * in order until one contains the point. HeliSheetCoordinate tests its own copy of the last
 * triangle first and searches only when the point has left it.
 */
#include "track/heli_sheet.h"

#include "base/bmath.h"
#include "base/chunk.h"
#include "core/debug.h"
#include "data/resource_file.h"
#include "track/visible_section.h"

#include <climits>

HeliSheetManager gHeliSheetManager;

namespace
{
bChunkLoader bChunkLoaderHeliSheet(BCHUNK_HELI_SHEET, LoaderHeliSheet, UnloaderHeliSheet);

void Refuse(bChunk *chunk, int offset, const char *reason)
{
    PRINT_string(PRINT_ALERT, "HeliSheet: chunk 0x%08X refused at offset %d: %s\n", chunk->GetID(), offset, reason);
    NoteChunkRefused();
}

bool InRange(int v, const int16_t *values)
{
    // Both ends count as inside, so a point on the triangle's edge still reaches the exact test.
    int lo = values[0], hi = values[0];
    for (int i = 1; i < 3; ++i)
    {
        lo = values[i] < lo ? values[i] : lo;
        hi = values[i] > hi ? values[i] : hi;
    }
    return v >= lo && v <= hi;
}

// (int)(v * 4), or false when that does not fit an int (no triangle lies there).
bool ToSheetUnits(float v, int *out)
{
    // Vertices are whole quarter units, so truncating a point that lies between two of them cannot
    // carry it past either: 10.3 gives 41.2, then 41.
    float scaled = v * 4.0f;
    // Written as a negated test so that a NaN, which fails both comparisons, is turned away too.
    if (!(scaled > static_cast<float>(INT_MIN) && scaled < static_cast<float>(INT_MAX)))
        return false;
    *out = static_cast<int>(scaled);
    return true;
}
} // namespace

void HeliPoly::GetVertices(bVector3 *out) const
{
    // Height has finer steps than the ground axes: a stored 40 is 10.0 in x or y but 2.5 in z.
    for (int i = 0; i < 3; ++i)
        out[i] = bVector3(VertexX[i] / 4.0f, VertexY[i] / 4.0f, VertexZ[i] / 16.0f);
}

void HeliSection::EndianSwap()
{
    // The flag needs no swap, since it is only compared with 0, which reads the same in either
    // byte order.
    bPlatEndianSwap(reinterpret_cast<int *>(&SectionNumber));
    bPlatEndianSwap(reinterpret_cast<int *>(&NumPolys));
}

HeliSheetManager::HeliSheetManager() : HeliSectionList(nullptr) {}

int HeliSheetManager::Loader(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_HELI_SHEET)
        return 0;
    int header = static_cast<int>(chunk->GetAlignedData(16) - chunk->GetData());
    int size = chunk->GetAlignedSize(16);
    if (size < static_cast<int>(sizeof(HeliSection)))
    {
        Refuse(chunk, header, "no room for the section header");
        return 1;
    }
    HeliSection *section = reinterpret_cast<HeliSection *>(chunk->GetAlignedData(16));
    if (IsListed(section))
        return 1; // loaded twice: listing it again would loop the list
    if (section->EndianSwapped == 0)
        section->EndianSwap();
    int32_t polys = section->NumPolys;
    // The product is taken in 64 bits so that a huge count cannot wrap and pass. With 100 usable
    // bytes, 76 follow the header: 4 triangles need 72 and fit, 5 need 90 and are refused.
    if (polys < 0 || static_cast<int64_t>(polys) * sizeof(HeliPoly) > static_cast<uint64_t>(size - sizeof(HeliSection)))
    {
        Refuse(chunk, header + 12, "more triangles than the chunk holds");
        return 1;
    }
    section->PolyTable = reinterpret_cast<HeliPoly *>(section + 1);
    if (section->EndianSwapped == 0)
    {
        for (int i = 0; i < polys; ++i)
            for (int j = 0; j < 3; ++j)
            {
                bPlatEndianSwap(&section->PolyTable[i].VertexX[j]);
                bPlatEndianSwap(&section->PolyTable[i].VertexY[j]);
                bPlatEndianSwap(&section->PolyTable[i].VertexZ[j]);
            }
        // Marks the chunk's own data, so loading it again after an unload does not swap it back.
        section->EndianSwapped = 1;
    }
    section->Prev = nullptr;
    // New sections go to the head, so of two with the same number FindSection returns the one
    // loaded last.
    section->Next = HeliSectionList;
    if (HeliSectionList != nullptr)
        HeliSectionList->Prev = section;
    HeliSectionList = section;
    return 1;
}

int HeliSheetManager::Unloader(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_HELI_SHEET)
        return 0;
    if (chunk->GetAlignedSize(16) < static_cast<int>(sizeof(HeliSection)))
        return 1;
    HeliSection *section = reinterpret_cast<HeliSection *>(chunk->GetAlignedData(16));
    // A refused chunk was never listed: unlink only what is.
    if (!IsListed(section))
        return 1;
    if (section->Prev != nullptr)
        section->Prev->Next = section->Next.Get();
    else
        HeliSectionList = section->Next;
    if (section->Next != nullptr)
        section->Next->Prev = section->Prev.Get();
    section->Next = nullptr;
    section->Prev = nullptr;
    return 1;
}

bool HeliSheetManager::IsListed(const HeliSection *section) const
{
    // Compares addresses only and never reads the section passed in, which may be a refused one.
    for (HeliSection *s = HeliSectionList; s != nullptr; s = s->Next)
        if (s == section)
            return true;
    return false;
}

HeliSection *HeliSheetManager::FindSection(int sectionNumber)
{
    for (HeliSection *s = HeliSectionList; s != nullptr; s = s->Next)
        if (s->SectionNumber == sectionNumber)
            return s;
    return nullptr;
}

HeliPoly *HeliSheetManager::FindPolyInSection(HeliSection *section, const bVector2 &point)
{
    int cx, cy;
    if (!ToSheetUnits(point.x, &cx) || !ToSheetUnits(point.y, &cy))
        return nullptr;
    for (int i = 0; i < section->NumPolys; ++i)
    {
        HeliPoly *poly = &section->PolyTable[i];
        // Integer box test first, so that most of the work of converting vertices is spent on near
        // triangles.
        if (!InRange(cx, poly->VertexX) || !InRange(cy, poly->VertexY))
            continue;
        bVector3 v[3];
        poly->GetVertices(v);
        if (bIsPointInPoly(&point, v, 3))
            return poly;
    }
    return nullptr;
}

// Only the section whose drivable boundary holds the point (or lies within 0.1 of it) is searched.
HeliPoly *HeliSheetManager::FindHeliPoly(const bVector2 &point)
{
    const VisibleSectionBoundary *boundary = TheVisibleSectionManager.FindBoundary(&point);
    if (boundary == nullptr || boundary->SectionNumber == 0)
        return nullptr;
    HeliSection *section = FindSection(boundary->SectionNumber);
    return section != nullptr ? FindPolyInSection(section, point) : nullptr;
}

float HeliSheetCoordinate::GetElevation(const bVector2 &point, bVector3 *normal, bool *valid)
{
    // The cached vertices are a copy, so this test does not touch the section they came from.
    if (!VertexValid || !bIsPointInPoly(&point, Vertex, 3))
    {
        HeliPoly *poly = gHeliSheetManager.FindHeliPoly(point);
        VertexValid = poly != nullptr;
        if (poly != nullptr)
            poly->GetVertices(Vertex);
    }
    bVector3 n(0.0f, 0.0f, 0.0f);
    if (VertexValid)
    {
        bVector3 e1 = Vertex[1] - Vertex[0];
        bVector3 e2 = Vertex[2] - Vertex[0];
        bVector3 c;
        bCross(&c, &e1, &e2);
        bNormalize(&n, &c);
        // A triangle seen edge-on from above has no height to give: treated as no sheet.
        VertexValid = n.z != 0.0f;
    }
    if (!VertexValid)
    {
        if (valid != nullptr)
            *valid = false;
        // The last good height, 0 before there is one; normal is left unwritten.
        return PreviousElevation;
    }
    // Solves the triangle's plane for z. With n (0.6, 0, 0.8) and a vertex at (0, 0, 10), the
    // point x = 4 gives (8 - 2.4) / 0.8 = 7. Reversing n changes both signs and leaves the height
    // the same.
    float elevation = (bDot(&n, &Vertex[0]) - (n.x * point.x + n.y * point.y)) / n.z;
    if (valid != nullptr)
        *valid = true;
    PreviousElevation = elevation;
    if (normal != nullptr)
        *normal = n;
    return elevation;
}

int LoaderHeliSheet(bChunk *chunk)
{
    return gHeliSheetManager.Loader(chunk);
}

int UnloaderHeliSheet(bChunk *chunk)
{
    return gHeliSheetManager.Unloader(chunk);
}
