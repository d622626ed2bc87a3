#pragma once
// The on-screen keyboard: the screen of "Keyboard_GC.fng", 45 character keys in three rows of 15
// and function keys, driven by the pad. It edits the front-end database's keyboard request
// (FEKeyboardSettings::Buffer) in place; a mode restricts which keys type. On closing it queues the
// accept or the decline message to the package that opened it and pops its own package. Texts
// are single-byte (code page 1252), at most kMaxLength characters. One keyboard at a time
// (gFEKeyboard). Main thread only.
#include "main/timer.h"
#include "ui/fe_types.h"
#include "ui/menu_screen.h"

#include <cstdint>

struct FEImage;
struct FEObject;
struct FEString;

class FEKeyboard : public MenuScreen
{
  public:
    enum MODE
    {
        MODE_ALL_KEYS = 0,
        MODE_ALPHANUMERIC = 1,
        MODE_ALPHANUMERIC_PASSWORD = 2,
        MODE_FILENAME = 3,
        MODE_EMAIL = 4,
        MODE_PROFILE_ENTRY = 5,
    };
    static constexpr int kNumKeys = 45;
    static constexpr int kBufferSize = 156;
    // The last byte of the buffer is its terminator, so a text holds at most 155 characters.
    static constexpr int kMaxLength = kBufferSize - 1;
    static constexpr int kLetterMapBlock = 2 * kNumKeys;
    static constexpr int kAccentedBlock = 7;
    // 7 language blocks (English to Swedish, all alike), then the accented-letter page.
    static const uint8_t *const mLetterMap;

    static FEColor ButtonHighlight;
    static FEColor LetterHighlight;
    static FEColor ButtonIdle;
    static FEColor LetterIdle;

    explicit FEKeyboard(ScreenConstructorData *sd);
    ~FEKeyboard() override;

    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;

    void Initialize();
    // 1 for upper case (shift XOR caps lock), 0 for lower.
    int GetCase() const { return (mbShift != mbCaps) ? 1 : 0; }
    // The character the key (0-based) types now; 0 for none.
    uint8_t GetLetterMap(int key) const;
    void AppendLetter(int key) { AppendChar(GetLetterMap(key)); }
    void AppendChar(uint8_t c);
    void AppendSpace();
    void AppendBackspace();
    void MoveCursor(int delta);
    void ToggleCapsLock();
    void ToggleShift();
    void ToggleSpecialCharacters();
    static bool IsSymbol(uint8_t c);
    static bool IsNotOkForEmail(uint8_t c);
    static bool IsNumericSymbol(uint8_t c);
    static bool IsEmailSymbol(uint8_t c);
    // 0 .. 44, or -1 for anything else.
    int IsKeyButton(FEObject *object) const;
    // At most kMaxLength.
    void SetMaxLength(int n);
    void SetString(const char *text);
    void UpdateVisuals();
    void UpdateStringVisual();
    void UpdateCursorPosition();
    // Sends the decline (cancelled: the text cleared) or the accept message to the opener and
    // closes; only the first call acts.
    void Dispose(bool cancelled);

    const char *GetText() const { return mString; }
    int GetCursorIndex() const { return mnCursorIndex; }
    int GetWindowStart() const { return mnWindowStartIdx; }
    int GetMaxLength() const { return mnMaxLength; }
    bool IsFirstKey() const { return mbIsFirstKey; }
    bool IsCapsLock() const { return mbCaps; }
    bool IsShift() const { return mbShift; }
    bool IsOnSpecialCharacters() const { return mbOnSpecialCharacters; }

  private:
    bool IsDisabled(uint8_t c) const;
    uint8_t LowerCaseOf(int key) const;
    static void PlaySound(int trigger);
    FEObject *FindObject(uint32_t hash) const;

    int mnLetterMapIndex = 0;
    int mnCursorIndex = 0;
    int mnMaxLength = 0;
    bool mbIsFirstKey = true;
    bool mbShift = false;
    bool mbCaps = false;
    bool mbOnSpecialCharacters = false;
    bool mbDisposed = false;
    FEString *mpInputString = nullptr;
    FEObject *mpCursor = nullptr;
    FEImage *mpTextBox = nullptr;
    FEString *mpKeyName[kNumKeys] = {};
    FEString *mpKeyNameShadow[kNumKeys] = {};
    FEObject *mpKeyButton[kNumKeys] = {};
    FEObject *mpKeyDisable[kNumKeys] = {};
    char *mString = nullptr;
    FEPackage *mThis = nullptr;
    unsigned long mnAcceptHash = 0;
    unsigned long mnDeclineHash = 0;
    MODE mnMode = MODE_ALL_KEYS;
    int mnWindowStartIdx = 0;
    FEString *mpCursorTestString = nullptr;
    char mDisplayString[32] = {};
};

extern FEKeyboard *gFEKeyboard; // the keyboard on screen, or null
extern bool KeyboardActive;
// The real-time tick count when the last keyboard was made or the last text entry ended.
extern Timer KBCreationTimer;

// The keyboard's last text, copied into size bytes (always terminated); a password is then wiped
// from the request so that it does not stay in memory. Returns the characters copied.
int FEngReadEditedString(char *buffer, int size);
