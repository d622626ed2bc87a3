#pragma once
// Visible sections as the track streamer and the loading chains reach them: section boundaries,
// drivable sections with their visible-section lists, loading sections, the split-screen and
// boundary numbering, and the enabled group table. Records are chunk data used in place; the
// manager only points at them. Main thread only.
// TODO: the visible-section work completes this (the loader of chunk 0x80034150 filling the
// boundary, drivable and loading lists, move-to-front look-ups, the closest boundary, overlays,
// user info, the split-screen pair tables and the debug drawing); until then the manager holds
// the records its owner registers, look-ups walk them in order, and split screen maps only the
// texture and geometry letters.
#include "base/bptr32.h"
#include "base/bvector.h"

// The offset of low-detail scenery sections; 10 until the region's data gives it.
extern int ScenerySectionLODOffset;

constexpr int VISIBLE_SECTION_BOUNDARY_MAX_POINTS = 16;

// 36 + 8 x NumPoints bytes.
struct VisibleSectionBoundary
{
    uint32_t Links[2]; // list links, written at load
    short SectionNumber;
    signed char NumPoints;
    signed char PanoramaBoundary;
    bVector2 BBoxMin;
    bVector2 BBoxMax;
    bVector2 Centre;
    bVector2 Points[VISIBLE_SECTION_BOUNDARY_MAX_POINTS];

    bool IsPointInside(const bVector2 *point) const;
    // 0 inside, else the distance to the outline, at most limit.
    float GetDistanceOutside(const bVector2 *point, float limit) const;
};

// 20 + 2 x MaxVisibleSections bytes.
struct DrivableScenerySection
{
    uint32_t Links[2];
    bPtr32<VisibleSectionBoundary> pBoundary;
    short SectionNumber;
    signed char MostVisibleSections;
    signed char MaxVisibleSections; // capacity, at most 72
    short NumVisibleSections;
    short VisibleSections[1]; // MaxVisibleSections of them
};

constexpr int LOADING_SECTION_MAX_DRIVABLE = 16;
constexpr int LOADING_SECTION_MAX_EXTRA = 8;

struct LoadingSection
{
    uint32_t Links[2];
    char Name[15];
    signed char DefaultFlag;
    short NumDrivableSections;
    short DrivableSections[LOADING_SECTION_MAX_DRIVABLE];
    short NumExtraSections;
    short ExtraSections[LOADING_SECTION_MAX_EXTRA];
};
static_assert(sizeof(LoadingSection) == 76, "LoadingSection is 76 bytes");

struct GroupInfo;
constexpr int VISIBLE_SECTION_ENABLED_GROUPS_SIZE = 1024;
constexpr int VISIBLE_SECTION_MAX_RECORDS = 512;

class VisibleSectionManager
{
  public:
    // Null when the group does not exist.
    GroupInfo *GetGroupInfo(const char *) { return nullptr; }
    void EnableGroup(unsigned int) {}

    VisibleSectionBoundary *FindBoundary(int sectionNumber);
    DrivableScenerySection *FindDrivableSection(int sectionNumber);
    // The drivable section whose boundary contains the point, or null.
    DrivableScenerySection *FindDrivableSection(const bVector2 *point);
    LoadingSection *FindLoadingSection(int drivableSectionNumber);
    // The sections a loading section needs; the count, at most capacity.
    int GetSectionsToLoad(LoadingSection *loadingSection, short *out, int capacity);

    // Registration of loaded records (false when full).
    bool AddBoundary(VisibleSectionBoundary *boundary);
    bool AddDrivableSection(DrivableScenerySection *section);
    bool AddLoadingSection(LoadingSection *section);
    void Clear();

    unsigned char EnabledGroups[VISIBLE_SECTION_ENABLED_GROUPS_SIZE] = {};

  private:
    VisibleSectionBoundary *mBoundaries[VISIBLE_SECTION_MAX_RECORDS] = {};
    DrivableScenerySection *mDrivableSections[VISIBLE_SECTION_MAX_RECORDS] = {};
    LoadingSection *mLoadingSections[VISIBLE_SECTION_MAX_RECORDS] = {};
    int mNumBoundaries = 0;
    int mNumDrivableSections = 0;
    int mNumLoadingSections = 0;
};
extern VisibleSectionManager TheVisibleSectionManager;

int Get2PlayerSectionNumber(int sectionNumber);
int GetBoundarySectionNumber(int sectionNumber, const char *platform);
