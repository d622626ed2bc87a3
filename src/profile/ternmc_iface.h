#pragma once
// TernmcIface: the memory-card library's public face. The game starts requests through
// MemcardInterface and receives every outcome as a call of one IGameInterface slot, on its own
// thread, from inside MemcardInterface::Update; the card work itself runs on the library's worker
// thread. The records here are plain structures whose Clear sets the documented defaults; the
// status and result codes are the library's contract with the game and keep their values.
// Text handed across is 16-bit and zero-terminated; a text given to a callback lives for that call.
#include <cstdint>

namespace Ternmc
{
struct SystemInterface;
struct GCIconDataInfo;
struct GCBannerDataInfo;
} // namespace Ternmc

namespace TernmcIface
{
using Ternmc::GCBannerDataInfo;
using Ternmc::GCIconDataInfo;

// Card positions, a bit each.
enum CardId : int
{
    PORT1_SLOT1 = 1,
    PORT1_SLOT2 = 2,
    PORT1_SLOT3 = 4,
    PORT1_SLOT4 = 8,
    PORT1_ALL = 15,
    PORT1_DEFAULT = 1,
    PORT2_SLOT1 = 16,
    PORT2_SLOT2 = 32,
    PORT2_SLOT3 = 64,
    PORT2_SLOT4 = 128,
    PORT2_ALL = 240,
    PORT2_DEFAULT = 16,
    PORT3_SLOT1 = 256,
    PORT3_SLOT2 = 512,
    PORT3_SLOT3 = 1024,
    PORT3_SLOT4 = 2048,
    PORT3_ALL = 3840,
    PORT3_DEFAULT = 256,
    PORT4_SLOT1 = 4096,
    PORT4_SLOT2 = 8192,
    PORT4_SLOT3 = 16384,
    PORT4_SLOT4 = 32768,
    PORT4_ALL = 61440,
    PORT4_DEFAULT = 4096,
    PORT5_SLOT1 = 65536,
    PORT5_DEFAULT = 65536,
    MAX_CARDID = 65536,
    CARD_UNKNOWN = -1,
};

// The public card statuses. The worker's Ternmc::CardStatus shares names with these but not
// values; TranslateCardStatus maps one to the other.
enum CardStatus : int
{
    STATUS_OK = 0,
    STATUS_NO_CARD = 1,
    STATUS_CARD_CHANGED = 2,
    STATUS_CARD_REMOVED = 3,
    STATUS_CARD_UNFORMATTED = 4,
    STATUS_CARD_DAMAGED = 5,
    STATUS_WRONG_DEVICE = 6,
    STATUS_CARD_ERROR = 7,
    STATUS_ENTRY_CORRUPTED = 8,
    STATUS_ENTRY_NOT_FOUND = 9,
    STATUS_ENTRY_DELETED = 10,
    STATUS_INSUFFICIENT_SPACE = 11,
    STATUS_CANNOTMOUNT = 12,
    STATUS_RETRY_BOOT_FLOW = 13,
    STATUS_EXIT_TO_CARD_MANAGER = 14,
    STATUS_UNKNOWN = -1,
};

enum TaskResult : int
{
    RESULT_SUCCESS = 0,
    RESULT_FAILED = 1,
    RESULT_CANCELLED = 2,
    RESULT_RETRY = 3,
    RESULT_UNKNOWN = 4,
};

// What Update reports as running.
enum MemcardTask : int
{
    TASK_NONE = 0,
    TASK_CHECKCARD = 1,
    TASK_BOOTUPCHECK = 2,
    TASK_SAVECHECK = 4,
    TASK_SAVE = 8,
    TASK_LOAD = 16,
    TASK_DELETE = 32,
    TASK_FINDENTRIES = 64,
    TASK_SETAUTOSAVE = 128,
    TASK_MONITOR = 256,
};

enum MonitorState : int
{
    MONITOR_OFF = 0,
    MONITOR_ON = 1,
    MONITOR_ON_USER_CANCELLED = 2,
};

enum MessageChoices : int
{
    CHOICE_NONE = 0,
    CHOICE_OPTION1 = 1,
    CHOICE_OPTION2 = 2,
    CHOICE_OPTION3 = 3,
    CHOICE_OPTION4 = 4,
};

enum MessageState : int
{
    MESSAGE_SHOW = 0,
    MESSAGE_HIDE = 1,
    MESSAGE_FORCE = 2,
};

// Groups of guideline messages, a bit each.
enum MessageIds : int
{
    ID_CHECKINGFORCARD = 0x1,
    ID_NOCARD = 0x2,
    ID_BADCARD = 0x4,
    ID_FILENOTFOUND = 0x8,
    ID_SAVE_READY = 0x100,
    ID_SAVE_WARNING = 0x200,
    ID_SAVE_COMPLETE = 0x400,
    ID_SAVE_FAILED = 0x800,
    ID_LOAD_READY = 0x1000,
    ID_LOAD_WARNING = 0x2000,
    ID_LOAD_COMPLETE = 0x4000,
    ID_LOAD_FAILED = 0x8000,
    ID_DELETE_READY = 0x10000,
    ID_DELETE_WARNING = 0x20000,
    ID_DELETE_COMPLETE = 0x40000,
    ID_DELETE_FAILED = 0x80000,
    ID_ALLMESSAGES = -1,
};

enum TitleType : int
{
    TITLE_DEFAULT = 0,
    TITLE_ALTERNATE = 1,
};

enum NameType : int
{
    NAME_ENTRY = 0,
    NAME_PATH = 1,
};

enum DataFormat : int
{
    FORMAT_LAYER2 = 0, // framed by the library's own record
    FORMAT_RAW = 1,
};

enum AutosaveState : int
{
    AUTOSAVE_DISABLE = 0,
    AUTOSAVE_ENABLE = 1,
};

// The game's answer to CheckLoadedData.
enum DataStatus : int
{
    DATA_OK = 0,
    DATA_CORRUPT = 1,
};

// The game's answer to LoadReady.
enum TaskStatus : int
{
    TASK_CONTINUE = 0,
    TASK_CANCEL = 1,
};

constexpr const char *ALL_ENTRIES = "*";
constexpr int kGameTitleUnits = 33; // 32 characters and a terminator

struct GameInfo
{
    char16_t mGameTitle[kGameTitleUnits];
    uint32_t mTitleId;
    bool mMultipleSaveTypesUsed;
    bool mMultitapSupported;

    GameInfo() { Clear(); }
    // The title is cut to 32 characters, so the array always ends in a zero.
    GameInfo(const char16_t *title, uint32_t titleId, bool multipleSaveTypes, bool multitap);
    void Clear();
};

struct TitleInfo
{
    TitleType mTitleType;
    uint32_t mTitleId;
    NameType mNameType;
    DataFormat mDataFormat;

    TitleInfo() { Clear(); }
    void Clear() { Init(TITLE_DEFAULT, 0, NAME_ENTRY, FORMAT_LAYER2); }
    void Init(TitleType titleType, uint32_t titleId, NameType nameType, DataFormat dataFormat)
    {
        mTitleType = titleType;
        mTitleId = titleId;
        mNameType = nameType;
        mDataFormat = dataFormat;
    }
};

// The console's part of a save description: the card file's two 32-byte comment lines, its icon
// and its banner.
struct GcSaveInfo
{
    const char *mComment1;
    uint32_t mComment1Size;
    const char *mComment2;
    uint32_t mComment2Size;
    const GCIconDataInfo *mIconDataInfo;
    const GCBannerDataInfo *mBannerDataInfo;

    GcSaveInfo() { Clear(); }
    void Clear();
};

// Another console's part: an icon system with its static, copy and delete icons. Carried and
// cleared, never read here.
struct IconSystemSaveInfo
{
    const void *mIconSysData;
    uint32_t mIconSysSize;
    const void *mStaticIconData;
    uint32_t mStaticIconSize;
    const char *mStaticIconFileName;
    const void *mCopyIconData;
    uint32_t mCopyIconSize;
    const char *mCopyIconFileName;
    const void *mDeleteIconData;
    uint32_t mDeleteIconSize;
    const char *mDeleteIconFileName;

    IconSystemSaveInfo() { Clear(); }
    void Clear();
};

// Another console's part: one save image. Carried and cleared, never read here.
struct ImageSaveInfo
{
    const void *mImageData;
    uint32_t mImageSize;

    ImageSaveInfo() { Clear(); }
    void Clear();
};

// What a save writes besides its data.
struct SaveInfo
{
    IconSystemSaveInfo mIconSystemInfo;
    ImageSaveInfo mImageInfo;
    GcSaveInfo mGcSaveInfo;
    uint32_t mHeaderSize;
    uint32_t mBodySize;
    const char16_t *mTypeName;
    const char16_t *mContentName;

    SaveInfo() { Clear(); }
    // The console parts, the two sizes and the two names.
    void Clear();
};

// One kind of save the game makes, so that the space a card needs can be worked out.
struct SaveRequest
{
    uint32_t mNumSaves;
    SaveInfo *mSaveInfo;

    SaveRequest() { Clear(); }
    void Clear()
    {
        mNumSaves = 0;
        mSaveInfo = nullptr;
    }
};

struct BootupCheckParams
{
    const char *mEntryNamePattern; // which entries count as the game's saves
    uint32_t mNumSaveTypes;
    SaveRequest **mSaveReqs;
    uint32_t mValidCardIds; // CardId bits to look at

    BootupCheckParams() { Clear(); }
    void Clear();
};

struct BootupCheckResults
{
    CardId mFirstGoodCard;
    bool mEntryFound;
    uint32_t mNumBlocksNeeded;

    BootupCheckResults() { Clear(); }
    void Clear();
};

struct CardInfo
{
    CardId mCardId;
    CardStatus mStatus;
    uint32_t mFreeSpace;
    uint32_t mFreeFiles;
    uint32_t mTotalSpace;
    bool mFreeSpaceOverLimit;
    bool mTotalSpaceOverLimit;

    CardInfo() { Clear(); }
    void Clear();
};

struct TimeInfo
{
    uint32_t mCreated; // seconds
    uint32_t mLastModified;
    uint32_t mLastAccessed;

    TimeInfo() { Clear(); }
    void Clear() { mCreated = mLastModified = mLastAccessed = 0; }
};

// One save found on a card. Counts as corrupted until the driver says otherwise.
struct EntryInfo
{
    const char *mName;
    CardStatus mStatus;
    uint32_t mEntryBlocks;
    uint32_t mUserDataSize;
    TimeInfo mTime;
    char mCompanyCode[2];
    char mGameCode[4];

    EntryInfo() { Clear(); }
    void Clear();
};

// The callbacks the game implements, in slot order. All run on the game's thread.
class IGameInterface
{
  public:
    // At most 4 options; with none it is a notice that needs no answer.
    virtual void ShowMessage(const char16_t *text, uint32_t numOptions, const char16_t **options) = 0;
    virtual void ClearMessage() = 0;
    virtual void BootupCheckDone(CardStatus status, BootupCheckResults results) = 0;
    virtual void SaveCheckDone(TaskResult result, CardStatus status) = 0;
    virtual void SaveDone(const char *entryName) = 0;
    // TASK_CONTINUE with both buffers set to at least the sizes, or TASK_CANCEL.
    virtual TaskStatus LoadReady(const char *entryName, uint32_t headerSize, uint32_t bodySize, void *&header,
                                 void *&body) = 0;
    virtual DataStatus CheckLoadedData(const void *body) = 0;
    virtual void LoadDone(const char *entryName) = 0;
    virtual void DeleteDone(const char *entryName) = 0;
    virtual void ClearEntries() = 0;
    virtual void FoundEntry(const EntryInfo *entry) = 0;
    virtual void FindEntriesDone(CardStatus status) = 0;
    virtual void Retry(CardStatus status) = 0;
    virtual void Failed(TaskResult result, CardStatus status) = 0;
    virtual void CardChecked(const CardInfo *info) = 0;
    virtual void SetAutosaveDone(TaskResult result, CardStatus status, AutosaveState state) = 0;
    virtual void CardRemoved() = 0;
    virtual void SetMonitorDone(CardStatus status, MonitorState state) = 0;
    virtual void CardChanged(TaskResult result, CardStatus status) = 0;
    virtual ~IGameInterface() = default;
};

class MemcardInterfaceImpl;

// The facade: one instance for the life of the program, allocated from the library allocator.
// Requests return at once; results come through IGameInterface. Game thread only.
class MemcardInterface
{
  public:
    // The first call installs the system's allocator and builds the instance; later calls return
    // it and change nothing, so that blocks are always freed by the allocator that gave them.
    static MemcardInterface *CreateInstance(Ternmc::SystemInterface *system, IGameInterface *game,
                                            const GameInfo *gameInfo);
    // The requests (ternmc_taskmanager.cpp): each returns at once and ends in its callbacks.
    void BootupCheck(const BootupCheckParams &params, uint32_t numEntries, const char *const *entryNames,
                     const char16_t *contentName);
    void Save(const char *entryName, const void *header, const void *body, const SaveInfo &saveInfo,
              const TitleInfo *titleInfo);
    // Null buffers are asked for through LoadReady; given buffers come with their sizes, and a save
    // whose parts are larger loads as corrupted.
    void Load(const char *entryName, void *header, uint32_t headerBufferSize, void *body, uint32_t bodyBufferSize,
              const char16_t *contentName, const TitleInfo *titleInfo, const char16_t *typeName);
    void Delete(const char *entryName, const char16_t *contentName);
    void FindEntries(const char *pattern, const TitleInfo *titleInfo);
    void CheckCard(CardId cardId);
    void SetAutosave(AutosaveState state, uint32_t numSaveReqs, SaveRequest *const *saveReqs, const char *entryName,
                     CardId cardId);
    void SetMonitor(MonitorState state);
    // The user's answer to the message on screen.
    void MessageDone(MessageChoices choice);
    void SetMessage(MessageState state, MessageIds ids);
    // Runs the library for one frame; the task now running.
    MemcardTask Update(uint32_t elapsedMs);
    bool IsResettable() const;

    MemcardInterfaceImpl *GetImpl() const { return mImpl; }
    // Tears the instance down (tests only: the program keeps it for its whole life).
    static void DestroyInstance();

  private:
    MemcardInterfaceImpl *mImpl = nullptr;
};

extern MemcardInterface *gInstance;
} // namespace TernmcIface
