#pragma once
// Solids: every mesh drawn is an eSolid record that lives in loaded chunk data (a solid list
// chunk 0x80134000, or one solid chunk 0x80134010 streamed from a solid pack) and is found by the
// bStringHash of its name through its list header's index. A solid whose chunk is unsound (a
// count or index that its table or chunk cannot hold, no platform child) is refused with the
// chunk and offset named, kept on InvalidSolidList and never found or drawn. Each header keeps
// lazy texture fix-up lists so that texture packs coming and going touch only the headers that
// use them. The records belong to the chunk memory; only the fix-up nodes are allocated (from the
// bPNode pool). Main thread only.
#include "base/blist.h"
#include "base/bptr32.h"
#include "base/bvector.h"

#include <cstddef>
#include <cstdint>

struct bChunk;
struct TextureInfo;
struct eLightMaterial;
struct eStreamingEntry;
class TexturePack;
class eModel;
class eStreamingPack;

// A list node of two 32-bit links, for lists threaded through loaded records.
struct eNode32
{
    bPtr32<eNode32> Next;
    bPtr32<eNode32> Prev;

    void Remove()
    {
        if (Next)
        {
            Next->Prev = Prev.Get();
            Prev->Next = Next.Get();
        }
        Next = nullptr;
        Prev = nullptr;
    }
    void AddBefore(eNode32 *at)
    {
        Next = at;
        Prev = at->Prev.Get();
        at->Prev->Next = this;
        at->Prev = this;
    }
    bool IsLinked() const { return Next.Get() != nullptr; }
};
static_assert(sizeof(eNode32) == 8, "eNode32 lives in loaded records");

// The head of a circular eNode32 list; empty until Init (loaded data holds stale links).
struct eList32 : eNode32
{
    void Init()
    {
        Next = this;
        Prev = this;
    }
    bool IsEmpty() const { return !Next || Next.Get() == this; }
    eNode32 *GetHead() const { return Next; }
    bool EndOfList(const eNode32 *node) const { return node == this; }
    void AddTail(eNode32 *node)
    {
        if (!Next)
            Init();
        node->AddBefore(this);
    }
    void AddHead(eNode32 *node)
    {
        if (!Next)
            Init();
        node->AddBefore(Next);
    }
};

enum eSolidFlags
{
    ESOLID_COMPRESSED_VERTS = 1,
    ESOLID_SHADOWMAP = 8,
    ESOLID_VERTEX_ANIMATION = 16,
    ESOLID_RANDOMIZE_START_FRAME = 32,
    ESOLID_ISLIT = 64,
    ESOLID_ISWINDY = 128,
    ESOLID_DUPLICATE_NAME = 256,
    ESOLID_DUPLICATE_NAME_ERROR = 512,
    ESOLID_DUPLICATED = 1024,
    ESOLID_CAST_SHADOW_MAP = 2048,
};

// Platform data is the graphics processor's and stays in the console's byte order.
struct eBE16
{
    unsigned char Bytes[2];
    uint16_t Get() const { return static_cast<uint16_t>(Bytes[0] << 8 | Bytes[1]); }
    void Set(uint16_t v)
    {
        Bytes[0] = static_cast<unsigned char>(v >> 8);
        Bytes[1] = static_cast<unsigned char>(v);
    }
};
struct eBE32
{
    unsigned char Bytes[4];
    uint32_t Get() const
    {
        return uint32_t(Bytes[0]) << 24 | uint32_t(Bytes[1]) << 16 | uint32_t(Bytes[2]) << 8 | Bytes[3];
    }
    void Set(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            Bytes[i] = static_cast<unsigned char>(v >> (24 - 8 * i));
    }
};

struct eStripEntry
{
    eBE32 DataOffset; // from StripDataStart on disc; the data's address once fixed
    eBE16 DataSize;
    eBE16 Flags;
    uint8_t NumVerts;
    uint8_t PolyGroupNumber;
    int8_t TextureNumber; // index in the solid's texture table
    int8_t LightMaterialIndex;
    uint8_t VertexDescription;
    uint8_t VertexFormat;
    eBE16 DataDisplayListSize;

    unsigned char *GetData() const
    {
        return reinterpret_cast<unsigned char *>(static_cast<uintptr_t>(DataOffset.Get()));
    }
};
static_assert(sizeof(eStripEntry) == 16, "eStripEntry lives in loaded data");

struct eSolidPlatInfo
{
    eBE16 Version;
    eBE16 StripFlags;
    eBE16 NumStrips;
    eBE16 NumIdxClrTable;
    eBE32 SizeofStripData;
    eBE32 DataOffset[4]; // vertex arrays, from StripDataStart
    bPtr32<eStripEntry> StripEntryTable; // run time
    bPtr32<unsigned char> StripDataStart;
};
static_assert(sizeof(eSolidPlatInfo) == 36, "eSolidPlatInfo lives in loaded data");

struct eTextureEntry
{
    uint32_t NameHash;
    bPtr32<TextureInfo> pTextureInfo;
};
static_assert(sizeof(eTextureEntry) == 8, "eTextureEntry lives in loaded data");

struct eLightMaterialEntry
{
    uint32_t NameHash;
    bPtr32<eLightMaterial> LightMaterial;
};
static_assert(sizeof(eLightMaterialEntry) == 8, "eLightMaterialEntry lives in loaded data");

struct ePositionMarker
{
    uint32_t NameHash;
    int32_t iParam0;
    float fParam0;
    float fParam1;
    bMatrix4 Matrix;
};
static_assert(sizeof(ePositionMarker) == 80, "ePositionMarker lives in loaded data");

struct eSmoothVertex
{
    uint32_t VertexHash;
    uint8_t SmoothingGroupNumber;
    int8_t NX, NY, NZ; // unit normal times 127
};
static_assert(sizeof(eSmoothVertex) == 8, "eSmoothVertex lives in loaded data");

struct eSmoothVertexPlat
{
    uint32_t VertexHash;
    uint32_t SmoothingGroup; // bit mask of smoothing groups
    uint32_t VertexOffset;
};
static_assert(sizeof(eSmoothVertexPlat) == 12, "eSmoothVertexPlat lives in loaded data");

struct eNormalSmoother
{
    bPtr32<eSmoothVertex> SmoothVertexTable;
    bPtr32<eSmoothVertexPlat> SmoothVertexPlatTable;
    int16_t NumSmoothVertex;
    int16_t NumSmoothVertexPlat;
};
static_assert(sizeof(eNormalSmoother) == 12, "eNormalSmoother lives in loaded data");

class eSolidPlatInterface
{
  public:
    bPtr32<eSolidPlatInfo> PlatInfo; // null while the solid has no sound platform data

    // The platform chunk 0x80134100; false leaves the solid invalid.
    int LoaderPlatChunks(bChunk *chunk);
    void UnloaderPlatChunks(bChunk *) { PlatInfo = nullptr; }
    // Turn the strips' data offsets into addresses and back.
    int FixPlatInfo();
    int UnFixPlatInfo();
    // A smoothed normal for the vertex at that offset: the vertex arrays are drawn as loaded on
    // this platform, so nothing is written.
    static void SetSmoothVertex(unsigned int, float, float, float) {}
};

// 224 bytes, the first record of a solid chunk.
struct eSolid : public eSolidPlatInterface
{
    eNode32 Node; // on SolidList or InvalidSolidList
    uint8_t Version;
    uint8_t EndianSwapped;
    uint16_t Flags; // eSolidFlags
    uint32_t NameHash;
    int16_t NumPolys;
    int16_t NumVerts;
    int8_t NumBones;
    int8_t NumTextureTableEntries;
    int8_t NumLightMaterials;
    int8_t NumPositionMarkerTableEntries;
    int32_t ReferencedFrameCounter;
    float AABBMinX, AABBMinY, AABBMinZ;
    bPtr32<eTextureEntry> pTextureTable;
    float AABBMaxX, AABBMaxY, AABBMaxZ;
    bPtr32<eLightMaterialEntry> LightMaterialTable;
    bMatrix4 PivotMatrix;
    bPtr32<ePositionMarker> PositionMarkerTable;
    bPtr32<eNormalSmoother> NormalSmoother;
    eList32 ModelList; // models bound to this solid
    bPtr32<uint16_t> DamageVertexTable;
    bPtr32<void> ConnectivityData;
    float Volume;
    float Density;
    char Name[64];

    void GetBoundingBox(bVector3 *min, bVector3 *max) const;
    ePositionMarker *GetPostionMarker(ePositionMarker *previous);
    ePositionMarker *GetPostionMarker(unsigned int hash);
    void ReplaceLightMaterial(unsigned int hash, eLightMaterial *material);
    void FixTextureTable();
    void FixLightMaterialTable();
    int SmoothNormals(eSmoothVertex **sorted, int n);
    bool NotifyTextureLoading(TexturePack *pack);
    bool NotifyTextureUnloading(TexturePack *pack);
    void NotifyTextureMoving(TexturePack *pack);
    void NotifyTextureMoving(TexturePack *pack, TextureInfo *texture);

    static eSolid *FromNode(eNode32 *node)
    {
        return reinterpret_cast<eSolid *>(reinterpret_cast<char *>(node) - kNodeOffset);
    }
    static constexpr size_t kNodeOffset = 4;
};
static_assert(sizeof(eSolid) == 224, "eSolid lives in loaded data");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(eSolid, Node) == eSolid::kNodeOffset && offsetof(eSolid, NameHash) == 16 &&
                  offsetof(eSolid, ReferencedFrameCounter) == 28 && offsetof(eSolid, pTextureTable) == 44 &&
                  offsetof(eSolid, PivotMatrix) == 64 && offsetof(eSolid, ModelList) == 136 &&
                  offsetof(eSolid, Volume) == 152 && offsetof(eSolid, Name) == 160,
              "eSolid keeps its disc layout");
#pragma GCC diagnostic pop

struct eSolidIndexEntry
{
    uint32_t NameHash;
    bPtr32<eSolid> Solid; // null while not loaded
};
static_assert(sizeof(eSolidIndexEntry) == 8, "eSolidIndexEntry lives in loaded data");

// The texture fix-up lists of one header: the packs its solids point into, and the texture
// entries that point at the default texture.
struct eSolidTextureFixupInfo
{
    bPList<TexturePack> TexturePackList;
    bPList<eTextureEntry> DefaultTextureList;
};

struct eSolidListHeader
{
    eNode32 Node; // on SolidListHeaderList
    int32_t Version;
    int32_t NumSolids;
    char Filename[56];
    char GroupName[32];
    uint32_t PermChunkByteOffset; // the permanent part of a streaming solid pack
    uint32_t PermChunkByteSize;
    int16_t MaxSolidChunkByteAlignment;
    int16_t EndianSwapped;
    bPtr32<eSolidIndexEntry> SolidIndexEntryTable;
    bPtr32<eStreamingEntry> SolidStreamEntryTable;
    int16_t NumTexturePacks; // -1: the fix-up lists must be rebuilt
    int16_t NumDefaultTextures;
    // The fix-up lists hold native list nodes, which the record's 16 bytes cannot: they live in a
    // run-time record that the header points to.
    bPtr32<eSolidTextureFixupInfo> FixupInfo;
    uint32_t Pad[3];

    static eSolidListHeader *FromNode(eNode32 *node) { return reinterpret_cast<eSolidListHeader *>(node); }
};
static_assert(sizeof(eSolidListHeader) == 144, "eSolidListHeader lives in loaded data");

constexpr uint32_t BCHUNK_SOLID_LIST_HEADER = 0x80134001;
constexpr uint32_t BCHUNK_SOLID_LIST_INFO = 0x00134002;
constexpr uint32_t BCHUNK_SOLID_INDEX = 0x00134003;
constexpr uint32_t BCHUNK_SOLID_STREAM_ENTRIES = 0x00134004;
constexpr uint32_t BCHUNK_SOLID_LIST_PLAT = 0x80134008;
constexpr uint32_t BCHUNK_SOLID = 0x80134010;
constexpr uint32_t BCHUNK_SOLID_INFO = 0x00134011;
constexpr uint32_t BCHUNK_SOLID_TEXTURES = 0x00134012;
constexpr uint32_t BCHUNK_SOLID_LIGHT_MATERIALS = 0x00134013;
constexpr uint32_t BCHUNK_SOLID_NORMAL_SMOOTHER = 0x00134017;
constexpr uint32_t BCHUNK_SOLID_SMOOTH_VERTS = 0x00134018;
constexpr uint32_t BCHUNK_SOLID_SMOOTH_VERTS_PLAT = 0x00134019;
constexpr uint32_t BCHUNK_SOLID_POSITION_MARKERS = 0x0013401A;
constexpr uint32_t BCHUNK_SOLID_DAMAGE_VERTS = 0x0013401B;
constexpr uint32_t BCHUNK_SOLID_PLAT = 0x80134100;
constexpr uint32_t BCHUNK_SOLID_PLAT_INFO = 0x00134800;
constexpr uint32_t BCHUNK_SOLID_STRIPS = 0x00134801;
constexpr uint32_t BCHUNK_SOLID_STRIP_DATA = 0x00134802;

struct LoadedTable;
extern eList32 SolidListHeaderList; // most recently successful search first
extern eList32 SolidList;
extern eList32 InvalidSolidList;
extern LoadedTable SolidLoadedTable;
extern int AllowDuplicateSolids; // any non-zero value allows duplicate names

// Starts the streaming packs and empties the lists.
void eInitSolids();

int LoaderSolidList(bChunk *chunk);
int UnloaderSolidList(bChunk *chunk);

eSolid *eFindSolid(unsigned int hash);
eSolid *eFindSolid(unsigned int hash, eSolidListHeader *header);
eSolidIndexEntry *GetSolidIndexEntry(eSolidListHeader *header, unsigned int hash);

// A header container 0x80134001, from a list or a streaming pack; null when it is unsound.
eSolidListHeader *LoadSolidListHeaderChunk(bChunk *chunk);
void UnloadSolidListHeaderChunk(bChunk *chunk);
// One solid chunk 0x80134010 for header; the solid, or null when it was refused. Reports give
// the chunk's byte offset from base.
eSolid *LoadSolidChunk(bChunk *chunk, eSolidListHeader *header, const void *base);
void UnloadSolidChunk(bChunk *chunk, eSolidListHeader *header);

int eSmoothNormals(eSolid **solids, int count);

void eSolidNotifyTextureLoading(TexturePack *pack, TextureInfo *texture, bool loading);
void eSolidNotifyTextureMoving(TexturePack *pack, TextureInfo *texture);

// The solid side of streaming packs (StreamingSolidPackLoader).
struct eStreamingPackHeaderLoadingInfoPhase1;
struct eStreamingPackHeaderLoadingInfoPhase2;
using eStreamingPackCallback = void (*)(void *param);
void SolidLoadedStreamingEntryCallback(bChunk *chunk, eStreamingEntry *entry, eStreamingPack *pack);
void SolidUnloadedStreamingEntryCallback(bChunk *chunk, eStreamingEntry *entry, eStreamingPack *pack);
bool SolidLoadingStreamingPackPhase1(eStreamingPackHeaderLoadingInfoPhase1 *info);
bool SolidLoadingStreamingPackPhase2(eStreamingPackHeaderLoadingInfoPhase2 *info);
void SolidUnloadingStreamingPack(eStreamingPack *pack);

bool eLoadStreamingSolidPack(const char *filename, eStreamingPackCallback callback, void *param, int pool);
void eUnloadStreamingSolidPack(const char *filename);
void eWaitForStreamingSolidPackLoading(const char *filename);
void eLoadStreamingSolid(unsigned int *hashes, int count, eStreamingPackCallback callback, void *param, int pool);
void eUnloadStreamingSolid(unsigned int *hashes, int count);
