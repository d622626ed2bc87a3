#pragma once
// GVault: one vault of the gameplay vault pack, its ".bin" and ".vlt" blobs, how it is loaded and
// the block of gameplay objects made from it. A resident vault is loaded once from the pack image
// (its ".bin" copied into the virtual-memory pool) and stays; a transient vault (a race bin or a
// race) is measured once at start-up through a preloading allocator and later streamed into a
// slot of the gameplay manager, where a block-loading allocator replays the measured attribute
// objects one after another. The replay is checked: an allocation past the measured bytes is
// served outside the slot and, like a checksum that differs from the measured one, fails the
// load with a report. GObjectBlock creates the vault's runtime instances in place, per type, with
// their connection tables. Records live in memory only; sizes come from sizeof. Main thread only.
#include "attrib/attrib_alloc.h"
#include "gameplay/gruntime_instance.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class AttribVaultPackImage;
struct AttribVaultPackEntry;
class GObjectBlock;
namespace Attrib
{
class Collection;
class Vault;
struct VaultError;
} // namespace Attrib

// The allocators through which a gameplay vault's attribute objects are placed. Each allocation
// is rounded up to 16 bytes and logged; the checksum folds in every rounded size in order, so a
// replay that differs in any allocation gives another checksum.
class LoggingAttribAllocator : public IAttribAllocator
{
  public:
    static constexpr uint32_t kInitialChecksum = 0x47414C43u;

    virtual ~LoggingAttribAllocator() = default;
    static void *operator new(size_t bytes);
    static void operator delete(void *pointer, size_t bytes);

    static unsigned int RoundSize(unsigned int bytes) { return (bytes + 15u) & ~15u; }

    uint32_t mChecksum = kInitialChecksum;
    uint32_t mAllocCount = 0;
    uint32_t mAllocBytes = 0;
    uint32_t mFreeCount = 0;
    uint32_t mFreeBytes = 0;

  protected:
    // Logs an allocation; the rounded size.
    unsigned int LogAllocation(unsigned int bytes);
    unsigned int LogFree(unsigned int bytes);
};

// Measures: blocks from the pool of the low 4 bits of mPoolNum (the main pool when it is full).
class PreloadingAttribAllocator : public LoggingAttribAllocator
{
  public:
    explicit PreloadingAttribAllocator(int poolNum) : mPoolNum(poolNum) {}
    void *Allocate(unsigned int bytes, const char *name) override;
    void Free(void *pointer, unsigned int bytes, const char *name) override;

    int mPoolNum;
};

// Replays into [mAllocPtr, mAllocPtr + mAvailBytes); freed bytes are never reused.
class BlockLoadingAttribAllocator : public LoggingAttribAllocator
{
  public:
    BlockLoadingAttribAllocator(unsigned char *block, unsigned int bytes, uint32_t targetChecksum);
    void *Allocate(unsigned int bytes, const char *name) override;
    void Free(void *pointer, unsigned int bytes, const char *name) override;
    // Every allocation fitted the block and the checksum is the measured one.
    bool ReplayedAsMeasured() const { return !mOverrun && mChecksum == mTargetChecksum; }

    unsigned char *mAllocPtr;
    unsigned int mAvailBytes;
    uint32_t mTargetChecksum;

  private:
    unsigned char *mBlockStart;
    unsigned char *mBlockEnd;
    bool mOverrun = false;
};

class GVault
{
  public:
    enum Flags : uint32_t
    {
        kFlag_Resident = 1,
        kFlag_RaceBin = 2,
    };

    GVault(const AttribVaultPackEntry &entry, const char *name);
    ~GVault();
    GVault(const GVault &) = delete;
    GVault &operator=(const GVault &) = delete;

    // False (with error set, nothing left registered) when the vault is refused.
    bool LoadResident(const AttribVaultPackImage &pack, Attrib::VaultError *error);
    bool PreloadTransient(const AttribVaultPackImage &pack, int poolNum, Attrib::VaultError *error);
    // The slot holds the ".bin" blob, vlt the ".vlt" blob. The footprint, or 0 (with error set,
    // nothing left registered) when the vault is refused or does not replay as measured.
    unsigned int InitTransient(unsigned char *slot, unsigned char *vlt, Attrib::VaultError *error);
    void CreateGameplayObjects();
    void DestroyGameplayObjects();
    bool LoadSyncTransient();
    void Unload();

    const char *GetName() const { return mVaultName; }
    Attrib::Vault *GetAttribVault() const { return mVault; }
    unsigned int GetObjectCount() const { return mGameObjCount; }
    unsigned int GetFootprint() const { return mBinSize + mAttribObjSize + mGameObjSize; }
    unsigned int GetDataOffset() const { return mBinOffset; }
    unsigned int GetDataSize() const { return mBinSize; }
    unsigned int GetLoadDataOffset() const { return mVltOffset; }
    unsigned int GetLoadDataSize() const { return mVltSize; }
    // The blobs' sizes as the pack gives them (the sizes above are rounded up to 16).
    unsigned int GetDataBytes() const { return mBinBytes; }
    unsigned int GetLoadDataBytes() const { return mVltBytes; }
    bool IsLoaded() const { return mVault != nullptr; }
    bool IsResident() const { return (mFlags & kFlag_Resident) != 0; }
    bool IsTransient() const { return !IsResident(); }
    bool IsRaceBin() const { return (mFlags & kFlag_RaceBin) != 0; }
    void SetRaceBin() { mFlags |= kFlag_RaceBin; }
    GObjectBlock *GetObjectBlock() const { return mGameObjBlock; }
    unsigned int GetAttribObjSize() const { return mAttribObjSize; }
    unsigned int GetGameObjSize() const { return mGameObjSize; }

  private:
    // Registers "%s.bin" and "%s.vlt"; null (names removed again) when refused.
    Attrib::Vault *Register(void *bin, void *vlt, Attrib::VaultError *error);
    void MeasureGameObjects();
    void DropVault();

    Attrib::Vault *mVault = nullptr;
    const char *mVaultName;
    uint32_t mFlags = 0;
    unsigned char *mBinResidentData = nullptr;
    uint32_t mBinOffset, mBinSize;
    uint32_t mVltOffset, mVltSize;
    uint32_t mBinBytes, mVltBytes;
    LoggingAttribAllocator *mAttribAllocator = nullptr;
    uint32_t mAttribObjSize = 0;
    uint32_t mAttribAllocChecksum = 0;
    unsigned char *mAttribTransientData = nullptr;
    uint32_t mGameObjSize = 0;
    uint32_t mGameObjCount = 0;
    GObjectBlock *mGameObjBlock = nullptr;
    unsigned char *mGameObjData = nullptr;
};

// The collection keys of the six object templates, by GameplayObjType.
extern const uint32_t kObjectTemplateKey[kGameplayObjType_Count];

class GObjectBlock
{
  public:
    GObjectBlock(GVault *vault, unsigned char *objectBuffer);
    ~GObjectBlock();
    GObjectBlock(const GObjectBlock &) = delete;
    GObjectBlock &operator=(const GObjectBlock &) = delete;

    // Creates every type's objects, handlers first; size bounds the regions.
    void Initialize(unsigned int size);

    // Bytes of all regions; count (when given) grows by the number of instances.
    static unsigned int CalcSpaceRequired(const GVault *vault, unsigned int *count);
    // The vault's collections that are instances of T's template, in export order: the region's
    // bytes, rounded up to 16.
    template <typename T>
    static unsigned int FindInstances(const GVault *vault, std::vector<uint32_t> *keys, unsigned int *count,
                                      unsigned int *connections);
    static bool CollectionIsInstanceOfTemplate(const Attrib::Collection *collection, uint32_t templateKey);
    static unsigned int CalcNumConnections(uint32_t collectionKey);
    template <typename T>
    static unsigned int GetPaddedObjectSize()
    {
        return (static_cast<unsigned int>(sizeof(T)) + 15u) & ~15u;
    }

    unsigned int GetObjectCount(GameplayObjType type) const { return mObjectCount[type]; }
    GRuntimeInstance *GetObject(GameplayObjType type, unsigned int index) const;

  private:
    template <typename T>
    unsigned int CreateObjects(unsigned char *region, unsigned int room);
    template <typename T>
    void DeleteObjects();

    GVault *mVault;
    unsigned char *mObjectBuffer;
    unsigned int mObjectCount[kGameplayObjType_Count] = {};
    unsigned int mObjectSize[kGameplayObjType_Count] = {};
    GRuntimeInstance *mObjectList[kGameplayObjType_Count] = {};
};
