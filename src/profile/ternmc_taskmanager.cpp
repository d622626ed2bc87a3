/*
 * Runs the game's card requests as steps in a short list of slots, one at a time. A public request
 * builds a step, which _PlaceTask starts at once or parks behind the running one; _StartTask hands
 * it to the implementation, and CompleteTask takes the outcome, calls the game back and lets
 * _NextTask choose what follows. mCurTask is the slot being worked on, while mMainTask is the
 * request that governs the list, so a monitor or a boot-up check stays the main task while other
 * steps run. Callbacks may issue new requests, so the state is moved on before most of them are
 * made. The facade's methods at the end forward to this class.
 */
#include "profile/ternmc_taskmanager.h"

#include "profile/ternmc_iface_impl.h"
#include "profile/ternmc_interface.h"

#include <cctype>
#include <cstring>
#include <new>

namespace TernmcIface
{
namespace
{
constexpr int kCompareNameLength = 31;

// Leaves a terminated string in all cases: a longer name is cut to N - 1 characters and a null one
// gives an empty string.
template <int N>
void CopyName(char (&out)[N], const char *name)
{
    std::memset(out, 0, N);
    if (name != nullptr)
        std::strncpy(out, name, N - 1);
}

// Compares at most 31 characters, so two longer names that agree that far count as equal. "Save1"
// and "SAVE1" match. The casts keep negative char values out of tolower, which isn't defined for
// them.
bool SameNameIgnoringCase(const char *a, const char *b)
{
    for (int i = 0; i < kCompareNameLength; ++i)
    {
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return false;
        if (ca == 0)
            return true;
    }
    return true;
}

// Decides between the implementation's ordinary and alternate calls for loads and finds. Either
// condition is enough.
bool WantsAlternate(const TitleInfo &title)
{
    return title.mDataFormat == FORMAT_RAW || title.mTitleType == TITLE_ALTERNATE;
}

// Puts the list header and its entries in one block, each built in place. mCount must keep this
// value for the life of the block, since _FreeLoadList works out the size to free from it. Null
// when the allocation fails.
LoadList *AllocateLoadList(uint32_t count)
{
    void *block = Ternmc::AllocateMemSize("LoadList", LoadList::BlockSize(count), 0, 0, 0);
    if (block == nullptr)
        return nullptr;
    LoadList *list = new (block) LoadList;
    list->mCount = count;
    LoadInfo *entries = list->Entries();
    for (uint32_t i = 0; i < count; ++i)
        new (&entries[i]) LoadInfo{};
    return list;
}
} // namespace

TaskManager::TaskManager(MemcardInterfaceImpl *impl, IGameInterface *game) : mMemcardImpl(impl), mIGame(game)
{
    mRecentCardInfo.Clear();
}

TaskManager::~TaskManager()
{
    _ClearTaskList();
}

// Does nothing for a step of another kind or one without a list. The pointer is cleared
// afterwards, so a second call on the same step is harmless.
void TaskManager::_FreeLoadList(McTask &task)
{
    LoadDetails *load = std::get_if<LoadDetails>(&task.mDetails);
    if (load == nullptr || load->mList == nullptr)
        return;
    // Freed with the size it was allocated with.
    Ternmc::FreeMemSize(load->mList, LoadList::BlockSize(load->mList->mCount));
    load->mList = nullptr;
    load->mCount = 0;
}

void TaskManager::_ClearTaskList()
{
    for (McTask &task : mTaskList)
    {
        // The step holds its list by plain pointer, so overwriting the step first would lose the
        // block.
        _FreeLoadList(task);
        task = McTask{};
    }
    mCurTask = 0;
}

// Forgets which guideline messages were shown. FilterGuidelinesMessage then treats the next one as
// new rather than as a repeat.
void TaskManager::_ClearOldMsgs()
{
    mLastMessageId = 0;
    mCheckingMsgShown = false;
    mWarningMsgShown = false;
}

// Ends the main task when a single request is over. A monitor or a boot-up check outlives its
// steps: _NextTask ends the boot-up check once no step is left, and SetMonitor ends the monitor.
void TaskManager::_EndRequest()
{
    if (mMainTask != TASK_MONITOR && mMainTask != TASK_BOOTUPCHECK)
        mMainTask = TASK_NONE;
}

unsigned TaskManager::_WaitingSlot() const
{
    // The slot after the running step; inside a callback, after its step has ended, the slot the
    // next-step rule looks at (past the monitor's own check, which runs again first).
    const bool running = mMemcardImpl->mActiveTask != TASK_NONE;
    // While the monitor's check runs in slot 0, the waiting slot is 1. In that check's own
    // callback mCurTask is still 0, and the test below moves the answer on to 1 as well. After a
    // step in slot 1 has ended, mCurTask is already 2 and is used as it is.
    unsigned slot = running ? mCurTask + 1 : mCurTask;
    if (!running && mMainTask == TASK_MONITOR && slot < kNumTaskSlots && mTaskList[slot].mTask == TASK_CHECKCARD)
        ++slot;
    return slot;
}

// Takes a finished step from one of the request methods. With no main task it becomes the main
// task in slot 0 and starts at once; otherwise it waits or is refused. Returns false only for a
// refusal, which the game has then already been told about.
bool TaskManager::_PlaceTask(McTask &&task)
{
    if (mMainTask == TASK_NONE)
    {
        // Removes what earlier requests left in the slots and sets mCurTask back to 0, the slot
        // filled next.
        _ClearTaskList();
        mMainTask = task.mTask;
        mTaskList[0] = std::move(task);
        _StartTask();
        return true;
    }
    // One step waits behind the running one. A request finding that place taken is refused
    // rather than replacing the step there, which would be lost unanswered.
    const unsigned slot = _WaitingSlot();
    if (slot >= kNumTaskSlots || mTaskList[slot].mTask != TASK_NONE)
    {
        // No slot will hold the refused step, so nothing else would free its list.
        _FreeLoadList(task);
        if (mIGame != nullptr)
            mIGame->Failed(RESULT_CANCELLED, STATUS_UNKNOWN);
        return false;
    }
    mTaskList[slot] = std::move(task);
    return true;
}

// Plans up to three steps: the check in slot 0, a find in slot 1 and a load in slot 2. The last
// two are added only when entry names are given. Other methods rely on these positions, notably on
// the load being in slot 2.
void TaskManager::BootupCheck(const BootupCheckParams &params, uint32_t numEntries, const char *const *entryNames,
                              const char16_t *contentName)
{
    // A boot-up check takes over from whatever is running instead of waiting behind it.
    if (mMemcardImpl->mActiveTask != TASK_NONE)
        mMemcardImpl->ClearTask();
    _ClearTaskList();
    mMainTask = TASK_BOOTUPCHECK;
    mBootupStatus = STATUS_UNKNOWN;
    mBootupResults.Clear();
    BootupCheckDetails check;
    check.mParams = params;
    mTaskList[0].mTask = TASK_BOOTUPCHECK;
    mTaskList[0].mDetails = check;
    if (numEntries > 0 && entryNames != nullptr)
    {
        FindEntriesDetails find;
        // One search over all entries serves the whole list; FoundEntry picks out the wanted names
        // as they turn up.
        CopyName(find.mPattern, ALL_ENTRIES);
        mTaskList[1].mTask = TASK_FINDENTRIES;
        mTaskList[1].mDetails = find;
        LoadDetails load;
        load.mList = AllocateLoadList(numEntries);
        // Without memory for the list there is no load step, and the boot-up check ends after the
        // find.
        if (load.mList != nullptr)
        {
            load.mCount = numEntries;
            LoadInfo *entries = load.mList->Entries();
            for (uint32_t i = 0; i < numEntries; ++i)
            {
                CopyName(entries[i].mEntryName, entryNames[i]);
                entries[i].mContentName = contentName;
                // Set later by FoundEntry for an entry that is on the card. One still false when
                // its turn comes is answered as not found without a load.
                entries[i].mTryLoad = false;
            }
            mTaskList[2].mTask = TASK_LOAD;
            mTaskList[2].mDetails = load;
        }
    }
    _StartTask();
}

// Copies the name and the title information but keeps only the addresses of the two buffers and
// the texts, which must therefore stay valid until the request has been answered, also while it
// waits behind another step.
void TaskManager::Load(const char *name, void *header, uint32_t headerSize, void *body, uint32_t bodySize,
                       const char16_t *contentName, const char16_t *typeName, const TitleInfo *titleInfo)
{
    McTask task;
    task.mTask = TASK_LOAD;
    LoadDetails load;
    load.mList = AllocateLoadList(1);
    if (load.mList == nullptr)
    {
        // Answered here because no step exists yet that CompleteTask could report on.
        if (mIGame != nullptr)
            mIGame->Failed(RESULT_FAILED, STATUS_UNKNOWN);
        return;
    }
    load.mCount = 1;
    LoadInfo &entry = load.mList->Entries()[0];
    CopyName(entry.mEntryName, name);
    entry.mContentName = contentName;
    entry.mTypeName = typeName;
    entry.mHeader = header;
    entry.mBody = body;
    entry.mHeaderSize = headerSize;
    entry.mBodySize = bodySize;
    entry.mHasTitleInfo = titleInfo != nullptr;
    if (titleInfo != nullptr)
        entry.mTitleInfo = *titleInfo;
    // No find comes before a single load, so the entry has to be marked for loading here.
    entry.mTryLoad = true;
    task.mDetails = load;
    _PlaceTask(std::move(task));
}

void TaskManager::FindEntries(const char *pattern, const TitleInfo *titleInfo)
{
    McTask task;
    task.mTask = TASK_FINDENTRIES;
    FindEntriesDetails find;
    CopyName(find.mPattern, pattern);
    find.mHasTitleInfo = titleInfo != nullptr;
    if (titleInfo != nullptr)
        find.mTitleInfo = *titleInfo;
    task.mDetails = find;
    _PlaceTask(std::move(task));
}

// The name, save information and title information are copied into the step. Header and body are
// kept by address and must outlast any wait as well as the save itself.
void TaskManager::Save(const char *name, const void *header, const void *body, const SaveInfo &saveInfo,
                       const TitleInfo *titleInfo)
{
    McTask task;
    task.mTask = TASK_SAVE;
    SaveDetails save;
    CopyName(save.mName, name);
    save.mHeader = header;
    save.mBody = body;
    save.mSaveInfo = saveInfo;
    save.mHasTitleInfo = titleInfo != nullptr;
    if (titleInfo != nullptr)
        save.mTitleInfo = *titleInfo;
    task.mDetails = save;
    _PlaceTask(std::move(task));
}

void TaskManager::Delete(uint32_t count, const char *const *names, const char16_t *contentName)
{
    McTask task;
    task.mTask = TASK_DELETE;
    DeleteDetails del;
    del.mCount = count;
    del.mNames = names;
    del.mContentName = contentName;
    // A single name is copied, so the caller's array may go once this returns. With two or more
    // names the array itself is read when the step starts and must still exist then.
    if (count >= 1 && names != nullptr)
        CopyName(del.mName, names[0]);
    task.mDetails = del;
    _PlaceTask(std::move(task));
}

void TaskManager::SetAutosave(AutosaveState state, uint32_t count, SaveRequest *const *saveReqs, const char *name,
                              CardId cardId)
{
    McTask task;
    task.mTask = TASK_SETAUTOSAVE;
    SetAutosaveDetails autosave;
    autosave.mState = state;
    autosave.mNumSaveReqs = count;
    autosave.mSaveReqs = saveReqs;
    // An absent name and an empty one look alike after the copy; this flag lets _StartTask pass
    // null again for the absent one.
    autosave.mHasName = name != nullptr;
    CopyName(autosave.mName, name);
    autosave.mCardId = cardId;
    task.mDetails = autosave;
    _PlaceTask(std::move(task));
}

// Starts a real check only when there is no main task. During any other request, the monitor
// included, the game gets mRecentCardInfo at once and the card isn't examined again for this call.
void TaskManager::CheckCard(CardId cardId)
{
    if (mMainTask != TASK_NONE)
    {
        // Answered at once from what the last check found. A request waiting behind goes, and
        // is answered as cancelled rather than dropped unanswered; a boot-up check's own steps
        // stay.
        const unsigned slot = _WaitingSlot();
        if (mMainTask != TASK_BOOTUPCHECK && slot < kNumTaskSlots && mTaskList[slot].mTask != TASK_NONE)
        {
            _FreeLoadList(mTaskList[slot]);
            mTaskList[slot] = McTask{};
            if (mIGame != nullptr)
                mIGame->Failed(RESULT_CANCELLED, STATUS_UNKNOWN);
        }
        if (mIGame != nullptr)
            mIGame->CardChecked(&mRecentCardInfo);
        return;
    }
    _ClearTaskList();
    mMainTask = TASK_CHECKCARD;
    CheckCardDetails check;
    check.mCardId = cardId;
    mTaskList[0].mTask = TASK_CHECKCARD;
    mTaskList[0].mDetails = check;
    _StartTask();
}

void TaskManager::SetMonitor(MonitorState state)
{
    mMonitorState = state;
    if (mMainTask == TASK_NONE)
    {
        // Nothing is running that could be stopped, so the answer is given directly.
        if (state == MONITOR_OFF)
        {
            if (mIGame != nullptr)
                mIGame->SetMonitorDone(mRecentCardInfo.mStatus, MONITOR_OFF);
            return;
        }
        _ClearOldMsgs();
        _ClearTaskList();
        // Makes the first finished check report through SetMonitorDone; later ones report changes
        // through CardChanged.
        mSetMonitorDoneCalled = false;
        mMainTask = TASK_MONITOR;
        CheckCardDetails check;
        check.mLastStatus = -1;
        mTaskList[0].mTask = TASK_CHECKCARD;
        mTaskList[0].mDetails = check;
        _StartTask();
        return;
    }
    if (mMainTask != TASK_MONITOR)
        return;
    if (state == MONITOR_OFF)
    {
        mMemcardImpl->ClearTask();
        // The main task is cleared before the callback below, so a request made from inside it
        // starts at once instead of being parked.
        mMainTask = TASK_NONE;
        _ClearTaskList();
        _ClearOldMsgs();
    }
    if (mIGame != nullptr)
        mIGame->SetMonitorDone(mRecentCardInfo.mStatus, mMonitorState);
}

// Starts the step in slot mCurTask, or does nothing when that is past the last slot. Steps that
// can't be carried out call CompleteTask from here and return straight away, because that call may
// already have changed the slots and started something else.
void TaskManager::_StartTask()
{
    if (mCurTask >= kNumTaskSlots)
        return;
    McTask &task = mTaskList[mCurTask];
    // The monitor's check and a boot-up check's find keep the memory: repeats stay hidden.
    const bool keepMemory = (task.mTask == TASK_FINDENTRIES && _InBootupCheck()) ||
                            (task.mTask == TASK_CHECKCARD && mMainTask == TASK_MONITOR);
    if (!keepMemory)
        _ClearOldMsgs();
    MemcardInterfaceImpl &impl = *mMemcardImpl;
    switch (task.mTask)
    {
        case TASK_CHECKCARD:
        {
            CheckCardDetails &check = std::get<CheckCardDetails>(task.mDetails);
            // The monitor passes CARD_UNKNOWN rather than a particular card. It also leaves
            // mRecentCardInfo as it was, so that CheckCard has the previous findings to answer
            // with while a new check runs.
            if (mMainTask == TASK_MONITOR)
                impl.CheckCard(CARD_UNKNOWN);
            else
            {
                mRecentCardInfo.Clear();
                impl.CheckCard(check.mCardId);
            }
            break;
        }
        case TASK_BOOTUPCHECK:
            impl.BootupCheck(std::get<BootupCheckDetails>(task.mDetails).mParams);
            break;
        case TASK_SAVECHECK:
        case TASK_SAVE:
        {
            const bool save = task.mTask == TASK_SAVE;
            SaveInfo *info = save ? &std::get<SaveDetails>(task.mDetails).mSaveInfo
                                  : &std::get<SaveCheckDetails>(task.mDetails).mSaveInfo;
            const bool hasTitle = save ? std::get<SaveDetails>(task.mDetails).mHasTitleInfo
                                       : std::get<SaveCheckDetails>(task.mDetails).mHasTitleInfo;
            const TitleInfo &title = save ? std::get<SaveDetails>(task.mDetails).mTitleInfo
                                          : std::get<SaveCheckDetails>(task.mDetails).mTitleInfo;
            // A step without title information passes this test and is written normally.
            if (hasTitle && title.mDataFormat != FORMAT_LAYER2)
            {
                // Only the library's own format is written: refused at once, never left waiting.
                CompleteTask(RESULT_FAILED, STATUS_UNKNOWN, CompleteData{});
                return;
            }
            if (save)
            {
                SaveDetails &s = std::get<SaveDetails>(task.mDetails);
                impl.Save(s.mName, s.mHeader, s.mBody, *info);
            }
            else
            {
                SaveRequest request;
                request.mNumSaves = 1;
                request.mSaveInfo = info;
                SaveRequest *requests[1] = {&request};
                impl.SaveCheck(std::get<SaveCheckDetails>(task.mDetails).mName, 1, requests);
            }
            break;
        }
        case TASK_LOAD:
        {
            LoadDetails &load = std::get<LoadDetails>(task.mDetails);
            if (load.mList == nullptr || load.mNext >= load.mCount)
            {
                CompleteTask(RESULT_FAILED, STATUS_ENTRY_NOT_FOUND, CompleteData{});
                return;
            }
            // mNext moves on before the entry is loaded. When the step completes it is therefore
            // the number of entries handed out so far, which is what _CompleteLoad compares with
            // mCount.
            LoadInfo &entry = load.mList->Entries()[load.mNext++];
            // The boot-up find didn't see this name. The entry fails on its own, and the list then
            // goes on to the next one.
            if (!entry.mTryLoad)
            {
                CompleteData data;
                data.mName = entry.mEntryName;
                CompleteTask(RESULT_FAILED, STATUS_ENTRY_NOT_FOUND, data);
                return;
            }
            if (entry.mHasTitleInfo && WantsAlternate(entry.mTitleInfo))
                impl.LoadAlternate(entry.mEntryName, entry.mHeader, entry.mHeaderSize, entry.mBody, entry.mBodySize,
                                   entry.mContentName, entry.mTypeName, entry.mTitleInfo);
            else
                impl.Load(entry.mEntryName, entry.mHeader, entry.mHeaderSize, entry.mBody, entry.mBodySize,
                          entry.mContentName, entry.mTypeName);
            break;
        }
        case TASK_DELETE:
        {
            DeleteDetails &del = std::get<DeleteDetails>(task.mDetails);
            // A count of 0 or 1 uses the name copied into the step; a larger one uses the caller's
            // array.
            if (del.mCount <= 1)
                impl.Delete(del.mName, del.mContentName);
            else
                impl.DeleteMultiple(del.mCount, del.mNames, del.mContentName);
            break;
        }
        case TASK_FINDENTRIES:
        {
            FindEntriesDetails &find = std::get<FindEntriesDetails>(task.mDetails);
            if (find.mHasTitleInfo && WantsAlternate(find.mTitleInfo))
                impl.FindEntriesAlternate(find.mPattern, find.mTitleInfo);
            else
                impl.FindEntries(find.mPattern);
            break;
        }
        case TASK_SETAUTOSAVE:
        {
            SetAutosaveDetails &a = std::get<SetAutosaveDetails>(task.mDetails);
            impl.SetAutosave(a.mState, a.mNumSaveReqs, a.mSaveReqs, a.mHasName ? a.mName : nullptr, a.mCardId);
            break;
        }
        default:
            break;
    }
}

// More than a test: it also records the quiet second half of a two-part change. It reads the last
// status from the monitor's check in slot 0 and returns false when that slot holds no such step.
bool TaskManager::_HasStatusChanged(CardStatus status)
{
    CheckCardDetails *monitor = std::get_if<CheckCardDetails>(&mTaskList[0].mDetails);
    if (monitor == nullptr)
        return false;
    const int last = monitor->mLastStatus;
    if (last == STATUS_CARD_CHANGED)
    {
        // The new card has settled. After STATUS_CARD_CHANGED has been reported, STATUS_OK is
        // recorded without another report; any other status, a second change included, counts as
        // new.
        if (status == STATUS_OK)
        {
            monitor->mLastStatus = status;
            return false;
        }
        return true;
    }
    if (last == STATUS_CARD_REMOVED)
    {
        // The same for a removal: the STATUS_NO_CARD that follows it tells the game nothing new.
        if (status == STATUS_NO_CARD)
        {
            monitor->mLastStatus = status;
            return false;
        }
        return true;
    }
    return status != last;
}

// Lets the outcome of a load, save or other step count as an observation of the card while the
// monitor is on. The status is stored before the callback, so the monitor's next check doesn't
// report it again.
void TaskManager::_ReportToMonitor(TaskResult result, CardStatus status)
{
    if (mMainTask != TASK_MONITOR || !_HasStatusChanged(status))
        return;
    if (CheckCardDetails *monitor = std::get_if<CheckCardDetails>(&mTaskList[0].mDetails))
        monitor->mLastStatus = status;
    if (mIGame != nullptr)
        mIGame->CardChanged(result, status);
}

// Serves both a single check and the monitor's repeating one. A single check ends its request here
// unless it is to be retried, while the monitor's goes on until it is switched off.
void TaskManager::_CompleteCheckCard(TaskResult result, CardStatus status, const CompleteData &data)
{
    if (data.mCardInfo != nullptr)
        mRecentCardInfo = *data.mCardInfo;
    if (mMainTask != TASK_MONITOR)
    {
        // mCurTask stays where it is, so _NextTask starts the same check again.
        if (result == RESULT_RETRY)
        {
            if (mIGame != nullptr)
                mIGame->Retry(status);
            _ClearOldMsgs();
            return;
        }
        mMainTask = TASK_NONE;
        // Both changes come before the callback. A request made inside it sets mCurTask back to 0,
        // and an increment after that would step past the new request.
        ++mCurTask;
        if (mIGame != nullptr)
            mIGame->CardChecked(&mRecentCardInfo);
        return;
    }
    CheckCardDetails &monitor = std::get<CheckCardDetails>(mTaskList[0].mDetails);
    if (!mSetMonitorDoneCalled)
    {
        if (result != RESULT_RETRY)
        {
            // The first check only sets the starting point, so a card that counts as changed at
            // this moment is given to the game as STATUS_OK.
            const CardStatus reported = status == STATUS_CARD_CHANGED ? STATUS_OK : status;
            monitor.mLastStatus = reported;
            if (result == RESULT_CANCELLED)
            {
                mMonitorState = MONITOR_ON_USER_CANCELLED;
                // The cancellation has been reported with this answer; the flag keeps later checks
                // from reporting it again while the status stays the same.
                mCancelledCardChangedCalled = true;
            }
            mSetMonitorDoneCalled = true;
            if (mIGame != nullptr)
                mIGame->SetMonitorDone(reported, mMonitorState);
        }
    }
    else
    {
        if (_HasStatusChanged(status))
        {
            monitor.mLastStatus = status;
            mCancelledCardChangedCalled = false;
            if (mIGame != nullptr)
                mIGame->CardChanged(result, status);
        }
        else if (result == RESULT_CANCELLED && !mCancelledCardChangedCalled)
        {
            // A cancellation with an unchanged status is reported once, until a changed status
            // clears the flag.
            mCancelledCardChangedCalled = true;
            if (mIGame != nullptr)
                mIGame->CardChanged(RESULT_CANCELLED, status);
        }
        if (result == RESULT_CANCELLED)
            mCancelledCardChangedCalled = true;
        else
        {
            // The check ended without a cancellation, so messages hidden as repeats may appear
            // again.
            mLastMessageId = 0;
            mWarningMsgShown = false;
        }
    }
    if (mMainTask != TASK_MONITOR)
        return; // a callback switched the monitor off
    if (result == RESULT_RETRY)
        _ClearOldMsgs();
    else if (mCurTask + 1 < kNumTaskSlots && mTaskList[mCurTask + 1].mTask != TASK_NONE)
        ++mCurTask;
}

// Stores the outcome for the final BootupCheckDone and decides whether the find and load still
// make sense. No callback is made here.
void TaskManager::_CompleteBootupCheck(CardStatus status, const CompleteData &data)
{
    mBootupStatus = status;
    if (data.mResults != nullptr)
        mBootupResults = *data.mResults;
    if (BootupCheckDetails *check = std::get_if<BootupCheckDetails>(&mTaskList[0].mDetails))
    {
        check->mStatus = status;
        check->mResults = mBootupResults;
    }
    // Has to come before the next step starts, so that the chosen card is already the active one
    // during the find and the load.
    if (mBootupResults.mFirstGoodCard != CARD_UNKNOWN)
        mMemcardImpl->SetActiveCard(mBootupResults.mFirstGoodCard);
    // Too little free space doesn't prevent reading, so STATUS_INSUFFICIENT_SPACE keeps the
    // autoload as STATUS_OK does.
    if (status != STATUS_OK && status != STATUS_INSUFFICIENT_SPACE && mTaskList[2].mTask == TASK_LOAD)
    {
        // A failed check drops the planned autoload.
        _FreeLoadList(mTaskList[2]);
        // With both slots empty, the increment below leads to slot 1 and _NextTask finishes the
        // boot-up check.
        mTaskList[1] = McTask{};
        mTaskList[2] = McTask{};
    }
    ++mCurTask;
}

void TaskManager::_CompleteFindEntries(TaskResult result, CardStatus status)
{
    if (result == RESULT_SUCCESS)
    {
        const bool bootup = _InBootupCheck();
        ++mCurTask;
        if (bootup)
        {
            if (LoadDetails *load = std::get_if<LoadDetails>(&mTaskList[2].mDetails); load && load->mList)
            {
                // One past the last entry to be loaded: with entries 0 and 1 marked out of three
                // it becomes 2, and with none marked it stays 0.
                load->mLastFound = 0;
                for (uint32_t i = 0; i < load->mCount; ++i)
                    if (load->mList->Entries()[i].mTryLoad)
                        load->mLastFound = i + 1;
            }
            // The find was internal to the boot-up check, so the game gets no FindEntriesDone for
            // it.
            return;
        }
        _EndRequest();
        if (mIGame != nullptr)
            mIGame->FindEntriesDone(status);
        return;
    }
    if (result == RESULT_RETRY)
    {
        if (_InBootupCheck() && mCurTask > 0)
            mCurTask = 0;
        if (mIGame != nullptr)
            mIGame->Retry(status);
        _ClearOldMsgs();
        return;
    }
    const bool bootup = _InBootupCheck();
    // No callback in this case. The status is kept for BootupCheckDone, and the planned load still
    // takes its turn.
    if (bootup)
        mBootupStatus = status;
    ++mCurTask;
    if (!bootup)
    {
        _EndRequest();
        if (mIGame != nullptr)
            mIGame->Failed(result, status);
    }
}

// One load step can cover several entries, and this runs after each of them. While entries are
// left, mCurTask stays on the step and _NextTask starts it again for the next one; with the last
// entry the list is freed and the step is over. The game hears about each entry separately,
// through LoadDone or Failed.
void TaskManager::_CompleteLoad(TaskResult result, CardStatus status, const CompleteData &data)
{
    McTask &task = mTaskList[mCurTask];
    LoadDetails &load = std::get<LoadDetails>(task.mDetails);
    const bool bootup = _InBootupCheck();
    if (result == RESULT_SUCCESS)
    {
        if (load.mNext >= load.mCount)
        {
            _FreeLoadList(task);
            ++mCurTask;
        }
        _EndRequest();
        if (mIGame != nullptr)
            mIGame->LoadDone(data.mName);
        return;
    }
    // FoundEntry only ever sets these marks. Without clearing them, an entry seen on the previous
    // card would be tried on a new card that lacks it.
    auto clearTryLoad = [&]
    {
        for (uint32_t i = 0; load.mList != nullptr && i < load.mCount; ++i)
            load.mList->Entries()[i].mTryLoad = false;
    };
    if (result == RESULT_RETRY)
    {
        if (bootup)
        {
            load.mLastFound = 0;
            // Back to the card check in slot 0. The list is kept, since the same names are wanted
            // again.
            mCurTask = 0;
            clearTryLoad();
        }
        // A single load goes back by one, from 1 to 0, so that the same entry is handed out again.
        // A boot-up load begins its list afresh.
        load.mNext = bootup ? 0 : (load.mNext > 0 ? load.mNext - 1 : 0);
        if (mIGame != nullptr)
            mIGame->Retry(status);
        _ClearOldMsgs();
        return;
    }
    if (bootup)
    {
        const bool cardGone = status == STATUS_NO_CARD || status == STATUS_CARD_REMOVED ||
                              status == STATUS_CARD_UNFORMATTED || status == STATUS_WRONG_DEVICE;
        // There is no usable card for the remaining entries, so the rest of the list is given up.
        if (cardGone || (status == STATUS_CARD_CHANGED && result == RESULT_CANCELLED))
        {
            _FreeLoadList(task);
            ++mCurTask;
        }
        else if (status == STATUS_CARD_CHANGED)
        {
            _ClearOldMsgs();
            // From the load in slot 2 back to the find in slot 1: the new card is searched before
            // anything is loaded from it.
            if (mCurTask > 0)
                --mCurTask;
            load.mNext = 0;
            load.mLastFound = 0;
            clearTryLoad();
        }
        else
        {
            _ClearOldMsgs();
            // A failure of this entry alone doesn't stop the others; the step ends only when the
            // list is used up.
            if (load.mNext >= load.mCount)
            {
                _FreeLoadList(task);
                ++mCurTask;
            }
        }
        mBootupStatus = status;
    }
    else
    {
        _FreeLoadList(task);
        ++mCurTask;
    }
    _EndRequest();
    if (mIGame != nullptr)
        mIGame->Failed(result, status);
}

// Takes the outcome of the step in slot mCurTask, from the implementation or from _StartTask
// itself. The game's callbacks come first, then the monitor's report, then the choice of the next
// step. On RESULT_RETRY mCurTask isn't moved on, so the step, or for a boot-up check an earlier
// one, runs again.
void TaskManager::CompleteTask(TaskResult result, CardStatus status, const CompleteData &data)
{
    if (mCurTask >= kNumTaskSlots)
        return;
    // Copied out because a callback may empty or refill the slot before the kind is needed again
    // below.
    const MemcardTask kind = mTaskList[mCurTask].mTask;
    // What the monitor is told, which can differ from what the game is told. A missing or damaged
    // entry says nothing bad about the card, so such results count as STATUS_OK for the monitor.
    CardStatus monitorStatus = status;
    switch (kind)
    {
        case TASK_CHECKCARD:
            _CompleteCheckCard(result, status, data);
            break;
        case TASK_BOOTUPCHECK:
            _CompleteBootupCheck(status, data);
            break;
        case TASK_SAVECHECK:
            if (result == RESULT_RETRY)
            {
                if (mIGame != nullptr)
                    mIGame->Retry(status);
                _ClearOldMsgs();
                break;
            }
            // The step is closed before the callback, so that a request made inside it finds no
            // main task and starts at once, unless the monitor or a boot-up check is in charge.
            ++mCurTask;
            _EndRequest();
            if (mIGame != nullptr)
                mIGame->SaveCheckDone(result, status);
            break;
        case TASK_SAVE:
        case TASK_DELETE:
            if (result == RESULT_RETRY)
            {
                if (mIGame != nullptr)
                    mIGame->Retry(status);
                _ClearOldMsgs();
                break;
            }
            ++mCurTask;
            _EndRequest();
            if (kind == TASK_DELETE)
            {
                if (status == STATUS_ENTRY_NOT_FOUND)
                    monitorStatus = STATUS_OK;
                if (result == RESULT_CANCELLED)
                    mCheckingMsgShown = true;
            }
            if (mIGame != nullptr)
            {
                if (result != RESULT_SUCCESS)
                    mIGame->Failed(result, status);
                else if (kind == TASK_SAVE)
                    mIGame->SaveDone(data.mName);
                else
                    mIGame->DeleteDone(data.mName);
            }
            break;
        case TASK_FINDENTRIES:
            if (status == STATUS_ENTRY_NOT_FOUND)
                monitorStatus = STATUS_OK;
            _CompleteFindEntries(result, status);
            break;
        case TASK_LOAD:
            if (status == STATUS_ENTRY_CORRUPTED || status == STATUS_ENTRY_NOT_FOUND || status == STATUS_ENTRY_DELETED)
                monitorStatus = STATUS_OK;
            _CompleteLoad(result, status, data);
            break;
        case TASK_SETAUTOSAVE:
            if (result == RESULT_RETRY)
            {
                if (mIGame != nullptr)
                    mIGame->Retry(status);
                _ClearOldMsgs();
                break;
            }
            ++mCurTask;
            _EndRequest();
            if (mIGame != nullptr)
                mIGame->SetAutosaveDone(result, status, data.mAutosaveState);
            break;
        default:
            // An empty slot has nothing to complete, so neither the monitor nor the next step is
            // touched.
            return;
    }
    // A card check has already done its own reporting to the monitor in _CompleteCheckCard.
    if (kind != TASK_CHECKCARD)
        _ReportToMonitor(result, monitorStatus);
    // The next step may fail inside _StartTask and complete within this call, so calls can nest:
    // three boot-up names that aren't on the card are answered one inside the other.
    _NextTask();
}

// Picks what runs after a step: the step in the current slot if there is one, otherwise the
// monitor's check again, the end of the boot-up check, or nothing.
void TaskManager::_NextTask()
{
    if (mMemcardImpl->mActiveTask != TASK_NONE)
        return; // a callback started a request of its own
    if (mCurTask < kNumTaskSlots && mTaskList[mCurTask].mTask != TASK_NONE)
    {
        // A step that waited behind an ended request is a request of its own now.
        if (mMainTask == TASK_NONE)
            mMainTask = mTaskList[mCurTask].mTask;
        _StartTask();
        return;
    }
    if (mMainTask == TASK_MONITOR)
    {
        // Starts at 1 because slot 0 holds the monitor's check with its last status. Clearing that
        // too would lose the value that new checks are compared with.
        for (unsigned i = 1; i < kNumTaskSlots; ++i)
        {
            _FreeLoadList(mTaskList[i]);
            mTaskList[i] = McTask{};
        }
        mCurTask = 0;
        _StartTask();
        return;
    }
    if (mMainTask == TASK_BOOTUPCHECK)
    {
        // Cleared before the callback, which may start a request of its own.
        mMainTask = TASK_NONE;
        if (mIGame != nullptr)
            mIGame->BootupCheckDone(mBootupStatus, mBootupResults);
        return;
    }
    mMainTask = TASK_NONE;
}

// Receives each entry a find comes across. In a boot-up check it marks the matching names of the
// load in slot 2 and tells the game nothing; otherwise the entry goes straight to the game.
void TaskManager::FoundEntry(const EntryInfo &entry)
{
    if (_InBootupCheck())
    {
        LoadDetails *load = std::get_if<LoadDetails>(&mTaskList[2].mDetails);
        for (uint32_t i = 0; load != nullptr && load->mList != nullptr && i < load->mCount; ++i)
        {
            LoadInfo &info = load->mList->Entries()[i];
            // The loop goes on after a match, so a name listed twice is marked both times.
            if (entry.mName != nullptr && SameNameIgnoringCase(info.mEntryName, entry.mName))
                info.mTryLoad = true;
        }
        return;
    }
    if (mIGame != nullptr)
        mIGame->FoundEntry(&entry);
}

void TaskManager::ClearEntries()
{
    // Passed on only when a find is the main task. A boot-up check's find has shown the game no
    // entries to clear.
    if (mMainTask == TASK_FINDENTRIES && mIGame != nullptr)
        mIGame->ClearEntries();
}

// --- The facade's requests, forwarded unchanged ---

void MemcardInterface::BootupCheck(const BootupCheckParams &params, uint32_t numEntries, const char *const *entryNames,
                                   const char16_t *contentName)
{
    mImpl->mTaskManager->BootupCheck(params, numEntries, entryNames, contentName);
}

void MemcardInterface::Save(const char *entryName, const void *header, const void *body, const SaveInfo &saveInfo,
                            const TitleInfo *titleInfo)
{
    mImpl->mTaskManager->Save(entryName, header, body, saveInfo, titleInfo);
}

void MemcardInterface::Load(const char *entryName, void *header, uint32_t headerBufferSize, void *body,
                            uint32_t bodyBufferSize, const char16_t *contentName, const TitleInfo *titleInfo,
                            const char16_t *typeName)
{
    // The manager takes the title information last, after both texts, unlike this method. It goes
    // through FilterTitleInfo first, so what arrives may differ from what the caller gave.
    mImpl->mTaskManager->Load(entryName, header, headerBufferSize, body, bodyBufferSize, contentName, typeName,
                              MemcardInterfaceImpl::FilterTitleInfo(titleInfo));
}

void MemcardInterface::Delete(const char *entryName, const char16_t *contentName)
{
    // A local array is enough here: with a count of 1 the manager copies the name before it
    // returns.
    const char *names[1] = {entryName};
    mImpl->mTaskManager->Delete(1, names, contentName);
}

void MemcardInterface::FindEntries(const char *pattern, const TitleInfo *titleInfo)
{
    mImpl->mTaskManager->FindEntries(pattern, MemcardInterfaceImpl::FilterTitleInfo(titleInfo));
}

void MemcardInterface::CheckCard(CardId cardId)
{
    mImpl->mTaskManager->CheckCard(cardId);
}

void MemcardInterface::SetAutosave(AutosaveState state, uint32_t numSaveReqs, SaveRequest *const *saveReqs,
                                   const char *entryName, CardId cardId)
{
    mImpl->mTaskManager->SetAutosave(state, numSaveReqs, saveReqs, entryName, cardId);
}

void MemcardInterface::SetMonitor(MonitorState state)
{
    // The state is kept in the implementation as well as in the manager, and set there first
    // because the manager may start a check or call the game back at once.
    mImpl->mMonitorState = state;
    mImpl->mTaskManager->SetMonitor(state);
}

// Returns a mask of what to hide in a guideline message, 0 for nothing. It also remembers the
// message, so the answer depends on the order of calls and on when _ClearOldMsgs last ran. For a
// card check as the main task the mask is 0.
uint32_t TaskManager::FilterGuidelinesMessage(const Ternmc::Message &message)
{
    const unsigned id = message.info.trc.mMsgId;
    uint32_t hidden = 0;
    if (mMainTask == TASK_BOOTUPCHECK)
    {
        // The status is one of the worker's codes, not a public one, hence the qualified name.
        hidden = message.mCardStatus == Ternmc::STATUS_FILE_NOT_FOUND ? 0x9000u : 0x1000u;
        // The first message 31 only sets the flag, and later messages get the extra bit: 0x1000
        // becomes 0x3000, and 0x9000 becomes 0xB000.
        if (mWarningMsgShown)
            hidden |= 0x2000u;
        else if (id == 31)
            mWarningMsgShown = true;
    }
    else if (mMainTask != TASK_CHECKCARD)
    {
        // Hides a part only on repetition: the first message 14 gives 0, and a second one straight
        // after it gives 2. Message 16 counts as a repeat after 34 too, and then gives 4.
        if (id == 14 && mLastMessageId == 14)
            hidden = 2;
        else if ((id == 16 && (mLastMessageId == 16 || mLastMessageId == 34)) || (id == 15 && mLastMessageId == 15) ||
                 (id == 17 && mLastMessageId == 17))
            hidden = 4;
    }
    // Stored after the comparisons above, which need the previous id, and for each main task, even
    // where the id played no part in the mask.
    mLastMessageId = id;
    return hidden;
}
} // namespace TernmcIface
