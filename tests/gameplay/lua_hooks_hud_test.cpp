/*
 * Calls the script hooks for screen messages, audio flags, cut scenes, the camera and the pause
 * menu directly, then checks what they leave behind: texts in a fake HUD, entries of
 * GameFlowSndState, sound control states, queued events and posted messages. Several hooks only
 * queue an event, so the tests look at the queue first and call EventManager::RunEvents to see the
 * effect. The fixture lends its own language record and sound object to global pointers, and takes
 * them back after each test.
 */
#include "gameplay/lua_hooks.h"

#include "audio/sound_control.h"
#include "base/message.h"
#include "base/message_system.h"
#include "events/event_catalogue.h"
#include "gameplay/gmessages.h"
#include "hud/hud_elements.h"
#include "hud/ihud.h"
#include "main/event_queue.h"
#include "support/event_queue.h"
#include "support/message_hud.h"
#include "support/player_fake.h"
#include "ui/language.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using testsupport::HudPlayer;
using testsupport::MessageHud;

// Handlers here are plain functions, so what they hear goes into globals. A test that listens must
// clear them itself before it starts.
int gMoments = 0;
unsigned int gMomentKey = 0;
void HearMoment(const MGamePlayMoment &m)
{
    ++gMoments;
    gMomentKey = m.GetAttribKey();
}
std::vector<std::string> gNISDone;
void HearNISComplete(const MNISComplete &m)
{
    // A null name is recorded as "(null)" so that it can be told apart from an empty one; building
    // a std::string from null would be undefined.
    gNISDone.push_back(m.GetNISName() != nullptr ? m.GetNISName() : "(null)");
}

class HudHooksTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Vexil::System::Init();
        EventManager::Init();
        mText = "GO FASTER";
        mRecord.Hash = bStringHash("HUD_GO");
        // The record points into mText, so the string must not change or go away while RecordTable
        // points here.
        mRecord.PackedString = mText.c_str();
        RecordTable = &mRecord;
        NumStringRecords = 1;
        g_pJVXSound = &mSound;
        for (int &state : GameFlowSndState)
            state = 0;
    }
    void TearDown() override
    {
        // Events a test left in the queue run now, while the language table and the sound object
        // are still in place.
        EventManager::RunEvents();
        RecordTable = nullptr;
        NumStringRecords = 0;
        for (int &state : GameFlowSndState)
            state = 0;
        // Control states outlive the fixture, so those used by the audio test are switched off
        // here, before g_pJVXSound is cleared.
        for (eSNDCTLSTATE s : {SNDSTATE_OFF, SNDSTATE_PAUSE, SNDSTATE_NIS_INTRO, SNDSTATE_MINILOAD})
            SetSoundControlState(false, s, "test");
        g_pJVXSound = nullptr;
    }
    JVXSound mSound;
    std::string mText;
    StringRecord mRecord{};
};

TEST_F(HudHooksTest, AMessageWithOrWithoutItsPrefixShowsTheSameText)
{
    MessageHud hud;
    HudPlayer player(&hud);
    HUD_ShowMessage("HUD_GO");
    HUD_ShowMessage("LANGUAGE_HUD_GO");
    HUD_ShowMessage("");
    HUD_ShowMessage(nullptr);
    // Two entries for four calls: the empty and the null label add no text.
    EXPECT_EQ(hud.texts, (std::vector<std::string>{"GO FASTER", "GO FASTER"}));
    // The text passed in does not reach the HUD; a fixed line appears instead.
    Debug_ShowScreenMessage("anything", 3.0f);
    EXPECT_EQ(hud.texts.back(), "ERROR - Debug.ShowScreenMessage");
}

TEST_F(HudHooksTest, AudioFlagsSwitchTheirStateAndTheirControlState)
{
    // Each row ties a flag name to an index in GameFlowSndState and, for some, to a sound control
    // state. For example, eFE_CameraScreen drives entry 7 and SNDSTATE_PAUSE.
    struct Row
    {
        const char *name;
        int state;
        int control; // -1 none
    } rows[] = {{"eNIS_Start", 2, -1},
                {"eNIS_321GO", 3, -1},
                {"eNIS_Busted", 4, -1},
                {"eNIS_EndofRace", 5, SNDSTATE_NIS_INTRO},
                {"eFE_PostRaceScreen", 6, -1},
                {"eFE_CameraScreen", 7, SNDSTATE_PAUSE},
                {"eLOAD_GeneralLoading", 10, SNDSTATE_OFF},
                {"eLOAD_BustedLoading", 11, SNDSTATE_MINILOAD}};
    for (const Row &row : rows)
    {
        SCOPED_TRACE(row.name);
        Audio_SetFlag(row.name, true);
        // The control state is checked before the events run, so it must change inside the call.
        // The array entry is read only after the drain.
        if (row.control >= 0)
        {
            EXPECT_TRUE(IsSoundControlStateOn(static_cast<eSNDCTLSTATE>(row.control)));
        }
        EventManager::RunEvents();
        EXPECT_EQ(GameFlowSndState[row.state], 0x7FFF);
        Audio_SetFlag(row.name, false);
        if (row.control >= 0)
        {
            EXPECT_FALSE(IsSoundControlStateOn(static_cast<eSNDCTLSTATE>(row.control)));
        }
        EventManager::RunEvents();
        EXPECT_EQ(GameFlowSndState[row.state], 0);
    }
    // A state outside the table, or a name in no row (compared exactly), does nothing.
    const char *const others[] = {"eMAX_GameFlowStates", "eFE_PauseMenu", "enis_start", "eNIS_Start ", nullptr};
    for (const char *name : others)
    {
        Audio_SetFlag(name, true);
        EventManager::RunEvents();
        // The whole array is checked, because a wrong match could set an entry other than the one
        // expected.
        for (int state : GameFlowSndState)
            EXPECT_EQ(state, 0) << (name != nullptr ? name : "(null)");
    }
    EXPECT_FALSE(Audio_IsCopSpeechPlaying());
}

TEST_F(HudHooksTest, ACutSceneWithoutANameIsFinishedAtOnce)
{
    gNISDone.clear();
    // The key is needed to destroy the handler at the end; otherwise it would go on hearing
    // messages sent by later tests.
    Vexil::_h_HHANDLER__ *key = Vexil::Handler(&HearNISComplete)._AddToPort(UCrc32("Gameplay"));
    NIS_Play(nullptr, "", "intro", 0, nullptr, nullptr);
    NIS_Play(nullptr, nullptr, "intro", 0, nullptr, nullptr);
    EXPECT_EQ(testsupport::CountQueuedEvents("EPlayRaceNIS"), 0);
    EventManager::RunEvents();
    // The null name arrives as an empty string, or the second entry would read "(null)".
    EXPECT_EQ(gNISDone, (std::vector<std::string>{"", ""}));
    NIS_Play(nullptr, "IntroNis01", "intro", 2, nullptr, nullptr);
    EXPECT_EQ(testsupport::CountQueuedEvents("EPlayRaceNIS"), 1);
    EventManager::RunEvents();
    // A named cut scene queues its play event but reports no completion here, so the list still
    // holds the two earlier names.
    EXPECT_EQ(gNISDone.size(), 2u);
    Vexil::Handler::Destroy(key);
}

TEST_F(HudHooksTest, OnlyTheChallengeCameraTellsTheMomentSound)
{
    gMoments = 0;
    Vexil::_h_HHANDLER__ *key = Vexil::Handler(&HearMoment)._AddToPort(UCrc32(stringhash32("MomentStrm")));
    // The script's names may go before the drain: the event keeps its own copies.
    std::string group = "cinematics", track = "Challenge";
    Camera_SetGenericCamera(group.c_str(), track.c_str());
    // The new text has the same length, so it overwrites the buffer in place. An event that kept
    // only the pointer would read ten x's below.
    group.assign(group.size(), 'x');
    EXPECT_EQ(gMoments, 0);
    const std::vector<const Event *> made = testsupport::QueuedEvents("ECinematicMoment");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_STREQ(static_cast<const ECinematicMoment *>(made[0])->fGenericGroupName, "cinematics");
    // Only the capital C differs from the first call, so the group name is compared with case:
    // "cinematics" sent no moment, "Cinematics" does.
    Camera_SetGenericCamera("Cinematics", "Challenge");
    EXPECT_EQ(gMoments, 1) << "delivered at once";
    EXPECT_EQ(gMomentKey, 0x76221F3Du);
    EXPECT_EQ(testsupport::CountQueuedEvents("ECinematicMoment"), 2);
    EventManager::RunEvents();
    Vexil::Handler::Destroy(key);
}

TEST_F(HudHooksTest, PauseFadeAndTimeExtensionAreEvents)
{
    Game_ShowPauseMenu();
    HUD_ShowTimeExtension(5.0f);
    EXPECT_EQ(testsupport::CountQueuedEvents("EPause"), 1);
    EXPECT_EQ(testsupport::CountQueuedEvents("EShowTimeExtension"), 1);
    // Filtering by event name is what makes this cast valid. The fields are read before RunEvents,
    // while the event is still queued.
    const auto *extension = static_cast<const EShowTimeExtension *>(testsupport::QueuedEvents("EShowTimeExtension")[0]);
    EXPECT_EQ(extension->fPlayer, nullptr) << "no local player";
    EXPECT_EQ(extension->fTimeToShow, 5.0f);
    EventManager::RunEvents();
}
} // namespace
