#pragma once
// Reads a UI package (".fng"): little-endian chunks (u32 ID, u32 size) holding chunks or tags
// (u16 ID, u16 size), in one pass with no intermediate tree, into a started FEPackage with its
// objects, scripts, responses, requests, library references and message targets. Libraries the
// package names are loaded first, through the game interface, by a reader of their own.
// The bytes are outside input: every chunk and tag is bounded by its parent, every count and
// offset by its chunk, and a package that breaks a rule is refused whole: Load returns null, all
// it made is gone (a library it loaded included) and one debug print names the package, the chunk
// or tag and its byte offset. The reader keeps no pointer into the bytes. Main thread only; not
// reentrant except through the load of a library.
#include <cstdint>

class FEGameInterface;
class FEngine;
struct FEPackage;
struct FEObject;
struct FEScript;
struct FEKeyTrack;
struct FEMessageResponse;
struct FETypeNode;

// Chunk IDs as the little-endian words the reader compares.
constexpr uint32_t FE_CHUNK_ROOT = 0xE76E4546;           // "FEn" 0xE7
constexpr uint32_t FE_CHUNK_HEADER = 0x64486B50;         // "PkHd"
constexpr uint32_t FE_CHUNK_TYPE_SIZES = 0x53707954;     // "TypS"
constexpr uint32_t FE_CHUNK_LIBRARIES = 0x4C62694C;      // "LibL"
constexpr uint32_t FE_CHUNK_LIBRARY_REFS = 0x5262694C;   // "LibR"
constexpr uint32_t FE_CHUNK_RESOURCES = 0xCC736552;      // "Res" 0xCC
constexpr uint32_t FE_CHUNK_RESOURCE_NAMES = 0x6D4E7352; // "RsNm"
constexpr uint32_t FE_CHUNK_RESOURCE_REQS = 0x71527352;  // "RsRq"
constexpr uint32_t FE_CHUNK_OBJECTS = 0xCC6A624F;        // "Obj" 0xCC
constexpr uint32_t FE_CHUNK_BUTTON_COUNT = 0x6E747542;   // "Butn"
constexpr uint32_t FE_CHUNK_OBJECT = 0xEA624F46;         // "FOb" 0xEA
constexpr uint32_t FE_CHUNK_OBJECT_DATA = 0x446A624F;    // "ObjD"
constexpr uint32_t FE_CHUNK_SCRIPT = 0x70726353;         // "Scrp"
constexpr uint32_t FE_CHUNK_MSG_RESPONSES = 0x5267734D;  // "MsgR"
constexpr uint32_t FE_CHUNK_PKG_RESPONSES = 0x52676B50;  // "PkgR"
constexpr uint32_t FE_CHUNK_MSG_TARGETS = 0x67726154;    // "Targ"

// The oldest package version read.
constexpr uint32_t FE_PACKAGE_MIN_VERSION = 0x20000;

enum FEPackageTag : uint16_t
{
    // object data
    FETAG_ObjType = 0x4F74,
    FETAG_ObjParams = 0x504F,
    FETAG_ObjName = 0x4F6E,
    FETAG_ObjNameHash = 0x4F68,
    FETAG_ObjParent = 0x4150,
    FETAG_ObjData = 0x4153,
    FETAG_ImageFlags = 0x6649,
    FETAG_MultiTex1 = 0x314D,
    FETAG_MultiTex2 = 0x324D,
    FETAG_MultiTex3 = 0x334D,
    FETAG_MultiTexFlags1 = 0x614D,
    FETAG_MultiTexFlags2 = 0x624D,
    FETAG_MultiTexFlags3 = 0x634D,
    FETAG_StringLabel = 0x4C53,
    FETAG_StringLabelHash = 0x4853,
    FETAG_StringBufferLength = 0x6253,
    FETAG_StringText = 0x7453,
    FETAG_StringFormat = 0x6A53,
    FETAG_StringLeading = 0x6C53,
    FETAG_StringMaxWidth = 0x7753,
    FETAG_ListDimensions = 0x644C,
    FETAG_ListAutoWrap = 0x774C,
    FETAG_ListView = 0x764C,
    FETAG_ListSpeed = 0x734C,
    FETAG_ListColumn = 0x634C,
    FETAG_ListRow = 0x724C,
    FETAG_CellColor = 0x6343,
    FETAG_CellScale = 0x7343,
    FETAG_CellResource = 0x7243,
    FETAG_CellType = 0x5443,
    FETAG_CellText = 0x7443,
    FETAG_CellRect = 0x6943,
    FETAG_CodeListInit = 0x444C,
    FETAG_CodeListStrings = 0x4953,
    FETAG_CodeListFlags = 0x744C,
    FETAG_CodeListJustification = 0x6A4C,
    // scripts
    FETAG_ScriptName = 0x6E53,
    FETAG_ScriptHeader = 0x6853,
    FETAG_ScriptSelect = 0x4953,
    FETAG_ScriptLength = 0x6C53,
    FETAG_ScriptChain = 0x6353,
    FETAG_ScriptFlags = 0x6653,
    FETAG_TrackInfo = 0x4946,
    FETAG_TrackIndex = 0x6954,
    FETAG_TrackOffset = 0x6F54,
    FETAG_TrackInterp = 0x7454,
    FETAG_TrackAction = 0x6154,
    FETAG_TrackBaseKey = 0x6254,
    FETAG_TrackKeys = 0x644B,
    FETAG_ScriptEvents = 0x5645,
    // message responses
    FETAG_RespMsgID = 0x694D,
    FETAG_RespCount = 0x434D,
    FETAG_RespCommand = 0x6952,
    FETAG_RespParam = 0x7552,
    FETAG_RespParamText = 0x7352,
    FETAG_RespTarget = 0x7452,
    // message targets
    FETAG_TargetCount = 0x6354,
    FETAG_TargetList = 0x744D,
};

class FEPackageReader
{
  public:
    // The started package read from size bytes at data, or null.
    FEPackage *Load(const unsigned char *data, uint32_t size, FEGameInterface *gameInterface, FEngine *engine,
                    bool loadObjectNames, bool loadScriptNames, bool isLibrary);

  private:
    // A chunk's or tag's data: byte offset in the package and size.
    struct Span
    {
        uint32_t id;
        uint32_t at; // offset of the header
        uint32_t offset;
        uint32_t size;
    };
    class Walk;
    class ChildWalk;
    class TagWalk;

    void Reset();
    bool Fail(uint32_t id, uint32_t at, const char *why);
    bool ReadHeaderChunk(const Span &root);
    void ReadTypeSizes(const Span &chunk);
    uint32_t GetTypeSize(uint32_t type) const;
    bool ReadReferencedPackagesChunk(const Span &chunk);
    bool LoadLibrary(const char *name, uint32_t at);
    bool ReadLibraryRefsChunk(const Span *chunk);
    bool ReadResourceChunk(const Span &chunk);
    bool ReadObjectChunk(const Span &chunk);
    bool ReadObject(const Span &chunk);
    bool FinishObject();
    bool CreateObject(uint32_t type, uint32_t at);
    bool ReadObjectTags(const Span &chunk);
    bool ReadObjectParams(const Span &tag);
    bool ProcessImageTag(const Span &tag);
    bool ProcessMultiImageTag(const Span &tag);
    bool ProcessStringTag(const Span &tag);
    bool ProcessListBoxTag(const Span &tag);
    bool ProcessCodeListBoxTag(const Span &tag);
    bool ReadScriptTags(const Span &chunk);
    bool ReadScriptTag(const Span &tag, uint32_t chunkSize);
    bool ReadTrackTag(const Span &tag);
    bool InsertTrack(uint16_t index, const Span &tag);
    bool ReadMessageResponseTags(const Span &chunk, bool isPackage);
    bool ReadMessageResponseTag(const Span &tag, uint32_t chunkSize, bool isPackage);
    bool ReadPackageResponseChunk(const Span &chunk);
    bool ReadMessageTargetListChunk(const Span &chunk);
    bool FindReferencedObject(uint32_t GUID, FEObject *&object, FEPackage *&package) const;
    // The first child of chunk with that ID; false when none, or when a child breaks its parent
    // (then the load has failed).
    bool FindChild(const Span &chunk, uint32_t id, Span &found, bool &failed);
    bool Charge(uint64_t bytes, uint32_t id, uint32_t at);
    void Discard();

    uint32_t U32(uint32_t offset) const;
    uint16_t U16(uint32_t offset) const;
    uint8_t U8(uint32_t offset) const { return pChunk[offset]; }
    float F32(uint32_t offset) const;
    // A zero-terminated text inside span from its start + skip, or null when it runs past it.
    const char *Text(const Span &span, uint32_t skip) const;
    // A little-endian zero-terminated UTF-16 text of the tag as an owned host string (FEngMalloc);
    // false when it runs past the tag.
    bool WideText(const Span &tag, uint16_t *&text) const;

    FEPackage *pPack = nullptr;
    const unsigned char *pChunk = nullptr;
    uint32_t mSize = 0;
    bool bIsLibrary = false;
    bool bLoadObjectNames = false;
    bool bLoadScriptNames = false;
    FEObject *pObj = nullptr;
    FEObject *pLastParent = nullptr;
    FEObject *pParent = nullptr;
    bool bIsReference = false;
    bool bParamsRead = false;
    FEObject *pRefObj = nullptr;
    FEPackage *pRefPack = nullptr;
    int CurListCol = -1;
    int CurListRow = -1;
    int CurListCell = -1;
    uint32_t TypeSizeCount = 0;
    uint32_t TypeSizeList = 0; // offset of the records
    FEGameInterface *pInterface = nullptr;
    FEngine *pEngine = nullptr;
    uint32_t ResourceCount = 0;
    uint32_t ObjectCount = 0;
    uint32_t ButtonCount = 0;
    uint32_t CurButton = 0;
    // scripts
    FEScript *pScript = nullptr;
    bool bScriptIsNew = false;
    FEKeyTrack *pTrack = nullptr;
    int LastTrack = -1;
    uint32_t RunningOffset = 0;
    // responses and targets
    FEMessageResponse *pResponse = nullptr;
    int ResponsePos = -1;
    uint32_t NextTargetList = 0;
    // what the package's own tables made of the bytes may grow to
    uint64_t AllocationLeft = 0;
    // libraries this load added or referenced once more, undone when it fails
    static constexpr int kMaxLibraries = 32;
    FEPackage *LoadedLibraries[kMaxLibraries] = {};
    bool LibraryIsNew[kMaxLibraries] = {};
    int NumLoadedLibraries = 0;
};
