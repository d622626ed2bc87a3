// The icon carousel menu on a written package: nine numbered images (two leading book-ends,
// five options, two trailing book-ends) of 40 x 40 around a scroll region centred at (100, 50).
#include "fe_screen_fixture.h"
#include "ui_sound_recorder.h"

#include "main/timer.h"
#include "menus/in_game_screens_entry.h"
#include "profile/fe_database_entry.h"
#include "ui/icon_scroller.h"

#include <cmath>
#include <memory>
#include <string>

namespace icon_scroller_test
{
using namespace fe_screen_fixture;

constexpr const char *kPkg = "Carousel.fng";
// Icons sit 35 units apart (kIcon less an overlap of 5), and kCenterX and kCenterY are the middle
// of the scroll region that the package builder writes.
constexpr float kCenterX = 100.0f, kCenterY = 50.0f, kIcon = 40.0f;
constexpr uint32_t kTexture = 0x7E570000;

// Builds the screen that the menu looks up by name. The number of images sets the capacity of the
// row, because the book-ends take images from the same numbered set as the options: with six
// images, two go to the leading book-ends and four are left for options.
std::vector<uint8_t> CarouselPackage(int images)
{
    ScreenPackageBuilder b(kPkg);
    b.Image("OPTION_MASTER", 0, 0, 10, 10).Image("ICON_SCROLL_REGION", kCenterX, kCenterY, 350, 60);
    // Names count from option_1, and the tests later hash "option_5" to find an image without
    // going through the row.
    for (int k = 1; k <= images; ++k)
        b.Image("option_" + std::to_string(k), 0, 0, kIcon, kIcon, FF_IsButton);
    b.String("ICON_TITLE", 0, -100).String("ICON_TITLE_SHADOW", 1, -99);
    b.Image("TUTORIAL_GROUP", 0, 100, 10, 10).Image(IconScrollerMenu::kTutorialPrompt, 0, 120, 10, 10);
    b.Image("ScrollBar_Arrow_1", -200, 50, 10, 10).Image("ScrollBar_Arrow_2", 200, 50, 10, 10);
    return b.Write();
}

class Choice : public IconOption
{
  public:
    // The log is borrowed and touched in React alone, so the vector has to be there for as long as
    // messages can reach the option.
    Choice(uint32_t item, uint32_t name, std::vector<uint32_t> *log) : IconOption(item, name, name + 1), mLog(log) {}
    void React(const char *, uint32_t msg, FEObject *, uint32_t, uint32_t) override { mLog->push_back(msg); }

  private:
    std::vector<uint32_t> *mLog;
};

class Menu : public IconScrollerMenu
{
  public:
    // Setup is not run from here. Make calls it once the object is complete, when the override
    // below is in place.
    Menu(ScreenConstructorData *sd, std::vector<uint32_t> items) : IconScrollerMenu(sd), mItems(std::move(items)) {}
    void Setup() override
    {
        // Names run from 0x101 upward, which is what the header test reads back from the title
        // strings. A second call appends to added and creates fresh options, so a row can be
        // refilled after RemoveAll.
        for (size_t k = 0; k < mItems.size(); ++k)
            added.push_back(AddOption(new Choice(mItems[k], 0x100 + static_cast<uint32_t>(k) + 1, &reacts)) ? 1 : 0);
    }
    std::vector<uint32_t> mItems;
    std::vector<int> added;
    std::vector<uint32_t> reacts;
};

class IconScrollerTest : public ScreenTest
{
  protected:
    // The frame time and the database pointer are globals shared with other tests, so both are
    // kept here and put back in TearDown.
    void SetUp() override
    {
        mSavedElapsed = RealTimeElapsed;
        mSavedDatabase = FEDatabase;
        FEDatabase = &mDatabase;
    }
    void TearDown() override
    {
        // The menu goes first, while the test's own database is still the current one.
        menu.reset();
        FEngClearLastButtons();
        RealTimeElapsed = mSavedElapsed;
        FEDatabase = mSavedDatabase;
    }
    // The order matters: the package must be pushed before FindPackage can return it, the menu
    // takes the address of data, and the options must be in the row before an initial one can be
    // chosen.
    void Make(int options, int initial = 1, int images = 9, std::vector<uint32_t> items = {})
    {
        ASSERT_NE(PushOver(kPkg, CarouselPackage(images)), nullptr);
        data = ScreenConstructorData{kPkg, mFE.feng.FindPackage(kPkg), 0};
        // Items not given become kTexture, an ordinary option without a tutorial. A list longer
        // than the number of options is cut.
        items.resize(static_cast<size_t>(options), kTexture);
        menu = std::make_unique<Menu>(&data, items);
        menu->Setup();
        menu->SetInitialOption(initial);
        // Drops sounds raised while building, so that a later Take holds just what the test
        // caused.
        sounds.Take();
    }
    IconScroller &Row() { return menu->Options; }
    // The real option k (from 1).
    IconOption *Option(int k) { return Row().GetOption(k + 2); }
    // This index counts real options from 1, unlike GetOption, which counts the two leading
    // book-ends as well: Current() == 3 goes with GetOption(5).
    int Current() { return Row().GetCurrentIndex(); }
    void Pad(uint32_t msg, FEObject *object = nullptr) { menu->NotificationMessage(msg, object, 0, 0); }
    // Runs one frame of the given length. A length of zero still updates the row and takes the
    // scroll mark, but moves no animation forward.
    void Tick(float seconds)
    {
        RealTimeElapsed = seconds;
        Pad(FE_MSG_TICK);
    }
    // Messages are queued, so the queue is served before counting. The count covers everything
    // since the last ClearLogs, which is why tests clear the logs between two checks.
    size_t Delivered(uint32_t msg)
    {
        mFE.Service();
        const size_t n = mFE.rig.Deliveries(msg).size();
        return n;
    }
    static void Size(const IconOption *o, float &w, float &h) { FEngGetSize(o->FEngObject, w, h); }

    UISoundRecorder sounds;
    cFrontendDatabase mDatabase;
    cFrontendDatabase *mSavedDatabase = nullptr;
    float mSavedElapsed = 0.0f;
    ScreenConstructorData data;
    // Built on the address of data above, which therefore has to outlive it; being declared later,
    // it is also destroyed earlier.
    std::unique_ptr<Menu> menu;
};

TEST_F(IconScrollerTest, TheRowHasItsBookEndsAndTheInitialPositionSnaps)
{
    Make(5, 3);
    // Two leading book-ends, five options and two trailing ones.
    EXPECT_EQ(Row().CountElements(), 9);
    EXPECT_EQ(menu->added, std::vector<int>(5, 1));
    // Each marker is the book-end that touches the options: place 2 of the row at the head, place
    // 8 at the tail, with a further book-end outside each.
    EXPECT_EQ(Row().HeadBookEnd, Row().GetOption(2));
    EXPECT_EQ(Row().TailBookEnd, Row().GetOption(8));
    EXPECT_EQ(Row().GetOption(1)->Item, FEScrollyBookEnd::kTexture);
    EXPECT_EQ(FEngGetTextureHash(static_cast<FEImage *>(Row().GetOption(9)->FEngObject)), FEScrollyBookEnd::kTexture);
    // The two leading book-ends stand at 0 and 35, so the first option is at 2 x 35 = 70.
    EXPECT_FLOAT_EQ(Option(1)->XPos, 2 * (kIcon - 5.0f)) << "icons overlap by 5 units";
    EXPECT_FLOAT_EQ(Row().fXCenter, kCenterX);
    EXPECT_EQ(Current(), 3);
    // The row moves by the negative position of the selected icon. Option 3 is fifth in the row,
    // at 4 x 35 = 140, so an offset of -140 brings it to the centre.
    EXPECT_FLOAT_EQ(Row().AnimateCubic.Val, -Option(3)->XPos);
    EXPECT_EQ(Row().AnimateCubic.state, tCubic1D::STATE_ARRIVED) << "no glide to the first place";
    float x = 0, y = 0;
    FEngGetCenter(Option(3)->FEngObject, x, y);
    EXPECT_FLOAT_EQ(x, kCenterX);
    EXPECT_FLOAT_EQ(y, kCenterY);
    EXPECT_EQ(FEngGetCurrentButton(kPkg), Option(3)->FEngObject);

    // Pairs of requested and resulting positions. With five options, 6 and 7 fall on the trailing
    // book-ends (places 8 and 9) and give the last option, while 9 would be place 11 of a
    // nine-place row and gives the first, as 0 does.
    const std::pair<int, int> cases[] = {{9, 1}, {0, 1}, {6, 5}, {7, 5}, {5, 5}, {1, 1}};
    for (const auto &[initial, selected] : cases)
    {
        Row().SetInitialPos(initial);
        EXPECT_EQ(Current(), selected) << "SetInitialPos(" << initial << ")";
        EXPECT_FLOAT_EQ(Row().AnimateCubic.Val, -Option(selected)->XPos);
    }
    EXPECT_EQ(Row().CountElements(), 9) << "placing again adds no book-ends";

    // A menu with more options than images shows the first ones only.
    menu.reset();
    // The same package name is pushed again, so the earlier screen has to be gone, and the menu
    // that uses it before that.
    mFE.Clear();
    Make(5, 1, 6);
    // Six images less two leading book-ends leave four, so the fifth AddOption is refused.
    EXPECT_EQ(menu->added, (std::vector<int>{1, 1, 1, 1, 0}));
    EXPECT_EQ(Row().TailBookEnd, nullptr) << "no image left for the trailing book-ends";
    EXPECT_TRUE(Row().IsTail(Option(4)));
}

TEST_F(IconScrollerTest, GreyedOptionsAreSkippedWithAndWithoutWrap)
{
    Make(5, 1);
    Option(2)->IsGreyOut = Option(3)->IsGreyOut = true;
    Tick(0.0f); // the first update takes the initial scroll mark
    // Scroll sounds are let through only if the row has just scrolled. Nothing has moved yet, so
    // the sound is replaced by none.
    EXPECT_EQ(menu->NotifySoundMessage(FE_MSG_SOUND_RIGHT, UISND_COMMON_RIGHT), UISND_NONE);
    Pad(FE_MSG_PAD_RIGHT);
    EXPECT_EQ(Current(), 4);
    EXPECT_EQ(menu->NotifySoundMessage(FE_MSG_SOUND_RIGHT, UISND_COMMON_RIGHT), UISND_COMMON_RIGHT);
    Pad(FE_MSG_PAD_RIGHT);
    // Takes the mark left by the move from 4 to 5. Without this frame the sound check after the
    // blocked move would still see that earlier scroll.
    Tick(0.0f);
    EXPECT_EQ(Current(), 5);
    Pad(FE_MSG_PAD_RIGHT);
    EXPECT_EQ(Current(), 5) << "no wrap: the end holds";
    EXPECT_EQ(menu->NotifySoundMessage(FE_MSG_SOUND_RIGHT, UISND_COMMON_RIGHT), UISND_NONE);
    // Back is not a scroll sound, so it passes although the row has not moved.
    EXPECT_EQ(menu->NotifySoundMessage(FE_MSG_SOUND_BACK, UISND_COMMON_BACK), UISND_COMMON_BACK);
    Pad(FE_MSG_PAD_LEFT);
    EXPECT_EQ(Current(), 4);
    Pad(FE_MSG_PAD_LEFT);
    EXPECT_EQ(Current(), 1) << "back over the greyed ones";

    // From here the ends are joined: left from 1 gives 5, and right from 5 gives 1.
    Row().SetWrap(true);
    Pad(FE_MSG_PAD_LEFT);
    EXPECT_EQ(Current(), 5);
    Pad(FE_MSG_PAD_RIGHT);
    EXPECT_EQ(Current(), 1);

    // Everything else greyed: a wrapped scroll turns once and stops.
    for (int k = 2; k <= 5; ++k)
        Option(k)->IsGreyOut = true;
    // Clears the mark of the last wrapped move, so that JustScrolled below tells about the two
    // blocked moves alone.
    Tick(0.0f);
    Pad(FE_MSG_PAD_RIGHT);
    Pad(FE_MSG_PAD_LEFT);
    EXPECT_EQ(Current(), 1);
    EXPECT_FALSE(Row().JustScrolled());
    // A greyed option is shown with alpha 150.
    Tick(0.0f);
    EXPECT_EQ(FEngGetObjectColor(Option(2)->FEngObject).a, 150);
}

// Drives PositionOption directly with chosen offsets, without frames or input, to pin the size,
// visibility, place and colour of an icon at given distances from the centre.
TEST_F(IconScrollerTest, EdgeScalingPullsShrunkIconsInAndClipsOnlyPastTheirWidth)
{
    Make(5, 1);
    IconScroller &row = Row();
    IconOption *o = Option(5);
    // With the row's offset at zero, an icon's XPos is its distance from the centre of the region.
    row.AnimateCubic.Val = 0.0f;
    struct Case
    {
        float xpos;
        float size;
        bool visible;
    };
    const float half = row.fWidth / 2;
    // Up to 1.5 units from the centre an icon keeps its full size. Further out the scale is 1 -
    // distance / half, so half / 2 gives 20 of 40 units and half gives zero. Hiding starts later,
    // beyond half plus one full icon width, so an icon of size zero still counts as visible before
    // that.
    const Case cases[] = {{1.5f, kIcon, true},           {-1.5f, kIcon, true},       {half, 0.0f, true},
                          {-half, 0.0f, true},           {half + kIcon, 0.0f, true}, {half + kIcon + 0.5f, 0.0f, false},
                          {half / 2, kIcon * 0.5f, true}};
    for (const Case &c : cases)
    {
        o->XPos = c.xpos;
        row.PositionOption(o);
        // Starting from -1 keeps a size that was not written from passing as the expected zero.
        float w = -1, h = -1;
        Size(o, w, h);
        EXPECT_NEAR(w, c.size, 1e-4f) << c.xpos;
        EXPECT_NEAR(h, c.size, 1e-4f) << c.xpos;
        EXPECT_EQ((o->FEngObject->Flags & FEOBJ_HIDDEN) == 0, c.visible) << c.xpos;
    }
    // Scale takes a screen position, not an offset. Just outside the full-size zone the distance
    // is still measured from the centre, so the scale steps down from 1 rather than starting its
    // slope at 1.5.
    EXPECT_FLOAT_EQ(row.Scale(kCenterX + 1.6f), 1.0f - 1.6f / half);
    // Half-way out: scale 0.5, pulled in by 40 x 0.125, colour half way to the fade colour.
    o->XPos = half / 2;
    row.PositionOption(o);
    float x = 0, y = 0;
    FEngGetCenter(o->FEngObject, x, y);
    EXPECT_FLOAT_EQ(x, kCenterX + half / 2 - kIcon * 0.125f);
    EXPECT_FLOAT_EQ(y, kCenterY);
    const FEColor c = FEngGetObjectColor(o->FEngObject);
    // Half of 255 is 127.5, cut to 127. Red stays at 255, so here the fade shows in alpha alone.
    EXPECT_EQ(c.a, 127);
    EXPECT_EQ(c.r, 255);
    // Top alignment keeps the unscaled icon's top.
    row.AlignmentToSelected = eSA_TOP;
    row.PositionOption(o);
    float left = 0, top = 0;
    FEngGetTopLeft(o->FEngObject, left, top);
    // The icon is now 20 high. Centred, its top would be at 40; aligned to the top it is at 50 -
    // 20 = 30, as for a full-size icon.
    EXPECT_FLOAT_EQ(top, kCenterY - kIcon / 2);
}

TEST_F(IconScrollerTest, TheGlideReachesItsTargetAtTwoTenthsOfASecond)
{
    Make(5, 1);
    // Lets a frame pass at the initial place first, so the glide is timed from the key press
    // alone.
    Tick(0.05f);
    Pad(FE_MSG_PAD_RIGHT);
    // Moving right lowers the offset, from -70 to -105, hence the less-than and greater-than
    // checks below.
    const float from = -Option(1)->XPos;
    const float to = -Option(2)->XPos;
    // Three frames add up to 0.15 seconds, so the offset must lie strictly between both ends. The
    // fourth frame completes 0.2.
    for (int frame = 1; frame <= 3; ++frame)
    {
        Tick(0.05f);
        EXPECT_NE(Row().AnimateCubic.state, tCubic1D::STATE_ARRIVED) << frame;
        EXPECT_LT(Row().AnimateCubic.Val, from) << frame;
        EXPECT_GT(Row().AnimateCubic.Val, to) << frame;
    }
    Tick(0.05f);
    EXPECT_EQ(Row().AnimateCubic.state, tCubic1D::STATE_ARRIVED);
    EXPECT_FLOAT_EQ(Row().AnimateCubic.Val, to);
    // A further frame shows that the arrived offset holds and that the icon is placed from it.
    Tick(0.05f);
    float x = 0, y = 0;
    FEngGetCenter(Option(2)->FEngObject, x, y);
    EXPECT_FLOAT_EQ(x, kCenterX) << "the selection sits in the middle at rest";
}

TEST_F(IconScrollerTest, TheHeaderNamesTheOptionAndQueuesTheEndMessages)
{
    Make(5, 1);
    // Serves and forgets what building the menu queued, so the counts below belong to
    // RefreshHeader.
    mFE.Service();
    mFE.rig.ClearLogs();
    menu->RefreshHeader();
    EXPECT_EQ(static_cast<FEString *>(FEngFindObject(kPkg, IconScrollerMenu::kIconTitle))->GetLabelHash(), 0x101u);
    EXPECT_EQ(static_cast<FEString *>(FEngFindObject(kPkg, IconScrollerMenu::kIconTitleShadow))->GetLabelHash(),
              0x101u);
    // The first option is the left end, so one end message goes out for the left and none for the
    // right.
    EXPECT_EQ(Delivered(FE_MSG_END_PAD_LEFT), 1u);
    EXPECT_EQ(Delivered(FE_MSG_END_PAD_RIGHT), 0u);
    EXPECT_EQ(Playing(kPkg, IconScrollerMenu::kTutorialGroup), FE_SCRIPT_HIDE);
    mFE.rig.ClearLogs();
    Row().SetInitialPos(5);
    menu->RefreshHeader();
    EXPECT_EQ(Delivered(FE_MSG_END_PAD_LEFT), 0u);
    EXPECT_EQ(Delivered(FE_MSG_END_PAD_RIGHT), 1u);

    menu.reset();
    mFE.Clear();
    // A single option is both ends at once, so both messages are expected.
    Make(1, 1);
    mFE.Service();
    mFE.rig.ClearLogs();
    menu->RefreshHeader();
    EXPECT_EQ(Delivered(FE_MSG_END_PAD_LEFT), 1u);
    EXPECT_EQ(Delivered(FE_MSG_END_PAD_RIGHT), 1u);
}

TEST_F(IconScrollerTest, AChoiceWaitsForTheExitAnimationAndIsThenCarriedOut)
{
    Make(5, 2);
    // A press counts only if its object is the image of the current option, here option 2.
    Pad(FE_MSG_BUTTON_PRESSED, Option(3)->FEngObject);
    EXPECT_TRUE(Row().ReactsToInput()) << "another option's image does nothing";
    Pad(FE_MSG_BUTTON_PRESSED, Option(2)->FEngObject);
    // The press stops input, stores the message and the option's number, and queues the request to
    // leave. React waits for FE_MSG_EXIT_COMPLETE.
    EXPECT_FALSE(Row().ReactsToInput());
    EXPECT_TRUE(menu->reacts.empty());
    EXPECT_EQ(FEngGetLastButton(kPkg), 2);
    EXPECT_EQ(Delivered(FE_MSG_LEAVE_SCREEN), 1u);
    Pad(FE_MSG_PAD_RIGHT);
    Pad(FE_MSG_PAD_BACK);
    EXPECT_EQ(Current(), 2) << "input is stopped while leaving";
    // The ignored back press must not replace the stored message, since that is what React
    // receives at the end: the log holds the button press, not the exit message.
    EXPECT_EQ(menu->PrevButtonMessage, FE_MSG_BUTTON_PRESSED);
    Pad(FE_MSG_EXIT_COMPLETE);
    EXPECT_EQ(menu->reacts, std::vector<uint32_t>{FE_MSG_BUTTON_PRESSED});

    // An option that reacts at once does not leave; back stores itself and clears the last button.
    menu->StartInput();
    Option(2)->bReactImmediately = true;
    Pad(FE_MSG_BUTTON_PRESSED, Option(2)->FEngObject);
    // The second entry arrives with the press itself, with no exit message in between, and input
    // stays on.
    EXPECT_EQ(menu->reacts.size(), 2u);
    EXPECT_TRUE(Row().ReactsToInput());
    Pad(FE_MSG_PAD_BACK);
    EXPECT_EQ(menu->PrevButtonMessage, FE_MSG_PAD_BACK);
    EXPECT_EQ(FEngGetLastButton(kPkg), 0);
    Pad(FE_MSG_EXIT_COMPLETE);
    EXPECT_EQ(menu->reacts.size(), 2u) << "back names no option's image";
}

TEST_F(IconScrollerTest, TutorialOptionsLaunchTheirMovieAndMarkTheCareer)
{
    // The movie follows from the item (the icon), the career flag from the name. The third row has
    // the drag icon with another name and so another flag; the last has a name without a flag and
    // still plays its movie.
    struct Case
    {
        uint32_t item;
        uint32_t name;
        const char *movie;
        unsigned int flag;
    };
    const Case cases[] = {{IconOption::kDragTutorialIcon, 0x6F547E4C, "drag_tutorial", CS_TUTORIAL_DRAG},
                          {IconOption::kSpeedTrapTutorialIcon, 0xEE1EDC76, "speedtrap_tutorial", CS_TUTORIAL_SPEEDTRAP},
                          {IconOption::kDragTutorialIcon, 0xA15E4505, "drag_tutorial", CS_TUTORIAL_TOLLBOOTH},
                          {IconOption::kSpeedTrapTutorialIcon, 0x55, "speedtrap_tutorial", 0}};
    Make(2, 1);
    for (const Case &c : cases)
    {
        // RemoveAll takes the book-ends too, so they are added again before the first option;
        // otherwise the options would take the leading images.
        Row().RemoveAll();
        Row().AddInitialBookEnds();
        Choice *option = new Choice(c.item, c.name, &menu->reacts);
        menu->AddOption(option);
        // A plain neighbour to scroll to for the last check of each round.
        menu->AddOption(new Choice(kTexture, 0x77, &menu->reacts));
        Row().SetInitialPos(1);
        menu->RefreshHeader();
        EXPECT_EQ(Playing(kPkg, IconScrollerMenu::kTutorialGroup), FE_SCRIPT_SHOW);
        CareerSettings &career = mDatabase.GetUserProfile(0)->TheCareerSettings;
        // Flags are compared for equality, so the bit set by the previous round has to go.
        career.SpecialFlags = 0;
        const int launched = mFE.Count(FEAnyTutorialScreen::kPackage);
        FEAnyTutorialScreen::SetMovieName("");
        sounds.Take();
        Pad(FE_MSG_PAD_BUTTON4);
        EXPECT_EQ(mFE.Count(FEAnyTutorialScreen::kPackage), launched + 1);
        EXPECT_STREQ(FEAnyTutorialScreen::MovieFilename, c.movie);
        EXPECT_STREQ(FEAnyTutorialScreen::PackageFilename, kPkg);
        EXPECT_EQ(career.SpecialFlags, c.flag) << std::hex << c.name;
        EXPECT_EQ(sounds.Take(), std::vector<int>{UISND_COMMON_SELECT});
        // The prompt is hidden when the movie is launched and comes back with
        // FE_MSG_MOVIE_FINISHED.
        EXPECT_EQ(Playing(kPkg, IconScrollerMenu::kTutorialPrompt), FE_SCRIPT_HIDE);
        Pad(FE_MSG_MOVIE_FINISHED);
        EXPECT_EQ(Playing(kPkg, IconScrollerMenu::kTutorialPrompt), FE_SCRIPT_INIT);
        // An option without a tutorial launches nothing.
        Pad(FE_MSG_PAD_RIGHT);
        Pad(FE_MSG_PAD_BUTTON4);
        EXPECT_EQ(mFE.Count(FEAnyTutorialScreen::kPackage), launched + 1);
    }
}

TEST_F(IconScrollerTest, RemoveAllLeavesNothingStaleAndTheRowRebuilds)
{
    Make(5, 3);
    Row().RemoveAll();
    // The current option and both book-end markers point into the row, so they must be cleared
    // together with it.
    EXPECT_EQ(Row().GetCurrentOption(), nullptr);
    EXPECT_EQ(Row().HeadBookEnd, nullptr);
    EXPECT_EQ(Row().TailBookEnd, nullptr);
    float x = 0, y = 0;
    FEngGetCenter(FEngFindObject(kPkg, FEHashUpper("option_5")), x, y);
    // The image belongs to the package and outlives its option; it is moved out to the parking
    // position instead.
    EXPECT_FLOAT_EQ(x, IconScroller::kParked);
    // Between the emptying and the rebuild the frame goes on.
    Tick(0.05f);
    // With no current option, scrolling, the header and a press each have to cope with null; the
    // press reaches no option.
    Pad(FE_MSG_PAD_RIGHT);
    menu->RefreshHeader();
    Pad(FE_MSG_BUTTON_PRESSED, FEngFindObject(kPkg, FEHashUpper("option_5")));
    EXPECT_TRUE(menu->reacts.empty());

    Row().AddInitialBookEnds();
    menu->Setup();
    Row().SetInitialPos(2);
    // Nine again, so the images freed by RemoveAll are handed out from the first one.
    EXPECT_EQ(Row().CountElements(), 9);
    EXPECT_EQ(Current(), 2);
    Tick(0.05f);
    FEngGetCenter(Option(2)->FEngObject, x, y);
    EXPECT_FLOAT_EQ(x, kCenterX);
}
} // namespace icon_scroller_test
