#pragma once
// TernmcIface::TaskManager: turns each public card request into at most three steps, starts one
// at a time on the interface implementation, receives each step's outcome in CompleteTask, tells
// the game, and picks the next step. A request made while another runs waits in the slot after the
// running step; one made while a step already waits there is refused with
// Failed(RESULT_CANCELLED), never dropped silently, and mCurTask never moves below slot 0. The load list of a load step is one block from the library allocator, freed
// with the size it was allocated with. Owned by the implementation; game thread only.
#include "profile/ternmc_iface.h"

#include <cstdint>
#include <variant>

namespace Ternmc
{
struct Message;
}

namespace TernmcIface
{
class MemcardInterfaceImpl;

constexpr int kTaskNameSize = 64;
constexpr int kNumTaskSlots = 3;

// One entry of a load list.
struct LoadInfo
{
    char mEntryName[kTaskNameSize];
    const char16_t *mContentName;
    const char16_t *mTypeName;
    void *mHeader; // caller buffers, may be null
    void *mBody;
    uint32_t mHeaderSize; // their sizes
    uint32_t mBodySize;
    TitleInfo mTitleInfo;
    bool mHasTitleInfo;
    bool mTryLoad; // the entry is to be loaded
};

// The load list's block: the count, then the entries.
struct alignas(LoadInfo) LoadList
{
    uint32_t mCount;
    LoadInfo *Entries() { return reinterpret_cast<LoadInfo *>(this + 1); }
    static unsigned int BlockSize(uint32_t count) { return unsigned(sizeof(LoadList) + count * sizeof(LoadInfo)); }
};
static_assert(sizeof(LoadList) % alignof(LoadInfo) == 0, "entries follow the count aligned");

struct CheckCardDetails
{
    CardId mCardId = CARD_UNKNOWN;
    int mLastStatus = -1; // the monitor's last status seen
};
struct BootupCheckDetails
{
    BootupCheckParams mParams;
    int mStatus = -1;
    BootupCheckResults mResults;
};
struct SaveCheckDetails
{
    char mName[kTaskNameSize] = {};
    SaveInfo mSaveInfo;
    TitleInfo mTitleInfo;
    bool mHasTitleInfo = false;
};
struct SaveDetails
{
    char mName[kTaskNameSize] = {};
    const void *mHeader = nullptr;
    const void *mBody = nullptr;
    SaveInfo mSaveInfo;
    TitleInfo mTitleInfo;
    bool mHasTitleInfo = false;
};
struct LoadDetails
{
    uint32_t mCount = 0;
    uint32_t mNext = 0;      // the next entry to start
    uint32_t mLastFound = 0; // one more than the last entry found on the card
    LoadList *mList = nullptr;
};
struct DeleteDetails
{
    uint32_t mCount = 0;
    char mName[kTaskNameSize] = {}; // count 1
    const char *const *mNames = nullptr;
    const char16_t *mContentName = nullptr;
};
struct FindEntriesDetails
{
    char mPattern[kTaskNameSize] = {};
    TitleInfo mTitleInfo;
    bool mHasTitleInfo = false;
};
struct SetAutosaveDetails
{
    AutosaveState mState = AUTOSAVE_DISABLE;
    uint32_t mNumSaveReqs = 0;
    SaveRequest *const *mSaveReqs = nullptr;
    char mName[kTaskNameSize] = {};
    bool mHasName = false;
    CardId mCardId = CARD_UNKNOWN;
};

// One step: its kind and the details of that kind.
struct McTask
{
    MemcardTask mTask = TASK_NONE;
    std::variant<std::monostate, CheckCardDetails, BootupCheckDetails, SaveCheckDetails, SaveDetails, LoadDetails,
                 DeleteDetails, FindEntriesDetails, SetAutosaveDetails>
        mDetails;
};

// What a finished step passes with its outcome, as its kind needs.
struct CompleteData
{
    const char *mName = nullptr;
    const CardInfo *mCardInfo = nullptr;
    const BootupCheckResults *mResults = nullptr;
    AutosaveState mAutosaveState = AUTOSAVE_DISABLE;
};

class TaskManager
{
  public:
    TaskManager(MemcardInterfaceImpl *impl, IGameInterface *game);
    ~TaskManager();
    TaskManager(const TaskManager &) = delete;
    TaskManager &operator=(const TaskManager &) = delete;

    void BootupCheck(const BootupCheckParams &params, uint32_t numEntries, const char *const *entryNames,
                     const char16_t *contentName);
    void Load(const char *name, void *header, uint32_t headerSize, void *body, uint32_t bodySize,
              const char16_t *contentName, const char16_t *typeName, const TitleInfo *titleInfo);
    void FindEntries(const char *pattern, const TitleInfo *titleInfo);
    void Save(const char *name, const void *header, const void *body, const SaveInfo &saveInfo,
              const TitleInfo *titleInfo);
    void Delete(uint32_t count, const char *const *names, const char16_t *contentName);
    void SetAutosave(AutosaveState state, uint32_t count, SaveRequest *const *saveReqs, const char *name,
                     CardId cardId);
    void CheckCard(CardId cardId);
    void SetMonitor(MonitorState state);

    void CompleteTask(TaskResult result, CardStatus status, const CompleteData &data);
    void FoundEntry(const EntryInfo &entry);
    void ClearEntries();
    uint32_t FilterGuidelinesMessage(const Ternmc::Message &message);

    MemcardTask MainTask() const { return mMainTask; }
    unsigned CurrentSlot() const { return mCurTask; }
    const McTask &Slot(unsigned i) const { return mTaskList[i]; }

  private:
    // Places a step by the placement rule; false when it was refused.
    bool _PlaceTask(McTask &&task);
    unsigned _WaitingSlot() const;
    void _StartTask();
    void _ClearTaskList();
    void _ClearOldMsgs();
    void _FreeLoadList(McTask &task);
    void _EndRequest();
    void _NextTask();
    bool _HasStatusChanged(CardStatus status);
    void _CompleteCheckCard(TaskResult result, CardStatus status, const CompleteData &data);
    void _CompleteBootupCheck(CardStatus status, const CompleteData &data);
    void _CompleteFindEntries(TaskResult result, CardStatus status);
    void _CompleteLoad(TaskResult result, CardStatus status, const CompleteData &data);
    // The monitor's comparison after a step: the status with the step's neutral ones as OK.
    void _ReportToMonitor(TaskResult result, CardStatus status);
    bool _InBootupCheck() const { return mMainTask == TASK_BOOTUPCHECK; }

    MemcardInterfaceImpl *mMemcardImpl;
    IGameInterface *mIGame;
    McTask mTaskList[kNumTaskSlots];
    unsigned mCurTask = 0;
    MemcardTask mMainTask = TASK_NONE;
    MonitorState mMonitorState = MONITOR_OFF;
    bool mCheckingMsgShown = false;
    bool mWarningMsgShown = false;
    unsigned mLastMessageId = 0;
    bool mSetMonitorDoneCalled = false;
    CardInfo mRecentCardInfo;
    bool mCancelledCardChangedCalled = false;
    // The boot-up check's outcome, kept apart from the list it may clear.
    CardStatus mBootupStatus = STATUS_UNKNOWN;
    BootupCheckResults mBootupResults;
};
} // namespace TernmcIface
