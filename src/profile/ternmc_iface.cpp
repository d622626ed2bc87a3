/*
 * Implements the facade the game calls and the console-independent half behind it. The facade is a
 * single instance that forwards its calls to an implementation object; both are built and torn
 * down together from the library allocator. Each frame Update polls the worker for a message and
 * hands it to the step installed for the active task, while the user's answers travel back to the
 * worker through MessageDone. Worker codes are turned into public ones by two translators. The
 * Clear methods put the plain records into their defaults, and the implementation's steps depend
 * on the console half having filled its tables.
 */
#include "profile/ternmc_iface.h"

#include "profile/ternmc_iface_impl.h"

#include <cstring>
#include <new>

namespace TernmcIface
{
// Null until CreateInstance has both of its memory blocks, and null again after DestroyInstance,
// so it doubles as the test for whether an instance exists.
MemcardInterface *gInstance = nullptr;

namespace
{
constexpr int kMaxTitleCharacters = kGameTitleUnits - 1;
// Must match the length of mOptionList and the four option answers in MessageDone.
constexpr uint32_t kMaxOptions = 4;
} // namespace

GameInfo::GameInfo(const char16_t *title, uint32_t titleId, bool multipleSaveTypes, bool multitap)
{
    // Zeroes all 33 units first, so the loop need not write a terminator: a 40-character title
    // fills indices 0 to 31 and index 32 stays zero. A null title leaves an empty one.
    Clear();
    // Cut to 32 characters: the array keeps its terminating zero.
    for (int i = 0; title != nullptr && i < kMaxTitleCharacters && title[i] != 0; ++i)
        mGameTitle[i] = title[i];
    mTitleId = titleId;
    mMultipleSaveTypesUsed = multipleSaveTypes;
    mMultitapSupported = multitap;
}

void GameInfo::Clear()
{
    std::memset(mGameTitle, 0, sizeof(mGameTitle));
    mTitleId = 0;
    mMultipleSaveTypesUsed = false;
    mMultitapSupported = false;
}

void GcSaveInfo::Clear()
{
    // The pointers are dropped, not freed; whoever filled the record still owns the comments, icon
    // and banner.
    mComment1 = nullptr;
    mComment1Size = 0;
    mComment2 = nullptr;
    mComment2Size = 0;
    mIconDataInfo = nullptr;
    mBannerDataInfo = nullptr;
}

void IconSystemSaveInfo::Clear()
{
    mIconSysData = nullptr;
    mIconSysSize = 0;
    mStaticIconData = nullptr;
    mStaticIconSize = 0;
    mStaticIconFileName = nullptr;
    mCopyIconData = nullptr;
    mCopyIconSize = 0;
    mCopyIconFileName = nullptr;
    mDeleteIconData = nullptr;
    mDeleteIconSize = 0;
    mDeleteIconFileName = nullptr;
}

void ImageSaveInfo::Clear()
{
    mImageData = nullptr;
    mImageSize = 0;
}

void SaveInfo::Clear()
{
    mIconSystemInfo.Clear();
    mImageInfo.Clear();
    mGcSaveInfo.Clear();
    mHeaderSize = 0;
    mBodySize = 0;
    mTypeName = nullptr;
    mContentName = nullptr;
}

void BootupCheckParams::Clear()
{
    mEntryNamePattern = nullptr;
    mNumSaveTypes = 0;
    mSaveReqs = nullptr;
    // Every bit set means no card position is excluded until the caller narrows the mask.
    mValidCardIds = 0xFFFFFFFFu;
}

void BootupCheckResults::Clear()
{
    mFirstGoodCard = CARD_UNKNOWN;
    mEntryFound = false;
    mNumBlocksNeeded = 0;
}

void CardInfo::Clear()
{
    mCardId = CARD_UNKNOWN;
    mStatus = STATUS_UNKNOWN;
    mFreeSpace = 0;
    mFreeFiles = 0;
    mTotalSpace = 0;
    mFreeSpaceOverLimit = false;
    mTotalSpaceOverLimit = false;
}

void EntryInfo::Clear()
{
    mName = nullptr;
    mStatus = STATUS_ENTRY_CORRUPTED;
    mEntryBlocks = 0;
    mUserDataSize = 0;
    mTime.Clear();
    // The two code arrays have no room for a terminator once full, so read them by length, not as
    // strings.
    std::memset(mCompanyCode, 0, sizeof(mCompanyCode));
    std::memset(mGameCode, 0, sizeof(mGameCode));
}

MemcardInterface *MemcardInterface::CreateInstance(Ternmc::SystemInterface *system, IGameInterface *game,
                                                   const GameInfo *gameInfo)
{
    // A later call changes nothing, the allocator included: the instance's blocks go back to the
    // allocator that gave them.
    if (gInstance != nullptr)
        return gInstance;
    // The game pointer may be null: the message calls here test it before use. The system and game
    // information may not, since both are dereferenced below.
    if (system == nullptr || gameInfo == nullptr)
        return nullptr;
    // Has to come before the two allocations, which draw on this allocator.
    Ternmc::SetMemAllocator(system->mAllocator);
    void *facade = Ternmc::AllocateMemSize("MemcardInterface", sizeof(MemcardInterface), 0, 0, 0);
    void *impl = Ternmc::AllocateMemSize("MemcardInterfaceImpl", sizeof(MemcardInterfaceImpl), 0, 0, 0);
    if (facade == nullptr || impl == nullptr)
    {
        Ternmc::FreeMemSize(facade, sizeof(MemcardInterface));
        Ternmc::FreeMemSize(impl, sizeof(MemcardInterfaceImpl));
        return nullptr;
    }
    // The global is set before the implementation is built, so while that constructor runs the
    // facade's mImpl is still null and its forwarding calls must not be used.
    gInstance = new (facade) MemcardInterface;
    gInstance->mImpl = new (impl) MemcardInterfaceImpl(*system, game, *gameInfo);
    return gInstance;
}

void MemcardInterface::DestroyInstance()
{
    if (gInstance == nullptr)
        return;
    MemcardInterfaceImpl *impl = gInstance->mImpl;
    // Both objects were made with placement new, so each destructor is called by hand and the
    // block is then returned with the size it was allocated with. The implementation goes first,
    // as the facade holds the only pointer to it.
    impl->~MemcardInterfaceImpl();
    Ternmc::FreeMemSize(impl, sizeof(MemcardInterfaceImpl));
    gInstance->~MemcardInterface();
    Ternmc::FreeMemSize(gInstance, sizeof(MemcardInterface));
    gInstance = nullptr;
}

void MemcardInterface::MessageDone(MessageChoices choice)
{
    mImpl->MessageDone(choice);
}

void MemcardInterface::SetMessage(MessageState state, MessageIds ids)
{
    mImpl->SetMessage(state, ids);
}

MemcardTask MemcardInterface::Update(uint32_t elapsedMs)
{
    return mImpl->Update(elapsedMs);
}

bool MemcardInterface::IsResettable() const
{
    return mImpl->IsResettable();
}

MemcardInterfaceImpl::MemcardInterfaceImpl(const Ternmc::SystemInterface &system, IGameInterface *game,
                                           const GameInfo &gameInfo)
    : mISystem(system), mIGame(game), mGameInfo(gameInfo)
{
    // Created from the member copy, not the caller's structure, and before the console half
    // starts. The result may be null, which is why later uses test it.
    mIMemcard = Ternmc::Interface::CreateInstance(mISystem);
    mActiveCard = Ternmc::CardID{0, Ternmc::NGCSD_LIBRARY};
    mAutosaveCard = mActiveCard;
    _InitConsoleHalf();
}

MemcardInterfaceImpl::~MemcardInterfaceImpl()
{
    // Undoes construction in reverse: the console half goes while the worker interface still
    // exists.
    _ReleaseConsoleHalf();
    if (mIMemcard != nullptr)
        mIMemcard->Release();
    mIMemcard = nullptr;
}

const TitleInfo *MemcardInterfaceImpl::FilterTitleInfo(const TitleInfo *titleInfo)
{
    // Either condition is enough: a default title in raw format passes, a default title in
    // FORMAT_LAYER2 yields null whatever its id or name type. The caller's own pointer comes back,
    // not a copy.
    if (titleInfo != nullptr && (titleInfo->mTitleType == TITLE_ALTERNATE || titleInfo->mDataFormat == FORMAT_RAW))
        return titleInfo;
    return nullptr;
}

MemcardInterfaceImpl::ProcessKind MemcardInterfaceImpl::ProcessKindOf(MemcardTask task)
{
    switch (task)
    {
        case TASK_CHECKCARD:
            return PROCESS_CHECKCARD;
        case TASK_BOOTUPCHECK:
            return PROCESS_BOOTUPCHECK;
        case TASK_SAVECHECK:
        case TASK_SAVE:
            return PROCESS_SAVE;
        case TASK_LOAD:
            return PROCESS_LOAD;
        case TASK_DELETE:
            return PROCESS_DELETE;
        case TASK_FINDENTRIES:
            return PROCESS_FINDENTRIES;
        case TASK_SETAUTOSAVE:
            return PROCESS_SETAUTOSAVE;
        default:
            // This value is one past the last index of mProcessSteps, so callers must test for it
            // before indexing. TASK_NONE ends up here as well.
            return kNumProcessKinds; // the monitor has no processing of its own
    }
}

MemcardTask MemcardInterfaceImpl::Update(uint32_t elapsedMs)
{
    // Runs even when no task is active, because the card can be pulled at any time while autosave
    // is on.
    if (mAutosaveEnabled && mCheckForCardRemoval != nullptr)
        mCheckForCardRemoval(*this);
    if (mActiveTask != TASK_NONE && mIMemcard != nullptr)
    {
        // At most one message is taken per call, and none while idle. A message without an
        // installed step is still consumed.
        if (const Ternmc::Message *message = mIMemcard->GetMessage(elapsedMs))
        {
            ProcessKind kind = ProcessKindOf(mActiveTask);
            if (kind != kNumProcessKinds && mProcessSteps[kind] != nullptr)
                mProcessSteps[kind](*this, *message);
        }
    }
    // Evaluated after the step has run, so a task it ended or replaced is already reflected. A
    // card check counts as the monitor only in MONITOR_ON; after a user cancel it is reported as
    // TASK_CHECKCARD.
    if (mMonitorState == MONITOR_ON && mActiveTask == TASK_CHECKCARD)
        return TASK_MONITOR;
    return mActiveTask;
}

void MemcardInterfaceImpl::SetMessage(MessageState state, MessageIds ids)
{
    // Each state clears the bits it does not set, so no group is ever both hidden and forced.
    // Hiding 0x102 and then forcing 0x2 leaves hidden 0x100 and forced 0x2. ID_ALLMESSAGES is -1,
    // which converts to all 32 bits.
    const uint32_t bits = uint32_t(ids);
    switch (state)
    {
        case MESSAGE_HIDE:
            mHiddenMessages |= bits;
            mForceMessages &= ~bits;
            break;
        case MESSAGE_FORCE:
            mForceMessages |= bits;
            mHiddenMessages &= ~bits;
            break;
        default:
            mHiddenMessages &= ~bits;
            mForceMessages &= ~bits;
            break;
    }
}

void MemcardInterfaceImpl::_ShowGuidelinesMessage(const char16_t *text, uint32_t numOptions,
                                                  const char16_t *const *options)
{
    // The old choice is reset before the game sees the message, so an answer given from inside
    // ShowMessage is kept.
    mUserChoice = CHOICE_NONE;
    if (numOptions > kMaxOptions)
        numOptions = kMaxOptions;
    // Unused slots are nulled so no option text from an earlier message lingers.
    for (uint32_t i = 0; i < kMaxOptions; ++i)
        mOptionList[i] = i < numOptions && options != nullptr ? options[i] : nullptr;
    // Must precede ShowMessage: it sends the worker an empty answer, which would otherwise
    // overwrite one the game gives at once.
    _ClearMessage();
    if (mIGame != nullptr)
        mIGame->ShowMessage(text, numOptions, mOptionList);
    mMessageShowing = true;
}

void MemcardInterfaceImpl::_ClearMessage()
{
    if (mMessageShowing)
    {
        if (mIGame != nullptr)
            mIGame->ClearMessage();
        mMessageShowing = false;
    }
    if (mIMemcard != nullptr)
        mIMemcard->SendMessage(Ternmc::UMSG_NONE, 0);
}

void MemcardInterfaceImpl::MessageDone(MessageChoices choice)
{
    // Records the choice here and passes it to the worker; the message stays marked as showing
    // until _ClearMessage. CHOICE_NONE or an unlisted value goes out as UMSG_NONE.
    mUserChoice = choice;
    Ternmc::UserMessage answer = Ternmc::UMSG_NONE;
    switch (choice)
    {
        case CHOICE_OPTION1:
            answer = Ternmc::UMSG_OPTION1;
            break;
        case CHOICE_OPTION2:
            answer = Ternmc::UMSG_OPTION2;
            break;
        case CHOICE_OPTION3:
            answer = Ternmc::UMSG_OPTION3;
            break;
        case CHOICE_OPTION4:
            answer = Ternmc::UMSG_OPTION4;
            break;
        default:
            break;
    }
    if (mIMemcard != nullptr)
        mIMemcard->SendMessage(answer, 0);
}

void MemcardInterfaceImpl::ClearTask()
{
    if (mIMemcard != nullptr)
        mIMemcard->ClearTask();
    // With no active task Update stops polling for messages. The monitor state and any message on
    // screen are left alone.
    mActiveTask = TASK_NONE;
    mActiveSubtask = 0;
}

TaskResult MemcardInterfaceImpl::_TranslateTaskResult(Ternmc::TaskResult result)
{
    // The number is passed through unchanged, so the worker's codes from success to retry must
    // keep the public values 0 to 3. Anything outside that range becomes RESULT_UNKNOWN.
    if (result >= Ternmc::RESULT_SUCCESS && result <= Ternmc::RESULT_RETRY)
        return TaskResult(int(result));
    return RESULT_UNKNOWN;
}

CardStatus MemcardInterfaceImpl::_TranslateCardStatus(Ternmc::CardStatus status)
{
    // Several worker codes fold into one public code, so the mapping cannot be reversed: a full
    // card and insufficient space look the same to the game. Unqualified names are the public
    // enum. STATUS_RETRY_BOOT_FLOW is never produced here, and a code without a case becomes
    // STATUS_UNKNOWN.
    switch (status)
    {
        case Ternmc::STATUS_OK:
            return STATUS_OK;
        case Ternmc::STATUS_NO_CARD:
            return STATUS_NO_CARD;
        case Ternmc::STATUS_CARD_CHANGED:
            return STATUS_CARD_CHANGED;
        case Ternmc::STATUS_CARD_UNFORMATTED:
            return STATUS_CARD_UNFORMATTED;
        case Ternmc::STATUS_CARD_DAMAGED:
            return STATUS_CARD_DAMAGED;
        case Ternmc::STATUS_WRONG_DEVICE:
        case Ternmc::STATUS_ACCESS_DENIED:
            return STATUS_WRONG_DEVICE;
        case Ternmc::STATUS_CARD_FULL:
        case Ternmc::STATUS_INSUFFICIENT_SPACE:
            return STATUS_INSUFFICIENT_SPACE;
        case Ternmc::STATUS_FILE_NOT_FOUND:
        case Ternmc::STATUS_ENTRY_NOT_FOUND:
        case Ternmc::STATUS_DIRECTORY_NOT_FOUND:
            return STATUS_ENTRY_NOT_FOUND;
        case Ternmc::STATUS_ENTRY_ALREADY_EXISTS:
        case Ternmc::STATUS_FILE_NOT_OPENED:
        case Ternmc::STATUS_DIRECTORY_NOT_EMPTY:
        case Ternmc::STATUS_TOO_MANY_OPENED_FILES:
        case Ternmc::STATUS_INACCESSIBLE_CARD:
        case Ternmc::STATUS_FAILED:
            return STATUS_CARD_ERROR;
        case Ternmc::STATUS_FILE_CORRUPTED:
        case Ternmc::STATUS_RANGE_ERROR:
            return STATUS_ENTRY_CORRUPTED;
        case Ternmc::STATUS_CANNOTMOUNT:
            return STATUS_CANNOTMOUNT;
        case Ternmc::STATUS_FILE_DELETED:
            return STATUS_ENTRY_DELETED;
        case Ternmc::STATUS_CARD_REMOVED:
            return STATUS_CARD_REMOVED;
        case Ternmc::STATUS_EXIT_TO_CARD_MANAGER:
            return STATUS_EXIT_TO_CARD_MANAGER;
        default:
            return STATUS_UNKNOWN;
    }
}
} // namespace TernmcIface
