#pragma once
// An attribute vault: the object made from one loaded ".vlt" image. Loading patches the pointers
// that the image's fix-up list names (into the image itself, its ".bin" image and other vaults'
// exports) and runs the export policy of each exported record; the ".vlt" image is released
// after that, the dependencies (".bin" image, other vaults) when the vault is deinitialised.
// Classes, vault collections and dependent vaults each hold a reference; the vault is destroyed
// when the last one goes. Images come from disc: every chunk, fix-up, dependency index and export
// is checked against its block before use, and a bad image leaves the vault invalid with an error
// naming the chunk and offset. Vault memory comes from the attribute allocator. Main thread only.
#include <cstddef>
#include <cstdint>

namespace Attrib
{
class Vault;

// Releases a block that a vault was given (an image, another vault).
class IGarbageCollector
{
  public:
    virtual void ReleaseData(unsigned int assetId, void *data, unsigned int size) = 0;

  protected:
    ~IGarbageCollector() = default;
};

// One dependency or export of a vault.
struct DataBlock
{
    void *mData = nullptr;
    IGarbageCollector *mGC = nullptr;    // releases mData
    uint32_t mPolicyIndex = 0xFFFFFFFFu; // the export's policy, all ones for none
    uint32_t mSize = 0;
};

enum EPtrRefType : uint16_t
{
    PtrEnd = 0,
    PtrNull = 1,
    PtrSetFixupTarget = 2,
    PtrDepRelative = 3,
    PtrExport = 4,
    PtrString = 5,
};

// A fix-up record of the PtrN chunk.
struct PtrRef
{
    uint32_t mFixupOffset; // of the patched word, from the current target's start
    uint16_t mPtrType;     // EPtrRefType
    uint16_t mIndex;       // dependency
    uint32_t mValue;       // offset, export id or string offset, by type
};
static_assert(sizeof(PtrRef) == 12, "PtrRef is 12 bytes");

// An entry of the ExpN chunk.
struct ExportEntry
{
    uint32_t mID;
    uint32_t mType;
    uint32_t mNameOffset; // into the name block after the entries
    uint32_t mDataBytes;
    uint32_t mDataOffset; // from the start of the vault image
};
static_assert(sizeof(ExportEntry) == 20, "ExportEntry is 20 bytes");

// Chunk ids of the ".vlt" image: four characters read as a word.
constexpr uint32_t kVaultChunkDepN = 0x4465704Eu;
constexpr uint32_t kVaultChunkStrN = 0x5374724Eu;
constexpr uint32_t kVaultChunkPtrN = 0x5074724Eu;
constexpr uint32_t kVaultChunkExpN = 0x4578704Eu;

// Why a vault or pack was refused, with the place.
enum VaultStatus
{
    kVaultOk = 0,
    kVaultBadImage,      // no image, or not aligned
    kVaultBadChunk,      // a chunk header or size outside the image
    kVaultBadDependency, // the dependency list, or a fix-up's dependency index or target
    kVaultBadFixup,      // a patched word outside its target, or a value outside its block
    kVaultBadExport,     // the export list, an export's name or record
    kVaultBadPack,       // the pack header, an entry, a name or an image outside the pack
    kVaultMissing,       // a name that is not in the pack
};

struct VaultError
{
    VaultStatus mStatus = kVaultOk;
    uint32_t mOffset = 0; // byte offset in the image or pack where the fault is
    char mText[192] = "";

    // Records the first fault only and prints it.
    void Set(VaultStatus status, uint32_t offset, const char *format, ...);
};

// Handles one export type: creates what a record describes and releases it again.
class IExportPolicy
{
  public:
    virtual void Initialize(Vault *vault, const unsigned int &type, const unsigned int &id, const char *name,
                            void *data, unsigned int bytes) = 0;
    virtual bool IsReferenced(Vault *vault, const unsigned int &type, const unsigned int &id) = 0;
    virtual void Clean(Vault *vault, const unsigned int &type, const unsigned int &id) = 0;
    virtual void Deinitialize(Vault *vault, const unsigned int &type, const unsigned int &id) = 0;

  protected:
    ~IExportPolicy() = default;
};

// The program's table of export policies by export type, sorted once sealed.
class ExportManager
{
  public:
    struct ExportPolicyPair
    {
        uint32_t mType;
        IExportPolicy *mPolicy;
    };

    explicit ExportManager(unsigned int reserve);
    ~ExportManager();
    ExportManager(const ExportManager &) = delete;
    ExportManager &operator=(const ExportManager &) = delete;
    static void *operator new(size_t bytes);
    static void operator delete(void *pointer, size_t bytes);

    // Grows past the reserve when needed.
    void AddExportPolicy(unsigned int type, IExportPolicy *policy);
    // Sorts by type, ascending.
    void Seal();
    int GetExportPolicyIndex(unsigned int type) const;
    IExportPolicy *GetExportPolicyByIndex(unsigned int index) const;
    unsigned int GetExportPolicyTypeByIndex(unsigned int index) const;

  private:
    ExportPolicyPair *mExportPolicys = nullptr;
    uint32_t mReserve = 0;
    uint32_t mCount = 0;
};

class Vault
{
  public:
    // An empty vault (no image, nothing to load), for objects made outside vault loading.
    Vault();
    // Reads the image's chunks; dependency 0 (the image itself) is resolved with collector.
    // A bad image leaves the vault invalid (GetError) and Initialize refuses it.
    Vault(ExportManager &exportManager, unsigned int assetId, void *image, unsigned int size,
          IGarbageCollector *collector);
    Vault(const Vault &) = delete;
    Vault &operator=(const Vault &) = delete;
    static void *operator new(size_t bytes);
    static void operator delete(void *pointer, size_t bytes);

    void AddRef() { ++mRefCount; }
    // Destroys the vault (deinitialising it first) when the last reference goes.
    void Release();
    bool IsReferenced() const { return mRefCount != 0; }
    uint32_t GetRefCount() const { return mRefCount; }

    // Ids of dependencies 1 and up; count receives their number.
    const unsigned int *GetDependencyList(unsigned int &count) const;
    // Whether dependency i + 1 is an asset (its id is not 0).
    bool IsAssetDependency(unsigned int i) const;
    // Dependency i + 1 becomes data (null for a missing one) released through collector.
    void ResolveDependency(unsigned int i, void *data, unsigned int size, IGarbageCollector *collector);
    bool HasUnresolvedDependency() const { return mResolvedCount < mNumDependencies; }

    // Patches the fix-ups, exports the records and releases the image; once. False (nothing
    // patched, nothing exported) for an invalid vault or bad fix-ups.
    bool Initialize();
    void Clean();
    void Deinitialize();

    // Called by the policies: the export with this id gets data.
    void Export(unsigned int id, void *data, unsigned int size);
    unsigned int CountExports() const { return mNumExports; }
    int FindExportID(unsigned int id) const;
    unsigned int GetExportType(unsigned int index) const;
    void *GetExportData(unsigned int index) const;
    bool ExportsCleared() const;

    bool IsValid() const { return mError.mStatus == kVaultOk; }
    const VaultError &GetError() const { return mError; }
    // A record that its export policy refused (the vault loads on without it): printed, counted,
    // and the first one's text kept, so that the vault's loader can name its file with it.
    void RefuseRecord(const char *format, ...);
    unsigned int GetRefusedRecordCount() const { return mRefusedRecords; }
    const char *GetFirstRefusedRecord() const { return mFirstRefusal; }
    bool IsInited() const { return mInited; }
    bool IsDeinited() const { return mDeinited; }
    unsigned int GetNumDependencies() const { return mNumDependencies; }
    unsigned int GetDependencyID(unsigned int index) const;
    // Whether [data, data + bytes) lies inside one of the vault's resolved image dependencies
    // other than its own ".vlt" image (which is released after loading): policies check the
    // pointers that records hand to lasting objects with it.
    bool ContainsData(const void *data, size_t bytes) const;
    // Bytes from data to the end of the image dependency holding it; 0 when none holds it.
    size_t DataRoomAt(const void *data) const;

  private:
    ~Vault();
    void DropImage();
    void ReadChunks(unsigned char *image, unsigned int size);
    void ReadDependencies();
    void ReadStrings();
    void ReadExports();
    bool RunFixups(bool apply);
    void RunExports();
    void ReleaseDependencies(unsigned int first);
    bool InKnownChunk(uint32_t offset) const;
    bool IsVaultBlock(const DataBlock &block) const;

    uint32_t mRefCount = 1;
    ExportManager *mExportMgr = nullptr;
    uint32_t mAssetID = 0;                  // the image's registered id, under which it is released
    unsigned char *mDependencies = nullptr; // DepN chunk while loading
    DataBlock *mDepData = nullptr;
    unsigned int *mDepIDs = nullptr;
    uint32_t mNumDependencies = 0;
    uint32_t mResolvedCount = 0;
    unsigned char *mPointers = nullptr; // PtrN chunk while loading
    unsigned char *mTransientData = nullptr;
    unsigned char *mStrings = nullptr; // StrN chunk
    unsigned char *mExports = nullptr; // ExpN chunk while loading
    DataBlock *mExportData = nullptr;
    unsigned int *mExportIDs = nullptr;
    uint32_t mNumExports = 0;
    bool mInited = false;
    bool mDeinited = false;

    // Sizes of the chunks above (whole chunks, headers included) and of the image.
    uint32_t mImageSize = 0;
    uint32_t mDependenciesSize = 0;
    uint32_t mPointersSize = 0;
    uint32_t mStringsSize = 0;
    uint32_t mExportsSize = 0;
    VaultError mError;
    uint32_t mRefusedRecords = 0;
    char mFirstRefusal[160] = "";
};

// The program's vault-pointer collector (releases a reference on the vault given as data);
// Initialize treats a dependency released through it as a vault, any other as an image.
IGarbageCollector *GetVaultCollector();
} // namespace Attrib
