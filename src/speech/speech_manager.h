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

namespace Speech
{
class Manager
{
  public:
    // TODO: the speech work answers from its playing cop-speech module; until that exists no cop
    // speech plays.
    static bool IsCopSpeechPlaying(SPCHType_1_EventID) { return false; }
    // All game speech is switched off (the career's text messages wait meanwhile).
    static inline bool m_speechDisable = false;
};
} // namespace Speech
