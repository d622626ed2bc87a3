// The song caption: its texts, its one package, its timing and its layout messages.
#include "hud/chyron.h"

#include "camera/ice_manager.h"
#include "main/game_flow.h"
#include "main/timer.h"
#include "ui/fe_hash.h"
#include "ui/fe_package_manager.h"

#include "support/feng_queue_rig.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// "Mel_vix.fng" with its three strings; every other package the rig's plain screen package.
testsupport::FngPackage CaptionPackage(const std::string &name)
{
    // Starts from the rig's plain package for either kind of name, so the caption's package
    // differs from the others only by the three strings appended below.
    testsupport::FngPackage package = testsupport::ScreenPackage(name);
    if (name != kChyronPackage)
        return package;
    // The strings take guids 10, 11 and 12 in the order of the list below.
    uint32_t guid = 10;
    for (uint32_t hash : {Chyron::kTrackTitle, Chyron::kArtistName, Chyron::kAlbumTitle})
    {
        testsupport::FngObject text;
        text.type = 2;
        text.guid = guid++;
        text.nameHash = hash;
        text.tags = {testsupport::fng::StringBufferLength(64)};
        text.scripts.push_back(testsupport::FngScript().Name("INIT").Header(0x001744B3, 0, 0, 0));
        package.objects.push_back(text);
    }
    return package;
}

// Saves the two globals the tests change, the game flow state and RealTimer, and puts them back
// after each test so that no state or clock leaks into the next.
class ChyronTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        mSavedFlow = TheGameFlowManager.GetState();
        mSavedRealTimer = RealTimer;
        mFE.rig.packageMaker = [](const std::string &name) { return CaptionPackage(name).Write(); };
        mFE.rig.makeScreens = true;
    }
    void TearDown() override
    {
        // The caption is dismissed while the rig and its packages are still there; only then is
        // the rig cleared.
        DismissChyron();
        mFE.Clear();
        mFE.rig.makeScreens = false;
        TheGameFlowManager.SetState(mSavedFlow);
        RealTimer = mSavedRealTimer;
    }
    // Counts matches instead of stopping at the first, so a second caption package left on the
    // list shows up as 2.
    int Captions()
    {
        int n = 0;
        for (int i = 0; i < mFE.NumPackages(); ++i)
            n += mFE.PackageName(i) == kChyronPackage;
        return n;
    }
    // The cast is unchecked: it relies on the screen found under kChyronPackage being a Chyron.
    // Tick tests the result for null before using it.
    Chyron *Screen() { return static_cast<Chyron *>(FEngFindScreen(kChyronPackage)); }
    // A failed assertion here returns from Tick alone, and the calling test runs on. Service comes
    // after the notification so that messages the screen queued in it are delivered before the
    // test looks.
    void Tick()
    {
        ASSERT_NE(Screen(), nullptr);
        Screen()->NotificationMessage(0xC98356BA, nullptr, 0, 0);
        mFE.Service();
    }
    std::string Title() { return mFE.Text(kChyronPackage, Chyron::kTrackTitle); }
    bool Delivered(const char *message) { return !mFE.rig.Deliveries(FEHashUpper(message)).empty(); }
    // 4000 timer ticks make a second, counted from a base of 100000: At(3.0f) gives 112000 and
    // At(8.0f) gives 132000, which are 20000 ticks or five seconds apart.
    void At(float seconds) { RealTimer = Timer(100000 + static_cast<int>(seconds * 4000.0f)); }

    testsupport::FEngQueueRig mFE;
    GameFlowState mSavedFlow = GAMEFLOW_STATE_NONE;
    Timer mSavedRealTimer;
};

TEST_F(ChyronTest, ASecondCaptionReplacesTheFirstAndMissingTextsKeepTheLast)
{
    SummonChyron("one", "band", "record");
    SummonChyron("two", "group", "album");
    EXPECT_EQ(Captions(), 1);
    EXPECT_EQ(mFE.Priority(0), FE_PACKAGE_PRIORITY_CLOSEST) << "above the screens, never one of them";
    EXPECT_STREQ(GetChyronTexts().Song, "two");
    EXPECT_STREQ(GetChyronTexts().Artist, "group");
    EXPECT_STREQ(GetChyronTexts().Album, "album");

    SummonChyron("three", nullptr, "album");
    EXPECT_EQ(Captions(), 1);
    EXPECT_STREQ(GetChyronTexts().Song, "two") << "the three texts are kept together or not at all";

    // A name longer than the buffer is cut to kMaxText - 1 characters, which leaves room for the
    // terminator.
    const std::string longName(200, 's');
    SummonChyron(longName.c_str(), "a", "b");
    EXPECT_EQ(std::string(GetChyronTexts().Song), longName.substr(0, ChyronTexts::kMaxText - 1));
    DismissChyron();
    EXPECT_EQ(Captions(), 0);
}

TEST_F(ChyronTest, BeforeAnyTrackTheTextsAreUninitialized)
{
    // A new object is used because the texts behind GetChyronTexts may already hold what an
    // earlier test summoned.
    const ChyronTexts fresh;
    EXPECT_STREQ(fresh.Song, "Uninitialized");
    EXPECT_STREQ(fresh.Artist, "Uninitialized");
    EXPECT_STREQ(fresh.Album, "Uninitialized");
}

TEST_F(ChyronTest, InTheFrontEndTheCaptionStartsAtOnceWithTextsThatOutliveTheCallersBuffer)
{
    TheGameFlowManager.SetState(GAMEFLOW_STATE_IN_FRONTEND);
    At(0.0f);
    {
        // The string is freed at the end of this block, before the screen is serviced or ticked,
        // so the title can only come from a copy.
        auto title = std::make_unique<std::string>("Night Drive");
        SummonChyron(title->c_str(), "The Band", "First Album");
    }
    mFE.Service();
    Tick();
    EXPECT_EQ(Title(), "Night Drive");
    EXPECT_EQ(mFE.Text(kChyronPackage, Chyron::kArtistName), "The Band");
    EXPECT_EQ(mFE.Text(kChyronPackage, Chyron::kAlbumTitle), "First Album");
    EXPECT_TRUE(Delivered("MELVIX_SML")) << "no font measures nothing: the smallest caption";
    EXPECT_TRUE(Delivered("MELVIX_POS_2"));
    EXPECT_TRUE(Delivered("NORMAL_MODE"));
    EXPECT_FALSE(Delivered("MELVIX_POS_1"));
    EXPECT_FALSE(Screen()->IsWaiting());

    // Null texts: the last track again; texts shown literally, never as formats.
    SummonChyron("100% %d", "x", "y");
    SummonChyron(nullptr, nullptr, nullptr);
    Tick();
    EXPECT_EQ(Title(), "100% %d");
}

TEST_F(ChyronTest, InTheGameTheCaptionStartsFiveSecondsAfterTheLastSummon)
{
    TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
    At(0.0f);
    SummonChyron("late", "b", "c");
    mFE.Service();
    Chyron *first = Screen();
    At(3.0f);
    SummonChyron("later", "b", "c");
    mFE.Service();
    EXPECT_EQ(Screen(), first) << "the one reserved block serves every caption";
    // This is 5.5 seconds after the first summon but only 2.5 after the second, so a wait still
    // counted from the first would already show the title.
    At(5.5f);
    Tick();
    EXPECT_EQ(Title(), "") << "the second summon restarted the wait";
    At(7.99f);
    Tick();
    EXPECT_EQ(Title(), "");
    // Exactly five seconds after the second summon: the limit itself counts as elapsed.
    At(8.0f);
    Tick();
    EXPECT_EQ(Title(), "later");
    EXPECT_TRUE(Delivered("MELVIX_POS_1"));
    EXPECT_TRUE(Delivered("NORMAL_MODEHUD"));
}

TEST_F(ChyronTest, TheCinematicEditorHoldsEveryCaptionBack)
{
    const int saved = TheICEManager.nState;
    // The fixture does not restore this global, so the test resets it right after the summon. A
    // held summon is dropped whole: no package is pushed and the texts are not stored.
    TheICEManager.nState = 1;
    SummonChyron("held", "b", "c");
    TheICEManager.nState = saved;
    EXPECT_EQ(Captions(), 0);
    EXPECT_STRNE(GetChyronTexts().Song, "held");
}

TEST(ChyronSize, TheWidestTextChoosesTheCaptionSize)
{
    // Both limits belong to the smaller size: 185 is still small and 250 still medium. The 185.5
    // row would fail if the width were cut to a whole number before the comparison.
    const struct
    {
        float width;
        const char *message;
    } cases[] = {{0.0f, "MELVIX_SML"},   {184.0f, "MELVIX_SML"}, {185.0f, "MELVIX_SML"},
                 {185.5f, "MELVIX_MED"}, {250.0f, "MELVIX_MED"}, {251.0f, "MELVIX_LARGE"}};
    for (const auto &c : cases)
        EXPECT_STREQ(Chyron::SizeMessage(c.width), c.message) << c.width;
}
} // namespace
