/*
 * Runs a visit to the memory-card screens. MemcardEnter records the request in gMemcardSetup and
 * queues the screen, whose init message starts the operation in InitComplete. A question stores
 * its prompt code in mOp; HandleButtonPressed reads it back and picks the next step, often through
 * DoSaveFlow. Results return as messages, which UIMemcardMain turns into MemcardExit, and
 * ExitComplete then informs the caller and leaves the screen. Command, prompt, method and flags
 * share the word mOp, so a step must replace just its own bits. The file list is a child screen
 * filled from the card screen's items.
 */
#include "profile/memcard_screens.h"

#include "audio/audio_settings.h"
#include "audio/jvx_sound.h"
#include "base/bstring.h"
#include "main/config_item.h"
#include "main/game_flow.h"
#include "menus/boot_flow_manager.h"
#include "profile/fe_database_entry.h"
#include "profile/memory_card.h"
#include "profile/memory_card_callbacks.h"
#include "sfx/sfxobj_wlmelvix.h"
#include "ui/fe_checked_format.h"
#include "ui/fe_hash.h"
#include "ui/fe_keyboard.h"
#include "ui/fe_node_list.h"
#include "ui/fe_object.h"
#include "ui/fe_package.h"
#include "ui/fe_screen_hashes.h"
#include "ui/fe_string.h"
#include "ui/feng.h"
#include "ui/feng_font.h"
#include "ui/language.h"

#include <cstring>

// The state of the one visit in progress, shared by the card screens and the list. It is global
// because it has to outlive the individual screens: MemcardEnter fills it before the screen
// exists, and the result stays readable after ExitComplete.
MemoryCardSetup gMemcardSetup;

namespace
{
namespace Msg = MemcardMessage;

constexpr const char *kMainScreen = "MC_Main_GC.fng";
constexpr const char *kInGameMainScreen = "InGame_MC_Main_GC.fng";
constexpr const char *kListScreen = "MC_List.fng";

constexpr uint32_t kButtons[3] = {0xB8A7C6CC, 0xB8A7C6CD, 0xB8A7C6CE};
constexpr uint32_t kButtonTexts[3] = {0xF9363F30, 0xFB8B67D1, 0xFDE09072};
constexpr uint32_t kLabelOK = 0x417B2601;
constexpr uint32_t kLabelNo = 0x417B25E4;
constexpr uint32_t kLabelYes = 0x70E01038;
constexpr uint32_t kLabelCancel = 0x1A294DAD;
constexpr uint32_t kTitle = 0x42ADB44C;
constexpr uint32_t kTitleLabel = 0x774E4DD9;
constexpr uint32_t kCheckingCard = 0x99054304;
constexpr uint32_t kCardIcon = 0x6948E2B3;
constexpr uint32_t kIconImages[2] = {0x0D4F4069, 0xFAC88427};
constexpr uint32_t kButtonFrame = 0x07F9DCA9;
constexpr uint32_t kMessageGroup = 0x47FF4E7C;
constexpr uint32_t kBodyFont = 0x545570C6;
constexpr uint32_t kShowScreen = 0xC0F2AE7C;
constexpr uint32_t kHideScreen = 0x4F3559B5;
constexpr uint32_t kButtonsSetUp = 0x5B0D9106;
constexpr uint32_t kButtonAnimationStarts = 0xC502DF5D;
constexpr uint32_t kProfileChanged = 0x7E998E5E;
constexpr uint32_t kInitCompleteToCaller = 0x5AFE12F4;
constexpr uint32_t kCloseList = 0x15457DE1;
constexpr uint32_t kCheckAgain = 0x8D0CC9F9;
constexpr uint32_t kUnlessAutoLoading = 0xA643DEE3;
constexpr uint32_t kAutoSaveWarningSent = 0x001C8ACE;
constexpr uint32_t kToKeyboard = 0x40E73793;
constexpr uint32_t kKeyboardCancelScript = 0x03D8EABC;
constexpr uint32_t kKeyboardTitle = 0x70513BD4;
constexpr uint32_t kKeyboardDefault = 0x0D48D95F;
constexpr uint32_t kListTitles[2] = {0x48D4FCAE, 0x426C7B4D};
constexpr uint32_t kProfileNameText = 0xEB406FEC;
constexpr uint32_t kListFilled = 0x0013C37B;
constexpr uint32_t kMessageShown = 0xE18DA018;
constexpr int kMessageChars = 512;
constexpr uint32_t kLeaveScreen = 0x587C018B; // "LEAVE_SCREEN"

// Null without a database, so callers test the result or have tested FEDatabase before.
UserProfile *Profile()
{
    return FEDatabase ? FEDatabase->GetUserProfile(0) : nullptr;
}

bool ProfileLoaded()
{
    return FEDatabase && FEDatabase->bProfileLoaded;
}

bool Has(uint32_t bits)
{
    // Given several bits, this is true only when all of them are set.
    return (gMemcardSetup.mOp & bits) == bits;
}

uint32_t Command()
{
    return gMemcardSetup.mOp & MCO_CommandMask;
}

void QueueTo(uint32_t msg, const char *package)
{
    MemoryCard::QueueMessage(msg, package);
}

void SetAutoSave(bool on)
{
    if (UserProfile *profile = Profile())
        profile->GetOptions()->TheGameplaySettings.AutoSaveOn = on;
}

void ProfileName(char (&out)[32])
{
    // The name is fetched into a buffer of the service's own size and then cut to fit the 32-byte
    // file name field.
    char name[MemoryCard::kNameSize + 1];
    MemoryCard::GetProfileName(name);
    bSafeStrCpy(out, name, sizeof(out));
}

FEString *FindString(const char *package, uint32_t hash)
{
    return FEngFindString(package, hash);
}

// The card screen's package, whichever variant is up.
const char *CardScreenPackage()
{
    return TheGameFlowManager.IsInFrontend() ? kMainScreen : kInGameMainScreen;
}
} // namespace

UIMemcardBase *GetMemcardScreen()
{
    // Null when no card screen is registered, which callers must expect: the list can outlast its
    // parent's registration.
    MemoryCard *card = MemoryCard::s_pThis;
    // The service may hold another screen (a test's stand-in): only a card screen counts.
    return card ? dynamic_cast<UIMemcardBase *>(card->m_pFEScreen) : nullptr;
}

bool IsProfile(const char *nameLessPrefix)
{
    // Names of 0 to 7 characters pass: "Racer12" is accepted, "Racer123" with 8 is not. The
    // bounded length check reads at most 8 characters.
    return nameLessPrefix && strnlen(nameLessPrefix, 8) < 8;
}

// ---- entering and leaving ----

void MemcardEnter(const char *fromScreen, const char *toScreen, uint32_t op, void (*termFunc)(void *), void *termParam,
                  uint32_t successMsg, uint32_t failedMsg)
{
    // Cleared before it is filled, so no prompt, flag or result of an earlier visit reaches this
    // one.
    gMemcardSetup.Clear();
    gMemcardSetup.mOp = op;
    gMemcardSetup.mFromScreen = fromScreen;
    gMemcardSetup.mToScreen = toScreen;
    gMemcardSetup.mTermFunc = termFunc;
    gMemcardSetup.mTermFuncParam = termParam;
    gMemcardSetup.mSuccessMsg = successMsg;
    gMemcardSetup.mFailedMsg = failedMsg;
    MemoryCard *card = MemoryCard::s_pThis;
    if (card)
    {
        // The service keeps its own copy of the player and the command; SetCommand later updates
        // the command in both places.
        card->ShowMessages(true);
        card->m_nPlayer = (op & MCE_Player2) ? 1 : 0;
        card->m_FlowCommand = op & MCO_CommandMask;
        card->m_bMemcardScreenShowing = true;
    }
    const char *screen = CardScreenPackage();
    if (cFEng *feng = cFEng::Get())
    {
        // Both modal methods push the screen over the current one. They differ in the way out:
        // ExitComplete pops for MCF_Modal, and pops and then switches for MCF_ModalSwitch.
        const uint32_t method = op & MCF_MethodMask;
        if (method == MCF_Switch)
            feng->QueuePackageSwitch(screen, 0, 0xFF, false);
        else if (method == MCF_Modal || method == MCF_ModalSwitch)
            feng->QueuePackagePush(screen, 0, 0xFF, false);
    }
}

void MemcardExit(uint32_t message)
{
    // Stored first, because ExitComplete runs later on its own message and reads the result from
    // here.
    gMemcardSetup.mLastMessage = message;
    MemoryCard *card = MemoryCard::s_pThis;
    const char *package = card ? card->ScreenPackage() : nullptr;
    UIMemcardBase *screen = GetMemcardScreen();
    // A visible screen is told to leave. With none visible, the exit-complete message is queued
    // directly, so the visit still reaches ExitComplete.
    if (screen && screen->m_bVisible)
    {
        if (cFEng *feng = cFEng::Get())
            feng->QueuePackageMessage(kLeaveScreen, package, nullptr);
    }
    else
        QueueTo(FE_MSG_EXIT_COMPLETE, package);
    if (card)
    {
        // The exiting mark stays set until ExitComplete has finished its work.
        card->m_bMemcardScreenExiting = true;
        card->m_bInitialized = false;
    }
    // Cleared after the test above, which needs the old value to choose the way out.
    if (screen)
        screen->m_bVisible = false;
}

uint32_t MemcardGetCurrentUIOperation()
{
    return Command();
}

// ---- the keyboard part ----

UIMemcardKeyboard::UIMemcardKeyboard(ScreenConstructorData *sd) : MenuScreen(sd)
{
    const char *package = GetPackageName();
    m_pTitleMaster = FEngFindObject(package, kTitle);
    // The message is drawn by two strings, the text and its shadow; SetMessageBlurbText writes
    // both, so they stay equal.
    m_pDisplayMsg = FindString(package, FEHashUpper("message_blurb"));
    m_pDisplayMsgShadow = FindString(package, FEHashUpper("message_blurb_shadow"));
    m_pOK = FEngFindObject(package, kButtons[0]);
    m_pCancel = FEngFindObject(package, kButtons[1]);
}

void UIMemcardKeyboard::Setup()
{
    for (FEObject *button : {m_pOK, m_pCancel})
    {
        FEngSetScript(button, kButtonsSetUp, true);
        FEngSetVisible(button);
    }
    // Cancel, the second button, starts with the focus.
    if (m_pCancel)
        FEngSetCurrentButton(GetPackageName(), m_pCancel->NameHash);
}

void UIMemcardKeyboard::NotificationMessage(uint32_t msg, FEObject *, uint32_t, uintptr_t)
{
    // The card screen forwards messages to this handler only while the card service has no
    // operation running, so the cancel script does not play in the middle of one.
    if (msg == FE_MSG_KEYBOARD_DECLINE)
        FEngSetScript(GetPackageName(), kMessageGroup, kKeyboardCancelScript, true);
}

void UIMemcardKeyboard::ShowKeyboard()
{
    // The message group is dimmed behind the keyboard.
    FEngSetScript(GetPackageName(), kMessageGroup, FE_SCRIPT_DIM, true);
    char title[64], text[64];
    GetLocalizedString(title, sizeof(title), kKeyboardTitle);
    GetLocalizedString(text, sizeof(text), kKeyboardDefault);
    // The keyboard mode is stored only when text entry really began and there is a database to
    // hold it.
    if (FEngBeginTextInput(0, FEKeyboard::MODE_PROFILE_ENTRY, text, title, kNameChars) && FEDatabase)
        FEDatabase->mFEKeyboardSettings.Mode = FEKeyboard::MODE_PROFILE_ENTRY;
}

// ---- the card screen ----

UIMemcardBase::UIMemcardBase(ScreenConstructorData *sd) : UIMemcardKeyboard(sd) {}

UIMemcardBase::~UIMemcardBase()
{
    // Covers a screen destroyed before ExitComplete ran. ExitComplete clears the set-up after its
    // own call of the callback, so the flag is gone by then and the callback is not run twice.
    if (Has(MCE_PostOnDestroy))
    {
        if (gMemcardSetup.mTermFunc)
            gMemcardSetup.mTermFunc(gMemcardSetup.mTermFuncParam);
        gMemcardSetup.Clear();
    }
    // Another card screen may have registered itself in the meantime; its registration must not be
    // wiped.
    if (MemoryCard *card = MemoryCard::s_pThis; card && card->m_pFEScreen == this)
        card->m_pFEScreen = nullptr;
    m_Items.DeleteAllElements();
}

void UIMemcardBase::ToPackage(uint32_t msg)
{
    // Goes through the card service's queue and carries results such as kFailed back to
    // NotificationMessage. SendToPackage below goes through the interface engine and is used
    // mainly to trigger the package's scripts.
    QueueTo(msg, GetPackageName());
}

void UIMemcardBase::SendToPackage(uint32_t msg)
{
    if (cFEng *feng = cFEng::Get())
        feng->QueuePackageMessage(msg, GetPackageName(), nullptr);
}

void UIMemcardBase::SetCommand(uint32_t command)
{
    // The old command is read before mOp changes. Only the command bits are replaced: the method,
    // the prompt and the caller's flags survive a change of command in mid-visit.
    gMemcardSetup.mPreviousCommand = Command();
    gMemcardSetup.mOp = (gMemcardSetup.mOp & ~uint32_t(MCO_CommandMask)) | command;
    if (MemoryCard *card = MemoryCard::s_pThis)
    {
        card->m_PreviousCommand = gMemcardSetup.mPreviousCommand;
        card->m_FlowCommand = command;
    }
}

void UIMemcardBase::Setup()
{
    UIMemcardKeyboard::Setup();
    FEngSetLanguageHash(GetPackageName(), kTitle, kTitleLabel);
    SetMessageBlurbLabel(kCheckingCard);
    // From here on GetMemcardScreen finds this screen, which the list relies on to reach its
    // parent.
    if (MemoryCard *card = MemoryCard::s_pThis)
        card->m_pFEScreen = this;
    for (uint32_t image : kIconImages)
    {
        FEObject *object = FEngFindObject(GetPackageName(), image);
        // The type is checked before the cast, since the lookup returns a plain object of any
        // kind.
        if (object && object->Type == FE_Image)
            FEngSetTextureHash(static_cast<FEImage *>(object), kCardIcon);
    }
}

void UIMemcardBase::Abort()
{
    // Aborting is reported as a failed operation, so the screen leaves by the same path as other
    // failures.
    ToPackage(Msg::kFailed);
}

void UIMemcardBase::SetScreenVisible(bool visible, int buttons)
{
    // The show and hide messages go out only on a change, so repeated calls do not restart the
    // screen's animation. The button count is sent on every visible call, as it can change while
    // the screen stays up.
    if (visible != m_bVisible)
    {
        SendToPackage(visible ? kShowScreen : kHideScreen);
        if (visible)
            SendToPackage(FEHashUpper("INITIALIZE_SCREEN"));
        m_bVisible = visible;
        if (MemoryCard *card = MemoryCard::s_pThis)
            card->m_bInitialized = visible;
    }
    if (visible)
    {
        char name[16];
        // The message name is built from the count: 2 buttons give "2_BUTTONS", which is then
        // hashed.
        FEngSNPrintf(name, sizeof(name), "%d_BUTTONS", buttons);
        SendToPackage(FEHashUpper(name));
    }
}

void UIMemcardBase::SetStringCheckingCard()
{
    // The waiting state: a message without buttons. Clearing m_ExpectingInput also stops the tick
    // in UIMemcardMain from hiding the loader while the card is busy.
    SetScreenVisible(true, 0);
    SetMessageBlurbLabel(kCheckingCard);
    HideAllButtons();
    m_ExpectingInput = false;
}

void UIMemcardBase::HideAllButtons()
{
    // ShowButton sets this flag again but does not clear it, so hiding has to reset it here;
    // NotifySoundMessage reads it.
    m_bAnyButtonVisible = false;
    for (int i = 0; i < 3; ++i)
        ShowButton(i, false, nullptr);
    FEngSetScript(GetPackageName(), kButtonFrame, FE_SCRIPT_HIDE, true);
}

void UIMemcardBase::ShowButton(int i, bool show, const char16_t *text)
{
    // Indexes outside the three buttons are ignored. Hiding disables the button and its caption
    // together and leaves m_bAnyButtonVisible alone; showing with a null text keeps the caption
    // already there.
    if (i < 0 || i > 2)
        return;
    const char *package = GetPackageName();
    FEObject *button = FEngFindObject(package, kButtons[i]);
    FEString *caption = FindString(package, kButtonTexts[i]);
    FEngSetButtonState(package, kButtons[i], show);
    if (!show)
    {
        FEngSetInvisible(button);
        FEngSetInvisible(caption);
        return;
    }
    m_bAnyButtonVisible = true;
    FEngSetVisible(button);
    FEngSetVisible(caption);
    if (text && caption)
        FESetString(caption, reinterpret_cast<const uint16_t *>(text));
    FEngSetScript(package, FEHashUpper("HANDLER"), FEHashUpper("FORWARD"), true);
}

void UIMemcardBase::SetMessageBlurbText(const char16_t *text)
{
    // A null text is shown as an empty one.
    const uint16_t *wide = reinterpret_cast<const uint16_t *>(text ? text : u"");
    FESetString(m_pDisplayMsg, wide);
    FESetString(m_pDisplayMsgShadow, wide);
    int chars = 0;
    while (wide[chars] != 0)
        ++chars;
    // The package's scripts size the box for the text: its length times the body font's line.
    const FEngFont *font = FindFont(kBodyFont);
    // Picks one of three size messages. At a line height of 20, 100 characters give 2000 and the
    // first message, 150 give 3000 and the second, 220 give 4400 and the third. Without the font
    // the product is 0, which selects the first.
    const float extent = static_cast<float>(chars) * (font ? font->GetHeight() : 0.0f);
    SendToPackage(extent < 2200.0f ? 0x79B0C1C7 : extent < 4400.0f ? 0xA13ADCAF : 0x792BC959);
}

void UIMemcardBase::SetMessageBlurbText(const char *text)
{
    char16_t wide[kMessageChars];
    int i = 0;
    // Each byte becomes one wide character, cut at 511 plus the terminator. The step through
    // unsigned char prevents sign extension: byte 0xE9 becomes 0x00E9 and not 0xFFE9.
    for (; text && text[i] != 0 && i < kMessageChars - 1; ++i)
        wide[i] = static_cast<char16_t>(static_cast<unsigned char>(text[i]));
    wide[i] = 0;
    SetMessageBlurbText(wide);
}

void UIMemcardBase::SetMessageBlurbLabel(uint32_t label)
{
    char text[kMessageChars];
    GetLocalizedString(text, sizeof(text), label);
    SetMessageBlurbText(text);
}

void UIMemcardBase::SetMessageFormatted(uint32_t label)
{
    // The file name is cut to its 32 characters; the label's text is a format from the language
    // file, so it only prints when its conversions take the two names.
    char text[kMessageChars];
    char name[33];
    bSafeStrCpy(name, m_FileName, sizeof(name));
    FECheckedSNPrintf(text, sizeof(text), GetLocalizedString(label),
                      {FEFormatArg::String(name), FEFormatArg::String(name)});
    SetMessageBlurbText(text);
}

void UIMemcardBase::ShowOK(uint32_t label, uint32_t prompt)
{
    SendToPackage(FEHashUpper("HIDE LOADER"));
    SetMessageBlurbLabel(label);
    // The prompt code decides what HandleButtonPressed does with the answer, so it replaces any
    // earlier prompt and leaves the rest of mOp alone.
    gMemcardSetup.mOp = (gMemcardSetup.mOp & ~uint32_t(MCP_PromptMask)) | prompt;
    HideAllButtons();
    char16_t text[64];
    // The text buffer is counted in characters, 64, and not in bytes.
    GetLocalizedWideString(reinterpret_cast<uint16_t *>(text), 64, kLabelOK);
    ShowButton(0, true, text);
    FEngSetCurrentButton(GetPackageName(), kButtons[0]);
    m_ExpectingInput = true;
    SetScreenVisible(true, 1);
}

void UIMemcardBase::ShowYesNo(uint32_t label, uint32_t prompt)
{
    SendToPackage(FEHashUpper("HIDE LOADER"));
    SetMessageBlurbLabel(label);
    gMemcardSetup.mOp = (gMemcardSetup.mOp & ~uint32_t(MCP_PromptMask)) | prompt;
    HideAllButtons();
    char16_t no[64], yes[64];
    GetLocalizedWideString(reinterpret_cast<uint16_t *>(no), 64, kLabelNo);
    GetLocalizedWideString(reinterpret_cast<uint16_t *>(yes), 64, kLabelYes);
    // Button 0 is no and button 1 is yes, which HandleButtonPressed relies on when it tests for
    // button 1. The focus starts on no, so a hasty press does not overwrite or discard anything.
    ShowButton(0, true, no);
    ShowButton(1, true, yes);
    FEngSetCurrentButton(GetPackageName(), kButtons[0]);
    m_ExpectingInput = true;
    SetScreenVisible(true, 2);
}

void UIMemcardBase::SetupPromptNoProfileFound()
{
    ShowOK(0xBA373453, MCP_DismissMe);
}

void UIMemcardBase::SetupPromptCorruptProfile()
{
    // ShowOK puts up the label's raw text along with the button; the formatted call then replaces
    // it with the text carrying the file name. The save questions below work the same way.
    ShowOK(0x821E4444, MCP_CorruptProfile);
    SetMessageFormatted(0x821E4444);
}

void UIMemcardBase::SetupPromptAutoSaveEnableFailedNoCard()
{
    ShowOK(0x9E85BBA8, MCP_ConfirmAutoSaveEnableFailed);
}

void UIMemcardBase::SetupPromptForSave()
{
    ShowYesNo(0x83F4BB3E, MCP_ConfirmSave);
    // The question can change to the stable's wording, while the prompt code, and with it the
    // handling of the answer, stays MCP_ConfirmSave.
    SetMessageFormatted(Has(MCE_PromptSaveStable) ? 0xD80818F8 : 0x83F4BB3E);
}

void UIMemcardBase::SetupPromptSaveConfirm()
{
    // The first matching flag wins, so a visit marked both online and options gets the online
    // text. The choice affects the wording alone.
    const uint32_t label = Has(MCE_Online)              ? 0x391A0AAC
                           : Has(MCE_PromptSaveOptions) ? 0xB0AF33A5
                           : Has(MCE_PromptSaveStable)  ? 0xD80818F8
                                                        : 0x39B3CCBA;
    ShowYesNo(label, MCP_ConfirmSave);
    SetMessageFormatted(label);
}

void UIMemcardBase::SetupAutoSaveConfirmPrompt()
{
    // Built by hand and not with ShowYesNo because button 1 is captioned with turning autosave
    // off. In HandleButtonPressed that button switches the option off, while no tries the save
    // again.
    gMemcardSetup.mOp = (gMemcardSetup.mOp & ~uint32_t(MCP_PromptMask)) | MCP_ConfirmAutoSave;
    SetMessageBlurbLabel(0xA0B434A2);
    char16_t no[64], turnOff[64];
    GetLocalizedWideString(reinterpret_cast<uint16_t *>(no), 64, kLabelNo);
    GetLocalizedWideString(reinterpret_cast<uint16_t *>(turnOff), 64, 0x2B07A03D);
    ShowButton(0, true, no);
    ShowButton(1, true, turnOff);
    ShowButton(2, false, nullptr);
    FEngSetCurrentButton(GetPackageName(), kButtons[0]);
    m_ExpectingInput = true;
    SetScreenVisible(true, 2);
}

void UIMemcardBase::ShowMessage(const char16_t *text, int count, const char16_t *o1, const char16_t *o2,
                                const char16_t *o3)
{
    // The list is closed first, since the message needs the card screen beneath it.
    PopChild();
    HideAllButtons();
    MemoryCard *card = MemoryCard::s_pThis;
    if (text)
    {
        SetMessageBlurbText(text);
        FEngSetScript(GetPackageName(), kMessageGroup, kMessageShown, true);
    }
    else
    {
        SetMessageBlurbText(u"");
        count = 0;
    }
    const char16_t *options[3] = {o1, o2, o3};
    // A count below 0 becomes 0 and one above 3 becomes 3, as there are three buttons. A null text
    // has already forced it to 0.
    count = count < 0 ? 0 : count > 3 ? 3 : count;
    for (int i = 0; i < count; ++i)
        ShowButton(i, true, options[i]);
    m_nMsgOptions = count;
    if (count > 0)
    {
        FEngSetCurrentButton(GetPackageName(), kButtons[0]);
        m_ExpectingInput = true;
        // A message with options comes from the card library and has no prompt code. With the
        // prompt bits cleared, the press lands in the default case of HandleButtonPressed and not
        // in the answer to an older question.
        gMemcardSetup.mPreviousPrompt = gMemcardSetup.mOp & MCP_PromptMask;
        gMemcardSetup.mOp &= ~uint32_t(MCP_PromptMask);
    }
    else if (card)
        card->m_bWaitingForResponse = false;
    SetScreenVisible(true, count);
    SendToPackage(FEHashUpper(count > 0 ? "HIDE LOADER" : "SHOW LOADER"));
}

void UIMemcardBase::ShowMessage(MemoryCardMessage *message)
{
    if (!message)
        return;
    const uint32_t n = message->mNumOptions;
    // Options beyond the message's count are passed as null and their array slots are not read.
    ShowMessage(message->mText, static_cast<int>(n), n > 0 ? message->mOptions[0] : nullptr,
                n > 1 ? message->mOptions[1] : nullptr, n > 2 ? message->mOptions[2] : nullptr);
    // Released after its texts have been used, and only if it is still the service's pending
    // message.
    if (MemoryCard *card = MemoryCard::s_pThis; card && card->m_PendingMessage == message)
        card->ReleasePendingMessage();
}

void UIMemcardBase::TranslateButton(FEObject *button)
{
    // Buttons with the lowest flag bit set are skipped.
    if (!button || (button->Flags & 1u))
        return;
    MemoryCard *card = MemoryCard::s_pThis;
    for (int i = 0; i < 3; ++i)
        if (button->NameHash == kButtons[i] && card)
        {
            // The library's choices are taken as consecutive values: the button at index 2 answers
            // CHOICE_OPTION1 + 2.
            card->MessageDone(static_cast<TernmcIface::MessageChoices>(TernmcIface::CHOICE_OPTION1 + i));
            m_ExpectingInput = false;
        }
}

void UIMemcardBase::HandleButtonPressed(int button)
{
    const bool yes = button == 1;
    // The prompt is taken out of mOp before the switch, because the step started below may store a
    // new one that must not be erased afterwards. The old one stays in mPreviousPrompt, which
    // ExitComplete consults to tell an abandoned visit.
    const uint32_t prompt = gMemcardSetup.mOp & MCP_PromptMask;
    gMemcardSetup.mPreviousPrompt = prompt;
    gMemcardSetup.mOp &= ~uint32_t(MCP_PromptMask);
    HideAllButtons();
    MemoryCard *card = MemoryCard::s_pThis;
    // A visit that saves just the options or the stable belongs to the profile in memory, so the
    // create steps below must not reset it to defaults.
    const bool keepProfile = Has(MCE_PromptSaveOptions) || Has(MCE_PromptSaveStable);
    switch (prompt)
    {
        case MCP_Create:
            if (!yes)
            {
                // Declining a new career puts back the backed-up profile before the failure is
                // reported.
                if (Has(MCE_NewCareer) && FEDatabase)
                    FEDatabase->RestoreFromBackupDB();
                ToPackage(Msg::kFailed);
                return;
            }
            if (FEDatabase)
            {
                // The backup must be taken before the profile is reset or a career started, as it
                // is what a later no or cancel restores.
                FEDatabase->AllocBackupDB(true);
                if (!keepProfile)
                    FEDatabase->DefaultProfile();
                if (Has(MCE_NewCareer))
                    Profile()->TheCareerSettings.StartNewCareer(false);
            }
            // The boot listing turns into a creation, so that the later steps, such as a cancelled
            // keyboard, follow the rules of MCO_CreateNew.
            if (Command() == MCO_BootList)
                SetCommand(MCO_CreateNew);
            // The warning's OK leads on to the keyboard, where the new profile gets its name.
            DoSaveFlow(MCSF_AutoSaveWarning);
            return;
        case MCP_ConfirmSave:
            // Yes does not save at once: autosave is switched off on the card first, and
            // kAutoSaveOffForSave then runs the actual save. No while creating a profile also
            // turns the autosave option off, as there is no file for it to write to.
            if (yes)
                DoSaveFlow(MCSF_DisableAutoSave);
            else
            {
                if (Command() == MCO_CreateNew)
                    SetAutoSave(false);
                ToPackage(Msg::kSaveFailed);
            }
            return;
        case MCP_ConfirmDestoryCreate:
            if (!yes)
            {
                // Asked again after a cancelled name entry, the loaded profile has already been
                // reset: no must give it back, as the question promises.
                if (FEDatabase)
                    FEDatabase->RestoreFromBackupDB();
                // Leaves directly and not through a kFailed message, which UIMemcardMain could
                // turn into a success for MCE_ProfileOnly.
                MemcardExit(Msg::kFailed);
                return;
            }
            if (FEDatabase)
            {
                FEDatabase->AllocBackupDB(true);
                if (!keepProfile)
                    FEDatabase->DefaultProfile();
            }
            DoSaveFlow(MCSF_AutoSaveWarning);
            return;
        case MCP_ConfirmDestoryLoad:
            // Yes starts the listing; the loaded profile is not touched until a file is loaded.
            if (yes)
                InitCompleteDoList();
            else
                ToPackage(Msg::kFailed);
            return;
        case MCP_ConfirmAutoSave:
            // Yes here means turning autosave off. No marks a retry, shows the card's messages
            // again and continues as a manual save.
            if (yes)
            {
                SetAutoSave(false);
                ToPackage(Msg::kFailed);
                return;
            }
            if (card)
            {
                card->m_bRetryAutoSave = true;
                card->ShowMessages(true);
            }
            SetAutoSave(true);
            SetCommand(MCO_Save);
            DoSaveFlow(MCSF_DisableAutoSave);
            return;
        case MCP_EnableAutoSave:
            if (yes)
            {
                // The visit stays open after yes: the outcome arrives later as a message from the
                // card service.
                if (card)
                    card->SetAutoSaveEnabled(true);
                return;
            }
            // Declining autosave is a valid answer, so the visit ends as a success with the option
            // off.
            SetAutoSave(false);
            QueueTo(kProfileChanged, nullptr);
            QueueTo(Msg::kSucceeded, nullptr);
            return;
        case MCP_OK:
            ToPackage(Msg::kSucceeded);
            return;
        case MCP_DismissMe:
        case MCP_CorruptProfile:
            ToPackage(Msg::kFailed);
            return;
        case MCP_AutoSaveWarning:
            DoSaveFlow(MCSF_AutoSaveWarning2);
            return;
        case MCP_AutoSaveWarning2:
            SendToPackage(kToKeyboard);
            DoSaveFlow(MCSF_PromptForKeyboard);
            return;
        case MCP_ConfirmAutoSaveEnableFailed:
            // The method is forced to modal so that ExitComplete just pops this screen and does
            // not switch to another one.
            if (Command() == MCO_EnableAutoSave && !Has(MCE_Online))
                gMemcardSetup.mOp = (gMemcardSetup.mOp & ~uint32_t(MCF_MethodMask)) | MCF_Modal;
            QueueTo(kProfileChanged, nullptr);
            QueueTo(Msg::kSucceeded, nullptr);
            return;
        default:
            // A library message was answered.
            SetStringCheckingCard();
            // Another library message may have arrived meanwhile; it replaces the checking text at
            // once.
            if (card && card->m_PendingMessage)
                ShowMessage(card->m_PendingMessage);
            if (card && card->m_MemOp == MemoryCard::MO_List)
                SendToPackage(FEHashUpper("SHOW LOADER"));
            return;
    }
}

void UIMemcardBase::InitCompleteDoList()
{
    // ListDone copies the card's entries only into an empty list, so old items must go before a
    // new listing or its finds would be ignored.
    m_Items.DeleteAllElements();
    SetStringCheckingCard();
    if (MemoryCard *card = MemoryCard::s_pThis)
        card->RequestTask(MemoryCard::MO_List, nullptr);
    SendToPackage(FEHashUpper("SHOW LOADER"));
}

void UIMemcardBase::InitComplete()
{
    // With memory cards disabled every operation counts as succeeded, and the caller continues
    // normally.
    if (!IsMemcardEnabled)
    {
        ToPackage(Msg::kSucceeded);
        return;
    }
    SetMessageBlurbText(" ");
    FEngSetInvisible(FEngFindObject(GetPackageName(), FEHashUpper("Button")));
    if (m_pDisplayMsg)
        m_pDisplayMsg->Flags |= 0x80;
    // Tells the calling screen that the card screen is up, before the operation starts.
    if (Has(MCE_SendInitComplete))
        QueueTo(kInitCompleteToCaller, gMemcardSetup.mFromScreen);
    if (Has(MCE_RivalFlow) || (Has(MCE_ChallengeSeries) && Command() == MCO_AutoSave))
        SendToPackage(FEHashUpper("MEMCARD_ON"));
    MemoryCard *card = MemoryCard::s_pThis;
    switch (Command())
    {
        case MCO_LoadList:
        case MCO_CarLotLoad:
            // Loading replaces the profile in memory, so the player is asked first if one is
            // loaded. A visit for the second player goes straight to the listing.
            if (ProfileLoaded() && !Has(MCE_Player2))
                ShowYesNo(0x87C7577E, MCP_ConfirmDestoryLoad);
            else
                InitCompleteDoList();
            return;
        case MCO_BootList:
            MemcardExit(Msg::kFailed);
            return;
        case MCO_DeleteList:
            SetStringCheckingCard();
            InitCompleteDoList();
            return;
        case MCO_SaveCreate:
        case MCO_CreateNew:
            // These need no listing from the card. Sending kListDone directly leads into ListDone,
            // which picks the question to ask for each command.
            QueueTo(Msg::kListDone, nullptr);
            return;
        case MCO_Save:
            // The profile's name serves as the file name, so the confirmation can show it.
            ProfileName(m_FileName);
            DoSaveFlow(MCSF_PromptForConfirm);
            return;
        case MCO_CheckCard:
            if (card)
                card->CheckCard(0);
            return;
        case MCO_AutoSaveError:
            m_SimPausedForMemcard = true;
            HandleAutoSaveError();
            return;
        case MCO_EnableAutoSave:
            // An online visit enables autosave without asking; elsewhere the player has to agree
            // first.
            if (Has(MCE_Online))
            {
                if (card)
                    card->SetAutoSaveEnabled(true);
                return;
            }
            SetStringCheckingCard();
            ShowYesNo(0x750EB45C, MCP_EnableAutoSave);
            return;
        case MCO_AutoSave:
            if (ProfileLoaded())
            {
                // When no autosave is due, the visit becomes a manual save, and without a loaded
                // profile a creation. The call below then dispatches again; it goes one level
                // deep, since neither new command leads back here.
                if (card && card->ShouldDoAutoSave(false))
                {
                    SetScreenVisible(true, 0);
                    SetStringCheckingCard();
                    ProfileName(m_FileName);
                    card->StartAutoSave(true);
                    return;
                }
                SetCommand(MCO_Save);
            }
            else
                SetCommand(MCO_CreateNew);
            InitComplete();
            return;
        case MCO_AutoSaveOverwrite:
            m_SimPausedForMemcard = true;
            HandleAutoSaveOverwriteMessage();
            return;
        case MCO_AutoLoad:
            // Without a card there is nothing to load, and the visit ends at once as failed.
            if (MemoryCard::IsCardAvailable() && IsMemcardEnabled)
                InitCompleteDoList();
            else
                MemcardExit(Msg::kFailed);
            return;
        default:
            return;
    }
}

void UIMemcardBase::DoSaveFlow(MCSaveFlow step)
{
    UserProfile *profile = Profile();
    // MCSF_None means going on with the current step, except that an unnamed profile is sent to
    // the create question. Any other step is taken as given.
    if (step != MCSF_None)
        m_Flow = step;
    else if (profile && !profile->IsProfileNamed())
        m_Flow = MCSF_PromptForCreate;
    MemoryCard *card = MemoryCard::s_pThis;
    switch (m_Flow)
    {
        case MCSF_PromptForDestoryCreate:
            ShowYesNo(0x7209349F, MCP_ConfirmDestoryCreate);
            return;
        case MCSF_PromptForCreate:
            // The flags choose the wording, the first match winning; the answer is handled as
            // MCP_Create in each case.
            ShowYesNo(Has(MCE_NewCareer)         ? 0xBADD522C
                      : Has(MCE_ChallengeSeries) ? 0x93C25B3D
                      : Has(MCE_Online)          ? 0xF8448956
                                                 : 0xBE97590F,
                      MCP_Create);
            return;
        case MCSF_PromptForKeyboard:
            ShowKeyboard();
            return;
        case MCSF_PromptForSave:
            SetupPromptForSave();
            return;
        case MCSF_PromptForConfirm:
            SetupPromptSaveConfirm();
            return;
        case MCSF_DoSave:
            // The profile takes the file name before the save starts, so the name in the profile
            // matches the file being written.
            if (profile)
                profile->SetProfileName(m_FileName, true);
            SetStringCheckingCard();
            if (card)
                card->Save(m_FileName);
            return;
        case MCSF_PromptForExceedingLimit:
            ShowOK(0xD9783C57, MCP_DismissMe);
            return;
        case MCSF_AutoSaveWarning:
            SendToPackage(kAutoSaveWarningSent);
            ShowOK(0xB39899C2, MCP_AutoSaveWarning2);
            return;
        case MCSF_AutoSaveWarning2:
            ShowOK(0x2386F454, MCP_AutoSaveWarning2);
            return;
        case MCSF_DisableAutoSave:
            // Autosave goes off on the card before a manual save; its answer continues with the save.
            if (card)
                card->SetAutoSaveEnabled(false);
            return;
        default:
            return;
    }
}

void UIMemcardBase::ShowKeyboard()
{
    // The card screen gives way to the keyboard; SetScreenVisible brings it back when the next
    // question is shown.
    SetScreenVisible(false, 0);
    HideAllButtons();
    UIMemcardKeyboard::ShowKeyboard();
}

void UIMemcardBase::HandleAutoSaveError()
{
    MemoryCard *card = MemoryCard::s_pThis;
    if (!card)
        return;
    // True when the failure arose while the card was being checked, before the autosave itself.
    const bool checking = card->m_bCheckingCardForAutoSave || card->m_bCheckingCardForOverwrite;
    if (!checking)
    {
        // Outside a plain autosave the visit continues as a manual save that closes modally. The
        // command must change here, because ExitComplete treats MCO_AutoSaveError differently when
        // it pops the screen.
        if (Command() != MCO_AutoSave)
        {
            gMemcardSetup.mOp = (gMemcardSetup.mOp & ~uint32_t(MCF_MethodMask)) | MCF_Modal;
            SetCommand(MCO_Save);
        }
    }
    ProfileName(m_FileName);
    if (checking || card->m_bCardRemoved)
    {
        // For a failed check or a removed card the game asks its own question, so the library's
        // pending message is dropped unshown. Otherwise that message is shown and a retry is
        // noted.
        card->ReleasePendingMessage();
        SetupAutoSaveConfirmPrompt();
        card->m_bCardRemoved = false;
    }
    else
    {
        card->m_bRetryAutoSave = true;
        ShowMessage(card->m_PendingMessage);
    }
    card->EndAutoSave();
}

void UIMemcardBase::HandleAutoSaveOverwriteMessage()
{
    MemoryCard *card = MemoryCard::s_pThis;
    ProfileName(m_FileName);
    if (card)
        card->EndAutoSave();
    // Records the overwrite as confirmed. The save then runs as a manual one, through switching
    // autosave off on the card first.
    if (FEDatabase)
        FEDatabase->bAutoSaveOverwriteConfirmed = true;
    SetCommand(MCO_Save);
    if (card)
        card->ShowMessages(true);
    DoSaveFlow(MCSF_DisableAutoSave);
}

void UIMemcardBase::ActivateChild()
{
    // Does not push the list itself: the push happens when kMonitorOn reaches NotificationMessage.
    if (MemoryCard *card = MemoryCard::s_pThis)
        card->SetMonitor(true);
}

void UIMemcardBase::PopChild()
{
    if (!m_pChild)
        return;
    // The pop is queued only if the list package is really up; without this check another package
    // could be popped. The pointer is cleared at once, since the list may be destroyed later.
    if (cFEng *feng = cFEng::Get(); feng && feng->IsPackagePushed(kListScreen))
        feng->QueuePackagePop(1);
    m_pChild = nullptr;
}

void UIMemcardBase::ExitComplete()
{
    // Copied out before the set-up is cleared further down; it is also written back afterwards.
    const uint32_t last = gMemcardSetup.mLastMessage;
    const char *to = gMemcardSetup.mToScreen;
    // 1. The caller hears the result.
    if (Has(MCE_SendTermMessage))
        QueueTo(last, to);
    if (Has(MCE_SendCustomizedMessage))
        QueueTo(last == Msg::kSucceeded ? gMemcardSetup.mSuccessMsg : gMemcardSetup.mFailedMsg, to);
    // 2. The career manager keeps the profile it had when the visit was abandoned.
    const bool inFrontEnd = TheGameFlowManager.IsInFrontend();
    if (FEDatabase && inFrontEnd && FEDatabase->IsCareerManagerMode())
    {
        // The mode is dropped on the assumption that the visit went through and set again if it
        // was abandoned. Abandoned means no loaded profile, a failed load, or a last prompt that
        // was a create question or a dismissed notice.
        FEDatabase->ClearGameMode(eFE_GAME_MODE_CAREER_MANAGER);
        const uint32_t prompt = gMemcardSetup.mPreviousPrompt;
        const bool failedLoad = Command() == MCO_LoadList && last != Msg::kSucceeded;
        if (!ProfileLoaded() || failedLoad || prompt == MCP_Create || prompt == MCP_DismissMe ||
            prompt == MCP_ConfirmDestoryCreate)
        {
            gMemcardSetup.mOp = (gMemcardSetup.mOp & ~uint32_t(MCF_MethodMask)) | MCF_Modal;
            FEDatabase->RestoreFromBackupDB();
            FEDatabase->SetGameMode(eFE_GAME_MODE_CAREER_MANAGER);
        }
        else if (Profile()->TheCareerSettings.HasCareerStarted())
            Profile()->TheCareerSettings.ResumeCareer();
        else
            Profile()->TheCareerSettings.StartNewCareer(true);
    }
    // 3. Leave the way the visit came.
    cFEng *feng = cFEng::Get();
    // Read after step 2, which may have changed the method to modal to stay in the career manager.
    const uint32_t method = gMemcardSetup.mOp & MCF_MethodMask;
    if (feng)
    {
        // A challenge-series visit in the front end takes this way whatever its method. The game
        // goes on to the target screen only with a loaded profile; otherwise the pop returns to
        // the screen below.
        if (Has(MCE_ChallengeSeries) && inFrontEnd)
        {
            feng->QueuePackagePop(1);
            if (ProfileLoaded() && FEDatabase && to)
            {
                FEDatabase->SetGameMode(eFE_GAME_MODE_CHALLENGE);
                feng->QueuePackageSwitch(to, 0, 0xFF, false);
            }
        }
        else if (method == MCF_Modal)
        {
            // An autosave error pops a package only if the mailbox screen is up; any other modal
            // visit pops its own screen.
            if (Command() != MCO_AutoSaveError || feng->IsPackagePushed("SMS_Mailboxes.fng"))
                feng->QueuePackagePop(1);
        }
        else if (method == MCF_Switch && to)
            feng->QueuePackageSwitch(to, 0, 0xFF, false);
        else if (method == MCF_ModalSwitch)
        {
            feng->QueuePackagePop(1);
            if (to)
                feng->QueuePackageSwitch(to, 0, 0xFF, false);
        }
    }
    // 4. The loaded profile's sound.
    if (UserProfile *profile = Profile(); profile && g_pJVXSound)
    {
        AudioSettings &audio = profile->GetOptions()->TheAudioSettings;
        // The mode actually set by the sound system is written back, so the profile agrees with
        // it.
        audio.AudioMode = g_pJVXSound->SetAudioModeFromMemoryCard(audio.AudioMode);
        // No volume slider moves here: a slider value would scale (at 0: silence) the next menu sound.
        g_pJVXSound->UpdateVolumes(&audio, -1.0f);
        InitializeMelvix(true);
    }
    // 5. The screen under the card screen takes input again.
    if (feng && gMemcardSetup.mFromScreen)
        if (FEPackage *parent = feng->FindPackage(gMemcardSetup.mFromScreen))
            parent->bInputEnabled = true;
    // 6. The caller's callback; the set-up goes except the result.
    if (gMemcardSetup.mTermFunc)
        gMemcardSetup.mTermFunc(gMemcardSetup.mTermFuncParam);
    MemoryCard *card = MemoryCard::s_pThis;
    // Also read before the clear, which would lose the boot mark.
    const bool bootFlow = gMemcardSetup.mInBootFlow || (card && card->InBootSequence());
    gMemcardSetup.Clear();
    gMemcardSetup.mLastMessage = last;
    // The card screens no longer run a flow: an autosave after this one is the HUD's silent one.
    if (card)
        card->m_FlowCommand = MemoryCard::MCO_None;
    // 7. The boot sequence ends with its card visit, and the boot flow goes on.
    if (bootFlow)
    {
        if (BootFlowManager *boot = BootFlowManager::Get())
            boot->ChangeToNextBootFlowScreen(0xFF);
        if (card)
            card->EndBootSequence();
    }
    // 8. Everyone hears the profile may have changed.
    QueueTo(kProfileChanged, nullptr);
    if (card)
    {
        // The showing and exiting marks fall last, so they cover the whole of the exit work above.
        card->m_bMemcardScreenExiting = false;
        card->m_bMemcardScreenShowing = false;
        if (card->IsMonitorOn())
            card->SetMonitor(false);
    }
}

eMenuSoundTriggers UIMemcardBase::NotifySoundMessage(uint32_t msg, eMenuSoundTriggers trigger)
{
    // With no button on screen, left and right move nothing, so their sound is suppressed; other
    // sounds pass unchanged.
    if (!m_bAnyButtonVisible && (msg == FE_MSG_SOUND_LEFT || msg == FE_MSG_SOUND_RIGHT))
        return UISND_NONE;
    return trigger;
}

void UIMemcardBase::NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2)
{
    MemoryCard *card = MemoryCard::s_pThis;
    // The keyboard part sees a message only while the card is idle, and button presses are not
    // passed to it at all.
    if (msg != FE_MSG_BUTTON_PRESSED && (!card || card->m_MemOp == MemoryCard::MO_NONE))
        UIMemcardKeyboard::NotificationMessage(msg, object, param1, param2);
    switch (msg)
    {
        case FE_MSG_INIT_COMPLETE:
        // An accepted card change starts the current operation over, exactly as on entry.
        case Msg::kCardChangeAccepted:
            InitComplete();
            return;
        case kButtonAnimationStarts:
            m_bInButtonAnimation = true;
            // A library message is answered when the button's animation starts; the press that
            // follows then runs HandleButtonPressed, which finds no prompt and takes its default
            // case.
            TranslateButton(object);
            return;
        case FE_MSG_BUTTON_PRESSED:
        {
            m_bInButtonAnimation = false;
            gMemcardSetup.mLastController = param1;
            // Stays -1 for an object that is none of the three buttons. Such a press is let
            // through only when no question of the game is open.
            int button = -1;
            for (int i = 0; i < 3; ++i)
                if (object && object->NameHash == kButtons[i])
                    button = i;
            // The third button never answers one of the game's own questions.
            if (button == 0 || button == 1 || (gMemcardSetup.mOp & MCP_PromptMask) == 0)
                HandleButtonPressed(button);
            return;
        }
        case Msg::kMonitorOn:
            // The card screen hides before the list goes up over it.
            SetScreenVisible(false, 0);
            if (cFEng *feng = cFEng::Get())
                feng->QueuePackagePush(kListScreen, 0, 0xFF, false);
            return;
        case FE_MSG_KEYBOARD_ACCEPT:
            bSafeStrCpy(m_FileName, FEngGetEditedString(), sizeof(m_FileName));
            // The entered text becomes both the file name and the profile's name, and marks the
            // profile as named, which DoSaveFlow and the kFailed handling test.
            if (UserProfile *profile = Profile())
            {
                profile->SetProfileName(m_FileName, true);
                profile->SetProfileNamed(true);
            }
            if (FEDatabase)
            {
                // With the name accepted the new profile is final, so the old one is no longer
                // kept for restoring.
                FEDatabase->DeallocBackupDB();
                FEDatabase->bProfileLoaded = true;
            }
            DoSaveFlow(MCSF_PromptForSave);
            return;
        case FE_MSG_KEYBOARD_DECLINE:
            // A cancelled entry returns to a question where there is one to return to: creating
            // without a loaded profile, or a loaded profile with either of the tested bits set.
            // Otherwise the visit fails.
            if (Command() == MCO_CreateNew && !ProfileLoaded())
                DoSaveFlow(MCSF_PromptForCreate);
            else if ((gMemcardSetup.mOp & 0x60) != 0 && ProfileLoaded())
                DoSaveFlow(MCSF_PromptForDestoryCreate);
            else
            {
                SetMessageBlurbText("");
                // The failure waits for the next tick, where the flag is cleared before the
                // message is sent, so it goes out once.
                m_bDelayedFailed = true;
            }
            return;
        case FE_MSG_TICK:
            if (m_bDelayedFailed)
            {
                m_bDelayedFailed = false;
                ToPackage(Msg::kFailed);
            }
            return;
        case FE_MSG_EXIT_COMPLETE:
            ExitComplete();
            return;
        case Msg::kLoadRefused:
            SetupPromptCorruptProfile();
            return;
        default:
            return;
    }
}

// ---- the main card screen ----

void UIMemcardMain::NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2)
{
    // The base class runs first, so the cases below see the state it has left.
    UIMemcardBase::NotificationMessage(msg, object, param1, param2);
    MemoryCard *card = MemoryCard::s_pThis;
    // Cases that leave the card still working clear this, so the loader stays on screen; the
    // others hide it at the end.
    bool hideLoader = true;
    switch (msg)
    {
        case kCloseList:
            PopChild();
            hideLoader = false;
            break;
        case Msg::kSucceeded:
            if (card && card->InBootSequence())
                PopChild();
            // Success makes the current profile final and the backup is dropped.
            if (FEDatabase)
                FEDatabase->DeallocBackupDB();
            MemcardExit(Msg::kSucceeded);
            break;
        case Msg::kListDone:
            SendToPackage(FEHashUpper("HIDE LOADER"));
            ListDone();
            break;
        case Msg::kFailed:
        case Msg::kSaveFailed:
        {
            PopChild();
            UserProfile *profile = Profile();
            // A visit that merely needs a profile is satisfied by a named one, even if the card
            // operation failed.
            if (Has(MCE_ProfileOnly) && profile && profile->IsProfileNamed())
                ToPackage(Msg::kSucceeded);
            else if (Command() == MCO_CreateNew && msg == Msg::kSaveFailed)
            {
                SetAutoSave(false);
                ShowOK(0xB04DA4AD, MCP_OK);
            }
            else
            {
                // A career manager visit that was given up, neither a load nor a failed save,
                // switches autosave back on at the card if the profile wants it, because the save
                // flow switches it off there.
                if (FEDatabase && FEDatabase->IsCareerManagerMode() && ProfileLoaded() && Command() != MCO_LoadList &&
                    msg != Msg::kSaveFailed && profile && profile->GetOptions()->TheGameplaySettings.AutoSaveOn && card)
                    card->SetAutoSaveEnabled(true);
                MemcardExit(msg);
            }
            if (card && card->IsAutoSaving())
                card->EndAutoSave();
            if (FEDatabase)
                FEDatabase->DeallocBackupDB();
            break;
        }
        case kCheckAgain:
            PopChild();
            SetStringCheckingCard();
            // Reached from the list by backing out during the boot sequence: the card is checked
            // from the start.
            if (card)
                card->BootupCheck(nullptr);
            hideLoader = false;
            break;
        case Msg::kBootListDone:
            QueueTo(Msg::kSucceeded, nullptr);
            break;
        case kUnlessAutoLoading:
            if (!card || !card->IsAutoLoading())
                ToPackage(Msg::kSucceeded);
            break;
        case Msg::kAutoSaveNoCard:
            SetupPromptAutoSaveEnableFailedNoCard();
            break;
        case Msg::kAutoSaveOffForSave:
            // The second half of a manual save: MCSF_DisableAutoSave asked the card to stop
            // autosaving, and the write starts with this answer.
            DoSaveFlow(MCSF_DoSave);
            hideLoader = false;
            break;
        case Msg::kAutoSaveRetryEnded:
            DoSaveFlow(MCSF_PromptForSave);
            hideLoader = false;
            break;
        case FE_MSG_TICK:
            // A loader still appearing while the player is expected to answer is hidden again. The
            // tick returns directly, so the message is not sent on every frame.
            if (m_ExpectingInput && FEngIsScriptRunning(GetPackageName(), FEHashUpper("LOADER"), FEHashUpper("APPEAR")))
                SendToPackage(FEHashUpper("HIDE LOADER"));
            return;
        default:
            return;
    }
    if (hideLoader)
        SendToPackage(FEHashUpper("HIDE LOADER"));
}

void UIMemcardMain::ListDone()
{
    MemoryCard *card = MemoryCard::s_pThis;
    // The listing's finds become the screen's items.
    if (m_Items.IsEmpty() && card)
        for (int i = 0; i < card->GetEntryCount(); ++i)
        {
            const MemoryCardEntry *entry = card->GetEntry(i);
            // The data is copied into items owned by the screen, which its destructor and the next
            // listing delete.
            Item *item = new Item;
            bSafeStrCpy(item->m_Name, entry->mName, sizeof(item->m_Name));
            item->m_Size = entry->mSize;
            item->m_Flag = entry->mFlag;
            m_Items.AddTail(item);
        }
    const int items = CountItems();
    switch (Command())
    {
        case MCO_LoadList:
        case MCO_DeleteList:
        case MCO_CarLotLoad:
            if (items > 0)
                ActivateChild();
            else
                SetupPromptNoProfileFound();
            return;
        case MCO_BootList:
        case MCO_AutoLoad:
            // Once set, the boot mark stays: an autoload that follows a boot listing keeps it.
            // ExitComplete uses it to move the boot flow on.
            gMemcardSetup.mInBootFlow = Command() == MCO_BootList || gMemcardSetup.mInBootFlow;
            // A single file is loaded without asking, several bring up the list, and none leads to
            // creating a profile or, in the boot listing, to a check of the card.
            if (items == 1)
            {
                const char *name = ListFirst(m_Items)->m_Name;
                const int prefix = MemoryCard::GetPrefixLength();
                // The card's names carry a prefix that the game's file names omit. With a prefix
                // of 4 characters, "ABCDJoe" becomes "Joe", while "ABCD" is not longer than the
                // prefix and is used whole.
                bSafeStrCpy(m_FileName, strnlen(name, sizeof(Item::m_Name)) > size_t(prefix) ? name + prefix : name,
                            sizeof(m_FileName));
                SetStringCheckingCard();
                if (card)
                    card->Load(m_FileName);
            }
            else if (items == 0)
            {
                if (Command() == MCO_AutoLoad)
                    DoSaveFlow(MCSF_PromptForCreate);
                else
                {
                    SetStringCheckingCard();
                    if (card)
                        card->BootupCheck(nullptr);
                }
            }
            else
                ActivateChild();
            return;
        case MCO_SaveCreate:
            if (ProfileLoaded())
            {
                // A loaded profile is saved under its own name; without one, a profile has to be
                // created first.
                ProfileName(m_FileName);
                DoSaveFlow(MCSF_PromptForSave);
            }
            else
                DoSaveFlow(MCSF_PromptForCreate);
            return;
        case MCO_CreateNew:
            // A loaded profile that would be replaced gets the question about losing it, except
            // for a new career, which has its own wording of the create question.
            DoSaveFlow(!ProfileLoaded() || Has(MCE_NewCareer) ? MCSF_PromptForCreate : MCSF_PromptForDestoryCreate);
            return;
        default:
            return;
    }
}

void UIMemcardMain::DoSelect(const char *name)
{
    // The name is copied before the list is popped, because it belongs to an entry of that list.
    bSafeStrCpy(m_FileName, name ? name : "", sizeof(m_FileName));
    if (MemoryCard *card = MemoryCard::s_pThis)
    {
        const bool deleting = Command() == MCO_DeleteList;
        card->RequestTask(deleting ? MemoryCard::MO_Delete : MemoryCard::MO_Load, m_FileName);
    }
    SetStringCheckingCard();
    PopChild();
}

// ---- the boot screen ----

void UIMemcardBoot::NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2)
{
    // Handled here without the base class, so the command dispatch of InitComplete is not run: the
    // boot screen just checks the card.
    if (msg == FE_MSG_INIT_COMPLETE)
    {
        HideAllButtons();
        MemoryCard *card = MemoryCard::s_pThis;
        if (card)
            card->ShowMessages(true);
        if (IsMemcardEnabled && card)
        {
            SetStringCheckingCard();
            card->BootupCheck(nullptr);
            SetScreenVisible(true, 0);
        }
        else
            ToPackage(Msg::kSucceeded);
        return;
    }
    // Everything else behaves as on a plain card screen, and the result is then handled here
    // without MemcardExit.
    UIMemcardBase::NotificationMessage(msg, object, param1, param2);
    if (msg == Msg::kSucceeded || msg == Msg::kFailed)
    {
        // On success the boot sequence is started and the command set before the flow moves on, as
        // the next screens depend on both. Success and failure alike advance the flow.
        if (msg == Msg::kSucceeded)
            if (MemoryCard *card = MemoryCard::s_pThis)
            {
                card->StartBootSequence();
                // The card screens of the boot flow run the boot list.
                SetCommand(MCO_BootList);
            }
        if (BootFlowManager *boot = BootFlowManager::Get())
            boot->ChangeToNextBootFlowScreen(0xFF);
        m_bVisible = false;
    }
}

// ---- the file list ----

FEMemWidget::FEMemWidget(const char *name, const char *data, uint32_t size, int flag) : mSize(size), mFlag(flag)
{
    // The widget keeps its own copy of the name, which is both the row's text and the file name
    // passed to DoSelect.
    bSafeStrCpy(mName, name ? name : "", sizeof(mName));
    AddString(mName);
    AddString(data ? data : "");
}

UIMemcardList::UIMemcardList(ScreenConstructorData *sd)
    : MenuScreen(sd), m_SaveGameList(GetPackageName(), nullptr, "Scrollbar", true, true, false, false)
{
    const char *package = GetPackageName();
    // The package numbers its row objects from 1, so the first slot is made of "option_name_1" and
    // "option_data_1".
    for (int k = 1; k <= kRows; ++k)
    {
        char name[32];
        ScrollerSlot *slot = new ScrollerSlot(nullptr);
        FEngSNPrintf(name, sizeof(name), "option_name_%d", k);
        slot->AddString(FEngFindObject(package, FEHashUpper(name)));
        FEngSNPrintf(name, sizeof(name), "option_data_%d", k);
        slot->AddString(FEngFindObject(package, FEHashUpper(name)));
        FEngSNPrintf(name, sizeof(name), "option_mouse_%d", k);
        FEngSetInvisible(FEngFindObject(package, FEHashUpper(name)));
        m_SaveGameList.AddSlot(slot);
    }
    char profile[MemoryCard::kNameSize + 1];
    MemoryCard::GetProfileName(profile);
    FEPrintf(FEngFindString(package, kProfileNameText), "%s", profile);
    // Fixed when the list opens and used for its titles; DoSelect reads the command again for the
    // action itself.
    m_ListOp = Command() == MCO_DeleteList ? MCLO_Delete : MCLO_Load;
    for (uint32_t title : kListTitles)
        FEngSetLanguageHash(package, title, m_ListOp == MCLO_Delete ? 0xE85326E2 : 0x841C21AF);
    // Registers the list with the card screen, so that PopChild knows there is one to close.
    if (UIMemcardBase *screen = GetMemcardScreen())
        screen->m_pChild = this;
}

UIMemcardList::~UIMemcardList()
{
    // PopChild may have cleared the pointer already, and a newer list may have taken it; only this
    // list's own entry is removed.
    if (UIMemcardBase *screen = GetMemcardScreen(); screen && screen->m_pChild == this)
        screen->m_pChild = nullptr;
}

void UIMemcardList::NotificationMessage(uint32_t msg, FEObject *, uint32_t param1, uintptr_t)
{
    UIMemcardBase *screen = GetMemcardScreen();
    MemoryCard *card = MemoryCard::s_pThis;
    // Kept because kMonitorOffInList counts as a selection only if the message just before it was
    // the accept.
    const uint32_t previous = m_LastMsg;
    m_LastMsg = msg;
    switch (msg)
    {
        case FE_MSG_INIT_COMPLETE:
            if (ScrollerSlot *first = m_SaveGameList.GetFirstSlot())
            {
                m_SaveGameList.SetSelected(first);
                first->SetScript(FE_SCRIPT_HIGHLIGHT);
            }
            if (screen)
                screen->m_ExpectingInput = true;
            if (card && card->InBootSequence() && screen)
            {
                char16_t cancel[64];
                GetLocalizedWideString(reinterpret_cast<uint16_t *>(cancel), 64, kLabelCancel);
                // In the boot sequence the list also offers cancel, drawn with the card screen's
                // second button.
                screen->ShowButton(1, true, cancel);
            }
            return;
        case FE_MSG_TICK:
            // The list is filled once, on the first tick that finds a card screen; without one it
            // tries again on the next tick.
            if (m_Initialized || !screen)
                return;
            m_Initialized = true;
            for (UIMemcardBase::Item *item = ListFirst(screen->m_Items); item; item = ListNext(screen->m_Items, item))
            {
                const int prefix = MemoryCard::GetPrefixLength();
                const char *name =
                    strnlen(item->m_Name, sizeof(item->m_Name)) >= size_t(prefix) ? item->m_Name + prefix : "";
                // Entries whose name without the prefix has 8 or more characters are left out as
                // not being profiles.
                if (IsProfile(name))
                    m_SaveGameList.AddData(new FEMemWidget(name, item->m_Data, item->m_Size, item->m_Flag));
            }
            m_SaveGameList.Update(true);
            FEngSetScript(GetPackageName(), kMessageGroup, kListFilled, true);
            return;
        case FE_MSG_PAD_UP:
            m_SaveGameList.ScrollPrev();
            gMemcardSetup.mLastController = param1;
            return;
        case FE_MSG_PAD_DOWN:
            m_SaveGameList.ScrollNext();
            gMemcardSetup.mLastController = param1;
            return;
        case FE_MSG_PAD_ACCEPT:
            gMemcardSetup.mLastController = param1;
            // The pad message carries the mask of the pads that sent it: the lowest is the port.
            if (FEDatabase && !FEDatabase->IsSplitScreenMode() && card)
                for (int port = 0; port < 4; ++port)
                    if (param1 & (1u << port))
                    {
                        FEDatabase->SetPlayersJoystickPort(card->m_nPlayer, port);
                        break;
                    }
            if (card)
                card->SetMonitor(false);
            return;
        case FE_MSG_PAD_BACK:
            // Backing out in the boot sequence checks the card again, while anywhere else it ends
            // the visit as failed.
            if (card && card->InBootSequence())
                QueueTo(kCheckAgain, kMainScreen);
            else
                QueueTo(Msg::kFailed, card ? card->ScreenPackage() : nullptr);
            return;
        case Msg::kMonitorOffInList:
            if (previous == FE_MSG_PAD_ACCEPT && screen)
                if (auto *entry = static_cast<FEMemWidget *>(m_SaveGameList.GetSelectedDatum()))
                    screen->DoSelect(entry->mName);
            return;
        default:
            return;
    }
}
