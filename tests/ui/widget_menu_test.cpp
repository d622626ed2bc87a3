// The widget menu on a written package of ten rows.
#include "fe_screen_fixture.h"

#include "audio/jvx_sound.h"
#include "main/timer.h"
#include "profile/fe_database_entry.h"
#include "ui/fe_keyboard.h"
#include "ui/widget_menu.h"

#include <cstring>
#include <memory>

namespace widget_menu_test
{
using namespace fe_screen_fixture;

constexpr const char *kPkg = "Options.fng";
// The cursor image is made from this hash instead of a name. Cursor() reads the script playing on
// it.
constexpr uint32_t kCursorHash = 0x06745352;
constexpr uint32_t kDone = 0xD79B07A0;

// Records each message passed to Act, in order, so that a test can compare the whole list.
class Row : public FEButtonWidget
{
  public:
    using FEButtonWidget::FEButtonWidget;
    void Act(const char *, unsigned int message) override { acts.push_back(message); }
    void Draw() override {}
    std::vector<unsigned int> acts;
};

class Volume : public FESliderWidget
{
  public:
    using FESliderWidget::FESliderWidget;
    void Act(const char *, unsigned int message) override { UpdateSlider(message); }
    void Draw() override {}
    // The slider starts at 10, the top of its range of 0 to 10, so a right press can't move it and
    // a left press can.
    void SetInitialValues() override { Slider.InitValues(0, 10, 1, 10, 50); }
};

class Name : public FEInputWidget
{
  public:
    using FEInputWidget::FEInputWidget;
    void Act(const char *, unsigned int message) override { acts.push_back(message); }
    void Draw() override {}
    std::vector<unsigned int> acts;
};

// Rows and parts are placed at 0, 0 because the menu positions them from the masters. Ten titles
// and backings are enough for a view of seven rows that has to scroll.
std::vector<uint8_t> MenuPackage(bool done)
{
    ScreenPackageBuilder b(kPkg);
    // Positions are centres. The title's left edge is 187.5 - 175 / 2 = 100, its top is 62 - 24 /
    // 2 = 50, and the data's right edge is 350 + 100 / 2 = 400. A row is therefore 300 wide and
    // starts at 100, 50.
    b.Image("TITLE_MASTER", 187.5f, 62, 175, 24).Image("DATA_MASTER", 350, 62, 100, 24);
    for (int i = 1; i <= 10; ++i)
        b.String("OPTION_NAME_" + std::to_string(i), 0, 0).Image("OPTION_BACKING_" + std::to_string(i), 0, 0, 300, 24);
    b.Image("LEFT_ARROW_0", 0, 0, 10, 10).Image("RIGHT_ARROW_0", 0, 0, 10, 10);
    b.Image("BASE_SLIDER_1", 0, 0, 50, 10).Image("FILLBAR_SLIDER_1", 0, 0, 50, 8);
    b.String("OPTION_DATA_1", 0, 0);
    b.Image(kCursorHash, 0, 0, 10, 10);
    // The backing spans 100 to 200 and the handle 100 to 120, so the handle starts at the top of
    // its track.
    b.Image("scrollbar_Backing", 5, 150, 10, 100).Image("scrollbar_Handle", 5, 110, 10, 20);
    if (done)
        b.Button(kDone);
    return b.Write();
}

class Menu : public UIWidgetMenu
{
  public:
    Menu(ScreenConstructorData *sd, int rows, std::vector<int> disabled) : UIWidgetMenu(sd)
    {
        for (int i = 1; i <= rows; ++i)
        {
            // A row is enabled when the search doesn't find its number: with {2, 3, 5} disabled,
            // rows 1 and 4 of 5 stay enabled.
            Row *row = new Row(std::find(disabled.begin(), disabled.end(), i) == disabled.end());
            rowsAdded.push_back(row);
            AddButtonOption(row);
        }
    }
    // Counted from 0, while the menu counts from 1: rowsAdded[3] is widget 4.
    std::vector<Row *> rowsAdded;
};

class WidgetMenu : public ScreenTest
{
  protected:
    // The package is pushed before the menu is built, because the menu's widgets are tied to
    // objects found in it by name. The function returns void because ASSERT_NE needs that. With 0
    // rows the caller adds its own widget and calls SetInitialOption again.
    void Make(int rows, std::vector<int> disabled = {}, bool done = false, bool wrapped = true)
    {
        FEPackage *package = PushOver(kPkg, MenuPackage(done));
        ASSERT_NE(package, nullptr);
        data = ScreenConstructorData{kPkg, package, 0};
        menu = std::make_unique<Menu>(&data, rows, disabled);
        menu->SetScrollWrapped(wrapped);
        menu->SetInitialOption(1);
    }
    void Pad(uint32_t msg, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            menu->NotificationMessage(msg, nullptr, 0, 0);
    }
    unsigned int Current() { return menu->GetWidgetIndex(menu->GetCurrentOption()); }
    unsigned int Top() { return menu->GetWidgetIndex(menu->GetViewTop()); }
    // The script's name gives the place in the view, not the row: row 8 with row 2 on top plays
    // POS7.
    uint32_t Cursor() { return Playing(kPkg, kCursorHash); }
    // Looks at the title's hidden flag alone, and the row must be one of the ten that the package
    // holds.
    bool Shown(int row)
    {
        const FEObject *title = FEngFindObject(kPkg, FEHashUpper(("OPTION_NAME_" + std::to_string(row)).c_str()));
        return (title->Flags & FEOBJ_HIDDEN) == 0;
    }

    ScreenConstructorData data;
    // Declared after data, so it is destroyed first and the constructor data it was given outlives
    // it.
    std::unique_ptr<Menu> menu;
};

TEST_F(WidgetMenu, TheLayoutComesFromTheMastersAndRowsAreNumbered)
{
    Make(10);
    EXPECT_FLOAT_EQ(menu->vWidgetStartPos.x, 100.0f);
    EXPECT_FLOAT_EQ(menu->vWidgetStartPos.y, 50.0f);
    EXPECT_FLOAT_EQ(menu->vWidgetSize.x, 300.0f);
    EXPECT_FLOAT_EQ(menu->vWidgetSize.y, 24.0f);
    EXPECT_EQ(menu->GetNumWidgets(), 10u);
    EXPECT_EQ(menu->GetWidget(0), nullptr);
    EXPECT_EQ(menu->GetWidget(11), nullptr);
    EXPECT_EQ(menu->GetWidgetIndex(menu->rowsAdded[3]), 4u);
    EXPECT_EQ(menu->rowsAdded[2]->GetTitleObject()->NameHash, FEHashUpper("OPTION_NAME_3"));
    EXPECT_FLOAT_EQ(menu->rowsAdded[2]->GetTopLeft().y, 98.0f) << "two rows of 24 further down";
    EXPECT_FLOAT_EQ(menu->rowsAdded[2]->GetWidth(), 300.0f);
    EXPECT_EQ(Current(), 1u);
    EXPECT_EQ(Top(), 1u);
    EXPECT_EQ(Cursor(), FEHash("POS1"));
    // Seven rows fit in the view. Row 9, like others outside it, is also moved far off the screen.
    EXPECT_TRUE(Shown(7));
    EXPECT_FALSE(Shown(8));
    EXPECT_FLOAT_EQ(menu->rowsAdded[8]->GetTopLeft().y, 6969.0f);
}

TEST_F(WidgetMenu, MovingDownPastTheViewScrollsItByOne)
{
    Make(10, {}, false, false);
    // Six steps from row 1 reach row 7, the last place in the view, without scrolling. The next
    // step moves the view to rows 2 to 8 while the cursor stays in its place.
    Pad(FE_MSG_PAD_DOWN, 6);
    EXPECT_EQ(Current(), 7u);
    EXPECT_EQ(Cursor(), FEHash("POS7"));
    Pad(FE_MSG_PAD_DOWN);
    EXPECT_EQ(Current(), 8u);
    EXPECT_EQ(Top(), 2u);
    EXPECT_EQ(Cursor(), FEHash("POS7"));
    EXPECT_FALSE(Shown(1));
    EXPECT_TRUE(Shown(8));
    EXPECT_FLOAT_EQ(menu->rowsAdded[7]->GetTopLeft().y, 50.0f + 6 * 24.0f);
    // Without wrap the last row stays.
    Pad(FE_MSG_PAD_DOWN, 5);
    // Two of the five presses move, from 8 to 10, and the other three do nothing. The top is then
    // 10 - 7 + 1 = 4.
    EXPECT_EQ(Current(), 10u);
    EXPECT_EQ(Top(), 4u);
    Pad(FE_MSG_PAD_UP, 12);
    EXPECT_EQ(Current(), 1u);
    EXPECT_EQ(Top(), 1u);
}

TEST_F(WidgetMenu, WrappingGoesToTheOtherEndAndItsPage)
{
    Make(10);
    Pad(FE_MSG_PAD_UP);
    EXPECT_EQ(Current(), 10u);
    EXPECT_EQ(Top(), 4u) << "the last page: rows 4 to 10";
    EXPECT_EQ(Cursor(), FEHash("POS7"));
    EXPECT_TRUE(Shown(4));
    EXPECT_FALSE(Shown(3));
    Pad(FE_MSG_PAD_DOWN);
    EXPECT_EQ(Current(), 1u);
    EXPECT_EQ(Top(), 1u);
    EXPECT_EQ(Cursor(), FEHash("POS1"));
    EXPECT_EQ(menu->iLastSelectedIndex, 1u);
}

TEST_F(WidgetMenu, DisabledRowsAreSkippedAndAnAllDisabledMenuReturns)
{
    Make(5, {2, 3, 5});
    // Down from 1 skips 2 and 3. Down from 4 skips 5 and wraps to 1, and up from 1 wraps to 5,
    // which is disabled, and goes on to 4.
    Pad(FE_MSG_PAD_DOWN);
    EXPECT_EQ(Current(), 4u);
    Pad(FE_MSG_PAD_DOWN);
    EXPECT_EQ(Current(), 1u) << "past the disabled last row, round to the first";
    Pad(FE_MSG_PAD_UP);
    EXPECT_EQ(Current(), 4u);
    menu->SetScrollWrapped(false);
    Pad(FE_MSG_PAD_DOWN);
    EXPECT_EQ(Current(), 5u) << "without wrap the walk stops on the last row, disabled or not";

    // The first menu is destroyed before mFE is cleared, so none of its widgets is left pointing
    // at the package's objects. Make then pushes a package of the same name.
    menu.reset();
    mFE.Clear();
    Make(4, {1, 2, 3, 4});
    EXPECT_EQ(Current(), 1u) << "with nothing enabled the view resets onto the first row";
    // The walk gives up after one full turn: nothing moves, and the call returns.
    Pad(FE_MSG_PAD_DOWN);
    Pad(FE_MSG_PAD_UP);
    EXPECT_EQ(Current(), 1u);
}

TEST_F(WidgetMenu, TheDoneButtonTakesTheCursorBelowTheLastRow)
{
    Make(3, {}, true, false);
    // Two presses reach row 3 and the third leaves the rows: no option is current, the cursor
    // plays its hide script and the package's own current button is Done.
    Pad(FE_MSG_PAD_DOWN, 3);
    EXPECT_EQ(menu->GetCurrentOption(), nullptr);
    EXPECT_EQ(Cursor(), FE_SCRIPT_HIDE);
    const FEObject *current = FEngGetCurrentButton(kPkg);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->NameHash, kDone);
    Pad(FE_MSG_PAD_UP);
    EXPECT_EQ(Current(), 3u);
    // The first press goes to Done and the second to row 1, although wrapping is off.
    Pad(FE_MSG_PAD_DOWN, 2);
    EXPECT_EQ(Current(), 1u) << "down from Done comes back onto the first row";
}

TEST_F(WidgetMenu, PadsActOnTheCurrentRowAndANeverMovedSliderIsSilent)
{
    Make(2);
    Pad(FE_MSG_PAD_LEFT);
    menu->NotificationMessage(FE_MSG_BUTTON_PRESSED, nullptr, 7, 0);
    EXPECT_EQ(menu->rowsAdded[0]->acts, (std::vector<unsigned int>{FE_MSG_PAD_LEFT, FE_MSG_BUTTON_PRESSED}));
    EXPECT_EQ(menu->iPrevButtonMessage, FE_MSG_BUTTON_PRESSED);
    EXPECT_EQ(menu->iPrevParam1, 7u);

    // Clearing restarts the numbering, so the slider becomes widget 1 and finds the parts named
    // for it.
    menu->ClearWidgets();
    EXPECT_EQ(menu->GetNumWidgets(), 0u);
    Volume *volume = new Volume(true);
    EXPECT_EQ(menu->AddSliderOption(volume), 1);
    EXPECT_NE(volume->Slider.pBase, nullptr) << "the slider's parts are SLIDER_1's";
    menu->SetInitialOption(1);
    Pad(FE_MSG_PAD_RIGHT);
    // The right press left the value at 10, so the sound asked for is replaced by none. After the
    // left press it is passed on, and the back sound doesn't depend on the slider.
    EXPECT_EQ(menu->NotifySoundMessage(FE_MSG_SOUND_RIGHT, UISND_COMMON_LEFT), UISND_NONE);
    Pad(FE_MSG_PAD_LEFT);
    EXPECT_EQ(menu->NotifySoundMessage(FE_MSG_SOUND_LEFT, UISND_COMMON_LEFT), UISND_COMMON_LEFT);
    EXPECT_EQ(menu->NotifySoundMessage(FE_MSG_SOUND_BACK, UISND_COMMON_BACK), UISND_COMMON_BACK);
}

// The keyboard request lives in the database; the real-time clock is put back.
class WidgetMenuText : public WidgetMenu
{
  protected:
    void SetUp() override
    {
        mSavedDatabase = FEDatabase;
        FEDatabase = &mDatabase;
        mSavedClock = RealTimer;
        mSavedCreation = KBCreationTimer;
    }
    // Runs before the fixture's members are destroyed, and also after a failed assertion, so the
    // global database pointer is put back while mDatabase still exists.
    void TearDown() override
    {
        FEDatabase = mSavedDatabase;
        RealTimer = mSavedClock;
        KBCreationTimer = mSavedCreation;
    }
    cFrontendDatabase mDatabase;
    cFrontendDatabase *mSavedDatabase = nullptr;
    Timer mSavedClock, mSavedCreation;
};

TEST_F(WidgetMenuText, ATextEntryOpensOnlyAfterTheDelayAndTheResultComesBack)
{
    Make(0);
    Name *name = new Name(true);
    name->SetDataObject(FEngFindString(kPkg, FEHashUpper("OPTION_DATA_1")));
    name->EditMode = 1;
    name->MaxInputLength = 12;
    bVector2 at(0, 0);
    name->SetTopLeft(at);
    // The widget is put into the list by hand, so iIndexToAdd is advanced by hand as well.
    menu->Options.AddTail(name);
    ++menu->iIndexToAdd;
    menu->SetInitialOption(1);
    ASSERT_EQ(menu->GetCurrentInputWidget(), name);

    // The timers count 4000 ticks a second: 2999 ticks are just short of the 0.75 s delay, and
    // 3000 are exactly 0.75 s, which is enough.
    KBCreationTimer = Timer(1000);
    RealTimer = Timer(1000 + 2999); // 0.74975 s
    menu->NotificationMessage(FE_MSG_TEXT_ENTRY_REQUESTED, nullptr, 0, 0);
    EXPECT_TRUE(menu->bAllowScroll) << "too soon";
    RealTimer = Timer(1000 + 3000);
    menu->NotificationMessage(FE_MSG_TEXT_ENTRY_REQUESTED, nullptr, 0, 0);
    EXPECT_FALSE(menu->bAllowScroll);
    EXPECT_EQ(mFE.Top(), "Keyboard_GC.fng");
    EXPECT_EQ(mDatabase.mFEKeyboardSettings.MaxTextLength, 12);

    // Writes the text where the keyboard leaves it. The accept message then copies it to the
    // widget, is forwarded to Act, allows scrolling again and restarts the delay.
    strcpy(mDatabase.mFEKeyboardSettings.Buffer, "RACER");
    menu->NotificationMessage(FE_MSG_KEYBOARD_ACCEPT, nullptr, 0, 0);
    EXPECT_STREQ(name->InputText, "RACER");
    EXPECT_EQ(name->acts, (std::vector<unsigned int>{FE_MSG_KEYBOARD_ACCEPT}));
    EXPECT_TRUE(menu->bAllowScroll);
    EXPECT_EQ(KBCreationTimer, RealTimer) << "the delay runs from the entry's end";
    menu->NotificationMessage(FE_MSG_TEXT_ENTRY_REQUESTED, nullptr, 0, 0);
    EXPECT_TRUE(menu->bAllowScroll) << "a second entry within 0.75 s of the first's end";

    // A password is copied and no longer kept in the request.
    mDatabase.mFEKeyboardSettings.Mode = FEKeyboard::MODE_ALPHANUMERIC_PASSWORD;
    strcpy(mDatabase.mFEKeyboardSettings.Buffer, "OPEN");
    menu->NotificationMessage(FE_MSG_KEYBOARD_ACCEPT, nullptr, 0, 0);
    EXPECT_STREQ(name->InputText, "OPEN");
    EXPECT_STREQ(mDatabase.mFEKeyboardSettings.Buffer, "");
}
} // namespace widget_menu_test
