/*
 * Picks sound pieces through the speech library's selection functions and plays them over one
 * stream. Init queues three data files, whose completions arrive in LoadingCallback and let the
 * speech manager go on with its set-up. For a new piece QueStream clears the way and asks the
 * library to play, SampleRequestCallback queues the sound on hold, Update waits for the buffer,
 * calls the owner back and notices the end, and PlayStream lifts the hold. m_SyncObject carries
 * the piece through these steps: its id marks one in progress, its record one still being fetched.
 */
#include "speech/sed_nissfx.h"

#include "attrib/attrib_classes.h"
#include "audio/audio_memory.h"
#include "audio/jvx_sound.h"
#include "audio/plexo_handles.h"
#include "audio/snd_base.h"
#include "audio/snd_stream_manager.h"
#include "audio/sound_switches.h"
#include "base/memory_pool.h"
#include "data/disc_report.h"
#include "sfx/sfxobj_moment_strm.h"
#include "sfx/sfxobj_nisstream.h"
#include "sound/spch.h"
#include "speech/speech_clump_index.h"
#include "speech/speech_interfaces.h"
#include "speech/speech_manager.h"

#include <cstring>

namespace Plexo
{
// One name makes the symbols and the string, so they cannot drift apart: NIS_Select_End gives
// NIS_Select_EndId, holding the text and its CRC, and gNIS_Select_EndHandle. The extern
// declarations in the header give the const ids external linkage.
#define NISSFX_DEFINE_INTERFACE(NAME)                                                                                  \
    const InterfaceId NAME##Id = {#NAME, kSpeechSystemCrc, SoundInterfaceCrc(#NAME)};                                  \
    FunctionHandle g##NAME##Handle;
NISSFX_DEFINE_INTERFACE(NIS_Select_Start)
NISSFX_DEFINE_INTERFACE(SoundFX_Select)
NISSFX_DEFINE_INTERFACE(NIS_Select_Blacklist)
NISSFX_DEFINE_INTERFACE(NIS_Select_End)
#undef NISSFX_DEFINE_INTERFACE
} // namespace Plexo

namespace
{
constexpr int kMsPerSecond = 1000;
constexpr int kFullStreamVolume = 100;
// For example 32767 becomes 127 and 16384 becomes 64.
constexpr int kMixerToStreamVolumeShift = 8; // Q15 mixer level to the stream's 0..127

// The module's data set: the audio-system collection that the sound manager's attribute
// "nissfxstreams" refers to (a missing reference reads the defaults).
Attrib::Gen::audiosystem NISSFXAttributes()
{
    Attrib::Gen::audiosystem attr;
    if (g_pJVXSound == nullptr || g_pJVXSound->mAttributes == nullptr)
        return attr;
    Attrib::Attribute ref = g_pJVXSound->mAttributes->Get(Attrib::StringToKey("nissfxstreams"));
    if (ref.GetLength() > 0)
        attr.Change(ref.Get<Attrib::RefSpec>(0).GetCollection());
    return attr;
}

// The kinds whose owner is told when the audio is buffered. For thunder and collisions UpdateHold
// drops the callback uncalled.
bool CallsBack(int type)
{
    return type == Speech::STRM_NIS_RACE_START || type == Speech::STRM_NIS_RACE_BUTTONTHROUGH ||
           type == Speech::STRM_NIS_BUSTED || type == Speech::STRM_SFX_MOMENT;
}
} // namespace

namespace Speech
{
// Each row ties an id and its handle to the size of the record that the wrapper below passes, so
// row, struct and wrapper must change together.
const SpeechInterface kNISSFXInterfaces[kNumNISSFXInterfaces] = {
    {&Plexo::NIS_Select_StartId, &Plexo::gNIS_Select_StartHandle, sizeof(Plexo::NIS_Select_StartStruct)},
    {&Plexo::SoundFX_SelectId, &Plexo::gSoundFX_SelectHandle, sizeof(Plexo::SoundFX_SelectStruct)},
    {&Plexo::NIS_Select_BlacklistId, &Plexo::gNIS_Select_BlacklistHandle, sizeof(Plexo::NIS_Select_BlacklistStruct)},
    {&Plexo::NIS_Select_EndId, &Plexo::gNIS_Select_EndHandle, sizeof(Plexo::NIS_Select_EndStruct)},
};

int SetNISSFXHandles()
{
    return ResolveSpeechHandles(kNISSFXInterfaces, kNumNISSFXInterfaces);
}

int NIS_Select_Start(Plexo::NIS_Select_StartStruct &args)
{
    return CallSpeechFunction(Plexo::gNIS_Select_StartHandle, Plexo::NIS_Select_StartId, &args);
}

int SoundFX_Select(Plexo::SoundFX_SelectStruct &args)
{
    return CallSpeechFunction(Plexo::gSoundFX_SelectHandle, Plexo::SoundFX_SelectId, &args);
}

int NIS_Select_Blacklist(Plexo::NIS_Select_BlacklistStruct &args)
{
    return CallSpeechFunction(Plexo::gNIS_Select_BlacklistHandle, Plexo::NIS_Select_BlacklistId, &args);
}

int NIS_Select_End(Plexo::NIS_Select_EndStruct &args)
{
    return CallSpeechFunction(Plexo::gNIS_Select_EndHandle, Plexo::NIS_Select_EndId, &args);
}

SED_NISSFX *NISSFX()
{
    return static_cast<SED_NISSFX *>(Manager::GetSpeechModule(NISSFX_MODULE));
}

// ---- loading ----

SED_NISSFX::SED_NISSFX()
{
    NISActivityDone();
}

SED_NISSFX::~SED_NISSFX()
{
    // Reads in flight still write into these buffers, so they must finish before anything is
    // freed.
    WaitForReads(mLoadState, {&m_eventDat, &m_tempCharPtr, &m_plexoData});
    if (m_strm != nullptr)
        m_strm->Stop();
    FreeLoadedData(m_eventDat, m_eventDatSize, m_plexoData, m_plexoDataSize, m_clumpIdx, m_tempCharPtr);
    // The flag is static and outlives the module; left true, it would make the next module claim
    // data it has not read.
    m_dataIsLoaded = false;
    FreeRecord();
    mLoadState.clear();
    if (gpJVXS_StrmMgr != nullptr)
        gpJVXS_StrmMgr->RemoveStreamChannel(STYPE_NISSFX);
    m_strm = nullptr;
}

void SED_NISSFX::Init(int channel)
{
    if (!IsNISAudioEnabled)
        return;
    m_channel = channel;
    const Attrib::Gen::audiosystem attr = NISSFXAttributes();
    m_strm = gpJVXS_StrmMgr != nullptr ? gpJVXS_StrmMgr->GetStreamChannel(STYPE_NISSFX) : nullptr;
    // Only the sound file's path is kept here; its pieces are streamed on request, not loaded
    // whole.
    m_filename = Attrib::StringKey(AudioSystemPath(attr, "BIGPath"));
    // LoadingCallback tells the reads apart only by the front of mLoadState, so the codes must
    // stand there in the order in which the reads complete.
    m_eventDat = QueueDataFile(AudioSystemPath(attr, "EVTPath"), NISSFX_SED_DAT_LOAD, "AUD: SED_NISSFX events",
                               mLoadState, &SED_NISSFX::LoadingCallback, this, m_eventDatSize);
    m_tempCharPtr = QueueDataFile(AudioSystemPath(attr, "IDXPath"), NISSFX_SED_IDX_LOAD, nullptr, mLoadState,
                                  &SED_NISSFX::LoadingCallback, this, m_tempCharSize);
    m_plexoData = QueueDataFile(AudioSystemPath(attr, "PLXPath"), NISSFX_SED_PLX_LOAD, "AUD: SED_NISSFX PLEXO data",
                                mLoadState, &SED_NISSFX::LoadingCallback, this, m_plexoDataSize);
}

void SED_NISSFX::LoadingCallback(void *param, int error)
{
    auto *module = static_cast<SED_NISSFX *>(param);
    // front() and pop_front() on an empty deque are undefined, so a completion without a pending
    // code is dropped.
    if (module->mLoadState.empty())
        return;
    // During unloading only the bookkeeping goes on: no index is built and no set-up is started on
    // data about to be freed.
    if (module->m_unloading)
    {
        module->mLoadState.pop_front();
        return;
    }
    switch (module->mLoadState.front())
    {
        case NISSFX_SED_IDX_LOAD:
            if (error == 0)
                m_clumpIdx = module->ReadBankIndex(m_tempCharPtr, m_tempCharSize, "of the cut-scene sound effects");
            break;
        case NISSFX_SED_PLX_LOAD:
            // A PLEXO block that could not be read counts as missing.
            if (error == 0)
            {
                // Set before Init2, so that the set-up already sees this module's data as loaded.
                m_dataIsLoaded = true;
                Manager::Init2();
            }
            break;
        default:
            break;
    }
    // Failed reads are popped too, otherwise the next completion would be taken for the wrong
    // file.
    module->mLoadState.pop_front();
    // A module that will never load must not hold back the other module's set-up.
    if (module->mLoadState.empty() && !m_dataIsLoaded)
        Manager::Init2();
}

void SED_NISSFX::LoadBanks()
{
    if (!IsNISAudioEnabled)
        return;
    LoadIndexedBanks(m_clumpIdx, m_tempCharPtr);
}

// ---- streams ----

void SED_NISSFX::FreeRecord()
{
    gAudioMemoryManager.FreeMemory(m_SyncObject.qsObject);
    // A null record is the sign, here and in the methods below, that nothing is being fetched.
    m_SyncObject.qsObject = nullptr;
}

void SED_NISSFX::NISActivityDone()
{
    if (m_pSFXOBJ_NISStream != nullptr)
        static_cast<SFXObj_NISStream *>(m_pSFXOBJ_NISStream)->NISActivityDone();
}

int SED_NISSFX::QueStream(int type, void (*callback)(), bool)
{
    // For example, while a race start is fetched, thunder (3) answers 1 and leaves the piece and
    // its callback alone, whereas busted (2) purges the stream and takes over.
    if (m_SyncObject.qsObject != nullptr)
    {
        // A cut-scene piece being fetched keeps the stream against thunder, collisions and moments.
        if (type > STRM_NIS_BUSTED)
            return 1;
        if (m_strm != nullptr)
            m_strm->PurgeStream();
        FreeRecord();
    }
    // A sounding piece has no record any more, so it gets past the test above. Only a race start
    // or a moment cuts it off here.
    if (m_strm != nullptr && m_strm->IsPlaying() && (type == STRM_NIS_RACE_START || type == STRM_SFX_MOMENT))
    {
        m_strm->Stop();
        // Update reports the end of the current id only, and that id is about to be replaced, so
        // the end of the interrupted piece is passed on here.
        if (type == STRM_SFX_MOMENT)
            NISActivityDone();
    }
    // Reset before SPCH_Play, because the sample request stores its stream handle in the same
    // object; a later reset would wipe it out. If the library chooses nothing, the id stays set
    // until Update finds the stream silent and puts it back to STRM_NONE.
    m_SyncObject.callback = callback;
    m_SyncObject.id = type;
    m_SyncObject.handle = -1;
    m_bIsStreamQueued = false;
    return SPCH_Play(NISSFX_CHANNEL) > 0 ? 1 : 0;
}

// Answers 1 on every path, also when nothing was queued; whether a piece is on its way shows only
// in m_SyncObject.
int SED_NISSFX::SampleRequestCallback(SPCHType_SampleRequestData *req)
{
    if (!IsNISAudioEnabled || m_strm == nullptr || req == nullptr)
        return 1;
    // The first piece of a sentence streams to the end of its data; a second request would queue
    // behind the held one and never be released.
    if (m_SyncObject.qsObject != nullptr)
        return 1;
    // A bank of another module has no place in this module's sound file.
    const int bankOffset = GetBankOffset(req->bankNum);
    if (bankOffset < 0 || req->sampleOffset < 0)
        return 1;
    auto *s = static_cast<NISSpeechSampleData *>(
        gAudioMemoryManager.AllocateMemory(static_cast<int>(sizeof(NISSpeechSampleData)), "NIS SampleData", false));
    if (s == nullptr)
        return 1;
    memset(static_cast<void *>(s), 0, sizeof(*s));
    s->HSTRM = -1;
    // A bank at 4096 with a sample at 512 inside it gives 4608 in the sound file.
    s->dataoffset = static_cast<uint32_t>(bankOffset) + static_cast<uint32_t>(req->sampleOffset);
    m_SyncObject.qsObject = s;
    // Puts UpdateHold into its waiting mode.
    m_SyncObject.holdtime = -1;
    m_SyncObject.handle = m_strm->AddToStrmReq(GetFilename(), static_cast<long>(s->dataoffset), -1);
    // A request the stream refused will never buffer: nothing is being fetched.
    if (m_SyncObject.handle < 0)
        FreeRecord();
    return 1;
}

// The owner may start the piece before it is buffered: the record is then gone, so UpdateHold
// returns early and the callback is not called.
int SED_NISSFX::PlayStream(int)
{
    if (m_strm == nullptr)
        return 0;
    m_strm->ModifyHold(m_SyncObject.handle, 0);
    m_bIsStreamQueued = false;
    FreeRecord();
    return 1;
}

void SED_NISSFX::ClearStream()
{
    if (m_SyncObject.qsObject == nullptr)
        return;
    // Leaving -1 ends the wait for the buffer, so the owner is not called back for this piece.
    m_SyncObject.holdtime = 0;
    FreeRecord();
}

void SED_NISSFX::Update()
{
    if (m_SyncObject.id < 0 || !IsNISAudioEnabled || m_strm == nullptr)
        return;
    UpdateVolume();
    UpdateHold();
    // Both tests are needed: a record without sound is a piece still being fetched, and sound
    // without a record is a piece being played. UpdateHold runs first because it may free the
    // record or, through the callback, start something new.
    if (m_SyncObject.qsObject == nullptr && !m_strm->IsPlaying())
    {
        m_SyncObject.id = STRM_NONE;
        NISActivityDone();
        mLastEventTimestamp = WorldTimer;
    }
}

void SED_NISSFX::UpdateVolume()
{
    switch (m_SyncObject.id)
    {
        case STRM_NIS_RACE_START:
        case STRM_NIS_BUSTED:
            // Without its mixer object the stream keeps the volume and azimuth it had.
            if (m_pSFXOBJ_NISStream == nullptr)
                return;
            m_strm->SetVol(m_pSFXOBJ_NISStream->GetDMixOutput(m_SyncObject.id == STRM_NIS_RACE_START
                                                                  ? SFXObj_NISStream::eVOL_NIS_INTRO
                                                                  : SFXObj_NISStream::eVOL_NIS_END,
                                                              DMX_VOL) >>
                               kMixerToStreamVolumeShift,
                           true);
            m_strm->SetAz(0);
            return;
        case STRM_SFX_MOMENT:
        {
            if (m_pSFXOBJ_Moment == nullptr)
                return;
            const auto *moment = static_cast<const SFXObj_MomentStrm *>(m_pSFXOBJ_Moment);
            m_strm->SetVol(moment->GetDMixOutput(moment->VolSlot, DMX_VOL) >> kMixerToStreamVolumeShift, true);
            // A moment without a position stays at azimuth 0.
            m_strm->SetAz(moment->m_IsPositioned ? moment->GetDMixOutput(0, DMX_AZIM) : 0);
            return;
        }
        default:
            m_strm->SetVol(kFullStreamVolume, true);
            m_strm->SetAz(0);
            return;
    }
}

void SED_NISSFX::UpdateHold()
{
    SyncAudioObject &sync = m_SyncObject;
    // -1 means waiting for the buffer; other values count down in milliseconds. After buffering
    // the value stays -1, and the null record keeps the callback from coming twice.
    if (sync.holdtime == -1)
    {
        if (sync.qsObject == nullptr)
            return;
        if (m_strm->GetTimeBuffered() <= 0)
        {
            // A held piece that the stream dropped unbuffered, or that nothing more will be read
            // for (its sound file empty, refused or cut short), never comes: its owner goes on
            // without it, as for a refused stream.
            if (!m_strm->IsRequestGone(sync.handle) && !m_strm->IsStarved())
                return;
            DiscReportFileLeftOut(GetFilename(), "a cut-scene's sound does not stream");
        }
        m_bIsStreamQueued = true;
        void (*callback)() = sync.callback;
        // Cleared before the call, so that a callback which queues another piece can store its own
        // here without losing it.
        sync.callback = nullptr;
        // Freed first: the owner's callback may start the piece, which frees it too.
        FreeRecord();
        if (callback != nullptr && CallsBack(sync.id))
            callback();
        return;
    }
    // At 100 ms left and a frame of 0.033 s, 67 remain.
    const int left = sync.holdtime - static_cast<int>(SndBase::m_fDeltaTime * static_cast<float>(kMsPerSecond));
    sync.holdtime = static_cast<int16_t>(left);
    if (left < 0)
    {
        // A negative rest could be -1, which would read as waiting for the buffer, so it is set to
        // 0.
        sync.holdtime = 0;
        FreeRecord();
    }
}
} // namespace Speech
