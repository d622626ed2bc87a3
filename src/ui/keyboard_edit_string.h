#pragma once
// Text typed straight into a string object of a menu screen: the one edit state
// (gKeyboardManager) and the text-input object a screen attaches to it. While the edit state is
// enabled and holds an object, the screen hands its messages to that object (MenuScreen).
// TODO: the on-screen keyboard work completes these (the edit buffers and their conversions, the
// caret drawn into the display string, return and escape with their messages to the screen);
// until then the state is the enable flag and the object, and the object is what a screen
// attaches. Main thread only.
#include <cstdint>

class FEngTextInputObject
{
  public:
    FEngTextInputObject() = default;
    FEngTextInputObject(const FEngTextInputObject &) = delete;
    FEngTextInputObject &operator=(const FEngTextInputObject &) = delete;
    // Ends the capture on the edit state.
    virtual ~FEngTextInputObject();

    virtual void ReturnPressed() = 0;
    virtual void EscapePressed() = 0;
    // Every other message while capture is on, the per-frame tick among them.
    virtual void Notify(uint32_t msg) = 0;
};

class KeyboardEditString
{
  public:
    bool IsCapturing() const { return mEnabled && TextInputObject != nullptr; }
    // Disables the edit state and forgets its object.
    void EndCapture()
    {
        mEnabled = false;
        TextInputObject = nullptr;
    }

    bool mEnabled = false;
    FEngTextInputObject *TextInputObject = nullptr;
};

extern KeyboardEditString gKeyboardManager;
