#pragma once
// Visible sections: the region's visibility table, loaded from chunk 0x80034150 into
// TheVisibleSectionManager. It holds the outline of every section, the drivable sections with
// the lists of sections loaded and seen from inside each, loading sections that widen those
// lists, and named overlays (chunk 0x34158) that edit the lists at run time and undo exactly.
// Records are chunk data used in place and threaded on 32-bit links; the manager owns only the
// user-info records (512) and the undo overlay it makes. A bad chunk is refused with the chunk
// and offset named and nothing of it is listed. Also the section-number functions: names,
// split-screen remapping and boundary numbers. Main thread only.
#include "base/bptr32.h"
#include "base/bvector.h"
#include "render/solids.h"

#include <cstdint>

struct bChunk;
class eView;
struct ScenerySectionHeader;
struct eLightFlarePackHeader;
struct eLightPack;
struct SmokeableSpawnerPack;
struct ParkedCarPack;
struct EventTriggerPack;

constexpr uint32_t BCHUNK_VISIBLE_SECTION_MANAGER = 0x80034150;
constexpr uint32_t BCHUNK_VISIBLE_SECTION_INFO = 0x00034151;
constexpr uint32_t BCHUNK_VISIBLE_SECTION_BOUNDARIES = 0x00034152;
constexpr uint32_t BCHUNK_DRIVABLE_SCENERY_SECTIONS = 0x00034153;
constexpr uint32_t BCHUNK_LOADING_SECTIONS = 0x00034155;
constexpr uint32_t BCHUNK_VISIBLE_SECTION_OVERLAY = 0x00034158;

// The offset of low-detail scenery sections (n + offset); the region's data sets it.
extern int ScenerySectionLODOffset;

// The platform tag whose split-screen table this program uses.
constexpr const char SPLIT_SCREEN_PLATFORM[] = "CONSOLE";

constexpr int VISIBLE_SECTION_BOUNDARY_MAX_POINTS = 16;
constexpr int DRIVABLE_SECTION_MAX_VISIBLE = 72;
constexpr int MAX_DRIVABLE_SECTIONS_IN_REGION = 400;
constexpr int VISIBLE_SECTION_NUM_USER_INFO = 512;
constexpr int VISIBLE_SECTION_USER_INFO_TABLE_SIZE = 2800;
constexpr int VISIBLE_SECTION_NUM_ENABLED_GROUPS = 256;
constexpr int VISIBLE_SECTION_OVERLAY_MAX_ENTRIES = 4096;

// The outline of one section; 36 + 8 x NumPoints bytes (points in world x, y).
struct VisibleSectionBoundary : eNode32
{
    short SectionNumber;
    signed char NumPoints; // at most 16
    signed char PanoramaBoundary;
    bVector2 BBoxMin;
    bVector2 BBoxMax;
    bVector2 Centre; // not swapped: nothing reads it
    bVector2 Points[VISIBLE_SECTION_BOUNDARY_MAX_POINTS];

    static constexpr int kHeaderSize = 36;
    int GetMemoryImageSize() const { return kHeaderSize + 8 * NumPoints; }
    // Box first, then the polygon by the half-open edge rule.
    bool IsPointInside(const bVector2 *point) const;
    // 0 inside, else the distance to the outline, at most limit.
    float GetDistanceOutside(const bVector2 *point, float limit) const;
};

// 20 + 2 x MaxVisibleSections bytes: the visible list, then 2 bytes of padding.
struct DrivableScenerySection : eNode32
{
    bPtr32<VisibleSectionBoundary> pBoundary; // written at load
    short SectionNumber;
    signed char MostVisibleSections; // the largest count reached
    signed char MaxVisibleSections;  // capacity, at most 72
    short NumVisibleSections;
    short VisibleSections[1]; // MaxVisibleSections of them

    static constexpr int kHeaderSize = 18;
    int GetMemoryImageSize() const { return kHeaderSize + 2 * MaxVisibleSections + 2; }
    // False when full or present.
    bool AddVisibleSection(int sectionNumber);
    // False when absent.
    bool RemoveVisibleSection(int sectionNumber);
    bool IsSectionVisible(int sectionNumber) const;
    void SortVisibleSections();
};
static_assert(sizeof(DrivableScenerySection) == 20, "DrivableScenerySection header is 18 bytes plus one entry");

constexpr int LOADING_SECTION_MAX_DRIVABLE = 16;
constexpr int LOADING_SECTION_MAX_EXTRA = 8;

struct LoadingSection : eNode32
{
    char Name[15];
    signed char DefaultFlag;
    short NumDrivableSections;
    short DrivableSections[LOADING_SECTION_MAX_DRIVABLE];
    short NumExtraSections;
    short ExtraSections[LOADING_SECTION_MAX_EXTRA];
};
static_assert(sizeof(LoadingSection) == 76, "LoadingSection is 76 bytes");

struct VisibleSectionManagerInfo
{
    int LODOffset;
    int NumSections; // TheDrivableSectionsInRegion
    short Sections[MAX_DRIVABLE_SECTIONS_IN_REGION];
};
static_assert(sizeof(VisibleSectionManagerInfo) == 808, "VisibleSectionManagerInfo is 808 bytes");

struct OverlayEntry
{
    signed char AddRemove; // 1 add, 0 remove
    signed char Pad;
    short DrivableSectionNumber;
    short SectionNumber;
};
static_assert(sizeof(OverlayEntry) == 6, "OverlayEntry is 6 bytes");

struct VisibleSectionOverlay : eNode32
{
    char Name[40];
    int NumEntries;
    OverlayEntry EntryTable[VISIBLE_SECTION_OVERLAY_MAX_ENTRIES];

    static constexpr int kHeaderSize = 52;
};
static_assert(sizeof(VisibleSectionOverlay) == 52 + 6 * VISIBLE_SECTION_OVERLAY_MAX_ENTRIES,
              "VisibleSectionOverlay is 52 bytes plus its entries");

// Per-section records shared by the subsystems that load data with a section.
struct VisibleSectionUserInfo : bTNode<VisibleSectionUserInfo>
{
    int ReferenceCount;
    ScenerySectionHeader *pScenerySectionHeader;
    eLightFlarePackHeader *pLightFlarePack;
    eLightPack *pLightPack;
    SmokeableSpawnerPack *pSmokeableSpawnerPack;
    ParkedCarPack *pParkedCarPack;
    EventTriggerPack *pEventTriggerPack;
};

struct VisibleGroupInfo
{
    const char *SelectionSetName; // a name prefix
    bool UsedForTopology;
};
constexpr int NUM_VISIBLE_GROUP_INFOS = 5;
extern const VisibleGroupInfo VisibleGroupInfoTable[NUM_VISIBLE_GROUP_INFOS];

class VisibleSectionManager
{
  public:
    VisibleSectionManager();

    // 0 for other chunk ids.
    int Loader(bChunk *chunk);
    int Unloader(bChunk *chunk);

    VisibleSectionBoundary *FindBoundary(int sectionNumber);
    // The drivable boundary containing the point, else the closest within 0.1.
    VisibleSectionBoundary *FindBoundary(const bVector2 *point);
    VisibleSectionBoundary *FindClosestBoundary(const bVector2 *point, float *distance);
    DrivableScenerySection *FindDrivableSection(int sectionNumber);
    DrivableScenerySection *FindDrivableSection(const bVector2 *point);
    LoadingSection *FindLoadingSection(int drivableSectionNumber);
    // The sections a loading section needs; the count, at most capacity.
    int GetSectionsToLoad(LoadingSection *loadingSection, short *out, int capacity);

    void ActivateOverlay(const char *name);
    // Applies overlay, recording the opposite of every change into undo when given.
    void ActivateOverlay(VisibleSectionOverlay *overlay, VisibleSectionOverlay *undo);
    void UnactivateOverlay();
    VisibleSectionOverlay *GetActiveOverlay() const { return pActiveOverlay; }

    VisibleSectionUserInfo *AllocateUserInfo(int sectionNumber);
    void UnallocateUserInfo(int sectionNumber);
    // The section's record, or null.
    VisibleSectionUserInfo *GetUserInfo(int sectionNumber) const;
    int GetNumAllocatedUserInfo() const { return NumAllocatedUserInfo; }

    // The group whose name prefix the name starts with, or null.
    const VisibleGroupInfo *GetGroupInfo(const char *name) const;
    void EnableGroup(unsigned int nameHash);

    // The per-record steps of loading: false (nothing linked) for a record that does not hold.
    bool AddBoundary(VisibleSectionBoundary *boundary);
    bool AddDrivableSection(DrivableScenerySection *section);
    bool AddLoadingSection(LoadingSection *section);
    // Forgets every listed record and the info (the unloading of 0x80034150).
    void Clear();

    eList32 DrivableBoundaryList;
    eList32 NonDrivableBoundaryList;
    eList32 DrivableSectionList;
    eList32 LoadingSectionList;
    eList32 OverlayList;
    // No chunk fills these; they stay empty.
    eList32 VisibleTextureSectionList;
    eList32 SuperScenerySectionList;
    eList32 OverrideSectionObjectList;
    eList32 GeometryUsedInSectionInfoList;
    eList32 TextureUsedInSectionInfoList;

    bChunk *pBoundaryChunks = nullptr;
    VisibleSectionManagerInfo *pInfo = nullptr;
    VisibleSectionOverlay *pActiveOverlay = nullptr;
    VisibleSectionOverlay *pUndoOverlay = nullptr;

    VisibleSectionUserInfo *UserInfoTable[VISIBLE_SECTION_USER_INFO_TABLE_SIZE] = {};
    int NumAllocatedUserInfo = 0;
    VisibleSectionUserInfo UserInfoStorageTable[VISIBLE_SECTION_NUM_USER_INFO] = {};
    bTList<VisibleSectionUserInfo> UnallocatedUserInfoList;

    unsigned char *VisibleBitTables = nullptr;
    unsigned int EnabledGroups[VISIBLE_SECTION_NUM_ENABLED_GROUPS] = {}; // name hashes, 0 empty

  private:
    int LoadContainer(bChunk *chunk);
    bool LoadInfo(bChunk *chunk);
    bool LoadBoundaries(bChunk *chunk);
    bool LoadDrivableSections(bChunk *chunk);
    bool LoadLoadingSections(bChunk *chunk);
    int LoadOverlay(bChunk *chunk);
    void ApplyOverlay(VisibleSectionOverlay *overlay, VisibleSectionOverlay *undo);
};
extern VisibleSectionManager TheVisibleSectionManager;

// Even-odd rule; an edge counts a point on its lower end's row and not its upper end's.
bool MyIsPointInPoly(const bVector2 *point, const bVector2 *points, int count);

int Get2PlayerSectionNumber(int sectionNumber, const char *platform);
int Get2PlayerSectionNumber(int sectionNumber);
int Get1PlayerSectionNumber(int sectionNumber, const char *platform);
// The number of the boundary that outlines a section (low-detail variants share their section's).
int GetBoundarySectionNumber(int sectionNumber, const char *platform);
// "%c%d", or "--" for 0 and below.
char *GetScenerySectionName(char *buffer, int sectionNumber);
// Into the next of four rotating buffers.
const char *GetScenerySectionName(int sectionNumber);

// Debug drawing of the boundary under a view's camera, while ShowSectionBorder is set.
extern bool ShowSectionBorder;
// Whether the section-viewer tool is connected over the host debug link (never, without a host).
extern bool SightrixToolActive;
void InitVisibleZones();
void CloseVisibleZones();
void RenderVisibleZones(eView *view);
void RenderVisibleSectionBoundary(VisibleSectionBoundary *boundary, eView *view);
