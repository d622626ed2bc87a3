/*
 * Checks events that switch sound states, stop the music, ask for speech or move the speech
 * strategy on; their effects are looked for after EventManager::RunEvents. Results are read from
 * the GameFlowSndState table, a handler on a message port, a log of speech events and the stack of
 * screen packages. A cell call takes one of two ways, chosen by CurrentLanguage: it is spoken, or
 * it opens the mailbox at its message. The table, the language and the pause requests are global,
 * so the fixture resets them around each test.
 */
#include "audio/sound_control.h"
#include "audio/sound_switches.h"
#include "base/message.h"
#include "base/message_system.h"
#include "base/string_hash.h"
#include "events/event_catalogue.h"
#include "gameplay/gmessages.h"
#include "main/event_queue.h"
#include "main/game_flow.h"
#include "profile/fe_database_entry.h"
#include "speech/sound_ai.h"
#include "speech/speech_event_log.h"
#include "speech/speech_interfaces.h"
#include "speech/speech_manager.h"
#include "ui/fe_manager.h"
#include "ui/feng.h"
#include "ui/language.h"

#include "support/feng_queue_rig.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{
int gTerminations = 0;
// Counts the terminations and checks that each carries part 0 and id 0.
void HearTerminate(const MNotifyMusicFlow &m)
{
    EXPECT_EQ(m.GetPart(), 0);
    EXPECT_EQ(m.GetID(), 0u);
    ++gTerminations;
}

class SoundStateEvents : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Vexil::System::Init();
        EventManager::Init();
        FEDatabase = &mDatabase;
        mDatabase.PlayerJoyports[0] = 2;
        FEManager::mPauseRequests = 0;
        for (int &state : GameFlowSndState)
            state = 0;
        mSavedLanguage = CurrentLanguage;
        mSavedFlow = TheGameFlowManager.GetState();
    }
    void TearDown() override
    {
        // Drained while FEDatabase still points at the fixture's database, which leftover events
        // may need.
        EventManager::RunEvents();
        for (int &state : GameFlowSndState)
            state = 0;
        CurrentLanguage = mSavedLanguage;
        FEDatabase = nullptr;
        FEManager::mPauseRequests = 0;
        TheGameFlowManager.SetState(mSavedFlow);
    }
    GameFlowState mSavedFlow = GAMEFLOW_STATE_NONE;
    // Returns a reference, so tests can preset and read the flags. The id is not checked and must
    // lie inside the mailbox, which is why 200 is passed to an event but not to this method.
    SMSMessage &Record(int id) { return mDatabase.CurrentUserProfiles[0].TheCareerSettings.SMSMessages[id]; }

    testsupport::FEngQueueRig mFE;
    cFrontendDatabase mDatabase;
    eLanguages mSavedLanguage = eLANGUAGE_NONE;
    speechtest::SpeechEventLog mSpeech;
};

TEST_F(SoundStateEvents, TheStateFollowsTheLastEventOfTheDrain)
{
    new ESndGameState(eLOAD_BustedLoading, true);
    EventManager::RunEvents();
    // A state that is on reads 0x7FFF and one that is off reads 0.
    EXPECT_EQ(GameFlowSndState[eLOAD_BustedLoading], 0x7FFF);

    // Both events run in the same drain in posting order, so the later one, off, decides.
    new ESndGameState(eLOAD_BustedLoading, true);
    new ESndGameState(eLOAD_BustedLoading, false);
    EXPECT_EQ(GameFlowSndState[eLOAD_BustedLoading], 0x7FFF) << "nothing before the drain";
    EventManager::RunEvents();
    EXPECT_EQ(GameFlowSndState[eLOAD_BustedLoading], 0);

    // A state outside the table changes nothing.
    new ESndGameState(15, true);
    new ESndGameState(-1, true);
    EventManager::RunEvents();
    for (int state : GameFlowSndState)
        EXPECT_EQ(state, 0);
}

TEST_F(SoundStateEvents, EveryTerminationIsDeliveredToTheMusicFlow)
{
    gTerminations = 0;
    Vexil::_h_HHANDLER__ *key = Vexil::Handler(&HearTerminate)._AddToPort(UCrc32("Terminate"));
    new ETerminateMusic();
    new ETerminateMusic();
    EXPECT_EQ(gTerminations, 0);
    EventManager::RunEvents();
    // Two events queued together are not merged into one delivery.
    EXPECT_EQ(gTerminations, 2);
    Vexil::Handler::Destroy(key);
}

TEST_F(SoundStateEvents, ACellCallIsSpokenAndPickedAtOnce)
{
    CurrentLanguage = eLANGUAGE_FRENCH;
    // A deduction empties the filtered queue: with speech off its line goes back to the requests.
    const int speech = IsSpeechEnabled;
    IsSpeechEnabled = 0;
    // The manager's queues hold a pointer to this local object, so it has to be out of them again
    // before the test ends; the clear of kRequests below does that.
    Speech::ScheduledSpeechEvent line;
    Speech::Manager::mEvents[Speech::kFiltered].push_back(&line);
    new ECellCall(12);
    EventManager::RunEvents();
    // Restored ahead of the assertions, because a failing ASSERT leaves the test at once.
    IsSpeechEnabled = speech;
    ASSERT_EQ(mSpeech.Names(), std::vector<std::string>{"CellCall"});
    const auto call = mSpeech[0].As<Plexo::CellCallStruct>(); // message 12: the third of the first bucket
    EXPECT_EQ(call.cell_call_bucket, Type_cell_call_bucket_bucket_16);
    EXPECT_EQ(call.cell_call_number, Type_cell_call_number_call_03);
    EXPECT_TRUE(Speech::Manager::mEvents[Speech::kFiltered].empty()) << "picked at once";
    ASSERT_EQ(Speech::Manager::mEvents[Speech::kRequests].size(), 1u);
    Speech::Manager::mEvents[Speech::kRequests].clear();
    // A spoken call neither opens the mailbox nor marks the message's record.
    EXPECT_EQ(mFE.NumPackages(), 0);
    EXPECT_EQ(Record(12).Flags, 0);
}

TEST_F(SoundStateEvents, InTheTextLanguagesACallOpensTheMailboxAtItsMessage)
{
    // In a race: the mailbox comes with the race's background and pauses it.
    TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
    for (eLanguages language :
         {eLANGUAGE_DUTCH, eLANGUAGE_SWEDISH, eLANGUAGE_DANISH, eLANGUAGE_POLISH, eLANGUAGE_FINNISH})
    {
        SCOPED_TRACE(language);
        CurrentLanguage = language;
        // The previous language left the mailbox open, a pause pending, the record marked and the
        // sound state on. All four are reset, since the pending pause alone would keep the next
        // mailbox from opening.
        mFE.Clear();
        FEManager::mPauseRequests = 0;
        Record(12).Flags = 0;
        GameFlowSndState[eFE_PauseMenu] = 0;
        new ECellCall(12);
        EventManager::RunEvents();
        EXPECT_EQ(Record(12).Flags, 2);
        // The mailbox and the race's background.
        ASSERT_EQ(mFE.NumPackages(), 2);
        const int mailbox = mFE.IndexOf("SMS_Mailboxes.fng");
        ASSERT_NE(mailbox, -1);
        EXPECT_EQ(mFE.Arg(mailbox), reinterpret_cast<intptr_t>(&Record(12)));
        EXPECT_EQ(mFE.Mask(mailbox), 1ul << 2);
        // A further drain runs what opening the mailbox queued, which turns the pause menu's sound
        // state on.
        EventManager::RunEvents();
        EXPECT_EQ(GameFlowSndState[eFE_PauseMenu], 0x7FFF);
    }
    EXPECT_EQ(mSpeech.Count("CellCall"), 0);

    // Beyond the mailbox: no record to mark, the mailbox opens with none.
    mFE.Clear();
    FEManager::mPauseRequests = 0;
    new ECellCall(200);
    EventManager::RunEvents();
    ASSERT_EQ(mFE.NumPackages(), 2);
    EXPECT_EQ(mFE.Arg(mFE.IndexOf("SMS_Mailboxes.fng")), 0);

    // While no pause may be asked for, nothing happens.
    mFE.Clear();
    FEManager::mPauseRequests = 0;
    Record(13).Flags = 0;
    // The refusal has to come before the record is marked: its flags stay 0 and no screen opens.
    FEManager::RequestPauseSimulation("a menu");
    new ECellCall(13);
    EventManager::RunEvents();
    EXPECT_EQ(Record(13).Flags, 0);
    EXPECT_EQ(mFE.NumPackages(), 0);
}

TEST_F(SoundStateEvents, SpeechLinesAndTheStrategyFlow)
{
    new EDDaySpeech();
    new EDispIntroRace();
    new E911Call();
    EventManager::RunEvents();
    // Three events but two log entries, in posting order: E911Call adds none.
    EXPECT_EQ(mSpeech.Names(), (std::vector<std::string>{"D_Day", "DispIntroRace"}));

    new EJumpToStrategyFlow(); // no sound AI: nothing
    EventManager::RunEvents();
    // Constructing the object is enough for the event to find it; nothing is passed along. The
    // focus then moves from 1 to 2.
    auto speech = std::make_unique<SoundAI>();
    speech->mFocus = 1;
    new EJumpToStrategyFlow();
    EventManager::RunEvents();
    EXPECT_EQ(speech->mFocus, 2);
}
} // namespace
