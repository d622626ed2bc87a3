/*
 * Keeps the one global text-edit state and draws it into a string of a menu screen. BeginEdit
 * loads the start text, AddChar and DeleteChar change the 16-bit copy at the cursor, and each
 * change is repacked into the single-byte copy that the display and GetEditedString read. Ticks
 * redraw the string with its caret. Return and escape send the answer to the screen first and call
 * EndCapture after it, because EndCapture wipes the text the screen may want to read.
 */
#include "ui/keyboard_edit_string.h"

#include "ui/fe_string.h"
#include "ui/fe_wide_string.h"
#include "ui/feng.h"
#include "ui/feng_font.h"
#include "ui/feng_joy_input.h"
#include "ui/language.h"
#include "ui/menu_screen.h"

#include <algorithm>
#include <cstring>

KeyboardEditString gKeyboardManager;

namespace
{
constexpr int kBlinkOn = 45;     // the caret shows for the first 45 ticks of each 90
constexpr int kBlinkPeriod = 90;
} // namespace

// ---- the edit state ----

void KeyboardEditString::BeginEdit(const char *initial, unsigned int modeFlags, int maxLength)
{
    size_t n = 0;
    if (initial)
        for (; n < kSize - 1 && initial[n]; ++n)
            InitialString[n] = initial[n];
    InitialString[n] = '\0';
    ModeFlags = modeFlags;
    // The cap of 255 leaves AddChar room for the terminator at length + 1. A start text longer
    // than the limit is kept whole; AddChar then refuses characters until enough of it is deleted.
    MaxTextLength = std::clamp(maxLength, 0, kSize - 1);
    KeysProcessed = 0;
    RevertToOriginalString();
}

bool KeyboardEditString::AddChar(uint16_t c)
{
    const int length = static_cast<int>(GetStringLength(EditStringUCS2));
    if (c == 0 || length >= MaxTextLength)
        return false;
    // The tail moves from its end backwards, so nothing is overwritten before it is copied: "AC"
    // with the cursor at 1 and 'B' typed becomes "ABC" with the cursor at 2. The terminator is not
    // part of the move and is written again at length + 1.
    for (int i = length; i > CursorPosUCS2; --i)
        EditStringUCS2[i] = EditStringUCS2[i - 1];
    EditStringUCS2[CursorPosUCS2++] = c;
    EditStringUCS2[length + 1] = 0;
    ++KeysProcessed;
    SyncEditIntoPacked();
    return true;
}

void KeyboardEditString::DeleteChar()
{
    const int length = static_cast<int>(GetStringLength(EditStringUCS2));
    if (CursorPosUCS2 <= 0 || length == 0)
        return;
    // Running up to length - 1 brings the terminator down too: "ABC" with the cursor at 2 becomes
    // "AC" with the cursor at 1.
    for (int i = CursorPosUCS2 - 1; i < length; ++i)
        EditStringUCS2[i] = EditStringUCS2[i + 1];
    --CursorPosUCS2;
    SyncEditIntoPacked();
}

void KeyboardEditString::SyncEditIntoPacked()
{
    WideStringToPackedString(EditStringPacked, kSize, EditStringUCS2);
}

const char *KeyboardEditString::GetEditedString()
{
    SyncEditIntoPacked();
    return EditStringPacked;
}

void KeyboardEditString::GetStringForDisplay(char *buffer, int size)
{
    if (!buffer || size <= 0)
        return;
    SyncEditIntoPacked();
    if (ModeFlags == kModeMasked)
    {
        FEngSNMakeHidden(buffer, size, EditStringPacked);
        return;
    }
    int n = 0;
    for (; n < size - 1 && EditStringPacked[n]; ++n)
        buffer[n] = EditStringPacked[n];
    buffer[n] = '\0';
}

void KeyboardEditString::RevertToOriginalString()
{
    PackedStringToWideString(EditStringUCS2, kSize, InitialString);
    CursorPosUCS2 = static_cast<int>(GetStringLength(EditStringUCS2));
    SyncEditIntoPacked();
}

void KeyboardEditString::EndCapture()
{
    memset(InitialString, 0, sizeof(InitialString));
    memset(EditStringUCS2, 0, sizeof(EditStringUCS2));
    memset(EditStringPacked, 0, sizeof(EditStringPacked));
    CursorPosUCS2 = 0;
    mEnabled = false;
    TextInputObject = nullptr;
}

// ---- the text-input object ----

FEngTextInputObject::~FEngTextInputObject()
{
    // An object that is no longer the registered one must not end its successor's edit. After
    // return or escape the pointer is already null, so nothing happens here.
    if (gKeyboardManager.TextInputObject == this)
        gKeyboardManager.EndCapture();
}

void FEngTextInputObject::Redraw(bool caret)
{
    if (!DisplayString)
        return;
    // Room for 255 characters, the caret and the terminator.
    char text[KeyboardEditString::kSize + 1];
    gKeyboardManager.GetStringForDisplay(text, KeyboardEditString::kSize);
    if (caret)
    {
        const size_t n = strlen(text);
        text[n] = mBlinkTime < kBlinkOn ? '|' : ' ';
        text[n + 1] = '\0';
    }
    uint16_t wide[KeyboardEditString::kSize + 1];
    PackedStringToWideString(wide, KeyboardEditString::kSize + 1, text);
    // The end of the text stays in view: leading characters go while it is too wide.
    const uint16_t *shown = wide;
    // Without a font, or with a MaxWidth of 0, the text is shown uncut.
    if (const FEngFont *font = FindFont(static_cast<unsigned int>(DisplayString->Handle)))
        if (DisplayString->MaxWidth != 0)
            while (*shown && font->GetLineWidth(shown, DisplayString->Flags, 0, false) >
                                 static_cast<float>(DisplayString->MaxWidth))
                ++shown;
    DisplayString->Flags |= FEOBJ_CODE_TEXT;
    FESetString(DisplayString, shown);
}

void FEngTextInputObject::Notify(uint32_t msg)
{
    if (msg == FE_MSG_BUTTON_PRESSED)
    {
        ReturnPressed();
        return;
    }
    if (msg != FE_MSG_TICK)
        return;
    Redraw(true);
    mBlinkTime = (mBlinkTime + 1) % kBlinkPeriod;
}

void FEngTextInputObject::ReturnPressed()
{
    // In mode 6 an empty text keeps the entry open and the screen hears nothing.
    if (gKeyboardManager.ModeFlags == KeyboardEditString::kModeNotEmpty && gKeyboardManager.GetEditedString()[0] == 0)
        return;
    if (cFEngJoyInput::mInstance)
        cFEngJoyInput::mInstance->FlushActions();
    Redraw(false);
    MenuScreen *parent = ParentPackage;
    FEString *display = DisplayString;
    if (parent)
        parent->NotificationMessage(FE_MSG_KEYBOARD_ACCEPT, display, 0, 0);
    gKeyboardManager.EndCapture();
    // Deletes this object: nothing of it is touched after.
    if (parent)
        parent->FEngEndTextInput();
}

void FEngTextInputObject::EscapePressed()
{
    // Reverting first lets both the field and a screen that reads GetEditedString on the decline
    // message see the text from before the edit.
    gKeyboardManager.RevertToOriginalString();
    Redraw(false);
    MenuScreen *parent = ParentPackage;
    if (parent)
        parent->NotificationMessage(FE_MSG_KEYBOARD_DECLINE, DisplayString, 0, 0);
    gKeyboardManager.EndCapture();
    if (parent)
        parent->FEngEndTextInput();
}
