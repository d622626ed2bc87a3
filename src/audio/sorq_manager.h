#pragma once
// JVXSorqManager (gSORQMgr): loads what the sound objects need from disc. At boot the seven
// event-system files are read through the queued files and published to the PLEXO registry; later
// every request joins one ordered asset list of at most 48 records (a 49th distinct asset is
// refused and reported), and the records load one at a time in the background: Sorq banks
// through one 64-KB buffer into auxiliary RAM (anywhere below the bank slots, or into a slot
// carved down from the top), plain files into the audio pool. An object that asked for assets is
// initialised (InitSFX) on the update that finds the last of them loaded. When the whole list has
// loaded, the PLEXO handles of the game's sound classes are resolved and the completion callback
// runs once. A record that cannot load (missing file, failed read or bank, no memory, a name too
// long for the file-name buffer, no room in its slot) is removed and withdraws every pending
// request of each object that asked for it. Completion passes through the input log's
// sound-loading channel, so a replay loads on the frames the recording did. Main thread only.
#include "attrib/attrib_key.h"
#include "audio/audio_memory.h"
#include "main/timer.h"

class SndBase;
class JVX_CarState;

enum eSNDDATATYPE : int
{
    SDT_NONE = -1,
    SDT_SORQ_AUDIOMEM = 0,
    SDT_SORQ_MAINMEM = 1,
    SDT_SORQ_SYNCSPU = 2,
    SDT_SORQ_ASYNCSPU = 3,
    SDT_SORQ_ASYNCSPUMEM = 4,
    SDT_GENERIC_DATA = 5,
};

// Types 0 to 4 are Sorq banks; 5 a plain file.
inline bool IsSorqBankType(eSNDDATATYPE type)
{
    return type >= SDT_SORQ_AUDIOMEM && type <= SDT_SORQ_ASYNCSPUMEM;
}

enum eSNDDATAPATH : int
{
    SNDPATH_ROUTE = 0,
    SNDPATH_ENGINE = 1,
    SNDPATH_EVTSYS = 2,
    SNDPATH_FE = 3,
    SNDPATH_GLOBAL = 4,
    SNDPATH_INGAME = 5,
    SNDPATH_NOS = 6,
    SNDPATH_WAYLOOM = 7,
    SNDPATH_SKIDS = 8,
    SNDPATH_SPEECH = 9,
    SNDPATH_TURBO = 10,
    SNDPATH_SHIFT = 11,
    SNDPATH_FXEDIT = 12,
    MAX_SNDDATA_PATHS = 13,
};

// The folder of each data path; a file's disc name is its folder followed by the asset's name.
extern const char *const g_DataPaths[MAX_SNDDATA_PATHS];

enum eTEMPALLOCLOCATION : int
{
    TMP_ALLOC_NONE = 0,
    TMP_ALLOC_MAIN = 1,          // main pool
    TMP_ALLOC_TRACKSTREAMER = 2, // lent by the track streamer
    TMP_ALLOC_AUDIO = 3,         // audio pool
};

enum eEVTSYS : int
{
    EVTSYS_MAIN = 0,
    EVTSYS_FE = 1,
    EVTSYS_ENGINE = 2,
    EVTSYS_TURBO = 3,
    EVTSYS_ENVIRO = 4,
    EVTSYS_STITCH = 5,
    EVTSYS_SIRENS = 6,
    MAX_KRZ_EVT_SYS = 7,
};

// What to load; assets are told apart by the name's 64-bit hash alone.
struct stAssetDescription
{
    eSNDDATATYPE eDataType = SDT_NONE;
    Attrib::StringKey FileName;
    eSNDDATAPATH DataPath = SNDPATH_ROUTE;
    bool bLoadToTop = false; // a plain file goes to the audio pool's top end
    void Clear() { *this = stAssetDescription{}; }
};

// One request: the asset, the object waiting for it (null: a load tied to no object) and the car
// it is for.
struct stSndAssetQueue
{
    stAssetDescription Asset;
    SndBase *pThis = nullptr;
    JVX_CarState *pCar = nullptr;
};

// The requests whose objects still wait for their assets, in the order they were queued. Nodes
// come from the small-object allocator.
class SndAssetWaitList
{
  public:
    SndAssetWaitList() = default;
    ~SndAssetWaitList() { Clear(); }
    SndAssetWaitList(const SndAssetWaitList &) = delete;
    SndAssetWaitList &operator=(const SndAssetWaitList &) = delete;

    // A copy at the tail; null when no node could be had.
    stSndAssetQueue *Append(const stSndAssetQueue &item);
    // Every request of the object goes; nothing for null.
    void RemoveOwnedBy(const SndBase *owner);
    // Every request the predicate accepts goes.
    template <typename Pred>
    void RemoveIf(Pred pred);
    void Clear();
    int Count() const { return mCount; }
    // The i-th request in queue order, or null.
    const stSndAssetQueue *Get(int i) const;

  private:
    struct Node
    {
        stSndAssetQueue item;
        Node *next;
    };
    void Unlink(Node **link);
    Node *mHead = nullptr;
    Node *mTail = nullptr;
    int mCount = 0;
};

enum eBANK_SLOT_TYPE : int
{
    eBANK_SLOT_NONE = -1,
    eBANK_SLOT_AI_SORQ_ENGINE = 0,
    eBANK_SLOT_AI_MDLA_ENGINE = 1,
    eBANK_SLOT_AI_MDLD_ENGINE = 2,
    eBANK_SLOT_WAYLOOM = 3,
    eBANK_SLOT_MAX_NUM = 4,
};

struct stSndDataLoadParams;

// A fixed place for one bank: a region of auxiliary RAM and a block of the audio pool.
struct stBankSlot
{
    eBANK_SLOT_TYPE Type = eBANK_SLOT_NONE;
    int BANKmemLocation = 0;                     // auxiliary-RAM start
    void *MAINmemLocation = nullptr;             // the slot's audio-pool block
    void *pLastAlloc = nullptr;                  // next free byte of that block
    int MAINmemSize = 0;                         // bytes
    int BANKMemSize = 0;                         // bytes
    int LoadFailed = 0;                          // the last load into it got no buffer
    unsigned char Index = 0;                     // within its type
    stSndDataLoadParams *pAssetParams = nullptr; // the occupant, null when free
    stBankSlot *pNext = nullptr;                 // the system's order
};

// The slots of one kind, in registration order; each slot is an audio-pool block of its own, so
// records may point at it.
class BankSlotSystem
{
  public:
    BankSlotSystem() = default;
    BankSlotSystem(const BankSlotSystem &) = delete;
    BankSlotSystem &operator=(const BankSlotSystem &) = delete;

    // Null when the slot record could not be had.
    stBankSlot *Append(const stBankSlot &slot);
    // The first slot of the type with no occupant, or null.
    stBankSlot *GetFreeSlot(eBANK_SLOT_TYPE Type);
    // Unloads the asset of each slot that holds one whose last load got its buffer, frees each
    // slot's audio-pool block, and empties the list.
    void DestroySlots();
    stBankSlot *First() const { return mHead; }
    int Count() const { return mCount; }

  private:
    stBankSlot *mHead = nullptr;
    stBankSlot *mTail = nullptr;
    int mCount = 0;
};

// One record of the asset list.
struct stSndDataLoadParams
{
    // A bank's main-memory parts come from the library at most three at a time (its resident
    // part and two sample-bank headers); one more than this fails the bank.
    static constexpr int kMaxResAllocs = 8;

    stAssetDescription AssetDescription;
    eTEMPALLOCLOCATION MemLocation = TMP_ALLOC_NONE; // where pmem lives
    stBankSlot *mBankSlot = nullptr;
    void *pmem = nullptr;        // a plain file's data
    void *plocmem = nullptr;     // a resident block for the bank
    int nSize = 0;               // file size in bytes
    int Handle = -1;             // the library's module-bank handle
    bool bResolvedAsync = false; // the load has completed
    bool bResolvedSync = false;  // the completion is confirmed for the game: the asset is loaded
    bool LoadFailed = false;     // the load ended in an error
    int NumResAllocs = 0;
    void *resallocs[kMaxResAllocs] = {}; // resident blocks in the audio pool
    Timer t_req;
    Timer t_load;
    void Clear() { *this = stSndDataLoadParams{}; }
};

using SndLoadCallback = void (*)(int param);

class JVXSorqManager : public AudioMemBase
{
  public:
    static constexpr int kMaxAssets = 48;
    static constexpr int kAsyncBuffSize = 0x10000;
    // The main pool lends the bank buffer only while its largest block exceeds this.
    static constexpr int kMainPoolBuffThreshold = 0x20000;
    static constexpr int kFileNameSize = 128;
    // Services of the library, a millisecond apart, that a replayed completion waits at most for
    // the live load; a load still not in then fails.
    static constexpr int kMaxReplayWaitServices = 5000;

    // InitiateLoad's failures.
    enum
    {
        LOAD_ERR_NOFILE = -1,
        LOAD_ERR_NOBUFFER = -2,
        LOAD_ERR_BANKSTART = -3,
        LOAD_ERR_NOMEMORY = -4,
        LOAD_ERR_NAMETOOLONG = -5,
    };

    JVXSorqManager() = default;
    JVXSorqManager(const JVXSorqManager &) = delete;
    JVXSorqManager &operator=(const JVXSorqManager &) = delete;

    // Boot: the event-system files named by the sound manager's "EvtSys" attribute.
    void Init();
    bool AddEventSystem(eEVTSYS eESIndex, eSNDDATAPATH eSDP);
    static void EvtSysLoadCallback(void *param, int error_status);
    void SubscribeEventSys();
    // Driver start: where the largest free auxiliary-RAM block ends.
    void InitSPUram();

    // The one entry point for loads: the request joins the wait list; the new entry, or null when
    // it is refused (no free slot of its type, or a full list).
    stSndAssetQueue *QueueFileLoad(stSndAssetQueue &queueitem, eBANK_SLOT_TYPE SlotType);
    void LoadCommonIngameFiles();
    // Every frame: initialises the objects whose assets are in and advances the loading.
    void Update();
    bool AreResourceLoadsPending() const;
    // Index of the first record in use with the name's 64-bit hash, or -1.
    int IsAssetInList(Attrib::StringKey filename) const;
    // That index when the record is loaded, else -1.
    int IsAssetLoaded(Attrib::StringKey filename) const;
    void UnloadSndData(Attrib::StringKey filename);
    // Unloads a loaded record and moves the later ones up; an index above 47 is ignored.
    void UnloadSndData(int Index);
    void ResetBankLoadParams();
    void InitializeSlots(bool bDoWLSlot);
    void DestroySlots(bool bDoWLSlot);
    void RegisterSlots(eBANK_SLOT_TYPE Type, int NumSlots, int SizePerSlotSPU, int SizePerSlotMainMem, bool bDoWLSlot);
    // Gives up every load still pending: the record being loaded and those not started fail as a
    // missing file does, and nothing counts as pending afterwards. Memory the disc or the library
    // may still write into is never freed (and reported).
    void FailPendingLoads();
    // The in-game load starts from an empty list.
    void ClearAssetList();

    // Called by the library while a bank loads, for each of its main-memory parts.
    static void *AsyncResidentAllocCB(int size);
    // A plain-file read completed; param is the read's ticket.
    static void DataLoadCB(void *param, int error_status);

    SndLoadCallback m_ExternalLoadCallback = nullptr;
    int m_ExternalLoadCallbackParam = 0;
    int m_nBigFileOffset = 0;
    char m_csTemp1[kFileNameSize] = {};
    int m_NumBankLoadResolves = 0;
    void *m_pAsyncBuff = nullptr;
    eTEMPALLOCLOCATION m_AsyncBuffLocation = TMP_ALLOC_NONE;
    int m_nCurLoadedBankIndex = -1;
    int m_nEndOfList = 0;
    BankSlotSystem mBankSlots;
    BankSlotSystem mWLBankSlot; // survive a game-play restart
    int m_SPUMainAllocsEnd = 0; // banks without a slot go below this
    int m_SPU_UpperAddress = 0;
    SndAssetWaitList mWaitForResolve;
    bool bLoadingHalted = false;
    char *m_pEvtSystems[MAX_KRZ_EVT_SYS] = {};
    int m_EvtSysSizes[MAX_KRZ_EVT_SYS] = {};
    int m_NumEvtSysLoaded = 0;
    int mNumEvtSys = -1;
    int mAsyncBuffSize = kAsyncBuffSize;
    int m_nCallbackEvtSys = -1;
    stSndDataLoadParams *m_pCurLoadSDLP = nullptr; // being loaded, null when idle
    stSndDataLoadParams *m_pCurUNLOADSDLP = nullptr;
    stSndDataLoadParams *m_pAsyncLoadSDLP = nullptr;
    int m_ItemsPendingAsyncResolve = 0;
    bool m_bBulkLoad = false;
    bool m_IsWaitingForFileCB = false; // a plain-file read is outstanding

    static inline int m_RequiredSlots[eBANK_SLOT_MAX_NUM] = {};
    // {auxiliary-RAM bytes, audio-pool bytes} of each slot type.
    static const int m_SlotSizes[eBANK_SLOT_MAX_NUM][2];
    static inline int DISABLE_SLOT_LOADING = 0;
    static inline unsigned int StartBankLoadTicks = 0;

    // Gives the load buffer back where it came from; the first idle update does so by itself.
    void FreeAsyncBuffer();

  private:
    stSndDataLoadParams *AddBankListing(const stAssetDescription &asset);
    void RemoveBankListing(int Index);
    void SetupNextLoad();
    int InitiateLoad();
    int InitiateBankLoad(stSndDataLoadParams &record, const char *file);
    int InitiateDataLoad(stSndDataLoadParams &record, const char *file);
    bool BuildFileName(eSNDDATAPATH path, Attrib::StringKey name);
    bool GetAsyncBuffer();
    void CheckForCompleteAsyncLoad();
    void CompleteAsyncLoad();
    void ResolveCurrentDataMemory();
    void ResolveWaiters();
    bool ConfirmCurrentLoad();
    void FailRecord(int Index);
    void WithdrawRequestsFor(Attrib::StringKey name);
    void ReleaseRecordMemory(stSndDataLoadParams &record);
    void StrandCurrentLoad();
    void ServiceStranded();
    void FreeMemory(void *mem, eTEMPALLOCLOCATION location);
    int RecordIndex(const stSndDataLoadParams *record) const;

    unsigned int m_ReadTicket = 0; // of the outstanding plain-file read, 0 when none
    unsigned int m_NextReadTicket = 0;
    int m_StrandedBankHandle = -1; // a given-up bank load the library still runs
    int m_SPU_LowerAddress = 0;    // start of the largest free auxiliary-RAM block at driver start
};

// Queues an asset tied to no object.
void g_LoadSndAsset(Attrib::StringKey filename, eSNDDATAPATH path, eSNDDATATYPE datatype);

extern stSndDataLoadParams g_SndAssetList[JVXSorqManager::kMaxAssets];
// The bytes of asset-list record `index`: its bank slot's main-memory block (size clamped to the
// block) or its plain-file data; null and size 0 when the index is outside the list or nothing is there.
void *LoadedAssetBytes(int index, int &size);
extern JVXSorqManager gSORQMgr;

template <typename Pred>
void SndAssetWaitList::RemoveIf(Pred pred)
{
    Node **link = &mHead;
    while (*link != nullptr)
    {
        if (pred(static_cast<const stSndAssetQueue &>((*link)->item)))
            Unlink(link);
        else
            link = &(*link)->next;
    }
    mTail = nullptr;
    for (Node *n = mHead; n != nullptr; n = n->next)
        mTail = n;
}
