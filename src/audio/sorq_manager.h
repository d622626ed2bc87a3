#pragma once
// JVXSorqManager (gSORQMgr): the sound's bank and asset loader as the sound manager drives it:
// the ordered asset list, the bank slots wanted per type, whether loads are pending, and the
// completion callback of the current bank load. Main thread only.
// TODO: the bank and asset loading completes this (the event-system files at boot, the common
// in-game banks, QueueFileLoad and the background loads through the queued files, the slots in
// auxiliary RAM and the audio pool, the PLEXO handles resolved after a load); until then nothing
// is queued by the loader itself, and the callback is called by the first update that finds no
// load pending.
#include "attrib/attrib_key.h"
#include "audio/audio_memory.h"

enum eBANK_SLOT_TYPE
{
    eBANK_SLOT_NONE = -1,
    eBANK_SLOT_AI_SORQ_ENGINE = 0,
    eBANK_SLOT_AI_MDLA_ENGINE = 1,
    eBANK_SLOT_AI_MDLD_ENGINE = 2,
    eBANK_SLOT_WAYLOOM = 3,
    eBANK_SLOT_MAX_NUM = 4,
};

// One record of the asset list.
struct stSndDataLoadParams
{
    Attrib::StringKey FileName;
    bool bResolvedAsync = false; // the load has completed
    bool bResolvedSync = false;  // the asset counts as loaded
    bool LoadFailed = false;     // given up (never read)
};

using SndLoadCallback = void (*)(int param);

class JVXSorqManager
{
  public:
    static constexpr int kMaxAssets = 48;

    // Where the free auxiliary RAM ends at driver start.
    void InitSPUram() {}
    // Boot: the event-system files.
    void Init() { ResetBankLoadParams(); }
    void Update();
    bool AreResourceLoadsPending() const;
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
    static inline int m_RequiredSlots[eBANK_SLOT_MAX_NUM] = {};
};

extern stSndDataLoadParams g_SndAssetList[JVXSorqManager::kMaxAssets];
extern JVXSorqManager gSORQMgr;
