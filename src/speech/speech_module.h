#pragma once
// Speech::Module: one speech-library channel bound to one game stream channel. A module loads its
// speech data (event database, PLEXO data block, clump index with the bank headers), plays the
// samples of speech events on its stream and follows the stream to completion. It lives in the
// audio pool (new ("AUD:GameSpeech") GameSpeech) and is created, updated and deleted by the
// speech manager. Speech::GameSpeech is the cop speech module (police radio and cell-phone
// calls): it owns the event it plays (m_currEvent) and the samples it handed to the stream
// (m_pendingList). Main thread only; the file reads complete through the queued files.
#include "attrib/attrib_key.h"
#include "audio/audio_memory.h"
#include "audio/snd_base.h"
#include "audio/stitch_playback.h"
#include "main/timer.h"
#include "speech/speech_types.h"

#include <cstdint>
#include <deque>
#include <initializer_list>

class JVXS_StreamChannel;
class cStichWrapper;
namespace Attrib::Gen
{
class audiosystem;
}
struct CLUMP_IDX_FILEtag;
struct SPEECH_BANK;
struct SPCHType_SampleRequestData;

namespace Speech
{
class ScheduledSpeechEvent;

class Module : public AudioMemBase
{
  public:
    enum Flags : unsigned int
    {
        kInitialized = 1,    // all data files in
        kPaused = 2,         // the update does nothing
        kForcingSilence = 4, // holding the enforced silence after an event
        kBusy = 8,           // samples are on the stream
        kEventNotify = 16,   // the current event has been recorded as said
        kPanning = 32,       // the current event is panned
        kPLXLoaded = 64,     // the three data files
        kDATLoaded = 128,
        kIDXLoaded = 256,
        kCommDisabled = 512, // radio off: speaker volume 0 unless panned
        kChirp = 1024,       // the current event uses radio chirps
    };

    Module() = default;
    Module(const Module &) = delete;
    Module &operator=(const Module &) = delete;
    ~Module() override = default;

    virtual void Init(int channel) = 0;
    virtual void LoadBanks() = 0;
    virtual int TestSentenceRuleCallback(int, int, int) = 0;
    virtual int SetSentenceRuleCallback(int, int, int) = 0;
    virtual int EventRuleCallback(int) = 0;
    virtual int GetNumBanks() { return m_numBanks; }
    // The sample-file offset of the bank with this library handle; -1 when none.
    virtual int GetBankOffset(int bank);
    virtual void Update() = 0;
    // The speech sample file, "" when none.
    virtual const char *GetFilename();
    // A cut-scene stream of a type with a completion hook (the cut-scene module's); 0 here.
    virtual int QueStream(int, void (*)(), bool) { return 0; }
    virtual int SampleRequestCallback(SPCHType_SampleRequestData *req) = 0;
    virtual bool IsStreamQueued() { return m_bIsStreamQueued; }
    virtual char *GetPLXptr() = 0;
    virtual unsigned int GetPLXSize() = 0; // bytes of the PLEXO data block
    virtual int GetChannel() = 0;
    virtual char *GetEventDat() = 0;
    virtual unsigned int GetEventDatSize() = 0; // bytes of the event database
    virtual bool IsDataLoaded() = 0;
    virtual int PlayStream(int) { return 1; }
    virtual void ReleaseResource() { PurgeSpeech(); }

    // Sets the module's sound object of a type; objects of another manager than the main one are
    // ignored, a null object clears its type.
    void AttachSFXOBJ(SFX_Base *obj, eSFXOBJ_MAIN_TYPES type);
    // The stream is almost done (true without a stream).
    bool DonePlaying();
    void PurgeSpeech();
    void UnPause();

    bool m_enable = false; // while false the stream plays at volume 0
    int m_datID = 0;
    int m_projID = 0;
    SPEECH_BANK *m_speechBanks = nullptr; // m_numBanks entries
    int m_mixChannel = 0;                 // master mix channel (the cut-scene module's)
    int m_streamID = 0;
    int m_fileNum = 0;
    char *m_bankHeaders = nullptr; // every relocated bank header
    int m_numBanks = 0;
    unsigned int m_flags = 0;
    JVXS_StreamChannel *m_strm = nullptr;
    Attrib::StringKey m_filename; // the speech sample file
    Timer mLastEventTimestamp;    // last finished an event or last saw its stream busy
    SFX_Base *m_pSFXOBJ_Speech = nullptr;
    SFX_Base *m_pSFXOBJ_Moment = nullptr;
    SFX_Base *m_pSFXOBJ_NISStream = nullptr;
    bool m_bIsStreamQueued = false;
    bool m_unloading = false; // the destructor is waiting for the data files' reads
    // The services an unload waits for its reads (see WaitForReads); tests that hold the disc lower it.
    static inline int UnloadWaitServices = 1250;

  protected:
    // Queues the whole file at path for done(param, error), pushing code on loadState first (a
    // read may complete at once); its buffer, from the audio pool under label, or with no label
    // from the main pool's top, 64-byte aligned. Null (nothing queued) when the file is missing
    // or empty or memory is short.
    char *QueueDataFile(const char *path, int code, const char *label, std::deque<int> &loadState,
                        void (*done)(void *, int), void *param, uint32_t &size);
    // The clump index in file, its banks added to m_numBanks; a bad index is reported under name,
    // frees the file and gives null.
    CLUMP_IDX_FILEtag *ReadBankIndex(char *&file, uint32_t size, const char *name);
    // Frees a data file whose read failed (from the audio pool, else the main pool).
    static void DropFile(char *&data, uint32_t &size, bool audioPool);
    // Services the queued files until none of loadState's reads is in flight, for at most about
    // UnloadWaitServices * kUnloadWaitYieldMs. A read still queued then is let go: its buffer
    // leaves the module (the slot in buffers that holds it is cleared, so the module frees it not)
    // and is freed when the read lands, and its callback reaches no module.
    void WaitForReads(const std::deque<int> &loadState, std::initializer_list<char **> buffers);
    static constexpr int kUnloadWaitYieldMs = 8;
    // The data files a module reads: the event database, the clump index and the PLEXO block.
    static constexpr int kMaxDataFileReads = 3;
    // The banks of type 1 of the index handed to the speech library (m_speechBanks, m_bankHeaders);
    // then the index and its file are freed.
    void LoadIndexedBanks(CLUMP_IDX_FILEtag *&idx, char *&file);
    // Frees the bank headers, the bank table and the data files (the PLEXO block withdrawn from the
    // registry; an index whose banks were never loaded too).
    void FreeLoadedData(char *&eventDat, uint32_t &eventDatSize, char *&plexoData, uint32_t &plexoDataSize,
                        CLUMP_IDX_FILEtag *&clumpIdx, char *&indexFile);

  private:
    // One data file read in the queue, which calls back through it: a read that lands after its
    // module let it go finds no owner and frees its own buffer.
    struct PendingRead
    {
        Module *owner;
        void (*done)(void *, int);
        void *param;
        char *data;
        bool audioPool;
    };
    static void ReadLanded(void *read, int error);
    PendingRead *m_pendingReads[kMaxDataFileReads] = {};
};

// A path attribute of the audio system ("" when absent).
const char *AudioSystemPath(const Attrib::Gen::audiosystem &attr, const char *name);

// The file loads of the cop speech module, in issue order.
enum eGameSpeechCallbackCodes
{
    GAMESPEECH_DAT_LOAD = 0,
    GAMESPEECH_IDX_LOAD = 1,
    GAMESPEECH_PLX_LOAD = 2,
};

class GameSpeech : public Module
{
  public:
    // Milliseconds of playback after which a line counts as said.
    static constexpr uint32_t kSaidAfterMs = 3000;
    // Mixer values of the speech sound object.
    enum
    {
        eAZI_CLOSESTCOP_AZI = 0,
        eMAIN_COP_1 = 3,
        eREG_COP_3 = 8,
        eVOL_HELI_COP = 10,
        eVOL_DISPATCH = 11,
        eFLT_SPEECHFILTER_FLT = 12,
        eVOL_CMN_RADIO_VOL = 13,
        eVOL_MISC_SPEECH = 14,
    };
    // Output words of the speech sound object.
    enum
    {
        eTRG_SPEECH_PANNING = 2,
        eSCL_SPEECH_CLARITY = 3,
    };

    GameSpeech();
    ~GameSpeech() override;

    void Init(int channel) override;
    void LoadBanks() override;
    int TestSentenceRuleCallback(int, int, int) override { return 0; }
    int SetSentenceRuleCallback(int, int, int) override { return 0; }
    int EventRuleCallback(int) override { return 1; }
    void Update() override;
    // Issues the manager's deferred sample requests; the request is not read.
    int SampleRequestCallback(SPCHType_SampleRequestData *req) override;
    char *GetPLXptr() override { return m_plexoData; }
    unsigned int GetPLXSize() override { return m_plexoDataSize; }
    int GetChannel() override { return m_channel; }
    char *GetEventDat() override { return m_eventDat; }
    unsigned int GetEventDatSize() override { return m_eventDatSize; }
    bool IsDataLoaded() override { return (m_flags & kInitialized) != 0; }
    // Purges the stream and drops the current line.
    void ReleaseResource() override;

    // The completion of one data file read (param: the module).
    static void LoadingCallback(void *param, int error);
    void CheckNextEvent();
    void IssuePlayback(ScheduledSpeechEvent *ev);
    void ClearCompletedRequests();
    void IssueSampleRequests();
    void RadioChirp(bool end);
    void UpdateChirps();
    // The speech sound object's mixer volume (Q15) for a speaker id.
    int GetVolForSpeaker(int speaker);

    std::deque<int> mLoadState; // eGameSpeechCallbackCodes of the reads in flight
    int m_currentIntensity = 0;
    int m_speechCycle = 0;
    SpeechSampleVec m_pendingList;
    ScheduledSpeechEvent *m_currEvent = nullptr;
    uint32_t m_currEventTime = 0; // ms of the current event played
    int m_currEventClarity = 0;   // 0..32767
    uint16_t m_currEventSpeakerID = 0;
    cStichWrapper *m_Chirper = nullptr;
    SND_Params m_ChirpParams = {0, 0, 4096, 0, 0, 0};

    static inline char *m_tempCharPtr = nullptr; // the clump index file while it is needed
    static inline uint32_t m_tempCharSize = 0;
    static inline CLUMP_IDX_FILEtag *m_clumpIdx = nullptr;
    static inline char *m_plexoData = nullptr;
    static inline uint32_t m_plexoDataSize = 0;
    static inline int m_channel = 0;
    static inline char *m_eventDat = nullptr;
    static inline uint32_t m_eventDatSize = 0;

  private:
    void UpdatePlaying(int requests, int currentRequest);
    void UpdateIdle();
    void UpdateLineOutputs();

    int mLastRequests = -1;   // requests outstanding at the last reading; -1 before the first
    int mLastCurrentTime = 0; // ms of the current request at the last reading
};

// Whether a pending sample leaves the pending list: a sample in memory once it is unlocked (it
// stays cached); a streamed one once unlocked, and it is then tossed from the cache.
bool Unlocked(SpeechSampleData *s);
} // namespace Speech
