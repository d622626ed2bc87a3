#pragma once
// The memory card: the one object that runs card operations (boot check, load, save) as a state
// machine ticked from the frame loop, or from the disc-error screen while the game is frozen.
// TODO: the memory-card work completes this (the operations, their state machine and screens);
// until then an operation is busy only while m_bBusy is set, and Tick counts the time given.

class MenuScreen;

class MemoryCard
{
  public:
    enum SaveType
    {
        ST_PROFILE = 0,
        ST_THUMBNAIL = 1,
        ST_IMAGE = 2,
    };

    static MemoryCard *s_pThis; // the card object, or null before it starts

    bool IsCardBusy() const { return m_bBusy; }
    // A requested autosave may start: the gameplay manager exists and no text message waits to
    // be shown (the autosave icon would hide it).
    // TODO: the memory-card work asks this in its autosave flow.
    static bool IsClearForAutoSave();
    // An auto-save is due now: always when forced; otherwise not once after the next one was
    // cancelled, not in an online or LAN game, and not in a boss race.
    // TODO: the memory-card work also refuses while the card or auto-save is switched off or the
    // profile's AutoSaveOn is off with the card still in.
    bool ShouldDoAutoSave(bool force);
    void Tick(int ms) { mTickedMs += ms; }
    int GetTickedMs() const { return mTickedMs; }

    const void *m_pRMIcon = nullptr;   // the save's icon data
    const void *m_pRMBanner = nullptr; // the save's banner data
    bool m_bRetryBootCheck = false;    // a repeated boot check is running
    MenuScreen *m_pFEScreen = nullptr; // the screen whose package hears of the boot check
    bool m_bBusy = false;
    // An auto-save runs. TODO: the memory-card work sets it for the auto-save's length.
    bool m_bInAutoSave = false;
    bool m_bAutoSaveRequested = false;  // the memory-card flow saves when it next runs
    bool m_bCancelNextAutoSave = false; // the next auto-save is skipped

  private:
    int mTickedMs = 0;
};
