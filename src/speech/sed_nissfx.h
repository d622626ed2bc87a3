#pragma once
// Speech::SED_NISSFX: speech module 0 (speech channel NISSFX_CHANNEL, stream STYPE_NISSFX). It uses
// the speech library to choose sound-effect pieces of cut-scenes and gameplay moments, not talk:
// its owner selects a piece through one of the four PLEXO functions below, then asks QueStream;
// the library's sample request queues the piece's region of the sound file on the stream, held
// until the owner calls PlayStream. The module follows the buffer, calls the owner's callback once
// when the first audio is buffered, sets the stream's volume by the kind of piece and reports the
// end. It owns at most one pending sample record (audio pool) and its loaded data (statics, one
// set for the program). Created, updated and deleted by the speech manager. Main thread only.
#include "sound/plexo.h"
#include "speech/speech_interfaces.h"
#include "speech/speech_module.h"
#include "speech/speech_types.h"

#include <cstdint>
#include <deque>

// The four selection functions of the cut-scene sound-effect data, each taking its record.
namespace Plexo
{
struct NIS_Select_StartStruct
{
    int32_t NIS_Scene_Start;
    int32_t NIS_Track;
    int32_t NIS_Section;
};
struct SoundFX_SelectStruct
{
    int32_t SoundFX_Type;
    int32_t SoundFX_Param;
};
struct NIS_Select_BlacklistStruct
{
    int32_t NIS_Track;
    int32_t NIS_Section;
    int32_t NIS_Blacklist;
};
struct NIS_Select_EndStruct
{
    int32_t NIS_Scene_End;
    int32_t NIS_Track;
    int32_t NIS_Section;
};

extern const InterfaceId NIS_Select_StartId;
extern const InterfaceId SoundFX_SelectId;
extern const InterfaceId NIS_Select_BlacklistId;
extern const InterfaceId NIS_Select_EndId;
extern FunctionHandle gNIS_Select_StartHandle;
extern FunctionHandle gSoundFX_SelectHandle;
extern FunctionHandle gNIS_Select_BlacklistHandle;
extern FunctionHandle gNIS_Select_EndHandle;
} // namespace Plexo

namespace Speech
{
// The kinds of piece; the id of the stream in progress.
enum eNISSFX_TYPE : int32_t
{
    STRM_NONE = -1,
    STRM_NIS_RACE_START = 0,
    STRM_NIS_RACE_BUTTONTHROUGH = 1,
    STRM_NIS_BUSTED = 2,
    STRM_THUNDER = 3,
    STRM_SFX_COLLISION = 4,
    STRM_SFX_MOMENT = 5,
};

// The file loads of the module, in issue order.
enum eNISSFXSEDCallbackCodes
{
    NISSFX_SED_DAT_LOAD = 0,
    NISSFX_SED_IDX_LOAD = 1,
    NISSFX_SED_PLX_LOAD = 2,
};

constexpr int kNumNISSFXInterfaces = 4;
// The selection functions in resolution order.
extern const SpeechInterface kNISSFXInterfaces[kNumNISSFXInterfaces];
// Resolves the four selection handles from their ids; how many resolved.
int SetNISSFXHandles();
// Each calls its selection function; a failed call binds the handle and calls once more. The
// function's result (negative when the data does not publish it).
int NIS_Select_Start(Plexo::NIS_Select_StartStruct &args);
int SoundFX_Select(Plexo::SoundFX_SelectStruct &args);
int NIS_Select_Blacklist(Plexo::NIS_Select_BlacklistStruct &args);
int NIS_Select_End(Plexo::NIS_Select_EndStruct &args);

// The module's record of the piece being fetched (not the speech cache's sample header).
struct NISSpeechSampleData
{
    uint32_t size;
    bool ready;
    int32_t age;
    int32_t speakerID;
    SPCHType_1_EventID eventID;
    int32_t HSTRM;
    bool lock;
    bool cached;
    Timer t_req;
    Timer t_load;
    Timer t_play;
    uint32_t dataoffset; // byte offset of the piece in the module's sound file
};

// The piece in progress.
struct SyncAudioObject
{
    NISSpeechSampleData *qsObject = nullptr; // the record while the piece is fetched
    void (*callback)() = nullptr;            // called once when the piece is buffered
    int32_t id = STRM_NONE;                  // eNISSFX_TYPE
    int32_t handle = -1;                     // the stream request
    int16_t holdtime = 0;                    // ms; -1 waits for the buffer
};

class SED_NISSFX : public Module
{
  public:
    SED_NISSFX();
    ~SED_NISSFX() override;

    void Init(int channel) override;
    void LoadBanks() override;
    int TestSentenceRuleCallback(int, int, int) override { return 0; }
    int SetSentenceRuleCallback(int, int, int) override { return 0; }
    int EventRuleCallback(int) override { return 1; }
    void Update() override;
    // Stops what must give way, then asks the library to play the selected piece of the type on
    // the module's channel; whether it chose one. A type above STRM_NIS_BUSTED while a piece is
    // fetched is refused silently (answers true).
    int QueStream(int type, void (*callback)(), bool) override;
    // Queues the requested piece on the stream, held; 1.
    int SampleRequestCallback(SPCHType_SampleRequestData *req) override;
    char *GetPLXptr() override { return m_plexoData; }
    unsigned int GetPLXSize() override { return m_plexoDataSize; }
    int GetChannel() override { return m_channel; }
    char *GetEventDat() override { return m_eventDat; }
    unsigned int GetEventDatSize() override { return m_eventDatSize; }
    bool IsDataLoaded() override { return m_dataIsLoaded; }
    // Releases the held piece; false without a stream.
    int PlayStream(int) override;
    // Lets go of a piece being fetched.
    void ClearStream();
    // Data files still being read.
    bool IsLoading() const { return !mLoadState.empty(); }

    // The completion of one data file read (param: the module).
    static void LoadingCallback(void *param, int error);

    std::deque<int> mLoadState; // eNISSFXSEDCallbackCodes of the reads in flight
    int m_currentIntensity = 0;
    bool m_moduleIsInitted = false;
    int m_speechCycle = 0;
    bool m_paused = false;
    SyncAudioObject m_SyncObject;
    JVXS_StreamChannel *m_backupstrm = nullptr;

    static inline char *m_plexoData = nullptr;
    static inline uint32_t m_plexoDataSize = 0;
    static inline int m_channel = 0;
    static inline char *m_eventDat = nullptr;
    static inline uint32_t m_eventDatSize = 0;
    static inline char *m_tempCharPtr = nullptr; // the clump index file while it is needed
    static inline uint32_t m_tempCharSize = 0;
    static inline CLUMP_IDX_FILEtag *m_clumpIdx = nullptr;
    static inline bool m_dataIsLoaded = false;

  private:
    void FreeRecord();
    void UpdateVolume();
    void UpdateHold();
    void NISActivityDone();
};

// Speech module 0, or null.
SED_NISSFX *NISSFX();
} // namespace Speech
