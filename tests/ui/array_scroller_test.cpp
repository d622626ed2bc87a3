// The array scroller menu on a written package of six image cells ("CELL_1" .. "CELL_6").
#include "fe_screen_fixture.h"

#include "audio/jvx_sound.h"
#include "ui/array_scroller.h"

#include <memory>
#include <string>

namespace array_scroller_test
{
using namespace fe_screen_fixture;

constexpr const char *kPkg = "Grid.fng";
constexpr uint32_t kDesc = 0x00D35C00;
constexpr uint32_t kSoundUp = 0xB205316C, kSoundDown = 0x480DF13F;

// The handle test measures the bar from a top edge of -100, so y 0 is the centre of the 200 high
// backing, not its top.
std::vector<uint8_t> GridPackage()
{
    ScreenPackageBuilder b(kPkg);
    // The cell names count from 1, as Cell(k) does, while the entries count from 0: with the
    // window at 0, entry 4 is drawn in CELL_5.
    for (int k = 1; k <= 6; ++k)
        b.Image("CELL_" + std::to_string(k), 50.0f * k, 0, 40, 40, FF_IsButton);
    b.String(kDesc, 0, 100);
    b.Image("scrollbar_Backing", 300, 0, 10, 200).Image("scrollbar_Handle", 300, 0, 10, 20);
    return b.Write();
}

// Make builds the menu, Place puts it in a known state and Pad hands it one message, after which a
// test reads the cursor and the window's first entry. data is declared before menu, so the menu,
// which was given its address, is destroyed first.
class ArrayTest : public ScreenTest
{
  protected:
    void Make(int w, int h, int entries, bool selectable = true)
    {
        // The package is pushed once per test, so Make can be called again for another grid shape.
        // A failed ASSERT leaves only Make, not the test that called it.
        if (!mFE.feng.FindPackage(kPkg))
            ASSERT_NE(PushOver(kPkg, GridPackage()), nullptr);
        data = ScreenConstructorData{kPkg, mFE.feng.FindPackage(kPkg), 0};
        menu = std::make_unique<ArrayScrollerMenu>(&data, w, h, selectable);
        // w * h must not exceed 6, as the package has no further cells.
        for (int k = 1; k <= w * h; ++k)
            menu->AddSlot(new ImageArraySlot(Cell(k)));
        // Both hashes carry the entry's index, so an image or the description tells which entry it
        // shows: entry 4 has texture 0x7E000004 and label 0xDE000004.
        for (int i = 0; i < entries; ++i)
            menu->AddDatum(
                new ArrayDatum(0x7E000000u + static_cast<uint32_t>(i), 0xDE000000u + static_cast<uint32_t>(i)));
        // The refresh comes last, so that it sees the slots, the entries and the description
        // label.
        menu->SetDescLabel(kDesc);
        menu->RefreshHeader();
    }
    static FEObject *Cell(int k) { return FEngFindObject(kPkg, FEHashUpper(("CELL_" + std::to_string(k)).c_str())); }
    // Both numbers are entry indexes from 0; start is the first entry the window shows, and the
    // tests pass a row's first entry for it.
    void Place(int entry, int start) { menu->SetSelection(menu->GetDatumAt(entry), start); }
    void Pad(uint32_t msg) { menu->NotificationMessage(msg, nullptr, 0, 0); }

    ScreenConstructorData data;
    std::unique_ptr<ArrayScrollerMenu> menu;
};

TEST_F(ArrayTest, TheGridMovesWrapWithinTheRowAndScrollByRows)
{
    struct Case
    {
        int entry, start;
        uint32_t msg;
        int selected, window;
    };
    // Eight entries in three columns make the rows 0-2, 3-5 and 6-7, and the window shows two
    // rows. Down from 4 aims at 4 + 3 = 7, which a window from 0 (0 to 5) lacks, so the window
    // moves to 3. Down from 5 aims at 8, which does not exist, and settles on 7.
    const Case cases[] = {
        {2, 0, FE_MSG_PAD_RIGHT, 0, 0},                                // the row's last column wraps to its first
        {0, 0, FE_MSG_PAD_LEFT, 2, 0},  {6, 3, FE_MSG_PAD_LEFT, 7, 3}, // short last row
        {7, 3, FE_MSG_PAD_RIGHT, 6, 3}, {4, 0, FE_MSG_PAD_DOWN, 7, 3}, // the window follows
        {5, 0, FE_MSG_PAD_DOWN, 7, 3},                                 // into the short last row: its last entry
        {1, 0, FE_MSG_PAD_DOWN, 4, 0},  {3, 3, FE_MSG_PAD_UP, 0, 0},   {1, 0, FE_MSG_PAD_UP, 1, 0}, // past the top
        {7, 3, FE_MSG_PAD_DOWN, 7, 3},                                                              // past the bottom
    };
    Make(3, 2, 8);
    for (const Case &c : cases)
    {
        // Each case sets its own start, so none depends on where the one before ended.
        Place(c.entry, c.start);
        Pad(c.msg);
        EXPECT_EQ(menu->GetCurrentDatumNum(), c.selected) << "from " << c.entry;
        EXPECT_EQ(menu->GetStartDatumNum(), c.window) << "from " << c.entry;
    }
    // The package's current button follows the cursor's cell.
    Place(4, 0);
    Pad(FE_MSG_PAD_DOWN);
    EXPECT_EQ(FEngGetCurrentButton(kPkg), Cell(5)) << "entry 7 in the fifth cell of the window from 3";
}

TEST_F(ArrayTest, AReadOnlyListScrollsOneRowAPress)
{
    // With selectable false a press moves the window, and the cursor goes to the window's edge on
    // that side. The first press down gives the window 1 to 4, so the cursor jumps from 0 to 4.
    Make(1, 4, 10, false);
    Pad(FE_MSG_PAD_DOWN);
    EXPECT_EQ(menu->GetCurrentDatumNum(), 4) << "the cursor sits on the bottom row";
    EXPECT_EQ(menu->GetStartDatumNum(), 1);
    Pad(FE_MSG_PAD_DOWN);
    EXPECT_EQ(menu->GetCurrentDatumNum(), 5);
    EXPECT_EQ(menu->GetStartDatumNum(), 2);
    Pad(FE_MSG_PAD_UP);
    Pad(FE_MSG_PAD_UP);
    EXPECT_EQ(menu->GetCurrentDatumNum(), 0) << "back on the top row with the window at the top";
    EXPECT_EQ(menu->GetStartDatumNum(), 0);

    // The window moves just far enough to show the last entry: 10 - 4 = 6, which covers 6 to 9.
    menu->SetInitialPosition(9);
    EXPECT_EQ(menu->GetCurrentDatumNum(), 9);
    EXPECT_EQ(menu->GetStartDatumNum(), 6);
    // The bar: 4 of 10 rows from the seventh, along a backing 200 high from -100.
    float x = 0, y = 0, w = 0, h = 0;
    FEObject *handle = FEngFindObject(kPkg, FEHashUpper("scrollbar_Handle"));
    FEngGetTopLeft(handle, x, y);
    FEngGetSize(handle, w, h);
    // One row takes 200 / 10 = 20 of the backing, so four rows make 80, and the top lies at -100 +
    // 120 = 20.
    EXPECT_NEAR(h, 80.0f, 1e-3f);
    EXPECT_NEAR(y, -100.0f + 6 * 20.0f, 1e-3f);
    menu->SetInitialPosition(10);
    EXPECT_EQ(menu->GetCurrentDatumNum(), 9) << "past the end nothing changes";
    // Entry 2 lies within the first four rows, so the window returns to 0 and does not start at
    // the entry itself.
    menu->SetInitialPosition(2);
    EXPECT_EQ(menu->GetStartDatumNum(), 0);
}

TEST_F(ArrayTest, ASelectionJustPastTheWindowMovesIt)
{
    Make(3, 2, 8);
    // Each case is an entry and the current start, then the start returned. From 0 the window
    // holds 0 to 5, so 6 moves it one row, to 3. From 3 it holds 3 to 8, so 9 moves it to 6.
    // Positions alone decide: 8 and 9 lie beyond the eight entries.
    const std::pair<std::pair<int, int>, int> cases[] = {{{5, 0}, 0}, {{6, 0}, 3}, {{7, 0}, 3}, {{1, 3}, 0},
                                                         {{4, 3}, 3}, {{8, 3}, 3}, {{9, 3}, 6}};
    for (const auto &[args, start] : cases)
        EXPECT_EQ(menu->ForceSelectionOnScreen(args.first, args.second), start)
            << args.first << " from " << args.second;
}

TEST_F(ArrayTest, OnlyAMoveThatTargetedAnotherEntrySounds)
{
    Make(3, 2, 8);
    // Right from 0 targets entry 1. The cursor stays where it is, yet the press counts as a move
    // for the sound, and for one request only.
    menu->GetDatumAt(1)->enabled = false;
    Pad(FE_MSG_PAD_RIGHT);
    EXPECT_EQ(menu->GetCurrentDatumNum(), 0) << "a disabled entry is never selected";
    EXPECT_EQ(menu->NotifySoundMessage(FE_MSG_SOUND_RIGHT, UISND_COMMON_RIGHT), UISND_COMMON_RIGHT);
    EXPECT_EQ(menu->NotifySoundMessage(FE_MSG_SOUND_RIGHT, UISND_COMMON_RIGHT), UISND_NONE);
    Pad(FE_MSG_PAD_UP);
    EXPECT_EQ(menu->NotifySoundMessage(kSoundUp, UISND_COMMON_UP), UISND_NONE) << "nothing above";
    Pad(FE_MSG_PAD_DOWN);
    EXPECT_EQ(menu->NotifySoundMessage(kSoundDown, UISND_COMMON_DOWN), UISND_COMMON_DOWN);
    // The down sound has already used up the move, but the back sound does not depend on one.
    EXPECT_EQ(menu->NotifySoundMessage(FE_MSG_SOUND_BACK, UISND_COMMON_BACK), UISND_COMMON_BACK);
    Pad(FE_MSG_PAD_LEFT);
    EXPECT_EQ(menu->NotifySoundMessage(FE_MSG_PAD_LEFT, UISND_COMMON_LEFT), UISND_COMMON_LEFT);

    // A one-column list: right comes back to the same entry, which is no move.
    menu.reset();
    // The package from the first Make is still there and is used again.
    Make(1, 4, 3);
    Pad(FE_MSG_PAD_RIGHT);
    EXPECT_EQ(menu->NotifySoundMessage(FE_MSG_SOUND_RIGHT, UISND_COMMON_RIGHT), UISND_NONE);
}

TEST_F(ArrayTest, CellsShowTheirEntriesThroughScriptsAndTextures)
{
    Make(3, 2, 5);
    // Both flags are written straight into the entries after Make has refreshed the menu, so
    // another RefreshHeader is needed before the cells are checked. Greyed out and disabled
    // entries play the same script.
    menu->GetDatumAt(2)->greyedOut = true;
    menu->GetDatumAt(3)->enabled = false;
    menu->RefreshHeader();
    EXPECT_EQ(Playing(kPkg, "CELL_1"), FE_SCRIPT_HIGHLIGHT);
    EXPECT_EQ(Playing(kPkg, "CELL_2"), FE_SCRIPT_INIT);
    EXPECT_EQ(Playing(kPkg, "CELL_3"), FE_SCRIPT_GREY);
    EXPECT_EQ(Playing(kPkg, "CELL_4"), FE_SCRIPT_GREY);
    EXPECT_EQ(Cell(6)->Flags & FEOBJ_HIDDEN, FEOBJ_HIDDEN) << "no sixth entry";
    EXPECT_EQ(Cell(5)->Flags & FEOBJ_HIDDEN, 0u);
    EXPECT_EQ(FEngGetTextureHash(static_cast<FEImage *>(Cell(5))), 0x7E000004u);
    EXPECT_EQ(static_cast<FEString *>(FEngFindObject(kPkg, kDesc))->GetLabelHash(), 0xDE000000u);

    // A move plays a transition on both cells, the one left and the one reached, and changes the
    // description with them.
    Pad(FE_MSG_PAD_RIGHT);
    EXPECT_EQ(Playing(kPkg, "CELL_1"), FE_SCRIPT_UNHIGHLIGHT);
    EXPECT_EQ(Playing(kPkg, "CELL_2"), FE_SCRIPT_HIGHLIGHT);
    EXPECT_EQ(static_cast<FEString *>(FEngFindObject(kPkg, kDesc))->GetLabelHash(), 0xDE000001u);
    Pad(FE_MSG_PAD_LEFT);
    EXPECT_EQ(Playing(kPkg, "CELL_1"), FE_SCRIPT_HIGHLIGHT);
    EXPECT_EQ(Playing(kPkg, "CELL_2"), FE_SCRIPT_UNHIGHLIGHT);
    menu->RefreshHeader();
    EXPECT_EQ(Playing(kPkg, "CELL_2"), FE_SCRIPT_INIT) << "an unselected cell goes back to normal";

    // With no entries left there is no current one, so the press that follows has nothing to move
    // from.
    menu->ClearData();
    EXPECT_EQ(menu->GetCurrentDatum(), nullptr);
    Pad(FE_MSG_PAD_RIGHT); // an empty list does nothing
    EXPECT_EQ(menu->GetSlotAt(6), nullptr);
    EXPECT_EQ(menu->GetDatumAt(0), nullptr);
}
} // namespace array_scroller_test
