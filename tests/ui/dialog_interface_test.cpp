// Dialog boxes over the real package queue: the packages they push, their layout, their answers.
#include "fe_screen_fixture.h"

#include "audio/jvx_sound.h"
#include "base/bstring.h"
#include "main/game_flow.h"
#include "main/timer.h"
#include "profile/fe_database_entry.h"
#include "support/language_writer.h"
#include "ui/dialog_interface.h"
#include "ui/language.h"

#include <cstring>
#include <memory>

namespace dialog_interface_test
{
using namespace fe_screen_fixture;

constexpr uint32_t kBlurb = 0x1E2640FA;
// kButtons[i] and kTexts[i] belong together, as the button and the caption at position i.
constexpr uint32_t kButtons[3] = {0xB8A7C6CC, 0xB8A7C6CD, 0xB8A7C6CE};
constexpr uint32_t kTexts[3] = {0xF9363F30, 0xFB8B67D1, 0xFDE09072};
constexpr uint32_t kFrame = 0x07F9DCA9;
// Message ids that Sizes picks out of the delivered log, one for each dialog size.
constexpr uint32_t kSmall = 0x79B0C1C7, kMedium = 0xA13ADCAF, kLarge = 0x792BC959;
constexpr uint32_t kBodyFont = 0x545570C6;
// The answers differ, so the message the parent receives tells which button was chosen. The
// countdown test uses kMaybe as its cancel message.
constexpr uint32_t kYes = 0xD05FC3A3, kNo = 0x34DC1BCF, kMaybe = 0x1234;
constexpr uint32_t kLabel = 0x5151AAAA;

// The dialog packages in the fixture all get this content under different names, so the object
// hashes hold in whichever one is shown.
std::vector<uint8_t> DialogPackage(const std::string &name)
{
    ScreenPackageBuilder b(name);
    b.String(kBlurb, 0, 0).String("HEADER_TEXT", 0, 0).Image("TITLE_ICON", 0, 0, 8, 8);
    b.Image("BACKGROUND_ICON", 0, 0, 8, 8).Image(kFrame, 0, 0, 8, 8);
    for (int i = 0; i < 3; ++i)
        b.Button(kButtons[i]).String(kTexts[i], 0, 0);
    return b.Write();
}

// DialogInterface keeps one current config behind static calls, and the tests work through it.
// Show fills a config and opens the dialog, Build makes a screen from the current config, the
// tests hand messages to that screen directly, and Close destroys it. The parent hears the answer
// only after that last step, and hears 0 if the dialog was replaced or ended without one.
class DialogBoxes : public ScreenTest
{
  protected:
    void SetUp() override
    {
        for (const char *name : {"Dialog.fng", "InGameDialog.fng", "OL_Dialog.fng", "OL_Dialog_Stacked_Buttons.fng",
                                 "Custom.fng"})
            mFE.rig.AddPackage(name, DialogPackage(name));
        mFE.rig.AddPackage(kOpener, ScreenPackageBuilder(kOpener).Write());
        // The opener is pushed with all eight pad bits and serviced at once, so it is in place
        // before a test names it as a dialog's parent.
        mFE.feng.QueuePackagePush(kOpener, 0, 0xFF, false);
        mFE.Service();
        // The tests change three globals, so their values are kept here. The database pointer goes
        // to a record the fixture owns, which lets a test set the player's port.
        mSavedDatabase = FEDatabase;
        FEDatabase = &mDatabase;
        mSavedClock = RealTimer;
        mSavedState = TheGameFlowManager.GetState();
    }
    void TearDown() override
    {
        // The screen goes first, while its package and the fixture's database are still in place,
        // because its end can send a message to the parent.
        screen.reset();
        // The dialog on screen is closed so that the next test starts with none.
        DialogInterface::DismissDialog(DialogInterface::GetCurrentConfig().DialogHandle);
        mFE.Clear();
        // The pointer must not stay on mDatabase, which is destroyed with the fixture.
        FEDatabase = mSavedDatabase;
        RealTimer = mSavedClock;
        TheGameFlowManager.SetState(mSavedState);
    }
    // The screen the factory would build for the dialog just pushed.
    feDialogScreen *Build()
    {
        // A reference to the interface's own record, not a copy. Its address becomes the screen's
        // constructor argument, the same value the package queue carries for Dialog.fng.
        const feDialogConfig &config = DialogInterface::GetCurrentConfig();
        // Servicing first lets queued pushes and pops take effect before FindPackage looks for the
        // dialog.
        mFE.Service();
        data = ScreenConstructorData{config.DialogPackage, mFE.feng.FindPackage(config.DialogPackage),
                                     reinterpret_cast<intptr_t>(&config)};
        // Build returns a value, so a fatal ASSERT cannot be used here. The failure is recorded,
        // and the null check keeps UseFont away from a missing package.
        EXPECT_NE(data.pPackage, nullptr);
        if (data.pPackage)
            UseFont(data.pPackage);
        // The new screen is constructed before the one already held is destroyed, so a test that
        // builds several calls Close in between to keep them apart.
        screen = std::make_unique<feDialogScreen>(&data);
        return screen.get();
    }
    // The caption hashes are 0x11, 0x22 and 0x33, so button i can be checked as 0x11 * (i + 1).
    // The dialog is not dismissable, and a null package leaves the choice to the interface. The
    // handle returned is the one DismissDialog takes.
    int Show(int buttons, const char *text = "ANSWER?", const char *package = nullptr)
    {
        feDialogConfig config;
        config.ParentPackage = kOpener;
        config.DialogPackage = package;
        config.NumButtons = buttons;
        config.Button1TextHash = 0x11;
        config.Button2TextHash = 0x22;
        config.Button3TextHash = 0x33;
        config.Button1PressedMessage = kYes;
        config.Button2PressedMessage = kNo;
        config.Button3PressedMessage = kMaybe;
        config.DialogCancelledMessage = dialog_message_cancelled;
        bSafeStrCpy(config.BlurbString, text, sizeof(config.BlurbString));
        return DialogInterface::ShowDialog(&config);
    }
    // Searches the package of the current config, so it has to be called while the dialog meant is
    // still the current one.
    FEObject *Obj(uint32_t hash) { return FEngFindObject(DialogInterface::GetCurrentConfig().DialogPackage, hash); }
    std::vector<std::string> Sizes()
    {
        // The size message may still be queued after Build, so it is delivered before the log is
        // read. Emptying the logs afterwards makes another call report just what came since.
        mFE.Service();
        std::vector<std::string> sizes;
        for (const FERig::Recorded &r : mFE.rig.delivered)
            if (r.msgID == kSmall || r.msgID == kMedium || r.msgID == kLarge)
                sizes.push_back(r.msgID == kSmall ? "small" : r.msgID == kMedium ? "medium" : "large");
        mFE.rig.ClearLogs();
        return sizes;
    }
    // The screen goes as the pop's unload would take it.
    void Close() { screen.reset(); }

    cFrontendDatabase mDatabase;
    cFrontendDatabase *mSavedDatabase = nullptr;
    Timer mSavedClock;
    GameFlowState mSavedState = GAMEFLOW_STATE_NONE;
    ScreenConstructorData data;
    std::unique_ptr<feDialogScreen> screen;
};

TEST_F(DialogBoxes, TheKeywordsNameTheirPackagesAndTheRecordIsTheArgument)
{
    // Null, an empty string and "3button" all lead to the common package. A name that is no
    // keyword, such as Custom.fng, is taken as the package name itself.
    const std::pair<const char *, std::string> cases[] = {{nullptr, "Dialog.fng"},
                                                          {"", "Dialog.fng"},
                                                          {"animating", "OL_Dialog.fng"},
                                                          {"3button", "Dialog.fng"},
                                                          {"3buttons_stacked", "OL_Dialog_Stacked_Buttons.fng"},
                                                          {"Custom.fng", "Custom.fng"}};
    // Handles start above 0, which leaves 0 to mean that no dialog is open.
    int last = 0;
    for (const auto &[keyword, package] : cases)
    {
        // Nothing is dismissed inside the loop: each Show replaces the dialog before it, even when
        // two cases in a row use the same package.
        const int handle = Show(1, "X", keyword);
        EXPECT_GT(handle, last) << "handles are never reused";
        last = handle;
        EXPECT_EQ(mFE.Top(), package) << (keyword ? keyword : "null");
        // Only the factory's dialog rows keep an argument (and get a screen).
        if (package == "Dialog.fng")
            EXPECT_EQ(mFE.Arg(mFE.NumPackages() - 1), reinterpret_cast<intptr_t>(&DialogInterface::GetCurrentConfig()));
        EXPECT_EQ(mFE.Count(package), 1) << "the one before was popped";
    }
    // The last dialog is closed before the flow state changes. The same null keyword then selects
    // the in-game package.
    DialogInterface::DismissDialog(last);
    mFE.Service();
    TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
    Show(1);
    EXPECT_EQ(mFE.Top(), "InGameDialog.fng");
}

TEST_F(DialogBoxes, ASecondDialogSendsZeroToTheFirstsParent)
{
    Show(2);
    Build();
    // Emptied here so that the messages checked below belong to the replacement alone.
    mFE.rig.ClearLogs();
    Show(1);
    EXPECT_EQ(mFE.Count("Dialog.fng"), 1);
    // The first screen outlives its dialog until this call. It was given no answer, so the parent
    // must find a single 0.
    Close();
    EXPECT_EQ(OpenerMessages(), (std::vector<uint32_t>{0u}));
    bool broadcast = false;
    for (const FERig::Recorded &r : mFE.rig.delivered)
        broadcast = broadcast || r.msgID == FE_MSG_DIALOG_DISMISSED;
    EXPECT_TRUE(broadcast);
    // Two dialogs have been shown and handles grow from above 0, so the current one is at least 2
    // and 1 can only name an older one.
    DialogInterface::DismissDialog(1); // stale: nothing
    EXPECT_NE(DialogInterface::GetCurrentConfig().DialogHandle, 0);
}

TEST_F(DialogBoxes, ButtonCountsLayTheDialogOut)
{
    for (int buttons = 0; buttons <= 3; ++buttons)
    {
        Show(buttons);
        Build();
        for (int i = 0; i < 3; ++i)
        {
            // Two separate flags are checked: an unused button is both hidden and ignored, a used
            // one neither.
            const bool used = i < buttons;
            EXPECT_EQ((Obj(kButtons[i])->Flags & FEOBJ_HIDDEN) == 0, used) << buttons << " " << i;
            EXPECT_EQ((Obj(kButtons[i])->Flags & FF_IgnoreButton) == 0, used) << buttons << " " << i;
            // A used caption holds a label hash and an unused one an empty text: with two buttons,
            // index 1 has 0x22 and index 2 shows nothing.
            FEString *caption = static_cast<FEString *>(Obj(kTexts[i]));
            if (used)
                EXPECT_EQ(caption->LabelHash, 0x11u * (i + 1));
            else
                EXPECT_EQ(mFE.Text("Dialog.fng", kTexts[i]), "");
        }
        // The frame belongs to the buttons and disappears only when there are none.
        EXPECT_EQ((Obj(kFrame)->Flags & FEOBJ_HIDDEN) != 0, buttons == 0);
        EXPECT_EQ(mFE.Text("Dialog.fng", kBlurb), "ANSWER?");
        Close();
    }
}

TEST_F(DialogBoxes, TheTextsLengthTimesTheLineHeightPicksTheSize)
{
    // The fixture's font is altered in place, so its hash and height are put back at the end.
    FEngFont *font = mFont.Font();
    const unsigned int savedHash = font->FontHash;
    const float savedHeight = font->Height;
    font->FontHash = kBodyFont;
    struct Case
    {
        float height;
        size_t length;
        const char *size;
    };
    // The products decide: 22 * 99 = 2178 is small and 22 * 100 = 2200 medium, while 22 * 199 =
    // 4378 is medium and 22 * 200 = 4400 large. The two limits therefore lie within these gaps.
    const Case cases[] = {{24, 100, "medium"}, {22, 99, "small"}, {22, 100, "medium"},
                          {22, 199, "medium"}, {22, 200, "large"}, {24, 300, "large"}};
    for (const Case &c : cases)
    {
        font->Height = c.height;
        Show(1, std::string(c.length, 'x').c_str());
        // Showing this dialog replaces the one from the round before. That traffic is delivered
        // and dropped first, so Sizes reports only what the new screen sends.
        mFE.Service();
        mFE.rig.ClearLogs();
        Build();
        EXPECT_EQ(Sizes(), (std::vector<std::string>{c.size})) << c.height << " x " << c.length;
        Close();
    }
    font->FontHash = savedHash;
    font->Height = savedHeight;
}

TEST_F(DialogBoxes, TheChosenButtonIsTheAnswerQueuedWhenTheScreenGoes)
{
    Show(3);
    Build();
    // This message puts the focus on the default button, here the first.
    screen->NotificationMessage(FE_MSG_INIT_COMPLETE, nullptr, 0, 0);
    EXPECT_EQ(FEngGetCurrentButton("Dialog.fng")->NameHash, kButtons[0]);
    // The third argument is the port. The value 2 has to come back as the control mask of the
    // answer.
    screen->NotificationMessage(0x1B91EBF4, nullptr, 2, 0); // "SetControllerPort"
    screen->NotificationMessage(FE_MSG_PAD_DOWN, Obj(kButtons[0]), 0, 0);
    EXPECT_EQ(FEngGetCurrentButton("Dialog.fng")->NameHash, kButtons[1]);
    // The move down permits one sound. The first request uses it up, so the same request again is
    // silenced.
    EXPECT_EQ(screen->NotifySoundMessage(FE_MSG_SOUND_RIGHT, UISND_COMMON_LEFT), UISND_COMMON_LEFT);
    EXPECT_EQ(screen->NotifySoundMessage(FE_MSG_SOUND_RIGHT, UISND_COMMON_LEFT), UISND_NONE) << "the focus stayed";
    EXPECT_EQ(screen->NotifySoundMessage(FE_MSG_SOUND_BACK, UISND_COMMON_BACK), UISND_NONE) << "not dismissable";
    screen->NotificationMessage(FE_MSG_PAD_BACK, nullptr, 0, 0);
    EXPECT_NE(DialogInterface::GetCurrentConfig().DialogHandle, 0);
    // The press ends the dialog at once, so the handle is 0 while the screen still exists. The
    // answer is held back until the screen is destroyed, which is why the parent's messages are
    // checked on both sides of Close.
    screen->NotificationMessage(FE_MSG_BUTTON_PRESSED, Obj(kButtons[1]), 0, 0);
    EXPECT_EQ(DialogInterface::GetCurrentConfig().DialogHandle, 0);
    mFE.rig.ClearLogs();
    EXPECT_TRUE(OpenerMessages().empty()) << "nothing before the screen goes";
    Close();
    EXPECT_EQ(OpenerMessages(), (std::vector<uint32_t>{kNo}));
    for (const FERig::Recorded &r : mFE.rig.notifications)
        if (r.msgID == kNo)
            EXPECT_EQ(r.controlMask, 2u) << "with the port the package reported";
    EXPECT_EQ(mFE.Count("Dialog.fng"), 0);
}

// Up and down walk the buttons there are: up from the second reaches the first only in a
// three-button dialog.
TEST_F(DialogBoxes, UpAndDownMoveTheFocusAsTheButtonCountAllows)
{
    // from and to are button indexes counted from 0. Up does not wrap: from the first button it
    // stays there.
    const struct
    {
        int buttons;
        int from;
        uint32_t msg;
        int to;
    } cases[] = {{3, 1, FE_MSG_PAD_UP, 0},  {2, 1, FE_MSG_PAD_UP, 1},   {3, 2, FE_MSG_PAD_UP, 1},
                 {3, 0, FE_MSG_PAD_UP, 0},  {3, 0, FE_MSG_PAD_DOWN, 1}, {3, 1, FE_MSG_PAD_DOWN, 2},
                 {2, 0, FE_MSG_PAD_DOWN, 1}};
    for (const auto &c : cases)
    {
        Show(c.buttons);
        Build();
        screen->NotificationMessage(FE_MSG_INIT_COMPLETE, nullptr, 0, 0);
        // The starting focus is set after the init message, because that message places the focus
        // itself and would undo an earlier choice.
        FEngSetCurrentButton("Dialog.fng", kButtons[c.from]);
        screen->NotificationMessage(c.msg, Obj(kButtons[c.from]), 0, 0);
        EXPECT_EQ(FEngGetCurrentButton("Dialog.fng")->NameHash, kButtons[c.to])
            << c.buttons << " buttons, from " << c.from << (c.msg == FE_MSG_PAD_UP ? " up" : " down");
        Close();
    }
}

// The header names the title's kind; an alert's is another while racing.
TEST_F(DialogBoxes, TheHeaderFollowsTheTitleAndWhetherARaceRuns)
{
    // Info keeps its header in both states and alert changes. A fatal error outside a race shares
    // the alert's header.
    const struct
    {
        eDialogTitle title;
        bool racing;
        uint32_t header;
    } cases[] = {{dialog_info, false, 0xDBE419D4},       {dialog_info, true, 0xDBE419D4},
                 {dialog_alert, false, 0x6FD91524},      {dialog_alert, true, 0x2BD146D3},
                 {dialog_fatalerror, false, 0x6FD91524}, {dialog_confirmation, true, 0x60249A74}};
    for (const auto &c : cases)
    {
        // mSavedState stands for not racing, so the test relies on no race running when it starts.
        TheGameFlowManager.SetState(c.racing ? GAMEFLOW_STATE_RACING : mSavedState);
        feDialogConfig config;
        config.ParentPackage = kOpener;
        // The package is named outright because a null one would become InGameDialog.fng while
        // racing, and all rounds should use the same one.
        config.DialogPackage = "Dialog.fng";
        config.Title = c.title;
        config.NumButtons = 1;
        DialogInterface::ShowDialog(&config);
        Build();
        EXPECT_EQ(static_cast<FEString *>(Obj(0x42ADB44C))->LabelHash, c.header)
            << "title " << int(c.title) << (c.racing ? " racing" : "");
        Close();
        DialogInterface::DismissDialog(DialogInterface::GetCurrentConfig().DialogHandle);
        mFE.Service();
    }
}

// The dismissable two-button form, whose text comes as a va_list.
int AskDismissable(const char *parent, ...)
{
    // The format "%s" takes its text from this list. va_end has to follow in this same function,
    // after the call that reads the list.
    va_list args;
    va_start(args, parent);
    const int handle = DialogInterface::ShowTwoButtons(parent, nullptr, dialog_confirmation, 1, 2, kYes, kNo, kNo, true,
                                                       first_dialog_button1, "%s", args);
    va_end(args);
    return handle;
}

// A dismissable two-button question over a package that listens to some pads only is answered
// from the pad that answers it.
TEST_F(DialogBoxes, ADismissableQuestionOverAPartOfThePadsDetectsItsController)
{
    mFE.rig.AddPackage("OnePad.fng", ScreenPackageBuilder("OnePad.fng").Write());
    // The opener listens to all pads (0xFF) and needs no detection. OnePad.fng is pushed with 0x1,
    // a part of them, and does.
    for (const auto &[parent, detect] : {std::pair{kOpener, false}, std::pair{"OnePad.fng", true}})
    {
        if (!detect)
            mFE.Service();
        else
        {
            mFE.feng.QueuePackagePush("OnePad.fng", 0, 0x1, false);
            mFE.Service();
        }
        AskDismissable(parent, "ANSWER?");
        EXPECT_EQ(DialogInterface::GetCurrentConfig().bDetectController, detect) << parent;
        DialogInterface::DismissDialog(DialogInterface::GetCurrentConfig().DialogHandle);
        mFE.Service();
    }
}

TEST_F(DialogBoxes, TheShortFormsBackOutAsTheirTableSays)
{
    DialogInterface::ShowOneButton(kOpener, nullptr, dialog_info, text_hash_ok, kYes, kLabel);
    Build();
    // No button was focused or pressed before this, so back alone produces the message.
    screen->NotificationMessage(FE_MSG_PAD_BACK, nullptr, 0, 0);
    Close();
    EXPECT_EQ(OpenerMessages(), (std::vector<uint32_t>{kYes})) << "backing out equals the button";

    // Emptied so that the first dialog's kYes cannot pass for the second's answer, which is kYes
    // as well.
    mFE.rig.ClearLogs();
    // This form is not dismissable and asks for the focus on its second button.
    DialogInterface::ShowTwoButtons(kOpener, nullptr, dialog_confirmation, 1, 2, kYes, kNo, first_dialog_button2,
                                    kLabel);
    Build();
    EXPECT_EQ(screen->NotifySoundMessage(FE_MSG_SOUND_BACK, UISND_COMMON_BACK), UISND_NONE);
    screen->NotificationMessage(FE_MSG_PAD_BACK, nullptr, 0, 0);
    EXPECT_NE(DialogInterface::GetCurrentConfig().DialogHandle, 0) << "the back button is ignored";
    screen->NotificationMessage(FE_MSG_INIT_COMPLETE, nullptr, 0, 0);
    EXPECT_EQ(FEngGetCurrentButton("Dialog.fng")->NameHash, kButtons[1]);
    // The object pressed decides, not the focus: the focus is on the second button, yet the first
    // button's message is sent.
    screen->NotificationMessage(FE_MSG_BUTTON_PRESSED, Obj(kButtons[0]), 0, 0);
    Close();
    EXPECT_EQ(OpenerMessages(), (std::vector<uint32_t>{kYes}));
}

TEST_F(DialogBoxes, ACountdownBacksOutAtZeroOnlyWhenDismissable)
{
    for (bool dismissable : {true, false})
    {
        feDialogConfig config;
        config.ParentPackage = kOpener;
        config.Title = dialog_countdown;
        config.fCountdown = 10.0f;
        config.bIsDismissable = dismissable;
        config.DialogCancelledMessage = kMaybe;
        // The text is a format, and the seconds left are printed through its %d.
        strcpy(config.BlurbString, "%d s");
        // The clock counts 4000 units to the second. It is set before the dialog opens, so 4000 is
        // the start of the countdown.
        RealTimer = Timer(4000);
        const int handle = DialogInterface::ShowDialog(&config);
        Build();
        mFE.rig.ClearLogs();
        // 16100 - 4000 = 12100 units are 3.025 seconds. That leaves 6.975, which shows as 7 and is
        // not cut to 6.
        RealTimer = Timer(4000 + 3 * 4000 + 100);
        screen->NotificationMessage(FE_MSG_TICK, nullptr, 0, 0);
        EXPECT_EQ(mFE.Text("Dialog.fng", kBlurb), "7 s");
        RealTimer = Timer(4000 + 10 * 4000);
        screen->NotificationMessage(FE_MSG_TICK, nullptr, 0, 0);
        EXPECT_EQ(mFE.Text("Dialog.fng", kBlurb), "0 s");
        // At zero a dismissable dialog ends itself, while one that is not stays open. When its
        // screen goes it has no answer, so its parent gets 0 in place of the cancel message.
        EXPECT_EQ(DialogInterface::GetCurrentConfig().DialogHandle == handle, !dismissable) << dismissable;
        Close();
        EXPECT_EQ(OpenerMessages(), (std::vector<uint32_t>{dismissable ? kMaybe : 0u}));
        // In the dismissable round the handle is stale by now and nothing happens; in the other
        // this closes the dialog.
        DialogInterface::DismissDialog(handle);
        mFE.Service();
    }
}

TEST_F(DialogBoxes, AFatalErrorTakesEveryPadWithoutAPlayerPortAndPopsItsOwnPackage)
{
    // The values -1 and 4 count as no player port, so all pads may answer (0xFF). Port 1 gives the
    // mask 1 << 1 = 0x2.
    for (signed char port : {static_cast<signed char>(-1), static_cast<signed char>(4), static_cast<signed char>(1)})
    {
        mDatabase.PlayerJoyports[0] = port;
        feDialogConfig config;
        config.ParentPackage = kOpener;
        config.Title = dialog_fatalerror;
        config.NumButtons = 1;
        config.Button1PressedMessage = kYes;
        const int handle = DialogInterface::ShowDialog(&config);
        // No Service call comes before this lookup: an error package is active straight away.
        FEPackage *dialog = mFE.feng.FindPackageActive("Dialog.fng");
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->Controllers, port == 1 ? 0x2u : 0xFFu) << int(port);
        EXPECT_TRUE(dialog->bErrorScreen);
        // Another error screen comes up above it; dismissing the dialog takes the dialog.
        mFE.rig.AddPackage("Other.fng", ScreenPackageBuilder("Other.fng").Write());
        mFE.feng.PushErrorPackage("Other.fng", 0, 0xFF);
        // With Other.fng on top, popping the topmost error package would take the wrong one, so
        // the dialog's own has to be found.
        DialogInterface::DismissDialog(handle);
        EXPECT_EQ(mFE.feng.FindPackageActive("Dialog.fng"), nullptr);
        EXPECT_NE(mFE.feng.FindPackageActive("Other.fng"), nullptr);
        // Removes the remaining Other.fng, so that each port starts with no error packages.
        mFE.feng.PopErrorPackage();
        EXPECT_EQ(mFE.feng.GetNumErrorPackages(), 0);
    }
}

// A label's text is the format: conversions without matching arguments are printed as they stand.
TEST_F(DialogBoxes, ALabelsTextGoesThroughTheCheckedFormatter)
{
    LanguageChunkWriter writer;
    writer.Add(kLabel, "%s%s").Add(kLabel + 1, "%d CARS");
    std::vector<uint8_t> bytes = LanguageChunkWriter::Chunk(writer.Data());
    // chunk points into bytes, so the vector has to stay alive and unchanged until
    // UnloaderLanguage has run.
    bChunk *chunk = reinterpret_cast<bChunk *>(bytes.data() + 8);
    ASSERT_EQ(LoaderLanguage(chunk), 1);
    // No arguments are passed, so neither conversion has a value to print.
    DialogInterface::ShowOk(kOpener, nullptr, dialog_alert, kLabel);
    EXPECT_STREQ(DialogInterface::GetCurrentConfig().BlurbString, "%s%s");
    DialogInterface::ShowOk(kOpener, nullptr, dialog_alert, kLabel + 1, {FEFormatArg::Int(3)});
    EXPECT_STREQ(DialogInterface::GetCurrentConfig().BlurbString, "3 CARS");
    UnloaderLanguage(chunk);
}
} // namespace dialog_interface_test
