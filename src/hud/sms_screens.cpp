/*
 * Runs the message mailbox, which lists either voice or text messages, and the reader that opens
 * one of them. Setup rebuilds the list from the career record, and is run again after a box
 * switch, a deletion or a return from the reader. The selected message travels in the static
 * the_msg and is handed to the reader as its package argument, while last_msg remembers a handle
 * per box so that a rebuilt list opens where it was. The two screens share the career's message
 * objects, so flags changed in the reader show up at the mailbox's next Setup.
 */
#include "hud/sms_screens.h"

#include "audio/jvx_sound.h"
#include "audio/sound_control.h"
#include "events/event_catalogue.h"
#include "hud/in_game_screen_creators.h"
#include "profile/fe_career_record.h"
#include "profile/fe_database_entry.h"
#include "profile/memory_card.h"
#include "speech/misc_speech.h"
#include "speech/speech_manager.h"
#include "ui/dialog_interface.h"
#include "ui/fe_hash.h"
#include "ui/fe_joy_pad.h"
#include "ui/fe_object.h"
#include "ui/fe_screen_hashes.h"
#include "ui/fe_string.h"
#include "ui/feng.h"
#include "ui/feng_font.h"

#include <algorithm>
#include <vector>

namespace
{
constexpr const char *kDialogPackage = "InGameDialog.fng";
constexpr uint32_t kAppear = 0x5079C8F8;       // "APPEAR"
constexpr uint32_t kRead = 0x001C0CBB;         // "READ"
constexpr uint32_t kPos1 = 0x001B20C2;         // "POS1"
constexpr uint32_t kPos2 = 0x001B20C3;         // "POS2"
constexpr uint32_t kHideIncoming = 0x3F9628CC; // "HIDE_INCOMING"
constexpr uint32_t kSMSMailbox = 0x7847143D;   // "SMS_MAILBOX"
constexpr uint32_t kCaptionYes = 0x70E01038;
constexpr uint32_t kCaptionNo = 0x417B25E4;

// Null while there is no database; Setup then builds an empty list.
CareerSettings *Career()
{
    return FEDatabase != nullptr ? &FEDatabase->GetUserProfile(0)->TheCareerSettings : nullptr;
}

void Send(uint32_t msg, const char *package)
{
    if (cFEng::Get() != nullptr)
        cFEng::Get()->QueuePackageMessage(msg, package, nullptr);
}

void Script(const char *package, uint32_t object, uint32_t script)
{
    FEngSetScript(package, object, script, true);
}

// Builds a language label from the message handle: handle 12 with "SMS_MESSAGE_%d_SUBJECT" gives
// the hash of "SMS_MESSAGE_12_SUBJECT".
unsigned int Label(const char *format, const SMSMessage *msg)
{
    return FEngHashString(format, static_cast<int>(msg->Handle));
}
} // namespace

// ---- mailbox entries and rows ----

SMSDatum::SMSDatum(SMSMessage *msg) : ArrayDatum(0, 0), my_msg(msg) {}

// Records the accepted entry in the static pointer that the mailbox passes on when it pushes the
// reader.
void SMSDatum::NotificationMessage(uint32_t msg, FEObject *, uint32_t, uintptr_t)
{
    if (msg == FE_MSG_BUTTON_PRESSED)
        uiSMS::the_msg = my_msg;
}

SMSSlot::SMSSlot(FEObject *group, FEImage *newIcon, FEString *subject) : ArraySlot(group), icon(newIcon), text(subject)
{
}

// A row without an entry gets only the base update; its subject and icon are not touched here.
void SMSSlot::Update(ArrayDatum *datum, bool selected)
{
    ArraySlot::Update(datum, selected);
    if (datum == nullptr)
        return;
    const SMSMessage *msg = static_cast<SMSDatum *>(datum)->my_msg;
    if (text != nullptr)
        FEngSetLanguageHash(text, Label("SMS_MESSAGE_%d_SUBJECT", msg));
    // The mark was taken from the unread state when the entry was added, so a message read since
    // then keeps its icon until the next Setup.
    if (datum->checked)
        FEngSetVisible(icon);
    else
        FEngSetInvisible(icon);
}

// ---- the mailbox ----

uiSMS::uiSMS(ScreenConstructorData *sd) : ArrayScrollerMenu(sd, 1, kNumRows, true)
{
    for (unsigned int row = 1; row <= kNumRows; ++row)
        AddSMSSlot(row);
    // The screen argument is a message to open straight away, or null for a plain visit to the
    // mailbox.
    SMSMessage *given = reinterpret_cast<SMSMessage *>(sd->Arg);
    if (given != nullptr)
    {
        // The box follows the given message before the list is built, so that it opens on it.
        bAutoPlay = true;
        bVoiceMsg = given->IsVoice();
        last_msg[Box()] = given->Handle;
    }
    // Setup overwrites the_msg with the list's current entry, so the given message has to be put
    // back afterwards. It is then the one opened even if the list does not contain it.
    Setup();
    if (given != nullptr)
        the_msg = given;
    else
        Script(GetPackageName(), kAppearObject, kAppear);
    if (the_msg != nullptr && given == nullptr)
        last_msg[Box()] = the_msg->Handle;
    const MemoryCard *card = MemoryCard::s_pThis;
    // With an autosave running or requested, the incoming display is told to hide and the mailbox
    // message is queued without a package name.
    if (card != nullptr && (card->m_bInAutoSave || card->m_bAutoSaveRequested))
    {
        Send(kHideIncoming, GetPackageName());
        Send(kSMSMailbox, nullptr);
    }
}

void uiSMS::AddSMSSlot(unsigned int row)
{
    const char *package = GetPackageName();
    FEObject *group = FEngFindObject(package, FEngHashString("MESSAGE_GROUP_%d", static_cast<int>(row)));
    AddSlot(new SMSSlot(group, FEngFindImage(package, FEngHashString("NEW_MESSAGE_ICON_%d", static_cast<int>(row))),
                        FEngFindString(package, FEngHashString("MESSAGE_TEXT_%d", static_cast<int>(row)))));
}

// Higher SortOrder comes first. Equal values compare false both ways, as a strict ordering for the
// sort requires.
bool uiSMS::SortSMS(const SMSMessage *a, const SMSMessage *b)
{
    return b->SortOrder < a->SortOrder;
}

// Can be called repeatedly, since the old entries are cleared first. It leaves the_msg on the
// entry selected in the new list, or null when the box is empty.
void uiSMS::Setup()
{
    ClearData();
    std::vector<SMSMessage *> list;
    if (CareerSettings *career = Career())
        for (int i = CareerSettings::kNumSMSMessages - 1; i >= 0; --i)
        {
            SMSMessage *msg = career->GetSMSMessage(i);
            // A message must be valid and either read or unread to be listed; one with neither
            // state is skipped.
            if (msg != nullptr && msg->IsValid() && (msg->IsRead() || msg->IsUnRead()))
                list.push_back(msg);
        }
    // The sort is stable, so messages of equal SortOrder keep the order of the scan above, highest
    // index first. Orders 3, 7, 7 become 7, 7, 3.
    std::stable_sort(list.begin(), list.end(), SortSMS);
    bool unreadVoice = false, unreadText = false;
    // Unread state is gathered for both boxes although only one is listed, because the indicator
    // of the other box needs it too.
    for (SMSMessage *msg : list)
    {
        if (msg->IsUnRead())
            (msg->IsVoice() ? unreadVoice : unreadText) = true;
        if (msg->IsVoice() == bVoiceMsg)
            AddSMSDatum(msg);
    }
    const char *package = GetPackageName();
    const bool shownUnread = bVoiceMsg ? unreadVoice : unreadText;
    const bool otherUnread = bVoiceMsg ? unreadText : unreadVoice;
    // Unread messages highlight the indicator of the open box but merely show that of the other
    // one; a box without any has its indicator hidden.
    Script(package, bVoiceMsg ? kVoiceIndicator : kTextIndicator, shownUnread ? FE_SCRIPT_HIGHLIGHT : FE_SCRIPT_HIDE);
    Script(package, bVoiceMsg ? kTextIndicator : kVoiceIndicator, otherUnread ? FE_SCRIPT_SHOW : FE_SCRIPT_HIDE);

    // Looks up the remembered handle in the new list. If it is gone, the index stays 0 and the
    // list opens on its first entry.
    int initial = 0;
    for (int index = 0; index < GetNumDatum(); ++index)
        if (static_cast<SMSDatum *>(GetDatumAt(index))->my_msg->Handle == last_msg[Box()])
            initial = index;
    SetInitialPosition(initial);
    the_msg = CurrentMessage();
    RefreshHeader();
}

// While a box has no remembered handle, the first message added supplies it. Entries arrive
// sorted, so that is the one with the highest SortOrder.
void uiSMS::AddSMSDatum(SMSMessage *msg)
{
    if (last_msg[Box()] == kNone)
        last_msg[Box()] = msg->Handle;
    auto *datum = new SMSDatum(msg);
    datum->checked = msg->IsUnRead();
    AddDatum(datum);
}

SMSMessage *uiSMS::CurrentMessage() const
{
    ArrayDatum *current = GetCurrentDatum();
    return current != nullptr ? static_cast<SMSDatum *>(current)->my_msg : nullptr;
}

void uiSMS::RefreshHeader()
{
    ArrayScrollerMenu::RefreshHeader();
    const char *package = GetPackageName();
    Script(package, kTabs, bVoiceMsg ? kPos1 : kPos2);
    Script(package, kVoiceTab, bVoiceMsg ? FE_SCRIPT_HIGHLIGHT : FE_SCRIPT_UNHIGHLIGHT);
    Script(package, kTextTab, bVoiceMsg ? FE_SCRIPT_UNHIGHLIGHT : FE_SCRIPT_HIGHLIGHT);
    if (GetNumDatum() == 0)
        Script(package, kEmptyList, FE_SCRIPT_HIDE);
}

// The direction is not needed: with two boxes, previous and next both lead to the other one.
void uiSMS::ScrollBoxes(eScrollDir)
{
    bVoiceMsg = !bVoiceMsg;
    Setup();
}

// Used by both screens. The answer returns as a message to the package named here, so each screen
// carries out its own deletion.
void uiSMS::AskToDelete(const char *package)
{
    DialogInterface::ShowTwoButtons(package, kDialogPackage, dialog_alert, kCaptionYes, kCaptionNo, dialog_message_yes,
                                    dialog_message_no, dialog_message_no, first_dialog_button2, kDeleteLabel);
}

void uiSMS::NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2)
{
    // The base class handles the message first, so the cases below work on the selection as it
    // leaves it.
    ArrayScrollerMenu::NotificationMessage(msg, object, param1, param2);
    const char *package = GetPackageName();
    switch (msg)
    {
        case FE_MSG_BUTTON_PRESSED:
            if (GetCurrentDatum() != nullptr)
            {
                // Remembered so that the exit message can tell an accept, which opens the reader,
                // from a back press, which has already queued the pop.
                button_pressed = msg;
                Script(package, kReadAnim, kRead);
            }
            else
                Send(kDialogClosed, package);
            break;
        case FE_MSG_EXIT_COMPLETE:
            if (button_pressed == FE_MSG_BUTTON_PRESSED && GetCurrentDatum() != nullptr && cFEng::Get() != nullptr)
                cFEng::Get()->QueuePackagePush(kReaderPackage, reinterpret_cast<intptr_t>(the_msg), 0xFF, false);
            break;
        case FE_MSG_PAD_BACK:
            button_pressed = msg;
            if (cFEng::Get() != nullptr)
                cFEng::Get()->QueuePackagePop(0);
            break;
        case FE_MSG_PAD_UP:
        case FE_MSG_PAD_DOWN:
            if (SMSMessage *current = CurrentMessage())
                last_msg[Box()] = current->Handle;
            break;
        case FE_MSG_PAD_LEFT:
        case FE_MSG_PAD_RIGHT:
            ScrollBoxes(msg == FE_MSG_PAD_LEFT ? eSD_PREV : eSD_NEXT);
            break;
        case kPadButton5:
            if (the_msg != nullptr && the_msg->IsValid())
                AskToDelete(package);
            else
                Send(kDialogClosed, package);
            break;
        case dialog_message_yes:
            Send(kDialogClosed, package);
            // Deleting clears the flags of the career's own message object; the Setup that follows
            // builds the list without it.
            if (SMSMessage *current = CurrentMessage())
                current->ClearFlags();
            Setup();
            break;
        case dialog_message_no:
        case dialog_message_cancel:
            Send(kDialogClosed, package);
            break;
        case kReturn:
            // Back from the reader: a message deleted there leaves no selection to return to.
            if (the_msg != nullptr && the_msg->Handle == kNone)
                last_msg[0] = last_msg[1] = kNone;
            // Rebuilt on every return because the reader marks its message as read, which changes
            // the row icon and the indicators.
            Setup();
            break;
        case FE_MSG_INIT_COMPLETE:
            bInitCompleted = true;
            break;
        case FE_MSG_TICK:
            // Autoplay waits until the screen is initialised and the memory card package is gone.
            // bInitCompleted is cleared on the first tick that meets both, so one initialisation
            // pushes the reader at most once.
            bWaitingForMemcard = cFEng::Get() != nullptr && cFEng::Get()->IsPackagePushed(kMemcardPackage);
            if (!bWaitingForMemcard && bInitCompleted)
            {
                if (the_msg != nullptr && bAutoPlay)
                {
                    Script(package, kReadAnim, kRead);
                    if (cFEng::Get() != nullptr)
                        cFEng::Get()->QueuePackagePush(kReaderPackage, reinterpret_cast<intptr_t>(the_msg), 0xFF,
                                                       false);
                }
                bInitCompleted = false;
            }
            break;
        default:
            break;
    }
}

eMenuSoundTriggers uiSMS::NotifySoundMessage(uint32_t msg, eMenuSoundTriggers trigger)
{
    // Left and right switch boxes here, so their sounds are returned unchanged without asking the
    // base class.
    if (msg == FE_MSG_SOUND_LEFT || msg == FE_MSG_SOUND_RIGHT || msg == FE_MSG_PAD_LEFT || msg == FE_MSG_PAD_RIGHT)
        return trigger;
    return ArrayScrollerMenu::NotifySoundMessage(msg, trigger);
}

// ---- the reader ----

uiSMSMessage::uiSMSMessage(ScreenConstructorData *sd)
    : MenuScreen(sd), ScrollBar(GetPackageName(), "scrollbar", true, true, false),
      the_msg(reinterpret_cast<SMSMessage *>(sd->Arg))
{
    new ESndGameState(eFE_SMSMessaging, true);
    SoundPause(true, eSNDPAUSE_SMS_MESSAGE);
    SetSoundControlState(false, SNDSTATE_FE_UPSCREEN, "SMSMesUnPause");
    SetSoundControlState(true, SNDSTATE_FE_SMS_MESSAGE, "SMSMes");
    Setup();
}

// Undoes the constructor's sound changes one for one: game state, pause and both control states. A
// change to one side needs its counterpart in the other.
uiSMSMessage::~uiSMSMessage()
{
    new ESndGameState(eFE_SMSMessaging, false);
    SoundPause(false, eSNDPAUSE_SMS_MESSAGE);
    SetSoundControlState(true, SNDSTATE_FE_UPSCREEN, "SMSMesPause");
    SetSoundControlState(false, SNDSTATE_FE_SMS_MESSAGE, "SMSMes");
}

void uiSMSMessage::Setup()
{
    const char *package = GetPackageName();
    // The first text line serves as the model for the scroller, giving the width and font used for
    // the text. If it is missing, the scroller gets width 0 and no font.
    FEString *line = FEngFindString(package, FEHashUpper("MESSAGE_TEXT_1"));
    m_TextScroller.Initialise(this, line != nullptr ? static_cast<int>(line->MaxWidth) : 0, kTextLines,
                              "MESSAGE_TEXT_%d",
                              line != nullptr ? FindFont(static_cast<unsigned int>(line->Handle)) : nullptr);
    m_TextScroller.UseScrollBar(&ScrollBar);
    Speech::Manager::ClearPlayback();
    if (the_msg == nullptr)
        return;
    m_TextScroller.SetTextHash(Label("SMS_MESSAGE_%d", the_msg));
    // Text messages have nothing to play, so the call controls are hidden for them.
    if (!the_msg->IsVoice())
        for (uint32_t hash : kCallControls)
            FEngSetInvisible(FEngFindObject(package, hash));
    RefreshHeader();
}

// Reads the_msg without a check, so it may be called only when there is a message; Setup returns
// before this for null.
void uiSMSMessage::RefreshHeader()
{
    const char *package = GetPackageName();
    FEngSetLanguageHash(package, kFrom, Label("SMS_MESSAGE_%d_FROM", the_msg));
    FEngSetLanguageHash(package, kSubject, Label("SMS_MESSAGE_%d_SUBJECT", the_msg));
}

void uiSMSMessage::PlayCall()
{
    MiscSpeech::SMSCellCall(the_msg->Handle);
}

void uiSMSMessage::NotificationMessage(uint32_t msg, FEObject *, uint32_t, uintptr_t)
{
    // The scroller sees every message, even when there is nothing to read; the cases below all
    // need the_msg.
    m_TextScroller.HandleNotificationMessage(msg);
    if (the_msg == nullptr)
        return;
    switch (msg)
    {
        case FE_MSG_INIT_COMPLETE:
            // The unread test must come before the flags are overwritten. A voice message
            // therefore plays by itself on first opening only, and later needs the button.
            if (the_msg->IsVoice() && the_msg->IsUnRead())
                PlayCall();
            the_msg->Flags = SMSMessage::SMS_FLAG_READ;
            break;
        case kPadButton4:
            if (the_msg->IsVoice())
            {
                // Clears speech still playing before the call is started again.
                Speech::Manager::ClearPlayback();
                PlayCall();
            }
            break;
        case uiSMS::kPadButton5:
            uiSMS::AskToDelete(GetPackageName());
            break;
        case dialog_message_yes:
            the_msg->ClearFlags();
            // Queues a back press to its own package, so that a deletion leaves the reader the way
            // the player would.
            if (cFEng::Get() != nullptr)
                cFEng::Get()->QueuePackageMessage(FE_MSG_PAD_BACK, GetPackageName(), nullptr);
            break;
        case FE_MSG_EXIT_COMPLETE:
            Speech::Manager::ClearPlayback();
            if (cFEng::Get() != nullptr)
                cFEng::Get()->QueuePackagePop(1);
            break;
        default:
            break;
    }
}

eMenuSoundTriggers uiSMSMessage::NotifySoundMessage(uint32_t msg, eMenuSoundTriggers trigger)
{
    // The button replays a call and does nothing for a text message, so it stays silent there.
    if (msg == kSoundButton4 && the_msg != nullptr && !the_msg->IsVoice())
        return UISND_NONE;
    return trigger;
}

MenuScreen *CreateSMS(ScreenConstructorData *sd)
{
    return new uiSMS(sd);
}

// The argument carries the message pointer pushed by the mailbox; with null the reader opens
// without text.
MenuScreen *CreateSMSMessage(ScreenConstructorData *sd)
{
    return new uiSMSMessage(sd);
}
