// The reward-marker selection: offers laid out by category and the first three shuffled, two
// picks granted at once (a marker to the inventory, cash to the career), a third press refused,
// and the offers dropped and the rival flow moved on when the screen is left.
#include "ui/fe_screen_fixture.h"

#include "base/bmath.h"
#include "menus/fe_marker_selection.h"
#include "menus/rep_sheet_rival_flow.h"
#include "profile/fe_database_entry.h"

#include <memory>
#include <string>
#include <vector>

namespace fe_marker_selection_test
{
using namespace fe_screen_fixture;
using M = FEMarkerManager;

// Drives the reward-marker screen by messages and reads the results from the marker manager, the
// career cash and the messages delivered. A test first queues offers in the global
// TheFEMarkerManager, then calls Make, which pushes the package and builds the screen over them,
// and then turns offers with Press. Offers have to be queued before Make, since the layout is read
// as soon as it returns. The fixture replaces four globals for each test and puts them back
// afterwards.
constexpr const char *kPkg = "SafeHouseMarkers.fng";

std::vector<uint8_t> MarkersPackage()
{
    ScreenPackageBuilder b(kPkg);
    // Button names count from 1 while marker slots count from 0, so slot 3 is BUTTON_4.
    for (int k = 1; k <= 6; ++k)
        b.Image("BUTTON_" + std::to_string(k), 0, 0, 60, 60, FF_IsButton);
    for (uint32_t s : {0xBDB541B3u, 0x7603F3D5u, 0x4960F369u, 0xEB0A8ABDu, 0x38DEAC6Bu, 0xD6C0E097u})
        b.String(s, 0, 0);
    return b.Write();
}

class MarkerSelection : public ScreenTest
{
  protected:
    void SetUp() override
    {
        mSavedDatabase = FEDatabase;
        FEDatabase = &mDatabase;
        // The manager is saved by value, because Default then resets the global object itself.
        mSavedMarkers = TheFEMarkerManager;
        TheFEMarkerManager.Default();
        mSavedSeed = bDefaultSeed;
        mSavedFlow = uiRepSheetRivalFlow::mInstance;
        uiRepSheetRivalFlow::mInstance = &mFlow;
        mDatabase.GetUserProfile(0)->TheCareerSettings.SetCurrentBin(11);
    }
    void TearDown() override
    {
        // The screen goes first, while its package and the test's database are still in place. The
        // globals are restored last; two of them point at members that die with the fixture.
        screen.reset();
        mFE.Clear();
        FEDatabase = mSavedDatabase;
        TheFEMarkerManager = mSavedMarkers;
        bDefaultSeed = mSavedSeed;
        uiRepSheetRivalFlow::mInstance = mSavedFlow;
    }
    // A failed ASSERT here returns from Make only, not from the calling test, and leaves the
    // screen unset.
    void Make()
    {
        FEPackage *package = PushOver(kPkg, MarkersPackage());
        ASSERT_NE(package, nullptr);
        data = ScreenConstructorData{kPkg, package, 0};
        screen = std::make_unique<FEMarkerSelection>(&data);
        screen->NotificationMessage(0x35F8620B, nullptr, 0, 0);
    }
    // Lists the visible slots from left to right in array order, so a test can see where the
    // shuffle put each offer.
    std::vector<int> Order() const
    {
        std::vector<int> kinds;
        for (int i = 0; i < screen->NumVisibleMarkers; ++i)
            kinds.push_back(screen->TheMarkers[i].Marker);
        return kinds;
    }
    // Focus on button k (from 0), then the press.
    void Press(int k)
    {
        FEngSetCurrentButton(kPkg, FEngHashString("BUTTON_%d", k + 1));
        screen->NotificationMessage(0x0C407210, FEngFindObject(kPkg, FEngHashString("BUTTON_%d", k + 1)), 0, 0);
    }
    // Messages wait in a queue, so it is serviced before counting. The count runs on from earlier
    // calls, so a test compares it with an earlier value to find new messages.
    int Delivered(uint32_t msg)
    {
        mFE.Service();
        return static_cast<int>(mFE.rig.Deliveries(msg).size());
    }

    cFrontendDatabase mDatabase;
    cFrontendDatabase *mSavedDatabase = nullptr;
    FEMarkerManager mSavedMarkers;
    unsigned int mSavedSeed = 0;
    uiRepSheetRivalFlow mFlow;
    uiRepSheetRivalFlow *mSavedFlow = nullptr;
    ScreenConstructorData data;
    std::unique_ptr<FEMarkerSelection> screen;
};

TEST_F(MarkerSelection, OffersAreLaidOutByCategoryWithTheFirstThreeShuffled)
{
    for (M::ePossibleMarker m : {M::MARKER_ENGINE, M::MARKER_HOOD, M::MARKER_VINYL, M::MARKER_CASH, M::MARKER_TIRES,
                                 M::MARKER_GET_OUT_OF_JAIL})
        TheFEMarkerManager.AddMarkerForLaterSelection(m, m == M::MARKER_CASH ? 5000 : 0);
    // The same three draws the screen will make.
    unsigned int seed = 0x1234;
    // The layout before the shuffle. It differs from the order in which the offers were added,
    // which shows that the category decides the slot.
    std::vector<int> expected = {M::MARKER_CASH, M::MARKER_GET_OUT_OF_JAIL, M::MARKER_VINYL,
                                 M::MARKER_HOOD, M::MARKER_ENGINE,          M::MARKER_TIRES};
    // Screen and test start from the same seed, and the test advances only its local copy.
    bDefaultSeed = seed;
    // Each draw picks a partner among slots 0 to 2, so slots 3 to 5 keep their places. The swaps
    // must run in this order to match the screen's result.
    for (int i = 0; i < 3; ++i)
        std::swap(expected[i], expected[bRandom(3, &seed)]);
    Make();
    EXPECT_EQ(Order(), expected);
    EXPECT_EQ(screen->GetNumSelected(), 0);
    // Slot 3 is outside the shuffle, so it is sure to hold the hood marker. Until it is turned it
    // shows the icon of its category, not its own.
    EXPECT_EQ(FEngGetTextureHash(static_cast<FEImage *>(FEngFindObject(kPkg, FEHashUpper("BUTTON_4")))),
              GetCategoryIconHashForType(M::MARKER_HOOD))
        << "face down";
}

TEST_F(MarkerSelection, TwoPicksAreGrantedAtOnceAndAThirdIsRefused)
{
    TheFEMarkerManager.AddMarkerForLaterSelection(M::MARKER_CASH, 5000);
    TheFEMarkerManager.AddMarkerForLaterSelection(M::MARKER_ENGINE, 0);
    TheFEMarkerManager.AddMarkerForLaterSelection(M::MARKER_BRAKES, 0);
    TheFEMarkerManager.AddMarkerForLaterSelection(M::MARKER_TIRES, 0);
    Make();
    // The shuffle may put the cash in any of the first three slots, so its place is looked up. It
    // cannot be in slot 3, which stays free for the third press below.
    const int cash = [&]
    {
        for (int i = 0; i < 4; ++i)
            if (screen->TheMarkers[i].Marker == M::MARKER_CASH)
                return i;
        return -1;
    }();
    ASSERT_GE(cash, 0);
    // Slot 0 or 1, whichever does not hold the cash.
    const int other = cash == 0 ? 1 : 0;
    Press(cash);
    EXPECT_EQ(mDatabase.GetUserProfile(0)->TheCareerSettings.GetCash(), 5000u);
    // A press on a turned marker neither pays again nor uses up the second pick.
    Press(cash); // turned already
    EXPECT_EQ(mDatabase.GetUserProfile(0)->TheCareerSettings.GetCash(), 5000u);
    EXPECT_EQ(screen->GetNumSelected(), 1);
    // The shuffle decides which marker this is, so its type is noted to look it up in the
    // inventory afterwards.
    const M::ePossibleMarker second = screen->TheMarkers[other].Marker;
    Press(other);
    EXPECT_EQ(TheFEMarkerManager.GetNumMarkers(second, 0), 1);
    EXPECT_EQ(Delivered(FEMarkerSelection::kMsgNoMorePicks), 0);
    // The second pick sends no message by itself; the press after it does, and leaves this offer
    // unturned.
    Press(3);
    EXPECT_EQ(screen->GetNumSelected(), 2);
    EXPECT_FALSE(screen->TheMarkers[3].Selected);
    EXPECT_EQ(Delivered(FEMarkerSelection::kMsgNoMorePicks), 1);
    screen->Redraw();
    EXPECT_EQ(FEngGetTextureHash(static_cast<FEImage *>(FEngFindObject(kPkg, FEngHashString("BUTTON_%d", cash + 1)))),
              GetIconHashForType(M::MARKER_CASH))
        << "turned over";

    // Leaving drops the offers left and moves the flow on.
    mFlow.mStage = uiRepSheetRivalFlow::MARKER_SELECTION;
    // The stage was set just before, so that the exit has a marker selection to move on from.
    screen->NotificationMessage(FE_MSG_EXIT_COMPLETE, nullptr, 0, 0);
    EXPECT_EQ(TheFEMarkerManager.GetNumTempMarkers(), 0);
    EXPECT_GT(mFlow.GetStage(), uiRepSheetRivalFlow::MARKER_SELECTION);
}

TEST_F(MarkerSelection, ASingleOfferStaysInView)
{
    TheFEMarkerManager.AddMarkerForLaterSelection(M::MARKER_RIMS, 0);
    // A swap with slot 1 or 2 would carry the only offer out of the visible range, so several
    // seeds are tried. Nothing is picked and no exit message is sent, so the same offer is still
    // there in every round.
    for (unsigned int seed : {1u, 2u, 3u, 4u, 5u})
    {
        SCOPED_TRACE(seed);
        bDefaultSeed = seed;
        Make();
        EXPECT_EQ(Order(), std::vector<int>{M::MARKER_RIMS});
        screen.reset();
        mFE.Clear();
    }
}
// With fewer offers than picks the screen still lets the player go: the press after the last
// offer is turned (at once with none) leaves as after the second pick.
TEST_F(MarkerSelection, FewerOffersThanPicksLeaveOnceAllAreTurned)
{
    Make();
    Press(0);
    EXPECT_EQ(Delivered(FEMarkerSelection::kMsgNoMorePicks), 1) << "no offers";
    screen.reset();
    mFE.Clear();

    TheFEMarkerManager.AddMarkerForLaterSelection(M::MARKER_CASH, 700);
    Make();
    // The baseline for the counts below, so they do not depend on messages from the first half.
    const int left = Delivered(FEMarkerSelection::kMsgNoMorePicks);
    // An empty slot does not count as a request to leave while slot 0 is still unturned.
    Press(1); // no offer there
    EXPECT_EQ(Delivered(FEMarkerSelection::kMsgNoMorePicks), left);
    // Turning the last offer pays the 700 but does not leave yet; the next press does.
    Press(0);
    EXPECT_EQ(mDatabase.GetUserProfile(0)->TheCareerSettings.GetCash(), 700u);
    EXPECT_EQ(Delivered(FEMarkerSelection::kMsgNoMorePicks), left);
    Press(0);
    EXPECT_EQ(Delivered(FEMarkerSelection::kMsgNoMorePicks), left + 1);
}
} // namespace fe_marker_selection_test
