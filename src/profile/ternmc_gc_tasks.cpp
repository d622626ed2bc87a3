// The low-level card tasks: one driver call each (the find task one step a match), its result
// turned into the task's result and status, the task ended and its done message composed. They
// run on the worker thread under the interface mutex.
#include "profile/ternmc_gc_interface.h"

#include "profile/ternmc_utilities.h"

#include <cstring>

namespace Ternmc
{
namespace
{
// The status a driver result maps to, and whether that counts as success.
struct Mapping
{
    ICardResult driver;
    CardStatus status;
};

constexpr Mapping kMountMap[] = {{CR_SUCCESS, STATUS_OK},
                                 {CR_NOCARD, STATUS_NO_CARD},
                                 {CR_CORRUPT, STATUS_CARD_UNFORMATTED},
                                 {CR_ENCODINGERROR, STATUS_CARD_UNFORMATTED},
                                 {CR_OTHERERROR, STATUS_CARD_DAMAGED},
                                 {CR_WRONGDEVICE, STATUS_WRONG_DEVICE}};
constexpr Mapping kUnmountMap[] = {{CR_SUCCESS, STATUS_OK}, {CR_NOCARD, STATUS_NO_CARD}, {CR_ERROR, STATUS_FAILED}};
constexpr Mapping kOpenMap[] = {
    {CR_SUCCESS, STATUS_OK},           {CR_NOCARD, STATUS_NO_CARD},         {CR_NOFILE, STATUS_ENTRY_NOT_FOUND},
    {CR_DAMAGED, STATUS_CARD_DAMAGED}, {CR_CORRUPT, STATUS_FILE_CORRUPTED}, {CR_ERROR, STATUS_FAILED}};
constexpr Mapping kCloseMap[] = {{CR_SUCCESS, STATUS_OK}, {CR_NOCARD, STATUS_NO_CARD}, {CR_ERROR, STATUS_FAILED}};
constexpr Mapping kReadMap[] = {{CR_SUCCESS, STATUS_OK},
                                {CR_NOCARD, STATUS_NO_CARD},
                                {CR_NOFILE, STATUS_FILE_NOT_FOUND},
                                {CR_ENTRY_FULL, STATUS_CARD_FULL},
                                {CR_INSUFFICIENT_SPACE, STATUS_INSUFFICIENT_SPACE},
                                {CR_NOPERM, STATUS_ACCESS_DENIED},
                                {CR_RANGE_ERROR, STATUS_RANGE_ERROR}};
// As the read, but a refusal for space is not told apart.
constexpr Mapping kWriteMap[] = {
    {CR_SUCCESS, STATUS_OK},           {CR_NOCARD, STATUS_NO_CARD},       {CR_NOFILE, STATUS_FILE_NOT_FOUND},
    {CR_ENTRY_FULL, STATUS_CARD_FULL}, {CR_NOPERM, STATUS_ACCESS_DENIED}, {CR_RANGE_ERROR, STATUS_RANGE_ERROR}};
constexpr Mapping kSeekMap[] = {{CR_SUCCESS, STATUS_OK}, {CR_RANGE_ERROR, STATUS_RANGE_ERROR}};
constexpr Mapping kDeleteMap[] = {{CR_SUCCESS, STATUS_OK},
                                  {CR_NOCARD, STATUS_NO_CARD},
                                  {CR_NOFILE, STATUS_ENTRY_NOT_FOUND},
                                  {CR_DAMAGED, STATUS_CARD_DAMAGED},
                                  {CR_NOPERM, STATUS_ACCESS_DENIED}};
constexpr Mapping kSetAttributeMap[] = {{CR_SUCCESS, STATUS_OK},
                                        {CR_NOCARD, STATUS_NO_CARD},
                                        {CR_NOFILE, STATUS_ENTRY_NOT_FOUND},
                                        {CR_NOPERM, STATUS_ACCESS_DENIED}};
constexpr Mapping kCardExistsMap[] = {
    {CR_SUCCESS, STATUS_OK}, {CR_NOCARD, STATUS_NO_CARD}, {CR_WRONGDEVICE, STATUS_WRONG_DEVICE}};
constexpr Mapping kSuccessOnlyMap[] = {{CR_SUCCESS, STATUS_OK}};

struct StepMapping
{
    TaskID id;
    const Mapping *table;
    int count;
    bool keepOther;         // a result not listed leaves the starting status
    CardStatus otherStatus; // otherwise the status it gives
    bool otherFails;        // and whether that also sets RESULT_FAILED
};

template <int N>
constexpr int Count(const Mapping (&)[N])
{
    return N;
}

constexpr StepMapping kStepMappings[] = {
    {TID_CARD_EXISTS, kCardExistsMap, Count(kCardExistsMap), false, STATUS_FAILED, true},
    // A failed query is a failure, never a success carrying STATUS_FAILED.
    {TID_GET_CARD_INFO, kSuccessOnlyMap, Count(kSuccessOnlyMap), false, STATUS_FAILED, true},
    {TID_MOUNT, kMountMap, Count(kMountMap), false, STATUS_FAILED, false},
    {TID_UNMOUNT, kUnmountMap, Count(kUnmountMap), true, STATUS_UNKNOWN, false},
    {TID_OPEN, kOpenMap, Count(kOpenMap), true, STATUS_UNKNOWN, false},
    {TID_CLOSE, kCloseMap, Count(kCloseMap), true, STATUS_UNKNOWN, false},
    {TID_READ, kReadMap, Count(kReadMap), false, STATUS_FAILED, false},
    {TID_WRITE, kWriteMap, Count(kWriteMap), false, STATUS_FAILED, false},
    {TID_SEEK, kSeekMap, Count(kSeekMap), true, STATUS_UNKNOWN, false},
    {TID_FLUSH, kSuccessOnlyMap, Count(kSuccessOnlyMap), false, STATUS_FAILED, true},
    {TID_DELETE, kDeleteMap, Count(kDeleteMap), false, STATUS_FAILED, false},
    {TID_SET_ATTRIBUTES, kSetAttributeMap, Count(kSetAttributeMap), false, STATUS_FAILED, false},
};
} // namespace

void GCInterface::ApplyDriverResult(TaskID id, ICardResult r, TaskResult &result, CardStatus &status)
{
    for (const StepMapping &step : kStepMappings)
    {
        if (step.id != id)
            continue;
        for (int i = 0; i < step.count; ++i)
        {
            if (step.table[i].driver != r)
                continue;
            status = step.table[i].status;
            if (status == STATUS_OK)
                result = RESULT_SUCCESS;
            return;
        }
        if (!step.keepOther)
            status = step.otherStatus;
        if (step.otherFails)
            result = RESULT_FAILED;
        return;
    }
}

void GCInterface::FinishTask(GcTask &task, LibMessage message)
{
    mTaskManager.EndTask(&task);
    if (!task.mNotifyUser)
        return;
    mTaskMsg.mMsg = message;
    mTaskMsg.mTaskResult = task.mTaskResult;
    mTaskMsg.mCardStatus = task.mCardStatus;
}

void GCInterface::UpdateTaskCardExists()
{
    TaskCardExists &task = mTaskCardExists;
    task.mTaskResult = RESULT_SUCCESS;
    ICardResult r = mpDriver->CardExists(task.mCardID);
    ApplyDriverResult(task.mID, r, task.mTaskResult, task.mCardStatus);
    task.mCardFound = task.mCardStatus == STATUS_OK;
    FinishTask(task, LMSG_CARD_EXISTS_DONE);
    mTaskMsg.info.cardInfo.cardID = task.mCardID;
}

void GCInterface::UpdateTaskGetCardInfo()
{
    TaskGetCardInfo &task = mTaskGetCardInfo;
    int freeBlocks = 0;
    int freeFiles = 0;
    task.mTaskResult = RESULT_SUCCESS;
    task.mCardStatus = STATUS_FAILED;
    ICardResult r = mpDriver->GetFreeCardSpace(task.mCardID, &freeBlocks, &freeFiles);
    ApplyDriverResult(task.mID, r, task.mTaskResult, task.mCardStatus);
    FinishTask(task, LMSG_CARD_INFO_DONE);
    mTaskMsg.info.cardInfo.freeSpace = freeBlocks;
    mTaskMsg.info.cardInfo.freeFiles = freeFiles;
}

void GCInterface::UpdateTaskMount()
{
    TaskMount &task = mTaskMount;
    task.mTaskResult = RESULT_FAILED;
    ApplyDriverResult(task.mID, mpDriver->Mount(task.mCardID), task.mTaskResult, task.mCardStatus);
    FinishTask(task, LMSG_MOUNT_DONE);
}

void GCInterface::UpdateTaskUnmount()
{
    TaskUnmount &task = mTaskUnmount;
    task.mTaskResult = RESULT_FAILED;
    ApplyDriverResult(task.mID, mpDriver->Unmount(task.mCardID), task.mTaskResult, task.mCardStatus);
    FinishTask(task, LMSG_UNMOUNT_DONE);
}

void GCInterface::UpdateTaskOpen()
{
    TaskOpen &task = mTaskOpen;
    task.mTaskResult = RESULT_FAILED;
    task.mCardStatus = STATUS_UNKNOWN;
    OpenFileDescriptor *handle = nullptr;
    ICardResult r = CR_ERROR;
    if (task.mFileInfo != nullptr)
        r = mpDriver->OpenFile(task.mCardID, *task.mFileInfo, task.mMode, &handle);
    ApplyDriverResult(task.mID, r, task.mTaskResult, task.mCardStatus);
    FinishTask(task, LMSG_OPEN_FILE_DONE);
    mTaskMsg.info.openResult.fileHandle = handle;
    mTaskMsg.info.openResult.fileName = task.mFileInfo != nullptr ? task.mFileInfo->fileName : nullptr;
}

void GCInterface::UpdateTaskClose()
{
    TaskClose &task = mTaskClose;
    task.mTaskResult = RESULT_FAILED;
    task.mCardStatus = STATUS_UNKNOWN;
    ApplyDriverResult(task.mID, mpDriver->CloseFile(task.mFileHandle), task.mTaskResult, task.mCardStatus);
    FinishTask(task, LMSG_CLOSE_FILE_DONE);
}

void GCInterface::UpdateTaskRead()
{
    TaskRead &task = mTaskRead;
    task.mTaskResult = RESULT_FAILED;
    task.mCardStatus = STATUS_UNKNOWN;
    task.mBytesRead = 0;
    ICardResult r = mpDriver->ReadFile(task.mFileHandle, task.mBuffer, task.mBufferSize, &task.mBytesRead);
    ApplyDriverResult(task.mID, r, task.mTaskResult, task.mCardStatus);
    FinishTask(task, LMSG_READ_DONE);
    mTaskMsg.info.readResult.bytesRead = task.mBytesRead;
}

void GCInterface::UpdateTaskWrite()
{
    TaskWrite &task = mTaskWrite;
    task.mTaskResult = RESULT_FAILED;
    task.mCardStatus = STATUS_UNKNOWN;
    task.mBytesWritten = 0;
    ICardResult r = mpDriver->WriteFile(task.mFileHandle, task.mBuffer, task.mBufferSize, &task.mBytesWritten);
    ApplyDriverResult(task.mID, r, task.mTaskResult, task.mCardStatus);
    FinishTask(task, LMSG_WRITE_DONE);
    mTaskMsg.info.writeResult.bytesWritten = task.mBytesWritten;
}

void GCInterface::UpdateTaskSeek()
{
    TaskSeek &task = mTaskSeek;
    task.mTaskResult = RESULT_FAILED;
    task.mCardStatus = STATUS_UNKNOWN;
    ApplyDriverResult(task.mID, mpDriver->Seek(task.mFileHandle, task.mOffset, task.mSeekFrom), task.mTaskResult,
                      task.mCardStatus);
    FinishTask(task, LMSG_SEEK_DONE);
}

void GCInterface::UpdateTaskFlush()
{
    TaskFlush &task = mTaskFlush;
    ApplyDriverResult(task.mID, mpDriver->FlushWriteBuffer(task.mFileHandle), task.mTaskResult, task.mCardStatus);
    FinishTask(task, LMSG_FLUSH_DONE);
}

void GCInterface::UpdateTaskDelete()
{
    TaskDelete &task = mTaskDelete;
    task.mTaskResult = RESULT_FAILED;
    task.mCardStatus = STATUS_UNKNOWN;
    FileInfo description{};
    description.fileName = task.mFileName;
    ApplyDriverResult(task.mID, mpDriver->DeleteFile(task.mCardID, description), task.mTaskResult, task.mCardStatus);
    FinishTask(task, LMSG_DELETE_FILE_DONE);
}

void GCInterface::UpdateTaskSetAttribute()
{
    TaskSetAttribute &task = mTaskSetAttribute;
    task.mTaskResult = RESULT_FAILED;
    task.mCardStatus = STATUS_UNKNOWN;
    ICardResult r = mpDriver->SetAttributes(task.mCardID, task.mFileName, uint8_t(task.mAttribute));
    ApplyDriverResult(task.mID, r, task.mTaskResult, task.mCardStatus);
    FinishTask(task, LMSG_SET_ATTRIBUTE_DONE);
}

FindResult *GCInterface::Find(CardID card, const char *pattern, bool first)
{
    mFindResult.Clear();
    GCMessage &msg = mFindResult.mMsg;
    msg.mMsg = LMSG_FILE_INFO;
    msg.mTaskResult = RESULT_SUCCESS;
    msg.mCardStatus = STATUS_ENTRY_NOT_FOUND;
    ICardResult r;
    if (first)
    {
        // The listing state is shared by every user of Find: one listing at a time.
        mFindInfo = FindInfoStruct{};
        mFindInfo.cardID = card;
        r = mpDriver->FindFirst(card, &mFindInfo);
    }
    else
        r = mpDriver->FindNext();
    while (r == CR_SUCCESS)
    {
        if (pattern != nullptr && mFindInfo.fileName != nullptr && TernmcUtils::Wildcard(mFindInfo.fileName, pattern))
        {
            DetailInfo::FileInfo &f = msg.info.fileInfo;
            f.fileName = mFindInfo.fileName;
            f.fileSize = mFindInfo.fileSize;
            f.fileTime = uint32_t(mFindInfo.time);
            f.userDataOffset = mFindInfo.userDataOffset;
            std::memcpy(f.companyCode, mFindInfo.company, sizeof(f.companyCode));
            std::memcpy(f.gameCode, mFindInfo.gameName, sizeof(f.gameCode));
            msg.mCardStatus = STATUS_OK;
            std::strncpy(mFindResult.fileName, mFindInfo.fileName, sizeof(mFindResult.fileName) - 1);
            break;
        }
        r = mpDriver->FindNext();
    }
    return &mFindResult;
}

void GCInterface::UpdateTaskFindFile()
{
    TaskFind &task = mTaskFind;
    if (task.mState == TS_START)
        task.mState = TS_FIND_FIRST;
    if (task.mState == TS_FIND_FIRST || task.mState == TS_FIND_NEXT)
    {
        FindResult *found = Find(task.mCardID, task.mFileName, task.mState == TS_FIND_FIRST);
        if (found->mMsg.mCardStatus == STATUS_OK)
        {
            ++task.mNumFilesFound;
            task.mState = TS_FIND_NEXT;
            if (task.mNotifyUser)
                static_cast<Message &>(mTaskMsg) = static_cast<const Message &>(found->mMsg);
            return;
        }
        task.mState = TS_DONE;
    }
    if (task.mState == TS_DONE)
    {
        task.mTaskResult = RESULT_SUCCESS;
        task.mCardStatus = task.mNumFilesFound > 0 ? STATUS_OK : STATUS_ENTRY_NOT_FOUND;
        FinishTask(task, LMSG_FIND_FILE_DONE);
    }
}
} // namespace Ternmc
