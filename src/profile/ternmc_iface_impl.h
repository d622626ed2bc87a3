#pragma once
// TernmcIface::MemcardInterfaceImpl, the half every console shares: the message visibility
// masks, showing and clearing guideline messages, the user's answers, the per-frame update that
// hands each worker message to the active step's processing, and the translation of the worker's
// codes into the public ones (at this boundary only). Game thread only.
#include "profile/ternmc_iface.h"
#include "profile/ternmc_interface.h"

namespace TernmcIface
{
class TaskManager;

class MemcardInterfaceImpl
{
  public:
    // The steps that consume the worker's messages, one per kind of step.
    enum ProcessKind
    {
        PROCESS_CHECKCARD,
        PROCESS_BOOTUPCHECK,
        PROCESS_SAVE, // the save check and the save
        PROCESS_LOAD,
        PROCESS_DELETE,
        PROCESS_FINDENTRIES,
        PROCESS_SETAUTOSAVE,
        kNumProcessKinds,
    };
    typedef void (*ProcessStep)(MemcardInterfaceImpl &impl, const Ternmc::Message &message);
    typedef void (*AutosaveCheck)(MemcardInterfaceImpl &impl);

    MemcardInterfaceImpl(const Ternmc::SystemInterface &system, IGameInterface *game, const GameInfo &gameInfo);
    ~MemcardInterfaceImpl();

    // Each frame: the autosave card's removal check, then the active step's next message.
    MemcardTask Update(uint32_t elapsedMs);
    void MessageDone(MessageChoices choice);
    void SetMessage(MessageState state, MessageIds ids);
    // Shows a guideline message (at most 4 options), withdrawing the one on screen first.
    void _ShowGuidelinesMessage(const char16_t *text, uint32_t numOptions, const char16_t *const *options);
    // Withdraws the message on screen, and tells the worker no answer is pending.
    void _ClearMessage();
    void ClearTask();
    bool IsResettable() const { return mIsResettable; }

    static TaskResult _TranslateTaskResult(Ternmc::TaskResult result);
    static CardStatus _TranslateCardStatus(Ternmc::CardStatus status);
    // The title information Load and FindEntries pass on: only one that asks for the alternate
    // title or the raw format; any other counts as none.
    static const TitleInfo *FilterTitleInfo(const TitleInfo *titleInfo);
    // The processing step a kind of step uses; kNumProcessKinds for none (the monitor).
    static ProcessKind ProcessKindOf(MemcardTask task);

    Ternmc::SystemInterface mISystem;
    IGameInterface *mIGame = nullptr;
    Ternmc::Interface *mIMemcard = nullptr;
    GameInfo mGameInfo;
    Ternmc::CardID mActiveCard;
    Ternmc::CardID mAutosaveCard;
    bool mAutosaveEnabled = false;
    MemcardTask mActiveTask = TASK_NONE;
    int mActiveSubtask = 0;
    MessageChoices mUserChoice = CHOICE_NONE;
    bool mMessageShowing = false;
    uint32_t mHiddenMessages = 0;
    uint32_t mForceMessages = 0;
    bool mIsResettable = true;
    MonitorState mMonitorState = MONITOR_OFF;
    const char16_t *mOptionList[4] = {};

    // The console half fills these; a message for a kind with none is taken and dropped.
    ProcessStep mProcessSteps[kNumProcessKinds] = {};
    AutosaveCheck mCheckForCardRemoval = nullptr;

    // --- The console half (ternmc_gc_memcard_impl.cpp) ---
    static constexpr int kEntryNameSize = 32;
    static constexpr int kInsufficientSpaceUnits = 1024;

    // Creates the task manager, installs the processing steps and makes slot A the active card.
    void _InitConsoleHalf();
    void _ReleaseConsoleHalf();

    // Step starters, each setting mActiveTask last.
    void SetActiveCard(CardId cardId);
    void BootupCheck(const BootupCheckParams &params);
    void SaveCheck(const char *name, uint32_t count, SaveRequest *const *saveReqs);
    void Save(const char *name, const void *header, const void *body, const SaveInfo &saveInfo);
    // The buffer sizes travel with the request: a save whose parts do not fit is corrupt.
    void Load(const char *name, void *header, uint32_t headerBufferSize, void *body, uint32_t bodyBufferSize,
              const char16_t *contentName, const char16_t *typeName);
    void LoadAlternate(const char *name, void *header, uint32_t headerBufferSize, void *body,
                       uint32_t bodyBufferSize, const char16_t *contentName, const char16_t *typeName,
                       const TitleInfo &titleInfo);
    void Delete(const char *name, const char16_t *contentName);
    void DeleteMultiple(uint32_t count, const char *const *names, const char16_t *contentName);
    void FindEntries(const char *pattern);
    void FindEntriesAlternate(const char *pattern, const TitleInfo &titleInfo);
    void CheckCard(CardId cardId);
    void SetAutosave(AutosaveState state, uint32_t count, SaveRequest *const *saveReqs, const char *name,
                     CardId cardId);
    uint32_t CalcSaveSize(const SaveInfo &saveInfo, DataFormat format);
    static uint32_t _CalcSignature(const void *data, int size);
    static Ternmc::CardID _ChangeToTernmcCardId(CardId cardId);
    static CardId _ChangeToCardId(const Ternmc::CardID &card);
    // The entry name of a path: what follows its last separator, or the whole name without one;
    // at most 31 characters, always terminated.
    static void _SplitPath(const char *path, char (&out)[kEntryNameSize]);

    void _ProcessBootupCheck(const Ternmc::Message &message);
    void _ProcessCheckCard(const Ternmc::Message &message);
    void _ProcessSave(const Ternmc::Message &message);
    void _ProcessLoad(const Ternmc::Message &message);
    void _ProcessDelete(const Ternmc::Message &message);
    void _ProcessFindEntries(const Ternmc::Message &message);
    void _ProcessSetAutosave(const Ternmc::Message &message);
    void _ProcessGuidelinesMessage(const Ternmc::Message &message);
    void _CheckForCardRemoval();
    void _DisableAutosave();
    // Text 19, then text 20 for each request with a size, then text 21, cut to the buffer.
    void _MakeInsufficientSpaceMessage(uint32_t count, SaveRequest *const *saveReqs);
    void _ReleaseInsufficientSpaceMessage();
    // A game-save record read from the card (28 bytes) against the card's allocated length: "MC02",
    // the length and the record's own CRC.
    static bool _RecordAccepted(const unsigned char *record, uint32_t allocatedLength);
    // The parts the record names fit the buffers they are read into (a null buffer takes none).
    static bool _PartsFitBuffers(const unsigned char *record, const void *header, uint32_t headerBufferSize,
                                 const void *body, uint32_t bodyBufferSize);
    // The loaded data is the save the record describes: the record accepted, the parts within
    // their buffers, and each part read matching its CRC. Reads no byte past either buffer.
    static bool _VerifyLoadedSave(const unsigned char *record, uint32_t allocatedLength, const void *header,
                                  uint32_t headerBufferSize, const void *body, uint32_t bodyBufferSize);
    // The group a guideline message belongs to (0 for none) and the answer given when hidden.
    static uint32_t _MessageGroup(uint32_t messageId);
    static Ternmc::UserMessage _DefaultAnswer(uint32_t messageId);

    TaskManager *mTaskManager = nullptr;
    CardInfo mCardInfo;
    Ternmc::StartGameInfo mStartGameInfo{};
    char mEntryName[kEntryNameSize] = {};
    uint32_t mFileSize = 0;
    EntryInfo mEntryInfo;
    uint32_t mBlockSize = 0;
    Ternmc::FileInfo mFileInfo{};
    Ternmc::OpenFileDescriptor *mFilehandle = nullptr;
    unsigned char mFileHeader[Ternmc::kFileHeaderRecordSize] = {};
    const void *mUserHeader = nullptr; // the save's parts, or the load's buffers
    const void *mUserBody = nullptr;
    void *mLoadHeader = nullptr;
    void *mLoadBody = nullptr;
    uint32_t mUserHeaderSize = 0; // a save's part sizes, or a load's buffer sizes
    uint32_t mUserBodySize = 0;
    bool mEntryFound = false;
    DataFormat mDataFormat = FORMAT_LAYER2;
    TaskStatus mTaskStatus = TASK_CONTINUE;
    uint32_t mBlocksNeeded = 0;
    uint32_t mFilesNeeded = 0;
    uint32_t mTotalBlocksNeeded = 0;
    const char *const *mEntryList = nullptr;
    uint32_t mNumEntries = 0;
    uint32_t mCurEntry = 0;
    char16_t *mInsufficientSpaceMsg = nullptr;
};
} // namespace TernmcIface
