#include "ui/keyboard_edit_string.h"

KeyboardEditString gKeyboardManager;

FEngTextInputObject::~FEngTextInputObject()
{
    if (gKeyboardManager.TextInputObject == this)
        gKeyboardManager.EndCapture();
}
