// The custom tuning screen on a written "Pause_Performance_Tuning.fng" over the front-end rig: the
// seven sliders of the quick race's car, their steps and shown values, the three settings, the
// help text, and what backing out, accepting and the exit do.
#include "hud/custom_tuning_screen.h"

#include "events/event_catalogue.h"
#include "main/event_queue.h"
#include "profile/fe_career_record.h"
#include "profile/fe_database_entry.h"
#include "ui/dialog_interface.h"
#include "ui/feng_chunk_loaders.h"
#include "ui/fe_screen_fixture.h"
#include "ui/text_scroller.h"

#include "support/event_queue.h"
#include "support/language_writer.h"

#include <memory>
#include <string>
#include <vector>

namespace custom_tuning_screen_test
{
using namespace fe_screen_fixture;
using Physics::Tunings;

constexpr const char *kPkg = CustomTuningScreen::kPackage;
constexpr uint32_t kPadLTrigger = 0x5073EF13, kPadRTrigger = 0xD9FEEC59, kPadButton5 = 0xC519BFC4;
constexpr uint32_t kLeaveScreen = 0x587C018B;
constexpr uint32_t kSetupText = 0x05CDDED4;
constexpr uint32_t kSettingLabels[] = {0x40230063, 0x40230064, 0x40230065};
constexpr uint32_t kHelpSteering = 0x4A1F18BE;
constexpr uint32_t kHelpBrakesLocked = 0xC213A6DC;

std::string Row(const char *prefix, int n)
{
    return prefix + std::to_string(n);
}

// Seven rows: name, value and backing strings, both bars' base and fill images, the group; one
// pair of arrows for all; the setting's name; seven help lines 300 wide; the help's scroll bar.
std::vector<uint8_t> TuningPackage()
{
    ScreenPackageBuilder b(kPkg);
    b.Image("TITLE_MASTER", -100, -150, 175, 24).Image("DATA_MASTER", 100, -150, 60, 24);
    for (int n = 1; n <= 7; ++n)
    {
        const float y = -150.0f + 30.0f * static_cast<float>(n);
        b.String(Row("OPTION_NAME_", n), -180, y).String(Row("OPTION_DATA_", n), 150, y);
        b.Image(Row("OPTION_BACKING_", n), 0, y, 400, 24);
        for (const char *side : {"LEFT", "RIGHT"})
        {
            const std::string bar = std::string(side) + "_SLIDER_" + std::to_string(n);
            b.Image("BASE_" + bar, 50, y, 82, 10).Image("FILLBAR_" + bar, 50, y, 82, 8);
        }
        b.Image(Row("SLIDER_GROUP", n), 50, y, 170, 12);
    }
    b.Image("LEFT_ARROW_0", -40, 0, 10, 10).Image("RIGHT_ARROW_0", 140, 0, 12, 10);
    b.String("SETUP_TEXT", 0, -200);
    for (int n = 1; n <= 7; ++n)
        b.String(Row("HELP_TEXT_LINE", n), -150, 20.0f * static_cast<float>(n), 0, 300);
    b.Image("Scrollbar_Backing", 200, 80, 10, 140).Image("Scrollbar_Handle", 200, 30, 10, 20);
    return b.Write();
}

class CustomTuningTest : public ScreenTest
{
  protected:
    void SetUp() override
    {
        EventManager::Init();
        mSavedDatabase = FEDatabase;
        FEDatabase = &mDatabase;
        mDatabase.FEGameMode = 0;
        FEPlayerCarDB &stable = mDatabase.GetUserProfile(0)->PlayersCarStable;
        car = stable.CreateNewCarRecord();
        ASSERT_NE(car, nullptr);
        record = stable.CreateNewCustomizationRecord();
        ASSERT_NE(record, nullptr);
        record->Default();
        car->Customization = record->Handle;
        // Chassis upgraded: steering, handling and ride height can be tuned, the rest cannot.
        record->InstalledPhysics.Part[Physics::Upgrades::PUT_CHASSIS] = 1;
        mDatabase.GetQuickRaceSettings(11)->SelectedCar[0] = car->Handle;
    }
    void TearDown() override
    {
        screen.reset();
        DialogInterface::DismissDialog(DialogInterface::GetCurrentConfig().DialogHandle);
        mFE.Clear();
        EventManager::RunEvents();
        FEDatabase = mSavedDatabase;
    }
    void Make()
    {
        ASSERT_NE(PushOver(kPkg, TuningPackage()), nullptr);
        data = ScreenConstructorData{kPkg, mFE.feng.FindPackage(kPkg), 0};
        screen = std::make_unique<CustomTuningScreen>(&data);
        mFE.Service();
        mFE.rig.ClearLogs();
    }
    void Send(uint32_t msg, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            screen->NotificationMessage(msg, nullptr, 0, 0);
    }
    TuningSlider *Slider(int row) { return static_cast<TuningSlider *>(screen->GetWidget(row)); }
    // Selects the row as the pad would.
    void Select(int row) { screen->SetOption(screen->GetWidget(row)); }
    std::string Shown(int row) { return mFE.Text(kPkg, FEHashUpper(Row("OPTION_DATA_", row).c_str())); }
    float BarWidth(const char *side, int row)
    {
        float w = 0.0f, h = 0.0f;
        FEngGetSize(FEngFindObject(kPkg, FEHashUpper((std::string("FILLBAR_") + side + "_SLIDER_" +
                                                      std::to_string(row)).c_str())),
                    w, h);
        return w;
    }
    size_t Delivered(uint32_t msg)
    {
        mFE.Service();
        return mFE.rig.Deliveries(msg).size();
    }
    uint32_t SettingShown() { return FEngFindString(kPkg, kSetupText)->GetLabelHash(); }

    cFrontendDatabase mDatabase;
    cFrontendDatabase *mSavedDatabase = nullptr;
    FECarRecord *car = nullptr;
    FECustomizationRecord *record = nullptr;
    ScreenConstructorData data;
    std::unique_ptr<CustomTuningScreen> screen;
};

// One row per path in order, named by the path's label, greyed where the part is not upgraded;
// the induction row of a car without a turbocharger takes the supercharger's labels.
TEST_F(CustomTuningTest, EachPathHasARowGreyedUnlessItsPartIsUpgraded)
{
    Make();
    ASSERT_EQ(screen->GetNumWidgets(), 7u);
    const struct
    {
        Tunings::Path path;
        uint32_t name;
        bool active;
    } rows[] = {
        {Tunings::STEERING, 0xC56C5B36, true},      {Tunings::HANDLING, 0xFCEEBE1A, true},
        {Tunings::BRAKES, 0x2EE2A74D, false},       {Tunings::RIDEHEIGHT, 0xCF6215D1, true},
        {Tunings::AERODYNAMICS, 0x7196ACB4, false}, {Tunings::NOS, 0x934FCFA9, false},
        {Tunings::INDUCTION, 0xE3A932E0, false},
    };
    for (int n = 1; n <= 7; ++n)
    {
        const auto &r = rows[n - 1];
        SCOPED_TRACE(n);
        TuningSlider *slider = Slider(n);
        EXPECT_EQ(slider->GetPath(), r.path);
        EXPECT_EQ(slider->IsActive(), r.active);
        EXPECT_EQ(FEngFindString(kPkg, FEHashUpper(Row("OPTION_NAME_", n).c_str()))->GetLabelHash(), r.name);
        EXPECT_EQ(Shown(n), "5.0") << "neutral";
        EXPECT_EQ(Playing(kPkg, Row("SLIDER_GROUP", n).c_str()), r.active ? FE_SCRIPT_INIT : FE_SCRIPT_GREY);
        if (n != 1) // the first row has the focus
            EXPECT_EQ(Playing(kPkg, Row("OPTION_NAME_", n).c_str()), r.active ? FE_SCRIPT_UNHIGHLIGHT : FE_SCRIPT_GREY);
    }
    EXPECT_EQ(Slider(3)->GetHelpBlurb(), kHelpBrakesLocked);
    EXPECT_EQ(Slider(7)->GetHelpBlurb(), 0xE3F577AFu) << "the supercharger's locked help";
    EXPECT_EQ(screen->GetCurrentOption(), Slider(1));
    EXPECT_EQ(SettingShown(), kSettingLabels[0]);
}

// Steps of a tenth of the range: five to the top, held there, ten to the bottom; the value string
// and both bars follow, and the edited setting keeps the value while the record does not.
TEST_F(CustomTuningTest, StepsOfOneFifthShowZeroToTen)
{
    Make();
    const struct
    {
        uint32_t pad;
        int presses;
        float value;
        const char *shown;
        float left, right;
    } steps[] = {
        {FE_MSG_PAD_RIGHT, 1, 0.2f, "6.0", 0.0f, 16.4f},    {FE_MSG_PAD_RIGHT, 4, 1.0f, "10.0", 0.0f, 82.0f},
        {FE_MSG_PAD_RIGHT, 1, 1.0f, "10.0", 0.0f, 82.0f},   {FE_MSG_PAD_LEFT, 5, 0.0f, "5.0", 0.0f, 0.0f},
        {FE_MSG_PAD_LEFT, 2, -0.4f, "3.0", -32.8f, 0.0f},  {FE_MSG_PAD_LEFT, 3, -1.0f, "0.0", -82.0f, 0.0f},
        {FE_MSG_PAD_LEFT, 1, -1.0f, "0.0", -82.0f, 0.0f},
    };
    for (const auto &s : steps)
    {
        Send(s.pad, s.presses);
        SCOPED_TRACE(s.shown);
        EXPECT_FLOAT_EQ(Slider(1)->GetCurrent(), s.value);
        EXPECT_EQ(Shown(1), s.shown);
        EXPECT_NEAR(BarWidth("LEFT", 1), s.left, 1e-3f);
        EXPECT_NEAR(BarWidth("RIGHT", 1), s.right, 1e-3f);
        EXPECT_FLOAT_EQ(screen->TempTuningRecord.Tunings[0].Value[Tunings::STEERING], s.value);
    }
    EXPECT_EQ(Slider(1)->GetCurrent(), -1.0f) << "ten steps down from the top land on the bottom exactly";
    EXPECT_EQ(record->Tunings[0].Value[Tunings::STEERING], 0.0f);

    Select(3); // brakes: not upgraded
    Send(FE_MSG_PAD_RIGHT, 2);
    EXPECT_EQ(Slider(3)->GetCurrent(), 0.0f);
    EXPECT_EQ(Shown(3), "5.0");
    EXPECT_EQ(screen->TempTuningRecord.Tunings[0].Value[Tunings::BRAKES], 0.0f);
}

// The triggers flip through the three settings with wrap, each showing its stored values; the
// screen opens on the record's active setting.
TEST_F(CustomTuningTest, TheTriggersFlipThroughTheSettingsWithWrap)
{
    record->Tunings[0].Value[Tunings::STEERING] = 0.4f;
    record->Tunings[1].Value[Tunings::STEERING] = 1.0f;
    record->Tunings[2].Value[Tunings::STEERING] = -0.6f;
    record->ActiveTuning = CTT_SETTING_3;
    Make();
    const struct
    {
        uint32_t pad;
        int setting;
        const char *shown;
    } flips[] = {
        {0, 2, "2.0"},           {kPadRTrigger, 0, "7.0"}, {kPadRTrigger, 1, "10.0"},
        {kPadRTrigger, 2, "2.0"}, {kPadLTrigger, 1, "10.0"}, {kPadLTrigger, 0, "7.0"},
        {kPadLTrigger, 2, "2.0"},
    };
    for (const auto &f : flips)
    {
        if (f.pad != 0)
            Send(f.pad);
        SCOPED_TRACE(f.setting);
        EXPECT_EQ(screen->CurrentTuningType, f.setting);
        EXPECT_EQ(SettingShown(), kSettingLabels[f.setting]);
        EXPECT_EQ(Shown(1), f.shown);
    }
    // A value edited in one setting stays with it.
    Send(kPadRTrigger);
    Send(FE_MSG_PAD_RIGHT);
    Send(kPadRTrigger);
    EXPECT_EQ(Shown(1), "10.0");
    Send(kPadLTrigger);
    EXPECT_EQ(Shown(1), "8.0");
}

// Back leaves at once when nothing changed; after a change it asks, and only the dialog's yes
// leaves, dropping the changes. A value moved and moved back, or a setting flipped and flipped
// back, is no change.
TEST_F(CustomTuningTest, BackAsksFirstOnlyAfterAChange)
{
    Make();
    Send(FE_MSG_PAD_RIGHT);
    Send(FE_MSG_PAD_LEFT);
    Send(kPadRTrigger);
    Send(kPadLTrigger);
    EXPECT_TRUE(screen->SettingsDidNotChange());
    Send(FE_MSG_PAD_BACK);
    EXPECT_EQ(Delivered(kLeaveScreen), 1u);
    EXPECT_EQ(mFE.Top(), kPkg) << "no dialog";

    const struct
    {
        const char *change;
        std::vector<uint32_t> pads;
    } changes[] = {
        {"a value", {FE_MSG_PAD_RIGHT}},
        {"the setting", {kPadRTrigger}},
    };
    for (const auto &c : changes)
    {
        SCOPED_TRACE(c.change);
        screen.reset();
        mFE.Clear();
        Make();
        for (uint32_t pad : c.pads)
            Send(pad);
        EXPECT_FALSE(screen->SettingsDidNotChange());
        Send(FE_MSG_PAD_BACK);
        EXPECT_EQ(Delivered(kLeaveScreen), 0u);
        const feDialogConfig &dialog = DialogInterface::GetCurrentConfig();
        EXPECT_EQ(dialog.NumButtons, 2);
        EXPECT_EQ(dialog.Button1PressedMessage, CustomTuningScreen::kDialogYes);
        EXPECT_EQ(dialog.Button2PressedMessage, static_cast<uint32_t>(dialog_message_no));
        EXPECT_EQ(dialog.Button1TextHash, 0x70E01038u);
        EXPECT_EQ(dialog.DialogCancelledMessage, static_cast<uint32_t>(dialog_message_no));
        EXPECT_EQ(dialog.FirstButton, static_cast<unsigned int>(first_dialog_button2));
        Send(dialog_message_no);
        EXPECT_EQ(Delivered(kLeaveScreen), 0u) << "no: the screen stays";
        Send(CustomTuningScreen::kDialogYes);
        EXPECT_EQ(Delivered(kLeaveScreen), 1u);
        DialogInterface::DismissDialog(dialog.DialogHandle);
    }
    EXPECT_EQ(record->ActiveTuning, CTT_SETTING_1);
    EXPECT_EQ(record->Tunings[0].Value[Tunings::STEERING], 0.0f) << "dropped";
    Send(FE_MSG_EXIT_COMPLETE);
    mFE.Service();
    EXPECT_EQ(mFE.Top(), "Pause_Main.fng");
    EXPECT_EQ(testsupport::CountQueuedEvents("ETuneVehicle"), 0);
}

// Accept stores all three settings and the one shown as active, tunes the player's car with it
// and leaves back to the pause menu; Start does the same and resumes the game at the exit.
TEST_F(CustomTuningTest, AcceptStoresTheSettingsAndTunesTheCar)
{
    for (uint32_t pad : {FE_MSG_PAD_ACCEPT, FE_MSG_PAD_START})
    {
        SCOPED_TRACE(pad);
        screen.reset();
        mFE.Clear();
        EventManager::RunEvents();
        record->Default();
        record->InstalledPhysics.Part[Physics::Upgrades::PUT_CHASSIS] = 1;
        Make();
        Select(2);
        Send(FE_MSG_PAD_LEFT, 2); // setting 1: handling -0.4
        Send(kPadRTrigger);
        Select(4);
        Send(FE_MSG_PAD_RIGHT, 3); // setting 2: ride height 0.6
        EXPECT_EQ(record->Tunings[1].Value[Tunings::RIDEHEIGHT], 0.0f) << "not before the accept";
        Send(pad);
        EXPECT_FLOAT_EQ(record->Tunings[0].Value[Tunings::HANDLING], -0.4f);
        EXPECT_FLOAT_EQ(record->Tunings[1].Value[Tunings::RIDEHEIGHT], 0.6f);
        EXPECT_EQ(record->ActiveTuning, CTT_SETTING_2);
        EXPECT_TRUE(screen->SettingsDidNotChange());
        const std::vector<const Event *> tunes = testsupport::QueuedEvents("ETuneVehicle");
        ASSERT_EQ(tunes.size(), 1u);
        const auto *tune = static_cast<const ETuneVehicle *>(tunes[0]);
        EXPECT_EQ(tune->fPlayer, 0u);
        ASSERT_NE(tune->fTunings, nullptr);
        EXPECT_FLOAT_EQ(tune->fTunings->Value[Tunings::RIDEHEIGHT], 0.6f);
        EXPECT_EQ(tune->fTunings->Value[Tunings::HANDLING], 0.0f) << "the active setting's values";
        EXPECT_EQ(Delivered(kLeaveScreen), 1u);
        Send(FE_MSG_EXIT_COMPLETE);
        mFE.Service();
        const bool start = pad == FE_MSG_PAD_START;
        EXPECT_EQ(testsupport::CountQueuedEvents("EUnPause"), start ? 1 : 0);
        EXPECT_EQ(mFE.Top(), start ? kPkg : "Pause_Main.fng");
    }
}

// Button 5 shows the current slider's help in the seven lines and keeps the pad's directions,
// Start and Accept from the menu; back or button 5 hides it again.
TEST_F(CustomTuningTest, TheHelpShowsTheSlidersTextAndHoldsThePad)
{
    LanguageChunkWriter writer;
    writer.Add(kHelpSteering, "SHARPER OR SLOWER STEERING").Add(kHelpBrakesLocked, "UPGRADE THE BRAKES FIRST");
    std::vector<uint8_t> bytes = LanguageChunkWriter::Chunk(writer.Data());
    bChunk *chunk = reinterpret_cast<bChunk *>(bytes.data() + 8);
    ASSERT_EQ(LoaderLanguage(chunk), 1);
    Make();
    Send(kPadButton5);
    ASSERT_TRUE(screen->HelpVisible);
    EXPECT_EQ(Delivered(CustomTuningScreen::kShowHelp), 1u);
    ASSERT_NE(screen->HelpTextScroller, nullptr);
    EXPECT_EQ(screen->HelpTextScroller->GetNumVisibleLines(), 7);
    EXPECT_EQ(mFE.Text(kPkg, FEHashUpper("HELP_TEXT_LINE1")), "SHARPER OR SLOWER STEERING");

    for (uint32_t pad : {FE_MSG_PAD_RIGHT, FE_MSG_PAD_DOWN, kPadRTrigger, FE_MSG_PAD_START, FE_MSG_PAD_ACCEPT})
        Send(pad);
    EXPECT_EQ(Slider(1)->GetCurrent(), 0.0f);
    EXPECT_EQ(screen->GetCurrentOption(), Slider(1));
    EXPECT_EQ(screen->CurrentTuningType, 0);
    EXPECT_FALSE(screen->ExitWithStart);
    EXPECT_EQ(Delivered(kLeaveScreen), 0u);
    EXPECT_EQ(testsupport::CountQueuedEvents("ETuneVehicle"), 0);

    Send(FE_MSG_PAD_BACK);
    EXPECT_FALSE(screen->HelpVisible);
    EXPECT_EQ(screen->HelpTextScroller, nullptr);
    EXPECT_EQ(Delivered(CustomTuningScreen::kHideHelp), 1u);
    EXPECT_EQ(Delivered(kLeaveScreen), 0u) << "back only hid the help";

    Select(3);
    Send(kPadButton5);
    EXPECT_EQ(mFE.Text(kPkg, FEHashUpper("HELP_TEXT_LINE1")), "UPGRADE THE BRAKES FIRST");
    Send(kPadButton5);
    EXPECT_FALSE(screen->HelpVisible);
    Send(FE_MSG_PAD_DOWN);
    EXPECT_EQ(screen->GetCurrentOption(), Slider(4)) << "the pad moves the menu again";
    screen.reset();
    UnloaderLanguage(chunk);
}

// A car without a customisation record: every slider greyed, nothing to store, no tune event,
// and back leaves without asking.
TEST_F(CustomTuningTest, ACarWithoutACustomisationRecordTunesNothing)
{
    car->Customization = 0xFF;
    Make();
    for (int n = 1; n <= 7; ++n)
        EXPECT_FALSE(Slider(n)->IsActive()) << n;
    Send(FE_MSG_PAD_RIGHT);
    Send(kPadRTrigger);
    Send(FE_MSG_PAD_BACK);
    EXPECT_EQ(Delivered(kLeaveScreen), 1u);
    Send(FE_MSG_PAD_ACCEPT);
    EXPECT_EQ(testsupport::CountQueuedEvents("ETuneVehicle"), 0);
}

// The pause menu's switch to the package builds this screen for it, on the car in use.
TEST_F(CustomTuningTest, TheScreenFactoryBuildsTheTuningScreen)
{
    ASSERT_NE(PushOver(kPkg, TuningPackage()), nullptr);
    std::unique_ptr<MenuScreen> built(ScreenFactory(FEHashUpper(kPkg), mFE.feng.FindPackage(kPkg), 0));
    auto *tuning = dynamic_cast<CustomTuningScreen *>(built.get());
    ASSERT_NE(tuning, nullptr);
    EXPECT_EQ(tuning->GetNumWidgets(), 7u);
    EXPECT_EQ(tuning->TuningRecord, record);
}

// A stored choice past the three settings (a damaged save) opens on the first.
TEST_F(CustomTuningTest, ADamagedActiveSettingOpensOnTheFirst)
{
    record->ActiveTuning = static_cast<eCustomTuningType>(7);
    record->Tunings[0].Value[Tunings::STEERING] = 1.0f;
    Make();
    EXPECT_EQ(screen->CurrentTuningType, 0);
    EXPECT_EQ(Shown(1), "10.0");
}
} // namespace custom_tuning_screen_test
