#pragma once
// The end-of-race screens' test rig: the written "InGamePhotoMaster.fng" and "PostRace_Results.fng"
// over the front-end rig, a front-end database, and a finished race of a chosen type and context
// with named racers (each a car that is or is not the player's), the event queue and the
// simulation clock. Main thread only.
#include "events/event_catalogue.h"
#include "gameplay/g_race_status.h"
#include "gameplay/race_parameters.h"
#include "hud/photo_finish_screen.h"
#include "hud/post_race_results_screen.h"
#include "main/event_queue.h"
#include "main/timer.h"
#include "profile/fe_database_entry.h"
#include "sim/sim_fakes.h"
#include "sim/sim_system.h"
#include "support/event_queue.h"
#include "support/post_race_disc_writer.h"
#include "ui/dialog_interface.h"
#include "ui/fe_screen_fixture.h"
#include "ui/language.h"

#include <memory>
#include <string>
#include <vector>

namespace end_of_race_fixture
{
using namespace fe_screen_fixture;

constexpr const char *kPhoto = "InGamePhotoMaster.fng";
constexpr const char *kResults = "PostRace_Results.fng";
constexpr uint32_t kAppear = 0x5079C8F8;
constexpr uint32_t kHide = 0x0016A259;
constexpr uint32_t kNotAvailable = 0x0FC1BF40;
constexpr uint32_t kKnockedOut = 0x5D82DBA2;

// A label's text, "" for none.
inline std::string Loc(uint32_t label)
{
    const char *text = GetLocalizedString(label);
    return text != nullptr ? text : "";
}

// A racer's car: only whether it is the player's is asked.
class RacerCar : public UTL::COM::Object, public simtest::FakeISimable
{
  public:
    explicit RacerCar(bool player) : UTL::COM::Object(1), simtest::FakeISimable(this), mPlayer(player) {}
    bool IsPlayer() const override { return mPlayer; }
    IPlayer *GetPlayer() const override { return nullptr; }

  private:
    bool mPlayer;
};

class EndOfRaceTest : public ScreenTest
{
  protected:
    void SetUp() override
    {
        EventManager::Init();
        mSavedDatabase = FEDatabase;
        FEDatabase = &mDatabase;
        mDatabase.FEGameMode = 0;
        mSavedRealTimer = RealTimer;
        mSavedSimTime = Sim::Internal::mTime;
        PhotoFinishScreen::mActive = 0;
        PhotoFinishScreen::mRestartSelected = 0;
        // The tests make the screens themselves: the factory makes none for the pushes.
        FEngSetCreateCallback(kPhoto, nullptr);
        FEngSetCreateCallback(kResults, nullptr);
    }
    void TearDown() override
    {
        photo.reset();
        results.reset();
        DialogInterface::DismissDialog(DialogInterface::GetCurrentConfig().DialogHandle);
        mFE.Clear();
        mStatus.reset();
        EventManager::Reset(); // what the screens asked for is only read, never carried out
        FEDatabase = mSavedDatabase;
        RealTimer = mSavedRealTimer;
        Sim::Internal::mTime = mSavedSimTime;
        PhotoFinishScreen::mActive = 0;
        PhotoFinishScreen::mRestartSelected = 0;
        PhotoFinishScreen::mSpeedtrapSpeed = 0.0f;
        PhotoFinishScreen::mSpeedtrapBounty = 0;
    }
    void Metric(bool metric)
    {
        mDatabase.CurrentUserProfiles[0].TheOptionsSettings.TheGameplaySettings.SpeedoUnits = metric ? 1 : 0;
    }
    // A race of the type with one racer per name, ranked in order; the player's car is the one of
    // index player (-1: none), every racer finished 60 s into a race of 100 s.
    void Race(GRace::Type type, GRace::Context context, const std::vector<const char *> &names, int player)
    {
        mIndex.mRaceType = static_cast<int8_t>(type);
        mStatus.reset(); // one race status at a time
        mStatus = std::make_unique<GRaceStatus>(&mParms);
        mStatus->SetRaceContext(context);
        mCars.clear();
        for (size_t i = 0; i < names.size(); ++i)
        {
            mCars.push_back(std::make_unique<RacerCar>(static_cast<int>(i) == player));
            GRacerInfo *racer = mStatus->AddSimablePlayer(mCars.back().get());
            racer->SetName(names[i]);
            racer->SetRanking(static_cast<int>(i) + 1);
            racer->mFinishedRacing = true;
            racer->mRaceTimer.SetTime(60.0f + 5.0f * static_cast<float>(i));
        }
        Sim::Internal::mTime = 0.0f;
        mStatus->StartMasterTimer();
        Sim::Internal::mTime = 100.0f;
    }
    GRacerInfo &Racer(unsigned int i) { return *mStatus->GetRacerInfo(i); }
    void MakePhoto(FERESULTTYPE type)
    {
        ASSERT_NE(PushOver(kPhoto, testsupport::PhotoFinishPackage().Write(), type), nullptr);
        mPhotoData = ScreenConstructorData{kPhoto, mFE.feng.FindPackage(kPhoto), type};
        photo = std::make_unique<PhotoFinishScreen>(&mPhotoData);
    }
    void MakeResults()
    {
        mFE.rig.AddPackage(kResults, testsupport::PostRaceResultsPackage().Write());
        mFE.feng.QueuePackagePush(kResults, 0, 0xFF, false);
        MakeResultsOnItsPush();
    }
    // The results screen made on its package, once its queued push has been carried out.
    void MakeResultsOnItsPush()
    {
        mFE.Service();
        FEPackage *package = mFE.feng.FindPackageActive(kResults);
        ASSERT_NE(package, nullptr);
        UseFont(package);
        mResultsData = ScreenConstructorData{kResults, package, 0};
        results = std::make_unique<PostRaceResultsScreen>(&mResultsData);
    }
    std::string Text(const char *package, uint32_t hash) { return mFE.Text(package, hash); }
    std::string Text(const char *package, const std::string &name) { return Text(package, FEHashUpper(name.c_str())); }
    uint32_t LabelOf(const char *package, const std::string &name)
    {
        const FEString *s = FEngFindString(package, FEHashUpper(name.c_str()));
        return s != nullptr ? s->GetLabelHash() : 0;
    }
    static int Queued(const char *event) { return testsupport::CountQueuedEvents(event); }
    // Messages posted to the game, still queued.
    static int Posted() { return Queued("EDeliverMessage"); }
    static std::string Printed(const char *format, double value)
    {
        char text[64];
        FEngSNPrintf(text, sizeof(text), format, value);
        return text;
    }
    static std::string TimeText(float seconds)
    {
        char text[32];
        Timer().SetTime(seconds).PrintToString(text, 0);
        return text;
    }

    cFrontendDatabase mDatabase;
    cFrontendDatabase *mSavedDatabase = nullptr;
    Timer mSavedRealTimer;
    float mSavedSimTime = 0.0f;
    GRaceIndexData mIndex{};
    GRaceParameters mParms{0, &mIndex};
    std::unique_ptr<GRaceStatus> mStatus;
    std::vector<std::unique_ptr<RacerCar>> mCars;
    ScreenConstructorData mPhotoData{};
    ScreenConstructorData mResultsData{};
    std::unique_ptr<PhotoFinishScreen> photo;
    std::unique_ptr<PostRaceResultsScreen> results;
};
} // namespace end_of_race_fixture
