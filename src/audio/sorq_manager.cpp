/*
 * Loads sound banks and data files one at a time, in list order, and initialises a sound object
 * once the assets it asked for are in. QueueFileLoad adds a record to g_SndAssetList and a request
 * to mWaitForResolve; Update, called each frame, confirms the current load, starts the next and
 * serves the waiting requests. When the list runs out, Update frees the bank read buffer and calls
 * the external load callback. Disc and library callbacks are static and reach the manager through
 * gSORQMgr. Removing a record moves the later ones down, so m_pCurLoadSDLP, the indexes and the
 * slots' back pointers must move with them.
 */
#include "audio/sorq_manager.h"

#include "audio/jvx_sound.h"
#include "audio/plexo_handles.h"
#include "audio/snd_base.h"
#include "audio/sound_switches.h"
#include "base/bprintf.h"
#include "base/bstring.h"
#include "base/fastmem.h"
#include "base/memory_pool.h"
#include "core/threads.h"
#include "data/bfile.h"
#include "data/disc_report.h"
#include "data/queued_file.h"
#include "host/os_report.h"
#include "input/joylog.h"
#include "sound/plexo.h"
#include "sound/snd_sorq.h"
#include "sound/snd_sys.h"
#include "track/track_streamer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>

// Packed: places 0 to m_nEndOfList - 1 are in use. Those up to m_nCurLoadedBankIndex have been
// started, and the ones after it still wait their turn. A pointer or index into the list holds
// until the next RemoveBankListing.
stSndDataLoadParams g_SndAssetList[JVXSorqManager::kMaxAssets];
JVXSorqManager gSORQMgr;

// The size is capped for a slot because a bank's nSize is that of its whole file, while the slot
// holds just the resident part: a 30000-byte file in a slot of 0x5000 bytes gives 20480. On a null
// result size is 0.
void *LoadedAssetBytes(int index, int &size)
{
    size = 0;
    if (index < 0 || index >= JVXSorqManager::kMaxAssets)
        return nullptr;
    const stSndDataLoadParams &record = g_SndAssetList[index];
    void *data = record.pmem;
    int bytes = record.nSize;
    if (record.mBankSlot != nullptr)
    {
        data = record.mBankSlot->MAINmemLocation;
        bytes = std::min(bytes, record.mBankSlot->MAINmemSize);
    }
    if (data == nullptr || bytes <= 0)
        return nullptr;
    size = bytes;
    return data;
}

// Indexed by eSNDDATAPATH, so the order must follow that enum. Each folder ends in a backslash
// because the file name is joined straight on.
const char *const g_DataPaths[MAX_SNDDATA_PATHS] = {
    "sound\\",         "sound\\Engine\\",    "sound\\evt_sys\\", "sound\\FE\\",
    "sound\\Global\\", "sound\\IG_Global\\", "sound\\NOS\\",     "sound\\WLData\\",
    "sound\\Skids\\",  "sound\\Speech\\",    "sound\\Turbo\\",   "sound\\Shifting\\",
    "sound\\FXEdit\\",
};

// Bytes per slot: auxiliary RAM first, main memory second. Two slots of the first type take 2 x
// 0x26548 = 0x4CA90 bytes of auxiliary RAM; the last type takes none.
const int JVXSorqManager::m_SlotSizes[eBANK_SLOT_MAX_NUM][2] = {
    {0x26548, 0x3C00}, // AI Sorq engine
    {0, 0},            // AI granular engine, single
    {0, 0},            // AI granular engine, dual
    {0, 0x5000},       // Wayloom music
};

namespace
{
// Load states as the input log carries them.
enum
{
    // These numbers are written into recordings, so renumbering them would change what an existing
    // recording says.
    LOADSTATE_PENDING = 0,
    LOADSTATE_DONE = 1,
    LOADSTATE_FAILED = 2,
};

// Bump allocations in a slot keep the library's blocks aligned as the pools' are.
constexpr int kSlotAllocAlignment = 16;

const char *NameText(const Attrib::StringKey &key)
{
    // Callers pass the result to %s and bStrLen, so a null text is turned into an empty one.
    const char *text = key.GetString();
    return text != nullptr ? text : "";
}

// A bank or data file that does not load, or that the disc lacks, is said once: its sounds stay
// silent and the game goes on. The disc holds every file the game asks for, so a missing one is
// a fault of the disc; with no event system at all start-up has said the game runs silent, and
// the files missing with them go unsaid.
void SayAssetLeftOut(const stSndDataLoadParams &record, const char *why)
{
    const eSNDDATAPATH path = record.AssetDescription.DataPath;
    const char *folder = path >= 0 && path < MAX_SNDDATA_PATHS ? g_DataPaths[path] : nullptr;
    // A name the loader could not build is no file of the disc.
    const char *text = NameText(record.AssetDescription.FileName);
    char name[JVXSorqManager::kFileNameSize];
    if (folder == nullptr || bStrLen(folder) + bStrLen(text) >= static_cast<int>(sizeof(name)))
        return;
    bSNPrintf(name, sizeof(name), "%s%s", folder, text);
    if (bFileExists(name))
        DiscReportFileLeftOut(name, why);
    else if (gSORQMgr.m_NumEvtSysLoaded > 0)
        DiscReportFileLeftOut(name, "the sound file is not on the disc; its sounds stay silent");
}

// Element index of an array attribute of the sound manager's "audiosystem" collection; the empty
// name when the attribute or the element is missing.
Attrib::StringKey AudioSystemName(const char *array, unsigned int index)
{
    if (g_pJVXSound == nullptr || g_pJVXSound->mAttributes == nullptr)
        return Attrib::StringKey();
    Attrib::Attribute attribute = g_pJVXSound->mAttributes->Get(Attrib::StringToKey(array));
    return index < attribute.GetLength() ? attribute.Get<Attrib::StringKey>(index) : Attrib::StringKey();
}

// Failure is tested first and wins over a finished read. bResolvedSync plays no part here: it says
// that the input log has confirmed the load, while bResolvedAsync says that the disc or the
// library is done.
int LoadState(const stSndDataLoadParams &record)
{
    if (record.LoadFailed)
        return LOADSTATE_FAILED;
    return record.bResolvedAsync ? LOADSTATE_DONE : LOADSTATE_PENDING;
}

// A negative AudioMemoryPool means there is no separate audio pool, and the main pool is measured
// instead.
int LargestAudioBlock()
{
    return bLargestMalloc(AudioMemoryPool >= 0 ? AudioMemoryPool : MAIN_MEMORY_POOL);
}
} // namespace

// A load without a slot and without an owner being named: with no object to initialise,
// ResolveWaiters just drops the request once the asset is in.
void g_LoadSndAsset(Attrib::StringKey filename, eSNDDATAPATH path, eSNDDATATYPE datatype)
{
    stSndAssetQueue item;
    item.Asset.eDataType = datatype;
    item.Asset.FileName = filename;
    item.Asset.DataPath = path;
    gSORQMgr.QueueFileLoad(item, eBANK_SLOT_NONE);
}

// ---- boot ----

void JVXSorqManager::Init()
{
    m_NumBankLoadResolves = 0;
    mNumEvtSys = 0;
    if (g_pJVXSound != nullptr && g_pJVXSound->mAttributes != nullptr)
        mNumEvtSys = static_cast<int>(g_pJVXSound->mAttributes->Get(Attrib::StringToKey("EvtSys")).GetLength());
    char firstMissing[kFileNameSize] = {};
    int missing = 0;
    // The count rises only for a failed call, and the name is copied at the first one, since the
    // next call overwrites m_csTemp1. With systems 1 and 3 missing, firstMissing keeps the name of
    // 1 and missing ends at 2.
    for (int i = 0; i < MAX_KRZ_EVT_SYS; ++i)
        if (!AddEventSystem(static_cast<eEVTSYS>(i), SNDPATH_EVTSYS) && missing++ == 0)
            bStrCpy(firstMissing, m_csTemp1);
    // Said without the debug prints: a player would otherwise hear nothing and not know why.
    if (mNumEvtSys == 0)
        OSReport("sound: the disc's sound attributes name no event systems: the game runs silent\n");
    else if (missing == MAX_KRZ_EVT_SYS)
        OSReport("sound: no event system on the disc (\"%s\" and %d more not found): the game runs silent\n",
                 firstMissing, missing - 1);
    else if (missing > 0)
        OSReport("sound: %d of %d event systems not on the disc (\"%s\" first): their sounds stay silent\n", missing,
                 MAX_KRZ_EVT_SYS, firstMissing);
    ResetBankLoadParams();
}

// One buffer per event system, kept for the whole run once published; a second boot finds it.
// False when the file is not on the disc (m_csTemp1 then holds the name looked for).
bool JVXSorqManager::AddEventSystem(eEVTSYS eESIndex, eSNDDATAPATH eSDP)
{
    // A system that already has its buffer counts as present, so a second Init neither reads nor
    // subscribes it again.
    if (eESIndex < 0 || eESIndex >= MAX_KRZ_EVT_SYS || m_pEvtSystems[eESIndex] != nullptr)
        return true;
    const Attrib::StringKey name = AudioSystemName("EvtSys", static_cast<unsigned int>(eESIndex));
    if (!BuildFileName(eSDP, name))
        return false;
    const int size = bFileSize(m_csTemp1);
    if (size <= 0)
    {
        bReleasePrintf("JVXSorqManager: event system \"%s\" not found\n", m_csTemp1);
        return false;
    }
    char *buffer = gAudioMemoryManager.AllocateMemoryChar(size, NameText(name), false);
    // Init counts false as a file missing from the disc, so running out of memory still returns
    // true.
    if (buffer == nullptr)
        return true;
    // Buffer and size are stored before the read is queued: the callback is handed just the index
    // and finds both through it.
    m_pEvtSystems[eESIndex] = buffer;
    m_EvtSysSizes[eESIndex] = size;
    AddQueuedFile(buffer, m_csTemp1, 0, size, EvtSysLoadCallback, reinterpret_cast<void *>(intptr_t{eESIndex}),
                  nullptr);
    // Counts the files found and queued. SayAssetLeftOut stays quiet about missing files while
    // this is 0.
    ++m_NumEvtSysLoaded;
    return true;
}

// A read that failed publishes nothing: its buffer holds no interface block.
void JVXSorqManager::EvtSysLoadCallback(void *param, int error_status)
{
    JVXSorqManager &m = gSORQMgr;
    // The index goes to SubscribeEventSys through this member, so it must be set before that call.
    m.m_nCallbackEvtSys = static_cast<int>(reinterpret_cast<intptr_t>(param));
    if (m.m_nCallbackEvtSys < 0 || m.m_nCallbackEvtSys >= MAX_KRZ_EVT_SYS)
        return;
    if (error_status != 0)
    {
        OSReport("sound: event system %d could not be read: its sounds stay silent\n", m.m_nCallbackEvtSys);
        gAudioMemoryManager.FreeMemory(m.m_pEvtSystems[m.m_nCallbackEvtSys]);
        // With the pointer cleared, a later Init takes the system as not loaded and tries it
        // again.
        m.m_pEvtSystems[m.m_nCallbackEvtSys] = nullptr;
        m.m_EvtSysSizes[m.m_nCallbackEvtSys] = 0;
        return;
    }
    m.SubscribeEventSys();
}

// Hands the block just read to Plexo. On success the buffer must stay allocated, so it is freed
// here only when Plexo refuses it. With sound disabled the block is kept but not subscribed.
void JVXSorqManager::SubscribeEventSys()
{
    const int i = m_nCallbackEvtSys;
    if (IsSoundEnabled != 1 || i < 0 || i >= MAX_KRZ_EVT_SYS || m_pEvtSystems[i] == nullptr)
        return;
    Plexo::BlockError error;
    if (Plexo::System::Subscribe(m_pEvtSystems[i], static_cast<unsigned int>(m_EvtSysSizes[i]), &error) ==
        Plexo::RESULT_OK)
        return;
    OSReport("sound: event system %d refused at byte %u: %s: its sounds stay silent\n", i, error.mOffset, error.mText);
    gAudioMemoryManager.FreeMemory(m_pEvtSystems[i]);
    m_pEvtSystems[i] = nullptr;
    m_EvtSysSizes[i] = 0;
}

// Takes the largest unused block of auxiliary RAM as the manager's range. Slots are later cut from
// its top and ordinary banks load below them. With nothing free both ends are equal, so any slot
// that needs auxiliary RAM is refused.
void JVXSorqManager::InitSPUram()
{
    int address = 0;
    const int size = SNDmemlargestunused(&address);
    m_SPU_LowerAddress = address;
    m_SPU_UpperAddress = size > 0 ? address + size : address;
}

// ---- requests ----

stSndAssetQueue *JVXSorqManager::QueueFileLoad(stSndAssetQueue &queueitem, eBANK_SLOT_TYPE SlotType)
{
    // An asset already listed gets no second record, only one more waiting request. If it is
    // already loaded, the next Update resolves that request. A refusal below returns null and
    // drops the object's other requests too, since it could not be initialised without this asset.
    if (IsAssetInList(queueitem.Asset.FileName) < 0)
    {
        if (DISABLE_SLOT_LOADING != 0)
            SlotType = eBANK_SLOT_NONE;
        stBankSlot *slot = nullptr;
        if (SlotType != eBANK_SLOT_NONE)
        {
            // The slot is only looked up here. It counts as taken once pAssetParams is set below,
            // so a refusal in between leaves it free.
            slot = (SlotType == eBANK_SLOT_WAYLOOM ? mWLBankSlot : mBankSlots).GetFreeSlot(SlotType);
            if (slot == nullptr)
            {
                mWaitForResolve.RemoveOwnedBy(queueitem.pThis);
                return nullptr;
            }
        }
        // The list has room for 48 assets; the object would never be initialised by a 49th.
        if (m_nEndOfList >= kMaxAssets)
        {
            bReleasePrintf("JVXSorqManager: no room for a %dth asset \"%s\"; refused\n", kMaxAssets + 1,
                           NameText(queueitem.Asset.FileName));
            mWaitForResolve.RemoveOwnedBy(queueitem.pThis);
            return nullptr;
        }
        stSndDataLoadParams *record = AddBankListing(queueitem.Asset);
        if (slot != nullptr)
        {
            // Both directions are linked: the record finds its memory through the slot, and
            // GetFreeSlot sees from pAssetParams that the slot is in use.
            slot->pAssetParams = record;
            record->mBankSlot = slot;
        }
    }
    return mWaitForResolve.Append(queueitem);
}

// The caller must have checked that m_nEndOfList is below kMaxAssets. The place is cleared first
// because it may still hold values of an earlier record.
stSndDataLoadParams *JVXSorqManager::AddBankListing(const stAssetDescription &asset)
{
    stSndDataLoadParams &record = g_SndAssetList[m_nEndOfList++];
    record.Clear();
    record.AssetDescription = asset;
    record.t_req = WorldTimer;
    return &record;
}

// The order of the common in-game assets is the load order.
void JVXSorqManager::LoadCommonIngameFiles()
{
    // The type asked for holds only until the load starts: InitiateBankLoad changes it to
    // SDT_SORQ_ASYNCSPU.
    const eSNDDATATYPE bank = SDT_SORQ_ASYNCSPUMEM;
    g_LoadSndAsset(AudioSystemName("Sorq_FEBanks", 1), SNDPATH_GLOBAL, bank);
    g_LoadSndAsset(AudioSystemName("Sorq_EnvBanks", 0), SNDPATH_INGAME, bank);
    for (unsigned int i : {5u, 4u, 3u, 1u})
        g_LoadSndAsset(AudioSystemName("Sorq_MiscBanks", i), SNDPATH_INGAME, bank);
    g_LoadSndAsset(AudioSystemName("Sorq_RNBanks", 0), SNDPATH_INGAME, bank);
    g_LoadSndAsset(Attrib::StringKey("SIREN_MB.abk"), SNDPATH_INGAME, bank);
    for (unsigned int i : {0u, 2u, 1u})
        g_LoadSndAsset(AudioSystemName("Sorq_StitchBanks", i), SNDPATH_INGAME, bank);
    g_LoadSndAsset(AudioSystemName("Sorq_MiscBanks", 2), SNDPATH_INGAME, bank);
    g_LoadSndAsset(AudioSystemName("Sorq_WNBanks", 0), SNDPATH_INGAME, bank);
    for (unsigned int i : {6u, 7u})
        g_LoadSndAsset(AudioSystemName("Sorq_MiscBanks", i), SNDPATH_ENGINE, bank);
    // The last three repeat earlier presets and add no record.
    static const char *const kReverbPresets[] = {
        "City_Dense.fx",        "Alley.fx",       "City_Open.fx", "Garage.fx",    "Garage_sml.fx", "Simple_Tunnel.fx",
        "Simple_Tunnel_Sml.fx", "Hills_Close.fx", "Hills.fx",     "City_Open.fx", "City_Dense.fx", "Alley.fx",
    };
    // Twelve names, nine of them different. With 15 distinct bank names above, the whole set takes
    // 24 of the list's 48 places. A repeated name still adds a request, which goes together with
    // the first one in ResolveWaiters.
    for (const char *preset : kReverbPresets)
        g_LoadSndAsset(Attrib::StringKey(preset), SNDPATH_FXEDIT, SDT_GENERIC_DATA);
}

// ---- the frame ----

void JVXSorqManager::Update()
{
    // Done first, so that a given-up bank that has just ended no longer blocks a new load in this
    // same frame.
    ServiceStranded();
    ResolveWaiters();
    if (m_pCurLoadSDLP != nullptr)
    {
        // False means that the load is still pending, or that it failed and the next one has
        // already been started. Either way m_pCurLoadSDLP may have changed and must not be used
        // further here.
        if (!ConfirmCurrentLoad())
            return;
        if (IsSorqBankType(m_pCurLoadSDLP->AssetDescription.eDataType))
            ResolveCurrentDataMemory();
        SetupNextLoad();
        // The end-of-list work waits for a later frame even if nothing was left to start.
        // ResolveWaiters then runs before it, so the objects waiting for the last asset are
        // initialised before the external callback is called.
        return;
    }
    // A given-up bank still holds the library's one load.
    if (m_StrandedBankHandle >= 0)
        return;
    SetupNextLoad();
    if (m_pCurLoadSDLP != nullptr)
        return;
    // The list is used up, so the read buffer shared by all bank loads goes back to its pool. The
    // next bank load takes a new one.
    FreeAsyncBuffer();
    if (m_ExternalLoadCallback == nullptr)
        return;
    Plexo::ResolveSoundHandles();
    // Copied and cleared before the call, so that the callback can queue more loads and set a new
    // callback without it being wiped afterwards.
    SndLoadCallback callback = m_ExternalLoadCallback;
    const int param = m_ExternalLoadCallbackParam;
    m_ExternalLoadCallback = nullptr;
    m_ExternalLoadCallbackParam = 0;
    m_bBulkLoad = false;
    callback(param);
}

// Each request whose asset is in goes, with the other requests of its object for that asset; an
// object left with none is initialised.
void JVXSorqManager::ResolveWaiters()
{
    for (;;)
    {
        // The search starts again from the head after every hit, because RemoveIf frees entries
        // and InitSFX may queue new requests.
        const stSndAssetQueue *hit = nullptr;
        for (int i = 0; i < mWaitForResolve.Count() && hit == nullptr; ++i)
            if (IsAssetLoaded(mWaitForResolve.Get(i)->Asset.FileName) >= 0)
                hit = mWaitForResolve.Get(i);
        if (hit == nullptr)
            return;
        // Owner and name are copied because RemoveIf below frees the entry that hit points to.
        SndBase *owner = hit->pThis;
        const Attrib::StringKey name = hit->Asset.FileName;
        mWaitForResolve.RemoveIf([&](const stSndAssetQueue &q)
                                 { return q.pThis == owner && q.Asset.FileName == name; });
        if (owner == nullptr)
            continue;
        // An object waiting for A and B loses its A request when A is in, but is still found here
        // through B. InitSFX runs once B has gone as well.
        bool waiting = false;
        for (int i = 0; i < mWaitForResolve.Count() && !waiting; ++i)
            waiting = mWaitForResolve.Get(i)->pThis == owner;
        if (!waiting)
            owner->InitSFX();
    }
}

// The current record's state through the input log: true when it counts as loaded now. A failed
// record is removed and the next one started.
bool JVXSorqManager::ConfirmCurrentLoad()
{
    stSndDataLoadParams &record = *m_pCurLoadSDLP;
    if (LoadState(record) == LOADSTATE_PENDING)
        CheckForCompleteAsyncLoad();
    // Asked first: reading the recording's last entry ends the replay.
    const bool replaying = Joylog::IsReplaying();
    // When recording, the state goes into the log; in a replay the recorded state comes back
    // instead. From here on state decides, and the real load is made to follow it.
    const unsigned int state =
        Joylog::AddOrGetData(static_cast<unsigned int>(LoadState(record)), 8, JOYLOG_CHANNEL_SOUND_LOADING);
    // A replay ends the load on the frame the recording did, however long the library takes now.
    // Plain files need no wait: their reads complete through the queued files, which replay too.
    if (replaying && state != LOADSTATE_PENDING)
        for (int i = 0; i < kMaxReplayWaitServices && LoadState(record) == LOADSTATE_PENDING; ++i)
        {
            // Yielding lets the threads behind the load run, and the service call moves the
            // library on before it is asked again. The number of rounds is limited, so a load that
            // does not end falls through to the failure test below.
            THREAD_yield(1);
            SNDSYS_service();
            CheckForCompleteAsyncLoad();
        }
    if (state == LOADSTATE_PENDING)
    {
        // DataLoadCB may already have set this for a plain file. It is cleared so that
        // IsAssetLoaded does not count the asset while the log still says pending.
        record.bResolvedSync = false;
        return false;
    }
    // Both the log and the real load must say done. A replay whose bank failed, or is still
    // loading after the wait, gives the record up.
    if (state != LOADSTATE_DONE || LoadState(record) != LOADSTATE_DONE)
    {
        // This removes the record and lowers the index by one, so the following record now lies
        // just past the index, where SetupNextLoad looks for it. The reference record no longer
        // names the failed asset.
        FailRecord(m_nCurLoadedBankIndex);
        SetupNextLoad();
        return false;
    }
    record.bResolvedSync = true;
    return true;
}

// Goes on until a load starts or the list ends, so a run of bad files costs no extra frames. With
// three records and index 1, record 2 is tried; if it fails it is removed, the index returns to 1,
// the end drops to 2 and the loop stops.
void JVXSorqManager::SetupNextLoad()
{
    for (;;)
    {
        m_pCurLoadSDLP = nullptr;
        if (m_nCurLoadedBankIndex >= m_nEndOfList - 1)
            return;
        ++m_nCurLoadedBankIndex;
        m_pCurLoadSDLP = &g_SndAssetList[m_nCurLoadedBankIndex];
        const int result = InitiateLoad();
        if (result >= 0)
            return;
        bReleasePrintf("JVXSorqManager: \"%s\" could not be loaded (%d)\n",
                       NameText(m_pCurLoadSDLP->AssetDescription.FileName), result);
        // Must come before FailRecord, which overwrites this record with the one after it.
        SayAssetLeftOut(*m_pCurLoadSDLP, "the sound file does not load; its sounds stay silent");
        FailRecord(m_nCurLoadedBankIndex);
    }
}

// The path is left in m_csTemp1 and lasts until the next call. On failure the buffer holds an
// empty string.
bool JVXSorqManager::BuildFileName(eSNDDATAPATH path, Attrib::StringKey name)
{
    m_csTemp1[0] = 0;
    const char *folder = path >= 0 && path < MAX_SNDDATA_PATHS ? g_DataPaths[path] : nullptr;
    const char *text = NameText(name);
    const int folderLength = bStrLen(folder), nameLength = bStrLen(text);
    if (folder == nullptr || folderLength + nameLength >= kFileNameSize)
    {
        bReleasePrintf("JVXSorqManager: file name of \"%s\" does not fit %d characters\n", text, kFileNameSize - 1);
        return false;
    }
    memcpy(m_csTemp1, folder, static_cast<size_t>(folderLength));
    // One byte more than the length, to copy the terminator; the >= in the length test above keeps
    // room for it.
    memcpy(m_csTemp1 + folderLength, text, static_cast<size_t>(nameLength) + 1);
    return true;
}

// Returns 0 when a load is under way and a LOAD_ERR_ value when none was started. SetupNextLoad
// takes a negative result as failure and removes the record.
int JVXSorqManager::InitiateLoad()
{
    stSndDataLoadParams &record = *m_pCurLoadSDLP;
    if (!BuildFileName(record.AssetDescription.DataPath, record.AssetDescription.FileName))
        return LOAD_ERR_NAMETOOLONG;
    // Kept in the record because InitiateDataLoad allocates and reads exactly this many bytes.
    record.nSize = bFileSize(m_csTemp1);
    if (record.nSize <= 0)
        return LOAD_ERR_NOFILE;
    if (IsSorqBankType(record.AssetDescription.eDataType))
        return InitiateBankLoad(record, m_csTemp1);
    if (record.AssetDescription.eDataType == SDT_GENERIC_DATA)
        return InitiateDataLoad(record, m_csTemp1);
    // A record of no type would never complete.
    return LOAD_ERR_NOFILE;
}

// Starts the library's background load. It reads through the shared buffer, and the library asks
// AsyncResidentAllocCB for the main memory that the bank keeps.
int JVXSorqManager::InitiateBankLoad(stSndDataLoadParams &record, const char *file)
{
    stBankSlot *slot = record.mBankSlot;
    if (!GetAsyncBuffer())
    {
        // DestroySlots does not unload the asset of a slot marked this way.
        if (slot != nullptr)
            slot->LoadFailed = 1;
        return LOAD_ERR_NOBUFFER;
    }
    if (slot != nullptr)
    {
        slot->LoadFailed = 0;
        // Keeps what the library allocates in auxiliary RAM for this bank inside the slot. The
        // limits are global, so each way the load can end puts the ordinary range back.
        SNDmemlimits(slot->BANKmemLocation, slot->BANKmemLocation + slot->BANKMemSize);
    }
    else
        SNDmemlimits(-1, m_SPUMainAllocsEnd);
    // The record has no file block of its own; the memory a bank keeps is noted in resallocs or
    // lies in its slot.
    record.MemLocation = TMP_ALLOC_NONE;
    // Every bank loads asynchronously into auxiliary RAM, whatever type was asked for.
    record.AssetDescription.eDataType = SDT_SORQ_ASYNCSPU;
    record.Handle =
        SNDSORQ_asyncloadmodulebank(file, 0, nullptr, 0, m_pAsyncBuff, mAsyncBuffSize, AsyncResidentAllocCB);
    if (record.Handle >= 0)
        return 0;
    record.Handle = -1;
    // No load is running that could restore the limits later, so it is done here.
    SNDmemlimits(-1, m_SPUMainAllocsEnd);
    return LOAD_ERR_BANKSTART;
}

// Reads a plain file whole, into its slot's block or into a new audio block held by pmem. The
// record is complete when DataLoadCB comes with the matching ticket.
int JVXSorqManager::InitiateDataLoad(stSndDataLoadParams &record, const char *file)
{
    record.MemLocation = TMP_ALLOC_AUDIO;
    void *destination = nullptr;
    if (stBankSlot *slot = record.mBankSlot)
    {
        // The read writes nSize bytes, so a slot that is too small, or has lost its block, must be
        // refused before anything is queued.
        if (slot->MAINmemLocation == nullptr || slot->MAINmemSize < record.nSize)
            return LOAD_ERR_NOMEMORY;
        destination = slot->MAINmemLocation;
    }
    else
    {
        if (LargestAudioBlock() < record.nSize)
            return LOAD_ERR_NOMEMORY;
        record.pmem = gAudioMemoryManager.AllocateMemory(record.nSize, NameText(record.AssetDescription.FileName),
                                                         record.AssetDescription.bLoadToTop);
        if (record.pmem == nullptr)
            return LOAD_ERR_NOMEMORY;
        destination = record.pmem;
    }
    // Ticket 0 means that no read is awaited, so the counter skips it when it wraps around.
    if (++m_NextReadTicket == 0)
        ++m_NextReadTicket;
    // Ticket and flag are set before the read is queued, so the callback finds them whenever it
    // comes.
    m_ReadTicket = m_NextReadTicket;
    m_IsWaitingForFileCB = true;
    AddQueuedFile(destination, file, 0, record.nSize, DataLoadCB, reinterpret_cast<void *>(uintptr_t{m_ReadTicket}),
                  nullptr);
    return 0;
}

// One buffer serves all the banks in a row: it is taken for the first and kept until Update finds
// the list empty. If the main pool's largest block is not above the threshold, the memory is
// borrowed from the track streamer. m_AsyncBuffLocation remembers which, as each has its own way
// to free it.
bool JVXSorqManager::GetAsyncBuffer()
{
    if (m_pAsyncBuff != nullptr)
        return true;
    if (bLargestMalloc(MAIN_MEMORY_POOL) > kMainPoolBuffThreshold)
    {
        m_pAsyncBuff = bMalloc(mAsyncBuffSize, MAIN_MEMORY_POOL);
        m_AsyncBuffLocation = TMP_ALLOC_MAIN;
    }
    else
    {
        m_pAsyncBuff = TheTrackStreamer.AllocateUserMemory(mAsyncBuffSize, "JVXSorqManager::m_pAsyncBuff", 0);
        m_AsyncBuffLocation = TMP_ALLOC_TRACKSTREAMER;
    }
    if (m_pAsyncBuff == nullptr)
        m_AsyncBuffLocation = TMP_ALLOC_NONE;
    return m_pAsyncBuff != nullptr;
}

// Must not run while a bank is loading, since the library still reads through this buffer. Update
// calls it only when nothing is current or stranded.
void JVXSorqManager::FreeAsyncBuffer()
{
    FreeMemory(m_pAsyncBuff, m_AsyncBuffLocation);
    m_pAsyncBuff = nullptr;
    m_AsyncBuffLocation = TMP_ALLOC_NONE;
}

// The location must be the one the block was taken from. Every value without a case of its own,
// TMP_ALLOC_NONE included, goes to the audio memory.
void JVXSorqManager::FreeMemory(void *mem, eTEMPALLOCLOCATION location)
{
    if (mem == nullptr)
        return;
    switch (location)
    {
        case TMP_ALLOC_MAIN:
            bFree(mem);
            break;
        case TMP_ALLOC_TRACKSTREAMER:
            TheTrackStreamer.FreeUserMemory(mem);
            break;
        default:
            gAudioMemoryManager.FreeMemory(mem);
            break;
    }
}

// ---- completion ----

void JVXSorqManager::CheckForCompleteAsyncLoad()
{
    stSndDataLoadParams *record = m_pAsyncLoadSDLP != nullptr ? m_pAsyncLoadSDLP : m_pCurLoadSDLP;
    if (record == nullptr || LoadState(*record) != LOADSTATE_PENDING ||
        record->AssetDescription.eDataType != SDT_SORQ_ASYNCSPU)
        return;
    // 1 or more means done, 0 still loading, and a negative value failed.
    const int done = SNDSORQ_asyncloadmodulebankdone();
    if (done >= 1)
    {
        CompleteAsyncLoad();
        return;
    }
    if (done == 0)
        return;
    // The library has already let go of what it made for the bank.
    bReleasePrintf("JVXSorqManager: bank \"%s\" failed to load (%d)\n", NameText(record->AssetDescription.FileName),
                   done);
    SayAssetLeftOut(*record, "the sound bank is refused; its sounds stay silent");
    record->LoadFailed = true;
    // Clearing the handle stops FailRecord from removing a bank that the library has already
    // dropped. ConfirmCurrentLoad sees LoadFailed when it reads the state next.
    record->Handle = -1;
    SNDmemlimits(-1, m_SPUMainAllocsEnd);
}

// Marks only the library's side as done. bResolvedSync waits for ConfirmCurrentLoad, so that the
// asset counts as loaded on the frame the input log gives.
void JVXSorqManager::CompleteAsyncLoad()
{
    stSndDataLoadParams *record = m_pAsyncLoadSDLP != nullptr ? m_pAsyncLoadSDLP : m_pCurLoadSDLP;
    record->bResolvedAsync = true;
    SNDmemlimits(-1, m_SPUMainAllocsEnd);
    record->t_load = WorldTimer;
}

// Called by the library for the main memory a bank keeps. A bank with a slot takes it piece by
// piece from the slot's block; any other bank gets audio memory noted in its record. Null refuses
// the request.
void *JVXSorqManager::AsyncResidentAllocCB(int size)
{
    JVXSorqManager &m = gSORQMgr;
    stSndDataLoadParams *record = m.m_pAsyncLoadSDLP != nullptr ? m.m_pAsyncLoadSDLP : m.m_pCurLoadSDLP;
    // A given-up load gets nothing more, so that the library ends it.
    if (record == nullptr || size < 0 || m.m_StrandedBankHandle >= 0)
        return nullptr;
    ++m.m_NumBankLoadResolves;
    if (stBankSlot *slot = record->mBankSlot)
    {
        auto *base = static_cast<unsigned char *>(slot->MAINmemLocation);
        auto *next = static_cast<unsigned char *>(slot->pLastAlloc);
        const int used = base != nullptr ? static_cast<int>(next - base) : 0;
        // Rounds up to a multiple of 16: a request for 100 bytes moves pLastAlloc on by 112.
        const int step = (size + kSlotAllocAlignment - 1) & ~(kSlotAllocAlignment - 1);
        if (base == nullptr || step > slot->MAINmemSize - used)
        {
            bReleasePrintf("JVXSorqManager: bank \"%s\" needs %d bytes more than its slot holds\n",
                           NameText(record->AssetDescription.FileName), step - (slot->MAINmemSize - used));
            return nullptr;
        }
        // Pieces are not freed one by one; ReleaseRecordMemory sets pLastAlloc back to the start
        // of the block.
        slot->pLastAlloc = next + step;
        return next;
    }
    // Blocks are freed from this table when the record goes, so a block that could not be noted is
    // not handed out.
    if (record->NumResAllocs >= stSndDataLoadParams::kMaxResAllocs)
        return nullptr;
    void *block = gAudioMemoryManager.AllocateMemory(size, NameText(record->AssetDescription.FileName), true);
    if (block != nullptr)
        record->resallocs[record->NumResAllocs++] = block;
    return block;
}

// Ends a plain file read. On an error it only marks the record; ConfirmCurrentLoad removes it
// afterwards, so the list does not change inside the callback.
void JVXSorqManager::DataLoadCB(void *param, int error_status)
{
    JVXSorqManager &m = gSORQMgr;
    // The read of a load given up: its memory was left to it.
    if (reinterpret_cast<uintptr_t>(param) != m.m_ReadTicket || m.m_ReadTicket == 0 || m.m_pCurLoadSDLP == nullptr)
        return;
    StartBankLoadTicks = bGetTicker();
    stSndDataLoadParams &record = *m.m_pCurLoadSDLP;
    record.t_load = WorldTimer;
    if (error_status != 0)
    {
        bReleasePrintf("JVXSorqManager: \"%s\" could not be read\n", NameText(record.AssetDescription.FileName));
        record.LoadFailed = true;
    }
    else if (record.AssetDescription.eDataType == SDT_GENERIC_DATA)
        record.bResolvedAsync = record.bResolvedSync = true;
    // From here the read no longer counts as in flight, so FailRecord may free the destination
    // instead of leaving it to the disc.
    m.m_IsWaitingForFileCB = false;
    m.m_ReadTicket = 0;
}

// Frees the block a bank's file was read into, once the bank is confirmed. A bank loaded through
// the shared buffer has no pmem and leaves at the first test.
void JVXSorqManager::ResolveCurrentDataMemory()
{
    stSndDataLoadParams &record = *m_pCurLoadSDLP;
    if (record.pmem == nullptr)
        return;
    switch (record.MemLocation)
    {
        case TMP_ALLOC_MAIN:
        case TMP_ALLOC_TRACKSTREAMER:
            FreeMemory(record.pmem, record.MemLocation);
            record.pmem = nullptr;
            break;
        case TMP_ALLOC_AUDIO:
            // An audio block is kept unless the data has another home, in plocmem or in the slot.
            if (record.plocmem != nullptr || record.mBankSlot != nullptr)
            {
                FreeMemory(record.pmem, TMP_ALLOC_AUDIO);
                record.pmem = nullptr;
            }
            break;
        default:
            break;
    }
}

// ---- failures ----

void JVXSorqManager::FailRecord(int Index)
{
    if (Index < 0 || Index >= m_nEndOfList)
        return;
    stSndDataLoadParams &record = g_SndAssetList[Index];
    // Copied because the record is overwritten by RemoveBankListing, while the requests are
    // withdrawn by name.
    const Attrib::StringKey name = record.AssetDescription.FileName;
    record.LoadFailed = true;
    // True while the disc or the library may still write into the record's memory: a file read is
    // awaited, or the bank has started and the library reports 0. An ended bank is removed
    // normally instead.
    const bool inFlight =
        &record == m_pCurLoadSDLP &&
        (m_IsWaitingForFileCB || (record.AssetDescription.eDataType == SDT_SORQ_ASYNCSPU && record.Handle >= 0 &&
                                  !record.bResolvedAsync && SNDSORQ_asyncloadmodulebankdone() == 0));
    // Must come before ReleaseRecordMemory: it takes the lent blocks out of the record so that
    // they are not freed below.
    if (inFlight)
        StrandCurrentLoad();
    else if (IsSorqBankType(record.AssetDescription.eDataType) && record.Handle >= 0)
        SNDSORQ_removemodulebank(record.Handle);
    record.Handle = -1;
    ReleaseRecordMemory(record);
    WithdrawRequestsFor(name);
    RemoveBankListing(Index);
}

// Every object that asked for the asset loses all its pending requests, however many there are.
void JVXSorqManager::WithdrawRequestsFor(Attrib::StringKey name)
{
    // Requests without an owner are removed by name here, because RemoveOwnedBy ignores a null
    // owner.
    mWaitForResolve.RemoveIf([&](const stSndAssetQueue &q) { return q.pThis == nullptr && q.Asset.FileName == name; });
    for (;;)
    {
        SndBase *owner = nullptr;
        for (int i = 0; i < mWaitForResolve.Count() && owner == nullptr; ++i)
            if (mWaitForResolve.Get(i)->Asset.FileName == name)
                owner = mWaitForResolve.Get(i)->pThis;
        if (owner == nullptr)
            return;
        // An object waiting for A and B loses both requests when A fails; B's record stays in the
        // list and still loads. Each pass removes at least one request, so the loop ends.
        mWaitForResolve.RemoveOwnedBy(owner);
    }
}

// The disc or the library may still write into what the load was given: that memory is never
// freed, and a slot that lent its block loses it.
void JVXSorqManager::StrandCurrentLoad()
{
    stSndDataLoadParams &record = *m_pCurLoadSDLP;
    bReleasePrintf("JVXSorqManager: \"%s\" given up while still loading; its memory is kept\n",
                   NameText(record.AssetDescription.FileName));
    if (m_IsWaitingForFileCB)
    {
        m_IsWaitingForFileCB = false;
        // With the ticket at 0, DataLoadCB ignores the read when it ends.
        m_ReadTicket = 0;
        record.pmem = nullptr;
    }
    else
    {
        // Update starts no load while this handle is set. The buffer is forgotten rather than
        // freed, so the next bank gets a new one.
        m_StrandedBankHandle = record.Handle;
        m_pAsyncBuff = nullptr;
        m_AsyncBuffLocation = TMP_ALLOC_NONE;
        // The noted blocks belong to the running load, and a count of 0 keeps ReleaseRecordMemory
        // from freeing them.
        record.NumResAllocs = 0;
    }
    if (stBankSlot *slot = record.mBankSlot)
    {
        slot->MAINmemLocation = slot->pLastAlloc = nullptr;
        slot->MAINmemSize = 0;
    }
}

// Waits for the given-up bank to end. If it loaded after all it is removed from the library at
// once; after a failure the library has already dropped it. Either way the auxiliary RAM limits go
// back and new loads may start.
void JVXSorqManager::ServiceStranded()
{
    if (m_StrandedBankHandle < 0)
        return;
    const int done = SNDSORQ_asyncloadmodulebankdone();
    if (done == 0)
        return;
    if (done >= 1)
        SNDSORQ_removemodulebank(m_StrandedBankHandle);
    m_StrandedBankHandle = -1;
    SNDmemlimits(-1, m_SPUMainAllocsEnd);
}

// Returns all of a record's memory and empties its slot for reuse. A bank must be out of the
// library first, as it still uses this memory. Pointers are cleared as they are freed, so a second
// call finds nothing to free.
void JVXSorqManager::ReleaseRecordMemory(stSndDataLoadParams &record)
{
    FreeMemory(record.plocmem, TMP_ALLOC_AUDIO);
    FreeMemory(record.pmem, record.MemLocation == TMP_ALLOC_NONE ? TMP_ALLOC_AUDIO : record.MemLocation);
    record.plocmem = record.pmem = nullptr;
    if (stBankSlot *slot = record.mBankSlot)
    {
        // A null pAssetParams is what makes the slot free for GetFreeSlot.
        slot->pAssetParams = nullptr;
        slot->pLastAlloc = slot->MAINmemLocation;
        if (slot->MAINmemLocation != nullptr)
            memset(slot->MAINmemLocation, 0, static_cast<size_t>(slot->MAINmemSize));
        record.mBankSlot = nullptr;
    }
    while (record.NumResAllocs > 0)
        FreeMemory(record.resallocs[--record.NumResAllocs], TMP_ALLOC_AUDIO);
}

void JVXSorqManager::FailPendingLoads()
{
    if (m_pCurLoadSDLP != nullptr)
        FailRecord(RecordIndex(m_pCurLoadSDLP));
    m_pCurLoadSDLP = nullptr;
    // Each call removes the record just past the index and the rest move down, so the same index
    // is failed again and again. With index 1 and end 4, record 2 is failed twice and the end
    // comes to 2.
    while (m_nCurLoadedBankIndex < m_nEndOfList - 1)
        FailRecord(m_nCurLoadedBankIndex + 1);
    m_IsWaitingForFileCB = false;
    m_ReadTicket = 0;
    m_ItemsPendingAsyncResolve = 0;
}

int JVXSorqManager::RecordIndex(const stSndDataLoadParams *record) const
{
    const std::ptrdiff_t i = record - g_SndAssetList;
    return i >= 0 && i < kMaxAssets ? static_cast<int>(i) : -1;
}

// ---- queries ----

bool JVXSorqManager::AreResourceLoadsPending() const
{
    // Counts records still waiting their turn as well as the current one. A stranded bank is not
    // counted, since its record has already left the list.
    return m_pCurLoadSDLP != nullptr || m_ItemsPendingAsyncResolve != 0 || m_IsWaitingForFileCB ||
           m_nCurLoadedBankIndex < m_nEndOfList - 1;
}

// Names are compared by their 64-bit hash. The index returned holds only until a record is
// removed.
int JVXSorqManager::IsAssetInList(Attrib::StringKey filename) const
{
    for (int i = 0; i < m_nEndOfList && i < kMaxAssets; ++i)
        if (g_SndAssetList[i].AssetDescription.FileName.GetHash64() == filename.GetHash64())
            return i;
    return -1;
}

// Loaded means confirmed by ConfirmCurrentLoad, or read completely in the case of a plain file; a
// bank that only the library has finished does not count yet.
int JVXSorqManager::IsAssetLoaded(Attrib::StringKey filename) const
{
    const int i = IsAssetInList(filename);
    return i >= 0 && g_SndAssetList[i].bResolvedSync ? i : -1;
}

// ---- unloading ----

void JVXSorqManager::UnloadSndData(Attrib::StringKey filename)
{
    const int i = IsAssetInList(filename);
    if (i >= 0)
        UnloadSndData(i);
}

void JVXSorqManager::UnloadSndData(int Index)
{
    if (Index < 0 || Index >= kMaxAssets)
        return;
    // Loads are brought to an end before anything is unloaded: removing a record moves the others
    // while a load still works on one of them. Without a sound manager to wait through, the
    // pending loads are given up.
    if (AreResourceLoadsPending())
    {
        if (g_pJVXSound != nullptr)
            g_pJVXSound->WaitForPendingLoads();
        else
            FailPendingLoads();
    }
    if (Index >= m_nEndOfList)
        return;
    stSndDataLoadParams &record = g_SndAssetList[Index];
    m_pCurUNLOADSDLP = &record;
    if (record.bResolvedSync)
    {
        record.bResolvedAsync = record.bResolvedSync = false;
        // The bank leaves the library before its memory is released, as the library uses that
        // memory for as long as it holds the bank.
        if (IsSorqBankType(record.AssetDescription.eDataType) && record.Handle != -1)
            SNDSORQ_removemodulebank(record.Handle);
        record.Handle = -1;
        ReleaseRecordMemory(record);
        RemoveBankListing(Index);
    }
    m_pCurUNLOADSDLP = nullptr;
}

// The caller must have released the record's memory and slot already, since its pointers are wiped
// here. Removing record 2 while record 5 loads moves the loading record to place 4, so the
// pointer, the index and the end each drop by one.
void JVXSorqManager::RemoveBankListing(int Index)
{
    g_SndAssetList[Index].Clear();
    for (int i = Index; i + 1 < kMaxAssets; ++i)
    {
        // The record has a new address, so its slot's back pointer must follow it.
        g_SndAssetList[i] = g_SndAssetList[i + 1];
        if (stBankSlot *slot = g_SndAssetList[i].mBankSlot)
            slot->pAssetParams = &g_SndAssetList[i];
    }
    g_SndAssetList[kMaxAssets - 1].Clear();
    // Removing the current record leaves nothing loading; a current record further on has moved
    // down one place with the rest.
    if (m_pCurLoadSDLP == &g_SndAssetList[Index] && Index <= m_nCurLoadedBankIndex)
        m_pCurLoadSDLP = nullptr;
    else if (m_pCurLoadSDLP > &g_SndAssetList[Index])
        --m_pCurLoadSDLP;
    if (Index <= m_nCurLoadedBankIndex)
        --m_nCurLoadedBankIndex;
    --m_nEndOfList;
}

void JVXSorqManager::ResetBankLoadParams()
{
    // -1 means that nothing has been started; SetupNextLoad raises it to 0 for the first record.
    m_nCurLoadedBankIndex = -1;
    m_nEndOfList = 0;
    mWaitForResolve.Clear();
    DestroySlots(true);
}

// Blanks every place but leaves m_nEndOfList and m_nCurLoadedBankIndex alone; ResetBankLoadParams
// is what resets those.
void JVXSorqManager::ClearAssetList()
{
    for (stSndDataLoadParams &record : g_SndAssetList)
        record.Clear();
}

// ---- slots ----

void JVXSorqManager::InitializeSlots(bool bDoWLSlot)
{
    if (DISABLE_SLOT_LOADING != 0)
        return;
    // Without the flag the slot in mWLBankSlot, and the asset in it, live through the rebuild.
    if (bDoWLSlot)
        mWLBankSlot.DestroySlots();
    mBankSlots.DestroySlots();
    m_SPUMainAllocsEnd = m_SPU_UpperAddress;
    // m_RequiredSlots must be filled in before this. The manager's own DestroySlots sets the
    // counts to zero, whereas the two calls above do not touch them.
    for (int type = 0; type < eBANK_SLOT_MAX_NUM; ++type)
        RegisterSlots(static_cast<eBANK_SLOT_TYPE>(type), m_RequiredSlots[type], m_SlotSizes[type][0],
                      m_SlotSizes[type][1], bDoWLSlot);
    SNDmemlimits(-1, m_SPUMainAllocsEnd);
}

void JVXSorqManager::RegisterSlots(eBANK_SLOT_TYPE Type, int NumSlots, int SizePerSlotSPU, int SizePerSlotMainMem,
                                   bool bDoWLSlot)
{
    // Kept on purpose: a Wayloom slot made on a restart goes to the ordinary slots, where no
    // lookup of its type searches; the first game play's slot stays in use.
    BankSlotSystem &system = Type == eBANK_SLOT_WAYLOOM && bDoWLSlot ? mWLBankSlot : mBankSlots;
    for (int i = 0; i < NumSlots; ++i)
    {
        // Slots grow down from the top of the range and must not pass its lower end. The first one
        // that does not fit ends this type.
        if (m_SPUMainAllocsEnd - SizePerSlotSPU < m_SPU_LowerAddress)
        {
            bReleasePrintf("JVXSorqManager: no auxiliary RAM for bank slot %d of type %d\n", i, Type);
            return;
        }
        stBankSlot slot;
        slot.Type = Type;
        slot.Index = static_cast<unsigned char>(i);
        slot.MAINmemLocation =
            SizePerSlotMainMem > 0 ? gAudioMemoryManager.AllocateMemory(SizePerSlotMainMem, "", false) : nullptr;
        slot.pLastAlloc = slot.MAINmemLocation;
        // If main memory ran out the slot is still made, with size 0, and a load that needs its
        // block is refused.
        slot.MAINmemSize = slot.MAINmemLocation != nullptr ? SizePerSlotMainMem : 0;
        slot.BANKMemSize = SizePerSlotSPU;
        // With the range ending at 0x200000, the first slot of 0x26548 bytes starts at 0x1D9AB8
        // and the second at 0x1B3570.
        slot.BANKmemLocation = m_SPUMainAllocsEnd - SizePerSlotSPU;
        if (system.Append(slot) == nullptr)
        {
            gAudioMemoryManager.FreeMemory(slot.MAINmemLocation);
            return;
        }
        // Moved only once the slot is in the list, so a failed Append gives up no auxiliary RAM.
        m_SPUMainAllocsEnd -= SizePerSlotSPU;
    }
}

void JVXSorqManager::DestroySlots(bool bDoWLSlot)
{
    if (bDoWLSlot)
        mWLBankSlot.DestroySlots();
    mBankSlots.DestroySlots();
    // The whole range goes back to ordinary banks, even if the Wayloom slot is kept, as that type
    // takes no auxiliary RAM.
    m_SPUMainAllocsEnd = m_SPU_UpperAddress;
    SNDmemlimits(-1, m_SPUMainAllocsEnd);
    for (int &n : m_RequiredSlots)
        n = 0;
}

// Stores a copy of the slot in audio memory. On null the main block still belongs to the caller,
// who must free it.
stBankSlot *BankSlotSystem::Append(const stBankSlot &slot)
{
    void *mem = gAudioMemoryManager.AllocateMemory(sizeof(stBankSlot), "stBankSlot", false);
    if (mem == nullptr)
        return nullptr;
    auto *node = new (mem) stBankSlot(slot);
    node->pNext = nullptr;
    if (mTail != nullptr)
        mTail->pNext = node;
    else
        mHead = node;
    mTail = node;
    ++mCount;
    return node;
}

// The first slot of the type that no record uses, in the order they were made; null when all are
// taken.
stBankSlot *BankSlotSystem::GetFreeSlot(eBANK_SLOT_TYPE Type)
{
    for (stBankSlot *slot = mHead; slot != nullptr; slot = slot->pNext)
        if (slot->Type == Type && slot->pAssetParams == nullptr)
            return slot;
    return nullptr;
}

void BankSlotSystem::DestroySlots()
{
    // Assets are unloaded while the slots still exist, because releasing a record writes to its
    // slot. Slots whose load failed are passed over.
    for (stBankSlot *slot = mHead; slot != nullptr; slot = slot->pNext)
        if (slot->pAssetParams != nullptr && slot->LoadFailed == 0)
            gSORQMgr.UnloadSndData(slot->pAssetParams->AssetDescription.FileName);
    while (mHead != nullptr)
    {
        // Read before the node is freed below.
        stBankSlot *next = mHead->pNext;
        // A record still naming the slot (its load was given up or never confirmed) lets go of it.
        if (mHead->pAssetParams != nullptr && mHead->pAssetParams->mBankSlot == mHead)
            mHead->pAssetParams->mBankSlot = nullptr;
        gAudioMemoryManager.FreeMemory(mHead->MAINmemLocation);
        gAudioMemoryManager.FreeMemory(mHead);
        mHead = next;
    }
    mTail = nullptr;
    mCount = 0;
}

// ---- the wait list ----

stSndAssetQueue *SndAssetWaitList::Append(const stSndAssetQueue &item)
{
    void *mem = gFastMem.Alloc(sizeof(Node), "SndAssetWaitList node");
    if (mem == nullptr)
        return nullptr;
    Node *node = new (mem) Node{item, nullptr};
    if (mTail != nullptr)
        mTail->next = node;
    else
        mHead = node;
    mTail = node;
    ++mCount;
    // The pointer is good until the request is removed, which happens at the latest when its asset
    // loads, fails or the list is cleared.
    return &node->item;
}

// Takes the address of the pointer that leads to the node, so the head and a later node are
// handled alike. mTail is not touched: a caller that removes the last node must set it.
void SndAssetWaitList::Unlink(Node **link)
{
    Node *node = *link;
    *link = node->next;
    --mCount;
    gFastMem.Free(node, sizeof(Node), "SndAssetWaitList node");
}

void SndAssetWaitList::RemoveOwnedBy(const SndBase *owner)
{
    // Without this test a null owner would match every request that no object waits for.
    if (owner == nullptr)
        return;
    RemoveIf([owner](const stSndAssetQueue &q) { return q.pThis == owner; });
}

void SndAssetWaitList::Clear()
{
    while (mHead != nullptr)
        Unlink(&mHead);
    // Unlink has freed the node this pointed to, and Append would otherwise write through it.
    mTail = nullptr;
    mCount = 0;
}

// Walks from the head, so the cost grows with i. A negative i skips the walk and fails the final
// test, and an i past the end runs out of nodes; both give null.
const stSndAssetQueue *SndAssetWaitList::Get(int i) const
{
    const Node *node = mHead;
    for (; node != nullptr && i > 0; --i)
        node = node->next;
    return i == 0 && node != nullptr ? &node->item : nullptr;
}
