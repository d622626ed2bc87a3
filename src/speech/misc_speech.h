#pragma once
// The scripted speech lines that gameplay asks for by name: the D-Day speech, the dispatcher's
// race introduction and the cell-phone call of a text message.
// TODO: the speech work completes these (each schedules its speech event on the cop-speech
// module); until then each request is only counted, with the last call's message. Main thread only.
class MiscSpeech
{
  public:
    static void D_Day() { ++mNumDDay; }
    static void DispIntroRace() { ++mNumIntroRace; }
    static void SMSCellCall(int message)
    {
        mLastCellCall = message;
        ++mNumCellCalls;
    }

    static inline int mNumDDay = 0;
    static inline int mNumIntroRace = 0;
    static inline int mNumCellCalls = 0;
    static inline int mLastCellCall = -1;
};
