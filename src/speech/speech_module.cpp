/*
 * Loads the speech data files and bank headers, then feeds the samples of one speech event at a
 * time to the cop speech stream. Init queues three file reads; as they land, LoadingCallback sets
 * a flag for each, and the third flag starts the manager's second stage. From then on Update polls
 * the stream and goes to UpdatePlaying or UpdateIdle, which report progress to the manager and ask
 * it for the next event. A sample stays locked on the pending list while the stream may still read
 * it, so stopping, unlocking and deleting must keep their order. Teardown must also allow for file
 * reads that are still writing into module buffers.
 */
#include "speech/speech_module.h"

#include "attrib/attrib_classes.h"
#include "audio/jvx_sound.h"
#include "audio/snd_stream_manager.h"
#include "audio/sound_switches.h"
#include "base/bmath.h"
#include "base/bprintf.h"
#include "base/memory_pool.h"
#include "data/bfile.h"
#include "data/queued_file.h"
#include "gameplay/gmessages.h"
#include "sound/plexo.h"
#include "sound/snd_strm.h"
#include "sound/spch.h"
#include "speech/jvx_character.h"
#include "speech/speech_cache.h"
#include "speech/speech_clump_index.h"
#include "speech/speech_interfaces.h"
#include "speech/speech_manager.h"

#include <algorithm>
#include <cstring>

namespace
{
// The clump index is read into the top of the main pool, 64-byte aligned.
constexpr int kClumpIndexAllocFlags = ALLOC_FLAG_TOP | (64 << ALLOC_ALIGNMENT_SHIFT);
constexpr int kStreamChunkTagBytes = 4;
// Holds exactly four characters and no terminating zero, so it may only be compared by count,
// never as a C string.
constexpr char kStreamChunkTag[kStreamChunkTagBytes] = {'S', 'C', 'H', 'l'};
// The test is strict: an event of priority 101 cuts in, one of 100 waits its turn.
constexpr int kInterruptPriority = 100;
constexpr int kQ15Full = 0x7FFF;
// The cell-phone call whose other speakers speak at double volume.
constexpr int kLoudCellCallBucket = 2;
constexpr int kLoudCellCallNumber = 64;
// Static bursts of the radio: before a line 4..9; after it 7..21 about two times in three, else 0..3.
constexpr int kChirpStartFirst = 4;
constexpr int kChirpStartCount = 6;
constexpr float kChirpEndLongShare = 0.67f;
constexpr int kChirpEndLongFirst = 7;
constexpr int kChirpEndLongCount = 15;
constexpr int kChirpEndShortCount = 4;

// The size is tested first so that the compare cannot read past a sample shorter than the tag.
bool IsStreamData(const Speech::SpeechSampleData &s)
{
    return s.size >= static_cast<uint32_t>(kStreamChunkTagBytes) &&
           memcmp(s.GetData(), kStreamChunkTag, kStreamChunkTagBytes) == 0;
}

// Takes every sample for which Speech::Unlocked holds off the list, keeping the others' order.
void RemoveUnlocked(Speech::SpeechSampleVec &list)
{
    // Speech::Unlocked may toss the sample it is asked about, so it is called once per entry and
    // an entry it accepts is not touched again. For locked, unlocked, locked, the third entry
    // moves to place 1, kept ends at 2 and one entry is popped.
    unsigned int kept = 0;
    for (unsigned int i = 0; i < list.size(); ++i)
    {
        if (!Speech::Unlocked(list[i]))
            list[kept++] = list[i];
    }
    while (list.size() > kept)
        list.pop_back();
}

Attrib::Gen::speech SpeechAttributes(const Speech::ScheduledSpeechEvent &ev)
{
    return Attrib::Gen::speech(Speech::Manager::mHashMap.GetHash(ev.ID));
}
} // namespace

namespace Speech
{
// ---- Module ----

int Module::GetBankOffset(int bank)
{
    // Matches the handle that SPCH_AddBank returned, so it gives useful answers only after
    // AddHeaders has replaced the header sizes in the bank field. Without a bank table the answer
    // is -1.
    for (int i = 0; m_speechBanks != nullptr && i < m_numBanks; ++i)
    {
        if (m_speechBanks[i].bank == bank)
            return m_speechBanks[i].offset;
    }
    return -1;
}

// Never returns null; a name without text comes back as an empty string, so callers can print it
// or pass it on directly.
const char *Module::GetFilename()
{
    const char *name = m_filename.GetString();
    return name != nullptr ? name : "";
}

// The module becomes enabled whatever is passed. An object whose group is not 0 is then ignored
// and leaves the attached one in place, whereas a null object gets through and detaches the one of
// that type.
void Module::AttachSFXOBJ(SFX_Base *obj, eSFXOBJ_MAIN_TYPES type)
{
    m_enable = true;
    if (obj != nullptr && obj->GetGroupID() != 0)
        return;
    switch (type)
    {
        case SFXOBJ_SPEECH:
            m_pSFXOBJ_Speech = obj;
            break;
        case SFXOBJ_NISPROJ_STRMS:
            m_pSFXOBJ_NISStream = obj;
            break;
        case SFXOBJ_MOMENT_STRMS:
            m_pSFXOBJ_Moment = obj;
            break;
        default:
            break;
    }
}

// A module without a stream counts as done, so nobody waits on it.
bool Module::DonePlaying()
{
    return m_strm == nullptr || m_strm->AlmostDone();
}

void Module::PurgeSpeech()
{
    if (m_strm != nullptr)
        m_strm->PurgeStream();
}

void Module::UnPause()
{
    if (m_strm != nullptr)
        m_strm->Resume();
}

// This is a test with a side effect: an unlocked sample that is not cached is given back here, so
// after a true answer the caller must drop its pointer. A cached sample stays in the speech cache
// for later use.
bool Unlocked(SpeechSampleData *s)
{
    if (s->lock)
        return false;
    if (!s->cached)
        gSpeechCache.TossSample(s);
    return true;
}

// ---- Banks ----

int Manager::LoadSpeechBank(CLUMP_IDX_FILEtag *idx, int &type, int &index, SPEECH_BANK *out)
{
    // The clump type sits in the bits above kClumpTypeShift and the bank index below it, which
    // makes one key for the search.
    const uint32_t key = (static_cast<uint32_t>(type) << kClumpTypeShift) + static_cast<uint32_t>(index);
    const CLUMP_ITEMtag *item = idx != nullptr ? FindClumpItem(*idx, key) : nullptr;
    if (item == nullptr || item->size == 0)
    {
        *out = {nullptr, -1, 0};
        // The record has already been filled with a null header, so a caller that ignores this
        // result can still recognise the bank as absent by its mem field.
        return -1;
    }
    // The reader checked that the header lies inside the file.
    *out = {const_cast<char *>(reinterpret_cast<const char *>(idx->file)) + item->header, static_cast<int>(item->size),
            static_cast<int>(item->sample)};
    // At this stage mem points into the index file's own buffer and bank holds the header's size
    // in bytes, not a handle. AddHeaders turns both into their final values, so it must run before
    // that buffer is freed.
    return 0;
}

void Manager::AddHeaders(char **block, SPEECH_BANK *banks, int n, Module *)
{
    // All headers share one block. With header sizes of 100 and 60 bytes, 160 are allocated and
    // the second header is copied to offset 100. Absent banks add nothing, since their bank field
    // is -1 and must not enter the sum.
    int total = 0;
    for (int i = 0; i < n; ++i)
        total += banks[i].mem != nullptr ? banks[i].bank : 0;
    if (total <= 0)
        return;
    *block = gAudioMemoryManager.AllocateMemoryChar(total, "AUD:Relocated speech headers", false);
    if (*block == nullptr)
        return;
    char *copy = *block;
    for (int i = 0; i < n; ++i)
    {
        if (banks[i].mem == nullptr)
            continue;
        // The size has to be read out first, because the bank field is overwritten below with the
        // handle from SPCH_AddBank. The library is given the copy, which outlives the index file.
        const int size = banks[i].bank;
        memcpy(copy, banks[i].mem, static_cast<size_t>(size));
        banks[i].mem = copy;
        banks[i].bank = SPCH_AddBank(copy, static_cast<unsigned>(size));
        copy += size;
    }
}

// ---- Module: data files ----

const char *AudioSystemPath(const Attrib::Gen::audiosystem &attr, const char *name)
{
    // A missing attribute and one without text both give an empty string, so the result can go
    // straight to QueueDataFile.
    Attrib::Attribute path = attr.Get(Attrib::StringToKey(name));
    if (path.GetLength() == 0)
        return "";
    const char *text = path.Get<Attrib::StringKey>(0).GetString();
    return text != nullptr ? text : "";
}

// Starts one asynchronous read and returns its buffer, or null if the file has no bytes, every
// read slot is taken or the allocation fails. On null nothing is pushed on loadState, so done is
// not called for that file. A label selects the audio pool; a null label selects the main pool,
// and whoever frees the buffer must use the same pool.
char *Module::QueueDataFile(const char *path, int code, const char *label, std::deque<int> &loadState,
                            void (*done)(void *, int), void *param, uint32_t &size)
{
    const int bytes = bFileSize(path);
    size = 0;
    if (bytes < 1)
        return nullptr;
    PendingRead **slot = std::find(m_pendingReads, m_pendingReads + kMaxDataFileReads, nullptr);
    if (slot == m_pendingReads + kMaxDataFileReads)
        return nullptr;
    const bool audioPool = label != nullptr;
    char *data = audioPool ? gAudioMemoryManager.AllocateMemoryChar(bytes, label, false)
                           : static_cast<char *>(bMalloc(bytes, kClumpIndexAllocFlags));
    if (data == nullptr)
        return nullptr;
    *slot = new PendingRead{this, done, param, data, audioPool};
    // Size and load code are stored before the read is queued, because the callback uses both.
    size = static_cast<uint32_t>(bytes);
    loadState.push_back(code);
    AddQueuedFile(data, path, 0, bytes, &Module::ReadLanded, *slot, nullptr);
    return data;
}

void Module::ReadLanded(void *param, int error)
{
    auto *read = static_cast<PendingRead *>(param);
    Module *owner = read->owner;
    // A null owner means WaitForReads gave up on this read and the module may be gone. The record
    // then owns the buffer, and both are freed here without calling done.
    if (owner == nullptr)
    {
        uint32_t size = 0;
        DropFile(read->data, size, read->audioPool);
        delete read;
        return;
    }
    *std::find(owner->m_pendingReads, owner->m_pendingReads + kMaxDataFileReads, read) = nullptr;
    // The callback and its parameter are copied out so that the record can be deleted and its slot
    // emptied before done runs. That leaves the slot available should done queue another file.
    void (*done)(void *, int) = read->done;
    void *doneParam = read->param;
    delete read;
    done(doneParam, error);
}

// The audioPool argument must match the pool the buffer came from. Pointer and size are cleared
// together, so the caller's fields never describe a freed buffer.
void Module::DropFile(char *&data, uint32_t &size, bool audioPool)
{
    if (audioPool)
        gAudioMemoryManager.FreeMemory(data);
    else
        bFree(data);
    data = nullptr;
    size = 0;
}

void Module::WaitForReads(const std::deque<int> &loadState, std::initializer_list<char **> buffers)
{
    // What lands now is let go with the module: nothing starts from it.
    m_unloading = true;
    // Servicing the file queue runs the callbacks that shorten loadState. The number of rounds is
    // bounded, so a read that does not finish cannot hang the unload.
    for (int i = 0; i < UnloadWaitServices && !loadState.empty(); ++i)
    {
        ServiceQueuedFiles();
        if (!loadState.empty())
            bThreadYield(kUnloadWaitYieldMs);
    }
    if (loadState.empty())
        return;
    bReleasePrintf("Speech module \"%s\": unloaded with %d file reads still queued; their buffers go when they land\n",
                   GetFilename(), static_cast<int>(loadState.size()));
    // The disc still writes into these buffers and calls back through the records.
    for (PendingRead *&read : m_pendingReads)
    {
        if (read == nullptr)
            continue;
        // The module's own pointer is cleared so that FreeLoadedData does not free memory the read
        // is still filling. Clearing the owner hands the buffer to ReadLanded, and both steps are
        // needed for it to be freed exactly once.
        for (char **buffer : buffers)
            if (*buffer == read->data)
                *buffer = nullptr;
        read->owner = nullptr;
        read = nullptr;
    }
}

// Takes over a bad file: it frees the buffer and clears the caller's pointer. A good file must
// stay in memory until LoadIndexedBanks has copied the headers out of it.
CLUMP_IDX_FILEtag *Module::ReadBankIndex(char *&file, uint32_t size, const char *name)
{
    CLUMP_IDX_FILEtag *idx = ReadClumpIndex(reinterpret_cast<const unsigned char *>(file), size, name);
    if (idx == nullptr)
    {
        // A bad index loads no banks.
        bFree(file);
        file = nullptr;
        return nullptr;
    }
    m_numBanks += GetClumpNumBanks(*idx);
    return idx;
}

void Module::LoadIndexedBanks(CLUMP_IDX_FILEtag *&idx, char *&file)
{
    if (m_numBanks > 0)
        m_speechBanks = static_cast<SPEECH_BANK *>(gAudioMemoryManager.AllocateMemory(
            m_numBanks * static_cast<int>(sizeof(SPEECH_BANK)), "AUD: Game speech banks", false));
    // Without a table the count must be zero too, since the loop below and GetBankOffset rely on
    // it as the table's length.
    if (m_speechBanks == nullptr)
        m_numBanks = 0;
    for (int i = 0; i < m_numBanks; ++i)
    {
        int type = 1;
        int index = i;
        Manager::LoadSpeechBank(idx, type, index, &m_speechBanks[i]);
    }
    // The copy must come before the two frees below, because until then the bank records point
    // into the file buffer.
    Manager::AddHeaders(&m_bankHeaders, m_speechBanks, m_numBanks, this);
    FreeClumpIndex(idx);
    idx = nullptr;
    bFree(file);
    file = nullptr;
}

// Every pointer is cleared after its free, so a second call finds nothing left to release. The
// Plexo system is unsubscribed before its data goes, so that it does not keep using freed memory.
void Module::FreeLoadedData(char *&eventDat, uint32_t &eventDatSize, char *&plexoData, uint32_t &plexoDataSize,
                            CLUMP_IDX_FILEtag *&clumpIdx, char *&indexFile)
{
    gAudioMemoryManager.FreeMemory(m_bankHeaders);
    m_bankHeaders = nullptr;
    gAudioMemoryManager.FreeMemory(eventDat);
    eventDat = nullptr;
    eventDatSize = 0;
    gAudioMemoryManager.FreeMemory(m_speechBanks);
    m_speechBanks = nullptr;
    m_numBanks = 0;
    if (plexoData != nullptr)
    {
        Plexo::System::Unsubscribe(plexoData);
        gAudioMemoryManager.FreeMemory(plexoData);
        plexoData = nullptr;
        plexoDataSize = 0;
    }
    // An index whose banks were never loaded goes too.
    FreeClumpIndex(clumpIdx);
    clumpIdx = nullptr;
    bFree(indexFile);
    indexFile = nullptr;
}

// ---- GameSpeech: loading ----

GameSpeech::GameSpeech()
{
    if (m_strm == nullptr && IsSpeechEnabled)
        m_pendingList.reserve(kMaxEventSamples);
}

// The order matters: first wait for the reads or disown them, then stop the stream and release its
// samples, and only then free the banks and data. Buffers disowned by WaitForReads are null by the
// time FreeLoadedData sees them.
GameSpeech::~GameSpeech()
{
    WaitForReads(mLoadState, {&m_eventDat, &m_tempCharPtr, &m_plexoData});
    ClearCompletedRequests();
    if (m_strm != nullptr)
        m_strm->Stop();
    FreeLoadedData(m_eventDat, m_eventDatSize, m_plexoData, m_plexoDataSize, m_clumpIdx, m_tempCharPtr);
    mLoadState.clear();
    if (gpJVXS_StrmMgr != nullptr)
        gpJVXS_StrmMgr->RemoveStreamChannel(STYPE_COPSPEECH);
    m_strm = nullptr;
    m_pendingList.clear();
    m_pSFXOBJ_Speech = nullptr;
    delete m_Chirper;
    m_Chirper = nullptr;
}

void GameSpeech::Init(int channel)
{
    m_channel = channel;
    Attrib::Gen::audiosystem attr;
    if (g_pJVXSound != nullptr && g_pJVXSound->mLocalAttr != nullptr)
        attr = *g_pJVXSound->mLocalAttr;
    m_strm = gpJVXS_StrmMgr != nullptr ? gpJVXS_StrmMgr->GetStreamChannel(STYPE_COPSPEECH) : nullptr;
    m_filename = Attrib::StringKey(AudioSystemPath(attr, "BIGPath"));
    // The reads complete in issue order; each pushes its code first, as a read may complete at once.
    m_eventDat = QueueDataFile(AudioSystemPath(attr, "EVTPath"), GAMESPEECH_DAT_LOAD, "AUD: Game speech events",
                               mLoadState, &GameSpeech::LoadingCallback, this, m_eventDatSize);
    m_tempCharPtr = QueueDataFile(AudioSystemPath(attr, "IDXPath"), GAMESPEECH_IDX_LOAD, nullptr, mLoadState,
                                  &GameSpeech::LoadingCallback, this, m_tempCharSize);
    m_plexoData = QueueDataFile(AudioSystemPath(attr, "PLXPath"), GAMESPEECH_PLX_LOAD, "AUD: Game speech PLEXO data",
                                mLoadState, &GameSpeech::LoadingCallback, this, m_plexoDataSize);
}

// The callback is not told which file landed; it takes the front code of mLoadState, so codes must
// be pushed in the order the reads complete. As a static function it reaches the index pointer and
// the temporary buffer without the module, which means all instances share them.
void GameSpeech::LoadingCallback(void *param, int error)
{
    auto *module = static_cast<GameSpeech *>(param);
    if (module->mLoadState.empty())
        return;
    const int code = module->mLoadState.front();
    // The code is popped even during unloading, because WaitForReads watches for this queue to
    // become empty.
    module->mLoadState.pop_front();
    if (module->m_unloading)
        return;
    // A file that could not be read stays unloaded, and with it the module.
    switch (code)
    {
        case GAMESPEECH_DAT_LOAD:
            if (error == 0)
                module->m_flags |= kDATLoaded;
            else
                module->DropFile(module->m_eventDat, module->m_eventDatSize, true);
            break;
        case GAMESPEECH_IDX_LOAD:
            if (error == 0)
            {
                m_clumpIdx = module->ReadBankIndex(m_tempCharPtr, m_tempCharSize, "of the cop speech");
                // The flag is set even if the index proved unusable: the module then starts with
                // no banks instead of not starting at all.
                module->m_flags |= kIDXLoaded;
            }
            else
                module->DropFile(m_tempCharPtr, m_tempCharSize, false);
            break;
        case GAMESPEECH_PLX_LOAD:
            if (error == 0)
                module->m_flags |= kPLXLoaded;
            else
                module->DropFile(module->m_plexoData, module->m_plexoDataSize, true);
            break;
    }
    const unsigned int all = kDATLoaded | kIDXLoaded | kPLXLoaded;
    // All three flags are needed, so one failed read keeps the second stage from starting.
    // kInitialized makes sure it starts only once.
    if ((module->m_flags & all) == all && (module->m_flags & kInitialized) == 0)
    {
        module->m_flags |= kInitialized;
        Manager::Init2();
    }
}

void GameSpeech::LoadBanks()
{
    LoadIndexedBanks(m_clumpIdx, m_tempCharPtr);
}

// ---- GameSpeech: playback ----

int GameSpeech::SampleRequestCallback(SPCHType_SampleRequestData *)
{
    IssueSampleRequests();
    return 1;
}

// Drains the manager's whole request list in sorted order. A request with an owner attaches its
// sample to that event; one without an owner only warms the cache, so a sample that did not end up
// cached is tossed straight away.
void GameSpeech::IssueSampleRequests()
{
    SampleReqList &requests = Manager::mSampleRequests;
    if (!IsSpeechEnabled || requests.empty())
        return;
    std::sort(requests.begin(), requests.end());
    while (!requests.empty())
    {
        // The request is copied because erasing the front element would leave a reference to it
        // pointing at something else.
        SPCHSampleRequest request = requests.front();
        requests.erase(requests.begin());
        SpeechSampleData *s = gSpeechCache.LoadSample(this, &request.data);
        if (s != nullptr)
        {
            if (request.owner != nullptr)
                request.owner->AddSample(s, request.sample_index);
            else if (!s->cached)
                gSpeechCache.TossSample(s);
            continue;
        }
        if (request.owner == nullptr)
            continue;
        s = gSpeechCache.GetUncached(this, &request.data);
        if (s != nullptr && gSpeechCache.IsCached(&request.data, false))
            request.owner->AddSample(s, request.sample_index);
    }
}

// A pause also freezes the chirps, while a missing stream or mixer object does not, since they are
// updated before that test. A positive request count means playing, zero means idle, and a
// negative count does nothing this frame.
void GameSpeech::Update()
{
    if (m_flags & kPaused)
        return;
    UpdateChirps();
    if (m_strm == nullptr || !IsSpeechEnabled || m_pSFXOBJ_Speech == nullptr)
        return;
    m_strm->SetLowPass(m_pSFXOBJ_Speech->GetDMixOutput(eFLT_SPEECHFILTER_FLT, DMX_FREQ));
    SNDSTREAMSTATUS status = {0, -1, 0};
    m_strm->GetStatus(&status);
    // A negative value means no reading has been taken yet, so the first one also stands in for
    // the previous one.
    if (mLastRequests < 0)
        mLastRequests = status.outstandingrequests;
    if (status.outstandingrequests > 0)
        UpdatePlaying(status.outstandingrequests, status.currentrequest);
    else if (status.outstandingrequests == 0)
        UpdateIdle();
}

void GameSpeech::UpdateLineOutputs()
{
    const bool panning = (m_flags & kPanning) != 0;
    m_pSFXOBJ_Speech->SetOutputValue(eTRG_SPEECH_PANNING, panning ? kQ15Full : 0);
    m_strm->SetAz(panning ? m_pSFXOBJ_Speech->GetDMixOutput(eAZI_CLOSESTCOP_AZI, DMX_AZIM) : 0);
    m_pSFXOBJ_Speech->SetOutputValue(eSCL_SPEECH_CLARITY, m_currEventClarity);
    // The stream takes its volume on the wrapper's 0..100 scale, whichever way it was reached.
    const int volume =
        m_enable
            ? static_cast<int>(static_cast<float>(GetVolForSpeaker(m_currEventSpeakerID)) * (1.0f / 32768.0f) * 100.0f)
            : 0;
    // The mixer's 0..32767 range becomes a percentage, cut down to a whole number: 16384 gives 50
    // and 32767 gives 99. A disabled module is sent 0.
    m_strm->SetVol(volume, true);
}

void GameSpeech::UpdatePlaying(int requests, int currentRequest)
{
    m_flags |= kBusy;
    mLastRequests = requests;
    SNDREQUESTSTATUS request = {};
    if (m_strm->GetRequestStatus(currentRequest, &request) >= 0)
    {
        SpeechSampleData *sample = nullptr;
        for (SpeechSampleData *s : m_pendingList)
        {
            if (s->HSTRM == currentRequest)
            {
                sample = s;
                break;
            }
        }
        switch (request.state)
        {
            case 2: // executing
            {
                // A request that started since the last reading plays from its own start.
                const int grown = request.currenttime >= mLastCurrentTime ? request.currenttime - mLastCurrentTime
                                                                          : request.currenttime;
                mLastCurrentTime = request.currenttime;
                // Time adds up over all samples of the line. If the last reading was 900 ms and
                // this one is 950, 50 is added; if the next sample then reads 30, less than 950,
                // the full 30 is added.
                m_currEventTime += static_cast<uint32_t>(grown);
                // The manager is told once per line that it counts as said, after more than
                // kSaidAfterMs of sound; kEventNotify prevents a repeat.
                if (m_currEventTime > kSaidAfterMs && (m_flags & kEventNotify) == 0)
                {
                    Manager::NotifyEventCompletion(m_currEvent, false);
                    m_flags |= kEventNotify;
                }
                UpdateLineOutputs();
                CheckNextEvent();
                break;
            }
            case 3: // completed
                if (sample != nullptr)
                {
                    // The stream has finished reading this sample, so RemoveUnlocked below may
                    // take it off the list, and an uncached one goes back to the cache at that
                    // point.
                    sample->lock = false;
                    sample->t_play = WorldTimer;
                }
                mLastCurrentTime = 0;
                break;
            case 0: // free
            case 1: // pending
                m_pSFXOBJ_Speech->SetOutputValue(eTRG_SPEECH_PANNING, (m_flags & kPanning) ? kQ15Full : 0);
                break;
            default: // canceled
                break;
        }
    }
    RemoveUnlocked(m_pendingList);
    mLastEventTimestamp = WorldTimer;
}

void GameSpeech::UpdateIdle()
{
    // A current line with nothing on the stream at this reading or the last is over as well: it had
    // no samples, or its requests ended (or were purged) before a reading saw them. It ends below as
    // any line does; left current, the next line would take its place and never free it.
    if (mLastRequests <= 0 && m_currEvent == nullptr)
    {
        CheckNextEvent();
        return;
    }
    if (m_currEvent == nullptr)
    {
        // A failed line's samples that reached the stream: it has run dry, so they are done.
        for (SpeechSampleData *s : m_pendingList)
            s->lock = false;
        RemoveUnlocked(m_pendingList);
        // With the count at zero and no current event, the next idle update goes straight to
        // CheckNextEvent.
        mLastRequests = 0;
        m_flags &= ~(kForcingSilence | kBusy);
        return;
    }
    // The line's end is reported once, on the frame the stream runs dry.
    if (m_currEvent->finish_time == Timer(0))
    {
        m_currEvent->finish_time = WorldTimer;
        // A line too short to pass kSaidAfterMs has not been counted as said yet. It is reported
        // here first, so the manager gets the said notice before the end notice for short lines as
        // well.
        if ((m_flags & kEventNotify) == 0)
        {
            Manager::NotifyEventCompletion(m_currEvent, false);
            m_flags |= kEventNotify;
        }
        Manager::NotifyEventCompletion(m_currEvent, true);
        RadioChirp(true);
    }
    if (Manager::IsEventDead(m_currEvent) >= 0.0f)
    {
        // Enforced silence: only an interrupt may start.
        m_flags |= kForcingSilence | kBusy;
        CheckNextEvent();
        return;
    }
    // Reached only when no silence is due any more. The module frees the event itself, as it left
    // the manager's queue when playback was issued; the next line can start on the following
    // update at the earliest.
    mLastRequests = 0;
    mLastEventTimestamp = WorldTimer;
    delete m_currEvent;
    m_currEvent = nullptr;
    for (SpeechSampleData *s : m_pendingList)
        s->lock = false;
    m_pendingList.clear();
    m_flags &= ~(kForcingSilence | kBusy);
}

void GameSpeech::CheckNextEvent()
{
    ScheduledSpeechEvent *next = Manager::GetNextEvent();
    if (next == nullptr)
        return;
    // An interrupt first stops the stream and frees the current event, so IssuePlayback never
    // overwrites a live one. An ordinary event is simply left with the manager while the module is
    // busy, and is asked for again later.
    if (next->priority > kInterruptPriority)
        ReleaseResource();
    else if (m_flags & kBusy)
        return;
    IssuePlayback(next);
    // The chirp comes after the issue because RadioChirp tests kChirp, which IssuePlayback has
    // just set from this event's attributes.
    RadioChirp(false);
}

void GameSpeech::IssuePlayback(ScheduledSpeechEvent *ev)
{
    const Attrib::Gen::speech attr = SpeechAttributes(*ev);
    // Clarity is given in tenths and scaled to 0..32767: 5 becomes 16383 and 10 becomes 32767.
    if (m_pSFXOBJ_Speech != nullptr)
        m_currEventClarity = static_cast<int>(static_cast<float>(attr.Clarity()) * 0.1f * 32767.0f);
    MNotifySpeechStatus started(ev);
    started.SetPort(UCrc32("PlayStart"));
    started.Deliver();
    if (ev->ID == kSPCH1_EventID_CellCall)
        MNotifyCellCallStarted().Post(UCrc32("Gameplay"));
    m_flags = attr.Pan() != 0 ? (m_flags | kPanning) : (m_flags & ~kPanning);
    m_flags = attr.RadioChirp() != 0 ? (m_flags | kChirp) : (m_flags & ~kChirp);

    bool failed = false;
    // One bad sample marks the line as failed, but the loop goes on and the remaining samples
    // still reach the stream. They play out without a current event, and UpdateIdle releases them
    // once the stream is dry.
    for (int i = 0; i < ev->assoc_samples_count; ++i)
    {
        SpeechSampleData *s = i < kMaxEventSamples ? ev->assoc_samples[i] : nullptr;
        // Only cached samples have their data in memory to be tested for the tag; an uncached one
        // is streamed from the module's file at its offset.
        if (s == nullptr || (s->cached && !IsStreamData(*s)))
        {
            failed = true;
            continue;
        }
        // The stream reads a cached sample in place: it is on the pending list from now on,
        // locked until its request completes, whatever becomes of the event.
        s->lock = true;
        s->t_play = WorldTimer;
        m_pendingList.push_back(s);
        // The request handle is kept because UpdatePlaying uses it to find the sample that belongs
        // to the stream's current request.
        s->HSTRM = s->cached ? m_strm->AddToStream(0, s->GetData(), 0, 0)
                             : m_strm->AddToStrmReq(GetFilename(), static_cast<long>(s->dataoffset), 0);
        m_flags |= kBusy;
    }
    m_currEventTime = 0;
    m_flags &= ~kEventNotify;
    if (failed)
    {
        // The scripts waiting for the line go on at once.
        MNotifySpeechStatus done(ev);
        done.SetPort(UCrc32("Gameplay"));
        done.Deliver();
        if (ev->ID == kSPCH1_EventID_CellCall)
        {
            MNotifyCellCallComplete complete;
            complete.SetPort(UCrc32("Gameplay"));
            complete.Deliver();
        }
        // Expire only unhooks the event from the playback queue. It must come before the delete,
        // or the queue would keep a pointer to a freed event.
        Manager::Expire(ev);
        // The samples already queued stay locked on the pending list: deleting the event must
        // not unlock them while the stream still reads them.
        for (SpeechSampleData *&s : ev->assoc_samples)
        {
            if (s != nullptr && std::find(m_pendingList.begin(), m_pendingList.end(), s) != m_pendingList.end())
                s = nullptr;
        }
        delete ev;
        m_currEvent = nullptr;
    }
    else
    {
        // From here the module owns the event, and UpdateIdle or ClearCompletedRequests deletes
        // it.
        m_currEvent = ev;
        Manager::Expire(ev);
    }
    // Speaker 0 covers both a failed line and an event without an actor, and GetVolForSpeaker
    // gives it the miscellaneous speech volume.
    m_currEventSpeakerID = m_currEvent != nullptr && m_currEvent->actor != nullptr
                               ? static_cast<uint16_t>(m_currEvent->actor->GetSpeakerID())
                               : 0;
}

void GameSpeech::ReleaseResource()
{
    Module::ReleaseResource();
    ClearCompletedRequests();
}

// Ends whatever is playing and leaves the module idle. The stream is stopped before any sample is
// unlocked, because it reads cached data in place and the cache could otherwise reuse that memory.
// No completion is reported to the manager from here.
void GameSpeech::ClearCompletedRequests()
{
    if (m_strm != nullptr && m_strm->IsPlaying())
        m_strm->Stop();
    RemoveUnlocked(m_pendingList);
    for (SpeechSampleData *s : m_pendingList)
        s->lock = false;
    m_pendingList.clear();
    delete m_currEvent;
    m_currEvent = nullptr;
    m_flags &= ~(kForcingSilence | kBusy | kEventNotify);
}

// ---- GameSpeech: radio chirps and volume ----

void GameSpeech::RadioChirp(bool end)
{
    // Only one chirp exists at a time: while an earlier one still sounds, a new request is
    // dropped, not queued. UpdateChirps deletes the finished player and so makes room for the
    // next.
    if (m_pSFXOBJ_Speech == nullptr || m_Chirper != nullptr || (m_flags & kChirp) == 0)
        return;
    int index = kChirpStartFirst + bRandom(kChirpStartCount);
    if (end)
        index = bRandom(1.0f) <= kChirpEndLongShare ? kChirpEndLongFirst + bRandom(kChirpEndLongCount)
                                                    : bRandom(kChirpEndShortCount);
    cSTICH_PlayBack *playback = g_pJVXSound != nullptr ? g_pJVXSound->m_pSTICH_Playback : nullptr;
    const SND_Stich *stich = playback != nullptr ? playback->GetStich(STICH_TYPE_STATIC, index) : nullptr;
    if (stich == nullptr)
        return;
    m_Chirper = new cStichWrapper(*stich);
    if (m_Chirper != nullptr)
        m_Chirper->Play(&m_ChirpParams);
}

void GameSpeech::UpdateChirps()
{
    if (m_Chirper == nullptr)
        return;
    if (!m_Chirper->IsPlaying())
    {
        delete m_Chirper;
        m_Chirper = nullptr;
        return;
    }
    m_ChirpParams.Vol = m_pSFXOBJ_Speech != nullptr ? m_pSFXOBJ_Speech->GetDMixOutput(eVOL_CMN_RADIO_VOL, DMX_VOL) : 0;
    m_Chirper->Update(&m_ChirpParams);
}

// Returns the mixer volume for a speaker. IDs from eMAIN_COP_1 to eREG_COP_3 are themselves used
// as the mixer output index, so the speaker numbering and the output enum must stay in step.
int GameSpeech::GetVolForSpeaker(int speaker)
{
    if (m_pSFXOBJ_Speech == nullptr)
        return 0;
    int volume;
    if (speaker == 1)
        volume = m_pSFXOBJ_Speech->GetDMixOutput(eVOL_DISPATCH, DMX_VOL);
    else if (speaker == 2)
        volume = m_pSFXOBJ_Speech->GetDMixOutput(eVOL_HELI_COP, DMX_VOL);
    else if (speaker >= eMAIN_COP_1 && speaker <= eREG_COP_3)
        volume = m_pSFXOBJ_Speech->GetDMixOutput(speaker, DMX_VOL);
    else
    {
        volume = m_pSFXOBJ_Speech->GetDMixOutput(eVOL_MISC_SPEECH, DMX_VOL);
        if (m_currEvent != nullptr && m_currEvent->ID == kSPCH1_EventID_CellCall)
        {
            // The cast holds only because the event ID was checked just before; the payload's type
            // depends on the ID. For the matching call, a mixer volume of 16384 becomes 32768,
            // which UpdateLineOutputs turns into 100.
            const auto *call = static_cast<const Plexo::CellCallStruct *>(m_currEvent->GetData());
            if (call->cell_call_bucket == kLoudCellCallBucket && call->cell_call_number == kLoudCellCallNumber)
                volume *= 2;
        }
    }
    // With communications disabled, only panned lines stay audible; others keep running on the
    // stream at volume 0, so their timing and completion reports go on as usual.
    if ((m_flags & kCommDisabled) && (m_flags & kPanning) == 0)
        return 0;
    return volume;
}
} // namespace Speech
