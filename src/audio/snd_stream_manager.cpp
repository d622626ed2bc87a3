/*
 * Creates the channels of a game mode, keeps them in a table indexed by type and deletes them with
 * the manager. A channel is first reset and tied to its manager, then opens its library stream,
 * and on success registers itself in the table; that entry is what hands ownership to the manager.
 * The manager object and the stream buffers share the audio memory reached through the allocation
 * functions here.
 */
#include "audio/snd_stream_manager.h"

#include "audio/audio_memory.h"
#include "base/bstring.h"
#include "base/memory_pool.h"

// Read when InitializeStreams sizes the buffers, so a later change does not resize an existing
// one. A value of 2 gives music 0x18000 + 2 * 0x8000 = 0x28000 bytes.
int INCREASE_MUSICSTREAM_BLOCKS = 0;
int INCREASE_NISSFXSTRM_BLOCKS = 0;
JVXS_StreamManager *gpJVXS_StrmMgr = nullptr;

namespace
{
constexpr int kStreamChunks = 8;
constexpr int kStreamRequests = 32;
// These sizes cover stream data only; SndStrmWrapper::Create adds the library's overhead on top.
constexpr int kCopSpeechBufferSize = 0xC000;
constexpr int kMusicBufferSize = 0x18000;
constexpr int kNISSFXBufferSize = 0x10000;
constexpr int kExtraBlockSize = 0x8000;

// InitParams has to come first: it sets the manager pointer through which InitChannel registers
// the channel. The lookup afterwards also catches a type that was already taken, where the new
// channel is deleted and the old one stays.
void AddChannel(JVXS_StreamManager *manager, eSTRMTYPE type, int buffersize)
{
    auto *channel = new JVXS_StreamChannel;
    channel->InitParams(manager);
    channel->InitChannel(kStreamChunks, kStreamRequests, buffersize, type);
    // A channel the library refused was not registered: nothing else holds it.
    if (manager->GetStreamChannel(type) != channel)
        delete channel;
}
} // namespace

void *AllocateAudioStreamMemory(int bytes, const char *name)
{
    return gAudioMemoryManager.AllocateMemory(bytes, name, false);
}

void FreeAudioStreamMemory(void *block)
{
    gAudioMemoryManager.FreeMemory(block);
}

bool IsInsideAudioStreamMemory(uintptr_t address)
{
    uintptr_t start = 0;
    uintptr_t size = 0;
    // Both the pool number and its block must be there, otherwise the main pool is tried; with
    // neither, size stays 0 and no address matches.
    if (AudioMemoryPool >= 0 && gAudioMemoryManager.m_pMemoryPoolMem != nullptr)
    {
        start = reinterpret_cast<uintptr_t>(gAudioMemoryManager.m_pMemoryPoolMem);
        size = static_cast<uintptr_t>(gAudioMemoryManager.m_memoryPoolSize);
    }
    else if (const MemoryPool *pool = MemoryPools[MAIN_MEMORY_POOL]; pool != nullptr && pool->InitialAddress != nullptr)
    {
        start = reinterpret_cast<uintptr_t>(pool->InitialAddress);
        size = static_cast<uintptr_t>(pool->InitialSize);
    }
    // With a start of 0x1000 and a size of 0x100, addresses 0x1001 to 0x10FF are inside.
    return size != 0 && address > start && address < start + size;
}

unsigned int AssignAudioStreamHandle(unsigned int realstrmhandle)
{
    return realstrmhandle;
}

// ---- channels ----

void JVXS_StreamChannel::InitParams(JVXS_StreamManager *pstrmmgr)
{
    m_pStrmMgr = pstrmmgr;
    // Clears the whole struct, so the values that must not be zero are set after it.
    m_SChP = StreamChannelParams{};
    m_SChP.StrmType = STYPE_NONE;
    m_SChP.StrmState = STRM_UNINIT;
    for (int &offset : m_SChP.StrmOffsets)
        offset = -1;
    // Points into this channel's own struct; a plain copy of the struct would still point at the
    // original's name.
    m_SChP.StrmFile = m_SChP.StrmFileName;
    m_nBigFileOffset = 0;
    m_bPlayPosted = false;
    m_bIsTrackStreamerOn = false;
}

int JVXS_StreamChannel::InitChannel(int maxChunks, int maxRequests, int buffersize, eSTRMTYPE strmtype)
{
    // On failure Create has already freed its buffer, so only the type and state need resetting
    // here.
    int handle = Create(maxChunks, maxRequests, buffersize);
    if (handle < 0)
    {
        m_SChP.StrmType = STYPE_NONE;
        m_SChP.StrmState = STRM_UNINIT;
        return handle;
    }
    m_SChP.StrmType = strmtype;
    m_SChP.StrmState = STRM_READY;
    if (m_pStrmMgr != nullptr)
        m_pStrmMgr->AddStreamChannel(this, strmtype);
    return handle;
}

void JVXS_StreamChannel::SetupBigFileStuff(const char *filename, long offset)
{
    m_nBigFileOffset = 0;
    bSafeStrCpy(m_StreamFileName, filename != nullptr ? filename : "", sizeof(m_StreamFileName));
    m_nStreamOffset = static_cast<int>(offset);
}

int JVXS_StreamChannel::AddToStrmReq(const char *filename, long offset, int holdtime)
{
    SetupBigFileStuff(filename, offset);
    // Passes the channel's own copy of the name, so the caller's string need not outlive the call;
    // the next request overwrites that copy.
    return AddToStream(m_pStrmFileName, m_nStreamOffset, holdtime);
}

// ---- manager ----

void *JVXS_StreamManager::operator new(size_t size)
{
    return AllocateAudioStreamMemory(static_cast<int>(size), "JVXS_StreamManager");
}

void JVXS_StreamManager::operator delete(void *block)
{
    FreeAudioStreamMemory(block);
}

JVXS_StreamManager::~JVXS_StreamManager()
{
    // Taken by reference so that the slot itself is cleared; empty slots hold null, which delete
    // accepts.
    for (JVXS_StreamChannel *&channel : m_pStrmCh)
    {
        delete channel;
        channel = nullptr;
    }
    // Nothing may reach the channels through the global once they are gone.
    if (gpJVXS_StrmMgr == this)
        gpJVXS_StrmMgr = nullptr;
}

void JVXS_StreamManager::InitializeStreams(eGAMEMODE gamemode)
{
    gpJVXS_StrmMgr = this;
    // In split screen the cop speech slot stays null, so users of GetStreamChannel must check the
    // result.
    if (gamemode != SNDGM_SPLITSCREEN)
        AddChannel(this, STYPE_COPSPEECH, kCopSpeechBufferSize);
    AddChannel(this, STYPE_MUSIC, kMusicBufferSize + INCREASE_MUSICSTREAM_BLOCKS * kExtraBlockSize);
    AddChannel(this, STYPE_NISSFX, kNISSFXBufferSize + INCREASE_NISSFXSTRM_BLOCKS * kExtraBlockSize);
}

JVXS_StreamChannel *JVXS_StreamManager::GetStreamChannel(int nchannel)
{
    if (nchannel < 0 || nchannel >= STYPE_MAX)
        return nullptr;
    return m_pStrmCh[nchannel];
}

void JVXS_StreamManager::AddStreamChannel(JVXS_StreamChannel *pstrmchannel, eSTRMTYPE strmtype)
{
    // A refusal is silent and leaves ownership with the caller, which can tell by looking the type
    // up again.
    if (strmtype < 0 || strmtype >= STYPE_MAX || m_pStrmCh[strmtype] != nullptr)
        return;
    m_pStrmCh[strmtype] = pstrmchannel;
}
