// The pursuit-results screen (its rows, views and marks) and the milestone-rewards screen (its
// chain of bounty entries), on written packages over the front-end rig.
#include "hud/post_race_pursuit_screen.h"

#include "events/event_catalogue.h"
#include "gameplay/ginfraction_manager.h"
#include "gameplay/gmilestone.h"
#include "main/event_queue.h"
#include "main/game_flow.h"
#include "main/timer.h"
#include "profile/fe_database_entry.h"
#include "ui/fe_screen_fixture.h"

#include "support/event_queue.h"

#include <memory>
#include <string>
#include <vector>

namespace post_race_pursuit_screen_test
{
using namespace fe_screen_fixture;

// Writes small packages for the pursuit-results and milestone-rewards screens, opens one of them
// per test and drives it by sending messages directly. Both screens read the static PursuitData of
// PostRacePursuitScreen, so a test fills that in first, then makes its screen and checks labels,
// texts and the script each object plays. The fixture saves and restores this data along with the
// game-flow state and the database pointer. Events that a screen posts stay queued so that they
// can be counted, and TearDown runs them.
constexpr const char *kResults = "PostRace_Pursuit.fng";
constexpr const char *kRewards = "PostRace_MilestoneRewards.fng";
// The script an entry plays on the big icon when it comes up. The chain test counts entries by it.
constexpr uint32_t kAppear = 0x5079C8F8;

// A package of the named objects (strings where the name says so), each with the common scripts
// and the extra ones given.
std::vector<uint8_t> Package(const std::string &name, const std::vector<std::pair<uint32_t, bool>> &objects,
                             const std::vector<uint32_t> &extraScripts)
{
    FngPackage p;
    p.name = name;
    p.fileName = "C:" + name;
    for (const auto &[hash, isString] : objects)
    {
        FngObject object;
        object.type = isString ? 2 : 1;
        // Read before the push, so the guids run 1, 2, 3 and none repeats within a package.
        object.guid = static_cast<uint32_t>(p.objects.size() + 1);
        object.nameHash = hash;
        object.data = Block(0, 0, 10, 10, !isString);
        // Strings get a buffer tag besides their data, which gives them room for the text the
        // screen writes at run time.
        if (isString)
            object.tags = {fng::StringBufferLength(256)};
        object.scripts.push_back(FngScript().Name("INIT").Header(FE_SCRIPT_INIT, 0, 0, 0));
        // Every object gets the whole list, common and extra, so a test can look for any of these
        // scripts on any object without a package of its own.
        std::vector<uint32_t> scripts = ScriptIds();
        scripts.insert(scripts.end(), extraScripts.begin(), extraScripts.end());
        for (uint32_t id : scripts)
            object.scripts.push_back(FngScript().Header(id, 1000, 0, 0));
        p.objects.push_back(object);
    }
    return p.Write();
}

// Lets row objects be found by a name put together at run time: row 3's number is the hash of
// "COLUMN2_DATA3".
uint32_t H(const std::string &name)
{
    return FEHashUpper(name.c_str());
}

std::vector<uint8_t> ResultsPackage()
{
    std::vector<std::pair<uint32_t, bool>> objects = {{PostRacePursuitScreen::kViewTitle, true},
                                                      {PostRacePursuitScreen::kViewButton, true}};
    // Rows count from 1, as their object names do. Each has a group, two text columns and the two
    // marks, CHECK and EMPTY, which the tests expect to see shown in turn.
    for (int n = 1; n <= PostRacePursuitScreen::kRows; ++n)
    {
        const std::string k = std::to_string(n);
        objects.push_back({H("LINE" + k + "_GROUP"), false});
        objects.push_back({H("COLUMN1_DATA" + k), true});
        objects.push_back({H("COLUMN2_DATA" + k), true});
        objects.push_back({H("CHECK" + k), false});
        objects.push_back({H("EMPTY" + k), false});
    }
    return Package(kResults, objects, {});
}

// The extra scripts include POS0 and POS00, the icon slots of the two bounties that come before
// the milestones.
std::vector<uint8_t> RewardsPackage()
{
    return Package(kRewards,
                   {{PostRaceMilestonesScreen::kBigIcon, false},
                    {PostRaceMilestonesScreen::kEntryText, true},
                    {PostRaceMilestonesScreen::kEntryBounty, true},
                    {PostRaceMilestonesScreen::kTotal, true},
                    {0x962B9C62, false},
                    {0xEC85C7E4, false}},
                   {kAppear, H("LEAVE"), H("POS0"), H("POS00")});
}

class PursuitScreensTest : public ScreenTest
{
  protected:
    void SetUp() override
    {
        EventManager::Init();
        mSavedData = PostRacePursuitScreen::mPursuitData;
        // Clears figures left by earlier tests, since the data is static and outlives any one
        // screen.
        PostRacePursuitScreen::mPursuitData = PursuitData();
        mSavedFlow = TheGameFlowManager.GetState();
        // The tests start as if in a race, where the view button reaches all three views. The one
        // that needs the front end changes the state itself.
        TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
        mSavedDatabase = FEDatabase;
        FEDatabase = &mDatabase;
        GInfractionManager::Init();
    }
    void TearDown() override
    {
        // The screens go before the pursuit data is restored, because leaving the results screen
        // clears the safehouse request in that data. Done the other way round, it would change the
        // restored copy.
        results.reset();
        rewards.reset();
        mFE.Clear();
        // Runs what the tests left queued while the test's database and infraction manager are
        // still in place, so no event waits for the next test.
        EventManager::RunEvents();
        GInfractionManager::Shutdown();
        FEDatabase = mSavedDatabase;
        TheGameFlowManager.SetState(mSavedFlow);
        PostRacePursuitScreen::mPursuitData = mSavedData;
    }
    void MakeResults()
    {
        ASSERT_NE(PushOver(kResults, ResultsPackage()), nullptr);
        data = ScreenConstructorData{kResults, mFE.feng.FindPackage(kResults), 0};
        results = std::make_unique<PostRacePursuitScreen>(&data);
    }
    // Uses the same data member as MakeResults, and the screen is given its address, so a test
    // makes one of the two screens and not both.
    void MakeRewards()
    {
        ASSERT_NE(PushOver(kRewards, RewardsPackage()), nullptr);
        data = ScreenConstructorData{kRewards, mFE.feng.FindPackage(kRewards), 0};
        rewards = std::make_unique<PostRaceMilestonesScreen>(&data);
    }
    std::string Number(int row) { return mFE.Text(kResults, H("COLUMN2_DATA" + std::to_string(row))); }
    // Gives the label's hash and not its text, so the checks don't depend on a language. A missing
    // string gives 0, which matches none of the expected labels.
    uint32_t NameLabel(int row)
    {
        const FEString *name = FEngFindString(kResults, H("COLUMN1_DATA" + std::to_string(row)));
        return name != nullptr ? name->GetLabelHash() : 0;
    }
    uint32_t Title() { return FEngFindString(kResults, PostRacePursuitScreen::kViewTitle)->GetLabelHash(); }
    uint32_t Plays(const std::string &name) { return Playing(kResults, H(name)); }
    // Builds the expected text with the engine's own formatter, because "%$d" is not a standard
    // printf conversion.
    static std::string Printed(const char *format, int value)
    {
        char text[64];
        FEngSNPrintf(text, sizeof(text), format, value);
        return text;
    }

    PursuitData mSavedData;
    GameFlowState mSavedFlow = GAMEFLOW_STATE_NONE;
    cFrontendDatabase mDatabase;
    cFrontendDatabase *mSavedDatabase = nullptr;
    ScreenConstructorData data;
    std::unique_ptr<PostRacePursuitScreen> results;
    std::unique_ptr<PostRaceMilestonesScreen> rewards;
};

// The figures are set before the screen is made and no message is sent, so the view must be
// complete once it is constructed. Row 3 gets -3 and must show 0; the last row counts the
// infraction flags and doesn't come from PursuitData.
TEST_F(PursuitScreensTest, ThePursuitViewListsTheFiguresInItsOrder)
{
    PursuitData &d = PostRacePursuitScreen::mPursuitData;
    d.mPursuitLength = 125.5f;
    d.mNumCopsDamaged = 1234;
    d.mNumCopsDestroyed = -3;
    d.mNumSpikeStripsDodged = 2;
    d.mNumRoadblocksDodged = 5;
    d.mCostToStateAchieved = 987654;
    GInfractionManager::Get()->mInfractions = GInfractionManager::kInfraction_Speeding;
    MakeResults();
    EXPECT_EQ(Title(), 0xFEA872D4u);
    EXPECT_EQ(results->GetNumDatum(), 7);
    const uint32_t names[] = {0x4D64888D, 0xA999F6E2, 0x23F6E732, 0x0291C816, 0x29DABA15, 0xD9BB7D2D, 0xB7DFFF96};
    for (int row = 1; row <= 7; ++row)
        EXPECT_EQ(NameLabel(row), names[row - 1]) << row;
    char time[32];
    // The expected time comes from Timer itself, so the check is that the row shows 125.5 as a
    // time and not as a plain number.
    Timer().SetTime(125.5f).PrintToString(time, 0);
    EXPECT_EQ(Number(1), time) << "the length as time text";
    EXPECT_EQ(Number(2), Printed("%$d", 1234));
    EXPECT_EQ(Number(3), "0") << "a negative figure shows 0";
    EXPECT_EQ(Number(6), Printed("%$d", 987654));
    EXPECT_EQ(Number(7), Printed("%$d", static_cast<int>(GInfractionManager::Get()->GetNumInfractions())));
    EXPECT_EQ(Plays("CHECK1"), FE_SCRIPT_HIDE);
}

// In a race three presses go from the pursuit to the infractions, the milestones and back. In the
// front end the milestones are left out and the view flips between the other two.
TEST_F(PursuitScreensTest, TheViewButtonCyclesInGameAndAlternatesInTheFrontEnd)
{
    // Racing is the first of the eight rows and off-road the last, with speeding unset in row 2.
    // Both ends of the list and a gap are covered.
    GInfractionManager::Get()->mInfractions =
        GInfractionManager::kInfraction_Racing | GInfractionManager::kInfraction_OffRoad;
    MakeResults();
    results->NotificationMessage(0xC519BFC3, nullptr, 0, 0);
    EXPECT_EQ(results->mPostPursuitScreenMode, POSTPURSUITSCREENMODE_INFRACTIONS);
    EXPECT_EQ(Title(), 0xFB415E78u);
    EXPECT_EQ(results->GetNumDatum(), 8);
    EXPECT_EQ(NameLabel(1), 0x4B0FF103u);
    EXPECT_EQ(NameLabel(8), 0xB0EF5C12u);
    EXPECT_EQ(Plays("CHECK1"), FE_SCRIPT_SHOW) << "racing happened";
    EXPECT_EQ(Plays("CHECK2"), FE_SCRIPT_HIDE) << "speeding did not";
    EXPECT_EQ(Plays("EMPTY2"), FE_SCRIPT_SHOW);
    EXPECT_EQ(Plays("CHECK8"), FE_SCRIPT_SHOW) << "off-road happened";
    EXPECT_EQ(Plays("COLUMN2_DATA1"), FE_SCRIPT_HIDE) << "check rows show no number";
    results->NotificationMessage(0xC519BFC3, nullptr, 0, 0);
    EXPECT_EQ(results->mPostPursuitScreenMode, POSTPURSUITSCREENMODE_MILESTONES);
    EXPECT_EQ(Title(), 0x578B767Bu);
    EXPECT_EQ(results->GetNumDatum(), 0) << "no race status: no milestone rows";
    results->NotificationMessage(0xC519BFC3, nullptr, 0, 0);
    EXPECT_EQ(results->mPostPursuitScreenMode, POSTPURSUITSCREENMODE_PURSUIT);

    // The same screen lives on through this change, so its next press must go by the state at that
    // moment, not the one it was made in.
    TheGameFlowManager.SetState(GAMEFLOW_STATE_IN_FRONTEND);
    for (PostPursuitScreenMode expected :
         {POSTPURSUITSCREENMODE_INFRACTIONS, POSTPURSUITSCREENMODE_PURSUIT, POSTPURSUITSCREENMODE_INFRACTIONS})
    {
        results->NotificationMessage(0xC519BFC3, nullptr, 0, 0);
        EXPECT_EQ(results->mPostPursuitScreenMode, expected) << "never the milestones in the front end";
    }
}

TEST_F(PursuitScreensTest, MilestoneRowsShowTheirProgressAndMarks)
{
    MakeResults();
    // Drops the view's own rows so that the three below become rows 1 to 3. They are open at 3 of
    // 5, done at 6 of 5, and awarded before at 90 against 60.
    results->ClearData();
    results->AddDatum(
        new PursuitResultsDatum(PursuitResultsDatumType_Milestone_Number, 1, 3, 5, PursuitResultsDatumCheckType_Off));
    results->AddDatum(
        new PursuitResultsDatum(PursuitResultsDatumType_Milestone_Number, 2, 6, 5, PursuitResultsDatumCheckType_On));
    results->AddDatum(new PursuitResultsDatum(PursuitResultsDatumType_Milestone_Time, 3, 90, 60,
                                              PursuitResultsDatumCheckType_Greyed));
    // The rows are added by hand, so the test also has to place the list at its start and have it
    // drawn before reading any text.
    results->SetInitialPosition(0);
    results->RefreshHeader();
    // Takes the expected text from the database's own function, so the rows are checked for key,
    // values and progress flag, not for wording. Number rows use key 0x850A64BC and time rows
    // 0x033FA23A; only the open row asks for progress.
    const auto description = [](uint32_t key, float current, float goal, bool progress)
    {
        char text[64];
        cFrontendDatabase::SetMilestoneDescriptionString(text, sizeof(text), key, current, goal, progress);
        return std::string(text);
    };
    EXPECT_EQ(Number(1), description(0x850A64BC, 3, 5, true)) << "an open milestone shows its progress";
    EXPECT_EQ(Plays("EMPTY1"), FE_SCRIPT_SHOW);
    EXPECT_EQ(Plays("CHECK1"), FE_SCRIPT_HIDE);
    EXPECT_EQ(Number(2), description(0x850A64BC, 6, 5, false));
    EXPECT_EQ(Plays("CHECK2"), FE_SCRIPT_SHOW);
    EXPECT_EQ(Plays("EMPTY2"), FE_SCRIPT_HIDE);
    EXPECT_EQ(Number(3), description(0x033FA23A, 90, 60, false));
    EXPECT_EQ(Plays("CHECK3"), FE_SCRIPT_GREY) << "awarded earlier: a grey tick";
    EXPECT_EQ(Plays("LINE3_GROUP"), FE_SCRIPT_GREY);
    EXPECT_EQ(Plays("LINE1_GROUP"), FE_SCRIPT_INIT);
}

// The request must not outlive the screen, or the next results screen would find it still set. The
// event is counted while the screen exists, the request read after it is gone.
TEST_F(PursuitScreensTest, LeavingAfterASafehouseRequestPostsItOnceAndClearsIt)
{
    PostRacePursuitScreen::mPursuitData.mExitToSafehouse = 1;
    MakeResults();
    results->NotificationMessage(0x406415E3, nullptr, 0, 0);
    EXPECT_EQ(testsupport::CountQueuedEvents("EUnPause"), 1) << "no race status: the game resumes";
    results.reset();
    EXPECT_EQ(PostRacePursuitScreen::mPursuitData.mExitToSafehouse, 0);
}

TEST_F(PursuitScreensTest, TheRewardsChainSkipsTheCopBountyAtZeroAndShowsAtMost32Milestones)
{
    // One more than the data can hold, to try the refusal. Static, because AddMilestone is given
    // addresses and the pursuit data outlives the test body.
    static GMilestone milestones[PursuitData::kMaxMilestones + 1];
    PursuitData &d = PostRacePursuitScreen::mPursuitData;
    d.mRepAchievedNormal = 500;
    d.mRepAchievedCopDestruction = 0;
    for (GMilestone &m : milestones)
        m.mTypeKey = 0x850A64BC; // "cops_damaged"
    for (int i = 0; i < PursuitData::kMaxMilestones; ++i)
        ASSERT_TRUE(d.AddMilestone(&milestones[i]));
    EXPECT_FALSE(d.AddMilestone(&milestones[PursuitData::kMaxMilestones])) << "a 33rd is not recorded";
    EXPECT_EQ(d.GetNumMilestones(), PursuitData::kMaxMilestones);

    MakeRewards();
    // This message starts the chain; after it, each kEntryDone asks for the next entry.
    rewards->NotificationMessage(0x35F8620B, nullptr, 0, 0);
    EXPECT_EQ(rewards->mCurrMilestoneScriptHash, static_cast<int>(H("POS0"))) << "the pursuit's bounty first";
    EXPECT_FLOAT_EQ(rewards->mBountyEarned, 500.0f);
    EXPECT_EQ(Playing(kRewards, PostRaceMilestonesScreen::kBigIcon), kAppear);
    int entries = 0;
    // With no cop bounty, 32 messages bring up the milestones and the 33rd hides the icon, which
    // ends the loop. The limit of 40 only stops a chain that never ends.
    for (int i = 0; i < 40 && Playing(kRewards, PostRaceMilestonesScreen::kBigIcon) != FE_SCRIPT_HIDE; ++i)
    {
        rewards->NotificationMessage(PostRaceMilestonesScreen::kEntryDone, nullptr, 0, 0);
        if (Playing(kRewards, PostRaceMilestonesScreen::kBigIcon) == kAppear)
        {
            ++entries;
            EXPECT_EQ(rewards->mCurrMilestoneScriptHash, static_cast<int>(H("POS6"))) << "no cop bounty entry";
        }
    }
    EXPECT_EQ(entries, PursuitData::kMaxMilestones);
    EXPECT_EQ(Playing(kRewards, 0x962B9C62), H("POS2")) << "the end of the chain";

    rewards->NotificationMessage(0x406415E3, nullptr, 0, 0);
    EXPECT_EQ(testsupport::CountQueuedEvents("EShowResults"), 1);
}

// The total grows with the entries: 100 after the first, then 100 + 250 = 350. The third message
// finds no milestones, so the icon hides and the total stays at 350.
TEST_F(PursuitScreensTest, ACopBountyAboveZeroIsTheSecondEntryAndComesOnce)
{
    PursuitData &d = PostRacePursuitScreen::mPursuitData;
    d.mRepAchievedNormal = 100;
    d.mRepAchievedCopDestruction = 250;
    MakeRewards();
    rewards->NotificationMessage(0x35F8620B, nullptr, 0, 0);
    rewards->NotificationMessage(PostRaceMilestonesScreen::kEntryDone, nullptr, 0, 0);
    EXPECT_EQ(rewards->mCurrMilestoneScriptHash, static_cast<int>(H("POS00")));
    EXPECT_FLOAT_EQ(rewards->mBountyEarned, 350.0f);
    rewards->NotificationMessage(PostRaceMilestonesScreen::kEntryDone, nullptr, 0, 0);
    EXPECT_EQ(Playing(kRewards, PostRaceMilestonesScreen::kBigIcon), FE_SCRIPT_HIDE) << "no milestones: done";
    EXPECT_FLOAT_EQ(rewards->mBountyEarned, 350.0f);
}
// StartAnimations is called directly, without the chain. The second call reuses the line hidden by
// the first, so a bounty of 250 must clear the hidden flag and not merely leave it unset.
TEST_F(PursuitScreensTest, TheEntrysBountyLineShowsOnlyABountyAboveZero)
{
    MakeRewards();
    FEObject *line = FEngFindObject(kRewards, PostRaceMilestonesScreen::kEntryBounty);
    ASSERT_NE(line, nullptr);
    rewards->StartAnimations(true, 0x850A64BC, 0.0f, "unpaid");
    EXPECT_NE(line->Flags & FEOBJ_HIDDEN, 0u) << "no bounty";
    rewards->StartAnimations(true, 0x850A64BC, 250.0f, "paid");
    EXPECT_EQ(line->Flags & FEOBJ_HIDDEN, 0u);
}

// The key alone doesn't decide the slot: 0x033FA23A goes to POS7 as a milestone but to POS0 as a
// bounty, while 0x5392E4FD goes to POS8 either way.
TEST_F(PursuitScreensTest, EachMilestoneKindMovesTheIconToItsOwnSlot)
{
    MakeRewards();
    const struct
    {
        bool milestone;
        uint32_t key;
        const char *script;
    } rows[] = {{true, 0x2377E50D, "POS1"},  {true, 0x033FA23A, "POS7"},  {false, 0x033FA23A, "POS0"},
                {true, 0xA61CAC24, "POS2"},  {true, 0xFD989A3A, "POS3"},  {true, 0xEB45F99D, "POS4"},
                {true, 0xCDF36FC2, "POS5"},  {true, 0x850A64BC, "POS6"},  {false, 0x4FC942CA, "POS00"},
                {true, 0x5392E4FD, "POS8"},  {false, 0x5392E4FD, "POS8"}};
    for (const auto &row : rows)
    {
        EXPECT_TRUE(rewards->SetMilestoneAnimationScriptHash(row.milestone, static_cast<int>(row.key))) << row.script;
        EXPECT_EQ(rewards->mCurrMilestoneScriptHash, static_cast<int>(H(row.script)))
            << std::hex << row.key << " " << row.milestone;
    }
    // An unknown key must also reset the hash to 0, or the icon would keep the POS8 of the last
    // row.
    EXPECT_FALSE(rewards->SetMilestoneAnimationScriptHash(true, 0x12345678)) << "any other kind has no slot";
    EXPECT_EQ(rewards->mCurrMilestoneScriptHash, 0);
}
} // namespace post_race_pursuit_screen_test
