/*
 * Takes the card library's answers and turns each into changes of the service's state, changes of
 * the profile and messages to the card screens. In a capture a callback records its event number
 * and then its values through the JLog helpers. In a replay ReplayJoyOp reads the event number and
 * calls the same callback with neutral arguments, which the helpers replace with the recorded
 * values. So the order and the bit widths of these calls form the recording's format, and both
 * sides must agree on them. A callback that starts a follow-up request calls EndOperation first,
 * because that call clears m_MemOp.
 */
#include "profile/memory_card_callbacks.h"

#include "base/bprintf.h"
#include "base/memory_pool.h"
#include "core/debug.h"
#include "core/memory_card_imp.h"
#include "host/dvd.h"
#include "input/joylog.h"
#include "profile/fe_database_entry.h"
#include "profile/memcard_screens.h"
#include "profile/memory_card.h"
#include "profile/save_buffer.h"
#include "ui/feng.h"

#include <cstring>

MemcardCallbacks gMemcardCallbacks;

namespace
{
using namespace TernmcIface;
namespace Msg = MemcardMessage;

// The values on this channel carry no labels. A read added, dropped or moved in one callback would
// shift the meaning of everything recorded after it.
constexpr JoylogChannel kChannel = JOYLOG_CHANNEL_MEMORY_CARD;
constexpr int kNameUnits = MemoryCard::kNameSize;

// There is no null check here, so s_pThis must be set before a callback runs.
// EmulateMemoryCardLibrary tests it for the replay.
MemoryCard &Card()
{
    return *MemoryCard::s_pThis;
}

// --- Recording: each value passes through the recording (recorded, or replaced in a replay) ---

uint32_t JLog(uint32_t value, int bits)
{
    return Joylog::AddOrGetData(value, bits, kChannel);
}

CardStatus JLogStatus(CardStatus status)
{
    // Only the low 16 bits are recorded, and the int16_t step restores the sign: -1 is stored as
    // 0xFFFF and comes back as -1, where a plain widening would give 65535.
    return CardStatus(int16_t(uint16_t(JLog(uint32_t(status) & 0xFFFFu, 16))));
}

bool JLogBool(bool value)
{
    return JLog(value ? 1u : 0u, 1) != 0;
}

// A text bounded to its destination: a live text is cut to it, a replayed one too (the recording's
// reader refuses a longer one).
template <typename Char>
void JLogText(Char *out, int units, const Char *in)
{
    // The loop stops one unit early so that the terminator fits: with 32 units at most 31
    // characters are copied and out[31] is the last place for the zero. A null text becomes an
    // empty one.
    int i = 0;
    for (; in != nullptr && i < units - 1 && in[i] != 0; ++i)
        out[i] = in[i];
    out[i] = 0;
    if constexpr (sizeof(Char) == 1)
        Joylog::AddOrGetData(reinterpret_cast<char *>(out), units, kChannel);
    else
        Joylog::AddOrGetData(reinterpret_cast<uint16_t *>(out), units, kChannel);
}

// Bytes with their count first; a replay reads no more than the destination holds and skips the
// rest of what was recorded.
void JLogBytes(unsigned char *data, uint32_t size)
{
    // A null destination is recorded as a count of 0, so no bytes follow it and the reader stays
    // in step.
    const uint32_t recorded = JLog(data != nullptr ? size : 0u, 32);
    if (Joylog::IsCapturing() && data != nullptr)
        Joylog::AddData(data, int(size), kChannel);
    else if (Joylog::IsReplaying())
        for (uint32_t i = 0; i < recorded && Joylog::IsReplaying(); ++i)
        {
            // Each recorded byte is read even when it is not stored. With 10 bytes recorded and
            // room for 8, the last two are read and dropped, so the next value starts at the right
            // place.
            const int value = Joylog::GetData(8, kChannel);
            if (data != nullptr && i < size)
                data[i] = static_cast<unsigned char>(value);
        }
}

UserProfile *Profile()
{
    return FEDatabase != nullptr ? FEDatabase->GetUserProfile(0) : nullptr;
}

// Without a database or a profile this answers false, so the callers treat autosave as off.
bool ProfileAutoSaveOn()
{
    UserProfile *profile = Profile();
    return profile != nullptr && profile->GetOptions()->TheGameplaySettings.AutoSaveOn;
}

void SetProfileAutoSave(bool on)
{
    if (UserProfile *profile = Profile())
        profile->GetOptions()->TheGameplaySettings.AutoSaveOn = on;
}

// The operation ends: nothing runs, and a later failure may be retried again.
void EndOperation()
{
    // Callers that still need to know which operation ran must copy m_MemOp before this, as Failed
    // does.
    Card().m_MemOp = MemoryCard::MO_NONE;
    Card().m_bRetriedAfterFailure = false;
}

void ToScreen(unsigned int message)
{
    // With no card screen up the message reaches every loaded package.
    MemoryCard::QueueMessage(message, Card().ScreenPackage());
}

void ToAll(unsigned int message)
{
    MemoryCard::QueueMessage(message, nullptr);
}

bool IsThisGame(const char (&gameCode)[4])
{
    // Both codes are compared as four raw bytes, since they need no terminator. Without a disc ID
    // no entry counts as this game's.
    const DVDDiskID *id = DVDGetCurrentDiskID();
    return id != nullptr && memcmp(gameCode, id->gameName, sizeof gameCode) == 0;
}
} // namespace

// --- Messages ---

void MemcardCallbacks::ShowMessage(const char16_t *text, uint32_t numOptions, const char16_t **options)
{
    MemoryCard &card = Card();
    if (card.m_bMemcardScreenExiting)
        return;
    // The exit test stands before this line, so a message dropped while the screen is leaving puts
    // no event in the recording.
    CaptureJoyOp(MJ_ShowMesssage);
    auto *message = new MemoryCardMessage(nullptr, 0, nullptr);
    JLogText(message->mText, MemoryCardMessage::kTextUnits, text);
    uint32_t count = JLog(numOptions, 32);
    // The full count is recorded but only the kept options follow it: a count of 6 is stored as 6,
    // then four option texts. The loop below must run to the limited count in both capture and
    // replay.
    message->mNumOptions = count > uint32_t(MemoryCardMessage::kMaxOptions) ? MemoryCardMessage::kMaxOptions : count;
    for (uint32_t i = 0; i < message->mNumOptions; ++i)
        JLogText(message->mOptions[i], MemoryCardMessage::kOptionUnits, options != nullptr ? options[i] : nullptr);
    card.m_bWaitingForResponse = true;
    const bool withOptions = message->mNumOptions > 0;
    // Hands the message over to the service. Setting the local pointer to null keeps the delete at
    // the end from freeing what m_PendingMessage now points to.
    auto keep = [&]
    {
        card.ReleasePendingMessage();
        card.m_PendingMessage = message;
        message = nullptr;
    };
    // An autosave running outside the autosave flow of the card screens has no place to show a
    // message. One with options needs an answer, so it is kept first and then handled as an
    // autosave error; one without options is dropped and nothing waits for a response.
    if (card.m_bInAutoSave && card.m_FlowCommand != MemoryCard::MCO_AutoSave)
    {
        if (withOptions)
        {
            keep();
            card.HandleAutoSaveError();
        }
        else
            card.m_bWaitingForResponse = false;
    }
    else if ((card.m_MemOp == MemoryCard::MO_FakeLoad || card.m_MemOp == MemoryCard::MO_LoadYNCF) && !withOptions)
    {
    }
    else if (card.m_pFEScreen != nullptr)
    {
        // It waits as the pending message; the card screen shows it at once unless a button of its
        // own animates, and then once the press is answered.
        keep();
        UIMemcardBase *screen = GetMemcardScreen();
        if (screen && !screen->m_bInButtonAnimation)
            screen->ShowMessage(card.m_PendingMessage);
    }
    // Frees a message that no branch kept; after keep() the pointer is null and the delete does
    // nothing.
    delete message;
}

void MemcardCallbacks::ClearMessage()
{
    if (!Card().m_bInAutoSave)
        CaptureJoyOp(MJ_ClearMessage);
}

// --- Boot check, save, load, delete ---

void MemcardCallbacks::BootupCheckDone(CardStatus status, BootupCheckResults results)
{
    MemoryCard &card = Card();
    CaptureJoyOp(MJ_BootupCheckDone);
    status = JLogStatus(status);
    results.mEntryFound = JLogBool(results.mEntryFound);
    // This must come before the repeated boot check below, or it would wipe the operation that
    // check has just begun.
    EndOperation();
    card.m_pImp->DestructSaveInfo();
    card.m_LastError = card.m_SpecialError = uint16_t(status);
    // The check runs again when it failed while a message was pending, and on STATUS_UNKNOWN even
    // with none. Neither case reports anything to the screen.
    if ((status != STATUS_OK && card.m_PendingMessage != nullptr) || status == STATUS_UNKNOWN)
    {
        card.ReleasePendingMessage();
        card.BootupCheck(nullptr);
        return;
    }
    card.m_pImp->BootupCheckDone(status, &results);
    card.m_bBootFoundFile = results.mEntryFound;
    // A boot check repeated from Failed only changes the text on the screen; the first one reports
    // success and lets the screen move on.
    if (!card.m_bRetryBootCheck)
        ToScreen(Msg::kSucceeded);
    else if (UIMemcardBase *screen = GetMemcardScreen())
        screen->SetStringCheckingCard();
}

void MemcardCallbacks::SaveCheckDone(TaskResult, CardStatus)
{
    CaptureJoyOp(MJ_SaveCheckDone);
}

void MemcardCallbacks::SaveDone(const char *entryName)
{
    MemoryCard &card = Card();
    CaptureJoyOp(MJ_SaveDone);
    char name[kNameUnits];
    JLogText(name, kNameUnits, entryName);
    card.FreeBuffer();
    card.m_pImp->DestructSaveInfo();
    EndOperation();
    if (FEDatabase != nullptr)
    {
        FEDatabase->bProfileLoaded = true;
        FEDatabase->bIsOptionsDirty = false;
    }
    card.m_bCardRemoved = false;
    const bool autoSaveFlow = card.m_FlowCommand == MemoryCard::MCO_AutoSave;
    // A manual save with the profile's autosave on does not report success here. It asks the
    // library to enable autosave, and SetAutosaveDone sends the answer when that has finished.
    if (card.m_bManualSave && !autoSaveFlow && !card.m_bInAutoSave)
    {
        if (ProfileAutoSaveOn())
        {
            card.m_bRetryAutoSave = false;
            card.SetAutoSaveEnabled(true);
        }
        else
            ToAll(Msg::kSucceeded);
    }
    else if (card.m_bInAutoSave || autoSaveFlow)
    {
        card.m_bAutoSaveCardPulled = false;
        // The save has now replaced the file that was found, so the next card check for an
        // autosave goes straight to DoAutoSave and skips the listing.
        if (card.m_bFoundAutoSaveFile && FEDatabase != nullptr)
            FEDatabase->bAutoSaveOverwriteConfirmed = true;
        if (card.m_bRetryAutoSave)
        {
            card.ShowMessages(false);
            card.m_bRetryAutoSave = false;
            card.SetAutoSaveEnabled(true);
        }
        card.EndAutoSave();
        if (autoSaveFlow)
            ToAll(Msg::kSucceeded);
    }
}

TaskStatus MemcardCallbacks::LoadReady(const char *entryName, uint32_t headerSize, uint32_t bodySize, void *&header,
                                       void *&body)
{
    MemoryCard &card = Card();
    CaptureJoyOp(MJ_LoadReady);
    char name[kNameUnits];
    JLogText(name, kNameUnits, entryName);
    headerSize = JLog(headerSize, 32);
    bodySize = JLog(bodySize, 32);
    // The library will write the body into m_pBuffer, so its size must equal m_DataSize exactly. A
    // save of another size is cancelled here, before header and body are set.
    if (headerSize != uint32_t(ProfileSave::kSaveHeaderSize) || bodySize != card.m_DataSize ||
        card.m_pBuffer == nullptr)
        return TASK_CANCEL;
    // These are the service's own memory, not copies, so m_pBuffer has to stay allocated until
    // LoadDone has read it.
    header = card.m_Header;
    body = card.m_pBuffer;
    return TASK_CONTINUE;
}

// Accepts everything at this stage; LoadDone does the checking, first of the header and then
// through LoadUserProfileFromBuffer.
DataStatus MemcardCallbacks::CheckLoadedData(const void *)
{
    CaptureJoyOp(MJ_CheckLoadedData);
    return DATA_OK;
}

void MemcardCallbacks::LoadDone(const char *entryName)
{
    MemoryCard &card = Card();
    CaptureJoyOp(MJ_LoadDone);
    char name[kNameUnits];
    JLogText(name, kNameUnits, entryName);
    // The header and body themselves go into the recording, so a replay fills the same memory
    // without a card and the checks below run on the same bytes.
    JLogBytes(reinterpret_cast<unsigned char *>(card.m_Header), sizeof card.m_Header);
    JLogBytes(card.m_pBuffer, card.m_DataSize);
    EndOperation();
    uint32_t version = 0, size = 0;
    ProfileSave::ReadSaveHeader(reinterpret_cast<const unsigned char *>(card.m_Header), &version, &size);
    // The size stored in the header must agree with the buffer as well as the version, and only
    // profiles are accepted. A mismatch restores the backup before the profile is touched.
    const bool headerOk = version == ProfileSave::kSaveVersion && size == card.m_DataSize &&
                          card.m_Type == MemoryCard::ST_PROFILE && card.m_pBuffer != nullptr;
    if (FEDatabase == nullptr)
    {
    }
    else if (!headerOk)
    {
        FEDatabase->RestoreFromBackupDB();
        ToAll(Msg::kLoadRefused);
    }
    else if (!FEDatabase->LoadUserProfileFromBuffer(card.m_pBuffer, int(card.m_DataSize), card.m_nPlayer))
    {
        card.ShowMessages(false);
        FEDatabase->RestoreFromBackupDB();
        ToAll(Msg::kLoadRefused);
    }
    else
    {
        FEDatabase->DeallocBackupDB();
        // For a player other than 0 only the success is reported; bProfileLoaded and the autosave
        // state belong to player 0 and stay as they are.
        if (card.m_nPlayer != 0)
        {
            card.FreeBuffer();
            ToAll(Msg::kSucceeded);
        }
        else
        {
            FEDatabase->bProfileLoaded = true;
            card.m_bCardRemoved = false;
            // With autosave on, no success message is sent here: enabling it is a new request, and
            // SetAutosaveDone sends the final answer.
            if (ProfileAutoSaveOn())
            {
                card.FreeBuffer();
                card.SetAutoSaveEnabled(true);
            }
            else
                ToAll(card.m_FlowCommand == MemoryCard::MCO_BootList ? Msg::kBootListDone : Msg::kSucceeded);
        }
    }
    // Some paths above have already released the buffer and the backup, so both of these calls
    // must do no harm when repeated.
    card.FreeBuffer();
    if (FEDatabase != nullptr)
        FEDatabase->DeallocBackupDB();
}

void MemcardCallbacks::DeleteDone(const char *entryName)
{
    CaptureJoyOp(MJ_DeleteDone);
    char name[kNameUnits];
    JLogText(name, kNameUnits, entryName);
    char current[MemoryCard::kNameSize + 1];
    MemoryCard::GetProfileName(current);
    const int prefix = MemoryCard::GetPrefixLength();
    const bool prefixed = strncmp(name, MemoryCard::GetPrefix(), size_t(prefix)) == 0;
    // The prefix test has to come first, because a name without the prefix may end before the
    // offset used in the comparison. When the deleted save belonged to the current profile, that
    // profile goes back to its defaults and counts as not loaded.
    if (FEDatabase != nullptr && prefixed && strcmp(name + prefix, current) == 0)
    {
        FEDatabase->DefaultProfile();
        FEDatabase->bProfileLoaded = false;
    }
    EndOperation();
    ToScreen(Msg::kSucceeded);
}

// --- Listing ---

void MemcardCallbacks::ClearEntries()
{
    CaptureJoyOp(MJ_ClearEntries);
}

void MemcardCallbacks::FoundEntry(const EntryInfo *entry)
{
    MemoryCard &card = Card();
    CaptureJoyOp(MJ_FoundEntry);
    EntryInfo found;
    // A null entry leaves the defaults, and all the values below are still recorded, so the event
    // has the same layout either way.
    if (entry != nullptr)
        found = *entry;
    char name[kNameUnits];
    JLogText(name, kNameUnits, found.mName);
    found.mStatus = JLogStatus(found.mStatus);
    found.mEntryBlocks = JLog(found.mEntryBlocks, 32);
    found.mUserDataSize = JLog(found.mUserDataSize, 32);
    found.mTime.mCreated = JLog(found.mTime.mCreated, 32);
    found.mTime.mLastAccessed = JLog(found.mTime.mLastAccessed, 32);
    found.mTime.mLastModified = JLog(found.mTime.mLastModified, 32);
    // The cast to unsigned char prevents sign extension: where char is signed, the byte 0xE9 would
    // otherwise widen to 0xFFFFFFE9, which does not fit in the 8 bits recorded.
    for (char &c : found.mCompanyCode)
        c = char(JLog(static_cast<unsigned char>(c), 8));
    for (char &c : found.mGameCode)
        c = char(JLog(static_cast<unsigned char>(c), 8));
    // One library listing serves three purposes. The search for old saves and the overwrite check
    // only note that something was found; the ordinary listing alone fills m_Entries, and a 33rd
    // entry is dropped.
    if (card.m_bListingOldSaveFiles)
        card.m_bOldSaveFileExists = true;
    else if (card.m_bCheckingCardForOverwrite)
        card.m_bFoundAutoSaveFile = true;
    else if (IsThisGame(found.mGameCode) && card.m_Type == MemoryCard::ST_PROFILE &&
             card.m_EntryCount < MemoryCard::kMaxEntries)
    {
        // Only profiles are ever listed: entries of other save types are dropped.
        MemoryCardEntry &item = card.m_Entries[card.m_EntryCount++];
        // Copies all 32 bytes, the size of both arrays. If mName grew beyond kNameUnits, this
        // would read past the end of name.
        memcpy(item.mName, name, sizeof item.mName);
        item.mSize = found.mUserDataSize;
        item.mFlag = found.mStatus == STATUS_OK ? MemoryCardEntry::MCFF_OK : MemoryCardEntry::MCFF_Corrupted;
    }
}

void MemcardCallbacks::FindEntriesDone(CardStatus status)
{
    MemoryCard &card = Card();
    CaptureJoyOp(MJ_FindEntriesDone);
    status = JLogStatus(status);
    EndOperation();
    card.m_bListingForCreate = false;
    if (card.m_bListingOldSaveFiles)
        card.EndListingOldSaveFiles();
    else if (card.m_bCheckingCardForOverwrite)
    {
        // Cleared before either branch, so that a card removed during the autosave that follows is
        // not taken for one removed during the overwrite check.
        card.m_bCheckingCardForOverwrite = false;
        if (card.m_bFoundAutoSaveFile)
            card.HandleAutoSaveOverwriteMessage();
        else
            card.DoAutoSave();
    }
    else
    {
        ToScreen(Msg::kListDone);
        card.m_bBootFoundFile = card.m_EntryCount > 0;
    }
}

void MemcardCallbacks::Retry(CardStatus status)
{
    MemoryCard &card = Card();
    CaptureJoyOp(MJ_Retry);
    // The result is not used, but the call must stay: the status is part of the recorded event.
    JLogStatus(status);
    if (UIMemcardBase *screen = GetMemcardScreen())
        screen->SetStringCheckingCard();
    // The library starts the search again, so entries already found would otherwise appear twice
    // in the list.
    if (card.m_pFEScreen != nullptr && card.m_MemOp == MemoryCard::MO_List)
        card.m_EntryCount = 0;
}

void MemcardCallbacks::Failed(TaskResult result, CardStatus status)
{
    MemoryCard &card = Card();
    CaptureJoyOp(MJ_Failed);
    // The status is recorded before the result here, the reverse of SetAutosaveDone. Swapping the
    // two lines would make a replay read each in place of the other.
    status = JLogStatus(status);
    result = TaskResult(JLog(uint32_t(result), 8));
    const MemoryCard::_MemOp op = card.m_MemOp;
    // A failure while the player answered a message runs the load or delete once more; a second
    // failure reports.
    if (card.m_bWaitingForResponse && (op == MemoryCard::MO_Delete || op == MemoryCard::MO_Load) &&
        !card.m_bRetriedAfterFailure)
    {
        // Set before the request runs again, and EndOperation is not called on this path, so the
        // flag is still there when a second failure arrives and that one is reported.
        card.m_bRetriedAfterFailure = true;
        if (op == MemoryCard::MO_Load)
            card.Load(nullptr);
        else
            card.Delete(nullptr);
        return;
    }
    card.FreeBuffer();
    card.m_pImp->DestructSaveInfo();
    // A failed autosave ends quietly and turns the profile's setting off. Only the autosave flow
    // of the card screens is told about the failure.
    if (card.m_bInAutoSave || card.m_bCheckingCardForAutoSave)
    {
        EndOperation();
        card.EndAutoSave();
        if (card.m_FlowCommand == MemoryCard::MCO_AutoSave)
            ToScreen(Msg::kFailed);
        SetProfileAutoSave(false);
        return;
    }
    if (card.m_bListingOldSaveFiles)
    {
        EndOperation();
        card.EndListingOldSaveFiles();
        return;
    }
    // Later cases override earlier ones: a save cancelled during an autosave retry first selects
    // kAutoSaveRetryEnded, then ends up as kSaveFailed because the operation was MO_Save.
    unsigned int answer = Msg::kFailed;
    if (card.m_bRetryAutoSave)
    {
        card.m_bRetryAutoSave = false;
        SetProfileAutoSave(false);
        if (result == RESULT_CANCELLED || status == STATUS_CARD_UNFORMATTED)
            answer = Msg::kAutoSaveRetryEnded;
    }
    // When a new profile is being created, a failed listing is passed on as a finished one, so the
    // flow continues without an error.
    if (card.m_FlowCommand == MemoryCard::MCO_CreateNew && op == MemoryCard::MO_List)
    {
        card.m_bListingForCreate = false;
        EndOperation();
        ToScreen(Msg::kListDone);
        return;
    }
    if (op == MemoryCard::MO_Save)
    {
        SetProfileAutoSave(false);
        answer = Msg::kSaveFailed;
        card.m_SpecialError = uint16_t(status);
    }
    else if (op == MemoryCard::MO_Load)
    {
        card.m_SpecialError = uint16_t(status);
        // The profile was not touched; its backup goes with the load.
        if (FEDatabase != nullptr)
            FEDatabase->RestoreFromBackupDB();
    }
    card.m_LastError = uint16_t(status);
    EndOperation();
    // This status sends no answer to the screen; the boot check runs again instead, and its own
    // callback carries on from there.
    if (status == STATUS_RETRY_BOOT_FLOW)
    {
        card.m_bRetryBootCheck = true;
        card.BootupCheck(nullptr);
    }
    else
        ToScreen(answer);
}

// --- Card state ---

void MemcardCallbacks::CardChanged(TaskResult result, CardStatus status)
{
    // A retry counts as accepted only together with STATUS_CARD_CHANGED. A result that matches
    // neither test sends no message.
    if (status == STATUS_OK || (result == RESULT_RETRY && status == STATUS_CARD_CHANGED))
        ToAll(Msg::kCardChangeAccepted);
    else if (result == RESULT_CANCELLED)
        ToAll(Msg::kFailed);
}

void MemcardCallbacks::CardChecked(const CardInfo *info)
{
    MemoryCard &card = Card();
    CaptureJoyOp(MJ_CardChecked);
    CardInfo checked;
    if (info != nullptr)
        checked = *info;
    // All the values are recorded before the first branch, so the layout of the event does not
    // depend on what the check was for.
    checked.mCardId = CardId(int32_t(JLog(uint32_t(checked.mCardId), 32)));
    checked.mStatus = JLogStatus(checked.mStatus);
    checked.mFreeSpace = JLog(checked.mFreeSpace, 32);
    checked.mFreeFiles = JLog(checked.mFreeFiles, 32);
    checked.mTotalSpace = JLog(checked.mTotalSpace, 32);
    checked.mFreeSpaceOverLimit = JLogBool(checked.mFreeSpaceOverLimit);
    checked.mTotalSpaceOverLimit = JLogBool(checked.mTotalSpaceOverLimit);
    const CardStatus status = checked.mStatus;
    if (card.m_bCheckingCardForAutoSave)
    {
        EndOperation();
        card.m_LastError = uint16_t(status);
        switch (status)
        {
            case STATUS_OK:
                // Once the overwrite is confirmed, the save starts at once. Otherwise a listing
                // looks for an existing save first, and FindEntriesDone decides between the
                // question to the player and the save.
                if (FEDatabase != nullptr && FEDatabase->bAutoSaveOverwriteConfirmed)
                    card.DoAutoSave();
                else
                {
                    char name[MemoryCard::kNameSize + 1];
                    MemoryCard::GetProfileName(name);
                    // The two flags change over here: from now on FoundEntry, FindEntriesDone and
                    // CardRemoved treat the work as an overwrite check. They must be set before
                    // List, whose answers depend on them.
                    card.m_bCheckingCardForAutoSave = false;
                    card.m_bCheckingCardForOverwrite = true;
                    card.ShowMessages(true);
                    card.m_bFoundAutoSaveFile = false;
                    char pattern[MemoryCard::kNameSize];
                    // No wildcard is added to the prefix and profile name, so the listing looks
                    // for this profile's own save and not for those of other profiles.
                    bSNPrintf(pattern, sizeof pattern, "%s%s", MemoryCard::GetPrefix(), name);
                    card.List(pattern, nullptr);
                }
                break;
            case STATUS_NO_CARD:
                card.HandleAutoSaveError();
                break;
            case STATUS_CARD_CHANGED:
            case STATUS_CARD_UNFORMATTED:
            case STATUS_CARD_DAMAGED:
            case STATUS_WRONG_DEVICE:
            case STATUS_CARD_ERROR:
                // The library's save guides the player through these.
                card.m_bFoundAutoSaveFile = true;
                // Because m_bFoundAutoSaveFile is set without a listing, a successful save after
                // this also marks the overwrite as confirmed in SaveDone.
                card.DoAutoSave();
                break;
            default:
                break;
        }
        return;
    }
    card.SetMessageMode(ID_CHECKINGFORCARD, true);
    EndOperation();
    card.m_LastError = uint16_t(status);
    // With no card screen up, ToScreen would send the result to every loaded package, so it is
    // left out.
    if (card.m_pFEScreen != nullptr)
        ToScreen(status == STATUS_OK ? Msg::kSucceeded : Msg::kFailed);
}

void MemcardCallbacks::CardRemoved()
{
    MemoryCard &card = Card();
    CaptureJoyOp(MJ_CardRemoved);
    card.m_bAutoSaveCardPulled = true;
    if (card.m_MemOp == MemoryCard::MO_Save)
        card.m_bAutoSaveCardPulledDuringSave = true;
    if (card.m_bCheckingCardForOverwrite)
    {
        card.HandleAutoSaveError();
        return;
    }
    // The setting has to be read before the next statement clears it; otherwise m_bCardRemoved
    // could not record that autosave was on when the card went away.
    if (ProfileAutoSaveOn() && !card.m_bInAutoSave)
        card.m_bCardRemoved = true;
    SetProfileAutoSave(false);
    if (FEDatabase != nullptr)
    {
        if (FEDatabase->IsOptionsMode())
            ToAll(Msg::kAutoSaveCardGone);
        // The next card inserted may hold a different save, so an overwrite has to be confirmed
        // again.
        FEDatabase->bAutoSaveOverwriteConfirmed = false;
    }
}

void MemcardCallbacks::SetAutosaveDone(TaskResult result, CardStatus status, AutosaveState state)
{
    MemoryCard &card = Card();
    CaptureJoyOp(MJ_SetAutosaveDone);
    result = TaskResult(JLog(uint32_t(result), 8));
    status = JLogStatus(status);
    state = AutosaveState(JLog(uint32_t(state), 32));
    EndOperation();
    card.m_bAutoSave = state == AUTOSAVE_ENABLE;
    card.m_bAutoSaveCardPulled = false;
    card.m_bAutoSaveCardPulledDuringSave = false;
    // Autosave was switched off only to make way for a save. The profile's own setting is left
    // alone, so SaveDone can see that it is on and enable autosave again.
    if (card.m_bDisablingAutoSaveForSave)
    {
        card.m_bDisablingAutoSaveForSave = false;
        card.ShowMessages(true);
        MemoryCard::QueueMessage(Msg::kAutoSaveOffForSave, card.m_bInitialized ? card.ScreenPackage() : nullptr);
        return;
    }
    unsigned int answer = Msg::kSucceeded;
    if (status != STATUS_OK && !card.m_bAutoSave)
    {
        SetProfileAutoSave(false);
        if (status == STATUS_NO_CARD || status == STATUS_CARD_REMOVED)
            answer = Msg::kAutoSaveNoCard;
    }
    // The boot list flow gets its own answer whatever the outcome, even in place of
    // kAutoSaveNoCard.
    if (card.m_PreviousCommand == MemoryCard::MCO_BootList)
        answer = Msg::kBootListDone;
    if (card.m_bInAutoSave)
    {
        // A failed status has already cleared the profile's setting above, so this applies when
        // the library reports STATUS_OK but autosave is off.
        if (!card.m_bAutoSave && ProfileAutoSaveOn())
        {
            SetProfileAutoSave(false);
            card.m_bCardRemoved = true;
        }
        card.EndAutoSave();
    }
    else
        ToAll(answer);
    if (card.m_bAutoSave)
    {
        if (card.m_FlowCommand == MemoryCard::MCO_EnableAutoSave && FEDatabase != nullptr &&
            FEDatabase->IsOptionsMode())
            FEDatabase->bAutoSaveOverwriteConfirmed = false;
        SetProfileAutoSave(true);
        card.m_bCardRemoved = false;
    }
}

void MemcardCallbacks::SetMonitorDone(CardStatus status, MonitorState state)
{
    MemoryCard &card = Card();
    CaptureJoyOp(MJ_SetMonitorDone);
    status = JLogStatus(status);
    state = MonitorState(JLog(uint32_t(state), 16));
    EndOperation();
    // MONITOR_ON_USER_CANCELLED counts as on for the flag, yet the messages below treat only
    // MONITOR_ON as success.
    card.m_bMonitorOn = state == MONITOR_ON || state == MONITOR_ON_USER_CANCELLED;
    unsigned int message = 0; // no screen acts on it
    if (state == MONITOR_ON)
        message = status == STATUS_OK ? Msg::kMonitorOn : Msg::kFailed;
    else if (cFEng::mInstance != nullptr && cFEng::mInstance->IsPackagePushed("MC_List.fng"))
        message = Msg::kMonitorOffInList;
    else if (card.m_bMemcardScreenShowing)
        message = Msg::kFailed;
    ToAll(message);
}

// --- Recording and replay ---

void MemcardCallbacks::LibraryBusyChanged(bool busy)
{
    CaptureJoyOp(MJ_LibraryBusy);
    Card().m_bLibraryBusy = JLogBool(busy);
}

void MemcardCallbacks::CaptureJoyOp(MemoryCardJoyLoggableEvents event)
{
    // Does nothing in a replay, where ReplayJoyOp has already read the event number. The number is
    // stored in 8 bits, so events must stay within 0 to 255.
    if (Joylog::IsCapturing())
        Joylog::AddData(int(event), 8, kChannel);
}

int MemcardCallbacks::ReplayJoyOp()
{
    if (!Joylog::IsReplaying())
        return MJ_None;
    const int event = Joylog::GetData(8, kChannel);
    EmulateMemoryCardLibrary(event);
    // The recording may run out while the event is being replayed; MJ_None then tells the caller
    // that no more events follow.
    return Joylog::IsReplaying() ? event : MJ_None;
}

void MemcardCallbacks::EmulateMemoryCardLibrary(int event)
{
    if (MemoryCard::s_pThis == nullptr)
        return;
    // Neutral arguments; the callbacks' recording reads put the recorded ones in their place. The
    // texts are read into the callbacks' own bounded buffers.
    static const char16_t kEmpty[] = {0};
    // ShowMessage is called with a count of 0, but the recorded count replaces it and can be as
    // high as four, so all four pointers must be valid texts.
    const char16_t *options[MemoryCardMessage::kMaxOptions] = {kEmpty, kEmpty, kEmpty, kEmpty};
    CardInfo info;
    EntryInfo entry;
    entry.mName = "";
    BootupCheckResults results;
    void *header = nullptr;
    void *body = nullptr;
    switch (event)
    {
        case MJ_ShowMesssage:
            ShowMessage(kEmpty, 0, options);
            break;
        case MJ_ClearMessage:
            ClearMessage();
            break;
        case MJ_BootupCheckDone:
            BootupCheckDone(STATUS_OK, results);
            break;
        case MJ_SaveCheckDone:
            SaveCheckDone(RESULT_SUCCESS, STATUS_OK);
            break;
        case MJ_SaveDone:
            SaveDone("");
            break;
        case MJ_CheckLoadedData:
            CheckLoadedData(nullptr);
            break;
        case MJ_LoadDone:
            LoadDone("");
            break;
        case MJ_DeleteDone:
            DeleteDone("");
            break;
        case MJ_ClearEntries:
            ClearEntries();
            break;
        case MJ_FoundEntry:
            FoundEntry(&entry);
            break;
        case MJ_FindEntriesDone:
            FindEntriesDone(STATUS_OK);
            break;
        case MJ_Retry:
            Retry(STATUS_OK);
            break;
        case MJ_Failed:
            Failed(RESULT_SUCCESS, STATUS_OK);
            break;
        case MJ_CardChecked:
            CardChecked(&info);
            break;
        case MJ_CardRemoved:
            CardRemoved();
            break;
        case MJ_SetAutosaveDone:
            SetAutosaveDone(RESULT_SUCCESS, STATUS_OK, AUTOSAVE_DISABLE);
            break;
        case MJ_LoadReady:
            // The returned pointers and the verdict are dropped, as no library is waiting for
            // them; LoadDone later fills the buffer from the recording.
            LoadReady("", 0, 0, header, body);
            break;
        case MJ_SetMonitorDone:
            SetMonitorDone(STATUS_OK, MONITOR_ON);
            break;
        case MJ_LibraryBusy:
            LibraryBusyChanged(false);
            break;
        default:
            break; // MJ_None, or a number outside the table
    }
}
