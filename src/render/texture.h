#pragma once
// Textures: every texture drawn is a TextureInfo record that lives in loaded chunk data and is
// found by the bStringHash of its name. Texture packs attach the records of their header chunk;
// the pixel data arrives in one block (a VRAM data chunk) or texture by texture from a streaming
// pack, and AssignTextureData points the records at it. GetTextureInfo looks a texture up through
// a 256-slot cache, an 8192-counter filter, the pack list (moved to front on a hit) and a
// bisection per pack. Packs and animation packs are slots of TexturePackSlotPool; the records
// belong to the chunk memory that holds them and are never freed here. Main thread only.
#include "base/blist.h"
#include "base/bptr32.h"

#include <cstddef>
#include <cstdint>

struct bChunk;
struct TextureInfo;
struct TextureInfoPlatInfo;
struct TexturePackHeader;
struct eStreamingEntry;
class TexturePack;
class SlotPool;

enum TextureScrollType
{
    TEXSCROLL_NONE = 0,
    TEXSCROLL_SMOOTH = 1,
    TEXSCROLL_SNAP = 2,
    TEXSCROLL_OFFSETSCALE = 3,
};

enum TextureAlphaUsageType
{
    TEXUSAGE_NONE = 0,
    TEXUSAGE_PUNCHTHRU = 1,
    TEXUSAGE_MODULATED = 2,
};

enum TextureAlphaBlendType
{
    TEXBLEND_SRCCOPY = 0,
    TEXBLEND_BLEND = 1,
    TEXBLEND_ADDATIVE = 2,
    TEXBLEND_SUBTRACTIVE = 3,
    TEXBLEND_OVERBRIGHT = 4,
    TEXBLEND_DEST_BLEND = 5,
    TEXBLEND_DEST_ADDATIVE = 6,
    TEXBLEND_DEST_SUBTRACTIVE = 7,
    TEXBLEND_DEST_OVERBRIGHT = 8,
};

enum TextureCompressionType
{
    TEXCOMP_DEFAULT = 0,
    TEXCOMP_4BIT = 4,
    TEXCOMP_8BIT = 8,
    TEXCOMP_16BIT = 16,
    TEXCOMP_16BIT_1555 = 17,
    TEXCOMP_16BIT_565 = 18,
    TEXCOMP_16BIT_3555 = 19,
    TEXCOMP_24BIT = 24,
    TEXCOMP_32BIT = 32,
    TEXCOMP_DXT = 33,
    TEXCOMP_S3TC = 34,
    TEXCOMP_DXTC1 = 34,
    TEXCOMP_DXTC3 = 36,
    TEXCOMP_DXTC5 = 38,
    TEXCOMP_8BIT_16 = 128,
    TEXCOMP_8BIT_64 = 129,
};

enum TextureLockType
{
    TEXLOCK_READ = 0,
    TEXLOCK_WRITE = 1,
    TEXLOCK_READWRITE = 2,
};

// The platform half of every texture record: the pointer to its TextureInfoPlatInfo, and the
// operations that build, bind and edit the graphics processor's objects (texture_plat.cpp).
class TextureInfoPlatInterface
{
  public:
    bPtr32<TextureInfoPlatInfo> PlatInfo;

    // Clears and builds the platform objects for the data just assigned.
    void Init();
    void Close() {}
    void SetPlatInfo(TextureInfoPlatInfo *plat_info) { PlatInfo = plat_info; }
    // The image is edited in place.
    void *LockImage(TextureLockType);
    void UnlockImage(void *) {}
    // 256 colours (alpha in the top byte, red in the low byte) in a new array, or null without
    // palette data; UnlockPalette writes them back and deletes the array.
    void *LockPalette(TextureLockType);
    void UnlockPalette(void *colours);
    // An eAnimTextureSlotPool slot holding this texture's image and palette; null when the pool
    // is missing or full.
    void *CreateAnimData();
    void ReleaseAnimData(void *anim_data);
    // Shows the frame of the slot: its image and palette, objects built again.
    void SetAnimData(void *anim_data);

  private:
    TextureInfo *Self();
};

// 124 bytes, laid out as in the pack header chunks and at the end of every streamed entry.
struct TextureInfo : public TextureInfoPlatInterface
{
    bPtr32<TextureInfo> Next; // list node, run time
    bPtr32<TextureInfo> Prev;
    char DebugName[24];
    uint32_t NameHash;
    uint32_t ClassNameHash;
    uint32_t ImageParentHash; // 0, or a texture of the same pack whose image this one shares
    int32_t ImagePlacement;   // byte offset in the pack's texture data
    int32_t PalettePlacement; // -1 without a palette
    int32_t ImageSize;
    int32_t PaletteSize;
    int32_t BaseImageSize; // bytes flushed from the data cache when bound
    int16_t Width;         // texels
    int16_t Height;
    int8_t ShiftWidth; // log2 of the width
    int8_t ShiftHeight;
    uint8_t ImageCompressionType; // TextureCompressionType
    uint8_t PaletteCompressionType;
    int16_t NumPaletteEntries;
    int8_t NumMipMapLevels; // 0 without mip maps
    int8_t TilableUV;       // bit 0 repeat in S, bit 1 in T
    int8_t BiasLevel;
    int8_t RenderingOrder;
    int8_t ScrollType; // TextureScrollType
    int8_t UsedFlag;
    int8_t ApplyAlphaSorting;
    int8_t AlphaUsageType; // TextureAlphaUsageType
    int8_t AlphaBlendType; // TextureAlphaBlendType
    int8_t Flags;
    int16_t ScrollTimeStep; // 1/256 s
    int16_t ScrollSpeedS;   // 1/1024 texture per second
    int16_t ScrollSpeedT;
    int16_t OffsetS;
    int16_t OffsetT;
    int16_t ScaleS;
    int16_t ScaleT;
    int16_t Pad;
    bPtr32<TexturePack> pTexturePack;
    bPtr32<TextureInfo> pImageParent; // the texture itself when it shares no image
    bPtr32<unsigned char> ImageData;  // null while not loaded
    bPtr32<unsigned char> PaletteData;
    int32_t ReferenceCount;

    // Swaps the little-endian fields from disc to the processor's order (and back).
    void EndianSwap();
    // The scroll offset at time seconds for a speed in textures per second; snapped scrolling
    // moves in whole steps of time_step seconds. Keeps the sign of the product.
    static float GetScroll(float time, float speed, int scroll_type, float time_step);
};
static_assert(sizeof(TextureInfo) == 124, "TextureInfo lives in loaded pack data");
// The base holds PlatInfo, so the record is not standard-layout; its offsets are still fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(TextureInfo, DebugName) == 12 && offsetof(TextureInfo, NameHash) == 36 &&
                  offsetof(TextureInfo, Width) == 68 && offsetof(TextureInfo, NumMipMapLevels) == 78 &&
                  offsetof(TextureInfo, ScrollTimeStep) == 88 && offsetof(TextureInfo, pTexturePack) == 104 &&
                  offsetof(TextureInfo, ReferenceCount) == 120,
              "TextureInfo keeps its disc layout");
#pragma GCC diagnostic pop

struct TextureIndexEntry
{
    uint32_t NameHash;
    bPtr32<TextureInfo> pTextureInfo; // null while not attached
};
static_assert(sizeof(TextureIndexEntry) == 8, "TextureIndexEntry lives in loaded pack data");

struct TexturePackHeader
{
    int32_t Version;
    char Name[28];
    char Filename[64];
    uint32_t FilenameHash;
    uint32_t PermChunkByteOffset;
    uint32_t PermChunkByteSize;
    int32_t EndianSwapped; // 0 on disc, 1 once swapped
    bPtr32<TexturePack> pTexturePack;
    bPtr32<TextureIndexEntry> TextureIndexEntryTable;
    bPtr32<eStreamingEntry> TextureStreamEntryTable;
};
static_assert(sizeof(TexturePackHeader) == 124, "TexturePackHeader lives in loaded pack data");

class TexturePack : public bTNode<TexturePack>
{
  public:
    const char *Name; // shared strings; "<null>" without a header
    const char *Filename;
    unsigned int NameHash;
    TexturePackHeader *pPackHeader;
    int NumTextures;     // index entries
    int TextureDataSize; // bytes of the one-block data; 0 until assigned and for streamed packs

    // Joins the tail of TexturePackList.
    TexturePack(TexturePackHeader *header, int num_textures);
    ~TexturePack();
    static void *operator new(size_t size) noexcept; // null when the pool is missing or full
    static void operator delete(void *slot);

    TextureIndexEntry *GetTextureIndexEntry(unsigned int hash);
    TextureInfo *GetTexture(unsigned int hash);
    // Null at once when the filter has no texture of the hash's low bits.
    TextureInfo *GetLoadedTexture(unsigned int hash);

    void AttachTextureTable(TextureInfo *infos, TextureInfoPlatInfo *plat_infos, int count);
    void UnattachTextureTable(TextureInfo *infos, int count);
    // With no index entry given, the entry is found by the texture's hash.
    void AttachTextureInfo(TextureInfo *texture, TextureInfoPlatInfo *plat_info, TextureIndexEntry *index_entry);
    void UnattachTextureInfo(TextureInfo *texture, TextureIndexEntry *index_entry);

    // Points every attached texture whose image (or palette) lies wholly in [start, start +
    // length) of the pack's data at base + placement - start.
    void AssignTextureData(char *base, int start, int length);
    void UnAssignTextureData(int start, int length);

  private:
    TextureIndexEntry *EntryOf(TextureInfo *texture, TextureIndexEntry *index_entry);
};

// On disc as the first child of a VRAM data chunk; waits in TextureVRAMDataHeaderList until a
// pack of the same FilenameHash claims it.
struct TextureVRAMDataHeader
{
    bPtr32<TextureVRAMDataHeader> Next; // list node, run time
    bPtr32<TextureVRAMDataHeader> Prev;
    int32_t Version;
    uint32_t FilenameHash;
    int32_t EndianSwapped;
    bPtr32<bChunk> VRAMDataChunk;
};
static_assert(sizeof(TextureVRAMDataHeader) == 24, "TextureVRAMDataHeader lives in loaded data");

struct TextureAnimPack;

struct TextureAnimPackHeader
{
    int32_t Version; // only 1 is used
    bPtr32<TextureAnimPack> pTextureAnimPack;
    int32_t EndianSwapped;
    int32_t pad;
};
static_assert(sizeof(TextureAnimPackHeader) == 16, "TextureAnimPackHeader lives in loaded data");

struct TextureAnimEntry
{
    uint32_t NameHash; // of the frame's texture
    bPtr32<TextureInfo> pTextureInfo;
    bPtr32<void> pPlatAnimData;
    int32_t pad;
};
static_assert(sizeof(TextureAnimEntry) == 16, "TextureAnimEntry lives in loaded data");

struct TextureAnim
{
    char Name[24];
    uint32_t NameHash;
    int32_t NumFrames;
    int32_t FramesPerSecond;
    int32_t TimeBase; // 1: real time, otherwise world time
    bPtr32<TextureAnimEntry> TextureAnimTable;
    int32_t Valid;
    int32_t CurrentFrame;
};
static_assert(sizeof(TextureAnim) == 52, "TextureAnim lives in loaded data");

struct TextureAnimPack : public bTNode<TextureAnimPack>
{
    TexturePack *ParentTexturePack;
    TextureAnim *TextureAnimTable;
    TextureAnimEntry *TextureAnimEntryTable;
    int NumTextureAnims;
    int NumTextureAnimEntries;

    static void *operator new(size_t size) noexcept; // null when the pool is missing or full
    static void operator delete(void *slot);
    // Resolves every frame in the parent pack; an animation is valid when all its frames are.
    void InitAnims();
    void ReleaseAnims();
};

// One-byte counters by the low 13 bits of attached hashes: a zero counter proves no attached
// texture (or solid) has those bits.
struct LoadedTable
{
    static constexpr int kNumCounts = 8192;
    int NumLoaded = 0;
    unsigned char Counts[kNumCounts] = {};

    unsigned char *GetPtr(unsigned int hash) { return &Counts[hash & (kNumCounts - 1)]; }
};

constexpr int kTextureInfoCacheSize = 256;
constexpr unsigned int kDefaultAlphaTextureHash = 0x66994F4A; // "DEFAULTALPHA"
constexpr unsigned int kDummySkin1TextureHash = 0x530B82B0;   // "DUMMY_SKIN1" .. "DUMMY_SKIN4"
constexpr int kNumDummySkinTextures = 4;

constexpr uint32_t BCHUNK_TEXTURE_PACK_HEADER = 0xB3310000;
constexpr uint32_t BCHUNK_TEXTURE_PACK_INFO = 0x33310001;
constexpr uint32_t BCHUNK_TEXTURE_INDEX = 0x33310002;
constexpr uint32_t BCHUNK_TEXTURE_STREAM_ENTRIES = 0x33310003;
constexpr uint32_t BCHUNK_TEXTURE_INFOS = 0x33310004;
constexpr uint32_t BCHUNK_TEXTURE_PLAT_INFOS = 0x33310005;

// Walks a pack list without taking its sentinel for an element: null past the end.
template <typename T>
T *TextureListFirst(bTList<T> &list)
{
    return list.IsEmpty() ? nullptr : list.GetHead();
}
template <typename T>
T *TextureListNext(bTList<T> &list, T *node)
{
    bNode *next = node->Next;
    return list.bList::EndOfList(next) ? nullptr : static_cast<T *>(next);
}

extern SlotPool *TexturePackSlotPool;
extern bTList<TexturePack> TexturePackList;
extern bTList<TextureAnimPack> TextureAnimPackList;
extern TextureVRAMDataHeader *TextureVRAMDataHeaderList; // first waiting header
extern LoadedTable TextureLoadedTable;
extern TextureInfo *TextureInfoCache[kTextureInfoCacheSize];
extern unsigned int TextureInfoCacheSafety[kTextureInfoCacheSize];
extern TextureInfo *DefaultTextureInfo;
extern TexturePack *PrevLoadedTexturePack;
extern int DuplicateTextureWarningEnabled;

void eInitTextures();
// The platform's texture objects; nothing to set up on this platform.
void eInitTexture();

// The texture of that name hash; null (or the default texture when return_default) when none is
// loaded. Every caller passes include_unloaded 0.
TextureInfo *GetTextureInfo(unsigned int name_hash, int return_default, int include_unloaded);

void eNotifyTextureLoading(TexturePack *pack, TextureInfo *texture, bool loading);
// What a holder of (current, hash) points to after a pack's data loaded or unloaded.
TextureInfo *FixupTextureInfo(TextureInfo *current, unsigned int hash, TexturePack *pack, bool loading);
// The same with null in place of the default texture.
TextureInfo *FixupTextureInfoNull(TextureInfo *current, unsigned int hash, TexturePack *pack, bool loading);

// A record made at run time with its own platform record.
TextureInfo *eCreateTextureInfo();
void eDestroyTextureInfo(TextureInfo *texture);

void UpdateTextureAnimations();
void SetDuplicateTextureWarning(int enabled);

// The texture chunk loaders (texture packs 0xB3300000, VRAM data 0xB3320000, animation packs
// 0xB0300100), registered in render_loaders.cpp.
int LoaderTexturePack(bChunk *chunk);
int UnloaderTexturePack(bChunk *chunk);
// A pack header container (0xB3310000), from a pack list or a streaming pack; null when it has
// no header or its tables disagree.
TexturePack *LoadTexturePackHeaderChunk(bChunk *chunk);
void UnloadTexturePackHeaderChunk(bChunk *chunk);

// The texture side of streaming packs. The streaming-pack loader hands on an entry's data with
// its uncompressed size and the header of the entry's pack; the data ends with the texture's
// TextureInfo and TextureInfoPlatInfo. False (reported, nothing attached) for a bad entry.
bool TextureLoadedStreamingEntryCallback(unsigned char *data, int uncompressed_size, TexturePackHeader *header);
void TextureUnloadedStreamingEntryCallback(unsigned char *data, int uncompressed_size, TexturePackHeader *header);
// Phase 1 reads the three chunk headers at the start of a streaming pack file (at least 16 +
// s1 + 8 bytes read) and answers where the pack header container lies: offset 16 + s1, length
// s2 + 16. False when the bytes read do not reach the third header.
bool TextureLoadingStreamingPackPhase1(unsigned char *start, int bytes_read, int *header_offset, int *header_length);
// Phase 2 loads the header container read at that place and reports its stream entry table,
// the entry count and the header; false when no pack was made.
bool TextureLoadingStreamingPackPhase2(bChunk *header_chunk, int size, eStreamingEntry **entries, int *num_entries,
                                       TexturePackHeader **header);
void TextureUnloadingStreamingPack(bChunk *header_chunk);

using eStreamingPackCallback = void (*)(void *param);
using eStreamingTextureCallback = void (*)(int param);

// Streams the textures of the listed name hashes from the loaded streaming packs into pool;
// callback runs from the resource loader's service once every read is done (stream_pack.cpp).
void eLoadStreamingTexture(unsigned int *hashes, int count, eStreamingPackCallback callback, void *param, int pool);
void eLoadStreamingTexture(unsigned int *hashes, int count, eStreamingTextureCallback callback, int param, int pool);
void eUnloadStreamingTexture(unsigned int *hashes, int count);

// The texture and stage of the last bind; pTexPrev null makes the next bind load.
extern TextureInfo *pTexPrev;
extern int stagePrev;
// Binds the texture (and its palette) to a stage; 0 and nothing done when it is the last bind.
int eSetTexture(TextureInfo *texture, int stage);
