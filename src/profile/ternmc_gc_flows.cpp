// The guideline flows that work on files: start game, load, save check and save, delete. Each is a
// state machine the worker steps once a pass; a step publishes at most one message. Worker thread
// only, under the interface mutex.
#include "profile/ternmc_gc_guidelines.h"

namespace Ternmc
{
using namespace Guidelines;

namespace
{
// Hands the open handle to the game through the single outgoing message slot. Clear comes first,
// because it would wipe fields filled in before it. Callers then move to the state that publishes
// the ready message on a later pass, so the second message does not overwrite this one.
void PublishOpenDone(OpenFileDescriptor *handle, const char *name)
{
    GCMessage &m = GCInterface::mTaskMsg;
    m.Clear();
    m.mMsg = LMSG_OPEN_FILE_DONE;
    m.mTaskResult = RESULT_SUCCESS;
    m.mCardStatus = STATUS_OK;
    m.info.openResult.fileHandle = handle;
    m.info.openResult.fileName = name;
}

// Empties the slot and sets the kind alone, for messages that need no handle or text. The callers
// then reset mUserMsg, so the reply they wait for is one given after this message.
void Publish(LibMessage kind)
{
    GCInterface::mTaskMsg.Clear();
    GCInterface::mTaskMsg.mMsg = kind;
}

// Every state change should go through here. A state does its entry work (raise a message, start a
// sub-task) while its substate is TS_START and waits in the others; changing mState alone would
// keep the old substate and skip that entry work.
void GoTo(TaskTrc &flow, TaskState state)
{
    flow.mState = state;
    flow.mSubstate = TS_START;
}

// The common start: state TS_MOUNT, continued in the same step.
void StartFlow(TaskTrc &flow)
{
    flow.mSubstate = TS_START;
    // Result and status are reset so that a flow started again does not carry the outcome of its
    // previous run.
    flow.mTaskResult = RESULT_UNKNOWN;
    flow.mCardStatus = STATUS_UNKNOWN;
    flow.mMounted = false;
    flow.mState = TS_MOUNT;
}

// The mount and the steps every file flow shares; true when the flow's own state is to run.
bool StepCommon(TaskTrc &flow, TaskState firstOwnState, LibMessage doneMessage)
{
    switch (flow.mState)
    {
        case TS_START:
            StartFlow(flow);
            // StartFlow has already set mState to TS_MOUNT with substate TS_START, so the mount
            // step below sees a fresh state in this same pass.
            [[fallthrough]];
        case TS_MOUNT:
            switch (StepMount(flow))
            {
                case MountOutcome::Running:
                    return false;
                // Returning false leaves the flow's first own state to the next pass, where it
                // enters with substate TS_START.
                case MountOutcome::Mounted:
                    GoTo(flow, firstOwnState);
                    return false;
                // The mount phase settled the outcome itself, so the flow's own states are skipped
                // and the done message goes out at once. If StepDone leaves the state at TS_DONE,
                // the TS_DONE case below calls it again on the next pass.
                case MountOutcome::Ended:
                    GoTo(flow, TS_DONE);
                    StepDone(flow, doneMessage);
                    return false;
            }
            return false;
        case TS_FAILED_CARD_REMOVED_INFORM_USER:
            StepCardRemoved(flow);
            return false;
        case TS_CHECK_REMOUNT:
            StepRemount(flow);
            // StepRemount may end the flow; the check makes the done step follow in the same pass
            // instead of one pass later.
            if (flow.mState == TS_DONE)
                StepDone(flow, doneMessage);
            return false;
        case TS_DONE:
            StepDone(flow, doneMessage);
            return false;
        // Any state not listed above belongs to the flow. The caller's own switch therefore need
        // not handle the mount, card-removed, remount or done states.
        default:
            return true;
    }
}

// A waiting state notices a card pulled out.
bool CardPulled(TaskTrc &flow)
{
    // On true the state has already changed, so the caller must return at once without raising or
    // answering anything for its old state. The new state is one that StepCommon runs on the next
    // pass.
    if (!CardGone(flow.mCardID))
        return false;
    GoTo(flow, TS_FAILED_CARD_REMOVED_INFORM_USER);
    return true;
}

// Retry or continue to a failure message; true once answered.
bool AnswerRetryContinue(TaskTrc &flow)
{
    // Without a reply nothing changes and the flow stays in its waiting substate for the next
    // pass.
    if (GCInterface::mUserMsg == UMSG_NONE)
        return false;
    switch (Answer(kMaskRetryContinue, flow.mID))
    {
        case IO_RETRY:
            flow.mTaskResult = RESULT_RETRY;
            break;
        case IO_CONTINUE:
            flow.mTaskResult = RESULT_CANCELLED;
            break;
        default:
            break;
    }
    // With no card in the slot the flow passes through TS_CHECK_REMOUNT before it ends. Callers
    // refresh mCardStatus with CardGone just before this call, so a card pulled while the message
    // was showing also takes that route.
    GoTo(flow, flow.mCardStatus == STATUS_NO_CARD ? TS_CHECK_REMOUNT : TS_DONE);
    return true;
}
} // namespace

// --- Start game ---

void GCInterface::UpdateTaskTrcStartGame()
{
    // While a timed message is up the whole flow stands still. The states that set this timer do
    // so just before a slow card operation, so that operation starts only after the message has
    // had its time.
    if (!mMsgTimer.IsExpired())
        return;
    TaskTrcStartGame &t = mTaskTrcStartGame;
    TaskTrcCheckSpace &check = mTaskTrcCheckSpace;
    switch (t.mState)
    {
        case TS_START:
            t.mTaskResult = RESULT_UNKNOWN;
            t.mCardStatus = STATUS_UNKNOWN;
            // mCardID is the slot being worked on and moves during the flow, so each restart takes
            // it again from mFirstCardChecked.
            t.mCardID = t.mFirstCardChecked;
            t.mMounted = false;
            GoTo(t, TS_MOUNT);
            // GoTo left the substate at TS_START, so the mount is started in this same pass.
            [[fallthrough]];
        case TS_MOUNT:
            if (t.mSubstate == TS_START)
            {
                // The driver keeps a single mounted card ID, so a card still mounted for this flow
                // is let go before the next mount starts.
                UnmountIfMounted(t);
                StartTrcMount(t);
                t.mSubstate = TS_CHECK_MOUNT_RESULT;
                return;
            }
            // Anything but RESULT_SUCCESS is taken as a failed mount here. This relies on the
            // mount task having finished before the flow is stepped again; stepping it earlier
            // would record a failure for a card still being mounted.
            if (mTaskTrcMount.mTaskResult == RESULT_SUCCESS)
            {
                t.mMounted = true;
                GoTo(t, TS_CHECK_SPACE);
            }
            else
            {
                t.mMounted = false;
                // A failed mount does not end the flow. Its status is kept for this slot and the
                // other slot may still turn out to be usable.
                t.mCardStatus = mTaskTrcMount.mCardStatus;
                GoTo(t, TS_CHECK_NEXT_CARD);
            }
            return;
        case TS_CHECK_SPACE:
            if (t.mSubstate == TS_START)
            {
                StartCheckSpace(t, t.mInfo.fileInfo, true, t.mInfo.totalBlocksNeeded, t.mInfo.totalFilesNeeded);
                t.mSubstate = TS_CHECK_SPACE_RESULT;
                return;
            }
            t.mCardStatus = check.mCardStatus;
            // A retry throws away what was learned and begins again at the first slot. Any other
            // result, good or bad, is just recorded as this slot's status.
            if (check.mTaskResult == RESULT_RETRY)
                GoTo(t, TS_START);
            else
                GoTo(t, TS_CHECK_NEXT_CARD);
            return;
        case TS_CHECK_NEXT_CARD:
            // The unmount must come before mCardID changes slot, since at this point mCardID still
            // names the card to release.
            UnmountIfMounted(t);
            t.mSlotStatus[t.mCardID.slot == 1 ? 1 : 0] = t.mCardStatus;
            // The second slot is visited only on the way up from slot 0. Starting at slot 0 with
            // checkAllSlots set, the order is 0 then 1; starting at slot 1, only slot 1 is
            // examined, whatever the flag says.
            if (t.mInfo.checkAllSlots && t.mCardID.slot == 0)
            {
                t.mCardID.slot = 1;
                GoTo(t, TS_MOUNT);
            }
            else
                GoTo(t, TS_DISPLAY_RESULT);
            return;
        case TS_DISPLAY_RESULT:
            switch (t.mSubstate)
            {
                case TS_START:
                {
                    // The first slot with STATUS_OK wins, counting up from the slot the check
                    // began with. With slot 0 short of space and slot 1 fine, the flow settles on
                    // slot 1 and shows the user no message at all.
                    for (int slot = t.mFirstCardChecked.slot == 1 ? 1 : 0; slot <= 1; ++slot)
                    {
                        if (t.mSlotStatus[slot] == STATUS_OK)
                        {
                            t.mCardID.slot = uint16_t(slot);
                            t.mTaskResult = RESULT_SUCCESS;
                            t.mCardStatus = STATUS_OK;
                            GoTo(t, TS_DONE);
                            break;
                        }
                    }
                    // The break in the loop leaves only the loop. This second one leaves the
                    // substate switch, so control reaches the publishing step at the end of the
                    // function.
                    if (t.mState == TS_DONE)
                        break;
                    t.mCardID = t.mFirstCardChecked;
                    // No slot is usable, so one must be chosen to talk about. The first checked is
                    // the default, but an empty slot 0 gives way to a slot 1 that has a problem of
                    // its own: no card in 0 and a damaged card in 1 gives a message about slot 1.
                    // If slot 1 is empty too, or its status is unknown, the default stays.
                    if (t.mSlotStatus[0] == STATUS_NO_CARD && t.mSlotStatus[1] != STATUS_NO_CARD &&
                        t.mSlotStatus[1] != STATUS_UNKNOWN)
                        t.mCardID.slot = 1;
                    const CardStatus status = t.mSlotStatus[t.mCardID.slot == 1 ? 1 : 0];
                    // Lack of space is asked about by this flow itself, because the message needs
                    // the game's title and counts; other statuses go to the shared card status
                    // message task.
                    if (status == STATUS_INSUFFICIENT_SPACE)
                        t.mSubstate = TS_INSUFFICIENT_SPACE_MSG;
                    else
                    {
                        StartCardStatusMessage(t, t.mTaskResult, status);
                        t.mSubstate = TS_CHECK_RESULT;
                    }
                    return;
                }
                case TS_CHECK_RESULT:
                {
                    const TaskShowCardStatusMsg &message = mTaskShowCardStatusMsg;
                    switch (message.mTaskResult)
                    {
                        case RESULT_RETRY:
                            GoTo(t, TS_START);
                            return;
                        // The message task came back with a new status for the card. It replaces
                        // the slot's old one and the result state runs from its start, so the
                        // choice of slot and message is made again from the new facts.
                        case RESULT_FAILED:
                            t.mSlotStatus[t.mCardID.slot == 1 ? 1 : 0] = message.mCardStatus;
                            t.mSubstate = TS_START;
                            return;
                        case RESULT_SUCCESS:
                            // Formatted: the card is examined afresh from the first slot.
                            mpDriver->Unmount(t.mCardID);
                            GoTo(t, TS_START);
                            return;
                        // What remains is final: result and status are taken over as they are, and
                        // the breaks lead down to the publishing step in this same pass.
                        default:
                            t.mTaskResult = message.mTaskResult;
                            t.mCardStatus = message.mCardStatus;
                            GoTo(t, TS_DONE);
                            break;
                    }
                    break;
                }
                case TS_INSUFFICIENT_SPACE_MSG:
                    if (t.mInfo.fileInfo.usingMultipleSaves)
                        Raise(19, kRetryContinue, "ss", Slot(t.mCardID), GameTitle(t.mInfo.fileInfo));
                    else
                        Raise(18, kRetryContinue, "ssdd", Slot(t.mCardID), GameTitle(t.mInfo.fileInfo),
                              int(check.mFilesNeeded), int(check.mBlocksNeeded));
                    t.mSubstate = TS_WAIT_FOR_USER_REPLY;
                    return;
                case TS_WAIT_FOR_USER_REPLY:
                    if (mUserMsg == UMSG_NONE)
                    {
                        // Pulling the card makes the question pointless, so both slots' checks
                        // begin again. This is looked at only while no reply is waiting; a reply
                        // already given is handled first.
                        if (mpDriver->CardExists(t.mCardID) == CR_NOCARD)
                            GoTo(t, TS_START);
                        return;
                    }
                    switch (Answer(kMaskRetryContinue, t.mID))
                    {
                        case IO_RETRY:
                            GoTo(t, TS_START);
                            return;
                        case IO_CONTINUE:
                            t.mTaskResult = RESULT_CANCELLED;
                            GoTo(t, TS_DONE);
                            break;
                        // A reply that matches neither choice leaves the message up and the flow
                        // waiting.
                        default:
                            return;
                    }
                    break;
                default:
                    return;
            }
            break;
        default:
            break;
    }
    // Paths that wait or move to another state have returned or stop here; only a finished flow
    // goes on to report.
    if (t.mState != TS_DONE)
        return;
    // Published whatever the notify flag says: the game always learns the outcome.
    StepDone(t, LMSG_TRC_STARTGAME_DONE);
    // Written after StepDone, so the slot the flow settled on goes out with the done message.
    mTaskMsg.info.cardInfo.cardID = t.mCardID;
}

// --- Load ---

void GCInterface::UpdateTaskTrcLoadFile()
{
    if (!mMsgTimer.IsExpired())
        return;
    TaskTrcLoadFile &t = mTaskTrcLoadFile;
    // False means the shared steps used up this pass, perhaps with a message of their own, so
    // nothing more may run in it.
    if (!StepCommon(t, TS_LOAD_READY, LMSG_TRC_LOADFILE_DONE))
        return;
    const char16_t *slot = Slot(t.mCardID);
    auto closeFile = [&]
    {
        // The close alone decides what follows. A failed read also ends up here, and if the file
        // closes well the game is still asked to judge the data it received.
        switch (mpDriver->CloseFile(t.mFileHandle))
        {
            case CR_SUCCESS:
                t.mCardStatus = STATUS_OK;
                GoTo(t, TS_USER_CHECK_DATA);
                break;
            case CR_NOCARD:
                t.mCardStatus = STATUS_NO_CARD;
                GoTo(t, TS_LOAD_FAILED_INFORM_USER);
                break;
            default:
                t.mCardStatus = STATUS_FAILED;
                GoTo(t, TS_LOAD_FAILED_INFORM_USER);
                break;
        }
        // The handle is finished with whatever the close returned, so the flag is cleared on the
        // failing branches too.
        t.mFileOpened = false;
    };
    switch (t.mState)
    {
        case TS_LOAD_READY:
            if (CardPulled(t))
                return;
            if (t.mSubstate == TS_START)
            {
                Raise(30, kAcknowledge, "s", slot);
                t.mSubstate = TS_WAIT_FOR_RESULT;
            }
            else if (mUserMsg != UMSG_NONE)
                GoTo(t, TS_OPEN_FILE);
            return;
        case TS_OPEN_FILE:
            // The work is split over two passes. The first raises the message and starts the
            // timer; the open, which holds up the worker, runs once the timer check at the top
            // lets the flow through. The substate set here merely has to differ from TS_START.
            if (t.mSubstate == TS_START)
            {
                Raise(31, 0, "s", slot);
                mMsgTimer.Set();
                t.mSubstate = TS_OPEN_FILE;
                return;
            }
            switch (mpDriver->OpenFile(t.mCardID, t.mFileInfo, FOM_READ, &t.mFileHandle))
            {
                case CR_SUCCESS:
                    // A file that opens but reports a size of -1 counts as corrupted. It is closed
                    // on the spot, because mFileOpened is not set yet and the failure states do
                    // not close handles.
                    if (mpDriver->GetOpenFileSize(t.mFileHandle) == -1)
                    {
                        mpDriver->CloseFile(t.mFileHandle);
                        t.mCardStatus = STATUS_FILE_CORRUPTED;
                        GoTo(t, TS_LOAD_FAILED_INFORM_USER);
                        return;
                    }
                    t.mFileOpened = true;
                    PublishOpenDone(t.mFileHandle, t.mFileInfo.fileName);
                    // The slot now holds the open-done message, so the read-ready message has to
                    // wait for the next pass.
                    GoTo(t, TS_READ_WAIT);
                    return;
                case CR_NOCARD:
                    t.mCardStatus = STATUS_NO_CARD;
                    break;
                case CR_NOFILE:
                    t.mCardStatus = STATUS_FILE_NOT_FOUND;
                    break;
                case CR_CORRUPT:
                    t.mCardStatus = STATUS_FILE_CORRUPTED;
                    break;
                default:
                    t.mCardStatus = STATUS_FAILED;
                    break;
            }
            GoTo(t, TS_LOAD_FAILED_INFORM_USER);
            return;
        case TS_READ_WAIT:
            if (t.mSubstate == TS_START)
            {
                Publish(LMSG_READ_READY);
                // Without this a reply left from an earlier message could be read as the answer to
                // this one.
                mUserMsg = UMSG_NONE;
                // The last read's result counts from this file's reads on.
                mTaskRead.mTaskResult = RESULT_SUCCESS;
                t.mSubstate = TS_READ_WAIT;
                return;
            }
            // Either the game says it has finished or one of its reads fails; both end the wait
            // and close the file.
            if (mTaskRead.mTaskResult != RESULT_SUCCESS || mUserMsg == UMSG_READ_COMPLETE)
                closeFile();
            return;
        case TS_USER_CHECK_DATA:
            if (t.mSubstate == TS_START)
            {
                Publish(LMSG_CHECK_DATA_INTEGRITY);
                mUserMsg = UMSG_NONE;
                t.mSubstate = TS_USER_CHECK_DATA_RESULT;
                return;
            }
            // Until one of the two verdicts arrives the flow stays here. The slot is not watched,
            // because the file is already closed and the data is with the game.
            if (mUserMsg == UMSG_DATA_OK)
            {
                t.mTaskResult = RESULT_SUCCESS;
                t.mCardStatus = STATUS_OK;
                GoTo(t, TS_DONE);
                StepDone(t, LMSG_TRC_LOADFILE_DONE);
            }
            else if (mUserMsg == UMSG_DATA_CORRUPT)
            {
                t.mCardStatus = STATUS_FILE_CORRUPTED;
                GoTo(t, TS_LOAD_FAILED_INFORM_USER);
            }
            return;
        case TS_LOAD_FAILED_INFORM_USER:
            if (t.mSubstate == TS_START)
            {
                t.mTaskResult = RESULT_FAILED;
                // The status picks both the text and the choices: only a corrupted file offers
                // deletion, since a file that was not found or a general failure gives no reason
                // to delete.
                if (t.mCardStatus == STATUS_FILE_CORRUPTED)
                    Raise(29, kRetryContinueDelete, "sss", GameTitle(t.mFileInfo), ContentName(t.mFileInfo), slot);
                else if (t.mCardStatus == STATUS_FILE_NOT_FOUND)
                    Raise(33, kRetryContinue, "ss", TypeName(t.mFileInfo), ContentName(t.mFileInfo));
                else
                    Raise(32, kRetryContinue, "s", slot);
                if (t.mCardStatus != STATUS_FILE_CORRUPTED)
                {
                    mTaskMsg.mTaskResult = t.mTaskResult;
                    mTaskMsg.mCardStatus = t.mCardStatus;
                }
                t.mSubstate = TS_LOAD_FAILED_WAIT_FOR_USER_REPLY;
                return;
            }
            {
                // Taken before mCardStatus may be overwritten below, because it decides which
                // choices the reply is matched against. With the card gone, a corrupted file can
                // no longer be deleted and the flow turns to the card-removed message; the other
                // failures keep their message and just change status, which sends the answer
                // through the remount.
                const bool corrupted = t.mCardStatus == STATUS_FILE_CORRUPTED;
                if (CardGone(t.mCardID))
                {
                    if (corrupted)
                    {
                        GoTo(t, TS_FAILED_CARD_REMOVED_INFORM_USER);
                        return;
                    }
                    t.mCardStatus = STATUS_NO_CARD;
                }
                if (mUserMsg == UMSG_NONE)
                    return;
                switch (Answer(corrupted ? kMaskRetryContinueDelete : kMaskRetryContinue, t.mID))
                {
                    case IO_RETRY:
                        t.mTaskResult = RESULT_RETRY;
                        break;
                    case IO_CONTINUE:
                        t.mTaskResult = RESULT_CANCELLED;
                        break;
                    // Nothing is deleted yet: this choice leads to a second question that must be
                    // confirmed.
                    case IO_DELETE:
                        GoTo(t, TS_DELETE_FILE_ASK_USER);
                        return;
                    default:
                        return;
                }
                GoTo(t, t.mCardStatus == STATUS_NO_CARD ? TS_CHECK_REMOUNT : TS_DONE);
            }
            return;
        case TS_DELETE_FILE_ASK_USER:
            if (CardPulled(t))
                return;
            if (t.mSubstate == TS_START)
            {
                Raise(37, kRetryContinueDelete, nullptr);
                t.mSubstate = TS_DELETE_WAIT_FOR_USER_REPLY;
                return;
            }
            if (mUserMsg == UMSG_NONE)
                return;
            switch (Answer(kMaskRetryContinueDelete, t.mID))
            {
                // Retry here means trying the load again, not the deletion, so the flow ends with
                // RESULT_RETRY and the file is untouched.
                case IO_RETRY:
                    t.mTaskResult = RESULT_RETRY;
                    GoTo(t, TS_DONE);
                    break;
                case IO_CONTINUE:
                    t.mTaskResult = RESULT_CANCELLED;
                    GoTo(t, TS_DONE);
                    break;
                case IO_DELETE:
                    GoTo(t, TS_DELETE_FILE);
                    break;
                default:
                    break;
            }
            return;
        case TS_DELETE_FILE:
            if (t.mSubstate == TS_START)
            {
                Raise(38, 0, "s", slot);
                mMsgTimer.Set();
                t.mSubstate = TS_DELETE_FILE;
                return;
            }
            switch (mpDriver->DeleteFile(t.mCardID, t.mFileInfo))
            {
                case CR_SUCCESS:
                    // The result stays RESULT_FAILED: the save is gone, not loaded.
                    t.mCardStatus = STATUS_FILE_DELETED;
                    GoTo(t, TS_DONE);
                    return;
                case CR_DAMAGED:
                    t.mCardStatus = STATUS_CARD_DAMAGED;
                    break;
                // A missing card also lands here as a plain failure; the next state's CardGone
                // check turns it into STATUS_NO_CARD.
                default:
                    t.mCardStatus = STATUS_FAILED;
                    break;
            }
            GoTo(t, TS_DELETE_FAILED_INFORM_USER);
            return;
        case TS_DELETE_FAILED_INFORM_USER:
            if (t.mSubstate == TS_START)
            {
                Raise(t.mCardStatus == STATUS_CARD_DAMAGED ? 17u : 39u, kRetryContinue, "s", slot);
                t.mSubstate = TS_DELETE_FAILED_WAIT_FOR_USER_REPLY;
                return;
            }
            if (CardGone(t.mCardID))
                t.mCardStatus = STATUS_NO_CARD;
            AnswerRetryContinue(t);
            return;
        default:
            return;
    }
}

// --- Save check and save ---

namespace
{
// The steps the save check and the save share, with their differences.
void StepSaveFlow(TaskTrcSaveFile &t, bool save)
{
    const LibMessage done = save ? LMSG_TRC_SAVEFILE_DONE : LMSG_TRC_SAVECHECK_DONE;
    if (!StepCommon(t, TS_CHECK_SPACE, done))
        return;
    const char16_t *slot = Slot(t.mCardID);
    // One space check task serves the start-game flow too, so its fields are valid only after the
    // check this flow started has finished.
    const TaskTrcCheckSpace &check = GCInterface::mTaskTrcCheckSpace;
    UserMessage &answer = GCInterface::mUserMsg;
    switch (t.mState)
    {
        case TS_CHECK_SPACE:
            switch (t.mSubstate)
            {
                case TS_START:
                    GCInterface::StartCheckSpace(t, t.mFileInfo, false, t.mBlocksNeeded, t.mFilesNeeded);
                    t.mSubstate = TS_CHECK_SPACE_RESULT;
                    return;
                case TS_CHECK_SPACE_RESULT:
                    t.mCardStatus = check.mCardStatus;
                    // The order of these tests matters. When the file exists and space is also
                    // short, the user hears about the space and is not asked to overwrite; that
                    // question comes up only when there is room.
                    if (check.mTaskResult == RESULT_RETRY)
                    {
                        t.mTaskResult = RESULT_RETRY;
                        GoTo(t, TS_DONE);
                    }
                    else if (check.mCardStatus == STATUS_INSUFFICIENT_SPACE)
                        t.mSubstate = TS_INSUFFICIENT_SPACE_MSG;
                    else if (check.mFileExists)
                        GoTo(t, TS_OVERWRITE_ASK_USER);
                    else if (save)
                        GoTo(t, TS_SAVE_READY);
                    else
                    {
                        t.mTaskResult = RESULT_SUCCESS;
                        GoTo(t, TS_DONE);
                    }
                    return;
                case TS_INSUFFICIENT_SPACE_MSG:
                    // Three cases: a check for a game with several saves names the game without
                    // counts, a save shows the counts the check worked out, and a plain check
                    // shows the counts the game asked for.
                    if (!save && t.mFileInfo.usingMultipleSaves)
                        Raise(19, kRetryContinue, "ss", slot, GameTitle(t.mFileInfo));
                    else if (save)
                        Raise(22, kRetryContinue, "ssdd", slot, DisplayName(t.mFileInfo), int(check.mFilesNeeded),
                              int(check.mBlocksNeeded));
                    else
                        Raise(22, kRetryContinue, "ssdd", slot, DisplayName(t.mFileInfo), int(t.mFilesNeeded),
                              int(t.mBlocksNeeded));
                    t.mSubstate = TS_WAIT_FOR_USER_REPLY;
                    return;
                default:
                    // A reply takes precedence over the slot. Only while none is waiting does a
                    // pulled card end the flow, with RESULT_RETRY and no further message.
                    if (answer == UMSG_NONE)
                    {
                        if (CardGone(t.mCardID))
                        {
                            t.mTaskResult = RESULT_RETRY;
                            t.mCardStatus = STATUS_NO_CARD;
                            GoTo(t, TS_DONE);
                        }
                        return;
                    }
                    switch (Answer(kMaskRetryContinue, t.mID))
                    {
                        case IO_RETRY:
                            t.mTaskResult = RESULT_RETRY;
                            break;
                        case IO_CONTINUE:
                            // Going on without room: the check reports success, the save that
                            // nothing was saved.
                            t.mTaskResult = save ? RESULT_CANCELLED : RESULT_SUCCESS;
                            break;
                        default:
                            break;
                    }
                    GoTo(t, TS_DONE);
                    return;
            }
            return;
        case TS_OVERWRITE_ASK_USER:
            if (CardPulled(t))
                return;
            if (t.mSubstate == TS_START)
            {
                if (save)
                    Raise(25, kNoYes, "ssss", GameTitle(t.mFileInfo), TypeName(t.mFileInfo), ContentName(t.mFileInfo),
                          slot);
                else
                    Raise(24, kNoYes, nullptr);
                t.mSubstate = TS_OVERWRITE_CHECK_USER_REPLY;
                return;
            }
            // Answer is also called on passes where no reply has come, so a result that is neither
            // yes nor no must leave the question standing.
            switch (Answer(kMaskNoYes, t.mID))
            {
                case IO_YES:
                    // Agreeing to overwrite deletes nothing here. The old save stays until the new
                    // file, opened with FOM_CREATE, is closed successfully.
                    if (save)
                        GoTo(t, TS_SAVE_READY);
                    else
                    {
                        t.mTaskResult = RESULT_SUCCESS;
                        t.mCardStatus = STATUS_OK;
                        GoTo(t, TS_DONE);
                    }
                    break;
                // Refusing is the user's choice and not a card problem, hence cancelled with
                // STATUS_OK.
                case IO_NO:
                    t.mTaskResult = RESULT_CANCELLED;
                    t.mCardStatus = STATUS_OK;
                    GoTo(t, TS_DONE);
                    break;
                default:
                    break;
            }
            return;
        // States that belong to the save alone pass through to the second switch below.
        default:
            break;
    }
    if (!save)
        return;
    GCDriver *driver = GCInterface::mpDriver;
    // Sets the status and the state but not the result; TS_FAILED sets RESULT_FAILED on its first
    // pass.
    auto fail = [&](CardStatus status)
    {
        t.mCardStatus = status;
        GoTo(t, TS_FAILED);
    };
    switch (t.mState)
    {
        case TS_SAVE_READY:
            if (CardPulled(t))
                return;
            if (t.mSubstate == TS_START)
            {
                Raise(26, kAcknowledge, "s", slot);
                t.mSubstate = TS_WAIT_FOR_RESULT;
            }
            else if (answer != UMSG_NONE)
                GoTo(t, TS_OPEN_FILE);
            return;
        case TS_OPEN_FILE:
            if (t.mSubstate == TS_START)
            {
                Raise(27, 0, "s", slot);
                GCInterface::mMsgTimer.Set();
                t.mSubstate = TS_OPEN_FILE;
                return;
            }
            switch (driver->OpenFile(t.mCardID, t.mFileInfo, FOM_CREATE, &t.mFileHandle))
            {
                case CR_SUCCESS:
                    t.mFileOpened = true;
                    PublishOpenDone(t.mFileHandle, t.mFileInfo.fileName);
                    GoTo(t, TS_WRITE_READY);
                    return;
                case CR_DAMAGED:
                    fail(STATUS_CARD_DAMAGED);
                    return;
                case CR_NOCARD:
                    fail(STATUS_NO_CARD);
                    return;
                default:
                    fail(STATUS_FAILED);
                    return;
            }
            return;
        case TS_WRITE_READY:
        {
            if (t.mSubstate == TS_START)
            {
                Publish(LMSG_WRITE_READY);
                answer = UMSG_NONE;
                // Only this file's writes count.
                GCInterface::mTaskWrite.mTaskResult = RESULT_UNKNOWN;
                t.mSubstate = TS_WRITE_WAIT;
                return;
            }
            const TaskWrite &write = GCInterface::mTaskWrite;
            // The failure is tested before the reply. Otherwise a game that reports
            // UMSG_WRITE_COMPLETE after a failed write would have its short file closed as a
            // finished save.
            if (write.mTaskResult == RESULT_FAILED)
            {
                // The data is incomplete: the new file goes and the save it replaces stays. The
                // write's failure is the outcome whatever the card says afterwards.
                driver->AbandonFile(t.mFileHandle);
                t.mFileOpened = false;
                t.mTaskResult = RESULT_FAILED;
                // A card that is gone now explains the failure better than the write's own status,
                // and it also sends the user's answer through the remount.
                fail(CardGone(t.mCardID) ? STATUS_NO_CARD : write.mCardStatus);
                return;
            }
            if (answer != UMSG_WRITE_COMPLETE)
                return;
            // Success is provisional: the close still flushes buffered data and finishes the
            // replace, so each failing branch below takes it back.
            t.mTaskResult = RESULT_SUCCESS;
            // Cleared before the close, since the handle must not be used again whatever the close
            // returns.
            t.mFileOpened = false;
            switch (driver->CloseFile(t.mFileHandle))
            {
                case CR_SUCCESS:
                    t.mCardStatus = STATUS_OK;
                    GoTo(t, TS_DONE);
                    StepDone(t, LMSG_TRC_SAVEFILE_DONE);
                    return;
                case CR_NOCARD:
                    t.mTaskResult = RESULT_FAILED;
                    fail(STATUS_NO_CARD);
                    return;
                default:
                    t.mTaskResult = RESULT_FAILED;
                    fail(STATUS_FAILED);
                    return;
            }
            return;
        }
        case TS_FAILED:
            if (t.mSubstate == TS_START)
            {
                // Until the user answers, the save has failed.
                t.mTaskResult = RESULT_FAILED;
                Raise(t.mCardStatus == STATUS_CARD_DAMAGED ? 17u : 28u, kRetryContinue, "s", slot);
                t.mSubstate = TS_WAIT_FOR_USER_REPLY;
                return;
            }
            // Checked on each waiting pass, so AnswerRetryContinue chooses its route by whether
            // the card is there when the answer comes.
            if (CardGone(t.mCardID))
                t.mCardStatus = STATUS_NO_CARD;
            AnswerRetryContinue(t);
            return;
        default:
            return;
    }
}
} // namespace

// The save check runs on the same mTaskTrcSaveFile record as the save, so the two flows cannot be
// in progress at once.
void GCInterface::UpdateTaskTrcSaveCheck()
{
    if (!mMsgTimer.IsExpired())
        return;
    TaskTrcSaveFile &t = mTaskTrcSaveFile;
    // The save check passes a user's choice to go on without a card as success.
    if (t.mState == TS_MOUNT && t.mSubstate == TS_CHECK_RESULT && mTaskShowCardStatusMsg.mTaskResult == RESULT_CANCELLED)
    {
        t.mTaskResult = RESULT_SUCCESS;
        t.mCardStatus = mTaskShowCardStatusMsg.mCardStatus;
        // Done before StepSaveFlow, so the mount step does not get to handle the cancelled
        // message. StepCommon then finds TS_DONE and runs the done step in this same pass.
        GoTo(t, TS_DONE);
    }
    StepSaveFlow(t, false);
}

void GCInterface::UpdateTaskTrcSaveFile()
{
    if (!mMsgTimer.IsExpired())
        return;
    // Here a cancelled card message is left to the mount step, because going on without a card
    // means that nothing was saved.
    StepSaveFlow(mTaskTrcSaveFile, true);
}

// --- Delete ---

void GCInterface::UpdateTaskTrcDeleteFile()
{
    if (!mMsgTimer.IsExpired())
        return;
    TaskTrcDeleteFile &t = mTaskTrcDeleteFile;
    if (!StepCommon(t, TS_DELETE_FILE_ASK_USER, LMSG_TRC_DELETEFILE_DONE))
        return;
    const char16_t *slot = Slot(t.mCardID);
    switch (t.mState)
    {
        case TS_DELETE_FILE_ASK_USER:
            if (CardPulled(t))
                return;
            if (t.mSubstate == TS_START)
            {
                Raise(37, kContinueDelete, nullptr);
                t.mSubstate = TS_DELETE_WAIT_FOR_USER_REPLY;
                return;
            }
            // With no reply yet, Answer's result must match neither case, and the question stays
            // up.
            switch (Answer(kMaskContinueDelete, t.mID))
            {
                case IO_CONTINUE:
                    t.mTaskResult = RESULT_CANCELLED;
                    t.mCardStatus = STATUS_OK;
                    GoTo(t, TS_DONE);
                    break;
                case IO_DELETE:
                    GoTo(t, TS_DELETE_FILE);
                    break;
                default:
                    break;
            }
            return;
        case TS_DELETE_FILE:
            if (t.mSubstate == TS_START)
            {
                Raise(38, 0, "s", slot);
                mMsgTimer.Set();
                t.mSubstate = TS_DELETE_FILE;
                return;
            }
            // Failure is assumed first, so the error branches need to set only a status. Unlike
            // the load flow, where deleting a bad save still counts as a failed load, a deletion
            // here is the goal and reports success.
            t.mTaskResult = RESULT_FAILED;
            switch (mpDriver->DeleteFile(t.mCardID, t.mFileInfo))
            {
                case CR_SUCCESS:
                    t.mTaskResult = RESULT_SUCCESS;
                    t.mCardStatus = STATUS_OK;
                    GoTo(t, TS_DONE);
                    return;
                // No card and no file are both reported as a missing file at first; if the slot is
                // really empty, the failure state changes the status to STATUS_NO_CARD while it
                // waits.
                case CR_NOCARD:
                case CR_NOFILE:
                    t.mCardStatus = STATUS_FILE_NOT_FOUND;
                    break;
                case CR_DAMAGED:
                    t.mCardStatus = STATUS_CARD_DAMAGED;
                    break;
                default:
                    t.mCardStatus = STATUS_FAILED;
                    break;
            }
            GoTo(t, TS_DELETE_FAILED_INFORM_USER);
            return;
        case TS_DELETE_FAILED_INFORM_USER:
            if (t.mSubstate == TS_START)
            {
                if (t.mCardStatus == STATUS_CARD_DAMAGED)
                    Raise(17, kRetryContinue, "s", slot);
                else
                {
                    Raise(39, kRetryContinue, "s", slot);
                    // Only the general deletion failure has its result and status filled in here;
                    // the damaged-card message is raised without them.
                    mTaskMsg.mTaskResult = t.mTaskResult;
                    mTaskMsg.mCardStatus = t.mCardStatus;
                }
                t.mSubstate = TS_DELETE_FAILED_WAIT_FOR_USER_REPLY;
                return;
            }
            if (CardGone(t.mCardID))
                t.mCardStatus = STATUS_NO_CARD;
            if (mUserMsg == UMSG_NONE)
                return;
            // Any reply other than continue counts as a retry, so unlike the other questions this
            // one never keeps waiting once something has been answered.
            t.mTaskResult = Answer(kMaskRetryContinue, t.mID) == IO_CONTINUE ? RESULT_CANCELLED : RESULT_RETRY;
            GoTo(t, t.mCardStatus == STATUS_NO_CARD ? TS_CHECK_REMOUNT : TS_DONE);
            return;
        default:
            return;
    }
}
} // namespace Ternmc
