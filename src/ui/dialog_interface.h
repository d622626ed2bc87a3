#pragma once
// Dialog boxes: a caller describes a question, warning or error (text, title kind, one to three
// buttons with their captions and answers, what backing out answers, the first focused button)
// and DialogInterface pushes a dialog package whose screen, feDialogScreen, lays it out, lets the
// player choose and, when it is destroyed, queues the answer to the caller's package as a game
// message. One dialog at a time: showing one dismisses the one before (whose caller then gets
// 0). Texts of the caller's own formats go through the base library's print engine; texts of
// language labels go through the checked formatter with the caller's arguments. Main thread only.
#include "main/timer.h"
#include "ui/fe_checked_format.h"
#include "ui/menu_screen.h"

#include <cstdarg>
#include <cstdint>
#include <initializer_list>

enum eDialogTitle
{
    dialog_none = 0,
    dialog_alert = 1,
    dialog_info = 2,
    dialog_confirmation = 3,
    dialog_fatalerror = 4,
    dialog_countdown = 5,
};

enum eDialogFirstButtons
{
    first_dialog_button1 = 0,
    first_dialog_button2 = 1,
    first_dialog_button3 = 2,
};

// Each the FEHash of its own name.
enum eUsefulDialogMessages : unsigned int
{
    dialog_message_ok = 0x34DC1BEC,
    dialog_message_yes = 0xD05FC3A3,
    dialog_message_no = 0x34DC1BCF,
    dialog_message_cancel = 0x1FAB5998,
    dialog_message_cancelled = 0xB4EDEB6D,
    DIALOG_MESSAGE_NOTHING = 0xFFFFFFFF, // send nothing
};

enum eUsefulDialogTextHashes : unsigned int
{
    text_hash_ok = 0x417B2601,
    text_hash_cancel = 0x1A294DAD,
};

constexpr int DIALOG_BLURB_MAX_LENGTH = 512;
constexpr uint32_t FE_MSG_DIALOG_DISMISSED = 0xD731D75E; // to every package when a dialog closes

struct feDialogConfig
{
    char BlurbString[DIALOG_BLURB_MAX_LENGTH] = {};
    eDialogTitle Title = dialog_info;
    unsigned int Button1TextHash = 0;
    unsigned int Button2TextHash = 0;
    unsigned int Button3TextHash = 0;
    unsigned int Button1PressedMessage = 0;
    unsigned int Button2PressedMessage = 0;
    unsigned int Button3PressedMessage = 0;
    unsigned int DialogCancelledMessage = 0;
    unsigned int FirstButton = first_dialog_button1;
    const char *ParentPackage = nullptr;
    const char *DialogPackage = nullptr;
    int NumButtons = 0;
    bool bIsDismissable = false;
    bool bDetectController = false;
    bool bBlurbIsUTF8 = false;
    unsigned int DismissedByOtherDialogMsg = 0;
    int DialogHandle = 0;
    float fCountdown = 0.0f;
};

class DialogInterface
{
  public:
    using Args = std::initializer_list<FEFormatArg>;

    // One button: OK, answering dialog_message_ok; backing out answers dialog_message_cancelled.
    static int ShowOk(const char *parent, const char *dialogPackage, eDialogTitle title, const char *format,
                      va_list args);
    static int ShowOk(const char *parent, const char *dialogPackage, eDialogTitle title, unsigned int labelHash,
                      Args args = {});
    static int ShowOneButton(const char *parent, const char *dialogPackage, eDialogTitle title,
                             unsigned int captionHash, unsigned int message, unsigned int cancelMessage,
                             bool dismissable, const char *format, va_list args);
    static int ShowOneButton(const char *parent, const char *dialogPackage, eDialogTitle title,
                             unsigned int captionHash, unsigned int message, unsigned int cancelMessage,
                             unsigned int labelHash, Args args = {});
    // Backing out answers as the button does.
    static int ShowOneButton(const char *parent, const char *dialogPackage, eDialogTitle title,
                             unsigned int captionHash, unsigned int message, unsigned int labelHash, Args args = {});
    static int ShowTwoButtons(const char *parent, const char *dialogPackage, eDialogTitle title, unsigned int caption1,
                              unsigned int caption2, unsigned int message1, unsigned int message2,
                              unsigned int cancelMessage, bool dismissable, eDialogFirstButtons first,
                              const char *format, va_list args);
    static int ShowTwoButtons(const char *parent, const char *dialogPackage, eDialogTitle title, unsigned int caption1,
                              unsigned int caption2, unsigned int message1, unsigned int message2,
                              unsigned int cancelMessage, eDialogFirstButtons first, const char *format, ...);
    static int ShowTwoButtons(const char *parent, const char *dialogPackage, eDialogTitle title, unsigned int caption1,
                              unsigned int caption2, unsigned int message1, unsigned int message2,
                              unsigned int cancelMessage, eDialogFirstButtons first, unsigned int labelHash,
                              Args args = {});
    // Not dismissable: the back button does nothing.
    static int ShowTwoButtons(const char *parent, const char *dialogPackage, eDialogTitle title, unsigned int caption1,
                              unsigned int caption2, unsigned int message1, unsigned int message2,
                              eDialogFirstButtons first, unsigned int labelHash, Args args = {});
    static int ShowThreeButtons(const char *parent, const char *dialogPackage, eDialogTitle title,
                                unsigned int caption1, unsigned int caption2, unsigned int caption3,
                                unsigned int message1, unsigned int message2, unsigned int message3,
                                unsigned int cancelMessage, eDialogFirstButtons first, const char *format,
                                va_list args);
    static int ShowThreeButtons(const char *parent, const char *dialogPackage, eDialogTitle title,
                                unsigned int caption1, unsigned int caption2, unsigned int caption3,
                                unsigned int message1, unsigned int message2, unsigned int message3,
                                unsigned int cancelMessage, eDialogFirstButtons first, unsigned int labelHash,
                                Args args = {});

    // Shows a prepared description; returns its handle.
    static int ShowDialog(feDialogConfig *config);
    // Closes the dialog with that handle if it is the one on screen.
    static void DismissDialog(int handle);
    // The caller's format printed into size bytes with the base library's print engine.
    static void FormatMessage(char *buffer, int size, const char *format, va_list args);
    // The label's localised text printed with the checked formatter.
    static void FormatLabel(char *buffer, int size, unsigned int labelHash, Args args);
    static MenuScreen *DialogCreater(ScreenConstructorData *sd);

    // The description of the dialog on screen (DialogHandle 0 when none).
    static const feDialogConfig &GetCurrentConfig();
};

class feDialogScreen : public MenuScreen
{
  public:
    // sd->Arg is the address of the description (copied).
    explicit feDialogScreen(ScreenConstructorData *sd);
    // Queues ReturnWithMessage to the parent unless it is DIALOG_MESSAGE_NOTHING.
    ~feDialogScreen() override;

    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    eMenuSoundTriggers NotifySoundMessage(uint32_t msg, eMenuSoundTriggers trigger) override;
    void BuildFromConfig();

    const feDialogConfig &GetConfig() const { return Config; }
    unsigned int GetReturnMessage() const { return ReturnWithMessage; }
    unsigned long GetControllerPort() const { return ControllerPort; }

  private:
    void Answer(unsigned int message);
    void Focus(uint32_t buttonHash);

    unsigned int ReturnWithMessage = 0;
    uint32_t mLastButtonHash = 0;
    feDialogConfig Config;
    unsigned long ControllerPort = 0xFF;
    Timer tCountdownTimer;
};
