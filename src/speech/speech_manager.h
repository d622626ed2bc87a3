#pragma once
// Speech::Manager: the game speech's playback, asked by the police AI which cop event is playing.

// The cop-speech events the police AI asks about.
enum SPCHType_1_EventID
{
    kSPCH1_EventID_ReInitPursuit,
    kSPCH1_EventID_Spotted,
    kSPCH1_EventID_BullhornArrest,
    kSPCH1_EventID_Bullhorn,
    kSPCH1_EventID_CellCall,
};

class SFX_Base;

namespace Speech
{
class Module;

enum SpeechMode
{
    SPEECH_FRONTEND_MODE = 0,
    SPEECH_GAME_MODE = 1,
    SPEECH_SPLITSCREEN_MODE = 2,
};

enum SpeechModuleIndex
{
    NISSFX_MODULE = 0,
    COPSPEECH_MODULE = 1,
};

class Manager
{
  public:
    // The module exists, has a stream channel and its stream plays.
    static bool IsPlaying(SpeechModuleIndex m);
    // The cop speech module exists and its current event is id.
    static bool IsCopSpeechPlaying(SPCHType_1_EventID id);
    // All game speech is switched off (the career's text messages wait meanwhile).
    static inline bool m_speechDisable = false;
    // The deduction step: picks and validates the next speech events.
    // TODO: the speech work completes this (its modules' scheduled events weighed and started);
    // until then only the steps asked for are counted.
    static void Deduce() { ++mNumDeductions; }
    static inline int mNumDeductions = 0;
    // The speech modules by SpeechModuleIndex, null when absent; null for any other index.
    // TODO: the speech work creates the modules; until then the table stays empty.
    static Module *GetSpeechModule(int index) { return index == 0 || index == 1 ? m_SpeechModule[index] : nullptr; }
    static inline Module *m_SpeechModule[2] = {};

    // TODO: the speech work completes these (the modules made for the mode, their update, the
    // scheduled speech cleared, the speech objects handed to the modules); until then the mode
    // asked for is kept and a cleared playback is counted.
    static void Init(SpeechMode mode) { m_Mode = mode; }
    static void Destroy() {}
    static void Update(float) {}
    // Stops the speech that plays and drops what is queued (a cut-scene begins or is skipped).
    static void ClearPlayback() { ++mNumPlaybackClears; }
    static void AttachSFXOBJ(SpeechModuleIndex, int, SFX_Base *) {}
    static inline SpeechMode m_Mode = SPEECH_FRONTEND_MODE;
    static inline int mNumPlaybackClears = 0;
};
} // namespace Speech

namespace Speech
{
// The speech sample cache.
// TODO: the speech sample cache completes this (its audio-pool block and the samples in it).
class Cache
{
  public:
    void Init(int bytes) { m_nSize = bytes; }
    void Validate() {}
    void Dump() {}
    int m_nSize = 0;
};
} // namespace Speech
inline Speech::Cache gSpeechCache;
