#pragma once
// Text typed straight into a string object of a menu screen: the one edit state
// (gKeyboardManager) with the text before editing, the text being edited (16-bit characters) and
// its single-byte form, and the text-input object a screen attaches (MenuScreen::AttachTextInput,
// which owns it). While the edit state is enabled and holds an object, the screen hands its
// messages to that object: the tick redraws the text with a blinking caret, return and escape end
// the entry with the keyboard's accept or decline message to the screen. Mode 5 shows the text
// masked; mode 6 refuses an empty text on return. Main thread only.
#include <cstdint>

struct FEString;
class MenuScreen;

class FEngTextInputObject
{
  public:
    FEngTextInputObject() = default;
    // display: the string the text is drawn into; parent: the screen that gets the answer (the
    // one the object is attached to).
    FEngTextInputObject(FEString *display, MenuScreen *parent) : DisplayString(display), ParentPackage(parent) {}
    FEngTextInputObject(const FEngTextInputObject &) = delete;
    FEngTextInputObject &operator=(const FEngTextInputObject &) = delete;
    // Ends the capture on the edit state.
    virtual ~FEngTextInputObject();

    // Both end the entry: the parent deletes this object before they return.
    virtual void ReturnPressed();
    virtual void EscapePressed();
    // Every other message while capture is on, the per-frame tick among them.
    virtual void Notify(uint32_t msg);

    // The edited text drawn into the display string, with the caret or without.
    void Redraw(bool caret);
    int GetBlinkTime() const { return mBlinkTime; }

    FEString *DisplayString = nullptr;
    MenuScreen *ParentPackage = nullptr;
    int mBlinkTime = 0;
};

class KeyboardEditString
{
  public:
    static constexpr int kSize = 256;
    static constexpr unsigned int kModeMasked = 5;
    static constexpr unsigned int kModeNotEmpty = 6;

    bool IsCapturing() const { return mEnabled && TextInputObject != nullptr; }
    // Starts an edit of initial (cut to kSize - 1 characters); maxLength caps what AddChar types.
    void BeginEdit(const char *initial, unsigned int modeFlags, int maxLength);
    // One typed character at the cursor; false when the text is full (or c is 0).
    bool AddChar(uint16_t c);
    // Removes the character before the cursor.
    void DeleteChar();
    void SyncEditIntoPacked();
    const char *GetEditedString();
    // Masked in mode 5, else the edited text; at most size - 1 characters.
    void GetStringForDisplay(char *buffer, int size);
    void RevertToOriginalString();
    // Clears the three buffers, disables the edit state and forgets its object.
    void EndCapture();

    char InitialString[kSize] = {};
    uint16_t EditStringUCS2[kSize] = {};
    int CursorPosUCS2 = 0;
    char EditStringPacked[kSize] = {};
    unsigned int ModeFlags = 0;
    int KeysProcessed = 0;
    int MaxTextLength = kSize - 1;
    bool mEnabled = false;
    FEngTextInputObject *TextInputObject = nullptr;
};

extern KeyboardEditString gKeyboardManager;
