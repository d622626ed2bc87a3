#pragma once
// Scenery: the static world objects of the streamed sections. Each section's chunk (0x80034100)
// holds a header, the object kinds (one model per detail level), the placed instances, a box
// tree over them and their preculler bits; all of it is used in place and lives from load to
// unload. The header list, the model hierarchies and the lighting tables are globals filled by
// the loaders. Once a frame the display frame fills a GrandSceneryCullInfo with a cull record per
// view, DoCulling walks the visible sections' trees into the shared 3500-record draw table, and
// StuffScenery renders one view's records. Main thread only.
#include "base/bptr32.h"
#include "base/bvector.h"

#include <cstdint>

class eModel;
class eView;
struct bChunk;
struct ModelHeirarchy;
struct SceneryCullInfo;

constexpr uint32_t BCHUNK_SCENERY_SECTION = 0x80034100;
constexpr uint32_t BCHUNK_SCENERY_SECTION_HEADER = 0x00034101;
constexpr uint32_t BCHUNK_SCENERY_INFOS = 0x00034102;
constexpr uint32_t BCHUNK_SCENERY_INSTANCES = 0x00034103;
constexpr uint32_t BCHUNK_SCENERY_TREE_NODES = 0x00034105;
constexpr uint32_t BCHUNK_SCENERY_OVERRIDE_HOOKUPS = 0x00034106;
constexpr uint32_t BCHUNK_SCENERY_PRECULLER_INFOS = 0x00034107;
constexpr uint32_t BCHUNK_SCENERY_OVERRIDE_INFOS = 0x00034108;
constexpr uint32_t BCHUNK_SCENERY_GROUPS = 0x00034109;
constexpr uint32_t BCHUNK_SCENERY_HEIRARCHIES = 0x8003410B;
constexpr uint32_t BCHUNK_SCENERY_LIGHTING = 0x80034115;
constexpr uint32_t BCHUNK_SCENERY_LIGHT_TABLE = 0x00034116;
constexpr uint32_t BCHUNK_SCENERY_LIGHT_CONTEXT_TABLE = 0x00034117;
constexpr uint32_t BCHUNK_SCENERY_LIGHT_CONTEXT = 0x00034118;

enum SCENERY_DETAIL_LEVEL
{
    SCENERY_DETAIL_HIGH = 0,
    SCENERY_DETAIL_MEDIUM = 1,
    SCENERY_DETAIL_LOW = 2,
    SCENERY_DETAIL_REFLECTION = 3,
    NUM_SCENERY_DETAIL_LEVELS = 4,
};

// Model name hashes that name no model ("SKY_SPECULAR", "SKYDOME"): the sky draws those itself.
constexpr uint32_t kSceneryReservedModelHashes[2] = {0x90F70174u, 0xBE43EDBBu};

// Instance flags (SceneryInstance::ExcludeFlags); the low 16 bits come from override entries.
constexpr uint32_t SCENERY_FLAG_HIDDEN = 0x10;
constexpr uint32_t SCENERY_FLAG_INVERTED_EXCLUDES = 0x60;
constexpr uint32_t SCENERY_FLAG_REFLECTION_LOW_ONLY = 0x80;
constexpr uint32_t SCENERY_FLAG_ENVMAP_SHADOW = 0x100;
constexpr uint32_t SCENERY_FLAG_DEFERRED = 0x200;
constexpr uint32_t SCENERY_FLAG_MIRRORED = 0x400;
constexpr uint32_t SCENERY_FLAG_MIRRORABLE = 0x800000;
constexpr uint32_t SCENERY_FLAG_PIXEL_BOOST = 0x2000000;
constexpr uint32_t SCENERY_FLAG_REFLECTION_HIGH = 0x01000100;

// One object kind, 72 bytes.
struct SceneryInfo
{
    char DebugName[24];
    uint32_t NameHash[NUM_SCENERY_DETAIL_LEVELS]; // model name hash per detail level
    bPtr32<eModel> pModel[NUM_SCENERY_DETAIL_LEVELS]; // run time
    float Radius; // of the bounding sphere, world units
    uint32_t MeshChecksum;
    uint32_t mHeirarchyNameHash;
    bPtr32<ModelHeirarchy> mHeirarchy; // run time
};
static_assert(sizeof(SceneryInfo) == 72, "SceneryInfo is 72 bytes");

// One placed object, 64 bytes.
struct SceneryInstance
{
    float BBoxMin[3]; // world box
    float BBoxMax[3];
    uint32_t ExcludeFlags;
    int16_t PrecullerInfoIndex; // negative: no preculler bits
    int16_t LightingContextNumber;
    float Position[3];    // world units
    int16_t Rotation[9];  // 3 x 3, rows first, 1/8192 units
    int16_t SceneryInfoNumber;
};
static_assert(sizeof(SceneryInstance) == 64, "SceneryInstance is 64 bytes");

constexpr int SCENERY_TREE_NODE_MAX_CHILDREN = 5;

// A box of the section's tree; a child code -k names node k, a code c >= 0 instance c.
struct SceneryTreeNode
{
    float BBoxMin[3];
    float BBoxMax[3];
    int16_t NumChildren;
    int16_t ChildCodes[SCENERY_TREE_NODE_MAX_CHILDREN];
};
static_assert(sizeof(SceneryTreeNode) == 36, "SceneryTreeNode is 36 bytes");

// Bit c set: the instance cannot be seen from preculler cell c (32 x 32 cells of 32 units).
struct tPrecullerInfo
{
    unsigned char VisibilityBits[128];
};
static_assert(sizeof(tPrecullerInfo) == 128, "tPrecullerInfo is 128 bytes");

struct ScenerySectionHeader
{
    bPtr32<ScenerySectionHeader> Next; // list links, written at load
    bPtr32<ScenerySectionHeader> Prev;
    int32_t ChunksLoaded; // 0 on disc, 1 once loaded (and swapped)
    int32_t SectionNumber;
    int32_t NumPolygonsInMemory;
    int32_t NumPolygonsInWorld;
    bPtr32<SceneryInfo> pSceneryInfo;
    int32_t NumSceneryInfo;
    bPtr32<SceneryInstance> pSceneryInstance;
    int32_t NumSceneryInstances;
    bPtr32<SceneryTreeNode> SceneryTreeNodeTable;
    int32_t NumSceneryTreeNodes;
    bPtr32<tPrecullerInfo> PrecullerInfoTable;
    int32_t NumPrecullerInfos;
    int32_t ViewsVisibleThisFrame;

    void TreeCull(SceneryCullInfo *info);
    void DrawAScenery(int instance, SceneryCullInfo *info, int visibleState);
};
static_assert(sizeof(ScenerySectionHeader) == 60, "ScenerySectionHeader is 60 bytes");

// The loaded headers, the letter "Z" sections first.
extern ScenerySectionHeader *ScenerySectionHeaderList;

// The scenery lighting tables of the loaded region (null when none).
extern void *LightTable;
extern bPtr32<void> *SceneryLightContextTable;
extern int MaxSceneryLightContexts;

// Loaders, registered at start-up. A chunk whose counts or indices do not fit its bytes is
// refused (reported with the chunk and the offset) and left unlinked.
int LoaderScenery(bChunk *chunk);
int UnloaderScenery(bChunk *chunk);

// The header of a loaded section, or null.
ScenerySectionHeader *GetScenerySectionHeader(int section);
// The loaded hierarchy of that name hash, or null.
const ModelHeirarchy *FindSceneryHeirarchyByName(uint32_t nameHash);
// The first object kind (instance) of any loaded section whose high model has that hash.
SceneryInfo *FindSceneryInfo(unsigned int modelHash);
SceneryInstance *FindSceneryInstance(unsigned int modelHash);

// The preculler's fix-up cells: one bit per 32-unit cell of a 128 x 128 grid; a set bit turns
// preculling off while the camera is in that cell.
class PrecullerBooBooManager
{
  public:
    static constexpr int kNumCells = 128 * 128;

    void Reset();
    static int GetSectionNumber(const bVector3 &position); // the cell of a position
    static int GetByte(int cell) { return cell >> 3; }
    static int GetBit(int cell) { return 1 << (cell & 7); }
    bool IsSet(int cell) const { return (BitField[GetByte(cell)] & GetBit(cell)) != 0; }
    void Set(int cell, bool on);

    unsigned char BitField[kNumCells / 8];
};
extern PrecullerBooBooManager gPrecullerBooBooManager;

constexpr const char kPrecullerBooBooScriptName[] = "TRACKS\\PrecullerBooBooScript.hoo";
// Reads the region's fix-up cells from the script file (a missing file changes nothing).
void LoadPrecullerBooBooScripts();
void LoadPrecullerBooBooScript(const char *filename, bool reset);
class VellScript;
// The commands of an opened script for the loaded track's region.
void ApplyPrecullerBooBooScript(VellScript &script, bool reset);

enum PRECULLER_MODE
{
    PRECULLER_MODE_OFF = 0,
    PRECULLER_MODE_ON = 1,
    PRECULLER_MODE_BLINKING = 2,
    PRECULLER_MODE_HIGH_SPEED = 3,
};
extern int PrecullerMode;
// Raised while something (a camera, an overlay) needs preculling off; only blinking survives it.
extern int DisablePrecullerCounter;
extern float EnablePrecullingSpeed; // camera speed at which mode 3 preculls, units per second
extern int CurrentZoneNumber;       // the drivable section under player view 1, -1 for none
extern float EnvMapShadowExtraHeight; // world units
extern int ScenerySectionToBlink;     // the section the section-viewer tool blinks

struct SceneryDrawInfo
{
    uintptr_t pModel; // the model, its visible state (1 partial, 2 full) in the low two bits
    bMatrix4 *pMatrix; // null for deferred instances
    SceneryInstance *SceneryInst;

    eModel *GetModel() const { return reinterpret_cast<eModel *>(pModel & ~uintptr_t(3)); }
    int GetVisibleState() const { return static_cast<int>(pModel & 3); }
};

// One view's culling for a frame.
struct SceneryCullInfo
{
    bMatrix4 FacadeMatrix;
    bMatrix4 ClipMatrix; // the view's world-to-clip matrix
    eView *pView = nullptr;
    int ExcludeFlags = 0;
    SceneryDrawInfo *pFirstDrawInfo = nullptr;
    SceneryDrawInfo *pCurrentDrawInfo = nullptr;
    SceneryDrawInfo *pTopDrawInfo = nullptr;
    bVector3 Position = bVector3(0.0f, 0.0f, 0.0f);  // the camera's, world units
    bVector3 Direction = bVector3(0.0f, 0.0f, 0.0f); // the camera's unit viewing direction
    float H = 0.0f;     // the view's focal scale
    int PrecullerSectionNumber = -1; // the camera's preculler cell, -1 when preculling is off
    int NumDroppedDrawInfos = 0;     // records the full draw table could not take
};

class GrandSceneryCullInfo
{
  public:
    static constexpr int kMaxCullInfos = 12;
    static constexpr int kMaxDrawInfos = 3500;

    void Init() { NumCullInfos = 0; }
    // The next record to fill, null when all are in use.
    SceneryCullInfo *AddCullInfo()
    {
        return NumCullInfos < kMaxCullInfos ? &SceneryCullInfos[NumCullInfos++] : nullptr;
    }
    void DoCulling();
    // Renders the draw records of the view's first cull record with flags from the pass.
    void StuffScenery(eView *view, int passFlags);

    SceneryCullInfo SceneryCullInfos[kMaxCullInfos];
    int NumCullInfos = 0;
    SceneryDrawInfo SceneryDrawInfoTable[kMaxDrawInfos];
};

void CullView(SceneryCullInfo *info);
// The sections to cull for the record's camera; the count, at most capacity.
int WhatSectionsShouldWeDraw(short *out, int capacity, SceneryCullInfo *info);
// Whether preculling is on for a camera this frame (mode, counter, fix-up cell).
bool IsPrecullingOn(const bVector3 &position, float speed);
// The index of value, or -1.
int IsInTable(const short *table, int count, int value);
// Adds value when absent (at count modulo capacity), or marks it -1; the new count.
int ToggleIsInTable(short *table, int count, int capacity, int value);

// Counts of the culling's guarded limits, for the debug read-outs and the tests.
extern int SceneryTreeStackOverflows; // subtrees drawn whole because the stack was full
