#pragma once
// The game's stream channels: one sound-library stream per kind of long sound (cop speech, music,
// cut-scene sound), each with its own buffer in the audio memory. JVXS_StreamManager creates the
// channels of a game mode and hands them out by type; it owns them and deletes them with itself.
// A channel whose library stream cannot be created is not kept. Main thread only.
#include "audio/snd_stream_wrapper.h"
#include "sound/snd_voice.h"

#include <cstddef>
#include <cstdint>

enum eSTRMTYPE
{
    STYPE_NONE = -1,
    STYPE_COPSPEECH = 0,
    STYPE_MUSIC = 1,
    STYPE_NISSFX = 2,
    STYPE_AUX = 3,
    STYPE_MAX = 4,
};

enum eGAMEMODE
{
    SNDGM_FREEROAM = 0,
    SNDGM_RACE = 1,
    SNDGM_FRONTEND = 2,
    SNDGM_SPLITSCREEN = 3,
};

enum eSTRMSTATE
{
    STRM_UNINIT = -1,
    STRM_READY = 0,
    STRM_QUEUING = 1,
    STRM_QUEUED = 2,
    STRM_PLAYING = 3,
};

// Extra 32-KB blocks for the music and cut-scene buffers (tuning, 0).
extern int INCREASE_MUSICSTREAM_BLOCKS;
extern int INCREASE_NISSFXSTRM_BLOCKS;

// The audio memory as the streams use it: their buffers and the manager come from the audio pool
// (the main pool before it is open, or when a block does not fit it).
void *AllocateAudioStreamMemory(int bytes, const char *name);
void FreeAudioStreamMemory(void *block); // null is ignored
// Whether the address lies strictly inside the audio pool's block (after its first byte, before its
// end); the main pool's before the audio pool is open.
bool IsInsideAudioStreamMemory(uintptr_t address);

class JVXS_StreamManager;

struct StreamChannelParams
{
    eSTRMTYPE StrmType;
    eSTRMSTATE StrmState;
    int StrmHandle;
    int StrmRequests;
    int NumStrmParts;
    int MinStarveTime;
    int BufferSize;
    int DataRate;
    int StrmOffsets[16];
    int StrmStartTicks[16];
    char StrmFileName[64];
    char *StrmFile;
    SNDPLAYOPTS StrmPlayOpts;
};

class JVXS_StreamChannel : public SndStrmWrapper
{
  public:
    JVXS_StreamChannel() = default;
    virtual ~JVXS_StreamChannel() = default;
    virtual int InitChannel(int, int, char *, int, eSTRMTYPE) { return 0; }
    virtual void ProcessTrackStreamerOn() { m_bIsTrackStreamerOn = true; }
    virtual void ProcessTrackStreamerOff() { m_bIsTrackStreamerOn = false; }
    virtual void SetQueueReqInitiated(bool) {}

    void InitParams(JVXS_StreamManager *pstrmmgr);
    // Creates the library stream; on success the channel is ready and registered with its manager
    // under its type. The handle, or the library's negative error (type and state then -1).
    int InitChannel(int maxChunks, int maxRequests, int buffersize, eSTRMTYPE strmtype);
    void SetupBigFileStuff(const char *filename, long offset);
    // Queues the file from offset; the request handle.
    int AddToStrmReq(const char *filename, long offset, int holdtime);

    JVXS_StreamManager *m_pStrmMgr = nullptr;
    StreamChannelParams m_SChP{};
    int m_nBigFileOffset = 0;
    int m_nStreamOffset = 0;
    char m_StreamFileName[64] = {};
    char *m_pStrmFileName = m_StreamFileName;
    bool m_bPlayPosted = false;
    bool m_bIsTrackStreamerOn = false;
};

class JVXS_StreamManager
{
  public:
    JVXS_StreamManager() = default;
    JVXS_StreamManager(const JVXS_StreamManager &) = delete;
    JVXS_StreamManager &operator=(const JVXS_StreamManager &) = delete;
    // Deletes every channel, which stops and destroys its stream.
    ~JVXS_StreamManager();
    // In the audio memory, under the class's name.
    static void *operator new(size_t size);
    static void operator delete(void *block);

    // Records this manager in gpJVXS_StrmMgr and creates the channels of the mode: cop speech
    // (not in split screen), music and cut-scene sound, 8 chunks and 32 requests each.
    void InitializeStreams(eGAMEMODE gamemode);
    // Null for a type of 4 or more, or one without a channel.
    JVXS_StreamChannel *GetStreamChannel(int nchannel);
    // Keeps the first channel stored under a type.
    void AddStreamChannel(JVXS_StreamChannel *pstrmchannel, eSTRMTYPE strmtype);
    void RemoveStreamChannel(eSTRMTYPE) {}

    // World-data streaming bookkeeping, kept and not otherwise used.
    int m_nTickStartZoneChange = 0;
    int m_nNumStreamsAdded = 0;
    int m_nWDRCount = 0;
    bool m_bIsWDRStreaming = false;
    bool m_bWasWDRStreaming = false;
    JVXS_StreamChannel *m_pStrmCh[STYPE_MAX] = {};
};

// The manager whose streams were initialised last.
extern JVXS_StreamManager *gpJVXS_StrmMgr;

// The stream layer's handle of an audio stream: the library's handle as it is.
unsigned int AssignAudioStreamHandle(unsigned int realstrmhandle);
