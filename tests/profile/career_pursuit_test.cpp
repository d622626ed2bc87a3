// An ended pursuit committed to the career: the profile's pursuit records and the current car's
// police record, directly and as the cop manager ends a player's pursuit.
#include "profile/career_pursuit.h"

#include "ai/iperpetrator.h"
#include "base/message_system.h"
#include "camera/camera.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gmessages.h"
#include "hud/hud_elements.h"
#include "hud/ihud.h"
#include "physics/pvehicle.h"
#include "police/ai_cop_manager.h"
#include "police/cop_fakes.h"
#include "profile/fe_database_entry.h"
#include "render/eview.h"
#include "sim/ientity.h"
#include "sim/isimable.h"
#include "sim/sim_attachments.h"
#include "support/ai_scenario.h"
#include "support/player_fake.h"
#include "support/pursuit_fake.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace career_pursuit_test
{
// Stands for the car's front-end key throughout; being non-zero, it can't be confused with the 0
// that PreviouslyPursuedCarFEKey still holds while no commit has succeeded.
constexpr uint32_t kCarKey = 0xFE0001u;

// Profile 0 drives car record 0 (front-end key kCarKey) with career record 2.
void GiveCareerCar(cFrontendDatabase &db)
{
    UserProfile &profile = *db.GetUserProfile(0);
    FEPlayerCarDB &stable = profile.PlayersCarStable;
    // The first value is the car's handle, 0, and the 2 near the end links it to its career
    // record. That link must agree with the index and Handle of CareerTable[2] set below.
    stable.CarTable[0] = {0, kCarKey, 0x1234u, 0x10002u, FECarRecord::kNoCustomization, 2, 0};
    stable.CareerTable[2].Default();
    // Written after Default(), so the defaults can't overwrite the handle that the car record
    // points to.
    stable.CareerTable[2].Handle = 2;
    // Handle 0 is a real car here, not a marker for "no car".
    profile.TheCareerSettings.CurrentCar = 0;
}

// Stands in for an ended pursuit when CommitPursuitToCareer is called directly. Duration and cop
// count are fixed, so `busted` is the one input a test can vary. Object comes first among the
// bases because PursuitFake is constructed with a pointer to it.
class Pursuit : public UTL::COM::Object, public testsupport::PursuitFake
{
  public:
    Pursuit() : UTL::COM::Object(1), testsupport::PursuitFake(this) {}
    bool IsPerpBusted() const override { return busted; }
    float GetPursuitDuration() const override { return 20.0f; }
    int GetTotalNumCopsInvolved() const override { return 4; }
    bool busted = false;
};

class CareerPursuitTest : public ::testing::Test
{
  protected:
    // CommitPursuitToCareer takes no database argument, so the test database has to be installed
    // in the global. TearDown clears it again before mDatabase is destroyed.
    void SetUp() override { FEDatabase = &mDatabase; }
    void TearDown() override { FEDatabase = nullptr; }
    UserProfile &Profile() { return *mDatabase.GetUserProfile(0); }
    // Reads slot 2 directly, which holds meaningful figures only after GiveCareerCar has run.
    FECareerRecord &Record() { return Profile().PlayersCarStable.CareerTable[2]; }
    cFrontendDatabase mDatabase;
};

TEST_F(CareerPursuitTest, EvadedAndBustedPursuitsReachTheRecords)
{
    Pursuit pursuit;
    EXPECT_EQ(CommitPursuitToCareer(0, &pursuit, 300, true), nullptr) << "the current car has no record";
    GiveCareerCar(mDatabase);
    EXPECT_EQ(CommitPursuitToCareer(1, &pursuit, 300, true), nullptr) << "no player 2 profile";
    // Handle 7 matches no car that GiveCareerCar set up, so the lookup fails even though a career
    // record exists.
    Profile().TheCareerSettings.CurrentCar = 7;
    EXPECT_EQ(CommitPursuitToCareer(0, &pursuit, 300, true), nullptr) << "no such car";
    // Checks all three refused commits at once: none may have written to the profile before
    // returning null.
    EXPECT_EQ(Profile().HighScores.PreviouslyPursuedCarFEKey, 0u);
    Profile().TheCareerSettings.CurrentCar = 0;

    ASSERT_EQ(CommitPursuitToCareer(0, &pursuit, 300, true), &Record());
    EXPECT_EQ(Profile().HighScores.TopEvadedPursuitScores[0].CarFEKey, kCarKey);
    EXPECT_EQ(Profile().HighScores.TopEvadedPursuitScores[0].Bounty, 300);
    EXPECT_EQ(Profile().HighScores.CareerPursuitDetails.Value[PD_COPS_INVOLVED], 4);
    // The record starts from its defaults, so the 300 passed in is the whole bounty.
    EXPECT_EQ(Record().Bounty, 300u);
    EXPECT_EQ(Record().NumEvadedPursuits, 1);

    // The same pursuit object is committed again, now as a bust worth 50. If the bust paid out,
    // the bounty would read 350 instead of 300, and if its cops were added the career count would
    // read 8 instead of 4.
    pursuit.busted = true;
    ASSERT_EQ(CommitPursuitToCareer(0, &pursuit, 50, false), &Record());
    EXPECT_EQ(Record().NumBustedPursuits, 1);
    EXPECT_EQ(Record().Bounty, 300u);
    EXPECT_EQ(Profile().HighScores.CareerPursuitDetails.Value[PD_COPS_INVOLVED], 4) << "a bust adds nothing";
    // With no database installed the commit must return null instead of reading through the
    // global.
    FEDatabase = nullptr;
    EXPECT_EQ(CommitPursuitToCareer(0, &pursuit, 50, false), nullptr);
}

// A HUD whose one element is the reputation pop-up, keeping the career figures it is given.
class ReputationHud : public IHud, public UTL::COM::Object, public IReputation
{
  public:
    // IReputation is constructed with the COM object, so Object has to stand before it in the base
    // list.
    ReputationHud() : UTL::COM::Object(1), IReputation(this) {}
    void JoyEnable() override {}
    UTL::COM::Object *GetCOMObject() const override { return const_cast<ReputationHud *>(this); }
    void SetReputationCareer(int points) override { career.push_back(points); }
    // Pursuit figures are dropped, which leaves `career` holding nothing but the career totals in
    // the order they were shown.
    void SetReputationPursuit(int) override {}
    std::vector<int> career;
};

// What "Gameplay" heard of the player's reputation: (racer, points).
std::vector<std::pair<HSIMABLE__ *, int>> gPlayerRep;
// A free function with no context to write to, hence the namespace-scope list; the test empties it
// before adding the handler.
void OnPlayerRep(const MNotifyPlayerRep &m)
{
    gPlayerRep.emplace_back(m.GetRacer(), m.GetRepPoints());
}

// The player's entity on a scenario car: it makes the car the first player's (settings index 0).
class PlayerEntity : public UTL::COM::Object, public Sim::IEntity, public IAttachable, public testsupport::NeutralPlayer
{
  public:
    // The 3 matches the bases constructed with `this`: IEntity, IAttachable and NeutralPlayer. The
    // car and HUD pointers are borrowed, so both must outlive this entity.
    PlayerEntity(ISimable *car, IHud *hud)
        : UTL::COM::Object(3), Sim::IEntity(this), IAttachable(this), testsupport::NeutralPlayer(this, car),
          mList(this), mCar(car), mHud(hud)
    {
    }
    IHud *GetHud() const override { return mHud; }
    // The car is fixed at construction, so requests to attach other physics are refused.
    bool AttachPhysics(ISimable *) override { return false; }
    void DetachPhysics() override {}
    ISimable *GetSimable() const override { return mCar; }
    const UMath::Vector3 &GetPosition() const override { return mCar->GetPosition(); }
    bool SetPosition(const UMath::Vector3 &) override { return false; }
    void Kill() override {}
    bool Attach(UTL::COM::IUnknown *other) override { return mList.Attach(other); }
    bool Detach(UTL::COM::IUnknown *other) override { return mList.Detach(other); }
    bool IsAttached(const UTL::COM::IUnknown *other) const override { return mList.IsAttached(other); }
    void OnAttached(IAttachable *) override {}
    void OnDetached(IAttachable *) override {}
    Sim::Attachments *GetAttachments() const override { return const_cast<Sim::Attachments *>(&mList); }

  private:
    Sim::Attachments mList;
    ISimable *mCar;
    IHud *mHud;
};

TEST_F(CareerPursuitTest, ThePlayersEvadedPursuitEndedByTheCopManagerReachesTheProfile)
{
    Vexil::System::Init();
    coptest::CopFakesScope fakes;
    testsupport::AIScenario scenario(testsupport::JunctionMap(), {testsupport::ScenarioCar(testsupport::kScenarioCar),
                                                                  testsupport::ScenarioCar("copmidsize")});
    ASSERT_TRUE(scenario.IsReady());
    // The whole view is copied because its camera pointer is about to refer to a local; the copy
    // goes back before that camera is gone.
    const eView savedView = eViews[EVIEW_PLAYER1];
    Camera camera;
    eViews[EVIEW_PLAYER1].pCamera = &camera;
    eViews[EVIEW_PLAYER1].Active = 1;
    const bool savedDisable = ICopMgr::mDisableCops;
    ICopMgr::mDisableCops = false;
    ASSERT_NE(Sim::IActivity::CreateInstance(UCrc32("AICopManager"), Sim::Param()), nullptr);
    // CreateInstance is used only for its non-null result; the manager itself is reached through
    // its global.
    AICopManager *manager = TheOneCopManager;
    ASSERT_NE(manager, nullptr);
    manager->LockoutCops(false);
    GiveCareerCar(mDatabase);
    // The stable's bounty: the current car's 1000 and 500 of cars sold.
    Record().Bounty = 1000;
    // Counts towards the stable's total but not the car's own bounty, which lets the later checks
    // tell 1800 from 1300.
    Profile().PlayersCarStable.SoldHistoryBounty = 500;
    gPlayerRep.clear();
    Vexil::_h_HHANDLER__ *repHandler = Vexil::Handler(&OnPlayerRep)._AddToPort(UCrc32("Gameplay"));
    ReputationHud hud;
    // Declared outside the block because the posted message is compared with it after the player
    // entity is gone.
    HSIMABLE__ *racer = nullptr;
    {
        GRaceStatus roaming(nullptr);
        const int car = scenario.AddVehicle("AIVehicleHuman", {-1.75f, 0.0f, -60.0f}, {0.0f, 0.0f, 1.0f});
        ASSERT_GE(car, 0);
        ISimable *simable = scenario.Vehicle(car)->GetSimable();
        racer = simable->GetOwnerHandle();
        PlayerEntity player(simable, &hud);
        // From here the car answers GetPlayer() with this entity, and through it the HUD that
        // records the pop-up.
        simable->AttachEntity(&player);
        ASSERT_EQ(simable->GetPlayer(), static_cast<IPlayer *>(&player));
        IPerpetrator *perp = nullptr;
        ASSERT_TRUE(simable->QueryInterface(&perp));
        // A bust first: the pop-up shows the stable's bounty, unchanged, and no reputation is posted.
        auto *busted = dynamic_cast<coptest::TestPursuit *>(manager->GetPursuitActivity(simable));
        ASSERT_NE(busted, nullptr);
        busted->player = true;
        busted->busted = true;
        busted->shouldEnd = true;
        // Setting shouldEnd does nothing by itself; the simulation has to step for the manager to
        // end the pursuit and drop it from its list.
        scenario.Step(2);
        EXPECT_TRUE(manager->GetPursuits().empty());
        EXPECT_EQ(hud.career, std::vector<int>{1500});
        EXPECT_TRUE(gPlayerRep.empty());

        // The commit adds both kinds of pending points: 250 + 50 = 300. The car goes from 1000 to
        // 1300, and the stable from 1500 to 1800.
        perp->AddToPendingRepPointsNormal(250);
        perp->AddToPendingRepPointsFromCopDestruction(50);
        // The list was emptied above, so this is a new pursuit without the earlier bust flag.
        auto *pursuit = dynamic_cast<coptest::TestPursuit *>(manager->GetPursuitActivity(simable));
        ASSERT_NE(pursuit, nullptr);
        pursuit->player = true;
        pursuit->duration = 42.0f;
        pursuit->shouldEnd = true;
        scenario.Step(2);
        EXPECT_TRUE(manager->GetPursuits().empty());
        EXPECT_EQ(perp->GetPendingRepPointsNormal(), 0) << "the committed points are cleared";
        // The entity lives in this block, so the car must let go of it before the block ends.
        simable->DetachEntity();
    }
    // The escape: the pop-up shows the stable's total, "Gameplay" hears the car's own bounty.
    EXPECT_EQ(hud.career, (std::vector<int>{1500, 1800}));
    ASSERT_EQ(gPlayerRep.size(), 1u);
    EXPECT_EQ(gPlayerRep[0].first, racer);
    EXPECT_EQ(gPlayerRep[0].second, 1300);
    Vexil::Handler::Destroy(repHandler);
    const HighScoresDatabase &scores = Profile().HighScores;
    EXPECT_EQ(scores.PreviouslyPursuedCarFEKey, kCarKey);
    EXPECT_EQ(scores.TopEvadedPursuitScores[0].CarFEKey, kCarKey);
    EXPECT_EQ(scores.TopEvadedPursuitScores[0].Bounty, 300);
    // The length is stored in units of 1/4000 second: 42 seconds become 168000.
    EXPECT_EQ(scores.TopEvadedPursuitScores[0].Length, 42 * 4000);
    EXPECT_EQ(Record().NumEvadedPursuits, 1);
    EXPECT_EQ(Record().Bounty, 1300u);
    manager->Release();
    eViews[EVIEW_PLAYER1] = savedView;
    ICopMgr::mDisableCops = savedDisable;
}
} // namespace career_pursuit_test
