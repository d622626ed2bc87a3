/*
 * Turns pad messages into edits of the text held in the front-end request. NotificationMessage
 * maps a pressed button to a key index, GetLetterMap turns that index into a character according
 * to case, page and mode, and AppendChar inserts it at the cursor. Changes of case or page redraw
 * the key captions through UpdateVisuals, which ends by redrawing the input line and cursor as
 * well. Initialize must run before the editing and drawing methods, because it points mString at
 * the request's buffer. Dispose queues the result message and the package pop, and
 * FEngReadEditedString then copies the text out.
 */
#include "ui/fe_keyboard.h"

#include "audio/jvx_sound.h"
#include "base/bprintf.h"
#include "profile/fe_database_entry.h"
#include "ui/fe_hash.h"
#include "ui/fe_object.h"
#include "ui/fe_package.h"
#include "ui/fe_screen_hashes.h"
#include "ui/fe_string.h"
#include "ui/feng.h"
#include "ui/feng_font.h"
#include "ui/language.h"
#include "ui/screen_factory.h"

#include <algorithm>
#include <array>
#include <cstring>

FEKeyboard *gFEKeyboard = nullptr;
bool KeyboardActive = false;
Timer KBCreationTimer;

FEColor FEKeyboard::ButtonHighlight(0xC8CFE9F2u);
FEColor FEKeyboard::LetterHighlight(0xFFFFFFFFu);
FEColor FEKeyboard::ButtonIdle(0x50549AC0u);
FEColor FEKeyboard::LetterIdle(0xFF323232u);

namespace
{
using LetterMap = std::array<uint8_t, 8 * FEKeyboard::kLetterMapBlock>;

// One block: the 45 keys in lower case, then in upper case (Windows-1252; 0 types nothing).
constexpr const char kLanguageKeys[] = "1234567890'_-.@abcdefghijklm?!nopqrstuvwxyz,&"
                                       "/\\|`~#%+*=\":;()ABCDEFGHIJKLM<>NOPQRSTUVWXYZ[]";
// Laid out like kLanguageKeys, 45 entries per case in rows of 15, so one key index works on both
// pages. A key whose entry is 0 is also drawn as disabled.
constexpr uint8_t kAccentedKeys[FEKeyboard::kLetterMapBlock] = {
    // lower case
    0xFA, 0xF9, 0xFB, 0xFC, 0xDF, 0xA1, 0xBF, 0, 0, 0, 0, 0, 0, 0, 0,
    0xE1, 0xE0, 0xE2, 0xE5, 0xE4, 0xE6, 0xE7, 0xE9, 0xE8, 0xEA, 0xEB, 0, 0, 0, 0,
    0xED, 0xEC, 0xEE, 0xEF, 0xF1, 0xF8, 0xF3, 0xF2, 0xF4, 0xF6, 0x9C, 0, 0, 0, 0,
    // upper case
    0xDA, 0xD9, 0xDB, 0xDC, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0xC1, 0xC0, 0xC2, 0xC5, 0xC4, 0xC6, 0xC7, 0xC9, 0xC8, 0xCA, 0xCB, 0, 0, 0, 0,
    0xCD, 0xCC, 0xCE, 0xCF, 0xD1, 0xD8, 0xD3, 0xD2, 0xD4, 0xD6, 0, 0, 0, 0, 0};

constexpr LetterMap MakeLetterMap()
{
    // The extra 1 is the string's terminator. A key added or lost in kLanguageKeys stops the build
    // here instead of shifting the keys after it.
    static_assert(sizeof(kLanguageKeys) == FEKeyboard::kLetterMapBlock + 1);
    LetterMap map{};
    for (int language = 0; language < FEKeyboard::kAccentedBlock; ++language)
        for (int i = 0; i < FEKeyboard::kLetterMapBlock; ++i)
            map[language * FEKeyboard::kLetterMapBlock + i] = static_cast<uint8_t>(kLanguageKeys[i]);
    // The accented page follows the language blocks, so it starts at index 7 * 90 = 630 of the 720
    // entries.
    for (int i = 0; i < FEKeyboard::kLetterMapBlock; ++i)
        map[FEKeyboard::kAccentedBlock * FEKeyboard::kLetterMapBlock + i] = kAccentedKeys[i];
    return map;
}
constexpr LetterMap kLetterMap = MakeLetterMap();

constexpr char kSymbols[] = "-=/?\\;',.!@#~%`&*()_+[]|:\"<>";
// kSymbols without the four characters - . @ and _, which email entry lets through.
constexpr char kNotForEmail[] = "=/?\\;',!#~%`&*()+[]|:\"<>";
// The upper-case characters of the ten digit keys. GetLetterMap uses this set to give the digit
// back in modes where the symbol is not wanted.
constexpr char kNumericSymbols[] = "/\\|`~#%+*=";
// The upper-case characters of the keys that carry _ - . and @ in lower case. Email entry swaps
// them back, so those four can be typed in either case.
constexpr char kEmailSymbols[] = ":;()";
static_assert(sizeof(kSymbols) == 29 && sizeof(kNotForEmail) == 25 && sizeof(kNumericSymbols) == 11 &&
              sizeof(kEmailSymbols) == 5);

bool IsIn(const char *set, uint8_t c)
{
    // strchr also finds the terminator, so without the test for 0 a key that types nothing would
    // count as a member of every set.
    return c != 0 && strchr(set, static_cast<char>(c)) != nullptr;
}

constexpr uint32_t kInputString = 0xADDA7E89;
constexpr uint32_t kTextBox = 0x128FDCB8;
constexpr uint32_t kBlinker = 0xA2DEEF46;          // "BLINKER"
constexpr uint32_t kCursorTestString = 0x95D7D3D2; // "CURSOR_TEST_STRING"
constexpr uint32_t kHeaderText = 0x42ADB44C;       // "HEADER_TEXT"
constexpr uint32_t kHeaderLabel = 0x7F042BCD;
constexpr uint32_t kButtonPrompts[] = {0x5BC, 0x682};
constexpr uint32_t kAllKeysOnly = 0x2C99C4E2;
constexpr uint32_t kRestrictedPanel = 0xDCBC8286;
constexpr uint32_t kProfileDisable = 0x9E636FC3; // "KEY 61 DISABLE"
constexpr uint32_t kShiftCaption = 0xDE045B20;
constexpr uint32_t kShiftUpperLabel = 0x36F274D0;
constexpr uint32_t kShiftLowerLabel = 0x20BC9973;

constexpr uint32_t kMsgLTrigger = 0x5073EF13;  // "PAD_LTRIGGER"
constexpr uint32_t kMsgRTrigger = 0xD9FEEC59;  // "PAD_RTRIGGER"
constexpr uint32_t kMsgBackspace = 0xDB3D597C; // "BACKSPACE"
constexpr uint32_t kMsgSpace = 0xC1A6F000;
constexpr uint32_t kMsgCapsLock = 0xD7AD0DD9;
constexpr uint32_t kMsgButton5 = 0xC519BFC4; // "PAD_BUTTON5"
constexpr uint32_t kMsgEmptyText = 0x8CB81F09;
constexpr uint32_t kNoDecline = 0xFFFFFFFF;
// The visible part of a long text moves by four characters at a time, so it does not shift on each
// key press.
constexpr int kWindowStep = 4;
constexpr int kCursorTestMax = 149;

// mString keeps pointing into the returned object after the call, so the fallback has to be
// static. It also lets FEngReadEditedString see the same text the keyboard edited.
FEKeyboardSettings &Settings()
{
    // Without the database the keyboard edits a request of its own and nobody reads it.
    static FEKeyboardSettings orphan;
    return FEDatabase ? FEDatabase->mFEKeyboardSettings : orphan;
}

float TextWidth(const FEString *string, const uint16_t *text)
{
    // Without a font the width is 0, which counts as fitting, so the loops in UpdateStringVisual
    // end at once and the text is not cut.
    const FEngFont *font = FindFont(static_cast<unsigned int>(string->Handle));
    return font ? font->GetLineWidth(text, string->Flags, 0, false) : 0.0f;
}
} // namespace

const uint8_t *const FEKeyboard::mLetterMap = kLetterMap.data();

MenuScreen *CreateFEKeyboard(ScreenConstructorData *sd)
{
    return new FEKeyboard(sd);
}

int FEngReadEditedString(char *buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    FEKeyboardSettings &settings = Settings();
    int n = 0;
    // Stops at the smallest of three limits: room for the terminator, the longest text, and the
    // end of the text. With size 8 at most 7 characters are copied and buffer[7] is the last byte
    // that can be written.
    for (; n < size - 1 && n < FEKeyboard::kMaxLength && settings.Buffer[n]; ++n)
        buffer[n] = settings.Buffer[n];
    buffer[n] = '\0';
    if (settings.Mode == FEKeyboard::MODE_ALPHANUMERIC_PASSWORD)
        memset(settings.Buffer, 0, sizeof(settings.Buffer));
    return n;
}

FEKeyboard::FEKeyboard(ScreenConstructorData *sd) : MenuScreen(sd), mThis(sd ? sd->pPackage : nullptr)
{
    KBCreationTimer = RealTimer;
    // UpdateVisuals reads mString, the mode and the object pointers, all of which Initialize sets
    // up, so the order matters.
    Initialize();
    UpdateVisuals();
}

FEKeyboard::~FEKeyboard()
{
    // Dispose may have cleared the pointer already, and another keyboard may have registered
    // itself before this one is destroyed. Only the registered keyboard may reset the shared
    // state.
    if (gFEKeyboard == this)
    {
        gFEKeyboard = nullptr;
        KeyboardActive = false;
    }
}

FEObject *FEKeyboard::FindObject(uint32_t hash) const
{
    return FEngFindObject(GetPackageName(), hash);
}

void FEKeyboard::PlaySound(int trigger)
{
    if (g_pJVXSound)
        g_pJVXSound->PlayUISoundFX(static_cast<eMenuSoundTriggers>(trigger));
}

void FEKeyboard::Initialize()
{
    FEKeyboardSettings &settings = Settings();
    mString = settings.Buffer;
    // The strlen calls here and in the editing methods rely on this terminator, whatever the
    // request's buffer held before.
    mString[kMaxLength] = '\0';
    SetMaxLength(settings.MaxTextLength);
    mnAcceptHash = static_cast<uint32_t>(settings.AcceptCallbackHash);
    // Going through 32 bits makes a decline value of -1 equal to kNoDecline even where unsigned
    // long has 64 bits.
    mnDeclineHash = static_cast<uint32_t>(settings.DeclineCallbackHash);
    // A mode outside the enum falls back to alphanumeric entry, so the switches on mnMode see only
    // known values.
    mnMode = settings.Mode >= MODE_ALL_KEYS && settings.Mode <= MODE_PROFILE_ENTRY ? static_cast<MODE>(settings.Mode)
                                                                                   : MODE_ALPHANUMERIC;
    mnCursorIndex = 0;
    const eLanguages language = GetCurrentLanguage();
    // Languages outside the French to Swedish range use block 0.
    mnLetterMapIndex = language >= eLANGUAGE_FRENCH && language <= eLANGUAGE_SWEDISH ? language : 0;
    const char *package = GetPackageName();
    for (uint32_t prompt : kButtonPrompts)
        FEngSetButtonTexture(FEngFindImage(package, prompt), prompt);
    mbOnSpecialCharacters = false;
    // While this is set the existing text counts as a suggestion: the first typed character
    // replaces it and the first backspace clears it. Moving the cursor first keeps the text for
    // editing.
    mbIsFirstKey = true;
    mbShift = false;
    // Both of these modes start in upper case, and ToggleCapsLock does not let caps lock be turned
    // off in either.
    mbCaps = mnMode == MODE_FILENAME || mnMode == MODE_PROFILE_ENTRY;
    mpInputString = FEngFindString(package, kInputString);
    mpCursor = FindObject(kBlinker);
    mpTextBox = FEngFindImage(package, kTextBox);
    mpCursorTestString = FEngFindString(package, kCursorTestString);
    for (int key = 0; key < kNumKeys; ++key)
    {
        // The package numbers its keys from 01 and the arrays from 0, so index 0 belongs to
        // "KEYNUM 01" and index 44 to "KEYNUM 45".
        mpKeyName[key] = FEngFindString(package, FEngHashString("KEYNUM %.2d", key + 1));
        mpKeyNameShadow[key] = FEngFindString(package, FEngHashString("KEYNUM SHADOW %.2d", key + 1));
        mpKeyButton[key] = FindObject(FEngHashString("KEY %.2d", key + 1));
        mpKeyDisable[key] = FindObject(FEngHashString("KEY %.2d DISABLE", key + 1));
    }
    // Korean gets the restricted layout even when all keys are allowed, in step with the
    // PAD_BUTTON5 handler, which ignores the accented page for that language.
    if (mnMode != MODE_ALL_KEYS || language == eLANGUAGE_KOREAN)
    {
        FEngSetInvisible(FindObject(kAllKeysOnly));
        FEngSetScript(FindObject(kRestrictedPanel), FE_SCRIPT_SHOW, true);
    }
    if (mnMode == MODE_PROFILE_ENTRY)
        FEngSetScript(FindObject(kProfileDisable), FE_SCRIPT_SHOW, true);
    FEngSetLanguageHash(FEngFindString(package, kHeaderText), kHeaderLabel);
    if (mpInputString)
    {
        FEPrintf(mpInputString, "%s", mDisplayString);
        mpInputString->Flags |= FF_DirtyCode;
    }
    // Editing starts behind the last character of the text the opener supplied.
    mnCursorIndex = static_cast<int>(strlen(mString));
    KeyboardActive = true;
    gFEKeyboard = this;
}

// Ignores shift and caps lock but stays in the current language block. The key is not checked
// here, so callers must pass 0 to 44, as GetLetterMap does after its own range test.
uint8_t FEKeyboard::LowerCaseOf(int key) const
{
    return mLetterMap[key + mnLetterMapIndex * kLetterMapBlock];
}

uint8_t FEKeyboard::GetLetterMap(int key) const
{
    if (key < 0 || key >= kNumKeys)
        return 0;
    // Blocks hold 45 lower-case then 45 upper-case entries. Key 15 in upper case with block 2
    // reads index 15 + 45 + 180 = 240, which is 'A'.
    const uint8_t c = mLetterMap[key + GetCase() * kNumKeys + mnLetterMapIndex * kLetterMapBlock];
    switch (mnMode)
    {
    case MODE_ALPHANUMERIC:
    case MODE_ALPHANUMERIC_PASSWORD:
    case MODE_FILENAME:
        return IsSymbol(c) ? 0 : c;
    case MODE_EMAIL:
    {
        // The swap comes before the filter, so upper case does not lose the digits or the address
        // characters. Key 14 in upper case maps to ')', which is swapped for '@' and passes; key
        // 10 maps to a double quote, is not swapped, and is refused.
        const uint8_t e = IsEmailSymbol(c) || IsNumericSymbol(c) ? LowerCaseOf(key) : c;
        return IsNotOkForEmail(e) ? 0 : e;
    }
    case MODE_PROFILE_ENTRY:
        // This test has to come before IsSymbol, which contains the same characters and would turn
        // the digit keys off. With caps lock on, key 0 maps to '/' and therefore types '1'.
        if (IsNumericSymbol(c))
            return LowerCaseOf(key);
        return IsSymbol(c) ? 0 : c;
    case MODE_ALL_KEYS:
    default:
        // ToggleSpecialCharacters sets the flag only in all-keys mode, so the other modes do not
        // reach the accented page.
        if (mbOnSpecialCharacters)
            return mLetterMap[kAccentedBlock * kLetterMapBlock + key + GetCase() * kNumKeys];
        return c;
    }
}

bool FEKeyboard::IsSymbol(uint8_t c)
{
    return IsIn(kSymbols, c);
}

bool FEKeyboard::IsNotOkForEmail(uint8_t c)
{
    return IsIn(kNotForEmail, c);
}

bool FEKeyboard::IsNumericSymbol(uint8_t c)
{
    return IsIn(kNumericSymbols, c);
}

bool FEKeyboard::IsEmailSymbol(uint8_t c)
{
    return IsIn(kEmailSymbols, c);
}

int FEKeyboard::IsKeyButton(FEObject *object) const
{
    // Buttons that were not found in the package are stored as null, so a null object would
    // otherwise match the first of them.
    if (!object)
        return -1;
    for (int key = 0; key < kNumKeys; ++key)
        if (mpKeyButton[key] == object)
            return key;
    return -1;
}

void FEKeyboard::SetMaxLength(int n)
{
    mnMaxLength = std::clamp(n, 0, kMaxLength);
}

void FEKeyboard::SetString(const char *text)
{
    if (mpInputString)
        FEPrintf(mpInputString, "%s", text);
}

// ---- editing ----

void FEKeyboard::AppendChar(uint8_t c)
{
    if (c == 0)
        return;
    // Typing over the supplied text starts from an empty buffer, and the cursor has to go back to
    // 0 with it.
    if (mbIsFirstKey)
    {
        mString[0] = '\0';
        mnCursorIndex = 0;
        mbIsFirstKey = false;
    }
    const int length = static_cast<int>(strlen(mString));
    if (length < mnMaxLength)
    {
        // Room was checked: the text and its terminator still end within the buffer.
        for (int i = kMaxLength - 1; i > mnCursorIndex; --i)
            mString[i] = mString[i - 1];
        mString[mnCursorIndex] = static_cast<char>(c);
        mString[kMaxLength] = '\0';
        mnCursorIndex = std::min(mnCursorIndex + 1, mnMaxLength);
        UpdateStringVisual();
    }
    // Shift lasts for one character and a space does not use it up. ToggleShift also redraws the
    // captions in the case that now applies.
    if (mbShift && c != ' ')
        ToggleShift();
}

void FEKeyboard::AppendSpace()
{
    if (mnMode == MODE_ALL_KEYS)
        AppendChar(' ');
}

void FEKeyboard::AppendBackspace()
{
    // Clearing the supplied text leaves length 0, so the removal below is skipped and only the
    // input line is redrawn.
    if (mbIsFirstKey)
    {
        mString[0] = '\0';
        mnCursorIndex = 0;
        mbIsFirstKey = false;
    }
    const int length = static_cast<int>(strlen(mString));
    if (length > 0 && mnCursorIndex > 0)
    {
        // The + 1 moves the terminator along with the tail. For "abcd" with the cursor at 2, three
        // bytes move down to index 1, which gives "acd" with the cursor at 1.
        memmove(mString + mnCursorIndex - 1, mString + mnCursorIndex, static_cast<size_t>(length - mnCursorIndex + 1));
        --mnCursorIndex;
    }
    UpdateStringVisual();
}

void FEKeyboard::MoveCursor(int delta)
{
    mbIsFirstKey = false;
    // The cursor may stand on the terminator, that is behind the last character, so the upper
    // bound is the length itself.
    mnCursorIndex = std::clamp(mnCursorIndex + delta, 0, static_cast<int>(strlen(mString)));
    UpdateVisuals();
}

void FEKeyboard::ToggleCapsLock()
{
    if (mnMode == MODE_PROFILE_ENTRY)
        return;
    mbCaps = !mbCaps;
    // A pending shift is dropped so that GetCase follows caps lock alone after the toggle.
    mbShift = false;
    if (mnMode == MODE_FILENAME)
        mbCaps = true;
    UpdateVisuals();
}

void FEKeyboard::ToggleShift()
{
    mbShift = !mbShift;
    if (mnMode == MODE_FILENAME)
        mbShift = false;
    UpdateVisuals();
}

void FEKeyboard::ToggleSpecialCharacters()
{
    mbOnSpecialCharacters = !mbOnSpecialCharacters;
    if (mnMode != MODE_ALL_KEYS)
        mbOnSpecialCharacters = false;
    else
        PlaySound(UISND_FENNNEW_KBTYPE);
    UpdateVisuals();
}

// ---- drawing ----

bool FEKeyboard::IsDisabled(uint8_t c) const
{
    // UpdateVisuals passes what GetLetterMap returned, so a character the mode filters out arrives
    // as 0 and its key is shown as disabled.
    if (c == 0)
        return true;
    if (mnMode == MODE_ALPHANUMERIC || mnMode == MODE_ALPHANUMERIC_PASSWORD || mnMode == MODE_FILENAME)
        return IsSymbol(c);
    return mnMode == MODE_EMAIL && IsNotOkForEmail(c);
}

void FEKeyboard::UpdateVisuals()
{
    const bool korean = GetCurrentLanguage() == eLANGUAGE_KOREAN;
    for (int key = 0; key < kNumKeys; ++key)
    {
        // Captions and disable overlays come from the same lookup that typing uses, so a key shows
        // what it would enter now. Every change of case or page must therefore end up here.
        const uint8_t c = GetLetterMap(key);
        for (FEString *caption : {mpKeyName[key], mpKeyNameShadow[key]})
        {
            if (!caption)
                continue;
            if (korean)
            {
                const uint16_t wide[2] = {c, 0};
                FESetString(caption, wide);
                caption->Flags |= FF_DirtyCode;
            }
            else
                FEPrintf(caption, "%c", c);
        }
        if (mpKeyDisable[key])
            FEngSetScript(mpKeyDisable[key], IsDisabled(c) ? FE_SCRIPT_SHOW : FE_SCRIPT_HIDE, true);
    }
    FEngSetLanguageHash(FEngFindString(GetPackageName(), kShiftCaption), GetCase() ? kShiftUpperLabel : kShiftLowerLabel);
    UpdateStringVisual();
}

void FEKeyboard::UpdateStringVisual()
{
    if (!mpInputString)
        return;
    mpInputString->Flags |= FEOBJ_CODE_TEXT;
    if (mnMode == MODE_ALPHANUMERIC_PASSWORD)
    {
        // The mask is built in a separate buffer because mString is the request's text and must
        // keep the real characters.
        char hidden[64];
        FEngSNMakeHidden(hidden, sizeof(hidden), mString);
        FEPrintf(mpInputString, "%s", hidden);
        return;
    }
    uint16_t wide[kBufferSize];
    PackedStringToWideString(wide, kBufferSize, mString);
    const int length = static_cast<int>(GetStringLength(wide));
    const float maxWidth = static_cast<float>(mpInputString->MaxWidth);
    mnWindowStartIdx = 0;
    if (mpInputString->MaxWidth != 0)
    {
        // Moves the start forward until the rest of the text fits. With 20 characters of width 10
        // and a limit of 100, the start goes 0, 4, 8, 12, where 8 characters remain.
        while (mnWindowStartIdx < length && TextWidth(mpInputString, wide + mnWindowStartIdx) > maxWidth)
            mnWindowStartIdx += kWindowStep;
        // Moves the start back until the cursor is inside the window. In the same example a cursor
        // at 5 brings the start from 12 to 4.
        while (mnCursorIndex < mnWindowStartIdx)
            mnWindowStartIdx = std::max(mnWindowStartIdx - kWindowStep, 0);
        // Moving back can make the text too wide again, so characters are cut from the end of the
        // local copy. From start 4 that leaves 10 characters, 4 to 13, and mString is untouched.
        for (int end = length; end > mnWindowStartIdx && TextWidth(mpInputString, wide + mnWindowStartIdx) > maxWidth;)
            wide[--end] = 0;
    }
    // Steps of four can carry the start past the end of a short text, so it is limited before it
    // is used as an offset.
    mnWindowStartIdx = std::min(mnWindowStartIdx, length);
    FESetString(mpInputString, wide + mnWindowStartIdx);
    UpdateCursorPosition();
}

void FEKeyboard::UpdateCursorPosition()
{
    if (!mpCursorTestString || !mpInputString)
        return;
    mpCursorTestString->Flags |= FEOBJ_CODE_TEXT;
    char before[kCursorTestMax + 1];
    // The text in front of the cursor is put into a test string and measured, and its width gives
    // the cursor's distance from the left edge. Counting begins at the window start, since
    // characters before it are not drawn.
    const int start = std::min(mnWindowStartIdx, static_cast<int>(strlen(mString)));
    const int count = std::clamp(mnCursorIndex - start, 0, kCursorTestMax);
    memcpy(before, mString + start, static_cast<size_t>(count));
    before[count] = '\0';
    FEPrintf(mpCursorTestString, "%s", before);
    if (!mpCursor)
        return;
    float w = 0.0f, h = 0.0f;
    FEngGetSize(mpCursorTestString, w, h);
    const FEObjData *data = mpInputString->GetObjData();
    float x = 0.0f, y = 0.0f;
    // Read only to keep the cursor's y; the x value is replaced below.
    FEngGetTopLeft(mpCursor, x, y);
    FEngSetTopLeft(mpCursor, (data ? data->Pos.x : 0.0f) + w, y);
}

// ---- closing ----

void FEKeyboard::Dispose(bool cancelled)
{
    // A second press before the pop is carried out must not pop the opener as well.
    if (mbDisposed)
        return;
    mbDisposed = true;
    // A cancelled entry leaves an empty text, so a caller that reads it back regardless gets no
    // characters.
    if (cancelled)
        memset(mString, 0, kBufferSize);
    const FEPackage *parent = mThis ? mThis->pParentPackage : nullptr;
    if (cFEng::mInstance)
    {
        // The result message is queued before the pop, and the accepted text stays in the
        // request's buffer for the opener to read.
        cFEng::mInstance->QueueGameMessage(static_cast<uint32_t>(cancelled ? mnDeclineHash : mnAcceptHash),
                                           parent ? parent->GetName() : nullptr, 0xFF);
        cFEng::mInstance->QueuePackagePop(1);
    }
    if (gFEKeyboard == this)
        gFEKeyboard = nullptr;
    KeyboardActive = false;
}

void FEKeyboard::NotificationMessage(uint32_t msg, FEObject *object, uint32_t, uintptr_t)
{
    switch (msg)
    {
    case FE_MSG_BUTTON_PRESSED:
    {
        if (!object)
            break;
        const int key = IsKeyButton(object);
        // Covers both a button that is no character key and a key that types nothing in this mode;
        // either one gives the error sound and leaves the text alone.
        if (key >= 0 && GetLetterMap(key) != 0)
        {
            AppendLetter(key);
            PlaySound(UISND_FENNNEW_KBTYPE);
        }
        else
            PlaySound(UISND_COMMON_WRONG);
        break;
    }
    case FE_MSG_PAD_UP:
        PlaySound(UISND_COMMON_UP);
        break;
    case FE_MSG_PAD_DOWN:
        PlaySound(UISND_COMMON_DOWN);
        break;
    case FE_MSG_PAD_LEFT:
        PlaySound(UISND_COMMON_LEFT);
        break;
    case FE_MSG_PAD_RIGHT:
        PlaySound(UISND_COMMON_RIGHT);
        break;
    case kMsgLTrigger:
        MoveCursor(-1);
        break;
    case kMsgRTrigger:
        MoveCursor(1);
        break;
    case kMsgBackspace:
        AppendBackspace();
        PlaySound(UISND_FENNNEW_DELETE);
        break;
    case kMsgSpace:
        if (mnMode == MODE_PROFILE_ENTRY)
            PlaySound(UISND_COMMON_WRONG);
        else
        {
            AppendSpace();
            PlaySound(UISND_FENNNEW_KBTYPE);
        }
        break;
    case kMsgCapsLock:
        // In profile entry the toggle itself refuses, so caps lock stays on there: kept as the
        // system has it.
        if (mnMode != MODE_PROFILE_ENTRY ||
            (FEDatabase && (FEDatabase->FEGameMode & (eFE_GAME_MODE_ONLINE | eFE_GAME_MODE_LAN)) != 0))
        {
            ToggleCapsLock();
            PlaySound(UISND_FENNNEW_DELETE);
        }
        else
            PlaySound(UISND_COMMON_WRONG);
        break;
    case kMsgButton5:
        if (GetCurrentLanguage() != eLANGUAGE_KOREAN)
            ToggleSpecialCharacters();
        break;
    case FE_MSG_PAD_START:
        // Start does not accept an empty text in any mode. The keyboard's own package is told
        // instead and the screen stays open.
        if (mString[0] != '\0')
        {
            Dispose(false);
            PlaySound(UISND_FENNNEW_ENTER);
        }
        else if (cFEng::mInstance)
            cFEng::mInstance->QueuePackageMessage(kMsgEmptyText, GetPackageName(), nullptr);
        break;
    case FE_MSG_EXIT_COMPLETE:
        // Here only a file name has to be non-empty; the other modes close and accept an empty
        // text.
        if (!(mnMode == MODE_FILENAME && mString[0] == '\0'))
        {
            Dispose(false);
            PlaySound(UISND_FENNNEW_ENTER);
        }
        break;
    case FE_MSG_PAD_BACK:
        // An opener that passes kNoDecline as its decline message turns cancelling off, and the
        // back button then does nothing.
        if (mnDeclineHash != kNoDecline)
            Dispose(true);
        break;
    default:
        break;
    }
}
