#pragma once
// The memory-card service: the one object (s_pThis, made by InitMemoryCard and never destroyed)
// that owns the card library, the save and load buffer, the card icon, banner and message table,
// a one-deep queue of card-screen requests, the autosave machinery and its icon overlay. It turns
// the profile's save, load and delete, the card listing and the autosave into library requests;
// the answers come back through MemcardCallbacks (memory_card_callbacks.h). The message table is
// 8,192 bytes, allocated once; a save or load buffer lives from its request to the answer that
// ends it. Main thread only: the library's worker thread never calls in here.
#include "profile/ternmc_gc_driver.h"
#include "profile/ternmc_iface.h"
#include "ui/language.h"

#include <cstdint>

class MenuScreen;
class MemoryCardImp;

// A library message kept for later display: the text and as many options as the count says.
struct MemoryCardMessage
{
    static constexpr int kTextUnits = 2048;
    static constexpr int kOptionUnits = 256;
    static constexpr int kMaxOptions = 4;

    // Texts are cut to their arrays; more than four options count as four.
    MemoryCardMessage(const char16_t *text, uint32_t numOptions, const char16_t *const *options);

    char16_t mText[kTextUnits] = {};
    uint32_t mNumOptions = 0;
    char16_t mOptions[kMaxOptions][kOptionUnits] = {};
};

// One save the last listing found, for the card screen's file list.
struct MemoryCardEntry
{
    enum Flag
    {
        MCFF_OK = 0,
        MCFF_DeleteOnly = 1,
        MCFF_Corrupted = 2,
    };
    char mName[32] = {};
    uint32_t mSize = 0;
    Flag mFlag = MCFF_OK;
};

class MemoryCard
{
  public:
    enum SaveType
    {
        ST_PROFILE = 0,
        ST_THUMBNAIL = 1,
        ST_IMAGE = 2,
        ST_MAX = 3,
    };
    enum _MemOp
    {
        MO_NONE = 0,
        MO_BootUp = 1,
        MO_CheckCard = 2,
        MO_Save = 3,
        MO_AutoSave = 4, // enabling or disabling autosave
        MO_Load = 5,
        MO_Delete = 6,
        MO_List = 7,
        MO_FakeLoad = 8,
        MO_LoadYNCF = 9,
        MO_SetMonitor = 10,
    };

    static constexpr const char *kIconFile = "memcard/icon1.raw";
    static constexpr const char *kBannerFile = "memcard/banner.raw";
    static constexpr int kIconBytes = 32 * 32 * 2;   // one RGB5A3 frame
    static constexpr int kBannerBytes = 96 * 32 * 2; // RGB5A3
    static constexpr int kLocaleTableSize = 8192;
    static constexpr uint32_t kSaveTypeLabel = 0xE6F55DF0u;
    static constexpr int kNameSize = 32;
    static constexpr int kMaxEntries = 32;
    static constexpr int kContentNameChars = 16;
    static constexpr const char *kOldTitlePattern = "KRZDORN*";

    // Loads the icon and banner (a file of the wrong size is left out); boot sequence on.
    MemoryCard();
    ~MemoryCard();
    MemoryCard(const MemoryCard &) = delete;
    MemoryCard &operator=(const MemoryCard &) = delete;

    // Creates the library over the system interface with gMemcardCallbacks; checking-for-card
    // messages shown, no message table yet.
    void Init(const Ternmc::SystemInterface &system);

    // The card message table of a language ("memcard/LOCALE_<NAME>.loc"). A table that is missing,
    // larger than the buffer or refused by the locale reader is reported and leaves no table.
    static void LoadLocale(eLanguages language);
    bool HasLocale() const { return m_bLocaleLoaded; }
    // The library's text callback: the loaded table's text of an id, or null.
    static const char16_t *GetLocaleString(int id);
    static const char *GetPrefix();
    static int GetPrefixLength();

    // Requests.
    void InitCommand(_MemOp op);
    // Queues MO_Load, MO_Delete or MO_List with a name for the next Tick.
    void RequestTask(_MemOp op, const char *name);
    void ProcessTask();
    void BootupCheck(const char *name);
    void CheckCard(int card);
    void Save(const char *name);
    void Load(const char *name);
    void Delete(const char *name);
    void List(const char *pattern, const TernmcIface::TitleInfo *titleInfo);
    void StartListingOldSaveFiles();
    void EndListingOldSaveFiles();
    void SetMonitor(bool on);
    void SetAutoSaveEnabled(bool on);
    void MessageDone(TernmcIface::MessageChoices choice);

    // Message controls.
    void ShowMessages(bool show);
    void SetMessageMode(TernmcIface::MessageIds ids, bool show);
    void ShowOnlyAutoSaveMessages();
    void StartBootSequence();
    void EndBootSequence();

    // Queries.
    static bool IsCardAvailable();
    static bool IsCardBusy();
    // A requested autosave may start: the gameplay manager exists and no text message waits to
    // be shown (the autosave icon would hide it).
    static bool IsClearForAutoSave();
    bool ShouldDoAutoSave(bool force);

    // Autosave.
    void StartAutoSave(bool force);
    void DoAutoSave();
    void EndAutoSave();
    void HandleAutoSaveError();
    void HandleAutoSaveOverwriteMessage();
    void ShowAutoSaveIcon();
    void HideAutoSaveIcon();
    bool IsAutoSaveIconVisible() const;
    void ReleasePendingMessage();

    // The steps of a frame: the failure of an operation left by a replay that has ended, a queued
    // request, a due autosave, the library (or the replay of its recorded answers) and the
    // controller-error suppression.
    void Tick(int elapsedMs);

    // One flag each.
    void RequestAutoSave() { m_bAutoSaveRequested = true; }
    void CancelNextAutoSave() { m_bCancelNextAutoSave = true; }
    void SetHUDLoaded(bool loaded) { m_bHUDLoaded = loaded; }
    bool IsAutoSaving() const { return m_bInAutoSave; }
    void SetAutoLoadDone(bool done) { m_bAutoLoadDone = done; }
    void SetCardRemovedWithAutoSaveEnabled(bool removed) { m_bCardRemoved = removed; }
    MenuScreen *GetScreen() const { return m_pFEScreen; }
    uint16_t GetLastError() const { return m_LastError; }
    bool IsMonitorOn() const { return m_bMonitorOn; }
    bool IsAutoLoading() const { return m_bAutoLoading; }
    bool InBootSequence() const { return m_bInBootSequence; }
    MemoryCardMessage *GetPendingMessage() const { return m_PendingMessage; }
    void SetWaitingForResponse(bool waiting) { m_bWaitingForResponse = waiting; }
    const MemoryCardEntry *GetEntry(int i) const { return i >= 0 && i < m_EntryCount ? &m_Entries[i] : nullptr; }
    int GetEntryCount() const { return m_EntryCount; }
    TernmcIface::MemcardInterface *GetLibrary() const { return m_pIMemcard; }

    // The card-screen flow command the service works with (the screens' MCO_ bits; the screens
    // keep the rest of their setup).
    enum FlowCommand : uint32_t
    {
        MCO_None = 0,
        MCO_BootList = 0x20,
        MCO_CreateNew = 0x60,
        MCO_AutoSaveError = 0x90,
        MCO_EnableAutoSave = 0xA0,
        MCO_AutoSave = 0xB0,
        MCO_AutoSaveOverwrite = 0xD0,
    };
    uint32_t m_FlowCommand = MCO_None;
    uint32_t m_PreviousCommand = MCO_None;

    static MemoryCard *s_pThis; // the service, or null before it starts

    TernmcIface::BootupCheckParams m_BootupParams;
    Ternmc::GCIconDataInfo *m_pRMIcon = nullptr;     // the save's icon record, null without one
    Ternmc::GCBannerDataInfo *m_pRMBanner = nullptr; // the save's banner record, null without one
    void *m_pLocaleFileHandler = nullptr;            // the message table, kLocaleTableSize bytes

    bool m_bWaitingForResponse = false; // a library message with buttons is on screen
    bool m_bBootFoundFile = false;
    bool m_bAutoSave = false;
    bool m_bAutoSaveCardPulled = false;
    bool m_bInBootSequence = true;
    bool m_bRetryBootCheck = false; // a repeated boot check is running
    bool m_bManualSave = false;     // library messages are shown
    bool m_bAutoSaveCardPulledDuringSave = false;
    bool m_bOldSaveFileExists = false;
    bool m_bListingOldSaveFiles = false;
    bool m_bInAutoSave = false;
    bool m_bAutoSaveRequested = false; // the autosave starts at the next clear tick
    bool m_bCheckingCardForAutoSave = false;
    bool m_bFoundAutoSaveFile = false;
    bool m_bCheckingCardForOverwrite = false;
    bool m_bMemcardScreenShowing = false;
    bool m_bCardRemoved = false; // the card went away while autosave was on
    bool m_bRetryAutoSave = false;
    bool m_bInitialized = false; // the card screen is visible
    bool m_bDisablingAutoSaveForSave = false;
    bool m_bAutoLoading = false;
    bool m_bListingForCreate = false;
    bool m_bHUDLoaded = false;
    bool m_bCancelNextAutoSave = false; // the next autosave is skipped
    bool m_bMonitorOn = false;
    bool m_bAutoSaveIconShowing = false;
    bool m_bNeedToAllowControllerErrors = false;
    bool m_bNonSilentAutoSave = false;
    bool m_bAutoLoadDone = false;
    bool m_bMemcardScreenExiting = false;
    // Set by Failed when it runs a load or delete again, so that a second failure reports.
    bool m_bRetriedAfterFailure = false;
    // The library cannot be reset (a write is under way), as of its last call; in a replay, as the
    // recording has it.
    bool m_bLibraryBusy = false;

    MemoryCardMessage *m_PendingMessage = nullptr;
    TernmcIface::GameInfo *m_pGameInfo = nullptr;
    _MemOp m_ReqOp = MO_NONE;
    char m_ReqFilename[kNameSize] = {};
    _MemOp m_MemOp = MO_NONE;
    unsigned char *m_pBuffer = nullptr;
    uint16_t m_LastError = 0;
    uint16_t m_SpecialError = 0;
    int m_EntryCount = 0;
    int m_nPlayer = 0;
    uint32_t m_Header[2] = {};
    char m_Filename[kNameSize] = {};
    char m_BootupFilename[kNameSize] = {};
    char16_t m_GameTitle[64] = {};
    SaveType m_Type = ST_PROFILE;
    uint32_t m_DataSize = 0;
    int m_TimeOffsetSec = 0;
    TernmcIface::MemcardInterface *m_pIMemcard = nullptr;
    MenuScreen *m_pFEScreen = nullptr; // the card screen now up, or null
    MemoryCardImp *m_pImp = nullptr;
    MemoryCardEntry m_Entries[kMaxEntries];

    // The buffer's owner frees it (SaveDone, LoadDone, Failed).
    void FreeBuffer();
    // The content name from a profile name (at most 16 characters).
    static void SetContentName(const char *name);
    // m_Filename = prefix + name, cut to 31 characters.
    void SetFilename(const char *name);
    // The current profile's name as a terminated string.
    static void GetProfileName(char (&out)[kNameSize + 1]);
    // Queues a game message for a package (null: every loaded package).
    static void QueueMessage(unsigned int message, const char *package);
    // The package of the card screen now up, or null.
    const char *ScreenPackage() const;

  private:
    void LoadCardImages();
    // During the boot sequence a load runs as a boot check (which finds and loads the save).
    bool LoadThroughBootupCheck();
    // Opens the card screens modal for the service's own visits (autosave error or overwrite).
    void EnterCardScreens(uint32_t op);
    void UpdateControllerErrors();
    // Runs a request to the library, as a capture or a replay of the card's answers needs it.
    template <typename F>
    void CallLibrary(F &&call);
    void PlayRecordedAnswers();
    void EndLibraryCall();
    // A failure the service reports itself (no buffer for the request), recorded as an answer.
    void FailWithoutLibrary();
    // Once the replay has ended, an operation begun under it fails; true when one did.
    bool FailOperationLeftByReplay();
    bool m_bLocaleLoaded = false;
    // The running operation's answers come from a replay's recording: the library never had it.
    bool m_bAnsweredByRecording = false;
    unsigned char *m_pIconFile = nullptr;
    unsigned char *m_pBannerFile = nullptr;
    Ternmc::GCIconDataInfo m_Icon{};
    Ternmc::GCBannerDataInfo m_Banner{};
};

// The service (MemoryCard::s_pThis).
MemoryCard *GetMemcard();
