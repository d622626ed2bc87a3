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
#include "gameplay/gtimer.h"
#include "gameplay/milestone_type_info.h"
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
class IPerpetrator;
class IPlayer;
class IPursuit;
struct bVector2;
class GRuntimeInstance;
class GSpeedTrap;
struct GameplaySaveSections;
struct SavedGameplayDataHeader;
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
    // The gameplay pack's data file ("GLOBAL\\GAMEPLAY.BIN"), for what is said of damaged data.
    const char *GetPackFileName() const { return mVaultPackFileName; }
    GVault *GetVault(unsigned int index) const;
    // Reads a transient vault into its slot; false (with a report) when it cannot be read or is
    // refused, leaving the slot empty. In gameplay the objects are connected again after a load
    // and after any eviction, whether or not the load succeeded.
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
    // One turn of the disc-error poll between the long steps of start-up. A host that serves no
    // disc folder (its files come from memory) has no drive to watch, and the poll would show the
    // no-disc screen for ever.
    static void DiscErrorTurn();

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

    // Gameplay data reset, and the icon table (gmanager_icons.cpp).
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
    // Milestone and speed-trap tables (gmanager_records.cpp): made once from the vault's
    // "milestones" and "speedtraps" trees in gather order, never resized afterwards.
    void AllocateMilestones();
    void ReleaseMilestones();
    // Gathers again and re-initialises every record (locked, nothing recorded).
    void ResetMilestones();
    unsigned int GetNumMilestones() const { return mNumMilestones; }
    // No range check: i is below GetNumMilestones().
    GMilestone *GetMilestone(unsigned int i) const;
    // The first record of that challenge (a collection key), or null.
    GMilestone *FindMilestone(uint32_t challengeKey) const;
    // The table's milestones in order, only available (or at stake) ones when asked, of one bin
    // unless bin is 0.
    GMilestone *GetFirstMilestone(bool onlyAvailable, unsigned int bin);
    GMilestone *GetNextMilestone(GMilestone *milestone, bool onlyAvailable, unsigned int bin);
    // Unlocks every milestone of the bin.
    void EnableBinMilestones(unsigned int bin);
    // Copies the table into out (room for GetNumMilestones() records); the count.
    unsigned int SaveMilestones(GMilestone *out) const;
    // Each saved record replaces the table's first one of its challenge key; others are skipped.
    void LoadMilestones(const GMilestone *saved, unsigned int count);
    void AllocateSpeedTraps();
    void ReleaseSpeedTraps();
    void ResetSpeedTraps();
    // Unlocks and activates every speed trap of the bin.
    void EnableBinSpeedTraps(unsigned int bin);
    unsigned int GetNumSpeedTraps() const { return mNumSpeedTraps; }
    // No range check: i is below GetNumSpeedTraps().
    GSpeedTrap *GetSpeedTrap(unsigned int i) const;
    // The first record of that trap (its trigger's collection key), or null.
    GSpeedTrap *FindSpeedTrap(uint32_t speedTrapKey) const;
    unsigned int SaveSpeedTraps(GSpeedTrap *out) const;
    // Each saved record replaces the table's first one of its trap key; others are skipped.
    void LoadSpeedTraps(const GSpeedTrap *saved, unsigned int count);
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
    // Moves the player to the marker (a collection key), then optionally starts a pursuit; false
    // when no warp was made (not roaming, a warp already running, or no placed object of the key).
    bool WarpToMarker(uint32_t markerKey, bool startPursuit);
    void UpdateTimers(float dt);
    void UpdatePendingSMS();

    // Script timers, hiding spots and text messages (gmanager_sms.cpp).
    static constexpr unsigned int kNumTimers = 8;
    static constexpr unsigned int kNumHidingSpots = 512;
    // Restarts the timer of that name, else starts a free one; false when all run.
    bool SetTimer(const char *name, float interval); // interval in seconds
    void KillTimer(const char *name);
    void ResetTimers();
    const GEventTimer &GetTimer(unsigned int index) const { return mTimers[index]; } // index < kNumTimers
    bool GetHidingSpotFound(unsigned int spot) const;
    // Queues a career text message (a few ring at once); ids without a message record are refused.
    void AddSMS(int id);
    void DispatchSMSMessage(int id);
    bool CanPlaySMS() const;
    bool GetHasPendingSMS() const;
    // Delivers every queued message; the one to show (a voice message first), or -1.
    int PushSMSToInbox();
    const std::list<int> &GetPendingSMS() const { return mPendingSMS; }
    // The save's records of the timers (always kNumTimers) and of the pending messages, in queue
    // order; loading takes at most a table's worth, and only messages with a record, once each.
    unsigned int SaveTimerInfo(SavedTimerInfo *out) const;
    void LoadTimerInfo(const SavedTimerInfo *saved, unsigned int count);
    unsigned int SaveSMSInfo(int *out) const; // room for GetPendingSMS().size() ids
    void LoadSMSInfo(const int *saved, unsigned int count);

    // The gameplay block of the profile save (gmanager_save.cpp; the format is
    // gameplay/gameplay_save.h).
    static constexpr unsigned int kSaveBlockSize = 0x4000;
    // Zero-fills size bytes and writes the block; false, with the digest left zero, when size is
    // under 128 bytes or the gameplay state does not fit.
    bool SaveGameplayData(unsigned char *buffer, unsigned int size);
    // True when the block was accepted and restored. A block that is damaged, foreign, older than
    // version 8 or whose sections pass its end changes nothing.
    bool LoadGameplayData(const unsigned char *buffer, unsigned int size);

    // Tracked values (gmanager_records.cpp): one record per "milestonetypes" collection, by name
    // ("pursuit_length", "cops_damaged", ...) or type key. A name without a type is ignored and
    // reads -1.0, as does a type with nothing recorded.
    void ResetMilestoneTrackingInfo();
    // Records the value; an improvement on the best is posted and, while roaming, told to the
    // milestones of the type.
    void TrackValue(const char *name, float value);
    void IncValue(const char *name);
    float GetValue(const char *name) const;
    float GetValue(uint32_t typeKey) const;
    float GetBestValue(uint32_t typeKey) const;
    bool GetIsBiggerValueBetter(uint32_t typeKey) const;
    unsigned int GetNumMilestoneTypes() const { return static_cast<unsigned int>(mMilestoneTypeInfo.size()); }
    // Copies the records in ascending key order into out (room for GetNumMilestoneTypes()); the
    // count.
    unsigned int SaveMilestoneInfo(MilestoneTypeInfo *out) const;
    // Rebuilds the records from the vault, then takes the saved values of the types it still has
    // (their flags stay the vault's).
    void LoadMilestoneInfo(const MilestoneTypeInfo *saved, unsigned int count);
    // A pursuit attached to the player: types that ask for it start again.
    void NotifyPursuitStarted();
    // The cop manager ended a pursuit: the milestones at stake are settled; an evaded one in free
    // roam saves the game.
    void NotifyPursuitEnded(bool evaded);

    // Free roam and icons (gmanager_free_roam.cpp, gmanager_icons.cpp) ----------------------------
    static constexpr unsigned int kMaxIcons = 200;
    static constexpr unsigned int kMaxBountySpawnPoints = 20;
    // Seconds a warp that starts a pursuit waits, black, for a cop to join before it ends without.
    static constexpr float kWarpPursuitTimeOut = 10.0f;
    // The first local player's pursuit (from its car's AI) and perpetrator record, each null when
    // missing; true when either exists.
    static bool GetPlayerPursuitInterfaces(IPursuit *&pursuit, IPerpetrator *&perpetrator);
    // The marker free roam starts from: the override, else the safe-house or free-roam marker,
    // else (stored as the free-roam marker) the region's "career_start_<region>".
    unsigned int GetRespawnMarker();
    // The respawn marker's place in simulation axes, facing its rotation.
    void GetRespawnLocation(UMath::Vector3 &position, UMath::Vector3 &direction);
    // The marker's place on the career sheets' map and its heading in degrees; false without it.
    bool CalcMapCoordsForMarker(unsigned int markerKey, bVector2 &mapPosition, float &headingDegrees) const;
    // Starts the race of the event hash, picked from a menu while roaming.
    void StartRaceFromInGame(unsigned int eventHash);
    void SuspendAllBinActivities();
    unsigned int GetNumBountySpawnMarkers() const { return mNumBountySpawnPoints; }
    // 0 past the end.
    unsigned int GetBountySpawnMarker(unsigned int index) const;
    // The marker's "LocalizationTag"; 0 when missing.
    unsigned int GetBountySpawnMarkerTag(unsigned int index) const;
    bool GetHidingSpotIconsShown() const { return mHidingSpotIconsShown; }
    bool GetPursuitBreakerIconsShown() const { return mPursuitBreakerIconsShown; }
    // Frees the icon at index; the table stays packed with the visible icons first.
    void FreeIconAt(unsigned int index);
    void FreeDisposableIcons(int type);
    unsigned int GetNumIcons() const { return mNumIcons; }
    unsigned int GetNumVisibleIcons() const { return mNumVisibleIcons; }
    // Null at or past the count.
    GIcon *GetIcon(unsigned int index) const;
    // Whether icons of type (an int GIcon::Type) are visible by this tick's rules.
    bool GetIsIconTypeVisible(int type) const;
    // The visible icons shown on the map, nearest the player's car first on the ground (in no
    // order without a car); out holds kMaxIcons. The count.
    unsigned int GatherVisibleIcons(GIcon **out, IPlayer *player) const;
    void SpawnSectionIcons(int section);
    void UnspawnSectionIcons(int section);
    // A pursuit breaker came down at position (simulation axes): its icons within radius hide.
    void HidePursuitBreakerIcon(const UMath::Vector3 &position, float radius);

    // Characters and stock cars (gmanager_characters.cpp). A stock car in the pool belongs to the
    // manager, parked; taking it out hands it to the taker.
    void AttachCharacter(GCharacter *character); // once; in attach order
    void DetachCharacter(GCharacter *character);
    const std::vector<GCharacter *> &GetActiveCharacters() const { return mActiveCharacters; }
    // Takes the pool's car of that type out, or null.
    ISimable *GetStockCar(const char *carTypeName);
    // Takes a random pooled car without a hitch (IArticulatedVehicle: a tractor), drawn with bRandom
    // over key order; null during a race other than a drag race.
    ISimable *GetRandomEmergencyStockCar();
    // Puts the car back under the key of its attribute collection, replacing an entry of that key.
    void ReleaseStockCar(ISimable *car);
    const std::map<unsigned int, ISimable *> &GetStockCars() const { return mStockCars; }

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
    bool GetStartingFreeRoamFromSafeHouse() const { return mStartFreeRoamFromSafeHouse; }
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
    // LoadVaultSync's eviction and read, without the connection pass.
    bool StreamIntoSlot(GVault *vault, Attrib::VaultError &error);
    GRuntimeInstance *FindInstanceSlot(uint32_t key, unsigned int *slot) const;
    bool WriteSaveSections(unsigned char *block, unsigned int size, SavedGameplayDataHeader &header) const;
    // The sections were measured against the block's end.
    void RestoreSaveSections(const unsigned char *block, const GameplaySaveSections &sections);

    static GManager *mObj;

    std::map<uint32_t, MilestoneTypeInfo> mMilestoneTypeInfo; // by type key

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
    // Characters and stock cars: the pool is mutable because the cut-scene's query takes its car out.
    mutable std::map<unsigned int, ISimable *> mStockCars; // by Attrib::StringHash32 of the car type
    // visited guards against a loop in the vault's "Children".
    void RecursivePreloadCharacterCars(GRuntimeInstance *instance, bool force,
                                       std::vector<GRuntimeInstance *> &visited);
    unsigned int mNumMilestones = 0;
    GMilestone *mMilestones = nullptr;
    unsigned int mNumSpeedTraps = 0;
    GSpeedTrap *mSpeedTraps = nullptr;
    unsigned int mNumBountySpawnPoints = 0;
    unsigned int mBountySpawnPoint[kMaxBountySpawnPoints] = {};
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
    GEventTimer mTimers[kNumTimers];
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

    // Free roam and icons.
    void ArriveAtWarpMarker();
    void WaitForWarpPursuit();
    float mWarpPursuitWait = 0.0f; // s of real time waited for the warp's pursuit
};

// Every icon type is visible, in cut-scenes too.
inline int TWEAK_ShowAllGameplayIcons = 0;
