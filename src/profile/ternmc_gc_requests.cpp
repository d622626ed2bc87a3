// The console card interface's requests: each fills its task record and starts it on the task
// stack, under the interface mutex; the worker does the card work.
#include "profile/ternmc_gc_interface.h"

#include <cstring>

namespace Ternmc
{
namespace
{
// Card file names are at most 31 characters; the record keeps 35 and its terminator.
void CopyTaskFileName(char (&out)[kTaskFileNameSize], const char *name)
{
    std::memset(out, 0, sizeof(out));
    if (name != nullptr)
        std::strncpy(out, name, sizeof(out) - 1);
}
} // namespace

void GCInterface::StartRequest(GcTask *task, LibMessage doneMessage)
{
    if (mTaskManager.StartTask(task))
        return;
    // The stack is full: the request is answered with a failure and the running task goes on.
    // The answers wait in order for the mailbox; more than sixteen refusals waiting at once is
    // beyond any flow, and those past sixteen go unanswered.
    if (mNumRefusedAnswers < kMaxNestedTasks)
        mRefusedAnswers[mNumRefusedAnswers++] = doneMessage;
}

void GCInterface::TrcStartGame(const StartGameInfo &info)
{
    CheckMessageCompatibility();
    InterfaceLock lock;
    mTaskTrcStartGame.Init(true);
    mTaskTrcStartGame.mInfo = info;
    mTaskTrcStartGame.mCardID = info.checkCardID;
    mTaskTrcStartGame.mFirstCardChecked = info.checkCardID;
    mTaskTrcStartGame.mSlotStatus[0] = STATUS_UNKNOWN;
    mTaskTrcStartGame.mSlotStatus[1] = STATUS_UNKNOWN;
    StartRequest(&mTaskTrcStartGame, LMSG_TRC_STARTGAME_DONE);
}

void GCInterface::TrcCardExists(CardID card)
{
    InterfaceLock lock;
    mTaskTrcCardExists.Init(true);
    mTaskTrcCardExists.mCardID = card;
    StartRequest(&mTaskTrcCardExists, LMSG_TRC_CARDEXISTS_DONE);
}

void GCInterface::TrcGetCardInfo(CardID card)
{
    InterfaceLock lock;
    mTaskTrcGetCardInfo.Init(true);
    mTaskTrcGetCardInfo.mCardID = card;
    mTaskTrcGetCardInfo.mCardInfo = DetailInfo::CardInfo{};
    mTaskTrcGetCardInfo.mCardInfo.cardID = card;
    StartRequest(&mTaskTrcGetCardInfo, LMSG_TRC_GETCARDINFO_DONE);
}

void GCInterface::TrcLoadFile(CardID card, const FileInfo &fileInfo)
{
    InterfaceLock lock;
    mTaskTrcLoadFile.Init(true);
    mTaskTrcLoadFile.mCardID = card;
    mTaskTrcLoadFile.mFileInfo = fileInfo;
    mTaskTrcLoadFile.mFileFound = false;
    StartRequest(&mTaskTrcLoadFile, LMSG_TRC_LOADFILE_DONE);
}

void GCInterface::TrcSaveFile(CardID card, const FileInfo &fileInfo, SaveTaskType type, uint32_t blocksNeeded,
                              uint32_t filesNeeded)
{
    InterfaceLock lock;
    TaskTrcSaveFile &task = mTaskTrcSaveFile;
    task.Init(true);
    // One record serves both flows; the type picks its identity.
    task.mID = type == SAVETASK_SAVE ? TID_TRC_SAVEFILE : TID_TRC_SAVECHECK;
    task.mCardID = card;
    task.mFileInfo = fileInfo;
    task.mFileFound = false;
    task.mFileName = task.mFileInfo.fileName;
    task.mBlocksNeeded = blocksNeeded;
    task.mFilesNeeded = filesNeeded;
    StartRequest(&task, type == SAVETASK_SAVE ? LMSG_TRC_SAVEFILE_DONE : LMSG_TRC_SAVECHECK_DONE);
}

void GCInterface::TrcDeleteFile(CardID card, const FileInfo &fileInfo)
{
    InterfaceLock lock;
    mTaskTrcDeleteFile.Init(true);
    mTaskTrcDeleteFile.mCardID = card;
    mTaskTrcDeleteFile.mFileInfo = fileInfo;
    mTaskTrcDeleteFile.mFileFound = false;
    StartRequest(&mTaskTrcDeleteFile, LMSG_TRC_DELETEFILE_DONE);
}

void GCInterface::TrcListFiles(CardID card, const FileInfo &fileInfo, ListTaskType)
{
    // The list type is not used: both kinds list files.
    InterfaceLock lock;
    mTaskTrcListFiles.Init(true);
    mTaskTrcListFiles.mCardID = card;
    mTaskTrcListFiles.mFileInfo = fileInfo;
    mTaskTrcListFiles.mListingStarted = false;
    StartRequest(&mTaskTrcListFiles, LMSG_TRC_LISTFILES_DONE);
}

void GCInterface::CardExists(CardID card)
{
    InterfaceLock lock;
    mTaskCardExists.Init(true);
    mTaskCardExists.mCardID = card;
    mTaskCardExists.mCardFound = false;
    StartRequest(&mTaskCardExists, LMSG_CARD_EXISTS_DONE);
}

void GCInterface::GetCardInfo(CardID card)
{
    InterfaceLock lock;
    mTaskGetCardInfo.Init(true);
    mTaskGetCardInfo.mCardID = card;
    StartRequest(&mTaskGetCardInfo, LMSG_CARD_INFO_DONE);
}

void GCInterface::Mount(CardID card)
{
    InterfaceLock lock;
    mTaskMount.Init(true);
    mTaskMount.mCardID = card;
    StartRequest(&mTaskMount, LMSG_MOUNT_DONE);
}

void GCInterface::Unmount(CardID card)
{
    InterfaceLock lock;
    mTaskUnmount.Init(true);
    mTaskUnmount.mCardID = card;
    StartRequest(&mTaskUnmount, LMSG_UNMOUNT_DONE);
}

void GCInterface::OpenFile(CardID card, FileInfo *fileInfo, FileOpenMode mode)
{
    InterfaceLock lock;
    mTaskOpen.Init(true);
    mTaskOpen.mCardID = card;
    mTaskOpen.mFileInfo = fileInfo;
    mTaskOpen.mMode = mode;
    StartRequest(&mTaskOpen, LMSG_OPEN_FILE_DONE);
}

void GCInterface::CloseFile(OpenFileDescriptor *handle)
{
    InterfaceLock lock;
    mTaskClose.Init(true);
    mTaskClose.mFileHandle = handle;
    StartRequest(&mTaskClose, LMSG_CLOSE_FILE_DONE);
}

void GCInterface::Read(OpenFileDescriptor *handle, void *buffer, int size)
{
    InterfaceLock lock;
    mTaskRead.Init(true);
    mTaskRead.mFileHandle = handle;
    mTaskRead.mBuffer = buffer;
    mTaskRead.mBufferSize = size;
    mTaskRead.mBytesRead = 0;
    StartRequest(&mTaskRead, LMSG_READ_DONE);
}

void GCInterface::Write(OpenFileDescriptor *handle, const void *buffer, int size)
{
    InterfaceLock lock;
    mTaskWrite.Init(true);
    mTaskWrite.mFileHandle = handle;
    mTaskWrite.mBuffer = buffer;
    mTaskWrite.mBufferSize = size;
    mTaskWrite.mBytesWritten = 0;
    StartRequest(&mTaskWrite, LMSG_WRITE_DONE);
}

void GCInterface::Seek(OpenFileDescriptor *handle, int offset, SeekFrom origin)
{
    InterfaceLock lock;
    mTaskSeek.Init(true);
    mTaskSeek.mFileHandle = handle;
    mTaskSeek.mOffset = offset;
    mTaskSeek.mSeekFrom = origin;
    StartRequest(&mTaskSeek, LMSG_SEEK_DONE);
}

void GCInterface::Flush(OpenFileDescriptor *handle)
{
    InterfaceLock lock;
    mTaskFlush.Init(true);
    mTaskFlush.mFileHandle = handle;
    StartRequest(&mTaskFlush, LMSG_FLUSH_DONE);
}

void GCInterface::DeleteFile(CardID card, const char *, const char *fileName)
{
    // The card has no directories: the directory argument is not used.
    InterfaceLock lock;
    mTaskDelete.Init(true);
    mTaskDelete.mCardID = card;
    CopyTaskFileName(mTaskDelete.mFileName, fileName);
    StartRequest(&mTaskDelete, LMSG_DELETE_FILE_DONE);
}

void GCInterface::SetFileAttribute(CardID card, const char *, const char *fileName, FileAttribute attribute)
{
    InterfaceLock lock;
    mTaskSetAttribute.Init(true);
    mTaskSetAttribute.mCardID = card;
    CopyTaskFileName(mTaskSetAttribute.mFileName, fileName);
    mTaskSetAttribute.mAttribute = attribute;
    StartRequest(&mTaskSetAttribute, LMSG_SET_ATTRIBUTE_DONE);
}

void GCInterface::FindFile(CardID card, const char *, const char *pattern)
{
    InterfaceLock lock;
    mTaskFind.Init(true);
    mTaskFind.mCardID = card;
    CopyTaskFileName(mTaskFind.mFileName, pattern);
    mTaskFind.mNumFilesFound = 0;
    StartRequest(&mTaskFind, LMSG_FIND_FILE_DONE);
}
} // namespace Ternmc
