// Visible-section chunks as the resource loader hands them on: the file's chunks are checked once
// with bVerifyChunks, each goes to the older loader table's visible-section entry (the container
// 0x80034150 and overlays 0x34158), the look-ups run over a lattice of points, every loaded
// overlay is activated and undone, and every chunk is unloaded again: no record may stay listed.
#include "base/bprintf.h"
#include "base/chunk.h"
#include "fuzz_check.h"
#include "game_buffer.h"
#include "track/track_chunk_loaders.h"
#include "track/visible_section.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "visible_sections", what);
}

void Query(VisibleSectionManager &m)
{
    for (float x = -60.0f; x <= 60.0f; x += 7.5f)
        for (float y = -60.0f; y <= 60.0f; y += 7.5f)
        {
            const bVector2 p(x, y);
            m.FindDrivableSection(&p);
            m.FindBoundary(&p);
            float d;
            m.FindClosestBoundary(&p, &d);
        }
    short out[MAX_DRIVABLE_SECTIONS_IN_REGION];
    for (eNode32 *n = m.LoadingSectionList.GetHead(); !m.LoadingSectionList.EndOfList(n); n = n->Next)
        m.GetSectionsToLoad(static_cast<LoadingSection *>(n), out, MAX_DRIVABLE_SECTIONS_IN_REGION);
}

void ActivateEveryOverlay(VisibleSectionManager &m)
{
    for (eNode32 *n = m.OverlayList.GetHead(); !m.OverlayList.EndOfList(n); n = n->Next)
    {
        char name[41] = {};
        memcpy(name, static_cast<VisibleSectionOverlay *>(n)->Name, 40);
        m.ActivateOverlay(name);
        Query(m);
    }
    m.UnactivateOverlay();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    EnableReleasePrintf = getenv("CITYDRIVE_FUZZ_VERBOSE") != nullptr;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    fuzz::GameBuffer file(data, size);
    std::vector<bChunk *> chunks;
    if (!fuzz::VerifiedChunks(file, chunks))
        return 0;
    VisibleSectionManager &m = TheVisibleSectionManager;
    for (bChunk *chunk : chunks)
        LoaderVisibleSections(chunk);
    Query(m);
    ActivateEveryOverlay(m);
    for (size_t i = chunks.size(); i-- > 0;)
        UnloaderVisibleSections(chunks[i]);
    Check(m.DrivableBoundaryList.IsEmpty() && m.NonDrivableBoundaryList.IsEmpty(), "boundary left listed");
    Check(m.DrivableSectionList.IsEmpty() && m.LoadingSectionList.IsEmpty(), "section left listed");
    Check(m.OverlayList.IsEmpty() && m.GetActiveOverlay() == nullptr, "overlay left listed or active");
    Check(m.pInfo == nullptr, "info left set");
    CloseVisibleZones();
    ScenerySectionLODOffset = 10;
    return 0;
}
