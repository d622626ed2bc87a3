// Sliders, widgets, the scroll bar and the text scroller on written packages.
#include "fe_screen_fixture.h"

#include "ui/fe_scroll_bar.h"
#include "ui/fe_slider.h"
#include "ui/fe_widget.h"
#include "ui/menu_screen.h"
#include "ui/text_scroller.h"

#include <cmath>

namespace fe_widget_test
{
using namespace fe_screen_fixture;

// Each package in these tests is built under this one name, and the lookup helpers below rely on
// it.
constexpr const char *kPkg = "Widgets.fng";

// Objects are found by the hash of their upper-cased name, so tests can use the names given to the
// package builder.
void TopLeft(const char *name, float &x, float &y)
{
    FEngGetTopLeft(FEngFindObject(kPkg, FEHashUpper(name)), x, y);
}

void Size(const char *name, float &w, float &h)
{
    FEngGetSize(FEngFindObject(kPkg, FEHashUpper(name)), w, h);
}

// ---- sliders ----

struct StepCase
{
    const char *label;
    // `value` is the start handed to InitValues and may lie outside the range.
    float min, max, increment, value;
    uint32_t message;
    // What Update must return: true when the press changed the value, which is not the same as the
    // message being a left or right press.
    bool moved;
    float result, previous;
};

// A left or right press records the value before it as the previous one, even when nothing moves;
// the up message records none, so that row still shows 0. Steps clamp to the range: 8 + 3 = 11
// stops at 10 and still counts as a move. A start of -3 is raised to 4 first, so left finds it
// already at the minimum.
const StepCase kStepCases[] = {
    {"at the maximum, right stays", 0, 10, 1, 10, FE_MSG_PAD_RIGHT, false, 10, 10},
    {"left from the maximum", 0, 10, 1, 10, FE_MSG_PAD_LEFT, true, 9, 10},
    {"a step past the end stops at it", 0, 10, 3, 8, FE_MSG_PAD_RIGHT, true, 10, 8},
    {"at the minimum, left stays", 2, 10, 1, 2, FE_MSG_PAD_LEFT, false, 2, 2},
    {"other messages leave it", 0, 10, 1, 5, FE_MSG_PAD_UP, false, 5, 0},
    {"a start below the range", 4, 10, 1, -3, FE_MSG_PAD_LEFT, false, 4, 4},
    {"a start above the range", 0, 10, 1, 30, FE_MSG_PAD_RIGHT, false, 10, 10},
};

TEST(SliderSteps, TheValueStepsWithinTheRange)
{
    for (const StepCase &c : kStepCases)
    {
        // A new slider for each row, so a previous value cannot carry over from the row before.
        cSlider slider;
        slider.InitValues(c.min, c.max, c.increment, c.value, 100);
        EXPECT_EQ(slider.Update(c.message), c.moved) << c.label;
        EXPECT_EQ(slider.GetValue(), c.result) << c.label;
        EXPECT_EQ(slider.GetPrevValue(), c.previous) << c.label;
    }
    cSlider slider;
    slider.InitValues(0, 10, 3, 8, 100);
    slider.Update(FE_MSG_PAD_RIGHT);
    // The first press went from 8 to 10. This one finds the value already at the maximum, so it
    // reports no move.
    EXPECT_FALSE(slider.Update(FE_MSG_PAD_RIGHT)) << "a second press at the end";
}

std::vector<uint8_t> SliderPackage()
{
    // Image takes the centre and then the size, so the base covers x 0 to 100 and y 95 to 105.
    // Each name ends in the "S" that the tests pass to Init to pick this set of parts.
    return ScreenPackageBuilder(kPkg)
        .Image("BASE_S", 50, 100, 100, 10)
        .Image("FILLBAR_S", 0, 0, 100, 8)
        .Image("HANDLE_S", 0, 0, 6, 6)
        .Image("LEFT_CAP_S", 0, 0, 4, 8)
        .Image("RIGHT_CAP_S", 0, 0, 4, 8)
        .Image("PREVIEWBAR_S", 0, 0, 100, 8)
        .String("VALUE_S", 0, 0)
        .Write();
}

class SliderDraw : public ScreenTest
{
  protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests need not check again
    // that the package loaded.
    void SetUp() override { ASSERT_NE(PushOver(kPkg, SliderPackage()), nullptr); }
};

TEST_F(SliderDraw, TheFillIsCutToTheValueAndTheCapsFollowIt)
{
    cSlider slider;
    // The fill is the value's share of the width: 7.9 of 10 over 80 units is 63.2.
    slider.Init(kPkg, "S", 0, 10, 1, 7.9f, 80);
    slider.Draw();
    float x = 0, y = 0, w = 0, h = 0;
    Size("FILLBAR_S", w, h);
    EXPECT_FLOAT_EQ(w, 63.2f);
    EXPECT_FLOAT_EQ(h, 8.0f);
    float u = 0, v = 0;
    FEngGetBottomRightUV(slider.pFillBar, u, v);
    EXPECT_FLOAT_EQ(u, 63.2f) << "cut, not stretched";
    EXPECT_FLOAT_EQ(v, 1.0f);
    // Positions are measured from the base's top left at (0, 95): the fill sits 2 to the right and
    // 12 above, and the left cap 1.5 to the left at the same height. The right cap is tied to the
    // fill's end, 7 units back from 63.2, so it moves with the value.
    TopLeft("FILLBAR_S", x, y);
    EXPECT_NEAR(x, 2.0f, 1e-4);
    EXPECT_NEAR(y, 83.0f, 1e-4);
    TopLeft("LEFT_CAP_S", x, y);
    EXPECT_NEAR(x, -1.5f, 1e-4);
    EXPECT_NEAR(y, 83.0f, 1e-4);
    TopLeft("RIGHT_CAP_S", x, y);
    EXPECT_NEAR(x, 63.2f - 7.0f, 1e-4);
    // The text drops the fraction: 7.9 shows as 7, not 8.
    EXPECT_EQ(mFE.Text(kPkg, FEHashUpper("VALUE_S")), "7");

    // An empty range becomes [0, 1] at the first draw.
    slider.InitValues(5, 5, 1, 5, 80);
    slider.Draw();
    EXPECT_EQ(slider.GetMin(), 0.0f);
    EXPECT_EQ(slider.GetMax(), 1.0f);

    slider.SetPos(200, 50);
    TopLeft("BASE_S", x, y);
    EXPECT_FLOAT_EQ(x, 200.0f);
    EXPECT_FLOAT_EQ(y, 50.0f);
    slider.ToggleVisible(false);
    EXPECT_NE(slider.pHandle->Flags & FEOBJ_HIDDEN, 0u);
    EXPECT_EQ(slider.pLeftCap->Flags & FEOBJ_HIDDEN, 0u) << "the caps are left as they are";
    slider.Highlight();
    EXPECT_EQ(Playing(kPkg, "VALUE_S"), FE_SCRIPT_HIGHLIGHT);
}

TEST_F(SliderDraw, TheTwoStageSliderMarksThePreview)
{
    TwoStageSlider slider;
    // After the current value of 4 comes the preview value, 25, and then the width, 80. The
    // preview is limited to the same range as the value.
    slider.Init(kPkg, "S", 0, 10, 1, 4, 25, 80);
    EXPECT_EQ(slider.GetPreviewValue(), 10.0f) << "clamped to the range";
    slider.SetPreviewValue(5);
    // Both bars use the same scale: 4 of 10 over 80 units is 32 for the fill, and 5 of 10 is 40
    // for the preview. They start at the base's corner (0, 95), without the offsets of the plain
    // slider.
    slider.Draw();
    float x = 0, y = 0, w = 0, h = 0;
    TopLeft("FILLBAR_S", x, y);
    EXPECT_FLOAT_EQ(x, 0.0f);
    EXPECT_FLOAT_EQ(y, 95.0f);
    Size("FILLBAR_S", w, h);
    EXPECT_FLOAT_EQ(w, 32.0f);
    Size("PREVIEWBAR_S", w, h);
    EXPECT_FLOAT_EQ(w, 40.0f);
    TopLeft("PREVIEWBAR_S", x, y);
    EXPECT_FLOAT_EQ(x, 0.0f);
    TopLeft("HANDLE_S", x, y);
    // The handle marks the end of the preview bar, at 40, rather than the end of the fill at 32.
    EXPECT_FLOAT_EQ(x, 40.0f);
    EXPECT_FLOAT_EQ(y, 95.0f);
    slider.ToggleVisible(false);
    EXPECT_NE(slider.pPreviewBar->Flags & FEOBJ_HIDDEN, 0u);
}

// ---- the scroll bar ----

std::vector<uint8_t> ScrollBarPackage()
{
    // These are centres and sizes again: the backing covers y 100 to 200 and the handle y 100 to
    // 120. The bar finds its parts by the prefix "bar" with the endings used here.
    return ScreenPackageBuilder(kPkg)
        .Image("bar_Backing", 5, 150, 10, 100)
        .Image("bar_Handle", 5, 110, 10, 20)
        .Image("bar_Arrow_1", 5, 95, 10, 10)
        .Image("bar_Arrow_2", 5, 205, 10, 10)
        .Image("bar_Backing_End_1", 5, 99, 10, 2)
        .Write();
}

class ScrollBar : public ScreenTest
{
  protected:
    void SetUp() override { ASSERT_NE(PushOver(kPkg, ScrollBarPackage()), nullptr); }
};

TEST_F(ScrollBar, EverythingFittingHidesTheBar)
{
    FEScrollBar bar(kPkg, "bar", true, false, false);
    // The constructor reads the backing's top left and the handle's size from the package; later
    // updates work from these.
    EXPECT_FLOAT_EQ(bar.vBackingPos.y, 100.0f);
    EXPECT_FLOAT_EQ(bar.vHandleMinSize.y, 20.0f);
    // Four entries visible out of four leave nothing to scroll. An empty list, tried below, is
    // treated the same way.
    bar.Update(4, 4, 1, 1);
    EXPECT_FALSE(bar.IsVisible());
    EXPECT_NE(bar.pHandle->Flags & FEOBJ_HIDDEN, 0u);
    EXPECT_NE(bar.pFirstBackingEnd->Flags & FEOBJ_HIDDEN, 0u);
    EXPECT_EQ(Playing(kPkg, "bar_Arrow_1"), FE_SCRIPT_HIDE);
    bar.Update(4, 0, 1, 1);
    EXPECT_FALSE(bar.IsVisible());
    bar.Update(4, 10, 2, 2);
    EXPECT_EQ(bar.pBacking->Flags & FEOBJ_HIDDEN, 0u);
    EXPECT_NE(bar.pFirstBackingEnd->Flags & FEOBJ_HIDDEN, 0u) << "showing leaves the ends";
}

TEST_F(ScrollBar, TheHandleIsTheVisibleShareAndAnEndDimsItsArrow)
{
    FEScrollBar bar(kPkg, "bar", true, false, false);
    // Four of ten visible makes the handle 4 / 10 of the 100-unit backing, 40 long. Positions
    // count from 1, so position 1 puts it at the backing's start and dims the first arrow.
    bar.Update(4, 10, 1, 1);
    EXPECT_TRUE(bar.IsVisible());
    float x = 0, y = 0, w = 0, h = 0;
    Size("bar_Handle", w, h);
    EXPECT_FLOAT_EQ(h, 40.0f) << "0.4 of the backing";
    EXPECT_FLOAT_EQ(w, 10.0f);
    TopLeft("bar_Handle", x, y);
    EXPECT_FLOAT_EQ(y, 100.0f);
    EXPECT_FLOAT_EQ(x, 0.0f);
    EXPECT_EQ(Playing(kPkg, "bar_Arrow_1"), FE_SCRIPT_DIM);
    EXPECT_EQ(Playing(kPkg, "bar_Arrow_2"), FE_SCRIPT_SHOW);

    // The last position: the handle at the end, the second arrow dimmed (-1: the position).
    bar.Update(4, 10, 7, -1);
    TopLeft("bar_Handle", x, y);
    EXPECT_FLOAT_EQ(y, 160.0f);
    // One step is the free travel over the number of steps: (100 - 40) / (10 - 4) = 10. Position 7
    // is six steps down, 100 + 60 = 160, and the handle then ends at 200 with the backing.
    EXPECT_FLOAT_EQ(bar.fSegSize, 10.0f);
    EXPECT_EQ(Playing(kPkg, "bar_Arrow_1"), FE_SCRIPT_SHOW);
    // The view is the same as before; the last argument, equal to the total of 10, is what dims
    // the second arrow.
    bar.Update(4, 10, 7, 10);
    EXPECT_EQ(Playing(kPkg, "bar_Arrow_2"), FE_SCRIPT_DIM);

    // A grabbed handle is not moved.
    bar.bHandleGrabbed = true;
    // The target is still worked out, 100 + 2 * 10 = 120, and kept in `vCurPos`; just the object
    // stays at 160 while the handle is held.
    bar.Update(4, 10, 3, 3);
    TopLeft("bar_Handle", x, y);
    EXPECT_FLOAT_EQ(y, 160.0f);
    EXPECT_FLOAT_EQ(bar.vCurPos.y, 120.0f);
}

TEST_F(ScrollBar, AHorizontalBarAndTheResizeFlag)
{
    FEScrollBar bar(kPkg, "bar", false, true, false);
    EXPECT_FLOAT_EQ(bar.vHandleMinSize.x, 100.0f) << "the backing's thickness";
    // Here the share is taken along x: 5 of 10 on a backing 10 wide gives 5, and the handle's
    // height stays 20.
    bar.Update(5, 10, 2, 2);
    float w = 0, h = 0;
    Size("bar_Handle", w, h);
    EXPECT_FLOAT_EQ(w, 5.0f);
    EXPECT_FLOAT_EQ(h, 20.0f);
    FEScrollBar none(kPkg, "missing", true, false, false);
    none.Update(1, 5, 1, 1); // every object missing: nothing to move
    // The visible state follows the counts, 1 of 5, not the objects, so it is set even though no
    // object was found.
    EXPECT_TRUE(none.IsVisible());
}

// ---- the text scroller ----

class TextScreen : public MenuScreen
{
  public:
    using MenuScreen::MenuScreen;
    // Does nothing because the tests hand their messages to the scroller directly.
    void NotificationMessage(uint32_t, FEObject *, uint32_t, uintptr_t) override {}
};

std::vector<uint8_t> LinesPackage()
{
    ScreenPackageBuilder b(kPkg);
    // Names count from 1, LINE_1 to LINE_4, to match the "LINE_%d" format and the count of 4 given
    // to Initialise.
    for (int i = 1; i <= 4; ++i)
        b.String("LINE_" + std::to_string(i), 0, 20.0f * i);
    return b.Write();
}

// Keeps the low byte of each character, which is enough for the plain ASCII used here. A null line
// reads as an empty string.
std::string Narrow(const uint16_t *text)
{
    std::string out;
    for (; text && *text; ++text)
        out += static_cast<char>(*text);
    return out;
}

// The screen is built from the package, and the scroller from the screen, so SetUp has to go in
// that order. Members are destroyed in reverse, which takes the scroller down before the screen it
// was given.
class TextScroller : public ScreenTest
{
  protected:
    void SetUp() override
    {
        package = PushOver(kPkg, LinesPackage());
        ASSERT_NE(package, nullptr);
        data = ScreenConstructorData{kPkg, package, 0};
        screen = std::make_unique<TextScreen>(&data);
        // 116 units a line: 10 characters of 10 before the 16-unit margin... and the 11th that
        // reaches it.
        scroller.Initialise(screen.get(), 116, 4, "LINE_%d", mFont.Font());
    }
    // The argument is a temporary that is gone once the statement ends, so the lines read back
    // afterwards have to come from the scroller's own storage.
    void Set(const std::u16string &text) { scroller.SetText(reinterpret_cast<const uint16_t *>(text.c_str())); }
    // Reads the lines as wrapped, including those scrolled out of view; Slot below reads what a
    // string object on the screen shows.
    std::vector<std::string> Lines()
    {
        std::vector<std::string> lines;
        for (int i = 0; i < scroller.GetNumLines(); ++i)
            lines.push_back(Narrow(scroller.GetLine(i)));
        return lines;
    }
    std::string Slot(int i) { return mFE.Text(kPkg, FEHashUpper(("LINE_" + std::to_string(i)).c_str())); }

    FEPackage *package = nullptr;
    ScreenConstructorData data;
    std::unique_ptr<TextScreen> screen;
    CTextScroller scroller;
};

TEST_F(TextScroller, ParagraphsWordsAndLongWords)
{
    // The newline and the caret each end a line, so the two together leave an empty line between
    // the words.
    Set(u"ONE\n^TWO");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"ONE", "", "TWO"}));
    EXPECT_EQ(Slot(1), "ONE");
    EXPECT_EQ(Slot(3), "TWO");
    EXPECT_EQ(Slot(4), "") << "past the last line";

    // The character that reaches the limit stays on the line; a long word is cut there.
    Set(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"ABCDEFGHIJ", "KLMNOPQRST", "UVWXYZ"}));
    // A line is cut after its last space.
    Set(u"AAAA BBBB CCCC");
    // "AAAA BBBB " is exactly ten characters. The space stays at the end of its line, so the next
    // one starts with a letter.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"AAAA BBBB ", "CCCC"}));
}

TEST_F(TextScroller, PagingStopsAtTheEnds)
{
    Set(u"1\n2\n3\n4\n5\n6\n7\n8\n9\n10");
    ASSERT_EQ(scroller.GetNumLines(), 10);
    // Ten lines in four slots let the top line go from 0 to 6. The last three presses have nowhere
    // to go but still return true: the result tells that the message was handled, not that the
    // text moved.
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(scroller.HandleNotificationMessage(FE_MSG_PAD_DOWN));
    EXPECT_EQ(scroller.GetTopLine(), 6);
    EXPECT_EQ(Slot(1), "7");
    EXPECT_EQ(Slot(4), "10");
    for (int i = 0; i < 9; ++i)
        scroller.HandleNotificationMessage(FE_MSG_PAD_UP);
    EXPECT_EQ(scroller.GetTopLine(), 0);
    EXPECT_EQ(Slot(1), "1");
    // Left is no scrolling message, so the result is false and a caller can pass it on.
    EXPECT_FALSE(scroller.HandleNotificationMessage(FE_MSG_PAD_LEFT));

    // Everything fits: nothing scrolls.
    Set(u"A\nB");
    // With two lines in four slots the last top line would work out as 2 - 4 = -2, so scrolling
    // has to stop at 0.
    scroller.Scroll(1);
    EXPECT_EQ(scroller.GetTopLine(), 0);
}

TEST_F(TextScroller, ALongerLaterTextKeepsAllItsLines)
{
    Set(u"SHORT");
    const unsigned int first = scroller.CalculateMemorySize();
    Set(u"1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12");
    EXPECT_EQ(scroller.GetNumLines(), 12);
    EXPECT_EQ(Lines().back(), "12");
    // Twelve lines do not fit the block made for one, so it has to grow; otherwise the later lines
    // would be lost.
    EXPECT_GT(scroller.CalculateMemorySize(), first);
    // A shorter one after reuses the block.
    const unsigned int grown = scroller.CalculateMemorySize();
    Set(u"X");
    EXPECT_EQ(scroller.CalculateMemorySize(), grown);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"X"}));

    // A null text clears the lines, unlike an assignment to FEWideString, where null keeps the old
    // text.
    scroller.SetText(nullptr);
    EXPECT_EQ(scroller.GetNumLines(), 0);
    // A view narrower than one character still ends: one character a line.
    scroller.Initialise(screen.get(), 10, 4, "LINE_%d", mFont.Font());
    // Each character is as wide as the whole view. Taking at least one for each line is what lets
    // the wrapping advance and finish.
    Set(u"AB");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"A", "B"}));
}

// ---- widgets ----

class LogToggle : public FEToggleWidget
{
  public:
    using FEToggleWidget::FEToggleWidget;
    void Act(const char *, unsigned int message) override { acts.push_back(message); }
    // Drawing is empty, so what the tests read back comes from their own calls, such as Position
    // and Disable.
    void Draw() override {}
    std::vector<unsigned int> acts;
};

class LogButton : public FEButtonWidget
{
  public:
    using FEButtonWidget::FEButtonWidget;
    void Act(const char *, unsigned int message) override { acts.push_back(message); }
    void Draw() override {}
    std::vector<unsigned int> acts;
};

std::vector<uint8_t> RowPackage()
{
    // The part after the underscore in the text names gives the justification, with T_ used for
    // titles and D_ for data. The builder's default is the third case, neither centred nor
    // right-justified.
    return ScreenPackageBuilder(kPkg)
        .String("T_LEFT", 0, 0)
        .String("T_CENTRE", 0, 0, _FESTRING_JUSTIFY_HCENTER)
        .String("T_RIGHT", 0, 0, _FESTRING_JUSTIFY_HRIGHT)
        .String("D_RIGHT", 0, 0, _FESTRING_JUSTIFY_HRIGHT)
        .String("D_CENTRE", 0, 0, _FESTRING_JUSTIFY_HCENTER)
        .Image("L_ARROW", 0, 0, 10, 10)
        .Image("R_ARROW", 0, 0, 10, 10)
        .Image("BACKING", 0, 0, 400, 30)
        .Write();
}

class Widgets : public ScreenTest
{
  protected:
    void SetUp() override
    {
        ASSERT_NE(PushOver(kPkg, RowPackage()), nullptr);
        // Gives each string some text, so that its measured edges do not fall together with its
        // centre.
        for (const char *name : {"T_LEFT", "T_CENTRE", "T_RIGHT", "D_RIGHT", "D_CENTRE"})
            FEPrintf(FEngFindString(kPkg, FEHashUpper(name)), "%s", "ABCD");
    }
    FEString *Str(const char *name) { return FEngFindString(kPkg, FEHashUpper(name)); }
    FEImage *Img(const char *name) { return FEngFindImage(kPkg, FEHashUpper(name)); }
    void Centre(const char *name, float &x, float &y) { FEngGetCenter(FEngFindObject(kPkg, FEHashUpper(name)), x, y); }
};

TEST_F(Widgets, TitlesDataArrowsAndBackingAreCentredByTheirJustification)
{
    LogToggle toggle(true);
    toggle.SetTitleObject(Str("T_RIGHT"));
    toggle.SetDataObject(Str("D_RIGHT"));
    toggle.SetLeftImage(Img("L_ARROW"));
    toggle.SetRightImage(Img("R_ARROW"));
    toggle.SetBacking(FEngFindObject(kPkg, FEHashUpper("BACKING")));
    bVector2 topLeft(100, 40);
    toggle.SetTopLeft(topLeft);
    toggle.SetMaxTitleSize(bVector2(150, 20));
    toggle.SetMaxDataSize(bVector2(80, 20));
    toggle.SetDataPos(bVector2(300, 44));
    // The setters above store the layout; Position then places the objects. The title's y is the
    // middle of its row, 40 + 20 / 2 = 50.
    toggle.Position();
    float x = 0, y = 0;
    Centre("T_RIGHT", x, y);
    EXPECT_FLOAT_EQ(x, 250.0f) << "right-justified: T.x + MT.x";
    EXPECT_FLOAT_EQ(y, 50.0f);
    float rx = 0, ry = 0;
    // The right edge is checked instead of the centre, so the text width does not matter: 300 + 80
    // = 380.
    FEngGetBottomRight(Str("D_RIGHT"), rx, ry);
    EXPECT_FLOAT_EQ(rx, 380.0f) << "the data ends at the column's right end";
    // The arrows are centred on the two ends of the data column, 300 and 380. Their y comes from
    // that column, 44 + 20 / 2 = 54, not from the title row.
    Centre("L_ARROW", x, y);
    EXPECT_FLOAT_EQ(x, 300.0f);
    EXPECT_FLOAT_EQ(y, 54.0f);
    Centre("R_ARROW", x, y);
    EXPECT_FLOAT_EQ(x, 380.0f);
    FEngGetTopLeft(toggle.GetBacking(), x, y);
    EXPECT_FLOAT_EQ(x, 376.0f);
    EXPECT_FLOAT_EQ(y, 50.0f);

    // Moving keeps the data column's distance; the backing follows at once.
    toggle.SetPosY(140);
    // The data column started 4 below the widget's top, 44 against 40, so a top of 140 puts it at
    // 144. The backing moves by the same 100, from 50 to 150, with no second call to Position.
    EXPECT_FLOAT_EQ(toggle.GetDataPos().y, 144.0f);
    FEngGetTopLeft(toggle.GetBacking(), x, y);
    EXPECT_FLOAT_EQ(y, 150.0f);
    EXPECT_FLOAT_EQ(x, 376.0f);

    LogToggle centred(true);
    centred.SetTitleObject(Str("T_CENTRE"));
    centred.SetDataObject(Str("D_CENTRE"));
    centred.SetLeftImage(Img("L_ARROW"));
    centred.SetRightImage(Img("R_ARROW"));
    centred.SetTopLeft(topLeft);
    centred.SetMaxTitleSize(bVector2(150, 20));
    centred.SetMaxDataSize(bVector2(80, 20));
    centred.SetDataPos(bVector2(300, 44));
    centred.Position();
    Centre("T_CENTRE", x, y);
    EXPECT_FLOAT_EQ(x, 100.0f) << "centred: T.x";
    // Centred data sits in the middle of its column, 300 + 80 / 2 = 340. Its y is the title row's
    // middle, 50, while the arrows used the column's 54.
    Centre("D_CENTRE", x, y);
    EXPECT_FLOAT_EQ(x, 340.0f);
    EXPECT_FLOAT_EQ(y, 50.0f);

    LogButton button(true);
    button.SetTitleObject(Str("T_LEFT"));
    button.SetTopLeft(topLeft);
    button.SetMaxTitleSize(bVector2(150, 20));
    button.Position();
    Centre("T_LEFT", x, y);
    // Half the title width is added to the left edge: 100 + 150 / 2 = 175.
    EXPECT_FLOAT_EQ(x, 175.0f) << "otherwise: T.x + MT.x / 2";
}

TEST_F(Widgets, ToggleScriptsAndFocus)
{
    LogToggle toggle(true);
    toggle.SetTitleObject(Str("T_LEFT"));
    toggle.SetDataObject(Str("D_RIGHT"));
    toggle.SetLeftImage(Img("L_ARROW"));
    toggle.SetRightImage(Img("R_ARROW"));
    // Disabling plays the grey script on the arrows as well as on the texts, so the whole row
    // changes together.
    toggle.Disable();
    EXPECT_FALSE(toggle.IsEnabled());
    EXPECT_EQ(Playing(kPkg, "T_LEFT"), FE_SCRIPT_GREY);
    EXPECT_EQ(Playing(kPkg, "R_ARROW"), FE_SCRIPT_GREY);
    EXPECT_EQ(toggle.GetDisableScript(), FE_SCRIPT_GREY);
    toggle.Enable();
    EXPECT_EQ(Playing(kPkg, "D_RIGHT"), FE_SCRIPT_UNHIGHLIGHT) << "the enable script";
    // The answer depends on the state: grey while the widget is disabled, the hash of "NORMAL"
    // once it is enabled again.
    EXPECT_EQ(toggle.GetDisableScript(), FEHashUpper("NORMAL"));
    toggle.SetFocus(kPkg);
    EXPECT_EQ(Playing(kPkg, "L_ARROW"), FE_SCRIPT_HIGHLIGHT);
    // Hiding reaches the data text and the arrows, not just the title.
    toggle.Hide();
    EXPECT_NE(Str("D_RIGHT")->Flags & FEOBJ_HIDDEN, 0u);
    EXPECT_NE(Img("L_ARROW")->Flags & FEOBJ_HIDDEN, 0u);

    // Overrides three methods with empty bodies, so the base class's enabling and slider stepping
    // are what is tested.
    class Slider : public FESliderWidget
    {
      public:
        using FESliderWidget::FESliderWidget;
        void Act(const char *, unsigned int) override {}
        void Draw() override {}
        void SetInitialValues() override {}
    } slider(true);
    slider.SetTitleObject(Str("T_CENTRE"));
    slider.Disable();
    EXPECT_EQ(Playing(kPkg, "T_CENTRE"), FE_SCRIPT_GREY);
    slider.Enable();
    EXPECT_TRUE(slider.IsEnabled());
    // A toggle plays its enable script, but here the grey title stays until something else plays a
    // script on it.
    EXPECT_EQ(Playing(kPkg, "T_CENTRE"), FE_SCRIPT_GREY) << "a slider's enable only sets its flag";
    // The value starts at its maximum of 10, so right cannot move it, while left takes it to 9.
    // MovedLastUpdate answers for the latest update, so read it before sending the next message.
    slider.SetSliderValues(0, 10, 1, 10, 50);
    slider.UpdateSlider(FE_MSG_PAD_RIGHT);
    EXPECT_FALSE(slider.MovedLastUpdate());
    slider.UpdateSlider(FE_MSG_PAD_LEFT);
    EXPECT_TRUE(slider.MovedLastUpdate());
}
} // namespace fe_widget_test
