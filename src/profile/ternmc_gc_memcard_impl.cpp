// The console half of TernmcIface::MemcardInterfaceImpl: the step starters that turn one step of
// the task manager into a request of the console card interface, and the processing of the
// worker's messages for the active step (framing and checking saves, answering the worker's
// questions, deciding which guideline messages reach the game). Game thread only.
#include "profile/ternmc_iface_impl.h"

#include "profile/ternmc_gc_interface.h"
#include "profile/ternmc_locale.h"
#include "profile/ternmc_taskmanager.h"
#include "profile/ternmc_utilities.h"

#include <cstring>
#include <new>

namespace TernmcIface
{
namespace
{
using Ternmc::Message;

// The message groups that a multiple delete hides before it goes on to its next name and shows
// again when the list ends or breaks off. Without this the player would see the same messages once
// for each name.
constexpr uint32_t kDeleteGroups = ID_CHECKINGFORCARD | ID_DELETE_READY | ID_DELETE_WARNING | ID_DELETE_COMPLETE;
constexpr uint32_t kDeleteShownAgain = ID_CHECKINGFORCARD | ID_DELETE_READY | ID_DELETE_WARNING;
// Only the first 63 characters of a path are looked at by _SplitPath.
constexpr int kPathUnits = 63;
// One less than the buffer, so an entry name is cut before it can take the terminator's place.
constexpr int kNameUnits = MemcardInterfaceImpl::kEntryNameSize - 1;

// The request that is under way. A finished read or write does not say which part it was, so
// _ProcessSave and _ProcessLoad pick the next part from this value. The two delete values tell
// _ProcessDelete whether a list of names is being worked through.
enum Subtask
{
    SUBTASK_NONE = 0,
    SUBTASK_WRITE_FILE_HEADER = 1,
    SUBTASK_WRITE_USER_HEADER = 2,
    SUBTASK_WRITE_USER_BODY = 3,
    SUBTASK_READ_FILE_HEADER = 4,
    SUBTASK_READ_USER_HEADER = 5,
    SUBTASK_READ_USER_BODY = 6,
    SUBTASK_DELETE_SINGLE = 25,
    SUBTASK_DELETE_MULTIPLE = 26,
};

// The library's text fields are declared as int pointers, so the pointer is only reinterpreted. No
// text is copied here, and the units are still 16 bits wide.
int *AsText(const char16_t *text)
{
    return reinterpret_cast<int *>(const_cast<char16_t *>(text));
}

// Clears the whole buffer and then copies at most the smaller of units and N - 1 characters, so
// the result is terminated even when the name is cut. A null name gives an empty string. Since the
// clearing comes first, name must not point into out; Load tests for that case before it calls
// this.
template <int N>
void CopyCut(char (&out)[N], const char *name, int units)
{
    std::memset(out, 0, N);
    const int limit = units < N - 1 ? units : N - 1;
    for (int i = 0; name != nullptr && i < limit && name[i] != 0; ++i)
        out[i] = name[i];
}

// Builds the value byte by byte, which makes it independent of the host's byte order and of the
// pointer's alignment. The bytes 00 00 01 02 give 258.
uint32_t GetBE32(const unsigned char *p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Appends text with %1 to %9 replaced by the arguments, never past the buffer's last unit.
struct TextWriter
{
    char16_t *out;
    int room; // units, the terminator's included
    // Units written so far. Put keeps it at room - 1 or less, so out[used] is still inside the
    // buffer when the caller writes the terminator there.
    int used = 0;

    // Drops units that no longer fit without reporting it. With a room of 4, three units are
    // stored and the fourth place is left for the terminator, which this struct does not write
    // itself.
    void Put(char16_t unit)
    {
        if (used < room - 1)
            out[used++] = unit;
    }
    void PutText(const char16_t *text)
    {
        for (int i = 0; text != nullptr && text[i] != 0; ++i)
            Put(text[i]);
    }
    // The digits are produced from the last to the first and then written backwards: 305 is
    // collected as 5, 0, 3. The do loop makes 0 come out as one digit, and 12 places are enough
    // because a 32-bit value has at most 10 digits.
    void PutNumber(uint32_t value)
    {
        char16_t digits[12];
        int n = 0;
        do
        {
            digits[n++] = char16_t(u'0' + value % 10);
            value /= 10;
        } while (value != 0);
        while (n > 0)
            Put(digits[--n]);
    }
    // One replacement value. A non-null text is used and the number ignored; a null text means
    // that the number is written. A caller with a text that may be null must therefore pass an
    // empty one, or a 0 would appear in its place.
    struct Arg
    {
        const char16_t *text;
        uint32_t number;
    };
    void PutFormatted(const char16_t *format, const Arg *args, int count)
    {
        for (int i = 0; format != nullptr && format[i] != 0; ++i)
        {
            // Looking one unit ahead stays inside the string, because the unit after a percent
            // sign is at worst the terminator. A percent sign without a digit from 1 to 9 is
            // copied as it stands.
            if (format[i] == u'%' && format[i + 1] >= u'1' && format[i + 1] <= u'9')
            {
                // Steps over the digit as well, so neither unit of the marker is copied. %3 gives
                // k = 2; with only two arguments the marker disappears from the text.
                const int k = format[++i] - u'1';
                if (k < count)
                {
                    if (args[k].text != nullptr)
                        PutText(args[k].text);
                    else
                        PutNumber(args[k].number);
                }
                continue;
            }
            Put(format[i]);
        }
    }
};

// The parts of a game-save record.
struct RecordView
{
    // fileSize is the length allocated on the card, in bytes, not the sum of the two parts.
    // recordCrc covers the 24 bytes before it, which are the other six fields.
    uint32_t version, fileSize, headerSize, bodySize, headerCrc, bodyCrc, recordCrc;
};

// Decodes 28 bytes and checks nothing. The sizes it returns must not be used for reading until
// _RecordAccepted and _PartsFitBuffers have passed the same bytes.
RecordView ReadRecord(const unsigned char *bytes)
{
    RecordView r;
    r.version = GetBE32(bytes);
    r.fileSize = GetBE32(bytes + 4);
    r.headerSize = GetBE32(bytes + 8);
    r.bodySize = GetBE32(bytes + 12);
    r.headerCrc = GetBE32(bytes + 16);
    r.bodyCrc = GetBE32(bytes + 20);
    r.recordCrc = GetBE32(bytes + 24);
    return r;
}
} // namespace

void MemcardInterfaceImpl::_InitConsoleHalf()
{
    mIsResettable = true;
    mCardInfo.Clear();
    mEntryInfo.Clear();
    // The task manager is built by placement new in memory from the library's allocator, so
    // _ReleaseConsoleHalf has to call the destructor itself and give the memory back with the same
    // size.
    void *memory = Ternmc::AllocateMemSize("TaskManager", sizeof(TaskManager), 0, 0, 0);
    if (memory != nullptr)
        mTaskManager = new (memory) TaskManager(this, mIGame);
    // The table is indexed by process step. The lambdas capture nothing and are handed the object
    // on each call. The save entry also handles the end of a save check, as _ProcessSave accepts
    // both final messages.
    mProcessSteps[PROCESS_CHECKCARD] = [](MemcardInterfaceImpl &i, const Message &m) { i._ProcessCheckCard(m); };
    mProcessSteps[PROCESS_BOOTUPCHECK] = [](MemcardInterfaceImpl &i, const Message &m) { i._ProcessBootupCheck(m); };
    mProcessSteps[PROCESS_SAVE] = [](MemcardInterfaceImpl &i, const Message &m) { i._ProcessSave(m); };
    mProcessSteps[PROCESS_LOAD] = [](MemcardInterfaceImpl &i, const Message &m) { i._ProcessLoad(m); };
    mProcessSteps[PROCESS_DELETE] = [](MemcardInterfaceImpl &i, const Message &m) { i._ProcessDelete(m); };
    mProcessSteps[PROCESS_FINDENTRIES] = [](MemcardInterfaceImpl &i, const Message &m) { i._ProcessFindEntries(m); };
    mProcessSteps[PROCESS_SETAUTOSAVE] = [](MemcardInterfaceImpl &i, const Message &m) { i._ProcessSetAutosave(m); };
    mCheckForCardRemoval = [](MemcardInterfaceImpl &i) { i._CheckForCardRemoval(); };
    SetActiveCard(PORT1_SLOT1);
}

// Undoes _InitConsoleHalf. Both pointers are null afterwards, so calling it again does nothing.
void MemcardInterfaceImpl::_ReleaseConsoleHalf()
{
    _ReleaseInsufficientSpaceMessage();
    if (mTaskManager != nullptr)
    {
        mTaskManager->~TaskManager();
        Ternmc::FreeMemSize(mTaskManager, sizeof(TaskManager));
        mTaskManager = nullptr;
    }
}

// Every id other than PORT1_SLOT1 becomes slot 1. CheckCard and SetAutosave therefore test for
// CARD_UNKNOWN first and use the active card instead of converting it.
Ternmc::CardID MemcardInterfaceImpl::_ChangeToTernmcCardId(CardId cardId)
{
    // Slot A and slot B only, always in the library's file format.
    return cardId == PORT1_SLOT1 ? Ternmc::CardID{0, Ternmc::NGCSD_LIBRARY} : Ternmc::CardID{1, Ternmc::NGCSD_LIBRARY};
}

CardId MemcardInterfaceImpl::_ChangeToCardId(const Ternmc::CardID &card)
{
    // Slot 0 gives 1 << 0 = 1 and slot 1 gives 1 << 4 = 16. Any other slot number is treated as
    // slot 0.
    return CardId(1 << (4 * (card.slot == 1 ? 1 : 0)));
}

void MemcardInterfaceImpl::SetActiveCard(CardId cardId)
{
    mActiveCard = _ChangeToTernmcCardId(cardId);
    // The block size belongs to the card, so it is fetched again on each change. Save uses it for
    // the length stored in the record and _ProcessFindEntries for turning bytes into blocks.
    if (mIMemcard != nullptr)
        mBlockSize = uint32_t(mIMemcard->GetBlockSize(mActiveCard));
}

uint32_t MemcardInterfaceImpl::_CalcSignature(const void *data, int size)
{
    return TernmcUtils::Crc32(data, size);
}

// Keeps what follows the last slash or backslash: "dir/sub/game" gives "game", and "dir/" gives an
// empty name. The search stops at index 1, so a separator in the very first place is not treated
// as one and "/game" stays whole.
void MemcardInterfaceImpl::_SplitPath(const char *path, char (&out)[kEntryNameSize])
{
    // One unit more than strncpy may fill, and zeroed, so the copy is terminated even when the
    // path is cut.
    char copy[kPathUnits + 1] = {};
    if (path != nullptr)
        std::strncpy(copy, path, kPathUnits);
    const char *name = copy;
    for (int i = int(std::strlen(copy)) - 1; i >= 1; --i)
    {
        if (copy[i] == '\\' || copy[i] == '/')
        {
            name = copy + i + 1;
            break;
        }
    }
    // Without a separator the whole name is the entry's.
    CopyCut(out, name, kNameUnits);
}

// Translates a message id into the group bit used for hiding and showing. An id without a group
// gives 0, which matches no mask, so _ProcessGuidelinesMessage shows it whatever is hidden. Id 25,
// for example, gives ID_SAVE_READY.
uint32_t MemcardInterfaceImpl::_MessageGroup(uint32_t id)
{
    switch (id)
    {
        case 14:
            return ID_NOCARD;
        case 15:
        case 16:
        case 17:
            return ID_BADCARD;
        case 24:
        case 25:
        case 26:
            return ID_SAVE_READY;
        case 27:
            return ID_SAVE_WARNING;
        case 28:
            return ID_SAVE_FAILED;
        case 29:
        case 32:
            return ID_LOAD_FAILED;
        case 30:
            return ID_LOAD_READY;
        case 31:
            return ID_LOAD_WARNING;
        case 37:
            return ID_DELETE_READY;
        case 38:
            return ID_DELETE_WARNING;
        case 39:
            return ID_DELETE_FAILED;
        default:
            return 0;
    }
}

// The answer sent to the worker in the player's place when a message is hidden. The warnings 27,
// 31 and 38 get the expiry of their delay instead of an option. Message 39 falls to option 2, and
// _ProcessDelete relies on that when it records the choice for its own hidden message 39.
Ternmc::UserMessage MemcardInterfaceImpl::_DefaultAnswer(uint32_t id)
{
    switch (id)
    {
        case 16:
            return Ternmc::UMSG_OPTION3;
        case 26:
        case 30:
            return Ternmc::UMSG_OPTION1;
        case 27:
        case 31:
        case 38:
            return Ternmc::UMSG_EXPIRE_DELAY;
        default:
            return Ternmc::UMSG_OPTION2;
    }
}

// --- Messages common to every step ---

namespace
{
// Selects which message ids block a reset while they are current; see HandleGuideline.
enum class StepKind
{
    Other,
    Save,
    LoadOrDelete,
};

// Sets the reset flag before the message is shown or answered. Id 35 blocks a reset in every step,
// id 27 only in a save and id 38 only in a load or delete. Any other id allows it again: in a
// save, 27 sets mIsResettable to false and a following 28 sets it back to true.
void HandleGuideline(MemcardInterfaceImpl &impl, const Message &m, StepKind kind)
{
    const uint32_t id = m.info.trc.mMsgId;
    bool keep = id == 35;
    if (kind == StepKind::Save)
        keep = keep || id == 27;
    if (kind == StepKind::LoadOrDelete)
        keep = keep || id == 38;
    impl.mIsResettable = !keep;
    // In a save, the message on display is removed before the new one is handled, so a hidden
    // successor does not leave the old text standing. Ids 27 and 35 are excepted and go straight
    // on.
    if (kind == StepKind::Save && id != 27 && id != 35)
        impl._ClearMessage();
    impl._ProcessGuidelinesMessage(m);
}

// The step's end: the outcome goes to the task manager; a card gone from under autosave ends it.
void FinishStep(MemcardInterfaceImpl &impl, TaskResult result, CardStatus status, Ternmc::CardStatus workerStatus,
                const CompleteData &data)
{
    // The step's state is reset before CompleteTask runs, so the task manager finds no active step
    // and anything it sets from there is not overwritten here.
    impl.mIsResettable = true;
    impl.mActiveTask = TASK_NONE;
    impl.mActiveSubtask = SUBTASK_NONE;
    impl._ClearMessage();
    // Worked out before CompleteTask and tested again after it, because autosave may have been
    // switched off in between. The game then gets the step's result before _DisableAutosave tells
    // it that the card is gone.
    const bool disable = impl.mAutosaveEnabled &&
                         (workerStatus == Ternmc::STATUS_NO_CARD || workerStatus == Ternmc::STATUS_CARD_CHANGED ||
                          workerStatus == Ternmc::STATUS_CARD_REMOVED);
    if (impl.mTaskManager != nullptr)
        impl.mTaskManager->CompleteTask(result, status, data);
    if (disable && impl.mAutosaveEnabled)
        impl._DisableAutosave();
}

// Translates the worker's result and status for the task manager, but also passes the untranslated
// status on, since the test for a lost autosave card is made on the worker's values.
void FinishStep(MemcardInterfaceImpl &impl, const Message &m, const CompleteData &data)
{
    FinishStep(impl, MemcardInterfaceImpl::_TranslateTaskResult(m.mTaskResult),
               MemcardInterfaceImpl::_TranslateCardStatus(m.mCardStatus), m.mCardStatus, data);
}

CompleteData NameData(const char *name)
{
    CompleteData data;
    data.mName = name;
    return data;
}
} // namespace

void MemcardInterfaceImpl::_ProcessGuidelinesMessage(const Message &m)
{
    const uint32_t id = m.info.trc.mMsgId;
    // The mask is collected from the game's own setting, from autosave and from the task manager.
    // Forced groups are taken out last, so forcing wins over every reason to hide.
    uint32_t hidden = mHiddenMessages;
    // While autosave is on for the active slot, the save-ready messages are answered here and do
    // not reach the player.
    if (mAutosaveEnabled && mAutosaveCard.slot == mActiveCard.slot)
        hidden |= ID_SAVE_READY;
    if (mTaskManager != nullptr)
        hidden |= mTaskManager->FilterGuidelinesMessage(m);
    hidden &= ~mForceMessages;
    if ((_MessageGroup(id) & hidden) != 0)
    {
        // A hidden message is still a question to the worker, so it gets the default answer at
        // once. Nothing is displayed, and mMessageShowing is not touched here.
        if (mIMemcard != nullptr)
            mIMemcard->SendMessage(_DefaultAnswer(id), 0);
        return;
    }
    const char16_t *options[Ternmc::kMaxMessageOptions] = {};
    // At most four options are passed on, whatever number the message carries.
    const uint32_t count = m.info.trc.mNumOptions < 4 ? m.info.trc.mNumOptions : 4;
    for (uint32_t i = 0; i < count; ++i)
        options[i] = m.info.trc.mOptions[i].mMsg;
    const char16_t *text = m.info.trc.mMsg;
    // Only the units of the text are copied, not its terminator, so the rest of the prepared text
    // stays behind it. A text of 40 units replaces units 0 to 39 and leaves unit 40 onwards as it
    // was.
    if (id == 19 && mInsufficientSpaceMsg != nullptr)
    {
        // The message's own text over the beginning of the prepared one, which stays terminated.
        for (int i = 0; text != nullptr && text[i] != 0 && i < kInsufficientSpaceUnits - 1; ++i)
            mInsufficientSpaceMsg[i] = text[i];
        text = mInsufficientSpaceMsg;
    }
    _ShowGuidelinesMessage(text, count, options);
}

// --- Boot-up check ---

void MemcardInterfaceImpl::BootupCheck(const BootupCheckParams &params)
{
    // The totals cover every save the game may want to keep. Two saves of 3 blocks and one of 5
    // make 2 * 3 + 5 = 11 blocks and 3 files.
    uint32_t blocks = 0;
    uint32_t files = 0;
    for (uint32_t i = 0; params.mSaveReqs != nullptr && i < params.mNumSaveTypes; ++i)
    {
        const SaveRequest *req = params.mSaveReqs[i];
        // A request without a description, or with both sizes zero, adds neither blocks nor files.
        if (req == nullptr || req->mSaveInfo == nullptr ||
            (req->mSaveInfo->mHeaderSize == 0 && req->mSaveInfo->mBodySize == 0))
            continue;
        blocks += CalcSaveSize(*req->mSaveInfo, FORMAT_LAYER2) * req->mNumSaves;
        files += req->mNumSaves;
    }
    // The pattern is kept because the library asks about each file by name later, and
    // _ProcessBootupCheck compares the name with it.
    CopyCut(mEntryName, params.mEntryNamePattern, kNameUnits);
    // Slot A is the starting point. If both slots are valid, the check begins with slot A and
    // covers all slots. If only slot B is valid, that one is checked; if neither bit is set, slot
    // A alone is.
    Ternmc::CardID card{0, Ternmc::NGCSD_LIBRARY};
    bool allSlots = false;
    if ((params.mValidCardIds & PORT1_SLOT1) != 0)
        allSlots = (params.mValidCardIds & PORT2_SLOT1) != 0;
    else if ((params.mValidCardIds & PORT2_SLOT1) != 0)
        card.slot = 1;
    mStartGameInfo = Ternmc::StartGameInfo{};
    mStartGameInfo.fileInfo.fileName = "*";
    mStartGameInfo.fileInfo.gameTitle = AsText(mGameInfo.mGameTitle);
    mStartGameInfo.fileInfo.usingMultipleSaves = mGameInfo.mMultipleSaveTypesUsed;
    mStartGameInfo.totalBlocksNeeded = blocks;
    mStartGameInfo.totalFilesNeeded = files;
    mStartGameInfo.checkCardID = card;
    mStartGameInfo.checkAllSlots = allSlots;
    // Kept for the final message, which may have to report it to the game.
    mTotalBlocksNeeded = blocks;
    mEntryFound = false;
    mIMemcard->TrcStartGame(mStartGameInfo);
    if (mGameInfo.mMultipleSaveTypesUsed)
        _MakeInsufficientSpaceMessage(params.mNumSaveTypes, params.mSaveReqs);
    mActiveTask = TASK_BOOTUPCHECK;
}

void MemcardInterfaceImpl::_ProcessBootupCheck(const Message &m)
{
    switch (m.mMsg)
    {
        case Ternmc::LMSG_TRC:
            HandleGuideline(*this, m, StepKind::Other);
            break;
        case Ternmc::LMSG_IS_IT_YOUR_FILE:
        {
            const char *name = m.info.fileInfo.fileName;
            // Every question gets a yes or a no, also for a null name, which counts as not ours.
            // One match is enough to set mEntryFound, and later files do not clear it.
            const bool ours = name != nullptr && TernmcUtils::Wildcard(name, mEntryName);
            if (ours)
                mEntryFound = true;
            mIMemcard->SendMessage(ours ? Ternmc::UMSG_YES : Ternmc::UMSG_NO, 0);
            break;
        }
        case Ternmc::LMSG_TRC_STARTGAME_DONE:
        {
            _ReleaseInsufficientSpaceMessage();
            BootupCheckResults results;
            results.mFirstGoodCard = _ChangeToCardId(m.info.cardInfo.cardID);
            results.mEntryFound = mEntryFound;
            // The number of blocks is reported only when the check ended with leaving for the card
            // manager. In every other case it is 0.
            results.mNumBlocksNeeded = m.mCardStatus == Ternmc::STATUS_EXIT_TO_CARD_MANAGER ? mTotalBlocksNeeded : 0;
            CompleteData data;
            // The results live on the stack, so the pointer is good only until CompleteTask
            // returns.
            data.mResults = &results;
            // The boot-up check reports success whatever the worker's task result was. What
            // happened to the card is told by the status alone.
            FinishStep(*this, RESULT_SUCCESS, _TranslateCardStatus(m.mCardStatus), m.mCardStatus, data);
            break;
        }
        default:
            break;
    }
}

// --- Check card ---

void MemcardInterfaceImpl::CheckCard(CardId cardId)
{
    // Clears the last answer first, so old values do not remain if the card cannot be read.
    mCardInfo.Clear();
    mIMemcard->TrcGetCardInfo(cardId == CARD_UNKNOWN ? mActiveCard : _ChangeToTernmcCardId(cardId));
    mActiveTask = TASK_CHECKCARD;
}

void MemcardInterfaceImpl::_ProcessCheckCard(const Message &m)
{
    if (m.mMsg == Ternmc::LMSG_TRC)
    {
        HandleGuideline(*this, m, StepKind::Other);
        return;
    }
    if (m.mMsg != Ternmc::LMSG_TRC_GETCARDINFO_DONE)
        return;
    mCardInfo.mCardId = _ChangeToCardId(m.info.cardInfo.cardID);
    mCardInfo.mStatus = _TranslateCardStatus(m.mCardStatus);
    // A negative count is turned into 0. Cast directly, -1 would become 4294967295 free units.
    mCardInfo.mFreeSpace = uint32_t(m.info.cardInfo.freeSpace > 0 ? m.info.cardInfo.freeSpace : 0);
    mCardInfo.mFreeFiles = uint32_t(m.info.cardInfo.freeFiles > 0 ? m.info.cardInfo.freeFiles : 0);
    CompleteData data;
    data.mCardInfo = &mCardInfo;
    FinishStep(*this, _TranslateTaskResult(m.mTaskResult), mCardInfo.mStatus, m.mCardStatus, data);
}

// --- Save check and save ---

uint32_t MemcardInterfaceImpl::CalcSaveSize(const SaveInfo &saveInfo, DataFormat)
{
    // The format is not used: every save is framed by the library's record.
    Ternmc::FileInfo file{};
    file.fileName = "!";
    // The record in front of the user data takes room on the card too, so it is part of the size
    // from which the blocks are computed.
    file.fileByteSize = int(saveInfo.mHeaderSize + saveInfo.mBodySize + Ternmc::kFileHeaderRecordSize);
    file.gameTitle = AsText(mGameInfo.mGameTitle);
    file.comment1 = saveInfo.mGcSaveInfo.mComment1;
    file.sizeofcomment1 = int(saveInfo.mGcSaveInfo.mComment1Size);
    file.comment2 = saveInfo.mGcSaveInfo.mComment2;
    file.sizeofcomment2 = int(saveInfo.mGcSaveInfo.mComment2Size);
    file.gcIconDataInfo = saveInfo.mGcSaveInfo.mIconDataInfo;
    file.gcBannerDataInfo = saveInfo.mGcSaveInfo.mBannerDataInfo;
    file.fileTypeName = AsText(saveInfo.mTypeName);
    file.fileContentName = AsText(saveInfo.mContentName);
    file.usingMultipleSaves = mGameInfo.mMultipleSaveTypesUsed;
    // The calculator is shared with Save, so it is cleared before this one file is entered. The
    // result is in blocks and applies to mActiveCard, which is why SetAutosave swaps that member
    // before it runs a save check.
    Ternmc::BlockCalculator *calculator = mIMemcard->GetBlockCalculator();
    calculator->Clear();
    calculator->SetFileInfo(mActiveCard, file);
    return calculator->GetResult();
}

namespace
{
// Resets the whole structure first, so nothing remains from an earlier request. The name is stored
// as a pointer and the buffer behind it has to outlive the request; the callers pass mEntryName.
void FillSaveFileInfo(Ternmc::FileInfo &file, const char *name, const char16_t *title, const SaveInfo &info,
                      uint32_t headerSize, uint32_t bodySize, bool multiple)
{
    file = Ternmc::FileInfo{};
    file.fileName = name;
    file.fileByteSize = int(headerSize + bodySize + Ternmc::kFileHeaderRecordSize);
    file.gameTitle = AsText(title);
    file.comment1 = info.mGcSaveInfo.mComment1;
    file.sizeofcomment1 = int(info.mGcSaveInfo.mComment1Size);
    file.comment2 = info.mGcSaveInfo.mComment2;
    file.sizeofcomment2 = int(info.mGcSaveInfo.mComment2Size);
    file.gcIconDataInfo = info.mGcSaveInfo.mIconDataInfo;
    file.gcBannerDataInfo = info.mGcSaveInfo.mBannerDataInfo;
    file.fileTypeName = AsText(info.mTypeName);
    file.fileContentName = AsText(info.mContentName);
    file.usingMultipleSaves = multiple;
}
} // namespace

void MemcardInterfaceImpl::SaveCheck(const char *name, uint32_t count, SaveRequest *const *saveReqs)
{
    CopyCut(mEntryName, name, kNameUnits);
    mBlocksNeeded = 0;
    mFilesNeeded = 0;
    // The file description is taken from the first usable request, while the block and file totals
    // cover the whole list.
    const SaveInfo *first = nullptr;
    for (uint32_t i = 0; saveReqs != nullptr && i < count; ++i)
    {
        const SaveRequest *req = saveReqs[i];
        if (req == nullptr || req->mSaveInfo == nullptr)
            continue;
        if (first == nullptr)
            first = req->mSaveInfo;
        mBlocksNeeded += CalcSaveSize(*req->mSaveInfo, FORMAT_LAYER2) * req->mNumSaves;
        mFilesNeeded += req->mNumSaves;
    }
    // Stands in when no request is usable, so that the check still runs with an empty description
    // and totals of 0.
    SaveInfo none;
    const SaveInfo &info = first != nullptr ? *first : none;
    FillSaveFileInfo(mFileInfo, mEntryName, mGameInfo.mGameTitle, info, info.mHeaderSize, info.mBodySize, count != 1);
    mIMemcard->TrcSaveFile(mActiveCard, mFileInfo, Ternmc::SAVETASK_CHECK, mBlocksNeeded, mFilesNeeded);
    // The text with one line per save is prepared only for two or more requests. A single one uses
    // the library's own wording.
    if (count >= 2)
        _MakeInsufficientSpaceMessage(count, saveReqs);
    mActiveTask = TASK_SAVECHECK;
}

void MemcardInterfaceImpl::Save(const char *name, const void *header, const void *body, const SaveInfo &saveInfo)
{
    CopyCut(mEntryName, name, kNameUnits);
    // Only the pointers are kept. The buffers are read by later writes in _ProcessSave, so they
    // must stay valid and unchanged until the step has finished; a change after this point would
    // no longer match the checksums in the record.
    mUserHeader = header;
    mUserBody = body;
    // A part without a buffer is written as empty.
    mUserHeaderSize = header != nullptr ? saveInfo.mHeaderSize : 0;
    mUserBodySize = body != nullptr ? saveInfo.mBodySize : 0;
    FillSaveFileInfo(mFileInfo, mEntryName, mGameInfo.mGameTitle, saveInfo, mUserHeaderSize, mUserBodySize,
                     mGameInfo.mMultipleSaveTypesUsed);
    Ternmc::BlockCalculator *calculator = mIMemcard->GetBlockCalculator();
    calculator->Clear();
    calculator->SetFileInfo(mActiveCard, mFileInfo);
    const uint32_t blocks = calculator->GetResult();
    // The record holds the allocated length, not the length of the data, because a load compares
    // it with the file size the card reports. With 3 blocks of 8192 bytes that is 24576.
    // mBlockSize must therefore belong to the active card.
    Ternmc::WriteSaveRecord(mFileHeader, blocks * mBlockSize, header, int(mUserHeaderSize), body,
                            int(mUserBodySize));
    // There is no handle until LMSG_OPEN_FILE_DONE brings one.
    mFilehandle = nullptr;
    mActiveSubtask = SUBTASK_NONE;
    mIMemcard->TrcSaveFile(mActiveCard, mFileInfo, Ternmc::SAVETASK_SAVE, 0, 0);
    mActiveTask = TASK_SAVE;
}

// Writes the file in a chain: each completed write starts the next, in the order record, user
// header, user body. The library opens the file and asks for the data; this side ends the chain
// with UMSG_WRITE_COMPLETE and then waits for the final message.
void MemcardInterfaceImpl::_ProcessSave(const Message &m)
{
    auto writeComplete = [&]
    {
        mActiveSubtask = SUBTASK_NONE;
        mIMemcard->SendMessage(Ternmc::UMSG_WRITE_COMPLETE, 0);
        mFilehandle = nullptr;
    };
    // An empty body goes straight to the end of the chain. No write is started for it, so no
    // LMSG_WRITE_DONE would arrive to carry the chain on.
    auto writeBody = [&]
    {
        if (mUserBodySize > 0 && mUserBody != nullptr)
        {
            mActiveSubtask = SUBTASK_WRITE_USER_BODY;
            mIMemcard->Write(mFilehandle, mUserBody, int(mUserBodySize));
        }
        else
            writeComplete();
    };
    switch (m.mMsg)
    {
        case Ternmc::LMSG_TRC:
            HandleGuideline(*this, m, StepKind::Save);
            break;
        case Ternmc::LMSG_OPEN_FILE_DONE:
            mFilehandle = m.info.openResult.fileHandle;
            break;
        case Ternmc::LMSG_WRITE_READY:
            mActiveSubtask = SUBTASK_WRITE_FILE_HEADER;
            mIMemcard->Write(mFilehandle, mFileHeader, Ternmc::kFileHeaderRecordSize);
            break;
        case Ternmc::LMSG_WRITE_DONE:
            if (m.mTaskResult != Ternmc::RESULT_SUCCESS)
            {
                // Nothing more is written: the flow sees the failed write and abandons the file.
                mActiveSubtask = SUBTASK_NONE;
                mFilehandle = nullptr;
                break;
            }
            if (mActiveSubtask == SUBTASK_WRITE_FILE_HEADER)
            {
                // With no header but a body of 100 bytes, the body is written directly after the
                // record. ReadRecord's headerSize is then 0, and a load finds the body at the same
                // place.
                if (mUserHeaderSize > 0 && mUserHeader != nullptr)
                {
                    mActiveSubtask = SUBTASK_WRITE_USER_HEADER;
                    mIMemcard->Write(mFilehandle, mUserHeader, int(mUserHeaderSize));
                }
                else
                    writeBody();
            }
            else if (mActiveSubtask == SUBTASK_WRITE_USER_HEADER)
                writeBody();
            else if (mActiveSubtask == SUBTASK_WRITE_USER_BODY)
                writeComplete();
            break;
        case Ternmc::LMSG_TRC_SAVECHECK_DONE:
        case Ternmc::LMSG_TRC_SAVEFILE_DONE:
            _ReleaseInsufficientSpaceMessage();
            FinishStep(*this, m, NameData(mEntryName));
            break;
        default:
            break;
    }
}

// --- Load ---

void MemcardInterfaceImpl::Load(const char *name, void *header, uint32_t headerBufferSize, void *body,
                                uint32_t bodyBufferSize, const char16_t *contentName, const char16_t *typeName)
{
    // Load reads the framed format by default. LoadAlternate changes this after the call.
    mDataFormat = FORMAT_LAYER2;
    mTaskStatus = TASK_CONTINUE;
    // Compares the pointers, not the text. LoadAlternate passes mEntryName itself, and CopyCut
    // would clear it before copying from it.
    if (name != mEntryName)
        CopyCut(mEntryName, name, kNameUnits);
    mLoadHeader = header;
    mLoadBody = body;
    // A missing buffer counts as size 0. Later a null pointer means that the part is not wanted,
    // or that the game is to be asked for a buffer.
    mUserHeaderSize = header != nullptr ? headerBufferSize : 0;
    mUserBodySize = body != nullptr ? bodyBufferSize : 0;
    // Removes the record of an earlier load, so that old sizes and checksums cannot be taken for
    // those of this file.
    std::memset(mFileHeader, 0, sizeof(mFileHeader));
    mFileInfo = Ternmc::FileInfo{};
    mFileInfo.fileName = mEntryName;
    mFileInfo.gameTitle = AsText(mGameInfo.mGameTitle);
    mFileInfo.fileTypeName = AsText(typeName);
    mFileInfo.fileContentName = AsText(contentName);
    mFileSize = 0;
    mFilehandle = nullptr;
    mActiveSubtask = SUBTASK_NONE;
    // The load begins with a mount and a search only to learn the file's size, which the check of
    // the record needs. The guideline load starts after the card has been unmounted again.
    mIMemcard->Mount(mActiveCard);
    mActiveTask = TASK_LOAD;
}

void MemcardInterfaceImpl::LoadAlternate(const char *name, void *header, uint32_t headerBufferSize, void *body,
                                         uint32_t bodyBufferSize, const char16_t *contentName,
                                         const char16_t *typeName, const TitleInfo &titleInfo)
{
    // Cuts the path into mEntryName first; Load then receives that same buffer and leaves it
    // alone.
    if (titleInfo.mNameType == NAME_PATH)
        _SplitPath(name, mEntryName);
    else
        CopyCut(mEntryName, name, kNameUnits);
    Load(mEntryName, header, headerBufferSize, body, bodyBufferSize, contentName, typeName);
    // Must follow Load, which sets the format to FORMAT_LAYER2. No read depends on it until
    // LMSG_READ_READY arrives.
    mDataFormat = titleInfo.mDataFormat;
}

// Checks the record alone, before any user data is read. The length must equal the size found on
// the card, so a record written for 24576 bytes is refused in a file of 16384. The checksum covers
// the first 24 bytes, up to the checksum field itself.
bool MemcardInterfaceImpl::_RecordAccepted(const unsigned char *record, uint32_t allocatedLength)
{
    const RecordView r = ReadRecord(record);
    return r.version == Ternmc::kFileHeaderVersion && r.fileSize == allocatedLength &&
           r.recordCrc == TernmcUtils::Crc32(record, 24);
}

// A part without a buffer passes, as it will not be read. A header of 64 bytes fails against a
// buffer of 32 but passes against a null one.
bool MemcardInterfaceImpl::_PartsFitBuffers(const unsigned char *record, const void *header,
                                            uint32_t headerBufferSize, const void *body, uint32_t bodyBufferSize)
{
    const RecordView r = ReadRecord(record);
    return (header == nullptr || r.headerSize <= headerBufferSize) && (body == nullptr || r.bodySize <= bodyBufferSize);
}

bool MemcardInterfaceImpl::_VerifyLoadedSave(const unsigned char *record, uint32_t allocatedLength,
                                             const void *header, uint32_t headerBufferSize, const void *body,
                                             uint32_t bodyBufferSize)
{
    // The sizes are checked before the checksums, because _CalcSignature runs over as many bytes
    // as the record states and would otherwise read past the end of a smaller buffer.
    if (!_RecordAccepted(record, allocatedLength) ||
        !_PartsFitBuffers(record, header, headerBufferSize, body, bodyBufferSize))
        return false;
    const RecordView r = ReadRecord(record);
    // Each part is compared only if it was loaded. An unwanted header with damaged data does not
    // make the body count as corrupted.
    return (header == nullptr || _CalcSignature(header, int(r.headerSize)) == r.headerCrc) &&
           (body == nullptr || _CalcSignature(body, int(r.bodySize)) == r.bodyCrc);
}

// Goes through mount, search and unmount, then the guideline load with open, record, header and
// body, and last the question whether the data is good. Reading can end early at several points;
// the verdict is given in each case at LMSG_CHECK_DATA_INTEGRITY.
void MemcardInterfaceImpl::_ProcessLoad(const Message &m)
{
    auto endReading = [&]
    {
        mActiveSubtask = SUBTASK_NONE;
        mIMemcard->SendMessage(Ternmc::UMSG_READ_COMPLETE, 0);
        mFilehandle = nullptr;
    };
    // Decoded afresh for each message from mFileHeader. Its values mean something only after the
    // record has been read, so the cases before that do not use them.
    const RecordView record = ReadRecord(mFileHeader);
    auto readBody = [&]
    {
        if (record.bodySize > 0 && mLoadBody != nullptr)
        {
            mActiveSubtask = SUBTASK_READ_USER_BODY;
            mIMemcard->Read(mFilehandle, mLoadBody, int(record.bodySize));
        }
        else
            endReading();
    };
    switch (m.mMsg)
    {
        case Ternmc::LMSG_TRC:
            HandleGuideline(*this, m, StepKind::LoadOrDelete);
            break;
        case Ternmc::LMSG_MOUNT_DONE:
            if (m.mTaskResult != Ternmc::RESULT_SUCCESS)
            {
                // The guideline load that follows reports the card's problem.
                mFileSize = 0;
                // A failed mount is followed by an unmount too, so that LMSG_UNMOUNT_DONE starts
                // the guideline load on both paths.
                mIMemcard->Unmount(mActiveCard);
            }
            else
                mIMemcard->FindFile(mActiveCard, nullptr, mEntryName);
            break;
        case Ternmc::LMSG_FILE_INFO:
            // Needed twice later: as the expected length in the record and as the number of bytes
            // to read for a raw file.
            mFileSize = uint32_t(m.info.fileInfo.fileSize);
            break;
        case Ternmc::LMSG_FIND_FILE_DONE:
            // The result of the search is not looked at. A file that was not reported leaves
            // mFileSize at 0, and the guideline load that follows deals with it.
            mIMemcard->Unmount(mActiveCard);
            break;
        case Ternmc::LMSG_UNMOUNT_DONE:
            mIMemcard->TrcLoadFile(mActiveCard, mFileInfo);
            break;
        case Ternmc::LMSG_OPEN_FILE_DONE:
            mFilehandle = m.info.openResult.fileHandle;
            break;
        case Ternmc::LMSG_READ_READY:
            // A framed save starts with its record, whose sizes control the rest. A raw file has
            // no record and is read in one piece as the body.
            if (mDataFormat == FORMAT_LAYER2)
            {
                mActiveSubtask = SUBTASK_READ_FILE_HEADER;
                mIMemcard->Read(mFilehandle, mFileHeader, Ternmc::kFileHeaderRecordSize);
                break;
            }
            if (mLoadBody == nullptr)
            {
                void *header = nullptr;
                void *body = nullptr;
                // The game is told the size and supplies the buffer, which must hold at least
                // mFileSize bytes, as that is taken as its size below. A raw file has no separate
                // header, so the header size is 0.
                mTaskStatus = mIGame->LoadReady(mEntryName, 0, mFileSize, header, body);
                mLoadBody = body;
                mUserBodySize = mFileSize;
            }
            // Nothing is read if the game declined, gave no buffer, or passed to Load one smaller
            // than the file. The cancel state then makes the integrity question come out as
            // corrupted.
            if (mTaskStatus == TASK_CANCEL || mLoadBody == nullptr || mFileSize > mUserBodySize)
            {
                mTaskStatus = TASK_CANCEL;
                endReading();
                break;
            }
            mActiveSubtask = SUBTASK_READ_USER_BODY;
            mIMemcard->Read(mFilehandle, mLoadBody, int(mFileSize));
            break;
        case Ternmc::LMSG_READ_DONE:
            if (m.mTaskResult != Ternmc::RESULT_SUCCESS)
            {
                // The flow closes the file itself after a failed read.
                mActiveSubtask = SUBTASK_NONE;
                mFilehandle = nullptr;
                break;
            }
            if (mActiveSubtask == SUBTASK_READ_FILE_HEADER)
            {
                // Reading stops without setting TASK_CANCEL. _VerifyLoadedSave tests the same
                // record again later and refuses it there.
                if (!_RecordAccepted(mFileHeader, mFileSize))
                {
                    endReading();
                    break;
                }
                // The game is asked for buffers only if Load got neither. The sizes come from a
                // record that has already passed its checksum, and the game may return null for a
                // part it does not want.
                if (mLoadHeader == nullptr && mLoadBody == nullptr)
                {
                    void *header = nullptr;
                    void *body = nullptr;
                    mTaskStatus = mIGame->LoadReady(mEntryName, record.headerSize, record.bodySize, header, body);
                    if (mTaskStatus == TASK_CANCEL)
                    {
                        endReading();
                        break;
                    }
                    mLoadHeader = header;
                    mLoadBody = body;
                    // The buffers are taken to be as large as the record states, so the game must
                    // provide at least that much.
                    mUserHeaderSize = header != nullptr ? record.headerSize : 0;
                    mUserBodySize = body != nullptr ? record.bodySize : 0;
                }
                // Parts larger than the buffers they go to are never read: the save counts as
                // corrupted.
                if (!_PartsFitBuffers(mFileHeader, mLoadHeader, mUserHeaderSize, mLoadBody, mUserBodySize))
                {
                    mTaskStatus = TASK_CANCEL;
                    endReading();
                    break;
                }
                // Three cases: a wanted header is read first; an unwanted one is skipped by a
                // seek; without a header the body follows the record directly and no seek is
                // needed.
                if (record.headerSize > 0 && mLoadHeader != nullptr)
                {
                    mActiveSubtask = SUBTASK_READ_USER_HEADER;
                    mIMemcard->Read(mFilehandle, mLoadHeader, int(record.headerSize));
                }
                else if (record.headerSize > 0 && mLoadBody != nullptr && record.bodySize > 0)
                {
                    // The header is not wanted: the body is read from past it.
                    mActiveSubtask = SUBTASK_READ_USER_BODY;
                    // For a header of 64 bytes the target is kFileHeaderRecordSize + 64, counted
                    // from the start of the file. The body is read when LMSG_SEEK_DONE arrives,
                    // not here.
                    mIMemcard->Seek(mFilehandle, int(Ternmc::kFileHeaderRecordSize + record.headerSize),
                                    Ternmc::SF_SET);
                }
                else
                    readBody();
            }
            else if (mActiveSubtask == SUBTASK_READ_USER_HEADER)
                readBody();
            else
                endReading();
            break;
        case Ternmc::LMSG_SEEK_DONE:
            if (m.mTaskResult != Ternmc::RESULT_SUCCESS)
            {
                // The body was not read, so the buffer holds nothing from this file and the save
                // must not be accepted.
                mTaskStatus = TASK_CANCEL;
                endReading();
                break;
            }
            mActiveSubtask = SUBTASK_READ_USER_BODY;
            mIMemcard->Read(mFilehandle, mLoadBody, int(record.bodySize));
            break;
        case Ternmc::LMSG_CHECK_DATA_INTEGRITY:
        {
            // The order matters: after a cancel the buffers may be missing or unfilled, so they
            // are not examined. Raw data has no checksums and is judged by the game; framed data
            // is compared with its record.
            bool ok;
            if (mTaskStatus == TASK_CANCEL)
                ok = false;
            else if (mDataFormat == FORMAT_RAW)
                ok = mIGame->CheckLoadedData(mLoadBody) == DATA_OK;
            else
                ok = _VerifyLoadedSave(mFileHeader, mFileSize, mLoadHeader, mUserHeaderSize, mLoadBody, mUserBodySize);
            mIMemcard->SendMessage(ok ? Ternmc::UMSG_DATA_OK : Ternmc::UMSG_DATA_CORRUPT, 0);
            break;
        }
        case Ternmc::LMSG_TRC_LOADFILE_DONE:
            FinishStep(*this, m, NameData(mEntryName));
            break;
        default:
            break;
    }
}

// --- Delete ---

void MemcardInterfaceImpl::Delete(const char *name, const char16_t *)
{
    // The content name is not used.
    CopyCut(mEntryName, name, kNameUnits);
    mFileInfo = Ternmc::FileInfo{};
    mFileInfo.fileName = mEntryName;
    mFileInfo.gameTitle = AsText(mGameInfo.mGameTitle);
    mIMemcard->TrcDeleteFile(mActiveCard, mFileInfo);
    mActiveSubtask = SUBTASK_DELETE_SINGLE;
    mActiveTask = TASK_DELETE;
}

// Starts the delete of the first name; _ProcessDelete works through the others. Only the pointer
// to the list is kept, so the list and its names must stay valid until the step has finished.
void MemcardInterfaceImpl::DeleteMultiple(uint32_t count, const char *const *names, const char16_t *)
{
    mEntryList = names;
    mNumEntries = count;
    // For a list this means that at least one name was deleted, not that one was found by a
    // search.
    mEntryFound = false;
    CopyCut(mEntryName, names != nullptr ? names[0] : nullptr, kNameUnits);
    // Index of the next name, as the first one is started here.
    mCurEntry = 1;
    // Hides the message of a completed delete, which would otherwise follow every single name.
    SetMessage(MESSAGE_HIDE, ID_DELETE_COMPLETE);
    mFileInfo = Ternmc::FileInfo{};
    mFileInfo.fileName = mEntryName;
    mFileInfo.gameTitle = AsText(mGameInfo.mGameTitle);
    mIMemcard->TrcDeleteFile(mActiveCard, mFileInfo);
    mActiveSubtask = SUBTASK_DELETE_MULTIPLE;
    mActiveTask = TASK_DELETE;
}

namespace
{
// The empty message a multiple delete posts to itself, delivered by the next update.
Ternmc::GCMessage sSelfMessage;

// The message has static storage because only its address is stored and it is read after this
// function has returned. The lock guards the pointer that is shared with the library.
// _ProcessDelete receives the message as LMSG_NONE.
void PostSelfMessage()
{
    Ternmc::InterfaceLock lock;
    sSelfMessage.Clear();
    Ternmc::GCInterface::mpNewTaskMsg = &sSelfMessage;
}
} // namespace

void MemcardInterfaceImpl::_ProcessDelete(const Message &m)
{
    // Read at the start, since FinishStep resets the subtask.
    const bool multiple = mActiveSubtask == SUBTASK_DELETE_MULTIPLE;
    switch (m.mMsg)
    {
        case Ternmc::LMSG_TRC:
            if (multiple && m.info.trc.mMsgId == 39 && m.mCardStatus == Ternmc::STATUS_FILE_NOT_FOUND)
            {
                // A missing name of the list is not the user's concern: the next one is tried.
                mIMemcard->SendMessage(Ternmc::UMSG_OPTION1, 0);
                break;
            }
            HandleGuideline(*this, m, StepKind::LoadOrDelete);
            break;
        case Ternmc::LMSG_TRC_DELETEFILE_DONE:
        {
            if (!multiple)
            {
                FinishStep(*this, m, NameData(mEntryName));
                break;
            }
            // One deleted name makes the whole list a success. A name that is not on the card is
            // passed over, while any other failure ends the list at once and reports that result.
            if (m.mTaskResult == Ternmc::RESULT_SUCCESS)
                mEntryFound = true;
            else if (m.mCardStatus != Ternmc::STATUS_FILE_NOT_FOUND)
            {
                SetMessage(MESSAGE_SHOW, MessageIds(kDeleteGroups));
                FinishStep(*this, m, NameData(mEntryName));
                break;
            }
            // With three names, mCurEntry starts at 1, names[1] and names[2] follow, and at 3 the
            // list is done.
            if (mEntryList != nullptr && mCurEntry < mNumEntries)
            {
                SetMessage(MESSAGE_HIDE, MessageIds(kDeleteGroups));
                // mFileInfo.fileName points to mEntryName, so overwriting the buffer gives the
                // next request its new name without filling mFileInfo again.
                CopyCut(mEntryName, mEntryList[mCurEntry++], kNameUnits);
                mIMemcard->TrcDeleteFile(mActiveCard, mFileInfo);
                break;
            }
            SetMessage(MESSAGE_SHOW, MessageIds(kDeleteGroups));
            if (!mEntryFound)
            {
                // None of the names was on the card. The missing-file messages were answered
                // silently along the way, so one message 39 is made here for the whole list and
                // sent through the same filter as the worker's own.
                Ternmc::GCMessage failed;
                failed.mMsg = Ternmc::LMSG_TRC;
                failed.info.trc.mMsgId = 39;
                failed.info.trc.mMsg = Ternmc::Locale::GetString(39, "s", Ternmc::GCMessage::_LcGetSlotString(mActiveCard.slot));
                failed._SetMsgOptions(0x0503);
                // Cleared before the message is shown, so an answer to an earlier message is not
                // taken for this one.
                mUserChoice = CHOICE_NONE;
                _ProcessGuidelinesMessage(failed);
                // Answered by the library when hidden: its default answer is the user's choice.
                if (!mMessageShowing)
                    mUserChoice = CHOICE_OPTION2;
            }
            else
                mUserChoice = CHOICE_OPTION3;
            PostSelfMessage();
            break;
        }
        case Ternmc::LMSG_NONE:
        {
            if (!multiple)
                break;
            if (mUserChoice == CHOICE_NONE)
            {
                // No answer yet: the message is posted again, so the choice is looked at once more
                // on the next delivery without blocking the game thread.
                PostSelfMessage();
                break;
            }
            SetMessage(MESSAGE_SHOW, MessageIds(kDeleteShownAgain));
            TaskResult result = RESULT_SUCCESS;
            CardStatus status = STATUS_OK;
            // Option 1 asks the task manager for a retry and option 2 cancels. Both report that
            // the entry was not found.
            if (mUserChoice == CHOICE_OPTION1)
            {
                result = RESULT_RETRY;
                status = STATUS_ENTRY_NOT_FOUND;
            }
            else if (mUserChoice == CHOICE_OPTION2)
            {
                result = RESULT_CANCELLED;
                status = STATUS_ENTRY_NOT_FOUND;
            }
            // The worker's status is given as STATUS_OK because this end comes from the player's
            // choice; it must not switch autosave off.
            FinishStep(*this, result, status, Ternmc::STATUS_OK, NameData(mEntryName));
            break;
        }
        default:
            break;
    }
}

// --- Find entries ---

void MemcardInterfaceImpl::FindEntries(const char *pattern)
{
    CopyCut(mEntryName, pattern, kNameUnits);
    mFileInfo = Ternmc::FileInfo{};
    // The library is asked for every file, and the pattern in mEntryName is applied here to each
    // file it reports.
    mFileInfo.fileName = "*";
    mFileInfo.gameTitle = AsText(mGameInfo.mGameTitle);
    mEntryFound = false;
    mEntryInfo.Clear();
    // The old list is emptied before the request starts, as FoundEntry adds the new entries one at
    // a time.
    mTaskManager->ClearEntries();
    mIMemcard->TrcListFiles(mActiveCard, mFileInfo, Ternmc::LISTTASK_ENTRIES);
    mActiveTask = TASK_FINDENTRIES;
}

void MemcardInterfaceImpl::FindEntriesAlternate(const char *pattern, const TitleInfo &titleInfo)
{
    // A buffer of its own is needed: FindEntries copies into mEntryName and clears it first, so
    // that member cannot also be the source.
    char name[kEntryNameSize];
    if (titleInfo.mNameType == NAME_PATH)
        _SplitPath(pattern, name);
    else
        CopyCut(name, pattern, kNameUnits);
    FindEntries(name);
}

void MemcardInterfaceImpl::_ProcessFindEntries(const Message &m)
{
    switch (m.mMsg)
    {
        case Ternmc::LMSG_TRC:
            HandleGuideline(*this, m, StepKind::Other);
            break;
        case Ternmc::LMSG_FILE_INFO:
        {
            const Ternmc::DetailInfo::FileInfo &f = m.info.fileInfo;
            if (f.fileName == nullptr || !TernmcUtils::Wildcard(f.fileName, mEntryName))
                break;
            mEntryFound = true;
            mEntryInfo.Clear();
            mEntryInfo.mName = f.fileName;
            // A file of 24576 bytes with blocks of 8192 gives 3. Testing mBlockSize avoids a
            // division by zero when no block size is known.
            mEntryInfo.mEntryBlocks = mBlockSize > 0 && f.fileSize > 0 ? uint32_t(f.fileSize) / mBlockSize : 0;
            // Computed with a sign and in 64 bits, so a file shorter than its offset and record
            // gives a negative value, which becomes 0 instead of a huge size.
            const long long data = (long long)f.fileSize - f.userDataOffset - Ternmc::kFileHeaderRecordSize;
            mEntryInfo.mUserDataSize = data > 0 ? uint32_t(data) : 0;
            mEntryInfo.mStatus = f.fileSize <= 0 ? STATUS_ENTRY_CORRUPTED : STATUS_OK;
            mEntryInfo.mTime.mCreated = f.fileTime;
            std::memcpy(mEntryInfo.mCompanyCode, f.companyCode, sizeof(mEntryInfo.mCompanyCode));
            std::memcpy(mEntryInfo.mGameCode, f.gameCode, sizeof(mEntryInfo.mGameCode));
            mTaskManager->FoundEntry(mEntryInfo);
            break;
        }
        case Ternmc::LMSG_TRC_LISTFILES_DONE:
        {
            const TaskResult result = _TranslateTaskResult(m.mTaskResult);
            CardStatus status = _TranslateCardStatus(m.mCardStatus);
            // A listing that worked but matched nothing is still a success; only the status says
            // that no entry was found. After a failure the card's own status is kept.
            if (result == RESULT_SUCCESS)
                status = mEntryFound ? STATUS_OK : STATUS_ENTRY_NOT_FOUND;
            FinishStep(*this, result, status, m.mCardStatus, CompleteData{});
            break;
        }
        default:
            break;
    }
}

// --- Autosave ---

void MemcardInterfaceImpl::SetAutosave(AutosaveState state, uint32_t count, SaveRequest *const *saveReqs,
                                       const char *name, CardId cardId)
{
    mAutosaveCard = cardId == CARD_UNKNOWN ? mActiveCard : _ChangeToTernmcCardId(cardId);
    // Every state but AUTOSAVE_ENABLE needs nothing from the card, so the task is completed here
    // at once and no worker message follows.
    if (state != AUTOSAVE_ENABLE)
    {
        mAutosaveEnabled = false;
        CompleteData data;
        data.mAutosaveState = state;
        mTaskManager->CompleteTask(RESULT_SUCCESS, STATUS_OK, data);
        return;
    }
    // Set before the check has succeeded, so that the save-ready messages are already hidden
    // during it if the slots match. _ProcessSetAutosave takes it back on failure.
    mAutosaveEnabled = true;
    if (count == 0 || saveReqs == nullptr)
        mIMemcard->TrcCardExists(mAutosaveCard);
    else
    {
        // SaveCheck and CalcSaveSize work on mActiveCard, so the autosave card takes its place for
        // the call and the game's choice is put back afterwards.
        const Ternmc::CardID active = mActiveCard;
        mActiveCard = mAutosaveCard;
        SaveCheck(name != nullptr ? name : "", count, saveReqs);
        mActiveCard = active;
    }
    // Must come after SaveCheck, which sets TASK_SAVECHECK.
    mActiveTask = TASK_SETAUTOSAVE;
}

void MemcardInterfaceImpl::_ProcessSetAutosave(const Message &m)
{
    switch (m.mMsg)
    {
        case Ternmc::LMSG_TRC:
            HandleGuideline(*this, m, StepKind::Save);
            break;
        case Ternmc::LMSG_TRC_SAVECHECK_DONE:
            _ReleaseInsufficientSpaceMessage();
            [[fallthrough]];
        case Ternmc::LMSG_TRC_CARDEXISTS_DONE:
        {
            CompleteData data;
            if (m.mCardStatus == Ternmc::STATUS_OK)
            {
                data.mAutosaveState = AUTOSAVE_ENABLE;
                FinishStep(*this, RESULT_SUCCESS, STATUS_OK, m.mCardStatus, data);
                break;
            }
            // Cleared before FinishStep, which would otherwise call _DisableAutosave for a missing
            // card and report as removed a card on which autosave never began.
            mAutosaveEnabled = false;
            data.mAutosaveState = AUTOSAVE_DISABLE;
            FinishStep(*this, m, data);
            break;
        }
        default:
            break;
    }
}

void MemcardInterfaceImpl::_CheckForCardRemoval()
{
    // Ready and busy both count as no sign of removal. For any other result the library has to
    // confirm the removal before autosave is ended, so one odd probe is not enough.
    const s32 probe = CARDProbeEx(mAutosaveCard.slot, nullptr, nullptr);
    if (probe != CARD_RESULT_READY && probe != CARD_RESULT_BUSY && mIMemcard->CheckForAutosaveCardRemoval())
        _DisableAutosave();
}

// The flag goes first, so code called from here already sees autosave as off. The save-ready
// messages, hidden for autosave, are shown again, and the game is told last.
void MemcardInterfaceImpl::_DisableAutosave()
{
    mAutosaveEnabled = false;
    mIMemcard->ResetAutosaveCardDetection();
    SetMessage(MESSAGE_SHOW, ID_SAVE_READY);
    if (mIGame != nullptr)
        mIGame->CardRemoved();
}

// --- The insufficient-space text ---

void MemcardInterfaceImpl::_MakeInsufficientSpaceMessage(uint32_t count, SaveRequest *const *saveReqs)
{
    // At most one prepared text exists at a time. The previous one is freed before its pointer is
    // replaced.
    _ReleaseInsufficientSpaceMessage();
    const unsigned bytes = kInsufficientSpaceUnits * sizeof(char16_t);
    void *block = Ternmc::AllocateMemSize("InsufficientSpaceMessage", bytes, 4, 0, 0);
    // Without memory the pointer stays null, and _ProcessGuidelinesMessage shows message 19 with
    // its own text.
    if (block == nullptr)
        return;
    std::memset(block, 0, bytes);
    mInsufficientSpaceMsg = static_cast<char16_t *>(block);
    Ternmc::GetStrCallback text = mISystem.mGetStrCallback;
    // A missing callback or string gives null, which PutFormatted writes as nothing, so the text
    // only becomes shorter.
    auto get = [&](int id) { return text != nullptr ? text(id) : nullptr; };
    TextWriter w{mInsufficientSpaceMsg, kInsufficientSpaceUnits};
    const TextWriter::Arg head[] = {{Ternmc::GCMessage::_LcGetSlotString(mActiveCard.slot), 0},
                                    {mGameInfo.mGameTitle, 0}};
    w.PutFormatted(get(19), head, 2);
    w.PutText(u"\n\n");
    for (uint32_t i = 0; saveReqs != nullptr && i < count; ++i)
    {
        const SaveRequest *req = saveReqs[i];
        if (req == nullptr || req->mSaveInfo == nullptr ||
            req->mSaveInfo->mHeaderSize + req->mSaveInfo->mBodySize == 0)
            continue;
        const uint32_t blocks = CalcSaveSize(*req->mSaveInfo, FORMAT_LAYER2) * req->mNumSaves;
        // %1 is the content name, %2 the number of saves and %3 their blocks together: two saves
        // of 3 blocks give 2 and 6. A null name is replaced by an empty text, because a null text
        // would print the number 0.
        const TextWriter::Arg line[] = {
            {req->mSaveInfo->mContentName != nullptr ? req->mSaveInfo->mContentName : u"", 0},
            {nullptr, req->mNumSaves},
            {nullptr, blocks}};
        w.PutFormatted(get(20), line, 3);
        w.PutText(u"\n");
    }
    w.PutText(u"\n");
    w.PutFormatted(get(21), nullptr, 0);
    mInsufficientSpaceMsg[w.used] = 0;
}

// Called at every end that may have a prepared text, whether or not one was made; a null pointer
// ends it at once. The size must equal the one used for the allocation.
void MemcardInterfaceImpl::_ReleaseInsufficientSpaceMessage()
{
    if (mInsufficientSpaceMsg == nullptr)
        return;
    Ternmc::FreeMemSize(mInsufficientSpaceMsg, kInsufficientSpaceUnits * sizeof(char16_t));
    mInsufficientSpaceMsg = nullptr;
}
} // namespace TernmcIface
