#pragma once
// JVXSorqManager (gSORQMgr): the sound's bank and asset loader as the sound manager drives it:
// the ordered asset list, the bank slots wanted per type, whether loads are pending, and the
// completion callback of the current bank load. Main thread only.
// TODO: the bank and asset loading completes this (the event-system files at boot, the common
// in-game banks, the asset records and slots QueueFileLoad takes and the background loads through
// the queued files, the waiters resolved and initialised as their assets arrive, the slots in
// auxiliary RAM and the audio pool, the PLEXO handles resolved after a load); until then
// QueueFileLoad only lists the request as waiting, nothing is loaded, and the callback is called
// by the first update that finds no load pending.
#include "attrib/attrib_key.h"
#include "audio/audio_memory.h"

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
    int BANKmemLocation = 0;          // auxiliary-RAM start
    void *MAINmemLocation = nullptr;  // the slot's audio-pool block
    void *pLastAlloc = nullptr;       // next free byte of that block
    int MAINmemSize = 0;
    int BANKMemSize = 0;
    int LoadFailed = 0;               // the last load into it got no buffer
    unsigned char Index = 0;          // within its type
    stSndDataLoadParams *pAssetParams = nullptr; // the occupant, null when free
};

// One record of the asset list.
struct stSndDataLoadParams
{
    Attrib::StringKey FileName;
    stBankSlot *mBankSlot = nullptr;
    void *pmem = nullptr; // a plain file's data
    int nSize = 0;        // file size in bytes
    bool bResolvedAsync = false; // the load has completed
    bool bResolvedSync = false;  // the asset counts as loaded
    bool LoadFailed = false;     // given up (never read)
    void Clear() { *this = stSndDataLoadParams{}; }
};

using SndLoadCallback = void (*)(int param);

class JVXSorqManager
{
  public:
    static constexpr int kMaxAssets = 48;

    JVXSorqManager() = default;
    JVXSorqManager(const JVXSorqManager &) = delete;
    JVXSorqManager &operator=(const JVXSorqManager &) = delete;

    // The one entry point for loads: the request joins the wait list; the new entry, or null.
    stSndAssetQueue *QueueFileLoad(stSndAssetQueue &queueitem, eBANK_SLOT_TYPE SlotType);

    // Where the free auxiliary RAM ends at driver start.
    void InitSPUram() {}
    // Boot: the event-system files.
    void Init() { ResetBankLoadParams(); }
    void Update();
    bool AreResourceLoadsPending() const;
    // Index of the first record in use with the name's 64-bit hash, or -1.
    int IsAssetInList(Attrib::StringKey filename) const;
    void ResetBankLoadParams();
    void InitializeSlots(bool) {}
    // Zeroes the slots wanted.
    void DestroySlots(bool bDoWLSlot);
    // Unloads the record and moves the later ones up; an index above 47 is ignored.
    void UnloadSndData(int index);
    void LoadCommonIngameFiles() {}
    // Gives up every load still pending: the record being loaded and those not started are
    // marked failed and reported, and nothing counts as pending afterwards.
    void FailPendingLoads();
    // The in-game load starts from an empty list.
    void ClearAssetList();

    SndLoadCallback m_ExternalLoadCallback = nullptr;
    int m_ExternalLoadCallbackParam = 0;
    int m_nCurLoadedBankIndex = -1;
    int m_nEndOfList = 0;
    stSndDataLoadParams *m_pCurLoadSDLP = nullptr; // being loaded, null when idle
    int m_ItemsPendingAsyncResolve = 0;
    bool m_IsWaitingForFileCB = false; // a plain-file read is outstanding
    SndAssetWaitList mWaitForResolve;
    static inline int m_RequiredSlots[eBANK_SLOT_MAX_NUM] = {};
};

extern stSndDataLoadParams g_SndAssetList[JVXSorqManager::kMaxAssets];
extern JVXSorqManager gSORQMgr;
