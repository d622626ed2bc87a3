#include "profile/ternmc_gc_interface.h"

#include "profile/ternmc_locale.h"

#include <cstring>
#include <new>

namespace Ternmc
{
IThread *gInterfaceThread = nullptr;
IMutex *gInterfaceMutex = nullptr;

GCDriver *GCInterface::mpDriver = nullptr;
TaskManager GCInterface::mTaskManager;
TaskTrcStartGame GCInterface::mTaskTrcStartGame;
TaskTrcCardExists GCInterface::mTaskTrcCardExists;
TaskTrcGetCardInfo GCInterface::mTaskTrcGetCardInfo;
TaskTrcLoadFile GCInterface::mTaskTrcLoadFile;
TaskTrcSaveFile GCInterface::mTaskTrcSaveFile;
TaskTrcDeleteFile GCInterface::mTaskTrcDeleteFile;
TaskTrcListFiles GCInterface::mTaskTrcListFiles;
TaskTrcMount GCInterface::mTaskTrcMount;
TaskTrcFormat GCInterface::mTaskTrcFormat;
TaskShowCardStatusMsg GCInterface::mTaskShowCardStatusMsg;
TaskTrcCheckSpace GCInterface::mTaskTrcCheckSpace;
TaskCardExists GCInterface::mTaskCardExists;
TaskGetCardInfo GCInterface::mTaskGetCardInfo;
TaskMount GCInterface::mTaskMount;
TaskUnmount GCInterface::mTaskUnmount;
TaskOpen GCInterface::mTaskOpen;
TaskClose GCInterface::mTaskClose;
TaskRead GCInterface::mTaskRead;
TaskWrite GCInterface::mTaskWrite;
TaskSeek GCInterface::mTaskSeek;
TaskFlush GCInterface::mTaskFlush;
TaskDelete GCInterface::mTaskDelete;
TaskSetAttribute GCInterface::mTaskSetAttribute;
TaskFind GCInterface::mTaskFind;
GCMessage GCInterface::mTaskMsg;
std::atomic<GCMessage *> GCInterface::mpNewTaskMsg{nullptr};
LibMessage GCInterface::mRefusedAnswers[kMaxNestedTasks];
int GCInterface::mNumRefusedAnswers = 0;
GCMessage GCInterface::mRefusedMsg;
UserMessage GCInterface::mUserMsg = UMSG_NONE;
MessageTimer GCInterface::mMsgTimer;
std::atomic<bool> GCInterface::mExitThread{false};
BlockCalculatorImp GCInterface::mBlockCalculator;
FindResult GCInterface::mFindResult;
FindInfoStruct GCInterface::mFindInfo{};
char16_t GCInterface::mCardName[kCardNameUnits];

namespace
{
constexpr CardID kSlotA = {0, NGCSD_LIBRARY};

} // namespace

bool IsPublicTrcTask(TaskID id)
{
    return (id >= TID_TRC_STARTGAME && id <= TID_TRC_DELETEFILE) || id == TID_TRC_LISTFILES;
}

void Task::Init(bool)
{
    mState = TS_START;
    mSubstate = TS_START;
}

void GcTask::Init(bool notifyUser)
{
    Task::Init(notifyUser);
    mCardID = CardID{0, NGCSD_LIBRARY};
    mTaskResult = RESULT_UNKNOWN;
    mCardStatus = STATUS_UNKNOWN;
    mNotifyUser = notifyUser;
}

void TaskTrc::Init(bool notifyUser)
{
    Clear();
    GcTask::Init(notifyUser);
}

void TaskTrc::Clear()
{
    TaskTrc::mFileHandle = nullptr;
    mMounted = false;
    mFileOpened = false;
}

void TaskTrcStartGame::Clear()
{
    TaskTrc::Clear();
    mInfo = StartGameInfo{};
    mSlotStatus[0] = STATUS_UNKNOWN;
    mSlotStatus[1] = STATUS_UNKNOWN;
}

void TaskTrcGetCardInfo::Clear()
{
    TaskTrc::Clear();
    mCardInfo = DetailInfo::CardInfo{};
}

void TaskTrcLoadFile::Clear()
{
    TaskTrc::Clear();
    mFileInfo = FileInfo{};
    mFileFound = false;
}

void TaskTrcSaveFile::Clear()
{
    TaskTrc::Clear();
    mFileInfo = FileInfo{};
    mFileHandle = nullptr;
    mFileFound = false;
    mFileName = nullptr;
    mBlocksNeeded = 0;
    mFilesNeeded = 0;
}

void TaskTrcDeleteFile::Clear()
{
    TaskTrc::Clear();
    mFileInfo = FileInfo{};
    mFileFound = false;
}

void TaskTrcListFiles::Clear()
{
    TaskTrc::Clear();
    mFileInfo = FileInfo{};
    mNumFilesFound = 0;
    mListingStarted = false;
}

void FindResult::Clear()
{
    mMsg.Clear();
    std::memset(fileName, 0, sizeof(fileName));
}

bool TaskManager::StartTask(Task *task)
{
    if (mCurrentTask != nullptr)
    {
        // Refused rather than losing the running task, which a full stack could not keep.
        if (mTaskStack.mNumTasks >= kMaxNestedTasks)
            return false;
        mTaskStack.mBuf[mTaskStack.mNumTasks++] = mCurrentTask;
    }
    task->mState = TS_START;
    task->mSubstate = TS_START;
    mCurrentTask = task;
    if (IsPublicTrcTask(task->mID))
        ++mPublicTrcFunctionRefcount;
    return true;
}

void TaskManager::EndTask(Task *task)
{
    mCurrentTask = mTaskStack.mNumTasks > 0 ? mTaskStack.mBuf[--mTaskStack.mNumTasks] : nullptr;
    if (task != nullptr && IsPublicTrcTask(task->mID))
        --mPublicTrcFunctionRefcount;
}

void TaskManager::Reset()
{
    mCurrentTask = nullptr;
    mTaskStack.mNumTasks = 0;
    mPublicTrcFunctionRefcount = 0;
}

void MessageTimer::Start(uint32_t seconds)
{
    mIsActive = true;
    mNumTicksElapsed = 0;
    mNumTicksToExpire = seconds * 1000;
}

bool MessageTimer::IsExpired()
{
    if (!mIsActive)
        return true;
    if (mNumTicksElapsed > mNumTicksToExpire)
    {
        mIsActive = false;
        return true;
    }
    return false;
}

Interface *Interface::CreateInstance(const SystemInterface &system)
{
    if (gInterface != nullptr)
    {
        // The allocator stays the first one: the interface's blocks go back to it.
        gInterface->AddRef();
        return gInterface;
    }
    SetMemAllocator(system.mAllocator);
    void *memory = AllocateMemSize("GCInterface", sizeof(GCInterface), 0, 0, 0);
    if (memory == nullptr)
        return nullptr;
    GCInterface *made = new (memory) GCInterface(system);
    if (GCInterface::mpDriver == nullptr || gInterfaceMutex == nullptr)
    {
        made->Release();
        return nullptr;
    }
    gInterface = made;
    return gInterface;
}

void GCInterface::InitRecords()
{
    struct Record
    {
        Task *task;
        TaskID id;
    };
    const Record records[] = {
        {&mTaskTrcStartGame, TID_TRC_STARTGAME},
        {&mTaskTrcCardExists, TID_TRC_CARDEXISTS},
        {&mTaskTrcGetCardInfo, TID_TRC_GETCARDINFO},
        {&mTaskTrcLoadFile, TID_TRC_LOADFILE},
        {&mTaskTrcSaveFile, TID_TRC_SAVEFILE},
        {&mTaskTrcDeleteFile, TID_TRC_DELETEFILE},
        {&mTaskTrcListFiles, TID_TRC_LISTFILES},
        {&mTaskTrcMount, TID_TRC_MOUNT},
        {&mTaskTrcFormat, TID_TRC_FORMAT},
        {&mTaskShowCardStatusMsg, TID_SHOW_CARD_STATUS_MSG},
        {&mTaskTrcCheckSpace, TID_CHECK_SPACE},
        {&mTaskCardExists, TID_CARD_EXISTS},
        {&mTaskGetCardInfo, TID_GET_CARD_INFO},
        {&mTaskMount, TID_MOUNT},
        {&mTaskUnmount, TID_UNMOUNT},
        {&mTaskOpen, TID_OPEN},
        {&mTaskClose, TID_CLOSE},
        {&mTaskRead, TID_READ},
        {&mTaskWrite, TID_WRITE},
        {&mTaskSeek, TID_SEEK},
        {&mTaskFlush, TID_FLUSH},
        {&mTaskDelete, TID_DELETE},
        {&mTaskSetAttribute, TID_SET_ATTRIBUTES},
        {&mTaskFind, TID_FIND},
    };
    for (const Record &r : records)
    {
        r.task->mParent = &mTaskManager;
        r.task->mID = r.id;
        r.task->Init(false);
    }
}

GCInterface::GCInterface(const SystemInterface &system) : InterfaceImp(system)
{
    std::memset(mCardName, 0, sizeof(mCardName));
    mMsgTimer = MessageTimer{};
    mpDriver = nullptr;
    mUserMsg = UMSG_NONE;
    mExitThread = false;
    mTaskMsg.Clear();
    mFindResult.Clear();
    mFindInfo = FindInfoStruct{};
    mpNewTaskMsg = nullptr;
    mNumRefusedAnswers = 0;
    mTaskManager.Reset();
    InitRecords();

    void *memory = AllocateMemSize("GCDriver", sizeof(GCDriver), 0, 0, 0);
    if (memory != nullptr)
        mpDriver = new (memory) GCDriver(mSystem);
    gInterfaceMutex = mMutex != nullptr ? mMutex->CreateInstance() : nullptr;
    gInterfaceThread = mSystem.mThread != nullptr ? mSystem.mThread->CreateInstance() : nullptr;
    // The block size is asked for before the worker runs: the driver is the worker's afterwards.
    if (mpDriver != nullptr)
        mBlockCalculator.Init(mpDriver, uint32_t(mpDriver->GetSectorSize(kSlotA)));
    if (gInterfaceThread != nullptr && mpDriver != nullptr && gInterfaceMutex != nullptr)
    {
        gInterfaceThread->SetStackSize(kWorkerStackSize);
        gInterfaceThread->SetPriority(IThread::LOW_PRIORITY);
        gInterfaceThread->Begin(TaskThread);
    }
}

GCInterface::~GCInterface()
{
    {
        InterfaceLock lock;
        mExitThread = true;
    }
    if (gInterfaceThread != nullptr)
    {
        gInterfaceThread->WaitForEnd(-1);
        gInterfaceThread->Release();
        gInterfaceThread = nullptr;
    }
    if (gInterfaceMutex != nullptr)
    {
        gInterfaceMutex->Release();
        gInterfaceMutex = nullptr;
    }
    if (mpDriver != nullptr)
    {
        mpDriver->~GCDriver();
        FreeMemSize(mpDriver, sizeof(GCDriver));
        mpDriver = nullptr;
    }
    mTaskManager.Reset();
    mpNewTaskMsg = nullptr;
}

int GCInterface::TaskThread(void *thread)
{
    IThread *self = static_cast<IThread *>(thread);
    while (!mExitThread.load())
    {
        WorkerStep();
        self->Sleep(kWorkerSleepMs);
    }
    return 0;
}

void GCInterface::WorkerStep()
{
    // A waiting message holds every task back until the game thread has taken it.
    if (mpNewTaskMsg.load() != nullptr)
        return;
    InterfaceLock lock;
    if (mpNewTaskMsg.load() != nullptr)
        return;
    if (mNumRefusedAnswers > 0)
    {
        mRefusedMsg.Clear();
        mRefusedMsg.mMsg = mRefusedAnswers[0];
        mRefusedMsg.mTaskResult = RESULT_FAILED;
        mRefusedMsg.mCardStatus = STATUS_FAILED;
        --mNumRefusedAnswers;
        for (int i = 0; i < mNumRefusedAnswers; ++i)
            mRefusedAnswers[i] = mRefusedAnswers[i + 1];
        mpNewTaskMsg = &mRefusedMsg;
        return;
    }
    Task *task = mTaskManager.mCurrentTask;
    if (task == nullptr)
        return;
    mTaskMsg.Clear();
    switch (task->mID)
    {
        case TID_CARD_EXISTS:
            UpdateTaskCardExists();
            break;
        case TID_GET_CARD_INFO:
            UpdateTaskGetCardInfo();
            break;
        case TID_MOUNT:
            UpdateTaskMount();
            break;
        case TID_UNMOUNT:
            UpdateTaskUnmount();
            break;
        case TID_OPEN:
            UpdateTaskOpen();
            break;
        case TID_CLOSE:
            UpdateTaskClose();
            break;
        case TID_DELETE:
            UpdateTaskDelete();
            break;
        case TID_SEEK:
            UpdateTaskSeek();
            break;
        case TID_READ:
            UpdateTaskRead();
            break;
        case TID_WRITE:
            UpdateTaskWrite();
            break;
        case TID_FLUSH:
            UpdateTaskFlush();
            break;
        case TID_SET_ATTRIBUTES:
            UpdateTaskSetAttribute();
            break;
        case TID_FIND:
            UpdateTaskFindFile();
            break;
        default:
            UpdateGuidelineTask(task);
            break;
    }
    if (mTaskMsg.mMsg != LMSG_NONE)
        mpNewTaskMsg = &mTaskMsg;
}

const Message *GCInterface::GetMessage(uint32_t elapsedMs)
{
    // The game side's one record, released at program exit.
    static GCMessage sMessage;
    InterfaceLock lock;
    if (mMsgTimer.mIsActive)
        mMsgTimer.mNumTicksElapsed += elapsedMs;
    sMessage.Clear();
    GCMessage *waiting = mpNewTaskMsg.load();
    if (waiting == nullptr)
        return nullptr;
    static_cast<Message &>(sMessage) = static_cast<const Message &>(*waiting);
    mpNewTaskMsg = nullptr;
    return &sMessage;
}

void GCInterface::SendMessage(UserMessage answer, int)
{
    InterfaceLock lock;
    mUserMsg = answer;
    if (answer == UMSG_EXPIRE_DELAY)
        mMsgTimer.Stop();
}

InputOptions GCInterface::ConvertUmsgToOption(UserMessage answer, uint32_t optionMask, TaskID taskId)
{
    if (taskId != TID_TRC_STARTGAME)
        optionMask &= ~uint32_t(IO_MANAGE);
    if (answer < UMSG_OPTION1 || answer > UMSG_OPTION4)
        return IO_NONE; // an invalid answer: the library only ever noted it in debug builds
    int wanted = answer - UMSG_OPTION1;
    for (uint32_t bit = 1; bit != 0 && bit <= uint32_t(IO_A_BUTTON); bit <<= 1)
    {
        if ((optionMask & bit) == 0)
            continue;
        if (wanted-- == 0)
            return InputOptions(bit);
    }
    return IO_NONE;
}

bool GCInterface::CheckCard(CardID)
{
    return !GCDriver::IsCardPresent();
}

void GCInterface::ClearTask()
{
    InterfaceLock lock;
    if (Task *task = mTaskManager.mCurrentTask)
        if (mpDriver != nullptr)
            mpDriver->Unmount(static_cast<GcTask *>(task)->mCardID);
    mpNewTaskMsg = nullptr;
    mNumRefusedAnswers = 0;
    mTaskMsg.Clear();
    while (mTaskManager.mCurrentTask != nullptr)
        mTaskManager.EndTask(mTaskManager.mCurrentTask);
}

bool GCInterface::IsBusy()
{
    InterfaceLock lock;
    return mTaskManager.mCurrentTask != nullptr;
}

int GCInterface::GetBlockSize(CardID card)
{
    // The driver mounts to ask: never beside a running step.
    InterfaceLock lock;
    return mpDriver->GetSectorSize(card);
}

bool GCInterface::CheckForAutosaveCardRemoval()
{
    return !GCDriver::IsCardPresent() && GCDriver::WasCardPresent();
}

void GCInterface::ResetAutosaveCardDetection()
{
    GCDriver::ResetWasCardPresent();
}

const char16_t *GCInterface::GetCardName(CardID card)
{
    return GetCardName(card, mCardName, int(sizeof(mCardName)));
}

char16_t *GCInterface::GetCardName(CardID card, char16_t *name, int bufferBytes)
{
    InterfaceLock lock;
    if (name == nullptr || bufferBytes < int(sizeof(char16_t)))
        return name;
    std::memset(name, 0, size_t(bufferBytes));
    const char16_t letter[2] = {char16_t(u'A' + card.slot), 0};
    const char16_t *text = Locale::GetString(kGuidelineCardName, "s", letter);
    // Cut so that the terminator always fits.
    const int room = bufferBytes / int(sizeof(char16_t)) - 1;
    for (int i = 0; text != nullptr && i < room && text[i] != 0; ++i)
        name[i] = text[i];
    return name;
}
} // namespace Ternmc
