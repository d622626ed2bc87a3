/*
 * Drives MenuScreen through BaseNotify, BaseNotifySound and the text input calls, and checks what
 * comes out the other side. A recording subclass stands at the end of that path, so a message that
 * MenuScreen drops or hands elsewhere shows up as a gap in its vectors. The construction test
 * builds small packages in memory and reads the handles left on their objects. The keyboard tests
 * also touch the globals gKeyboardManager and FEDatabase, which outlive a single test and so have
 * to be left as they were found.
 */
#include "ui/menu_screen.h"

#include "audio/jvx_sound.h"
#include "profile/fe_database_entry.h"
#include "support/fe_engine_fake.h"
#include "support/fng_writer.h"
#include "ui/fe_hash.h"
#include "ui/fe_object.h"
#include "ui/fe_package.h"
#include "ui/keyboard_edit_string.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace menu_screen_test
{
using namespace testsupport;

// A screen that records what reaches it and can answer sound messages its own way.
class MsRecordingScreen : public MenuScreen
{
  public:
    using MenuScreen::MenuScreen;
    // Does not call the base class, so the recorder sees the message and nothing else happens.
    // Only the latest param1 is kept, while messages pile up in order.
    void NotificationMessage(uint32_t msg, FEObject *, uint32_t param1, uintptr_t) override
    {
        notified.push_back(msg);
        lastParam1 = param1;
    }
    // The offer is logged before any decision, so a vetoed message still counts as asked. The veto
    // is tested before the own sound. Both fields start at 0, so with neither set a message of 0
    // would be vetoed.
    eMenuSoundTriggers NotifySoundMessage(uint32_t msg, eMenuSoundTriggers trigger) override
    {
        offered.push_back({msg, trigger});
        if (msg == vetoed)
            return UISND_NONE;
        if (msg == ownSound)
            return UISND_MAIN_MENU_ENTER;
        return MenuScreen::NotifySoundMessage(msg, trigger);
    }

    std::vector<uint32_t> notified;
    uint32_t lastParam1 = 0;
    // Pairs each message with the trigger the map proposed for it, not with the one the screen
    // answered.
    std::vector<std::pair<uint32_t, eMenuSoundTriggers>> offered;
    uint32_t vetoed = 0;
    uint32_t ownSound = 0;
};

struct MsTriggerCase
{
    const char *label;
    uint32_t msg;
    eMenuSoundTriggers trigger;
};

// Several rows pin mappings that do not follow the message's name, such as the down and right
// messages that play the up and left sounds. The six messages 0x610FB233 to 0x610FB238 share one
// trigger, and the row for 0x610FB239 fixes where that run ends. The last rows expect UISND_NONE
// for messages that have no trigger.
const MsTriggerCase kMsTriggerCases[] = {
    {"UISND_COMMON_DOWN plays up", FEHash("UISND_COMMON_DOWN"), UISND_COMMON_UP},
    {"SOUND_DOWN plays up", 0x480DF13F, UISND_COMMON_UP},
    {"SOUND_UP plays up", 0xB205316C, UISND_COMMON_UP},
    {"SOUND_RIGHT plays left", FEHash("SOUND_RIGHT"), UISND_COMMON_LEFT},
    {"SOUND_BUTTON0", 0x610FB233, UISND_COMMON_WRONG},
    {"SOUND_BUTTON1", 0x610FB234, UISND_COMMON_WRONG},
    {"SOUND_BUTTON2", 0x610FB235, UISND_COMMON_WRONG},
    {"SOUND_BUTTON3", 0x610FB236, UISND_COMMON_WRONG},
    {"SOUND_BUTTON4", 0x610FB237, UISND_COMMON_WRONG},
    {"SOUND_BUTTON5", 0x610FB238, UISND_COMMON_WRONG},
    {"SOUND_BUTTON6 plays nothing", 0x610FB239, UISND_NONE},
    {"SOUND_RAPSHEET_TEP", 0x3B7FF2AB, UISND_RAPSHEET_TEP},
    {"a trigger's own name", FEHash("UISND_COMMON_RIGHT"), UISND_COMMON_RIGHT},
    {"the first alias of 12", FEHash("UISND_COMMON_COOL_DOWN_FLIP"), UISND_COMMON_COOL_DOWN_FLIP},
    {"the second alias of 89", FEHash("UISND_BUSTED_SCREEN"), UISND_BUSTED_SCREEN},
    {"the last trigger", FEHash("UISND_RIV_BIO_LOGO_FLY_IN"), UISND_RIV_BIO_LOGO_FLY_IN},
    {"a message by hash alone", 0x4FB99CCE, UISND_CUST_PAINT_TYPE_LEFT},
    {"another by hash alone", 0xAAB576AB, UISND_JV_MSGR_OPEN},
    {"the count is no sound", FEHash("UISND_COMMON_MAX_NUM"), UISND_NONE},
    {"nor the misspelt name", FEHash("UISNN_HUD_ENGAGE_MAIL_POPUP"), UISND_NONE},
    {"pad messages have no sound", 0x72619778, UISND_NONE},
};

TEST(MsSoundTriggers, TheMapGivesEachMessageItsTrigger)
{
    for (const MsTriggerCase &c : kMsTriggerCases)
        EXPECT_EQ(GetMenuSoundTrigger(c.msg), c.trigger) << c.label;
    // No message at all plays the down sound.
    EXPECT_EQ(GetMenuSoundTrigger(FEHash("UISND_COMMON_UP")), UISND_COMMON_UP);
}

// Covers three kinds of message: one the map knows and the screen vetoes, one the map does not
// know and the screen gives a sound, and one left to the base class.
TEST(MsSoundTriggers, TheScreenMayVetoOrAddASound)
{
    ScreenConstructorData data{"Sound.fng", nullptr, 0};
    MsRecordingScreen screen(&data);
    screen.vetoed = 0xB205316C;
    screen.ownSound = 0x12345678;
    // Without the audio object nothing plays, but the screen is still asked.
    for (uint32_t msg : {0xB205316Cu, 0x12345678u, 0x480C9A58u})
        screen.BaseNotifySound(msg, nullptr, 0, 0);
    // The second pair shows that the screen is asked even when the map has found nothing:
    // 0x12345678 is offered with UISND_NONE. Without that, a screen could not add a sound of its
    // own.
    EXPECT_EQ(screen.offered, (std::vector<std::pair<uint32_t, eMenuSoundTriggers>>{
                                  {0xB205316C, UISND_COMMON_UP}, {0x12345678, UISND_NONE}, {0x480C9A58, UISND_COMMON_BACK}}));
    // Sound messages take their own route and must not turn up as ordinary notifications.
    EXPECT_TRUE(screen.notified.empty());
}

// With Controllers at 0 the scroll is dropped, but the next message still arrives with its param1
// of 3, so the filter is on the scroll and not on the package as a whole. With Controllers at 1
// the same scroll goes through.
TEST(MsNotify, TheMouseScrollReachesOnlyAPackageThatTakesPads)
{
    FEPackage package;
    ScreenConstructorData data{"Scroll.fng", &package, 0};
    MsRecordingScreen screen(&data);
    package.Controllers = 0;
    screen.BaseNotify(FE_MSG_MOUSE_SCROLL, nullptr, 0, 0);
    screen.BaseNotify(0x72619778, nullptr, 3, 0);
    EXPECT_EQ(screen.notified, (std::vector<uint32_t>{0x72619778}));
    EXPECT_EQ(screen.lastParam1, 3u);
    package.Controllers = 1;
    screen.BaseNotify(FE_MSG_MOUSE_SCROLL, nullptr, 0, 0);
    EXPECT_EQ(screen.notified, (std::vector<uint32_t>{0x72619778, FE_MSG_MOUSE_SCROLL}));
}

// Builds a package with two objects whose name hashes are the ones the screen looks for. Only the
// first object's type varies; the second starts as a copy and is then set to FE_Image, so it
// serves as the control when acceptType is something else. The caller owns the returned package
// and deletes it.
FEPackage *MsIconPackage(FngRecordingEngine &engine, uint32_t acceptType)
{
    FngPackage fng;
    FngObject accept;
    accept.type = acceptType;
    accept.guid = 1;
    accept.nameHash = 0x6B364F8B;
    FngObject back = accept;
    back.type = FE_Image;
    back.guid = 2;
    back.nameHash = 0x79354351;
    fng.objects = {accept, back};
    std::vector<uint8_t> bytes = fng.Write();
    return engine.LoadPackage(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
}

TEST(MsConstruction, ButtonIconsGetTheirTexturesAndTheArgumentIsKept)
{
    FngRecordingEngine engine;
    FEPackage *package = MsIconPackage(engine, FE_Image);
    ASSERT_NE(package, nullptr);
    int record = 0;
    ScreenConstructorData data{"Icons.fng", package, reinterpret_cast<intptr_t>(&record)};
    {
        // The inner scope ends the screen before the handles are read and before the package is
        // deleted, so the checks below show that the icons stay on the objects after the screen
        // has gone.
        MsRecordingScreen screen(&data);
        EXPECT_STREQ(screen.GetPackageName(), "Icons.fng");
        EXPECT_EQ(screen.GetPackage(), package);
    }
    EXPECT_EQ(package->FindObjectByGUID(1)->Handle, 0x5BCu);
    EXPECT_EQ(package->FindObjectByGUID(2)->Handle, 0x682u);
    // Changing the handle must also mark the object dirty.
    EXPECT_TRUE(package->FindObjectByGUID(2)->Flags & FF_DirtyCode);
    delete package;

    // Only images take the icons.
    FEPackage *groups = MsIconPackage(engine, FE_Group);
    ASSERT_NE(groups, nullptr);
    ScreenConstructorData other{"Other.fng", groups, 0};
    MsRecordingScreen screen(&other);
    // The group keeps its handle of 0 while the image beside it gets 0x682, so a wrong type skips
    // one object without stopping the other.
    EXPECT_EQ(groups->FindObjectByGUID(1)->Handle, 0u);
    EXPECT_EQ(groups->FindObjectByGUID(2)->Handle, 0x682u);
    EXPECT_EQ(screen.GetKeyboardCaptureStep(), 0);
    EXPECT_EQ(screen.GetTextInputObject(), nullptr);
    delete groups;
}

// Writes each call to a log that the test owns. The destructor writes too, so the log has to be
// alive when the object is deleted, whether that happens in FEngEndTextInput or with the screen.
class MsTextInput : public FEngTextInputObject
{
  public:
    explicit MsTextInput(std::vector<std::string> *log) : log(log) {}
    ~MsTextInput() override { log->push_back("deleted"); }
    void ReturnPressed() override { log->push_back("return"); }
    void EscapePressed() override { log->push_back("escape"); }
    void Notify(uint32_t msg) override { log->push_back("notify " + std::to_string(msg)); }
    std::vector<std::string> *log;
};

// Follows the capture step through 1, 2, 3 and back to 0. Attaching gives 1, the first tick gives
// 2, and the second tick gives 3 and turns capture on. Until then input is consumed without
// reaching the text input object.
TEST(MsKeyboard, CaptureStartsOnTheSecondTickAndEveryMessageIsTheTextInputs)
{
    ScreenConstructorData data{"Name.fng", nullptr, 0};
    MsRecordingScreen screen(&data);
    std::vector<std::string> log;
    screen.AttachTextInput(new MsTextInput(&log));
    EXPECT_EQ(screen.GetKeyboardCaptureStep(), 1);

    screen.BaseNotify(FE_MSG_TICK, nullptr, 0, 0); // swallowed
    EXPECT_EQ(screen.GetKeyboardCaptureStep(), 2);
    EXPECT_FALSE(gKeyboardManager.IsCapturing());
    screen.BaseNotify(FE_MSG_PAD_ACCEPT, nullptr, 0, 0); // consumed before capture
    EXPECT_TRUE(log.empty());

    screen.BaseNotify(FE_MSG_TICK, nullptr, 0, 0); // capture on, and the tick goes to the object
    EXPECT_EQ(screen.GetKeyboardCaptureStep(), 3);
    EXPECT_TRUE(gKeyboardManager.IsCapturing());
    screen.BaseNotify(FE_MSG_PAD_ACCEPT, nullptr, 0, 0);
    screen.BaseNotify(FE_MSG_PAD_BACK, nullptr, 0, 0);
    screen.BaseNotify(0x72619778, nullptr, 0, 0);
    // Accept and back arrive as ReturnPressed and EscapePressed; other messages, the tick
    // included, go to Notify with their number.
    EXPECT_EQ(log, (std::vector<std::string>{"notify " + std::to_string(FE_MSG_TICK), "return", "escape",
                                             "notify " + std::to_string(0x72619778u)}));
    EXPECT_TRUE(screen.notified.empty());

    // Ending the input deletes the object, stops capture and clears the manager's pointer. The
    // tick sent afterwards reaches the screen again, which proves that normal delivery has
    // resumed.
    screen.FEngEndTextInput();
    EXPECT_EQ(log.back(), "deleted");
    EXPECT_FALSE(gKeyboardManager.IsCapturing());
    EXPECT_EQ(gKeyboardManager.TextInputObject, nullptr);
    EXPECT_EQ(screen.GetKeyboardCaptureStep(), 0);
    screen.BaseNotify(FE_MSG_TICK, nullptr, 0, 0);
    EXPECT_EQ(screen.notified, (std::vector<uint32_t>{FE_MSG_TICK}));
}

// The log is declared outside the scope because the text input writes to it while the screen is
// being destroyed. The manager's global pointer must be cleared as well, or it would dangle.
TEST(MsKeyboard, TheScreenDeletesItsTextInputWhenItGoes)
{
    std::vector<std::string> log;
    {
        ScreenConstructorData data{"Name.fng", nullptr, 0};
        MsRecordingScreen screen(&data);
        screen.AttachTextInput(new MsTextInput(&log));
    }
    EXPECT_EQ(log, (std::vector<std::string>{"deleted"}));
    EXPECT_EQ(gKeyboardManager.TextInputObject, nullptr);
}

// The keyboard request lives in the front-end database; each test puts the database back.
class MsKeyboardRequest : public ::testing::Test
{
  protected:
    void SetUp() override { mSaved = FEDatabase; }
    void TearDown() override { FEDatabase = mSaved; }
    cFrontendDatabase *mSaved = nullptr;
};

TEST_F(MsKeyboardRequest, TheRequestIsFilledWithTheModeOfTheKeyboardType)
{
    ScreenConstructorData data{"Name.fng", nullptr, 0};
    MsRecordingScreen screen(&data);
    // Without a database there is nowhere to put the request, so it returns false and the edited
    // string reads as empty, not as a null pointer.
    FEDatabase = nullptr;
    EXPECT_FALSE(screen.FEngBeginTextInput(0, 2, "Rei", "Name", 12));
    EXPECT_STREQ(screen.FEngGetEditedString(), "");

    cFrontendDatabase database;
    FEDatabase = &database;
    // Indexed by keyboard type: type 2 gives mode 5, type 4 gives mode 4. Index 8 is sent as
    // 0xFFFFFFFF to show that a type out of range falls back to mode 1.
    const int modes[] = {0, 1, 5, 1, 4, 2, 3, 1, 1};
    for (uint32_t type = 0; type < std::size(modes); ++type)
    {
        screen.FEngBeginTextInput(0, type == 8 ? 0xFFFFFFFF : type, "Rei", "Name", 12);
        EXPECT_EQ(database.mFEKeyboardSettings.Mode, modes[type]) << type;
    }
    // A reference, so the later checks see what each new request writes.
    const FEKeyboardSettings &settings = database.mFEKeyboardSettings;
    EXPECT_EQ(static_cast<uint32_t>(settings.AcceptCallbackHash), FE_MSG_KEYBOARD_ACCEPT);
    EXPECT_EQ(static_cast<uint32_t>(settings.DeclineCallbackHash), FE_MSG_KEYBOARD_DECLINE);
    EXPECT_EQ(settings.DefaultTextHash, 0);
    EXPECT_EQ(settings.MaxTextLength, 12);
    EXPECT_STREQ(settings.Buffer, "Rei");
    EXPECT_STREQ(settings.Title, "Name");
    EXPECT_STREQ(screen.FEngGetEditedString(), "Rei");

    // Long texts are cut to 155 characters; a short title leaves no trace of a longer one.
    const std::string longText(300, 'x');
    // The length limit of 200 passed here does not raise the cut: 300 characters still come out as
    // 155.
    screen.FEngBeginTextInput(0, 1, longText.c_str(), longText.c_str(), 200);
    EXPECT_EQ(std::string(settings.Buffer), std::string(155, 'x'));
    EXPECT_EQ(std::string(settings.Title), std::string(155, 'x'));
    // A null initial text gives an empty buffer, replacing the 155 characters from the request
    // before.
    screen.FEngBeginTextInput(0, 1, nullptr, "T", 200);
    EXPECT_STREQ(settings.Buffer, "");
    EXPECT_STREQ(settings.Title, "T");
    // Starts at 1 because the T sits at index 0. Each byte after it must be zero, so a terminator
    // alone would not pass; the old title has to be wiped.
    for (size_t i = 1; i < sizeof(settings.Title); ++i)
        EXPECT_EQ(settings.Title[i], '\0') << i;
}
} // namespace menu_screen_test
