#pragma once
// The helicopters' elevation sheet: a triangulated height sheet over the city, one 0x34159 chunk
// per streamed section. gHeliSheetManager keeps the loaded sections (read in place from their
// chunks, valid from load to unload); HeliSheetCoordinate answers the sheet's height and normal
// under a ground point, caching the last triangle per user. Main thread only.
#include "base/bptr32.h"
#include "base/bvector.h"

#include <cstdint>

struct bChunk;

constexpr uint32_t BCHUNK_HELI_SHEET = 0x00034159;

struct HeliPoly
{
    int16_t VertexX[3]; // world x * 4
    int16_t VertexY[3]; // world y * 4
    int16_t VertexZ[3]; // world z * 16

    void GetVertices(bVector3 *out) const; // three vertices, world units
};
static_assert(sizeof(HeliPoly) == 18, "HeliPoly is 18 bytes");

struct HeliSection
{
    bPtr32<HeliSection> Next; // the list links, written at load
    bPtr32<HeliSection> Prev;
    int32_t SectionNumber;
    int32_t NumPolys;
    int32_t EndianSwapped;      // 0 on disc, 1 once swapped
    bPtr32<HeliPoly> PolyTable; // set at load: the header + 24

    void EndianSwap();
};
static_assert(sizeof(HeliSection) == 24, "HeliSection is 24 bytes");

class HeliSheetManager
{
  public:
    HeliSheetManager();

    int Loader(bChunk *chunk);
    int Unloader(bChunk *chunk);
    HeliPoly *FindHeliPoly(const bVector2 &point);
    HeliSection *FindSection(int sectionNumber);

  private:
    bool IsListed(const HeliSection *section) const;
    HeliPoly *FindPolyInSection(HeliSection *section, const bVector2 &point);

    HeliSection *HeliSectionList; // first loaded section, null when none
};

struct HeliSheetCoordinate
{
    float PreviousElevation = 0.0f; // world z
    bool VertexValid = false;
    bVector3 Vertex[3] = {}; // the cached triangle, world units

    // The sheet's z under point (world x, y); normal: the sheet's unit up-facing normal.
    float GetElevation(const bVector2 &point, bVector3 *normal, bool *valid);
};

extern HeliSheetManager gHeliSheetManager;

int LoaderHeliSheet(bChunk *chunk);
int UnloaderHeliSheet(bChunk *chunk);
