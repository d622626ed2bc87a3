// The phone-message mailbox and reader on written packages over the front-end rig, with the
// career's 150 message records and the speech requests logged.
#include "hud/sms_screens.h"

#include "audio/jvx_sound.h"
#include "profile/fe_career_record.h"
#include "profile/fe_database_entry.h"
#include "speech/speech_event_log.h"
#include "ui/dialog_interface.h"
#include "ui/fe_screen_fixture.h"

#include <memory>
#include <string>
#include <vector>

namespace sms_screens_test
{
using namespace fe_screen_fixture;

constexpr const char *kMailbox = uiSMS::kPackage;
constexpr const char *kReader = uiSMS::kReaderPackage;

// Holds the objects the mailbox looks up, with one group, icon and text for each list row. The
// icons and texts are named by row from 1, which is how the tests find them.
std::vector<uint8_t> MailboxPackage()
{
    ScreenPackageBuilder b(kMailbox);
    for (int row = 1; row <= uiSMS::kNumRows; ++row)
    {
        // Rows lie 30 units apart: row 1 at -70, row 2 at -40.
        const float y = -100.0f + 30.0f * static_cast<float>(row);
        b.Image("MESSAGE_GROUP_" + std::to_string(row), 0, y, 200, 24);
        b.Image("NEW_MESSAGE_ICON_" + std::to_string(row), -90, y, 10, 10);
        b.String("MESSAGE_TEXT_" + std::to_string(row), -80, y);
    }
    for (uint32_t h : {uiSMS::kVoiceIndicator, uiSMS::kTextIndicator, uiSMS::kTabs, uiSMS::kVoiceTab, uiSMS::kTextTab,
                       uiSMS::kEmptyList, uiSMS::kReadAnim, uiSMS::kAppearObject})
        b.Image(h, 0, 0, 10, 10);
    return b.Write();
}

std::vector<uint8_t> ReaderPackage()
{
    ScreenPackageBuilder b(kReader);
    for (int line = 1; line <= uiSMSMessage::kTextLines; ++line)
        b.String("MESSAGE_TEXT_" + std::to_string(line), -100, -100.0f + 24.0f * static_cast<float>(line), 0, 300);
    b.String(uiSMSMessage::kFrom, 0, -150).String(uiSMSMessage::kSubject, 0, -130);
    // The controls may share one spot because the tests look only at their hidden flag.
    for (uint32_t h : uiSMSMessage::kCallControls)
        b.Image(h, 0, 150, 10, 10);
    return b.Write();
}

class SMSTest : public ScreenTest
{
  protected:
    void SetUp() override
    {
        // The screens reach the career through the global FEDatabase. It points at the fixture's
        // own database during a test and is put back in TearDown, so no message carries over to
        // another test.
        mSavedDatabase = FEDatabase;
        FEDatabase = &mDatabase;
        // the_msg is static and outlives the screen, so it is cleared on both sides of a test; a
        // left-over pointer would refer to a record of a destroyed database.
        uiSMS::the_msg = nullptr;
    }
    void TearDown() override
    {
        // Both screens go first, while their packages and the test database are still in place.
        reader.reset();
        mailbox.reset();
        DialogInterface::DismissDialog(DialogInterface::GetCurrentConfig().DialogHandle);
        mFE.Clear();
        uiSMS::the_msg = nullptr;
        FEDatabase = mSavedDatabase;
    }
    CareerSettings &Career() { return mDatabase.GetUserProfile(0)->TheCareerSettings; }
    // A delivered message in record slot.
    SMSMessage *Deliver(int slot, unsigned char handle, uint16_t order, bool unread = true)
    {
        // The slot is only where the record is stored. The handle identifies the message and its
        // box, and the order gives its age, a higher value being newer.
        SMSMessage *m = Career().GetSMSMessage(slot);
        m->Handle = handle;
        m->Flags = unread ? SMSMessage::SMS_FLAG_UNREAD : SMSMessage::SMS_FLAG_READ;
        m->SortOrder = order;
        return m;
    }
    void OpenMailbox(SMSMessage *given = nullptr)
    {
        // A failed ASSERT returns from this helper only, not from the calling test, which would
        // then go on with a null mailbox.
        ASSERT_NE(PushOver(kMailbox, MailboxPackage()), nullptr);
        // The message to open travels as an integer argument; null stands for simply opening the
        // list. The data is a member because the screen is given its address.
        data = ScreenConstructorData{kMailbox, mFE.feng.FindPackage(kMailbox), reinterpret_cast<intptr_t>(given)};
        mailbox = std::make_unique<uiSMS>(&data);
    }
    void OpenReader(SMSMessage *msg)
    {
        mFE.rig.AddPackage(kReader, ReaderPackage());
        mFE.feng.QueuePackagePush(kReader, reinterpret_cast<intptr_t>(msg), 0xFF, false);
        // The push is only queued until Service runs, so the package is looked up afterwards.
        mFE.Service();
        UseFont(mFE.feng.FindPackageActive(kReader));
        readerData = ScreenConstructorData{kReader, mFE.feng.FindPackage(kReader), reinterpret_cast<intptr_t>(msg)};
        reader = std::make_unique<uiSMSMessage>(&readerData);
    }
    void Send(uint32_t msg) { mailbox->NotificationMessage(msg, nullptr, 0, 0); }
    // The sort orders of the listed messages, top first.
    std::vector<int> Listed()
    {
        // Tests give each message its own sort order, so these numbers show both which messages
        // are listed and in what sequence.
        std::vector<int> orders;
        for (int i = 0; i < mailbox->GetNumDatum(); ++i)
            orders.push_back(static_cast<SMSDatum *>(mailbox->GetDatumAt(i))->my_msg->SortOrder);
        return orders;
    }
    // Sort orders here are positive, so -1 cannot be mistaken for a message when the box is empty.
    int CurrentOrder() { return mailbox->CurrentMessage() ? mailbox->CurrentMessage()->SortOrder : -1; }

    cFrontendDatabase mDatabase;
    cFrontendDatabase *mSavedDatabase = nullptr;
    ScreenConstructorData data, readerData;
    std::unique_ptr<uiSMS> mailbox;
    std::unique_ptr<uiSMSMessage> reader;
};

TEST_F(SMSTest, EachBoxListsItsReceivedMessagesNewestFirst)
{
    // Handles 10, 20 and 30 belong to the voice box, 110 and 111 to the text box. Slots are
    // scattered up to 149, the last of the 150, so a scan that stopped early would miss one.
    Deliver(0, 10, 3);
    Deliver(5, 20, 9, false);
    Deliver(149, 30, 5);
    Deliver(7, 110, 4); // text
    Deliver(8, 111, 8, false);
    // This and the record without a message have the highest orders, 12 and 13, so either would
    // head the list if it were not filtered out.
    SMSMessage *gone = Deliver(9, 40, 12);
    gone->ClearFlags(); // never delivered, or deleted
    Deliver(10, SMSMessage::kNoMessage, 13);
    OpenMailbox();
    EXPECT_EQ(Listed(), (std::vector<int>{9, 5, 3}));
    EXPECT_EQ(CurrentOrder(), 9);
    // The subject label is built from the handle, not the slot or order: the newest voice message,
    // order 9, has handle 20.
    EXPECT_EQ(FEngFindString(kMailbox, FEHashUpper("MESSAGE_TEXT_1"))->GetLabelHash(),
              FEHashUpper("SMS_MESSAGE_20_SUBJECT"));
    EXPECT_TRUE(FEngIsScriptSet(kMailbox, uiSMS::kVoiceIndicator, FE_SCRIPT_HIGHLIGHT)) << "unread voice messages";
    EXPECT_TRUE(FEngIsScriptSet(kMailbox, uiSMS::kTextIndicator, FE_SCRIPT_SHOW)) << "and unread text in the other";
    // The new-message icon marks exactly the unread rows.
    FEObject *icon1 = FEngFindObject(kMailbox, FEHashUpper("NEW_MESSAGE_ICON_1"));
    FEObject *icon2 = FEngFindObject(kMailbox, FEHashUpper("NEW_MESSAGE_ICON_2"));
    EXPECT_NE(icon1->Flags & FEOBJ_HIDDEN, 0u) << "9 was read";
    EXPECT_EQ(icon2->Flags & FEOBJ_HIDDEN, 0u) << "5 is unread";

    // Changing box rebuilds the list from the same records: order 8, already read, is listed above
    // order 4.
    Send(FE_MSG_PAD_RIGHT);
    EXPECT_FALSE(mailbox->bVoiceMsg);
    EXPECT_EQ(Listed(), (std::vector<int>{8, 4}));
    EXPECT_TRUE(FEngIsScriptSet(kMailbox, uiSMS::kVoiceIndicator, FE_SCRIPT_SHOW));
    EXPECT_TRUE(FEngIsScriptSet(kMailbox, uiSMS::kTabs, FEHash("POS2")));
}

TEST_F(SMSTest, EachBoxReturnsToItsLastMessage)
{
    Deliver(0, 10, 3);
    Deliver(1, 20, 9);
    Deliver(2, 110, 4);
    Deliver(3, 111, 8);
    OpenMailbox();
    // Moves the voice box off its newest message, from 9 to 3, so that returning to 3 later shows
    // a remembered place and not the default.
    Send(FE_MSG_PAD_DOWN);
    ASSERT_EQ(CurrentOrder(), 3);
    Send(FE_MSG_PAD_LEFT);
    EXPECT_EQ(CurrentOrder(), 8) << "the text box starts at its newest";
    Send(FE_MSG_PAD_DOWN);
    EXPECT_EQ(CurrentOrder(), 4);
    // With two boxes, left and right both lead to the other one. Each must come back to its own
    // message, 3 for voice and 4 for text.
    Send(FE_MSG_PAD_RIGHT);
    EXPECT_EQ(CurrentOrder(), 3) << "back in the voice box";
    Send(FE_MSG_PAD_RIGHT);
    EXPECT_EQ(CurrentOrder(), 4) << "and in the text box";
}

TEST_F(SMSTest, ADeletedMessageIsListedInNeitherBox)
{
    Deliver(0, 10, 3);
    Deliver(1, 20, 9);
    Deliver(2, 110, 4);
    OpenMailbox();
    // The cursor is on the newest message, order 9 in slot 1, so that is the record the question
    // is about.
    Send(uiSMS::kPadButton5);
    EXPECT_EQ(DialogInterface::GetCurrentConfig().Button1PressedMessage, static_cast<unsigned>(dialog_message_yes));
    EXPECT_EQ(Listed(), (std::vector<int>{9, 3})) << "nothing gone before the answer";
    Send(dialog_message_yes);
    EXPECT_EQ(Listed(), (std::vector<int>{3}));
    // Deleting clears the flags of the record in its slot, and a record without flags is left out
    // when a list is built.
    EXPECT_EQ(Career().GetSMSMessage(1)->Flags, 0);
    Send(FE_MSG_PAD_LEFT);
    EXPECT_EQ(Listed(), (std::vector<int>{4}));
}

TEST_F(SMSTest, AGivenMessageOpensInItsBoxOnceTheMemoryCardScreenIsGone)
{
    Deliver(0, 10, 3);
    SMSMessage *text = Deliver(1, 110, 9);
    // A newer text message, order 12, so opening on 9 must be due to the given message and not to
    // the newest-first default.
    Deliver(2, 111, 12);
    mFE.rig.AddPackage(uiSMS::kMemcardPackage, ScreenPackageBuilder(uiSMS::kMemcardPackage).Write());
    OpenMailbox(text);
    EXPECT_FALSE(mailbox->bVoiceMsg);
    EXPECT_EQ(CurrentOrder(), 9) << "the list opens on the given message";
    mFE.feng.QueuePackagePush(uiSMS::kMemcardPackage, 0, 0xFF, false);
    mFE.Service();
    // Both messages arrive while the memory card screen is up, so the mailbox has to hold the
    // request back.
    Send(FE_MSG_INIT_COMPLETE);
    Send(FE_MSG_TICK);
    EXPECT_TRUE(mailbox->bWaitingForMemcard);
    // Carries out whatever was queued, so a count of 0 below means that no push of the reader had
    // been asked for.
    mFE.Service();
    EXPECT_EQ(mFE.Count(kReader), 0);
    mFE.feng.QueuePackagePop(1);
    mFE.Service();
    Send(FE_MSG_TICK);
    mFE.Service();
    ASSERT_EQ(mFE.Count(kReader), 1);
    EXPECT_EQ(mFE.Arg(mFE.IndexOf(kReader)), reinterpret_cast<intptr_t>(text));
    // The condition for opening still holds on this tick, so only dropping the request after its
    // first use prevents a second reader.
    Send(FE_MSG_TICK);
    mFE.Service();
    EXPECT_EQ(mFE.Count(kReader), 1) << "opened once";
}

TEST_F(SMSTest, AnUnreadVoiceMessagePlaysItsCallOnceAndIsThenRead)
{
    SMSMessage *voice = Deliver(0, 10, 3);
    {
        // Each opening has a log of its own, so the second one starts empty and cannot count the
        // call of the first.
        speechtest::SpeechEventLog log;
        OpenReader(voice);
        reader->NotificationMessage(FE_MSG_INIT_COMPLETE, nullptr, 0, 0);
        EXPECT_EQ(log.Names(), std::vector<std::string>{"CellCall"});
        EXPECT_EQ(voice->Flags, SMSMessage::SMS_FLAG_READ);
    }
    reader.reset();
    mFE.Clear();
    {
        speechtest::SpeechEventLog log;
        // The same record again, now flagged as read: opening it stays silent, and the button must
        // still be able to play the call.
        OpenReader(voice);
        reader->NotificationMessage(FE_MSG_INIT_COMPLETE, nullptr, 0, 0);
        EXPECT_TRUE(log.Empty()) << "a read message does not play by itself";
        reader->NotificationMessage(uiSMSMessage::kPadButton4, nullptr, 0, 0);
        EXPECT_EQ(log.Names(), std::vector<std::string>{"CellCall"}) << "but on request";
    }
    FEObject *controls = FEngFindObject(kReader, uiSMSMessage::kCallControls[0]);
    EXPECT_EQ(controls->Flags & FEOBJ_HIDDEN, 0u);
}

TEST_F(SMSTest, ATextMessageHidesTheCallControlsAndDeletingItLeavesTheReader)
{
    SMSMessage *text = Deliver(0, 110, 3);
    speechtest::SpeechEventLog log;
    OpenReader(text);
    reader->NotificationMessage(FE_MSG_INIT_COMPLETE, nullptr, 0, 0);
    // The button that replays a voice message must do nothing for a text message, so the log stays
    // empty.
    reader->NotificationMessage(uiSMSMessage::kPadButton4, nullptr, 0, 0);
    EXPECT_TRUE(log.Empty());
    EXPECT_EQ(text->Flags, SMSMessage::SMS_FLAG_READ);
    for (uint32_t h : uiSMSMessage::kCallControls)
        EXPECT_NE(FEngFindObject(kReader, h)->Flags & FEOBJ_HIDDEN, 0u);
    EXPECT_EQ(reader->NotifySoundMessage(uiSMSMessage::kSoundButton4, UISND_COMMON_SELECT), UISND_NONE);
    // The yes is sent without the question having been opened; the reader acts on the message
    // itself and clears the record's flags.
    reader->NotificationMessage(dialog_message_yes, nullptr, 0, 0);
    EXPECT_EQ(text->Flags, 0);
    reader->NotificationMessage(FE_MSG_EXIT_COMPLETE, nullptr, 0, 0);
    // Leaving only queues the removal of the package, so the count is checked after Service has
    // run.
    mFE.Service();
    EXPECT_EQ(mFE.Count(kReader), 0);
}
} // namespace sms_screens_test
