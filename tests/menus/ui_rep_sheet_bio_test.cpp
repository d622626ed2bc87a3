// The rival biography: the shown rival's car is made from its preset (the demo car for rival 1)
// and shown in the showcase, which frees it again when the player leaves; in the beaten-rival
// flow the sheet ignores the car and movie buttons and pad back.
#include "data/file_fixture.h"
#include "menus/rep_sheet_rival_flow.h"
#include "menus/showcase.h"
#include "menus/ui_rep_sheet.h"
#include "profile/fe_career_record.h"
#include "profile/fe_database_entry.h"
#include "render/stream_pack.h"
#include "support/feng_queue_rig.h"
#include "support/profile_fixture.h"
#include "ui/fe_hash.h"
#include "ui/fe_screen_hashes.h"

#include <gtest/gtest.h>

#include <string>

namespace ui_rep_sheet_bio_test
{
using namespace testsupport;

constexpr const char *kBio = "SafeHouseRivalBio.fng";

// Each test gets its own profile database and rival flow. The rig records package pushes with
// their arguments, so a test can see which screen a button opened without that screen being built.
class RivalBioTest : public FileLayerTest
{
  protected:
    void SetUp() override
    {
        FileLayerTest::SetUp();
        InitStreamingPacks();
        ASSERT_TRUE(mDatabase.IsLoaded());
        mSavedFlow = uiRepSheetRivalFlow::mInstance;
        uiRepSheetRivalFlow::mInstance = &mFlow;
        // The biography is on the package stack before a test starts, because ShowCar and the
        // tests look it up with FindPackage to fill a screen's constructor data.
        mFE.feng.QueuePackagePush(kBio, 0, 0xFF, false);
        mFE.Service();
    }
    void TearDown() override
    {
        mFE.Clear();
        uiRepSheetRivalFlow::mInstance = mSavedFlow;
        // These statics outlive the fixture and are set when a showcase is opened, so they are put
        // back for the tests that run later in the same process.
        Showcase::BlackListNumber = 0;
        Showcase::FromArgs = 0;
        Showcase::FromPackage = "";
        FileLayerTest::TearDown();
    }
    cFrontendDatabase &Db() { return mDatabase.Db(); }
    FEPlayerCarDB &Stable() { return Db().GetUserProfile(0)->PlayersCarStable; }
    // The biography of the rival, the car button pressed; the car the showcase was opened on.
    FECarRecord *ShowCar(int bin)
    {
        // The viewed bin chooses the rival, so it has to be set before the biography is
        // constructed.
        Db().iCurrentViewBin = bin;
        ScreenConstructorData data{kBio, mFE.feng.FindPackage(kBio), 0};
        uiRepSheetRivalBio bio(&data);
        bio.NotificationMessage(RepSheet::kPadButton0, nullptr, 0, 0);
        // The button press only queues the showcase's package; servicing the queue performs the
        // push, and only then can IndexOf find it.
        mFE.Service();
        const int showcase = mFE.IndexOf("Showcase.fng");
        // The car record travels as the package's integer argument and is cast back here. A null
        // result means that no showcase was opened.
        return showcase < 0 ? nullptr : reinterpret_cast<FECarRecord *>(mFE.Arg(showcase));
    }

    ProfileDatabase mDatabase;
    FEngQueueRig mFE;
    uiRepSheetRivalFlow mFlow;
    uiRepSheetRivalFlow *mSavedFlow = nullptr;
};

TEST_F(RivalBioTest, TheRivalsCarComesFromItsPresetAndTheShowcaseFreesIt)
{
    const struct
    {
        int bin;
        const char *preset;
    } rows[] = {{1, "E3_DEMO_CAR"}, {5, "BL5"}};
    for (const auto &row : rows)
    {
        FECarRecord *car = ShowCar(row.bin);
        ASSERT_NE(car, nullptr) << "rival " << row.bin;
        EXPECT_EQ(car->Handle, FEHashUpper(row.preset)) << "rival " << row.bin;
        EXPECT_EQ(Showcase::BlackListNumber, row.bin);
        EXPECT_STREQ(Showcase::FromPackage, kBio) << "the showcase returns to the biography";

        // The showcase is built by hand with the same record pointer that the biography passed on,
        // as the running game would hand it over.
        ScreenConstructorData data{"Showcase.fng", mFE.feng.FindPackage("Showcase.fng"),
                                   reinterpret_cast<intptr_t>(car)};
        {
            Showcase showcase(&data);
            showcase.NotificationMessage(FE_MSG_PAD_BACK, nullptr, 0, 0);
        }
        // The pointer still leads to a readable record after the showcase has gone; being freed
        // shows as the record no longer being valid.
        EXPECT_FALSE(car->IsValid()) << "rival " << row.bin << ": the record is freed on leaving";
        mFE.Service();
        EXPECT_EQ(mFE.Top(), kBio);
    }
}

TEST_F(RivalBioTest, InTheRivalFlowTheCarMovieAndBackButtonsDoNothing)
{
    Db().SetGameMode(eFE_GAME_MODE_POST_RIVAL);
    // The viewed rival and the career's current rival are both 9, so the biography has a rival to
    // show in the flow.
    Db().GetUserProfile(0)->TheCareerSettings.SetCurrentBin(9);
    EXPECT_EQ(ShowCar(9), nullptr) << "no showcase in the flow";
    EXPECT_EQ(Db().iCurrentViewBin, 9) << "the flow's biography shows the career's rival";
    ScreenConstructorData data{kBio, mFE.feng.FindPackage(kBio), 0};
    uiRepSheetRivalBio bio(&data);
    for (uint32_t msg : {RepSheet::kPadButton4, FE_MSG_PAD_BACK})
        bio.NotificationMessage(msg, nullptr, 0, 0);
    mFE.Service();
    EXPECT_EQ(mFE.Top(), kBio);
    // Stage -1 means that no step of the flow has been started. The ignored buttons must leave it
    // there, so that the accept below is what moves it.
    EXPECT_EQ(mFlow.GetStage(), -1);
    bio.NotificationMessage(FE_MSG_PAD_ACCEPT, nullptr, 0, 0);
    EXPECT_EQ(mFlow.GetStage(), uiRepSheetRivalFlow::BIO_MOVIE) << "accept with no flow running plays the movie";
}
} // namespace ui_rep_sheet_bio_test
