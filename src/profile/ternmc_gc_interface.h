#pragma once
// Ternmc::GCInterface: the console card interface. It owns the card driver, a worker thread that
// steps the running card task every 5 ms, a 16-deep task stack on which flows call sub-tasks, and
// a one-message mailbox: the worker publishes one message at a time and steps no task until the
// game thread has taken it (GetMessage); the game thread answers with SendMessage.
//
// One mutex (gInterfaceMutex, recursive) guards the mailbox, the answer, the task records, the
// stack and every task step, and every request takes it too, so a request never meets a half-run
// step. The mailbox pointer is atomic: the worker tests it before it takes the mutex.
// There is one instance (gInterface); its state is class-wide, as the task steps are. Without a
// thread object in the system interface no worker starts, and the owner steps WorkerStep itself.
#include "profile/ternmc_interface.h"

#include <atomic>
#include <cstdint>

namespace Ternmc
{
enum TaskID : int
{
    TID_NONE = 0,
    TID_TRC_STARTGAME = 1,
    TID_TRC_CARDEXISTS = 2,
    TID_TRC_GETCARDINFO = 3,
    TID_TRC_LOADFILE = 4,
    TID_TRC_SAVECHECK = 5,
    TID_TRC_SAVEFILE = 6,
    TID_TRC_DELETEFILE = 7,
    TID_TRC_CREATEDIRECTORY = 8,
    TID_TRC_DELETEDIRECTORY = 9,
    TID_TRC_LISTFILES = 10,
    TID_TRC_MOUNT = 11,
    TID_TRC_FORMAT = 12,
    TID_TRC_UNKNOWN = 13,
    TID_CARD_EXISTS = 14,
    TID_GET_CARD_INFO = 15,
    TID_MOUNT = 16,
    TID_UNMOUNT = 17,
    TID_CREATE_DIRECTORY = 18,
    TID_DELETE_DIRECTORY = 19,
    TID_OPEN = 20,
    TID_CLOSE = 21,
    TID_DELETE = 22,
    TID_SEEK = 23,
    TID_READ = 24,
    TID_WRITE = 25,
    TID_FLUSH = 26,
    TID_SET_ATTRIBUTES = 27,
    TID_GET_ATTRIBUTES = 28,
    TID_FIND = 29,
    TID_FORMAT = 30,
    TID_CHECK_DATA = 31,
    TID_UNKNOWN = 32,
    TID_CHECK_SPACE = 33,
    TID_SHOW_CARD_STATUS_MSG = 34,
};

// The guideline tasks the game starts itself (1 to 7 and 10).
bool IsPublicTrcTask(TaskID id);

enum TaskState : int
{
    TS_START = 0,
    TS_CHECK_RESULT = 2,
    TS_FAILED = 3,
    TS_WAIT_FOR_USER_REPLY = 5,
    TS_FIND_FIRST = 10,
    TS_FIND_NEXT = 11,
    TS_FIND_FILE = 12,
    TS_FIND_FILE_RESULT = 13,
    TS_CHECK_CARD = 18,
    TS_CHECK_NEXT_CARD = 20,
    TS_GET_CARD_INFO = 21,
    TS_CHECK_SPACE = 24,
    TS_CHECK_SPACE_RESULT = 25,
    TS_INSUFFICIENT_SPACE_MSG = 28,
    TS_OVERWRITE_ASK_USER = 60,
    TS_OVERWRITE_CHECK_USER_REPLY = 61,
    TS_FORMAT_WAIT_FOR_USER_CONFIRMATION = 63,
    TS_FORMAT = 64,
    TS_FORMAT_WAIT_FOR_RESULT = 65,
    TS_WRITE_READY = 66,
    TS_WRITE_WAIT = 67,
    TS_READ_WAIT = 75,
    TS_USER_CHECK_DATA = 77,
    TS_USER_CHECK_DATA_RESULT = 78,
    TS_OPEN_FILE = 79,
    TS_DELETE_FILE_ASK_USER = 85,
    TS_DELETE_WAIT_FOR_USER_REPLY = 86,
    TS_DELETE_FILE = 87,
    TS_DISPLAY_RESULT = 92,
    TS_WAIT_FOR_RESULT = 94,
    TS_LOAD_READY = 97,
    TS_MOUNT = 98,
    TS_CHECK_REMOUNT = 100,
    TS_CHECK_MOUNT_RESULT = 102,
    TS_SAVE_READY = 107,
    TS_UPDATE_SPACE_USED = 108,
    TS_LOAD_FAILED_INFORM_USER = 111,
    TS_LOAD_FAILED_WAIT_FOR_USER_REPLY = 112,
    TS_DELETE_FAILED_INFORM_USER = 113,
    TS_DELETE_FAILED_WAIT_FOR_USER_REPLY = 114,
    TS_FAILED_CARD_REMOVED_INFORM_USER = 115,
    TS_FAILED_CARD_REMOVED_WAIT_FOR_USER_REPLY = 116,
    TS_SHOW_CARD_STATUS_MSG = 120,
    TS_DONE = 122,
};

constexpr int kMaxNestedTasks = 16;
constexpr int kTaskFileNameSize = 36; // card names are at most 31 characters
constexpr int kCardNameBytes = 96;
constexpr int kCardNameUnits = kCardNameBytes / 2;
constexpr int kGuidelineCardName = 40; // the text that names a slot
constexpr int kWorkerSleepMs = 5;
constexpr int kWorkerStackSize = 4096;

class TaskManager;

struct Task
{
    TaskManager *mParent = nullptr;
    TaskID mID = TID_NONE;
    TaskState mState = TS_START;
    TaskState mSubstate = TS_START;

    virtual void Init(bool notifyUser);
    virtual ~Task() = default;
};

struct GcTask : Task
{
    CardID mCardID;
    bool mNotifyUser = false; // publish the task's messages
    TaskResult mTaskResult = RESULT_UNKNOWN;
    CardStatus mCardStatus = STATUS_UNKNOWN;

    // Slot 0, TS_START, RESULT_UNKNOWN, STATUS_UNKNOWN.
    void Init(bool notifyUser) override;
};

// Base of the guideline records: Init clears the record first.
struct TaskTrc : GcTask
{
    OpenFileDescriptor *mFileHandle = nullptr;
    bool mMounted = false; // this task has the card mounted
    bool mFileOpened = false;

    void Init(bool notifyUser) override;
    virtual void Clear();
};

struct TaskTrcStartGame : TaskTrc
{
    StartGameInfo mInfo{};
    CardID mFirstCardChecked;
    CardStatus mSlotStatus[2] = {STATUS_UNKNOWN, STATUS_UNKNOWN};
    void Clear() override;
};

struct TaskTrcCardExists : TaskTrc
{
};

struct TaskTrcGetCardInfo : TaskTrc
{
    DetailInfo::CardInfo mCardInfo{};
    void Clear() override;
};

struct TaskTrcLoadFile : TaskTrc
{
    FileInfo mFileInfo{};
    bool mFileFound = false;
    void Clear() override;
};

// The save check (identity 5) and the save (identity 6) share this record.
struct TaskTrcSaveFile : TaskTrc
{
    FileInfo mFileInfo{};
    OpenFileDescriptor *mFileHandle = nullptr; // its own, beside the base's
    bool mFileFound = false;
    const char *mFileName = nullptr;
    uint32_t mBlocksNeeded = 0;
    uint32_t mFilesNeeded = 0;
    void Clear() override;
};

struct TaskTrcDeleteFile : TaskTrc
{
    FileInfo mFileInfo{};
    bool mFileFound = false;
    void Clear() override;
};

struct TaskTrcListFiles : TaskTrc
{
    FileInfo mFileInfo{};
    uint32_t mNumFilesFound = 0;
    bool mListingStarted = false;
    void Clear() override;
};

struct TaskTrcMount : TaskTrc
{
    TaskID mTrcTaskID = TID_NONE; // the flow that started it
    int mProbeSteps = 0;          // steps whose probes decided nothing
};

struct TaskTrcFormat : TaskTrc
{
    TaskID mTrcTaskID = TID_NONE;
};

struct TaskShowCardStatusMsg : TaskTrc
{
    TaskID mTrcTaskID = TID_NONE;
};

struct FindResult;

struct TaskTrcCheckSpace : TaskTrc
{
    FileInfo mFileInfo{};
    TaskID mTaskID = TID_NONE; // the flow's
    FindResult *mFindResult = nullptr;
    uint32_t mSectorSize = 0;
    uint32_t mBlocksFree = 0;
    uint32_t mBlocksUsed = 0;
    uint32_t mBlocksNeeded = 0;
    uint32_t mFilesFree = 0;
    uint32_t mFilesUsed = 0;
    uint32_t mFilesNeeded = 0;
    bool mFileExists = false;
};

struct TaskCardExists : GcTask
{
    bool mCardFound = false;
};

struct TaskGetCardInfo : GcTask
{
};

struct TaskMount : GcTask
{
};

struct TaskUnmount : GcTask
{
};

struct TaskOpen : GcTask
{
    FileInfo *mFileInfo = nullptr; // the caller's record
    FileOpenMode mMode = FOM_UNKNOWN;
};

struct TaskClose : GcTask
{
    OpenFileDescriptor *mFileHandle = nullptr;
};

struct TaskFlush : GcTask
{
    OpenFileDescriptor *mFileHandle = nullptr;
};

struct TaskRead : GcTask
{
    OpenFileDescriptor *mFileHandle = nullptr;
    void *mBuffer = nullptr;
    int mBufferSize = 0;
    int mBytesRead = 0;
};

struct TaskWrite : GcTask
{
    OpenFileDescriptor *mFileHandle = nullptr;
    const void *mBuffer = nullptr;
    int mBufferSize = 0;
    int mBytesWritten = 0;
};

struct TaskSeek : GcTask
{
    OpenFileDescriptor *mFileHandle = nullptr;
    int mOffset = 0;
    SeekFrom mSeekFrom = SF_SET;
};

struct TaskDelete : GcTask
{
    char mFileName[kTaskFileNameSize] = {};
};

struct TaskSetAttribute : GcTask
{
    char mFileName[kTaskFileNameSize] = {};
    FileAttribute mAttribute = FA_NONE;
};

struct TaskFind : GcTask
{
    char mFileName[kTaskFileNameSize] = {}; // a name pattern
    int mNumFilesFound = 0;
};

// The listing state of Find: its message and the name of the last match.
struct FindResult
{
    GCMessage mMsg;
    char fileName[kTaskFileNameSize] = {};
    void Clear();
};

// The task stack: the running task and up to 16 tasks below it.
class TaskManager
{
  public:
    // Pushes the running task and makes task the running one with state and substate 0. A start
    // that finds the stack full is refused (false) and changes nothing.
    virtual bool StartTask(Task *task);
    // The task below becomes the running one (none when the stack is empty).
    virtual void EndTask(Task *task);
    virtual void UpdateCurrentTask() {}
    virtual ~TaskManager() = default;
    void Reset();

    Task *mCurrentTask = nullptr;
    struct
    {
        Task *mBuf[kMaxNestedTasks];
        int mNumTasks;
    } mTaskStack{};
    int mPublicTrcFunctionRefcount = 0; // public guideline tasks running
};

// The minimum display time of timed messages, counted in the milliseconds the game thread passes
// to GetMessage.
struct MessageTimer
{
    bool mIsActive = false;
    uint32_t mNumTicksElapsed = 0;
    uint32_t mNumTicksToExpire = 0;
    uint32_t mNumSecondsDefaultDelay = 3;

    void Start(uint32_t seconds);
    void Stop() { mIsActive = false; }
    bool HasExpired() const { return mNumTicksElapsed >= mNumTicksToExpire; }
    // What the guideline flows test before each step: true when inactive; true, stopping the
    // timer, once the elapsed time exceeds the expiry.
    bool IsExpired();
    // Starts the default delay.
    void Set() { Start(mNumSecondsDefaultDelay); }
};

class GCInterface : public InterfaceImp
{
  public:
    explicit GCInterface(const SystemInterface &system);
    // Stops and waits for the worker, then releases its thread and mutex and the driver.
    ~GCInterface() override;

    void TrcStartGame(const StartGameInfo &info) override;
    void TrcCardExists(CardID card) override;
    void TrcGetCardInfo(CardID card) override;
    void TrcLoadFile(CardID card, const FileInfo &fileInfo) override;
    void TrcSaveFile(CardID card, const FileInfo &fileInfo, SaveTaskType type, uint32_t blocksNeeded,
                     uint32_t filesNeeded) override;
    void TrcDeleteFile(CardID card, const FileInfo &fileInfo) override;
    void TrcListFiles(CardID card, const FileInfo &fileInfo, ListTaskType type) override;
    void CardExists(CardID card) override;
    void GetCardInfo(CardID card) override;
    void OpenFile(CardID card, FileInfo *fileInfo, FileOpenMode mode) override;
    void CloseFile(OpenFileDescriptor *handle) override;
    void DeleteFile(CardID card, const char *directory, const char *fileName) override;
    void Read(OpenFileDescriptor *handle, void *buffer, int size) override;
    void Write(OpenFileDescriptor *handle, const void *buffer, int size) override;
    void Seek(OpenFileDescriptor *handle, int offset, SeekFrom origin) override;
    void Flush(OpenFileDescriptor *handle) override;
    void SetFileAttribute(CardID card, const char *directory, const char *fileName, FileAttribute attribute) override;
    void FindFile(CardID card, const char *directory, const char *pattern) override;
    const Message *GetMessage(uint32_t elapsedMs) override;
    void SendMessage(UserMessage answer, int option) override;
    bool IsBusy() override;
    const char16_t *GetCardName(CardID card) override;
    int GetBlockSize(CardID card) override;
    BlockCalculator *GetBlockCalculator() override { return &mBlockCalculator; }
    void Mount(CardID card) override;
    void Unmount(CardID card) override;
    bool CheckForAutosaveCardRemoval() override;
    void ResetAutosaveCardDetection() override;
    void ClearTask() override;

    // True when the mounted card was pulled out.
    bool CheckCard(CardID card);
    // The slot's display name (text 40 with the slot letter), cut to bufferBytes and terminated.
    static char16_t *GetCardName(CardID card, char16_t *name, int bufferBytes);
    // Options in display order are the mask's set bits, lowest first; IO_MANAGE counts only in
    // the start-game flow. IO_NONE when the answer names no option.
    static InputOptions ConvertUmsgToOption(UserMessage answer, uint32_t optionMask, TaskID taskId);
    // The next file on the card whose name matches pattern (first: from the directory's start).
    static FindResult *Find(CardID card, const char *pattern, bool first);

    // A low-level step's driver result into its result and status, which hold the step's
    // starting values.
    static void ApplyDriverResult(TaskID id, ICardResult r, TaskResult &result, CardStatus &status);

    // One pass of the worker: steps the running task when the mailbox is empty.
    static void WorkerStep();
    static int TaskThread(void *thread);

    // Low-level task steps.
    static void UpdateTaskCardExists();
    static void UpdateTaskGetCardInfo();
    static void UpdateTaskMount();
    static void UpdateTaskUnmount();
    static void UpdateTaskOpen();
    static void UpdateTaskClose();
    static void UpdateTaskRead();
    static void UpdateTaskWrite();
    static void UpdateTaskSeek();
    static void UpdateTaskFlush();
    static void UpdateTaskDelete();
    static void UpdateTaskSetAttribute();
    static void UpdateTaskFindFile();

    // The guideline flows and their sub-tasks (ternmc_gc_guidelines.cpp, ternmc_gc_flows.cpp).
    static void UpdateGuidelineTask(Task *task);
    static void UpdateTaskTrcStartGame();
    static void UpdateTaskTrcCardExists();
    static void UpdateTaskTrcGetCardInfo();
    static void UpdateTaskTrcLoadFile();
    static void UpdateTaskTrcSaveCheck();
    static void UpdateTaskTrcSaveFile();
    static void UpdateTaskTrcDeleteFile();
    static void UpdateTaskTrcListFiles();
    static void UpdateTaskTrcMount();
    static void UpdateTaskTrcFormat();
    static void UpdateTaskShowCardStatusMessage();
    static void UpdateTaskTrcCheckSpace();
    // Sub-task starters: each initialises its record for the flow and puts it on the stack.
    static void StartTrcMount(const GcTask &flow);
    static void StartCardStatusMessage(const GcTask &flow, TaskResult result, CardStatus status);
    static void StartCheckSpace(const GcTask &flow, const FileInfo &fileInfo, bool notify, uint32_t blocksNeeded,
                                uint32_t filesNeeded);

    static GCDriver *mpDriver;
    static TaskManager mTaskManager;
    static TaskTrcStartGame mTaskTrcStartGame;
    static TaskTrcCardExists mTaskTrcCardExists;
    static TaskTrcGetCardInfo mTaskTrcGetCardInfo;
    static TaskTrcLoadFile mTaskTrcLoadFile;
    static TaskTrcSaveFile mTaskTrcSaveFile;
    static TaskTrcDeleteFile mTaskTrcDeleteFile;
    static TaskTrcListFiles mTaskTrcListFiles;
    static TaskTrcMount mTaskTrcMount;
    static TaskTrcFormat mTaskTrcFormat;
    static TaskShowCardStatusMsg mTaskShowCardStatusMsg;
    static TaskTrcCheckSpace mTaskTrcCheckSpace;
    static TaskCardExists mTaskCardExists;
    static TaskGetCardInfo mTaskGetCardInfo;
    static TaskMount mTaskMount;
    static TaskUnmount mTaskUnmount;
    static TaskOpen mTaskOpen;
    static TaskClose mTaskClose;
    static TaskRead mTaskRead;
    static TaskWrite mTaskWrite;
    static TaskSeek mTaskSeek;
    static TaskFlush mTaskFlush;
    static TaskDelete mTaskDelete;
    static TaskSetAttribute mTaskSetAttribute;
    static TaskFind mTaskFind;

    static GCMessage mTaskMsg;                    // the message the worker composes
    static std::atomic<GCMessage *> mpNewTaskMsg; // the mailbox; null when empty
    // Refused requests' failure answers, published by the worker in order, one a pass, while
    // the mailbox is free; mRefusedMsg is the one in the mailbox.
    static LibMessage mRefusedAnswers[kMaxNestedTasks];
    static int mNumRefusedAnswers;
    static GCMessage mRefusedMsg;
    static UserMessage mUserMsg; // the game thread's last answer
    static MessageTimer mMsgTimer;
    static std::atomic<bool> mExitThread;
    static BlockCalculatorImp mBlockCalculator;
    static FindResult mFindResult;
    static FindInfoStruct mFindInfo;
    static char16_t mCardName[kCardNameUnits];

  private:
    // Starts a request's record; a refused start answers its done message with a failure.
    static void StartRequest(GcTask *task, LibMessage doneMessage);
    static void InitRecords();
    // Ends the task and, when it notifies, fills the outgoing message's kind and outcome.
    static void FinishTask(GcTask &task, LibMessage message);
};

extern IThread *gInterfaceThread;
extern IMutex *gInterfaceMutex;

// Holds gInterfaceMutex for a scope (nothing while there is none).
class InterfaceLock
{
  public:
    InterfaceLock() : mMutex(gInterfaceMutex)
    {
        if (mMutex)
            mMutex->Lock();
    }
    ~InterfaceLock()
    {
        if (mMutex)
            mMutex->Unlock();
    }
    InterfaceLock(const InterfaceLock &) = delete;
    InterfaceLock &operator=(const InterfaceLock &) = delete;

  private:
    IMutex *mMutex;
};
} // namespace Ternmc
