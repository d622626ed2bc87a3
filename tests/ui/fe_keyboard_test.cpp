// The on-screen keyboard over a written keyboard package, and the typed text entry.
#include "fe_screen_fixture.h"

#include "base/bprintf.h"
#include "base/bstring.h"
#include "profile/fe_database_entry.h"
#include "ui/fe_keyboard.h"
#include "ui/keyboard_edit_string.h"
#include "ui/language.h"

#include <cstring>
#include <memory>

namespace fe_keyboard_test
{
using namespace fe_screen_fixture;

constexpr const char *kPkg = "Keyboard_GC.fng";
// The text field is known by hash alone: KeyboardPackage creates the string under this value and
// Shown reads it back.
constexpr uint32_t kInput = 0xADDA7E89;
// Open hands both to the keyboard as callback hashes; the one found in OpenerMessages tells an
// accept from a decline.
constexpr uint32_t kAccept = 0xAAAA0001, kDecline = 0xAAAA0002;

// The formats pad the number to two digits, so 1 gives "KEY 01". The longest name, "KEY 01
// DISABLE", fits the 32 bytes with room to spare.
std::string Name(const char *format, int key)
{
    char name[32];
    bSNPrintf(name, sizeof(name), format, key);
    return name;
}

std::vector<uint8_t> KeyboardPackage()
{
    ScreenPackageBuilder b(kPkg);
    // The input string is 100 units wide. The scrolling test depends on that width: at 10 units a
    // character it shows ten.
    b.String(kInput, 0, 0, 0, 100).String("CURSOR_TEST_STRING", 0, 0).Image("BLINKER", 0, 0, 2, 20);
    // Object names count from 1 while FEKeyboard counts its keys from 0, which is why Press and
    // KeyDisabled add one.
    for (int key = 1; key <= FEKeyboard::kNumKeys; ++key)
    {
        b.Button(FEHashUpper(Name("KEY %.2d", key).c_str()));
        b.String(Name("KEYNUM %.2d", key), 0, 0).Image(Name("KEY %.2d DISABLE", key), 0, 0, 4, 4);
    }
    return b.Write();
}

// Puts a database of its own behind the global FEDatabase for the length of a test, so that
// settings written by Open, and the text the keyboard leaves in them, do not reach other tests.
class Keyboard : public ScreenTest
{
  protected:
    void SetUp() override
    {
        mSaved = FEDatabase;
        FEDatabase = &mDatabase;
    }
    void TearDown() override
    {
        // The keyboard goes first, while FEDatabase still points at the settings it was opened
        // with.
        keyboard.reset();
        FEDatabase = mSaved;
    }
    // Writes the settings before constructing the keyboard, which takes its mode, text, limit and
    // callbacks from them. A package that is still active is used again, so a test may call Open
    // repeatedly; after an accept or a decline has closed it, the package is pushed anew.
    FEKeyboard *Open(int mode, const char *text, int maxLength = 64, int decline = static_cast<int>(kDecline))
    {
        FEKeyboardSettings &settings = mDatabase.mFEKeyboardSettings;
        settings.Mode = mode;
        settings.MaxTextLength = maxLength;
        settings.AcceptCallbackHash = static_cast<int>(kAccept);
        settings.DeclineCallbackHash = decline;
        bSafeStrCpy(settings.Buffer, text, sizeof(settings.Buffer));
        FEPackage *package = mFE.feng.FindPackageActive(kPkg);
        if (!package)
            package = PushOver(kPkg, KeyboardPackage());
        data = ScreenConstructorData{kPkg, package, 0};
        // make_unique would otherwise construct the new keyboard before the assignment destroyed
        // the old one: two would exist at once, and the old destructor would run last.
        keyboard.reset();
        keyboard = std::make_unique<FEKeyboard>(&data);
        return keyboard.get();
    }
    // Takes the zero-based key, as GetLetterMap does: Press(15) sends the press of the button "KEY
    // 16", which types 'a' on the lower-case page.
    void Press(int key)
    {
        keyboard->NotificationMessage(FE_MSG_BUTTON_PRESSED, FEngFindObject(kPkg, FEHashUpper(Name("KEY %.2d", key + 1).c_str())),
                                      0, 0);
    }
    std::string Shown() { return mFE.Text(kPkg, kInput); }
    // A key counts as disabled when its DISABLE image is playing the show script.
    bool KeyDisabled(int key) { return Playing(kPkg, Name("KEY %.2d DISABLE", key + 1).c_str()) == FE_SCRIPT_SHOW; }

    cFrontendDatabase mDatabase;
    cFrontendDatabase *mSaved = nullptr;
    ScreenConstructorData data;
    std::unique_ptr<FEKeyboard> keyboard;
};

// No keyboard is opened here, so the colours must have their values without a constructor having
// set them.
TEST(KeyboardColours, AreSetAtStartUp)
{
    EXPECT_EQ(static_cast<uint32_t>(FEKeyboard::ButtonHighlight), 0xC8CFE9F2u);
    EXPECT_EQ(static_cast<uint32_t>(FEKeyboard::LetterHighlight), 0xFFFFFFFFu);
    EXPECT_EQ(static_cast<uint32_t>(FEKeyboard::ButtonIdle), 0x50549AC0u);
    EXPECT_EQ(static_cast<uint32_t>(FEKeyboard::LetterIdle), 0xFF323232u);
}

TEST_F(Keyboard, TheLetterMapByCaseAndMode)
{
    FEKeyboard *kb = Open(FEKeyboard::MODE_ALL_KEYS, "");
    EXPECT_EQ(kb->GetLetterMap(0), '1');
    EXPECT_EQ(kb->GetLetterMap(15), 'a');
    EXPECT_EQ(kb->GetLetterMap(44), '&');
    // "KEYNUM 16" is the label of key 15. It is read from the package to prove that opening and
    // toggling redraw the labels as well as change the map.
    EXPECT_EQ(mFE.Text(kPkg, FEHashUpper("KEYNUM 16")), "a");
    kb->ToggleCapsLock();
    EXPECT_EQ(kb->GetCase(), 1);
    EXPECT_EQ(kb->GetLetterMap(0), '/');
    EXPECT_EQ(kb->GetLetterMap(29), '>');
    EXPECT_EQ(mFE.Text(kPkg, FEHashUpper("KEYNUM 16")), "A");
    // Caps lock goes off first, so that the special characters are read from their lower-case
    // page.
    kb->ToggleCapsLock();
    kb->ToggleSpecialCharacters();
    EXPECT_EQ(kb->GetLetterMap(0), 0xFA) << "the accented page, code page 1252";
    EXPECT_EQ(kb->GetLetterMap(40), 0x9C);
    // A map value of 0 means that the key types nothing; its DISABLE image has to show the same.
    EXPECT_EQ(kb->GetLetterMap(7), 0);
    EXPECT_TRUE(KeyDisabled(7));

    // E-mail with caps: numeric-row and e-mail symbols show their lower-case key.
    kb = Open(FEKeyboard::MODE_EMAIL, "");
    kb->ToggleCapsLock();
    EXPECT_EQ(kb->GetLetterMap(7), '8');
    EXPECT_EQ(kb->GetLetterMap(13), '.');
    EXPECT_EQ(kb->GetLetterMap(14), '@');
    EXPECT_EQ(kb->GetLetterMap(29), 0) << "'>' is no e-mail character";
    EXPECT_TRUE(KeyDisabled(29));
    kb->ToggleCapsLock();
    EXPECT_EQ(kb->GetLetterMap(29), 0) << "nor is '!'";
    EXPECT_EQ(kb->GetLetterMap(14), '@');

    // File names: caps lock cannot be turned off, and symbols type nothing.
    kb = Open(FEKeyboard::MODE_FILENAME, "");
    EXPECT_TRUE(kb->IsCapsLock());
    kb->ToggleCapsLock();
    EXPECT_TRUE(kb->IsCapsLock());
    EXPECT_EQ(kb->GetLetterMap(15), 'A');
    EXPECT_EQ(kb->GetLetterMap(0), 0);
    kb->ToggleSpecialCharacters();
    EXPECT_FALSE(kb->IsOnSpecialCharacters());

    // Profile names: numeric-row symbols give their digit, others nothing, caps stays on.
    kb = Open(FEKeyboard::MODE_PROFILE_ENTRY, "");
    EXPECT_EQ(kb->GetLetterMap(0), '1');
    EXPECT_EQ(kb->GetLetterMap(13), 0);
    kb->NotificationMessage(0xC1A6F000, nullptr, 0, 0); // space
    EXPECT_STREQ(kb->GetText(), "");
}

TEST_F(Keyboard, TheFirstKeyReplacesTheInitialTextUnlessTheCursorMovedFirst)
{
    FEKeyboard *kb = Open(FEKeyboard::MODE_ALL_KEYS, "REI");
    EXPECT_EQ(kb->GetCursorIndex(), 3);
    // No cursor move came before this key, so 'a' replaces all three characters instead of
    // following them.
    Press(15);
    EXPECT_STREQ(kb->GetText(), "a");
    EXPECT_EQ(Shown(), "a");

    kb = Open(FEKeyboard::MODE_ALL_KEYS, "REI");
    // Moves the cursor from 3 to 2, which also ends the replacing: 'b' then goes in between 'E'
    // and 'I'.
    kb->NotificationMessage(0x5073EF13, nullptr, 0, 0); // PAD_LTRIGGER
    Press(16);
    EXPECT_STREQ(kb->GetText(), "REbI");
    kb->NotificationMessage(0xDB3D597C, nullptr, 0, 0); // BACKSPACE
    EXPECT_STREQ(kb->GetText(), "REI");
    // Moves are clamped to the text: from 2 by -10 gives 0, and later from 0 by 10 gives 3, the
    // length.
    kb->MoveCursor(-10);
    EXPECT_EQ(kb->GetCursorIndex(), 0);
    kb->AppendBackspace();
    EXPECT_STREQ(kb->GetText(), "REI") << "nothing before the cursor";
    kb->MoveCursor(10);
    EXPECT_EQ(kb->GetCursorIndex(), 3);
    kb->NotificationMessage(0xC1A6F000, nullptr, 0, 0);
    EXPECT_STREQ(kb->GetText(), "REI ");
}

TEST_F(Keyboard, ATextAtTheLongestTakesNoMore)
{
    const std::string full(FEKeyboard::kMaxLength, 'x');
    FEKeyboard *kb = Open(FEKeyboard::MODE_ALL_KEYS, full.c_str(), 500);
    EXPECT_EQ(kb->GetMaxLength(), 155) << "the buffer's last byte is the terminator";
    // Without this move the key would replace the whole text and prove nothing. With the cursor at
    // 85 it is a true insertion, and it must be refused because no character may be pushed out at
    // the end.
    kb->MoveCursor(-70);
    Press(15);
    EXPECT_EQ(std::string(kb->GetText()), full);
    EXPECT_EQ(mDatabase.mFEKeyboardSettings.Buffer[155], '\0');

    // One character below the limit there is room for one more: the cursor moves from 154 to 150,
    // 'b' lands there and the last 'x' shifts to index 154.
    kb = Open(FEKeyboard::MODE_ALL_KEYS, std::string(154, 'x').c_str(), 500);
    kb->MoveCursor(-4);
    Press(16);
    EXPECT_EQ(strlen(kb->GetText()), 155u);
    EXPECT_EQ(kb->GetText()[150], 'b');
    EXPECT_EQ(kb->GetText()[154], 'x');

    // Keys 0 to 3 type '1' to '4'; the limit of 3 drops the fourth.
    kb = Open(FEKeyboard::MODE_ALL_KEYS, "", 3);
    for (int key : {0, 1, 2, 3})
        Press(key);
    EXPECT_STREQ(kb->GetText(), "123");
}

TEST_F(Keyboard, AWideTextScrollsItsWindowInStepsOfFour)
{
    // 30 characters of 10 units in a box of 100: the window starts where the rest fits.
    const std::string text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
    FEKeyboard *kb = Open(FEKeyboard::MODE_ALL_KEYS, text.c_str());
    kb->UpdateStringVisual();
    EXPECT_EQ(kb->GetWindowStart(), 20);
    EXPECT_EQ(Shown(), "UVWXYZ0123");
    // The cursor goes from 30 to 20, exactly the window's first character, so it is still in view
    // and nothing scrolls.
    kb->MoveCursor(-10);
    EXPECT_EQ(kb->GetWindowStart(), 20);
    // At 19 the cursor is left of the window, which steps back by four, from 20 to 16.
    kb->MoveCursor(-1);
    EXPECT_EQ(kb->GetWindowStart(), 16);
    EXPECT_EQ(Shown(), "QRSTUVWXYZ") << "cut to the box";
    // At 11 one step is not enough: 16 goes to 12, still past the cursor, and then to 8.
    kb->MoveCursor(-8);
    EXPECT_EQ(kb->GetWindowStart(), 8);
    EXPECT_EQ(mFE.Text(kPkg, FEHashUpper("CURSOR_TEST_STRING")), "IJK") << "from the window to the cursor";
}

TEST_F(Keyboard, StartAcceptsBackDeclinesAndMinusOneForbidsBack)
{
    FEKeyboard *kb = Open(FEKeyboard::MODE_ALL_KEYS, "");
    // Drops whatever opening the keyboard logged, so that the checks below see only the effect of
    // the start button.
    mFE.rig.ClearLogs();
    kb->NotificationMessage(FE_MSG_PAD_START, nullptr, 0, 0);
    EXPECT_TRUE(OpenerMessages().empty()) << "an empty text is not accepted";
    EXPECT_EQ(mFE.Top(), kPkg);
    EXPECT_TRUE(KeyboardActive);

    Press(15);
    kb->NotificationMessage(FE_MSG_PAD_START, nullptr, 0, 0);
    // The second press comes after the keyboard has closed, while the object still exists; it must
    // not send the accept message again.
    kb->NotificationMessage(FE_MSG_PAD_START, nullptr, 0, 0);
    EXPECT_EQ(OpenerMessages(), (std::vector<uint32_t>{kAccept})) << "once";
    EXPECT_EQ(mFE.Top(), kOpener);
    EXPECT_STREQ(mDatabase.mFEKeyboardSettings.Buffer, "a");
    EXPECT_FALSE(KeyboardActive);
    EXPECT_EQ(gFEKeyboard, nullptr);

    mFE.rig.ClearLogs();
    kb = Open(FEKeyboard::MODE_ALL_KEYS, "SECRET");
    kb->NotificationMessage(FE_MSG_PAD_BACK, nullptr, 0, 0);
    EXPECT_EQ(OpenerMessages(), (std::vector<uint32_t>{kDecline}));
    EXPECT_STREQ(mDatabase.mFEKeyboardSettings.Buffer, "") << "cleared when cancelled";

    mFE.rig.ClearLogs();
    // With -1 as the decline hash the back button sends nothing and leaves the keyboard on top,
    // its text unsent.
    kb = Open(FEKeyboard::MODE_ALL_KEYS, "KEEP", 64, -1);
    kb->NotificationMessage(FE_MSG_PAD_BACK, nullptr, 0, 0);
    EXPECT_TRUE(OpenerMessages().empty());
    EXPECT_EQ(mFE.Top(), kPkg);
    // The refused back left the package active, so this Open builds its keyboard over the same
    // package.
    kb = Open(FEKeyboard::MODE_FILENAME, "", 64);
    kb->NotificationMessage(FE_MSG_EXIT_COMPLETE, nullptr, 0, 0);
    EXPECT_TRUE(OpenerMessages().empty()) << "no empty file name";
}

TEST_F(Keyboard, APasswordIsShownMaskedAndWipedOnceRead)
{
    FEKeyboard *kb = Open(FEKeyboard::MODE_ALPHANUMERIC_PASSWORD, "");
    for (int key : {15, 16, 0})
        Press(key);
    EXPECT_EQ(Shown(), "***");
    EXPECT_EQ(kb->GetLetterMap(13), 0) << "no symbols in a password";
    kb->NotificationMessage(FE_MSG_PAD_START, nullptr, 0, 0);
    char read[32];
    EXPECT_EQ(FEngReadEditedString(read, sizeof(read)), 3);
    EXPECT_STREQ(read, "ab1");
    // Looks at every byte, since a terminator at the front alone would leave the rest of the
    // password in memory.
    for (char c : mDatabase.mFEKeyboardSettings.Buffer)
        ASSERT_EQ(c, '\0');

    // Any other mode keeps the text for the opener to read again.
    strcpy(mDatabase.mFEKeyboardSettings.Buffer, "NAME");
    // The mode in the settings decides whether reading wipes the buffer, so this half sets it
    // directly and opens no keyboard.
    mDatabase.mFEKeyboardSettings.Mode = FEKeyboard::MODE_ALPHANUMERIC;
    // The size counts the terminator: 3 leaves room for "NA".
    FEngReadEditedString(read, 3);
    EXPECT_STREQ(read, "NA");
    EXPECT_STREQ(mDatabase.mFEKeyboardSettings.Buffer, "NAME");
}

// ---- typed text entry ----

class EditScreen : public MenuScreen
{
  public:
    using MenuScreen::MenuScreen;
    // Keeps the messages that BaseNotify passes on, which is how the tests see an edit end in
    // accept or decline.
    void NotificationMessage(uint32_t msg, FEObject *, uint32_t, uintptr_t) override { got.push_back(msg); }
    std::vector<uint32_t> got;
};

// Runs an edit in a field 50 units wide, which holds five characters including the caret.
class TextEntry : public ScreenTest
{
  protected:
    void SetUp() override
    {
        package = PushOver("Name.fng", ScreenPackageBuilder("Name.fng").String("FIELD", 0, 0, 0, 50).Write());
        data = ScreenConstructorData{"Name.fng", package, 0};
        screen = std::make_unique<EditScreen>(&data);
        field = FEngFindString("Name.fng", FEHashUpper("FIELD"));
    }
    void TearDown() override
    {
        screen.reset();
        // gKeyboardManager is global, so a capture left running would carry over into the next
        // test.
        gKeyboardManager.EndCapture();
    }
    // Starts the edit before attaching the object that shows it, then ticks the screen twice.
    // After that the capture is on and the blink count stands at 0, where the caret test begins to
    // count.
    void Attach(const char *initial, unsigned int mode)
    {
        gKeyboardManager.BeginEdit(initial, mode, 20);
        screen->AttachTextInput(new FEngTextInputObject(field, screen.get()));
        for (int i = 0; i < 2; ++i)
            screen->BaseNotify(FE_MSG_TICK, nullptr, 0, 0);
        ASSERT_TRUE(gKeyboardManager.IsCapturing());
    }
    std::string Field() { return mFE.Text("Name.fng", FEHashUpper("FIELD")); }

    FEPackage *package = nullptr;
    ScreenConstructorData data;
    std::unique_ptr<EditScreen> screen;
    FEString *field = nullptr;
};

TEST_F(TextEntry, TheCaretBlinksAndTheEndOfTheTextStaysInView)
{
    Attach("ABCDEFG", 0);
    EXPECT_EQ(Field(), "DEFG|") << "the field holds 5 characters: leading ones give way";
    auto ticks = [&](int n) {
        for (int i = 0; i < n; ++i)
            screen->BaseNotify(FE_MSG_TICK, nullptr, 0, 0);
    };
    ticks(44);
    EXPECT_EQ(Field(), "DEFG|") << "the caret for counts 0 to 44";
    ticks(1);
    EXPECT_EQ(Field(), "DEFG ");
    ticks(44);
    EXPECT_EQ(Field(), "DEFG ") << "a space for 45 to 89";
    ticks(1);
    EXPECT_EQ(Field(), "DEFG|") << "the count wraps after 89";
    // The new character joins the whole text, including the leading letters the field has no room
    // to show.
    EXPECT_TRUE(gKeyboardManager.AddChar('H'));
    EXPECT_STREQ(gKeyboardManager.GetEditedString(), "ABCDEFGH");
}

TEST_F(TextEntry, ReturnAcceptsEscapeRestoresAndModeSixRefusesEmpty)
{
    Attach("RACER", KeyboardEditString::kModeNotEmpty);
    gKeyboardManager.DeleteChar();
    EXPECT_STREQ(gKeyboardManager.GetEditedString(), "RACE");
    screen->BaseNotify(FE_MSG_PAD_BACK, nullptr, 0, 0);
    // The exact match also shows that neither the ticks from Attach nor the back message itself
    // reached the handler.
    EXPECT_EQ(screen->got, (std::vector<uint32_t>{FE_MSG_KEYBOARD_DECLINE}));
    EXPECT_EQ(Field(), "RACER") << "the text from before the edit";
    EXPECT_EQ(screen->GetTextInputObject(), nullptr);
    EXPECT_FALSE(gKeyboardManager.IsCapturing());

    Attach("", KeyboardEditString::kModeNotEmpty);
    // The refused accept leaves the edit attached and running, so 'Z' can still be typed and
    // accepted.
    screen->BaseNotify(FE_MSG_PAD_ACCEPT, nullptr, 0, 0);
    EXPECT_NE(screen->GetTextInputObject(), nullptr) << "mode 6 refuses an empty text";
    gKeyboardManager.AddChar('Z');
    screen->BaseNotify(FE_MSG_BUTTON_PRESSED, nullptr, 0, 0);
    // Only the last message is compared, because the decline from the first half is still in the
    // log.
    EXPECT_EQ(screen->got.back(), FE_MSG_KEYBOARD_ACCEPT);
    EXPECT_EQ(Field(), "Z");
    EXPECT_EQ(screen->GetTextInputObject(), nullptr);
}

TEST_F(TextEntry, ModeFiveShowsTheTextMasked)
{
    Attach("PIN", KeyboardEditString::kModeMasked);
    // The mask covers the text but not the caret, and the edited string underneath stays readable.
    EXPECT_EQ(Field(), "***|");
    char shown[8];
    gKeyboardManager.GetStringForDisplay(shown, sizeof(shown));
    EXPECT_STREQ(shown, "***");
    EXPECT_STREQ(gKeyboardManager.GetEditedString(), "PIN");
    screen->FEngEndTextInput();
    EXPECT_STREQ(gKeyboardManager.EditStringPacked, "") << "ending the capture clears the buffers";
}
} // namespace fe_keyboard_test
