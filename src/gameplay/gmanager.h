#pragma once
// GManager: the one gameplay manager, made at start-up (Init) and alive until the program ends.
// It reads the gameplay vault pack: the ".LZC" twin whole into pool 7 once, to load the resident
// vault "gpcore" and measure every transient vault (race bins and races) in the temporary pool
// "GManager Temp"; afterwards transient vaults stream by offset from the pack file into one bin
// slot and one race slot, each sized for the largest footprint. It keeps the instance map from
// collection keys to runtime instances (open addressing, probes bounded by the worst collision
// seen), the connection pass, and the 16-KB object-state buffer of persistent and session blocks.
// The pack comes from disc: its image is checked before use and a bad one refuses Init with an
// error naming the file and entry, leaving nothing registered. Main thread only.
#include "base/utl_com.h"
#include "physics/ivehicle_cache.h"

#include <cstdint>
#include <list>
#include <map>
#include <vector>

class AttribVaultPackImage;
class bFile;
class GActivity;
class GCharacter;
class GIcon;
namespace UMath
{
struct Vector3;
}
class GMilestone;
class GRaceBin;
class GRuntimeInstance;
class GSpeedTrap;
class GVault;
class ISimable;
namespace Attrib
{
class Class;
class Instance;
class Vault;
struct VaultError;
namespace Gen
{
class gameplay;
}
} // namespace Attrib

class GManager : public UTL::COM::Object, public IVehicleCache
{
  public:
    struct HashEntry
    {
        uint32_t mKey32;
        GRuntimeInstance *mInstance;
    };

    struct ObjectStateBlockHeader
    {
        uint32_t mKey;
        uint32_t mSize;
    };

    static constexpr unsigned int kObjectStateBufferSize = 0x4000;
    static constexpr unsigned int kTransientPoolSize = 0x164000;
    static constexpr unsigned int kClassTempTableNodes = 16384;
    static constexpr int kPackImagePool = 7;

    // Makes the manager and reads the pack; false (error set, no manager, nothing registered)
    // when the pack or its resident vault is missing or refused.
    static bool Init(const char *packFileName, Attrib::VaultError *error = nullptr);
    // Destroys the manager (the program keeps it to the end; tests end it here).
    static void Shutdown();
    static GManager *Get() { return mObj; }
    static bool Exists() { return mObj != nullptr; }

    explicit GManager(const char *packFileName);
    ~GManager() override;

    // Puts back the pursuit-breaker icons of one world section whose props are rebuilt.
    void RestorePursuitBreakerIcons(int section);
    // The world service's notice, once a frame: finishes a warp once streaming is done.
    void NotifyWorldService();

    bool InitializeVaults(Attrib::VaultError *error);
    void InitializeRaceStreaming();

    GVault *FindVault(const char *name) const;
    GVault *FindVaultContaining(uint32_t collectionKey) const;
    unsigned int GetVaultCount() const { return mVaultCount; }
    GVault *GetVault(unsigned int index) const;
    // Reads a transient vault into its slot; false (with a report) when it cannot be read or is
    // refused, leaving the slot empty.
    bool LoadVaultSync(GVault *vault, Attrib::VaultError *error = nullptr);
    int GetAvailableBinSlot();
    int GetAvailableRaceSlot();
    GVault *GetBinVaultInSlot() const { return mBinVaultInSlot[0]; }
    GVault *GetRaceVaultInSlot() const { return mRaceVaultInSlot[0]; }
    unsigned int GetBinSlotSize() const { return mBinSlotSize; }
    unsigned int GetRaceSlotSize() const { return mRaceSlotSize; }
    unsigned int GetTempLoadDataSize() const { return mTempLoadDataSize; }
    // A text attribute of a gameplay collection ("CollectionName", "gameplayvault"), or element
    // index of a list of texts: null unless it points at a terminated string inside the data of a
    // loaded gameplay vault (vault data comes from disc, and a text is a pointer stored in it).
    const char *ReadVaultText(const Attrib::Instance &record, uint32_t key, unsigned int index = 0) const;
    // Element index of a blob attribute ("bytecode", "FilterBlocks"): an 8-byte record holding the
    // 32-bit address of the bytes, then their count. Null (size 0) unless the bytes lie whole inside
    // the data of a loaded gameplay vault.
    const unsigned char *ReadVaultBlob(const Attrib::Instance &record, uint32_t key, unsigned int index,
                                       unsigned int *size) const;
    // Clears cached references of every loaded vault but one (before that one goes).
    void CleanVaultsOtherThan(const GVault *vault) const;

    void PreBeginGameplay();
    void BeginGameplay();
    void EndGameplay();
    void Update(float dt);
    bool GetInGameplay() const { return mInGameplay; }
    void StartActivities();
    void StartWorldActivities(bool freeRoam);
    void StartBinActivity(GRaceBin *bin);

    // Instance map and key reductions.
    static unsigned int FindUniqueKeyShift(unsigned int *values, unsigned int count, unsigned int bits);
    static uint32_t GetStrippedNameKey(const char *name);
    void FindKeyReductionShifts();
    void AllocateInstanceMap();
    void ReleaseInstanceMap();
    void RegisterInstance(GRuntimeInstance *instance);
    void UnregisterInstance(GRuntimeInstance *instance);
    GRuntimeInstance *FindInstance(uint32_t collectionKey) const;
    void ConnectRuntimeInstances();
    void ConnectInstanceReferences(GRuntimeInstance *instance, const Attrib::Gen::gameplay &attributes);
    void ConnectChildren(GRuntimeInstance *instance);
    unsigned int GetAttributeKeyShift() const { return mAttributeKeyShiftTo24; }
    uint32_t Get32BitCollectionKey(uint32_t key) const { return key >> mCollectionKeyShiftTo32; }
    uint32_t Get24BitAttributeKey(uint32_t key) const
    {
        return mAttributeKeyShiftTo24 >= 32 ? 0 : key >> mAttributeKeyShiftTo24;
    }
    unsigned int GetMaxObjects() const { return mMaxObjects; }
    unsigned int GetInstanceHashTableSize() const { return mInstanceHashTableSize; }
    unsigned int GetWorstHashCollision() const { return mWorstHashCollision; }
    const HashEntry *GetInstanceMap() const { return mKeyToInstanceMap; }

    // Object-state blocks.
    void AllocateObjectStateStorage();
    void ReleaseObjectStateStorage();
    unsigned char *AllocObjectStateBlock(uint32_t key, unsigned int size, bool persistent);
    unsigned char *GetObjectStateBlock(uint32_t key);
    void ClearObjectStateBlock(uint32_t key);
    void ClearAllSessionData();
    void DefragObjectStateStorage();
    unsigned int GetObjectStateBytesUsed() const
    {
        return static_cast<unsigned int>(mObjectStateBufferFree - mObjectStateBuffer);
    }
    const unsigned char *GetObjectStateBuffer() const { return mObjectStateBuffer; }

    // Services of the later gameplay work (see gmanager_services.cpp).
    void ResetAllGameplayData();
    void AllocateIcons();
    void ReleaseIcons();
    void FreeAllIcons();
    void UnspawnAllIcons();
    void RefreshZoneIcons();
    void RefreshTrackMarkerIcons();
    void RefreshEngageTriggerIcons();
    void RefreshSpeedTrapIcons();
    // Re-creates the particle effects of every trigger, then of every icon, after the world's placed
    // effects were destroyed and made again.
    void RefreshWorldParticleEffects();
    void SpawnAllLoadedSectionIcons();
    void UpdateIconVisibility();
    // An icon of type (an int GIcon::Type) at a world-data position, rotation in degrees; null when
    // the table is full.
    GIcon *AllocIcon(int type, const UMath::Vector3 &position, float rotation, bool disposable);
    void FreeIcon(GIcon *icon);
    static void NotifyCollisionPackLoaded(int section, bool loaded);
    void AllocateMilestones();
    void ReleaseMilestones();
    void AllocateSpeedTraps();
    void ReleaseSpeedTraps();
    // Unlocks and activates every speed trap of the bin.
    void EnableBinSpeedTraps(unsigned int bin);
    unsigned int GetNumSpeedTraps() const { return mNumSpeedTraps; }
    // Appends the collection key of root and of every collection under its "Children" (depth
    // first) whose parent chain holds the template.
    static void GatherInstanceKeys(const Attrib::Gen::gameplay &root, std::vector<uint32_t> &out, uint32_t templateKey);
    // The table's speed traps in order, only active ones when asked, of one bin unless bin is 0.
    GSpeedTrap *GetFirstSpeedTrap(bool onlyActive, unsigned int bin);
    GSpeedTrap *GetNextSpeedTrap(GSpeedTrap *trap, bool onlyActive, unsigned int bin);
    // The icon is among the ones visible now.
    bool GetIsIconVisible(const GIcon *icon) const;
    void FindBountySpawnPoints();
    void UpdatePursuit();
    void UpdateTriggerAvailability();
    void UnspawnUselessCharacters();
    void ServicePendingCharacters();
    void UnspawnAllCharacters();
    void ClearStockCars();
    // Reserves the stock cars of a race activity's characters.
    void PreloadStockCarsForActivity(GActivity *activity);
    // Creates one stock car of the car type (a "pvehicle" collection name).
    void ReserveStockCar(const char *carTypeName);
    // Every reserved stock car has finished loading.
    bool StockCarsLoaded() const;
    // Moves the player to the marker (a collection key); false when no warp was made.
    bool WarpToMarker(uint32_t markerKey, bool resetCops);
    void UpdateTimers(float dt);
    void UpdatePendingSMS();
    // Tracked statistics by name ("cops_destroyed", "pursuits_in_a_row", "insurance_claims", ...);
    // 0 until set.
    void TrackValue(const char *name, float value);
    void IncValue(const char *name);
    float GetValue(const char *name) const;
    void NotifyPursuitStarted();
    void NotifyPursuitEnded(bool evaded);

    // IVehicleCache
    const char *GetCacheName() const override { return "GManager"; }
    eVehicleCacheResult OnQueryVehicleCache(const IVehicle *vehicle, const IVehicleCache *requester) const override;
    void OnRemovedVehicleCache(IVehicle *vehicle) override;

    // Plain field accessors.
    void SetFreeRoamStartMarker(uint32_t key) { mFreeRoamStartMarker = key; }
    uint32_t GetFreeRoamStartMarker() const { return mFreeRoamStartMarker; }
    void SetFreeRoamFromSafeHouseStartMarker(uint32_t key) { mFreeRoamFromSafeHouseStartMarker = key; }
    uint32_t GetFreeRoamFromSafeHouseStartMarker() const { return mFreeRoamFromSafeHouseStartMarker; }
    void SetStartingFreeRoamFromSafeHouse(bool on) { mStartFreeRoamFromSafeHouse = on; }
    void OverrideFreeRoamStartMarker(uint32_t key) { mOverrideFreeRoamStartMarker = key; }
    void QueueFreeRoamPursuit(float minHeat)
    {
        mStartFreeRoamPursuit = true;
        mQueuedPursuitMinHeat = minHeat;
    }
    void ClearQueuedFreeRoamPursuit() { mStartFreeRoamPursuit = false; }
    bool GetStartFreeRoamPursuit() const { return mStartFreeRoamPursuit; }
    float GetQueuedPursuitHeat() const { return mQueuedPursuitMinHeat; }
    bool GetIsWarping() const { return mWarping; }
    bool GetAllowEngageEvents() const { return mAllowEngageEvents; }
    bool GetAllowMenuGates() const { return mAllowMenuGates; }
    bool GetAllowEngageSafehouse() const { return mAllowEngageSafehouse; }
    void SetRestartEvent(uint32_t eventHash) { mRestartEventHash = eventHash; }
    bool GetHasPendingRestartEvent() const { return mRestartEventHash != 0; }
    uint32_t GetOverrideFreeRoamStartMarker() const { return mOverrideFreeRoamStartMarker; }


  private:
    bool ReadPackImage(Attrib::VaultError &error);
    bool CheckPackFile(Attrib::VaultError &error) const;
    bool BuildVaultTable(Attrib::VaultError &error);
    bool LoadCoreVault(Attrib::VaultError &error);
    void UnloadCoreVault();
    bool PreloadTransientVaults(Attrib::VaultError &error);
    void UnloadTransientVaults();
    void AllocateStreamingBuffers();
    void ReleaseStreamingBuffers();
    void DestroyVaults();
    // Frees what only start-up uses: the image, the class's temporary table.
    void ReleaseStartupData(unsigned int classTableNodes);
    bool ReadBlob(int offset, unsigned int bytes, unsigned char *into, Attrib::VaultError &error);
    GRuntimeInstance *FindInstanceSlot(uint32_t key, unsigned int *slot) const;

    static GManager *mObj;

    std::map<uint32_t, float> mTrackedValues; // by the name's string hash

    const char *mVaultPackFileName;
    bFile *mVaultPackFile = nullptr;
    unsigned int mVaultCount = 0;
    GVault *mVaults = nullptr;
    char *mVaultNameStrings = nullptr;
    unsigned char *mLoadingPackImage = nullptr;
    AttribVaultPackImage *mPackImage = nullptr;
    char mPackImageName[128] = ""; // the ".LZC" twin's name
    unsigned int mBinSlotSize = 0;
    unsigned char *mStreamedBinSlots = nullptr;
    GVault *mBinVaultInSlot[1] = {};
    unsigned int mRaceSlotSize = 0;
    unsigned char *mStreamedRaceSlots = nullptr;
    GVault *mRaceVaultInSlot[1] = {};
    unsigned char *mTempLoadData = nullptr;
    unsigned int mTempLoadDataSize = 0;
    int mTransientPoolNumber = 0;
    void *mTransientPoolMemory = nullptr;
    Attrib::Class *mGameplayClass = nullptr;
    Attrib::Class *mMilestoneClass = nullptr;
    unsigned int mAttributeKeyShiftTo24 = 0;
    unsigned int mCollectionKeyShiftTo32 = 0;
    unsigned int mMaxObjects = 0;
    void *mClassTempBuffer = nullptr;
    unsigned int mInstanceHashTableSize = 0;
    unsigned int mInstanceHashTableMask = 0;
    unsigned int mWorstHashCollision = 0;
    HashEntry *mKeyToInstanceMap = nullptr;
    std::vector<GCharacter *> mActiveCharacters;
    std::map<unsigned int, ISimable *> mStockCars;
    unsigned int mNumMilestones = 0;
    GMilestone *mMilestones = nullptr;
    unsigned int mNumSpeedTraps = 0;
    GSpeedTrap *mSpeedTraps = nullptr;
    unsigned int mNumBountySpawnPoints = 0;
    unsigned int mBountySpawnPoint[20] = {};
    uint32_t mFreeRoamStartMarker = 0;
    uint32_t mFreeRoamFromSafeHouseStartMarker = 0;
    bool mStartFreeRoamFromSafeHouse = false;
    bool mStartFreeRoamPursuit = false;
    float mQueuedPursuitMinHeat = 0.0f;
    bool mInGameplay = false;
    uint32_t mOverrideFreeRoamStartMarker = 0;
    unsigned char *mObjectStateBuffer = nullptr;
    unsigned char *mObjectStateBufferFree = nullptr;
    unsigned int mObjectStateBufferSize = 0;
    std::map<unsigned int, ObjectStateBlockHeader *> mPersistentStateBlocks;
    std::map<unsigned int, ObjectStateBlockHeader *> mSessionStateBlocks;
    unsigned int mHidingSpotFound[16] = {};
    std::list<int> mPendingSMS;
    bool mWarping = false;
    bool mWarpStartPursuit = false;
    uint32_t mWarpTargetMarker = 0;
    unsigned int mNumIcons = 0;
    unsigned int mNumVisibleIcons = 0;
    GIcon **mIcons = nullptr;
    bool mPursuitBreakerIconsShown = false;
    bool mHidingSpotIconsShown = false;
    bool mEventIconsShown = false;
    bool mMenuGateIconsShown = false;
    bool mSpeedTrapIconsShown = false;
    bool mSpeedTrapRaceIconsShown = false;
    bool mAllowEngageEvents = false;
    bool mAllowEngageSafehouse = false;
    bool mAllowMenuGates = false;
    uint32_t mRestartEventHash = 0;
    bool mPackLoadCallbackAdded = false;
};
