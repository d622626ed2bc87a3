/*
 * Checks the manager's named timers and the way it delivers text messages. A message either rings
 * at once or waits in a pending queue until nothing else is going on; the queue is then emptied
 * into the profile's inbox and one message is shown. The fakes supply the player, car, AI and HUD
 * that the manager asks before delivering, and each has a switch that can hold a message back.
 * Results are read from the queued events, the pending list, the message records and a counter in
 * the HUD fake.
 */
#include "gameplay/gmanager.h"

#include "ai/ivehicle_ai.h"
#include "base/message.h"
#include "base/message_system.h"
#include "events/event_catalogue.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gmessages.h"
#include "hud/ihud.h"
#include "hud/imenu_zone_trigger.h"
#include "hud/photo_finish_screen.h"
#include "main/event_queue.h"
#include "main/game_flow.h"
#include "profile/fe_database_entry.h"
#include "speech/speech_manager.h"
#include "support/ai_fixture.h"
#include "support/event_queue.h"
#include "support/player_fake.h"
#include "support/pursuit_fake.h"
#include "support/vehicle_ai_fake.h"
#include "ui/fe_manager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
// The AI of the player's car: only its pursuit is asked.
class ChaseAI : public testsupport::AbortingVehicleAI
{
  public:
    explicit ChaseAI(UTL::COM::Object *owner) : AbortingVehicleAI(owner) {}
    // Null means the car is not being chased, which is the state in which messages may be
    // delivered.
    IPursuit *pursuit = nullptr;

    IPursuit *GetPursuit() override { return pursuit; }
};
#pragma GCC diagnostic pop

// The player's car with the states that hold a call back.
class PhoneCar : public aitest::TestVehicle
{
  public:
    explicit PhoneCar(aitest::TestCar &car) : aitest::TestVehicle(car) {}
    bool animating = false;
    bool staging = false;
    bool loading = false;
    // Handed out as it is by GetAIVehiclePtr and not owned. Null stands for a car without AI,
    // which also holds messages back.
    IVehicleAI *ai = nullptr;

    bool IsAnimating() const override { return animating; }
    bool IsStaging() const override { return staging; }
    bool IsLoading() const override { return loading; }
    IVehicleAI *GetAIVehiclePtr() const override { return ai; }
};

// Counts the sponsor logo requests, so a test can tell that one delivery asks for one logo however
// many messages it carries.
class PhoneZone : public IMenuZoneTrigger
{
  public:
    void EnterTrigger(GRuntimeInstance *) override {}
    void ExitTrigger() override {}
    void RequestSponsorLogo() override { ++logos; }
    int logos = 0;
};

class PhoneHud : public IHud
{
  public:
    void JoyEnable() override {}
    bool IsHudVisible() const override { return visible; }
    IMenuZoneTrigger *GetMenuZoneTrigger() override { return &zone; }
    bool visible = true;
    PhoneZone zone;
};

class PhonePlayer : public UTL::COM::Object, public testsupport::NeutralPlayer
{
  public:
    // Base classes are built in the order they are declared, so the COM object already exists when
    // NeutralPlayer receives this as its owner. The HUD may be null.
    PhonePlayer(ISimable *car, IHud *hud) : UTL::COM::Object(1), testsupport::NeutralPlayer(this, car), mHud(hud) {}
    IHud *GetHud() const override { return mHud; }

  private:
    IHud *mHud;
};

class PursuitOwner : public UTL::COM::Object
{
  public:
    PursuitOwner() : UTL::COM::Object(1) {}
};

// A manager without a pack, the first profile's mailbox, and a player roaming freely in a race
// world: every condition for a text message holds until a test takes one away.
class GManagerSMSTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        Vexil::System::Init();
        EventManager::Init();
        mManager = std::make_unique<GManager>("GLOBAL\\GAMEPLAY.BIN");
        FEDatabase = &mDatabase;
        // A career whose language has every message: each slot holds its own number.
        for (int i = 0; i < CareerSettings::kNumSMSMessages; ++i)
            mDatabase.GetUserProfile(0)->TheCareerSettings.SMSMessages[i].SetHandle(static_cast<unsigned char>(i));
        mSavedFlow = TheGameFlowManager.GetState();
        TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
        Roam();
        mCar.AddBody();
        mVehicle = std::make_unique<PhoneCar>(mCar);
        mAI = std::make_unique<ChaseAI>(&mCar);
        mVehicle->ai = mAI.get();
        mPlayer = std::make_unique<PhonePlayer>(&mCar, &mHud);
        // The handler is a static function and needs static storage, so names left by an earlier
        // test have to be cleared before this one listens.
        sTimerNames.clear();
        mTimerHandler = Vexil::Handler(&OnTimer)._AddToPort(UCrc32("Gameplay"));
    }
    void TearDown() override
    {
        // Drained first, while the manager, the player and the timer handler still exist, so no
        // event queued by this test runs in the next one.
        EventManager::RunEvents();
        Vexil::Handler::Destroy(mTimerHandler);
        mPlayer.reset();
        mRace.reset();
        TheGameFlowManager.SetState(mSavedFlow);
        // Cleared because mDatabase is a member of the fixture and goes away with it, which would
        // leave the global pointing at nothing.
        FEDatabase = nullptr;
        // These globals are switched by the waiting test; resetting them here covers a case that
        // ended before its release step.
        Speech::Manager::m_speechDisable = false;
        PhotoFinishScreen::mActive = 0;
        FEManager::mPauseRequests = 0;
        mManager.reset();
    }

    // A new race status, roaming (the old one goes first: there is one instance).
    void Roam()
    {
        // Assigning alone would construct the new status while the old one was still alive, and
        // then destroy the old one after it.
        mRace.reset();
        mRace = std::make_unique<GRaceStatus>(nullptr);
    }
    SMSMessage &Record(int id) { return mDatabase.GetUserProfile(0)->TheCareerSettings.SMSMessages[id]; }
    std::vector<int> Pending() const
    {
        return std::vector<int>(mManager->GetPendingSMS().begin(), mManager->GetPendingSMS().end());
    }
    // Reads one int field from each queued event of that name, in queue order. The cast is
    // unchecked, so the name must belong to type E.
    template <class E>
    static std::vector<int> Queued(const char *name, int E::*field)
    {
        std::vector<int> ids;
        for (const Event *event : testsupport::QueuedEvents(name))
            ids.push_back(static_cast<const E *>(event)->*field);
        return ids;
    }
    static void OnTimer(const MNotifyTimer &message) { sTimerNames.push_back(message.GetName()); }

    std::unique_ptr<GManager> mManager;
    cFrontendDatabase mDatabase;
    GameFlowState mSavedFlow = GAMEFLOW_STATE_NONE;
    std::unique_ptr<GRaceStatus> mRace;
    aitest::TestCar mCar;
    std::unique_ptr<PhoneCar> mVehicle;
    std::unique_ptr<ChaseAI> mAI;
    PhoneHud mHud;
    std::unique_ptr<PhonePlayer> mPlayer;
    Vexil::_h_HHANDLER__ *mTimerHandler = nullptr;
    static inline std::vector<std::string> sTimerNames;
};

TEST_F(GManagerSMSTest, SettingARunningTimerAgainRestartsItInItsOwnPlace)
{
    ASSERT_TRUE(mManager->SetTimer("lap", 2.0f));
    mManager->UpdateTimers(1.5f);
    ASSERT_TRUE(mManager->SetTimer("lap", 3.0f));
    // A reference to the slot, not a copy, so the checks further down see the later updates and
    // the kill.
    const GEventTimer &lap = mManager->GetTimer(0);
    EXPECT_TRUE(lap.IsRunning());
    EXPECT_FLOAT_EQ(lap.GetInterval(), 3.0f);
    EXPECT_FLOAT_EQ(lap.GetElapsed(), 0.0f) << "restarted from zero";
    EXPECT_FALSE(mManager->GetTimer(1).IsRunning()) << "no second timer taken";

    // Reaching the interval exactly is enough to fire. The name is there only once, so the earlier
    // 1.5 seconds, short of the first interval of 2, fired nothing.
    mManager->UpdateTimers(3.0f);
    EventManager::RunEvents();
    EXPECT_EQ(sTimerNames, std::vector<std::string>{"lap"});
    mManager->KillTimer("lap");
    EXPECT_FALSE(lap.IsRunning());
    mManager->KillTimer("nobody"); // no timer of that name: nothing
}

TEST_F(GManagerSMSTest, ANinthNameFailsUntilOneIsKilledAndThenTakesThatPlace)
{
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(mManager->SetTimer(("t" + std::to_string(i)).c_str(), 1.0f)) << i;
    // Eight names fill the table, so a new one is refused with false and no running timer is
    // pushed out.
    EXPECT_FALSE(mManager->SetTimer("ninth", 1.0f));
    mManager->KillTimer("t5");
    EXPECT_TRUE(mManager->SetTimer("ninth", 4.0f));
    // The names were set in order, so t5 had slot 5, and the new timer takes that freed slot with
    // its own interval.
    EXPECT_STREQ(mManager->GetTimer(5).GetName(), "ninth");
    EXPECT_FLOAT_EQ(mManager->GetTimer(5).GetInterval(), 4.0f);
    mManager->ResetTimers();
    for (unsigned int i = 0; i < GManager::kNumTimers; ++i)
        EXPECT_FALSE(mManager->GetTimer(i).IsRunning()) << i;
}

TEST_F(GManagerSMSTest, ImmediateMessagesRingAtOnceEvenInARace)
{
    // A race holds queued messages back, so the calls below show that 12 and 95 skip the queue.
    mRace->SetRacing();
    for (int id : {12, 95})
        mManager->AddSMS(id);
    EXPECT_EQ(Queued("ECellCall", &ECellCall::fID), (std::vector<int>{12, 95}));
    EXPECT_EQ(Record(12).Flags, SMSMessage::SMS_FLAG_UNREAD);
    // The sort order counts up from 1 in the order of delivery, not by message number.
    EXPECT_EQ(Record(12).SortOrder, 1u);
    EXPECT_EQ(Record(95).SortOrder, 2u);
    EXPECT_TRUE(Pending().empty());

    mManager->AddSMS(12); // delivered already: no second ring
    EXPECT_EQ(testsupport::CountQueuedEvents("ECellCall"), 2);
}

TEST_F(GManagerSMSTest, AMessageIsQueuedOnceAndNotWhenDeliveredOrWithoutARecord)
{
    mManager->AddSMS(20);
    mManager->AddSMS(20);
    // Any delivered state, read or unread, keeps a message from being queued again.
    Record(30).Flags = SMSMessage::SMS_FLAG_READ;
    mManager->AddSMS(30);
    // None of these numbers has a record, so they must be dropped before the record table is
    // indexed.
    for (int id : {150, 400, -1})
        mManager->AddSMS(id);
    EXPECT_EQ(Pending(), std::vector<int>{20});
    EXPECT_EQ(testsupport::CountQueuedEvents("ECellCall"), 0);

    FEDatabase = nullptr; // no profile: no record at all
    mManager->AddSMS(21);
    EXPECT_EQ(Pending(), std::vector<int>{20});
}

TEST_F(GManagerSMSTest, QueuedMessagesAreDeliveredTogetherAndTheVoiceMessageIsShown)
{
    // 110 and 120 are text-only, 40 is read out.
    for (int id : {110, 40, 120})
        mManager->AddSMS(id);
    EXPECT_TRUE(mManager->GetHasPendingSMS());
    mManager->UpdatePendingSMS();

    // Three messages are delivered but one event is queued. It names 40, the one with a voice,
    // although 110 was queued before it.
    EXPECT_EQ(Queued("EShowSMS", &EShowSMS::fShowMsg), std::vector<int>{40});
    EXPECT_EQ(mHud.zone.logos, 1);
    EXPECT_TRUE(Pending().empty());
    EXPECT_FALSE(mManager->GetHasPendingSMS());
    for (int id : {110, 40, 120})
        EXPECT_EQ(Record(id).Flags, SMSMessage::SMS_FLAG_UNREAD) << id;
    // The inbox order follows the queue, 110, 40, 120, and is not changed by which message is
    // shown.
    EXPECT_EQ(Record(110).SortOrder, 1u);
    EXPECT_EQ(Record(40).SortOrder, 2u);
    EXPECT_EQ(Record(120).SortOrder, 3u);

    mManager->UpdatePendingSMS(); // nothing queued: nothing shown
    EXPECT_EQ(testsupport::CountQueuedEvents("EShowSMS"), 1);
    EXPECT_EQ(mHud.zone.logos, 1);
}

TEST_F(GManagerSMSTest, WithoutAVoiceMessageTheFirstQueuedIsShown)
{
    for (int id : {121, 111})
        mManager->AddSMS(id);
    // The return value is the message to show. With no voice message among them the first queued
    // wins, so 121 comes before the lower 111. An empty queue gives -1.
    EXPECT_EQ(mManager->PushSMSToInbox(), 121);
    EXPECT_EQ(mManager->PushSMSToInbox(), -1) << "the queue was emptied";
}

TEST_F(GManagerSMSTest, MessagesWaitWhileAnythingElseIsGoingOn)
{
    // Declared before the pursuit and so destroyed after it, because the fake is given this object
    // as its owner.
    PursuitOwner chase;
    testsupport::PursuitFake pursuit(&chase);
    // One condition that blocks delivery. The release has to restore the all-clear state fully,
    // since the next case starts from it.
    struct Case
    {
        const char *what;
        std::function<void()> hold;
        std::function<void()> release;
    };
    // The lambdas capture locals and the fixture by reference, so they can only be run inside this
    // test body.
    const Case cases[] = {
        {"a pursuit", [&] { mAI->pursuit = &pursuit; }, [&] { mAI->pursuit = nullptr; }},
        {"a hidden HUD", [&] { mHud.visible = false; }, [&] { mHud.visible = true; }},
        {"a race", [&] { mRace->SetRacing(); }, [&] { Roam(); }},
        {"no race status", [&] { mRace.reset(); }, [&] { Roam(); }},
        {"the front end", [&] { TheGameFlowManager.SetState(GAMEFLOW_STATE_IN_FRONTEND); },
         [&] { TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING); }},
        {"speech off", [&] { Speech::Manager::m_speechDisable = true; },
         [&] { Speech::Manager::m_speechDisable = false; }},
        {"the photo finish", [&] { PhotoFinishScreen::mActive = 1; }, [&] { PhotoFinishScreen::mActive = 0; }},
        {"a menu", [&] { FEManager::RequestPauseSimulation("a menu"); },
         [&] { FEManager::mPauseRequests = 0; }},
        {"a drag start", [&] { mVehicle->staging = true; }, [&] { mVehicle->staging = false; }},
        {"an animated car", [&] { mVehicle->animating = true; }, [&] { mVehicle->animating = false; }},
        {"a loading car", [&] { mVehicle->loading = true; }, [&] { mVehicle->loading = false; }},
        {"a car without AI", [&] { mVehicle->ai = nullptr; }, [&] { mVehicle->ai = mAI.get(); }},
        {"no player", [&] { mPlayer.reset(); }, [&] { mPlayer = std::make_unique<PhonePlayer>(&mCar, &mHud); }},
        {"no HUD", [&] { mPlayer = std::make_unique<PhonePlayer>(&mCar, nullptr); },
         [&] { mPlayer = std::make_unique<PhonePlayer>(&mCar, &mHud); }},
    };
    // Queued once for all the cases: the same message has to survive every blocked update without
    // being lost or shown.
    mManager->AddSMS(20);
    for (const Case &c : cases)
    {
        c.hold();
        EXPECT_FALSE(mManager->CanPlaySMS()) << c.what;
        mManager->UpdatePendingSMS();
        EXPECT_EQ(Pending(), std::vector<int>{20}) << c.what;
        c.release();
        // Checked after every release, so a condition that lingers is reported under its own name
        // and not under the next one.
        EXPECT_TRUE(mManager->CanPlaySMS()) << "after " << c.what;
    }
    EXPECT_EQ(testsupport::CountQueuedEvents("EShowSMS"), 0);
    // With nothing in the way the same message is delivered at last, so the waiting did not leave
    // the queue stuck.
    mManager->UpdatePendingSMS();
    EXPECT_EQ(Queued("EShowSMS", &EShowSMS::fShowMsg), std::vector<int>{20});
}
} // namespace
