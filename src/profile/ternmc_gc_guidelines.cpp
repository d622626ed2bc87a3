// The guideline flows' common steps and sub-tasks (guarded mount, card-status message, space
// check, format), and the three card queries (card exists, card info, list). Worker thread only,
// under the interface mutex.
#include "profile/ternmc_gc_guidelines.h"

#include <cstring>

namespace Ternmc
{
namespace Guidelines
{
namespace
{
// Counts char16_t units, terminator included, so a display name holds at most 127 units of text.
constexpr int kDisplayNameUnits = 128;
char16_t sDisplayName[kDisplayNameUnits];
// A string of one unit, not an empty one: TypeName returns it for a file with no type name, so
// callers can tell that case from a type name that is present but empty.
const char16_t kNoTypeName[] = {char16_t(8), 0};

// Turns a null pointer into an empty string, so the title and name getters below hand out a
// pointer that can be read without a null check.
const char16_t *Text(const int *text)
{
    return text != nullptr ? reinterpret_cast<const char16_t *>(text) : u"";
}

// Appends text, keeping room for the terminator.
int Append(char16_t *out, int used, const char16_t *text)
{
    // Stops at the end of text or when used reaches 127, whichever comes first. Overlong text is
    // cut without notice. With used at 120, for example, 7 more units fit at indices 120 to 126.
    for (int i = 0; text[i] != 0 && used < kDisplayNameUnits - 1; ++i)
        out[used++] = text[i];
    // Written on every call, even when nothing was copied. The loop never lets used pass 127, so
    // this index stays inside the buffer, and the returned count lets the next call overwrite the
    // terminator.
    out[used] = 0;
    return used;
}
} // namespace

const char16_t *GameTitle(const FileInfo &info)
{
    return Text(info.gameTitle);
}

const char16_t *ContentName(const FileInfo &info)
{
    return Text(info.fileContentName);
}

const char16_t *TypeName(const FileInfo &info)
{
    return info.fileTypeName != nullptr ? Text(info.fileTypeName) : kNoTypeName;
}

// Joins type name, one space and content name. Without a type name the content name stands alone,
// with no leading space. The result lives in the one static buffer: the next call overwrites it,
// so a caller that needs two names at once must copy the first.
const char16_t *DisplayName(const FileInfo &info)
{
    std::memset(sDisplayName, 0, sizeof(sDisplayName));
    int used = 0;
    if (info.fileTypeName != nullptr)
    {
        used = Append(sDisplayName, used, Text(info.fileTypeName));
        used = Append(sDisplayName, used, u" ");
    }
    Append(sDisplayName, used, ContentName(info));
    return sDisplayName;
}

// Translates the shared reply in mUserMsg, limited by mask and the flow's ID. The callers here
// first check that mUserMsg is not UMSG_NONE, because that value means the user has not answered
// yet.
InputOptions Answer(uint32_t mask, TaskID flow)
{
    return GCInterface::ConvertUmsgToOption(GCInterface::mUserMsg, mask, flow);
}

// Can be called repeatedly: clearing the flag makes a second call do nothing. The flag must
// therefore be set wherever a flow ends up owning a mount, or the card stays mounted after the
// flow ends.
void UnmountIfMounted(TaskTrc &flow)
{
    if (flow.mMounted)
        GCInterface::mpDriver->Unmount(flow.mCardID);
    flow.mMounted = false;
}

// Runs the mount and the card-status message as two sub-tasks, one started per call, with
// mSubstate holding the place. The caller sets mSubstate to TS_START beforehand and calls again
// while Running comes back. Each call reads what the sub-task started by the call before it left
// in its shared record.
MountOutcome StepMount(TaskTrc &flow)
{
    TaskTrcMount &mount = GCInterface::mTaskTrcMount;
    TaskShowCardStatusMsg &message = GCInterface::mTaskShowCardStatusMsg;
    switch (flow.mSubstate)
    {
        case TS_START:
            GCInterface::StartTrcMount(flow);
            flow.mSubstate = TS_SHOW_CARD_STATUS_MSG;
            return MountOutcome::Running;
        case TS_SHOW_CARD_STATUS_MSG:
            GCInterface::StartCardStatusMessage(flow, mount.mTaskResult, mount.mCardStatus);
            flow.mSubstate = TS_CHECK_RESULT;
            return MountOutcome::Running;
        default:
            break;
    }
    // Success comes from a clean mount or from a format the user agreed to. Both leave the card
    // mounted, so the flow takes over the mount here and StepDone gives it back.
    if (message.mTaskResult == RESULT_SUCCESS)
    {
        flow.mMounted = true;
        return MountOutcome::Mounted;
    }
    if (message.mTaskResult == RESULT_FAILED)
    {
        // A failed format: the card is shown again, as damaged.
        mount.mTaskResult = RESULT_FAILED;
        // The message sub-task takes its input from the mount record, so the failure is copied
        // there first. Stepping back to the message substate then shows the new status without
        // mounting again.
        mount.mCardStatus = message.mCardStatus;
        flow.mMounted = false;
        flow.mSubstate = TS_SHOW_CARD_STATUS_MSG;
        return MountOutcome::Running;
    }
    // Retry, cancelled or unknown: the sub-task's verdict becomes the flow's own. Retry is not
    // acted on here; it travels to the done message through StepDone.
    flow.mTaskResult = message.mTaskResult;
    flow.mCardStatus = message.mCardStatus;
    flow.mMounted = false;
    return MountOutcome::Ended;
}

// Takes two steps: the first puts up the no-card message, the second collects the answer and moves
// on to the remount check. Resetting mSubstate matters because StepRemount uses the same field to
// tell its own first step from its second.
void StepCardRemoved(TaskTrc &flow)
{
    if (flow.mSubstate == TS_START)
    {
        GCInterface::StartCardStatusMessage(flow, RESULT_UNKNOWN, STATUS_NO_CARD);
        flow.mSubstate = TS_CHECK_RESULT;
        return;
    }
    flow.mTaskResult = GCInterface::mTaskShowCardStatusMsg.mTaskResult;
    flow.mCardStatus = GCInterface::mTaskShowCardStatusMsg.mCardStatus;
    flow.mState = TS_CHECK_REMOUNT;
    flow.mSubstate = TS_START;
}

// Finds out what is in the slot after a removal. The old mount is released first, then a fresh one
// is tried. mTaskResult is left alone, so the flow still ends with the result it had; only the
// card status is updated.
void StepRemount(TaskTrc &flow)
{
    if (flow.mSubstate == TS_START)
    {
        UnmountIfMounted(flow);
        GCInterface::StartTrcMount(flow);
        flow.mSubstate = TS_CHECK_CARD;
        return;
    }
    const TaskTrcMount &mount = GCInterface::mTaskTrcMount;
    if (mount.mCardStatus == STATUS_OK)
    {
        // A mount that works here is reported as a changed card, not as STATUS_OK, so whoever
        // reads the done message knows that the card was out in between. The flag makes StepDone
        // unmount it again.
        flow.mCardStatus = STATUS_CARD_CHANGED;
        flow.mMounted = true;
    }
    else
        flow.mCardStatus = mount.mCardStatus;
    flow.mState = TS_DONE;
    flow.mSubstate = TS_START;
}

// The common end of a flow: releases the mount, ends the task and fills the shared task message
// with result and status.
void StepDone(TaskTrc &flow, LibMessage doneMessage)
{
    UnmountIfMounted(flow);
    GCInterface::mTaskManager.EndTask(&flow);
    GCMessage &m = GCInterface::mTaskMsg;
    // Wipes the whole message, so a payload such as the card info has to be filled in after
    // StepDone returns, as StepCardQuery does.
    m.Clear();
    m.mMsg = doneMessage;
    m.mTaskResult = flow.mTaskResult;
    m.mCardStatus = flow.mCardStatus;
}
} // namespace Guidelines

using namespace Guidelines;

void GCInterface::UpdateGuidelineTask(Task *task)
{
    switch (task->mID)
    {
        case TID_TRC_STARTGAME:
            UpdateTaskTrcStartGame();
            break;
        case TID_TRC_CARDEXISTS:
            UpdateTaskTrcCardExists();
            break;
        case TID_TRC_GETCARDINFO:
            UpdateTaskTrcGetCardInfo();
            break;
        case TID_TRC_LOADFILE:
            UpdateTaskTrcLoadFile();
            break;
        case TID_TRC_SAVECHECK:
            UpdateTaskTrcSaveCheck();
            break;
        case TID_TRC_SAVEFILE:
            UpdateTaskTrcSaveFile();
            break;
        case TID_TRC_DELETEFILE:
            UpdateTaskTrcDeleteFile();
            break;
        case TID_TRC_LISTFILES:
            UpdateTaskTrcListFiles();
            break;
        case TID_TRC_MOUNT:
            UpdateTaskTrcMount();
            break;
        case TID_TRC_FORMAT:
            UpdateTaskTrcFormat();
            break;
        case TID_SHOW_CARD_STATUS_MSG:
            UpdateTaskShowCardStatusMessage();
            break;
        case TID_CHECK_SPACE:
            UpdateTaskTrcCheckSpace();
            break;
        default:
            // A record no step knows: ended, so that the worker is never stuck on it.
            mTaskManager.EndTask(task);
            break;
    }
}

// Prepares the one shared mount record for a flow. There is a single record, so its outcome must
// be read before another mount is started.
void GCInterface::StartTrcMount(const GcTask &flow)
{
    TaskTrcMount &mount = mTaskTrcMount;
    mount.Init(false);
    mount.mCardID = flow.mCardID;
    mount.mTrcTaskID = flow.mID;
    mount.mProbeSteps = 0;
    mTaskManager.StartTask(&mount);
}

// The result passed in steers the sub-task: with RESULT_CANCELLED or RESULT_RETRY it ends at once
// without a message, otherwise the status picks the message.
void GCInterface::StartCardStatusMessage(const GcTask &flow, TaskResult result, CardStatus status)
{
    TaskShowCardStatusMsg &message = mTaskShowCardStatusMsg;
    message.Init(false);
    message.mCardID = flow.mCardID;
    message.mTaskResult = result;
    message.mCardStatus = status;
    message.mTrcTaskID = flow.mID;
    mTaskManager.StartTask(&message);
}

// Starts the space check with its counters at zero. For TID_TRC_SAVEFILE the first step replaces
// both needed counts with figures worked out from fileInfo, so the two arguments only take effect
// for other flows.
void GCInterface::StartCheckSpace(const GcTask &flow, const FileInfo &fileInfo, bool notify, uint32_t blocksNeeded,
                                  uint32_t filesNeeded)
{
    TaskTrcCheckSpace &check = mTaskTrcCheckSpace;
    check.Init(notify);
    check.mCardID = flow.mCardID;
    check.mFileInfo = fileInfo;
    check.mTaskID = flow.mID;
    check.mFindResult = nullptr;
    check.mSectorSize = 0;
    check.mBlocksFree = 0;
    check.mBlocksUsed = 0;
    check.mFilesFree = 0;
    check.mFilesUsed = 0;
    check.mBlocksNeeded = blocksNeeded;
    check.mFilesNeeded = filesNeeded;
    check.mFileExists = false;
    mTaskManager.StartTask(&check);
}

// Probes for the card, mounts it, then ends, with each stage in its own step. The outcome stays in
// mTaskResult and mCardStatus for the flow to read. RESULT_UNKNOWN remains if the driver's mount
// gives a code not listed below.
void GCInterface::UpdateTaskTrcMount()
{
    TaskTrcMount &t = mTaskTrcMount;
    if (t.mState == TS_START)
    {
        t.mTaskResult = RESULT_UNKNOWN;
        t.mCardStatus = STATUS_UNKNOWN;
        bool decided = false;
        // Up to three probes per step. Success stops the loop, but no card or wrong device does
        // not: a later probe can still overrule it. With no card, no card, success, the state ends
        // as TS_MOUNT; with no card three times it ends as TS_DONE.
        for (int probe = 0; probe < 3; ++probe)
        {
            ICardResult r = mpDriver->CardExists(t.mCardID);
            if (r == CR_SUCCESS)
            {
                t.mState = TS_MOUNT;
                decided = true;
                break;
            }
            if (r == CR_WRONGDEVICE || r == CR_NOCARD)
            {
                t.mTaskResult = RESULT_FAILED;
                t.mCardStatus = r == CR_NOCARD ? STATUS_NO_CARD : STATUS_WRONG_DEVICE;
                t.mState = TS_DONE;
                decided = true;
            }
        }
        // Bounded: a card that never answers usefully is taken as damaged rather than probed
        // for ever.
        if (!decided && ++t.mProbeSteps >= kMaxUndecidedProbeSteps)
        {
            t.mTaskResult = RESULT_FAILED;
            t.mCardStatus = STATUS_CARD_DAMAGED;
            t.mState = TS_DONE;
        }
        // Leaves both for TS_MOUNT, which runs on the next step, and for an undecided TS_START,
        // which probes again. Only a failed probe falls through to EndTask in this same step.
        if (t.mState != TS_DONE)
            return;
    }
    if (t.mState == TS_MOUNT)
    {
        // Set before the driver call, so whatever Mount returns, the next step reaches EndTask.
        t.mState = TS_DONE;
        // Drops any earlier reply, so it cannot be taken as the answer to a message raised because
        // of this mount.
        mUserMsg = UMSG_NONE;
        switch (mpDriver->Mount(t.mCardID))
        {
            case CR_SUCCESS:
                t.mTaskResult = RESULT_SUCCESS;
                t.mCardStatus = STATUS_OK;
                break;
            case CR_DAMAGED:
            case CR_OTHERERROR:
                t.mTaskResult = RESULT_FAILED;
                t.mCardStatus = STATUS_CARD_DAMAGED;
                break;
            case CR_WRONGDEVICE:
                t.mTaskResult = RESULT_FAILED;
                t.mCardStatus = STATUS_WRONG_DEVICE;
                break;
            case CR_CORRUPT:
            case CR_ENCODINGERROR:
                t.mTaskResult = RESULT_FAILED;
                t.mCardStatus = STATUS_CARD_UNFORMATTED;
                // The card is let go here and the user is asked about formatting later.
                // UpdateTaskTrcFormat mounts it again itself before it raises its first question.
                mpDriver->Unmount(t.mCardID);
                break;
            case CR_NOCARD:
                t.mTaskResult = RESULT_FAILED;
                t.mCardStatus = STATUS_NO_CARD;
                break;
            default:
                break;
        }
        return;
    }
    mTaskManager.EndTask(&t);
}

// Turns a card status into a message and the user's answer into a result. On entry mTaskResult and
// mCardStatus are input from StartCardStatusMessage; at the end the same two fields hold the
// outcome.
void GCInterface::UpdateTaskShowCardStatusMessage()
{
    TaskShowCardStatusMsg &t = mTaskShowCardStatusMsg;
    const char16_t *slot = Slot(t.mCardID);
    switch (t.mState)
    {
        case TS_START:
            if (t.mTaskResult == RESULT_CANCELLED || t.mTaskResult == RESULT_RETRY)
            {
                t.mState = TS_DONE;
                break;
            }
            mUserMsg = UMSG_NONE;
            t.mState = TS_WAIT_FOR_USER_REPLY;
            switch (t.mCardStatus)
            {
                case STATUS_OK:
                // Too little space still counts as success here, because the card itself is
                // usable. No message is raised and the sub-task ends in this step.
                case STATUS_INSUFFICIENT_SPACE:
                    t.mTaskResult = RESULT_SUCCESS;
                    t.mState = TS_DONE;
                    break;
                case STATUS_NO_CARD:
                    Raise(14, kRetryContinue, "s", slot);
                    break;
                case STATUS_WRONG_DEVICE:
                    Raise(15, kRetryContinue, "s", slot);
                    break;
                case STATUS_CARD_UNFORMATTED:
                    // No message is raised for this status, since the format sub-task asks its own
                    // questions.
                    t.mState = TS_FORMAT;
                    break;
                default:
                    // Damaged, and every status with no message of its own: a message the user
                    // can answer, never a wait without one.
                    Raise(17, kRetryContinue, "s", slot);
                    break;
            }
            break;
        case TS_WAIT_FOR_USER_REPLY:
            if (mUserMsg == UMSG_NONE)
            {
                // While the message is up, pulling the card closes it with retry and no card. The
                // check is skipped when the message already says that there is no card; otherwise
                // it would close itself before the user could answer.
                if (t.mCardStatus != STATUS_NO_CARD && mpDriver->CardExists(t.mCardID) == CR_NOCARD)
                {
                    t.mTaskResult = RESULT_RETRY;
                    t.mCardStatus = STATUS_NO_CARD;
                    t.mState = TS_DONE;
                }
                break;
            }
            switch (Answer(kMaskRetryContinue, t.mTrcTaskID))
            {
                case IO_RETRY:
                    t.mTaskResult = RESULT_RETRY;
                    break;
                case IO_CONTINUE:
                    t.mTaskResult = RESULT_CANCELLED;
                    break;
                // An option that is neither retry nor continue keeps the result passed in. If that
                // was RESULT_FAILED, StepMount shows the message again.
                default:
                    break;
            }
            t.mState = TS_DONE;
            break;
        case TS_FORMAT:
            mTaskTrcFormat.Init(true);
            mTaskTrcFormat.mCardID = t.mCardID;
            mTaskTrcFormat.mTrcTaskID = t.mTrcTaskID;
            // The state is moved on before the format starts, so the next step of this task reads
            // the format's result instead of starting a second one.
            t.mState = TS_FORMAT_WAIT_FOR_RESULT;
            mTaskManager.StartTask(&mTaskTrcFormat);
            return;
        case TS_FORMAT_WAIT_FOR_RESULT:
            t.mTaskResult = mTaskTrcFormat.mTaskResult;
            t.mCardStatus = mTaskTrcFormat.mCardStatus;
            t.mState = TS_DONE;
            break;
        default:
            break;
    }
    if (t.mState == TS_DONE)
        mTaskManager.EndTask(&t);
}

// Asks twice, formats, and reports. On success the card stays mounted for the flow that asked; on
// any other outcome it is unmounted at the end.
void GCInterface::UpdateTaskTrcFormat()
{
    // Holds back every state while the timer runs. It is set along with message 35, so that
    // message stays up for the timer's span before FormatCard is called.
    if (!mMsgTimer.IsExpired())
        return;
    TaskTrcFormat &t = mTaskTrcFormat;
    const char16_t *slot = Slot(t.mCardID);
    // The two questions share their answers: format goes on, retry and continue end the format.
    auto confirmation = [&](bool last)
    {
        if (mUserMsg == UMSG_NONE)
        {
            // A card pulled during either question ends the format as retry with no card, and
            // nothing has been written to it by then.
            if (CardGone(t.mCardID))
            {
                t.mTaskResult = RESULT_RETRY;
                t.mCardStatus = STATUS_NO_CARD;
                t.mState = TS_DONE;
            }
            return;
        }
        switch (Answer(kMaskRetryFormatContinue, t.mTrcTaskID))
        {
            case IO_FORMAT:
                // The first question leads to the second one, and only the second leads to
                // TS_FORMAT, so the user has to choose format twice before the card is erased.
                if (last)
                {
                    Raise(35, 0, "s", slot);
                    mMsgTimer.Set();
                    t.mState = TS_FORMAT;
                }
                else
                {
                    Raise(34, kRetryFormatContinue, "s", slot);
                    t.mState = TS_FORMAT_WAIT_FOR_USER_CONFIRMATION;
                }
                break;
            case IO_RETRY:
                t.mTaskResult = RESULT_RETRY;
                t.mState = TS_DONE;
                break;
            case IO_CONTINUE:
                t.mTaskResult = RESULT_CANCELLED;
                t.mState = TS_DONE;
                break;
            default:
                break;
        }
    };
    switch (t.mState)
    {
        case TS_START:
            t.mTaskResult = RESULT_UNKNOWN;
            // Stays in place if the user declines, so a cancelled format reports the card as still
            // unformatted.
            t.mCardStatus = STATUS_CARD_UNFORMATTED;
            // The mount sub-task unmounted the card when it found this status. The return value is
            // not looked at: the questions follow either way.
            mpDriver->Mount(t.mCardID);
            Raise(16, kRetryFormatContinue, "s", slot);
            t.mState = TS_WAIT_FOR_USER_REPLY;
            return;
        case TS_WAIT_FOR_USER_REPLY:
            confirmation(false);
            break;
        case TS_FORMAT_WAIT_FOR_USER_CONFIRMATION:
            confirmation(true);
            break;
        case TS_FORMAT:
            t.mState = TS_DONE;
            switch (mpDriver->FormatCard(t.mCardID))
            {
                case CR_SUCCESS:
                    t.mTaskResult = RESULT_SUCCESS;
                    t.mCardStatus = STATUS_OK;
                    break;
                case CR_NOCARD:
                    // The card went during the format. The return skips the final unmount and
                    // EndTask, so the user is told with message 36 first; the sub-task ends after
                    // the reply.
                    t.mState = TS_FAILED_CARD_REMOVED_INFORM_USER;
                    return;
                default:
                    t.mTaskResult = RESULT_FAILED;
                    t.mCardStatus = STATUS_CARD_DAMAGED;
                    break;
            }
            break;
        case TS_FAILED_CARD_REMOVED_INFORM_USER:
            t.mTaskResult = RESULT_FAILED;
            t.mCardStatus = STATUS_NO_CARD;
            Raise(36, kRetryContinue, "s", slot);
            t.mState = TS_FAILED_CARD_REMOVED_WAIT_FOR_USER_REPLY;
            return;
        case TS_FAILED_CARD_REMOVED_WAIT_FOR_USER_REPLY:
            if (mUserMsg == UMSG_NONE)
                return;
            switch (Answer(kMaskRetryContinue, t.mTrcTaskID))
            {
                case IO_RETRY:
                    t.mTaskResult = RESULT_RETRY;
                    break;
                case IO_CONTINUE:
                    t.mTaskResult = RESULT_CANCELLED;
                    break;
                default:
                    break;
            }
            t.mState = TS_DONE;
            break;
        default:
            break;
    }
    if (t.mState != TS_DONE)
        return;
    // A successful format leaves its mount for StepMount to record in mMounted. Unmounting here on
    // success as well would leave the flow working on a card that is no longer mounted.
    if (t.mTaskResult != RESULT_SUCCESS)
        mpDriver->Unmount(t.mCardID);
    mTaskManager.EndTask(&t);
}

namespace
{
bool IsSaveFlow(TaskID id)
{
    return id == TID_TRC_SAVEFILE || id == TID_TRC_SAVECHECK;
}

// Where a found file leads: the game's own files are looked at, others skipped.
TaskState AfterFind(const FindResult *found, TaskState otherGame)
{
    if (found->mMsg.mCardStatus != STATUS_OK)
        return TS_CHECK_SPACE;
    const DetailInfo::FileInfo &f = found->mMsg.info.fileInfo;
    return GCInterface::mpDriver->IsOurFile(f.gameCode, f.companyCode) ? TS_FIND_FILE_RESULT : otherGame;
}
} // namespace

// Reads the free space, walks the files found on the card, adds up what the flow may reuse, then
// compares. One search result is handled at a time, with a step for each state.
void GCInterface::UpdateTaskTrcCheckSpace()
{
    TaskTrcCheckSpace &t = mTaskTrcCheckSpace;
    switch (t.mState)
    {
        case TS_START:
            if (t.mTaskID == TID_TRC_SAVEFILE)
            {
                t.mBlocksNeeded = uint32_t(mpDriver->GetFileBlocks(t.mCardID, t.mFileInfo));
                t.mFilesNeeded = 1;
            }
            t.mTaskResult = RESULT_UNKNOWN;
            t.mCardStatus = STATUS_UNKNOWN;
            t.mSectorSize = uint32_t(mpDriver->GetSectorSize(t.mCardID));
            t.mState = TS_CHECK_CARD;
            return;
        case TS_CHECK_CARD:
        {
            int blocks = 0;
            int files = 0;
            if (mpDriver->GetFreeCardSpace(t.mCardID, &blocks, &files) != CR_SUCCESS)
            {
                // Without the free counts nothing can be compared, so the check ends as retry with
                // STATUS_FAILED before any search starts.
                t.mTaskResult = RESULT_RETRY;
                t.mCardStatus = STATUS_FAILED;
                t.mState = TS_DONE;
                break;
            }
            t.mBlocksFree = uint32_t(blocks);
            t.mFilesFree = uint32_t(files);
            // The true starts a new search; TS_FIND_NEXT passes false to continue it.
            t.mFindResult = Find(t.mCardID, t.mFileInfo.fileName, true);
            t.mState = AfterFind(t.mFindResult, TS_FIND_NEXT);
            return;
        }
        case TS_FIND_FILE_RESULT:
        {
            const DetailInfo::FileInfo &f = t.mFindResult->mMsg.info.fileInfo;
            if (t.mFileInfo.fileName != nullptr && std::strcmp(t.mFindResult->fileName, t.mFileInfo.fileName) == 0)
                t.mFileExists = true;
            if (t.mNotifyUser)
            {
                // The casts copy only the part that both types share as Message. The file details
                // are then set separately, after the message kind has been changed to the
                // question.
                static_cast<Message &>(mTaskMsg) = static_cast<const Message &>(t.mFindResult->mMsg);
                mTaskMsg.mMsg = LMSG_IS_IT_YOUR_FILE;
                mTaskMsg.info.fileInfo = f;
                // Cleared before waiting, because TS_WAIT_FOR_USER_REPLY acts on whatever yes or
                // no it finds in mUserMsg.
                mUserMsg = UMSG_NONE;
                t.mState = TS_WAIT_FOR_USER_REPLY;
                return;
            }
            // The save flows write the new copy beside the one it replaces, so that file stays
            // counted as occupied until the new one is complete.
            t.mState = t.mFileExists && !IsSaveFlow(t.mTaskID) ? TS_UPDATE_SPACE_USED : TS_FIND_NEXT;
            return;
        }
        case TS_WAIT_FOR_USER_REPLY:
            if (mUserMsg == UMSG_YES)
                t.mState = TS_UPDATE_SPACE_USED;
            else if (mUserMsg == UMSG_NO)
                t.mState = TS_FIND_NEXT;
            return;
        case TS_UPDATE_SPACE_USED:
        {
            const uint32_t size = uint32_t(t.mFindResult->mMsg.info.fileInfo.fileSize);
            if (t.mSectorSize > 0)
                t.mBlocksUsed += (size + t.mSectorSize - 1) / t.mSectorSize;
            t.mFilesUsed += 1;
            t.mState = TS_FIND_NEXT;
            return;
        }
        case TS_FIND_NEXT:
            t.mFindResult = Find(t.mCardID, t.mFileInfo.fileName, false);
            t.mState = AfterFind(t.mFindResult, TS_FIND_NEXT);
            return;
        case TS_CHECK_SPACE:
            // The fields now hold what is needed beyond the reusable space. Needing 5 blocks with
            // 3 reusable leaves 2; with 5 or more reusable it leaves 0. The comparison comes first
            // because the values are unsigned and the subtraction would wrap to a huge number.
            t.mBlocksNeeded = t.mBlocksUsed >= t.mBlocksNeeded ? 0 : t.mBlocksNeeded - t.mBlocksUsed;
            t.mFilesNeeded = t.mFilesUsed >= t.mFilesNeeded ? 0 : t.mFilesNeeded - t.mFilesUsed;
            // Means the check was carried out, not that the file fits: too little space is
            // reported through mCardStatus, so callers must look at both fields.
            t.mTaskResult = RESULT_SUCCESS;
            if (CardGone(t.mCardID))
            {
                t.mTaskResult = RESULT_RETRY;
                t.mCardStatus = STATUS_NO_CARD;
            }
            else if (t.mBlocksFree < t.mBlocksNeeded || t.mFilesFree < t.mFilesNeeded)
                t.mCardStatus = STATUS_INSUFFICIENT_SPACE;
            else
                t.mCardStatus = STATUS_OK;
            t.mState = TS_DONE;
            break;
        default:
            break;
    }
    if (t.mState == TS_DONE)
        mTaskManager.EndTask(&t);
}

// Card exists and card info differ only in the free-space query.
namespace
{
// Mounts, shows the card status and finishes, stepping through mState where StepMount uses
// mSubstate. The done value tells the receiver which of the two queries has ended.
void StepCardQuery(TaskTrc &t, bool cardInfo, LibMessage done)
{
    switch (t.mState)
    {
        case TS_START:
            // StepRemount depends on this: it starts its mount only when mSubstate is TS_START.
            t.mSubstate = TS_START;
            t.mTaskResult = RESULT_UNKNOWN;
            t.mCardStatus = STATUS_UNKNOWN;
            t.mMounted = false;
            [[fallthrough]];
        case TS_MOUNT:
            GCInterface::StartTrcMount(t);
            t.mState = TS_SHOW_CARD_STATUS_MSG;
            return;
        case TS_SHOW_CARD_STATUS_MSG:
            GCInterface::StartCardStatusMessage(t, GCInterface::mTaskTrcMount.mTaskResult,
                                                GCInterface::mTaskTrcMount.mCardStatus);
            t.mState = TS_CHECK_RESULT;
            return;
        case TS_CHECK_RESULT:
        {
            const TaskShowCardStatusMsg &message = GCInterface::mTaskShowCardStatusMsg;
            t.mTaskResult = message.mTaskResult;
            t.mCardStatus = message.mCardStatus;
            if (t.mTaskResult == RESULT_SUCCESS)
            {
                t.mMounted = true;
                t.mState = cardInfo ? TS_GET_CARD_INFO : TS_DONE;
            }
            else if (t.mTaskResult == RESULT_FAILED)
            {
                // As in StepMount, a failed format is written back to the mount record, from which
                // the message state takes its input.
                GCInterface::mTaskTrcMount.mTaskResult = RESULT_FAILED;
                GCInterface::mTaskTrcMount.mCardStatus = t.mCardStatus;
                t.mState = TS_SHOW_CARD_STATUS_MSG;
                return;
            }
            else
                t.mState = t.mCardStatus == STATUS_NO_CARD ? TS_CHECK_REMOUNT : TS_DONE;
            if (t.mState != TS_DONE)
                return;
            break;
        }
        case TS_GET_CARD_INFO:
        {
            DetailInfo::CardInfo &info = GCInterface::mTaskTrcGetCardInfo.mCardInfo;
            int blocks = 0;
            int files = 0;
            if (GCInterface::mpDriver->GetFreeCardSpace(t.mCardID, &blocks, &files) == CR_SUCCESS)
            {
                info.freeSpace = blocks;
                info.freeFiles = files;
                t.mCardStatus = STATUS_OK;
            }
            else
            {
                // A failed query is a failure, never a success with counts nobody learned.
                t.mTaskResult = RESULT_FAILED;
                t.mCardStatus = STATUS_FAILED;
            }
            t.mState = TS_DONE;
            break;
        }
        case TS_CHECK_REMOUNT:
            StepRemount(t);
            if (t.mState != TS_DONE)
                return;
            break;
        default:
            break;
    }
    // Reached only once the query is finished; the paths still in progress have returned above.
    // The card info comes after this call because StepDone clears the message.
    StepDone(t, done);
    if (cardInfo)
        GCInterface::mTaskMsg.info.cardInfo = GCInterface::mTaskTrcGetCardInfo.mCardInfo;
    else
        GCInterface::mTaskMsg.info.cardInfo.cardID = t.mCardID;
}
} // namespace

void GCInterface::UpdateTaskTrcCardExists()
{
    StepCardQuery(mTaskTrcCardExists, false, LMSG_TRC_CARDEXISTS_DONE);
}

void GCInterface::UpdateTaskTrcGetCardInfo()
{
    mTaskTrcGetCardInfo.mCardInfo.cardID = mTaskTrcGetCardInfo.mCardID;
    StepCardQuery(mTaskTrcGetCardInfo, true, LMSG_TRC_GETCARDINFO_DONE);
}

// Mounts the card, then reports one file per step through the shared task message, and finally
// sends the done message.
void GCInterface::UpdateTaskTrcListFiles()
{
    if (!mMsgTimer.IsExpired())
        return;
    TaskTrcListFiles &t = mTaskTrcListFiles;
    switch (t.mState)
    {
        case TS_START:
            t.mSubstate = TS_START;
            t.mTaskResult = RESULT_UNKNOWN;
            t.mCardStatus = STATUS_UNKNOWN;
            t.mMounted = false;
            t.mNumFilesFound = 0;
            t.mState = TS_MOUNT;
            // The first call therefore resets the record and starts the mount in the same step.
            // StepMount relies on mSubstate having just been set to TS_START.
            [[fallthrough]];
        case TS_MOUNT:
            switch (StepMount(t))
            {
                case MountOutcome::Running:
                    return;
                case MountOutcome::Mounted:
                    t.mListingStarted = true;
                    t.mTaskResult = RESULT_SUCCESS;
                    t.mState = TS_FIND_FILE;
                    t.mSubstate = TS_START;
                    return;
                case MountOutcome::Ended:
                    t.mState = TS_DONE;
                    break;
            }
            break;
        case TS_FIND_FILE:
        {
            // mSubstate says whether the search begins or continues: TS_START after the mount,
            // TS_FIND_NEXT once a file has been found.
            FindResult *found = Find(t.mCardID, t.mFileInfo.fileName, t.mSubstate == TS_START);
            if (found->mMsg.mCardStatus != STATUS_OK)
            {
                t.mState = TS_DONE;
                break;
            }
            ++t.mNumFilesFound;
            // Each file replaces the one before it in mTaskMsg, and the return ends the step so
            // that it can be picked up before the next search.
            static_cast<Message &>(mTaskMsg) = static_cast<const Message &>(found->mMsg);
            t.mSubstate = TS_FIND_NEXT;
            return;
        }
        case TS_CHECK_REMOUNT:
            StepRemount(t);
            if (t.mState != TS_DONE)
                return;
            break;
        default:
            break;
    }
    // Only a listing that got past the mount has its status set from the count: 0 files give
    // STATUS_FILE_NOT_FOUND although the result is still success. After a failed or cancelled
    // mount the status from StepMount is kept.
    if (t.mTaskResult == RESULT_SUCCESS)
        t.mCardStatus = t.mNumFilesFound > 0 ? STATUS_OK : STATUS_FILE_NOT_FOUND;
    StepDone(t, LMSG_TRC_LISTFILES_DONE);
}
} // namespace Ternmc
