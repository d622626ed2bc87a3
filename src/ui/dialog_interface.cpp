/*
 * Puts up one message dialog at a time and reports its answer to the parent package as a game
 * message. The Show methods fill a config on the stack, format its text and pass it to ShowDialog,
 * which dismisses the dialog then open, keeps a copy in gDialogConfig and pushes the package with
 * that copy's address. The screen built for the package takes its own copy, lays out text,
 * buttons, frame size and icons, and waits for input. A choice goes through Answer, which stores
 * the message and dismisses by handle; the destructor sends it.
 */
#include "ui/dialog_interface.h"

#include "audio/jvx_sound.h"
#include "base/bprintf.h"
#include "main/game_flow.h"
#include "profile/fe_database_entry.h"
#include "ui/fe_hash.h"
#include "ui/fe_object.h"
#include "ui/fe_package.h"
#include "ui/fe_screen_hashes.h"
#include "ui/fe_string.h"
#include "ui/feng.h"
#include "ui/feng_font.h"
#include "ui/feng_joy_input.h"
#include "ui/language.h"
#include "ui/screen_factory.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr uint32_t kBlurb = 0x1E2640FA; // "MESSAGE_BLURB"
// Index i means the same button in both tables and in the captions and answers built from the
// config, so their order must stay in step.
constexpr uint32_t kButtons[3] = {0xB8A7C6CC, 0xB8A7C6CD, 0xB8A7C6CE};
constexpr uint32_t kButtonTexts[3] = {0xF9363F30, 0xFB8B67D1, 0xFDE09072};
constexpr uint32_t kHeaderText = 0x42ADB44C;
constexpr uint32_t kTitleIcon = 0x0D4F4069;
constexpr uint32_t kBackgroundIcon = 0xFAC88427;
constexpr uint32_t kButtonFrame = 0x07F9DCA9; // hidden when the dialog has no buttons
constexpr uint32_t kBodyFont = 0x545570C6;
constexpr uint32_t kSizeSmall = 0x79B0C1C7;  // "DIALOG_SMALL"
constexpr uint32_t kSizeMedium = 0xA13ADCAF; // "DIALOG_MEDIUM"
constexpr uint32_t kSizeLarge = 0x792BC959;  // "DIALOG_LARGE"
// Limits for text length times font height. With a height of 20, 100 characters give 2000 and the
// small frame, 150 give 3000 and the medium, 220 give 4400 and already the large.
constexpr float kSmallBelow = 2200.0f;
constexpr float kMediumBelow = 4400.0f;
constexpr uint32_t kSetControllerPort = 0x1B91EBF4; // "SETCONTROLLERPORT"
constexpr uint32_t kControllerAll = 0xFF;
constexpr int kPortNone = -1;
constexpr int kPortAll = 4;

// The dialog last shown; DialogHandle 0 means none is open. Its address goes to the screen as the
// push argument, so it has to stay valid after ShowDialog returns, which a global does.
feDialogConfig gDialogConfig;
// Starts at 1 because 0 is kept for no dialog.
int gNextDialogHandle = 1;

bool Racing()
{
    return TheGameFlowManager.IsInGame();
}

// No name picks the package by game state; three short names map to fixed packages and others pass
// through. A passed-through name is the caller's own pointer, which gDialogConfig goes on holding
// for DismissDialog, so the string must outlive the dialog.
const char *ChoosePackage(const char *requested)
{
    if (!requested || !*requested)
        return Racing() ? "InGameDialog.fng" : "Dialog.fng";
    if (strcmp(requested, "animating") == 0)
        return "OL_Dialog.fng";
    if (strcmp(requested, "3button") == 0)
        return "Dialog.fng";
    if (strcmp(requested, "3buttons_stacked") == 0)
        return "OL_Dialog_Stacked_Buttons.fng";
    return requested;
}

// The fatal error's pads: the first player's port, or every pad when that player has no single
// port (-1 none, 4 all), so that someone can always answer.
unsigned long FatalErrorMask()
{
    const int port = FEDatabase ? FEDatabase->PlayerJoyports[0] : kPortNone;
    if (port == kPortNone || port == kPortAll)
        return kControllerAll;
    const unsigned long mask = FEngMapJoyportToJoyParam(port);
    // A mask of 0 would let no pad answer, so it too falls back to every pad.
    return mask ? mask : kControllerAll;
}

feDialogConfig Describe(const char *parent, const char *dialogPackage, eDialogTitle title, int buttons)
{
    feDialogConfig config;
    config.ParentPackage = parent;
    config.DialogPackage = dialogPackage;
    config.Title = title;
    config.NumButtons = buttons;
    return config;
}

int ShowFormatted(feDialogConfig &config, const char *format, va_list args)
{
    DialogInterface::FormatMessage(config.BlurbString, DIALOG_BLURB_MAX_LENGTH, format, args);
    return DialogInterface::ShowDialog(&config);
}

int ShowLabel(feDialogConfig &config, unsigned int labelHash, DialogInterface::Args args)
{
    DialogInterface::FormatLabel(config.BlurbString, DIALOG_BLURB_MAX_LENGTH, labelHash, args);
    return DialogInterface::ShowDialog(&config);
}

void SetOneButton(feDialogConfig &config, unsigned int caption, unsigned int message, unsigned int cancel,
                  bool dismissable)
{
    config.Button1TextHash = caption;
    config.Button1PressedMessage = message;
    config.DialogCancelledMessage = cancel;
    config.bIsDismissable = dismissable;
    config.FirstButton = first_dialog_button1;
}

void SetTwoButtons(feDialogConfig &config, unsigned int caption1, unsigned int caption2, unsigned int message1,
                   unsigned int message2, unsigned int cancel, bool dismissable, eDialogFirstButtons first)
{
    config.Button1TextHash = caption1;
    config.Button2TextHash = caption2;
    config.Button1PressedMessage = message1;
    config.Button2PressedMessage = message2;
    config.DialogCancelledMessage = cancel;
    config.bIsDismissable = dismissable;
    config.FirstButton = first;
}

void SetThreeButtons(feDialogConfig &config, unsigned int caption1, unsigned int caption2, unsigned int caption3,
                     unsigned int message1, unsigned int message2, unsigned int message3, unsigned int cancel,
                     eDialogFirstButtons first)
{
    // The flag is fixed to true: a three-button dialog can be left with back, which sends the
    // cancel message.
    SetTwoButtons(config, caption1, caption2, message1, message2, cancel, true, first);
    config.Button3TextHash = caption3;
    config.Button3PressedMessage = message3;
}
} // namespace

// ---- showing ----

void DialogInterface::FormatMessage(char *buffer, int size, const char *format, va_list args)
{
    // Checked first, as even the empty text written for a null format needs one byte of room.
    if (!buffer || size <= 0)
        return;
    if (!format)
    {
        buffer[0] = '\0';
        return;
    }
    bVSNPrintf(buffer, size, format, args);
}

void DialogInterface::FormatLabel(char *buffer, int size, unsigned int labelHash, Args args)
{
    // The localized text is itself the format string, so it is fetched into a buffer apart from
    // the output that FECheckedSNPrintf writes.
    char text[DIALOG_BLURB_MAX_LENGTH];
    GetLocalizedString(text, sizeof(text), labelHash);
    FECheckedSNPrintf(buffer, size, text, args);
}

const feDialogConfig &DialogInterface::GetCurrentConfig()
{
    return gDialogConfig;
}

MenuScreen *DialogInterface::DialogCreater(ScreenConstructorData *sd)
{
    return new feDialogScreen(sd);
}

int DialogInterface::ShowDialog(feDialogConfig *config)
{
    if (!config)
        return 0;
    const char *package = ChoosePackage(config->DialogPackage);
    // Only one dialog is tracked, so the old one goes before its package, title and handle are
    // overwritten below; DismissDialog reads them to choose how to pop.
    if (gDialogConfig.DialogHandle != 0)
        DismissDialog(gDialogConfig.DialogHandle);
    gDialogConfig = *config;
    // ShowDialog can be called with a config filled by hand, whose text need not end within the
    // buffer.
    gDialogConfig.BlurbString[DIALOG_BLURB_MAX_LENGTH - 1] = '\0';
    // The resolved name is kept because DismissDialog pops by it; choosing again later could give
    // another package if the game state had changed since.
    gDialogConfig.DialogPackage = package;
    gDialogConfig.DialogHandle = gNextDialogHandle++;
    // Set before the push, so the callback is in place when the package is created.
    FEngSetCreateCallback(package, DialogCreater);
    if (cFEng *feng = cFEng::mInstance)
    {
        // The address, not a copy, travels with the push: feDialogScreen reads gDialogConfig when
        // it is constructed.
        const intptr_t arg = reinterpret_cast<intptr_t>(&gDialogConfig);
        // A fatal error goes up as an error package with a pad mask of its own; other dialogs go
        // through the package queue.
        if (gDialogConfig.Title == dialog_fatalerror)
            feng->PushErrorPackage(package, arg, FatalErrorMask());
        else
            feng->QueuePackagePush(package, arg, 0, false);
    }
    return gDialogConfig.DialogHandle;
}

void DialogInterface::DismissDialog(int handle)
{
    // Ignores 0 and stale handles: once dialog 5 has been replaced by 6, dismissing 5 leaves 6
    // alone.
    if (handle == 0 || handle != gDialogConfig.DialogHandle)
        return;
    const char *package = gDialogConfig.DialogPackage;
    // Cleared before the pop, so a second call with the same handle stops at the test above, even
    // one made while the screen is being torn down. The title stays set and is still read below.
    gDialogConfig.DialogHandle = 0;
    cFEng *feng = cFEng::mInstance;
    if (!feng)
        return;
    // The error package is popped by name: another error screen may have come up above it.
    if (gDialogConfig.Title == dialog_fatalerror)
        feng->PopErrorPackageNamed(package);
    else if (feng->IsPackageInControl(package))
        feng->QueuePackagePop(1);
    feng->QueuePackageMessage(FE_MSG_DIALOG_DISMISSED, nullptr, nullptr);
}

int DialogInterface::ShowOk(const char *parent, const char *dialogPackage, eDialogTitle title, const char *format,
                            va_list args)
{
    feDialogConfig config = Describe(parent, dialogPackage, title, 1);
    // Back is allowed and sends dialog_message_cancelled instead of dialog_message_ok.
    SetOneButton(config, text_hash_ok, dialog_message_ok, dialog_message_cancelled, true);
    return ShowFormatted(config, format, args);
}

int DialogInterface::ShowOk(const char *parent, const char *dialogPackage, eDialogTitle title, unsigned int labelHash,
                            Args args)
{
    feDialogConfig config = Describe(parent, dialogPackage, title, 1);
    SetOneButton(config, text_hash_ok, dialog_message_ok, dialog_message_cancelled, true);
    return ShowLabel(config, labelHash, args);
}

int DialogInterface::ShowOneButton(const char *parent, const char *dialogPackage, eDialogTitle title,
                                   unsigned int captionHash, unsigned int message, unsigned int cancelMessage,
                                   bool dismissable, const char *format, va_list args)
{
    feDialogConfig config = Describe(parent, dialogPackage, title, 1);
    // The caller decides about back here: with dismissable false, pressing it does nothing and
    // cancelMessage is not sent.
    SetOneButton(config, captionHash, message, cancelMessage, dismissable);
    return ShowFormatted(config, format, args);
}

int DialogInterface::ShowOneButton(const char *parent, const char *dialogPackage, eDialogTitle title,
                                   unsigned int captionHash, unsigned int message, unsigned int cancelMessage,
                                   unsigned int labelHash, Args args)
{
    feDialogConfig config = Describe(parent, dialogPackage, title, 1);
    SetOneButton(config, captionHash, message, cancelMessage, true);
    return ShowLabel(config, labelHash, args);
}

int DialogInterface::ShowOneButton(const char *parent, const char *dialogPackage, eDialogTitle title,
                                   unsigned int captionHash, unsigned int message, unsigned int labelHash, Args args)
{
    feDialogConfig config = Describe(parent, dialogPackage, title, 1);
    // The same message serves for the button and for cancel, so the parent gets one answer whether
    // the player presses the button or back.
    SetOneButton(config, captionHash, message, message, true);
    return ShowLabel(config, labelHash, args);
}

int DialogInterface::ShowTwoButtons(const char *parent, const char *dialogPackage, eDialogTitle title,
                                    unsigned int caption1, unsigned int caption2, unsigned int message1,
                                    unsigned int message2, unsigned int cancelMessage, bool dismissable,
                                    eDialogFirstButtons first, const char *format, va_list args)
{
    feDialogConfig config = Describe(parent, dialogPackage, title, 2);
    SetTwoButtons(config, caption1, caption2, message1, message2, cancelMessage, dismissable, first);
    // The parent listens to particular pads: the answer is to come from them.
    if (dismissable && cFEng::mInstance)
        if (const FEPackage *owner = cFEng::mInstance->FindPackage(parent))
            config.bDetectController = owner->Controllers != kControllerAll;
    return ShowFormatted(config, format, args);
}

int DialogInterface::ShowTwoButtons(const char *parent, const char *dialogPackage, eDialogTitle title,
                                    unsigned int caption1, unsigned int caption2, unsigned int message1,
                                    unsigned int message2, unsigned int cancelMessage, eDialogFirstButtons first,
                                    const char *format, ...)
{
    feDialogConfig config = Describe(parent, dialogPackage, title, 2);
    SetTwoButtons(config, caption1, caption2, message1, message2, cancelMessage, true, first);
    va_list args;
    va_start(args, format);
    FormatMessage(config.BlurbString, DIALOG_BLURB_MAX_LENGTH, format, args);
    va_end(args);
    return ShowDialog(&config);
}

int DialogInterface::ShowTwoButtons(const char *parent, const char *dialogPackage, eDialogTitle title,
                                    unsigned int caption1, unsigned int caption2, unsigned int message1,
                                    unsigned int message2, unsigned int cancelMessage, eDialogFirstButtons first,
                                    unsigned int labelHash, Args args)
{
    feDialogConfig config = Describe(parent, dialogPackage, title, 2);
    SetTwoButtons(config, caption1, caption2, message1, message2, cancelMessage, true, first);
    return ShowLabel(config, labelHash, args);
}

int DialogInterface::ShowTwoButtons(const char *parent, const char *dialogPackage, eDialogTitle title,
                                    unsigned int caption1, unsigned int caption2, unsigned int message1,
                                    unsigned int message2, eDialogFirstButtons first, unsigned int labelHash,
                                    Args args)
{
    feDialogConfig config = Describe(parent, dialogPackage, title, 2);
    // There is no cancel message in this form, so back is switched off and the answer can only be
    // message1 or message2.
    SetTwoButtons(config, caption1, caption2, message1, message2, 0, false, first);
    return ShowLabel(config, labelHash, args);
}

int DialogInterface::ShowThreeButtons(const char *parent, const char *dialogPackage, eDialogTitle title,
                                      unsigned int caption1, unsigned int caption2, unsigned int caption3,
                                      unsigned int message1, unsigned int message2, unsigned int message3,
                                      unsigned int cancelMessage, eDialogFirstButtons first, const char *format,
                                      va_list args)
{
    feDialogConfig config = Describe(parent, dialogPackage, title, 3);
    SetThreeButtons(config, caption1, caption2, caption3, message1, message2, message3, cancelMessage, first);
    return ShowFormatted(config, format, args);
}

int DialogInterface::ShowThreeButtons(const char *parent, const char *dialogPackage, eDialogTitle title,
                                      unsigned int caption1, unsigned int caption2, unsigned int caption3,
                                      unsigned int message1, unsigned int message2, unsigned int message3,
                                      unsigned int cancelMessage, eDialogFirstButtons first, unsigned int labelHash,
                                      Args args)
{
    feDialogConfig config = Describe(parent, dialogPackage, title, 3);
    SetThreeButtons(config, caption1, caption2, caption3, message1, message2, message3, cancelMessage, first);
    return ShowLabel(config, labelHash, args);
}

// ---- the screen ----

feDialogScreen::feDialogScreen(ScreenConstructorData *sd) : MenuScreen(sd)
{
    // An own copy, since the next ShowDialog overwrites gDialogConfig while this screen may still
    // exist. The handle comes along, which lets Answer dismiss this dialog and not a later one.
    if (sd && sd->Arg)
        Config = *reinterpret_cast<const feDialogConfig *>(sd->Arg);
    Config.BlurbString[DIALOG_BLURB_MAX_LENGTH - 1] = '\0';
    BuildFromConfig();
    tCountdownTimer = RealTimer;
}

feDialogScreen::~feDialogScreen()
{
    // The answer is sent only now, at the screen's end, rather than at the button press; with
    // DIALOG_MESSAGE_NOTHING the parent hears nothing. The last port received goes with it.
    if (ReturnWithMessage != DIALOG_MESSAGE_NOTHING && cFEng::mInstance)
        cFEng::mInstance->QueueGameMessage(ReturnWithMessage, Config.ParentPackage,
                                           static_cast<unsigned int>(ControllerPort));
}

void feDialogScreen::BuildFromConfig()
{
    const char *package = GetPackageName();
    if (!Config.bBlurbIsUTF8)
        FEngSetPrintedText(FEngFindObject(package, kBlurb), Config.BlurbString);
    // Holds a count out of range to what the three-entry arrays can serve: 5 is laid out as 3, -1
    // as none.
    const int buttons = std::clamp(Config.NumButtons, 0, 3);
    const unsigned int captions[3] = {Config.Button1TextHash, Config.Button2TextHash, Config.Button3TextHash};
    for (int i = 0; i < 3; ++i)
    {
        FEString *caption = FEngFindString(package, kButtonTexts[i]);
        if (i < buttons)
        {
            FEngSetLanguageHash(caption, captions[i]);
            continue;
        }
        // Disabled as well as hidden: hiding alone changes the look, not the button's state.
        FEngSetButtonState(package, kButtons[i], false);
        FEngSetInvisible(FEngFindObject(package, kButtons[i]));
        FEngSetPrintedText(caption, "");
    }
    if (buttons == 0)
        FEngSetInvisible(FEngFindObject(package, kButtonFrame));

    // The package's scripts size the frame for the text: its length times the body font's line.
    const FEngFont *font = FindFont(kBodyFont);
    // Without the font the extent is 0, so the small frame is chosen whatever the text.
    const float extent = static_cast<float>(strlen(Config.BlurbString)) * (font ? font->GetHeight() : 0.0f);
    const uint32_t size = extent < kSmallBelow ? kSizeSmall : extent < kMediumBelow ? kSizeMedium : kSizeLarge;
    if (cFEng::mInstance)
        cFEng::mInstance->QueuePackageMessage(size, package, nullptr);

    uint32_t header = 0xDBE419D4;
    uint32_t icon = 0x1A7AFE27;
    if (Config.Title == dialog_alert || Config.Title == dialog_fatalerror)
    {
        // The alert header depends on whether a game is in progress; the icon does not.
        header = TheGameFlowManager.IsInGame() ? 0x2BD146D3 : 0x6FD91524;
        icon = 0x6948E2B3;
    }
    else if (Config.Title == dialog_confirmation)
    {
        header = 0x60249A74;
        icon = 0x39949433;
    }
    FEngSetLanguageHash(FEngFindString(package, kHeaderText), header);
    FEngSetTextureHash(FEngFindImage(package, kTitleIcon), icon);
    FEngSetTextureHash(FEngFindImage(package, kBackgroundIcon), icon);
}

// Does not touch mLastButtonHash, so NotifySoundMessage can still see that the focus moved.
void feDialogScreen::Focus(uint32_t buttonHash)
{
    FEngSetCurrentButton(GetPackageName(), buttonHash);
}

void feDialogScreen::Answer(unsigned int message)
{
    // Stored before the dismissal, because the destructor that reads it may run inside that call.
    ReturnWithMessage = message;
    // Last: a fatal-error dialog's package (and this screen with it) may go at once.
    DialogInterface::DismissDialog(Config.DialogHandle);
}

void feDialogScreen::NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t)
{
    const uint32_t button = object ? object->NameHash : 0u;
    switch (msg)
    {
    case FE_MSG_INIT_COMPLETE:
        if (Config.NumButtons >= 1)
        {
            // FirstButton is an index from 0 and is held to 2 to stay inside kButtons. The
            // starting button is recorded too, so the first direction sound has something to
            // compare with.
            mLastButtonHash = kButtons[std::min(Config.FirstButton, 2u)];
            Focus(mLastButtonHash);
        }
        break;
    case FE_MSG_TICK:
        if (Config.Title == dialog_countdown)
        {
            // Truncated to whole steps: a time difference of 10000 gives 2.5, so 2, and a
            // countdown of 10 then shows 8.
            const int elapsed = static_cast<int>(static_cast<float>((RealTimer - tCountdownTimer).GetPackedTime()) *
                                                 0.00025f);
            // The blurb is a text with one integer conversion, from the caller or a language file.
            FECheckedPrintf(GetPackageName(), kBlurb, Config.BlurbString,
                            {FEFormatArg::Int(static_cast<int>(Config.fCountdown) - elapsed)});
            // Running out is handled as a press of back: a dismissable dialog closes with
            // DialogCancelledMessage.
            if (static_cast<float>(elapsed) >= Config.fCountdown)
                NotificationMessage(FE_MSG_PAD_BACK, object, param1, 0);
        }
        break;
    case FE_MSG_PAD_UP:
        // Up reaches the first button only in a three-button dialog; with two, it does nothing on
        // the second one.
        if (button == kButtons[1] && Config.NumButtons == 3)
            Focus(kButtons[0]);
        else if (button == kButtons[2] && Config.NumButtons != 1)
            Focus(kButtons[1]);
        break;
    case FE_MSG_PAD_DOWN:
        if (button == kButtons[0])
            Focus(kButtons[1]);
        else if (button == kButtons[1])
            Focus(kButtons[2]);
        break;
    case FE_MSG_BUTTON_PRESSED:
    {
        const unsigned int answers[3] = {Config.Button1PressedMessage, Config.Button2PressedMessage,
                                         Config.Button3PressedMessage};
        for (int i = 0; i < 3; ++i)
            if (button == kButtons[i] && Config.NumButtons >= 1)
            {
                // Must be followed by the return: the screen may be gone after Answer, and the
                // loop test would read Config again.
                Answer(answers[i]);
                return;
            }
        break;
    }
    case FE_MSG_PAD_BACK:
        // A dialog that is not dismissable swallows back, and NotifySoundMessage mutes its sound
        // to match.
        if (Config.bIsDismissable)
            Answer(Config.DialogCancelledMessage);
        break;
    case kSetControllerPort:
        // Kept for the destructor, which passes it to the parent along with the answer.
        ControllerPort = param1;
        break;
    default:
        break;
    }
}

eMenuSoundTriggers feDialogScreen::NotifySoundMessage(uint32_t msg, eMenuSoundTriggers trigger)
{
    if (msg == FE_MSG_SOUND_BACK)
        return Config.bIsDismissable ? trigger : UISND_NONE;
    if (msg == FE_MSG_SOUND_LEFT || msg == FE_MSG_SOUND_RIGHT)
    {
        // A direction that does not move the focus is silent.
        const FEObject *current = FEngGetCurrentButton(GetPackageName());
        if (!current || current->NameHash == mLastButtonHash)
            return UISND_NONE;
        // Recorded so that the next direction is compared with the button now in focus; a press
        // that moves nothing then stays silent.
        mLastButtonHash = current->NameHash;
    }
    return trigger;
}
