#pragma once
// The base of every screen object: one drives each UI package that has code behind it, from the
// package's load into the UI engine to its unload. The package's messages reach it through
// BaseNotify (ending in the subclass's NotificationMessage) and its sound messages through
// BaseNotifySound (a UI sound trigger the subclass may veto or replace). It also asks the
// on-screen keyboard for text and routes messages to an attached text-input object, which it
// owns. The audio side hears of the screen at construction and destruction. Main thread only.
#include "ui/fe_joy_pad.h"

#include <cstdint>

struct FEObject;
struct FEPackage;
class FEngTextInputObject;
enum eMenuSoundTriggers : int; // audio/jvx_sound.h

// The argument of every screen constructor. Arg is pointer-sized: dialogs, messages and engage
// screens hand the address of a record through it.
struct ScreenConstructorData
{
    const char *PackageFilename = nullptr; // as the screen table names it, e.g. "MainMenu.fng"
    FEPackage *pPackage = nullptr;
    intptr_t Arg = 0;
};

// The messages of the screen base.
constexpr uint32_t FE_MSG_TICK = 0xC98356BA;
constexpr uint32_t FE_MSG_PAD_BACK = 0x911AB364;   // "PAD_BACK"
constexpr uint32_t FE_MSG_MOUSE_SCROLL = 0x9803F6E2;
constexpr uint32_t FE_MSG_KEYBOARD_ACCEPT = 0xDA5B8712;
constexpr uint32_t FE_MSG_KEYBOARD_DECLINE = 0xC9D30688;

// The sound trigger a package's sound message plays; UISND_NONE for a message without one.
eMenuSoundTriggers GetMenuSoundTrigger(uint32_t msg);

class MenuScreen
{
  public:
    explicit MenuScreen(ScreenConstructorData *data);
    virtual ~MenuScreen();
    MenuScreen(const MenuScreen &) = delete;
    MenuScreen &operator=(const MenuScreen &) = delete;

    // msg is the message's name hash, object the UI object (null for package-wide messages),
    // param1 the value queued with it (for pad messages the mask of the pads that sent it),
    // param2 the sending package.
    virtual void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) = 0;
    // The trigger to play for the message, given the one the base chose (UISND_NONE: none).
    virtual eMenuSoundTriggers NotifySoundMessage(uint32_t msg, eMenuSoundTriggers trigger);

    void BaseNotify(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2);
    void BaseNotifySound(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2);

    // Asks the on-screen keyboard for a text: the initial text and title (each cut to 155
    // characters), the keyboard type (0 to 6, any other is 1) and the longest text. The
    // keyboard answers with FE_MSG_KEYBOARD_ACCEPT or FE_MSG_KEYBOARD_DECLINE; false, and no
    // keyboard, while the front-end database that carries the request does not exist.
    bool FEngBeginTextInput(uint32_t reserved, uint32_t keyboardType, const char *initialText, const char *title,
                            uint32_t maxLength);
    // The text of the last keyboard request; empty without the front-end database.
    const char *FEngGetEditedString() const;
    // Takes ownership of a text-input object; capture starts on the second tick from here.
    void AttachTextInput(FEngTextInputObject *object);
    // Deletes the attached text-input object, which ends its capture.
    void FEngEndTextInput();
    // True when the message was consumed by the text input.
    bool CheckKeyboard(uint32_t msg);

    const char *GetPackageName() const { return PackageFilename; }
    FEPackage *GetPackage() const { return ConstructData.pPackage; }
    void SetAsGarageScreen() { IsGarageScreen = true; }
    bool IsAGarageScreen() const { return IsGarageScreen; }
    FEngTextInputObject *GetTextInputObject() const { return TextInputObject; }
    uint8_t GetKeyboardCaptureStep() const { return mStartCapturingFromKeyboard; }

  protected:
    bool mPlaySound = true;
    uint32_t mDirectionForNextSound = 0;
    const char *PackageFilename;
    ScreenConstructorData ConstructData;
    bool IsGarageScreen = false;
    FEngTextInputObject *TextInputObject = nullptr;
    // 0 idle, 1 attached, 2 one tick later, 3 capture enabled.
    uint8_t mStartCapturingFromKeyboard = 0;
};
