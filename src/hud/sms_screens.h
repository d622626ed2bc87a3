#pragma once
// The phone messages of the career. The mailbox ("SMS_Mailboxes.fng") lists the received
// messages of one box, voice or text, newest first, six rows at a time; each box remembers the
// message last selected in it, and a message handed to the mailbox opens at once (after the
// memory-card screen, when that is up). The reader ("SMS_Message.fng") shows one message's
// sender, subject and body, plays a voice message as a call the first time it is read, and can
// delete the message. The messages are the first profile's career records. Main thread only.
#include "ui/array_scroller.h"
#include "ui/fe_scroll_bar.h"
#include "ui/menu_screen.h"
#include "ui/scroll_dir.h"
#include "ui/text_scroller.h"

#include <cstdint>

struct FEImage;
struct FEString;
struct SMSMessage;

class SMSDatum : public ArrayDatum
{
  public:
    explicit SMSDatum(SMSMessage *msg);
    // A press on the entry makes its message the one the reader opens.
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;

    SMSMessage *my_msg;
};

class SMSSlot : public ArraySlot
{
  public:
    SMSSlot(FEObject *group, FEImage *newIcon, FEString *subject);
    void Update(ArrayDatum *datum, bool selected) override;

    FEImage *icon;
    FEString *text;
};

class uiSMS : public ArrayScrollerMenu
{
  public:
    static constexpr const char *kPackage = "SMS_Mailboxes.fng";
    static constexpr const char *kReaderPackage = "SMS_Message.fng";
    static constexpr const char *kMemcardPackage = "InGame_MC_Main_GC.fng";
    static constexpr int kNumRows = 6;
    static constexpr unsigned char kNone = 0xFF;
    static constexpr uint32_t kVoiceIndicator = 0x19161CCC;
    static constexpr uint32_t kTextIndicator = 0x0D6FD6F9;
    static constexpr uint32_t kTabs = 0x4A2EEBC8;
    static constexpr uint32_t kVoiceTab = 0x8A6AD1C1;
    static constexpr uint32_t kTextTab = 0x8F2FAD70; // "TEXT_GROUP"
    static constexpr uint32_t kEmptyList = 0x07890734;
    static constexpr uint32_t kReadAnim = 0x47FF4E7C;
    static constexpr uint32_t kAppearObject = 0x2CF801C2;
    static constexpr uint32_t kDialogClosed = 0x8CB81F09;
    static constexpr uint32_t kReturn = 0x775CE5DF;     // "RETURN"
    static constexpr uint32_t kPadButton5 = 0xC519BFC4; // "PAD_BUTTON5"
    static constexpr uint32_t kDeleteLabel = 0x8C3C2171;

    explicit uiSMS(ScreenConstructorData *sd);
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    eMenuSoundTriggers NotifySoundMessage(uint32_t msg, eMenuSoundTriggers trigger) override;
    void RefreshHeader() override;

    void Setup();
    void AddSMSDatum(SMSMessage *msg);
    void AddSMSSlot(unsigned int row);
    void ScrollBoxes(eScrollDir dir);
    // Newer first: b's sort order is below a's.
    static bool SortSMS(const SMSMessage *a, const SMSMessage *b);
    // The two-button question of the mailbox and the reader: delete the message?
    static void AskToDelete(const char *package);

    SMSMessage *CurrentMessage() const;
    int Box() const { return bVoiceMsg ? 0 : 1; }

    unsigned char last_msg[2] = {kNone, kNone};
    uint32_t button_pressed = 0;
    bool bVoiceMsg = true;
    bool bAutoPlay = false;
    bool bWaitingForMemcard = true;
    bool bInitCompleted = false;

    // The message the reader opens.
    static inline SMSMessage *the_msg = nullptr;
};

class uiSMSMessage : public MenuScreen
{
  public:
    static constexpr uint32_t kFrom = 0xFECED617;
    static constexpr uint32_t kSubject = 0x2C167533;
    static constexpr uint32_t kCallControls[] = {0x2A631207, 0x914614E5};
    static constexpr uint32_t kPadButton4 = 0xC519BFC3;
    static constexpr uint32_t kSoundButton4 = 0x610FB237; // "SOUND_BUTTON4"
    static constexpr int kTextLines = 10;

    explicit uiSMSMessage(ScreenConstructorData *sd);
    ~uiSMSMessage() override;
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    eMenuSoundTriggers NotifySoundMessage(uint32_t msg, eMenuSoundTriggers trigger) override;

    void Setup();
    void RefreshHeader();
    void PlayCall();

    CTextScroller m_TextScroller;
    FEScrollBar ScrollBar;
    SMSMessage *the_msg;
};
